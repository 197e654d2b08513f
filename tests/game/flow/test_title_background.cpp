// The title background task through its rows, and the intro program's
// native test and frame: entry registers, the intro's start and frames, the
// banner's set-up and sweep, its end into the kernel.
#include <algorithm>
#include <string>

#include "game/core/hw.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/flow/flow_ram.h"
#include "game/flow/linefx_176390.h"
#include "game/flow/seg_0B8404.h"
#include "game/flow/seg_0B935A.h"
#include "native/tq_game_ram.h"
#include "native/tq_wrappers.h"
#include "tests/support/game_records.h"
#include "tests/support/game_views.h"
#include "tests/game/objects/effect_fixture.h"
#include "title_fixture.h"

namespace {

using namespace title_test;


// Intro routines.
constexpr uint32_t NOT_NATIVE = 0x0BB572;
// A START routine runs for one frame and leaves its follow-up as the current program:
// PR_IDLE_START leads to PR_IDLE and PR_PULSE_START to PR_PULSE, and those two then keep
// themselves. The program-step test below checks this chain.
constexpr uint32_t PR_IDLE_START = 0x0B934E, PR_IDLE = 0x0B9358, PR_PULSE_START = 0x0B984A, PR_PULSE = 0x0B9854;
// The step that 0x0B9948 leads to. It has no native form, so the support tests use it as a current
// program that must make the frame decline.
constexpr uint32_t PR_DEPTH_NEXT = 0x0B9964;

// Fixture for the task's rows. A test sets the phase, the three list cursors and the done word in
// the hand machine's RAM, calls a row or background_frame directly, then reads registers and RAM
// back. The phase word and the cursors carry state from one row to the next, so a test that starts
// in the middle of the task has to set them itself.
class TitleBackground : public GameTest {
protected:
    // Sets up what the rows read from the kernel: a stack top for each task slot, an empty object
    // pool, and slot 2 as the running task. The active mask is 0x6, bits 1 and 2, so bit 4 is
    // clear until the entry row starts task 4.
    TitleBackground() {
        title_rom(hm, 0);
        rom_sine(hm);
        for (uint32_t n = 0; n < TASK_SLOTS; n++) hm.poke_rom32(KERN_STACK_TOPS + 4 * n, task_stack_top(n));
        pool_all_free(hm);
        hm.put16(KERN_CUR_SLOT, 2);
        hm.put32(KERN_ACTIVE, 1u << 1 | 1u << 2);
    }

    // The first argument is the long a resumed row finds at A7. For most rows that is the kernel
    // return address 0x001E48. For the row after the entry's sleep it is the frame count 5, and
    // the return address then goes in as the long below it.
    StackCall task_stack(uint32_t top, uint32_t below = 0) {
        StackCall s;
        s.return_address = top;
        s.dword(below);
        return s;
    }

    // Intro lists in RAM-free form: the cursors point at lists placed in ROM.
    void cursors(uint32_t events, uint32_t programs, uint32_t program, uint32_t brightness) {
        // Event and program entries are six bytes, a time word and a routine long, while
        // brightness entries are four, a time word and a level word. A cursor therefore moves by 6
        // or by 4 for an entry taken, which is how the tests count consumed entries.
        hm.put32(INTRO_EVENT_AT, events);
        hm.put32(RAM_BG_CURSOR, programs);
        hm.put32(RAM_BG_PROGRAM, program);
        hm.put32(INTRO_BRIGHT_AT, brightness);
    }
};

// ---- entry and ramps ----------------------------------------------------------------------

TEST_F(TitleBackground, WaitPointsReturnThemselvesAndOtherPointsOfTheRangeAreNone) {
    // These are the seven addresses at which the other rows leave PC. The row that does the next
    // piece of work lies two bytes further on, for example 0x0B938A after 0x0B9388. A wait point
    // itself must hand the registers back with PC on itself and write nothing.
    for (uint32_t pc : {0x0B9388u, 0x0B93E4u, 0x0B9496u, 0x0B956Au, 0x0B958Au, 0x0B9630u, 0x0B967Eu}) {
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(pc, in);
        ASSERT_TRUE(r.done()) << hex(pc);
        native_regs_t want = in;
        want.pc = pc;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(pc);
        EXPECT_TRUE(r.ram.empty()) << hex(pc);
    }
    // Near misses: two bytes past the entry, one byte past a wait point, a point inside the range
    // with no row, and one byte past the last row. Both the segment's own dispatcher and the
    // general one must answer 0xFFFFFFFF instead of settling on a neighbouring row.
    for (uint32_t pc : {0x0B935Cu, 0x0B9389u, 0x0B9500u, 0x0B9681u}) {
        native_regs_t regs = entry_regs();
        EXPECT_EQ(Seg_0B935A(&ctx, &regs, pc), 0xFFFFFFFFu) << hex(pc);
        EXPECT_EQ(Seg_Run(&ctx, &regs, pc), 0xFFFFFFFFu) << hex(pc);
    }
}

TEST_F(TitleBackground, EntryStartsTask4AndTheStreamAndSleepsFiveFrames) {
    hm.put32(KERN_ACTIVE, 1u << 1);
    // A value other than 0, so that the zero checked at the end has to come from the entry row.
    hm.put16(RAM_BG_PHASE, 77);
    hm.put32(RAM_BG_PROGRAM, 0x0B9A5A);  // the phase is a word: the program after it stays
    hm.poke_rom32(PAL_BANK_TABLE_B + 4, 2);  // the first stream's last record: A2 ends past three
    const StackCall stack = task_stack(0x001E48);
    const native_regs_t in = entry_regs();
    const RowResult r = call_row(0x0B935A, stack, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = in;
    // The 2 poked into the bank table is the index of the last record, so records 0, 1 and 2 are
    // walked. At six bytes each this leaves A2 18 bytes past the start.
    want.a[2] = BANK_B_RECORDS + 3 * 6;
    want.d[2] = (in.d[2] & 0xFFFF0000) | 0xFFFF;
    // The low word is read from RAM after the row has run, so D0 is compared with the memory as
    // the row left it, not as it was on entry.
    want.d[0] = 0x00180000 | hm.ram16(0x6247FE);
    want.d[1] = 0x0000FFFF;  // the stream count 10 in the low word, then the set-up's 0xFFFF
    want.d[3] = 0x0000FFFF;
    want.a[0] = 0x005C38;
    want.a[1] = 0x621000;
    want.a[7] = stack.entry_a7() - 4;
    want.pc = 0x0B9388;
    EXPECT_TRUE(same_regs(r.regs, want));
    // The sleep pushes its frame count as a long, which is why A7 is expected four bytes lower.
    // The next test begins with this same 5 on its stack.
    EXPECT_EQ(hm.ram32(r.regs.a[7]), 5u);
    EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 0);
    EXPECT_EQ(hm.ram32(RAM_BG_PROGRAM), 0x0B9A5Au);
    EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), STREAM_B7);
    EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), STREAM_B7_COUNT + 1);
    EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 1);
    EXPECT_TRUE(hm.ram32(KERN_ACTIVE) & 1u << 4);
    EXPECT_EQ(task_context(hm, 4).pc, 0x010488u);
}

TEST_F(TitleBackground, RampsLeaveTheSoundCallsTracesBelowTheStack) {
    // Fills each source with 32 distinct words. The start depends on the address, 0x4D28 for
    // 0x026940 and 0x7404 for 0x0BA026, and 0x0421 adds 1 at bits 0, 5 and 10. A ramp queued with
    // the wrong source or a shifted index then gives different colours.
    for (uint32_t src : {0x0BA026u, 0x026940u})
        rom_words(hm, src, 32, [src](uint32_t i) { return uint16_t((src >> 3) + 0x0421 * i); });
    const StackCall stack = task_stack(5, 0x001E48);
    const native_regs_t in = entry_regs();
    const RowResult r = call_row(0x0B938A, stack, in);
    ASSERT_TRUE(r.done());
    // A slot reads as its number, the colour count, the frame count and the palette offset. The
    // order in the list also fixes which of the two ramps was queued first.
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 150, 0x880}, {1, 32, 150, 0x1000}}));
    EXPECT_EQ(r.regs.d[0], 0x4019B6u) << "the second ramp's slot";
    // The row drops the sleep's count, so A7 ends four bytes above where it was on entry, pointing
    // at the kernel return address.
    const uint32_t a7 = stack.entry_a7() + 4;
    EXPECT_EQ(r.regs.a[7], a7);
    // The sound call had pushed its argument word, 66, at A7 - 2 and then its return address at A7
    // - 6. Both are popped again, but the bytes stay in memory below the stack pointer, and the
    // native row has to leave the same ones.
    EXPECT_EQ(hm.ram16(a7 - 2), 66);
    EXPECT_EQ(hm.ram32(a7 - 6), 0x0B93E0u);
    EXPECT_EQ(r.regs.pc, 0x0B93E4u);
    // Both ramps climb from the fixed block to their own colours, which differ.
    std::vector<RampColour> colours;
    for (uint32_t slot : {0u, 1u})
        for (uint32_t i = 0; i < 32; i++) colours.push_back(ramp_colour(hm, slot, i));
    // The slots are emptied so that the reference ramps land in slots 0 and 1 again. Without this
    // the loop below would compare the row's ramps with themselves.
    for (uint32_t a = PAL_RAMPS; a < PAL_RAMPS + 6 * PAL_RAMP_SLOTS; a += 2) hm.put16(a, 0);
    Pal_QueueRamp(&ctx, PAL_FIXED, 0x0BA026, 0x880, 150, 32);
    Pal_QueueRamp(&ctx, PAL_FIXED, 0x026940, 0x1000, 150, 32);
    for (uint32_t slot : {0u, 1u})
        for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(ramp_colour(hm, slot, i), colours[32 * slot + i]) << slot << " " << i;
}

// ---- intro ------------------------------------------------------------------------------------

TEST_F(TitleBackground, IntroStartDeclinesBeforeWritingWhenItsFirstFrameIsNotNative) {
    // The first event is native and due as well. A start that ran events one at a time would
    // already have spawned an object before meeting the second, so declining cleanly shows that
    // the due events are examined before anything is written.
    rom_timed_longs(hm, INTRO_EVENTS, {{0, INTRO_EV_0B9E80}, {0, NOT_NATIVE}, {NEVER, 0}});
    rom_timed_longs(hm, INTRO_PROGRAMS, {{0, PR_IDLE_START}, {NEVER, 0}});
    EXPECT_TRUE(declined_clean(call_row(0x0B93E6, task_stack(0x001E48))));
}

TEST_F(TitleBackground, IntroStartSetsUpTheLinesAndListsAndRunsTheFirstFrame) {
    // The first two events are due at phase 0. The third, at time 3, has no native form, but it is
    // not due yet and so must not make the start decline.
    rom_timed_longs(hm, INTRO_EVENTS, {{0, INTRO_EV_0B9E80}, {0, INTRO_EV_0B9F9C}, {3, NOT_NATIVE}, {NEVER, 0}});
    rom_timed_words(hm, INTRO_BRIGHTNESS, {{0, 5}, {1, 8}, {NEVER, 0}});
    rom_timed_longs(hm, INTRO_PROGRAMS, {{0, PR_IDLE_START}, {NEVER, 0}});
    hm.put16(INTRO_DONE, 0x5555);
    hm.put32(RAM_PF2_VEL_X, 0x5A5A5A5A);  // the sky event clears playfield 2's x velocity
    rom_one_cell_map(hm, 0x9098E, 0xD0000004);
    const StackCall stack = task_stack(0x001E48);
    const native_regs_t in = entry_regs();
    const RowResult r = call_row(0x0B93E6, stack, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x0B9496u);
    EXPECT_EQ(hm.ram16(INTRO_DONE), 0);
    for (uint32_t pf = 0; pf < 4; pf++) {
        EXPECT_EQ(line_word(hm, HW_LINE_PRIO_PF1 + 0x200 * pf, 0), 0x300C - 2 * pf) << pf;
        EXPECT_EQ(line_word(hm, HW_LINE_PRIO_PF1 + 0x200 * pf, 231), 0x300C - 2 * pf) << pf;
    }
    // Taking away 255 lowers the high byte by 1 and raises the low byte by 1. Level 5 turns 0x7FF7
    // into 0x7AFC.
    EXPECT_EQ(line_word(hm, HW_LINE_BLEND, 231), 0x7FF7 - 255 * 5) << "the first brightness step";
    EXPECT_EQ(hm.ram32(INTRO_BRIGHT_AT), INTRO_BRIGHTNESS + 4);
    // Two event entries of six bytes are consumed, which leaves the cursor on the one due at time
    // 3. The brightness cursor moves by one entry of four bytes, since the entry for time 1 is not
    // due.
    EXPECT_EQ(hm.ram32(INTRO_EVENT_AT), INTRO_EVENTS + 12);
    EXPECT_EQ(hm.ram32(RAM_BG_CURSOR), INTRO_PROGRAMS + 6);
    EXPECT_EQ(hm.ram32(RAM_BG_PROGRAM), PR_IDLE);
    // The events in list order: the first object's parent is its event routine.
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).handler(), 0x0BD248u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).parent(), INTRO_EV_0B9E80);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 1)).handler(), 0x0BB654u);
    // The second event gives its object the address of playfield 2's x velocity as parent, not its
    // own routine. It also stores the object's address in INTRO_OBJECT, from which event 0x0BA010
    // later frees it.
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 1)).parent(), RAM_PF2_VEL_X);
    EXPECT_EQ(hm.ram32(INTRO_OBJECT), obj_addr(0, 1));
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_X), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF2_VEL_Y), 0x8000u);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x26D40, 0x1400}}));
    EXPECT_EQ(hm.ram32(0x611058), 0xD0000004u);
    // Registers: the program step's A0, the last event's D1, D7 of the
    // scroll reset, D0 from the scroll step (no parallax layer).
    EXPECT_EQ(r.regs.a[0], PR_IDLE_START);
    EXPECT_EQ(r.regs.d[1], 0x8000u) << "the sky event's, after the brightness step's 8";
    EXPECT_EQ(r.regs.d[7] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(r.regs.d[0], hm.ram32(RAM_PF4_VEL_Y));
    EXPECT_EQ(r.regs.a[7], stack.entry_a7());
}

TEST_F(TitleBackground, AFrameRunsEveryDueEventInOrderButOneBrightnessAndOneProgramEntry) {
    constexpr uint32_t EV = 0x0BE600, PR = 0x0BE640, BR = 0x0BE680;
    // At phase 3 the events at times 2, 2 and 3 are due and the one at 9 is not, so the cursor
    // ends 18 bytes on. Two program entries and two brightness entries are due too, but a frame
    // takes one from either list and leaves the other for the next frame.
    rom_timed_longs(hm, EV, {{2, INTRO_EV_0B9E80}, {2, INTRO_EV_0B9EE4}, {3, INTRO_EV_0B9F2A}, {9, NOT_NATIVE}});
    rom_timed_longs(hm, PR, {{1, PR_IDLE_START}, {2, PR_PULSE_START}, {NEVER, 0}});
    rom_timed_words(hm, BR, {{1, 2}, {2, 4}, {NEVER, 0}});
    cursors(EV, PR, INTRO_PR_0B9B84, BR);
    hm.put16(RAM_BG_PHASE, 3);
    ASSERT_EQ(background_supported(&ctx, 3, false), 1);
    native_regs_t regs = entry_regs();
    // A frame goes through brightness, events, program and scroll step in that order. The
    // registers show it: an event's D1 replaces the brightness step's, the program's address
    // replaces an event's A0, and a running scroll script's step replaces the program's.
    // Reordering the steps would change the final registers.
    const RowResult r = capture([&] { ASSERT_EQ(background_frame(&ctx, &regs), 0); });
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).handler(), 0x0BD248u);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 1)).handler(), 0x0BD47Eu);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 2)).handler(), 0x0BD8C0u);
    EXPECT_EQ(hm.ram32(INTRO_EVENT_AT), EV + 18);
    EXPECT_EQ(hm.ram32(INTRO_BRIGHT_AT), BR + 4);
    EXPECT_EQ(line_word(hm, HW_LINE_BLEND, 0), 0x7FF7 - 255 * 2);
    EXPECT_EQ(hm.ram32(RAM_BG_CURSOR), PR + 6);
    // The due entry replaces INTRO_PR_0B9B84 before the program step runs. PR_IDLE_START is
    // therefore what runs this frame, and it leaves PR_IDLE behind.
    EXPECT_EQ(hm.ram32(RAM_BG_PROGRAM), PR_IDLE);
    // Each pair is the first and last address of a range the frame may touch. A write outside
    // these five ranges fails the test, so a step that gains a new side effect needs its range
    // added here.
    EXPECT_TRUE(writes_only(r, {{RAM_BG_PHASE, 0x40BBDD}, {RAM_SCROLL_PREV, 0x40C297}, {RAM_PF_SCROLL, 0x402277}, {OBJ_FREE_BITS, 0x41FFFF},
                               {HW_LINE_BLEND, 0x6263FF}}));
}

// ---- intro events and the scroll step's registers ----------------------------------------

class IntroFrame : public TitleBackground {
protected:
    // The lists lie 0x100 bytes apart. With six-byte entries, that is room for 42 events or
    // programs before a list would run into its neighbour.
    static constexpr uint32_t EV = 0x0BE600, PR = 0x0BE700, BR = 0x0BE800;

    // One frame at phase 0 with these events due and the idle program.
    RowResult frame(std::vector<Timed> events, native_regs_t* regs) {
        // The end mark is added here, so callers pass just the events they want to run. The
        // program and brightness lists are left empty, which makes the remaining changes of a
        // frame those of the events and the scroll step. Layer flags and the scroll script stop
        // are the caller's to set.
        events.push_back({NEVER, 0});
        rom_timed_longs(hm, EV, events);
        rom_timed_longs(hm, PR, {{NEVER, 0}});
        rom_timed_words(hm, BR, {{NEVER, 0}});
        cursors(EV, PR, PR_IDLE, BR);
        hm.put16(RAM_BG_PHASE, 0);
        EXPECT_EQ(background_supported(&ctx, 0, false), 1);
        return capture([&] { EXPECT_EQ(background_frame(&ctx, regs), 0); });
    }
};

TEST_F(IntroFrame, Event0B9BCCDrawsTheFloorBlocksAndSetsTheLayersBeforeTheScrollStep) {
    rom_one_cell_map(hm, 0x67590, 0xD0000001);
    rom_one_cell_map(hm, 0x6766A, 0xD0000002);
    rom_one_cell_map(hm, 0x90956, 0xD0000003);
    // Both the parallax bit 0x02 and the streaming bit 0x04 are set in all four flag bytes.
    // Streaming would normally make the frame unsupported, yet frame() expects support, because
    // this event clears the flags before the scroll step reads them.
    hm.put32(RAM_LAYER_FLAGS, 0x06060606);
    // The scroll reset loads zone 0's first velocities (y = 0x8123 << 4); the event clears them.
    hm.put16(RAM_ZONE, 0);
    // Gives zone 0 velocities that are not zero. The zeros checked after the frame then have to
    // come from the event, not from an empty velocity table.
    hm.poke_rom32(0x16ABCE, 0x0BEA00);
    hm.poke_rom32(0x0BEA00, 0x5A5A5A5A);
    hm.poke_rom16(0x0BEA04, 0x8123);
    native_regs_t regs = entry_regs();
    frame({{0, 0x0B9BCC}}, &regs);
    // The range stops short of playfield 3's y velocity, because from there on the event stores
    // values of its own, checked further down.
    for (uint32_t a = RAM_SCROLL_VEL; a < RAM_PF3_VEL_Y; a += 4) EXPECT_EQ(hm.ram32(a), 0u) << hex(a);
    // Two block maps alternate over four rows of blocks. Each is drawn at four places 32 bytes
    // apart in a row, which makes 16 draws.
    for (uint32_t j = 0; j < 4; j++) {
        EXPECT_EQ(hm.ram32(HW_PF4 + 32 * j), 0xD0000001u) << j;
        EXPECT_EQ(hm.ram32(0x613400 + 32 * j), 0xD0000002u) << j;
        EXPECT_EQ(hm.ram32(0x613800 + 32 * j), 0xD0000001u) << j;
        EXPECT_EQ(hm.ram32(0x613C00 + 32 * j), 0xD0000002u) << j;
    }
    EXPECT_EQ(hm.ram32(0x612218), 0xD0000003u);
    EXPECT_EQ(hm.ram32(RAM_LAYER_FLAGS), 0u);
    EXPECT_EQ(hm.ram16(RAM_SCROLL_SCRIPT_STOP), 0xFFFF);
    EXPECT_EQ(hm.ram32(RAM_PF3_VEL_Y), 0x3000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_X), 0x0C00u);
    EXPECT_EQ(hm.ram32(RAM_PF4_VEL_Y), 0x1800u);
    // The event's playfield-3 position, then one scroll step of its own y velocity.
    EXPECT_EQ(hm.ram32(RAM_PF3_POS_Y), 0xFFCA0000u + 0x3000);
    // D1 still holds the position as the event wrote it, 0xFFCA0000, while RAM already holds
    // 0xFFCA3000. The difference is the scroll step's one addition of the velocity, so the event
    // must have run first.
    EXPECT_EQ(regs.d[1], 0xFFCA0000u);
    EXPECT_EQ(regs.a[1], RAM_PF3_SCROLL_Y);
    EXPECT_EQ(regs.d[0], 0x1800u) << "the scroll step's D0";
}

TEST_F(IntroFrame, Event0BA0A6ShadesTwoLayersAndDrawsAndUploadsItsTables) {
    const uint32_t maps[] = {0x6D7C4, 0x6DC7E, 0x6DA3E, 0x6D846, 0x6DD04, 0x6DB04,
                             0x6D8F2, 0x6DD6C, 0x6DA3E, 0x6D8F2, 0x6DDC2, 0x6DB04};
    // Each map's single cell carries the map's own address, so a cell read back later tells which
    // map was drawn there.
    for (uint32_t m : maps) rom_one_cell_map(hm, m, 0xE0000000 | m);
    for (uint32_t line = 0; line < 256; line++) hm.put16(HW_LINE_ROWSEL_PF4 + 2 * line, 0x5A5A);
    hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);  // no scroll script
    // The event stops playfields 2 and 4; playfield 3 keeps its velocity.
    for (uint32_t a = RAM_PF2_VEL_X; a < 0x40C244; a += 4) hm.put32(a, 0x1000 + a);
    for (uint32_t a : {RAM_PF4_POS_Y, RAM_PF4_SCROLL_Y}) hm.put32(a, 0x5A5A5A5A);
    native_regs_t regs = entry_regs();
    frame({{0, 0x0BA0A6}}, &regs);
    for (uint32_t a = RAM_PF2_VEL_X; a < 0x40C244; a += 4)
        EXPECT_EQ(hm.ram32(a), a == RAM_PF3_VEL_X || a == RAM_PF3_VEL_Y ? 0x1000 + a : 0u) << hex(a);
    for (uint32_t line : {0u, 231u}) {
        EXPECT_EQ(line_word(hm, HW_LINE_PRIO_PF2, line), 0x3007) << line;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 2 * line), 0x003F) << line;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF4 + 2 * line), 0x003F) << line;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF4 + 2 * line), 0x5A00) << line;
    }
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF4 + 2 * 232), 0x5A5A);
    EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 3) << "the second shade's mode";
    EXPECT_EQ(hm.ram32(RAM_PF2_POS_X), 0x00800000u);
    EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_Y), 0xFF400000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_POS_X), 0x00800000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_POS_Y), 0u);
    EXPECT_EQ(hm.ram32(RAM_PF4_SCROLL_X), 0x00800000u);
    EXPECT_EQ(hm.ram32(RAM_PF4_SCROLL_Y), 0u);
    // The blocks go down a column of three and then on to the next column. Index 0 lands at
    // 0x613000, 1 at 0x613400, 2 at 0x613800 and 3 at 0x613020, so a row is 0x400 bytes and a
    // column 0x20.
    for (uint32_t i = 0; i < 12; i++)
        EXPECT_EQ(hm.ram32(((i / 3) + (i % 3) * 32 + 0x30980) << 5), 0xE0000000 | maps[i]) << i;
    // An upload reads as colour count, source and palette offset, and the list order is checked
    // too. In all twelve the source is 0x20B40 above the offset, for example 0x22040 - 0x1500,
    // which is a quick check when a line is edited.
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x22040, 0x1500},
                                                        {32, 0x22740, 0x1C00},
                                                        {32, 0x22340, 0x1800},
                                                        {32, 0x226C0, 0x1B80},
                                                        {32, 0x22640, 0x1B00},
                                                        {32, 0x224C0, 0x1980},
                                                        {32, 0x220C0, 0x1580},
                                                        {32, 0x219C0, 0x0E80},
                                                        {32, 0x223C0, 0x1880},
                                                        {32, 0x21940, 0x0E00},
                                                        {32, 0x22840, 0x1D00},
                                                        {32, 0x22240, 0x1700}}));
    EXPECT_EQ(regs.a[0], PR_IDLE) << "the program step's";
    EXPECT_EQ(regs.a[1], RAM_PF4_SCROLL_Y) << "past playfield 4's shadow x";
}

// The event's two ramps are exactly those the palette code queues for its
// sources, offsets and 96 frames; the colours differ at every end.
TEST_F(IntroFrame, Event0B9F4AStartsTwoRampsOfNinetySixFrames) {
    for (uint32_t src : {0x026940u, 0x0267C0u, 0x0BA026u, 0x020340u})
        rom_words(hm, src, 32, [src](uint32_t i) { return uint16_t((src >> 3) + 0x0421 * i); });
    hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);  // no scroll script
    native_regs_t regs = entry_regs();
    frame({{0, 0x0B9F4A}}, &regs);
    const std::vector<RampSlot> slots = ramp_slots(hm);
    EXPECT_EQ(slots, (std::vector<RampSlot>{{0, 32, 96, 0x1000}, {1, 32, 96, 0x880}}));
    std::vector<RampColour> colours;
    for (uint32_t slot : {0u, 1u})
        for (uint32_t i = 0; i < 32; i++) colours.push_back(ramp_colour(hm, slot, i));

    for (uint32_t a = PAL_RAMPS; a < PAL_RAMPS + 6 * PAL_RAMP_SLOTS; a += 2) hm.put16(a, 0);
    Pal_QueueRamp(&ctx, 0x026940, 0x0267C0, 0x1000, 96, 32);
    Pal_QueueRamp(&ctx, 0x0BA026, 0x020340, 0x880, 96, 32);
    // The slots are compared first because the colour loop only means something if the reference
    // ramps took the same two slots as the event's.
    ASSERT_EQ(ramp_slots(hm), slots);
    for (uint32_t slot : {0u, 1u})
        for (uint32_t i = 0; i < 32; i++) EXPECT_EQ(ramp_colour(hm, slot, i), colours[32 * slot + i]) << slot << " " << i;
}

// The shade on its own: the flat range down to 231, the whole phase long
// cleared, the mode set, the row table at the line offset returned.
TEST_F(TitleBackground, GradientShadeFlattensDownToLine231AndClearsTheWholePhase) {
    hm.put16(RAM_LINE_OFFSET, 4);  // the line offset, in bytes
    for (uint32_t line = 0; line < 260; line++) {
        hm.put16(HW_LINE_ROWSCROLL_PF2 + 2 * line, 0xA5A5);
        hm.put16(HW_LINE_ZOOM_PF2 + 2 * line, 0xA5A5);
    }
    hm.put32(RAM_LINEFX_PHASE, 0x12345678);
    EXPECT_EQ(gradient_shade(&ctx, HW_LINE_ROWSCROLL_PF2, HW_LINE_ZOOM_PF2, 240, 5), HW_LINE_ROWSCROLL_PF2 + 4);
    for (uint32_t line : {231u, 240u}) {
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 4 + 2 * line), 0x003F) << line;
        // The zoom is a byte write. The high byte becomes 0 and the low byte keeps its 0xA5.
        EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF2 + 4 + 2 * line), 0x00A5) << line;
    }
    for (uint32_t line : {230u, 241u}) {
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF2 + 4 + 2 * line), 0xA5A5) << line;
        EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF2 + 4 + 2 * line), 0xA5A5) << line;
    }
    EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0u);
    EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 5);
}

TEST_F(IntroFrame, TypewriterStartsItsStreamAndObjectOnTheStreamList) {
    native_regs_t regs = entry_regs();
    frame({{0, 0x0B9E58}}, &regs);
    EXPECT_EQ(hm.ram32(PAL_ANIM_PTR), STREAM_A5);
    EXPECT_EQ(hm.ram16(PAL_ANIM_LEFT), STREAM_A5_COUNT + 1);
    EXPECT_EQ(hm.ram16(PAL_ANIM_SELECT), 0);
    const GameObj o = GameObj::at(hm, obj_addr(0, 0));
    EXPECT_EQ(o.handler(), 0x0BE248u);
    // Unlike the spawning events tested next, this one passes a parent that is not its own
    // routine, and it passes a parameter as well.
    EXPECT_EQ(o.parent(), 0x016890u);
    EXPECT_EQ(o.param(), 0x0BE534u);
}

// The spawning events start their objects in group 0 alone, each with the event
// routine as its parent and no parameter; some clear a layer or start a ramp first.
TEST_F(IntroFrame, SpawningEventsStartTheirObjectsUnderTheEventRoutine) {
    // One event with what it should leave behind. The handlers in states are listed in spawn
    // order, so entry i is expected in slot i of group 0.
    struct Case {
        uint32_t event;
        std::vector<uint32_t> states;
        uint32_t cleared;  // a layer long the event clears, or 0
        std::vector<RampSlot> ramps;
    };
    const Case cases[] = {
        {0x0BB530, {0x0BB572}, 0, {{0, 32, 75, 0x6B80}}},
        {0x0B9E80, {0x0BD248}, 0, {}},
        {0x0B9EA0, {0x0BD282, 0x0BD398}, 0x61C100, {}},
        {0x0B9EE4, {0x0BD47E}, 0, {}},
        {0x0B9F04, {0x0BD630}, 0x613100, {}},
        {0x0B9F2A, {0x0BD8C0}, 0, {}},
    };
    hm.poke_rom32(0x00190E, 0x00112233);
    hm.poke_rom32(0x01E080, 0x00AABBCC);  // the ramp's first target colour
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.event));
        // Runs each event twice, the second time with group 0 full. No object can start then, but
        // the layer long must still be cleared and the ramp still queued, and nothing may spill
        // into group 1.
        for (bool group_full : {false, true}) {
            pool_all_free(hm);
            for (uint32_t a = PAL_RAMPS; a < PAL_RAMPS + 6 * PAL_RAMP_SLOTS; a += 2) hm.put16(a, 0);
            if (group_full)
                for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) put_obj(hm, 0, slot, GameObj().handler(0x0BC3EC));
            for (uint32_t a : {0x61C100u, 0x613100u}) hm.put32(a, 0x12345678);
            hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);  // no scroll script
            native_regs_t regs = entry_regs();
            frame({{0, c.event}}, &regs);
            for (uint32_t a : {0x61C100u, 0x613100u}) EXPECT_EQ(hm.ram32(a), a == c.cleared ? 0u : 0x12345678u) << hex(a);
            EXPECT_EQ(ramp_slots(hm), c.ramps);
            if (!c.ramps.empty()) {
                EXPECT_EQ(ramp_colour(hm, 0, 0).r, 0x1100) << "from black";
                // The colour byte sits in the high half of the word, so red climbs from 0x1100 to
                // 0xAA00. That is 39168 over 75 frames, a step of 522 once the fraction is
                // dropped.
                EXPECT_EQ(ramp_colour(hm, 0, 0).step_r, int16_t((0xAA00 - 0x1100) / 75));
            }
            for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) EXPECT_TRUE(obj_is_free(hm, 1, slot)) << slot;
            if (group_full) continue;
            for (uint32_t i = 0; i < c.states.size(); i++) {
                const GameObj o = GameObj::at(hm, obj_addr(0, i));
                EXPECT_EQ(o.handler(), c.states[i]) << i;
                EXPECT_EQ(o.parent(), c.event) << i;
                EXPECT_EQ(o.param(), 0u) << i;
            }
            // The slot after the last expected object must still be free, so an extra spawn fails
            // as well.
            EXPECT_TRUE(obj_is_free(hm, 0, uint32_t(c.states.size())));
        }
    }
}

TEST_F(IntroFrame, Event0BA010FreesTheObjectOf0B9F9C) {
    // Slot 3 is used rather than the first one, so the event can find the object only through
    // INTRO_OBJECT.
    const uint32_t obj = put_obj(hm, 0, 3, GameObj{});
    hm.put32(INTRO_OBJECT, obj);
    hm.put32(HW_PF2, 0x12345678);
    native_regs_t regs = entry_regs();
    frame({{0, 0x0BA010}}, &regs);
    EXPECT_TRUE(obj_is_free(hm, 0, 3));
    EXPECT_EQ(hm.ram32(HW_PF2), 0u);
}

// One frame of one program routine: the phase it runs at, the routine it leaves in RAM and the
// ramps it queues.
struct ProgramCase {
    uint32_t program;
    int16_t t;
    uint32_t next;
    std::vector<RampSlot> ramps;
    std::vector<bool> from_colour;  // per ramp: whether it starts from the pulse colours, not black
};

TEST_F(IntroFrame, ProgramStepsPulseTheColoursAndLeadToTheirNextStep) {
    constexpr uint32_t PR_DEPTH = 0x0B9948;
    // The pulse colours are made non-zero, so a ramp's first colour tells its direction: zero in
    // all three parts means it starts from black.
    for (uint32_t colours : {0x026D94u, 0x026DA4u}) hm.poke_rom32(colours, 0x0FFF0FFF);
    // At phase 128 both ramps start from their colours. At 64 the four-colour ramp starts from
    // black instead, while the six-colour one again starts from its colours. At 32 and at 352,
    // which is 96 past 256, only the six-colour ramp is queued, from black, for 16 and 31 frames.
    // Phase 63 falls between the marks and queues nothing.
    const ProgramCase cases[] = {
        {PR_IDLE_START, 0, PR_IDLE, {}, {}},
        {PR_PULSE_START, 0, PR_PULSE, {}, {}},
        {PR_PULSE, 128, PR_PULSE, {{0, 4, 63, 0x1454}, {1, 6, 31, 0x1464}}, {true, true}},
        {PR_PULSE, 32, PR_PULSE, {{0, 6, 16, 0x1464}}, {false}},
        {PR_PULSE, 64, PR_PULSE, {{0, 4, 63, 0x1454}, {1, 6, 31, 0x1464}}, {false, true}},
        {PR_PULSE, 96 + 256, PR_PULSE, {{0, 6, 31, 0x1464}}, {false}},
        {PR_PULSE, 63, PR_PULSE, {}, {}},
        {PR_DEPTH, 0, PR_DEPTH_NEXT, {}, {}},
        {INTRO_PR_0B9B7A, 0, INTRO_PR_0B9B84, {}, {}},
        {INTRO_PR_0B9B84, 0, INTRO_PR_0B9B84, {}, {}},
    };
    for (const ProgramCase& pc : cases) {
        SCOPED_TRACE(hex(pc.program) + " at " + std::to_string(pc.t));
        for (uint32_t a = PAL_RAMPS; a < PAL_RAMPS + 6 * PAL_RAMP_SLOTS; a += 2) hm.put16(a, 0);
        hm.put32(RAM_PF3_SCROLL_Y, 0x00123456);  // playfield 3's y scroll
        hm.put32(INTRO_DEPTH, 0);
        hm.put32(RAM_SCROLL_VEL, 0x11111111);  // the scroll velocity
        hm.put32(RAM_SCROLL_VEL_Y, 0x22222222);
        // The lists and cursors are set by hand here because frame() would force phase 0 and the
        // idle program.
        rom_timed_longs(hm, EV, {{NEVER, 0}});
        rom_timed_longs(hm, PR, {{NEVER, 0}});
        rom_timed_words(hm, BR, {{NEVER, 0}});
        cursors(EV, PR, pc.program, BR);
        hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
        hm.put16(RAM_BG_PHASE, uint16_t(pc.t));
        native_regs_t regs = entry_regs();
        capture([&] { EXPECT_EQ(background_frame(&ctx, &regs), 0); });
        EXPECT_EQ(hm.ram32(RAM_BG_PROGRAM), pc.next);
        EXPECT_EQ(ramp_slots(hm), pc.ramps);
        for (size_t i = 0; i < pc.from_colour.size(); i++) {
            const RampColour first = ramp_colour(hm, uint32_t(i), 0);
            EXPECT_EQ((first.r | first.g | first.b) != 0, pc.from_colour[i]) << i;
        }
        // The depth is playfield 3's y scroll taken from 0x7FFFFF, here 0x7FFFFF - 0x123456 =
        // 0x6DCBA9. The other steps must leave the long at 0.
        EXPECT_EQ(hm.ram32(INTRO_DEPTH), pc.program == PR_DEPTH ? 0x7FFFFFu - 0x00123456 : 0u);
        // Only the hold step stops the scroll, leaving A1 on the shadow's y.
        const bool hold = pc.program == INTRO_PR_0B9B84;
        EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL), hold ? 0u : 0x11111111u);
        EXPECT_EQ(hm.ram32(RAM_SCROLL_VEL_Y), hold ? 0u : 0x22222222u);
        EXPECT_EQ(regs.a[1], hold ? RAM_PF1_SCROLL_Y : entry_regs().a[1]);
    }
}

// One brightness entry a frame, due from its time on (signed); the level's
// low four bits, capped at 8, darken every blend word.
TEST_F(IntroFrame, BrightnessStepTakesTheLevelsLowBitsCappedAt8) {
    struct Case {
        int16_t time, t;
        uint16_t level;
        bool due;
        uint16_t v;
    };
    // Level 9 and level 15 both give 8, and 0x13 gives 3 since the bits above the low four are
    // dropped. Times are compared as signed words: -1 is due at phase 0, -32768 is due at phase
    // -7, and 1 is not due at 0.
    const Case cases[] = {
        {0, 0, 0, true, 0},       {0, 0, 8, true, 8},     {0, 0, 9, true, 8},    {0, 0, 15, true, 8},
        {0, 0, 0x13, true, 3},    {0, 0, 0x8007, true, 7}, {-1, 0, 4, true, 4},  {1, 0, 4, false, 0},
        {-32768, -7, 4, true, 4}, {3, 3, 6, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.time) + " at " + std::to_string(c.t) + " level " + std::to_string(c.level));
        rom_timed_longs(hm, EV, {{NEVER, 0}});
        rom_timed_longs(hm, PR, {{NEVER, 0}});
        rom_timed_words(hm, BR, {{c.time, c.level}, {NEVER, 0}});
        cursors(EV, PR, PR_IDLE, BR);
        hm.put32(RAM_LAYER_FLAGS, 0);
        hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
        hm.put16(RAM_BG_PHASE, uint16_t(c.t));
        for (uint32_t line : {0u, 231u}) hm.put16(HW_LINE_BLEND + 2 * line, 0x1234);
        native_regs_t regs = entry_regs();
        regs.d[1] = 0xABCD5555;
        capture([&] { EXPECT_EQ(background_frame(&ctx, &regs), 0); });
        // At the cap the word is 0x7FF7 - 255 * 8 = 0x77FF. The low byte is then full, so a ninth
        // step would carry into the high byte.
        for (uint32_t line : {0u, 231u})
            EXPECT_EQ(line_word(hm, HW_LINE_BLEND, line), c.due ? 0x7FF7 - 255 * c.v : 0x1234) << line;
        EXPECT_EQ(hm.ram32(INTRO_BRIGHT_AT), c.due ? BR + 4 : BR);
        // A due step leaves 8 in D1's low word whatever the level was, even for level 0, and keeps
        // the high word. When nothing is due D1 is untouched.
        EXPECT_EQ(regs.d[1], c.due ? 0xABCD0008u : 0xABCD5555u);
    }
}

struct ScrollRegs {
    uint32_t flags;
    uint32_t d0, d1;
};

TEST_F(IntroFrame, ScrollStepLeavesTheLastParallaxLayersRegisters) {
    // Stage y velocity 0x00012345 (>> 8: 0x123); playfield 4's y factor 0x00034500.
    const ScrollRegs cases[] = {
        {0x00000000, 0x00034500, 0xABCDEF01},
        {0x00020000, 0x00034500, 0x00000123},
        {0x00000002, uint32_t(0x0345 * 0x0123), 0x00000123},
    };
    for (const ScrollRegs& sc : cases) {
        SCOPED_TRACE(hex(sc.flags));
        hm.put32(RAM_LAYER_FLAGS, sc.flags);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00012345);
        hm.put32(RAM_PF4_VEL_Y, 0x00034500);
        hm.put16(RAM_SCROLL_SCRIPT_STOP, 0xFFFF);
        native_regs_t regs = entry_regs();
        regs.d[1] = 0xABCDEF01;
        frame({}, &regs);
        EXPECT_EQ(regs.d[0], sc.d0);
        EXPECT_EQ(regs.d[1], sc.d1);
    }
    // A running script (any stop word but 0xFFFF) whose countdown reached 0
    // leaves its step in A0.
    for (uint16_t stop : {0x0000, 0x8001}) {
        hm.put32(RAM_LAYER_FLAGS, 0);
        hm.put16(RAM_SCROLL_SCRIPT_STOP, stop);
        // The step counts down before it tests, so a 1 here reaches 0 within this frame and the
        // script's current step is read.
        hm.put16(RAM_SCROLL_SCRIPT_COUNTDOWN, 1);
        hm.put32(RAM_SCROLL_SCRIPT, 0x16AC00);
        native_regs_t regs = entry_regs();
        frame({}, &regs);
        EXPECT_EQ(regs.a[0], 0x16AC00u) << hex(stop);
    }
}

// One question to background_supported: the two lists, the program and flags in RAM, the phase,
// and the answer, 1 for a frame that can run natively and 0 for one that must be declined.
struct SupportCase {
    const char* what;
    std::vector<Timed> events;
    std::vector<Timed> programs;
    uint32_t current;  // the program in RAM
    uint32_t flags;    // the four layer flag bytes, playfield 1 high
    int16_t t;
    int want;
};

TEST_F(TitleBackground, SupportFollowsTheDueEventsTheProgramAndTheStreamingFlags) {
    constexpr uint32_t EV = 0x0BE600, PR = 0x0BE700;
    // Every due event has to be native. A due program entry then stands in for the current
    // program, and that one has to be native too. Last, a flag byte with bit 0x04 declines the
    // frame, unless the floor event clears the flags or the hold program INTRO_PR_0B9B84 meets it
    // in playfield 1. 0xFBFBFBFB sets every bit except those four and is accepted.
    const SupportCase cases[] = {
        {"native events and program", {{0, INTRO_EV_0B9E80}, {NEVER, 0}}, {{0, PR_IDLE_START}, {NEVER, 0}}, PR_DEPTH_NEXT, 0, 0, 1},
        {"an event without a native form", {{0, INTRO_EV_0B9E80}, {0, NOT_NATIVE}, {NEVER, 0}}, {{NEVER, 0}}, PR_IDLE, 0, 0, 0},
        {"that event not yet due", {{5, NOT_NATIVE}, {NEVER, 0}}, {{NEVER, 0}}, PR_IDLE, 0, 4, 1},
        {"a program entry not due keeps the current one", {{NEVER, 0}}, {{8, PR_IDLE}}, PR_DEPTH_NEXT, 0, 7, 0},
        {"the due program entry replaces it", {{NEVER, 0}}, {{7, PR_PULSE}}, PR_DEPTH_NEXT, 0, 7, 1},
        {"playfield 1 streams", {{NEVER, 0}}, {{NEVER, 0}}, PR_IDLE, 0x04000000, 0, 0},
        {"playfield 1 streams under the hold program", {{NEVER, 0}}, {{NEVER, 0}}, INTRO_PR_0B9B84, 0x04000000, 0, 1},
        {"playfield 3 streams under the hold program", {{NEVER, 0}}, {{NEVER, 0}}, INTRO_PR_0B9B84, 0x00000400, 0, 0},
        {"the floor scene clears the flags", {{0, INTRO_EV_0B9BCC}, {NEVER, 0}}, {{NEVER, 0}}, PR_IDLE, 0x04040404, 0, 1},
        {"flags parallax only", {{NEVER, 0}}, {{NEVER, 0}}, PR_PULSE_START, 0x02020202, 0, 1},
        {"an event due at its own time", {{5, NOT_NATIVE}, {NEVER, 0}}, {{NEVER, 0}}, PR_IDLE, 0, 5, 0},
        {"a negative time is due at 0", {{-2, NOT_NATIVE}, {NEVER, 0}}, {{NEVER, 0}}, PR_IDLE, 0, 0, 0},
        {"the earliest time is always due", {{-32768, NOT_NATIVE}, {NEVER, 0}}, {{NEVER, 0}}, PR_IDLE, 0, -5, 0},
        {"a program entry due at a negative phase", {{NEVER, 0}}, {{-3, PR_DEPTH_NEXT}}, PR_IDLE, 0, -3, 0},
        {"playfield 2 streams under the hold program", {{NEVER, 0}}, {{NEVER, 0}}, INTRO_PR_0B9B84, 0x00040000, 0, 0},
        {"playfield 4 streams under the hold program", {{NEVER, 0}}, {{NEVER, 0}}, INTRO_PR_0B9B84, 0x00000004, 0, 0},
        {"playfield 4 streams", {{NEVER, 0}}, {{NEVER, 0}}, PR_IDLE, 0x00000004, 0, 0},
        {"other flag bits under the hold program", {{NEVER, 0}}, {{NEVER, 0}}, INTRO_PR_0B9B84, 0xFBFBFBFB, 0, 1},
    };
    for (const SupportCase& sc : cases) {
        SCOPED_TRACE(sc.what);
        rom_timed_longs(hm, EV, sc.events);
        rom_timed_longs(hm, PR, sc.programs);
        // The brightness cursor can be 0 because this test asks for support and runs no frame.
        cursors(EV, PR, sc.current, 0);
        hm.put32(RAM_LAYER_FLAGS, sc.flags);
        EXPECT_EQ(background_supported(&ctx, sc.t, false), sc.want);
    }
    // From the ROM starts: the first program is read from 0x0BE3A0.
    rom_timed_longs(hm, INTRO_EVENTS, {{NEVER, 0}});
    rom_timed_longs(hm, INTRO_PROGRAMS, {{NEVER, 0}});
    hm.put32(RAM_LAYER_FLAGS, 0);
    hm.poke_rom32(0x0BE3A0, PR_PULSE);
    EXPECT_EQ(background_supported(&ctx, 0, true), 1);
    // RAM still names the hold program from the last case, which is native. The answer changes to
    // 0 only because the program is now taken from the ROM long, so this second check is the one
    // that tells the two sources apart.
    hm.poke_rom32(0x0BE3A0, PR_DEPTH_NEXT);
    EXPECT_EQ(background_supported(&ctx, 0, true), 0);
}

TEST_F(TitleBackground, ARunawayEventListIsNotNative) {
    constexpr uint32_t EV = 0x0BE600;
    // Writes one entry more than the cap allows, each of them native and due at phase 0. An end
    // mark follows, so the length alone is the reason to decline.
    for (uint32_t i = 0; i < INTRO_LIST_CAP + 1; i++) {
        hm.poke_rom16(EV + 6 * i, 0);
        hm.poke_rom32(EV + 6 * i + 2, INTRO_EV_0B9E80);
    }
    hm.poke_rom16(EV + 6 * (INTRO_LIST_CAP + 1), uint16_t(NEVER));
    cursors(EV, 0x0BE700, PR_IDLE, 0x0BE800);
    rom_timed_longs(hm, 0x0BE700, {{NEVER, 0}});
    EXPECT_EQ(background_supported(&ctx, 0, false), 0);
}

TEST_F(TitleBackground, IntroFrameCountsThePhaseOrDeclinesWithoutWriting) {
    constexpr uint32_t EV = 0x0BE600, PR = 0x0BE700, BR = 0x0BE800;
    rom_timed_longs(hm, EV, {{5, NOT_NATIVE}, {NEVER, 0}});
    rom_timed_longs(hm, PR, {{NEVER, 0}});
    rom_timed_words(hm, BR, {{NEVER, 0}});
    cursors(EV, PR, PR_IDLE, BR);
    // The row counts first and runs the frame at the new phase. From 3 it runs phase 4, where the
    // event at time 5 is not due. The second call would run phase 5, so it declines and the phase
    // has to stay at 4.
    hm.put16(RAM_BG_PHASE, 3);
    RowResult r = call_row(0x0B9498, task_stack(0x001E48));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x0B9496u);
    EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 4);
    EXPECT_TRUE(declined_clean(call_row(0x0B9498, task_stack(0x001E48)))) << "phase 5 meets the event";
}

TEST_F(TitleBackground, IntroDoneSetsUpTheBanner) {
    // Either byte of the word set is enough.
    for (uint16_t done : {1, 0x8000}) {
        SCOPED_TRACE(done);
        // Clearing the first word of each six-byte slot is enough to empty it, so both passes find
        // their ramps in slots 0 and 1.
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        hm.put16(RAM_BG_PHASE, 40);
        hm.put16(INTRO_DONE, done);
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(0x0B9498, task_stack(0x001E48), in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x0B956Au);
        // The frame that finds the intro done still counts, from 40 to 41. The banner's first row
        // then resets the phase to 0.
        EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 41);
        EXPECT_EQ(hm.ram32(RAM_PF3_POS_Y), 0x00080000u);
        EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), 0x00080000u);
        // The high words are the whole part: 8 for playfield 3's y and playfield 2's x, and
        // 0xFFFC, which is -4, for playfield 2's y shadow.
        EXPECT_EQ(hm.ram32(RAM_PF2_POS_X), 0x00080000u);
        EXPECT_EQ(hm.ram32(RAM_PF2_SCROLL_Y), 0xFFFC0000u);
        EXPECT_EQ(r.regs.a[0], RAM_PF2_POS_Y);
        EXPECT_EQ(r.regs.a[1], RAM_PF2_SCROLL_Y);
        EXPECT_EQ(r.regs.d[1], 0xFFFC0000u);
        EXPECT_EQ(r.regs.d[0], 0x4019B6u);
        EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 127, 0xD00}, {1, 32, 127, 0x680}}));
    }
}

// ---- banner ------------------------------------------------------------------------------

// Playfield 3's row and zoom words of a line (the zoom is the word's high byte).
uint16_t row_word(const HandMachine& hm, uint32_t line) { return hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * line); }
uint8_t zoom_byte(const HandMachine& hm, uint32_t line) { return hm.ram8(HW_LINE_ZOOM_PF3 + 2 * line); }

TEST_F(TitleBackground, BannerStartSweepsFromLine254AndFlattensDownTo231) {
    for (uint32_t line = 0; line < 256; line++) hm.put16(HW_LINE_ROWSEL_PF3 + 2 * line, 0xA5A5);
    hm.put32(RAM_RNG_SEED, 0x12B7ABCD);
    // Marks the low half of the long. The banner stores a word in the high half, and the mark must
    // survive.
    hm.put16(INTRO_DEPTH + 2, 0x5A5A);
    hm.put16(RAM_BG_PHASE, 41);  // as the intro's last frame left it
    const native_regs_t in = entry_regs();
    const RowResult r = call_row(0x0B956C, task_stack(0x001E48), in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 0);
    EXPECT_EQ(r.regs.pc, 0x0B958Au);
    // The word 0x12B7 becomes 0x00B4: the upper byte is gone as well, and 0xB7 loses its low two
    // bits.
    EXPECT_EQ(hm.ram16(INTRO_DEPTH), 0xB4) << "the seed's high word, its low two bits dropped";
    EXPECT_EQ(hm.ram16(INTRO_DEPTH + 2), 0x5A5A);
    // With N as the sweep line, D0's low word ends at N + 1 and its high word is the caller's. N
    // is 254 - 2 * phase, so phase 0 gives 254 and 255 here.
    EXPECT_EQ(r.regs.d[0], (in.d[0] & 0xFFFF0000) | 255);
    // Slant: line h gets 254 - h in its low 9 bits, its upper bits kept;
    // the flat range 255 down to 231 has them cleared.
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3), 0xA400 | 254);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * 100), 0xA400 | 154);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * 231), 0xA400);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * 255), 0xA400);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * 230), 0xA400 | 24);
    // Perspective over lines 254 .. 0 with the step of sine(127) x 32; the
    // flat range then overwrites 255 .. 231.
    const int32_t s = int32_t(sin_entry(127)) * 32;
    EXPECT_EQ(r.regs.d[1], uint32_t(s));
    for (uint32_t line = 0; line <= 230; line++) {
        const LineFx_Row row = LineFx_PerspRow(int16_t(uint32_t(s * int32_t(254 - line)) >> 16), 2);
        EXPECT_EQ(row_word(hm, line), row.word) << line;
        EXPECT_EQ(zoom_byte(hm, line), uint8_t(row.z)) << line;
    }
    for (uint32_t line : {231u, 254u, 255u}) {
        EXPECT_EQ(row_word(hm, line), 0x003F) << line;
        EXPECT_EQ(zoom_byte(hm, line), 0) << line;
    }
    EXPECT_FALSE(r.changed(HW_LINE_ROWSCROLL_PF3 + 2 * 256));
    EXPECT_EQ(hm.ram32(RAM_LINEFX_PHASE), 0u);
    EXPECT_EQ(hm.ram16(RAM_LINEFX_MODE), 2);
    EXPECT_EQ(r.regs.a[0], HW_LINE_ROWSCROLL_PF3);
}

TEST_F(TitleBackground, FlippedScreenSlantsTheOtherWay) {
    hm.put16(RAM_FLIP_SCREEN, 0x0100);  // the flip byte set, the byte after it clear
    hm.put16(RAM_BG_PHASE, 100);  // N = 54
    native_regs_t regs = entry_regs();
    capture([&] { ASSERT_EQ(fade_banner(&ctx, &regs), 0); });
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3) & 0x1FF, uint16_t(-54) & 0x1FF);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * 50) & 0x1FF, uint16_t(-4) & 0x1FF);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3 + 2 * 54) & 0x1FF, 0);
    EXPECT_EQ(regs.d[0] & 0xFFFF, 55u);
    EXPECT_EQ(row_word(hm, 55), 0x003F);
    hm.put16(RAM_FLIP_SCREEN, 0);
    // The second call finds N = 54 again, since fade_banner sweeps without moving the phase.
    // Counting is left to the row that calls it.
    capture([&] { ASSERT_EQ(fade_banner(&ctx, &regs), 0); });
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSEL_PF3) & 0x1FF, 54);
}

TEST_F(TitleBackground, SweepDrawsTheBannerAtPhase1AndTheTitleAtPhase126) {
    const uint32_t maps[] = {0x679FC, 0x67A74, 0x67A32, 0x67A3A, 0x67A48, 0x67A50, 0x67A5E, 0x67A66};
    // Paired by index with the maps above: map i has to appear at cell i.
    const uint32_t cells[] = {0x612084, 0x61231C, HW_PF4, 0x613400, 0x613020, 0x613420, 0x613040, 0x613440};
    for (uint32_t i = 0; i < 8; i++) rom_one_cell_map(hm, maps[i], 0xB0000000 + i);
    hm.put16(RAM_BG_PHASE, 1);
    RowResult r = call_row(0x0B958C, task_stack(0x001E48));
    ASSERT_TRUE(r.done());
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(hm.ram32(cells[i]), 0xB0000000 + i) << i;
    EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 2);
    EXPECT_EQ(r.regs.pc, 0x0B958Au);
    EXPECT_EQ(row_word(hm, 2 * 126 + 1), 0x003F) << "swept at phase 1";

    hm.put16(HW_LINE_ROWSCROLL_PF3 + 2 * (2 * 64 + 1), 0);
    hm.put16(RAM_BG_PHASE, 63);
    r = call_row(0x0B958C, task_stack(0x001E48));
    EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 64);
    // The ramp lasts 64 frames from phase 63, which takes it to phase 127, where the sweep has
    // handed over to the hold.
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 64, 0xD00}}));
    EXPECT_EQ(row_word(hm, 2 * 64 + 1), 0x003F) << "swept at phase 63";

    rom_one_cell_map(hm, 0x66F9C, 0xC0000001);
    rom_one_cell_map(hm, 0x67A86, 0xC0000002);
    // The text is left out for the word 1 alone. 0x0101 has the same low byte and still gets it,
    // so the whole word has to be compared.
    for (uint16_t region : {0, 1, 2, 0x0101}) {
        SCOPED_TRACE(region);
        hm.poke_rom16(ROM_REGION_WORD, region);
        hm.put32(0x61C63E, 0);
        // 126 is the last phase of the sweep: N is down to 2, and the row leaves PC at the hold's
        // wait point instead of its own.
        hm.put16(RAM_BG_PHASE, 126);
        r = call_row(0x0B958C, task_stack(0x001E48));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x0B9630u);
        EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 127);
        EXPECT_EQ(hm.ram32(0x61151C), 0xC0000001u);
        EXPECT_EQ(hm.ram32(0x61123C), 0xC0000002u);
        EXPECT_EQ(text_at(hm, 0x61C63E), region == 1 ? "" : "REGION");
    }

    hm.put16(RAM_BG_PHASE, 127);
    EXPECT_TRUE(declined_clean(call_row(0x0B958C, task_stack(0x001E48)))) << "past the sweep";

    // The phases beside the marked ones only sweep and count.
    for (uint16_t q : {0, 2, 62, 64, 125}) {
        SCOPED_TRACE(q);
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        // The draws of phases 1 and 126 above left these cells filled, so they are cleared for
        // each phase to show that nothing is drawn again.
        for (uint32_t cell : cells) hm.put32(cell, 0);
        hm.put32(0x61151C, 0);
        hm.put32(0x61C63E, 0);
        hm.put16(RAM_BG_PHASE, q);
        r = call_row(0x0B958C, task_stack(0x001E48));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x0B958Au);
        EXPECT_EQ(hm.ram16(RAM_BG_PHASE), q + 1);
        EXPECT_TRUE(ramp_slots(hm).empty());
        for (uint32_t cell : cells) EXPECT_EQ(hm.ram32(cell), 0u);
        EXPECT_EQ(hm.ram32(0x61151C), 0u);
        EXPECT_EQ(text_at(hm, 0x61C63E), "");
        EXPECT_EQ(row_word(hm, 2 * (127 - q) + 1), 0x003F) << "swept at its own phase";
    }
}

TEST_F(TitleBackground, HoldCountsTo143ThenTheTaskReturnsIntoTheKernel) {
    put_sound_commands(hm, {SOUND_TITLE_CLOSE});
    RowResult r;
    // The end is tested for equality with 143. A phase of 144 is already past it and simply goes
    // on counting, with no ramp and no sound.
    for (uint16_t phase : {127, 142, 144}) {
        SCOPED_TRACE(phase);
        hm.put16(RAM_BG_PHASE, phase);
        r = call_row(0x0B9632, task_stack(0x001E48));
        EXPECT_EQ(r.regs.pc, 0x0B9630u);
        EXPECT_EQ(hm.ram16(RAM_BG_PHASE), phase + 1);
        EXPECT_TRUE(ramp_slots(hm).empty());
        EXPECT_TRUE(r.sound_msgs.empty());
    }

    hm.put16(RAM_BG_PHASE, 143);
    r = call_row(0x0B9632, task_stack(0x001E48));
    EXPECT_EQ(r.regs.pc, 0x0B967Eu);
    // The closing frame does not count: the phase stays at 143 while PC moves on to the last wait
    // point.
    EXPECT_EQ(hm.ram16(RAM_BG_PHASE), 143);
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 64, 0xD00}}));
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_TITLE_CLOSE});

    const StackCall stack = task_stack(0x001E48);
    r = call_row(0x0B9680, stack);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x001E48u);
    // The final row pops the long at A7 into PC, like a return instruction, so the task's last act
    // is to go back to the kernel with its stack four bytes higher.
    EXPECT_EQ(r.regs.a[7], stack.entry_a7() + 4);
}

// The task's sounds by value: those of 1 to 64 take their alternatives (83 higher)
// while the alternative set is on, the hooked ones and the two the banner stops alike.
TEST_F(TitleBackground, SoundsTakeTheirAlternativesWhileTheAlternativeSetIsOn) {
    struct Case {
        uint32_t pc;
        uint16_t phase, done;
        bool alt;
        std::vector<uint8_t> played, stopped;
    };
    // 20 becomes 103 with the alternative set on, while 66, 67 and 78 are above 64 and stay. A
    // stop names a channel of seven bits, so 47 becomes 130 and then 130 & 0x7F = 2.
    const Case cases[] = {
        {0x0B938A, 0, 0, false, {66}, {}},
        {0x0B938A, 0, 0, true, {66}, {}},
        {0x0B9498, 40, 1, false, {20}, {67, 47}},
        {0x0B9498, 40, 1, true, {20 + 83}, {67, (47 + 83) & 0x7F}},
        {0x0B9632, 143, 0, false, {78}, {}},
        {0x0B9632, 143, 0, true, {78}, {}},
    };
    put_sound_commands(hm, {SOUND_ZONE_CLEAR, SOUND_BEAM_LOOP, SOUND_TITLE_OPEN, SOUND_TITLE_INTRO,
                            SOUND_TITLE_CLOSE, SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT,
                            SOUND_BEAM_LOOP + SOUND_ALT_SHIFT, SOUND_TITLE_OPEN + SOUND_ALT_SHIFT,
                            SOUND_TITLE_INTRO + SOUND_ALT_SHIFT, SOUND_TITLE_CLOSE + SOUND_ALT_SHIFT});
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.pc) + (c.alt ? " alt" : ""));
        hm.put8(RAM_SND_ALT, c.alt);
        // Every channel the stops could meet is playing.
        for (uint32_t ch = 1; ch < 128; ch++) hm.put8(RAM_SND_CHANNELS + ch, uint8_t(ch));
        hm.put16(RAM_BG_PHASE, c.phase);
        hm.put16(INTRO_DONE, c.done);
        const RowResult r = call_row(c.pc, c.pc == 0x0B938A ? task_stack(5, 0x001E48) : task_stack(0x001E48));
        ASSERT_TRUE(r.done());
        // A start is {0x81, channel} then {0x86, channel, command}; a stop {0x86, channel, 0} then {0x82, channel}.
        std::vector<uint8_t> started, stopped;
        for (const auto& m : r.sound_msgs) {
            // The bytes described above begin at m[1]. A stop also sends 0x86, but with a command
            // of 0, so the test on m[3] keeps it out of the started list.
            if (m.size() == 4 && m[1] == 0x86 && m[3] != 0) started.push_back(m[3]);
            if (m.size() == 3 && m[1] == 0x82) stopped.push_back(m[2]);
        }
        EXPECT_EQ(started, c.played);
        EXPECT_EQ(stopped, c.stopped);
    }
}

// ---- the rows in the table --------------------------------------------------------------------

TEST(TitleRows, BothSegmentGroupsAreInTheProgramTable) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    size_t after_wait = 0;
    for (const tq_native_group_t* g : {&tq_rows_seg_0B8404, &tq_rows_seg_0B935A}) {
        SCOPED_TRACE(g->name);
        EXPECT_EQ(g->subsystem, 6u);
        for (size_t i = 0; i < g->row_count; i++) {
            const native_entry_t& row = g->rows[i];
            // Looks each row up by its address, since the program table joins the rows of many
            // groups and gives no fixed position. The wrapper and the subsystem entry at the same
            // index are then checked together.
            const auto at = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == row.addr; });
            ASSERT_NE(at, t->rows.end()) << hex(row.addr);
            EXPECT_EQ(at->wrapper, ad_seg);
            EXPECT_EQ(t->subsystem[size_t(at - t->rows.begin())], 6u);
            // Counts the rows whose mask covers PC. The sum runs over both groups, 14 from the
            // first and 7 from the second, and has to be updated together with the row counts.
            after_wait += row.mask[NATIVE_MASK_PC] != 0;
        }
    }
    EXPECT_EQ(tq_rows_seg_0B8404.row_count, 46u);
    // The fifteen match the addresses called in the tests above: the entry 0x0B935A, the seven
    // wait points, and the seven rows two bytes after them.
    EXPECT_EQ(tq_rows_seg_0B935A.row_count, 15u);
    EXPECT_EQ(after_wait, 14u + 7u);
}

}  // namespace
