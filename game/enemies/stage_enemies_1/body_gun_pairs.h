#pragma once
// The body-and-gun pairs of enemy types 103 and 105: a body and the gun that
// aims, fires and draws the body after itself. Type 103 fires through a
// shooter part that releases numbered shots.
#include <cstdint>

#include "native/tq_native_rows.h"

int Obj_E262A_Tick(native_ctx_t* ctx, uint32_t obj);  // type-103 body MAIN
int Obj_E27C0_Tick(native_ctx_t* ctx, uint32_t obj);  // type-103 gun START
int Obj_E2804_Tick(native_ctx_t* ctx, uint32_t obj);  // type-103 gun MAIN
int Fn_0E2C4C(native_ctx_t* ctx, native_regs_t* regs);  // shooter MAIN
int Fn_0E2CA0(native_ctx_t* ctx, native_regs_t* regs);  // type-103 shot START
int Fn_0E2D1E(native_ctx_t* ctx, native_regs_t* regs);  // type-103 shot MAIN
int Fn_0E4D8E(native_ctx_t* ctx, native_regs_t* regs);  // type-105 body MAIN
int Fn_0E4EBC(native_ctx_t* ctx, native_regs_t* regs);  // type-105 gun START
int Fn_0E4F0A(native_ctx_t* ctx, native_regs_t* regs);  // type-105 gun MAIN

extern const tq_native_group_t tq_rows_obj_0E262A;
extern const tq_native_group_t tq_rows_fn_0E4D8E;
