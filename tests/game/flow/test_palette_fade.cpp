// The palette fade runner and its ramp routines through their rows: the
// start states, the step cycle over the script with the ramps each step
// starts, the waits, the zone-over end, and the register-form ramps with
// their results and the stack they leave.
#include "game/core/palette.h"
#include "game/core/tasks.h"
#include "game/flow/obj_118CF6.h"
#include "tests/game/objects/effect_fixture.h"

namespace {

using namespace tq_test;

// This start row is entered with the object's address in a0 rather than through run_obj, and it is
// the start that installs FADE_SCRIPT_C.
constexpr uint32_t START_REGS = 0x118D2E;
// These six addresses serve twice: as the longs a fade script is made of, and as rows called
// directly with their arguments in registers.
constexpr uint32_t BLACK_TO_P = 0x118E0C, P_TO_FLASH = 0x118E20, FLASH_TO_P = 0x118E34, P_TO_BLACK = 0x118E48;
constexpr uint32_t P_TO_Q = 0x118E5C, Q_TO_P = 0x118E72;
constexpr uint32_t ARGS = 0x1D0000;                  // argument record in ROM
constexpr uint32_t PAL_P = 0x1D1000, PAL_Q = 0x1D2000;  // colour blocks with distinct colours
// ARG_FIRST counts colours, so it moves the P address and the palette offset by 4 bytes each: 3
// gives PAL_P + 12 and 0x0A00 + 12 = 0x0A0C. The other block of a ramp is still read from its
// colour 0.
constexpr uint16_t ARG_OFFSET = 0x0A00, ARG_FIRST = 3, ARG_COUNT = 2;
// The script address is a long at +58 and the step index a word directly after it at +62.
constexpr uint32_t SCRIPT_OF_OBJ = 58, STEP_OF_OBJ = 62;

// A slot header is three words: colour count, frames, palette offset. A count of 0 marks the slot
// free, which is why tests clear or fill only that word to control where the next ramp lands.
uint32_t slot_addr(uint32_t s) { return PAL_RAMPS + 6 * s; }

class PaletteFade : public EffectTest {
protected:
    const uint32_t obj = obj_addr(3, 4);

    PaletteFade() {
        // Every colour long names its block and index, so a ramp from the
        // wrong block or from colour 0 instead of colour k shows in the states.
        for (uint32_t i = 0; i < 40; i++) {
            // The top byte of a colour long stays 0 and the lower three are its channels. Over 40
            // entries no channel carries into its neighbour, and the largest run used, 33 colours
            // from index 3, ends at index 35.
            hm.poke_rom32(PAL_FIXED + 4 * i, 0x00010203 + 0x10000 * i);
            hm.poke_rom32(ROM_FLASH_COLOURS + 4 * i, 0x00F0E0D0 - 0x10101 * i);
            hm.poke_rom32(PAL_P + 4 * i, 0x00204060 + 0x010101 * i);
            hm.poke_rom32(PAL_Q + 4 * i, 0x00806040 + 0x020000 * i);
        }
    }

    // The record is packed without padding: delay word at +0, P address at +2, palette offset at
    // +6, first colour at +8, frames at +10, count at +12, Q address at +14. The long at +2 means
    // fields must be written at these exact offsets.
    void put_args(uint16_t delay, int16_t frames, uint16_t count = ARG_COUNT) {
        hm.poke_rom16(ARGS, delay);
        hm.poke_rom32(ARGS + 2, PAL_P);
        hm.poke_rom16(ARGS + 6, ARG_OFFSET);
        hm.poke_rom16(ARGS + 8, ARG_FIRST);
        hm.poke_rom16(ARGS + 10, uint16_t(frames));
        hm.poke_rom16(ARGS + 12, count);
        hm.poke_rom32(ARGS + 14, PAL_Q);
    }
    // Entries go in as consecutive longs. The runner wraps after four, so a script needs four
    // entries to be fully defined.
    void put_script(uint32_t at, std::initializer_list<uint32_t> steps) {
        for (uint32_t s : steps) {
            hm.poke_rom32(at, s);
            at += 4;
        }
    }
    // A runner between steps: the record already past its delay word.
    void put_runner(uint32_t state, uint16_t wait, uint16_t step, uint32_t script = FADE_SCRIPT_A) {
        // The param is ARGS + 2 because a start state consumes the delay word and leaves the
        // pointer on the P address. Passing ARGS here would shift every field the runner reads by
        // one word.
        put_obj(hm, 3, 4, GameObj().handler(state).timer(wait).param(ARGS + 2));
        hm.put32(obj + SCRIPT_OF_OBJ, script);
        hm.put16(obj + STEP_OF_OBJ, step);
    }
    GameObj rec() const { return GameObj::at(hm, obj); }

    // The colour states a ramp of `count` colours from `from` to `to` over
    // `frames` should leave: 8.8 start words and their per-frame steps.
    void expect_ramp(uint32_t slot, uint32_t from, uint32_t to, uint16_t offset, int16_t frames, uint16_t count) {
        EXPECT_EQ(hm.ram16(slot_addr(slot)), count) << "slot " << slot;
        EXPECT_EQ(hm.ram16(slot_addr(slot) + 2), uint16_t(frames)) << "slot " << slot;
        EXPECT_EQ(hm.ram16(slot_addr(slot) + 4), offset) << "slot " << slot;
        for (uint32_t i = 0; i < count; i++) {
            // Each colour state is 12 bytes: three current words, then three step words. At 384
            // bytes per slot that leaves room for exactly 32 colours.
            const uint32_t st = PAL_RAMP_COLOURS + 384 * slot + 12 * i;
            for (uint32_t ch = 0; ch < 3; ch++) {
                const int a = hm.rom.at(from + 4 * i + 1 + ch), b = hm.rom.at(to + 4 * i + 1 + ch);
                EXPECT_EQ(hm.ram16(st + 2 * ch), uint16_t(a * 256)) << "slot " << slot << " colour " << i;
                // The division truncates toward zero and the result is kept as a word. From P
                // colour 3 to Q colour 0 over 16 frames, the first channel goes 0x23 to 0x80: 93 *
                // 256 / 16 = 1488. The third goes 0x63 to 0x40: -35 * 256 / 16 = -560, stored as
                // 0xFDD0.
                EXPECT_EQ(hm.ram16(st + 6 + 2 * ch), uint16_t((b - a) * 256 / frames))
                    << "slot " << slot << " colour " << i << " channel " << ch;
            }
        }
    }
};

TEST_F(PaletteFade, StartsPickTheirScriptAndWaitTheDelay) {
    struct Case {
        uint32_t row;
        uint32_t script;
    };
    const Case cases[] = {{FADE_STATE_START_A, FADE_SCRIPT_A}, {FADE_STATE_START_B, FADE_SCRIPT_B}, {FADE_STATE_START_D, FADE_SCRIPT_D}};
    put_args(0x0123, 16);
    for (const Case& k : cases) {
        // The timer starts at 0x7777 so that a start which fails to load the delay from the record
        // cannot pass.
        put_obj(hm, 3, 4, GameObj().handler(k.row).timer(0x7777).param(ARGS));
        ASSERT_TRUE(run_obj(k.row, obj).done()) << hex(k.row);
        EXPECT_EQ(hm.ram32(obj + SCRIPT_OF_OBJ), k.script) << hex(k.row);
        EXPECT_EQ(rec().param(), ARGS + 2);
        EXPECT_EQ(rec().timer(), 0x0123);
        EXPECT_EQ(rec().handler(), FADE_STATE_RUNNER_FIRST);
    }
}

TEST_F(PaletteFade, RegisterFormStartLeavesTheDelayAndTheRecordInRegisters) {
    put_args(0x8005, 16);
    put_obj(hm, 3, 4, GameObj().handler(START_REGS).param(ARGS));
    native_regs_t regs = entry_regs();
    regs.a[0] = obj;
    const StackCall stack;
    const RowResult r = call_row(START_REGS, stack, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(stack, regs);
    // Only the low word of d0 takes the delay; the upper half keeps the caller's value. The top
    // bit of 0x8005 is set, so a sign-extended load would show up as 0xFFFF in that half.
    want.d[0] = (regs.d[0] & 0xFFFF0000) | 0x8005;
    want.a[1] = ARGS + 2;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(obj + SCRIPT_OF_OBJ), FADE_SCRIPT_C);
    EXPECT_EQ(rec().timer(), 0x8005);
    EXPECT_EQ(rec().handler(), FADE_STATE_RUNNER_FIRST);
    // The start may write only inside the object's own 128 bytes, so no ramp slot is touched
    // before the first step.
    EXPECT_TRUE(writes_only(r, {{obj, obj + 127}}));
}

TEST_F(PaletteFade, FirstStepFiresOnceTheDelayRunsOut) {
    struct Case {
        uint16_t delay;
        int frames_until_step;
    };
    // The decremented word is tested as signed: 0x8001 becomes negative and
    // fires at once, while 0x8000 wraps to a long positive wait (no step in
    // the ten frames tried).
    const Case cases[] = {{0, 1}, {1, 1}, {2, 2}, {5, 5}, {0x8001, 1}, {0x8000, 0}};
    put_args(0, 16);
    put_script(FADE_SCRIPT_A, {P_TO_Q, P_TO_Q, P_TO_Q, P_TO_Q});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.delay);
        // Freeing the slots for each case makes the ramp land in slot 0 again; otherwise it would
        // take the next free one.
        for (uint32_t s = 0; s < 16; s++) hm.put16(slot_addr(s), 0);
        // The step word is preset to 2, so ending at 1 proves that the first-step row ignores it
        // and starts from entry 0.
        put_runner(FADE_STATE_RUNNER_FIRST, k.delay, 2);
        int frames = 0;
        while (rec().handler() == FADE_STATE_RUNNER_FIRST && frames < 10) {
            ASSERT_TRUE(run_obj(FADE_STATE_RUNNER_FIRST, obj).done());
            frames++;
        }
        if (k.frames_until_step == 0) {
            EXPECT_EQ(rec().handler(), FADE_STATE_RUNNER_FIRST);
            // Ten decrements from 0x8000 leave 0x7FF6, still positive, so the runner keeps
            // waiting.
            EXPECT_EQ(rec().timer(), 0x8000 - 10);
            EXPECT_EQ(hm.ram16(slot_addr(0)), 0);
            continue;
        }
        EXPECT_EQ(frames, k.frames_until_step);
        EXPECT_EQ(hm.ram16(obj + STEP_OF_OBJ), 1) << "the first step restarts the script";
        // After a step the timer is reloaded with the ramp's frame count, so the next step comes
        // due when this ramp's length has passed.
        EXPECT_EQ(rec().timer(), 16);
        expect_ramp(0, PAL_P + 4 * ARG_FIRST, PAL_Q, ARG_OFFSET + 4 * ARG_FIRST, 16, ARG_COUNT);
    }
}

TEST_F(PaletteFade, StepsCycleThroughTheScriptEveryRampLength) {
    put_args(0, 3);
    // Five of the six ramps, in an order that shows a skipped or repeated step.
    put_script(FADE_SCRIPT_B, {FLASH_TO_P, Q_TO_P, P_TO_BLACK, BLACK_TO_P});
    put_runner(FADE_STATE_RUNNER_FIRST, 1, 0x5555, FADE_SCRIPT_B);
    const uint32_t p = PAL_P + 4 * ARG_FIRST;
    const uint16_t offset = ARG_OFFSET + 4 * ARG_FIRST;
    struct Expect {
        uint32_t from, to;
    };
    // The fifth row repeats the first because the index wraps from 3 to 0 after the four script
    // entries.
    const Expect steps[] = {{ROM_FLASH_COLOURS, p}, {PAL_Q, p}, {p, PAL_FIXED}, {PAL_FIXED, p},
                            {ROM_FLASH_COLOURS, p}};
    uint32_t state = FADE_STATE_RUNNER_FIRST;
    ASSERT_TRUE(run_obj(state, obj).done());
    for (uint32_t i = 0; i < std::size(steps); i++) {
        // A step on the first frame, then two frames of waiting.
        expect_ramp(i, steps[i].from, steps[i].to, offset, 3, ARG_COUNT);
        EXPECT_EQ(hm.ram16(obj + STEP_OF_OBJ), (i + 1) % 4);
        EXPECT_EQ(rec().handler(), FADE_STATE_RUNNER_NEXT);
        state = FADE_STATE_RUNNER_NEXT;
        for (int w = 0; w < 2; w++) {
            ASSERT_TRUE(run_obj(state, obj).done());
            EXPECT_EQ(hm.ram16(slot_addr(i + 1)), 0) << "no ramp while waiting, step " << i;
        }
        // With 3 frames the timer goes 3, 2, 1 over the two waits and reaches 0 on this run, which
        // fires the next step. The run after the last row starts one more ramp that is not
        // checked.
        ASSERT_TRUE(run_obj(state, obj).done());
    }
}

TEST_F(PaletteFade, ZoneOverNeedsBothFlagBits) {
    struct Case {
        uint8_t flags;
        bool ends;
    };
    // The end needs both 0x08 and 0x10; either alone lets the fade go on, and other bits do not
    // prevent it.
    const Case cases[] = {{0x08, false}, {0x10, false}, {0x18, true}, {0xFF, true}};
    put_args(0, 8);
    put_script(FADE_SCRIPT_A, {P_TO_Q, Q_TO_P, P_TO_Q, Q_TO_P});
    for (const Case& k : cases) {
        // Distinct nonzero counts show that the end clears all sixteen slots, and that a
        // continuing fade leaves each one as it was.
        for (uint32_t s = 0; s < 16; s++) hm.put16(slot_addr(s), uint16_t(s + 1));
        hm.put16(PAL_ANIM_LEFT, 9);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        // A wait of 4 means no step is due, so the ending cases show the flags are checked during
        // a wait too. A fade that continues just counts down to 3.
        put_runner(FADE_STATE_RUNNER_NEXT, 4, 1);
        const RowResult r = run_obj(FADE_STATE_RUNNER_NEXT, obj);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 3, 4), k.ends) << int(k.flags);
        for (uint32_t s = 0; s < 16; s++) EXPECT_EQ(hm.ram16(slot_addr(s)), k.ends ? 0 : s + 1) << s;
        EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), k.ends ? 0 : 9);
        if (!k.ends) {
            EXPECT_EQ(rec().timer(), 3);
        }
    }
}

TEST_F(PaletteFade, AStepOutsideTheSixRampsDeclinesUntouched) {
    put_args(0, 8);
    struct Case {
        uint32_t row;
        uint16_t step;
        uint32_t bad_entry;  // the script entry the step reads
    };
    // The later-step row indexes by +62; the first-step row always reads entry 0.
    const Case cases[] = {{FADE_STATE_RUNNER_FIRST, 2, 0}, {FADE_STATE_RUNNER_NEXT, 2, 2}, {FADE_STATE_RUNNER_NEXT, 3, 3}};
    for (const Case& k : cases) {
        put_script(FADE_SCRIPT_A, {P_TO_Q, P_TO_Q, P_TO_Q, P_TO_Q});
        // This value lies two bytes past BLACK_TO_P and equals none of the six routine addresses,
        // so the step must be declined rather than rounded to a neighbour.
        hm.poke_rom32(FADE_SCRIPT_A + 4 * k.bad_entry, 0x118E0E);
        put_runner(k.row, 1, k.step);
        EXPECT_TRUE(declined_clean(run_obj(k.row, obj))) << hex(k.row) << " step " << k.step;
    }
    // A waiting runner never looks at the script.
    put_runner(FADE_STATE_RUNNER_NEXT, 3, 3);
    EXPECT_TRUE(run_obj(FADE_STATE_RUNNER_NEXT, obj).done());
}

// The later-step row takes its step word signed: 0xFFFF reads the long just
// before the script, and the step after it is 0.
TEST_F(PaletteFade, AStepWordWithItsTopBitSetIndexesBeforeTheScript) {
    put_args(0, 5);
    // Only the long before the script is Q_TO_P; entries 0 to 3 all hold P_TO_FLASH, so a masked
    // or clamped index would produce a visibly different ramp.
    put_script(FADE_SCRIPT_A - 4, {Q_TO_P, P_TO_FLASH, P_TO_FLASH, P_TO_FLASH, P_TO_FLASH});
    put_runner(FADE_STATE_RUNNER_NEXT, 1, 0xFFFF);
    ASSERT_TRUE(run_obj(FADE_STATE_RUNNER_NEXT, obj).done());
    expect_ramp(0, PAL_Q, PAL_P + 4 * ARG_FIRST, ARG_OFFSET + 4 * ARG_FIRST, 5, ARG_COUNT);
    EXPECT_EQ(hm.ram16(obj + STEP_OF_OBJ), 0);
    EXPECT_EQ(rec().timer(), 5);
}

TEST_F(PaletteFade, AStepThatStartsNoRampStillAdvances) {
    put_script(FADE_SCRIPT_A, {P_TO_Q, P_TO_Q, P_TO_Q, P_TO_Q});
    struct Case {
        const char* what;
        int16_t frames;
        uint16_t count;
        bool full;
    };
    const Case cases[] = {{"count 0", 6, 0, false}, {"frames 0", 0, 2, false}, {"frames negative", -2, 2, false},
                          {"all slots busy", 6, 2, true}};
    for (const Case& k : cases) {
        put_args(0, k.frames, k.count);
        for (uint32_t s = 0; s < 16; s++) {
            hm.put16(slot_addr(s), k.full ? 1 : 0);
            // The stale 0x4444 tells apart a slot that was picked and then abandoned from one that
            // was never picked, as when all sixteen are busy.
            hm.put16(slot_addr(s) + 2, 0x4444);
        }
        put_runner(FADE_STATE_RUNNER_NEXT, 0, 1);
        ASSERT_TRUE(run_obj(FADE_STATE_RUNNER_NEXT, obj).done()) << k.what;
        EXPECT_EQ(hm.ram16(slot_addr(0)), k.full ? 1 : 0) << k.what;
        // The frames word is written before the checks that fail.
        EXPECT_EQ(hm.ram16(slot_addr(0) + 2), k.full ? 0x4444 : uint16_t(k.frames)) << k.what;
        EXPECT_EQ(hm.ram16(obj + STEP_OF_OBJ), 2) << k.what;
        // The timer takes the frame count even when no ramp started, so -2 is stored as 0xFFFE.
        EXPECT_EQ(rec().timer(), uint16_t(k.frames)) << k.what;
        EXPECT_EQ(rec().handler(), FADE_STATE_RUNNER_NEXT);
    }
}

TEST_F(PaletteFade, RampRoutinesRampBetweenTheirBlocksAndReportTheSlot) {
    struct Case {
        uint32_t row;
        uint32_t from, to;
        uint32_t ret;
    };
    // The ret column is an address inside the routine itself, expected as the lowest long of the
    // stack area checked below.
    const Case cases[] = {
        {BLACK_TO_P, PAL_FIXED, PAL_P, 0x118E1C}, {P_TO_FLASH, PAL_P, ROM_FLASH_COLOURS, 0x118E30},
        {FLASH_TO_P, ROM_FLASH_COLOURS, PAL_P, 0x118E44}, {P_TO_BLACK, PAL_P, PAL_FIXED, 0x118E58},
        {P_TO_Q, PAL_P, PAL_Q, 0x118E6A},                {Q_TO_P, PAL_Q, PAL_P, 0x118E80},
    };
    for (const Case& k : cases) {
        // Two busy slots before the free one, so the slot found is the third.
        for (uint32_t s = 0; s < 16; s++) hm.put16(slot_addr(s), s < 2 ? 1 : 0);
        native_regs_t regs = entry_regs();
        regs.d[0] = PAL_P;
        // The upper half of d1 is junk on purpose: the slot must receive only 0x0C40, while the
        // stack must show the whole long.
        regs.d[1] = 0xABCD0C40;
        regs.d[2] = 0x00000007;
        regs.d[3] = 0x00000003;
        regs.d[4] = PAL_Q;
        const StackCall stack;
        const RowResult r = call_row(k.row, stack, regs);
        ASSERT_TRUE(r.done()) << hex(k.row);
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        native_regs_t want = returned_regs(stack, regs);
        // The result is the address of the slot header, here PAL_RAMPS + 12, not its index.
        want.d[0] = slot_addr(2);
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(k.row);
        expect_ramp(2, k.from, k.to, 0x0C40, 7, 3);
        const uint32_t ret = k.ret, from = k.from, to = k.to;
        // The six longs below the entry stack pointer read upward as return address, source,
        // target, offset, frames and count. The stack grows downward, so the count was pushed
        // first.
        EXPECT_EQ(below_entry_a7(hm, stack, 24),
                  (std::vector<uint8_t>{uint8_t(ret >> 24), uint8_t(ret >> 16), uint8_t(ret >> 8), uint8_t(ret),
                                        uint8_t(from >> 24), uint8_t(from >> 16), uint8_t(from >> 8), uint8_t(from),
                                        uint8_t(to >> 24), uint8_t(to >> 16), uint8_t(to >> 8), uint8_t(to),
                                        0xAB, 0xCD, 0x0C, 0x40, 0, 0, 0, 7, 0, 0, 0, 3}))
            << hex(k.row);
    }
}

TEST_F(PaletteFade, RampRoutinesReportNoRampAsAllOnes) {
    struct Case {
        const char* what;
        uint32_t frames, count;
        bool full;
    };
    // Frames and count are judged by their low words: 0x0001FFF0 is positive as a long but -16 as
    // a word, and 0x00050000 has a count of 0.
    const Case cases[] = {{"frames 0", 0, 3, false},
                          {"frames negative as a word", 0x0001FFF0, 3, false},
                          {"count 0", 7, 0x00050000, false},
                          {"all slots busy", 7, 3, true}};
    for (const Case& k : cases) {
        for (uint32_t s = 0; s < 16; s++) hm.put16(slot_addr(s), k.full ? 1 : 0);
        native_regs_t regs = entry_regs();
        regs.d[0] = PAL_P;
        regs.d[1] = 0x0800;
        regs.d[2] = k.frames;
        regs.d[3] = k.count;
        const StackCall stack;
        const RowResult r = call_row(P_TO_FLASH, stack, regs);
        ASSERT_TRUE(r.done()) << k.what;
        native_regs_t want = returned_regs(stack, regs);
        want.d[0] = 0xFFFFFFFF;
        EXPECT_TRUE(same_regs(r.regs, want)) << k.what;
        // The count word stays 0 after a rejected ramp, so the slot remains free for the next one.
        EXPECT_EQ(hm.ram16(slot_addr(0)), k.full ? 1 : 0) << k.what;
    }
}

// A ramp of more colours than a slot holds, from the fade's record or from
// the registers, declines the whole frame; 32 still ramp.
TEST_F(PaletteFade, ARampPastThirtyTwoColoursDeclines) {
    put_script(FADE_SCRIPT_A, {P_TO_Q, P_TO_Q, P_TO_Q, P_TO_Q});
    for (const uint16_t count : {uint16_t(32), uint16_t(33)}) {
        SCOPED_TRACE(count);
        for (uint32_t s = 0; s < 16; s++) hm.put16(slot_addr(s), 0);
        put_args(0, 6, count);
        put_runner(FADE_STATE_RUNNER_NEXT, 0, 1);
        const RowResult step = run_obj(FADE_STATE_RUNNER_NEXT, obj);
        native_regs_t regs = entry_regs();
        regs.d[0] = PAL_P;
        regs.d[1] = 0x0800;
        regs.d[2] = 7;
        regs.d[3] = count;
        regs.d[4] = PAL_Q;
        const RowResult routine = call_row(P_TO_Q, StackCall{}, regs);
        if (count > 32) {
            EXPECT_TRUE(declined_clean(step));
            EXPECT_TRUE(declined_clean(routine));
        } else {
            EXPECT_TRUE(step.done());
            EXPECT_TRUE(routine.done());
            EXPECT_EQ(hm.ram16(slot_addr(0)), 32);
            // The runner's step took slot 0 first, so the direct call finds slot 1; the order of
            // the two calls decides which slot each ramp gets.
            EXPECT_EQ(hm.ram16(slot_addr(1)), 32);
        }
    }
}

}  // namespace
