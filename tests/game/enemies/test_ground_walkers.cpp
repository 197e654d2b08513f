// The ground walkers through their rows: the four entries and their shared
// START, the random walk by screen half, the wall probe and land check, the
// terrain following, the aim with its gun turning and turn-around, the fire
// start of either MAIN state, and the walker's three ends.
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_2/ground_walkers.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

// These are the object rows the tests hand to the dispatcher, and the same numbers are what an
// object's handler field holds. A START run from one of the four entries must therefore leave
// MAIN_A in the handler.
constexpr uint32_t ENTRY0 = 0x0FB526, ENTRY1 = 0x0FCBC4, ENTRY2 = 0x0FCBCE, ENTRY3 = 0x0FCBD8;
constexpr uint32_t MAIN_A = 0x0FB584, MAIN_B = 0x0FCC4C;
// The tables lie back to back in ROM: four chance words, one per variant, then fourteen depth
// words, one per sub-state 0 to 13, then the walker's record. An index past its table would read
// its neighbour.
constexpr uint32_t AIM_CHANCES = 0x0FBCE2, PROBE_DEPTHS = 0x0FBCEA, RECORD = 0x0FBD06;
// Seven script pointers for each direction, picked by wall height minus 4, so heights 4 to 10 use
// entries 0 to 6.
constexpr uint32_t JUMPS_LEFT = 0x0FBD3E, JUMPS_RIGHT = 0x0FBD5A;
constexpr uint32_t WALK_LEFT = 0x0FBD76, STOP_LEFT = 0x0FBDAC, WALK_RIGHT = 0x0FBDCA, STOP_RIGHT = 0x0FBE00;
constexpr uint32_t GUN_POINT = 0x0FCBC0, FIRST_BEHAVIOUR = 0x0FC446;
constexpr uint32_t GUN_DIRS_A = 0x0FC246, GUN_DIRS_B = 0x0FD3BA;

// Behaviour records of each MAIN state, by role.
struct Records {
    // leave and fire are tables of pointers to behaviours; the other fields are behaviour records
    // themselves. In both walking directions the _faced record goes with a facing word of 0, and
    // the _other record with 1 or 2.
    uint32_t leave, fire, walk_left_faced, walk_left_other, walk_right_faced, walk_right_other, turn_right,
        turn_left, jump_left, stop_left, land_left, jump_right, stop_right, land_right;
};
constexpr Records RECS_A{0x0FC20E, 0x0FC2E6, 0x0FC46A, 0x0FC5BA, 0x0FC4EE, 0x0FC536, 0x0FC49A,
                         0x0FC566, 0x0FC61A, 0x0FC64A, 0x0FC662, 0x0FC6AA, 0x0FC6DA, 0x0FC6F2};
constexpr Records RECS_B{0x0FD382, 0x0FD45A, 0x0FD6FE, 0x0FD84E, 0x0FD776, 0x0FD7D6, 0x0FD73A,
                         0x0FD812, 0x0FD8AE, 0x0FD8DE, 0x0FD8F6, 0x0FD93E, 0x0FD96E, 0x0FD986};

// Fabricated frames, part records and fire behaviours.
constexpr uint32_t FRAMES = 0x0E0000, PARTS = 0x0E0400, FIRE_BEHAVIOURS = 0x0E0C00;
// A frame takes 8 bytes, so the 40 frames written by the fixture end at 0x0E0140, well below the
// part records.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// The stride of 0x20 leaves room for the 18 bytes used of a record. Forty of them end at 0x0E0900,
// below the fire behaviours at 0x0E0C00.
constexpr uint32_t part(uint32_t i) { return PARTS + 0x20 * i; }
// Scripts 0 to 6 stand for jumps to the left and 10 to 16 for jumps to the right. No instructions
// are written there, as the tests compare just the pointer that was chosen.
constexpr uint32_t jump_script(uint32_t i) { return 0x0E1000 + 0x10 * i; }

// The tested walker sits in group 5, slot 0, and its work block is the one of the same slot, so
// the tests can address both without a lookup.
constexpr uint32_t WALKER = obj_addr(5, 0);
constexpr uint32_t WORK = work_block(5, 0);

// Work words are read back unsigned, but a walk target can be negative: the leaving walker's -100
// is stored as 0xFF9C.
int16_t s16(uint16_t v) { return int16_t(v); }

// Sets up a ROM and RAM in which nothing happens by itself: both players are out of play, the
// terrain is empty and the movement scripts just wait. A test places one walker with put_walker,
// changes the few fields it is about, runs one frame with call and reads the object and its work
// block back. Work words must be set after put_walker, which clears the block.
class Walkers : public GroundTest {
protected:
    Walkers() {
        for (uint32_t i = 0; i < 40; i++) {
            // Each frame has its own tile number, so a drawn tile tells which frame was used:
            // frame(1) draws 0x201.
            put_tile_frame(hm, frame(i), uint16_t(0x200 + i));
            // No x shift unless a test gives one; distinct part sprite and shot offsets.
            hm.poke_rom16(part(i) + 2, uint16_t(3 + i));
            hm.poke_rom16(part(i) + 4, uint16_t(-5 - int(i)));
            hm.poke_rom32(part(i) + 6, frame(20 + i % 10));
            // Words 12 and 14 are the shot's offset from the walker and word 16 is its heading.
            // Part 4 thus gives +11, -13 and 204, the numbers the firing test expects.
            hm.poke_rom16(part(i) + 12, uint16_t(7 + i));
            hm.poke_rom16(part(i) + 14, uint16_t(-9 - int(i)));
            hm.poke_rom16(part(i) + 16, uint16_t(200 + i));
        }
        // The turn rate is 16.16 degrees, here 8 a frame. The distance of 50 used by the aiming
        // test lies inside the range from 10 to 300.
        put_mover(hm, RECORD, {.hp = 6, .turn = 0x00080000, .aim_min = 10, .aim_max = 300, .fire_bias = 1000,
                               .fire_delay = 0x0905});
        // The offset from the walker's position to the point the gun aims from: a walker at (120,
        // 100) aims from (132, 106).
        hm.poke_rom16(GUN_POINT, 12);
        hm.poke_rom16(GUN_POINT + 2, 6);
        put_behaviour(hm, FIRST_BEHAVIOUR, {{9, 0x21, frame(1), part(1)}}, 0);
        // Numbering goes on from 2 because 1 belongs to the first behaviour. The 24 records take
        // frames and parts 2 to 25, clear of the gun directions at 30 and up.
        uint32_t n = 2;
        for (const Records* r : {&RECS_A, &RECS_B})
            for (const uint32_t at : {r->walk_left_faced, r->walk_left_other, r->walk_right_faced, r->walk_right_other,
                                      r->turn_right, r->turn_left, r->jump_left, r->stop_left, r->land_left,
                                      r->jump_right, r->stop_right, r->land_right}) {
                // Each record gets its own frame and part, so that two behaviours can't be
                // mistaken for one another by what they show.
                put_behaviour(hm, at, {{9, uint16_t(0x20 + n), frame(n), part(n)}}, 0);
                n++;
            }
        // The walk and stop scripts wait far longer than a test runs, so a position that changes
        // comes from scroll, part shift or terrain and not from a script.
        for (const uint32_t s : {WALK_LEFT, STOP_LEFT, WALK_RIGHT, STOP_RIGHT})
            put_script(hm, s, {{OP_WAIT, frames_operand(4000)}});
        for (uint32_t i = 0; i < 7; i++) {
            hm.poke_rom32(JUMPS_LEFT + 4 * i, jump_script(i));
            hm.poke_rom32(JUMPS_RIGHT + 4 * i, jump_script(10 + i));
        }
        // With lives at -1 neither player is a target. An aiming walker then keeps the heading it
        // already had unless a test brings a player in.
        put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        clear_terrain(hm);
        put_sound_commands(hm, {SOUND_FIRE});
        // Gun directions by quarter turn: frame and part record 30 + quarter (34 + for 0x0FCC4C).
        rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t d) { return uint16_t(10 * (d / 90)); });
        for (uint32_t q = 0; q < 4; q++)
            for (const uint32_t t : {GUN_DIRS_A, GUN_DIRS_B}) {
                // MAIN_A's directions use entries 30 to 33 and MAIN_B's use 34 to 37, so a walker
                // that read the other state's table would show the wrong frame.
                const uint32_t i = 30 + q + (t == GUN_DIRS_B ? 4 : 0);
                // The entry's layout is a word, then the frame pointer at 2 and the part record
                // pointer at 6.
                hm.poke_rom16(t + 10 * q, uint16_t(0x40 + q));
                hm.poke_rom32(t + 10 * q + 2, frame(i));
                hm.poke_rom32(t + 10 * q + 6, part(i));
            }
    }
    // A walker in MAIN at pixel (x, y), armed and on screen, its script waiting.
    GameObj walker(uint32_t state, uint8_t sub_state, int16_t x = 120, int16_t y = 100) const {
        // The sub-state lives in the timer byte, and the gun angle is the high word of the parent
        // field. The speed field holds the heading aimed at, so gun and aim agree at 157 and the
        // gun has nothing to turn to. Flags of 0x10 mean armed and on screen, while 0x80 means
        // still waiting to come on screen.
        return GameObj{}
            .handler(state)
            .timer_byte(sub_state)
            .flags(0x10)
            .parent(uint32_t(157) << 16)
            .param(WORK)
            .pos_x(fix(x))
            .pos_y(fix(y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(3))
            .frame(frame(1))
            .fire_point(part(1))
            .speed(157)
            .aux(0)  // no shot pending
            .behaviour(FIRST_BEHAVIOUR)
            .behaviour_timer(9)
            .move_op(OP_WAIT)
            .move_count(4000);
    }
    void put_walker(const GameObj& o) {
        put_obj(hm, 5, 0, o);
        // The block is cleared so that no timer, target or wall height is carried over from an
        // earlier case in the same test.
        for (uint32_t i = 0; i < 44; i += 2) hm.put16(WORK + i, 0);
        // A timer well above 1 keeps the deciding sub-state from running out and leaving; one
        // deciding frame takes it to 499.
        hm.put16(WORK + WALKER_IDLE_TIMER, 500);
        // The last part record must match the current one, or the walker would take it for a new
        // part and apply its x shift.
        hm.put32(WORK + WALKER_LAST_PART_RECORD, o.fire_point());
    }
    uint16_t work16(uint32_t at) const { return hm.ram16(WORK + at); }
    GameObj me() const { return obj(WALKER); }
    RowResult call(uint32_t row) { return run_obj(row, WALKER); }
};

// The random byte of the n-th draw from a seed word.
uint8_t draw(uint16_t seed, int n) {
    // The generator steps before it gives a byte, so draw 1 is already one step past the seed.
    // From 0x0CCC the step gives 0x3FFD and the byte 0x3F; from 0x0CCD it gives 0x4002 and the
    // byte 0x40.
    for (int i = 0; i < n; i++) seed = uint16_t(seed * 5 + 1);
    return uint8_t(seed >> 8);
}

TEST_F(Walkers, RowsAreInTheTable) {
    expect_obj_rows({ENTRY0, MAIN_A, ENTRY1, ENTRY2, ENTRY3, MAIN_B}, 8);
}

TEST_F(Walkers, EachEntryStartsTheSameBodyWithItsVariantAsChanceIndex) {
    const struct {
        uint32_t row;
        uint16_t variant;
    } cases[] = {{ENTRY0, 0}, {ENTRY1, 1}, {ENTRY2, 2}, {ENTRY3, 3}};
    // The record's second motion pair lands on the facing word first; the START then faces left.
    put_mover(hm, RECORD, {.hp = 6, .turn = 0x00080000, .aim_min = 10, .aim_max = 300, .fire_bias = 1000,
                           .fire_delay = 0x0905, .pair_rates = {0, 0x00050000, 0, 0}});
    // The pool is freed before the object is placed, as the placed walker would otherwise be lost
    // with it. The old collision flags and frame are nonzero to show that the START overwrites
    // them.
    for (const auto& k : cases) {
        pool_all_free(hm);
        put_obj(hm, 5, 0, GameObj{}.handler(k.row).x(fix(150)).y(fix(80)).coll_flags(0x06).frame(0x00AB00CD));
        // The sprite pointer goes back to the list's start so that the tiles read below are those
        // drawn by this START frame.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(call(k.row).done());
        const GameObj o = me();
        EXPECT_EQ(o.handler(), MAIN_A);
        // Sub-state 1 plays the behaviour and then hands over to the next sub-state stored in the
        // work block. That word is 0 here, so the walker's first act after its opening behaviour
        // is to decide.
        EXPECT_EQ(sub(o), 1);
        // A new walker is waiting, even when it starts inside the screen as here at x 150; a later
        // frame arms it.
        EXPECT_EQ(o.flags(), 0x80);
        EXPECT_EQ(o.coll_flags(), 0) << "takes damage";
        EXPECT_EQ(o.param(), WORK);
        EXPECT_EQ(uint32_t(o.parent()), 0x009D0000u) << "gun at 157.0";
        EXPECT_EQ(o.speed(), 157);
        EXPECT_EQ(o.fire_point(), part(1));
        EXPECT_EQ(o.frame(), frame(1)) << "the variant word is overwritten";
        EXPECT_EQ(work16(WALKER_IDLE_TIMER), 1800);
        EXPECT_EQ(work16(WALKER_CHANCE_INDEX), k.variant);
        EXPECT_EQ(work16(WALKER_FACING), WALKER_FACES_LEFT);
        EXPECT_EQ(work16(WALKER_NEXT_SUB_STATE), 0);
        EXPECT_EQ(hm.ram32(WORK + WALKER_LAST_PART_RECORD), part(1));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x201});
    }
}

TEST_F(Walkers, DecidingWalksByScreenHalfOrLeavesWhenIdle) {
    // Masked with 63, the two draws are 33 and 37. A walk to the right then aims for 37 - 32 + 288
    // = 293 and a walk to the left for 37 - 32 + 128 = 133. The walker coming in from the left
    // takes the first draw, 33 + 160 = 193, because no aim draw comes before it.
    const uint16_t seed = 0x1367;  // draws 0x61, 0xE5: bits 5 and 6 set on both, past the mask of 63
    struct Case {
        const char* what;
        uint32_t row;
        int16_t x;
        uint8_t flags;
        uint16_t idle, facing;
        bool left;
        int16_t target;
        uint16_t idle_after;
        uint32_t behaviour;
    } cases[] = {
        {"x 159 walks right", MAIN_A, 159, 0x10, 500, 0, false, int16_t((draw(seed, 2) & 63) - 32 + 288), 499,
         RECS_A.walk_right_faced},
        {"x 160 walks left", MAIN_A, 160, 0x10, 500, 1, true, int16_t((draw(seed, 2) & 63) - 32 + 128), 499,
         RECS_A.walk_left_other},
        {"x 159 walks right from facing right", MAIN_A, 159, 0x10, 500, 1, false,
         int16_t((draw(seed, 2) & 63) - 32 + 288), 499, RECS_A.walk_right_other},
        {"waiting left of the screen walks in", MAIN_A, -70, 0x80, 500, 0, false,
         int16_t((draw(seed, 1) & 63) + 160), 499, RECS_A.walk_right_faced},
        {"waiting right of the screen decides by its half", MAIN_A, 340, 0x80, 500, 1, true,
         int16_t((draw(seed, 2) & 63) - 32 + 128), 499, RECS_A.walk_left_other},
        {"the other walker's own records: left from facing left", MAIN_B, 160, 0x10, 500, 0, true,
         int16_t((draw(seed, 2) & 63) - 32 + 128), 499, RECS_B.walk_left_faced},
        {"and right from walking", MAIN_B, 159, 0x10, 500, 2, false, int16_t((draw(seed, 2) & 63) - 32 + 288), 499,
         RECS_B.walk_right_other},
    };
    for (const Case& k : cases) {
        // The flags are set per case because waiting and armed walkers decide differently: at x
        // -70 an armed walker would not be treated as one still coming in.
        put_walker(walker(k.row, 0, k.x).flags(k.flags));
        hm.put16(WORK + WALKER_IDLE_TIMER, k.idle);
        hm.put16(WORK + WALKER_FACING, k.facing);
        hm.put16(RAM_RNG3_SEED, seed);
        ASSERT_TRUE(call(k.row).done()) << k.what;
        const GameObj o = me();
        EXPECT_EQ(sub(o), 1) << k.what;
        EXPECT_EQ(s16(work16(WALKER_WALK_TARGET_X)), k.target) << k.what;
        EXPECT_EQ(work16(WALKER_FACING), k.left ? WALKER_WALKS_LEFT : WALKER_WALKS_RIGHT) << k.what;
        // The walk starts with a behaviour in sub-state 1, and this word says where that leads: 4
        // for walking left, 7 for walking right.
        EXPECT_EQ(work16(WALKER_NEXT_SUB_STATE), k.left ? 4 : 7) << k.what;
        // The aim heading and the gun jump straight to the resting angle of the new direction, 157
        // for left or 23 for right, without turning there step by step.
        EXPECT_EQ(o.speed(), k.left ? 157 : 23) << k.what;
        EXPECT_EQ(uint32_t(o.parent()), uint32_t(k.left ? 157 : 23) << 16) << k.what;
        EXPECT_EQ(o.script(), k.left ? WALK_LEFT : WALK_RIGHT) << k.what;
        EXPECT_EQ(o.behaviour(), k.behaviour) << k.what;
        EXPECT_EQ(work16(WALKER_IDLE_TIMER), k.idle_after) << k.what;
    }
}

TEST_F(Walkers, ABehaviourThatHoldsHandsOverToTheNextSubStateWithItsLeavingBehaviour) {
    // HOLDING has one entry of 12 bytes followed by a hold. With a timer of 1 the frame steps onto
    // the hold at HOLDING + 12, and with a timer of 2 the entry is still playing.
    constexpr uint32_t HOLDING = 0x0E0D00, LEAVING = 0x0E0D40;
    put_behaviour(hm, HOLDING, {{1, 0x54, frame(8), part(8)}});
    put_behaviour(hm, LEAVING, {{9, 0x55, frame(9), part(9)}}, 0);
    struct Case {
        const char* what;
        uint32_t row, leave_table;
        uint16_t next, timer;
        uint32_t leaving;
        uint8_t sub_after;
        uint32_t behaviour_after;
    } cases[] = {
        {"holds: the next sub-state and its behaviour", MAIN_A, RECS_A.leave, 4, 1, LEAVING, 4, LEAVING},
        {"the other walker's table", MAIN_B, RECS_B.leave, 7, 1, LEAVING, 7, LEAVING},
        {"no behaviour for the next sub-state", MAIN_A, RECS_A.leave, 2, 1, 0, 2, HOLDING + 12},
        {"still playing", MAIN_A, RECS_A.leave, 4, 2, LEAVING, 1, HOLDING},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The leave table is indexed by the next sub-state, 4 bytes each. A zero pointer there
        // still changes the sub-state but leaves the behaviour where it stopped.
        hm.poke_rom32(k.leave_table + 4 * k.next, k.leaving);
        put_walker(walker(k.row, 1).behaviour(HOLDING).behaviour_timer(k.timer).frame(frame(8)).fire_point(part(8)));
        hm.put16(WORK + WALKER_NEXT_SUB_STATE, k.next);
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(sub(me()), k.sub_after);
        EXPECT_EQ(me().behaviour(), k.behaviour_after);
        // The entry is put back to zero so that a pointer from one case can't serve a later one.
        hm.poke_rom32(k.leave_table + 4 * k.next, 0);
    }
}

TEST_F(Walkers, AnIdleTimerRunOutLeavesOrWaitsLongerByTheDraw) {
    // A first byte above 127 leaves, one of at most 127 renews.
    ASSERT_EQ(draw(0x199A, 1), 128);
    ASSERT_EQ(draw(0x1967, 1), 127);
    // A timer of 1 runs out this frame; one already at 0 stays there, never wrapping.
    for (const uint16_t idle : {uint16_t(1), uint16_t(0)})
    for (const uint16_t seed : {uint16_t(0x199A), uint16_t(0x1967)}) {
        SCOPED_TRACE(idle);
        const bool leaves = draw(seed, 1) > 127;
        put_walker(walker(MAIN_A, 0, 200));
        hm.put16(WORK + WALKER_IDLE_TIMER, idle);
        hm.put16(WORK + WALKER_CHANCE_INDEX, 2);
        // Entry 0 never aims and entry 2 would for every byte, since a byte is always below 256.
        // The renewed walker goes on to walk, which proves that its index was reset before the aim
        // chance was read.
        hm.poke_rom16(AIM_CHANCES, 0);
        hm.poke_rom16(AIM_CHANCES + 4, 256);  // would always aim at chance index 2
        hm.put16(RAM_RNG3_SEED, seed);
        ASSERT_TRUE(call(MAIN_A).done()) << seed;
        if (leaves) {
            // Leaving is a walk to a target beyond the left edge. The timer stays at 0, and the
            // walker goes once it is off screen.
            EXPECT_EQ(s16(work16(WALKER_WALK_TARGET_X)), -100);
            EXPECT_EQ(work16(WALKER_IDLE_TIMER), 0);
            EXPECT_EQ(work16(WALKER_CHANCE_INDEX), 2);
        } else {
            // The renewed wait is 3600, twice the 1800 a new walker starts with.
            EXPECT_EQ(work16(WALKER_IDLE_TIMER), 3600);
            EXPECT_EQ(work16(WALKER_CHANCE_INDEX), 0) << "so the aim chance is entry 0's";
            EXPECT_EQ(sub(me()), 1) << "walks, not aims";
        }
    }
    // A draw below the chance of its index aims; one equal to it walks.
    hm.poke_rom16(AIM_CHANCES + 4, 0x40);
    struct Aim {
        uint16_t seed;
        bool aims;
    } aims[] = {{0x0CCC, true}, {0x0CCD, false}};
    ASSERT_EQ(draw(0x0CCC, 1), 0x3F);
    ASSERT_EQ(draw(0x0CCD, 1), 0x40);
    for (const Aim& k : aims) {
        put_walker(walker(MAIN_A, 0, 200));
        hm.put16(WORK + WALKER_IDLE_TIMER, 500);
        hm.put16(WORK + WALKER_CHANCE_INDEX, 2);
        hm.put16(RAM_RNG3_SEED, k.seed);
        ASSERT_TRUE(call(MAIN_A).done());
        EXPECT_EQ(sub(me()), k.aims ? 2 : 1) << k.seed;
        // An aiming walker gets 30 frames of aiming. For a walking one the word keeps the 0 that
        // put_walker wrote.
        EXPECT_EQ(work16(WALKER_AIM_TIMER), k.aims ? 30 : 0) << k.seed;
    }
}

TEST_F(Walkers, TheWallProbeStopsAtFourCellsAndTheLandCheckJumpsByHeight) {
    struct Case {
        int solid;  // probe points solid from the lowest up
        uint16_t wall;
        uint8_t sub_after;
    } cases[] = {{0, 0, 5}, {3, 0, 5}, {4, 4, 6}, {9, 9, 6}, {10, 10, 6}};
    for (const Case& k : cases) {
        clear_terrain(hm);
        // The probe points lie 16 to the left of the walker and go up from y 116 in steps of 8, so
        // ten solid points reach y 44.
        for (int i = 0; i < k.solid; i++) put_terrain(hm, 120 - 16, int16_t(100 + 16 - 8 * i));
        // The target word is 0 after put_walker, which a walker going left from x 120 has not
        // reached, so the probe is what decides here.
        put_walker(walker(MAIN_A, 5));
        ASSERT_TRUE(call(MAIN_A).done()) << k.solid;
        // Fewer than four solid points count as no wall: a height of 3 is stored as 0 and the
        // walker keeps walking.
        EXPECT_EQ(work16(WALKER_WALL_HEIGHT), k.wall) << k.solid;
        EXPECT_EQ(sub(me()), k.sub_after) << k.solid;
        EXPECT_EQ(me().behaviour(), k.wall ? RECS_A.stop_left : FIRST_BEHAVIOUR) << k.solid;
    }
    // Walking right probes 48 to the right; reaching the target stops without a probe.
    clear_terrain(hm);
    for (int i = 0; i < 5; i++) put_terrain(hm, 120 + 48, int16_t(100 + 16 - 8 * i));
    put_walker(walker(MAIN_B, 8));
    // Walking right needs a target beyond x 120. The cleared target of 0 would count as reached
    // and the walker would stop without probing.
    hm.put16(WORK + WALKER_WALK_TARGET_X, 300);
    ASSERT_TRUE(call(MAIN_B).done());
    EXPECT_EQ(work16(WALKER_WALL_HEIGHT), 5);
    EXPECT_EQ(me().behaviour(), RECS_B.stop_right);
    put_walker(walker(MAIN_B, 8));
    // A target equal to the walker's x counts as reached. The wall of five cells still stands at x
    // 168, so a height of 0 shows that the probe was skipped.
    hm.put16(WORK + WALKER_WALK_TARGET_X, 120);
    ASSERT_TRUE(call(MAIN_B).done());
    EXPECT_EQ(work16(WALKER_WALL_HEIGHT), 0);
    EXPECT_EQ(sub(me()), 9);
    EXPECT_EQ(me().script(), STOP_RIGHT);
    put_walker(walker(MAIN_B, 5));
    // The same equality holds going left: the walker stops at its target and goes to sub-state 6,
    // the left land check.
    hm.put16(WORK + WALKER_WALK_TARGET_X, 120);
    ASSERT_TRUE(call(MAIN_B).done());
    EXPECT_EQ(sub(me()), 6);
    EXPECT_EQ(me().script(), STOP_LEFT);
    EXPECT_EQ(me().behaviour(), RECS_B.stop_left);
    // The stop sub-states only start their behaviour and go on to the land check.
    for (const auto& [stop, land, behaviour] :
         {std::tuple{uint8_t(11), uint8_t(6), RECS_B.stop_left}, std::tuple{uint8_t(13), uint8_t(9), RECS_B.stop_right}}) {
        put_walker(walker(MAIN_B, stop));
        ASSERT_TRUE(call(MAIN_B).done()) << int(stop);
        EXPECT_EQ(sub(me()), land) << int(stop);
        EXPECT_EQ(me().behaviour(), behaviour) << int(stop);
        // The script must still be the one put_walker left, as a stop that started a script of its
        // own would replace the motion under way.
        EXPECT_EQ(me().script(), walker(MAIN_B, 0).script()) << int(stop) << ": no new script";
    }

    struct Land {
        uint8_t sub;
        bool ground;
        uint16_t wall;
        uint8_t sub_after;
        uint32_t script, behaviour;
        uint16_t facing;
        int16_t x = 120;
    } lands[] = {
        // The ground cell under x + 16: at x 127 the next pixel lies in the next cell.
        {6, true, 0, 1, 0, RECS_A.land_left, WALKER_FACES_LEFT, 127},
        {6, false, 4, 6, 0, FIRST_BEHAVIOUR, 9},
        {6, true, 4, 10, jump_script(0), RECS_A.jump_left, 9},
        {6, true, 10, 10, jump_script(6), RECS_A.jump_left, 9},
        {9, true, 7, 12, jump_script(13), RECS_A.jump_right, 9},
        {6, true, 0, 1, 0, RECS_A.land_left, WALKER_FACES_LEFT},
        {9, true, 0, 1, 0, RECS_A.land_right, WALKER_FACES_RIGHT},
    };
    for (const Land& k : lands) {
        clear_terrain(hm);
        if (k.ground) put_terrain(hm, int16_t(k.x + 16), 100 + 28);
        put_walker(walker(MAIN_A, k.sub, k.x));
        hm.put16(WORK + WALKER_WALL_HEIGHT, k.wall);
        // The 9 and the 5 are marks that no land check writes, so finding them afterwards proves
        // that a jump or a wait left the facing and the next sub-state alone.
        hm.put16(WORK + WALKER_FACING, 9);
        hm.put16(WORK + WALKER_NEXT_SUB_STATE, 5);
        ASSERT_TRUE(call(MAIN_A).done());
        const GameObj o = me();
        EXPECT_EQ(sub(o), k.sub_after) << int(k.sub) << " " << k.wall;
        EXPECT_EQ(o.behaviour(), k.behaviour) << int(k.sub) << " " << k.wall;
        // A script of 0 in a case means that the test makes no claim about the script.
        if (k.script) { EXPECT_EQ(o.script(), k.script) << k.wall; }
        // The height is used up on landing, whether or not it led to a jump, so that a later land
        // check doesn't jump over the same wall again.
        EXPECT_EQ(work16(WALKER_WALL_HEIGHT), k.ground ? 0 : k.wall);
        EXPECT_EQ(work16(WALKER_FACING), k.facing);
        EXPECT_EQ(work16(WALKER_NEXT_SUB_STATE), k.sub_after == 1 ? 0 : 5);
    }
}

TEST_F(Walkers, TerrainFollowingClimbsLowStepsAndFalls) {
    // Depths are words indexed by sub-state, so this one is for sub-state 4. The walker at (120,
    // 100) then probes (136, 120).
    hm.poke_rom16(PROBE_DEPTHS + 2 * 4, 20);
    struct Case {
        bool at_depth, above;
        int16_t y_after;
    } cases[] = {{false, false, 102}, {true, false, 100}, {true, true, 98}, {false, true, 102}};
    for (const Case& k : cases) {
        clear_terrain(hm);
        if (k.at_depth) put_terrain(hm, 136, 120);
        if (k.above) put_terrain(hm, 136, 112);  // the cell above holds y + 17
        put_walker(walker(MAIN_A, 4));
        ASSERT_TRUE(call(MAIN_A).done());
        EXPECT_EQ(me().pos_y() >> 16, k.y_after) << k.at_depth << k.above;
    }
    // No depth for the sub-state: nothing moves.
    put_walker(walker(MAIN_A, 7));
    ASSERT_TRUE(call(MAIN_A).done());
    EXPECT_EQ(me().pos_y() >> 16, 100);
    // A sub-state past 13 runs nothing, and the frame goes on to its draws.
    put_walker(walker(MAIN_A, 14));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(call(MAIN_A).done());
    // Byte 6 of the object is the sub-state. It must stay 14 and not be pulled back into the range
    // up to 13.
    EXPECT_EQ(hm.ram8(WALKER + 6), 14);
    EXPECT_EQ(me().pos_x() >> 16, 120);
    EXPECT_NE(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST) << "drawn";
}

TEST_F(Walkers, AimingTurnsTheGunCancelsNearVerticalAndTurnsAround) {
    // The gun point is (132, 106); a player at (59, 91) lies 50 to its left, at (159, 91) 50 to its right.
    struct Case {
        const char* what;
        int16_t p1x, p2x;  // 0: out of play
        uint32_t gun;
        uint16_t aim;
        uint16_t aim_after;
        uint32_t gun_after;
        uint8_t sub_after, delay_after;
        int16_t p1y = 91;
        bool to_left = false;
    } cases[] = {
        {"no target: turns the short way through 0", 0, 0, 0x00050000, 300, 300, 0x01650000, 2, 0},
        {"target at 90: shot cancelled", 59, 0, 0x009D0000, 157, 90, 0x009D0000, 2, 0},
        {"target at 270: turns to face right", 159, 0, 0x009D0000, 157, 23, 0x00170000, 1, 0},
        {"player 2 strictly nearer", 59, 149, 0x009D0000, 157, 23, 0x00170000, 1, 0},
        {"a tie goes to player 1", 59, 159 + 0, 0x009D0000, 157, 90, 0x009D0000, 2, 0},
        // A player 50 left of and 50 below the gun point aims at 135; the gun turned
        // onto 90 lies in the left half as that does: no turn-around, the delay runs.
        {"gun turned onto 90", 59, 0, 0x00520000, 157, 135, 0x005A0000, 2, 4, 141},
        // The gun on the right, the target on the left: it turns to face left.
        {"no target, gun on the right: turns to face left", 0, 0, 0x00170000, 157, 157, 0x009D0000, 1, 0, 91, true},
    };
    for (const Case& k : cases) {
        put_player(hm, 0, k.p1x ? PlayerRec{}.lives(1).pixel_x(k.p1x).pixel_y(k.p1y).score(0) : PlayerRec{}.lives(-1).score(0));
        put_player(hm, 1, k.p2x ? PlayerRec{}.lives(1).pixel_x(k.p2x).pixel_y(91).score(0) : PlayerRec{}.lives(-1).score(0));
        put_walker(walker(MAIN_A, 2).parent(k.gun).speed(int16_t(k.aim)));
        // Ten frames of aiming leave 9 after the call, so the end of the aim can't be what changes
        // the sub-state.
        hm.put16(WORK + WALKER_AIM_TIMER, 10);
        const RowResult r = call(MAIN_A);
        ASSERT_TRUE(r.done()) << k.what << " " << int(r.outcome);
        const GameObj o = me();
        EXPECT_EQ(uint16_t(o.speed()), k.aim_after) << k.what;
        EXPECT_EQ(uint32_t(o.parent()), k.gun_after) << k.what;
        EXPECT_EQ(sub(o), k.sub_after) << k.what;
        EXPECT_EQ(o.aux(), k.delay_after) << k.what;
        EXPECT_EQ(work16(WALKER_AIM_TIMER), 9) << k.what;
        if (k.sub_after == 2 && k.aim_after == 300) {
            // 357 / 90 is 3, so the gun shows entry 30 + 3 of the direction table.
            EXPECT_EQ(o.fire_point(), part(33)) << "the gun's quarter at 357 degrees";
            EXPECT_EQ(o.frame(), frame(33));
        }
        if (k.sub_after == 1) {
            EXPECT_EQ(o.behaviour(), k.to_left ? RECS_A.turn_left : RECS_A.turn_right) << k.what;
            EXPECT_EQ(work16(WALKER_FACING), k.to_left ? WALKER_FACES_LEFT : WALKER_FACES_RIGHT) << k.what;
            // After the turning behaviour the walker comes back to sub-state 2, so a turn-around
            // interrupts the aim without ending it.
            EXPECT_EQ(work16(WALKER_NEXT_SUB_STATE), 2) << k.what;
        }
    }
    // The last aim frame goes back to deciding.
    put_walker(walker(MAIN_A, 2));
    hm.put16(WORK + WALKER_AIM_TIMER, 1);
    ASSERT_TRUE(call(MAIN_A).done());
    EXPECT_EQ(sub(me()), 0);
}

TEST_F(Walkers, TheFireDelayStartsTheFireBehaviourOfTheGunDirection) {
    // Eight directions of 45 degrees, each with a 4-byte pointer: 256 / 45 is 5, which reads the
    // pointer at offset 20.
    rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t d) { return uint16_t(4 * (d / 45)); });
    for (const Records* r : {&RECS_A, &RECS_B})
        for (uint32_t k = 0; k < 8; k++) {
            // Behaviours are 0x40 apart, and MAIN_B's set starts 0x200 further on, so the address
            // found tells both the direction and the table it came from.
            hm.poke_rom32(r->fire + 4 * k, FIRE_BEHAVIOURS + 0x40 * k + (r == &RECS_B ? 0x200 : 0));
            put_behaviour(hm, FIRE_BEHAVIOURS + 0x40 * k + (r == &RECS_B ? 0x200 : 0), {{5, 0x30, frame(5), part(5)}}, 0);
        }
    for (const uint32_t row : {MAIN_A, MAIN_B}) {
        // Gun and aim are both at 256 and no player is in play, so the gun stays where it is. A
        // pending delay of 1 runs out in this frame and starts the fire.
        put_walker(walker(row, 2).parent(0x01000000).speed(256).aux(1));
        hm.put16(WORK + WALKER_AIM_TIMER, 10);
        const RowResult res = call(row);
        ASSERT_TRUE(res.done());
        const GameObj o = me();
        EXPECT_EQ(sub(o), 3) << hex(row);
        EXPECT_EQ(o.behaviour(), FIRE_BEHAVIOURS + 0x40 * 5 + (row == MAIN_B ? 0x200u : 0u)) << hex(row) << ": direction of 256 degrees";
        // The two states time their fire differently: MAIN_A sets a timer of 60 and plays the
        // sound here, while MAIN_B does neither.
        EXPECT_EQ(work16(WALKER_FIRE_TIMER), row == MAIN_A ? 60 : 0) << hex(row);
        EXPECT_EQ(played(res), row == MAIN_A ? std::vector<uint8_t>{SOUND_FIRE} : std::vector<uint8_t>{}) << hex(row);
    }
}

// The fire sound comes before the frame's draws in the game; a draw that declines
// (here the fire behaviour's frame, unwritten ROM: a grid of 65536 x 65536 cells)
// must find nothing sent.
TEST_F(Walkers, AFireFrameWhoseDrawDeclinesSendsNoSound) {
    constexpr uint32_t NO_FRAME = 0x0E3000;
    // Each degree maps to offset 0, so the one pointer written at the start of the fire table is
    // the one that gets used.
    rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t) { return uint16_t(0); });
    hm.poke_rom32(RECS_A.fire, FIRE_BEHAVIOURS);
    put_behaviour(hm, FIRE_BEHAVIOURS, {{5, 0x30, NO_FRAME, part(5)}}, 0);
    put_walker(walker(MAIN_A, 2).parent(0x01000000).speed(256).aux(1));
    hm.put16(WORK + WALKER_AIM_TIMER, 10);
    EXPECT_TRUE(declined_clean(call(MAIN_A)));
}

TEST_F(Walkers, FiringFramesSpawnShotsAtThePartRecordsOffsets) {
    // Byte 11 of a part record is its fire byte. Nonzero, it makes a firing walker spawn a shot on
    // a frame that shows this part.
    hm.poke_rom8(part(4) + 11, 1);
    for (const uint32_t row : {MAIN_A, MAIN_B}) {
        pool_all_free(hm);
        // A reused slot keeps its old contents, so this value is planted after the pool is freed,
        // in the slot the shot will get. MAIN_B's shot clears the high word and leaves 0xABCD,
        // while MAIN_A's leaves the long as it was.
        hm.put32(obj_addr(9, 0) + 16, 0x1234ABCD);  // what the shot's record held
        put_walker(walker(row, 3).fire_point(part(4)).behaviour_timer(5).base_colour(0x21));
        hm.put32(WORK + WALKER_LAST_PART_RECORD, part(4));
        // MAIN_A needs a running fire timer, or the firing would end before its shot. MAIN_B ends
        // with its behaviour, which the timer of 5 keeps playing.
        hm.put16(WORK + WALKER_FIRE_TIMER, 20);
        ASSERT_TRUE(call(row).done());
        const std::vector<uint32_t> shots = live(9, row == MAIN_A ? 0x0D936A : 0x0D9092);
        ASSERT_EQ(shots.size(), 1u) << hex(row);
        const GameObj s = obj(shots[0]);
        EXPECT_EQ(s.pixel_x(), 120 + 7 + 4) << hex(row);
        EXPECT_EQ(s.pixel_y(), 100 - 9 - 4) << hex(row);
        EXPECT_EQ(s.heading() >> 16, 204) << hex(row);
        EXPECT_EQ(s.frame(), row == MAIN_B ? 0x0000ABCDu : 0x1234ABCDu) << hex(row) << ": only the high word is cleared";
        EXPECT_EQ(me().base_colour(), row == MAIN_A ? 0 : 0x21) << hex(row) << ": the fired colour lasts the frame";
        EXPECT_EQ(sub(me()), 3) << hex(row);
    }
    // The fire timer running out ends the firing of 0x0FB584 before its shot.
    pool_all_free(hm);
    put_walker(walker(MAIN_A, 3).fire_point(part(4)));
    // The last count runs out in this frame, and the timer is checked before the shot, so no shot
    // appears although part 4 has its fire byte set.
    hm.put16(WORK + WALKER_FIRE_TIMER, 1);
    ASSERT_TRUE(call(MAIN_A).done());
    EXPECT_EQ(sub(me()), 0);
    EXPECT_TRUE(live(9, 0x0D936A).empty());
    // 0x0FCC4C ends its firing when its behaviour holds, before the shot.
    put_behaviour(hm, 0x0E3100, {{1, 0x30, frame(4), part(4)}});  // then a hold
    // The behaviour's entry has one frame left, so this call steps onto the hold and sends the
    // walker back to deciding.
    put_walker(walker(MAIN_B, 3).fire_point(part(4)).behaviour(0x0E3100).behaviour_timer(1));
    hm.put32(WORK + WALKER_LAST_PART_RECORD, part(4));
    ASSERT_TRUE(call(MAIN_B).done());
    EXPECT_EQ(sub(me()), 0);
    EXPECT_TRUE(live(9, 0x0D9092).empty());
    // A part record without the fire byte fires nothing.
    for (const uint32_t row : {MAIN_A, MAIN_B}) {
        // Part 5 has no fire byte, so the walker stays in its firing sub-state and nothing is
        // added to group 9.
        put_walker(walker(row, 3).fire_point(part(5)).behaviour_timer(5));
        hm.put32(WORK + WALKER_LAST_PART_RECORD, part(5));
        hm.put16(WORK + WALKER_FIRE_TIMER, 20);
        ASSERT_TRUE(call(row).done()) << hex(row);
        EXPECT_EQ(sub(me()), 3) << hex(row);
        EXPECT_TRUE(live(9, 0x0D936A).empty() && live(9, 0x0D9092).empty()) << hex(row);
    }
}

TEST_F(Walkers, KilledClearedOrOffScreenTheWalkerEnds) {
    struct Case {
        const char* what;
        int32_t hp;
        bool clear_all;
        int16_t x;
        uint32_t points;
        bool blast;
    } cases[] = {
        {"killed", 0, false, 120, 400, true},
        {"clear-all", fix(3), true, 120, 0, true},
        {"off screen", fix(3), false, -200, 0, false},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // What the explosion's record held: only its two words are cleared.
        hm.put32(obj_addr(3, 0) + 88, 0xDEADBEEF);
        // Both longs are planted in the slot the explosion will take. It clears the high word of
        // each, so 0xDEADBEEF must become 0x0000BEEF.
        hm.put32(obj_addr(3, 0) + 96, 0xCAFEF00D);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        // The hit partner names the player who gets the 400 points, here player 0, whose score is
        // set back to 0 for each case.
        put_walker(walker(MAIN_A, 0, k.x).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(call(MAIN_A).done()) << k.what;
        EXPECT_EQ(me().handler(), OBJ_DYING1) << k.what;
        EXPECT_EQ(score(0), k.points) << k.what;
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u) << k.what;
        if (k.blast) {
            // The explosion is placed 16 right of and 16 below the walker's position.
            EXPECT_EQ(obj(blasts[0]).x(), fix(k.x + 16)) << k.what;
            EXPECT_EQ(obj(blasts[0]).y(), fix(116)) << k.what;
            EXPECT_EQ(hm.ram32(blasts[0] + 88), 0x0000BEEFu) << k.what;
            EXPECT_EQ(hm.ram32(blasts[0] + 96), 0x0000F00Du) << k.what;
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);

    // The open vortex pays the scoring player and takes the walker in its colour.
    pool_all_free(hm);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    put_walker(walker(MAIN_A, 0, 284).colour(0x11).base_colour(0x5A));
    // The score is compared with its value before the call, so this check doesn't depend on what
    // the cases above have paid.
    const uint32_t before = score(1);
    ASSERT_TRUE(call(MAIN_A).done());
    EXPECT_EQ(score(1), before + 400);
    EXPECT_EQ(me().colour(), 0x5A);
    EXPECT_NE(me().handler(), MAIN_A);
    EXPECT_TRUE(live(3, EXPL_STATE_SMALL_BURST_SCROLLED).empty());
    // Under the clear-all flag too, and it ends at once.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    put_walker(walker(MAIN_A, 0, 284).colour(0x11).base_colour(0x5A));
    ASSERT_TRUE(call(MAIN_A).done());
    EXPECT_EQ(me().colour(), 0x5A);
    EXPECT_EQ(me().handler(), OBJ_DYING1);
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
}

// Both walkers follow the scroll on both axes and flash while hit.
TEST_F(Walkers, TheWalkersFollowTheScrollAndFlashWhileHit) {
    for (const uint32_t row : {MAIN_A, MAIN_B}) {
        SCOPED_TRACE(hex(row));
        // The scroll is 1.5 pixels across and 3 down, and both are subtracted from the position.
        // Sub-state 1 has no probe depth, so terrain following adds nothing to y.
        hm.put32(RAM_SCROLL_VEL, 0x00018000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00030000);
        put_walker(walker(row, 1));
        ASSERT_TRUE(call(row).done());
        EXPECT_EQ(me().pos_x(), fix(120) - 0x00018000);
        EXPECT_EQ(me().pos_y(), fix(100) - 0x00030000);
        // The scroll is stopped again so that the flash check runs on a walker that stands still.
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        expect_hit_flash(hm, [this](uint32_t r, uint32_t) { return call(r); }, row, 5, 0,
                         walker(row, 1).base_colour(0x2C));
    }
}

// With groups 3 and 9 full, the explosion and the shots go to groups 4 and 10.
TEST_F(Walkers, ExplosionsAndShotsSpillIntoTheNextGroup) {
    hm.poke_rom8(part(4) + 11, 1);
    for (const uint32_t row : {MAIN_A, MAIN_B}) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        // Filling comes after the pool is freed and before the walker is placed; with group 3 full
        // the explosion has to look in group 4.
        fill_group(3);
        put_walker(walker(row, 0).hp(0));
        ASSERT_TRUE(call(row).done());
        ASSERT_EQ(live(4, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);
        EXPECT_EQ(obj(live(4, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).x(), fix(136));

        pool_all_free(hm);
        // The pool was freed again, so group 3 is empty here and group 9 is the full one. The shot
        // must keep its usual offset in group 10.
        fill_group(9);
        put_walker(walker(row, 3).fire_point(part(4)).behaviour_timer(5));
        hm.put32(WORK + WALKER_LAST_PART_RECORD, part(4));
        hm.put16(WORK + WALKER_FIRE_TIMER, 20);
        ASSERT_TRUE(call(row).done());
        const std::vector<uint32_t> shots = live(10, row == MAIN_A ? 0x0D936A : 0x0D9092);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(obj(shots[0]).pixel_x(), 120 + 7 + 4);
    }
}

// A part record new since the last frame moves the walker by its x shift, once.
TEST_F(Walkers, ANewPartRecordShiftsTheWalkerOnce) {
    // The shift is the first, signed word of a part record. With -5 the walker goes from 120 to
    // 115 when part 6 is new, and stays at 120 when it was already the last one.
    hm.poke_rom16(part(6), uint16_t(-5));
    struct Case {
        uint32_t last;
        int16_t x_after;
    } cases[] = {{part(1), 115}, {part(6), 120}};
    for (const Case& k : cases) {
        put_walker(walker(MAIN_A, 4).fire_point(part(6)));
        // This must follow put_walker, which sets the last part record equal to the current one
        // and would hide the change.
        hm.put32(WORK + WALKER_LAST_PART_RECORD, k.last);
        ASSERT_TRUE(call(MAIN_A).done());
        EXPECT_EQ(me().pixel_x(), k.x_after) << hex(k.last);
        EXPECT_EQ(me().pos_x(), fix(k.x_after)) << hex(k.last);
        EXPECT_EQ(hm.ram32(WORK + WALKER_LAST_PART_RECORD), part(6));
    }
}

// With the step bit set its script's next instruction is decoded, and the bit cleared.
TEST_F(Walkers, AFinishedScriptStepFetchesTheNextOne) {
    constexpr uint32_t SCRIPT = 0x0E2100;
    put_script(hm, SCRIPT, {{OP_WAIT, frames_operand(9)}});
    struct Case {
        uint8_t flags;
        uint32_t script_after;
        uint32_t count_after;
    } cases[] = {{0x12, SCRIPT + 6, 8}, {0x10, SCRIPT, 3999}};  // the wait of 9 already stepped once
    for (const Case& k : cases) {
        put_walker(walker(MAIN_A, 4).flags(k.flags).script(SCRIPT));
        ASSERT_TRUE(call(MAIN_A).done());
        EXPECT_EQ(me().flags(), 0x10) << hex(k.flags);
        EXPECT_EQ(me().script(), k.script_after) << hex(k.flags);
        EXPECT_EQ(uint32_t(me().move_count()), k.count_after) << hex(k.flags);
    }
}

TEST_F(Walkers, ArmingOnScreenRebuildsTheFlagsAndLosesTheStepBit) {
    // Waiting at x 120 arms: only the off-screen check bit is left, so the
    // script is not decoded again this frame.
    put_walker(walker(MAIN_A, 4).flags(0x80).script(0x0E2000));
    const RowResult r = call(MAIN_A);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(me().flags(), 0x10);
    EXPECT_EQ(me().script(), 0x0E2000u);
    EXPECT_EQ(me().handler(), MAIN_A);
    // Still waiting at x -70 it neither arms nor is flagged off screen.
    put_walker(walker(MAIN_A, 4, -70).flags(0x80));
    ASSERT_TRUE(call(MAIN_A).done());
    EXPECT_EQ(me().flags(), 0x80);
    EXPECT_EQ(me().handler(), MAIN_A);
}

}  // namespace
