// Palette-animation stream starts, the stage scroll with its block streamer,
// and the background step that runs natively.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/seg_0B935A.h"
#include "game/flow/stage_scroll.h"
#include "game/flow/stage_timeline.h"

#include "game/core/palette.h"
#include "native/tq_game_ram.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t SCROLL_STEP = 0x16A3E0, BG_STEP = 0x144BB6, BG_CONTINUE = 0x144CF0;

// ---- stream starts --------------------------------------------------------------

class StreamStart : public GameTest {
protected:
    StreamStart() {
        // Entry i of list A: stream 0x1A0000 + 0x100 i, count 0x10 + i; of list B: 0x1B0000 + ..., 0x20 + i.
        for (uint32_t i = 0; i < 6; i++) {
            hm.poke_rom32(PAL_BANK_TABLE_A + 8 * i, 0x1A0000 + 0x100 * i);
            hm.poke_rom32(PAL_BANK_TABLE_A + 8 * i + 4, 0x10 + i);
        }
        for (uint32_t i = 0; i < 8; i++) {
            hm.poke_rom32(PAL_BANK_TABLE_B + 8 * i, 0x1B0000 + 0x100 * i);
            hm.poke_rom32(PAL_BANK_TABLE_B + 8 * i + 4, 0x20 + i);
        }
    }
};

TEST_F(StreamStart, StreamsByListAndWrappedNumber) {
    struct Case {
        bool list_b;
        uint32_t n;
        uint32_t index, d0;
    };
    const Case cases[] = {
        {false, 6, 0, 0x00010000},      // 6 mod 6
        {false, 0x10B, 5, 0x00010005},  // only the low byte counts: 11 = 6 + 5
        {false, 0x1F1, 1, 0x00280001},  // all of it: 241 = 40 x 6 + 1
        {true, 9, 1, 0x00010001},
        {true, 0xFE, 6, 0x001F0006},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.n));
        hm.put16(PAL_ANIM_SELECT, 0x5555);
        native_regs_t regs = entry_regs();
        const RowResult r = capture([&] {
            if (k.list_b) Fx_StartB_Regs(&ctx, &regs, k.n);
            else Fx_StartA_Regs(&ctx, &regs, k.n);
        });
        const uint32_t base = k.list_b ? 0x1B0000 : 0x1A0000, count = (k.list_b ? 0x20 : 0x10) + k.index;
        EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), k.list_b ? 1 : 0);
        EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), base + 0x100 * k.index);
        EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), count + 1);
        EXPECT_EQ(regs.a[0], k.list_b ? PAL_BANK_TABLE_B : PAL_BANK_TABLE_A);
        EXPECT_EQ(regs.d[0], k.d0);
        EXPECT_EQ(regs.d[1], count + 1);
        EXPECT_TRUE(writes_only(r, {{PAL_ANIM_PTR, PAL_ANIM_SELECT + 1}}));

        // The plain forms start the same stream.
        hm.put16(PAL_ANIM_SELECT, 0x5555);
        hm.put32(PAL_ANIM_PTR, 0);
        hm.put16(PAL_ANIM_LEFT, 0);
        capture([&] {
            if (k.list_b) Fx_StartB(&ctx, k.n);
            else Fx_StartA(&ctx, k.n);
        });
        EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), k.list_b ? 1 : 0);
        EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), base + 0x100 * k.index);
        EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), count + 1);
    }
}

// An entry without frames leaves a running stream alone; only the mode changes.
TEST_F(StreamStart, AnEntryWithoutFramesWritesOnlyTheMode) {
    hm.poke_rom32(PAL_BANK_TABLE_B + 8 * 2 + 4, 0);
    hm.poke_rom32(PAL_BANK_TABLE_A + 8 * 3 + 4, 0xFFFF0003);
    hm.put32(PAL_ANIM_PTR, 0x00123456);
    hm.put16(PAL_ANIM_LEFT, 7);
    hm.put16(PAL_ANIM_SELECT, 0);
    native_regs_t regs = entry_regs();
    RowResult r = capture([&] { Fx_StartB_Regs(&ctx, &regs, 2); });
    EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 1);
    EXPECT_EQ(regs.d[1], 0u);
    EXPECT_TRUE(writes_only(r, {{PAL_ANIM_SELECT, PAL_ANIM_SELECT + 1}}));
    r = capture([&] { Fx_StartA(&ctx, 3); });
    EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 0);
    EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), 0x00123456u);
    EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), 7);
}

// ---- the scroll step ------------------------------------------------------------

class StageScroll : public GameTest {
protected:
    RowResult step() { return call_row(SCROLL_STEP, StackCall{}); }
    void layer_x(uint32_t n, uint32_t prev_shadow, uint32_t vel) {
        hm.put32(RAM_LAYER_POS + 8 * n, prev_shadow);
        hm.put32(RAM_PF_SCROLL + 8 * n, prev_shadow);
        if (n == 0) hm.put32(RAM_SCROLL_VEL, vel);
        else hm.put32(RAM_LAYER_VEL + 8 * (n - 1), vel);
    }
};

// A step of f frames rules f + 1 frames; a step of 0 frames gives way on the next frame.
TEST_F(StageScroll, ScriptStepsRuleTheirFramesPlusOne) {
    constexpr uint32_t SCRIPT = 0x150000;
    hm.poke_rom32(SCRIPT + 8, 0x00018000);
    hm.poke_rom16(SCRIPT + 12, 0x0100);  // 1/16 pixel: 0x1000 is one
    hm.poke_rom16(SCRIPT + 14, 0);
    hm.poke_rom32(SCRIPT + 16, 0xFFFE0000);
    hm.poke_rom16(SCRIPT + 20, 0xFFFE);
    hm.poke_rom16(SCRIPT + 22, 0x8001);
    hm.put32(RAM_SCROLL_SCRIPT, SCRIPT);
    hm.put16(RAM_SCROLL_SCRIPT_COUNTDOWN, 1);
    struct Frame {
        uint32_t step, vx, vy;
        uint16_t countdown, stop;
    };
    const Frame frames[] = {
        {SCRIPT, 0, 0, 0, 0},
        {SCRIPT + 8, 0x00018000, 0x1000, 0, 0},
        {SCRIPT + 16, 0xFFFE0000, 0xFFFFFFE0, 0x8001, 0xFFFF},
        {SCRIPT + 16, 0xFFFE0000, 0xFFFFFFE0, 0x8001, 0xFFFF},  // ended: the last velocity stays
    };
    uint32_t x = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(hex(f.step));
        const RowResult r = step();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(RAM_SCROLL_SCRIPT), f.step);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL), f.vx);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL_Y), f.vy);
        EXPECT_EQ(hm.ram16(RAM_SCROLL_SCRIPT_COUNTDOWN), f.countdown);
        EXPECT_EQ(hm.ram16(RAM_SCROLL_SCRIPT_STOP), f.stop);
        x += f.vx;
        EXPECT_EQ(hm.ram32(RAM_PF_SCROLL), x);
        EXPECT_EQ(hm.ram32(RAM_LAYER_POS), x);
    }
}

// Layer 0 takes the stage velocity whatever its parallax bit; a parallax layer
// multiplies factor and velocity with their low 8 bits dropped; the others
// move by their own velocity. Each keeps the previous shadow.
TEST_F(StageScroll, LayersMoveByStageOwnOrParallaxVelocity) {
    hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
    hm.put32(RAM_SCROLL_VEL, 0x000180FF);
    hm.put32(RAM_SCROLL_VEL_Y, 0xFFFF0080);
    hm.put8(RAM_LAYER_FLAGS + 0, 0x02);
    hm.put8(RAM_LAYER_FLAGS + 1, 0x02);
    hm.put32(RAM_LAYER_VEL + 0, 0x00010000);  // 1.0
    hm.put32(RAM_LAYER_VEL + 4, 0x00008000);  // 0.5
    hm.put32(RAM_LAYER_VEL + 8, 0x00003000);  // layer 2: its own velocity
    hm.put32(RAM_LAYER_VEL + 12, 0xFFFFF000);
    hm.put8(RAM_LAYER_FLAGS + 3, 0x02);
    hm.put32(RAM_LAYER_VEL + 16, 0xFFFF0000);  // -1.0 of the stage velocity
    hm.put32(RAM_LAYER_VEL + 20, 0);
    for (uint32_t n = 0; n < 4; n++) {
        hm.put32(RAM_LAYER_POS + 8 * n, 0x00100000 * (n + 1));
        hm.put32(RAM_LAYER_POS + 8 * n + 4, 0x00200000 * (n + 1));
        hm.put32(RAM_PF_SCROLL + 8 * n, 0xA0000 + n);
        hm.put32(RAM_PF_SCROLL + 8 * n + 4, 0xB0000 + n);
    }
    ASSERT_TRUE(step().done());
    const uint32_t dx[4] = {0x000180FF, 0x00018000, 0x00003000, 0xFFFE8000};
    const uint32_t dy[4] = {0xFFFF0080, 0xFFFF8000, 0xFFFFF000, 0};
    for (uint32_t n = 0; n < 4; n++) {
        SCOPED_TRACE(n);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_PREV + 8 * n), 0xA0000 + n);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_PREV + 8 * n + 4), 0xB0000 + n);
        EXPECT_EQ(hm.ram32(RAM_LAYER_POS + 8 * n), 0x00100000 * (n + 1) + dx[n]);
        EXPECT_EQ(hm.ram32(RAM_PF_SCROLL + 8 * n), 0x00100000 * (n + 1) + dx[n]);
        EXPECT_EQ(hm.ram32(RAM_LAYER_POS + 8 * n + 4), 0x00200000 * (n + 1) + dy[n]);
        EXPECT_EQ(hm.ram32(RAM_PF_SCROLL + 8 * n + 4), 0x00200000 * (n + 1) + dy[n]);
    }
}

// Block columns stream in at x = 32 + 128k: the one entering on the right
// going forward, the one on the left going back; the limits clamp the whole
// pixel words only.
TEST_F(StageScroll, BlockColumnsStreamAtTheirBoundaries) {
    constexpr uint32_t INDEX = 0x160000, BLOCKS = 0x161000, MAPS = 0x162000;
    // Block number of column j, row r: 16 j + r + 1; its map is one literal cell naming it.
    for (uint32_t j = 0; j < 8; j++)
        for (uint32_t row = 0; row < 4; row++) hm.poke_rom16(INDEX + 8 * j + 2 * row, uint16_t(16 * j + row + 1));
    for (uint32_t e = 0; e < 128; e++) {
        hm.poke_rom32(BLOCKS + 4 * e, MAPS + 16 * e);
        hm.poke_rom_bytes(MAPS + 16 * e, {1, 1, 0, 0});
        hm.poke_rom32(MAPS + 16 * e + 4, 0x00AB0000 | e);
    }
    struct Case {
        const char* name;
        int16_t from;
        int32_t vel;
        int16_t limit;
        int32_t column;  // drawn, -1 none
        uint32_t pos_x;  // position x after the step
        uint32_t n = 2;  // the layer: 0 moves by the stage velocity
    };
    const Case cases[] = {
        {"forward over 32", 31, 0x00020000, 97, 3, 0x00218000},
        {"forward over 160 into slot 0", 159, 0x00020000, 400, 4, 0x00A18000},
        {"back over 160", 161, -0x00020000, 400, 0, 0x009F8000},
        {"back from 100 to 90", 100, -0x000A0000, 400, -1, 0x005A8000},
        {"near the limit", 31, 0x00020000, 96, -1, 0x00218000},
        {"onto the limit", 90, 0x000A0000, 100, -1, 0x00648000},
        {"past the limit", 90, 0x000F0000, 100, -1, 0x00648000},  // clamped, the fraction kept
        {"back to 128", 161, -0x00210000, 400, 0, 0x00808000},
        {"back to 127", 161, -0x00220000, 400, -1, 0x007F8000},
        {"below 0", 5, -0x00080000, 400, -1, 0x00008000},
        {"forward inside a block", 40, 0x00020000, 400, -1, 0x002A8000},
        {"back inside a block", 300, -0x000A0000, 400, -1, 0x01228000},
        // Below 0 already, and no whole pixel moved: not clamped.
        {"still below 0", -5, 0x00004000, 400, -1, 0xFFFBC000},
        // Block numbers below x 32 are negative: the boundary at -96 brings in column 2.
        {"forward over -96", -100, 0x00060000, 400, 2, 0xFFA28000},
        {"layer 0 forward over 32", 31, 0x00020000, 97, 3, 0x00218000, 0},
        {"layer 0 onto the limit", 90, 0x000A0000, 100, -1, 0x00648000, 0},
        {"layer 1 back over 160", 161, -0x00020000, 400, 0, 0x009F8000, 1},
        {"layer 3 forward over 288", 287, 0x00020000, 800, 5, 0x01218000, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const uint32_t N = k.n;
        for (uint32_t a = HW_PF_RAM; a < HW_PF_RAM + 0x4000; a += 4) hm.put32(a, 0);
        hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
        for (uint32_t n = 0; n < 4; n++) {
            hm.put8(RAM_LAYER_FLAGS + n, n == N ? 0x04 : 0);
            if (n < 3) hm.put32(RAM_LAYER_VEL + 8 * n, 0);  // layers 1-3 and the stage stand still
            hm.put32(RAM_LAYER_STREAM + 8 * n, n == N ? INDEX : 0);
            hm.put32(RAM_LAYER_STREAM + 8 * n + 4, n == N ? BLOCKS : 0);
            hm.put16(RAM_LAYER_LIMIT + 2 * n, n == N ? uint16_t(k.limit) : 0);
        }
        hm.put32(RAM_SCROLL_VEL, 0);
        layer_x(N, uint32_t(k.from) << 16 | 0x8000, uint32_t(k.vel));
        const RowResult r = step();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(RAM_LAYER_POS + 8 * N), k.pos_x);
        EXPECT_EQ(hm.ram32(RAM_PF_SCROLL + 8 * N), k.pos_x);
        // Only the layer's own playfield is drawn into.
        bool any = false, elsewhere = false;
        for (uint32_t a = HW_PF_RAM; a < HW_PF_RAM + 0x4000; a += 4) {
            const bool own = (a - HW_PF_RAM) / 0x1000 == N;
            (own ? any : elsewhere) |= hm.ram32(a) != 0;
        }
        EXPECT_FALSE(elsewhere);
        EXPECT_EQ(any, k.column >= 0);
        if (k.column < 0) continue;
        for (uint32_t row = 0; row < 4; row++) {
            const uint32_t cell = HW_PF_RAM + 0x1000 * N + (uint32_t(k.column) & 3) * 32 + 0x400 * row;
            EXPECT_EQ(hm.ram32(cell), 0x00AB0000u | (16 * uint32_t(k.column) + row + 1)) << row;
        }
    }
}

// ---- the background step ----------------------------------------------------------

class StageBg : public GameTest {
protected:
    static constexpr uint32_t LIMIT = 0x40BC00, STOP = 0x40BC04, MARKS = 0x40BC10;
    StageBg() {
        hm.put32(BG_ROUTINE, 0x1458D0);
        hm.put32(INTRO_EVENT_AT, LIMIT);
        hm.put16(LIMIT, 200);
        hm.put32(BG_STOP_X, STOP);
        hm.put32(STOP, 0x01000000);
        hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
        // Marks at x 40.0, 50.0 and 60.0; the current one is 50.0.
        for (uint32_t i = 0; i < 3; i++) hm.put32(MARKS + 6 * i, (40 + 10 * i) << 16);
        hm.put32(INTRO_BRIGHT_AT, MARKS + 6);
        hm.put32(RAM_SCROLL_VEL, 0x00020000);
    }
    RowResult bg() { return call_row(BG_STEP, entry_regs()); }
};

TEST_F(StageBg, DeclinesOutsideItsPhasesAndRoutine) {
    struct Case {
        const char* name;
        uint16_t phase;
        uint32_t routine;
        uint32_t stop;
    };
    const Case cases[] = {
        {"phase 63", 63, 0x1458D0, 0x01000000},
        {"another background", 64, 0x1458D2, 0x01000000},
        {"phase at its limit", 200, 0x1458D0, 0x01000000},
        {"at the stop position", 64, 0x1458D0, 0x00020000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        hm.put16(RAM_BG_PHASE, k.phase);
        hm.put32(BG_ROUTINE, k.routine);
        hm.put32(STOP, k.stop);
        EXPECT_TRUE(declined_clean(bg()));
    }
}

TEST_F(StageBg, FrozenItDoesNothing) {
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_FROZEN);
    hm.put16(RAM_BG_PHASE, 10);
    const RowResult r = bg();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, BG_CONTINUE);
    EXPECT_TRUE(r.ram.empty());
}

// From phase 64 it scrolls, follows the marks either way and counts the phase on.
TEST_F(StageBg, ScrollsFollowsTheMarksAndCountsThePhase) {
    struct Case {
        const char* name;
        uint32_t from;
        int32_t vel;
        uint32_t mark;
    };
    const Case cases[] = {
        {"onto the next mark", 0x00300000, 0x00020000, MARKS + 12},
        {"short of it", 0x002F0000, 0x00010000, MARKS + 6},
        {"back past the previous", 0x00290000, -0x00020000, MARKS},
        {"back onto the previous", 0x00290000, -0x00010000, MARKS + 6},
        {"on from the mark", 0x00320000, 0x00020000, MARKS + 6},
        {"back from the previous", 0x00280000, -0x00020000, MARKS},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        hm.put16(RAM_BG_PHASE, 64);
        hm.put32(INTRO_BRIGHT_AT, MARKS + 6);
        hm.put32(RAM_LAYER_POS, k.from);
        hm.put32(RAM_PF_SCROLL, k.from);
        hm.put32(RAM_SCROLL_VEL, uint32_t(k.vel));
        const RowResult r = bg();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, BG_CONTINUE);
        EXPECT_EQ(hm.ram32(RAM_PF_SCROLL), k.from + uint32_t(k.vel));
        EXPECT_EQ(hm.ram32(INTRO_BRIGHT_AT), k.mark);
        EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 65);
    }
}

// Steps 1 and 0x41 of every 128 phases start the band's two ramps, there and back.
TEST_F(StageBg, PhaseStepsOneAnd0x41RampTheBandThereAndBack) {
    hm.poke_rom32(0x146244, 0x00102030);  // the band's first colour
    hm.poke_rom32(0x1462C4, 0x00405060);  // and where it goes
    hm.poke_rom32(0x1462B8, 0x00708090);  // the first of the three highlights
    hm.poke_rom32(0x146338, 0x00A0B0C0);
    struct Case {
        uint16_t phase;
        bool ramps, back;
        int16_t frames;
    };
    const Case cases[] = {{129, true, false, 48}, {65, true, true, 64}, {193, true, true, 64},
                          {66, false, false, 0}, {128, false, false, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.phase);
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        hm.put16(RAM_BG_PHASE, k.phase);
        ASSERT_TRUE(bg().done());
        if (!k.ramps) {
            EXPECT_TRUE(ramp_slots(hm).empty());
            continue;
        }
        const uint16_t frames = uint16_t(k.frames);
        EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 16, frames, 0x1B00}, {1, 3, frames, 0x1B74}}));
        const int16_t d = int16_t((k.back ? -0x3000 : 0x3000) / k.frames);
        EXPECT_EQ(ramp_colour(hm, 0, 0), k.back ? (RampColour{0x4000, 0x5000, 0x6000, d, d, d})
                                                : (RampColour{0x1000, 0x2000, 0x3000, d, d, d}));
        EXPECT_EQ(ramp_colour(hm, 1, 0), k.back ? (RampColour{0xA000, 0xB000, 0xC000, d, d, d})
                                                : (RampColour{0x7000, 0x8000, 0x9000, d, d, d}));
        EXPECT_EQ(hm.ram16(RAM_BG_PHASE), k.phase + 1);
    }
}

// Steps 0x11 and 0x51 of every 128 phases fade the sky and the four glows to the
// fixed palette and back over 48 frames (the fade that ends each frame).
TEST_F(StageBg, PhaseSteps0x11And0x51FadeTheSkyAndGlows) {
    hm.poke_rom32(0x2131C, 0x00112233);   // the sky's first colour
    hm.poke_rom32(0x00190E, 0x00445566);  // the fixed palette's
    for (const auto& [phase, back] : {std::pair{uint16_t(0x91), false}, std::pair{uint16_t(0x51), true}}) {
        SCOPED_TRACE(phase);
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        hm.put16(RAM_BG_PHASE, phase);
        ASSERT_TRUE(bg().done());
        EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 7, 48, 0x18DC},
                                                         {1, 3, 48, 0x77F4},
                                                         {2, 3, 48, 0x45F4},
                                                         {3, 3, 48, 0x40F4},
                                                         {4, 3, 48, 0x4174}}));
        EXPECT_EQ(ramp_colour(hm, 0, 0).r, back ? 0x4400 : 0x1100);
        EXPECT_EQ(ramp_colour(hm, 0, 0).step_r, int16_t((back ? 0x1100 - 0x4400 : 0x4400 - 0x1100) / 48));
    }
}

}  // namespace
