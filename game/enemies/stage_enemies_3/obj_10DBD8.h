#pragma once
// The hanging press with its rods, and the burst emitter. The game program
// creates all three with their fields set; nothing here spawns them.
#include <cstdint>

inline constexpr uint32_t PRESS_STATE_MAIN = 0x10DBE0;
inline constexpr uint32_t PRESS_STATE_ROD_MAIN = 0x10E1BC;
inline constexpr uint32_t PRESS_STATE_WRECK_PIECE = 0x10E2CE;
inline constexpr uint32_t PRESS_SCORE_BY_RODS = 0x10E0B0;  // u32 points by the press's +7
