#!/usr/bin/env bash
# Builds the recogniser's development set with espeak-ng and sox:
#   tools/asr-devset/build-devset.sh OUT_DIR
# writes OUT_DIR/wav/*.wav and three manifests for asr-eval (path, tab, expected heard form, tab,
# second at which speech ends):
#   tune.tsv     the voices the recogniser was tuned on
#   heldout.tsv  voices kept out of tuning (other variants, Malay, Arabic read from Arabic script)
#   slow.tsv     every voice reading slowly, also kept out of tuning
#   voices.tsv   six other voices, each at a speed, pitch and condition of its own, also held out
#   all.tsv      all four
# Every phrase of the game is spoken by every voice at several speeds and pitches, some with
# noise and some quiet; the texts of others.txt, silence and non-speech sounds must be rejected.
# The result is the same on every run (sox -R keeps its noise repeatable).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: build-devset.sh OUT_DIR}
mkdir -p "$out/wav"
out=$(cd "$out" && pwd)
jobs=$(nproc 2>/dev/null || echo 4)

for tool in espeak-ng sox soxi; do
  command -v "$tool" >/dev/null || { echo "build-devset: $tool is missing (tools/setup.sh)" >&2; exit 1; }
done

# voice|set : espeak-ng voice with variant, and the manifest it belongs to.
voices=(
  "id+m1|tune" "id+f2|tune" "id+m4|tune" "ms+f3|tune"
  "id+m7|heldout" "id+f5|heldout" "ms+m2|heldout" "id+klatt2|heldout" "ar+m3|heldout"
)
# speed (words per minute) : pitch (0-99) : condition
conditions=(
  "140:40:clean" "175:55:clean" "200:70:pink" "165:50:quiet-white" "155:62:brown"
)
# Slow reading, by every voice, kept out of tuning: the end-pointer must not cut a phrase at the
# pauses a slow reader makes between words.
slow_conditions=("105:45:clean" "120:58:pink")
# Other voices, each at a speed, pitch and condition of its own (voices.tsv): never tuned on, and
# not looked at while the recogniser was built either. Non-phrases are read by the first three.
other_voices=(
  "id+m2:150:30:clean" "id+f3:190:65:clean" "ms+m1:165:45:room"
  "id+m5:180:60:clean" "id+f4:145:70:room" "ms+f1:170:50:clean"
)

# One recording: synthesise, cut the synthesiser's own silence, pad with 0.6 s before and 1.2 s
# after, then apply the condition. Prints the manifest line.
render() {
  local name=$1 voice=$2 speed=$3 pitch=$4 condition=$5 expected=$6 text=$7
  local tmp; tmp=$(mktemp -d)
  espeak-ng -v "$voice" -s "$speed" -p "$pitch" -w "$tmp/raw.wav" -- "$text"
  sox -R "$tmp/raw.wav" -r 16000 -c 1 -b 16 "$tmp/speech.wav" \
    silence 1 0.02 0.2% reverse silence 1 0.02 0.2% reverse gain -n -3
  local length; length=$(soxi -D "$tmp/speech.wav")
  sox -R "$tmp/speech.wav" "$tmp/padded.wav" pad 0.6 1.2
  local total; total=$(soxi -D "$tmp/padded.wav")
  local wav="$out/wav/$name.wav"
  case $condition in
    clean) cp "$tmp/padded.wav" "$wav" ;;
    pink) sox -R -n -r 16000 -c 1 -b 16 "$tmp/noise.wav" synth "$total" pinknoise vol 0.03
          sox -R -m "$tmp/padded.wav" "$tmp/noise.wav" -b 16 "$wav" ;;
    brown) sox -R -n -r 16000 -c 1 -b 16 "$tmp/noise.wav" synth "$total" brownnoise vol 0.08
           sox -R -m "$tmp/padded.wav" "$tmp/noise.wav" -b 16 "$wav" ;;
    room) sox -R -n -r 16000 -c 1 -b 16 "$tmp/noise.wav" synth "$total" pinknoise vol 0.01
          sox -R -m "$tmp/padded.wav" "$tmp/noise.wav" -b 16 "$wav" ;;
    quiet-white) sox -R "$tmp/padded.wav" "$tmp/quiet.wav" gain -18
                 sox -R -n -r 16000 -c 1 -b 16 "$tmp/noise.wav" synth "$total" whitenoise vol 0.004
                 sox -R -m "$tmp/quiet.wav" "$tmp/noise.wav" -b 16 "$wav" ;;
  esac
  rm -rf "$tmp"
  printf 'wav/%s.wav\t%s\t%s\n' "$name" "$expected" "$(awk -v l="$length" 'BEGIN { printf "%.3f", 0.6 + l }')"
}
export -f render
export out

# Non-speech: silence, steady noise, knocks, a cough-like burst and a beep.
sounds() {
  local name=$1 effect=$2
  # shellcheck disable=SC2086
  sox -R -n -r 16000 -c 1 -b 16 "$out/wav/$name.wav" $effect
  printf 'wav/%s.wav\t\t\n' "$name"
}
export -f sounds

plan=$(mktemp)
trap 'rm -f "$plan"' EXIT
{
  p=0
  while IFS=$'\t' read -r heard latin arabic; do
    [[ -z $heard || $heard == \#* ]] && continue
    p=$((p + 1))
    for entry in "${voices[@]}"; do
      voice=${entry%|*}; set=${entry#*|}
      text=$latin
      [[ $voice == ar* ]] && text=$arabic
      for c in "${conditions[@]}" "${slow_conditions[@]/#/slow:}"; do
        s=$set
        [[ $c == slow:* ]] && { s=slow; c=${c#slow:}; }
        IFS=: read -r speed pitch condition <<<"$c"
        printf '%s\0%s\0%s\0%s\0%s\0%s\0%s\0%s\0' "$s" "p${p}-${voice/+/-}-${speed}-${condition}" \
          "$voice" "$speed" "$pitch" "$condition" "$heard" "${text//-/ }"
      done
    done
    for entry in "${other_voices[@]}"; do
      IFS=: read -r voice speed pitch condition <<<"$entry"
      printf '%s\0%s\0%s\0%s\0%s\0%s\0%s\0%s\0' voices "p${p}-${voice/+/-}-${speed}-${condition}" \
        "$voice" "$speed" "$pitch" "$condition" "$heard" "${latin//-/ }"
    done
  done <"$here/phrases.tsv"

  o=0
  while IFS= read -r line; do
    [[ -z $line || $line == \#* ]] && continue
    o=$((o + 1))
    lang=""
    if [[ $line == voice:* ]]; then lang=${line%% *}; lang=${lang#voice:}; line=${line#* }; fi
    v=0
    for entry in "${voices[@]}"; do
      voice=${entry%|*}; set=${entry#*|}
      [[ $voice == ar* ]] && continue  # the Arabic voice reads Arabic script only
      [[ -n $lang ]] && voice="$lang+${voice#*+}"
      c=${conditions[$(( (o + v) % ${#conditions[@]} ))]}
      slow=${slow_conditions[$(( (o + v) % ${#slow_conditions[@]} ))]}
      v=$((v + 1))
      for entry in "$set:$c" "slow:$slow"; do
        s=${entry%%:*}
        IFS=: read -r speed pitch condition <<<"${entry#*:}"
        printf '%s\0%s\0%s\0%s\0%s\0%s\0%s\0%s\0' "$s" "o${o}-${voice/+/-}-${speed}-${condition}" \
          "$voice" "$speed" "$pitch" "$condition" "" "$line"
      done
    done
    [[ -n $lang ]] && continue
    for entry in "${other_voices[@]:0:3}"; do
      IFS=: read -r voice speed pitch condition <<<"$entry"
      printf '%s\0%s\0%s\0%s\0%s\0%s\0%s\0%s\0' voices "o${o}-${voice/+/-}-${speed}-${condition}" \
        "$voice" "$speed" "$pitch" "$condition" "" "$line"
    done
  done <"$here/others.txt"
} >"$plan"

# shellcheck disable=SC2016
xargs -0 -n 8 -P "$jobs" bash -c 'set=$1; shift; echo "$set	$(render "$@")"' _ <"$plan" \
  | sort >"$out/lines.tsv"

{
  for s in silence:"trim 0 3" hiss:"synth 3 whitenoise vol 0.02" rumble:"synth 3 brownnoise vol 0.1" \
           pink:"synth 4 pinknoise vol 0.05" hum:"synth 3 sine 100 vol 0.05" \
           beep:"synth 0.5 sine 880 vol 0.3 pad 0.8 1.5" \
           knock:"synth 0.04 brownnoise vol 0.8 pad 0.6 0.3 repeat 3 pad 0 1.2" \
           cough:"synth 0.25 pinknoise vol 0.7 fade q 0.02 0.25 0.15 pad 0.7 1.3" \
           cough2:"synth 0.2 brownnoise vol 0.9 highpass 300 fade q 0.01 0.2 0.12 pad 0.5 0.4 repeat 1 pad 0 1.2" \
           breath:"synth 0.8 pinknoise vol 0.15 highpass 1000 fade h 0.3 0.8 0.4 pad 0.6 1.2" \
           clap:"synth 0.02 whitenoise vol 0.9 pad 0.5 0.5 repeat 5 pad 0 1.2" \
           tones:"synth 1.2 sine 300-900 vol 0.3 pad 0.6 1.2"; do
    name=${s%%:*}; effect=${s#*:}
    [[ $name == silence ]] && effect="synth 3 sine 0 vol 0"
    echo "tune	$(sounds "$name" "$effect")"
    echo "heldout	$(sounds "$name-2" "$effect vol 0.5")"
  done
} >>"$out/lines.tsv"

grep -P '^tune\t' "$out/lines.tsv" | cut -f2- >"$out/tune.tsv"
grep -P '^heldout\t' "$out/lines.tsv" | cut -f2- >"$out/heldout.tsv"
grep -P '^slow\t' "$out/lines.tsv" | cut -f2- >"$out/slow.tsv"
grep -P '^voices\t' "$out/lines.tsv" | cut -f2- >"$out/voices.tsv"
cat "$out/tune.tsv" "$out/heldout.tsv" "$out/slow.tsv" "$out/voices.tsv" >"$out/all.tsv"
rm "$out/lines.tsv"
echo "build-devset: $(wc -l <"$out/all.tsv") recordings in $out" \
     "($(wc -l <"$out/tune.tsv") tune, $(wc -l <"$out/heldout.tsv") held out," \
     "$(wc -l <"$out/slow.tsv") slow and $(wc -l <"$out/voices.tsv") by other voices, also held out)"
