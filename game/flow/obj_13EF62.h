#pragma once
// The music cue object: the zone's music, its fade near the end of the
// timeline, the boss music and the closing sound of a zone.
#include <cstdint>

inline constexpr uint32_t MUSIC_ROM_CUES = 0x13F0EE;  // 10 bytes per zone
