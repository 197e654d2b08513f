#pragma once
// The part-class boss's main object. After its set-up (with the other
// initialisers) it runs the core every frame: it copies the hit points into
// the block, pays for a phase whose hit points ran out and sends the boss
// back to phase 0, answers a defeat report, reacts to the bomb vortex, walks
// the phase's list script and shows the hit flash that the parts copy.
#include <cstdint>

inline constexpr uint32_t PCB_CORE_STATE_CORE = 0x187938;
inline constexpr uint32_t PCB_CORE_STATE_END = 0x187986;
inline constexpr uint32_t PCB_CORE_STATE_SET_UP = 0x18765E;
inline constexpr uint32_t PCB_CORE_PHASE_SCRIPT = 0x187E26;
