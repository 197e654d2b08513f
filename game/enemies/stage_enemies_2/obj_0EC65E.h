#pragma once
// Type 43: a leader that releases a member every 20 frames near its own
// position; members fly their script with a wave laid over it while their
// animation entry's data word opens it.
#include <cstdint>

inline constexpr uint32_t WAVY_ANIM = 0x0EC96E;
inline constexpr uint32_t WAVY_MEMBER_START = 0x0EC6FC;
inline constexpr uint32_t WAVY_SCRIPT = 0x0EC926;
