#pragma once
// The attachment of the boss with the two arms: an animated sprite fixed to
// its parent at an offset.
#include <cstdint>

inline constexpr uint32_t ARMS_ATTACH_SELF = 0x19AE0E;
inline constexpr uint32_t ARMS_ATTACH_START = 0x19ADE4;
