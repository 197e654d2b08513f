#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need,
# skipping those already present, so a fresh Debian 12 machine needs nothing by hand.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config ccache lld
  libgtest-dev libbenchmark-dev
  binutils-m68k-linux-gnu gcc-m68k-linux-gnu
  libsdl2-dev libzip-dev libx11-dev
  xvfb xauth sox clang-format
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Installing: ${missing[*]}"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
