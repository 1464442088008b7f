#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks and builds Ferro into build/.
# Usage: tools/setup.sh [--tests] [build-directory]
#
# Without --tests: only what building and running need (a production
# build; without GoogleTest the tests are not built). With --tests: also
# what the tests, the demo and the hardening runs need.
set -euo pipefail
cd "$(dirname "$0")/.."
with_tests=0
if [ "${1:-}" = "--tests" ]; then with_tests=1; shift; fi
build=${1:-build}

# Building: compiler, CMake, the libraries, scdoc for the man pages.
packages=(cmake ninja-build g++ libncurses-dev libtomlplusplus-dev libsqlite3-dev scdoc)
# Running: the archivers and the scanner the adapters call (the package
# recommends them).
packages+=(zip unzip arj unar arc lhasa clamav)
if [ "$with_tests" = 1 ]; then
  # Testing: GoogleTest, faketime and the time zones the tests run it in,
  # tmux, the fuzzers' clang, the peers (crashmail, binkd), the man page
  # linter, dpkg-shlibdeps for the package, strace for the system-call
  # counts of tools/bench/bench_floor, jq for the JSON the tests read back,
  # chromium to load the --report page headless, clang-format for the
  # format check, clang-tidy for the tidy check.
  packages+=(clang libgtest-dev libgmock-dev faketime tzdata tmux libclang-rt-14-dev crashmail
             binkd mandoc dpkg-dev strace jq chromium clang-format clang-tidy)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

tests=OFF
[ "$with_tests" = 1 ] && tests=ON
# The test run sets FERRO_WERROR=ON: a warning then fails the build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFERRO_TESTS="$tests" \
  -DFERRO_WERROR="${FERRO_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)"
