#pragma once
// The curve-riding mover and the depth-scaled vehicles of types 128 and 130.
// Both ride a movement script and bob on the curve of their work block; the
// vehicles scale the bob by their zoom, which their script changes, and can
// be hit only at full size. Neither draws itself: a companion does.
#include <cstdint>

// The vehicles' MAIN, and the script they escape on.
inline constexpr uint32_t DEPTH_VEHICLE_MAIN = 0x0DF9D8;
inline constexpr uint32_t DEPTH_VEHICLE_ESCAPE_SCRIPT = 0x0DEC44;
