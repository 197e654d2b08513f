#pragma once
// The segment chain of the boss 0x1373FC: a head hinged to the body swings
// back and forth with five lagging segments behind it, released tail first in
// the last phase.
#include <cstdint>

inline constexpr uint32_t SEG_CHAIN_HEAD = 0x13801E;
inline constexpr uint32_t SEG_CHAIN_ROM_FRAMES = 0x138412;
inline constexpr uint32_t SEG_CHAIN_SEGMENT = 0x13811A;
inline constexpr uint32_t SEG_CHAIN_SEGMENT_START = 0x1380B4;
