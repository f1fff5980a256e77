#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UBSan (the `asan` preset) and runs the unit and
# scenario tests there. The recogniser's large sets of spoken phrases (Speech/..., held-out
# voices) run in the release build only: under the sanitizers they take many minutes and test
# recognition quality, not memory safety, which the recogniser's other tests cover.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset asan
cmake --build --preset asan -j"${SANITIZE_JOBS:-$(nproc)}"
ctest --preset asan -j"${SANITIZE_JOBS:-$(nproc)}" -E '^(Speech|HeldOut|Phrases)/'
