"""What the Python stand-ins of tests/support share: a quiet request handler
that reads bodies and writes replies, and the way a server reports its port
and serves until it is stopped."""

from http.server import BaseHTTPRequestHandler


class StandInHandler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length) if length else b""

    def send_text(self, status, text, content_type="application/json"):
        data = text.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def serve(server):
    """Prints the server's port as the first line on stdout, for the test
    that started it, and serves until the process is stopped."""
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
