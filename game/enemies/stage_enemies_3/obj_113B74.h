#pragma once
// The shots the steering bodies and the ring enemy start with the packed
// argument (offsets, angle and side): a short-lived shot that plays its
// list once, a heavy shot, a homing shot that turns ever harder until it
// gives up, a shot that bursts on terrain, and the ring's shot that picks
// its frame by direction.
#include <cstdint>

inline constexpr uint32_t BODY_SHOT_STATE_SHORT_TICK = 0x113BC2;
inline constexpr uint32_t BODY_SHOT_STATE_HEAVY_TICK = 0x114984;
inline constexpr uint32_t BODY_SHOT_STATE_HOMING_TICK = 0x114A76;
inline constexpr uint32_t BODY_SHOT_STATE_TERRAIN_TICK = 0x115F96;
inline constexpr uint32_t BODY_SHOT_STATE_RING_SHOT_TICK = 0x117826;
inline constexpr uint32_t BODY_SHOT_RING_SHOT_FRAMES = 0x1178AA;  // u32[32] by direction
