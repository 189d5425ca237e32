#!/usr/bin/env python3
"""Turns a PNG written by rsvg-convert into a JPEG (for the pictures the game loads as ".jpg").

  png2jpg.py IN.png OUT.jpg [QUALITY]

Decodes the PNG here (8-bit RGB/RGBA, not interlaced: what librsvg writes), flattens it on
white, and hands a PPM to cjpeg (libjpeg-turbo-progs, installed by scripts/setup).
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def decode_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB/RGBA without interlace is supported")
    bpp = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(idat))
    stride = w * bpp
    out = bytearray(h * stride)
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = prev[i]
                c = prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    if bpp == 4:
        rgb = bytearray(w * h * 3)
        for i in range(w * h):
            r, g, b, a = out[4 * i:4 * i + 4]
            rgb[3 * i] = (r * a + 255 * (255 - a)) // 255
            rgb[3 * i + 1] = (g * a + 255 * (255 - a)) // 255
            rgb[3 * i + 2] = (b * a + 255 * (255 - a)) // 255
        out = rgb
    return w, h, bytes(out)


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    quality = argv[3] if len(argv) == 4 else "90"
    try:
        w, h, rgb = decode_png(argv[1])
        with tempfile.NamedTemporaryFile(suffix=".ppm", delete=False) as f:
            f.write(b"P6\n%d %d\n255\n" % (w, h) + rgb)
            ppm = f.name
        try:
            result = subprocess.run(["cjpeg", "-quality", quality, "-optimize", "-outfile", argv[2] + ".tmp", ppm],
                                    stderr=subprocess.PIPE, text=True)
            if result.returncode != 0:
                raise ValueError(result.stderr.strip())
            os.replace(argv[2] + ".tmp", argv[2])
        finally:
            os.unlink(ppm)
    except (OSError, ValueError, zlib.error) as e:
        print(f"png2jpg.py: error: {argv[1]}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
