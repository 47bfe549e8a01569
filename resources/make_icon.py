#!/usr/bin/env python3
"""Writes Ondrel.ico: the program's icon in 16, 32, 48 and 256 pixels.

Standard library only. The picture is drawn per pixel with 4x4 supersampling:
a dark rounded tile with three rising teal bars and a light rate line above
them. The small sizes are stored as 32-bit DIBs (read by every ICO reader),
the 256 size as PNG, as Windows itself does.

Usage: python3 resources/make_icon.py [OUTPUT]   (default: resources/Ondrel.ico)
The 256 size is also written as ratedesk.png beside OUTPUT: the Linux
package's menu icon.
"""

import math
import os
import struct
import sys
import zlib

SIZES = (16, 32, 48, 256)
SUPERSAMPLE = 4

TILE = (0x1E, 0x25, 0x2E)
TILE_EDGE = (0x2F, 0x3A, 0x47)
BAR = (0x1A, 0xBC, 0x9C)
LINE = (0xEC, 0xF0, 0xF1)


def inside_rounded_square(x, y, margin, radius):
    lo, hi = margin, 1.0 - margin
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + radius), hi - radius)
    cy = min(max(y, lo + radius), hi - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius**2


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


BARS = ((0.22, 0.62), (0.42, 0.48), (0.62, 0.34))  # left edge, top; bars end at 0.80
BAR_WIDTH = 0.15
RATE_LINE = ((0.20, 0.50), (0.40, 0.36), (0.58, 0.40), (0.80, 0.20))


def sample(x, y):
    """Colour (r, g, b, a) of the picture at (x, y) in the unit square."""
    if not inside_rounded_square(x, y, 0.03, 0.18):
        return (0, 0, 0, 0)
    colour = TILE if inside_rounded_square(x, y, 0.07, 0.15) else TILE_EDGE
    for left, top in BARS:
        if left <= x <= left + BAR_WIDTH and top <= y <= 0.80:
            colour = BAR
    for (ax, ay), (bx, by) in zip(RATE_LINE, RATE_LINE[1:]):
        if distance_to_segment(x, y, ax, ay, bx, by) <= 0.035:
            colour = LINE
    return colour + (255,)


def render(size):
    """Rows of premultiplied-free RGBA pixels, top row first."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3]:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def png_bytes(rows):
    size = len(rows)
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def dib_bytes(rows):
    size = len(rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def ico_bytes():
    images = [(size, png_bytes(render(size)) if size >= 256 else dib_bytes(render(size))) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "Ondrel.ico")
    with open(target, "wb") as f:
        f.write(ico_bytes())
    with open(os.path.join(os.path.dirname(os.path.abspath(target)), "ratedesk.png"), "wb") as f:
        f.write(png_bytes(render(256)))


if __name__ == "__main__":
    main()
