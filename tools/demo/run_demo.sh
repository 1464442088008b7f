#!/usr/bin/env bash
# Builds Ferro, makes a demo node in a temporary directory and runs each
# part of the demo (tools/demo/NN-*.sh) in it, in order.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
"$top/tools/setup.sh" build >/dev/null
export FERRO="$top/build/bin/ferro"
export FERRO_TOP="$top"
export FAKETIME_AT="2026-03-07 14:05:09"
export NODE=${DEMO_NODE:-$(mktemp -d /tmp/ferro-demo-XXXXXX)}
export PATH="$top/tools/adapters:$PATH"
mkdir -p "$NODE"
cd "$NODE"
echo "Demo node: $NODE"

for part in "$top"/tools/demo/[0-9][0-9]-*.sh; do
  [ -e "$part" ] || continue
  echo
  echo "=== $(basename "$part" .sh) ==="
  # shellcheck disable=SC1090
  ( cd "$NODE" && source "$part" )
done
