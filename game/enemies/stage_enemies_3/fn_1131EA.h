#pragma once
// The tether a carried core throws to the body: each frame it starts at the
// core and walks toward the core's place on the body, drawing a sprite every
// two steps along a path that wanders for its first ten sprites, until it is
// within 16 pixels of that place or has drawn 20 sprites. It ends, with its
// sound, when the core marks the carry over.
#include <cstdint>

inline constexpr uint32_t TETHER_STATE_TICK = 0x113300;
inline constexpr uint32_t TETHER_FRAME_TABLES = 0x11333A;  // animation of tables of 8 frames
