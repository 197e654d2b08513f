#pragma once
// The waypoint flyer: steers to its goal point while braking, hovers there
// bobbing with a flame attached, then runs off in a random upward-or-downward
// heading, speeding up and firing aimed shots while no player is close.
#include <cstdint>

// The steering flyer's states.
inline constexpr uint32_t FLYER_STATE_APPROACH = 0x0D7306;
inline constexpr uint32_t FLYER_STATE_HOVER = 0x0D740E;
inline constexpr uint32_t FLYER_STATE_RUN = 0x0D747E;
