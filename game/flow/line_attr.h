#pragma once
// Background programs that set the per-line layer attributes of a zone once:
// the priority nibble of each playfield over the visible lines, and for some
// zones the section-7 and blend words that decide how the layers mix.
#include <cstdint>

#include "native/tq_native_rows.h"

// Lines first..last of a priority table: the low nibble becomes n. The last
// word written.
uint16_t LineAttr_NibbleFill(native_ctx_t* ctx, uint32_t base, uint16_t first, uint16_t last, uint16_t n);

int Fn_148B4C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_160814(native_ctx_t* ctx, native_regs_t* regs);
int Fn_148C26(native_ctx_t* ctx, native_regs_t* regs);
int Fn_14A562(native_ctx_t* ctx, native_regs_t* regs);
int Fn_14D6E2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_151D68(native_ctx_t* ctx, native_regs_t* regs);
int Fn_14F3B4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_158758(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15894E(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_line_attr;
