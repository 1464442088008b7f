#!/usr/bin/env bash
# Checks that every C++ source the project tracks is laid out as
# .clang-format says (the format was applied once to the whole tree; this
# keeps it so). Prints the files that differ, with the first differences.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is not installed (tools/setup.sh --tests)"; exit 1; }
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . -name '*.cpp' -o -name '*.h')
if clang-format --dry-run -Werror "${files[@]}" 2>/tmp/ferro-format.$$; then
  rm -f /tmp/ferro-format.$$
  echo "format check: ${#files[@]} files as .clang-format lays them out"
  exit 0
fi
head -40 /tmp/ferro-format.$$
rm -f /tmp/ferro-format.$$
echo "format check: run clang-format -i on the files named above"
exit 1
