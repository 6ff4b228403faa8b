#!/usr/bin/env python3
"""Checks a screenshot (binary PPM) for a screen lock that covers every monitor: around the lock's picture at
the primary monitor's corner, each edge of the picture is carried on outwards, so every pixel outside it has
the colour of the lock's pixel where its row or column leaves the picture (right of it, the first column past
it; below it, the first row past it; the corners, the corner pixel). Anything else showing through differs.

Usage: covered.py SHOT.ppm X,Y [--except WxH+X+Y]... WxH+X+Y... (the primary monitor first)
X,Y is a point of the lock's surround, whose colour is printed. The places given with --except (the lock's own
dialogs) are left out. Exits 0 when covered; prints the first wrong pixels and exits 1 otherwise.
"""
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from ppm import read_ppm  # noqa: E402

# The picture (800x600, drawn from -8,-8) and the buttons on it, with a margin for the focus frame.
PICTURE_RIGHT, PICTURE_BOTTOM = 800, 600


def monitor(text):
    w, h, x, y = map(int, re.fullmatch(r"(\d+)x(\d+)\+(\d+)\+(\d+)", text).groups())
    return x, y, w, h


def main():
    width, height, pixels = read_ppm(sys.argv[1])
    bx, by = map(int, sys.argv[2].split(","))
    shown = pixels[(by * width + bx) * 3:(by * width + bx) * 3 + 3]
    arguments = sys.argv[3:]
    exceptions = []
    while arguments and arguments[0] == "--except":
        exceptions.append(monitor(arguments[1]))
        arguments = arguments[2:]
    monitors = [monitor(m) for m in arguments]
    left, top = monitors[0][0], monitors[0][1]
    right, bottom = left + PICTURE_RIGHT, top + PICTURE_BOTTOM

    def pixel(x, y):
        return pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]

    def reference(x, y):
        """The lock's pixel whose colour (x, y) carries on: where its row or column leaves the picture."""
        return (left - 1 if x < left else right if x >= right else x,
                top - 1 if y < top else bottom if y >= bottom else y)

    def expected(start, end, y):
        """What the row y should show from start to end, built from runs of the same reference, for speed."""
        parts = []
        x = start
        while x < end:
            stop = min(end, left) if x < left else end if x >= right else min(end, right)
            rx, ry = reference(x, y)
            if x < left or x >= right:
                parts.append(pixel(rx, ry) * (stop - x))
            else:
                parts.append(pixels[(ry * width + x) * 3:(ry * width + stop) * 3])
            x = stop
        return b"".join(parts)

    wrong = []
    for x0, y0, w, h in monitors:
        if x0 + w > width or y0 + h > height:
            sys.exit(f"monitor {w}x{h}+{x0}+{y0} lies outside the {width}x{height} shot")
        for y in range(y0, y0 + h):
            spans = [(x0, x0 + w)]
            if top <= y < bottom:
                spans = [(x0, min(x0 + w, left)), (max(x0, right), x0 + w)]
            for ex, ey, ew, eh in exceptions:
                if ey <= y < ey + eh:
                    spans = [part for start, end in spans
                             for part in ((start, min(end, ex)), (max(start, ex + ew), end))]
            for start, end in spans:
                if start >= end or pixels[(y * width + start) * 3:(y * width + end) * 3] == expected(start, end, y):
                    continue
                for x in range(start, end):
                    if pixel(x, y) != pixel(*reference(x, y)):
                        wrong.append((x, y, pixel(x, y).hex(), pixel(*reference(x, y)).hex()))
                        break
    if wrong:
        print(f"{len(wrong)} rows show something else than the lock's surround, first at:")
        for x, y, colour, expected in wrong[:5]:
            print(f"  {x},{y}: #{colour}, not #{expected}")
        return 1
    print(f"#{shown.hex()}")
    return 0


sys.exit(main())
