#pragma once
// The mode part and the gun of the boss 0x123FCA.
#include <cstdint>

// The mode part's state after its start.
inline constexpr uint32_t B123FCA_MODE_PART = 0x124D78;
