// The random generator: its step, the seed in work RAM, and the two rows that step it.
#include "game/core/rng.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;

TEST(Rng, StepsFromZeroAndWrapsModulo32Bits) {
    uint32_t x = 0;
    for (uint32_t want : {5u, 40u, 285u, 2000u}) EXPECT_EQ(x = rng_step(x), want);
    EXPECT_EQ(rng_step(0xFFFFFFFF), 0xFFFFFFFEu);
}

class RngRows : public GameTest {};

// Both random rows step the same seed and give the new seed with its halves swapped.
TEST_F(RngRows, EachCallStepsTheSeedInWorkRam) {
    struct Case {
        uint32_t seed, next, d0;
    };
    const Case cases[] = {
        {0, 5, 0x00050000},
        {5, 40, 0x00280000},
        {40, 285, 0x011D0000},
        {285, 2000, 0x07D00000},
        {0xFFFFFFFF, 0xFFFFFFFE, 0xFFFEFFFF},
        {0x12345678, 0x7F6E5D4D, 0x5D4D7F6E},
    };
    for (uint32_t row : {0x001A72u, 0x001D8Au}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(hex(row) + " seed " + hex(c.seed));
            hm.put32(RAM_RNG_SEED, c.seed);
            const StackCall stack;
            const RowResult r = call_row(row, stack);
            ASSERT_TRUE(returned_to_caller(hm, r, stack));
            native_regs_t want = returned_regs(stack);
            want.d[0] = c.d0;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), c.next);
            EXPECT_TRUE(r.mmio.empty());
            if (row == 0x001A72) {
                // The inner call's return address stays below the stack pointer.
                EXPECT_EQ(below_entry_a7(hm, stack, 4), (std::vector<uint8_t>{0x00, 0x00, 0x1A, 0x76}));
                EXPECT_TRUE(writes_only(r, {{RAM_RNG_SEED, RAM_RNG_SEED + 3}, {stack.entry_a7() - 4, stack.entry_a7() - 1}}));
            } else {
                EXPECT_TRUE(writes_only(r, {{RAM_RNG_SEED, RAM_RNG_SEED + 3}}));
            }
        }
    }
}

TEST_F(RngRows, RngNextAndTheRowDrawTheSameSequence) {
    hm.put32(RAM_RNG_SEED, 0xDEADBEEF);
    const uint32_t first = call_row(0x001A72, StackCall{}).regs.d[0];
    const uint32_t second = call_row(0x001D8A, StackCall{}).regs.d[0];
    hm.put32(RAM_RNG_SEED, 0xDEADBEEF);
    enable();
    EXPECT_EQ(Rng_Next(&ctx), first);
    EXPECT_EQ(Rng_Next(&ctx), second);
}

}  // namespace
