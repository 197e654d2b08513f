// The end of a scripted boss: the defeat routine, the parent movers, the
// wreck and the end object.
#include <vector>

#include "game/core/obj_common.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t DEATH_PIECE = 0x179DEE, SMOKE = 0x179ED0;
constexpr uint32_t SET_POS = 0x178AC6, WAIT = 0x17921A, TURN = 0x178C06;
constexpr uint32_t SND_ALT = 0x40B306, SYS_FLAGS = 0x406BB4, RANK_AUX = 0x408886, FOCUS = 0x40B2FA;
constexpr uint32_t SCRIPT = 0x1C8000;

constexpr uint32_t B = obj_addr(2, 0);  // the boss body
constexpr uint32_t O = obj_addr(3, 0);  // the object under test
constexpr uint32_t SHOT = obj_addr(7, 0);

class Defeat : public ScriptBossTest {
protected:
    Defeat() {
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_tile_frame(hm, 0x1C0000, 0x300);
        put_tile_frame(hm, 0x1C0008, 0x301);
    }
    void boss() {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(150, 0x1111)).world_y(fixed(90, 0x2222)));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        ScriptBossBlock::after_reset().place(hm);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
};

// ---- defeat routine ----------------------------------------------------------------

TEST_F(Defeat, TheDefeatPaysTheKillerReportsItAndStartsTheDeath) {
    struct Case {
        uint8_t hit_by, group_flag;
        bool alt;
        uint32_t killer;
        uint32_t piece_group;
        uint8_t sound;
    } cases[] = {
        {1, 0, false, PLAYER_RECS[1], 5, 19},  // a shot: its owner
        {2, 0, true, PLAYER_RECS[0], 5, 102},  // the ship itself
        {0, 1, false, 0, 0, 19},               // nobody; the piece in group 0
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        boss();
        hm.put8(SND_ALT, k.alt ? 1 : 0);
        hm.put32(RANK_AUX, 0x00010000);
        GameObj o = GameObj{}.handler(0x111111).hit_by(k.hit_by).coll_flags(0x10).player_index(k.group_flag);
        o.hit_partner(k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        put_obj(hm, 3, 0, o);
        uint32_t killer = 0xAAAAAAAA, piece = 0;
        const RowResult r = capture([&] { piece = Obj_18BB50R(&ctx, O, &killer); });
        EXPECT_EQ(killer, k.hit_by ? k.killer : 0xAAAAAAAAu);
        EXPECT_EQ(score(0), 1000u + (k.killer == PLAYER_RECS[0] ? 30000 : 0));
        EXPECT_EQ(score(1), 2000u + (k.killer == PLAYER_RECS[1] ? 30000 : 0));
        EXPECT_EQ(hm.ram32(RANK_AUX), 0x00010000u + 76895);
        EXPECT_EQ(block().flags(), SB_FLAG_DEFEAT_REPORTED);
        EXPECT_EQ(block().last_hit_kind(), 0x1000 | k.hit_by);
        EXPECT_EQ(block().last_hitter(), k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        EXPECT_EQ(obj(O).aux() & SBO_DEAD, SBO_DEAD);
        EXPECT_EQ(piece, obj_addr(k.piece_group, 0));
        EXPECT_EQ(live(k.piece_group, 1, DEATH_PIECE), std::vector<uint32_t>{piece});
        EXPECT_EQ(obj(piece).parent(), O);
        EXPECT_EQ(obj(piece).param(), 0u);
        EXPECT_EQ(played(r), std::vector<uint8_t>{k.sound});
    }
    // With no room the piece is the failed spawn's value.
    boss();
    put_obj(hm, 3, 0, GameObj{}.handler(0x111111).player_index(1));
    fill_group(0);
    uint32_t piece = 0;
    capture([&] { piece = Obj_18BB50(&ctx, O); });
    EXPECT_EQ(piece, 0xFFFFFFFFu);
    EXPECT_TRUE(group_empty(1));
}

// ---- parent movers ------------------------------------------------------------------

// Each mover starts at its parent, steps its script and moves the parent by
// the whole pixels the step moved it.
TEST_F(Defeat, MoversCarryTheirParentByWhatTheirScriptMovedThem) {
    struct Mover {
        uint32_t start, tick, script;
    } movers[] = {{0x17933A, 0x179354, SCRIPT}, {0x17AC7E, 0x17ACA2, 0x17ACFA}, {0x17AD18, 0x17AD56, SCRIPT}};
    for (const Mover& m : movers) {
        SCOPED_TRACE(hex(m.start));
        boss();
        // Speed 0x0200 on heading 0: 2 pixels a frame along x, for 3 frames.
        ListScript(hm, m.script).op(TURN, 3, 0, 0).end();
        put_obj(hm, 3, 0, GameObj{}.handler(m.start).parent(B).param(m.script == SCRIPT ? SCRIPT : 0x0200));
        if (m.script == SCRIPT) hm.put16(O + 66, 0x0200);
        ASSERT_TRUE(run_obj(m.start, O).done());
        EXPECT_EQ(obj(O).handler(), m.tick);
        EXPECT_EQ(obj(O).script(), m.script);
        EXPECT_EQ(obj(O).script_timer(), 3);
        EXPECT_EQ(obj(O).speed(), 0x0200);

        for (const int16_t x : {152, 154, 156}) {
            SCOPED_TRACE(x);
            // Something else moved the parent meanwhile: the mover starts from where it is now.
            hm.put16(B + 84, uint16_t(hm.ram16(B + 84) + 1));
            ASSERT_TRUE(run_obj(m.tick, O).done());
            EXPECT_EQ(obj(B).world_pixel_x(), x);
            EXPECT_EQ(obj(B).world_pixel_y(), 90 + (x - 150) / 2);
            EXPECT_EQ(uint16_t(obj(B).world_x()), 0x1111);  // fractions stay the parent's
            // The first two start each step from the parent; the post-defeat one from its own anchor.
            EXPECT_EQ(obj(O).world_pixel_y(), m.start == 0x17AD18 ? 90 : 90 + (x - 150) / 2);
            EXPECT_EQ(obj_is_free(hm, 3, 0), x == 156);
        }
    }
}

TEST_F(Defeat, TheListScriptMoverStopsAtTheEndOfTheFight) {
    boss();
    ListScript(hm, SCRIPT).op(SET_POS, ListScript::FOREVER, 10, 20);
    put_obj(hm, 3, 0, GameObj{}.handler(0x179354).parent(B).script(SCRIPT).script_timer(ListScript::FOREVER));
    hm.put8(SB_FLAGS, SB_FLAG_FIGHT_OVER);
    const RowResult r = run_obj(0x179354, O);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(obj(B).world_pixel_x(), 150);

    // An engine decline declines the mover.
    boss();
    ListScript(hm, SCRIPT).op(0x123456, 5);
    put_obj(hm, 3, 0, GameObj{}.handler(0x179354).parent(B).script(SCRIPT).script_timer(5));
    EXPECT_TRUE(declined_clean(run_obj(0x179354, O)));
}

TEST_F(Defeat, TheFixedScriptMoverReleasesItsParentAtTheEnd) {
    boss();
    ListScript(hm, 0x17ACFA).op(WAIT, 0).end();
    hm.put8(B + 35, 0xC4);
    put_obj(hm, 3, 0, GameObj{}.handler(0x17AC7E).parent(B).param(0x12340100));
    ASSERT_TRUE(run_obj(0x17AC7E, O).done());
    ASSERT_TRUE(run_obj(0x17ACA2, O).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(hm.ram8(B + 35), 0x84);
}

// The post-defeat mover takes the last hit over from the block and names its
// killer, or -1 for nobody.
TEST_F(Defeat, ThePostDefeatMoverTakesOverTheLastHit) {
    struct Case {
        uint16_t kind;
        uint32_t hitter, killer;
    } cases[] = {{0x1001, SHOT, PLAYER_RECS[1]}, {0x0002, PLAYER_RECS[0], PLAYER_RECS[0]}, {0x0000, SHOT, 0xFFFFFFFF}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.kind));
        boss();
        ListScript(hm, SCRIPT).op(WAIT, 9);
        hm.put16(SB_LAST_HIT_KIND, k.kind);
        hm.put32(SB_LAST_HITTER, k.hitter);
        put_obj(hm, 3, 0, GameObj{}.handler(0x17AD18).parent(B).param(SCRIPT));
        ASSERT_TRUE(run_obj(0x17AD18, O).done());
        const GameObj o = obj(O);
        EXPECT_EQ(hm.ram16(O + 52), k.kind);
        EXPECT_EQ(o.hit_partner(), k.hitter);
        EXPECT_EQ(hm.ram32(O + 76), k.killer);
        EXPECT_EQ(uint32_t(o.world_x()), uint32_t(fixed(150, 0x1111)));
        EXPECT_EQ(uint32_t(o.world_y()), uint32_t(fixed(90, 0x2222)));
        EXPECT_EQ(o.script_timer(), 9);
    }
}

// ---- wreck and end object -------------------------------------------------------------

TEST_F(Defeat, TheWreckRidesInTheBodysColourUntilTheBossEnds) {
    boss();
    hm.poke_rom16(0x1C1000, 0);
    put_anim_list(hm, 0x1C1002, {{5, 0x1C0000}, {5, 0x1C0008}});
    GameObj w = GameObj{}.handler(0x17AA2E).parent(B).rel_x(32).rel_y(-8).frame(0x1C0000).anim_list(0x1C1002);
    w.anim_timer(3);
    put_obj(hm, 3, 0, w);
    ASSERT_TRUE(run_obj(0x17AA2E, O).done());
    EXPECT_EQ(obj(O).handler(), 0x17AA36u);

    hm.put8(SB_BODY_COLOUR, 0x2C);
    uint32_t smoke = 0;
    for (uint32_t seed : {0x01234567u, 0x89ABCDEFu, 0x0F1E2D3Cu, 0x55AA55AAu, 0x12121212u, 0x77777777u}) {
        hm.put32(SB_RNG2_SEED, seed);
        const bool smokes = Obj_RandRange(&ctx, 20) == 0;
        hm.put32(SB_RNG2_SEED, seed);
        ASSERT_TRUE(run_obj(0x17AA36, O).done());
        EXPECT_EQ(obj(O).world_pixel_x(), 182);
        EXPECT_EQ(obj(O).world_pixel_y(), 82);
        EXPECT_EQ(obj(O).pixel_x(), 182 - 8);
        EXPECT_EQ(obj(O).colour(), 0x2C);
        smoke += smokes ? 1 : 0;
        EXPECT_EQ(live(5, 2, SMOKE).size(), smoke);
    }
    EXPECT_EQ(obj(O).frame(), 0x1C0008u);

    hm.put16(SB_PHASE, 0xFFFF);
    ASSERT_TRUE(run_obj(0x17AA36, O).done());
    EXPECT_EQ(obj(O).handler(), 0x17AADAu);
    EXPECT_EQ(obj(O).timer(), 1);
    EXPECT_EQ(obj(O).aux() & SBO_DEAD, SBO_DEAD);
    ASSERT_TRUE(run_obj(0x17AADA, O).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
}

TEST_F(Defeat, TheEndObjectClosesTheFightAndSurvivesItsOwnReset) {
    boss();
    hm.put16(B + 22, uint16_t(-20));
    hm.put16(B + 26, 12);
    for (const uint32_t g : {1u, 3u, 4u, 5u, 6u, 8u, 9u, 10u}) put_obj(hm, g, 2, GameObj{}.handler(0x100000 + g));
    put_obj(hm, 0, 0, GameObj{}.handler(0x17AE0A).parent(B));
    hm.put8(SB_FLAGS, 0x80);
    ASSERT_TRUE(run_obj(0x17AE0A, obj_addr(0, 0)).done());
    EXPECT_EQ(hm.ram8(SYS_FLAGS) & 0x08, 0x08);
    EXPECT_EQ(block().flags(), 0x80 | SB_FLAG_END_OBJECT | SB_FLAG_FIGHT_OVER);
    EXPECT_EQ(int16_t(hm.ram16(FOCUS)), 130);
    EXPECT_EQ(int16_t(hm.ram16(FOCUS + 2)), 102);
    for (const uint32_t g : {3u, 4u, 5u, 6u, 9u, 10u}) EXPECT_TRUE(group_empty(g)) << g;
    for (const uint32_t g : {1u, 8u}) EXPECT_FALSE(obj_is_free(hm, g, 2)) << g;
    EXPECT_FALSE(obj_is_free(hm, 2, 0));
    EXPECT_TRUE(obj_is_free(hm, 0, 0));
}

TEST(ScriptBossDefeatRows, EveryStateIsAnObjectRowOfSubsystemTwelve) {
    for (const tq_native_group_t* g : {&tq_rows_obj_17933A, &tq_rows_obj_17AA2E})
        EXPECT_TRUE(rts_group_in_program_table(*g, 12, false)) << g->name;
}

}  // namespace
