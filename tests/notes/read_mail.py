"""Reads a message as a standard mail reader does and prints it as JSON: the decoded
headers, the text of the body and every attachment's name and bytes (base64)."""

import base64
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)
body = message.get_body(preferencelist=("plain",))
out = {
    "subject": str(message["Subject"]),
    "from": str(message["From"]),
    "to": str(message["To"] or ""),
    "headers": [k for k in message.keys()],
    "body": body.get_content().replace("\r\n", "\n") if body is not None else "",
    "attachments": [
        {"name": part.get_filename(),
         "data": base64.b64encode(part.get_payload(decode=True)).decode("ascii")}
        for part in message.iter_attachments()
    ],
}
json.dump(out, sys.stdout)
