#!/usr/bin/env bash
# Lists, per file of the translated game code, the conditions its tests never take one way.
#   scripts/coverage.sh                     every game folder, with every game test program
#   scripts/coverage.sh game/flow [...]     these folders or files, with their folders' programs
#                                           (game/core's with every game program: the other
#                                           folders' routines call it)
# Each line is FILE:LINE: the outcomes of the line's conditions that never happened, then the
# line itself. A line that never ran is not listed; the file's count of them closes its part.
# A place to look, not a score: some conditions only broken data turns.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
if ! command -v gcovr >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  echo "Installing: gcovr"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq gcovr
fi

paths=("$@")
[ ${#paths[@]} -gt 0 ] || paths=(game)
suites=()
for p in "${paths[@]}"; do
  p=${p%/}
  [ -e "$p" ] || { echo "coverage.sh: '$p' is not in the project" >&2; exit 2; }
  case "$p" in
    game | game/core | game/core/*) suites+=(core objects flow enemies bosses service) ;;
    game/objects*) suites+=(objects) ;;
    game/flow*) suites+=(flow) ;;
    game/enemies*) suites+=(enemies) ;;
    game/bosses*) suites+=(bosses) ;;
    game/service*) suites+=(service) ;;
    *) echo "coverage.sh: '$p' is not translated game code (game/...)" >&2; exit 2 ;;
  esac
done
mapfile -t suites < <(printf '%s\n' "${suites[@]}" | sort -u)
targets=()
for s in "${suites[@]}"; do targets+=("tq_test_game_$s"); done

tree=build/coverage
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_COVERAGE=ON \
  -DTQ_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" >/dev/null
cmake --build "$tree" --target "${targets[@]}"

# Counts of an earlier run would add to this one's.
find "$tree" -name '*.gcda' -delete
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for t in "${targets[@]}"; do
  exe=$(find "$tree/tests" -type f -name "$t" -perm -u+x | head -n 1)
  "$exe" --gtest_brief=1 >/dev/null || { echo "coverage.sh: $t failed; its counts are still listed" >&2; }
done

filters=()
for p in "${paths[@]}"; do filters+=(--filter "$(pwd)/${p%/}"); done
gcovr -r . --object-directory "$tree" "${filters[@]}" \
  --exclude-unreachable-branches --exclude-throw-branches --json -o "$tree/coverage.json"
python3 scripts/coverage_list.py "$tree/coverage.json"
