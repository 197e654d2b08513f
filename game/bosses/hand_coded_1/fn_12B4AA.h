#pragma once
// Guns of the chain boss's arm and body: the turret on the link of index 4,
// the joint guns on the links of index 1 to 5, and the mouth drawn beside the
// body with its opening animation.
#include <cstdint>

// The turret's, the joint gun's and the mouth's frame states; a joint gun's idle frame.
inline constexpr uint32_t CHAIN_GUNS_TURRET_FRAME = 0x12B4EC;
inline constexpr uint32_t CHAIN_GUNS_GUN_FRAME = 0x12B624;
inline constexpr uint32_t CHAIN_GUNS_MOUTH_FRAME = 0x12B7D4;
inline constexpr uint32_t CHAIN_GUNS_GUN_IDLE_FRAME = 0x042EF8;
