#pragma once
// The 0x0ED7AC members: animated by a behaviour table rather than by their
// heading, worth 300 and their group 3000.
#include <cstdint>

inline constexpr uint32_t SHOOTER_D7_BEHAVIOUR = 0x0EDAB0;
inline constexpr uint32_t SHOOTER_D7_MAIN = 0x0ED7AC;
inline constexpr uint32_t SHOOTER_D7_MOVER = 0x0EDA1E;
