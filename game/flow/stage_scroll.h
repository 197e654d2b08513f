#pragma once
// The palette-animation stream starts, the stage scroll with its block
// streamer, and the background step of the one zone program run natively.
#include <cstdint>

// Words of ram_bg_state the stage background task uses (the title intro
// overlays the same cells with its own lists).
inline constexpr uint32_t BG_ROUTINE = 0x40BBDA;
inline constexpr uint32_t BG_STOP_X = 0x40BBB2;  // u32: where the stop x long is
