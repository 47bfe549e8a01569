#!/usr/bin/env python3
"""A stand-in for the sign-in service, on 127.0.0.1.

Prints its port as the first line on stdout. POST /api/v1/users/test is
answered with the configured reply; every request body it gets is kept.

    fake_auth.py [--status CODE] [--body TEXT] [--hang]

--hang: sign-in requests are read and never answered; the server holds each
one until the client gives up and closes its connection.

Control endpoints:
    GET  /__requests  the bodies received so far, as a JSON list of strings
                      (decoded as UTF-8; non-UTF-8 bytes as \\uFFFD)
    POST /__reply     body {"status": CODE, "body": TEXT} sets the reply
    POST /__reset     body {"status": CODE, "body": TEXT, "hang": BOOL}: as if
                      started afresh with these options (requests forgotten)
"""

import argparse
import json
import sys
import threading
from http.server import ThreadingHTTPServer

from stand_in import StandInHandler, serve


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--status", type=int, default=200)
    parser.add_argument("--body", default='{"data": {"status": true}}')
    parser.add_argument("--hang", action="store_true")
    options = parser.parse_args()

    lock = threading.Lock()
    state = {"status": options.status, "body": options.body, "requests": [],
             "hang": options.hang}

    class Handler(StandInHandler):
        def do_GET(self):
            if self.path == "/__requests":
                with lock:
                    self.send_text(200, json.dumps(state["requests"]))
            else:
                self.send_text(404, "{}")

        def do_POST(self):
            body = self.read_body()
            if self.path == "/__reply":
                setting = json.loads(body)
                with lock:
                    state["status"] = setting["status"]
                    state["body"] = setting["body"]
                self.send_text(200, "{}")
                return
            if self.path == "/__reset":
                setting = json.loads(body)
                with lock:
                    state.update(status=setting.get("status", 200), requests=[],
                                 body=setting.get("body", '{"data": {"status": true}}'),
                                 hang=bool(setting.get("hang", False)))
                self.send_text(200, "{}")
                return
            # endswith: a request sent through this server as a proxy
            # carries the whole address as its path.
            if not self.path.endswith("/api/v1/users/test"):
                self.send_text(404, "{}")
                return
            with lock:
                state["requests"].append(body.decode("utf-8", errors="replace"))
                status, text, hang = state["status"], state["body"], state["hang"]
            if hang:
                self.hold_until_client_leaves()
                return
            self.send_text(status, text)

        def hold_until_client_leaves(self):
            self.close_connection = True
            try:
                while self.connection.recv(1) != b"":
                    pass
            except OSError:
                pass

    serve(ThreadingHTTPServer(("127.0.0.1", 0), Handler))


if __name__ == "__main__":
    sys.exit(main())
