#pragma once
// The body with a second weapon: it steers like the model body, but its
// target point keeps level with the target player, and while it fires it
// also asks for its second weapon on the frames whose count has none of the
// bits 0x23 set. Captured, it hands the capturing player a helper object.
#include <cstdint>

inline constexpr uint32_t SECOND_BODY_STATE_TICK = 0x115B3E;
inline constexpr uint32_t SECOND_BODY_STATE_DYING = 0x115CF2;
inline constexpr uint32_t SECOND_BODY_STATE_CAPTURED = 0x115C54;
inline constexpr uint32_t SECOND_BODY_STATE_FREED = 0x115D14;
inline constexpr uint32_t SECOND_BODY_STATE_CAPTURED_HELPER = 0x115E5A;
