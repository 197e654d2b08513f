#pragma once
// The stage-table enemy's body. Its fire requests are a running count that
// names the gun part to fire next: the count steps on the rank-scaled
// period while a fire cycle is on, and a rank-scaled pause follows each
// full round of seven. Its target point moves every 128 frames. With its
// core lost it neither steers nor fires.
#include <cstdint>

inline constexpr uint32_t TABLE_BODY_STATE_DYING = 0x114068;
inline constexpr uint32_t TABLE_BODY_STATE_CAPTURED = 0x113FBA;
inline constexpr uint32_t TABLE_BODY_STATE_LEAVING = 0x114092;
