// The kernel's TRAP services and simple interrupt entries, each through its table row.
#include "kernel_fixture.h"

#include "game/core/kernel.h"

namespace {

using namespace kernel_test;

// Addresses of the rows the tests enter; TRAPs 3 and 5 are missing because they go by
// KERN_TRAP_END and KERN_TRAP_YIELD. A typical test sets the kernel's variables in RAM, builds an
// exception frame with the service's arguments above it, runs the row with call_at, and compares
// the registers, the variables and the addresses written. The check of the written addresses
// catches a stray write that no value check looks at.
constexpr uint32_t TRAP1 = 0x001E76, TRAP2 = 0x001E0E, TRAP4 = 0x001F30, 
                   TRAP6 = 0x001FE8, TRAP7 = 0x001FAC, TRAP8 = 0x00205C, TRAP9 = 0x0020C8, TRAP10 = 0x002156,
                   TRAP11 = 0x0021BE, TRAP12 = 0x00220E, YIELD = 0x001F62, RTE = 0x000400, IRQ5 = 0x001A6C;

constexpr uint32_t TASK_A7 = TASK_STACK;

using Kernel = KernelTest;

// The 30 rows of the kernel, the system tasks and the object pool.
TEST(KernelRows, AreInTheProgramTableAsSubsystemFour) {
    // Rows are looked up by entry address, so an address changed in the program's table has to
    // change here too.
    const uint32_t rows[] = {0x000400, 0x001A34, 0x001A54, 0x001A66, 0x001A6C, 0x001E0E, 0x001E48, 0x001E76,
                             0x001F30, 0x001F62, 0x001F78, 0x001FAC, 0x001FE8, 0x00205C, 0x0020C8, 0x002156,
                             0x0021BE, 0x00220E, 0x00222E, 0x002274, 0x0038B2, 0x010516, 0x01057C, 0x0105EC,
                             0x01060E, 0x010638, 0x010672, 0x0CEE7C, 0x0CEE84, 0x0CEE8C};
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (uint32_t addr : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        // This has to stop the test: the end iterator has no index to look up in the next check.
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The subsystem numbers are in an array parallel to the rows, so a row's position in one
        // is its index in the other.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 4u) << hex(addr);
    }
}

// A request of 0 takes the lowest free slot. Otherwise only the low word counts: 0 to 15 asks for
// exactly that slot and fails if it is taken, and a larger value takes the highest free slot. So
// 0x00010000 asks for slot 0 itself, which a plain 0 cannot do, and 0x10 with slots 14 and 15
// taken gives 13.
TEST_F(Kernel, Trap1ChoosesTheSlotByRequest) {
    struct Case {
        uint32_t active;
        uint32_t request;
        int slot;  // -1: none
    } cases[] = {
        {0x0000000E, 0, 0},          {0x0000000F, 0, 4},           {0x0000FFFF, 0, -1},
        {0x00000001, 7, 7},          {0x00000080, 7, -1},          {0x00000000, 0x00010000, 0},
        {0x00000001, 0x00010000, -1}, {0x00000000, 0xFFFF0005, 5}, {0x00000000, 0x10, 15},
        {0x0000C000, 0x10, 13},      {0x0000FFFE, 0x8000, 0},      {0x0000FFFF, 0xFFFF, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "active " << hex(k.active) << " request " << hex(k.request));
        running(2);
        // The creator, slot 2, is active in every case, so bit 2 is added to whatever mask the
        // case gives.
        active(k.active | 0x4);
        hm.put32(status_of(2), 0x00020000);
        // The arguments in stack order are the start address, the slot request and the parameter
        // for the new task.
        const uint32_t a7 = trap_frame(TASK_A7, {0x1B4000, k.request, 0x5A5A0001});
        const native_regs_t regs = regs_tagged(0x31);
        const RowResult r = call_at(TRAP1, a7, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = regs;
        want.a[7] = a7;
        want.pc = KERN_CREATE_DONE;
        // A failed create returns 0 in D0, the same value as a successful create of slot 0. What
        // tells them apart here is that failure writes no RAM at all.
        if (k.slot < 0 || (k.active | 0x4) & (1u << k.slot)) {
            want.d[0] = 0;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_TRUE(r.ram.empty());
            hm.put32(KERN_ACTIVE, 0);
            continue;
        }
        const uint32_t n = uint32_t(k.slot);
        want.d[0] = n;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(KERN_ACTIVE), k.active | 0x4 | 1u << n);
        // A set event bit means that no value is pending from that slot, so a new task starts with
        // all sixteen set.
        EXPECT_EQ(hm.ram16(events_of(n)), 0xFFFF);
        EXPECT_EQ(hm.ram32(status_of(n)), 0x00020000u);  // owner: the creator
        // The 76 bytes below the new stack's top are, from the bottom, 60 for fifteen saved
        // registers, 8 for the exception frame (SR, PC and format word), 4 for the return address
        // and 4 for the parameter. The context pointer therefore starts at t - 76, and popping the
        // registers leaves A7 at t - 16, on the frame.
        const uint32_t t = task_stack_top(n);
        EXPECT_EQ(hm.ram32(ctx_ptr_of(n)), t - 76);
        EXPECT_TRUE(writes_only(r, {KERNEL_VARS, {t - 76, t - 1}}));
        // Its first resume returns from exception to the start address with SR
        // 0x2000; the start routine sees its parameter above a return to TRAP 3.
        native_regs_t task = moved(regs, t - 16, 0);
        task.d[0] = n;
        EXPECT_TRUE(same_regs(context_at(t - 76), task));
        EXPECT_EQ(hm.ram16(t - 16), 0x2000);
        EXPECT_EQ(hm.ram32(t - 14), 0x1B4000u);
        EXPECT_EQ(hm.ram16(t - 10), 0);
        EXPECT_EQ(hm.ram32(t - 8), KERN_TRAP_END);
        EXPECT_EQ(hm.ram32(t - 4), 0x5A5A0001u);
        // The next case starts from a clean slot.
        for (uint32_t a = t - 76; a < t; a++) hm.put8(a, 0);
        hm.put32(status_of(n), 0);
        hm.put16(events_of(n), 0);
        hm.put32(ctx_ptr_of(n), 0);
    }
}

// The mask names the slots to end, less slot 0 and the caller. With caller 4, mask 0x5A31 loses
// bits 0 and 4 and becomes 0x5A20; clearing those bits in 0xF0FF leaves 0xA0DF.
TEST_F(Kernel, Trap2SparesSlot0AndTheCallerAndLeavesTheArrays) {
    struct Case {
        uint32_t mask, active_after;
    } cases[] = {
        {0xFFFFFFFF, 0x00000011},
        // Bytes unlike each other and unlike the frame's vector word below the argument.
        {0x00005A31, 0x0000A0DF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.mask));
        running(4);
        active(0x0000F0FF);
        // Each status cell gets its own content, and the check on written addresses then shows
        // that ending a task clears only its active bit.
        for (uint32_t n = 0; n < 16; n++) hm.put32(status_of(n), 0x00010000 * n);
        const uint32_t a7 = trap_frame(TASK_A7, {k.mask});
        const native_regs_t regs = regs_tagged(0x32);
        const RowResult r = call_at(TRAP2, a7, regs);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, moved(regs, a7, KERN_KILL_DONE)));
        EXPECT_EQ(hm.ram32(KERN_ACTIVE), k.active_after);
        EXPECT_TRUE(writes_only(r, {{KERN_ACTIVE, KERN_ACTIVE + 3}}));
    }
}

// Slot 0 must stay, so for it the service comes back to KERN_END_SLOT0 instead of entering the
// scan. For another slot no registers are saved, since the task never resumes.
TEST_F(Kernel, Trap3EndsTheTaskUnlessItIsSlot0) {
    // Slot 0: nothing changes, D0 = the mask and D1's low word = the slot.
    running(0);
    active(0x00000245);
    native_regs_t regs = regs_tagged(0x33);
    RowResult r = call_at(KERN_TRAP_END, TASK_A7, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = regs;
    want.a[7] = TASK_A7;
    want.d[0] = 0x245;
    // Only the low word of D1 is loaded, so the upper half keeps the caller's bits.
    want.d[1] = (regs.d[1] & 0xFFFF0000);
    want.pc = KERN_END_SLOT0;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.ram.empty());

    // Slot 6: its bit goes and the scan goes on from slot 7; slot 9 runs.
    running(6);
    // Slots 0, 6 and 9 are active. Slot 0 is runnable as well, but the scan moves upwards from the
    // ended slot and so meets 9 first.
    active(0x00000241);
    hm.put32(status_of(6), 0x00060000);
    const native_regs_t nine = regs_tagged(0x09);
    const uint32_t h = park(9, 0x00000000, nine);
    r = call_at(KERN_TRAP_END, TASK_A7, regs_tagged(0x33));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(KERN_ACTIVE), 0x00000201u);
    want = nine;
    // The 60 bytes of saved registers have been popped, which leaves A7 on the exception frame
    // that KERN_RESUME returns through.
    want.a[7] = h + 60;
    want.pc = KERN_RESUME;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(hm.ram16(KERN_CUR_SLOT), 9);
    EXPECT_EQ(hm.ram32(KERN_CTX_CELL), ctx_ptr_of(9));
}

// TRAPs 4 and 5 park the caller's registers below its A7 and switch to the
// next runnable slot; here that is slot 11.
TEST_F(Kernel, Trap4And5SaveTheCallerAndRunTheNextSlot) {
    // In a status long, bit 31 marks a sleeper, bit 30 a blocked task and bit 29 is the deliver
    // flag; the low word is the sleep count or the mask of slots waited for. TRAP 4 writes the
    // word afresh: slot 6 sleeping 7 frames gives 0xA0060007. A yield only clears the top two
    // bits, so 0xE0030005 becomes 0x20030005.
    struct Case {
        uint32_t row;
        uint32_t status_before;
        uint16_t frames;
        uint32_t status_after;
    } cases[] = {
        {TRAP4, 0x00030000, 7, 0xA0060007},
        {TRAP4, 0x00030000, 0, 0xA0060000},
        {KERN_TRAP_YIELD, 0xE0030005, 0, 0x20030005},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        running(6);
        active(0x00000840);
        hm.put32(status_of(6), k.status_before);
        hm.put32(mailbox_of(6), 0x77777777);
        hm.put32(ctx_ptr_of(6), 0);
        const native_regs_t eleven = regs_tagged(0x0B);
        const uint32_t h = park(11, 0, eleven);
        // The frame count is the low word of the argument; the 0xABCD above it must not reach the
        // status.
        const uint32_t a7 = trap_frame(TASK_A7, {0xABCD0000u | k.frames});
        const native_regs_t regs = regs_tagged(0x34 + uint32_t(&k - cases));  // each case saves its own
        const RowResult r = call_at(k.row, a7, regs);
        ASSERT_TRUE(r.done());
        native_regs_t saved = regs;
        saved.a[7] = a7;
        EXPECT_TRUE(same_regs(context_at(a7 - 60), saved));
        EXPECT_EQ(hm.ram32(ctx_ptr_of(6)), a7 - 60);
        EXPECT_EQ(hm.ram32(status_of(6)), k.status_after);
        // TRAP 4 empties the mailbox because waking with the deliver flag hands its content over
        // in D0, and an old value would look like a new one. A yield leaves it alone.
        EXPECT_EQ(hm.ram32(mailbox_of(6)), k.row == TRAP4 ? 0u : 0x77777777u);
        EXPECT_TRUE(same_regs(r.regs, moved(eleven, h + 60, KERN_RESUME)));
        EXPECT_TRUE(writes_only(r, {KERNEL_VARS, {a7 - 60, a7 - 1}}));
    }
}

// A JSR leaves only a 4-byte return address, but the resume path needs an 8-byte exception frame.
// The routine takes 4 more bytes and moves the return address down by 2: SR at a7 - 4, PC at a7 -
// 2 and a zero format word at a7 + 2. The caller's long at a7 + 4 must survive.
TEST_F(Kernel, YieldSubroutineTurnsItsCallIntoAnExceptionFrame) {
    for (uint16_t sr : {uint16_t(0x2704), uint16_t(0)}) {
        SCOPED_TRACE(sr);
        const uint32_t a7 = TASK_A7 - 4;
        hm.put32(a7, 0x1B5678);
        hm.put32(a7 + 4, 0x11223344);
        const native_regs_t regs = regs_tagged(0x35);
        const RowResult r = call_at(YIELD, a7, regs, sr);
        ASSERT_TRUE(r.done());
        const uint16_t s = sr ? sr : 0x200C;
        EXPECT_TRUE(same_regs(r.regs, moved(regs, a7 - 4, KERN_TRAP_YIELD)));
        EXPECT_EQ(hm.ram16(KERN_YIELD_SR), s);
        EXPECT_EQ(hm.ram16(a7 - 4), s);
        EXPECT_EQ(hm.ram32(a7 - 2), 0x1B5678u);
        EXPECT_EQ(hm.ram16(a7 + 2), 0);
        EXPECT_EQ(hm.ram32(a7 + 4), 0x11223344u);
        EXPECT_TRUE(writes_only(r, {{KERN_YIELD_SR, KERN_YIELD_SR + 1}, {a7 - 4, a7 + 3}}));
    }
}

// When the sender's event bit is already clear, the value is taken from its cell and the task goes
// on without a scan. Taking it sets the bit again, here 0xFFBF to 0xFFFF, so the same value is not
// received twice.
TEST_F(Kernel, Trap6ReturnsAPendingValueAtOnce) {
    running(2);
    hm.put32(status_of(2), 0x00020000);
    hm.put16(events_of(2), 0xFFBF);  // a value from slot 6 is pending
    hm.put32(cell_of(2, 6), 0xCAFEF00D);
    const uint32_t a7 = trap_frame(TASK_A7, {0x36}, 0x2013, 0x1B2222);  // sender 6, bits above 3 dropped
    const native_regs_t regs = regs_tagged(0x36);
    const RowResult r = call_at(TRAP6, a7, regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = regs;
    want.d[0] = 0xCAFEF00D;
    want.a[7] = a7 + 8;
    want.pc = 0x1B2222;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(r.regs.sr, 0x2013);
    EXPECT_EQ(hm.ram16(events_of(2)), 0xFFFF);
    EXPECT_EQ(hm.ram32(status_of(2)), 0x00060000u);  // the second byte names the sender
    native_regs_t saved = regs;
    // The value is in the saved context as well as in the live D0, so both copies of the registers
    // agree.
    saved.d[0] = 0xCAFEF00D;
    saved.a[7] = a7;
    EXPECT_TRUE(same_regs(context_at(a7 - 60), saved));
    EXPECT_EQ(hm.ram32(ctx_ptr_of(2)), a7 - 60);
}

// TRAP 6 waits for one sender and turns its number into a mask bit, 6 into 0x0040, with the
// deliver flag set. TRAP 7 takes the low word of its argument as the mask and sets no deliver
// flag.
TEST_F(Kernel, Trap6And7BlockAndEnterTheSchedulerMasked) {
    struct Case {
        uint32_t row;
        uint32_t arg;
        uint32_t status;
        uint16_t sr;
    } cases[] = {
        {TRAP6, 0x06, 0x60020040, 0x2700},  // nothing pending from 6: X goes too
        {TRAP7, 0x1234A5A5, 0x4002A5A5, 0x2710},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        running(2);
        hm.put32(status_of(2), 0x00020000);
        hm.put16(events_of(2), 0xFFFF);
        const uint32_t a7 = trap_frame(TASK_A7, {k.arg});
        const native_regs_t regs = regs_tagged(0x37);
        // Both rows raise the interrupt mask from 4 to 7 and drop N and C before entering the
        // scan. TRAP 7 keeps X, and so ends with 0x2710 where TRAP 6 has 0x2700.
        const RowResult r = call_at(k.row, a7, regs, 0x2419);  // mask 4, X N C
        ASSERT_TRUE(r.done());
        native_regs_t want = regs;
        want.d[0] = k.status;
        want.a[7] = a7 - 60;
        // These rows stop at the scheduler's entry with A7 still on the saved registers; they do
        // not pick the next task themselves.
        want.pc = KERN_SCHEDULER;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(r.regs.sr, k.sr);
        EXPECT_EQ(hm.ram32(status_of(2)), k.status);
        native_regs_t saved = regs;
        saved.a[7] = a7;
        EXPECT_TRUE(same_regs(context_at(a7 - 60), saved));
        EXPECT_EQ(hm.ram32(ctx_ptr_of(2)), a7 - 60);
        EXPECT_TRUE(writes_only(r, {KERNEL_VARS, {a7 - 60, a7 - 1}}));
    }
}

// The idle code runs with a position above 15, which has no status, mailbox or event word of its
// own. The services must therefore leave before they index those arrays.
TEST_F(Kernel, ServicesReturnAtOnceFromSlotsAbove15) {
    for (uint32_t row : {TRAP6, TRAP8, TRAP9, TRAP10}) {
        SCOPED_TRACE(hex(row));
        running(16);
        hm.put32(KERN_CTX_CELL, KERN_IDLE_CTX);
        // Every slot is blocked on all sixteen, so a service that went on by mistake would find
        // something to release or deliver, and the check on written addresses would show it.
        for (uint32_t n = 0; n < 16; n++) hm.put32(status_of(n), 0x40000000 | 0xFFFF);
        const uint32_t a7 = trap_frame(TASK_A7, {3, 0x99});
        const native_regs_t regs = regs_tagged(0x38);
        const RowResult r = call_at(row, a7, regs);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, moved(regs, a7 + 8, 0x1B1234)));
        // Only the register saves below A7, and TRAP 6's context pointer.
        EXPECT_TRUE(writes_only(r, {{a7 - 60, a7 - 1}, {KERN_IDLE_CTX, KERN_IDLE_CTX + 3}}));
    }
}

// The registers TRAPs 8 to 12 save below A7, in MOVEM order, with A7 left where it was.
TEST_F(Kernel, Traps8To12SaveTheirRegistersBelowA7) {
    struct Case {
        uint32_t row;
        std::vector<int> regs;  // 0-7 D0-D7, 8-15 A0-A7
    } cases[] = {
        {TRAP8, {0, 1, 2, 11, 12}},
        {TRAP9, {0, 1, 2, 3, 12}},
        {TRAP10, {0, 1, 2, 12}},
        {TRAP11, {0, 1, 2, 12}},
        {TRAP12, {2, 3, 12}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        running(1);
        const uint32_t a7 = trap_frame(TASK_A7, {0, 0});
        // The fill marks bytes the row did not touch; the long just below the last saved register
        // must still hold it, which shows that no further register was saved.
        for (uint32_t a = a7 - 64; a < a7; a++) hm.put8(a, 0xEE);
        const native_regs_t regs = regs_tagged(0x39);
        const RowResult r = call_at(k.row, a7, regs);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, moved(regs, a7 + 8, 0x1B1234)));
        // MOVEM puts the lowest register at the lowest address. For TRAP 8's five registers, D0 is
        // at a7 - 20 and A4 at a7 - 4.
        const uint32_t first = a7 - 4 * uint32_t(k.regs.size());
        for (size_t i = 0; i < k.regs.size(); i++) {
            const int n = k.regs[i];
            EXPECT_EQ(hm.ram32(first + 4 * uint32_t(i)), n < 8 ? regs.d[n] : regs.a[n - 8]) << "register " << n;
        }
        EXPECT_EQ(hm.ram32(first - 4), 0xEEEEEEEEu);
    }
}

// A task blocked by two TRAP 8 callers runs again only when the second releases it.
TEST_F(Kernel, Trap10ReleasesOnlyWhenTheLastBlockerLetsGo) {
    hm.put32(status_of(6), 0xA0030005);  // sleeping with the deliver flag
    hm.put32(mailbox_of(6), 0x12345678);
    hm.put16(events_of(6), 0x0000);
    // The ASSERT leaves only this lambda, so after a failure the test goes on with its next step.
    auto trap = [&](uint32_t row, uint32_t caller, uint32_t mask) {
        running(caller);
        const uint32_t a7 = trap_frame(TASK_A7, {mask});
        ASSERT_TRUE(call_at(row, a7, regs_tagged(0x3A)).done());
    };
    // Blocking replaces the sleep state: the count 5 and the owner 3 go, the deliver flag stays
    // and the low word becomes the mask of blockers, here bit 2. The same bit is set in the
    // target's event word.
    trap(TRAP8, 2, 0x00000044);  // slot 2 blocks 6 (and would block itself: its bit is dropped)
    EXPECT_EQ(hm.ram32(status_of(6)), 0x60000004u);
    EXPECT_EQ(hm.ram32(status_of(2)), 0u);
    EXPECT_EQ(hm.ram16(events_of(6)), 0x0004);
    trap(TRAP8, 4, 0x00000040);
    EXPECT_EQ(hm.ram32(status_of(6)), 0x60000014u);
    EXPECT_EQ(hm.ram16(events_of(6)), 0x0014);
    trap(TRAP10, 2, 0x00000040);
    // Slot 4 still holds its bit, so the task stays blocked and the mailbox is untouched.
    EXPECT_EQ(hm.ram32(status_of(6)), 0x60000010u);
    EXPECT_EQ(hm.ram32(mailbox_of(6)), 0x12345678u);
    trap(TRAP10, 4, 0x00000040);
    // The last release makes the task runnable with the releaser as owner. With the deliver flag
    // set the mailbox is cleared, so the task resumes with 0 instead of an old value.
    EXPECT_EQ(hm.ram32(status_of(6)), 0x00040000u);
    EXPECT_EQ(hm.ram32(mailbox_of(6)), 0u);
    // A task not blocked on the caller is left alone.
    hm.put32(status_of(7), 0x40000001);
    trap(TRAP10, 4, 0x00000080);
    EXPECT_EQ(hm.ram32(status_of(7)), 0x40000001u);
    // Slot 15 blocks and releases like any other.
    trap(TRAP8, 15, 0x00000080);
    EXPECT_EQ(hm.ram32(status_of(7)), 0x40008001u);
    trap(TRAP10, 15, 0x00000080);
    EXPECT_EQ(hm.ram32(status_of(7)), 0x40000001u);
    // A sleeper whose count holds the caller's bit is not blocked on it.
    hm.put32(status_of(9), 0x80030010);
    trap(TRAP10, 4, 0x00000200);
    EXPECT_EQ(hm.ram32(status_of(9)), 0x80030010u);
    // Without the deliver flag the block keeps none, and the release leaves the mailbox.
    hm.put32(status_of(8), 0x00030000);
    hm.put32(mailbox_of(8), 0x55555555);
    trap(TRAP8, 4, 0x00000100);
    EXPECT_EQ(hm.ram32(status_of(8)), 0x40000010u);
    trap(TRAP10, 4, 0x00000100);
    EXPECT_EQ(hm.ram32(status_of(8)), 0x00040000u);
    EXPECT_EQ(hm.ram32(mailbox_of(8)), 0x55555555u);
}

// Delivery needs both the blocked flag and the sender's bit in the receiver's mask; a sleep count
// with that bit does not qualify. If other slots are still awaited, only the sender's bits change
// and the value goes to neither the mailbox nor a cell. The last awaited sender writes the
// mailbox, with or without the deliver flag.
TEST_F(Kernel, Trap9WakesAWaitingReceiverOrLeavesTheValuePending) {
    struct Case {
        const char* what;
        uint32_t sender, target;
        uint32_t status, events;
        uint32_t want_status, want_events, want_mailbox;
        uint32_t cell;  // where the value is left pending, or 0
    } cases[] = {
        {"receiver waits for the sender alone", 5, 3, 0x60030020, 0xFFDF, 0x20050000, 0xFFFF, 0x0BADCAFE, 0},
        // The receiver's own slot number (3, odd) in the status goes; the owner is the sender.
        {"an even sender to an odd receiver", 4, 3, 0x60030010, 0xFFEF, 0x20040000, 0xFFFF, 0x0BADCAFE, 0},
        {"receiver waits for two slots", 5, 3, 0x40030021, 0xFFDE, 0x40030001, 0xFFFE, 0x11111111, 0},
        {"blocked without the deliver flag", 1, 3, 0x40000002, 0xFFFD, 0x00010000, 0xFFFF, 0x0BADCAFE, 0},
        {"receiver not waiting", 1, 3, 0x80030004, 0xFFFF, 0x80030004, 0xFFFD, 0x11111111, cell_of(3, 1)},
        // A sleep count that holds the sender's bit, and a receiver blocked on another slot.
        {"sleeper with the sender's bit", 2, 3, 0x80030004, 0xFFFF, 0x80030004, 0xFFFB, 0x11111111, cell_of(3, 2)},
        {"receiver waits for another slot", 5, 3, 0x40030004, 0xFFFF, 0x40030004, 0xFFDF, 0x11111111, cell_of(4, 1)},
        // Senders from 4 on share their cells with the receivers after the target.
        {"sender 5 to receiver 0", 5, 0, 0x00000000, 0xFFFF, 0x00000000, 0xFFDF, 0x11111111, cell_of(1, 1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        running(k.sender);
        hm.put32(status_of(k.target), k.status);
        hm.put16(events_of(k.target), uint16_t(k.events));
        hm.put32(mailbox_of(k.target), 0x11111111);
        const uint32_t a7 = trap_frame(TASK_A7, {0xFFFF0000 | k.target, 0x0BADCAFE});
        const RowResult r = call_at(TRAP9, a7, regs_tagged(0x3B));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(status_of(k.target)), k.want_status);
        EXPECT_EQ(hm.ram16(events_of(k.target)), k.want_events);
        EXPECT_EQ(hm.ram32(mailbox_of(k.target)), k.want_mailbox);
        if (k.cell) {
            EXPECT_EQ(hm.ram32(k.cell), 0x0BADCAFEu);
        }
        // The pending cell is allowed only in the cases that name one, so a delivery that also
        // wrote a cell would fail. The 20 bytes below A7 are the five registers TRAP 9 saves.
        std::vector<AddrRange> allowed = {{a7 - 20, a7 - 1},
                                          {status_of(k.target), status_of(k.target) + 3},
                                          {events_of(k.target), events_of(k.target) + 1},
                                          {mailbox_of(k.target), mailbox_of(k.target) + 3}};
        if (k.cell) allowed.push_back({k.cell, k.cell + 3});
        for (const RamChange& c : r.ram) {
            bool inside = false;
            for (const AddrRange& g : allowed) inside |= c.addr >= g.lo && c.addr <= g.hi;
            EXPECT_TRUE(inside) << hex(c.addr);
        }
        hm.put32(cell_of(3, 1), 0);
        hm.put32(cell_of(1, 1), 0);
    }
    // A target above 15 changes nothing.
    running(1);
    const uint32_t a7 = trap_frame(TASK_A7, {16, 0x0BADCAFE});
    const RowResult r = call_at(TRAP9, a7, regs_tagged(0x3B));
    EXPECT_TRUE(writes_only(r, {{a7 - 20, a7 - 1}}));
}

// A restart drops the sleeping and blocked flags together with the low word, so the target is
// runnable whatever it waited for. The value goes into the mailbox whether or not the deliver flag
// is set.
TEST_F(Kernel, Trap11RestartsByFiveBitsAndTrap12SetsEventBits) {
    struct Case {
        uint32_t target, status, status_after;
    } cases[] = {
        {0xFFFFFFE3, 0xE00A0007, 0x20230000},  // only the deliver flag stays
        {0x00000007, 0x400B0003, 0x00230000},  // blocked without it: nothing stays
    };
    RowResult r;
    uint32_t a7 = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.status));
        running(0x0123);  // only the low byte of the slot reaches the owner field
        // The target is cut to five bits, so 0xFFFFFFE3 means slot 3.
        const uint32_t t = k.target & 0x1F;
        hm.put32(status_of(t), k.status);
        a7 = trap_frame(TASK_A7, {k.target, 0x600DF00D + t});
        r = call_at(TRAP11, a7, regs_tagged(0x3C));
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(status_of(t)), k.status_after);
        EXPECT_EQ(hm.ram32(mailbox_of(t)), 0x600DF00D + t);
    }

    running(5);
    // TRAP 12 works on the caller's own event word and ORs in the argument's low word: 0x0F00 with
    // 0x0081 gives 0x0F81. Bits that are already set stay set.
    hm.put16(events_of(5), 0x0F00);
    a7 = trap_frame(TASK_A7, {0xFFFF0081});
    r = call_at(TRAP12, a7, regs_tagged(0x3D));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(events_of(5)), 0x0F81);
    EXPECT_TRUE(writes_only(r, {{a7 - 12, a7 - 1}, {events_of(5), events_of(5) + 1}}));
}

TEST_F(Kernel, ReturnFromExceptionAndLevel5) {
    const uint32_t a7 = trap_frame(TASK_A7, {}, 0x2015, 0x1B3456, 0x0074);
    // The count starts at its maximum to show that it wraps to 0. Because it is checked after both
    // rows, it also shows that the plain return does not count.
    hm.put16(KERN_IRQ5_COUNT, 0xFFFF);
    for (uint32_t row : {RTE, IRQ5}) {
        SCOPED_TRACE(hex(row));
        const native_regs_t regs = regs_tagged(0x3E);
        const RowResult r = call_at(row, a7, regs);
        ASSERT_TRUE(r.done());
        // Both rows pop the whole 8-byte frame and take SR and PC from it. They leave its bytes in
        // place, so one frame serves both passes.
        EXPECT_TRUE(same_regs(r.regs, moved(regs, a7 + 8, 0x1B3456)));
        EXPECT_EQ(r.regs.sr, 0x2015);
    }
    EXPECT_EQ(hm.ram16(KERN_IRQ5_COUNT), 0);
}

}  // namespace
