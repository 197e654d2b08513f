#pragma once
// The ring enemy once it has changed sides: the body follows the capturing
// ship for 1200 frames, fires while the player holds the button and keeps
// its spin and lunge cycle; a recorder keeps the player's last 64 stick
// samples and starts the spin attack when it finds the stick motion
// 11, 10, 14, 6, 7 (down, down-right, right, up-right, up, in the order of
// entry) before a fresh press of the button. Both are register-form states
// that leave on the stack what the game's calls leave there.
#include <cstdint>

inline constexpr uint32_t CAPTURED_RING_STATE_RECORDER_TICK = 0x1176D0;
