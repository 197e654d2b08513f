#pragma once
// The twenty segments of the segmented boss.
#include <cstdint>

inline constexpr uint32_t SEG_SEGMENT_TABLE = 0x19DD9C;
inline constexpr uint32_t SEG_SEGMENT_SCRIPT_FALL = 0x19E65E;
inline constexpr uint32_t SEG_SEGMENT_SCRIPT_FLIGHT = 0x19DCF6;
inline constexpr uint32_t SEG_SEGMENT_ENTRY_TARGET_AT_PLACE =
    0x19DD3C;  // the flight's entry that aims back at the segment's place
