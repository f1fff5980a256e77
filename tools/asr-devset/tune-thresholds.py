#!/usr/bin/env python3
"""Searches the recogniser's rejection thresholds on logged decisions, without decoding again.

    asr-eval LIB MODEL_DIR tune.tsv --verbose --log-level 2 > tune.log 2>&1
    asr-eval LIB MODEL_DIR heldout.tsv --verbose --log-level 2 > heldout.log 2>&1
    tools/asr-devset/tune-thresholds.py tune.log heldout.log [--max-false N] [--show K]

The first log is tuned on: every combination of min-margin, margin-clarity, min-word-margin,
min-confidence and clear-margin is scored on it, and the K best that falsely accept at most N of
its recordings (default: 1 %) are shown with what they give on every log. The logs must come from
the model whose thresholds are searched, since the margins depend on the acoustic model and the
dictionary; the thresholds go into model.conf.
"""

import argparse
import re
import sys

BEST = re.compile(r"vosk: detail: best path: (.*), margin \S+ of \S+, worst word (\S+)$")
FIT = re.compile(r"vosk: detail: fit: word frames (\S+), phrase (\S+), phone loop (\S+)$")
SHARE = re.compile(r"vosk: detail: share (\S+?)(,.*)?$")


def read_log(path):
    """Recordings of an asr-eval log: (expected phrase or None, [utterance dicts])."""
    recordings = []
    utterances = []
    with open(path, encoding="utf-8") as log:
        for line in log:
            line = line.rstrip("\n")
            if m := BEST.match(line):
                utterances.append({"text": m.group(1), "word": float(m.group(2))})
            elif (m := FIT.match(line)) and utterances:
                frames, phrase, loop = (float(x) for x in m.groups())
                utterances[-1].update(frames=frames, phrase=phrase, loop=loop)
            elif (m := SHARE.match(line)) and utterances:
                utterances[-1]["share"] = float(m.group(1))
            elif line.startswith(("ok\t", "MISS\t")):
                expected = line.split("\t")[2]
                recordings.append((None if expected == "(reject)" else expected, utterances))
                utterances = []
    if not recordings:
        sys.exit(f"tune-thresholds: {path} holds no decisions (run asr-eval with --verbose "
                 "--log-level 2)")
    return recordings


def accepted(u, min_margin, clarity, min_word, min_confidence, clear_margin):
    """The recogniser's decision for one utterance under the given thresholds."""
    if not u["text"] or "frames" not in u:
        return False
    loop_per_frame = u["loop"] / u["frames"]
    margin = u["phrase"] / u["frames"] - loop_per_frame
    allowed = min_margin + clarity * loop_per_frame
    if margin < allowed or u["word"] < min_word:
        return False
    # Without a logged share the lattice was never built: the phrase was rejected on its fit.
    return margin >= allowed + clear_margin or u.get("share", 0.0) >= min_confidence


def score(recordings, thresholds):
    correct = phrases = false = others = 0
    for expected, utterances in recordings:
        heard = [u["text"] for u in utterances if accepted(u, *thresholds)]
        if expected is None:
            others += 1
            false += bool(heard)
        else:
            phrases += 1
            correct += expected in heard
    return correct, phrases, false, others


def steps(start, stop, step):
    count = round((stop - start) / step)
    return [round(start + i * step, 6) for i in range(count + 1)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("logs", nargs="+", help="asr-eval logs; the first is tuned on")
    parser.add_argument("--max-false", type=int, help="false acceptances allowed on the first")
    parser.add_argument("--show", type=int, default=5)
    args = parser.parse_args()
    logs = [(path, read_log(path)) for path in args.logs]
    tune = logs[0][1]
    max_false = args.max_false
    if max_false is None:
        max_false = sum(1 for expected, _ in tune if expected is None) // 100

    found = []
    for min_margin in steps(-0.0040, 0.0, 0.0001):
        for clarity in steps(0.2, 1.2, 0.1):
            for min_word in steps(-0.0070, -0.0040, 0.0003):
                for min_confidence in (0.2, 0.3, 0.4, 0.5, 0.6):
                    for clear_margin in (0.0003, 0.0006, 0.0009, 0.0012, 1.0):
                        t = (min_margin, clarity, min_word, min_confidence, clear_margin)
                        correct, _, false, _ = score(tune, t)
                        if false <= max_false:
                            found.append((correct, -false, t))
    found.sort(key=lambda f: (f[0], f[1]), reverse=True)
    print("min-margin margin-clarity min-word-margin min-confidence clear-margin")
    for _, _, t in found[: args.show]:
        results = []
        for path, recordings in logs:
            correct, phrases, false, others = score(recordings, t)
            results.append(f"{path}: {100 * correct / max(phrases, 1):.1f} % / "
                           f"{100 * false / max(others, 1):.1f} %")
        print(" ".join(str(x) for x in t), " | ", "  ".join(results))


if __name__ == "__main__":
    main()
