#!/usr/bin/env python3
"""Widens an adaptation set along the vocal-tract-length axis:

    tools/asr-devset/warp-adapt.py ADAPT_DIR OUT_DIR [--factors 1.1,1.2,0.9] [--voices RE]
                                   [--first N] [--jobs 6]

ADAPT_DIR is the adapt/ folder of build-roomset.py. OUT_DIR gets the same recordings (linked,
not copied) and, for each recording whose name matches --voices among the first N of
adapt.fileids, one copy with its whole spectrum scaled by a factor: sox's `speed F` moves
pitch and formants up by F together (a shorter vocal tract, a higher voice), and `tempo` at 1/F
gives the copy back its original duration. The factors are dealt out in turn over each voice's
recordings, so every voice is heard at every factor, in several rooms. The copies are named
after the original with -wNNN (the factor in hundredths) and join adapt.fileids and
adapt.transcription, so adapt-model.sh takes OUT_DIR as it takes ADAPT_DIR.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys


def read_set(folder):
    with open(os.path.join(folder, "adapt.fileids")) as f:
        ids = [line.strip() for line in f if line.strip()]
    text = {}
    with open(os.path.join(folder, "adapt.transcription")) as f:
        for line in f:
            m = re.match(r"^(.*) \(([^()]+)\)\s*$", line)
            if m:
                text[m.group(2)] = m.group(1)
    missing = [i for i in ids if i not in text]
    if missing:
        sys.exit(f"warp-adapt: no transcription for {missing[0]} (and {len(missing) - 1} more)")
    return ids, text


def voice_of(rec_id):
    # p<phrase>-<voice>-<speed>-<room...>: the voice is what lies between the phrase and the speed.
    m = re.match(r"^[^-]+-(.+?)-\d+-", rec_id)
    return m.group(1) if m else rec_id


def warp(src, dst, factor):
    cmd = ["sox", "-q", "-G", src, dst, "speed", f"{factor:g}", "rate", "-h", "16000",
           "tempo", "-s", f"{1 / factor:.6f}"]
    subprocess.run(cmd, check=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("adapt_dir")
    ap.add_argument("out_dir")
    ap.add_argument("--factors", default="1.1,1.2,0.9")
    ap.add_argument("--voices", default=".", help="regular expression on the voice name")
    ap.add_argument("--first", type=int, default=0, help="only the first N recordings (0: all)")
    ap.add_argument("--jobs", type=int, default=6)
    args = ap.parse_args()

    factors = [float(f) for f in args.factors.split(",") if f]
    if not factors or any(f <= 0.5 or f >= 2.0 or f == 1.0 for f in factors):
        sys.exit("warp-adapt: factors must lie between 0.5 and 2, and not be 1")
    ids, text = read_set(args.adapt_dir)
    if args.first:
        ids = ids[: args.first]
    voices = re.compile(args.voices)
    os.makedirs(args.out_dir, exist_ok=True)
    src_dir = os.path.abspath(args.adapt_dir)

    out_ids, jobs, turn = [], [], {}
    for rec_id in ids:
        link = os.path.join(args.out_dir, rec_id + ".wav")
        if not os.path.lexists(link):
            os.symlink(os.path.join(src_dir, rec_id + ".wav"), link)
        out_ids.append(rec_id)
        voice = voice_of(rec_id)
        if not voices.search(voice):
            continue
        n = turn.get(voice, 0)
        turn[voice] = n + 1
        factor = factors[n % len(factors)]
        warped = f"{rec_id}-w{round(factor * 100):03d}"
        jobs.append((os.path.join(src_dir, rec_id + ".wav"),
                     os.path.join(args.out_dir, warped + ".wav"), factor))
        text[warped] = text[rec_id]
        out_ids.append(warped)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for future in [pool.submit(warp, *job) for job in jobs]:
            future.result()

    with open(os.path.join(args.out_dir, "adapt.fileids"), "w") as f:
        f.writelines(i + "\n" for i in out_ids)
    with open(os.path.join(args.out_dir, "adapt.transcription"), "w") as f:
        f.writelines(f"{text[i]} ({i})\n" for i in out_ids)
    print(f"warp-adapt: {len(out_ids)} recordings, {len(jobs)} of them warped copies "
          f"({len(turn)} voices) in {args.out_dir}")


if __name__ == "__main__":
    main()
