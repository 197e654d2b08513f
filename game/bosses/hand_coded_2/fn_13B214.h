#pragma once
// The segmented arms of the boss 0x1373FC: chains of links with a claw at
// the tip that grow toward the target player on the attack bit.
#include <cstdint>

inline constexpr uint32_t CLAW_ARM_ROM_CLAW_FRAMES = 0x13B6C0;
inline constexpr uint32_t CLAW_ARM_ROM_LINK_FRAMES = 0x13B680;
