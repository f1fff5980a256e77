#!/usr/bin/env python3
"""Procedural textures of the house, written as PNG files with the standard library only.

    texgen.py OUT_DIR

    texgen.py --icon FILE.png

Writes dinding.png (plaster), lantai.png (floor boards), plafon.png (ceiling), kayu.png (wood),
kain.png (bed cloth) and foto-0.png ... foto-3.png, the four quarters of the old photo (0 top
left, 1 top right, 2 bottom left, 3 bottom right). With --icon, writes the game's 256x256 icon
instead: a pale ghost's face with long black hair in a dark doorway. The same run gives the same
files.
"""
import math
import os
import random
import struct
import sys
import zlib

SIZE = 128


def png(path, pixels, w, h):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    tmp = path + ".part"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def noise_grid(rng, n):
    return [[rng.random() for _ in range(n + 1)] for _ in range(n + 1)]


def smooth(grid, n, x, y):
    """Value noise that tiles: x, y in [0, 1)."""
    gx, gy = x * n, y * n
    x0, y0 = int(gx) % n, int(gy) % n
    fx, fy = gx - int(gx), gy - int(gy)
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
    x1, y1 = (x0 + 1) % n, (y0 + 1) % n
    a = grid[y0][x0] + (grid[y0][x1] - grid[y0][x0]) * fx
    b = grid[y1][x0] + (grid[y1][x1] - grid[y1][x0]) * fx
    return a + (b - a) * fy


def image(shade):
    px = []
    for y in range(SIZE):
        for x in range(SIZE):
            r, g, b = shade(x / SIZE, y / SIZE)
            px += [max(0, min(255, int(c))) for c in (r, g, b)]
    return px


def icon(path):
    n = 256

    def shade(u, v):
        dx, dy = u - 0.5, v - 0.45
        door = abs(u - 0.5) < 0.36 and v > 0.08
        face = dx * dx / 0.02 + dy * dy / 0.035 < 1
        hair = dx * dx / 0.06 + (v - 0.55) ** 2 / 0.2 < 1
        eye = abs(abs(dx) - 0.065) < 0.03 and abs(dy + 0.02) < 0.018
        mouth = abs(dx) < 0.03 and abs(dy - 0.1) < 0.025
        if face:
            return (25, 5, 5) if eye or mouth else (225, 225, 215)
        if hair:
            return (12, 10, 14)
        if door:
            return (40, 30, 45)
        return (110, 20, 20)

    px = []
    for y in range(n):
        for x in range(n):
            px += shade(x / n, y / n)
    png(path, px, n, n)


def main():
    if sys.argv[1] == "--icon":
        icon(sys.argv[2])
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(1000)
    coarse, fine = noise_grid(rng, 4), noise_grid(rng, 16)

    def plaster(x, y):
        n = 0.6 * smooth(coarse, 4, x, y) + 0.4 * smooth(fine, 16, x, y)
        stain = max(0.0, smooth(coarse, 4, y, x) - 0.6) * 1.5
        v = 150 + 60 * n - 90 * stain
        return v, v * 0.95, v * 0.85

    def boards(x, y):
        plank = int(y * 6)
        grain = smooth(fine, 16, (x * 0.25 + plank * 0.37) % 1.0, (y * 4) % 1.0)
        seam = 0.45 if (y * 6) % 1.0 < 0.05 else 1.0
        v = (90 + 50 * grain + 12 * math.sin(x * 60 + plank)) * seam
        return v * 1.1, v * 0.8, v * 0.55

    def ceiling(x, y):
        n = smooth(fine, 16, x, y)
        v = 120 + 30 * n
        return v, v, v * 0.95

    def wood(x, y):
        ring = math.sin((x * 40 + 6 * smooth(coarse, 4, x, y)) * 1.3)
        v = 100 + 35 * ring + 25 * smooth(fine, 16, x, y)
        return v * 1.05, v * 0.72, v * 0.45

    def cloth(x, y):
        weave = 0.9 + 0.1 * ((int(x * 64) + int(y * 64)) % 2)
        v = (190 + 40 * smooth(fine, 16, x, y)) * weave
        return v, v * 0.93, v * 0.86

    for name, shade in (("dinding", plaster), ("lantai", boards), ("plafon", ceiling), ("kayu", wood),
                        ("kain", cloth)):
        png(os.path.join(out, name + ".png"), image(shade), SIZE, SIZE)

    # The old photo, a sepia portrait of a woman with long hair, cut in four.
    def photo(u, v):
        dx, dy = u - 0.5, v - 0.42
        face = dx * dx / 0.018 + dy * dy / 0.03 < 1
        hair = dx * dx / 0.05 + (v - 0.5) ** 2 / 0.16 < 1 and not face
        body = v > 0.72 and abs(dx) < 0.3 + (v - 0.72)
        eye = (abs(abs(dx) - 0.06) < 0.025 and abs(dy + 0.03) < 0.015)
        tone = 170 - 60 * ((u - 0.5) ** 2 + (v - 0.5) ** 2)
        if hair or body:
            tone = 45
        if face:
            tone = 200 - 40 * dy
        if face and eye:
            tone = 30
        tone *= 0.85 + 0.15 * smooth(fine, 16, u, v)
        return tone * 1.0, tone * 0.82, tone * 0.6

    half = SIZE
    for q in range(4):
        ox, oy = (q % 2) * 0.5, (q // 2) * 0.5
        px = []
        for y in range(half):
            for x in range(half):
                r, g, b = photo(ox + x / half * 0.5, oy + y / half * 0.5)
                px += [max(0, min(255, int(c))) for c in (r, g, b)]
        png(os.path.join(out, "foto-%d.png" % q), px, half, half)


if __name__ == "__main__":
    main()
