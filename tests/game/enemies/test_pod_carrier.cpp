// The carrier craft and its two riding pods through their register rows:
// the carrier's sub-states, its shot and its random drops, its defeat, its
// script and the vortex; the pods riding at the carrier's spread, breaking
// away when it is gone, flying alone, the clear-all and the vortex; and the
// registers each leaves.
#include <string>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/fn_105356.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// These values do double duty: put_trio stores each as an object's handler, and tick receives the
// same value as the row to run.
constexpr uint32_t CARRIER_ROW = 0x105356, UPPER_ROW = 0x105898, LOWER_ROW = 0x105B54;
// A pod is expected to hold these script and list addresses once it breaks away, so the
// constructor puts short test data exactly there.
constexpr uint32_t UPPER_SCRIPT = 0x105A36, UPPER_LIST = 0x105AC0, LOWER_SCRIPT = 0x105D16, LOWER_LIST = 0x105DA0;
constexpr uint32_t DROP_FORE = 0x0DB426,
                   DROP_AFT = 0x0DB80E;
constexpr uint32_t FRAMES = 0x0E0000, LIST = 0x0E1000, BAD_SCRIPT = 0x0E2000;
// The tiles are consecutive because frame_at and put_trio do arithmetic on them: the carrier's
// tile plus slot 1 or 2 gives the tile a pod shows while riding.
constexpr uint16_t CARRIER_TILE = 0x0C0, UPPER_TILE = 0x0C1, LOWER_TILE = 0x0C2, UPPER_OWN_TILE = 0x0C3,
                   LOWER_OWN_TILE = 0x0C4;
// Frame records sit 8 bytes apart in tile order, so tile 0x0C0 maps to 0x0E0000 and tile 0x0C4 to
// 0x0E0020. A tile below CARRIER_TILE would wrap the subtraction.
constexpr uint32_t frame_at(uint16_t tile) { return FRAMES + 8 * uint32_t(tile - CARRIER_TILE); }
// All three share group 5. The slot order matters to put_trio, which derives each pod's row,
// parent and frame from its slot number.
constexpr uint32_t CARRIER = obj_addr(5, 0), UPPER = obj_addr(5, 1), LOWER = obj_addr(5, 2);
constexpr uint32_t SPREAD = 66, DROP = 35;

// Holds the data shared by the tests: frames, lists and scripts set up once in the constructor, a
// trio rebuilt for each case by put_trio, and single frames run by tick.
class PodCarrier : public GroundTest {
protected:
    PodCarrier() {
        for (uint16_t t = CARRIER_TILE; t <= LOWER_OWN_TILE; t++) put_tile_frame(hm, frame_at(t), t);
        put_behaviour(hm, LIST, {{50, 0x0000, frame_at(CARRIER_TILE), 0}}, 0);
        // Each pod's own list has its own tile and attribute, so a test can tell it from LIST and
        // tell the two pods apart. The length of 7 is what the break-away test counts down from.
        put_behaviour(hm, UPPER_LIST, {{7, 0x0031, frame_at(UPPER_OWN_TILE), 0}}, 0);
        put_behaviour(hm, LOWER_LIST, {{7, 0x0032, frame_at(LOWER_OWN_TILE), 0}}, 0);
        // Both scripts begin with a wait, so a pod that has just broken away stays where it is and
        // its position can be checked exactly.
        put_script(hm, UPPER_SCRIPT, {{OP_WAIT, frames_operand(30)}});
        put_script(hm, LOWER_SCRIPT, {{OP_WAIT, frames_operand(40)}});
        // Command 29 is one the rows decline. Tests point an object here and set OBJ_STEP_DONE so
        // that the next frame has to read it.
        put_script(hm, BAD_SCRIPT, {{29, 0}});
    }
    // The carrier in `state` at world (x, y), drawn last frame at (x - 1, y),
    // its script waiting and its list running; the pods riding.
    // The carrier lives on the last 1/65536 of a hit point.
    void put_trio(uint8_t state, uint16_t spread = 0, int16_t x = 200, int16_t y = 100) {
        // Frees what the previous case left behind, such as shots, drops and explosions, so that
        // counts of live objects and the first free slot belong to the current case.
        pool_all_free(hm);
        // The fractions 0x1000 and 0x2000 differ so that a swapped or truncated axis shows up. The
        // last drawn x is one pixel short of the position, which reveals which of the two a result
        // was taken from.
        GameObj c = GameObj{}.handler(CARRIER_ROW).timer_byte(state).param(work_block(5, 0)).hp(1)
                        .pos_x(fix(x) | 0x1000).pos_y(fix(y) | 0x2000).x(fix(x - 1)).y(fix(y))
                        .move_op(OP_WAIT).move_count(50).heading(200 << 16).move_speed(3 << 16)
                        .frame(frame_at(CARRIER_TILE)).behaviour(LIST).behaviour_timer(9).fire_point(0xFFFF0000)
                        .colour(0x35).base_colour(0x35).hit_by(0).flags(0).zoom_x(0).zoom_y(0).flip(0);
        c.put<uint16_t>(SPREAD, spread);
        put_obj(hm, 5, 0, c);
        // The parents form a chain: the upper pod points at the carrier and the lower pod at the
        // upper one. Position (7, 9) is deliberately stale, and colours 0x11 and 0x44 differ from
        // the carrier's 0x35, so a test can see where a pod's new values come from.
        for (const uint32_t slot : {1u, 2u})
            put_obj(hm, 5, slot, GameObj{}.handler(slot == 1 ? UPPER_ROW : LOWER_ROW).timer_byte(0).parent(slot == 1 ? CARRIER : UPPER)
                                     .frame(frame_at(uint16_t(CARRIER_TILE + slot))).x(fix(7)).y(fix(9))
                                     .behaviour(LIST).behaviour_timer(9).colour(0x11).base_colour(0x44)
                                     .hit_by(0).flags(0).zoom_x(0).zoom_y(0).flip(0));
    }
    // Runs one row for one object as a single frame. The sprite pointer and both collision lists
    // are reset first, so what a test reads afterwards was added by this call alone. A non-null
    // `in` lets the caller compare against the registers at entry.
    RowResult tick(uint32_t row, uint32_t obj, native_regs_t* in = nullptr) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        return run_fn(row, obj, in);
    }
    // Entries are 4 bytes long, so this is the address just past the n-th one. The rows leave it
    // in A1 after adding their object as a hazard.
    uint32_t hazard_end(uint32_t n) const { return COLL_HAZARDS.start + 4 * n; }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
};

TEST_F(PodCarrier, TheCarriersSubStatesOpenCloseAndFireAlongItsAnimationsHeading) {
    // The spread moves by one each frame. Opening goes from 7 to 8 and then enters sub-state 4;
    // closing goes from 1 to 0 and then enters sub-state 5. The end is tested on the new value
    // being exactly 0, so a spread of 0 wraps to 0xFFFF and the carrier stays in sub-state 3.
    struct Case {
        const char* what;
        uint8_t state;
        uint16_t spread;
        uint32_t fire;
        uint8_t state_after;
        uint16_t spread_after;
        bool step, shot;
        bool group9_full = false;  // the shot goes to group 10
    } cases[] = {
        {"firing, group 9 full", 4, 8, 0x00500000, 4, 8, false, true, true},
        {"cruising", 1, 3, 0x00500000, 1, 3, false, false},
        {"opening", 2, 3, 0, 2, 4, false, false},
        {"open", 2, 7, 0, 4, 8, true, false},
        {"closing", 3, 5, 0, 3, 4, false, false},
        {"closed", 3, 1, 0, 5, 0, true, false},
        {"closing past 0 does not close", 3, 0, 0, 3, 0xFFFF, false, false},
        {"firing", 4, 8, 0x00500000, 4, 8, false, true},
        {"firing at heading 0", 4, 8, 0x00000000, 4, 8, false, true},
        {"no shot on a negative word", 4, 8, 0x80000000, 4, 8, false, false},
    };
    // Scrolled two pixels up, and along x, which the carrier leaves alone.
    hm.put32(RAM_SCROLL_VEL_Y, 0x00020000);
    hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00030000);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_trio(k.state, k.spread);
        if (k.group9_full) fill_group(9);
        // With group 9 filled, the shot is expected in the first slot of group 10.
        const uint32_t shot_at = obj_addr(k.group9_full ? 10 : 9, 0);
        GameObj c = GameObj::at(hm, CARRIER);
        // Its other flag bits are kept.
        c.fire_point(k.fire).base_colour(0x66).flags(OBJ_OFFSCREEN_CHECK).aux(9).write(hm, CARRIER);
        // A marker in the shot's slot, so that finding 14 there later proves the spawn wrote this
        // word.
        hm.put16(shot_at + 16, 0xABCD);
        native_regs_t in;
        const RowResult r = tick(CARRIER_ROW, CARRIER, &in);
        ASSERT_TRUE(r.done());
        c = GameObj::at(hm, CARRIER);
        EXPECT_EQ(sub(c), k.state_after);
        EXPECT_EQ(hm.ram16(CARRIER + SPREAD), k.spread_after);
        EXPECT_EQ(c.flags(), OBJ_OFFSCREEN_CHECK | (k.step ? OBJ_STEP_DONE : 0));
        // Closing completely clears this byte. It is the countdown between drops in sub-state 5,
        // so the first drop test can come without a pause. Elsewhere the 9 must survive.
        EXPECT_EQ(c.aux(), k.state == 3 && k.state_after == 5 ? 0 : 9);
        // A shot sets the colour to 112, and sub-states 3 and 4 without a shot set it to 0. The
        // others keep the base colour 0x66, which also replaces the drawn colour 0x35 left by
        // put_trio.
        const uint8_t colour = k.shot ? 112 : (k.state == 3 || k.state == 4) ? 0 : 0x66;
        EXPECT_EQ(c.base_colour(), colour);
        EXPECT_EQ(c.colour(), colour);
        EXPECT_EQ(c.x(), fix(200) | 0x1000);
        // The position of 100 less two pixels of scroll, with its fraction kept. The drawn
        // position is refreshed from the moved position, which is also why x reads 200 and not
        // last frame's 199.
        EXPECT_EQ(c.y(), fix(98) | 0x2000);
        EXPECT_TRUE(drawn_sprites(hm).empty()) << "it never draws itself";
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{CARRIER});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{CARRIER});
        EXPECT_EQ(!obj_is_free(hm, k.group9_full ? 10 : 9, 0), k.shot);
        // Starting from the actual registers means that just the ones overwritten below are really
        // compared; the rest match by construction.
        native_regs_t want = r.regs;
        // The sub-state is loaded into the low part of D0 over the scroll speed, so sub-state 3
        // gives 0x00020003.
        want.d[0] = 0x00020000 | k.state;  // over the scroll
        want.d[1] = in.d[1];
        want.a[1] = hazard_end(1);
        if (k.shot) {
            const GameObj s = GameObj::at(hm, shot_at);
            EXPECT_EQ(s.handler(), SHOT_STATE_LAUNCHED);
            EXPECT_EQ(s.param(), 0u) << "spawned with argument 0";
            // The shot starts 16 pixels right of and below the carrier after scrolling: 200 + 16 =
            // 216 and 98 + 16 = 114, fractions included.
            EXPECT_EQ(s.x(), fix(216) | 0x1000);
            EXPECT_EQ(s.y(), fix(114) | 0x2000);
            // The heading is the high word of the animation's fire point, 0x0050 here. Zero is a
            // valid heading, so the sign bit is what means no shot.
            EXPECT_EQ(hm.ram16(shot_at + 88), k.fire >> 16);
            EXPECT_EQ(hm.ram16(shot_at + 16), 14);
            want.d[0] = shot_at;
        }
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(PodCarrier, ClosedItDropsAPairAtRandomWhileItsScriptAllows) {
    // A drop needs the random byte plus an eighth of the rank to reach 250. Rank 64 adds 8, so 242
    // just passes; rank 71 also adds 8, so 241 stops at 249. A countdown of 1 reaches 0 and is
    // tested in the same frame, and a drop sets it to 20. With flag 0x20 clear nothing is tested.
    struct Case {
        const char* what;
        uint8_t countdown, rank, draw;
        bool allowed;
        uint8_t countdown_after;
        bool tested, drops;
    } cases[] = {
        {"waiting", 3, 0, 255, true, 2, false, false},
        {"the wait runs out", 1, 0, 250, true, 20, true, true},
        {"a byte of 250 drops", 0, 0, 250, true, 20, true, true},
        {"249 does not", 0, 0, 249, true, 0, true, false},
        {"the rank adds its eighth", 0, 64, 242, true, 20, true, true},
        {"249 with the rank", 0, 71, 241, true, 0, true, false},
        {"not while the script forbids", 0, 255, 255, false, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_trio(5);
        GameObj c = GameObj::at(hm, CARRIER);
        c.aux(k.countdown).flags(k.allowed ? 0x20 : 0).write(hm, CARRIER);
        hm.put8(RAM_RANK_BYTE, k.rank);
        // A seed whose product passes 16 bits: a test without a drop leaves
        // those bits in D0's high word, the byte sum in its low word.
        uint16_t seed = 0xC000;
        while (uint8_t(uint16_t(seed * 5 + 1) >> 8) != k.draw) seed++;
        // The search follows the generator: the next seed is seed * 5 + 1, and its high byte is
        // the draw. For 250 it stops at 0xCB9A, whose product 0x3FA03 has 0xFA in that byte and 3
        // above bit 15.
        hm.put16(RAM_RNG3_SEED, seed);
        native_regs_t in;
        const RowResult r = tick(CARRIER_ROW, CARRIER, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(GameObj::at(hm, CARRIER).aux(), k.countdown_after);
        // A changed seed is a sure sign of a draw, because seed * 5 + 1 can never equal seed in 16
        // bits.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != seed, k.tested);
        const std::vector<uint32_t> fore = live(9, DROP_FORE), aft = live(9, DROP_AFT);
        ASSERT_EQ(fore.size(), k.drops ? 1u : 0u);
        ASSERT_EQ(aft.size(), k.drops ? 1u : 0u);
        if (k.drops) {
            EXPECT_EQ(hm.ram16(fore[0] + 16), 16);
            // Read as a signed word this is -6, against 37 for the aft drop, so the two halves of
            // the pair carry different values at offset 54.
            EXPECT_EQ(hm.ram16(fore[0] + 54), 0xFFFA);
            EXPECT_EQ(hm.ram16(aft[0] + 16), 16);
            EXPECT_EQ(hm.ram16(aft[0] + 54), 37);
            EXPECT_EQ(GameObj::at(hm, fore[0]).param(), 0u) << "spawned with argument 0";
            EXPECT_EQ(GameObj::at(hm, aft[0]).param(), 0u);
            // The fore drop is spawned first and takes the lower slot. D0 therefore ends up
            // holding the aft drop, the last one spawned.
            EXPECT_LT(fore[0], aft[0]);
            EXPECT_EQ(r.regs.d[0], aft[0]);
        } else if (k.tested) {
            // Without a drop D0 keeps the upper half of the product and holds the sum in its low
            // word: a draw of 249 at rank 0 leaves 0x000300F9.
            EXPECT_EQ(r.regs.d[0], ((uint32_t(seed) * 5 + 1) & 0xFFFF0000) | uint32_t(k.draw + (k.rank >> 3)));
        } else {
            // No test took place, so D0 still holds the sub-state, 5, over a scroll speed of zero.
            EXPECT_EQ(r.regs.d[0], 5u);
        }
        // The rank's share is worked out in D1's low word, and just when a test is made. The upper
        // half comes through untouched either way.
        EXPECT_EQ(r.regs.d[1], k.tested ? (in.d[1] & 0xFFFF0000) | uint32_t(k.rank >> 3) : in.d[1]);
    }
    // With group 9 full the pair goes to group 10; without room the pause starts all the same.
    put_trio(5);
    GameObj g = GameObj::at(hm, CARRIER);
    g.aux(0).flags(0x20).write(hm, CARRIER);
    hm.put16(RAM_RNG3_SEED, seed_drawing(255));
    fill_group(9);
    ASSERT_TRUE(tick(CARRIER_ROW, CARRIER).done());
    EXPECT_EQ(live(10, DROP_FORE).size(), 1u);
    EXPECT_EQ(live(10, DROP_AFT).size(), 1u);
    put_trio(5);
    GameObj c = GameObj::at(hm, CARRIER);
    c.aux(0).flags(0x20).write(hm, CARRIER);
    hm.put16(RAM_RNG3_SEED, seed_drawing(255));
    fill_group(9);
    // Both groups are now full, so neither drop can be created and D0 ends as -1. The countdown
    // still restarts at 20, so a failed spawn is not retried on the next frame.
    fill_group(10);
    const RowResult r = tick(CARRIER_ROW, CARRIER);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(GameObj::at(hm, CARRIER).aux(), 20);
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
}

TEST_F(PodCarrier, DestroyedItPaysSixThousandAndExplodesClearedItOnlyExplodes) {
    // Hit points of 0 and of -3 must both count as shot down. The cleared case keeps a full hit
    // point and relies on the game flag, so it pays no score.
    struct Case {
        const char* what;
        bool shot_down, clear_all, room;
        int32_t hp = 0;  // when shot down
        bool group3_full = false;  // the explosion goes to group 4
    } cases[] = {{"shot down", true, false, true}, {"overkilled", true, false, true, -fix(3)},
                 {"cleared", false, true, true}, {"no room", true, false, false},
                 {"shot down, group 3 full", true, false, true, 0, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_trio(4, 8);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put32(obj_addr(3, 0), 0);
        GameObj c = GameObj::at(hm, CARRIER);
        // The hit is credited to the first player, whose score is the one read below.
        c.hp(k.shot_down ? k.hp : fix(1)).hit_by(2).hit_partner(PLAYER_RECS[0]).write(hm, CARRIER);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
        // Explosions go to group 3 and fall back to group 4. Filling both leaves no slot, yet the
        // carrier must still end and still pay.
        if (!k.room || k.group3_full) fill_group(3);
        if (!k.room) fill_group(4);
        native_regs_t in;
        const RowResult r = tick(CARRIER_ROW, CARRIER, &in);
        ASSERT_TRUE(r.done());
        c = GameObj::at(hm, CARRIER);
        // Sub-state 0 is how the pods learn that their carrier is gone, so it has to be cleared
        // along with the change of handler.
        EXPECT_EQ(sub(c), 0);
        EXPECT_EQ(c.handler(), OBJ_DYING1);
        EXPECT_EQ(score(0), k.shot_down ? 6000u : 0u);
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), k.shot_down ? 1u : 0u);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        const std::vector<uint32_t> blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_EXPLOSION_SPREAD);
        ASSERT_EQ(blasts.size(), k.room ? 1u : 0u);
        // Here the expected registers start from those at entry, so whatever is not set below has
        // to come through unchanged. The stack pointer and program counter are copied from the
        // result and are not checked.
        native_regs_t want = in;
        want.d[0] = k.room ? blasts[0] : 0xFFFFFFFF;
        if (k.room) {
            want.a[1] = blasts[0];
            const GameObj e = GameObj::at(hm, blasts[0]);
            EXPECT_EQ(e.param(), 0u) << "spawned with argument 0";
            // The explosion is placed from the last drawn position, 199 + 16 = 215, and not from
            // the script position of 200.
            EXPECT_EQ(e.x(), fix(199 + 16));
            EXPECT_EQ(e.y(), fix(116));
            // The explosion inherits the carrier's motion: these two words match the whole parts
            // of the heading, 200, and of the speed, 3, set in put_trio.
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 200);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 3);
        }
        want.a[7] = r.regs.a[7];
        want.pc = r.regs.pc;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

TEST_F(PodCarrier, ItsScriptLeavesItsStepAndDeclinesPastItsTables) {
    hm.put32(RAM_SCROLL_VEL_Y, 0x8000);
    // A travel step leaves its move and the homing point.
    put_trio(1);
    GameObj c = GameObj::at(hm, CARRIER);
    // The position is already beyond the right edge and flag 0x10 turns the edge check on, so the
    // row ends before its sub-state code. The registers then still show what the movement step
    // left.
    c.move_op(12).move_rem_x(fix(100)).move_rem_y(fix(100)).flags(0x10).pos_x(fix(400)).write(hm, CARRIER);
    RowResult r = tick(CARRIER_ROW, CARRIER);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(GameObj::at(hm, CARRIER).handler(), OBJ_DYING1) << "gone past x 383";
    EXPECT_EQ(sub(GameObj::at(hm, CARRIER)), 0);
    // D0 holds the x step and D1 the y step: the speed of 3 times the table entry for heading 200
    // and for 200 + 90.
    EXPECT_EQ(r.regs.d[0], 3 * uint32_t(motion_step_entry(200)));
    EXPECT_EQ(r.regs.d[1], 3 * uint32_t(motion_step_entry(290)));
    EXPECT_EQ(r.regs.a[1], POD_CARRIER_HOMING);
    // A wait leaves the scroll in D0.
    put_trio(1);
    c = GameObj::at(hm, CARRIER);
    c.flags(0x10).pos_y(fix(300)).write(hm, CARRIER);
    native_regs_t in;
    r = tick(CARRIER_ROW, CARRIER, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(GameObj::at(hm, CARRIER).handler(), OBJ_DYING1);
    // The low byte is still 0x00 and not sub-state 1, which shows that the carrier ended before
    // the sub-state was loaded.
    EXPECT_EQ(r.regs.d[0], 0x8000u);
    EXPECT_EQ(r.regs.d[1], in.d[1]);
    // Commands 12, 13 and 15 accept a speed up to 50 and decline the frame from 51 on. The other
    // commands listed here run at 51, so the limit belongs to the command and not to the speed
    // field.
    struct Case {
        uint8_t op;
        uint16_t speed;
        bool declines;
    } cases[] = {{12, 50, false}, {12, 51, true}, {13, 51, true}, {15, 0xFFFF, true}, {16, 51, false}, {20, 51, false},
                   {11, 51, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.op) + " " + std::to_string(k.speed));
        put_trio(1);
        c = GameObj::at(hm, CARRIER);
        // The shift is done unsigned because 0xFFFF shifted by 16 does not fit a signed 32-bit
        // integer.
        c.move_op(k.op).move_rem_x(fix(100)).move_rem_y(fix(100)).move_speed(int32_t(uint32_t(k.speed) << 16))
            .write(hm, CARRIER);
        r = tick(CARRIER_ROW, CARRIER);
        EXPECT_EQ(r.declined(), k.declines);
        if (k.declines) { EXPECT_TRUE(declined_clean(r)); }
    }
    // The carrier's sub-states are 1 to 5. These values lie just below, just above and far outside
    // that range.
    for (const uint8_t s : {0, 6, 0xFF}) {
        SCOPED_TRACE(int(s));
        put_trio(s);
        EXPECT_TRUE(declined_clean(tick(CARRIER_ROW, CARRIER)));
    }
    put_trio(1);
    c = GameObj::at(hm, CARRIER);
    c.flags(OBJ_STEP_DONE).script(BAD_SCRIPT).write(hm, CARRIER);
    EXPECT_TRUE(declined_clean(tick(CARRIER_ROW, CARRIER)));
}

TEST_F(PodCarrier, TheVortexHoldsTheCarriersScriptAndPullsItToward144And100) {
    const uint32_t w = work_block(5, 0);
    const uint32_t longs[] = {30u << 16, 5u << 16, 4u << 16, 0, 100u << 16, 0, 20u << 16, 0};
    auto put_block = [&] {
        for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, longs[i]);
    };
    vortex(true);
    // The vortex holds the carrier while x is from -10 to 284, both ends included; -11 and 285 are
    // the first values left alone.
    struct Case {
        int16_t x, y;
        bool held;
    } cases[] = {{200, 150, true}, {-10, 60, true}, {284, 20, true}, {-11, 150, false}, {285, 150, false},
                 {145, 101, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        put_trio(1, 0, k.x, k.y);
        GameObj c = GameObj::at(hm, CARRIER);
        // Makes the drawn x equal to the position, undoing put_trio's one-pixel difference, so the
        // cases at the edges of the range are exact.
        c.x(fix(k.x)).write(hm, CARRIER);
        put_block();
        int32_t dx = 0, dy = 0;
        // The expected offset comes from calling the shared routine directly. The block is then
        // filled again so that the tick starts from the same contents as this call did.
        ASSERT_EQ(Obj_0CF898(&ctx, CARRIER, &dx, &dy), 0);
        put_block();
        const RowResult r = tick(CARRIER_ROW, CARRIER);
        ASSERT_TRUE(r.done());
        c = GameObj::at(hm, CARRIER);
        const int32_t x0 = fix(k.x) | 0x1000, y0 = fix(k.y) | 0x2000;
        // The script was waiting with 50 frames left. A held carrier does not count down, while a
        // free one runs its script and reaches 49.
        EXPECT_EQ(c.move_count(), k.held ? 50 : 49);
        if (!k.held) {
            EXPECT_EQ(c.pos_x(), x0);
            EXPECT_EQ(r.regs.a[1], hazard_end(1));
            continue;
        }
        // The drawn position is the old position plus the block's offset. The pull goes into the
        // script position instead, so it is not part of what this frame shows.
        EXPECT_EQ(c.x(), x0 + dx);
        EXPECT_EQ(c.y(), y0 + dy);
        // The angle is taken from (144, 100) to the carrier. The step is 7 times the table entry
        // for that angle in x, and for the angle plus 90 in y.
        const uint32_t h = Angle360(&ctx, int16_t(k.y - 100), int16_t(k.x - 144));
        const uint32_t px = 7 * uint32_t(motion_step_entry(h)), py = 7 * uint32_t(motion_step_entry(h + 90));
        EXPECT_EQ(c.pos_x(), int32_t(uint32_t(x0) + px));
        EXPECT_EQ(c.pos_y(), int32_t(uint32_t(y0) + py));
        EXPECT_EQ(r.regs.d[0], px);
        EXPECT_EQ(r.regs.d[1], py);
        EXPECT_EQ(r.regs.a[1], w);
    }
    // A curved step off its tables declines the frame.
    put_trio(1);
    put_block();
    hm.poke_rom32(MOVE_DIR_X1 + 4 * (295 + DIR_Y_OFFSET), 64u << 16);
    EXPECT_TRUE(declined_clean(tick(CARRIER_ROW, CARRIER)));
    vortex(false);
}

TEST_F(PodCarrier, ThePodsRideAboveAndBelowAtTheCarriersSpreadAndTheLowerOneDrawsAllThree) {
    for (const uint16_t spread : {0, 8}) {
        SCOPED_TRACE(spread);
        // The pods sit 14 pixels from the carrier plus its spread: 14 when closed and 22 at a
        // spread of 8, which puts them at y 68 and 112 around a carrier at 90.
        const int gap = spread + 14;
        put_trio(2, spread, 200, 100);
        GameObj c = GameObj::at(hm, CARRIER);
        // The drawn position is moved away from the script position (200, 100) to show which one
        // the pods follow: their x is 180 - 16 = 164, with the carrier's fraction.
        c.x(fix(180) | 0x4000).y(fix(90) | 0x2000).write(hm, CARRIER);
        native_regs_t in;
        RowResult r = tick(UPPER_ROW, UPPER, &in);
        ASSERT_TRUE(r.done());
        GameObj u = GameObj::at(hm, UPPER);
        EXPECT_EQ(u.x(), fix(164) | 0x4000);
        EXPECT_EQ(u.y(), fix(90 - gap) | 0x2000);
        EXPECT_EQ(u.colour(), 0x35);
        EXPECT_EQ(sub(u), 0);
        EXPECT_TRUE(drawn_sprites(hm).empty()) << "the lower pod draws it";
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{UPPER});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{UPPER});
        native_regs_t want = r.regs;
        // The gap is worked out in the low word of D0, leaving the upper half as it was at entry.
        want.d[0] = (in.d[0] & 0xFFFF0000) | uint32_t(gap);
        want.d[1] = in.d[1];
        want.a[1] = hazard_end(1);
        EXPECT_TRUE(same_regs(r.regs, want));

        // The upper pod has to run first. The lower one draws it at its stored position, which
        // would otherwise still be the stale (7, 9).
        r = tick(LOWER_ROW, LOWER, &in);
        ASSERT_TRUE(r.done());
        want = r.regs;
        const GameObj l = GameObj::at(hm, LOWER);
        EXPECT_EQ(l.x(), fix(164) | 0x4000);
        EXPECT_EQ(l.y(), fix(90 + gap) | 0x2000);
        EXPECT_EQ(l.colour(), 0x35);
        // The order of the sprites is checked as well: carrier, upper pod, lower pod.
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{CARRIER_TILE, 180, 90, 0},
                                                               {UPPER_TILE, 164, 90 - gap, 0},
                                                               {LOWER_TILE, 164, 90 + gap, 0}}));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{LOWER});
        want.d[0] = uint32_t(164) << 16 | 0x0035;  // its own draw
        want.d[1] = in.d[1] & 0xFFFF0000;
        want.a[1] = hazard_end(1);
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(PodCarrier, WithTheCarrierGoneThePodsBreakAwayWhereTheyRodeAndFlyTheirOwnScripts) {
    struct Pod {
        uint32_t row, obj, script, list;
        uint16_t own_tile;
        int dy;
        uint32_t flip;  // its own list's attribute
    } pods[] = {{UPPER_ROW, UPPER, UPPER_SCRIPT, UPPER_LIST, UPPER_OWN_TILE, -14, 0x31},
                {LOWER_ROW, LOWER, LOWER_SCRIPT, LOWER_LIST, LOWER_OWN_TILE, 14, 0x32}};
    put_trio(3, 0, 200, 100);
    // The carrier is shot down, then each pod has its frame.
    GameObj c = GameObj::at(hm, CARRIER);
    // Letting the carrier's own row end it gives the pods the state they meet in play, rather than
    // one written by hand.
    c.hp(0).write(hm, CARRIER);
    ASSERT_TRUE(tick(CARRIER_ROW, CARRIER).done());
    for (const Pod& p : pods) {
        SCOPED_TRACE(hex(p.row));
        GameObj o = GameObj::at(hm, p.obj);
        // This is where a closed trio leaves its pods: 199 - 16 = 183 in x and 14 pixels above or
        // below 100. The extra x fraction must be carried into the script position.
        o.x(fix(183) | 0x0800).y(fix(100 + p.dy)).flags(0).write(hm, p.obj);  // where it rode last
        RowResult r = tick(p.row, p.obj);
        ASSERT_TRUE(r.done());
        o = GameObj::at(hm, p.obj);
        EXPECT_EQ(sub(o), 2);
        // OBJ_STEP_DONE makes the script fetch its first command on the next frame, and the
        // off-screen check is needed so that a lone pod ends at the edge.
        EXPECT_EQ(o.flags(), OBJ_OFFSCREEN_CHECK | OBJ_STEP_DONE);
        EXPECT_EQ(o.pos_x(), fix(183) | 0x0800);
        EXPECT_EQ(o.pos_y(), fix(100 + p.dy));
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.script(), p.script);
        EXPECT_EQ(o.behaviour(), p.list);
        EXPECT_EQ(o.behaviour_timer(), 6) << "started, then stepped";
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{p.own_tile, 183, 100 + p.dy, 0}}));
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{p.obj});
        EXPECT_EQ(r.regs.a[1], hazard_end(1));
        // Alone, it flies its script from there.
        o.pos_x(fix(150)).pos_y(fix(120)).write(hm, p.obj);
        r = tick(p.row, p.obj);
        ASSERT_TRUE(r.done());
        o = GameObj::at(hm, p.obj);
        EXPECT_EQ(o.x(), fix(150));
        EXPECT_EQ(o.y(), fix(120));
        EXPECT_EQ(o.move_op(), OP_WAIT);
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{p.own_tile, 150, 120, 0}}));
        EXPECT_EQ(r.regs.d[0], uint32_t(150) << 16 | p.flip << 8 | 0x0005) << "its draw";
        // Off the screen it ends, out of the lists.
        o.pos_x(fix(384)).write(hm, p.obj);
        r = tick(p.row, p.obj);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(GameObj::at(hm, p.obj).handler(), OBJ_DYING1);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

TEST_F(PodCarrier, UnderTheClearAllEachPodExplodes) {
    // The explosion lies 20 pixels below the upper pod's position but 11 below the lower one's;
    // both are 32 to the right.
    struct Pod {
        uint32_t row, obj;
        int dy;
    } pods[] = {{UPPER_ROW, UPPER, 20}, {LOWER_ROW, LOWER, 11}};
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    for (const Pod& p : pods) {
        for (const int full : {0, 1, 2}) {  // groups full from group 3 on
            const bool room = full < 2;
            SCOPED_TRACE(hex(p.row) + " " + std::to_string(full) + " full");
            put_trio(1);
            hm.put32(obj_addr(3, 0), 0);
            hm.put32(obj_addr(4, 0), 0);
            if (full >= 1) fill_group(3);
            if (full == 2) fill_group(4);
            GameObj o = GameObj::at(hm, p.obj);
            o.x(fix(50) | 0x0100).y(fix(60)).write(hm, p.obj);
            // Values that must not reach the explosion: unlike the carrier's, a pod's explosion
            // has 0 in both words.
            o.put<uint16_t>(88, 7);
            o.put<uint16_t>(96, 9);
            o.write(hm, p.obj);
            native_regs_t in;
            const RowResult r = tick(p.row, p.obj, &in);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(GameObj::at(hm, p.obj).handler(), OBJ_DYING1);
            // The clear-all comes before riding, so even the lower pod draws nothing, neither
            // itself nor the other two.
            EXPECT_TRUE(drawn_sprites(hm).empty());
            const std::vector<uint32_t> blasts = full == 2 ? std::vector<uint32_t>{} : live(full ? 4 : 3, EXPL_STATE_EXPLOSION);
            ASSERT_EQ(blasts.size(), room ? 1u : 0u);
            native_regs_t want = in;
            want.a[7] = r.regs.a[7];
            want.pc = r.regs.pc;
            want.d[0] = room ? blasts[0] : 0xFFFFFFFF;
            if (room) {
                want.a[1] = blasts[0];
                const GameObj e = GameObj::at(hm, blasts[0]);
                EXPECT_EQ(e.param(), 0u) << "spawned with argument 0";
                EXPECT_EQ(e.x(), fix(82) | 0x0100);
                EXPECT_EQ(e.y(), fix(60 + p.dy));
                EXPECT_EQ(hm.ram16(blasts[0] + 88), 0);
                EXPECT_EQ(hm.ram16(blasts[0] + 96), 0);
            }
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

TEST_F(PodCarrier, TheVortexPullsInOnlyPodsThatNoLongerRide) {
    vortex(true);
    // Small enough that a pod at (100, 100) is pulled in rather than swallowed at once.
    hm.put16(RAM_VORTEX_RADIUS, 40);
    for (const uint32_t pod : {UPPER, LOWER}) {
        const uint32_t row = pod == UPPER ? UPPER_ROW : LOWER_ROW;
        SCOPED_TRACE(hex(row));
        // Riding, it follows the carrier.
        put_trio(1, 0, 200, 100);
        ASSERT_TRUE(tick(row, pod).done());
        EXPECT_EQ(GameObj::at(hm, pod).handler(), row);
        EXPECT_EQ(GameObj::at(hm, pod).x(), fix(183));
        // With the carrier gone it is drawn in, in its base colour.
        for (const uint8_t state : {0, 2}) {
            put_trio(state == 0 ? 0 : 1, 0, 200, 100);
            GameObj o = GameObj::at(hm, pod);
            o.timer_byte(state).x(fix(100)).y(fix(100)).colour(0x11).write(hm, pod);
            const RowResult r = tick(row, pod);
            ASSERT_TRUE(r.done());
            o = GameObj::at(hm, pod);
            EXPECT_EQ(o.handler(), COLL_STATE_VORTEX);
            EXPECT_EQ(o.colour(), 0x44);
            // A pod taken straight from riding is moved on to sub-state 1, while one already
            // flying alone stays in 2.
            EXPECT_EQ(sub(o), state == 0 ? 1 : 2);
            EXPECT_EQ(drawn_sprites(hm).size(), 1u) << "drawn once, by the pull";
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
            EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
            EXPECT_EQ(r.regs.d[0] & 0xFFFF, 0x0044u);
        }
        // Already within the vortex's radius it is swallowed undrawn: no
        // draw's registers either.
        put_trio(0, 0, 200, 100);
        GameObj o = GameObj::at(hm, pod);
        o.timer_byte(2).x(fix(150)).y(fix(110)).write(hm, pod);
        hm.put16(RAM_VORTEX_RADIUS, 0x4000);
        const RowResult r = tick(row, pod);
        // Restored before the next pod's turn, which needs the small radius again to be pulled
        // rather than swallowed.
        hm.put16(RAM_VORTEX_RADIUS, 40);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(GameObj::at(hm, pod).handler(), COLL_STATE_VORTEX_END);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_NE(r.regs.a[1], SPRITE_FIRST) << "not a draw's sprite pointer";
    }
    vortex(false);
}

TEST_F(PodCarrier, AlonePodsHomeFromTheirOwnPoints) {
    struct Pod {
        uint32_t row, obj, homing;
    } pods[] = {{UPPER_ROW, UPPER, 0x1059FE}, {LOWER_ROW, LOWER, 0x105CDE}};
    for (const Pod& p : pods) {
        SCOPED_TRACE(hex(p.row));
        // Player 1 is measured at (123, 165): left of the pod, right of its
        // homing point; the record's turn step is 10 degrees.
        hm.poke_rom32(p.homing + 4, 10u << 16);
        for (const bool offset : {false, true}) {
            // The record's first word shifts the pod's x before the angle is taken. Without it the
            // pod at 150 is right of the player at 123, direction 0, so heading 90 turns to 80.
            // With -300 it counts as -150, left of the player, direction 180, and the heading
            // turns to 100.
            hm.poke_rom16(p.homing, offset ? uint16_t(-300) : 0);
            put_trio(1);
            GameObj o = GameObj::at(hm, p.obj);
            o.timer_byte(2).pos_x(fix(150)).pos_y(fix(165)).move_op(15).heading(90 << 16).write(hm, p.obj);
            ASSERT_TRUE(tick(p.row, p.obj).done());
            // The heading turns toward the pod's direction from the player.
            EXPECT_EQ(GameObj::at(hm, p.obj).heading() >> 16, offset ? 100 : 80);
        }
        hm.poke_rom16(p.homing, 0);
    }
}

TEST_F(PodCarrier, APodDeclinesForAnUnknownSubStateWithItsScriptAndForAFrameTooLargeToDraw) {
    for (const uint32_t pod : {UPPER, LOWER}) {
        const uint32_t row = pod == UPPER ? UPPER_ROW : LOWER_ROW;
        SCOPED_TRACE(hex(row));
        put_trio(1);
        // Byte 6 of the record is the sub-state, and 3 is a value the pods have no code for.
        hm.put8(pod + 6, 3);
        EXPECT_TRUE(declined_clean(tick(row, pod)));
        put_trio(1);
        GameObj o = GameObj::at(hm, pod);
        o.timer_byte(2).flags(OBJ_STEP_DONE).script(BAD_SCRIPT).write(hm, pod);
        EXPECT_TRUE(declined_clean(tick(row, pod)));
        // A grid frame of 0 rows counts 65536 of them.
        put_trio(1);
        // Sub-state 2 makes the pod draw itself, so the bad frame is reached even for the upper
        // pod, which does not draw while riding.
        hm.put8(pod + 6, 2);
        hm.put32(pod + 16, BAD_SCRIPT + 0x100);
        hm.poke_rom32(BAD_SCRIPT + 0x100, 0x00000001);
        EXPECT_TRUE(declined_clean(tick(row, pod))) << "its own";
    }
    put_trio(1);
    // The lower pod's own frame is good here. It declines because, while riding, it also draws the
    // carrier.
    hm.put32(CARRIER + 16, BAD_SCRIPT + 0x100);
    EXPECT_TRUE(declined_clean(tick(LOWER_ROW, LOWER))) << "the carrier's, riding";
}

TEST_F(PodCarrier, TheirRowsAreRegisterRowsOfSubsystemNine) {
    expect_fn_rows({CARRIER_ROW, UPPER_ROW, LOWER_ROW}, 9);
}

}  // namespace
