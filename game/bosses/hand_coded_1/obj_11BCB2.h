#pragma once
// The orbiting wave: an invisible leader that homes in on one player and six
// small members circling it on an ellipse whose vertical radius pulses. The
// wave spawner starts one leader per player in play with that player's
// record as its argument; the leader ends once all six members are gone.
#include <cstdint>

#include "native/tq_native_rows.h"

// The members' animation list.
inline constexpr uint32_t ORBIT_WAVE_ROM_MEMBER_ANIM = 0x11BF2A;

int Obj_11BCB2_Tick(native_ctx_t* ctx, uint32_t obj);  // leader start
int Obj_11BD48_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_11BD96_Tick(native_ctx_t* ctx, uint32_t obj);  // delay, then free
int Obj_11BDAA_Tick(native_ctx_t* ctx, uint32_t obj);  // member start; argument: place on the ring 0-5
int Obj_11BE14_Tick(native_ctx_t* ctx, uint32_t obj);  // member; declines with its animation or its draw
int Obj_11BEF6_Tick(native_ctx_t* ctx, uint32_t obj);  // member end

extern const tq_native_group_t tq_rows_obj_11BCB2;
