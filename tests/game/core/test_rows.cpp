// The rows of the input channels, the random numbers and the serial sound queue in the program's table.
#include <algorithm>

#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace {

constexpr uint32_t ROWS[] = {0x000910, 0x000944, 0x000978, 0x0009AC, 0x0009E0, 0x000A22, 0x000A44,
                             0x000AC6, 0x000B30, 0x000B4E, 0x000B76, 0x000B8C, 0x000BF6, 0x000C30,
                             0x000C8A, 0x000CB4, 0x001A72, 0x001A78, 0x001D8A, 0x00391A};

TEST(GameCoreRows, EveryRowIsInTheProgramTableAsSubsystemFour) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (uint32_t addr : ROWS) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << tq_test::hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 4u) << tq_test::hex(addr);
    }
}

}  // namespace
