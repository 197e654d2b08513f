// The riding guns, the burst emitter and the scrolling decoration through
// their rows: launch, the rank-timed fire and its interval past rank 384, the
// firing time, the parent's stop bit, the bursts and their budget.
#include <vector>

#include "game/bosses/scripted/obj_183CBA.h"
#include "game/bosses/scripted/obj_19090C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/ram.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t LAUNCH_A = 0x183CBA, FIRING_A = 0x183CF6, END_A = 0x183DA6;
constexpr uint32_t FIRING_B = 0x183F18, END_B = 0x183FB0;
constexpr uint32_t BURST_START = 0x185EB2;
constexpr uint32_t AIMED_SHOT = 0x18415A;
constexpr uint32_t BURST_PARAMS = 0x185F22;

constexpr uint32_t G = obj_addr(5, 0);
constexpr uint32_t COMPANION = obj_addr(4, 3);

class GunsAndBursts : public ScriptEnemyTest {
protected:
    GunsAndBursts() {
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(BURST_PARAMS + 4 * i, 0xA0B00000 + 0x111 * i);
        aim_ahead();
    }
    // The target's aim point (+24, +16 from its corner) straight right of (100, 50): angle 0.
    void aim_ahead() {
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
        hm.put16(PLAYER_RECS[0] + 20, 176);
        hm.put16(PLAYER_RECS[0] + 24, 34);
    }
    // A firing gun at (100, 50) riding on PARENT (at (100, 50)) with offsets (0, 0).
    void gun(uint32_t state, uint16_t countdown) {
        GameObj g = GameObj{}.handler(state).parent(PARENT).world_x(fixed(100)).world_y(fixed(50)).rel_x(0).rel_y(0);
        g.put<uint32_t>(76, PLAYER_RECS[0]);
        g.put<uint16_t>(100, countdown);
        put_obj(hm, 5, 0, g);
    }
    std::vector<uint32_t> shots() const { return live(9, 2, AIMED_SHOT); }
    void free_groups_9_10() const {
        for (uint32_t g = 9; g <= 10; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, true);
    }
    // Runs the gun G's current state each frame, the game frame counting from
    // 0, until it is freed; the number of frames run.
    uint32_t rows_run(uint32_t max_frames, const std::function<void(uint32_t)>& each) {
        uint32_t frames = 0;
        while (!e_free() && frames < max_frames) {
            hm.put16(RAM_GAME_FRAME, uint16_t(frames));
            EXPECT_TRUE(run_obj(hm.ram32(G), G).done()) << frames;
            each(frames);
            frames++;
        }
        return frames;
    }
};

TEST_F(GunsAndBursts, AGunLaunchesOnlyWithATargetAndWithinBoundsOne) {
    struct Case {
        uint32_t target;
        int8_t dx;
        bool stays;
    } cases[] = {
        {PLAYER_RECS[1], 0, true},   {0, 0, false},          {0x80000000, 0, false},
        {PLAYER_RECS[1], -100, true}, {PLAYER_RECS[1], -101, false},
    };
    for (const uint32_t launch : {LAUNCH_A, CB_CHAIN_SHOT_TIP}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(launch) << " " << hex(k.target) << " " << int(k.dx));
            reset_pool();
            hm.put32(RAM_TARGET_PLAYER, k.target);
            put_obj(hm, 5, 0, GameObj{}.handler(launch).parent(PARENT).param(uint32_t(uint8_t(k.dx)) << 24 | 0x0C0123));
            ASSERT_TRUE(run_obj(launch, G).done());
            EXPECT_EQ(e_free(), !k.stays);
            if (!k.stays) continue;
            const GameObj g = obj(G);
            EXPECT_EQ(g.handler(), launch == LAUNCH_A ? FIRING_A : FIRING_B);
            EXPECT_EQ(g.get<uint32_t>(76), k.target);
            EXPECT_EQ(g.get<uint16_t>(100), 0x0123);
            EXPECT_EQ(g.world_x() >> 16, 100 + k.dx);
            EXPECT_EQ(g.world_y() >> 16, 62);
        }
    }
}

// Gun A: every frame from rank 359 on, else every ((384 - r) x 5) >> 7
// frames; gun B from 342 on, else ((384 - r) x 3) >> 7. (384 - r) is a word
// but the product is not cut to one: past rank 384 the interval is long
// (rank 385: 2559 frames for A, 1535 for B) and never 0.
TEST_F(GunsAndBursts, GunsFireAtRankScaledIntervals) {
    struct Case {
        uint32_t state;
        uint16_t rank, frame;
        int shots;
    } cases[] = {
        {FIRING_A, 128, 20, 2},    {FIRING_A, 128, 21, 0},    {FIRING_A, 128, 25, 0},   {FIRING_A, 359, 7, 2},
        {FIRING_A, 358, 7, 2},     {FIRING_A, 384, 3, 2},     {FIRING_A, 0, 15, 2},     {FIRING_A, 0, 14, 0},
        {FIRING_A, 385, 2559, 2},  {FIRING_A, 385, 2558, 0},  {FIRING_A, 385, 511, 0},
        // 52454 x 5 = 0x4007E: its low word alone would give an interval of 0.
        {FIRING_A, 13466, 2048, 2}, {FIRING_A, 13466, 4, 0},
        {FIRING_B, 128, 18, 1},    {FIRING_B, 128, 19, 0},    {FIRING_B, 342, 5, 1},    {FIRING_B, 341, 5, 1},
        {FIRING_B, 200, 8, 1},     {FIRING_B, 200, 9, 0},     {FIRING_B, 385, 1535, 1}, {FIRING_B, 385, 1534, 0},
        {FIRING_B, 385, 511, 0},
        // 21846 x 3 = 0x10002.
        {FIRING_B, 44074, 512, 1}, {FIRING_B, 44074, 2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.state) << " rank " << k.rank << " frame " << k.frame);
        reset_pool();
        aim_ahead();
        gun(k.state, 30);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        const RowResult r = run_obj(k.state, G);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(shots().size(), uint32_t(k.shots));
        EXPECT_EQ(obj(G).get<uint16_t>(100), 29);
        EXPECT_EQ(obj(G).handler(), k.state);
    }
}

// A firing frame moves the gun onto its parent and aims; gun A fires 5 steps
// either side of the aim, gun B off it by a ranged number of range 8 (-8..8).
// A silent frame leaves the gun where it was.
TEST_F(GunsAndBursts, AFiringFrameFollowsTheParentAndAimsAtTheTarget) {
    hm.put16(RAM_RANK_WORD, 384);
    aim_ahead();
    put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)).aux(0));
    gun(FIRING_A, 30);
    hm.put32(G + 80, uint32_t(fixed(7)));
    hm.put16(G + 22, 0);
    ASSERT_TRUE(run_obj(FIRING_A, G).done());
    EXPECT_EQ(obj(G).world_x() >> 16, 100);
    EXPECT_EQ(obj(G).pixel_x(), 100);
    std::vector<uint32_t> s = shots();
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(obj(s[0]).param(), 251u);
    EXPECT_EQ(obj(s[1]).param(), 5u);
    EXPECT_EQ(obj(s[0]).parent(), G);
    // The shots' groups are 9 and 10: with 9 full both shots take 10.
    reset_pool();
    aim_ahead();
    gun(FIRING_A, 30);
    fill_group(9);
    ASSERT_TRUE(run_obj(FIRING_A, G).done());
    EXPECT_EQ(live(10, 1, AIMED_SHOT).size(), 2u);
    EXPECT_TRUE(group_empty(11));

    for (const int32_t spread : {8, -8, 1, 0}) {
        SCOPED_TRACE(spread);
        reset_pool();
        aim_ahead();
        gun(FIRING_B, 30);
        const bool nine_full = spread == 1;
        if (nine_full) fill_group(9);
        hm.put32(SB_RNG2_SEED, ranged_seed(8, spread));
        ASSERT_TRUE(run_obj(FIRING_B, G).done());
        s = live(nine_full ? 10 : 9, 1, AIMED_SHOT);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_TRUE(group_empty(11));
        EXPECT_EQ(obj(s[0]).param(), uint32_t(uint8_t(spread)));
    }

    hm.put16(RAM_RANK_WORD, 128);
    hm.put16(RAM_GAME_FRAME, 1);
    reset_pool();
    gun(FIRING_A, 30);
    hm.put32(G + 80, uint32_t(fixed(7)));
    ASSERT_TRUE(run_obj(FIRING_A, G).done());
    EXPECT_EQ(obj(G).world_x() >> 16, 7);
}

// Gun B launched with parameter 60 fires for 60 frames and is gone two frames
// later; gun A one frame later.
TEST_F(GunsAndBursts, AGunFiresForItsTimeThenLingersInItsEndState) {
    hm.put16(RAM_RANK_WORD, 384);
    for (const uint32_t launch : {LAUNCH_A, CB_CHAIN_SHOT_TIP}) {
        SCOPED_TRACE(hex(launch));
        reset_pool();
        aim_ahead();
        put_obj(hm, 5, 0, GameObj{}.handler(launch).parent(PARENT).param(60));
        uint32_t fired = 0;
        const uint32_t frames = rows_run(80, [&](uint32_t) {
            fired += uint32_t(shots().size());
            free_groups_9_10();
        });
        const bool a = launch == LAUNCH_A;
        EXPECT_EQ(fired, a ? 120u : 60u);
        EXPECT_EQ(frames, 1 + 60 + (a ? 1u : 2u));
    }
}

TEST_F(GunsAndBursts, BitTwoOfTheParentsFlagsStopsAGunOnTheNextFrame) {
    hm.put16(RAM_RANK_WORD, 384);
    for (const uint32_t state : {FIRING_A, FIRING_B}) {
        SCOPED_TRACE(hex(state));
        reset_pool();
        aim_ahead();
        gun(state, 30);
        hm.put8(PARENT + 35, 0x04);
        ASSERT_TRUE(run_obj(state, G).done());
        EXPECT_TRUE(shots().empty());
        EXPECT_EQ(obj(G).handler(), state == FIRING_A ? END_A : END_B);
        EXPECT_EQ(obj(G).timer(), state == FIRING_A ? 1 : 2);
        EXPECT_EQ(obj(G).get<uint16_t>(100), 30);
    }
}

// At rank 128 a burst comes every 10 frames, 6 in all, the first at once;
// each is four enemies with the ROM's parameters from the last one back.
TEST_F(GunsAndBursts, TheBurstEmitterSpendsItsSixtyFramesInBursts) {
    hm.put16(RAM_RANK_WORD, 128);
    put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100, 0x4000)).world_y(fixed(50, 0x8000)));
    put_obj(hm, 5, 0, GameObj{}.handler(BURST_START).parent(PARENT));
    // The enemies' groups are 9 and 10: two slots left in 9, the other two go to 10.
    for (uint32_t s = 0; s < OBJ_SLOTS - 2; s++) obj_set_free(hm, 9, s, false);
    ASSERT_TRUE(run_obj(BURST_START, G).done());
    EXPECT_EQ(live(10, 1, STATE_LAUNCH).size(), 2u);
    EXPECT_TRUE(group_empty(11));
    const GameObj e = obj(G);
    EXPECT_EQ(e.get<uint16_t>(68), 10);
    EXPECT_EQ(e.get<uint16_t>(72), 60);
    EXPECT_EQ(e.timer(), 10);
    EXPECT_EQ(e.handler(), RIDING_GUNS_STATE_BURSTS);
    EXPECT_EQ(e.world_x(), fixed(100, 0x4000));
    EXPECT_EQ(e.world_y(), fixed(50, 0x8000));
    std::vector<uint32_t> enemies = live(9, 2, STATE_LAUNCH);
    ASSERT_EQ(enemies.size(), 4u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(obj(enemies[i]).param(), 0xA0B00000 + 0x111 * (3 - i)) << i;

    std::vector<uint32_t> burst_frames;
    free_groups_9_10();
    const uint32_t frames = rows_run(100, [&](uint32_t f) {
        const uint32_t n = uint32_t(live(9, 2, STATE_LAUNCH).size());
        if (n > 0) burst_frames.push_back(f);
        EXPECT_TRUE(n == 0 || n == 4) << f;
        free_groups_9_10();
    });
    EXPECT_EQ(burst_frames, (std::vector<uint32_t>{9, 19, 29, 39, 49}));
    EXPECT_EQ(frames, 60u + 1u);

    // The interval by rank: ((384 - r) x 5) >> 7 with (384 - r) a word and
    // the product whole; near the top rank it comes out 0 and becomes 1.
    struct Case {
        uint16_t rank, interval;
    } cases[] = {
        {380, 1}, {384, 1}, {359, 1}, {358, 1}, {333, 1}, {332, 2}, {0, 15}, {385, 2559}, {13466, 2048},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rank);
        reset_pool();
        hm.put16(RAM_RANK_WORD, k.rank);
        put_obj(hm, 5, 0, GameObj{}.handler(BURST_START).parent(PARENT));
        ASSERT_TRUE(run_obj(BURST_START, G).done());
        EXPECT_EQ(obj(G).get<uint16_t>(68), k.interval);
        EXPECT_EQ(obj(G).timer(), k.interval);
    }
}

TEST_F(GunsAndBursts, TheDecorationRunsItsScriptUntilItHasScrolledPastXMinus31) {
    struct Case {
        int16_t x;
        bool gone;
    } cases[] = {{-32, true}, {-31, false}, {200, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        reset_pool();
        put_obj(hm, 4, 3, GameObj{}.handler(0x123456));
        GameObj d = enemy(RIDING_GUNS_STATE_DECORATION, k.x, 60).frame(GRID);
        d.put<uint32_t>(100, COMPANION);
        // A step that ends at once, then one that holds: the walk takes whole entries.
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, 0, 0x0011).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x0077);
        place(d.script_timer(0));
        ASSERT_TRUE(run_obj(RIDING_GUNS_STATE_DECORATION, E).done());
        EXPECT_EQ(e_free(), k.gone);
        EXPECT_EQ(obj_is_free(hm, 4, 3), k.gone);
        if (k.gone) {
            EXPECT_TRUE(drawn_sprites(hm).empty());
            continue;
        }
        EXPECT_EQ(obj(E).speed(), 0x0077);
        EXPECT_EQ(obj(E).pixel_x(), k.x - 16);
        EXPECT_EQ(obj(E).pixel_y(), 60 - 24);
        EXPECT_EQ(obj(E).handler(), RIDING_GUNS_STATE_DECORATION);
        EXPECT_EQ(drawn_sprites(hm).size(), 6u);
        EXPECT_EQ(hazards() + targets(), 0u);
    }
    place(enemy(RIDING_GUNS_STATE_DECORATION, 10, 60));
    ListScript(hm, SCRIPT).op(OP_UNKNOWN, 3);
    EXPECT_TRUE(declined_clean(run_obj(RIDING_GUNS_STATE_DECORATION, E)));
    // So does an animation type the service leaves to the game.
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x0077);
    place(enemy(RIDING_GUNS_STATE_DECORATION, 10, 60).anim_type(13));
    EXPECT_TRUE(declined_clean(run_obj(RIDING_GUNS_STATE_DECORATION, E)));
}

}  // namespace
