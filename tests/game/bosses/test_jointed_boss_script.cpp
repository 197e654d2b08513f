// The movement script of the jointed boss through its 27 register-form
// rows: one frame of each state on both sides of what ends it, the signed
// and unsigned hit-point compares, the three timer tests, the same-frame
// tracking of 0x1330EE, and a run through the phases as the hit points fall.
#include <string>
#include <vector>

#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_133720_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::jointed;

// The pair (3, 1) must match the one given to put_obj in every test here, because the object is
// placed by pair but read back and stepped through this address.
constexpr uint32_t SCRIPT = obj_addr(3, 1);
// The modes the cases expect to be written lie between 0 and 8, so 0xAA can tell a state that
// writes mode 0 from one that leaves the byte alone.
constexpr uint8_t UNTOUCHED = 0xAA;  // the mode byte before a frame
// Both player positions mirror what the fixture sets up. The tracking cases derive their anchor
// from them: 60 + 20 gives 80 for player 1, and 200 + 20 gives 220 for player 2.
constexpr int16_t PLAYER_X = 60;     // player 1's pixel x (BossTest)
constexpr int16_t PLAYER2_X = 200;   // player 2's

class JointedScript : public JointedTest {
protected:
    // Starts the script in its entry state with HEAD as parent. The run through the phases relies
    // on this, since it sets up only the boss block; the other tests overwrite the object with the
    // state they want.
    JointedScript() { put_obj(hm, 3, 1, GameObj{}.handler(0x132EDE).parent(HEAD)); }
};

// One frame of one state: the fields down to cmd1 are written before it, the rest are expected
// after it. A row names only what differs from the defaults, and designated initialisers must keep
// the declaration order. The defaults do not follow each other: a row that changes x needs its own
// x_after, and one whose timer stands still must say timer_after = 5.
struct Case {
    const char* what;
    // The handler address doubles as the state, so a change of state shows up as a changed handler
    // in the object.
    uint32_t state;
    // Anchor in 16.16. Rows sit one step either side of an end: walking right adds 0.75, so 303
    // becomes 303.75 and walks on, while 303.25 becomes 304 and ends. Walking left, 17.75 becomes
    // 17 and goes on, and 16.75 becomes 16 and ends. The rise takes 2 a frame: 180 gives 178 and
    // continues, 179 gives 177 and ends.
    int32_t x = fix(100), y = fix(150);
    uint16_t timer = 5;
    // Only the high word of the hit points, compared with 1300 in the pacing states and 800 later.
    // The value -5 separates the compares: signed it is below the limit and changes phase,
    // unsigned it is 65531 and counts as healthy. State 0x132F9C is split three ways: above 1300
    // walks left, below goes to the pause 0x133046, and exactly 1300 skips that pause and goes
    // straight to 0x13305A.
    int16_t hp = 2000;
    uint8_t cmd0 = 0, cmd1 = 0;
    // After the frame. `next` 0: the state stays; `mode` UNTOUCHED: not written.
    uint32_t next = 0;
    // The command bytes are compared whole, so a row has to list the bits that survive as well as
    // those set. For example, 0x133240 turns 0xFF into 0xB7, clearing bits 3 and 6, and turns 0x08
    // into 0x12, clearing bit 3 and setting bits 1 and 4.
    uint8_t mode = UNTOUCHED, cmd0_after = 0, cmd1_after = 0;
    // The default 0 fits a wait that ends from timer 1 without loading a new count.
    uint16_t timer_after = 0;
    std::vector<uint8_t> sounds = {};
    int32_t x_after = fix(100), y_after = fix(150);
    bool tracks = false;  // A1 = the target player and the anchor x at its x + 20
    uint32_t target = 0;  // the player `ram_target_player` names
};

// x and y as 16.16 from a pixel and a fraction.
constexpr int32_t at(int16_t pixel, uint16_t fraction) { return int32_t(uint32_t(uint16_t(pixel)) << 16 | fraction); }

// Grouped by phase, in the order the script reaches them. Where a compare decides the next state,
// rows sit on the limit or just beside it, such as 800 and 801. State 0x1330EE also branches on
// cmd0 bit 3: if set, it goes to 0x13311A and waits 180 frames; if clear, it aims at the player at
// once and lands in 0x13314C within the same frame.
const Case CASES[] = {
    // Entry.
    {.what = "rising", .state = 0x132EDE, .y = fix(180), .timer_after = 5, .y_after = fix(178)},
    {.what = "risen to 177", .state = 0x132EDE, .y = fix(179), .next = 0x132F06, .mode = 1, .cmd1_after = 0x08,
     .timer_after = 300, .y_after = fix(177)},
    {.what = "unfolding", .state = 0x132F06, .timer = 2, .timer_after = 1},
    {.what = "unfolded", .state = 0x132F06, .timer = 1, .next = 0x132F28, .mode = 3, .cmd0_after = 0x08,
     .timer_after = 180},
    {.what = "unfolded from a timer read as negative", .state = 0x132F06, .timer = 0x8000, .next = 0x132F28,
     .mode = 3, .cmd0_after = 0x08, .timer_after = 180},
    {.what = "landed: hittable, sound, walking", .state = 0x132F28, .timer = 1, .next = 0x132F60, .mode = 6,
     .cmd0_after = 0x18, .timer_after = 0, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    // Pacing above 1300.
    {.what = "walking right", .state = 0x132F60, .x = fix(303), .timer_after = 5, .x_after = at(303, 0xC000)},
    {.what = "at the right end", .state = 0x132F60, .x = at(303, 0x4000), .next = 0x132F9C, .mode = 0,
     .cmd0_after = 0x02, .cmd1_after = 0x08, .timer_after = 360, .x_after = fix(304)},
    {.what = "at the right end at 1300", .state = 0x132F60, .x = at(303, 0x4000), .hp = 1300, .cmd0 = 0x03,
     .next = 0x133046, .cmd0_after = 0x01, .timer_after = 60, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}, .x_after = fix(304)},
    {.what = "at the right end, negative hp word (signed)", .state = 0x132F60, .x = at(303, 0x4000), .hp = -5,
     .cmd0 = 0x02, .next = 0x133046, .timer_after = 60, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}, .x_after = fix(304)},
    {.what = "standing right", .state = 0x132F9C, .timer = 2, .timer_after = 1},
    {.what = "a stand from 0 counts round", .state = 0x132F9C, .timer = 0, .timer_after = 0xFFFF},
    {.what = "stood right: walks left", .state = 0x132F9C, .timer = 1, .cmd1 = 0x10, .next = 0x132FC6, .mode = 6,
     .cmd1_after = 0x08},
    {.what = "stood right at 1300: skips the pause", .state = 0x132F9C, .timer = 1, .hp = 1300, .cmd0 = 0x02,
     .next = 0x13305A, .timer_after = 60, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "stood right at 1301: walks left", .state = 0x132F9C, .timer = 1, .hp = 1301, .cmd1 = 0x10,
     .next = 0x132FC6, .mode = 6, .cmd1_after = 0x08},
    {.what = "stood right below 1300", .state = 0x132F9C, .timer = 1, .hp = 1299, .cmd0 = 0x02, .next = 0x133046,
     .timer_after = 60, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "stood right, negative hp word (unsigned)", .state = 0x132F9C, .timer = 1, .hp = -5, .next = 0x132FC6,
     .mode = 6, .cmd1_after = 0x08},
    {.what = "walking left", .state = 0x132FC6, .x = at(17, 0xC000), .timer_after = 5, .x_after = fix(17)},
    {.what = "at the left end", .state = 0x132FC6, .x = at(16, 0xC000), .next = 0x133002, .mode = 0,
     .cmd0_after = 0x02, .cmd1_after = 0x08, .timer_after = 360, .x_after = fix(16)},
    {.what = "at the left end at 1300", .state = 0x132FC6, .x = at(16, 0xC000), .hp = 1300, .cmd0 = 0x02,
     .next = 0x133046, .timer_after = 60, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}, .x_after = fix(16)},
    {.what = "at the left end, negative hp word (signed)", .state = 0x132FC6, .x = at(16, 0xC000), .hp = -5,
     .cmd0 = 0x02, .next = 0x133046, .timer_after = 60, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}, .x_after = fix(16)},
    {.what = "stood left: walks right", .state = 0x133002, .timer = 1, .cmd0 = 0x02, .next = 0x132F60, .mode = 6,
     .cmd1_after = 0x18},
    {.what = "stood left at 1300", .state = 0x133002, .timer = 1, .hp = 1300, .cmd0 = 0x03, .next = 0x133046,
     .cmd0_after = 0x01, .timer_after = 60, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "stood left, negative hp word (signed)", .state = 0x133002, .timer = 1, .hp = -5, .cmd0 = 0x03,
     .next = 0x133046, .cmd0_after = 0x01, .timer_after = 60, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "paused", .state = 0x133046, .timer = 1, .next = 0x13305A, .timer_after = 60},
    // Above 800.
    {.what = "sinking", .state = 0x13305A, .timer = 2, .timer_after = 1, .y_after = at(150, 0x4000)},
    {.what = "sunk: volley", .state = 0x13305A, .timer = 1, .next = 0x13309A, .cmd0_after = 0x3C,
     .timer_after = 300, .y_after = at(150, 0x4000)},
    {.what = "sunk at 801: volley", .state = 0x13305A, .timer = 1, .hp = 801, .next = 0x13309A, .cmd0_after = 0x3C,
     .timer_after = 300, .y_after = at(150, 0x4000)},
    {.what = "sunk at 800", .state = 0x13305A, .timer = 1, .hp = 800, .next = 0x1331C6, .mode = 7,
     .cmd1_after = 0x18, .timer_after = 0, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}, .y_after = at(150, 0x4000)},
    {.what = "sunk, negative hp word (signed)", .state = 0x13305A, .timer = 1, .hp = -5, .next = 0x1331C6, .mode = 7,
     .cmd1_after = 0x18, .timer_after = 0, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}, .y_after = at(150, 0x4000)},
    {.what = "volleyed", .state = 0x13309A, .timer = 1, .cmd0 = 0xFF, .next = 0x1330D0, .cmd0_after = 0xC3,
     .timer_after = 60},
    {.what = "volleyed at 800", .state = 0x13309A, .timer = 1, .hp = 800, .cmd0 = 0xFF, .next = 0x1331C6,
     .mode = 7, .cmd0_after = 0xC3, .cmd1_after = 0x18, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "volleyed, negative hp word (signed)", .state = 0x13309A, .timer = 1, .hp = -5, .cmd0 = 0xFF,
     .next = 0x1331C6, .mode = 7, .cmd0_after = 0xC3, .cmd1_after = 0x18, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "lifting", .state = 0x1330D0, .timer = 2, .timer_after = 1, .y_after = at(149, 0xC000)},
    {.what = "lifted to 0", .state = 0x1330D0, .timer = 1, .next = 0x1330EE, .timer_after = 30,
     .y_after = at(149, 0xC000)},
    {.what = "lifted below 0", .state = 0x1330D0, .timer = 0, .next = 0x1330EE, .timer_after = 30,
     .y_after = at(149, 0xC000)},
    {.what = "crouching", .state = 0x1330EE, .timer = 2, .timer_after = 1},
    {.what = "crouched, cmd0 bit 3 already set", .state = 0x1330EE, .timer = 1, .cmd0 = 0x08, .next = 0x13311A,
     .mode = 2, .cmd0_after = 0x08, .timer_after = 180},
    {.what = "crouched: tracks in the same frame", .state = 0x1330EE, .timer = 1, .next = 0x13314C, .mode = 3,
     .cmd0_after = 0x08, .timer_after = 180, .x_after = fix(PLAYER_X + 20), .tracks = true},
    {.what = "crouched at 801 (unsigned)", .state = 0x1330EE, .timer = 1, .hp = 801, .cmd0 = 0x08, .next = 0x13311A,
     .mode = 2, .cmd0_after = 0x08, .timer_after = 180},
    {.what = "crouched at 800", .state = 0x1330EE, .timer = 1, .hp = 800, .next = 0x1331C6, .mode = 7,
     .cmd0_after = 0x18, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "crouched, negative hp word (unsigned)", .state = 0x1330EE, .timer = 1, .hp = -5, .cmd0 = 0x08,
     .next = 0x13311A, .mode = 2, .cmd0_after = 0x08, .timer_after = 180},
    {.what = "tracking", .state = 0x13311A, .timer = 2, .timer_after = 1},
    {.what = "tracked", .state = 0x13311A, .timer = 1, .next = 0x13314C, .mode = 3, .cmd0_after = 0x10,
     .timer_after = 180, .x_after = fix(PLAYER_X + 20), .tracks = true},
    {.what = "tracked: player 2, the anchor's fraction kept", .state = 0x13311A, .x = at(100, 0x1234), .timer = 1,
     .next = 0x13314C, .mode = 3, .cmd0_after = 0x10, .timer_after = 180, .x_after = at(PLAYER2_X + 20, 0x1234),
     .tracks = true, .target = 1},
    {.what = "crouched: tracks player 2 in the same frame", .state = 0x1330EE, .x = at(100, 0x1234), .timer = 1,
     .next = 0x13314C, .mode = 3, .cmd0_after = 0x08, .timer_after = 180, .x_after = at(PLAYER2_X + 20, 0x1234),
     .tracks = true, .target = 1},
    {.what = "aimed: back to sinking", .state = 0x13314C, .timer = 1, .next = 0x13305A, .mode = 0,
     .cmd0_after = 0x10, .timer_after = 60},
    {.what = "aimed at 800", .state = 0x13314C, .timer = 1, .hp = 800, .next = 0x1331C6, .mode = 7,
     .cmd0_after = 0x18, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "aimed, negative hp word (signed)", .state = 0x13314C, .timer = 1, .hp = -5, .next = 0x1331C6,
     .mode = 7, .cmd0_after = 0x18, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "rested", .state = 0x133178, .timer = 1, .next = 0x13305A, .mode = 0, .cmd1_after = 0x08,
     .timer_after = 60},
    {.what = "rested at 800", .state = 0x133178, .timer = 1, .hp = 800, .next = 0x1331C6, .mode = 7,
     .cmd1_after = 0x18, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    {.what = "rested, negative hp word (signed)", .state = 0x133178, .timer = 1, .hp = -5, .next = 0x1331C6,
     .mode = 7, .cmd1_after = 0x18, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}},
    // The final loop.
    {.what = "running right", .state = 0x1331C6, .x = fix(287), .timer_after = 5, .x_after = at(287, 0xC000)},
    {.what = "lunge at the right", .state = 0x1331C6, .x = at(287, 0x4000), .next = 0x133218, .mode = 5,
     .cmd0_after = 0x88, .cmd1_after = 0x88, .timer_after = 120, .sounds = {SOUND_EXTEND + SOUND_ALT_SHIFT}, .x_after = fix(288)},
    {.what = "lunged right", .state = 0x133218, .timer = 1, .next = 0x133240, .mode = 0, .cmd0_after = 0x48,
     .timer_after = 360},
    {.what = "spun: bit 6 cleared though set first", .state = 0x133240, .timer = 1, .cmd0 = 0x08,
     .next = 0x13328E, .mode = 7, .cmd0_after = 0x12, .timer_after = 360},
    {.what = "spun from all bits", .state = 0x133240, .timer = 1, .cmd0 = 0xFF, .next = 0x13328E, .mode = 7,
     .cmd0_after = 0xB7, .timer_after = 360},
    {.what = "unspun", .state = 0x133262, .timer = 1, .cmd0 = 0xFF, .next = 0x13328E, .mode = 7,
     .cmd0_after = 0xED},
    {.what = "running to the middle", .state = 0x13328E, .x = at(161, 0xC000), .timer_after = 5,
     .x_after = fix(161)},
    {.what = "in the middle", .state = 0x13328E, .x = at(161, 0x4000), .next = 0x1332BA, .mode = 8,
     .cmd1_after = 0x08, .timer_after = 300, .x_after = at(160, 0x8000)},
    {.what = "swept", .state = 0x1332BA, .timer = 1, .cmd1 = 0x10, .next = 0x1332DA, .mode = 7,
     .cmd1_after = 0x08},
    {.what = "running left, at 33", .state = 0x1332DA, .x = at(33, 0xC000), .timer_after = 5, .x_after = fix(33)},
    {.what = "lunge at the left", .state = 0x1332DA, .x = at(32, 0xC000), .next = 0x133326, .mode = 5,
     .cmd0_after = 0x80, .cmd1_after = 0x88, .timer_after = 120, .sounds = {SOUND_EXTEND + SOUND_ALT_SHIFT}, .x_after = fix(32)},
    {.what = "lunged left", .state = 0x133326, .timer = 1, .next = 0x13334E, .mode = 0, .cmd0_after = 0x48,
     .timer_after = 360},
    {.what = "resting left", .state = 0x13334E, .timer = 2, .timer_after = 1},
    {.what = "rested left at 0", .state = 0x13334E, .timer = 1, .cmd0 = 0x40, .next = 0x133396, .mode = 7,
     .cmd0_after = 0x02},
    {.what = "rested left from a run-out timer", .state = 0x13334E, .timer = 0, .next = 0x133370,
     .cmd0_after = 0x42, .timer_after = 360},
    {.what = "spun left", .state = 0x133370, .timer = 1, .cmd0 = 0x40, .next = 0x133396, .mode = 7,
     .cmd0_after = 0x18},
    {.what = "running back", .state = 0x133396, .x = fix(150), .timer_after = 5, .x_after = at(150, 0xC000)},
    {.what = "running back, at 159", .state = 0x133396, .x = at(158, 0x4000), .timer_after = 5, .x_after = fix(159)},
    {.what = "back in the middle", .state = 0x133396, .x = at(159, 0x4000), .next = 0x1333C2, .mode = 8,
     .cmd0_after = 0x08, .timer_after = 300, .x_after = fix(160)},
    {.what = "left of 0 ends at once (unsigned)", .state = 0x133396, .x = fix(-5), .next = 0x1333C2, .mode = 8,
     .cmd0_after = 0x08, .timer_after = 300, .x_after = at(-5, 0xC000)},
    {.what = "swept back", .state = 0x1333C2, .timer = 1, .next = 0x1331C6, .mode = 7, .cmd1_after = 0x18},
};

// Each case runs twice: as given, and with the command bits that no state
// of the script names (cmd0 bit 0, cmd1 bits 0-2, 5 and 6) set, which every
// state leaves as they were.
TEST_F(JointedScript, EachStateOnBothSidesOfWhatEndsIt) {
    for (const bool others : {false, true}) {
        for (const Case& k : CASES) {
            SCOPED_TRACE(std::string(k.what) + " " + hex(k.state) + (others ? ", other bits set" : ""));
            // 0x67 is bits 0, 1, 2, 5 and 6. The same masks are ORed into the input and the
            // expected result, so rows that already use bit 0 of cmd0, such as 0x03 to 0x01, still
            // hold.
            const uint8_t other0 = others ? 0x01 : 0, other1 = others ? 0x67 : 0;
            // The hit points go into the high word with 0x8000 below them, so 1300 is stored as
            // 1300.5. A compare of the full long would miss the equal case, while a compare of the
            // word hits it. The cast through uint16_t keeps the sign of -5 from spilling, giving
            // 0xFFFB8000. The no-hit flag starts at 0xFF so that clearing it is visible.
            block().anchor_x(k.x).anchor_y(k.y).hp(int32_t(uint32_t(uint16_t(k.hp)) << 16 | 0x8000))
                .cmd0(uint8_t(k.cmd0 | other0)).cmd1(uint8_t(k.cmd1 | other1)).mode(UNTOUCHED).no_hit(0xFF).write(hm);
            put_obj(hm, 3, 1, GameObj{}.handler(k.state).parent(HEAD).timer(k.timer));
            // Holds the address of a player record, not an index; the same address is expected in
            // A1 when the state tracks.
            hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[k.target]);
            // Read after the setup and before the frame, so that a clear wider than one byte shows
            // up as a change here.
            const uint8_t beside = hm.ram8(RAM_HAND_BOSS.no_hit + 1);
            const RowResult r = run(k.state, SCRIPT, k.tracks ? Leaves{.a1 = PLAYER_RECS[k.target]} : Leaves{});
            // Stops the test at once, since the values compared below mean nothing if the frame
            // did not finish.
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(SCRIPT).handler(), k.next ? k.next : k.state);
            EXPECT_EQ(block().mode(), k.mode);
            EXPECT_EQ(block().cmd0(), uint8_t(k.cmd0_after | other0));
            EXPECT_EQ(block().cmd1(), uint8_t(k.cmd1_after | other1));
            EXPECT_EQ(obj(SCRIPT).timer(), k.timer_after);
            // Compares the full list in order, so a row without sounds also fails if one is
            // played.
            EXPECT_EQ(played(r), k.sounds);
            EXPECT_EQ(block().anchor_x(), k.x_after);
            EXPECT_EQ(block().anchor_y(), k.y_after);
            // Only the landing state 0x132F28 makes the boss hittable; all other states must leave
            // the flag at 0xFF.
            EXPECT_EQ(block().no_hit(), k.state == 0x132F28 ? 0 : 0xFF);
            EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.no_hit + 1), beside) << "the no-hit flag is a byte";
            // A write outside the start of the script object, the boss block and the two sound
            // areas fails the case, even when every compared value is right.
            EXPECT_TRUE(writes_only(r, {{SCRIPT, SCRIPT + 7}, {HAND_BOSS_AT, HAND_BOSS_AT + 0x21}, {RAM_SND_TABLE, 0x406CFF}, {RAM_SND_TRACKS, 0x408837}}));
        }
    }
}

// Each waiting state ends by its own test of the timer: the value before
// the decrement at most 1, the value after it at most 0, or exactly 0.
// Timers of 0x8000, -1, 0, 1 and 2 tell the three apart.
TEST_F(JointedScript, EachWaitEndsByItsOwnTimerTest) {
    // The enumerators index the rows of fires below, so their order must match.
    enum Kind { OLD_AT_MOST_1, TO_0, EXACTLY_0 };
    // These 20 states and the 7 position-driven ones in the next test make up the 27 rows. A state
    // belongs here if the timer ends it.
    const std::pair<uint32_t, Kind> states[] = {
        {0x132F06, OLD_AT_MOST_1}, {0x132F28, OLD_AT_MOST_1}, {0x132F9C, EXACTLY_0},     {0x133002, OLD_AT_MOST_1},
        {0x133046, OLD_AT_MOST_1}, {0x13305A, OLD_AT_MOST_1}, {0x13309A, OLD_AT_MOST_1}, {0x1330D0, TO_0},
        {0x1330EE, EXACTLY_0},     {0x13311A, EXACTLY_0},     {0x13314C, OLD_AT_MOST_1}, {0x133178, OLD_AT_MOST_1},
        {0x133218, EXACTLY_0},     {0x133240, EXACTLY_0},     {0x133262, OLD_AT_MOST_1}, {0x1332BA, OLD_AT_MOST_1},
        {0x133326, EXACTLY_0},     {0x13334E, TO_0},          {0x133370, OLD_AT_MOST_1}, {0x1333C2, OLD_AT_MOST_1},
    };
    const uint16_t timers[] = {0x8000, 0xFFFF, 0, 1, 2};
    // Columns follow timers. 0x8000 is -32768, so the old value passes "at most 1", but the
    // decrement wraps it to 32767 and fails "at most 0". From 0 the new value is -1, which passes
    // "at most 0" but is not exactly 0. From 1 all three fire, and from 2 none does.
    const bool fires[3][5] = {
        {true, true, true, true, false},    // old <= 1
        {false, true, true, true, false},   // new <= 0
        {false, false, false, true, false}, // new == 0
    };
    for (const auto& [state, kind] : states) {
        for (size_t t = 0; t < std::size(timers); t++) {
            SCOPED_TRACE(hex(state) + " timer " + hex(timers[t]));
            // With 2000 hit points no phase limit is reached, leaving the timer to decide whether
            // the state ends.
            block().anchor_x(fix(100)).anchor_y(fix(150)).hp(fix(2000)).cmd0(0x08).cmd1(0).write(hm);
            put_obj(hm, 3, 1, GameObj{}.handler(state).parent(HEAD).timer(timers[t]));
            const RowResult r = step(SCRIPT);
            ASSERT_TRUE(r.done());
            // Checks only that the state was left. Where it goes is settled by the table above,
            // and may depend on the timer: 0x13334E goes to 0x133396 at exactly 0 and to 0x133370
            // below it.
            EXPECT_EQ(obj(SCRIPT).handler() != state, fires[kind][t]);
            // The count is checked only while the wait goes on, because a state that ends may load
            // a new one. The cast brings 0 - 1 back to 0xFFFF, as the arithmetic is done in int.
            if (!fires[kind][t]) {
                EXPECT_EQ(obj(SCRIPT).timer(), uint16_t(timers[t] - 1));
            }
        }
    }
}

// The positions compare signed but for the run back to the middle: a word
// left of 0 ends the runs to the left and the rise, and none to the right.
TEST_F(JointedScript, ThePositionEndsCompareSigned) {
    // Hides the outer Case inside this test.
    struct Case {
        uint32_t state;
        bool ends;
    } cases[] = {{0x132EDE, true}, {0x132F60, false}, {0x132FC6, true}, {0x1331C6, false},
                 {0x13328E, true}, {0x1332DA, true},  {0x133396, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state));
        // Both coordinates are -100, since 0x132EDE tests y and the others x. Signed, that is left
        // of every end, so runs to the left finish and runs to the right go on. State 0x133396
        // reads the word as 65436, past its end at 160, and finishes although it runs right.
        block().anchor_x(fix(-100)).anchor_y(fix(-100)).hp(fix(2000)).write(hm);
        put_obj(hm, 3, 1, GameObj{}.handler(k.state).parent(HEAD).timer(5));
        ASSERT_TRUE(step(SCRIPT).done());
        EXPECT_EQ(obj(SCRIPT).handler() != k.state, k.ends);
    }
}

TEST_F(JointedScript, SoundsTakeTheFirstSetWhileTheOtherIsOff) {
    // With this byte at 0 the plain sound number is expected, whereas the table cases expect
    // SOUND_ALT_SHIFT added to it.
    hm.put8(RAM_SND_ALT, 0);
    put_obj(hm, 3, 1, GameObj{}.handler(0x13314C).parent(HEAD).timer(1));
    // 700 is below the limit of 800, which sends 0x13314C to 0x1331C6 with the alert; above the
    // limit this state plays nothing.
    block().hp(fix(700)).write(hm);
    const RowResult r = run(0x13314C, SCRIPT);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_BOSS_ALERT});
}

TEST_F(JointedScript, TheHitPointsLeadThroughThePhasesIntoTheFinalLoop) {
    // Only the block is set here; the object is still in the entry state from the constructor.
    // From y = 200 the rise passes 178 after 11 frames and ends at 176 on the twelfth.
    block().anchor_x(fix(100)).anchor_y(fix(200)).hp(fix(2000)).write(hm);
    std::vector<uint32_t> seen{0x132EDE};
    // Steps the script until it reaches the given state or the cap runs out, noting each change of
    // state. The cap turns a script that never arrives into a failure instead of an endless loop.
    // ASSERT returns only from the lambda, so later walks still run after a failed one.
    const auto walk_to = [&](uint32_t until, int cap) {
        for (int i = 0; i < cap && hm.ram32(SCRIPT) != until; i++) {
            ASSERT_TRUE(step(SCRIPT).done());
            // A state that is entered and left within one frame is not noted, because the handler
            // is read only between frames.
            if (hm.ram32(SCRIPT) != seen.back()) seen.push_back(hm.ram32(SCRIPT));
        }
        ASSERT_EQ(hm.ram32(SCRIPT), until);
    };
    // The cap leaves some room: 12 frames of rising, 300 and 180 of waiting, 272 of walking 204
    // pixels at 0.75, and a stand of 360 make 1124.
    walk_to(0x132FC6, 1200);  // entry, then right and a stand
    walk_to(0x132F60, 1200);  // left and a stand, then right again
    // Written while the boss walks right, so the drop takes effect only at the right end, where
    // the script goes to 0x133046 instead of standing. As 1000 is still above 800, the volley and
    // the lift follow.
    block().hp(fix(1000)).write(hm);
    walk_to(0x1330EE, 1200);
    walk_to(0x13305A, 1200);  // tracks the player and sinks again
    // Written as the boss starts to sink again. When that wait ends, 700 is below 800, so the
    // script goes straight to the final loop without another volley.
    block().hp(fix(700)).write(hm);
    walk_to(0x1331C6, 1200);
    walk_to(0x1333C2, 4000);
    // Coming back to 0x1331C6 shows that the loop closes; the sweep before it lasts 300 frames,
    // within the cap of 400.
    walk_to(0x1331C6, 400);
    // Four states do not appear: 0x13311A, 0x133178, 0x133262 and 0x133370. The first is passed
    // over because cmd0 bit 3 is clear when the crouch ends, and the last because the rest in
    // 0x13334E counts down to exactly 0. Only the single-frame tests above cover these four, so a
    // change to them will not show here.
    const std::vector<uint32_t> want = {
        0x132EDE, 0x132F06, 0x132F28, 0x132F60, 0x132F9C, 0x132FC6, 0x133002, 0x132F60, 0x133046,
        0x13305A, 0x13309A, 0x1330D0, 0x1330EE, 0x13314C, 0x13305A, 0x1331C6, 0x133218,
        0x133240, 0x13328E, 0x1332BA, 0x1332DA, 0x133326, 0x13334E, 0x133396, 0x1333C2, 0x1331C6};
    EXPECT_EQ(seen, want);
}

}  // namespace
