#!/usr/bin/env bash
# Sets a built tree up for the user's ROM set:   scripts/romset.sh BUILD_DIR ZIP
# The program knows a set only by the CRC-32 values it was built with. When the build
# does not recognise ZIP but finds its fourteen members by name and size, this
# configures BUILD_DIR with their CRCs (kept in its cache, so it happens once), rebuilds
# and says so. When members are missing or have the wrong size it lists them and exits 1,
# leaving the build as it was. A set the build recognises, or a zip that cannot be
# opened, is left to the program.
set -euo pipefail
build=$(cd "$1" && pwd)
zip=$2
root=$(cd "$(dirname "$0")/.." && pwd)

crcs=$("$build/host/tq_romset_crcs" "$zip") || exit 1
[ -n "$crcs" ] || exit 0
cmake -S "$root" -B "$build" -DTQ_ROM_CRCS="$crcs" >/dev/null
cmake --build "$build"
IFS=';' read -ra rows <<<"$crcs"
echo "configured for your ROM set: ${#rows[@]} members found"
