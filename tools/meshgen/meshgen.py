#!/usr/bin/env python3
"""The figures and props of the game as Wavefront OBJ meshes, made from turned profiles, tubes,
lumps and boxes (standard library only; right-handed, Y up, one unit a metre, as modelling tools
write them; a figure faces +Z).

    meshgen.py OUT_DIR            the house's figures
    meshgen.py --hutan OUT_DIR    the forest's figures and props

The house's, for the hunting ghost (its object's parts, each centred where its part sits):
  hantu-badan.obj   the long white robe, from the hem (y -0.9) to the shoulders (y 0.6)
  hantu-kepala.obj  the pale face
  hantu-rambut.obj  the long black hair around it, falling behind to the back
  hantu-lengan.obj  an arm in a hanging sleeve, from the shoulder (y 0) down
and the girl Mirna, standing with her feet at y 0:
  cewek.obj         dress, arms, head and hair in one mesh, 1.55 m tall

The forest's, each standing with its feet or base at y 0:
  orang.obj         the man: white shirt, checked sarong, black cap; 1.72 m
  kuntil.obj        the kuntilanak: long ragged white robe, long black hair, pale face; 1.8 m
  pocong.obj        a body in a white shroud tied above the head and at the feet; 1.8 m
  sandra.obj        the captive girl Sulis: long dark dress and a headscarf; 1.5 m
  nisan.obj         a grave: an earth mound 2 m long along Z, headstone at +Z, footstone at -Z
  alquran.obj       a closed book lying flat, 0.25 m long
  rel.obj           4 m of railway along Z (z -2 to 2, so pieces join end to end): two rails on
                    six sleepers
  pohon-batang.obj  a tree trunk 7 m tall, 0.35 m across at the base above its roots, three
                    branches
  pohon-daun.obj    its crown of leaves, from y 3.5 to 8.4, to sit on the trunk's object
  semak.obj         a bush about 1 m high
  batu.obj          a rock about 0.6 m across

Texture coordinates: the single-material meshes (pocong, pohon-batang, pohon-daun, semak, batu)
wrap their textures (kain-putih.png, kulit-kayu.png, daun.png, nisan.png) about once a metre.
The figures of several colours (orang, kuntil, sandra, nisan, alquran, rel) point each part
into a cell of the palette texture textures/figur.png, which tools/texgen/hutan.py draws with
the cells of PALETTE below: draw them with that texture and a white colour.

The same run gives the same files.
"""
import math
import os
import sys

SIDES = 16

# Cells of textures/figur.png: an 8 x 8 grid of 32-pixel cells, numbered row by row from the
# image's top left. tools/texgen/hutan.py reads this table, so both tools agree.
PALETTE_GRID = 8
PALETTE = {
    "baju": 0,        # the man's white shirt
    "sarung": 1,      # his checked sarong
    "kulit": 2,       # brown skin
    "peci": 3,        # his black cap
    "jubah": 4,       # the kuntilanak's dirty white robe
    "rambut": 5,      # long black hair
    "pucat": 6,       # her pale face and hands
    "mata": 7,        # dark red eyes
    "gamis": 8,       # the captive girl's dark blue dress
    "jilbab": 9,      # her cream headscarf
    "tanah": 10,      # the grave's earth
    "batu": 11,       # weathered grave stone
    "sampul": 12,     # the book's green cover
    "kertas": 13,     # its pages
    "besi": 14,       # rusty rail iron
    "bantalan": 15,   # the sleepers' old wood
    "emas": 16,       # the cover's gold ornament
    "kulit-muda": 17, # the girl's lighter skin
}


def cell_uv(name, u, v):
    """(u, v) in [0, 1] inside the named palette cell, kept off its border."""
    c = PALETTE[name]
    size = 1.0 / PALETTE_GRID
    margin = size * 0.15
    col, row = c % PALETTE_GRID, c // PALETTE_GRID
    u0 = col * size + margin
    v0 = 1.0 - (row + 1) * size + margin  # texture coordinates count from the bottom
    return (u0 + u * (size - 2 * margin), v0 + v * (size - 2 * margin))


def wobble(*k):
    """A deterministic value in [-1, 1] for integer keys: lumps that are the same every run."""
    h = 0
    for x in k:
        h = (h * 1000003 + x * 7919 + 12345) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 2654435761) & 0xFFFFFFFF
    h ^= h >> 16
    return (h % 20001) / 10000.0 - 1.0


def normalize(v):
    n = math.sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2])
    return (v[0] / n, v[1] / n, v[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


class Mesh:
    """Closed parts, each a set of polygons turning counter-clockwise seen from outside.

    A smooth part gets one normal per position (the mean of its polygons' normals), a flat part
    one per polygon; the flat caps that close a smooth tube keep their own normal, so that a
    rim stays sharp and the tube's sides are shaded by the sides alone. Texture coordinates are
    listed per corner."""

    def __init__(self):
        self.v, self.vt, self.vn, self.f = [], [], [], []

    def _part(self, positions, polys, uvs, smooth, flat_from=None):
        """positions: points; polys: lists of (position index, uv index) local to the part;
        uvs: texture coordinates; polys from index `flat_from` on are flat in a smooth part."""
        base, tbase = len(self.v), len(self.vt)
        self.v += positions
        self.vt += uvs
        normals = []
        for poly in polys:
            a, b, c = (positions[poly[k][0]] for k in range(3))
            n = cross(sub(b, a), sub(c, a))
            if len(poly) == 4:
                d = positions[poly[3][0]]
                n2 = cross(sub(c, a), sub(d, a))
                n = (n[0] + n2[0], n[1] + n2[1], n[2] + n2[2])
            normals.append(n)
        nbase = len(self.vn)
        if smooth:
            flat_from = len(polys) if flat_from is None else flat_from
            acc = [[0.0, 0.0, 0.0] for _ in positions]
            for poly, n in zip(polys[:flat_from], normals):
                for p, _ in poly:
                    for k in range(3):
                        acc[p][k] += n[k]
            self.vn += [normalize(a) for a in acc]
            for poly in polys[:flat_from]:
                self.f.append([(base + p, tbase + t, nbase + p) for p, t in poly])
            for poly, n in zip(polys[flat_from:], normals[flat_from:]):
                self.vn.append(normalize(n))
                self.f.append([(base + p, tbase + t, len(self.vn) - 1) for p, t in poly])
        else:
            self.vn += [normalize(n) for n in normals]
            for i, poly in enumerate(polys):
                self.f.append([(base + p, tbase + t, nbase + i) for p, t in poly])

    def loft(self, rings, uv, smooth=True):
        """Joins rings of SIDES points (each a list of (x, y, z), going round clockwise seen
        from where the rings lead, so that each side turns counter-clockwise seen from outside)
        into a closed tube with a cap at each end. `uv(i, s)` gives the
        coordinate of ring i at side s in [0, SIDES] (SIDES repeats side 0 at the seam)."""
        n = len(rings)
        positions = [p for ring in rings for p in ring]
        uvs = [uv(i, s) for i in range(n) for s in range(SIDES + 1)]
        polys = []

        def t(i, s):
            return i * (SIDES + 1) + s

        for i in range(n - 1):
            for s in range(SIDES):
                s1 = (s + 1) % SIDES
                polys.append([(i * SIDES + s, t(i, s)), (i * SIDES + s1, t(i, s + 1)),
                              ((i + 1) * SIDES + s1, t(i + 1, s + 1)),
                              ((i + 1) * SIDES + s, t(i + 1, s))])
        # Caps: a centre point joined to the end rings, so the tube is closed.
        sides = len(polys)
        for ring, up in ((0, False), (n - 1, True)):
            pts = rings[ring]
            cx = sum(p[0] for p in pts) / SIDES
            cy = sum(p[1] for p in pts) / SIDES
            cz = sum(p[2] for p in pts) / SIDES
            centre = len(positions)
            positions.append((cx, cy, cz))
            tc = len(uvs)
            uvs.append(uv(ring, SIDES // 2))
            for s in range(SIDES):
                a, b = ring * SIDES + s, ring * SIDES + (s + 1) % SIDES
                if up:
                    polys.append([(centre, tc), (a, t(ring, s)), (b, t(ring, s + 1))])
                else:
                    polys.append([(centre, tc), (b, t(ring, s + 1)), (a, t(ring, s))])
        self._part(positions, polys, uvs, smooth, flat_from=sides)

    def lathe(self, profile, cx=0.0, cz=0.0, sx=1.0, sz=1.0, ragged=0.0, cell=None,
              repeat=(1.0, 1.0)):
        """Turns (radius, y) points about a vertical axis through (cx, cz); `ragged` tears the
        lowest ring. The texture is the named palette cell, or wraps `repeat` times around and
        once per metre of height times repeat[1]."""
        rings = []
        for i, (r, y) in enumerate(profile):
            ring = []
            for s in range(SIDES):
                a = -2 * math.pi * s / SIDES
                rr = r * (1 + (ragged * (0.5 + 0.5 * math.sin(s * 2.7)) if i == 0 else 0))
                yy = y - (ragged * 0.4 * ((s * 7) % 3) / 2 if i == 0 else 0)
                ring.append((cx + rr * math.cos(a) * sx, yy, cz + rr * math.sin(a) * sz))
            rings.append(ring)
        ys = [y for _, y in profile]

        def uv(i, s):
            if cell:
                return cell_uv(cell, s / SIDES, (ys[i] - min(ys)) / max(1e-6, max(ys) - min(ys)))
            return (repeat[0] * s / SIDES, repeat[1] * ys[i])

        self.loft(rings, uv)

    def sphere(self, r, cy, cx=0.0, cz=0.0, sx=1.0, sy=1.0, sz=1.0, rings=8, cell=None):
        prof = [(r * math.sin(math.pi * k / rings) + 1e-4, cy - r * sy * math.cos(math.pi * k / rings))
                for k in range(rings + 1)]
        self.lathe(prof, cx, cz, sx, sz, cell=cell)

    def tube(self, a, b, r0, r1, cell=None, repeat=(1.0, 1.0), steps=4, sag=0.0):
        """A round branch or limb from point a (radius r0) to b (radius r1), bowing down by
        `sag` metres in the middle."""
        d = normalize(sub(b, a))
        side = normalize(cross(d, (0.0, 1.0, 0.0)) if abs(d[1]) < 0.99 else (1.0, 0.0, 0.0))
        up = cross(side, d)
        length = math.dist(a, b)
        rings = []
        for i in range(steps + 1):
            f = i / steps
            r = r0 + (r1 - r0) * f
            bow = -sag * 4 * f * (1 - f)
            c = (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f + bow, a[2] + (b[2] - a[2]) * f)
            ring = []
            for s in range(SIDES):
                t = -2 * math.pi * s / SIDES
                ring.append(tuple(c[k] + r * (math.cos(t) * side[k] + math.sin(t) * up[k])
                                  for k in range(3)))
            rings.append(ring)

        def uv(i, s):
            if cell:
                return cell_uv(cell, s / SIDES, i / steps)
            return (repeat[0] * s / SIDES, repeat[1] * length * i / steps)

        self.loft(rings, uv)

    def lump(self, r, centre, squash=(1.0, 1.0, 1.0), rough=0.15, seed=0, rings=8, floor=None,
             dome=False, cell=None, repeat=(1.0, 1.0)):
        """A rough ball (a bush's or crown's clump of leaves, a rock): a sphere whose radius
        varies by up to `rough` of itself; points below `floor` are pressed flat onto it. A
        `dome` is its upper half, standing on a flat base at the centre's height."""
        cx, cy, cz = centre
        ringpts = []
        first = rings // 2 if dome else 1
        for k in range(first, rings):
            th = math.pi * k / rings
            ring = []
            for s in range(SIDES):
                a = -2 * math.pi * s / SIDES
                rr = r * (1 + rough * wobble(seed, k, s))
                x = cx + rr * math.sin(th) * math.cos(a) * squash[0]
                y = cy - rr * math.cos(th) * squash[1]
                z = cz + rr * math.sin(th) * math.sin(a) * squash[2]
                if floor is not None:
                    y = max(y, floor)
                ring.append((x, y, z))
            ringpts.append(ring)

        def uv(i, s):
            f = i / (len(ringpts) - 1)
            if cell:
                return cell_uv(cell, s / SIDES, f)
            return (repeat[0] * s / SIDES, repeat[1] * f)

        self.loft(ringpts, uv)

    def box(self, centre, size, cell=None, repeat=1.0, yaw=0.0):
        """A box, turned `yaw` degrees about Y; flat faces. Without a cell the texture is laid
        on each face at `repeat` times per metre."""
        cx, cy, cz = centre
        hx, hy, hz = (s / 2 for s in size)
        ca, sa = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

        def p(x, y, z):
            return (cx + x * ca + z * sa, cy + y, cz - x * sa + z * ca)

        positions = [p(x, y, z) for x in (-hx, hx) for y in (-hy, hy) for z in (-hz, hz)]
        # index = 4*ix + 2*iy + iz; each face counter-clockwise seen from outside
        faces = [(0, 1, 3, 2), (4, 6, 7, 5),  # -x, +x
                 (0, 4, 5, 1), (2, 3, 7, 6),  # -y, +y
                 (0, 2, 6, 4), (1, 5, 7, 3)]  # -z, +z
        spans = [(size[2], size[1]), (size[2], size[1]), (size[0], size[2]), (size[0], size[2]),
                 (size[0], size[1]), (size[0], size[1])]
        uvs, polys = [], []
        for face, (w, h) in zip(faces, spans):
            corners = ((0, 0), (1, 0), (1, 1), (0, 1))
            poly = []
            for idx, (u, v) in zip(face, corners):
                uvs.append(cell_uv(cell, u, v) if cell else (u * w * repeat, v * h * repeat))
                poly.append((idx, len(uvs) - 1))
            polys.append(poly)
        self._part(positions, polys, uvs, smooth=False)

    def slab(self, outline, thickness, z, cell):
        """A flat stone cut from a convex outline of (x, y) points, counter-clockwise seen from
        +Z, `thickness` deep, centred on depth z; flat faces."""
        n = len(outline)
        front = [(x, y, z + thickness / 2) for x, y in outline]
        back = [(x, y, z - thickness / 2) for x, y in outline]
        positions = front + back
        xs, ys = [p[0] for p in outline], [p[1] for p in outline]

        def uvof(x, y):
            return cell_uv(cell, (x - min(xs)) / (max(xs) - min(xs)), (y - min(ys)) / (max(ys) - min(ys)))

        uvs = [uvof(x, y) for x, y in outline]
        polys = [[(i, i) for i in range(n)], [(n + i, i) for i in reversed(range(n))]]
        for i in range(n):
            j = (i + 1) % n
            polys.append([(i, i), (n + i, i), (n + j, j), (j, j)])
        self._part(positions, polys, uvs, smooth=False)

    def write(self, path):
        lines = ["# made by tools/meshgen/meshgen.py"]
        lines += ["v %.4f %.4f %.4f" % p for p in self.v]
        lines += ["vt %.4f %.4f" % t for t in self.vt]
        lines += ["vn %.4f %.4f %.4f" % n for n in self.vn]
        lines += ["f " + " ".join("%d/%d/%d" % (p + 1, t + 1, n + 1) for p, t, n in face)
                  for face in self.f]
        tmp = path + ".part"
        with open(tmp, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(tmp, path)


def house(out):
    robe = Mesh()
    robe.lathe([(0.42, -0.9), (0.36, -0.5), (0.27, 0.0), (0.2, 0.4), (0.17, 0.6)], ragged=0.25)
    robe.write(os.path.join(out, "hantu-badan.obj"))

    head = Mesh()
    head.sphere(0.12, 0.0, sy=1.25)
    head.write(os.path.join(out, "hantu-kepala.obj"))

    # hair: a shell behind the face falling to the shoulder blades
    hair = Mesh()
    hair.lathe([(0.1, -0.75), (0.16, -0.4), (0.15, -0.05), (0.14, 0.1), (0.05, 0.17)], cz=-0.03,
               sx=1.0, sz=0.9, ragged=0.15)
    hair.write(os.path.join(out, "hantu-rambut.obj"))

    arm = Mesh()
    arm.lathe([(0.1, -0.7), (0.08, -0.35), (0.06, 0.0)], ragged=0.2)
    arm.sphere(0.04, -0.74)
    arm.write(os.path.join(out, "hantu-lengan.obj"))

    girl = Mesh()
    girl.lathe([(0.06, 0.0), (0.06, 0.45)], cx=-0.08)   # legs
    girl.lathe([(0.06, 0.0), (0.06, 0.45)], cx=0.08)
    girl.lathe([(0.3, 0.4), (0.22, 0.8), (0.15, 1.1), (0.18, 1.25), (0.06, 1.32)])  # dress
    girl.lathe([(0.045, 0.75), (0.05, 1.22)], cx=-0.22)  # arms
    girl.lathe([(0.045, 0.75), (0.05, 1.22)], cx=0.22)
    girl.sphere(0.1, 1.43, sy=1.2)
    girl.lathe([(0.1, 1.1), (0.12, 1.35), (0.11, 1.5), (0.04, 1.56)], cz=-0.03)  # hair
    girl.write(os.path.join(out, "cewek.obj"))


def orang():
    m = Mesh()
    for x in (-0.09, 0.09):  # bare feet in sandals, toes forward
        m.box((x, 0.03, 0.04), (0.09, 0.06, 0.22), cell="kulit")
    # the sarong, from the ankles to the waist, wrapped a little wider at the hips
    m.lathe([(0.19, 0.05), (0.2, 0.3), (0.22, 0.7), (0.21, 0.92), (0.17, 0.95)], sz=0.85,
            cell="sarung")
    # the shirt (a long loose one over the sarong's top), up to the shoulders
    m.lathe([(0.23, 0.82), (0.22, 1.0), (0.22, 1.25), (0.2, 1.4), (0.12, 1.46), (0.06, 1.48)],
            sz=0.75, cell="baju")
    for side in (-1, 1):  # sleeves to the wrists, hands below
        m.tube((side * 0.22, 1.4, 0.0), (side * 0.27, 0.98, 0.03), 0.065, 0.05, cell="baju")
        m.sphere(0.045, 0.93, cx=side * 0.275, cz=0.035, sy=1.3, cell="kulit")
    m.lathe([(0.05, 1.44), (0.05, 1.52)], cell="kulit")  # neck
    m.sphere(0.1, 1.58, sy=1.15, sz=1.05, cell="kulit")
    for side in (-1, 1):  # eyes
        m.sphere(0.014, 1.6, cx=side * 0.035, cz=0.094, rings=4, cell="peci")
    m.lathe([(0.097, 1.6), (0.1, 1.66), (0.098, 1.72)], sz=1.08, cell="peci")  # the cap
    return m


def kuntil():
    m = Mesh()
    # the robe to the ground, torn at the hem, narrow at the shoulders
    m.lathe([(0.38, 0.08), (0.33, 0.4), (0.26, 0.9), (0.21, 1.3), (0.19, 1.42), (0.08, 1.48)],
            sz=0.8, ragged=0.2, cell="jubah")
    for side in (-1, 1):  # arms hanging in long sleeves, pale hands showing
        m.tube((side * 0.2, 1.4, 0.0), (side * 0.27, 0.85, 0.04), 0.07, 0.1, cell="jubah")
        m.sphere(0.04, 0.8, cx=side * 0.27, cz=0.04, sy=1.5, cell="pucat")
    m.lathe([(0.045, 1.45), (0.045, 1.55)], cell="pucat")  # neck
    m.sphere(0.105, 1.63, sy=1.2, cell="pucat")
    for side in (-1, 1):  # dark eyes in the pale face
        m.sphere(0.018, 1.65, cx=side * 0.038, cz=0.09, rings=4, cell="mata")
    m.sphere(0.02, 1.585, cz=0.095, sx=1.4, sy=0.5, rings=4, cell="mata")  # and her mouth
    # long black hair: over the crown and falling behind her to the hips
    m.lathe([(0.16, 0.9), (0.2, 1.2), (0.19, 1.45), (0.14, 1.62), (0.12, 1.72), (0.04, 1.76)],
            cz=-0.05, sz=0.8, ragged=0.15, cell="rambut")
    for side in (-1, 1):  # two strands falling in front of the shoulders
        m.tube((side * 0.09, 1.7, 0.04), (side * 0.13, 1.15, 0.1), 0.04, 0.025, cell="rambut")
    return m


def pocong():
    m = Mesh()
    # one wrapped body: the flared cloth below the feet's tie, the bundle, the neck, the head,
    # the tie above it and the tuft of cloth that sticks up
    profile = [(0.1, 0.0), (0.13, 0.05), (0.12, 0.1), (0.06, 0.14), (0.06, 0.17), (0.13, 0.22),
               (0.18, 0.45), (0.22, 0.85), (0.23, 1.2), (0.21, 1.35), (0.13, 1.44), (0.13, 1.48),
               (0.14, 1.58), (0.12, 1.66), (0.07, 1.7), (0.035, 1.72), (0.035, 1.74),
               (0.07, 1.77), (0.05, 1.8), (0.01, 1.805)]
    m.lathe(profile, sz=0.85, repeat=(2.0, 1.0))
    return m


def sandra():
    m = Mesh()
    for x in (-0.07, 0.07):  # feet peeping from under the hem
        m.box((x, 0.025, 0.05), (0.07, 0.05, 0.16), cell="kulit-muda")
    # a long loose dress to the ground
    m.lathe([(0.26, 0.03), (0.24, 0.4), (0.2, 0.8), (0.17, 1.05), (0.16, 1.18), (0.06, 1.22)],
            sz=0.8, cell="gamis")
    for side in (-1, 1):  # long sleeves, hands before her
        m.tube((side * 0.15, 1.1, 0.0), (side * 0.19, 0.78, 0.05), 0.05, 0.045, cell="gamis")
        m.sphere(0.035, 0.74, cx=side * 0.19, cz=0.055, sy=1.3, cell="kulit-muda")
    m.sphere(0.085, 1.35, sy=1.2, cz=0.012, cell="kulit-muda")  # the face
    for side in (-1, 1):
        m.sphere(0.012, 1.37, cx=side * 0.03, cz=0.086, rings=4, cell="rambut")
    # the headscarf: round the head, behind the face, falling over the shoulders and chest
    m.lathe([(0.25, 1.0), (0.245, 1.12), (0.17, 1.2), (0.1, 1.28), (0.098, 1.38), (0.09, 1.45),
             (0.05, 1.49)], cz=-0.025, sz=0.9, cell="jilbab")
    return m


def nisan():
    m = Mesh()
    # the mound: a low ridge of earth along Z
    m.lump(1.0, (0.0, 0.0, 0.0), squash=(0.42, 0.3, 1.0), rough=0.06, seed=7, dome=True,
           cell="tanah")
    # the headstone, a slab with a rounded top, and a smaller footstone
    arch = [(-0.18, 0.0), (0.18, 0.0), (0.18, 0.5)] + [
        (0.18 * math.cos(math.pi * k / 6), 0.5 + 0.1 * math.sin(math.pi * k / 6)) for k in range(1, 6)
    ] + [(-0.18, 0.5)]
    m.slab(arch, 0.07, 0.95, "batu")
    m.slab([(x * 0.6, y * 0.6) for x, y in arch], 0.06, -0.9, "batu")
    return m


def alquran():
    m = Mesh()
    w, l = 0.18, 0.25  # lying flat, its length along Z
    m.box((0.0, 0.003, 0.0), (w, 0.006, l), cell="sampul")       # back cover
    m.box((0.003, 0.021, 0.0), (w - 0.012, 0.03, l - 0.01), cell="kertas")  # the pages
    m.box((0.0, 0.039, 0.0), (w, 0.006, l), cell="sampul")       # front cover
    m.box((-w / 2 + 0.004, 0.021, 0.0), (0.008, 0.042, l), cell="sampul")  # spine
    m.box((0.0, 0.043, 0.0), (0.08, 0.002, 0.11), cell="emas")   # the ornament on the cover
    return m


def rel():
    m = Mesh()
    for k in range(6):  # sleepers every 2/3 m, so a piece joins the next without a gap
        z = -2.0 + (k + 0.5) * 4.0 / 6
        m.box((0.0, 0.075, z), (2.0, 0.15, 0.24), cell="bantalan")
    for x in (-0.5335, 0.5335):  # the rails, 1.067 m apart: a foot, a web and a head
        m.box((x, 0.16, 0.0), (0.12, 0.02, 4.0), cell="besi")
        m.box((x, 0.215, 0.0), (0.025, 0.09, 4.0), cell="besi")
        m.box((x, 0.275, 0.0), (0.065, 0.03, 4.0), cell="besi")
    return m


def pohon_batang():
    m = Mesh()
    # roots spread at the ground, the trunk bends a little as it rises
    heights = [0.0, 0.15, 0.4, 0.8, 1.5, 2.5, 3.5, 4.5, 5.5, 6.3, 7.0]
    radii = [0.55, 0.44, 0.36, 0.34, 0.31, 0.28, 0.25, 0.22, 0.18, 0.15, 0.12]
    rings = []
    for i, (y, r) in enumerate(zip(heights, radii)):
        bend = 0.12 * math.sin(y * 0.6)
        ring = []
        for s in range(SIDES):
            a = -2 * math.pi * s / SIDES
            rr = r * (1 + (0.25 if i == 0 else 0.1 if i == 1 else 0.03) * wobble(3, i if i < 2 else 2, s))
            ring.append((bend + rr * math.cos(a), y, rr * math.sin(a)))
        rings.append(ring)
    m.loft(rings, lambda i, s: (2.0 * s / SIDES, heights[i] / 1.5))
    # three branches reaching into the crown
    for a, y, reach, lift in ((0.5, 3.9, 1.8, 1.4), (2.6, 4.6, 1.6, 1.6), (4.4, 5.3, 1.3, 1.5)):
        bend = 0.12 * math.sin(y * 0.6)
        start = (bend, y, 0.0)
        end = (bend + reach * math.cos(a), y + lift, reach * math.sin(a))
        m.tube(start, end, 0.11, 0.04, repeat=(1.0, 0.7), sag=0.15)
    return m


def pohon_daun():
    m = Mesh()
    clumps = [((0.0, 6.2, 0.0), 2.2), ((1.5, 5.3, 0.6), 1.6), ((-1.3, 5.5, -0.8), 1.5),
              ((0.4, 5.1, -1.4), 1.4), ((-0.5, 7.3, 0.4), 1.3), ((-0.8, 5.0, 1.3), 1.4)]
    for k, (c, r) in enumerate(clumps):
        m.lump(r, c, squash=(1.0, 0.8, 1.0), rough=0.18, seed=20 + k, rings=8,
               repeat=(2.0 * r, 1.5 * r))
    return m


def semak():
    m = Mesh()
    clumps = [((0.0, 0.45, 0.0), 0.55), ((0.38, 0.3, 0.15), 0.38), ((-0.35, 0.32, -0.1), 0.4),
              ((0.1, 0.28, -0.38), 0.36)]
    for k, (c, r) in enumerate(clumps):
        m.lump(r, c, squash=(1.0, 0.9, 1.0), rough=0.2, seed=40 + k, floor=0.0, rings=7,
               repeat=(2.0, 1.0))
    return m


def batu():
    m = Mesh()
    m.lump(0.3, (0.0, 0.16, 0.0), squash=(1.15, 0.8, 0.95), rough=0.18, seed=60, floor=0.0,
           repeat=(1.5, 0.8))
    return m


FOREST = {
    "orang": orang, "kuntil": kuntil, "pocong": pocong, "sandra": sandra, "nisan": nisan,
    "alquran": alquran, "rel": rel, "pohon-batang": pohon_batang, "pohon-daun": pohon_daun,
    "semak": semak, "batu": batu,
}


def main():
    if sys.argv[1] == "--hutan":
        out = sys.argv[2]
        os.makedirs(out, exist_ok=True)
        for name, make in FOREST.items():
            make().write(os.path.join(out, name + ".obj"))
        return
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    house(out)


if __name__ == "__main__":
    main()
