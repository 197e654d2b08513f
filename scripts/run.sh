#!/usr/bin/env bash
# Builds the program (optimised) and runs Tessarine.
#   scripts/run.sh                        the self-test ROM set, 600 frames headless; says
#                                         where the picture and the sound went
#   scripts/run.sh [ARGS...]              the program with these arguments, run from the
#                                         folder you called this from; a ROM set the build
#                                         does not know yet is configured for first,
#                                         wherever the program finds it
set -euo pipefail
caller=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
cmake --preset release >/dev/null
# What this script runs, and no more: the benchmarks are built by building the whole tree.
cmake --build build/release --target tessarine tq_romset_crcs tq_selftest_zip
exe=$root/build/release/host/tessarine

if [ $# -gt 0 ]; then
  cd "$caller"
  bash "$root/scripts/romset.sh" "$root/build/release" "$@"
  exec "$exe" "$@"
fi

mkdir -p out
"$exe" build/release/tests/fixtures/selftest/selftest.zip \
  --headless 600 out/selftest.ppm --wav out/selftest.wav
echo "picture: $root/out/selftest.ppm"
echo "sound:   $root/out/selftest.wav"
