#pragma once
// The core of the boss 0x1373FC, the part that finally kills it: dormant
// until the hatch has gone, then passing every hit on to the boss.
#include <cstdint>

inline constexpr uint32_t BOSS_CORE_STATE = 0x139FE4;
