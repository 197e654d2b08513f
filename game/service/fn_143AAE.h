#pragma once
// The developer pause's inspector object, which shows the timeline event
// under the cursor, marks its spawn point and previews its enemy kind.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t DEV_INSPECTOR_ROW = 0x40B31E;  // s16 row shown highlighted
inline constexpr uint32_t DEV_INSPECTOR_STATE_MAIN = 0x143AC4;  // MAIN, below

int Fn_143AAE(native_ctx_t* ctx, native_regs_t* regs);  // START: A0 the object
// MAIN: the event's fields, its spawn point marked, its kind previewed. A1 =
// the event; D0 and D1 as the last sprite draw leaves them.
int Fn_143AC4(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_143AAE;
