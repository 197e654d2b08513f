/*
 * Steps one object by reading the state long in its RAM record, checking that the native table has
 * a row for it and calling that row, so each frame continues from what the last one left in RAM.
 */
#include "tests/support/obj_lifecycle.h"

#include <algorithm>

namespace tq_test {

namespace {

bool has_row(uint32_t addr) {
    const tq_native_table_t* t = tq_native_program_table();
    if (!t) return false;
    return std::any_of(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
}

// The offset into the pool splits into a group and a record within it; the range test comes first,
// so obj_is_free is not asked about a group past the last.
bool freed(const HandMachine& hm, uint32_t obj) {
    const uint32_t off = obj - OBJ_POOL;
    const uint32_t group = off / (OBJ_SLOTS * OBJ_SIZE), slot = off % (OBJ_SLOTS * OBJ_SIZE) / OBJ_SIZE;
    return group < OBJ_GROUPS && obj_is_free(hm, group, slot);
}

}  // namespace

std::vector<uint32_t> Lifecycle::states() const {
    std::vector<uint32_t> out;
    for (const LifecycleFrame& f : frames) out.push_back(f.state);
    return out;
}

Lifecycle run_obj_lifecycle(const HandMachine& hm, const RowCaller& call, uint32_t obj, uint32_t max_frames,
                            native_regs_t regs) {
    Lifecycle out;
    regs.a[0] = obj;
    for (uint32_t n = 0; n < max_frames; n++) {
        const uint32_t state = hm.ram32(obj);
        out.last_state = state;
        if (!has_row(state)) {
            out.end = LifecycleEnd::no_row;
            return out;
        }
        // Braced initialisers run left to right, so the snapshot is taken after the call.
        LifecycleFrame f{state, call(state, regs), GameObj::at(hm, obj)};
        // Taken before f is moved from.
        const bool declined = f.result.declined();
        out.frames.push_back(std::move(f));
        out.last_state = hm.ram32(obj);
        if (declined) {
            out.end = LifecycleEnd::declined;
            return out;
        }
        if (freed(hm, obj)) {
            out.end = LifecycleEnd::freed;
            return out;
        }
    }
    out.end = LifecycleEnd::frame_cap;
    return out;
}

}  // namespace tq_test
