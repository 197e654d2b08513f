#pragma once
// The body of the script-driven enemies with its built-in kind steps, and
// the deaths it shares with the other bodies.
#include <cstdint>

#include "game/core/obj_pool.h"
#include "native/vq_native.h"

// The body's state, which runs the kind step an enemy names in +12.
inline constexpr uint32_t STATE_KIND_BODY = 0x17BEC8;

// Fields of the body's objects that the kinds' starts set up.
inline constexpr uint32_t KIND_STEP = 12;          // u32 68k address of the kind step
inline constexpr uint32_t KIND_TIMER = OBJ_TIMER;  // byte +6: count-down of the kind steps (a word for 0x1838E8)

// Death by explosion, or, for an enemy that takes no damage, by shrinking
// away (68k 0x17C59A), with the registers of its draw. 0, or -1 to decline;
// nothing is played before it is known not to decline.
int Obj_17C59A_Regs(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

