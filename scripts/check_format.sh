#!/usr/bin/env bash
# Checks the project's C and C++ files against .clang-format: lists the files
# clang-format would change and how many lines, and fails when there is any.
# With --fix, rewrites them in place. Only files git tracks are looked at.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; fi
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup.sh installs it)"; exit 2; }

files=0
lines=0
while IFS= read -r f; do
  n=$(clang-format --style=file "$f" | diff "$f" - | grep -c '^>' || true)
  if [ "$n" -gt 0 ]; then
    files=$((files + 1))
    lines=$((lines + n))
    if [ $fix -eq 1 ]; then
      clang-format --style=file -i "$f"
    else
      echo "$f: $n lines"
    fi
  fi
done < <(git ls-files '*.h' '*.hpp' '*.c' '*.cc' '*.cpp')

if [ $fix -eq 1 ]; then
  echo "reformatted $files files"
  exit 0
fi
if [ $files -gt 0 ]; then
  echo "$files files, $lines lines differ from .clang-format (scripts/check_format.sh --fix rewrites them)"
  exit 1
fi
echo "every file follows .clang-format"
