#pragma once
// The squadron of enemy type 56: an invisible leader releases a member every
// 15 frames; each enters at the upper right or, aimed at a player, beside
// that player, flies its movement script, and at the script's freeze point
// shows a companion sprite that hurts the players. 400 points a member, 4000
// more for the whole squadron when none escaped. The member declines with its
// movement script and in an unknown state; none of them declines otherwise
// but where a frame the companion draws is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_10AAC2_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_10AB30_Tick(native_ctx_t* ctx, uint32_t obj);  // member start
int Obj_10AC10_Tick(native_ctx_t* ctx, uint32_t obj);  // member
int Obj_10AFBA_Tick(native_ctx_t* ctx, uint32_t obj);  // companion start
int Obj_10AFCC_Tick(native_ctx_t* ctx, uint32_t obj);  // companion

extern const tq_native_group_t tq_rows_obj_10AAC2;
