// The type-102 gun trio, the barrel part, the turret walker and its six-shot
// burst, each called through its row on fabricated records, scripts,
// behaviour and direction tables; the trio as the dispatcher makes it, run
// frame by frame.
#include <algorithm>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_1/obj_0E1BAE.h"
#include "game/enemies/stage_enemies_1/obj_0E35BE.h"
#include "game/enemies/stage_enemies_1/register_walkers.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DBDA2.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t GUN = 0x0E1BAE, COVER_START = 0x0E226C, BASE_START = 0x0E2318;
constexpr uint32_t BARREL_START = 0x0E2124;
constexpr uint32_t WALKER = 0x0E4B02, SHOT_START = 0x0E3C48;
// ROM they read.
constexpr uint32_t GUN_SCRIPT = 0x0E1E2E, GUN_FIRE_SCRIPT = 0x0E1E52,
                   GUN_AFTER_SCRIPT = 0x0E1E7C, GUN_SECOND_SCRIPT = 0x0E1E8E, GUN_LOOK = 0x0E1EA6,
                   GUN_AFTER_ANIM = 0x0E1EB0, GUN_SECOND_ANIM = 0x0E1ED4;
constexpr uint32_t COVER_ANIM = 0x0E22B8,
                   BASE_ANIM = 0x0E25B4, BASE_CAUGHT_FRAME = 0x05D078, BARREL_ROWS = 0x0E223C;
constexpr uint32_t CHARGE_ANIMS = 0x0E373C, FIRE_ANIMS = 0x0E377C;
// Spawned objects and end states.
// Fabricated frames (tile 0x100 + i), fire points {4 + i, 2 + i}, tables.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINTS = 0x0E0200, ANIM_AREA = 0x0E0400, SHOT_SET_AREA = 0x0E0800;
// Eight bytes apart, the 32 frames end at 0x0E0100, below the fire points at 0x0E0200, which in
// turn end at 0x0E0280. A higher index would run one fabricated area into the next.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x100 + i); }
constexpr uint32_t fire_point(uint32_t i) { return FIRE_POINTS + 4 * i; }

// The record starts one word into the event. dispatch() lays it out as x, y, item byte and type
// byte at offsets 0, 2, 4 and 5, and hands its address to the dispatcher object.
constexpr uint32_t EVENT = 0x40C2C4, EVENT_REC = EVENT + 2;
// Slot 7 is chosen by dispatch(), which turns the dispatcher object itself into the gun. The cover
// and base land in slots 0 and 1 and so run before the gun in a frame. Many expectations below
// rest on that order: what the gun changes is seen by the other two one frame later.
constexpr uint32_t TRIO_GUN = obj_addr(5, 7), TRIO_COVER = obj_addr(5, 0), TRIO_BASE = obj_addr(5, 1);
// Speeds and positions are longs with the pixel in the high word and 1/65536ths in the low word,
// so this is 1.5 pixels a frame.
constexpr uint32_t SCROLL_X = 0x00018000;

// Lays down the frames, fire points and fire-chance tables that both the trio and the walker tests
// draw on. Frame i pairs with tile 0x100 + i, so a tile seen in the sprite list names the frame
// that was drawn.
class Ground : public GroundTest {
protected:
    Ground() {
        for (uint32_t i = 0; i < 32; i++) {
            put_tile_frame(hm, frame(i), tile(i));
            hm.poke_rom16(fire_point(i), uint16_t(4 + i));
            hm.poke_rom16(fire_point(i) + 2, uint16_t(2 + i));
        }
        // This family's chance table fires always; the other one never.
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(200); });
        // The two chance tables pull in opposite directions, so a gun that looked up the wrong one
        // would hold its fire and fail the aim tests.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-1000); });
        put_mover(hm, ROM_PART_RECORD, {.hp = 1});
    }
};

// ---- the type-102 trio -------------------------------------------------------------

class Trio : public Ground {
protected:
    // The rows handed to run_frame for the trio. The dispatcher's own row is left out because
    // dispatch() runs it by hand before the first frame.
    const std::set<uint32_t> states{GUN, COVER_START, GUN102_COVER_MAIN, BASE_START, GUN102_BASE_MAIN};

    // Writes the trio's scripts and animations. Waits of 4000 frames outlast the tests, so a gun
    // in such a script changes sub-state through its aim, its delay or its animation and not
    // because the script ran out. The fire script is the exception: it waits two frames and halts.
    Trio() {
        // The low byte of fire_delay is the delay in frames. 0x0703 gives 3, set and counted down
        // to 2 in the frame the gun aims, so it fires two frames after that.
        put_mover(hm, GUN102_GUN_RECORD, {.hp = 3, .fire_bias = 100, .fire_delay = 0x0703});
        put_mover(hm, GUN102_BASE_RECORD, {.hp = 5});
        put_script(hm, GUN_SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        put_script(hm, GUN_FIRE_SCRIPT, {{OP_WAIT, frames_operand(2)}, {OP_HALT, 0}});
        put_script(hm, GUN_AFTER_SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        put_script(hm, GUN_SECOND_SCRIPT, {{OP_WAIT, frames_operand(4000)}});
        // One look is ten bytes: a word, the frame pointer and the fire point pointer. The gun's
        // look therefore ends at 0x0E1EB0, exactly where its next animation starts.
        hm.poke_rom16(GUN_LOOK, 0x0011);
        hm.poke_rom32(GUN_LOOK + 2, frame(1));
        hm.poke_rom32(GUN_LOOK + 6, fire_point(0));
        put_behaviour(hm, GUN_AFTER_ANIM, {{2, 0x12, frame(2), fire_point(1)}});
        put_behaviour(hm, GUN_SECOND_ANIM, {{5, 0x13, frame(3), fire_point(1)}});
        // Two entries with different tiles let the frame table in the first test tell when the
        // cover began to animate. Its first entry is drawn for two frames instead of three,
        // because starting the animation also counts one frame off it.
        put_behaviour(hm, COVER_ANIM, {{3, 0x14, frame(4), 0}, {3, 0x15, frame(5), 0}}, 0);
        hm.poke_rom16(GUN102_BASE_FRAME, 0x0016);
        hm.poke_rom32(GUN102_BASE_FRAME + 2, frame(6));
        hm.poke_rom32(GUN102_BASE_FRAME + 6, fire_point(2));
        put_behaviour(hm, BASE_ANIM, {{4, 0x17, frame(7), 0}});
        put_tile_frame(hm, BASE_CAUGHT_FRAME, tile(31));
    }
    // Enemy type 102 at (x, y) through the dispatcher's row.
    void dispatch(int16_t x = 200, int16_t y = 60, uint8_t item = 6) {
        hm.put16(EVENT, 300);
        hm.put16(EVENT_REC, uint16_t(x));
        hm.put16(EVENT_REC + 2, uint16_t(y));
        hm.put8(EVENT_REC + 4, item);
        hm.put8(EVENT_REC + 5, 102);
        // Both the parent and the param point at the event record.
        put_obj(hm, 5, 7, GameObj{}.handler(DISP_STATE).parent(EVENT_REC).param(EVENT_REC));
        // A failed assertion in here returns from dispatch() alone and the calling test goes on,
        // so look at the first failure reported when a whole trio test breaks.
        ASSERT_TRUE(run_obj(DISP_STATE, TRIO_GUN).done());
        // The remaining tests address the three parts by fixed slots. Checking the handlers here
        // makes a change in slot allocation show up at once and not as odd results later.
        ASSERT_EQ(hm.ram32(TRIO_COVER), COVER_START);
        ASSERT_EQ(hm.ram32(TRIO_BASE), BASE_START);
        ASSERT_EQ(hm.ram32(TRIO_GUN), GUN);
    }
    // Frames until the gun reaches sub-state s; false when it never does.
    bool run_to(uint8_t s) {
        // The sub-state is read before a frame is run, so a gun already in s costs no frame. The
        // limit of 20 is ample, as sub-state 4 comes up after eight frames, and a declined row
        // ends the search early.
        for (int n = 0; n < 20; n++) {
            if (sub(obj(TRIO_GUN)) == s) return true;
            if (!run_frame(states).declined.empty()) return false;
        }
        return false;
    }
    // Zero hit points alone would not say who scores. The hit marks and the partner pointing at
    // player 1's record send the points to score(0).
    void destroy(uint32_t a) { put_obj_at(a, obj(a).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0])); }
    void put_obj_at(uint32_t a, const GameObj& o) { o.write(hm, a); }
};

// Runs the whole life of an undisturbed trio in eight frames and checks it against a table, one
// line a frame. The positions at the end then show how many frames of scroll each part took.
TEST_F(Trio, TheBaseDrawsItsGunAndTheCoverWhileTheGunAimsFiresAndHandsSubStateFourBack) {
    dispatch();
    // The ground scrolls on both axes; gun and base keep to it from their first MAIN frame.
    constexpr int32_t SX = 0x00010000, SY = -0x00008000;
    // One pixel and minus half a pixel a frame. Objects subtract the scroll, so the trio drifts
    // left by one and down by a half each frame.
    hm.put32(RAM_SCROLL_VEL, uint32_t(SX));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(SY));
    // Because the base draws before the gun runs, tiles lag the gun's sub-state by a frame. The
    // gun enters sub-state 2 in frame 3, but the cover and the base's animation show from frame 4.
    // It enters 3 in frame 6, and its new tile 2 shows from frame 7.
    struct Want {
        uint8_t gun_sub;
        std::vector<uint16_t> tiles;  // cover, gun, base as the base draws them
    } want[] = {
        {1, {}},
        {1, {tile(1), tile(6)}},
        {2, {tile(1), tile(6)}},
        {2, {tile(4), tile(1), tile(7)}},
        {2, {tile(4), tile(1), tile(7)}},
        {3, {tile(5), tile(1), tile(7)}},
        {3, {tile(5), tile(2), tile(7)}},
        {4, {tile(5), tile(2), tile(7)}},
    };
    uint32_t n = 0;
    for (const Want& w : want) {
        const Frame f = run_frame(states);
        n++;
        ASSERT_TRUE(f.declined.empty()) << "frame " << n;
        EXPECT_EQ(sub(obj(TRIO_GUN)), w.gun_sub) << "frame " << n;
        EXPECT_EQ(f.tiles, w.tiles) << "frame " << n;
        // In frame 1 the base is still in its START row, so the collision lists are compared from
        // the second frame on.
        if (n >= 2) {
            // The order within the list is the order in which the parts ran: base in slot 1, gun
            // in slot 7. The cover is in neither list.
            EXPECT_EQ(coll_list(hm, COLL_TARGETS), (std::vector<uint32_t>{TRIO_BASE, TRIO_GUN})) << "frame " << n;
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (std::vector<uint32_t>{TRIO_BASE, TRIO_GUN}));
        }
    }
    // The aim from fire point 0 {4, 2} at pixel (199, 60), scrolled, to the player's centre (123, 165).
    EXPECT_EQ(uint16_t(obj(TRIO_GUN).speed()), uint16_t(Angle360(&ctx, 203 - 123, 62 - 165)));
    // Snapshots after the eighth frame. The gun's extra run further down comes after them, so
    // these values are not touched by it.
    const GameObj base = obj(TRIO_BASE), cover = obj(TRIO_COVER), gun = obj(TRIO_GUN);
    EXPECT_EQ(gun.x(), fix(200) - 8 * SX) << "eight frames of scroll";
    EXPECT_EQ(gun.y(), fix(60) - 8 * SY);
    // The base sits 8 pixels left of the gun and 16 below it. It ran before the gun in frame 1, so
    // it was placed from the unscrolled (200, 60), giving (192, 76).
    EXPECT_EQ(base.x(), fix(192) - 7 * SX) << "placed from the gun in its START frame, then seven of scroll";
    EXPECT_EQ(base.y(), fix(76) - 7 * SY);
    // The waiting bit that START sets has been swapped for the off-screen check, which shows that
    // the base armed along the way.
    EXPECT_EQ(base.flags() & (OBJ_WAIT_ONSCREEN | OBJ_OFFSCREEN_CHECK), OBJ_OFFSCREEN_CHECK);
    EXPECT_EQ(base.coll_flags(), 0) << "the base takes damage";
    EXPECT_EQ(base.item(), 6);
    EXPECT_EQ(base.player_index(), 1) << "linked to its gun";
    EXPECT_EQ(cover.item(), 0);
    // The gun's y is already scrolled once more than the one the cover copied. Adding SY back
    // undoes that step, and the cover sits 24 pixels below the result.
    EXPECT_EQ(cover.y(), gun.y() + SY + fix(24))
        << "the cover follows the gun once it left sub-state 1, from the gun's place before it scrolled: the cover runs first";
    EXPECT_EQ(cover.x(), gun.x() + SX);
    // The tile alone could not show this: the base will draw the second animation's tile only in
    // the next frame, so the script and the animation cursor are read from the gun itself.
    EXPECT_EQ(gun.script(), GUN_SECOND_SCRIPT);
    EXPECT_EQ(gun.behaviour(), GUN_SECOND_ANIM);
    // Sub-state 4 is left to the interpreter.
    const RowResult r = run_obj(GUN, TRIO_GUN);
    // Frame 8 brought the gun to sub-state 4 by its own work. Called once more in that state, the
    // row must refuse without leaving a half-done frame behind.
    EXPECT_TRUE(declined_clean(r));
    EXPECT_EQ(score(0) + score(1), 0u);
    EXPECT_TRUE(obj_is_free(hm, 0, 0)) << "no part of the trio drops the base's item";
}

// The span runs from -64 to 335 inclusive, and each end is tested with the pixel just inside and
// the one just outside.
TEST_F(Trio, AWaitingBaseArmsOnlyInsideTheArmingSpan) {
    dispatch();
    run_frame(states);
    EXPECT_EQ(obj(TRIO_BASE).handler(), GUN102_BASE_MAIN);
    EXPECT_EQ(obj(TRIO_BASE).flags() & OBJ_WAIT_ONSCREEN, OBJ_WAIT_ONSCREEN) << "its START makes it wait";
    struct Case {
        int16_t x;
        bool arms;
    } cases[] = {{336, false}, {335, true}, {-64, true}, {-65, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        // The field set by timer_byte is the one sub() reads, so this puts the base back into
        // sub-state 1. The row takes the scroll off before testing the position, so the velocity
        // is added first and the test sees exactly k.x.
        put_obj_at(TRIO_BASE, obj(TRIO_BASE).handler(GUN102_BASE_MAIN).timer_byte(1).flags(OBJ_WAIT_ONSCREEN)
                                  .pos_x(fix(k.x) + int32_t(hm.ram32(RAM_SCROLL_VEL))));
        ASSERT_TRUE(run_obj(GUN102_BASE_MAIN, TRIO_BASE).done());
        const GameObj b = obj(TRIO_BASE);
        EXPECT_EQ(sub(b), k.arms ? 2 : 1);
        EXPECT_EQ(b.flags(), k.arms ? OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK : OBJ_WAIT_ONSCREEN)
            << "armed, it steps and may leave; its other flag bits stay";
        EXPECT_EQ(b.pixel_x(), k.x);
    }
}

// A frame too large to draw, the cover's, the gun's or its own, declines the base's frame clean.
TEST_F(Trio, AFrameTheBaseCannotDrawDeclines) {
    // The zero counts wrap to 65536 in each direction, more than the sprite list can take, so
    // drawing this frame has to be refused.
    constexpr uint32_t BROKEN = 0x0E0F40;  // a grid of 0 x 0: 65536 x 65536 cells
    put_grid_frame(hm, BROKEN, 0, 0, 0x300);
    // The base draws all three parts, so a frame broken in one of them must stop it. Each round
    // dispatches a new trio, which keeps the other two frames good.
    for (const uint32_t broken : {TRIO_COVER, TRIO_GUN, TRIO_BASE}) {
        SCOPED_TRACE(hex(broken));
        pool_all_free(hm);
        dispatch();
        // From sub-state 2 the cover is among the parts drawn. While the gun still aims, a broken
        // cover frame would go unnoticed.
        ASSERT_TRUE(run_to(2));
        // Waiting right of the screen: it keeps its frame, and draws the cover of a firing gun.
        put_obj_at(TRIO_BASE, obj(TRIO_BASE).timer_byte(1).flags(OBJ_WAIT_ONSCREEN).pos_x(fix(400)));
        // At x 400 the base is past the arming limit of 335, so no animation starts and replaces
        // the broken frame before it is drawn.
        put_obj_at(broken, obj(broken).frame(BROKEN));
        EXPECT_TRUE(declined_clean(run_obj(GUN102_BASE_MAIN, TRIO_BASE)));
    }
}

// The gun's sub-state at the moment the base dies decides the outcome. In sub-state 1 the gun is
// ended along with it for no points; in 2 or 3 it fights on and still yields its 400.
TEST_F(Trio, ABaseDestroyedWhileItsGunAimsTakesTheGunAlongWhileAFiringGunOutlivesIt) {
    struct Case {
        uint8_t gun_sub;
        bool gun_goes;
    } cases[] = {{1, true}, {2, false}, {3, false}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        // The score is put back to 0 each round, so the totals 200 and 600 can be compared as
        // absolute numbers.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
        dispatch();
        // One frame takes the base out of its START row and the gun into sub-state 1. For the
        // first case run_to(1) then returns without running another frame.
        run_frame(states);
        ASSERT_TRUE(run_to(k.gun_sub)) << int(k.gun_sub);
        destroy(TRIO_BASE);
        Frame f = run_frame(states);
        // The base is worth 200 and the gun 400. A gun that goes with its base in this same frame
        // must not add its own points.
        EXPECT_EQ(score(0), 200u) << int(k.gun_sub) << ": the base's points only";
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(obj(blasts[0]).x(), obj(TRIO_BASE).x() + fix(24));
        EXPECT_EQ(obj(blasts[0]).y(), obj(TRIO_BASE).y() + fix(12));
        // Sub-state 0 marks an object as destroyed, while the handler decides whether its row
        // still runs. The base keeps the two apart because someone still has to draw the gun and
        // its cover.
        EXPECT_EQ(sub(obj(TRIO_BASE)), 0);
        EXPECT_EQ(obj(TRIO_BASE).handler(), GUN102_BASE_MAIN) << "it goes on while linked to its gun";
        ASSERT_EQ(f.tiles.size(), 2u) << "cover and gun, no base";
        // The list is compared for the gun that fires on. For the gun that goes, the second
        // operand accepts whatever the list holds.
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS) == std::vector<uint32_t>{TRIO_GUN} || k.gun_goes);
        if (k.gun_goes) {
            // The gun ends in the very frame its base was destroyed, since the base runs first and
            // the gun finds the mark later in the same frame.
            EXPECT_EQ(obj(TRIO_GUN).handler(), OBJ_DYING1);
            EXPECT_EQ(live(3, EXPL_STATE_BREAK_UP_SCROLLED).size(), 1u);
            // Cover and base had already run when the gun ended, so they notice it one frame later
            // and both end then.
            f = run_frame(states);
            EXPECT_TRUE(f.tiles.empty());
            EXPECT_EQ(obj(TRIO_BASE).handler(), OBJ_DYING1);
            EXPECT_EQ(obj(TRIO_COVER).handler(), OBJ_DYING1);
            EXPECT_EQ(score(0), 200u);
            continue;
        }
        // The gun fires on; the wreck keeps drawing it with the cover until the gun is destroyed.
        f = run_frame(states);
        EXPECT_EQ(f.tiles.size(), 2u);
        EXPECT_EQ(obj(TRIO_BASE).handler(), GUN102_BASE_MAIN);
        destroy(TRIO_GUN);
        run_frame(states);
        // 200 from the base plus 400 from the gun, which is worth its full points even after its
        // base has gone.
        EXPECT_EQ(score(0), 600u);
        EXPECT_EQ(obj(TRIO_GUN).handler(), OBJ_DYING1);
        f = run_frame(states);
        EXPECT_TRUE(f.tiles.empty());
        EXPECT_EQ(obj(TRIO_BASE).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(TRIO_COVER).handler(), OBJ_DYING1);
    }
}

// The reverse case: the base outlives the gun. It must drop its link, because the gun's slot may
// be taken by an unrelated object that the base would otherwise draw, wait on or write to.
TEST_F(Trio, AGunDestroyedAloneLeavesItsBaseDrawingOnlyItself) {
    dispatch();
    ASSERT_TRUE(run_to(2));
    // The gun turned to sub-state 2 after cover and base had run. This extra frame lets them act
    // on it, and the base starts the animation whose tile 7 is expected below.
    run_frame(states);
    // Hit points are a signed long: below 0 destroys as 0 does, for the gun and the base.
    put_obj_at(TRIO_GUN, obj(TRIO_GUN).hp(-fix(1)).hit_by(2).hit_partner(PLAYER_RECS[0]));
    run_frame(states);
    EXPECT_EQ(score(0), 400u);
    const std::vector<uint32_t> blasts = live(3, EXPL_STATE_BREAK_UP_SCROLLED);
    ASSERT_EQ(blasts.size(), 1u);
    const GameObj gun = obj(TRIO_GUN), blast = obj(blasts[0]);
    EXPECT_EQ(gun.handler(), OBJ_DYING1);
    EXPECT_EQ(blast.x(), gun.x() + fix(16));
    EXPECT_EQ(blast.y(), gun.y() + fix(16));
    // The blast of a gun on the ground gets neither direction nor speed, unlike the walker's
    // further down, which inherits both.
    EXPECT_EQ(blast.heading() >> 16, 0);
    EXPECT_EQ(blast.move_speed() >> 16, 0);
    const Frame f = run_frame(states);
    EXPECT_EQ(obj(TRIO_COVER).handler(), OBJ_DYING1);
    // The base's player_index serves as its link flag: 1 while the gun is its own, 0 once it has
    // seen the gun end.
    EXPECT_EQ(obj(TRIO_BASE).player_index(), 0) << "unlinked";
    EXPECT_EQ(obj(TRIO_BASE).handler(), GUN102_BASE_MAIN);
    EXPECT_EQ(f.tiles, std::vector<uint16_t>{tile(7)});
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{TRIO_BASE});
    // Unlinked, a base the vortex catches leaves the dead gun's record alone.
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // Only the base's row is run, so a change in the gun's record could come from nowhere else. A
    // base still linked would have written 5 there.
    ASSERT_TRUE(run_obj(GUN102_BASE_MAIN, TRIO_BASE).done());
    EXPECT_EQ(obj(TRIO_BASE).frame(), BASE_CAUGHT_FRAME);
    EXPECT_EQ(sub(obj(TRIO_GUN)), 0);
    hm.put8(RAM_BOMB_STATE, 0);

    // The dead gun's record taken by another object in sub-state 1: an unlinked base
    // neither waits on it to start its animation nor, destroyed, writes its sub-state.
    put_obj_at(TRIO_GUN, GameObj{}.handler(GUN).timer_byte(1));
    // Back to sub-state 2 with the still look, tile 6 and 0x16, so the step to sub-state 3 and
    // BASE_ANIM can be seen to happen in the next call.
    put_obj_at(TRIO_BASE, obj(TRIO_BASE).handler(GUN102_BASE_MAIN).timer_byte(2).frame(frame(6)).colour(0x16));
    ASSERT_TRUE(run_obj(GUN102_BASE_MAIN, TRIO_BASE).done());
    EXPECT_EQ(sub(obj(TRIO_BASE)), 3);
    EXPECT_EQ(obj(TRIO_BASE).behaviour(), BASE_ANIM);
    put_obj_at(TRIO_BASE, obj(TRIO_BASE).hp(-fix(1)).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(run_obj(GUN102_BASE_MAIN, TRIO_BASE).done());
    // The 400 from the gun earlier in this test plus the base's 200.
    EXPECT_EQ(score(0), 600u);
    EXPECT_EQ(obj(TRIO_BASE).handler(), OBJ_DYING1);
    // A linked base would have left 5 here, the mark that takes an aiming gun along.
    EXPECT_EQ(sub(obj(TRIO_GUN)), 1) << "not the base's gun any more";
}

// Clear-all destroys without paying, even when the record names a player as the one who hit.
// Leaving the screen is quieter still and makes no explosion either.
TEST_F(Trio, ClearedTheGunAndTheBaseExplodeWithoutPointsAndABaseOffScreenEndsQuietly) {
    for (const uint32_t which : {TRIO_GUN, TRIO_BASE}) {
        SCOPED_TRACE(hex(which));
        pool_all_free(hm);
        // The round before left clear-all on. It has to go before the new trio runs its first
        // frames, or the parts would be destroyed on the way to sub-state 2.
        hm.put8(RAM_GAME_FLAGS, 0);
        dispatch();
        ASSERT_TRUE(run_to(2));
        hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
        // The hit points are left alone, so the flag is what ends the part. The hit marks would
        // earn points in an ordinary kill, which makes the zero score below mean something.
        put_obj_at(which, obj(which).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(run_obj(obj(which).handler(), which).done());
        EXPECT_EQ(score(0), 0u);
        EXPECT_EQ(sub(obj(which)), 0);
        const std::vector<uint32_t> blasts = live(3, which == TRIO_GUN ? EXPL_STATE_BREAK_UP_SCROLLED : EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), 1u);
        EXPECT_EQ(obj(blasts[0]).x(), obj(which).x() + fix(which == TRIO_GUN ? 16 : 24));
        EXPECT_EQ(obj(blasts[0]).y(), obj(which).y() + fix(which == TRIO_GUN ? 16 : 12));
        EXPECT_EQ(obj(which).handler(), which == TRIO_GUN ? OBJ_DYING1 : GUN102_BASE_MAIN) << "the base lives on while linked";
    }
    hm.put8(RAM_GAME_FLAGS, 0);

    // Off screen the base ends without an explosion; linked, it still draws cover and gun.
    pool_all_free(hm);
    dispatch();
    ASSERT_TRUE(run_to(2));
    put_obj_at(TRIO_BASE, obj(TRIO_BASE).pos_x(fix(1000)));
    // Rewinding the sprite pointer drops what earlier frames drew, so the count below covers this
    // one call.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(GUN102_BASE_MAIN, TRIO_BASE).done());
    EXPECT_EQ(sub(obj(TRIO_BASE)), 0);
    EXPECT_EQ(obj(TRIO_BASE).handler(), GUN102_BASE_MAIN);
    EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).empty());
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u) << "cover and gun, no base";
}

// Catching pays like a kill, but the points go to player 2 here, although that player has no
// lives, and no explosion appears.
TEST_F(Trio, TheVortexCatchesTheGunEvenUnderClearAllAndTheBaseShowsItsWreck) {
    dispatch();
    ASSERT_TRUE(run_to(2));
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // Under clear-all the caught gun goes straight to OBJ_DYING1; without it, it passes to a
    // vortex state. The points and the colour are the same in both rounds.
    for (const bool clear_all : {true, false}) {
        hm.put8(RAM_GAME_FLAGS, clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        // Each round adds 400, so the score is cleared to let both rounds be compared with the
        // same figure.
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        // The previous round ended the gun, so its handler and sub-state are put back. The colours
        // differ on purpose: 0x40 is what a hit object flashes with, and the row must return it to
        // 0x2A.
        put_obj_at(TRIO_GUN, obj(TRIO_GUN).handler(GUN).timer_byte(2).colour(0x40).base_colour(0x2A));
        ASSERT_TRUE(run_obj(GUN, TRIO_GUN).done());
        const GameObj gun = obj(TRIO_GUN);
        EXPECT_EQ(score(1), 400u) << "to the scoring player, clear-all or not";
        EXPECT_EQ(gun.colour(), 0x2A);
        EXPECT_EQ(sub(gun), 0);
        if (clear_all) EXPECT_EQ(gun.handler(), OBJ_DYING1);
        else EXPECT_TRUE(gun.handler() == COLL_STATE_VORTEX || gun.handler() == COLL_STATE_VORTEX_END) << hex(gun.handler());
        EXPECT_TRUE(live(3, EXPL_STATE_BREAK_UP_SCROLLED).empty());
    }
    // Clears the gun's 400 and revives the gun, so the 200 below is the base's alone and the mark
    // in the gun's sub-state can be seen to change.
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    put_obj_at(TRIO_GUN, obj(TRIO_GUN).handler(GUN).timer_byte(2));
    // The word after the base colour differs from it.
    put_obj_at(TRIO_BASE, obj(TRIO_BASE).colour(0x40).base_colour(0x2B).move_rem_x(0x5D5E5F60));
    // Kept from before the call as the starting point for working out, further down, where the
    // pull must leave the base.
    const GameObj before = obj(TRIO_BASE);
    ASSERT_TRUE(run_obj(GUN102_BASE_MAIN, TRIO_BASE).done());
    const GameObj base = obj(TRIO_BASE);
    EXPECT_EQ(score(1), 200u);
    EXPECT_EQ(base.frame(), BASE_CAUGHT_FRAME);
    EXPECT_EQ(base.colour(), 0x2B);
    EXPECT_EQ(sub(obj(TRIO_GUN)), 5) << "marked destroyed with its base";
    EXPECT_TRUE(base.handler() == COLL_STATE_VORTEX || base.handler() == COLL_STATE_VORTEX_END);
    // The pull continues from the wreck's position: one pixel right, eight up.
    GameObj moved = before;
    // Repeats by hand what the row should have done before the pull: switch to the wreck frame and
    // shift by (+1, -8). One direct Obj_ExplodeTick on a copy in a spare slot then has to give the
    // same position to the last fraction.
    moved.frame(BASE_CAUGHT_FRAME).pixel_x(int16_t(before.pixel_x() + 1)).pixel_y(int16_t(before.pixel_y() - 8));
    put_obj(hm, 6, 9, moved);
    ASSERT_EQ(Obj_ExplodeTick(&ctx, obj_addr(6, 9)), 0);
    EXPECT_EQ(obj(obj_addr(6, 9)).x(), base.x());
    EXPECT_EQ(obj(obj_addr(6, 9)).y(), base.y());
}

// The aim test through the gun's row: a gun at (200, 60) whose fire point is {+4, +2}.
TEST_F(Trio, TheAimPrefersTheNearerPlayerAndHonoursItsWindows) {
    // Angles run from the player's centre to the fire point, so a player level on the left gives 0
    // and one on the right 180. The fire point is (204, 62) for a gun at 200, and the centre is
    // the player's position plus (23, 15).
    struct Case {
        const char* what;
        int16_t p1x, p1y, p2x, p2y;  // player pixel positions; p1x of -999: out of play
        // The least reach, then the window of allowed angles. When low is above high the window
        // passes through 0: with 300 and 60 an angle of 350 is in and 180 is out.
        uint16_t min, low, high;
        int16_t gun_x;
        int chosen;  // 0, 1, or -1 for none
    } cases[] = {
        {"equal reach goes to player 1", 100, 100, 300, 100, 10, 0, 359, 200, 0},
        {"player 2 strictly nearer", 100, 100, 101 + 60, 100, 10, 0, 359, 200, 1},
        {"a player out of play is never taken", -999, 0, 300, 100, 10, 0, 359, 200, 1},
        {"wrapping window takes 350", 120, 57, -999, 0, 10, 300, 60, 200, 0},
        {"wrapping window refuses 180", 250, 47, -999, 0, 10, 300, 60, 200, -1},
        {"level on the left at 10 pixels", 181 - 10, 47, -999, 0, 40, 0, 359, 200, 0},
        {"level on the left at 9 pixels", 181 - 9, 47, -999, 0, 40, 0, 359, 200, -1},
        {"level on the right at 40 pixels", 181 + 40, 47, -999, 0, 40, 0, 359, 200, 0},
        {"level on the right at 39 pixels", 181 + 39, 47, -999, 0, 40, 0, 359, 200, -1},
        {"fire point x 296 is outside", 100, 100, -999, 0, 10, 0, 359, 292, -1},
    };
    for (const Case& k : cases) {
        put_mover(hm, GUN102_GUN_RECORD, {.hp = 3, .aim_min = k.min, .arc_low = k.low, .arc_high = k.high, .fire_bias = 100,
                                .fire_delay = 0x0703});
        // The edge cases use y 47, since 47 + 15 = 62 is level with the fire point, and 181 + 23 =
        // 204 is straight under it. With a least reach of 40, a player on the left is accepted
        // from 10 pixels on, one on the right from 40.
        const int16_t px[2] = {k.p1x, k.p2x}, py[2] = {k.p1y, k.p2y};
        for (uint32_t n = 0; n < 2; n++)
            put_player(hm, n, px[n] == -999 ? PlayerRec{}.lives(-1).score(0) : PlayerRec{}.lives(1).pixel_x(px[n]).pixel_y(py[n]).score(0));
        // Speed 0x1111 is a marker that an aim would overwrite, and aux 0 means no delay is
        // pending. The set player_index keeps the gun's script from stepping, so the call comes
        // down to the aim.
        put_obj(hm, 5, 7,
                GameObj{}.handler(GUN).timer_byte(1).flags(0).pos_x(fix(k.gun_x)).pos_y(fix(60)).x(fix(k.gun_x)).y(fix(60))
                    .hp(fix(3)).fire_point(fire_point(0)).speed(0x1111).aux(0).move_op(OP_WAIT).move_count(4000)
                    .player_index(1).hit_by(1).colour(0x35).base_colour(0x2A));
        // A known seed lets the test see whether a random number was drawn. With no player to aim
        // at none may be, or later random events would shift.
        hm.put16(RAM_RNG3_SEED, 0x4321);
        const RowResult r = run_obj(GUN, TRIO_GUN);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj g = obj(TRIO_GUN);
        EXPECT_EQ(g.colour(), 0x40) << k.what << ": hit, it flashes";
        if (k.chosen < 0) {
            EXPECT_EQ(g.speed(), 0x1111) << k.what;
            EXPECT_EQ(g.aux(), 0) << k.what;
            EXPECT_FALSE(r.changed(RAM_RNG3_SEED)) << k.what;
            continue;
        }
        // Fire point minus player centre on each axis, the same vector the gun feeds to Angle360.
        // The 62 is the gun's y of 60 plus the fire point's 2.
        const int16_t sx = int16_t(k.gun_x + 4 - (px[k.chosen] + 23)), sy = int16_t(62 - (py[k.chosen] + 15));
        EXPECT_EQ(uint16_t(g.speed()), uint16_t(Angle360(&ctx, sx, sy))) << k.what;
        EXPECT_EQ(g.aux(), 2) << k.what << ": fire delay 3 set and counted once";
    }
}

// A row that meets work it does not handle must refuse the whole frame and leave no trace. The
// last case shows the boundary: a bad script does no harm as long as the gun is not due to step
// it.
TEST_F(Trio, DeclinesInSubStatesOutsideItsWorkAndOnABrokenScript) {
    struct Case {
        uint32_t row;
        uint8_t sub;
        uint32_t script;
        uint8_t gate = 0;  // byte +34: the gun's own script stops its stepping
    } cases[] = {{GUN, 4, 0}, {GUN, 0, 0}, {GUN, 6, 0}, {GUN, 1, 0x0E0F00}, {GUN, 1, 0x0E0F10}, {GUN102_BASE_MAIN, 4, 0},
                 {GUN, 1, 0x0E0F00, 1}};
    // Script code 29 is one that stepping declines on, which makes this address a broken script
    // for both the gun and the walker.
    hm.poke_rom16(0x0E0F00, 29);
    // A script that hands the gun its sub-state 4 itself.
    put_script(hm, 0x0E0F10, {{OP_SUBSTATE, byte_operand(4)}, {OP_WAIT, frames_operand(9)}});
    for (const Case& k : cases) {
        put_obj(hm, 5, 0, GameObj{}.handler(k.row).parent(TRIO_COVER));
        // OBJ_STEP_DONE tells the row that the current step is over, so the next one is fetched
        // from k.script in this call. Without it the gun would go on waiting and the broken script
        // would not be read.
        put_obj(hm, 5, 1, GameObj{}.handler(k.row).timer_byte(k.sub).hp(fix(1)).parent(TRIO_COVER).fire_point(fire_point(0)).aux(0)
                              .pos_x(fix(150)).pos_y(fix(60)).x(fix(150)).y(fix(60)).player_index(k.gate)
                              .script(k.script).flags(k.script ? OBJ_STEP_DONE : 0).move_op(OP_WAIT).move_count(99));
        const RowResult r = run_obj(k.row, TRIO_BASE);
        if (k.gate) {
            EXPECT_TRUE(r.done()) << "a gated gun leaves its broken step pending";
            // The flag still being set shows the step was put off, not taken and lost.
            EXPECT_EQ(obj(TRIO_BASE).flags() & OBJ_STEP_DONE, OBJ_STEP_DONE);
            continue;
        }
        EXPECT_TRUE(declined_clean(r)) << hex(k.row) << " sub " << int(k.sub);
    }
    // Off screen the gun just ends: no points, no explosion.
    put_obj(hm, 5, 1, GameObj{}.handler(GUN).timer_byte(1).hp(fix(1)).flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(-70))
                          .fire_point(fire_point(0)).move_op(OP_WAIT).move_count(99));
    // Hit points are full and the off-screen check is on, so it is the position of -70 that ends
    // the gun.
    ASSERT_TRUE(run_obj(GUN, TRIO_BASE).done());
    EXPECT_EQ(obj(TRIO_BASE).handler(), OBJ_DYING1);
    EXPECT_TRUE(live(3, EXPL_STATE_BREAK_UP_SCROLLED).empty());
}

// ---- the barrel part ---------------------------------------------------------------

TEST_F(Ground, TheBarrelRidesItsParentAndFiresOnEveryFrameOfAnEntryWithAShotAngle) {
    // The barrel copies its parent's position on each call, and the data long of the current
    // animation entry tells it whether to shoot. It runs until its animation holds or its parent
    // goes.
    constexpr uint32_t ANIM = ANIM_AREA, PARENT = obj_addr(5, 3), PART = obj_addr(5, 4);
    // Rows 0-3, each naming itself; row 2 used.
    for (uint32_t i = 0; i < 4; i++) {
        // A row is eight bytes: x offset, shot angle and animation pointer. Each value carries its
        // row number, so row 2 must give -12, 202 and ANIM + 0x80, and a wrong stride or index
        // shows up in all three.
        hm.poke_rom16(BARREL_ROWS + 8 * i, uint16_t(-10 - int(i)));
        hm.poke_rom16(BARREL_ROWS + 8 * i + 2, uint16_t(200 + i));
        hm.poke_rom32(BARREL_ROWS + 8 * i + 4, ANIM + 0x40 * i);
    }
    // A data long of 0 lets the barrel shoot, while 0x80000000 keeps it silent. The first entry
    // lasts two frames, one used by START and one by the first MAIN call.
    put_behaviour(hm, ANIM + 0x80, {{2, 0x21, frame(9), 0x00000000}, {1, 0x22, frame(10), 0x80000000}});
    // The fraction 0x0123 must turn up unchanged in the barrel's x, which shows that the whole
    // long is copied and not just the pixel.
    put_obj(hm, 5, 3, GameObj{}.timer_byte(1).x(0x00640123).y(fix(80)));
    // The high word of the frame field carries the row number into START, which then replaces it
    // with the real frame.
    put_obj(hm, 5, 4, GameObj{}.handler(BARREL_START).parent(PARENT).frame(2u << 16));  // row 2
    ASSERT_TRUE(run_obj(BARREL_START, PART).done());
    GameObj b = obj(PART);
    EXPECT_EQ(b.handler(), GUN102_BARREL_MAIN);
    EXPECT_EQ(b.x(), 0x00640123 + fix(-12));
    EXPECT_EQ(b.y(), fix(80));
    EXPECT_EQ(b.heading() >> 16, 202);
    EXPECT_EQ(b.behaviour(), ANIM + 0x80);
    EXPECT_EQ(b.hp(), fix(1));
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{tile(9)});

    // Frames: the first entry fires on its remaining frame, the second is silent, then the hold ends it.
    const bool fires[] = {true, false};
    for (const bool f : fires) {
        // The parent moves a pixel between calls, so a barrel that kept the position from its
        // START would fall behind.
        put_obj(hm, 5, 3, obj(PARENT).pixel_x(int16_t(obj(PARENT).pixel_x() - 1)));
        const auto before = live(9, SHOT_STATE_LAUNCHED).size();
        ASSERT_TRUE(run_obj(GUN102_BARREL_MAIN, PART).done());
        b = obj(PART);
        EXPECT_EQ(b.x(), obj(PARENT).x() + fix(-12));
        EXPECT_EQ(b.y(), obj(PARENT).y());
        const auto shots = live(9, SHOT_STATE_LAUNCHED);
        ASSERT_EQ(shots.size(), before + (f ? 1 : 0));
        // The silent frame has produced no shot, so the last live one belongs to an earlier call
        // and is not examined.
        if (!f) continue;
        const GameObj s = obj(shots.back());
        EXPECT_EQ(s.x(), b.x() + fix(8));
        EXPECT_EQ(s.y(), b.y() + fix(8));
        EXPECT_EQ(s.heading() >> 16, 202);
        EXPECT_EQ(s.frame() >> 16, 0u) << "launch distance word";
        EXPECT_EQ(s.param(), 0u);
    }
    ASSERT_TRUE(run_obj(GUN102_BARREL_MAIN, PART).done());
    EXPECT_EQ(obj(PART).handler(), OBJ_DYING1);

    // Its parent gone, it ends at once.
    put_obj(hm, 5, 4, b.handler(GUN102_BARREL_MAIN).behaviour(ANIM + 0x80).behaviour_timer(2));
    // Sub-state 0 means the parent is destroyed. The barrel was just given its animation afresh,
    // so this ending cannot come from the hold.
    put_obj(hm, 5, 3, obj(PARENT).timer_byte(0));
    ASSERT_TRUE(run_obj(GUN102_BARREL_MAIN, PART).done());
    EXPECT_EQ(obj(PART).handler(), OBJ_DYING1);
}

// ---- the turret walker -------------------------------------------------------------

constexpr uint32_t WALK = obj_addr(5, 2);
// Direction animations by 45-degree sector: sector k starts entry k of the set.
constexpr uint32_t walker_anim(uint32_t k) { return ANIM_AREA + 0x20 * k; }
constexpr uint32_t charge_anim(uint32_t k) { return ANIM_AREA + 0x200 + 0x40 * k; }
constexpr uint32_t fire_anim(uint32_t k) { return ANIM_AREA + 0x400 + 0x20 * k; }
constexpr uint32_t shot_set(uint32_t n) { return SHOT_SET_AREA + 0x80 * n; }
// The shot direction (the high word of the frame entry's data long) for shot n at sector k.
constexpr uint16_t shot_dir(uint32_t n, uint32_t k) { return uint16_t((10 * n + 45 * k + 3) % 360); }

// Builds the tables the walker, its burst and its shots read, all split into eight sectors of 45
// degrees. The sector number is worked into tiles, words and directions, so a wrong lookup gives a
// visibly wrong value.
class Walker : public Ground {
protected:
    const std::set<uint32_t> states{WALKER, WALKER_BURST, BURST_STATE_MAIN, SHOT_START, BURST_SHOT_MAIN};

    Walker() {
        // The gun turns 5 degrees at a time, and the low byte of fire_delay makes the wait 2
        // frames, so the burst appears in the second frame after waking.
        put_mover(hm, WALKER_RECORD, {.hp = 4, .turn = 0x00050000, .fire_bias = 100, .fire_delay = 0x0902});
        put_mover(hm, BURST_SHOT_RECORD, {.hp = 1, .box_x = 0xFFFC0004});
        // Maps a degree to a byte offset in a table of pointers. 100 degrees is sector 2, so it
        // gives 8 here, and 20 in the table below, where an entry is ten bytes.
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t d) { return uint16_t(4 * (d / 45)); });
        rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t d) { return uint16_t(10 * (d / 45)); });
        for (uint32_t k = 0; k < 8; k++) {
            hm.poke_rom32(WALKER_ANIMS_B + 4 * k, walker_anim(k));
            put_behaviour(hm, walker_anim(k), {{6, uint16_t(0x30 + k), frame(k), fire_point(k)}}, 0);
            hm.poke_rom32(CHARGE_ANIMS + 4 * k, charge_anim(k));
            // Three frames with the sector's own look, then two with frame 16, which the sectors
            // share. With the second entry skipped, the charge lasts just the first three frames.
            put_behaviour(hm, charge_anim(k),
                          {{3, uint16_t(0x40 + k), frame(8 + k), fire_point(8 + k)}, {2, 0x48, frame(16), fire_point(16)}});
            hm.poke_rom32(FIRE_ANIMS + 4 * k, fire_anim(k));
            put_behaviour(hm, fire_anim(k), {{2, uint16_t(0x50 + k), frame(17 + k), 0}}, 0);
        }
        // Rank sixteenths skip the charge's first entry on odd indices.
        rom_longs(hm, BURST_CHARGE_SKIP_BY_RANK, 16, [](uint32_t i) { return i % 2 ? 12u : 0u; });
        // Shots are numbered from 6 down to 1 and the number indexes the pointer table directly,
        // so entry 0 is not filled.
        for (uint32_t n = 1; n <= 6; n++) {
            hm.poke_rom32(BURST_SHOT_FRAME_SETS + 4 * n, shot_set(n));
            for (uint32_t k = 0; k < 8; k++) {
                const uint32_t e = shot_set(n) + 10 * k;
                hm.poke_rom16(e, uint16_t(0x60 + n));
                hm.poke_rom32(e + 2, frame(24 + k % 4));
                // The direction is the high word. The low word 0x0BAD is there to spoil the result
                // if the whole long or the wrong half were used.
                hm.poke_rom32(e + 6, uint32_t(shot_dir(n, k)) << 16 | 0x0BAD);
            }
        }
        put_sound_commands(hm, {SOUND_CHARGE_HUM, SOUND_CHARGE_HUM + SOUND_ALT_SHIFT});
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);
    }
    // An awake walker at (x, y), gun at `gun` degrees, waiting on its script.
    GameObj walker(int16_t x = 200, int16_t y = 100, uint16_t gun = 90) const {
        // For this object the parent field holds the gun's angle in its high word, and
        // player_index 1 means awake. The default gun angle of 90 is sector 2, which matches the
        // animation, frame and fire point given here.
        return GameObj{}
            .handler(WALKER)
            .timer_byte(1)
            .flags(OBJ_OFFSCREEN_CHECK)
            .parent(uint32_t(gun) << 16)
            .param(work_block(5, 2))
            .pos_x(fix(x))
            .pos_y(fix(y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(4))
            .frame(frame(2))
            .fire_point(fire_point(2))
            .behaviour(walker_anim(2))
            .behaviour_timer(5)
            .move_op(OP_WAIT)
            .move_count(4000)
            .player_index(1)
            .heading(int32_t(180u << 16))
            .move_speed(0x00070000)
            .aux(0)  // no fire delay pending
            .hit_by(0)
            .base_colour(0x1C)
            .colour(0x35);
    }
    uint16_t gun_angle(uint32_t a = WALK) const { return uint16_t(obj(a).parent() >> 16); }
};

TEST_F(Walker, WakesOnceItsScriptPositionReachesX320) {
    // The script position is compared signed: left of 0 is still in.
    for (const int16_t x : {321, 320, -1}) {
        // Flag 0x40 and the collision bits 0x05 are set beforehand to show that waking leaves them
        // alone.
        put_obj(hm, 5, 2, walker(x).timer_byte(0).player_index(0).flags(0x40).coll_flags(0x07).fire_point(fire_point(30)));
        ASSERT_TRUE(run_obj(WALKER, WALK).done());
        const GameObj w = obj(WALK);
        const bool woke = x != 321;
        EXPECT_EQ(w.player_index(), woke ? 1 : 0) << x;
        EXPECT_EQ(w.flags(), woke ? 0x40 | OBJ_OFFSCREEN_CHECK : 0x40) << x << ": the other flags kept";
        EXPECT_EQ(w.coll_flags(), woke ? 0x05 : 0x07) << x << ": only the no-damage bit clears";
        EXPECT_EQ(sub(w), woke ? 1 : 0) << x;
    }
}

TEST_F(Walker, TurnsAtTerrainUnderItsLeadingFootAndAtTheRightEdge) {
    // Heading 180 walks left and leads with the foot at x; heading 0 walks right and leads with
    // the one at x + 31. Terrain under the trailing foot is ignored. The right edge turns the
    // walker at 296 but not at 295.
    struct Case {
        uint16_t heading;
        int16_t x;
        bool left_foot, right_foot;
        uint16_t want;
    } cases[] = {
        {180, 200, true, false, 0}, {180, 200, false, true, 180}, {0, 200, false, true, 180},
        {0, 200, true, false, 0},   {0, 295, false, false, 0},    {0, 296, false, false, 180},
    };
    // With player 1 out of play and the default delay of 0, the cases are about walking and not
    // about aiming.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    for (const Case& k : cases) {
        clear_terrain(hm);
        if (k.left_foot) put_terrain(hm, k.x, 116);
        if (k.right_foot) put_terrain(hm, int16_t(k.x + 31), 116);
        // The low word 0x4321 must survive the turn, which replaces the direction in the high word
        // only.
        put_obj(hm, 5, 2, walker(k.x).heading(int32_t(uint32_t(k.heading) << 16 | 0x4321)));
        ASSERT_TRUE(run_obj(WALKER, WALK).done());
        EXPECT_EQ(uint32_t(obj(WALK).heading()), uint32_t(k.want) << 16 | 0x4321)
            << k.heading << " at " << k.x << " " << k.left_foot << k.right_foot;
    }
}

TEST_F(Walker, TurnsItsGunAimsAndSpawnsTheBurstThenHoldsItsPlaceWhileItRuns) {
    put_obj(hm, 5, 2, walker());
    ASSERT_TRUE(run_obj(WALKER, WALK).done());
    GameObj w = obj(WALK);
    // Fire point 2 {6, 4} at (200, 100); the player's centre at (123, 165).
    const uint16_t aim = uint16_t(Angle360(&ctx, 206 - 123, 104 - 165));
    // The vector (83, -61) gives about 323 degrees. From 90 that is 127 down through 0 against 233
    // up, so the first turn step must lower the angle to 85.
    ASSERT_GT(aim, 270) << "the short way round is down";
    EXPECT_EQ(uint16_t(w.speed()), aim);
    EXPECT_EQ(gun_angle(), 85) << "one turn step of 5";
    EXPECT_EQ(w.aux(), 1) << "fire delay 2, counted once";
    // The walker's work block remembers which animation is running. 85 degrees falls in sector 1,
    // so it changed from sector 2's, and the next call uses the key to avoid restarting it.
    EXPECT_EQ(hm.ram32(work_block(5, 2) + ANIM_KEY), walker_anim(1));
    EXPECT_EQ(w.behaviour(), walker_anim(1)) << "the sector's animation";
    EXPECT_EQ(w.behaviour_timer(), 5) << "started (6) and stepped once";
    EXPECT_TRUE(live(9, WALKER_BURST).empty());

    ASSERT_TRUE(run_obj(WALKER, WALK).done());
    w = obj(WALK);
    EXPECT_EQ(gun_angle(), 85) << "no turning while the delay counts";
    EXPECT_EQ(obj(WALK).behaviour_timer(), 4) << "the same sector's animation is not restarted";
    EXPECT_EQ(sub(w), 2);
    const std::vector<uint32_t> bursts = live(9, WALKER_BURST);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(obj(bursts[0]).parent(), WALK);
    EXPECT_EQ(obj(bursts[0]).param(), 0u);
    {
        // With group 9 full the burst goes to group 10.
        const GameObj counting = GameObj(obj(WALK)).timer_byte(1).aux(1);
        // The free bits are saved because fill_group marks all of group 9 as taken. Putting them,
        // slot (10, 0) and the walker back lets the test carry on from the state before this side
        // trip.
        const uint32_t free9 = hm.ram32(OBJ_FREE_BITS + 4 * 9);
        fill_group(9);
        put_obj(hm, 5, 2, counting);
        ASSERT_TRUE(run_obj(WALKER, WALK).done());
        EXPECT_EQ(live(10, WALKER_BURST), std::vector<uint32_t>{obj_addr(10, 0)});
        EXPECT_EQ(sub(obj(WALK)), 2);
        obj_set_free(hm, 10, 0, true);
        hm.put32(OBJ_FREE_BITS + 4 * 9, free9);
        put_obj(hm, 5, 2, w);
    }

    // Firing: x held in the world, the script paused.
    const GameObj before = obj(WALK);
    ASSERT_TRUE(run_obj(WALKER, WALK).done());
    w = obj(WALK);
    EXPECT_EQ(w.pos_x(), before.pos_x() - int32_t(SCROLL_X));
    EXPECT_EQ(w.x(), w.pos_x());
    // The wait has not counted down, so the walker will resume its script where it left off once
    // the burst is over.
    EXPECT_EQ(w.move_count(), before.move_count());
    EXPECT_EQ(w.speed(), before.speed());
    EXPECT_EQ(coll_list(hm, COLL_TARGETS).back(), WALK);

    // Cooling down (the burst's doing): it turns but cannot fire. Hit points above 255 put
    // a non-zero byte right after the delay.
    put_obj(hm, 5, 2, w.timer_byte(3).aux(0).parent(90u << 16).hp(fix(0x0104)));
    ASSERT_TRUE(run_obj(WALKER, WALK).done());
    EXPECT_EQ(gun_angle(), 85);
    // The chance table would let it fire at once and no delay is pending, so sub-state 3 is what
    // holds it back. A delay set here would mean a new aim had begun.
    EXPECT_EQ(obj(WALK).aux(), 0);
    EXPECT_EQ(sub(obj(WALK)), 3);
}

TEST_F(Walker, IsPlacedWhereItsScriptTakesItInTheSameFrame) {
    constexpr uint16_t OP_TRAVEL = 12;
    // Fills the motion step table that both the travelling script and the expected value below
    // read.
    rom_motion_steps(hm);
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    constexpr int32_t SCROLL_Y = 0x00028000;
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(SCROLL_Y));
    // Heading 100 moves the walker on the y axis too, so an object placed before its script ran
    // would be off by the seven steps.
    put_obj(hm, 5, 2, walker().move_op(OP_TRAVEL).heading(int32_t(100u << 16)));
    ASSERT_TRUE(run_obj(WALKER, WALK).done());
    const GameObj w = obj(WALK);
    // The factor 7 is the high word of the walker's move_speed.
    EXPECT_EQ(w.pos_y(), fix(100) - SCROLL_Y + 7 * motion_step_entry(100 + DIR_Y_OFFSET))
        << "the scroll, then seven steps of the heading's y table";
    EXPECT_EQ(w.x(), w.pos_x());
    EXPECT_EQ(w.y(), w.pos_y());
    EXPECT_EQ(w.colour(), 0x1C) << "unhit: its base colour";
}

// With both groups full the delay still runs from 1 to 0, but the walker stays in sub-state 1.
// Going on to 2 would leave it standing and waiting for a burst that does not exist.
TEST_F(Walker, ABurstWithNoRoomLeavesTheWalkerWalkingWithItsDelayRunOut) {
    fill_group(9);
    fill_group(10);
    put_obj(hm, 5, 2, walker().aux(1));
    ASSERT_TRUE(run_obj(WALKER, WALK).done());
    EXPECT_EQ(sub(obj(WALK)), 1);
    EXPECT_EQ(obj(WALK).aux(), 0);
}

TEST_F(Walker, DestroyedClearedOrCaught) {
    // Two score columns because the two ways of paying differ: a kill credits the player who hit,
    // and a catch credits the other player set up here. Hit points of 1 are 1/65536 of a point, so
    // the clear-all case starts with a walker that is still alive.
    struct Case {
        const char* what;
        int32_t hp;
        uint8_t flags, bomb;
        uint32_t killer, scoring;
        bool blast;
    } cases[] = {
        {"destroyed", 0, 0, 0, 300, 0, true},
        {"cleared at the least hit points", 1, GAME_FLAG_CLEAR_ALL, 0, 0, 0, true},
        {"caught", 0, 0, BOMB_VORTEX, 0, 300, false},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        put_obj(hm, 5, 2, walker().hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).colour(0x42));
        ASSERT_TRUE(run_obj(WALKER, WALK).done()) << k.what;
        EXPECT_EQ(score(0), k.killer) << k.what;
        EXPECT_EQ(score(1), k.scoring) << k.what;
        EXPECT_EQ(sub(obj(WALK)), 0) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u) << k.what;
        if (!k.blast) {
            EXPECT_EQ(obj(WALK).colour(), 0x1C);
            continue;
        }
        EXPECT_EQ(obj(WALK).handler(), OBJ_DYING1);
        const GameObj b = obj(blasts[0]);
        EXPECT_EQ(b.x(), obj(WALK).x() + fix(16));
        EXPECT_EQ(b.y(), obj(WALK).y() + fix(16));
        // The blast takes over the walker's heading of 180 and speed of 7, the values walker()
        // gives it.
        EXPECT_EQ(b.heading() >> 16, 180);
        EXPECT_EQ(b.move_speed() >> 16, 7);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
    // Walked off the screen it just ends: no points, no explosion.
    pool_all_free(hm);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    put_obj(hm, 5, 2, walker(-70));
    ASSERT_TRUE(run_obj(WALKER, WALK).done());
    EXPECT_EQ(obj(WALK).handler(), OBJ_DYING1);
    EXPECT_EQ(sub(obj(WALK)), 0);
    EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST).empty());
    EXPECT_EQ(score(0), 0u);

    hm.poke_rom16(0x0E0F00, 29);
    // OBJ_STEP_DONE makes the next step due in this call, so the walker reaches the broken script.
    put_obj(hm, 5, 2, walker().script(0x0E0F00).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(run_obj(WALKER, WALK)));
}

// ---- the burst ---------------------------------------------------------------------

constexpr uint32_t BURST_OBJ = obj_addr(9, 0);

// Runs the burst alone, frame by frame, and records when it sounds and when each shot appears.
// Three frames of charge, shots in frames 4 to 14, one frame to change over and 30 to cool down
// make 45.
TEST_F(Walker, TheBurstChargesFiresSixShotsNumberedDownTwoFramesApartAndReturnsTheWalker) {
    hm.put8(RAM_RANK_BYTE, 0x35);  // sixteenth 3: the charge's cursor starts one entry on
    // The angle is 100.5 degrees. Its half must reach the burst's heading as 0x00648000, while the
    // sector is taken from the whole degrees.
    put_obj(hm, 5, 2, walker(200, 100, 100).timer_byte(2).parent(0x00648000));
    put_obj(hm, 9, 0, GameObj{}.handler(WALKER_BURST).parent(WALK));
    ASSERT_TRUE(run_obj(WALKER_BURST, BURST_OBJ).done());
    GameObj b = obj(BURST_OBJ);
    EXPECT_EQ(b.handler(), BURST_STATE_MAIN);
    EXPECT_EQ(uint32_t(b.heading()), 0x00648000u);
    EXPECT_EQ(b.behaviour(), charge_anim(2) + 12) << "started at sector 2, the cursor one entry on";
    EXPECT_EQ(b.behaviour_timer(), 3) << "the first entry stays loaded; the second is never shown";
    EXPECT_EQ(b.frame(), frame(10));
    // Sector 2's charge entry names fire point 10, which is {14, 12}, added to the walker's (200,
    // 100).
    EXPECT_EQ(b.x(), fix(200 + 4 + 10));
    EXPECT_EQ(b.y(), fix(100 + 2 + 10));
    EXPECT_EQ(b.counter(), 6);
    EXPECT_EQ(b.aux(), 1);

    // Frame by frame, with the walker left to itself, the ground scrolling on both axes
    // and the alternative sound set on.
    constexpr int32_t SY = -0x00008000;
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(SY));
    hm.put8(RAM_SND_ALT, 1);
    std::vector<int> sound_frames, shot_frames;
    std::vector<uint8_t> numbers;
    std::vector<uint32_t> seen;
    int n = 0;
    // The limit of 80 keeps a burst that does not end from hanging the test; the exact length of
    // 45 is checked afterwards.
    while (obj(BURST_OBJ).handler() == BURST_STATE_MAIN && n < 80) {
        n++;
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run_obj(BURST_STATE_MAIN, BURST_OBJ);
        ASSERT_TRUE(r.done()) << "frame " << n;
        if (!played(r).empty()) {
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_CHARGE_HUM + SOUND_ALT_SHIFT}) << "by the hooked rule";
            EXPECT_EQ(obj(BURST_OBJ).behaviour(), fire_anim(2)) << "the fire list of the gun's sector";
            sound_frames.push_back(n);
        }
        if (n == 15) {
            EXPECT_EQ(sub(obj(WALK)), 3) << "the walker cools down with the burst";
        }
        if (n == 4) {
            EXPECT_EQ(obj(BURST_OBJ).behaviour_timer(), 1) << "firing steps its fire list";
        }
        // Shots are found by comparing with those already seen. That works because only the
        // burst's row is run here, so the shots stay in SHOT_START and keep their own slots.
        for (const uint32_t s : live(9, SHOT_START)) {
            if (std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
            seen.push_back(s);
            EXPECT_EQ(obj(s).param(), 0u);
            // The number is the top byte of the shot's frame field, where the shot's START row
            // picks it up before loading a real frame.
            numbers.push_back(hm.ram8(s + 16));
            shot_frames.push_back(n);
        }
    }
    EXPECT_EQ(sound_frames, std::vector<int>{3}) << "the charge holds after its three frames";
    EXPECT_EQ(numbers, (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(shot_frames, (std::vector<int>{4, 6, 8, 10, 12, 14}));
    // The last shot leaves in frame 14, frame 15 moves burst and walker to cooling down, and 30
    // more frames pass before the walker is released.
    EXPECT_EQ(n, 14 + 1 + 30);
    EXPECT_EQ(sub(obj(WALK)), 1) << "walking again";
    EXPECT_EQ(obj(BURST_OBJ).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(BURST_OBJ).x(), fix(214) - n * int32_t(SCROLL_X)) << "it stays put in the world";
    EXPECT_EQ(obj(BURST_OBJ).y(), fix(112) - n * SY);
    hm.put8(RAM_SND_ALT, 0);
}

TEST_F(Walker, TheBurstEndsWithItsWalkerAndDeclinesWhenAShotFindsNoRoom) {
    // A walker in sub-state 0 is destroyed. The burst checks this before firing, although a shot
    // is due in this very frame.
    put_obj(hm, 5, 2, walker().timer_byte(0));
    put_obj(hm, 9, 0, GameObj{}.handler(BURST_STATE_MAIN).parent(WALK).timer_byte(1).aux(1).counter(4));
    ASSERT_TRUE(run_obj(BURST_STATE_MAIN, BURST_OBJ).done());
    EXPECT_EQ(obj(BURST_OBJ).handler(), OBJ_DYING1);
    EXPECT_TRUE(live(9, SHOT_START).empty());

    put_obj(hm, 5, 2, walker().timer_byte(2));
    // Slots from 1 up are filled, and slot 0 is marked taken below because the burst itself sits
    // there. With group 10 full as well, the shot that is due has nowhere to go.
    fill_group(9, 1);
    obj_set_free(hm, 9, 0, false);
    fill_group(10);
    put_obj(hm, 9, 0,
            GameObj{}.handler(BURST_STATE_MAIN).parent(WALK).timer_byte(1).aux(1).counter(4).frame(frame(3)).behaviour(fire_anim(0))
                .behaviour_timer(9));
    EXPECT_TRUE(declined_clean(run_obj(BURST_STATE_MAIN, BURST_OBJ)));
    put_obj(hm, 9, 0, GameObj{}.handler(BURST_STATE_MAIN).parent(WALK).timer_byte(4));
    EXPECT_TRUE(declined_clean(run_obj(BURST_STATE_MAIN, BURST_OBJ)));
}

TEST_F(Walker, AShotTakesItsDirectionFromItsFrameEntryByNumberAndGunAngle) {
    struct Case {
        uint8_t number;
        // The whole degrees are in the high word: 0x0064 is 100, sector 2, and 0x013B is 315,
        // sector 7. Shot 6 at sector 2 then flies at 60 + 90 + 3 = 153, and shot 3 at sector 7 at
        // 30 + 315 + 3 = 348.
        uint32_t angle;
    } cases[] = {{6, 0x00648000}, {1, 0x00648000}, {3, 0x013B0000}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 2, walker().x(0x00C80123).y(fix(100)));
        put_obj(hm, 9, 0, GameObj{}.handler(BURST_STATE_MAIN).parent(WALK).heading(int32_t(k.angle)));
        // Collision flags 0x06 are set first, so the 0 expected later shows that START cleared
        // them.
        put_obj(hm, 9, 1, GameObj{}.handler(SHOT_START).parent(BURST_OBJ).frame(uint32_t(k.number) << 24).coll_flags(0x06));
        ASSERT_TRUE(run_obj(SHOT_START, obj_addr(9, 1)).done());
        const GameObj s = obj(obj_addr(9, 1));
        const uint32_t sector = (k.angle >> 16) / 45;
        const uint16_t h = shot_dir(k.number, sector);
        EXPECT_EQ(s.handler(), BURST_SHOT_MAIN);
        EXPECT_EQ(s.frame(), frame(24 + sector % 4)) << int(k.number);
        EXPECT_EQ(s.flip(), 0x60 + k.number);
        // The shot starts 8 right of and 5 below the walker's place, then 18 table steps out along
        // its own direction. The walker's fraction 0x0123 is carried along.
        EXPECT_EQ(uint32_t(s.pos_x()), 0x00C80123u + (8u << 16) + 18 * uint32_t(dir_entry(1, h))) << h;
        EXPECT_EQ(uint32_t(s.pos_y()), uint32_t(fix(105)) + 18 * uint32_t(dir_entry(1, h + DIR_Y_OFFSET))) << h;
        // The per-frame move is worked out once, as 35 motion steps, and kept in the remainder
        // fields, which the shot's MAIN row adds to its position.
        EXPECT_EQ(uint32_t(s.move_rem_x()), 35 * uint32_t(motion_step_entry(h)));
        EXPECT_EQ(uint32_t(s.move_rem_y()), 35 * uint32_t(motion_step_entry(h + DIR_Y_OFFSET)));
        EXPECT_EQ(s.x(), s.pos_x());
        EXPECT_EQ(s.y(), s.pos_y());
        EXPECT_EQ(s.flags() & OBJ_OFFSCREEN_CHECK, OBJ_OFFSCREEN_CHECK);
        EXPECT_EQ(s.coll_flags(), 0x00) << "takes damage";
        EXPECT_EQ(s.hp(), fix(1));
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
    }
}

TEST_F(Walker, AShotEndsOnTerrainSilentlyAndWithItsEffectWhenShot) {
    const uint32_t S = obj_addr(9, 1);
    // A shot at (150, 90) moving 2 right and 1 down a frame. Each case overrides just what it is
    // about.
    auto shot = [&] {
        return GameObj{}.handler(BURST_SHOT_MAIN).hp(fix(1)).pos_x(fix(150)).pos_y(fix(90)).x(fix(150)).y(fix(90)).move_rem_x(0x00020000)
            .move_rem_y(0x00010000).frame(frame(3)).flags(OBJ_OFFSCREEN_CHECK).colour(0x0C).base_colour(0x0C)
            .zoom_y(0).zoom_x(0);
    };
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    struct Case {
        const char* what;
        int32_t hp;
        // The two ways to end differ for the player to see: being shot or cleared leaves the small
        // impact, while terrain and the screen edge end the shot without one.
        bool terrain;
        int16_t x;
        bool effect, alive;
        bool cleared = false;
    } cases[] = {
        {"flies on", fix(1), false, 150, false, true},
        {"terrain under x + 8, y + 8", fix(1), true, 150, false, false},
        {"shot down", 0, false, 150, true, false},
        {"off screen", fix(1), false, -70, false, false},
        {"cleared", fix(1), false, 150, true, false, true},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        hm.put8(RAM_GAME_FLAGS, k.cleared ? GAME_FLAG_CLEAR_ALL : 0);
        clear_terrain(hm);
        // Emptied before each case, so the lists checked for the surviving shot hold what this one
        // call entered.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // After the move the shot is at (x + 2 - 1.5, 91 - 0.5): its probe at (x + 8, 98).
        if (k.terrain) put_terrain(hm, int16_t(k.x + 8), 99);
        put_obj(hm, 9, 1, shot().hp(k.hp).pos_x(fix(k.x)));
        ASSERT_TRUE(run_obj(BURST_SHOT_MAIN, S).done()) << k.what;
        EXPECT_EQ(live(9, IMPACT_SMALL).size(), k.effect ? 1u : 0u) << k.what;
        EXPECT_EQ(obj(S).handler(), k.alive ? BURST_SHOT_MAIN : OBJ_DYING1) << k.what;
        if (!k.alive) continue;
        // The shot's own move and the scroll both apply: 150 + 2 - 1.5 = 150.5, and 90 + 1 - 0.5 =
        // 90.5.
        EXPECT_EQ(obj(S).x(), fix(k.x) + 0x00020000 - int32_t(SCROLL_X));
        EXPECT_EQ(obj(S).y(), fix(91) - 0x00008000);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        // A flying shot is entered as something that hurts the player, and with these collision
        // flags not as a target.
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{S});
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    put_obj(hm, 9, 1, shot());
    ASSERT_TRUE(run_obj(BURST_SHOT_MAIN, S).done());
    EXPECT_TRUE(obj(S).handler() == COLL_STATE_VORTEX || obj(S).handler() == COLL_STATE_VORTEX_END);
    EXPECT_EQ(obj(S).colour(), 0x0C);
    // No case in this test pays either player, whether the shot is shot down, cleared or caught.
    EXPECT_EQ(score(0) + score(1), 0u);
}

// ---- the table ---------------------------------------------------------------------

TEST(GroundGunRows, TwelveObjectRowsOfStageEnemiesOne) {
    // Names the rows the tests above call by address, so that a row dropped from the registration
    // is noticed even if its function still works.
    expect_obj_rows({GUN, COVER_START, GUN102_COVER_MAIN, BASE_START, GUN102_BASE_MAIN, BARREL_START, GUN102_BARREL_MAIN, WALKER, WALKER_BURST, BURST_STATE_MAIN,
                     SHOT_START, BURST_SHOT_MAIN},
                    7);
}

}  // namespace
