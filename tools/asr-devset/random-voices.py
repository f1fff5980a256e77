#!/usr/bin/env python3
"""Makes espeak-ng voice variants of our own, drawn at random over the range espeak's variants span:

    tools/asr-devset/random-voices.py DATA_DIR [--count 48] [--seed 17] [--widen 0.15]

DATA_DIR gets a private copy of the system's espeak-ng-data folder (never edited in place) with
COUNT more variants in its voices/!v/ folder, named rv001, rv002, ...; espeak-ng hears them as
`-v id+rv001` with `--path DATA_DIR` (or ESPEAK_DATA_PATH=DATA_DIR). Prints the variant names.

The ranges come from the system's variant files, less every variant that any held-out voice of
the room set or of the dry sets reads (HELDOUT_VARIANTS: those files are not even opened), so
they are general ranges, not fitted to any held-out voice. For each kind of value (a formant's
frequency, height and width; the pitch's base and range; breath, breathw, flutter, roughness,
voicing, consonants, tone, echo, klatt) the range is the 10th to 90th percentile over the
variants that set it (a few robots and oddities set a formant near 0 or an echo of 100 times), widened by WIDEN of its span on each side. A voice draws one position along
those ranges and every value lies near it (a voice's formants move together, as a longer or
shorter vocal tract moves them), with its own scatter; the values a variant may leave out
(breath, tone, echo, klatt, ...) are set as often as the variants set them. The same seed gives
the same voices.

With --young the formants are a child's or a small woman's rather than drawn over espeak's
variants: espeak's voice is a grown man's, and against a man's a child's first formant lies 5 to
35 % higher, its second 15 to 55 % and its third 10 to 45 % (the second rises most, since the
mouth shortens more than the throat), so each formant's frequency is drawn on its own in those
ranges (YOUNG_FORMANTS) and the pitch between YOUNG_PITCH's bounds; the rest is drawn as above.
--prefix names them (rv001 by default).
"""

import argparse
import os
import random
import re
import shutil
import sys

SYSTEM = "/usr/lib/x86_64-linux-gnu/espeak-ng-data"

# Variants read by a held-out voice: the room set's (build-roomset.py HELDOUT_VOICES) and the dry
# sets' heldout.tsv and voices.tsv (build-devset.sh). m1, f1, f3 and m3 are also read by tuning
# voices, but a held-out voice reads them in another language, so they are left out too.
HELDOUT_VARIANTS = {
    "m6", "m4", "Alicia", "Andy", "klatt5", "grandma",          # room set
    "m7", "f5", "m2", "klatt2", "m3",                           # heldout.tsv
    "f3", "m1", "m5", "f4", "f1",                               # voices.tsv
}
# Variants that are not voices to imitate: whispers, robots, a demon, tempo-only files.
ODD_VARIANTS = {
    "whisper", "whisperf", "Demonic", "UniRobot", "anikaRobot", "croak", "fast", "Tweaky",
    "robosoft", "robosoft2", "robosoft3", "robosoft4", "robosoft5", "robosoft6", "robosoft7",
    "robosoft8",
}
# Values a drawn voice gets, and how many numbers each holds.
LISTS = {"breath": 8, "breathw": 8}
SCALARS = ("flutter", "roughness", "voicing")
# --young: each formant's frequency, in percent of espeak's (a man's), drawn on its own; formants
# not listed are drawn as for any voice. The pitch's base and its range above the base, in Hz.
YOUNG_FORMANTS = {1: (105, 135), 2: (115, 155), 3: (110, 145), 4: (105, 130), 5: (105, 130)}
YOUNG_PITCH = ((170, 280), (50, 130))


def read_variants(folder):
    """{name: {key: [numbers]}} of the usable variants; formants keyed "formantN"."""
    out = {}
    for name in sorted(os.listdir(folder)):
        if name in HELDOUT_VARIANTS or name in ODD_VARIANTS:
            continue
        values = {}
        with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
            for line in f:
                words = line.split("//")[0].split()
                if len(words) < 2:
                    continue
                key, rest = words[0], words[1:]
                try:
                    numbers = [float(x) for x in rest]
                except ValueError:
                    continue
                if key == "formant" and len(numbers) >= 4:
                    values[f"formant{int(numbers[0])}"] = numbers[1:4]
                else:
                    values[key] = numbers
        out[name] = values
    return out


def percentile(sorted_values, q):
    if len(sorted_values) == 1:
        return sorted_values[0]
    pos = q * (len(sorted_values) - 1)
    lo = int(pos)
    hi = min(lo + 1, len(sorted_values) - 1)
    return sorted_values[lo] + (sorted_values[hi] - sorted_values[lo]) * (pos - lo)


def span(values, widen, floor=None, ceil=None):
    """The 10th-90th percentile range of values, widened by `widen` of it on each side."""
    v = sorted(values)
    lo, hi = percentile(v, 0.10), percentile(v, 0.90)
    pad = (hi - lo) * widen
    lo, hi = lo - pad, hi + pad
    if floor is not None:
        lo = max(lo, floor)
    if ceil is not None:
        hi = min(hi, ceil)
    return lo, hi


def ranges(variants, widen):
    """Ranges of every value, and the share of variants that set each optional one."""
    r, share = {}, {}
    n = len(variants)
    for k in range(9):
        got = [v[f"formant{k}"] for v in variants.values() if f"formant{k}" in v]
        if got:
            r[f"formant{k}"] = [span([g[i] for g in got], widen, floor=1) for i in range(3)]
    pitch = [v["pitch"] for v in variants.values() if len(v.get("pitch", [])) >= 2]
    if not pitch:
        sys.exit("random-voices: no variant sets a pitch to draw from")
    r["pitch"] = [span([p[0] for p in pitch], widen, floor=40),
                  span([p[1] - p[0] for p in pitch], widen, floor=10)]
    for key, count in LISTS.items():
        got = [v[key] for v in variants.values() if key in v]
        flat = [x for g in got for x in g]
        if flat:
            r[key] = span(flat, widen, floor=0)
            share[key] = len(got) / n
    for key in SCALARS:
        got = [v[key][0] for v in variants.values() if key in v]
        if got:
            r[key] = span(got, widen, floor=0)
            share[key] = len(got) / n
    # A value no variant sets is never drawn (its share is 0).
    cons = [v["consonants"] for v in variants.values() if "consonants" in v]
    if cons:
        r["consonants"] = [span([c[0] for c in cons], widen, floor=20),
                           span([c[-1] for c in cons], widen, floor=20)]
    share["consonants"] = len(cons) / n
    echo = [v["echo"] for v in variants.values() if len(v.get("echo", [])) >= 2 and v["echo"][0] > 0]
    if echo:
        r["echo"] = [span([e[0] for e in echo], widen, floor=0),
                     span([e[1] for e in echo], widen, floor=0, ceil=100)]
    share["echo"] = len(echo) / n
    tones = [v["tone"] for v in variants.values() if len(v.get("tone", [])) >= 4]
    if tones:
        r["tone"] = span([t[i] for t in tones for i in range(1, len(t), 2)], widen, floor=0, ceil=255)
    share["tone"] = len(tones) / n
    klatt = [int(v["klatt"][0]) for v in variants.values() if "klatt" in v]
    share["klatt"] = len(klatt) / n
    r["klatt"] = sorted(set(k for k in klatt if k > 0))
    return r, share


def draw(rng, r, share, name, young=False):
    def at(lohi, t):
        lo, hi = lohi
        return lo + (hi - lo) * min(1.0, max(0.0, t))

    # One position for the voice; each value scatters around it.
    t = rng.random()
    near = lambda s=0.2: t + rng.gauss(0, s)  # noqa: E731
    lines = ["language variant", f"name {name}", ""]
    pitch_base, pitch_range = YOUNG_PITCH if young else r["pitch"]
    base = at(pitch_base, near(0.3))
    lines.append(f"pitch {round(base)} {round(base + at(pitch_range, rng.random()))}")
    for k in range(9):
        if f"formant{k}" not in r:
            continue
        freq, height, width = r[f"formant{k}"]
        f = at(YOUNG_FORMANTS[k], rng.random()) if young and k in YOUNG_FORMANTS else at(freq, near())
        lines.append(f"formant {k} {round(f)} {round(at(height, rng.random()))} "
                     f"{round(at(width, rng.random()))}")
    for key, count in LISTS.items():
        if key in r and rng.random() < share[key]:
            lines.append(f"{key} " + " ".join(str(round(at(r[key], rng.random()))) for _ in range(count)))
    for key in SCALARS:
        if key in r and rng.random() < share[key]:
            lines.append(f"{key} {round(at(r[key], rng.random()))}")
    if rng.random() < share["consonants"]:
        lines.append(f"consonants {round(at(r['consonants'][0], rng.random()))} "
                     f"{round(at(r['consonants'][1], rng.random()))}")
    if rng.random() < share["echo"]:
        lines.append(f"echo {round(at(r['echo'][0], rng.random()))} {round(at(r['echo'][1], rng.random()))}")
    if rng.random() < share["tone"]:
        points = sorted(rng.sample(range(200, 4000, 100), 4))
        lines.append("tone " + " ".join(f"{f} {round(at(r['tone'], rng.random()))}" for f in points))
    if r["klatt"] and rng.random() < share["klatt"]:
        lines.append(f"klatt {rng.choice(r['klatt'])}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("data_dir")
    parser.add_argument("--count", type=int, default=48)
    parser.add_argument("--seed", type=int, default=17)
    parser.add_argument("--widen", type=float, default=0.15)
    parser.add_argument("--system", default=SYSTEM)
    parser.add_argument("--young", action="store_true", help="formants and pitch of children")
    parser.add_argument("--prefix", default="rv", help="the voices' names: PREFIX001, ...")
    args = parser.parse_args()
    if not re.fullmatch(r"[a-z]{2}", args.prefix):
        sys.exit("random-voices: --prefix must be two small letters")
    if not 1 <= args.count <= 150:
        sys.exit("random-voices: --count must lie between 1 and 150 (espeak-ng lists at most 350 voices)")
    if not os.path.isdir(os.path.join(args.system, "voices", "!v")):
        sys.exit(f"random-voices: no espeak-ng data in {args.system} (apt-get install espeak-ng-data)")
    private = os.path.join(os.path.abspath(args.data_dir), "espeak-ng-data")
    if os.path.realpath(private) == os.path.realpath(args.system):
        sys.exit("random-voices: DATA_DIR must not be the system's folder")
    shutil.rmtree(private, ignore_errors=True)
    shutil.copytree(args.system, private, symlinks=False)
    # espeak-ng lists at most 350 languages and variants and drops the rest without a word; the
    # copy is read for our variants alone, so espeak's own make room for them.
    ours = os.path.join(private, "voices", "!v")
    for name in os.listdir(ours):
        os.remove(os.path.join(ours, name))
    variants = read_variants(os.path.join(args.system, "voices", "!v"))
    r, share = ranges(variants, args.widen)
    rng = random.Random(args.seed)
    names = []
    for i in range(1, args.count + 1):
        name = f"{args.prefix}{i:03d}"
        with open(os.path.join(private, "voices", "!v", name), "w", encoding="utf-8") as f:
            f.write(draw(rng, r, share, name, args.young))
        names.append(name)
    print(" ".join(names))


if __name__ == "__main__":
    main()
