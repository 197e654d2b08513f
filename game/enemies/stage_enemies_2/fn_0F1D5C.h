#pragma once
// Type 45, a gunship worth 3000 that, once destroyed, goes on in the same
// record as the invisible leader of a type-27 squadron; and that squadron:
// members released every 10 frames at the right edge at a random height, worth
// 400 each and 4000 for the last of a group none escaped from.
#include <cstdint>

inline constexpr uint32_t GUNSHIP_ATTACK_TABLE = 0x0F229A;
inline constexpr uint32_t GUNSHIP_LEADER_RECORD = 0x0F0E22;
inline constexpr uint32_t GUNSHIP_MEMBER_MAIN = 0x0F1F48;
inline constexpr uint32_t GUNSHIP_MEMBER_RECORD = 0x0F21A0;
inline constexpr uint32_t GUNSHIP_MEMBER_SCRIPT = 0x0F2210;
inline constexpr uint32_t GUNSHIP_MEMBER_START = 0x0F1F10;
inline constexpr uint32_t GUNSHIP_MEMBER_TABLE = 0x0F226A;
inline constexpr uint32_t GUNSHIP_SHOT_RECORD = 0x0F21D8;
