#!/usr/bin/env python3
"""The Linux install tree (cmake --install of the build) and the Debian package in dist/.

  linux_install_test.py --build DIR --dist DIR --version X.Y.Z.W [InstallTree|DebianPackage]

The tree must hold what a desktop looks for, pass the freedesktop, AppStream and
man validators, and draw the icon as the pixel art; the .deb must pass lintian
and install that same tree under /usr.
"""

import argparse
import configparser
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree
import zlib

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(SOURCE, "resources"))
from xpm_to_win import read_xpm  # noqa: E402  (the art's pixels, to compare with)

APP_ID = "org.example.quirandel"
# Each icon size and the art it is drawn from.
ICONS = {16: "icon_16", 32: "icon", 48: "icon_48", 64: "icon", 128: "icon", 256: "icon"}
INSTALLED = {
    "bin/quirandel",
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    "share/man/man1/quirandel.1.gz",
    "share/man/it/man1/quirandel.1.gz",
    "share/doc/quirandel/copyright",
    "share/doc/quirandel/changelog.gz",
} | {f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICONS}

args = None  # the command line's options
tree = None  # a temporary folder, the root that usr/ is installed in


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def files_below(root):
    return {os.path.relpath(os.path.join(folder, name), root)
            for folder, _, names in os.walk(root) for name in names}


def setUpModule():
    global tree
    tree = tempfile.TemporaryDirectory()
    done = run("cmake", "--install", args.build, "--prefix", os.path.join(tree.name, "usr"))
    if done.returncode != 0:
        raise RuntimeError(f"cmake --install failed:\n{done.stdout}{done.stderr}")


def tearDownModule():
    tree.cleanup()


def usr(path):
    return os.path.join(tree.name, "usr", path)


def decode_png(data):
    """Returns the rows of an 8-bit indexed PNG as (r, g, b) tuples, None where transparent.

    Written from the format: chunks of length, type, data and CRC; IHDR first;
    the palette and its alphas; the zlib stream of rows, each led by its filter."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        assert struct.unpack_from(">I", data, at + 8 + length)[0] == zlib.crc32(kind + body), kind
        chunks[kind] = chunks.get(kind, b"") + body
        at += 12 + length
    width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    assert (depth, colour_type, interlace) == (8, 3, 0), (depth, colour_type, interlace)
    palette = [tuple(chunks[b"PLTE"][i:i + 3]) for i in range(0, len(chunks[b"PLTE"]), 3)]
    alphas = chunks.get(b"tRNS", b"")
    pixels = zlib.decompress(chunks[b"IDAT"])
    rows = []
    for y in range(height):
        line = pixels[y * (width + 1):(y + 1) * (width + 1)]
        assert line[0] == 0, f"row {y}: filter {line[0]}"
        rows.append([None if i < len(alphas) and alphas[i] == 0 else palette[i] for i in line[1:]])
    return rows


class InstallTree(unittest.TestCase):
    def test_installs_each_file_where_a_desktop_looks_for_it(self):
        self.assertEqual(files_below(os.path.join(tree.name, "usr")), INSTALLED)
        self.assertTrue(os.access(usr("bin/quirandel"), os.X_OK))

    def test_validators_find_nothing_to_say(self):
        cases = [  # what, command, what it prints when all is well
            ("desktop entry", ["desktop-file-validate", usr(f"share/applications/{APP_ID}.desktop")], ""),
            ("metainfo", ["appstreamcli", "validate", "--no-net", "--pedantic",
                          usr(f"share/metainfo/{APP_ID}.metainfo.xml")], "✔ Validation was successful.\n"),
            ("tree", ["appstreamcli", "validate-tree", "--no-net", "--pedantic", tree.name],
             "✔ Validation was successful.\n"),
        ] + [(page, ["man", "--warnings", "-E", "UTF-8", "-l", usr(page)], None)
             for page in INSTALLED if "/man1/" in page]
        for what, command, quiet in cases:
            with self.subTest(what):
                done = run(*command, env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80"))
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertEqual(done.stderr, "")
                if quiet is not None:
                    self.assertEqual(done.stdout, quiet)

    def test_icons_are_the_pixel_art_in_whole_pixels(self):
        for size, art in ICONS.items():
            with self.subTest(size=size):
                with open(os.path.join(SOURCE, "resources", f"{art}.xpm")) as f:
                    width, _, pixels = read_xpm(f.read())
                scale = size // width
                expected = [[c for c in row for _ in range(scale)] for row in pixels for _ in range(scale)]
                with open(usr(f"share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png"), "rb") as f:
                    self.assertEqual(decode_png(f.read()), expected)

    def test_desktop_entry_and_metainfo_name_the_installed_files(self):
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(usr(f"share/applications/{APP_ID}.desktop"), encoding="utf-8")
        desktop = entry["Desktop Entry"]
        self.assertTrue(os.path.exists(usr("bin/" + desktop["Exec"].split()[0])))
        self.assertIn(f"share/icons/hicolor/16x16/apps/{desktop['Icon']}.png", INSTALLED)
        metainfo = ElementTree.parse(usr(f"share/metainfo/{APP_ID}.metainfo.xml")).getroot()
        self.assertEqual(metainfo.findtext("id"), APP_ID)
        self.assertEqual(metainfo.findtext("launchable"), f"{APP_ID}.desktop")
        # In whichever form the system's AppStream reads (the validators hold it
        # to that form): AppStream 0.16.1 says nothing when the maker is missing.
        maker = metainfo.findtext("developer/name") or metainfo.findtext("developer_name")
        self.assertEqual(maker, "Pomeletto")

    def test_texts_name_this_version(self):
        metainfo = ElementTree.parse(usr(f"share/metainfo/{APP_ID}.metainfo.xml")).getroot()
        self.assertEqual(metainfo.find("releases/release").get("version"), args.version)
        for page in (p for p in INSTALLED if "/man1/" in p):
            with self.subTest(page):
                header = run("zcat", usr(page)).stdout.splitlines()[0]
                self.assertIn(f'"Quirandel {args.version}"', header)

    def test_the_installed_program_opens_a_window_of_the_entry_s_class(self):
        self.assertTrue(os.environ.get("DISPLAY"), "needs a display (tools/test starts one)")
        entry = configparser.ConfigParser(interpolation=None)
        entry.read(usr(f"share/applications/{APP_ID}.desktop"), encoding="utf-8")
        program = subprocess.Popen([usr("bin/quirandel")])
        try:
            window = None
            for _ in range(100):
                found = re.search(r'^\s*(0x[0-9a-f]+) "Quirandel By Pomeletto"',
                                  run("xwininfo", "-root", "-tree").stdout, re.M)
                if found:
                    window = found.group(1)
                    break
                time.sleep(0.1)
            self.assertIsNotNone(window, "the main window did not appear")
            wm_class = run("xprop", "-id", window, "WM_CLASS").stdout
            self.assertEqual(wm_class.strip().split(", ")[-1], f'"{entry["Desktop Entry"]["StartupWMClass"]}"')
        finally:
            program.kill()
            program.wait()


class DebianPackage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.deb = os.path.join(args.dist, f"quirandel_{args.version}_amd64.deb")
        if not os.path.exists(cls.deb):
            raise AssertionError(f"{cls.deb} is missing: run tools/package")
        cls.unpacked = tempfile.TemporaryDirectory()
        subprocess.run(["dpkg-deb", "--extract", cls.deb, cls.unpacked.name], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.unpacked.cleanup()

    def unpacked_file(self, path):
        return os.path.join(self.unpacked.name, "usr", path)

    def field(self, name):
        return run("dpkg-deb", "--field", self.deb, name).stdout.strip()

    def test_lintian_finds_no_error_and_no_warning(self):
        done = run("lintian", "--info", "--pedantic", "--tag-display-limit", "0", self.deb)
        problems = [line for line in done.stdout.splitlines() if line[:2] in ("E:", "W:")]
        self.assertEqual(problems, [], done.stdout)
        print(done.stdout, end="")

    def test_control_fields(self):
        cases = [  # field, what it must match
            ("Package", r"quirandel"),
            ("Version", re.escape(args.version)),
            ("Architecture", run("dpkg", "--print-architecture").stdout.strip()),
            ("Maintainer", r"Pomeletto <[^@>\s]+@[^@>\s]+>"),
            ("Section", r"science"),
            ("Priority", r"optional"),
            ("Homepage", r"https://\S+/"),
            ("Description", r"identify Lithops succulents with a dichotomous key\n .*species.*"),
        ]
        for name, pattern in cases:
            with self.subTest(name):
                value = self.field(name)
                self.assertIsNotNone(re.fullmatch(pattern, value, re.S), value)

    def test_depends_on_the_package_of_each_library_the_program_loads(self):
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        dynamic = run("objdump", "--private-headers", self.unpacked_file("bin/quirandel")).stdout
        libraries = re.findall(r"^\s*NEEDED\s+(\S+)$", dynamic, re.M)
        self.assertIn("libX11.so.6", libraries)
        for library in libraries:
            with self.subTest(library):
                owners = run("dpkg", "--search", f"*/{library}").stdout
                packages = {line.split(":")[0] for line in owners.splitlines()}
                self.assertTrue(packages & depends, f"{library} is in {packages}, none of {depends}")

    def test_depends_on_the_face_the_panes_are_laid_out_in(self):
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        self.assertIn("fonts-liberation", depends)

    def test_holds_the_install_tree_under_usr(self):
        listing = run("dpkg-deb", "--contents", self.deb).stdout.splitlines()
        files = {}
        for line in listing:
            mode, owner, _, _, _, path = line.split(None, 5)
            if not mode.startswith("d"):
                files[path.removeprefix("./usr/")] = mode
            with self.subTest(path):
                self.assertEqual(owner, "root/root")
                self.assertIn(mode, ("drwxr-xr-x", "-rwxr-xr-x" if "/bin/" in path else "-rw-r--r--"))
        self.assertEqual(set(files), INSTALLED)

    def test_copyright_names_what_the_program_has_linked_in(self):
        with open(self.unpacked_file("share/doc/quirandel/copyright")) as f:
            copyright = f.read()
        for words in ("Copyright (c) 1999, 2026 Pomeletto", "License: MIT",
                      "FLTK", "Static linking of applications", "/usr/share/common-licenses/LGPL-2",
                      "libstdc++", "libgcc", "GCC RUNTIME LIBRARY EXCEPTION", "/usr/share/common-licenses/GPL-3"):
            with self.subTest(words):
                self.assertIn(words, copyright)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--version", required=True)
    args, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
