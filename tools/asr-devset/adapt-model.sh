#!/usr/bin/env bash
# Adapts the acoustic model to many voices, rooms and microphones at once, with Debian's
# sphinxtrain:
#   tools/asr-devset/adapt-model.sh ADAPT_DIR MODEL_DIR OUT_DIR [mllr|map|mllr+map] [TAU]
# ADAPT_DIR is the adapt/ folder of build-roomset.py (recordings, adapt.fileids,
# adapt.transcription); MODEL_DIR a staged model folder (its en-us/ and ayat.dict are used).
# Writes OUT_DIR/en-us, the adapted acoustic model (mdef, feat.params, noisedict as they were):
#   mllr      means moved by one global MLLR transform (rooms and microphones shift every sound
#             alike, and one transform learns that without learning the voices)
#   map       means, variances, mixture weights and transitions by MAP: with prior weight TAU if
#             given (larger keeps the model nearer to where it started), else with the weight
#             map_adapt estimates from the variances and the counts
#   mllr+map  MAP on top of the MLLR-moved means
# The statistics pass reads mixture_weights, which the packaged model lacks: it is recovered
# from sendump first (sendump-to-mixw.py), and written back as sendump after MAP.
# ADAPT_CMN=current normalises each recording by its own cepstral mean, as the decoders do with
# cmn-window-ms set; the default, live, starts every recording from the model's initial mean.
# ADAPT_CVN="V1 V2 ..." (cvn-variances of model.conf) normalises each recording's cepstral
# variances as the decoders do with those set (cvn-features.py; ADAPT_CVN_STRENGTH, default 1, as
# cvn-strength), over features of the recordings with the decoders' own dither.
# ADAPT_SKIP=RE leaves out the recordings whose names match the extended regular expression RE
# (the shipped model is adapted without the voices of REAL_VOICES: see speech-backend/README.md).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
adapt=$(cd "${1:?usage: adapt-model.sh ADAPT_DIR MODEL_DIR OUT_DIR [mllr|map|mllr+map] [TAU]}" && pwd)
model=$(cd "${2:?model folder}" && pwd)
out=${3:?output folder}
mode=${4:-mllr}
tau=${5:-}
st=/usr/lib/sphinxtrain
for tool in "$st/bw" "$st/mllr_solve" "$st/mllr_transform" "$st/map_adapt" "$st/mk_s2sendump"; do
  [[ -x $tool ]] || { echo "adapt-model: $tool is missing (apt-get install sphinxtrain)" >&2; exit 1; }
done
for tool in sphinx_fe pocketsphinx_mdef_convert; do
  command -v "$tool" >/dev/null || { echo "adapt-model: $tool is missing (sphinxbase-utils, pocketsphinx)" >&2; exit 1; }
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
work="$out/work"
rm -rf "$work" "$out/en-us"
mkdir -p "$work/base" "$work/feat" "$work/accum"
cp "$model"/en-us/* "$work/base/"
# The recordings adapted on, in the order adapt.fileids lists them, and their transcriptions.
paste "$adapt/adapt.fileids" "$adapt/adapt.transcription" |
  awk -F '\t' -v skip="${ADAPT_SKIP:-}" 'skip == "" || $1 !~ skip' >"$work/adapt.tsv"
cut -f 1 "$work/adapt.tsv" >"$work/adapt.fileids"
cut -f 2- "$work/adapt.tsv" >"$work/adapt.transcription"
[[ -s $work/adapt.fileids ]] || { echo "adapt-model: no recording left to adapt on" >&2; exit 1; }
echo "adapt-model: $(wc -l <"$work/adapt.fileids") recordings" >&2
python3 "$here/sendump-to-mixw.py" "$work/base/sendump" "$work/base/mixture_weights"
pocketsphinx_mdef_convert -text "$work/base/mdef" "$work/mdef.txt" >/dev/null 2>&1

cmninit=$(sed -n 's/^-cmninit //p' "$work/base/feat.params")
# Features as the decoders compute them: the model's front end, a faint dither.
if [[ -n ${ADAPT_CVN:-} ]]; then
  python3 "$here/cvn-features.py" dither "$adapt" "$work/adapt.fileids" "$work/dithered"
  sphinx_fe -argfile "$work/base/feat.params" -samprate 16000 -mswav yes -dither no \
    -c "$work/adapt.fileids" -di "$work/dithered" -do "$work/feat" -ei wav -eo mfc \
    >"$work/fe.log" 2>&1
  python3 "$here/cvn-features.py" normalise "$work/feat" "$work/adapt.fileids" "$work/dithered" \
    "$cmninit" "$ADAPT_CVN" "${ADAPT_CVN_STRENGTH:-1}"
  rm -rf "$work/dithered"
else
  sphinx_fe -argfile "$work/base/feat.params" -samprate 16000 -mswav yes -dither yes -seed 1 \
    -c "$work/adapt.fileids" -di "$adapt" -do "$work/feat" -ei wav -eo mfc >"$work/fe.log" 2>&1
fi
stats() {  # stats HMM_DIR: one statistics pass over the adaptation set into $work/accum
  rm -rf "$work/accum" && mkdir -p "$work/accum"
  "$st/bw" -hmmdir "$1" -moddeffn "$work/mdef.txt" -ts2cbfn .ptm. -feat 1s_c_d_dd \
    -svspec 0-12/13-25/26-38 -cmn "${ADAPT_CMN:-live}" -cmninit "$cmninit" -agc none -topn 8 \
    -dictfn "$model/ayat.dict" -fdictfn "$work/base/noisedict" -ctlfn "$work/adapt.fileids" \
    -lsnfn "$work/adapt.transcription" -cepdir "$work/feat" -accumdir "$work/accum" \
    >"$work/bw.log" 2>&1 || { tail -20 "$work/bw.log" >&2; exit 1; }
  grep -E "overall>|utterances" "$work/bw.log" | tail -2 >&2 || true
}

mkdir -p "$out/en-us"
cp "$work/base"/{mdef,feat.params,noisedict,means,variances,sendump,transition_matrices} "$out/en-us/"
stats "$work/base"
if [[ $mode == mllr || $mode == mllr+map ]]; then
  "$st/mllr_solve" -meanfn "$work/base/means" -varfn "$work/base/variances" \
    -outmllrfn "$work/mllr_matrix" -accumdir "$work/accum" >"$work/mllr.log" 2>&1
  "$st/mllr_transform" -inmeanfn "$work/base/means" -outmeanfn "$out/en-us/means" \
    -mllrmat "$work/mllr_matrix" >>"$work/mllr.log" 2>&1
fi
if [[ $mode == map || $mode == mllr+map ]]; then
  mkdir -p "$work/prior"
  cp "$work/base"/* "$work/prior/"
  cp "$out/en-us/means" "$work/prior/means"
  [[ $mode == mllr+map ]] && stats "$work/prior"
  weight=()
  [[ -n $tau ]] && weight=(-fixedtau yes -tau "$tau")
  "$st/map_adapt" -moddeffn "$work/mdef.txt" -ts2cbfn .ptm. "${weight[@]}" \
    -meanfn "$work/prior/means" -varfn "$work/prior/variances" \
    -mixwfn "$work/prior/mixture_weights" -tmatfn "$work/prior/transition_matrices" \
    -accumdir "$work/accum" -mapmeanfn "$out/en-us/means" -mapvarfn "$out/en-us/variances" \
    -mapmixwfn "$work/mixture_weights" -maptmatfn "$out/en-us/transition_matrices" \
    >"$work/map.log" 2>&1 || { tail -20 "$work/map.log" >&2; exit 1; }
  "$st/mk_s2sendump" -pocketsphinx yes -moddeffn "$work/mdef.txt" \
    -mixwfn "$work/mixture_weights" -sendumpfn "$out/en-us/sendump" >"$work/sendump.log" 2>&1
fi
echo "adapt-model: $mode model in $out/en-us"
