#pragma once
// The developers' tuning display of the chain boss: shows the attack bits,
// the pose mode, the anchor, the hit points and the arm's pose words on the
// text layer, and takes the second player's controls while the boss runs.
// With button 3 up, buttons 1 and 2 step the mode, left and right move a
// cursor over the attack bits and up or down toggles the bit under it;
// with button 3 held the stick moves the anchor and nothing is redrawn.
// It holds the zone timer at 0.
//
// Register form, object in A0, kept. While editing it leaves the cursor's
// new value in the low words of D0 and D1, as the held-button adjust does.
// Never declines.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "native/tq_native_rows.h"

// Overlay of the hand-coded boss block's scratch cell 0x40B29A, as the chain
// boss uses it: u8 0-14, cmd0 bits 7..0, then cmd1 bits 7..1.
inline constexpr uint32_t CHAIN_TUNE_CURSOR = RAM_HAND_BOSS.scratch + 0x44;

int Fn_12A290(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_12A290;
