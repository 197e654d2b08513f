#pragma once
// The ring enemy's body and its ring. The body builds a closed ring of eight
// pieces, adds its core, armour, smoke and the two objects that draw the
// ring, then steers in a cycle of aiming, swelling and lunging while the
// ring turns around it; every 512 frames on the right half of the screen it
// starts a spin attack. Chain heads share the ring with the pieces and drag
// a tail of three pieces that fire the ring shot.
#include <cstdint>

inline constexpr uint32_t RING_STATE_BUILDING = 0x1165CC;
inline constexpr uint32_t RING_STATE_CLOSING = 0x1166EA;
inline constexpr uint32_t RING_STATE_FREE = 0x1169CA;
inline constexpr uint32_t RING_STATE_SHOT = 0x1177AC;
inline constexpr uint32_t RING_STATE_RECORDER = 0x1176B4;
