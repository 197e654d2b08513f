// Leaves of the stage scroll code: a run-list fill, two stores and the scroll
// script's stop word.
#include "game/core/leaf.h"
#include "game/core/ram.h"
#include "native/tq_wrappers.h"

namespace {
constexpr uint32_t RUN_LIST_END = 0xFFFFFFFF;
// The largest target of a run list (a playfield map's words plus its line-RAM
// tables); a list that writes more has lost its end mark.
constexpr uint32_t RUN_FILL_CAP = 2560;
}  // namespace

// A0 destination, A1 list of {u16 value, u16 count - 1} up to 0xFFFFFFFF.
int Leaf_16A2F6(native_ctx_t* c, native_regs_t* r) {
    uint32_t words = 0;
    for (uint32_t at = r->a[1];; at += 4) {
        const uint32_t run = rd32(c, at);
        if (run == RUN_LIST_END) break;
        words += (run & 0xFFFF) + 1;
        if (words > RUN_FILL_CAP) return -1;
    }
    for (;;) {
        r->d[0] = rd32(c, r->a[1]);
        r->a[1] += 4;
        if (r->d[0] == RUN_LIST_END) return 0;
        tq_set_low_word(&r->d[7], r->d[0]);
        const uint16_t value = uint16_t(r->d[0] >> 16);
        do {
            wr16(c, r->a[0], value);
            r->a[0] += 2;
            tq_set_low_word(&r->d[7], r->d[7] - 1);
        } while ((r->d[7] & 0xFFFF) != 0xFFFF);
    }
}

void Leaf_16AB58(native_ctx_t* c, native_regs_t* r) { wr8(c, r->a[0], uint8_t(r->d[0])); }

void Leaf_16AB5C(native_ctx_t* c, native_regs_t* r) {
    wr32(c, r->a[0], r->d[0]);
    wr32(c, r->a[0] + 4, r->d[1]);
    r->a[0] += 8;
}

void Leaf_16AB62(native_ctx_t* c) { wr16(c, RAM_SCROLL_SCRIPT_STOP, 0xFFFF); }
void Leaf_16AB6A(native_ctx_t* c) { wr16(c, RAM_SCROLL_SCRIPT_STOP, 0); }
