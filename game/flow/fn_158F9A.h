#pragma once
// Floor, wave and surface-crossing programs of the backgrounds.
#include <cstdint>

inline constexpr uint32_t SURFACE_SPLASH = 0x1113AC;
