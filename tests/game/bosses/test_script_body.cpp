// The body of the script-driven enemies: a live frame (script, bounds,
// animation, kind step, hazard list, draw), the bomb vortex taking it, its
// deaths, its built-in kind steps and the zoom-out step.
#include <utility>
#include <vector>

#include "game/bosses/scripted/fn_17BEC8.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t O = obj_addr(5, 0), COMPANION = obj_addr(9, 4), PARENT = obj_addr(2, 0), SHOT = obj_addr(7, 0);
constexpr uint32_t F1 = 0x1C0000, GRID = 0x1C0100, STEP_F1 = 0x1C0200, STEP_END = 0x1C0220;
constexpr uint32_t WAIT_SCRIPT = 0x1C0300, SOUND_SCRIPT = 0x1C0320, BAD_SCRIPT = 0x1C0340;
constexpr uint32_t IDLE = 0x183000;
constexpr uint32_t DEATH = 102;

uint32_t low(uint32_t reg, uint16_t v) { return (reg & 0xFFFF0000u) | v; }

class Body : public ScriptBossTest {
protected:
    Body() {
        put_tile_frame(hm, F1, 0x301, 0x0005);
        put_grid_frame(hm, GRID, 3, 2, 0x310);
        put_anim_list(hm, STEP_F1, {{50, F1}});
        put_anim_list(hm, STEP_END, {{0, F1}, {-1, 0}});
        ListScript(hm, WAIT_SCRIPT).op(0x17921A, ListScript::FOREVER);
        ListScript(hm, SOUND_SCRIPT).op(0x179276, ListScript::FOREVER, 77, 0xFFFF);
        ListScript(hm, BAD_SCRIPT).op(0x1C9999, ListScript::FOREVER);
        put_sound_commands(hm, {SOUND_LAUNCH, SOUND_DESTROYED, 77});
        rom_roots(hm);
        const int16_t bounds[4] = {0, 320, -10, 240};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1849F8 + 2 * i, uint16_t(bounds[i]));
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
    }
    static GameObj enemy(int16_t x, int16_t y, uint32_t kind = IDLE) {
        return GameObj{}.handler(STATE_KIND_BODY).world_x(fixed(x)).world_y(fixed(y)).hp(fixed(1)).frame(F1).anim_list(STEP_F1)
            .anim_timer(10).script(WAIT_SCRIPT).script_timer(0xFFFF).param(kind)
            // What the kind's start leaves.
            .anim_type(0).flip(0).colour(0).zoom_y(0).zoom_x(0).coll_flags(0).hit_by(0).loop_count(0);
    }
    void place(const GameObj& o, uint32_t death = 0x17C704, uint16_t points = 300) {
        put_obj(hm, 5, 0, o);
        hm.put32(O + DEATH, death);
        hm.put16(O + 98, points);
    }
    native_regs_t regs() const {
        native_regs_t r = entry_regs();
        r.a[0] = O;
        return r;
    }
    RowResult run(uint32_t row = STATE_KIND_BODY) { return call_row(row, StackCall{}, regs()); }
    native_regs_t kept() const { return returned_regs(StackCall{}, regs()); }
    // After drawing a one-tile frame at sprite x with the attribute 0x0005.
    native_regs_t drew_tile(int16_t sprite_x, uint32_t sprites = 1) const {
        native_regs_t w = kept();
        w.d[0] = uint32_t(uint16_t(sprite_x) & 0xFFF) << 16 | 0x0005;
        w.d[1] = low(w.d[1], 0);
        w.a[1] = SPRITE_FIRST + 16 * sprites;
        return w;
    }
    uint32_t score(uint32_t p) const { return hm.ram32(PLAYER_RECS[p] + 72); }
};

// ---- a live frame --------------------------------------------------------------------------

TEST_F(Body, ALiveFrameDrawsCentredJoinsTheHazardsAndRearms) {
    place(enemy(100, 60));
    RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).handler(), STATE_KIND_BODY);
    EXPECT_EQ(obj(O).pixel_x(), 92);
    EXPECT_EQ(obj(O).pixel_y(), 52);
    EXPECT_EQ(obj(O).anim_timer(), 9);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{O});
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    EXPECT_TRUE(same_regs(r.regs, drew_tile(92)));

    // A grid frame, and a hazard list already full: the body appends anyway.
    place(enemy(100, 60).frame(GRID).anim_list(0).anim_type(0).anim_timer(0xFFFF));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST + 4 * 300);
    r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).pixel_x(), 100 - 16);
    EXPECT_EQ(obj(O).pixel_y(), 60 - 24);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST + 4 * 300), O);
    EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + 4 * 301);
    native_regs_t want = kept();
    want.d[0] = 0xFFFF;
    want.d[1] = 0x2FFFF;
    want.a[1] = SPRITE_FIRST + 16 * 6;
    EXPECT_TRUE(same_regs(r.regs, want));

    // A script the engine cannot walk leaves the frame to the game.
    place(enemy(100, 60).script(BAD_SCRIPT));
    EXPECT_TRUE(declined_clean(run()));
}

// The bounds count as inside; D0's low word names the coordinate that failed.
TEST_F(Body, OutsideThePlayFieldTheEnemyIsFreedAndD0HoldsTheFailingCoordinate) {
    struct Case {
        int16_t x, y;
        bool freed;
        int16_t d0;
    } cases[] = {
        {0, 100, false, 0},  {-1, 100, true, -1}, {320, 100, false, 0}, {321, 100, true, 321},
        {100, -10, false, 0}, {100, -11, true, -11}, {100, 240, false, 0}, {100, 241, true, 241},
        {400, 300, true, 400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        pool_all_free(hm);
        place(enemy(k.x, k.y).script(SOUND_SCRIPT));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.freed);
        // The script ran first either way.
        EXPECT_EQ(played(r), std::vector<uint8_t>{77});
        if (k.freed) {
            native_regs_t want = kept();
            want.d[0] = low(want.d[0], uint16_t(k.d0));
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_TRUE(drawn_sprites(hm).empty());
        }
    }
}

// The vortex takes sprites whose centred x lies from -10 to 284.
TEST_F(Body, TheVortexTakesTheEnemyOnlyWhereItsSpriteIsOnScreen) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    struct Case {
        int16_t sprite_x;
        bool taken;
    } cases[] = {{-10, true}, {284, true}, {-11, false}, {285, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sprite_x);
        hm.put16(RAM_VORTEX_RADIUS, 0);
        place(enemy(int16_t(k.sprite_x + 8), 60));
        hm.poke_rom16(0x1849F8, uint16_t(-40));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        if (!k.taken) {
            EXPECT_EQ(obj(O).handler(), STATE_KIND_BODY);
            EXPECT_TRUE(same_regs(r.regs, drew_tile(k.sprite_x)));
            continue;
        }
        // Pulled in and drawn again by the vortex, whose draw leaves the registers.
        EXPECT_EQ(obj(O).handler(), COLL_STATE_VORTEX);
        EXPECT_EQ(drawn_sprites(hm).size(), 2u);
        EXPECT_TRUE(same_regs(r.regs, drew_tile(obj(O).pixel_x(), 2)));
    }
}

// Near the screen point (160, 116) the distance comes from the first root
// entries, where one pixel across picks another entry.
TEST_F(Body, InsideTheVortexRadiusTheRegistersHoldItsDistanceTest) {
    for (const int16_t x : {int16_t(150), int16_t(163)}) {
        const int16_t y = x == 150 ? 100 : 117;
        SCOPED_TRACE(testing::Message() << x << "," << y);
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        hm.put16(RAM_VORTEX_RADIUS, 0x7000);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        place(enemy(x, y).zoom_x(0x40).zoom_y(0x20));
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(O).handler(), COLL_STATE_VORTEX_END);
        // The zoomed centre of the 1 x 1 frame: (256 - zoom) / 32 pixels on.
        const int16_t u = int16_t(x - 8 + (256 - 0x40) / 32 - 160), t = int16_t(y - 8 + (256 - 0x20) / 32 - 116);
        const uint32_t root = Obj_DistRoot(&ctx, u, t);
        const uint32_t swapped = root << 16 | root >> 16;
        native_regs_t want = drew_tile(int16_t(x - 8));
        want.d[0] = (swapped & 0xFFFF0000u) | uint16_t(int16_t(4 * swapped) - 0x7000);
        want.d[1] = low(want.d[1], uint16_t(t));
        want.a[1] = F1 + 4;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// ---- deaths ----------------------------------------------------------------------------

TEST_F(Body, EachDeathHandlerTakesItsOwnWay) {
    hm.poke_rom16(0x179B3A, 0);
    put_anim_list(hm, 0x179B3C, {{5, F1}});
    hm.poke_rom16(0x179B8C, 0);
    put_anim_list(hm, 0x179B8E, {{5, F1}});
    hm.poke_rom16(0x17C81C, 0);
    put_anim_list(hm, 0x17C81E, {{6, F1}});
    hm.poke_rom16(0x17C79C, 0);
    put_anim_list(hm, 0x17C79E, {{7, F1}});
    hm.poke_rom16(0x17C7DC, 0);
    put_anim_list(hm, 0x17C7DE, {{8, F1}});
    struct Case {
        uint32_t death;
        int16_t box_right;  // box left is 0
        uint8_t coll_flags;
        uint32_t handler;    // 0: freed
        uint32_t anim_list;  // 0: not checked
        uint32_t score0;
        std::vector<uint8_t> sounds;
        bool companion_freed;
        bool full_size;  // zoom cleared
        uint8_t zoom_x = 0x10;
    } cases[] = {
        {0x17C704, 16, 0, 0x17C660, 0, 1300, {53}, false, false},
        {0x17C73E, 16, 0, 0x17C660, 0x17C81E, 1300, {53}, false, false},
        {0x17C78E, 16, 0, 0, 0, 1000, {}, false, false},
        {0x17C59A, 9, 0, 0x17C660, 0x17C7DE, 1300, {}, false, true},
        {0x17C59A, 8, 0, 0x17C660, 0x17C79E, 1300, {}, false, true},
        {0x183002, 16, 0, 0x17C660, 0x17C7DE, 1300, {}, true, true},
        {0x17C59A, 16, 0x02, 0x17C700, 0, 1000, {}, false, false},
        // Immune and shrunk to 240: freed undrawn, the registers as they came.
        {0x17C59A, 16, 0x02, 0, 0, 1000, {}, false, false, 0xF0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.death) << " box " << k.box_right);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        put_obj(hm, 9, 4, GameObj{}.handler(0x123456));
        place(enemy(100, 60).hp(0).box_left(0).box_right(k.box_right).coll_flags(k.coll_flags).hit_by(1).hit_partner(SHOT)
                  .colour(5).zoom_x(k.zoom_x).zoom_y(0x20),
              k.death);
        hm.put32(O + 88, COMPANION);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(obj_is_free(hm, 9, 4), k.companion_freed);
        if (k.handler == 0) {
            EXPECT_TRUE(obj_is_free(hm, 5, 0));
            EXPECT_TRUE(same_regs(r.regs, kept()));
            continue;
        }
        EXPECT_EQ(obj(O).handler(), k.handler);
        if (k.anim_list) {
            EXPECT_EQ(obj(O).anim_list(), k.anim_list);
        }
        if (k.handler == 0x17C660) {
            EXPECT_EQ(obj(O).colour(), 0);
            EXPECT_EQ(obj(O).zoom_x() == 0 && obj(O).zoom_y() == 0, k.full_size);
            EXPECT_TRUE(same_regs(r.regs, drew_tile(92)));
        } else {
            // Immune: it shrinks by 16 on each axis.
            EXPECT_EQ(obj(O).zoom_x(), 0x20);
            EXPECT_EQ(obj(O).zoom_y(), 0x30);
        }
    }
    // An unknown death handler is the game's.
    place(enemy(100, 60).hp(0), 0x17C7FF);
    EXPECT_TRUE(declined_clean(run()));
}

TEST_F(Body, TheBossDefeatKillsEveryBodyInTheSameFrame) {
    // The hit points are a signed 16.16 long: a fraction alone is still alive.
    struct Case {
        uint8_t flags;
        uint32_t hp;
        bool dies;
    } cases[] = {
        {GAME_FLAG_BOSS_DEFEATED, uint32_t(fixed(5)), true},
        {uint8_t(~GAME_FLAG_BOSS_DEFEATED), uint32_t(fixed(5)), false},
        {0, 0x00008000, false},
        {0, 0xFFFF8000, true},
        {0, 0x80000000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.flags) << " hp " << hex(k.hp));
        hm.put8(RAM_SYS_FLAGS, k.flags);
        place(enemy(100, 60).hp(k.hp), 0x17C78E);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.dies);
    }
}

// The explosion's sound comes before the commands of its script, and a
// script the engine cannot walk leaves the frame to the game with nothing sent.
TEST_F(Body, TheExplosionSoundGoesFirstAndNeverBeforeADecline) {
    hm.poke_rom16(0x179B3A, 0);
    put_anim_list(hm, 0x179B3C, {{5, F1}});
    hm.poke_rom16(0x179B8C, 0);
    put_anim_list(hm, 0x179B8E, {{5, F1}});
    place(enemy(100, 60).hp(0).script(SOUND_SCRIPT));
    RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_DESTROYED, 77}));

    place(enemy(100, 60).hp(0).script(BAD_SCRIPT));
    EXPECT_TRUE(declined_clean(run()));

    // An animation that has ended frees the enemy; the sound is still sent.
    hm.poke_rom16(0x179B3A, 0);
    put_anim_list(hm, 0x179B3C, {{0, F1}, {-1, 0}});
    hm.poke_rom16(0x179B8C, 0);
    put_anim_list(hm, 0x179B8E, {{0, F1}, {-1, 0}});
    place(enemy(100, 60).hp(0));
    r = run();
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED});
    EXPECT_TRUE(same_regs(r.regs, kept()));
}

// ---- kind steps ----------------------------------------------------------------------------

TEST_F(Body, KindStepsGrowTheSpriteAndCountTheirFuse) {
    struct Case {
        uint32_t kind;
        uint8_t zoom_y, zoom_x;
        uint16_t timer;
        uint8_t want_zy, want_zx;
        int16_t dx, dy;  // sprite moved from its centred place
        bool dies;
    } cases[] = {
        // The grid is 3 high and 2 wide: (size x 16 x zoom) >> 9.
        {0x180D96, 0x40, 0x40, 0, 0x40, 0x30, (32 * 0x30) >> 9, 0, false},
        {0x180D96, 0x40, 0x00, 0, 0x40, 0x00, 0, 0, false},
        {0x180FDC, 0x40, 0x48, 0, 0x38, 0x40, (48 * 0x40) >> 9, (48 * 0x40) >> 9, false},
        {0x180FDC, 0x00, 0x10, 0, 0x00, 0x10, 0, 0, false},  // the y zoom decides it has grown in
        {0x18363C, 0x40, 0x60, 0, 0x40, 0x60, (48 * 0x60) >> 9, (48 * 0x60) >> 9, false},
        {0x1838E8, 0, 0, 2, 0, 0, 0, 0, false},
        {0x1838E8, 0, 0, 1, 0, 0, 0, 0, true},
        {0x1838E8, 0, 0, 0, 0, 0, 0, 0, true},
        {0x1838E8, 0, 0, 0x8000, 0, 0, 0, 0, false},  // 0x7FFF left: signed, still counting
        {0x183000, 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.kind) << " z " << int(k.zoom_y) << "," << int(k.zoom_x));
        place(enemy(100, 60, k.kind).frame(GRID).anim_list(0).anim_timer(0xFFFF).zoom_y(k.zoom_y).zoom_x(k.zoom_x)
                  .timer(k.timer).coll_flags(0x03));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run().done());
        const GameObj o = obj(O);
        EXPECT_EQ(o.zoom_y(), k.want_zy);
        EXPECT_EQ(o.zoom_x(), k.want_zx);
        EXPECT_EQ(o.pixel_x(), 84 + k.dx);
        EXPECT_EQ(o.pixel_y(), 36 + k.dy);
        EXPECT_EQ(o.hp() <= 0, k.dies);
        // Only the fuse counts its word down.
        EXPECT_EQ(hm.ram16(O + 6), k.kind == 0x1838E8 ? uint16_t(k.timer - 1) : k.timer);
    }
    // Grown in: the box becomes 8..24 on both axes and the enemy hurts.
    place(enemy(100, 60, 0x180FDC).frame(GRID).anim_list(0).anim_timer(0xFFFF).coll_flags(0x03));
    ASSERT_TRUE(run().done());
    EXPECT_EQ(hm.ram32(O + 44), 0x00080018u);
    EXPECT_EQ(hm.ram32(O + 48), 0x00080018u);
    EXPECT_EQ(obj(O).coll_flags(), 0x02);
    // A kind step that is not built in is the game's.
    place(enemy(100, 60, 0x180000));
    EXPECT_TRUE(declined_clean(run()));
}

TEST_F(Body, TheFlickerRestartsItsAnimationEveryFrameWithTheOtherListEveryThird) {
    hm.poke_rom16(0x182956, 0);
    put_anim_list(hm, 0x182958, {{4, F1}});
    hm.poke_rom16(0x1829B8, 0);
    put_anim_list(hm, 0x1829BA, {{4, GRID}});
    place(enemy(100, 60, 0x1828E6));
    hm.put16(O + 100, 0);  // the count, which the kind's start clears
    std::vector<uint32_t> frames;
    for (int f = 0; f < 4; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run().done());
        frames.push_back(obj(O).frame());
        EXPECT_EQ(obj(O).anim_timer(), 4);
    }
    EXPECT_EQ(frames, (std::vector<uint32_t>{F1, F1, GRID, F1}));
    EXPECT_EQ(hm.ram16(O + 100), 4);
}

// The lurker waits on its parent, attacks with sound 17, then moves into its
// companion, which waits for the target player within reach.
TEST_F(Body, TheLurkerHandsItsStateToItsCompanionAndTheCompanionPicksItsAttack) {
    hm.poke_rom16(0x183050, 0);
    put_anim_list(hm, 0x183052, {{30, F1}});
    ListScript(hm, 0x1831E2).op(0x17921A, 40);
    ListScript(hm, 0x1831F6).op(0x17921A, 41);
    put_obj(hm, 2, 0, GameObj{}.world_x(fixed(120)).world_y(fixed(70)));
    put_obj(hm, 9, 4, GameObj{}.handler(0x55AA55));
    place(enemy(100, 60, 0x182DD4).parent(PARENT).timer_byte(2).rel_x(-4).rel_y(6));
    hm.put32(O + 88, COMPANION);
    hm.put16(O + 106, 0x1234);  // the low half of the last long copied

    ASSERT_TRUE(run().done());  // 2 -> 1: still waiting
    EXPECT_EQ(obj(O).world_pixel_x(), 116);
    EXPECT_EQ(obj(O).world_pixel_y(), 76);
    EXPECT_EQ(obj(O).param(), 0x182DD4u);
    // The parent moves on: the lurker keeps its offsets from it.
    hm.put16(PARENT + 80, 130);
    hm.put16(PARENT + 84, 40);
    ASSERT_TRUE(run().done());  // expires
    EXPECT_EQ(obj(O).world_pixel_x(), 126);
    EXPECT_EQ(obj(O).world_pixel_y(), 46);
    EXPECT_EQ(obj(O).param(), 0x182E56u);
    EXPECT_EQ(obj(O).timer_byte(), 20);
    EXPECT_EQ(obj(O).anim_list(), 0x183052u);
    EXPECT_EQ(obj(O).pixel_x(), 126 - 8);
    EXPECT_EQ(obj(O).pixel_y(), 46 - 8);
    hm.put8(O + 6, 1);
    RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LAUNCH});
    EXPECT_EQ(obj(O).param(), 0x182EB2u);
    EXPECT_EQ(obj(O).script(), 0x1831E2u);
    EXPECT_EQ(obj(O).script_timer(), 40);
    EXPECT_EQ(obj(O).timer_byte(), 3);
    // The attack script first runs on the next frame.
    hm.put8(O + 6, 1);
    ASSERT_TRUE(run().done());
    // Two objects for one frame: the companion carries the state on.
    const GameObj self = obj(O), comp = obj(COMPANION);
    EXPECT_EQ(comp.handler(), STATE_KIND_BODY);
    EXPECT_EQ(comp.param(), 0x182F08u);
    EXPECT_EQ(comp.script(), 0x1831F6u);
    EXPECT_EQ(comp.script_timer(), 41);
    EXPECT_EQ(hm.ram32(COMPANION + DEATH), 0x17C59Au);
    EXPECT_EQ(comp.world_x(), self.world_x());
    EXPECT_EQ(comp.frame(), self.frame());  // the first long copied
    // The last long copied overlaps the death handler, whose new value it took.
    EXPECT_EQ(hm.ram32(COMPANION + 104), 0xC59A1234u);
    EXPECT_EQ(hm.ram32(O + DEATH), 0x17C78Eu);
    EXPECT_EQ(self.hp(), 0);
    ASSERT_TRUE(run().done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));

    // A lurker flipped on x shows the flipped attack list.
    hm.poke_rom16(0x183088, 0);
    put_anim_list(hm, 0x18308A, {{30, GRID}});
    place(enemy(100, 60, 0x182DD4).parent(PARENT).timer_byte(1).flip(0x01));
    ASSERT_TRUE(run().done());
    EXPECT_EQ(obj(O).anim_list(), 0x18308Au);
    EXPECT_EQ(obj(O).frame(), GRID);

    // The count-down byte is signed: a count that comes out negative has run out.
    for (const auto& [count, expires] : {std::pair{0x00, true}, std::pair{0x81, true}, std::pair{0x80, false}}) {
        SCOPED_TRACE(count);
        place(enemy(100, 60, 0x182DD4).parent(PARENT).timer_byte(uint8_t(count)));
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(O).param(), expires ? 0x182E56u : 0x182DD4u);
    }
    // Each later step waits out its own count first.
    for (const uint32_t kind : {0x182E56u, 0x182EB2u, 0x182FB4u}) {
        SCOPED_TRACE(hex(kind));
        place(enemy(100, 60, kind).parent(PARENT).timer_byte(2));
        hm.put32(O + 88, COMPANION);
        const RowResult w = run();
        ASSERT_TRUE(w.done());
        EXPECT_EQ(obj(O).param(), kind);
        EXPECT_EQ(obj(O).timer_byte(), 1);
        EXPECT_EQ(obj(O).script(), WAIT_SCRIPT);
        EXPECT_EQ(obj(O).hp(), fixed(1));
        EXPECT_TRUE(played(w).empty());
    }
}

TEST_F(Body, TheCompanionAttacksFromAboveOrBelowOnceThePlayerIsWithinReach) {
    rom_bytes(hm, 0x1849D6, 16, [](uint32_t i) { return uint8_t(100 * i); });
    hm.put16(RAM_RANK_WORD, 0xA720);  // rank byte 200: reach 32 + 63; the bits above the index set
    for (const uint32_t list : {0x1830C0u, 0x183120u, 0x183184u, 0x1831ACu}) {
        hm.poke_rom16(list, 0);
        put_anim_list(hm, list + 2, {{30, GRID}});
    }
    hm.poke_rom16(0x18320E, 50);
    hm.poke_rom16(0x18322C, 51);
    struct Case {
        int16_t player_x, player_y;
        uint8_t flip;
        uint32_t kind, script, list;
        int16_t y = 60;
    } cases[] = {
        {100 - 24 + 95, 20, 0, 0x182FB4, 0x18320A, 0x1830C0},   // reach exactly, above (60 >= 36)
        {100 - 24 - 95, 44, 0, 0x182FB4, 0x18320A, 0x1830C0},   // 60 >= 60 still above
        {100 - 24 - 95, 45, 0, 0x182FB4, 0x183228, 0x183120},   // below
        {100 - 24 + 96, 20, 0, 0x182F08, 0, 0},                 // one pixel beyond reach
        {100, 20, 1, 0x182FB4, 0x18320A, 0x183184},
        {100, 90, 1, 0x182FB4, 0x183228, 0x1831AC},
        {100, 0, 0, 0x182FB4, 0x183228, 0x183120, -5},          // signed: -5 is below 16
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.player_x << "," << k.player_y << " from y " << k.y);
        put_player(hm, 1, PlayerRec{}.score(2000).pixel_x(k.player_x).pixel_y(k.player_y));
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
        place(enemy(100, k.y, 0x182F08).flip(k.flip));
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(O).param(), k.kind);
        if (!k.script) continue;
        EXPECT_EQ(obj(O).script(), k.script);
        EXPECT_EQ(hm.ram32(O + 88), k.list);
        EXPECT_EQ(obj(O).timer_byte(), 10);
        // Ten frames on, the attack animation starts and the enemy idles,
        // centred on the new frame from its anchor, not from where the frame
        // before left the sprite.
        hm.put8(O + 6, 1);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(O).param(), IDLE);
        EXPECT_EQ(obj(O).anim_list(), k.list + 2);
        EXPECT_EQ(obj(O).frame(), GRID);
        EXPECT_EQ(obj(O).pixel_x(), obj(O).world_pixel_x() - 16);
        EXPECT_EQ(obj(O).pixel_y(), obj(O).world_pixel_y() - 24);
    }
    // No target player (none, or a negative pointer): it waits.
    for (const uint32_t target : {0u, 0x80000000u | PLAYER_RECS[1]}) {
        hm.put32(RAM_TARGET_PLAYER, target);
        place(enemy(100, 60, 0x182F08));
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(O).param(), 0x182F08u);
    }
}

// ---- zoom-out step ------------------------------------------------------------------------

TEST_F(Body, TheZoomOutStepDrawsSmallerUntilAZoomReaches240) {
    for (const uint32_t row : {0x17C662u, 0x17C700u}) {
        struct Case {
            uint8_t zy, zx;
            bool freed;
            uint8_t d0;
        } cases[] = {{0x20, 0x10, false, 0}, {0xE0, 0xF0, true, 0xF0}, {0xF0, 0x10, true, 0xF0}, {0xF5, 0xEF, true, 0xF5}};
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(row) << " " << int(k.zy) << "," << int(k.zx));
            pool_all_free(hm);
            place(enemy(100, 60).zoom_y(k.zy).zoom_x(k.zx));
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const RowResult r = run(row);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj_is_free(hm, 5, 0), k.freed);
            if (k.freed) {
                native_regs_t want = kept();
                want.d[0] = low(want.d[0], k.d0);
                EXPECT_TRUE(same_regs(r.regs, want));
            } else {
                EXPECT_EQ(obj(O).zoom_x(), 0x20);
                EXPECT_EQ(obj(O).handler(), OBJ_STATE_SHRINK_EXIT);
                EXPECT_TRUE(same_regs(r.regs, drew_tile(obj(O).pixel_x())));
            }
        }
    }
}

}  // namespace
