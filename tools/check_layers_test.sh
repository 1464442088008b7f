#!/usr/bin/env bash
# The layer check on copies of this tree: the copy as it is passes, and each
# planted include that leaves its folder's DEPS (a sibling, a layer above,
# tests/ from production code) makes it fail, naming the file.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
check=$src/tools/check_layers.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A copy of the sources and CMakeLists.txt files, without git.
copy_tree() {
  local to=$1
  mkdir -p "$to"
  (cd "$src" && git ls-files --cached --others --exclude-standard '*.cpp' '*.h' '*CMakeLists.txt' 2>/dev/null ||
     find . \( -path './build*' -o -name .git \) -prune -o -type f \
       \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) -print) |
    (cd "$src" && tar -cf - -T -) | (cd "$to" && tar -xf -)
}

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

copy_tree "$scratch/clean"
if ! out=$("$check" "$scratch/clean" 2>&1); then
  fail "the untouched copy does not pass: $out"
fi

# file to plant in | include planted | whether the check must pass
cases=(
  "netmail/planted.cpp|external/archive_kind.h|fails"   # siblings: both on core alone
  "bbs/planted.cpp|external/archive_kind.h|fails"
  "external/planted.cpp|bbs/listing.h|fails"
  "outbound/planted.cpp|netmail/hatch.h|fails"          # upward
  "tribbs/planted.h|core/run_context.h|fails"
  "platform/planted.cpp|common/fido_address.h|fails"
  "configurator/planted.cpp|core/run_context.h|fails"   # ferrocfg's column
  "core/planted.cpp|tests/support/run_test.h|fails"     # tests/ from production code
  "netmail/planted.cpp|bbs/listing.h|passes"            # a direct DEPS
  "processor/planted.cpp|platform/result.h|passes"      # reached through the DEPS
  "outbound/planted_test.cpp|tests/support/run_test.h|passes"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r file inc expect <<< "$c"
  n=$((n + 1))
  tree=$scratch/case$n
  cp -a "$scratch/clean" "$tree"
  printf '#include "%s"\n' "$inc" > "$tree/$file"
  if out=$("$check" "$tree" 2>&1); then got=passes; else got=fails; fi
  if [ "$got" != "$expect" ]; then
    fail "$file including $inc $got, expected it $expect: $out"
  elif [ "$expect" = fails ] && ! grep -qF "$file includes $inc" <<< "$out"; then
    fail "$file including $inc: the check did not name it: $out"
  fi
  rm -rf "$tree"
done

echo "$((n + 1 - failures)) passed, $failures failed"
[ $failures -eq 0 ]
