// The posing boss's main object through its register-form rows: the idle
// state that hands every mode to the game's own dispatch, and the five
// attack chains with their bits, sounds and the pose swing.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_11F7BE.h"
#include "game/bosses/hand_coded_1/fn_12001C.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/game/objects/group_rows.h"
#include "tests/support/m68k_asm.h"

namespace {

using namespace tq_test;

constexpr uint32_t IDLE = 0x11F7BE;
constexpr uint32_t C1_OPEN = 0x11F81C, C1_ARM = 0x11F84C, C1_FIRE = 0x11F868, C1_RESTART = 0x11F884;
constexpr uint32_t C2_POSE = 0x11F8AE, C2_END = 0x11F8CA;
constexpr uint32_t C3_START = 0x11F900, C3_RAISE = 0x11F91E, C3_SWING = 0x11F94C, C3_LOWER = 0x11F9AA;
constexpr uint32_t C3_DAMAGED = 0x11F9E2;
constexpr uint32_t C4_START = 0x11FA14, C4_PODS = 0x11FA30, C4_END = 0x11FA4C, C5 = 0x11FA6E;

TEST(PosingBossRows, SixteenMainObjectRowsOfSubsystemTen) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_11F7BE, 10, true));
    std::vector<uint32_t> addrs;
    for (size_t i = 0; i < tq_rows_fn_11F7BE.row_count; i++) {
        addrs.push_back(tq_rows_fn_11F7BE.rows[i].addr);
        EXPECT_EQ(std::string(tq_rows_fn_11F7BE.rows[i].desc), "Fn " + hex(addrs.back()) + " auto");
    }
    EXPECT_EQ(addrs, (std::vector<uint32_t>{IDLE, C1_OPEN, C1_ARM, C1_FIRE, C1_RESTART, C2_POSE, C2_END, C3_START,
                                            C3_RAISE, C3_SWING, C3_LOWER, C3_DAMAGED, C4_START, C4_PODS, C4_END, C5}));
}

class Poser : public BossTest {
protected:
    static constexpr uint32_t MAIN = obj_addr(3, 1);
    Poser() {
        hm.put8(HEAD + 89, 0);  // the head has not ended its parts
        put_sound_commands(hm, {0, SOUND_BEAM_LOOP, SOUND_BEAM_LOOP + SOUND_ALT_SHIFT});
        hm.put16(RAM_RANK_WORD, 128);
    }
    native_regs_t in = entry_regs();
    RowResult run(uint32_t row, native_regs_t* want = nullptr, const StackCall& stack = StackCall{}) {
        stale_state(MAIN);
        return run_reg_row(row, MAIN, in, want, stack);
    }
    // No state before the swing sets its sub-counter +62: it starts at 0 here.
    void main(uint32_t state, GameObj o) { put_obj(hm, 3, 1, o.handler(state).parent(HEAD).anim_timer(0)); }
    GameObj main_obj() const { return obj(MAIN); }
    uint8_t pose() const { return hm.ram8(RAM_PIECES_POSE); }

    struct Step {
        uint32_t state;
        int frames;
        uint8_t cmd0, cmd1, pose;
    };
    // Runs the chain from `state` until it is back at idle: the frames spent
    // in each state and the bits and pose its change left.
    std::vector<Step> run_chain(uint32_t state) {
        std::vector<Step> steps;
        int frames = 0;
        for (int f = 0; f < 2000 && state != IDLE; f++) {
            const RowResult r = run(state);
            if (!r.done()) {
                ADD_FAILURE() << "declined at " << hex(state);
                break;
            }
            frames++;
            const uint32_t now = main_obj().handler();
            if (now != state) {
                steps.push_back({state, frames, block().cmd0(), block().cmd1(), pose()});
                state = now;
                frames = 0;
            }
        }
        return steps;
    }
};

// ---- idle ---------------------------------------------------------------------------------------------

TEST_F(Poser, IdleStaysAtMode0AndHandsEveryOtherModeToTheGamesDispatch) {
    main(IDLE, GameObj{}.timer(5));
    block().mode(0).write(hm);
    native_regs_t want;
    const RowResult r = run(IDLE, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(main_obj().handler(), IDLE);
    EXPECT_EQ(main_obj().timer(), 5);
    want.d[0] = 0;  // the mode
    want.a[1] = HEAD;
    EXPECT_TRUE(same_regs(r.regs, want));
    for (const uint8_t mode : {1, 3, 5, 6, 0xFF}) {
        block().mode(mode).write(hm);
        EXPECT_TRUE(declined_clean(run(IDLE))) << int(mode);
    }
    end_parts();
    const StackCall stack;
    const RowResult end = run(IDLE, &want, stack);
    ASSERT_TRUE(end.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
    EXPECT_EQ(below_entry_a7(hm, stack, 4),
              (std::vector<uint8_t>{uint8_t(MAIN >> 24), uint8_t(MAIN >> 16), uint8_t(MAIN >> 8), uint8_t(MAIN)}));
    want.a[1] = HEAD;
    EXPECT_TRUE(same_regs(end.regs, want));
}

// ---- the chains ---------------------------------------------------------------------------------------

TEST_F(Poser, EachChainRunsItsStatesForTheirTimesAndComesBackToIdle) {
    struct Case {
        const char* name;
        uint32_t head;
        uint8_t damaged;
        std::vector<Step> want;
    } cases[] = {
        // Chain 1 from bit 0 set, which it keeps.
        {"chain 1", C1_OPEN, 0, {{C1_OPEN, 1, 0x03, 0, 0}, {C1_ARM, 16, 0x07, 0, 0}, {C1_FIRE, 240, 0x41, 0, 0}}},
        {"chain 2", C2_POSE, 0, {{C2_POSE, 1, 0x44, 0, 0}, {C2_END, 10, 0x40, 0, 0}}},
        {"chain 3", C3_START, 0,
         // Thirty swing steps leave pose 2, which the swing's end lowers to 1.
         {{C3_START, 1, 0x04, 0x90, 0}, {C3_RAISE, 40, 0x84, 0x90, 4}, {C3_SWING, 240, 0x84, 0x90, 1},
          {C3_LOWER, 20, 0xC4, 0x80, 0}}},
        {"chain 3 damaged", C3_START, 0xFF, {{C3_START, 1, 0x05, 0x90, 0}, {C3_DAMAGED, 300, 0x45, 0x10, 0}}},
        {"chain 4", C4_START, 0, {{C4_START, 1, 0x04, 0xD0, 0}, {C4_PODS, 180, 0x04, 0x90, 0}, {C4_END, 30, 0x44, 0x90, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        main(k.head, GameObj{}.timer(1));
        const bool c3 = k.head == C3_START;
        block().cmd0(k.head == C2_POSE || c3 || k.head == C4_START ? 0x04 : k.head == C1_OPEN ? 0x01 : 0).cmd1(c3 || k.head == C4_START ? 0x90 : 0).damaged(k.damaged)
            .write(hm);
        hm.put8(RAM_PIECES_POSE, k.damaged ? 2 : 0);  // the damaged chain puts the pose down at once
        const std::vector<Step> got = run_chain(k.head);
        ASSERT_EQ(got.size(), k.want.size());
        for (size_t i = 0; i < got.size(); i++) {
            SCOPED_TRACE(hex(k.want[i].state));
            EXPECT_EQ(got[i].state, k.want[i].state);
            EXPECT_EQ(got[i].frames, k.want[i].frames);
            EXPECT_EQ(int(got[i].cmd0), int(k.want[i].cmd0));
            EXPECT_EQ(int(got[i].cmd1), int(k.want[i].cmd1));
            EXPECT_EQ(int(got[i].pose), int(k.want[i].pose));
        }
    }
}

// Each state ends its timer by its own test of the value before the
// decrement: the shared word countdown (0x8000 runs on), the count that ends
// only from exactly 1, or the signed "below 2" (0x8000 ends).
TEST_F(Poser, EachStateEndsItsTimerByItsOwnTestOfTheValueBefore) {
    enum Kind { COUNTDOWN, FROM_1, SIGNED, BELOW_2 };
    struct Case {
        uint32_t state;
        Kind kind;
    } cases[] = {
        {C1_OPEN, COUNTDOWN},  {C1_ARM, COUNTDOWN},   {C1_FIRE, COUNTDOWN}, {C1_RESTART, FROM_1}, {C2_POSE, COUNTDOWN},
        {C2_END, COUNTDOWN},   {C3_START, FROM_1},    {C3_RAISE, FROM_1},   {C3_SWING, COUNTDOWN}, {C3_LOWER, COUNTDOWN},
        {C3_DAMAGED, SIGNED},  {C4_START, BELOW_2},   {C4_PODS, BELOW_2},   {C4_END, BELOW_2},     {C5, COUNTDOWN},
    };
    for (const Case& k : cases) {
        for (const uint16_t before : {2, 1, 0, 0xFFFF, 0x8001, 0x8000}) {
            // The signed reading of "at most 1" is said only where the compare is named signed.
            if (k.kind == BELOW_2 && before == 0x8000) continue;
            SCOPED_TRACE(hex(k.state) + " from " + hex(before));
            main(k.state, GameObj{}.timer(before));
            hm.put8(RAM_PIECES_POSE, 0);
            block().cmd0(0).cmd1(0).damaged(0).write(hm);
            native_regs_t regs;
            const RowResult r = run(k.state, &regs);
            ASSERT_TRUE(r.done());
            // No register result, but for chain 5's period (its own test).
            if (k.state != C5) {
                EXPECT_TRUE(same_regs(r.regs, regs));
            }
            const bool ended = main_obj().handler() != k.state || main_obj().timer() != uint16_t(before - 1);
            const bool want = k.kind == FROM_1   ? before == 1
                              : k.kind == SIGNED ? int16_t(before) < 2
                                                 : before != 2 && before != 0x8000;
            EXPECT_EQ(ended, want);
        }
    }
}

TEST_F(Poser, EachChainsFirstStateWaitsOutItsTimer) {
    for (const uint32_t head : {C1_OPEN, C2_POSE, C3_START, C4_START}) {
        main(head, GameObj{}.timer(5));
        ASSERT_TRUE(run(head).done());
        EXPECT_EQ(main_obj().handler(), head) << hex(head);
        EXPECT_EQ(main_obj().timer(), 4) << hex(head);
    }
    // Chain 1 opens its guns with their sound, in the set in use.
    for (const uint8_t alt : {0, 1}) {
        main(C1_OPEN, GameObj{}.timer(1));
        hm.put8(RAM_SND_ALT, alt);
        const RowResult r = run(C1_OPEN);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 130 : 47)});
        EXPECT_EQ(main_obj().handler(), C1_ARM);
    }
}

TEST_F(Poser, ChainThreeRaisesThePoseTo4ThenSwingsIt4_3_2_3_4EveryEightFrames) {
    // The byte before the swing's counter word is not part of it.
    main(C3_RAISE, GameObj{}.timer(1).pos_x(0x00000055));
    hm.put8(RAM_PIECES_POSE, 0);
    std::vector<uint8_t> poses;
    std::vector<int> at;
    uint8_t last = pose();
    for (int f = 1; f <= 40 + 240; f++) {
        ASSERT_TRUE(run(main_obj().handler()).done());
        if (pose() != last) {
            poses.push_back(pose());
            at.push_back(f);
            last = pose();
        }
    }
    ASSERT_GE(poses.size(), 9u);
    EXPECT_EQ(std::vector<uint8_t>(poses.begin(), poses.begin() + 9), (std::vector<uint8_t>{1, 2, 3, 4, 3, 2, 3, 4, 3}));
    EXPECT_EQ(std::vector<int>(at.begin(), at.begin() + 9), (std::vector<int>{1, 11, 21, 31, 39, 47, 55, 63, 71}));
    EXPECT_EQ(main_obj().handler(), C3_LOWER);
    EXPECT_EQ(block().cmd0(), 0x80);
}

TEST_F(Poser, ThePoseAboveThreeStartsTheSwingDownwardWithTheWholeFlagWordCleared) {
    main(C3_RAISE, GameObj{}.timer(1).pos_x(int32_t(0xFFFF1234)));
    hm.put8(RAM_PIECES_POSE, 3);
    ASSERT_TRUE(run(C3_RAISE).done());
    EXPECT_EQ(pose(), 4);
    EXPECT_EQ(hm.ram16(MAIN + 58), 0);
    EXPECT_EQ(hm.ram16(MAIN + 60), 0x1234);
    EXPECT_EQ(main_obj().timer(), 240);
    EXPECT_EQ(main_obj().handler(), C3_SWING);
}

// The raise tests the new pose unsigned: a pose byte past 0x7F starts the
// swing as well, one that wraps to 0 raises on.
TEST_F(Poser, TheRaiseComparesTheNewPoseUnsigned) {
    struct Case {
        uint8_t pose;
        bool swings;
    } cases[] = {{2, false}, {3, true}, {0x7F, true}, {0xFE, true}, {0xFF, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.pose));
        main(C3_RAISE, GameObj{}.timer(1));
        hm.put8(RAM_PIECES_POSE, k.pose);
        ASSERT_TRUE(run(C3_RAISE).done());
        EXPECT_EQ(pose(), uint8_t(k.pose + 1));
        EXPECT_EQ(main_obj().handler(), k.swings ? C3_SWING : C3_RAISE);
        EXPECT_EQ(main_obj().timer(), k.swings ? 240 : 10);
    }
}

// A swing step every eighth frame; going down it turns at 2 or below as a
// signed byte; its end clears cmd0 bit 0 alone and lowers the pose a step.
TEST_F(Poser, TheSwingTurnsDownwardAtASignedTwoAndItsEndClearsCmd0Bit0) {
    struct Case {
        const char* name;
        int16_t ticks;
        uint8_t down, pose;
        uint16_t timer;
        uint8_t pose_after, down_after;
        int16_t ticks_after;
        uint32_t next;
        uint8_t cmd0_after;
    } cases[] = {
        {"between steps", 6, 0, 4, 50, 4, 0, 7, C3_SWING, 0x85},
        // The sub-counter is a signed word: past 0x7FFF it is below 7 again.
        {"counter past 0x7FFF", 0x7FFF, 0, 4, 50, 4, 0, int16_t(0x8000), C3_SWING, 0x85},
        {"a step down", 7, 0, 4, 50, 3, 0, 0, C3_SWING, 0x85},
        {"down to 2 turns", 7, 0, 3, 50, 2, 0xFF, 0, C3_SWING, 0x85},
        {"down past 0x80 turns", 7, 0, 0x81, 50, 0x80, 0xFF, 0, C3_SWING, 0x85},
        {"a step up", 7, 0xFF, 2, 50, 3, 0xFF, 0, C3_SWING, 0x85},
        {"up to 4 turns", 7, 0xFF, 3, 50, 4, 0, 0, C3_SWING, 0x85},
        {"the end", 0, 0, 3, 1, 2, 0, 1, C3_LOWER, 0x84},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        main(C3_SWING, GameObj{}.timer(k.timer));
        hm.put16(MAIN + 62, uint16_t(k.ticks));
        hm.put8(MAIN + 58, k.down);
        hm.put8(RAM_PIECES_POSE, k.pose);
        block().cmd0(0x85).cmd1(0x10).write(hm);
        ASSERT_TRUE(run(C3_SWING).done());
        EXPECT_EQ(int(pose()), int(k.pose_after));
        EXPECT_EQ(hm.ram8(MAIN + 58), k.down_after);
        EXPECT_EQ(int16_t(hm.ram16(MAIN + 62)), k.ticks_after);
        EXPECT_EQ(main_obj().handler(), k.next);
        EXPECT_EQ(main_obj().timer(), k.next == C3_LOWER ? 10 : k.timer - 1);
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        EXPECT_EQ(block().cmd1(), 0x10);
    }
}

// The swing written out in 68k beside the translation, over objects of unlike
// bytes: the sub-counter below, at and past its step (0x7FFF wrapping
// negative), both directions at their turns, a pose past 0x80, the word
// countdown at 2, 1, 0, 0x8000 and 0x8001, cmd0 with bit 0 among others.
// The twin keeps D0 on the stack around its countdown.
TEST_F(Poser, TheSwingAgreesWithIts68kTwin) {
    const AsmResult swing = assemble(R"(
        addq.w  #1,62(%a0)
        cmpi.w  #7,62(%a0)
        ble.s   3f
        clr.w   62(%a0)
        tst.b   58(%a0)
        bne.s   1f
        subq.b  #1,0x40B262
        cmpi.b  #2,0x40B262
        bgt.s   3f
        not.b   58(%a0)
        bra.s   3f
1:      addq.b  #1,0x40B262
        cmpi.b  #3,0x40B262
        ble.s   3f
        not.b   58(%a0)
3:      move.l  %d0,-(%sp)
        move.w  6(%a0),%d0
        subq.w  #1,6(%a0)
        subq.w  #2,%d0
        cmpi.w  #0x7FFF,%d0
        bcc.s   4f
        move.l  (%sp)+,%d0
        move.l  #0x11F94C,(%a0)
        rts
4:      move.l  (%sp)+,%d0
        andi.b  #0xFE,0x40B0EE
        subq.b  #1,0x40B262
        move.w  #10,6(%a0)
        move.l  #0x11F9AA,(%a0)
        rts
    )");
    ASSERT_TRUE(swing.ok) << swing.log;
    // Longer than the gap to the next row: it runs from a free place in ROM
    // that the row's address jumps to.
    constexpr uint32_t AT = 0x1D8000;
    hm.poke_rom_bytes(AT, swing.bytes);
    const std::vector<uint8_t> jump = jmp_to(AT);
    struct Case {
        int16_t ticks;
        uint8_t down, pose;
        uint16_t timer;
        uint8_t cmd0;
    } cases[] = {
        {6, 0, 4, 50, 0x85},       {7, 0, 4, 50, 0x85},      {7, 0, 3, 50, 0x01},    {7, 0, 0x81, 50, 0xFE},
        {7, 0xFF, 2, 50, 0x85},    {7, 0xFF, 3, 50, 0x81},   {0x7FFF, 0, 4, 50, 0x85}, {-5, 0xFF, 3, 50, 0x85},
        {7, 0, 3, 1, 0x85},        {0, 0xFF, 4, 0, 0xFF},    {0, 0, 4, 0x8000, 0x85}, {0, 0, 4, 0x8001, 0x85},
        {7, 0xFF, 3, 2, 0x01},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.ticks) + " " + std::to_string(k.down) + " pose " + std::to_string(k.pose) + " timer " +
                     hex(k.timer));
        main(C3_SWING, GameObj{}.timer(k.timer).param(0x1B2C3D4E).x(0x0A0B0C0D).y(0x01020304));
        hm.put16(MAIN + 62, uint16_t(k.ticks));
        hm.put8(MAIN + 58, k.down);
        hm.put8(MAIN + 59, 0x6D);
        hm.put16(MAIN + 60, 0x7E8F);
        hm.put8(RAM_PIECES_POSE, k.pose);
        hm.put8(RAM_PIECES_POSE + 1, 0x39);
        block().cmd0(k.cmd0).cmd1(0x5A).write(hm);
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        in.d[0] = 0x13579BDF;
        const TwinResult t = twin(C3_SWING, jump, StackCall{}, in);
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(t.native.done());
        EXPECT_TRUE(twins_agree(t, 4));
    }
}

// Chain 3's other states written out in 68k over objects of unlike bytes:
// the start with the boss damaged or not, the raise to and past pose 3 (an
// unsigned compare) and the lowering to and past 0 (a signed one), the
// damaged pause, each timer at 2, 1, 0, 0x8000 and 0x8001. The twins keep D0
// on the stack.
TEST_F(Poser, ChainThreesOtherStatesAgreeWithTheir68kTwins) {
    const char* sources[] = {
        R"(
        subq.w  #1,6(%a0)
        bne.s   9f
        tst.b   0x40B0F4
        beq.s   1f
        clr.b   0x40B262
        ori.b   #1,0x40B0EE
        move.w  #300,6(%a0)
        move.l  #0x11F9E2,(%a0)
        rts
1:      move.w  #10,6(%a0)
        move.l  #0x11F91E,(%a0)
        rts
9:      move.l  #0x11F900,(%a0)
        rts
    )",
        R"(
        move.l  #0x11F91E,(%a0)
        subq.w  #1,6(%a0)
        bne.s   9f
        addq.b  #1,0x40B262
        cmpi.b  #3,0x40B262
        bhi.s   1f
        move.w  #10,6(%a0)
        rts
1:      clr.w   58(%a0)
        ori.b   #0x80,0x40B0EE
        move.w  #240,6(%a0)
        move.l  #0x11F94C,(%a0)
9:      rts
    )",
        R"(
        move.l  %d0,-(%sp)
        move.w  6(%a0),%d0
        subq.w  #1,6(%a0)
        subq.w  #2,%d0
        cmpi.w  #0x7FFF,%d0
        movem.l (%sp)+,%d0
        bcc.s   1f
        move.l  #0x11F9AA,(%a0)
        rts
1:      tst.b   0x40B262
        bgt.s   2f
        ori.b   #0x40,0x40B0EE
        andi.b  #0xEF,0x40B0EF
        move.l  #0x11F7BE,(%a0)
        rts
2:      subq.b  #1,0x40B262
        move.w  #10,6(%a0)
        move.l  #0x11F9AA,(%a0)
        rts
    )",
        R"(
        move.l  %d0,-(%sp)
        move.w  6(%a0),%d0
        subq.w  #1,6(%a0)
        cmpi.w  #1,%d0
        movem.l (%sp)+,%d0
        bgt.s   9f
        andi.b  #0x7F,0x40B0EF
        ori.b   #0x40,0x40B0EE
        move.l  #0x11F7BE,(%a0)
        rts
9:      move.l  #0x11F9E2,(%a0)
        rts
    )",
    };
    const uint32_t rows[] = {C3_START, C3_RAISE, C3_LOWER, C3_DAMAGED};
    std::vector<std::vector<uint8_t>> jumps;
    for (uint32_t i = 0; i < 4; i++) {
        const AsmResult a = assemble(sources[i]);
        ASSERT_TRUE(a.ok) << a.log;
        const uint32_t at = 0x1D8000 + 0x100 * i;
        hm.poke_rom_bytes(at, a.bytes);
        jumps.push_back(jmp_to(at));
    }
    struct Case {
        uint16_t timer;
        uint8_t pose, damaged;
    } cases[] = {
        {2, 3, 0},    {1, 3, 0},    {1, 2, 0xFF}, {0, 0, 0},    {0x8000, 1, 0xFF}, {0x8001, 0x81, 0},
        {1, 0x7F, 0}, {1, 0xFF, 0}, {1, 0, 0xFF}, {1, 0x80, 0}, {0xFFFF, 4, 0xFF},
    };
    for (uint32_t i = 0; i < 4; i++) {
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(rows[i]) + " timer " + hex(k.timer) + " pose " + hex(k.pose) + " damaged " + hex(k.damaged));
            main(rows[i], GameObj{}.timer(k.timer).param(0x1B2C3D4E).x(0x0A0B0C0D).y(0x01020304));
            hm.put16(MAIN + 58, 0x6D5C);
            hm.put16(MAIN + 62, 0x7E8F);
            hm.put8(RAM_PIECES_POSE, k.pose);
            hm.put8(RAM_PIECES_POSE + 1, 0x39);
            block().cmd0(0x2A).cmd1(0xB5).damaged(k.damaged).write(hm);
            native_regs_t in = entry_regs();
            in.a[0] = MAIN;
            in.d[0] = 0x13579BDF;
            const TwinResult t = twin(rows[i], jumps[i], StackCall{}, in);
            ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
            EXPECT_TRUE(t.native.done());
            EXPECT_TRUE(twins_agree(t, 4));
        }
    }
}

// Chain 5 written out in 68k, its division left in D0 and its rotated period
// in D1: periods of 16, 15, 0 and past rank 384, frames on and off them and
// past 0x8000, the frame count at 0, 14, 15, 16 and 0xFF with cmd0 bit 7
// set or clear, the countdown at 2, 1, 0 and 0x8000. The twin keeps D2 on
// the stack around its countdown.
TEST_F(Poser, ChainFiveAgreesWithIts68kTwin) {
    const AsmResult chain5 = assemble(R"(
        move.l  %d2,-(%sp)
        move.w  6(%a0),%d2
        subq.w  #1,6(%a0)
        subq.w  #2,%d2
        cmpi.w  #0x7FFF,%d2
        bcs.s   1f
        move.l  (%sp)+,%d2
        move.l  #0x11F7BE,(%a0)
        rts
1:      move.l  (%sp)+,%d2
        move.l  #0x11FA6E,(%a0)
        tst.b   58(%a0)
        bne.s   3f
        move.w  #384,%d1
        sub.w   0x40887E,%d1
        andi.l  #0xFFFF,%d1
        ror.l   #4,%d1
        tst.w   %d1
        beq.s   2f
        moveq   #0,%d0
        move.w  0x408878,%d0
        divu.w  %d1,%d0
        cmpi.l  #0xFFFF,%d0
        bhi.s   4f
2:      ori.b   #0xC0,0x40B0EE
3:      cmpi.b  #15,58(%a0)
        bne.s   5f
        ori.b   #0x20,0x40B0EF
5:      addq.b  #1,58(%a0)
        btst    #7,0x40B0EE
        bne.s   4f
        clr.b   58(%a0)
4:      rts
    )");
    ASSERT_TRUE(chain5.ok) << chain5.log;
    constexpr uint32_t AT = 0x1D8000;
    hm.poke_rom_bytes(AT, chain5.bytes);
    const std::vector<uint8_t> jump = jmp_to(AT);
    struct Case {
        int16_t rank;
        uint16_t frame, timer;
        uint8_t count, cmd0;
    } cases[] = {
        {128, 32, 50, 0, 0x21},  {128, 33, 50, 0, 0x00},   {130, 0x8007, 50, 0, 0x10}, {380, 33, 50, 0, 0x02},
        {384, 7, 50, 0, 0x00},   {400, 4095, 50, 0, 0x00}, {400, 4094, 50, 0, 0x40},   {128, 33, 50, 14, 0x80},
        {128, 33, 50, 15, 0x80}, {128, 33, 50, 15, 0x41},  {128, 33, 50, 16, 0x00},   {128, 33, 50, 0xFF, 0x80},
        {128, 32, 2, 0, 0x00},   {128, 32, 1, 0, 0x00},    {128, 32, 0, 3, 0x80},      {128, 32, 0x8000, 3, 0x80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("rank " + std::to_string(k.rank) + " frame " + hex(k.frame) + " timer " + hex(k.timer) + " count " +
                     std::to_string(k.count) + " cmd0 " + hex(k.cmd0));
        main(C5, GameObj{}.timer(k.timer).param(0x1B2C3D4E).x(0x0A0B0C0D).y(0x01020304));
        hm.put8(MAIN + 58, k.count);
        hm.put8(MAIN + 59, 0x6D);
        hm.put16(MAIN + 62, 0x7E8F);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_RANK_WORD + 2, 0x4455);
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().cmd0(k.cmd0).cmd1(0x5A).cmd2(0x33).write(hm);
        native_regs_t in = entry_regs();
        in.a[0] = MAIN;
        in.d[0] = 0x13579BDF;
        in.d[1] = 0x2468ACE0;
        in.d[2] = 0x0F1E2D3C;
        const TwinResult t = twin(C5, jump, StackCall{}, in);
        ASSERT_TRUE(t.interp_returned) << "the twin stopped at " << hex(t.interp.regs.pc);
        EXPECT_TRUE(t.native.done());
        EXPECT_TRUE(twins_agree(t, 4));
    }
}

TEST_F(Poser, ChainThreeLowersThePoseAStepEveryTenFramesAndLeavesAtZero) {
    struct Case {
        int8_t pose;
        uint16_t timer;
        int8_t pose_after;
        uint32_t next;
    } cases[] = {{3, 1, 2, C3_LOWER}, {1, 1, 0, C3_LOWER}, {0, 1, 0, IDLE}, {-2, 1, -2, IDLE}, {2, 4, 2, C3_LOWER}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.pose));
        main(C3_LOWER, GameObj{}.timer(k.timer));
        hm.put8(RAM_PIECES_POSE, uint8_t(k.pose));
        block().cmd0(0).cmd1(0x30).write(hm);
        ASSERT_TRUE(run(C3_LOWER).done());
        EXPECT_EQ(int8_t(pose()), k.pose_after);
        EXPECT_EQ(main_obj().handler(), k.next);
        if (k.next == IDLE) {
            EXPECT_EQ(block().cmd0(), 0x40);
            EXPECT_EQ(block().cmd1(), 0x20);
        } else {
            EXPECT_EQ(main_obj().timer(), k.timer == 1 ? 10 : k.timer - 1);
        }
    }
}

// The stop of chain 1: from a timer of exactly 1 it stops the guns' sound
// (in the set in use) and goes idle; from 0 it waits in the restart state,
// which plays the sound again and stops command 0.
TEST_F(Poser, ChainOneStopsItsSoundOrRestartsAndStopsCommandZero) {
    for (const uint8_t alt : {0, 1}) {
        SCOPED_TRACE(int(alt));
        const uint8_t code = alt ? 130 : 47;
        hm.put8(RAM_SND_ALT, alt);
        hm.put8(RAM_SND_CHANNELS + 0, 0);
        hm.put8(RAM_SND_CHANNELS + (code & 0x7F), code);
        main(C1_FIRE, GameObj{}.timer(1));
        block().cmd0(0x26).write(hm);
        const StackCall stack;
        const RowResult r = run(C1_FIRE, nullptr, stack);
        ASSERT_TRUE(r.done());
        // The channel's byte holds the command that started it.
        EXPECT_EQ(r.sound_msgs, (std::vector<std::vector<uint8_t>>{{4, 0x86, code, 0}, {3, 0x82, code}}));
        EXPECT_EQ(below_entry_a7(hm, stack, 2), (std::vector<uint8_t>{0, code}));
        EXPECT_EQ(block().cmd0(), 0x60);
        EXPECT_EQ(main_obj().timer(), 10);
        EXPECT_EQ(main_obj().handler(), IDLE);
    }
    hm.put8(RAM_SND_ALT, 0);
    main(C1_FIRE, GameObj{}.timer(0));
    block().cmd0(0x26).write(hm);
    RowResult r = run(C1_FIRE);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.sound_msgs.empty());
    EXPECT_EQ(block().cmd0(), 0x24);
    EXPECT_EQ(main_obj().timer(), 40);
    EXPECT_EQ(main_obj().handler(), C1_RESTART);

    for (const uint16_t t : {40, 0}) {
        main(C1_RESTART, GameObj{}.timer(t));
        r = run(C1_RESTART);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty()) << t;
        EXPECT_EQ(main_obj().timer(), uint16_t(t - 1));
        EXPECT_EQ(main_obj().handler(), C1_RESTART);
    }
    hm.put8(RAM_SND_CHANNELS + 0, 0x55);
    block().cmd0(0x25).write(hm);  // bit 0 beside the one the restart clears
    main(C1_RESTART, GameObj{}.timer(1));
    const StackCall stack;
    r = run(C1_RESTART, nullptr, stack);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.sound_msgs, (std::vector<std::vector<uint8_t>>{{3, 0x81, 47}, {4, 0x86, 47, 47}, {4, 0x86, 0x55, 0},
                                                              {3, 0x82, 0x55}}))
        << "command 0's channel is stopped, not the guns'";
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 47), 47);
    EXPECT_EQ(below_entry_a7(hm, stack, 6), (std::vector<uint8_t>{0x00, 0x11, 0xF8, 0x9A, 0x00, 47}));
    EXPECT_EQ(block().cmd0(), 0x07);
    EXPECT_EQ(main_obj().timer(), 10);
    EXPECT_EQ(main_obj().handler(), IDLE);
}

// Chain 5 starts the attack animation (bits 7 and 6) on the frames of a
// rank-scaled period; fifteen frames in it sends a drone; once the weapon
// body has cleared bit 7 the count starts over.
TEST_F(Poser, ChainFiveStartsTheAttackOnItsPeriodAndSendsADroneAtFrame15) {
    struct Case {
        const char* name;
        int16_t rank;
        uint16_t frame;
        uint8_t count, cmd0;
        uint8_t count_after, cmd0_after, cmd1_after;
        bool divides;
    } cases[] = {
        {"due", 128, 32, 0, 0x21, 1, 0xE1, 0x00, true},
        // The frame word and the period 384 - rank are unsigned.
        {"frame past 0x8000", 130, 0x8007, 0, 0x00, 1, 0xC0, 0x00, true},
        {"rank past 384", 400, 4095, 0, 0x00, 1, 0xC0, 0x00, true},
        {"not due", 128, 33, 0, 0x00, 0, 0x00, 0x00, true},
        {"period 0", 380, 33, 0, 0x00, 1, 0xC0, 0x00, false},
        {"rank 130", 130, 30, 0, 0x00, 1, 0xC0, 0x00, true},
        {"running", 128, 33, 5, 0x80, 6, 0x80, 0x00, false},
        {"drone", 128, 33, 15, 0x80, 16, 0x80, 0x20, false},
        {"attack over", 128, 33, 9, 0x00, 0, 0x00, 0x00, false},
        {"attack over at 15", 128, 33, 15, 0x00, 0, 0x00, 0x20, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        main(C5, GameObj{}.timer(50));
        hm.put8(MAIN + 58, k.count);
        hm.put8(MAIN + 59, 0x6B);  // the count is a byte
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().cmd0(k.cmd0).cmd1(0).write(hm);
        native_regs_t want;
        const RowResult r = run(C5, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(MAIN + 58), k.count_after);
        EXPECT_EQ(hm.ram8(MAIN + 59), 0x6B);
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        EXPECT_EQ(block().cmd1(), k.cmd1_after);
        EXPECT_EQ(main_obj().timer(), 49);
        EXPECT_EQ(main_obj().handler(), C5);
        if (k.count == 0) {
            const uint32_t left = uint16_t(384 - k.rank);
            want.d[1] = left >> 4 | left << 28;
            if (k.divides) {
                const uint16_t p = uint16_t(left >> 4);
                want.d[0] = uint32_t(k.frame % p) << 16 | k.frame / p;
            }
        }
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    main(C5, GameObj{}.timer(1));
    ASSERT_TRUE(run(C5).done());
    EXPECT_EQ(main_obj().handler(), IDLE);
}

}  // namespace
