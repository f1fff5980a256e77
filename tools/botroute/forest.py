#!/usr/bin/env python3
"""Writes the forest bots' routes and microphone scripts from one walk through the forest.

    forest.py SPEECH_DIR           (SPEECH_DIR: build/release/tests/bots/ucapan, for the lengths)
    forest.py --check SPEECH_DIR   fail when the files are not what this walk makes

writes tests/bots/hutan.route and hutan.mic (the forest from the location select, with the
scripted adverts and a defeat revived by the rewarded advert) and tests/bots/tamat-hutan.route
and tamat.mic (the forest after the house bot, without adverts and so without the defeat). Then
make their scripts with route.py (README, "Bots").

The walk is absolute in time: where she goes and what she clicks is fixed, but the chasing ghosts
come when the forest controller's seeded timers say. Their times are the constants below, read
off a run (the first "vibrate" line that is followed by the verse panel); when the forest, the
house bot or anything that draws random numbers changes, read them again from a run with the new
routes and write them here. The turns are worked out from the positions and made as the mouse
turns the view in a window, by dragging with the right button; moving the pointer to click does
not turn her.
Each leg is checked against the trees and rocks of assets/levels/hutan.txt; a leg that passes
too close to one is reported on stderr.
"""
import math
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BOTS = os.path.join(ROOT, "tests", "bots")

# The forest from the location select at 0 s: the chasing ghosts come at these seconds.
HUTAN_GHOSTS = (157.98, 277.4)
# The whole game: the location select opens at 72.633 s; the forest route starts when the house
# routes end (75.667 s), so the forest is played from 75.267 s on, and its chasing ghost comes at
TAMAT_LOCATION_SELECT = 75.267
TAMAT_ROUTE_START = 75.667
TAMAT_GHOST = 231.25

DEGREES_PER_PIXEL = 0.2  # "Mouse X" = pixels x 0.1, times the player's sensitivty of 2
SPEED = 3.0  # the player's walkSpeed, metres per second
CELL_OFFSETS = {  # the plan's trees and rocks: where a letter's collider stands in its cell
    "T": (0.3, -0.4), "Y": (-0.5, 0.3), "U": (0.6, 0.5), "V": (-0.2, -0.6), "o": (0.2, 0.3),
    "N": (0, 0), "%": (0, 0)}


def obstacles():
    with open(os.path.join(ROOT, "assets", "levels", "hutan.txt"), encoding="utf-8") as f:
        plan = f.read().split("[plan]\n", 1)[1].split("\n\n", 1)[0].splitlines()
    rows = len(plan)
    for r, line in enumerate(plan):
        for c, ch in enumerate(line):
            if ch in CELL_OFFSETS:
                ox, oz = CELL_OFFSETS[ch]
                yield 2 * c + 1 + ox, 2 * (rows - 1 - r) + 1 + oz, ch


OBSTACLES = list(obstacles())


def check_leg(a, b):
    (ax, az), (bx, bz) = a, b
    dx, dz = bx - ax, bz - az
    length2 = dx * dx + dz * dz or 1
    for x, z, ch in OBSTACLES:
        t = max(0, min(1, ((x - ax) * dx + (z - az) * dz) / length2))
        if math.hypot(ax + t * dx - x, az + t * dz - z) < (1.5 if ch == "%" else 0.9):
            print(f"forest.py: the leg {a} -> {b} passes '{ch}' at ({x:.1f}, {z:.1f})",
                  file=sys.stderr)


class Bot:
    """Timed input lines and microphone lines, with where she stands, faces and points."""

    def __init__(self, speech_dir, t, pos):
        self.speech_dir = speech_dir
        self.t, self.pos = t, pos
        self.yaw = self.pitch = 0.0
        self.lines, self.mic = [], []

    def at(self, t, action, comment=""):
        self.lines.append((t, action, comment))

    def wait(self, seconds):
        self.t += seconds

    def turn_to(self, yaw):
        pixels = round(((yaw - self.yaw + 540) % 360 - 180) / DEGREES_PER_PIXEL)
        if pixels:
            self.drag(f"mouse move {pixels} 0")
        self.yaw += pixels * DEGREES_PER_PIXEL
        self.t += 0.1

    def pitch_to(self, pitch):  # degrees, down is positive
        pixels = round((pitch - self.pitch) / DEGREES_PER_PIXEL)
        if pixels:
            self.drag(f"mouse move 0 {-pixels}")
        self.pitch = max(-80, min(80, self.pitch + pixels * DEGREES_PER_PIXEL))
        self.t += 0.1

    def walk_to(self, target, comment=""):
        check_leg(self.pos, target)
        dx, dz = target[0] - self.pos[0], target[1] - self.pos[1]
        self.turn_to(math.degrees(math.atan2(dx, dz)) % 360)
        self.at(self.t, "axis Vertical 1", comment)
        self.t += math.hypot(dx, dz) / SPEED
        self.at(self.t, "axis Vertical 0")
        self.t += 0.2
        self.pos = target

    def drag(self, move):
        """A move of the mouse with its right button held, which turns the view."""
        self.at(self.t, "mouse down 1")
        self.at(self.t, move)
        self.at(self.t + 0.03, "mouse up 1")

    def click(self, x, y, comment=""):
        self.at(self.t, f"mouse to {x} {y}", comment)
        self.at(self.t, "mouse down 0")
        self.at(self.t + 0.05, "mouse up 0")
        self.t += 0.1

    def advance(self, lines, which, later="Lanjut"):
        """Presses a conversation's "Lanjut" once for each of its lines, a little over a second
        apart, so each is typed out before the next."""
        for i in range(lines):
            self.wait(1.2)
            self.click(1160, 60, f"Lanjut ({which} conversation)" if i == 0 else later)

    def tap(self, name, comment=""):
        self.at(self.t, f"tap {name}", comment)
        self.t += 0.1

    def length(self, name):
        """Seconds of ucapan/NAME.wav."""
        wav = os.path.join(self.speech_dir, name + ".wav")
        return float(subprocess.check_output(["soxi", "-D", wav]))

    def say(self, at, name, comment=""):
        """The room hears ucapan/NAME.wav at `at`; returns its length in seconds."""
        self.mic.append(f"{at:<7.2f}ucapan/{name}.wav" + (f"    # {comment}" if comment else ""))
        return self.length(name)

    def route(self, start, header):
        """The lines as a route starting at `start` seconds: each at its time ("until")."""
        out, last = list(header), None
        for t, action, comment in self.lines:
            if comment:
                out.append("## " + comment)
            steps = [(t, action)]
            if action.startswith("tap "):  # a route's tap takes 0.1 s; these come closer
                steps = [(t, "press " + action[4:]), (t + 0.02, "release " + action[4:])]
            for when, step in steps:
                until = f"until {max(0.0, when - start):.3f}".rstrip("0").rstrip(".")
                if until != last:
                    out.append(until)
                last = until
                out.append(step)
        return "\n".join(out) + "\n"


def forest(speech_dir, t0, ghosts):
    """The forest from the location select opened at `t0`; the chasing ghosts come at `ghosts`
    (the second, when there is one, drains her health and the rewarded advert revives her)."""
    b = Bot(speech_dir, t0 + 0.5, (61, 9))
    b.click(870, 370, "Hutan")
    b.t = t0 + 16  # the intro: the controls come 10 s in, the dark lifts by 16 s
    b.walk_to((62.6, 43.2), "up the path to the man")
    b.wait(0.5)
    b.click(640, 518, "Bicara")
    b.advance(13, "first")
    b.wait(2.5)
    b.click(640, 518, "Buka mata batin")
    b.wait(12.5)
    b.advance(7, "second")
    b.wait(2.5)
    b.click(640, 518, "Ambil Alquran")
    b.wait(1.0)
    b.walk_to((97.9, 67.0), "north-east along the path to the railway")
    b.walk_to((99.35, 67.0), "to the key between the rails")
    b.pitch_to(52)
    for i in range(24):  # looking down across the key until the ray finds it
        b.at(b.t, "tap Interact", "pick up the key" if i == 0 else "")
        b.t += 0.05
        b.pitch_to(b.pitch + 0.8)
    b.pitch_to(0)
    b.walk_to((97.9, 67.0), "back to the path")
    b.turn_to(56)  # up the path: the ghost comes ahead, she backs off down it

    ghost = ghosts[0]
    b.t = ghost + 1.52
    b.click(640, 245, "Ok: the tutorial before the first recitation")
    b.at(ghost + 1.62, "axis Vertical -1", "back away down the path while reciting")
    b.at(ghost + 9.62, "axis Vertical 0")
    at = ghost + 2.02
    for name in ("qul", "malikin", "ilahin"):
        at += b.say(at, name, "the chasing ghost" if name == "qul" else "") + 0.8 + 4 + 0.7
    b.t = ghost + 26.52
    b.pos = (77.98, 53.59)  # where backing off ends
    for p, comment in [((94, 64.4), "back up the path"),
                       ((92.5, 71.5), "to the path to the old house"), ((84, 75.5), ""),
                       ((72, 77.5), ""), ((56, 80), ""), ((40, 82), ""), ((30, 84.5), ""),
                       ((27, 87.0), "before the old house")]:
        b.walk_to(p, comment)
    b.turn_to(0)
    if len(ghosts) > 1:
        b.t = ghosts[1] + 15.1  # it reaches her in 3 s and drains her health in 10
        b.click(640, 216, "Hidup lagi: the rewarded advert revives her")
        b.wait(1.0)

    b.walk_to((27, 89.6), "to the door of the old house")
    b.tap("Interact", "the key opens the lock")
    b.wait(0.5)
    b.tap("Interact", "and the door")
    b.wait(1.5)
    b.walk_to((27, 92.6), "in, before the kuntilanak")
    at = b.t + 1.0
    for name in ("ahad", "shamad", "yalid", "kufuwan"):
        last = at
        comment = "the kuntilanak in the old house" if name == "ahad" else ""
        at += b.say(at, name, comment) + 0.8 + 4 + 0.7
    b.t = last + b.length("kufuwan") + 4.5
    b.walk_to((27, 98.5), "past where the kuntilanak stood")
    b.walk_to((28.0, 99.9), "to Sulis")
    b.wait(0.5)
    b.click(640, 518, "Bicara dengan Sulis")
    b.advance(12, "third", later="")
    b.wait(1.0)
    b.click(1110, 276, "Tutup")
    b.wait(1.0)
    for p, comment in [((27, 101.8), "out through the back door"), ((27, 105.5), ""),
                       ((29.5, 110), "along the path to the graves"), ((38, 113.5), ""),
                       ((49.6, 116.2), "onto LARAS's grave")]:
        b.walk_to(p, comment)
    b.wait(0.5)
    b.click(640, 518, "Baca: the prayer")
    at = b.t + 1.0
    for name in ("bismillah", "alhamdu", "arrahman"):
        last = at
        at += b.say(at, name, "the prayer at the grave" if name == "bismillah" else "") + 1.2
    b.t = last + 31.6  # the ending: the girl speaks, walks, the pocong, the win panel
    b.click(640, 300, "Menu utama, from the win panel")
    b.wait(2.0)
    b.click(810, 250, "Nanti Saja: the rating prompt of a finished story")
    return b


HUTAN_HEADER = [
    "# Made by tools/botroute/forest.py (its walk, and when the seeded chasing ghosts come).",
    "# The forest from the location select, as a player plays it (no developer keys), with the",
    "# scripted adverts: `samerti --ads scripted`, or the scenario harness. The forest is unlocked",
    "# by the stored \"rumah\" (hutan.settings.json); hutan.mic recites each verse a little after",
    "# it is shown. Clicks are pixels of the 1280x720 screen (y up from the bottom-left corner).",
    "# The chasing ghosts come at 158 s (read away while she backs off down the path) and at",
    "# 277 s (left to drain her health; the rewarded advert revives her).",
]
TAMAT_HEADER = [
    "# Made by tools/botroute/forest.py (its walk, and when the seeded chasing ghost comes).",
    "# The forest after the house bot (mulai.route, rumah-kunci.route, rumah-keluar.route): the",
    "# whole game from the start-up scene to the ending, headless with no adverts, as the house",
    "# bot plays. tamat.mic recites. Without adverts there is no revive, so no defeat: the one",
    "# chasing ghost is read away and the old house is entered before the next one, which then",
    "# never comes. Otherwise as hutan.route.",
]


def main():
    args = sys.argv[1:]
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) != 1:
        print(__doc__.splitlines()[2].strip(), file=sys.stderr)
        return 2
    speech = args[0]
    hutan = forest(speech, 0, HUTAN_GHOSTS)
    tamat = forest(speech, TAMAT_LOCATION_SELECT, (TAMAT_GHOST,))
    outputs = {
        "hutan.route": hutan.route(0, HUTAN_HEADER),
        "hutan.mic": "# What the forest hears in hutan.route: each verse a little after it is "
                     "shown. A ghost's\n# next verse comes 4 seconds after a recognised step; "
                     "the prayer's next one at once.\n" + "\n".join(hutan.mic) + "\n",
        "tamat-hutan.route": tamat.route(TAMAT_ROUTE_START, TAMAT_HEADER),
        "tamat.mic": "# What the forest hears in tamat.txt (the house bot, then "
                     "tamat-hutan.route).\n" + "\n".join(tamat.mic) + "\n",
    }
    stale = []
    for name, text in outputs.items():
        path = os.path.join(BOTS, name)
        if check:
            with open(path, encoding="utf-8") as f:
                if f.read() != text:
                    stale.append(name)
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    if stale:
        print(f"tests/bots/{', '.join(stale)} not what tools/botroute/forest.py makes: run it "
              "(then route.py, README \"Bots\")", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
