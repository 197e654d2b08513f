// The controller scripts of the boss 0x12CB72 through their rows: one frame
// of every state on both sides of its test, the turns and swings over their
// whole length, the passing appearance's exit, and the register-form entry
// script with its turn.
#include <optional>
#include <vector>

#include "game/core/hw.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// Spawn expectations match these two against the handler of each new object, paired with the param
// it was given.
constexpr uint32_t DUST = 0x1302F8, PUSH = 0x13029E;

// Sets up the controller in slot 0 of group 4 with a two-member body. The second member lets a
// test see that a state which moves the lead leaves the rest of the chain alone. Tests pass the
// state's row address to run themselves, so the stored handler matters as a result to check and
// not as the choice of what runs.
class Boss12CB72Script : public B12CB72Test {
protected:
    static constexpr uint32_t CONTROLLER = obj_addr(4, 0);
    Boss12CB72Script() {
        body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
        put_obj(hm, 4, 0, GameObj{}.handler(0x12D0E6).parent(START));
    }
    RowResult run(uint32_t row) { return call_obj_row(row, CONTROLLER, RegsAfter::kept); }
    // Runs the controller's current state until it leaves `state`; the frames taken.
    int frames_in(uint32_t state, int cap) {
        // The count includes the frame that changes the handler, so a state that fires at once
        // gives 1. Reaching the cap gives -1, which keeps a state that does not end from hanging
        // the test. The row called stays `state` throughout.
        for (int n = 1; n <= cap; n++) {
            EXPECT_TRUE(run(state).done());
            if (obj(CONTROLLER).handler() != state) return n;
        }
        return -1;
    }
    // Headings are unsigned 16-bit angles that wrap, with 0x8000 as half a turn, while speed is
    // signed because braking can carry it below 0.
    uint16_t heading() const { return hm.ram16(B12CB72_CHAIN_HEADING); }
    int16_t speed() const { return s16(B12CB72_CHAIN_SPEED); }
};

// One frame of a state, from a block whose words all differ, checking every
// word the scripts write; an expectation left out means "as it was".
TEST_F(Boss12CB72Script, EveryStateDoesItsFrameStepAndFiresOnlyOnItsTest) {
    // The default timer of 5 keeps a counting state from firing unless its case asks for it. Bit 0
    // of cmd0 starts set, so a result such as 0x81 or 0x41 shows that the script adds its bit to
    // the byte and does not overwrite it.
    struct In {
        uint16_t timer = 5, heading = 0x1234;
        int16_t speed = 3;
        uint16_t curl = 0x0111;
        int16_t lead_x = 100, swings = 9;
        uint8_t cmd0 = 0x01;
        bool alt = false;  // the alternative sound set
    };
    // The timer is the exception to the left-out rule: without a value, one less than the input is
    // expected. States that do not count therefore have to state .timer = 5. Empty sounds or
    // spawns mean that none may occur.
    struct Out {
        uint32_t next = 0;
        std::optional<uint16_t> timer = {}, heading = {};
        std::optional<int16_t> speed = {};
        std::optional<uint16_t> curl = {}, follow = {};
        std::optional<uint8_t> cmd0 = {}, no_hit = {}, wander = {};
        std::optional<int16_t> swings = {};
        std::vector<uint8_t> sounds = {};
        std::vector<std::pair<uint32_t, uint32_t>> spawns = {};
    };
    // Most pairs sit one unit apart on either side of a test. In the curl, 0xF900 + 0x0B00 wraps
    // to 0x0400 and ends it. In the turn, 0x0280 - 0x0280 gives 0 and goes on, while 0x0281 gives
    // 1 and fires. A timer of 0x8000 steps to 0x7FFF in each of its cases, yet it ends the enter
    // state and leaves the settle and passing states waiting, so their end tests must not be
    // merged into one.
    struct Case {
        const char* what;
        uint32_t state;
        In in;
        Out out;
    } cases[] = {
        {"start", 0x12D0E6, {},
         {.next = 0x12D10C, .timer = 2, .heading = 0x8000, .speed = 0, .curl = 0, .follow = 0, .no_hit = 0xFF}},
        {"enter: waiting", 0x12D10C, {.timer = 2}, {.next = 0x12D10C, .timer = 1}},
        {"enter", 0x12D10C, {.timer = 1}, {.next = 0x12D140, .timer = 0, .speed = 60}},
        {"enter: a timer of -32768 is over", 0x12D10C, {.timer = 0x8000}, {.next = 0x12D140, .timer = 0x7FFF, .speed = 60}},
        {"far right", 0x12D140, {.lead_x = 41}, {.next = 0x12D140, .timer = 5}},
        {"at x 40", 0x12D140, {.lead_x = 40},
         {.next = 0x12D17E, .timer = 5, .speed = 20, .curl = 0x1100, .follow = 1, .sounds = {SOUND_AIM}}},
        {"at x 40, the alternative sound set", 0x12D140, {.lead_x = 40, .alt = true},
         {.next = 0x12D17E, .timer = 5, .speed = 20, .curl = 0x1100, .follow = 1, .sounds = {SOUND_AIM + SOUND_ALT_SHIFT}}},
        {"curl: brakes", 0x12D17E, {.heading = 0x8000, .speed = 3}, {.next = 0x12D17E, .timer = 5, .heading = 0x8B00, .speed = 1}},
        {"curl: brakes past 0", 0x12D17E, {.heading = 0x8000, .speed = 1},
         {.next = 0x12D17E, .timer = 5, .heading = 0x8B00, .speed = -1}},
        {"curl: stopped", 0x12D17E, {.heading = 0x8000, .speed = 0}, {.next = 0x12D17E, .timer = 5, .heading = 0x8B00, .speed = 0}},
        {"curl: done", 0x12D17E, {.heading = 0xF900, .speed = -1},
         {.next = 0x12D1C6, .timer = 30, .heading = 0x0400, .speed = -1, .spawns = {{DUST, 40}}}},
        {"settle: counting", 0x12D1C6, {.timer = 2}, {.next = 0x12D1C6, .timer = 1}},
        {"settle: -32768 counts down to 32767", 0x12D1C6, {.timer = 0x8000}, {.next = 0x12D1C6, .timer = 0x7FFF}},
        {"settle", 0x12D1C6, {.timer = 1}, {.next = 0x12D1E0, .timer = 0, .curl = 0, .follow = 3}},
        {"to rest: speeds up", 0x12D1E0, {.heading = 0x0000, .speed = 3},
         {.next = 0x12D1E0, .timer = 5, .heading = 0xFDF0, .speed = 4}},
        {"to rest: at most 4", 0x12D1E0, {.heading = 0x0000, .speed = 4},
         {.next = 0x12D1E0, .timer = 5, .heading = 0xFDF0, .speed = 4}},
        {"at rest: the fight starts", 0x12D1E0, {.heading = 0x8210, .speed = 0},
         {.next = 0x12D22C, .timer = 5, .heading = 0x8000, .speed = 6, .follow = 2, .no_hit = 0, .wander = 0xFF, .sounds = {SOUND_BOSS_ALERT}}},
        {"at rest, the alternative sound set", 0x12D1E0, {.heading = 0x8210, .speed = 0, .alt = true},
         {.next = 0x12D22C, .timer = 5, .heading = 0x8000, .speed = 6, .follow = 2, .no_hit = 0, .wander = 0xFF,
          .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}}},
        {"until off the left", 0x12D22C, {.lead_x = -15}, {.next = 0x12D22C, .timer = 5}},
        {"off the left", 0x12D22C, {.lead_x = -16}, {.next = 0x12D244, .timer = 5}},
        {"half turn: speeds up from -0x3400", 0x12D244, {.heading = 0xCC00, .speed = 2},
         {.next = 0x12D244, .timer = 5, .heading = 0xD000, .speed = 3}},
        {"half turn: not before", 0x12D244, {.heading = 0xCBFF, .speed = 2}, {.next = 0x12D244, .timer = 5, .heading = 0xCFFF}},
        {"half turn: done", 0x12D244, {.heading = 0xFC00, .speed = 2},
         {.next = 0x12D284, .timer = 5, .heading = 0x0000, .speed = 3, .spawns = {{DUST, 10}}}},
        {"coast", 0x12D284, {.speed = 2}, {.next = 0x12D284, .timer = 5, .speed = 1}},
        {"stopped: bursts", 0x12D284, {.speed = 1},
         {.next = 0x12D2B4, .timer = 60, .speed = 0, .curl = 0xF4C0, .follow = 3, .cmd0 = 0x81, .swings = 3}},
        {"swing out", 0x12D2B4, {.timer = 2}, {.next = 0x12D2B4, .timer = 1, .heading = 0x1174, .curl = 0x0171}},
        {"swing out: done", 0x12D2B4, {.timer = 1}, {.next = 0x12D2D4, .timer = 60, .heading = 0x1174, .curl = 0x0171}},
        {"swing back", 0x12D2D4, {.timer = 2}, {.next = 0x12D2D4, .timer = 1, .heading = 0x12F4, .curl = 0x00B1}},
        {"swing back: again", 0x12D2D4, {.timer = 1, .swings = 2},
         {.next = 0x12D2B4, .timer = 60, .heading = 0x12F4, .curl = 0x00B1, .swings = 1}},
        {"swing back: the last", 0x12D2D4, {.timer = 1, .swings = 1},
         {.next = 0x12D2FC, .timer = 30, .heading = 0x12F4, .curl = 0x00B1, .swings = 0}},
        {"swing back: a count already spent goes negative and ends", 0x12D2D4, {.timer = 1, .swings = 0},
         {.next = 0x12D2FC, .timer = 30, .heading = 0x12F4, .curl = 0x00B1, .swings = -1}},
        {"bursts end", 0x12D2FC, {.timer = 1, .cmd0 = 0x81}, {.next = 0x12D31A, .timer = 0, .curl = 0, .follow = 2, .cmd0 = 0x01}},
        {"turn on the spot", 0x12D31A, {.heading = 0xC000, .speed = 0}, {.next = 0x12D31A, .timer = 5, .heading = 0xBD80}},
        {"turn and move", 0x12D31A, {.heading = 0xBFFF, .speed = 0}, {.next = 0x12D31A, .timer = 5, .heading = 0xBD7F, .speed = 6}},
        {"turned", 0x12D31A, {.heading = 0x8100, .speed = 6},
         {.next = 0x12D350, .timer = 30, .heading = 0x8000, .speed = 0}},
        {"turned, just", 0x12D31A, {.heading = 0x0281, .speed = 6},
         {.next = 0x12D350, .timer = 30, .heading = 0x8000, .speed = 0}},
        {"turned to 0 is not past it", 0x12D31A, {.heading = 0x0280, .speed = 6},
         {.next = 0x12D31A, .timer = 5, .heading = 0x0000}},
        {"beam", 0x12D350, {.timer = 1}, {.next = 0x12D36C, .timer = 170, .cmd0 = 0x41}},
        {"after the beam", 0x12D36C, {.timer = 1}, {.next = 0x12D382, .timer = 60}},
        {"wind up", 0x12D382, {.timer = 1}, {.next = 0x12D39C, .timer = 15, .follow = 1}},
        {"wind", 0x12D39C, {.timer = 2}, {.next = 0x12D39C, .timer = 1, .heading = 0x1456, .curl = 0x0277}},
        {"push", 0x12D39C, {.timer = 1},
         {.next = 0x12D3FA, .timer = 90, .heading = 0x1456, .curl = 0x0277, .spawns = {{PUSH, 110}, {DUST, 110}}}},
        {"after the push", 0x12D3FA, {.timer = 1}, {.next = 0x12D414, .timer = 60, .follow = 2}},
        {"unwind", 0x12D414, {.timer = 2}, {.next = 0x12D414, .timer = 1, .heading = 0x11AC, .curl = 0x00B8}},
        {"unwound", 0x12D414, {.timer = 1}, {.next = 0x12D446, .timer = 60, .heading = 0x8000, .speed = 2, .curl = 0}},
        {"first turret", 0x12D446, {.timer = 1}, {.next = 0x12D466, .timer = 40, .speed = 0, .cmd0 = 0x11}},
        {"second turret", 0x12D466, {.timer = 1}, {.next = 0x12D482, .timer = 40, .cmd0 = 0x11}},
        {"third turret", 0x12D482, {.timer = 1}, {.next = 0x12D49E, .timer = 100, .cmd0 = 0x11}},
        {"single shot", 0x12D49E, {.timer = 1}, {.next = 0x12D4BA, .timer = 160, .cmd0 = 0x21}},
        {"loop", 0x12D4BA, {.timer = 1}, {.next = 0x12D22C, .timer = 0, .speed = 6, .follow = 2}},
        {"loop: waiting", 0x12D4BA, {.timer = 3}, {.next = 0x12D4BA, .timer = 2}},
        {"passing: start", 0x12E19A, {},
         {.next = 0x12E1BE, .timer = 2, .speed = 0, .curl = 0, .follow = 0, .no_hit = 0xFF, .wander = 0xFF}},
        {"passing: placed", 0x12E1BE, {.timer = 1}, {.next = 0x12E1FA, .timer = 2, .heading = 0x4000}},
        {"passing: placed, -32768 waits", 0x12E1BE, {.timer = 0x8000}, {.next = 0x12E1BE, .timer = 0x7FFF}},
        {"passing: off", 0x12E1FA, {.timer = 1}, {.next = 0x12E21A, .timer = 110, .speed = 16, .follow = 2}},
    };
    // Everything is rebuilt for each case, because the run before it has moved the heading, the
    // speed and the controller's state. Freeing the pool has to come first, since it would also
    // release the controller and the body.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // The fraction is set to its maximum so that the position tests are seen to use the whole
        // pixel alone: 40 + 0xFFFF/0x10000 still counts as 40, and -16 with the same fraction
        // still counts as -16.
        body({Member{.kind = B12CB72_KIND_LEAD, .x3 = fix(k.in.lead_x) + 0xFFFF}, Member{}});
        fill_groups(3, 1);  // spawns go to group 4
        put_obj(hm, 4, 0, GameObj{}.handler(k.state).parent(START).timer(k.in.timer));
        // The swing counter is the controller's word at offset 62, read back below as signed
        // because a count already at 0 goes on to -1.
        hm.put16(CONTROLLER + 62, uint16_t(k.in.swings));
        hm.put16(B12CB72_CHAIN_HEADING, k.in.heading);
        hm.put16(B12CB72_CHAIN_SPEED, uint16_t(k.in.speed));
        hm.put16(B12CB72_CHAIN_CURL, k.in.curl);
        // The markers 7, 0x55 and 0x66 are values that no case expects to be written, so a stray
        // write to follow, no_hit or wander cannot pass for an untouched word.
        hm.put16(B12CB72_CHAIN_FOLLOW, 7);
        hm.put8(RAM_HAND_BOSS.cmd0, k.in.cmd0);
        hm.put8(RAM_HAND_BOSS.no_hit, 0x55);
        hm.put8(B12CB72_WANDER_ON, 0x66);
        hm.put8(RAM_SND_ALT, k.in.alt);
        const RowResult r = run(k.state);
        ASSERT_TRUE(r.done());
        const Out& o = k.out;
        const GameObj c = obj(CONTROLLER);
        EXPECT_EQ(c.handler(), o.next);
        // This is where a left-out timer becomes the input minus one, in 16 bits.
        EXPECT_EQ(c.timer(), o.timer.value_or(uint16_t(k.in.timer - 1)));
        EXPECT_EQ(heading(), o.heading.value_or(k.in.heading));
        EXPECT_EQ(speed(), o.speed.value_or(k.in.speed));
        EXPECT_EQ(hm.ram16(B12CB72_CHAIN_CURL), o.curl.value_or(k.in.curl));
        EXPECT_EQ(hm.ram16(B12CB72_CHAIN_FOLLOW), o.follow.value_or(7));
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), o.cmd0.value_or(k.in.cmd0));
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.no_hit), o.no_hit.value_or(0x55));
        EXPECT_EQ(hm.ram8(B12CB72_WANDER_ON), o.wander.value_or(0x66));
        EXPECT_EQ(s16(CONTROLLER + 62), o.swings.value_or(k.in.swings));
        EXPECT_EQ(played(r), o.sounds);
        std::vector<std::pair<uint32_t, uint32_t>> spawns;
        // Slot 0 is skipped because the controller sits there. The list is built in slot order, so
        // the push case also checks that PUSH lands in a lower slot than DUST.
        for (uint32_t s = 1; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, 4, s)) spawns.push_back({obj(obj_addr(4, s)).handler(), obj(obj_addr(4, s)).param()});
        EXPECT_EQ(spawns, o.spawns);
        for (uint32_t s = 1; s < OBJ_SLOTS; s++) {
            if (!obj_is_free(hm, 4, s)) {
                EXPECT_EQ(obj(obj_addr(4, s)).parent(), CONTROLLER);
            }
        }
        if (o.spawns.empty()) continue;
        // The same frame with group 3 free: the spawns take it first.
        pool_all_free(hm);
        body({Member{.kind = B12CB72_KIND_LEAD, .x3 = fix(k.in.lead_x) + 0xFFFF}, Member{}});
        put_obj(hm, 4, 0, GameObj{}.handler(k.state).parent(START).timer(k.in.timer));
        // The first run has already stepped the heading and speed, so both go back to their inputs
        // before the frame is repeated. The other chain words are left as they are, since this
        // pass compares nothing but the spawns.
        hm.put16(B12CB72_CHAIN_HEADING, k.in.heading);
        hm.put16(B12CB72_CHAIN_SPEED, uint16_t(k.in.speed));
        // The slots in use before the run are noted, so that objects the set-up itself put in
        // group 3 are not counted as spawns.
        std::vector<bool> taken;
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) taken.push_back(!obj_is_free(hm, 3, s));
        ASSERT_TRUE(run(k.state).done());
        spawns.clear();
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!taken[s] && !obj_is_free(hm, 3, s))
                spawns.push_back({obj(obj_addr(3, s)).handler(), obj(obj_addr(3, s)).param()});
        EXPECT_EQ(spawns, o.spawns) << "in group 3";
    }
}

// Each state runs with a timer of 1, so its single frame is the one that fires and writes the
// position. The expected values are 16.16 fixed point.
TEST_F(Boss12CB72Script, TheEntriesPlaceTheLeadMemberIn3DSpace) {
    struct Case {
        uint32_t state;
        uint16_t timer;
        int32_t x, y, z;
    } cases[] = {
        {0x12D10C, 1, fix(256), fix(3), fix(48)},
        {0x12E1BE, 1, fix(80), fix(38), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state));
        // One case expects z to be 0, so z is filled with a pattern first. Without it, a state
        // that forgot to write z could pass.
        hm.put32(member(0) + M_Z3, 0x12345678);
        put_obj(hm, 4, 0, GameObj{}.handler(k.state).parent(START).timer(k.timer));
        ASSERT_TRUE(run(k.state).done());
        EXPECT_EQ(s32(member(0) + M_X3), k.x);
        EXPECT_EQ(s32(member(0) + M_Y3), k.y);
        EXPECT_EQ(s32(member(0) + M_Z3), k.z);
        EXPECT_EQ(s32(member(1) + M_X3), 0) << "the lead only";
    }
}

// The turns are counted so that each lands exactly on its test's heading.
TEST_F(Boss12CB72Script, TheTurnsTakeTheirCountedFramesAndTheSwingsReturnTheHeadingWhereItStarted) {
    // The curl adds 0x0B00 a frame. From 0x8000, eleven frames reach 0xF900 and the twelfth wraps
    // to 0x0400, which fires. The speed is 0 after ten frames and the last two leave it there.
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D17E).parent(START));
    hm.put16(B12CB72_CHAIN_HEADING, 0x8000);
    hm.put16(B12CB72_CHAIN_SPEED, 20);
    EXPECT_EQ(frames_in(0x12D17E, 100), 12);
    EXPECT_EQ(speed(), 0) << "braking by 2 from 20 ends at 0 on the tenth frame";

    // The heading is deliberately not set here: it carries on from the 0x0400 the curl left. At
    // 0x0210 a frame downwards, 64 frames take off 0x8400 and land on 0x8000. On the way the speed
    // is held to 4, and the 6 comes from the firing frame.
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D1E0).parent(START));
    hm.put16(B12CB72_CHAIN_SPEED, 0);
    EXPECT_EQ(frames_in(0x12D1E0, 100), 64);
    EXPECT_EQ(speed(), 6);

    // Each frame adds 0x0400, so 32 frames cover the 0x8000 back to 0. The heading reaches 0xD000
    // on frame 20, from where the speed gains 1 a frame, and frames 20 to 32 make 13.
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D244).parent(START));
    hm.put16(B12CB72_CHAIN_HEADING, 0x8000);
    hm.put16(B12CB72_CHAIN_SPEED, 0);
    EXPECT_EQ(frames_in(0x12D244, 100), 32);
    EXPECT_EQ(speed(), 13) << "the speed grows over the last 13 frames only";

    // A speed of 1 makes the next frame the stopping one, which loads the swing timer with 60 and
    // the counter with 3. That frame is run before the count starts, so it is not among the 360.
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D284).parent(START));
    hm.put16(B12CB72_CHAIN_HEADING, 0x0000);
    hm.put16(B12CB72_CHAIN_SPEED, 1);
    ASSERT_TRUE(run(0x12D284).done());
    int frames = 0;
    // This loop follows whatever handler the script stores, since the swings alternate between two
    // states. The limit of 1000 turns a script that does not reach the end state into a failed
    // count.
    while (obj(CONTROLLER).handler() != 0x12D2FC && frames < 1000) {
        ASSERT_TRUE(run(obj(CONTROLLER).handler()).done());
        frames++;
    }
    EXPECT_EQ(frames, 360) << "three swings of 60 frames each way";
    // A swing moves the heading by 0xC0 a frame, 0x2D00 over its 60 frames, and the curl by 0x60
    // the opposite way. The way back undoes both exactly, so neither drifts over the three rounds.
    EXPECT_EQ(heading(), 0x0000);
    EXPECT_EQ(hm.ram16(B12CB72_CHAIN_CURL), 0xF4C0);
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0) & 0x80, 0x80) << "the bursts last until 0x12D2FC";

    // The turn takes 0x0280 off a frame. Before frame 26 the heading is 0xC180, before frame 27 it
    // is 0xBF00, and being below 0xC000 starts the movement. After 51 frames it is 0x8080, and
    // frame 52 gives 0x7E00, past half a turn, which fires.
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D31A).parent(START));
    hm.put16(B12CB72_CHAIN_HEADING, 0);
    hm.put16(B12CB72_CHAIN_SPEED, 0);
    for (int n = 1; n <= 26; n++) ASSERT_TRUE(run(0x12D31A).done());
    EXPECT_EQ(speed(), 0) << "turning on the spot";
    ASSERT_TRUE(run(0x12D31A).done());
    EXPECT_EQ(speed(), 6) << "moving from the 27th frame";
    EXPECT_EQ(frames_in(0x12D31A, 100), 25) << "fires on the 52nd frame";
}

// Covers the last state of the passing controller: the y step, the cap on the heading, and the
// exit that releases two objects.
TEST_F(Boss12CB72Script, ThePassingControllerRisesTurnsToRestAndThenFreesTheStartObjectAndItself) {
    put_obj(hm, 4, 0, GameObj{}.handler(0x12E21A).parent(START).timer(3));
    hm.put32(member(0) + M_Y3, uint32_t(fix(38)));
    // The heading gains 0xB0 a frame, so 0x7F60 would become 0x8010 and is held at 0x8000. The
    // second frame starts at 0x7E00 to show the plain step to 0x7EB0.
    hm.put16(B12CB72_CHAIN_HEADING, 0x7F60);
    ASSERT_TRUE(run(0x12E21A).done());
    EXPECT_EQ(s32(member(0) + M_Y3), fix(38) - 32172);
    EXPECT_EQ(heading(), 0x8000) << "0x8010 is held at rest";
    hm.put16(B12CB72_CHAIN_HEADING, 0x7E00);
    ASSERT_TRUE(run(0x12E21A).done());
    EXPECT_EQ(heading(), 0x7EB0);
    EXPECT_EQ(obj(CONTROLLER).handler(), 0x12E21Au);
    EXPECT_EQ(block().mode(), 0);

    // The exit frame still takes its y step, the third of 32172. It adds LEFT to the mode and
    // keeps ENDING, so both bits are expected afterwards.
    block().mode(ENDING).write(hm);
    ASSERT_TRUE(run(0x12E21A).done());
    EXPECT_EQ(s32(member(0) + M_Y3), fix(38) - 3 * 32172);
    EXPECT_EQ(block().mode(), ENDING | LEFT);
    EXPECT_TRUE(obj_is_free(hm, 3, 0)) << "the start object";
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
    EXPECT_EQ(obj(CONTROLLER).handler(), 0x12E21Au) << "a freed record keeps its last state";
}

// ---- entry script in register form ---------------------------------------------------------------

class Boss12CB72EntryScript : public Boss12CB72Script {
protected:
    // A register-form row with A0 = the controller: A0 is kept, and D0, D1
    // and A1 come back as given (-1: as they went in, high words always).
    RowResult fn(uint32_t row, int64_t d0_low = -1, int64_t d1_low = -1, int64_t a1 = -1) {
        // The expected registers start from those passed in, and the arguments replace just the
        // parts a row changes. The arguments are 64 bits wide so that -1 can mean "unchanged"
        // without clashing with a 32-bit register value of 0xFFFFFFFF.
        native_regs_t in = entry_regs();
        in.a[0] = CONTROLLER;
        const StackCall stack;
        const RowResult r = call_row(row, stack, in);
        // A declined row skips the register checks and is handed back as it is, so callers have to
        // assert done or declined_clean themselves.
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack));
            native_regs_t want = returned_regs(stack, in);
            // The high word is taken from the input because these rows write D0 and D1 as words. A
            // row that replaces the whole long cannot be checked through this helper.
            if (d0_low >= 0) want.d[0] = (in.d[0] & 0xFFFF0000) | uint32_t(d0_low);
            if (d1_low >= 0) want.d[1] = (in.d[1] & 0xFFFF0000) | uint32_t(d1_low);
            if (a1 >= 0) want.a[1] = uint32_t(a1);
            EXPECT_TRUE(same_regs(r.regs, want)) << hex(row);
        }
        return r;
    }
};

// Follows the script from the placing of the lead to the end of its rise. A waiting frame must
// leave every register as it was, while the frames that touch the lead leave its address in A1.
TEST_F(Boss12CB72EntryScript, TheLeadIsPlacedLowLeftTheReflectionStartsAndTheLeadRisesUntilX24) {
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D542).timer(2));
    ASSERT_TRUE(fn(0x12D542).done());
    EXPECT_EQ(obj(CONTROLLER).handler(), 0x12D542u);
    ASSERT_TRUE(fn(0x12D542, -1, -1, member(0)).done());
    // 0xFFF00000 is -16 in 16.16 fixed point.
    EXPECT_EQ(s32(member(0) + M_X3), int32_t(0xFFF00000));
    EXPECT_EQ(s32(member(0) + M_Y3), fix(80));
    EXPECT_EQ(s32(member(0) + M_Z3), 0);
    EXPECT_EQ(obj(CONTROLLER).handler(), 0x12D570u);

    // The spawn result fills the whole of D0, so the row is called directly here; fn would insist
    // that the high word is kept.
    const RowResult spawned = [&] {
        native_regs_t in = entry_regs();
        in.a[0] = CONTROLLER;
        return call_row(0x12D570, StackCall{}, in);
    }();
    ASSERT_TRUE(spawned.done());
    EXPECT_EQ(spawned.regs.d[0], obj_addr(5, 0)) << "the whole long";
    EXPECT_EQ(obj(obj_addr(5, 0)).handler(), 0x13272Eu);
    EXPECT_EQ(obj(obj_addr(5, 0)).parent(), CONTROLLER);
    EXPECT_EQ(obj(CONTROLLER).handler(), 0x12D594u);

    // With groups 5 and 6 both full the spawn fails and -1 is left in D0. The controller is put
    // back before each call because the previous one moved it on to 0x12D594.
    fill_groups(5, 2);
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D570));
    native_regs_t in = entry_regs();
    in.a[0] = CONTROLLER;
    EXPECT_EQ(call_row(0x12D570, StackCall{}, in).regs.d[0], 0xFFFFFFFFu) << "a failed spawn as it comes";
    obj_set_free(hm, 6, 3, true);
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D570));
    EXPECT_EQ(call_row(0x12D570, StackCall{}, in).regs.d[0], obj_addr(6, 3)) << "group 6 after a full group 5";

    // From where it was placed, left of x 0, it rises: the x is signed.
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D594).timer(9));
    // The step is 0x1000, a sixteenth of a pixel. Read as unsigned, a pixel of -16 would already
    // lie beyond 24 and end the rise on its first frame.
    ASSERT_TRUE(fn(0x12D594, -1, -1, member(0)).done());
    EXPECT_EQ(s32(member(0) + M_X3), int32_t(0xFFF00000) + 0x1000);
    EXPECT_EQ(obj(CONTROLLER).handler(), 0x12D594u);

    // One step from here gives 24 pixels less 1/65536, whose pixel is 23, so the state stays. The
    // next step passes 24 and fires, which shows that the test reads x after it has been moved.
    // The timer keeps its 9 until that frame loads 60.
    hm.put32(member(0) + M_X3, uint32_t(fix(24) - 0x1001));
    hm.put32(member(0) + M_Y3, uint32_t(fix(80)));
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D594).timer(9));
    ASSERT_TRUE(fn(0x12D594, -1, -1, member(0)).done());
    EXPECT_EQ(s32(member(0) + M_X3), fix(24) - 1);
    EXPECT_EQ(s32(member(0) + M_Y3), fix(80) - 0x2200);
    EXPECT_EQ(obj(CONTROLLER).handler(), 0x12D594u);
    EXPECT_EQ(obj(CONTROLLER).timer(), 9);
    ASSERT_TRUE(fn(0x12D594, -1, -1, member(0)).done());
    EXPECT_EQ(obj(CONTROLLER).handler(), 0x12D5C4u);
    EXPECT_EQ(obj(CONTROLLER).timer(), 60);
}

// The window is 0x0300, or 768, and its edge is outside: a distance of 767 snaps the heading to
// 0x8000 and 768 starts the turn. The distance is the shorter way round, so 0xFFFF is 0x7FFF away
// and 0x0000 is exactly 0x8000 away.
TEST_F(Boss12CB72EntryScript, TheWaterLineSnapsANearHeadingAndHandsAFarOneToTheTurn) {
    struct Case {
        uint16_t heading;
        uint16_t distance;
        bool turns;
        bool alt = false;  // the alternative sound set
    } cases[] = {
        {0x8000 - 767, 767, false, true},
        {0x8000 - 768, 768, true},
        {0x8000 + 767, 767, false},
        {0x8000 + 768, 768, true},
        {0x0000, 0x8000, true},
        {0xFFFF, 0x7FFF, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        hm.put16(RAM_LINE_OFFSET, 0x30);
        put_obj(hm, 4, 0, GameObj{}.handler(0x12D5C4).timer(1));
        block().no_hit(0xFF).write(hm);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put16(B12CB72_CHAIN_HEADING, k.heading);
        // The curl and follow words start at values other than those expected, so the checks below
        // prove that the row wrote them.
        hm.put16(B12CB72_CHAIN_CURL, 0x1100);
        hm.put16(B12CB72_CHAIN_FOLLOW, 1);
        // A1 tells the two paths apart. When the heading snaps, it holds the continuation's
        // address; when the turn takes over, it is left at 0x6277D0 plus the line offset of 0x30
        // set above.
        const RowResult r = fn(0x12D5C4, k.distance, 0x0300, k.turns ? 0x6277D0 + 0x30 : 0x12D62C);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(line_words(hm, HW_LINE_SPRITE_PRIO, 190, 42), std::vector<uint16_t>(42, 0xDDDD));
        EXPECT_EQ(line_words(hm, HW_LINE_MODES, 190, 42), std::vector<uint16_t>(42, 0x02FF));
        EXPECT_EQ(line_word(hm, HW_LINE_SPRITE_PRIO, 189), 0);
        EXPECT_EQ(line_word(hm, HW_LINE_MODES, 189), 0);
        EXPECT_EQ(line_word(hm, HW_LINE_SPRITE_PRIO, 232), 0);
        EXPECT_EQ(line_word(hm, HW_LINE_MODES, 232), 0);
        EXPECT_EQ(block().no_hit(), 0);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 19 + 83 : 19)});
        EXPECT_EQ(hm.ram16(B12CB72_CHAIN_CURL), 0);
        EXPECT_EQ(hm.ram16(B12CB72_CHAIN_FOLLOW), 2);
        const GameObj c = obj(CONTROLLER);
        // The turn's parameters are stored on both paths: the continuation, the target heading,
        // the step and, at offset 34, the window. They are therefore checked even when the heading
        // snaps and no turn follows.
        EXPECT_EQ(c.param(), 0x12D62Cu);
        EXPECT_EQ(c.angle(), 0x8000);
        EXPECT_EQ(c.speed(), int16_t(0xFD00));
        EXPECT_EQ(hm.ram16(CONTROLLER + 34), 0x0300);
        // On a snap the continuation 0x12D62C has already run within this call, which is why the
        // state is 0x12D63C and the timer 30. On a turn the timer is just the 1 counted down to 0.
        EXPECT_EQ(c.handler(), k.turns ? 0x12E442u : 0x12D63Cu);
        EXPECT_EQ(heading(), k.turns ? k.heading : 0x8000);
        EXPECT_EQ(c.timer(), k.turns ? 0 : 30);
    }
    // One frame short of firing, the row may write nothing but the first bytes of the controller's
    // record, where its timer is counted down.
    put_obj(hm, 4, 0, GameObj{}.handler(0x12D5C4).timer(2));
    const RowResult r = fn(0x12D5C4);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{CONTROLLER, CONTROLLER + 7}})) << "waiting";
}

// On arrival the continuation runs in the same call: here 0x12D62C, which
// waits 30 frames before 0x12D63C; the turn may run it itself or leave the
// whole call to the game's code.
TEST_F(Boss12CB72EntryScript, TheTurnStepsTheHeadingUntilItIsWithinTheWindowThenRunsItsContinuation) {
    // The distance is measured after the step and has to be less than the window. From 0x7C00 a
    // step of 0x0100 leaves 0x0300, which does not arrive; from 0x7C01 it leaves 0x02FF, which
    // does. The cases with a step of 0 test the distance alone, and 0x0100 to 0xFF00 gives 0x0200
    // across the wrap.
    struct Case {
        const char* what;
        uint16_t heading, to, step, window;
        uint16_t distance;  // after the step
        bool arrives;
    } cases[] = {
        {"far", 0x7000, 0x8000, 0x0100, 0x0300, 0x0F00, false},
        {"on the window's edge", 0x7C00, 0x8000, 0x0100, 0x0300, 0x0300, false},
        {"inside", 0x7C01, 0x8000, 0x0100, 0x0300, 0x02FF, true},
        {"from above", 0x8500, 0x8000, 0xFD00, 0x0300, 0x0200, true},
        {"the shorter way round", 0x0100, 0xFF00, 0x0000, 0x0300, 0x0200, true},
        {"half a turn apart", 0x0000, 0x8000, 0x0000, 0xFFFF, 0x8000, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_obj(hm, 4, 0, GameObj{}.handler(0x12E442).param(0x12D62C).angle(k.to).speed(int16_t(k.step)).timer(7));
        hm.put16(CONTROLLER + 34, k.window);
        hm.put16(B12CB72_CHAIN_HEADING, k.heading);
        const RowResult r = fn(0x12E442, k.distance, -1, k.arrives ? 0x12D62C : -1);
        // Declining is accepted for an arrival alone, and then the attempt must have left nothing
        // behind. A turn that is still under way has to be carried out, as the assertion below
        // demands.
        if (k.arrives && r.declined()) {
            // Handing the arrival and its continuation to the game's own code is as good.
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        // An arrival puts the heading exactly on the target and drops the remaining distance;
        // otherwise just the step is added.
        EXPECT_EQ(heading(), k.arrives ? k.to : uint16_t(k.heading + k.step));
        EXPECT_EQ(obj(CONTROLLER).handler(), k.arrives ? 0x12D63Cu : 0x12E442u);
        EXPECT_EQ(obj(CONTROLLER).timer(), k.arrives ? 30 : 7);
    }
}

// The row can learn that it must decline only after working out the step, so the declined call
// must leave no trace of it. From 0x8200 the step of -0x0300 gives 0x7F00, 0x0100 from the target,
// which arrives at a continuation that cannot be run here.
TEST_F(Boss12CB72EntryScript, ArrivingAtAContinuationWithoutANativeFormDeclinesButTurningOnDoesNot) {
    put_obj(hm, 4, 0, GameObj{}.handler(0x12E442).param(0x12D700).angle(0x8000).speed(int16_t(0xFD00)));
    hm.put16(CONTROLLER + 34, 0x0300);
    hm.put16(B12CB72_CHAIN_HEADING, 0x8200);
    EXPECT_TRUE(declined_clean(fn(0x12E442)));
    // From 0x8600 the step gives 0x8300, still 0x0300 away and so on the window's edge. The
    // continuation is not needed, and the same record now completes its frame.
    hm.put16(B12CB72_CHAIN_HEADING, 0x8600);
    EXPECT_TRUE(fn(0x12E442, 0x0300).done());
    EXPECT_EQ(heading(), 0x8300);
}

}  // namespace
