// The background routine groups' rows in the program's table.
#include <algorithm>

#include "game/flow/bg_dispatch.h"
#include "game/flow/bg_floor.h"
#include "game/flow/bg_middle.h"
#include "game/flow/bg_palette.h"
#include "game/flow/line_attr.h"
#include "game/flow/linefx_176390.h"
#include "game/objects/fn_176130.h"
#include "native/tq_native_groups.h"
#include "tests/support/game_kit.h"

namespace {

TEST(FlowRows, BackgroundGroupsAreInTheProgramTable) {
    const tq_native_table_t* t = tq_native_program_table();
    // A null table makes the lookups below impossible, so the test stops here and prints the fault
    // text.
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    struct Group {
        const tq_native_group_t* g;
        size_t rows;
    } groups[] = {{&tq_rows_bg_dispatch, 4}, {&tq_rows_bg_palette, 20},  {&tq_rows_line_attr, 9},
                  {&tq_rows_linefx, 9},      {&tq_rows_fn_176130, 1},    {&tq_rows_floor_wave, 10},
                  {&tq_rows_bg_middle, 26},  {&tq_rows_rising_floor, 17}};
    size_t total = 0;
    for (const Group& g : groups) {
        SCOPED_TRACE(g.g->name);
        EXPECT_EQ(g.g->subsystem, 6u);
        EXPECT_EQ(g.g->row_count, g.rows);
        total += g.g->row_count;
        for (size_t i = 0; i < g.g->row_count; i++) {
            const native_entry_t& row = g.g->rows[i];
            // Rows are matched by address. Comparing the wrapper as well shows that the entry
            // found under that address leads to the same routine as the group's own row.
            const auto at = std::find_if(t->rows.begin(), t->rows.end(),
                                         [&](const native_entry_t& e) { return e.addr == row.addr; });
            ASSERT_NE(at, t->rows.end()) << tq_test::hex(row.addr);
            EXPECT_EQ(at->wrapper, row.wrapper);
            // The subsystem list runs parallel to the rows, so the position of the row found is
            // also its index there.
            EXPECT_EQ(t->subsystem[size_t(at - t->rows.begin())], 6u);
        }
    }
    EXPECT_EQ(total, 96u);
}

// Every group of the game flow is filed under subsystem 6, its rows too.
TEST(FlowRows, EveryFlowGroupIsOfSubsystemSix) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    // This list is kept by hand as well, so a new flow group is tested only once it is added. Row
    // counts are left out, which means that adding rows to a group needs no change here.
    const tq_native_group_t* groups[] = {
        &tq_rows_bg_dispatch, &tq_rows_bg_middle,  &tq_rows_bg_palette, &tq_rows_floor_wave, &tq_rows_fn_11A312,
        &tq_rows_fn_13CB3A,   &tq_rows_fn_13DE08,  &tq_rows_fn_13E7EE,  &tq_rows_fn_13F25C,  &tq_rows_fn_13F436,
        &tq_rows_fn_14740C,   &tq_rows_fn_164654,  &tq_rows_fn_19F270,  &tq_rows_line_attr,  &tq_rows_linefx,
        &tq_rows_obj_0BB5C2,  &tq_rows_obj_0BB692, &tq_rows_obj_0BC07E, &tq_rows_obj_0BD3A4, &tq_rows_obj_11800C,
        &tq_rows_obj_118358,  &tq_rows_obj_118CF6, &tq_rows_obj_119038, &tq_rows_obj_11967A, &tq_rows_obj_11A87E,
        &tq_rows_obj_13DE92,  &tq_rows_obj_13EF62, &tq_rows_rising_floor, &tq_rows_seg_0B8404, &tq_rows_seg_0B935A,
        &tq_rows_seg_13D69A,  &tq_rows_seg_13DAD4, &tq_rows_seg_13F5B8, &tq_rows_stage_scroll,
    };
    for (const tq_native_group_t* g : groups) {
        SCOPED_TRACE(g->name);
        EXPECT_EQ(g->subsystem, 6u);
        for (size_t i = 0; i < g->row_count; i++) {
            const native_entry_t& row = g->rows[i];
            const auto at = std::find_if(t->rows.begin(), t->rows.end(),
                                         [&](const native_entry_t& e) { return e.addr == row.addr; });
            // This must be an ASSERT: with the end iterator, the index in the next check would lie
            // past the last entry.
            ASSERT_NE(at, t->rows.end()) << tq_test::hex(row.addr);
            EXPECT_EQ(t->subsystem[size_t(at - t->rows.begin())], 6u) << tq_test::hex(row.addr);
        }
    }
}

}  // namespace
