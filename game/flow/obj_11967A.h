#pragma once
// Fly-by scene objects: a scene that launches sprites of four kinds from the
// right edge on a timed ROM script and a large craft that crosses once the
// stage enemies are told to end and bursts into tumbling pieces; and a
// flyer that waits for a timeline position, drifts in from the left and
// leaves to the right.
#include <cstdint>

#include "native/tq_native_rows.h"

// Object states: 0, or -1 when a script walk, an animation walk or a draw declines.
int Obj_11967A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119714_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119974_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119990_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1199A8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1199CC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119ACA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119B40_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119BBE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119CAC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119CBA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119D06_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_119D36_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_11967A;
