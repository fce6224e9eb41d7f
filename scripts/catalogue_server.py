#!/usr/bin/env python3
"""Local catalogue server for tests and trying the program.

Serves the primary path /list.php?key= and the fallback path
/Vistrel/list.php?key= on 127.0.0.1. Each path can be told how to answer:

  ok     the catalogue (--catalogue FILE, or a built-in sample)
  empty  200 with an empty body
  error  500
  hang   accept the request and never answer
  slow   send headers, then one byte every half second, forever
  huge   200 with a body far larger than any catalogue (--huge-size bytes)

  catalogue_server.py --port 0 --primary-mode empty --log requests.log

With --port 0 a free port is chosen; the first line on stdout is always
PORT=<n>. Every request's path and query go to stderr and to --log.
"""

import argparse
import http.server
import sys
import threading
import time

PRIMARY = "/list.php"
FALLBACK = "/Vistrel/list.php"
MODES = ("ok", "empty", "error", "hang", "slow", "huge")


def sample_catalogue(stream_base):
    """Records joined by "}", fields by "`": title;country, address, type, favourite."""
    base = stream_base.rstrip("/")
    channels = [
        ("Harbour News;Norway", "news.mp4", "", ""),
        ("Fjord Sport;Norway", "sport.mp4", "", "1"),
        ("Andes Uno;Chile", "uno.m3u8", "", ""),
        ("Pacifico TV;Chile", "pacifico.mp4", "", ""),
        ("Sakura Music;Japan", "music.mp4", "", ""),
        ("Kanto Kids;Japan", "kids.m3u8", "", ""),
        ("Radio Only;Japan", "radio.rm", "r", ""),
        ("Aurora Docs;Norway", "docs.mp4", "", ""),
        ("Valparaiso Live;Chile", "live.mp4", "", ""),
    ]
    records = ["`".join((title, base + "/" + path, kind, fav))
               for title, path, kind, fav in channels]
    return "}".join(records).encode("utf-8")


def make_handler(args, body, stop, log_lock):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *a):  # request lines are logged below instead
            pass

        def log_request_path(self):
            line = self.path + "\n"
            with log_lock:
                sys.stderr.write(line)
                sys.stderr.flush()
                if args.log:
                    with open(args.log, "a", encoding="utf-8") as f:
                        f.write(line)

        def send_body(self, status, data):
            self.send_response(status)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            self.log_request_path()
            path = self.path.split("?", 1)[0]
            if path == PRIMARY:
                mode = args.primary_mode
            elif path == FALLBACK:
                mode = args.fallback_mode
            else:
                self.send_body(404, b"not found\n")
                return
            try:
                if mode == "ok":
                    self.send_body(200, body)
                elif mode == "empty":
                    self.send_body(200, b"")
                elif mode == "error":
                    self.send_body(500, b"internal error\n")
                elif mode == "huge":
                    self.send_huge()
                elif mode == "slow":
                    self.send_slowly()
                else:
                    stop.wait()
                    self.close_connection = True
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True

        def send_huge(self):
            # Streamed without a length, so the client must count what it gets.
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Connection", "close")
            self.end_headers()
            chunk = b"x" * 65536
            left = args.huge_size
            while left > 0 and not stop.is_set():
                piece = chunk[:min(left, len(chunk))]
                self.wfile.write(piece)
                left -= len(piece)
            self.close_connection = True

        def send_slowly(self):
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Connection", "close")
            self.end_headers()
            while not stop.wait(0.5):
                self.wfile.write(b"x")
                self.wfile.flush()
            self.close_connection = True

    return Handler


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    p.add_argument("--catalogue", help="file whose bytes are served as the catalogue")
    p.add_argument("--stream-base", default="http://127.0.0.1:8000",
                   help="base address of the sample channels' streams")
    p.add_argument("--primary-mode", choices=MODES, default="ok")
    p.add_argument("--fallback-mode", choices=MODES, default="ok")
    p.add_argument("--huge-size", type=int, default=64 * 1024 * 1024)
    p.add_argument("--log", help="file to append each request's path to")
    args = p.parse_args()

    if args.catalogue:
        with open(args.catalogue, "rb") as f:
            body = f.read()
    else:
        body = sample_catalogue(args.stream_base)

    stop = threading.Event()
    handler = make_handler(args, body, stop, threading.Lock())
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    server.daemon_threads = True
    print("PORT=%d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        stop.set()
        server.server_close()


if __name__ == "__main__":
    main()
