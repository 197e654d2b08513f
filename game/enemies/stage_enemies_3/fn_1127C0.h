#pragma once
// A one-shot animation of the stage, one of four picked by the spawn
// argument, placed at its record's position moved right by 0-255 pixels at
// random; it plays its list once and frees itself.
#include <cstdint>

inline constexpr uint32_t SCENERY_ONE_SHOT_STATE_PLAYING = 0x112848;
// u32 by argument AND 3: {u32 list, u32 y, u32 x}
inline constexpr uint32_t SCENERY_ONE_SHOT_RECORDS = 0x1127D6;
