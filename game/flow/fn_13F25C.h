#pragma once
// The stage timeline task: the zone start, the zone timeline reset and the
// per-frame step that spawns an enemy dispatcher for every due event.
#include <cstdint>

inline constexpr uint32_t TIMELINE_MUSIC_CUE_STATE = 0x13EF62;
inline constexpr uint32_t TIMELINE_RAM_ROUTES = 0x40CBC7;
