#!/usr/bin/env bash
# Installs what is missing, builds the game (release; the `game` target, without the tests and
# benchmarks) and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release
cmake --build --preset release --target game
exec ./build/release/bin/samerti "$@"
