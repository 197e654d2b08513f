// The memory accessors of translated code: byte order, the dropped ROM range,
// 24-bit addresses, routing of I/O writes, the EEPROM time step and the
// countdowns; and the one-step path for plain memory against the byte path
// around every edge of the memory map.
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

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

// Each countdown takes one from its counter and tests its own condition; the
// values told apart are the end at 1 and 0, a negative count, and the counts
// around the sign bit, where a test of the new value and one of the old part.
TEST_F(NativeAccess, EachCountdownTestsItsOwnConditionAtTheValuesThatTellThemApart) {
    constexpr uint32_t AT = 0x400100;
    struct WordCase {
        uint16_t before;
        bool expired, at_most_one, reached_zero, went_negative, above_one_unsigned;
    } words[] = {
        {2, false, false, false, false, true},        {1, true, true, true, false, false},
        {0, true, true, false, true, false},          {0xFFFF, true, true, false, true, true},
        {0x8001, true, true, false, true, true},      {0x8000, false, true, false, false, true},
        {0x7FFF, false, false, false, false, true},
    };
    using WordTest = bool (*)(native_ctx_t*, uint32_t);
    const std::pair<const char*, WordTest> tests[] = {
        {"expired", Timer_Expired},         {"at most one", Timer_WasAtMostOne},
        {"reached zero", Timer_ReachedZero}, {"went negative", Timer_WentNegative},
        {"above one unsigned", Timer_WasAboveOneUnsigned},
    };
    for (const WordCase& k : words) {
        const bool want[] = {k.expired, k.at_most_one, k.reached_zero, k.went_negative, k.above_one_unsigned};
        for (size_t t = 0; t < std::size(tests); t++) {
            wr32(nullptr, AT - 2, 0xA5A5A5A5);
            wr16(nullptr, AT, k.before);
            EXPECT_EQ(tests[t].second(nullptr, AT), want[t]) << tests[t].first << " from " << k.before;
            EXPECT_EQ(rd16(nullptr, AT), uint16_t(k.before - 1)) << tests[t].first;
            EXPECT_EQ(rd16(nullptr, AT - 2), 0xA5A5u) << tests[t].first;
        }
    }
    struct ByteCase {
        uint8_t before;
        bool expired, reached_zero;
    } bytes[] = {{2, false, false}, {1, true, true},    {0, true, false},   {0xFF, true, false},
                 {0x81, true, false}, {0x80, false, false}, {0x7F, false, false}};
    for (const ByteCase& k : bytes) {
        for (int t = 0; t < 2; t++) {
            wr32(nullptr, AT - 1, 0xA5A5A5A5);
            wr8(nullptr, AT, k.before);
            const bool got = t == 0 ? Timer8_Expired(nullptr, AT) : Timer8_ReachedZero(nullptr, AT);
            EXPECT_EQ(got, t == 0 ? k.expired : k.reached_zero) << t << " from " << int(k.before);
            EXPECT_EQ(rd8(nullptr, AT), uint8_t(k.before - 1));
            EXPECT_EQ(rd8(nullptr, AT - 1), 0xA5u);
            EXPECT_EQ(rd16(nullptr, AT + 1), 0xA5A5u);
        }
    }
}

// ---- the one-step path against the byte path ------------------------------------

struct Access {
    const char* what;
    uint32_t addr;
    uint32_t size;
    uint32_t records;  // journal records of a write made by the one-step path
};

// Every edge of the memory map, with plain accesses on either side. A write
// inside one page of RAM is one journal record; a write that crosses an edge
// records each RAM byte on its own.
constexpr Access ACCESSES[] = {
    {"work RAM, aligned long", 0x400100, 4, 1},
    {"work RAM, unaligned long", 0x400101, 4, 1},
    {"work RAM, unaligned word", 0x400203, 2, 1},
    {"work RAM, byte", 0x400004, 1, 1},
    {"work RAM through its mirror", 0x420010, 4, 1},
    {"address bits 24-31 set", 0xFF400100, 4, 1},
    {"work RAM across a page edge", 0x401FFE, 4, 4},
    {"end of work RAM into its mirror", 0x41FFFF, 2, 2},
    {"end of the mirror into the palette", 0x43FFFE, 4, 4},
    {"palette, aligned long", 0x440000, 4, 1},
    {"end of the palette into unmapped space", 0x447FFF, 2, 1},
    {"unmapped space into sprite RAM", 0x5FFFFE, 4, 2},
    {"sprite RAM into playfield RAM", 0x60FFFF, 2, 2},
    {"playfield RAM into text RAM", 0x61BFFE, 4, 4},
    {"text RAM into character RAM", 0x61DFFF, 4, 4},
    {"character RAM into line RAM", 0x61FFFD, 4, 4},
    {"line RAM into pivot RAM", 0x62FFFF, 2, 2},
    {"end of pivot RAM into unmapped space", 0x63FFFD, 4, 3},
    {"I/O long over the EEPROM pins", 0x4A0010, 4, 0},
    {"I/O word of an output latch", 0x4A0004, 2, 0},
    {"end of the I/O ports into unmapped space", 0x4A001E, 4, 0},
    {"write-only latch", 0x4C0000, 2, 0},
    {"video control registers", 0x660002, 4, 0},
    {"shared sound RAM", 0xC00010, 4, 0},
    {"end of shared sound RAM into unmapped space", 0xC007FE, 4, 0},
    {"sound reset port", 0xC80000, 1, 0},
    {"program ROM", 0x001000, 4, 0},
    {"end of a ROM shorter than its range", 0x1FEFFF, 4, 0},
    {"ROM limit", 0x1FFFFE, 4, 0},
    {"top of the address space", 0xFFFFFE, 4, 0},
};

using IoLog = std::vector<std::pair<uint32_t, uint8_t>>;

// All an access can be seen to do.
struct Effects {
    uint32_t value = 0;            // what a read returned
    std::string messages;          // on stderr
    std::vector<uint8_t> machine;  // the machine record afterwards: memory, latches, registers, EEPROM, counters
    IoLog observed;                // writes the board's observer saw, in order
    IoLog held_back;               // writes logged instead while I/O is held back
    uint32_t io_writes = 0;
    uint32_t records = 0;          // journal records
    tq_test::SoundSide sound;
    std::vector<uint8_t> undone;   // the machine record after a decline
};

// Copies are made into storage kept from run to run: the record is large.
void copy_record(std::vector<uint8_t>& to, const vq_machine_t& m) {
    to.resize(sizeof m);
    std::memcpy(to.data(), &m, sizeof m);
}

std::vector<uint8_t> bytes_of(const vq_machine_t& m) {
    std::vector<uint8_t> out;
    copy_record(out, m);
    return out;
}

// Offset of the first byte in which two machine records differ, or -1.
long first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (std::memcmp(a.data(), b.data(), a.size()) == 0) return -1;
    const auto d = std::mismatch(a.begin(), a.end(), b.begin());
    return d.first == a.end() ? -1 : long(d.first - a.begin());
}

std::function<void()> g_body;
int body_then_decline(native_ctx_t*, native_regs_t*) {
    g_body();
    return -1;
}

enum class Op { read, write };
enum class Path { one_step, bytes };

class OneStep : public NativeTest {
protected:
    Machine hm;
    Table table{{tq_row(ADD_ONE, NATIVE_KIND_RTS, body_then_decline, "Fn 0x001000 auto", TQ_MASKS_NONE)}};
    std::vector<uint8_t> initial;
    tq_test::SoundSide initial_sound;

    // A machine whose every byte of ROM and RAM tells where it is, with ROM
    // loaded up to rom_size.
    void SetUp() override {
        for (uint32_t i = 0; i < hm.rom.size(); i++) hm.rom[i] = uint8_t(i * 7 + (i >> 8));
        for (uint32_t i = 0; i < sizeof hm.m->wram; i++) hm.m->wram[i] = uint8_t(i * 5 + (i >> 8) + 1);
        auto* video = reinterpret_cast<uint8_t*>(&hm.m->video);
        for (uint32_t i = 0; i < sizeof hm.m->video; i++) video[i] = uint8_t(i * 3 + (i >> 8) + 2);
        for (uint32_t i = 0; i < sizeof hm.sound.dpram; i++) hm.sound.dpram[i] = uint8_t(i + 9);
        hm.m->in0 = 0xA55A;
        hm.m->ctrl[0] = 0x01020304;
        hm.m->mmio_observer = observe;
    }

    void load_rom(uint64_t rom_size) {
        hm.m->regions[0].size = rom_size;
        enable(hm, table);
        initial = bytes_of(*hm.m);
        initial_sound = hm.sound;
    }

    // The access on the machine as it was after load_rom. Outside verify it
    // runs in a native call that then declines; with I/O held back, as in a
    // verified run, it is made alone.
    void run(const Access& c, Op op, Path path, bool held_back, Effects& e) {
        std::memcpy(static_cast<void*>(hm.m.get()), initial.data(), initial.size());
        hm.sound = initial_sound;
        if (path == Path::one_step) tq_mem_map_build(hm.m.get());
        else tq_mem = {};
        g_io.clear();
        tq_ns.nmmio.n = 0;
        e.value = 0;
        e.held_back.clear();
        g_body = [&] {
            testing::internal::CaptureStderr();
            const uint32_t v = 0xA1B2C3D4 >> 8 * (4 - c.size);
            if (op == Op::read) {
                e.value = c.size == 1 ? rd8(nullptr, c.addr) : c.size == 2 ? rd16(nullptr, c.addr) : rd32(nullptr, c.addr);
            } else {
                if (c.size == 1) wr8(nullptr, c.addr, uint8_t(v));
                else if (c.size == 2) wr16(nullptr, c.addr, uint16_t(v));
                else wr32(nullptr, c.addr, v);
            }
            e.messages = testing::internal::GetCapturedStderr();
            copy_record(e.machine, *hm.m);
            e.observed = g_io;
            for (uint32_t i = 0; i < tq_ns.nmmio.n; i++) e.held_back.push_back({tq_ns.nmmio.e[i].addr, tq_ns.nmmio.e[i].value});
            e.io_writes = tq_ns.jmmio;
            e.records = tq_ns.jbuf.n;
            e.sound = hm.sound;
        };
        if (held_back) {
            tq_ns.jactive = 1;
            tq_ns.jmmio = 0;
            tq_ns.jbuf.n = 0;
            tq_ns.suppress_mmio = 1;
            g_body();
            tq_ns.suppress_mmio = 0;
            tq_ns.jactive = 0;
        } else {
            tq_hook(ADD_ONE);
        }
        copy_record(e.undone, *hm.m);
        tq_mem_map_build(hm.m.get());
    }
};

void expect_same(const Effects& one, const Effects& bytes) {
    EXPECT_EQ(one.value, bytes.value);
    EXPECT_EQ(one.messages, bytes.messages);
    EXPECT_EQ(first_difference(one.machine, bytes.machine), -1) << "offset in the machine record";
    EXPECT_EQ(one.observed, bytes.observed);
    EXPECT_EQ(one.held_back, bytes.held_back);
    EXPECT_EQ(one.io_writes, bytes.io_writes);
    EXPECT_EQ(std::memcmp(one.sound.dpram, bytes.sound.dpram, sizeof one.sound.dpram), 0);
    EXPECT_EQ(one.sound.dpram_writes, bytes.sound.dpram_writes);
    EXPECT_EQ(one.sound.resets, bytes.sound.resets);
    EXPECT_EQ(first_difference(one.undone, bytes.undone), -1) << "offset in the machine record after the decline";
}

// RAM, from work RAM to pivot RAM, as one range of the machine record.
bool ram_as_before(const std::vector<uint8_t>& machine, const std::vector<uint8_t>& before) {
    const size_t from = offsetof(vq_machine_t, wram), to = offsetof(vq_machine_t, ctrl);
    return std::memcmp(machine.data() + from, before.data() + from, to - from) == 0;
}

TEST_F(OneStep, DoesWhatTheBytePathDoesAroundEveryEdgeOfTheMap) {
    Effects one, bytes;
    for (const uint64_t rom_size : {uint64_t(0x200000), uint64_t(0x1FF001)}) {
        load_rom(rom_size);
        for (const Access& c : ACCESSES) {
            for (const bool held_back : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.what << ", ROM of " << std::hex << rom_size
                                                << (held_back ? ", I/O held back" : ""));
                run(c, Op::read, Path::one_step, held_back, one);
                run(c, Op::read, Path::bytes, held_back, bytes);
                expect_same(one, bytes);
                EXPECT_EQ(one.records, 0u);
                run(c, Op::write, Path::one_step, held_back, one);
                run(c, Op::write, Path::bytes, held_back, bytes);
                expect_same(one, bytes);
                EXPECT_EQ(one.records, c.records);
                if (!held_back) {
                    EXPECT_TRUE(ram_as_before(one.undone, initial)) << "the decline restores RAM";
                }
            }
        }
    }
}

// Reads of the program ROM and of RAM go in one step from their first page to
// their last; writes only to RAM. Anything else keeps the byte path.
TEST_F(OneStep, TheMapHoldsProgramRomAndRamPagesOnly) {
    tq_mem = {};  // nothing left from an earlier machine
    load_rom(0x200000);
    const struct {
        uint32_t addr;
        bool read, write;
    } pages[] = {
        {0x000000, true, false}, {0x1FE000, true, false},  // program ROM
        {0x400000, true, true},  {0x43E000, true, true},   // work RAM and its mirror
        {0x440000, true, true},  {0x446000, true, true},   // palette
        {0x448000, false, false},                          // unmapped
        {0x4A0000, false, false},                          // I/O ports
        {0x600000, true, true},  {0x63E000, true, true},   // sprite to pivot RAM
        {0x640000, false, false}, {0x660000, false, false},
        {0xC00000, false, false}, {0xFFE000, false, false},
    };
    for (const auto& p : pages) {
        const uint32_t page = p.addr >> TQ_MEM_PAGE_BITS;
        EXPECT_EQ(tq_mem.rd[page] != nullptr, p.read) << std::hex << p.addr;
        EXPECT_EQ(tq_mem.wr[page] != nullptr, p.write) << std::hex << p.addr;
    }
}

// A word or long in one page is journaled as one record of the bytes it
// replaced, and a decline puts them back even after later writes over them.
TEST_F(OneStep, DeclineUndoesOverlappingWritesOfEveryWidth) {
    load_rom(0x200000);
    g_body = [] {
        wr32(nullptr, 0x400101, 0x11223344);
        wr16(nullptr, 0x400102, 0x5566);
        wr8(nullptr, 0x400104, 0x77);
        wr32(nullptr, 0x400100, 0x8899AABB);
        wr16(nullptr, 0x610FFF, 0xCCDD);
    };
    tq_hook(ADD_ONE);
    EXPECT_TRUE(ram_as_before(bytes_of(*hm.m), initial));
    EXPECT_EQ(stats().bailouts, 1u);
    EXPECT_EQ(stats().bailouts_mmio, 0u);
}

}  // namespace
