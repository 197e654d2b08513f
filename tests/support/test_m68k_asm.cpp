#include "tests/support/m68k_asm.h"

#include <gtest/gtest.h>

TEST(M68kAsm, AssemblesFlatBinaryAndReportsErrors) {
    auto ok = tq_test::assemble("moveq #1,%d0\n rts");
    ASSERT_TRUE(ok.ok) << ok.log;
    EXPECT_EQ(ok.bytes, (std::vector<uint8_t>{0x70, 0x01, 0x4E, 0x75}));

    auto bad = tq_test::assemble("not_an_instruction %d9");
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.log.empty());
}
