#include "board/qj_duart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Register numbers as the sound program addresses them.
enum Reg : unsigned {
    MRA = 0, SRA_CSRA = 1, CRA = 2, TBA = 3, ACR = 4, ISR_IMR = 5, CTU = 6, CTL = 7,
    MRB = 8, SRB_CSRB = 9, CRB = 10, TBB = 11, IVR = 12, IP_OPCR = 13, START_SETOP = 14,
    STOP_CLROP = 15,
};

constexpr double kTick4M = 15238090.0 / 4000000.0;
constexpr double kTick250k = 15238090.0 / 250000.0;

struct Duart {
    qj_duart_t d;
    Duart() { qj_duart_init(&d); }
    uint8_t rd(unsigned r, uint64_t now) {
        unsigned fx;
        return qj_duart_read(&d, r, now, &fx);
    }
    unsigned wr(unsigned r, uint8_t v, uint64_t now) { return qj_duart_write(&d, r, v, now); }
    bool ct_flag(uint64_t now) { return rd(ISR_IMR, now) & 0x08; }
};

TEST(Duart, PowerOnState) {
    Duart u;
    EXPECT_EQ(u.rd(IVR, 0), 0x0F);
    EXPECT_EQ(u.rd(ISR_IMR, 0), 0x00);
    EXPECT_EQ(u.rd(IP_OPCR, 0), 0xFF);
    EXPECT_EQ(qj_duart_irq_level(&u.d), 0u);
    EXPECT_EQ(qj_duart_dsp_halted(&u.d), 1);
}

TEST(Duart, FixedRegisterReads) {
    Duart u;
    const struct { unsigned reg; uint8_t value; } cases[] = {
        {CRA, 0xFF}, {CRB, 0xFF}, {TBA, 0x00}, {TBB, 0x00}, {ACR, 0x0F},
        {CTU, 0x00}, {CTL, 0x00}, {SRA_CSRA, 0x00}, {SRB_CSRB, 0x00},
        {STOP_CLROP, 0xFF}, {START_SETOP, 0xFF},  // last: they stop and start the counter
    };
    for (const auto& c : cases) EXPECT_EQ(u.rd(c.reg, 5), c.value) << "reg " << c.reg;
}

TEST(Duart, TimerWithZeroPreloadFiresEveryOtherTickOfFourMegahertz) {
    Duart u;
    u.wr(ACR, 0x60, 0);  // timer mode, 4 MHz, preload 0 counts as 1
    EXPECT_EQ(u.d.ct_running, 1);
    EXPECT_DOUBLE_EQ(u.d.ct_expiry, kTick4M);
    EXPECT_FALSE(u.ct_flag(3));
    EXPECT_FALSE(u.ct_flag(4));  // first event: the square wave goes high
    EXPECT_EQ(u.d.ct_toggle, 1);
    EXPECT_FALSE(u.ct_flag(7));
    EXPECT_TRUE(u.ct_flag(8));  // second event, 7.619 cycles in: the interrupt status
    EXPECT_EQ(u.d.ct_toggle, 0);
    EXPECT_DOUBLE_EQ(u.d.ct_expiry, 3 * kTick4M);
}

TEST(Duart, TimerModeIsRestartedOnlyByAModeChangeOrTheStartCommand) {
    Duart u;
    u.wr(CTU, 0x01, 0);
    u.wr(CTL, 0x00, 0);  // preload 256
    u.wr(ACR, 0x60, 0);
    const double armed = u.d.ct_expiry;
    u.wr(ACR, 0x70, 100);  // still timer mode: not restarted
    EXPECT_EQ(u.d.ct_expiry, armed);
    u.rd(START_SETOP, 200);  // start command restarts with the new clock
    EXPECT_DOUBLE_EQ(u.d.ct_expiry, 200 + 256 * kTick250k);
    u.wr(ACR, 0x00, 300);  // leaving timer mode stops it
    EXPECT_EQ(u.d.ct_running, 0);
    u.wr(ACR, 0x40, 400);  // entering it again starts it
    EXPECT_EQ(u.d.ct_running, 1);
    EXPECT_DOUBLE_EQ(u.d.ct_expiry, 400 + 256 * kTick4M);
}

TEST(Duart, StopCommandClearsStatusButOnlyStopsTheCounter) {
    Duart timer;
    timer.wr(IP_OPCR, 0x04, 0);  // the counter/timer drives output bit 3
    timer.wr(ACR, 0x60, 0);
    ASSERT_TRUE(timer.ct_flag(12));  // three events: the square wave is high again
    ASSERT_EQ(timer.d.opr & 0x08, 0x08);
    timer.rd(STOP_CLROP, 12);
    EXPECT_FALSE(timer.ct_flag(12));
    EXPECT_EQ(timer.d.ct_running, 1);
    EXPECT_EQ(timer.d.opr & 0x08, 0x08) << "the timer's output is left as it is";
    EXPECT_TRUE(timer.ct_flag(16));  // still ticking

    Duart counter;
    counter.wr(IP_OPCR, 0x04, 0);  // the counter/timer drives output bit 3
    counter.wr(CTL, 10, 0);
    counter.rd(START_SETOP, 0);  // counter mode, 4 MHz
    EXPECT_FALSE(counter.ct_flag(38));
    EXPECT_TRUE(counter.ct_flag(39));  // 10 ticks = 38.095 cycles
    EXPECT_EQ(counter.d.opr & 0x08, 0x08);
    // After reaching zero the counter wraps and runs the whole range again.
    EXPECT_DOUBLE_EQ(counter.d.ct_expiry, 10 * kTick4M + 65535 * kTick4M);
    unsigned fx = 0;
    qj_duart_read(&counter.d, STOP_CLROP, 40, &fx);
    EXPECT_EQ(fx, unsigned(QJ_DUART_EVAL_IRQ));
    EXPECT_EQ(counter.d.ct_running, 0);
    EXPECT_EQ(counter.d.opr & 0x08, 0);
    EXPECT_FALSE(counter.ct_flag(40));
}

TEST(Duart, ModesWithoutClockNeverRun) {
    for (uint8_t acr : {0x10, 0x20}) {
        Duart u;
        u.wr(ACR, acr, 0);
        u.rd(START_SETOP, 0);
        EXPECT_EQ(u.d.ct_running, 0) << int(acr);
        EXPECT_FALSE(u.ct_flag(1000000));
    }
    Duart u;  // selecting such a mode stops a running counter
    u.rd(START_SETOP, 0);
    ASSERT_EQ(u.d.ct_running, 1);
    u.wr(ACR, 0x10, 5);
    EXPECT_EQ(u.d.ct_running, 0);
}

TEST(Duart, TimerTogglesOutputBitThreeWhenConfigured) {
    Duart u;
    u.wr(IP_OPCR, 0x04, 0);
    u.wr(ACR, 0x60, 0);
    u.rd(ISR_IMR, 4);
    EXPECT_EQ(u.d.opr & 0x08, 0x08);
    u.rd(ISR_IMR, 8);
    EXPECT_EQ(u.d.opr & 0x08, 0x00);
}

TEST(Duart, CounterValueReadsTheTicksLeft) {
    Duart u;
    u.wr(CTL, 0xE9, 0);  // the low byte first: the high byte's write keeps it
    u.wr(CTU, 0x03, 0);  // 1001
    u.wr(ACR, 0x70, 0);  // timer at 250 kHz
    const uint64_t now = 12345;
    const uint32_t left = uint32_t((1001 * kTick250k - now) * 250000.0 / 15238090.0);
    EXPECT_EQ(u.rd(CTU, now), left >> 8);
    EXPECT_EQ(u.rd(CTL, now), left & 0xFF);
    EXPECT_LT(left, 1000u);
    EXPECT_GT(left, 700u);
}

// A jump over many events must land where many small steps land.
TEST(Duart, LongGapCatchUpMatchesStepwiseTicking) {
    for (uint16_t preload : {1, 3, 7}) {
        Duart jump, steps;
        for (Duart* u : {&jump, &steps}) {
            u->wr(IP_OPCR, 0x04, 0);
            u->wr(CTL, uint8_t(preload), 0);
            u->wr(ACR, 0x60, 0);
        }
        const uint64_t target = 200001;
        for (uint64_t t = 1; t <= target; ++t) qj_duart_sync(&steps.d, t);
        qj_duart_sync(&jump.d, target);
        EXPECT_EQ(jump.d.ct_toggle, steps.d.ct_toggle) << preload;
        EXPECT_EQ(jump.d.opr, steps.d.opr) << preload;
        EXPECT_EQ(jump.d.isr, steps.d.isr) << preload;
        EXPECT_NEAR(jump.d.ct_expiry, steps.d.ct_expiry, 1e-6) << preload;
        EXPECT_GT(jump.d.ct_expiry, double(target));
    }
}

TEST(Duart, CatchUpOverAnHourOfEmulatedTimeIsImmediate) {
    Duart u;
    u.wr(ACR, 0x60, 0);
    const uint64_t hour = 15238090ull * 3600;  // 14 billion events at 4 MHz
    qj_duart_sync(&u.d, hour);
    EXPECT_GT(u.d.ct_expiry, double(hour));
    EXPECT_LE(u.d.ct_expiry, double(hour) + kTick4M + 1e-3);
    EXPECT_EQ(u.d.isr & 0x08, 0x08);
}

TEST(Duart, InterruptAcknowledgeShowsOnInputPortUntilTheLineDrops) {
    Duart u;
    u.wr(IVR, 0x40, 0);
    u.wr(ISR_IMR, 0x08, 0);
    u.wr(ACR, 0x60, 0);
    u.rd(ISR_IMR, 8);
    ASSERT_EQ(qj_duart_irq_level(&u.d), 6u);
    EXPECT_EQ(u.rd(IP_OPCR, 8), 0xFF);
    EXPECT_EQ(qj_duart_acknowledge(&u.d), 0x40);
    EXPECT_EQ(u.rd(IP_OPCR, 9), 0xBF);
    EXPECT_EQ(qj_duart_irq_level(&u.d), 6u);  // still pending: stays acknowledged
    EXPECT_EQ(u.rd(IP_OPCR, 9), 0xBF);
    u.rd(STOP_CLROP, 9);
    EXPECT_EQ(qj_duart_irq_level(&u.d), 0u);
    EXPECT_EQ(u.rd(IP_OPCR, 9), 0xFF);
}

TEST(Duart, MaskSelectsWhichStatusBitsInterrupt) {
    Duart u;
    u.wr(CRA, 0x04, 0);  // transmitter A enabled: ready at once
    EXPECT_EQ(u.rd(ISR_IMR, 0), 0x01);
    EXPECT_EQ(qj_duart_irq_level(&u.d), 0u);
    u.wr(ISR_IMR, 0x01, 0);
    EXPECT_EQ(qj_duart_irq_level(&u.d), 6u);
    u.wr(ISR_IMR, 0x10, 0);
    EXPECT_EQ(qj_duart_irq_level(&u.d), 0u);
}

TEST(Duart, TransmitterBusyForOneCharacterTime) {
    Duart u;
    u.wr(CRA, 0x10, 0);  // mode pointer back to MR1
    u.wr(MRA, 0x13, 0);  // 8 data bits, no parity
    u.wr(SRA_CSRA, 0x0B, 0);  // 9600 baud in set 0
    EXPECT_EQ(u.rd(SRA_CSRA, 0), 0x00);  // not enabled yet
    u.wr(TBA, 'x', 0);                   // so this character is dropped and costs no time
    u.wr(CRA, 0x04, 0);
    EXPECT_EQ(u.rd(SRA_CSRA, 0), 0x0C);
    u.wr(TBA, 'A', 1000);
    // 9600 x 4 / 3.6864 = 10416 bit/s, 10 bits a character.
    const double busy = 15238090.0 / 10416 * 10;
    EXPECT_EQ(u.rd(SRA_CSRA, 1000 + uint64_t(busy)), 0x00);
    EXPECT_EQ(u.rd(ISR_IMR, 1000 + uint64_t(busy)) & 0x01, 0x00);
    EXPECT_EQ(u.rd(SRA_CSRA, 1001 + uint64_t(busy)), 0x0C);
    EXPECT_EQ(u.rd(ISR_IMR, 1001 + uint64_t(busy)) & 0x01, 0x01);
    u.wr(CRA, 0x08, 2000000);  // disable
    EXPECT_EQ(u.rd(SRA_CSRA, 2000000), 0x00);
}

TEST(Duart, CharacterTimeByClockSelectAndFormat) {
    const struct {
        uint8_t acr, csr, mr1;
        uint16_t preload;
        double cycles;  // expected busy time
    } cases[] = {
        {0x00, 0x00, 0x13, 0, 15238090.0 / 54 * 10},             // 50 baud
        {0x80, 0x0C, 0x13, 0, 15238090.0 / 20833 * 10},          // 19200 in set 1
        {0x00, 0x0E, 0x03, 0, 15238090.0 / 62500 * 11},          // 8 bits with parity: 11
        {0x00, 0x0F, 0x00, 0, 15238090.0 / 1000000 * 8},         // 5 bits with parity: 8
        {0x00, 0x0E, 0x0B, 0, 15238090.0 / 62500 * 11},          // forced parity
        {0x00, 0x0E, 0x1B, 0, 15238090.0 / 62500 * 11},          // multidrop: the address bit
        {0x00, 0x0E, 0x12, 0, 15238090.0 / 62500 * 9},           // 7 bits, no parity
        {0x60, 0x0D, 0x13, 5, 15238090.0 / (4000000 / 160) * 10},  // from the counter/timer
    };
    for (const auto& c : cases) {
        Duart u;
        u.wr(CTL, uint8_t(c.preload), 0);
        u.wr(ACR, c.acr, 0);
        u.wr(MRB, c.mr1, 0);
        u.wr(SRB_CSRB, c.csr, 0);
        u.wr(CRB, 0x04, 0);
        u.wr(TBB, 0, 0);
        EXPECT_DOUBLE_EQ(u.d.ch[1].tx_ready_at, c.cycles) << int(c.csr);
    }
    Duart never;  // no clock behind the counter/timer: never ready again
    never.wr(ACR, 0x10, 0);
    never.wr(SRB_CSRB, 0x0D, 0);
    never.wr(CRB, 0x04, 0);
    never.wr(TBB, 0, 0);
    EXPECT_EQ(never.rd(SRB_CSRB, UINT64_C(1) << 50), 0x00);
    never.wr(CRB, 0x30, 0);  // reset transmitter
    never.wr(CRB, 0x04, 0);
    EXPECT_EQ(never.rd(SRB_CSRB, 1), 0x0C);
}

TEST(Duart, EveryBaudRateOfBothSets) {
    const uint32_t baud[2][13] = {
        {50, 110, 134, 200, 300, 600, 1200, 1050, 2400, 4800, 7200, 9600, 38400},
        {75, 110, 134, 150, 300, 600, 1200, 2000, 2400, 4800, 1800, 9600, 19200},
    };
    for (unsigned set = 0; set < 2; ++set) {
        for (unsigned csr = 0; csr < 13; ++csr) {
            Duart u;
            u.wr(ACR, uint8_t(set << 7), 0);
            u.wr(MRA, 0x13, 0);
            u.wr(SRA_CSRA, uint8_t(0xB0 | csr), 0);  // the receiver's half is not looked at
            u.wr(CRA, 0x04, 0);
            u.wr(TBA, 0, 100);
            // The crystal is 4 MHz where the rates assume 3.6864 MHz.
            const uint32_t rate = uint32_t(uint64_t(baud[set][csr]) * 4000000 / 3686400);
            EXPECT_DOUBLE_EQ(u.d.ch[0].tx_ready_at, 100 + 15238090.0 / rate * 10) << set << " " << csr;
        }
    }
}

// Each command meets the mode-register pointer at MR2 and the transmitter either off or
// on and busy with a character.
TEST(Duart, CommandBitsInOneWrite) {
    const struct {
        uint8_t cmd;
        bool on_before;
        uint8_t enabled, mr_ptr;
        bool busy;
    } cases[] = {
        {0x14, false, 1, 0, false},  // pointer reset and enable: both
        {0x18, true, 0, 0, false},   // pointer reset and disable: both
        {0x0C, true, 0, 1, false},   // enable and disable: the disable wins
        {0x34, true, 0, 1, false},   // transmitter reset: nothing else of the byte
        {0x24, false, 1, 1, false},  // receiver reset is not modelled; the enable still counts
        {0x54, false, 1, 1, false},  // codes 4-7 are not modelled either
        {0x70, true, 1, 1, true},
        {0x04, true, 1, 1, true},    // enabling again keeps the character under way
        {0x00, true, 1, 1, true},
    };
    for (const auto& c : cases) {
        Duart u;
        u.wr(MRA, 0x13, 0);
        u.wr(SRA_CSRA, 0x0B, 0);
        if (c.on_before) u.wr(CRA, 0x04, 0);
        u.wr(TBA, 0, 0);
        ASSERT_EQ(u.d.ch[0].mr_ptr, 1);
        u.wr(CRA, c.cmd, 10);
        EXPECT_EQ(u.d.ch[0].tx_enabled, c.enabled) << std::hex << int(c.cmd);
        EXPECT_EQ(u.d.ch[0].mr_ptr, c.mr_ptr) << std::hex << int(c.cmd);
        EXPECT_EQ(u.d.ch[0].tx_ready_at > 10, c.busy) << std::hex << int(c.cmd);
    }
}

TEST(Duart, ModeRegisterPointer) {
    Duart u;
    u.wr(MRA, 0x11, 0);  // MR1, pointer moves to MR2
    u.wr(MRA, 0x22, 0);  // MR2
    u.wr(MRA, 0x33, 0);  // MR2 again
    EXPECT_EQ(u.rd(MRA, 0), 0x33);
    u.wr(CRA, 0x10, 0);
    EXPECT_EQ(u.rd(MRA, 0), 0x11);
    EXPECT_EQ(u.rd(MRA, 0), 0x33);
    EXPECT_EQ(u.d.ch[1].mr[0], 0);  // channel B untouched
}

TEST(Duart, OutputPortDrivesTheDspRunLine) {
    Duart u;
    EXPECT_EQ(u.wr(START_SETOP, 0x40, 0), unsigned(QJ_DUART_EVAL_IRQ | QJ_DUART_HALT_LINE));
    EXPECT_EQ(qj_duart_dsp_halted(&u.d), 0);
    EXPECT_EQ(u.wr(START_SETOP, 0x01, 0) & QJ_DUART_HALT_LINE, unsigned(QJ_DUART_HALT_LINE));
    EXPECT_EQ(qj_duart_dsp_halted(&u.d), 0);
    u.wr(STOP_CLROP, 0x40, 0);
    EXPECT_EQ(qj_duart_dsp_halted(&u.d), 1);
    EXPECT_EQ(u.d.opr, 0x01);
    EXPECT_EQ(u.wr(IVR, 1, 0), unsigned(QJ_DUART_EVAL_IRQ));
}

}  // namespace
