#pragma once
// Later patterns of the main object of the boss 0x123FCA — a chase between
// two points on the right and a walk along a table of headings, each ending
// in the break-off drift — and the developers' tuning display of the boss's
// attack bits, anchor and hit points.
#include <cstdint>

// The walk's legs: {s16 frames, u16 heading word} (headings from 0x124B0E),
// ended by negative frames.
inline constexpr uint32_t B123FCA_ROM_WAYPOINTS = 0x124B0C;
