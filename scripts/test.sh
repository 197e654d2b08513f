#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then runs the tests of the threaded parts (sound module, host) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/format.sh --check
jobs="$(nproc)"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

cmake --preset test >/dev/null
cmake --build build/test

# The ThreadSanitizer tree builds while the first tree's tests run, at the lowest priority,
# so it has only the processor time they leave; most of its compiles are the game code's,
# which the first tree left in ccache. Its output follows theirs.
# It runs in a process group of its own, which a failed test run stops whole.
tsan_log=build/tsan-build.log
setsid -w bash -c 'cmake --preset tsan >/dev/null &&
  exec nice -n 19 cmake --build build/tsan --target tq_test_sound tq_test_host' >"$tsan_log" 2>&1 &
tsan_build=$!

# Each test file must compile alone, as in a Debug build: the batches above share their
# files' includes. A parse of each, at the lowest priority beside the tests.
alone_log=build/test-files-alone.log
nice -n 19 python3 scripts/test_files_alone.py build/test >"$alone_log" 2>&1 &
alone=$!
trap 'kill -- -"$tsan_build" "$alone" 2>/dev/null || true' EXIT

ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600

alone_status=0
wait "$alone" || alone_status=$?
cat "$alone_log"
[ "$alone_status" -eq 0 ] || exit "$alone_status"

tsan_status=0
wait "$tsan_build" || tsan_status=$?
trap - EXIT
cat "$tsan_log"
[ "$tsan_status" -eq 0 ] || exit "$tsan_status"
# Left out there: the Xvfb and present-benchmark runs are timing-bound and too slow under
# ThreadSanitizer, and the pad test reads SDL's joystick state from its helper thread.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 600 \
    -L '^tq_test_(sound|host)$' -E 'WindowXvfb|PresentBench|GamepadArrives'
