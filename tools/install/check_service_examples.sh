#!/usr/bin/env bash
# The systemd service and timer examples, checked by systemd-analyze with
# the built ferro in place of /usr/bin/ferro and the built man pages.
# Usage: check_service_examples.sh FERRO MAN_PAGE_DIR      Exit 77: skipped.
set -euo pipefail
ferro=$1 pages=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
command -v systemd-analyze >/dev/null || { echo "SKIP: no systemd-analyze here"; exit 77; }
work=$(mktemp -d /tmp/ferro-units-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/man/man1" "$work/man/man5"
cp "$pages"/*.1 "$work/man/man1/"; cp "$pages"/*.5 "$work/man/man5/"
sed "s|/usr/bin/ferro|$ferro|g" "$top/tools/examples/ferro.service" > "$work/ferro.service"
cp "$top/tools/examples/ferro.timer" "$work/"
cd "$work" && MANPATH=$work/man systemd-analyze verify ./ferro.service ./ferro.timer
