// The memory accessors of translated code: byte order, the dropped ROM range,
// 24-bit addresses, routing of I/O writes and the EEPROM time step.
#include <string>
#include <utility>

#include "tests/native/native_test_support.h"

using namespace native_test;

namespace {

std::vector<std::pair<uint32_t, uint8_t>> g_io;  // bus writes the board's observer saw
void observe(uint32_t a, uint8_t v) { g_io.push_back({a, v}); }

class NativeAccess : public NativeTest {
protected:
    Machine hm;
    Table table{{}};
    void SetUp() override {
        enable(hm, table);
        g_io.clear();
        hm.m->mmio_observer = observe;
    }
    std::string rom_fingerprint() { return std::string(hm.rom.begin(), hm.rom.begin() + 0x2000); }
};

TEST_F(NativeAccess, ValuesAreBigEndianInAscendingAddresses) {
    wr32(nullptr, 0x400020, 0x11223344);
    wr16(nullptr, 0x400024, 0x5566);
    wr8(nullptr, 0x400026, 0x77);
    const uint8_t want[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    for (uint32_t i = 0; i < sizeof want; i++) EXPECT_EQ(*hm.ram(0x400020 + i), want[i]) << i;
    EXPECT_EQ(rd32(nullptr, 0x400021), 0x22334455u);
    EXPECT_EQ(rd16(nullptr, 0x400025), 0x6677u);
    EXPECT_EQ(rd8(nullptr, 0x400023), 0x44u);
    // Program ROM reads through: the test program's reset vector.
    EXPECT_EQ(rd32(nullptr, 0), STACK_TOP);
    // I/O reads byte by byte: the word at 0x4A0002 is input word 0.
    hm.m->in0 = 0xA55A;
    EXPECT_EQ(rd16(nullptr, 0x4A0002), 0xA55Au);
}

TEST_F(NativeAccess, WritesBelowTheRamAreDroppedAndAddressesAre24Bits) {
    const std::string rom = rom_fingerprint();
    wr32(nullptr, 0x000000, 0xFFFFFFFF);
    wr8(nullptr, 0x1000, 0xFF);
    wr8(nullptr, 0xFF001000, 0xFF);  // bits 24-31 set, ROM below: still dropped
    EXPECT_EQ(rom_fingerprint(), rom);
    EXPECT_TRUE(g_io.empty());

    wr8(nullptr, 0x01400010, 0xAB);  // bit 24 set: work RAM at 0x400010
    EXPECT_EQ(*hm.ram(0x400010), 0xAB);

    // The first byte falls on ROM and is dropped; the second goes to the bus.
    wr16(nullptr, 0x1FFFFF, 0xCDEF);
    ASSERT_EQ(g_io.size(), 1u);
    EXPECT_EQ(g_io[0], std::make_pair(0x200000u, uint8_t(0xEF)));
    EXPECT_EQ(rom_fingerprint(), rom);
}

TEST_F(NativeAccess, LongAcrossARegionBoundaryWritesEachByteWhereItBelongs) {
    wr32(nullptr, 0x43FFFE, 0x0A0B0C0D);  // two bytes of work RAM, two of the palette
    EXPECT_EQ(*hm.ram(0x41FFFE), 0x0A) << "0x420000-0x43FFFF mirrors work RAM";
    EXPECT_EQ(*hm.ram(0x41FFFF), 0x0B);
    EXPECT_EQ(hm.m->video.palette[0], 0x0C);
    EXPECT_EQ(hm.m->video.palette[1], 0x0D);

    wr32(nullptr, 0x4A0012, 0x01020304);  // I/O ports, byte by byte, in order
    ASSERT_EQ(g_io.size(), 4u);
    for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(g_io[i], std::make_pair(0x4A0012 + i, uint8_t(i + 1)));
    EXPECT_EQ(hm.m->io_latch5 >> 8, 0x03u);
    EXPECT_EQ(hm.m->io_latch5 & 0xFF, 0x04u);
}

TEST_F(NativeAccess, IoWritesReachTheBoardOrOnlyTheLogWhileHeldBack) {
    tq_ns.jactive = 1;
    tq_ns.jmmio = 0;
    wr8(nullptr, 0xC00000, 0x5A);
    EXPECT_EQ(hm.sound.dpram[0], 0x5A);
    EXPECT_EQ(tq_ns.jmmio, 1u);

    tq_ns.suppress_mmio = 1;
    tq_ns.nmmio.n = 0;
    wr16(nullptr, 0xC00002, 0x1234);
    EXPECT_EQ(hm.sound.dpram_writes, 1) << "held back";
    EXPECT_EQ(tq_ns.jmmio, 3u);
    ASSERT_EQ(tq_ns.nmmio.n, 2u);
    EXPECT_EQ(tq_ns.nmmio.e[0].addr, 0xC00002u);
    EXPECT_EQ(tq_ns.nmmio.e[0].value, 0x12);
    EXPECT_EQ(tq_ns.nmmio.e[1].addr, 0xC00003u);
    EXPECT_EQ(tq_ns.nmmio.e[1].value, 0x34);
    // RAM writes go through either way, each journaled with the byte it replaced.
    *hm.ram(0x400040) = 0x99;
    tq_ns.jbuf.n = 0;
    wr8(nullptr, 0x400040, 0x66);
    EXPECT_EQ(*hm.ram(0x400040), 0x66);
    ASSERT_EQ(tq_ns.jbuf.n, 1u);
    EXPECT_EQ(tq_ns.jbuf.e[0].addr, 0x400040u);
    EXPECT_EQ(tq_ns.jbuf.e[0].value, 0x99);
}

TEST_F(NativeAccess, JournalGrowsByDoublingAndKeepsEveryEntry) {
    tq_ns.jactive = 1;
    tq_ns.jbuf.n = 0;
    const uint32_t n = tq_ns.jbuf.first_cap * 2 + 5;
    for (uint32_t i = 0; i < n; i++) wr8(nullptr, 0x400000 + i, uint8_t(i));
    ASSERT_EQ(tq_ns.jbuf.n, n);
    EXPECT_GE(tq_ns.jbuf.cap, n);
    EXPECT_EQ(tq_ns.jbuf.cap % tq_ns.jbuf.first_cap, 0u);
    EXPECT_EQ(tq_ns.jbuf.e[n - 1].addr, 0x400000 + n - 1);
}

TEST_F(NativeAccess, EepromTimeStandsStillWhileIoIsHeldBack) {
    hm.m->eeprom.busy_ns = 5000;
    tq_ns.suppress_mmio = 1;
    EXPECT_EQ(vq_eeprom_advance(nullptr, 1000), 1);
    EXPECT_EQ(hm.m->eeprom.busy_ns, 5000u);
    tq_ns.suppress_mmio = 0;
    EXPECT_EQ(vq_eeprom_advance(nullptr, 1000), 4000);
    EXPECT_EQ(vq_eeprom_advance(nullptr, 9000), 0);
}

}  // namespace
