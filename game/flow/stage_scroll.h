#pragma once
// The palette-animation stream starts, the stage scroll with its block
// streamer, and the background step of the one zone program run natively.
#include <cstdint>

inline constexpr uint32_t BG_ROUTINE = 0x40BBDA;
inline constexpr uint32_t BG_STOP_X = 0x40BBB2;
