#!/usr/bin/env bash
# Builds everything (optimised) and runs Tessarine.
#   scripts/run.sh                        the self-test ROM set, 600 frames headless; says
#                                         where the picture and the sound went
#   scripts/run.sh path/to/quelmor.zip …  the program with these arguments, run from the
#                                         folder you called this from; a ROM set the build
#                                         does not know yet is configured for first
set -euo pipefail
caller=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/deps.sh
cmake --preset release >/dev/null
cmake --build build/release
exe=$root/build/release/host/tessarine

if [ $# -gt 0 ]; then
  cd "$caller"
  # The program loads the first argument that does not begin with a dash and names a
  # zip; a set this build does not know yet is set up first.
  for arg in "$@"; do
    if [[ $arg != -* && $arg == *.zip* ]]; then
      bash "$root/scripts/romset.sh" "$root/build/release" "$arg"
      break
    fi
  done
  exec "$exe" "$@"
fi

mkdir -p out
"$exe" build/release/tests/fixtures/selftest/selftest.zip \
  --headless 600 out/selftest.ppm --wav out/selftest.wav
echo "picture: $root/out/selftest.ppm"
echo "sound:   $root/out/selftest.wav"
