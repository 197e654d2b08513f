/*
 * Models the DUART lazily: nothing runs between calls, and a sync works out from the cycle count
 * what has happened since the last one. The counter/timer keeps the time of its next event, and a
 * transmitter the time it is ready again. Register reads and writes sync first, so elapsed events
 * are settled under the old settings. The resulting status bits meet the mask in
 * qj_duart_irq_level, which does not sync itself and so sees them as the last sync left them.
 */
#include "board/qj_duart.h"

#include <limits>

namespace {

constexpr uint8_t ISR_TX_A = 0x01;
constexpr uint8_t ISR_CT = 0x08;
constexpr uint8_t ISR_TX_B = 0x10;
constexpr uint8_t ACR_TIMER = 0x40;
constexpr uint8_t OPR_CT_OUT = 0x08;
constexpr uint8_t SR_TX_READY = 0x0C;  // TxRDY and TxEMT: nothing is ever left to send
constexpr double kCounterSpan = 65535.0;  // a counter run from 0xFFFF

// Register numbers where reading and writing reach different registers carry both names.
// Channel B's four registers follow channel A's at CH_B.
enum duart_reg : unsigned {
    REG_MR = 0,
    REG_SR_CSR = 1,
    REG_CR = 2,
    REG_RB_TB = 3,
    REG_IPCR_ACR = 4,
    REG_ISR_IMR = 5,
    REG_CTU = 6,
    REG_CTL = 7,
    CH_B = 8,
    REG_IVR = 12,
    REG_IP_OPCR = 13,
    REG_START_SETOP = 14,
    REG_STOP_RESETOP = 15,
};

// Counter/timer clock by mode (acr bits 6-4); modes 1 and 2 have none and never run.
constexpr uint32_t kCtClock[8] = {4000000, 0, 0, 250000, 4000000, 4000000, 4000000, 250000};

constexpr uint32_t kBaud[2][13] = {
    {50, 110, 134, 200, 300, 600, 1200, 1050, 2400, 4800, 7200, 9600, 38400},
    {75, 110, 134, 150, 300, 600, 1200, 2000, 2400, 4800, 1800, 9600, 19200},
};

unsigned ct_mode(uint8_t acr) { return (acr >> 4) & 7; }
bool ct_has_clock(unsigned m) { return kCtClock[m] != 0; }
// Sound CPU cycles per tick, about 60.95 in the 250000 Hz modes. Modes 1 and 2 would divide by
// zero, so ct_running is set only in modes that have a clock.
double ct_tick(unsigned m) { return QJ_SOUND_CLOCK / kCtClock[m]; }
// A preload of 0 counts as 1; a zero period would keep ct_sync's catch-up loop from ever passing
// the current time.
uint32_t ct_preload(const qj_duart_t* d) { return d->ct_preload ? d->ct_preload : 1; }
bool ct_drives_opr(const qj_duart_t* d) { return (d->opcr & 0x0C) == 0x04; }

void ct_arm(qj_duart_t* d, unsigned m, uint64_t now) {
    d->ct_toggle = 0;
    d->ct_running = 1;
    d->ct_expiry = double(now) + ct_tick(m) * ct_preload(d);
}

// Applies k counter/timer events at once, so a long gap costs no more than a short one.
void ct_events(qj_duart_t* d, uint64_t k) {
    const unsigned m = ct_mode(d->acr);
    if (d->acr & ACR_TIMER) {
        const uint8_t t0 = d->ct_toggle;
        // The square wave falls to 0 on the first event when it was high, else on the second.
        if (t0 == 1 || k >= 2) d->isr |= ISR_CT;
        if (ct_drives_opr(d) && (k & 1)) d->opr ^= OPR_CT_OUT;
        d->ct_toggle = t0 ^ uint8_t(k & 1);
        d->ct_expiry += double(k) * (ct_tick(m) * ct_preload(d));
    } else {
        if (ct_drives_opr(d)) d->opr |= OPR_CT_OUT;
        if (d->ct_toggle == 0) d->isr |= ISR_CT;
        // The counter wraps and counts the full range again.
        d->ct_expiry += double(k) * (ct_tick(m) * kCounterSpan);
    }
}

void ct_sync(qj_duart_t* d, uint64_t now) {
    const double t = double(now);
    if (!d->ct_running || t < d->ct_expiry) return;
    const unsigned m = ct_mode(d->acr);
    const double period = ct_tick(m) * ((d->acr & ACR_TIMER) ? ct_preload(d) : kCounterSpan);
    // With the expiry at 100, a period of 40 and now at 190, 90 / 40 truncates to 2 and k is 3:
    // the events at 100, 140 and 180 are applied and the expiry moves to 220.
    ct_events(d, uint64_t((t - d->ct_expiry) / period) + 1);
    // The division may round one event short.
    while (d->ct_expiry <= t) ct_events(d, 1);
}

bool tx_ready(const qj_duart_channel_t& c, uint64_t now) {
    return c.tx_enabled && double(now) >= c.tx_ready_at;
}

uint32_t counter_value(const qj_duart_t* d, uint64_t now) {
    if (!d->ct_running) return 0;
    // Ticks left until the next event: 6100 cycles at 250000 Hz give 100. The sync before each
    // read keeps the difference positive.
    return uint32_t((d->ct_expiry - double(now)) * kCtClock[ct_mode(d->acr)] / QJ_SOUND_CLOCK);
}

void ct_start(qj_duart_t* d, uint64_t now) {
    const unsigned m = ct_mode(d->acr);
    d->ct_toggle = 0;
    if (ct_has_clock(m))
        ct_arm(d, m, now);
    else
        d->ct_running = 0;
}

void ct_stop(qj_duart_t* d) {
    // In timer mode a stop only clears the interrupt flag and the square wave runs on; a counter
    // halts and drops its output.
    if (!(d->acr & ACR_TIMER)) {
        d->ct_running = 0;
        if (ct_drives_opr(d)) d->opr &= uint8_t(~OPR_CT_OUT);
    }
    d->isr &= uint8_t(~ISR_CT);
}

void write_acr(qj_duart_t* d, uint8_t v, uint64_t now) {
    const uint8_t changed = d->acr ^ v;
    d->acr = v;
    const unsigned m = ct_mode(v);
    // Entering timer mode starts the timer at once; leaving it stops the count until a start
    // access. Changing the clock between timer modes keeps the pending expiry, and the new tick
    // applies from the period after it.
    if (changed & ACR_TIMER) {
        if (v & ACR_TIMER)
            ct_arm(d, m, now);
        else
            d->ct_running = 0;
    } else if (!ct_has_clock(m)) {
        d->ct_running = 0;
    }
}

void command(qj_duart_channel_t& c, uint8_t v) {
    const unsigned misc = (v >> 4) & 7;
    if (misc == 3) {  // reset transmitter
        c.tx_enabled = 0;
        c.tx_ready_at = 0;
        return;
    }
    if (misc == 1) c.mr_ptr = 0;  // reset the mode-register pointer
    // Disable wins when both bits are set. Clearing the ready time lets a later enable report
    // ready at once, even after an infinite wait.
    if (v & 0x08) {
        c.tx_enabled = 0;
        c.tx_ready_at = 0;
    } else if (v & 0x04) {
        c.tx_enabled = 1;
    }
}

uint32_t tx_rate(const qj_duart_t* d, const qj_duart_channel_t& c) {
    const unsigned s = c.csr & 0x0F;
    // Scales the table's rates from a 3.6864 MHz clock to 4 MHz: 9600 becomes 10416. The product
    // needs 64 bits, since 38400 * 4000000 does not fit in 32.
    if (s <= 12) return uint32_t(uint64_t(kBaud[d->acr >> 7][s]) * 4000000u / 3686400u);
    // Truncates to 0 without a clock or with a large preload, as in 250000 / (32 * 10000);
    // transmit then sets an infinite ready time.
    if (s == 13) return kCtClock[ct_mode(d->acr)] / (32u * ct_preload(d));
    return s == 14 ? 62500u : 1000000u;
}

void transmit(const qj_duart_t* d, qj_duart_channel_t& c, uint64_t now) {
    if (!c.tx_enabled) return;
    const uint32_t rate = tx_rate(d, c);
    // The 7 is five data bits, start and stop; mr[0] adds up to three data bits, and a parity bit
    // unless its bits 4-3 are 2. For 0x13 that makes 10 bits, about 14630 cycles at rate 10416.
    const unsigned bits = (c.mr[0] & 3) + 7 + (((c.mr[0] >> 3) & 3) == 2 ? 0 : 1);
    c.tx_ready_at = rate ? double(now) + (QJ_SOUND_CLOCK / rate) * bits
                         : std::numeric_limits<double>::infinity();
}

qj_duart_channel_t& channel(qj_duart_t* d, unsigned reg) { return d->ch[reg >> 3]; }

}  // namespace

void qj_duart_init(qj_duart_t* d) {
    *d = qj_duart_t{};
    d->ivr = 0x0F;
}

void qj_duart_sync(qj_duart_t* d, uint64_t now) {
    ct_sync(d, now);
    // The transmitter bits are recomputed on each sync, while ISR_CT stays latched until ct_stop
    // clears it.
    d->isr = uint8_t((d->isr & ~(ISR_TX_A | ISR_TX_B)) | (tx_ready(d->ch[0], now) ? ISR_TX_A : 0) |
                     (tx_ready(d->ch[1], now) ? ISR_TX_B : 0));
}

uint8_t qj_duart_read(qj_duart_t* d, unsigned reg, uint64_t now, unsigned* effects) {
    qj_duart_sync(d, now);
    *effects = 0;
    switch (reg & 15) {
    case REG_MR:
    case CH_B + REG_MR: {
        qj_duart_channel_t& c = channel(d, reg);
        const uint8_t v = c.mr[c.mr_ptr];
        c.mr_ptr = 1;
        return v;
    }
    case REG_SR_CSR:
    case CH_B + REG_SR_CSR: return tx_ready(channel(d, reg), now) ? SR_TX_READY : 0x00;
    case REG_RB_TB:
    case CH_B + REG_RB_TB: return 0x00;
    case REG_IPCR_ACR: return 0x0F;
    case REG_ISR_IMR: return d->isr;
    case REG_CTU: return uint8_t(counter_value(d, now) >> 8);
    case REG_CTL: return uint8_t(counter_value(d, now));
    case REG_IVR: return d->ivr;
    case REG_IP_OPCR: return d->irq_acked ? 0xBF : 0xFF;
    case REG_START_SETOP: ct_start(d, now); return 0xFF;
    case REG_STOP_RESETOP:
        ct_stop(d);
        *effects = QJ_DUART_EVAL_IRQ;
        return 0xFF;
    default: return 0xFF;  // command registers read nothing
    }
}

unsigned qj_duart_write(qj_duart_t* d, unsigned reg, uint8_t value, uint64_t now) {
    qj_duart_sync(d, now);
    unsigned effects = QJ_DUART_EVAL_IRQ;
    switch (reg & 15) {
    case REG_MR:
    case CH_B + REG_MR: {
        qj_duart_channel_t& c = channel(d, reg);
        c.mr[c.mr_ptr] = value;
        c.mr_ptr = 1;
        break;
    }
    case REG_SR_CSR:
    case CH_B + REG_SR_CSR: channel(d, reg).csr = value; break;
    case REG_CR:
    case CH_B + REG_CR: command(channel(d, reg), value); break;
    case REG_RB_TB:
    case CH_B + REG_RB_TB: transmit(d, channel(d, reg), now); break;
    case REG_IPCR_ACR: write_acr(d, value, now); break;
    case REG_ISR_IMR: d->imr = value; break;
    // A new preload leaves the pending expiry alone and counts from the next arm or timer event.
    case REG_CTU: d->ct_preload = uint16_t((d->ct_preload & 0x00FF) | (value << 8)); break;
    case REG_CTL: d->ct_preload = uint16_t((d->ct_preload & 0xFF00) | value); break;
    case REG_IVR: d->ivr = value; break;
    case REG_IP_OPCR: d->opcr = value; break;
    case REG_START_SETOP:
        d->opr |= value;
        effects |= QJ_DUART_HALT_LINE;
        break;
    case REG_STOP_RESETOP:
        d->opr &= uint8_t(~value);
        effects |= QJ_DUART_HALT_LINE;
        break;
    }
    // Puts the write's own effect into isr, such as a ready bit cleared by a transmit, before the
    // caller evaluates the interrupt.
    qj_duart_sync(d, now);
    return effects;
}

unsigned qj_duart_irq_level(qj_duart_t* d) {
    // An acknowledge does not lower the level; the source must go first, through a stop read, a
    // mask write or a transmitter turning busy.
    if (d->isr & d->imr) return 6;
    d->irq_acked = 0;
    return 0;
}

uint8_t qj_duart_acknowledge(qj_duart_t* d) {
    d->irq_acked = 1;
    return d->ivr;
}
