#!/usr/bin/env python3
"""Stand-in of the client's update and login service, for tests and local runs.

Serves HTTPS on 127.0.0.1 with fixed answers from data files. The path part before the
API path ("/v1/...", "/v2/...", "/v3/...", "/files/...", "/tree/...") is a prefix that
a client puts into its base address (QRN.ini, key "QRN"); its segments select how the
stand-in behaves for that request, so that tests running side by side never share state:

  fail           the connection is closed without an answer
  statusNNN      an HTML error page with the status NNN (status500, status503, ...); with
                 an answer set that holds the request's answer, that answer with the status
  timeout        the answer comes after --slow seconds (default 12)
  malformed      the body is cut-off JSON
  reject         "code" is "40001" with a message
  nocdn          the getInfo answer lacks "cdn"
  httpcdn        the getInfo answer's "cdn" names the plain-HTTP port (same prefix), which
                 serves the same files
  huge           a JSON answer of 6 MB
  cut            a download announces its full length but stops half-way
  stall          the status line and headers of a 200 announcing a body, then nothing:
                 the connection stays open, silent, until the client leaves (at most
                 --stall seconds)
  redirect-http  a 307 to the same path over plain HTTP (--http-port)
  redirect-https a 307 to the same path without this segment
  redirect-file  a 302 to a local file ("file:///C:/windows/win.ini")
  trickle        a 200 announcing 64 KB that sends one byte every --trickle seconds until
                 the client leaves (at most --stall seconds)
  oversized      a page of the web folder followed by filler up to --oversized MB
  chunked        a page of the web folder sent in chunks, without a Content-Length
  delayNNN       the answer comes after NNN milliseconds (delay200), as over a slow network
GET /web/echo?html=... answers the query's text as an HTML page.
GET /web/redirect?to=... answers a 302 to the query's address, whatever its scheme.
GET /web/photo.png?bytes=N answers a PNG of exactly N bytes (at most 64 MB): a small picture
of one colour (#2080C0) whose private chunk of random bytes makes up the size, as large as a
photograph and as costly to send, and cheap to decode. With &status=NNN it is the body of an
answer of that status, and with &to=ADDRESS the answer names that Location (a redirect or an
error whose body is large). &hold=M sends its first M bytes only, then nothing until the client
leaves; &after=PREFIX&afterbytes=N answers once photographs of N bytes in all were sent to the
requests under PREFIX.
Any other segment is a tag that only marks the requests in the record.

--mode applies one of these words to every request without a prefix of its own, and a
control file (--control) read on every request does the same while it exists.

Every request is recorded (method, path, headers, raw body); GET /_records?prefix=/x
returns the records whose path starts with the prefix as JSON, and --record appends
each one as a JSON line to a file. GET /_served?prefix=/x returns how many requests the
prefix had and how many bytes of photographs (/web/photo.png) were sent to them, counted as
they are written to the connection, and how many of those answers ended (written whole, or
left by the client).
"""
import argparse
import base64
import hashlib
import json
import os
import re
import socket
import ssl
import struct
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

import feedback
import peers

API_SEGMENTS = {"v1", "v2", "v3", "files", "tree", "_records", "_served", "web"}
STATUS_WORD = re.compile(r"status[1-5][0-9][0-9]")
DELAY_WORD = re.compile(r"delay[0-9]{1,5}")
MODE_WORDS = {"fail", "timeout", "malformed", "reject", "nocdn",
              "httpcdn", "huge", "cut", "stall", "redirect-http", "redirect-https",
              "redirect-file", "trickle", "oversized", "chunked"}
DEMO_ACCOUNT = "demo"
DEMO_PASSWORD = "demo1234"


PHOTO_MAX_BYTES = 64 * 1024 * 1024
PHOTO_SIDE = 64
PHOTO_RGB = b"\x20\x80\xC0"


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def photo_png(size):
    """A PNG of exactly size bytes: a square of one colour and a private chunk of random bytes."""
    header = png_chunk(b"IHDR", struct.pack(">IIBBBBB", PHOTO_SIDE, PHOTO_SIDE, 8, 2, 0, 0, 0))
    rows = (b"\x00" + PHOTO_RGB * PHOTO_SIDE) * PHOTO_SIDE
    tail = png_chunk(b"IDAT", zlib.compress(rows, 9)) + png_chunk(b"IEND", b"")
    signature = b"\x89PNG\r\n\x1a\n"
    padding = size - len(signature) - len(header) - len(tail) - 12
    if padding < 0:
        return signature + header + tail
    return signature + header + png_chunk(b"prVt", os.urandom(padding)) + tail


def password_digest(password):
    return base64.b64encode(hashlib.sha512(password.encode("utf-8")).digest()).decode("ascii")


class Recorder:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.items = []
        self.path = path

    def add(self, item):
        with self.lock:
            self.items.append(item)
            if self.path:
                with open(self.path, "a", encoding="utf-8") as f:
                    f.write(json.dumps(item, ensure_ascii=False) + "\n")

    def select(self, prefix):
        with self.lock:
            return [i for i in self.items if i["path"].startswith(prefix)]


class StandIn:
    def __init__(self, options):
        self.options = options
        self.data = os.path.abspath(options.data)
        self.recorder = Recorder(options.record)
        self.https_port = 0
        self.http_port = 0
        self.placeholders = {}  # "{quote_peer}" and the like: addresses of the peers
        self.photos = {}        # size -> the generated photograph of that size
        self.served = {}        # request path -> bytes of photographs written to it
        self.ended = {}         # request path -> answers of photographs written whole or left
        self.lock = threading.Lock()

    def photo(self, size):
        with self.lock:
            if size not in self.photos:
                self.photos[size] = photo_png(size)
            return self.photos[size]

    def count_served(self, path, count):
        with self.lock:
            self.served[path] = self.served.get(path, 0) + count

    def count_ended(self, path):
        with self.lock:
            self.ended[path] = self.ended.get(path, 0) + 1

    def served_under(self, prefix):
        with self.lock:
            return sum(n for path, n in self.served.items() if path.startswith(prefix))

    def ended_under(self, prefix):
        with self.lock:
            return sum(n for path, n in self.ended.items() if path.startswith(prefix))

    def modes_for(self, prefix_segments):
        def is_word(w):
            return w in MODE_WORDS or STATUS_WORD.fullmatch(w) or DELAY_WORD.fullmatch(w)
        words = {s for s in prefix_segments if is_word(s)}
        if words:
            return words
        if self.options.control and os.path.exists(self.options.control):
            with open(self.options.control, encoding="utf-8") as f:
                return {w for w in f.read().split() if is_word(w)}
        return {self.options.mode} if self.options.mode else set()

    def load_answer(self, name, base, prefix=()):
        # A prefix segment naming a folder of data/sets/ takes that set's answer first.
        path = os.path.join(self.data, name)
        for segment in prefix:
            candidate = os.path.join(self.data, "sets", segment, name)
            if segment not in ("", ".", "..") and os.path.isfile(candidate):
                path = candidate
                break
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for name, value in self.placeholders.items():
            text = text.replace(name, value)
        return text.replace("{base}", base)

    def set_answer(self, api, base, prefix):
        # The answer an answer set holds for the request ("/v1/useTimeLog": useTimeLog.json), or None.
        name = api.rsplit("/", 1)[-1] + ".json"
        for segment in prefix:
            if segment not in ("", ".", "..") and os.path.isfile(os.path.join(self.data, "sets", segment, name)):
                return self.load_answer(name, base, prefix)
        return None


def split_path(path):
    """Returns (prefix segments, API path) of a request path without its query."""
    segments = [s for s in path.split("/") if s]
    for i, s in enumerate(segments):
        if s in API_SEGMENTS:
            return segments[:i], "/" + "/".join(segments[i:])
    return segments, ""


def make_handler(standin, secure):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "ZeloStandIn/1.0"

        def log_message(self, fmt, *args):
            if standin.options.verbose:
                sys.stderr.write("standin: " + (fmt % args) + "\n")

        # ---- plumbing ----
        def read_body(self):
            length = int(self.headers.get("Content-Length") or 0)
            return self.rfile.read(length) if length > 0 else b""

        def send(self, status, body, content_type="application/json; charset=utf-8", extra=None):
            if isinstance(body, str):
                body = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            for name, value in (extra or {}).items():
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def drop(self):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

        def stall(self):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", "65536")
            self.end_headers()
            self.wfile.flush()
            self.wait_for_client()

        def trickle(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", "65536")
            self.end_headers()
            self.wfile.flush()
            self.close_connection = True
            deadline = time.monotonic() + standin.options.stall
            try:
                while time.monotonic() < deadline:
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(standin.options.trickle)
            except OSError:
                pass
            self.drop()

        # ---- requests ----
        def do_GET(self):
            self.handle_any(b"")

        def do_POST(self):
            self.handle_any(self.read_body())

        def handle_any(self, body):
            url = urllib.parse.urlsplit(self.path)
            prefix, api = split_path(url.path)
            if api.startswith("/_records"):
                wanted = urllib.parse.parse_qs(url.query).get("prefix", [""])[0]
                self.send(200, json.dumps(standin.recorder.select(wanted), ensure_ascii=False))
                return
            if api.startswith("/_served"):
                wanted = urllib.parse.parse_qs(url.query).get("prefix", [""])[0]
                answer = {"requests": len(standin.recorder.select(wanted)), "bytes": standin.served_under(wanted),
                          "ended": standin.ended_under(wanted)}
                self.send(200, json.dumps(answer))
                return
            standin.recorder.add({
                "method": self.command,
                "path": self.path,
                "secure": secure,
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": base64.b64encode(body).decode("ascii"),
            })
            modes = standin.modes_for(prefix)
            port = standin.https_port
            base = "https://127.0.0.1:%d%s" % (port, "".join("/" + s for s in prefix))
            if "fail" in modes:
                return self.drop()
            if "stall" in modes:
                return self.stall()
            if "timeout" in modes:
                time.sleep(standin.options.slow)
            for word in (w for w in modes if DELAY_WORD.fullmatch(w)):
                time.sleep(int(word[len("delay"):]) / 1000.0)
            if "redirect-http" in modes:
                target = "http://127.0.0.1:%d%s" % (standin.http_port, self.path.replace("/redirect-http", "", 1))
                return self.send(307, "", "text/plain", {"Location": target})
            if "trickle" in modes:
                return self.trickle()
            if "redirect-file" in modes:
                return self.send(302, "", "text/plain", {"Location": "file:///C:/windows/win.ini"})
            if "redirect-https" in modes:
                target = "https://127.0.0.1:%d%s" % (port, self.path.replace("/redirect-https", "", 1))
                return self.send(307, "", "text/plain", {"Location": target})
            for word in sorted(w for w in modes if STATUS_WORD.fullmatch(w)):
                status = int(word[len("status"):])
                answer = standin.set_answer(api, base, prefix)
                if answer is not None:
                    return self.send(status, answer)
                page = "<html><body><h1>%d</h1>stand-in error page</body></html>" % status
                return self.send(status, page, "text/html; charset=utf-8")
            if api.startswith("/files/") or api.startswith("/tree/"):
                return self.serve_file(api, modes)
            if api == "/web/echo" and self.command == "GET":
                page = urllib.parse.parse_qs(url.query).get("html", [""])[0]
                return self.send(200, page, "text/html; charset=utf-8")
            if api == "/web/redirect" and self.command == "GET":
                target = urllib.parse.parse_qs(url.query).get("to", [""])[0]
                return self.send(302, "", "text/plain", {"Location": target})
            if api == "/web/photo.png" and self.command == "GET":
                return self.serve_photo(url.query)
            if api.startswith("/web/") and self.command == "GET":
                return self.serve_page(api, modes)
            if self.command != "POST":
                return self.send(405, "", "text/plain")
            if "malformed" in modes:
                return self.send(200, '{"code":"00000","message":"ok","list":[{"name":')
            if "huge" in modes:
                filler = "x" * (6 * 1024 * 1024)
                return self.send(200, '{"code":"00000","message":"%s"}' % filler)
            if "reject" in modes:
                return self.send(200, standin.load_answer("reject.json", base))
            self.answer_api(api, body, base, modes, prefix)

        def answer_api(self, api, body, base, modes, prefix):
            if api == "/v3/getInfo":
                answer = json.loads(standin.load_answer("getInfo.json", base, prefix))
                if "nocdn" in modes:
                    del answer["cdn"]
                if "httpcdn" in modes:
                    answer["cdn"] = [base.replace("https://127.0.0.1:%d" % standin.https_port,
                                                  "http://127.0.0.1:%d" % standin.http_port, 1)]
                return self.send(200, json.dumps(answer, ensure_ascii=False))
            if api == "/v1/getFileList":
                return self.send(200, standin.load_answer("getFileList.json", base, prefix))
            if api == "/v2/generalLogin":
                return self.answer_login(body, base)
            if api == "/v1/useTimeLog":
                return self.send(200, standin.load_answer("useTimeLog.json", base, prefix))
            if api == "/v1/getTree":
                return self.send(200, standin.load_answer("getTree.json", base, prefix))
            return self.send(404, '{"code":"40400","message":"no such request"}')

        def answer_login(self, body, base):
            try:
                request = json.loads(body.decode("utf-8", errors="replace"))
            except ValueError:
                return self.send(200, standin.load_answer("login-refused.json", base))
            if request.get("acc") == DEMO_ACCOUNT and request.get("upw") == password_digest(DEMO_PASSWORD):
                return self.send(200, standin.load_answer("generalLogin.json", base))
            return self.send(200, standin.load_answer("login-refused.json", base))

        def serve_file(self, api, modes):
            folder, _, name = api[1:].partition("/")
            name = urllib.parse.unquote(name).replace("\\", "/")
            root = os.path.realpath(os.path.join(standin.data, folder))
            path = os.path.realpath(os.path.join(root, name))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                return self.send(404, "<html><body>not found</body></html>", "text/html")
            with open(path, "rb") as f:
                content = f.read()
            if "cut" in modes:
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(content)))
                self.end_headers()
                self.wfile.write(content[: len(content) // 2])
                self.wfile.flush()
                return self.drop()
            return self.send(200, content, "application/octet-stream")

        # The pages a web view shows: served with their content types, unlike the files above.
        def serve_page(self, api, modes):
            name = urllib.parse.unquote(urllib.parse.urlsplit(api).path[len("/web/"):])
            root = os.path.realpath(os.path.join(standin.data, "web"))
            path = os.path.realpath(os.path.join(root, name))
            if not path.startswith(root + os.sep) or not os.path.isfile(path):
                return self.send(404, "<html><body>not found</body></html>", "text/html; charset=utf-8")
            types = {".html": "text/html; charset=utf-8", ".png": "image/png", ".gif": "image/gif",
                     ".jpg": "image/jpeg", ".css": "text/css; charset=utf-8"}
            with open(path, "rb") as f:
                content = f.read()
            if "oversized" in modes:
                paragraph = ("<p>" + "\u884c\u60c5" * 40 + "</p>\n").encode("utf-8")
                count = int(standin.options.oversized * 1024 * 1024) // len(paragraph)
                content += paragraph * count
            content_type = types.get(os.path.splitext(path)[1], "application/octet-stream")
            if "chunked" in modes:
                return self.send_chunked(content, content_type)
            return self.send(200, content, content_type)

        # Written in pieces, each counted once the connection took it: a client that leaves
        # early is counted for what was sent before it left.
        def serve_photo(self, query):
            params = urllib.parse.parse_qs(query)
            try:
                size = int(params.get("bytes", ["0"])[0])
                status = int(params.get("status", ["200"])[0])
            except ValueError:
                size, status = 0, 0
            if size <= 0 or size > PHOTO_MAX_BYTES or not 200 <= status <= 599:
                return self.send(400, "bytes: 1 to %d, status: 200 to 599" % PHOTO_MAX_BYTES, "text/plain")
            body = standin.photo(size)
            self.wait_for_served(params)
            self.send_response(status)
            self.send_header("Content-Type", "image/png")
            self.send_header("Content-Length", str(len(body)))
            if "to" in params:
                self.send_header("Location", params["to"][0])
            self.end_headers()
            try:
                held = int(params.get("hold", [str(len(body))])[0])
            except ValueError:
                held = len(body)
            try:
                for at in range(0, min(held, len(body)), 65536):
                    part = body[at:min(at + 65536, held)]
                    self.wfile.write(part)
                    standin.count_served(self.path, len(part))
            except OSError:
                self.close_connection = True  # the client left before the end
            if held < len(body) and not self.close_connection:
                self.wfile.flush()
                self.wait_for_client()
            standin.count_ended(self.path)

        # &after=PREFIX&afterbytes=N: the answer waits until photographs of N bytes in all were
        # written to the requests under the prefix (at most --stall seconds).
        def wait_for_served(self, params):
            if "after" not in params:
                return
            try:
                wanted = int(params.get("afterbytes", ["0"])[0])
            except ValueError:
                return
            deadline = time.monotonic() + standin.options.stall
            while standin.served_under(params["after"][0]) < wanted and time.monotonic() < deadline:
                time.sleep(0.01)

        # Silent until the client leaves (at most --stall seconds); the connection then ends.
        def wait_for_client(self):
            self.close_connection = True
            deadline = time.monotonic() + standin.options.stall
            self.connection.settimeout(0.5)
            while time.monotonic() < deadline:
                try:
                    if not self.connection.recv(1):
                        break
                except socket.timeout:
                    continue
                except OSError:
                    break
            self.drop()

        def send_chunked(self, body, content_type):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            try:
                for at in range(0, len(body), 65536):
                    part = body[at:at + 65536]
                    self.wfile.write(b"%x\r\n" % len(part) + part + b"\r\n")
                self.wfile.write(b"0\r\n\r\n")
                self.wfile.flush()
            except OSError:
                self.close_connection = True  # the client left before the end

    return Handler


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--port", type=int, default=0, help="HTTPS port (0: any free port)")
    parser.add_argument("--http-port", type=int, default=0, help="plain HTTP port of the redirect test")
    parser.add_argument("--untrusted-port", type=int, default=-1,
                        help="also serve HTTPS with --untrusted-cert on this port (0: any free port)")
    parser.add_argument("--port-file", help="write the ports here as JSON once listening")
    parser.add_argument("--cert", required=True, help="server certificate (PEM, signed by the test CA)")
    parser.add_argument("--key", required=True, help="server private key (PEM)")
    parser.add_argument("--untrusted-cert")
    parser.add_argument("--untrusted-key")
    parser.add_argument("--data", default=os.path.join(here, "data"))
    parser.add_argument("--mode", default="", help="behaviour word for requests without a prefix word")
    parser.add_argument("--control", help="file whose words set the behaviour while it exists")
    parser.add_argument("--record", help="append every request as a JSON line to this file")
    parser.add_argument("--slow", type=float, default=12.0, help="delay of the timeout behaviour, seconds")
    parser.add_argument("--trickle", type=float, default=0.5,
                        help="seconds between the bytes of the trickle behaviour")
    parser.add_argument("--oversized", type=float, default=40.0,
                        help="size of the oversized behaviour's page, MB")
    parser.add_argument("--stall", type=float, default=60.0,
                        help="longest time the stall behaviour keeps a silent connection, seconds")
    parser.add_argument("--feedback-port", type=int, default=0, help="feedback server's report port (0: any free)")
    parser.add_argument("--upload-port", type=int, default=0, help="feedback server's upload port (0: any free)")
    parser.add_argument("--verbose", action="store_true")
    options = parser.parse_args()

    standin = StandIn(options)

    def https_server(port, cert, key):
        server = ThreadingHTTPServer(("127.0.0.1", port), make_handler(standin, True))
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        server.daemon_threads = True
        return server

    main_server = https_server(options.port, options.cert, options.key)
    standin.https_port = main_server.server_address[1]
    http_server = ThreadingHTTPServer(("127.0.0.1", options.http_port), make_handler(standin, False))
    http_server.daemon_threads = True
    standin.http_port = http_server.server_address[1]
    ports = {"https": standin.https_port, "http": standin.http_port, "pid": os.getpid()}
    servers = [main_server, http_server]
    if options.untrusted_port >= 0 and options.untrusted_cert:
        untrusted = https_server(options.untrusted_port, options.untrusted_cert, options.untrusted_key)
        ports["untrusted"] = untrusted.server_address[1]
        servers.append(untrusted)
    for s in servers:
        serve(s)
    ports.update(feedback.start(standin.recorder, options.feedback_port, options.upload_port, options.verbose))
    peer_ports = peers.start()
    ports.update(peer_ports)
    standin.placeholders = {"{quote_peer}": "127.0.0.1:%d" % peer_ports["quote"],
                            "{ai_peer}": "127.0.0.1:%d" % peer_ports["ai"]}
    if options.port_file:
        temp = options.port_file + ".tmp"
        with open(temp, "w", encoding="utf-8") as f:
            json.dump(ports, f)
        os.replace(temp, options.port_file)
    sys.stderr.write("standin: listening on https://127.0.0.1:%d\n" % standin.https_port)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
