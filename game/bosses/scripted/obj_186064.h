#pragma once
// The parts that ride on the two-form boss's body: parts built from a
// 36-byte descriptor (with an enemy gun, a turret, a part that falls off in
// the third phase or one that moves at the form change), damage-relay parts
// that pass the hits they take on to the body, and gun pods that release
// enemies when the body's fire pattern asks.
#include <cstdint>

inline constexpr uint32_t TWO_FORM_PARTS_STATE_DESCRIBED = 0x1865A0;
inline constexpr uint32_t TWO_FORM_PARTS_STATE_POD = 0x1860AA;
inline constexpr uint32_t TWO_FORM_PARTS_STATE_RELAY = 0x1867A4;
inline constexpr uint32_t TWO_FORM_PARTS_B_ENEMY_GUN = 0x185A0A;
inline constexpr uint32_t TWO_FORM_PARTS_B_FALLS_OFF = 0x185B6E;
inline constexpr uint32_t TWO_FORM_PARTS_GUN_OPEN_FRAME = 0x31FB0;
inline constexpr uint32_t TWO_FORM_PARTS_ROM_PODS =
    0x18616E;  // 12 bytes each: u32 list, s16 x, s16 y, u32 enemy parameter
