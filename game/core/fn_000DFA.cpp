// The coin handler's rows: the per-frame handler, its service entry, the
// pieces of a slot step, the coin sound sequencer and the credit checks.
#include <array>

#include "game/core/devboard.h"
#include "game/core/devboard_step.h"
#include "game/core/obj_init.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/objects/player_task.h"

namespace {

// Steps two coin slots, turns the service switch into credits and plays queued coin sounds, and
// also offers the parts of that work as separate rows. Fn_000DFA runs the whole chain in order:
// checks, sound, slot A, slot B, service credit, outputs. The other rows run single parts and
// exchange values through the 68k registers. The parts share their state through work RAM, and a
// return of -1 declines the call.
bool mech_on(native_ctx_t* c) { return rd8(c, RAM_COIN_MECH) != 0; }

bool bit_clear(uint32_t v, uint32_t n) { return !((v >> (n & 31)) & 1); }

// A held switch whose debounce would pass 30 this frame.
bool debounce_overflows(native_ctx_t* c, uint32_t slot, uint8_t cb, uint32_t bit) {
    return bit_clear(cb, bit) && uint8_t(rd8(c, slot + COIN_SLOT_DEBOUNCE) + 1) > COIN_DEBOUNCE_MAX;
}

void sequencer(native_ctx_t* c) {
    const uint8_t events = rd8(c, RAM_COIN_EVENTS);
    if (events == 0) return;
    const uint8_t delay = rd8(c, RAM_COIN_DELAY);
    // Spaces the sounds two calls apart: with 2 events and delay 0, the first call plays and sets
    // the delay to 1, the second only counts it down, and the third plays again.
    if (delay != 0) {
        wr8(c, RAM_COIN_DELAY, uint8_t(delay - 1));
        return;
    }
    wr8(c, RAM_COIN_DELAY, 1);
    wr8(c, RAM_COIN_EVENTS, uint8_t(events - 1));
    // The event is already used up here, so with the mech byte zero it is dropped, not kept for
    // later.
    if (!mech_on(c)) return;
    // The coin sound plays even while the game has sound muted.
    const uint8_t mute = rd8(c, RAM_SND_MUTE);
    wr8(c, RAM_SND_MUTE, 0);
    Sound_PlayHooked(c, SOUND_COIN);
    wr8(c, RAM_SND_MUTE, mute);
}

void set_or_clear(native_ctx_t* c, uint32_t a, uint32_t n, bool set) {
    const uint8_t v = rd8(c, a);
    wr8(c, a, set ? uint8_t(v | 1u << n) : uint8_t(v & ~(1u << n)));
}

}  // namespace

int Fn_000DFA(native_ctx_t* ctx, native_regs_t* regs) {
    const bool f = mech_on(ctx);
    const uint8_t cb = rd8(ctx, RAM_COIN_HELD);
    // The reasons to decline are all tested before the first write, so -1 leaves RAM and registers
    // as they were.
    if (f && (bit_clear(cb, COIN_CH_ENABLE) || rd16(ctx, RAM_CREDITS) > COIN_MAX_CREDITS ||
              debounce_overflows(ctx, RAM_SLOT_A, cb, COIN_CH_SLOT_A) ||
              debounce_overflows(ctx, RAM_SLOT_B, cb, COIN_CH_SLOT_B)))
        return -1;
    sequencer(ctx);
    tq_set_low_byte(&regs->d[1], cb);
    tq_set_low_byte(&regs->d[3], uint8_t(~rd8(ctx, RAM_COIN_RELEASED)));
    // Both bytes are taken before slot A's step, which is handed regs, so slot B works from the
    // same switch state.
    const uint32_t d1 = regs->d[1] & 0xFF, d3 = regs->d[3] & 0xFF;
    dev_slot_step(ctx, regs, {RAM_SLOT_A, RAM_SET_A, RAM_COUNT_A, COIN_CH_SLOT_A, d1, d3});
    dev_slot_step(ctx, regs, {RAM_SLOT_B, RAM_SET_B, Dev_CountB(ctx), COIN_CH_SLOT_B, d1, d3});

    if (!bit_clear(d3, COIN_CH_SERVICE) && rd16(ctx, RAM_CREDITS) <= COIN_MAX_CREDITS - 1) {
        dev_give_service_credit(ctx);
        dev_queue_serial(ctx, regs, DEV_SERIAL_SERVICE);
        dev_queue_serial(ctx, regs, DEV_SERIAL_END);
    }
    if (f) {
        dev_pulses(ctx);
        // Credits are read again because the steps above may have raised them; both lock bits are
        // set below the cap and cleared at it.
        const bool accept = rd16(ctx, RAM_CREDITS) <= COIN_MAX_CREDITS - 1;
        set_or_clear(ctx, RAM_COIN_OUT, COIN_OUT_LOCK_A, accept);
        set_or_clear(ctx, RAM_COIN_OUT, COIN_OUT_LOCK_B, accept);
    }
    return 0;
}

int Fn_000E00(native_ctx_t* ctx, native_regs_t* regs) {
    bool pulsed_b;
    if (!dev_service(ctx, &pulsed_b)) return -1;
    tq_set_low_byte(&regs->d[1], rd8(ctx, RAM_COIN_HELD));
    tq_set_low_byte(&regs->d[3], uint8_t(~rd8(ctx, RAM_COIN_RELEASED)));
    regs->d[2] = COIN_CH_SLOT_B;
    regs->a[0] = RAM_SLOT_B;
    regs->a[2] = RAM_SET_B;
    regs->a[4] = Dev_CountB(ctx);
    if (pulsed_b) {
        regs->d[1] = COIN_OUT_COUNTER_B;
        regs->a[4] = RAM_COIN_OUT;
    }
    return 0;
}

int Fn_000ECA(native_ctx_t* ctx, native_regs_t* regs) {
    const uint32_t slot = regs->a[0], set = regs->a[2];
    const uint8_t pulses = rd8(ctx, slot + COIN_SLOT_PULSES);
    const uint16_t credits = rd16(ctx, RAM_CREDITS);
    if (Dev_StepChannel(ctx, slot, set, regs->a[4], regs->d[2], regs->d[1], regs->d[3]) < 0) return -1;
    // Only a step that changed the pulse count reports in d0: the credits from before the step
    // plus the set's credits, added in 16 bits and capped.
    if (rd8(ctx, slot + COIN_SLOT_PULSES) != pulses) {
        const uint32_t sum = uint16_t(credits + rd16(ctx, set + COIN_SET_CREDITS));
        regs->d[0] = sum < COIN_MAX_CREDITS ? sum : COIN_MAX_CREDITS;
    }
    return 0;
}

int Fn_000F04(native_ctx_t* ctx, native_regs_t* regs) {
    return dev_debounce(ctx, regs->a[0], regs->d[2], regs->d[1]);
}

int Fn_000F1C(native_ctx_t* ctx, native_regs_t* regs) {
    Dev_PulseFrame(ctx, regs->a[0], regs->a[4], regs->d[1]);
    return 0;
}

int Fn_000FA8(native_ctx_t* ctx, native_regs_t*) {
    sequencer(ctx);
    return 0;
}

int Fn_001016(native_ctx_t* ctx, native_regs_t* regs) {
    const int32_t needed = Coin_CoinsNeeded(ctx);
    // A negative result becomes 0x00FF when RAM_COINS_FIRST is zero and otherwise keeps its own
    // low word, so -1 gives 0xFFFF. Only the middle case clears all of d0; the others keep its
    // high word.
    if (rd16(ctx, RAM_COINS_FIRST) == 0) tq_set_low_word(&regs->d[0], needed < 0 ? 0x00FF : 0);
    else if (needed == 0) regs->d[0] = 0;
    else tq_set_low_word(&regs->d[0], uint32_t(needed));
    return 0;
}

// Subtracts one in 16 bits without testing for zero, so having a credit is a precondition.
int Fn_001034(native_ctx_t* ctx, native_regs_t*) {
    wr16(ctx, RAM_CREDITS, uint16_t(rd16(ctx, RAM_CREDITS) - 1));
    return 0;
}

TQ_WRAP_FN(000DFA)
TQ_WRAP_FN(000E00)
TQ_WRAP_FN(000ECA)
TQ_WRAP_FN(000F04)
TQ_WRAP_FN(000F1C)
TQ_WRAP_FN(000FA8)
TQ_WRAP_FN(001016)
TQ_WRAP_FN(001034)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(000DFA), TQ_ROW_FN(000E00), TQ_ROW_FN(000ECA), TQ_ROW_FN(000F04),
    TQ_ROW_FN(000F1C), TQ_ROW_FN(000FA8), TQ_ROW_FN(001016), TQ_ROW_FN(001034),
};
}  // namespace

const tq_native_group_t tq_rows_coins = {"coins", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
