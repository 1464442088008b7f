#!/usr/bin/env bash
# Fails when production code includes upward or across its layers, or
# includes anything of tests/. The layers, lowest first (ARCHITECTURE.md):
#
#   platform  common  config  bbs/tribbs  core  bbs  external  netmail  processor
#   platform  common  config  bbs/tribbs  configurator/kit  configurator
#
# A folder may include its own files and those of the layers below it in
# its column. Unit tests (*_test.cpp) may also include tests/support; nothing
# else outside tests/ may (tools and fuzz targets included).
set -euo pipefail
cd "$(dirname "$0")/.."

# The layer of a folder: "<column>:<level>"; ferro's column is 1, ferrocfg's 2,
# and the shared folders are in both.
layer_of() {
  case "$1" in
    platform) echo "0" ;;
    common) echo "1" ;;
    config) echo "2" ;;
    bbs/tribbs) echo "3" ;;
    core) echo "4" ;;
    bbs) echo "5" ;;
    external) echo "6" ;;
    netmail) echo "7" ;;
    processor) echo "8" ;;
    configurator/kit) echo "k1" ;;
    configurator) echo "k2" ;;
    *) echo "" ;;
  esac
}

# May a file of layer $1 include one of layer $2?
allowed() {
  local from=$1 to=$2
  [ "$from" = "$to" ] && return 0
  case "$from$to" in
    k*k*) [ "${to#k}" -lt "${from#k}" ] ;;
    k*[0-9]) [ "$to" -le 3 ] ;;  # ferrocfg takes the shared layers only
    [0-9]k*) return 1 ;;
    *) [ "$to" -lt "$from" ] ;;
  esac
}

broken=0
while IFS= read -r file; do
  dir=$(dirname "$file")
  case "$file" in tests/*) continue ;; esac
  from=$(layer_of "$dir")
  while IFS= read -r inc; do
    inc_dir=$(dirname "$inc")
    if [ "${inc_dir%%/*}" = tests ]; then
      case "$file" in *_test.cpp) continue ;; esac
      echo "$file includes $inc: only tests include tests/"
      broken=1
      continue
    fi
    [ -n "$from" ] || continue  # tools and fuzz targets: only the rule above
    to=$(layer_of "$inc_dir")
    [ -n "$to" ] || continue  # a system or library header
    case "$file" in *_test.cpp) continue ;; esac
    if ! allowed "$from" "$to"; then
      echo "$file includes $inc: $dir may not include $inc_dir"
      broken=1
    fi
  done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find . \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||')

if [ $broken -ne 0 ]; then
  echo "layer check: includes that go upward or across (see ARCHITECTURE.md)"
  exit 1
fi
echo "layer check: every include points down"
