#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time.
# One input that runs longer than FUZZ_TIMEOUT seconds fails the run at once.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${FUZZ_SECONDS:-60}
unit=${FUZZ_TIMEOUT:-20}
if ! command -v clang++ >/dev/null; then
  echo "clang++ not found: fuzz targets skipped"
  exit 0
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_targets
shopt -s nullglob
status=0
for f in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$f")
  corpus=build/fuzz/corpus/$name
  log=build/fuzz/$name.log
  mkdir -p "$corpus"
  echo "== $name for ${secs}s"
  if "$f" -max_total_time="$secs" -timeout="$unit" -artifact_prefix=build/fuzz/"$name"- -print_final_stats=0 "$corpus" >"$log" 2>&1; then
    tail -n 3 "$log"
  else
    status=1
    echo "$name failed; the input and what it printed:"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|artifact_prefix|Test unit written)" "$log" || true
    grep -E "^    #[0-9]+ " "$log" | head -n 40 || true
  fi
done
exit $status
