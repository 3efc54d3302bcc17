"""Stand-in of the feedback server: "/exception", "/feedback" and "/upload" over plain HTTP.

Two listeners share one behaviour: the report port (the real server's default port, where
"/exception" goes) and the upload port (the real server's 8705, where "/upload" and
"/feedback" go). Both take any free loopback port unless fixed by options. Path segments
before the path select a behaviour, as with the service stand-in:

  nak        "/upload" answers {"code":"00000"} (not an acknowledgement)
  fail       the connection is closed without an answer
  status500  an HTML error page with status 500
  slow       the answer comes after 1.5 seconds
  deep       "/upload" answers a million "[": no acknowledgement, and no parser may
             spend a stack frame on each
Any other segment is a tag that only marks the records. Every request is recorded in the
service stand-in's record (GET /_records on its HTTPS port).
"""
import base64
import json
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
import socket
import threading
import time

FEEDBACK_PATHS = ("/exception", "/feedback", "/upload")
WORDS = {"nak", "fail", "status500", "slow", "deep"}


def make_handler(recorder, verbose):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "ZeloFeedbackStandIn/1.0"

        def log_message(self, fmt, *args):
            if verbose:
                import sys
                sys.stderr.write("feedback: " + (fmt % args) + "\n")

        def send(self, status, body, content_type="application/json; charset=utf-8"):
            body = body.encode("utf-8") if isinstance(body, str) else body
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            self.send(405, "", "text/plain")

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length > 0 else b""
            recorder.add({
                "method": self.command,
                "path": self.path,
                "secure": False,
                "port": self.server.server_address[1],
                "headers": [[k, v] for k, v in self.headers.items()],
                "body": base64.b64encode(body).decode("ascii"),
            })
            path = self.path.split("?", 1)[0]
            segments = [s for s in path.split("/") if s]
            words = {s for s in segments[:-1] if s in WORDS}
            api = "/" + segments[-1] if segments else ""
            if "slow" in words:
                time.sleep(1.5)
            if "fail" in words:
                self.close_connection = True
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return
            if "status500" in words:
                return self.send(500, "<html><body><h1>500</h1></body></html>", "text/html; charset=utf-8")
            if api == "/upload" and "deep" in words:
                return self.send(200, "[" * 1000000)
            if api == "/upload":
                code = "00000" if "nak" in words else "0000"
                return self.send(200, json.dumps({"code": code, "message": "ok"}))
            if api in ("/exception", "/feedback"):
                return self.send(200, json.dumps({"code": "0000", "message": "ok"}))
            return self.send(404, json.dumps({"code": "4040", "message": "no such path"}))

    return Handler


def start(recorder, report_port=0, upload_port=0, verbose=False):
    """Starts both listeners on 127.0.0.1; returns {"feedback": port, "upload": port}."""
    ports = {}
    for key, port in (("feedback", report_port), ("upload", upload_port)):
        server = ThreadingHTTPServer(("127.0.0.1", port), make_handler(recorder, verbose))
        server.daemon_threads = True
        threading.Thread(target=server.serve_forever, daemon=True).start()
        ports[key] = server.server_address[1]
    return ports
