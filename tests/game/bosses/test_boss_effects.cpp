// The hit-spark drawer and the hit-point palette fader of the hand-coded
// bosses through their rows.
#include <vector>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/obj_11BF5C.h"
#include "game/core/boss_blocks.h"
#include "game/core/palette.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t SPARK_ANIM = 0x11C2AE;
constexpr uint32_t FADER = 0x11C3A8;
constexpr uint32_t BIG = 0x1E0000, SMALL = 0x1E0100;

// ---- hit-spark drawer -----------------------------------------------------------------------------

class SparkDrawer : public BossTest {
protected:
    static constexpr uint32_t D = obj_addr(4, 0);
    SparkDrawer() {
        put_grid_frame(hm, BIG, 2, 3, 0x0900);  // 32 high, 48 wide
        put_tile_frame(hm, SMALL, 0x0A00);
        put_anim_list(hm, SPARK_ANIM, {{2, BIG}, {1, SMALL}, {0, 0}});
        // 3 right, 2 up; its own cursor fields hold what the last spark left;
        // unflipped and unzoomed, as its start leaves it.
        put_obj(hm, 4, 0,
                GameObj{}.handler(BOSS_FX_SPARK_DRAWER).parent(HEAD).param(0x0003FFFE).anim_list(0x00420000).anim_timer(5).flip(0).zoom_y(0)
                    .zoom_x(0));
        hm.put8(HEAD + 89, 0);  // the boss lives
        HandBossBlock b = block();
        for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, 0);  // no spark yet
        b.write(hm);
    }
};

TEST_F(SparkDrawer, TheStartClearsAllEightSlots) {
    HandBossBlock b = block();
    for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, spark(int(i), 1, 6));
    b.spark_obj(0x1234).write(hm);
    put_obj(hm, 4, 0, GameObj{}.handler(BOSS_SPARKS_STATE_START).parent(HEAD).hp(-1).attack(-1).flip(2).anim_list(0x00060005).anim_timer(9));
    ASSERT_TRUE(call_obj_row(BOSS_SPARKS_STATE_START, D, RegsAfter::kept).done());
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(block().spark_slot(i), 0u) << i;
    EXPECT_EQ(block().spark_obj(), 0x1234u);
    EXPECT_EQ(obj(D).hp(), 0);
    EXPECT_EQ(obj(D).attack(), 0);
    EXPECT_EQ(obj(D).flip(), 0);
    EXPECT_EQ(hm.ram16(D + 58), 0);
    EXPECT_EQ(hm.ram16(D + 62), 0);
    EXPECT_EQ(obj(D).handler(), BOSS_FX_SPARK_DRAWER);
}

TEST_F(SparkDrawer, EachSparkStepsItsOwnAnimationAndIsDrawnCentredOnItsPoint) {
    block()
        .spark_slot(0, spark(10, -20))           // new: the first entry
        .spark_slot(2, spark(-5, 7, 6, 1))       // its last frame shown: ends
        .spark_slot(3, spark(40, 30, 6, 0) | 3)  // second entry, bits 1-0 carried
        .spark_slot(4, spark(1, 2, 12, 0))       // parked on the list's end
        .spark_obj(0x00410060)                   // the word after the slots is no slot
        .write(hm);
    ASSERT_TRUE(call_obj_row(BOSS_FX_SPARK_DRAWER, D, RegsAfter::kept).done());
    const HandBossBlock b = block();
    EXPECT_EQ(b.spark_slot(0), spark(10, -20, 0, 1));
    EXPECT_EQ(b.spark_slot(1), 0u);
    EXPECT_EQ(b.spark_slot(2), 0u) << "a finished spark frees its slot";
    EXPECT_EQ(b.spark_slot(3), spark(40, 30, 6, 1) | 3);
    EXPECT_EQ(b.spark_slot(4), 0u);
    EXPECT_EQ(b.spark_obj(), 0x00410060u);
    const std::vector<SpriteDrawn> d = drawn_sprites(hm);
    ASSERT_EQ(d.size(), 7u);
    // Anchor (120, 100) + offset + the drawer's shift (3, -2) - half the frame.
    EXPECT_EQ(d[0].tile, 0x0900);
    EXPECT_EQ(d[0].x, 120 + 10 + 3 - 24);
    EXPECT_EQ(d[0].y, 100 - 20 - 2 - 16);
    EXPECT_EQ(d[6].tile, 0x0A00);
    EXPECT_EQ(d[6].x, 120 + 40 + 3 - 8);
    EXPECT_EQ(d[6].y, 100 + 30 - 2 - 8);
    EXPECT_EQ(obj(D).handler(), BOSS_FX_SPARK_DRAWER);
}

TEST_F(SparkDrawer, ASparkRunsThroughItsListAndItsSlotIsFreeAgain) {
    block().anchor_x(fix(-3)).write(hm);
    block().spark_slot(5, spark(-20, -100)).write(hm);
    std::vector<uint32_t> slots;
    for (int f = 0; f < 4; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(call_obj_row(BOSS_FX_SPARK_DRAWER, D).done());
        slots.push_back(block().spark_slot(5));
    }
    EXPECT_EQ(slots, (std::vector<uint32_t>{spark(-20, -100, 0, 1), spark(-20, -100, 0, 2), spark(-20, -100, 6, 1), 0}));
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty()) << "nothing left to draw";
}

TEST_F(SparkDrawer, TheDrawerEndsWithTheBossesParts) {
    block().spark_slot(0, spark(1, 1)).write(hm);
    end_parts();
    ASSERT_TRUE(call_obj_row(BOSS_FX_SPARK_DRAWER, D).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_EQ(block().spark_slot(0), spark(1, 1));
}

// ---- palette fader --------------------------------------------------------------------------------

// Full colour i: red 200 + i, green 16, blue 7 i; spent: red 40, green 250 - i, blue 90.
constexpr uint32_t full_colour(uint32_t i) { return (200 + i) << 16 | 16 << 8 | (7 * i & 0xFF); }
constexpr uint32_t spent_colour(uint32_t i) { return 40u << 16 | (250 - i) << 8 | 90; }

class Fader : public BossTest {
protected:
    static constexpr uint32_t F = obj_addr(4, 2);
    Fader() {
        rom_longs(hm, BOSS_FX_PALETTE_FULL, 32, full_colour);
        rom_longs(hm, BOSS_FX_PALETTE_SPENT, 32, spent_colour);
        put_obj(hm, 4, 2, GameObj{}.handler(BOSS_FADER_STATE_START).parent(HEAD));
        EXPECT_TRUE(call_obj_row(BOSS_FADER_STATE_START, F, RegsAfter::kept).done());
    }
    std::vector<uint32_t> colours() const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < 32; i++) out.push_back(block().hp_colour(i));
        return out;
    }
};

TEST_F(Fader, TheStartKeepsTheBossesHitPoints) {
    EXPECT_EQ(obj(F).hp(), fix(3000));
    EXPECT_EQ(obj(F).handler(), FADER);
}

TEST_F(Fader, ColoursBlendFromSpentToFullByHitPointsOverTheStartAndWrapOutsideThem) {
    // Each channel: spent + ((full - spent) x h) >> 8, its low byte, with h = (hp >> 8) / 3000.
    const auto blend = [](uint32_t i, int32_t h) {
        uint32_t out = 0;
        for (const uint32_t s : {16u, 8u, 0u}) {
            const int32_t a = int32_t(full_colour(i) >> s & 0xFF), b = int32_t(spent_colour(i) >> s & 0xFF);
            out |= (uint32_t(b + (((a - b) * h) >> 8)) & 0xFF) << s;
        }
        return out;
    };
    struct Case {
        const char* what;
        int32_t hp;
        int32_t h;
    } cases[] = {
        {"full", fix(3000), 256},
        {"half", fix(1500), 128},
        {"spent", 0, 0},
        {"a third, truncated", fix(1000) + 0x8000, 85},
        {"negative, truncated toward 0", -(fix(1000) + 0x8000), -85},
        {"above the start", fix(6000), 512},
        {"negative", fix(-3000), -256},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        block().hp(k.hp).write(hm);
        hm.put16(PAL_QUEUE_COUNT, 0);
        ASSERT_TRUE(call_obj_row(FADER, F, RegsAfter::kept).done());
        const std::vector<uint32_t> got = colours();
        for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(got[i], blend(i, k.h)) << i;
        EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, RAM_HAND_BOSS.hp_palette, 0x4400}}));
        EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 2);
        EXPECT_EQ(obj(F).handler(), FADER);
    }
    // Spot values: full gives the full palette, spent the spent one; channels wrap past 255.
    block().hp(fix(3000)).write(hm);
    ASSERT_TRUE(call_obj_row(FADER, F).done());
    EXPECT_EQ(block().hp_colour(31), full_colour(31));
    block().hp(0).write(hm);
    ASSERT_TRUE(call_obj_row(FADER, F).done());
    EXPECT_EQ(block().hp_colour(31), spent_colour(31));
    block().hp(fix(6000)).write(hm);
    ASSERT_TRUE(call_obj_row(FADER, F).done());
    EXPECT_EQ(block().hp_colour(0), uint32_t((360 & 0xFF) << 16 | ((2 * 16 - 250) & 0xFF) << 8 | ((0 - 90) & 0xFF)));
}

TEST_F(Fader, AQuotientBeyondAWordLeavesTheShiftedHitPointsAsTheFactor) {
    hm.put32(F + 36, fix(1));
    block().hp(fix(200)).write(hm);  // (200 << 8) / 1 = 51200 does not fit
    ASSERT_TRUE(call_obj_row(FADER, F).done());
    const int32_t h = int16_t(51200);
    const int32_t a = 200, b = 40;
    EXPECT_EQ(block().hp_colour(0) >> 16, uint32_t(b + (((a - b) * h) >> 8)) & 0xFF);
    // Over a start of 2 the quotient 50000 does not fit either: the factor is
    // the low word of the shifted hit points, not of the quotient.
    hm.put32(F + 36, fix(2));
    block().hp(100000 << 8).write(hm);
    ASSERT_TRUE(call_obj_row(FADER, F).done());
    const int32_t h2 = int16_t(100000 & 0xFFFF);
    ASSERT_NE(h2, int16_t(50000));
    EXPECT_EQ(block().hp_colour(0) >> 16, uint32_t(b + (((a - b) * h2) >> 8)) & 0xFF);

    // The start word divides signed: a negative start turns the factor's sign.
    hm.put32(F + 36, uint32_t(fix(-3000)));
    block().hp(fix(1500)).write(hm);
    ASSERT_TRUE(call_obj_row(FADER, F).done());
    EXPECT_EQ(block().hp_colour(0) >> 16, uint32_t(b + (((a - b) * -128) >> 8)) & 0xFF);
}

TEST_F(Fader, AStartOfZeroHitPointsDeclines) {
    hm.put32(F + 36, 0x0000FFFF);  // only the integer word counts
    EXPECT_TRUE(declined_clean(call_obj_row(FADER, F)));
}

TEST_F(Fader, AFullQueueDropsTheUploadButTheColoursAreStillBlended) {
    hm.put16(PAL_QUEUE_COUNT, 32);
    block().hp(0).write(hm);
    ASSERT_TRUE(call_obj_row(FADER, F).done());
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 32);
    EXPECT_EQ(hm.ram32(PAL_QUEUE + 8 * 31 + 2), 0u);
    EXPECT_EQ(block().hp_colour(5), spent_colour(5));
}

TEST_F(Fader, ShutdownUploadsTheSpentPaletteAndEndsTheFader) {
    hm.put32(F + 36, 0);  // no decline: the shutdown comes first
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    hm.put16(PAL_QUEUE_COUNT, 3);
    ASSERT_TRUE(call_obj_row(FADER, F).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
    EXPECT_EQ(pal_uploads(hm).back(), (PalUpload{32, BOSS_FX_PALETTE_SPENT, 0x4400}));
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 4);
    EXPECT_EQ(block().hp_colour(0), 0u);
}

}  // namespace
