#pragma once
// The system flags byte, which the start-up services and the object set-up both test.
#include <cstdint>

inline constexpr uint32_t RAM_SYS_FLAGS = 0x406BB4;
