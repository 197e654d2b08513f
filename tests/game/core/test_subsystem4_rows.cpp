// The game system layer's rows in the program's table.
#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace {

// Subsystem 4 is complete once every group of the layer has landed; the
// check is switched on when the last of them (animation, initialisers and
// list scripts) is merged.
TEST(Subsystem4Rows, DISABLED_EveryRowOfTheLayerIsInTheTable) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    uint32_t counts[TQ_NATIVE_SUBSYSTEMS];
    tq_native_table_counts(t, counts);
    EXPECT_EQ(counts[4], TQ_NATIVE_FULL_ROWS[4]);
    EXPECT_EQ(TQ_NATIVE_FULL_ROWS[4], 195u);
}

}  // namespace
