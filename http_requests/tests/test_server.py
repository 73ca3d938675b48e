#!/usr/bin/env python3
"""Loopback HTTP and HTTPS server for the fetchwell tests and benchmarks.

  test_server.py start --port P --state-dir D   start in the background, wait until it listens
  test_server.py stop --state-dir D             stop the server started with that state dir
  test_server.py serve --port P --state-dir D   run in the foreground

Start, stop and the owner watch are common/testing/fixture_server.py's: a
server started with "start" belongs to the process that ran "start" (ctest,
or the benchmark script) and quits by itself once that process is gone;
"start" fails unless its own server bound the port. The state dir holds
server.pid, server.ready and server.log.

One port serves both plain HTTP and HTTPS: a connection whose first byte is a
TLS handshake record is wrapped with a self-signed certificate made with
openssl at start-up, so no client trusts it.

Endpoints (any request may carry ?tag=NAME, which counts a hit for NAME):
  /status/<code>        that status with the body "status <code> body"
  /redirect/<n>         302 to /redirect/<n-1>; /redirect/0 answers 200 "landed"
  /moved-nowhere        301 without a Location header, body "moved without a location"
  /echo                 GET or POST: "method=<m>\\ncookie=<Cookie header>\\nbody=<body>"
  /big/<size>           200 with <size> bytes of pattern_byte(i), sent in 64 KiB pieces
  /drip                 200, 1 KiB every 100 ms for 10 s
  /stall[?hold=KEY]     200 promising 1000 bytes of pattern_byte(i), sends 10, then stays
                        silent for 90 s and closes; with hold=KEY it sends the other 990
                        bytes as soon as /release/KEY is asked for (within the 90 s)
  /trickle?hold=KEY     the same 1000 bytes, but after the first 10 one byte every 200 ms
                        (never silent for long) until /release/KEY, then the rest at once;
                        after the last byte the answer ends even without a release
  /release/KEY          releases the held answers of KEY, earlier and later ones: "released"
  /slow/<ms>            waits <ms> ms, then 200 "slow done"
  /hits?tag=NAME        the number of hits NAME has had, as decimal text
  /gate/<n>?tag=NAME    holds each request until n requests tagged NAME are held at
                        once, then answers "together" to all of them; a request held
                        for 5 s answers "apart", and so does every later one of NAME
"""
import argparse
import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "testing"))
import fixture_server  # noqa: E402

HITS = {}
HITS_LOCK = threading.Lock()
GATES = {}  # tag -> {"held": n, "open": bool, "broken": bool}
GATES_LOCK = threading.Condition()
RELEASES = {}  # hold key -> threading.Event, set by /release/<key>
RELEASES_LOCK = threading.Lock()
HELD_BODY_SIZE = 1000
HELD_PREFIX = 10


def release_event(key):
    with RELEASES_LOCK:
        return RELEASES.setdefault(key, threading.Event())


def pattern_bytes(size):
    """Byte i is ((i % 251) + (i >> 16)) & 0xFF: no period of 64 KiB or 1 MiB,
    so a lost, doubled or misplaced piece shows."""
    cycle = bytes(range(251)) * (65536 // 251 + 2)
    out = bytearray()
    block = 0
    while len(out) < size:
        start = (block * 65536) % 251
        piece = cycle[start:start + 65536]
        table = bytes(((j + block) & 0xFF) for j in range(256))
        out += piece.translate(table)
        block += 1
    return bytes(out[:size])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive, as a real web service

    def setup(self):
        super().setup()
        try:
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass

    def log_message(self, fmt, *args):
        pass

    def reply(self, status, body, headers=()):
        lines = ["HTTP/1.1 %d %s" % (status, self.responses.get(status, ("",))[0])]
        lines.append("Content-Length: %d" % len(body))
        lines.append("Content-Type: text/plain")
        lines.extend("%s: %s" % h for h in headers)
        head = ("\r\n".join(lines) + "\r\n\r\n").encode("latin-1")
        self.wfile.write(head + body)  # one write: no small-packet delays

    def send_head(self, status, length):
        head = "HTTP/1.1 %d OK\r\nContent-Length: %d\r\nContent-Type: application/octet-stream\r\n\r\n" % (
            status, length)
        self.wfile.write(head.encode("latin-1"))

    def do_GET(self):
        self.route(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.route(self.rfile.read(length) if length else b"")

    def route(self, body):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = [p for p in url.path.split("/") if p]
        tag = query.get("tag", [None])[0]
        if tag and parts[:1] != ["hits"]:
            with HITS_LOCK:
                HITS[tag] = HITS.get(tag, 0) + 1
        try:
            self.dispatch(parts, query, body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True

    def dispatch(self, parts, query, body):
        name = parts[0] if parts else ""
        arg = parts[1] if len(parts) > 1 else ""
        if name == "status":
            code = int(arg)
            self.reply(code, b"status %d body" % code)
        elif name == "redirect":
            n = int(arg)
            if n <= 0:
                self.reply(200, b"landed")
            else:
                self.reply(302, b"redirecting", [("Location", "/redirect/%d" % (n - 1))])
        elif name == "moved-nowhere":
            self.reply(301, b"moved without a location")
        elif name == "echo":
            cookie = (self.headers.get("Cookie") or "").encode("latin-1")
            self.reply(200, b"method=" + self.command.encode() + b"\ncookie=" + cookie + b"\nbody=" + body)
        elif name == "big":
            size = int(arg)
            data = self.server.pattern(size)
            self.send_head(200, size)
            for offset in range(0, size, 65536):
                self.wfile.write(data[offset:offset + 65536])
        elif name == "drip":
            self.send_head(200, 100 * 1024)
            for _ in range(100):
                self.wfile.write(b"d" * 1024)
                time.sleep(0.1)
        elif name == "stall" or name == "trickle":
            self.held_answer(query.get("hold", [None])[0], trickle=name == "trickle")
        elif name == "release":
            release_event(arg).set()
            self.reply(200, b"released")
        elif name == "slow":
            time.sleep(int(arg) / 1000.0)
            self.reply(200, b"slow done")
        elif name == "gate":
            self.reply(200, self.pass_gate(query.get("tag", [""])[0], int(arg)))
        elif name == "hits":
            with HITS_LOCK:
                count = HITS.get(query.get("tag", [""])[0], 0)
            self.reply(200, str(count).encode())
        else:
            self.reply(404, b"no such endpoint")


    def held_answer(self, key, trickle):
        """Sends the first bytes of a 1000-byte body, then nothing (stall) or a byte
        every 200 ms (trickle) until key is released, then the rest."""
        data = self.server.pattern(HELD_BODY_SIZE)
        released = release_event(key) if key else threading.Event()
        self.send_head(200, HELD_BODY_SIZE)
        self.wfile.write(data[:HELD_PREFIX])
        self.wfile.flush()
        sent = HELD_PREFIX
        if trickle:
            while sent < HELD_BODY_SIZE and not released.wait(0.2):
                self.wfile.write(data[sent:sent + 1])
                self.wfile.flush()
                sent += 1
        elif not released.wait(90):
            self.close_connection = True
            return
        self.wfile.write(data[sent:])

    def pass_gate(self, tag, n):
        """b"together" when n requests of tag were all in flight at once."""
        deadline = time.time() + 5
        with GATES_LOCK:
            gate = GATES.setdefault(tag, {"held": 0, "open": False, "broken": False})
            gate["held"] += 1
            if gate["held"] >= n:
                gate["open"] = True
                GATES_LOCK.notify_all()
            while not gate["open"] and not gate["broken"] and time.time() < deadline:
                GATES_LOCK.wait(deadline - time.time())
            if not gate["open"]:
                gate["broken"] = True
            return b"together" if gate["open"] and not gate["broken"] else b"apart"


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 512  # the benchmarks open hundreds of connections at once
    tls_context = None

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self._patterns = {}
        self._patterns_lock = threading.Lock()

    def pattern(self, size):
        with self._patterns_lock:
            if size not in self._patterns:
                self._patterns[size] = pattern_bytes(size)
            return self._patterns[size]

    def finish_request(self, request, client_address):
        wrapped = None
        if self.tls_context is not None:
            try:
                request.settimeout(10)
                first = request.recv(1, socket.MSG_PEEK)
                request.settimeout(None)
            except OSError:
                return
            if first == b"\x16":  # a TLS handshake record
                try:
                    wrapped = self.tls_context.wrap_socket(request, server_side=True)
                except (ssl.SSLError, OSError):
                    return  # the client refused our certificate, as it should
                request = wrapped
        try:
            super().finish_request(request, client_address)
        finally:
            if wrapped is not None:
                try:
                    wrapped.close()
                except OSError:
                    pass


def make_tls_context(state_dir):
    cert = os.path.join(state_dir, "cert.pem")
    key = os.path.join(state_dir, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
         "-days", "2", "-subj", "/CN=localhost",
         "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"],
        check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def state_files(state_dir):
    return fixture_server.StateFiles(state_dir, "server")


def serve(port, state_dir, owner_pid=0):
    os.makedirs(state_dir, exist_ok=True)
    server = Server(("127.0.0.1", port), Handler)  # binds and listens, or raises
    try:
        server.tls_context = make_tls_context(state_dir)
    except (OSError, subprocess.CalledProcessError) as error:
        print("https disabled: %s" % error, file=sys.stderr, flush=True)
    fixture_server.serve(server, state_files(state_dir), owner_pid,
                         on_ready=lambda: print("listening on 127.0.0.1:%d" % port, flush=True))


def start(port, state_dir):
    command = [sys.executable, os.path.abspath(__file__), "serve", "--port", str(port), "--state-dir", state_dir]
    return fixture_server.start(command, port, state_files(state_dir), "test server", timeout=20)


def stop(state_dir):
    return fixture_server.stop(state_files(state_dir), os.path.abspath(__file__))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("command", choices=["start", "stop", "serve"])
    parser.add_argument("--port", type=int, default=18601)
    parser.add_argument("--state-dir", required=True)
    parser.add_argument("--owner-pid", type=int, default=0,
                        help="serve: quit once this process has ended")
    args = parser.parse_args()
    state_dir = os.path.abspath(args.state_dir)
    if args.command == "start":
        return start(args.port, state_dir)
    if args.command == "stop":
        return stop(state_dir)
    serve(args.port, state_dir, args.owner_pid)
    return 0


if __name__ == "__main__":
    sys.exit(main())
