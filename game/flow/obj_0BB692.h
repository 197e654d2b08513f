#pragma once
// Timed sprite objects of the cinematic sequences: start states that take a
// position, frame or animation list from ROM, tick states that draw, move,
// blink or animate for their life, two delayed spawners and the closing grid
// corner. Object states, entered with the object record.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_BB692_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BB746_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BB83E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBAE4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBB18_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBBE0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBBF4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBCDA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBD00_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBD24_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBD4A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBD6E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBD94_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBDE0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBE06_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBE2A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBE50_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBE9A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBEC0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BBFE8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC008_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC03C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC064_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC3DE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC3EC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC3FA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC404_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC40E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC418_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC422_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BC4A8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_BCFF4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C2BBE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C2C02_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_C2C22_Tick(native_ctx_t* ctx, uint32_t obj);

extern const tq_native_group_t tq_rows_obj_0BB692;
