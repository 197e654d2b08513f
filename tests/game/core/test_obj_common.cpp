// Geometry, random numbers and aiming. These routines have no rows of their
// own; object routines call them directly, and so do these tests, on fabricated
// ROM tables whose every entry differs, so a wrong index or quadrant shows.
#include <algorithm>
#include <cstring>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_shared.h"
#include "native/tq_game_ram.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using tq_test::GameObj;
using tq_test::GameTest;
using tq_test::hex;
using tq_test::PlayerRec;

constexpr uint32_t OBJ = tq_test::obj_addr(3, 0);
constexpr uint32_t PARENT = tq_test::obj_addr(3, 1);
constexpr uint32_t OBJ_B = tq_test::obj_addr(3, 2);

int16_t sine_at(uint32_t i) { return int16_t(i * 211 - 20000); }       // 320 entries
uint8_t atan_byte(uint32_t i) { return uint8_t(i * 7 + (i >> 6) * 3); }   // 64 x 64
uint8_t degree_byte(uint32_t i) { return uint8_t((i * 5 + (i >> 6)) % 88); }  // base + byte stays below 360
uint16_t root_at(uint32_t t) { return uint16_t(0x0100 + t * 37); }
constexpr uint16_t BYTE_BASE[4] = {0x1100, 0x2241, 0x33C3, 0x4482};  // by quadrant: +,+ / -,+ / +,- / -,-
constexpr uint16_t DEGREE_BASE[4] = {3, 91, 271, 182};
constexpr uint16_t RAND_MASKS[16] = {0xFFFF, 0x7FFF, 0x3FFF, 0x1FFF, 0x0FFF, 0x07FF, 0x03FF, 0x01FF,
                                     0x00FF, 0x007F, 0x003F, 0x001F, 0x000F, 0x0007, 0x0003, 0x0001};
int16_t fire_chance_at(uint32_t i) { return int16_t(i * 9 - 100); }

class Geometry : public GameTest {
protected:
    Geometry() {
        using namespace tq_test;
        rom_words(hm, ROM_SINE, SIN_ENTRIES, [](uint32_t i) { return uint16_t(sine_at(i)); });
        rom_bytes(hm, ROM_ATAN_TABLE, 64 * 64, atan_byte);
        rom_bytes(hm, ROM_ATAN_DEG, 64 * 64, degree_byte);
        rom_words(hm, ROM_ATAN_BASE, 4, [](uint32_t q) { return BYTE_BASE[q]; });
        rom_words(hm, ROM_ATAN_DEG_BASE, 4, [](uint32_t q) { return DEGREE_BASE[q]; });
        rom_words(hm, ROM_SQRT_TABLE, ROOT_ENTRIES, root_at);
        rom_words(hm, 0x179530, 16, [](uint32_t j) { return RAND_MASKS[j]; });
        rom_words(hm, 0x0D0D42, 32, [](uint32_t i) { return uint16_t(fire_chance_at(i)); });
        // The twin aim routine's table must never be read.
        rom_words(hm, 0x0D0D02, 32, [](uint32_t) { return uint16_t(0x7FFF); });
    }

    uint32_t byte_angle(uint32_t quadrant, uint32_t index) const {
        return (BYTE_BASE[quadrant] + atan_byte(index)) & 0xFF;
    }
    uint32_t degrees(uint32_t quadrant, uint32_t index) const { return DEGREE_BASE[quadrant] + degree_byte(index); }

    std::vector<uint8_t> wram() const { return {hm.m->wram, hm.m->wram + sizeof hm.m->wram}; }
};

struct AngleCase {
    int16_t dx, dy;
    uint32_t quadrant;
    uint32_t index;  // into the 64 x 64 table after scaling
};

TEST_F(Geometry, ByteAngleFoldsTheQuadrantAndScalesTheLargerMagnitudeBelow64) {
    const AngleCase cases[] = {
        {0, 0, 0, 0},
        {-1, 0, 1, 64},                // |dx| x 64 + |dy| when the signs differ
        {70, 10, 0, 5 * 64 + 35},      // shifted by 1
        {64, 0, 0, 32},
        {63, 63, 0, 63 * 64 + 63},     // not shifted
        {5, -3, 2, 5 * 64 + 3},
        {-3, -5, 3, 5 * 64 + 3},
        {-20000, 700, 1, 39 * 64 + 1},  // bit 14: shifted by 9
        {-32768, 5, 1, 32 * 64 + 0},    // 32768 shifts by 10
    };
    for (const AngleCase& k : cases) {
        const uint32_t want = byte_angle(k.quadrant, k.index);
        EXPECT_EQ(Obj_Atan2(&ctx, k.dx, k.dy), want) << k.dx << "," << k.dy;
        EXPECT_EQ(Obj_AtanByte(&ctx, k.dx, k.dy), want);
        EXPECT_EQ(Polar_Angle256(&ctx, k.dx, k.dy), want);
    }
}

TEST_F(Geometry, DegreeAngleUsesItsOwnTableLayoutAndNeverGives360) {
    const AngleCase cases[] = {
        {0, 0, 0, 0},
        {10, 3, 0, 10 * 64 + 3},        // |dx| x 64 + |dy| when the signs agree
        {-10, 3, 1, 3 * 64 + 10},
        {10, -3, 2, 3 * 64 + 10},
        {-10, -3, 3, 10 * 64 + 3},
        {-32768, -32768, 3, 32 * 64 + 32},
        {100, 6, 0, 50 * 64 + 3},
    };
    for (const AngleCase& k : cases) {
        EXPECT_EQ(Angle360(&ctx, k.dx, k.dy), degrees(k.quadrant, k.index)) << k.dx << "," << k.dy;
        EXPECT_EQ(Obj_Atan256(&ctx, k.dy, k.dx), degrees(k.quadrant, k.index));
    }
    hm.poke_rom8(0x0D0EBC + 3 * 64 + 10, uint8_t(360 - DEGREE_BASE[2]));
    EXPECT_EQ(Angle360(&ctx, 10, -3), 0u);
    hm.poke_rom8(0x0D0EBC + 3 * 64 + 10, uint8_t(359 - DEGREE_BASE[2]));
    EXPECT_EQ(Angle360(&ctx, 10, -3), 359u);
}

TEST_F(Geometry, DistanceReadsTheRootTableAtFourScales) {
    struct Case {
        int16_t dx, dy;
        uint32_t t, scale;
    } cases[] = {
        {3, 4, 50, 4},
        {-15, 6, 522 >> 8, 8},                 // e = 522 is past the first range
        {255, -5, 130100 >> 8, 8},
        {300, 0, 180000 >> 16, 12},
        {-4000, 3000, 50000000u >> 24, 16},
        {30000, 30000, 3600000000u >> 24, 16},  // e above 2^31 still compares unsigned
    };
    for (const Case& k : cases) {
        uint32_t scale = 0;
        const uint32_t want = (uint32_t(root_at(k.t)) << k.scale) >> 16;
        EXPECT_EQ(Obj_DistScaled(&ctx, k.dx, k.dy, &scale), want) << k.dx << "," << k.dy;
        EXPECT_EQ(scale, k.scale);
        EXPECT_EQ(Obj_Distance(&ctx, k.dx, k.dy), want);
    }
}

TEST_F(Geometry, RangedRandomMasksBySizeFoldsAboveRangeSignsByBit24AndAlwaysSteps) {
    struct Case {
        uint32_t seed;
        uint16_t m;
        int16_t signed_result;
        uint16_t unsigned_result;
    } cases[] = {
        {0x12345678, 100, 52, 52},          // mask 0x7F of 0x1234
        {0x13FF0000, 100, -27, 27},         // 127 is above the range: 127 - 100
        {0x00FE0000, 0x00F0, 0x00FE - 0xF0, 0x00FE - 0xF0},
        {0x00001234, 0, 0, 0},              // no draw, but the seed steps
        {0x40001234, 0x8000, int16_t(0xC000), 0xC000},  // 0x4000 > -32768 as words: folds
        {0x01010007, 1, -1, 1},
    };
    for (const Case& k : cases) {
        const uint32_t stepped = k.seed * 5 - 1;
        const uint32_t want_seed = stepped << 16 | stepped >> 16;
        hm.put32(SB_RNG2_SEED, k.seed);
        EXPECT_EQ(Obj_RandRange(&ctx, k.m), k.signed_result) << hex(k.seed) << " m " << k.m;
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), want_seed);
        hm.put32(SB_RNG2_SEED, k.seed);
        EXPECT_EQ(Obj_RandRangeU(&ctx, k.m), k.unsigned_result);
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), want_seed);
    }
}

TEST_F(Geometry, RandomByteKeepsTheProductsHighWord) {
    hm.put16(RAM_RNG3_SEED, 0xFFFF);
    EXPECT_EQ(Rng_Mix1D60(&ctx), 0x000400FFu);  // 0xFFFF x 5 + 1 = 0x4FFFC
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0xFFFC);
    EXPECT_EQ(Obj_Next4Way(&ctx), 0x000400FFu);  // 0xFFFC x 5 + 1 = 0x4FFED
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0xFFED);
    hm.put16(RAM_RNG3_SEED, 0x0100);
    EXPECT_EQ(Rng_Mix1D60(&ctx), 0x00000005u);
}

TEST_F(Geometry, EachGeneratorStepsOnlyItsOwnSeed) {
    // Work-RAM addresses whose bytes differ between two snapshots.
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < a.size(); i++)
            if (a[i] != b[i]) out.push_back(0x400000 + i);
        return out;
    };
    hm.put32(RAM_RNG_SEED, 0x11111111);  // the main generator's seed
    hm.put32(SB_RNG2_SEED, 0x22222222);
    hm.put16(RAM_RNG3_SEED, 0x3333);
    std::vector<uint8_t> before = wram();
    Obj_RandRange(&ctx, 77);
    Obj_RandRangeU(&ctx, 77);
    EXPECT_EQ(differing(before, wram()),
              (std::vector<uint32_t>{SB_RNG2_SEED, SB_RNG2_SEED + 1, SB_RNG2_SEED + 2, SB_RNG2_SEED + 3}));
    before = wram();
    Rng_Mix1D60(&ctx);
    EXPECT_EQ(differing(before, wram()), (std::vector<uint32_t>{RAM_RNG3_SEED, RAM_RNG3_SEED + 1}));
}

TEST_F(Geometry, FireChanceIsIndexedByRankOverEight) {
    hm.put8(RAM_RANK_BYTE, 0x47);
    hm.put8(RAM_RANK_BYTE - 1, 0xFF);  // the rank's high byte is not read
    EXPECT_EQ(Diff_FireChance(&ctx), uint16_t(fire_chance_at(8)));
}

// ---- aiming ----------------------------------------------------------------------

constexpr uint32_t FIRE_POINT = 0x0E0000;
constexpr uint32_t PARAMS = 0x0E1000;

struct Player {
    int16_t lives;  // negative: not in play
    int16_t x, y;
};

class Aim : public Geometry {
protected:
    Aim() {
        hm.poke_rom16(FIRE_POINT, uint16_t(-6));
        hm.poke_rom16(FIRE_POINT + 2, 9);
        shooter(150, 100);  // fire point at (144, 109)
        params(40, 200, 0, 359, 0);
        hm.put16(RAM_RNG3_SEED, 0x1234);
        hm.put8(RAM_RANK_BYTE, 0x20);  // fire chance entry 4
    }

    void shooter(int16_t x, int16_t y) {
        tq_test::put_obj(hm, 3, 0, GameObj{}.pixel_x(x).pixel_y(y).fire_point(FIRE_POINT).aux(0x5A).speed(0x7777));
    }
    void params(uint16_t min, uint16_t max, uint16_t arc_start, uint16_t arc_end, int16_t bias) {
        hm.poke_rom16(PARAMS + 8, min);
        hm.poke_rom16(PARAMS + 10, max);
        hm.poke_rom16(PARAMS + 12, arc_start);
        hm.poke_rom16(PARAMS + 14, arc_end);
        hm.poke_rom16(PARAMS + 16, uint16_t(bias));
        hm.poke_rom16(PARAMS + 18, 0xA3C7);  // fire value: its low byte is written
    }
    void players(Player p1, Player p2) {
        tq_test::put_player(hm, 0, PlayerRec{}.lives(p1.lives).pixel_x(p1.x).pixel_y(p1.y));
        tq_test::put_player(hm, 1, PlayerRec{}.lives(p2.lives).pixel_x(p2.x).pixel_y(p2.y));
    }
    GameObj shooter_now() const { return GameObj::at(hm, OBJ); }
    // The vector the routine measures to a player at (px, py).
    uint32_t angle_to(int16_t px, int16_t py) { return Angle360(&ctx, int16_t(144 - (px + 23)), int16_t(109 - (py + 15))); }
};

TEST_F(Aim, ChoosesThePlayerInRangeAndArcWithTheSmallerReach) {
    struct Case {
        const char* what;
        Player p1, p2;
        int chosen;  // 0 none, 1 or 2
    } cases[] = {
        {"only player 1", {3, 40, 20}, {-1, 40, 20}, 1},
        {"only player 2", {-1, 40, 20}, {0, 200, 200}, 2},
        {"player 2 nearer", {2, 10, 10}, {2, 60, 50}, 2},
        {"a tie keeps player 1", {2, 60, 44}, {2, 60, 74}, 1},  // reach 61 for both
        {"neither in play", {-1, 40, 20}, {-2, 40, 20}, 0},
        {"dy beyond max", {1, 40, 300}, {-1, 0, 0}, 0},
        {"dx beyond max", {1, -200, 94}, {-1, 0, 0}, 0},
        {"dy at max", {1, 40, 294}, {-1, 0, 0}, 1},   // dy -200
        {"dx at max", {1, -79, 94}, {-1, 0, 0}, 1},   // dx 200
        {"dx below min - 30 and dy below min", {1, 112, 80}, {-1, 0, 0}, 0},  // dx 9, dy 14
        {"dx at min - 30", {1, 111, 80}, {-1, 0, 0}, 1},                      // dx 10
        {"dy at min", {1, 112, 54}, {-1, 0, 0}, 1},
        {"behind, nearer than min", {1, 150, 80}, {-1, 0, 0}, 0},  // dx -29, dy 14
        {"behind, at min", {1, 161, 80}, {-1, 0, 0}, 1},           // dx -40
    };
    for (const Case& k : cases) {
        players(k.p1, k.p2);
        shooter(150, 100);
        hm.put16(RAM_RNG3_SEED, 0x1234);
        const std::vector<uint8_t> before = wram();
        Obj_AimAtPlayers(&ctx, OBJ, PARAMS);
        if (k.chosen == 0) {
            EXPECT_EQ(wram(), before) << k.what;
            continue;
        }
        const Player& p = k.chosen == 1 ? k.p1 : k.p2;
        EXPECT_EQ(uint16_t(shooter_now().speed()), angle_to(p.x, p.y)) << k.what;
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), uint16_t(0x1234 * 5 + 1)) << k.what;
    }
}

TEST_F(Aim, ArcIsInclusiveAndWrapsThroughZero) {
    players({1, 40, 79}, {-1, 0, 0});  // dx 81, dy 15: table index 40 x 64 + 7 after one shift
    const uint32_t cell = tq_test::ROM_ATAN_DEG + 40 * 64 + 7;
    struct Case {
        uint16_t start, end;
        uint8_t angle;  // made by the table byte over base 3
        bool aims;
    } cases[] = {
        {300, 60, 10, true}, {300, 60, 200, false}, {300, 60, 60, true}, {300, 60, 61, false},
        {10, 60, 10, true},  {10, 60, 9, false},    {13, 13, 13, true},
        // Past the end of a plain arc; from the start upward in one through 0.
        {10, 60, 61, false}, {200, 60, 250, true},  {200, 60, 199, false},
    };
    for (const Case& k : cases) {
        params(40, 200, k.start, k.end, 0);
        hm.poke_rom8(cell, uint8_t(k.angle - DEGREE_BASE[0]));
        shooter(150, 100);
        Obj_AimAtPlayers(&ctx, OBJ, PARAMS);
        EXPECT_EQ(uint16_t(shooter_now().speed()), k.aims ? k.angle : 0x7777)
            << k.start << "-" << k.end << " " << int(k.angle);
    }
}

TEST_F(Aim, FiresWhenTheRandomByteIsBelowBiasPlusRankChanceSigned) {
    players({1, 40, 20}, {-1, 0, 0});
    // Seed 0x1234 steps to 0x5B05: random byte 0x5B = 91. Rank entry 4 is -64.
    struct Case {
        int16_t bias;
        bool fires;
    } cases[] = {{155, false}, {156, true}, {-100, false}, {-32768, true}};  // the word sum wraps to 32704
    for (const Case& k : cases) {
        params(40, 200, 0, 359, k.bias);
        hm.put16(RAM_RNG3_SEED, 0x1234);
        shooter(150, 100);
        Obj_AimAtPlayers(&ctx, OBJ, PARAMS);
        EXPECT_EQ(shooter_now().aux(), k.fires ? 0xC7 : 0x5A) << k.bias;
    }
}

TEST_F(Aim, TheStageEnemiesCopyTakesItsChanceFromTheOtherRankTable) {
    players({1, 40, 20}, {-1, 0, 0});
    // Random byte 91 again; rank entry 4 of 0x0D0D42 is -64, of 0x0D0D02 0x7FFF.
    params(40, 200, 0, 359, 0);
    for (const uint32_t table : {ROM_FIRE_CHANCE, ROM_AIM_FIRE_CHANCE}) {
        hm.put16(RAM_RNG3_SEED, 0x1234);
        shooter(150, 100);
        Obj_AimAtPlayers(&ctx, OBJ, PARAMS, table);
        EXPECT_EQ(shooter_now().aux(), table == ROM_AIM_FIRE_CHANCE ? 0xC7 : 0x5A) << hex(table);
    }
}

TEST_F(Aim, FirePointOffScreenReturnsAtOnce) {
    players({1, 40, 20}, {1, 40, 20});
    for (auto [x, y] : {std::pair{45, 100}, std::pair{302, 100}, std::pair{150, 6}, std::pair{150, 215}}) {
        shooter(int16_t(x), int16_t(y));  // fire point x - 6, y + 9
        const std::vector<uint8_t> before = wram();
        Obj_AimAtPlayers(&ctx, OBJ, PARAMS);
        EXPECT_EQ(wram(), before) << x << "," << y;
    }
    // Fire points at (40, 223) and (295, 16): the edges are inside, and the
    // aim goes on to its fire decision.
    for (auto [x, y] : {std::pair{46, 214}, std::pair{301, 7}}) {
        players({1, int16_t(x - 6 - 23 - 50), int16_t(y + 9 - 15)}, {-1, 0, 0});  // 50 to the left
        shooter(int16_t(x), int16_t(y));
        hm.put16(RAM_RNG3_SEED, 0x1234);
        Obj_AimAtPlayers(&ctx, OBJ, PARAMS);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), uint16_t(0x1234 * 5 + 1)) << x << "," << y;
    }
}

TEST_F(Geometry, AnglesBetweenRecordsAndPoints) {
    // The point (x, y) to the record's centre (+24, +16).
    tq_test::put_obj(hm, 3, 0, GameObj{}.pixel_x(100).pixel_y(50));
    EXPECT_EQ(Obj_AimAtPlayer17AF9A(&ctx, OBJ, 120, 60), byte_angle(0, 6 * 64 + 4));
    EXPECT_EQ(Obj_AimAtPlayer17AF9A(&ctx, 0, 120, 60), 0u);
    EXPECT_EQ(Obj_AimAtPlayer17AF9A(&ctx, 0xFFFFFFF0, 120, 60), 0xFFFFFFF0u);

    // Hit-box centres: the box sums' difference is halved as one arithmetic shift.
    tq_test::put_obj(hm, 3, 0, GameObj{}.pixel_x(10).pixel_y(20).box_left(-4).box_right(5).box_top(-6).box_bottom(2));
    tq_test::put_obj(hm, 3, 2, GameObj{}.pixel_x(30).pixel_y(15).box_left(-8).box_right(8).box_top(0).box_bottom(3));
    // dx = 20 + ((0 - 1) >> 1) = 19; dy = -5 + ((3 - -4) >> 1) = -2.
    EXPECT_EQ(Obj_0CC3C6(&ctx, OBJ, OBJ_B), byte_angle(2, 19 * 64 + 2));
}

// ---- movement and placement ----------------------------------------------------

TEST_F(Geometry, MoveByAngleAddsSpeedTimesCosineAndSine) {
    tq_test::put_obj(hm, 3, 0, GameObj{}.x(0x00640000).y(int32_t(0xFFF08000)).speed(-300));
    Obj_MoveByAngle(&ctx, OBJ, 0xC5);
    const int32_t x_step = -300 * sine_at(0xC5 + 64), y_step = -300 * sine_at(0xC5);
    EXPECT_EQ(GameObj::at(hm, OBJ).x(), 0x00640000 + x_step);
    EXPECT_EQ(GameObj::at(hm, OBJ).y(), int32_t(0xFFF08000) + y_step);

    // The register form: D0's low word is the angle, its high word is not read.
    native_regs_t r = tq_test::entry_regs();
    const native_regs_t entry = r;
    r.a[0] = OBJ;
    r.d[0] = 0x00030005;
    ASSERT_EQ(FnAuto_MoveByAngle(&ctx, &r), 0);
    native_regs_t want = entry;
    want.a[0] = OBJ;
    want.d[0] = 0x00030005;
    want.d[1] = uint32_t(-300 * sine_at(5 + 64));
    want.d[2] = uint32_t(-300 * sine_at(5));
    want.a[3] = 0x027E40;
    EXPECT_TRUE(tq_test::same_regs(r, want));
    EXPECT_EQ(GameObj::at(hm, OBJ).x(), int32_t(0x00640000 + x_step + want.d[1]));
    EXPECT_EQ(GameObj::at(hm, OBJ).y(), int32_t(0xFFF08000 + y_step + want.d[2]));
}

// An angle word with a high byte indexes the table as a whole unsigned word,
// past its 320 entries, in both forms.
TEST_F(Geometry, MoveByAngleReadsTheTableByTheWholeAngleWord) {
    auto past = [](uint32_t h) { return int16_t(0x1000 + 3 * (h & 0xFFF)); };
    for (const uint32_t h : {0x0105u, 0x01C5u, 0xFF80u}) {
        SCOPED_TRACE(hex(h));
        hm.poke_rom16(0x027E40 + 2 * h, uint16_t(past(h)));
        hm.poke_rom16(0x027E40 + 2 * (h + 64), uint16_t(past(h + 64)));
        tq_test::put_obj(hm, 3, 0, GameObj{}.x(0x00640000).y(0x00320000).speed(-300));
        Obj_MoveByAngle(&ctx, OBJ, h);
        EXPECT_EQ(GameObj::at(hm, OBJ).x(), 0x00640000 - 300 * past(h + 64));
        EXPECT_EQ(GameObj::at(hm, OBJ).y(), 0x00320000 - 300 * past(h));

        native_regs_t r = tq_test::entry_regs();
        r.a[0] = OBJ;
        r.d[0] = 0xABCD0000 | h;
        ASSERT_EQ(FnAuto_MoveByAngle(&ctx, &r), 0);
        EXPECT_EQ(r.d[0], 0xABCD0000 | h);
        EXPECT_EQ(r.d[1], uint32_t(-300 * past(h + 64)));
        EXPECT_EQ(r.d[2], uint32_t(-300 * past(h)));
    }
}

TEST_F(Geometry, TiltedMoveForeshortensOnlyX) {
    // Ring parts keep their rotation word at +84; its high byte is the tilt.
    tq_test::put_obj(hm, 3, 0, GameObj{}.x(0x00100000).y(0x00200000).speed(900).move_rem_y(0x3A7F0000));
    Obj_117154(&ctx, OBJ, 0x10);
    const int32_t x_part = int16_t((900 * sine_at(0x10 + 64)) >> 14);
    EXPECT_EQ(GameObj::at(hm, OBJ).x(), 0x00100000 + x_part * sine_at(0x3A + 64));
    EXPECT_EQ(GameObj::at(hm, OBJ).y(), 0x00200000 + 900 * sine_at(0x10));
}

TEST_F(Geometry, SubScrollVelocity) {
    tq_test::put_obj(hm, 3, 0, GameObj{}.x(0x00100000).y(0x00050000));
    hm.put32(RAM_SCROLL_VEL, 0x00018000);
    hm.put32(RAM_SCROLL_VEL + 4, 0xFFFF0000);
    Obj_SubScrollVel(&ctx, OBJ);
    EXPECT_EQ(GameObj::at(hm, OBJ).x(), 0x000E8000);
    EXPECT_EQ(GameObj::at(hm, OBJ).y(), 0x00060000);
}

TEST_F(Geometry, PartsArePlacedOnTheirParentsAnchor) {
    tq_test::put_obj(hm, 3, 1, GameObj{}.world_x(200 << 16).world_y(150 << 16));
    // x -5, y 7, radius 100, angle 0x30; the fraction words of the anchor stay.
    tq_test::put_obj(hm, 3, 0,
                     GameObj{}.parent(PARENT).param_dx(-5).param_dy(7).param_radius(100).param_angle(0x30).world_x(0xABCD));
    ASSERT_EQ(Obj_PolarPlace(&ctx, OBJ), 0);
    // floor(400 x value / 65536)
    auto offset = [](int32_t v) { return int16_t((v * 400) >> 16); };
    const int16_t rel_x = int16_t(-5 + offset(sine_at(0x30 + 64))), rel_y = int16_t(7 + offset(sine_at(0x30)));
    GameObj o = GameObj::at(hm, OBJ);
    EXPECT_EQ(o.angle(), 0x3000);
    EXPECT_EQ(o.rel_x(), rel_x);
    EXPECT_EQ(o.rel_y(), rel_y);
    EXPECT_EQ(o.world_x(), (200 + rel_x) << 16 | 0xABCD);
    EXPECT_EQ(o.world_pixel_y(), 150 + rel_y);
    EXPECT_EQ(o.pixel_x(), 200 + rel_x);
    EXPECT_EQ(o.pixel_y(), 150 + rel_y);

    o.angle(0x1111).write(hm, OBJ);
    ASSERT_EQ(Obj_InheritOffsetPos(&ctx, OBJ), 0);
    o = GameObj::at(hm, OBJ);
    EXPECT_EQ(o.angle(), 0x1111);
    EXPECT_EQ(o.rel_x(), -5);
    EXPECT_EQ(o.x(), 195 << 16 | uint16_t(-5));  // the fraction word of x is rel_x
    EXPECT_EQ(o.pixel_y(), 157);
}

// ---- curved motion -------------------------------------------------------------

class Curve : public Geometry {
protected:
    static constexpr uint32_t W = 0x40A000;

    Curve() {
        tq_test::put_obj(hm, 3, 0, GameObj{}.param(W));
        for (uint32_t d = 0; d < 360; d++) {  // every entry distinct, so a wrong degree shows
            hm.poke_rom32(MOVE_DIR_X1 + 4 * d, 0x1000 + d);
            hm.poke_rom32(MOVE_DIR_Y1 + 4 * d, 0x2000 + d);
            hm.poke_rom32(MOVE_DIR_X50 + 4 * d, 0x30000 + d);
            hm.poke_rom32(MOVE_DIR_Y50 + 4 * d, 0x40000 + d);
        }
    }
    void block(uint32_t h, uint32_t h_turn, uint32_t speed, uint32_t accel, uint32_t g, uint32_t k) {
        const uint32_t longs[] = {h, h_turn, speed, accel, g, 0, k, 0};
        for (uint32_t i = 0; i < 8; i++) hm.put32(W + 8 + 4 * i, longs[i]);
    }
    static int32_t at(uint32_t table, uint32_t d) {
        return int32_t(table == MOVE_DIR_X1 ? 0x1000 + d : table == MOVE_DIR_Y1 ? 0x2000 + d : table == MOVE_DIR_X50 ? 0x30000 + d : 0x40000 + d);
    }
};

TEST_F(Curve, StepsTheAnglesAndSpeedThenCombinesTheDirectionTables) {
    // h = 90 - 5 turned by +10 is 95, g = 0, k = 7, speed 10.
    block(85u << 16, 10u << 16, 10u << 16, 0, 0, 7u << 16);
    hm.poke_rom32(MOVE_DIR_Y1 + 4 * 95, 0xFFFF0000);  // -1.0: L = 10 for D = 95
    hm.poke_rom32(MOVE_DIR_Y1 + 4 * 7, 0x00050000);   // 10 x 5 = 50: P = 60, R = 1, P' = 10
    int32_t x = 1, y = 1;
    ASSERT_EQ(Obj_0CF898(&ctx, OBJ, &x, &y), 0);
    EXPECT_EQ(hm.ram32(W + 8), 95u << 16);
    EXPECT_EQ(x, at(MOVE_DIR_X1, 95) * 10 + at(MOVE_DIR_X50, 270) + at(MOVE_DIR_X1, 270) * 10);
    EXPECT_EQ(y, -0x10000 * 10 + at(MOVE_DIR_Y50, 270) + at(MOVE_DIR_Y1, 270) * 10);
}

TEST_F(Curve, WrapsAnglesClampsSpeedAndDeclinesOffTheTables) {
    block(5u << 16, uint32_t(-10) << 16, 49u << 16 | 0x8001, 3u << 16, 350u << 16, 0);
    hm.put32(W + 28, 20u << 16);  // g turns past 359
    hm.put32(W + 36, uint32_t(-1) << 16);  // k turns below 0
    int32_t x, y;
    Obj_0CF898(&ctx, OBJ, &x, &y);
    EXPECT_EQ(hm.ram32(W + 8), 355u << 16);
    EXPECT_EQ(hm.ram32(W + 24), 10u << 16);
    EXPECT_EQ(hm.ram32(W + 32), 359u << 16);
    EXPECT_EQ(hm.ram32(W + 16), 50u << 16 | 0x8001);  // the fraction stays

    block(0, 0, 10u << 16 | 0x4000, uint32_t(-0x18000), 0, 0);  // slowing by 1.5, still above 0
    ASSERT_EQ(Obj_0CF898(&ctx, OBJ, &x, &y), 0);
    EXPECT_EQ(hm.ram32(W + 16), 8u << 16 | 0xC000);

    block(0, 0, 0, uint32_t(-5) << 16, 0, 0);  // negative speed becomes 0: no displacement
    ASSERT_EQ(Obj_0CF898(&ctx, OBJ, &x, &y), 0);
    EXPECT_EQ(hm.ram32(W + 16), 0u);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    block(90u << 16, 0, 10u << 16, 0, 0, 0);
    hm.poke_rom32(MOVE_DIR_Y1 + 4 * 90, 0x00010000);  // L = -10: off the tables
    EXPECT_EQ(Obj_0CF898(&ctx, OBJ, &x, &y), -1);
    // The inline form carries on with L as the word 0xFFF6. The Y tables are
    // the X tables 90 entries on, so Y1[0] reads X1[90] = 0x105A: P = 0xFFF6
    // + (0xFFF6 x 0x105A) >> 16 = 0x1104F, as a word 4175 = 83 x 50 + 25, beside q = 270.
    Obj_0CF898_Unchecked(&ctx, OBJ, &x, &y);
    EXPECT_EQ(x, 0x105A * 10 + 83 * 0x3010E + 0x110E * 25);
    EXPECT_EQ(y, 0x10000 * 10 + 83 * 0x4010E + 0x210E * 25);

    block(200u << 16, 0, 10u << 16, 0, 0, 0);
    hm.poke_rom32(MOVE_DIR_Y1 + 4 * 200, 0x00060000);  // D = 200: L = 60
    EXPECT_EQ(Obj_0CF898(&ctx, OBJ, &x, &y), -1);
    // P = 60 + (60 x 0x105A) >> 16 = 63 = 50 + 13 beside q = 90, whose Y50 entry is X50[180].
    Obj_0CF898_Unchecked(&ctx, OBJ, &x, &y);
    EXPECT_EQ(x, 0x10C8 * 10 + 0x3005A + 0x105A * 13);
    EXPECT_EQ(y, 0x60000 * 10 + 0x300B4 + 0x10000 * 13);
}

// The range the checked step declines outside, at its edges, and the
// wraps of the angle difference and the lateral direction on the way.
TEST_F(Curve, TheRangeChecksHoldAtTheirEdges) {
    struct Case {
        const char* what;
        uint16_t h, g, k, speed;
        uint32_t y1_d, y1_k;  // the one-unit y entries at the difference and at k
        bool declines;
    } cases[] = {
        {"lateral 50", 200, 0, 300, 50, 0x00010000, 0, false},
        {"lateral 51", 200, 0, 300, 50, 0x00010528, 0, true},
        {"fifty fifties", 200, 0, 300, 50, 0x00010000, 0x00310000, false},  // P = 50 + 2450
        {"fifty-one fifties", 200, 0, 300, 50, 0x00010000, 0x00320000, true},  // P = 50 + 2500
        {"179 degrees apart: lateral negated", 179, 0, 300, 10, 0x00010000, 0, true},
        {"180 degrees apart: lateral kept", 180, 0, 300, 10, 0x00010000, 0, false},
        {"no difference is not wrapped", 5, 5, 300, 10, 0x00010000, 0, true},
    };
    for (const Case& k : cases) {
        block(uint32_t(k.h) << 16, 0, uint32_t(k.speed) << 16, 0, uint32_t(k.g) << 16, uint32_t(k.k) << 16);
        hm.poke_rom32(MOVE_DIR_Y1 + 4 * uint32_t(k.h - k.g), k.y1_d);
        hm.poke_rom32(MOVE_DIR_Y1 + 4 * k.k, k.y1_k);
        int32_t x, y;
        EXPECT_EQ(Obj_0CF898(&ctx, OBJ, &x, &y), k.declines ? -1 : 0) << k.what;
    }
    // Second angle 270 and a lateral of +10: the side angle 270 + 90 wraps to 0.
    block(90u << 16, 0, 10u << 16, 0, 270u << 16, 300u << 16);
    hm.poke_rom32(MOVE_DIR_Y1 + 4 * 180, 0x00010000);
    hm.poke_rom32(MOVE_DIR_Y1 + 4 * 300, 0);
    int32_t x, y;
    ASSERT_EQ(Obj_0CF898(&ctx, OBJ, &x, &y), 0);
    EXPECT_EQ(x, 0x10000 * 10 + 0x1000 * 10);  // X1[90] is Y1[0], 1.0 since the last case; X1[0] the side step
}

}  // namespace

// ---- with the tables the game's tables stand for --------------------------------

class RealTables : public GameTest {
protected:
    RealTables() { tq_test::rom_geometry(hm); }
};

TEST_F(RealTables, AnglesPointWhereTheirVectorsPoint) {
    struct Case {
        int16_t dx, dy;
        uint32_t byte_angle, degrees;
    } cases[] = {
        {10, 0, 0, 0},     {0, 10, 64, 90},     {-10, 0, 128, 180},  {0, -10, 192, 270},  {10, 10, 32, 45},
        {-10, 5, 109, 153}, {-5, -10, 173, 243}, {10, -5, 237, 333},
        {64, -1, 0, 0},  // scaled to (32, -0): 270 + 90 comes out as 0
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Obj_Atan2(&ctx, k.dx, k.dy), k.byte_angle) << k.dx << "," << k.dy;
        EXPECT_EQ(Angle360(&ctx, k.dx, k.dy), k.degrees) << k.dx << "," << k.dy;
    }
}

TEST_F(RealTables, LengthsAndCurvedSteps) {
    EXPECT_EQ(Obj_Distance(&ctx, 3, 4), 5u);
    EXPECT_EQ(Obj_Distance(&ctx, -6, 8), 10u);
    EXPECT_EQ(Obj_Distance(&ctx, 0, 16), 16u);
    EXPECT_EQ(Obj_Distance(&ctx, 160, 0), 160u);
    EXPECT_NEAR(double(Obj_Distance(&ctx, 1600, 0)), 1600, 4);

    // Heading and lateral angle equal: 10 units straight along 30 degrees, y up.
    const uint32_t w = 0x40A000;
    tq_test::put_obj(hm, 3, 0, GameObj{}.param(w));
    const uint32_t block[] = {30u << 16, 0, 10u << 16, 0, 30u << 16, 0, 0, 0};
    for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, block[i]);
    int32_t x, y;
    ASSERT_EQ(Obj_0CF898(&ctx, OBJ, &x, &y), 0);
    EXPECT_NEAR(x / 65536.0, 8.660, 0.001);
    EXPECT_NEAR(y / 65536.0, -5.0, 0.001);
}
