#!/usr/bin/env python3
"""Live HLS demo channels from a few pre-encoded segments, without an encoder.

Serves each channel made by make_demo_channels.sh as a live stream on
127.0.0.1:

  /<id>/live.m3u8   a sliding playlist of the last --window segments, no end
                    tag, its media sequence following the wall clock
  /<id>/<n>.ts      segment n: the channel's loop segment n mod its length

The loop plays forever without a discontinuity: every segment's timestamps
(PTS, DTS, PCR) are moved on by the loops played before it, and its
continuity counters are numbered on from the packets sent before it, so a
player sees one unbroken stream.

  live_hls_server.py --root DIR --port 0 --catalogue-out catalogue.txt

With --port 0 a free port is chosen; the first line on stdout is always
PORT=<n>. --catalogue-out writes a catalogue listing every channel.

To stand in for a distant server (the zap benchmark does):

  --delay-ms 100      every request waits this long before its answer, as a
                      round trip to a server far away would
  --rate-kbit 10000   each answer's body is sent no faster than this, so a
                      2-second segment takes the time a real line needs

Both are off by default. At most --max-connections connections are served
at once (more are closed at once), and a connection idle for 30 s is closed.
"""

import argparse
import http.server
import math
import os
import re
import sys
import threading
import time

TS_PACKET = 188
SYNC = 0x47
NULL_PID = 0x1FFF
PTS_WRAP = 1 << 33
NAME = re.compile(r"^[A-Za-z0-9_-]{1,64}$")
SEGMENT_FILE = re.compile(r"^[A-Za-z0-9_-]{1,64}\.ts$")
SEGMENT_PATH = re.compile(r"^/([A-Za-z0-9_-]{1,64})/([0-9]{1,12})\.ts$")
PLAYLIST_PATH = re.compile(r"^/([A-Za-z0-9_-]{1,64})/live\.m3u8$")
MAX_SEGMENT_BYTES = 8 * 1024 * 1024
# Paced bodies go out in pieces this large: small enough for an even rate.
PACE_CHUNK = 16 * 1024
IDLE_TIMEOUT_S = 30


def read_timestamp(b, at):
    return (((b[at] >> 1) & 7) << 30 | b[at + 1] << 22 | (b[at + 2] >> 1) << 15
            | b[at + 3] << 7 | b[at + 4] >> 1)


def write_timestamp(b, at, value):
    b[at] = (b[at] & 0xF0) | ((value >> 29) & 0x0E) | 1
    b[at + 1] = (value >> 22) & 0xFF
    b[at + 2] = ((value >> 14) & 0xFE) | 1
    b[at + 3] = (value >> 7) & 0xFF
    b[at + 4] = ((value << 1) & 0xFE) | 1


def packets(data):
    """Offsets of the 188-byte packets; anything else is refused."""
    if len(data) % TS_PACKET:
        raise ValueError("not a whole number of TS packets")
    for at in range(0, len(data), TS_PACKET):
        if data[at] != SYNC:
            raise ValueError("lost TS sync at byte %d" % at)
        yield at


def payload_counts(data):
    """Packets that carry a payload, per PID: each one steps the PID's counter."""
    counts = {}
    for at in packets(data):
        pid = (data[at + 1] & 0x1F) << 8 | data[at + 2]
        if pid != NULL_PID and data[at + 3] & 0x10:
            counts[pid] = counts.get(pid, 0) + 1
    return counts


def shift(data, ticks, counters):
    """The segment with timestamps moved on by ticks (90 kHz) and each PID's
    continuity counter numbered on from counters[pid], the number of that
    PID's payload packets sent before this segment."""
    b = bytearray(data)
    for at in packets(data):
        pid = (b[at + 1] & 0x1F) << 8 | b[at + 2]
        if pid == NULL_PID:
            continue
        control = (b[at + 3] >> 4) & 3
        if control & 1:
            sent = counters.get(pid, 0)
            b[at + 3] = (b[at + 3] & 0xF0) | (sent & 0x0F)
            counters[pid] = sent + 1
        payload = at + 4
        if control & 2:
            length = b[at + 4]
            if length and at + 5 + length <= at + TS_PACKET and b[at + 5] & 0x10 and length >= 7:
                pcr = at + 6
                base = b[pcr] << 25 | b[pcr + 1] << 17 | b[pcr + 2] << 9 | b[pcr + 3] << 1 | b[pcr + 4] >> 7
                base = (base + ticks) % PTS_WRAP
                b[pcr] = base >> 25 & 0xFF
                b[pcr + 1] = base >> 17 & 0xFF
                b[pcr + 2] = base >> 9 & 0xFF
                b[pcr + 3] = base >> 1 & 0xFF
                b[pcr + 4] = (base & 1) << 7 | (b[pcr + 4] & 0x7F)
            payload = at + 5 + length
        # A PES header starts a payload: 00 00 01, an audio or video stream id.
        if not (b[at + 1] & 0x40 and control & 1) or payload + 19 > at + TS_PACKET:
            continue
        if b[payload:payload + 3] != b"\x00\x00\x01" or not 0xC0 <= b[payload + 3] <= 0xEF:
            continue
        flags = b[payload + 7] >> 6
        if flags & 2:
            write_timestamp(b, payload + 9, (read_timestamp(b, payload + 9) + ticks) % PTS_WRAP)
        if flags == 3:
            write_timestamp(b, payload + 14, (read_timestamp(b, payload + 14) + ticks) % PTS_WRAP)
    return bytes(b)


class Channel:
    def __init__(self, folder, cid, title, country, favourite):
        self.id, self.title, self.country, self.favourite = cid, title, country, favourite
        durations, names = [], []
        with open(os.path.join(folder, "index.m3u8"), encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("#EXTINF:"):
                    durations.append(float(line[8:].split(",", 1)[0]))
                elif line and not line.startswith("#"):
                    if not SEGMENT_FILE.match(line):
                        raise ValueError("unexpected segment name %r" % line)
                    names.append(line)
        if not names or len(names) != len(durations):
            raise ValueError("no segments in %s" % folder)
        self.segments = []
        for name in names:
            path = os.path.join(folder, name)
            if os.path.getsize(path) > MAX_SEGMENT_BYTES:
                raise ValueError("segment too large: %s" % path)
            with open(path, "rb") as f:
                self.segments.append(f.read())
        self.durations = durations
        self.loop_ticks = round(sum(durations) * 90000)
        self.length = sum(durations) / len(durations)
        # Counter steps per loop, and before each segment within the loop.
        self.loop_counts = {}
        self.counts_before = []
        for data in self.segments:
            self.counts_before.append(dict(self.loop_counts))
            for pid, n in payload_counts(data).items():
                self.loop_counts[pid] = self.loop_counts.get(pid, 0) + n

    def segment(self, n):
        loop, index = divmod(n, len(self.segments))
        sent = {pid: loop * per_loop + self.counts_before[index].get(pid, 0)
                for pid, per_loop in self.loop_counts.items()}
        return shift(self.segments[index], loop * self.loop_ticks, sent)


def load_channels(root):
    channels = {}
    with open(os.path.join(root, "channels.tsv"), encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 3 or not NAME.match(parts[0]):
                continue
            cid, title, country = parts[0], parts[1], parts[2]
            favourite = parts[3] if len(parts) > 3 else ""
            channels[cid] = Channel(os.path.join(root, cid), cid, title, country, favourite)
    if not channels:
        raise ValueError("no channels in %s" % root)
    return channels


class Clock:
    """Segment n of every channel is on air from start + n * length; the
    clock starts a full window back so a playlist is full from the start."""

    def __init__(self, window):
        self.window = window
        self.start = time.monotonic()

    def last_complete(self, length):
        return int((time.monotonic() - self.start) / length) + self.window - 1


def playlist(channel, clock):
    last = clock.last_complete(channel.length)
    first = max(0, last - clock.window + 1)
    target = max(1, math.ceil(max(channel.durations)))
    lines = ["#EXTM3U", "#EXT-X-VERSION:3", "#EXT-X-TARGETDURATION:%d" % target,
             "#EXT-X-MEDIA-SEQUENCE:%d" % first]
    for n in range(first, last + 1):
        lines.append("#EXTINF:%.3f," % channel.durations[n % len(channel.segments)])
        lines.append("%d.ts" % n)
    return ("\n".join(lines) + "\n").encode("ascii")


def catalogue(channels, base):
    """Records joined by "}", fields by "`": title;country, address, type, favourite."""
    records = ["`".join(("%s;%s" % (c.title, c.country), "%s/%s/live.m3u8" % (base, c.id), "", c.favourite))
               for c in channels.values()]
    return ("}".join(records) + "\r\n").encode("utf-8")


def make_handler(channels, clock, delay_s=0.0, rate_bytes=0):
    """delay_s: wait before each answer; rate_bytes: bytes a second each
    answer's body is paced to (0: as fast as the socket takes it)."""

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        timeout = IDLE_TIMEOUT_S

        def log_message(self, fmt, *a):
            sys.stderr.write("%s\n" % (fmt % a))

        def reply(self, status, kind, body, head_only=False):
            self.send_response(status)
            self.send_header("Content-Type", kind)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-cache")
            self.end_headers()
            if not head_only:
                self.send_body(body)

        def send_body(self, body):
            if not rate_bytes:
                self.wfile.write(body)
                return
            self.wfile.flush()
            start = time.monotonic()
            for at in range(0, len(body), PACE_CHUNK):
                piece = body[at:at + PACE_CHUNK]
                self.wfile.write(piece)
                # The time by which this much may have gone at the rate.
                due = start + (at + len(piece)) / rate_bytes
                wait = due - time.monotonic()
                if wait > 0:
                    time.sleep(wait)

        def answer(self, head_only):
            path = self.path.split("?", 1)[0]
            m = PLAYLIST_PATH.match(path)
            if m and m.group(1) in channels:
                self.reply(200, "application/vnd.apple.mpegurl", playlist(channels[m.group(1)], clock), head_only)
                return
            m = SEGMENT_PATH.match(path)
            if m and m.group(1) in channels:
                channel = channels[m.group(1)]
                n = int(m.group(2))
                # Only what is on air, or just about to be.
                if n <= clock.last_complete(channel.length) + 1:
                    self.reply(200, "video/mp2t", channel.segment(n), head_only)
                    return
            self.reply(404, "text/plain", b"not found\n", head_only)

        def do_GET(self):
            try:
                if delay_s:
                    time.sleep(delay_s)
                self.answer(False)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True

        def do_HEAD(self):
            try:
                if delay_s:
                    time.sleep(delay_s)
                self.answer(True)
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True

    return Handler


class Server(http.server.ThreadingHTTPServer):
    """One thread a connection, and no more than `limit` of them."""

    daemon_threads = True

    def __init__(self, address, handler, limit):
        super().__init__(address, handler)
        self.slots = threading.BoundedSemaphore(limit)

    def process_request(self, request, client_address):
        if not self.slots.acquire(blocking=False):
            self.shutdown_request(request)
            return
        try:
            super().process_request(request, client_address)
        except Exception:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()


def bounded(low, high):
    def parse(text):
        value = int(text)
        if not low <= value <= high:
            raise argparse.ArgumentTypeError("%d is not within %d..%d" % (value, low, high))
        return value
    return parse


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", required=True, help="folder written by make_demo_channels.sh")
    p.add_argument("--port", type=int, default=8090, help="0 picks a free port")
    p.add_argument("--window", type=int, default=4, help="segments in each playlist")
    p.add_argument("--catalogue-out", help="file to write a catalogue of the channels to")
    p.add_argument("--delay-ms", type=bounded(0, 10000), default=0,
                   help="wait this long before answering each request")
    p.add_argument("--rate-kbit", type=bounded(0, 10000000), default=0,
                   help="send each answer's body at most this fast, kbit/s (0: no limit)")
    p.add_argument("--max-connections", type=bounded(1, 1000), default=64,
                   help="connections served at once")
    args = p.parse_args()

    channels = load_channels(args.root)
    clock = Clock(max(2, min(args.window, 10)))
    handler = make_handler(channels, clock, args.delay_ms / 1000.0, args.rate_kbit * 1000 // 8)
    server = Server(("127.0.0.1", args.port), handler, args.max_connections)
    port = server.server_address[1]
    if args.catalogue_out:
        tmp = args.catalogue_out + ".new"
        with open(tmp, "wb") as f:
            f.write(catalogue(channels, "http://127.0.0.1:%d" % port))
        os.replace(tmp, args.catalogue_out)
    print("PORT=%d" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
