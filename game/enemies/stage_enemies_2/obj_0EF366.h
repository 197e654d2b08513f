#pragma once
// Type 42: pop-up members at random screen positions. Their animation does the
// work: its entries' events open and close the hit box, fire and nudge the
// member, and its end is the member's leaving (an escape).
#include <cstdint>

inline constexpr uint32_t POPUP_ANIM = 0x0EF6AA;
inline constexpr uint32_t POPUP_ANIM_HIT_AT_START = 0x0EF7BE;
inline constexpr uint32_t POPUP_MEMBER_MAIN = 0x0EF44E;
inline constexpr uint32_t POPUP_MEMBER_SECOND = 0x0EF434;
inline constexpr uint32_t POPUP_MEMBER_START = 0x0EF400;
inline constexpr uint32_t POPUP_MOVER = 0x0EF672;
