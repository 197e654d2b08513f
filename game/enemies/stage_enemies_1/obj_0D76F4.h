#pragma once
// The centre flyer: steers towards a point near the screen centre while
// braking, hovers there, turns about and fires three shots, then climbs
// away. Its approach and leave states cover only the plain flight; a
// destroyed, cleared or caught flyer in them is left to the game's own code.
#include <cstdint>

// The centre flyer's states.
inline constexpr uint32_t CENTRE_FLYER_APPROACH = 0x0D76F4;
inline constexpr uint32_t CENTRE_FLYER_HOVER = 0x0D77C4;
inline constexpr uint32_t CENTRE_FLYER_LEAVE = 0x0D78C0;
inline constexpr uint32_t CENTRE_FLYER_END = 0x0D79B0;
