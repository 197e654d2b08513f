#pragma once
// The upward cannon of type 58, its weak point, and the shell both cannons
// fire. The cannon and weak point bodies serve the downward cannon too; its
// file only names what differs.
#include <cstdint>

inline constexpr uint32_t CANNON_STATE_SHELL_MAIN = 0x10C2F4;
