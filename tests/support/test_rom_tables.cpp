// The ROM table builders: each formula table read back the way the game
// indexes it gives the value it stands for.
#include "tests/support/rom_tables.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using namespace tq_test;

constexpr double PI = std::numbers::pi;

// ROM words are big-endian, so the byte at the lower address is the high half.
int16_t rom_s16(const HandMachine& hm, uint32_t a) { return int16_t(hm.rom[a] << 8 | hm.rom[a + 1]); }
uint16_t rom_u16(const HandMachine& hm, uint32_t a) { return uint16_t(hm.rom[a] << 8 | hm.rom[a + 1]); }
int32_t rom_s32(const HandMachine& hm, uint32_t a) { return int32_t(uint32_t(rom_u16(hm, a)) << 16 | rom_u16(hm, a + 2)); }

class RomTables : public testing::Test {
protected:
    HandMachine hm;
    // Every test in this fixture reads tables built here, so none has to set up ROM itself.
    RomTables() { rom_geometry(hm); }

    // Quadrant lookup as the direction routines do it, on vectors below 64.
    uint32_t lookup(uint32_t table, uint32_t bases, int dx, int dy, bool degrees) const {
        const uint32_t ax = std::abs(dx), ay = std::abs(dy);
        // Bit 0 of the quadrant is set for a negative dx, bit 1 for a negative dy.
        const uint32_t q = (dx < 0 ? 1 : 0) + (dy < 0 ? 2 : 0);
        // Which axis picks the row alternates by quadrant, and the degree tables use the opposite
        // choice. For bytes, (3, 4) reads entry 4 * 64 + 3 = 259, while (-3, 4) reads 3 * 64 + 4 =
        // 196.
        const bool dy_row = degrees ? (q == 1 || q == 2) : (q == 0 || q == 3);
        const uint32_t index = dy_row ? ay * 64 + ax : ax * 64 + ay;
        return rom_u16(hm, bases + 2 * q) + hm.rom[table + index];
    }
};

TEST_F(RomTables, SineAndCosineByByteAngle) {
    EXPECT_EQ(rom_s16(hm, ROM_SINE), 0);
    // A turn is 256 steps of one word each, so entry 64 is a right angle, and 16384 stands for
    // 1.0.
    EXPECT_EQ(rom_s16(hm, ROM_SINE + 2 * 64), 16384);
    EXPECT_EQ(rom_s16(hm, ROM_SINE + 2 * 128), 0);
    EXPECT_EQ(rom_s16(hm, ROM_SINE + 2 * 192), -16384);
    EXPECT_EQ(rom_s16(hm, ROM_SINE + 2 * 32), 11585);
    // Cosine is sine 64 entries on: entry 255 is sine 319, which wraps to 63.
    EXPECT_EQ(rom_s16(hm, 0x027EC0 + 2 * 255), rom_s16(hm, ROM_SINE + 2 * 63)) << "COS[255] from the 64 extra entries";
}

TEST_F(RomTables, ArctangentTablesGiveTheDirectionInEveryQuadrant) {
    for (int dy = -63; dy <= 63; dy += 7) {
        // Steps of 5 from -63 pass from -3 to 2, so dx is never 0 here; the zero vector is checked
        // after the loops.
        for (int dx = -63; dx <= 63; dx += 5) {
            SCOPED_TRACE(std::to_string(dx) + ", " + std::to_string(dy));
            // atan2 gives negative angles below the axis; a full turn brings them into 0 to 2 *
            // PI.
            const double rad = std::atan2(dy, dx) + (dy < 0 ? 2 * PI : 0);
            const double want_byte = rad * 128 / PI, want_deg = rad * 180 / PI;
            // Whole steps can be half a step off the true angle, hence 0.51. The mask wraps a sum
            // of base and entry that reaches 256.
            EXPECT_NEAR(double(lookup(ROM_ATAN_TABLE, ROM_ATAN_BASE, dx, dy, false) & 0xFF),
                        std::fmod(want_byte, 256), 0.51);
            EXPECT_NEAR(double(lookup(ROM_ATAN_DEG, ROM_ATAN_DEG_BASE, dx, dy, true) % 360), std::fmod(want_deg, 360),
                        0.51);
        }
    }
    EXPECT_EQ(lookup(ROM_ATAN_TABLE, ROM_ATAN_BASE, 0, 0, false), 0u);
}

TEST_F(RomTables, RootsGiveTheLengthAtEveryScale) {
    const int vectors[][2] = {{3, 4}, {10, 15}, {100, 0}, {300, 400}, {5000, 12000}, {-30000, 20000}};
    for (const auto& v : vectors) {
        SCOPED_TRACE(std::to_string(v[0]) + ", " + std::to_string(v[1]));
        // The sum is doubled after the cast because the largest vector gives 2,600,000,000, too
        // big for a signed int.
        const uint32_t e = uint32_t(v[0] * v[0] + v[1] * v[1]) * 2;
        // Entry t holds sqrt(t / 2) * 4096. Dropping 8 bits of e divides the root by 16, so r
        // grows by 4 to make up for it. For (3, 4), e = 50 and the entry is 20480; shifted left 4
        // and right 16 it gives 5.
        uint32_t t = e >> 24, r = 16;
        if (e <= 510) t = e, r = 4;
        else if (e < 0x20000) t = e >> 8, r = 8;
        else if (e < 0x2000000) t = e >> 16, r = 12;
        const uint32_t length = (uint32_t(rom_u16(hm, ROM_SQRT_TABLE + 2 * t)) << r) >> 16;
        const double want = std::hypot(v[0], v[1]);
        // The bits dropped from e make the result fall short: (300, 400) reads entry 7 and gives
        // 478 for 500.
        EXPECT_NEAR(length, want, want / 16 + 1);
    }
    EXPECT_EQ(rom_u16(hm, ROM_SQRT_TABLE + 2 * 8), 8192) << "sqrt(4) x 4096";
}

TEST_F(RomTables, DirectionComponentsForOneAndFiftyUnits) {
    // Components are 16.16 fixed point, one long per degree, so 0x10000 is one unit.
    EXPECT_EQ(rom_s32(hm, MOVE_DIR_X1), 0x10000);
    EXPECT_EQ(rom_s32(hm, MOVE_DIR_X50), 50 * 0x10000);
    EXPECT_EQ(rom_s32(hm, 0x0D2044), 0) << "Y[0], 90 entries on";
    EXPECT_EQ(rom_s32(hm, 0x0D27A4 + 4 * 90), -50 * 0x10000) << "Y50[90]";
    EXPECT_EQ(rom_s32(hm, MOVE_DIR_X1 + 4 * 180), -0x10000);
}

TEST(RomIndexTables, ValuesRevealTheirTableAndIndexAndTellSwappedIndicesApart) {
    HandMachine hm;
    rom_index_words(hm, 0x179530, 16, 3);
    // The top four bits name the table and the low twelve the index: table 3, entry 15.
    EXPECT_EQ(rom_u16(hm, 0x179530 + 2 * 15), 0x300F);
    EXPECT_EQ(index_word(1, 4095), 0x1FFF);
    for (uint32_t r = 0; r < 64; r++) {
        for (uint32_t c = 0; c < 64; c++) {
            // Equal indices are skipped, since swapping them changes nothing.
            if (r != c) {
                ASSERT_NE(asym_byte(r, c), asym_byte(c, r)) << r << ", " << c;
            }
        }
    }
    rom_bytes(hm, 0x0D0D42, 4, [](uint32_t i) { return uint8_t(0xA0 + i); });
    EXPECT_EQ(hm.rom[0x0D0D45], 0xA3);
    rom_longs(hm, 0x0D0000, 2, [](uint32_t i) { return 0x01020304u * (i + 1); });
    // The second long, four bytes on, is twice the first; its four different bytes would expose a
    // wrong byte order.
    EXPECT_EQ(rom_s32(hm, 0x0D0004), 0x02040608);
}

}  // namespace
