#pragma once
// The weapon arm of the boss 0x12CB72: four segments that open out of the
// second body member, swing toward the target player and fire one of three
// weapons from the head before folding in again.
#include <cstdint>

inline constexpr uint32_t WEAPON_ARM_BARREL_FRAMES = 0x12F47C;
inline constexpr uint32_t WEAPON_ARM_BURST_BARREL_FAR = 0x0315BC;
inline constexpr uint32_t WEAPON_ARM_BURST_BARREL_NEAR = 0x0315C4;
inline constexpr uint32_t WEAPON_ARM_FAN_BARREL_LIST = 0x12F6DC;
inline constexpr uint32_t WEAPON_ARM_HOMING_SHOT = 0x130EE2;
inline constexpr uint32_t WEAPON_ARM_REST_SEGMENTS = 0x12F22E;
inline constexpr uint32_t WEAPON_ARM_SPREAD_BARREL_LIST = 0x12F5AC;
