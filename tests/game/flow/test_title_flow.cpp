// The boot and title flow through its rows: resume points, the palette-bank
// registers, the notice, the demo set-up with its tasks, the captions, the
// high-score screen and its end, and the register image of the line-RAM
// set-up.
#include <algorithm>
#include <string>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/sprite.h"
#include "game/flow/seg_0B8404.h"
#include "game/flow/seg_0B935A.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "tests/support/game_records.h"
#include "tests/support/game_views.h"
#include "tests/support/rng_kit.h"
#include "title_fixture.h"

namespace {

using namespace title_test;


// Fixture for rows of the title task. Each test starts with slot 1 as the current and only active
// task, with a free object pool and title ROM data for region 0. Tests poke what differs, enter a
// row at its address through call_row, and then compare registers and RAM.
class TitleFlow : public GameTest {
protected:
    TitleFlow() {
        title_rom(hm, 0);
        // One long per task slot. Creating a task takes its stack top from this table, and the
        // demo test expects the new contexts relative to the same task_stack_top values.
        for (uint32_t n = 0; n < TASK_SLOTS; n++) hm.poke_rom32(KERN_STACK_TOPS + 4 * n, task_stack_top(n));
        // Zone z reads back as stage 0x40 + z, so a stage of 0x44 in the demo test can only have
        // come from zone 4.
        rom_bytes(hm, 0x13D600, 28, [](uint32_t z) { return uint8_t(0x40 + z); });
        pool_all_free(hm);
        hm.put16(KERN_CUR_SLOT, 1);
        // The active mask has one bit per slot and has to agree with the current slot above. With
        // only bit 1 set, slots 2 and up are free for the tasks that rows create.
        hm.put32(KERN_ACTIVE, 1u << 1);
    }

    // Task 1's stack: the longs above A7, the first at A7.
    StackCall task_stack(std::initializer_list<uint32_t> longs) {
        // The first long goes in as the return address and the rest follow at rising addresses. An
        // empty list leaves the default return address that StackCall starts with.
        StackCall s;
        auto it = longs.begin();
        if (it != longs.end()) s.return_address = *it++;
        for (; it != longs.end(); ++it) s.dword(*it);
        return s;
    }
};

// ---- resume points --------------------------------------------------------------------

TEST_F(TitleFlow, WaitPointsReturnThemselvesAndOtherPointsOfTheRangeAreNone) {
    // Entering at a wait point must hand back the same pc with the other registers untouched and
    // nothing written, so the task simply keeps waiting there.
    for (uint32_t pc : {0x0B8408u, 0x0B86A0u, 0x0B8984u, 0x0B89A8u, 0x0B89D4u, 0x0B89E4u, 0x0B8A22u, 0x0B8A42u,
                        0x0B8AD4u, 0x0B8E8Au, 0x0B8EAEu, 0x0B8ED2u, 0x0B8F1Cu, 0x0B8F88u, 0x0B9060u}) {
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(pc, in);
        ASSERT_TRUE(r.done()) << hex(pc);
        native_regs_t want = in;
        want.pc = pc;
        EXPECT_TRUE(same_regs(r.regs, want)) << hex(pc);
        EXPECT_TRUE(r.ram.empty()) << hex(pc);
    }
    // These addresses lie inside the range but are not entry points. Both the segment and the
    // dispatcher above it must answer 0xFFFFFFFF for them.
    for (uint32_t pc : {0x0B8406u, 0x0B8F80u, 0x0B9358u}) {
        native_regs_t regs = entry_regs();
        EXPECT_EQ(Seg_0B8404(&ctx, &regs, pc), 0xFFFFFFFFu) << hex(pc);
        EXPECT_EQ(Seg_Run(&ctx, &regs, pc), 0xFFFFFFFFu) << hex(pc);
    }
}

// A return into the range at a point that is none of the segment's declines
// the whole call, an odd one beside a real resume point too.
TEST_F(TitleFlow, AReturnToNoResumePointDeclinesTheCall) {
    // 0x0B8419 is one past 0x0B8418, the real return point that the notice pushes, so a lookup
    // that dropped the low bit would wrongly accept it.
    for (uint32_t to : {0x0B8500u, 0x0B8419u}) {
        const RowResult r = call_row(0x0B86A4, task_stack({to}));
        EXPECT_TRUE(declined_clean(r)) << hex(to);
    }
}

// Returns that land on further returns are followed within the call up to a
// cap: a stack holding nothing but return points declines instead of
// walking it for ever.
TEST_F(TitleFlow, AChainOfReturnsEndsAtAWaitOrDeclinesPastTheCap) {
    // The stack holds n copies of 0x0B86A4, each of which runs the row again and pops the next
    // long. 20 lies within the cap and 200 lies past it. The exact cap is not pinned down here.
    for (const uint32_t n : {20u, 200u}) {
        SCOPED_TRACE(n);
        StackCall stack;
        stack.return_address = 0x0B86A4;
        for (uint32_t i = 1; i < n; i++) stack.dword(0x0B86A4);
        stack.dword(0x0B8408);  // the loop head's yield
        const RowResult r = call_row(0x0B86A4, stack);
        if (n == 200) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x0B8408u);
        // The n copies and the final 0x0B8408 are each popped once, so n = 20 moves A7 up by 4 *
        // 21 = 84 bytes.
        EXPECT_EQ(r.regs.a[7], stack.entry_a7() + 4 * (n + 1));
    }
}

// ---- entry and palette-bank registers -------------------------------------------------------

TEST_F(TitleFlow, EntryLeavesTheBankRoutinesRegistersClearsTheScreenAndYields) {
    // The entry yields without popping anything, so both longs must still be there afterwards and
    // A7 is expected unchanged.
    const StackCall stack = task_stack({0x001E48, 0});
    native_regs_t in = entry_regs();
    const RowResult r = call_row(0x0B8404, stack, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = in;
    want.a[7] = stack.entry_a7();
    want.pc = 0x0B8408;
    // List B's one record {p 9, q 0x711, r 0x722}, after list A's two.
    want.a[0] = PAL_RAM;
    want.a[1] = 0x01FB40;
    want.a[2] = BANK_B_RECORDS + 6;
    // D0 is q + 4 * (p - 1) + 4. With p = 9 and q = 0x711 that is 0x711 + 0x24 = 0x735.
    want.d[0] = 0x711 + 4 * 8 + 4;
    // Only the low word is replaced, by r + 4 * p = 0x722 + 0x24 = 0x746. The high half of D1
    // survives from the caller, and the same goes for D2 below.
    want.d[1] = (in.d[1] & 0xFFFF0000) | uint16_t(0x722 + 4 * 9);
    want.d[2] = (in.d[2] & 0xFFFF0000) | 0xFFFF;
    // The count long is one less than the number of records. One record means a count of 0, whose
    // low word runs down to 0xFFFF while the high word stays 0.
    want.d[3] = 0x0000FFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), 0x600310u) << "sprite list reset";
    EXPECT_TRUE(writes_only(r, {{RAM_PF_SCROLL, 0x4022A5}, {RAM_SPRITE_SCROLL, 0x40736B}, {SPRITE_BANK0, 0x62FFFF}}));
}

TEST_F(TitleFlow, BankRegistersStopAtANegativeCountAndDeclineForARunawayList) {
    native_regs_t r = entry_regs();
    // A negative count walks no record. A0 therefore stays on the table instead of moving to
    // palette RAM, A2 stays on the first record, and D1 keeps the caller's value.
    hm.poke_rom32(PAL_BANK_TABLE_A + 4, 0xFFFFFFFF);
    ASSERT_EQ(title_palette_bank_registers(&ctx, &r, PAL_BANK_TABLE_A, 0x016900), 0);
    EXPECT_EQ(r.a[0], PAL_BANK_TABLE_A);
    EXPECT_EQ(r.a[1], 0x016900u);
    EXPECT_EQ(r.a[2], BANK_A_RECORDS);
    EXPECT_EQ(r.d[0], 0u);
    EXPECT_EQ(r.d[3], 0xFFFFFFFFu);
    EXPECT_EQ(r.d[1], entry_regs().d[1]);

    // One record in a list whose count has its high word set but is not
    // negative: the sums wrap at 16 bits and p - 1 wraps below 0.
    struct BankRecord {
        uint16_t p, q, r;
        uint32_t d0;
        uint16_t d1;
    };
    // D0 keeps its carry and only p - 1 wraps in 16 bits: p = 0 gives 4 * 0xFFFF + 0x8000 + 4 =
    // 0x48000. D1 wraps in its low word: in the last row 0xFFFF + 4 * 0x4001 = 0x20003, which
    // leaves 0x0003.
    for (const BankRecord br : {BankRecord{0, 0x8000, 0x1234, 0x48000, 0x1234}, BankRecord{1, 0, 0, 4, 4},
                                BankRecord{0x4001, 0xFFFF, 0xFFFF, 0x20003, 0x0003}}) {
        SCOPED_TRACE(br.p);
        // The low word 0 means one record, whatever the high word holds. The loop then ends with
        // the low word at 0xFFFF and the high word kept, hence 0x7FFFFFFF in D3.
        hm.poke_rom32(PAL_BANK_TABLE_A + 4, 0x7FFF0000);
        hm.poke_rom16(BANK_A_RECORDS, br.p);
        hm.poke_rom16(BANK_A_RECORDS + 2, br.q);
        hm.poke_rom16(BANK_A_RECORDS + 4, br.r);
        native_regs_t one = entry_regs();
        one.d[1] = 0xAAAA5555;
        one.d[2] = 0xBBBB0000;
        ASSERT_EQ(title_palette_bank_registers(&ctx, &one, PAL_BANK_TABLE_A, 0x016900), 0);
        EXPECT_EQ(one.a[0], PAL_RAM);
        EXPECT_EQ(one.a[2], BANK_A_RECORDS + 6);
        EXPECT_EQ(one.d[0], br.d0);
        EXPECT_EQ(one.d[1], 0xAAAA0000u | br.d1);
        EXPECT_EQ(one.d[2], 0xBBBBFFFFu);
        EXPECT_EQ(one.d[3], 0x7FFFFFFFu);
    }

    // The longest list still walked (4096 records), then one more declines.
    hm.poke_rom32(PAL_BANK_TABLE_A + 4, 0x0FFF);
    // A count of 0x0FFF stands for 4096 records of 6 bytes, so A2 must end 0x6000 bytes past the
    // first one.
    native_regs_t longest = entry_regs();
    ASSERT_EQ(title_palette_bank_registers(&ctx, &longest, PAL_BANK_TABLE_A, 0x016900), 0);
    EXPECT_EQ(longest.a[2], BANK_A_RECORDS + 6 * 4096);
    EXPECT_EQ(longest.d[3], 0x0000FFFFu);
    // Past the cap: 4097 records, and a low word of 0x8000 (32769 records, counted as a whole word).
    for (uint32_t count : {0x1000u, 0x8000u}) {
        SCOPED_TRACE(hex(count));
        hm.poke_rom32(PAL_BANK_TABLE_A + 4, count);
        // This runs the whole entry row, not just the register routine, so the entry too has to
        // decline when its bank list is too long.
        EXPECT_TRUE(declined_clean(call_row(0x0B8404, task_stack({0x001E48, 0}))));
    }
}

// ---- notice and logo -------------------------------------------------------------------------

TEST_F(TitleFlow, TheNoticeRunsOnceThenTheLoopGoesStraightToTheLogo) {
    // Both calls use the same stack but share RAM. The first call sets bit 0 at 0x40889A, and that
    // is what sends the second one past the notice.
    const StackCall stack = task_stack({0x001E48, 0});
    RowResult r = call_row(0x0B840A, stack);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x0B86A0u);
    EXPECT_EQ(r.regs.a[7], stack.entry_a7() - 8);
    // A waiting row leaves the frame count at A7 with its return point just above, which accounts
    // for the 8 bytes pushed.
    EXPECT_EQ(hm.ram32(r.regs.a[7]), 180u);
    EXPECT_EQ(hm.ram32(r.regs.a[7] + 4), 0x0B8418u) << "return point";
    EXPECT_EQ(text_at(hm, 0x61C28C + 0x900), "NOTICE 9");
    EXPECT_EQ(hm.ram8(0x61C28C), 14) << "colour 7";
    // A text cell takes two bytes, the attribute first, so the 8 characters of the last line move
    // the pointer on by 16.
    EXPECT_EQ(r.regs.d[0], 0x61C28Cu + 0x900 + 2 * 8) << "the cell after the last line";
    EXPECT_EQ(hm.ram8(0x40889A) & 1, 1);

    // This time the notice is skipped and the logo starts. Its wait is 2 frames and its return
    // point is 0x0B841C, and the notice's first character cell must not be written.
    r = call_row(0x0B840A, stack);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x0B8984u);
    EXPECT_EQ(hm.ram32(r.regs.a[7]), 2u);
    EXPECT_EQ(hm.ram32(r.regs.a[7] + 4), 0x0B841Cu);
    EXPECT_FALSE(r.changed(0x61C28D));
}

// One run of the logo: the flip-screen word, the address of the word whose top bit the line-RAM
// set-up sets for that orientation, and whether the palette ramps are all in use.
struct FlipCase {
    uint16_t flip;
    uint32_t marker;
    bool ramps_full = false;  // every ramp slot busy: no fade, D0 = -1
};

TEST_F(TitleFlow, LogoLeavesTheLineRamSetUpRegistersOnEitherScreen) {
    for (const FlipCase fc : {FlipCase{0, 0x6247FE}, FlipCase{1, HW_LINE_ROWSEL_PF4}, FlipCase{0, 0x6247FE, true}}) {
        SCOPED_TRACE(std::to_string(fc.flip) + (fc.ramps_full ? " full" : ""));
        hm.put16(RAM_FLIP_SCREEN, fc.flip);
        // Bit 15 starts clear, so the later check for 0x8000 only holds if the set-up wrote the
        // word that belongs to this orientation.
        hm.put16(fc.marker, 0x0123);
        for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) {
            // A ramp slot is 6 bytes and a non-zero first word marks it busy. Each busy slot gets
            // its own value s + 1, so a slot that was overwritten or moved would show.
            hm.put16(PAL_RAMPS + 6 * s, fc.ramps_full ? uint16_t(s + 1) : 0);
            hm.put16(PAL_RAMPS + 6 * s + 2, 0);
        }
        const StackCall stack = task_stack({0x0B841C, 0});
        const native_regs_t in = entry_regs();
        const RowResult r = call_row(0x0B8956, stack, in);
        ASSERT_TRUE(r.done());
        native_regs_t want = in;
        want.d[0] = fc.ramps_full ? 0xFFFFFFFF : PAL_RAMPS;  // the first ramp slot
        want.d[1] = (in.d[1] & 0xFFFF0000) | 0xFFFF;
        want.d[3] = 0x0000FFFF;
        want.a[0] = 0x005C38;
        want.a[1] = 0x621000;
        // The return address 0x0B841C stays on the stack and the wait count goes below it, so A7
        // drops by 4 only.
        want.a[7] = stack.entry_a7() - 4;
        want.pc = 0x0B8984;
        // The ramp replaced D0; the set-up's D0 carried the marker word.
        EXPECT_TRUE(same_regs(r.regs, want));
        native_regs_t setup = entry_regs();
        // The set-up is run once more by itself, because within the row its D0 is overwritten by
        // the ramp's result and cannot be seen.
        capture([&] { title_line_ram_setup(&ctx, &setup); });
        EXPECT_EQ(setup.d[0], 0x00180000u | hm.ram16(fc.marker));
        EXPECT_EQ(hm.ram16(fc.marker) & 0x8000, 0x8000);
        if (fc.ramps_full) {
            for (uint32_t s = 0; s < PAL_RAMP_SLOTS; s++) EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 * s), s + 1) << s;
            EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 0) << "no slot's frames";
        } else {
            EXPECT_EQ(ramp_slots(hm).front(), (RampSlot{0, 32, 60, 0x700}));
        }
    }
}

// ---- demo ------------------------------------------------------------------------------

struct SeedCase {
    // The seed before the demo and the value it must have after one step. The literal rows fit 7 *
    // seed + 5 in 32 bits: 0x0000FFFF gives 0x0006FFFE, which shows the carry into the high word.
    uint32_t seed, stepped;
    uint16_t zone;
};

TEST_F(TitleFlow, DemoSetUpStepsTheSeedPicksTheZoneAndStartsSixTasks) {
    // In these rows the zone is the high word of the stepped seed modulo 6. 0x70000005 has 0x7000
    // = 28672, which leaves 4, and 0x0006FFFF has 6, which wraps to 0. seed_main_before works back
    // from a wanted result to the seed that leads to it.
    const SeedCase seeds[] = {
        {0, 5, 0}, {0x10000000, 0x70000005, 4}, {0x0000FFFF, 0x0006FFFE, 0},
        {seed_main_before(0x00051234), 0x00051234, 5}, {seed_main_before(0x0006FFFF), 0x0006FFFF, 0},
        {seed_main_before(0xFFFF0000), 0xFFFF0000, 3},
    };
    for (const SeedCase sc : seeds) {
        SCOPED_TRACE(hex(sc.seed));
        // The previous round left the six task slots taken. Without this reset the next round
        // could not create its tasks again.
        hm.put32(KERN_ACTIVE, 1u << 1);
        hm.put32(RAM_RNG_SEED, sc.seed);
        const StackCall stack = task_stack({0x0B8428, 0xCAFEF00D});
        const RowResult r = call_row(0x0B8E7A, stack);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x0B9060u);
        EXPECT_EQ(hm.ram32(r.regs.a[7]), 0x0B8E80u);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), sc.stepped);
        EXPECT_EQ(hm.ram16(RAM_ZONE), sc.zone);
        EXPECT_EQ(hm.ram16(RAM_STAGE), 0x40 + sc.zone);
        EXPECT_EQ(hm.ram8(RAM_AUTOPILOT), 0x81);
        EXPECT_EQ(hm.ram16(RAM_IN_GAME), 0);
        EXPECT_EQ(hm.ram32(RAM_RANK_ACCUM), 0x00800000u);
        EXPECT_EQ(hm.ram32(RAM_RANK_WORD), 0x00800000u);
        EXPECT_EQ(r.regs.d[0], 14u) << "the last task's slot";
        EXPECT_EQ(hm.ram32(KERN_ACTIVE), 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5 | 1u << 6 | 1u << 14);
        // Slot and start address of each task. The slots are not in rising order, and slot 14
        // comes last because D0 must end up holding 14.
        const std::pair<uint32_t, uint32_t> tasks[] = {{2, 0x144B60}, {3, 0x0C63E8}, {5, 0x0C6A64},
                                                       {6, 0x13F2C6}, {4, 0x010488}, {14, 0x010502}};
        for (const auto& [slot, start] : tasks) {
            const uint32_t top = task_stack_top(slot);
            const TaskSpec t = task_context(hm, slot);
            // The saved context pointer lies 76 bytes below the stack top. The top two of those
            // longs are the ones checked at the end of this loop, at top - 8 and top - 4.
            EXPECT_EQ(hm.ram32(KERN_TASK_CTX + 4 * slot), top - 76) << slot;
            EXPECT_EQ(t.pc, start) << slot;
            EXPECT_EQ(t.regs.d[0], slot);
            EXPECT_EQ(t.status, 1u << 16) << "created by slot 1";
            EXPECT_EQ(hm.ram16(KERN_EVENTS + 2 * slot), 0xFFFF);
            EXPECT_EQ(hm.ram32(top - 8), 0x001E48u);
            EXPECT_EQ(hm.ram32(top - 4), 0x0B8E80u) << "the long at the caller's A7";
        }
        // The requests were put below A7 for the kernel and taken away again.
        for (uint32_t a = r.regs.a[7] - 8; a < r.regs.a[7]; a++) EXPECT_FALSE(r.changed(a)) << hex(a);
    }
}

TEST_F(TitleFlow, ATakenSlotIsLeftAsItWas) {
    // Slot 14 is already active, so the request must fail with D0 = 0 rather than 14. Neither the
    // saved context pointer nor the stack area that a new task would fill may change.
    hm.put32(KERN_ACTIVE, 1u << 1 | 1u << 14);
    hm.put32(KERN_TASK_CTX + 4 * 14, 0x12345678);
    const RowResult r = call_row(0x0B8FC8, task_stack({0x0B8E80, 0}));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0u);
    EXPECT_EQ(hm.ram32(KERN_TASK_CTX + 4 * 14), 0x12345678u);
    EXPECT_FALSE(r.changed(task_stack_top(14) - 14));
}

TEST_F(TitleFlow, GlintSpawnsThenTheCaptionRoundsBegin) {
    const StackCall stack = task_stack({0x0B8E80, 0x0B8428});
    native_regs_t in = entry_regs();
    // A0 carries the parent for the new object, so a recognisable value here must come back as the
    // glint's parent.
    in.a[0] = 0x4A5A00;
    const RowResult r = call_row(0x0B9062, stack, in);
    ASSERT_TRUE(r.done());
    const uint32_t glint = obj_addr(11, 0);
    EXPECT_EQ(r.regs.d[0], glint);
    EXPECT_EQ(GameObj::at(hm, glint).handler(), 0x11A87Eu);
    EXPECT_EQ(GameObj::at(hm, glint).parent(), 0x4A5A00u);
    EXPECT_EQ(GameObj::at(hm, glint).param(), 0u);
    // D1's low word is the round counter. It starts at 12 and the demo ends when it passes below
    // 0, which makes thirteen rounds.
    EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000) | 12);
    EXPECT_EQ(r.regs.pc, 0x0B8E8Au);
    EXPECT_EQ(r.regs.a[7], stack.entry_a7());
    EXPECT_EQ(hm.ram32(r.regs.a[7]), 30u);

    // The glint takes the last group alone: with it full nothing spawns, and
    // the long past the free bits is not taken for a thirteenth group.
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 11, s, false);
    // Group 11 is the last one, so this long lies just past the free-bit array. Its top bit would
    // look like a free slot to a search that ran one group too far.
    hm.put32(OBJ_FREE_BITS + 4 * OBJ_GROUPS, 0x80000000);
    const RowResult full = call_row(0x0B9062, stack, in);
    ASSERT_TRUE(full.done());
    EXPECT_EQ(full.regs.d[0], OBJ_NONE);
    EXPECT_EQ(hm.ram32(OBJ_FREE_BITS + 4 * OBJ_GROUPS), 0x80000000u);
}

// One caption step: the row's address, the free-play byte, the expected text and attribute, the
// next wait point, and the round counter before and after. Only the step that closes a cycle
// changes the counter.
struct CaptionCase {
    uint32_t pc;
    uint8_t free_play;
    const char* text;
    uint8_t attribute;
    uint32_t next;
    uint16_t rounds = 5, rounds_after = 5;
};

TEST_F(TitleFlow, CaptionsFollowTheirCycleAndTheFreePlaySetting) {
    // A non-zero free-play byte selects the other text, 0x80 included. The counter rows show that
    // 1 goes to 0 and still continues, and that 0x8000 goes to 0x7FFF and continues too: the round
    // ends the demo only when the word becomes 0xFFFF.
    const CaptionCase cases[] = {
        {0x0B8E8C, 0, "PRESS!", 16, 0x0B8EAE}, {0x0B8EB0, 0, "......", 16, 0x0B8ED2},
        {0x0B8ED4, 0, "CREDIT", 14, 0x0B8F1C}, {0x0B8ED4, 1, "FREE!!", 14, 0x0B8F1C},
        {0x0B8ED4, 0x80, "FREE!!", 14, 0x0B8F1C},
        {0x0B8F1E, 0, "......", 16, 0x0B8E8A, 5, 4},
        {0x0B8F1E, 0, "......", 16, 0x0B8E8A, 1, 0},
        {0x0B8F1E, 0, "......", 16, 0x0B8E8A, 0x8000, 0x7FFF},
    };
    for (const CaptionCase& cc : cases) {
        SCOPED_TRACE(hex(cc.pc));
        hm.put8(RAM_FREE_PLAY, cc.free_play);
        // Both neighbours are non-zero, so reading a word or the wrong byte would show the
        // free-play text in the rows where the setting is 0.
        hm.put8(RAM_FREE_PLAY - 1, 0xFF);
        hm.put8(RAM_FREE_PLAY + 1, 0xFF);
        native_regs_t in = entry_regs();
        in.d[1] = 0xABCD0000 | cc.rounds;
        const StackCall stack = task_stack({30, 0x0B8428});
        const RowResult r = call_row(cc.pc, stack, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(text_at(hm, 0x61C71C), cc.text);
        EXPECT_EQ(hm.ram8(0x61C71C), cc.attribute);
        EXPECT_EQ(r.regs.d[0], 0x61C71Cu + 12);
        EXPECT_EQ(r.regs.pc, cc.next);
        // The old wait count is popped and a new 30 is pushed in its place, so A7 comes back to
        // where it was.
        EXPECT_EQ(r.regs.a[7], stack.entry_a7());
        EXPECT_EQ(hm.ram32(r.regs.a[7]), 30u);
        EXPECT_EQ(r.regs.d[1], 0xABCD0000u | cc.rounds_after);
    }
}

// After the thirteenth round the demo pauses the game, silences it and
// returns into the high-score screen, all in one call.
TEST_F(TitleFlow, LastRoundEndsTheDemoIntoTheHighScores) {
    hm.put8(RAM_SND_CHANNELS + 5, 0x05);
    hm.put8(RAM_SYS_FLAGS, 0x41);
    hm.put8(RAM_SYS_FLAGS + 1, 0x18);  // the game flags beside them stay out of it
    native_regs_t in = entry_regs();
    // A low word of 0 is the last round. The decrement takes it to 0xFFFF and leaves the high word
    // 0xABCD alone.
    in.d[1] = 0xABCD0000;
    const StackCall stack = task_stack({30, 0x0B8428, 0x0B8420});
    const RowResult r = call_row(0x0B8F1E, stack, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[1], 0xABCDFFFFu);
    // 0x41 becomes 0x43: only bit 1 is added. The end of the high-score screen clears the same bit
    // again.
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x43);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS + 1), 0x18);
    EXPECT_EQ(hm.ram8(RAM_SND_CHANNELS + 5), 0) << "every channel stopped";
    EXPECT_EQ(r.sound_msgs, (std::vector<std::vector<uint8_t>>{{4, 0x86, 5, 0}, {3, 0x82, 5}}));
    EXPECT_EQ(r.regs.pc, 0x0B8F88u) << "the high-score screen's first yield";
    // D7 counts the yields of the high-score screen. From 299 it goes down by one after each yield
    // and ends when it passes below 0, so the screen lasts 300 yields.
    EXPECT_EQ(r.regs.d[7], (in.d[7] & 0xFFFF0000) | 299);
    // Popping the count 30 and 0x0B8428 adds 8, and pushing 0x0B842C takes 4 off again.
    EXPECT_EQ(r.regs.a[7], stack.entry_a7() + 4) << "count and return popped, the next return pushed";
    EXPECT_EQ(hm.ram32(r.regs.a[7]), 0x0B842Cu);
    EXPECT_EQ(hm.ram32(r.regs.a[7] - 4), 0x0B8F82u) << "the drawer's return address";
}

// A high-score table that cannot be drawn (an entry's initials never end)
// declines before the sound stop reaches sound RAM.
TEST_F(TitleFlow, AnUndrawableTableDeclinesBeforeAnySound) {
    hm.put8(RAM_SND_CHANNELS + 5, 0x05);
    // 5000 bytes of one letter leave the initials without an end mark, so the drawer's walk over
    // them has to give up.
    for (uint32_t a = RAM_HISCORES + 6; a < RAM_HISCORES + 6 + 5000; a++) hm.put8(a, 'A');
    native_regs_t in = entry_regs();
    in.d[1] = 0;
    const RowResult r = call_row(0x0B8F1E, task_stack({30, 0x0B8428}), in);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// Zone count and route byte of the fifth table entry, with the registers that drawing it leaves
// behind. The zone count is signed.
struct FifthEntry {
    int8_t zones;
    uint8_t route;
    uint32_t d4, d5, a2_offset;
};

TEST_F(TitleFlow, HighScoreRegistersFollowTheFifthEntry) {
    // With z as zones clamped to 1..7, D4 is 2 * (z - 1) - 16 and D5 is bit 2 of the route byte.
    // The label offset is z * (z - 1) + 2 * (z - 1) * D5: z = 4 on route 4 gives 12 + 6 = 18. 0xFB
    // has every bit but bit 2 set and still counts as route 0.
    const FifthEntry cases[] = {
        {0, 0, 0xFFFFFFF0, 0, 0},   {-5, 4, 0xFFFFFFF0, 1, 0},  {1, 4, 0xFFFFFFF0, 1, 0},
        {3, 0, 0xFFFFFFF4, 0, 6},   {4, 4, 0xFFFFFFF6, 1, 18},  {7, 0, 0xFFFFFFFC, 0, 42},
        {8, 0, 0xFFFFFFFC, 0, 42},  {9, 4, 0xFFFFFFFC, 1, 54},  {2, 4, 0xFFFFFFF2, 1, 4},
        {2, 0, 0xFFFFFFF2, 0, 2},   {3, 0xFB, 0xFFFFFFF4, 0, 6}, {7, 4, 0xFFFFFFFC, 1, 54},
        {-128, 4, 0xFFFFFFF0, 1, 0}, {127, 4, 0xFFFFFFFC, 1, 54},
    };
    for (const FifthEntry& fe : cases) {
        SCOPED_TRACE(int(fe.zones));
        hm.put8(0x406D08, uint8_t(fe.zones));
        hm.put8(0x406D09, fe.route);
        const native_regs_t in = entry_regs();
        const StackCall stack = task_stack({0x0B842C, 0});
        const RowResult r = call_row(0x0B8F7C, stack, in);
        ASSERT_TRUE(r.done());
        native_regs_t want = in;
        want.d[4] = fe.d4;
        want.d[5] = fe.d5;
        want.a[1] = ROM_ZONE_LABELS;
        want.a[2] = ROM_ZONE_LABELS + fe.a2_offset;
        want.d[7] = (in.d[7] & 0xFFFF0000) | 299;
        want.a[7] = stack.entry_a7();
        want.pc = 0x0B8F88;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(TitleFlow, HighScoreScreenCountsDownThenEndsTheDemoTasksWhateverTheCallersSlot) {
    native_regs_t in = entry_regs();
    RowResult r;
    // While the count runs, a pass changes only D7's low word and writes no RAM. 0x8000 steps to
    // 0x7FFF and goes on waiting, since only 0 ends the screen.
    for (uint16_t left : {5, 1, 0x8000}) {
        SCOPED_TRACE(left);
        in.d[7] = 0x77770000 | left;
        r = call_row(0x0B8F8A, task_stack({0x0B842C}), in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[7], 0x77770000u | uint16_t(left - 1));
        EXPECT_EQ(r.regs.pc, 0x0B8F88u);
        EXPECT_TRUE(r.ram.empty());
    }

    // Slots 2 and 9 are among those being ended, while 0, 1 and 15 lie outside them. Together they
    // show that the caller is spared wherever it runs.
    for (uint32_t slot : {1u, 0u, 2u, 9u, 15u}) {
        SCOPED_TRACE(slot);
        hm.put16(KERN_CUR_SLOT, uint16_t(slot));
        hm.put32(KERN_ACTIVE, 0xFFFFFFFF);
        hm.put8(RAM_SYS_FLAGS, 0x0A);
        hm.put16(PAL_QUEUE_COUNT, 0);
        in.d[7] = 0x77770000;
        const StackCall stack = task_stack({0x0B842C});
        r = call_row(0x0B8F8A, stack, in);
        ASSERT_TRUE(r.done());
        // 0xFFFF8003 has bits 2 to 14 clear, the range that holds the six demo tasks. The caller's
        // own bit is added back, so for slot 9 the result is 0xFFFF8203.
        EXPECT_EQ(hm.ram32(KERN_ACTIVE), 0xFFFF8003u | 1u << slot);
        EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x08);
        EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{1, 0x01FB40, 0}}));
        EXPECT_EQ(r.regs.pc, 0x0B8408u) << "back to the loop head";
        EXPECT_EQ(r.regs.a[7], stack.entry_a7() + 4);
    }
}

// The steps that blank the screen clear the text layer and the playfields; the
// high-score end also resets the sprite list.
TEST_F(TitleFlow, ScreenEndsClearTheLayers) {
    // A row that blanks the screen, the longs on its stack from A7 up, the region word and D7 it
    // starts with, where it ends, and whether the sprite list pointer is reset.
    struct Case {
        uint32_t pc;
        std::vector<uint32_t> stack;
        uint16_t region, d7;
        uint32_t next_pc;
        bool sprites;
    };
    const Case cases[] = {
        {0x0B86A4, {0x0B8418}, 0, 0, 0x0B8984, false},       // the notice's end, on into the logo
        {0x0B89D6, {60, 0x0B841C}, 0, 0, 0x0B89E4, false},   // the logo's blank screen
        {0x0B89EA, {0x0B8420}, 2, 0, 0x0B8A22, false},       // the region picture
        {0x0B8A26, {0x0B8420}, 0, 0, 0x0B8A42, false},       // the title
        {0x0B8AD6, {300, 0x0B8420}, 0, 0, 0x0B9060, false},  // after the title texts, on into the demo
        {0x0B8F8A, {0x0B842C}, 0, 0, 0x0B8408, true},        // the high-score screen's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.pc));
        hm.poke_rom16(ROM_REGION_WORD, c.region);
        // Some of these rows run on into the title or the demo, which create tasks, so the slots
        // must be free again for each case.
        hm.put32(KERN_ACTIVE, 1u << 1);
        hm.put32(0x61C100, 0x12345678);  // a text cell
        hm.put32(0x611100, 0x12345678);  // a playfield 2 cell
        // This differs from the reset value 0x600310, so a pointer that was reset and one that was
        // left alone can be told apart.
        hm.put32(RAM_SPRITE_PTR, 0x600400);    // the sprite list pointer
        StackCall stack;
        auto it = c.stack.begin();
        stack.return_address = *it++;
        for (; it != c.stack.end(); ++it) stack.dword(*it);
        native_regs_t in = entry_regs();
        // Only the last row depends on D7: with 0 the high-score screen ends at once instead of
        // yielding again.
        in.d[7] = c.d7;
        const RowResult r = call_row(c.pc, stack, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, c.next_pc);
        EXPECT_EQ(hm.ram32(0x61C100), 0u);
        EXPECT_EQ(hm.ram32(0x611100), 0u);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), c.sprites ? 0x600310u : 0x600400u);
    }
}

// The logo fades back out from its colours to black, the way it came in.
TEST_F(TitleFlow, LogoFadesOutFromItsColoursToBlack) {
    // The first long is the colour the fade starts from and the second the one it goes to. Giving
    // the target a non-zero value makes the step checkable: red goes from 0x1100 to 0x4400, and
    // 0x3300 / 60 truncates to 217 per step.
    hm.poke_rom32(0x0201C0, 0x00112233);
    hm.poke_rom32(0x00190E, 0x00445566);
    const RowResult r = call_row(0x0B89AA, task_stack({120, 0x0B841C}));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x0B89D4u);
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 32, 60, 0x700}}));
    EXPECT_EQ(ramp_colour(hm, 0, 0).r, 0x1100);
    EXPECT_EQ(ramp_colour(hm, 0, 0).step_r, int16_t((0x4400 - 0x1100) / 60));
    EXPECT_EQ(r.regs.d[0], PAL_RAMPS);
}

// ---- title ------------------------------------------------------------------------------

struct TitleCase {
    // The full region word, the wait point the title start reaches for it, and the first title
    // line. Region 0x0203 must behave like region 0, which shows that the word is compared whole
    // and not by its low byte.
    uint16_t region;
    uint32_t pc;  // where the title's start goes
    const char* text;
};

TEST_F(TitleFlow, TitleStartAndTextsFollowTheRegion) {
    for (const TitleCase tc : {TitleCase{0, 0x0B8A42, "TITLE"}, TitleCase{1, 0x0B8A42, "TITLE"},
                               TitleCase{2, 0x0B8A22, "TITLE R2"}, TitleCase{3, 0x0B8A42, "TITLE R3"},
                               TitleCase{0x0203, 0x0B8A42, "TITLE"}}) {
        SCOPED_TRACE(tc.region);
        hm.poke_rom16(ROM_REGION_WORD, tc.region);
        hm.put32(KERN_ACTIVE, 1u << 1);
        RowResult r = call_row(0x0B89EA, task_stack({0x0B8420}));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, tc.pc);
        // Region 2 shows its picture first and waits 120 frames. The others go straight to the
        // title with its wait of 3136.
        EXPECT_EQ(hm.ram32(r.regs.a[7]), tc.region == 2 ? 120u : 3136u);
        EXPECT_EQ(hm.ram32(HW_PF1), tc.region == 2 ? REGION2_CELL_VALUE : 0u);
        // The background runs as task 2 and is created by the title start itself, so it is not
        // there yet while the region 2 picture is up.
        EXPECT_EQ(bool(hm.ram32(KERN_ACTIVE) & 1u << 2), tc.region != 2) << "the title background";
        if (tc.region == 2) {
            // The picture's line-RAM set-up leaves its registers.
            EXPECT_EQ(r.regs.a[0], 0x005C38u);
            EXPECT_EQ(r.regs.a[1], 0x621000u);
            EXPECT_EQ(r.regs.d[3], 0x0000FFFFu);
        }

        // The texts are drawn when the title's wait is over. The stack is therefore set up as that
        // wait leaves it, with the count on top of the return point.
        r = call_row(0x0B8A44, task_stack({3136, 0x0B8420}));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(text_at(hm, 0x61CC84), tc.text);
        EXPECT_EQ(text_at(hm, 0x61CD04), "LINE2");
        EXPECT_EQ(hm.ram8(0x61CC84), 7 * 2) << "both lines in colour 7";
        EXPECT_EQ(hm.ram8(0x61CD04), 7 * 2);
        EXPECT_EQ(r.regs.pc, 0x0B8AD4u);
        EXPECT_EQ(hm.ram32(r.regs.a[7]), 300u);

        // The title's start is a resume point of its own, whatever the region.
        hm.put32(KERN_ACTIVE, 1u << 1);
        // Slot 2 was freed just above, so finding its bit set afterwards proves that this entry
        // created the background again, for region 2 as well.
        r = call_row(0x0B8A26, task_stack({0x0B8420}));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x0B8A42u);
        EXPECT_EQ(hm.ram32(r.regs.a[7]), 3136u);
        EXPECT_TRUE(hm.ram32(KERN_ACTIVE) & 1u << 2);
    }
}

}  // namespace
