#pragma once
// Profiling clock shared by the board, the sound module and the host. The
// counters are only touched while `tq_prof_on` is set, so the hot paths pay a
// single test when profiling is off. The sound module's DSP thread reads the switch
// while the host sets it, hence the atomic.
#include <atomic>
#include <cstdint>

// What each slot of tq_prof_ns adds up. The sound CPU, sync and both chips'
// work all happen inside the sound module step.
enum tq_prof_slot : int {
    TQ_PROF_MAIN_CPU,
    TQ_PROF_SOUND_STEP,
    TQ_PROF_SOUND_CPU,
    TQ_PROF_SOUND_SYNC,
    TQ_PROF_WAVETABLE,
    TQ_PROF_DSP,
    TQ_PROF_SLOTS
};

extern std::atomic<int> tq_prof_on;
extern int64_t tq_prof_ns[TQ_PROF_SLOTS];

// Monotonic nanoseconds.
int64_t tq_prof_now();

// Adds the wall time of its own lifetime to a slot while profiling is on.
struct tq_prof_scope_t {
    tq_prof_slot slot;
    int64_t t0;

    explicit tq_prof_scope_t(tq_prof_slot s)
        : slot(s), t0(tq_prof_on.load(std::memory_order_relaxed) ? tq_prof_now() : 0) {}
    ~tq_prof_scope_t() {
        if (tq_prof_on.load(std::memory_order_relaxed)) tq_prof_ns[slot] += tq_prof_now() - t0;
    }
    tq_prof_scope_t(const tq_prof_scope_t&) = delete;
    tq_prof_scope_t& operator=(const tq_prof_scope_t&) = delete;
};
