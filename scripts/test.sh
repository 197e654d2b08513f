#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# then runs the tests of the threaded parts (sound module, host) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs="$(nproc)"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

cmake --preset test >/dev/null
cmake --build build/test
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/test --output-on-failure -j "$jobs" --timeout 600

cmake --preset tsan >/dev/null
cmake --build build/tsan --target tq_test_sound tq_test_host
# Left out there: the Xvfb and present-benchmark runs are timing-bound and too slow under
# ThreadSanitizer, and the pad test reads SDL's joystick state from its helper thread.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build/tsan --output-on-failure -j "$jobs" --timeout 600 \
    -L '^tq_test_(sound|host)$' -E 'WindowXvfb|PresentBench|GamepadArrives'
