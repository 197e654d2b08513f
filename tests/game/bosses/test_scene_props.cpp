// The timeline scene of the hanging-chain boss's stage: the trigger that
// waits for its timeline position, loads a palette and sets out three props;
// the wait before the game's own code brings the sweepers; the props that
// ride the scrolling ground and topple once the leading sweeper reaches
// them; and the sweepers that cross the screen from their table rows.
#include <vector>

#include "game/bosses/scripted/fn_192954.h"
#include "game/core/nested_call.h"
#include "game/core/obj_common.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t SWEEPER = 0x192ABC;
constexpr uint32_t PROP_FRAME = 0x602EC;
constexpr uint32_t T = obj_addr(4, 1), O = obj_addr(0, 5);

class SceneProps : public ScriptBossTest {
protected:
    SceneProps() {
        put_tile_frame(hm, PROP_FRAME, 0x655, 0x0021);
        put_tile_frame(hm, 0x1C2000, 0x656, 0x0031);
        put_sound_commands(hm, {SOUND_LANDING, SOUND_LANDING + SOUND_ALT_SHIFT});
        hm.put32(SB_RNG2_SEED, 0x0F1E2D3C);
    }
    native_regs_t regs(uint32_t obj) const {
        native_regs_t r = entry_regs();
        r.a[0] = obj;
        return r;
    }
    RowResult run(uint32_t row, uint32_t obj) { return call_row(row, StackCall{}, regs(obj)); }
    int16_t rand_from(uint32_t seed, uint16_t n) {
        hm.put32(SB_RNG2_SEED, seed);
        return Obj_RandRange(&ctx, n);
    }
};

TEST_F(SceneProps, TheTriggerWaitsForTimelinePosition5713) {
    for (const uint16_t pos : {uint16_t(5712), uint16_t(0), uint16_t(0x8000), uint16_t(0xFFFF)}) {
        put_obj(hm, 4, 1, GameObj{}.handler(0x123456).timer(9));
        hm.put16(RAM_TIMELINE_POS, pos);
        hm.put16(CB_SCENE_RAM_LEADER_X, 77);
        const RowResult r = run(CB_SCENE_STATE_TRIGGER, T);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(T).handler(), CB_SCENE_STATE_TRIGGER) << pos;
        EXPECT_TRUE(writes_only(r, {{T, T + 3}}));
        EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, regs(T))));
    }
}

// From 5713 on: the leader's x cleared, 16 colours queued, three props in
// group 0 at (360, 88), (480, 120) and (600, 104), and 300 frames to wait.
TEST_F(SceneProps, TheTriggerQueuesThePaletteAndSetsOutThreeProps) {
    for (const uint16_t pos : {uint16_t(5713), uint16_t(0x7FFF)}) {
        SCOPED_TRACE(pos);
        pool_all_free(hm);
        obj_set_free(hm, 0, 1, false);
        put_obj(hm, 4, 1, GameObj{}.handler(CB_SCENE_STATE_TRIGGER));
        hm.put16(RAM_TIMELINE_POS, pos);
        hm.put16(RAM_TIMELINE_POS + 2, 0xFFFF);
        hm.put16(CB_SCENE_RAM_LEADER_X, 77);
        hm.put16(PAL_QUEUE_COUNT, 3);
        const native_regs_t in = regs(T);
        for (uint32_t a = in.a[7] - 64; a < in.a[7]; a++) hm.put8(a, 0xA5);  // every stack byte must be written
        const RowResult r = call_row(CB_SCENE_STATE_TRIGGER, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(CB_SCENE_RAM_LEADER_X), 0);
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 4);
        EXPECT_EQ(hm.ram16(PAL_QUEUE + 24), 16);
        EXPECT_EQ(hm.ram32(PAL_QUEUE + 26), 0x1E4C0u);
        EXPECT_EQ(hm.ram16(PAL_QUEUE + 30), 0x5E80);
        const uint32_t props[] = {obj_addr(0, 0), obj_addr(0, 2), obj_addr(0, 3)};
        const uint32_t params[] = {0x1680058, 0x1E00078, 0x2580068};
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(obj(props[i]).handler(), CB_SCENE_STATE_PROP);
            EXPECT_EQ(obj(props[i]).param(), params[i]);
            EXPECT_EQ(obj(props[i]).parent(), T);
        }
        EXPECT_EQ(obj(T).timer(), 300);
        EXPECT_EQ(obj(T).handler(), CB_SCENE_STATE_WAIT);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = props[2];
        EXPECT_TRUE(same_regs(r.regs, want));
        // The last spawn call's frame: its saves, return address, handler,
        // first group, group count and parameter.
        std::vector<uint8_t> frame = nested_long_args({in.d[1], in.d[2], in.d[3], in.d[4], in.a[0], in.a[1], in.a[2],
                                                       0x1929D2, CB_SCENE_STATE_PROP, 0x00000001, 0x2580068});
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 44), frame);
    }
    // The props take group 0 only: with it full none is set out, not even in group 1.
    pool_all_free(hm);
    fill_group(0);
    put_obj(hm, 4, 1, GameObj{}.handler(CB_SCENE_STATE_TRIGGER));
    hm.put16(RAM_TIMELINE_POS, 5713);
    hm.put16(RAM_TIMELINE_POS + 2, 0xFFFF);
    const RowResult full = run(CB_SCENE_STATE_TRIGGER, T);
    ASSERT_TRUE(full.done());
    EXPECT_TRUE(group_empty(1));
    EXPECT_EQ(full.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(obj(T).handler(), CB_SCENE_STATE_WAIT);
}

TEST_F(SceneProps, AFullPaletteQueueDropsTheUploadOnly) {
    put_obj(hm, 4, 1, GameObj{}.handler(CB_SCENE_STATE_TRIGGER));
    hm.put16(RAM_TIMELINE_POS, 6000);
    hm.put16(PAL_QUEUE_COUNT, 32);
    ASSERT_TRUE(run(CB_SCENE_STATE_TRIGGER, T).done());
    EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 32);
    EXPECT_EQ(live(0, 1, CB_SCENE_STATE_PROP).size(), 3u);
    EXPECT_EQ(obj(T).handler(), CB_SCENE_STATE_WAIT);
}

TEST_F(SceneProps, TheWaitEndsInTheGamesCode) {
    put_obj(hm, 4, 1, GameObj{}.handler(CB_SCENE_STATE_WAIT).timer(2));
    ASSERT_TRUE(run(CB_SCENE_STATE_WAIT, T).done());
    EXPECT_EQ(obj(T).timer(), 1);
    EXPECT_EQ(obj(T).handler(), CB_SCENE_STATE_WAIT);
    EXPECT_TRUE(declined_clean(run(CB_SCENE_STATE_WAIT, T)));
    put_obj(hm, 4, 1, GameObj{}.handler(CB_SCENE_STATE_WAIT).timer(0));
    EXPECT_TRUE(declined_clean(run(CB_SCENE_STATE_WAIT, T)));
}

TEST_F(SceneProps, APropStartsOnItsParameter) {
    put_obj(hm, 0, 5, GameObj{}.handler(CB_SCENE_STATE_PROP).param(0x1E00078).world_x(fixed(3, 0x4444)).target(5).aux(7));
    const RowResult r = run(CB_SCENE_STATE_PROP, O);
    ASSERT_TRUE(r.done());
    const GameObj p = obj(O);
    EXPECT_EQ(p.handler(), CB_SCENE_STATE_PROP_WAIT);
    EXPECT_EQ(p.frame(), PROP_FRAME);
    EXPECT_EQ(p.world_x(), fixed(480));
    EXPECT_EQ(p.world_y(), fixed(120));
    EXPECT_EQ(p.target(), 0xFFFFFFFFu);
    EXPECT_EQ(p.aux(), 0);
    EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, regs(O))));
}

// A prop rides the ground and stands while the leader's x is below its own;
// level with it or past it, it topples with its sound.
TEST_F(SceneProps, APropToppleOnceTheLeaderHasReachedIt) {
    struct Case {
        int16_t leader, x;
        bool topples;
    } cases[] = {{99, 100, false}, {100, 100, true}, {101, 100, true}, {-1, 100, false}, {0, -5, true}, {-6, -5, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.leader << " " << k.x);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // After the scroll of 1.5 pixels the prop stands at x.
        // Cleared by its start but for what the start sets.
        put_obj(hm, 0, 5,
                GameObj{}.handler(CB_SCENE_STATE_PROP_WAIT).frame(PROP_FRAME).world_x(fixed(k.x + 1, 0x8000)).world_y(fixed(88)).flip(0)
                    .colour(0).zoom_y(0).zoom_x(0));
        hm.put32(O, 0x00ABCDEF);  // whatever +0 holds, the state writes its next one
        hm.put32(RAM_SCROLL_VEL, 0x00018000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00024000);  // the ground scrolls across only
        hm.put16(CB_SCENE_RAM_LEADER_X, uint16_t(k.leader));
        hm.put8(RAM_SND_ALT, k.x < 0);  // the toppling on the left from the other set
        const native_regs_t in = regs(O);
        const RowResult r = call_row(CB_SCENE_STATE_PROP_WAIT, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(O).world_x(), fixed(k.x, 0));
        EXPECT_EQ(obj(O).world_y(), fixed(88));
        EXPECT_EQ(obj(O).pixel_x(), k.x);
        EXPECT_EQ(obj(O).pixel_y(), 88);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>({0x655}));
        EXPECT_EQ(obj(O).handler(), k.topples ? CB_SCENE_STATE_PROP_FALL : CB_SCENE_STATE_PROP_WAIT);
        EXPECT_EQ(played(r), k.topples ? std::vector<uint8_t>({uint8_t(k.x < 0 ? 37 + 83 : 37)}) : std::vector<uint8_t>());
        EXPECT_EQ(r.regs.d[0], (uint32_t(uint16_t(k.x) & 0xFFF) << 16 & 0xFFFF0000u) | uint16_t(k.x));
        EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000u) | 0);
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
    }
}

// A frame too large to draw leaves the frame to the game before the crash
// is heard.
TEST_F(SceneProps, APropThatCannotBeDrawnPlaysNothing) {
    hm.poke_rom32(0x1C0000, 0);
    for (const uint32_t state : {CB_SCENE_STATE_PROP_WAIT, CB_SCENE_STATE_PROP_FALL}) {
        put_obj(hm, 0, 5, GameObj{}.handler(state).frame(0x1C0000).world_x(fixed(100)).world_y(fixed(88)));
        hm.put16(CB_SCENE_RAM_LEADER_X, 200);
        const RowResult r = run(state, O);
        EXPECT_TRUE(declined_clean(r)) << hex(state);
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

// A falling prop drops 2 pixels a frame, shaking sideways, and goes once it
// is below y 375.
TEST_F(SceneProps, AFallingPropShakesDownAndLeavesBelow375) {
    // Seeds whose drawn word ends in binary 100 and 010: a mask one bit
    // wider, or one bit narrower, than range 2's draws otherwise.
    const struct {
        int16_t y;
        uint32_t seed;
    } cases[] = {{100, 0x55AC1234}, {373, 0x55AA1234}, {374, 0x55AC1234}};
    for (const auto& [y, seed] : cases) {
        SCOPED_TRACE(y);
        obj_set_free(hm, 0, 5, false);
        put_obj(hm, 0, 5, GameObj{}.handler(CB_SCENE_STATE_PROP_FALL).frame(PROP_FRAME).world_x(fixed(40, 0x8000)).world_y(fixed(y)));
        hm.put32(RAM_SCROLL_VEL, 0x00010000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00024000);
        hm.put32(SB_RNG2_SEED, seed);
        ASSERT_TRUE(run(CB_SCENE_STATE_PROP_FALL, O).done());
        const int16_t shake = rand_from(seed, 2);
        EXPECT_EQ(obj(O).world_x(), fixed(39, 0x8000));
        EXPECT_EQ(obj(O).world_y(), fixed(y + 2));
        EXPECT_EQ(obj(O).pixel_x(), 39 + shake);
        EXPECT_EQ(obj(O).pixel_y(), y + 2);
        EXPECT_EQ(obj_is_free(hm, 0, 5), y + 2 > 375);
    }
}

// Sweeper rows of 10 bytes: {animation list, dx, dy, timer delta}. Row 0 and
// row 2 differ in every field, and in the type of their lists.
TEST_F(SceneProps, ASweeperStartsFromItsTableRow) {
    constexpr uint32_t LIST0 = 0x1C4000, LIST2 = 0x1C4100;
    hm.poke_rom16(LIST0, 0);
    put_anim_list(hm, LIST0 + 2, {{7, 0x1C2000}, {-1, 0}});
    hm.poke_rom16(LIST2, 8);
    hm.poke_rom32(CB_SCENE_SWEEPER_ROWS, LIST0);
    hm.poke_rom16(CB_SCENE_SWEEPER_ROWS + 4, 30);
    hm.poke_rom16(CB_SCENE_SWEEPER_ROWS + 6, uint16_t(-12));
    hm.poke_rom16(CB_SCENE_SWEEPER_ROWS + 8, 4);
    hm.poke_rom32(CB_SCENE_SWEEPER_ROWS + 20, LIST2);
    hm.poke_rom16(CB_SCENE_SWEEPER_ROWS + 24, uint16_t(-40));
    hm.poke_rom16(CB_SCENE_SWEEPER_ROWS + 26, 9);
    hm.poke_rom16(CB_SCENE_SWEEPER_ROWS + 28, 0xFFFE);
    struct Case {
        uint32_t param;
        uint8_t n;
        int16_t x, y;
        uint16_t delta, type;
        uint32_t a1;
    } cases[] = {
        {0x00000000, 0, 30, 164, 4, 0, LIST0 + 8},
        {0x7F3C0002, 2, -40, 185, 0xFFFE, 8, LIST2 + 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.n));
        put_obj(hm, 0, 5, GameObj{}.handler(SWEEPER).param(k.param).world_x(fixed(9, 9)));
        const native_regs_t in = regs(O);
        const RowResult r = call_row(SWEEPER, StackCall{}, in);
        ASSERT_TRUE(r.done());
        const GameObj s = obj(O);
        EXPECT_EQ(s.handler(), CB_SCENE_STATE_SWEEP);
        EXPECT_EQ(s.colour(), 122);
        EXPECT_EQ(s.player_index(), k.n);
        EXPECT_EQ(s.world_x(), fixed(k.x));
        EXPECT_EQ(s.world_y(), fixed(k.y));
        EXPECT_EQ(s.anim_type(), k.type);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = k.delta;
        want.a[1] = k.a1;
        EXPECT_TRUE(same_regs(r.regs, want));
        if (k.n == 0) {
            EXPECT_EQ(s.anim_timer(), 7 + 4);
        }
    }
    hm.poke_rom16(LIST0, 13);
    put_obj(hm, 0, 5, GameObj{}.handler(SWEEPER).param(0));
    EXPECT_TRUE(declined_clean(run(SWEEPER, O)));
}

// Sweepers move 6 pixels right a frame and go past x 320; only the one of
// row 0 publishes its x.
TEST_F(SceneProps, SweepersCrossAndTheLeaderPublishesItsX) {
    constexpr uint32_t LIST = 0x1C4000;
    hm.poke_rom16(LIST, 0);
    put_anim_list(hm, LIST + 2, {{30, 0x1C2000}, {-1, 0}});
    struct Case {
        uint8_t n;
        int16_t x;
        bool leaves;
    } cases[] = {{0, 100, false}, {0, 314, false}, {0, 315, true}, {3, 200, false}, {1, 400, true},
                 {2, -40, false}};  // signed: left of the screen it is still on its way
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.n) << " " << k.x);
        obj_set_free(hm, 0, 5, false);
        hm.put16(CB_SCENE_RAM_LEADER_X, 0x4444);
        put_obj(hm, 0, 5, GameObj{}.handler(CB_SCENE_STATE_SWEEP).world_x(fixed(k.x, 0x1234)).world_y(fixed(176)).frame(0x1C2000)
                              .player_index(k.n).anim_list(LIST + 2).anim_timer(5).anim_type(0).flip(0).colour(0)
                              .zoom_y(0).zoom_x(0));
        const RowResult r = run(CB_SCENE_STATE_SWEEP, O);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(O).world_x(), fixed(k.x + 6, 0x1234));
        EXPECT_EQ(obj(O).pixel_x(), k.x + 6);
        EXPECT_EQ(obj(O).pixel_y(), 176);
        EXPECT_EQ(obj(O).anim_timer(), 4);
        EXPECT_EQ(hm.ram16(CB_SCENE_RAM_LEADER_X), k.n == 0 ? uint16_t(k.x + 6) : 0x4444);
        EXPECT_EQ(obj_is_free(hm, 0, 5), k.leaves);
        if (!k.leaves) {
            EXPECT_EQ(obj(O).handler(), CB_SCENE_STATE_SWEEP);
        }
    }
    put_obj(hm, 0, 5, GameObj{}.handler(CB_SCENE_STATE_SWEEP).anim_type(13).frame(0x1C2000));
    EXPECT_TRUE(declined_clean(run(CB_SCENE_STATE_SWEEP, O)));
}

}  // namespace
