#pragma once
// The six-shot burst of the turret walkers and its shots, with the gun
// turning every turret walker shares. The burst charges in the gun's
// direction, fires its shots two frames apart, then holds the walker in its
// cool-down for 30 frames.
#include <cstdint>

// The burst's state and charge skip by rank; its shots' state, record and
// frame sets.
inline constexpr uint32_t BURST_CHARGE_SKIP_BY_RANK = 0x0E37BC;  // 16 longs: bytes the charge starts further on
inline constexpr uint32_t BURST_STATE_MAIN = 0x0E3624;
inline constexpr uint32_t BURST_SHOT_MAIN = 0x0E3CDA;
inline constexpr uint32_t BURST_SHOT_RECORD = 0x0E3D8A;
inline constexpr uint32_t BURST_SHOT_FRAME_SETS = 0x0E3DAA;  // longs by shot number
