#!/usr/bin/python3
# A loopback SMTP server for the mail tests (Debian's python3-aiosmtpd). Prints its port, then
# keeps every message it accepts in the folder given: N.eml (as received), N.txt (the decoded
# body) and N.env (sender, recipients, whether the session used TLS). Recipients whose address
# starts with "refuse" get "550 5.1.1 No such mailbox". With a certificate and key it demands
# STARTTLS before any mail. Ends by itself after a while.
import email
import email.policy
import os
import socket
import ssl
import sys
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, options):
        if address.lower().startswith("refuse"):
            return "550 5.1.1 No such mailbox"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        raw = envelope.original_content or envelope.content
        message = email.message_from_bytes(raw, policy=email.policy.default)
        with open(base + ".txt.part", "w", encoding="utf-8", newline="") as body:
            body.write(message.get_content().replace("\r\n", "\n"))
        with open(base + ".env.part", "w") as env:
            env.write("from %s\nto %s\ntls %s\n" % (envelope.mail_from, " ".join(envelope.rcpt_tos),
                                                   "yes" if session.ssl else "no"))
        with open(base + ".eml.part", "wb") as out:
            out.write(raw)
        for suffix in (".txt", ".env", ".eml"):
            os.rename(base + suffix + ".part", base + suffix)
        return "250 Message accepted"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    folder = sys.argv[1]
    context = None
    if len(sys.argv) > 3:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
    port = free_port()
    controller = Controller(Keeper(folder), hostname="127.0.0.1", port=port,
                            tls_context=context, require_starttls=context is not None,
                            decode_data=False)
    controller.start()
    print(port, flush=True)
    done = threading.Event()
    try:
        done.wait(120)
    finally:
        controller.stop()


main()
