#pragma once
// The kind steps of the members of the boss 0x12CB72: how each kind moves
// and what it fires and drops on the attack bits of the boss block.
#include <cstdint>

inline constexpr uint32_t KIND_STEP_ROM_DROP_LISTS = 0x12FFD4;
