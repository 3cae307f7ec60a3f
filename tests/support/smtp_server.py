#!/usr/bin/python3
"""SMTP server for the mail tests (Debian's python3-aiosmtpd).

Prints "READY <host> <port>" once it listens (the port is chosen by the system), or
"NOHOST" when --host nonlocal finds no address other than loopback. Every message it
accepts is written, decoded by Python's email package, to <out>/msg-<n>.json; connections
and logins go to <out>/events.log, one per line. Passwords are never written.

Any recipient "refused@..." is refused with 550.

Modes: auth (AUTH offered in clear and required), noauth (no AUTH offered, anyone may
send), silent (takes connections and never answers), tls (STARTTLS with a self-signed
certificate made by the openssl command, AUTH only after it; prints "NOTLS" without openssl).
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import logging
import os
import shutil
import socket
import ssl
import subprocess
import sys
import warnings

warnings.simplefilter("ignore")
logging.getLogger("mail.log").setLevel(logging.CRITICAL)
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword  # noqa: E402


def nonlocal_address():
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        probe.connect(("192.0.2.123", 9))  # no packet is sent for a datagram connect
        address = probe.getsockname()[0]
    except OSError:
        return None
    finally:
        probe.close()
    return None if address.startswith("127.") else address


class Events:
    def __init__(self, out):
        self.path = os.path.join(out, "events.log")

    def add(self, line):
        with open(self.path, "a", encoding="utf-8") as f:
            f.write(line + "\n")


class Recorder:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith("refused@"):
            return "550 5.1.1 mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        head = raw.split(b"\r\n\r\n", 1)[0]
        date = msg["Date"]
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "authenticated": bool(session.authenticated),
            "header_names": list(msg.keys()),
            "headers_ascii": all(b < 128 for b in head),
            "from": [a.addr_spec for a in msg["From"].addresses] if msg["From"] else [],
            "to": [a.addr_spec for a in msg["To"].addresses] if msg["To"] else [],
            "subject": str(msg["Subject"]) if msg["Subject"] is not None else None,
            "date_epoch": date.datetime.timestamp() if date is not None and date.datetime else None,
            "message_id": str(msg["Message-ID"]) if msg["Message-ID"] else None,
            "body": None,
            "attachments": [],
        }
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            if name is not None:
                info["attachments"].append({
                    "filename": name,
                    "content_type": part.get_content_type(),
                    "data": base64.b64encode(part.get_content()).decode("ascii"),
                })
            elif part.get_content_type() == "text/plain" and info["body"] is None:
                info["body"] = part.get_content()
        self.count += 1
        path = os.path.join(self.out, "msg-%d.json" % self.count)
        if os.environ.get("SMTP_TEST_RAW_DIR"):  # for looking at the wire form by hand
            with open(os.path.join(os.environ["SMTP_TEST_RAW_DIR"], "msg-%d.eml" % self.count), "wb") as f:
                f.write(raw)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.replace(path + ".tmp", path)
        return "250 OK"


class Authenticator:
    def __init__(self, user, password, events):
        self.user, self.password, self.events = user, password, events

    def __call__(self, server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode("utf-8", "replace") == self.user
              and auth_data.password.decode("utf-8", "replace") == self.password)
        self.events.add("AUTH %s %s" % (mechanism, "ok" if ok else "fail"))
        if ok:
            return AuthResult(success=True)
        # handled=False: the server itself answers 535; otherwise it never answers.
        return AuthResult(success=False, handled=False)


class LoggingSMTP(SMTP):
    def __init__(self, *args, events, **kwargs):
        super().__init__(*args, **kwargs)
        self.events = events

    def connection_made(self, transport):
        self.events.add("CONNECT")
        super().connection_made(transport)


    async def smtp_STARTTLS(self, arg):
        self.events.add("STARTTLS")
        return await super().smtp_STARTTLS(arg)


def self_signed_context(out):
    if shutil.which("openssl") is None:
        return None
    key, cert = os.path.join(out, "key.pem"), os.path.join(out, "cert.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                    "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


class Silent(asyncio.Protocol):
    def __init__(self, events):
        self.events = events

    def connection_made(self, transport):
        self.events.add("CONNECT")
        self.transport = transport


async def serve(args):
    host = args.host
    if host == "nonlocal":
        host = nonlocal_address()
        if host is None:
            print("NOHOST", flush=True)
            return
    events = Events(args.out)
    loop = asyncio.get_running_loop()
    if args.mode == "silent":
        factory = lambda: Silent(events)  # noqa: E731
    else:
        recorder = Recorder(args.out)
        auth = args.mode in ("auth", "tls")
        tls = self_signed_context(args.out) if args.mode == "tls" else None
        if args.mode == "tls" and tls is None:
            print("NOTLS", flush=True)
            return

        def factory():
            return LoggingSMTP(recorder, events=events, hostname="test.invalid", tls_context=tls,
                               authenticator=Authenticator(args.user, args.password, events) if auth else None,
                               auth_require_tls=args.mode != "auth", auth_required=auth)
    server = await loop.create_server(factory, host=host, port=0)
    print("READY %s %d" % (host, server.sockets[0].getsockname()[1]), flush=True)
    async with server:
        await server.serve_forever()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--mode", choices=["auth", "noauth", "silent", "tls"], default="auth")
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        asyncio.run(serve(args))
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
