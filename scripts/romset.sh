#!/usr/bin/env bash
# Sets a built tree up for the user's ROM set:   scripts/romset.sh BUILD_DIR [ARGS...]
# ARGS are the arguments the program is about to run with, from the current folder; the
# set is the one it would load with them (an argument naming a zip, rom= in settings.ini,
# quelmor.zip or roms/quelmor.zip here or beside the program). The program knows a set
# only by the CRC-32 values it was built with. When the build does not recognise the set
# but finds its fourteen members by name and size, this configures BUILD_DIR with their
# CRCs (kept in its cache, so it happens once), rebuilds the program (and this step's
# own reader, which must know the set from then on) and says so. When
# members are missing or have the wrong size it lists them and exits 1, leaving the build
# as it was. No set, a set the build recognises, or a zip that cannot be opened is left
# to the program.
set -euo pipefail
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/.." && pwd)

crcs=$("$build/host/tq_romset_crcs" "$@") || exit 1
[ -n "$crcs" ] || exit 0
cmake -S "$root" -B "$build" -DTQ_ROM_CRCS="$crcs" >/dev/null
# Only these two: everything else that links the board (the benchmarks among them, with
# link-time optimisation) would take minutes and is not what the user asked for.
cmake --build "$build" --target tessarine tq_romset_crcs
IFS=';' read -ra rows <<<"$crcs"
echo "configured for your ROM set: ${#rows[@]} members found"
