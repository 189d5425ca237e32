#!/usr/bin/env python3
"""Checks that the game font has every letter German texts use, then copies it into the pack.

  font.py SOURCE.ttf TARGET     copy SOURCE to TARGET after the check
  font.py --check FONT          only check

FreeType reads the TrueType outlines whatever the file is called, so the pack keeps the
name the game loads ("fonts/gamefont.otf").
"""
import os
import shutil
import struct
import sys

# German letters, the typographic quotes and symbols the texts use
REQUIRED = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789äöüÄÖÜß´'\"!?.,:;-+%/()€…–„“"


def cmap_codepoints(path):
    with open(path, "rb") as f:
        data = f.read()
    num_tables = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(num_tables):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i: 28 + 16 * i])
        tables[tag] = (offset, length)
    if b"cmap" not in tables:
        raise ValueError("font has no cmap table")
    base = tables[b"cmap"][0]
    count = struct.unpack(">H", data[base + 2: base + 4])[0]
    points = set()
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", data[base + 4 + 8 * i: base + 12 + 8 * i])
        sub = base + offset
        fmt = struct.unpack(">H", data[sub: sub + 2])[0]
        if fmt == 4:
            segs = struct.unpack(">H", data[sub + 6: sub + 8])[0] // 2
            ends = struct.unpack(f">{segs}H", data[sub + 14: sub + 14 + 2 * segs])
            starts = struct.unpack(f">{segs}H", data[sub + 16 + 2 * segs: sub + 16 + 4 * segs])
            for s, e in zip(starts, ends):
                points.update(range(s, e + 1))
        elif fmt == 12:
            groups = struct.unpack(">I", data[sub + 12: sub + 16])[0]
            for g in range(groups):
                s, e, _ = struct.unpack(">III", data[sub + 16 + 12 * g: sub + 28 + 12 * g])
                points.update(range(s, e + 1))
    return points


def missing_letters(path):
    points = cmap_codepoints(path)
    return [ch for ch in REQUIRED if ord(ch) not in points]


def main(argv):
    if len(argv) == 3 and argv[1] == "--check":
        source, target = argv[2], None
    elif len(argv) == 3:
        source, target = argv[1], argv[2]
    else:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        missing = missing_letters(source)
    except (OSError, ValueError, struct.error) as e:
        print(f"font.py: error: {source}: {e}", file=sys.stderr)
        return 1
    if missing:
        print(f"font.py: error: {source} lacks {' '.join(missing)}", file=sys.stderr)
        return 1
    if target:
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target + ".tmp")
        os.replace(target + ".tmp", target)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
