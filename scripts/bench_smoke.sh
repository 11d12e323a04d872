#!/usr/bin/env bash
# Runs every benchmark program very briefly: it only shows they still work.
set -euo pipefail
dir=${1:-build/default}
shopt -s nullglob
for b in "$dir"/bench/*_bench; do
  echo "== $(basename "$b")"
  # The flood runs for seconds by design: it is measured, not smoke-tested.
  "$b" --benchmark_min_time=0.01 --benchmark_filter=-Flood >/dev/null
done
