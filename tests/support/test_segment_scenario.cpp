// The segment scenario checked with 68k task bodies of its own: the kernel
// keeps a sleeping task parked for its count, a stand-in yields every frame,
// and a body that returns ends its task.
#include "tests/support/segment_scenario.h"

namespace {

using namespace tq_test;

constexpr uint32_t SLEEPER = 0x100000;  // move.l #3,-(a7); sleep; pop; bra back
constexpr uint32_t SLEEP_AT = SLEEPER + 6;
constexpr uint32_t RETURNER = 0x100100;  // yield once, then rts
constexpr uint32_t STAND_IN = 0x100200;

class Scenario : public SegmentScenario {
protected:
    Scenario() {
        hm.poke_rom16(SLEEPER, 0x2F3C);  // move.l #3,-(a7)
        hm.poke_rom32(SLEEPER + 2, 3);
        sleep_at(SLEEP_AT);
        hm.poke_rom16(SLEEP_AT + 4, 0x60F4);  // bra.s SLEEPER
        yield_at(RETURNER);
        hm.poke_rom16(RETURNER + 2, 0x4E75);  // rts
        stand_in_task(STAND_IN);
    }
};

TEST_F(Scenario, TasksStayParkedForTheirWaitsAndAReturnEndsTheTask) {
    start_task(1, SLEEPER);
    start_task(3, RETURNER);
    start_task(5, STAND_IN);
    const std::vector<ScenarioFrame> frames = run(10);
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames_run(), 10u);
    // Each pass of the sleeper sleeps 3 frames: every frame it stands at the
    // pop after the sleep.
    EXPECT_EQ(frames_at(frames, 1, SLEEP_AT + 2), 10u);
    EXPECT_EQ(task_context(hm, 1).regs.a[7], task_stack_top(1) - 12) << "only the current sleep's count";
    EXPECT_EQ(frames_at(frames, 5, STAND_IN + 2), 10u);
    // The returner yields once and ends in the kernel's end-of-task entry.
    EXPECT_EQ(frames[0].resume[3], RETURNER + 2);
    EXPECT_EQ(frames[1].active, 1u << 1 | 1u << 5);
    EXPECT_EQ(first_frame_at(frames, 3, RETURNER + 2), 0);
    EXPECT_EQ(first_frame_at(frames, 3, RETURNER + 2, 1), -1);
    EXPECT_EQ(row_declines(), 0u);
    EXPECT_GT(row_calls(), 2u * 10) << "at least the two interrupt entries a frame";
}

// The sleeper's status counts the frames down: it runs again on the fourth.
TEST_F(Scenario, ASleepOfThreeFramesRunsOnTheFourth) {
    start_task(1, SLEEPER);
    std::vector<ScenarioFrame> frames;
    ASSERT_TRUE(run_until(1, SLEEP_AT + 2, 5, &frames));
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(task_context(hm, 1).status & 0xFFFF, 3u);
    run(2);
    EXPECT_EQ(task_context(hm, 1).status & 0xFFFF, 1u);
    run(1);
    EXPECT_EQ(task_context(hm, 1).status & 0xFFFF, 3u) << "ran and slept again";
}

}  // namespace
