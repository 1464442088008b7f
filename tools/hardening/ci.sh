#!/usr/bin/env bash
# What CI runs for hardening, after the plain suite: the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer (the short fault
# sweep and kill sweep are part of it), then every fuzz target for 30
# seconds. Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/hardening/sanitize.sh build-asan
tools/hardening/fuzz.sh "${FERRO_FUZZ_SECONDS:-30}" "${FERRO_FUZZ_PARALLEL:-4}"
