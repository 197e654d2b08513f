// The main CPU's bus, reached both through the board's byte functions and
// through the interpreter core's memory callbacks.
#include <functional>

#include "tests/board/test_vq_support.h"

namespace {

using vq_test::HandMachine;

enum class Path { Board, Cpu };

// Wider accesses on the board path are the byte accesses the CPU path must
// make: ascending addresses, most significant byte first.
uint32_t bus_read(Path path, vq_machine_t* m, int width, uint32_t a) {
    // The callbacks take no machine argument, so m goes unused on this path. Tests that come this
    // way call start_cpu on their machine first.
    if (path == Path::Cpu) {
        if (width == 1) return m68k_read_memory_8(a);
        return width == 2 ? m68k_read_memory_16(a) : m68k_read_memory_32(a);
    }
    uint32_t v = 0;
    // Each byte pushes the earlier ones up by eight bits: 0x12 and then 0x99 give 0x1299. Every
    // byte is decoded on its own, so a wide read may start in one range and end in another.
    for (int i = 0; i < width; i++) v = v << 8 | vq_bus_rd8(m, a + i);
    return v;
}

void bus_write(Path path, vq_machine_t* m, int width, uint32_t a, uint32_t v) {
    if (path == Path::Cpu) {
        if (width == 1) return m68k_write_memory_8(a, v);
        return width == 2 ? m68k_write_memory_16(a, v) : m68k_write_memory_32(a, v);
    }
    // The shift starts at the top byte of the given width. For a long 0x12345678 it runs 24, 16,
    // 8, 0 and sends 0x12, 0x34, 0x56, 0x78; for a byte it is 0, and higher bits of v are dropped.
    for (int i = 0; i < width; i++) vq_bus_wr8(m, a + i, uint8_t(v >> (8 * (width - 1 - i))));
}

struct Step {
    char op;  // 'w' write, 'r' read and expect
    int width;
    uint32_t address;
    uint32_t value;
};

// One row of the table. setup prepares the machine, the steps then run in order on that same
// machine, and check looks at the state they leave behind. setup and check may both be null.
struct BusCase {
    const char* name;
    std::function<void(vq_machine_t*)> setup;
    std::vector<Step> steps;
    std::function<void(const HandMachine&)> check;
};

const std::vector<BusCase>& bus_cases() {
    // Built on the first call and shared by both paths. The lambdas capture nothing and work only
    // on the machine handed to them, so a row can run again on another machine.
    static const std::vector<BusCase> cases = {
        {"system byte with every switch low reads the tied bits and DO",
         [](vq_machine_t* m) { m->system_in = 0x00; },
         {{'r', 1, 0x4A0000, 0x0D}, {'r', 1, 0x4A0001, 0x0D}},
         nullptr},
        {"system byte with every switch high",
         [](vq_machine_t* m) { m->system_in = 0xFF; },
         {{'r', 1, 0x4A0000, 0xFF}, {'r', 1, 0x4A0001, 0xFF}},
         nullptr},
        {"input word 0 as one word",
         [](vq_machine_t* m) { m->in0 = 0x1234; },
         {{'r', 2, 0x4A0002, 0x1234}},
         nullptr},
        {"input word 1 only in the low lane of its register",
         [](vq_machine_t* m) { m->in1 = 0xA55A; },
         {{'r', 1, 0x4A0007, 0x5A}, {'r', 1, 0x4A0006, 0xFF}, {'r', 1, 0x4A000A, 0x00},
          {'r', 4, 0x4A0008, 0xFFFF0000}, {'r', 4, 0x4A0014, 0x0000FFFF}},
         nullptr},
        {"output latches read back by lane",
         nullptr,
         {{'w', 1, 0x4A0005, 0x3C}, {'r', 1, 0x4A0005, 0x3C}, {'r', 1, 0x4A0004, 0x00},
          {'w', 2, 0x4A0014, 0xBEEF}, {'r', 2, 0x4A0014, 0xBEEF}},
         [](const HandMachine& h) {
             // The byte went to the odd address, which is the low lane of the big-endian word, so
             // 0x3C lands in bits 0 to 7 and the upper lane stays 0.
             EXPECT_EQ(h.m->io_latch1, 0x003C);
             EXPECT_EQ(h.m->io_latch5, 0xBEEF);
         }},
        {"a write to 0x4A0006 is lost",
         [](vq_machine_t* m) { m->in1 = 0x1122; },
         {{'w', 1, 0x4A0006, 0x00}, {'r', 1, 0x4A0006, 0xFF}, {'r', 1, 0x4A0007, 0x22}},
         [](const HandMachine& h) {
             EXPECT_EQ(h.m->in1, 0x1122);
             EXPECT_EQ(h.m->io_latch1, 0);
         }},
        {"control register by long, then one byte lane; reads are unmapped",
         nullptr,
         {{'w', 4, 0x660004, 0x12345678}, {'w', 1, 0x660007, 0xAB}, {'r', 1, 0x660004, 0x00}},
         [](const HandMachine& h) {
             // The long at 0x660004 fills register 1, four bytes into the block. 0x660007 is its
             // lowest lane, so 0xAB replaces only 0x78, and the neighbouring registers must stay
             // 0.
             EXPECT_EQ(h.m->ctrl[1], 0x123456ABu);
             EXPECT_EQ(h.m->ctrl[0], 0u);
             EXPECT_EQ(h.m->ctrl[2], 0u);
             EXPECT_EQ(h.m->unmapped_reads, 1);
         }},
        {"upper half of work RAM mirrors the lower, also across the seam",
         nullptr,
         {{'w', 1, 0x420010, 0x77}, {'r', 1, 0x400010, 0x77}, {'w', 2, 0x41FFFF, 0xABCD},
          {'r', 1, 0x400000, 0xCD}, {'r', 2, 0x41FFFF, 0xABCD}},
         [](const HandMachine& h) { EXPECT_EQ(h.m->wram[0x1FFFF], 0xAB); }},
        {"write-only latch at 0x4C0000",
         nullptr,
         {{'w', 2, 0x4C0000, 0xBEEF}, {'w', 2, 0x4C0002, 0x1234}, {'r', 1, 0x4C0000, 0x00}},
         [](const HandMachine& h) {
             EXPECT_EQ(h.m->latch_4c, 0xBEEF);
             EXPECT_EQ(h.m->unmapped_reads, 1);
         }},
        {"program ROM reads the region and ignores writes",
         [](vq_machine_t* m) { m->regions[0].data[0x1FFFFE] = 0x5A; },
         {{'w', 2, 0x1FFFFE, 0x0000}, {'r', 2, 0x1FFFFE, 0x5A00}},
         nullptr},
        {"memory ends where its range ends, also inside a wide access",
         [](vq_machine_t* m) {
             m->regions[0].data[0x1FFFFE] = 0x5A;
             m->regions[0].data[0x1FFFFF] = 0xA5;
             // The long read at 0x447FFE finds two palette bytes and then two unmapped ones, which
             // read as 0. An access that simply ran on through the record would pick up the 0x33
             // planted below.
             m->video.palette[0x7FFE] = 0x11;
             m->video.palette[0x7FFF] = 0x22;
             m->video.sprite[0] = 0x33;  // next in the record, far away on the bus
         },
         {{'r', 4, 0x1FFFFE, 0x5AA50000}, {'r', 4, 0x447FFE, 0x11220000}},
         [](const HandMachine& h) { EXPECT_EQ(h.m->unmapped_reads, 4); }},
        {"palette and video memory keep big-endian bytes",
         nullptr,
         {{'w', 4, 0x447FFC, 0x01020304}, {'w', 4, 0x61C000, 0xA1B2C3D4}, {'w', 1, 0x63FFFF, 0xEE},
          {'r', 2, 0x61C002, 0xC3D4}},
         [](const HandMachine& h) {
             // The long 0x01020304 was written at 0x447FFC, so its most significant byte must sit
             // at the lowest index, whatever the byte order of the host.
             EXPECT_EQ(h.m->video.palette[0x7FFC], 0x01);
             EXPECT_EQ(h.m->video.palette[0x7FFF], 0x04);
             EXPECT_EQ(h.m->video.text[0], 0xA1);
             EXPECT_EQ(h.m->video.pivot[0xFFFF], 0xEE);
         }},
        {"dual-port RAM goes to the sound side byte by byte",
         nullptr,
         {{'w', 2, 0xC00004, 0x1299}, {'r', 1, 0xC00005, 0x99}, {'r', 2, 0xC007FF, 0x0000}},
         [](const HandMachine& h) {
             EXPECT_EQ(h.sound.dpram[4], 0x12);
             EXPECT_EQ(h.sound.dpram[5], 0x99);
             EXPECT_EQ(h.m->unmapped_reads, 1);  // 0xC00800, past the shared RAM
         }},
        {"address bits above 23 are not decoded",
         nullptr,
         {{'w', 1, 0xFF400010, 0x42}, {'r', 1, 0x400010, 0x42}, {'r', 1, 0x01400010, 0x42}},
         nullptr},
    };
    return cases;
}

class BusTable : public testing::TestWithParam<Path> {};

TEST_P(BusTable, DecodesEveryCase) {
    for (const BusCase& c : bus_cases()) {
        SCOPED_TRACE(c.name);
        // A new machine for each row keeps latches, RAM and the count of unmapped reads from
        // leaking into the next one, which the exact counts in the checks rely on.
        HandMachine h;
        h.start_cpu();
        if (c.setup) c.setup(h.m.get());
        // Some rows read unmapped addresses on purpose, and the bus reports those on stderr. The
        // text is caught and dropped here; the rows check unmapped_reads instead.
        testing::internal::CaptureStderr();
        for (const Step& s : c.steps) {
            if (s.op == 'w') {
                bus_write(GetParam(), h.m.get(), s.width, s.address, s.value);
            } else {
                EXPECT_EQ(bus_read(GetParam(), h.m.get(), s.width, s.address), s.value)
                    << std::hex << "read of " << s.address;
            }
        }
        testing::internal::GetCapturedStderr();
        if (c.check) c.check(h);
    }
}

// Runs the whole table once per path. The lambda supplies the last part of the test name, so a
// failure shows whether the board functions or the CPU callbacks were in use.
INSTANTIATE_TEST_SUITE_P(Paths, BusTable, testing::Values(Path::Board, Path::Cpu),
                         [](const auto& info) { return info.param == Path::Cpu ? "Cpu" : "Board"; });

// ---- MMIO observer --------------------------------------------------------------

struct Seen {
    uint32_t address;
    uint8_t value;
    uint16_t latch_before;  // io_latch1 when the observer ran
};
std::vector<Seen> g_seen;
vq_machine_t* g_observed = nullptr;

// The observer receives only an address and a byte, so the machine comes from g_observed, which
// has to be set before the first observed write.
void record(uint32_t address, uint8_t value) { g_seen.push_back({address, value, g_observed->io_latch1}); }

TEST(VqBus, ObserverSeesEachMmioByteInOrderBeforeItTakesEffect) {
    HandMachine h;
    h.start_cpu();
    g_seen.clear();
    g_observed = h.m.get();
    h.m->mmio_observer = record;

    m68k_write_memory_32(0x4A0004, 0xBEEF0000);  // latch 1, then the read-only lanes
    // RAM and ROM writes must not reach the observer, so neither this line nor the next has an
    // entry in the expected list.
    m68k_write_memory_16(0x400000, 0x1111);      // work RAM
    m68k_write_memory_8(0x000010, 0x22);         // ROM
    // The first two bytes land in pivot RAM and go unseen. The other two fall on 0x640000 and
    // 0x640001, where nothing is mapped, and are still reported.
    m68k_write_memory_32(0x63FFFE, 0x33333333);  // pivot RAM, then unmapped 0x640000
    // The observer gets the address after decoding to 24 bits, so 0x01C80000 is expected as
    // 0xC80000.
    vq_bus_wr8(h.m.get(), 0x01C80000, 0x44);     // sound release port, upper bits set

    const std::vector<std::pair<uint32_t, uint8_t>> want = {
        {0x4A0004, 0xBE}, {0x4A0005, 0xEF}, {0x4A0006, 0x00}, {0x4A0007, 0x00},
        {0x640000, 0x33}, {0x640001, 0x33}, {0xC80000, 0x44}};
    // Stops the test on a wrong count, since the loop below indexes g_seen by the length of the
    // expected list.
    ASSERT_EQ(g_seen.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(g_seen[i].address, want[i].first) << i;
        EXPECT_EQ(g_seen[i].value, want[i].second) << i;
    }
    EXPECT_EQ(g_seen[0].latch_before, 0x0000);  // before 0xBE landed
    EXPECT_EQ(g_seen[1].latch_before, 0xBE00);  // before 0xEF landed
    EXPECT_EQ(h.m->io_latch1, 0xBEEF);
    EXPECT_EQ(h.sound.resets, (std::vector<int>{1, 0}));  // the reset's hold, then our release
}

// ---- EEPROM pins ----------------------------------------------------------------

TEST(VqBus, LongWriteAt0x4A0010ReachesTheEepromPinsOnce) {
    // As four pin writes, 0x10 0x1C 0x14 would raise CS and clock in a start
    // bit; only the last byte may reach the chip, which then just sees CS rise.
    for (Path path : {Path::Board, Path::Cpu}) {
        HandMachine h;
        h.start_cpu();
        // The bytes are 0x10, 0x1C, 0x14, 0x14 on 0x4A0010 to 0x4A0013. The last address carries
        // the pins, so the chip must end with pins 0x14 and still be waiting for its start bit.
        bus_write(path, h.m.get(), 4, 0x4A0010, 0x101C1414);
        EXPECT_EQ(h.m->eeprom.state, EEPROM_WAIT_START);
        EXPECT_EQ(h.m->eeprom.pins, 0x14);
    }
}

TEST(VqBus, SystemByteFollowsEepromDataOut) {
    HandMachine h;
    h.m->system_in = 0xF0;
    vq_bus_wr8(h.m.get(), 0x4A0013, EEPROM_PIN_CS);  // waiting for a start bit: DO = ready
    // Bits 2 and 3 are tied high and bit 0 is the EEPROM's data output: 0xF0 with 0x0C and a ready
    // 1 gives 0xFD. Once the chip is busy the output drops and the byte becomes 0xFC.
    EXPECT_EQ(vq_bus_rd8(h.m.get(), 0x4A0001), 0xFD);
    h.m->eeprom.busy_ns = 10;  // a write still programming
    EXPECT_EQ(vq_bus_rd8(h.m.get(), 0x4A0000), 0xFC);
    EXPECT_EQ(h.m->eeprom.state, EEPROM_WAIT_START);  // reading has no side effect
}

// ---- unmapped reads, ports, watchdog arming -------------------------------------

TEST(VqBus, UnmappedReadsAreReportedTwentyTimes) {
    HandMachine h;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; i++) EXPECT_EQ(vq_bus_rd8(h.m.get(), 0x700000 + i), 0);
    const std::string twenty = testing::internal::GetCapturedStderr();
    // A second capture separates the twenty reported reads from the next one, which must still
    // return 0 but print nothing.
    testing::internal::CaptureStderr();
    EXPECT_EQ(vq_bus_rd8(h.m.get(), 0xABCDEF), 0);
    vq_bus_wr8(h.m.get(), 0x700000, 1);  // ignored writes are never reported
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    std::string want;
    for (int i = 0; i < 20; i++) {
        char line[32];
        std::snprintf(line, sizeof line, "vq: read unmapped %06X\n", 0x700000 + i);
        want += line;
    }
    EXPECT_EQ(twenty, want);
    // The counter stops at the limit too: 21 unmapped reads were made and it holds 20. It is an
    // exact count only below that.
    EXPECT_EQ(h.m->unmapped_reads, 20);
}

TEST(VqBus, SoundResetPortsTakeAnyValueOnTheirFourBytes) {
    HandMachine h;
    // The second number is the argument expected in the reset call: 0 releases, 1 holds, and -1
    // means that no call may come. The last two addresses lie just outside the release port's four
    // bytes and just below the hold port.
    const std::pair<uint32_t, int> ports[] = {{0xC80000, 0}, {0xC80003, 0}, {0xC80100, 1},
                                              {0xC80103, 1}, {0xC80004, -1}, {0xC800FF, -1}};
    for (const auto& [address, hold] : ports) {
        h.sound.resets.clear();
        vq_bus_wr8(h.m.get(), address, 0x00);
        EXPECT_EQ(h.sound.resets, hold < 0 ? std::vector<int>{} : std::vector<int>{hold}) << std::hex << address;
    }
}

TEST(VqBus, WatchdogArmsOnTheFirstFourPortBytesOnly) {
    HandMachine h;
    // The write that must not arm comes first, because the watchdog would already be armed after
    // the other one. The two addresses are neighbours on either side of the port's end.
    vq_bus_wr8(h.m.get(), 0x4A0004, 0);
    EXPECT_EQ(h.m->watchdog_armed, 0u);
    vq_bus_wr8(h.m.get(), 0x4A0003, 0);
    EXPECT_EQ(h.m->watchdog_armed, 1u);
    EXPECT_EQ(h.m->watchdog_left, 48000000);
}

TEST(VqBus, RamPointerOnlyForMemoryBackedAddresses) {
    HandMachine h;
    vq_machine_t* m = h.m.get();
    // Expected pointers are exact, so mirrors and ignored address bits show up as offsets:
    // 0x43FFFF is the last byte of the 0x20000-byte work RAM, and 0x80400001 is its second.
    // Registers, the dual-port RAM and gaps give null, so callers must be ready for it.
    const std::pair<uint32_t, const uint8_t*> cases[] = {
        {0x000000, h.rom.data()},
        {0x1FFFFF, h.rom.data() + 0x1FFFFF},
        {0x200000, nullptr},
        {0x400000, m->wram},
        {0x43FFFF, m->wram + 0x1FFFF},
        {0x440000, m->video.palette},
        {0x448000, nullptr},
        {0x4A0000, nullptr},
        {0x4C0000, nullptr},
        {0x600000, m->video.sprite},
        {0x610000, m->video.playfield},
        {0x61C000, m->video.text},
        {0x61E000, m->video.chr},
        {0x620000, m->video.line},
        {0x630000, m->video.pivot},
        {0x63FFFF, m->video.pivot + 0xFFFF},
        {0x640000, nullptr},
        {0x660000, nullptr},
        {0xC00000, nullptr},
        {0xC80000, nullptr},
        {0x80400001, m->wram + 1},
    };
    for (const auto& [address, want] : cases) EXPECT_EQ(vq_ram_ptr(m, address), want) << std::hex << address;
}

}  // namespace
