#pragma once
// Effect sprites started by the game's interpreted scene code: drifters on a
// sine path, risers, sliders, fallers, burst pieces that shrink as they fly,
// a tumbler, a marker and a flipper that turns about a horizontal axis. Most
// are single-instance effects whose spawner keeps the object in one of the
// effect slots and which clear that slot when they end.
//
// Every state is a register-form routine: object in A0, which stays; D0, D1
// and A1 are left as the game's routines leave them, mostly by the sprite
// draw. 0, or -1 when an animation walk or a draw declines.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t RAM_FX_SLOTS = 0x4088CE;  // u32 per effect kind: its object, 0 = none
// The two drifters' animation lists.
inline constexpr uint32_t LIST_DRIFTER_A = 0x0C0732;
inline constexpr uint32_t LIST_DRIFTER_B = 0x0C0746;

int Fn_0C061E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C0630(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C065C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C06AE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C06E0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C08AC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C092E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C0942(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C0D78(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C0DF4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C12AA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C12F6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C18AE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C1998(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C1A56(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C1B0A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C1B3C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C1D30(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C1D94(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C22E0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C2332(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C23EE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_0C44DC(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_0C061E;
