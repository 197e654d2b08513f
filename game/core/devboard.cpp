/*
 * Turns coin releases and service presses into credits in work RAM and drives the counter and
 * lock-out bits of the output byte. DevBoard_ServiceTask runs dev_service, which steps slot A,
 * slot B and the service switch before it sends pulse frames and sets the lock-out, since both
 * depend on what the steps wrote. The slot state joins the two halves: dev_slot_step adds a
 * pending pulse per coin, and Dev_PulseFrame removes it when that pulse ends.
 */
#include "game/core/devboard.h"

#include "game/core/devboard_step.h"
#include "native/vqmem_shim.h"

namespace {

bool mech_on(native_ctx_t* c) { return rd8(c, RAM_COIN_MECH) != 0; }

// Sets or clears both lock-out bits in one write.
void set_lockout(native_ctx_t* c, bool accept) {
    // The mask is 0x03, so the counter bits that Dev_PulseFrame drives in the same byte keep their
    // state.
    const uint8_t bits = 1u << COIN_OUT_LOCK_A | 1u << COIN_OUT_LOCK_B;
    const uint8_t o = rd8(c, RAM_COIN_OUT);
    wr8(c, RAM_COIN_OUT, accept ? uint8_t(o | bits) : uint8_t(o & ~bits));
}

}  // namespace

uint32_t Dev_CountB(native_ctx_t* ctx) { return rd32(ctx, RAM_COUNT_B_PTR); }

// A pulse takes ten calls: bit on for phases 1 to 4, off from 5, and at 10 the phase rewinds and
// one pulse is consumed. Call it only with a pulse pending, or the count wraps from 0 to 255.
void Dev_PulseFrame(native_ctx_t* ctx, uint32_t slot, uint32_t out, uint32_t n) {
    const uint8_t phase = uint8_t(rd8(ctx, slot + COIN_SLOT_PHASE) + 1);
    wr8(ctx, slot + COIN_SLOT_PHASE, phase);
    const uint8_t mask = uint8_t(1u << (n & 7));
    if (phase >= 1 && phase <= 4) {
        wr8(ctx, out, uint8_t(rd8(ctx, out) | mask));
    } else if (phase >= 5 && phase <= 9) {
        wr8(ctx, out, uint8_t(rd8(ctx, out) & ~mask));
    } else if (phase == 10) {
        wr8(ctx, slot + COIN_SLOT_PHASE, 0);
        wr8(ctx, slot + COIN_SLOT_PULSES, uint8_t(rd8(ctx, slot + COIN_SLOT_PULSES) - 1));
    }
}

int dev_debounce(native_ctx_t* ctx, uint32_t slot, uint32_t bit, uint32_t channel) {
    if (!((channel >> (bit & 31)) & 1) && mech_on(ctx)) {
        const uint8_t held = uint8_t(rd8(ctx, slot + COIN_SLOT_DEBOUNCE) + 1);
        // The counter is left at 30, so a switch that stays held gives -1 on every later frame
        // too, until a release writes 0.
        if (held > COIN_DEBOUNCE_MAX) return -1;
        wr8(ctx, slot + COIN_SLOT_DEBOUNCE, held);
    } else {
        wr8(ctx, slot + COIN_SLOT_DEBOUNCE, 0);
    }
    return 0;
}

void dev_count_event(native_ctx_t* ctx) {
    wr8(ctx, RAM_COIN_DELAY, 1);
    wr8(ctx, RAM_COIN_EVENTS, uint8_t(rd8(ctx, RAM_COIN_EVENTS) + 1));
}

int dev_slot_step(native_ctx_t* ctx, native_regs_t* regs, const dev_slot_t& s) {
    if (dev_debounce(ctx, s.slot, s.bit, s.channel) < 0) return -1;
    if (!((s.released >> (s.bit & 31)) & 1)) return 0;
    wr8(ctx, s.slot + COIN_SLOT_PULSES, uint8_t(rd8(ctx, s.slot + COIN_SLOT_PULSES) + 1));
    if (regs) {
        dev_queue_serial(ctx, regs, DEV_SERIAL_COIN);
        dev_queue_serial(ctx, regs, DEV_SERIAL_END);
    }
    const uint16_t coins = rd16(ctx, s.set + COIN_SET_COINS);
    const uint16_t k = uint16_t(rd16(ctx, s.count) + 1);
    wr16(ctx, s.count, k);
    if (regs) tq_set_low_word(&regs->d[0], coins);
    // With 2 coins for 3 credits, the first release stores 1 and stops here; the second reaches 2,
    // restarts the count and adds 3. From 8 credits the sum 11 is cut to 9.
    if (k != coins) return 0;
    wr16(ctx, s.count, 0);
    dev_count_event(ctx);
    const uint16_t sum = uint16_t(rd16(ctx, RAM_CREDITS) + rd16(ctx, s.set + COIN_SET_CREDITS));
    const uint16_t credits = sum < COIN_MAX_CREDITS + 1 ? sum : COIN_MAX_CREDITS;
    wr16(ctx, RAM_CREDITS, credits);
    if (regs) tq_set_low_word(&regs->d[0], credits);
    return 0;
}

void dev_give_service_credit(native_ctx_t* ctx) {
    // No limit is applied here; dev_service checks for 8 credits or fewer first.
    wr16(ctx, RAM_CREDITS, uint16_t(rd16(ctx, RAM_CREDITS) + 1));
    wr16(ctx, RAM_SERVICE_GIVEN, uint16_t(rd16(ctx, RAM_SERVICE_GIVEN) + 1));
    dev_count_event(ctx);
}

void dev_pulses(native_ctx_t* ctx) {
    if (rd8(ctx, RAM_SLOT_A + COIN_SLOT_PULSES)) Dev_PulseFrame(ctx, RAM_SLOT_A, RAM_COIN_OUT, COIN_OUT_COUNTER_A);
    if (rd8(ctx, RAM_SLOT_B + COIN_SLOT_PULSES)) Dev_PulseFrame(ctx, RAM_SLOT_B, RAM_COIN_OUT, COIN_OUT_COUNTER_B);
}

void dev_queue_serial(native_ctx_t* ctx, native_regs_t* regs, uint8_t b) {
    // move.b #b,-(A7) leaves the byte in the upper half of a word slot, then
    // JSR; the return address the call pushes is not reproduced.
    native_regs_t call = *regs;
    wr8(ctx, regs->a[7] - 2, b);
    // Two bytes for the pushed word slot and four for the return address; the caller's own A7
    // stays unchanged.
    call.a[7] = regs->a[7] - 6;
    Fn_000C8A(ctx, &call);
    regs->d[0] = call.d[0];
    regs->a[0] = call.a[0];
}

int Dev_StepChannel(native_ctx_t* ctx, uint32_t slot, uint32_t set, uint32_t count, uint32_t bit, uint32_t channel,
                    uint32_t released) {
    return dev_slot_step(ctx, nullptr, {slot, set, count, bit, channel, released});
}

int dev_service(native_ctx_t* ctx, bool* pulsed_b) {
    *pulsed_b = false;
    const uint8_t cb = rd8(ctx, RAM_COIN_HELD);
    if (!((cb >> COIN_CH_ENABLE) & 1) || rd16(ctx, RAM_CREDITS) > COIN_MAX_CREDITS) return 0;
    const uint8_t rb = rd8(ctx, RAM_COIN_RELEASED);
    const uint8_t d3 = uint8_t(~rb);
    if (Dev_StepChannel(ctx, RAM_SLOT_A, RAM_SET_A, RAM_COUNT_A, COIN_CH_SLOT_A, cb, d3) < 0) return 0;
    // Slot A's step is already written when slot B makes this return 0.
    if (Dev_StepChannel(ctx, RAM_SLOT_B, RAM_SET_B, Dev_CountB(ctx), COIN_CH_SLOT_B, cb, d3) < 0) return 0;
    if (!((rb >> COIN_CH_SERVICE) & 1) && rd16(ctx, RAM_CREDITS) <= COIN_MAX_CREDITS - 1) dev_give_service_credit(ctx);
    if (mech_on(ctx)) {
        *pulsed_b = rd8(ctx, RAM_SLOT_B + COIN_SLOT_PULSES) != 0;
        dev_pulses(ctx);
        set_lockout(ctx, rd16(ctx, RAM_CREDITS) < COIN_MAX_CREDITS);
    }
    return 1;
}

int DevBoard_ServiceTask(native_ctx_t* ctx) {
    bool pulsed_b;
    return dev_service(ctx, &pulsed_b);
}
