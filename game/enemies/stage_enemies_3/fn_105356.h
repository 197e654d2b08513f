#pragma once
// The carrier craft with two riding pods: the carrier flies its script,
// opens, fires and closes, and drops projectiles while its script lets it;
// the pods ride above and below it, spreading as it opens, and fly off on
// their own scripts when it is destroyed. The carrier draws nothing itself:
// the lower pod draws the carrier, the upper pod and itself.
// Beside the declines of their steps (a script step, a travel faster than
// the tables reach, the curved step, a state they do not know), they decline
// only where a frame they draw is too large for the sprite list.
#include <cstdint>

#include "native/tq_native_rows.h"

inline constexpr uint32_t POD_CARRIER_HOMING = 0x105604;

// Register forms, the object in A0.
int Fn_105356(native_ctx_t* ctx, native_regs_t* regs);  // carrier
int Fn_105898(native_ctx_t* ctx, native_regs_t* regs);  // upper pod
int Fn_105B54(native_ctx_t* ctx, native_regs_t* regs);  // lower pod

extern const tq_native_group_t tq_rows_fn_105356;
