#!/usr/bin/env python3
"""Procedural textures of the forest, written as PNG files with the standard library only.

    hutan.py OUT_DIR

Writes, each tiling on both axes:
  tanah-hutan.png   the forest floor: dark earth, fallen leaves, twigs and moss
  jalan-setapak.png a beaten path: packed pale earth with pebbles and ruts along its length (v)
  kulit-kayu.png    bark: furrows running up the trunk (v)
  daun.png          overlapping leaves
  nisan.png         weathered grave stone with lichen and stains
  kain-putih.png    dirty white cloth
  papan-lapuk.png   old rotten planks of the old house, lying along u
  kerikil.png       the railway's gravel
  figur.png         the palette of the figures' colours, one 32-pixel cell per entry of
                    tools/meshgen/meshgen.py's PALETTE (256 x 256)
The same run gives the same files.
"""
import math
import os
import random
import sys

sys.dont_write_bytecode = True  # the imports below leave no cache in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "meshgen"))
from texgen import noise_grid, png, smooth  # noqa: E402
import meshgen  # noqa: E402  the palette's cells

SIZE = 128


class Canvas:
    """Float RGB pixels that wrap at the edges, so stamped shapes tile."""

    def __init__(self, size, shade):
        self.n = size
        self.px = [list(shade(x / size, y / size)) for y in range(size) for x in range(size)]

    def blend(self, x, y, colour, a):
        i = (y % self.n) * self.n + (x % self.n)
        p = self.px[i]
        for k in range(3):
            p[k] += (colour[k] - p[k]) * a

    def ellipse(self, cx, cy, rx, ry, angle, colour, shade_edge=0.35):
        """A filled ellipse (a leaf, a stone) in pixels, darker towards its rim."""
        ca, sa = math.cos(angle), math.sin(angle)
        r = int(max(rx, ry)) + 1
        for dy in range(-r, r + 1):
            for dx in range(-r, r + 1):
                u = (dx * ca + dy * sa) / rx
                v = (-dx * sa + dy * ca) / ry
                d = u * u + v * v
                if d <= 1:
                    k = 1 - shade_edge * d
                    self.blend(int(cx) + dx, int(cy) + dy, [c * k for c in colour], 0.95)

    def line(self, x0, y0, x1, y1, colour, a=0.8):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(steps + 1):
            f = i / steps
            self.blend(int(round(x0 + (x1 - x0) * f)), int(round(y0 + (y1 - y0) * f)), colour, a)

    def bytes(self):
        return [max(0, min(255, int(c))) for p in self.px for c in p]


def write(out, name, canvas):
    png(os.path.join(out, name + ".png"), canvas.bytes(), canvas.n, canvas.n)


def cells(rng, n):
    """Jittered points on an n x n grid, for stones that tile."""
    return [[(i + 0.15 + 0.7 * rng.random(), j + 0.15 + 0.7 * rng.random()) for i in range(n)]
            for j in range(n)]


def nearest_two(points, n, x, y):
    """Distances (in cells) from (x, y) in [0, 1) to the nearest and second nearest point."""
    gx, gy = x * n, y * n
    ix, iy = int(gx), int(gy)
    best = [9.0, 9.0]
    for j in range(iy - 1, iy + 2):
        for i in range(ix - 1, ix + 2):
            px, py = points[j % n][i % n]
            px += i - i % n
            py += j - j % n
            d = math.hypot(px - gx, py - gy)
            if d < best[0]:
                best = [d, best[0]]
            elif d < best[1]:
                best[1] = d
    return best


def main(out):
    os.makedirs(out, exist_ok=True)
    rng = random.Random(2000)
    coarse, mid, fine = noise_grid(rng, 4), noise_grid(rng, 8), noise_grid(rng, 32)

    def fbm(x, y):
        return 0.5 * smooth(coarse, 4, x, y) + 0.3 * smooth(mid, 8, x, y) + 0.2 * smooth(fine, 32, x, y)

    # The forest floor: dark earth under fallen leaves and twigs, a few patches of moss.
    def earth(x, y):
        n = fbm(x, y)
        v = 45 + 40 * n
        return v * 1.05, v * 0.8, v * 0.58

    floor = Canvas(SIZE, earth)
    for _ in range(18):  # moss
        cx, cy = rng.random() * SIZE, rng.random() * SIZE
        floor.ellipse(cx, cy, 6 + 6 * rng.random(), 4 + 4 * rng.random(), rng.random() * 3,
                      (30, 45 + 15 * rng.random(), 22), shade_edge=0.1)
    for _ in range(260):  # fallen leaves
        tone = rng.random()
        colour = (55 + 40 * tone, 38 + 25 * tone, 20 + 10 * tone)
        floor.ellipse(rng.random() * SIZE, rng.random() * SIZE, 2 + 1.5 * rng.random(),
                      1.2 + rng.random(), rng.random() * 3.2, colour)
    for _ in range(22):  # twigs
        x0, y0 = rng.random() * SIZE, rng.random() * SIZE
        a, l = rng.random() * 6.3, 6 + 10 * rng.random()
        floor.line(x0, y0, x0 + l * math.cos(a), y0 + l * math.sin(a), (35, 24, 14))
    write(out, "tanah-hutan", floor)

    # A beaten path: paler packed earth, ruts along v, pebbles.
    def packed(x, y):
        n = 0.6 * smooth(mid, 8, x, y) + 0.4 * smooth(fine, 32, x, y)
        rut = 0.5 + 0.5 * math.cos(2 * math.pi * (2 * x + 0.15 * smooth(coarse, 4, x, y)))
        v = 75 + 30 * n - 15 * rut
        return v * 1.05, v * 0.88, v * 0.66

    path = Canvas(SIZE, packed)
    for _ in range(140):
        g = 75 + 45 * rng.random()
        path.ellipse(rng.random() * SIZE, rng.random() * SIZE, 1 + 1.6 * rng.random(),
                     0.8 + 1.2 * rng.random(), rng.random() * 3, (g, g * 0.96, g * 0.9))
    write(out, "jalan-setapak", path)

    # Bark: furrows running up the trunk, broken now and then across.
    def bark(x, y):
        wander = 0.08 * smooth(coarse, 4, x, y) + 0.03 * smooth(mid, 8, x, y)
        ridge = abs(math.sin(math.pi * 10 * (x + wander)))
        crack = 1.0 if smooth(mid, 8, x * 1.0, (y * 3) % 1.0) > 0.78 else 0.0
        v = 30 + 55 * ridge ** 0.6 + 15 * smooth(fine, 32, x, y) - 20 * crack * (1 - ridge)
        return v * 1.0, v * 0.8, v * 0.62

    write(out, "kulit-kayu", Canvas(SIZE, bark))

    # Leaves: dark gaps between them, many overlapping leaves in greens.
    leaves = Canvas(SIZE, lambda x, y: (10, 20 + 10 * fbm(x, y), 8))
    for _ in range(420):
        tone = rng.random()
        colour = (25 + 35 * tone, 60 + 70 * tone, 20 + 25 * tone)
        if rng.random() < 0.08:  # a yellowing one
            colour = (95, 100, 30)
        leaves.ellipse(rng.random() * SIZE, rng.random() * SIZE, 4 + 3 * rng.random(),
                       1.8 + 1.2 * rng.random(), rng.random() * 3.2, colour, shade_edge=0.5)
    write(out, "daun", leaves)

    # Grave stone: grey, pitted, streaked by rain from the top, lichen.
    def stone(x, y):
        n = fbm(x, y)
        pit = 1.0 if smooth(fine, 32, x, y) < 0.18 else 0.0
        streak = max(0.0, smooth(mid, 8, x, 0.37) - 0.5) * 2.2 * (0.4 + 0.6 * smooth(coarse, 4, x, y))
        v = 118 + 55 * n - 35 * pit - 45 * streak
        return v * 0.97, v, v * 0.98

    grave = Canvas(SIZE, stone)
    for _ in range(30):
        grave.ellipse(rng.random() * SIZE, rng.random() * SIZE, 1.5 + 3 * rng.random(),
                      1.5 + 2.5 * rng.random(), 0, (120, 125, 70), shade_edge=0.2)
    for _ in range(4):  # cracks
        x0, y0 = rng.random() * SIZE, rng.random() * SIZE
        for _ in range(5):
            x1, y1 = x0 + rng.uniform(-8, 8), y0 + rng.uniform(3, 9)
            grave.line(x0, y0, x1, y1, (55, 55, 55), 0.7)
            x0, y0 = x1, y1
    write(out, "nisan", grave)

    # Dirty white cloth: a plain weave, soft folds, stains of earth.
    def cloth(x, y):
        weave = 0.92 + 0.08 * ((int(x * 96) + int(y * 96)) % 2)
        fold = 0.9 + 0.1 * math.sin(2 * math.pi * (3 * x + 0.4 * smooth(coarse, 4, x, y)))
        stain = max(0.0, fbm(x, y) - 0.55) * 2.4
        v = (215 + 25 * smooth(fine, 32, x, y)) * weave * fold
        return v * (1 - 0.35 * stain), v * (1 - 0.42 * stain), v * (1 - 0.55 * stain)

    write(out, "kain-putih", Canvas(SIZE, cloth))

    # Old rotten planks: grey-brown boards along u with dark gaps, rot and nails.
    def planks(x, y):
        board = int(y * 5)
        within = (y * 5) % 1.0
        grain = smooth(fine, 32, (x + board * 0.31) % 1.0, (within * 0.2 + board * 0.2) % 1.0)
        rot = max(0.0, smooth(mid, 8, (x + 0.5 * board / 5) % 1.0, y) - 0.6) * 2.5
        gap = 0.25 if within < 0.06 or within > 0.96 else 1.0
        v = (70 + 45 * grain + 12 * math.sin(2 * math.pi * 8 * x + board)) * gap * (1 - 0.55 * rot)
        return v * 1.02, v * 0.88, v * 0.72

    boards = Canvas(SIZE, planks)
    for b in range(5):
        for x in (0.07, 0.57):
            boards.ellipse(x * SIZE, (b + 0.5) * SIZE / 5, 1.2, 1.2, 0, (40, 34, 30), 0.1)
    write(out, "papan-lapuk", boards)

    # Gravel: grey stones, each a cell of jittered points, shaded towards its edges.
    stones = cells(rng, 12)
    tints = [[0.75 + 0.4 * rng.random() for _ in range(12)] for _ in range(12)]

    def gravel(x, y):
        d0, d1 = nearest_two(stones, 12, x, y)
        edge = min(1.0, (d1 - d0) * 4)
        gx, gy = int(x * 12), int(y * 12)
        tint = tints[gy % 12][gx % 12] * (0.9 + 0.2 * smooth(fine, 32, x, y))
        v = (40 + 95 * edge) * tint
        return v, v * 0.97, v * 0.93

    write(out, "kerikil", Canvas(SIZE, gravel))

    figures(out, rng)


def figures(out, rng):
    """The figures' palette: a cell for each entry of meshgen.PALETTE, drawn with a little of
    its material (weave, checks, strands), the rest of the image dark grey."""
    n, grid = 256, meshgen.PALETTE_GRID
    size = n // grid
    fine = noise_grid(rng, 16)
    colours = {
        "baju": (228, 226, 214), "sarung": None, "kulit": (150, 100, 70), "peci": (22, 20, 24),
        "jubah": (205, 200, 186), "rambut": (14, 12, 16), "pucat": (214, 210, 200),
        "mata": (70, 8, 10), "gamis": (38, 48, 88), "jilbab": (222, 208, 178),
        "tanah": (78, 56, 38), "batu": (128, 130, 126), "sampul": (28, 78, 42),
        "kertas": (226, 216, 188), "besi": (98, 72, 58), "bantalan": (78, 62, 48),
        "emas": (200, 160, 60), "kulit-muda": (196, 150, 118),
    }
    assert set(colours) == set(meshgen.PALETTE), "a palette cell without a colour"
    by_cell = {meshgen.PALETTE[k]: k for k in colours}

    def shade(x, y):
        col, row = int(x * grid), int(y * grid)
        name = by_cell.get(row * grid + col)
        u, v = x * grid - col, y * grid - row
        grain = 0.9 + 0.2 * smooth(fine, 16, x, y)
        if name is None:
            return (60, 60, 60)
        if name == "sarung":  # checks of dark green and maroon with a light thread
            a, b = int(u * 4) % 2, int(v * 4) % 2
            base = (40, 70, 50) if a == b else (90, 30, 35)
            if (u * 8) % 1.0 < 0.12 or (v * 8) % 1.0 < 0.12:
                base = (170, 150, 110)
            return tuple(c * grain for c in base)
        r, g, bl = colours[name]
        if name in ("baju", "jubah", "jilbab", "gamis"):
            grain *= 0.95 + 0.05 * ((int(u * 32) + int(v * 32)) % 2)
        if name == "rambut":
            grain = 0.7 + 0.6 * abs(math.sin(u * 40 + 3 * smooth(fine, 16, x, y)))
        if name == "bantalan":
            grain *= 0.8 + 0.2 * abs(math.sin(v * 30))
        return r * grain, g * grain, bl * grain

    px = []
    for y in range(n):
        for x in range(n):
            px += [max(0, min(255, int(c))) for c in shade(x / n, y / n)]
    png(os.path.join(out, "figur.png"), px, n, n)


if __name__ == "__main__":
    main(sys.argv[1])
