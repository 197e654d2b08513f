#pragma once
// The two-form boss's arm: five links hung from a root that rides on the
// body.
#include <cstdint>

inline constexpr uint32_t TWO_FORM_ARM_STATE_LINK = 0x186482;
inline constexpr uint32_t TWO_FORM_ARM_STATE_LINK_START = 0x186406;
inline constexpr uint32_t TWO_FORM_ARM_STATE_ROOT = 0x186388;
inline constexpr uint32_t TWO_FORM_ARM_ROM_LINKS =
    0x18652E;  // 16 bytes a link: u32 list, box longs, distance, angle, pose, alternate pose
