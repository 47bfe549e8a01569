#!/usr/bin/env python3
"""A stand-in for the Realtime Database REST interface, on 127.0.0.1.

PUT /a/b/key.json stores the body at that key; POST /a/b.json stores it
under a new key and answers {"name": key}; GET /a/b.json returns the subtree
or null. A body with a key the real database cannot store (empty, or with
. $ # [ ] / or a control character) is answered 400, as the real one does.
Control, outside the data tree:
  PUT /.control.json {"mode": "normal" | "refuse" | "drop-after-store" | "hang" | "slow",
                      "status": 500, "every": N, "delay": S}
  ("hang": writes are read and then never answered, until the client gives
  up or the mode changes; "drop-after-store" with "every": N loses the answer
  of every Nth write only, after storing it; "slow": each write waits S
  seconds, then is stored and answered, whether the client still waits or not;
  with "reset": true the data, the requests and the writes seen are forgotten)
  GET /.dropped.json   how many answers were lost on purpose
  GET /.requests.json  every data request seen: [{"method", "path", "auth"}]
Options: --socket-fd N (listen on this inherited socket, bound already,
instead of on a free port), --require-auth SECRET (requests without
?auth=SECRET are answered 401). The port is the first line on stdout.
"""

import argparse
import itertools
import json
import socket
import sys
import threading
import time
from http.server import ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

from stand_in import StandInHandler, serve


class Database:
    def __init__(self, required_auth):
        self.lock = threading.Lock()
        self.root = {}
        self.mode = "normal"
        self.refuse_status = 500
        self.drop_every = 1
        self.delay = 0.0
        self.writes = 0
        self.dropped = 0
        self.requests = []
        self.required_auth = required_auth
        self.counter = itertools.count(1)

    def node(self, parts, create):
        node = self.root
        for part in parts:
            if not isinstance(node, dict):
                return None
            if part not in node:
                if not create:
                    return None
                node[part] = {}
            node = node[part]
        return node

    def put(self, parts, value):
        parent = self.node(parts[:-1], True)
        parent[parts[-1]] = value

    def get(self, parts):
        return self.node(parts, False)


FORBIDDEN_KEY_CHARACTERS = set(".$#[]/") | {chr(c) for c in range(32)} | {chr(127)}


def bad_key(value):
    """The first key of value that the real database refuses to store, or None."""
    if isinstance(value, dict):
        for key, child in value.items():
            if not key or any(c in FORBIDDEN_KEY_CHARACTERS for c in key):
                return key
            found = bad_key(child)
            if found is not None:
                return found
    elif isinstance(value, list):
        for child in value:
            found = bad_key(child)
            if found is not None:
                return found
    return None


class Handler(StandInHandler):
    protocol_version = "HTTP/1.1"

    def reply(self, status, value):
        self.send_text(status, json.dumps(value))

    def target(self):
        url = urlsplit(self.path)
        path = unquote(url.path)
        auth = parse_qs(url.query).get("auth", [None])[0]
        if not path.endswith(".json"):
            return None, auth
        parts = [p for p in path[: -len(".json")].split("/") if p]
        return parts, auth

    def handle_data(self, method):
        db = self.server.db
        parts, auth = self.target()
        raw = self.read_body() if method in ("PUT", "POST") else b""
        with db.lock:
            db.requests.append({"method": method, "path": self.path.split("?")[0], "auth": auth})
            mode, refuse_status, delay = db.mode, db.refuse_status, db.delay
            if method != "GET":
                db.writes += 1
            drop = (
                method != "GET"
                and mode == "drop-after-store"
                and db.writes % db.drop_every == 0
            )
        if parts is None:
            return self.reply(400, {"error": "path must end in .json"})
        if db.required_auth is not None and auth != db.required_auth:
            return self.reply(401, {"error": "Permission denied"})
        if mode == "hang" and method != "GET":
            self.hang_until_released()
            return None
        if mode == "refuse" and method != "GET":
            return self.reply(refuse_status, {"error": "refused"})
        if mode == "slow" and method != "GET":
            time.sleep(delay)
        try:
            value = json.loads(raw) if raw else None
        except ValueError:
            return self.reply(400, {"error": "Invalid data; couldn't parse JSON object"})
        if bad_key(value) is not None:
            return self.reply(400, {"error": "Invalid data; couldn't parse key: %r" % bad_key(value)})
        with db.lock:
            if method == "GET":
                answer = db.get(parts)
            elif method == "PUT":
                if not parts:
                    return self.reply(400, {"error": "no root writes here"})
                db.put(parts, value)
                answer = value
            else:
                key = "-post%06d" % next(db.counter)
                db.put(parts + [key], value)
                answer = {"name": key}
        if drop:
            with db.lock:
                db.dropped += 1
            # Stored, but the reply is lost.
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return None
        try:
            return self.reply(200, answer)
        except OSError:
            return None  # a slow answer the client stopped waiting for

    def hang_until_released(self):
        """Holds the request unanswered while the mode stays "hang" and the
        client stays connected; then drops the connection unanswered."""
        self.close_connection = True
        self.connection.settimeout(0.05)
        while True:
            with self.server.db.lock:
                if self.server.db.mode != "hang":
                    break
            try:
                if self.connection.recv(1) == b"":
                    break  # the client gave up
            except socket.timeout:
                continue
            except OSError:
                break
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def do_GET(self):
        if self.path.startswith("/.requests.json"):
            with self.server.db.lock:
                return self.reply(200, list(self.server.db.requests))
        if self.path.startswith("/.dropped.json"):
            with self.server.db.lock:
                return self.reply(200, self.server.db.dropped)
        return self.handle_data("GET")

    def do_PUT(self):
        if self.path.startswith("/.control.json"):
            control = json.loads(self.read_body() or b"{}")
            with self.server.db.lock:
                self.server.db.mode = control.get("mode", "normal")
                self.server.db.refuse_status = int(control.get("status", 500))
                self.server.db.drop_every = max(1, int(control.get("every", 1)))
                self.server.db.delay = float(control.get("delay", 0))
                if control.get("reset"):
                    self.server.db.root = {}
                    self.server.db.requests = []
                    self.server.db.writes = 0
                    self.server.db.dropped = 0
            return self.reply(200, control)
        return self.handle_data("PUT")

    def do_POST(self):
        return self.handle_data("POST")


class Server(ThreadingHTTPServer):
    # Many jobs at once connect in one burst.
    request_queue_size = 256


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--socket-fd", type=int, default=None)
    parser.add_argument("--require-auth", default=None)
    args = parser.parse_args()
    if args.socket_fd is None:
        server = Server(("127.0.0.1", 0), Handler)
    else:
        server = Server(("127.0.0.1", 0), Handler, bind_and_activate=False)
        server.socket.close()
        server.socket = socket.socket(fileno=args.socket_fd)
        server.server_address = server.socket.getsockname()
        server.server_activate()
    server.db = Database(args.require_auth)
    serve(server)


if __name__ == "__main__":
    sys.exit(main())
