#pragma once
// The core with four extending arms, and its drawing of the arms as chains
// of links from each tip back to the core.
#include <cstdint>

inline constexpr uint32_t ARMS_CORE_OPENING_ANIM = 0x10D5D6;
