#pragma once
// The nine-armed boss's arms. Each hangs from the boss at its own offset and
// waits at a rest heading; when the boss raises its attack bit and there is
// a player to attack, it runs an attack list script from the boss's table
// with its heading spinning up, then steers back to its rest point and
// swings home.
#include <cstdint>

inline constexpr uint32_t AB_ARM_STATE_TRAIL = 0x193D82;
inline constexpr uint32_t AB_ARM_STATE_TRAIL_IDLE = 0x193DB4;
inline constexpr uint32_t AB_ARM_STATE_ARM = 0x193F30;
inline constexpr uint32_t AB_ARM_STATE_WAIT = 0x193F22;
