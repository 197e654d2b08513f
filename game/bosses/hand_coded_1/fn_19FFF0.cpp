// Held-button value adjust.
#include "game/bosses/hand_coded_1/fn_19FFF0.h"

#include <array>

#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint16_t BUTTON_LEFT = 0x04, BUTTON_RIGHT = 0x08;  // active low
// A press steps at once, then the value rests while the counter runs up to
// this, then steps once a call...
constexpr int16_t REST_CALLS = 20;
// ...until the counter reaches this, from where it makes ten steps a call.
constexpr int16_t FAST_AFTER = 120;
constexpr int FAST_STEPS = 10;

int16_t clamp(int16_t v, int16_t lo, int16_t hi) {
    if (v > hi) v = hi;
    if (v < lo) v = lo;
    return v;
}

}  // namespace

int Fn_19FFF0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t s = r->a[7];
    // movem.l d3-d5,-(a7): D3 lowest.
    wr32(c, s - 4, r->d[5]);
    wr32(c, s - 8, r->d[4]);
    wr32(c, s - 12, r->d[3]);
    r->a[0] = RAM_HOLD_REPEAT;
    const uint16_t buttons = tq_arg_word(c, r, 4);
    int16_t value = int16_t(tq_arg_word(c, r, 6));
    const int16_t lo = int16_t(tq_arg_word(c, r, 8)), hi = int16_t(tq_arg_word(c, r, 10));
    const int16_t step = int16_t(tq_arg_word(c, r, 12));
    if ((buttons & (BUTTON_LEFT | BUTTON_RIGHT)) == (BUTTON_LEFT | BUTTON_RIGHT)) {
        wr16(c, RAM_HOLD_REPEAT, 0);
    } else {
        const int16_t held = s16at(c, RAM_HOLD_REPEAT);
        if (held != 0 && held <= REST_CALLS) {
            wr16(c, RAM_HOLD_REPEAT, uint16_t(held + 1));
        } else {
            const int steps = held >= FAST_AFTER ? FAST_STEPS : 1;
            // Right wins when both are held.
            const int16_t delta = (buttons & BUTTON_RIGHT) == 0 ? step : int16_t(-step);
            for (int i = 0; i < steps; i++) value = clamp(int16_t(value + delta), lo, hi);
            if (held < FAST_AFTER) wr16(c, RAM_HOLD_REPEAT, uint16_t(held + 1));
        }
    }
    tq_set_low_word(&r->d[0], uint16_t(value));
    tq_set_low_word(&r->d[1], uint16_t(value));
    r->d[3] = rd32(c, s - 12);
    r->d[4] = rd32(c, s - 8);
    r->d[5] = rd32(c, s - 4);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(19FFF0)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19FFF0)};

}  // namespace

const tq_native_group_t tq_rows_fn_19FFF0 = {"fn_19FFF0", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};
