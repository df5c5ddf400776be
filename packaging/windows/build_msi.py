#!/usr/bin/python3
"""Builds a Windows installer with wixl, the same bytes from the same inputs.

  build_msi.py --package-code GUID --output OUT.msi [wixl options...] WXS

wixl stamps the package with the time it runs (the summary information's
creation and save times), draws its package code at random, and dates each
packed file by its modification time. Here the files are packed from copies
dated SOURCE_DATE_EPOCH (from the environment; else the sources' last commit;
else now), and the summary information gets that time and the given package
code. The system's Python: the Windows Installer bindings are Debian's.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Libmsi", "1.0")
from gi.repository import Libmsi  # noqa: E402

SOURCES = os.path.dirname(os.path.abspath(__file__))
# Seconds from 1601 (Windows file times) to 1970, in 100-ns ticks.
FILETIME_1970 = 116444736000000000


def source_date_epoch():
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    try:
        return int(subprocess.run(["git", "-C", SOURCES, "log", "-1", "--format=%ct"], check=True,
                                  capture_output=True, text=True).stdout)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return int(time.time())


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--package-code", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--file", action="append", default=[], metavar="VAR=PATH",
                        help="a file to pack: copied, dated, and passed to wixl as -D VAR=copy")
    args, wixl = parser.parse_known_args()
    epoch = source_date_epoch()
    with tempfile.TemporaryDirectory() as stage:
        defines = []
        for n, item in enumerate(args.file):
            var, path = item.split("=", 1)
            # wixl reads the files it packs relative to its working directory.
            copy = os.path.join(str(n), os.path.basename(path))
            os.mkdir(os.path.join(stage, str(n)))
            shutil.copyfile(path, os.path.join(stage, copy))
            os.utime(os.path.join(stage, copy), (epoch, epoch))
            defines += ["-D", f"{var}={copy}"]
        output = os.path.abspath(args.output)
        subprocess.run(["wixl", *defines, "--output", output, *wixl], check=True, cwd=stage)

    database = Libmsi.Database.new(output, Libmsi.DbFlags.TRANSACT, None)
    summary = Libmsi.SummaryInfo.new(database, 0xFFFFFFFF)
    summary.set_string(Libmsi.Property.UUID, "{%s}" % args.package_code.strip("{}").upper())
    filetime = FILETIME_1970 + epoch * 10_000_000
    for stamp in (Libmsi.Property.CREATED_TM, Libmsi.Property.LASTSAVED_TM):
        summary.set_filetime(stamp, filetime)
    summary.persist()
    database.commit()


if __name__ == "__main__":
    sys.exit(main())
