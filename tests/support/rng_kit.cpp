#include "tests/support/rng_kit.h"

#include <gtest/gtest.h>

#include "tests/support/game_kit.h"

namespace tq_test {

namespace {

// The inverse of an odd number modulo 2^32: each Newton step doubles the bits it is right in.
constexpr uint32_t inverse_of(uint32_t a) {
    uint32_t inv = a;
    for (int i = 0; i < 5; i++) inv *= 2 - a * inv;
    return inv;
}
constexpr uint32_t INV7 = inverse_of(7), INV5 = inverse_of(5);
static_assert(INV7 * 7 == 1 && INV5 * 5 == 1);

// States tried by the 32-bit searches: a Weyl sequence, so within the cap every
// value of any 16 neighbouring bits comes up.
constexpr uint32_t SEARCH_START = 0x6A09E667, SEARCH_STRIDE = 0x9E3779B9;
constexpr uint32_t SEARCH_CAP = 1u << 22;

bool search32(const DrawOf32& draw, uint32_t want, uint32_t* state) {
    uint32_t s = SEARCH_START;
    for (uint32_t k = 0; k < SEARCH_CAP; k++, s += SEARCH_STRIDE) {
        if (draw(s) == want) {
            *state = s;
            return true;
        }
    }
    ADD_FAILURE() << "no seed gives the draw " << hex(want);
    return false;
}

}  // namespace

uint32_t seed_main_before(uint32_t next) { return (next - 5) * INV7; }
uint32_t seed_ranged_before(uint32_t next) { return (halves_swapped(next) + 1) * INV5; }
uint16_t seed_byte_before(uint16_t next) { return uint16_t((next - 1u) * INV5); }

uint32_t seed_main_for(const DrawOf32& draw, uint32_t want) {
    uint32_t state = 0;
    return search32(draw, want, &state) ? seed_main_before(state) : 0;
}

uint32_t seed_ranged_for(const DrawOf32& draw, uint32_t want) {
    uint32_t state = 0;
    return search32(draw, want, &state) ? state : 0;
}

uint16_t seed_byte_for(const DrawOf16& draw, uint32_t want) {
    // Every 16-bit state, from one that is not a round number.
    for (uint32_t k = 0; k < 0x10000; k++) {
        const uint16_t s = uint16_t(0x5A3C + k);
        if (draw(s) == want) return seed_byte_before(s);
    }
    ADD_FAILURE() << "no byte seed gives the draw " << hex(want);
    return 0;
}

}  // namespace tq_test
