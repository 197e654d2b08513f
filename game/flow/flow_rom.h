#pragma once
// ROM tables that the flow reads and the enemies read as well.
#include <cstdint>

#include "game/core/palette.h"

// The two compressed tilemaps a checkerboard is drawn from.
inline constexpr uint32_t ROM_CHECKER_MAP_A = 0x0766B4, ROM_CHECKER_MAP_B = 0x07677C;

// Two bytes a zone, the route code first.
inline constexpr uint32_t ROM_ROUTE_CODES = 0x19F2C6;

// 32 colours of the zone-clear warp: uploaded whole, ramped from in twelves,
// and flashed by the cores as they break.
inline constexpr uint32_t ROM_WARP_COLOURS = 0x16980;

// 32 colours next to PAL_FIXED's: the zone-clear flash, from which the glints,
// the greys and the captured cores ramp.
inline constexpr uint32_t ROM_FLASH_COLOURS = PAL_FIXED + 0x80;
