/*
 * Checks the test assembler on a good and a bad source, and holds the hand-built jump encoding to
 * the bytes that assembler gives.
 */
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

TEST(M68kAsm, JmpToEncodesWhatTheAssemblerWritesForAnAbsoluteLongJump) {
    for (const uint32_t target : {0x1D8000u, 0x00400C2Au, 0x12345678u}) {
        // The .l suffix asks for the long form; std::to_string writes the target in decimal.
        const auto as = tq_test::assemble("jmp " + std::to_string(target) + ".l");
        ASSERT_TRUE(as.ok) << as.log;
        EXPECT_EQ(tq_test::jmp_to(target), as.bytes) << target;
    }
}
