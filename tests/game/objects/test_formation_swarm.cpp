// The formation spawner, the swarm flyer with its own aim and fire test, the
// vortex capture and the small end states, through their rows.
#include "game/objects/obj_0CBC78.h"

#include <algorithm>

#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_game_ram.h"
#include "tests/game/core/alt_sound_fixture.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/game/objects/object_rows.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// The row is entered with the spawner in A0, the members' handler in A1 and the member count in
// the low word of D1, as start() sets them up.
constexpr uint32_t SPAWNER_ROW = 0x0CBEEA;
// Ends a member the way OBJ_STATE_MEMBER_DOWN does, but returns with the spawner's address in A1,
// so the register check has to treat it apart.
constexpr uint32_t DOWN_REGS_ROW = 0x0CC0F8;
// A bare marker: the formation tests compare it with what was stored in the members and do not run
// it as a state.
constexpr uint32_t MEMBER_STATE = 0x0E1234;
constexpr uint32_t PHASES = 0x40A200;  // the flyer's phase table
// Byte offset of the 32-bit score in a player record, added to an entry of PLAYER_RECS.
constexpr uint32_t SCORE = 72;

// ---- formation spawner ------------------------------------------------------------

class Formation : public ObjectRowTest {
protected:
    const uint32_t spawner = obj_addr(3, 0);

    // The target is set before each test because the spawner copies it into its own record when it
    // starts. The item 0x27 is there to be handed to one of the members.
    Formation() {
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
        put_obj(hm, 3, 0, GameObj().handler(0x0E5000).item(0x27));
    }
    RowResult start(uint16_t count) {
        native_regs_t regs = entry_regs();
        regs.a[0] = spawner;
        regs.a[1] = MEMBER_STATE;
        // The count is a word. The upper half of D1 is filled with 0xABCD so that a row reading
        // all 32 bits would spawn far more members than asked for.
        regs.d[1] = 0xABCD0000u | count;
        const StackCall stack;
        RowResult r = call_row(SPAWNER_ROW, stack, regs);
        EXPECT_TRUE(r.done());
        // The row must come back with the caller's registers as they were, apart from what a plain
        // return does to the stack.
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, regs)));
        return r;
    }
    GameObj rec() const { return GameObj::at(hm, spawner); }
    uint16_t word(uint32_t off) const { return hm.ram16(spawner + off); }
};

// Three counts start equal here: members to spawn, members alive and members left for the group
// bonus. Later the last two go down separately, so each is checked by itself.
TEST_F(Formation, SpawnsItsMembersWithTheirIndexAndTheItemOnTheLast) {
    start(3);
    for (uint32_t i = 0; i < 3; i++) {
        const GameObj m = GameObj::at(hm, obj_addr(5, i));
        EXPECT_EQ(m.handler(), MEMBER_STATE);
        EXPECT_EQ(m.parent(), spawner);
        // The parameter holds the index in its low part and the item in its top byte. With three
        // members, 0 and 1 get the bare index and the last gets 0x27 << 24 | 2 = 0x27000002.
        EXPECT_EQ(m.param(), i == 2 ? 0x27000002u : i);
    }
    // Slot 3 still being free shows that the spawner stopped after the third member.
    EXPECT_TRUE(obj_is_free(hm, 5, 3));
    EXPECT_EQ(hm.ram32(spawner + FORM_TARGET), PLAYER_RECS[1]);
    EXPECT_EQ(word(FORM_TO_SPAWN), 3);
    EXPECT_EQ(hm.ram32(spawner + FORM_MEMBER_STATE), MEMBER_STATE);
    EXPECT_EQ(word(FORM_ALIVE), 3);
    EXPECT_EQ(word(FORM_SPAWNED), 3);
    EXPECT_EQ(word(FORM_BONUS_LEFT), 3);
    EXPECT_EQ(rec().handler(), OBJ_STATE_FORM_ALIVE);
}

TEST_F(Formation, CountZeroFillsBothGroupsAndAFullPoolLeavesNone) {
    start(0);
    // A count of 0 acts as a very large one, because it is counted down before it is tested.
    // Spawning ends when the slots do: 32 in group 5 and 32 in group 6 make 64 members.
    EXPECT_EQ(word(FORM_ALIVE), 64);
    for (uint32_t g : {5u, 6u}) EXPECT_FALSE(obj_is_free(hm, g, 31));
    // Slot 31 of the second group holds member 32 + 31 = 63. The item goes to the member that
    // brings the count to its end, which does not happen here, so the top byte stays clear.
    EXPECT_EQ(GameObj::at(hm, obj_addr(6, 31)).param(), 63u) << "no item: the count never ran out";
    EXPECT_EQ(rec().handler(), OBJ_STATE_FORM_ALIVE);

    start(2);  // every member slot is taken now
    // The alive count tells how many members found a slot, not how many were asked for. With none
    // placed, the spawner goes straight to the state that frees it, since no member would ever
    // count it down.
    EXPECT_EQ(word(FORM_ALIVE), 0);
    EXPECT_EQ(word(FORM_BONUS_LEFT), 0);
    EXPECT_EQ(rec().handler(), OBJ_STATE_FORM_FREE);
}

TEST_F(Formation, WithoutATargetItWaitsAndSpawnsNothing) {
    hm.put32(RAM_TARGET_PLAYER, 0);
    const RowResult r = start(3);
    EXPECT_EQ(rec().handler(), OBJ_STATE_FORM_WAIT);
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    // While waiting, the spawner may change its handler, one word and two longs of its own record
    // and nothing else. The ranges include both ends, so spawner to spawner + 3 is the handler's
    // four bytes.
    EXPECT_TRUE(writes_only(r, {{spawner, spawner + 3}, {spawner + 34, spawner + 35}, {spawner + 54, spawner + 57},
                                {spawner + 80, spawner + 83}}));
}

// Two halves: the spawner's own states watch the alive count, and the members' end states lower it
// through their parent pointer. Together they decide when the spawner's slot is given back.
TEST_F(Formation, TheSpawnerLivesWhileItsMembersDoAndMembersEndByCountingDown) {
    struct Case {
        uint16_t alive;
        uint32_t state;
    };
    for (const Case& k : {Case{2, OBJ_STATE_FORM_ALIVE}, Case{0, OBJ_STATE_FORM_FREE}}) {
        hm.put16(spawner + FORM_ALIVE, k.alive);
        // The alive state does not free the slot itself. At count 0 it switches to the free state,
        // which does so on its next call.
        ASSERT_TRUE(call_obj(OBJ_STATE_FORM_ALIVE, spawner).done());
        EXPECT_EQ(rec().handler(), k.state);
    }
    ASSERT_TRUE(call_obj(OBJ_STATE_FORM_FREE, spawner).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));

    // The first half freed this slot, so it is taken again before members are hung on it.
    put_obj(hm, 3, 0, GameObj());
    hm.put16(spawner + FORM_ALIVE, 3);
    // Each of the three endings frees the member and takes one off the same count, so starting
    // from 3 it must stand at 0 after the loop.
    for (uint32_t row : {OBJ_STATE_MEMBER_CLEARED, OBJ_STATE_MEMBER_DOWN, DOWN_REGS_ROW}) {
        // The same member slot is filled again on each pass, as the previous ending gave it back.
        const uint32_t member = put_obj(hm, 5, 4, GameObj().parent(spawner));
        native_regs_t regs = entry_regs();
        regs.a[0] = member;
        const StackCall stack;
        const RowResult r = call_row(row, stack, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned_regs(stack, regs);
        if (row == DOWN_REGS_ROW) want.a[1] = spawner;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(row);
        EXPECT_TRUE(obj_is_free(hm, 5, 4));
    }
    EXPECT_EQ(word(FORM_ALIVE), 0);
}

// ---- swarm flyer ---------------------------------------------------------------------

class Swarm : public ObjectRowTest {
protected:
    const uint32_t spawner = obj_addr(3, 0);
    const uint32_t member = obj_addr(5, 0);

    // Builds the whole world one flyer needs: ROM tables, a target player at (150, 200), a spawner
    // with five members alive, and the flyer at (50, 100). Every field the state reads gets a
    // known value, so a test has to set just what it varies.
    Swarm() {
        rom_geometry(hm);
        put_alt_sound_commands(hm, 5);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_anim_list(hm, ROM_SWARM_FLY_ANIM, {{5, frame_rec(4)}, {-1, 0}});
        // One entry of the loop list is a time word and a frame address, six bytes in all, so the
        // end word 0 sits at offset 6. The loop test below jumps to that offset to reach the
        // list's end.
        hm.poke_rom16(ROM_SWARM_LOOP_ANIM, 3);
        hm.poke_rom32(ROM_SWARM_LOOP_ANIM + 2, frame_rec(5));
        hm.poke_rom16(ROM_SWARM_LOOP_ANIM + 6, 0);
        const int16_t bounds[] = {-32, 352, -32, 264};
        rom_words(hm, ROM_PLAY_AREA, 4, [&](uint32_t i) { return uint16_t(bounds[i]); });
        hm.put32(PHASES, SWARM_ENTER);
        hm.put32(PHASES + 4, SWARM_LOOP);
        hm.put32(PHASES + 8, SWARM_FIRE);
        // The fourth entry matches none of the three phase markers. Phase 3 therefore selects a
        // marker the state does not know, which the fly-past test uses.
        hm.put32(PHASES + 12, 0x0D5600);
        put_player(hm, 1, PlayerRec().pixel_x(150).pixel_y(200).box_left(0).box_right(0).box_top(0).box_bottom(0));
        put_obj(hm, 3, 0, GameObj());
        hm.put32(spawner + FORM_TARGET, PLAYER_RECS[1]);
        hm.put16(spawner + FORM_ALIVE, 5);
        hm.put16(spawner + FORM_BONUS_LEFT, 5);
        // A flyer in its first phase, at rest, not hit, in its own colours.
        put_obj(hm, 5, 0, GameObj().handler(OBJ_STATE_SWARM).parent(spawner).param(4).frame(frame_rec(2)).x(50 << 16)
                              .y(100 << 16).hp(0x10000).base_colour(0x0C).item(0).behaviour_timer(300).hit_by(0)
                              .flip(0).colour(0).anim_list(0).anim_timer(0).speed(0).angle(0).box_left(0)
                              .box_right(0).box_top(0).box_bottom(0).flags(0));
        // These fields are written by their offsets, after put_obj has laid down the record they
        // belong to.
        for (const uint32_t f : {uint32_t(SWARM_PHASE), uint32_t(SWARM_RATE), uint32_t(SWARM_SPEED_ACC)})
            hm.put16(member + f, 0);
        hm.put32(member + SWARM_VEL_X, 0);
        hm.put32(member + SWARM_VEL_Y, 0);
        hm.put8(member + SWARM_MIRROR, 0);
        hm.put32(member + SWARM_PHASES, PHASES);
        hm.put8(member + SWARM_SOUND, 5);
    }
    void set16(uint32_t off, uint16_t v) { hm.put16(member + off, v); }
    uint16_t get16(uint32_t off) const { return hm.ram16(member + off); }
    GameObj rec() const { return GameObj::at(hm, member); }
    RowResult run() { return call_obj(OBJ_STATE_SWARM, member); }
};

TEST_F(Swarm, EntersAtItsSpeedAndMovesToTheLoopPastXHundred) {
    // The accumulator counts in 64ths of a speed unit: 0x0140 = 320, and 320 / 64 = 5.
    set16(SWARM_SPEED_ACC, 0x0140);  // speed 5
    // The high byte of the angle indexes a circle of 256 steps, so 0x40 is a quarter turn: the
    // cosine is 0 and the sine is at its peak. With no movement in x, the checks at x 100 and 101
    // below are exact.
    set16(OBJ_ANGLE, 0x4000);        // straight down
    hm.put8(member + SWARM_MIRROR, 0x03);
    RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().speed(), 5);
    EXPECT_EQ(hm.ram32(member + SWARM_VEL_X), 0u);
    EXPECT_EQ(hm.ram32(member + SWARM_VEL_Y), uint32_t(5 * SIN_ONE));
    // The stored velocity stays positive; the mirror bit turns it round only when it is added to
    // the position.
    EXPECT_EQ(rec().y(), (100 << 16) - 5 * SIN_ONE) << "bit 1 mirrors the vertical velocity";
    EXPECT_EQ(rec().flip(), 0x01) << "the mirror byte less its vertical bit";
    EXPECT_EQ(rec().frame(), frame_rec(4));
    EXPECT_EQ(get16(SWARM_PHASE), 0);
    // A flying member enters itself in both collision lists in the same frame: as something that
    // can be hit, and as something that hurts.
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{member});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{member});
    EXPECT_EQ(hm.ram16(SPRITE_START), 0x0104);
    EXPECT_EQ(rec().handler(), OBJ_STATE_SWARM);

    put_obj(hm, 5, 0, rec().pixel_x(100).anim_timer(1));
    ASSERT_TRUE(run().done());
    EXPECT_EQ(get16(SWARM_PHASE), 0) << "x 100 is not past 100";

    put_obj(hm, 5, 0, rec().pixel_x(101).anim_timer(1));
    hm.put16(member + OBJ_ANIM_LIST, 0);
    ASSERT_TRUE(run().done());
    // The phase is an index into the table at PHASES, so 1 now selects SWARM_LOOP. The list
    // position and the timer go back to 0 because the next phase walks a different list from its
    // first entry.
    EXPECT_EQ(get16(SWARM_PHASE), 1);
    EXPECT_EQ(get16(OBJ_ANIM_LIST), 0);
    EXPECT_EQ(get16(OBJ_ANIM_TIMER), 0);
}

TEST_F(Swarm, LoopTurnsSlowsAndTogglesItsFlipAtTheListsEnd) {
    set16(SWARM_PHASE, 1);
    set16(SWARM_RATE, 112);
    set16(SWARM_SPEED_ACC, 0x0100);
    // 0x10E0 + 56 = 0x1118, so the high byte goes from 0x10 to 0x11. That makes a velocity taken
    // after the turn differ from one taken before it.
    set16(OBJ_ANGLE, 0x10E0);  // the turn carries into the next byte angle
    ASSERT_TRUE(run().done());
    // The turn is half the rate: 112 / 2 = 56 per frame.
    EXPECT_EQ(get16(OBJ_ANGLE), 0x10E0 + 56);
    EXPECT_EQ(get16(SWARM_SPEED_ACC), 0x0100 - 4);
    // Speed comes from the accumulator before it is slowed: 256 / 64 = 4, where the slowed 252
    // would already give 3.
    EXPECT_EQ(rec().speed(), 4);
    // Moved by the velocity of the heading before the turn, on both axes.
    EXPECT_EQ(rec().x(), (50 << 16) + 4 * sin_entry(0x10 + 64));
    EXPECT_EQ(rec().y(), (100 << 16) + 4 * sin_entry(0x10));
    EXPECT_EQ(rec().frame(), frame_rec(5));
    EXPECT_EQ(hm.ram8(member + SWARM_MIRROR), 0);

    set16(OBJ_ANIM_LIST, 6);  // at the list's end word
    set16(SWARM_SPEED_ACC, uint16_t(-8));
    hm.put8(member + SWARM_MIRROR, 0x02);
    ASSERT_TRUE(run().done());
    // The position moves past the two bytes of the end word, from 6 to 8, and the mirror bit is
    // toggled in the same step.
    EXPECT_EQ(get16(OBJ_ANIM_LIST), 8);
    EXPECT_EQ(hm.ram8(member + SWARM_MIRROR), 0x03) << "bit 0 toggled, bit 1 kept";
    EXPECT_EQ(rec().speed(), 0) << "no speed while the accumulator is not positive";
}

// The loop ends when the accumulator reaches -384. The flyer then aims at a point 60 above its
// target, by quadrant and a 64 by 64 arctangent table. All expected headings lie between 0x40 and
// 0xC0, where the cosine is negative, so it leaves to the left even with the target on its right.
TEST_F(Swarm, LeavingTheLoopAimsIntoTheLeftHalfTurnByQuadrant) {
    // Asymmetric arctangent bytes (row v, column u) and base words per quadrant.
    rom_bytes(hm, ROM_ATAN_TABLE, 4096, [](uint32_t i) { return asym_byte(i / 64, i % 64); });
    // Four different base words, 0x10 to 0x40, so that picking the wrong quadrant shows up in the
    // heading.
    rom_words(hm, ROM_ATAN_BASE, 4, [](uint32_t q) { return uint16_t(0x10 * (q + 1)); });
    // From (50, 100) to 60 above the target: dx = tx - 50, dy = ty - 160.
    struct Case {
        int16_t tx, ty;
        uint16_t heading;
    };
    // Both distances are halved together until each is below 64: 300 gives 150, 75, 37, so (300,
    // 200) becomes (37, 25). Where just one of the two is negative, they change places as column
    // and row. In the last case 32768 does not fit a signed word, so the distance must be taken as
    // unsigned: ten halvings make it 32.
    const Case cases[] = {
        {150, 200, 0xB300},     // (100, 40): scaled to (50, 20), byte 35
        {150, 160, 0xA700},     // level and to the right: column 50 of row 0
        {20, 180, 0xAF00},      // (-30, 20): (u, v) = (20, 30), no scaling
        {60, 110, 0x8D00},      // (10, -50): (50, 10)
        {-250, -40, 0x5F00},    // (-300, -200): (300, 200) scaled by 8
        {-32718, 159, 0xA100},  // (-32768, -1): bit 15, (32, 0)
    };
    for (const Case& k : cases) {
        // The negative accumulator set below gives no speed, so the flyer is still at exactly (50,
        // 100) when it aims.
        put_obj(hm, 5, 0, rec().pixel_x(50).pixel_y(100));
        put_player(hm, 1, PlayerRec().pixel_x(k.tx).pixel_y(k.ty));
        set16(SWARM_PHASE, 1);
        set16(SWARM_RATE, 112);
        set16(SWARM_SPEED_ACC, uint16_t(-380));  // -384 after this frame's slowing
        // Mirror bit and animation timer start out non-zero, so the zeros checked afterwards show
        // that leaving the loop clears them.
        hm.put8(member + SWARM_MIRROR, 1);
        set16(OBJ_ANIM_TIMER, 2);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(get16(OBJ_ANGLE), k.heading) << k.tx << "," << k.ty;
        EXPECT_EQ(get16(SWARM_SPEED_ACC), 0);
        EXPECT_EQ(hm.ram8(member + SWARM_MIRROR), 0);
        EXPECT_EQ(get16(OBJ_ANIM_TIMER), 0);
        EXPECT_EQ(get16(SWARM_PHASE), 2);
    }
    // An accumulator left at -383 keeps looping.
    set16(SWARM_PHASE, 1);
    set16(SWARM_SPEED_ACC, uint16_t(-379));
    set16(OBJ_ANGLE, 0x1000);
    ASSERT_TRUE(run().done());
    EXPECT_EQ(get16(SWARM_PHASE), 1);
    EXPECT_EQ(get16(SWARM_SPEED_ACC), uint16_t(-383));
    EXPECT_EQ(get16(OBJ_ANGLE), 0x1000 + 56);
}

TEST_F(Swarm, FlyPastAcceleratesAndIsFreedOffTheBounds) {
    // With no player in play and an empty window the fire test cannot shoot, which leaves
    // acceleration and bounds as the only things at work.
    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 0);
    hm.poke_rom16(ROM_FIRE_WINDOW + 2, 0xFFFF);  // a window nothing is in: no shot
    // Rate 0x100: accelerates by 32 while the speed is below 64.
    struct Case {
        uint16_t acc;
        int16_t speed;
        uint16_t acc_after;
    };
    // The step is an eighth of the rate: 0x100 / 8 = 32. The limit is tested on the current speed,
    // so 63 still gets a full step, from 0x0FC0 to 0x0FE0, and 64 gets none.
    for (const Case& k : {Case{0x0200, 8, 0x0220}, Case{0x0FC0, 63, 0x0FE0}, Case{0x1000, 64, 0x1000}}) {
        SCOPED_TRACE(k.speed);
        put_obj(hm, 5, 0, rec().pixel_x(50));
        set16(SWARM_PHASE, 2);
        set16(SWARM_RATE, 0x0100);
        set16(SWARM_SPEED_ACC, k.acc);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(rec().speed(), k.speed);
        EXPECT_EQ(get16(SWARM_SPEED_ACC), k.acc_after);
        EXPECT_EQ(rec().handler(), OBJ_STATE_SWARM);
    }

    // The bounds -32..352 x -32..264 hold their ends.
    const struct {
        int16_t x, y;
        bool kept;
    } places[] = {{352, 100, true}, {353, 100, false}, {-32, 100, true}, {-33, 100, false},
                  {50, 264, true},  {50, 265, false},  {50, -32, true},  {50, -33, false}};
    for (const auto& k : places) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        // The handler is written again because an earlier place may have freed the flyer.
        put_obj(hm, 5, 0, rec().handler(OBJ_STATE_SWARM).pixel_x(k.x).pixel_y(k.y));
        set16(SWARM_PHASE, 2);
        // Speed 0 keeps the flyer exactly where it was put, so one pixel decides between kept and
        // freed.
        set16(SWARM_SPEED_ACC, 0);
        hm.put16(spawner + FORM_ALIVE, 5);
        put_coll_list(hm, COLL_TARGETS, {});
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 5, 0), !k.kept);
        // Leaving the play area counts as a member's end: the spawner loses one, from 5 to 4.
        // Without this the spawner would wait for a member that is gone.
        EXPECT_EQ(hm.ram16(spawner + FORM_ALIVE), k.kept ? 5 : 4);
        // A flyer freed in this frame must not be in the target list, or collision would work on a
        // slot that no longer belongs to it.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).empty(), !k.kept);
    }

    put_obj(hm, 5, 0, rec().pixel_x(50));
    set16(SWARM_PHASE, 3);
    // Phase 3 finds the unknown marker in the table. The state has to refuse before it has written
    // anything.
    EXPECT_TRUE(declined_clean(run())) << "a marker of no phase";
}

// Flying past, the flyer runs the fire test itself (no registers to leave):
// a shot at every draw while no player is close, none and no draw with one.
TEST_F(Swarm, FlyPastFiresUnlessAPlayerIsClose) {
    const int16_t close[] = {-40, 40, -40, 40};
    rom_words(hm, ROM_SWARM_CLOSE, 4, [&](uint32_t i) { return uint16_t(close[i]); });
    const int16_t window[] = {0, 300, 0, 220};
    rom_words(hm, ROM_FIRE_WINDOW, 4, [&](uint32_t i) { return uint16_t(window[i]); });
    hm.poke_rom16(ROM_FIRE_CHANCE, 0x01F0);  // rank 0: t = 0x100, above every draw
    hm.poke_rom16(ROM_FIRE_CHANCE + 2, 0x0070);  // rank 1: t = 0x40
    // A draw of at least 0x40. It is still below 0x100, so rank 0 fires with it, while rank 1 with
    // its 0x40 does not: one seed serves both outcomes.
    const uint32_t seed_high = seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0xFF) >= 0x40; });
    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 1);
    hm.put32(RAM_PLAYERS_IN_PLAY, PLAYER_RECS[1]);
    struct Case {
        const char* what;
        bool near;
        uint8_t rank;
        bool fires;
    };
    for (const Case& k : {Case{"far", false, 0, true}, Case{"close", true, 0, false},
                          Case{"far, draw too high", false, 1, false}}) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj());
        hm.put32(spawner + FORM_TARGET, PLAYER_RECS[1]);
        hm.put16(spawner + FORM_ALIVE, 5);
        put_player(hm, 1, PlayerRec().pixel_x(k.near ? 20 : 150).pixel_y(k.near ? 90 : 200).box_left(0).box_right(4)
                              .box_top(0).box_bottom(0));
        // An eighth of a turn moves the flyer on both axes, so a mix-up of sine and cosine or a
        // skipped axis would show.
        put_obj(hm, 5, 0, rec().x(50 << 16).y(100 << 16).angle(0x2000));
        set16(SWARM_PHASE, 2);
        set16(SWARM_RATE, 0x0100);
        set16(SWARM_SPEED_ACC, 0x0200);
        put_coll_list(hm, COLL_TARGETS, {});
        // The rank byte divided by 8 picks the word in the chance table: 8 selects the second one,
        // at offset 2.
        hm.put8(RAM_RANK_BYTE, uint8_t(8 * k.rank));
        hm.put32(RAM_RNG_SEED, seed_high);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(rec().handler(), OBJ_STATE_SWARM);
        // The speed of this frame, then the velocity from it, then the move.
        EXPECT_EQ(rec().speed(), 8);
        EXPECT_EQ(rec().x(), (50 << 16) + 8 * sin_entry(0x20 + 64));
        EXPECT_EQ(rec().y(), (100 << 16) + 8 * sin_entry(0x20));
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), k.near ? seed_high : step_main(seed_high)) << "a draw only when none is close";
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.fires);
        if (k.fires) {
            const GameObj shot = GameObj::at(hm, obj_addr(9, 0));
            EXPECT_EQ(shot.handler(), SHOT_STATE_AT_PARENT);
            EXPECT_EQ(shot.parent(), member);
            EXPECT_EQ(shot.param(), 0x080D6000u);
        }
    }
}

// The points are the flyer's behaviour timer, here 300, and the group bonus is ten times that.
// Each flyer shot down takes one off the bonus count, and the bonus is paid whenever the result is
// 0 or less, so -4 pays as well.
TEST_F(Swarm, ShotDownCreditsTheShooterAndTheLastOfTheGroupGetsTheBonus) {
    const uint32_t ship = PLAYER_RECS[0];
    put_player(hm, 0, PlayerRec().score(1000));
    const uint32_t shot = put_obj(hm, 7, 0, GameObj().parent(ship));
    // A grid of 2 rows by 5 columns, unequal so that the fragment's two sizes cannot be swapped
    // unnoticed.
    put_grid_frame(hm, 0x1C7000, 2, 5, 0x0700);
    struct Case {
        uint8_t hit_by;
        uint32_t partner;
        int16_t bonus_left;
        uint8_t item;
        uint32_t score;  // added to the ship
    };
    const Case cases[] = {
        {1, shot, 3, 0, 300},           // a shot: its owner is credited
        {2, ship, 2, 0x15, 300},        // contact: the partner itself
        {1, shot, 1, 0, 300 + 3000},    // takes the count from 1 to 0: the group bonus
        {2, ship, -4, 0, 300 + 3000},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        // The records are read back after the slots were all marked free and put in place again,
        // so each case starts with group 0 empty while spawner and shot keep their contents.
        put_obj(hm, 3, 0, GameObj::at(hm, spawner));
        put_obj(hm, 7, 0, GameObj::at(hm, shot));
        put_obj(hm, 5, 0, rec().handler(OBJ_STATE_SWARM).hp(0).hit_by(k.hit_by).hit_partner(k.partner).item(k.item)
                              .behaviour_timer(300).frame(0x1C7000));
        hm.put16(spawner + FORM_BONUS_LEFT, uint16_t(k.bonus_left));
        // The score is set back to 1000 each time, so a case checks what it adds and not a running
        // total.
        hm.put32(ship + SCORE, 1000);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(ship + SCORE), 1000 + k.score) << int(k.bonus_left);
        EXPECT_EQ(hm.ram16(spawner + FORM_BONUS_LEFT), uint16_t(k.bonus_left - 1));
        EXPECT_EQ(rec().handler(), OBJ_STATE_MEMBER_DOWN);
        EXPECT_EQ(r.sound_msgs.size(), 2u);
        // The fragment sized by the grid (5 across, 2 down), then item and pop-up.
        const GameObj fragment = GameObj::at(hm, obj_addr(0, 0));
        EXPECT_EQ(fragment.handler(), OBJ_STATE_FRAGMENT);
        // The two top bytes are the grid sizes times 8: 5 x 8 = 0x28 across and 2 x 8 = 0x10 down.
        EXPECT_EQ(fragment.param(), 0x28100002u);
        // The effects take the slots of group 0 in the order they are spawned. This counter
        // follows them, as the item and the pop-up may each be absent.
        uint32_t slot = 1;
        if (k.item) {
            const GameObj item = GameObj::at(hm, obj_addr(0, slot++));
            EXPECT_EQ(item.handler(), OBJ_STATE_ITEM);
            EXPECT_EQ(item.param(), (obj_addr(0, 0) & 0xFFFFFF00) | k.item) << "the fragment's address, item below";
        }
        if (k.bonus_left <= 1) {
            const GameObj popup = GameObj::at(hm, obj_addr(0, slot++));
            EXPECT_EQ(popup.handler(), OBJ_STATE_SCORE_POPUP);
            EXPECT_EQ(popup.param(), 3000u);
        }
        // The next slot being free shows that no effect was spawned beyond the expected ones.
        EXPECT_TRUE(obj_is_free(hm, 0, slot));
    }
}

// Two endings that are not a hit. A stage clear breaks the flyer up and leaves the bonus count
// alone; the vortex makes no sound and no fragment but does pay points and bonus, to the ship
// named in RAM_SCORING_PLAYER.
TEST_F(Swarm, StageClearBreaksUpWithoutScoreAndTheVortexScoresTheBombingShip) {
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    hm.put8(RAM_SND_ALT, 1);
    RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), OBJ_STATE_MEMBER_CLEARED);
    ASSERT_EQ(r.sound_msgs.size(), 2u);
    EXPECT_EQ(r.sound_msgs[0], (std::vector<uint8_t>{3, 0x81, 9})) << "the alternative set";
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(hm.ram16(spawner + FORM_BONUS_LEFT), 5);
    hm.put8(RAM_GAME_FLAGS, 0);

    // Pulled in: credited to the bombing ship, the item's parameter from the points.
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj::at(hm, spawner));
    // With one left, this capture is the last of the group, so the bonus is due along with the
    // points.
    hm.put16(spawner + FORM_BONUS_LEFT, 1);
    put_obj(hm, 5, 0, rec().handler(OBJ_STATE_SWARM).item(0x09).behaviour_timer(0x1234).colour(0x40).pixel_x(120));
    put_player(hm, 0, PlayerRec().score(50));
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);  // inside the radius: the pull lets go
    rom_roots(hm);
    r = run();
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.sound_msgs.empty());
    // The points are the timer, 0x1234 = 4660, and the bonus is 46600. With the 50 already there
    // the score becomes 51310.
    EXPECT_EQ(hm.ram32(PLAYER_RECS[0] + SCORE), 50u + 0x1234 + 10 * 0x1234);
    // The colour 0x40 set above gives way to the flyer's base colour, 0x0C.
    EXPECT_EQ(rec().colour(), 0x0C);
    // The item's parameter keeps the upper bytes of the points and takes the item as its low byte:
    // 0x1234 with 0x09 gives 0x1209. There is no fragment, so the item is in slot 0 and the pop-up
    // in slot 1.
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).param(), 0x1209u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 1)).param(), 10u * 0x1234);
    // A captured flyer is counted off at once. One that is shot down is counted off later, by its
    // OBJ_STATE_MEMBER_DOWN.
    EXPECT_EQ(hm.ram16(spawner + FORM_ALIVE), 4);
    EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX_END);
}

TEST_F(Swarm, TheVortexTakesMembersFromTenPixelsLeftOfTheScreenTo284) {
    // Both ends belong to the range: -10 and 284 are taken, one pixel further is not.
    const struct {
        int16_t x;
        bool taken;
    } cases[] = {{-11, false}, {-10, true}, {284, true}, {285, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj::at(hm, spawner));
        put_obj(hm, 5, 0, rec().handler(OBJ_STATE_SWARM).item(0x09).behaviour_timer(0x1234).pixel_x(k.x));
        put_player(hm, 0, PlayerRec().score(50));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
        rom_roots(hm);
        run();
        EXPECT_EQ(rec().handler() == COLL_STATE_VORTEX_END, k.taken);
        // State and score must agree: a flyer outside the range keeps flying and pays nothing.
        EXPECT_EQ(hm.ram32(PLAYER_RECS[0] + SCORE) != 50u, k.taken);
    }
}

// Its sound comes only with the break-up, after which nothing can decline:
// with a frame too large to draw, every way through the state either
// completes or declines with nothing written.
TEST_F(Swarm, NoWayThroughDeclinesAfterItsSound) {
    constexpr uint32_t HUGE_FRAME = 0x1C7100;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    // The flying phase loads its frame from this list, so the oversized frame has to be here as
    // well as in the record.
    put_anim_list(hm, ROM_SWARM_FLY_ANIM, {{5, HUGE_FRAME}, {-1, 0}});
    rom_roots(hm);
    struct World {
        const char* what;
        int32_t hp;
        uint8_t game_flags, bomb;
        bool sounds, declines;
    };
    // The two worlds that make a sound break the flyer up without drawing its frame, so they
    // complete in spite of its size. The other two have to draw it, and decline.
    const World worlds[] = {
        {"flying", 0x10000, 0, 0, false, true},
        {"shot down", 0, 0, 0, true, false},
        {"stage clear", 0x10000, 0x20, 0, true, false},
        {"pulled in", 0x10000, 0, BOMB_VORTEX, false, true},
    };
    for (const World& w : worlds) {
        SCOPED_TRACE(w.what);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj::at(hm, spawner));
        put_obj(hm, 5, 0, rec().handler(OBJ_STATE_SWARM).hp(w.hp).frame(HUGE_FRAME).item(0x09).pixel_x(50));
        hm.put8(RAM_GAME_FLAGS, w.game_flags);
        hm.put8(RAM_BOMB_STATE, w.bomb);
        // Radius 0 keeps the flyer outside the vortex centre, so the pull goes on and has to draw
        // the frame. With the large radius used above it would let go and complete.
        hm.put16(RAM_VORTEX_RADIUS, 0);
        const RowResult r = run();
        EXPECT_TRUE(r.done() || declined_clean(r));
        EXPECT_EQ(r.declined(), w.declines);
        EXPECT_EQ(!r.sound_msgs.empty(), w.sounds);
    }
}

// ---- fire test ------------------------------------------------------------------------

TEST_F(Swarm, FireTestLeavesItsRegistersByOutcome) {
    // Box centres: the flyer (50 + 2, 100 + 1); window x 0..300, y 0..220; "too close" +-40.
    put_obj(hm, 5, 0, rec().box_left(-4).box_right(8).box_top(-2).box_bottom(4));
    const int16_t close[] = {-40, 40, -40, 40};
    rom_words(hm, ROM_SWARM_CLOSE, 4, [&](uint32_t i) { return uint16_t(close[i]); });
    const int16_t window[] = {0, 300, 0, 220};
    rom_words(hm, ROM_FIRE_WINDOW, 4, [&](uint32_t i) { return uint16_t(window[i]); });
    // Rank words: 0x0070 (t = 0x40) at rank 0, 0x7FF0 (o with bit 15) at rank 1.
    hm.poke_rom16(ROM_FIRE_CHANCE, 0x0070);
    hm.poke_rom16(ROM_FIRE_CHANCE + 2, 0x7FF0);
    // Centre x is 300 + 2, far more than 40 from the flyer's 52, so the test goes on to the second
    // player when there is one.
    put_player(hm, 0, PlayerRec().pixel_x(300).pixel_y(100).box_left(0).box_right(4).box_top(0).box_bottom(0));
    // Player 2's box reaches above and left of its position: centre (19, 88).
    put_player(hm, 1, PlayerRec().pixel_x(20).pixel_y(90).box_left(-6).box_right(4).box_top(-6).box_bottom(2));
    const uint32_t seed_shot = seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0xFF) < 0x40; });
    const uint32_t seed_none = seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0xFF) >= 0x40; });

    struct Case {
        const char* what;
        uint16_t players;
        int16_t x;
        uint8_t rank;
        uint32_t seed;
        uint32_t d0, d1, a1;  // 0xFFFFFFFF: the seed's own draw with 0xFF below
    };
    const native_regs_t in = entry_regs();
    const uint32_t shot = obj_addr(9, 0);
    // A1 moves on four bytes for each player looked at. D1 keeps its upper half and gets the
    // threshold in its low word, but only once the draw is reached. D0 is the new shot's address,
    // or ends in 0xFF when there is no shot. At x 299 the centre is 301, one past the window.
    const Case cases[] = {
        {"second player close", 2, 50, 0, seed_shot, (in.d[0] & 0xFFFFFF00) | 0xFF, in.d[1], RAM_PLAYERS_IN_PLAY + 8},
        {"no player in play", 0, 50, 0, seed_shot, shot, (in.d[1] & 0xFFFF0000) | 0x40, RAM_PLAYERS_IN_PLAY},
        {"first far, shot", 1, 50, 0, seed_shot, shot, (in.d[1] & 0xFFFF0000) | 0x40, RAM_PLAYERS_IN_PLAY + 4},
        {"draw too high", 1, 50, 0, seed_none, 0xFFFFFFFF, (in.d[1] & 0xFFFF0000) | 0x40, RAM_PLAYERS_IN_PLAY + 4},
        {"outside the window", 0, 299, 0, seed_shot, (in.d[0] & 0xFFFFFF00) | 0xFF, in.d[1], RAM_PLAYERS_IN_PLAY},
        {"rank word with bit 15", 0, 50, 1, seed_shot, 0xFFFFFFFF, (in.d[1] & 0xFFFF0000) | 0xC000, RAM_PLAYERS_IN_PLAY},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, k.players);
        hm.put32(RAM_PLAYERS_IN_PLAY, PLAYER_RECS[0]);
        hm.put32(RAM_PLAYERS_IN_PLAY + 4, PLAYER_RECS[1]);
        hm.put16(member + OBJ_X, uint16_t(k.x));
        hm.put8(RAM_RANK_BYTE, uint8_t(8 * k.rank));
        hm.put32(RAM_RNG_SEED, k.seed);
        native_regs_t regs = in;
        capture([&] { Obj_CBF8A_0D5620(&ctx, member, &regs); });
        const uint32_t draw = draws(k.seed, 1)[0];
        EXPECT_EQ(regs.d[0], k.d0 == 0xFFFFFFFF ? (draw & 0xFFFF0000) | 0xFF : k.d0);
        EXPECT_EQ(regs.d[1], k.d1);
        EXPECT_EQ(regs.a[1], k.a1);
        // An unchanged D1 marks the cases that stopped before the draw. Those must leave the seed
        // alone, or all random numbers after them would shift.
        const bool drew = k.d1 != in.d[1];
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), drew ? step_main(k.seed) : k.seed) << "the draw steps the seed";
        EXPECT_EQ(!obj_is_free(hm, 9, 0), k.d0 == shot);
        if (k.d0 == shot) {
            EXPECT_EQ(GameObj::at(hm, shot).handler(), SHOT_STATE_AT_PARENT);
            EXPECT_EQ(GameObj::at(hm, shot).param(), 0x080D6000u);
            EXPECT_EQ(GameObj::at(hm, shot).parent(), member);
        }
    }

    // The draw (low byte of the stepped seed's high word) against t = 0x40,
    // the shot going to group 9, or 10 when 9 is full.
    for (const auto& [draw, fires, nine_full] :
         {std::tuple{0x3Fu, true, false}, std::tuple{0x40u, false, false}, std::tuple{0xBFu, false, false},
          std::tuple{0x00u, true, true}}) {
        SCOPED_TRACE(hex(draw));
        pool_all_free(hm);
        if (nine_full)
            for (uint32_t j = 0; j < OBJ_SLOTS; j++) obj_set_free(hm, 9, j, false);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 0);
        hm.put16(member + OBJ_X, 50);
        hm.put8(RAM_RANK_BYTE, 0);
        // Works backwards from the wanted byte to a seed whose next step yields it.
        hm.put32(RAM_RNG_SEED, seed_main_for([](uint32_t s) { return (s >> 16) & 0xFF; }, draw));
        native_regs_t regs = in;
        capture([&] { Obj_CBF8A_0D5620(&ctx, member, &regs); });
        const uint32_t group = nine_full ? 10 : 9;
        EXPECT_EQ(regs.d[0] == obj_addr(group, 0), fires);
        EXPECT_EQ(!obj_is_free(hm, group, 0), fires);
        if (!nine_full) {
            EXPECT_TRUE(obj_is_free(hm, 10, 0));
        }
    }

    // The edges of "too close" (+-40 between box centres) and of the window
    // (centre x 0..300, y 0..220), with no shot chance lost on the way.
    struct Edge {
        uint16_t players;
        int16_t px, py;  // player 2
        int16_t x, y;    // the flyer
        bool fires;
    };
    // Player and flyer boxes both shift the centre by 2 in x; in y the flyer's centre is 1 lower
    // and the player's is unshifted. Player x 10 gives 52 - 12 = 40, still close, and 9 gives 41.
    // Flyer x 298 has its centre at 300, inside the window, and 299 is out; y 219 gives 220,
    // inside, and 220 is out.
    const Edge edges[] = {
        {1, 10, 90, 50, 100, false},  {1, 9, 90, 50, 100, true},    {1, 90, 90, 50, 100, false},
        {1, 91, 90, 50, 100, true},   {1, 20, 61, 50, 100, false},  {1, 20, 60, 50, 100, true},
        {1, 20, 141, 50, 100, false}, {1, 20, 142, 50, 100, true},  {0, 0, 0, 298, 100, true},
        {0, 0, 0, 299, 100, false},   {0, 0, 0, -2, 100, true},     {0, 0, 0, -3, 100, false},
        {0, 0, 0, 50, 219, true},     {0, 0, 0, 50, 220, false},    {0, 0, 0, 50, -1, true},
        {0, 0, 0, 50, -2, false},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(std::to_string(e.px) + "," + std::to_string(e.py) + " flyer " + std::to_string(e.x) + "," +
                     std::to_string(e.y));
        pool_all_free(hm);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, e.players);
        hm.put32(RAM_PLAYERS_IN_PLAY, PLAYER_RECS[1]);
        put_player(hm, 1, PlayerRec().pixel_x(e.px).pixel_y(e.py).box_left(0).box_right(4).box_top(0).box_bottom(0));
        hm.put16(member + OBJ_X, uint16_t(e.x));
        hm.put16(member + OBJ_Y, uint16_t(e.y));
        hm.put8(RAM_RANK_BYTE, 0);
        hm.put32(RAM_RNG_SEED, seed_shot);
        native_regs_t regs = in;
        capture([&] { Obj_CBF8A_0D5620(&ctx, member, &regs); });
        EXPECT_EQ(!obj_is_free(hm, 9, 0), e.fires);
    }
}

// ---- vortex capture ------------------------------------------------------------------------

class Capture : public ObjectRowTest {
protected:
    static constexpr uint32_t LIST = 0x1C8000;
    const uint32_t obj = obj_addr(4, 0);

    // Sets up an open vortex of radius 40 and a list of 16 distinct frames, so that a frame
    // address tells which index was picked.
    Capture() {
        rom_geometry(hm);
        rom_longs(hm, LIST, 16, [](uint32_t i) { return frame_rec(i); });
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        hm.put16(RAM_VORTEX_RADIUS, 40);
    }
    void place(uint8_t mode, int16_t timer, uint16_t angle = 0x3F00) {
        put_obj(hm, 4, 0, GameObj().handler(COLL_STATE_VORTEX).param(LIST).frame(frame_rec(9)).x(0x00120000).flip(0)
                              .colour(0));
        // The capture radius is kept in 64ths of a pixel, so this is 20 pixels or 1280.
        hm.put16(obj + CAPTURE_RADIUS, 20 << 6);
        hm.put16(obj + CAPTURE_ANGLE, angle);
        hm.put16(obj + CAPTURE_TIMER, uint16_t(timer));
        hm.put8(obj + CAPTURE_FRAMES, mode);
    }
    GameObj rec() const { return GameObj::at(hm, obj); }
};

// Each frame the object turns on by 0x200, comes in by 40/64 of a pixel and loses 2 from its
// timer, which also sets its size. Frame, size and position are all worked out from the values
// after that step.
TEST_F(Capture, CirclesInwardShrinkingAndPicksItsFrameByMode) {
    // Angle 0x3F00 + 0x200 = byte 65; radius 1280 - 40 = 1240 (19 px) + 40.
    struct Case {
        uint8_t mode;
        uint32_t frame;
    };
    // Shift mode: (0x4100 + 0x4800) >> 12 = 8, >> 13 = 4.
    const Case cases[] = {{0, frame_rec(9)}, {0x10, frame_rec(0)}, {0x20, frame_rec(0)}, {12, frame_rec(8)},
                          {0x4C, frame_rec(8)}, {13, frame_rec(4)}};
    // Mode 0 keeps the object's own frame. Any other mode is a shift count taken modulo 64, as a
    // 68000 register shift does: 0x4C acts as 12, while 0x10 and 0x20 shift every bit out and give
    // frame 0.
    for (const Case& k : cases) {
        place(k.mode, 100);
        // Back to the start of the sprite list, so the 16 bytes checked below are what this one
        // call added.
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        ASSERT_TRUE(call_obj(COLL_STATE_VORTEX, obj).done());
        EXPECT_EQ(rec().frame(), k.frame) << int(k.mode);
        EXPECT_EQ(hm.ram16(obj + CAPTURE_ANGLE), 0x4100);
        EXPECT_EQ(hm.ram16(obj + CAPTURE_RADIUS), 1240);
        EXPECT_EQ(hm.ram16(obj + CAPTURE_TIMER), 98);
        // z = -98 & 0xFF = 158; d = ((158 - 256) x 1) >> 5 = -4 (frame's first word 1).
        EXPECT_EQ(rec().zoom_x(), 158);
        EXPECT_EQ(rec().zoom_y(), 158);
        // The distance is 19 pixels of capture radius plus 40 of vortex radius, 59 in all, round
        // the point (160, 116). The 4 pixels taken off both axes are the correction for the shrunk
        // frame.
        EXPECT_EQ(rec().x(), int32_t(59 * sin_entry(65 + 64) + (160 << 16) - (4 << 16)));
        EXPECT_EQ(rec().y(), int32_t(59 * sin_entry(65) + (116 << 16) - (4 << 16)));
        EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
    }
}

TEST_F(Capture, AFrameTooLargeToDrawDeclinesUntouched) {
    constexpr uint32_t HUGE_FRAME = 0x1C8F00;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    place(0, 100);
    // Mode 0 leaves the record's own frame in use, so the oversized one put here is what would be
    // drawn.
    hm.put32(obj + OBJ_FRAME, HUGE_FRAME);
    EXPECT_TRUE(declined_clean(call_obj(COLL_STATE_VORTEX, obj)));
}

TEST_F(Capture, LetsGoWhenTheTimerRunsOutOrTheVortexClosesThenEndsInThreeFrames) {
    // Timer 2 drops to 0 in this frame and ends the capture. In the second pair the timer has
    // plenty left, and the bomb state 0 ends it instead.
    for (const auto& [timer, state] : {std::pair<int16_t, uint8_t>{2, 2}, std::pair<int16_t, uint8_t>{50, 0}}) {
        place(0, timer);
        hm.put8(RAM_BOMB_STATE, state);
        ASSERT_TRUE(call_obj(COLL_STATE_VORTEX, obj).done());
        EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX_END);
        EXPECT_EQ(rec().x(), 0x00120000) << "not moved";
    }
    // The timer goes down by 2, so from 3 it reaches 1 and skips 0. It is still positive, and the
    // object circles for one more frame.
    place(0, 3);  // one more frame: the timer at 1
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    ASSERT_TRUE(call_obj(COLL_STATE_VORTEX, obj).done());
    EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX);
    EXPECT_EQ(hm.ram16(obj + CAPTURE_TIMER), 1);
    // The ending is a chain of states, one per frame: each of the first two just hands on to the
    // next, and the third frees the slot.
    for (const auto& [row, next] : {std::pair{COLL_STATE_VORTEX_END, 0x0CBC90u}, std::pair{0x0CBC90u, 0x0CBC98u}}) {
        ASSERT_TRUE(call_obj(row, obj).done());
        EXPECT_EQ(rec().handler(), next);
    }
    ASSERT_TRUE(call_obj(0x0CBC98, obj).done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
}

// ---- delayed text --------------------------------------------------------------------------

TEST_F(Formation, DelayedTextWaitsThenPrintsAndFreesItself) {
    const uint32_t obj = obj_addr(2, 3);
    enum Text { SHORT, EMPTY, ENDLESS };
    struct Case {
        uint16_t timer;
        bool runs_out;
        Text text;  // an empty text still frees the object, drawing nothing
    };
    // A text that runs on past the text layer without its end is the only
    // decline, and only once the text is due.
    const Case cases[] = {{2, false, SHORT}, {0x8000, false, SHORT}, {1, true, SHORT},   {0, true, SHORT},
                          {0x8001, true, SHORT}, {1, true, EMPTY},   {2, false, ENDLESS}, {1, true, ENDLESS}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.timer) + " text " + std::to_string(int(k.text)));
        // One byte more than the cap and no zero in it, so the search for the end has to give up.
        if (k.text == ENDLESS) hm.poke_rom_bytes(0x0CC1D7, std::vector<uint8_t>(GFX_STRING_CAP + 1, 'A'));
        else if (k.text == EMPTY) hm.poke_rom_bytes(0x0CC1D7, {0});
        else hm.poke_rom_bytes(0x0CC1D7, {'G', 'O', '!', 0});
        // Known contents for the first and third text cell. An empty text must leave them as they
        // are.
        hm.put32(0x61C7A0, 0x5A5A0000);
        hm.put16(0x61C7A4, 0);
        put_obj(hm, 2, 3, GameObj().handler(OBJ_STATE_DELAYED_TEXT).timer(k.timer));
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        const StackCall stack;
        const RowResult r = call_row(OBJ_STATE_DELAYED_TEXT, stack, regs);
        // The text is not looked at while the timer is still running, so the endless one does no
        // harm until then.
        if (k.text == ENDLESS && k.runs_out) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        // The lowered timer is written back in both outcomes, also when the object is about to be
        // freed.
        EXPECT_EQ(hm.ram16(obj + 6), uint16_t(k.timer - 1));
        native_regs_t want = returned_regs(stack, regs);
        // D0 comes back as the address after the last cell written. Three characters of two bytes
        // each lead from 0x61C7A0 to 0x61C7A6; an empty text leaves the start address.
        if (k.runs_out) want.d[0] = k.text == EMPTY ? 0x61C7A0 : 0x61C7A6;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj_is_free(hm, 2, 3), k.runs_out);
        if (!k.runs_out) continue;
        // Each cell is a word with the character code in its low byte: G is 0x47 and the
        // exclamation mark 0x21. The first and third cells show that the whole text was drawn in
        // order.
        EXPECT_EQ(hm.ram16(0x61C7A0), k.text == EMPTY ? 0x5A5A : 0x1047);
        EXPECT_EQ(hm.ram16(0x61C7A4), k.text == EMPTY ? 0 : 0x1021);
        // Its stack arguments below the caller's A7, the free's argument over the colour and half the cell.
        EXPECT_EQ(below_entry_a7(hm, stack, 10),
                  (std::vector<uint8_t>{0x00, 0x0C, 0xC1, 0xD7, 0x00, 0x61, uint8_t(obj >> 24), uint8_t(obj >> 16),
                                        uint8_t(obj >> 8), uint8_t(obj)}));
    }
}

// Guards the registration: a state that works when called but is missing from the table, or listed
// under another subsystem, fails here.
TEST(SwarmRows, TwelveRowsOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (uint32_t addr : {COLL_STATE_VORTEX, COLL_STATE_VORTEX_END, 0x0CBC90u, 0x0CBC98u, SPAWNER_ROW, OBJ_STATE_FORM_ALIVE, OBJ_STATE_FORM_FREE, OBJ_STATE_SWARM,
                          OBJ_STATE_MEMBER_CLEARED, OBJ_STATE_MEMBER_DOWN, DOWN_REGS_ROW, OBJ_STATE_DELAYED_TEXT}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The rows and their subsystem numbers are parallel arrays, so the row's position is used
        // to look up its number.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
    }
}

}  // namespace
