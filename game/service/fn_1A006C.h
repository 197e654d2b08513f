#pragma once
// The level bars of the service pages: glyphs for a cell filled 0 to 8
// eighths, and a bar of such cells for a value in eighths.
#include <cstdint>

#include "game/core/gfx.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t BAR_GLYPHS_ROM = 0x1A1C78;
inline constexpr uint16_t BAR_CHAR_EMPTY = 16, BAR_CHAR_FULL = 24;
inline constexpr uint32_t BAR_GLYPHS_CHAR_RAM = GFX_CHAR_RAM + 32 * BAR_CHAR_EMPTY;  // characters 16-24

// Copies the bar glyphs into character RAM. D0 = D1 = 72.
int Fn_1A006C(native_ctx_t* ctx, native_regs_t* regs);

// Arguments above the return address at A7: long first cell, long value in
// eighths, long cells to clear, word colour. Clears the cells, writes the
// full cells and then the partial one after them. D0 = the partial cell's
// word with what the shifts left above it, D1 = 9, A0 = the partial cell,
// A1 = the cell after the cleared run; D2-D4 are saved below A7 and
// restored. Declines only on a count larger than the text layer.
int Fn_1A0086(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_1A006C;
