#pragma once
// The steering states of the boss whose main object flies a chain of timed
// legs: each frame the current state turns the heading toward a target point,
// eases the speed toward a target speed and moves the anchor; when its timer
// runs out it changes the attack bits and body mode the body controller and
// the weapon parts read, and installs the next leg. The hit points decide at
// fixed states whether the boss stays in its pattern: 1400 ends the opening,
// 1000 the first pattern, 500 the second. Register form, object in A0; the
// steering states leave the move's values in D0-D2 and A3, the two states
// before the fly-in leave every register as it came. None declines.
#include <cstdint>

#include "game/bosses/hand_coded_1/hand_chain.h"
#include "native/tq_native_rows.h"

// Entry (wait, set-up), fly-in, opening, pattern 1 (from 0x1293FA) and the
// first part of pattern 2 (from 0x129768), in chain order.
#define MOVE_BOSS_STATES(X)                                                                                      \
    X(1292A8) X(1292BE) X(1292F4) X(129338) X(12937E)                                                            \
    X(1293FA) X(129444) X(129470) X(12949E) X(1294CC) X(129500) X(12952E) X(12958A) X(1295BE) X(129614)         \
    X(129642) X(129674) X(1296A2) X(1296D0) X(1296FE)                                                            \
    X(129768) X(1297B2) X(1297DE) X(12980C) X(12983A) X(12986E) X(12989C) X(1298D6) X(129926) X(129954)         \
    X(129986) X(1299B4) X(1299E8) X(129A16) X(129A44) X(129A8E) X(129ABA) X(129AE8) X(129B16) X(129B4A)         \
    X(129B78) X(129BB2)

#define MOVE_BOSS_DECLARE(hex) int Fn_##hex(native_ctx_t* ctx, native_regs_t* regs);
MOVE_BOSS_STATES(MOVE_BOSS_DECLARE)
#undef MOVE_BOSS_DECLARE

extern const tq_native_group_t tq_rows_fn_1292A8;

// The pattern-2 exit of the chain, also the gate of 0x129D20: below 500 hit
// points sound 19, the command long cleared, speed 6 toward (250, 120) for
// 60 frames and the final pattern's entry 0x129D80.
hand_chain_exit_t MoveBoss_FinalGate(native_ctx_t* ctx, uint32_t obj);
