// The 42 rows of the beams, ram and bending shots, sparks, trailing links,
// end-of-life states, trail buffers, frame sets, script-steered shots,
// level-seeking beams, charged shots and turning bombs in the program's table.
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace {

using namespace tq_test;

// The table is checked in two groups because the rows differ in two ways: object rows have a
// description starting "Obj" and an all-zero mask, register rows have "Fn ... auto" and four full
// mask words. An address moved from one array to the other therefore fails on both counts.
TEST(ProjectileFamilyRows, FortyTwoRowsOfSubsystemFiveInTheirClasses) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    const uint32_t objects[] = {
        0x0CD504, 0x0CD556, 0x0CD5EA, 0x0CD646, 0x0CD74E, 0x0CD7B8, 0x0CD956, 0x0CD9F6, 0x0CDAC8, 0x0CDC1E,
        0x0CDCA0, 0x0CDD12, 0x0CE9FC, 0x0CEAA4, 0x0CEB3E, 0x0CEB94, COLL_STATE_DYING_OFF_VORTEX, 0x0CEF4C, 0x0CEF54, 0x0D936A,
        0x0D93D4, 0x0DA0D6, 0x0DA138, 0x0DA20E, 0x0DA28C, 0x0DA64C, 0x0DA6C0, 0x0DB26C, 0x0DB2E0, 0x0DA82E,
        0x0DA8B4, 0x0DAC54, 0x0DACDC,
    };
    const uint32_t registers[] = {0x0CEEF0, 0x0CEEF8, 0x0CEF00, 0x0CEF62, 0x0CFD66,
                                  0x0D9622, 0x0D96B2, 0x0D9A24, 0x0DB896};
    // The arrays hold 33 and 9 addresses. A row added to one of them has to change this total and
    // the test's name too.
    EXPECT_EQ(std::size(objects) + std::size(registers), 42u);
    // Returns an iterator rather than the entry, because its distance from the start of rows is
    // also the index into the parallel subsystem array. A miss gives end(), which is why both
    // loops assert before they dereference it.
    const auto row_of = [&](uint32_t addr) {
        return std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
    };
    for (const uint32_t addr : objects) {
        const auto it = row_of(addr);
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(addr);
        EXPECT_EQ(std::string(it->desc), "Obj " + hex(addr));
        EXPECT_TRUE(std::all_of(std::begin(it->mask), std::end(it->mask), [](uint32_t m) { return m == 0; }));
    }
    for (const uint32_t addr : registers) {
        const auto it = row_of(addr);
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(addr);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(addr) + " auto");
        // Mask words 0, 1, 8 and 9 must have all 32 bits set and the others none, so a partly
        // filled word fails as well.
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++)
            EXPECT_EQ(it->mask[m], (m == 0 || m == 1 || m == 8 || m == 9) ? 0xFFFFFFFFu : 0u) << hex(addr) << " mask " << m;
    }
}

}  // namespace
