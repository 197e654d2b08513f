#pragma once
// The zone clear, run by the boss phase as a subroutine: jingles, the
// zone-clear picture zoomed in on playfield 3 out of the point where the
// boss fell, three bursts of 3-D particles, palette flashes and fades; it
// returns to the boss phase.
#include <cstdint>

#include "native/tq_native_rows.h"
#include "native/vq_native.h"

inline constexpr uint32_t ZONE_CLEAR = 0x13DAD4;

// Resume points after its waits.
inline constexpr uint32_t ZONE_CLEAR_BURST1_WOKEN = 0x13DC9C;
inline constexpr uint32_t ZONE_CLEAR_END_WOKEN = 0x13DDF0;
inline constexpr uint32_t ZONE_CLEAR_HOLD_WOKEN = 0x13DDB2;
inline constexpr uint32_t ZONE_CLEAR_PICTURE_DRAW = 0x13DBFC;
inline constexpr uint32_t ZONE_CLEAR_PICTURE_WAIT_2 = 0x13DBFA;
inline constexpr uint32_t ZONE_CLEAR_RAMP_WOKEN = 0x13DCFE;
inline constexpr uint32_t ZONE_CLEAR_START_WOKEN = 0x13DBBA;

// The next PC, or TITLE_SEG_DECLINE.
uint32_t Seg_13DAD4(native_ctx_t* c, native_regs_t* regs, uint32_t pc);

extern const tq_native_group_t tq_rows_seg_13DAD4;
