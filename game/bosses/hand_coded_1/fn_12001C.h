#pragma once
// Armour pieces that sit on a large object at the anchor. Kind A chooses its
// record by the object's pose or its own animation and fires aimed shots;
// kind B only animates. Both stay as wrecks when destroyed and leave when the
// boss is beaten: kind A flies away from the anchor, kind B jumps off and
// falls. Register form, the piece in A0.
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "native/tq_native_rows.h"

// Overlays of the hand-coded boss block's scratch cells, as this boss uses them.
inline constexpr uint32_t RAM_PIECES_LEFT_A = RAM_HAND_BOSS.scratch + 0x0A;  // 0x40B260 u8 kind-A pieces still alive
inline constexpr uint32_t RAM_PIECES_LEFT_B = RAM_HAND_BOSS.scratch + 0x0B;  // 0x40B261 u8 kind-B pieces still alive
// 0x40B262 u8 0: the pieces' own animation; n: fixed record n
inline constexpr uint32_t RAM_PIECES_POSE = RAM_HAND_BOSS.scratch + 0x0C;
inline constexpr uint32_t PIECES_ROM_DRIFT = 0x120466;  // s16 by index: x pixels a frame

int Fn_12001C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120114(native_ctx_t* ctx, native_regs_t* regs);
int Fn_120174(native_ctx_t* ctx, native_regs_t* regs);
// Loads the kind-A record of the piece in A0: A1 = record + 10, D0 = its
// sign-extended byte 9; +0 stays.
int Fn_1201E0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_12031A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1203C0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1203FE(native_ctx_t* ctx, native_regs_t* regs);
// The same from the record at A1, without the animation.
int Fn_12048C(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_12001C;
