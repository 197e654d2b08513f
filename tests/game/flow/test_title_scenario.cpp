// One attract cycle of the boot and title flow for each region word, run
// frame by frame under the kernel with the title background task beside it:
// how long each screen lasts, what differs by region and what the screens
// show.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/seg_0B8404.h"
#include "game/flow/seg_0B935A.h"
#include "game/objects/objects_ram.h"
#include "tests/support/game_views.h"
#include "tests/support/segment_scenario.h"
#include "title_fixture.h"

namespace {

using namespace title_test;

constexpr uint32_t FLOW = 1, BACKGROUND = 2;
constexpr uint32_t DEMO_TASKS[] = {0x144B60, 0x0C63E8, 0x0C6A64, 0x13F2C6, 0x010488, 0x010502};
constexpr uint32_t DEMO_SLOTS = 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6 | 1u << 14;

// Where task 1 stands after a frame, and for how many frames of a cycle.
enum : uint32_t {
    TITLE = 0x0B8A44,
    TITLE_TEXTS = 0x0B8AD6,
};
// Where task 2 stands while the intro runs.
// The phase at which the test plays the game code that ends the intro.
constexpr uint16_t INTRO_ENDS_AT = 40;

class TitleScenario : public SegmentScenario {
protected:
    void build(uint16_t region) {
        title_rom(hm, region);
        pool_all_free(hm);
        sleeps_at({0x0B86A0, 0x0B8984, 0x0B89A8, 0x0B89D4, 0x0B89E4, 0x0B8A22, 0x0B8A42, 0x0B8AD4, 0x0B8E8A,
                   0x0B8EAE, 0x0B8ED2, 0x0B8F1C, 0x0B9388});
        yields_at({0x0B8408, 0x0B8F88, 0x0B9060, 0x0B93E4, 0x0B9496, 0x0B956A, 0x0B958A, 0x0B9630, 0x0B967E});
        for (uint32_t t : DEMO_TASKS) stand_in_task(t);
        // An intro of two events, two brightness steps and the pulsing program.
        rom_timed_longs(hm, INTRO_EVENTS, {{5, 0x0B9F4A}, {5, 0x0B9E80}, {NEVER, 0}});
        rom_timed_words(hm, INTRO_BRIGHTNESS, {{0, 3}, {20, 8}, {NEVER, 0}});
        rom_timed_longs(hm, INTRO_PROGRAMS, {{0, 0x0B984A}, {NEVER, 0}});
        start_task(FLOW, 0x0B8404);
    }

    // The game code that ends the intro, played once the intro has run a while.
    void end_intro(uint32_t) {
        const uint32_t active = hm.ram32(KERN_ACTIVE);
        if (!(active & 1u << BACKGROUND) || task_context(hm, BACKGROUND).pc != INTRO_FRAME) return;
        if (hm.ram16(RAM_BG_PHASE) == INTRO_ENDS_AT) hm.put16(INTRO_DONE, 1);
    }

    std::vector<ScenarioFrame> frames;

    bool until(uint32_t pc, uint32_t cap = 6000) {
        return run_until(FLOW, pc, cap, &frames, [this](uint32_t f) { end_intro(f); });
    }
};

struct Screen {
    uint32_t pc, frames;
};

struct RegionCase {
    uint16_t region;
    bool notice, picture;
    uint32_t notice_cell;
    const char* notice_line;
    uint32_t notice_lines;
    const char* title;
};

class TitleCycle : public TitleScenario, public testing::WithParamInterface<RegionCase> {};

TEST_P(TitleCycle, ScreensLastTheirFramesAndShowTheirTexts) {
    const RegionCase rc = GetParam();
    build(rc.region);

    // Entry and loop head, then the notice on the first pass only.
    ASSERT_TRUE(until(TITLE_NOTICE_ONCE));
    EXPECT_EQ(frames.size(), 1u);
    ASSERT_TRUE(until(rc.notice ? TITLE_NOTICE_WOKEN : TITLE_LOGO_DRAW));
    EXPECT_EQ(frames.size(), 2u);
    if (rc.notice) {
        for (uint32_t i = 0; i < rc.notice_lines; i++)
            EXPECT_EQ(text_at(hm, rc.notice_cell + 0x100 * i), rc.notice_line + std::to_string(i)) << i;
        EXPECT_EQ(text_at(hm, rc.notice_cell + 0x100 * rc.notice_lines), "");
        EXPECT_EQ(hm.ram8(rc.notice_cell), 14) << "colour 7";
    } else {
        EXPECT_EQ(text_at(hm, 0x61C18C), "");
        EXPECT_EQ(text_at(hm, 0x61C28C), "");
    }

    // The logo fades in over 60 frames and is drawn two frames later.
    ASSERT_TRUE(until(TITLE_LOGO_FADE_OUT));
    EXPECT_EQ(hm.ram32(0x610118), LOGO_CELL_VALUE);
    ASSERT_FALSE(ramp_slots(hm).empty());
    EXPECT_EQ(ramp_slots(hm).front(), (RampSlot{0, 32, 60, 0x700}));

    if (rc.picture) {
        ASSERT_TRUE(until(TITLE_PICTURE_WOKEN));
        EXPECT_EQ(hm.ram32(HW_PF1), REGION2_CELL_VALUE);
    }
    ASSERT_TRUE(until(TITLE));
    EXPECT_EQ(hm.ram32(HW_PF1), 0u) << "the layers are cleared for the title";
    EXPECT_TRUE(frames.back().active & 1u << BACKGROUND) << "the title background runs in slot 2";

    ASSERT_TRUE(until(TITLE_TEXTS));
    EXPECT_EQ(text_at(hm, 0x61CC84), rc.title);
    EXPECT_EQ(text_at(hm, 0x61CD04), "LINE2");
    EXPECT_FALSE(frames.back().active & 1u << BACKGROUND) << "the title background ended after its banner";
    EXPECT_EQ(text_at(hm, 0x61C63E), rc.region == 1 ? "" : "REGION");

    ASSERT_TRUE(until(TITLE_CAPTION1));
    EXPECT_EQ(frames.back().active & DEMO_SLOTS, DEMO_SLOTS) << "the demo's tasks run";
    EXPECT_EQ(hm.ram8(RAM_AUTOPILOT), 0x81);
    ASSERT_TRUE(until(TITLE_SCORES_WAIT));
    EXPECT_EQ(text_at(hm, 0x61C71C), "......") << "the last caption of the last round";
    EXPECT_TRUE(hm.ram8(RAM_SYS_FLAGS) & 0x02) << "paused at the end of the demo";

    // Back at the loop head, the demo's tasks gone; the second pass goes
    // straight to the logo.
    const size_t cycle_start = 0;
    ASSERT_TRUE(until(TITLE_NOTICE_ONCE));
    const size_t second = frames.size() - 1;
    EXPECT_EQ(frames.back().active, 1u << FLOW);
    EXPECT_FALSE(hm.ram8(RAM_SYS_FLAGS) & 0x02);
    ASSERT_TRUE(until(TITLE_LOGO_DRAW, 1));

    const std::vector<ScenarioFrame> cycle(frames.begin() + long(cycle_start), frames.begin() + long(second));
    const Screen screens[] = {
        {TITLE_NOTICE_ONCE, 1},           {TITLE_NOTICE_WOKEN, rc.notice ? 180u : 0u},
        {TITLE_LOGO_DRAW, 2},   {TITLE_LOGO_FADE_OUT, 120},
        {TITLE_LOGO_CLEAR, 60}, {TITLE_LOGO_END, 60},
        {TITLE_PICTURE_WOKEN, rc.picture ? 120u : 0u},
        {TITLE, 3136},       {TITLE_TEXTS, 300},
        {TITLE_SETUP_GLINT, 1},     {TITLE_CAPTION1, 13 * 30},
        {TITLE_CAPTION2, 13 * 30}, {TITLE_CAPTION3, 13 * 30},
        {TITLE_CAPTION4, 13 * 30}, {TITLE_SCORES_WAIT, 300},
    };
    uint32_t total = 0;
    for (const Screen& s : screens) {
        EXPECT_EQ(frames_at(cycle, FLOW, s.pc), s.frames) << hex(s.pc);
        total += s.frames;
    }
    EXPECT_EQ(cycle.size(), total) << "no frame outside the screens";
    EXPECT_EQ(frames_at(frames, FLOW, TITLE_NOTICE_WOKEN), rc.notice ? 180u : 0u) << "the notice runs on the first pass only";

    // Every row met, the kernel's and the segments', ran natively.
    EXPECT_EQ(row_declines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, TitleCycle,
    testing::Values(RegionCase{0, true, false, 0x61C28C, "NOTICE ", 10, "TITLE"},
                    RegionCase{1, true, false, 0x61C28C, "NOTICE ", 10, "TITLE"},
                    RegionCase{2, true, true, 0x61C18C, "R2 NOTICE ", 12, "TITLE R2"},
                    RegionCase{3, false, false, 0, "", 0, "TITLE R3"}),
    [](const testing::TestParamInfo<RegionCase>& i) { return "Region" + std::to_string(i.param.region); });

}  // namespace
