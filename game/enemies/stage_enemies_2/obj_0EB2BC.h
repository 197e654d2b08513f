#pragma once
// The 0x0EB2EA members, from a waiting leader (0x0EB2BC) or started directly
// (0x0EBA0E): worth 200, their group 2000; the vortex is tested only once the
// member has drawn itself.
#include <cstdint>

inline constexpr uint32_t SHOOTER_B2_MAIN = 0x0EB2EA;
inline constexpr uint32_t SHOOTER_B2_MOVER = 0x0EB578;
