#pragma once
// The held-button value adjust that the service mode and the developers'
// tuning displays share: left and right step a value between its limits, once
// on a press and then, after a rest, repeating while the button is held.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_HOLD_REPEAT = 0x40CBD0;  // s16 frames held, 0 = nothing held, at most 120

// Arguments above the return address at A7: word buttons (active low, bit 2
// left, bit 3 right), word value, word minimum, word maximum, word step. The
// new value goes to the low words of D0 and D1, A0 = RAM_HOLD_REPEAT; D3-D5
// are saved below A7 and restored. Never declines.
int Fn_19FFF0(native_ctx_t* ctx, native_regs_t* regs);

// It lives beside the lowest of its users, the bosses' tuning displays; its
// row counts with the service mode's.
extern const tq_native_group_t tq_rows_fn_19FFF0;
