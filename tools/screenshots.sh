#!/usr/bin/env bash
# Makes the pictures of docs/screenshots again. Builds the release preset, runs the picture
# tests (tests/game/shots) on a virtual X server with Mesa's software OpenGL, as CTest does, and
# puts the PNGs they wrote into build/release/screenshots over those of docs/screenshots, each
# shrunk to a palette by pngquant (a fifth of the size, a few dozen KB). A failing picture test
# changes nothing.
#
#     bash tools/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh screenshots
cmake --preset release >/dev/null
cmake --build --preset release -j4
rm -rf build/release/screenshots
LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null SAMERTI_ASSETS="$PWD/build/release/bin/assets" \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build/release/bin/game_shot_tests
mkdir -p docs/screenshots
for picture in build/release/screenshots/*.png; do
  pngquant --quality 60-95 --speed 1 --strip --force --output "docs/screenshots/$(basename "$picture")" "$picture"
done
ls -l docs/screenshots
