#pragma once
// The body of the script-driven enemies with its built-in kind steps, and
// the deaths it shares with the other bodies.
#include <cstdint>

#include "native/vq_native.h"

// The body's state, which runs the kind step an enemy names in +12.
inline constexpr uint32_t STATE_KIND_BODY = 0x17BEC8;

// Death by explosion, or, for an enemy that takes no damage, by shrinking
// away (68k 0x17C59A), with the registers of its draw. 0, or -1 to decline;
// nothing is played before it is known not to decline.
int Obj_17C59A_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

