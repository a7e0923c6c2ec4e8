#!/usr/bin/env python3
"""Loopback HTTP(S) server for the network tests: prints "PORT n" once listening, serves until killed."""
import argparse
import email.parser
import email.policy
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

saves = {}  # (appname, id, filename) -> (time, bytes)
saves_lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def read_body(self):
        length = int(self.headers.get("Content-Length", "0"))
        return self.rfile.read(length) if length else b""

    def echo(self, body):
        lines = [f"{self.command} {self.path}"]
        lines += [f"{name}: {value}" for name, value in self.headers.items()]
        text = ("\n".join(lines) + "\n\n").encode("latin-1") + body
        self.reply(200, text)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        path = url.path
        if path == "/hello":
            self.reply(200, b"hello world")
        elif path == "/echo":
            self.echo(b"")
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"alpha-", b"beta-", b"gamma"):
                self.wfile.write(b"%x;ext=1\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/redirect":
            self.reply(int(query.get("code", ["302"])[0]), b"", [("Location", query["to"][0])])
        elif path == "/loop":
            self.reply(302, b"", [("Location", "/loop")])
        elif path == "/missing":
            self.reply(404, b"not here")
        elif path == "/never":
            time.sleep(30)
            self.close_connection = True
        elif path == "/zero":
            self.reply(200, b"ab\0cd")
        elif path == "/bytes":
            count = int(query["n"][0])
            self.reply(200, bytes(i % 251 for i in range(count)))
        elif path == "/empty":
            self.reply(200, b"")
        elif path == "/close":
            self.reply(200, b"closing", [("Connection", "CLOSE")])
            self.close_connection = True
        elif path == "/nolength":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"unsized body")
            self.close_connection = True
        elif path == "/gzip-encoding":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "gzip, chunked")
            self.end_headers()
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/unison":
            self.unison_get(query)
        elif path == "/unison-state":
            key = (query["appname"][0], query["id"][0], query["filename"][0])
            with saves_lock:
                stamp, data = saves.get(key, (0, b""))
            self.reply(200, b"%d," % stamp + data)
        else:
            self.reply(404, b"no route")

    def unison_get(self, query):
        def one(name):
            return query.get(name, [""])[0]
        key = (one("appname"), one("id"), one("filename"))
        if one("pass") == "wrong":
            return self.reply(200, "NG,パスワードが違います".encode("utf-8"))
        if one("appname") == "bare-ng":
            return self.reply(200, b"NG")
        if one("appname") == "error-page" and one("mode") == "down":
            return self.reply(500, b"server exploded")
        with saves_lock:
            stamp, data = saves.get(key, (0, b""))
        if one("mode") == "info":
            self.reply(200, b"OK,%d" % stamp)
        elif one("mode") == "down":
            self.reply(200, data)
        else:
            self.reply(400, b"NG,unknown mode")

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        body = self.read_body()
        if url.path == "/echo":
            self.echo(body)
        elif url.path == "/redirect":
            query = urllib.parse.parse_qs(url.query)
            self.reply(302, b"", [("Location", query["to"][0])])
        elif url.path == "/unison":
            self.unison_post(body)
        elif url.path == "/unison-state":
            query = urllib.parse.parse_qs(url.query)
            key = (query["appname"][0], query["id"][0], query["filename"][0])
            with saves_lock:
                saves[key] = (int(query["time"][0]), body)
            self.reply(200, b"OK")
        else:
            self.reply(404, b"no route")

    def unison_post(self, body):
        head = b"Content-Type: " + self.headers["Content-Type"].encode("latin-1") + b"\r\n\r\n"
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(head + body)
        fields = {}
        for part in message.iter_parts():
            fields[part.get_param("name", header="content-disposition")] = part
        def text(name):
            return fields[name].get_payload(decode=True).decode("utf-8")
        if text("mode") != "up":
            return self.reply(200, b"NG,bad mode")
        if text("appname") == "bad-upload":
            return self.reply(200, b"MAYBE")
        key = (text("appname"), text("id"), text("filename"))
        with saves_lock:
            saves[key] = (int(text("filetime")), fields["file"].get_payload(decode=True))
        self.reply(200, b"OK,stored")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
