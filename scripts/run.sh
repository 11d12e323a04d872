#!/usr/bin/env bash
# Sets up, builds and starts the desktop program with the packed assets and
# the generated placeholder art (build/default/assets).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target huzi
exec build/default/host/huzi --assets build/default/assets "$@"
