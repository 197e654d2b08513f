#pragma once
// Four families of aimed-shooter members that share one body: each START gives
// its own script and direction animations, and the MAIN hands them to the
// body.
#include <cstdint>

inline constexpr uint32_t SHOOTER_DC_MOVER = 0x0EDEC2;
