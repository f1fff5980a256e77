#!/usr/bin/env bash
# Sounds of the house made at build time with sox and espeak-ng's Indonesian voice, nothing
# downloaded:
#
#     soundgen.sh OUT_DIR
#
# OUT_DIR/rumah/: suasana.wav (the house's wind and creaks, looped), bahaya.wav (the drone and
# heartbeat near the ghost, looped), jantung.wav (one heartbeat), jeritan.wav (a scream),
# pintu-berderit.wav (a creaking door). OUT_DIR/suara/: the girl's spoken lines.
# Files are written beside their name and renamed into place, so a stopped build leaves none
# half made. Every sox runs with -R (repeatable noise and dither): the same run gives the same
# files.
set -euo pipefail
out=$1
mkdir -p "$out/rumah" "$out/suara"

# Rate, channels and bits of every file: what the audio service plays without converting.
fmt=(-r 22050 -c 1 -b 16)
part() { echo "$out/$1.part.wav"; }
done_() { mv "$out/$1.part.wav" "$out/$1"; }

sox -R -n "${fmt[@]}" "$(part rumah/suasana.wav)" synth 8 brownnoise synth 8 sine amod 0.15 80 \
  lowpass 500 tremolo 0.2 60 fade t 0.5 8 0.5 gain -8
done_ rumah/suasana.wav
sox -R -n "${fmt[@]}" "$(part rumah/jantung.wav)" synth 0.12 sine 55 fade t 0.01 0.12 0.08 pad 0 0.1 gain -2
done_ rumah/jantung.wav
# Four beats a little less than a second apart, under a low drone, looped near the ghost.
sox -R "$out/rumah/jantung.wav" "$out/rumah/jantung.wav" "$(part rumah/detak.wav)" pad 0 0.55
sox -R "$(part rumah/detak.wav)" "$(part rumah/detak.wav)" "$(part rumah/detak2.wav)"
sox -R -n "${fmt[@]}" "$(part rumah/drone.wav)" synth 3.6 sine 41 sine 43.5 lowpass 300 gain -10
sox -R -m "$(part rumah/drone.wav)" "$(part rumah/detak2.wav)" "${fmt[@]}" "$(part rumah/bahaya.wav)" \
  trim 0 3.6 fade t 0.2 3.6 0.2
rm -f "$(part rumah/drone.wav)" "$(part rumah/detak.wav)" "$(part rumah/detak2.wav)"
done_ rumah/bahaya.wav
sox -R -n "${fmt[@]}" "$(part rumah/jeritan.wav)" synth 1.6 sawtooth 900-1500 tremolo 11 70 \
  overdrive 20 gain -12 highpass 400 fade t 0.05 1.6 0.6
done_ rumah/jeritan.wav
sox -R -n "${fmt[@]}" "$(part rumah/pintu-berderit.wav)" synth 1.2 square 180-260 tremolo 23 90 \
  bandpass 900 300 fade t 0.1 1.2 0.3 gain -10
done_ rumah/pintu-berderit.wav

# The girl's lines, in espeak-ng's Indonesian voice, raised to a girl's pitch.
line() {  # line NAME TEXT
  espeak-ng -v id+f3 -p 70 -s 140 -w "$out/suara/$1.part.raw.wav" "$2"
  sox -R "$out/suara/$1.part.raw.wav" "${fmt[@]}" "$out/suara/$1.part.wav" gain -n -3
  rm -f "$out/suara/$1.part.raw.wav"
  mv "$out/suara/$1.part.wav" "$out/suara/$1.wav"
}
line tolong "Tolong aku!"
line siapa "Siapa di sana?"
line keluar "Aku harus keluar dari rumah ini."
line pintu "Pintunya terkunci."
line masuk "Rumah siapa ini? Aku harus masuk."
