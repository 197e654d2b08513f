#pragma once
// The five-way shooters: the type-32 formation, whose leader releases them
// one at a time and pays a group bonus for the last one destroyed while none
// escaped. The single shooter a warp capsule releases shares their fan, their
// animation requests and their gun.
#include <cstdint>

#include "native/tq_native_rows.h"

// The fan of five shots from the gun and, only when every one found a
// record, the explosion. The last spawn's result; `last_spawned` gets the
// last object spawned (OBJ_NONE when there was none).
uint32_t FiveWay_FanAndBlast(native_ctx_t* ctx, uint32_t obj, uint32_t* last_spawned);
// The explosion alone: the spawn's result.
uint32_t FiveWay_Blast(native_ctx_t* ctx, uint32_t obj);
// Sub-states 0 (waiting to be armed on screen) and 2-4 (animation requests
// the movement script writes).
void FiveWay_SubState(native_ctx_t* ctx, uint32_t obj);

// How a shooter aims: +66 and, when it decides to fire, the cool-down in +35.
using FiveWay_AimFn = void (*)(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);
struct FiveWayGun {
    bool aimed = false;  // the cool-down had run out
    bool tried = false;  // a shot was asked for
    uint32_t shot = 0xFFFFFFFF;
};
// One frame of the gun: the cool-down, then the aim from the gun's own fire
// point and the aimed shot it asks for.
FiveWayGun FiveWay_Gun(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj, FiveWay_AimFn aim);

int Obj_F4D52_Tick(native_ctx_t* ctx, uint32_t obj);  // leader
int Obj_F4DDE_Tick(native_ctx_t* ctx, uint32_t obj);  // member START
int Obj_F4E1E_Tick(native_ctx_t* ctx, uint32_t obj);  // member MAIN

extern const tq_native_group_t tq_rows_obj_0F4D52;
