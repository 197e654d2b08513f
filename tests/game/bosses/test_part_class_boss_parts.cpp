// The part-class boss's parts through their rows: the starts from the part
// descriptors, the damage-relay part and the part with hit points of its
// own, mirroring for the second form, hiding behind the attack plates, and
// each class's weapons and animation switches.
#include <iterator>
#include <vector>

#include "game/bosses/scripted/obj_17A8D0.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// A record with one more field set.
template <class T> GameObj with(GameObj o, uint32_t off, T v) {
    o.put<T>(off, v);
    return o;
}

constexpr uint32_t START_PLAIN = 0x188DE6, START_DOUBLE = 0x188DFE, DOUBLE_ANIM = 0x189316;
constexpr uint32_t TURRET = 0x188758, PLATE = 0x188890, LAUNCHER = 0x18890A, HATCH_A = 0x1889BA, HATCH_B = 0x1889D2,
                   SHUTTER = 0x188CB8, ATTACK_A = 0x188E78, ATTACK_B = 0x188E84;


constexpr uint32_t DESC = 0x1C4000, DATA = 0x1C4100, LIST = 0x1C4200, LIST_B = 0x1C4240;
constexpr uint32_t FRAME = 0x1C0000, FRAME_B = 0x1C0040;
constexpr uint32_t B = obj_addr(2, 0), P = obj_addr(3, 0), SHOT = obj_addr(7, 0);

constexpr uint8_t FIRST = 0, SECOND = 0x02;  // ctl_bits of the two forms

class PartClass : public ScriptBossTest {
protected:
    PartClass() {
        put_grid_frame(hm, FRAME, 3, 2, 0x500);    // 32 pixels wide
        put_grid_frame(hm, FRAME_B, 2, 3, 0x520);  // 48
        put_tile_frame(hm, ROM_FRAME_BLANK, 0x5FF);
        hm.poke_rom16(LIST, 0);
        put_anim_list(hm, LIST + 2, {{4, FRAME}, {3, FRAME_B}, {-1, 0}});
        hm.poke_rom16(LIST_B, 0);
        put_anim_list(hm, LIST_B + 2, {{2, FRAME_B}, {-1, 0}});
        // 400 hit points, attack 2, box -10..30 by -20..50, hit word, offsets
        // (12, -6), the list, attribute word 0x0100 (flipped, no colour).
        const uint16_t words[] = {400, 2, uint16_t(-10), 30, uint16_t(-20), 50, 0x0000, 12, uint16_t(-6)};
        for (uint32_t i = 0; i < std::size(words); i++) hm.poke_rom16(DATA + 2 * i, words[i]);
        hm.poke_rom32(DATA + 18, LIST);
        hm.poke_rom16(DATA + 22, 0x0100);
        // Rank 128: the ninth sixteenth of the rank byte, 4 points a hundred.
        hm.poke_rom8(ROM_RANK_HP_BONUS + 8, 4);
        hm.put16(RAM_RANK_WORD, 128);
        put_player(hm, 0, PlayerRec{}.score(1000).x(fixed(40)).y(fixed(150)));
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
        hm.poke_rom32(0x188880, 0x11110001);
        hm.poke_rom32(0x188884, 0x22220002);
        hm.poke_rom32(0x188888, 0x33330003);
        hm.poke_rom32(0x18888C, 0x44440004);
    }
    void descriptor(uint32_t cls, uint32_t start = START_PLAIN, uint32_t at = DESC) {
        hm.poke_rom32(at, start);
        hm.poke_rom32(at + 4, DATA);
        hm.poke_rom32(at + 8, cls);
    }
    // The body at (150, 80) and a running part of class `cls` on it, last
    // frame's sprite elsewhere, its unmirrored box in +88/+104.
    GameObj part(uint32_t cls, uint32_t state = PCB_PARTS_STATE_RELAY, uint32_t desc = DESC) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000).x(fixed(40)).y(fixed(150)));
        put_obj(hm, 2, 0, GameObj{}.handler(0x187938).world_x(fixed(150)).world_y(fixed(80)).hp(fixed(300)).hit_partner(0));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]).x(fixed(160)).y(fixed(80)).box_left(0).box_right(16).box_top(0).box_bottom(8));
        descriptor(cls, START_PLAIN, desc);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
        GameObj o = GameObj{}.handler(state).parent(B).param(desc).hp(fixed(50)).attack(fixed(2));
        o.rel_x(12).rel_y(-6).world_x(fixed(1)).world_y(fixed(1)).frame(FRAME).anim_list(LIST + 2).anim_timer(3);
        o.box_left(-10).box_right(30).box_top(-20).box_bottom(50).flip(1);
        // Not hit, not armoured, the animation a timed list, no fan or burst running.
        o.anim_type(0).colour(0).coll_flags(0).hit_by(0).target(0);
        o.put<uint16_t>(98, 0);
        o.put<int16_t>(100, 0);
        o.put<uint32_t>(88, 0xFFF6001E);
        o.put<uint32_t>(104, 0xFFEC0032);
        return o;
    }
    RowResult run(uint32_t state) { return run_obj(state, P); }
    std::vector<uint32_t> params(uint32_t first, uint32_t n, uint32_t state) const {
        std::vector<uint32_t> out;
        for (const uint32_t a : live(first, n, state)) out.push_back(obj(a).param());
        return out;
    }
};

// ---- starts --------------------------------------------------------------------------------

TEST_F(PartClass, StartsLoadTheRecordAndKeepTheUnmirroredBox) {
    struct Case {
        uint32_t row, start, next, frame;
    } cases[] = {
        {STATE_PART, START_PLAIN, PCB_PARTS_STATE_OWN_HP, FRAME},
        {STATE_RELAY_PART, START_PLAIN, PCB_PARTS_STATE_RELAY, FRAME},
        {STATE_RELAY_PART, START_DOUBLE, PCB_PARTS_STATE_RELAY, FRAME_B},  // a second animation over the record's
    };
    hm.poke_rom16(DOUBLE_ANIM, 0);
    put_anim_list(hm, DOUBLE_ANIM + 2, {{6, FRAME_B}, {-1, 0}});
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        pool_all_free(hm);
        descriptor(TURRET, k.start);
        GameObj o = GameObj{}.handler(k.row).parent(B).param(DESC).hp(0x7777).attack(0x8888);
        o.put<uint16_t>(30, 0x0909);
        o.put<uint16_t>(34, 0x0C0C);
        o.put<uint32_t>(88, 0xAAAAAAAA);
        put_obj(hm, 3, 0, o);
        ASSERT_TRUE(run(k.row).done());
        const GameObj p = obj(P);
        EXPECT_EQ(p.handler(), k.next);
        EXPECT_EQ(p.hp(), fixed(416));  // 400 raised by 4 per cent
        EXPECT_EQ(p.attack(), fixed(2));
        EXPECT_EQ(hm.ram16(P + 28), 0x0100);
        EXPECT_EQ(hm.ram16(P + 30), 0);
        EXPECT_EQ(hm.ram16(P + 34), 0);
        EXPECT_EQ(p.frame(), k.frame);
        EXPECT_EQ(hm.ram32(P + 88), 0xFFF6001Eu);
        EXPECT_EQ(hm.ram32(P + 104), 0xFFEC0032u);
        EXPECT_EQ(p.rel_x(), 12);
        EXPECT_EQ(p.rel_y(), -6);
    }
    // Another start routine, or an animation start the service leaves to the game.
    pool_all_free(hm);
    descriptor(TURRET, 0x188DE8);
    put_obj(hm, 3, 0, GameObj{}.handler(STATE_PART).parent(B).param(DESC));
    EXPECT_TRUE(declined_clean(run(STATE_PART)));
    descriptor(TURRET, START_DOUBLE);
    hm.poke_rom16(DOUBLE_ANIM, 13);
    EXPECT_TRUE(declined_clean(run(STATE_PART)));
}

// ---- the two part states ------------------------------------------------------------------

TEST_F(PartClass, ARelayPartRidesAnimatesTakesTheBodyColourAndRegistersOutsideScriptedPhases) {
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted);
        put_obj(hm, 3, 0, part(PLATE));
        hm.put8(SB_CTL_BITS, scripted ? SB_CTL_SCRIPTED : 0);
        hm.put8(SB_BODY_COLOUR, 0x2A);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        const GameObj p = obj(P);
        EXPECT_EQ(p.handler(), PCB_PARTS_STATE_RELAY);
        EXPECT_EQ(p.anim_timer(), 2);
        EXPECT_EQ(p.world_pixel_x(), 162);
        EXPECT_EQ(p.world_pixel_y(), 74);
        EXPECT_EQ(p.colour(), 0x2A);
        EXPECT_EQ(p.flip(), 1);
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        ASSERT_EQ(d.size(), 6u);
        EXPECT_EQ(d[0].x, 162 - 16);
        EXPECT_EQ(d[0].y, 74 - 24);
        EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + (scripted ? 0 : 4));
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + (scripted ? 0 : 4));
        EXPECT_EQ(obj(B).hp(), fixed(300));
    }
}

TEST_F(PartClass, ARelayPartPassesItsHitToTheBodyByThePercentages) {
    struct Case {
        uint8_t hit_by, kind;
        int32_t damage, passed;
        uint16_t game_frame = 0;
        bool flash = true;
    } cases[] = {
        {1, 1, -fixed(3), -(int32_t(fixed(3)) / 100) * 10},
        {1, 2, -fixed(3), -(int32_t(fixed(3)) / 100) * 20},
        {1, 3, -fixed(3), -fixed(3)},  // other kinds pass it whole
        {2, 0, -99, 0},                // divided toward zero first
        // No spark point, no flash: a shot of a kind beside bit 2 off every fourth frame,
        // the ship off every third; a kind of bit 2 alone shows on any frame.
        {1, 1, -fixed(3), -(int32_t(fixed(3)) / 100) * 10, 1, false},
        {1, 4, -fixed(3), -fixed(3), 1, true},
        {2, 0, -99, 0, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " kind " << int(k.kind) << " frame " << k.game_frame);
        put_obj(hm, 3, 0, part(PLATE).hp(k.damage).coll_flags(0x01).hit_by(k.hit_by).hit_partner(SHOT));
        const bool full = k.hit_by == 2;  // the flash's groups are 5 and 6: one case fills 5
        if (full) fill_group(5);
        hm.put8(SHOT + 34, k.kind);
        hm.put16(SB_PCT_SHOT1, 10);
        hm.put16(SB_PCT_SHOT2, 20);
        hm.put16(SB_PCT_CONTACT, 40);
        hm.put16(RAM_GAME_FRAME, k.game_frame);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        EXPECT_EQ(obj(B).hp(), fixed(300) + k.passed);
        EXPECT_EQ(obj(P).hp(), 0);
        EXPECT_EQ(obj(P).hit_by(), 0);
        EXPECT_EQ(obj(B).hit_partner(), SHOT);
        EXPECT_EQ(hm.ram16(B + 52), uint16_t(0x0100 | k.hit_by));
        EXPECT_EQ(live(full ? 6 : 5, 1, STATE_FLASH_PIECE).size(), k.flash ? 1u : 0u) << "the shot's overlap shows the hit";
        EXPECT_TRUE(live(7, 1, STATE_FLASH_PIECE).empty());
    }
}

// An armoured relay part shows no flash; a bomb wears it down a quarter
// point a frame in the name of the bomb's object.
TEST_F(PartClass, TheBombWearsAnArmouredRelayPartDownAQuarterPointAFrame) {
    for (const uint8_t bomb : {0x04, 0x03}) {
        SCOPED_TRACE(int(bomb));
        put_obj(hm, 3, 0, part(PLATE).coll_flags(0x02).hp(0));
        hm.put8(RAM_BOMB_STATE, bomb);
        hm.put32(RAM_LINK_OBJ, SHOT);
        hm.put8(SHOT + 34, 2);
        hm.put16(SB_PCT_SHOT2, 20);
        for (int f = 0; f < 2; f++) ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        const int32_t per_frame = bomb == 0x04 ? -(0x4000 / 100) * 20 : 0;
        EXPECT_EQ(obj(B).hp(), fixed(300) + 2 * per_frame);
        EXPECT_EQ(obj(B).hit_partner(), bomb == 0x04 ? SHOT : 0u);
        EXPECT_TRUE(live(5, 2, STATE_FLASH_PIECE).empty());
    }
}

// A hit on armour throws a ricochet spark on a draw of 0 of 5 and is then
// forgotten: nothing passes to the body and nothing flashes. The relay part
// does this before it follows the body, in scripted phases too; the part with
// its own hit points after it, and only while it can be hit.
TEST_F(PartClass, AnArmouredPartThrowsARicochetSparkOnADrawOfZeroAndPassesNothing) {
    struct Case {
        uint32_t state;
        uint8_t ctl;
        bool odds;
        uint32_t spark;  // 0: none
        uint8_t colour;
        uint8_t hit_by = 1;
    } cases[] = {
        // Shot box 160..176 by 80..88 over the part's (sprite at (150, 70) before it follows): (168, 84).
        {PCB_PARTS_STATE_RELAY, 0, true, 167u << 16 | 83, 0x2A},  // from last frame's anchor (1, 1)
        {PCB_PARTS_STATE_RELAY, 0, false, 0, 0x2A},
        {PCB_PARTS_STATE_RELAY, SB_CTL_SCRIPTED, true, 167u << 16 | 83, 0x2A},
        {PCB_PARTS_STATE_OWN_HP, 0, true, 6u << 16 | 10, 0x2A},  // from the new anchor (162, 74)
        {PCB_PARTS_STATE_OWN_HP, 0, false, 0, 0x2A},
        {PCB_PARTS_STATE_OWN_HP, SB_CTL_SCRIPTED, true, 0, 6},  // not hittable: the hit flashes
        {PCB_PARTS_STATE_RELAY, 0, true, 0, 0x2A, 0},            // no hit, no spark
        {PCB_PARTS_STATE_OWN_HP, 0, true, 0, 0x2A, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.state) << " ctl " << int(k.ctl) << " odds " << k.odds);
        put_obj(hm, 3, 0, part(PLATE, k.state).coll_flags(0x02).hit_by(k.hit_by).hit_partner(SHOT).x(fixed(150)).y(fixed(70)));
        hm.put8(SB_CTL_BITS, k.ctl);
        hm.put8(SB_BODY_COLOUR, 0x2A);
        uint32_t seed = 0x13579BDF;
        for (;; seed += 0x9E3779B9u) {
            hm.put32(SB_RNG2_SEED, seed);
            if ((Obj_RandRange(&ctx, 5) == 0) == k.odds) break;
        }
        hm.put32(SB_RNG2_SEED, seed);
        ASSERT_TRUE(run(k.state).done());
        EXPECT_EQ(params(5, 2, OBJ_STATE_SPARK), k.spark ? std::vector<uint32_t>{k.spark} : std::vector<uint32_t>{});
        EXPECT_TRUE(live(5, 2, STATE_FLASH_PIECE).empty());
        EXPECT_EQ(obj(B).hp(), fixed(300));
        EXPECT_EQ(obj(B).hit_partner(), 0u);
        EXPECT_EQ(obj(P).hit_by(), 0);
        EXPECT_EQ(obj(P).colour(), k.colour);
    }
}

TEST_F(PartClass, ARelayPartLingersAtTheEndOfTheFightOrWhenItsAttackGoesNegative) {
    struct Case {
        int16_t phase;
        int32_t attack;
        bool lingers;
    } cases[] = {{-1, fixed(2), true}, {2, -1, true}, {2, 0, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.phase);
        put_obj(hm, 3, 0, part(0x123456).attack(k.attack));
        hm.put16(SB_PHASE, uint16_t(k.phase));
        const RowResult r = run(PCB_PARTS_STATE_RELAY);
        if (!k.lingers) {
            EXPECT_TRUE(declined_clean(r)) << "a class routine the part does not know";
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(P).handler(), PCB_PARTS_STATE_PART_LINGER);
        EXPECT_EQ(obj(P).timer(), 2);
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
    put_obj(hm, 3, 0, part(PLATE).handler(PCB_PARTS_STATE_PART_LINGER).timer(2));
    const Lifecycle life = run_life(P, 5);
    EXPECT_EQ(life.states(), (std::vector<uint32_t>{PCB_PARTS_STATE_PART_LINGER, PCB_PARTS_STATE_PART_LINGER}));
    EXPECT_EQ(life.end, LifecycleEnd::freed);
}

TEST_F(PartClass, APartWithItsOwnHitPointsFlashesAndLeavesItsDestructionToTheGame) {
    put_obj(hm, 3, 0, part(PLATE, PCB_PARTS_STATE_OWN_HP).hit_by(1).hit_partner(SHOT));
    hm.put8(SB_BODY_COLOUR, 0x2A);
    std::vector<uint8_t> colours;
    for (int f = 0; f < 3; f++) {
        ASSERT_TRUE(run(PCB_PARTS_STATE_OWN_HP).done());
        colours.push_back(obj(P).colour());
        EXPECT_EQ(obj(P).hit_by(), 0);
    }
    EXPECT_EQ(colours, (std::vector<uint8_t>{6, 8, 0x2A}));
    EXPECT_EQ(obj(B).hp(), fixed(300));

    // Armour does not flash.
    put_obj(hm, 3, 0, part(PLATE, PCB_PARTS_STATE_OWN_HP).coll_flags(0x02).hit_by(1).hit_partner(SHOT));
    ASSERT_TRUE(run(PCB_PARTS_STATE_OWN_HP).done());
    EXPECT_EQ(obj(P).colour(), 0x2A);

    // Below one hit point: the raw 16.16 long, so a fraction left still counts.
    struct Case {
        int32_t hp;
        bool declines;
    } cases[] = {{1, false}, {0, true}, {-fixed(1), true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hp);
        put_obj(hm, 3, 0, part(PLATE, PCB_PARTS_STATE_OWN_HP).hp(k.hp));
        const RowResult r = run(PCB_PARTS_STATE_OWN_HP);
        EXPECT_EQ(r.declined(), k.declines);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        }
    }
    put_obj(hm, 3, 0, part(0x188E80, PCB_PARTS_STATE_OWN_HP));
    EXPECT_TRUE(declined_clean(run(PCB_PARTS_STATE_OWN_HP)));
}

// ---- mirror, tail and attack plates ------------------------------------------------------

TEST_F(PartClass, TheSecondFormMirrorsEveryPartAboutItsFrameWidth) {
    struct Case {
        uint8_t ctl;
        uint8_t flip;
        int16_t rel_x, left, right;
    } cases[] = {
        {FIRST, 1, 12, -10, 30},
        {SECOND, 0, 16 - 12, 32 - 30 - 1, 32 + 10 - 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.ctl));
        put_obj(hm, 3, 0, part(PLATE).box_left(0).box_right(0).rel_x(0).flip(0x80));
        hm.put8(SB_CTL_BITS, k.ctl);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        const GameObj p = obj(P);
        EXPECT_EQ(p.flip(), k.flip);
        EXPECT_EQ(p.rel_x(), k.rel_x);
        EXPECT_EQ(p.rel_y(), -6);
        EXPECT_EQ(p.box_left(), k.left);
        EXPECT_EQ(p.box_right(), k.right);
        EXPECT_EQ(p.box_top(), -20);
        EXPECT_EQ(p.box_bottom(), 50);
        EXPECT_EQ(p.world_pixel_x(), 150 + k.rel_x);
        EXPECT_EQ(drawn_sprites(hm)[0].x, 150 + k.rel_x - 16);
    }
}

TEST_F(PartClass, PartsHideWhileTheAttackPlatesShowAndThePlatesTheOtherWayRound) {
    struct Case {
        uint32_t cls;
        bool plates_shown, hidden;
        uint32_t box = 0xFFF6001E;  // left/right when shown
    } cases[] = {
        {PLATE, true, true},     {PLATE, false, false},    {ATTACK_B, false, true},
        {ATTACK_B, true, false},
        {ATTACK_A, true, false, 0xFFF80020},  // plate A takes its box from its frame's row
        {ATTACK_A, false, true},
    };
    // Plate A's boxes: the current frame in the third row of six.
    hm.poke_rom32(0x188C70 + 12 * 2, FRAME);
    hm.poke_rom32(0x188C70 + 12 * 2 + 4, 0xFFF80020);
    hm.poke_rom32(0x188C70 + 12 * 2 + 8, 0xFFE80030);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.cls) << " shown " << k.plates_shown);
        put_obj(hm, 3, 0, with<uint16_t>(part(k.cls), 98, 30));
        hm.put8(SB_CTL_BITS, k.plates_shown ? 0x04 : 0);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        const GameObj p = obj(P);
        EXPECT_EQ(p.frame(), k.hidden ? ROM_FRAME_BLANK : FRAME);
        EXPECT_EQ(hm.ram32(P + 44), k.hidden ? 0u : k.box);
        EXPECT_EQ(p.rel_x(), k.hidden ? 0 : 12);
        EXPECT_EQ(p.world_pixel_x(), k.hidden ? 150 : 162);
    }
    // Back from hiding the record's animation starts again.
    put_obj(hm, 3, 0, part(PLATE).frame(ROM_FRAME_BLANK).anim_list(0).anim_timer(5));
    ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
    EXPECT_EQ(obj(P).frame(), FRAME);
    EXPECT_EQ(obj(P).anim_timer(), 4);
}

// A request shows the plates for 40 frames; the lone plate then ends the show.
TEST_F(PartClass, AnAttackPlateRequestRunsFortyFramesAndTheLonePlateEndsIt) {
    for (const uint32_t desc : {PCB_PARTS_LONE_PLATE, DESC}) {
        SCOPED_TRACE(hex(desc));
        put_obj(hm, 3, 0, part(ATTACK_B, PCB_PARTS_STATE_RELAY, desc).anim_timer(0x7000).anim_list(LIST_B + 2).frame(FRAME_B));
        hm.put8(SB_CTL_BITS, 0x04);
        hm.put8(SB_ATTACK_BITS, 0x80);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        EXPECT_EQ(obj(P).frame(), FRAME);  // the record's animation again
        EXPECT_EQ(hm.ram16(P + 98), 39);
        hm.put8(SB_ATTACK_BITS, 0x7F);  // every bit but the request
        for (int f = 0; f < 39; f++) ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        EXPECT_EQ(hm.ram16(P + 98), 0);
        EXPECT_EQ(hm.ram8(SB_CTL_BITS), 0x04);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        EXPECT_EQ(hm.ram8(SB_CTL_BITS), desc == PCB_PARTS_LONE_PLATE ? 0 : 0x04);
    }
}

// ---- turret --------------------------------------------------------------------------------

TEST_F(PartClass, TheTurretsBurstFiresOnRankTimedFramesForTwentyFrames) {
    struct Case {
        uint16_t rank;
        uint8_t ctl;
        std::vector<uint32_t> shots;  // over frames 0..23
    } cases[] = {
        {128, FIRST, {0x11110001, 0x22220002, 0x11110001, 0x22220002, 0x11110001, 0x22220002}},  // frames 0, 8, 16
        {128, SECOND, {0x33330003, 0x44440004, 0x33330003, 0x44440004, 0x33330003, 0x44440004}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.ctl));
        put_obj(hm, 3, 0, with<uint32_t>(with<uint16_t>(part(TURRET), 100, 20), 76, PLAYER_RECS[0]));
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put8(SB_CTL_BITS, k.ctl);
        hm.put8(SB_ATTACK_BITS, 0x08);
        std::vector<uint32_t> shots;
        for (uint16_t f = 0; f < 24; f++) {
            hm.put16(RAM_GAME_FRAME, f);
            hm.put32(tq_test::OBJ_FREE_BITS + 4 * 9, 0xFFFFFFFF);
            ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
            for (const uint32_t p : params(9, 1, 0x17E000)) shots.push_back(p);
        }
        EXPECT_EQ(shots, k.shots);
        EXPECT_EQ(hm.ram8(SB_ATTACK_BITS), 0) << "the burst ends when its count goes negative";
        EXPECT_EQ(hm.ram16(P + 100), 20);
    }
    // At the top rank every frame fires, the burst's last frame (count 0)
    // too; the shots take groups 9 and 10, here 10 with 9 full.
    put_obj(hm, 3, 0, with<uint16_t>(part(TURRET), 100, 1));
    fill_group(9);
    hm.put16(RAM_RANK_WORD, 384);
    hm.put16(RAM_GAME_FRAME, 7);
    hm.put8(SB_ATTACK_BITS, 0x08);
    ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
    EXPECT_EQ(live(10, 1, 0x17E000).size(), 2u);
    EXPECT_TRUE(group_empty(11));
    EXPECT_EQ(hm.ram16(P + 100), 0);
    EXPECT_EQ(hm.ram8(SB_ATTACK_BITS), 0x08);
}

// The fan opens one step a frame and fires a pair on every fourth step up
// to 23, then the turret aims at the player again.
TEST_F(PartClass, TheTurretsFanWidensAndFiresPairsThenAimsAgain) {
    for (const uint8_t ctl : {FIRST, SECOND}) {
        SCOPED_TRACE(int(ctl));
        put_obj(hm, 3, 0, with<uint32_t>(part(TURRET), 76, PLAYER_RECS[0]).angle(0x4000));
        hm.put8(SB_CTL_BITS, ctl);
        hm.put8(SB_ATTACK_BITS, 0x10);
        std::vector<uint32_t> shots;
        for (int f = 0; f < 24; f++) {
            ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
            if (f == 22) {  // step 23, the widest, still fans
                EXPECT_EQ(hm.ram16(P + 98), 0x1700);
                EXPECT_EQ(hm.ram8(SB_ATTACK_BITS), 0x10);
            }
            for (const uint32_t a : live(9, 2, 0x184170)) {
                shots.push_back(obj(a).param());
                Obj_Free(&ctx, a);
            }
        }
        const uint32_t high = ctl == SECOND ? 0x03FC0000 : 0xFCFC0000;
        std::vector<uint32_t> want;
        for (const uint32_t s : {4u, 8u, 12u, 16u, 20u}) {
            want.push_back(high | (0x40 + s));
            want.push_back(high | (0x40 - s - 1));
        }
        EXPECT_EQ(shots, want);
        EXPECT_EQ(hm.ram16(P + 98), 0);
        EXPECT_EQ(hm.ram8(SB_ATTACK_BITS), 0);
        // Aimed from the part's anchor at the player's point (40 + 24, 150 + 16); in the
        // second form the anchor is where last frame's mirrored offset put it.
        const int16_t x = ctl == SECOND ? 150 + 4 : 150 + 12;
        EXPECT_EQ(hm.ram8(P + 32), uint8_t(Obj_Atan2(&ctx, int16_t(64 - x), 166 - 74)));
        EXPECT_EQ(hm.ram32(P + 76), PLAYER_RECS[0]);
    }
    // No target: the fan does not fire and the turret takes the target player.
    put_obj(hm, 3, 0, with<uint16_t>(with<uint32_t>(part(TURRET), 76, 0), 98, 0x0300));
    hm.put8(SB_ATTACK_BITS, 0x10);
    ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
    EXPECT_TRUE(live(9, 2, 0x184170).empty());
    EXPECT_EQ(hm.ram32(P + 76), PLAYER_RECS[0]);
    EXPECT_EQ(hm.ram8(SB_ATTACK_BITS), 0);
}

// ---- launcher ---------------------------------------------------------------------------

TEST_F(PartClass, TheLaunchersTwoWeaponsFireOnTheirOwnRankIntervals) {
    struct Case {
        uint16_t rank, frame;
        uint8_t attack, ctl;
        size_t light, heavy;
        uint32_t heavy_param;
    } cases[] = {
        {128, 8, 0x04, FIRST, 1, 0, 0},            // every 8 frames
        {128, 4, 0x04, FIRST, 0, 0, 0},
        {128, 80, 0x02, FIRST, 0, 1, 0xFB000000},  // every 80
        {128, 40, 0x02, FIRST, 0, 0, 0},
        {128, 80, 0x02, SECOND, 0, 1, 0x06000080},
        {381, 3, 0x02, FIRST, 0, 1, 0xFB000000},   // every frame at the top ranks
        {380, 3, 0x02, FIRST, 0, 1, 0xFB000000},   // 4 x 5 >> 4: every frame too
        {372, 4, 0x06, FIRST, 1, 0, 0},            // light: 12 >> 5 = 0, every frame; heavy every 3rd
        {372, 3, 0x06, FIRST, 1, 1, 0xFB000000},
        {385, 4095, 0x02, FIRST, 0, 1, 0xFB000000},  // 65535 x 5 cut to a word, then >> 4
    };
    // The seed's draw masks to 12: a range of 8 takes it down to 4, any other range elsewhere.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rank << " frame " << k.frame << " bits " << int(k.attack));
        put_obj(hm, 3, 0, part(LAUNCHER));
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(SB_ATTACK_BITS, k.attack);
        hm.put8(SB_CTL_BITS, k.ctl);
        hm.put32(SB_RNG2_SEED, 0x135C9BDF);
        const int16_t r = Obj_RandRange(&ctx, 8);
        hm.put32(SB_RNG2_SEED, 0x135C9BDF);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        const std::vector<uint32_t> light = params(9, 2, 0x17D136), heavy = params(9, 2, 0x17E4F0);
        ASSERT_EQ(light.size(), k.light);
        ASSERT_EQ(heavy.size(), k.heavy);
        if (k.light) {
            EXPECT_EQ(light[0], 0xFB000000u | uint8_t(r));
        }
        if (k.heavy) {
            EXPECT_EQ(heavy[0], k.heavy_param);
        }
    }
    // Second form: the light shots go the other way.
    put_obj(hm, 3, 0, part(LAUNCHER));
    hm.put16(RAM_GAME_FRAME, 0);
    hm.put8(SB_ATTACK_BITS, 0x04);
    hm.put8(SB_CTL_BITS, SECOND);
    hm.put32(SB_RNG2_SEED, 0x135C9BDF);
    const int16_t r = Obj_RandRange(&ctx, 8);
    hm.put32(SB_RNG2_SEED, 0x135C9BDF);
    ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
    EXPECT_EQ(params(9, 2, 0x17D136), std::vector<uint32_t>{0x04000000u | uint8_t(r - 128)});
}

// A rank far out of the game's range makes the heavy weapon's 16-bit
// interval 0: the 68k divides by it, so the frame is the game's.
TEST_F(PartClass, AHeavyIntervalOfZeroIsLeftToTheGame) {
    put_obj(hm, 3, 0, part(LAUNCHER));
    hm.put16(RAM_RANK_WORD, uint16_t(384 - 13108));  // 13108 x 5 = 0x10004
    hm.put8(SB_ATTACK_BITS, 0x02);
    EXPECT_TRUE(declined_clean(run(PCB_PARTS_STATE_RELAY)));
    hm.put16(RAM_RANK_WORD, uint16_t(384 - 13111));  // x 5 = 0x10013: 1
    ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
    EXPECT_EQ(live(9, 2, 0x17E4F0).size(), 1u);
}

TEST_F(PartClass, DamagedPlatesAndLaunchersSmoke) {
    struct Case {
        uint32_t cls;
        int16_t phase;
        bool smokes;
        // The phase compares signed: phase -1 reaches the class step in the
        // state with its own hit points, which does not linger at the end.
        uint32_t state = PCB_PARTS_STATE_RELAY;
    } cases[] = {{PLATE, 3, true},         {PLATE, 2, false},         {LAUNCHER, 5, true},
                 {LAUNCHER, 4, false},     {PLATE, -1, false, PCB_PARTS_STATE_OWN_HP},   {LAUNCHER, -1, false, PCB_PARTS_STATE_OWN_HP}};
    for (const Case& k : cases) {
        for (const uint8_t seed_byte : {0x01, 0x00}) {
            for (const bool odds : {true, false}) {  // a draw of 0 of 20, or another
                SCOPED_TRACE(testing::Message() << hex(k.cls) << " phase " << k.phase << " seed " << int(seed_byte) << " odds " << odds);
                put_obj(hm, 3, 0, part(k.cls, k.state));
                // The smoke's groups are 3 and 4: with 3 full (beside the part) it takes 4.
                if (seed_byte == 0)
                    for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, 3, s, false);
                hm.put16(SB_PHASE, uint16_t(k.phase));
                hm.put8(RAM_RNG_SEED, seed_byte);
                uint32_t seed = 0x2468ACE0;
                for (;; seed += 0x9E3779B9u) {
                    hm.put32(SB_RNG2_SEED, seed);
                    if ((Obj_RandRange(&ctx, 20) == 0) == odds) break;
                }
                const int16_t dx = Obj_RandRange(&ctx, 16), dy = Obj_RandRange(&ctx, 16);
                hm.put32(SB_RNG2_SEED, seed);
                ASSERT_TRUE(run(k.state).done());
                const uint32_t state = seed_byte ? STATE_PIECE_BURST : PCB_PARTS_STATE_SMOKE_B;
                const std::vector<uint32_t> smoke = params(seed_byte ? 3 : 4, 1, state);
                ASSERT_EQ(smoke.size(), k.smokes && odds ? 1u : 0u);
                EXPECT_TRUE(group_empty(5));
                if (k.smokes && odds) {
                    EXPECT_EQ(smoke[0], uint32_t(uint16_t(dx)) << 16 | uint16_t(dy));
                }
            }
        }
    }
}

// ---- hatches and shutter ---------------------------------------------------------------

class Hatches : public PartClass {
protected:
    static constexpr uint32_t FRAME_A = FRAME, ANIM_A = 0x1C4300, ANIM_B = 0x1C4340, SHOTS = 0x1C4400,
                              SHOTS_MIRRORED = 0x1C4420;
    Hatches() {
        for (const uint32_t t : {0x188AB0u, 0x188AC8u}) {
            hm.poke_rom32(t, FRAME_A);
            hm.poke_rom32(t + 4, FRAME_B);
            hm.poke_rom32(t + 8, ANIM_A);
            hm.poke_rom32(t + 12, ANIM_B);
            hm.poke_rom32(t + 16, t == 0x188AB0 ? SHOTS : SHOTS_MIRRORED);
            hm.poke_rom32(t + 20, t == 0x188AB0 ? SHOTS_MIRRORED : SHOTS);
        }
        hm.poke_rom16(ANIM_A, 0);
        put_anim_list(hm, ANIM_A + 2, {{9, FRAME_B}, {-1, 0}});
        hm.poke_rom16(ANIM_B, 0);
        put_anim_list(hm, ANIM_B + 2, {{7, FRAME_A}, {-1, 0}});
        for (uint32_t i = 0; i < 6; i++) {
            hm.poke_rom32(SHOTS + 4 * i, 0xA0000000 + i);
            hm.poke_rom32(SHOTS_MIRRORED + 4 * i, 0xB0000000 + i);
        }
        // Hatch A's boxes: the current frame in the sixth row of thirteen.
        hm.poke_rom32(0x188B5C + 12 * 5, FRAME_B);
        hm.poke_rom32(0x188B5C + 12 * 5 + 4, 0xFFF00010);
        hm.poke_rom32(0x188B5C + 12 * 5 + 8, 0xFFE00020);
        hm.poke_rom32(0x188BF8, 0xFFF40014);  // what a search without a match ends on
        hm.poke_rom32(0x188BFC, 0xFFE40024);
    }
    // A hatch whose animation has ended on `frame`.
    GameObj ended(uint32_t cls, uint32_t frame) {
        return part(cls).frame(frame).anim_list(ANIM_A + 8).anim_timer(0xFFFF);
    }
};

TEST_F(Hatches, AHatchOpensAndClosesWithAttackBitZeroAtTheEndOfEachAnimation) {
    struct Case {
        uint32_t frame;
        uint8_t attack;
        uint32_t frame_after;
        uint16_t timer;
        uint16_t timer_before = 0xFFFF;
    } cases[] = {
        {FRAME_A, 0x01, FRAME_B, 9},       // closed and asked open: animation A
        {FRAME_B, 0x00, FRAME_A, 7},       // open and no longer asked: animation B
        {FRAME_A, 0x00, FRAME_A, 0xFFFF},  // stays
        {FRAME_B, 0x01, FRAME_B, 0xFFFF},
        {FRAME_A, 0x01, FRAME_A, 4, 5},       // still running: asked, but not yet
        {FRAME_A, 0x01, FRAME_B, 9, 0x8000},  // a timer with its top bit set has ended
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.frame) << " " << int(k.attack) << " " << k.timer_before);
        put_obj(hm, 3, 0, ended(HATCH_B, k.frame).anim_timer(k.timer_before));
        hm.put8(SB_ATTACK_BITS, k.attack);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        EXPECT_EQ(obj(P).frame(), k.frame_after);
        EXPECT_EQ(obj(P).anim_timer(), k.timer);
    }
}

// An animation a part starts that the service has no form of declines the
// part: the record's list again after the blank frame or on a plate request,
// a hatch's and the shutter's switch.
TEST_F(Hatches, PartsDeclineOnAnAnimationTheyStartWithNoForm) {
    struct Case {
        const char* what;
        uint32_t cls, frame, list;
        uint8_t attack, ctl;
        bool ended;
    } cases[] = {
        {"back from the blank frame", PLATE, ROM_FRAME_BLANK, LIST, 0x00, 0x00, false},
        {"a plate request", ATTACK_B, FRAME, LIST, 0x80, 0x04, false},
        {"a hatch asked open", HATCH_B, FRAME_A, ANIM_A, 0x01, 0x00, true},
        {"a hatch no longer asked", HATCH_B, FRAME_B, ANIM_B, 0x00, 0x00, true},
        {"the shutter shutting", SHUTTER, PCB_PARTS_FRAME_SHUTTER_OPEN, 0x1892AE, 0x00, 0x00, true},
        {"the shutter opening", SHUTTER, PCB_PARTS_FRAME_SHUTTER_SHUT, 0x189292, 0x40, 0x00, true},
    };
    put_tile_frame(hm, PCB_PARTS_FRAME_SHUTTER_OPEN, 0x600);
    put_tile_frame(hm, PCB_PARTS_FRAME_SHUTTER_SHUT, 0x601);
    put_anim_list(hm, 0x1892B0, {{5, PCB_PARTS_FRAME_SHUTTER_SHUT}, {-1, 0}});
    put_anim_list(hm, 0x189294, {{6, PCB_PARTS_FRAME_SHUTTER_OPEN}, {-1, 0}});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObj o = part(k.cls).frame(k.frame);
        if (k.ended) o = ended(k.cls, k.frame);
        put_obj(hm, 3, 0, o);
        hm.put8(SB_ATTACK_BITS, k.attack);
        hm.put8(SB_CTL_BITS, k.ctl);
        hm.poke_rom16(k.list, 13);
        EXPECT_TRUE(declined_clean(run(PCB_PARTS_STATE_RELAY)));
        hm.poke_rom16(k.list, 0);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done()) << "the same part with a list of type 0";
    }
}

TEST_F(Hatches, HatchABoxesFollowTheFrameFromItsTable) {
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed);
        put_obj(hm, 3, 0, ended(HATCH_A, listed ? FRAME_B : FRAME_A));
        hm.put8(SB_ATTACK_BITS, listed ? 0x01 : 0x00);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        EXPECT_EQ(hm.ram32(P + 88), listed ? 0xFFF00010u : 0xFFF40014u);
        EXPECT_EQ(hm.ram32(P + 104), listed ? 0xFFE00020u : 0xFFE40024u);
        EXPECT_EQ(hm.ram32(P + 44), hm.ram32(P + 88));
    }
}

TEST_F(Hatches, AnOpenHatchFiresItsVolleyLastShotFirst) {
    struct Case {
        uint32_t cls;
        uint8_t ctl;
        uint32_t state, base;
    } cases[] = {
        {HATCH_B, 0x80, 0x17E33C, 0xB0000000},  // hatch B's table names the other list first
        {HATCH_A, 0x80, 0x17E33C, 0xA0000000},
        {HATCH_A, 0xC2, 0x17E188, 0xB0000000},  // second form, the other kind
        {HATCH_A, 0x83, 0x17E33C, 0xB0000000},  // second form, the first kind whatever bit 0 says
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.cls) << " " << hex(k.ctl));
        put_obj(hm, 3, 0, ended(k.cls, FRAME_B));
        hm.put8(SB_ATTACK_BITS, 0x01);
        hm.put8(SB_CTL_BITS, k.ctl);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        std::vector<uint32_t> want;
        for (uint32_t i = 6; i-- > 0;) want.push_back(k.base + i);
        EXPECT_EQ(params(9, 2, k.state), want);
    }
    put_obj(hm, 3, 0, ended(HATCH_A, FRAME_A));
    hm.put8(SB_ATTACK_BITS, 0);
    hm.put8(SB_CTL_BITS, 0x80);
    ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
    EXPECT_TRUE(live(9, 2, 0x17E33C).empty()) << "a closed hatch does not fire";
    put_obj(hm, 3, 0, ended(HATCH_A, FRAME_B));
    hm.put8(SB_ATTACK_BITS, 0x01);
    hm.put8(SB_CTL_BITS, 0x01);
    ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
    EXPECT_TRUE(live(9, 2, 0x17E33C).empty()) << "an open hatch without the request";
}

TEST_F(PartClass, TheShutterSwitchesItsAnimationsAndFiresFourShotsWhileOpen) {
    put_tile_frame(hm, PCB_PARTS_FRAME_SHUTTER_OPEN, 0x600);
    put_tile_frame(hm, PCB_PARTS_FRAME_SHUTTER_SHUT, 0x601);
    hm.poke_rom16(0x1892AE, 0);
    put_anim_list(hm, 0x1892B0, {{5, PCB_PARTS_FRAME_SHUTTER_SHUT}, {-1, 0}});
    hm.poke_rom16(0x189292, 0);
    put_anim_list(hm, 0x189294, {{6, PCB_PARTS_FRAME_SHUTTER_OPEN}, {-1, 0}});
    struct Case {
        uint32_t frame;
        uint8_t attack;
        uint32_t frame_after;
        uint8_t coll;
    } cases[] = {
        {PCB_PARTS_FRAME_SHUTTER_OPEN, 0x00, PCB_PARTS_FRAME_SHUTTER_SHUT, 16},  // open with bit 6 clear: it shuts
        {PCB_PARTS_FRAME_SHUTTER_SHUT, 0x40, PCB_PARTS_FRAME_SHUTTER_OPEN, 10},  // shut with bit 6 set: it opens
        {PCB_PARTS_FRAME_SHUTTER_SHUT, 0x00, PCB_PARTS_FRAME_SHUTTER_SHUT, 10},
        {PCB_PARTS_FRAME_SHUTTER_OPEN, 0x40, PCB_PARTS_FRAME_SHUTTER_OPEN, 16},
        {PCB_PARTS_FRAME_SHUTTER_SHUT, 0x20, PCB_PARTS_FRAME_SHUTTER_SHUT, 10},  // asked to fire while shut
        {PCB_PARTS_FRAME_SHUTTER_OPEN, 0xBF, PCB_PARTS_FRAME_SHUTTER_SHUT, 16},  // every bit but 6
        // The blank frame counts as shut, judged before the tail step starts the record's list again.
        {ROM_FRAME_BLANK, 0x40, FRAME, 10},
        {FRAME, 0x40, FRAME, 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.frame) << " " << int(k.attack));
        put_obj(hm, 3, 0, part(SHUTTER).frame(k.frame).anim_list(0x189294).anim_timer(0xFFFF));
        hm.put8(SB_ATTACK_BITS, k.attack);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        EXPECT_EQ(obj(P).frame(), k.frame_after);
        EXPECT_EQ(obj(P).coll_flags(), k.coll);
        EXPECT_TRUE(live(9, 2, 0x184184).empty()) << "it fires only while open and asked";
    }
    struct Fire {
        uint16_t rank, frame;
        uint8_t ctl;
        std::vector<uint32_t> shots;
    } fires[] = {
        {128, 20, FIRST, {0xF7F00090, 0xF7F000A0, 0xF7F00070, 0xF7F00060}},  // every 20 frames
        {128, 30, FIRST, {}},
        {372, 1, SECOND, {0x08F00010, 0x08F00020, 0x08F000F0, 0x08F000E0}},
        {300, 1, FIRST, {}},  // 84 x 5 >> 6 = 6
        {300, 6, FIRST, {0xF7F00090, 0xF7F000A0, 0xF7F00070, 0xF7F00060}},
        {385, 1023, FIRST, {0xF7F00090, 0xF7F000A0, 0xF7F00070, 0xF7F00060}},  // 65535 x 5 cut to a word, >> 6
    };
    for (const Fire& k : fires) {
        SCOPED_TRACE(testing::Message() << k.rank << " frame " << k.frame);
        put_obj(hm, 3, 0, part(SHUTTER).frame(PCB_PARTS_FRAME_SHUTTER_OPEN).anim_list(0x189294).anim_timer(3));
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(SB_ATTACK_BITS, 0x60);
        hm.put8(SB_CTL_BITS, k.ctl);
        ASSERT_TRUE(run(PCB_PARTS_STATE_RELAY).done());
        EXPECT_EQ(params(9, 2, 0x184184), k.shots);
    }
}

}  // namespace
