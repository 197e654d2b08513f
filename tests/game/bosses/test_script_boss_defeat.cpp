// The end of a scripted boss: the defeat routine, the parent movers, the
// wreck and the end object.
#include <iterator>
#include <vector>

#include "game/bosses/scripted/obj_17AA2E.h"
#include "game/bosses/scripted/obj_18B9CE.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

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
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        hm.put32(RAM_RANK_AUX, 0x00010000);
        GameObj o = GameObj{}.handler(0x111111).hit_by(k.hit_by).coll_flags(0x10).player_index(k.group_flag);
        o.hit_partner(k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        put_obj(hm, 3, 0, o);
        uint32_t killer = 0xAAAAAAAA, piece = 0;
        const RowResult r = capture([&] { piece = Obj_18BB50R(&ctx, O, &killer); });
        EXPECT_EQ(killer, k.hit_by ? k.killer : 0xAAAAAAAAu);
        EXPECT_EQ(score(0), 1000u + (k.killer == PLAYER_RECS[0] ? 30000 : 0));
        EXPECT_EQ(score(1), 2000u + (k.killer == PLAYER_RECS[1] ? 30000 : 0));
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 0x00010000u + 76895);
        EXPECT_EQ(block().flags(), SB_FLAG_DEFEAT_REPORTED);
        EXPECT_EQ(block().last_hit_kind(), 0x1000 | k.hit_by);
        EXPECT_EQ(block().last_hitter(), k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        EXPECT_EQ(obj(O).aux() & SBO_DEAD, SBO_DEAD);
        EXPECT_EQ(piece, obj_addr(k.piece_group, 0));
        EXPECT_EQ(live(k.piece_group, 1, STATE_DEATH_PIECE), std::vector<uint32_t>{piece});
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
    // With group 5 full the piece goes into group 6.
    boss();
    put_obj(hm, 3, 0, GameObj{}.handler(0x111111).player_index(0));
    fill_group(5);
    capture([&] { piece = Obj_18BB50(&ctx, O); });
    EXPECT_EQ(piece, obj_addr(6, 0));
    EXPECT_EQ(live(6, 1, STATE_DEATH_PIECE), std::vector<uint32_t>{piece});
    // Likewise with groups 5 and 6 full: the group after them is not tried.
    boss();
    put_obj(hm, 3, 0, GameObj{}.handler(0x111111).player_index(0));
    fill_group(5);
    fill_group(6);
    capture([&] { piece = Obj_18BB50(&ctx, O); });
    EXPECT_EQ(piece, 0xFFFFFFFFu);
    EXPECT_TRUE(live(7, 1, STATE_DEATH_PIECE).empty());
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
        ListScript(hm, m.script).op(SCRIPT_OP_TURN, 3, 0, 0).end();
        put_obj(hm, 3, 0, GameObj{}.handler(m.start).parent(B).param(m.script == SCRIPT ? SCRIPT : 0x0200).angle(0));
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
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 10, 20);
    put_obj(hm, 3, 0, GameObj{}.handler(0x179354).parent(B).script(SCRIPT).script_timer(ListScript::FOREVER));
    hm.put8(SB_FLAGS, SB_FLAG_FIGHT_OVER);
    const RowResult r = run_obj(0x179354, O);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(obj(B).world_pixel_x(), 150);

    // An engine decline declines each mover.
    for (const uint32_t state : {0x179354u, 0x17ACA2u, 0x17AD56u}) {
        SCOPED_TRACE(hex(state));
        boss();
        ListScript(hm, SCRIPT).op(0x123456, 5);
        put_obj(hm, 3, 0, GameObj{}.handler(state).parent(B).script(SCRIPT).script_timer(5));
        EXPECT_TRUE(declined_clean(run_obj(state, O)));
    }
}

TEST_F(Defeat, TheFixedScriptMoverReleasesItsParentAtTheEnd) {
    boss();
    ListScript(hm, 0x17ACFA).op(SCRIPT_OP_WAIT, 0).end();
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
        ListScript(hm, SCRIPT).op(SCRIPT_OP_WAIT, 9);
        hm.put16(SB_LAST_HIT_KIND, k.kind);
        hm.put32(SB_LAST_HITTER, k.hitter);
        put_obj(hm, 3, 0, GameObj{}.handler(STATE_POST_DEFEAT).parent(B).param(SCRIPT));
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
    put_anim_list(hm, 0x1C1002, {{5, 0x1C0000}, {5, 0x1C0008}, {-1, 0}});
    GameObj w = GameObj{}.handler(0x17AA2E).parent(B).rel_x(32).rel_y(-8).frame(0x1C0000).anim_list(0x1C1002);
    w.anim_timer(3).anim_type(0);
    put_obj(hm, 3, 0, w);
    ASSERT_TRUE(run_obj(0x17AA2E, O).done());
    EXPECT_EQ(obj(O).handler(), STATE_WRECK);

    hm.put8(SB_BODY_COLOUR, 0x2C);
    uint32_t smoke = 0;
    std::vector<uint32_t> seeds;
    for (uint32_t i = 0; i < 120; i++) seeds.push_back(0x01234567u + i * 0x9E3779B9u);
    for (uint32_t seed : seeds) {
        hm.put32(SB_RNG2_SEED, seed);
        const bool smokes = Obj_RandRange(&ctx, 20) == 0;
        hm.put32(SB_RNG2_SEED, seed);
        ASSERT_TRUE(run_obj(0x17AA36, O).done());
        EXPECT_EQ(obj(O).world_pixel_x(), 182);
        EXPECT_EQ(obj(O).world_pixel_y(), 82);
        EXPECT_EQ(obj(O).pixel_x(), 182 - 8);
        EXPECT_EQ(obj(O).colour(), 0x2C);
        smoke += smokes ? 1 : 0;
        const std::vector<uint32_t> puffs = live(5, 2, BOSS_END_PIECE_SMOKE);
        ASSERT_EQ(puffs.size(), smoke);
        if (smokes) {
            EXPECT_EQ(obj(puffs.back()).param(), 0u);  // on the wreck's own anchor
        }
    }
    EXPECT_GT(smoke, 0u);
    EXPECT_EQ(obj(O).frame(), 0x1C0008u);

    // The smoke takes groups 5 and 6: with 5 full, 6.
    fill_group(5);
    hm.put32(SB_RNG2_SEED, ranged_seed(20, 0));
    ASSERT_TRUE(run_obj(0x17AA36, O).done());
    EXPECT_EQ(live(6, 1, BOSS_END_PIECE_SMOKE).size(), 1u);
    EXPECT_TRUE(live(7, 1, BOSS_END_PIECE_SMOKE).empty());
    // With both full, none.
    fill_group(6);
    hm.put32(SB_RNG2_SEED, ranged_seed(20, 0));
    ASSERT_TRUE(run_obj(0x17AA36, O).done());
    EXPECT_TRUE(live(7, 1, BOSS_END_PIECE_SMOKE).empty());

    // An animation the service leaves to the game declines the wreck's frame.
    hm.put16(O + 64, 13);
    EXPECT_TRUE(declined_clean(run_obj(0x17AA36, O)));
    hm.put16(O + 64, 0);

    hm.put16(SB_PHASE, 0xFFFF);
    hm.put8(O + 35, 0x41);
    ASSERT_TRUE(run_obj(0x17AA36, O).done());
    EXPECT_EQ(obj(O).handler(), STATE_WRECK_GONE);
    EXPECT_EQ(obj(O).timer(), 1);
    EXPECT_EQ(obj(O).aux(), 0x41 | SBO_DEAD);
    ASSERT_TRUE(run_obj(0x17AADA, O).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
}

TEST_F(Defeat, TheEndObjectClosesTheFightAndSurvivesItsOwnReset) {
    boss();
    hm.put16(B + 22, uint16_t(-20));
    hm.put16(B + 26, 12);
    for (const uint32_t g : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u}) put_obj(hm, g, 2, GameObj{}.handler(0x100000 + g));
    put_obj(hm, 0, 0, GameObj{}.handler(STATE_END_OBJECT).parent(B));
    hm.put8(SB_FLAGS, 0x80);
    ASSERT_TRUE(run_obj(0x17AE0A, obj_addr(0, 0)).done());
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS) & 0x08, 0x08);
    EXPECT_EQ(block().flags(), 0x80 | SB_FLAG_END_OBJECT | SB_FLAG_FIGHT_OVER);
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOCUS)), 130);
    EXPECT_EQ(int16_t(hm.ram16(RAM_FOCUS_Y)), 102);
    for (const uint32_t g : {3u, 4u, 5u, 6u, 9u, 10u}) EXPECT_TRUE(group_empty(g)) << g;
    for (const uint32_t g : {1u, 7u, 8u, 11u}) EXPECT_FALSE(obj_is_free(hm, g, 2)) << g;
    EXPECT_FALSE(obj_is_free(hm, 2, 0));
    EXPECT_TRUE(obj_is_free(hm, 0, 0));
}

// ---- destructible part ------------------------------------------------------------------

constexpr uint32_t PART_START = 0x18B9CE;
constexpr uint32_t START_ZOOMED = 0x18BFCC, START_PLAIN = 0x17A870;
constexpr uint32_t DESC = 0x1CB000, DATA = 0x1CB100, LIST = 0x1CB200, FRAME = 0x1C2000;
constexpr uint32_t FRAME_BROKEN = 0x4BCC8, FRAME_WRECK = 0x4BD2C;

class Part : public Defeat {
protected:
    Part() {
        put_grid_frame(hm, FRAME, 3, 2, 0x500);
        put_grid_frame(hm, FRAME_BROKEN, 5, 2, 0x520);
        put_grid_frame(hm, FRAME_WRECK, 7, 1, 0x540);
        hm.poke_rom16(LIST, 0);
        put_anim_list(hm, LIST + 2, {{4, FRAME}, {-1, 0}});
        // 400 hit points, attack 3, box -10..30 by -20..50, collision word,
        // offsets (12, -6), the list; then wobble 0x4000, zoom 0x40, colour 0x25.
        const uint16_t words[] = {400, 3, uint16_t(-10), 30, uint16_t(-20), 50, 0x0800, 12, uint16_t(-6)};
        for (uint32_t i = 0; i < std::size(words); i++) hm.poke_rom16(DATA + 2 * i, words[i]);
        hm.poke_rom32(DATA + 18, LIST);
        hm.poke_rom16(DATA + 22, 0x4000);
        hm.poke_rom16(DATA + 24, 0x4011);
        hm.poke_rom16(DATA + 26, 0x2533);
        // Rank sixteenth 2 adds 3 points a hundred.
        hm.poke_rom8(0x1849E6 + 2, 3);
        hm.put8(RAM_RANK_BYTE, 0x25);
    }
    void descriptor(uint32_t start, uint32_t live = 0x18BAAE, uint32_t death = 0x18BB12) {
        hm.poke_rom32(DESC, start);
        hm.poke_rom32(DESC + 4, DATA);
        hm.poke_rom32(DESC + 8, live);
        hm.poke_rom32(DESC + 12, death);
    }
    // A running part on the body: 400 hit points of which 200 make the half,
    // last frame's sprite at (140, 70) and anchor at (150, 80).
    GameObj running() {
        boss();
        descriptor(START_ZOOMED);
        hm.put8(SB_MOVE_BITS, 0x31);  // bits the destruction leaves alone
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
        GameObj o = GameObj{}.handler(BOSS_DEFEAT_STATE_PART_STEP).parent(B).param(DESC).hp(fixed(400));
        o.x(fixed(140)).y(fixed(70)).rel_x(12).rel_y(-6).world_x(fixed(150)).world_y(fixed(80));
        o.box_left(-10).box_right(30).box_top(-20).box_bottom(50).colour(0x25);
        o.frame(FRAME).anim_list(LIST + 2).anim_timer(3).anim_type(0).hit_by(0);
        o.put<uint16_t>(34, 0);  // the start clears it: the defeat's piece goes to groups 5-6
        o.put<uint16_t>(94, 0x4000);
        o.put<uint16_t>(100, 0x4011);
        o.put<uint16_t>(102, 0x2533);
        o.put<int32_t>(104, fixed(200));
        return o;
    }
    static uint16_t drop(uint16_t down) { return uint16_t(down * 0x40) >> 5; }
};

TEST_F(Part, StartsFromItsDescriptorsRecord) {
    struct Case {
        uint32_t start;
        bool zoomed;
    } cases[] = {{START_ZOOMED, true}, {START_PLAIN, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.start));
        boss();
        descriptor(k.start);
        GameObj o = GameObj{}.handler(PART_START).parent(B).param(DESC).hp(0x7777).attack(0x8888);
        o.put<uint16_t>(28, 0x0305);
        o.put<uint16_t>(30, 0x0909);
        o.put<uint16_t>(34, 0x0C0C);
        o.put<uint16_t>(94, 0xAAAA);
        o.put<uint16_t>(100, 0x5151);
        o.put<uint16_t>(102, 0x6262);
        o.put<int32_t>(104, 0x12345678);
        put_obj(hm, 3, 0, o);
        ASSERT_TRUE(run_obj(PART_START, O).done());
        const GameObj p = obj(O);
        EXPECT_EQ(p.handler(), BOSS_DEFEAT_STATE_PART_STEP);
        EXPECT_EQ(p.hp(), fixed(412));  // 400 raised by the rank, no fraction
        EXPECT_EQ(p.attack(), fixed(3));
        EXPECT_EQ(p.box_left(), -10);
        EXPECT_EQ(p.box_right(), 30);
        EXPECT_EQ(p.box_top(), -20);
        EXPECT_EQ(p.box_bottom(), 50);
        EXPECT_EQ(hm.ram16(O + 52), 0x0800);
        EXPECT_EQ(hm.ram16(O + 28), 0);
        EXPECT_EQ(hm.ram16(O + 34), 0);
        EXPECT_EQ(hm.ram16(O + 76), 0xFFFF);
        EXPECT_EQ(p.anim_type(), 0);
        EXPECT_EQ(p.anim_list(), LIST + 2);
        EXPECT_EQ(p.frame(), FRAME);
        EXPECT_EQ(p.anim_timer(), 4);
        EXPECT_EQ(p.rel_x(), 12);
        // Zoomed: the zoom byte, the frame lowered by 3 rows x 0x40 / 32, half the hit points kept.
        EXPECT_EQ(hm.ram8(O + 30), k.zoomed ? 0x40 : 0);
        EXPECT_EQ(hm.ram8(O + 31), 0);
        EXPECT_EQ(p.rel_y(), k.zoomed ? -6 + drop(3) : -6);
        EXPECT_EQ(hm.ram16(O + 94), k.zoomed ? 0x4000 : 0xAAAA);
        EXPECT_EQ(hm.ram16(O + 100), k.zoomed ? 0x4011 : 0x5151);
        EXPECT_EQ(hm.ram16(O + 102), k.zoomed ? 0x2533 : 0x6262);
        EXPECT_EQ(hm.ram32(O + 104), k.zoomed ? uint32_t(fixed(412)) >> 1 : 0x12345678u);
    }
    // Any other start routine, or an animation the service leaves to the game, is the game's.
    boss();
    descriptor(0x18BFD0);
    put_obj(hm, 3, 0, GameObj{}.handler(PART_START).parent(B).param(DESC));
    EXPECT_TRUE(declined_clean(run_obj(PART_START, O)));
    descriptor(START_PLAIN);
    hm.poke_rom16(LIST, 13);
    EXPECT_TRUE(declined_clean(run_obj(PART_START, O)));
}

// A living part wobbles, rides on the body, registers unless a scripted
// phase runs, and flashes 6, 8, then its own colour after a hit.
TEST_F(Part, RidesOnTheBodyWobblesAndFlashes) {
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted);
        // The hitter's top byte set: only the byte +53 says whether it was hit.
        put_obj(hm, 3, 0, running().hit_by(1).hit_partner(0xFF000000u | SHOT));
        hm.put8(SB_CTL_BITS, scripted ? SB_CTL_SCRIPTED : 0);
        std::vector<uint8_t> colours;
        for (int f = 0; f < 4; f++) {
            SCOPED_TRACE(f);
            const uint16_t phase = hm.ram16(O + 94);
            if (f == 2) hm.put8(O + 53, 0);
            const RowResult r = run_obj(BOSS_DEFEAT_STATE_PART_STEP, O);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(played(r).empty());
            const GameObj p = obj(O);
            EXPECT_EQ(p.handler(), BOSS_DEFEAT_STATE_PART_STEP);
            colours.push_back(p.colour());
            EXPECT_EQ(p.hit_by(), 0);
            EXPECT_EQ(hm.ram8(O + 31), uint8_t(0x40 + (sin_entry(phase >> 8) >> 8) + 64));
            EXPECT_EQ(hm.ram16(O + 94), uint16_t(phase + 512));
            EXPECT_EQ(p.world_pixel_x(), 162);
            EXPECT_EQ(p.world_pixel_y(), 84);
            EXPECT_EQ(uint16_t(p.world_x()), 0);  // the fractions stay the part's
        }
        EXPECT_EQ(colours, (std::vector<uint8_t>{6, 8, 0x25, 0x25}));
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        ASSERT_EQ(d.size(), 4u * 6);  // a grid of 3 x 2 cells a frame
        EXPECT_EQ(d[0].x, 162 - 16);
        EXPECT_EQ(d[0].y, 84 - 24);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + (scripted ? 0 : 16));
        EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + (scripted ? 0 : 16));
        EXPECT_EQ(block().flags(), 0);
    }
    // The phase word wraps, and the sine's second half narrows the zoom
    // (its high byte signed): 0xFF00 reads entry 255, then 0x0100 entry 1.
    put_obj(hm, 3, 0, running().hit_by(0));
    hm.put16(O + 94, 0xFF00);
    for (const uint8_t entry : {255, 1}) {
        SCOPED_TRACE(int(entry));
        ASSERT_TRUE(run_obj(BOSS_DEFEAT_STATE_PART_STEP, O).done());
        EXPECT_EQ(hm.ram8(O + 31), uint8_t(0x40 + (sin_entry(entry) >> 8) + 64));
        EXPECT_EQ(hm.ram16(O + 94), uint16_t((entry << 8) + 512));
    }
    EXPECT_LT(sin_entry(255), 0);
}

// At half its hit points the part breaks open and reports the first defeat;
// the second report comes at zero.
TEST_F(Part, BreaksOpenAtHalfItsHitPointsAndLeavesAWreckAtZero) {
    struct Case {
        int32_t hp;
        bool breaks;
    } cases[] = {{fixed(200, 1), false}, {fixed(200), true}, {1, true}};  // the least hit point left
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.hp)));
        put_obj(hm, 3, 0, running().hp(k.hp).hit_by(1).hit_partner(SHOT));
        hm.put8(O + 35, 0x41);  // body flags of its own beside the end bit
        const bool alt = k.hp == 1;  // this break's sound from the other set
        hm.put8(RAM_SND_ALT, alt);
        const RowResult r = run_obj(BOSS_DEFEAT_STATE_PART_STEP, O);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        const GameObj p = obj(O);
        EXPECT_EQ(played(r), k.breaks ? std::vector<uint8_t>{uint8_t(alt ? 19 + 83 : 19)} : std::vector<uint8_t>{});
        EXPECT_EQ(hm.ram8(O + 35), k.breaks ? 0x41 | SBO_DEAD : 0x41);
        EXPECT_EQ(score(1), 2000u + (k.breaks ? 30000 : 0));
        EXPECT_EQ(block().flags(), k.breaks ? SB_FLAG_DEFEAT_REPORTED : 0);
        EXPECT_EQ(live(5, 2, STATE_DEATH_PIECE).size(), k.breaks ? 1u : 0u);
        EXPECT_EQ(p.frame(), k.breaks ? FRAME_BROKEN : FRAME);  // until the list moves on
        if (!k.breaks) {
            EXPECT_EQ(p.box_left(), -10);
            EXPECT_EQ(p.rel_x(), 12);
            continue;
        }
        EXPECT_EQ(p.box_left(), 8);
        EXPECT_EQ(p.box_right(), 48);
        EXPECT_EQ(p.box_top(), 16);
        EXPECT_EQ(p.box_bottom(), 72);
        EXPECT_EQ(hm.ram32(O + 104), 0u);
        EXPECT_EQ(p.rel_x(), 40);
        EXPECT_EQ(p.rel_y(), -16 + drop(5));
        EXPECT_EQ(p.world_pixel_x(), 190);
        EXPECT_EQ(hm.ram8(SB_MOVE_BITS), 0x31);
        // Broken open, it does not report again until its hit points are gone.
        ASSERT_TRUE(run_obj(BOSS_DEFEAT_STATE_PART_STEP, O).done());
        EXPECT_EQ(live(5, 2, STATE_DEATH_PIECE).size(), 1u);
    }

    // Straight from full hit points to none: one report, the wreck's frame.
    put_obj(hm, 3, 0, running().hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    const RowResult r = run_obj(BOSS_DEFEAT_STATE_PART_STEP, O);
    ASSERT_TRUE(r.done());
    const GameObj p = obj(O);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT});
    EXPECT_EQ(score(0), 1000u + 30000);
    EXPECT_EQ(live(5, 2, STATE_DEATH_PIECE).size(), 1u);
    EXPECT_EQ(p.handler(), STATE_WRECK);
    EXPECT_EQ(p.frame(), FRAME_WRECK);
    EXPECT_EQ(p.rel_x(), 32);
    EXPECT_EQ(p.rel_y(), -8 + drop(7));
    EXPECT_EQ(hm.ram8(SB_MOVE_BITS), 0x31 | SB_PART_DESTROYED);
    EXPECT_EQ(hm.ram32(O + 104), uint32_t(fixed(200)));
    EXPECT_TRUE(drawn_sprites(hm).empty());
}

// Routines other than the part's own, and an animation the service leaves to
// the game, decline the frame; the half break's sound is not sent first.
TEST_F(Part, DeclinesOnForeignRoutinesAndBeforeTheBreaksSound) {
    constexpr uint32_t NO_ROWS = 0x1C2100;
    hm.poke_rom32(NO_ROWS, 0x00000002);  // no rows, two columns: the sprite list cannot take it
    struct Case {
        const char* what;
        uint32_t live, death;
        int32_t hp;
        uint16_t anim_type;
        uint32_t frame = FRAME;
    } cases[] = {
        {"foreign live routine", 0x18BAB0, 0x18BB12, fixed(300), 0},
        {"foreign death routine", 0x18BAAE, 0x18BB14, 0, 0},
        {"animation at the break", 0x18BAAE, 0x18BB12, fixed(150), 13},
        {"a frame it cannot draw", 0x18BAAE, 0x18BB12, fixed(300), 0, NO_ROWS},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_obj(hm, 3, 0, running().hp(k.hp).anim_type(k.anim_type).frame(k.frame).hit_by(1).hit_partner(SHOT));
        descriptor(START_ZOOMED, k.live, k.death);
        EXPECT_TRUE(declined_clean(run_obj(BOSS_DEFEAT_STATE_PART_STEP, O)));
    }
}

// An armoured part that was hit throws a ricochet spark one time in five:
// off the middle of the overlap with a shot (unless the shot is of a heavy
// kind and the frame is not a fourth one), off a random point of its box
// for the ship on every third frame. It never flashes.
TEST_F(Part, AnArmouredPartThrowsRicochetSparksInsteadOfFlashing) {
    constexpr uint32_t SHIP = PLAYER_RECS[0];
    struct Case {
        uint8_t hit_by, kind;
        uint16_t frame;
        bool spark;
        bool five_full = false;  // the sparks' groups are 5 and 6
    } cases[] = {
        {1, 0x04, 1, true}, {1, 0x00, 2, true}, {1, 0x01, 1, false}, {1, 0x05, 4, true},
        {2, 0, 3, true},    {2, 0, 4, false},   {2, 0, 3, true, true},
        {0, 0, 4, false},  // armour not hit: nothing
    };
    for (const Case& k : cases) {
        for (const bool odds : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(k.hit_by) << " kind " << int(k.kind) << " frame " << k.frame << " odds " << odds);
            GameObj o = running().coll_flags(0x02).hit_by(k.hit_by).hit_partner(k.hit_by == 1 ? SHOT : SHIP);
            put_obj(hm, 3, 0, o);
            // A shot at (160, 100) with a 16 x 8 box: the overlap is 160..170 by 100..108.
            put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).x(fixed(160)).y(fixed(100)).box_left(0).box_right(16).box_top(0).box_bottom(8).player_index(k.kind));
            hm.put16(RAM_GAME_FRAME, k.frame);
            uint32_t seed = 0x2468ACE0;
            for (;; seed += 0x9E3779B9u) {
                hm.put32(SB_RNG2_SEED, seed);
                if ((Obj_RandRange(&ctx, 5) == 0) == odds) break;
            }
            const int16_t ry = Obj_RandRange(&ctx, 35), rx = Obj_RandRange(&ctx, 20);  // y first
            hm.put32(SB_RNG2_SEED, seed);
            if (k.five_full) fill_group(5);

            const RowResult r = run_obj(BOSS_DEFEAT_STATE_PART_STEP, O);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(O).colour(), 0x25);
            EXPECT_TRUE(live(7, 1, OBJ_STATE_SPARK).empty());
            const std::vector<uint32_t> sparks = live(k.five_full ? 6 : 5, 1, OBJ_STATE_SPARK);
            ASSERT_EQ(sparks.size(), odds && k.spark ? 1u : 0u);
            if (sparks.empty()) continue;
            EXPECT_EQ(obj(sparks[0]).parent(), O);
            // Relative to last frame's anchor (150, 80); the part's box is 130..170 by 50..120.
            const uint32_t at = k.hit_by == 1 ? uint32_t(15) << 16 | 24
                                              : uint32_t(uint16_t(0 + rx)) << 16 | uint16_t(5 + ry);
            EXPECT_EQ(obj(sparks[0]).param(), at);
        }
    }
    // A point whose x comes out as -1 from the anchor reads as no point.
    put_obj(hm, 3, 0, running().coll_flags(0x02).hit_by(1).hit_partner(SHOT).world_x(fixed(166)));
    put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).x(fixed(160)).y(fixed(100)).box_left(0).box_right(16).box_top(0).box_bottom(8));
    for (uint32_t seed = 0x2468ACE0;; seed += 0x9E3779B9u) {
        hm.put32(SB_RNG2_SEED, seed);
        if (Obj_RandRange(&ctx, 5) == 0) {
            hm.put32(SB_RNG2_SEED, seed);
            break;
        }
    }
    ASSERT_TRUE(run_obj(BOSS_DEFEAT_STATE_PART_STEP, O).done());
    EXPECT_TRUE(live(5, 2, OBJ_STATE_SPARK).empty());
}

TEST(ScriptBossDefeatRows, EveryStateIsAnObjectRowOfSubsystemTwelve) {
    for (const tq_native_group_t* g : {&tq_rows_obj_17933A, &tq_rows_obj_17AA2E, &tq_rows_obj_18B9CE})
        EXPECT_TRUE(rts_group_in_program_table(*g, 12, false)) << g->name;
}

}  // namespace
