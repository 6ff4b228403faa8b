#!/usr/bin/env python3
"""Checks a screenshot (binary PPM) for a screen lock that covers every monitor: every pixel of each monitor,
but for the lock's picture at the primary monitor's corner, has the colour of the point given first.

Usage: covered.py SHOT.ppm X,Y [--except WxH+X+Y]... WxH+X+Y... (the primary monitor first)
The places given with --except (the lock's own dialogs) are left out.
Prints the colour and exits 0 when covered; prints the first wrong pixels and exits 1 otherwise.
"""
import re
import sys

# The picture (800x600, drawn from -8,-8) and the buttons on it, with a margin for the focus frame.
PICTURE_RIGHT, PICTURE_BOTTOM = 800, 600


def read_ppm(path):
    data = open(path, "rb").read()
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match:
        sys.exit(f"{path}: not a binary PPM")
    width, height, depth = map(int, match.groups())
    if depth != 255:
        sys.exit(f"{path}: not 8 bits a channel")
    return width, height, data[match.end():]


def monitor(text):
    w, h, x, y = map(int, re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", text).groups())
    return x, y, w, h


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    bx, by = map(int, sys.argv[2].split(","))
    background = pixels[(by * width + bx) * 3:(by * width + bx) * 3 + 3]
    arguments = sys.argv[3:]
    exceptions = []
    while arguments and arguments[0] == "--except":
        exceptions.append(monitor(arguments[1]))
        arguments = arguments[2:]
    monitors = [monitor(m) for m in arguments]
    left, top = monitors[0][0], monitors[0][1]
    wrong = []
    for x0, y0, w, h in monitors:
        if x0 + w > width or y0 + h > height:
            sys.exit(f"monitor {w}x{h}+{x0}+{y0} lies outside the {width}x{height} shot")
        for y in range(y0, y0 + h):
            row = pixels[(y * width) * 3:(y * width + width) * 3]
            spans = [(x0, x0 + w)]
            if top <= y < top + PICTURE_BOTTOM:
                spans = [(max(x0, left + PICTURE_RIGHT), x0 + w)]
            for ex, ey, ew, eh in exceptions:
                if ey <= y < ey + eh:
                    spans = [part for start, end in spans
                             for part in ((start, min(end, ex)), (max(start, ex + ew), end))]
            for start, end in spans:
                if start >= end or row[start * 3:end * 3] == background * (end - start):
                    continue
                for x in range(start, end):
                    if row[x * 3:x * 3 + 3] != background:
                        wrong.append((x, y, row[x * 3:x * 3 + 3].hex()))
                        break
    if wrong:
        print(f"{len(wrong)} rows show something else than the lock's #{background.hex()}, first at:")
        for x, y, colour in wrong[:5]:
            print(f"  {x},{y}: #{colour}")
        return 1
    print(f"#{background.hex()}")
    return 0


sys.exit(main())
