#pragma once
// Type 29: members start at the leader's position scattered up and down by up
// to 32 pixels, arm once on screen and fire single shots at the nearer player
// while their script allows it.
#include <cstdint>

inline constexpr uint32_t SQUAD29_ANIM = 0x0F3894;
inline constexpr uint32_t SQUAD29_MEMBER_MAIN = 0x0F35B4;
inline constexpr uint32_t SQUAD29_MEMBER_START = 0x0F3582;
inline constexpr uint32_t SQUAD29_RECORD = 0x0F3826;
inline constexpr uint32_t SQUAD29_SCRIPT = 0x0F385E;
