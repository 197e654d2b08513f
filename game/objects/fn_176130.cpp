// Line-table clear.
#include "game/objects/fn_176130.h"

#include <array>

#include "game/core/ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Zeroes a table with one word per line, two lines to a long, so this count must stay even: 232
// lines make 116 longs, from byte offset 460 down to 0.
constexpr int32_t VISIBLE_LINES = 232;

}  // namespace

// By longs from the top down.
int Fn_176130(native_ctx_t* c, native_regs_t* r) {
    // A0 is indexed but not moved, so the caller gets the table's start back.
    r->a[0] = tq_arg_long(c, r, 4) + rd16(c, RAM_LINE_OFFSET);
    for (int32_t i = VISIBLE_LINES / 2 - 1; i >= 0; i--) wr32(c, r->a[0] + 4 * uint32_t(i), 0);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(176130)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(176130)};

}  // namespace

const tq_native_group_t tq_rows_fn_176130 = {"fn_176130", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
