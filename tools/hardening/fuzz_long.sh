#!/usr/bin/env bash
# Long fuzz runs: every target for ten minutes (or the given seconds), four
# at once. Usage: tools/hardening/fuzz_long.sh [seconds-per-target] [targets at once]
set -euo pipefail
cd "$(dirname "$0")/../.."
exec tools/hardening/fuzz.sh "${1:-600}" "${2:-4}"
