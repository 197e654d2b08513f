#pragma once
// The boss phase of a zone, run by the zone-end code as a subroutine: clears
// the stage objects, starts the boss palette stream, waits 60 frames, spawns
// the zone's boss and counts the frames of the fight; once the zone is over
// it runs the zone clear (seg_13DAD4) and returns to its caller. What the
// zone clear shares with it: the waits both count in a register.
#include <cstdint>

#include "game/flow/seg_0B8404.h"
#include "game/flow/seg_13DAD4.h"
#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t BOSS_PHASE = 0x13F5B8;
inline constexpr uint32_t BOSS_STARTS = 0x13F964;  // ROM: a start state per zone
// The fight counter past which the game program's own code takes the fight over.
inline constexpr int16_t BOSS_FIGHT_FRAMES_MAX = 10800;
// Resume point after the first wait.
inline constexpr uint32_t BOSS_PHASE_START_WOKEN = 0x13F600;

// Both segments wait with a DBF count in a register's low word (n gives
// n + 1 frames), yielding at the wait PC each frame. A wait of n: D7's low
// word = n, the task yields at wait_pc.
title_next_t zone_wait(native_regs_t* r, uint16_t n, uint32_t wait_pc);
// One frame of such a count: true once it passed from 0 to 0xFFFF.
bool zone_count_over(uint32_t* reg);
// Bit 1 of the game flags.
bool zone_frozen(native_ctx_t* c);
// A resume after a wait that counts only while the game is not frozen: the
// wait PC again while it lasts, else the step `go_on` makes.
template <class GoOn>
title_next_t zone_waited(native_ctx_t* c, native_regs_t* r, uint32_t wait_pc, GoOn&& go_on) {
    if (zone_frozen(c) || !zone_count_over(&r->d[7])) return title_yield(wait_pc);
    return go_on();
}

// The 232 words of a line table (plus the line offset) set to one value.
void zone_fill_lines(native_ctx_t* c, uint32_t table, uint16_t value);

// The next PC, or TITLE_SEG_DECLINE.
uint32_t Seg_13F5B8(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_13F5B8;
