#pragma once
// The core after its hit points ran out: knocked off the body it drifts away
// spinning. Off screen it takes the body's hit points with it a second
// later; touched by a ship it is caught, pays 30000 points and is carried
// for 80 frames, tethered to the body and flashing, until the enemy changes
// sides. The states run in register form and leave D0, D1 and A1 as the
// game's do.
#include <cstdint>

inline constexpr uint32_t KNOCKED_CORE_STATE_OFF_SCREEN = 0x112F42;
inline constexpr uint32_t KNOCKED_CORE_STATE_CARRIED = 0x112FF6;
inline constexpr uint32_t KNOCKED_CORE_STATE_CAPTURE_GOES_ON = 0x113146;  // the capture animation's own state
inline constexpr uint32_t KNOCKED_CORE_STATE_TETHER = 0x1131EA;
