#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (and the sanitizers) into
# build-fuzz/ and runs each for the given time, a few at once. The corpus
# grows in build-fuzz/corpus/<target>, seeded from fuzz/corpus/<target>;
# an input that breaks a target is kept as build-fuzz/findings/<target>/.
# Prints, per target, the time run and the executions made.
# Usage: tools/hardening/fuzz.sh [seconds-per-target] [targets at once] [target...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
parallel=${2:-4}
shift $(( $# > 2 ? 2 : $# )) || true
build=$PWD/build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFERRO_FUZZ=ON -DFERRO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"${FERRO_JOBS:-$(nproc)}" --target fuzz_all

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for t in "$build"/bin/fuzz_*; do targets+=("$(basename "$t" | sed 's/^fuzz_//')"); done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
mkdir -p "$build/logs"

run_one() {
  local t=$1
  local corpus="$build/corpus/$t" findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  if [ -d "fuzz/corpus/$t" ]; then cp -n fuzz/corpus/"$t"/* "$corpus"/ 2>/dev/null || true; fi
  local rc=0
  "$build/bin/fuzz_$t" "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$build/logs/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$build/logs/$t.rc"
}

running=0
for t in "${targets[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
printf '%-15s %8s %14s %8s  %s\n' target seconds executions corpus result
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  rc=$(cat "$build/logs/$t.rc" 2>/dev/null || echo 99)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  corpus=$(ls "$build/corpus/$t" | wc -l)
  result=ok
  if [ "$rc" != 0 ]; then
    result="BROKEN (see $log)"
    failed=1
  fi
  printf '%-15s %8s %14s %8s  %s\n' "$t" "${time:-?}" "${runs:-?}" "$corpus" "$result"
done
exit $failed
