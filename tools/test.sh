#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
FERRO_WERROR=ON tools/setup.sh --tests build
ctest --test-dir build --output-on-failure -j"$(nproc)"
# Sanitizer run, short fuzz runs and the fault sweep, when present.
if [ -x tools/hardening/ci.sh ]; then
  tools/hardening/ci.sh
fi
