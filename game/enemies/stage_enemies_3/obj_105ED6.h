#pragma once
// The two-legged walker's body: its gait, which the legs carry out, its gun,
// which aims and fires bursts or a fan of three, and the drawing of the whole
// walker in depth order.
#include <cstdint>

inline constexpr uint32_t BIPED_STATE_BODY_MAIN = 0x105EDE;
