#pragma once
// Two enemies beside the boss 0x1373FC: a homing missile whose turn rate
// grows until it has stopped, and a drifting mine that shots only push
// away. Register-form object states (A0 = the object, kept).
#include <cstdint>

#include "native/tq_native_rows.h"

// Homing missile: launch sequence, flight.
int Fn_13BD74(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13BDBC(native_ctx_t* ctx, native_regs_t* regs);

// Drifting mine: emerging from its parent, thrown out, drifting.
int Fn_13C2D4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13C3AA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_13C43E(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_13BD74;
extern const tq_native_group_t tq_rows_fn_13C2D4;
