#pragma once
// Invisible firing objects that ride on a boss part or a large enemy: two
// guns that stream aimed shots at a rank-scaled rate for a fixed time, and a
// burst emitter that releases four small enemies at a time until its time
// budget is spent.
#include <cstdint>

inline constexpr uint32_t RIDING_GUNS_STATE_BURSTS = 0x185F0E;
inline constexpr uint32_t RIDING_GUNS_STATE_BURSTS_END = 0x185F42;
inline constexpr uint32_t RIDING_GUNS_STATE_DECORATION = 0x185C18;
