// The RAM test with a failing cell through its read seam, the early RAM
// test and hardware initialisation rows, and the whole boot routine's coin
// set-up by region.
#include <map>

#include "game/core/boot.h"
#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/settings.h"
#include "game/core/sprite.h"
#include "native/tq_game_ram.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"

namespace {

using namespace tq_test;
using Bytes = std::vector<uint8_t>;

class RamTestBoot : public GameTest {
protected:
    RamTestBoot() { set_slots({.sprite_ram = true, .video_ram = true}); }
    Bytes chars(uint32_t cell, uint32_t n) const {
        Bytes out;
        for (uint32_t i = 0; i < n; i++) out.push_back(hm.ram8(cell + 2 * i + 1));
        return out;
    }
    // The plain text display's 32 ROM words, each its own, with bits 7 and
    // 15 clear so that the bits the screen sets show.
    void rom_line_words() {
        for (uint32_t k = 0; k < 8; k++)
            for (uint32_t j = 0; j < 4; j++) hm.poke_rom16(0x005BF8 + 8 * k + 2 * j, uint16_t(0x1100 + 0x10 * k + j));
    }
    // Line RAM as the error screen leaves it: the four blocks of 232 words
    // from o + 0x1000 k + 0x200 j, the eight blocks of 256 words from
    // 0x620000, and the four words that make the text layer show.
    testing::AssertionResult plain_text_line_ram(bool flipped) const {
        const uint32_t o = flipped ? HW_LINE_SEC4 : 0x624030;
        std::map<uint32_t, uint16_t> want;
        for (uint32_t k = 0; k < 8; k++)
            for (uint32_t j = 0; j < 4; j++)
                for (uint32_t i = 0; i < 232; i++) want[o + 0x1000 * k + 0x200 * j + 2 * i] = uint16_t(0x1100 + 0x10 * k + j);
        for (uint32_t k = 0; k < 8; k++)
            for (uint32_t i = 0; i < 256; i++) want[HW_LINE_RAM + 0x200 * k + 2 * i] = uint16_t(0x100F + 0x400 * k);
        const auto set = [&](uint32_t a, uint16_t bits) { want[a] = uint16_t(want[a] | bits); };
        if (!flipped) {
            want[HW_LINE_MODES] = 0x0800, set(0x6275FE, 0x0080), want[0x6257FE] = 0x6E00, set(0x6247FE, 0x8000);
        } else {
            want[0x6261FE] = 0x0800, set(HW_LINE_SPRITE_CTRL, 0x0080), want[HW_LINE_CLIP3] = 0x6E00, set(HW_LINE_ROWSEL_PF4, 0x8000);
        }
        // Then the layer clear: fine-x tables 0, the upper playfields' zoom
        // reset and their row offsets cut to bits 9-15.
        for (uint32_t i = 0; i < 256; i++) {
            for (uint32_t k = 0; k < 4; k++) want[HW_LINE_ROWSCROLL_PF1 + 0x200 * k + 2 * i] = 0;
            for (uint32_t k = 2; k < 4; k++) {
                want[HW_LINE_ZOOM_PF1 + 0x200 * k + 2 * i] = 0x0080;
                if (const auto it = want.find(HW_LINE_SEC4 + 0x200 * k + 2 * i); it != want.end()) it->second &= 0xFE00;
            }
        }
        for (const auto& [a, w] : want)
            if (hm.ram16(a) != w) return testing::AssertionFailure() << hex(a) << " is " << hex(hm.ram16(a)) << ", not " << hex(w);
        return testing::AssertionSuccess();
    }
};

// One bit of the unit at `addr` stuck at 0 or at 1.
struct StuckBit {
    uint32_t addr;
    uint32_t bit;
    bool one;
};
StuckBit g_stuck{0x600010, 0, false};
uint32_t stuck_bit(native_ctx_t* c, uint32_t addr, uint32_t width) {
    const uint32_t v = ramtest_read(c, addr, width);
    if (addr != g_stuck.addr) return v;
    return g_stuck.one ? v | 1u << g_stuck.bit : v & ~(1u << g_stuck.bit);
}

// Each pattern finds the stuck bits the ones before it cannot: a bit stuck
// at 0 fails the all-ones pattern, a bit stuck at 1 the first pattern that
// has it clear.
TEST_F(RamTestBoot, AStuckBitFailsAtThePatternThatShowsIt) {
    struct Case {
        const char* what;
        uint32_t block;
        StuckBit stuck;
        uint32_t d0, written, read, report;
    };
    const Case cases[] = {
        {"word, bit 0 stuck at 0", 2, {0x600010, 0, false}, 0xFFF0, 0xFFFF, 0xFFFE, 0x000574},
        {"word, bit 0 stuck at 1", 2, {0x600010, 0, true}, 0xFFF0, 0xAAAA, 0xAAAB, 0x000574},
        {"word, bit 1 stuck at 1", 2, {0x600010, 1, true}, 0xFFF0, 0x5555, 0x5557, 0x000574},
        {"byte, bit 7 stuck at 0", 3, {0x400011, 7, false}, 0x1FFEF, 0xFF, 0x7F, 0x000542},
        {"byte, bit 0 stuck at 1", 3, {0x400011, 0, true}, 0x1FFEF, 0xAA, 0xAB, 0x000542},
        {"byte, bit 1 stuck at 1", 3, {0x400011, 1, true}, 0x1FFEF, 0x55, 0x57, 0x000542},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_stuck = k.stuck;
        native_regs_t regs = entry_regs();
        int result = 0;
        capture([&] { result = RamTest_Block(&ctx, &regs, RAMTEST_TABLE[k.block], stuck_bit); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(regs.a[0], k.stuck.addr);
        EXPECT_EQ(regs.d[0], k.d0) << "bytes from the failing unit to the block's end";
        EXPECT_EQ(regs.d[1], k.written);
        EXPECT_EQ(regs.d[2], k.read);
        EXPECT_EQ(regs.a[2], k.report);
    }
    // The table has no block of longs, but the test of one block takes them:
    // the full long is read back and reported through the long report.
    g_stuck = {0x600010, 0, false};
    const ramtest_block_t longs{0x600000, RAMTEST_TABLE[2].name, 0x100, 0x000450, RAMTEST_LONGS};
    native_regs_t regs = entry_regs();
    int result = 0;
    capture([&] { result = RamTest_Block(&ctx, &regs, longs, stuck_bit); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(regs.a[0], 0x600010u);
    EXPECT_EQ(regs.d[0], 0xF0u);
    EXPECT_EQ(regs.d[1], 0xFFFFFFFFu);
    EXPECT_EQ(regs.d[2], 0xFFFFFFFEu);
    EXPECT_EQ(regs.a[2], 0x0005A4u);
}

TEST_F(RamTestBoot, AFailingBlockShowsTheErrorScreen) {
    hm.poke_rom_bytes(RAMTEST_TABLE[2].name, {'S', 'P', 'R', 0});
    hm.poke_rom_bytes(0x0008CD, {'L', '1', 0});
    hm.poke_rom_bytes(0x0008E3, {'L', '2', 0});
    hm.poke_rom_bytes(0x0008F9, {'L', '3', 0});
    rom_line_words();
    native_regs_t regs = entry_regs();
    int result = 0;
    capture([&] { result = RamTest_Blocks(&ctx, &regs, RAMTEST_BLOCKS, stuck_bit); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(regs.a[6], RAMTEST_TABLE[2].ret) << "the failing block's return address";
    EXPECT_EQ(chars(0x61C314, 3), (Bytes{'S', 'P', 'R'}));
    EXPECT_EQ(chars(0x61C42C, 4), (Bytes{'0', '0', '1', '0'})) << "4 digits of the address in a word block";
    EXPECT_EQ(chars(0x61C530, 4), (Bytes{'F', 'F', 'F', 'F'}));
    EXPECT_EQ(chars(0x61C630, 4), (Bytes{'F', 'F', 'F', 'E'}));
    EXPECT_EQ(hm.ram16(RAM_LINE_OFFSET), 0x30) << "line RAM offset of an unflipped screen";
    EXPECT_EQ(chars(0x61C414, 2), (Bytes{'L', '1'}));
    EXPECT_EQ(chars(0x61C514, 2), (Bytes{'L', '2'}));
    EXPECT_EQ(chars(0x61C614, 2), (Bytes{'L', '3'}));
    EXPECT_TRUE(plain_text_line_ram(false));
}

// The blocks run in table order, each to its last unit; a failure there
// reports that block's return address and shows its name. Work RAM, which
// holds the flip-screen word, is itself tested as block 3, so only a block
// before it can fail on a flipped screen.
TEST_F(RamTestBoot, EveryBlockIsTestedToItsLastUnitAndNamedOnItsScreen) {
    struct Block {
        uint32_t base, name, size, ret, unit;
    };
    const Block blocks[RAMTEST_BLOCKS] = {
        {0x620000, 0x000875, 0x1000, 0x00041C, 2},  {0x622000, 0x000888, 0xE000, 0x000436, 2},
        {0x600000, 0x000819, 0x10000, 0x000450, 2}, {0x400000, 0x00080A, 0x20000, 0x00046A, 1},
        {0x610000, 0x00082A, 0x1000, 0x000484, 2},  {0x611000, 0x000839, 0x1000, 0x00049E, 2},
        {0x612000, 0x000848, 0x1000, 0x0004B8, 2},  {0x613000, 0x000857, 0x1000, 0x0004D2, 2},
        {0x61C000, 0x000866, 0x2000, 0x0004EC, 2},  {0x621000, 0x00089C, 0x1000, 0x000506, 2},
        {0x630000, 0x0008AD, 0x10000, 0x000520, 2},
    };
    rom_line_words();
    for (uint32_t n = 0; n < RAMTEST_BLOCKS; n++) {
        const Block& b = blocks[n];
        SCOPED_TRACE(n);
        const bool flipped = n == 1;
        hm.put16(RAM_FLIP_SCREEN, flipped ? 0x0100 : 0);
        hm.poke_rom_bytes(b.name, {uint8_t('A' + n), 0});
        const uint32_t last = b.base + b.size - b.unit;
        g_stuck = {last, 0, false};
        native_regs_t regs = entry_regs();
        int result = 0;
        capture([&] { result = RamTest_Blocks(&ctx, &regs, RAMTEST_BLOCKS, stuck_bit); });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(regs.a[6], b.ret);
        EXPECT_EQ(regs.a[0], last);
        EXPECT_EQ(regs.d[0], b.unit) << "one unit to the block's end";
        EXPECT_EQ(chars(0x61C314, 1), Bytes{uint8_t('A' + n)});
        EXPECT_EQ(hm.ram16(RAM_LINE_OFFSET), flipped ? 0 : 0x30) << "line RAM offset";
        EXPECT_TRUE(plain_text_line_ram(flipped));
        if (b.unit == 1) {
            // A byte block: the address with 8 digits, pattern and value with 2.
            EXPECT_EQ(chars(0x61C42C, 8), (Bytes{'0', '0', '4', '1', 'F', 'F', 'F', 'F'}));
            EXPECT_EQ(chars(0x61C538, 3), (Bytes{'F', 'F', 0}));
            EXPECT_EQ(chars(0x61C638, 3), (Bytes{'F', 'E', 0}));
        }
    }
    g_stuck = {0x600010, 0, false};
}

TEST_F(RamTestBoot, EarlyRowTestsThreeBlocksAndContinues) {
    hm.put16(0x600100, 0x1234);
    const RowResult r = call_row(0x000402, entry_regs());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x000450u);
    EXPECT_EQ(r.regs.a[0], HW_PF1);
    EXPECT_EQ(r.regs.d[0], 0u);
    EXPECT_EQ(r.regs.a[6], 0x000450u);
    EXPECT_EQ(hm.ram16(0x600100), 0) << "every unit ends at the last pattern, 0";
    EXPECT_TRUE(writes_only(r, {{SPRITE_BANK0, 0x60FFFF}, {HW_LINE_RAM, 0x620FFF}, {0x622000, 0x62FFFF}}));
}

TEST_F(RamTestBoot, InitRowWritesTheHardwareInOrder) {
    const RowResult r = call_row(0x010000, entry_regs());
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.pc, 0x010080u);
    EXPECT_EQ(r.regs.a[5], RAM_A5_BASE);
    EXPECT_EQ(r.regs.d[0], 0u);
    std::vector<MmioWrite> want = {{HW_WATCHDOG, 0}, {0x4A0006, 0}, {0x4A0016, 0xFF}, {HW_IO_LATCH1, 0}, {HW_IO_LATCH5, 0},
                                   {HW_LATCH_4C, 10123 >> 8}, {0x4C0001, 10123 & 0xFF}, {0x66001E, 0}, {0x66001F, 0}};
    for (uint32_t a : {0x660000, 0x660002, 0x660004, 0x660006, 0x660008, 0x66000A, 0x66000C, 0x66000E, 0x660018, 0x66001A})
        for (uint32_t b : {0u, 1u}) want.push_back({a + b, 0});
    EXPECT_EQ(r.mmio, want);
}

// The hardware initialisation writes I/O and the boot later clears sound
// RAM, neither of which a decline undoes: every case in which a later step
// would decline is settled before the first write.
TEST_F(RamTestBoot, BootDeclinesBeforeItsFirstWrite) {
    struct Case {
        const char* what;
        CtxSlots slots;
        uint16_t region;
        uint32_t bank_b_count;
        uint32_t endless_text;  // a ROM text without its end within the text layer, or 0
    };
    const CtxSlots usual{.sprite_ram = true, .video_ram = true};
    const Case cases[] = {
        {"runs", usual, 1, 0xFFFFFFFF, 0},
        {"no EEPROM for the settings reload", {.sprite_ram = true, .video_ram = true, .eeprom = false}, 1, 0xFFFFFFFF, 0},
        {"no sprite RAM for the halt", {.video_ram = true}, 1, 0xFFFFFFFF, 0},
        {"a region word of unknown sign", usual, 0x8001, 0xFFFFFFFF, 0},
        {"a palette bank list past its cap", usual, 1, 1, 0},
        {"a block name without its end", usual, 1, 0xFFFFFFFF, RAMTEST_TABLE[7].name},
        // It runs on into the halt message, which still ends within the layer.
        {"the error screen's last label without its end", usual, 1, 0xFFFFFFFF, 0x0008F9},
    };
    hm.poke_rom32(PAL_BANK_TABLE_B, 0x1E0000);
    hm.poke_rom16(0x1E0000, 0xFFFF);  // two items of 65,535 longs each
    hm.poke_rom16(0x1E0006, 0xFFFF);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        set_slots(k.slots);
        hm.poke_rom16(0x1FFFFE, k.region);
        hm.poke_rom32(PAL_BANK_TABLE_B + 4, k.bank_b_count);
        hm.poke_rom_bytes(0x000800, std::vector<uint8_t>(0x2000, 0));  // the block names, labels and halt message
        if (k.endless_text) hm.poke_rom_bytes(k.endless_text, std::vector<uint8_t>(GFX_TEXT_CELLS + 1, 'X'));
        native_regs_t regs = entry_regs();
        int result = 0;
        const RowResult r = capture([&] { result = Fn_010000(&ctx, &regs); });
        if (std::string(k.what) == "runs") {
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(r.mmio.empty());
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(r.mmio.empty());
            EXPECT_TRUE(r.ram.empty());
        }
    }
}

TEST_F(RamTestBoot, BootSetsTheCoinRecordByRegion) {
    // Bits 1-3 of the I/O byte 0x4A0002 all set; the byte after it has them clear.
    set_inputs(hm, 0xFF, 0xFFF1, 0xFFFF);
    for (uint32_t n = 0; n < EEP_WORDS; n++) hm.m->eeprom.words[n] = 0;
    rom_line_words();
    struct Case {
        uint16_t region;  // the ROM word; its low byte is the region
        uint16_t coins;   // slot A's byte, then slot B's
        uint16_t first;
        uint32_t count_b_ptr;
        uint32_t set_b;
    };
    // Slot A 3 coins 2 credits; slot B's coins count toward the first credit
    // in region 2 only while fewer than slot A's, and not when 0.
    const Case cases[] = {
        {1, 0x3213, 0, RAM_COUNT_B, 0x00010003},
        {1, 0x329A, 0, RAM_COUNT_B, 0x0009000A},  // the whole low nibble counts
        {2, 0x3213, 1, RAM_COUNT_A, 0x00030002},
        {2, 0x3223, 2, RAM_COUNT_A, 0x00030002},
        {2, 0x3233, 3, RAM_COUNT_A, 0x00030002},
        {2, 0x3203, 3, RAM_COUNT_A, 0x00030002},
        {0x0102, 0x3213, 1, RAM_COUNT_A, 0x00030002},  // only the word's low byte is the region
        {0x0201, 0x3213, 0, RAM_COUNT_B, 0x00010003},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.region) + " " + hex(k.coins));
        hm.m->eeprom.words[SET_COIN_A / 2] = k.coins;
        hm.poke_rom16(0x1FFFFE, k.region);
        hm.put32(0x41F000, 0x5A5A5A5A);  // work RAM no later step writes
        hm.sound.dpram[0x123] = 0x77;   // a byte of the message ring
        native_regs_t regs = entry_regs();
        int result = -1;
        const RowResult r = capture([&] { result = Fn_010000(&ctx, &regs); });
        ASSERT_EQ(result, 0);
        EXPECT_EQ(hm.sound.dpram[0x123], 0) << "the sound RAM reset";
        EXPECT_EQ(regs.d[0], 0u);
        EXPECT_EQ(r.mmio_at(HW_WATCHDOG).size(), 1u + 0x8000 + 0x7FF) << "a watchdog write before each cleared unit";
        EXPECT_EQ(hm.ram32(0x41F000), 0u) << "work RAM cleared";
        EXPECT_EQ(hm.ram16(0x621FFE), 0) << "line RAM cleared after its first word";
        EXPECT_EQ(hm.ram8(RAM_COIN_HELD), 0xFF);
        EXPECT_EQ(hm.ram8(RAM_SLOT_B + COIN_SLOT_DEBOUNCE), 30);
        EXPECT_EQ(hm.ram16(RAM_SET_A), 3);
        EXPECT_EQ(hm.ram16(RAM_SET_A + 2), 2);
        EXPECT_EQ(hm.ram16(RAM_COINS_FIRST), k.first);
        EXPECT_EQ(hm.ram32(RAM_COUNT_B_PTR), k.count_b_ptr);
        EXPECT_EQ(hm.ram32(RAM_SET_B), k.set_b);
        EXPECT_EQ(hm.ram8(RAM_COIN_MECH), 0xFF);
        EXPECT_EQ(hm.ram8(RAM_SLOT_A), 30);
        EXPECT_EQ(hm.ram16(0x621000), 0x00F0);
        // The layers are cleared after the line RAM is set up, so the upper
        // playfields' zoom reset and row-offset cut show over its tables.
        EXPECT_TRUE(plain_text_line_ram(false));
        // Both sprite banks' header entries set up for an unflipped screen.
        for (const uint32_t bank : {SPRITE_BANK0, SPRITE_BANK1}) {
            SCOPED_TRACE(hex(bank));
            EXPECT_EQ(hm.ram16(bank + 2), 0xFFFF);
            EXPECT_EQ(hm.ram16(bank + 6), 0x8000);
            EXPECT_EQ(hm.ram16(bank + 10), 0x0100);
            EXPECT_EQ(hm.ram16(bank + 0x10 + 4), 0xA02E);
            EXPECT_EQ(hm.ram16(bank + 0x10 + 6), 24);
            EXPECT_EQ(hm.ram16(bank + 0x20 + 4), 0x5000);
        }
    }

    // With any of bits 1-3 of 0x4A0002 clear the boot halts with its message;
    // its other bits clear do not halt it.
    hm.poke_rom16(0x1FFFFE, 1);
    hm.poke_rom_bytes(0x000F91, {'H', 'A', 'L', 'T', 0});
    const std::pair<uint16_t, bool> inputs[] = {{0xFDFF, true}, {0xFBFF, true}, {0xF7FF, true}, {0x01FF, true},
                                                {0xFEFF, false}, {0x0EFF, false}};
    for (const auto& [in1, halts] : inputs) {
        SCOPED_TRACE(hex(in1));
        set_inputs(hm, 0xFF, in1, 0xFFFF);
        native_regs_t regs = entry_regs();
        int result = -1;
        capture([&] { result = Fn_010000(&ctx, &regs); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(chars(HALT_TEXT_CELL, 4) == (Bytes{'H', 'A', 'L', 'T'}), halts);
        if (!halts) {
            EXPECT_EQ(regs.d[0], 0u);
        }
    }
}

}  // namespace
