#!/usr/bin/env bash
# Runs asr-eval over several manifests at once (at most JOBS at a time, default 6, niced) and
# prints one table row per manifest: correct acceptance, false acceptance, real-time factor.
#   tools/asr-devset/eval-sets.sh ASR_EVAL LIB MODEL_DIR LOG_DIR MANIFEST...
# Each manifest's log (asr-eval --verbose --log-level 2, for tune-thresholds.py) is kept as
# LOG_DIR/<manifest name>.log.
set -euo pipefail
usage="usage: eval-sets.sh ASR_EVAL LIB MODEL_DIR LOG_DIR MANIFEST..."
eval_tool=${1:?$usage}; lib=${2:?$usage}; model=${3:?$usage}; logs=${4:?$usage}
shift 4
mkdir -p "$logs"
export eval_tool lib model logs
printf '%s\0' "$@" | xargs -0 -n 1 -P "${JOBS:-6}" sh -c \
  'nice -n 10 "$eval_tool" "$lib" "$model" "$0" --verbose --log-level 2 \
     >"$logs/$(basename "$0" .tsv).log" 2>&1'
echo "| set | correct acceptance | false acceptance | real-time factor |"
echo "|---|---|---|---|"
for m in "$@"; do
  log="$logs/$(basename "$m" .tsv).log"
  correct=$(sed -n 's/^correct acceptance: *\([^ ]* %\) (\(.*\))$/\1 (\2)/p' "$log")
  false=$(sed -n 's/^false acceptance: *\([^ ]* %\) (\(.*\))$/\1 (\2)/p' "$log")
  rtf=$(sed -n 's/^real-time factor: *\([^ ]*\).*/\1/p' "$log")
  echo "| $(basename "$m" .tsv) | $correct | $false | $rtf |"
done
