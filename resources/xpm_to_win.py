#!/usr/bin/env python3
"""Converts one XPM of the program's pixel art into the binary form Windows loads.

  xpm_to_win.py ART.xpm --ico OUT.ico [--also ART2.xpm ...]
                                        an icon of 16, 32 or 48 pixels square, 4
                                        bits a pixel, the transparent pixels
                                        ("None") in its mask; with --also, the
                                        other sizes of it in the same file
  xpm_to_win.py ART.xpm --bmp OUT.bmp [--bpp 4|8]
                                        a bitmap; 4 bits a pixel when every colour
                                        is one of the standard 16, else 8

The XPM stays the one source of truth; these files are build products.
"""

import argparse
import re
import struct
import sys

# The standard 16-colour Windows palette, in its usual index order.
STANDARD_16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

TRANSPARENT = None  # an XPM pixel of colour "None"


class ArtError(Exception):
    pass


def read_xpm(text):
    """Returns (width, height, rows): rows[y][x] is an (r, g, b) tuple or None."""
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    strings = re.findall(r'"((?:[^"\\]|\\.)*)"', text)
    if not strings:
        raise ArtError("no XPM strings found")
    try:
        width, height, ncolors, cpp = (int(v) for v in strings[0].split()[:4])
    except ValueError:
        raise ArtError(f"bad XPM header {strings[0]!r}") from None
    if len(strings) < 1 + ncolors + height:
        raise ArtError("XPM ends early")
    colours = {}
    for entry in strings[1:1 + ncolors]:
        key, words = entry[:cpp], entry[cpp:].split()
        if "c" not in words[:-1]:
            raise ArtError(f"colour {key!r} has no 'c' value")
        value = words[words.index("c") + 1]
        if value.lower() == "none":
            colours[key] = TRANSPARENT
        elif re.fullmatch(r"#[0-9A-Fa-f]{6}", value):
            colours[key] = tuple(int(value[i:i + 2], 16) for i in (1, 3, 5))
        else:
            raise ArtError(f"colour {key!r}: write it as #RRGGBB or None, not {value!r}")
    rows = []
    for y, line in enumerate(strings[1 + ncolors:1 + ncolors + height]):
        if len(line) != width * cpp:
            raise ArtError(f"row {y} has {len(line)} characters, not {width * cpp}")
        try:
            rows.append([colours[line[i:i + cpp]] for i in range(0, len(line), cpp)])
        except KeyError as e:
            raise ArtError(f"row {y}: undefined colour {e.args[0]!r}") from None
    return width, height, rows


def palette_for(rows, bpp):
    used = []
    for row in rows:
        for c in row:
            if c is not TRANSPARENT and c not in used:
                used.append(c)
    if bpp == 4:
        strays = [c for c in used if c not in STANDARD_16]
        if strays:
            raise ArtError("not in the standard 16 colours: "
                           + ", ".join("#%02X%02X%02X" % c for c in strays))
        return list(STANDARD_16)
    # 8 bits: the standard 16 first, then the image's other colours, padded to 256.
    palette = list(STANDARD_16) + [c for c in used if c not in STANDARD_16]
    if len(palette) > 256:
        raise ArtError(f"{len(palette)} colours do not fit 8 bits a pixel")
    return palette + [(0, 0, 0)] * (256 - len(palette))


def packed_rows(rows, bits, value):
    """Bottom-up rows of `bits`-bit values, each padded to a multiple of 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        acc = 0
        for x, c in enumerate(row):
            acc = (acc << bits) | value(c)
        used = len(row) * bits
        stride = (used + 31) // 32 * 32
        out += (acc << (stride - used)).to_bytes(stride // 8, "big")
    return bytes(out)


def info_header(width, height, bpp, image_size, colours):
    # BITMAPINFOHEADER; 3780 pixels a metre is 96 dots per inch.
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0, image_size,
                       3780, 3780, colours, 0)


def rgbquads(palette):
    return b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)


def make_bmp(width, height, rows, bpp):
    if any(c is TRANSPARENT for row in rows for c in row):
        raise ArtError("a bitmap has no 'None': its transparent colour is its bottom-left pixel")
    palette = palette_for(rows, bpp)
    index = {c: i for i, c in reversed(list(enumerate(palette)))}
    pixels = packed_rows(rows, bpp, lambda c: index[c])
    head = info_header(width, height, bpp, len(pixels), len(palette)) + rgbquads(palette)
    offset = 14 + len(head)
    return struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset) + head + pixels


ICON_SIZES = (16, 32, 48)


def icon_image(width, height, rows):
    if width != height or width not in ICON_SIZES:
        raise ArtError(f"the icon is {width}x{height}, not 16, 32 or 48 pixels square")
    palette = palette_for(rows, 4)
    index = {c: i for i, c in enumerate(palette)}
    # Transparent pixels: mask bit 1 and colour 0 (black), so the screen shows through.
    xor = packed_rows(rows, 4, lambda c: 0 if c is TRANSPARENT else index[c])
    mask = packed_rows(rows, 1, lambda c: 1 if c is TRANSPARENT else 0)
    return info_header(width, 2 * height, 4, len(xor) + len(mask), 16) + rgbquads(palette) + xor + mask


def make_ico(images):
    """images: (width, height, rows) each, one size each."""
    sizes = [width for width, _, _ in images]
    if len(set(sizes)) != len(sizes):
        raise ArtError("two images of the icon have the same size")
    data = [icon_image(*image) for image in images]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (width, height, _), image in zip(images, data):
        directory += struct.pack("<BBBBHHII", width, height, 16, 0, 1, 4, len(image), offset)
        offset += len(image)
    return directory + b"".join(data)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("xpm")
    out = ap.add_mutually_exclusive_group(required=True)
    out.add_argument("--ico", metavar="OUT.ico")
    out.add_argument("--bmp", metavar="OUT.bmp")
    ap.add_argument("--also", action="append", default=[], metavar="ART.xpm",
                    help="another size of the icon")
    ap.add_argument("--bpp", type=int, choices=(4, 8),
                    help="bitmap depth (default: 4 if the standard 16 colours suffice, else 8)")
    args = ap.parse_args(argv)
    try:
        with open(args.xpm, encoding="ascii") as f:
            width, height, rows = read_xpm(f.read())
        if args.ico:
            if args.bpp not in (None, 4):
                raise ArtError("an icon is always 4 bits a pixel")
            images = [(width, height, rows)]
            for other in args.also:
                with open(other, encoding="ascii") as f:
                    images.append(read_xpm(f.read()))
            data, target = make_ico(images), args.ico
        else:
            if args.also:
                raise ArtError("--also is for the sizes of an icon")
            bpp = args.bpp
            if bpp is None:
                try:
                    palette_for(rows, 4)
                    bpp = 4
                except ArtError:
                    bpp = 8
            data, target = make_bmp(width, height, rows, bpp), args.bmp
    except (ArtError, OSError, UnicodeDecodeError) as e:
        print(f"xpm_to_win.py: {args.xpm}: {e}", file=sys.stderr)
        return 1
    with open(target, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
