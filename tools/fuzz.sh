#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset: clang, libFuzzer, AddressSanitizer and UBSan) and
# runs each over its seed corpus in fuzz/corpus/NAME for a bounded time, then prints how many
# inputs each one ran. New inputs it finds go to a scratch folder, not into the repository; a
# crash stops the run with the input saved as build/fuzz/crash-*: fix the cause, then add the
# input to the target's corpus so it is replayed ever after.
#
#     tools/fuzz.sh [SECONDS_PER_TARGET]     (default 15; CI runs every target for that long)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
targets=(scene settings input_script audio_clip mic_script clip save level_plan grammar result)

bash tools/setup.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${FUZZ_JOBS:-2}"

# A leak is a finding too (tools/lsan.supp names those inside libraries, not ours to count),
# except in the grammar target: its leaks are PocketSphinx's, and through that uninstrumented
# library the fast unwinder cannot see the frames the suppressions name (unwinding slowly, the
# target runs an eighth of the inputs).
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for t in "${targets[@]}"; do
  mkdir -p "$scratch/$t"
  log="build/fuzz/fuzz_$t.log"
  leaks=1
  [[ $t == grammar ]] && leaks=0
  # -rss_limit_mb and -malloc_limit_mb: asking for gigabytes is itself a finding.
  if ! ASAN_OPTIONS="detect_leaks=$leaks:allocator_may_return_null=1" \
       build/fuzz/bin/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -malloc_limit_mb=1024 -max_len=65536 -print_final_stats=1 -artifact_prefix=build/fuzz/ \
       "$scratch/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    status=1
    echo "fuzz_$t: FOUND A FAULT (see $log)"
    grep -E "ERROR|SUMMARY|Test unit written" "$log" | head -5
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s"
done
exit $status
