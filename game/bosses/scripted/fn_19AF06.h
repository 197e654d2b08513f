#pragma once
// The scripted sprite of the boss with the two arms: an object that flies
// its own list script and plays a frame list in one of three record
// layouts, rebuilt on its anchor every frame, and frees itself once the
// list has ended and its last frame has been drawn.
#include <cstdint>

inline constexpr uint32_t ARMS_SPRITE_SELF = 0x19AF06;
