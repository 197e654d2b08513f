#pragma once
// Type 44: a leader releases a member every 40 frames. A member enters from
// above or below by where the nearer player is, shoots with a cool-down until
// a player comes level with it and then moves on.
#include <cstdint>

inline constexpr uint32_t SQUAD44_FIRE_POINT = 0x0F8150;
inline constexpr uint32_t SQUAD44_MEMBER_MAIN = 0x0F7CDC;
inline constexpr uint32_t SQUAD44_MOVER = 0x0F8040;
