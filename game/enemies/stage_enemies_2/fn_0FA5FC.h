#pragma once
// The jointed arm. The body keeps its anchor and is drawn at the tip of its
// chain: each frame it walks the segments, lays their three joints one after
// another from the anchor and draws every joint.
#include <cstdint>

inline constexpr uint32_t SEGMENTED_ARM_HAZARD_MAIN = 0x0FB002;
inline constexpr uint32_t SEGMENTED_ARM_HAZARD_RECORD = 0x0FB04A;
inline constexpr uint32_t SEGMENTED_ARM_JOINT_PIECE_MAIN = 0x0FB160;
inline constexpr uint32_t SEGMENTED_ARM_JOINT_PIECE_START = 0x0FB11E;
inline constexpr uint32_t SEGMENTED_ARM_SEGMENT_FIRE_POINT = 0x0FAFE2;
inline constexpr uint32_t SEGMENTED_ARM_SEGMENT_WINDOW = 0x0FAFC2;
inline constexpr uint32_t SEGMENTED_ARM_TIP_PIECE_MAIN = 0x0FB22E;
inline constexpr uint32_t SEGMENTED_ARM_TIP_PIECE_START = 0x0FB1DE;
