#pragma once
// Parallax scenery: five sprites, one start each, that wait for their
// background phase and then drift left by their own factor of the scroll
// speed and playfield 3's factor, until they are 160 pixels past the left
// edge.
#include <cstdint>

inline constexpr uint32_t SCENERY_PARALLAX_STATE_DRIFTING = 0x1129BC;
