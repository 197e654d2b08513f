#pragma once
// Line-RAM zoom and perspective objects of the cinematic sequences: playfields
// 3 and 4 zoomed toward or away from the viewer by one perspective row for all
// lines and a ramp of line offsets spreading from a centre line. Object states,
// entered with the object record; the two line routines are called only here.
#include <cstdint>

#include "native/tq_native_rows.h"

// Perspective rows from line a to line b (either direction) into the row and
// zoom tables, the phase p growing by s, s by g; mode k. A line whose row
// has no quotient takes zoom 255.
void Fn_176832(native_ctx_t* ctx, uint32_t rows, uint32_t zooms, int16_t a, int16_t b, uint32_t p, uint32_t s,
               uint32_t g, uint16_t k);
// The low 9 bits of the line words a to b of table t from the integer word of
// the phase p, growing by s, s by g; a flipped screen negates all three.
void Fn_1768CA(native_ctx_t* ctx, uint32_t t, int16_t a, int16_t b, uint32_t p, uint32_t s, uint32_t g);

int Obj_BD3A4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD47E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD544_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD550_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD630_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD700_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD7E4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD8C0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD990_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BD9BE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BDB1A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BDC5C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BDDB8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BDDE2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BDE42_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BDE92_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BE16C_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0BD3A4;
