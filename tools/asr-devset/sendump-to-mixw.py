#!/usr/bin/env python3
"""Writes an acoustic model's mixture weights as sphinxtrain's mixture_weights file, from the
8-bit quantised sendump the decoder reads (the packaged model ships only the latter, and
sphinxtrain's statistics pass reads only the former):

    tools/asr-devset/sendump-to-mixw.py MODEL/sendump MODEL/mixture_weights

sendump: header strings (each an int32 length then the bytes, a zero length ending them), then
for every feature stream and every Gaussian of the codebook one byte per senone: minus the log
weight in steps of 1024 units of log base 1.0001. Each senone's weights in each stream are scaled
back to a sum of one (quantisation leaves them about 5 % short).
"""

import math
import struct
import sys

LOG_STEP = 1024 * math.log(1.0001)  # natural-log weight per quantisation step


def read_sendump(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    (first,) = struct.unpack_from("<i", data, 0)
    order = "<" if 0 < first < 1024 else ">"
    fields = {}
    while True:
        (n,) = struct.unpack_from(order + "i", data, pos)
        pos += 4
        if n == 0:
            break
        text = data[pos:pos + n].rstrip(b"\0").decode("ascii", "replace")
        pos += n
        key, _, value = text.partition(" ")
        fields[key] = value
    if fields.get("cluster_count", "0") != "0":
        sys.exit("sendump-to-mixw: clustered sendump files are not handled")
    n_feat = int(fields.get("feature_count", "1"))
    densities, senones = struct.unpack_from(order + "ii", data, pos)
    pos += 8
    if len(data) - pos != n_feat * densities * senones:
        sys.exit(f"sendump-to-mixw: {path} holds {len(data) - pos} weight bytes, "
                 f"expected {n_feat} x {densities} x {senones}")
    return data[pos:], n_feat, densities, senones


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    weights, n_feat, densities, senones = read_sendump(sys.argv[1])
    step = [math.exp(-v * LOG_STEP) for v in range(256)]
    out = []  # [senone][feature][density], as sphinxtrain stores them
    for s in range(senones):
        for f in range(n_feat):
            row = [step[weights[(f * densities + d) * senones + s]] for d in range(densities)]
            total = sum(row)
            out.extend(w / total for w in row)
    with open(sys.argv[2], "wb") as f:
        f.write(b"s3\nversion 1.0\nendhdr\n")
        f.write(struct.pack("<I", 0x11223344))
        f.write(struct.pack("<IIII", senones, n_feat, densities, len(out)))
        f.write(struct.pack(f"<{len(out)}f", *out))
    print(f"sendump-to-mixw: {senones} senones, {n_feat} streams, {densities} Gaussians")


if __name__ == "__main__":
    main()
