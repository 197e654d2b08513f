// The rows of the palette services, the movement scripts and the collision
// task in the program's table.
#include <algorithm>

#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace {

// Looks up a fixed list of addresses in the program's native table and checks how each is
// registered: its subsystem number, its kind and its description. A missing address stops the test
// at once, since the later checks need the entry found.
struct Row {
    uint32_t addr, kind;
    const char* desc;
};

// The two collision task rows are of kind PC and the others of kind RTS. A row whose kind or text
// changes in the program table must be changed here too.
constexpr Row ROWS[] = {
    {0x0014DA, NATIVE_KIND_RTS, "Fn 0x0014DA auto"},
    {0x0014E8, NATIVE_KIND_RTS, "Fn 0x0014E8 auto"},
    {0x001504, NATIVE_KIND_RTS, "Fn 0x001504 auto"},
    {0x001520, NATIVE_KIND_RTS, "Fn 0x001520 auto"},
    {0x001608, NATIVE_KIND_RTS, "Fn 0x001608 auto"},
    {0x00161E, NATIVE_KIND_RTS, "Fn 0x00161E auto"},
    {0x001660, NATIVE_KIND_RTS, "Fn 0x001660 Pal_QueueUpload"},
    {0x0016AA, NATIVE_KIND_RTS, "Fn 0x0016AA auto"},
    {0x001738, NATIVE_KIND_RTS, "Fn 0x001738 auto"},
    {0x003912, NATIVE_KIND_RTS, "Task 0x003912 Slot15 init"},
    {0x0C63E8, NATIVE_KIND_PC, "Task 0x0C63E8 Collision init"},
    {0x0C63F2, NATIVE_KIND_PC, "Task 0x0C63F2 Collision loop"},
    {0x0CF1E4, NATIVE_KIND_RTS, "ObjScript 0x0CF1E4"},
    {0x0CF4B8, NATIVE_KIND_RTS, "ObjMove 0x0CF4B8"},
    {0x146006, NATIVE_KIND_RTS, "Fn 0x146006 Stage_Fade146006"},
};

TEST(PaletteCollisionRows, AreInTheProgramTableAsSubsystemFour) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (const Row& row : ROWS) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == row.addr; });
        ASSERT_NE(it, t->rows.end()) << tq_test::hex(row.addr);
        // The subsystem numbers are in an array parallel to the rows, so the entry's position in
        // one is the index into the other.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 4u) << tq_test::hex(row.addr);
        EXPECT_EQ(it->kind, row.kind) << tq_test::hex(row.addr);
        EXPECT_STREQ(it->desc, row.desc);
    }
}

}  // namespace
