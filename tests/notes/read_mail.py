"""Reads a message as a standard mail reader does and prints it as JSON: the decoded
headers, the text of the body and every attachment's name and bytes (base64).
A Date or an address header the reader finds fault with ends it with an error."""

import base64
import email
import email.policy
import json
import sys

with open(sys.argv[1], "rb") as f:
    message = email.message_from_binary_file(f, policy=email.policy.default)

date = message["Date"]
if date is None or date.defects or date.datetime is None:
    raise SystemExit("bad Date header: %r %r" % (date, getattr(date, "defects", None)))
sender = message["From"]
if sender is None or sender.defects:
    raise SystemExit("bad From header: %r %r" % (sender, getattr(sender, "defects", None)))

body = message.get_body(preferencelist=("plain",))
out = {
    "subject": str(message["Subject"]),
    "from": str(sender),
    "from_addresses": [{"name": a.display_name, "address": a.addr_spec}
                       for a in sender.addresses],
    "date": date.datetime.isoformat(),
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
