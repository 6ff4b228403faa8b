"""Reads a binary PPM (P6, 8 bits a channel), as `convert shot.png shot.ppm` writes it: the e2e scripts' view of
a screenshot."""
import re
import sys


def read_ppm(path):
    """The width, the height and the pixels, three bytes each, row after row."""
    data = open(path, "rb").read()
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match:
        sys.exit(f"{path}: not a binary PPM")
    width, height, depth = map(int, match.groups())
    if depth != 255:
        sys.exit(f"{path}: not 8 bits a channel")
    return width, height, data[match.end():]
