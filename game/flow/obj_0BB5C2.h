#pragma once
// Zoomed sprite objects of the cinematic sequences: movers that shrink about
// a fixed point, a receding and a growing sprite, the path-scripted craft and
// its timed burst with the burst's children, and a flyer steered by a ROM
// direction map. Object states, entered with the object record.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_BB5C2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BB84C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BB856_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BB860_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BB86A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BB874_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BB952_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC540_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC576_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC680_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC70A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCA00_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCC96_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCD82_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCD90_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCDC0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCE38_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCE52_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCE8E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCEB0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCF08_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCF30_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD0EC_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0BB5C2;
