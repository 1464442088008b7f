#!/usr/bin/env bash
# Runs clang-tidy, with the checks of .clang-tidy, over the sources built
# into ferro and ferrocfg (the layer folders; not the tests, the fuzzers or
# the tools), as the build compiled them. Fails on any finding, and when
# clang-tidy or the build's compile_commands.json is not there.
#
#   check_tidy.sh [BUILD]     BUILD: the build directory (build by default)
# FERRO_TIDY_JOBS: how many clang-tidy runs at once (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${1:-build}
command -v clang-tidy >/dev/null || { echo "clang-tidy is not installed (tools/setup.sh --tests)"; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "no $build/compile_commands.json: configure the build with CMake first"; exit 1; }
layers='platform|common|config|tribbs|core|bbs|external|outbound|netmail|processor|configurator'
# The largest first, so that no long run starts last.
mapfile -t files < <(git ls-files '*.cpp' | grep -E "^($layers)/" | grep -v '_test\.cpp$' |
  xargs ls -S)
[ ${#files[@]} -gt 0 ] || { echo "tidy check: no sources found"; exit 1; }
out=$(mktemp /tmp/ferro-tidy-XXXXXX)
trap 'rm -f "$out"' EXIT
# The compiler's own warnings are the build's to judge (gcc, -Werror); here
# only the checks speak. Niced: beside the other tests it takes the cores
# they leave idle, and does not lengthen their run.
status=0
printf '%s\n' "${files[@]}" |
  xargs -P "${FERRO_TIDY_JOBS:-$(nproc)}" -n 1 \
    nice -n 10 clang-tidy -p "$build" --quiet --extra-arg=-w \
      --header-filter="^$root/($layers)/" >"$out" 2>&1 || status=1
findings=$(grep -cE '^/.*: (warning|error): ' "$out" || true)
if [ "$status" = 0 ] && [ "$findings" = 0 ]; then
  echo "tidy check: ${#files[@]} sources, no findings"
  exit 0
fi
# The same header finding comes from every source that includes it: once each.
grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Error while processing' "$out" |
  awk '/^\/.*: (warning|error): /{keep = !seen[$0]++} keep' | head -200
echo "tidy check: $(grep -E '^/.*: (warning|error): ' "$out" | sort -u | wc -l) findings (fix them, or NOLINTNEXTLINE(check) with the reason)"
exit 1
