#!/usr/bin/env python3
"""The zip of the Windows programs in dist/: both programs, each for the Windows
its name says, and the readmes and licences as Windows text.

  windows_zip_test.py --dist DIR --version X.Y.Z.W
"""

import argparse
import os
import re
import struct
import sys
import unittest
import zipfile

args = None

# Each program: the machine and the optional header's magic of its PE header.
PROGRAMS = {"Quirandel-64bit.exe": (0x8664, 0x20B), "Quirandel-32bit.exe": (0x14C, 0x10B)}
TEXTS = ("LEGGIMI.txt", "README.txt", "LICENSE.txt")
GUI_SUBSYSTEM = 2


def pe_header(exe):
    """(machine, optional header magic, subsystem) of a PE image."""
    at = struct.unpack_from("<I", exe, 0x3C)[0]
    assert exe[at:at + 4] == b"PE\0\0"
    machine = struct.unpack_from("<H", exe, at + 4)[0]
    magic = struct.unpack_from("<H", exe, at + 24)[0]
    return machine, magic, struct.unpack_from("<H", exe, at + 24 + 68)[0]


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        path = os.path.join(args.dist, f"Quirandel-{args.version}-windows.zip")
        if not os.path.exists(path):
            raise AssertionError(f"{path} is missing: run tools/package")
        cls.folder = f"Quirandel-{args.version}/"
        with zipfile.ZipFile(path) as archive:
            cls.files = {info.filename.removeprefix(cls.folder): archive.read(info)
                         for info in archive.infolist() if not info.is_dir()}
            cls.names = archive.namelist()

    def test_holds_both_programs_and_the_texts_in_one_folder(self):
        self.assertEqual(set(self.files), set(PROGRAMS) | set(TEXTS))
        self.assertTrue(all(name.startswith(self.folder) for name in self.names), self.names)

    def test_each_program_is_for_the_windows_its_name_says(self):
        for name, (machine, magic) in PROGRAMS.items():
            with self.subTest(name):
                self.assertEqual(pe_header(self.files[name]), (machine, magic, GUI_SUBSYSTEM))

    def test_texts_are_windows_text(self):
        for name in TEXTS:
            with self.subTest(name):
                data = self.files[name]
                self.assertTrue(data.startswith(b"\xef\xbb\xbf"), "a UTF-8 byte-order mark first")
                data.decode("utf-8")
                self.assertEqual(data.count(b"\n"), data.count(b"\r\n"), "CRLF line ends")

    def test_readmes_name_only_files_that_users_get(self):
        shipped = set(self.files) | set(os.listdir(args.dist))
        for name in ("LEGGIMI.txt", "README.txt"):
            with self.subTest(name):
                text = self.files[name].decode("utf-8-sig")
                self.assertIn(f"Quirandel {args.version}", text)
                for named in re.findall(r"\bQuirandel-[\w.-]+\.(?:exe|msi)\b", text):
                    self.assertIn(named, shipped)


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dist", required=True)
    parser.add_argument("--version", required=True)
    args, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
