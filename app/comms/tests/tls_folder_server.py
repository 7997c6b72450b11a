#!/usr/bin/env python3
"""Serves a folder over HTTPS on 127.0.0.1 with a test CA made for the run.

  tls_folder_server.py FOLDER TLS_DIR
Prints "HTTPS <port>" and "CA <file>", then "READY"; serves until stdin closes or 120 s pass.
"""
import functools
import os
import ssl
import sys
import threading
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "market", "tests"))
from fetch_server import make_certificates  # noqa: E402


def main():
    folder, tls_dir = sys.argv[1], sys.argv[2]
    ca, cert, key = make_certificates(tls_dir)
    handler = functools.partial(SimpleHTTPRequestHandler, directory=folder)
    handler.log_message = lambda *a: None
    server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("HTTPS %d" % server.server_address[1])
    print("CA %s" % ca)
    print("READY", flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    done = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait(120)
    os._exit(0)


if __name__ == "__main__":
    main()
