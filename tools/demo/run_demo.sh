#!/usr/bin/env bash
# Builds Ferro, makes a demo node in a temporary directory and runs each
# part of the demo (tools/demo/NN-*.sh) in it, in order.
#
# FERRO=/usr/bin/ferro runs an installed ferro instead, which finds its own
# adapters; the node's data files are still written by the build's
# demo_node (FERRO_DEMO_TOOL names another).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${FERRO:-}" ]; then
  "$top/tools/setup.sh" --tests build >/dev/null
  export FERRO="$top/build/bin/ferro"
  export PATH="$top/tools/adapters:$PATH"
fi
export FERRO
export FERRO_TOP="$top"
export FERRO_DEMO_TOOL=${FERRO_DEMO_TOOL:-$top/build/bin/demo_node}
export FAKETIME_AT="2026-03-07 14:05:09"
export NODE=${DEMO_NODE:-$(mktemp -d /tmp/ferro-demo-XXXXXX)}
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
