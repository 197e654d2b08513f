// The rows of the input channels, the random numbers and the serial sound queue in the program's table.
#include <algorithm>

#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace {

constexpr uint32_t ROWS[] = {0x001A72, 0x001D8A};

TEST(GameCoreRows, EveryRowIsInTheProgramTableAsSubsystemFour) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (uint32_t addr : ROWS) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << tq_test::hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 4u) << tq_test::hex(addr);
    }
    uint32_t counts[TQ_NATIVE_SUBSYSTEMS];
    tq_native_table_counts(t, counts);
    EXPECT_GE(counts[4], std::size(ROWS));
}

}  // namespace
