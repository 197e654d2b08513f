#pragma once
// Type 3, the enemy dispatcher's default: a leader that releases a member
// every 10 frames at its x on pixel row 116; members ride a full-range wave,
// turn their animation at the wave's two crests and fire aimed shots.
#include <cstdint>

inline constexpr uint32_t WAVE_RIDER_ANIM_PHASE_270 = 0x0EBE36;  // also the first
inline constexpr uint32_t WAVE_RIDER_ANIM_PHASE_90 = 0x0EBDFA;
inline constexpr uint32_t WAVE_RIDER_MEMBER_MAIN = 0x0EBB4A;
inline constexpr uint32_t WAVE_RIDER_MEMBER_START = 0x0EBB12;
inline constexpr uint32_t WAVE_RIDER_MOVER = 0x0EBD98;
inline constexpr uint32_t WAVE_RIDER_SCRIPT = 0x0EBDD0;
