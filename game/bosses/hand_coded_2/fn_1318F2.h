#pragma once
// The escort flyer of the boss 0x12CB72: a small shootable enemy that flies
// along a fixed direction and leaves at the left edge.
#include <cstdint>

inline constexpr uint32_t ESCORT_ROM_FLIGHT_LIST = 0x1319B0;
