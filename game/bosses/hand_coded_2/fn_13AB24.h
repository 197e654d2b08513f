#pragma once
// The phase effects of the boss 0x1373FC: explosions and damaged tilemaps
// at each step into a new phase.
#include <cstdint>

inline constexpr uint32_t PHASE_EFFECTS_STATE = 0x13AB36;
