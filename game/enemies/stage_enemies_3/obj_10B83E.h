#pragma once
// Type 57: the leader, its members and their markers. The leader picks the
// entry side with its own copy of the degree angle routine, which treats
// distances of 0x8000 and more apart from the shared one.
#include <cstdint>

inline constexpr uint32_t STEALING_STATE_MEMBER_START = 0x10B8F8;
inline constexpr uint32_t STEALING_STATE_MEMBER_MAIN = 0x10B93C;
inline constexpr uint32_t STEALING_STATE_MARKER_START = 0x10BD20;
inline constexpr uint32_t STEALING_STATE_MARKER_MAIN = 0x10BD88;
inline constexpr uint32_t STEALING_MEMBER_REC = 0x10BC12;
inline constexpr uint32_t STEALING_SCRIPT_START = 0x10BC32;
inline constexpr uint32_t STEALING_SCRIPT_FLY_OFF = 0x10BC44;
inline constexpr uint32_t STEALING_ANIM_START = 0x10BC50;
inline constexpr uint32_t STEALING_ANIM_FLY_OFF = 0x10BCC8;
// The record the formation leaders are loaded with; a marker takes it too.
inline constexpr uint32_t STEALING_LEADER_RECORD = 0x108734;
inline constexpr uint32_t STEALING_MARKER_ANIM = 0x10BDC0;
inline constexpr uint32_t STEALING_MARKER_ANIM_WEAK = 0x10BDF0;
