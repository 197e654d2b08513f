// The stage enemies' shared tests and subroutines, called directly as the
// family routines call them, on the kit's geometry tables.
#include <vector>

#include "game/core/obj_common.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t OBJ = obj_addr(5, 2);
constexpr uint32_t REC = 0x0E0000;         // a family's mover_record
constexpr uint32_t FIRE_POINT = 0x0E0100;  // {dx, dy}

// Fixture that loads the geometry tables and a fire point offset of (4, -3). The record holds
// nothing until a test fills it, so each test pokes the record fields its routine reads.
class Common : public GameTest {
protected:
    Common() {
        rom_geometry(hm);
        hm.poke_rom16(FIRE_POINT, 4);
        hm.poke_rom16(FIRE_POINT + 2, uint16_t(-3));
    }
    // Writes the range limits and the arc limits only. The turn step, fire bias and fire delay sit
    // in other fields of the same record and are poked by the tests that need them.
    void record(uint16_t min, uint16_t max, uint16_t low, uint16_t high) {
        hm.poke_rom16(REC + MOVER_AIM_MIN, min);
        hm.poke_rom16(REC + MOVER_AIM_MAX, max);
        hm.poke_rom16(REC + MOVER_ARC_LOW, low);
        hm.poke_rom16(REC + MOVER_ARC_HIGH, high);
    }
    // Object at (x, y): its fire point lies at (x + 4, y - 3).
    void shooter(int16_t x, int16_t y) { put_obj(hm, 5, 2, GameObj{}.pixel_x(x).pixel_y(y).fire_point(FIRE_POINT)); }
    // A lives value of -1 puts the player out of the game, and the aim routines then refuse that
    // player wherever it stands.
    void player(uint32_t n, int16_t lives, int16_t x, int16_t y) {
        put_player(hm, n, PlayerRec{}.lives(lives).pixel_x(x).pixel_y(y));
    }
};

// The bomb state is tested by bit 0x02: 0x01 leaves it clear, so even x 100 is not caught, while
// 0xFF has it set among others and catches.
TEST_F(Common, VortexCatchesFromMinus10To284OnlyWhileItsBitIsSet) {
    struct Case {
        uint8_t bomb;
        int16_t x;
        bool caught;
    } cases[] = {{0x02, -10, true}, {0x02, 284, true}, {0x02, 285, false}, {0x02, -11, false},
                 {0x01, 100, false}, {0xFF, 100, true}};
    for (const Case& k : cases) {
        hm.put8(RAM_BOMB_STATE, k.bomb);
        shooter(k.x, 50);
        EXPECT_EQ(Obj_InVortex(&ctx, OBJ), k.caught) << int(k.bomb) << " x " << k.x;
    }
    // 0xDF sets every bit except 0x20, so a check for a nonzero flag byte would wrongly pass here.
    hm.put8(RAM_GAME_FLAGS, 0xDF);
    EXPECT_FALSE(Enemy_ClearAll(&ctx));
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    EXPECT_TRUE(Enemy_ClearAll(&ctx));
}

TEST_F(Common, DepthScaleIsReadByTheZoomByte) {
    rom_depth_scale(hm);
    // The two zoom bytes differ, so a lookup indexed by the x zoom would not give the expected
    // scale.
    put_obj(hm, 5, 2, GameObj{}.zoom_y(0x37).zoom_x(0x99));
    EXPECT_EQ(Enemy_DepthScale(&ctx, OBJ), depth_scale(0x37));
}

TEST_F(Common, TurnStepsTheShorterWayAndLandsOnTheTarget) {
    struct Case {
        int32_t heading;
        uint32_t step;
        int16_t target;
        int32_t want;
    } cases[] = {
        {0x00028000, 0x00050000, 350, 0x01658000},  // 2.5 turns down through 0 to 357.5
        {0x01658000, 0x00040000, 2, 0x00018000},    // 357.5 turns up through 360 to 1.5
        {0x000A4000, 0x00050000, 100, 0x000F4000},  // 10.25 up by 5
        {0x000A4000, 0x00050000, 12, 0x000C4000},   // within a step: the target, fraction kept
        {0x000A4000, 0x00050000, 190, 0x000F4000},  // exactly 180 away turns up
        {0x000A4000, 0x00050000, 191, 0x00054000},  // 181 away turns down
    };
    for (const Case& k : cases) {
        hm.poke_rom32(REC + MOVER_TURN_STEP, k.step);
        // The turn routine finds its heading, in 16.16 degrees, in the field this kit calls
        // parent, and its target, in whole degrees, in speed. A heading of 0x00028000 is therefore
        // 2.5 degrees.
        put_obj(hm, 5, 2, GameObj{}.parent(uint32_t(k.heading)).speed(k.target));
        Obj_TurnToAim(&ctx, OBJ, REC);
        EXPECT_EQ(int32_t(GameObj::at(hm, OBJ).parent()), k.want) << hex(uint32_t(k.heading)) << " to " << k.target;
    }
}

// Positive dx means the player is left of the fire point, which the cases call ahead. Either
// distance above max fails. Behind, the test also fails when both distances are below min; ahead,
// dx is held against min - 30 instead, so with min 40 a dx of 9 fails and 10 passes when dy is
// short.
TEST_F(Common, WindowTestKeepsTheRangeRulesArcAndArgumentOrder) {
    shooter(150, 100);  // fire point (154, 97)
    struct Case {
        const char* what;
        int16_t px, py;  // dx = 154 - (px + 23), dy = 97 - (py + 15)
        bool passes;
        // Only the dx 0 row overrides this default. Its limit is 20 - 30 = -10, so the comparison
        // has to be signed: read as unsigned, the limit would be huge and the row would fail.
        uint16_t min = 40;
    } cases[] = {
        {"ahead", 40, 20, true},
        {"dy beyond max", 40, -200, false},
        {"dx beyond max", -100, 20, false},
        {"behind and both axes below min", 150, 70, false},  // dx -19, dy 12
        {"behind with dy at min", 150, 42, true},             // dy 40
        {"ahead, dx below min - 30 and dy below min", 122, 70, false},  // dx 9
        {"ahead, dx at min - 30", 121, 70, true},                       // dx 10
        {"ahead, dx below min - 30 with dy at min", 122, 42, true},     // dx 9, dy 40
        // dx 0 is ahead: below min but not below min - 30, so it passes with dy below min.
        {"dx 0 with a small min", 131, 70, true, 20},
        // The reach (200) on each side and on y, inclusive.
        {"ahead at max", -69, 20, true},          // dx 200
        {"ahead one past max", -70, 20, false},   // dx 201
        {"behind at max", 331, 20, true},         // dx -200
        {"behind one past max", 332, 20, false},  // dx -201
        {"dy at max", 40, 282, true},             // dy -200
        {"dy one past max", 40, 283, false},      // dy -201
    };
    for (const Case& k : cases) {
        // The arc 0 to 359 admits every whole degree, leaving the outcome to the range rules
        // alone.
        record(k.min, 200, 0, 359);
        player(0, 1, k.px, k.py);
        AimMeasure m{};
        const int16_t dx = int16_t(154 - (k.px + 23)), dy = int16_t(97 - (k.py + 15));
        // Success is 0 and refusal is -1. A mismatch must end the test here, because the measure
        // read below means something only after a success.
        ASSERT_EQ(Obj_AimWindowTest(&ctx, OBJ, PLAYER_RECS[0], REC, AimOrder::dx_dy, &m), k.passes ? 0 : -1) << k.what;
        if (!k.passes) continue;
        EXPECT_EQ(m.angle, Obj_Atan256(&ctx, dx, dy)) << k.what;
        EXPECT_EQ(m.adx, uint16_t(dx < 0 ? -dx : dx));
        EXPECT_EQ(m.ady, uint16_t(dy < 0 ? -dy : dy));
        // Same player and window with the arguments swapped: the order changes which distance the
        // angle routine receives first, so the expected angle swaps them too.
        ASSERT_EQ(Obj_AimWindowTest(&ctx, OBJ, PLAYER_RECS[0], REC, AimOrder::dy_dx, &m), 0);
        EXPECT_EQ(m.angle, Obj_Atan256(&ctx, dy, dx)) << k.what;
    }
    // This is the position of the first passing case, so only the lives value can cause the two
    // refusals.
    player(0, -1, 40, 20);
    AimMeasure m{};
    EXPECT_EQ(Obj_AimWindowTest(&ctx, OBJ, PLAYER_RECS[0], REC, AimOrder::dx_dy, &m), -1);
    EXPECT_EQ(Obj_AimMeasure(&ctx, OBJ, PLAYER_RECS[0], AimOrder::dx_dy, &m), -1);
}

TEST_F(Common, WindowArcIsInclusiveAndWrapsWhenHighIsBelowLow) {
    shooter(150, 100);
    player(0, 1, 40, 20);
    // The fire point is (154, 97) and the player's aim point (40 + 23, 20 + 15) = (63, 35), which
    // gives dx 91 and dy 62. The arcs below are built around the computed angle instead of a fixed
    // number.
    const uint16_t a = uint16_t(Obj_Atan256(&ctx, 91, 62));  // the vector to that player
    // A low limit above the high one wraps through 0. From a + 1 round to a - 1 the arc covers the
    // circle except a itself, so it must fail; extending it by one degree to a makes it pass.
    struct Case {
        uint16_t low, high;
        bool passes;
    } cases[] = {{a, a, true},
                 {uint16_t(a + 1), 359, false},
                 {uint16_t(a + 1), uint16_t(a - 1), false},
                 {uint16_t(a + 1), a, true},  // wraps through 0 up to a
                 {350, 5, a >= 350 || a <= 5}};
    for (const Case& k : cases) {
        // Distances 91 and 62 both lie within 40 to 200, so only the arc decides.
        record(40, 200, k.low, k.high);
        AimMeasure m{};
        EXPECT_EQ(Obj_AimWindowTest(&ctx, OBJ, PLAYER_RECS[0], REC, AimOrder::dx_dy, &m), k.passes ? 0 : -1)
            << k.low << ".." << k.high << " angle " << a;
    }
}

TEST_F(Common, MeasureHasNoWindowAndChoiceFollowsTheFamilysRule) {
    // No player could satisfy this record, with min above max and an arc of two degrees, yet the
    // measurement must still succeed.
    record(40, 10, 5, 6);
    shooter(150, 100);
    player(0, 1, -300, 400);
    AimMeasure m[2]{};
    ASSERT_EQ(Obj_AimMeasure(&ctx, OBJ, PLAYER_RECS[0], AimOrder::dy_dx, &m[0]), 0);
    // dx is 154 - (-300 + 23) = 431 and dy is 97 - (400 + 15) = -318. The stored distances keep
    // their axes even with the dy_dx order; only the angle's arguments swap.
    EXPECT_EQ(m[0].adx, 431);
    EXPECT_EQ(m[0].ady, 318);
    EXPECT_EQ(m[0].angle, Obj_Atan256(&ctx, -318, 431));

    const bool both[2] = {true, true}, only2[2] = {false, true}, none[2] = {false, false};
    // The player with the lesser value on the compared axis wins, so the same pair gives index 1
    // by the larger axis and index 0 by the smaller.
    const AimMeasure near_axis[2] = {{0, 50, 10}, {0, 40, 20}};  // larger 50 / 40, smaller 10 / 20
    EXPECT_EQ(Enemy_ChoosePlayer(near_axis, both, AimTie::larger_axis), 1);
    EXPECT_EQ(Enemy_ChoosePlayer(near_axis, both, AimTie::smaller_axis), 0);
    // Both players have 30 as the larger and 5 as the smaller distance, so each rule ties and
    // index 0 is kept.
    const AimMeasure tie[2] = {{0, 30, 5}, {0, 5, 30}};
    EXPECT_EQ(Enemy_ChoosePlayer(tie, both, AimTie::larger_axis), 0);
    EXPECT_EQ(Enemy_ChoosePlayer(tie, both, AimTie::smaller_axis), 0);
    // By distance the smaller axis would pick index 0 (10 against 20), but that player is not
    // eligible. With neither eligible the result is -1.
    EXPECT_EQ(Enemy_ChoosePlayer(near_axis, only2, AimTie::smaller_axis), 1);
    EXPECT_EQ(Enemy_ChoosePlayer(near_axis, none, AimTie::larger_axis), -1);
}

TEST_F(Common, AimSubroutineTakesItsOwnRankTableAndTiesGoToPlayerOne) {
    // Only entry 3 of the aim table can fire. The general table holds -300 throughout, so reading
    // the wrong table or entry would leave the delay unset.
    rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i == 3 ? 200 : -300); });
    rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-300); });
    hm.poke_rom16(REC + MOVER_FIRE_BIAS, 0);
    hm.poke_rom16(REC + MOVER_FIRE_DELAY, 0x1234);
    record(40, 200, 0, 359);
    hm.put8(RAM_RANK_BYTE, 0x1F);  // entry 3
    hm.put16(RAM_RNG3_SEED, 0x0100);  // steps to 0x0501: byte 5
    player(0, 1, 40, 20);
    // The aim point is at y 144 + 15 = 159, so dy is -62 against player 1's 62. The distances tie
    // while the angles differ, and the angle stored in speed shows who was chosen.
    player(1, 1, 40, 20 + 2 * 62);  // the same reach below the fire point
    put_obj(hm, 5, 2, GameObj{}.pixel_x(150).pixel_y(100).fire_point(FIRE_POINT).speed(0x7777));
    Enemy_Aim(&ctx, OBJ, REC);
    const GameObj o = GameObj::at(hm, OBJ);
    EXPECT_EQ(uint16_t(o.speed()), Angle360(&ctx, 91, 62));
    // The low byte of the delay word 0x1234, stored because the drawn byte 5 is below the chance
    // of 200.
    EXPECT_EQ(o.aux(), 0x34);
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x0501);
}

// The fire point must lie within x 40..295 and y 16..223 before any player is
// measured; the random byte fires only below the rank-adjusted chance.
TEST_F(Common, AimTestWindowsTheFirePointAndFiresBelowTheChance) {
    rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(i == 3 ? 80 : -300); });
    hm.poke_rom16(REC + MOVER_FIRE_BIAS, uint16_t(-10));  // chance 70
    hm.poke_rom16(REC + MOVER_FIRE_DELAY, 0x1234);
    record(40, 200, 0, 359);
    hm.put8(RAM_RANK_BYTE, 0x1F);
    // The edges of the screen window are tried one pixel apart, then the draw around the chance of
    // 70: 69 fires, 70 does not. Aiming succeeds either way, as the return value does not depend
    // on firing.
    struct Case {
        int16_t fx, fy;  // the fire point
        uint32_t draw;
        bool aims, fires;
    } cases[] = {
        {40, 100, 69, true, true},    {39, 100, 0, false, false}, {295, 100, 0, true, true},
        {296, 100, 0, false, false},  {150, 16, 0, true, true},   {150, 15, 0, false, false},
        {150, 223, 0, true, true},    {150, 224, 0, false, false}, {150, 100, 70, true, false},
        {150, 100, 71, true, false},  {150, 100, 255, true, false},
    };
    for (const Case& k : cases) {
        // Player 1 91 pixels left of and 62 above the fire point; player 2 out.
        player(0, 1, int16_t(k.fx - 91 - 23), int16_t(k.fy - 62 - 15));
        player(1, -1, 0, 0);
        // The random byte is the high byte of the stepped seed, so the seed is chosen to make that
        // byte equal the wanted draw.
        const uint16_t seed = seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, k.draw);
        hm.put16(RAM_RNG3_SEED, seed);
        // Subtracting the offset (4, -3) puts the fire point exactly on the case's coordinates.
        // The values 0x7777 and 0x11 are markers that must survive when nothing is aimed or fired.
        put_obj(hm, 5, 2,
                GameObj{}.pixel_x(int16_t(k.fx - 4)).pixel_y(int16_t(k.fy + 3)).fire_point(FIRE_POINT).speed(0x7777).aux(
                    0x11));
        EXPECT_EQ(Enemy_AimTest(&ctx, OBJ, REC, AimOrder::dy_dx, AimTie::larger_axis), k.aims) << k.fx << "," << k.fy;
        const GameObj o = GameObj::at(hm, OBJ);
        EXPECT_EQ(uint16_t(o.speed()), k.aims ? Angle360(&ctx, 91, 62) : 0x7777) << k.fx << "," << k.fy;
        EXPECT_EQ(o.aux(), k.fires ? 0x34 : 0x11) << k.fx << "," << k.fy << " draw " << k.draw;
        // A fire point outside the window must not consume a random number, or later draws from
        // this seed would shift.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), k.aims ? step_byte(seed) : seed);
    }
}

TEST_F(Common, SharedStepsLeaveTheirRegisters) {
    native_regs_t r = entry_regs();
    const uint32_t d1 = r.d[1];
    // 0xBEEF * 5 + 1 is 0x3BAAC, so the byte returned is 0xBA and D0 holds 0x000300BA.
    hm.put16(RAM_RNG3_SEED, 0xBEEF);
    EXPECT_EQ(Enemy_Next4Way_Regs(&ctx, &r), uint32_t((0xBEEF * 5 + 1) >> 8 & 0xFF));
    // The whole result: the product's bits above 16 (3) over the byte.
    EXPECT_EQ(r.d[0], ((0xBEEF * 5 + 1) & 0xFFFF0000) | ((0xBEEF * 5 + 1) >> 8 & 0xFF));

    pool_all_free(hm);
    EXPECT_EQ(Enemy_Spawn_Regs(&ctx, &r, OBJ, 0x0DC586, 3, 2, 0), obj_addr(3, 0));
    EXPECT_EQ(r.d[0], obj_addr(3, 0));
    // With the 32 slots of group 11 taken the spawn is refused, and D0 reports that as -1 instead
    // of a record address.
    for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 11, s, false);
    Enemy_Spawn_Regs(&ctx, &r, OBJ, 0x0DC586, 11, 1, 0);
    EXPECT_EQ(r.d[0], 0xFFFFFFFFu);

    // The curve step reads heading and speed from the work block that param points to, both in
    // 16.16, so the block is linked before it is filled and used.
    put_obj(hm, 5, 2, GameObj{}.param(work_block(5, 2)));
    hm.put32(work_block(5, 2) + 8, 0x002D0000);   // heading 45
    hm.put32(work_block(5, 2) + 16, 0x00030000);  // speed 3
    int32_t dx = 0, dy = 0;
    ASSERT_EQ(Enemy_Curve_Regs(&ctx, &r, OBJ, &dx, &dy), 0);
    EXPECT_NE(dx, 0);
    EXPECT_EQ(r.d[0], uint32_t(dx));
    EXPECT_EQ(r.d[1], uint32_t(dy));
    EXPECT_NE(r.d[1], d1);

    hm.put32(RAM_SCROLL_VEL_Y, 0x00024000);
    put_obj(hm, 5, 2, GameObj{}.pos_y(0x00100000));
    // The address passed is that of the y position field, not of the object. The scroll is
    // subtracted: 16 - 2.25 = 13.75, or 0x000DC000, and D0 keeps the velocity.
    Enemy_ScrollY_Regs(&ctx, &r, OBJ + 62);
    EXPECT_EQ(GameObj::at(hm, OBJ).pos_y(), 0x000DC000);
    EXPECT_EQ(r.d[0], 0x00024000u);
}

}  // namespace
