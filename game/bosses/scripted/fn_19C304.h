#pragma once
// The segmented boss: its start, which lays out the block, the parts, a row
// of twenty segments behind the anchor and the small effect objects around
// it, and its phase controller: an intro, three attack sets joined by two
// transitions, and the defeat.
#include <cstdint>

inline constexpr uint32_t SEG_CORE_SELF = 0x19C648;
inline constexpr uint32_t SEG_CORE_STATE_END = 0x19C696;
inline constexpr uint32_t SEG_CORE_PHASE_TABLE = 0x19C7A8;
inline constexpr uint32_t SEG_CORE_SCRIPT_FIRST_TRANSITION = 0x19C8D6;
inline constexpr uint32_t SEG_CORE_SCRIPT_INTRO = 0x19C82C;
inline constexpr uint32_t SEG_CORE_SCRIPT_SECOND_TRANSITION = 0x19C980;
inline constexpr uint32_t SEG_CORE_STATE_SEGMENT = 0x19D7D2;
