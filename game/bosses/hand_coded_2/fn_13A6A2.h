#pragma once
// The spinning fragments the vent of the boss 0x1373FC throws out, after
// their start.
#include <cstdint>

inline constexpr uint32_t FRAGMENT_BURST = 0x13A796;
inline constexpr uint32_t FRAGMENT_FLYING = 0x13A748;
inline constexpr uint32_t FRAGMENT_ROM_FRAMES = 0x13A7A4;
