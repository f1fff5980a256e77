#!/usr/bin/env bash
# Makes the pictures of docs/screenshots again. Builds the release preset, runs the picture
# tests (tests/game/shots) on a virtual X server with Mesa's software OpenGL, as CTest does, and
# copies the PNGs they wrote into build/release/screenshots over those of docs/screenshots. A
# failing picture test copies nothing.
#
#     bash tools/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v xvfb-run >/dev/null || bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j4
rm -rf build/release/screenshots
LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null SAMERTI_ASSETS="$PWD/build/release/bin/assets" \
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" build/release/bin/game_shot_tests
mkdir -p docs/screenshots
cp build/release/screenshots/*.png docs/screenshots/
ls -l docs/screenshots
