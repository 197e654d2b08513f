#pragma once
// The break-up formation, in register form: each member counts twice in its
// leader, flies its script, and when destroyed or caught plays a break-up
// animation and splits into two pieces through the chain spawner.
#include <cstdint>

inline constexpr uint32_t BREAKUP_ANIM_ACTIVE = 0x0EC29E;
inline constexpr uint32_t BREAKUP_ANIM_BREAK_UP = 0x0EC2DA;
inline constexpr uint32_t BREAKUP_MOVER = 0x0EC136;
