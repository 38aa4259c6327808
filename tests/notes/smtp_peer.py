"""An SMTP server on loopback for the tests: plain, implicit TLS or STARTTLS, with or
without AUTH; or, in mode "stall", one that greets, answers EHLO and then never says
another word. Each message received is written to the output folder as NNN.eml with
its envelope in NNN.json. Prints "PORT <n>" once it accepts connections and runs
until its standard input closes."""

import argparse
import asyncio
import json
import os
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, "%03d" % self.count)
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos}, f)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        os.replace(base + ".json.part", base + ".json")
        return "250 OK"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stall(port):
    async def client(reader, writer):
        writer.write(b"220 localhost ESMTP\r\n")
        await writer.drain()
        line = await reader.readline()
        if line.upper().startswith((b"EHLO", b"HELO")):
            writer.write(b"250-localhost\r\n250 8BITMIME\r\n")
            await writer.drain()
        while await reader.read(4096):
            pass
        writer.close()

    async def serve():
        server = await asyncio.start_server(client, "127.0.0.1", port)
        print("PORT %d" % port, flush=True)
        loop = asyncio.get_running_loop()
        await loop.run_in_executor(None, sys.stdin.read)
        server.close()

    asyncio.run(serve())


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--mode", choices=["plain", "implicit", "starttls", "stall"], default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--out", required=True)
    a = p.parse_args()
    if a.mode == "stall":
        stall(free_port())
        return

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and a.user is not None
              and auth_data.login.decode() == a.user
              and auth_data.password.decode() == a.password)
        # Not "handled": the server itself must answer a refusal with 535.
        return AuthResult(success=ok, handled=False)

    kwargs = {}
    context = None
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)
    if a.mode == "starttls":
        kwargs.update(tls_context=context, require_starttls=True)
    # Under implicit TLS the server does not know its channel is secure: it would hide AUTH.
    if a.user is not None:
        kwargs.update(authenticator=authenticator, auth_required=True,
                      auth_require_tls=a.mode == "starttls")
    port = free_port()
    controller = Controller(Keeper(a.out), hostname="127.0.0.1", port=port,
                            ssl_context=context if a.mode == "implicit" else None,
                            server_kwargs=kwargs)
    controller.start()
    print("PORT %d" % port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
