#pragma once
// The nine-armed boss's chain: a head that hangs from the boss at a fixed
// offset and eleven segments laid out from it on one straight line.
#include <cstdint>

inline constexpr uint32_t AB_CHAIN_STATE_HEAD = 0x19383C;
inline constexpr uint32_t AB_CHAIN_STATE_SEGMENT = 0x1939EC;
inline constexpr uint32_t AB_CHAIN_STATE_SEGMENT_START = 0x193974;
inline constexpr uint32_t AB_CHAIN_SEGMENT_ANIM = 0x194D4E;
inline constexpr uint32_t AB_CHAIN_SEGMENT_RECORD = 0x194B82;
inline constexpr uint32_t AB_CHAIN_TIP_OPEN_FRAME = 0x3F770;
