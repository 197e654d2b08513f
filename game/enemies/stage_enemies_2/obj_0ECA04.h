#pragma once
// Type 5: members leap up from their start line, drift left, fall back and
// splash once they pass the line again, which counts as an escape; on the way
// up each drops a trail of five drops that fall to the line and splash.
#include <cstdint>

inline constexpr uint32_t LEAPER_ANIM_LAUNCH_SPLASH = 0x0ECF66;
inline constexpr uint32_t LEAPER_ANIM_REENTRY_SPLASH = 0x0ED17E;
inline constexpr uint32_t LEAPER_DIRECTION_ANIMS = 0x0ECE18;
inline constexpr uint32_t LEAPER_LAUNCH_SPLASH = 0x0ECF0C;
inline constexpr uint32_t LEAPER_LAUNCH_SPLASH_TICK = 0x0ECF3E;
inline constexpr uint32_t LEAPER_MEMBER_MAIN = 0x0ECB3A;
inline constexpr uint32_t LEAPER_MEMBER_START = 0x0ECAC8;
inline constexpr uint32_t LEAPER_MOVER = 0x0ECDE0;
inline constexpr uint32_t LEAPER_REENTRY_SPLASH = 0x0ED124;
inline constexpr uint32_t LEAPER_REENTRY_SPLASH_TICK = 0x0ED156;
