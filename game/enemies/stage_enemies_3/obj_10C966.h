#pragma once
// The wall crawler: dormant until it comes on screen, then it looks for the
// nearest wall along the four axes, flies to it and crawls along the terrain
// outline, turning at inner corners and swinging round outer ones, or
// reversing at both when its spawn says so. While it crawls it fires single
// shots away from the wall at a player in its aiming window. 500 points.
// It declines in an unknown state, and otherwise only where its frame is too
// large for the sprite list.
#include <cstdint>

inline constexpr uint32_t CRAWLER_TURN_ANIM_CW = 0x10D0A6;
inline constexpr uint32_t CRAWLER_TURN_ANIM_CCW = 0x10D0E2;
