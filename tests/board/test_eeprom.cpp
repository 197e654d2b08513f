#include "board/eeprom93c46.h"
#include "board/tq_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using tq_test::TempPath;

constexpr uint8_t CS = EEPROM_PIN_CS, CLK = EEPROM_PIN_CLK, DI = EEPROM_PIN_DI;

// Drives the chip's pins the way the game's driver does: CS, then one DI level
// per clock, CLK low-high-low.
struct Chip {
    eeprom93c46_t e;

    Chip() { vq_eeprom_init(&e); }
    void pins(uint8_t b) { vq_eeprom_write_pins(&e, b); }
    int dout() const { return tq_eeprom_do(&e); }
    void select() { pins(0); pins(CS); }
    void deselect() { pins(0); }
    int clock(int di) {
        const uint8_t base = CS | (di ? DI : 0);
        pins(base);
        pins(base | CLK);
        const int level = dout();
        pins(base);
        return level;
    }
    void send(uint32_t bits, int count) {
        for (int i = count - 1; i >= 0; --i) clock((bits >> i) & 1);
    }
    // Start bit, two opcode bits, six address bits.
    void command(int opcode, int address) {
        select();
        clock(1);
        send(uint32_t(opcode << 6 | address), 8);
    }
    void ewen() { command(0, 0x30), deselect(); }
    void ewds() { command(0, 0x00), deselect(); }
    void write(int address, uint16_t v) { command(1, address), send(v, 16), deselect(); }
    void wral(uint16_t v) { command(0, 0x10), send(v, 16), deselect(); }
    void erase(int address) { command(3, address), deselect(); }
    void eral() { command(0, 0x20), deselect(); }
    uint16_t read(int address) {
        command(2, address);
        uint16_t v = 0;
        for (int i = 0; i < 16; ++i) v = uint16_t(v << 1 | clock(0));
        deselect();
        return v;
    }
    // What the game polls after a write: DO with CS high and no command yet.
    int ready() {
        select();
        return dout();
    }
    void settle() { tq_eeprom_advance(&e, 100'000'000); }
};

TEST(Eeprom, StartsBlankIdleAndProtected) {
    Chip c;
    for (uint16_t w : c.e.words) ASSERT_EQ(w, 0xFFFF);
    EXPECT_EQ(c.e.state, EEPROM_IDLE);
    EXPECT_EQ(c.e.write_enable, 0);
    EXPECT_EQ(c.e.busy_ns, 0u);
    EXPECT_EQ(c.dout(), 1);
}

TEST(Eeprom, WrittenWordsReadBackMostSignificantBitFirst) {
    Chip c;
    c.ewen();
    const struct { int address; uint16_t value; } cases[] = {
        {0, 0x0000}, {1, 0x8001}, {17, 0x1234}, {62, 0xA55A}, {63, 0xFFFE}};
    for (const auto& w : cases) {
        c.write(w.address, w.value);
        c.settle();
    }
    for (const auto& w : cases) {
        EXPECT_EQ(c.e.words[w.address], w.value) << w.address;
        EXPECT_EQ(c.read(w.address), w.value) << w.address;
    }
}

TEST(Eeprom, ReadShowsDummyZeroThenDataThenZerosThenOnes) {
    Chip c;
    c.ewen();
    c.write(5, 0xBEEF);
    c.settle();
    c.command(2, 5);
    EXPECT_EQ(c.dout(), 0);  // the dummy bit before the data
    std::string seen;
    for (int i = 0; i < 40; ++i) seen += char('0' + c.clock(0));
    EXPECT_EQ(seen, "1011111011101111" "0000000000000000" "11111111");
    // The next read puts out its dummy 0 though the last one left 1s behind.
    c.deselect();
    c.command(2, 5);
    EXPECT_EQ(c.dout(), 0);
}

TEST(Eeprom, ClocksBeforeTheStartBitAreSkipped) {
    Chip c;
    c.e.words[5] = 0x5A5A;
    c.select();
    c.clock(0);
    c.clock(0);
    EXPECT_EQ(c.e.state, EEPROM_WAIT_START);
    c.clock(1);
    c.send(2 << 6 | 5, 8);
    uint16_t v = 0;
    for (int i = 0; i < 16; ++i) v = uint16_t(v << 1 | c.clock(0));
    EXPECT_EQ(v, 0x5A5A);
}

bool same_but_words(const eeprom93c46_t& a, const eeprom93c46_t& b) {
    return a.state == b.state && a.pins == b.pins && a.write_enable == b.write_enable &&
           a.command == b.command && a.address == b.address && a.bits == b.bits &&
           a.cmd_shift == b.cmd_shift && a.data_shift == b.data_shift && a.busy_ns == b.busy_ns;
}

// The read's record after k clocks, in closed form: the word's bits then the 1s shifted in
// behind it, and a count that stops at its limit.
uint32_t read_shift_after(uint16_t word, uint64_t k) {
    if (k > 32) return 0xFFFFFFFF;
    const uint64_t shifted = (uint64_t(word) << 16 << (k - 1)) | ((1ull << (k - 1)) - 1);
    return uint32_t(shifted);
}

TEST(Eeprom, ReadHeldOpenFollowsItsClosedForm) {
    Chip c;
    c.e.words[9] = 0xC3A5;
    c.command(2, 9);
    for (uint64_t k = 1; k <= 100; ++k) {
        c.clock(0);
        ASSERT_EQ(c.e.data_shift, read_shift_after(0xC3A5, k)) << k;
        ASSERT_EQ(c.e.bits, int32_t(k)) << k;
    }
}

TEST(Eeprom, ReadHeldOpenPastTwoToThe32ClocksKeepsShowingOnes) {
    // The record as the closed form has it three clocks short of the count's limit; no
    // other field changes during a read.
    Chip c;
    c.e.words[9] = 0xC3A5;
    c.command(2, 9);
    c.e.bits = INT32_MAX - 3;
    c.e.data_shift = read_shift_after(0xC3A5, uint64_t(INT32_MAX) - 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c.clock(0), 1);
    EXPECT_EQ(c.e.bits, INT32_MAX);
    EXPECT_EQ(c.e.state, EEPROM_READ);
    // From here a clock changes nothing, so the 2^31st, the 2^32nd and every later clock
    // find the same record: DO stays 1 for as long as CS is held.
    const eeprom93c46_t before = c.e;
    EXPECT_EQ(c.clock(1), 1);
    EXPECT_EQ(c.clock(0), 1);
    EXPECT_TRUE(same_but_words(before, c.e));
    EXPECT_EQ(std::memcmp(before.words, c.e.words, sizeof before.words), 0);
    // Dropping CS still ends the read.
    c.deselect();
    EXPECT_EQ(c.e.state, EEPROM_IDLE);
}

TEST(Eeprom, WralAndsIntoEveryWordWhileWriteStores) {
    Chip c;
    c.ewen();
    c.write(1, 0x1234);
    c.settle();
    c.wral(0x0F0F);
    c.settle();
    EXPECT_EQ(c.e.words[0], 0x0F0F);
    EXPECT_EQ(c.e.words[1], 0x0204);
    c.write(1, 0x0F0F);
    c.settle();
    EXPECT_EQ(c.e.words[1], 0x0F0F);
}

TEST(Eeprom, EraseAndEralSetWordsToOnes) {
    Chip c;
    c.ewen();
    c.write(3, 0);
    c.settle();
    c.write(4, 0);
    c.settle();
    c.erase(3);
    c.settle();
    EXPECT_EQ(c.e.words[3], 0xFFFF);
    EXPECT_EQ(c.e.words[4], 0);
    c.eral();
    c.settle();
    EXPECT_EQ(c.e.words[4], 0xFFFF);
}

TEST(Eeprom, ProgrammingCommandsAreIgnoredUnlessEnabled) {
    const struct {
        const char* what;
        void (*run)(Chip&);
    } commands[] = {
        {"WRITE", [](Chip& c) { c.command(1, 7), c.send(0x0000, 16); }},
        {"WRAL", [](Chip& c) { c.command(0, 0x10), c.send(0x0000, 16); }},
        {"ERASE", [](Chip& c) { c.command(3, 8); }},
        {"ERAL", [](Chip& c) { c.command(0, 0x20); }},
    };
    for (const bool disabled_by_ewds : {false, true}) {
        for (const auto& cmd : commands) {
            SCOPED_TRACE(cmd.what);
            Chip c;
            if (disabled_by_ewds) {
                c.ewen();
                c.ewds();
            }
            c.e.words[8] = 0x1111;
            cmd.run(c);
            EXPECT_EQ(c.e.state, EEPROM_IDLE);
            EXPECT_EQ(c.dout(), 1);
            EXPECT_EQ(c.e.busy_ns, 0u);
            EXPECT_EQ(c.e.words[7], 0xFFFF);
            EXPECT_EQ(c.e.words[8], 0x1111);
        }
    }
}

TEST(Eeprom, BusyAfterProgrammingUntilItsTimeHasPassed) {
    const struct {
        const char* what;
        void (*run)(Chip&);
        uint32_t busy_ns;
    } commands[] = {
        {"WRITE", [](Chip& c) { c.command(1, 2), c.send(0x1234, 16); }, 1'750'000},
        {"ERASE", [](Chip& c) { c.command(3, 2); }, 1'000'000},
        {"WRAL", [](Chip& c) { c.command(0, 0x10), c.send(0x1234, 16); }, 8'000'000},
        {"ERAL", [](Chip& c) { c.command(0, 0x20); }, 8'000'000},
    };
    for (const auto& cmd : commands) {
        SCOPED_TRACE(cmd.what);
        Chip c;
        c.ewen();
        c.e.words[9] = 0x9999;
        cmd.run(c);
        // Until CS falls DO shows 1 however busy the chip is; only a new select shows the busy.
        EXPECT_EQ(c.e.state, EEPROM_WAIT_CS_LOW);
        EXPECT_EQ(c.dout(), 1);
        c.deselect();
        EXPECT_EQ(c.ready(), 0);
        // A command started while busy is not taken: the read below never begins.
        c.clock(1);
        c.send(2 << 6 | 9, 8);
        EXPECT_EQ(c.e.state, EEPROM_WAIT_START);
        EXPECT_EQ(tq_eeprom_advance(&c.e, cmd.busy_ns - 1), 1u);
        EXPECT_EQ(c.dout(), 0);
        EXPECT_EQ(tq_eeprom_advance(&c.e, 1), 0u);
        EXPECT_EQ(c.dout(), 1);
        EXPECT_EQ(tq_eeprom_advance(&c.e, 5), 0u);  // never below zero
        c.e.busy_ns = 3;
        EXPECT_EQ(tq_eeprom_advance(&c.e, 0x100000002ull), 0u);  // no wrap through 32 bits
        c.deselect();
        EXPECT_EQ(c.read(9), c.e.words[9]);
    }
}

TEST(Eeprom, DroppingCsAbandonsTheCommandUnderWay) {
    Chip c;
    c.ewen();
    c.command(1, 12);
    c.send(0x00, 8);  // half of the data
    c.deselect();
    EXPECT_EQ(c.e.state, EEPROM_IDLE);
    EXPECT_EQ(c.e.words[12], 0xFFFF);
    EXPECT_EQ(c.e.busy_ns, 0u);

    c.select();
    c.clock(1);
    c.send(0b1001, 4);  // half a command
    c.deselect();
    EXPECT_EQ(c.read(12), 0xFFFF);  // a fresh command decodes from its own start bit
    c.write(12, 0x4242);            // and EWEN survived both
    c.settle();
    EXPECT_EQ(c.read(12), 0x4242);
}

TEST(Eeprom, CsRisingWithClockIsNotAClock) {
    Chip c;
    c.pins(CS | CLK | DI);  // would be a start bit if it counted as a clock
    EXPECT_EQ(c.e.state, EEPROM_WAIT_START);
    c.pins(CS | DI);
    c.pins(CS | CLK | DI);
    EXPECT_EQ(c.e.state, EEPROM_COMMAND);
    EXPECT_EQ(c.e.pins, CS | CLK | DI);
    c.pins(0xFF);  // CS unchanged, CLK already high: nothing; stray bits are not kept
    EXPECT_EQ(c.e.pins, CS | CLK | DI);
    EXPECT_EQ(c.e.bits, 0);
}

// eeprom.nv

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(EepromFile, LoadsTheFirst128BytesLowByteFirst) {
    const struct { size_t size; int rc; } cases[] = {{0, -1}, {127, -1}, {128, 0}, {200, 0}};
    for (const auto& t : cases) {
        SCOPED_TRACE(t.size);
        std::vector<uint8_t> bytes(t.size);
        for (size_t i = 0; i < t.size; ++i) bytes[i] = uint8_t(i * 3 + 1);
        const TempPath path("load.nv");
        write_bytes(path.s, bytes);
        Chip c;
        c.e.state = EEPROM_READ;
        c.e.busy_ns = 77;
        const eeprom93c46_t before = c.e;
        EXPECT_EQ(vq_eeprom_nv_load(&c.e, path.c_str()), t.rc);
        if (t.rc == 0) {
            EXPECT_EQ(c.e.words[0], 0x0401);  // bytes 0x01, 0x04
            EXPECT_EQ(c.e.words[63], uint16_t((127 * 3 + 1) & 0xFF) << 8 | ((126 * 3 + 1) & 0xFF));
        } else {
            EXPECT_EQ(0, std::memcmp(before.words, c.e.words, sizeof before.words));
        }
        EXPECT_TRUE(same_but_words(before, c.e));
    }
    Chip c;
    EXPECT_EQ(vq_eeprom_nv_load(&c.e, TempPath("absent.nv").c_str()), -1);
    EXPECT_EQ(c.e.words[0], 0xFFFF);
}

TEST(EepromFile, SavesWordsLowByteFirstAndReadsBack) {
    const TempPath path("save.nv");
    Chip fresh;
    ASSERT_EQ(vq_eeprom_nv_save(&fresh.e, path.c_str()), 0);
    EXPECT_EQ(read_bytes(path.s), std::vector<uint8_t>(128, 0xFF));

    Chip c;
    for (int i = 0; i < 64; ++i) c.e.words[i] = uint16_t(0x1200 + i * 0x0101);
    ASSERT_EQ(vq_eeprom_nv_save(&c.e, path.c_str()), 0);
    const std::vector<uint8_t> bytes = read_bytes(path.s);
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0x12);
    EXPECT_EQ(bytes[126], 0x3F);
    EXPECT_EQ(bytes[127], 0x12 + 0x3F);
    Chip back;
    ASSERT_EQ(vq_eeprom_nv_load(&back.e, path.c_str()), 0);
    EXPECT_EQ(0, std::memcmp(back.e.words, c.e.words, sizeof c.e.words));
}

TEST(EepromFile, FailedSaveKeepsThePreviousFile) {
    Chip c;
    c.e.words[0] = 0;
    const TempPath path("keep.nv");
    const std::vector<uint8_t> old(128, 0x5A);
    write_bytes(path.s, old);
    {
        tq_test::FileSizeLimit full(64);  // the disk fills up halfway
        errno = 0;
        EXPECT_EQ(vq_eeprom_nv_save(&c.e, path.c_str()), -1);
        EXPECT_EQ(errno, EFBIG);
    }
    EXPECT_EQ(read_bytes(path.s), old);
    const TempPath dir("dir");
    ::mkdir(dir.c_str(), 0755);
    EXPECT_EQ(vq_eeprom_nv_save(&c.e, dir.c_str()), -1);
    EXPECT_EQ(vq_eeprom_nv_save(&c.e, (dir.s + "/missing/eeprom.nv").c_str()), -1);
}

TEST(EepromFile, LoadTellsWhyAFileWasNotRead) {
    const TempPath absent("absent.nv"), fifo("fifo.nv"), dir("dir.nv"), short_file("short.nv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    write_bytes(short_file.s, std::vector<uint8_t>(127, 0));
    const struct {
        const char* path;
        int err;
    } cases[] = {
        {absent.c_str(), ENOENT},
        // Refused at once: reading a FIFO would wait for a writer that never comes.
        {fifo.c_str(), TQ_ENOTREG},
        {dir.c_str(), EISDIR},
        {short_file.c_str(), 0},
    };
    for (const auto& t : cases) {
        Chip c;
        errno = -1;
        EXPECT_EQ(vq_eeprom_nv_load(&c.e, t.path), -1) << t.path;
        EXPECT_EQ(errno, t.err) << t.path;
        EXPECT_EQ(c.e.words[0], 0xFFFF);
    }
}

}  // namespace
