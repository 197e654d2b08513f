#pragma once
// The pop-up turret: shut and proof against shots until a player comes
// within 140 pixels either side, then it opens and fires pairs of shots
// whenever its firing animation has run out and the frame counter allows,
// faster as the rank rises. The firing state also runs in register form,
// so it leaves the registers the 68k routine leaves.
#include <cstdint>

// The turret's opening and firing states.
inline constexpr uint32_t POPUP_TURRET_OPENING = 0x0D6242;
inline constexpr uint32_t POPUP_TURRET_FIRING = 0x0D63A8;
