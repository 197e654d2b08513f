#pragma once
// Clearing a per-line table of line RAM: the background line-table routines
// and the player side's still picture both wipe a row-scroll table with it.
#include <cstdint>

#include "native/tq_native_rows.h"

// (base) above the return address: clears the 232 visible words at base +
// the line offset; A0 = that address. Never declines.
int Fn_176130(native_ctx_t* ctx, native_regs_t* regs);

// Counted with the background line-table routines it sits among in the game
// program (subsystem 6).
extern const tq_native_group_t tq_rows_fn_176130;
