#!/usr/bin/env python3
"""The .ico and .bmp files that xpm_to_win.py writes decode back to the XPM's pixels.

The decoder here is written from the file formats, not from the converter: bottom-up
rows padded to 4 bytes, RGBQUAD palettes, an icon's doubled height and AND mask.
"""

import os
import pathlib
import struct
import subprocess
import sys
import tempfile
import unittest

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
CONVERTER = os.path.join(RESOURCES, "xpm_to_win.py")
sys.path.insert(0, RESOURCES)
from xpm_to_win import read_xpm  # noqa: E402  (the art's pixels, to compare with)


def unpack_dib(data, at, height_factor=1):
    """Reads a BITMAPINFOHEADER, its palette and the pixels right after it.

    Returns (bpp, palette, rows of colours, where the pixels start, where they end)."""
    size, width, height, planes, bpp, compression, _, _, _, used, _ = struct.unpack_from(
        "<IiiHHIIiiII", data, at)
    assert (size, planes, compression) == (40, 1, 0), (size, planes, compression)
    assert height > 0, "rows must be stored bottom-up"
    height //= height_factor
    ncolours = used or 1 << bpp
    palette = [(r, g, b) for b, g, r, _ in struct.iter_unpack("<BBBB",
               data[at + 40:at + 40 + 4 * ncolours])]
    start = at + 40 + 4 * ncolours
    rows, end = unpack_rows(data, start, width, height, bpp)
    return bpp, palette, [[palette[i] for i in row] for row in rows], start, end


def unpack_rows(data, at, width, height, bpp):
    stride = (width * bpp + 31) // 32 * 4
    rows = []
    for y in range(height):
        line = int.from_bytes(data[at + y * stride:at + (y + 1) * stride], "big")
        rows.append([line >> (stride * 8 - (x + 1) * bpp) & ((1 << bpp) - 1)
                     for x in range(width)])
    return rows[::-1], at + height * stride


def decode_bmp(data):
    magic, size, _, _, offset = struct.unpack_from("<2sIHHI", data)
    assert magic == b"BM" and size == len(data), (magic, size, len(data))
    bpp, _, pixels, start, end = unpack_dib(data, 14)
    assert (start, end) == (offset, len(data)), (start, offset, end, len(data))
    return bpp, pixels


def decode_ico(data):
    """Returns [(bpp, pixels)] for each image, in the directory's order."""
    reserved, kind, count = struct.unpack_from("<HHH", data)
    assert (reserved, kind) == (0, 1) and count >= 1
    images, expected_offset = [], 6 + 16 * count
    for i in range(count):
        width, height, ncolours, _, _, bpp, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        assert offset == expected_offset, (offset, expected_offset)
        bpp_dib, palette, pixels, _, end = unpack_dib(data, offset, height_factor=2)
        mask, end = unpack_rows(data, end, width, height, 1)
        assert end == offset + length and bpp == bpp_dib and ncolours == len(palette)
        for y, row in enumerate(mask):
            for x, transparent in enumerate(row):
                if transparent:
                    assert pixels[y][x] == (0, 0, 0), "a masked pixel must be black"
                    pixels[y][x] = None
        images.append((bpp, pixels))
        expected_offset = end
    assert expected_offset == len(data)
    return images


def convert(xpm_text, *options):
    """Runs the converter on the text; returns (exit status, stderr, output bytes)."""
    with tempfile.TemporaryDirectory() as tmp:
        src, out = os.path.join(tmp, "art.xpm"), os.path.join(tmp, "out")
        with open(src, "w") as f:
            f.write(xpm_text)
        done = subprocess.run([sys.executable, CONVERTER, src, *options, out],
                              capture_output=True, text=True)
        data = pathlib.Path(out).read_bytes() if done.returncode == 0 else None
    return done.returncode, done.stderr, data


OLIVE, AQUA, WHITE, ODD = (0x80, 0x80, 0), (0, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF), (0x12, 0x34, 0x56)
# Five pixels wide, so that every depth pads its rows.
FIXTURE = """/* XPM */
static const char* const fixture_xpm[] = {
"5 3 3 1",
". c #808000", "a c #00FFFF", "w c #FFFFFF",
"a.w.a", "..w..", "waaaw"};
"""
FIXTURE_PIXELS = [[AQUA, OLIVE, WHITE, OLIVE, AQUA],
                  [OLIVE, OLIVE, WHITE, OLIVE, OLIVE],
                  [WHITE, AQUA, AQUA, AQUA, WHITE]]


class Converter(unittest.TestCase):
    def test_bitmap_depths_and_padding(self):
        cases = [  # xpm, options, depth, pixels
            (FIXTURE, ["--bmp"], 4, FIXTURE_PIXELS),
            (FIXTURE, ["--bpp", "8", "--bmp"], 8, FIXTURE_PIXELS),
            (FIXTURE.replace("#FFFFFF", "#123456"), ["--bmp"], 8,
             [[ODD if c == WHITE else c for c in row] for row in FIXTURE_PIXELS]),
        ]
        for xpm, options, depth, pixels in cases:
            with self.subTest(options=options, depth=depth):
                status, err, data = convert(xpm, *options)
                self.assertEqual(status, 0, err)
                self.assertEqual(decode_bmp(data), (depth, pixels))

    def test_refuses_what_windows_cannot_show_as_drawn(self):
        cases = [  # xpm, options, what the message names
            (FIXTURE.replace("#FFFFFF", "#123456"), ["--bpp", "4", "--bmp"], "#123456"),
            (FIXTURE, ["--ico"], "not 16, 32 or 48 pixels square"),
            (FIXTURE.replace("#FFFFFF", "None"), ["--bmp"], "None"),
            (FIXTURE.replace('"a.w.a"', '"a.x.a"'), ["--bmp"], "'x'"),
            (FIXTURE.replace('"a.w.a"', '"a.w."'), ["--bmp"], "row 0"),
        ]
        for xpm, options, message in cases:
            with self.subTest(message=message):
                status, err, _ = convert(xpm, *options)
                self.assertEqual(status, 1)
                self.assertIn(message, err)

    def test_the_programs_art(self):
        icon_sizes = ["--also", os.path.join(RESOURCES, "icon_16.xpm"), "--also", os.path.join(RESOURCES, "icon_48.xpm")]
        with open(os.path.join(RESOURCES, "icon.xpm")) as f:
            status, err, data = convert(f.read(), *icon_sizes, "--ico")
        self.assertEqual(status, 0, err)
        wanted = []
        for name in ("icon.xpm", "icon_16.xpm", "icon_48.xpm"):
            with open(os.path.join(RESOURCES, name)) as f:
                wanted.append((4, read_xpm(f.read())[2]))
        self.assertEqual(decode_ico(data), wanted, "the icon at 32, 16 and 48 pixels")

        cases = [  # file, options, depth
            ("glyph_play.xpm", ["--bmp"], 4),
            ("glyph_start.xpm", ["--bmp"], 4),
            ("glyph_stop.xpm", ["--bmp"], 4),
            ("glyph_help.xpm", ["--bmp"], 4),
            ("glyph_ok.xpm", ["--bpp", "8", "--bmp"], 8),
        ]
        for name, options, depth in cases:
            with self.subTest(name=name):
                with open(os.path.join(RESOURCES, name)) as f:
                    text = f.read()
                status, err, data = convert(text, *options)
                self.assertEqual(status, 0, err)
                self.assertEqual(decode_bmp(data), (depth, read_xpm(text)[2]))


if __name__ == "__main__":
    unittest.main()
