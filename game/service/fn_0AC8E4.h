#pragma once
// The scene viewer: a test screen that steps through a ROM list of
// compressed tilemaps and draws each on playfield 1. Its set-up is entered
// natively and continues into the interpreted loop, which draws and clears
// the scenes through the rows below.
#include <cstdint>

#include "game/core/hw.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t SCN_ENTRY = 0x4073B4;          // u32 current list entry
inline constexpr uint32_t SCN_FIRST_ENTRY = 0x0ACB92;
inline constexpr uint32_t SCN_PLAYFIELD_CELL = HW_PF1 + 0x84;  // where the scenes are drawn: row 1, cell 1

int Fn_0AC8E4(native_ctx_t* ctx, native_regs_t* regs);  // set-up, continues at 0x0AC904
int Fn_0ACB32(native_ctx_t* ctx, native_regs_t* regs);  // draw the tilemap at A0
int Fn_0ACB52(native_ctx_t* ctx, native_regs_t* regs);  // clear the rectangle of the tilemap at A0

extern const tq_native_group_t tq_rows_fn_0AC8E4;
