// The game system layer's rows in the program's table.
#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace {

// Every routine group of the game system layer is in the table.
TEST(Subsystem4Rows, EveryRowOfTheLayerIsInTheTable) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    uint32_t counts[TQ_NATIVE_SUBSYSTEMS];
    tq_native_table_counts(t, counts);
    EXPECT_EQ(counts[4], TQ_NATIVE_FULL_ROWS[4]);
    EXPECT_EQ(TQ_NATIVE_FULL_ROWS[4], 195u);
}

}  // namespace
