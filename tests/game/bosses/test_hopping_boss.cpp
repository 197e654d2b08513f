// The hopping boss's main object through its register-form rows: the hops
// in, the walk, the bounces, the pauses and attack modes, the crouch and the
// leap's set-up, the sink and rise, with the vortex's shake and pull.
#include <algorithm>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_12001C.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "native/tq_game_ram.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/support/m68k_asm.h"

namespace {

using namespace tq_test;

// The states run in this order: wait, hops, walk, bounces, pause, pause, mode 1, mode 2, crouch,
// leap set-up, leap, sink, rise, pause, then the walk again. The hops and the last pause go
// straight to the bounces when the anchor is at x 240 or beyond. A state hands over by writing the
// next row's address into the long at +0 of the object, so the tests compare handler() with these
// same constants.
constexpr uint32_t WAIT = 0x11EE00, HOPS = 0x11EE42, WALK = 0x11EEFE, BOUNCE = 0x11EF66;
constexpr uint32_t PAUSE = 0x11EFD2, PAUSE_TO_MODE_1 = 0x11F012, MODE_1 = 0x11F052, MODE_2 = 0x11F0A0;
constexpr uint32_t CROUCH = 0x11F0F4, PREPARE_LEAP = 0x11F132, LEAP = 0x11F18E;
constexpr uint32_t SINK = 0x11F21C, RISE = 0x11F23C, PAUSE_TO_WALK = 0x11F266;

TEST(HoppingBossRows, FourteenRowsOfSubsystemTenDescribedByTheirAddresses) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (uint32_t a : {WAIT, HOPS, WALK, BOUNCE, PAUSE, PAUSE_TO_MODE_1, MODE_1, MODE_2, CROUCH, PREPARE_LEAP, LEAP, SINK,
                       RISE, PAUSE_TO_WALK}) {
        // A plain linear search by address. The iterator is also needed for its position, because
        // the subsystem numbers sit in a separate array indexed like the rows.
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 10u) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(a) + " auto");
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(a);
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++)
            EXPECT_EQ(it->mask[m], (m == 0 || m == 1 || m == 8 || m == 9) ? 0xFFFFFFFFu : 0u) << hex(a) << " mask " << m;
    }
}

// Fixture for one main object run one frame at a time. A test writes the object and the shared
// block, calls run() with a state's row, then reads both back. Rows run in any order, so each case
// must set up the fields its state would have inherited from the one before.
class Hopper : public BossTest {
protected:
    // The same slot that put_obj(hm, 3, 1, ...) fills throughout, so an object written by a test
    // is the one run() passes in A0.
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    Hopper() {
        // Each sound is registered under its plain code and its shifted one, since tests that set
        // RAM_SND_ALT expect the shifted code. The shift is 83: landing 37 becomes 120.
        put_sound_commands(hm, {SOUND_BOSS_ALERT, SOUND_BOSS_ALERT + SOUND_ALT_SHIFT, SOUND_LANDING, SOUND_LANDING + SOUND_ALT_SHIFT, SOUND_FIRE, SOUND_FIRE + SOUND_ALT_SHIFT});
        put_obj(hm, 3, 1, GameObj{}.handler(WAIT).parent(HEAD));
        // A middling rank for tests that don't set their own. At 128 the end of mode 1 gives mode
        // 2 exactly 300 frames.
        hm.put16(RAM_RANK_WORD, 128);
    }
    // Kept as a member so that run() can build the expected registers from the same values it
    // passed in. The twin tests declare a local of the same name, which hides this one because
    // they don't go through run().
    native_regs_t in = entry_regs();
    // A register-form row with A0 = the main object; `want` gets the
    // registers it must return with, the entry ones unless a test changes them.
    RowResult run(uint32_t row, native_regs_t* want = nullptr) {
        in.a[0] = MAIN;
        stale_state(MAIN);
        const StackCall stack;
        const RowResult r = call_row(row, stack, in);
        // The return checks make sense only for a row that finished. If it did not, `want` is left
        // as it was, so callers assert done() before they use it.
        if (r.done()) {
            EXPECT_TRUE(returned_to_caller(hm, r, stack)) << hex(row);
            // Filled after the call with the entry values as they should look on return. A test
            // then overwrites just the registers the state is meant to change and compares the
            // whole set, which catches a stray change in any other.
            if (want) *want = returned_regs(stack, in);
        }
        return r;
    }
    // Returned by value, so a stored copy is a snapshot. Call it again after each run to see the
    // new state.
    GameObj main_obj() const { return obj(MAIN); }
    // Bit 1 of the byte is the one the 68k twins test with btst #1. The whole byte is written, so
    // turning the vortex off clears its other bits too.
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
    // The shake of the next random draw from `seed`: -1 to +2.
    static int16_t shake_of(uint32_t seed) { return int16_t((tq_test::step_main(seed) >> 16 & 3) - 1); }
};

// ---- timers ---------------------------------------------------------------------------------------

// Each state ends its timer by its own test of the value before the
// decrement: the shared word countdown (0x8000 runs on), the count that ends
// only on reaching 0, or the signed "below 2" (0x8000 ends). The hops and
// bounces count only on a landing and a wrapped phase, which each case makes.
TEST_F(Hopper, EachStateEndsItsTimerByItsOwnTestOfTheValueBefore) {
    // COUNTDOWN runs on for 2 to 0x8000 and ends for the rest, TO_ZERO ends from 1 alone, and
    // SIGNED ends from 1, 0 and every negative word. BELOW_2 expects the same as COUNTDOWN for the
    // values tried here, once 0x8000 is left out.
    enum Kind { COUNTDOWN, TO_ZERO, SIGNED, BELOW_2 };
    struct Case {
        uint32_t state;
        Kind kind;
        // The phase that lets the timer count at all: 0x8000 lies inside the hop's landing range
        // and 0x0000 counts as wrapped for a bounce. For the sink and rise it is a heading, and
        // the other states get 0.
        uint16_t phase;
    } cases[] = {
        {WAIT, COUNTDOWN, 0},         {HOPS, COUNTDOWN, 0x8000},   {BOUNCE, COUNTDOWN, 0x0000}, {PAUSE, COUNTDOWN, 0},
        {PAUSE_TO_MODE_1, TO_ZERO, 0}, {MODE_1, COUNTDOWN, 0},      {MODE_2, COUNTDOWN, 0},      {CROUCH, SIGNED, 0},
        {PREPARE_LEAP, SIGNED, 0},     {SINK, BELOW_2, 0x4000},     {RISE, BELOW_2, 0x4000},     {PAUSE_TO_WALK, BELOW_2, 0},
    };
    for (const Case& k : cases) {
        // 2 is the smallest value that runs on and 1 the normal end. 0 and 0xFFFF show what
        // happens past the end. 0x8001 and 0x8000 straddle the point where the decremented word
        // turns from negative (0x8000) to positive (0x7FFF).
        for (const uint16_t before : {2, 1, 0, 0xFFFF, 0x8001, 0x8000}) {
            // The signed reading of "below 2" is said only where the compare is named signed.
            if (k.kind == BELOW_2 && before == 0x8000) continue;
            SCOPED_TRACE(hex(k.state) + " from " + hex(before));
            put_obj(hm, 3, 1, GameObj{}.handler(k.state).parent(HEAD).timer(before).angle(k.phase).speed(40));
            block().anchor_x(fix(100)).anchor_y(fix(150)).write(hm);
            ASSERT_TRUE(run(k.state).done());
            // A state that runs on leaves its handler alone and its timer one lower, so a change
            // in either means it ended. From 1, for example, the crouch moves to the set-up and
            // its timer reads 30 instead of 0.
            const bool ended = main_obj().handler() != k.state || main_obj().timer() != uint16_t(before - 1);
            // Evaluated for the value before the decrement. With 0x8001, TO_ZERO says no, SIGNED
            // says yes (it is negative), and the default branch says yes because only 2 and 0x8000
            // are excluded.
            const bool want = k.kind == TO_ZERO   ? before == 1
                              : k.kind == SIGNED   ? int16_t(before) < 2
                                                   : before != 2 && before != 0x8000;
            EXPECT_EQ(ended, want);
        }
    }
}

// ---- entry and hops -------------------------------------------------------------------------------

TEST_F(Hopper, TheWaitPlacesTheBossRightOfTheScreenAndArmsTheFirstHop) {
    // Timer 2 is one frame short of the end, so this first run must change the timer and nothing
    // else. The anchor's x of 120 comes from the fixture and has to survive.
    put_obj(hm, 3, 1, GameObj{}.handler(WAIT).parent(HEAD).timer(2));
    block().cmd1(0x01).write(hm);
    native_regs_t want;
    const RowResult r = run(WAIT, &want);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, want)) << "no register result";
    EXPECT_EQ(main_obj().timer(), 1);
    EXPECT_EQ(main_obj().handler(), WAIT);
    EXPECT_EQ(block().anchor_x(), fix(120));

    put_obj(hm, 3, 1, GameObj{}.handler(WAIT).parent(HEAD).timer(1));
    ASSERT_TRUE(run(WAIT).done());
    const GameObj g = main_obj();
    EXPECT_EQ(block().anchor_x(), fix(430));
    EXPECT_EQ(block().anchor_y(), fix(164));
    // cmd1 was left at 0x01 by the first half, so 0x09 shows that bit 3 is set and bit 0 is kept.
    EXPECT_EQ(block().cmd1(), 0x09);
    EXPECT_EQ(g.x(), fix(430));
    EXPECT_EQ(g.y(), fix(164));
    // The first hop starts half-way through its arc. The phase falls by 0x400 a frame from 0xC000,
    // so this hop lands on its 17th frame where the later ones, starting from 0, need 33.
    EXPECT_EQ(g.angle(), 0xC000);
    EXPECT_EQ(g.speed(), 256);
    EXPECT_EQ(g.timer(), 5);
    EXPECT_EQ(g.handler(), HOPS);
}

TEST_F(Hopper, AHopArcsFromItsStartPointByItsPhaseAndSize) {
    // The coordinates are 16.16, with the pixel in the high word. Odd fractions are used because
    // the hop adds whole pixels to that word, so 0x1234 and 0x5678 must come through unchanged.
    put_obj(hm, 3, 1, GameObj{}.handler(HOPS).parent(HEAD).x(fix(300) + 0x1234).y(fix(164) + 0x5678).angle(0xC000).speed(256).timer(5));
    native_regs_t want;
    const RowResult r = run(HOPS, &want);
    ASSERT_TRUE(r.done());
    // Phase byte -64 at size 256: 64 left; the sine of 0xC0 times 256 x 2, halves swapped.
    const uint32_t lift = uint32_t(int32_t(sin_entry(0xC0)) * 256 * 2);
    // The anchor is rebuilt from the object's start point each frame and does not accumulate. The
    // phase byte is signed: -64 x 256 / 256 gives 64 pixels to the left.
    EXPECT_EQ(block().anchor_x(), fix(300 - 64) + 0x1234);
    EXPECT_EQ(block().anchor_y(), int32_t(fix(164) + 0x5678 + (int32_t(int16_t(lift >> 16)) << 16)));
    EXPECT_EQ(main_obj().angle(), 0xBC00);
    EXPECT_EQ(main_obj().x(), fix(300) + 0x1234) << "the start point stays";
    EXPECT_EQ(main_obj().handler(), HOPS);
    want.d[0] = uint32_t(-64);
    // The lift was added from the high half of the product after a swap, so D1 is left with its
    // two halves exchanged.
    want.d[1] = lift << 16 | lift >> 16;
    want.a[1] = ROM_SINE;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(played(r).empty());
}

// A hop's frame in the air written out in 68k beside the translation: phase
// bytes of either sign with the low byte set, sizes odd, past 0x7FFF (a
// signed word) and at 1, start points with fractions. The twin keeps D2 on
// the stack around its phase test; a landing would stop it.
TEST_F(Hopper, AHopsFrameInTheAirAgreesWithIts68kTwin) {
    // The object's start point is at +20 and +24, phase at +32 and size at +66; the anchor is at
    // 0x40B0D2 and 0x40B0D6. Subtracting 1025 and comparing unsigned with 0x7FFE puts phases 1025
    // to 0x83FF on the landing branch, where the illegal instruction halts the twin.
    const AsmResult hop = assemble(R"(
        move.l  20(%a0),0x40B0D2
        move.l  24(%a0),0x40B0D6
        move.b  32(%a0),%d0
        ext.w   %d0
        muls.w  66(%a0),%d0
        asr.l   #8,%d0
        add.w   %d0,0x40B0D2
        lea     0x027E40,%a1
        moveq   #0,%d1
        move.b  32(%a0),%d1
        add.w   %d1,%d1
        move.w  (%a1,%d1.w),%d1
        muls.w  66(%a0),%d1
        add.l   %d1,%d1
        swap    %d1
        add.w   %d1,0x40B0D6
        move.l  %d2,-(%sp)
        move.w  32(%a0),%d2
        subi.w  #0x400,32(%a0)
        subi.w  #1025,%d2
        cmpi.w  #0x7FFE,%d2
        bls.s   1f
        move.l  (%sp)+,%d2
        move.l  #0x11EE42,(%a0)
        rts
1:      illegal
    )");
    ASSERT_TRUE(hop.ok) << hop.log;
    constexpr uint32_t AT = 0x1D8000;
    // The twin's code sits at a ROM address of its own, and twin() is handed a jump to it in place
    // of the code itself.
    hm.poke_rom_bytes(AT, hop.bytes);
    const std::vector<uint8_t> jump = jmp_to(AT);
    struct Case {
        uint16_t phase, size;
    } cases[] = {
        {0xC000, 256}, {0xBC37, 41},  {0x8400, 63},  {0x8401, 0x8004}, {0xFC80, 0x7FFF},
        {0x0000, 160}, {0x0300, 41},  {0x0400, 100}, {0xE5A5, 1},      {0x9F00, 0xFF01},
    };
    // 0x0400 and 0x8400 are the phases just outside either end of the landing range, so a range
    // wider by one would reach a landing here. 0x8004 and 0xFF01 are negative as signed words and
    // turn the hop's direction round.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.phase) + " size " + hex(k.size));
        put_obj(hm, 3, 1, GameObj{}.handler(HOPS).parent(HEAD).x(fix(300) + 0x1234).y(fix(164) + 0x5678).angle(k.phase)
                              .speed(int16_t(k.size)).timer(3).param(0x1B2C3D4E));
        // The preset anchor of 77 and 55 should vanish, because the hop copies its start point
        // over it before adding the arc. cmd1 holds a pattern that a frame in the air must leave
        // alone.
        block().anchor_x(fix(77) + 0x0101).anchor_y(fix(55) + 0x0202).cmd1(0x5A).write(hm);
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        // Distinct patterns in both halves of D0 to D2 make a register that is only partly
        // written, or not restored, show up in the comparison.
        in.d[0] = 0x13579BDF;
        in.d[1] = 0x2468ACE0;
        in.d[2] = 0x0F1E2D3C;
        const TwinResult t = twin(HOPS, jump, StackCall{}, in);
        // Asserted before anything is compared, since a twin stopped on its illegal instruction
        // has taken a path it does not implement.
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(t.native.done());
        EXPECT_TRUE(twins_agree(t, 4));
    }
}

TEST_F(Hopper, FiveShrinkingHopsLandOnTheir17thThen33rdFramesAndOpenTheBossToHits) {
    // The same position, phase, size and count that the wait leaves behind, so this continues from
    // the end of that state.
    put_obj(hm, 3, 1, GameObj{}.handler(HOPS).parent(HEAD).x(fix(430)).y(fix(164)).angle(0xC000).speed(256).timer(5));
    block().anchor_x(fix(430)).anchor_y(fix(164)).no_hit(0xFF).damaged(0xFF).mode(1).cmd1(0x0B).write(hm);
    hm.put8(RAM_SND_ALT, 1);
    std::vector<int> frames;
    std::vector<int16_t> sizes;
    std::vector<int16_t> xs;
    std::vector<uint8_t> last_landing;
    int n = 0;
    // The five hops take 17 + 4 x 33 = 149 frames. The limit of 200 just keeps a hop that fails to
    // land from looping for ever.
    for (int f = 0; f < 200 && frames.size() < 5; f++) {
        native_regs_t want;
        const RowResult r = run(HOPS, &want);
        ASSERT_TRUE(r.done());
        n++;
        // A sound is the sign of a landing, as the hop is silent in the air. n counts the frames
        // since the last one.
        if (played(r).empty()) continue;
        frames.push_back(n);
        last_landing = played(r);
        sizes.push_back(main_obj().speed());
        xs.push_back(block().anchor_px());
        n = 0;
        if (frames.size() < 5) {
            EXPECT_EQ(main_obj().handler(), HOPS) << "hops left";
        }
        EXPECT_EQ(main_obj().x(), block().anchor_x()) << "the next hop starts where this one landed";
        EXPECT_EQ(main_obj().y(), block().anchor_y());
        if (frames.size() == 1) {
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING + SOUND_ALT_SHIFT}) << "the landing, in the other set";
            EXPECT_EQ(r.regs.d[0] & 0xFFFF, 32u) << "an eighth of the size it landed with";
            EXPECT_EQ(main_obj().angle(), 0);
            EXPECT_EQ(block().no_hit(), 0xFF);
        }
    }
    // From 0xC000 the values before the step run down to 0x8400 in 16 frames without landing, and
    // 0x8000 lands on the 17th. From 0 there are 32 such frames, 0 itself and 0xFC00 down to
    // 0x8400, so the landing is on the 33rd.
    EXPECT_EQ(frames, (std::vector<int>{17, 33, 33, 33, 33}));
    // Each landing takes a quarter and an eighth off the size it landed with, both rounded down:
    // 256 - 64 - 32 = 160, 160 - 40 - 20 = 100, 100 - 25 - 12 = 63, 63 - 15 - 7 = 41, 41 - 10 - 5
    // = 26.
    EXPECT_EQ(sizes, (std::vector<int16_t>{160, 100, 63, 41, 26}));
    // Each hop lands half its size to the left (rounding down).
    EXPECT_EQ(xs, (std::vector<int16_t>{302, 222, 172, 140, 119}));
    EXPECT_EQ(last_landing, (std::vector<uint8_t>{120, 102})) << "the landing, then the boss is in (19, other set)";
    // Cleared by the last landing alone; after the first one it was still 0xFF.
    EXPECT_EQ(block().no_hit(), 0);
    EXPECT_EQ(block().damaged(), 0xFF) << "the byte beside no_hit is not touched";
    EXPECT_EQ(block().mode(), 4);
    EXPECT_EQ(block().cmd1(), 0x07) << "bits 2 and 3 cleared, bit 2 set";
    // The last landing is at x 119, short of 240, so the boss has to walk. A landing at 240 or
    // beyond goes to the bounces instead.
    EXPECT_EQ(main_obj().handler(), WALK);
}

// A hop lands on any phase from 1025 to 0x83FF, and the next one starts from
// the anchor as that frame left it, lift included.
TEST_F(Hopper, ALandingOffTheGroundLineStartsTheNextHopWhereTheAnchorIs) {
    // Phase 0x7000 is inside the landing range but well away from its usual 0x8000. Its byte is
    // positive, so this hop moves right by 0x70 pixels at size 256.
    put_obj(hm, 3, 1, GameObj{}.handler(HOPS).parent(HEAD).x(fix(300)).y(fix(164)).angle(0x7000).speed(256).timer(5));
    block().anchor_x(fix(300)).anchor_y(fix(164)).write(hm);
    native_regs_t want;
    const RowResult r = run(HOPS, &want);
    ASSERT_TRUE(r.done());
    EXPECT_FALSE(played(r).empty()) << "it lands";
    const int16_t lift = int16_t(uint32_t(sin_entry(0x70) * 256 * 2) >> 16);
    // Guards the test itself: with no lift the anchor would be on the ground line, and the y
    // checks below could not tell whether the lift was kept.
    ASSERT_NE(lift, 0);
    EXPECT_EQ(block().anchor_px(), 300 + 0x70);
    EXPECT_EQ(block().anchor_y(), fix(164 + lift));
    EXPECT_EQ(main_obj().x(), block().anchor_x());
    EXPECT_EQ(main_obj().y(), block().anchor_y());
}

// The landing's edges: a phase before the step of 1025 to 0x83FF lands.
TEST_F(Hopper, AHopLandsFromAPhaseOf1025To0x83FF) {
    for (const auto& [phase, lands] : {std::pair{uint16_t(1024), false}, std::pair{uint16_t(1025), true},
                                       std::pair{uint16_t(0x83FF), true}, std::pair{uint16_t(0x8400), false}}) {
        SCOPED_TRACE(hex(phase));
        put_obj(hm, 3, 1, GameObj{}.handler(HOPS).parent(HEAD).x(fix(300)).y(fix(164)).angle(phase).speed(64).timer(5));
        const RowResult r = run(HOPS);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(!played(r).empty(), lands);
        // A landing resets the phase to 0 for the next hop. Otherwise it steps down by 0x400 as a
        // word, so 1024 becomes 0 and 0x8400 becomes 0x8000, which lands on the following frame.
        EXPECT_EQ(main_obj().angle(), lands ? 0 : uint16_t(phase - 0x400));
        EXPECT_EQ(main_obj().timer(), lands ? 4 : 5);
        // Size 64 loses its quarter, 16, and its eighth, 8, leaving 40.
        EXPECT_EQ(main_obj().speed(), lands ? 64 - 16 - 8 : 64);
    }
    // The size shrinks as an unsigned word: 0x8004 less its quarter and eighth.
    put_obj(hm, 3, 1, GameObj{}.handler(HOPS).parent(HEAD).x(fix(300)).y(fix(164)).angle(0x8000).speed(0x8004).timer(5));
    const RowResult r = run(HOPS);
    ASSERT_TRUE(r.done());
    // The result is 0x5003. Signed shifts would take off 0xE001 and 0xF000 instead and leave
    // 0xB003, so the shrink must shift in zeros.
    EXPECT_EQ(main_obj().speed(), int16_t(0x8004 - 0x2001 - 0x1000));
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 0x1000u);
}

TEST_F(Hopper, ALastLandingAtX240OrBeyondSkipsTheWalkAndBouncesAtOnce) {
    // With no kind-A pieces left, bit 4 of cmd0 is set as well as bit 3, giving 0x18 in place of
    // 0x08.
    struct Case {
        uint8_t pieces_left;
        uint8_t cmd0_after;
    } cases[] = {{2, 0x08}, {0, 0x18}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.pieces_left));
        // Phase 0x8000 lands this frame, 41/2 to the left of 261.
        put_obj(hm, 3, 1, GameObj{}.handler(HOPS).parent(HEAD).x(fix(261)).y(fix(164) + 0x4321).angle(0x8000).speed(41).timer(1));
        hm.put8(RAM_PIECES_LEFT_A, k.pieces_left);
        hm.put8(RAM_PIECES_LEFT_B, 3);  // the kind-B count beside it is not the one read
        block().cmd0(0).cmd1(0).write(hm);
        ASSERT_TRUE(run(HOPS).done());
        const GameObj g = main_obj();
        // 41 halves rounds down to 21 pixels left, so x is exactly 240, the lowest value that
        // skips the walk.
        EXPECT_EQ(block().anchor_px(), 240);
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        EXPECT_EQ(block().cmd1(), 0x0C);
        EXPECT_EQ(g.timer(), 10);
        EXPECT_EQ(g.angle(), 0x8000);
        EXPECT_EQ(g.speed(), 128);
        // In the bounces the object's y holds the lift applied on the frame before, not a
        // position. It must start at 0 or the first bounce would subtract the old hop's start
        // height from the anchor.
        EXPECT_EQ(g.y(), 0);
        EXPECT_EQ(g.handler(), BOUNCE);
    }
}

// ---- walk and vortex shake ------------------------------------------------------------------------

TEST_F(Hopper, TheWalkGoesRightAPixelAFrameToX240AndTheVortexShakesItTowardTheMiddle) {
    struct Case {
        int16_t x;
        bool vortex;
        int16_t x_after;
        uint32_t next;
    };
    // The generator steps by x 7 + 5, so 0x00012345 becomes 0x0007F6E8. Its high word is 7, the
    // low two bits of that are 3, and less 1 the shake is 2.
    const uint32_t seed = 0x00012345;
    const int16_t s = shake_of(seed);
    // The shake picks its side after the step: 159 steps to 160 and is pushed right to 162, while
    // 160 steps to 161 and is pushed left to 159. From 239 the step reaches 240, the shake takes
    // it to 238, and the walk goes on.
    const Case cases[] = {
        {100, false, 101, WALK},     {238, false, 239, WALK},         {239, false, 240, BOUNCE},
        // Up to x 160 the shake goes rightward, beyond it leftward.
        {150, true, int16_t(151 + s), WALK}, {159, true, int16_t(160 + s), WALK}, {160, true, int16_t(161 - s), WALK},
        // The x test follows the shake: a step onto x 240 shaken back walks on.
        {239, true, int16_t(240 - s), WALK},
    };
    // The cases depend on a positive shake. One of 0 would hide the direction, and -1 would push
    // away from the middle.
    ASSERT_GT(s, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + (k.vortex ? " vortex" : ""));
        put_obj(hm, 3, 1, GameObj{}.handler(WALK).parent(HEAD));
        block().anchor_x(fix(k.x) + 0x4000).write(hm);
        hm.put32(RAM_RNG_SEED, seed);
        vortex(k.vortex);
        native_regs_t want;
        const RowResult r = run(WALK, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().anchor_x(), fix(k.x_after) + 0x4000);
        EXPECT_EQ(main_obj().handler(), k.next);
        if (k.vortex) {
            const uint32_t next_seed = step_main(seed);
            // The draw leaves the new seed in D0 with its halves swapped and its low word replaced
            // by the shake: 0x0007F6E8 gives 0xF6E80002.
            want.d[0] = next_seed << 16 | uint16_t(s);
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), next_seed);
        } else {
            EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed) << "no draw without the vortex";
        }
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Every state the boss stands in shakes it while the vortex is open, each by
// a draw of its own; without the vortex none draws.
TEST_F(Hopper, EveryStandingStateShakesTheAnchorTowardTheMiddleInTheVortex) {
    // A draw of 7: a shake of +2, with the bit above the mask set.
    const uint32_t seed = seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 7) == 7; });
    for (const uint32_t state : {PAUSE, PAUSE_TO_MODE_1, MODE_1, MODE_2, CROUCH, PREPARE_LEAP, PAUSE_TO_WALK}) {
        for (const int16_t x : {150, 170}) {
            for (const bool open : {true, false}) {
                SCOPED_TRACE(hex(state) + " x " + std::to_string(x) + (open ? " vortex" : ""));
                // A timer of 50 keeps every state in this list from ending, so the shake is the
                // only thing that can move the anchor.
                put_obj(hm, 3, 1, GameObj{}.handler(state).parent(HEAD).timer(50));
                block().anchor_x(fix(x) + 0x4000).anchor_y(fix(150)).write(hm);
                hm.put32(RAM_RNG_SEED, seed);
                vortex(open);
                native_regs_t want;
                const RowResult r = run(state, &want);
                ASSERT_TRUE(r.done());
                // 150 goes to 152 and 170 to 168, both toward 160. The fraction 0x4000 is kept
                // because the shake is added to the pixel word alone.
                EXPECT_EQ(block().anchor_x(), fix(x + (open ? (x <= 160 ? 2 : -2) : 0)) + 0x4000);
                EXPECT_EQ(block().anchor_y(), fix(150));
                EXPECT_EQ(main_obj().timer(), 49);
                EXPECT_EQ(main_obj().handler(), state);
                EXPECT_EQ(hm.ram32(RAM_RNG_SEED), open ? step_main(seed) : seed);
                if (open) want.d[0] = step_main(seed) << 16 | 2;
                EXPECT_TRUE(same_regs(r.regs, want));
            }
        }
    }
    // The wait and the moving states draw nothing in the vortex: the bounces
    // and the leap are pulled instead, the others left alone.
    for (const uint32_t state : {WAIT, HOPS, BOUNCE, LEAP, SINK, RISE}) {
        SCOPED_TRACE(hex(state));
        put_obj(hm, 3, 1, GameObj{}.handler(state).parent(HEAD).timer(50).angle(0x8000).speed(16).y(fix(150)));
        block().anchor_x(fix(150)).anchor_y(fix(150)).write(hm);
        hm.put32(RAM_RNG_SEED, seed);
        vortex(true);
        ASSERT_TRUE(run(state).done());
        // Only the seed is checked here, since each of these states may move the anchor in its own
        // way.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
    }
}

// ---- bounces --------------------------------------------------------------------------------------

TEST_F(Hopper, TenBouncesOf33FramesRideTheSineThenThePauseBegins) {
    put_obj(hm, 3, 1, GameObj{}.handler(BOUNCE).parent(HEAD).angle(0x8000).speed(128).timer(10).y(0));
    block().anchor_y(fix(164)).cmd0(0x18).cmd1(0x0C).write(hm);
    std::vector<int> frames;
    int n = 0;
    for (int f = 0; f < 400 && main_obj().handler() == BOUNCE; f++) {
        // Offset, phase and anchor are read before the run because the frame overwrites all three,
        // and the expected values need the old ones.
        const int32_t offset = main_obj().y();
        const uint8_t h = uint8_t(main_obj().angle() >> 8);
        const int32_t y = block().anchor_y();
        native_regs_t want;
        const RowResult r = run(BOUNCE, &want);
        ASSERT_TRUE(r.done());
        const int32_t lift = int32_t(sin_entry(h)) * 128;
        // Each frame adds the new lift and takes off the one added last time. The differences
        // cancel over a bounce, so the anchor returns to its base without that base being stored
        // anywhere.
        EXPECT_EQ(block().anchor_y(), y + lift - offset);
        want.d[0] = uint32_t(lift - offset);
        want.d[1] = uint32_t(lift);
        want.a[1] = ROM_SINE;
        EXPECT_TRUE(same_regs(r.regs, want)) << f;
        n++;
        if (!played(r).empty()) {
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING});
            frames.push_back(n);
            n = 0;
        }
    }
    // The phase climbs by 0x400 from 0x8000. Values before the step of 0x8000 to 0xFC00 take 32
    // frames, and the 33rd starts from 0, which counts as wrapped.
    EXPECT_EQ(frames, std::vector<int>(10, 33));
    EXPECT_EQ(block().anchor_y(), fix(164)) << "the whole sine came back";
    EXPECT_EQ(block().cmd0(), 0x10) << "bit 3 off; bit 4 stays to the pause";
    EXPECT_EQ(block().cmd1(), 0x00);
    // The bounces' end clears those bits alone.
    put_obj(hm, 3, 1, GameObj{}.handler(BOUNCE).parent(HEAD).angle(0).speed(128).timer(1));
    // All bits set beforehand show exactly which ones the end clears: 0xF7 is bit 3 of cmd0, and
    // 0xF3 is bits 2 and 3 of cmd1.
    block().cmd0(0xFF).cmd1(0xFF).write(hm);
    ASSERT_TRUE(run(BOUNCE).done());
    EXPECT_EQ(block().cmd0(), 0xF7);
    EXPECT_EQ(block().cmd1(), 0xF3);
    EXPECT_EQ(main_obj().timer(), 60);
    EXPECT_EQ(main_obj().handler(), PAUSE);
}

// A bounce that is not the last re-arms the next from its own phase, size
// and offset, whatever the last bounce left.
TEST_F(Hopper, EachBounceStartsAgainFromPhase128AtSize128) {
    // Phase 0 wraps on this very frame. Size 40 and an offset of 3 pixels are not what a bounce
    // starts with, so the values found afterwards must have been written by the re-arming.
    put_obj(hm, 3, 1, GameObj{}.handler(BOUNCE).parent(HEAD).angle(0x0000).speed(40).timer(5).y(fix(3)));
    block().anchor_y(fix(164)).write(hm);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run(BOUNCE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING + SOUND_ALT_SHIFT}) << "sound 37 in the other set";
    EXPECT_EQ(block().anchor_y(), fix(164) - fix(3)) << "sine 0 at size 40 less the old offset";
    const GameObj g = main_obj();
    EXPECT_EQ(g.angle(), 0x8000);
    EXPECT_EQ(g.speed(), 128);
    EXPECT_EQ(g.y(), 0);
    EXPECT_EQ(g.timer(), 4);
    EXPECT_EQ(g.handler(), BOUNCE);
}

// The bounce's phase has wrapped when the value before, less 0x7C00, is
// above 0x8000 as an unsigned word: before 0x7C00 or after 0xFC00.
TEST_F(Hopper, ABounceEndsOnAPhaseBelow0x7C00OrAbove0xFC00) {
    for (const auto& [phase, wraps] : {std::pair{uint16_t(0x7BFF), true}, std::pair{uint16_t(0x7C00), false},
                                       std::pair{uint16_t(0xFC00), false}, std::pair{uint16_t(0xFC01), true}}) {
        SCOPED_TRACE(hex(phase));
        put_obj(hm, 3, 1, GameObj{}.handler(BOUNCE).parent(HEAD).angle(phase).speed(40).timer(5));
        const RowResult r = run(BOUNCE);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(!played(r).empty(), wraps);
        // From 0xFC00 the word does roll over to 0, but the test looks at the value before the
        // step, so the wrap is noticed a frame later. From 0x7BFF the phase is set to 0x8000, not
        // stepped to 0x7FFF.
        EXPECT_EQ(main_obj().angle(), wraps ? 0x8000 : uint16_t(phase + 0x400));
        EXPECT_EQ(main_obj().timer(), wraps ? 4 : 5);
        EXPECT_EQ(main_obj().speed(), wraps ? 128 : 40);
    }
}

TEST_F(Hopper, TheVortexPullsTheBouncingAnchorHalfAPixelTowardTheMiddle) {
    // 160 still belongs to the left half and is pulled right; 161 is the first pixel pulled left.
    for (const int16_t x : {160, 161}) {
        SCOPED_TRACE(x);
        put_obj(hm, 3, 1, GameObj{}.handler(BOUNCE).parent(HEAD).angle(0x8000).speed(128).timer(10));
        block().anchor_x(fix(x)).write(hm);
        vortex(true);
        ASSERT_TRUE(run(BOUNCE).done());
        // 0x8000 is half a pixel in 16.16, so x 160 becomes 160.5 and x 161 becomes 160.5 as well.
        EXPECT_EQ(block().anchor_x(), x <= 160 ? fix(x) + 0x8000 : fix(x) - 0x8000);
    }
}

// ---- pauses and modes -----------------------------------------------------------------------------

TEST_F(Hopper, ThePausesLeadIntoModeOneAndModeTwoForARankScaledTime) {
    put_obj(hm, 3, 1, GameObj{}.handler(PAUSE).parent(HEAD).timer(2));
    block().cmd0(0x18).write(hm);
    ASSERT_TRUE(run(PAUSE).done());
    EXPECT_EQ(main_obj().timer(), 1);
    EXPECT_EQ(main_obj().handler(), PAUSE);
    EXPECT_EQ(block().cmd0(), 0x18);
    put_obj(hm, 3, 1, GameObj{}.handler(PAUSE).parent(HEAD).timer(1));
    ASSERT_TRUE(run(PAUSE).done());
    // The pause's end clears bit 4 of cmd0, the one the bounces left set, and keeps bit 3: 0x18
    // becomes 0x08.
    EXPECT_EQ(block().cmd0(), 0x08);
    EXPECT_EQ(main_obj().timer(), 60);
    EXPECT_EQ(main_obj().handler(), PAUSE_TO_MODE_1);

    // Its timer ends only on reaching exactly 0: from 0 it wraps.
    for (const uint16_t t : {2, 0}) {
        put_obj(hm, 3, 1, GameObj{}.handler(PAUSE_TO_MODE_1).parent(HEAD).timer(t));
        ASSERT_TRUE(run(PAUSE_TO_MODE_1).done());
        EXPECT_EQ(main_obj().timer(), uint16_t(t - 1));
        EXPECT_EQ(main_obj().handler(), PAUSE_TO_MODE_1);
    }
    put_obj(hm, 3, 1, GameObj{}.handler(PAUSE_TO_MODE_1).parent(HEAD).timer(1));
    ASSERT_TRUE(run(PAUSE_TO_MODE_1).done());
    EXPECT_EQ(block().mode(), 1);
    EXPECT_EQ(main_obj().timer(), 420);
    EXPECT_EQ(main_obj().handler(), MODE_1);

    // The time is 700 less the high word of (8 x rank + 3072) x 6400. Rank 128 gives 4096 x 6400 =
    // 400 x 65536, so 300 frames. Rank -400 gives -128 x 6400, whose high word rounds down from
    // -12.5 to -13, so 713.
    struct Case {
        int16_t rank;
        uint16_t frames;
    // 8 x rank + 3072 is taken as a signed word: rank 4000 gives -30464.
    } cases[] = {{128, 300}, {0, 400}, {200, 244}, {-400, 713}, {4000, 3675}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rank);
        put_obj(hm, 3, 1, GameObj{}.handler(MODE_1).parent(HEAD).timer(1));
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        native_regs_t want;
        const RowResult r = run(MODE_1, &want);
        ASSERT_TRUE(r.done());
        const int16_t kk = int16_t(8 * k.rank + 3072);
        const uint32_t p = uint32_t(int32_t(kk) * 6400);
        EXPECT_EQ(main_obj().timer(), k.frames);
        EXPECT_EQ(block().mode(), 2);
        EXPECT_EQ(main_obj().handler(), MODE_2);
        // The product was swapped to reach its high word, so its low half ends in the upper half
        // of D0, with the frame count below it.
        want.d[0] = p << 16 | k.frames;
        // Only D1's low word is used for the scaled rank; its upper half must keep the entry
        // value.
        want.d[1] = (want.d[1] & 0xFFFF0000) | uint16_t(kk);
        EXPECT_TRUE(same_regs(r.regs, want));
    }

    // Both modes wait out their time, silent and in their state.
    for (const uint32_t state : {MODE_1, MODE_2}) {
        put_obj(hm, 3, 1, GameObj{}.handler(state).parent(HEAD).timer(2));
        const RowResult w = run(state);
        ASSERT_TRUE(w.done()) << hex(state);
        EXPECT_TRUE(played(w).empty());
        EXPECT_EQ(main_obj().timer(), 1);
        EXPECT_EQ(main_obj().handler(), state);
    }

    put_obj(hm, 3, 1, GameObj{}.handler(MODE_2).parent(HEAD).timer(1));
    // Bit 2 is set beforehand so that 0x0C afterwards shows bit 3 being added rather than the byte
    // being replaced.
    block().cmd1(0x04).write(hm);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run(MODE_2);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_FIRE + SOUND_ALT_SHIFT}) << "sound 39 in the other set";
    EXPECT_EQ(block().cmd1(), 0x0C);
    EXPECT_EQ(main_obj().timer(), 30);
    EXPECT_EQ(main_obj().handler(), CROUCH);
}

// ---- crouch, leap set-up, sink and rise -----------------------------------------------------------

TEST_F(Hopper, TheCrouchLowersTheAnchorAPixelOnItsLastFrame) {
    // The timer is compared as a signed word, so -5 ends the crouch at once. A test for exactly 1
    // would let it run on.
    for (const int16_t t : {2, 1, 0, -5}) {
        SCOPED_TRACE(t);
        put_obj(hm, 3, 1, GameObj{}.handler(CROUCH).parent(HEAD).timer(uint16_t(t)));
        block().anchor_y(fix(164) + 0x10).write(hm);
        ASSERT_TRUE(run(CROUCH).done());
        const bool ends = t < 2;
        EXPECT_EQ(block().anchor_y(), ends ? fix(163) + 0x10 : fix(164) + 0x10);
        EXPECT_EQ(main_obj().timer(), ends ? 30 : t - 1);
        EXPECT_EQ(main_obj().handler(), ends ? PREPARE_LEAP : CROUCH);
        // The four bytes just below the entry stack pointer hold 0x0011F102, the return address
        // left by a call the crouch makes. It is there on the frames that run on as well as on
        // those that end.
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), (std::vector<uint8_t>{0x00, 0x11, 0xF1, 0x02}));
    }
}

TEST_F(Hopper, TheLeapsStepIsTheWayToX76InNinetyEighthsTruncatedTowardZero) {
    // (240 - 76) x 65536 / 98 is 109672.5 and becomes 109672; (50 - 76) x 65536 / 98 is -17387.1
    // and becomes -17387. A positive step means leftward, because the leap subtracts it from the
    // anchor each frame.
    struct Case {
        int32_t anchor_x, step;
    } cases[] = {{fix(240), 109672}, {fix(50), -17387}, {fix(76), 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.anchor_x);
        put_obj(hm, 3, 1, GameObj{}.handler(PREPARE_LEAP).parent(HEAD).timer(1).angle(0x1234).speed(3));
        block().anchor_x(k.anchor_x).anchor_y(fix(163) + 7).write(hm);
        native_regs_t want;
        const RowResult r = run(PREPARE_LEAP, &want);
        ASSERT_TRUE(r.done());
        const GameObj g = main_obj();
        // From here on the object's x field holds the leap's step, not a position, while its y
        // field holds the base height with its fraction.
        EXPECT_EQ(g.x(), k.step);
        EXPECT_EQ(g.y(), fix(163) + 7);
        EXPECT_EQ(g.angle(), 0);
        EXPECT_EQ(g.speed(), 128);
        EXPECT_EQ(g.handler(), LEAP);
        want.d[0] = uint32_t(k.step);
        EXPECT_TRUE(same_regs(r.regs, want));
        // Here the residue is 0x0011F140, the return address of the set-up's own call.
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), (std::vector<uint8_t>{0x00, 0x11, 0xF1, 0x40}));
    }
    put_obj(hm, 3, 1, GameObj{}.handler(PREPARE_LEAP).parent(HEAD).timer(2));
    ASSERT_TRUE(run(PREPARE_LEAP).done());
    EXPECT_EQ(main_obj().handler(), PREPARE_LEAP);
}

// The end of mode 1 and the leap's set-up written out in 68k, each after the
// vortex's shake by an inline draw: ranks that make k past a signed word,
// countdowns at 2, 1, 0, -5 and 0x8000, anchors either side of x 76 and of
// x 160 with fractions, the vortex open or shut. The twins keep D2 on the
// stack where the set-up's own call leaves its return address.
TEST_F(Hopper, ModeOnesEndAndTheLeapsSetUpAgreeWithTheir68kTwins) {
    // A draw followed by the nudge toward x 160, placed ahead of both twins. It uses the local
    // labels 1 and 2, which is why the bodies appended to it branch to 3.
    const std::string shake = R"(
        btst    #1,0x409D58
        beq.s   2f
        move.l  0x406BAA,%d0
        mulu.l  #7,%d0
        addq.l  #5,%d0
        move.l  %d0,0x406BAA
        swap    %d0
        andi.w  #3,%d0
        subq.w  #1,%d0
        cmpi.w  #160,0x40B0D2
        bgt.s   1f
        add.w   %d0,0x40B0D2
        bra.s   2f
1:      sub.w   %d0,0x40B0D2
2:
)";
    // The timer ends when the value before, less 2, is at least 0x7FFF unsigned: 1 and 0 wrap
    // round to 0xFFFF and 0xFFFE, and 0x8001 gives 0x7FFF. 0x8000 gives 0x7FFE and runs on. The
    // processor option is needed for the 32-bit mulu.l in the draw.
    const AsmResult mode_1 = assemble(shake + R"(
        move.l  %d2,-(%sp)
        move.w  6(%a0),%d2
        subq.w  #1,6(%a0)
        subq.w  #2,%d2
        cmpi.w  #0x7FFF,%d2
        bcc.s   3f
        move.l  (%sp)+,%d2
        move.l  #0x11F052,(%a0)
        rts
3:      move.l  (%sp)+,%d2
        move.b  #2,0x40B0F2
        move.w  0x40887E,%d1
        lsl.w   #3,%d1
        addi.w  #3072,%d1
        move.w  %d1,%d0
        muls.w  #6400,%d0
        swap    %d0
        neg.w   %d0
        addi.w  #700,%d0
        move.w  %d0,6(%a0)
        move.l  #0x11F0A0,(%a0)
        rts
    )", "-mcpu=68ec020");
    ASSERT_TRUE(mode_1.ok) << mode_1.log;
    // This timer is compared signed with 1, so 0x8000 ends it where mode 1 would run on. The
    // 32-bit divs.l truncates toward zero. The timer is left at its decremented value, since the
    // set-up writes nothing back to it.
    const AsmResult prepare = assemble(shake + R"(
        move.l  %d2,-(%sp)
        move.w  6(%a0),%d2
        subq.w  #1,6(%a0)
        cmpi.w  #1,%d2
        ble.s   3f
        move.l  (%sp)+,%d2
        move.l  #0x11F132,(%a0)
        rts
3:      move.l  (%sp)+,%d2
        move.l  0x40B0D2,%d0
        subi.l  #0x4C0000,%d0
        divs.l  #98,%d0
        move.l  %d0,20(%a0)
        move.l  0x40B0D6,24(%a0)
        clr.w   32(%a0)
        move.w  #128,66(%a0)
        move.l  #0x11F18E,(%a0)
        rts
    )", "-mcpu=68ec020");
    ASSERT_TRUE(prepare.ok) << prepare.log;
    constexpr uint32_t AT_MODE_1 = 0x1D8000, AT_PREPARE = 0x1D8400;
    hm.poke_rom_bytes(AT_MODE_1, mode_1.bytes);
    hm.poke_rom_bytes(AT_PREPARE, prepare.bytes);
        struct Case {
        uint32_t row;
        uint16_t timer;
        int16_t rank;
        int32_t anchor_x;
        bool vortex;
        uint32_t seed;
    } cases[] = {
        {MODE_1, 1, 128, fix(150) + 0x1234, false, 0x00012345},  {MODE_1, 0, 0, fix(170), true, 0x00012345},
        {MODE_1, 0x8001, -400, fix(160), true, 0x9ABCDEF0},     {MODE_1, 1, 4000, fix(161) + 0xFFFF, true, 0x0F0F0F0F},
        {MODE_1, 2, 200, fix(150), true, 0x11111111},           {MODE_1, 0x8000, 200, fix(150), false, 0x11111111},
        {PREPARE_LEAP, 1, 128, fix(240) + 0x1234, false, 0x00012345},
        {PREPARE_LEAP, 0, 128, fix(50) + 0x8000, true, 0x00012345},
        {PREPARE_LEAP, 0xFFFB, 128, fix(76), true, 0x9ABCDEF0},
        {PREPARE_LEAP, 0x8000, 128, fix(-20) + 1, true, 0x0F0F0F0F},
        {PREPARE_LEAP, 2, 128, fix(170), true, 0x11111111},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " timer " + hex(k.timer) + " rank " + std::to_string(k.rank) + " x " +
                     hex(uint32_t(k.anchor_x)) + (k.vortex ? " vortex" : ""));
        // The x, y, phase and size are filler that the set-up must replace when it ends and mode 1
        // must leave untouched. The param must survive both.
        put_obj(hm, 3, 1, GameObj{}.handler(k.row).parent(HEAD).timer(k.timer).x(0x0A0B0C0D).y(0x01020304).angle(0x1234)
                              .speed(0x3F).param(0x1B2C3D4E));
        block().anchor_x(k.anchor_x).anchor_y(fix(163) + 0x0207).mode(0x99).cmd1(0x5A).write(hm);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put32(RAM_RNG_SEED, k.seed);
        vortex(k.vortex);
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        in.d[0] = 0x13579BDF;
        in.d[1] = 0x2468ACE0;
        in.d[2] = 0x0F1E2D3C;
        const TwinResult t = twin(k.row, jmp_to(k.row == MODE_1 ? AT_MODE_1 : AT_PREPARE), StackCall{}, in);
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(t.native.done());
        EXPECT_TRUE(twins_agree(t, 4));
    }
}

// From the set-up the leap takes: 98 steps of +20 to the left, the sine's
// arc above the base y, and a landing once the phase has wrapped positive.
TEST_F(Hopper, TheLeapArcsLeftFor101FramesThenLandsWithItsSoundAndArmsTheSink) {
    const int32_t step = 109672;  // (240 - 76) x 65536 / 98, truncated
    // The timer of 77 has no part in the leap, which ends on its phase alone.
    put_obj(hm, 3, 1, GameObj{}.handler(LEAP).parent(HEAD).x(step).y(fix(163) + 7).angle(0).speed(128).timer(77));
    block().anchor_x(fix(240)).anchor_y(fix(150)).cmd1(0x0D).write(hm);
    hm.put8(RAM_SND_ALT, 1);
    int32_t x = fix(240);
    // The test keeps its own copy of phase and size. The phase falls by the size and the size then
    // grows by 4, so the arc speeds up as it goes.
    uint16_t phase = 0, size = 128;
    int frames = 0;
    for (; frames < 150; frames++) {
        // The sine word shifted right by 7 is a whole number of pixels, rounded down.
        const int16_t h = int16_t(sin_entry(phase >> 8) >> 7);
        native_regs_t want;
        const RowResult r = run(LEAP, &want);
        ASSERT_TRUE(r.done());
        x -= step;
        phase = uint16_t(phase - size);
        ASSERT_EQ(block().anchor_x(), x) << frames;
        // The height is the stored base plus this frame's lift, so nothing accumulates. The preset
        // anchor y of 150 is replaced on the first frame.
        ASSERT_EQ(block().anchor_y(), fix(163 + h) + 7) << frames;
        want.d[0] = (want.d[0] & 0xFFFF0000u) | size;
        want.d[1] = uint32_t(int32_t(h));
        want.a[1] = ROM_SINE;
        ASSERT_TRUE(same_regs(r.regs, want)) << frames;
        size = uint16_t(size + 4);
        // The phase starts at 0 and runs down through the negative words; 0 and below stay in the
        // air. The checks after this branch are for the landing frame alone.
        if (int16_t(phase) <= 0) {
            ASSERT_EQ(main_obj().angle(), phase);
            ASSERT_EQ(main_obj().speed(), size);
            ASSERT_EQ(main_obj().handler(), LEAP);
            ASSERT_TRUE(played(r).empty());
            continue;
        }
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING + SOUND_ALT_SHIFT}) << "sound 37 in the other set";
        // The stacked code word as the hook raised it, the second call's return under it.
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 6), (std::vector<uint8_t>{0x00, 0x11, 0xF1, 0xFE, 0x00, 120}));
        // Besides the block, the object and the stack, only the sound service's own cells.
        EXPECT_TRUE(writes_only(r, {{HAND_BOSS_AT, HAND_BOSS_AT + 0x1D}, {MAIN, MAIN + 107}, {STACK_TOP - 64, STACK_TOP},
                                    {RAM_SND_CHANNELS, RAM_EEP_SR}}));
        break;
    }
    // After n frames the phase has dropped 128n + 2n(n - 1). That is 32600 at 100 frames, still
    // negative, and 33128 at 101, which wraps to +32408. The break leaves `frames` one short,
    // hence the + 1.
    EXPECT_EQ(frames + 1, 101);
    EXPECT_EQ(block().anchor_x(), fix(240) - 101 * step) << "three steps past x 76";
    // Landing clears bit 3 of cmd1: 0x0D becomes 0x05.
    EXPECT_EQ(block().cmd1(), 0x05);
    const GameObj g = main_obj();
    // Speed 16, heading 0x4000 and 4 frames are what the sink moves by; the leap's own size and
    // phase are done with.
    EXPECT_EQ(g.speed(), 16);
    EXPECT_EQ(g.angle(), 0x4000);
    EXPECT_EQ(g.timer(), 4);
    EXPECT_EQ(g.handler(), SINK);
    EXPECT_EQ(g.x(), step) << "the step stays for the next leap";

    // It lands on the first positive phase word: 1 lands, 0 leaps on.
    for (const auto& [phase, lands] : {std::pair{uint16_t(128 + 1), true}, std::pair{uint16_t(128), false}}) {
        // The size is taken off first and the result tested: 129 - 128 = 1 lands, 128 - 128 = 0
        // does not.
        put_obj(hm, 3, 1, GameObj{}.handler(LEAP).parent(HEAD).x(step).y(fix(163)).angle(phase).speed(128).timer(77));
        ASSERT_TRUE(run(LEAP).done());
        EXPECT_EQ(main_obj().handler(), lands ? SINK : LEAP) << phase;
    }
}

TEST_F(Hopper, TheLeapsLandingSoundKeepsItsCodeWithoutTheOtherSet) {
    // A phase run down to exactly 0 is not yet a landing.
    put_obj(hm, 3, 1, GameObj{}.handler(LEAP).parent(HEAD).y(fix(150)).angle(0x0008).speed(8));
    ASSERT_TRUE(run(LEAP).done());
    EXPECT_EQ(main_obj().handler(), LEAP);
    EXPECT_EQ(main_obj().angle(), 0);
    put_obj(hm, 3, 1, GameObj{}.handler(LEAP).parent(HEAD).y(fix(150)).angle(0x0010).speed(8));
    const RowResult r = run(LEAP);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING});
    // The return address 0x0011F1FE is followed by the sound code as a word. It reads 37 here and
    // 120 when the other set is on, so the shift is applied to the stacked word itself.
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 6), (std::vector<uint8_t>{0x00, 0x11, 0xF1, 0xFE, 0x00, 37}));
    EXPECT_EQ(main_obj().handler(), SINK);
}

TEST_F(Hopper, TheVortexPullsTheLeapingAnchorHalfAPixelTowardTheMiddle) {
    for (const int16_t px : {160, 161}) {
        SCOPED_TRACE(px);
        put_obj(hm, 3, 1, GameObj{}.handler(LEAP).parent(HEAD).x(0x10000).y(fix(150)).angle(0).speed(128));
        block().anchor_x(fix(px)).write(hm);
        vortex(true);
        ASSERT_TRUE(run(LEAP).done());
        // The side is chosen before the leap's own step. From 161 the one-pixel step reaches 160,
        // which would be pulled right if tested afterwards, yet the expected pull is still to the
        // left.
        EXPECT_EQ(block().anchor_x(), fix(px) - 0x10000 + (px <= 160 ? 0x8000 : -0x8000));
    }
}

// A bounce's frame before its wrap and a leap's frame before its landing
// written out in 68k, with the vortex open or shut on either side of x 160:
// phases of either sign with the low byte set, sizes past 0x7FFF, offsets
// and steps of either sign with fractions. The bounce keeps D2 on the stack
// around its phase test; a wrap or a landing would stop a twin.
TEST_F(Hopper, TheBounceAndTheLeapInFlightAgreeWithTheir68kTwins) {
    // Shared by both twins but placed differently: after the lift in the bounce, and before the
    // step in the leap.
    const std::string pull = R"(
        btst    #1,0x409D58
        beq.s   2f
        cmpi.w  #160,0x40B0D2
        bgt.s   1f
        addi.l  #0x8000,0x40B0D2
        bra.s   2f
1:      subi.l  #0x8000,0x40B0D2
2:
)";
    // +24 holds the lift of the frame before, so it is subtracted before the new one is stored
    // there. The phase test takes values before the step from 0x7C00 to 0xFC00 as still in flight;
    // others reach the illegal instruction.
    const AsmResult bounce = assemble(R"(
        lea     0x027E40,%a1
        moveq   #0,%d1
        move.b  32(%a0),%d1
        add.w   %d1,%d1
        move.w  (%a1,%d1.w),%d1
        muls.w  66(%a0),%d1
        move.l  %d1,%d0
        sub.l   24(%a0),%d0
        add.l   %d0,0x40B0D6
        move.l  %d1,24(%a0)
)" + pull + R"(
        move.l  %d2,-(%sp)
        move.w  32(%a0),%d2
        addi.w  #0x400,32(%a0)
        subi.w  #0x7C00,%d2
        cmpi.w  #0x8000,%d2
        bhi.s   3f
        move.l  (%sp)+,%d2
        move.l  #0x11EF66,(%a0)
        rts
3:      illegal
    )");
    ASSERT_TRUE(bounce.ok) << bounce.log;
    // The base y is copied as a long and the lift added to its pixel word only, which keeps the
    // base's fraction. The size read into D0 is the one before it grows by 4.
    const AsmResult leap = assemble(pull + R"(
        move.l  20(%a0),%d1
        sub.l   %d1,0x40B0D2
        move.l  24(%a0),0x40B0D6
        lea     0x027E40,%a1
        moveq   #0,%d1
        move.b  32(%a0),%d1
        add.w   %d1,%d1
        move.w  (%a1,%d1.w),%d1
        asr.w   #7,%d1
        ext.l   %d1
        add.w   %d1,0x40B0D6
        move.w  66(%a0),%d0
        sub.w   %d0,32(%a0)
        addq.w  #4,66(%a0)
        tst.w   32(%a0)
        ble.s   3f
        illegal
3:      move.l  #0x11F18E,(%a0)
        rts
    )");
    ASSERT_TRUE(leap.ok) << leap.log;
    constexpr uint32_t AT_BOUNCE = 0x1D8000, AT_LEAP = 0x1D8400;
    hm.poke_rom_bytes(AT_BOUNCE, bounce.bytes);
    hm.poke_rom_bytes(AT_LEAP, leap.bytes);
        // Every phase keeps its state in flight. The bounce's lie within 0x7C00 to 0xFC00, both
        // ends included. The leap's are not positive after the size is taken off: even 0x0010 less
        // 0x0020 gives 0xFFF0.
        struct Case {
        uint32_t row;
        uint16_t phase, size;
        int32_t x_field, y_field;  // +20 and +24
        int16_t x;                 // the anchor's pixel x
        bool vortex;
    } cases[] = {
        {BOUNCE, 0x8000, 128, 0, 0, 100, false},
        {BOUNCE, 0x84C3, 40, fix(3) + 5, -0x12345, 160, true},
        {BOUNCE, 0xC000, 0x8001, 0x777, 0x0001ABCD, 161, true},
        {BOUNCE, 0xFC00, 3, -1, fix(-7), 250, false},
        {BOUNCE, 0x7C00, 0xFFF0, 0x5A5A5A5A, 0x12345678, 200, true},
        {LEAP, 0x0000, 128, 109672, fix(163) + 7, 240, false},
        {LEAP, 0xFF80, 0x0104, -17387, fix(150) + 0x8000, 159, true},
        {LEAP, 0xC0F0, 0xF010, 0, fix(90), 161, true},
        {LEAP, 0x8100, 0x0080, 0x00012345, fix(200) + 1, 160, false},
        {LEAP, 0x0010, 0x0020, -0x10000, fix(120), 10, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " phase " + hex(k.phase) + " size " + hex(k.size) + " x " + std::to_string(k.x) +
                     (k.vortex ? " vortex" : ""));
        put_obj(hm, 3, 1, GameObj{}.handler(k.row).parent(HEAD).x(k.x_field).y(k.y_field).angle(k.phase)
                              .speed(int16_t(k.size)).timer(7).param(0x1B2C3D4E));
        // Neither state touches cmd0 or cmd1 before its wrap or landing, so both patterns must
        // come back as written.
        block().anchor_x(fix(k.x) + 0x0101).anchor_y(fix(55) + 0x0202).cmd0(0x3C).cmd1(0x5A).write(hm);
        vortex(k.vortex);
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        in.d[0] = 0x13579BDF;
        in.d[1] = 0x2468ACE0;
        in.d[2] = 0x0F1E2D3C;
        const TwinResult t = twin(k.row, jmp_to(k.row == BOUNCE ? AT_BOUNCE : AT_LEAP), StackCall{}, in);
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(t.native.done());
        EXPECT_TRUE(twins_agree(t, 4));
    }
}

TEST_F(Hopper, TheSinkAndTheRiseMoveTheAnchorAlongTheirHeadingAndTheRiseSetsMode4FromRank48) {
    // On its last frame the sink turns the heading from 0x4000 to 0xC000 and sets 4 frames, so the
    // rise goes back the way it came. The rise leaves its heading alone. Rank is compared signed:
    // 48 sets mode 4, while 47 and -1 keep the 9 put there beforehand.
    struct Case {
        uint32_t row;
        uint16_t timer;
        int16_t rank;
        uint32_t next;
        uint16_t angle_after, timer_after;
        uint8_t mode_after;
        uint32_t call;
    } cases[] = {
        {SINK, 3, 128, SINK, 0x4000, 2, 9, 0x11F222},
        {SINK, 1, 128, RISE, 0xC000, 4, 9, 0x11F222},
        {RISE, 3, 128, RISE, 0x4000, 2, 9, 0x11F242},
        {RISE, 1, 48, PAUSE_TO_WALK, 0x4000, 30, 4, 0x11F242},
        {RISE, 1, 47, PAUSE_TO_WALK, 0x4000, 30, 9, 0x11F242},
        {RISE, 1, -1, PAUSE_TO_WALK, 0x4000, 30, 9, 0x11F242},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row) + " rank " + std::to_string(k.rank));
        put_obj(hm, 3, 1, GameObj{}.handler(k.row).parent(HEAD).timer(k.timer).angle(0x4000).speed(16).x(1).y(2));
        block().anchor_x(fix(76) + 0x100).anchor_y(fix(150)).mode(9).write(hm);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        native_regs_t want;
        const RowResult r = run(k.row, &want);
        ASSERT_TRUE(r.done());
        // The step is the size times a sine entry: the heading's own entry for y, and the one 64
        // further on, a quarter turn, for x. The product is added directly as 16.16.
        const int32_t dx = 16 * int32_t(sin_entry(0x40 + 64)), dy = 16 * int32_t(sin_entry(0x40));
        EXPECT_EQ(block().anchor_x(), fix(76) + 0x100 + dx);
        EXPECT_EQ(block().anchor_y(), fix(150) + dy);
        // The object started with x 1, so the move works on the anchor and then copies the result
        // into the object.
        EXPECT_EQ(main_obj().x(), block().anchor_x());
        EXPECT_EQ(main_obj().angle(), k.angle_after);
        EXPECT_EQ(main_obj().timer(), k.timer_after);
        EXPECT_EQ(block().mode(), k.mode_after);
        EXPECT_EQ(main_obj().handler(), k.next);
        want.d[0] = 0x40;
        want.d[1] = uint32_t(dx);
        want.d[2] = uint32_t(dy);
        want.a[3] = ROM_SINE;
        EXPECT_TRUE(same_regs(r.regs, want));
        // The move's own call below the state's.
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 8), (std::vector<uint8_t>{0x00, 0x11, 0xB2, 0x7A, 0x00, uint8_t(k.call >> 16),
                                                                           uint8_t(k.call >> 8), uint8_t(k.call)}));
    }
}

TEST_F(Hopper, AfterTheRiseTheBossWalksAgainOrBouncesWhenAlreadyAtX240) {
    put_obj(hm, 3, 1, GameObj{}.handler(PAUSE_TO_WALK).parent(HEAD).timer(2));
    block().cmd1(0x09).write(hm);
    ASSERT_TRUE(run(PAUSE_TO_WALK).done());
    EXPECT_EQ(main_obj().timer(), 1);
    EXPECT_EQ(main_obj().handler(), PAUSE_TO_WALK);
    EXPECT_EQ(block().cmd1(), 0x09);
    // 239 is the last x that walks and 240 the first that bounces. Unlike the walk, this state
    // takes no step before it tests.
    for (const int16_t x : {239, 240}) {
        SCOPED_TRACE(x);
        put_obj(hm, 3, 1, GameObj{}.handler(PAUSE_TO_WALK).parent(HEAD).timer(1));
        block().anchor_x(fix(x)).cmd0(0).cmd1(0x09).write(hm);
        hm.put8(RAM_PIECES_LEFT_A, 1);
        ASSERT_TRUE(run(PAUSE_TO_WALK).done());
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), (std::vector<uint8_t>{0x00, 0x11, 0xF2, 0x74}));
        if (x < 240) {
            // Bit 3 is cleared and bit 2 set, so 0x09 becomes 0x05 with bit 0 kept. Setting up the
            // bounces then turns bit 3 on again, which gives 0x0D at x 240.
            EXPECT_EQ(block().cmd1(), 0x05) << "the hop guns off, the stamp on";
            EXPECT_EQ(main_obj().handler(), WALK);
        } else {
            EXPECT_EQ(block().cmd1(), 0x0D) << "and on again for the bounces";
            // One kind-A piece is still left, so bit 3 is set without bit 4.
            EXPECT_EQ(block().cmd0(), 0x08);
            EXPECT_EQ(main_obj().handler(), BOUNCE);
        }
    }
}

}  // namespace
