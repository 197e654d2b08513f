#pragma once
// The hovering boss's main object: it waits, descends into view, bounces
// inside a box while easing toward a target heading, charges toward
// (250, 128) and bounces again; once the boss's phase trigger passes 54 it
// roams between random points and runs a rank-timed cycle of attack bits.
// Register form, the object in A0.
#include "game/core/boss_blocks.h"
#include "native/tq_native_rows.h"

// Overlay of the hand-coded boss block's scratch cell 0x40B25C, as this boss
// uses it: s8, above 54 the second phase starts.
inline constexpr uint32_t RAM_HOVER_PHASE_TRIGGER = RAM_HAND_BOSS.scratch + 0x06;

int Fn_11CCAA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CCB8(native_ctx_t* ctx, native_regs_t* regs);
// Declines when more than two players are listed in play.
int Fn_11CD0E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CD8C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CDD8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CDF8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CE6E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CEEE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CF18(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CF34(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CF56(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11CF80(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_11CCAA;
