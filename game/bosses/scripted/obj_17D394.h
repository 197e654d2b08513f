#pragma once
// Launch chains of the trail enemies: a first state places the enemy and
// shows its start effect, a delayed start loads its start values, its
// animation and list script, spawns its trail buffer and hands it to one of
// the two trail states.
#include <cstdint>

inline constexpr uint32_t SE_TRAIL_LAUNCH_EFFECT_GROW = 0x17CCBE;
inline constexpr uint32_t SE_TRAIL_LAUNCH_STATE_RING_DONE = 0x17EDA4;
