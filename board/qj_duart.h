#pragma once
// The sound board's MC68681 DUART, kept to what the sound program can observe:
// the counter/timer and its interrupt, the interrupt status, mask and vector,
// the output port (bit 6 runs the effects DSP) and transmitter readiness.
// Time is the sound CPU's cycle count; event times are fractional cycles.
#include <cstdint>

struct qj_duart_channel_t {
    uint8_t mr[2];       // mode registers 1 and 2
    uint8_t csr;         // clock select
    uint8_t mr_ptr;      // which mode register the next access reaches
    uint8_t tx_enabled;
    double tx_ready_at;  // cycle time at which the transmitter is ready again
};

struct qj_duart_t {
    uint8_t acr;  // bit 7 baud-rate set, bits 6-4 counter/timer mode and clock
    uint8_t isr;  // bit 0 tx A ready, bit 3 counter/timer, bit 4 tx B ready
    uint8_t imr;
    uint8_t ivr;
    uint8_t opr;
    uint8_t opcr;
    uint16_t ct_preload;
    uint8_t ct_toggle;  // phase of the timer's square wave
    uint8_t ct_running;
    uint8_t irq_acked;  // from the CPU's acknowledge until the line is next lowered
    double ct_expiry;   // cycle time of the next counter/timer event
    qj_duart_channel_t ch[2];
};

// What a register access asks of the module beyond the DUART itself.
enum : unsigned {
    QJ_DUART_EVAL_IRQ = 1u,    // re-evaluate the interrupt line
    QJ_DUART_HALT_LINE = 2u,   // the output port was written: re-send the DSP's run line
};

inline constexpr int QJ_DUART_REGS = 16;
inline constexpr double QJ_SOUND_CLOCK = 15238090.0;

void qj_duart_init(qj_duart_t* d);

// Brings the counter/timer and the transmitter-ready bits up to `now`.
void qj_duart_sync(qj_duart_t* d, uint64_t now);

// Register access (reg 0-15). Both sync to `now` first; the write syncs again after.
uint8_t qj_duart_read(qj_duart_t* d, unsigned reg, uint64_t now, unsigned* effects);
unsigned qj_duart_write(qj_duart_t* d, unsigned reg, uint8_t value, uint64_t now);

// Interrupt evaluation: the level to put on the sound CPU's line (6 or 0).
// Lowering the line forgets the acknowledge.
unsigned qj_duart_irq_level(qj_duart_t* d);

// The CPU takes the level-6 interrupt: answers the vector number.
uint8_t qj_duart_acknowledge(qj_duart_t* d);

// 1 when the output port holds the effects DSP halted (bit 6 clear).
inline uint8_t qj_duart_dsp_halted(const qj_duart_t* d) { return (d->opr & 0x40) ? 0 : 1; }
