// The EEPROM image: the driver against the board's 93C46 model, checksums,
// validation, defaults from the game ROM, the settings reload and the
// high-score copies.
#include <map>
#include <string>

#include "game/core/settings.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "native/vq_native_state.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t IMAGE = RAM_SETTINGS;
constexpr AddrRange IMAGE_RAM{RAM_SETTINGS, RAM_HISCORE_IMAGE + HISCORE_BLOCK_BYTES - 1};
constexpr AddrRange PORT_RAM{RAM_EEP_SR, RAM_EEP_SHADOW};

// The commands of the port writes: a CS-high stretch's DI bits sampled at
// rising clocks, named by the opcode after the start bit.
std::vector<std::string> eeprom_commands(const std::vector<uint8_t>& port) {
    std::vector<std::string> out;
    std::string bits;
    uint8_t prev = 0;
    auto finish = [&] {
        const size_t start = bits.find('1');
        if (start != std::string::npos && start + 2 < bits.size()) {
            const std::string op = bits.substr(start + 1, 2);
            if (op == "10") out.push_back("READ");
            else if (op == "11") out.push_back("ERASE");
            else if (op == "01") out.push_back("WRITE");
            else if (bits.substr(start + 3) == "110000") out.push_back("EWEN");
            else if (bits.substr(start + 3) == "000000") out.push_back("EWDS");
            else out.push_back("00 " + bits.substr(start + 3));
        }
        bits.clear();
    };
    for (uint8_t b : port) {
        if ((b & 0x10) && (b & 0x08) && !(prev & 0x08)) bits += (b & 0x04) ? '1' : '0';
        if ((prev & 0x10) && !(b & 0x10)) finish();
        prev = b;
    }
    return out;
}

size_t count(const std::vector<std::string>& v, const char* what) { return size_t(std::count(v.begin(), v.end(), what)); }

// Bits 0-1 of the port byte are the serial sound line and 5-7 are unused: a
// command drives only CS, CLK and DI and carries the others from the shadow.
constexpr uint8_t NOT_EEPROM_PINS = 0xE3;

testing::AssertionResult keeps_other_bits(const std::vector<uint8_t>& port) {
    for (size_t i = 0; i < port.size(); i++)
        if ((port[i] & NOT_EEPROM_PINS) != NOT_EEPROM_PINS)
            return testing::AssertionFailure() << "port write " << i << " is " << hex(port[i]);
    return testing::AssertionSuccess();
}

class Settings : public GameTest {
protected:
    uint16_t& chip(uint32_t n) { return hm.m->eeprom.words[n]; }
    // Chip words that tell their address apart: 0x4000 + 0x0101 * n.
    void fill_chip() {
        for (uint32_t n = 0; n < EEP_WORDS; n++) chip(n) = uint16_t(0x4000 + 0x0101 * n);
    }
    void image_from_chip() {
        for (uint32_t n = 0; n < EEP_WORDS; n++) hm.put16(IMAGE + 2 * n, chip(n));
    }
    void chip_from_image() {
        for (uint32_t n = 0; n < EEP_WORDS; n++) chip(n) = hm.ram16(IMAGE + 2 * n);
    }
    uint16_t block_sum(uint32_t block, uint32_t bytes) const {
        uint16_t sum = 0;
        for (uint32_t i = 0; i < bytes; i += 2) sum = uint16_t(sum + hm.ram16(block + i));
        return sum;
    }
    static StackCall image_arg() {
        StackCall s;
        s.dword(IMAGE);
        return s;
    }
    // Game ROM tables: identification, defaults, version word, default
    // high scores, failure text and region word, every byte distinct.
    void rom_tables() {
        hm.poke_rom_bytes(ROM_SETTINGS_DEFAULTS, {'Q', 'L', 'M', 'R', '1', 0xEE});
        hm.poke_rom32(ROM_SETTINGS_DEFAULTS + SET_MAGIC, SETTINGS_MAGIC);
        hm.poke_rom16(ROM_SETTINGS_DEFAULTS + SET_WORD_A, 0x6016);
        hm.poke_rom_bytes(ROM_SETTINGS_DEFAULTS + SET_COIN_A, {0x21, 0x13, 0x07, 0xA1, 0xA2, 0xA3});
        hm.poke_rom_bytes(ROM_SETTINGS_DEFAULTS + SET_NIBBLES, {0x12, 0x34, 0x56, 0x70});
        hm.poke_rom16(ROM_SETTINGS_DEFAULTS + SET_WORD_B, 0xC700);
        hm.poke_rom16(ROM_SETTINGS_DEFAULTS + 26, 0xB1B2);
        hm.poke_rom16(ROM_SETTINGS_DEFAULTS + 28, 0xB3B4);
        hm.poke_rom16(ROM_SETTINGS_DEFAULTS + 18, 0xDEAD);  // not the version: that comes from its own word
        for (uint32_t i = 0; i < HISCORE_ENTRY_BYTES; i++) hm.poke_rom8(ROM_HISCORE_DEFAULTS + i, uint8_t(0x80 + i));
        hm.poke_rom16(ROM_VERSION, 0x0105);
        hm.poke_rom_bytes(ROM_EEP_FAIL_TEXT, {'E', 'R', 'R', 0});
        hm.poke_rom16(ROM_REGION_BYTE - 1, 0x5A02);
    }
};

TEST_F(Settings, ReadFillsTheImageFromTheChipWordByWord) {
    fill_chip();
    hm.put8(RAM_EEP_SHADOW, NOT_EEPROM_PINS);
    const StackCall s = image_arg();
    native_regs_t in = entry_regs();
    in.sr = 0x271F;
    const RowResult r = call_row(0x00466E, s, in);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    for (uint32_t n = 0; n < EEP_WORDS; n++) ASSERT_EQ(hm.ram16(IMAGE + 2 * n), chip(n)) << n;
    EXPECT_EQ(hm.ram16(RAM_EEP_SR), 0x2710) << "the status register without its condition codes";
    const std::vector<std::string> cmds = eeprom_commands(r.mmio_at(HW_IO_PORT13));
    ASSERT_EQ(cmds.size(), 66u);
    EXPECT_EQ(cmds.front(), "EWEN");
    EXPECT_EQ(cmds.back(), "EWDS");
    EXPECT_EQ(count(cmds, "READ"), 64u);
    // Three pin writes a frame bit; EWEN and EWDS close with eight more, a
    // READ reads with 34 more: 38 + 64 x 64 + 38.
    const std::vector<uint8_t> port = r.mmio_at(HW_IO_PORT13);
    EXPECT_EQ(port.size(), 4172u);
    // EWEN's first two bits, 0 and the start bit: DI, then CS, then the clock.
    EXPECT_EQ(std::vector<uint8_t>(port.begin(), port.begin() + 6), (std::vector<uint8_t>{0xE3, 0xF3, 0xFB, 0xF7, 0xF7, 0xFF}));
    // The first READ (word 63) after its frame: CS high with the clock low,
    // sixteen pulses of clock high then clock low, then CS and the clock low.
    std::vector<uint8_t> read_tail = {0xF7};
    for (int i = 0; i < 16; i++) read_tail.insert(read_tail.end(), {0xFF, 0xF7});
    read_tail.push_back(0xE7);
    EXPECT_EQ(std::vector<uint8_t>(port.begin() + 68, port.begin() + 102), read_tail);
    EXPECT_EQ(r.mmio.size(), r.mmio_at(HW_IO_PORT13).size()) << "only the EEPROM port is written";
    EXPECT_EQ(hm.ram8(RAM_EEP_SHADOW), r.mmio.back().value) << "the shadow follows the port";
    EXPECT_TRUE(keeps_other_bits(r.mmio_at(HW_IO_PORT13)));
    EXPECT_TRUE(writes_only(r, {IMAGE_RAM, PORT_RAM}));
    native_regs_t want = returned_regs(s, in);
    want.d[0] = 0x400;
    want.d[1] = 0xFFFF;
    want.a[0] = IMAGE;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(Settings, WriteOfAnIdenticalImageOnlyReads) {
    fill_chip();
    image_from_chip();
    const StackCall s = image_arg();
    const RowResult r = call_row(0x0046C0, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    const std::vector<std::string> cmds = eeprom_commands(r.mmio_at(HW_IO_PORT13));
    EXPECT_EQ(count(cmds, "READ"), 64u);
    EXPECT_EQ(count(cmds, "ERASE"), 0u);
    EXPECT_EQ(count(cmds, "WRITE"), 0u);
    EXPECT_EQ(r.regs.d[0], 0u);
    EXPECT_EQ(r.regs.a[0], 0u);

    // The compare agrees; one differing word makes it -1.
    EXPECT_EQ(call_row(0x004762, s).regs.d[0], 0u);
    chip(17) ^= 0x0100;
    const RowResult cmp = call_row(0x004762, s);
    EXPECT_EQ(cmp.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(cmp.regs.a[0], 0xFFFFFFFFu);
    const std::vector<std::string> cmp_cmds = eeprom_commands(cmp.mmio_at(HW_IO_PORT13));
    EXPECT_EQ(count(cmp_cmds, "READ"), 64u - 17u) << "stops at the first difference";
    EXPECT_EQ(cmp_cmds.front(), "EWEN");
    EXPECT_EQ(cmp_cmds.back(), "EWDS");
}

// A chip that never signals ready after its erase: each wait polls 10,000
// times, 1000 ns a poll, and ends without an error; the write that follows
// finds the chip still busy, and the read-back reports the failure. Every
// pin write costs 1000 ns too, and a read bit 1000 ns more.
TEST_F(Settings, ANeverReadyChipCostsTenThousandPollsAWait) {
    fill_chip();
    image_from_chip();
    hm.put16(IMAGE + 2 * 5, 0x1234);
    eeprom93c46_t& e = hm.m->eeprom;
    std::vector<uint32_t> busy;  // the time left at each port write once stuck
    mmio_seam = [&](uint32_t addr, uint8_t) {
        if (addr != HW_IO_PORT13) return;
        if (busy.empty() && e.busy_ns > 0) e.busy_ns = 0xF0000000;
        if (!busy.empty() || e.busy_ns == 0xF0000000) busy.push_back(e.busy_ns);
    };
    const StackCall s = image_arg();
    const RowResult r = call_row(0x0046C0, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(r.regs.d[0], EEP_WRITE_FAILED);
    std::map<uint32_t, uint32_t> steps;  // time between port writes: how often
    for (size_t i = 1; i < busy.size(); i++) steps[busy[i - 1] - busy[i]]++;
    EXPECT_EQ(steps[10000 * 1000 + 1000], 2u) << "two waits";
    for (const auto& [ns, n] : steps) EXPECT_TRUE(ns == 1000 || ns == 2000 || ns == 10001000) << ns << " x " << n;
}

TEST_F(Settings, WriteProgramsOnlyDifferingWords) {
    fill_chip();
    image_from_chip();
    hm.put16(IMAGE + 2 * 5, 0x1234);
    hm.put16(IMAGE + 2 * 40, 0xFFFF);
    hm.put8(RAM_EEP_SHADOW, NOT_EEPROM_PINS);
    const StackCall s = image_arg();
    const RowResult r = call_row(0x0046C0, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(chip(5), 0x1234);
    EXPECT_EQ(chip(40), 0xFFFF);
    const std::vector<std::string> cmds = eeprom_commands(r.mmio_at(HW_IO_PORT13));
    EXPECT_EQ(count(cmds, "READ"), 66u);
    EXPECT_EQ(count(cmds, "ERASE"), 2u);
    EXPECT_EQ(count(cmds, "WRITE"), 2u);
    EXPECT_TRUE(keeps_other_bits(r.mmio_at(HW_IO_PORT13)));
    native_regs_t want = returned_regs(s);
    want.d[0] = want.a[0] = 0;
    want.d[1] = 0xFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// A word that does not read back as written ends the write with 255; the
// words below it are not visited.
TEST_F(Settings, ReadBackFailureStopsTheWrite) {
    fill_chip();
    image_from_chip();
    hm.put16(IMAGE + 2 * 50, 0x1234);
    hm.put16(IMAGE + 2 * 10, 0x5678);
    mmio_seam = [&](uint32_t, uint8_t) {
        if (chip(50) == 0x1234) chip(50) = 0x1235;  // a stuck bit
    };
    const StackCall s = image_arg();
    const RowResult r = call_row(0x0046C0, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    EXPECT_EQ(r.regs.d[0], EEP_WRITE_FAILED);
    EXPECT_EQ(r.regs.a[0], EEP_WRITE_FAILED);
    EXPECT_EQ(chip(10), 0x4000 + 0x0101 * 10) << "not visited";
    const std::vector<std::string> cmds = eeprom_commands(r.mmio_at(HW_IO_PORT13));
    EXPECT_EQ(cmds.back(), "EWDS");
    EXPECT_EQ(count(cmds, "WRITE"), 1u);

}

// The routines that write the chip and check the result take the failure
// path: the layers cleared and the failure text drawn by the time the
// latches are written, then a decline that undoes the RAM writes and keeps
// the latch writes.
TEST_F(Settings, AFailedWriteShowsTheFailureTextAndDeclines) {
    hm.poke_rom_bytes(ROM_EEP_FAIL_TEXT, {'E', 'R', 'R', 0});
    fill_chip();
    image_from_chip();
    struct Seen {
        uint16_t text_cells[3], other_text;
        uint32_t playfield;
    };
    std::vector<Seen> at_latch;
    mmio_seam = [&](uint32_t addr, uint8_t) {
        chip(20) = 0x5A5A;  // a word that holds nothing else
        if (addr == HW_IO_LATCH1)
            at_latch.push_back({{hm.ram16(0x61C81A), hm.ram16(0x61C81C), hm.ram16(0x61C81E)}, hm.ram16(GFX_TEXT_RAM),
                                hm.ram32(HW_PF1)});
    };
    for (uint32_t row : {0x004C42, 0x005080, 0x00509A}) {
        SCOPED_TRACE(hex(row));
        at_latch.clear();
        hm.put16(GFX_TEXT_RAM, 0x1234);
        hm.put32(HW_PF1, 0x56789ABC);
        const RowResult r = call_row(row, StackCall{});
        EXPECT_TRUE(r.declined());
        EXPECT_TRUE(r.ram.empty()) << "RAM writes are undone";
        EXPECT_EQ(r.mmio_at(HW_IO_LATCH1), Bytes{0});
        EXPECT_EQ(r.mmio_at(HW_IO_LATCH5), Bytes{0});
        EXPECT_EQ(r.mmio.size(), r.mmio_at(HW_IO_PORT13).size() + 2) << "one byte to each latch";
        ASSERT_EQ(at_latch.size(), 1u);
        EXPECT_EQ(at_latch[0].text_cells[0], 0x1000 | 'E') << "colour 8";
        EXPECT_EQ(at_latch[0].text_cells[1], 0x1000 | 'R');
        EXPECT_EQ(at_latch[0].text_cells[2], 0x1000 | 'R');
        EXPECT_EQ(at_latch[0].other_text, 0);
        EXPECT_EQ(at_latch[0].playfield, 0u);
    }

    // Run outside the runtime, nothing is undone: after the latches the
    // sprites and all layers are cleared again.
    hm.put16(SPRITE_BANK0 + 16 * 100, 0x5678);  // a sprite entry's tile word
    native_regs_t regs = entry_regs();
    int result = 0;
    const RowResult direct = capture([&] { result = Fn_004C42(&ctx, &regs); });
    EXPECT_LT(result, 0);
    EXPECT_EQ(direct.mmio_at(HW_IO_LATCH1), Bytes{0});
    ASSERT_EQ(at_latch.size(), 2u);
    EXPECT_EQ(at_latch[1].text_cells[0], 0x1000 | 'E');
    EXPECT_EQ(hm.ram16(0x61C81A), 0) << "the failure text cleared with the layers";
    EXPECT_EQ(hm.ram16(SPRITE_BANK0 + 16 * 100), 0) << "the sprite list cleared";
}

TEST_F(Settings, ChecksumMakesTheBlockSumZero) {
    struct Case {
        std::vector<uint16_t> words;
        uint32_t d0, d1;
    };
    const Case cases[] = {
        {{0x1000, 0x0200, 0x0030, 0xEDD0}, 0, 0xEDD0},          // already valid: unchanged
        {{0x1000, 0x0200, 0x0030, 0x0000}, 0x1230, 0xEDD0},
        {{0xFFFF, 0xFFFF, 0x0002, 0x0001}, 0x0001, 0x0000},     // 16-bit wrap
    };
    for (const Case& k : cases) {
        for (uint32_t i = 0; i < k.words.size(); i++) hm.put16(0x407000 + 2 * i, k.words[i]);
        StackCall s;
        s.dword(0x407000).dword(8);
        const RowResult r = call_row(0x004BD2, s);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        native_regs_t want = returned_regs(s);
        want.d[0] = k.d0;
        want.d[1] = k.d1;
        want.a[1] = 0x407000;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram16(0x407006), k.d1);
        EXPECT_TRUE(writes_only(r, {{0x407006, 0x407007}}));
    }
}

// Defaults from the ROM tables, written to a fresh chip, reloaded, and
// then accepted by the validation.
TEST_F(Settings, DefaultsReachTheChipAndValidate) {
    rom_tables();
    const StackCall s;
    EXPECT_TRUE(call_row(0x0050DC, s).declined()) << "a fresh chip reads as 0xFF bytes";
    ASSERT_TRUE(call_row(0x00466E, image_arg()).done());
    EXPECT_TRUE(declined_clean(call_row(0x0050DC, s)));

    const RowResult r = call_row(0x005080, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    // The region byte, not the ROM table's sixth; the version from its own
    // word, not the table's bytes at +18.
    const Bytes settings = {'Q',  'L',  'M',  'R',  '1',  0x02, 0x00, 0x01, 0x87, 0x4A, 0x60, 0x16, 0x21, 0x13, 0x07,
                            0xA1, 0xA2, 0xA3, 0x01, 0x05, 0x12, 0x34, 0x56, 0x70, 0xC7, 0x00, 0xB1, 0xB2, 0xB3, 0xB4};
    for (uint32_t i = 0; i < settings.size(); i++) EXPECT_EQ(hm.ram8(IMAGE + i), settings[i]) << i;
    EXPECT_EQ(block_sum(IMAGE, SETTINGS_BYTES), 0);
    EXPECT_EQ(hm.ram16(RAM_HISCORE_IMAGE + HISCORE_SPARE_WORDS), 0xFFFF);
    for (uint32_t n = 0; n < EEP_WORDS; n++) ASSERT_EQ(chip(n), hm.ram16(IMAGE + 2 * n)) << n;
    // The reload that follows unpacked the settings and the high scores.
    EXPECT_EQ(hm.ram8(RAM_CFG), 0x21);
    EXPECT_EQ(hm.ram8(RAM_CFG + 1), 0x13);
    EXPECT_EQ(hm.ram16(RAM_VOLUME), 0x0007);
    EXPECT_EQ(hm.ram8(RAM_HISCORES), 0x80);
    EXPECT_EQ(hm.ram8(RAM_HISCORES + HISCORE_ENTRY_BYTES - 1), 0x80 + 59);

    // The high-score defaults on their own: entries, spare words, checksum.
    for (uint32_t i = 0; i < HISCORE_BLOCK_BYTES; i++) hm.put8(RAM_HISCORE_IMAGE + i, uint8_t(0x11 * i));
    native_regs_t with_a2 = entry_regs();
    with_a2.a[2] = 0x00A2A2A2;
    const RowResult hs = call_row(0x005030, s, with_a2);
    ASSERT_TRUE(returned_to_caller(hm, hs, s));
    EXPECT_EQ(hs.regs.a[2], with_a2.a[2]);
    for (uint32_t i = 0; i < HISCORE_ENTRY_BYTES; i++) ASSERT_EQ(hm.ram8(RAM_HISCORE_IMAGE + i), 0x80 + i) << i;
    for (uint32_t i = 0; i < HISCORE_SPARE_COUNT; i++)
        EXPECT_EQ(hm.ram16(RAM_HISCORE_IMAGE + HISCORE_SPARE_WORDS + 2 * i), 0xFFFF) << i;
    uint16_t sum = 0;
    for (uint32_t i = 0; i < HISCORE_BLOCK_BYTES; i += 2) sum = uint16_t(sum + hm.ram16(RAM_HISCORE_IMAGE + i));
    EXPECT_EQ(sum, 0);

    // Each step of the settings defaults on its own: its bytes from the ROM,
    // every other byte left as it was, the settings checksum made; D0's low
    // word after the identification step is the ROM's region word.
    for (uint32_t row : {0x004E46, 0x004E84, 0x004F58}) {
        SCOPED_TRACE(hex(row));
        for (uint32_t i = 0; i < SETTINGS_BYTES; i++) hm.put8(IMAGE + i, uint8_t(0x5A + 3 * i));
        const RowResult step = call_row(row, s);
        ASSERT_TRUE(returned_to_caller(hm, step, s));
        for (uint32_t i = 0; i < SET_CHECKSUM; i++) {
            uint32_t from = 0;  // the ROM byte it takes; 0: kept
            if (row == 0x004E46 && i < SET_REGION) from = ROM_SETTINGS_DEFAULTS + i;
            if (row == 0x004E46 && i == SET_REGION) from = ROM_REGION_BYTE;
            if (row == 0x004E84 && i >= SET_MAGIC && i < SET_VERSION) from = ROM_SETTINGS_DEFAULTS + i;
            if (row == 0x004F58 && i >= SET_VERSION && i < SET_NIBBLES) from = ROM_VERSION + i - SET_VERSION;
            if (row == 0x004F58 && i >= SET_NIBBLES) from = ROM_SETTINGS_DEFAULTS + i;
            EXPECT_EQ(hm.ram8(IMAGE + i), from ? hm.rom.at(from) : uint8_t(0x5A + 3 * i)) << i;
        }
        EXPECT_EQ(block_sum(IMAGE, SETTINGS_BYTES), 0);
        if (row == 0x004E46) {
            EXPECT_EQ(step.regs.d[0] & 0xFFFF, uint32_t(hm.rom.at(ROM_REGION_BYTE - 1) << 8 | hm.rom.at(ROM_REGION_BYTE)));
        }
    }
    ASSERT_TRUE(returned_to_caller(hm, call_row(0x005080, s), s));  // the image made whole again

    native_regs_t entry = entry_regs();
    const RowResult ok = call_row(0x0050DC, s, entry);
    ASSERT_TRUE(returned_to_caller(hm, ok, s));
    EXPECT_TRUE(writes_only(ok, {{s.entry_a7() - 8, s.entry_a7() - 1}}))
        << "checksums rewritten unchanged; only the checksum calls' arguments below the stack";
    EXPECT_EQ(hm.ram32(s.entry_a7() - 8), RAM_HISCORE_IMAGE) << "the high-score block checksummed last";
    EXPECT_EQ(hm.ram32(s.entry_a7() - 4), HISCORE_BLOCK_BYTES);
    EXPECT_EQ(ok.regs.d[0], 0u);
    for (uint32_t i = 2; i <= 5; i++) EXPECT_EQ(ok.regs.d[i], entry.d[i]);
    for (uint32_t i = 2; i <= 4; i++) EXPECT_EQ(ok.regs.a[i], entry.a[i]);
}

// The high-score store puts the live table into the image and writes the
// chip; the high-score defaults start from the chip's words and replace
// only the five entries. Both leave every other word as it was and make
// both checksums right. Image word n sits at IMAGE + 2 n; the entries are
// words 16-45, the seventeen spare words 46-62.
TEST_F(Settings, HighScoreStoreAndDefaultsKeepTheWordsTheyDoNotOwn) {
    rom_tables();
    fill_chip();
    auto garbage = [](uint32_t n) { return uint16_t(0x9000 + n); };
    for (uint32_t n = 0; n < EEP_WORDS; n++) hm.put16(IMAGE + 2 * n, garbage(n));
    for (uint32_t i = 0; i < HISCORE_ENTRY_BYTES; i++) hm.put8(RAM_HISCORES + i, uint8_t(0x20 + i));
    struct Case {
        uint32_t row;
        uint16_t (*kept)(uint32_t n);  // the words outside the entries afterwards
        uint8_t entry_byte0;
    } cases[] = {
        {0x004C42, [](uint32_t n) { return uint16_t(0x9000 + n); }, 0x20},
        {0x00509A, [](uint32_t n) { return uint16_t(0x4000 + 0x0101 * n); }, 0x80},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        if (k.row == 0x00509A) {
            fill_chip();
            for (uint32_t n = 0; n < EEP_WORDS; n++) hm.put16(IMAGE + 2 * n, garbage(n));
        }
        const StackCall s;
        const RowResult r = call_row(k.row, s);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        for (uint32_t n = 0; n < 15; n++) EXPECT_EQ(hm.ram16(IMAGE + 2 * n), k.kept(n)) << n;
        for (uint32_t i = 0; i < HISCORE_ENTRY_BYTES; i++)
            ASSERT_EQ(hm.ram8(RAM_HISCORE_IMAGE + i), uint8_t(k.entry_byte0 + i)) << i;
        for (uint32_t n = 46; n < 63; n++) EXPECT_EQ(hm.ram16(IMAGE + 2 * n), k.kept(n)) << n;
        EXPECT_EQ(block_sum(IMAGE, SETTINGS_BYTES), 0);
        EXPECT_EQ(block_sum(RAM_HISCORE_IMAGE, HISCORE_BLOCK_BYTES), 0);
        for (uint32_t n = 0; n < EEP_WORDS; n++) ASSERT_EQ(chip(n), hm.ram16(IMAGE + 2 * n)) << n;
    }

    // The copy back to the live table: the 60 entry bytes, not the spare words after them.
    hm.put16(RAM_HISCORES + HISCORE_ENTRY_BYTES, 0x7777);
    for (uint32_t i = 0; i < HISCORE_ENTRY_BYTES; i++) hm.put8(RAM_HISCORES + i, 0);
    const StackCall s;
    const RowResult r = call_row(0x004C12, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    for (uint32_t i = 0; i < HISCORE_ENTRY_BYTES; i++) ASSERT_EQ(hm.ram8(RAM_HISCORES + i), uint8_t(0x80 + i)) << i;
    EXPECT_EQ(hm.ram16(RAM_HISCORES + HISCORE_ENTRY_BYTES), 0x7777);
    native_regs_t want = returned_regs(s);
    want.d[0] = 0;
    EXPECT_TRUE(same_regs(r.regs, want));
}

// Each validation test on its own breaks an otherwise valid image.
TEST_F(Settings, ValidationRejectsEachFault) {
    rom_tables();
    ASSERT_TRUE(call_row(0x005080, StackCall{}).done());
    struct Case {
        const char* name;
        uint32_t addr;
        uint8_t xor_mask;
    };
    const Case cases[] = {
        {"identification", IMAGE + 4, 0x01},
        {"region", IMAGE + SET_REGION, 0x80},
        {"settings checksum", IMAGE + 27, 0x01},
        {"high-score checksum", RAM_HISCORE_IMAGE + 7, 0x10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        hm.put8(k.addr, uint8_t(hm.ram8(k.addr) ^ k.xor_mask));
        EXPECT_TRUE(declined_clean(call_row(0x0050DC, StackCall{})));
        hm.put8(k.addr, uint8_t(hm.ram8(k.addr) ^ k.xor_mask));
    }
    // Magic and version with the checksum kept right.
    for (uint32_t field : {uint32_t(SET_MAGIC + 3), uint32_t(SET_VERSION + 1)}) {
        hm.put8(IMAGE + field, uint8_t(hm.ram8(IMAGE + field) + 1));
        hm.put8(IMAGE + SET_CHECKSUM + 1, uint8_t(hm.ram8(IMAGE + SET_CHECKSUM + 1) - 1));
        EXPECT_TRUE(declined_clean(call_row(0x0050DC, StackCall{}))) << field;
        hm.put8(IMAGE + field, uint8_t(hm.ram8(IMAGE + field) - 1));
        hm.put8(IMAGE + SET_CHECKSUM + 1, uint8_t(hm.ram8(IMAGE + SET_CHECKSUM + 1) + 1));
    }
    EXPECT_TRUE(call_row(0x0050DC, StackCall{}).done());
}

TEST_F(Settings, ReloadUnpacksTheSettingsWords) {
    struct Case {
        uint16_t a, b;
        uint16_t flip;
        uint8_t b3a, b3b, b3c, b3d, b3e, b3f;
        uint16_t lives, bombs;
    };
    const Case cases[] = {
        {0x8003, 0x3A00, 0xFFFF, 0, 1, 3, 0, 0, 0, 7, 2},
        {0x6016, 0xC500, 0, 5, 0, 2, 1, 1, 1, 0, 5},
        {0x0000, 0x38FF, 0, 0, 1, 0, 0, 0, 0, 7, 0},  // the low byte of B is not unpacked
        {0x0020, 0x0000, 0, 0, 1, 0, 0, 0, 0, 0, 0},  // bit 5 of A is not unpacked
        {0x0001, 0x0000, 0, 0, 1, 1, 0, 0, 0, 0, 0},  // nor is bit 0 the flip
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.a) + " " + hex(k.b));
        for (uint32_t n = 0; n < EEP_WORDS; n++) chip(n) = 0;
        chip(SET_WORD_A / 2) = k.a;
        chip(SET_WORD_B / 2) = k.b;
        chip(SET_NIBBLES / 2) = 0x1234;
        chip(SET_NIBBLES / 2 + 1) = 0x5670;
        chip(SET_COIN_A / 2) = 0x4213;  // coin slots A and B
        chip(SET_BYTE_14 / 2) = 0x9CA5;  // a byte +14 with its top bit, and the byte after it
        hm.put8(RAM_CFG + 2, 0x6B);      // the coin-mechanism flag between them and the rest
        native_regs_t entry = entry_regs();
        const StackCall s;
        const RowResult r = call_row(0x004D06, s, entry);
        ASSERT_TRUE(returned_to_caller(hm, r, s));
        EXPECT_EQ(hm.ram8(RAM_CFG), 0x42);
        EXPECT_EQ(hm.ram8(RAM_CFG + 1), 0x13);
        EXPECT_EQ(hm.ram8(RAM_CFG + 2), 0x6B) << "the settings leave the coin-mechanism flag alone";
        EXPECT_EQ(hm.ram16(RAM_VOLUME), 0x009C) << "byte +14 widened without its sign";
        EXPECT_EQ(hm.ram16(RAM_FLIP_SCREEN), k.flip);
        EXPECT_EQ(hm.ram8(RAM_ONE_PLAYER), k.b3a);
        EXPECT_EQ(hm.ram8(RAM_ATTRACT_MUTE), k.b3b);
        EXPECT_EQ(hm.ram8(RAM_DIFFICULTY), k.b3c);
        EXPECT_EQ(hm.ram8(RAM_RANDOM_START), k.b3d);
        EXPECT_EQ(hm.ram8(RAM_CONTINUE_TEXT), k.b3e);
        EXPECT_EQ(hm.ram8(RAM_FREE_PLAY), k.b3f);
        EXPECT_EQ(hm.ram16(RAM_START_LIVES), k.lives);
        EXPECT_EQ(hm.ram16(RAM_START_BOMBS), k.bombs);
        const uint16_t factor = uint16_t(48 + 16 * (k.a & 3));
        for (uint32_t i = 0; i < DERIVED_COUNT; i++)
            EXPECT_EQ(hm.ram16(RAM_DERIVED + 2 * i), uint16_t((i + 2) * factor)) << i;
        EXPECT_EQ(r.regs.a[2], entry.a[2]);
        EXPECT_EQ(r.regs.a[1], RAM_DERIVED);
        EXPECT_EQ(r.regs.d[0], 0u);
    }
}

TEST_F(Settings, DerivedTableAtDifficultyTwo) {
    hm.put16(IMAGE + SET_WORD_A, 0x0002);
    hm.put_bytes(IMAGE + SET_NIBBLES, {0x12, 0x34, 0x56, 0x70});
    const StackCall s;
    const RowResult r = call_row(0x004C78, s);
    ASSERT_TRUE(returned_to_caller(hm, r, s));
    const uint16_t want[] = {160, 240, 320, 400, 480, 560, 640};
    for (uint32_t i = 0; i < DERIVED_COUNT; i++) EXPECT_EQ(hm.ram16(RAM_DERIVED + 2 * i), want[i]);
    native_regs_t regs = returned_regs(s);
    regs.a[0] = RAM_SETTINGS;
    regs.a[1] = RAM_DERIVED;
    regs.d[1] = 48;
    EXPECT_TRUE(same_regs(r.regs, regs));
}

TEST_F(Settings, DriverRowsDeclineWithoutTheEepromSlot) {
    set_slots({.eeprom = false});
    for (uint32_t row : {0x00466E, 0x0046C0, 0x004762}) EXPECT_TRUE(declined_clean(call_row(row, image_arg()))) << hex(row);
    for (uint32_t row : {0x004C42, 0x004D06, 0x005080, 0x00509A}) EXPECT_TRUE(declined_clean(call_row(row, StackCall{}))) << hex(row);
}

// A verified run holds the port writes back, so the chip could not answer:
// every routine that drives it is left to the interpreter, before any write.
TEST_F(Settings, DriverRowsDeclineWhileTheirPortsAreHeldBack) {
    tq_ns.suppress_mmio = 1;
    const uint32_t logged = tq_ns.nmmio.n;
    for (uint32_t row : {0x00466E, 0x0046C0, 0x004762}) EXPECT_TRUE(declined_clean(call_row(row, image_arg()))) << hex(row);
    for (uint32_t row : {0x004C42, 0x004D06, 0x005080, 0x00509A}) EXPECT_TRUE(declined_clean(call_row(row, StackCall{}))) << hex(row);
    EXPECT_EQ(tq_ns.nmmio.n, logged) << "no port write was even logged";
    tq_ns.suppress_mmio = 0;
}

}  // namespace
