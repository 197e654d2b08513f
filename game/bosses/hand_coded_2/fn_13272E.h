#pragma once
// The water reflection of the boss 0x12CB72: a head sprite and a wake of
// thinning sprites drawn upright and mirrored at the water line.
#include <cstdint>

inline constexpr uint32_t REFLECTION_SINKING_BACKGROUND = 0x16373C;
