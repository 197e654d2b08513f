#pragma once
// The fade target: as its counter runs down it darkens the picture in up to
// eight steps by writing one value into 232 words of line RAM each frame.
#include <cstdint>

inline constexpr uint32_t SCENERY_FADE_STATE_FADING = 0x112376;
