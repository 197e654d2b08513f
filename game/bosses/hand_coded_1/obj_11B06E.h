#pragma once
// The part routines of the hand-coded bosses: collision join and anchor-
// relative draw, the steering of the main object, and the generic
// destructible part with the recoil its destruction gives the anchor.
#include <cstdint>

// The destructible part's state after its start.
inline constexpr uint32_t BOSS_PART_MAIN = 0x11B17C;
