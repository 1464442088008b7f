#!/usr/bin/env bash
# A node as a new sysop sets one up: `cmake --install` into a prefix of its
# own, a data directory with the example ferro.toml as it ships, the data
# files imported from the example node document (`ferrocfg import`), then
# the systemd service's command lines run there with a service manager's
# bare environment. The received ZIP is unpacked and
# scanned through the installed adapters (no adapter directory on PATH),
# put into its area and forwarded to the downlink. The installed ferrocfg
# shows the installed manual, and `ferro --release` brings a held TIC back.
# Usage: check_installed_node.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
for tool in faketime zip clamscan sigtool gzip; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
work=$(mktemp -d /tmp/ferro-installed-XXXXXX)
trap 'tmux -L "ferro-installed-$$" kill-server 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; [ -f "$node/FERRO.LOG" ] && tr -d '\r' < "$node/FERRO.LOG"; exit 1; }

prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; exit 1; }
for f in bin/ferro bin/ferrocfg libexec/ferro/PKZIP libexec/ferro/PKUNZIP libexec/ferro/ARJ \
         libexec/ferro/SCAN libexec/ferro/adapter_lib.sh share/ferro/FERRO.DOC \
         share/doc/ferro/ferro.toml share/doc/ferro/README.md \
         share/doc/ferro/examples/ferro.service share/doc/ferro/examples/ferro.timer \
         share/doc/ferro/examples/ferro.cron share/doc/ferro/examples/binkd.conf \
         share/doc/ferro/examples/ferro.logrotate; do
  [ -e "$prefix/$f" ] || { echo "FAIL: $f is not installed"; exit 1; }
done
# The man pages, when this build made them (scdoc was there).
if [ -f "$build/doc/ferro.1" ]; then
  for f in man1/ferro.1 man1/ferrocfg.1 man5/ferro.toml.5; do
    [ -e "$prefix/share/man/$f" ] || { echo "FAIL: $f is not installed"; exit 1; }
  done
fi

fido=$work/srv/fido
node=$fido/ferro
mkdir -p "$node" "$fido"/{in,out,netmail,files,bad}
cd "$node"
cp "$prefix/share/doc/ferro/ferro.toml" ferro.toml
# The data files from the example node document, its paths moved here.
sed "s|/srv/fido/|$fido/|" "$prefix/share/doc/ferro/examples/node.toml" > node.toml
"$prefix/bin/ferrocfg" import node.toml || fail "ferrocfg import of the example node"

# The uplink's file and TIC, with the Size and Crc the example's receipt
# check compares (gzip's trailer holds the CRC-32, low byte first).
mkdir make
printf 'A tool\r\n' > make/TOOL.EXE
printf 'Tool for the busy sysop\r\n' > make/FILE_ID.DIZ
(cd make && zip -q "$fido/in/TOOL.ZIP" TOOL.EXE FILE_ID.DIZ)
crc=$(gzip -c "$fido/in/TOOL.ZIP" | tail -c8 | head -c4 | od -An -tx4 | tr -d ' \n')
size=$(stat -c %s "$fido/in/TOOL.ZIP")
printf '%s\r\n' "Area FDNUTIL" "Origin 2:250/1" "From 2:250/1" "File TOOL.ZIP" \
  "Desc A tool" "Crc $crc" "Size $size" "Pw UPPW" > "$fido/in/TOOL0001.TIC"
# A signature of the scanner's own, so no download is needed.
printf 'not a real virus\r\n' > make/SAMPLE.VIR
sigtool --md5 make/SAMPLE.VIR > make/test.hdb
sed -i "s|^clamav_database = \"\"|clamav_database = \"$node/make/test.hdb\"|" ferro.toml

# The service's command lines, as systemd runs them: in WorkingDirectory,
# with a bare environment and the installed ferro in place of /usr/bin.
service=$prefix/share/doc/ferro/examples/ferro.service
mapfile -t commands < <(sed -n 's/^ExecStart\(Post\)\?=//p' "$service")
[ "${#commands[@]}" -ge 1 ] || fail "no ExecStart in ferro.service"
# A sanitizer build keeps its options (faketime must be allowed to preload).
keep=()
for v in ASAN_OPTIONS UBSAN_OPTIONS; do [ -n "${!v:-}" ] && keep+=("$v=${!v}"); done
for command in "${commands[@]}"; do
  command=${command//\/usr\/bin\//$prefix/bin/}
  set +e
  env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 "${keep[@]}" faketime -f "@2026-03-07 14:05:09" \
    $command >>"$work/run.out" 2>>"$work/run.err"
  rc=$?
  set -e
  [ "$rc" = 0 ] || { cat "$work/run.out" "$work/run.err"; fail "$command exited with $rc"; }
done

[ -f "$fido/files/TOOL.ZIP" ] || fail "the file is not in its area"
[ -z "$(ls "$fido/in")" ] || fail "the inbound still holds $(ls "$fido/in")"
tics=("$fido"/out/*.TIC)
[ -f "${tics[0]}" ] || fail "no TIC for the downlink"
tr -d '\r' < "${tics[0]}" | grep -qx "Pw DOWNPW" || fail "the downlink's TIC has not its password"
[ "$(ls "$fido"/netmail/*.msg | wc -l)" -ge 2 ] || fail "no file attaches for the downlink"
log=$(tr -d '\r' < FERRO.LOG)
grep -q "Not Scanned" <<<"$log" && fail "the scanner adapter was not found"
grep -qF "Executing $prefix/libexec/ferro/PKUNZIP" "$work/run.out" ||
  fail "the installed PKUNZIP did not run: $(cat "$work/run.out")"
grep -qF "Executing $prefix/libexec/ferro/SCAN" "$work/run.out" || fail "the installed SCAN did not run"
grep -qi "TOOL.ZIP" <<<"$log" || fail "the log does not name the file"

# A TIC held for a wrong password comes back with --release all.
printf 'Another tool\r\n' > HOLD/TWO.ZIP
printf '%s\r\n' "Area FDNUTIL" "Origin 2:250/1" "From 2:250/1" "File TWO.ZIP" "Desc Two" \
  "Pw UPPW" > HOLD/TWO00001.TIC
"$prefix/bin/ferro" --release all > "$work/release.out" || fail "--release all"
[ -f "$fido/in/TWO00001.TIC" ] && [ -f "$fido/in/TWO.ZIP" ] || fail "--release did not move TIC and file"
tr -d '\r' < FERRO.LOG | grep -q "Released        : TWO00001.TIC with TWO.ZIP" || fail "no Released line"

# The logrotate example as installed (for this node, without its su line):
# the log renamed, the next run makes a new one and the old one keeps its
# lines.
if command -v logrotate >/dev/null; then
  sed -e "s|/srv/fido/ferro/FERRO.LOG|$node/FERRO.LOG|" -e '/^ *su /d' \
    "$prefix/share/doc/ferro/examples/ferro.logrotate" > "$work/logrotate.conf"
  lines=$(wc -l < FERRO.LOG)
  logrotate -f -s "$work/logrotate.state" "$work/logrotate.conf" || fail "logrotate"
  [ -f FERRO.LOG.1 ] && [ ! -e FERRO.LOG ] || fail "logrotate did not rename the log"
  [ "$(wc -l < FERRO.LOG.1)" = "$lines" ] || fail "the rotated log lost lines"
  "$prefix/bin/ferro" >/dev/null || fail "the run after the rotation"
  tr -d '\r' < FERRO.LOG | grep -q "^Processing TIC Files" || fail "no new log after the rotation"
fi

# The installed ferrocfg shows the installed manual (the node has none).
if command -v tmux >/dev/null; then
  sock="ferro-installed-$$"
  tmux -L "$sock" -f /dev/null new-session -d -x 80 -y 25 \
    "cd '$node' && LC_ALL=C.UTF-8 '$prefix/bin/ferrocfg'; sleep 60"
  shown=""
  for _ in $(seq 100); do
    screen=$(tmux -L "$sock" capture-pane -p 2>/dev/null || true)
    if [ -z "$shown" ] && grep -q "Reads Documentation" <<<"$screen"; then
      tmux -L "$sock" send-keys Enter; shown=asked
    fi
    grep -q "File-echo processor for TriBBS nodes" <<<"$screen" && { shown=yes; break; }
    sleep 0.1
  done
  [ "$shown" = yes ] || { echo "$screen"; fail "ferrocfg did not show the installed manual"; }
fi
echo "installed node: imported, scanned, forwarded, released, log rotated, manual shown"
