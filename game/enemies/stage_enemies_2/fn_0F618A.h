#pragma once
// The retaliating formation: members worth 300 points (3000 for the group)
// that fly their script until hit and then fire a three-way spread back, and
// the leader that waits until none is left.
#include <cstdint>

inline constexpr uint32_t RETALIATOR_RECORD = 0x0F64D4;
inline constexpr uint32_t RETALIATOR_STATE_GONE = 0x0CEEBC;  // the end a caught member hands over to
