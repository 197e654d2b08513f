#pragma once
// The parts of a large scripted enemy. A part is a target and a hazard of
// its own, but its hit points do not matter: every frame it hands the damage
// it took to its parent, scaled by the boss block's percentages, along with
// the hitter, so that the parent's defeat is credited right.
#include <cstdint>

inline constexpr uint32_t ENEMY_PARTS_STATE_PART_STEP = 0x18182C;
inline constexpr uint32_t ENEMY_PARTS_STATE_WRECK_STEP = 0x181960;
