#pragma once
// Background dispatcher and the zone start routines of the backgrounds.
#include <cstdint>

inline constexpr uint32_t BG_VEL_Y_COPY = 0x40BBCA;
inline constexpr uint32_t BG_ROM_ZONE_CLEARS = 0x14567E;
inline constexpr uint32_t BG_ROM_ZONE_SCROLL = 0x16ABCE;
