#pragma once
// The body strips of the boss 0x1373FC: one strip object a playfield layer,
// streaming the body's tilemap columns into the layer as it scrolls.
#include <cstdint>

inline constexpr uint32_t STRIP_ROM_BLANK_COLUMN = 0x138632;  // tilemap A, then B at 0x138636
inline constexpr uint32_t STRIP_ROM_LAYER_SCROLLS = 0x1385E2;
