#!/usr/bin/env python3
"""Makes a zip of one folder, the same bytes from the same files.

  make_zip.py OUT.zip FOLDER EPOCH NAME=PATH...

Each file goes in FOLDER/NAME, in the order of the names, dated EPOCH
(seconds since 1970, in UTC), readable by all: no owner, no umask, no
time of packing is kept.
"""

import sys
import time
import zipfile

FILE_MODE = 0o100644
FOLDER_MODE = 0o040755
MSDOS_DIRECTORY = 0x10


def entry(name, epoch, mode):
    # A zip's dates start in 1980.
    info = zipfile.ZipInfo(name, date_time=time.gmtime(max(epoch, 315532800))[:6])
    info.create_system = 3  # Unix: the modes below are read
    info.external_attr = mode << 16
    return info


def main():
    output, folder, epoch, *files = sys.argv[1:]
    epoch = int(epoch)
    with zipfile.ZipFile(output, "w") as archive:
        top = entry(folder + "/", epoch, FOLDER_MODE)
        top.external_attr |= MSDOS_DIRECTORY
        archive.writestr(top, b"")
        for name, path in sorted(item.split("=", 1) for item in files):
            with open(path, "rb") as source:
                archive.writestr(entry(f"{folder}/{name}", epoch, FILE_MODE), source.read(),
                                 compress_type=zipfile.ZIP_DEFLATED, compresslevel=9)


if __name__ == "__main__":
    main()
