#pragma once
// The body that follows a player's height: it keeps its heading and, every
// other frame while it steers, speeds up or down toward the height of the
// player it has picked. When a fire cycle comes round it stops and raises
// both fire requests until the cycle has run 90 frames past its end, then
// picks the target player again and waits a rank-scaled time.
#include <cstdint>

inline constexpr uint32_t HEIGHT_STATE_TICK = 0x11464E;
inline constexpr uint32_t HEIGHT_STATE_DYING = 0x114800;
inline constexpr uint32_t HEIGHT_STATE_CAPTURED = 0x11474C;
inline constexpr uint32_t HEIGHT_STATE_FREE = 0x114814;
