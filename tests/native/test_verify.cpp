// Verify mode on the interpreter core: sampling, the reference run, the
// comparison and its messages, declines, timeouts, and the profile a verify
// run saves.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "game/core/hw.h"
#include "native/tq_wrappers.h"
#include "native/vq_native_profile.h"
#include "native/vq_native_verify.h"
#include "tests/native/native_test_support.h"
#include "tests/support/m68k_asm.h"

using namespace native_test;

namespace {

constexpr uint32_t ROUTINE = 0x3000;  // D1 = D0 + 1, kept in RAM and sent to the I/O byte twice
constexpr uint32_t TWICE = 0x3080;    // D2 = D2 * 2
constexpr uint32_t CALLER = 0x3100;   // D6 + 1 rounds of both, then parks
// The caller ends in a branch to itself, so a PC that stays at this address shows that all rounds
// are done.
constexpr uint32_t PARK = 0x3200;
constexpr uint32_t RESULT = 0x400200;
constexpr uint32_t ENTRY_A7 = STACK_TOP - 4;  // inside ROUTINE, below the caller's return address

// The addresses are written out in the text, so each .org and jump target has to be changed
// together with the constants above.
constexpr const char* PROGRAM = R"(
        .text
        .org 0x3000
        move.l %d0, %d1
        addq.l #1, %d1
        move.l %d1, 0x400200
        move.b %d1, 0x4A0013
        move.b %d0, 0x4A0013
        rts

        .org 0x3080
        add.l %d2, %d2
        rts

        .org 0x3100
round:  jsr 0x3000
        jsr 0x3080
        dbra %d6, round
        jmp 0x3200

        .org 0x3200
park:   bra.s park
)";

// The test program's machine with this file's routines added to its ROM.
struct VerifyMachine : Machine {
    VerifyMachine() {
        // The assembled image is indexed from address 0, so the same offset fits image and ROM.
        // Copying from ROUTINE on leaves the base test program below it in place.
        const tq_test::AsmResult a = tq_test::assemble(PROGRAM, "-mcpu=68ec020");
        EXPECT_TRUE(a.ok) << a.log;
        std::copy(a.bytes.begin() + ROUTINE, a.bytes.end(), rom.begin() + ROUTINE);
        // A fixed frame number, since the mismatch messages print it as "frame 7".
        m->frame_count = 7;
    }

    // Runs `calls` rounds from a fresh stack with D0 = 5 until the caller has
    // parked and no reference run is pending.
    void run_rounds(uint32_t calls) {
        // With D0 = 5 the routine yields D1 = 6 and sends 06 and then 05 to the I/O byte. These
        // are the numbers in the expected messages.
        m68k_set_reg(M68K_REG_D0, 5);
        m68k_set_reg(M68K_REG_D2, 3);
        // The dbra loop runs once more than its counter says. It counts in the low word of D6, so
        // calls has to lie between 1 and 65536; zero would wrap round to 65536 rounds.
        m68k_set_reg(M68K_REG_D6, calls - 1);
        m->total_cycles += run_from(CALLER, 1000);
        // The limit turns a caller that is lost, or a reference run that does not end, into a
        // failure and not an endless loop.
        for (int i = 0; i < 100000; i++) {
            // Parking alone is not enough: a pending reference run can only finish while the
            // interpreter keeps executing, and its counters would still be incomplete.
            if (m68k_get_reg(nullptr, M68K_REG_PC) == PARK && !vq_native_verify_pending()) return;
            m->total_cycles += m68k_execute(10000);
        }
        ADD_FAILURE() << "the caller never parked";
    }
};

void enable_verify(Machine& hm, const Table& table) {
    vq_native_set_table(&table.t);
    vq_native_set_filter(nullptr, 0, nullptr, 0);
    // The last argument selects verify mode; the plain native run of the self-test passes 0 there.
    vq_native_enable(hm.m.get(), 1);
}

class Verify : public NativeTest {
protected:
    void TearDown() override {
        // The verify state is global and outlives the machine, so it is reset for the next test.
        tq_verify = {};
        NativeTest::TearDown();
    }
};

// ---- twins of ROUTINE -----------------------------------------------------------

int correct(native_ctx_t* c, native_regs_t* r) {
    r->d[1] = r->d[0] + 1;
    wr32(c, RESULT, r->d[1]);
    wr8(c, HW_IO_PORT13, uint8_t(r->d[1]));
    wr8(c, HW_IO_PORT13, uint8_t(r->d[0]));
    return 0;
}

int wrong_d1(native_ctx_t* c, native_regs_t* r) {
    correct(c, r);
    // 5 + 100 is 105, the 00000069 in the expected message.
    r->d[1] = r->d[0] + 100;
    return 0;
}

int wrong_d2(native_ctx_t* c, native_regs_t* r) {
    correct(c, r);
    // D2 is not among the argument masks, so this change is not reported.
    r->d[2] = 0xBAD;
    return 0;
}

int ten_bytes(native_ctx_t* c, native_regs_t* r) {
    correct(c, r);
    // Eight bytes in work RAM and two at 0x440010 make ten. The message shows six of them and sums
    // up the other four.
    for (uint32_t i = 0; i < 8; i++) wr8(c, 0x400300 + i, 1);
    wr16(c, 0x440010, 0x0101);
    return 0;
}

// Writes one byte at a distance from A7 at entry, which is 0x41EFFC here. Offset -257 hits
// 0x41EEFB and +8 hits 0x41F004, both reported; everything from -256 to +7 is left out of the
// comparison.
template <int Offset> int stack_byte(native_ctx_t* c, native_regs_t* r) {
    correct(c, r);
    wr8(c, r->a[7] + Offset, 0xEE);
    return 0;
}

// RAM and D1 come out right, so the shorter list of I/O writes is the only difference left to
// report.
int io_missing(native_ctx_t* c, native_regs_t* r) {
    r->d[1] = r->d[0] + 1;
    wr32(c, RESULT, r->d[1]);
    wr8(c, HW_IO_PORT13, uint8_t(r->d[1]));
    return 0;
}

int io_other_value(native_ctx_t* c, native_regs_t* r) {
    r->d[1] = r->d[0] + 1;
    wr32(c, RESULT, r->d[1]);
    wr8(c, HW_IO_PORT13, uint8_t(r->d[1]));
    // The interpreter sends 05 as its second write. Writes are numbered from zero, so the message
    // calls this one mmio[1].
    wr8(c, HW_IO_PORT13, 7);
    return 0;
}

// Adds the RTS step to a register twin. The twin is a template argument because a table row holds
// a plain function pointer with no room for extra data.
template <native_reg_fn F> int rts(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(F, c, r); }

// Continues at the return address itself, with the wrong A7 and SR.
int continuation_wrong_a7_sr(native_ctx_t* c, native_regs_t* r) {
    correct(c, r);
    // The return address has to be read before A7 moves away from it.
    r->pc = rd32(c, r->a[7]);
    // 0x41EFFC + 4 + 0x10 gives 0x41F010, where the interpreter ends at 0x41F000.
    r->a[7] += 4 + 0x10;
    r->sr = 0x2704;
    return 0;
}

// Continues where the interpreter never goes.
int unreachable_continuation(native_ctx_t* c, native_regs_t* r) {
    correct(c, r);
    // No code of the test program leads to this address, so the reference run waits there in vain.
    r->pc = 0x3FFE;
    return 0;
}

native_entry_t routine_row(native_wrapper_fn w, uint32_t kind = NATIVE_KIND_RTS,
                           const native_masks_t& masks = TQ_MASKS_ARGS) {
    return tq_row(ROUTINE, kind, w, "Fn 0x003000 auto", masks);
}

// Builds the expected lines for calls 1 to printed. The fault text brings its own leading space
// and closing semicolon.
std::string mismatch_lines(const std::string& text, int printed) {
    std::string out;
    for (int call = 1; call <= printed; call++)
        out += "VERIFY MISMATCH 003000 Fn 0x003000 auto (call " + std::to_string(call) + ", frame 7):" + text + "\n";
    return out;
}

// Four sampled calls of each twin: a faulty one is reported three times and
// counted four times; the game always goes on with the interpreter's result.
TEST_F(Verify, ComparisonMessages) {
    // Each case swaps one row for ROUTINE. Kind and masks belong to the case, because the same
    // wrong twin is a fault under one set of masks and passes under another.
    struct Case {
        const char* what;
        native_entry_t row;
        const char* text;  // empty: the twin matches
    };
    const Case cases[] = {
        {"correct twin", routine_row(rts<correct>), ""},
        {"wrong masked register", routine_row(rts<wrong_d1>), " D1 interp=00000006 native=00000069;"},
        {"wrong register outside the masks", routine_row(rts<wrong_d2>), ""},
        {"row without masks", routine_row(rts<wrong_d1>, NATIVE_KIND_RTS, TQ_MASKS_NONE), ""},
        {"A7 and SR named by register number", routine_row(continuation_wrong_a7_sr, NATIVE_KIND_PC_SR, TQ_MASKS_ALL),
         " R15 interp=0041f000 native=0041f010; R17 interp=00002700 native=00002704;"},
        {"ten wrong bytes", routine_row(rts<ten_bytes>),
         " wram[400300] interp=00 native=01; wram[400301] interp=00 native=01; wram[400302] interp=00 native=01;"
         " wram[400303] interp=00 native=01; wram[400304] interp=00 native=01; wram[400305] interp=00 native=01;"
         " (+4 more bytes)"},
        {"stack byte at A7-257", routine_row(rts<stack_byte<-257>>), " wram[41eefb] interp=00 native=ee;"},
        {"stack byte at A7-256", routine_row(rts<stack_byte<-256>>), ""},
        {"stack byte at A7-100", routine_row(rts<stack_byte<-100>>), ""},
        {"stack byte at A7+7", routine_row(rts<stack_byte<7>>), ""},
        {"stack byte at A7+8", routine_row(rts<stack_byte<8>>), " wram[41f004] interp=00 native=ee;"},
        {"one I/O write missing", routine_row(rts<io_missing>),
         " mmio writes interp=2 native=1; i4a0013:06 i4a0013:05;"},
        {"I/O write with another value", routine_row(rts<io_other_value>),
         " mmio[1] interp=4a0013:05 native=4a0013:07;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine and table for each case, so that call numbers and counters start again.
        VerifyMachine hm;
        Table table({c.row});
        enable_verify(hm, table);
        testing::internal::CaptureStderr();
        hm.run_rounds(4);
        const std::string err = testing::internal::GetCapturedStderr();
        const bool faulty = *c.text != '\0';
        EXPECT_EQ(err, faulty ? mismatch_lines(c.text, 3) : "");
        const native_entry_stats_t* s = vq_native_entry_stats(0);
        EXPECT_EQ(s->calls, 4u);
        // Verified counts finished comparisons, whatever their outcome, so a faulty twin has four
        // verified calls and four mismatches.
        EXPECT_EQ(s->verified, 4u);
        EXPECT_EQ(s->mismatches, faulty ? 4u : 0u);
        EXPECT_EQ(stats().mismatches, s->mismatches);
        EXPECT_EQ(hm.ram_long(RESULT), 6u);
        // Holds for the twin that leaves 105 in D1 as well: the native result is only compared,
        // and the registers come from the interpreter.
        EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_D1), 6u);
        EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_A7), STACK_TOP);
        // The observer is there to record the reference run's I/O writes and has to be gone once
        // the last run has ended.
        EXPECT_EQ(hm.m->mmio_observer, nullptr);
    }
}

// The first 300 calls of a row are sampled, then every 256th.
TEST_F(Verify, SamplingSchedule) {
    VerifyMachine hm;
    Table table({routine_row(rts<correct>)});
    enable_verify(hm, table);
    const native_entry_stats_t* s = vq_native_entry_stats(0);
    hm.run_rounds(511);
    // In verify mode samples counts every arrival at the routine, while calls counts only those on
    // which the twin was run.
    EXPECT_EQ(s->samples, 511u);
    EXPECT_EQ(s->calls, 300u);
    hm.run_rounds(1);
    // After the first 300, only multiples of 256 are sampled. 256 itself falls within the 300, so
    // the next is 512.
    EXPECT_EQ(s->calls, 301u) << "call 512 is sampled";
    hm.run_rounds(88);
    // The rounds now total 511 + 1 + 88 = 600. The next sampled call would be 768, so calls stays
    // at 301.
    EXPECT_EQ(s->samples, 600u);
    EXPECT_EQ(s->calls, 301u);
    EXPECT_EQ(s->verified, 301u);
    EXPECT_EQ(s->mismatches, 0u);
    EXPECT_EQ(stats().verified, 301u);
    EXPECT_EQ(stats().charged_cycles, 0u) << "verify mode charges nothing";
    EXPECT_GT(s->ref_cycles, 0u);
}

// Writes RAM across the regions and one byte of shared sound RAM, wrecks the
// registers, then declines.
int scribble_and_decline(native_ctx_t* c, native_regs_t* r) {
    wr32(c, 0x400010, 0x11223344);
    // An odd address at the end of the mirror: the first byte lands in work RAM, the second in the
    // palette at 0x440000.
    wr16(c, 0x43FFFF, 0x5566);
    wr8(c, 0x600000, 1);
    wr8(c, 0x63FFFF, 2);
    wr8(c, 0xC00010, 0x77);
    for (uint32_t& d : r->d) d = 0xDEADBEEF;
    // A nonzero return declines the call, although memory and registers have already been changed.
    return -1;
}

TEST_F(Verify, DeclinedSampledCallRestoresRamAndStartsNoReference) {
    VerifyMachine hm;
    Table table({routine_row(scribble_and_decline)});
    enable_verify(hm, table);
    *hm.ram(0x400011) = 0xA5;
    *hm.ram(0x440000) = 0x5A;
    // The two bytes set above lie where the twin writes, so a restore that merely cleared RAM
    // would show in the comparison.
    std::vector<uint8_t> before(TQ_SNAPSHOT_SIZE), after(TQ_SNAPSHOT_SIZE);
    ram_pack(before.data());
    m68k_set_reg(M68K_REG_D0, 5);
    m68k_set_reg(M68K_REG_A7, ENTRY_A7);
    m68k_set_reg(M68K_REG_PC, ROUTINE);
    // The hook is called directly, with the registers as they are on entry to ROUTINE. No
    // instruction runs afterwards, so the checks see exactly what the hook left behind.
    tq_hook(ROUTINE);
    ram_pack(after.data());
    EXPECT_EQ(before, after);
    EXPECT_EQ(vq_native_verify_pending(), 0u);
    EXPECT_EQ(hm.m->mmio_observer, nullptr);
    EXPECT_EQ(hm.sound.dpram_writes, 0) << "held back, never performed";
    // The twin had overwritten the D registers with 0xDEADBEEF, so these values show that its
    // register set was thrown away.
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_D0), 5u);
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_PC), ROUTINE);
    const native_entry_stats_t* s = vq_native_entry_stats(0);
    // A declined call still counts as a call, but as a bailout and not as a comparison.
    EXPECT_EQ(s->calls, 1u);
    EXPECT_EQ(s->bailouts, 1u);
    EXPECT_EQ(s->verified, 0u);
    EXPECT_EQ(stats().bailouts, 1u);
}

TEST_F(Verify, SuccessfulSampledCallLeavesThePreCallStateToTheInterpreter) {
    VerifyMachine hm;
    Table table({routine_row(rts<ten_bytes>)});
    enable_verify(hm, table);
    std::vector<uint8_t> before(TQ_SNAPSHOT_SIZE), after(TQ_SNAPSHOT_SIZE);
    ram_pack(before.data());
    m68k_set_reg(M68K_REG_D0, 5);
    // Starts D1 at zero so that a native result of 6 written to the CPU would be noticed.
    m68k_set_reg(M68K_REG_D1, 0);
    m68k_set_reg(M68K_REG_A7, ENTRY_A7);
    m68k_set_reg(M68K_REG_PC, ROUTINE);
    tq_hook(ROUTINE);
    ram_pack(after.data());
    EXPECT_EQ(before, after);
    EXPECT_EQ(vq_native_verify_pending(), 1u);
    // Work RAM comes first in the snapshot, so offset 0x300 is address 0x400300, the first of the
    // ten bytes the twin sets to 1.
    EXPECT_EQ(tq_verify.native_snapshot[0x300], 1) << "the native result is kept for the comparison";
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_D1), 0u) << "no register written";
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_A7), ENTRY_A7);
    // Both I/O writes of the twin are kept in a list for the comparison.
    EXPECT_EQ(tq_ns.nmmio.n, 2u);
    // While the reference run is pending the observer stays installed, ready for the interpreter's
    // writes.
    EXPECT_EQ(hm.m->mmio_observer, imm_hook);
}

TEST_F(Verify, UnreachableContinuationTimesOutApartFromTheComparisons) {
    VerifyMachine hm;
    Table table({routine_row(unreachable_continuation, NATIVE_KIND_PC)});
    enable_verify(hm, table);
    testing::internal::CaptureStderr();
    // Returns only when nothing is pending, and here only the timeout can bring that about.
    hm.run_rounds(1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "VERIFY TIMEOUT 003000\n");
    const native_entry_stats_t* s = vq_native_entry_stats(0);
    EXPECT_EQ(s->calls, 1u);
    EXPECT_EQ(s->samples, 1u);
    // A timeout counts as neither a comparison nor a mismatch: the two results were never set side
    // by side.
    EXPECT_EQ(s->verified, 0u);
    EXPECT_EQ(s->mismatches, 0u);
    EXPECT_EQ(s->timeouts, 1u);
    EXPECT_EQ(stats().mismatches, 0u);
    EXPECT_EQ(stats().timeouts, 1u);
    EXPECT_EQ(hm.m->mmio_observer, nullptr);
    EXPECT_EQ(hm.ram_long(RESULT), 6u) << "the interpreter carried on";
}

// Continues where the interpreter never goes for the first `Lost` calls, then
// returns like RTS, with D1 wrong when Wrong is set.
int g_twin_calls;
template <int Lost, bool Wrong> int lost_then_returns(native_ctx_t* c, native_regs_t* r) {
    correct(c, r);
    // The counter is raised before the test: with Lost = 3, calls 1 to 3 go astray and call 4 is
    // the first to return.
    if (++g_twin_calls <= Lost) {
        r->pc = 0x3FFE;
        return 0;
    }
    if (Wrong) r->d[1] = r->d[0] + 100;
    r->pc = rd32(c, r->a[7]);
    r->a[7] += 4;
    return 0;
}

// Each call is a round of its own: while a reference run is pending nothing
// else is sampled.
void run_single_rounds(VerifyMachine& hm, int rounds) {
    for (int i = 0; i < rounds; i++) hm.run_rounds(1);
}

// Time-outs do not use up the printed mismatches, and the report shows them
// beside the comparisons.
TEST_F(Verify, TimeOutsLeaveTheMismatchMessagesToRealMismatches) {
    VerifyMachine hm;
    Table table({routine_row(lost_then_returns<3, true>, NATIVE_KIND_PC)});
    enable_verify(hm, table);
    g_twin_calls = 0;
    testing::internal::CaptureStderr();
    run_single_rounds(hm, 7);
    std::string want = "VERIFY TIMEOUT 003000\nVERIFY TIMEOUT 003000\nVERIFY TIMEOUT 003000\n";
    // The three printed mismatches are calls 4 to 6. Call numbers include the calls that timed
    // out, and the mismatch of call 7 is counted without a message.
    for (int call = 4; call <= 6; call++)
        want += "VERIFY MISMATCH 003000 Fn 0x003000 auto (call " + std::to_string(call) +
                ", frame 7): D1 interp=00000006 native=00000069;\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), want);
    const native_entry_stats_t* s = vq_native_entry_stats(0);
    EXPECT_EQ(s->calls, 7u);
    // The seven calls split into four comparisons and three timeouts.
    EXPECT_EQ(s->verified, 4u);
    EXPECT_EQ(s->mismatches, 4u);
    EXPECT_EQ(s->timeouts, 3u);
    const std::string text = report();
    EXPECT_NE(text.find(", 4 verified, 4 mismatches, 3 timeouts"), std::string::npos) << text;
    EXPECT_NE(text.find(" calls=7 bail=0 verified=4 mism=4 timeouts=3 avg_cycles="), std::string::npos) << text;
}

// ---- memory of every kind under verify -----------------------------------------------

constexpr uint32_t ACCESSES = 0x3400;
constexpr uint32_t ACCESS_CALLER = 0x3500;
constexpr uint32_t ACCESS_PARK = 0x3600;

constexpr const char* ACCESS_PROGRAM = R"(
        .text
        .org 0x3400
        move.l #0x11223344, 0x400300    | work RAM, aligned
        move.l #0x55667788, 0x400311    | work RAM, unaligned
        move.w #0x99AA, 0x43FFFF        | the last byte of work RAM's mirror, the first of the palette
        move.l #0x0BADF00D, 0x61BFFE    | playfield RAM into text RAM
        move.l #0x0C0FFEE0, 0x610000    | playfield RAM, aligned
        move.l 0x400311, %d1
        move.w 0x4A0002, %d2            | input word 0, byte by byte
        move.l #0x12345678, 0x4A0004    | an output latch and two ignored lanes
        move.w #0x1008, 0x4A0012        | 0x4A0012, then the EEPROM pins
        move.l #0xCAFEBABE, 0xC007FE    | the end of shared sound RAM into unmapped space
        move.l #0x01020304, 0x1FFFFE    | two bytes of ROM, dropped, and two unmapped
        move.l 0x1FFFFC, %d3
        move.l 0x43FFFE, %d4            | work RAM's mirror into the palette
        rts

        .org 0x3500
        jsr 0x3400
        jmp 0x3600

        .org 0x3600
park:   bra.s park
)";

// Repeats the assembly above access by access, with the same widths and in the same order. The
// widths matter because a long write over a boundary reaches two kinds of memory, and the order
// because I/O writes are compared in sequence.
int twin_accesses(native_ctx_t* c, native_regs_t* r) {
    wr32(c, 0x400300, 0x11223344);
    wr32(c, 0x400311, 0x55667788);
    wr16(c, 0x43FFFF, 0x99AA);
    wr32(c, 0x61BFFE, 0x0BADF00D);
    wr32(c, 0x610000, 0x0C0FFEE0);
    r->d[1] = rd32(c, 0x400311);
    // A word move into a data register keeps its upper half, so the twin has to preserve it too.
    r->d[2] = (r->d[2] & 0xFFFF0000) | rd16(c, 0x4A0002);
    wr32(c, 0x4A0004, 0x12345678);
    wr16(c, 0x4A0012, 0x1008);
    wr32(c, 0xC007FE, 0xCAFEBABE);
    wr32(c, 0x1FFFFE, 0x01020304);
    r->d[3] = rd32(c, 0x1FFFFC);
    r->d[4] = rd32(c, 0x43FFFE);
    return 0;
}

struct AccessMachine : Machine {
    AccessMachine() {
        const tq_test::AsmResult a = tq_test::assemble(ACCESS_PROGRAM, "-mcpu=68ec020");
        EXPECT_TRUE(a.ok) << a.log;
        std::copy(a.bytes.begin() + ACCESSES, a.bytes.end(), rom.begin() + ACCESSES);
        // The input word that the routine reads at 0x4A0002, chosen with two different bytes so
        // that swapped bytes would show.
        m->in0 = 0xA55A;
    }

    void run() {
        // Fills the upper half of D2. With the input word the result is 0x7777A55A, which proves
        // that the word read left it alone.
        m68k_set_reg(M68K_REG_D2, 0x77770000);
        m->total_cycles += run_from(ACCESS_CALLER, 1000);
        for (int i = 0; i < 1000; i++) {
            if (m68k_get_reg(nullptr, M68K_REG_PC) == ACCESS_PARK && !vq_native_verify_pending()) return;
            m->total_cycles += m68k_execute(10000);
        }
        ADD_FAILURE() << "the caller never parked";
    }
};

// A routine that reaches every kind of memory, across the edges between them,
// verifies clean against the interpreter; and what its native run left, in
// RAM and in held-back I/O writes, is the same whether its accessors take the
// one-step path or go byte by byte.
TEST_F(Verify, AccessesOfEveryKindMatchTheInterpreterAndTheBytePath) {
    struct Result {
        std::vector<uint8_t> snapshot;
        std::vector<std::pair<uint32_t, uint8_t>> io;
    } results[2];
    // Runs the same routine twice on new machines, with the flag also serving as the index of the
    // result.
    for (const bool byte_path : {false, true}) {
        SCOPED_TRACE(byte_path ? "byte path" : "one-step path");
        AccessMachine hm;
        Table table({tq_row(ACCESSES, NATIVE_KIND_RTS, rts<twin_accesses>, "Fn 0x003400 auto", TQ_MASKS_REGS)});
        enable_verify(hm, table);
        // Clearing this after verify mode is on takes the one-step path away from the accessors,
        // so the native run goes byte by byte.
        if (byte_path) tq_mem = {};
        testing::internal::CaptureStderr();
        hm.run();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const native_entry_stats_t* s = vq_native_entry_stats(0);
        EXPECT_EQ(s->verified, 1u);
        EXPECT_EQ(s->mismatches, 0u);
        Result& r = results[byte_path];
        // Copied out now, because the second pass overwrites the same global state.
        r.snapshot.assign(tq_verify.native_snapshot, tq_verify.native_snapshot + TQ_SNAPSHOT_SIZE);
        for (uint32_t i = 0; i < tq_ns.nmmio.n; i++) r.io.push_back({tq_ns.nmmio.e[i].addr, tq_ns.nmmio.e[i].value});
        // The long and word writes outside RAM cover 4 + 2 + 4 + 4 = 14 bytes, of which 12 are
        // held as I/O writes.
        EXPECT_EQ(r.io.size(), 12u);
        EXPECT_EQ(hm.ram_long(0x400300), 0x11223344u) << "the game goes on with the interpreter's result";
        EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_D2), 0x7777A55Au);
    }
    // Compared through a plain truth value, so a failure does not print two complete snapshots.
    EXPECT_TRUE(results[0].snapshot == results[1].snapshot);
    EXPECT_EQ(results[0].io, results[1].io);
}

// ---- the profile of a verify run ------------------------------------------------

int twice_wrong(native_ctx_t*, native_regs_t* r) {
    // Triples where the assembly doubles. D2 starts at 3, so the first call already gives 9
    // against 6, and the row's masks include D2.
    r->d[2] *= 3;
    return 0;
}

TEST_F(Verify, SavedProfileReadsBackAsMeasured) {
    const native_entry_t rows[] = {
        routine_row(rts<correct>),
        tq_row(0x3040, NATIVE_KIND_RTS, rts<correct>, "Fn 0x003040 auto", TQ_MASKS_ARGS),  // never called
        tq_row(TWICE, NATIVE_KIND_RTS, rts<twice_wrong>, "Fn 0x003080 auto", TQ_MASKS_REGS),
    };
    const std::string path = temp_path("measured.tsv");
    uint64_t average = 0;
    {
        VerifyMachine hm;
        // The middle row is left out here and added again for loading, so the profile's second
        // line belongs to the third row of the later table. Loading has to go by address and not
        // by position.
        Table table({rows[0], rows[2]});
        enable_verify(hm, table);
        // The wrong twin prints mismatches; the text is captured only to keep it out of the test's
        // output.
        testing::internal::CaptureStderr();
        hm.run_rounds(5);
        testing::internal::GetCapturedStderr();
        const native_entry_stats_t* s = vq_native_entry_stats(0);
        ASSERT_EQ(s->verified, 5u);
        // Every one of the five calls was verified, so the average is the total of reference
        // cycles divided by five, rounded down as in the saved file.
        average = s->ref_cycles / 5;
        // Wide limits that only show the measurement is plausible for one short routine and does
        // not include the whole run.
        EXPECT_GT(average, 10u);
        EXPECT_LT(average, 200u);
        ASSERT_EQ(vq_native_profile_save(path.c_str()), 0);
    }
    std::ifstream f(path);
    std::string header, clean, dirty, extra;
    std::getline(f, header);
    std::getline(f, clean);
    std::getline(f, dirty);
    // There must be exactly one line for each of the two rows after the header.
    EXPECT_FALSE(std::getline(f, extra));
    EXPECT_EQ(header, "# addr\tstatus\tavg_cycles\tverified\tmismatches\tname");
    EXPECT_EQ(clean, "003000\tclean\t" + std::to_string(average) + "\t5\t0\tFn 0x003000 auto");
    // Thirteen characters are the address, the status and their two tabs. The average that follows
    // is not checked for this row.
    EXPECT_EQ(dirty.substr(0, 13), "003080\tdirty\t");
    EXPECT_NE(dirty.find("\t5\t5\tFn 0x003080 auto"), std::string::npos) << dirty;

    VerifyMachine hm;
    Table table({rows[0], rows[1], rows[2]});
    enable(hm, table);
    EXPECT_EQ(vq_native_profile_load(path.c_str()), 0);
    EXPECT_EQ(vq_native_entry_stats(0)->dirty, 0u);
    // A clean row is charged the average that the verify run measured for the interpreter.
    EXPECT_EQ(uint64_t(vq_native_entry_stats(0)->charge), average);
    // The profile has no line for this row, and loading leaves such a row dirty.
    EXPECT_EQ(vq_native_entry_stats(1)->dirty, 1u) << "never verified";
    EXPECT_EQ(vq_native_entry_stats(2)->dirty, 1u) << "mismatched";
    std::remove(path.c_str());
}

// A row whose reference runs timed out never counts as shown to match.
TEST_F(Verify, TimedOutRowIsNotSavedClean) {
    const std::string header = "# addr\tstatus\tavg_cycles\tverified\tmismatches\tname\n";
    // The twin gives correct results whenever it returns, so only the timeouts tell the cases
    // apart: no comparison means no line, one timeout beside two matches means dirty, and two
    // matches alone mean clean.
    struct Case {
        const char* what;
        native_wrapper_fn twin;
        int rounds;
        const char* row;  // after the address; empty: the row is not saved
    } cases[] = {
        {"only timed out", lost_then_returns<1, false>, 1, ""},
        {"timed out once, matched twice", lost_then_returns<1, false>, 3, "\tdirty\t"},
        {"matched twice", lost_then_returns<0, false>, 2, "\tclean\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temp_path("timeout.tsv");
        VerifyMachine hm;
        Table table({routine_row(c.twin, NATIVE_KIND_PC)});
        enable_verify(hm, table);
        // Reset for each case, as the count left by the previous one would use up the lost call.
        g_twin_calls = 0;
        testing::internal::CaptureStderr();
        run_single_rounds(hm, c.rounds);
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(vq_native_profile_save(path.c_str()), 0);
        std::ifstream f(path);
        const std::string text{std::istreambuf_iterator<char>(f), {}};
        if (*c.row == '\0') {
            EXPECT_EQ(text, header);
        } else {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test covering the header, the address and the status.
            EXPECT_EQ(text.rfind(header + "003000" + c.row, 0), 0u) << text;
            // Both saved cases show two verified calls and no mismatch, so the dirty status can
            // only come from the timeout.
            EXPECT_NE(text.find("\t2\t0\tFn 0x003000 auto\n"), std::string::npos) << text;
        }
        std::remove(path.c_str());
    }
}

}  // namespace
