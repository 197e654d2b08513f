// The held-button value adjust through its row: the press, the rest, the
// repeat and the fast repeat, which button wins, the clamp and what the
// routine leaves in its registers and below its caller's stack.
#include "game/bosses/hand_coded_1/fn_19FFF0.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t ADJUST = 0x19FFF0;
// Active low: a held button reads 0.
constexpr uint16_t NONE = 0xFFFF, RIGHT = 0xFFF7, LEFT = 0xFFFB, BOTH = 0xFFF3;

class ValueAdjust : public GameTest {
protected:
    // The order of the words is the routine's argument order: buttons, value, minimum, maximum,
    // step. Each is passed as a 16-bit word, the signed ones by their bit pattern.
    static StackCall args(uint16_t buttons, int16_t value, int16_t lo, int16_t hi, int16_t step) {
        StackCall s;
        s.word(buttons).word(uint16_t(value)).word(uint16_t(lo)).word(uint16_t(hi)).word(uint16_t(step));
        return s;
    }
};

// The counter picks the action: 0 steps once, 1 to 20 rest, 21 to 119 step once a call, and 120 or
// more takes ten steps. Below 120 a held button also adds 1 to it. With step 3 and a counter of
// 120, right takes 9 to 39.
TEST_F(ValueAdjust, PressRestRepeatAndFastRepeatFollowTheHoldCounter) {
    struct Case {
        const char* what;
        int16_t held;
        uint16_t buttons;
        int16_t value, lo, hi, step;
        int16_t after, held_after;
    } cases[] = {
        {"nothing held clears the counter", 57, NONE, 9, 0, 99, 3, 9, 0},
        {"a fresh press of right steps up at once", 0, RIGHT, 9, 0, 99, 3, 12, 1},
        {"a fresh press of left steps down", 0, LEFT, 9, 0, 99, 3, 6, 1},
        {"only bits 2 and 3 count", 0, uint16_t(RIGHT & 0x000F), 9, 0, 99, 3, 12, 1},
        {"other bits held with bits 2 and 3 released count as nothing", 57, 0x000C, 9, 0, 99, 3, 9, 0},
        {"held: the first call of the rest", 1, RIGHT, 9, 0, 99, 3, 9, 2},
        {"held: the last call of the rest", 20, RIGHT, 9, 0, 99, 3, 9, 21},
        {"held: one step a call after the rest", 21, RIGHT, 9, 0, 99, 3, 12, 22},
        {"held: the last single step", 119, LEFT, 50, 0, 99, 3, 47, 120},
        {"held: ten steps a call from 120 on", 120, RIGHT, 9, 0, 99, 3, 39, 120},
        {"a counter above 120 takes ten steps and is left as it is", 300, LEFT, 50, 0, 99, 3, 20, 300},
        {"both held: right wins", 0, BOTH, 9, 0, 99, 3, 12, 1},
        {"a counter below 0 counts up without a step", -5, RIGHT, 9, 0, 99, 3, 9, -4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The counter lives in RAM between calls, so setting it here puts the routine at any point
        // of a hold without the calls before it.
        hm.put16(RAM_HOLD_REPEAT, uint16_t(k.held));
        const RowResult r = call_row(ADJUST, args(k.buttons, k.value, k.lo, k.hi, k.step));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(int16_t(r.regs.d[0]), k.after);
        EXPECT_EQ(int16_t(hm.ram16(RAM_HOLD_REPEAT)), k.held_after);
    }
}

// The maximum is applied before the minimum: with limits 10 and 5, 7 + 1 is cut to 5 and then
// raised to 10. The addition wraps as a 16-bit word, so 32767 + 1 becomes -32768 and ends at the
// minimum 0.
TEST_F(ValueAdjust, EveryStepIsClampedToTheLimitsAsSignedWords) {
    struct Case {
        const char* what;
        int16_t held;
        uint16_t buttons;
        int16_t value, lo, hi, step, after;
    } cases[] = {
        {"up to the maximum", 0, RIGHT, 14, 0, 15, 1, 15},
        {"at the maximum", 0, RIGHT, 15, 0, 15, 1, 15},
        {"ten steps stop at the maximum", 120, RIGHT, 8, 0, 15, 1, 15},
        {"ten steps stop at the minimum", 120, LEFT, 8, 0, 15, 1, 0},
        {"below the minimum", 0, LEFT, 1, 0, 15, 2, 0},
        {"negative limits", 0, LEFT, -3, -10, -2, 4, -7},
        {"a value beyond the maximum comes back to it", 0, LEFT, 40, 0, 15, 1, 15},
        {"a sum past 32767 wraps below the minimum", 0, RIGHT, 32767, 0, 32767, 1, 0},
        {"right with a negative step walks down to the minimum", 120, RIGHT, 12, -20, 13, -5, -20},
        {"a minimum above the maximum wins", 0, RIGHT, 7, 10, 5, 1, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A counter of 0 gives one step and 120 gives ten, so the cases reach the limits both
        // ways.
        hm.put16(RAM_HOLD_REPEAT, uint16_t(k.held));
        const RowResult r = call_row(ADJUST, args(k.buttons, k.value, k.lo, k.hi, k.step));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(int16_t(r.regs.d[0]), k.after);
    }
}

TEST_F(ValueAdjust, APressThenHoldingSteps1Then0For20CallsThen1ACallThen10) {
    hm.put16(RAM_HOLD_REPEAT, 0);
    std::vector<int16_t> steps;
    int16_t value = 0;
    for (int call = 1; call <= 125; call++) {
        // The value climbs to 150 at most (1 + 99 + 50), far inside the limits, so clamping cannot
        // hide a step.
        const RowResult r = call_row(ADJUST, args(RIGHT, value, -30000, 30000, 1));
        ASSERT_TRUE(r.done());
        steps.push_back(int16_t(int16_t(r.regs.d[0]) - value));
        value = int16_t(r.regs.d[0]);
    }
    std::vector<int16_t> want(125, 1);
    // Index i is call i + 1. Calls 2 to 21 find the counter at 1 to 20 and do not step.
    for (int i = 1; i <= 20; i++) want[size_t(i)] = 0;
    // Calls 121 to 125 find the counter at 120, where it stays, and take ten steps each.
    for (size_t i = 120; i < 125; i++) want[i] = 10;
    EXPECT_EQ(steps, want);
    EXPECT_EQ(hm.ram16(RAM_HOLD_REPEAT), 120);
}

TEST_F(ValueAdjust, TheNewValueGoesToTheLowWordsOfD0AndD1AndD3ToD5AreSavedBelowTheStack) {
    hm.put16(RAM_HOLD_REPEAT, 0);
    native_regs_t in = entry_regs();
    const StackCall s = args(RIGHT, 5, 0, 15, 2);
    const RowResult r = call_row(ADJUST, s, in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(returned_to_caller(hm, r, s));
    native_regs_t want = returned_regs(s, in);
    // 5 + 2 is 7, within the limits. Just the low words change, so callers get their own high
    // words back in d0 and d1.
    want.d[0] = (in.d[0] & 0xFFFF0000) | 7;
    want.d[1] = (in.d[1] & 0xFFFF0000) | 7;
    // a0 is not preserved: it comes back holding the counter's address.
    want.a[0] = RAM_HOLD_REPEAT;
    EXPECT_TRUE(same_regs(r.regs, want));
    std::vector<uint8_t> saved;
    // Builds the 12 saved bytes in memory order, d3 at the lowest address and the high byte of
    // each register first.
    for (uint32_t v : {in.d[3], in.d[4], in.d[5]})
        for (int b = 3; b >= 0; b--) saved.push_back(uint8_t(v >> (8 * b)));
    EXPECT_EQ(below_entry_a7(hm, s, 12), saved);
    // Beyond the counter's two bytes and the 12 bytes of saved registers nothing may be written.
    EXPECT_TRUE(writes_only(r, {{RAM_HOLD_REPEAT, RAM_HOLD_REPEAT + 1}, {s.entry_a7() - 12, s.entry_a7() - 1}}));
}

}  // namespace
