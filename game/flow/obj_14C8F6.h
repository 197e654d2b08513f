#pragma once
// The rising-floor zone: the floor that rises on playfield 4 and sinks again,
// the ramp objects that fade its palette band in, and the blend pulse.
#include <cstdint>

inline constexpr uint32_t RISING_FLOOR_POS = 0x40BDE0;
inline constexpr uint32_t RISING_FLOOR_SPEED = 0x40BBE0;
