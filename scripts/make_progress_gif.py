#!/usr/bin/env python3
"""Writes assets/progress_bar.gif: a 100x20 GIF89a progress bar.

Frame 1 is the empty bar; frames 2..6 are small blocks at their own offsets,
each with a graphic control extension right before its image descriptor,
so the frames pile up into a filling bar when played one over another.
"""

import struct
import sys

PALETTE = [(0x1D, 0x27, 0x33), (0x7F, 0xA7, 0xD1), (0x4F, 0xC3, 0xF7), (0, 0, 0)]


def lzw(pixels):
    """Minimal LZW stream with 2-bit codes: a clear code before every second
    pixel keeps the code width at 3 bits."""
    clear, end = 4, 5
    codes = []
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    out, acc, bits = bytearray(), 0, 0
    for c in codes:
        acc |= c << bits
        bits += 3
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    if bits:
        out.append(acc)
    blocks = bytearray([2])
    for i in range(0, len(out), 255):
        piece = out[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\x00")


def frame(left, top, w, h, pixels, delay):
    gce = b"\x21\xF9\x04\x04" + struct.pack("<H", delay) + b"\x00\x00"
    desc = b"\x2C" + struct.pack("<HHHH", left, top, w, h) + b"\x00"
    return gce + desc + lzw(pixels)


def main(path):
    w, h = 100, 20
    bar = []
    for y in range(h):
        for x in range(w):
            edge = x in (1, w - 2) and 1 <= y <= h - 2 or y in (1, h - 2) and 1 <= x <= w - 2
            bar.append(1 if edge else 0)
    data = bytearray(b"GIF89a" + struct.pack("<HH", w, h) + bytes([0x91, 0, 0]))
    for rgb in PALETTE:
        data += bytes(rgb)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    data += frame(0, 0, w, h, bar, 15)
    for i in range(5):
        data += frame(5 + 18 * i, 4, 17, 12, [2] * (17 * 12), 40 if i == 4 else 15)
    data += b"\x3B"
    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/progress_bar.gif")
