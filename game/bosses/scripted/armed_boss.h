#pragma once
// The nine-armed boss: nine arms that swing out to attack one at a time, a
// chain of eleven segments whose tip takes damage for the boss and reaches
// out when all the arms are lost, and six crown pieces. Its words in the
// scripted bosses' block, and what its parts share.
#include <cstdint>

#include "native/vq_native.h"

// Words of this boss in script_boss_state_t.
enum : uint32_t {
    AB_CHAIN_REACH = 0x40CB50,  // s16 segment spacing << 6; the head aims only at 0 or less
    AB_ARMS_LOST = 0x40CB96,    // u16 bit array numbered like attack_bits: arm n lost
    AB_ARM_SCRIPTS = 0x40CB98,  // u32 ROM table of one list-script address per arm
    AB_CROWN_PICK = 0x40CB9C,   // s8 the crown piece that plays its other list; -1 none
};

inline constexpr uint16_t AB_CHAIN_SOUNDED = 0x0010;  // arms_lost bit 11: the extension sound has played
inline constexpr uint8_t AB_CTL_EXTEND = 0x40;        // attack bit 9: the chain reaches out
inline constexpr int16_t AB_REACH_FULL = 0x1000;

// Bit n of a bit array numbered from the top of its first byte.
inline uint32_t ab_bit_byte(uint32_t base, uint32_t n) { return base + (n >> 3); }
inline uint8_t ab_bit_mask(uint32_t n) { return uint8_t(0x80 >> (n & 7)); }

// The colour of a part of this boss: 8 on the frame after it flashed 6, 6
// when it was hit this frame, else the boss's colour. Clears the hit.
void ArmedBoss_PartColour(native_ctx_t* ctx, uint32_t obj);

// The animation types whose steps the segments and crown pieces leave to the
// game: 3, 11, 13 and any above 16.
inline bool ab_anim_type_runs(uint16_t t) { return t <= 16 && t != 3 && t != 11 && t != 13; }
