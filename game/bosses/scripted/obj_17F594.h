#pragma once
// A beam weapon on a boss or a large enemy: the emitter rides on its carrier
// and charges for 60 frames while particles stream into it; then, if the
// boss fight is on, ten beam segments hang off the carrier to its left for
// 60 frames while the emitter shows its flare, and all of them narrow away.
#include <cstdint>

inline constexpr uint32_t BEAM_STATE_CHARGING = 0x17F5DA;
inline constexpr uint32_t BEAM_STATE_FADING = 0x17F74E;
inline constexpr uint32_t BEAM_STATE_FIRING = 0x17F6C8;
inline constexpr uint32_t BEAM_STATE_PARTICLE = 0x17F812;
inline constexpr uint32_t BEAM_STATE_PARTICLE_START = 0x17F7CE;
inline constexpr uint32_t BEAM_STATE_SEGMENT = 0x17F8FC;
inline constexpr uint32_t BEAM_STATE_SEGMENT_START = 0x17F8B0;
