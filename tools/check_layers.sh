#!/usr/bin/env bash
# Fails when production code includes a folder its library does not depend
# on, or includes anything of tests/.
#
# Each folder that calls ferro_library(NAME DEPS ...) in its CMakeLists.txt
# is one library (ARCHITECTURE.md). A file of it may include its own folder
# and the folders of the libraries its DEPS reach, directly or through
# theirs: so includes point down the graph the build links, and two
# siblings (bbs and external, say) stay apart. Unit tests (*_test.cpp) link
# their TEST_DEPS as well and are not held to this; they, and only they, may
# include tests/support. Tools and fuzz targets may not include tests/.
#
#   check_layers.sh [TREE]    TREE: the source tree to check (this one by default)
set -euo pipefail
tree=${1:-"$(dirname "$0")/.."}
cd "$tree"

# The files to look at: git's list in a work tree, else every source but a
# build directory's.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1 && [ -z "$(git rev-parse --show-prefix)" ]; then
    git ls-files --cached --others --exclude-standard "$@"
  else
    local args=() first=1
    for pattern in "$@"; do
      [ $first -eq 1 ] || args+=(-o)
      args+=(-name "$pattern")
      first=0
    done
    find . \( -path './build*' -o -name .git \) -prune -o -type f \( "${args[@]}" \) -print |
      sed 's|^\./||' | sort
  fi
}

# Library name -> folder, and folder -> the names of its DEPS (targets that
# are not folders of ours, such as SQLite::SQLite3, are dropped below).
declare -A folder_of=() deps_of=()
while IFS= read -r cmake; do
  dir=$(dirname "$cmake")
  # One ferro_library(...) call, its lines joined; the words up to ")".
  call=$(tr '\n' ' ' < "$cmake" | sed -n 's/.*ferro_library(\([^)]*\)).*/\1/p')
  [ -n "$call" ] || continue
  read -r -a words <<< "$call"
  name=${words[0]}
  folder_of[$name]=$dir
  deps=""
  in_deps=0
  for w in "${words[@]:1}"; do
    case "$w" in
      DEPS) in_deps=1 ;;
      TEST_DEPS) in_deps=0 ;;
      *) [ $in_deps -eq 1 ] && deps+="$w " ;;
    esac
  done
  deps_of[$dir]=$deps
done < <(sources '*CMakeLists.txt' | grep '\(^\|/\)CMakeLists.txt$')

if [ ${#folder_of[@]} -eq 0 ]; then
  echo "layer check: no ferro_library in $(pwd)"
  exit 1
fi

# Folder -> the folders it may include: itself and what its DEPS reach.
declare -A reach_of=()
reach() {
  local dir=$1
  [ -n "${reach_of[$dir]+x}" ] && return 0
  reach_of[$dir]=" $dir "  # a cycle stops here
  local all=" $dir " dep sub
  for dep in ${deps_of[$dir]}; do
    sub=${folder_of[$dep]:-}
    [ -n "$sub" ] || continue
    reach "$sub"
    all+="${reach_of[$sub]} "
  done
  reach_of[$dir]=$all
}
declare -A is_library=()
for dir in "${folder_of[@]}"; do
  is_library[$dir]=1
  reach "$dir"
done

broken=0
# Every quoted include of every source, as "file<TAB>header", in one pass.
while IFS=$'\t' read -r file inc; do
  case "$file" in tests/*) continue ;; esac
  dir=${file%/*}
  [ "$dir" != "$file" ] || dir=.
  inc_dir=${inc%/*}
  [ "$inc_dir" != "$inc" ] || inc_dir=.
  if [ "${inc_dir%%/*}" = tests ]; then
    case "$file" in *_test.cpp) continue ;; esac
    echo "$file includes $inc: only tests include tests/"
    broken=1
    continue
  fi
  [ -n "${is_library[$dir]:-}" ] || continue      # tools and fuzz targets: only the rule above
  [ -n "${is_library[$inc_dir]:-}" ] || continue  # a system or library header
  case "$file" in *_test.cpp) continue ;; esac
  case "${reach_of[$dir]}" in
    *" $inc_dir "*) ;;
    *)
      echo "$file includes $inc: $dir does not depend on $inc_dir (its CMakeLists.txt DEPS)"
      broken=1
      ;;
  esac
done < <(sources '*.cpp' '*.h' | tr '\n' '\0' |
           xargs -0 -r grep -H '^#include "' /dev/null |
           sed -n 's/^\([^:]*\):#include "\([^"]*\)".*/\1\t\2/p')

if [ $broken -ne 0 ]; then
  echo "layer check: includes that go upward or across (see ARCHITECTURE.md)"
  exit 1
fi
echo "layer check: every include follows the DEPS of its folder"
