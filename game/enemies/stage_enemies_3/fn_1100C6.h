#pragma once
// A segment of the tilemap enemy's arms: it follows the element before it by
// replaying the arm's recorded heading, the last one draws the whole arm,
// and when the arm dies the segments fall apart.
#include <cstdint>

inline constexpr uint32_t TILEMAP_SEGMENT_EXTRA_FRAMES = 0x10FFB0;
