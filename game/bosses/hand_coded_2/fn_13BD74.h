#pragma once
// The homing missile: launch frames in place, then a flight whose nose turns
// toward the target.
#include <cstdint>

inline constexpr uint32_t MISSILE_ROM_FRAMES = 0x13BF5E;
