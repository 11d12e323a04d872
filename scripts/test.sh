#!/usr/bin/env bash
# Sets up, builds and runs every test. With an argument, runs only that preset
# ("default" or "asan"); without one, runs both, then the short benchmark and
# fuzz smoke runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# The tree follows .clang-format.
bash scripts/check_format.sh

presets=("${1:-default}")
if [ $# -eq 0 ]; then presets=(default asan); fi

for p in "${presets[@]}"; do
  echo "== preset $p"
  cmake --preset "$p" >/dev/null
  cmake --build --preset "$p"
  if [ "$p" = default ] && [ $# -eq 0 ]; then
    bash scripts/bench_smoke.sh build/default
  fi
  ctest --preset "$p"
done

if [ $# -eq 0 ] && [ "${HUZI_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz_smoke.sh
fi
