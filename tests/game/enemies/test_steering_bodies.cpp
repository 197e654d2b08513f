// The steering bodies of the multi-part enemies and the chain segments, each
// called through its row: the model body's frame step by step, the sister
// bodies where they differ, the dying waits, the chain with its links,
// easing and whole relay, and the rank-scaled period test.
#include <tuple>
#include <utility>
#include <vector>

#include "game/core/obj_common.h"
#include "game/enemies/stage_enemies_3/obj_1138BC.h"
#include "game/enemies/stage_enemies_3/obj_113ED0.h"
#include "game/enemies/stage_enemies_3/obj_11464E.h"
#include "game/enemies/stage_enemies_3/obj_114E0E.h"
#include "game/enemies/stage_enemies_3/obj_115092.h"
#include "game/enemies/stage_enemies_3/obj_115B3E.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "game/flow/obj_118CF6.h"
#include "game/objects/enemy_bullet.h"
#include "tests/game/enemies/multipart_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// These handler addresses play two parts here: the value put in an object's state word, and the
// row that is run. A row is picked by the address passed to the run, not by the state word in the
// record, so the two can be set apart on purpose.
constexpr uint32_t CHAIN_START = 0x115092;
constexpr uint32_t SEGMENT_START = 0x115334;
constexpr uint32_t CAPTURED_FADE_RECORD = 0x1156B2;
// Sixteen long entries, picked by the top four bits of the chain body's angle word. The high half
// of an entry goes to the part's F_PART_DX and the low half to its F_PART_DY.
constexpr uint32_t PART_OFFSETS = 0x115786;

// Fields.
constexpr uint32_t FIRE_READY = 34, SEGMENTS = 34, TARGET_OBJ = 58, NEWEST = 72, THRUST = 34;
// Offsets into the object record are shared between kinds of object, so a name holds for its own
// kind alone. Offset 34 is the fire-ready byte of a body, the thrust word of the accelerating
// body, the count in the chain body and the index in a segment. Offset 72 is the newest segment in
// the chain body but the outward link in a segment.
constexpr uint32_t SEG_FRAMES = 12, SEG_INDEX = 34, SEG_TOWARD = 68, SEG_AWAY = 72;

// The move reads the sine table by the whole angle word: 0x0102 takes its
// cosine past the table's 320 entries, from a value put there.
constexpr uint32_t PAST_TABLE = 0x0142;
// Negative on purpose: if the angle 0x0102 were cut to its low byte, the cosine would be that of
// 2, close to the largest positive value, and the body would move right instead of left.
constexpr int16_t PAST_TABLE_VALUE = -0x1357;
// The expected side of the position checks. It has to know the poked word, since sin_entry covers
// the table proper.
int32_t sine_word(uint32_t i) { return i == PAST_TABLE ? PAST_TABLE_VALUE : sin_entry(i); }
// A turn has 256 steps, so the cosine is the sine 64 entries further on. Byte angles therefore
// reach index 255 + 64 = 319, the last of the 320 entries.
int32_t cos_of(uint32_t a) { return sine_word(a + 64); }
int32_t sin_of(uint32_t a) { return sine_word(a); }
// Keeps the low word of a draw. A draw is the new seed with its halves swapped, so this word is
// the seed's upper half, which is why the seed searches below look at s >> 16.
uint16_t hi(uint32_t draw) { return uint16_t(draw); }

// Sets the stage for one frame of one body. body() builds a record, put_body() places it in group
// 5 slot 0 with a live object in group 3 slot 0 for it to hold, and run() calls a single row on
// it. The short readers then look at the record that the row left behind.
class SteeringBodies : public MultipartTest {
protected:
    // The slot that put_body() fills, so the link that body() sets points at a live object whose
    // freeing can be seen.
    static constexpr uint32_t HELD = obj_addr(3, 0);

    // Table entries are words, hence twice the index. The poke is made once for the fixture,
    // because the value lies outside the entries that byte angles use.
    SteeringBodies() { hm.poke_rom16(ROM_SINE + 2 * PAST_TABLE, uint16_t(PAST_TABLE_VALUE)); }

    // A body in `state` at pixel (x, y) with the byte angle `angle`, speed
    // `speed` and a part held in +8 (group 3 slot 0).
    GameObj body(uint32_t state, int16_t x, int16_t y, uint16_t angle = 0, int16_t speed = 4) {
        // The two colours differ so that a return to the base colour, 0x12, can be told from the
        // colour the body came in with, 0x40.
        GameObj o =
            body_at(x, y, 0, fix(50), state).angle(angle).speed(speed).parent(HELD).colour(0x40).base_colour(0x12);
        o.hit_by(0).put<uint8_t>(F_FIRE, 0);
        o.put<uint8_t>(FIRE_READY, 0);
        // The default target lies 100 pixels to the right at the same height, so it is seen along
        // angle 0. A body at angle 0 is then exactly on its heading, the case where the turn still
        // goes up.
        o.put<uint16_t>(F_TARGET_X, uint16_t(x + 100));
        o.put<uint16_t>(F_TARGET_Y, uint16_t(y));
        // Far enough from its end that one frame never runs it out: a body that counts it down
        // shows 49, one that does not shows 50. Tests of the expiry set their own value.
        return o.timer(50);
    }
    // Places the body and the object it holds afresh, so a loop may call it for each case even
    // after a row has freed the held object. The handler 0x123456 is a mere filler that marks the
    // slot as taken. A status or a raw byte that a test needs has to be set after this call, since
    // the body's record is written here.
    uint32_t put_body(const GameObj& o) {
        put_obj(hm, 3, 0, GameObj{}.handler(0x123456));
        return put_obj(hm, 5, 0, o);
    }
    // The row is named by the argument and the body's own state word is not consulted, so a test
    // can run a row on a body whose state word says something else.
    RowResult run(uint32_t state) { return run_obj(state, BODY); }
    GameObj b() const { return obj(BODY); }
    uint16_t w(uint32_t off) const { return hm.ram16(BODY + off); }
    uint8_t fire() const { return hm.ram8(BODY + F_FIRE); }
    uint32_t score(uint32_t n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
};

TEST_F(SteeringBodies, RowsOfTheBodiesAndSegments) {
    // The list holds the rows that are run in this file. The captured states, and the dying states
    // of the stage-table, accelerating and second-weapon bodies, appear further down as the state
    // a body must end in, without being run.
    expect_obj_rows({MODEL_STATE_TICK, MODEL_STATE_DYING, MODEL_STATE_FREE, BODY_STATE_STAGE_TABLE, TABLE_BODY_STATE_LEAVING, HEIGHT_STATE_TICK, HEIGHT_STATE_DYING, HEIGHT_STATE_FREE,
                     THRUSTER_STATE_TICK, THRUSTER_STATE_FREE, CHAIN_START, CHAIN_STATE_SET_UP, CHAIN_STATE_TICK, CHAIN_STATE_DYING, CHAIN_STATE_FREE, SEGMENT_START,
                     CHAIN_STATE_SEGMENT_TICK, SECOND_BODY_STATE_TICK, SECOND_BODY_STATE_FREED},
                    9);
}

// ---- what every body does first ---------------------------------------------------------

// All stage enemies told to end, or the hit points gone, end the body; hit
// points at 0 win over an exit due in the same frame.
TEST_F(SteeringBodies, EveryBodyEndsIntoItsDyingState) {
    const struct {
        uint32_t state, dying;
    } bodies[] = {{MODEL_STATE_TICK, MODEL_STATE_DYING}, {BODY_STATE_STAGE_TABLE, TABLE_BODY_STATE_DYING}, {HEIGHT_STATE_TICK, HEIGHT_STATE_DYING},
                  {THRUSTER_STATE_TICK, THRUSTER_STATE_DYING}, {CHAIN_STATE_TICK, CHAIN_STATE_DYING}, {SECOND_BODY_STATE_TICK, SECOND_BODY_STATE_DYING}};
    // The limits of both conditions: a hit point value of 1 is the smallest fraction above zero
    // and still lives, while 0 and below end the body. In the flags, 0x20 alone ends it and 0xDF,
    // which is every other bit, does not.
    const struct {
        int32_t hp;
        uint8_t flags;
        bool ends;
    } cases[] = {{fix(1), 0, false}, {1, 0, false}, {0, 0, true}, {-fix(3), 0, true}, {fix(40), 0x20, true},
                 {fix(40), 0xDF, false}};
    for (const auto& k : bodies)
        for (const auto& c : cases) {
            hm.put8(RAM_GAME_FLAGS, c.flags);
            // At x 430 with one steering frame left, the bodies whose exit lies at 420 would leave
            // on this very frame. The dying state must win, so the ending has to be decided before
            // the exit.
            GameObj o = body(k.state, 430, 100).hp(c.hp);
            o.put<uint16_t>(F_STEER, 1);
            o.put<uint8_t>(F_FIRE, 5);
            put_body(o);
            ASSERT_TRUE(run(k.state).done());
            EXPECT_EQ(b().handler() == k.dying, c.ends) << hex(k.state) << " " << c.hp;
            if (!c.ends) continue;
            EXPECT_EQ(b().colour(), 0x12);
            EXPECT_EQ(status(), MP_DYING);
            EXPECT_EQ(b().timer(), 120);
            // The stage-table body uses this byte as its gun count and clears it on ending. The
            // others leave the 5 put there above as it was.
            EXPECT_EQ(fire(), k.state == BODY_STATE_STAGE_TABLE ? 0 : 5) << hex(k.state);
            EXPECT_EQ(w(F_TARGET_X), 530) << "the fire byte alone is cleared";
            EXPECT_EQ(b().x(), fix(430)) << "no move";
        }
}

TEST_F(SteeringBodies, EveryBodyHandsOverToItsCapturedState) {
    // Each body comes in at speed 4, so the 6 expected of the height follower and the accelerating
    // body shows that their handover sets a speed of its own.
    const struct {
        uint32_t state, captured;
        int16_t speed;
    } bodies[] = {{MODEL_STATE_TICK, MODEL_STATE_CAPTURED, 4}, {BODY_STATE_STAGE_TABLE, TABLE_BODY_STATE_CAPTURED, 4}, {HEIGHT_STATE_TICK, HEIGHT_STATE_CAPTURED, 6},
                  {THRUSTER_STATE_TICK, THRUSTER_STATE_CAPTURED, 6}, {CHAIN_STATE_TICK, CHAIN_STATE_CAPTURED, 4}, {SECOND_BODY_STATE_TICK, SECOND_BODY_STATE_CAPTURED, 4}};
    for (const auto& k : bodies) {
        // The handover of some bodies spawns objects. Emptying the pool first keeps the helpers of
        // one case from taking up slots in the next.
        pool_all_free(hm);
        put_body(body(k.state, 100, 100).hit_partner(PLAYER_RECS[1]));
        // The lost core is raised together with the capture to show that the capture is looked at
        // first: a body without its core is still handed over.
        set_status(MP_CAPTURED | MP_CORE_LOST);
        ASSERT_TRUE(run(k.state).done());
        EXPECT_EQ(b().handler(), k.captured) << hex(k.state);
        EXPECT_EQ(b().timer(), 1200);
        EXPECT_EQ(b().colour(), 0x12);
        EXPECT_EQ(b().speed(), k.speed) << hex(k.state);
        EXPECT_EQ(b().x(), fix(100));
    }
    // The chain body frees its part, holds a fade of its own in its place and
    // hands the capturing player a helper; the other one hands its helper over.
    pool_all_free(hm);
    // The part is moved to slot 5 here so that it cannot be mistaken for what the handover spawns.
    // Slot 0, which put_body() fills, is released on the next line. The fade then takes slot 0 and
    // the helper slot 1, while slot 5 must end up free.
    put_body(body(CHAIN_STATE_TICK, 100, 100).hit_partner(PLAYER_RECS[1]).parent(obj_addr(3, 5)));
    obj_set_free(hm, 3, 0, true);
    put_obj(hm, 3, 5, GameObj{}.handler(0x123456));
    set_status(MP_CAPTURED);
    ASSERT_TRUE(run(CHAIN_STATE_TICK).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 5)) << "its part freed";
    // The link that named the part now names the fade, so later code that frees what the body
    // holds will free the fade.
    EXPECT_EQ(b().parent(), obj_addr(3, 0));
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), FADE_STATE_START_D) << "in the first free part record";
    EXPECT_EQ(obj(obj_addr(3, 0)).param(), CAPTURED_FADE_RECORD);
    EXPECT_EQ(obj(obj_addr(3, 1)).handler(), CHAIN_STATE_CAPTURED_HELPER);
    // The two helpers are linked the opposite way round: this one has the body as its parent and
    // the player in its parameter, while the helper of the second-weapon body has the player as
    // its parent and a parameter of 0.
    EXPECT_EQ(obj(obj_addr(3, 1)).param(), PLAYER_RECS[1]);
    EXPECT_EQ(obj(obj_addr(3, 1)).parent(), BODY);
    pool_all_free(hm);
    put_body(body(SECOND_BODY_STATE_TICK, 100, 100).hit_partner(PLAYER_RECS[1]));
    set_status(MP_CAPTURED);
    ASSERT_TRUE(run(SECOND_BODY_STATE_TICK).done());
    // Slot 1 and not slot 0, because this body keeps its part, which still sits in slot 0.
    EXPECT_EQ(obj(obj_addr(3, 1)).handler(), SECOND_BODY_STATE_CAPTURED_HELPER);
    EXPECT_EQ(obj(obj_addr(3, 1)).parent(), PLAYER_RECS[1]);
    EXPECT_EQ(obj(obj_addr(3, 1)).param(), 0u);

    // With group 3 full the fade and the helpers take group 4.
    pool_all_free(hm);
    // The part has to live in group 4 for this case. In group 3, freeing it would open a slot in
    // the group that is meant to be full, and the fade would go there.
    put_body(body(CHAIN_STATE_TICK, 100, 100).hit_partner(PLAYER_RECS[1]).parent(obj_addr(4, 5)));
    put_obj(hm, 4, 5, GameObj{}.handler(0x123456));
    fill_group(3);
    set_status(MP_CAPTURED);
    ASSERT_TRUE(run(CHAIN_STATE_TICK).done());
    EXPECT_EQ(b().parent(), obj_addr(4, 0));
    EXPECT_EQ(obj(obj_addr(4, 0)).handler(), FADE_STATE_START_D);
    EXPECT_EQ(obj(obj_addr(4, 1)).handler(), CHAIN_STATE_CAPTURED_HELPER);
    EXPECT_FALSE(obj_is_free(hm, 4, 1));
    pool_all_free(hm);
    put_body(body(SECOND_BODY_STATE_TICK, 100, 100).hit_partner(PLAYER_RECS[1]));
    fill_group(3);
    set_status(MP_CAPTURED);
    ASSERT_TRUE(run(SECOND_BODY_STATE_TICK).done());
    EXPECT_EQ(live(4, SECOND_BODY_STATE_CAPTURED_HELPER).size(), 1u);
}

// ---- the model body ----------------------------------------------------------------------

// It turns its angle by 3 toward its target point (up when the target lies
// just behind it, and up when it is straight ahead), moves along it and
// sheds speed down to 6.
TEST_F(SteeringBodies, ModelTurnsTowardItsTargetMovesAndSlows) {
    // Shortest-way turning with the tie cases. From 48 a target along 0 gives 45 and one along 64
    // gives 51. From 1 a target along 192 gives 0xFE, going down through zero. The speed drops by
    // 1 when above 6 and is otherwise left alone, so 4 and -3 stay.
    const struct {
        int16_t tx, ty;
        uint16_t angle, turned;
        int16_t speed, slowed;
    } cases[] = {
        {300, 100, 48, 45, 9, 8},        // target along 0
        {200, 300, 48, 51, 7, 6},        // along 64
        {200, 100, 0, 3, 6, 6},          // straight ahead: still up
        {200, 100, 255, 0x0102, 4, 4},   // the low byte wraps and carries no further; the move reads by the word
        {100, 100, 0, 0xFD, 20, 19},     // right behind (128 off): down
        {100, 100, 144, 141, 7, 6},      // along 128
        {200, -100, 1, 0xFE, -3, -3},    // along 192
    };
    for (const auto& k : cases) {
        GameObj o = body(MODEL_STATE_TICK, 200, 100, k.angle, k.speed);
        o.put<uint16_t>(F_TARGET_X, uint16_t(k.tx));
        o.put<uint16_t>(F_TARGET_Y, uint16_t(k.ty));
        // The high byte of 1 makes a carry visible: 0x01FF plus 3 in the low byte gives 0x0102,
        // while an addition on the whole word would give 0x0202.
        if (k.angle == 255) o.angle(0x01FF);
        put_body(o);
        ASSERT_TRUE(run(MODEL_STATE_TICK).done());
        EXPECT_EQ(b().angle(), k.turned) << k.tx << "," << k.ty << " " << k.angle;
        // The order shows in the result: the turn comes first, the move then uses the new angle
        // with the old speed, and the speed is shed last. A body coming in at 9 moves by 9 and is
        // left with 8.
        EXPECT_EQ(b().x(), fix(200) + k.speed * cos_of(k.turned)) << k.tx << "," << k.ty;
        EXPECT_EQ(b().y(), fix(100) + k.speed * sin_of(k.turned));
        EXPECT_EQ(b().speed(), k.slowed);
        EXPECT_EQ(w(F_STEER), 899);
        EXPECT_EQ(b().handler(), MODEL_STATE_TICK);
    }
}

// Once its steering time is over it heads up and to the right (240) and
// leaves past x 420, freeing the object it holds.
TEST_F(SteeringBodies, ModelLeavesToTheRightOnceItsSteeringTimeIsOver) {
    // The steering count of 1 drops to 0 in this frame, which ends the steering. The exit is taken
    // in place of the move, so at 420 the position is unchanged.
    for (const int16_t x : {419, 420}) {
        GameObj o = body(MODEL_STATE_TICK, x, 100, 236, 4);
        o.put<uint16_t>(F_STEER, 1);
        put_body(o);
        ASSERT_TRUE(run(MODEL_STATE_TICK).done());
        if (x == 419) {
            EXPECT_EQ(b().angle(), 239) << "toward 240";
            EXPECT_EQ(b().handler(), MODEL_STATE_TICK);
            EXPECT_FALSE(obj_is_free(hm, 3, 0));
        } else {
            EXPECT_EQ(status(), MP_GONE);
            EXPECT_EQ(b().handler(), MODEL_STATE_FREE);
            EXPECT_TRUE(obj_is_free(hm, 3, 0)) << "the held object";
            EXPECT_EQ(b().x(), fix(420));
        }
    }
    // A steering time read at -32768 has not run out: past x 420 it still
    // turns toward its target, with 32767 frames to go.
    {
        GameObj o = body(MODEL_STATE_TICK, 420, 100, 236, 4);
        // The count is judged after the subtraction, as a signed word: 0x8000 less 1 is 0x7FFF,
        // which is positive, so the body goes on steering.
        o.put<uint16_t>(F_STEER, 0x8000);
        o.put<uint16_t>(F_TARGET_X, 500);
        o.put<uint16_t>(F_TARGET_Y, 100);
        put_body(o);
        ASSERT_TRUE(run(MODEL_STATE_TICK).done());
        EXPECT_EQ(b().angle(), 236 + 3) << "toward its target along 0";
        EXPECT_EQ(w(F_STEER), 0x7FFF);
        EXPECT_EQ(b().handler(), MODEL_STATE_TICK);
        EXPECT_FALSE(obj_is_free(hm, 3, 0));
    }
    // A held object that was never spawned frees nothing.
    GameObj o = body(MODEL_STATE_TICK, 420, 100).parent(OBJ_NONE);
    o.put<uint16_t>(F_STEER, 1);
    put_body(o);
    const RowResult r = run(MODEL_STATE_TICK);
    ASSERT_TRUE(r.done());
    // The writes stay inside the body's own record. The free bits lie outside it, so this shows
    // that no slot was released.
    EXPECT_TRUE(writes_only(r, {{BODY, BODY + tq_test::OBJ_SIZE - 1}}));
}

// While steering and once its first fire cycle is over it asks for fire on
// the frames of its rank-scaled period; near the top rank on every frame.
TEST_F(SteeringBodies, ModelFiresOnItsRankScaledPeriod) {
    // The period is 40 x (384 - rank) / 256, rounded down, with 0 taken as 1. Rank 128 gives 40
    // and rank 0 gives 60. Rank 371 gives 2, so frame 2 fires and 41 does not. Rank 377 gives 1,
    // and 378 gives 0, which counts as 1. A steering count of 1 reaches 0 in this frame and stops
    // the fire, while 2 still allows it.
    const struct {
        uint16_t rank, frame;
        uint8_t ready;
        uint16_t steer;
        bool fires;
    } cases[] = {
        {128, 40, 0xFF, 900, true}, {128, 41, 0xFF, 900, false}, {128, 80, 0xFF, 900, true},
        {128, 40, 0, 900, false},   {128, 40, 0xFF, 1, false},   {128, 40, 0xFF, 2, true},
        {378, 41, 0xFF, 900, true}, {384, 41, 0xFF, 900, true},  {377, 41, 0xFF, 900, true},
        {371, 41, 0xFF, 900, false}, {371, 2, 0xFF, 900, true},  {0, 60, 0xFF, 900, true},
        {0, 30, 0xFF, 900, false},
    };
    for (const auto& k : cases) {
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        GameObj o = body(MODEL_STATE_TICK, 200, 100);
        o.put<uint8_t>(FIRE_READY, k.ready);
        o.put<uint16_t>(F_STEER, k.steer);
        // A bit set beforehand shows that the request is added to the byte: 0x40 becomes 0x41 when
        // the body fires and stays 0x40 when it does not.
        o.put<uint8_t>(F_FIRE, 0x40);
        put_body(o);
        ASSERT_TRUE(run(MODEL_STATE_TICK).done());
        EXPECT_EQ(fire(), k.fires ? 0x41 : 0x40) << k.rank << " " << k.frame << " " << int(k.ready) << " " << k.steer;
    }
}

// Every 100 frames its target point moves and its fire cycle is ready.
TEST_F(SteeringBodies, ModelRetargetsWhenItsTimerRunsOut) {
    // Two draws with the bit above each mask set.
    const uint32_t wide = seed_main_for(
        [](uint32_t s) { return (s >> 16 & 0x1F) << 8 | (step_main(s) >> 16 & 0x7F); }, 0x13 << 8 | 0x45);
    // The timer has run out when the word after the subtraction is zero or negative. So 1, 0 and
    // 0xFFFF expire, 2 does not, and 0x8000 wraps to 0x7FFF and counts as still running.
    for (const uint16_t timer : {2, 1, 0, 0xFFFF, 0x8000}) {
        SCOPED_TRACE(timer);
        hm.put32(RAM_RNG_SEED, wide);
        const uint32_t seed = hm.ram32(RAM_RNG_SEED);
        put_body(body(MODEL_STATE_TICK, 200, 100).timer(timer));
        ASSERT_TRUE(run(MODEL_STATE_TICK).done());
        if (timer == 2 || timer == 0x8000) {
            EXPECT_EQ(b().timer(), timer - 1);
            EXPECT_EQ(hm.ram8(BODY + FIRE_READY), 0);
            // A frame that does not retarget takes no draw. The seed is shared, so a draw too many
            // would change the numbers that come after it.
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
            continue;
        }
        const std::vector<uint32_t> d = draws(seed, 2);
        EXPECT_EQ(b().timer(), 100);
        EXPECT_EQ(hm.ram8(BODY + FIRE_READY), 0xFF);
        // With the chosen seed the low bits of the two draws are 0x13 and 0x45. The masks leave 3
        // and 5, so the target is (233, 85). A mask one bit wider would give 249 and 149.
        EXPECT_EQ(w(F_TARGET_X), 230 + (hi(d[0]) & 15));
        EXPECT_EQ(w(F_TARGET_Y), 80 + (hi(d[1]) & 63));
    }
}

// The open vortex moves the body once more, at a random speed of -5..10
// along 88 more than its angle from the screen centre, and keeps its speed.
TEST_F(SteeringBodies, VortexPullsTheBodyInsideTheScreen) {
    // The values stand on both sides of each limit: -10 and 284 are still pulled, -11 and 285 are
    // not. The height of 116 is level with the centre the pull is measured from, so the angle from
    // it is exactly 0 or 128.
    for (const int16_t x : {-11, -10, 200, 284, 285}) {
        hm.put8(RAM_BOMB_STATE, 0x02);
        GameObj o = body(MODEL_STATE_TICK, x, 116, 0, 4);
        o.put<uint16_t>(F_TARGET_X, uint16_t(x + 100));  // steering along 0: x + 1 pixel
        put_body(o);
        // The draw ends in 0x12, of which the mask of 15 keeps 2, so the pull's speed is 2 - 5 =
        // -3. If bit 4 were let through it would be 13.
        hm.put32(RAM_RNG_SEED, seed_main_for([](uint32_t s) { return s >> 16 & 0x1F; }, 0x12));  // bit 4 set
        const uint32_t seed = hm.ram32(RAM_RNG_SEED);
        ASSERT_TRUE(run(MODEL_STATE_TICK).done());
        // The ordinary steering step: the target lies dead ahead along 0, so the angle goes up to
        // 3 before the move.
        const int32_t steered = fix(x) + 4 * cos_of(3);
        EXPECT_EQ(b().speed(), 4);
        if (x < -10 || x > 284) {
            EXPECT_EQ(b().x(), steered) << x;
            // Outside the range no draw is made at all, as opposed to one being made and thrown
            // away.
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
            continue;
        }
        const int32_t s = int32_t(hi(draws(seed, 1)[0]) & 15) - 5;
        // For a body right of x 160 the pull runs along 0 + 88, for one left of it along 128 + 88
        // = 216. As 88 is past the quarter turn of 64, a positive speed leads partly back toward
        // the centre and partly around it, and a negative one leads outward.
        const uint32_t a = (x > 160 ? 0 : 128) + 88;
        EXPECT_EQ(b().x(), steered + s * cos_of(a)) << x;
        EXPECT_EQ(b().y(), fix(116) + 4 * sin_of(3) + s * sin_of(a)) << x;
    }
}

// Every body that still has its core takes the same pull after its own move:
// the frame with the vortex open differs from the frame without it by the
// pull alone, drawn last.
TEST_F(SteeringBodies, EveryBodyWithItsCoreIsPulledTowardTheVortex) {
    // Frame 1 is not a multiple of 128, so the stage-table body does not move its target in this
    // frame.
    hm.put16(RAM_GAME_FRAME, 1);
    for (const uint32_t state : {MODEL_STATE_TICK, BODY_STATE_STAGE_TABLE, HEIGHT_STATE_TICK, THRUSTER_STATE_TICK, CHAIN_STATE_TICK, SECOND_BODY_STATE_TICK}) {
        SCOPED_TRACE(hex(state));
        int32_t x[2] = {}, y[2] = {};
        uint32_t seed_without = 0;
        for (const bool vortex : {false, true}) {
            pool_all_free(hm);
            hm.put8(RAM_BOMB_STATE, vortex ? 0x02 : 0);
            // Both runs begin with the same seed and the same body, so what the body does on its
            // own is equal in both and drops out of the difference.
            hm.put32(RAM_RNG_SEED, 0x12345678);
            GameObj o = body(state, 200, 116, 0, 4);
            // In these two bodies the pos_x field holds the address of a player record and not a
            // position. The height follower needs one here: with 0 it would spend the frame
            // picking a target and would not be pulled.
            if (state == HEIGHT_STATE_TICK || state == CHAIN_STATE_TICK) o.pos_x(int32_t(PLAYER_RECS[0]));  // the record it follows
            put_body(o);
            ASSERT_TRUE(run(state).done());
            x[vortex] = b().x();
            y[vortex] = b().y();
            if (!vortex) seed_without = hm.ram32(RAM_RNG_SEED);
        }
        // The seed left by the run without the vortex is where the pull's draw starts, whatever
        // number of draws the body made itself. One more step gives the speed of the pull.
        const int32_t s = int32_t(hi(halves_swapped(step_main(seed_without))) & 15) - 5;
        // A speed of 0 would make both differences 0, and the checks below would hold even if no
        // pull took place.
        ASSERT_NE(s, 0);
        EXPECT_EQ(x[1] - x[0], s * cos_of(88));
        EXPECT_EQ(y[1] - y[0], s * sin_of(88));
    }
}

TEST_F(SteeringBodies, ModelWithoutItsCoreNeitherSteersNorFires) {
    // Frame 40 is on the period at rank 128 and the ready byte is set below, so nothing but the
    // lost core can hold back the fire request.
    hm.put16(RAM_GAME_FRAME, 40);
    GameObj o = body(MODEL_STATE_TICK, 200, 100);
    o.put<uint8_t>(FIRE_READY, 0xFF);
    put_body(o);
    set_status(MP_CORE_LOST);
    ASSERT_TRUE(run(MODEL_STATE_TICK).done());
    EXPECT_EQ(b().x(), fix(200));
    EXPECT_EQ(b().angle(), 0);
    // The steering count stands still too, so losing the core does not bring the exit closer.
    EXPECT_EQ(w(F_STEER), 900);
    EXPECT_EQ(fire(), 0);
    EXPECT_EQ(b().timer(), 49) << "its timer still runs";
    EXPECT_EQ(b().colour(), 0x12) << "and it still flashes";
}

// The height follower and the second-weapon body without their core: no
// steering, so no move, no fire request and no leaving past x 420.
TEST_F(SteeringBodies, SistersWithoutTheirCoreNeitherSteerNorLeaveNorAskToFire) {
    hm.put16(RAM_GAME_FRAME, 0);  // a frame on every period
    for (const uint32_t state : {HEIGHT_STATE_TICK, SECOND_BODY_STATE_TICK}) {
        SCOPED_TRACE(hex(state));
        pool_all_free(hm);
        GameObj o = body(state, 420, 100, 0, 4);
        o.put<uint8_t>(FIRE_READY, 0xFF);
        // One steering frame left at x 420 is what would make a body with its core leave now. The
        // count must still be 1 afterwards, which shows that the whole steering part is passed
        // over.
        o.put<uint16_t>(F_STEER, 1);
        if (state == HEIGHT_STATE_TICK) o.pos_x(int32_t(PLAYER_RECS[0]));  // the record it follows
        put_body(o);
        set_status(MP_CORE_LOST);
        ASSERT_TRUE(run(state).done());
        EXPECT_EQ(b().handler(), state);
        EXPECT_FALSE(obj_is_free(hm, 5, 0));
        EXPECT_EQ(status(), MP_CORE_LOST);
        EXPECT_EQ(b().x(), fix(420));
        EXPECT_EQ(b().speed(), 4);
        EXPECT_EQ(w(F_STEER), 1);
        EXPECT_EQ(fire(), 0);
    }
}

// ---- the dying waits ---------------------------------------------------------------------

TEST_F(SteeringBodies, DyingWaitsEndWithTheBodyGone) {
    // The height follower is the one in this list that leaves its held object alone when its wait
    // ends. The other two free it on the frame the timer expires, before their own record is
    // released.
    const struct {
        uint32_t state, next;
        bool frees_held;
    } waits[] = {{MODEL_STATE_DYING, MODEL_STATE_FREE, true}, {HEIGHT_STATE_DYING, HEIGHT_STATE_FREE, false}, {CHAIN_STATE_DYING, CHAIN_STATE_FREE, true}};
    for (const auto& k : waits)
        for (const uint16_t timer : {2, 1, 0, 0x8000, 0x8001}) {
            put_body(body(k.state, 100, 100).timer(timer));
            set_status(MP_DYING);
            ASSERT_TRUE(run(k.state).done());
            const bool expired = timer == 1 || timer == 0 || timer == 0x8001;
            EXPECT_EQ(b().handler(), expired ? k.next : k.state) << hex(k.state) << " " << timer;
            // The gone bit is added to the dying bit one state before the body's record is
            // released. Objects that watch the body, such as the chain's segments, free themselves
            // on that bit, so they need it raised while the record can still be read.
            EXPECT_EQ(status(), expired ? MP_DYING | MP_GONE : MP_DYING);
            EXPECT_EQ(obj_is_free(hm, 3, 0), expired && k.frees_held) << hex(k.state);
            EXPECT_EQ(b().timer(), uint16_t(timer - 1));
        }
    for (const uint32_t state : {MODEL_STATE_FREE, HEIGHT_STATE_FREE, THRUSTER_STATE_FREE, CHAIN_STATE_FREE, SECOND_BODY_STATE_FREED}) {
        put_body(body(state, 100, 100));
        const RowResult r = run(state);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 5, 0)) << hex(state);
        // Freeing touches nothing but the free bits. The record keeps its contents.
        EXPECT_TRUE(writes_only(r, {{tq_test::OBJ_FREE_BITS, tq_test::OBJ_FREE_BITS + 47}}));
    }
}

// ---- the stage-table body ----------------------------------------------------------------

// Its fire count names the next gun: it steps on the period (1 frame in 4
// at rank 128) while a fire cycle is on, wraps after 7 and then pauses for
// the rank-scaled 40 frames.
TEST_F(SteeringBodies, StageTableBodyCountsItsGunsThroughAFireCycle) {
    // The count is cut to three bits before it steps: 0x0B is 3 and becomes 4, while 15 is 7 and
    // wraps to 0 with a pause of 40. Stepping from 6 to 7 starts no pause, so the timer runs on to
    // 0xFFFF. Outside a fire cycle the count is cleared, as with timer 2 or a steering count of 1.
    const struct {
        uint16_t frame, timer, steer;
        uint8_t count, next;
        uint16_t timer_after;
    } cases[] = {
        {0x44, 1, 900, 3, 4, 0},       {0x45, 1, 900, 3, 3, 0},       {0x44, 0, 900, 6, 7, 0xFFFF},
        {0x44, 1, 900, 7, 0, 40},      {0x44, 1, 900, 15, 0, 40},     {0x44, 1, 900, 0x0B, 4, 0},
        {0x44, 2, 900, 3, 0, 1},       {0x44, 1, 1, 3, 0, 0},         {0x44, 0x8000, 900, 3, 0, 0x7FFF},
        {0x46, 1, 900, 3, 3, 0},
    };
    for (const auto& k : cases) {
        hm.put16(RAM_GAME_FRAME, k.frame);
        GameObj o = body(BODY_STATE_STAGE_TABLE, 200, 100).timer(k.timer);
        o.put<uint16_t>(F_STEER, k.steer);
        o.put<uint8_t>(F_FIRE, k.count);
        put_body(o);
        ASSERT_TRUE(run(BODY_STATE_STAGE_TABLE).done());
        EXPECT_EQ(fire(), k.next) << k.frame << " " << k.timer << " " << int(k.count);
        // The timer is counted down even in the frame that ends the steering: that row expects 0
        // after 1.
        EXPECT_EQ(b().timer(), k.timer_after) << k.frame << " " << k.timer << " " << int(k.count);
        EXPECT_EQ(b().handler(), BODY_STATE_STAGE_TABLE);
    }
    // At rank 255 the pause after a round is (5112 x 640) >> 16 = 49 frames.
    hm.put16(RAM_RANK_WORD, 255);
    hm.put16(RAM_GAME_FRAME, 0x44);
    GameObj o = body(BODY_STATE_STAGE_TABLE, 200, 100).timer(1);
    o.put<uint8_t>(F_FIRE, 7);
    put_body(o);
    ASSERT_TRUE(run(BODY_STATE_STAGE_TABLE).done());
    EXPECT_EQ(fire(), 0);
    EXPECT_EQ(b().timer(), 49);
}

TEST_F(SteeringBodies, StageTableBodyTurnsByTwoAndKeepsItsSpeed) {
    put_body(body(BODY_STATE_STAGE_TABLE, 200, 100, 48, 9));
    ASSERT_TRUE(run(BODY_STATE_STAGE_TABLE).done());
    EXPECT_EQ(b().colour(), 0x12) << "unhit: its base colour";
    EXPECT_EQ(b().angle(), 46);
    EXPECT_EQ(b().speed(), 9);
    // The move uses the full speed of 9, and unlike the model body this one sheds none of it.
    EXPECT_EQ(b().x(), fix(200) + 9 * cos_of(46));

    // Up and to the right: the target's height decides which way it turns.
    const uint32_t toward = Obj_Atan2(&ctx, 100, -50), steeper = Obj_Atan2(&ctx, 100, -150);
    // The body at height 150 sees its target at height 100 along (100, -50). If the target's
    // height were read as 0 it would look along (100, -150). Starting halfway between these two
    // angles, the two readings turn it opposite ways.
    const uint16_t between = uint16_t((toward + steeper) / 2);
    GameObj o = body(BODY_STATE_STAGE_TABLE, 200, 150, between, 9);
    o.put<uint16_t>(F_TARGET_Y, 100);
    put_body(o);
    ASSERT_TRUE(run(BODY_STATE_STAGE_TABLE).done());
    // Which of the two angles is the greater comes from the same arctangent routine, so the
    // expected sign of the turn follows from it.
    EXPECT_EQ(b().angle(), toward > steeper ? between + 2 : between - 2);

    put_body(body(BODY_STATE_STAGE_TABLE, 200, 100, 48, 9));
    set_status(MP_CORE_LOST);
    // The count is set by hand after the body is placed. It must come back as 0 while the timer
    // stays at 50: without the core the count is cleared but no fire cycle is timed.
    hm.put8(BODY + F_FIRE, 3);
    ASSERT_TRUE(run(BODY_STATE_STAGE_TABLE).done());
    EXPECT_EQ(b().x(), fix(200));
    EXPECT_EQ(b().timer(), 50) << "no fire cycle without the core";
    EXPECT_EQ(fire(), 0);
}

TEST_F(SteeringBodies, StageTableBodyMovesItsTargetEvery128Frames) {
    // 0x180 is 3 x 128 and moves the target. 0x1C0 is a multiple of 64 but not of 128, which rules
    // out a shorter period, and 0x181 is an ordinary frame.
    for (const uint16_t frame : {0x180, 0x181, 0x1C0}) {
        hm.put16(RAM_GAME_FRAME, frame);
        put_body(body(BODY_STATE_STAGE_TABLE, 200, 100));
        hm.put32(RAM_RNG_SEED, seed_main_for([](uint32_t s) { return s >> 16 & 0xFF; }, 0x85));  // bit 7 set
        const uint32_t seed = hm.ram32(RAM_RNG_SEED);
        ASSERT_TRUE(run(BODY_STATE_STAGE_TABLE).done());
        if (frame & 127) {
            EXPECT_EQ(w(F_TARGET_X), 300) << frame;
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
        } else {
            // The draw ends in 0x85 and the mask of 127 keeps 5, so the target's x is 165. With
            // bit 7 let through it would be 293.
            EXPECT_EQ(w(F_TARGET_X), 160 + (hi(draws(seed, 1)[0]) & 127));
            EXPECT_EQ(w(F_TARGET_Y), 70);
        }
    }
}

TEST_F(SteeringBodies, StageTableBodyLeavesWithTwoFramesToGo) {
    GameObj o = body(BODY_STATE_STAGE_TABLE, 421, 100);
    // A count of 0 becomes -1, which is over just as 0 is, so the exit does not depend on hitting
    // zero exactly.
    o.put<uint16_t>(F_STEER, 0);
    put_body(o);
    ASSERT_TRUE(run(BODY_STATE_STAGE_TABLE).done());
    EXPECT_EQ(status(), MP_GONE);
    EXPECT_EQ(b().handler(), TABLE_BODY_STATE_LEAVING);
    // The held object goes on the frame of the exit, while the body's own record lasts through the
    // two frames of the leaving state: the timer goes from 2 to 1 and the slot stays taken, then
    // to 0 and it is freed.
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(b().timer(), 2);
    hm.put32(BODY, BODY_STATE_STAGE_TABLE);  // its state word left elsewhere: the row re-arms itself
    ASSERT_TRUE(run(TABLE_BODY_STATE_LEAVING).done());
    EXPECT_FALSE(obj_is_free(hm, 5, 0));
    EXPECT_EQ(b().handler(), TABLE_BODY_STATE_LEAVING);
    ASSERT_TRUE(run(TABLE_BODY_STATE_LEAVING).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
}

// ---- the body that follows a player's height -------------------------------------------------

TEST_F(SteeringBodies, HeightFollowerSpeedsTowardItsTargetsHeightOnEvenFrames) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(50).pixel_y(120));
    // At angle 192 a positive speed moves the body up. Below the player's height of 120 it gains 1
    // (121 gives 4), and level with it or above it loses 1 (120 and 100 give 2), so it later sinks
    // back with a negative speed. The result is held within -10 to 10, so 20 is cut to 10 at once.
    // Odd frames change nothing.
    const struct {
        uint16_t frame;
        int16_t y, speed, after;
    } cases[] = {{2, 100, 3, 2}, {2, 120, 3, 2}, {2, 121, 3, 4}, {3, 100, 3, 3}, {2, 100, -10, -10}, {2, 140, 10, 10},
                 {2, 100, 20, 10}};
    for (const auto& k : cases) {
        hm.put16(RAM_GAME_FRAME, k.frame);
        put_body(body(HEIGHT_STATE_TICK, 200, k.y, 192, k.speed).pos_x(int32_t(PLAYER_RECS[0])));
        ASSERT_TRUE(run(HEIGHT_STATE_TICK).done());
        EXPECT_EQ(b().colour(), 0x12) << "unhit: its base colour";
        EXPECT_EQ(b().speed(), k.after) << k.frame << " " << k.y << " " << k.speed;
        EXPECT_EQ(b().angle(), 192) << "no turning";
        // The move uses the speed after its change, the reverse of the order in the model body.
        EXPECT_EQ(b().y(), fix(k.y) + k.after * sin_of(192));
    }
}

// When a fire cycle comes round it stops and asks for both weapons, the
// first on its period, until its timer is 90 past the end; then it picks
// the target player again and waits 100 frames (at rank 128).
TEST_F(SteeringBodies, HeightFollowerStopsToFireThenPicksItsTargetAgain) {
    // The game's target player differs from the one the body follows, so a new pick shows up as a
    // change of record.
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    // The timer runs on below zero while the body fires. At 0 the firing starts, -88 becomes -89
    // and goes on, and -89 becomes -90, which still asks for fire in that frame and then sets the
    // new target and a timer of 100. The bit 0x80 is there beforehand and must survive.
    const struct {
        uint16_t frame, timer;
        uint8_t fire;
        int16_t speed;
        uint16_t timer_after;
        uint32_t target;
    } cases[] = {
        {2, 5, 0x80, 3, 4, PLAYER_RECS[0]},        {60, 1, 0x83, 0, 0, PLAYER_RECS[0]},
        {51, 1, 0x82, 0, 0, PLAYER_RECS[0]},       {51, uint16_t(-88), 0x82, 0, uint16_t(-89), PLAYER_RECS[0]},
        {51, uint16_t(-89), 0x82, 0, 100, PLAYER_RECS[1]}, {50, 1, 0x82, 0, 0, PLAYER_RECS[0]},
    };
    for (const auto& k : cases) {
        hm.put16(RAM_GAME_FRAME, k.frame);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_y(120));
        put_body(body(HEIGHT_STATE_TICK, 200, 100, 192, 4).timer(k.timer).pos_x(int32_t(PLAYER_RECS[0])));
        hm.put8(BODY + F_FIRE, 0x80);
        ASSERT_TRUE(run(HEIGHT_STATE_TICK).done());
        EXPECT_EQ(fire(), k.fire) << k.frame << " " << k.timer;
        EXPECT_EQ(b().speed(), k.speed) << k.frame << " " << k.timer;
        EXPECT_EQ(b().timer(), k.timer_after) << k.frame << " " << k.timer;
        EXPECT_EQ(b().pos_x(), int32_t(k.target));
        EXPECT_EQ(b().handler(), HEIGHT_STATE_TICK);
    }
    // It fires only while steering frames are left after this one's.
    for (const uint16_t steer : {2, 1}) {
        hm.put16(RAM_GAME_FRAME, 60);
        GameObj o = body(HEIGHT_STATE_TICK, 200, 100, 192, 4).timer(1).pos_x(int32_t(PLAYER_RECS[0]));
        o.put<uint16_t>(F_STEER, steer);
        put_body(o);
        hm.put8(BODY + F_FIRE, 0x80);
        ASSERT_TRUE(run(HEIGHT_STATE_TICK).done());
        EXPECT_EQ(fire(), steer == 2 ? 0x83 : 0x80) << steer;
        EXPECT_EQ(b().timer(), steer == 2 ? 0 : 1) << steer;
    }
}

TEST_F(SteeringBodies, HeightFollowerWithoutATargetPicksOneAtOnce) {
    hm.put8(RAM_BOMB_STATE, 0x02);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    // With 0 in place of a player record there is no height to follow. The frame goes to picking a
    // target: the running timer of 30 is replaced by 100, the steering count is not lowered, and
    // the open vortex takes no draw.
    put_body(body(HEIGHT_STATE_TICK, 200, 100, 192, 4).timer(30).pos_x(0));
    const uint32_t seed = hm.ram32(RAM_RNG_SEED);
    ASSERT_TRUE(run(HEIGHT_STATE_TICK).done());
    EXPECT_EQ(b().pos_x(), int32_t(PLAYER_RECS[1]));
    EXPECT_EQ(b().timer(), 100);
    EXPECT_EQ(b().x(), fix(200)) << "neither steered nor pulled";
    EXPECT_EQ(w(F_STEER), 900);
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
}

TEST_F(SteeringBodies, HeightFollowerHeadsOffAndLeavesWithoutFreeingItsPart) {
    // Steering frames of 0 run on below 0: the fire cycle stays off.
    for (const auto& [x, steer] : {std::pair<int16_t, uint16_t>{300, 1}, {300, 0}, {420, 1}}) {
        GameObj o = body(HEIGHT_STATE_TICK, x, 100, 192, 9).pos_x(int32_t(PLAYER_RECS[0]));
        o.put<uint16_t>(F_STEER, steer);
        put_body(o);
        ASSERT_TRUE(run(HEIGHT_STATE_TICK).done());
        if (x == 300) {
            // The angle is set to 240 in one step instead of being turned toward it, and the speed
            // of 9 is replaced by 4. The move of the same frame already uses both.
            EXPECT_EQ(b().angle(), 240);
            EXPECT_EQ(b().speed(), 4);
            EXPECT_EQ(b().x(), fix(300) + 4 * cos_of(240));
            EXPECT_EQ(b().timer(), 50) << steer;
            EXPECT_EQ(fire(), 0);
        } else {
            EXPECT_EQ(b().handler(), HEIGHT_STATE_FREE);
            EXPECT_EQ(status(), MP_GONE);
            // The part is not freed by the body on this way out, in line with the end of its dying
            // wait.
            EXPECT_FALSE(obj_is_free(hm, 3, 0));
        }
    }
}

// ---- the accelerating body ------------------------------------------------------------------

TEST_F(SteeringBodies, ThrusterGathersSpeedThenLeavesOnAnySide) {
    // The thrust grows by 1 a frame up to 40 and the speed is a quarter of it, rounded down, so it
    // takes 40 frames from rest to reach 10. The speed is worked out anew: 5 with thrust 36
    // becomes 37 >> 2 = 9, and 12 with thrust 40 becomes 10. The sides count only at full thrust,
    // so x -100 with thrust 36 does not leave.
    const struct {
        int16_t x, y, speed;
        uint16_t thrust;
        bool leaves;
        uint16_t thrust_after;
    } cases[] = {
        {100, 100, 9, 36, false, 37},   {100, 100, 0, 0, false, 1},     {100, 100, 10, 40, false, 40},
        {-99, 100, 10, 40, false, 40},  {-100, 100, 10, 40, true, 40},  {419, 100, 10, 40, false, 40},
        {420, 100, 10, 40, true, 40},   {100, -49, 10, 40, false, 40},  {100, -50, 10, 40, true, 40},
        {100, 281, 10, 40, false, 40},  {100, 282, 10, 40, true, 40},   {-100, 100, 9, 36, false, 37},
        {100, 100, 5, 36, false, 37},   {100, 100, 12, 40, false, 40},
    };
    for (const auto& k : cases) {
        GameObj o = body(THRUSTER_STATE_TICK, k.x, k.y, 0, k.speed);
        o.put<uint16_t>(THRUST, k.thrust);
        put_body(o);
        ASSERT_TRUE(run(THRUSTER_STATE_TICK).done());
        EXPECT_EQ(b().handler(), k.leaves ? THRUSTER_STATE_FREE : THRUSTER_STATE_TICK) << k.x << "," << k.y << " " << k.speed;
        EXPECT_EQ(w(THRUST), k.thrust_after);
        if (k.leaves) {
            EXPECT_EQ(status(), MP_GONE);
            EXPECT_FALSE(obj_is_free(hm, 3, 0));
            continue;
        }
        EXPECT_EQ(b().speed(), k.thrust_after >> 2);
        // At x 419 a step of speed 10 passes 420, yet the body stays in its state: the side is
        // tested on the position before the move.
        EXPECT_EQ(b().x(), fix(k.x) + (k.thrust_after >> 2) * cos_of(0));
    }
    // Along its own heading.
    GameObj o = body(THRUSTER_STATE_TICK, 100, 100, 40, 9);
    o.put<uint16_t>(THRUST, 36);
    put_body(o);
    ASSERT_TRUE(run(THRUSTER_STATE_TICK).done());
    EXPECT_EQ(b().x(), fix(100) + 9 * cos_of(40));
    EXPECT_EQ(b().y(), fix(100) + 9 * sin_of(40));
}

TEST_F(SteeringBodies, ThrusterWithoutItsCoreStandsOutsideTheVortex) {
    // The open vortex would move a body that has its core. The unchanged x shows that a lost core
    // stops both the body's own move and the pull.
    hm.put8(RAM_BOMB_STATE, 0x02);
    put_body(body(THRUSTER_STATE_TICK, 100, 100, 0, 3));
    set_status(MP_CORE_LOST);
    const RowResult r = run(THRUSTER_STATE_TICK);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(b().x(), fix(100));
    EXPECT_EQ(b().speed(), 3);
    EXPECT_EQ(b().colour(), 0x12);
}

// ---- the chain body ---------------------------------------------------------------------------

TEST_F(SteeringBodies, ChainBodySetUp) {
    // The fields are filled with junk values so that the clearing by the set-up row can be seen.
    put_body(GameObj{}.handler(CHAIN_START).hit_by(1).colour(3).base_colour(4).coll_flags(2).timer(7));
    ASSERT_TRUE(run(CHAIN_START).done());
    EXPECT_EQ(b().handler(), CHAIN_STATE_SET_UP);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    // The pool is emptied between the two rows and the body's slot is then marked as taken again,
    // so the smoke emitter is sure to land in group 3 slot 0.
    pool_all_free(hm);
    obj_set_free(hm, 5, 0, false);
    ASSERT_TRUE(run(CHAIN_STATE_SET_UP).done());
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), MP_STATE_SMOKE);
    EXPECT_EQ(obj(obj_addr(3, 0)).parent(), BODY);
    EXPECT_EQ(b().hit_by(), 0);
    EXPECT_EQ(b().colour(), 0);
    EXPECT_EQ(b().base_colour(), 0);
    EXPECT_EQ(b().coll_flags(), 0);
    // A count of 2 stands for three segments: each one takes the count as its index and lowers it,
    // so the indexes are 2, 1, 0 and the count ends at -1.
    EXPECT_EQ(w(SEGMENTS), 2);
    EXPECT_EQ(b().timer(), 300);
    EXPECT_EQ(b().pos_x(), int32_t(PLAYER_RECS[1]));
    EXPECT_EQ(b().handler(), CHAIN_STATE_TICK);

    // With group 3 full the smoke emitter takes group 4.
    pool_all_free(hm);
    obj_set_free(hm, 5, 0, false);
    fill_group(3);
    // The first run moved the state on, so it is put back before the row is run again with group 3
    // full.
    hm.put32(BODY, CHAIN_STATE_SET_UP);
    ASSERT_TRUE(run(CHAIN_STATE_SET_UP).done());
    EXPECT_EQ(live(4, MP_STATE_SMOKE).size(), 1u);
}

// It homes on its target record turning at most 3 a frame in its angle's
// high byte, and sets its part's offsets by the top bits of its angle.
TEST_F(SteeringBodies, ChainBodyHomesTurningAtMostThreeAndPlacesItsPart) {
    // Entry i holds i + 1 and -i. The two halves differ in size and sign, so neither a wrong entry
    // nor swapped halves can pass.
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(PART_OFFSETS + 4 * i, uint32_t(i + 1) << 16 | uint16_t(-int(i)));
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(284).pixel_y(92));  // aim (300, 100): along 0
    // The target lies along 0. From 5 the turn is limited to 3 and gives 2, from 1 it stops at 0,
    // and from 0xFE it goes up by 2 through zero with the low byte 0x40 kept. Half a turn decides
    // the side: 0x81 goes up, 0x7F down, and exactly 0x80 down as well.
    const struct {
        uint16_t angle, after;
    } cases[] = {{0x0500, 0x0200}, {0x0100, 0x0000}, {0xFE40, 0x0040},
                 {0x8100, 0x8400}, {0x7F00, 0x7C00}, {0x8000, 0x7D00}};
    for (const auto& k : cases) {
        // The part that gets its offsets is the one named in the parameter field, so this has to
        // be set along with the parent that body() gives.
        put_body(body(CHAIN_STATE_TICK, 200, 100, k.angle, 9).pos_x(int32_t(PLAYER_RECS[0])).param(HELD));
        ASSERT_TRUE(run(CHAIN_STATE_TICK).done());
        EXPECT_EQ(b().colour(), 0x12) << "unhit: its base colour";
        EXPECT_EQ(b().angle(), k.after) << hex(k.angle);
        EXPECT_EQ(b().x(), fix(200) + 9 * cos_of(k.after >> 8)) << hex(k.angle);
        EXPECT_EQ(b().speed(), 8);
        // The entry is chosen by the angle after the turn: 0x8400 gives entry 8 and so the offsets
        // 9 and -8.
        const uint32_t n = k.after >> 12;
        EXPECT_EQ(hm.ram16(HELD + F_PART_DX), n + 1) << hex(k.angle);
        EXPECT_EQ(int16_t(hm.ram16(HELD + F_PART_DY)), -int(n));
    }
    // It aims at the player's (x + 16, y + 8): one pixel right of the body,
    // then one pixel below it.
    for (const auto& [dx, dy, angle, after] : {std::tuple<int16_t, int16_t, uint16_t, uint16_t>{1, 0, 0x0000, 0x0000},
                                               {0, 1, 0x3E00, 0x4000}}) {
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(int16_t(200 - 16 + dx)).pixel_y(int16_t(100 - 8 + dy)));
        put_body(body(CHAIN_STATE_TICK, 200, 100, angle, 9).pos_x(int32_t(PLAYER_RECS[0])).param(HELD));
        ASSERT_TRUE(run(CHAIN_STATE_TICK).done());
        EXPECT_EQ(b().angle(), after) << dx << "," << dy;
    }
}

TEST_F(SteeringBodies, ChainBodySlowsDownToSix) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(284).pixel_y(92));
    // The values surround the limit: 7 drops to 6, 6 stays, and 5 is not raised to it.
    for (const int16_t speed : {7, 6, 5}) {
        put_body(body(CHAIN_STATE_TICK, 200, 100, 0, speed).pos_x(int32_t(PLAYER_RECS[0])).param(HELD));
        ASSERT_TRUE(run(CHAIN_STATE_TICK).done());
        EXPECT_EQ(b().speed(), speed == 7 ? 6 : speed);
        EXPECT_EQ(b().handler(), CHAIN_STATE_TICK);
    }
}

TEST_F(SteeringBodies, ChainBodyLeavesPast440AndRetargetsEvery300Frames) {
    // The chain body's exit lies 20 pixels further out than the 420 of the other bodies. The part
    // it holds is freed on the same frame.
    for (const int16_t x : {439, 440}) {
        GameObj o = body(CHAIN_STATE_TICK, x, 100, 0xF000, 4).pos_x(int32_t(PLAYER_RECS[0]));
        o.put<uint16_t>(F_STEER, 1);
        put_body(o);
        ASSERT_TRUE(run(CHAIN_STATE_TICK).done());
        EXPECT_EQ(b().handler(), x == 440 ? CHAIN_STATE_FREE : CHAIN_STATE_TICK) << x;
        EXPECT_EQ(obj_is_free(hm, 3, 0), x == 440);
        if (x == 439) { EXPECT_EQ(b().angle(), 0xF000) << "already heading 240"; }
    }
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    set_status(MP_CORE_LOST);
    // The core is lost in both cases, so this also shows that the timer and the new choice of
    // target go on without steering.
    for (const uint16_t timer : {2, 1}) {
        put_body(body(CHAIN_STATE_TICK, 100, 100).timer(timer).pos_x(int32_t(PLAYER_RECS[0])));
        set_status(MP_CORE_LOST);
        ASSERT_TRUE(run(CHAIN_STATE_TICK).done());
        EXPECT_EQ(b().timer(), timer == 1 ? 300 : 1);
        EXPECT_EQ(b().pos_x(), int32_t(timer == 1 ? PLAYER_RECS[1] : PLAYER_RECS[0]));
    }
}

// ---- the chain's segments -------------------------------------------------------------------

class ChainSegments : public SteeringBodies {
protected:
    // The spawn record is a word with the spacing speed, 6, followed by the address of the frame
    // table. The start row copies these into the segment's speed and parameter fields.
    static constexpr uint32_t SPAWN_REC = 0x0E6000, FRAME_TABLE = 0x0E6100;
    // Segments fill group 4 in the order they are started, so a higher number is nearer to the
    // body.
    static uint32_t seg(uint32_t i) { return obj_addr(4, i); }
    ChainSegments() {
        hm.poke_rom16(SPAWN_REC, 6);
        hm.poke_rom32(SPAWN_REC + 2, FRAME_TABLE);
        // Entry n: {n + 1, -n - 2, a 2 x 3 grid whose tiles name the entry}.
        for (uint32_t n = 0; n < 8; n++) {
            // Six bytes an entry: two signed offsets and then the address of the frame. The
            // offsets and the frames differ from entry to entry, so a drawn sprite tells which
            // entry was taken.
            hm.poke_rom_bytes(FRAME_TABLE + 6 * n, {uint8_t(n + 1), uint8_t(-int(n) - 2)});
            hm.poke_rom32(FRAME_TABLE + 6 * n + 2, 0x0E6200 + 0x40 * n);
            put_grid_frame(hm, 0x0E6200 + 0x40 * n, 2, 3, uint16_t(0x600 + 0x10 * n));
        }
    }
    // The chain body at (200, 100), angle 0x2000, and `n` segments started
    // from it, the last one next to it.
    void make_chain(uint32_t n) {
        // The fractions 0x1234 and 0x5678 tell a copy of the full position from a copy of its
        // pixel words alone.
        put_obj(hm, 5, 0, body(CHAIN_STATE_TICK, 200, 100, 0x2000, 4).x(fix(200) + 0x1234).y(fix(100) + 0x5678));
        // The count starts at one less than the number of segments and the newest link at 0, which
        // marks the end of the chain for the first segment.
        hm.put16(BODY + SEGMENTS, uint16_t(n - 1));
        hm.put32(BODY + NEWEST, 0);
        for (uint32_t i = 0; i < n; i++) {
            // Junk in the fields that the start row has to clear, and marks in those it must
            // leave.
            GameObj s = GameObj{}.handler(SEGMENT_START).parent(BODY).param(SPAWN_REC).hp(7).zoom_y(3).zoom_x(4);
            s.flip(1).colour(2).coll_flags(5).hit_by(6).hit_partner(0x33333333).script(0x11111111).behaviour(0x22222222);
            put_obj(hm, 4, i, s);
            // Each segment is started before the next is placed, because the start links it to the
            // newest one so far and then makes itself the newest.
            ASSERT_TRUE(run_obj(SEGMENT_START, seg(i)).done());
        }
    }
};

TEST_F(ChainSegments, SegmentsLinkFromTheBodyOutward) {
    make_chain(3);
    EXPECT_EQ(int16_t(w(SEGMENTS)), -1);
    EXPECT_EQ(hm.ram32(BODY + NEWEST), seg(2));
    const struct {
        uint16_t index;
        uint32_t toward, away;
    } want[] = {{2, seg(1), 0}, {1, seg(2), seg(0)}, {0, 0, seg(1)}};
    for (uint32_t i = 0; i < 3; i++) {
        const GameObj s = obj(seg(i));
        EXPECT_EQ(s.get<uint16_t>(SEG_INDEX), want[i].index) << i;
        EXPECT_EQ(s.get<uint32_t>(SEG_TOWARD), want[i].toward) << i;
        EXPECT_EQ(s.get<uint32_t>(SEG_AWAY), want[i].away) << i;
        EXPECT_EQ(s.speed(), 6);
        EXPECT_EQ(s.param(), FRAME_TABLE);
        EXPECT_EQ(s.box_left(), -8);
        EXPECT_EQ(s.box_top(), -8);
        EXPECT_EQ(s.box_right(), 7);
        EXPECT_EQ(s.box_bottom(), 7);
        EXPECT_EQ(s.hp(), 0);
        EXPECT_EQ(s.zoom_y(), 0);
        EXPECT_EQ(s.zoom_x(), 0);
        EXPECT_EQ(s.flip(), 0);
        EXPECT_EQ(s.colour(), 0);
        EXPECT_EQ(s.coll_flags(), 0);
        EXPECT_EQ(s.hit_by(), 0);
        // The partner field begins at +54, directly behind the word at +52, so a clear of a long
        // would have wiped its first half.
        EXPECT_EQ(s.hit_partner(), 0x33333333u) << "+52 is cleared as a word";
        EXPECT_EQ(s.angle(), 0x2000);
        EXPECT_EQ(s.x(), fix(200) + 0x1234);
        EXPECT_EQ(s.y(), fix(100) + 0x5678);
        EXPECT_EQ(s.handler(), CHAIN_STATE_SEGMENT_TICK);
    }
}

// The segment next to the body sits on it; the others ease their angle after
// the one before by the body's count as a shift, which with all segments
// made (-1) is 31: a move of the difference's sign only.
TEST_F(ChainSegments, SegmentsFollowTheOneBeforeEasingTheirAngle) {
    // A count of -1 used as a shift acts as 31, which leaves 0 of a positive difference and -1 of
    // a negative one. A count of 1 halves the difference.
    for (const int16_t count : {-1, 1}) {
        make_chain(3);
        hm.put16(BODY + SEGMENTS, uint16_t(count));
        hm.put16(BODY + 20, 150);
        // The fraction of the body's x is changed to a value that must not turn up in the segment,
        // whose own fraction stays 0x1234.
        hm.put16(BODY + 22, 0x7777);
        hm.put16(BODY + 24, 90);
        hm.put16(BODY + 32, 0x3000);
        hm.put16(seg(1) + 32, 0x1800);
        hm.put16(seg(0) + 32, 0x7000);
        // The rows are run from the body outward because each segment reads the angle and position
        // that the one before it has just been given.
        ASSERT_TRUE(run_obj(CHAIN_STATE_SEGMENT_TICK, seg(2)).done());
        EXPECT_EQ(obj(seg(2)).pixel_x(), 150);
        EXPECT_EQ(obj(seg(2)).y(), fix(90) + 0x5678);
        EXPECT_EQ(obj(seg(2)).rel_x(), 0x1234) << "the body's integer words only";
        EXPECT_EQ(obj(seg(2)).angle(), 0x3000);
        ASSERT_TRUE(run_obj(CHAIN_STATE_SEGMENT_TICK, seg(1)).done());
        // From 0x1800 toward 0x3000 the difference is 0x1800. Shifted by 1 it adds 0x0C00 and
        // gives 0x2400, shifted by 31 it adds nothing.
        const uint16_t a1 = count < 0 ? 0x1800 : 0x1800 + 0x0C00;
        EXPECT_EQ(obj(seg(1)).angle(), a1) << count;
        // One step of its spacing speed (6) along its angle from the segment before.
        EXPECT_EQ(obj(seg(1)).x(), int32_t(fix(150) + 0x1234 + 6 * cos_of(a1 >> 8))) << count;
        EXPECT_EQ(obj(seg(1)).y(), int32_t(fix(90) + 0x5678 + 6 * sin_of(a1 >> 8))) << count;
        ASSERT_TRUE(run_obj(CHAIN_STATE_SEGMENT_TICK, seg(0)).done());
        // Here the difference is negative. With a count of 1 it is 0x2400 - 0x7000 = -0x4C00, half
        // of which leads to 0x4A00. With -1 the shift leaves -1, hence 0x6FFF.
        EXPECT_EQ(obj(seg(0)).angle(), count < 0 ? 0x6FFF : uint16_t(0x7000 + (int16_t(a1 - 0x7000) >> 1))) << count;
    }
}

// Each segment is drawn centred on the frame of its heading's sector with the
// entry's offset, flipped by the side it faces; a captured body mirrors it.
// The position is put back after the draw.
TEST_F(ChainSegments, SegmentDrawMirrorsByHeadingAndCapture) {
    // Flip bit 0 negates the entry's x offset and bit 1 its y offset. Entry 1 holds (2, -3): flip
    // 3 draws it at (-2, 3), flip 1 at (-2, -3). Capture swaps the entries of the two slanted
    // headings: 0x1800 goes from entry 1 to 6 and 0xE800 from 6 to 1.
    const struct {
        uint16_t angle;
        uint8_t status;
        uint8_t flip;
        uint32_t entry;
        int16_t dx, dy;
    } cases[] = {
        {0x1800, 0, 3, 1, -2, 3},           {0xE800, 0, 0, 6, 7, -8},
        {0x1800, MP_CAPTURED, 2, 6, 7, 8},  {0xE800, MP_CAPTURED, 1, 1, -2, -3},
        {0x8000, MP_CAPTURED, 2, 0, 1, 2},  {0x0000, 0, 3, 0, -1, 2},
    };
    for (const auto& k : cases) {
        make_chain(1);
        // A lone segment is the one next to the body and takes over its angle, so the heading is
        // set in the body.
        hm.put16(BODY + 32, k.angle);
        set_status(k.status);
        fresh_lists();
        ASSERT_TRUE(run_obj(CHAIN_STATE_SEGMENT_TICK, seg(0)).done());
        const GameObj s = obj(seg(0));
        EXPECT_EQ(s.flip(), k.flip) << hex(k.angle) << " " << int(k.status);
        EXPECT_EQ(s.frame(), 0x0E6200 + 0x40 * k.entry) << hex(k.angle) << " " << int(k.status);
        EXPECT_EQ(s.pixel_x(), 200);
        EXPECT_EQ(s.pixel_y(), 100);
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        ASSERT_EQ(d.size(), 6u);
        // The grid of 3 columns and 2 rows is centred: 24 left and 16 up.
        EXPECT_EQ(int16_t(d[0].x << 4) >> 4, 200 + k.dx - 24) << hex(k.angle) << " " << int(k.status);
        EXPECT_EQ(int16_t(d[0].y << 4) >> 4, 100 + k.dy - 16) << hex(k.angle) << " " << int(k.status);
    }
    // A frame too large to be real: the segment declines before it writes.
    put_grid_frame(hm, 0x0E6200 + 0x40 * 2, 0, 3, 0x620);
    make_chain(1);
    set_status(0);
    EXPECT_TRUE(declined_clean(run_obj(CHAIN_STATE_SEGMENT_TICK, seg(0))));
}

// Hits pass to the body whole; a kill pays 20000 to the player its hit
// fields name. Captured, the segments hurt enemies; once the core is
// touched or the body dies they join no list.
TEST_F(ChainSegments, SegmentsRelayWholeAndJoinTheirSidesList) {
    put_player(hm, 0, PlayerRec{}.lives(2));
    put_obj(hm, 9, 0, GameObj{}.parent(PLAYER_RECS[0]).player_index(1));
    // Damage gathers as a negative amount in the segment's hit points and is added to the body's.
    // Taking fix(3) from fix(3) kills, one unit less leaves 1 alive, and an overshoot is stored
    // below zero as it is. A body already at 0 or less takes no more, so the kill cannot be paid
    // twice. A lost core does not stop the relay, while capture and dying do.
    const struct {
        uint8_t status;
        int32_t body_hp, damage, hp_after;
        bool killed;
        uint32_t targets, shots;
    } cases[] = {
        {0, fix(10), -0x30001, fix(10) - 0x30001, false, 1, 0},
        {0, fix(3), -fix(3), 0, true, 1, 0},
        {0, fix(3), -fix(3) + 1, 1, false, 1, 0},
        {0, 1, -fix(3), 1 - fix(3), true, 1, 0},
        {MP_CORE_LOST, fix(3), -fix(1), fix(2), false, 1, 0},
        {MP_CAPTURED, fix(10), -fix(3), fix(10), false, 0, 1},
        {MP_CORE_TOUCHED, fix(10), -fix(3), fix(7), false, 0, 0},
        {MP_DYING, fix(10), -fix(3), fix(10), false, 0, 0},
        {0, 0, -fix(3), 0, false, 1, 0},
        {0, -fix(1), -fix(3), -fix(1), false, 1, 0},
    };
    for (const auto& k : cases) {
        make_chain(1);
        // A starting score of 9 shows that the reward is added: 20009 after a kill.
        put_player(hm, 0, PlayerRec{}.lives(2).score(9));
        hm.put32(BODY + 36, uint32_t(k.body_hp));
        hm.put8(BODY + 53, 0);
        hm.put32(BODY + 54, obj_addr(9, 0));
        hm.put8(BODY + 29, 0x44);
        hm.put32(seg(0) + 36, uint32_t(k.damage));
        hm.put8(seg(0) + 53, 1);
        GameObj sg = obj(seg(0));
        // The attack is set to 0 beforehand, so the 0x10000 expected below must come from this
        // run. It is there only when the segment has joined a list.
        sg.attack(0).write(hm, seg(0));
        set_status(k.status);
        fresh_lists();
        ASSERT_TRUE(run_obj(CHAIN_STATE_SEGMENT_TICK, seg(0)).done());
        const GameObj s = obj(seg(0));
        const bool relayed = !(k.status & (MP_CAPTURED | MP_DYING)) && k.body_hp > 0;
        EXPECT_EQ(obj(BODY).hp(), k.hp_after) << int(k.status) << " " << k.body_hp;
        // Damage is wiped only when it was passed on. Under capture or dying it stays in the
        // segment, although the hit marker is cleared in both cases.
        EXPECT_EQ(s.hp(), relayed ? 0 : k.damage);
        EXPECT_EQ(obj(BODY).hit_by(), relayed ? 1 : 0);
        EXPECT_EQ(s.hit_by(), 0);
        EXPECT_EQ(s.colour(), 0x44);
        EXPECT_EQ(s.x(), fix(200) + 0x1234) << "next to the body whatever damage it keeps";
        EXPECT_EQ(s.y(), fix(100) + 0x5678);
        EXPECT_EQ(score(0), k.killed ? 20009u : 9u) << int(k.status) << " " << k.body_hp;
        EXPECT_EQ((status() & MP_ARMOUR_KILL) != 0, k.killed);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.targets) << int(k.status);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.targets);
        EXPECT_EQ(coll_list(hm, COLL_SHOTS).size(), k.shots) << int(k.status);
        EXPECT_EQ(s.attack(), k.targets + k.shots ? 0x10000 : 0);
        EXPECT_EQ(s.handler(), CHAIN_STATE_SEGMENT_TICK);
    }
    make_chain(1);
    // Gone is acted on even with the dying bit set. The segment frees its own slot and writes
    // nothing else, neither to its record nor to the body's.
    set_status(MP_GONE | MP_DYING);
    const RowResult r = run_obj(CHAIN_STATE_SEGMENT_TICK, seg(0));
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
    EXPECT_TRUE(writes_only(r, {{tq_test::OBJ_FREE_BITS, tq_test::OBJ_FREE_BITS + 47}}));
}

// ---- the body with a second weapon -----------------------------------------------------------

TEST_F(SteeringBodies, SecondWeaponBodyAsksForItsWeaponsOnTheirOwnFrames) {
    // Two separate requests: bit 0 follows a period of 180 x (384 - rank) / 256, bit 1 has frames
    // of its own. At rank 128 the period is 180, so 180, 360 and 540 set bit 0. At rank 380 it is
    // 2, so 0x42 fires and 0x41 does not. At 382 and 383 it comes to 1, the latter from a 0 taken
    // as 1.
    const struct {
        uint16_t rank, frame;
        uint8_t ready;
        uint8_t fire;
    } cases[] = {
        {128, 0x40, 0xFF, 0x02}, {128, 180, 0xFF, 0x01}, {128, 0x41, 0xFF, 0x00}, {128, 0x168, 0xFF, 0x01},
        {128, 0x40, 0, 0},       {383, 0x41, 0xFF, 0x01}, {382, 0x41, 0xFF, 0x01}, {380, 0x41, 0xFF, 0x00},
        {380, 0x42, 0xFF, 0x01}, {128, 540, 0xFF, 0x03},
        // Above 384 the headroom wraps to 65520: period 46068, not 46069.
        {400, 46068, 0xFF, 0x01}, {400, 46069, 0xFF, 0x00},
    };
    for (const auto& k : cases) {
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        GameObj o = body(SECOND_BODY_STATE_TICK, 200, 100, 0, 9);
        o.put<uint8_t>(FIRE_READY, k.ready);
        put_body(o);
        ASSERT_TRUE(run(SECOND_BODY_STATE_TICK).done());
        EXPECT_EQ(fire(), k.fire) << k.rank << " " << hex(k.frame) << " " << int(k.ready);
        EXPECT_EQ(b().angle(), 2) << "turns by 2";
        EXPECT_EQ(b().speed(), 8);
        EXPECT_EQ(b().handler(), SECOND_BODY_STATE_TICK);
        EXPECT_EQ(b().colour(), 0x12) << "unhit: its base colour";
    }
    // Not on the last steering frame, nor once the count has gone below 0.
    hm.put16(RAM_RANK_WORD, 128);
    // Frame 0 leaves no remainder for any period, so a missing request can only be due to the
    // steering count.
    hm.put16(RAM_GAME_FRAME, 0);
    for (const uint16_t steer : {1, 0}) {
        GameObj o = body(SECOND_BODY_STATE_TICK, 200, 100, 0, 9);
        o.put<uint8_t>(FIRE_READY, 0xFF);
        o.put<uint16_t>(F_STEER, steer);
        put_body(o);
        ASSERT_TRUE(run(SECOND_BODY_STATE_TICK).done());
        EXPECT_EQ(fire(), 0) << steer;
    }
}

TEST_F(SteeringBodies, SecondWeaponBodyRetargetsLevelWithTheTargetPlayer) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_y(130));
    // The draw ends in 0x25 and the mask of 31 keeps 5, which puts the target's x at 225. With bit
    // 5 let through it would be 257.
    hm.put32(RAM_RNG_SEED, seed_main_for([](uint32_t s) { return s >> 16 & 0x3F; }, 0x25));  // bit 5 set
    const uint32_t seed = hm.ram32(RAM_RNG_SEED);
    put_body(body(SECOND_BODY_STATE_TICK, 200, 100).timer(1));
    ASSERT_TRUE(run(SECOND_BODY_STATE_TICK).done());
    EXPECT_EQ(b().timer(), 100);
    EXPECT_EQ(hm.ram8(BODY + FIRE_READY), 0xFF);
    EXPECT_EQ(w(F_TARGET_X), 220 + (hi(draws(seed, 1)[0]) & 31));
    // The target height is the player's 130 plus 16.
    EXPECT_EQ(w(F_TARGET_Y), 146);
}

TEST_F(SteeringBodies, SecondWeaponBodyFreesItselfWhenItLeaves) {
    GameObj o = body(SECOND_BODY_STATE_TICK, 420, 100);
    o.put<uint16_t>(F_STEER, 1);
    put_body(o);
    ASSERT_TRUE(run(SECOND_BODY_STATE_TICK).done());
    // The slot is released on the frame of the exit itself, without a waiting state in between.
    // The state word and the gone bit are still written to the record.
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    EXPECT_EQ(b().handler(), SECOND_BODY_STATE_FREED);
    EXPECT_EQ(status(), MP_GONE);
    EXPECT_FALSE(obj_is_free(hm, 3, 0)) << "its part is its own";
}

// ---- the rank-scaled period test ------------------------------------------------------------

TEST_F(SteeringBodies, RankScaledPeriodTestGivesQuotientAndRemainder) {
    // The quotient is in the upper half and the remainder in the lower. The period is a x (384 -
    // rank) / 256 cut to a word: 1000 at rank 0 gives 1500, and 65535 holds that 43 times with
    // 1035 over. Rank 400 wraps the difference to 65520, so 250 becomes 63984 and frame 1000 is
    // all remainder. 0xFFFF at rank 0 gives 98302, cut to 32766, which goes in twice with 3 over.
    const struct {
        uint16_t a, rank, frame;
        uint32_t result;
    } cases[] = {
        {250, 128, 1000, 0x00040000},  {250, 128, 1001, 0x00040001}, {250, 384, 77, 0x004D0000},
        {250, 383, 77, 0x004D0000},    {250, 382, 77, 0x004D0000},   {1000, 0, 65535, 43u << 16 | 1035},
        {250, 400, 1000, 1000},        {0xFFFF, 0, 65535, 0x00020003},
    };
    for (const auto& k : cases) {
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        uint32_t got = 0;
        const RowResult r = capture([&] { got = Rand_0CC2BC(&ctx, k.a); });
        EXPECT_EQ(got, k.result) << k.a << " " << k.rank << " " << k.frame;
        // The routine works from the rank and the frame alone. It writes no memory, so despite its
        // name it does not advance the random seed.
        EXPECT_TRUE(r.ram.empty());
    }
}

}  // namespace
