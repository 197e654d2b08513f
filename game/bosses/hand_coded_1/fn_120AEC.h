#pragma once
// What the large objects throw or carry: a rock that rises, waits and falls
// back, a grenade, a charge particle, a weaving drone, a wake spawner that
// sprays splashes under a low anchor, and a part shown while the boss's
// cmd1 bit 3 is set. Register form, the object in A0.
#include "native/tq_native_rows.h"

// The drone's weave animation and attack frame; the shown part's animations
// while the anchor rises and otherwise.
inline constexpr uint32_t LARGE_SHOT_ROM_DRONE_ANIM = 0x1210E0;  // {s16 count, u32 frame}; 0 turns, negative restarts
inline constexpr uint32_t LARGE_SHOT_DRONE_ATTACK_FRAME = 0x39090;
inline constexpr uint32_t LARGE_SHOT_ANIM_RISING = 0x1212A6;
inline constexpr uint32_t LARGE_SHOT_ANIM_SINKING = 0x1212CC;

int Fn_120AEC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120B44(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120B74(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120BD6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120C44(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120CC8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120D30(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120DF6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120E72(native_ctx_t* ctx, native_regs_t* regs);
// Also leaves D3 = the last splash's argument and D2's low byte = its side (0xFF right).
int Fn_121158(native_ctx_t* ctx, native_regs_t* regs);
int Fn_121254(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_120AEC;
