#pragma once
// Drop emitters: a fixed emitter releases a drop every 40 frames; the drop
// travels straight down (type 157) or up (type 158) and ends at a line the
// emitter moves with the scroll.
#include <cstdint>

inline constexpr uint32_t EMITTER_WRECK_BEHAVIOUR = 0x0FA170;
