// The bodies of the two turret carriers through their rows, where the twins
// differ: the homing point, the edge they leave by, the explosions' places,
// the vortex pull and the curved step's range, and the twin's registers;
// then a whole carrier frame by frame, from its starts to the end of its
// chain, with a shot handed over to the enemy bullet.
#include <set>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/turret_fixture.h"

namespace {

using namespace tq_test;

constexpr const TurretFamily* BOTH[] = {&CARRIER, &MIRRORED};
constexpr uint32_t BODY_LIST = 0x0E6000, FIRE_POINT = 0x0E6800;
constexpr uint32_t SHOT_OWNER = obj_addr(1, 5);

class TurretBodies : public TurretTest {
protected:
    TurretBodies() {
        rom_directions(hm);
        put_behaviour(hm, BODY_LIST, {{2, 0x0021, frame_of(P3_TILE), FIRE_POINT}, {4, 0x0122, frame_of(P2_TILE), FIRE_POINT + 4}}, 0);
        put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(200).pixel_y(200));
        hm.put32(RAM_SCROLL_VEL_Y, 0x8000);
        hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00030000);  // the x scroll, which the bodies leave alone
        // The homing points of the two bodies, each turning at most a whole circle a frame.
        for (const auto& [at, dx, dy] : {std::tuple{CARRIER.homing, -40, 60}, std::tuple{MIRRORED.homing, 40, -60}}) {
            hm.poke_rom16(at, uint16_t(dx));
            hm.poke_rom16(at + 2, uint16_t(dy));
            hm.poke_rom32(at + 4, 360u << 16);
        }
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // The body at world (x, y), drawn where it was, its script waiting 50
    // frames, a fraction of a hit point left.
    uint32_t body(const TurretFamily& f, int16_t x, int16_t y, int16_t drawn_x = 0) const {
        return put_obj(hm, 5, 0, GameObj{}.handler(f.body).param(work_block(5, 0)).timer_byte(1).hp(1)
                                      .pos_x(fix(x) | 0x1000).pos_y(fix(y) | 0x2000).x(fix(drawn_x ? drawn_x : x)).y(fix(y))
                                      .move_op(20).move_count(50).heading(200 << 16 | 0x1234).move_speed(3 << 16 | 0x5678)
                                      .behaviour(BODY_LIST).behaviour_timer(5).frame(frame_of(BODY_TILE)));
    }
    void clear_all(bool on) { hm.put8(RAM_GAME_FLAGS, on ? 0x20 : 0); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
    // The curved step's block: first angle, its rate, speed, second and third angles.
    void curve(uint16_t a1, uint32_t rate, uint16_t speed, uint16_t a2, uint16_t a3) {
        const uint32_t w = work_block(5, 0);
        const uint32_t longs[] = {uint32_t(a1) << 16, rate, uint32_t(speed) << 16, 0, uint32_t(a2) << 16, 0, uint32_t(a3) << 16, 0};
        for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, longs[i]);
    }
    // The step the body will take, worked out on a copy of its block.
    std::pair<int32_t, int32_t> curve_step() {
        const uint32_t w = work_block(5, 0);
        std::vector<uint8_t> saved;
        for (uint32_t i = 0; i < 40; i++) saved.push_back(hm.ram8(w + i));
        int32_t dx = 0, dy = 0;
        Obj_0CF898_Unchecked(&ctx, obj_addr(5, 0), &dx, &dy);
        hm.put_bytes(w, saved);
        return {dx, dy};
    }
    // The pull's angle: the carrier measures (x - 128, y - 96), its twin
    // hands (x - 113, y - 96) to the angle the other way round.
    uint32_t pull_angle(const TurretFamily& f, int16_t x, int16_t y) {
        return f.regs ? Angle360(&ctx, int16_t(y - 96), int16_t(x - 113)) : Angle360(&ctx, int16_t(x - 128), int16_t(y - 96));
    }
};

TEST_F(TurretBodies, ABodyFollowsItsScriptShowsItselfAndJoinsBothLists) {
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        const uint32_t o = body(*f, 150, 120, 149);
        GameObj g = at(o);
        // Waiting to come on screen keeps no body off the target list.
        g.behaviour_timer(1).colour(0x40).hit_by(1).flags(OBJ_FL_WAIT_ONSCREEN).write(hm, o);
        native_regs_t in{};
        const RowResult r = call(*f, f->body, o, &in);
        ASSERT_TRUE(r.done());
        g = at(o);
        EXPECT_EQ(g.handler(), f->body);
        EXPECT_EQ(g.move_count(), 49) << "the wait ran";
        EXPECT_EQ(g.pos_x(), fix(150) | 0x1000) << "x is not scrolled";
        EXPECT_EQ(g.pos_y(), (fix(120) | 0x2000) - 0x8000);
        EXPECT_EQ(g.x(), g.pos_x());
        EXPECT_EQ(g.y(), g.pos_y());
        EXPECT_EQ(g.behaviour(), BODY_LIST + 12);
        EXPECT_EQ(g.colour(), 0x42);
        EXPECT_EQ(g.hit_by(), 0);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
        if (f->regs) {
            EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | 0x0122) << "the entry loaded";
            EXPECT_EQ(r.regs.d[1], in.d[1]) << "a wait takes no step";
            EXPECT_EQ(r.regs.a[1], COLL_HAZARDS.start + 4);
        }
    }
}

TEST_F(TurretBodies, ABodyHomesFromItsOwnPointAndTheTwinLeavesTheStepInItsRegisters) {
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        pool_all_free(hm);
        const uint32_t o = body(*f, 150, 120);
        put_player(hm, 0, PlayerRec{}.lives(-1));
        GameObj g = at(o);
        g.move_op(15).move_count(5).heading(0).move_speed(2 << 16).pos_y(fix(120)).write(hm, o);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        native_regs_t in{};
        const RowResult r = call(*f, f->body, o, &in);
        ASSERT_TRUE(r.done());
        // From (150, 120) moved by the family's point to player 2's aim point (223, 215).
        const uint32_t h = f->regs ? Angle360(&ctx, 190 - 223, 60 - 215) : Angle360(&ctx, 110 - 223, 180 - 215);
        EXPECT_EQ(hm.ram16(o + 88), h);
        if (f->regs) {
            EXPECT_EQ(r.regs.d[0], 2 * uint32_t(motion_step_entry(h)));
            EXPECT_EQ(r.regs.d[1], 2 * uint32_t(motion_step_entry(h + 90)));
        }
    }
}

TEST_F(TurretBodies, EachBodyLeavesByItsOwnEdgeWithoutExploding) {
    struct Case {
        const TurretFamily* f;
        int16_t x;
        bool leaves;
        uint8_t op;  // the script's current operation: a wait, or halted
    };
    for (const Case& k : {Case{&CARRIER, -101, true, 20}, Case{&CARRIER, -100, false, 20}, Case{&CARRIER, 341, false, 20},
                          Case{&MIRRORED, 341, true, 20}, Case{&MIRRORED, 340, false, 20},
                          Case{&MIRRORED, -101, false, 20}, Case{&MIRRORED, 341, true, 0}}) {
        SCOPED_TRACE(std::string(k.f->name) + " at " + std::to_string(k.x) + " op " + std::to_string(k.op));
        pool_all_free(hm);
        put_coll_list(hm, COLL_HAZARDS, {});
        const uint32_t o = body(*k.f, k.x, 100);
        GameObj g = at(o);
        g.move_op(k.op).write(hm, o);
        native_regs_t in{};
        const RowResult r = call(*k.f, k.f->body, o, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(o).handler(), k.leaves ? OBJ_DYING1 : k.f->body);
        EXPECT_EQ(at(o).timer_byte(), k.leaves ? 0 : 1);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.leaves ? 0u : 1u);
        EXPECT_TRUE(live_in(3, EXPL_STATE_EXPLOSION_SPREAD).empty());
        if (k.f->regs && k.leaves) {
            EXPECT_EQ(r.regs.a[1], k.op ? k.f->homing : in.a[1]) << "from the script's run, made while an operation is on";
            EXPECT_EQ(r.regs.d[0], in.d[0]);
        }
    }
}

TEST_F(TurretBodies, ABodyDestroyedOrClearedPaysItsHitterAndExplodesThreeTimes) {
    struct Case {
        const char* what;
        uint8_t hit_by;
        bool destroyed, cleared;
        uint32_t p1_score, p2_score;
        int32_t hp = 0;  // when destroyed
    };
    const Case cases[] = {
        {"by player 2's shot", 1, true, false, 0, 6000},
        {"overkilled by player 2's shot", 1, true, false, 0, 6000, -fix(5)},
        {"rammed by player 1", 2, true, false, 6000, 0},
        {"by nobody", 0, true, false, 0, 0},
        {"cleared at full strength", 1, false, true, 0, 0},
    };
    for (const TurretFamily* f : BOTH)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(f->name) + " " + k.what);
            pool_all_free(hm);
            put_player(hm, 0, PlayerRec{}.lives(1).score(0));
            put_player(hm, 1, PlayerRec{}.lives(1).score(0));
            put_obj(hm, 1, 5, GameObj{}.parent(PLAYER_RECS[1]));
            clear_all(k.cleared);
            const uint32_t o = body(*f, 150, 100);
            GameObj g = at(o);
            g.x(fix(140) | 0x0400).y(fix(90) | 0x0800).hp(k.destroyed ? k.hp : fix(3)).hit_by(k.hit_by)
                .hit_partner(k.hit_by == 2 ? PLAYER_RECS[0] : SHOT_OWNER).write(hm, o);
            native_regs_t in{};
            const RowResult r = call(*f, f->body, o, &in);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(score(0), k.p1_score);
            EXPECT_EQ(score(1), k.p2_score);
            const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP);
            ASSERT_EQ(popups.size(), k.destroyed ? 1u : 0u);
            if (k.destroyed) {
                EXPECT_EQ(at(popups[0]).param(), 6000u);
                EXPECT_EQ(at(popups[0]).parent(), o);
            }
            const uint32_t handlers[] = {EXPL_STATE_EXPLOSION_SPREAD, EXPL_STATE_SILENT_SPREAD, EXPL_STATE_SILENT_SPREAD};
            const int16_t dx[2][3] = {{24, 40, 56}, {47, 31, 15}};
            for (uint32_t i = 0; i < 3; i++) {
                SCOPED_TRACE(i);
                const GameObj e = at(obj_addr(3, i));
                EXPECT_FALSE(obj_is_free(hm, 3, i));
                EXPECT_EQ(e.handler(), handlers[i]);
                EXPECT_EQ(e.parent(), o);
                EXPECT_EQ(e.x(), (fix(140 + dx[f->regs][i]) | 0x0400));
                EXPECT_EQ(e.y(), (fix(110) | 0x0800));
                EXPECT_EQ(hm.ram16(obj_addr(3, i) + 88), 200);
                EXPECT_EQ(hm.ram16(obj_addr(3, i) + 96), 3);
                EXPECT_EQ(e.param(), 0u);
            }
            EXPECT_EQ(at(o).handler(), OBJ_DYING1);
            EXPECT_EQ(at(o).timer_byte(), 0);
            if (f->regs) {
                EXPECT_EQ(r.regs.d[0], obj_addr(3, 2));
                EXPECT_EQ(r.regs.d[1], uint32_t(fix(110) | 0x0800));
                EXPECT_EQ(r.regs.a[1], obj_addr(3, 2));
            }
        }
    clear_all(false);
}

TEST_F(TurretBodies, TheExplosionsStopAtTheFirstThatFindsNoRoom) {
    struct Case {
        uint32_t room, room4;  // free slots in groups 3 and 4
        uint8_t hit_by;
        bool destroyed;
    };
    for (const TurretFamily* f : BOTH)
        for (const Case k : {Case{0, 0, 2, true}, Case{0, 0, 1, true}, Case{0, 0, 0, true}, Case{1, 0, 0, false},
                             Case{2, 0, 1, true}, Case{0, 32, 1, true}, Case{1, 1, 0, false}}) {
            SCOPED_TRACE(std::string(f->name) + " room for " + std::to_string(k.room) + " and " + std::to_string(k.room4));
            pool_all_free(hm);
            for (const uint32_t g : {3u, 4u})
                for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(g, s), 0);  // no blast of an earlier case
            fill_group(0);  // nor room for the popup, which looks in group 0 alone
            fill_group(3, k.room);
            fill_group(4, k.room4);
            clear_all(!k.destroyed);
            put_obj(hm, 1, 5, GameObj{}.parent(PLAYER_RECS[1]));
            const uint32_t o = body(*f, 150, 100);
            GameObj g = at(o);
            g.hp(k.destroyed ? 0 : fix(3)).hit_by(k.hit_by).hit_partner(k.hit_by == 2 ? PLAYER_RECS[0] : SHOT_OWNER).write(hm, o);
            native_regs_t in{};
            const RowResult r = call(*f, f->body, o, &in);
            ASSERT_TRUE(r.done());
            // The spawns fill group 3 first and go on into group 4.
            const uint32_t handlers[] = {EXPL_STATE_EXPLOSION_SPREAD, EXPL_STATE_SILENT_SPREAD, EXPL_STATE_SILENT_SPREAD};
            std::vector<uint32_t> places;
            for (uint32_t i = 0; i < k.room && places.size() < 3; i++) places.push_back(obj_addr(3, i));
            for (uint32_t i = 0; i < k.room4 && places.size() < 3; i++) places.push_back(obj_addr(4, i));
            for (uint32_t i = 0; i < places.size(); i++) {
                EXPECT_EQ(at(places[i]).handler(), handlers[i]) << i;
                EXPECT_EQ(at(places[i]).parent(), o) << i;
            }
            EXPECT_EQ(live(3, EXPL_STATE_EXPLOSION_SPREAD).size() + live(3, EXPL_STATE_SILENT_SPREAD).size() + live(4, EXPL_STATE_EXPLOSION_SPREAD).size() +
                          live(4, EXPL_STATE_SILENT_SPREAD).size(),
                      places.size());
            EXPECT_EQ(at(o).handler(), OBJ_DYING1) << "the body ends all the same";
            EXPECT_TRUE(live(1, OBJ_STATE_SCORE_POPUP).empty());
            if (f->regs) {
                EXPECT_EQ(r.regs.d[0], places.size() == 3 ? places[2] : 0xFFFFFFFFu);
                const uint32_t credited = k.hit_by == 2 ? PLAYER_RECS[0] : k.hit_by == 1 ? PLAYER_RECS[1] : in.a[1];
                EXPECT_EQ(r.regs.a[1], !places.empty() ? places.back() : k.destroyed ? credited : in.a[1]);
            }
        }
    clear_all(false);
}

TEST_F(TurretBodies, TheVortexHoldsTheScriptSwingsTheBodyAndPullsItToItsPoint) {
    struct Case {
        int16_t drawn_x, x;   // last frame's drawn x and the world x
        bool script_runs, pulled;
        int16_t y = 150;
    };
    const Case cases[] = {
        {200, 200, false, true},  {285, 200, true, true},    {200, 290, false, false},
        {-11, -11, true, false},  {-10, -10, false, true},   {284, 284, false, true},
        {116, 116, false, true, 100},  // three pixels from the twin's pull point each way: a pixel more shows
    };
    vortex(true);
    for (const TurretFamily* f : BOTH)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(f->name) + " drawn " + std::to_string(k.drawn_x) + " at " + std::to_string(k.x));
            pool_all_free(hm);
            const uint32_t o = body(*f, k.x, k.y, k.drawn_x);
            curve(30, 5u << 16, 4, 100, 20);
            const auto [dx, dy] = curve_step();
            const int32_t x0 = fix(k.x) | 0x1000, y0 = (fix(k.y) | 0x2000) - 0x8000;
            native_regs_t in{};
            const RowResult r = call(*f, f->body, o, &in);
            ASSERT_TRUE(r.done());
            const GameObj g = at(o);
            EXPECT_EQ(g.move_count(), k.script_runs ? 49 : 50);
            if (!k.pulled) {
                EXPECT_EQ(g.x(), x0);
                EXPECT_EQ(g.pos_x(), x0);
                EXPECT_EQ(hm.ram32(work_block(5, 0) + 8), 30u << 16) << "no curved step";
                continue;
            }
            EXPECT_EQ(hm.ram32(work_block(5, 0) + 8), 35u << 16);
            EXPECT_EQ(g.x(), x0 + dx);
            EXPECT_EQ(g.y(), y0 + dy);
            const uint32_t h = pull_angle(*f, k.x, int16_t(k.y - 1));
            EXPECT_EQ(g.pos_x(), int32_t(uint32_t(x0) + 7 * uint32_t(motion_step_entry(h))));
            EXPECT_EQ(g.pos_y(), int32_t(uint32_t(y0) + 7 * uint32_t(motion_step_entry(h + 90))));
            if (f->regs) {
                EXPECT_EQ(r.regs.d[0], 7 * uint32_t(motion_step_entry(h)));
                EXPECT_EQ(r.regs.d[1], 7 * uint32_t(motion_step_entry(h + 90)));
                EXPECT_EQ(r.regs.a[1], work_block(5, 0));
            }
        }
    // The two measures differ at the points used, so each family's shows.
    EXPECT_NE(Angle360(&ctx, 72, 53), Angle360(&ctx, 53, 72));
    EXPECT_NE(Angle360(&ctx, 53, 87), Angle360(&ctx, 87, 53));
    vortex(false);
}

TEST_F(TurretBodies, OffTheCurvedStepsTablesTheCarrierCarriesOnAndItsTwinDeclines) {
    vortex(true);
    // Heading 90 against 0 at speed 10 with the one-unit y entry of 90 at
    // +1.0: a lateral speed of -10, outside the tables.
    hm.poke_rom32(0x0D2044 + 4 * 90, 0x00010000);
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        pool_all_free(hm);
        const uint32_t o = body(*f, 200, 150);
        curve(90, 0, 10, 0, 0);
        int32_t probe_x, probe_y;
        ASSERT_LT(Obj_0CF898(&ctx, o, &probe_x, &probe_y), 0);
        const auto [dx, dy] = curve_step();
        const RowResult r = call(*f, f->body, o);
        if (f->regs) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(o).x(), (fix(200) | 0x1000) + dx);
        EXPECT_EQ(at(o).y(), (fix(150) | 0x2000) - 0x8000 + dy);
    }
    vortex(false);
}

TEST_F(TurretBodies, ABodyDeclinesWhenItsScriptDoes) {
    constexpr uint32_t BAD_SCRIPT = 0x0E6900;
    put_script(hm, BAD_SCRIPT, {{29, 0}});
    for (const TurretFamily* f : BOTH) {
        SCOPED_TRACE(f->name);
        pool_all_free(hm);
        const uint32_t o = body(*f, 150, 100);
        GameObj g = at(o);
        g.flags(OBJ_STEP_DONE).script(BAD_SCRIPT).write(hm, o);
        EXPECT_TRUE(declined_clean(call(*f, f->body, o)));
    }
}

// ---- a whole carrier -------------------------------------------------------------------

TEST_F(TurretBodies, ACarrierFiresThroughItsGunBlockAndItsChainEndsOneLinkAFrameAfterTheBody) {
    // Slots in the opposite order of the chain, so each link sees its
    // parent's end only on the next frame.
    constexpr uint32_t GUNS = obj_addr(5, 0), P1 = obj_addr(5, 1), P2 = obj_addr(5, 2), P3 = obj_addr(5, 3),
                       BODY = obj_addr(5, 4);
    put_behaviour(hm, TURRET_PIECE_LISTS[0], {{50, 0x0031, frame_of(P3_TILE), FIRE_POINT}}, 0);
    put_behaviour(hm, TURRET_PIECE_LISTS[1], {{50, 0x0032, frame_of(P2_TILE), FIRE_POINT}}, 0);
    put_player(hm, 0, PlayerRec{}.lives(-1));
    put_player(hm, 1, PlayerRec{}.lives(-1));
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    put_obj(hm, 5, 4, part().handler(CARRIER.body).param(work_block(5, 4)).timer_byte(1).hp(fix(3)).pos_x(fix(150))
                          .pos_y(fix(100)).move_op(20).move_count(500).behaviour(BODY_LIST).behaviour_timer(50)
                          .frame(frame_of(BODY_TILE)));
    // The pieces already running: a piece's start clears the byte its child
    // watches, so the game starts them in the chain's order.
    put_obj(hm, 5, 3, part().handler(CARRIER.piece1).parent(BODY).player_index(1).behaviour(TURRET_PIECE_LISTS[0]).behaviour_timer(50).frame(frame_of(P3_TILE)));
    put_obj(hm, 5, 2, part().handler(CARRIER.piece2).parent(P3).player_index(1).behaviour(TURRET_PIECE_LISTS[1]).behaviour_timer(50).frame(frame_of(P2_TILE)));
    put_obj(hm, 5, 1, part().handler(CARRIER.flap).parent(P2).player_index(1).frame(frame_of(CARRIER.tiles | 0xE02)));
    put_obj(hm, 5, 0, part().handler(0x102A70).parent(P1));
    const std::set<uint32_t> states{CARRIER.body, 0x102A70, CARRIER.piece1, CARRIER.piece2,
                                    CARRIER.flap, CARRIER.guns, CARRIER.shot, CARRIER_STATE_ENEMY_BULLET};
    // The base positions too come down the chain one link a frame in this order.
    Frame f;
    for (int n = 0; n < 5; n++) {
        f = run_frame(states);
        ASSERT_TRUE(f.declined.empty()) << n;
    }
    ASSERT_EQ(f.tiles.size(), 24u);
    EXPECT_EQ(f.tiles[0], BODY_TILE);
    EXPECT_EQ(f.tiles[1], P3_TILE);
    EXPECT_EQ(f.tiles[2], P2_TILE);
    EXPECT_EQ(f.tiles[23], CARRIER.tiles | 0xE02) << "the flap, in front";
    // Every piece's base is the body's drawn place; the flap hangs 17 right of it.
    EXPECT_EQ(at(P1).pixel_x(), 150 + 17);
    EXPECT_EQ(at(GUNS).pos_x(), fix(150));
    EXPECT_TRUE(live(9, CARRIER.shot).empty() && live(9, CARRIER_STATE_ENEMY_BULLET).empty());

    // With a player in front of the guns one shot comes out, starts in the
    // same pass of the loop and flies as the enemy bullet from then on.
    put_player(hm, 0, PlayerRec{}.lives(1).pixel_x(150).pixel_y(140));
    ASSERT_TRUE(run_frame(states).declined.empty());
    const std::vector<uint32_t> shots = live(9, CARRIER_STATE_ENEMY_BULLET);
    ASSERT_EQ(shots.size(), 1u);
    const GameObj shot = at(shots[0]);
    ASSERT_TRUE(run_frame(states).declined.empty());
    EXPECT_EQ(at(shots[0]).handler(), CARRIER_STATE_ENEMY_BULLET);
    EXPECT_EQ(at(shots[0]).pos_y(), shot.pos_y() + shot.move_rem_y()) << "moved by its velocity";
    EXPECT_EQ(at(shots[0]).pos_x(), shot.pos_x() + shot.move_rem_x());

    GameObj b = at(BODY);
    b.hp(0).write(hm, BODY);
    std::vector<uint32_t> ended;  // in frame order
    for (int n = 0; n < 6 && ended.size() < 5; n++) {
        ASSERT_TRUE(run_frame(states).declined.empty());
        for (const uint32_t o : {BODY, P3, P2, P1, GUNS})
            if (std::find(ended.begin(), ended.end(), o) == ended.end() && at(o).handler() == OBJ_DYING1)
                ended.push_back(o);
        EXPECT_EQ(ended.size(), size_t(n + 1)) << "one link a frame";
    }
    EXPECT_EQ(ended, (std::vector<uint32_t>{BODY, P3, P2, P1, GUNS}));
    EXPECT_EQ(live(3, EXPL_STATE_EXPLOSION_SPREAD).size(), 1u);
    EXPECT_EQ(live(3, EXPL_STATE_SILENT_SPREAD).size(), 2u);
}

}  // namespace
