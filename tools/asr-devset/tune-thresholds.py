#!/usr/bin/env python3
"""Searches the recogniser's rejection thresholds on logged decisions, without decoding again.

    asr-eval LIB MODEL_DIR tune.tsv --verbose --log-level 2 > tune.log 2>&1
    asr-eval LIB MODEL_DIR heldout.tsv --verbose --log-level 2 > heldout.log 2>&1
    tools/asr-devset/tune-thresholds.py tune.log heldout.log [--max-false N] [--show K]
    tools/asr-devset/tune-thresholds.py --tune 5 --max-false 4 --each-max-false 1 \
        tune.log room-tune.log room-dev.log room-dev-real.log slow-tune.log [other.log ...]
    tools/asr-devset/tune-thresholds.py --tune 6 --max-false 17 --each-max-rate 1 ... reject-tune.log

The first log (or, with --tune T, the first T logs pooled) is tuned on: every combination of
min-margin, margin-clarity, min-word-margin, min-confidence and clear-margin is scored on it, and
the K best that falsely accept at most N of its recordings (default: 1 %), and with
--each-max-false E at most E of each tuning log's (with --each-max-rate P at most P % of
each one's recordings to reject), are shown with what they give on every log.
The best hear the most phrases, then falsely accept the fewest, then hear the most of their
weakest tuning log. The logs must come from the model whose thresholds are searched, since the
margins depend on the acoustic model and the dictionary; the thresholds go into model.conf.

    tools/asr-devset/tune-thresholds.py --tune 9 --max-false 32 --each-max-rate 1 \
        --dry-fall 15,18,20,22,25,30,40 tune.log ... dev-dry.log

With --dry-fall, utterances whose logged fall is at least dry-fall dB (heard dry) get a set of
thresholds of their own (dry-min-margin, ... in model.conf): both sets and dry-fall among those
listed are searched together under the same caps (about 40 s for each dry-fall on nine logs).
With --dry-thresholds as well, the dry set stays as given and the other is searched alone.

    tools/asr-devset/tune-thresholds.py --tune 10 --again --dry-fall 20 \
        --dry-thresholds '...' --room-thresholds '...' --each-max-added 0 tune.log ...

With --again (logs of a model with hear-again, at log level 2, where every utterance not heard
dry is also heard again), the dry and room sets stay as given and only the again set is
searched: what the first hearing accepts stands, and an utterance it rejects counts as heard
if its second hearing passes. --each-max-added caps the false acceptances the second hearing
adds on each tuning log (default 0). With --again-agrees (again-agrees 1), a second hearing counts
only as the phrase the first hearing's best path named.
"""

import argparse
import itertools
import re
import sys

BEST = re.compile(r"vosk: detail: best path: (.*), margin \S+ of \S+, worst word (\S+)$")
FIT = re.compile(r"vosk: detail: fit: word frames (\S+), phrase (\S+), phone loop (\S+)$")
SHARE = re.compile(r"vosk: detail: share (\S+?)(,.*)?$")
FALL = re.compile(r"vosk: detail: fall: (\S+) dB")
AGAIN = "vosk: detail: heard again"


def read_log(path):
    """Recordings of an asr-eval log: (expected phrase or None, [utterance dicts])."""
    recordings = []
    utterances = []
    current = None  # the hearing the lines are about: an utterance, or its second hearing
    again = False
    with open(path, encoding="utf-8") as log:
        for line in log:
            line = line.rstrip("\n")
            if line.startswith(AGAIN):
                again = bool(utterances)
            elif m := BEST.match(line):
                current = {"text": m.group(1), "word": float(m.group(2))}
                if again:
                    utterances[-1]["again"] = current
                    again = False
                else:
                    utterances.append(current)
            elif (m := FIT.match(line)) and current:
                frames, phrase, loop = (float(x) for x in m.groups())
                current.update(frames=frames, phrase=phrase, loop=loop)
            elif (m := SHARE.match(line)) and current:
                current["share"] = float(m.group(1))
            elif (m := FALL.match(line)) and current:
                current["fall"] = float(m.group(1))
            elif line.startswith(("ok\t", "MISS\t")):
                expected = line.split("\t")[2]
                recordings.append((None if expected == "(reject)" else expected, utterances))
                utterances = []
                current = None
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


def second_hearing(u, agree=False):
    """An utterance's second hearing, if it had one that may count (with agree, only one heard
    as the phrase its first hearing named)."""
    again = u.get("again")
    return again if again and (not agree or again["text"] == u["text"]) else None


def first_accepted(u, thresholds, dry=None):
    """The first hearing's decision: with dry = (dry-fall, thresholds), an utterance that falls
    that far is judged by the dry thresholds, as the recogniser does."""
    return accepted(u, *(dry[1] if dry and u.get("fall", 0.0) >= dry[0] else thresholds))


def heard_texts(utterances, thresholds, dry=None, again=None, agree=False):
    """The phrases the recogniser hears in a recording's utterances; with again, an utterance
    its first hearing rejects is heard by its second hearing, if it had one."""
    heard = []
    for u in utterances:
        second = second_hearing(u, agree)
        if first_accepted(u, thresholds, dry):
            heard.append(u["text"])
        elif again and second and accepted(second, *again):
            heard.append(second["text"])
    return heard


def score(recordings, thresholds, dry=None, again=None, agree=False):
    """Correct, phrases, false, others; with dry = (dry-fall, thresholds), an utterance that
    falls that far is judged by the dry thresholds, as the recogniser does; with again, the
    second hearing by those thresholds."""
    correct = phrases = false = others = 0
    for expected, utterances in recordings:
        heard = heard_texts(utterances, thresholds, dry, again, agree)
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


MIN_MARGINS = steps(-0.0040, 0.0, 0.0001)
CLARITIES = steps(0.2, 1.2, 0.1)
MIN_WORDS = steps(-0.0070, -0.0040, 0.0003)
MIN_CONFIDENCES = (0.2, 0.3, 0.4, 0.5, 0.6)
CLEAR_MARGINS = (0.0003, 0.0006, 0.0009, 0.0012, 1.0)


def counts_by_min_margin(recordings, clarity, min_word, min_confidence, clear_margin):
    """score() for every min-margin of the grid at once: [(correct, false)] in grid order.

    With the other four thresholds fixed, an utterance is accepted exactly when min-margin is at
    most a bound of its own (its margin over the allowance, less clear-margin unless its share
    passes), so a recording counts for every min-margin up to the best bound among its
    utterances (for a phrase, among those that heard it)."""
    never = float("-inf")
    correct_bounds, false_bounds = [], []
    for expected, utterances in recordings:
        best = never
        for u in utterances:
            if not u["text"] or "frames" not in u or u["word"] < min_word:
                continue
            if expected is not None and u["text"] != expected:
                continue
            loop_per_frame = u["loop"] / u["frames"]
            x = u["phrase"] / u["frames"] - loop_per_frame - clarity * loop_per_frame
            bound = x if u.get("share", 0.0) >= min_confidence else x - clear_margin
            best = max(best, bound)
        (false_bounds if expected is None else correct_bounds).append(best)
    out = []
    # A small tolerance keeps a bound that equals a grid step on the accepting side, as the
    # decision's own comparison does for the same numbers.
    for m in MIN_MARGINS:
        out.append((sum(1 for b in correct_bounds if b >= m - 1e-12),
                    sum(1 for b in false_bounds if b >= m - 1e-12)))
    return out


def grid():
    """Every point of the grid, in the order of grid_counts()."""
    for clarity, min_word, min_confidence, clear_margin in itertools.product(
            CLARITIES, MIN_WORDS, MIN_CONFIDENCES, CLEAR_MARGINS):
        for min_margin in MIN_MARGINS:
            yield (min_margin, clarity, min_word, min_confidence, clear_margin)


def grid_counts(recordings):
    """(correct, false) of the recordings at every point of the grid, in grid() order."""
    out = []
    for clarity, min_word, min_confidence, clear_margin in itertools.product(
            CLARITIES, MIN_WORDS, MIN_CONFIDENCES, CLEAR_MARGINS):
        out.extend(counts_by_min_margin(recordings, clarity, min_word, min_confidence, clear_margin))
    return out


def within_caps(falses, caps, max_false):
    """Whether false acceptances per log keep within each log's cap and the pool's."""
    return sum(falses) <= max_false and all(f <= cap for f, cap in zip(falses, caps))


def best_by_false(per_log, caps, max_false):
    """For each distinct tuple of false acceptances per log within the caps, the grid point that
    hears the most phrases with it: {falses: (correct, point index)}."""
    best = {}
    for k, cells in enumerate(zip(*per_log)):
        falses = tuple(f for _, f in cells)
        if not within_caps(falses, caps, max_false):
            continue
        correct = sum(c for c, _ in cells)
        if falses not in best or correct > best[falses][0]:
            best[falses] = (correct, k)
    return best


def search_dry(tune, falls, caps, max_false, fixed_dry=None):
    """Two threshold sets, a dry one for utterances that fall at least dry-fall dB and one for
    the rest, and the dry-fall among `falls`, searched together on the pooled tuning logs under
    the same caps. Each set is scored on its own utterances, so a recording whose utterances lie
    on both sides is counted on each (rare; the figures shown are the exact decisions).
    With fixed_dry, the dry set is that point and only the other is searched.
    Returns [(correct, -false, dry-fall, room point, dry point)], best first."""
    points = list(grid())
    found = []
    for fall in falls:
        parts = {}
        for dry in (True, False):
            split = [[(e, [u for u in us if (u.get("fall", 0.0) >= fall) == dry]) for e, us in recs]
                     for _, recs in tune]
            if dry and fixed_dry is not None:
                counts = [score(recs, fixed_dry) for recs in split]
                parts[dry] = {tuple(f for _, _, f, _ in counts):
                              (sum(c for c, _, _, _ in counts), None)}
            else:
                parts[dry] = best_by_false([grid_counts(recs) for recs in split], caps, max_false)
        for dry_false, (dry_correct, d) in parts[True].items():
            for room_false, (room_correct, r) in parts[False].items():
                falses = [a + b for a, b in zip(dry_false, room_false)]
                if within_caps(falses, caps, max_false):
                    found.append((dry_correct + room_correct, -sum(falses), fall, points[r],
                                  fixed_dry if d is None else points[d]))
    found.sort(key=lambda f: f[:2], reverse=True)
    return found


def search_again(tune, room, dry, caps, agree=False):
    """The again set, with the room and dry sets fixed: what the first hearing decides stands,
    and each recording it leaves open is scored on the second hearings of the utterances it
    rejected. Returns [(correct, -false, again point, false per log)], best first, among the
    points whose added false acceptances per log keep within caps."""
    first = []  # per log: (correct, false) decided by the first hearing, open recordings
    for _, recs in tune:
        correct = false = 0
        open_ = []
        for expected, utterances in recs:
            heard = heard_texts(utterances, room, dry)
            if expected is None and heard:
                false += 1
            elif expected is not None and expected in heard:
                correct += 1
            else:
                seconds = [second_hearing(u, agree) for u in utterances
                           if not first_accepted(u, room, dry)]
                open_.append((expected, [u for u in seconds if u]))
        first.append((correct, false, open_))
    found = []
    per_log = [grid_counts(open_) for _, _, open_ in first]
    for point, cells in zip(grid(), zip(*per_log)):
        added = [f for _, f in cells]
        if any(a > cap for a, cap in zip(added, caps)):
            continue
        correct = sum(c0 + c for (c0, _, _), (c, _) in zip(first, cells))
        falses = [f0 + f for (_, f0, _), (_, f) in zip(first, cells)]
        found.append((correct, -sum(falses), point, falses))
    found.sort(key=lambda f: f[:2], reverse=True)
    return found


def figures(path, recordings, thresholds, dry=None, again=None, agree=False):
    correct, phrases, false, others = score(recordings, thresholds, dry, again, agree)
    return (f"{path}: {100 * correct / max(phrases, 1):.1f} % / "
            f"{100 * false / max(others, 1):.1f} % ({false})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("logs", nargs="+", help="asr-eval logs; the first is tuned on")
    parser.add_argument("--tune", type=int, default=1, metavar="T",
                        help="the first T logs are tuned on, pooled")
    parser.add_argument("--max-false", type=int, help="false acceptances allowed on the pool")
    parser.add_argument("--each-max-false", type=int, metavar="E",
                        help="false acceptances allowed on each tuning log")
    parser.add_argument("--each-max-rate", type=float, metavar="P",
                        help="false acceptances allowed on each tuning log, in percent of its "
                             "recordings to reject (rounded down)")
    parser.add_argument("--show", type=int, default=5)
    parser.add_argument("--dry-fall", metavar="DB,DB,...",
                        help="search a second set of thresholds for utterances heard dry (those "
                             "whose logged fall is at least dry-fall), and dry-fall among these")
    parser.add_argument("--dry-thresholds", metavar="'MIN-MARGIN CLARITY MIN-WORD CONFIDENCE CLEAR'",
                        help="with --dry-fall, keep the dry set at these values and search the "
                             "other alone")
    parser.add_argument("--again", action="store_true",
                        help="search the again set alone, with --dry-fall (one value), "
                             "--dry-thresholds and --room-thresholds fixed")
    parser.add_argument("--room-thresholds", metavar="'MIN-MARGIN CLARITY MIN-WORD CONFIDENCE CLEAR'",
                        help="with --again, the room set")
    parser.add_argument("--each-max-added", type=int, default=0, metavar="E",
                        help="with --again, false acceptances the second hearing may add on "
                             "each tuning log (default 0)")
    parser.add_argument("--again-agrees", action="store_true",
                        help="with --again, a second hearing counts only as the phrase the first "
                             "named (again-agrees 1)")
    args = parser.parse_args()
    if not 1 <= args.tune <= len(args.logs):
        parser.error("--tune must name between 1 and all of the logs")
    logs = [(path, read_log(path)) for path in args.logs]
    tune = logs[: args.tune]
    max_false = args.max_false
    if max_false is None:
        max_false = sum(1 for _, recs in tune for expected, _ in recs if expected is None) // 100
    sizes = [(sum(1 for e, _ in recs if e is not None), sum(1 for e, _ in recs if e is None))
             for _, recs in tune]
    phrases_pooled = sum(p for p, _ in sizes)
    each_caps = [args.each_max_false if args.each_max_false is not None else others
                 for _, others in sizes]
    if args.each_max_rate is not None:
        each_caps = [min(cap, int(others * args.each_max_rate / 100 + 1e-9))
                     for cap, (_, others) in zip(each_caps, sizes)]

    if args.again:
        sets = []
        for name, value in (("--dry-thresholds", args.dry_thresholds),
                            ("--room-thresholds", args.room_thresholds)):
            point = tuple(float(x) for x in (value or "").split())
            if len(point) != 5:
                parser.error(f"--again needs {name} with the five thresholds")
            sets.append(point)
        try:
            fall = float(args.dry_fall or "")
        except ValueError:
            parser.error("--again needs one --dry-fall")
        dry, room = (fall, sets[0]), sets[1]
        found = search_again(tune, room, dry, [args.each_max_added] * len(tune), args.again_agrees)
        print("again: min-margin margin-clarity min-word-margin min-confidence clear-margin")
        for correct, false, point, _ in found[: args.show]:
            results = [f"pooled: {correct} phrases, {-false} false"]
            results += [figures(path, recordings, room, dry, point, args.again_agrees)
                        for path, recordings in logs]
            print(" ".join(str(x) for x in point), " | ", "  ".join(results))
        return

    if args.dry_fall:
        falls = [float(x) for x in args.dry_fall.split(",")]
        fixed = None
        if args.dry_thresholds:
            fixed = tuple(float(x) for x in args.dry_thresholds.split())
            if len(fixed) != 5:
                parser.error("--dry-thresholds takes the five dry thresholds")
        found = search_dry(tune, falls, each_caps, max_false, fixed)
        if not found:
            sys.exit("tune-thresholds: no thresholds keep the false acceptances within the caps")
        print("dry-fall | min-margin margin-clarity min-word-margin min-confidence clear-margin "
              "| dry-min-margin ...")
        for _, _, fall, room, dry in found[: args.show]:
            results = [figures(path, recordings, room, (fall, dry)) for path, recordings in logs]
            print(fall, "|", " ".join(str(x) for x in room), "|", " ".join(str(x) for x in dry),
                  " | ", "  ".join(results))
        return

    found = []
    per_log = [grid_counts(recs) for _, recs in tune]
    for point, cells in zip(grid(), zip(*per_log)):
        falses = [f for _, f in cells]
        if not within_caps(falses, each_caps, max_false):
            continue
        correct = sum(c for c, _ in cells)
        weakest = min(c / max(p, 1) for (c, _), (p, _) in zip(cells, sizes))
        found.append((correct, -sum(falses), weakest, point))
    found.sort(key=lambda f: f[:3], reverse=True)
    if not found:
        sys.exit("tune-thresholds: no thresholds keep the false acceptances within the caps")
    print("min-margin margin-clarity min-word-margin min-confidence clear-margin")
    for correct, false, _, t in found[: args.show]:
        results = []
        if args.tune > 1:
            others = sum(o for _, o in sizes)
            results.append(f"pooled: {100 * correct / max(phrases_pooled, 1):.1f} % / "
                           f"{100 * -false / max(others, 1):.1f} % ({-false})")
        results += [figures(path, recordings, t) for path, recordings in logs]
        print(" ".join(str(x) for x in t), " | ", "  ".join(results))

if __name__ == "__main__":
    main()
