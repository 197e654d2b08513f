#pragma once
// The character test grid of the service mode: every character the test
// screens use, in every colour they use, over most of the text layer.
#include <cstdint>

#include "native/tq_native_rows.h"

// Clears all layers and fills rows 1-28, cells 4-35 with characters 22-36
// cycling through colours 32-46. D0 = 0, D1 = A0 = the last row offset.
int Fn_19F4A6(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_19F4A6;
