#pragma once
// The chain body and its segments. The body homes on a player record it
// picks again every 300 frames, turning at most 3 a frame, and sets the
// offsets of the part it carries by its heading. Each segment follows the
// one before it toward the body, easing its heading after that one's, and
// passes every hit on to the body whole. Captured, the segments are drawn
// mirrored and hurt enemies instead of the player.
#include <cstdint>

inline constexpr uint32_t CHAIN_STATE_SET_UP = 0x11509A;
inline constexpr uint32_t CHAIN_STATE_TICK = 0x1150E0;
inline constexpr uint32_t CHAIN_STATE_DYING = 0x115304;
inline constexpr uint32_t CHAIN_STATE_CAPTURED = 0x11520C;
inline constexpr uint32_t CHAIN_STATE_FREE = 0x115326;
inline constexpr uint32_t CHAIN_STATE_SEGMENT_TICK = 0x1153B8;
inline constexpr uint32_t CHAIN_STATE_CAPTURED_HELPER = 0x11555E;
