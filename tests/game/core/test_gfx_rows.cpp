// The rows of the tilemap, text-layer and formatted-print routines and of the
// leaves beside them: in the program's table, as subsystem 4, with their kinds.
#include <algorithm>

#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace {

// Looks up 35 addresses that must be of the RTS kind and one that must be of the PC kind in the
// program's native table, and checks kind and subsystem number without running a routine.
constexpr uint32_t RTS_ROWS[] = {
    0x0053B2, 0x0054E8, 0x005576, 0x0055C8, 0x005666, 0x00571A, 0x005794, 0x0057DA, 0x005880,
    0x0058AE, 0x005956, 0x005A12, 0x005A3A, 0x005A5E, 0x005A86, 0x005AB6, 0x005B0C, 0x005C62,
    0x0C660A, 0x0CEC40, 0x13CAAE, 0x13D11E, 0x13D7A0, 0x13D94C, 0x13E994, 0x13E9B0, 0x16A2F6,
    0x16AB58, 0x16AB5C, 0x16AB62, 0x16AB6A, 0x1766B6, 0x1766BE, 0x1766DA, 0x1766EE,
};
constexpr uint32_t FORMATTER_TAIL = 0x006020;

TEST(GfxRows, AllThirtySixAreSubsystemFourRows) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    auto find = [&](uint32_t addr) {
        return std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
    };
    for (uint32_t addr : RTS_ROWS) {
        const auto it = find(addr);
        // ASSERT ends the test here, since the next lines dereference the iterator.
        ASSERT_NE(it, t->rows.end()) << tq_test::hex(addr);
        EXPECT_EQ(it->kind, NATIVE_KIND_RTS) << tq_test::hex(addr);
        // Subsystem numbers sit in a list parallel to the rows, so a row's position picks its
        // number.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 4u) << tq_test::hex(addr);
    }
    const auto tail = find(FORMATTER_TAIL);
    ASSERT_NE(tail, t->rows.end());
    EXPECT_EQ(tail->kind, NATIVE_KIND_PC);
    EXPECT_EQ(t->subsystem[size_t(tail - t->rows.begin())], 4u);
}

}  // namespace
