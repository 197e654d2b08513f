#pragma once
// Ground-bound guns: the type-102 gun with the cover and base that carry and
// draw it, the barrel part that fires on chosen frames of its animation, and
// the turret walker with the six-shot burst it fires. The walker's gun
// turning and its burst are shared with the register-form walkers.
#include <cstdint>

#include "game/core/obj_pool.h"
#include "native/tq_native_rows.h"

// Sub-state byte +6 of the gun, the base, the walker and the burst.
inline constexpr uint32_t GROUND_SUBSTATE = OBJ_TIMER;  // byte +6
// The turret walkers' gun angle (s32 16.16 degrees) in place of the parent link.
inline constexpr uint32_t WALKER_GUN_ANGLE = 8;
inline constexpr uint32_t WALKER_RECORD = 0x0E3054;  // mover_record of every turret walker
inline constexpr uint32_t WALKER_BURST = 0x0E35BE;   // the burst a walker spawns

// Spawns the explosion `state` in groups 3-4 at the object's position moved
// by (dx, dy) pixels, its drift words +88 and +96 given; the spawn result.
uint32_t Ground_Explode(native_ctx_t* ctx, uint32_t obj, uint32_t state, int16_t dx, int16_t dy, uint16_t drift_dir,
                        uint16_t drift_speed);

// The vortex catch of the gun and the walker: colour restored, `points` to
// the scoring player, sub-state 0, then the pull-in (just the end under the
// clear-all flag); negative when the pull-in declines.
int Ground_Caught(native_ctx_t* ctx, uint32_t obj, uint32_t points);

// Turns the walker's gun angle toward its aim angle +66 by the record's turn
// step, then starts the direction animation of `anim_set` for the new angle
// unless it is the one already running.
void Walker_TurnGun(native_ctx_t* ctx, uint32_t obj, uint32_t rec, uint32_t anim_set);
// The walker's frame while it aims: the aim test (0x0D07B4) and the turning.
void Walker_AimAndTurn(native_ctx_t* ctx, uint32_t obj, uint32_t rec, uint32_t anim_set);
// The walker's scroll: x only while its burst runs, y always.
void Walker_Scroll(native_ctx_t* ctx, uint32_t obj);
// Aiming and turning while the fire delay +35 is 0, then its count-down,
// which spawns the burst when it runs out.
void Walker_AimAndFire(native_ctx_t* ctx, uint32_t obj, uint32_t anim_set);

// Type-102 gun, its cover and its base.
int Obj_E1BAE_Tick(native_ctx_t* ctx, uint32_t obj);  // gun MAIN
int Obj_E226C_Tick(native_ctx_t* ctx, uint32_t obj);  // cover START
int Obj_E2288_Tick(native_ctx_t* ctx, uint32_t obj);  // cover MAIN
int Obj_E2318_Tick(native_ctx_t* ctx, uint32_t obj);  // base START
int Obj_E2376_Tick(native_ctx_t* ctx, uint32_t obj);  // base MAIN
// Barrel part.
int Obj_E2124_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_E2170_Tick(native_ctx_t* ctx, uint32_t obj);
// Object-form turret walker.
int Obj_E4B02_Tick(native_ctx_t* ctx, uint32_t obj);
// Six-shot burst and its shots.
int Obj_E35BE_Tick(native_ctx_t* ctx, uint32_t obj);  // burst START
int Obj_E3624_Tick(native_ctx_t* ctx, uint32_t obj);  // burst MAIN
int Obj_E3C48_Tick(native_ctx_t* ctx, uint32_t obj);  // shot START
int Obj_E3CDA_Tick(native_ctx_t* ctx, uint32_t obj);  // shot MAIN

extern const tq_native_group_t tq_rows_obj_0E1BAE;
extern const tq_native_group_t tq_rows_obj_0E35BE;
extern const tq_native_group_t tq_rows_obj_0E4B02;
