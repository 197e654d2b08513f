#pragma once
// Palette programs of the zone backgrounds: banded blends of two ROM palettes
// into the background's palette blocks, fixed fades, colour copies and ramps.
#include <cstdint>

#include "native/tq_native_rows.h"

int Fn_14A9C0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_14AD62(native_ctx_t* ctx, native_regs_t* regs);
int Fn_14C04E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15CD38(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15E0DA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_14FD34(native_ctx_t* ctx, native_regs_t* regs);

int Fn_150156(native_ctx_t* ctx, native_regs_t* regs);
int Fn_150578(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15099A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15458C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1549AE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_154DD0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1551F2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_163D1A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_16413C(native_ctx_t* ctx, native_regs_t* regs);

int Fn_14C464(native_ctx_t* ctx, native_regs_t* regs);
int Fn_151640(native_ctx_t* ctx, native_regs_t* regs);
int Fn_15F172(native_ctx_t* ctx, native_regs_t* regs);
// Object state: A0 = the object.
int Fn_1671C4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_167A04(native_ctx_t* ctx, native_regs_t* regs);

// A ramp over 128 frames whose per-frame steps are the colour difference
// >> 8, doubled. The slot's address, or 0xFFFFFFFF with no free slot.
uint32_t Pal_ClaimRamp128(native_ctx_t* ctx, uint32_t from, uint32_t to, uint16_t offset, uint16_t count);

extern const tq_native_group_t tq_rows_bg_palette;
