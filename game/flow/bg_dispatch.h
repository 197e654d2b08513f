#pragma once
// The background dispatcher, which steps a zone's background list by the
// playfield 1 scroll and runs the current program, and the zone start
// routines of the backgrounds: playfield clear, scroll reset and the stage
// background tilemaps.
#include <cstdint>

#include "native/tq_native_rows.h"

int Fn_1454FC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_145654(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16A310(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16A9BC(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_bg_dispatch;
