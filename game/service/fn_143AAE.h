#pragma once
// The developer pause's inspector object, which marks the spawn point of the
// timeline event under the cursor and previews its enemy kind.
#include <cstdint>

#include "native/tq_native_rows.h"

int Fn_143AAE(native_ctx_t* ctx, native_regs_t* regs);  // START: A0 the object

extern const tq_native_group_t tq_rows_fn_143AAE;
