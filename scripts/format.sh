#!/usr/bin/env bash
# Lays out the front end's sources (host/) as .clang-format says. With --check it
# changes nothing and fails, naming the files, when one is laid out otherwise;
# the test command runs that check.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
mapfile -t files < <(find host -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
case "${1:-}" in
  --check) clang-format --dry-run --Werror "${files[@]}" ;;
  "") clang-format -i "${files[@]}" ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
