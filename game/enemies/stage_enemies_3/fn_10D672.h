#pragma once
// An extending arm of the four-armed core, the explosion chain of a destroyed
// arm, and the hazard segments that stream along an arm to the core.
#include <cstdint>

inline constexpr uint32_t EXTENDING_ARM_STATE_SEGMENT_START = 0x10DA5E;
inline constexpr uint32_t EXTENDING_ARM_STATE_SEGMENT = 0x10DAB2;
inline constexpr uint32_t EXTENDING_ARM_SEGMENT_REC = 0x10DB26;
