#pragma once
// The smoke emitter that follows a multi-part body: idle while the body
// fights, it puffs smoke and debris from the body once the body is dying
// (which it also lets sink) or captured (ever denser as the captured time
// runs out), and when the body is gone it bursts and shows the 20000 points
// of an armour kill.
#include <cstdint>

inline constexpr uint32_t SMOKE_STATE_WAIT = 0x1134BA;
inline constexpr uint32_t SMOKE_STATE_EMIT = 0x1134E6;
inline constexpr uint32_t SMOKE_STATE_FREE = 0x113644;
