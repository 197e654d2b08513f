#pragma once
// The armed core and its jointed arms. The core runs its cycle of opening,
// closing, sliding and firing and draws the arms; each arm turns its three
// segments toward a wandering direction, each bending at most as far against
// the one before as the core is open.
// Beside the declines of its steps (a script step, the curved step under the
// vortex, a state it does not know, an arm list that never ends), the core
// declines only where a frame it draws, its own or an arm's, is too large for
// the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t ARMED_CORE_ARM_TURN_RATES = 0x10491A;  // u32 by kind: pointer to three 16.16 rates
// u32 by kind: three frame-set bases, one a segment; the closed sets lie 12 bytes lower.
inline constexpr uint32_t ARMED_CORE_ARM_FRAME_SETS = 0x1042F8;
inline constexpr uint32_t ARMED_CORE_ARM_FRAME_SETS_CLOSED = 0x1042EC;

// Register forms: the core's tick with the core in A0, the arm's with the arm.
int Fn_103D0A(native_ctx_t* ctx, native_regs_t* regs);
int Fn_104790(native_ctx_t* ctx, native_regs_t* regs);
// The target of the arm's next segment.
uint16_t sub_1048B2(native_ctx_t* ctx, uint32_t arm);

extern const tq_native_group_t tq_rows_fn_103D0A;
