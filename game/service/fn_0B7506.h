#pragma once
// Prompts and editors of the test screens: two variants of a two-choice
// prompt, the palette colour editor with its red-green-blue editor for one
// colour, and the autofire-rate editor. Each is a 68k subroutine whose set-up
// (saving the caller's registers and drawing the box) is entered natively and
// continues into the interpreted loop; the loop restores the saved registers
// from the stack when it closes, so every save lands where the 68k code puts it.
#include <cstdint>

#include "game/objects/objects_ram.h"
#include "native/tq_native_rows.h"

inline constexpr uint32_t EDT_RECORD_PTR = 0x4073E8;  // u32 address of the current position record
inline constexpr uint32_t EDT_BANK = 0x4073C2;        // u16 colour editor bank, even, 0-0x1FE
inline constexpr uint32_t EDT_COLOUR = 0x4073C4;      // s16 colour editor cursor 0-31

int Fn_0B7506(native_ctx_t* ctx, native_regs_t* regs);  // prompt, continues at 0x0B7522
int Fn_0B760C(native_ctx_t* ctx, native_regs_t* regs);  // prompt with an initial answer, continues at 0x0B762E
int Fn_0B7B52(native_ctx_t* ctx, native_regs_t* regs);  // colour editor, continues at 0x0B7B7E
int Fn_0B7D52(native_ctx_t* ctx, native_regs_t* regs);  // swatch mark
int Fn_0B7D74(native_ctx_t* ctx, native_regs_t* regs);  // red-green-blue editor, continues at 0x0B7DD0
int Fn_0B80A4(native_ctx_t* ctx, native_regs_t* regs);  // value editor, continues at 0x0B80FC

extern const tq_native_group_t tq_rows_fn_0B7506;
