#pragma once
// The depth-scaled vehicles of types 128 and 130, which ride a movement
// script that also changes their zoom and bob on a curve scaled by it; the
// curve-riding mover, which bobs the same way at full size; and the trails
// behind them: emitters that release elements drifting left (and puffs once
// the vehicle escapes), the elements that unlink themselves at the end of
// their behaviour list, and the companion that draws a vehicle, its gun and
// itself in that order. All of them run in register form.
#include <cstdint>

#include "native/tq_native_rows.h"

int Fn_0DF972(native_ctx_t* ctx, native_regs_t* regs);  // type 128 vehicle START
int Fn_0E0424(native_ctx_t* ctx, native_regs_t* regs);  // type 130 vehicle START
int Fn_0DF9D8(native_ctx_t* ctx, native_regs_t* regs);  // vehicle MAIN
int Fn_0DE96C(native_ctx_t* ctx, native_regs_t* regs);  // curve-riding mover MAIN

int Fn_0DF61A(native_ctx_t* ctx, native_regs_t* regs);  // trail emitter START
int Fn_0DF640(native_ctx_t* ctx, native_regs_t* regs);  // trail emitter MAIN
int Fn_0E0008(native_ctx_t* ctx, native_regs_t* regs);  // trail emitter START (raises A7 itself)
int Fn_0DF72C(native_ctx_t* ctx, native_regs_t* regs);  // trail element START
int Fn_0DF766(native_ctx_t* ctx, native_regs_t* regs);  // trail element MAIN
int Fn_0E0180(native_ctx_t* ctx, native_regs_t* regs);  // trail element MAIN that follows the vehicle's height
int Fn_0DF592(native_ctx_t* ctx, native_regs_t* regs);  // drawing companion

extern const tq_native_group_t tq_rows_fn_0DE96C;
extern const tq_native_group_t tq_rows_fn_0DF592;
