#pragma once
// The gun carrier. Intact it tracks the nearer player with its gun, fires a
// burst from a firing table picked by the gun angle and cools down; the first
// time its hit points run out it takes a crash script and breaks apart in
// stages, and the wreck explodes in three blasts when it hits the ground, is
// shot again or leaves.
#include <cstdint>

inline constexpr uint32_t GUN_CARRIER_MUZZLE_FLASH = 0x0F7398;
