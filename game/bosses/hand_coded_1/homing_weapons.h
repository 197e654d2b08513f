#pragma once
// Boss weapons that steer toward a point or a player:
//  - the splitting mine flies toward random points in the middle of the
//    screen, slowing down, and splits in two when its timer runs out or when
//    it is shot, until its split count is used up;
//  - the homing missile accelerates and turns toward the target player with
//    a turn rate that shrinks every frame;
//  - the homing pod, thrown by a large object, glides to a stop, opens and
//    sits as a turret that aims at the target player and now and then fires.
//    Its states run in register form (object in A0) and leave D0, D1 and A1
//    as the game's routines do; its start continues at the interpreted state
//    0x11B7DC, which leads to the target state 0x11BA46.
// Destroyed, each hands over to the shared debris state 0x0CD412; a mine
// caught by the bomb vortex hands over to OBJ_STATE_VORTEX_CAPTURE.
#include <cstdint>

#include "native/tq_native_rows.h"

// Splitting mine.
int Obj_11B3D2_Tick(native_ctx_t* ctx, uint32_t obj);  // start; argument: split count << 16 | heading
int Obj_11B472_Tick(native_ctx_t* ctx, uint32_t obj);
// Homing missile; argument: s8 x offset << 24 | s8 y offset << 16 | direction << 8.
inline constexpr uint32_t HOMING_STATE_MISSILE = 0x11B5E6;
int Obj_11B5E6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11B656_Tick(native_ctx_t* ctx, uint32_t obj);  // takes the target player
int Obj_11B668_Tick(native_ctx_t* ctx, uint32_t obj);
// Homing pod, argument as the missile's.
int Fn_11B78C(native_ctx_t* ctx, native_regs_t* regs);  // start
int Fn_11BA46(native_ctx_t* ctx, native_regs_t* regs);  // waits for a target player
int Fn_11BA5C(native_ctx_t* ctx, native_regs_t* regs);  // glide
int Fn_11BAD6(native_ctx_t* ctx, native_regs_t* regs);  // opening
int Fn_11BB3C(native_ctx_t* ctx, native_regs_t* regs);  // turret

extern const tq_native_group_t tq_rows_obj_11B3D2;
extern const tq_native_group_t tq_rows_fn_11B78C;
