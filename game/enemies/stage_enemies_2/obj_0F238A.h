#pragma once
// The fan shooters: a leader spaces its members 40 pixels apart along a line
// and hands each the movement script it keeps; when its script says so a
// member fires a fan of five shots.
#include <cstdint>

inline constexpr uint32_t FAN_ANIM = 0x0F2824;
inline constexpr uint32_t FAN_ANIM_FIRED = 0x0F2860;
inline constexpr uint32_t FAN_MEMBER_MAIN = 0x0F2454;
inline constexpr uint32_t FAN_MEMBER_START = 0x0F241C;
inline constexpr uint32_t FAN_RECORD = 0x0F2750;
