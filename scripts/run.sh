#!/usr/bin/env bash
# Builds Tessarine (optimised) and runs it. With no arguments it runs what the
# build has to show on this machine; with arguments they go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_BUILD_TESTS=OFF >/dev/null
cmake --build build/release
if [ -x build/release/host/tessarine ]; then
  exec build/release/host/tessarine "$@"
fi
for b in build/release/bench/*_bench; do
  [ -x "$b" ] && "$b"
done
