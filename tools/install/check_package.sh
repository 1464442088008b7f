#!/usr/bin/env bash
# The Debian package, as a sysop gets it: built with CPack from the build
# directory, installed with apt (no recommends: the test machine is
# offline), `ferro --version`, the service examples verified and the demo
# run from the installed files, then removed without a trace.
# The package is small, as Debian's are: stripped programs (symbols in the
# -dbgsym .ddeb beside it), under 5 MB installed.
# Usage: check_package.sh BUILD_DIR      (root only: it installs into /usr)
# Exit 77: skipped.
set -euo pipefail
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing the package needs root (CI runs as root)"; exit 77
fi
for tool in cpack apt-get dpkg-deb dpkg-shlibdeps faketime; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
# One package check at a time on a machine: two would install and purge
# the same package under each other.
exec 9>/tmp/ferro-package-check.lock
flock 9
if dpkg -s ferro >/dev/null 2>&1; then
  echo "SKIP: a ferro package is installed on this machine; not touching it"; exit 77
fi

work=$(mktemp -d /tmp/ferro-package-XXXXXX)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ferro >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# cpack writes into the build directory's _CPack_Packages; the package goes
# to $work.
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/ferro_*.deb)
ls "$work"/ferro-dbgsym_*.ddeb >/dev/null 2>&1 || fail "no -dbgsym package beside the package"
size_kib=$(dpkg-deb -f "$deb" Installed-Size)
echo "package: $(stat -c %s "$deb") bytes, installs $size_kib KiB"
[ "$size_kib" -lt 5120 ] || fail "it installs $size_kib KiB, not under 5 MB"
fields=$(dpkg-deb -f "$deb" Depends Recommends Suggests)
echo "$fields"
grep -q '^Depends:.*libncursesw6' <<<"$fields" || fail "no ncurses in Depends"
grep -q '^Depends:.*libsqlite3' <<<"$fields" || fail "no SQLite in Depends"
grep -q '^Recommends:.*unzip.*clamav' <<<"$fields" || fail "archivers and ClamAV not recommended"
grep -q '^Suggests:.*binkd.*crashmail' <<<"$fields" || fail "binkd and crashmail not suggested"

DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$deb" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt install"; }
installed=1

/usr/bin/ferro --version | grep -q '^ferro ' || fail "ferro --version"
# What is on disk, not only what the control file claims.
bytes=0
while IFS= read -r f; do
  [ -f "$f" ] && [ ! -L "$f" ] && bytes=$((bytes + $(stat -c %s "$f")))
done < <(dpkg -L ferro)
[ "$bytes" -lt $((5 * 1024 * 1024)) ] || fail "the installed files take $bytes bytes, not under 5 MB"
for program in /usr/bin/ferro /usr/bin/ferrocfg; do
  if command -v readelf >/dev/null; then
    ! readelf -S "$program" | grep -qE '\.(debug_info|symtab)' || fail "$program is not stripped"
  fi
done
for f in /usr/bin/ferrocfg /usr/libexec/ferro/PKUNZIP /usr/libexec/ferro/SCAN \
         /usr/libexec/ferro/adapter_lib.sh /usr/share/ferro/FERRO.DOC \
         /usr/share/man/man1/ferro.1.gz /usr/share/man/man5/ferro.toml.5.gz \
         /usr/share/doc/ferro/ferro.toml /usr/share/doc/ferro/examples/ferro.service; do
  [ -e "$f" ] || [ -e "${f%.gz}" ] || fail "$f is not installed"
done
[ -x /usr/libexec/ferro/PKUNZIP ] || fail "the adapters are not executable"

# The service examples as installed, when systemd's checker is here.
if command -v systemd-analyze >/dev/null; then
  (cd /usr/share/doc/ferro/examples &&
     systemd-analyze verify ./ferro.service ./ferro.timer) || fail "systemd-analyze verify"
fi

# The demo from the installed ferro: no adapter directory on PATH, so its
# archive part shows that ferro finds the installed adapters by itself.
out=$(cd "$work" && DEMO_NODE="$work/demo" FERRO=/usr/bin/ferro \
        FERRO_DEMO_TOOL="$build/bin/demo_node" "$top/tools/demo/run_demo.sh" 2>&1) ||
  { echo "$out"; fail "the demo"; }
for line in 'Moving File to: '"$work"'/demo/TRIBBS/FILES/UTIL\BETA.ZIP' \
            "Executing /usr/libexec/ferro/ARJ" "Executing /usr/libexec/ferro/SCAN" \
            'Moving File to: '"$work"'/demo/PASSTHRU\DISKTOOL.ZIP' "Area Not Found : FDNODD"; do
  grep -qF "$line" <<<"$out" || { echo "$out"; fail "the demo shows no \"$line\""; }
done

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq ferro >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log"; fail "apt purge"; }
installed=0
! dpkg -s ferro >/dev/null 2>&1 || fail "still installed after purge"
for f in /usr/bin/ferro /usr/libexec/ferro /usr/share/ferro /usr/share/doc/ferro; do
  [ ! -e "$f" ] || fail "$f is left after purge"
done
echo "package: built, installed, ran, removed"
