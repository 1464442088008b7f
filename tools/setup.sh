#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks and builds Ferro into build/.
# Usage: tools/setup.sh [build-directory]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

packages=(cmake ninja-build g++ clang libgtest-dev libgmock-dev libncurses-dev libtomlplusplus-dev libsqlite3-dev
          faketime tmux zip unzip arj unar arc lhasa clamav libclang-rt-14-dev crashmail binkd
          strace)  # strace: the system-call counts of tools/bench/bench_floor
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

# The test run sets FERRO_WERROR=ON: a warning then fails the build.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFERRO_WERROR="${FERRO_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j"$(nproc)"
