#pragma once
// The body of the boss 0x12CB72: the boss object that heads the chain, the
// members' start and frame, and the drawer at the end of the draw list.
#include <cstdint>

inline constexpr uint32_t MEMBER_ROM_VIEW_FRAMES = 0x132436;  // frame index by view angle, 64 bytes
