#pragma once
// The dasher: a carrier drifts in and hands its body to a dasher that dashes
// off with fans of shots, closes in on the player and dashes again.
#include <cstdint>

inline constexpr uint32_t DASHER_START = 0x13B8B4;
inline constexpr uint32_t DASHER_ROM_CHANGE_LIST = 0x13BC4E;
inline constexpr uint32_t DASHER_ROM_FLIGHT_LIST = 0x13BC34;
inline constexpr uint32_t DASHER_ROM_SPIN_FRAMES = 0x13BC6E;
