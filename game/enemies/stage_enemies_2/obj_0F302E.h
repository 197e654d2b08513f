#pragma once
// Type 10: a squadron of four whose leader moves each next member's start 30
// pixels up and left; members turn their animation with their heading and fire
// single shots at the nearer player while their script allows it.
#include <cstdint>

inline constexpr uint32_t SQUAD10_DIRECTION_ANIMS = 0x0F33C8;
inline constexpr uint32_t SQUAD10_MEMBER_MAIN = 0x0F30F6;
inline constexpr uint32_t SQUAD10_MEMBER_START = 0x0F30B4;
inline constexpr uint32_t SQUAD10_RECORD = 0x0F334E;
inline constexpr uint32_t SQUAD10_SCRIPT = 0x0F3386;
inline constexpr uint32_t SQUAD10_START_FIRE_POINT = 0x0F34C8;
