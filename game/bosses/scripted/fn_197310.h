#pragma once
// The escort of the boss with the destructible parts: it rides at a fixed
// offset from the core until the core's script releases it, then flies off
// to the left, shaking the core as it tears away, and ends once it is well
// past the screen's edge.
#include <cstdint>

inline constexpr uint32_t ESCORT_BOSS_ESCORT_ANIMATION = 0x197C0C;  // u16 type, then its list
