#!/usr/bin/python3
"""A local FTP server for the transfer tests (pyftpdlib, 127.0.0.1, a free port).

The user "seller" / "secret" logs into /www of the served root, so a relative directory
(www/pics) and an absolute one (/pics) are different folders. The port is written to
--portfile once the server listens. --tls CERT serves explicit TLS (AUTH TLS) and requires it;
--rate N throttles uploads to N bytes a second; --lifetime ends the server on its own.
"""
import argparse
import os
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--portfile", required=True)
    ap.add_argument("--tls")
    ap.add_argument("--rate", type=int, default=0)
    ap.add_argument("--lifetime", type=float, default=120.0)
    a = ap.parse_args()

    os.makedirs(os.path.join(a.root, "www"), exist_ok=True)
    auth = DummyAuthorizer()
    auth.add_user("seller", "secret", a.root, perm="elradfmwMT")

    base = FTPHandler
    if a.tls:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    class Handler(base):
        def on_login(self, username):
            self.fs.cwd = "/www"

    Handler.authorizer = auth
    Handler.passive_ports = None
    Handler.auth_failed_timeout = 0.1
    Handler.permit_foreign_addresses = False
    if a.tls:
        Handler.certfile = a.tls
        Handler.tls_control_required = True
        Handler.tls_data_required = True
        from pyftpdlib.handlers import TLS_DTPHandler

        class Dtp(TLS_DTPHandler):
            # Clients that start the data channel's TLS handshake before sending STOR (curl
            # does) would otherwise be dropped as "readable before a command".
            def readable(self):
                if self._ssl_accepting:
                    return True
                if not self.receive and not self._initialized:
                    return False
                return self.receive

        Handler.dtp_handler = Dtp
    if a.rate:
        dtp = ThrottledDTPHandler
        dtp.read_limit = a.rate
        dtp.write_limit = 0
        Handler.dtp_handler = dtp

    import logging
    logging.basicConfig(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.address[1]
    tmp = a.portfile + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(port))
    os.replace(tmp, a.portfile)
    deadline = time.monotonic() + a.lifetime
    while time.monotonic() < deadline:
        server.serve_forever(timeout=0.2, blocking=False)
    server.close_all()
    return 0


if __name__ == "__main__":
    sys.exit(main())
