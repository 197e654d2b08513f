#pragma once
// The large enemy drawn in playfield 3: its set-up and tick, which carries
// the playfield's scroll with it, a detachable piece, and three arms that
// follow movement scripts and drag chains of segments replaying their trail.
// Beside it the pulsing pod of type 67. Register form, object in A0.
// Beyond the declines of their steps (an unstarted or unknown stage, a
// script step or arm state they do not know, a segment faster than 50, a
// chain that never ends), they decline only where a frame they draw is too
// large for the sprite list, the piece's break-off before its sound.
#include <cstdint>

#include "game/core/obj_shared.h"
#include "native/tq_native_rows.h"

int Fn_1100C6(native_ctx_t* ctx, native_regs_t* regs);  // arm segment
int Fn_110328(native_ctx_t* ctx, native_regs_t* regs);  // pod of type 67
int Fn_110660(native_ctx_t* ctx, native_regs_t* regs);  // tilemap enemy, first frame
int Fn_110668(native_ctx_t* ctx, native_regs_t* regs);  // tilemap enemy set-up
int Fn_110756(native_ctx_t* ctx, native_regs_t* regs);  // tilemap enemy
int Fn_110C5E(native_ctx_t* ctx, native_regs_t* regs);  // detachable piece start
int Fn_110C9C(native_ctx_t* ctx, native_regs_t* regs);  // detachable piece
int Fn_110DCC(native_ctx_t* ctx, native_regs_t* regs);  // arm start
int Fn_110EC6(native_ctx_t* ctx, native_regs_t* regs);  // arm

// The tilemap enemy's stage byte +6.
enum : uint8_t { TME_UNSTARTED = 0, TME_FIRST = 1, TME_SECOND = 2, TME_SINKING = 3 };
inline constexpr uint32_t TME_STAGE = 6;
inline constexpr uint32_t TME_FLASH = 32;  // s8: hit flash, 1 lit, -1 fading, 0 none
// An arm's state +6 and the arm record's segment links; an arm and its
// segments point along MOVE_HEADING.
inline constexpr uint32_t ARM_STATE = 6, CHAIN_BACK = 80, CHAIN_NEXT = 84;
inline constexpr uint32_t ARM_SEGMENTS = 12;
// More elements than an arm and its twelve segments on one chain come only
// from links that were never made; such a walk declines.
inline constexpr uint32_t ARM_CHAIN_CAP = 16;

extern const tq_native_group_t tq_rows_fn_1100C6;
extern const tq_native_group_t tq_rows_fn_110328;
extern const tq_native_group_t tq_rows_fn_110660;
