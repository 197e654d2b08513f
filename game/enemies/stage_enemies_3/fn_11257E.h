#pragma once
// An animated sprite pinned to playfield 3: it animates and draws once the
// scroll brings it left of x 320 and is freed when it has gone past x -48.
#include <cstdint>

inline constexpr uint32_t SCENERY_PF3_STATE_PINNED = 0x11257E;
