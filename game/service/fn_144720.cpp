// Timeline table edits: insert and delete at the inspector's cursor.
#include "game/service/fn_144720.h"

#include <iterator>

#include "native/tq_wrappers.h"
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

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(144720)
TQ_WRAP_FN(14477C)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(144720), TQ_ROW_FN(14477C)};

}  // namespace

const tq_native_group_t tq_rows_fn_144720 = {"fn_144720", 13, ROWS, std::size(ROWS), nullptr, 0};
