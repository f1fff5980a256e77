#!/usr/bin/env python3
"""The figures of the game as Wavefront OBJ meshes, made from turned profiles (standard library
only; right-handed, Y up, one unit a metre, as modelling tools write them).

    meshgen.py OUT_DIR

Writes, for the hunting ghost (its object's parts, each centred where its part sits):
  hantu-badan.obj   the long white robe, from the hem (y -0.9) to the shoulders (y 0.6)
  hantu-kepala.obj  the pale face
  hantu-rambut.obj  the long black hair around it, falling behind to the back
  hantu-lengan.obj  an arm in a hanging sleeve, from the shoulder (y 0) down
and the girl Mirna, standing with her feet at y 0:
  cewek.obj         dress, arms, head and hair in one mesh, 1.55 m tall
The same run gives the same files.
"""
import math
import os
import sys

SIDES = 16


class Mesh:
    def __init__(self):
        self.v, self.vn, self.f = [], [], []

    def lathe(self, profile, cx=0.0, cz=0.0, sx=1.0, sz=1.0, ragged=0.0):
        """Turns (radius, y) points about the Y axis; `ragged` tears the lowest ring."""
        base = len(self.v)
        for i, (r, y) in enumerate(profile):
            for s in range(SIDES):
                a = 2 * math.pi * s / SIDES
                rr = r * (1 + (ragged * (0.5 + 0.5 * math.sin(s * 2.7)) if i == 0 else 0))
                yy = y - (ragged * 0.4 * ((s * 7) % 3) / 2 if i == 0 else 0)
                self.v.append((cx + rr * math.cos(a) * sx, yy, cz + rr * math.sin(a) * sz))
                self.vn.append((math.cos(a), 0.0, math.sin(a)))
        for i in range(len(profile) - 1):
            for s in range(SIDES):
                a = base + i * SIDES + s
                b = base + i * SIDES + (s + 1) % SIDES
                c = base + (i + 1) * SIDES + (s + 1) % SIDES
                d = base + (i + 1) * SIDES + s
                self.f.append((a, d, c, b))
        # caps: the turned outline closed at both ends
        for ring, up in ((0, False), (len(profile) - 1, True)):
            centre = len(self.v)
            self.v.append((cx, profile[ring][1], cz))
            self.vn.append((0.0, 1.0 if up else -1.0, 0.0))
            for s in range(SIDES):
                a = base + ring * SIDES + s
                b = base + ring * SIDES + (s + 1) % SIDES
                self.f.append((centre, b, a) if up else (centre, a, b))

    def sphere(self, r, cy, cx=0.0, cz=0.0, sy=1.0, rings=8):
        prof = [(r * math.sin(math.pi * k / rings) + 1e-4, cy - r * sy * math.cos(math.pi * k / rings))
                for k in range(rings + 1)]
        self.lathe(prof, cx, cz)

    def write(self, path):
        lines = ["# made by tools/meshgen/meshgen.py"]
        lines += ["v %.4f %.4f %.4f" % p for p in self.v]
        lines += ["vn %.4f %.4f %.4f" % n for n in self.vn]
        lines += ["f " + " ".join("%d//%d" % (i + 1, i + 1) for i in face) for face in self.f]
        tmp = path + ".part"
        with open(tmp, "w") as f:
            f.write("\n".join(lines) + "\n")
        os.replace(tmp, path)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)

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


if __name__ == "__main__":
    main()
