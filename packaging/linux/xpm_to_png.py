#!/usr/bin/env python3
"""Draws one XPM of the program's pixel art as a PNG, each pixel enlarged to a square.

  xpm_to_png.py ART.xpm SCALE OUT.png

A whole number of screen pixels for each art pixel, so the art stays sharp. The
PNG is indexed: the art's own colours, and the transparent ("None") pixels as a
fully transparent entry of the palette.
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources"))
from xpm_to_win import ArtError, read_xpm  # noqa: E402  (the one reader of the art)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def make_png(width, height, rows, scale):
    palette = [None] + sorted({c for row in rows for c in row if c is not None})
    index = {c: i for i, c in enumerate(palette)}
    lines = b""
    for row in rows:
        line = b"\0" + bytes(index[c] for c in row for _ in range(scale))
        lines += line * scale
    header = struct.pack(">IIBBBBB", width * scale, height * scale, 8, 3, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"PLTE", b"".join(bytes(c or (0, 0, 0)) for c in palette))
            + chunk(b"tRNS", b"\0")
            + chunk(b"IDAT", zlib.compress(lines, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 3 or not argv[1].isdigit() or int(argv[1]) < 1:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    xpm, scale, target = argv[0], int(argv[1]), argv[2]
    try:
        with open(xpm, encoding="ascii") as f:
            data = make_png(*read_xpm(f.read()), scale)
    except (ArtError, OSError, UnicodeDecodeError) as e:
        print(f"xpm_to_png.py: {xpm}: {e}", file=sys.stderr)
        return 1
    with open(target, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
