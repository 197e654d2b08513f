#pragma once
// Presentation objects of the title and between-zone screens: the title glint
// that sweeps across a fixed sprite every cycle, the screen rush that takes
// the ships' steering away and rushes the sprite layer sideways, and a burst
// of puffs emitted near a source object.
#include <cstdint>

#include "native/tq_native_rows.h"

// Object states: 0, or -1 when an animation walk or a draw declines.
int Obj_11A87E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11A8A8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AA5E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AAB8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AAD4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AAF0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AB3E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AB96_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_11AD46_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_11A87E;
