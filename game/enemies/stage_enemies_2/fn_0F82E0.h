#pragma once
// Ground walkers of types 143, 144, 166 and 167, each a body that walks, turns
// at walls, aims and fires, with an upper part that sits on it and draws both;
// the landing carriers of types 163 and 164 that turn into walkers of types
// 166 and 167; and a destroyed carrier's wreck, spark emitter and sparks.
#include <cstdint>

inline constexpr uint32_t GROUND_WALKER_BODY_166 = 0x0F95FE;
inline constexpr uint32_t GROUND_WALKER_BODY_167 = 0x0F9AD4;
inline constexpr uint32_t GROUND_WALKER_SPARK_MAIN = 0x0F91CA;
inline constexpr uint32_t GROUND_WALKER_UPPER_A_MAIN = 0x0F86B4;
inline constexpr uint32_t GROUND_WALKER_UPPER_B_MAIN = 0x0F8C3E;
inline constexpr uint32_t GROUND_WALKER_UPPER_RECORD = 0x0F872A;
