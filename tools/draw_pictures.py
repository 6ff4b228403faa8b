#!/usr/bin/env python3
"""Draw every picture of Orvane from simple shapes and write them to resources/pictures/.

Standard library only: the GIF, BMP, ICO and PNG encoders live here, and nothing is random
or time-dependent, so each run writes the same bytes.

Usage: draw_pictures.py [OUTPUT_DIR]   (default: resources/pictures beside this tools/ folder)
"""
import math
import os
import struct
import sys
import zlib
from array import array


# ------------------------------------------------------------------------------------------ canvas

class Canvas:
    """A grid of RGB tuples; None is a transparent pixel.

    Shape methods return masks (sets of (x, y)) clipped to the canvas, in pixel-edge coordinates:
    a pixel belongs to a shape when its centre (x + 0.5, y + 0.5) does. paint() colours a mask, so
    shapes can be combined with set operators before painting.
    """

    def __init__(self, w, h, bg=None, scale=1):
        """A w x h picture drawn at scale pixels per unit: every shape takes the coordinates of the
        1x design, so one drawing makes the picture at each size (scale 2 for the @2x files)."""
        self.s = scale
        self.w, self.h = w * scale, h * scale
        self.px = [bg] * (self.w * self.h)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = colour

    def _scan(self, x0, y0, x1, y1, test):
        xa, ya = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        xb, yb = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        return {(x, y) for y in range(ya, yb) for x in range(xa, xb) if test(x + 0.5, y + 0.5)}

    def rect(self, x0, y0, x1, y1):
        """Pixels x0..x1, y0..y1 inclusive (integer pixel coordinates)."""
        s = self.s
        return {(x, y) for y in range(max(0, y0 * s), min(self.h, (y1 + 1) * s))
                for x in range(max(0, x0 * s), min(self.w, (x1 + 1) * s))}

    def box(self, x0, y0, x1, y1):
        """Axis-aligned box in edge coordinates; works with fractional (scaled) corners."""
        x0, y0, x1, y1 = (v * self.s for v in (x0, y0, x1, y1))
        return self._scan(x0, y0, x1, y1, lambda px, py: x0 <= px < x1 and y0 <= py < y1)

    def ellipse(self, cx, cy, rx, ry=None):
        ry = rx if ry is None else ry
        cx, cy, rx, ry = (v * self.s for v in (cx, cy, rx, ry))
        return self._scan(cx - rx, cy - ry, cx + rx, cy + ry,
                          lambda px, py: ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 <= 1.0)

    def arc(self, cx, cy, r0, r1, a0=0.0, a1=360.0):
        """Ring between radii r0 and r1, limited to angles a0..a1 (degrees, clockwise from east)."""
        cx, cy, r0, r1 = (v * self.s for v in (cx, cy, r0, r1))

        def test(px, py):
            d = math.hypot(px - cx, py - cy)
            if not r0 <= d <= r1:
                return False
            a = (math.degrees(math.atan2(py - cy, px - cx)) - a0) % 360.0
            return a <= (a1 - a0)
        return self._scan(cx - r1, cy - r1, cx + r1, cy + r1, test)

    def poly(self, pts):
        pts = [(x * self.s, y * self.s) for (x, y) in pts]
        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        return self._scan(min(xs), min(ys), max(xs), max(ys), lambda px, py: in_polygon(px, py, pts))

    def line(self, x0, y0, x1, y1, width):
        """Thick line with round ends (all pixels within width/2 of the segment)."""
        x0, y0, x1, y1, width = (v * self.s for v in (x0, y0, x1, y1, width))
        r = width / 2.0
        return self._scan(min(x0, x1) - r, min(y0, y1) - r, max(x0, x1) + r, max(y0, y1) + r,
                          lambda px, py: seg_dist(px, py, x0, y0, x1, y1) <= r)

    def pline(self, x0, y0, x1, y1):
        """One-pixel Bresenham line between pixel coordinates (one unit thick when scaled)."""
        if self.s != 1:
            return set().union(*(self.rect(x, y, x, y)
                                 for (x, y) in Canvas(self.w, self.h).pline(x0, y0, x1, y1)))
        pts = set()
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x1 >= x0 else -1), (1 if y1 >= y0 else -1)
        err = dx + dy
        while True:
            if 0 <= x0 < self.w and 0 <= y0 < self.h:
                pts.add((x0, y0))
            if x0 == x1 and y0 == y1:
                return pts
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def text(self, s, x, y, sx, sy=None, font=None):
        """Mask of a string in the pixel font, each font cell drawn as an sx-by-sy block."""
        sy = sx if sy is None else sy
        font = FONT if font is None else font
        mask = set()
        for ch in s:
            rows = font[ch]
            for j, row in enumerate(rows):
                for i, cell in enumerate(row):
                    if cell == '#':
                        mask |= self.rect(x + i * sx, y + j * sy, x + i * sx + sx - 1, y + j * sy + sy - 1)
            x += (len(rows[0]) + 1) * sx
        return mask

    def paint(self, mask, fill, outline=None, light=None, dark=None, outer=False):
        """Fill a mask; optionally outline its edge pixels and bevel the pixels just inside them.

        outer=True puts the outline on the pixels around the mask instead (for thin shapes such as
        letters, whose strokes would otherwise vanish under the outline).
        """
        def edge(m):
            return {(x, y) for (x, y) in m
                    if (x - 1, y) not in m or (x + 1, y) not in m or (x, y - 1) not in m or (x, y + 1) not in m}
        def around(m):
            return {(x + dx, y + dy) for (x, y) in m for dx in (-1, 0, 1) for dy in (-1, 0, 1)} - m

        def layers(m, grow):
            """The band one unit (scale pixels) wide just outside m, or just inside its edge."""
            band, rest = set(), set(m)
            for _ in range(self.s):
                layer = around(rest | band) if grow else edge(rest)
                band |= layer
                rest -= layer
            return band
        rim = set()
        if outline is not None:
            rim = layers(mask, outer)
        for (x, y) in mask:
            self.put(x, y, fill)
        for (x, y) in rim:
            self.put(x, y, outline)
        if light is None and dark is None:
            return
        inner = mask - rim
        for (x, y) in layers(inner, False):
            lit = (x - 1, y) not in inner or (x, y - 1) not in inner
            shade = (x + 1, y) not in inner or (x, y + 1) not in inner
            if lit and not shade and light is not None:
                self.put(x, y, light)
            elif shade and not lit and dark is not None:
                self.put(x, y, dark)


def in_polygon(px, py, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def seg_dist(px, py, x0, y0, x1, y1):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / length2))
    return math.hypot(px - x0 - t * dx, py - y0 - t * dy)


# 5x7 pixel font (only the letters the pictures need); '#' is ink.
FONT = {
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    'D': ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'I': ["###", ".#.", ".#.", ".#.", ".#.", ".#.", "###"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'M': ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'X': ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    'a': [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    'c': [".....", ".....", ".###.", "#....", "#....", "#...#", ".###."],
    'd': ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    'e': [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    'k': ["#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."],
    'n': [".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"],
    'o': [".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."],
    'r': [".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."],
    'v': [".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
}

# Narrow 4x7 capitals for the "MS DOS" picture, where five-wide letters do not fit.
NARROW = {
    'D': ["###.", "#..#", "#..#", "#..#", "#..#", "#..#", "###."],
    'M': ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    'O': [".##.", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."],
    'S': [".###", "#...", "#...", ".##.", "...#", "...#", "###."],
}


# ------------------------------------------------------------------------------------------ colours

INK = (20, 20, 28)          # the dark outline of the small pictures
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
OFFWHITE = (244, 244, 240)
LGREY = (208, 208, 212)
MGREY = (160, 162, 170)
DGREY = (100, 102, 110)
BEIGE = (226, 216, 188)
BEIGE_LIGHT = (246, 240, 222)
BEIGE_DARK = (176, 164, 132)
FOLDER = (248, 206, 92)
FOLDER_LIGHT = (255, 234, 160)
FOLDER_DARK = (206, 154, 44)
FOLDER_BACK = (222, 170, 60)
WOOD = (214, 158, 92)
WOOD_LIGHT = (238, 194, 132)
WOOD_DARK = (160, 104, 52)
WOOD_DEEP = (118, 72, 36)
BRASS = (246, 206, 84)
RED = (222, 44, 40)
RED_DARK = (150, 24, 24)
RED_LIGHT = (255, 120, 100)
ORANGE = (255, 160, 30)
YELLOW = (255, 224, 64)
YELLOW_LIGHT = (255, 248, 190)
GREEN = (40, 170, 60)
GREEN_DARK = (20, 110, 40)
GREEN_LIGHT = (120, 220, 120)
LED = (60, 230, 80)
BLUE = (50, 100, 210)
BLUE_LIGHT = (110, 160, 245)
BLUE_DARK = (26, 56, 140)
SCREEN = (30, 70, 170)
SCREEN_TEXT = (150, 220, 255)
CYAN = (0, 230, 240)
CYAN_LIGHT = (170, 255, 255)
CYAN_DARK = (0, 150, 170)
MAGENTA = (210, 70, 200)
TOOLBAR = (191, 191, 191)

# The standard 16-colour VGA palette, in the order Windows uses for 4-bit bitmaps.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]
V_BLACK, V_OLIVE, V_SILVER, V_GREY, V_YELLOW, V_WHITE = VGA[0], VGA[3], VGA[7], VGA[8], VGA[11], VGA[15]


# ------------------------------------------------------------------------------------------ encoders

def lzw_encode(data, min_bits):
    """GIF flavour of LZW: variable-width codes packed least significant bit first."""
    clear, end = 1 << min_bits, (1 << min_bits) + 1
    out = bytearray()
    acc = nacc = 0

    def emit(code, width):
        nonlocal acc, nacc
        acc |= code << nacc
        nacc += width
        while nacc >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nacc -= 8

    width, table, nxt = min_bits + 1, {}, end + 1
    emit(clear, width)
    prefix = data[0]
    for k in data[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, width)
        if nxt < 4096:
            table[key] = nxt
            nxt += 1
            if nxt > (1 << width) and width < 12:
                width += 1
        else:  # table full: start over, as decoders expect
            emit(clear, width)
            width, table, nxt = min_bits + 1, {}, end + 1
        prefix = k
    emit(prefix, width)
    # The decoder adds one more entry on reading the last code and may widen before the end code.
    if nxt == (1 << width) and width < 12:
        width += 1
    emit(end, width)
    if nacc:
        out.append(acc & 0xFF)
    return bytes(out)


def encode_gif(cv, hidden=(192, 192, 192)):
    """GIF89a with a global palette; transparent pixels use index 0 (coloured like a button face)."""
    colours = sorted({c for c in cv.px if c is not None})
    transparent = any(c is None for c in cv.px)
    base = 1 if transparent else 0
    index = {c: i + base for i, c in enumerate(colours)}
    palette = ([hidden] if transparent else []) + colours
    assert len(palette) <= 256, "too many colours for a GIF"
    bits = max(1, (len(palette) - 1).bit_length())
    palette += [(0, 0, 0)] * ((1 << bits) - len(palette))
    pixels = [0 if c is None else index[c] for c in cv.px]
    min_bits = max(2, bits)
    out = bytearray(b'GIF89a')
    out += struct.pack('<HHBBB', cv.w, cv.h, 0x80 | ((bits - 1) << 4) | (bits - 1), 0, 0)
    for c in palette:
        out += bytes(c)
    if transparent:
        out += b'\x21\xF9\x04' + struct.pack('<BHBB', 0x01, 0, 0, 0)
    out += b'\x2C' + struct.pack('<HHHHB', 0, 0, cv.w, cv.h, 0)
    out.append(min_bits)
    data = lzw_encode(pixels, min_bits)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out += b'\x00\x3B'
    return bytes(out)


def bmp_info_header(w, h, bpp, image_size, colours=0):
    return struct.pack('<IiiHHIIiiII', 40, w, h, 1, bpp, 0, image_size, 2835, 2835, colours, 0)


def encode_bmp24(cv):
    rows = bytearray()
    pad = (4 - (cv.w * 3) % 4) % 4
    for y in range(cv.h - 1, -1, -1):        # bitmaps are stored bottom row first
        for x in range(cv.w):
            r, g, b = cv.get(x, y)
            rows += bytes((b, g, r))
        rows += b'\x00' * pad
    header = bmp_info_header(cv.w, cv.h, 24, len(rows))
    return b'BM' + struct.pack('<IHHI', 14 + 40 + len(rows), 0, 0, 54) + header + bytes(rows)


def encode_bmp16(rgb_rows, w, h):
    """16-bit X1R5G5B5 bitmap; rgb_rows[y][x] are 5-bit (r, g, b) triples."""
    words = array('H')
    for y in range(h - 1, -1, -1):
        words.extend((r << 10) | (g << 5) | b for (r, g, b) in rgb_rows[y])
        if w % 2:
            words.append(0)
    if sys.byteorder != 'little':
        words.byteswap()
    data = words.tobytes()
    header = bmp_info_header(w, h, 16, len(data))
    return b'BM' + struct.pack('<IHHI', 14 + 40 + len(data), 0, 0, 54) + header + data


def nearest(colour, palette):
    return min(range(len(palette)),
               key=lambda i: sum((a - b) ** 2 for a, b in zip(colour, palette[i])))


def ico_image(cv, bpp):
    """One BMP-in-ICO image: header, palette, XOR pixels, AND mask (1 = transparent)."""
    if bpp == 4:
        palette = list(VGA)
    else:
        palette = [(0, 0, 0)] + sorted({c for c in cv.px if c is not None} - {(0, 0, 0)})
        assert len(palette) <= 256, "too many colours for an 8-bit icon"
        palette += [(0, 0, 0)] * (256 - len(palette))
    lookup = {}
    xor, mask = bytearray(), bytearray()
    xor_row = ((cv.w * bpp + 31) // 32) * 4
    and_row = ((cv.w + 31) // 32) * 4
    for y in range(cv.h - 1, -1, -1):
        idx, bits = [], []
        for x in range(cv.w):
            c = cv.get(x, y)
            if c is None:
                idx.append(0)
                bits.append(1)
            else:
                if c not in lookup:
                    lookup[c] = palette.index(c) if c in palette else nearest(c, palette)
                idx.append(lookup[c])
                bits.append(0)
        row = bytearray()
        if bpp == 4:
            for i in range(0, cv.w, 2):
                row.append((idx[i] << 4) | (idx[i + 1] if i + 1 < cv.w else 0))
        else:
            row += bytes(idx)
        xor += row + b'\x00' * (xor_row - len(row))
        mrow = bytearray()
        for i in range(0, cv.w, 8):
            byte = 0
            for j, bit in enumerate(bits[i:i + 8]):
                byte |= bit << (7 - j)
            mrow.append(byte)
        mask += mrow + b'\x00' * (and_row - len(mrow))
    header = bmp_info_header(cv.w, cv.h * 2, bpp, len(xor) + len(mask), 0)
    pal = b''.join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    return header + pal + bytes(xor) + bytes(mask)


def encode_ico(images):
    """images: list of (canvas, bits per pixel), each 4 (VGA palette) or 8 (own palette)."""
    blobs = [ico_image(cv, bpp) for cv, bpp in images]
    out = bytearray(struct.pack('<HHH', 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (cv, bpp), blob in zip(images, blobs):
        out += struct.pack('<BBBBHHII', cv.w % 256, cv.h % 256, 16 if bpp == 4 else 0, 0, 1, bpp,
                           len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


def encode_png(cv):
    """8-bit RGBA PNG; zlib at a fixed level keeps the output stable."""
    raw = bytearray()
    for y in range(cv.h):
        raw.append(0)  # filter: none
        for x in range(cv.w):
            c = cv.get(x, y)
            raw += bytes((0, 0, 0, 0)) if c is None else bytes(c) + b'\xff'

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', cv.w, cv.h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) + chunk(b'IEND', b''))


# ------------------------------------------------------------------------------------------ shared parts

def draw_folder(c, x0, y0, x1, y1, front_top):
    """An open manila folder: back with a tab, then (by the caller, after any contents) its front."""
    back = c.poly([(x0, y0 + 3), (x0 + 1, y0), (x0 + 11, y0), (x0 + 13, y0 + 3), (x1, y0 + 3),
                   (x1, y1), (x0, y1)])
    c.paint(back, FOLDER_BACK, INK, light=FOLDER, dark=FOLDER_DARK)

    def front():
        m = c.poly([(x0 + 3, front_top), (x1, front_top), (x1, y1), (x0, y1)])
        c.paint(m, FOLDER, INK, light=FOLDER_LIGHT, dark=FOLDER_DARK)
    return front


def draw_small_computer(c, x, y):
    """A 14x16 monitor on a stand, used by the network picture."""
    c.paint(c.rect(x, y, x + 13, y + 10), BEIGE, INK, light=BEIGE_LIGHT, dark=BEIGE_DARK)
    c.paint(c.rect(x + 2, y + 2, x + 11, y + 8), SCREEN, INK)
    c.paint(c.rect(x + 3, y + 3, x + 5, y + 3), SCREEN_TEXT)
    c.paint(c.rect(x + 3, y + 5, x + 8, y + 5), SCREEN_TEXT)
    c.paint(c.rect(x + 5, y + 11, x + 8, y + 12), BEIGE_DARK, INK)
    c.paint(c.rect(x + 1, y + 13, x + 12, y + 15), BEIGE, INK, light=BEIGE_LIGHT, dark=BEIGE_DARK)


# ------------------------------------------------------------------------------------------ launcher bar

def picture_fd(scale=1):
    c = Canvas(35, 30, scale=scale)
    # A 3.5-inch diskette standing behind the drive, as if about to go in.
    disk = c.poly([(9, 2), (11, 0), (26, 0), (26, 19), (9, 19)])
    c.paint(disk, BLUE, INK, light=BLUE_LIGHT, dark=BLUE_DARK)
    c.paint(c.rect(14, 0, 22, 6), LGREY, INK, light=WHITE, dark=MGREY)   # metal shutter
    c.paint(c.rect(19, 1, 20, 4), DGREY)                                 # shutter window
    c.paint(c.rect(11, 9, 23, 18), OFFWHITE, INK)                        # label
    c.paint(c.rect(13, 11, 21, 11) | c.rect(13, 13, 19, 13), MGREY)
    # The drive.
    c.paint(c.rect(0, 16, 34, 29), BEIGE, INK, light=BEIGE_LIGHT, dark=BEIGE_DARK)
    c.paint(c.rect(5, 19, 29, 22), DGREY, INK)                           # slot bezel
    c.paint(c.rect(7, 21, 27, 21), INK)                                  # the slot itself
    c.paint(c.rect(24, 24, 29, 26), LGREY, INK, light=WHITE)              # eject button
    c.paint(c.rect(4, 25, 6, 26), LED, INK)                              # busy light
    return c


def picture_hd(scale=1):
    c = Canvas(34, 17, scale=scale)
    top = c.poly([(0, 6), (6, 0), (34, 0), (28, 6)])
    c.paint(top, LGREY, INK, light=WHITE)
    side = c.poly([(27, 6), (33, 0), (34, 0), (34, 11), (28, 17), (27, 17)])
    c.paint(side, MGREY, INK)
    front = c.rect(0, 5, 28, 16)
    c.paint(front, BEIGE, INK, light=BEIGE_LIGHT, dark=BEIGE_DARK)
    for x in range(15, 26, 2):                                           # cooling grille
        c.paint(c.rect(x, 8, x, 13), BEIGE_DARK)
    c.paint(c.rect(3, 8, 11, 10), OFFWHITE, INK)                         # label
    c.paint(c.rect(3, 12, 5, 13), LED, INK)                              # busy light
    c.paint(c.pline(8, 13, 11, 13), BEIGE_DARK)
    return c


def picture_cd(scale=1):
    c = Canvas(34, 33, scale=scale)
    c.paint(c.rect(0, 20, 33, 32), BEIGE, INK, light=BEIGE_LIGHT, dark=BEIGE_DARK)
    c.paint(c.rect(3, 25, 30, 27), DGREY, INK)                           # tray
    c.paint(c.rect(25, 29, 29, 30), LGREY, INK)                          # eject button
    c.paint(c.rect(4, 29, 6, 30), LED, INK)
    # The disc with rainbow glints; the hole in the middle stays transparent.
    cx, cy, r = 17.0, 11.5, 11.5
    disc = c.ellipse(cx, cy, r) - c.ellipse(cx, cy, 1.8)
    c.paint(disc, (206, 210, 222), INK)
    inside = c.ellipse(cx, cy, r - 1)
    for a0, a1, col in ((200, 235, (250, 210, 235)), (235, 260, (190, 230, 250)),
                        (20, 55, (240, 240, 180)), (55, 80, (200, 250, 215))):
        c.paint(c.arc(cx, cy, 5.0, r, a0, a1) & inside, col)
    c.paint(c.arc(cx, cy, 1.8, 4.6), (176, 180, 194), INK)
    c.paint(c.arc(cx, cy, 2.0, 3.2), (236, 238, 244))
    return c


def picture_control(scale=1):
    c = Canvas(35, 30, scale=scale)
    front = draw_folder(c, 0, 9, 34, 29, 19)
    # Upright tools read best at this size: a hammer and an open-ended wrench.
    c.paint(c.box(12, 6, 15, 24), WOOD, INK, light=WOOD_LIGHT, dark=WOOD_DARK)
    c.paint(c.box(6, 1, 11, 9) | c.box(10, 2, 22, 7), MGREY, INK, light=LGREY, dark=DGREY)
    wrench = (c.ellipse(27, 7, 5.5) - c.box(25.5, 0, 28.5, 7.5)) | c.box(25, 10, 29, 24)
    c.paint(wrench, LGREY, INK, light=WHITE, dark=MGREY)
    front()
    return c


def picture_systeminfo(scale=1):
    c = Canvas(35, 34, scale=scale)
    c.paint(c.rect(4, 0, 30, 19), BEIGE, INK, light=BEIGE_LIGHT, dark=BEIGE_DARK)
    c.paint(c.rect(7, 3, 27, 16), SCREEN, INK)
    c.paint(c.rect(9, 5, 14, 5) | c.rect(9, 8, 22, 8) | c.rect(9, 10, 19, 10) | c.rect(9, 12, 24, 12),
            SCREEN_TEXT)
    c.paint(c.rect(11, 19, 23, 21), BEIGE_DARK, INK)                     # stand
    c.paint(c.rect(0, 21, 34, 33), BEIGE, INK, light=BEIGE_LIGHT, dark=BEIGE_DARK)
    c.paint(c.rect(17, 24, 30, 26), DGREY, INK)                          # diskette drive
    c.paint(c.rect(19, 25, 28, 25), INK)
    c.paint(c.rect(3, 29, 5, 30), LED, INK)
    c.paint(c.rect(8, 29, 10, 30), ORANGE, INK)
    c.paint(c.rect(23, 29, 30, 30), BEIGE_DARK)                          # vents
    return c


def picture_dos(scale=1):
    c = Canvas(33, 34, scale=scale)
    # Each letter its own colour, outlined outside the strokes so they stay thick.
    for text, x, y, colours in (("MS", 5, 1, (RED, BLUE)), ("DOS", 1, 18, (GREEN, YELLOW, MAGENTA))):
        for ch, col in zip(text, colours):
            m = c.text(ch, x, y, 2, font=NARROW)
            c.paint(m, col, INK, outer=True)
            x += (len(NARROW[ch][0]) + 1) * 2
    return c


def picture_telnet(scale=1):
    c = Canvas(40, 34, scale=scale)
    front = draw_folder(c, 4, 0, 36, 21, 7)
    front()
    c.paint(c.line(7.5, 31.5, 32.5, 31.5, 2.0), DGREY)                     # the network cable
    draw_small_computer(c, 0, 14)
    draw_small_computer(c, 26, 14)
    c.paint(c.rect(15, 26, 24, 32), LGREY, INK, light=WHITE, dark=MGREY)   # hub
    for x in (17, 19, 21):
        c.paint(c.rect(x, 29, x, 29), LED)
    return c


def picture_paintbrush(scale=1):
    c = Canvas(40, 37, scale=scale)
    board = c.ellipse(18.5, 21.0, 18.0, 15.0) - c.ellipse(10.0, 27.5, 3.4, 2.8)
    c.paint(board, WOOD, INK, light=WOOD_LIGHT, dark=WOOD_DARK)
    for (x, y), col in (((7.5, 18.5), RED), ((12.5, 11.5), YELLOW), ((20.5, 9.5), GREEN),
                        ((31.5, 20.5), BLUE), ((21.5, 31.5), WHITE), ((30.0, 28.0), MAGENTA)):
        c.paint(c.ellipse(x, y, 3.3), col, INK)
    # The brush lies across the palette, its tip dipped in blue.
    handle, ferrule, root, tip = (38.5, 1.0), (29.5, 11.5), (26.0, 15.5), (19.5, 23.5)
    c.paint(c.line(*handle, *ferrule, 3.4), RED_DARK, INK, light=RED)
    c.paint(c.line(*ferrule, *root, 4.2), LGREY, INK, light=WHITE)
    dx, dy = root[0] - ferrule[0], root[1] - ferrule[1]
    n = math.hypot(dx, dy)
    px, py = -dy / n * 2.4, dx / n * 2.4
    c.paint(c.poly([(root[0] + px, root[1] + py), (root[0] - px, root[1] - py), tip]), BLUE, INK,
            light=BLUE_LIGHT)
    return c


# The bar shows this picture in a box 41 pixels wide (615 twips) that does not grow to it: the picture stays
# narrower, with a clear column on its right, so nothing of it is cut.
EXIT_WIDTH = 40
# Narrower letters than the font's, so the word keeps its spacing inside the box: an "E" one cell narrower, an
# "I" without serifs.
EXIT_LETTERS = {"E": ["####", "#...", "#...", "###.", "#...", "#...", "####"], "I": ["#"] * 7}


def picture_exit(scale=1):
    c = Canvas(EXIT_WIDTH, 48, scale=scale)
    x = 2
    for ch in "EXIT":
        glyph = EXIT_LETTERS.get(ch, FONT[ch])
        c.paint(c.text(ch, x, 1, 2, font={ch: glyph}), RED, INK, outer=True)
        x += (len(glyph[0]) + 1) * 2
    # Door frame with light spilling through, and the door swung open towards us.
    c.paint(c.rect(6, 18, 29, 47), DGREY, INK)
    c.paint(c.rect(9, 21, 26, 47), (255, 244, 176))
    door = c.poly([(26, 21), (36, 17), (36, 48), (26, 48)])
    c.paint(door, WOOD, INK, light=WOOD_LIGHT, dark=WOOD_DARK)
    c.paint(c.poly([(28, 23), (34, 21), (34, 30), (28, 31)]), WOOD_DARK)
    c.paint(c.poly([(28, 35), (34, 34), (34, 44), (28, 44)]), WOOD_DARK)
    c.paint(c.rect(33, 32, 34, 33), BRASS, INK)
    return c


def draw_button_padlock(c, s):
    """A padlock on a raised grey button, in VGA colours; s is 1 for 32x32, 0.5 for 16x16."""
    n = c.w // c.s                                 # in design pixels, whatever the scale
    c.paint(c.rect(0, 0, n - 1, n - 1), V_SILVER, V_BLACK)
    depth = 2 if n >= 32 else 1
    for d in range(1, depth + 1):
        c.paint(c.rect(d, d, n - 1 - d, d) | c.rect(d, d, d, n - 1 - d), V_WHITE)
        c.paint(c.rect(d, n - 1 - d, n - 1 - d, n - 1 - d) | c.rect(n - 1 - d, d, n - 1 - d, n - 1 - d), V_GREY)
    shackle = c.arc(16 * s, 13.5 * s, 4.0 * s, 7.2 * s, 180, 360) \
        | c.box(8.8 * s, 13.0 * s, 12.0 * s, 16 * s) | c.box(20.0 * s, 13.0 * s, 23.2 * s, 16 * s)
    c.paint(shackle, V_GREY, V_BLACK, light=V_WHITE)
    c.paint(c.box(7 * s, 15 * s, 25 * s, 27 * s), V_YELLOW, V_BLACK, dark=V_OLIVE)
    if n >= 32:
        c.paint(c.ellipse(16, 19.5, 2.3) | c.box(15, 20, 17, 24), V_BLACK)
    else:
        c.paint(c.rect(7, 9, 8, 10), V_BLACK)


def picture_lock_ico(scale=1):
    return lock_screen_icon(draw_button_padlock, scale)


APP_ICON_SIZES = (128, 256)


def draw_desk(n):
    c = Canvas(n, n)
    if n == 16:
        c.paint(c.poly([(2, 4), (7, 4), (6, 1), (3, 1)]), GREEN, INK)      # lamp shade
        c.paint(c.rect(4, 4, 4, 5), INK)
        c.paint(c.rect(0, 6, 15, 8), WOOD, INK, light=WOOD_LIGHT)          # top
        c.paint(c.rect(1, 8, 3, 15), WOOD_DARK, INK)                        # leg
        c.paint(c.rect(8, 8, 14, 15), WOOD, INK, light=WOOD_LIGHT, dark=WOOD_DARK)
        c.paint(c.rect(8, 11, 14, 11), INK)
        c.paint(c.rect(11, 9, 11, 9) | c.rect(11, 13, 11, 13), BRASS)
        return c
    s = n / 48.0
    # A green desk lamp and a pile of books on top.
    c.paint(c.poly([(6 * s, 13 * s), (17 * s, 13 * s), (14 * s, 5 * s), (9 * s, 5 * s)]), GREEN, INK,
            light=GREEN_LIGHT, dark=GREEN_DARK)
    c.paint(c.box(10 * s, 13 * s, 13 * s, 20 * s), MGREY, INK)
    c.paint(c.box(7 * s, 18 * s, 16 * s, 21 * s), DGREY, INK)
    c.paint(c.box(29 * s, 16 * s, 42 * s, 21 * s), RED, INK, light=RED_LIGHT)
    c.paint(c.box(31 * s, 12 * s, 41 * s, 17 * s), BLUE, INK, light=BLUE_LIGHT)
    # Desk top seen slightly from above, then its front edge.
    c.paint(c.poly([(4 * s, 20 * s), (44 * s, 20 * s), (48 * s, 27 * s), (0, 27 * s)]), WOOD_LIGHT, INK)
    c.paint(c.box(0, 26 * s, 48 * s, 31 * s), WOOD, INK, dark=WOOD_DARK)
    c.paint(c.box(3 * s, 30 * s, 9 * s, 48 * s), WOOD_DARK, INK, light=WOOD)
    c.paint(c.box(26 * s, 30 * s, 45 * s, 48 * s), WOOD, INK, light=WOOD_LIGHT, dark=WOOD_DARK)
    for i in range(3):
        y0 = (32 + i * 5.3) * s
        c.paint(c.box(28 * s, y0, 43 * s, y0 + 4.3 * s), WOOD, WOOD_DEEP)
        c.paint(c.box(33 * s, y0 + 1.5 * s, 38 * s, y0 + 2.8 * s), BRASS, None)
    return c


def app_icons():
    """The desk at the larger sizes a desktop shows a program's icon in (menus, docks, HiDPI)."""
    return {"orvane_%d.png" % n: encode_png(draw_desk(n)) for n in APP_ICON_SIZES}


# ------------------------------------------------------------------------------------------ user buttons

def picture_eye(scale=1):
    c = Canvas(32, 32, scale=scale)
    # An almond: where two large circles overlap.
    lens = c.ellipse(16, 16 + 8, 17) & c.ellipse(16, 16 - 8, 17)
    c.paint(lens, OFFWHITE, INK, dark=LGREY)
    iris = c.ellipse(16, 16, 6.6) & lens
    c.paint(iris, (60, 130, 220), BLUE_DARK, light=BLUE_LIGHT)
    c.paint(c.ellipse(16, 16, 3.0), BLACK)
    c.paint(c.rect(13, 12, 14, 13), WHITE)
    c.paint(c.arc(16, 24, 16.0, 18.2, 205, 335), INK)                   # heavier upper lid
    for x0, y0, x1, y1 in ((9, 8, 7, 5), (14, 7, 13, 3), (18, 7, 19, 3), (23, 8, 25, 5)):
        c.paint(c.pline(x0, y0, x1, y1), INK)
    return c


def picture_wastebin(scale=1):
    c = Canvas(32, 32, scale=scale)
    body = c.poly([(6, 9), (26, 9), (24, 31), (8, 31)])
    c.paint(body, LGREY, INK, light=WHITE, dark=MGREY)
    for x in (11, 16, 21):
        c.paint(c.pline(x, 12, x, 28), MGREY)
        c.paint(c.pline(x + 1, 12, x + 1, 28), WHITE)
    c.paint(c.rect(12, 2, 19, 5), MGREY, INK)
    c.paint(c.rect(14, 4, 17, 5), None)                                 # gap under the handle
    c.paint(c.rect(4, 5, 27, 9), LGREY, INK, light=WHITE, dark=MGREY)
    return c


def picture_bulb(scale=1):
    c = Canvas(32, 32, scale=scale)
    cx, cy = 16.0, 12.5
    for a in range(180, 361, 30):                                        # rays of light
        r = math.radians(a)
        c.paint(c.line(cx + 10.5 * math.cos(r), cy + 10.5 * math.sin(r),
                       cx + 14.5 * math.cos(r), cy + 14.5 * math.sin(r), 1.6), ORANGE)
    glass = c.ellipse(cx, cy, 8.5) | c.poly([(10, 17), (22, 17), (19.5, 23), (12.5, 23)])
    c.paint(glass, YELLOW, INK, light=YELLOW_LIGHT, dark=(236, 180, 40))
    c.paint(c.ellipse(12.5, 9.5, 2.0, 2.8), YELLOW_LIGHT)
    c.paint(c.pline(13, 20, 14, 14) | c.pline(18, 20, 17, 14) | c.pline(14, 14, 17, 14), ORANGE)
    base = c.rect(12, 23, 19, 28)
    c.paint(base, LGREY, INK, light=WHITE)
    c.paint(c.rect(13, 25, 18, 25) | c.rect(13, 27, 18, 27), MGREY)
    c.paint(c.rect(14, 29, 17, 30), DGREY, INK)
    return c


def picture_shuttle(scale=1):
    c = Canvas(32, 32, scale=scale)
    for x in (13.5, 16.0, 18.5):                                         # engine flames
        c.paint(c.ellipse(x, 29.5, 1.4, 2.5), ORANGE)
        c.paint(c.ellipse(x, 28.8, 0.8, 1.4), YELLOW)
    wings = c.poly([(13, 11), (19, 11), (20, 17), (28, 24), (28, 27), (4, 27), (4, 24), (12, 17)])
    c.paint(wings, OFFWHITE, INK, dark=LGREY)
    c.paint(c.poly([(11.5, 18.5), (4.5, 24.5), (6, 24.5)]) | c.poly([(20.5, 18.5), (27.5, 24.5), (26, 24.5)]),
            DGREY)                                                       # dark wing leading edges
    body = c.poly([(16, 0), (18, 3), (19, 7), (19, 27), (13, 27), (13, 7), (14, 3)])
    c.paint(body, OFFWHITE, INK, light=WHITE, dark=LGREY)
    c.paint(c.poly([(16, 0), (18, 3), (18.5, 5), (13.5, 5), (14, 3)]), INK)    # black nose cap
    c.paint(c.rect(14, 6, 17, 6), SCREEN)                                 # cockpit windows
    c.paint(c.rect(15, 9, 15, 22), LGREY)                                 # cargo bay doors
    c.paint(c.rect(14, 23, 17, 28), MGREY, INK)                           # engines
    c.paint(c.rect(15, 18, 16, 27), DGREY)                                # tail fin from above
    return c


def picture_addplus(scale=1):
    c = Canvas(32, 32, scale=scale)
    c.paint(c.ellipse(16, 16, 15), BLUE, INK, light=BLUE_LIGHT, dark=BLUE_DARK)
    c.paint(c.rect(13, 6, 18, 25) | c.rect(6, 13, 25, 18), WHITE, INK)
    return c


def picture_bars16(scale=1):
    c = Canvas(16, 16, scale=scale)
    for i, (length, col, light) in enumerate(((14, GREEN, GREEN_LIGHT), (10, (30, 160, 170), CYAN_LIGHT),
                                              (12, BLUE, BLUE_LIGHT), (7, (120, 80, 210), (180, 150, 250)))):
        c.paint(c.rect(1, 1 + 4 * i, length, 3 + 4 * i), col, INK, light=light)
    return c


def picture_program(scale=1):
    """A program's window, for a user button whose program has no icon of its own."""
    c = Canvas(16, 16, scale=scale)
    c.paint(c.rect(0, 1, 15, 14), OFFWHITE, INK)
    c.paint(c.rect(1, 2, 14, 4), BLUE, light=BLUE_LIGHT, dark=BLUE_DARK)  # title bar
    c.paint(c.rect(1, 5, 14, 5), INK)
    c.paint(c.rect(12, 3, 13, 3), WHITE)                                  # close box
    c.paint(c.rect(3, 7, 10, 7) | c.rect(3, 9, 12, 9) | c.rect(3, 11, 8, 11), MGREY)
    return c


# ------------------------------------------------------------------------------------------ screen lock

def draw_padlock(c, s, opened):
    """A brass padlock in VGA colours; s scales the 32x32 design."""
    lift = 4.5 * s if opened else 0.0
    ring = c.arc(16 * s, 12.5 * s - lift, 5.0 * s, 8.8 * s, 180, 360)
    right = c.box(21.0 * s, 12 * s - lift, 24.8 * s, 16.5 * s)
    left = c.box(7.2 * s, 12 * s - lift, 11.0 * s, (16.5 * s) if not opened else 13.5 * s - lift + 1.5 * s)
    c.paint(ring | right | left, V_SILVER, V_BLACK, light=V_WHITE, dark=V_GREY)
    c.paint(c.box(5 * s, 15 * s, 27 * s, 31 * s), V_YELLOW, V_BLACK, light=V_WHITE, dark=V_OLIVE)
    if s >= 1:
        c.paint(c.ellipse(16, 21, 2.3) | c.box(15, 22, 17, 27), V_BLACK)
        c.paint(c.rect(7, 17, 24, 17), V_WHITE)
    else:
        c.paint(c.rect(7, 10, 8, 12), V_BLACK)


def draw_key(c, s):
    shaft = c.line(13 * s, 13 * s, 28.5 * s, 28.5 * s, 4.2 * s)
    bits = c.line(21 * s, 21 * s, 17 * s, 25 * s, 3.6 * s) | c.line(26 * s, 26 * s, 22.5 * s, 29.5 * s, 3.6 * s)
    c.paint(shaft | bits, V_YELLOW, V_BLACK)          # no bevel: it would look ragged on the diagonals
    bow = c.ellipse(9 * s, 9 * s, 7.5 * s) - c.ellipse(9 * s, 9 * s, 2.8 * s)
    c.paint(bow, V_YELLOW, V_BLACK, light=V_WHITE, dark=V_OLIVE)


def lock_screen_icon(draw, scale=1):
    """A 32x32 and a 16x16 design in the VGA palette, each drawn at scale pixels per design pixel."""
    images = []
    for n in (32, 16):
        c = Canvas(n, n, scale=scale)
        draw(c, n / 32)
        images.append((c, 4))
    return encode_ico(images)


def blend(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def gradient(stops, t):
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return blend(c0, c1, max(0.0, (t - t0) / (t1 - t0)))
    return stops[-1][1]


def picture_lockscreen(scale=1):
    """800x600 dusk landscape with the program's name; the button strip near (216..377, 496..553) is
    plain meadow so the buttons read well. Coordinates are those of the 800x600 design; scale device
    pixels make one design pixel."""
    W, H = 800, 600
    sky = [(0.0, (14, 22, 60)), (0.45, (48, 60, 128)), (0.78, (160, 116, 152)), (1.0, (252, 184, 124))]
    horizon = 430.0
    sun_x, sun_y, sun_r = 600.0, 392.0, 30.0

    def far(x):
        return 388 + 16 * math.sin(x / 97.0 + 1.0) + 9 * math.sin(x / 41.0 + 2.0)

    def mid(x):
        return 436 + 14 * math.sin(x / 140.0 + 0.5) + 6 * math.sin(x / 53.0 + 1.7)

    def near(x):
        return 472 + 10 * math.sin(x / 180.0 - 0.8) + 4 * math.sin(x / 70.0)

    layers = [(far, (112, 86, 136), (150, 112, 150)), (mid, (58, 86, 110), (74, 104, 120)),
              (near, (34, 68, 58), (20, 44, 40))]
    img = []
    for yd in range(H * scale):
        y = (yd + 0.5) / scale - 0.5          # the device pixel's centre in design pixels
        base = gradient(sky, min(1.0, y / horizon))
        row = []
        for xd in range(W * scale):
            x = (xd + 0.5) / scale - 0.5
            col = base
            d = math.hypot(x - sun_x, y - sun_y)
            if d < sun_r + 1:
                col = blend(col, (255, 232, 176), min(1.0, sun_r + 1 - d))
            else:
                col = blend(col, (255, 210, 150), 0.55 * math.exp(-(d - sun_r) / 70.0))
            for ridge, top, bottom in layers:
                ry = ridge(x)
                cover = min(1.0, max(0.0, (y + 1.0 / scale - ry) * scale))   # soft (anti-aliased) ridge line
                if cover > 0:
                    col = blend(col, gradient([(0.0, top), (1.0, bottom)], min(1.0, (y - ry) / (H - ry))), cover)
            row.append(col)
        img.append(row)

    def put(x, y, col, alpha=1.0):
        """Paint the design pixel (x, y): a scale-by-scale block of device pixels."""
        if 0 <= x < W and 0 <= y < H:
            for yd in range(y * scale, (y + 1) * scale):
                for xd in range(x * scale, (x + 1) * scale):
                    img[yd][xd] = blend(img[yd][xd], col, alpha)

    # Stars: a fixed linear congruential sequence, so every run places them alike.
    seed = 12345
    for _ in range(170):
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        x = seed % W
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        y = seed % 300
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        bright = (0.35 + 0.65 * (seed % 1000) / 1000.0) * (1.0 - y / 330.0)
        put(x, y, (255, 250, 230), bright)
        if seed % 7 == 0:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                put(x + dx, y + dy, (255, 250, 230), bright * 0.45)

    # Pine trees on the near hills, away from the button strip.
    for tx, th in ((34, 46), (58, 62), (88, 40), (132, 52), (566, 44), (590, 66), (618, 52), (700, 74),
                   (728, 56), (762, 68), (786, 48)):
        ground = int(near(tx)) + 6
        for y in range(ground - th, ground + 1):
            t = (y - (ground - th)) / float(th)
            tier = (t * 3.0) % 1.0                         # three stacked tiers of branches
            half = (0.18 + 0.82 * tier) * (0.3 + 0.7 * t) * th * 0.28
            if y > ground - 4:
                half = 2
            for x in range(int(tx - half), int(tx + half) + 1):
                put(x, y, (18, 36, 34))

    # The name and the state, in the pixel font scaled up, with a soft drop shadow.
    def words(s, scale, y0, colour):
        width = sum((len(FONT[ch][0]) + 1) * scale for ch in s) - scale
        x0 = (W - width) // 2
        for dx, dy, col, alpha in ((scale // 2, scale // 2, (0, 0, 20), 0.45), (0, 0, colour, 1.0)):
            x = x0
            for ch in s:
                for j, line in enumerate(FONT[ch]):
                    for i, cell in enumerate(line):
                        if cell == '#':
                            for yy in range(y0 + j * scale + dy, y0 + (j + 1) * scale + dy):
                                for xx in range(x + i * scale + dx, x + (i + 1) * scale + dx):
                                    put(xx, yy, col, alpha)
                x += (len(line) + 1) * scale
    words("Orvane", 12, 110, (250, 246, 236))
    words("Locked", 6, 222, (255, 214, 150))

    # Ordered (Bayer) dithering hides the banding of 5 bits per channel.
    bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
    rows = []
    for y in range(H * scale):
        brow = bayer[y & 3]
        out = []
        for x in range(W * scale):
            t = (brow[x & 3] + 0.5) / 16.0
            out.append(tuple(min(31, int(v * 31.0 / 255.0 + t)) for v in img[y][x]))
        rows.append(out)
    return encode_bmp16(rows, W * scale, H * scale)


# ------------------------------------------------------------------------------------------ browser toolbar

def toolbar_canvas(scale):
    return Canvas(24, 24, TOOLBAR, scale)


def picture_back(scale=1):
    c = toolbar_canvas(scale)
    c.paint(c.poly([(1, 12), (11, 2), (11, 8), (22, 8), (22, 16), (11, 16), (11, 22)]), CYAN, BLACK,
            light=CYAN_LIGHT, dark=CYAN_DARK)
    return c


def picture_forward(scale=1):
    c = toolbar_canvas(scale)
    c.paint(c.poly([(23, 12), (13, 2), (13, 8), (2, 8), (2, 16), (13, 16), (13, 22)]), CYAN, BLACK,
            light=CYAN_LIGHT, dark=CYAN_DARK)
    return c


def picture_stop(scale=1):
    c = toolbar_canvas(scale)
    c.paint(c.ellipse(12, 12, 10.5), RED, BLACK, light=RED_LIGHT, dark=RED_DARK)
    c.paint(c.line(7.5, 7.5, 16.5, 16.5, 3.0) | c.line(16.5, 7.5, 7.5, 16.5, 3.0), WHITE)
    return c


def picture_refresh(scale=1):
    c = toolbar_canvas(scale)
    sheet = c.poly([(3, 1), (15, 1), (21, 7), (21, 23), (3, 23)])
    c.paint(sheet, WHITE, BLACK)
    c.paint(c.poly([(15, 1), (15, 7), (21, 7)]), LGREY, BLACK)          # folded corner
    green = (0, 170, 40)
    cx, cy, r0, r1 = 12.0, 14.0, 3.6, 6.2
    # Two arcs chasing each other clockwise, each ending in an arrowhead.
    for a0, a1 in ((205, 290), (25, 110)):
        band = c.arc(cx, cy, r0, r1, a0, a1)
        a, t = math.radians(a1), math.radians(a1 + 48)
        head = c.poly([(cx + (r0 - 2.2) * math.cos(a), cy + (r0 - 2.2) * math.sin(a)),
                       (cx + (r1 + 2.2) * math.cos(a), cy + (r1 + 2.2) * math.sin(a)),
                       (cx + (r0 + r1) / 2 * math.cos(t), cy + (r0 + r1) / 2 * math.sin(t))])
        c.paint(band | head, green, BLACK, outer=True)
    return c


def picture_home(scale=1):
    c = toolbar_canvas(scale)
    c.paint(c.rect(5, 13, 18, 22), WHITE, BLACK)                        # walls
    c.paint(c.poly([(12, 5.5), (20, 13.5), (4, 13.5)]), WHITE)          # gable
    c.paint(c.rect(15, 1, 19, 9), RED, BLACK)                           # chimney, behind the roof
    c.paint(c.line(2.5, 14.5, 12, 5.0, 2.6) | c.line(12, 5.0, 21.5, 14.5, 2.6), YELLOW, BLACK, outer=True)
    c.paint(c.rect(10, 16, 14, 22), YELLOW, BLACK)                      # door
    c.paint(c.rect(13, 19, 13, 19), BLACK)
    return c


def picture_search(scale=1):
    c = toolbar_canvas(scale)
    globe = c.ellipse(10, 10, 8.5)
    c.paint(globe, (40, 100, 230), BLACK)
    land = (c.ellipse(6.5, 7, 3.5, 2.5) | c.ellipse(8, 11, 2, 3.5) | c.ellipse(14, 6, 2.5, 1.5)
            | c.ellipse(13.5, 13.5, 2.5, 3)) & c.ellipse(10, 10, 7.5)
    c.paint(land, (40, 190, 60))
    c.paint(c.line(16.5, 16.5, 22, 22, 3.6), RED, BLACK, light=RED_LIGHT)
    c.paint(c.arc(13, 13, 4.2, 6.2), LGREY, BLACK, light=WHITE)          # lens rim
    c.paint(c.rect(11, 10, 11, 11), WHITE)                              # glint on the glass
    return c


# ------------------------------------------------------------------------------------------ main

def draw_all():
    """Return {file name: bytes} for every picture."""
    files = {}
    for name, fn in (("fd.gif", picture_fd), ("hd.gif", picture_hd), ("cd.gif", picture_cd),
                     ("control.gif", picture_control), ("systeminfo.gif", picture_systeminfo),
                     ("dos.gif", picture_dos), ("telnet.gif", picture_telnet),
                     ("paintbrush.gif", picture_paintbrush), ("exit.gif", picture_exit)):
        files[name] = encode_gif(fn())
        files[name.replace(".gif", "@2x.gif")] = encode_gif(fn(2))
    # Every picture the windows show is also drawn at twice the size ("name@2x.ext"), for screens of two
    # device pixels to a pixel.
    files["lock.ico"] = picture_lock_ico()
    files["lock@2x.ico"] = picture_lock_ico(2)
    files["desk.ico"] = encode_ico([(draw_desk(n), 8) for n in (16, 32, 48)])
    files["desk@2x.ico"] = encode_ico([(draw_desk(2 * n), 8) for n in (16, 32, 48)])
    files["desk.png"] = encode_png(draw_desk(48))
    files.update(app_icons())
    for name, fn in (("eye.ico", picture_eye), ("wastebin.ico", picture_wastebin), ("bulb.ico", picture_bulb),
                     ("shuttle.ico", picture_shuttle), ("addplus.ico", picture_addplus),
                     ("bars16.ico", picture_bars16)):
        files[name] = encode_ico([(fn(), 8)])
        files[name.replace(".ico", "@2x.ico")] = encode_ico([(fn(2), 8)])
    files["program.png"] = encode_png(picture_program())
    files["program@2x.png"] = encode_png(picture_program(2))
    files["lockscreen.bmp"] = picture_lockscreen()
    files["lockscreen@2x.bmp"] = picture_lockscreen(2)
    for name, draw in (("padlock_closed.ico", lambda c, s: draw_padlock(c, s, False)),
                       ("padlock_open.ico", lambda c, s: draw_padlock(c, s, True)), ("key.ico", draw_key)):
        files[name] = lock_screen_icon(draw)
        files[name.replace(".ico", "@2x.ico")] = lock_screen_icon(draw, 2)
    for name, fn in (("back.bmp", picture_back), ("forward.bmp", picture_forward), ("stop.bmp", picture_stop),
                     ("refresh.bmp", picture_refresh), ("home.bmp", picture_home), ("search.bmp", picture_search)):
        files[name] = encode_bmp24(fn())
        # Twice the size, for screens of two device pixels to a pixel.
        files[name.replace(".bmp", "@2x.bmp")] = encode_bmp24(fn(2))
    files["README"] = (b"These pictures are generated by tools/draw_pictures.py; do not edit them by hand.\n"
                       b"To redraw them, change the script and run: python3 tools/draw_pictures.py\n")
    return files


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(here, os.pardir, "resources", "pictures")
    os.makedirs(out_dir, exist_ok=True)
    for name, data in sorted(draw_all().items()):
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
