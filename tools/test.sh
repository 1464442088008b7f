#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. The last line of
# its output counts them all, for CI and for the eye:
#   tests: 1352 passed, 0 failed
set -euo pipefail
cd "$(dirname "$0")/.."
FERRO_WERROR=ON tools/setup.sh --tests build
log=$(mktemp /tmp/ferro-test-log-XXXXXX)
trap 'rm -f "$log"' EXIT
status=0
ctest --test-dir build --output-on-failure -j"$(nproc)" 2>&1 | tee -a "$log" || status=1
# Sanitizer run, short fuzz runs and the fault sweep, when present.
if [ -x tools/hardening/ci.sh ]; then
  tools/hardening/ci.sh 2>&1 | tee -a "$log" || status=1
fi

# Each ctest run ends with "N% tests passed, F tests failed out of T"; the
# fuzz table has one row per target ending in "ok" or "BROKEN (...)".
passed=0
failed=0
while read -r f t; do
  passed=$((passed + t - f))
  failed=$((failed + f))
done < <(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests* failed out of \([0-9]*\)$/\1 \2/p' "$log")
fuzz_ok=$(grep -cE '^[a-z0-9_]+ +[0-9?]+ +[0-9?]+ +[0-9?]+  ok$' "$log" || true)
fuzz_broken=$(grep -cE '^[a-z0-9_]+ +[0-9?]+ +[0-9?]+ +[0-9?]+  BROKEN' "$log" || true)
passed=$((passed + fuzz_ok))
failed=$((failed + fuzz_broken))
if [ "$status" != 0 ] && [ "$failed" = 0 ]; then
  echo "tests: $passed passed, 1 failed (a step stopped before its tests were counted)"
  exit 1
fi
echo "tests: $passed passed, $failed failed"
[ "$status" = 0 ] && [ "$failed" = 0 ]
