#!/usr/bin/env python3
"""Puts two pictures of the same size side by side, halved, into one small PNG (no libraries):
tools/side-by-side.py BEFORE.png AFTER.png OUT.png [FROM_ROW]. With FROM_ROW, the rows from there
down to the bottom at full size instead. Reads 8-bit RGB or RGBA PNGs, not interlaced."""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, w = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, color, _, _, lace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and color in (2, 6) and lace == 0, path
            bpp = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(w)])
        prev = line
    return w, h, rows


def main():
    (w0, h0, a), (w1, h1, b) = read(sys.argv[1]), read(sys.argv[2])
    assert h0 == h1
    gap = 8
    rows = [ra + [(255, 255, 255)] * gap + rb for ra, rb in zip(a, b)]
    out = bytearray()
    if len(sys.argv) > 4:
        rows = rows[int(sys.argv[4]):]
        w, h = w0 + gap + w1, len(rows)
        for r in rows:
            out.append(0)
            for p in r:
                out += bytes(p)
    else:
        w, h = (w0 + gap + w1) // 2, h0 // 2
        for y in range(h):
            out.append(0)
            r0, r1 = rows[2 * y], rows[2 * y + 1]
            for x in range(w):
                px = (r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1])
                out += bytes(sum(p[k] for p in px) // 4 for k in range(3))
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(out), 9)) + chunk(b"IEND", b"")
    open(sys.argv[3], "wb").write(png)


main()
