#pragma once
// Type 56: the leader, its members and their companions. The member shows a
// rotation frame by its heading and draws nothing itself: its companion,
// hidden until the member freezes, draws itself and then the member, so the
// companion always lies under it in the sprite list.
#include <cstdint>

inline constexpr uint32_t SCRIPTED_STATE_MEMBER_START = 0x10AB30;
inline constexpr uint32_t SCRIPTED_STATE_MEMBER_MAIN = 0x10AC10;
inline constexpr uint32_t SCRIPTED_STATE_COMPANION_START = 0x10AFBA;
inline constexpr uint32_t SCRIPTED_STATE_COMPANION_MAIN = 0x10AFCC;
inline constexpr uint32_t SCRIPTED_MEMBER_REC = 0x10AE42;
inline constexpr uint32_t SCRIPTED_SCRIPT_DEFAULT = 0x10AE7A;
inline constexpr uint32_t SCRIPTED_SCRIPT_FROM_BELOW = 0x10AEC8;
inline constexpr uint32_t SCRIPTED_ROTATION_FRAMES = 0x10AF16;  // {u16 attribute, u32 frame, u32 data}
inline constexpr uint32_t SCRIPTED_COMPANION_REC = 0x10B0DE;    // its hit-point word is 0x10B0F2
