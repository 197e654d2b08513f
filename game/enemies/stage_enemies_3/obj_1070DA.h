#pragma once
// The two-legged walker's leg pieces: per leg a foot on the terrain, a lower
// segment pivoting on the foot, an upper segment on the lower one's end whose
// own end is the hip, and a hip piece drawn there. The two legs run separate
// routines that differ in a few points.
#include <cstdint>

// Parameter records as Obj_0CEDE4 reads them, then the pieces' states by leg.
inline constexpr uint32_t BIPED_LEGS_FOOT_RECORD = 0x1073FE;
inline constexpr uint32_t BIPED_LEGS_LOWER_RECORD = 0x107A4A;
inline constexpr uint32_t BIPED_LEGS_UPPER_RECORD = 0x107FE4;
inline constexpr uint32_t BIPED_LEGS_HIP_RECORD = 0x108400;
inline constexpr uint32_t BIPED_LEGS_STATE_FOOT_MAIN1 = 0x107112;
inline constexpr uint32_t BIPED_LEGS_STATE_FOOT_MAIN2 = 0x1074B6;
inline constexpr uint32_t BIPED_LEGS_STATE_LOWER_MAIN1 = 0x1077DA;
inline constexpr uint32_t BIPED_LEGS_STATE_LOWER_MAIN2 = 0x107BC2;
inline constexpr uint32_t BIPED_LEGS_STATE_UPPER_MAIN1 = 0x107E00;
inline constexpr uint32_t BIPED_LEGS_STATE_UPPER_MAIN2 = 0x1080F2;
inline constexpr uint32_t BIPED_LEGS_STATE_HIP_MAIN1 = 0x1082E6;
inline constexpr uint32_t BIPED_LEGS_STATE_HIP_MAIN2 = 0x108512;
