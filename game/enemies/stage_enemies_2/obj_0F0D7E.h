#pragma once
// Family 1 of the gunner squadrons: members that arm by height, turn their
// animation with their heading (its loop offsets unsigned) and fire single
// aimed shots; their leader only waits for them.
#include <cstdint>

inline constexpr uint32_t GUNNER1_DIRECTION_ANIMS = 0x0F10E4;
inline constexpr uint32_t GUNNER1_MEMBER_MAIN = 0x0F0DB8;
inline constexpr uint32_t GUNNER1_RECORD = 0x0F1046;
