#!/usr/bin/env bash
# Sounds of the forest made at build time with sox and espeak-ng's Indonesian voice, nothing
# downloaded:
#
#     hutan.sh OUT_DIR
#
# OUT_DIR/hutan/: suasana.wav (night wind, crickets and a far owl; loops), musik.wav (the level's
# music: a low drone and plucked notes in a slow minor line; loops), kereta.wav (a train passing
# far off), langkah-1.wav ... langkah-3.wav (footsteps on the forest floor).
# OUT_DIR/percakapan/ketik.wav (the conversations' typing tick), OUT_DIR/kuntil/tertawa.wav (the
# kuntilanak's high laugh), OUT_DIR/pocong/jerit.wav (the pocong's scream),
# OUT_DIR/orang/tombol-mata.wav (pressing the inner-eye button), OUT_DIR/orang/mata-terbuka.wav
# (the inner eye opening). OUT_DIR/suara/: the forest's spoken
# lines, cewek-hutan.wav (Mirna waking in the forest) and cewek-tamat.wav (Sulis at the ending).
# Work files live in a folder of their own and each sound is renamed into place, so a stopped
# build leaves none half made. The same run gives the same files.
set -euo pipefail
out=$1
mkdir -p "$out/hutan" "$out/kuntil" "$out/pocong" "$out/orang" "$out/suara" "$out/percakapan"
work=$(mktemp -d "$out/.hutan.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Rate, channels and bits of every file: what the audio service plays without converting.
fmt=(-r 22050 -c 1 -b 16)
# -R makes noise and dither repeatable.
sox() { command sox -R "$@"; }
syn() { sox -n "${fmt[@]}" "$@"; }        # syn FILE synth ... effects
put() { mv "$work/$1" "$out/$2"; }        # put WORKFILE NAME

# Night forest, 12 seconds that loop: wind rising and falling, two crickets chirping at their
# own pace, and an owl calling twice far away.
syn "$work/angin.wav" synth 12 brownnoise lowpass 450 tremolo 0.17 70 gain -9
syn "$work/jangkrik1.wav" synth 12 sine 4300 tremolo 31 100 tremolo 2.4 95 gain -27
syn "$work/jangkrik2.wav" synth 12 sine 3650 tremolo 27 100 tremolo 1.7 90 gain -30
syn "$work/hu.wav" synth 0.45 sine 420-370 fade q 0.06 0.45 0.25
syn "$work/diam.wav" trim 0 0.25
sox "$work/hu.wav" "$work/diam.wav" "$work/hu.wav" "$work/hu.wav" "${fmt[@]}" "$work/burung.wav" \
  lowpass 900 gain -20 reverb 60 pad 4 0
sox -m "$work/angin.wav" "$work/jangkrik1.wav" "$work/jangkrik2.wav" "$work/burung.wav" \
  "${fmt[@]}" "$work/suasana.wav" trim 0 12 fade t 0.03 12 0.03 gain -n -8
put suasana.wav hutan/suasana.wav

# The music, 16 seconds that loop: a gong, a drone on D and A, and a slow plucked line.
syn "$work/dengung.wav" synth 16 sine 73.4 sine 110 tremolo 0.25 40 lowpass 400 gain -14
syn "$work/gong.wav" synth 6 sine 98 sine 147.1 fade q 0.01 6 5.9 gain -10 pad 0 10
notes=(293.7 349.2 440.0 415.3 349.2 311.1 293.7 220.0)
parts=()
for i in "${!notes[@]}"; do
  syn "$work/nada$i.wav" synth 2 pluck "${notes[$i]}" fade q 0.005 2 1.6 gain -12
  parts+=("$work/nada$i.wav")
done
sox "${parts[@]}" "${fmt[@]}" "$work/lagu.wav" reverb 70 50 100
sox -m "$work/dengung.wav" "$work/gong.wav" "$work/lagu.wav" "${fmt[@]}" "$work/musik.wav" \
  trim 0 16 fade t 0.05 16 0.05 gain -n -6
put musik.wav hutan/musik.wav

# A train far off: a rumble that swells and fades, the wheels' double knock on the joints, and
# two notes of its horn, all blurred by the distance.
syn "$work/gemuruh.wav" synth 10 brownnoise lowpass 180 tremolo 6 30 gain -6
syn "$work/ketuk.wav" synth 0.05 whitenoise bandpass 1400 400 fade q 0.002 0.05 0.04 pad 0 0.13
sox "$work/ketuk.wav" "$work/ketuk.wav" "$work/ketuk2.wav" pad 0 0.46
sox $(for _ in $(seq 14); do echo "$work/ketuk2.wav"; done) "$work/rel.wav" gain -10 pad 1 0
syn "$work/klakson.wav" synth 1.6 sawtooth 311 sawtooth 370 lowpass 1100 \
  fade q 0.15 1.6 0.5 gain -16 pad 2.5 0
sox -m "$work/gemuruh.wav" "$work/rel.wav" "$work/klakson.wav" "${fmt[@]}" "$work/kereta.wav" \
  trim 0 10 lowpass 2500 reverb 40 fade q 2.5 10 3.5 gain -n -4
put kereta.wav hutan/kereta.wav

# Footsteps on the forest floor, three that differ: a soft thud in the earth under a crackle of
# dry leaves.
for i in 1 2 3; do
  syn "$work/debum$i.wav" synth 0.09 brownnoise lowpass $((300 + 60 * i)) fade q 0.005 0.09 0.07
  syn "$work/gemerisik$i.wav" synth 0.16 whitenoise bandpass $((2200 + 500 * i)) 1500 \
    tremolo $((37 + 9 * i)) 90 fade q 0.01 0.16 0.12 gain -6
  sox -m "$work/debum$i.wav" "$work/gemerisik$i.wav" "${fmt[@]}" "$work/langkah$i.wav" gain -n -6
  put "langkah$i.wav" "hutan/langkah-$i.wav"
done

# The typing of the conversations: one short soft tick, cut by the next character's.
syn "$work/ketik.wav" synth 0.03 sine 1900 fade q 0.001 0.03 0.025 gain -14
put ketik.wav percakapan/ketik.wav

# The kuntilanak's laugh: the Indonesian voice laughing high, raised further, trembling, with a
# long echo.
espeak-ng -v id+f4 -p 99 -s 210 -w "$work/tawa-mentah.wav" "hi hi hi hi hi hi hiii"
sox "$work/tawa-mentah.wav" "${fmt[@]}" "$work/tertawa.wav" pitch 500 tremolo 9 40 gain -6 \
  echo 0.8 0.7 180 0.35 420 0.2 reverb 50 gain -n -3
put tertawa.wav kuntil/tertawa.wav

# The pocong's scream: lower and rougher than the kuntilanak's, a moan that breaks into a shriek.
syn "$work/erang.wav" synth 0.7 sawtooth 160-230 tremolo 7 50 fade q 0.1 0.7 0.1
syn "$work/pekik.wav" synth 1.3 sawtooth 500-1100 tremolo 13 70 fade q 0.02 1.3 0.7
sox "$work/erang.wav" "$work/pekik.wav" "${fmt[@]}" "$work/jerit.wav" overdrive 25 gain -10 \
  lowpass 3000 highpass 120 reverb 40 gain -n -3
put jerit.wav pocong/jerit.wav

# The inner-eye button: a soft click and a small bell.
syn "$work/klik.wav" synth 0.012 whitenoise bandpass 2500 800 gain -8
syn "$work/denting.wav" synth 0.9 sine 1318.5 sine 1975.5 fade q 0.003 0.9 0.85 gain -10
sox "$work/klik.wav" "$work/denting.wav" "${fmt[@]}" "$work/tombol.wav" reverb 30 gain -n -3
put tombol.wav orang/tombol-mata.wav

# The inner eye opening: a shimmer that rises and swells, then a bell that rings out.
syn "$work/naik.wav" synth 3.5 sine 180-1200 sine 270-1800 tremolo 6 35 fade q 1.5 3.5 0.4 \
  chorus 0.6 0.9 55 0.4 0.25 2 -t
syn "$work/lonceng.wav" synth 2.5 sine 880 sine 1320 sine 2217 fade q 0.005 2.5 2.4 gain -8 pad 3 0
sox -m "$work/naik.wav" "$work/lonceng.wav" "${fmt[@]}" "$work/mata.wav" gain -6 reverb 80 \
  fade q 0 5.5 1.2 gain -n -3
put mata.wav orang/mata-terbuka.wav

# The spoken lines, in espeak-ng's Indonesian voice raised to a girl's pitch, as the house's.
line() {  # line NAME TEXT
  espeak-ng -v id+f3 -p 70 -s 140 -w "$work/$1-mentah.wav" "$2"
  sox "$work/$1-mentah.wav" "${fmt[@]}" "$work/$1.wav" gain -n -3
  put "$1.wav" "suara/$1.wav"
}
line cewek-hutan "Aduh, di mana aku? Kenapa aku bisa ada di hutan ini?"
line cewek-tamat "Terima kasih banyak mbak, sudah mendoakan kakak saya. Sekarang arwahnya sudah tenang. Ayo kita pulang."
