#pragma once
// The tilemap enemy of playfield 3 with its detachable piece and its three
// arms. The enemy's picture is the playfield itself, so each frame it moves
// the playfield's scroll by as much as it moves against the stage scroll.
#include <cstdint>

inline constexpr uint32_t TILEMAP_STATE_PIECE_TICK = 0x110C9C;
inline constexpr uint32_t TILEMAP_STATE_ARM_TICK = 0x110EC6;
inline constexpr uint32_t TILEMAP_STATE_SEGMENT_START = 0x111128;
inline constexpr uint32_t TILEMAP_ARM_X_OFFSETS = 0x11103E;  // s16 by arm kind
