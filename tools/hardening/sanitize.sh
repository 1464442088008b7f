#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-asan/ and runs the whole suite there. Any sanitizer report
# ends the program that made it (no recovery), so it fails its test and
# this script.
# Usage: tools/hardening/sanitize.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build-asan}
jobs=${FERRO_JOBS:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERRO_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$jobs"

# faketime preloads its library ahead of the sanitizer runtime; that order
# is harmless here, so the runtime is told not to refuse it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:verify_asan_link_order=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
ctest --test-dir "$build" --output-on-failure -j"$jobs"
