// Timeline table edits: insert and delete at the inspector's cursor, and the sort.
#include "game/service/fn_144720.h"

#include <array>

#include "native/tq_wrappers.h"
#include "game/flow/stage_timeline.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t EVENT_X = 2, EVENT_Y = 4, EVENT_ITEM = 6;
constexpr uint16_t END_OF_LIST = 0x8000;
// An inserted event spawns mid-screen with no item and kind 0.
constexpr uint16_t NEW_X = 160, NEW_Y = 128;
// The table is full once its end marker's next event would pass the sentinel's.
constexpr uint32_t LAST_FREE_BYTE = DEV_SENTINEL - 1;

bool is_end(native_ctx_t* c, uint32_t event) { return rd16(c, event + EVENT_ITEM) & END_OF_LIST; }

void copy_event(native_ctx_t* c, uint32_t from, uint32_t to) {
    wr32(c, to, rd32(c, from));
    wr32(c, to + 4, rd32(c, from + 4));
}

}  // namespace

uint32_t Dev_FindEndMarker(native_ctx_t* c, uint32_t from) {
    for (uint32_t e = from;; e += DEV_EVENT_SIZE) {
        if (is_end(c, e)) return e;
        if (e >= DEV_SENTINEL) return 0;
    }
}

int Fn_144720(native_ctx_t* c, native_regs_t* r) {
    const uint32_t cursor = rd32(c, DEV_TIMELINE_CURSOR);
    const uint32_t end = Dev_FindEndMarker(c, cursor);
    if (end == 0) return -1;
    const uint32_t after = end + DEV_EVENT_SIZE;
    if (after > LAST_FREE_BYTE) {
        r->a[0] = after;
        return 0;
    }
    for (uint32_t e = end;; e -= DEV_EVENT_SIZE) {
        copy_event(c, e, e + DEV_EVENT_SIZE);
        if (e <= cursor) break;
    }
    wr16(c, cursor + EVENT_X, NEW_X);
    wr16(c, cursor + EVENT_Y, NEW_Y);
    wr16(c, cursor + EVENT_ITEM, 0);
    r->a[0] = cursor;
    return 0;
}

int Fn_14477C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t cursor = rd32(c, DEV_TIMELINE_CURSOR);
    const uint32_t end = Dev_FindEndMarker(c, cursor);
    if (end == 0) return -1;
    // Each event takes the one after it; the marker's old slot keeps its copy.
    uint32_t e = cursor;
    for (; e < end; e += DEV_EVENT_SIZE) copy_event(c, e + DEV_EVENT_SIZE, e);
    r->a[0] = e == cursor ? cursor : end - DEV_EVENT_SIZE;
    return 0;
}

int Fn_1447AC(native_ctx_t* c, native_regs_t* r) {
    // An insertion sort, stable: an event moves down only past later times.
    // The end marker is compared like any event, so a marker earlier than the
    // event before it is sorted down and the walk runs on to the next word
    // with bit 15 set; past the sentinel it has lost its end.
    uint32_t a = TL_RAM_EVENTS;
    bool compared = false;
    uint16_t when = 0;
    while (!is_end(c, a)) {
        if (a >= DEV_SENTINEL) return -1;
        const uint32_t e = a + DEV_EVENT_SIZE;
        when = rd16(c, e);
        compared = true;
        if (int16_t(when) < s16at(c, a)) {
            uint32_t p = a;
            while (p > TL_RAM_EVENTS && int16_t(when) < s16at(c, p - DEV_EVENT_SIZE)) p -= DEV_EVENT_SIZE;
            const uint32_t saved_head = rd32(c, e), saved_tail = rd32(c, e + 4);
            for (uint32_t q = a;; q -= DEV_EVENT_SIZE) {
                copy_event(c, q, q + DEV_EVENT_SIZE);
                if (q <= p) break;
            }
            wr32(c, p, saved_head);
            wr32(c, p + 4, saved_tail);
            r->a[1] = p;
            r->a[2] = p + DEV_EVENT_SIZE;
        }
        a = e;
    }
    if (compared) tq_set_low_word(&r->d[0], when);
    r->a[0] = a;
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(144720)
TQ_WRAP_FN(14477C)
TQ_WRAP_FN(1447AC)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(144720), TQ_ROW_FN(14477C), TQ_ROW_FN(1447AC)};

}  // namespace

const tq_native_group_t tq_rows_fn_144720 = {"fn_144720", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};
