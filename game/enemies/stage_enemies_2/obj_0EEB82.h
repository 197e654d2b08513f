#pragma once
// The 0x0EEBB0 members, worth 300 and their group 3000, and their charge: the
// first member to stay near a player for 12 frames fixes a line at its own x
// and switches the leader to charging; from then on every member that passes
// left of that line starts the leader's charge script once.
#include <cstdint>

inline constexpr uint32_t CHARGER_MAIN = 0x0EEBB0;
inline constexpr uint32_t CHARGER_MOVER = 0x0EEF7C;
