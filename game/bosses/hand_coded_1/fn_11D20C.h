#pragma once
// The hovering boss's gun timer, body pieces, cannon and shell. The gun timer
// pulses the cannon's fire bit at a rank-scaled period and turns the colour
// phase the pieces take their colours from; the pieces sit at the anchor,
// one by a boss-wide frame index, one destructible; the cannon fires pairs of
// homing missiles and drifts off as a wreck when the boss is beaten; the
// shell slows down, then homes in on the target player, blinking.
// Register form, the object in A0.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "native/tq_native_rows.h"

// Overlays of the hand-coded boss block's scratch cells, as this boss uses them.
inline constexpr uint32_t RAM_HOVER_PIECE_FRAME = RAM_HAND_BOSS.scratch + 0x00;   // 0x40B256 s16 indexed pieces' frame
inline constexpr uint32_t RAM_HOVER_COLOUR_PHASE = RAM_HAND_BOSS.scratch + 0x02;  // 0x40B258 s32 16.16, integer 0-11
// The pieces' colour cycles (shifted, fixed), the cannon's firing frame and the shell's animation.
inline constexpr uint32_t HOVER_ROM_COLOURS = 0x11DE76;
inline constexpr uint32_t HOVER_ROM_COLOURS_FIXED = 0x11DE8E;
inline constexpr uint32_t HOVER_ROM_CANNON_FIRING = 0x032F48;
inline constexpr uint32_t HOVER_ROM_SHELL_ANIM = 0x11E260;

int Fn_11D20C(native_ctx_t* ctx, native_regs_t* regs);  // gun timer; declines for a mode above 3
int Fn_11D55C(native_ctx_t* ctx, native_regs_t* regs);  // indexed body piece
int Fn_11DBBA(native_ctx_t* ctx, native_regs_t* regs);  // destructible piece
int Fn_11D88A(native_ctx_t* ctx, native_regs_t* regs);  // cannon
int Fn_11D980(native_ctx_t* ctx, native_regs_t* regs);  // cannon wreck
int Fn_11E11C(native_ctx_t* ctx, native_regs_t* regs);  // shell, first frame
int Fn_11E210(native_ctx_t* ctx, native_regs_t* regs);  // shell
int Fn_11E252(native_ctx_t* ctx, native_regs_t* regs);  // shell end

extern const tq_native_group_t tq_rows_fn_11D20C;
