#pragma once
// What the bosses' vortex carriers share: the start that sets the carrier on
// its script, and one frame of its walk, in which the carrier takes its
// boss's position, walks its fixed script and drags the boss along by its
// own displacement.
#include <cstdint>

#include "game/core/list_script.h"
#include "native/vq_native.h"

// The carrier's walk knows SCRIPT_OP_SET_TARGET_POINT, SCRIPT_OP_HOME_FIXED
// and SCRIPT_OP_WANDER_ABOUT; any other operation has no effect there.

inline constexpr uint32_t VC_SCRIPT = 0x17AC56;  // the carrier's four-entry script

// The start: the parameter (D0) is the initial speed, the script begins
// (A1 = its first entry) and the carrier goes on in `state`.
void VortexCarrier_Start(native_ctx_t* ctx, native_regs_t* regs, uint32_t state);

// The carrier on its boss's position (anchor and sprite words); returns the boss.
uint32_t VortexCarrier_AtParent(native_ctx_t* ctx, uint32_t obj);
// The boss moves as far as the carrier did since it took the boss's
// position: the steps go to the low words of D0 and D1.
void VortexCarrier_Drag(native_ctx_t* ctx, native_regs_t* regs, uint32_t obj);

// One frame of the walk for the carrier in A0: `ret_walk` lies below A7 while
// the script runs, D0/D1 low words end as the displacement the boss took.
// A7 is as on entry. 0, or -1 when the script needs memory the context lacks.
int VortexCarrier_Walk(native_ctx_t* ctx, native_regs_t* regs, uint32_t ret_walk);
