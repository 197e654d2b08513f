#pragma once
// The defeat of a scripted boss or of one of its forms, and the destructible
// part whose hit points carry a boss.
#include <cstdint>

inline constexpr uint32_t BOSS_DEFEAT_STATE_PART_STEP = 0x18B9DE;
