#pragma once
// The behaviours of the jointed boss's parts that are not joint placements:
// the core, the shield pieces, the animated pieces and the guns.
#include <cstdint>

inline constexpr uint32_t BEHAVIOUR_LIST_SHIELD_HIT = 0x135C36;
inline constexpr uint32_t BEHAVIOUR_LIST_SHIELD_IDLE = 0x135C04;
inline constexpr uint32_t BEHAVIOUR_ROM_MUZZLE_LEFT = 0x135F0C;   // {s8 dx, s8 dy} by sector
inline constexpr uint32_t BEHAVIOUR_ROM_MUZZLE_RIGHT = 0x135FFC;  // {s8 dx, s8 dy} by sector
