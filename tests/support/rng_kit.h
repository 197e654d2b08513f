#pragma once
// Seeds that give a wanted draw, for the game's three random generators. Each
// step is a multiply by an odd number plus a constant, so it can be run
// backwards: a test that needs the next draw to be a given value writes the
// seed that leads to it, and a test of a chance tries the threshold draw and
// one on each side as three rows of a table.
//
// The steps are written here from the game's description of them, not taken
// from the translated code, so a fault in the game's own step shows as a draw
// that differs from the one the test asked for.
//
//   main    (u32 at 0x406BAA): x = x * 7 + 5; callers read bits of the new seed
//           (the random row returns it with its 16-bit halves swapped).
//   ranged  (u32 at 0x40CB3C): the draw reads the seed as it is; then
//           x = x * 5 - 1, stored with its halves swapped.
//   byte    (u16 at 0x409D60): x = x * 5 + 1 (16-bit); the draw is the new
//           value's high byte.
//
// A draw function maps the state a routine reads (the new seed for main and
// byte, the current seed for ranged) to the value the test cares about: a
// mask, a range, a multiply, or a pair of successive draws.
//
//   hm.put32(RAM_RNG_SEED, seed_main_for([](uint32_t s) { return (s >> 16) & 0x7F; }, 44));
//   hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return s >> 8; }, threshold - 1));
#include <cstdint>

#include "game/core/boss_blocks.h"
#include "game/core/ram.h"
#include "native/tq_game_ram.h"
#include <functional>

namespace tq_test {

constexpr uint32_t halves_swapped(uint32_t v) { return v << 16 | v >> 16; }

// One step of each generator: the seed it leaves in RAM.
constexpr uint32_t step_main(uint32_t x) { return x * 7 + 5; }
constexpr uint32_t step_ranged(uint32_t x) { return halves_swapped(x * 5 - 1); }
constexpr uint16_t step_byte(uint16_t x) { return uint16_t(x * 5 + 1); }
// What a byte draw leaves in D0: the high word of the 32-bit product and sum,
// with the new seed's high byte in the low word. The seed steps on.
constexpr uint32_t byte_draw(uint16_t& seed) {
    const uint32_t p = uint32_t(seed) * 5 + 1;
    seed = uint16_t(p);
    return (p & 0xFFFF0000) | ((p & 0xFFFF) >> 8);
}

// The seed whose next step leaves `next` in RAM: for main and byte the state
// the next draw reads, for ranged the one the draw after it reads.
uint32_t seed_main_before(uint32_t next);
uint32_t seed_ranged_before(uint32_t next);
uint16_t seed_byte_before(uint16_t next);

// A seed to write to RAM so that the next draw, as `draw` maps the state the
// routine reads, equals `want`. The search tries states spread over every bit
// (the whole 16-bit range for byte) and fails the running test when none maps
// to `want`.
using DrawOf32 = std::function<uint32_t(uint32_t state)>;
using DrawOf16 = std::function<uint32_t(uint16_t state)>;
uint32_t seed_main_for(const DrawOf32& draw, uint32_t want);
uint32_t seed_ranged_for(const DrawOf32& draw, uint32_t want);
uint16_t seed_byte_for(const DrawOf16& draw, uint32_t want);

}  // namespace tq_test
