// The game-code test kit checked on synthetic rows: what a call reports, the
// decoders of the sound ring and the serial line, the caller's stack and the
// twin run against assembled 68k code.
#include "tests/support/game_kit.h"

#include <cstring>

#include "game/core/hw.h"
#include "game/core/sound_cmd.h"
#include "native/tq_wrappers.h"
#include "tests/support/game_views.h"
#include "tests/support/m68k_asm.h"

namespace {

using namespace tq_test;

constexpr uint32_t ROW_WRITES = 0x000500;
constexpr uint32_t ROW_DECLINES = 0x000600;
constexpr uint32_t ROW_ADDS = 0x000700;
constexpr uint32_t ROW_SLOTS = 0x000800;

// Stores D0 at 0x400100, sends two I/O bytes and a ring message, D1 = 7.
int writes_row(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_rts(
        [](native_ctx_t* c, native_regs_t* r) {
            wr32(c, 0x400100, r->d[0]);
            wr8(c, HW_IO_PORT13, 0x03);
            wr8(c, HW_IO_PORT13, 0x01);
            wr8(c, SND_RING, 0x03);
            wr8(c, 0xC00001, 0x82);
            wr8(c, 0xC00002, 0x05);
            wr16(c, SND_INDEX, 3 * 2);
            r->d[1] = 7;
            return 0;
        },
        c, r);
}

// Writes work RAM, then declines.
int declines_row(native_ctx_t* c, native_regs_t* r) {
    wr32(c, 0x400200, 0x12345678);
    wr8(c, 0x400200, 0x99);
    return -1;
}

// The word at A7+4 plus the word at A7+6 into D0, as the 68k routine below.
int adds_row(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_rts(
        [](native_ctx_t* c, native_regs_t* r) {
            const uint16_t sum = uint16_t(tq_arg_word(c, r, 4) + tq_arg_word(c, r, 6));
            tq_set_low_word(&r->d[0], sum);
            wr16(c, 0x400300, sum);
            return 0;
        },
        c, r);
}

// Records which ctx slots it was given, as bits of D0.
int slots_row(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_rts(
        [](native_ctx_t* c, native_regs_t* r) {
            r->d[0] = (c->dpram ? 1 : 0) | (c->sprite_ram ? 2 : 0) | (c->video_ram ? 4 : 0) | (c->eeprom ? 8 : 0);
            return 0;
        },
        c, r);
}

struct KitTable {
    tq_native_table_t t;
    KitTable() {
        t.rows = {
            tq_row(ROW_WRITES, NATIVE_KIND_RTS, writes_row, "Fn 0x000500 auto", TQ_MASKS_ARGS),
            tq_row(ROW_DECLINES, NATIVE_KIND_RTS, declines_row, "Fn 0x000600 auto", TQ_MASKS_ARGS),
            tq_row(ROW_ADDS, NATIVE_KIND_RTS, adds_row, "Fn 0x000700 auto", TQ_MASKS_ARGS),
            tq_row(ROW_SLOTS, NATIVE_KIND_RTS, slots_row, "Fn 0x000800 auto", TQ_MASKS_ARGS),
        };
        t.subsystem.assign(t.rows.size(), 4);
    }
};

class GameKit : public GameTest {
protected:
    KitTable table;
    GameKit() { enable(&table.t); }
};

TEST_F(GameKit, ACallReportsRegistersRamIoAndSoundRing) {
    native_regs_t in = entry_regs();
    in.d[0] = 0xCAFEF00D;
    const StackCall stack;
    const RowResult r = call_row(ROW_WRITES, stack, in);
    EXPECT_TRUE(returned_to_caller(hm, r, stack));

    native_regs_t want = returned_regs(stack, in);
    want.d[1] = 7;
    EXPECT_TRUE(same_regs(r.regs, want));

    EXPECT_EQ(r.ram, (std::vector<RamChange>{{0x400100, 0, 0xCA}, {0x400101, 0, 0xFE}, {0x400102, 0, 0xF0},
                                             {0x400103, 0, 0x0D}}));
    EXPECT_TRUE(writes_only(r, {{0x400100, 0x400103}}));
    EXPECT_FALSE(writes_only(r, {{0x400100, 0x400102}}));
    EXPECT_EQ(r.mmio_at(HW_IO_PORT13), (std::vector<uint8_t>{0x03, 0x01}));
    EXPECT_EQ(r.mmio.front(), (MmioWrite{HW_IO_PORT13, 0x03}));
    EXPECT_EQ(r.mmio.size(), 2u + 3u + 2u) << "port, ring bytes, ring index";
    EXPECT_EQ(r.sound_msgs, (std::vector<std::vector<uint8_t>>{{0x03, 0x82, 0x05}}));
    EXPECT_TRUE(r.changed(0x400103));
    EXPECT_FALSE(r.changed(0x400104));
}

TEST_F(GameKit, ADeclinedCallLeavesNothingAndRegistersUntouched) {
    const StackCall stack;
    const RowResult r = call_row(ROW_DECLINES, stack);
    EXPECT_TRUE(declined_clean(r));
    native_regs_t want = entry_regs();
    want.a[7] = stack.entry_a7();
    want.pc = ROW_DECLINES;
    EXPECT_TRUE(same_regs(r.regs, want));

    // A call that wrote and completed is no clean decline.
    EXPECT_FALSE(declined_clean(call_row(ROW_WRITES, StackCall{})));
}

TEST_F(GameKit, FilteredRowIsReportedAsNotRun) {
    enable(&table.t, {ROW_WRITES});
    EXPECT_EQ(call_row(ROW_WRITES, StackCall{}).outcome, RowOutcome::not_run);
}

TEST_F(GameKit, StackCallLaysOutArgumentsInAddressOrder) {
    StackCall s;
    s.byte(0x41).word(0x1234).dword(0x89ABCDEF);
    s.place(hm);
    EXPECT_EQ(s.entry_a7(), STACK_TOP - 12);
    EXPECT_EQ(hm.ram32(s.entry_a7()), CALLER_RETURN);
    EXPECT_EQ(hm.ram8(s.entry_a7() + 4), 0x41);
    EXPECT_EQ(hm.ram16(s.entry_a7() + 6), 0x1234);
    EXPECT_EQ(hm.ram32(s.entry_a7() + 8), 0x89ABCDEFu);
    hm.put32(s.entry_a7() - 4, 0x00001A76);
    EXPECT_EQ(below_entry_a7(hm, s, 4), (std::vector<uint8_t>{0x00, 0x00, 0x1A, 0x76}));

    // A routine that leaves A7 where it was, or changes an argument, did not return as RTS does.
    RowResult r;
    r.outcome = RowOutcome::done;
    r.regs.pc = CALLER_RETURN;
    r.regs.a[7] = s.entry_a7();
    EXPECT_FALSE(returned_to_caller(hm, r, s));
    r.regs.a[7] = s.entry_a7() + 4;
    EXPECT_TRUE(returned_to_caller(hm, r, s));
    hm.put8(s.entry_a7() + 6, 0x99);
    EXPECT_FALSE(returned_to_caller(hm, r, s));
}

TEST_F(GameKit, ContextSlotsArePerTest) {
    EXPECT_EQ(call_row(ROW_SLOTS, StackCall{}).regs.d[0], 1u | 8u) << "the program's slots";
    set_slots({.dpram = false, .sprite_ram = true, .video_ram = true, .eeprom = false});
    EXPECT_EQ(call_row(ROW_SLOTS, StackCall{}).regs.d[0], 2u | 4u);
}

TEST_F(GameKit, RomPokesAreBigEndianAndOutOfReachOfTranslatedWrites) {
    hm.poke_rom32(0x1FFFFC, 0x0102ABCD);
    EXPECT_EQ(hm.rom[0x1FFFFC], 0x01);
    EXPECT_EQ(hm.rom[0x1FFFFF], 0xCD);
    EXPECT_EQ(tq_nb_rd16(0x1FFFFE), 0xABCD);
    tq_nb_wr16(0x1FFFFE, 0);
    EXPECT_EQ(tq_nb_rd16(0x1FFFFE), 0xABCD);
}

// Frames as the game sends them: three port writes a bit, the clock rising on the third.
std::vector<MmioWrite> line_writes(std::initializer_list<uint16_t> frames) {
    std::vector<MmioWrite> w;
    uint8_t s = 0x1C;  // the EEPROM bits ride along untouched
    for (uint16_t f : frames)
        for (int i = 0; i < 10; i++) {
            s = uint8_t((s & ~1) | ((f >> i) & 1));
            w.push_back({HW_IO_PORT13, s});
            w.push_back({HW_IO_PORT13, uint8_t(s & ~2)});
            s |= 2;
            w.push_back({HW_IO_PORT13, s});
        }
    return w;
}

TEST(GameKitSerial, DecodesFramesSkipsIdleBitsAndCountsBrokenStops) {
    RowResult r;
    decode_serial(line_writes({0x3FF, 0x41 * 2 + 0x200, 0xFF * 2 + 0x200, 0x0A * 2}), &r);
    EXPECT_EQ(r.serial_bits.size(), 40u);
    EXPECT_EQ(r.serial, (std::vector<uint8_t>{0x41, 0xFF}));
    EXPECT_EQ(r.serial_framing_errors, 1u) << "a frame whose stop bit is 0";

    // Writes to other ports are not the line.
    RowResult other;
    std::vector<MmioWrite> w = line_writes({0x41 * 2 + 0x200});
    for (MmioWrite& x : w) x.addr = 0x4A0011;
    decode_serial(w, &other);
    EXPECT_TRUE(other.serial_bits.empty());
}

TEST(GameKitSoundRing, MessagesBetweenTheIndicesWrapAtTheRingEnd) {
    uint8_t before[0x800] = {}, after[0x800] = {};
    before[0x480] = 0x07;  // index 0x3FE
    before[0x481] = 0xFC;
    std::memcpy(after, before, sizeof before);
    const uint8_t bytes[] = {0x03, 0x81, 0x02, 0x04, 0x86, 0x01, 0x00, 0x01};
    for (uint32_t i = 0; i < sizeof bytes; i++) after[(0x3FE + i) & 0x3FF] = bytes[i];
    after[0x480] = 0x00;  // index 6
    after[0x481] = 0x0C;
    EXPECT_EQ(sound_ring_messages(before, after),
              (std::vector<std::vector<uint8_t>>{{0x03, 0x81, 0x02}, {0x04, 0x86, 0x01, 0x00}, {0x01}}));
    EXPECT_TRUE(sound_ring_messages(before, before).empty());
}

// The routine as the 68k would have it, with a callee-style frame left below A7.
const char* const ADDS_68K = R"(
    move.w 4(%sp),%d0
    add.w 6(%sp),%d0
    move.w %d0,0x400300
    rts
)";

TEST_F(GameKit, TwinRunComparesTheRowWithItsCode) {
    const AsmResult code = assemble(ADDS_68K, "-mcpu=68020");
    ASSERT_TRUE(code.ok) << code.log;
    StackCall s;
    s.word(0x1234).word(0x0F0F);
    const TwinResult t = twin(ROW_ADDS, code.bytes, s);
    EXPECT_TRUE(twins_agree(t));
    EXPECT_EQ(t.native.regs.d[0] & 0xFFFF, 0x2143u);
    EXPECT_EQ(hm.ram16(0x400300), 0x2143) << "the machine keeps the interpreted state";

    // Code that leaves D1 changed and stores one byte more disagrees.
    const AsmResult other = assemble(std::string("moveq #1,%d1\n move.b %d1,0x400302\n") + ADDS_68K, "-mcpu=68020");
    ASSERT_TRUE(other.ok) << other.log;
    const TwinResult bad = twin(ROW_ADDS, other.bytes, s);
    const testing::AssertionResult agree = twins_agree(bad);
    EXPECT_FALSE(agree);
    EXPECT_NE(std::string(agree.message()).find("D1"), std::string::npos) << agree.message();
}

// The same routine written with a register save: its frame below the entry A7
// differs from the native run's and can be left out of the comparison.
TEST_F(GameKit, TwinRunCanLeaveOutTheSavesBelowTheEntryA7) {
    const AsmResult code = assemble(R"(
    movem.l %d2-%d3,-(%sp)
    move.w 12(%sp),%d0
    add.w 14(%sp),%d0
    move.w %d0,0x400300
    movem.l (%sp)+,%d2-%d3
    rts
)", "-mcpu=68020");
    ASSERT_TRUE(code.ok) << code.log;
    StackCall s;
    s.word(0x1234).word(0x0F0F);
    native_regs_t regs = entry_regs();
    regs.d[2] = 0x22222222;
    regs.d[3] = 0x33333333;
    const TwinResult t = twin(ROW_ADDS, code.bytes, s, regs);
    const testing::AssertionResult whole = twins_agree(t);
    EXPECT_FALSE(whole);
    EXPECT_NE(std::string(whole.message()).find("8 RAM byte(s) differ"), std::string::npos) << whole.message();
    EXPECT_FALSE(twins_agree(t, 7)) << "one saved byte still compared";
    EXPECT_TRUE(twins_agree(t, 8));
}

// A twin whose native run declined or never ran says so, not that RAM differs.
TEST_F(GameKit, TwinRunSaysWhenTheNativeCallDidNotRun) {
    const AsmResult code = assemble("rts", "-mcpu=68020");
    ASSERT_TRUE(code.ok) << code.log;
    StackCall s;
    s.word(0xBEEF);
    native_regs_t regs = entry_regs();
    regs.d[3] = 0x00C0FFEE;
    const TwinResult declined = twin(ROW_DECLINES, code.bytes, s, regs);
    const std::string why = twins_agree(declined).message();
    EXPECT_NE(why.find("declined"), std::string::npos) << why;
    EXPECT_EQ(why.find("RAM byte(s) changed"), std::string::npos) << "its writes were undone: " << why;
    EXPECT_NE(why.find("D3 0xC0FFEE"), std::string::npos) << "the registers it was given: " << why;
    EXPECT_NE(why.find("A7 " + hex(s.entry_a7())), std::string::npos) << why;
    EXPECT_NE(why.find("argument bytes BE EF"), std::string::npos) << why;
    const TwinResult missing = twin(0x000900, code.bytes, StackCall{});
    EXPECT_NE(std::string(twins_agree(missing).message()).find("did not run natively"), std::string::npos);
}

}  // namespace

namespace {

using namespace tq_test;

// Line words by display line: the offset moves the table, the flip reverses it.
TEST_F(GameTest, LineWordsFollowTheOffsetAndTheFlip) {
    for (uint32_t i = 0; i < 256 + 24; i++) hm.put16(HW_LINE_MODES + 2 * i, uint16_t(0x1000 + i));
    EXPECT_EQ(line_words(hm, HW_LINE_MODES, 0, 2), (std::vector<uint16_t>{0x1000, 0x1001}));
    hm.put16(RAM_LINE_OFFSET, 0x30);
    EXPECT_EQ(line_word(hm, HW_LINE_MODES, 1), 0x1019);
    hm.put16(RAM_FLIP_SCREEN, 1);
    EXPECT_EQ(line_word(hm, HW_LINE_MODES, 0), 0x1000 + 24 + 255);
}

TEST_F(GameTest, RomPatternIsNeverZeroAndDiffersBetweenNeighbours) {
    fill_rom_pattern(hm, 0x13D000, 0x13D0FF);
    for (uint32_t a = 0x13D000; a <= 0x13D0FF; a++) {
        ASSERT_NE(hm.rom.at(a), 0) << hex(a);
        if (a > 0x13D000) { ASSERT_NE(hm.rom.at(a), hm.rom.at(a - 1)) << hex(a); }
    }
    EXPECT_EQ(hm.rom.at(0x13D100), 0);
}

}  // namespace
