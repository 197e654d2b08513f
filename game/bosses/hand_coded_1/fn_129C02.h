#pragma once
// The late states of the chain boss's movement script: the end of its middle
// phase, the hit-point gate into the final pattern, and the final pattern's
// endless loop. One script object moves the whole boss: each frame its state
// turns the heading toward a target point, eases the speed toward a target
// speed and moves the anchor; when the state's timer runs out it raises or
// drops attack bits, picks the arm pose, sets the next leg and names the
// next state. Register form, object in A0, kept; D1 is left holding the
// move's x step, or nothing else. None declines.
#include <cstdint>

#include "native/tq_native_rows.h"

// In chain order: the middle phase's last seven states up to the gate
// 0x129D20, the final pattern's entry 0x129D80, then its loop.
#define CHAIN_BOSS_STATES(X)                                                                                     \
    X(129C02) X(129C30) X(129C62) X(129C90) X(129CC4) X(129CF2) X(129D20)                                         \
    X(129D80) X(129DC0) X(129E0C) X(129E3E) X(129E66) X(129EA6) X(129EDE) X(129F0C) X(129F3A) X(129F68)           \
    X(129F96) X(129FC4) X(129FF2) X(12A020) X(12A04E) X(12A07C) X(12A0AA) X(12A0D8) X(12A106) X(12A13A)           \
    X(12A18E) X(12A1CC) X(12A1FA)

#define CHAIN_BOSS_DECLARE(hex) int Fn_##hex(native_ctx_t* ctx, native_regs_t* regs);
CHAIN_BOSS_STATES(CHAIN_BOSS_DECLARE)
#undef CHAIN_BOSS_DECLARE

extern const tq_native_group_t tq_rows_fn_129C02;
