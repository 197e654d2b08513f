#pragma once
// Background sequences of the middle zones: blend fades, the flip-book loop
// of playfield 2, the start-up chain of playfields 1 and 3 and the wave bend.
// Object states, entered with A0 = the object record.
#include <cstdint>

#include "native/tq_native_rows.h"

// The blend level word of level n (0..8): 0xBFB7 - 255n.
constexpr uint16_t Bg_BlendLevel(uint16_t n) { return uint16_t(0xBFB7 - 255 * n); }
// The level word into the second blend block, lines 231 up to 0.
void Bg_BlendFill(native_ctx_t* ctx, uint16_t n);

int Fn_162C4E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_162D98(native_ctx_t* ctx, native_regs_t* regs);
int Fn_162E86(native_ctx_t* ctx, native_regs_t* regs);
int Fn_162ED2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_162FBA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_162FE6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16300A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_163026(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1630A2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1630D2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1633C4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1633CC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16344A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_163498(native_ctx_t* ctx, native_regs_t* regs);
int Fn_163528(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1635AE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1635E8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_163620(native_ctx_t* ctx, native_regs_t* regs);
int Fn_163646(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16367E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16369C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1636D4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1636FA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_163732(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16373C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16374A(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_bg_middle;
