#!/usr/bin/env python3
"""Serves the web build's folder on 127.0.0.1 for a browser on this machine.

  python3 platform/web/serve.py FOLDER [--port P] [--idle-timeout S]

Files only: a folder is never listed (404 unless it holds index.html), a
path holding a NUL byte gets 400, a connection that sends nothing for S
seconds (default 30) is closed, and the listen queue holds 256 connections
so that a page's burst of requests is never refused. Port 0 picks a free
port; the address served is printed once the socket listens.

A file with its gzip beside it (FILE.gz, made when the page is built) is sent
as that gzip, with Content-Encoding: gzip, to a browser that accepts gzip;
the file itself to one that does not.
"""
import argparse
import email.utils
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".mjs": "text/javascript",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".css": "text/css",
    ".png": "image/png",
    ".bmp": "image/bmp",
    ".txt": "text/plain; charset=utf-8",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # keep-alive: the idle timeout closes what the browser leaves open
    extensions_map = {"": "application/octet-stream", **TYPES}

    def send_head(self):
        if "\0" in urllib.parse.unquote(self.path):
            self.send_error(400, "Bad request: NUL byte in path")
            return None
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if os.path.isfile(path) and os.path.isfile(path + ".gz") and self.accepts_gzip():
            return self.send_gzip(path)
        return super().send_head()

    def accepts_gzip(self):
        for part in self.headers.get("Accept-Encoding", "").split(","):
            name, _, params = part.strip().partition(";")
            if name.strip().lower() in ("gzip", "*"):
                q = params.strip()
                return not (q.startswith("q=") and float(q[2:] or 0) == 0)
        return False

    def send_gzip(self, path):
        try:
            f = open(path + ".gz", "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        try:
            st = os.fstat(f.fileno())
            since = self.headers.get("If-Modified-Since")
            if since and "If-None-Match" not in self.headers:
                try:
                    if int(st.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                        self.send_response(304)
                        self.send_header("Vary", "Accept-Encoding")
                        self.end_headers()
                        f.close()
                        return None
                except (TypeError, ValueError, OverflowError, IndexError):
                    pass
            self.send_response(200)
            self.send_header("Content-Type", self.guess_type(path))
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(st.st_size))
            self.send_header("Last-Modified", self.date_time_string(st.st_mtime))
            self.send_header("Vary", "Accept-Encoding")
            self.end_headers()
            return f
        except Exception:
            f.close()
            raise

    def list_directory(self, path):
        self.send_error(404, "Not found")
        return None

    def log_message(self, format, *args):
        sys.stderr.write("serve: %s %s\n" % (self.address_string(), format % args))


class Server(http.server.ThreadingHTTPServer):
    request_queue_size = 256  # the listen backlog
    daemon_threads = True

    def handle_error(self, request, client_address):
        # One line, not a traceback: a client's mistake must not fill the log.
        sys.stderr.write("serve: %s: %s\n" % (client_address[0], sys.exc_info()[1]))


def main():
    parser = argparse.ArgumentParser(description="Serves a folder on 127.0.0.1 (files only, no listing).")
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--idle-timeout", type=float, default=30.0, help="seconds before an idle connection closes")
    args = parser.parse_args()
    if not os.path.isdir(args.folder):
        sys.exit("serve: %s is not a folder" % args.folder)
    folder = os.path.realpath(args.folder)
    Handler.timeout = args.idle_timeout

    def handler(*a, **kw):
        return Handler(*a, directory=folder, **kw)

    try:
        server = Server(("127.0.0.1", args.port), handler)
    except OSError as e:
        sys.exit("serve: cannot listen on 127.0.0.1:%d: %s" % (args.port, e.strerror))
    print("serve: http://127.0.0.1:%d/ (Ctrl+C stops the server)" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
