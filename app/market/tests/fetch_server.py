#!/usr/bin/env python3
"""Fixture web server for the page-retrieval tests, on 127.0.0.1 only.

Prints "HTTP <port>" (and "HTTPS <port>" and "CA <file>" with --tls-dir) on stdout, then
serves until stdin closes or --lifetime seconds pass. Also answers requests a proxy would get
(absolute addresses), so the counter service's own host names can be served through the
proxy setting. GET /__log returns the request lines seen so far, one per line, each followed
by a tab and the User-Agent header ("-" when absent, "" when empty).
"""
import argparse
import os
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fetch_fixtures")
LOG = []
LOG_LOCK = threading.Lock()
COUNTS = {}  # counter id -> views of its image, as the counter service keeps them

# A 1x1 transparent GIF, as a counter image.
GIF = bytes.fromhex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b")


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, body, ctype="text/html", status=200, length=True):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        if not length:
            self.close_connection = True

    def do_GET(self):
        agent = self.headers.get("User-Agent")
        with LOG_LOCK:
            LOG.append("%s\t%s" % (self.requestline, "-" if agent is None else agent))
        parts = urlsplit(self.path)
        path, query = parts.path, parse_qs(parts.query)
        num = lambda k, d: float(query.get(k, [d])[0])
        try:
            if path == "/__log":
                with LOG_LOCK:
                    body = "".join(l + "\n" for l in LOG).encode()
                self.send_body(body, "text/plain")
            elif path == "/agent":
                self.send_body(("agent=[%s]" % ("-" if agent is None else agent)).encode(), "text/plain")
            elif path == "/redirect":
                self.send_response(302)
                self.send_header("Location", query.get("to", ["/page.htm"])[0])
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif path == "/missing":
                self.send_body(b"<html>not here</html>", status=404)
            elif path == "/empty":
                self.send_body(b"")
            elif path == "/unknown-length":
                self.send_body(self.fixture("page.htm"), length=False)
            elif path == "/stall":
                # Sends part of the page, then nothing for `hold` seconds.
                body = self.fixture("page.htm")
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(body) * 2))
                self.end_headers()
                self.wfile.write(body)
                self.wfile.flush()
                time.sleep(num("hold", 30))
                self.close_connection = True
            elif path == "/silent":
                # Accepts and answers nothing for `hold` seconds.
                time.sleep(num("hold", 30))
                self.close_connection = True
            elif path == "/trickle":
                # `count` chunks of `size` bytes, one every `every` seconds: never stalls.
                count, size, every = int(num("count", 600)), int(num("size", 100)), num("every", 0.1)
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(count * size))
                self.end_headers()
                for _ in range(count):
                    self.wfile.write(b"x" * size)
                    self.wfile.flush()
                    time.sleep(every)
            elif path == "/big":
                total = int(num("mb", 50) * 1024 * 1024)
                line = (b"<p>" + b"0123456789abcdef" * 4 + b"</p>\n")
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(total))
                self.end_headers()
                chunk = line * (65536 // len(line))
                rate = num("rate", 0) * 1024 * 1024  # bytes per second, 0: as fast as possible
                sent, began = 0, time.monotonic()
                while sent < total:
                    piece = chunk[: total - sent]
                    self.wfile.write(piece)
                    sent += len(piece)
                    if rate:
                        ahead = sent / rate - (time.monotonic() - began)
                        if ahead > 0:
                            time.sleep(ahead)
            elif path == "/cgi-bin/showcounters.cgi":
                if query.get("email", [""])[0].startswith("slow"):
                    self.path = "/trickle?count=600&size=100&every=0.05"
                    return self.do_GET()
                with LOG_LOCK:
                    rows = "".join("<tr><td>%s</td><td>%d</td></tr>\n" % kv for kv in sorted(COUNTS.items()))
                body = self.fixture("counters.htm").replace(b"$QUERY", parts.query.encode())
                self.send_body(body.replace(b"$ROWS", rows.encode()))
            elif path == "/cgi-bin/honesty-counter.cgi":
                counter = parts.query[len("df="):] if parts.query.startswith("df=") else ""
                with LOG_LOCK:
                    COUNTS[counter] = COUNTS.get(counter, 0) + 1
                self.send_body(GIF, "image/gif")
            else:
                name = path.lstrip("/")
                if not name or "/" in name or not os.path.isfile(os.path.join(FIXTURES, name)):
                    self.send_body(b"<html>no such page</html>", status=404)
                else:
                    self.send_body(self.fixture(name))
        except (BrokenPipeError, ConnectionResetError):
            pass

    def fixture(self, name):
        with open(os.path.join(FIXTURES, name), "rb") as f:
            return f.read()


def make_certificates(folder):
    """A test CA and a server certificate for 127.0.0.1 and localhost, signed by it."""
    os.makedirs(folder, exist_ok=True)
    run = lambda *a: subprocess.run(a, check=True, cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Gavelwise Test CA",
        "-keyout", "ca.key", "-out", "ca.pem")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
        "-out", "server.csr")
    with open(os.path.join(folder, "ext.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-days", "2", "-extfile", "ext.cnf", "-out", "server.pem")
    return os.path.join(folder, "ca.pem"), os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tls-dir")
    ap.add_argument("--lifetime", type=float, default=300)
    args = ap.parse_args()

    servers = []
    http = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    http.daemon_threads = True
    servers.append(http)
    print("HTTP %d" % http.server_address[1])
    if args.tls_dir:
        ca, cert, key = make_certificates(args.tls_dir)
        https = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        https.daemon_threads = True
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        https.socket = ctx.wrap_socket(https.socket, server_side=True)
        servers.append(https)
        print("HTTPS %d" % https.server_address[1])
        print("CA %s" % ca)
    print("READY", flush=True)
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()

    # Ends when the test closes stdin (or dies), or when the lifetime is over.
    done = threading.Event()
    threading.Thread(target=lambda: (sys.stdin.read(), done.set()), daemon=True).start()
    done.wait(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
