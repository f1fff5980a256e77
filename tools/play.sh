#!/usr/bin/env bash
# Installs what is missing, builds the game (release) and starts it. Arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release
cmake --build --preset release
exec ./build/release/bin/samerti "$@"
