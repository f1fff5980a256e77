#!/usr/bin/env python3
"""Features for adaptation as the recogniser hears them with cvn-variances set.

  cvn-features.py dither   IN_DIR FILEIDS OUT_DIR          writes OUT_DIR/<id>.wav
  cvn-features.py normalise FEAT_DIR FILEIDS WAV_DIR CMNINIT VARIANCES STRENGTH [PRIOR]

`dither` adds the recogniser's own dither (triangular, at most 32 on the 16-bit scale, from a
generator restarted with each recording) to each recording, so that sphinx_fe (run with -dither
no) sees the noise floor the decoders do. `normalise` rewrites each FEAT_DIR/<id>.mfc in place:
as the recogniser does, the utterance starts 150 ms before its onset (the first 10 ms block 12 dB
above the recording's quietest tenth, with 6 of the 10 blocks from it as loud), the mean and the
variance of each cepstrum are measured over its first second, mixed with CMNINIT and VARIANCES as
if those had been measured over PRIOR frames (100), and each cepstrum's distance from the mean is
scaled by (variance / measured) to the power STRENGTH / 2 over the whole recording."""
import array
import math
import struct
import sys
import wave
from pathlib import Path

DITHER = 32
LEAD_BLOCKS = 15
HELD_FRAMES = 100
ONSET_DB = 12.0


def read_wav(path):
    with wave.open(str(path), "rb") as w:
        if w.getsampwidth() != 2 or w.getnchannels() != 1:
            raise ValueError(f"{path}: not 16-bit mono")
        samples = array.array("h", w.readframes(w.getnframes()))
        if sys.byteorder == "big":
            samples.byteswap()
        return samples, w.getframerate()


_noise = []


def dither(samples):
    """The recogniser's dither: a linear congruential generator from 0, two draws a sample (the
    same sequence for every recording, made once)."""
    if len(_noise) < len(samples):
        values = 2 * DITHER + 1
        _noise.clear()
        state = 0
        for _ in range(max(len(samples), 16000 * 30)):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            a = ((state >> 16) % values) - DITHER
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            b = ((state >> 16) % values) - DITHER
            _noise.append(int((a + b) / 2))  # C++ division truncates towards zero
    return array.array("h", (min(32767, max(-32768, s + n)) for s, n in zip(samples, _noise)))


def onset_block(samples, rate):
    """The first 10 ms block 12 dB above the recording's quietest tenth, with 6 of the 10
    blocks from it as loud (0 when none is)."""
    block = rate // 100
    levels = []
    for at in range(0, len(samples) - block + 1, block):
        power = sum(x * x for x in samples[at:at + block]) / block
        levels.append(10 * math.log10(power + 1.0))
    if not levels:
        return 0
    background = sorted(levels)[len(levels) // 10]
    loud = [level >= background + ONSET_DB for level in levels]
    for i, is_loud in enumerate(loud):
        if is_loud and sum(loud[i:i + 10]) >= 6:
            return i
    return 0


def read_mfc(path):
    """A sphinx feature file: its byte order and its values."""
    data = Path(path).read_bytes()
    for order in (">", "<"):
        (count,) = struct.unpack(order + "i", data[:4])
        if count * 4 == len(data) - 4:
            return order, list(struct.unpack(f"{order}{count}f", data[4:]))
    raise ValueError(f"{path}: not a feature file")


def write_mfc(path, order, values):
    Path(path).write_bytes(struct.pack(f"{order}i{len(values)}f", len(values), *values))


def normalise(values, width, start, cmninit, target, strength, prior):
    """The values (frames of `width` cepstra) scaled about the mean of the held frames."""
    frames = len(values) // width
    held = range(start, min(frames, start + HELD_FRAMES))
    n = len(held)
    out = list(values)
    for k in range(width):
        mean = (cmninit[k] * prior + sum(values[f * width + k] for f in held)) / (prior + n)
        measured = sum((values[f * width + k] - mean) ** 2 for f in held)
        variance = (target[k] * prior + measured) / (prior + n)
        scale = (target[k] / variance) ** (strength / 2)
        for f in range(frames):
            out[f * width + k] = mean + (values[f * width + k] - mean) * scale
    return out


def main(argv):
    if len(argv) >= 5 and argv[1] == "dither":
        src, ids, out = Path(argv[2]), Path(argv[3]), Path(argv[4])
        out.mkdir(parents=True, exist_ok=True)
        for name in ids.read_text().split():
            samples, rate = read_wav(src / f"{name}.wav")
            target = out / f"{name}.wav"
            target.parent.mkdir(parents=True, exist_ok=True)
            with wave.open(str(target), "wb") as w:
                w.setnchannels(1)
                w.setsampwidth(2)
                w.setframerate(rate)
                noisy = dither(samples)
                if sys.byteorder == "big":
                    noisy.byteswap()
                w.writeframes(noisy.tobytes())
        return 0
    if len(argv) >= 8 and argv[1] == "normalise":
        feat, ids, wavs = Path(argv[2]), Path(argv[3]), Path(argv[4])
        cmninit = [float(x) for x in argv[5].split(",")]
        target = [float(x) for x in argv[6].replace(",", " ").split()]
        strength = float(argv[7])
        prior = float(argv[8]) if len(argv) > 8 else 100.0
        width = len(target)
        for name in ids.read_text().split():
            samples, rate = read_wav(wavs / f"{name}.wav")
            start = max(0, onset_block(samples, rate) - LEAD_BLOCKS)
            order, values = read_mfc(feat / f"{name}.mfc")
            write_mfc(feat / f"{name}.mfc", order,
                      normalise(values, width, start, cmninit, target, strength, prior))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
