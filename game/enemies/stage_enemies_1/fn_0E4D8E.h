#pragma once
// The type-105 pair: an animated body and the gun on it, which aims at the
// nearer player, turns, fires the shared enemy shot from its animation and
// draws the body after itself. The body holds its frame while the gun fires;
// each side ends the other through the body's sub-state byte.
#include <cstdint>

// The gun's MAIN, the body's looks by phase, the gun's record, its offsets
// on the body by phase, its frames and firing animations.
inline constexpr uint32_t PAIR105_GUN_MAIN = 0x0E4F0A;
inline constexpr uint32_t PAIR105_BODY_LOOKS = 0x0E4E8E;
inline constexpr uint32_t PAIR105_GUN_RECORD = 0x0E513A;
inline constexpr uint32_t PAIR105_GUN_OFFSETS = 0x0E5172;
inline constexpr uint32_t PAIR105_GUN_FRAMES = 0x0E5182;
inline constexpr uint32_t PAIR105_GUN_FIRING = 0x0E5222;
