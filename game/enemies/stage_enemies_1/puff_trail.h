#pragma once
// The draw companion that draws a body and then its gun, and the emitter
// that releases a puff every 7 frames once its body escapes, keeps the puffs
// in a linked list and draws them.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_E0266_Tick(native_ctx_t* ctx, uint32_t obj);  // draw companion START
int Obj_E0278_Tick(native_ctx_t* ctx, uint32_t obj);  // draw companion MAIN
int Obj_E029E_Tick(native_ctx_t* ctx, uint32_t obj);  // emitter START
int Obj_E02C4_Tick(native_ctx_t* ctx, uint32_t obj);  // emitter MAIN
int Obj_DF7EA_Tick(native_ctx_t* ctx, uint32_t obj);  // puff START
int Obj_DF844_Tick(native_ctx_t* ctx, uint32_t obj);  // puff MAIN

// The puff's start, spawned by the emitter and by the escaping walkers.
inline constexpr uint32_t PUFF_STATE_START = 0x0DF7EA;
// The puffs' init record.
inline constexpr uint32_t PUFF_TRAIL_RECORD = 0x0DC850;

extern const tq_native_group_t tq_rows_obj_0E0266;
