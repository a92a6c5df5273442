#!/usr/bin/env python3
"""Prepares a page's files at build time.

  page_parts.py split FILE OUT_PREFIX PART_BYTES
      FILE cut into OUT_PREFIX.0, OUT_PREFIX.1, ... of PART_BYTES each (the
      last one shorter), each with its gzip beside it, for the page to fetch
      the parts it reads when it reads them.
  page_parts.py gzip FILE...
      FILE.gz beside each FILE, for a server that sends it to a browser
      accepting gzip; none where gzip would not make the file smaller.

Output is the same for the same input (no time or name in the gzip header).
"""
import gzip
import os
import sys


def write_gzip(path, data):
    packed = gzip.compress(data, compresslevel=9, mtime=0)
    target = path + ".gz"
    if len(packed) >= len(data):
        if os.path.exists(target):
            os.remove(target)
        return
    with open(target + ".part", "wb") as f:
        f.write(packed)
    os.replace(target + ".part", target)


def write(path, data):
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
    write_gzip(path, data)


def main(argv):
    if len(argv) == 4 and argv[0] == "split":
        source, prefix, size = argv[1], argv[2], int(argv[3])
        if size <= 0:
            sys.exit("page_parts: PART_BYTES must be positive")
        with open(source, "rb") as f:
            data = f.read()
        os.makedirs(os.path.dirname(prefix) or ".", exist_ok=True)
        for k in range(max(1, (len(data) + size - 1) // size)):
            write("%s.%d" % (prefix, k), data[k * size:(k + 1) * size])
        return
    if len(argv) >= 1 and argv[0] == "gzip":
        for path in argv[1:]:
            with open(path, "rb") as f:
                write_gzip(path, f.read())
        return
    sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
