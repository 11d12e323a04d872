#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side, each for
# FUZZ_SECONDS (default 30), at most FUZZ_JOBS at once (default: all of them,
# up to the machine's cores). A crash, an overrun, undefined behaviour, a leak
# or one input running longer than FUZZ_TIMEOUT seconds (default 1) fails the
# run. Each target starts from the seeds it writes into its empty corpus
# folder (build/fuzz/corpus/<name>), and from what earlier runs kept there
# (libFuzzer replays a kept corpus whole before its time starts: after long
# local runs, remove build/fuzz/corpus to get the short run of CI back).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${FUZZ_SECONDS:-30}
unit=${FUZZ_TIMEOUT:-1}
if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzz targets skipped"
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets
shopt -s nullglob
targets=(build/fuzz/fuzz/*_fuzz)
jobs=${FUZZ_JOBS:-$(nproc)}
# Undefined behaviour stops the run like a crash does.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

run_one() {
  local f=$1 name corpus log start rc
  name=$(basename "$f")
  corpus=build/fuzz/corpus/$name
  log=build/fuzz/$name.log
  mkdir -p "$corpus"
  start=$(date +%s)
  rc=0
  # The plain schedule: the entropic one's bookkeeping of every feature costs
  # the targets that build whole screens more than their inputs do.
  "$f" -max_total_time="$secs" -timeout="$unit" -rss_limit_mb=2560 -entropic=0 \
    -artifact_prefix=build/fuzz/"$name"- -print_final_stats=1 "$corpus" >"$log" 2>&1 || rc=$?
  echo "$rc $(($(date +%s) - start))" >"build/fuzz/$name.status"
}

echo "== ${#targets[@]} fuzz targets for ${secs}s each, $jobs at a time"
total_start=$(date +%s)
running=0
for f in "${targets[@]}"; do
  run_one "$f" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

status=0
for f in "${targets[@]}"; do
  name=$(basename "$f")
  log=build/fuzz/$name.log
  read -r rc took <"build/fuzz/$name.status"
  runs=$(grep -Eo "stat::number_of_executed_units: *[0-9]+" "$log" | grep -Eo "[0-9]+$" || echo "?")
  if [ "$rc" = 0 ]; then
    echo "$name: ${took}s, $runs inputs, nothing found"
  else
    status=1
    echo "$name FAILED after ${took}s; the input and what it printed:"
    grep -E "^(==[0-9]+== ?ERROR|SUMMARY|artifact_prefix|Test unit written|.*runtime error)" "$log" || true
    grep -E "^    #[0-9]+ " "$log" | head -n 40 || true
  fi
done
echo "== fuzzing took $(($(date +%s) - total_start))s in all"
exit $status
