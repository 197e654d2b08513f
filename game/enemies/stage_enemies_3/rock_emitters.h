#pragma once
// The arcing rock, which rises and falls on a path built from a radius and
// three turning angles, and two invisible emitters that hang on a parent:
// one releases smoke puffs drifting left and right, the other drops sparks.
// Register form, object in A0. The rock declines in a state other than
// waiting or flying; none of them declines otherwise but where a frame it
// draws is too large for the sprite list (the rock before its sound).
#include <cstdint>

#include "native/tq_native_rows.h"

int Fn_10E494(native_ctx_t* ctx, native_regs_t* regs);  // arcing rock
int Fn_10E5C8(native_ctx_t* ctx, native_regs_t* regs);  // puff emitter start
int Fn_10E5E0(native_ctx_t* ctx, native_regs_t* regs);  // puff emitter
int Fn_10E662(native_ctx_t* ctx, native_regs_t* regs);  // left puff start
int Fn_10E698(native_ctx_t* ctx, native_regs_t* regs);  // left puff
int Fn_10E734(native_ctx_t* ctx, native_regs_t* regs);  // right puff start
int Fn_10E76A(native_ctx_t* ctx, native_regs_t* regs);  // right puff
int Fn_10E818(native_ctx_t* ctx, native_regs_t* regs);  // spark emitter
int Fn_10E872(native_ctx_t* ctx, native_regs_t* regs);  // spark start
int Fn_10E8B4(native_ctx_t* ctx, native_regs_t* regs);  // spark

// Adds a 16.16 increment to a 16.16 angle in degrees, keeping its whole
// part within 0..359.
uint32_t wrap360(uint32_t angle, uint32_t increment);

extern const tq_native_group_t tq_rows_fn_10E494;
