#pragma once
// Degree angles for the gun pod and launcher tests: fabricated to depend on
// the quadrant alone, so that an aim names the quadrant of its player.
#include <cstdint>

#include "tests/support/game_kit.h"
#include "tests/support/rom_tables.h"

namespace tq_test {

// Every degree angle comes out at its quadrant's base (q0: dx >= 0, dy >= 0;
// q1: dx < 0; q2: dy < 0; q3: both negative), so an aim names the quadrant.
inline void put_degree_bases(HandMachine& hm, uint16_t q0, uint16_t q1, uint16_t q2, uint16_t q3) {
    const uint16_t b[4] = {q0, q1, q2, q3};
    rom_words(hm, ROM_ATAN_DEG_BASE, 4, [&](uint32_t i) { return b[i]; });
}

}  // namespace tq_test
