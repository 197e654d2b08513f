#pragma once
// The service mode's formatted print: a format and its arguments printed
// into a buffer on the stack with the game's formatter, then drawn on the
// text layer.
#include <cstdint>

#include "native/tq_native_rows.h"

// Arguments above the return address at A7: long text cell, word colour,
// long format address, then one long per argument the format consumes.
// D0 = the cell after the text; D1, A0 and A1 as the formatter leaves them;
// D2-D7 and A2-A6 come back from their saves; A7 = entry A7 + 4. Declines
// where the formatter declines (a format or string that never ends, digits
// beyond the formatter's scratch) and where the formatter's output has
// overwritten its own return into this routine.
int Fn_1A1BA6(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_1A1BA6;
