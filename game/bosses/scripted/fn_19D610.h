#pragma once
// The segmented boss's sortie: an object that waits hidden just above the
// anchor until the boss's scripts raise attack bit 0, flies its out script
// (wandering, aiming at the player, or turning toward it at a speed the rank
// raises) while the bit stays raised, and then flies home to the anchor
// and waits again.
#include <cstdint>

inline constexpr uint32_t SEG_SORTIE_ANIM_TYPE = 0x19D76E;
inline constexpr uint32_t SEG_SORTIE_SCRIPT_OUT = 0x19D788;
inline constexpr uint32_t SEG_SORTIE_SCRIPT_RETURN = 0x19D7B0;
