#pragma once
// Family 3 of the gunner squadrons: members whose frame follows their heading
// and that fire single aimed shots; worth 300, their group 3000.
#include <cstdint>

inline constexpr uint32_t GUNNER3_FRAMES_BY_DIR = 0x0F43FE;
inline constexpr uint32_t GUNNER3_MEMBER_MAIN = 0x0F4112;
inline constexpr uint32_t GUNNER3_RECORD = 0x0F4372;
