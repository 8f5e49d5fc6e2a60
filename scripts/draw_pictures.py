#!/usr/bin/env python3
"""Draws the bundle's toolbar, list and About pictures into resources/.

Shapes are rasterised here with 4x4 supersampling and written as PNG; ffmpeg converts the
TIFF and JPEG ones. Run from the repository root: python3 scripts/draw_pictures.py
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")
SS = 4  # supersampling factor per axis


class Canvas:
    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[list(background) for _ in range(w)] for _ in range(h)]

    def shape(self, inside, colour):
        """Blends colour over every pixel by the share of its subsamples for which inside(x, y) holds."""
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, hits / (SS * SS))

    def blend(self, x, y, colour, coverage):
        r, g, b, a = colour
        a = a / 255.0 * coverage
        dr, dg, db, da = self.px[y][x]
        da /= 255.0
        oa = a + da * (1 - a)
        if oa == 0:
            return
        mix = lambda s, d: (s * a + d * da * (1 - a)) / oa
        self.px[y][x] = [round(mix(r, dr)), round(mix(g, dg)), round(mix(b, db)), round(oa * 255)]

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = [round(top[i] + (bottom[i] - top[i]) * t) for i in range(3)] + [255]
            for x in range(self.w):
                self.px[y][x] = list(c)

    def png(self, path, opaque=False):
        raw = b""
        for row in self.px:
            raw += b"\x00" + b"".join(bytes(p[:3] if opaque else p) for p in row)
        chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        colour_type = 2 if opaque else 6
        data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, colour_type, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(data)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def segment(x0, y0, x1, y1, width):
    def inside(x, y):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def question_mark(c, cx, cy, s, colour):
    """A question mark s pixels high centred on (cx, cy)."""
    top = cy - s / 2
    c.shape(lambda x, y: ring(cx, top + s * 0.27, s * 0.27, s * 0.12)(x, y) and not (x < cx and y > top + s * 0.3),
            colour)
    c.shape(segment(cx + s * 0.05, top + s * 0.5, cx, top + s * 0.68, s * 0.12), colour)
    c.shape(circle(cx, top + s * 0.9, s * 0.08), colour)


def arrow(c, down, colour):
    y_tip, y_base, y_end = (28, 16, 4) if down else (4, 16, 28)
    c.shape(polygon([(16, y_tip), (5, y_base), (27, y_base)]), colour)
    c.shape(rect(12, min(y_base, y_end), 20, max(y_base, y_end)), colour)


def main():
    os.makedirs(OUT, exist_ok=True)
    pngs = {}

    sel = Canvas(64, 20)
    sel.gradient((104, 160, 232), (40, 100, 200))
    pngs["LibrarySelection"] = (sel, True)
    gray = Canvas(64, 20)
    gray.gradient((176, 184, 198), (132, 142, 158))
    pngs["LibrarySelectionGray"] = (gray, True)

    delete = Canvas(32, 32)
    delete.shape(circle(16, 16, 14), (210, 48, 40, 255))
    delete.shape(segment(10, 10, 22, 22, 4), (255, 255, 255, 255))
    delete.shape(segment(22, 10, 10, 22, 4), (255, 255, 255, 255))
    pngs["Delete"] = (delete, False)

    up = Canvas(32, 32)
    arrow(up, False, (46, 120, 210, 255))
    pngs["Up"] = (up, False)
    down = Canvas(32, 32)
    arrow(down, True, (46, 120, 210, 255))
    pngs["Down"] = (down, False)

    opn = Canvas(32, 32)
    opn.shape(polygon([(3, 8), (12, 8), (15, 11), (29, 11), (29, 27), (3, 27)]), (222, 170, 60, 255))
    opn.shape(rect(3, 14, 29, 27), (240, 196, 90, 255))
    opn.shape(rect(14, 15, 18, 26), (255, 255, 255, 255))
    opn.shape(rect(11, 18.5, 21, 22.5), (255, 255, 255, 255))
    pngs["Open"] = (opn, False)

    save = Canvas(32, 32)
    save.shape(polygon([(4, 4), (24, 4), (28, 8), (28, 28), (4, 28)]), (60, 70, 90, 255))
    save.shape(rect(9, 4, 22, 12), (200, 205, 215, 255))
    save.shape(rect(8, 17, 24, 28), (245, 245, 245, 255))
    for y in (20, 23, 26):
        save.shape(segment(10, y, 22, y, 1.2), (60, 70, 90, 255))
    pngs["Save"] = (save, False)

    question = Canvas(32, 32, (255, 255, 255, 255))
    question.shape(circle(16, 16, 15), (250, 200, 40, 255))
    question_mark(question, 16, 16, 22, (60, 40, 0, 255))
    pngs["Question"] = (question, True)
    qmask = Canvas(32, 32, (0, 0, 0, 255))
    qmask.shape(circle(16, 16, 15), (255, 255, 255, 255))
    pngs["Question_Mask"] = (qmask, True)

    inspect = Canvas(32, 32)
    inspect.shape(ring(13, 13, 10, 3), (70, 80, 100, 255))
    inspect.shape(circle(13, 13, 7.2), (200, 225, 250, 200))
    inspect.shape(segment(20, 20, 28, 28, 5), (70, 80, 100, 255))
    pngs["Inspect"] = (inspect, False)

    about = Canvas(64, 64, (255, 255, 255, 255))
    about.shape(circle(32, 32, 30), (40, 100, 200, 255))
    for i, x in enumerate((16, 26, 38, 48)):
        about.shape(rect(x - 3, 18 + (i % 2) * 6, x + 3, 46 - (i % 2) * 6), (255, 255, 255, 255))
    about.shape(segment(12, 32, 52, 32, 3), (250, 200, 40, 255))
    pngs["about"] = (about, True)
    amask = Canvas(64, 64, (0, 0, 0, 255))
    amask.shape(circle(32, 32, 30), (255, 255, 255, 255))
    pngs["aboutmask"] = (amask, True)

    converted = {"LibrarySelection": "tif", "LibrarySelectionGray": "tif", "about": "jpg", "aboutmask": "jpg"}
    with tempfile.TemporaryDirectory() as tmp:
        for name, (canvas, opaque) in pngs.items():
            ext = converted.get(name)
            if ext is None:
                canvas.png(os.path.join(OUT, name + ".png"))
                continue
            source = os.path.join(tmp, name + ".png")
            canvas.png(source, opaque=True)
            target = os.path.join(OUT, name + "." + ext)
            extra = ["-compression_algo", "deflate"] if ext == "tif" else ["-q:v", "2"]
            subprocess.run(["ffmpeg", "-v", "error", "-y", "-i", source, "-frames:v", "1"] + extra
                           + (["-pix_fmt", "rgb24"] if ext == "tif" else ["-pix_fmt", "yuvj444p"]) + [target],
                           check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
