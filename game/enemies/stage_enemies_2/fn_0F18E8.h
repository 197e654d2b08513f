#pragma once
// Type 35: a carrier that drifts in on its script, waits twice its item code
// in frames, shrinks while it shakes, then grows a glow over itself for 50
// frames and lets out its single gunner; and that gunner, worth 500, which
// aims and fires one shot at a time with 30 frames between them.
#include <cstdint>

inline constexpr uint32_t GLOW_CARRIER_FRAME = 0x0F1AFA;
inline constexpr uint32_t GLOW_CARRIER_MAIN = 0x0F1922;
inline constexpr uint32_t GLOW_CARRIER_SCRIPT = 0x0F1AD0;
inline constexpr uint32_t GLOW_CARRIER_MEMBER_MAIN = 0x0F1B30;
inline constexpr uint32_t GLOW_CARRIER_MEMBER_SCRIPT = 0x0F1CEE;
inline constexpr uint32_t GLOW_CARRIER_MEMBER_START = 0x0F1B04;
