/*
 * Holds the profiling switch and slot totals, and reads the steady clock in nanoseconds.
 */
#include "board/tq_prof.h"

#include <chrono>

std::atomic<int> tq_prof_on{0};
int64_t tq_prof_ns[TQ_PROF_SLOTS] = {};

int64_t tq_prof_now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
