#pragma once
// The core boss's two palette flashes: each ramps the background's 16-colour
// buffer and a second palette toward flash colours over 64 and 128 frames,
// waits 64 frames, reloads the buffer with its resting colours and ramps it
// back from the flash colour.
#include <cstdint>

inline constexpr uint32_t CORE_FLASH_BG_PALETTE = 0x40B42E;
