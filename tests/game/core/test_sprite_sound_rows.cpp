// The sprite list and sound message rows in the program's table.
#include <algorithm>
#include <cstring>

#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"

namespace {

struct Row {
    uint32_t addr;
    const char* desc;
};

// Each description is compared in full, so renaming a routine in the program's table means making
// the same edit here.
constexpr Row ROWS[] = {
    {0x001070, "Fn 0x001070 auto"},
    {0x001100, "Fn 0x001100 auto"},
    {0x00117E, "Fn 0x00117E Sprite_ClearAll"},
    {0x001232, "Fn 0x001232 Video_SetSpriteScroll"},
    {0x001262, "Fn 0x001262 auto"},
    {0x001282, "Fn 0x001282 Obj_DrawSprite"},
    {0x001410, "Fn 0x001410 Obj_DrawSpriteSub"},
    {0x00144A, "Fn 0x00144A auto"},
    {0x001C90, "Fn 0x001C90 Video_UploadScroll_Regs"},
    {0x003960, "Fn 0x003960 auto"},
    {0x003998, "Fn 0x003998 auto"},
    {0x0039B8, "Fn 0x0039B8 auto"},
    {0x0039D8, "Fn 0x0039D8 Sound_PlayCmd"},
    {0x003B4E, "Fn 0x003B4E auto"},
    {0x003B66, "Fn 0x003B66 auto"},
    {0x003C12, "Fn 0x003C12 auto"},
    {0x003C24, "Fn 0x003C24 auto"},
    {0x003CBA, "Fn 0x003CBA auto"},
    {0x003CE0, "Fn 0x003CE0 volume cmd"},
    {0x003D54, "Fn 0x003D54 auto"},
    {0x003DB0, "Fn 0x003DB0 auto"},
    {0x003E00, "Fn 0x003E00 auto"},
    {0x003E5E, "Fn 0x003E5E auto"},
    {0x003EBC, "Fn 0x003EBC auto"},
    {0x003F1E, "Fn 0x003F1E auto"},
    {0x003F80, "Fn 0x003F80 auto"},
    {0x003FD8, "Fn 0x003FD8 auto"},
    {0x004030, "Fn 0x004030 auto"},
    {0x004088, "Fn 0x004088 auto"},
};

TEST(SpriteSoundRows, AllTwentyNineAreSubsystemFourRowsReturningLikeRts) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    // Adding or dropping a row stops the build until this count is changed too.
    static_assert(std::size(ROWS) == 29);
    for (const Row& row : ROWS) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == row.addr; });
        // This has to end the test on failure, since the lines below dereference the iterator;
        // rows after a missing one are then not checked.
        ASSERT_NE(it, t->rows.end()) << tq_test::hex(row.addr);
        // The subsystem numbers sit in an array parallel to the rows, so the iterator's distance
        // from the start is the index: a row found at position 40 is checked against
        // subsystem[40].
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 4u) << tq_test::hex(row.addr);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << tq_test::hex(row.addr);
        // Compares the characters; a plain equality check on two char pointers would compare
        // addresses.
        EXPECT_STREQ(it->desc, row.desc);
    }
}

}  // namespace
