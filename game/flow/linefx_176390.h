#pragma once
// Line-table routines of the backgrounds: clearing, filling and shifting
// per-line tables, perspective rows between two lines, tilted-plane and
// split-tilt offsets, row-offset profiles from segment tables, and the band
// perspective floor. Also the perspective row every floor and ceiling
// effect computes for one line.
#include <cstdint>

#include "native/tq_native_rows.h"

// One line of a perspective floor or ceiling.
struct LineFx_Row {
    int16_t d;      // y + 160, the divisor
    uint16_t z;     // zoom word (its low byte is the line's zoom byte)
    uint16_t word;  // the row word as stored (value XOR 0x3F)
};
// y is the integer word of the phase, k the mode word. Never divides by 0:
// y = -160 or a quotient past 16 bits takes the zoom word `fallback`.
LineFx_Row LineFx_PerspRow(int16_t y, int16_t k, uint16_t fallback = 0x6100);
// Writes the row at `rows` + 2 line and its zoom byte at `zooms` + 2 line.
void LineFx_StoreRow(native_ctx_t* ctx, uint32_t rows, uint32_t zooms, int32_t line, const LineFx_Row& row);

int Fn_176208(native_ctx_t* ctx, native_regs_t* regs);
int Fn_176236(native_ctx_t* ctx, native_regs_t* regs);
// The band perspective floor over lines D7 .. D7 + band length.
void LineFx_176390(native_ctx_t* ctx, uint32_t d0, uint32_t d1, uint32_t d7, uint32_t a0, uint32_t a1, uint32_t a2,
                   uint32_t a3);
int Fn_176490(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1764F2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_176710(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17671E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1767C8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_176B68(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_linefx;
