#pragma once
// Family 2 of the gunner squadrons: members that take their aim record from
// their fire point, neither register for collisions nor flash, and leave their
// leader waiting when the vortex or clear-all takes them.
#include <cstdint>

inline constexpr uint32_t GUNNER2_ANIM_ARMED = 0x0F1768;
inline constexpr uint32_t GUNNER2_MEMBER_MAIN = 0x0F1432;
