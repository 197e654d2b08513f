#pragma once
// A flying body worth 5000 points and its jointed arm: four joints hang from
// the body, each turning toward a wandering target within 30 degrees of the
// joint before it, and the hand at the end aims and fires.
#include <cstdint>

inline constexpr uint32_t JOINTED_ARM_FIRST_ENTRY = 0x0F6060;
inline constexpr uint32_t JOINTED_ARM_MAIN = 0x0F5D58;
inline constexpr uint32_t JOINTED_ARM_RECORD = 0x0F6028;
inline constexpr uint32_t JOINTED_ARM_BODY_RECORD = 0x0F5C12;
inline constexpr uint32_t JOINTED_ARM_LOOSE_ARM_FRAME = 0x063A20;  // shown once the body is gone
