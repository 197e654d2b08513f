#pragma once
// The dasher: an enemy that arrives as a carrier drifting left, hands its
// body over to a fresh record and then dashes, fires fans and closes in on
// the player three times before it transforms and launches itself at the
// player as a spinning projectile. Register-form object states (A0 = the
// object, kept); the carrier is started by 68k code.
#include <cstdint>

#include "native/tq_native_rows.h"

int Fn_13B822(native_ctx_t* ctx, native_regs_t* regs);  // carrier drifting left
int Fn_13B8A6(native_ctx_t* ctx, native_regs_t* regs);  // carrier after the hand-over
int Fn_13B8B4(native_ctx_t* ctx, native_regs_t* regs);  // dasher start, then its first dash frame
int Fn_13BA06(native_ctx_t* ctx, native_regs_t* regs);  // dash
int Fn_13BABE(native_ctx_t* ctx, native_regs_t* regs);  // slow approach
int Fn_13BADE(native_ctx_t* ctx, native_regs_t* regs);  // launch phase
int Fn_13BBE0(native_ctx_t* ctx, native_regs_t* regs);  // the launch phase under the entry the dash installs

extern const tq_native_group_t tq_rows_fn_13B822;
