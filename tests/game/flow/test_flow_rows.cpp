// The background routine groups' rows in the program's table.
#include <algorithm>

#include "game/flow/bg_dispatch.h"
#include "game/flow/bg_floor.h"
#include "game/flow/bg_middle.h"
#include "game/flow/bg_palette.h"
#include "game/flow/line_attr.h"
#include "game/flow/linefx_176390.h"
#include "game/objects/fn_176130.h"
#include "tests/support/game_kit.h"

namespace {

TEST(FlowRows, BackgroundGroupsAreInTheProgramTable) {
    const tq_native_table_t* t = tq_native_program_table();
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
            const auto at = std::find_if(t->rows.begin(), t->rows.end(),
                                         [&](const native_entry_t& e) { return e.addr == row.addr; });
            ASSERT_NE(at, t->rows.end()) << tq_test::hex(row.addr);
            EXPECT_EQ(at->wrapper, row.wrapper);
            EXPECT_EQ(t->subsystem[size_t(at - t->rows.begin())], 6u);
        }
    }
    EXPECT_EQ(total, 96u);
}

}  // namespace
