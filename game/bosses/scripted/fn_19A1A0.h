#pragma once
// What arm A carries beside its parts: the gun that rides it and fires a
// fan of three shots when the boss asks for one, and the place holders that
// keep a record of a group taken for ten frames.
#include <cstdint>

inline constexpr uint32_t ARMS_GUN_FAN_LEFT = 0x19A3E2;
inline constexpr uint32_t ARMS_GUN_FAN_RIGHT = 0x19A3EE;
