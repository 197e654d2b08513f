#pragma once
// The posing boss's main object: it idles until the boss's mode asks for one
// of five attack chains, which set and clear attack bits and step the
// armour pieces' pose. Register form, the object in A0.
#include "native/tq_native_rows.h"

// Declines for any mode but 0: the game's own jump table picks the chain.
int Fn_11F7BE(native_ctx_t* ctx, native_regs_t* regs);
// Chain 1.
int Fn_11F81C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F84C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F868(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F884(native_ctx_t* ctx, native_regs_t* regs);
// Chain 2.
int Fn_11F8AE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F8CA(native_ctx_t* ctx, native_regs_t* regs);
// Chain 3: the pose swing.
int Fn_11F900(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F91E(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F94C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F9AA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11F9E2(native_ctx_t* ctx, native_regs_t* regs);
// Chain 4.
int Fn_11FA14(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11FA30(native_ctx_t* ctx, native_regs_t* regs);
int Fn_11FA4C(native_ctx_t* ctx, native_regs_t* regs);
// Chain 5.
int Fn_11FA6E(native_ctx_t* ctx, native_regs_t* regs);

extern const tq_native_group_t tq_rows_fn_11F7BE;
