#!/usr/bin/env bash
# Installs what is missing, builds everything (release) and runs every test: unit and scenario
# tests, the scene checker over assets/, the recogniser's end-to-end tests and the screenshot
# tests (under a virtual X server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release
cmake --build --preset release
ctest --preset release
