#pragma once
// The dart pod and its darts. The pod drifts in until its phase counter
// fills, opens, and launches bursts of three darts with a pause between
// bursts. A dart tumbles out under gravity with a decaying spin, then turns
// into a homing missile that speeds up, steers at the target player for 300
// frames and leaves a puff of smoke every eighth frame.
#include <cstdint>

// The pod's opening and launching states; a dart's start, tumble and homing.
inline constexpr uint32_t DART_POD_OPENING = 0x0D653C;
inline constexpr uint32_t DART_POD_LAUNCHING = 0x0D6636;
inline constexpr uint32_t DART_POD_DART_START = 0x0D67F6;
inline constexpr uint32_t DART_POD_DART_TUMBLE = 0x0D6846;
inline constexpr uint32_t DART_POD_DART_HOMING = 0x0D6958;
