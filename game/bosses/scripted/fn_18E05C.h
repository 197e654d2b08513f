#pragma once
// The weapons of the re-forming boss: a fan emitter that sweeps its bullets
// round, a second emitter at the boss's anchor, and a burst gun that fires
// four bursts of volleys and then gives the boss its next animation.
#include <cstdint>

inline constexpr uint32_t REFORM_WEAPONS_STATE_END = 0x18E196;
