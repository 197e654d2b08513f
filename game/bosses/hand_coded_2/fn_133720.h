#pragma once
// The pose controller of the jointed boss: it turns the joint words toward
// the pose of the scripted mode, moves the anchor, aims an arm and walks the
// legs.
#include <cstdint>

inline constexpr uint32_t POSE_ROM_ARM_A = 0x1343FA;  // three joint words each
inline constexpr uint32_t POSE_ROM_ARM_B = 0x134400;  // three joint words each
inline constexpr uint32_t POSE_ROM_SEQUENCE = 0x1338EE;  // s32 per step of mode 1; 0 or less ends it
inline constexpr uint32_t POSE_ROM_WALK = 0x13466C;  // three records {u16 frames, u16 root, u16 knee}
