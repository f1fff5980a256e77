#!/usr/bin/env bash
# The asset generators make the same files on every run: two runs side by side must agree byte
# for byte (a noise source without a fixed seed, or a time stamp in a header, would not).
#
#     same-files.sh SOURCE_DIR
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make() {  # make OUT_DIR: every generator once
  python3 "$source/tools/meshgen/meshgen.py" "$1/meshes"
  python3 "$source/tools/meshgen/meshgen.py" --hutan "$1/meshes"
  python3 "$source/tools/texgen/texgen.py" "$1/textures/rumah"
  python3 "$source/tools/texgen/hutan.py" "$1/textures"
  bash "$source/tools/soundgen/soundgen.sh" "$1/sounds"
  bash "$source/tools/soundgen/hutan.sh" "$1/sounds"
}
make "$work/a" & first=$!
make "$work/b"
wait $first
diff -r "$work/a" "$work/b"
echo "$(find "$work/a" -type f | wc -l) files, the same twice"
