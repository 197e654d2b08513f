#pragma once
// The two-form boss. Its body is a phase machine over the phase table at
// +100: it flies in, fights by scaling toward and away from the screen in
// patterns of its own, falls when its first form is destroyed, rises as a
// second form with fresh hit points, and explodes.
#include <cstdint>

inline constexpr uint32_t TWO_FORM_STATE_BODY = 0x184D6C;
inline constexpr uint32_t TWO_FORM_STATE_PARTS = 0x184BAE;
inline constexpr uint32_t TWO_FORM_STATE_SET_UP = 0x184A20;
inline constexpr uint32_t TWO_FORM_STATE_END = 0x184DA8;
inline constexpr uint32_t TWO_FORM_STATE_FORM_CHANGE = 0x184EDE;
inline constexpr uint32_t TWO_FORM_PART_DESCRIBED = 0x18657E;
inline constexpr uint32_t TWO_FORM_PART_RELAY = 0x186782;
inline constexpr uint32_t TWO_FORM_PART_SECOND_FORM = 0x18675E;
inline constexpr uint32_t TWO_FORM_PART_186326 = 0x186326;
inline constexpr uint32_t TWO_FORM_PART_187024 = 0x187024;
inline constexpr uint32_t TWO_FORM_PART_187246 = 0x187246;
inline constexpr uint32_t TWO_FORM_PART_POD = 0x186064;
inline constexpr uint32_t TWO_FORM_ROM_PHASE_TABLE = 0x184FEA;
inline constexpr uint32_t TWO_FORM_ROM_PATTERNS_FRESH = 0x185002;
inline constexpr uint32_t TWO_FORM_ROM_PATTERNS_WORN = 0x185042;  // 16 u32 each
inline constexpr uint32_t TWO_FORM_ROM_FIRE_WORDS = 0x18596E;
inline constexpr uint32_t TWO_FORM_SCRIPT_SECOND_FORM = 0x185890;
inline constexpr uint32_t TWO_FORM_PHASE_ENTRY = 0x185082;
inline constexpr uint32_t TWO_FORM_PHASE_FALL = 0x185648;
inline constexpr uint32_t TWO_FORM_PHASE_FIGHT = 0x1851B4;
inline constexpr uint32_t TWO_FORM_PHASE_RISE = 0x1856D8;
inline constexpr uint32_t TWO_FORM_PHASE_SECOND_FORM = 0x1857D8;
