#!/usr/bin/env python3
"""Redraws the pictures into a temporary folder, then checks that they match the committed files
byte for byte and that each file has the format, size and depth the program relies on."""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir))
PICTURES = os.path.join(ROOT, "resources", "pictures")
SCRIPT = os.path.join(ROOT, "tools", "draw_pictures.py")

GIFS = {"fd.gif": (35, 30), "hd.gif": (34, 17), "cd.gif": (34, 33), "control.gif": (35, 30),
        "systeminfo.gif": (35, 34), "dos.gif": (33, 34), "telnet.gif": (40, 34),
        "paintbrush.gif": (40, 37), "exit.gif": (40, 48)}
# name: [(size, bits per pixel or None for any), ...], required total file size or None
ICOS = {"lock.ico": ([(32, 4), (16, 4)], 1078), "padlock_closed.ico": ([(32, 4), (16, 4)], 1078),
        "padlock_open.ico": ([(32, 4), (16, 4)], 1078), "key.ico": ([(32, 4), (16, 4)], 1078),
        "desk.ico": ([(16, None), (32, None), (48, None)], None), "eye.ico": ([(32, None)], None),
        "wastebin.ico": ([(32, None)], None), "bulb.ico": ([(32, None)], None),
        "shuttle.ico": ([(32, None)], None), "addplus.ico": ([(32, None)], None),
        "bars16.ico": ([(16, None)], None)}
TOOLBAR = ["back.bmp", "forward.bmp", "stop.bmp", "refresh.bmp", "home.bmp", "search.bmp"]
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
       (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
       (255, 0, 255), (0, 255, 255), (255, 255, 255)]


def read(name, folder=PICTURES):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def lzw_decode(data, min_bits):
    """Independent GIF LZW decoder, to prove the encoder's output reads back."""
    clear, end = 1 << min_bits, (1 << min_bits) + 1
    pos, width, out, prev, table = 0, min_bits + 1, [], None, []
    while pos + width <= len(data) * 8:
        code = (int.from_bytes(data[pos // 8:pos // 8 + 3], "little") >> (pos % 8)) & ((1 << width) - 1)
        pos += width
        if code == clear:
            table, width, prev = [[i] for i in range(clear)] + [None, None], min_bits + 1, None
            continue
        if code == end:
            return out
        if prev is None:
            entry = table[code]
        else:
            entry = table[code] if code < len(table) else table[prev] + [table[prev][0]]
            table.append(table[prev] + [entry[0]])
        out += entry
        prev = code
        if len(table) == (1 << width) and width < 12:
            width += 1
    raise ValueError("no end code")


def gif_pixels(data):
    w, h, packed = struct.unpack("<HHB", data[6:11])
    pos = 13 + (3 << ((packed & 7) + 1)) * (packed >> 7)
    transparent = None
    while data[pos] == 0x21:                                  # extensions
        if data[pos + 1] == 0xF9 and data[pos + 3] & 1:
            transparent = data[pos + 6]
        pos += 2
        while data[pos]:
            pos += data[pos] + 1
        pos += 1
    assert data[pos] == 0x2C, "image descriptor expected"
    min_bits, pos, stream = data[pos + 10], pos + 11, bytearray()
    while data[pos]:
        stream += data[pos + 1:pos + 1 + data[pos]]
        pos += data[pos] + 1
    return w, h, transparent, lzw_decode(bytes(stream), min_bits)


class Checks:
    def __init__(self):
        self.passed = self.failed = 0

    def group(self, title, fn):
        errors = []

        def expect(ok, what):
            if ok:
                self.passed += 1
            else:
                self.failed += 1
                errors.append(what)
        try:
            fn(expect)
        except Exception as e:  # a malformed file must fail the group, not stop the run
            expect(False, "%s: %s" % (type(e).__name__, e))
        print(("ok   " if not errors else "FAIL ") + title + ("" if not errors else ": " + "; ".join(errors)))


def check_identical(expect):
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([sys.executable, SCRIPT, tmp], check=True)
        fresh = sorted(os.listdir(tmp))
        expect(fresh == sorted(os.listdir(PICTURES)), "file list differs from the committed one")
        for name in fresh:
            expect(os.path.exists(os.path.join(PICTURES, name)) and read(name, tmp) == read(name),
                   name + " differs from a fresh drawing")


def check_gifs(expect):
    # Each also drawn at twice the size for a device pixel ratio of 2.
    doubled = {name.replace(".gif", "@2x.gif"): (w * 2, h * 2) for name, (w, h) in GIFS.items()}
    for name, size in list(GIFS.items()) + list(doubled.items()):
        data = read(name)
        expect(data[:6] in (b"GIF87a", b"GIF89a") and data[-1:] == b";", name + " is not a GIF")
        w, h, transparent, pixels = gif_pixels(data)
        expect((w, h) == size, "%s is %dx%d" % (name, w, h))
        expect(len(pixels) == w * h, name + " decodes to the wrong pixel count")
        expect(transparent is not None and transparent in pixels, name + " has no transparent background")


def doubled_icos():
    """Each icon also drawn at twice the size for a device pixel ratio of 2: the same images, each twice
    as wide and in the same depth."""
    return {name.replace(".ico", "@2x.ico"): ([(size * 2, bpp) for size, bpp in images], None)
            for name, (images, total) in ICOS.items()}


def check_icos(expect):
    for name, (images, total) in list(ICOS.items()) + list(doubled_icos().items()):
        data = read(name)
        reserved, kind, count = struct.unpack("<HHH", data[:6])
        expect((reserved, kind, count) == (0, 1, len(images)), name + " has a wrong icon header")
        if total is not None:
            expect(len(data) == total, "%s is %d bytes, not %d" % (name, len(data), total))
        end = 6 + 16 * count
        for i, (size, bpp) in enumerate(images):
            w, h, _, _, planes, bits, length, offset = struct.unpack("<BBBBHHII", data[6 + 16 * i:22 + 16 * i])
            hdr, bw, bh, _, bbits = struct.unpack("<IiiHH", data[offset:offset + 16])
            expect((w, h, bw, bh, hdr) == (size, size, size, 2 * size, 40),
                   "%s image %d is not %dx%d with a doubled bitmap height" % (name, i, size, size))
            expect(bpp is None or bits == bbits == bpp, "%s image %d is not %s bits" % (name, i, bpp))
            row = lambda b: ((size * b + 31) // 32) * 4
            palette = 4 * (1 << bbits) if bbits <= 8 else 0
            expect(length == 40 + palette + size * (row(bbits) + row(1)) and offset == end,
                   "%s image %d has a wrong length or offset" % (name, i))
            if bpp == 4:
                pal = [tuple(data[offset + 40 + 4 * k:offset + 43 + 4 * k][::-1]) for k in range(16)]
                expect(pal == VGA, "%s image %d does not use the VGA palette" % (name, i))
            end = offset + length
        expect(end == len(data), name + " has trailing or missing bytes")


def bmp_header(data):
    magic, size, _, _, offset = struct.unpack("<2sIHHI", data[:14])
    hdr, w, h, planes, bits, compression = struct.unpack("<IiiHHI", data[14:34])
    return magic, size, offset, hdr, w, h, bits, compression


def check_bmps(expect):
    data = read("lockscreen.bmp")
    expect(len(data) == 960054, "lockscreen.bmp is %d bytes" % len(data))
    expect(bmp_header(data) == (b"BM", 960054, 54, 40, 800, 600, 16, 0),
           "lockscreen.bmp is not an 800x600 16-bit uncompressed bitmap")
    data = read("lockscreen@2x.bmp")
    expect(bmp_header(data) == (b"BM", 3840054, 54, 40, 1600, 1200, 16, 0) and len(data) == 3840054,
           "lockscreen@2x.bmp is not a 1600x1200 16-bit uncompressed bitmap")
    for name in TOOLBAR:
        # Each also drawn at twice the size for a device pixel ratio of 2.
        for file, size in ((name, 24), (name.replace(".bmp", "@2x.bmp"), 48)):
            data = read(file)
            expect(bmp_header(data) == (b"BM", len(data), 54, 40, size, size, 24, 0) and
                   len(data) == 54 + size * size * 3,
                   "%s is not a %dx%d 24-bit bitmap" % (file, size, size))
            expect(data[54:57] == bytes((191, 191, 191)), file + " does not sit on the toolbar grey")


PNGS = {"desk.png": 48, "orvane_128.png": 128, "orvane_256.png": 256,
        "program.png": 16, "program@2x.png": 32}


def check_pngs(expect):
    for name, size in PNGS.items():
        data = read(name)
        expect(data[:8] == b"\x89PNG\r\n\x1a\n", name + " has no PNG signature")
        pos, chunks = 8, {}
        while pos < len(data):
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 8:pos + 8 + length]
            expect(struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0] == zlib.crc32(kind + body),
                   "%s chunk %s has a bad CRC" % (name, kind))
            chunks[kind] = chunks.get(kind, b"") + body
            pos += 12 + length
        w, h, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
        expect((w, h, depth, colour) == (size, size, 8, 6), "%s is not %dx%d RGBA" % (name, size, size))
        expect(len(zlib.decompress(chunks[b"IDAT"])) == size * (1 + size * 4),
               name + " pixel data has a wrong size")
        expect(b"IEND" in chunks, name + " has no end chunk")


def main():
    checks = Checks()
    checks.group("redrawn files are byte-identical to resources/pictures", check_identical)
    checks.group("launcher GIFs at 1x and 2x: sizes, transparency, LZW data", check_gifs)
    checks.group("icons at 1x and 2x: image sizes, bit depths, exact file sizes", check_icos)
    checks.group("bitmaps: lock screen 800x600x16 and 1600x1200x16, toolbar 24x24x24 and 48x48x24", check_bmps)
    checks.group("PNGs: desk 48x48, the application icons, program 16x16 and 32x32, RGBA, valid chunks", check_pngs)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
