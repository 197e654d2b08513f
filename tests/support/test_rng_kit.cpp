// Seeds for wanted draws, checked through the game's own random routines: the
// two rows of the main generator, the ranged numbers and the random byte.
#include "tests/support/rng_kit.h"

#include <gtest/gtest-spi.h>

#include "game/core/obj_common.h"
#include "tests/support/game_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Both rows are held to the same seed arithmetic: a seed worked out for one must serve the other.
constexpr uint32_t MAIN_ROWS[] = {0x001A72, 0x001D8A};

class RngKit : public GameTest {
protected:
    // The ranged routines need their mask table in ROM. Entry j has its top j bits clear, so entry
    // 0 is 0xFFFF and entry 15 is 1.
    RngKit() { rom_words(hm, ROM_RAND_MASKS, 16, [](uint32_t j) { return uint16_t(0xFFFF >> j); }); }

    // The main generator's state after one call of a row, read from the row's D0.
    uint32_t row_state(uint32_t row) {
        const StackCall stack;
        const RowResult r = call_row(row, stack);
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        // D0 comes back with the state's two 16-bit halves exchanged; swapping them again restores
        // the state as it is kept in RAM.
        return halves_swapped(r.regs.d[0]);
    }
};

// A ranged number of range m as the game describes it: the mask of m's top
// bit over the seed's high word, folded once when above m, negative when bit 24
// is set (unless unsigned).
DrawOf32 ranged(uint16_t m, bool with_sign = true) {
    return [=](uint32_t s) {
        // Zero has no top bit, so the search below would run k past 0 without finding one.
        if (m == 0) return uint32_t(0);
        int k = 15;
        while (!(m >> k & 1)) k--;
        // For m = 100 the top bit is 6, so the mask is 0xFFFF >> 9 = 0x7F and v runs from 0 to
        // 127.
        uint16_t v = uint16_t((0xFFFF >> (15 - k)) & (s >> 16));
        // One fold is enough, since the mask is below 2 * m. With m = 100, 101 to 127 become 1 to
        // 27, so 27 has two sources: 27 and 127.
        if (int16_t(v) > int16_t(m)) v = uint16_t(v - m);
        // The result stays in the low word: -5 is 0x0000FFFB, which is why the callers compare
        // against a wanted value cut to 16 bits.
        return uint32_t(uint16_t(with_sign && (s >> 24 & 1) ? -v : v));
    };
}

TEST_F(RngKit, MainSeedBeforeLeadsBothRowsToTheWantedState) {
    for (uint32_t row : MAIN_ROWS) {
        for (uint32_t next : {0u, 5u, 0x12345678u, 0x80000000u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(hex(row) + " next " + hex(next));
            hm.put32(RAM_RNG_SEED, seed_main_before(next));
            EXPECT_EQ(row_state(row), next);
            // The state must be stored as well as returned, or the next call would not continue
            // from it.
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), next);
        }
    }
}

TEST_F(RngKit, MainSeedForGivesTheWantedDrawAtAThresholdAndEitherSide) {
    struct Case {
        const char* name;
        DrawOf32 draw;
        std::vector<uint32_t> wants;
    };
    // Each draw reads the state after the step. The wants sit on both sides of a cut and at the
    // ends: scaled to 200, a high word of 0x7FFF gives 99 and 0x8000 gives 100.
    const Case cases[] = {
        {"low byte of the result", [](uint32_t s) { return halves_swapped(s) & 0xFF; }, {0x3F, 0x40, 0x41, 0, 0xFF}},
        {"bits 16-21", [](uint32_t s) { return s >> 16 & 0x3F; }, {0, 0x1F, 0x20, 0x3F}},
        {"high word scaled to 0..199", [](uint32_t s) { return (s >> 16) * 200 >> 16; }, {0, 99, 100, 199}},
        {"bits 16-25 all clear", [](uint32_t s) { return uint32_t((s & 0x03FF0000) == 0); }, {1, 0}},
    };
    for (uint32_t row : MAIN_ROWS) {
        for (const Case& c : cases) {
            for (uint32_t want : c.wants) {
                SCOPED_TRACE(hex(row) + " " + c.name + " " + hex(want));
                hm.put32(RAM_RNG_SEED, seed_main_for(c.draw, want));
                // The draw is applied to the state the row really reached, so a wrong step in the
                // search shows up here.
                EXPECT_EQ(c.draw(row_state(row)), want);
            }
        }
    }
}

TEST_F(RngKit, RangedSeedForGivesTheWantedRangedNumber) {
    struct Case {
        uint16_t m;
        bool with_sign;
        std::vector<int32_t> wants;
    };
    // The wants cover zero, the limit itself, its negative and folded values; the unsigned case
    // has a range whose mask, 0xFF, is wider than 0xF0.
    const Case cases[] = {
        {5, true, {0, 1, 5, -5}},
        {100, true, {99, 100, -100, 27}},
        {1, true, {-1, 0, 1}},
        {0x00F0, false, {0, 0xEF, 0xF0}},
    };
    for (const Case& c : cases) {
        for (int32_t want : c.wants) {
            SCOPED_TRACE("m " + std::to_string(c.m) + " want " + std::to_string(want));
            const uint32_t seed = seed_ranged_for(ranged(c.m, c.with_sign), uint16_t(want));
            hm.put32(SB_RNG2_SEED, seed);
            const int32_t got = c.with_sign ? Obj_RandRange(&ctx, c.m) : Obj_RandRangeU(&ctx, c.m);
            EXPECT_EQ(got, want);
            // A ranged call moves the seed on by exactly one step, which is what makes chained
            // draws predictable.
            EXPECT_EQ(hm.ram32(SB_RNG2_SEED), step_ranged(seed));
        }
    }
}

TEST_F(RngKit, RangedSeedsChainTwoDrawsAndSeedBeforeSetsTheSecond) {
    // Two successive ranged numbers, ranges 12 and 40, found as one packed draw.
    const DrawOf32 pair = [](uint32_t s) { return ranged(12)(s) << 16 | ranged(40)(step_ranged(s)); };
    // The wanted pair packs to 0xFFF40027: -12 as 0xFFF4 above, 39 as 0x27 below.
    hm.put32(SB_RNG2_SEED, seed_ranged_for(pair, uint32_t(uint16_t(-12)) << 16 | 39));
    EXPECT_EQ(Obj_RandRange(&ctx, 12), -12);
    EXPECT_EQ(Obj_RandRange(&ctx, 40), 39);

    for (uint32_t next : {0u, 0x00070000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(hex(next));
        hm.put32(SB_RNG2_SEED, seed_ranged_before(next));
        // The number drawn is ignored; the call is made only to step the seed.
        Obj_RandRangeU(&ctx, 9);
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), next);
    }
}

TEST_F(RngKit, ByteSeedsGiveTheWantedRandomByteAndState) {
    for (uint32_t want : {0u, 0x7Fu, 0x80u, 0xFFu}) {
        SCOPED_TRACE(hex(want));
        // The byte drawn is the high byte of the 16-bit state.
        hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, want));
        EXPECT_EQ(Rng_Mix1D60(&ctx) & 0xFFFF, want);
    }
    for (uint16_t next : {uint16_t(0), uint16_t(1), uint16_t(0x1234), uint16_t(0xFFFF)}) {
        SCOPED_TRACE(hex(next));
        hm.put16(RAM_RNG3_SEED, seed_byte_before(next));
        // With next = 0x1234 the call returns 0x12 and leaves the whole word as the seed.
        EXPECT_EQ(Obj_Next4Way(&ctx) & 0xFFFF, uint32_t(next >> 8));
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), next);
    }
}

TEST(RngKitSearch, ADrawNoStateGivesFailsTheTest) {
    // Each want lies just past what its draw can give: four bits stop at 15, one bit at 1 and a
    // byte at 0xFF. The search must report a failure instead of handing back a useless seed.
    EXPECT_NONFATAL_FAILURE(seed_main_for([](uint32_t s) { return s & 0x0F; }, 16), "no seed gives the draw");
    EXPECT_NONFATAL_FAILURE(seed_ranged_for([](uint32_t s) { return s >> 31; }, 2), "no seed gives the draw");
    EXPECT_NONFATAL_FAILURE(seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, 0x100), "no byte seed");
}

}  // namespace
