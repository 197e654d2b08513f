#pragma once
// Objects placed from the playfield scroll instead of moving: towers that
// stand in the world and are projected onto the screen with a perspective
// factor, showing a side face on whichever side of the centre they are (the
// firing kind shoots from it), their collapse with sparks, five explosions,
// 2000 points and two pieces of rubble; and effect sprites whose height
// follows playfield 3's depth: puffs in threes, a sprite tied to the
// layer, and a rising flicker.
#include <cstdint>

inline constexpr uint32_t TOWER_STATE_PUFF_TRIO_FREE = 0x111424;
inline constexpr uint32_t TOWER_STATE_LAYER_SPRITE = 0x1116E2;
