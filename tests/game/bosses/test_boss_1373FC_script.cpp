// The end check, death sequence and movement script of the boss 0x1373FC
// through their register-form rows: one frame of every script state on both
// sides of its test, the building blocks (gate, track, steer, ease, carry),
// the timed runs (beam interval, phase steps, release sweep) and the death
// sequence over its 200 frames.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/flow/obj_13DE92.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/obj_13E9E8.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"
#include "tests/support/game_views.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;


// Shared helpers for the script tests. A case builds its state in emulated RAM, runs one row for
// the end check (group 3 slot 0) or the main script object (group 3 slot 1), then reads back the
// object, the boss block and the command bytes. Later tests use the same two slots, so a changed
// slot layout has to be carried through all of them.
class Boss1373FCScript : public B1373FCTest {
protected:
    // Reads the four command bytes as one big-endian long: cmd0 is bits 31-24, cmd1 bits 23-16,
    // cmd2 bits 15-8 and cmd3 bits 7-0. An expected value of 0x00000200 is therefore bit 1 of
    // cmd2, and 0x40000000 is bit 6 of cmd0.
    uint32_t cmd() const { return hm.ram32(RAM_HAND_BOSS.cmd0); }
};

// ---- end check and death ----------------------------------------------------------------------

TEST_F(Boss1373FCScript, TheEndCheckFlashesOnAHitAndEndsTheFightOnHitPointsOrTimeOut) {
    // Each case is one frame of the end check. The fight goes on while the 16.16 hit points are
    // above 0 as a signed long and the zone timer is at most 14400 as a signed word. So a bare
    // fraction of 1/65536 still counts as alive, 0x80000000 counts as dead, and the timer 0x8000
    // reads as -32768, not as a time-out.
    struct Case {
        const char* what;
        int32_t hp;
        int16_t zone;
        // A pending hit is taken up only by a frame that starts the flash: colour 3 becomes 16,
        // hit_by is cleared and sound 28 plays. If the object already shows 16, the frame puts
        // back the base colour and leaves hit_by at 2 without a sound, so steady hits make the
        // colour alternate.
        uint8_t hit_by, colour;
        uint32_t next;
        uint8_t colour_after, hit_after;
        std::vector<uint8_t> sounds;
    } cases[] = {
        {"alive", fix(1), 14400, 0, 3, 0x1373FC, 3, 0, {}},
        {"hit points 0 end it", 0, 0, 0, 3, 0x137424, 3, 0, {}},
        {"negative hit points", -1, 0, 0, 3, 0x137424, 3, 0, {}},
        {"hit points of a fraction alone", 1, 0, 0, 3, 0x1373FC, 3, 0, {}},
        {"hit points far below 0", int32_t(0x80000000), 0, 0, 3, 0x137424, 3, 0, {}},
        {"a negative zone timer is not a time-out", fix(1), int16_t(0x8000), 0, 3, 0x1373FC, 3, 0, {}},
        {"a zone timer above 14400 ends it", fix(1), 14401, 0, 3, 0x137424, 3, 0, {}},
        {"a hit flashes with sound 28", fix(1), 0, 1, 3, 0x1373FC, 16, 0, {28}},
        {"a hit while flashing shows the base colour", fix(1), 0, 2, 16, 0x1373FC, 3, 2, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        block().hp(k.hp).no_hit(0).write(hm);
        hm.put16(RAM_ZONE_TIMER, uint16_t(k.zone));
        // Starts with bits 0 and 5 set so the check can tell an OR from a plain store: ending the
        // fight has to add bit 4, 0x21 to 0x31, and keep the other two. A frame that does not end
        // the fight must leave the byte alone.
        hm.put8(RAM_SYS_FLAGS, 0x21);
        put_obj(hm, 3, 0, GameObj{}.handler(0x1373FC).hit_by(k.hit_by).colour(k.colour).base_colour(3));
        const RowResult r = run_own(0x1373FC, END_CHECK);
        ASSERT_TRUE(r.done());
        const bool ends = k.next == 0x137424;
        EXPECT_EQ(obj(END_CHECK).handler(), k.next);
        EXPECT_EQ(obj(END_CHECK).colour(), k.colour_after);
        EXPECT_EQ(obj(END_CHECK).hit_by(), k.hit_after);
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), ends ? 0x31 : 0x21);
        // The frame that ends the fight also writes 0xFF to no_hit, the byte the intro clears to 0
        // when it opens the boss to hits.
        EXPECT_EQ(block().no_hit(), ends ? 0xFF : 0);
        EXPECT_EQ(played(r), k.sounds);
    }
}

TEST_F(Boss1373FCScript, TheDeathStartStopsTheScriptAndThrowsSparks) {
    // Colour 16 stands for a boss that dies in the middle of a flash, and timer 3 for a leftover
    // count. The state has to restore base colour 5 and load 200 whatever it finds there.
    put_obj(hm, 3, 0, GameObj{}.handler(0x137424).colour(16).base_colour(5).timer(3));
    // Slots 0 and 1 of group 3 hold the end check and the main object, so the first free slot for
    // the spark emitter is slot 2.
    const uint32_t burst = obj_addr(3, 2);
    const RowResult r = run_own(0x137424, END_CHECK);
    ASSERT_TRUE(r.done());
    // The main object is not freed. Its handler is replaced by the shared drift state, which takes
    // it out of the movement script while the death sequence runs on the end check object.
    EXPECT_EQ(obj(MAIN).handler(), BOSS_MAIN_STATE_DRIFT);
    EXPECT_EQ(obj(burst).handler(), OBJ_STATE_RAY_EMITTER);
    EXPECT_EQ(obj(burst).parent(), END_CHECK);
    EXPECT_EQ(obj(burst).param(), 64u);
    EXPECT_EQ(obj(END_CHECK).colour(), 5);
    EXPECT_EQ(obj(END_CHECK).timer(), 200);
    EXPECT_EQ(obj(END_CHECK).handler(), 0x137460u);

    put_obj(hm, 3, 0, GameObj{}.handler(0x137424));
    // With group 3 full the allocation has to go on to the next group, so the emitter lands in
    // slot 0 of group 4 rather than being dropped.
    fill_groups(3, 1);
    ASSERT_TRUE(run_own(0x137424, END_CHECK).done()) << "group 3 full: group 4";
    EXPECT_EQ(obj(obj_addr(4, 0)).handler(), OBJ_STATE_RAY_EMITTER);
}

// Puts the end check at the start of its death sequence, timer 200, with known line RAM and flags.
// The tests either run single frames at chosen timers or step through until the object frees
// itself.
class Boss1373FCDeath : public Boss1373FCScript {
protected:
    Boss1373FCDeath() {
        set_slots({.video_ram = true});
        // The two fractions differ so that a mixed-up word shows. The negative y makes the effect
        // centre cross 0 upwards, which checks that the sum is signed.
        block().anchor_x(fix(300) + 0x1234).anchor_y(fix(-20) + 0x5678).write(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x137460).timer(200));
        // A byte offset, so it is entry 0x18 of the word table filled below. The last-frame check
        // converts it the same way.
        hm.put16(RAM_LINE_OFFSET, 0x30);
        // Each entry holds its own index in the low 12 bits and 0xA in the top 4. Clearing the top
        // bits then leaves exactly i, and a write to the wrong entry is visible. 260 entries reach
        // 4 beyond the cleared band, which ends at entry 255.
        for (uint32_t i = 0; i < 260; i++) hm.put16(HW_LINE_SPRITE_CTRL + 2 * i, uint16_t(0xA000 + i));
        // Set to non-zero so that the clearing at the end of the scene can be seen.
        hm.put8(RAM_HAND_BOSS.damaged, 0xFF);
        hm.put8(RAM_SYS_FLAGS, 0);
    }
};

TEST_F(Boss1373FCDeath, EveryFourthFrameDebrisAndEveryEighthSmokeAtTheSameRandomOffset) {
    const uint32_t seed = 0x0BADF00D;
    hm.put32(RAM_RNG_SEED, seed);
    // The expected offsets come from the same generator run on the host. The first draw gives x
    // and the second y, so swapping the two draws in the row would fail here.
    const std::vector<uint32_t> d = draws(seed, 2);
    // The ranges are lopsided in x: 0 to 127 less 100 is -100 to 27, while y is 0 to 63 less 32,
    // that is -32 to 31.
    const int dx = int((d[0] & 0x7F)) - 100, dy = int((d[1] & 0x3F)) - 32;
    // The parameter long carries dx as a signed byte in bits 31-24 and dy in bits 23-16. The low
    // word is left for each object's own value, 3 for debris and 0x0600 for smoke. The casts to
    // uint8_t keep a negative offset from spreading its sign into the neighbouring bits.
    const uint32_t offsets = uint32_t(uint8_t(dx)) << 24 | uint32_t(uint8_t(dy)) << 16;
    // Timer 200 is a multiple of both 4 and 8, so both objects appear in this frame. The debris is
    // allocated first and takes slot 0, the smoke slot 1.
    const uint32_t debris = obj_addr(5, 0), smoke = obj_addr(5, 1);
    const int16_t fraction = obj(END_CHECK).rel_x();
    const RowResult r = run_own(0x137460, END_CHECK);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(debris).handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(obj(debris).param(), offsets | 3);
    EXPECT_EQ(obj(smoke).handler(), OBJ_STATE_PUFFS);
    EXPECT_EQ(obj(smoke).param(), offsets | 0x0600);
    EXPECT_EQ(obj(smoke).parent(), END_CHECK);
    // Exactly two steps of the generator: the smoke reuses the offsets drawn for the debris. A
    // second pair of draws would shift every later random number in the game.
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(seed)));
    EXPECT_EQ(obj(END_CHECK).timer(), 199);
    // The effect centre: anchor x + 120, anchor y + 16, with the y fraction behind it.
    EXPECT_EQ(hm.ram16(RAM_FOCUS), 420);
    EXPECT_EQ(s16(RAM_FOCUS_Y), -4);
    // This word receives the y fraction 0x5678, so a death frame overwrites whatever
    // RAM_CLEAR_PHASE held.
    EXPECT_EQ(hm.ram16(RAM_CLEAR_PHASE), 0x5678);
    EXPECT_EQ(obj(END_CHECK).pixel_x(), 420);
    EXPECT_EQ(obj(END_CHECK).pixel_y(), -4);
    EXPECT_EQ(obj(END_CHECK).rel_x(), fraction) << "only the pixel words";

    // Timer 196: debris only.
    put_obj(hm, 3, 0, GameObj{}.handler(0x137460).timer(196));
    // Drops the debris and smoke of the previous frame so that the counts below cover the new
    // frame alone. It also frees group 3, which is why both boss objects are put back afterwards.
    // 196 is 4 times 49 but no multiple of 8, hence debris without smoke.
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(0x137460).timer(196));
    put_obj(hm, 3, 1, GameObj{}.handler(0x137542));
    ASSERT_TRUE(run_own(0x137460, END_CHECK).done());
    EXPECT_EQ(live(5, 2, OBJ_STATE_FRAGMENT).size(), 1u);
    EXPECT_EQ(live(5, 2, OBJ_STATE_PUFFS).size(), 0u);
    // Timer 195: nothing spawned, and the state writes its own address back
    // into +0 whatever +0 held.
    pool_all_free(hm);
    put_obj(hm, 3, 0, GameObj{}.handler(0x137424).timer(195));
    ASSERT_TRUE(run_own(0x137460, END_CHECK).done());
    EXPECT_EQ(live(5, 2, OBJ_STATE_FRAGMENT).size(), 0u);
    EXPECT_EQ(obj(END_CHECK).handler(), 0x137460u);
    // Timer 192 with group 5 full: both go on to group 6.
    put_obj(hm, 3, 0, GameObj{}.handler(0x137460).timer(192));
    // Fills group 5 so that both allocations have to search further. 192 is 8 times 24, so debris
    // and smoke are both due and take slots 0 and 1 of group 6 in that order.
    fill_groups(5, 1);
    ASSERT_TRUE(run_own(0x137460, END_CHECK).done());
    EXPECT_EQ(obj(obj_addr(6, 0)).handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(obj(obj_addr(6, 1)).handler(), OBJ_STATE_PUFFS);
}

// The x offset takes bits 0-6 of the first draw less 100, the y offset bits
// 0-5 of the second less 32: at the top of each mask with every bit above it
// set, and at the bottom with the bits just above it set. (The second draw's
// low byte follows from the first's: seven times it plus a carry of 0 to 6.)
TEST_F(Boss1373FCDeath, TheRandomOffsetsTakeTheirBitsOfTwoSuccessiveDraws) {
    // Worked through the masks: 0xFF & 0x7F = 127, less 100 is 27, and 0xFF & 0x3F = 63, less 32
    // is 31. For 0xC040, 0xC0 & 0x7F = 64 gives -36 and 0x40 & 0x3F = 0 gives -32. For 0x8080 both
    // masks give 0, so the offsets are -100 and -32.
    struct Case {
        uint32_t draws;  // low bytes of the first and second draw
        int8_t dx, dy;
    } cases[] = {{0xFFFF, 27, 31}, {0xC040, -36, -32}, {0x8080, -100, -32}};
    // A draw is taken from the high word of the generator state, so its low byte is bits 16-23.
    // The two bytes are packed first draw high, matching the layout of the draws field.
    const auto low_bytes = [](uint32_t s) { return ((s >> 16) & 0xFF) << 8 | ((step_main(s) >> 16) & 0xFF); };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.draws));
        pool_all_free(hm);
        // 8 is the smallest timer at which debris and smoke are both due, and it is still clear of
        // the last frame.
        put_obj(hm, 3, 0, GameObj{}.handler(0x137460).timer(8));
        // Looks for a seed whose two draws have the wanted low bytes. Only pairs the generator can
        // really produce are usable, which limits the choice of cases.
        hm.put32(RAM_RNG_SEED, seed_main_for(low_bytes, k.draws));
        ASSERT_TRUE(run_own(0x137460, END_CHECK).done());
        const uint32_t offsets = uint32_t(uint8_t(k.dx)) << 24 | uint32_t(uint8_t(k.dy)) << 16;
        EXPECT_EQ(obj(obj_addr(5, 0)).param(), offsets | 3);
        EXPECT_EQ(obj(obj_addr(5, 1)).param(), offsets | 0x0600);
    }
}

TEST_F(Boss1373FCDeath, TwoHundredFramesThrowFiftyDebrisAndTwentyFiveSmokesThenTheSceneEnds) {
    int frames = 0;
    size_t debris = 0, smoke = 0;
    // The bound of 300 stops the test from hanging if the object is not freed. The frame count is
    // then compared with 200 below.
    while (!obj_is_free(hm, 3, 0) && frames < 300) {
        ASSERT_TRUE(step(END_CHECK).done()) << frames;
        frames++;
        debris += live(5, 2, OBJ_STATE_FRAGMENT).size();
        smoke += live(5, 2, OBJ_STATE_PUFFS).size();
        // Empties group 5 after each frame. Otherwise older objects would be counted again, and a
        // full group would push new ones into later groups and skew the sums.
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 5, s, true);
    }
    EXPECT_EQ(frames, 200);
    // Timers 200, 196 down to 4 give 50 throws of debris, and 200, 192 down to 8 give 25 of smoke.
    // Timer 0 throws nothing more because the frame that counts from 1 to 0 ends the scene.
    EXPECT_EQ(debris, 50u);
    EXPECT_EQ(smoke, 25u);
    EXPECT_EQ(hm.ram8(END_CHECK + B1373FC_DEATH_FLAG), 0xFF);
    // The priority bits of the 232 lines from 0x627400 + the line offset are cleared.
    for (uint32_t i = 0; i < 260; i++) {
        const uint16_t before = uint16_t(0xA000 + i);
        // The offset 0x30 in bytes is 24 words, so the band is entries 24 to 255. Entries 0-23 and
        // 256-259 must keep their 0xA in the top bits.
        const bool in_band = i >= 0x18 && i < 0x18 + 232;
        ASSERT_EQ(hm.ram16(HW_LINE_SPRITE_CTRL + 2 * i), in_band ? before & 0x0FFF : before) << i;
    }
    // Then the scene ends as the framework ends it.
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.damaged), 0);
    EXPECT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 0x30), 0xDDDD);
    // The flags started at 0, so equality shows that the scene-end flag is the one bit set over
    // the whole sequence.
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), GAME_FLAG_SCENE_END);
}

TEST_F(Boss1373FCDeath, WithoutVideoRamTheLastFrameLeavesLineRamAndStillEndsTheScene) {
    // Without the video RAM slot the row must not touch line RAM, yet the rest of the ending has
    // to happen. Timer 2 gives one ordinary frame before the last one, which shows that the count
    // is the same on this path.
    set_slots({.video_ram = false});
    put_obj(hm, 3, 0, GameObj{}.handler(0x137460).timer(2));
    ASSERT_TRUE(run_own(0x137460, END_CHECK).done());
    EXPECT_EQ(obj(END_CHECK).timer(), 1);
    const RowResult r = run_own(0x137460, END_CHECK);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(END_CHECK + B1373FC_DEATH_FLAG), 0xFF);
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.damaged), 0);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), GAME_FLAG_SCENE_END);
    // Goes through each RAM change the last frame recorded, not just the cleared band, so a stray
    // write at or above SPRITE_BANK0 fails with its address.
    for (const RamChange& ch : r.ram) ASSERT_LT(ch.addr, SPRITE_BANK0) << hex(ch.addr) << ": no line RAM";
}

// ---- one frame of every state --------------------------------------------------------------------

// From a main object at rest (speed 0, heading along +x at the aim point,
// so steer, ease and carry change nothing) unless a case says otherwise.
TEST_F(Boss1373FCScript, EveryStateDoesItsFrameAndMovesOnOnlyOnItsTest) {
    // The defaults are chosen to trigger nothing: timer 5 ends no count, phase 0 passes no gate,
    // and zone 100 is far from the limit of 3000. no_hit 0x55 is neither 0 nor 0xFF, so any write
    // to it shows. A case names just the inputs it bends.
    struct In {
        uint16_t timer = 5;
        int16_t phase = 0, zone = 100, ax = 500;
        uint32_t cmd = 0;
        int8_t target = 0;
        uint16_t speed88 = 0;
        int16_t speed = 0;
        int16_t wing_lx = 0, wing_ly = -10, wing_rx = 7, wing_ry = 3;
        uint8_t no_hit = 0x55;
    };
    // What a frame should leave behind. An unset optional means the input is unchanged, except for
    // the timer, where it means one count less. A case therefore also fails on a side effect it
    // does not list.
    struct Out {
        uint32_t next = 0;
        std::optional<uint16_t> timer = {};
        std::optional<int16_t> phase = {}, zone = {}, ax = {};
        std::optional<uint32_t> cmd = {};
        std::optional<int8_t> target = {};
        std::optional<uint16_t> speed88 = {}, heading = {};
        std::optional<int16_t> speed = {}, aim_x = {}, aim_y = {};
        // States that start a tracking run pick their player at that moment. The block starts with
        // player 0 and RAM_TARGET_PLAYER with player 1, so a copy is visible as a change to player
        // 1.
        bool tracks = false;  // target_player copied from ram_target_player
        std::optional<int16_t> wing_lx = {}, wing_ly = {}, wing_rx = {}, wing_ry = {};
        std::optional<uint8_t> no_hit = {};
        std::vector<uint8_t> sounds = {};
    };
    // A gate compares the phase word with the state's own phase and enters the next phase, even if
    // the word is further ahead: phase 3 in the stop state of phase 0 still leads to 0x137726. The
    // late test is separate. It runs when a count or interval ends, and a zone timer above 3000
    // raises the phase word by one and clears the timer.
    struct Case {
        const char* what;
        // Counts end in different ways, so timers must not be normalised. The stop state ends at
        // or below 0 by the true signed result: 0x8000 less 1 wraps to 0x7FFF and is still over.
        // Pause and open branch three ways, going on above 0, to one state at exactly 0 and to
        // another below it. Their b states end at exactly 0, so a timer of 0 becomes 0xFFFF and
        // they stay.
        uint32_t state;
        // Reach changes the speed by 64 and then moves the wings by its high byte: 0x01C0 becomes
        // 0x0200, so the left wing goes from -36 to -34. The limit is tested before the step, so
        // -511 still becomes -575, a move of -3. Fold moves by the old speed first: 0x0400 moves
        // by 4 and then becomes 0x03C0. It ends with both wings at 0 once the left y reaches or
        // passes 0.
        In in;
        // Stages raise the phase when the low five bits of the timer are 0 before the count: 0x20
        // steps, 0x30 does not. The sweep picks its bit from timer >> 9: 0x0BFF gives 5 and sets
        // 0x10, 0x0400 gives 2 and sets 0x80, 0x01FF gives 0 and sets 0x200. Commands change bit
        // by bit, so in the circle case 0x4100 becomes 0x10100 and the unrelated 0x100 survives.
        Out out;
    } cases[] = {
        // Intro.
        {"right", 0x137542, {.ax = 1029}, {.next = 0x137542, .timer = 5, .ax = 1039}},
        {"right: 1030 reaches 1040", 0x137542, {.ax = 1030}, {.next = 0x137558, .timer = 5, .ax = 1040}},
        {"back", 0x137558, {.ax = 852}, {.next = 0x137558, .timer = 5, .ax = 851}},
        {"back: at 850", 0x137558, {.ax = 851, .speed88 = 0x0123},
         {.next = 0x137594, .timer = 5, .ax = 850, .target = 4, .speed88 = 0, .heading = 0x8000, .no_hit = 0, .sounds = {SOUND_BOSS_ALERT + SOUND_ALT_SHIFT}}},
        // Phase 0.
        {"drift", 0x137594, {.ax = 821}, {.next = 0x137594, .timer = 5}},
        {"drift: at 820", 0x137594, {.ax = 820}, {.next = 0x1375C6, .timer = 10, .target = 0}},
        {"drift: gate", 0x137594, {.phase = 1},
         {.next = 0x137726, .timer = 5, .zone = 0, .target = 4, .heading = 0x8000}},
        {"stop", 0x1375C6, {.timer = 2}, {.next = 0x1375C6, .timer = 1}},
        {"stop: over", 0x1375C6, {.timer = 1}, {.next = 0x1375FC, .timer = 300, .heading = 0x4000, .tracks = true}},
        {"stop: a negative timer is over too", 0x1375C6, {.timer = 0x8000},
         {.next = 0x1375FC, .timer = 300, .heading = 0x4000, .tracks = true}},
        {"stop: gate", 0x1375C6, {.timer = 1, .phase = 3},
         {.next = 0x137726, .timer = 1, .zone = 0, .target = 4, .heading = 0x8000}},
        {"track: gate", 0x1375FC, {.phase = 1}, {.next = 0x137726, .timer = 5, .zone = 0, .target = 4, .heading = 0x8000}},
        {"dash: gate", 0x137678, {.phase = 1}, {.next = 0x137726, .timer = 5, .zone = 0, .target = 4, .heading = 0x8000}},
        {"fast track: gate", 0x1376B8, {.phase = 1},
         {.next = 0x137726, .timer = 5, .zone = 0, .target = 4, .heading = 0x8000}},
        {"track: no burst", 0x1375FC, {.timer = 0x0005}, {.next = 0x1375FC, .target = 3, .speed88 = 0x20}},
        {"track: burst 0x40", 0x1375FC, {.timer = 0x0045}, {.next = 0x1375FC, .cmd = 0x40000000, .target = 3, .speed88 = 0x20}},
        {"track: burst 0x20", 0x1375FC, {.timer = 0x0085}, {.next = 0x1375FC, .cmd = 0x20000000, .target = 3, .speed88 = 0x20}},
        {"track: burst 0x10", 0x1375FC, {.timer = 0x01C5}, {.next = 0x1375FC, .cmd = 0x10000000, .target = 3, .speed88 = 0x20}},
        {"track: over", 0x1375FC, {.timer = 1},
         {.next = 0x137678, .timer = 80, .target = 0, .speed88 = 2048, .heading = 0x0000}},
        {"dash: over", 0x137678, {.timer = 1, .speed88 = 0x00F0},
         {.next = 0x1376B8, .timer = 480, .cmd = 0x80000000, .speed88 = 0, .heading = 0x4000, .tracks = true}},
        {"fast track: 3000 is not late", 0x1376B8, {.timer = 1, .zone = 3000},
         {.next = 0x137594, .target = 4, .speed88 = 0x40, .heading = 0x8000}},
        {"fast track: 3001 is late", 0x1376B8, {.timer = 1, .zone = 3001},
         {.next = 0x137726, .phase = 1, .zone = 0, .target = 4, .speed88 = 0x40, .heading = 0x8000}},
        {"fast track", 0x1376B8, {.timer = 2, .zone = 3001}, {.next = 0x1376B8, .timer = 1, .target = 5, .speed88 = 0x40}},
        // Phase 1.
        {"run in", 0x137726, {.phase = 1, .ax = 801}, {.next = 0x137726, .timer = 5}},
        {"run in: at 800", 0x137726, {.phase = 1, .ax = 800}, {.next = 0x137758, .timer = 10, .target = 0}},
        {"run in: gate", 0x137726, {.phase = 2},
         {.next = 0x137868, .timer = 100, .zone = 0, .target = 4, .aim_x = 736, .aim_y = 128}},
        {"stop 1: gate", 0x137758, {.phase = 2},
         {.next = 0x137868, .timer = 100, .zone = 0, .target = 4, .aim_x = 736, .aim_y = 128}},
        {"track 1: gate", 0x137794, {.phase = 2},
         {.next = 0x137868, .timer = 100, .zone = 0, .target = 4, .aim_x = 736, .aim_y = 128}},
        {"halt 1: gate", 0x1377E8, {.phase = 2},
         {.next = 0x137868, .timer = 100, .zone = 0, .target = 4, .aim_x = 736, .aim_y = 128}},
        {"stop 1: over", 0x137758, {.timer = 1}, {.next = 0x137794, .timer = 100, .cmd = 0x08000000, .heading = 0x4000, .tracks = true}},
        {"track 1: over", 0x137794, {.timer = 1}, {.next = 0x1377E8, .timer = 10, .target = 0, .speed88 = 0x20}},
        {"halt 1: over", 0x1377E8, {.timer = 1}, {.next = 0x13781A, .timer = 60, .cmd = 0x04000000}},
        {"bursts: not late", 0x13781A, {.timer = 1, .phase = 9, .zone = 3000},
         {.next = 0x137794, .timer = 100, .cmd = 0x70000000, .heading = 0x4000, .tracks = true}},
        {"bursts: late", 0x13781A, {.timer = 1, .phase = 1, .zone = 3001},
         {.next = 0x137868, .timer = 100, .phase = 2, .zone = 0, .cmd = 0x70000000, .target = 4, .aim_x = 736, .aim_y = 128}},
        {"bursts: no gate", 0x13781A, {.timer = 5, .phase = 9}, {.next = 0x13781A}},
        // Phase 2.
        {"steer 2: over", 0x137868, {.timer = 1, .phase = 9}, {.next = 0x13789C, .timer = 1, .cmd = 0x03000000}},
        {"beam: late", 0x13789C, {.timer = 1, .phase = 2, .zone = 3001},
         {.next = 0x1378F6, .timer = 240, .phase = 3, .zone = 0}},
        {"beam: not late", 0x13789C, {.timer = 1, .phase = 2, .zone = 3000}, {.next = 0x13789C, .timer = 1}},
        {"beam: waits on its timer", 0x13789C, {.timer = 2}, {.next = 0x13789C, .timer = 1}},
        // Phase 3.
        {"still", 0x1378F6, {.timer = 1}, {.next = 0x13791E, .timer = 300, .target = 2, .aim_x = 608, .aim_y = 120}},
        {"steer 3: over", 0x13791E, {.timer = 1}, {.next = 0x13794C, .timer = 60, .cmd = 0x00200000}},
        {"pause: ends at 0", 0x13794C, {.timer = 1, .cmd = 0x04000000},
         {.next = 0x137996, .timer = 60, .cmd = 0x08000000, .sounds = {SOUND_RELEASE + SOUND_ALT_SHIFT}}},
        {"pause: ends below 0", 0x13794C, {.timer = 0, .cmd = 0x04000000},
         {.next = 0x137968, .timer = 30, .cmd = 0x0C000000}},
        {"pause", 0x13794C, {.timer = 2}, {.next = 0x13794C, .timer = 1}},
        {"pause b: ends at 0", 0x137968, {.timer = 1, .cmd = 0x00200000},
         {.next = 0x137996, .timer = 60, .cmd = 0, .sounds = {SOUND_RELEASE + SOUND_ALT_SHIFT}}},
        {"pause b: not below 0", 0x137968, {.timer = 0}, {.next = 0x137968, .timer = 0xFFFF}},
        {"wings lower", 0x137996, {.timer = 5, .phase = 3}, {.next = 0x137996, .timer = 4, .wing_ly = -11, .wing_ry = 4}},
        {"wings lowered", 0x137996, {.timer = 1, .speed = 77},
         {.next = 0x1379CC, .timer = 240, .cmd = 0x00080000, .speed = 0, .tracks = true, .wing_ly = -11, .wing_ry = 4}},
        {"wings: gate", 0x137996, {.phase = 4},
         {.next = 0x137B52, .timer = 300, .zone = 0, .target = 2, .aim_x = 464, .aim_y = 120}},
        {"reach: speeds up", 0x1379CC, {.speed = 0x01C0, .wing_lx = -36},
         {.next = 0x1379CC, .timer = 4, .speed = 0x0200, .wing_lx = -34, .wing_rx = 9}},
        {"reach: at most 512", 0x1379CC, {.speed = 0x0200, .wing_lx = -100},
         {.next = 0x1379CC, .timer = 4, .speed = 0x0200, .wing_lx = -98, .wing_rx = 9}},
        {"reach: d 0 slows", 0x1379CC, {.speed = -511, .wing_lx = -35},
         {.next = 0x1379CC, .timer = 4, .speed = -575, .wing_lx = -38, .wing_rx = 4}},
        {"reach: at least -512", 0x1379CC, {.speed = -512, .wing_lx = -35},
         {.next = 0x1379CC, .timer = 4, .speed = -512, .wing_lx = -37, .wing_rx = 5}},
        {"reach: over", 0x1379CC, {.timer = 1}, {.next = 0x137A38, .timer = 30, .speed = -64, .wing_lx = -1, .wing_rx = 6}},
        {"reach: gate", 0x1379CC, {.phase = 4},
         {.next = 0x137B52, .timer = 300, .zone = 0, .target = 2, .aim_x = 464, .aim_y = 120}},
        {"hold", 0x137A38, {.timer = 1}, {.next = 0x137A4C, .timer = 0, .speed = 1024}},
        {"fold", 0x137A4C, {.speed = 0x0400, .wing_ly = -10},
         {.next = 0x137A4C, .timer = 5, .speed = 0x03C0, .wing_ly = -14, .wing_ry = 7}},
        {"fold: -1 goes on", 0x137A4C, {.speed = -0x0400, .wing_ly = -5},
         {.next = 0x137A4C, .timer = 5, .speed = -0x0440, .wing_ly = -1, .wing_ry = -1}},
        {"fold: 0 ends", 0x137A4C, {.speed = -0x0400, .wing_ly = -4},
         {.next = 0x137A92, .timer = 60, .speed = -0x0440, .wing_ly = 0, .wing_ry = 0, .sounds = {SOUND_RELEASE + SOUND_ALT_SHIFT}}},
        {"fold: past 0 ends at 0", 0x137A4C, {.speed = -0x0400, .wing_ly = -2},
         {.next = 0x137A92, .timer = 60, .speed = -0x0440, .wing_ly = 0, .wing_ry = 0, .sounds = {SOUND_RELEASE + SOUND_ALT_SHIFT}}},
        {"folded", 0x137A92, {.timer = 1, .speed = 5}, {.next = 0x137AAA, .timer = 180, .speed = 0}},
        // Phase 4.
        {"steer 4: over", 0x137B52, {.timer = 1}, {.next = 0x137B80, .timer = 60, .cmd = 0x00040000}},
        {"open: ends at 0", 0x137B80, {.timer = 1}, {.next = 0x137BB6, .timer = 300, .cmd = 0x03000000}},
        {"open: ends below 0", 0x137B80, {.timer = 0}, {.next = 0x137B9C, .timer = 120, .cmd = 0x01000000}},
        {"open b: ends at 0", 0x137B9C, {.timer = 1}, {.next = 0x137BB6, .timer = 300, .cmd = 0x02000000}},
        {"open b: not below 0", 0x137B9C, {.timer = 0}, {.next = 0x137B9C, .timer = 0xFFFF}},
        {"circle: over", 0x137BB6, {.timer = 1, .phase = 4, .cmd = 0x00004100},
         {.next = 0x137BF2, .timer = 200, .cmd = 0x00010100}},
        {"circle: gate", 0x137BB6, {.phase = 5},
         {.next = 0x137C5C, .timer = 300, .zone = 0, .target = 2, .aim_x = 312, .aim_y = 120}},
        {"hatch: over", 0x137BF2, {.timer = 1, .phase = 4, .cmd = 0x00010000},
         {.next = 0x137C16, .timer = 120, .cmd = 0}},
        {"hatch: past phase 4", 0x137BF2, {.phase = 5},
         {.next = 0x137CA4, .timer = 159, .zone = 0, .cmd = 0x00002000, .target = 2, .aim_x = 312, .aim_y = 120}},
        {"loop: not late", 0x137C16, {.timer = 1, .phase = 4}, {.next = 0x137BB6, .timer = 300, .cmd = 0x00004000}},
        {"loop: late", 0x137C16, {.timer = 1, .phase = 4, .zone = 3001},
         {.next = 0x137C5C, .timer = 300, .phase = 5, .zone = 0, .target = 2, .aim_x = 312, .aim_y = 120}},
        {"loop: past phase 4 without the count", 0x137C16, {.timer = 5, .phase = 5},
         {.next = 0x137C5C, .timer = 300, .zone = 0, .target = 2, .aim_x = 312, .aim_y = 120}},
        {"loop", 0x137C16, {.timer = 5, .phase = 4}, {.next = 0x137C16, .timer = 4}},
        // Phase 5.
        {"steer 5: over", 0x137C5C, {.timer = 1}, {.next = 0x137C8A, .timer = 200, .cmd = 0x00002000}},
        {"core: over", 0x137C8A, {.timer = 1}, {.next = 0x137CA4, .timer = 159, .target = 2}},
        {"stages: a step", 0x137CA4, {.timer = 0x20, .phase = 5}, {.next = 0x137CA4, .timer = 0x1F, .phase = 6}},
        {"stages: no step", 0x137CA4, {.timer = 0x21, .phase = 5}, {.next = 0x137CA4, .timer = 0x20}},
        {"stages: bit 4 alone is no step", 0x137CA4, {.timer = 0x30, .phase = 5}, {.next = 0x137CA4, .timer = 0x2F}},
        {"stages: 0 is not below 0", 0x137CA4, {.timer = 1, .phase = 5}, {.next = 0x137CA4, .timer = 0}},
        {"stages: over", 0x137CA4, {.timer = 0, .phase = 9},
         {.next = 0x137CF6, .timer = 3071, .phase = 10, .zone = 0, .cmd = 0x00000400, .target = 3, .aim_x = -64, .aim_y = 120}},
        {"sweep: bit 27", 0x137CF6, {.timer = 0x0BFF}, {.next = 0x137CF6, .timer = 0x0BFE, .cmd = 0x00000010}},
        {"sweep: bit 24", 0x137CF6, {.timer = 0x0400}, {.next = 0x137CF6, .timer = 0x03FF, .cmd = 0x00000080}},
        {"sweep: bit 22", 0x137CF6, {.timer = 0x01FF}, {.next = 0x137CF6, .timer = 0x01FE, .cmd = 0x00000200}},
        {"sweep: over", 0x137CF6, {.timer = 0},
         {.next = 0x137D3E, .timer = 0xFFFF, .cmd = 0x00001200, .target = 3, .aim_x = -32, .aim_y = 160}},
        {"creep: -239 stays", 0x137D3E, {.ax = -238}, {.next = 0x137D3E, .timer = 5, .ax = -239}},
        {"creep: -240 goes on", 0x137D3E, {.ax = -239}, {.next = 0x137D5A, .timer = 180, .ax = -240}},
        {"idle: over", 0x137D5A, {.timer = 1, .cmd = 0x02000000}, {.next = 0x137D3E, .timer = 480, .cmd = 0x04000000}},
        {"idle fire: over", 0x137D76, {.timer = 1}, {.next = 0x137DA4, .timer = 480, .cmd = 0x00000800}},
        {"idle fire end", 0x137DA4, {.timer = 1, .cmd = 0x00000800}, {.next = 0x137D3E, .timer = 0, .cmd = 0x00001000}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const In& i = k.in;
        // The fraction 0x4321 shows that the intro and creep states add whole pixels to the upper
        // word. With speed 0 the carry adds nothing either, so the fraction must come through
        // every case.
        block().anchor_x(fix(i.ax) + 0x4321).anchor_y(fix(100)).target_player(PLAYER_RECS[0]).no_hit(i.no_hit).write(hm);
        hm.put32(RAM_HAND_BOSS.cmd0, i.cmd);
        hm.put16(B1373FC_PHASE, uint16_t(i.phase));
        hm.put16(RAM_ZONE_TIMER, uint16_t(i.zone));
        hm.put16(B1373FC_WING_LEFT_X, uint16_t(i.wing_lx));
        hm.put16(B1373FC_WING_LEFT_Y, uint16_t(i.wing_ly));
        hm.put16(B1373FC_WING_RIGHT_X, uint16_t(i.wing_rx));
        hm.put16(B1373FC_WING_RIGHT_Y, uint16_t(i.wing_ry));
        hm.put16(RAM_RANK_WORD, 256);
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
        // Frame 1 is no multiple of the beam's interval at rank 256, so the beam cases expect no
        // fire command here. The interval has its own test further down.
        hm.put16(RAM_GAME_FRAME, 1);
        // Heading 0 points along +x, straight at the aim point 100 pixels to the right, so
        // steering has nothing to turn. The low byte 0x12 shows whether a state leaves the heading
        // word alone or stores a new one, such as 0x8000 for left or 0x4000 for down.
        put_obj(hm, 3, 1, GameObj{}.handler(k.state).parent(END_CHECK).timer(i.timer).angle(0x0012).speed(i.speed));
        hm.put16(MAIN + BOSS_STEER_TARGET_X, 600);
        hm.put16(MAIN + BOSS_STEER_TARGET_Y, 100);
        hm.put8(MAIN + BOSS_STEER_TARGET_SPEED, uint8_t(i.target));
        hm.put16(MAIN + BOSS_STEER_SPEED, i.speed88);
        hm.put8(RAM_SND_ALT, 1);  // sounds from the alternative set: each code + 83
        const RowResult r = step(MAIN);
        ASSERT_TRUE(r.done());
        const Out& o = k.out;
        const GameObj m = obj(MAIN);
        EXPECT_EQ(m.handler(), o.next);
        // The cast keeps the default in 16 bits, so a count from 0 is expected as 0xFFFF and not
        // as -1.
        EXPECT_EQ(m.timer(), o.timer.value_or(uint16_t(i.timer - 1)));
        EXPECT_EQ(s16(B1373FC_PHASE), o.phase.value_or(i.phase));
        EXPECT_EQ(s16(RAM_ZONE_TIMER), o.zone.value_or(i.zone));
        EXPECT_EQ(block().anchor_px(), o.ax.value_or(i.ax));
        EXPECT_EQ(block().anchor_x() & 0xFFFF, 0x4321) << "the fraction stays";
        EXPECT_EQ(cmd(), o.cmd.value_or(i.cmd));
        EXPECT_EQ(int8_t(hm.ram8(MAIN + BOSS_STEER_TARGET_SPEED)), o.target.value_or(i.target));
        EXPECT_EQ(hm.ram16(MAIN + BOSS_STEER_SPEED), o.speed88.value_or(i.speed88));
        EXPECT_EQ(m.angle(), o.heading.value_or(0x0012));
        EXPECT_EQ(m.speed(), o.speed.value_or(i.speed));
        EXPECT_EQ(s16(MAIN + BOSS_STEER_TARGET_X), o.aim_x.value_or(600));
        EXPECT_EQ(s16(MAIN + BOSS_STEER_TARGET_Y), o.aim_y.value_or(100));
        EXPECT_EQ(block().target_player(), o.tracks ? PLAYER_RECS[1] : PLAYER_RECS[0]);
        EXPECT_EQ(s16(B1373FC_WING_LEFT_X), o.wing_lx.value_or(i.wing_lx));
        EXPECT_EQ(s16(B1373FC_WING_LEFT_Y), o.wing_ly.value_or(i.wing_ly));
        EXPECT_EQ(s16(B1373FC_WING_RIGHT_X), o.wing_rx.value_or(i.wing_rx));
        EXPECT_EQ(s16(B1373FC_WING_RIGHT_Y), o.wing_ry.value_or(i.wing_ry));
        EXPECT_EQ(block().no_hit(), o.no_hit.value_or(i.no_hit));
        EXPECT_EQ(played(r), o.sounds);
    }
}

// ---- building blocks --------------------------------------------------------------------------------

// Which blocks each state runs, seen from one frame that ends no count and
// passes no gate: the speed eased toward 5 from 4.0 (or toward the track
// speed), the heading turned toward a point straight below, the anchor
// carried 4 along it (its fraction word changes).
TEST_F(Boss1373FCScript, EachStateRunsExactlyItsBuildingBlocks) {
    struct Case {
        uint32_t state;
        // The target speed 5 is 0x0500 in 8.8, so one ease up gives 0x0420. State 0x1375FC sets
        // its target to 3 and eases down by 16 to 0x03F0. State 0x137794 sets 4, which is already
        // the speed, so 0x0400 there does not mean that it lacks the ease. State 0x1376B8 eases
        // twice, to 0x0440.
        uint16_t speed88;  // 0x0400: no ease
        bool steers, carries;
    } cases[] = {
        {0x137542, 0x0400, false, false}, {0x137558, 0x0400, false, false}, {0x137594, 0x0420, false, true},
        {0x1375C6, 0x0420, false, true},  {0x1375FC, 0x03F0, false, true},  {0x137678, 0x0420, false, true},
        {0x1376B8, 0x0440, false, true},  {0x137726, 0x0420, false, true},  {0x137758, 0x0420, false, true},
        {0x137794, 0x0400, false, true},  {0x1377E8, 0x0420, false, true},  {0x13781A, 0x0400, false, false},
        {0x137868, 0x0420, true, true},   {0x13789C, 0x0420, true, true},   {0x1378F6, 0x0400, false, false},
        {0x13791E, 0x0420, true, true},   {0x13794C, 0x0400, false, false}, {0x137968, 0x0400, false, false},
        {0x137996, 0x0400, false, false}, {0x1379CC, 0x0400, false, false}, {0x137A38, 0x0400, false, false},
        {0x137A4C, 0x0400, false, false}, {0x137A92, 0x0400, false, false}, {0x137B52, 0x0420, true, true},
        {0x137B80, 0x0400, false, false}, {0x137B9C, 0x0400, false, false}, {0x137BB6, 0x0420, true, true},
        {0x137BF2, 0x0400, false, false}, {0x137C16, 0x0400, false, false}, {0x137C5C, 0x0420, true, true},
        {0x137C8A, 0x0400, false, false}, {0x137CA4, 0x0420, true, true},   {0x137CF6, 0x0420, true, true},
        {0x137D3E, 0x0400, false, false}, {0x137D5A, 0x0400, false, false}, {0x137D76, 0x0420, true, true},
        {0x137DA4, 0x0420, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state));
        // Anchor x 900 meets none of the position tests: it is short of 1040 on the way right and
        // still above 850, 820, 800 and -240 on the way left. The states that wait for a position
        // therefore stay in place for this frame.
        block().anchor_x(fix(900) + 0x4321).anchor_y(fix(100) + 0x1234).target_player(PLAYER_RECS[0]).write(hm);
        hm.put16(B1373FC_PHASE, 0);
        // Keeps the left wing far below 0 so that the fold state does not finish in this frame.
        hm.put16(B1373FC_WING_LEFT_Y, uint16_t(-100));
        put_obj(hm, 3, 1, GameObj{}.handler(k.state).timer(5).angle(0x2012).speed(77));
        hm.put16(MAIN + BOSS_STEER_TARGET_X, 900);
        hm.put16(MAIN + BOSS_STEER_TARGET_Y, 300);
        hm.put8(MAIN + BOSS_STEER_TARGET_SPEED, 5);
        hm.put16(MAIN + BOSS_STEER_SPEED, 0x0400);
        ASSERT_TRUE(step(MAIN).done());
        EXPECT_EQ(hm.ram16(MAIN + BOSS_STEER_SPEED), k.speed88);
        // A steering state turns the heading from 0x20 by 2 toward 0x40, straight down, and keeps
        // the low byte 0x12.
        EXPECT_EQ(obj(MAIN).angle(), k.steers ? 0x2212 : 0x2012);
        // The intro and creep states move the anchor too, but by whole pixels in x, so their
        // fraction stays 0x4321 and they do not count as carried. For y the whole value is
        // compared, since none of those states touches it.
        const bool carried = (block().anchor_x() & 0xFFFF) != 0x4321 || block().anchor_y() != fix(100) + 0x1234;
        EXPECT_EQ(carried, k.carries);
        // Only the tracking states set the target speed: the player is below, so +k.
        const int8_t target = k.state == 0x1375FC ? 3 : k.state == 0x137794 ? 4 : 5;
        EXPECT_EQ(int8_t(hm.ram8(MAIN + BOSS_STEER_TARGET_SPEED)), target);
    }
}

// Every row of the boss is in the program's table as a register-form row of
// subsystem 11 comparing D0, D1, A0 and A1.
TEST_F(Boss1373FCScript, TheFiftyOneRowsAreSubsystemElevenRegisterFormRows) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    uint32_t found = 0;
    for (size_t i = 0; i < t->rows.size(); i++) {
        const native_entry_t& e = t->rows[i];
        // The boss's code lies in two address ranges, and rows between them belong to something
        // else. A row added inside either range has to be included in the count of 51 below.
        const bool ours = (e.addr >= 0x1373FC && e.addr <= 0x137DE4) || (e.addr >= 0x137F9C && e.addr <= 0x1385B2);
        if (!ours) continue;
        SCOPED_TRACE(hex(e.addr));
        found++;
        EXPECT_EQ(t->subsystem[i], 11u);
        EXPECT_EQ(e.kind, uint32_t(NATIVE_KIND_RTS));
        char desc[32];
        std::snprintf(desc, sizeof desc, "Fn 0x%06X auto", e.addr);
        EXPECT_STREQ(e.desc, desc);
        // Mask words 0-7 stand for D0-D7 and 8-15 for A0-A7. The four registers compared need all
        // 32 bits set, and every other word must be 0, so a row that compares more or less than
        // this fails.
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++)
            EXPECT_EQ(e.mask[m], (m == 0 || m == 1 || m == 8 || m == 9) ? 0xFFFFFFFFu : 0u) << m;
    }
    EXPECT_EQ(found, 51u);
}

// Track heads up when the player's y + 16 is above the anchor, else down;
// both words compare signed, above the screen too.
TEST_F(Boss1373FCScript, TrackingTurnsTheTargetSpeedByThePlayersHeightAndTheSpeedEasesTowardIt) {
    // At anchor 100, player y 83 gives 99 and heads up, while 84 gives exactly 100 and heads down:
    // equal counts as down. At anchor -10, -27 gives -11 and goes up, and -26 gives -10 and goes
    // down. An unsigned compare would get the case of -40 against 100 wrong.
    struct Case {
        int16_t player_y;
        int8_t target;
        // From 0 the speed rises by 32 to 0x0020 but falls by 16 to 0xFFF0, so easing is faster
        // upward than downward. Up is a negative speed along an unchanged heading, not a turned
        // heading.
        uint16_t speed88;
        int16_t anchor_y = 100;
    } cases[] = {{83, -4, 0xFFF0},  {84, 4, 0x0020},        {200, 4, 0x0020},
                 {-40, -4, 0xFFF0}, {-27, -4, 0xFFF0, -10}, {-26, 4, 0x0020, -10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.player_y) + " anchor " + std::to_string(k.anchor_y));
        block().anchor_y(fix(k.anchor_y)).target_player(PLAYER_RECS[1]).write(hm);
        hm.put16(PLAYER_RECS[1] + 24, uint16_t(k.player_y));
        put_obj(hm, 3, 1, GameObj{}.handler(0x137794).timer(5));
        hm.put16(MAIN + BOSS_STEER_SPEED, 0);
        ASSERT_TRUE(step(MAIN).done());
        EXPECT_EQ(int8_t(hm.ram8(MAIN + BOSS_STEER_TARGET_SPEED)), k.target);
        EXPECT_EQ(hm.ram16(MAIN + BOSS_STEER_SPEED), k.speed88);
        // The object's speed is the 8.8 value shifted down with its sign, which rounds toward
        // minus infinity: 0xFFF0 is -16/256 and becomes -1, while 0x0020 becomes 0.
        EXPECT_EQ(obj(MAIN).speed(), int16_t(k.speed88) >> 8);
    }
}

// Steer turns at most 2 toward the aim point; carry moves the anchor by the
// eased speed along the new heading.
TEST_F(Boss1373FCScript, SteerEaseAndCarryMoveTheAnchorAlongTheTurnedHeading) {
    // Headings are bytes, 256 to the turn, with 0x40 pointing down the screen. The turn takes the
    // shorter way round and stops on the exact direction when that is less than 2 away. The case
    // 0xFF to 0x00 checks that this also holds across the wrap.
    struct Case {
        uint8_t heading;
        int16_t aim_x, aim_y;
        uint8_t turned;
    } cases[] = {
        {0x00, 500, 300, 0x02},   // straight down: +2 at most
        {0x80, 500, 300, 0x7E},   // from -x: -2
        {0x41, 500, 300, 0x40},   // one off: exactly there
        {0xFF, 600, 100, 0x00},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.heading));
        block().anchor_x(fix(500)).anchor_y(fix(100)).write(hm);
        put_obj(hm, 3, 1, GameObj{}.handler(0x137B52).timer(5).angle(uint16_t(k.heading << 8 | 0x34)));
        hm.put16(MAIN + BOSS_STEER_TARGET_X, uint16_t(k.aim_x));
        hm.put16(MAIN + BOSS_STEER_TARGET_Y, uint16_t(k.aim_y));
        hm.put8(MAIN + BOSS_STEER_TARGET_SPEED, 2);
        hm.put16(MAIN + BOSS_STEER_SPEED, 0x0310);
        // The cosine is read from the sine table a quarter turn, 64 entries, further on. The cast
        // to uint8_t wraps the index, and the factor 3 is the whole part of the eased speed
        // 0x0300.
        const int32_t dx = 3 * sin_entry(uint8_t(k.turned + 64)), dy = 3 * sin_entry(k.turned);
        const RowResult r = run_own(0x137B52, MAIN);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(MAIN).angle(), uint16_t(k.turned << 8 | 0x34));
        EXPECT_EQ(hm.ram16(MAIN + BOSS_STEER_SPEED), 0x0300) << "eased down by 16";
        EXPECT_EQ(obj(MAIN).speed(), 3);
        EXPECT_EQ(block().anchor_x(), fix(500) + dx);
        EXPECT_EQ(block().anchor_y(), fix(100) + dy);
        EXPECT_EQ(obj(MAIN).x(), block().anchor_x()) << "the carrier ends on the anchor";
    }
}

// The state 0x1376B8 eases twice a frame: +32 twice from below.
TEST_F(Boss1373FCScript, TheFastTrackEasesTwiceAFrame) {
    put_obj(hm, 3, 1, GameObj{}.handler(0x1376B8).timer(9));
    // The target is well above this speed, so two eases give 0x0180 + 2 * 0x20 = 0x01C0. A single
    // one would stop at 0x01A0.
    hm.put16(MAIN + BOSS_STEER_SPEED, 0x0180);
    ASSERT_TRUE(step(MAIN).done());
    EXPECT_EQ(hm.ram16(MAIN + BOSS_STEER_SPEED), 0x01C0);
    EXPECT_EQ(obj(MAIN).speed(), 1);
}

// A gate does nothing else: no move, no count.
TEST_F(Boss1373FCScript, AGateOnlyClearsTheZoneTimerAndEntersItsPhase) {
    block().anchor_x(fix(500)).write(hm);
    put_obj(hm, 3, 1, GameObj{}.handler(0x137BB6).timer(9).angle(0x4000));
    hm.put16(B1373FC_PHASE, 5);
    hm.put16(RAM_ZONE_TIMER, 77);
    // A speed of 4 straight down would move the anchor at once if the gate fell through to the
    // carry, and timer 9 would become 8 if it fell through to the count.
    hm.put16(MAIN + BOSS_STEER_SPEED, 0x0400);
    hm.put8(MAIN + BOSS_STEER_TARGET_SPEED, 4);
    const RowResult r = run_own(0x137BB6, MAIN);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(MAIN).handler(), 0x137C5Cu);
    EXPECT_EQ(obj(MAIN).timer(), 300);
    // The permitted writes are the handler long, the timer word, the aim point with its target
    // speed byte at +80 to +84, and the zone timer. The heading, the current speed and the boss
    // block must stay untouched.
    EXPECT_TRUE(writes_only(r, {{MAIN, MAIN + 3}, {MAIN + 6, MAIN + 7}, {MAIN + 80, MAIN + 84}, {RAM_ZONE_TIMER, RAM_ZONE_TIMER + 1}}));
}

// ---- timed runs ---------------------------------------------------------------------------------------

TEST_F(Boss1373FCScript, TheBeamFiresAtARankIntervalTestedForZeroBeforeTheDivision) {
    // The cases fit an interval of (384 - rank) * 300 / 256 in unsigned words. Rank 128 gives 300
    // and rank 383 gives 1. Rank 384 gives 0, which fires on any frame instead of dividing by it.
    // At rank 385 the difference wraps to 65535, the quotient is 76798 and its low word 11262 is
    // the interval, so frame 11262 fires and frame 300 does not.
    struct Case {
        uint16_t rank, frame;
        int16_t phase;
        bool fires;
    } cases[] = {
        {128, 600, 2, true}, {128, 601, 2, false}, {128, 300, 2, true}, {128, 600, 3, false},
        {384, 7, 2, true},   {385, 11262, 2, true}, {385, 300, 2, false}, {383, 1, 2, true},  // interval 1
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(B1373FC_PHASE, uint16_t(k.phase));
        hm.put32(RAM_HAND_BOSS.cmd0, 0);
        put_obj(hm, 3, 1, GameObj{}.handler(0x13789C).timer(1));
        ASSERT_TRUE(step(MAIN).done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), k.fires ? 0x80 : 0);
        // The timer is held at 1 after it runs out, so the interval is tested on each following
        // frame and not once per countdown.
        EXPECT_EQ(obj(MAIN).timer(), 1);
    }
}

// 160 frames, the phase word up by one each 32; then the 3072-frame sweep
// lets the segments go from bit 27 (cmd3 0x10) to bit 22 (cmd2 0x02).
TEST_F(Boss1373FCScript, PhaseFiveRaisesThePhaseFiveTimesThenSweepsTheReleaseBitsOver3072Frames) {
    // One frame of the state before it, so that the stages start with the timer their real
    // predecessor loads, 159. Counting from there down through 0 is 160 frames, with phase steps
    // at 128, 96, 64, 32 and 0.
    put_obj(hm, 3, 1, GameObj{}.handler(0x137C8A).timer(1));
    hm.put16(B1373FC_PHASE, 5);
    ASSERT_TRUE(step(MAIN).done());
    int frames = 0;
    while (obj(MAIN).handler() == 0x137CA4 && frames < 400) {
        ASSERT_TRUE(step(MAIN).done());
        frames++;
    }
    EXPECT_EQ(frames, 160);
    EXPECT_EQ(s16(B1373FC_PHASE), 10);
    ASSERT_EQ(obj(MAIN).handler(), 0x137CF6u);
    // Clears the commands set on the way in, so the bits collected below come from the sweep
    // alone.
    hm.put32(RAM_HAND_BOSS.cmd0, 0);
    std::vector<uint32_t> first_frame_of_bits;
    uint32_t seen = 0;
    frames = 0;
    while (obj(MAIN).handler() == 0x137CF6 && frames < 4000) {
        ASSERT_TRUE(step(MAIN).done());
        frames++;
        // The six release bits: the upper half of cmd3, then bits 0 and 1 of cmd2. The mask leaves
        // out 0x1000, which the end of the sweep sets as well.
        const uint32_t bits = hm.ram32(RAM_HAND_BOSS.cmd0) & 0x000003F0;
        if (bits != seen) first_frame_of_bits.push_back(uint32_t(frames));
        seen = bits;
        if (frames == 512) {
            EXPECT_EQ(bits, 0x00000010u) << "bit 27 alone for the first 512";
        }
    }
    EXPECT_EQ(frames, 3072);
    // The timer starts at 3071 and timer >> 9 drops by one each 512 frames, so a new bit appears
    // on frame 1 and then on every 512th frame after it. Six values, 5 down to 0, make up the 3072
    // frames.
    EXPECT_EQ(first_frame_of_bits, (std::vector<uint32_t>{1, 513, 1025, 1537, 2049, 2561}));
    // Earlier bits stay set while later ones are added, so the commands add up to the full mask by
    // the end.
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.cmd0) & 0x000003F0, 0x000003F0u);
    EXPECT_EQ(obj(MAIN).handler(), 0x137D3Eu);
}

// The anchor runs right to 1040 by tens, then back to 850 by ones.
TEST_F(Boss1373FCScript, TheIntroRunsOutAndBackAndOpensTheBossToHits) {
    // Starting from 0 makes the count exact: 104 frames of 10 pixels reach 1040, then 190 frames
    // of 1 pixel come back to 850. no_hit starts at 0xFF so that its clearing on the last intro
    // frame can be seen.
    block().anchor_x(fix(0)).no_hit(0xFF).write(hm);
    int frames = 0;
    while (obj(MAIN).handler() != 0x137594 && frames < 1000) {
        ASSERT_TRUE(step(MAIN).done());
        frames++;
    }
    EXPECT_EQ(frames, 104 + 190);
    EXPECT_EQ(block().anchor_px(), 850);
    EXPECT_EQ(block().no_hit(), 0);
}

}  // namespace
