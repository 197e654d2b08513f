#pragma once
// The test-screen toolkit: the framed box, the cleared rectangle and rows, the
// menu list with its cursor, the palette swatches and the screen-flip toggle
// that the test screens and developer tools draw with. The screens' per-frame
// loops stay in the interpreter and call these through their rows.
#include <cstdint>

#include "game/core/input.h"
#include "game/service/service_page.h"
#include "native/tq_native_rows.h"

// The bits of a player's input bytes (RAM_P1_HELD, RAM_P2_PRESSED and the
// others of input.h; active low) as the test screens read them.
inline constexpr uint8_t TST_UP = 0x01, TST_DOWN = 0x02, TST_LEFT = 0x04, TST_RIGHT = 0x08;
inline constexpr uint8_t TST_BUTTON1 = 0x10, TST_BUTTON2 = 0x20, TST_BUTTON3 = 0x40;

// The mark string drawn beside a menu's chosen line and a prompt's answer.
inline constexpr uint32_t TST_MARK = 0x0B7500;
// The label over each row of swatches.
inline constexpr uint32_t TST_SWATCH_LABEL = 0x0B7B16;

// The frame of a box w x h in colour k whose top-left cell is (x, y). Cells
// of the top edge that hold a title character (32-127) keep it. Declines
// (-1, nothing written) on a width or height of 0.
int Tst_DrawBox(native_ctx_t* ctx, uint16_t w, uint16_t h, uint16_t colour, uint16_t x, uint16_t y);
// Copies 32 colour longs from `from` into the swatch pens.
void Tst_SwatchColours(native_ctx_t* ctx, uint32_t from);
// Zeroes w cells of h rows from (x, y); nothing for a width or height of 0.
void Tst_ClearRect(native_ctx_t* ctx, uint16_t w, uint16_t h, uint16_t x, uint16_t y);

// Rows, all kind 0: the caller's arguments above the return address.
int Fn_0B71E0(native_ctx_t* ctx, native_regs_t* regs);  // clear rows 29-56
int Fn_0B7332(native_ctx_t* ctx, native_regs_t* regs);  // box
int Fn_0B73E2(native_ctx_t* ctx, native_regs_t* regs);  // clear rectangle
int Fn_0B7420(native_ctx_t* ctx, native_regs_t* regs);  // menu list
int Fn_0B7A54(native_ctx_t* ctx, native_regs_t* regs);  // swatch rows
int Fn_0B7B28(native_ctx_t* ctx, native_regs_t* regs);  // swatch colours
int Fn_0B7FF8(native_ctx_t* ctx, native_regs_t* regs);  // screen flip

extern const tq_native_group_t tq_rows_fn_0B71E0;
