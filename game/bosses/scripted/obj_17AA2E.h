#pragma once
// The end of a scripted boss: the wreck its destroyed part leaves on the
// body until the boss is over, and the end object that closes the fight.
#include <cstdint>

inline constexpr uint32_t BOSS_END_PIECE_SMOKE = 0x179ED0;
