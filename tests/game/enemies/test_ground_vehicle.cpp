// The type-161 ground vehicle: body, gun, draw companion and emitter run
// together through their rows for several frames.
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_vehicle.h"
#include "game/enemies/stage_enemies_1/puff_trail.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t BODY_MAIN = 0x0E04CC, GUN_START = 0x0DEC9E, GUN_MAIN = 0x0DECF8;
constexpr uint32_t COMPANION = 0x0E0266, EMITTER = 0x0E029E, EMITTER_MAIN = 0x0E02C4;
constexpr uint32_t GUN_REC = 0x0DEFE6, GUN_FRAMES = 0x0DF01E;
constexpr uint32_t FRAME = 0x0E0000, FRAME_116 = 0x0E0020, FIRE_POINT = 0x0E0100;
constexpr uint32_t BODY = obj_addr(5, 0), GUN = obj_addr(5, 1), DRAWER = obj_addr(6, 0), EMIT = obj_addr(6, 1);
constexpr uint32_t SPRITE_START = 0x600310;
constexpr uint32_t SCROLL_X = 0x00010000, SCROLL_Y = 0x00008000;

int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }

class Vehicle : public GameTest {
protected:
    Vehicle() {
        pool_all_free(hm);
        rom_geometry(hm);
        rom_work_blocks(hm);
        rom_item_colours(hm);
        hm.poke_rom32(FRAME, 0x00010001);
        hm.poke_rom32(FRAME + 4, 0x01230040);
        hm.poke_rom16(GUN_REC + MOVER_HP, 2);
        hm.poke_rom32(GUN_REC + MOVER_TURN_STEP, 0x00030000);
        hm.poke_rom16(GUN_REC + MOVER_AIM_MAX, 400);
        hm.poke_rom16(GUN_REC + MOVER_ARC_HIGH, 359);
        hm.poke_rom16(GUN_REC + MOVER_FIRE_DELAY, 4);
        hm.poke_rom16(GUN_FRAMES, 0x07);  // every heading shows record 0 but 116, which shows record 1
        hm.poke_rom32(GUN_FRAMES + 2, FRAME);
        hm.poke_rom32(GUN_FRAMES + 6, FIRE_POINT);
        hm.poke_rom16(ROM_FRAME_SET_OFFS + 2 * 116, 10);
        hm.poke_rom16(GUN_FRAMES + 10, 0x08);
        hm.poke_rom32(GUN_FRAMES + 12, FRAME_116);
        hm.poke_rom32(GUN_FRAMES + 16, FIRE_POINT);
        hm.poke_rom32(FRAME_116, 0x00010001);
        hm.poke_rom32(FRAME_116 + 4, 0x01240040);
        for (const uint32_t l : {GROUND_VEHICLE_GUN_SWING_LIST, GROUND_VEHICLE_GUN_WRECK_LIST, ROM_VEHICLE_IDLE_LIST}) {
            hm.poke_rom16(l, 2);
            hm.poke_rom16(l + 2, uint16_t(l & 0x3F));
            hm.poke_rom32(l + 4, FRAME);
            hm.poke_rom16(l + 12, 0x8000);
        }
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        // The dispatcher's set-up: body in MAIN right of the play area (not
        // entered, no motion op running, no flags, heading and drift 0, unhit,
        // colour 0), gun, companion and emitter just spawned.
        put_obj(hm, 5, 0, GameObj{}.flags(0).move_op(0).player_index(0).heading(0).move_speed(0).hit_by(0).base_colour(0)
                              .handler(BODY_MAIN).timer(0x0100).pos_x(fix(322) + int32_t(SCROLL_X))
                              .pos_y(fix(150)).coll_flags(0x02).hp(fix(5)).behaviour(ROM_VEHICLE_IDLE_LIST).behaviour_timer(2)
                              .frame(FRAME).script(0x0E06CC).param(work_block(5, 0)));
        put_obj(hm, 5, 1, GameObj{}.handler(GUN_START).parent(BODY));
        put_obj(hm, 6, 0, GameObj{}.handler(COMPANION).parent(GUN));
        put_obj(hm, 6, 1, GameObj{}.handler(EMITTER).parent(BODY));
    }
    RowResult call(uint32_t obj) { return call_obj_row(GameObj::at(hm, obj).handler(), obj); }
    // One frame of the object loop over the four objects, in slot order.
    void frame() {
        for (const uint32_t a : {BODY, GUN, DRAWER, EMIT})
            if (!obj_is_free(hm, a == BODY || a == GUN ? 5 : 6, a == BODY || a == DRAWER ? 0 : 1)) {
                ASSERT_TRUE(call(a).done()) << hex(a); }
    }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    uint8_t sub(uint32_t a) const { return uint8_t(obj(a).timer() >> 8); }
    void player_at_angle_of(int16_t ddx, int16_t ddy) {
        const GameObj g = obj(GUN);  // fire point {0, 0}
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(int16_t(g.pixel_x() - 23 - ddx)).pixel_y(
                              int16_t(g.pixel_y() - 15 - ddy)).score(0));
    }
};

TEST_F(Vehicle, EntersAtX320ThenTheGunTracksAndSwingsAcrossTheVertical) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(40).score(0));
    frame();
    EXPECT_EQ(obj(GUN).handler(), GUN_MAIN);
    EXPECT_EQ(obj(GUN).parent(), 113u << 16);
    EXPECT_EQ(obj(GUN).x(), obj(BODY).x() - fix(16)) << "its START puts it on the body";
    EXPECT_EQ(obj(GUN).y(), obj(BODY).y() - fix(33));
    EXPECT_EQ(obj(BODY).player_index(), 0) << "x 322: not entered";
    EXPECT_EQ(obj(BODY).coll_flags(), 0x02);
    frame();
    EXPECT_EQ(obj(BODY).player_index(), 0) << "x 321";
    EXPECT_EQ(obj(GUN).speed(), 113) << "no aim before the body has entered";
    {
        // Even with its fire point inside the aim window.
        const GameObj b = obj(BODY), g = obj(GUN);
        put_obj(hm, 5, 0, GameObj(b).x(fix(200)));
        put_obj(hm, 5, 1, GameObj(g).x(fix(200 - 16)));
        player_at_angle_of(-50, 50);
        ASSERT_TRUE(call(GUN).done());
        EXPECT_EQ(obj(GUN).speed(), 113) << "the body's entered bit is still clear";
        put_obj(hm, 5, 0, b);
        put_obj(hm, 5, 1, g);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(40).score(0));
    }
    frame();
    const GameObj b = obj(BODY);
    EXPECT_EQ(b.player_index(), 1) << "x 320";
    EXPECT_EQ(b.flags() & 0x30, 0x30);
    EXPECT_EQ(b.coll_flags(), 0);
    EXPECT_EQ(b.heading() >> 16, 180) << "right of x 295 it turns back at once";
    EXPECT_EQ(obj(GUN).x(), b.x() - fix(16));
    EXPECT_EQ(obj(GUN).y(), b.y() - fix(33));
    EXPECT_EQ(obj(DRAWER).handler(), 0x0E0278u);

    // Further in, where the gun's fire point lies inside the aim window.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    put_obj(hm, 5, 0, obj(BODY).pos_x(fix(200)));
    frame();
    EXPECT_EQ(obj(GUN).pixel_x(), 184);
    // Aim at 135: same side of 90 as the heading, it turns by 3.
    player_at_angle_of(-50, 50);
    frame();
    const uint16_t angle = uint16_t(obj(GUN).speed());
    ASSERT_GT(angle, 100);
    EXPECT_EQ(obj(GUN).parent() >> 16, 116u);
    EXPECT_EQ(obj(GUN).frame(), FRAME_116) << "the turned heading's frame";
    EXPECT_EQ(sub(GUN), 1);

    // Aim into 80-100: the count-down is cancelled, the heading left alone.
    put_obj(hm, 5, 1, obj(GUN).aux(0));
    player_at_angle_of(0, 60);
    frame();
    ASSERT_LE(uint16_t(obj(GUN).speed() - 80), 20);
    EXPECT_EQ(obj(GUN).aux(), 0);
    EXPECT_EQ(obj(GUN).parent() >> 16, 116u);

    // The window's ends, the gun called alone so that nothing moves: 80 and 100 leave the
    // heading, 101 turns it by a step, 79 lies across 90 from it and swings.
    struct Up {
        uint16_t angle;
        uint8_t sub;
        uint32_t heading;
    } ups[] = {{80, 1, 116}, {100, 1, 116}, {101, 1, 113}, {79, 4, 134}};
    for (const Up& u : ups) {
        SCOPED_TRACE(u.angle);
        int16_t ddx = -100;
        for (int16_t d = -60; d <= 60 && ddx == -100; d++)
            if (Angle360(&ctx, d, 60) == u.angle) ddx = d;
        ASSERT_NE(ddx, -100);
        put_obj(hm, 5, 1, obj(GUN).timer(0x0100).parent(116u << 16).aux(0));
        player_at_angle_of(ddx, 60);
        ASSERT_TRUE(call(GUN).done());
        EXPECT_EQ(uint16_t(obj(GUN).speed()), u.sub == 4 ? 134 : u.angle);
        EXPECT_EQ(sub(GUN), u.sub);
        EXPECT_EQ(obj(GUN).parent() >> 16, u.heading);
        if (u.heading == 116) { EXPECT_EQ(obj(GUN).aux(), 0) << "the count-down cancelled"; }
    }

    // An aim across 90 from the heading the turn left swings the gun over to 134:
    // heading 92 after the turn with an aim below 90, heading 85 with an aim above 100.
    struct Swing {
        uint32_t heading;
        int16_t ddx, ddy;
    } swings[] = {{95, 50, 50}, {82, -30, 52}};
    for (const Swing& w : swings) {
        SCOPED_TRACE(w.heading);
        put_obj(hm, 5, 1, obj(GUN).timer(0x0100).parent(w.heading << 16).aux(0));
        player_at_angle_of(w.ddx, w.ddy);
        frame();
        EXPECT_EQ(sub(GUN), 4);
        EXPECT_EQ(obj(GUN).speed(), 134);
        EXPECT_EQ(obj(GUN).parent(), 134u << 16);
        EXPECT_EQ(obj(GUN).behaviour(), GROUND_VEHICLE_GUN_SWING_LIST);
    }
    frame();
    frame();
    EXPECT_EQ(sub(GUN), 1) << "back to tracking at the swing list's end";

    // The entry test is signed: a body left of 0 that has not entered enters at once.
    put_obj(hm, 5, 0, obj(BODY).player_index(0).flags(0).coll_flags(0x02).pos_x(fix(-8)));
    ASSERT_TRUE(call(BODY).done());
    EXPECT_EQ(obj(BODY).player_index(), 1);
    EXPECT_EQ(obj(BODY).coll_flags(), 0);
    EXPECT_EQ(obj(BODY).pos_x(), fix(-8) - int32_t(SCROLL_X)) << "scrolled as it enters";
}

TEST_F(Vehicle, DestroyedGunLeavesAWreckAndTheBodyEscapesWithPuffs) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(40).score(0));
    for (int i = 0; i < 3; i++) frame();
    put_obj(hm, 5, 1, obj(GUN).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    const GameObj hit = obj(GUN);
    frame();
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 300u);
    EXPECT_EQ(sub(GUN), 5);
    EXPECT_EQ(obj(GUN).behaviour(), GROUND_VEHICLE_GUN_WRECK_LIST);
    EXPECT_EQ(obj(GUN).colour(), 0);
    const GameObj e = obj(obj_addr(3, 0));
    EXPECT_EQ(e.handler(), EXPL_STATE_SMALL_BURST);
    EXPECT_EQ(e.x(), hit.x() + fix(32));
    EXPECT_EQ(e.y(), hit.y() + fix(32));
    EXPECT_EQ(e.heading() >> 16, 180);
    EXPECT_EQ(e.move_speed() >> 16, 4);
    EXPECT_EQ(sub(BODY), 4);
    // Its own script step leaves the flag clear: the escape sets it.
    put_obj(hm, 5, 0, obj(BODY).flags(uint8_t(obj(BODY).flags() & ~OBJ_STEP_DONE)));
    const int32_t heading = obj(BODY).heading();
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    frame();
    EXPECT_EQ(sub(BODY), 5);
    EXPECT_EQ(obj(BODY).script(), GROUND_VEHICLE_BODY_ESCAPE_SCRIPT);
    EXPECT_EQ(obj(BODY).flags() & OBJ_STEP_DONE, OBJ_STEP_DONE) << "the escape script is decoded next frame";
    EXPECT_EQ(obj(BODY).heading(), heading);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{BODY}) << "the wreck is not registered";
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BODY});
    EXPECT_EQ(obj(GUN).behaviour_timer(), 1) << "the wreck's list stepped";
    EXPECT_EQ(obj(GUN).x(), obj(BODY).x() + fix(1));
    EXPECT_EQ(obj(GUN).y(), obj(BODY).y() - fix(8));
    // The emitter releases in the frame its count runs out, then every 7 frames.
    const uint8_t left = obj(EMIT).aux();
    int frames = 0;
    while (obj_is_free(hm, 9, 0) && frames < 10) {
        frame();
        frames++;
        // Escaping, the body takes the scroll off x after its drawn x was copied.
        EXPECT_EQ(obj(BODY).pos_x(), obj(BODY).x() - int32_t(SCROLL_X));
    }
    EXPECT_EQ(frames, left);
    EXPECT_EQ(obj(obj_addr(9, 0)).handler(), PUFF_STATE_START);
    for (int i = 0; i < 7; i++) frame();
    EXPECT_EQ(obj(obj_addr(9, 1)).handler(), PUFF_STATE_START) << "the next one 7 frames on";
}

TEST_F(Vehicle, GunFiresTheDriftingProjectileOrRecoilsTheBodyAndStrayStatesDecline) {
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    for (int i = 0; i < 3; i++) frame();
    constexpr uint32_t LIST = 0x0E0200;
    struct Case {
        uint16_t angle;
        bool projectile;
        uint8_t body_sub;
    } cases[] = {{0x0021, true, 1}, {0x0000, false, 2}, {0x8000, false, 1}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        for (const uint32_t a : {BODY, GUN}) obj_set_free(hm, 5, a == BODY ? 0 : 1, false);
        put_obj(hm, 5, 0, obj(BODY).timer(uint16_t(0x0100 | (obj(BODY).flags()))));
        hm.poke_rom16(LIST, 3);
        hm.poke_rom32(LIST + 4, FRAME);
        hm.poke_rom32(LIST + 8, uint32_t(k.angle) << 16);
        put_obj(hm, 5, 1,
                obj(GUN).timer(0x0200).behaviour(LIST).behaviour_timer(3).fire_point(uint32_t(k.angle) << 16));
        ASSERT_TRUE(call(GUN).done());
        EXPECT_EQ(sub(BODY), k.body_sub) << k.angle;
        EXPECT_EQ(!obj_is_free(hm, 2, 0), k.projectile) << k.angle;
        if (!k.projectile) continue;
        const GameObj p = obj(obj_addr(2, 0));
        EXPECT_EQ(p.handler(), EXPL_STATE_SMALL_BURST);
        EXPECT_EQ(p.parent(), GUN);
        EXPECT_EQ(p.param(), 0x0D9092u);
        EXPECT_EQ(p.x(), obj(GUN).x() + fix(32));
        EXPECT_EQ(p.y(), obj(GUN).y() + fix(30));
        EXPECT_EQ(p.heading() >> 16, k.angle);
        EXPECT_EQ(p.move_speed() >> 16, 15);
    }
    // Group 2 full: the projectile goes to group 3.
    fill_group(hm, 2);
    put_obj(hm, 5, 1, obj(GUN).timer(0x0200).behaviour(LIST).behaviour_timer(3).fire_point(0x00210000));
    hm.poke_rom32(LIST + 8, 0x00210000);
    ASSERT_TRUE(call(GUN).done());
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_SMALL_BURST);
    EXPECT_EQ(obj(obj_addr(3, 0)).parent(), GUN);
    // The body starts its recoil list when the gun has asked for it.
    put_obj(hm, 5, 0, obj(BODY).timer(uint16_t(0x0200 | obj(BODY).flags())));
    ASSERT_TRUE(call(BODY).done());
    EXPECT_EQ(sub(BODY), 3);
    EXPECT_EQ(obj(BODY).behaviour(), 0x0DEC7Au);
    put_obj(hm, 5, 1, obj(GUN).timer(0x0600));
    EXPECT_TRUE(declined_clean(call(GUN)));
    const GameObj body = obj(BODY);
    put_obj(hm, 5, 0, GameObj(body).timer(uint16_t(0x0600 | body.flags())));
    EXPECT_TRUE(declined_clean(call(BODY)));

    // The decoded motion runs only under a non-zero opcode; one above 28 declines.
    struct Motion {
        uint8_t op;
        uint16_t wait_after;  // the wait count word +80
        bool declines;
    } motions[] = {{0, 5, false}, {20, 4, false}, {29, 5, true}};
    for (const Motion& m : motions) {
        SCOPED_TRACE(int(m.op));
        put_obj(hm, 5, 0,
                GameObj(body).timer(uint16_t(0x0100 | (body.flags() & ~OBJ_STEP_DONE))).move_op(m.op).move_count(5)
                    .counter(0));
        const RowResult r = call(BODY);
        EXPECT_EQ(r.declined(), m.declines);
        EXPECT_EQ(obj(BODY).move_count(), m.wait_after);
    }
    // A step pending on an opcode above 28 declines in the decode, before any motion.
    constexpr uint32_t BAD_STEP = 0x0E0300;
    hm.poke_rom16(BAD_STEP, 29);
    put_obj(hm, 5, 0,
            GameObj(body).timer(uint16_t(0x0100 | body.flags() | OBJ_STEP_DONE)).script(BAD_STEP).move_op(0));
    EXPECT_TRUE(declined_clean(call(BODY)));

    // Its recoil list run out, the body takes up its idle list again; until then it keeps recoiling.
    for (const uint16_t left : {uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(left);
        put_obj(hm, 5, 0,
                GameObj(body).timer(uint16_t(0x0300 | body.flags())).behaviour(0x0DEC7A).behaviour_timer(left));
        ASSERT_TRUE(call(BODY).done());
        EXPECT_EQ(sub(BODY), left == 1 ? 1 : 3);
        EXPECT_EQ(obj(BODY).behaviour(), left == 1 ? ROM_VEHICLE_IDLE_LIST : 0x0DEC7Au);
    }
}

TEST_F(Vehicle, TheBodyTurnsBackAtTheRightEdgeOrTerrainAheadAndForwardOnTerrain) {
    for (int i = 0; i < 3; i++) frame();  // entered at x 320
    const GameObj entered = obj(BODY).pos_y(fix(150)).hit_by(0).colour(0x11).base_colour(0x5A);
    struct Case {
        int16_t x;
        uint16_t heading;
        int16_t terrain_x;  // -1: none
        uint16_t want;
    } cases[] = {
        {296, 0, -1, 180},
        {295, 0, -1, 0},
        {200, 0, 231, 180},  // the nose at x + 31 lies in that cell
        {201, 0, 231, 0},    // x + 31 is in the next cell
        {200, 180, 200, 0},
        {200, 180, 201, 0},
        {200, 180, 231, 180},
        {296, 90, -1, 90},    // another heading: only terrain at its own x changes it
        {200, 90, 231, 90},
        {200, 90, 200, 0},
        {-5, 0, -1, 0},  // the edge is compared signed: left of 0 is not past it
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + " " + std::to_string(k.heading) + " " + std::to_string(k.terrain_x));
        clear_terrain(hm);
        if (k.terrain_x >= 0) put_terrain(hm, k.terrain_x, 149);
        put_obj(hm, 5, 0, GameObj(entered).pos_x(fix(k.x)).heading(int32_t(uint32_t(k.heading) << 16)));
        ASSERT_TRUE(call(BODY).done());
        const GameObj b = obj(BODY);
        EXPECT_EQ(b.heading() >> 16, k.want);
        EXPECT_EQ(b.pos_y(), fix(150) - int32_t(SCROLL_Y)) << "y follows the ground, x does not once entered";
        EXPECT_EQ(b.pos_x(), fix(k.x));
        EXPECT_EQ(b.y(), b.pos_y());
        EXPECT_EQ(b.x(), b.pos_x());
        EXPECT_EQ(b.colour(), 0x5A) << "unhit: its base colour";
    }
}

TEST_F(Vehicle, TheBodyEndsDestroyedClearedOrCaughtAndItsGunFollowsInItsNextFrame) {
    for (int i = 0; i < 3; i++) frame();  // entered at x 320
    const GameObj entered = obj(BODY).pos_x(fix(200)).x(fix(200)).move_speed(7 << 16).colour(0x11).base_colour(0x5A);
    const GameObj gun = obj(GUN).x(fix(200 - 16));
    struct Case {
        const char* what;
        int32_t hp;
        bool clear_all, vortex;
        uint32_t killer_points, scoring_points;
        bool blast;
        uint32_t gun_after;  // 0: pulled into the vortex
        int16_t x = 200;
    } cases[] = {
        {"destroyed", 0, false, false, 300, 0, true, COLL_STATE_DYING_OFF_VORTEX},
        {"destroyed below 0", -fix(1), false, false, 300, 0, true, COLL_STATE_DYING_OFF_VORTEX},
        {"cleared", fix(5), true, false, 0, 0, true, OBJ_DYING1},
        {"caught", fix(5), false, true, 0, 300, false, 0},
        // The catch comes first and still pays and takes its base colour; the clear then ends it.
        {"caught under clear-all", fix(5), true, true, 0, 300, false, OBJ_DYING1},
        {"off screen", fix(5), false, false, 0, 0, false, COLL_STATE_DYING_OFF_VORTEX, 384},
    };
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(40).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        put_obj(hm, 5, 0, GameObj(entered).pos_x(fix(k.x)).x(fix(k.x)).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]));
        put_obj(hm, 5, 1, gun);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        ASSERT_TRUE(call(BODY).done());
        EXPECT_EQ(sub(BODY), 0);
        if (k.vortex && !k.clear_all) {
            EXPECT_TRUE(obj(BODY).handler() == COLL_STATE_VORTEX || obj(BODY).handler() == COLL_STATE_VORTEX_END);
        } else {
            EXPECT_EQ(obj(BODY).handler(), OBJ_DYING1);
        }
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), k.killer_points);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), k.scoring_points);
        EXPECT_EQ(obj_is_free(hm, 3, 0), !k.blast);
        if (k.blast) {
            const GameObj e = obj(obj_addr(3, 0));
            EXPECT_EQ(e.handler(), EXPL_STATE_SMALL_BURST);
            EXPECT_EQ(e.x(), fix(200 + 16));
            EXPECT_EQ(e.y(), entered.y() + fix(8));
            EXPECT_EQ(e.heading() >> 16, 180);
            EXPECT_EQ(e.move_speed() >> 16, 7);
        } else {
            EXPECT_EQ(obj(BODY).colour(), k.vortex ? 0x5A : 0x11) << "caught: its base colour; off screen: as it was";
        }
        // The gun sees its body gone and ends the way the body's end allows.
        ASSERT_TRUE(call(GUN).done());
        EXPECT_EQ(sub(GUN), 0);
        if (k.gun_after) {
            EXPECT_EQ(obj(GUN).handler(), k.gun_after);
        } else {
            EXPECT_TRUE(obj(GUN).handler() == COLL_STATE_VORTEX || obj(GUN).handler() == COLL_STATE_VORTEX_END);
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
}

TEST_F(Vehicle, TheGunsCountDownLoadsTheFiringListOfItsHeading) {
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    for (int i = 0; i < 3; i++) frame();
    constexpr uint32_t LIST = 0x0E0240;
    hm.poke_rom16(0x0D00B4 + 2 * 116, 12);
    hm.poke_rom32(GUN_REC + 216 + 12, LIST);
    hm.poke_rom16(LIST, 3);
    hm.poke_rom16(LIST + 2, 0x0045);
    hm.poke_rom32(LIST + 4, FRAME);
    hm.poke_rom32(LIST + 8, 0x00210000);
    for (const uint8_t left : {uint8_t(2), uint8_t(1)}) {
        put_obj(hm, 5, 1, obj(GUN).timer(0x0100).parent(116u << 16).aux(left).behaviour(GROUND_VEHICLE_GUN_SWING_LIST).fire_point(0).hit_by(1)
                              .colour(0x35));
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(call(GUN).done()) << int(left);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{GUN}) << "it can be shot";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{GUN});
        EXPECT_EQ(obj(GUN).colour(), 0x40) << "hit: the flash";
        EXPECT_EQ(obj(GUN).aux(), left - 1) << int(left);
        if (left == 2) {
            EXPECT_EQ(sub(GUN), 1);
            EXPECT_EQ(obj(GUN).behaviour(), GROUND_VEHICLE_GUN_SWING_LIST);
            continue;
        }
        EXPECT_EQ(sub(GUN), 2);
        EXPECT_EQ(obj(GUN).behaviour(), LIST);
        EXPECT_EQ(obj(GUN).behaviour_timer(), 3);
        EXPECT_EQ(obj(GUN).fire_point(), 0x00210000u);
    }
    // Recovering, it aims again (here at 135, on the heading's side of 90) but keeps its count.
    put_obj(hm, 5, 1, obj(GUN).timer(0x0300).aux(3).speed(7).fire_point(FIRE_POINT));
    // The body further in, so that the gun's fire point lies inside the aim window.
    put_obj(hm, 5, 0, obj(BODY).x(fix(200)));
    put_obj(hm, 5, 1, obj(GUN).x(fix(200 - 16)));
    player_at_angle_of(-50, 50);
    ASSERT_TRUE(call(GUN).done());
    EXPECT_EQ(obj(GUN).aux(), 2);
    EXPECT_EQ(sub(GUN), 3);
    EXPECT_EQ(uint16_t(obj(GUN).speed()), uint16_t(Angle360(&ctx, -50, 50)));

    // Tracking, an aim whose chance cannot fail arms the count, and the same frame counts
    // it down after the turn (116 to 119): a delay of 1 loads the turned heading's list at once.
    hm.poke_rom16(GUN_REC + MOVER_FIRE_BIAS, 0x7FFF);
    hm.poke_rom16(0x0D00B4 + 2 * 119, 12);
    for (const uint8_t delay : {uint8_t(4), uint8_t(1)}) {
        SCOPED_TRACE(int(delay));
        hm.poke_rom16(GUN_REC + MOVER_FIRE_DELAY, uint16_t(0x0300 | delay));
        put_obj(hm, 5, 1, obj(GUN).timer(0x0100).parent(116u << 16).aux(0).speed(7).behaviour(GROUND_VEHICLE_GUN_SWING_LIST));
        ASSERT_TRUE(call(GUN).done());
        EXPECT_EQ(obj(GUN).parent() >> 16, 119u);
        EXPECT_EQ(obj(GUN).aux(), delay - 1);
        EXPECT_EQ(sub(GUN), delay == 1 ? 2 : 1);
        EXPECT_EQ(obj(GUN).behaviour(), delay == 1 ? LIST : GROUND_VEHICLE_GUN_SWING_LIST);
    }
}

TEST_F(Vehicle, TheGunEndsItsFiringListRecoversAndWaitsWithoutACandidate) {
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    for (int i = 0; i < 3; i++) frame();
    put_obj(hm, 5, 0, obj(BODY).x(fix(200)));
    const GameObj gun = obj(GUN).x(fix(200 - 16)).parent(116u << 16).frame(FRAME).speed(7);

    // The firing list holds: the heading's frame, five frames of recovery.
    put_obj(hm, 5, 1, GameObj(gun).timer(0x0200).behaviour(ROM_VEHICLE_IDLE_LIST).behaviour_timer(1).aux(0));
    ASSERT_TRUE(call(GUN).done());
    EXPECT_EQ(sub(GUN), 3);
    EXPECT_EQ(obj(GUN).aux(), 5);
    EXPECT_EQ(obj(GUN).frame(), FRAME_116);

    // Recovery's last frame hands back to tracking without an aim.
    player_at_angle_of(-50, 50);
    put_obj(hm, 5, 1, GameObj(gun).timer(0x0300).aux(1));
    ASSERT_TRUE(call(GUN).done());
    EXPECT_EQ(sub(GUN), 1);
    EXPECT_EQ(obj(GUN).aux(), 0);
    EXPECT_EQ(obj(GUN).speed(), 7);
    // Recovering with an aim straight up: no turn, the heading and its frame stay.
    player_at_angle_of(0, 60);
    put_obj(hm, 5, 1, GameObj(gun).timer(0x0300).aux(3));
    ASSERT_TRUE(call(GUN).done());
    EXPECT_EQ(sub(GUN), 3);
    EXPECT_EQ(obj(GUN).aux(), 2);
    EXPECT_EQ(uint16_t(obj(GUN).speed()), uint16_t(Angle360(&ctx, 0, 60)));
    EXPECT_EQ(obj(GUN).parent(), 116u << 16);
    EXPECT_EQ(obj(GUN).frame(), FRAME);

    // Tracking with nobody to aim at: it turns on toward its last aim (120), but its
    // count stays 0 and nothing is loaded.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    put_obj(hm, 5, 1, GameObj(gun).timer(0x0100).aux(0).speed(120));
    ASSERT_TRUE(call(GUN).done());
    EXPECT_EQ(sub(GUN), 1);
    EXPECT_EQ(obj(GUN).aux(), 0);
    EXPECT_EQ(obj(GUN).speed(), 120);
    EXPECT_EQ(obj(GUN).parent(), 119u << 16);
    EXPECT_EQ(obj(GUN).behaviour(), gun.behaviour());
}

}  // namespace
