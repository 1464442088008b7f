#!/usr/bin/env bash
# The full fault sweep and kill sweep: every platform call of the
# representative node's runs is failed (EIO, then a full disk) and killed
# in turn, instead of the spread of points the suite tries; the dupe
# history is killed at every call of its import too. Takes minutes.
# Usage: tools/hardening/sweep_full.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${FERRO_JOBS:-$(nproc)}" --target scenario_tests ferro
FERRO_SWEEP=full "$build/tests/scenario_tests" --gtest_filter='*FaultSweep*:CrashRecovery.*:DupeTest.ADuplicateIsCaughtAfterARunKilledAnywhere'
