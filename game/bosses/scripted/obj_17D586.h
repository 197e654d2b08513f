#pragma once
// Main states of three script-driven enemies that aim: 0x17D586 flies in
// from the distance and fires once it has arrived, 0x17D72C turns its body
// toward the player apart from its path and trails smoke, 0x17DC1E fires one
// shot after its own countdown and leaves.
#include <cstdint>

inline constexpr uint32_t SE_AIMER_SMOKE_PUFF = 0x17A42A;
inline constexpr uint32_t SE_AIMER_ENTRY_AIMING = 0x17D8E2;
inline constexpr uint32_t SE_AIMER_ENTRY_NO_SMOKE = 0x17D8D8;
