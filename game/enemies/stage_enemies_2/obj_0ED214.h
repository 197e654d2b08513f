#pragma once
// Type 41: scripted flyers that fire when an aim succeeds and, at the end of
// each approach, turn toward the nearer player along one of two scripts.
#include <cstdint>

inline constexpr uint32_t TURNER_ANIM_APPROACH = 0x0ED5FC;
inline constexpr uint32_t TURNER_ANIM_TURN_BACK = 0x0ED6D4;
inline constexpr uint32_t TURNER_ANIM_TURN_ON = 0x0ED650;
inline constexpr uint32_t TURNER_MEMBER_MAIN = 0x0ED2D8;
inline constexpr uint32_t TURNER_MEMBER_START = 0x0ED2A0;
inline constexpr uint32_t TURNER_MOVER = 0x0ED56A;
inline constexpr uint32_t TURNER_SCRIPT_APPROACH = 0x0ED5A2;
inline constexpr uint32_t TURNER_SCRIPT_TURN_BACK = 0x0ED5DE;
inline constexpr uint32_t TURNER_SCRIPT_TURN_ON = 0x0ED5C0;
