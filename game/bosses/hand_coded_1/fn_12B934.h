#pragma once
// The chain boss's orb stream: an emitter placed off the body releases eight
// orbs along one line, four frames apart, the last being itself. An orb flies
// straight, hurts the player, and bounces off section B of the arm chain,
// mirrored about the direction of the link it meets.
#include <cstdint>

// An orb's flight state.
inline constexpr uint32_t ORB_STREAM_FLIGHT = 0x12BA12;
