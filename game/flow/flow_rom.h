#pragma once
// ROM tables that the flow reads and the enemies read as well.
#include <cstdint>

// Two bytes a zone, the route code first.
inline constexpr uint32_t ROM_ROUTE_CODES = 0x19F2C6;

// 32 colours of the zone-clear warp: uploaded whole, ramped from in twelves,
// and flashed by the cores as they break.
inline constexpr uint32_t ROM_WARP_COLOURS = 0x16980;
