#pragma once
// The arm chain of the chain boss: link start and frame, the tip's start and
// frame (which draws the chain and fires), and the subroutines the boss's
// other routines call: element set-up, shot deflection, the prediction of
// section B's end and the aim at the target player.
#include <cstdint>

// The link's and the tip's frame states, and what the chain spawns on them.
inline constexpr uint32_t ARM_LINK_FRAME = 0x12AA8E;
inline constexpr uint32_t ARM_TIP_FRAME = 0x12B236;
inline constexpr uint32_t ARM_JOINT_GUN = 0x12B5BA;
inline constexpr uint32_t ARM_SCALE = 0x12C126;
inline constexpr uint32_t ARM_GRAB_BEAM = 0x12BB96;
