#pragma once
// Type 32: a leader releases five-way shooters every 40 frames at its own
// position scattered up and down; each flies one of four scripts picked at
// random, fires single aimed shots with a cool-down and, destroyed, sprays a
// fan of five shots before it explodes.
#include <cstdint>

inline constexpr uint32_t FIVE_WAY_AIM_FIRE_POINT = 0x0F54B6;
inline constexpr uint32_t FIVE_WAY_MEMBER_MAIN = 0x0F4E1E;
inline constexpr uint32_t FIVE_WAY_MEMBER_START = 0x0F4DDE;
