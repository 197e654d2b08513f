#pragma once
// The hatch carrier: it waits for a player beneath, opens its hatch (at times
// with a flash), and blows up with a ring of eight shots when its weak point
// is destroyed.
#include <cstdint>

inline constexpr uint32_t HATCH_DRAWER_MAIN = 0x0E9426;
inline constexpr uint32_t HATCH_MOVER = 0x0E9250;
inline constexpr uint32_t HATCH_WEAK_POINT_MAIN = 0x0E94BC;
