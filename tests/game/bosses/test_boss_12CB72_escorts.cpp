// The escort flyer and the spread gun of the boss 0x12CB72, through their
// register-form rows. Flyer: its move along the direction word, the slowing
// to the cruise, the boss's left push with D0's high word taken along, the
// left edge, death with its score and explosion, the vortex. Gun: riding on
// its parent, flashing with the boss, the 220-frame hold with its spreads,
// and its ends.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_1318F2.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"

namespace {

using namespace tq_test;

// ---- escort flyer ------------------------------------------------------------------------------

constexpr uint32_t FLYER = 0x1318F2, EXPLOSION_PTR = 0x0CD44C;
constexpr uint32_t FLYER_FRAME = 0x1A4100, EXPLOSION_REC = 0x1A4000;
constexpr uint16_t FLYER_TILE = 0x7C0;

class B12CB72Flyer : public B12CB72Test {
protected:
    static constexpr uint32_t F = obj_addr(5, 3);
    static constexpr uint32_t SHOT = obj_addr(7, 0);

    B12CB72Flyer() {
        put_sound_commands(hm, {SOUND_RUSH, SOUND_RUSH + SOUND_ALT_SHIFT});
        put_tile_frame(hm, FLYER_FRAME, FLYER_TILE);
        put_anim_list(hm, ESCORT_ROM_FLIGHT_LIST, {{4, FLYER_FRAME}, {-1, 0}});
        hm.poke_rom32(EXPLOSION_PTR, EXPLOSION_REC);
        hm.poke_rom16(EXPLOSION_REC, 45);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
    }
    void flyer(int32_t x, int32_t y, uint16_t direction, int16_t speed, uint16_t drift = 0x0123) const {
        put_obj(hm, 5, 3, GameObj{}.handler(FLYER).x(x).y(y).angle(direction).speed(speed).hp(fix(2))
                              .behaviour_timer(300).colour(0).base_colour(0x21).hit_by(0).flip(1).zoom_y(9).anim_timer(2)
                              .anim_list(0x00060000));
        hm.put16(F + 34, drift);
        hm.put16(F + 58, 0);
    }
    static native_regs_t with_d0(uint32_t d0) {
        native_regs_t in = entry_regs();
        in.d[0] = d0;
        return in;
    }
};

// x += s x cos(d), y += s x sin(d); the speed then falls by one while above
// 2; while bit 0 of cmd0 is set x moves left by W x 64 after that, W being
// the drift word under D0's high word. Drawn last (its registers stay).
TEST_F(B12CB72Flyer, TheFlyerMovesSlowsAndIsPushedLeftOnTheBossCommand) {
    struct Case {
        uint16_t direction;
        int16_t speed, speed_after;
        uint8_t cmd0;
        uint32_t d0;
    } cases[] = {
        {0x0000, 6, 5, 0x00, 0xC3A51F1F}, {0x0030, 3, 2, 0x00, 0xC3A51F1F}, {0x00A0, 2, 2, 0x01, 0x00000000},
        {0x0040, 1, 1, 0xFE, 0x00000000}, {0x00C0, -4, -4, 0x81, 0x0002FFFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.direction) + " " + std::to_string(k.speed));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        block().cmd0(k.cmd0).write(hm);
        flyer(fix(150) + 0x1000, fix(80), k.direction, k.speed);
        int32_t x = fix(150) + 0x1000 + k.speed * sin_entry(k.direction + 64u);
        const int32_t y = fix(80) + k.speed * sin_entry(k.direction);
        if (k.cmd0 & 1) x -= int32_t(((k.d0 & 0xFFFF0000) | 0x0123) * 64);
        native_regs_t want{};
        const RowResult r = run_reg_row(FLYER, F, with_d0(k.d0), &want);
        ASSERT_TRUE(r.done());
        want.d[0] = uint32_t((x >> 16) & 0xFFF) << 16 | 0x0121;
        want.d[1] = (want.d[1] & 0xFFFF0000) | 0x0100;
        want.a[1] = SPRITE_FIRST + 16;
        EXPECT_TRUE(same_regs(r.regs, want));
        const GameObj o = obj(F);
        EXPECT_EQ(o.x(), x);
        EXPECT_EQ(o.y(), y);
        EXPECT_EQ(o.speed(), k.speed_after);
        EXPECT_EQ(o.angle(), k.direction);
        EXPECT_EQ(o.frame(), FLYER_FRAME);
        EXPECT_EQ(o.colour(), 0x21);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{F});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{F});
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(o.handler(), FLYER);
    }
}

// Only the x pixel word below -15 frees it, after its last draw.
TEST_F(B12CB72Flyer, TheFlyerLeavesAtTheLeftEdgeOnly) {
    struct Case {
        int16_t x, y;
        bool freed;
    } cases[] = {{-16, 80, true}, {-15, 80, false}, {100, -300, false}, {100, 600, false}, {-300, 80, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        flyer(fix(k.x), fix(k.y), 0, 0);
        ASSERT_TRUE(step(F).done());
        EXPECT_EQ(obj_is_free(hm, 5, 3), k.freed);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

// Shot down, the responsible player gets V, the points word under D0's high
// word; the flyer turns into the shared explosion (its record's sound
// played) without being drawn. The shutdown bit does the same unpaid.
TEST_F(B12CB72Flyer, DeathPaysAndHandsTheFlyerToTheExplosion) {
    struct Case {
        const char* what;
        uint8_t flags;
        uint16_t sound;
        uint32_t d0;
        uint32_t score0;
        int32_t hp = 0;
        bool alt = false;  // the alternative sound set
    } cases[] = {
        {"shot", 0, 45, 0x0000ABCD, 300},
        {"shot, the alternative sound set", 0, 45, 0x0000ABCD, 300, 0, true},
        {"D0's high word comes along", 0, 45, 0x0002ABCD, 0x0002012C},
        {"no sound in the record", 0, 0, 0, 300},
        {"the shutdown", FLAG_BOSS_SHUTDOWN, 45, 0, 0},
        {"hit points below 0", 0, 45, 0, 300, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.poke_rom16(EXPLOSION_REC, k.sound);
        hm.put8(RAM_SND_ALT, k.alt);
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
        flyer(fix(100), fix(80), 0x0030, 5);
        hm.put32(F + 36, uint32_t(k.hp));
        hm.put8(F + 53, 1);
        hm.put32(F + 54, SHOT);
        const RowResult r = run_reg_row(FLYER, F, with_d0(k.d0));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{uint8_t(k.alt ? 45 + 83 : 45)} : std::vector<uint8_t>{});
        const GameObj o = obj(F);
        EXPECT_EQ(o.handler(), PROJ_STATE_DEATH);
        EXPECT_EQ(o.param(), EXPLOSION_REC + 2);
        EXPECT_EQ(o.angle(), 128);
        EXPECT_EQ(hm.ram16(F + 28), 0);
        EXPECT_EQ(hm.ram16(F + 30), 0);
        EXPECT_EQ(hm.ram16(F + 58), 0);
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(o.x(), fix(100));
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

// A frame the sprite routine cannot draw declines the flight frame, its
// move and collision entries undone.
TEST_F(B12CB72Flyer, AFlightFrameThatCannotBeDrawnDeclines) {
    put_anim_list(hm, ESCORT_ROM_FLIGHT_LIST, {{4, 0x1A4400}, {-1, 0}});  // unwritten ROM: a grid of 65536 x 65536
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    flyer(fix(100), fix(80), 0x0030, 5);
    EXPECT_TRUE(declined_clean(step(F)));
    // So does the frame in which the vortex draws it.
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    flyer(fix(100), fix(80), 0x0030, 5);
    EXPECT_TRUE(declined_clean(step(F)));
}

// The vortex takes it on screen after its animation step: base colour, the
// bombing player paid V, no move.
TEST_F(B12CB72Flyer, TheVortexPaysTheBomberAndTakesTheFlyer) {
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(10));
    flyer(fix(100), fix(80), 0x0030, 5);
    hm.put8(F + 29, 6);
    ASSERT_TRUE(run_reg_row(FLYER, F, with_d0(0x00010000)).done());
    const GameObj o = obj(F);
    EXPECT_EQ(score(1), 10u + 0x0001012C);
    EXPECT_EQ(o.colour(), 0x21);
    EXPECT_EQ(o.anim_timer(), 3);
    EXPECT_EQ(o.speed(), 5);
    EXPECT_EQ(o.handler(), COLL_STATE_VORTEX);
}

// ---- spread gun ------------------------------------------------------------------------------------

constexpr uint32_t GUN = 0x1319FE;
constexpr uint32_t GUN_LIST = 0x1A4200, GUN_FRAME_A = 0x1A4300, GUN_FRAME_B = 0x1A4308;
constexpr uint16_t GUN_TILE = 0x7D0;

class B12CB72Gun : public B12CB72Test {
protected:
    static constexpr uint32_t G = obj_addr(4, 2);
    static constexpr uint32_t RIDE = obj_addr(3, 25);

    B12CB72Gun() {
        put_sound_commands(hm, {SOUND_HOLD, SOUND_HOLD + SOUND_ALT_SHIFT});
        put_tile_frame(hm, GUN_FRAME_A, GUN_TILE);
        put_tile_frame(hm, GUN_FRAME_B, GUN_TILE + 1);
        hm.poke_rom16(GUN_LIST, 2);
        hm.poke_rom32(GUN_LIST + 2, GUN_FRAME_A);
        hm.poke_rom16(GUN_LIST + 6, 0);  // the hold marker, two bytes
        hm.poke_rom16(GUN_LIST + 8, 1);
        hm.poke_rom32(GUN_LIST + 10, GUN_FRAME_B);
        hm.poke_rom16(GUN_LIST + 14, 0xFFFF);
        body({});
        put_obj(hm, 3, 25, GameObj{}.x(fix(140) + 0xFFFF).y(fix(70)));
        put_obj(hm, 4, 2,
                GameObj{}.handler(GUN).parent(RIDE).param(GUN_LIST).frame(GUN_FRAME_A).x(0).y(0).flip(0)
                    .base_colour(0x44).colour(0));
        hm.put16(G + 58, 0);  // the list from its start
        hm.put16(G + 62, 0);
        hm.put16(G + 44, uint16_t(-12));
        hm.put16(G + 48, 5);
        hm.put32(G + 54, 0x1020FC07);
    }
};

// The gun plays its list; at the hold marker it plays sound 27 once, fires
// a spread of three shots (angles a, a + 8, a - 8 in the parameter's angle
// byte) at hold counts 36, 48, ..., 216, and after 220 frames moves past the
// marker; the list's end frees it undrawn. (Here in the alternative sound set.)
TEST_F(B12CB72Gun, TheGunHoldsTwoHundredTwentyFramesFiringSpreads) {
    hm.put8(RAM_SND_ALT, 1);
    std::vector<uint16_t> tiles;
    std::vector<int> sounds, spreads;
    int frame = 0;
    for (; frame < 300 && !obj_is_free(hm, 4, 2); frame++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const size_t shots = live(9, 2, PROJ_STATE_CHARGE).size();
        const RowResult r = step(G);
        ASSERT_TRUE(r.done());
        if (!played(r).empty()) {
            sounds.push_back(frame);
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_HOLD + SOUND_ALT_SHIFT});
        }
        if (live(9, 2, PROJ_STATE_CHARGE).size() == shots + 3) spreads.push_back(frame);
        for (const SpriteDrawn& d : drawn_sprites(hm)) tiles.push_back(d.tile);
    }
    EXPECT_EQ(frame, 2 + 220 + 1 + 1);
    EXPECT_EQ(sounds, std::vector<int>{2});
    std::vector<int> want;
    for (int t = 36; t <= 216; t += 12) want.push_back(2 + t);
    EXPECT_EQ(spreads, want);
    ASSERT_EQ(tiles.size(), 2u + 220 + 1) << "not drawn on the frame the list ends";
    EXPECT_EQ(tiles[2 + 219], GUN_TILE) << "the hold keeps the frame before the marker";
    EXPECT_EQ(tiles.back(), GUN_TILE + 1);
    const std::vector<uint32_t> args = args_of(9, 2, PROJ_STATE_CHARGE);
    ASSERT_EQ(args.size(), 48u);
    EXPECT_EQ(std::vector<uint32_t>(args.begin(), args.begin() + 3),
              (std::vector<uint32_t>{0x1020FC07, 0x10200407, 0x1020F407}));
    EXPECT_EQ(obj(live(9, 2, PROJ_STATE_CHARGE)[0]).parent(), G);
}

// A spread frame leaves the draw's registers; the gun stands at its
// parent's pixel position plus its offset words, in the boss's flash
// colour while that differs from the boss's base colour.
TEST_F(B12CB72Gun, TheGunRidesOnItsParentAndFlashesWithTheBoss) {
    struct Case {
        uint8_t boss_colour, boss_base, colour;
    } cases[] = {{6, 0, 6}, {0x10, 0x10, 0x44}, {0, 8, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.boss_colour);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(BOSS + 29, k.boss_colour);
        hm.put8(BOSS + 79, k.boss_base);
        hm.put16(G + 58, 6);
        hm.put16(G + 62, 36);
        const uint16_t attr = k.colour ? k.colour : 0x0005;
        ASSERT_TRUE(run(GUN, G, {.d0 = uint32_t(128) << 16 | attr, .d1 = entry_regs().d[1] & 0xFFFF0000,
                                 .a1 = SPRITE_FIRST + 16}).done());
        EXPECT_EQ(obj(G).pixel_x(), 128);
        EXPECT_EQ(obj(G).pixel_y(), 75);
        EXPECT_EQ(obj(G).x() & 0xFFFF, 0);
        EXPECT_EQ(obj(G).colour(), k.colour);
        EXPECT_EQ(hm.ram16(G + 62), 37);
    }
}

// A frame record the sprite routine cannot draw declines the hold's first
// frame before its sound is sent.
TEST_F(B12CB72Gun, ABrokenFrameDeclinesBeforeTheHoldsSound) {
    hm.put16(G + 58, 6);
    hm.put16(G + 62, 0);
    hm.put32(G + 16, 0x1A4400);  // unwritten ROM: a grid of 65536 x 65536
    EXPECT_TRUE(declined_clean(run(GUN, G)));
    // Off the hold, its draw declines the frame.
    hm.poke_rom32(GUN_LIST + 2, 0x1A4400);
    hm.put16(G + 58, 0);
    EXPECT_TRUE(declined_clean(run(GUN, G)));
}

// The ending bit of the boss's mode frees the gun at once, undrawn.
TEST_F(B12CB72Gun, TheEncounterEndingRemovesTheGun) {
    hm.put8(RAM_HAND_BOSS.mode, ENDING);
    const RowResult r = run(GUN, G);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 2));
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_TRUE(live(9, 2, PROJ_STATE_CHARGE).empty());
}

}  // namespace
