#pragma once
// The parts of the jointed boss: each starts from its ROM part record and
// places itself every frame from its joint word.
#include <cstdint>

inline constexpr uint32_t JOINT_PART_ROM_BOX_TABLE = 0x136C82;  // {s16 left, top, right, bottom} by frame index
// Offsets {s16 dx, s16 dy} of a child part by its parent's frame index.
inline constexpr uint32_t JOINT_PART_ROM_KNEE_OFFSETS = 0x13573E;
inline constexpr uint32_t JOINT_PART_ROM_MIDDLE_OFFSETS = 0x135906;
inline constexpr uint32_t JOINT_PART_ROM_TIP_OFFSETS = 0x135A06;
