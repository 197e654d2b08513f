/*
 * Runs small assembled programs on the 68000 sound module while another, main 68000 is Musashi's
 * current CPU, and checks that neither disturbs the other. A module starts held in reset;
 * qj_set_reset releases it, qj_run spends cycles, and the results are read from sound RAM,
 * registers or fields of m.b. Musashi has one current context, which a run has to borrow and give
 * back. time_base counts the cycles asked for, cpu_cycles how far the CPU has got.
 */
#include "sound_harness.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace sound_test;

// Copies the whole current Musashi context, so comparing two copies also catches changes in state
// that the tests do not name.
std::vector<uint8_t> context_bytes() {
    std::vector<uint8_t> ctx(m68k_context_size());
    m68k_get_context(ctx.data());
    return ctx;
}

// Counts boots at 0x8010 and spins counting in D0 at 0x8000.
const char* kCounter = R"(
        addq.w  #1,0x8010.w
        move.l  %sp,0x8020.w
        moveq   #0,%d0
1:      addq.l  #1,%d0
        move.l  %d0,0x8000.w
        bra     1b
)";

TEST(SoundModule, RunLeavesTheMainCpuUntouchedAndKeepsItsOwnState) {
    init_main_cpu();
    // Each register gets its own pattern, so a mix-up shows: D3 has index 3 and holds 0x01010101 x
    // 4.
    for (int r = M68K_REG_D0; r <= M68K_REG_A6; ++r) m68k_set_reg(r, 0x01010101u * unsigned(r + 1));
    m68k_set_reg(M68K_REG_SR, 0x2504);  // mask 5: a pending level 3 stays pending
    m68k_set_reg(M68K_REG_PC, 0x400);
    m68k_set_irq(3);
    const auto before = context_bytes();

    Module m(tone_program());
    EXPECT_EQ(context_bytes(), before) << "creation";
    qj_set_reset(m.b, 0);
    EXPECT_EQ(qj_run(m.b, 200000), 200000);
    EXPECT_EQ(context_bytes(), before) << "first run";
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_IRQ), 3u);
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_D3), 0x04040404u);

    // The sound CPU ran its program, took timer interrupts and keeps going where it stopped.
    const uint32_t loops = m.sound_reg(M68K_REG_D7);
    const uint32_t ticks = m.ram32(0x8000);
    EXPECT_GT(loops, 0u);
    EXPECT_GE(ticks, 3u);
    EXPECT_EQ(m.sound_reg(M68K_REG_CPU_TYPE), unsigned(M68K_CPU_TYPE_68000));
    qj_run(m.b, 200000);
    EXPECT_EQ(context_bytes(), before) << "second run";
    EXPECT_GT(m.sound_reg(M68K_REG_D7), loops);
    EXPECT_GT(m.ram32(0x8000), ticks);
}

// These bus writes happen outside qj_run, when Musashi's current context is the main CPU's.
// Raising the line at once would interrupt the wrong CPU, so level 6 shows in the DUART but must
// wait for a run to reach ctx_sound.
TEST(SoundModule, DuartAccessOutsideARunLeavesTheMainInterruptLine) {
    init_main_cpu();
    Module m(assemble_program("bra ."));
    qj_musashi_bus.write8(m.b, 0x280005, 0x04);  // transmitter A on: ready at once
    qj_musashi_bus.write8(m.b, 0x28000B, 0x01);  // and unmasked
    EXPECT_EQ(qj_duart_irq_level(&m.b->duart), 6u);
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_IRQ), 0u);
    qj_set_reset(m.b, 0);
    qj_run(m.b, 100);
    EXPECT_EQ(m68k_get_reg(nullptr, M68K_REG_IRQ), 0u);
    // The program never lowers the mask of 7 that a 68000 reset sets, so level 6 is not taken and
    // stays readable.
    EXPECT_EQ(m68k_get_reg(m.b->ctx_sound, M68K_REG_IRQ), 6u);
}

TEST(SoundModule, CreationRefusesMissingRegions) {
    qj_rig::Roms roms(assemble_program("bra ."));
    EXPECT_EQ(qj_create(nullptr, roms.samples.data()), nullptr);
    EXPECT_EQ(qj_create(roms.program.data(), nullptr), nullptr);
    qj_destroy(nullptr);
}

TEST(SoundModule, HeldInResetItRunsNoInstructionButKeepsSounding) {
    init_main_cpu();
    Module m(assemble_program(kCounter));
    EXPECT_EQ(m.b->reset_held, 1);
    EXPECT_EQ(qj_run(m.b, 100000), 100000);
    EXPECT_EQ(m.ram16(0x8010), 0);
    EXPECT_EQ(m.b->time_base, 100000u);
    EXPECT_EQ(m.b->cpu_cycles, 0u);
    // Output frames up to the last sample frame, the first at time 0.
    const uint64_t last_sample = 100000ull * 48000 / 24576738 * 24576738;
    // A CPU cycle is 48000 time units and an output frame 15238090. 100000 cycles hold 195 whole
    // sample periods, ending at 4792463910; divided by 15238090 that is 314, and the frame at time
    // 0 makes 315.
    EXPECT_EQ(qj_audio_pending(m.b), last_sample / 15238090 + 1);
}

TEST(SoundModule, ReleasePulsesTheResetFromTheVectorsInRam) {
    init_main_cpu();
    Module m(assemble_program(std::string(kCounter) + R"(
        .org    0x100
        move.w  #0x4242,0x8012.w
        bra     .
)"));
    qj_run(m.b, 1000);
    // The vectors live in RAM: a program that rewrote them restarts elsewhere.
    const uint8_t vectors[8] = {0x00, 0x00, 0x90, 0x00, 0x00, 0xC0, 0x01, 0x00};
    // Big-endian stack pointer 0x00009000 and start address 0x00C00100. Program ROM begins at
    // 0xC00000, so this is the code at .org 0x100.
    std::memcpy(m.b->ram, vectors, 8);
    qj_set_reset(m.b, 0);
    EXPECT_EQ(m.b->reset_pending, 1);
    // Release moves the CPU's count up to the present. Left at 0, the CPU would have to catch up
    // on the 1000 cycles it was held.
    EXPECT_EQ(m.b->cpu_cycles, 1000u);
    qj_run(m.b, 1000);
    EXPECT_EQ(m.b->reset_pending, 0);
    EXPECT_EQ(m.ram16(0x8012), 0x4242);
    EXPECT_EQ(m.sound_reg(M68K_REG_A7), 0x9000u);
    EXPECT_EQ(m.ram16(0x8010), 0);
}

TEST(SoundModule, ResetLineSequence) {
    init_main_cpu();
    Module m(assemble_program(kCounter));
    qj_set_reset(m.b, 0);
    qj_run(m.b, 5000);
    EXPECT_EQ(m.ram16(0x8010), 1);  // booted once
    EXPECT_EQ(m.ram32(0x8020), 0x10000u);
    const uint32_t count = m.ram32(0x8000);
    // One loop takes 8 + 16 + 10 = 34 cycles, so 5000 cycles give about 147 passes, less the boot.
    EXPECT_GT(count, 100u);

    // A second release changes nothing: no new reset, cycles not rewound.
    const uint64_t cycles = m.b->cpu_cycles;
    qj_set_reset(m.b, 0);
    EXPECT_EQ(m.b->cpu_cycles, cycles);
    EXPECT_EQ(m.b->reset_pending, 0);
    qj_run(m.b, 5000);
    EXPECT_EQ(m.ram16(0x8010), 1);

    // Holding stops the CPU at once; holding twice is the same.
    qj_set_reset(m.b, 1);
    const uint32_t held_at = m.ram32(0x8000);
    qj_set_reset(m.b, 1);
    qj_run(m.b, 5000);
    EXPECT_EQ(m.ram32(0x8000), held_at);
    EXPECT_EQ(m.b->cpu_cycles, 10000u);

    // Releasing again restarts the program from the reset vectors at the current time.
    qj_set_reset(m.b, 0);
    qj_run(m.b, 5000);
    EXPECT_EQ(m.ram16(0x8010), 2);
    // D0 was cleared at the restart and one run of 5000 cycles followed, against the two runs that
    // led to held_at.
    EXPECT_LT(m.ram32(0x8000), held_at);
    EXPECT_GE(m.b->cpu_cycles, 20000u);
}

TEST(SoundModule, RunWithNothingToDoOrNestedReturnsZero) {
    init_main_cpu();
    Module m(assemble_program(R"(
        move.b  #1,0x3FFFFF
        bra     .
)"));
    EXPECT_EQ(qj_run(m.b, 0), 0);
    EXPECT_EQ(qj_run(m.b, -5), 0);
    EXPECT_EQ(m.b->time_base, 0u);
    EXPECT_EQ(qj_audio_pending(m.b), 0u);

    // The tap captures nothing, so it reaches the module through statics. It must not return -1 or
    // leave the pointer at 1, so 0 and null at the end prove that both calls were made.
    static qj_board_t* module;
    static int32_t nested = -1;
    static qj_board_t* created = reinterpret_cast<qj_board_t*>(1);
    static qj_rig::Roms* roms;
    module = m.b;
    roms = &m.roms;
    // Runs on a write by the sound program, so inside the outer qj_run. That run is using the
    // Musashi context, so both another run and a creation have to be refused.
    sound_write_tap = [](unsigned a, unsigned) {
        if ((a & 0xFFFFFF) != 0x3FFFFF) return;
        nested = qj_run(module, 100);
        created = roms->create();
    };
    qj_set_reset(m.b, 0);
    qj_run(m.b, 1000);
    sound_write_tap = nullptr;
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(created, nullptr);
    EXPECT_EQ(m.b->time_base, 1000u);
    EXPECT_EQ(qj_musashi_active(), nullptr);
}

TEST(SoundModule, BusMap) {
    init_main_cpu();
    auto image = assemble_program("bra .");
    image.resize(0x40);
    for (int i = 8; i < 0x40; ++i) image[size_t(i)] = uint8_t(0xA0 + i);
    Module m(image);
    const qj_bus_t& bus = qj_musashi_bus;
    bus.write8(m.b, 0x000123, 0xAB);
    bus.write8(m.b, 0x00C321, 0xCD);
    bus.write32(m.b, 0x00FFFE, 0x11223344);  // wraps within the 64 KB
    qj_dpram_write8(m.b, 5, 0x5A);
    bus.write8(m.b, 0x14000C, 0x77);  // dual-port byte 6
    bus.write8(m.b, 0x14000D, 0x99);  // odd lane: ignored
    bus.write8(m.b, 0xC00010, 0x00);  // ROM: ignored
    bus.write8(m.b, 0x500000, 0x00);  // unmapped: ignored
    bus.write8(m.b, 0x300005, 0x07);  // bank of voice 2
    bus.write8(m.b, 0x300006, 0x03);  // even lane: ignored

    // RAM repeats every 64 KB up to 0x03FFFF and again from 0xFF0000. Address bits above the low
    // 24 are dropped, so 0x7F000123 reads 0x000123. An empty byte lane reads 0xFF, hence 0x5AFF
    // for the word at 0x14000A.
    const struct { int width; unsigned address; unsigned value; } reads[] = {
        {8, 0x000123, 0xAB},     {8, 0x010123, 0xAB},     {8, 0x030123, 0xAB},
        {8, 0xFF0123, 0xAB},     {8, 0x7F000123, 0xAB},   {8, 0x040123, 0xFF},
        {16, 0x00FFFE, 0x1122},  {16, 0x000000, 0x3344},  {32, 0xFFFFFE, 0x11223344},
        {8, 0xC00010, 0xB0},     {16, 0xC00010, 0xB0B1},  {32, 0xC00010, 0xB0B1B2B3},
        {8, 0xC80000, 0xFF},     {8, 0x14000A, 0x5A},     {8, 0x14000B, 0xFF},
        {16, 0x14000A, 0x5AFF},  {8, 0x14000C, 0x77},     {8, 0x141000, 0xFF},
        {8, 0x26002D, 0x27},     {8, 0x26002C, 0xFF},     {16, 0x26002C, 0xFF27},
        {16, 0x280018, 0xFF0F},  {8, 0x280019, 0x0F},     {8, 0x280018, 0xFF},
        {8, 0x300005, 0xFF},     {8, 0x340000, 0xFF},     {8, 0x340003, 0xFF},
        {8, 0x500000, 0xFF},     {32, 0x500000, 0xFFFFFFFF},
        // Where the RAM and the chip windows end.
        {8, 0x00C321, 0xCD},     {8, 0x004321, 0x00},     {8, 0x03FFFF, 0x22},
        {8, 0x040000, 0xFF},     {8, 0xFEFFFF, 0xFF},     {8, 0xFF0000, 0x33},
        {8, 0x2601FF, 0x00},     {8, 0x260201, 0xFF},
    };
    for (const auto& r : reads) {
        const unsigned got = r.width == 8    ? bus.read8(m.b, r.address)
                             : r.width == 16 ? bus.read16(m.b, r.address)
                                             : bus.read32(m.b, r.address);
        EXPECT_EQ(got, r.value) << std::hex << "read" << std::dec << r.width << " 0x" << std::hex
                                << r.address;
    }
    EXPECT_EQ(qj_dpram_read8(m.b, 6), 0x77u);
    EXPECT_EQ(qj_dpram_read8(m.b, 7), 0x00u);
    // 2048 is the first index past the end. The result is wider than a byte, so it cannot be
    // mistaken for a stored 0xFF.
    EXPECT_EQ(qj_dpram_read8(m.b, 2048), 0xFFFFFFFFu);
    qj_dpram_write8(m.b, 2048, 1);
    EXPECT_EQ(m.b->es5505.bank[2], 3);
    EXPECT_EQ(m.b->es5505.bank[3], 0);
}

TEST(SoundModule, WavetableRegistersByByteLane) {
    init_main_cpu();
    Module m(assemble_program("bra ."));
    const qj_bus_t& bus = qj_musashi_bus;
    bus.write8(m.b, 0x20001E, 5);  // page, high lane: the page takes only the low byte
    EXPECT_EQ(bus.read16(m.b, 0x20001E), 0u);
    bus.write8(m.b, 0x20001F, 5);
    EXPECT_EQ(bus.read16(m.b, 0x20001E), 5u);
    EXPECT_EQ(bus.read8(m.b, 0x20001F), 5u);
    EXPECT_EQ(bus.read8(m.b, 0x20001E), 0u);
    bus.write16(m.b, 0x200002, 0x1234);  // voice 5 frequency
    EXPECT_EQ(m.b->es5505.voice[5].fc, 0x1234);
    bus.write8(m.b, 0x200002, 0x56);
    EXPECT_EQ(m.b->es5505.voice[5].fc, 0x5634);
    EXPECT_EQ(bus.read8(m.b, 0x200002), 0x56u);
    EXPECT_EQ(bus.read32(m.b, 0x200000), uint32_t(0xF003) << 16 | 0x5634);
}

// The write to 0x340000 latches control bits and the write to 0x340002 applies a value under them.
// Latch bits 0 and 1 are the index, bit 2 the enable; bit 3 forces a = 0 and bit 4 forces a = 64,
// winning when both are set, as in 0x1E. Otherwise a = 63 - value: 0x35 is 53 and gives 10.
TEST(SoundModule, VolumeControllerGains) {
    init_main_cpu();
    const struct { uint8_t latch, value; double left, right; } cases[] = {
        {0x06, 0x3F, 3.125, 3.125},   // index 2 enabled, a = 0
        {0x0E, 0x00, 3.125, 3.125},   // bit 7: a = 0 whatever the value
        {0x02, 0x3F, 0.0, 3.125},     // not enabled
        {0x06, 0x35, 1.75, 3.125},    // a = 10
        {0x06, 0x17, 0.3125, 3.125},  // a = 40: exactly 10 / 32
        {0x06, 0x00, 0.0625, 3.125},  // a = 63
        {0x1E, 0x3F, 0.0625, 3.125},  // bit 8: a = 64
        {0x07, 0x17, 3.125, 0.3125},  // index 3: the right channel
        {0x04, 0x00, 3.125, 3.125},   // indices 0 and 1 are ignored
        {0x05, 0x00, 3.125, 3.125},
    };
    for (const auto& c : cases) {
        // A new module for each case, so the other channel shows its starting gain of 3.125, not
        // an earlier result.
        Module m(assemble_program("bra ."));
        qj_musashi_bus.write8(m.b, 0x340000, c.latch);
        qj_musashi_bus.write8(m.b, 0x340002, c.value);
        EXPECT_EQ(m.b->gain[0], c.left) << std::hex << int(c.latch) << " " << int(c.value);
        EXPECT_EQ(m.b->gain[1], c.right) << std::hex << int(c.latch) << " " << int(c.value);
    }
}

// A timer interrupt through the vector in the DUART's vector register; any
// other vector counts as a fault.
const char* kTimerProgram = R"(
        move.w  #0x2700,%sr
        lea     isr(%pc),%a0
        move.l  %a0,0x100.w             | vector 0x40
        lea     wrong(%pc),%a0
        move.l  %a0,0x3C.w              | vector 0x0F, the power-on value
        move.l  %a0,0x78.w              | level-6 autovector
        clr.l   0x8000.w
        clr.l   0x8004.w
        move.b  #0x40,0x280019          | vector register
        move.b  #0x00,0x28000D          | preload 100
        move.b  #100,0x28000F
        move.b  #0x08,0x28000B          | mask: counter/timer
        move.b  #0x60,0x280009          | timer mode, 4 MHz: starts now
        move.w  #0x2000,%sr
1:      stop    #0x2000
        bra     1b
isr:    move.b  0x28000F,%d0            | ticks left to the next event: how late we are
        move.l  0x8000.w,%d1
        and.w   #0xFF,%d1
        lea     0x9000,%a0
        move.b  %d0,0(%a0,%d1.w)
        addq.l  #1,0x8000.w
        move.b  0x28001B,0x8008.w       | input port while acknowledged
        tst.b   0x28001F                | stop command: clears the status
        rte
wrong:  addq.l  #1,0x8004.w
        rte
)";

TEST(SoundModule, DuartTimerInterruptsThroughItsVector) {
    init_main_cpu();
    Module m(assemble_program(kTimerProgram));
    qj_set_reset(m.b, 0);
    const int32_t n = 761905;  // about 1000 periods of 200 ticks at 4 MHz
    for (int i = 0; i < 10; ++i) qj_run(m.b, n / 10);
    // A period is twice the preload of 100, because timer mode counts the preload down once per
    // half wave.
    const double period = 200 * 15238090.0 / 4000000.0;
    // The ten runs make 761900 cycles and a period is about 761.9, so about 999.9 interrupts are
    // due.
    const double expected = (double(m.b->time_base) - 100) / period;  // setup takes ~100 cycles
    EXPECT_NEAR(double(m.ram32(0x8000)), expected, 1.5);
    EXPECT_EQ(m.ram32(0x8004), 0u);
    EXPECT_EQ(m.b->ram[0x8008], 0xBF);
    EXPECT_EQ(m.b->duart.irq_acked, 0);  // lowered again after the stop command
    // Slices end at the timer's events, so every interrupt is taken equally
    // soon after its event (to within the fraction of a cycle).
    const auto [lo, hi] = std::minmax_element(m.b->ram + 0x9000, m.b->ram + 0x9100);
    EXPECT_LE(*hi - *lo, 1);
    // The count restarts from 100 at the event, so the handler may read it up to 25 ticks, about
    // 95 CPU cycles, later.
    EXPECT_GE(*lo, 100 - 25);
}

// Identical instruction streams whether a span is run at once or in odd pieces.
TEST(SoundModule, CyclesAreConservedAcrossRuns) {
    init_main_cpu();
    Module whole(tone_program()), pieces(tone_program());
    qj_set_reset(whole.b, 0);
    qj_set_reset(pieces.b, 0);
    // One round adds up to 96581 cycles, 20 rounds to 1931620. A span of 1 is shorter than any
    // instruction, so the CPU runs past its end and later runs have to take the excess off.
    const int32_t sizes[] = {1, 7, 127, 128, 129, 1000, 3, 5000, 77777, 64, 12345};
    int64_t total = 0;
    for (int round = 0; round < 20; ++round)
        for (int32_t s : sizes) {
            qj_run(pieces.b, s);
            total += s;
        }
    qj_run(whole.b, int32_t(total));
    EXPECT_EQ(whole.b->time_base, uint64_t(total));
    EXPECT_EQ(pieces.b->time_base, uint64_t(total));
    EXPECT_EQ(whole.b->cpu_cycles, pieces.b->cpu_cycles);
    EXPECT_GE(whole.b->cpu_cycles, whole.b->time_base);
    // An instruction that crosses the end of the span is still finished, so the CPU may be ahead,
    // but only by a little.
    EXPECT_LT(whole.b->cpu_cycles - whole.b->time_base, 200u);
    EXPECT_EQ(whole.sound_reg(M68K_REG_D7), pieces.sound_reg(M68K_REG_D7));
    EXPECT_EQ(whole.ram32(0x8000), pieces.ram32(0x8000));
    const auto a = whole.render_all(), b = pieces.render_all();
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "audio differs";
}

}  // namespace
