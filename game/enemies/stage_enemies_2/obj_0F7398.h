#pragma once
// The gun carrier's small parts: the muzzle flash that follows the gun while
// it fires, the hit-box part that passes its hits on to the carrier, and the
// two decorations shown while the carrier is intact or wrecked.
#include <cstdint>

inline constexpr uint32_t CARRIER_PART_HITBOX_MAIN = 0x0F754C;
inline constexpr uint32_t CARRIER_PART_INTACT_MAIN = 0x0F773E;
inline constexpr uint32_t CARRIER_PART_WRECK_MAIN = 0x0F7618;
