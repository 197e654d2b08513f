// The three group spawners. They are one routine copied three times with a
// different group range; the copies also differ in which registers they leave
// holding the list cursor and the last object, which their callers rely on.
#include <array>

#include "game/objects/fn_0CEFF8.h"

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


enum class Regs { cursor_and_last, keep_d0, keep_a2_a3 };

int spawn_group(native_ctx_t* c, native_regs_t* r, uint16_t first_group, Regs form) {
    const uint32_t parent = r->a[0], state = r->a[1];
    uint16_t k = uint16_t(r->d[1] - 1);
    uint32_t p = RAM_CHILD_LIST;
    uint32_t last = r->a[3];
    // Ends at the latest when the groups are full and a spawn fails.
    for (;;) {
        const uint32_t spawned = Obj_Spawn(c, parent, state, first_group, 2, 0);
        wr32(c, p, spawned);
        p += 4;
        if (int32_t(spawned) < 0) {
            // Take back everything this call spawned, up to the failure's own
            // long written just above.
            for (uint32_t q = RAM_CHILD_LIST;; q += 4) {
                const uint32_t o = rd32(c, q);
                if (int32_t(o) < 0) break;
                Obj_Free(c, o);
            }
            r->d[0] = spawned;
            tq_set_low_word(&r->d[1], k);
            if (form == Regs::cursor_and_last) {
                r->a[2] = p;
                r->a[3] = last;
            }
            return 0;
        }
        wr8(c, spawned + OBJ_ITEM, 0);
        last = spawned;
        if (k == 0) break;
        k--;
    }
    // The last object carries the parent's item drop.
    wr8(c, last + OBJ_ITEM, rd8(c, parent + OBJ_ITEM));
    tq_set_low_word(&r->d[1], 0xFFFF);
    r->d[0] = (form == Regs::keep_d0 ? r->d[0] : last) & 0xFFFF0000u;
    if (form == Regs::cursor_and_last) {
        r->a[2] = p;
        r->a[3] = last;
    }
    return 0;
}

}  // namespace

int Fn_0CEFF8(native_ctx_t* c, native_regs_t* r) { return spawn_group(c, r, 5, Regs::cursor_and_last); }
int Fn_0CF098(native_ctx_t* c, native_regs_t* r) { return spawn_group(c, r, 9, Regs::keep_d0); }
int Fn_0CF138(native_ctx_t* c, native_regs_t* r) { return spawn_group(c, r, 3, Regs::keep_a2_a3); }

TQ_WRAP_FN(0CEFF8)
TQ_WRAP_FN(0CF098)
TQ_WRAP_FN(0CF138)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0CEFF8),
    TQ_ROW_FN(0CF098),
    TQ_ROW_FN(0CF138),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0CEFF8 = {"fn_0CEFF8", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
