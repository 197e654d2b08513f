#pragma once
// The phase controller of the boss that re-forms: an intro, a first attack
// set, a transition, a second attack set and the defeat, each phase a list
// script that moves the controller's anchor and raises the attack bits its
// parts answer.
#include <cstdint>

inline constexpr uint32_t REFORM_SELF = 0x18CAB4;
inline constexpr uint32_t REFORM_STATE_END = 0x18CAF0;
inline constexpr uint32_t REFORM_FIRST_SET_LIST = 0x18D1A4;
inline constexpr uint32_t REFORM_FIRST_SET_SCRIPTS = 0x18D170;
inline constexpr uint32_t REFORM_ROM_ACTIONS = 0x18CC3E;
