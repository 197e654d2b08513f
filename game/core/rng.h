#pragma once
// The game's one random generator: a seed in work RAM stepped by x * 7 + 5.
// Every form steps the same seed, so native and interpreted runs draw the
// same sequence.
#include <cstdint>

#include "game/core/ram.h"
#include "native/tq_native_rows.h"

// One step of the generator on a seed the caller keeps itself.
uint32_t rng_step(uint32_t x);
// One step on the seed in work RAM; the new seed with its 16-bit halves swapped.
uint32_t Rng_Next(native_ctx_t* ctx);

// 0x001A72: one step through the 68k random routine, D0 = its result.
int Fn_001A72(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_rng;
