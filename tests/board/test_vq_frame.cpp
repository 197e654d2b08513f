// Frame stepping, interrupts, the watchdog and the board's clocks, with small
// programs on the interpreter core.
#include "tests/board/test_vq_support.h"

#include <vector>

using vq_test::HandMachine;
using vq_test::R_BOOT;
using vq_test::R_IRQ2;
using vq_test::R_IRQ3;

using vq_test::verify_asks;
using vq_test::verify_pending_left;

namespace {

constexpr int64_t FRAME = 265245 + 10000;
// Longer than any instruction of the test programs takes.
constexpr int64_t MAX_INSTRUCTION = 200;

const char* const SPIN = "spin: bra.s spin\n";
// Instructions of uneven length, so slices end past their budget.
const char* const BUSY = R"(
        moveq #0, %d0
busy:   move.l #0x12345, %d1
        divu #7, %d1
        mulu %d1, %d0
        addq.l #3, %d2
        bra.s busy
)";

class VqFrame : public testing::Test {
protected:
    void SetUp() override {
        verify_pending_left = 0;
        verify_asks = 0;
    }
    void TearDown() override { m68k_set_instr_hook_callback(nullptr); }
};

// Cycles a frame ran beyond its nominal length, carry aside.
int64_t extra_cycles(const vq_machine_t* m, int frames) {
    return m->total_cycles - FRAME * frames - m->cycle_carry;
}

TEST_F(VqFrame, OvershootCarriesIntoTheNextFrameAndNothingAccumulates) {
    auto h = vq_test::running(BUSY);
    vq_machine_t* m = h->m.get();
    bool carried = false;
    for (int f = 1; f <= 40; f++) {
        vq_run_frame(m);
        ASSERT_EQ(extra_cycles(m, f), 0) << "frame " << f;
        ASSERT_GE(m->cycle_carry, 0);
        ASSERT_LT(m->cycle_carry, MAX_INSTRUCTION);
        carried |= m->cycle_carry != 0;
    }
    EXPECT_TRUE(carried) << "the program never overshot; pick instructions of other lengths";
    EXPECT_EQ(m->frame_count, 40u);
    // Vblank is taken once in every frame; level 3 of the last frame waits for the next.
    EXPECT_EQ(h->ram_long(R_IRQ2), 40u);
    EXPECT_EQ(h->ram_long(R_IRQ3), 39u);
    // Without a sound module the clock remainder still keeps step with the main CPU.
    EXPECT_EQ(m->sound_clock_rem, (m->total_cycles * VQ_SOUND_HZ) % VQ_MAIN_HZ);
    EXPECT_EQ(vq_audio_pending(m), 0);
    int16_t buf[8];
    EXPECT_EQ(vq_audio_render(m, buf, 4), 0);
    EXPECT_EQ(verify_asks, 40);
}

// A charge the size a long translated routine may bring, late in the first run.
vq_machine_t* g_charged = nullptr;
bool g_charge_done = false;
void charge_late(unsigned) {
    if (g_charge_done || vq_cycles_now() < 264000) return;
    g_charge_done = true;
    g_charged->native_cycles += 30000;
    m68k_modify_timeslice(-30000);
}

TEST_F(VqFrame, HugeFirstRunOvershootSkipsTheSecondRunAndLevel3ReplacesLevel2) {
    auto h = vq_test::running(SPIN);
    vq_machine_t* m = h->m.get();
    g_charged = m;
    g_charge_done = false;
    m68k_set_instr_hook_callback(charge_late);

    vq_run_frame(m);
    ASSERT_TRUE(g_charge_done);
    // 30000 charged with at most 1245 cycles of the first run left
    EXPECT_GE(m->cycle_carry, 30000 - (265245 - 264000) - 10000);
    EXPECT_EQ(extra_cycles(m, 1), 0);
    // Nothing ran between vblank and level 3, so vblank never got in.
    EXPECT_EQ(h->ram_long(R_IRQ2), 0u);
    EXPECT_EQ(h->ram_long(R_IRQ3), 0u);

    vq_run_frame(m);
    EXPECT_EQ(extra_cycles(m, 2), 0);
    EXPECT_LT(m->cycle_carry, MAX_INSTRUCTION);
    EXPECT_EQ(h->ram_long(R_IRQ3), 1u);
    EXPECT_EQ(h->ram_long(R_IRQ2), 1u);  // this frame's own; the replaced one is gone
}

// What translated routines read as the time: the cycles of the slice under way count
// before the slice has ended.
vq_machine_t* g_timed = nullptr;
std::vector<int64_t> g_into_slice;
void note_time(unsigned) { g_into_slice.push_back(vq_cycles_now() - g_timed->total_cycles); }

TEST_F(VqFrame, CyclesNowCountsTheSliceUnderWay) {
    auto h = vq_test::running(SPIN);
    g_timed = h->m.get();
    run_cycles(g_timed, 1000);
    g_into_slice.clear();
    m68k_set_instr_hook_callback(note_time);
    run_cycles(g_timed, 1000);
    m68k_set_instr_hook_callback(nullptr);
    ASSERT_GT(g_into_slice.size(), 10u);
    EXPECT_EQ(g_into_slice.front(), 0);
    for (size_t i = 1; i < g_into_slice.size(); i++) ASSERT_GT(g_into_slice[i], g_into_slice[i - 1]) << i;
    EXPECT_LT(g_into_slice.back(), 1000);
}

TEST_F(VqFrame, VerifyGraceRunsHalfThousandCycleStepsWhilePending) {
    struct Case {
        int pending;
        int steps;
        int asks;
    };
    for (const Case c : {Case{3, 3, 4}, Case{1000000, 4000, 4000}}) {
        SCOPED_TRACE(c.pending);
        auto h = vq_test::running(SPIN);
        vq_machine_t* m = h->m.get();
        verify_pending_left = c.pending;
        verify_asks = 0;
        vq_run_frame(m);
        EXPECT_EQ(verify_asks, c.asks);
        EXPECT_EQ(m->frame_count, 1u);
        EXPECT_GE(extra_cycles(m, 1), int64_t(c.steps) * 500);
        EXPECT_LT(extra_cycles(m, 1), int64_t(c.steps) * (500 + MAX_INSTRUCTION));
        EXPECT_EQ(h->ram_long(R_IRQ2), 1u);
    }
}

TEST_F(VqFrame, WatchdogRestartsTheProgramWithRamIntactAndTheSoundCpuHeld) {
    auto h = vq_test::running("move.b #0, 0x4A0001\n" + std::string(SPIN));
    vq_machine_t* m = h->m.get();
    vq_bus_wr8(m, 0x4A0013, EEPROM_PIN_CS);  // a transaction under way
    m->wram[0x100] = 0x5A;
    h->sound.resets.clear();

    while (h->ram_long(R_BOOT) < 2 && m->total_cycles < 50000000) run_cycles(m, 1000);

    ASSERT_EQ(h->ram_long(R_BOOT), 2u);
    EXPECT_GE(m->total_cycles, 48000000);
    EXPECT_LT(m->total_cycles, 48000000 + 3000);
    EXPECT_EQ(m->wram[0x100], 0x5A);
    EXPECT_EQ(h->sound.resets, std::vector<int>{1});
    EXPECT_EQ(m->eeprom.state, EEPROM_IDLE);
    EXPECT_EQ(m->eeprom.pins, 0);
    EXPECT_EQ(m->watchdog_armed, 1u);  // the restarted program fed it again
}

TEST_F(VqFrame, WatchdogDoesNotCountBeforeItIsArmed) {
    auto h = vq_test::running(SPIN);
    vq_machine_t* m = h->m.get();
    for (int f = 0; f < 200; f++) vq_run_frame(m);  // more than 48,000,000 cycles
    EXPECT_EQ(h->ram_long(R_BOOT), 1u);
    EXPECT_EQ(m->watchdog_armed, 0u);
}

// ---- EEPROM time ----------------------------------------------------------------

void eeprom_pins(vq_machine_t* m, uint8_t v) { vq_bus_wr8(m, 0x4A0013, v); }

// One transaction: CS up, start bit, then `count` bits of `bits`, most
// significant first, CS down.
void eeprom_send(vq_machine_t* m, uint32_t bits, int count) {
    eeprom_pins(m, EEPROM_PIN_CS);
    const uint32_t framed = 1u << count | bits;
    for (int i = count; i >= 0; i--) {
        const uint8_t di = (framed >> i & 1) ? EEPROM_PIN_DI : 0;
        eeprom_pins(m, EEPROM_PIN_CS | di);
        eeprom_pins(m, EEPROM_PIN_CS | EEPROM_PIN_CLK | di);
    }
    eeprom_pins(m, 0);
}

TEST_F(VqFrame, EepromWriteStaysBusyForItsProgrammingTimeOfMainCpuCycles) {
    auto h = vq_test::running(SPIN);
    vq_machine_t* m = h->m.get();
    eeprom_send(m, 0x30, 8);                    // EWEN
    eeprom_send(m, 0x45u << 16 | 0xC0DE, 24);  // WRITE word 5
    eeprom_pins(m, EEPROM_PIN_CS);             // DO now shows ready
    ASSERT_EQ(m->eeprom.words[5], 0xC0DE);

    // 1.75 ms is 28,390 cycles; each 1000-cycle slice counts 61,641 ns, its
    // fraction dropped, so the 29th slice ends it.
    run_cycles(m, 28000);
    EXPECT_EQ(vq_bus_rd8(m, 0x4A0001) & 1, 0);
    run_cycles(m, 1000);
    EXPECT_EQ(vq_bus_rd8(m, 0x4A0001) & 1, 1);
}

}  // namespace
