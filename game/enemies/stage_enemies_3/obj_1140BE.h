#pragma once
// The stage-table enemy's seven guns: each waits in its slot on the body
// until the body's fire count names it, leaps out and, at the end of the
// leap, releases a shot that grows, turns and flies off. Also the steps
// every shot of the multi-part enemies shares.
#include <cstdint>

inline constexpr uint32_t SLOT_GUN_STATE_WAITING = 0x114108;
inline constexpr uint32_t SLOT_GUN_STATE_LEAPING = 0x11418E;
inline constexpr uint32_t SLOT_GUN_STATE_SINKING = 0x114212;
inline constexpr uint32_t SLOT_GUN_STATE_SHOT_TICK = 0x1143C8;
inline constexpr uint32_t SLOT_GUN_ANIM = 0x114224;
inline constexpr uint32_t SLOT_GUN_SHOT_ANIM = 0x1143E4;
