#pragma once
// Breakable ground targets: invisible hit targets that drift with their own
// velocity, shake for ten frames when hit and break into five fragments when
// destroyed.
#include <cstdint>

inline constexpr uint32_t GROUND_TARGET_FRAGMENT_FRAMES = 0x0E5DA2;  // u32 by kind, between them
inline constexpr uint32_t GROUND_TARGET_FRAGMENT_MOVERS = 0x0E5D9E;  // u32 by kind, 8 bytes apart
