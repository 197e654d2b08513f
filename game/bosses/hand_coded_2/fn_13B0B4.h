#pragma once
// The palette cycler of the boss 0x1373FC: two windows sliding over colour
// tables in ROM until boss parts are told to end.
#include <cstdint>

inline constexpr uint32_t COLOUR_CYCLER_STATE = 0x13B0E0;
