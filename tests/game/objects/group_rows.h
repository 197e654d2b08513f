#pragma once
// Whether a routine group's rows all made it into the program's table as
// rows that return like RTS: same wrapper, the group's subsystem, and the
// verify masks of their form (register forms D0, D1, A0 and A1; object states none).
#include <algorithm>
#include <cstdint>

#include <gtest/gtest.h>

#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace tq_test {

inline testing::AssertionResult rts_group_in_program_table(const tq_native_group_t& g, uint32_t subsystem,
                                                           bool register_form) {
    const tq_native_table_t* t = tq_native_program_table();
    if (!t) return testing::AssertionFailure() << tq_native_program_table_fault();
    if (g.subsystem != subsystem) return testing::AssertionFailure() << g.name << " is in subsystem " << g.subsystem;
    const native_masks_t masks = register_form ? TQ_MASKS_ARGS : TQ_MASKS_NONE;
    for (size_t i = 0; i < g.row_count; i++) {
        const native_entry_t& row = g.rows[i];
        const auto at = std::find_if(t->rows.begin(), t->rows.end(),
                                     [&](const native_entry_t& e) { return e.addr == row.addr; });
        if (at == t->rows.end()) return testing::AssertionFailure() << hex(row.addr) << " is not in the table";
        if (at->wrapper != row.wrapper || at->kind != NATIVE_KIND_RTS ||
            t->subsystem[size_t(at - t->rows.begin())] != subsystem)
            return testing::AssertionFailure() << hex(row.addr) << " differs in the table";
        if (!std::equal(std::begin(at->mask), std::end(at->mask), std::begin(masks.m)))
            return testing::AssertionFailure() << hex(row.addr) << " has other verify masks";
    }
    return testing::AssertionSuccess();
}

}  // namespace tq_test
