#pragma once
// A still picture on playfield 1: the scroll stops, the playfield is put at
// x = 8 with flat zoom, no row scroll and one priority on every line, a
// tilemap is decompressed into it and its colours fade in, hold and fade out;
// then the flag byte the waiting game code polls is set. Also a text routine
// that takes its arguments on the 68k stack.
//
// Register-form routines, object (or nothing) in A0; 0, or -1 to decline.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_PICTURE_DONE = 0x4088F6;  // u8: 0xFF once the picture has faded out
// The picture object's states after its set-up.
inline constexpr uint32_t PICTURE_STATE_TILEMAP = 0x0C2E80;
inline constexpr uint32_t PICTURE_STATE_HOLD = 0x0C2EC6;
inline constexpr uint32_t PICTURE_STATE_FADE_OUT = 0x0C2F06;

int Fn_0C2DF2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C2E80(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C2EC6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C2F06(native_ctx_t* ctx, native_regs_t* regs);
// (string, text-layer address, colour word) above the return address. It
// returns itself (A7 = entry + 4); declines on a string longer than the
// text layer.
int Fn_0C2F20(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_0C2DF2;
