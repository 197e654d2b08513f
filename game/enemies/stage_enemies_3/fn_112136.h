#pragma once
// The approaching sprite: its counter runs down from 255 while its zoom
// grows from 2 toward 160 and its position closes in on its base position,
// which itself drifts right by 1.125 pixels a frame.
#include <cstdint>

inline constexpr uint32_t SCENERY_ZOOM_STATE_ZOOMING = 0x112136;
inline constexpr uint32_t SCENERY_ZOOM_STATE_FREE = 0x1121A0;
