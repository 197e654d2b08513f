#pragma once
// Three stat-record families: the hopping gunner that jumps along the ground
// and fires volleys at a player above it, the flyer that steers to a waypoint,
// hovers with a flame and runs off firing, and the flyer that brakes towards
// the screen centre, fires three shots and climbs away.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_D6BD8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6CEC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6DCC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D6E98_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D70A0_Tick(native_ctx_t* ctx, uint32_t obj);

int Obj_D7306_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D740E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D747E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D7570_Tick(native_ctx_t* ctx, uint32_t obj);

int Obj_D76F4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D77C4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D78C0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_D79B0_Tick(native_ctx_t* ctx, uint32_t obj);

// The flyers' steering: the angle word (+32) turns towards (dx, dy) by at
// most `limit` a frame.
void Flyer_Steer(native_ctx_t* ctx, uint32_t obj, int16_t dx, int16_t dy, int16_t limit);
// Along the angle word at the speed word's (+98) whole pixels.
void Flyer_Move(native_ctx_t* ctx, uint32_t obj);
// In the target and hazard lists, hit flash, drawn; negative when drawing declines.
int Flyer_Shown(native_ctx_t* ctx, uint32_t obj);
// The box centre's pixel x (or y): position plus half of the box's two edges.
int16_t Flyer_BoxCentre(native_ctx_t* ctx, uint32_t obj, bool y);

extern const tq_native_group_t tq_rows_obj_0D6BD8;
extern const tq_native_group_t tq_rows_obj_0D7306;
extern const tq_native_group_t tq_rows_obj_0D76F4;
