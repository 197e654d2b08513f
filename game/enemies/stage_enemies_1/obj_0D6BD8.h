#pragma once
// The hopping gunner: jumps in arcs under gravity and lands on the terrain;
// after its hops it turns to face a player above it, or fires a volley from
// its muzzle table when one is there and the terrain in front is clear.
// The strong variant (a base colour) jumps higher, hops once and fires three
// shots a muzzle.
#include <cstdint>

// The gunner's states, and its muzzle table.
inline constexpr uint32_t HOP_GUNNER_AIRBORNE = 0x0D6BD8;
inline constexpr uint32_t HOP_GUNNER_LANDED = 0x0D6CEC;
inline constexpr uint32_t HOP_GUNNER_TURNING = 0x0D6DCC;
inline constexpr uint32_t HOP_GUNNER_FIRING = 0x0D6E98;
inline constexpr uint32_t HOP_GUNNER_ROM_MUZZLES = 0x0D71C0;
