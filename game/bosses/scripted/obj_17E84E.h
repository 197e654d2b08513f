#pragma once
// A ring of eight hazards carried by an invisible centre.
#include <cstdint>

inline constexpr uint32_t RING_FORMATION_STATE_CENTRE = 0x17E99A;
inline constexpr uint32_t RING_FORMATION_STATE_CENTRE_LINGER = 0x17E9F6;
inline constexpr uint32_t RING_FORMATION_STATE_WAIT = 0x17E89E;
inline constexpr uint32_t RING_FORMATION_STATE_MEMBER = 0x17EA7E;
inline constexpr uint32_t RING_FORMATION_STATE_MEMBER_START = 0x17EA0A;
