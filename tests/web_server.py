#!/usr/bin/env python3
"""The page's server (platform/web/serve.py) over real sockets: files with
their types, no folder listing, 400 for a NUL byte in the path (and no
traceback), 200 connections held in its listen queue while it is stopped and
all answered, an idle connection closed, and the socket on 127.0.0.1 only.

  python3 tests/web_server.py PATH/TO/serve.py
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import unittest

SERVE = None
IDLE_SECONDS = 1


def request(port, raw, timeout=10):
    """Sends raw bytes, returns (status, headers dict, body) of the answer."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        s.sendall(raw)
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        headers = {k.lower(): v.strip() for k, _, v in (l.partition(":") for l in lines[1:])}
        length = int(headers.get("content-length", "0"))
        while len(body) < length:
            chunk = s.recv(65536)
            if not chunk:
                break
            body += chunk
        return int(lines[0].split()[1]), headers, body


def get(port, path):
    return request(port, b"GET " + path + b" HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")


class ServerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        root = cls.folder.name
        cls.files = {"index.html": b"<p>page</p>", "blocks.js": b"var a;", "blocks.wasm": b"\0asm\1\0\0\0",
                     "blocks.data": b"\1\2\3"}
        for name, data in cls.files.items():
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
        os.mkdir(os.path.join(root, "licences"))
        with open(os.path.join(root, "licences", "a.txt"), "wb") as f:
            f.write(b"licence")
        cls.log = tempfile.TemporaryFile()
        cls.server = subprocess.Popen(
            [sys.executable, SERVE, root, "--port", "0", "--idle-timeout", str(IDLE_SECONDS)],
            stdout=subprocess.PIPE, stderr=cls.log, stdin=subprocess.DEVNULL)
        line = cls.server.stdout.readline().decode()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not m:
            cls.server.kill()
            raise RuntimeError("the server did not say where it listens: %r" % line)
        cls.port = int(m.group(1))

    @classmethod
    def tearDownClass(cls):
        cls.server.send_signal(signal.SIGCONT)
        cls.server.terminate()
        cls.server.wait(10)
        cls.folder.cleanup()

    def server_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def test_files_come_with_their_types(self):
        cases = [(b"/", "index.html", "text/html"), (b"/index.html", "index.html", "text/html"),
                 (b"/blocks.js", "blocks.js", "text/javascript"), (b"/blocks.wasm", "blocks.wasm", "application/wasm"),
                 (b"/blocks.data", "blocks.data", "application/octet-stream")]
        for path, name, kind in cases:
            with self.subTest(path=path):
                status, headers, body = get(self.port, path)
                self.assertEqual(status, 200)
                self.assertEqual(headers["content-type"].split(";")[0], kind)
                self.assertEqual(body, self.files[name])

    def test_a_folder_is_never_listed(self):
        for path in (b"/licences/", b"/licences"):
            with self.subTest(path=path):
                status, _, body = get(self.port, path)
                self.assertIn(status, (301, 404))  # a folder without a slash is sent to the slash first
                self.assertNotIn(b"a.txt", body)
        self.assertEqual(get(self.port, b"/licences/")[0], 404)
        self.assertEqual(get(self.port, b"/licences/a.txt")[2], b"licence")

    def test_a_nul_byte_in_the_path_is_a_bad_request(self):
        for path in (b"/a%00b", b"/%00", b"/a\0b", b"/licences/%00/x"):
            with self.subTest(path=path):
                self.assertEqual(get(self.port, path)[0], 400)
        self.assertFalse("Traceback" in self.server_log(), "the server printed a traceback")
        self.assertEqual(get(self.port, b"/blocks.js")[0], 200)  # and it serves on

    def test_200_connections_wait_in_the_queue_and_are_all_answered(self):
        # While the server is stopped only its listen queue can take them:
        # each connection completes there or not at all.
        self.server.send_signal(signal.SIGSTOP)
        socks = []
        try:
            for i in range(200):
                s = socket.socket()
                s.settimeout(3)
                try:
                    s.connect(("127.0.0.1", self.port))
                    s.sendall(b"GET /blocks.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
                except OSError as e:
                    s.close()
                    self.fail("connection %d refused while the server waits: %s" % (i, e))
                socks.append(s)
        finally:
            self.server.send_signal(signal.SIGCONT)
        answers = [None] * len(socks)

        def read(i):
            data = b""
            socks[i].settimeout(30)
            try:
                while chunk := socks[i].recv(65536):
                    data += chunk
            except OSError:
                pass
            answers[i] = data

        threads = [threading.Thread(target=read, args=(i,)) for i in range(len(socks))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for s in socks:
            s.close()
        ok = sum(1 for a in answers if a.startswith(b"HTTP/1.1 200") and a.endswith(self.files["blocks.js"]))
        self.assertEqual(ok, 200)

    def test_an_idle_connection_is_closed(self):
        for sent in (b"", b"GET /blocks.js HTTP/1.1\r\n"):  # nothing, or a request never finished
            with self.subTest(sent=sent):
                with socket.create_connection(("127.0.0.1", self.port), timeout=IDLE_SECONDS + 10) as s:
                    s.sendall(sent)
                    try:
                        while s.recv(65536):  # a 408 may come before the close
                            pass
                        closed = True
                    except socket.timeout:
                        closed = False
                    self.assertTrue(closed, "the connection stayed open")

    def test_listens_on_127_0_0_1_only(self):
        listening = []
        for table in ("/proc/net/tcp", "/proc/net/tcp6"):
            try:
                with open(table) as f:
                    next(f)
                    for line in f:
                        local, state = line.split()[1], line.split()[3]
                        addr, port = local.split(":")
                        if state == "0A" and int(port, 16) == self.port:
                            listening.append(addr)
            except FileNotFoundError:
                pass
        self.assertEqual(listening, ["0100007F"])


if __name__ == "__main__":
    SERVE = sys.argv.pop(1)
    unittest.main(verbosity=2)
