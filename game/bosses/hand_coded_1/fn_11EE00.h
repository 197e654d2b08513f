#pragma once
// The hopping boss's main object: it hops in from the right, walks to x 240,
// bounces in place, stands through its two attack modes, leaps back to the
// left, sinks, rises and walks again. Register form, the object in A0.
#include "native/tq_native_rows.h"

int Fn_11EE00(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11EE42(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11EEFE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11EF66(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11EFD2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F012(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F052(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F0A0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F0F4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F132(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F18E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F21C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F23C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F266(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_11EE00;
