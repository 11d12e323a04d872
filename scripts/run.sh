#!/usr/bin/env bash
# Sets up, builds and starts the desktop program with the packed assets and
# the generated placeholder art (build/default/assets).
#
#   scripts/run.sh [--local [--scenario FILE]] [huzi options...]
#
# --local starts huzi-servers (hall, room and game servers and the web
# services on 127.0.0.1, from tests/e2e/scenario.json or --scenario FILE)
# beside the program, points the program at them and stops them when it ends.
# It keeps its own writable folder, so a plain run keeps its server list.
set -euo pipefail
cd "$(dirname "$0")/.."
local_run=0
scenario=tests/e2e/scenario.json
while [[ $# -gt 0 ]]; do
  case "$1" in
    --local) local_run=1; shift ;;
    --scenario) scenario="$2"; shift 2 ;;
    *) break ;;
  esac
done
bash scripts/setup.sh
cmake --preset default >/dev/null
if [[ $local_run -eq 0 ]]; then
  cmake --build --preset default --target huzi
  exec build/default/desktop/huzi --assets build/default/assets "$@"
fi

cmake --build --preset default --target huzi huzi-servers
work=$(mktemp -d)
servers_pid=
cleanup() {
  if [[ -n "$servers_pid" ]]; then kill "$servers_pid" 2>/dev/null || true; wait "$servers_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
build/default/tests/huzi-servers "$scenario" "$work" >"$work/servers.out" &
servers_pid=$!
for _ in $(seq 100); do
  grep -q '^ready' "$work/servers.out" 2>/dev/null && break
  kill -0 "$servers_pid" 2>/dev/null || { echo "huzi-servers did not start" >&2; exit 2; }
  sleep 0.1
done
grep -q '^ready' "$work/servers.out" || { echo "huzi-servers did not start" >&2; exit 2; }
cat "$work/servers.out" >&2
writable="${XDG_DATA_HOME:-$HOME/.local/share}/huzi-local"
HUZI_KEYS_FILE="$work/keys.txt" build/default/desktop/huzi --assets build/default/assets \
  --writable "$writable" --hall "$(cat "$work/hall.txt")" "$@"
