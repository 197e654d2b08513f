#pragma once
// The turret parts of the boss 0x12CB72: grown on a member's body, they
// open, fire aimed spreads, close and shrink away.
#include <cstdint>

inline constexpr uint32_t TURRET_PART_FRAME = 0x0316D4;
