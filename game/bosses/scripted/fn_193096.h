#pragma once
// The phase controller of the boss with the nine arms: an intro, a first
// attack set that lasts until the hit points pass a mark, a second attack
// set and the defeat.
#include <cstdint>

inline constexpr uint32_t AB_CONTROL_SELF = 0x193096;
inline constexpr uint32_t AB_CONTROL_STATE_END = 0x1930E4;
