// Ground walker bodies and their upper parts, the landing carriers, and a
// destroyed carrier's wreck, spark emitter and sparks, each called through
// its register-form row on fabricated records and behaviour tables.
#include <vector>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/fn_0F82E0.h"
#include "game/objects/fn_0D9622.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// Routine addresses. run_fn takes one to choose the routine to call, and the first longword of a
// record holds one as its current state, so comparing hm.ram32(record) with an address tells which
// routine has the record next.
constexpr uint32_t BODY143 = 0x0F82E0, BODY144 = 0x0F8836;
constexpr uint32_t UPPER_A_START = 0x0F8692, UPPER_B_START = 0x0F8C1E;
constexpr uint32_t CARRIER163 = 0x0F8D54, CARRIER164 = 0x0F922C;
constexpr uint32_t SPARK_START = 0x0F917A, EMITTER_START = 0x0F9108, WRECK_START = 0x0F8F52;
// Mover records of the four body types, which the fixture fills through put_mover. A body's firing
// table lies inside the same data, FIRING_TABLE bytes past its record.
constexpr uint32_t REC143 = 0x0F854E, REC144 = 0x0F8ADA, REC166 = 0x0F986C, REC167 = 0x0F9D9E;
// The routines look for their tables and the landing script at these fixed addresses, so a test
// must write its entries exactly there.
constexpr uint32_t UPPER_A_TABLE = 0x0F8762, WRECKED163 = 0x0F8F0A, LANDED166 = 0x0F9A54, SCRIPT166 = 0x0F98A4;
constexpr uint32_t SPARK_TABLE0 = 0x102400;
// Scratch space for frames and tables. A frame takes 8 bytes, so frame(21) is 0x0E00A8, and the 40
// frames made by the fixture end at 0x0E0140, well below BODY_TABLE.
constexpr uint32_t FRAMES = 0x0E0000, BODY_TABLE = 0x0E0800, FIRE_POINT = 0x0E0900;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

// Byte offsets into a record. SUBSTATE, COUNTDOWN and REQUEST are read and written as bytes,
// LIFETIME, AIM and HEADING as words. COUNTDOWN and REQUEST are neighbours, so a word written at
// 34 would change both.
constexpr uint32_t SUBSTATE = 6, LIFETIME = 12, COUNTDOWN = 34, REQUEST = 35, AIM = 66, HEADING = 88;
constexpr uint32_t FIRING_TABLE = 92;  // record offset
// Bits of the byte at OBJ_FLAGS. STEP_DONE asks for the script's next instruction, and
// CHECK_OFFSCREEN lets a record end once it has left the screen.
constexpr uint8_t STEP_DONE = 0x02, CHECK_OFFSCREEN = 0x10;
constexpr uint32_t SHELL_LARGE = 0x0D9992, POINTS = 800;

// Fixture shared by the body, upper part and debris tests. It writes the tables the routines read,
// and a test then puts a record into a pool slot, calls a routine once per frame and reads back
// the record, the pools, the drawn tiles or the registers.
class WalkerPairs : public GroundTest {
protected:
    WalkerPairs() {
        // Frame i draws tile 0x100 + i, so the tile numbers in the sprite list show which frame
        // was used: frame(13) appears as 0x10D.
        for (uint32_t i = 0; i < 40; i++) put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
        // With a zero chance table, the fire_bias in a mover record decides alone. The -1000 given
        // below keeps an aim from raising a fire request, and the firing test puts in 1000 to
        // force one.
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(0); });
        clear_terrain(hm);
        for (const uint32_t rec : {REC143, REC144, REC166, REC167})
            put_mover(hm, rec, {.hp = 4, .aim_min = 10, .aim_max = 300, .fire_bias = -1000});
        put_mover(hm, GROUND_WALKER_UPPER_RECORD, {.hp = 1});
        put_mover(hm, ROM_RECORD_0F824C, {.hp = 1});
        hm.poke_rom32(FIRE_POINT, 0);
        // An entry is its length in frames, an attribute word, the frame, and a longword whose use
        // depends on the table: a fire point or command here, an entry offset for the upper parts,
        // zoom and lift for the wrecks.
        put_behaviour(hm, BODY_TABLE, {{50, 0x0011, frame(1), FIRE_POINT}}, 0);
        // The upper part's two tables: entry n of each draws its own frame.
        put_behaviour(hm, UPPER_A_TABLE, {{9, 0x21, frame(10), 0}, {9, 0x22, frame(11), 12u << 16}}, 0);
        // The table 60 bytes further on serves heading 0, the first one heading 180. The 12 in the
        // high word of the fourth field marks the second entry in both, which lets a turning upper
        // part find the same entry in the other table.
        put_behaviour(hm, UPPER_A_TABLE + 60, {{9, 0x23, frame(12), 0}, {9, 0x24, frame(13), 12u << 16}}, 0);
        put_behaviour(hm, WRECKED163, {{40, 0x0031, frame(20), 0}});
        put_behaviour(hm, LANDED166, {{50, 0x0041, frame(21), FIRE_POINT}}, 0);
        put_behaviour(hm, SPARK_TABLE0, {{60, 0x0051, frame(22), 0}}, 0);
        // A spark picks one of these four lists by the low two bits of a draw. List 0 shows
        // frame(22) and list i shows frame(23 + i), so lists 1 to 3 show frames 24 to 26 and can
        // be told apart.
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(ROM_DRIP_LISTS + 4 * i, SPARK_TABLE0 + 0x40 * i);
        for (uint32_t i = 1; i < 4; i++) put_behaviour(hm, SPARK_TABLE0 + 0x40 * i, {{60, uint16_t(0x52 + i), frame(23 + i), 0}}, 0);
    }

    // A walking body at pixel (150, 100) heading left, nothing counting down.
    GameObj body(uint32_t handler, uint8_t sub = 2) const {
        // The sub-states used here are 1 entering, 2 walking, 3 firing, 4 drifting and 0 ended.
        // The anchor pos_x, pos_y and the shown x, y start out equal, and the behaviour timer of
        // 30 keeps the table entry from changing within a short test.
        GameObj o = GameObj{}
                        .handler(handler)
                        .timer_byte(sub)
                        .flags(CHECK_OFFSCREEN)
                        .param(work_block(5, 1))
                        .pos_x(fix(150))
                        .pos_y(fix(100))
                        .x(fix(150))
                        .y(fix(100))
                        .hp(fix(4))
                        .frame(frame(1))
                        .behaviour(BODY_TABLE)
                        .behaviour_timer(30)
                        .fire_point(FIRE_POINT)
                        .move_op(0)  // no motion op running
                        .counter(0)
                        .player_index(0)
                        .aux(0)
                        .base_colour(0x1C)
                        .colour(0x1C);
        // Long enough not to run out by itself, so a test of the lifetime overwrites it with 1.
        o.put<uint16_t>(LIFETIME, 500);
        o.put<uint16_t>(HEADING, 180);
        return o;
    }
    uint8_t byte(uint32_t a, uint32_t off) const { return hm.ram8(a + off); }
    uint16_t word(uint32_t a, uint32_t off) const { return hm.ram16(a + off); }
    // A curved-motion work block that moves by nothing (or straight down by `fall`
    // pixels a frame), or whose step leaves its tables.
    void curve(uint32_t block, bool off_tables, uint16_t fall = 0) {
        // Clears block + 8 to block + 39, so nothing set by an earlier call is left over and the
        // curve adds no movement.
        for (uint32_t i = 0; i < 8; i++) hm.put32(block + 8 + 4 * i, 0);
        if (fall) {
            hm.put32(block + 8, 90u << 16);   // heading 90
            hm.put32(block + 24, 90u << 16);  // and no lateral swing
            hm.put32(block + 16, uint32_t(fall) << 16);
            // Entry 90 of this longword table becomes 1.0 in 16.16, so a fall of 3 moves the curve
            // down by 3 x 1.0 = 3 pixels a frame.
            hm.poke_rom32(0x0D2044 + 4 * 90, 0x00010000);
        }
        if (!off_tables) return;
        // The same set-up as a fall of 10 except that block + 24 stays 0 instead of 90. The step
        // then needs values outside its tables and the routine declines.
        hm.put32(block + 8, 90u << 16);
        hm.put32(block + 16, 10u << 16);
        hm.poke_rom32(0x0D2044 + 4 * 90, 0x00010000);
    }
};

// The body's slot, group 5 index 1. Its work block is work_block(5, 1), so the two must be changed
// together. Upper parts under test use index 2 and carriers index 3.
constexpr uint32_t B = obj_addr(5, 1);

// ---- bodies -------------------------------------------------------------------

TEST_F(WalkerPairs, BodiesEnterAtTheirOwnThresholds) {
    // Types 143 and 166 come in from the right and count as in once x is below 296. Types 144 and
    // 167 come in from the left and need x 40, but 167 also settles earlier when it has terrain
    // ahead.
    struct Case {
        const char* what;
        uint32_t row;
        int16_t x;
        bool terrain_ahead;
        uint8_t sub_after;
    } cases[] = {
        {"143 at 296 still drifts in", BODY143, 296, false, 1},
        {"143 at 295 is in", BODY143, 295, false, 2},
        {"166 at 295 is in", GROUND_WALKER_BODY_166, 295, false, 2},
        {"144 at 39 still walks in", BODY144, 39, false, 1},
        {"144 at 40 is in", BODY144, 40, false, 2},
        {"167 at 20 without terrain ahead", GROUND_WALKER_BODY_167, 20, false, 1},
        {"167 at 20 with terrain ahead", GROUND_WALKER_BODY_167, 20, true, 2},
        {"144 ignores terrain ahead", BODY144, 20, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain(hm);
        // The right probe of types 144 and 167 lies 47 pixels right of and 16 below the position.
        // At x 20 that is the point (67, 116), as the body stands at y 100.
        if (k.terrain_ahead) put_terrain(hm, int16_t(k.x + 47), 116);
        hm.put32(RAM_SCROLL_VEL, 0x00020000);
        // A draw of 0x75: bits 5 and 6 lie above the countdown's mask.
        hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, 0x75));
        // Bit 5 is set beforehand to show that entering adds CHECK_OFFSCREEN to the flags instead
        // of replacing them.
        put_obj(hm, 5, 1, body(k.row, 1).flags(0x20).pos_x(fix(k.x)).x(fix(k.x)));
        ASSERT_TRUE(run_fn(k.row, B).done());
        EXPECT_EQ(byte(B, SUBSTATE), k.sub_after);
        EXPECT_EQ(byte(B, OBJ_FLAGS), 0x20 | (k.sub_after == 2 ? CHECK_OFFSCREEN : 0)) << "bit 5 stays";
        const bool drifts = k.row == BODY143 || k.row == GROUND_WALKER_BODY_166;
        // Those that drift in are compensated after the test, so 295 still counts.
        EXPECT_EQ(obj(B).pos_x(), fix(k.x) - (drifts ? 0x00020000 : 0));
        // Entering draws the first countdown for the left-hand pair alone: 0x75 & 0x1F = 0x15. Bit
        // 4 survives for type 167 as well, although its countdown after firing uses the narrower
        // mask 0x0F.
        EXPECT_EQ(byte(B, COUNTDOWN), !drifts && k.sub_after == 2 ? 0x15 : 0);
    }
}

TEST_F(WalkerPairs, BothPlayersInReachChooseByEachTypesRuleAndAngleOrder) {
    // Player 1: dx 27, dy -65; player 2 nearer on x only: dx 10, dy -80.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
    // Both sets of differences place the aiming point at (127, 85), 23 left of and 15 above the
    // body. In a straight line player 1 is nearer, 4954 against 6500 squared, while on x player 2
    // is, 10 against 27.
    put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(117).pixel_y(165).score(0));
    const uint16_t p1_dydx = uint16_t(Angle360(&ctx, -65, 27)), p2_dydx = uint16_t(Angle360(&ctx, -80, 10));
    const uint16_t p1_dxdy = uint16_t(Angle360(&ctx, 27, -65));
    // If two of the expected angles were equal, a body using the wrong player or the wrong
    // argument order would still pass, so the test stops here in that case.
    ASSERT_NE(p1_dydx, p2_dydx);
    ASSERT_NE(p1_dydx, p1_dxdy);
    struct Case {
        uint32_t row;
        uint16_t angle;
    } cases[] = {{BODY143, p1_dydx}, {BODY144, p2_dydx}, {GROUND_WALKER_BODY_166, p2_dydx}, {GROUND_WALKER_BODY_167, p1_dxdy}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        // Types 143 and 167 are expected to aim at player 1, types 144 and 166 at player 2. Type
        // 167 also passes dx before dy, which gives another angle for the same player.
        put_obj(hm, 5, 1, body(k.row));
        ASSERT_TRUE(run_fn(k.row, B).done());
        EXPECT_EQ(word(B, AIM), k.angle);
        EXPECT_EQ(byte(B, REQUEST), 0);  // the chance is below any draw
        EXPECT_EQ(byte(B, SUBSTATE), 2);
    }
}

TEST_F(WalkerPairs, AFirePointOffTheScreenAimsAtNothingAndDrawsNoChance) {
    // With the aiming point 23 pixels left of the body, as in the test above, x 39 puts it at 16.
    GameObj o = body(BODY143).x(fix(39)).pos_x(fix(39));
    o.put<uint16_t>(AIM, 0x1234);
    put_obj(hm, 5, 1, o);
    // An unchanged seed proves that no random number was drawn, which a look at the request byte
    // alone could not show.
    const uint32_t seed = hm.ram32(RAM_RNG3_SEED);
    ASSERT_TRUE(run_fn(BODY143, B).done());
    EXPECT_EQ(word(B, AIM), 0x1234) << "the aim stays";
    EXPECT_EQ(hm.ram32(RAM_RNG3_SEED), seed);
    EXPECT_EQ(byte(B, COUNTDOWN), 0);
}

TEST_F(WalkerPairs, AnEndedBodyScoresOnlyWhenDestroyedAndAlwaysExplodes) {
    // The hit points are raw values here, not passed through fix: 0 and -3 are both destroyed, and
    // 4 is a tiny amount above zero, so the type 166 body ends through the clear-all bit and earns
    // nothing.
    struct Case {
        const char* what;
        int32_t hp;
        bool clear_all;
        uint32_t points;
        int16_t blast_dx;
        uint32_t row;
    } cases[] = {
        {"143 destroyed", 0, false, 800, 16, BODY143},
        {"144 destroyed", -3, false, 800, 32, BODY144},
        {"166 cleared", 4, true, 0, 16, GROUND_WALKER_BODY_166},
        {"167 destroyed", 0, false, 800, 32, GROUND_WALKER_BODY_167},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Emptying the pools puts the explosion into slot (3, 0), the one filled with marker
        // values below, and keeps the previous case's explosion out of the count.
        pool_all_free(hm);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100).pixel_y(150).score(0));
        // The script's position lies elsewhere: the blast goes where the body was drawn.
        put_obj(hm, 5, 1, body(k.row).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).pos_x(fix(40)).pos_y(fix(30)));
        // What the explosion's record held before: only the two words are cleared.
        hm.put32(obj_addr(3, 0) + 88, 0xDEADBEEF);
        hm.put32(obj_addr(3, 0) + 96, 0xCAFEF00D);
        const RowResult r = run_fn(k.row, B);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.points);
        // The upper part reads this byte of its parent and ends when it is 0, so an ended body has
        // to store it as well as change its own state.
        EXPECT_EQ(byte(B, SUBSTATE), 0);
        EXPECT_EQ(hm.ram32(B), OBJ_DYING1);
        const std::vector<uint32_t> blasts = live(3, EXPL_STATE_SMALL_BURST_SCROLLED);
        ASSERT_EQ(blasts.size(), 1u);
        // The blast lies 16 right of the drawn x for types 143 and 166 and 32 right for 144 and
        // 167, and 24 below it for all four. Taken from the anchor at (40, 30) it would be far
        // away.
        EXPECT_EQ(obj(blasts[0]).pixel_x(), 150 + k.blast_dx);
        EXPECT_EQ(obj(blasts[0]).pixel_y(), 124);
        // The word at offset 88 is the high half of the longword, so clearing it turns 0xDEADBEEF
        // into 0x0000BEEF. The low half keeps what the slot held before.
        EXPECT_EQ(hm.ram32(blasts[0] + 88), 0x0000BEEFu);
        EXPECT_EQ(hm.ram32(blasts[0] + 96), 0x0000F00Du);
        // The caller sees the new explosion's address in both D0 and A1, so these registers are
        // part of the result.
        EXPECT_EQ(r.regs.d[0], blasts[0]);
        EXPECT_EQ(r.regs.a[1], blasts[0]);
    }
    hm.put8(RAM_GAME_FLAGS, 0);
}

TEST_F(WalkerPairs, TheType143BodyDeclinesOnAnUnknownSubStateWhereItsTwinsCarryOn) {
    put_obj(hm, 5, 1, body(BODY143, 7));
    EXPECT_TRUE(declined_clean(run_fn(BODY143, B)));
    hm.put32(RAM_SCROLL_VEL_Y, 0x00010000);
    // The shown position starts at (3, 4), away from the anchor, so finding (150, 99) afterwards
    // proves it was rebuilt from the anchor after one pixel of y scroll.
    put_obj(hm, 5, 1, body(GROUND_WALKER_BODY_166, 7).x(fix(3)).y(fix(4)));
    ASSERT_TRUE(run_fn(GROUND_WALKER_BODY_166, B).done());
    EXPECT_EQ(obj(B).x(), fix(150));
    EXPECT_EQ(obj(B).y(), fix(99)) << "at the scrolled position";
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    // An entering body whose due script step cannot be decoded declines.
    hm.poke_rom16(0x0E0E80, 29);
    for (const uint32_t row : {BODY144, GROUND_WALKER_BODY_167}) {
        // STEP_DONE makes the next script step due at once, so the word 29 at the script address
        // is read as an instruction in this very frame.
        put_obj(hm, 5, 1, body(row, 1).flags(STEP_DONE).script(0x0E0E80));
        EXPECT_FALSE(run_fn(row, B).done()) << hex(row);
    }
}

// The request is tested whenever the aim countdown is 0, also one left from
// before when this aim sets none.
TEST_F(WalkerPairs, ARequestLeftStandingStartsFiringAtTheNextAim) {
    put_behaviour(hm, REC166 + FIRING_TABLE, {{4, 0x0071, frame(7), 0}});
    // The bias of -1000 from the fixture keeps this aim from asking for fire, so sub-state 3 can
    // only come from the 7 already in the request byte.
    GameObj o = body(GROUND_WALKER_BODY_166);
    o.put<uint8_t>(REQUEST, 7);
    put_obj(hm, 5, 1, o);
    ASSERT_TRUE(run_fn(GROUND_WALKER_BODY_166, B).done());
    EXPECT_EQ(byte(B, SUBSTATE), 3);
    // Starting to fire uses up the request. Left standing, it would start the firing table again
    // at the next aim after this one.
    EXPECT_EQ(byte(B, REQUEST), 0);
    EXPECT_EQ(obj(B).behaviour(), REC166 + FIRING_TABLE);
}

TEST_F(WalkerPairs, AWallTurnsAWalkerAndOnlyTheTwinsKeepTheProbesRegisters) {
    // At y 116 the left probe lies at x + 0 for types 143 and 166 and at x + 16 for 144 and 167.
    // The right one lies at x + 31 and x + 47, which gives 181 and 197 at x 150.
    struct Case {
        uint32_t row;
        int16_t probe_x;  // the left probe's x at pixel x 150
        uint16_t heading = 180, heading_after = 0;
        int16_t x = 150;
    } cases[] = {{BODY143, 150}, {GROUND_WALKER_BODY_166, 150}, {BODY144, 166}, {GROUND_WALKER_BODY_167, 166},
                 // Walking right: the right probe, or past x 295, turns it left.
                 {BODY143, 181, 0, 180}, {GROUND_WALKER_BODY_166, 181, 0, 180}, {BODY144, 197, 0, 180}, {GROUND_WALKER_BODY_167, 197, 0, 180},
                 {BODY143, -100, 0, 180, 296}, {BODY144, -100, 0, 180, 296}, {BODY143, -100, 0, 0, 295},
                 {BODY143, 150, 0, 0}};  // a wall behind it does not turn it
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.row << std::dec << " " << k.probe_x << " " << k.heading);
        clear_terrain(hm);
        // A probe_x of -100 puts the terrain out of reach, so in those rows the x limit alone can
        // turn the walker: 296 turns it, 295 does not.
        put_terrain(hm, k.probe_x, 116);
        GameObj o = body(k.row).pos_x(fix(k.x)).x(fix(k.x));
        o.put<uint16_t>(HEADING, k.heading);
        put_obj(hm, 5, 1, o);
        native_regs_t in{};
        const RowResult r = run_fn(k.row, B, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(word(B, HEADING), k.heading_after);
        // The last probe leaves its terrain row offset in D1: y 116 is row 14, and 14 x 640 =
        // 8960. Type 143 gives back the caller's D1, and the other three leave the offset there.
        if (k.heading == 180) { EXPECT_EQ(r.regs.d[1], k.row == BODY143 ? in.d[1] : (116u >> 3) * 640); }
    }
}

// When the countdown to the next aim runs out, a drawn byte with bit 7 clear
// turns the walker around (180 and 0 swap); one with bit 7 set does not.
TEST_F(WalkerPairs, TheAimCountdownRunningOutTurnsTheWalkerOnADrawWithBitSevenClear) {
    // The draw belongs to the step from 1 to 0. Both headings are tried with the same seed to show
    // a swap rather than a fixed new heading.
    struct Case {
        uint8_t countdown;
        uint16_t seed;  // its next draw
        uint16_t heading, heading_after;
    } cases[] = {
        {1, 0x1234, 180, 0},    // draws 0x5B
        {1, 0x1234, 0, 180},
        {1, 0x2000, 180, 180},  // draws 0xA0
        {2, 0x1234, 180, 180},  // still counting: no draw
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.countdown) << " " << std::hex << k.seed << std::dec << " " << k.heading);
        clear_terrain(hm);
        GameObj o = body(BODY143);
        o.put<uint16_t>(HEADING, k.heading);
        o.put<uint8_t>(COUNTDOWN, k.countdown);
        put_obj(hm, 5, 1, o);
        hm.put16(RAM_RNG3_SEED, k.seed);
        ASSERT_TRUE(run_fn(BODY143, B).done());
        EXPECT_EQ(word(B, HEADING), k.heading_after);
        EXPECT_EQ(byte(B, COUNTDOWN), k.countdown - 1);
    }
}

TEST_F(WalkerPairs, ALifetimeRunningOutWhileWalkingLeavesTheBodyDrifting) {
    put_obj(hm, 5, 1, body(BODY143));
    // One frame of life is left, so the next call uses it up and changes the sub-state.
    hm.put16(B + LIFETIME, 1);
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    ASSERT_TRUE(run_fn(BODY143, B).done());
    EXPECT_EQ(byte(B, SUBSTATE), 4);
    ASSERT_TRUE(run_fn(BODY143, B).done());
    // Two frames have run with one pixel of scroll each, yet x fell only from 150 to 149: the
    // frame in which the lifetime ends still counts as walking, and drifting begins with the
    // following one.
    EXPECT_EQ(obj(B).pixel_x(), 149);
    // Drifted off the screen: it ends there, for nothing and without an explosion.
    put_obj(hm, 5, 1, body(BODY143, 4).pos_x(fix(-65)).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(run_fn(BODY143, B).done());
    EXPECT_EQ(hm.ram32(B), OBJ_DYING1);
    EXPECT_EQ(byte(B, SUBSTATE), 0);
    // The record names a player who hit it, so a score of 0 shows that leaving the screen pays
    // nothing even then.
    EXPECT_EQ(score(0), 0u);
    EXPECT_TRUE(live_in(3, EXPL_STATE_SMALL_BURST_SCROLLED).empty());
    hm.put32(RAM_SCROLL_VEL, 0);
}

TEST_F(WalkerPairs, AFireRequestStartsTheFiringTableWhoseShotEntriesFireAShellEachFrame) {
    constexpr uint32_t WAIT_SCRIPT = 0x0E0A80;
    // A wait of 100 frames as the only instruction keeps the body in place, so the shell positions
    // below depend on the scroll and the muzzle offset alone.
    put_script(hm, WAIT_SCRIPT, {{OP_WAIT, frames_operand(100)}});
    struct Case {
        uint32_t row, record, shell;
        int16_t shell_dx;
        uint8_t countdown_mask;
    } cases[] = {{BODY143, REC143, SEEK_STATE_START, 24, 0x1F},
                 {GROUND_WALKER_BODY_166, REC166, SEEK_STATE_START, 24, 0x0F},
                 {BODY144, REC144, SHELL_LARGE, 23, 0x1F},
                 {GROUND_WALKER_BODY_167, REC167, SHELL_LARGE, 23, 0x0F}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        pool_all_free(hm);
        // The previous case leaves one pixel of scroll behind. Without this the starting frame
        // would already shift the body and the expected x of 149 would be wrong.
        hm.put32(RAM_SCROLL_VEL, 0);
        // A bias of 1000 makes the aim in the first frame certain to request fire.
        put_mover(hm, k.record, {.hp = 4, .aim_min = 10, .aim_max = 300, .fire_bias = 1000, .fire_delay = 0x0107});
        // Started in the request frame: four frames of shells, then the command to walk on.
        put_behaviour(hm, k.record + FIRING_TABLE, {{4, 0x0071, frame(7), 0xFFFF0000}, {5, 0x0072, frame(8), 0x00010000}}, 0);
        // The step bit asks for the script's next instruction in the same frame.
        put_obj(hm, 5, 1, body(k.row).flags(CHECK_OFFSCREEN | STEP_DONE).script(WAIT_SCRIPT));
        ASSERT_TRUE(run_fn(k.row, B).done());
        EXPECT_EQ(byte(B, SUBSTATE), 3);
        EXPECT_EQ(byte(B, REQUEST), 0);
        EXPECT_EQ(obj(B).behaviour(), k.record + FIRING_TABLE);
        EXPECT_EQ(byte(B, OBJ_FLAGS) & STEP_DONE, 0);
        EXPECT_EQ(obj(B).move_op(), OP_WAIT);

        // Switched on after the starting frame, so the first shell leaves from 150 - 1 = 149. For
        // type 143 its x is 149 + 24 = 173.
        hm.put32(RAM_SCROLL_VEL, 0x00010000);
        for (int f = 0; f < 3; f++) ASSERT_TRUE(run_fn(k.row, B).done());
        const std::vector<uint32_t> shells = live_in(9, k.shell);
        // Three firing frames leave three shells, one per frame.
        ASSERT_EQ(shells.size(), 3u);
        EXPECT_EQ(obj(shells[0]).pixel_x(), 149 + k.shell_dx);  // from the compensated x
        EXPECT_EQ(obj(shells[0]).pixel_y(), 110);
        EXPECT_EQ(byte(B, SUBSTATE), 3);

        // 0x5F: bit 4 tells the two masks apart, bit 5 and bit 0 a mask one bit off.
        hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, 0x5F));
        // This frame reaches the table's second entry. Its command sends the body back to walking
        // without another shell, and the seed set above decides the new countdown.
        ASSERT_TRUE(run_fn(k.row, B).done());
        EXPECT_EQ(live_in(9, k.shell).size(), 3u);
        EXPECT_EQ(byte(B, SUBSTATE), 2);
        // 0x5F under the mask 0x1F is 31 and under 0x0F is 15, and the countdown ends up one
        // higher, at 32 or 16.
        EXPECT_EQ(byte(B, COUNTDOWN), k.countdown_mask == 0x1F ? 32 : 16);

        // A command of 0 keeps it firing without a shell.
        put_obj(hm, 5, 1, body(k.row, 3).fire_point(0x00000000));
        ASSERT_TRUE(run_fn(k.row, B).done());
        EXPECT_EQ(byte(B, SUBSTATE), 3);
        EXPECT_EQ(byte(B, COUNTDOWN), 0);
        EXPECT_EQ(live_in(9, k.shell).size(), 3u);
    }
    hm.put32(RAM_SCROLL_VEL, 0);
}

TEST_F(WalkerPairs, TheVortexPaysTheScoringPlayerAndEndsTheBodyWithoutAnExplosion) {
    // The catching range is tested at both sides: x 284 and x -10 are caught, x 285 is not. Unlike
    // the plain clear-all, which pays nothing, the vortex pays its 800 points even with the
    // clear-all bit set.
    struct Case {
        const char* what;
        uint32_t row;
        int16_t x;
        bool caught;
        bool clear_all = false;
    } cases[] = {
        {"143 at 284", BODY143, 284, true},
        {"143 under clear-all: ends at once in its base colour", BODY143, 100, true, true},
        {"166 at -10", GROUND_WALKER_BODY_166, -10, true},
        {"167 leaves the scoring player in A1", GROUND_WALKER_BODY_167, 100, true},
        {"144 at 285 walks on", BODY144, 285, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
        // The two colours differ so that the return to the base colour, 0x11 to 0x5A, can be seen.
        put_obj(hm, 5, 1, body(k.row).pos_x(fix(k.x)).x(fix(k.x)).colour(0x11).base_colour(0x5A));
        // The score adds up over the cases, so the expected value is the one before the call plus
        // 800.
        const uint32_t before = score(1);
        native_regs_t in{};
        const RowResult r = run_fn(k.row, B, &in);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(live_in(3, EXPL_STATE_SMALL_BURST_SCROLLED).empty());
        // A body out of reach must be left as it was: no points, still walking, and with the same
        // routine in charge.
        if (!k.caught) {
            EXPECT_EQ(score(1), before);
            EXPECT_EQ(byte(B, SUBSTATE), 2);
            EXPECT_EQ(hm.ram32(B), k.row);
            continue;
        }
        EXPECT_EQ(score(1), before + POINTS);
        EXPECT_EQ(byte(B, SUBSTATE), 0);  // its upper part ends with it
        EXPECT_EQ(byte(B, OBJ_COLOUR), 0x5A);
        EXPECT_NE(hm.ram32(B), k.row);
        EXPECT_EQ(r.regs.d[0], POINTS);
        // Type 167 hands back the scoring player's record in A1, while the other types caught here
        // leave the caller's value.
        EXPECT_EQ(r.regs.a[1], k.row == GROUND_WALKER_BODY_167 ? PLAYER_RECS[1] : in.a[1]);
        if (k.clear_all) {
            EXPECT_EQ(hm.ram32(B), OBJ_DYING1);
        }
    }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
}

// ---- upper part -----------------------------------------------------------------

// Walking, a body follows the y scroll only; it flashes while hit and draws nothing.
TEST_F(WalkerPairs, WalkingBodiesFollowTheYScrollAndFlashWhileHit) {
    const auto run = [this](uint32_t r, uint32_t a) { return run_fn(r, a); };
    for (const uint32_t row : {BODY143, BODY144, GROUND_WALKER_BODY_166, GROUND_WALKER_BODY_167}) {
        SCOPED_TRACE(hex(row));
        // 2.25 pixels on x and 1.5 on y: the fractions would reveal scrolling by whole pixels, and
        // the different amounts a mix-up of the axes.
        hm.put32(RAM_SCROLL_VEL, 0x00024000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
        put_obj(hm, 5, 1, body(row).player_index(5));
        ASSERT_TRUE(run_fn(row, B).done());
        EXPECT_EQ(obj(B).pos_x(), fix(150));
        EXPECT_EQ(obj(B).pos_y(), fix(100) - 0x00018000);
        EXPECT_EQ(obj(B).x(), fix(150));
        EXPECT_EQ(obj(B).y(), fix(100) - 0x00018000);
        // The flash check places its own body, so the scroll is stopped first to keep it from
        // moving during that check.
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        expect_hit_flash(hm, run, row, 5, 1, body(row).player_index(5).base_colour(0x2C));
    }
}

// With the first group of each pair full, shells, explosions and an upper
// part on landing go to the second.
TEST_F(WalkerPairs, SpawnsSpillIntoTheNextGroup) {
    for (const auto& [row, shell, dx] : {std::tuple{BODY143, SEEK_STATE_START, 24}, std::tuple{GROUND_WALKER_BODY_167, SHELL_LARGE, 23}}) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        fill_group(9);
        // Sub-state 3 with the firing command already in the record fires in the first frame, and
        // 9 frames left on the entry keep the table from moving on.
        put_obj(hm, 5, 1, body(row, 3).fire_point(0xFFFF0000).behaviour_timer(9));
        ASSERT_TRUE(run_fn(row, B).done());
        ASSERT_EQ(live(10, shell).size(), 1u);
        EXPECT_EQ(obj(live(10, shell)[0]).pixel_x(), 150 + dx);
        EXPECT_EQ(obj(live(10, shell)[0]).pixel_y(), 110);

        pool_all_free(hm);
        // The second half repeats this for the explosion: a body without hit points needs a slot
        // in group 3, finds none and takes one in group 4.
        fill_group(3);
        put_obj(hm, 5, 1, body(row).hp(0));
        ASSERT_TRUE(run_fn(row, B).done());
        ASSERT_EQ(live(4, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);
        EXPECT_EQ(obj(live(4, EXPL_STATE_SMALL_BURST_SCROLLED)[0]).pixel_y(), 124);
    }
}

TEST_F(WalkerPairs, TheUpperPartKeepsItsPhaseWhenTheBodyTurnsAndEndsWithIt) {
    // In sub-state 3 the body stands still, and upper part A then neither falls nor advances its
    // table. A change of frame must therefore come from the change of heading.
    put_obj(hm, 5, 1, body(BODY143, 3));
    hm.put16(B + HEADING, 0);
    const uint32_t upper = put_obj(hm, 5, 2, GameObj{}.handler(GROUND_WALKER_UPPER_A_MAIN).parent(B).frame(frame(11)));
    hm.put16(upper + HEADING, 180);
    hm.put32(upper + 104, 12u << 16);  // the second entry is current
    ASSERT_TRUE(run_fn(GROUND_WALKER_UPPER_A_MAIN, upper).done());
    EXPECT_EQ(word(upper, HEADING), 0);
    EXPECT_EQ(obj(upper).frame(), frame(13));
    // The upper part stands one pixel below its body's y of 100.
    EXPECT_EQ(obj(upper).pixel_y(), 101);
    const std::vector<uint16_t> drawn = tiles_from(SPRITE_FIRST);
    // Both tiles come from the upper part's call, since a walking body draws nothing itself. Frame
    // 1 gives 0x101 and frame 13 gives 0x10D.
    EXPECT_EQ(drawn, (std::vector<uint16_t>{0x101, 0x10D}));  // the body below, then itself
    // Turning back to 180 takes the other table, in the same phase.
    hm.put16(B + HEADING, 180);
    hm.put32(upper + 104, 12u << 16);
    ASSERT_TRUE(run_fn(GROUND_WALKER_UPPER_A_MAIN, upper).done());
    EXPECT_EQ(word(upper, HEADING), 180);
    EXPECT_EQ(obj(upper).frame(), frame(11));

    // This is the value an ended body leaves behind, and the sign for the upper part to end too.
    hm.put8(B + SUBSTATE, 0);
    const RowResult r = run_fn(GROUND_WALKER_UPPER_A_MAIN, upper);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(upper), OBJ_DYING1);
}

// A moves while its body walks, B while it enters or walks; both copy the body's colour.
TEST_F(WalkerPairs, TheUpperPartFallsOnItsCurveOnlyWhileItsBodyMovesAndTakesTheBodysColour) {
    struct Case {
        uint32_t row;
        uint8_t body_sub;
        bool moves;
    } cases[] = {{GROUND_WALKER_UPPER_A_MAIN, 1, false}, {GROUND_WALKER_UPPER_A_MAIN, 2, true}, {GROUND_WALKER_UPPER_A_MAIN, 3, false}, {GROUND_WALKER_UPPER_A_MAIN, 4, false},
                 {GROUND_WALKER_UPPER_B_MAIN, 1, true},  {GROUND_WALKER_UPPER_B_MAIN, 2, true}, {GROUND_WALKER_UPPER_B_MAIN, 3, false}, {GROUND_WALKER_UPPER_B_MAIN, 4, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.row) << " over sub-state " << int(k.body_sub));
        // Sets the sprite list back to its start, so the two tiles counted at the end of the case
        // belong to this case.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 1, body(BODY143, k.body_sub).colour(0x3D));
        const uint32_t upper = put_obj(hm, 5, 2,
                                       GameObj{}
                                           .handler(k.row)
                                           .parent(B)
                                           .param(work_block(5, 2))
                                           .frame(frame(11))
                                           .behaviour(UPPER_A_TABLE)
                                           .behaviour_timer(9));
        hm.put16(upper + HEADING, 180);  // as its body: no table switch
        // Three pixels of fall on top of the usual one below the body: y becomes 100 + 1 + 3 = 104
        // when the part moves and stays 101 when it does not.
        curve(work_block(5, 2), false, 3);
        ASSERT_TRUE(run_fn(k.row, upper).done());
        EXPECT_EQ(obj(upper).colour(), 0x3D);
        // Part B sits 16 pixels right of its body, part A straight on it.
        EXPECT_EQ(obj(upper).pixel_x(), k.row == GROUND_WALKER_UPPER_B_MAIN ? 166 : 150);
        EXPECT_EQ(obj(upper).y(), fix(k.moves ? 104 : 101));
        // The table timer runs only together with the curve, so a part over a standing body also
        // holds its animation, at 9 instead of 8.
        EXPECT_EQ(obj(upper).behaviour_timer(), k.moves ? 8 : 9);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u);
    }
}

TEST_F(WalkerPairs, UpperPartStartsFaceTheirOwnWay) {
    for (const auto& [row, heading] : {std::pair{UPPER_A_START, 180}, std::pair{UPPER_B_START, 0}}) {
        const uint32_t upper = put_obj(hm, 5, 2, GameObj{}.handler(row).parent(B).param(work_block(5, 2)));
        // 77 is neither heading, so the value read back must have been written by the start
        // routine.
        hm.put16(upper + HEADING, 77);
        const RowResult r = run_fn(row, upper);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(word(upper, HEADING), heading);
        EXPECT_EQ(hm.ram32(upper), row == UPPER_A_START ? GROUND_WALKER_UPPER_A_MAIN : 0x0F8C3Eu);
    }
}

// ---- carriers ------------------------------------------------------------------

// Command 51 starts channel 9 with value 0x33.
using Msgs = std::vector<std::vector<uint8_t>>;
// The first byte of a message equals its length, 3 and 4 here. Both name channel 9, and the second
// also carries the value.
const Msgs CARRIER_SOUND = {{3, 0x81, 9}, {4, 0x86, 9, 0x33}};

// Adds a sound table and a carrier record to the walker fixture, whose movers and tables are
// needed because a landing carrier turns into a walking body.
class Carriers : public WalkerPairs {
protected:
    Carriers() {
        constexpr uint32_t table = 0x185000, record = 0x186000;
        // The highest valid command must be at least 51, or the carrier's sound would be out of
        // range.
        hm.poke_rom16(ROM_SND_LAST, 200);
        hm.put32(RAM_SND_TABLE, table);
        // Table entries are longwords, so command 51 is found at 0x185000 + 204 = 0x1850CC and
        // leads to the record below.
        hm.poke_rom32(table + 4 * 51, record);
        hm.poke_rom_bytes(record, {0, 9, 0x33});
    }
    static constexpr uint32_t C = obj_addr(5, 3);
    // hp is a raw field value: 0 makes a wreck of the carrier in its next frame, fix(3) keeps it
    // alive. Sub-state 0 waits, 1 flies and 2 is wrecked.
    void carrier(int32_t hp, uint8_t sub = 1) {
        put_obj(hm, 5, 3,
                GameObj{}
                    .handler(CARRIER163)
                    .timer_byte(sub)
                    .param(work_block(5, 3))
                    .pos_x(fix(120))
                    .pos_y(fix(60))
                    .hp(hp)
                    .frame(frame(5))
                    .behaviour(BODY_TABLE)
                    .behaviour_timer(30)
                    .flags(0)
                    .x(fix(120))
                    .y(fix(60))
                    .move_op(0)  // no motion op running
                    .counter(0)
                    .player_index(0)
                    .aux(0)
                    .hit_by(0));
        // Standing still by default, so a test that wants another curve has to set it after
        // calling this.
        curve(work_block(5, 3), false);
    }
};

TEST_F(Carriers, AWreckingFrameThatDeclinesLeavesTheSoundRingAlone) {
    carrier(0);
    // The curve step now declines in the frame that would wreck the carrier. Had the sound been
    // queued before that step, it would stay in the ring and be sent a second time when the frame
    // is run again.
    curve(work_block(5, 3), true);
    EXPECT_TRUE(declined_clean(run_fn(CARRIER163, C)));

    // The same frame completing sends the command once.
    curve(work_block(5, 3), false);
    const uint32_t score_before = score(0);
    const RowResult r = run_fn(CARRIER163, C);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.sound_msgs, CARRIER_SOUND);
    EXPECT_EQ(byte(C, SUBSTATE), 2);
    EXPECT_EQ(score(0), score_before);
    ASSERT_EQ(live(9, WRECK_START).size(), 1u);
    ASSERT_EQ(live(9, EMITTER_START).size(), 1u);
    const uint32_t wreck = live(9, WRECK_START)[0], emitter = live(9, EMITTER_START)[0];
    // The wreck appears 10 right of and 22 below the carrier at (120, 60), the emitter 22 right
    // and 38 below.
    EXPECT_EQ(obj(wreck).pixel_x(), 130);
    EXPECT_EQ(obj(wreck).pixel_y(), 82);
    EXPECT_EQ(obj(emitter).pixel_x(), 142);
    EXPECT_EQ(obj(emitter).pixel_y(), 98);

    // Wrecked, it neither registers nor sounds again.
    const RowResult again = run_fn(CARRIER163, C);
    ASSERT_TRUE(again.done());
    EXPECT_TRUE(again.sound_msgs.empty());
}

TEST_F(Carriers, WithTheShotGroupsFullAWreckedCarrierShedsNothingYetSounds) {
    fill_group(9);
    fill_group(10);
    carrier(0);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);  // and the clear-all flag ends it in the same frame
    const RowResult r = run_fn(CARRIER163, C);
    ASSERT_TRUE(r.done());
    // Finding no slot for wreck or emitter stops neither the change to sub-state 2 nor the sound.
    EXPECT_EQ(byte(C, SUBSTATE), 2);
    EXPECT_EQ(r.sound_msgs, CARRIER_SOUND);
    EXPECT_TRUE(live(9, WRECK_START).empty() && live(10, WRECK_START).empty());
    EXPECT_TRUE(live(9, EMITTER_START).empty() && live(10, EMITTER_START).empty());
    EXPECT_EQ(hm.ram32(C), OBJ_DYING1);
    EXPECT_EQ(r.regs.a[1], WRECKED163 + 8);  // a wreck was tried
}

// Flying, a carrier's anchor follows the scroll on both axes, and it flashes while hit.
TEST_F(Carriers, AFlyingCarrierFollowsTheScrollAndFlashesWhileHit) {
    carrier(fix(3));
    hm.put32(RAM_SCROLL_VEL, 0x00024000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
    ASSERT_TRUE(run_fn(CARRIER163, C).done());
    // Unlike a walking body, which follows the y scroll alone, a carrier in the air loses the
    // scroll on x too: 120 - 2.25 = 117.75.
    EXPECT_EQ(obj(C).pos_x(), fix(120) - 0x00024000);
    EXPECT_EQ(obj(C).pos_y(), fix(60) - 0x00018000);
    EXPECT_EQ(obj(C).x(), obj(C).pos_x()) << "a curve that moves by nothing";
    EXPECT_EQ(obj(C).y(), obj(C).pos_y());
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    carrier(fix(3));
    expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return run_fn(r, a); }, CARRIER163, 5, 3,
                     obj(C).base_colour(0x2C));
}

// With groups 9 and 5 full, a wrecked carrier's wreck and emitter, and a
// landing carrier's upper part, go to groups 10 and 6.
TEST_F(Carriers, ItsSpawnsSpillIntoTheNextGroup) {
    fill_group(9);
    carrier(0);
    ASSERT_TRUE(run_fn(CARRIER163, C).done());
    ASSERT_EQ(live(10, WRECK_START).size(), 1u);
    ASSERT_EQ(live(10, EMITTER_START).size(), 1u);
    EXPECT_EQ(obj(live(10, WRECK_START)[0]).pixel_x(), 130);
    EXPECT_EQ(obj(live(10, EMITTER_START)[0]).pixel_x(), 142);

    pool_all_free(hm);
    fill_group(5);
    carrier(fix(3));
    put_behaviour(hm, 0x0E0A00, {{1, 0x0061, frame(6), 0}});
    hm.put32(C + OBJ_BEHAVIOUR, 0x0E0A00);
    // With one frame left on a one-entry table, this call runs into the hold entry, which is the
    // signal to land.
    hm.put16(C + OBJ_BEHAVIOUR_TIMER, 1);
    ASSERT_TRUE(run_fn(CARRIER163, C).done());
    EXPECT_EQ(live(6, UPPER_A_START).size(), 1u);
    EXPECT_EQ(hm.ram32(C), GROUND_WALKER_BODY_166);
}

TEST_F(Carriers, AWaitingCarrierIsArmedOnScreenAndThenTakesDamage) {
    carrier(fix(3), 0);
    // Bit 1 is set while the carrier waits and cannot be hurt. Being armed clears it.
    hm.put8(C + OBJ_COLL_FLAGS, 0x02);
    ASSERT_TRUE(run_fn(CARRIER163, C).done());
    EXPECT_EQ(byte(C, SUBSTATE), 1);
    EXPECT_EQ(byte(C, OBJ_COLL_FLAGS) & 0x02, 0);
    // The off-screen test is switched on with the arming, so a carrier still waiting beyond the
    // edge is not ended by it.
    EXPECT_TRUE(byte(C, OBJ_FLAGS) & CHECK_OFFSCREEN);
    // Right of its arming span it keeps waiting, unhurt.
    carrier(fix(3), 0);
    put_obj(hm, 5, 3, obj(C).flags(0x80).pos_x(fix(336)));
    hm.put8(C + OBJ_COLL_FLAGS, 0x02);
    ASSERT_TRUE(run_fn(CARRIER163, C).done());
    EXPECT_EQ(byte(C, SUBSTATE), 0);
    EXPECT_EQ(byte(C, OBJ_COLL_FLAGS) & 0x02, 0x02);
    EXPECT_EQ(byte(C, OBJ_FLAGS), 0x80);
    // Flying off the screen it ends, shedding nothing.
    carrier(fix(3), 1);
    put_obj(hm, 5, 3, obj(C).flags(CHECK_OFFSCREEN).pos_x(fix(400)).pos_y(fix(300)));
    ASSERT_TRUE(run_fn(CARRIER163, C).done());
    EXPECT_EQ(hm.ram32(C), OBJ_DYING1);
    EXPECT_TRUE(live_in(9, WRECK_START).empty());
}

TEST_F(Carriers, AtItsHoldEntryACarrierLandsAsABodyOrEndsWithoutRoomForItsUpperPart) {
    constexpr uint32_t LANDED167 = 0x0F9F86, SCRIPT167 = 0x0F9DD6;
    // The fixture fills the landing table of type 166 but not that of 167, so it is written here
    // before the type 164 case needs it.
    put_behaviour(hm, LANDED167, {{50, 0x0042, frame(23), FIRE_POINT}}, 0);
    // Carrier 163 lands as body 166 with upper part A, and 164 as body 167 with part B. They set
    // down at 120 + 26 = 146 and 120 - 9 = 111, both at y 60 + 20 = 80.
    struct Case {
        const char* what;
        uint32_t row;
        bool room;
        uint32_t upper_start, body, script, table, frame;
        uint16_t attr;
        int16_t x;
    } cases[] = {
        {"163", CARRIER163, true, UPPER_A_START, GROUND_WALKER_BODY_166, SCRIPT166, LANDED166, frame(21), 0x0041, 146},
        {"163 without room", CARRIER163, false, UPPER_A_START, 0, 0, 0, 0, 0, 0},
        {"164", CARRIER164, true, UPPER_B_START, GROUND_WALKER_BODY_167, SCRIPT167, LANDED167, frame(23), 0x0042, 111},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        carrier(fix(3));
        put_behaviour(hm, 0x0E0A00, {{1, 0x0061, frame(6), 0}});
        hm.put32(C + OBJ_BEHAVIOUR, 0x0E0A00);
        hm.put16(C + OBJ_BEHAVIOUR_TIMER, 1);
        if (!k.room) {
            fill_group(5);
            fill_group(6);
        }
        const RowResult r = run_fn(k.row, C);
        ASSERT_TRUE(r.done());
        if (!k.room) {
            // The body leaves its drawing to the upper part, so one without it could not be seen.
            // The carrier ends instead of landing.
            EXPECT_EQ(hm.ram32(C), OBJ_DYING1);
            continue;
        }
        ASSERT_EQ(live(5, k.upper_start).size() + live(6, k.upper_start).size(), 1u);
        const uint32_t upper = live(5, k.upper_start).empty() ? live(6, k.upper_start)[0] : live(5, k.upper_start)[0];
        EXPECT_EQ(hm.ram32(C), k.body);
        EXPECT_EQ(byte(C, SUBSTATE), 1);
        EXPECT_EQ(word(C, LIFETIME), 900);
        EXPECT_EQ(byte(C, OBJ_COLOUR), 124);
        EXPECT_EQ(byte(C, 79), 124);
        EXPECT_EQ(obj(C).pixel_x(), k.x);
        EXPECT_EQ(obj(C).pixel_y(), 80);
        // Landing moves the anchor to the shown position. A walking body takes its shown position
        // from the anchor, so a difference left here would make it jump in the next frame.
        EXPECT_EQ(obj(C).pos_x(), obj(C).x());
        EXPECT_EQ(hm.ram32(C + 68), k.script);
        EXPECT_EQ(obj(C).frame(), k.frame);
        // D0 shows the order of the work: the upper part's address came first, then a word-sized
        // load of the table's attribute replaced the low half alone.
        EXPECT_EQ(r.regs.d[0], (upper & 0xFFFF0000u) | k.attr);
        EXPECT_EQ(r.regs.a[1], k.table + 8);
    }
}

// ---- debris -------------------------------------------------------------------

TEST_F(WalkerPairs, TheWreckDriftsShowsEachEntrysZoomAndLiftAndEndsOnItsHoldEntry) {
    constexpr uint32_t WRECK164 = 0x0F9428, WRECK164_TABLE = 0x0F943A, WRECK_MAIN = 0x0F8F6E;
    // Each START takes its own table.
    constexpr uint32_t WRECK163_TABLE = 0x0F8FAC;
    put_behaviour(hm, WRECK163_TABLE, {{4, 0x0065, frame(32), 0x00200003}});
    const uint32_t w163 = put_obj(hm, 9, 1, GameObj{}.handler(WRECK_START).x(fix(90)).y(fix(70)));
    native_regs_t in163{};
    const RowResult start163 = run_fn(WRECK_START, w163, &in163);
    ASSERT_TRUE(start163.done());
    EXPECT_EQ(hm.ram32(w163), WRECK_MAIN);
    EXPECT_EQ(obj(w163).frame(), frame(32));
    EXPECT_EQ(obj(w163).hp(), fix(1)) << "the debris record's";
    // The attribute is loaded as a word, so the high half of the caller's D0 must come through
    // unchanged.
    EXPECT_EQ(start163.regs.d[0], (in163.d[0] & 0xFFFF0000) | 0x0065);
    EXPECT_EQ(start163.regs.a[1], WRECK163_TABLE + 8);
    // Two frames zoomed 0x40 and lifted 5, three zoomed 0x60 and lifted -2, then the hold.
    put_behaviour(hm, WRECK164_TABLE, {{2, 0x0061, frame(30), 0x00400005}, {3, 0x0062, frame(31), 0x0060FFFE}});
    // The half pixel on x makes a position cut to whole pixels fail the comparison below.
    const int32_t x0 = fix(100) + 0x8000, y0 = fix(80);
    const uint32_t w = put_obj(hm, 9, 0, GameObj{}.handler(WRECK164).x(x0).y(y0));
    native_regs_t in{};
    const RowResult start = run_fn(WRECK164, w, &in);
    ASSERT_TRUE(start.done());
    EXPECT_EQ(hm.ram32(w), WRECK_MAIN);
    EXPECT_EQ(obj(w).frame(), frame(30));
    EXPECT_EQ(start.regs.d[0], (in.d[0] & 0xFFFF0000) | 0x0061);
    EXPECT_EQ(start.regs.a[1], WRECK164_TABLE + 8);

    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    struct Frame {
        uint8_t zoom;
        int16_t lift;
    } shown[] = {{0x40, 5}, {0x60, -2}, {0x60, -2}, {0x60, -2}};
    int n = 1;
    for (const Frame& f : shown) {
        SCOPED_TRACE(n);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_fn(WRECK_MAIN, w).done());
        ASSERT_EQ(hm.ram32(w), WRECK_MAIN);
        EXPECT_EQ(obj(w).x(), x0 - n * 0x00010000);
        EXPECT_EQ(obj(w).pos_y(), y0 - n * 0x00008000);
        // The lift is added to the scrolled anchor afresh in each frame and does not build up:
        // after three frames at -2 the wreck is still 2 pixels above pos_y.
        EXPECT_EQ(obj(w).y(), obj(w).pos_y() + f.lift * 0x10000);
        EXPECT_EQ(obj(w).zoom_y(), f.zoom);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
        n++;
    }
    ASSERT_TRUE(run_fn(WRECK_MAIN, w).done());
    EXPECT_EQ(hm.ram32(w), OBJ_DYING1);
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

TEST_F(WalkerPairs, ASparkThrownAtMinusSevenRisesThirtyThreeFramesAndEndsBelowItsStart) {
    const uint32_t spark = put_obj(hm, 9, 0,
                                   GameObj{}
                                       .handler(GROUND_WALKER_SPARK_MAIN)
                                       .x(fix(100) + 0x8000)
                                       .y(fix(150))
                                       .pos_y(fix(150))
                                       .frame(frame(22))
                                       .behaviour(SPARK_TABLE0)
                                       .behaviour_timer(60));
    // The vertical speed is a 16.16 value at offset 84, and negative moves up. The routine changes
    // it as the spark flies, which makes the path an arc.
    hm.put32(spark + 84, uint32_t(-7) << 16);
    hm.put32(RAM_SCROLL_VEL, 0x00010000);  // it drifts with the scroll
    std::vector<int32_t> ys;
    // The limit of 200 frames stops the loop should the spark fail to end.
    for (int f = 0; f < 200 && hm.ram32(spark) == GROUND_WALKER_SPARK_MAIN; f++) {
        ASSERT_TRUE(run_fn(GROUND_WALKER_SPARK_MAIN, spark).done());
        ys.push_back(obj(spark).y());
    }
    hm.put32(RAM_SCROLL_VEL, 0);
    ASSERT_EQ(hm.ram32(spark), OBJ_DYING1);
    // The number of heights includes the last frame, so the spark still drifts in the frame in
    // which it ends.
    EXPECT_EQ(obj(spark).x(), fix(100) + 0x8000 - int32_t(ys.size()) * 0x00010000);
    int rising = 0;
    while (rising + 1 < int(ys.size()) && ys[rising + 1] < ys[rising]) rising++;
    // The loop counts drops from one recorded height to the next. The first record is itself
    // already a rise from 150, hence the added 1.
    EXPECT_EQ(rising + 1, 33);
    // The spark ends in the first frame whose whole-pixel y is greater than its start of 150. The
    // height before that was still at or above the start line.
    EXPECT_GT(int16_t(ys.back() >> 16), 150);
    EXPECT_LE(int16_t(ys[ys.size() - 2] >> 16), 150);
}

TEST_F(WalkerPairs, ASparkStartDrawsTableSpreadAndRiseInThatOrderAndKeepsTheFraction) {
    const uint32_t spark = put_obj(hm, 9, 0, GameObj{}.handler(SPARK_START).pixel_x(100));
    // Draws with a bit set just past each mask and just inside it: bits 1 and 2 of the
    // table's and the rise's, bits 3 and 4 of the spread's.
    const uint16_t seed = seed_byte_for(
        [](uint16_t s1) {
            const uint16_t s2 = step_byte(s1), s3 = step_byte(s2);
            return uint32_t(((s1 >> 8) & 6) == 6 && ((s2 >> 8) & 0x18) == 0x18 && ((s3 >> 8) & 6) == 6);
        },
        1);
    // The seed is set twice: once to take down the three draws the routine will see, and again so
    // that the routine repeats them.
    hm.put16(RAM_RNG3_SEED, seed);
    uint32_t draws[3];
    for (uint32_t& d : draws) d = Rng_Mix1D60(&ctx) & 0xFF;
    hm.put16(RAM_RNG3_SEED, seed);
    // A marker in the fraction half of the speed. The start routine writes the whole-pixel word at
    // 84 and leaves this one alone.
    hm.put16(spark + 86, 0xBEEF);
    const RowResult r = run_fn(SPARK_START, spark);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(spark).frame(), frame((draws[0] & 3) == 0 ? 22 : 23 + (draws[0] & 3)));
    // The spread runs from -8 to +7: a draw whose low four bits are 12 gives x 100 + 12 - 8 = 104.
    EXPECT_EQ(obj(spark).pixel_x(), 100 + int32_t(draws[1] & 15) - 8);
    // The speed lies between -7 and -4 pixels a frame, so low bits of 2 give -5.
    const uint16_t rise = uint16_t(int32_t(draws[2] & 3) - 7);
    EXPECT_EQ(word(spark, 84), rise);
    EXPECT_EQ(word(spark, 86), 0xBEEF);
    EXPECT_EQ(byte(spark, OBJ_COLOUR), 90);
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, rise);
    EXPECT_EQ(hm.ram32(spark), GROUND_WALKER_SPARK_MAIN);
}

TEST_F(WalkerPairs, TheSparkEmitterThrowsForNineteenFramesAndEndsOnTheTwentieth) {
    const uint32_t emitter = put_obj(hm, 9, 0, GameObj{}.handler(EMITTER_START).pixel_x(80).pixel_y(90));
    ASSERT_TRUE(run_fn(EMITTER_START, emitter).done());
    int frames = 0;
    // The start call does not count among the 20 frames, and the limit of 40 keeps the loop finite
    // if the emitter does not end.
    for (; frames < 40 && hm.ram32(emitter) == 0x0F9120u; frames++) ASSERT_TRUE(run_fn(0x0F9120, emitter).done());
    EXPECT_EQ(frames, 20);
    EXPECT_EQ(hm.ram32(emitter), OBJ_DYING1);
    // Each spark starts where the emitter was.
    for (const uint32_t s : live(9, SPARK_START)) EXPECT_EQ(obj(s).pixel_x(), 80);
}

// A random byte of at most 70 throws a spark.
// The emitter and its sparks follow the scroll on both axes; with group 9
// full a spark goes to group 10.
TEST_F(WalkerPairs, EmitterAndSparksFollowTheScrollAndSpill) {
    hm.put32(RAM_SCROLL_VEL, 0x00024000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00018000);
    fill_group(9);
    // Placed directly in group 10 because group 9 was just filled. The spark it throws has to find
    // another free slot there.
    const uint32_t emitter = put_obj(hm, 10, 5, GameObj{}.handler(0x0F9120).x(fix(80)).y(fix(90)).counter(5));
    hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, 3));
    ASSERT_TRUE(run_fn(0x0F9120, emitter).done());
    EXPECT_EQ(obj(emitter).x(), fix(80) - 0x00024000);
    EXPECT_EQ(obj(emitter).y(), fix(90) - 0x00018000);
    ASSERT_EQ(live(10, SPARK_START).size(), 1u);
    // The spark has the emitter's y after scrolling, so the emitter moves first and throws
    // afterwards.
    EXPECT_EQ(obj(live(10, SPARK_START)[0]).y(), obj(emitter).y());

    const uint32_t spark = put_obj(hm, 10, 6,
                                   GameObj{}.handler(GROUND_WALKER_SPARK_MAIN).x(fix(100)).y(fix(150)).pos_y(fix(150)).frame(frame(22))
                                       .behaviour(SPARK_TABLE0).behaviour_timer(60));
    hm.put32(spark + 84, uint32_t(-7) << 16);
    ASSERT_TRUE(run_fn(GROUND_WALKER_SPARK_MAIN, spark).done());
    EXPECT_EQ(obj(spark).x(), fix(100) - 0x00024000);
    EXPECT_EQ(obj(spark).pos_y(), fix(150) - 0x00018000);
    // In its first frame the spark moves by the full 7 pixels before its speed changes: 150 - 1.5
    // - 7 = 141.5. The anchor takes the scroll alone.
    EXPECT_EQ(obj(spark).y(), fix(150) - 0x00018000 - fix(7));
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
}

TEST_F(WalkerPairs, TheSparkEmitterThrowsOnADrawOfAtMostSeventy) {
    // 70 and 71 stand on the two sides of the limit. 255 shows that the byte is compared as
    // unsigned, since as a signed byte it would be -1 and throw.
    for (const auto& [draw, thrown] : {std::pair{69u, true}, {70u, true}, {71u, false}, {255u, false}}) {
        pool_all_free(hm);
        const uint32_t emitter = put_obj(hm, 9, 0, GameObj{}.handler(0x0F9120).pixel_x(80).pixel_y(90).counter(5));
        hm.put16(RAM_RNG3_SEED, seed_byte_for([](uint16_t s) { return uint32_t(s >> 8); }, draw));
        ASSERT_TRUE(run_fn(0x0F9120, emitter).done()) << draw;
        EXPECT_EQ(live(9, SPARK_START).size(), thrown ? 1u : 0u) << draw;
        // The counter falls whether or not a spark was thrown, so the emitter's life does not
        // depend on the draws.
        EXPECT_EQ(obj(emitter).counter(), 4) << draw;
    }
}

}  // namespace

namespace {

// Needs no fixture, as it looks at the program table alone and runs no routine.
TEST(WalkerPairRows, EveryRoutineIsARegisterFormRowOfStageEnemiesTwo) {
    const tq_native_table_t* t = tq_native_program_table();
    // When the table cannot be built the pointer is null, and the message then gives the reason
    // instead of a crash in the loop.
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (const uint32_t addr : {0x0F82E0u, 0x0F8692u, 0x0F86B4u, 0x0F8836u, 0x0F8C1Eu, 0x0F8C3Eu, 0x0F8D54u, 0x0F8F52u,
                                0x0F8F6Eu, 0x0F9108u, 0x0F9120u, 0x0F917Au, 0x0F91CAu, 0x0F922Cu, 0x0F9428u, 0x0F95FEu,
                                0x0F9AD4u}) {
        const auto it =
            std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        // Must stop the test here, because the lines below read through the iterator.
        ASSERT_NE(it, t->rows.end()) << tq_test::hex(addr);
        // The subsystem numbers stand in an array parallel to the rows, so the distance from the
        // first row is the index into it.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 8u) << tq_test::hex(addr);
        EXPECT_EQ(std::string(it->desc), "Fn " + tq_test::hex(addr) + " auto");
    }
}

}  // namespace
