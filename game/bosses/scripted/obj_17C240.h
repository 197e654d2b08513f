#pragma once
// Trail enemies: script-driven hazards drawn with up to seven afterimages
// along their recent path.
#include <cstdint>

inline constexpr uint32_t SE_TRAIL_STATE_BUFFER_AT_REST = 0x17C508;
// The leaving script an enemy switches to when it crosses the bounds.
inline constexpr uint32_t SE_TRAIL_LEAVING_SCRIPT = 0x17C344;
