// The armed objects of the boss 0x121AC0 through their rows: the weapon body
// with its hatch, row of sprites and five weapons, the turrets with their
// set-up, the attached sprite and the palette cycler.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_12296E.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_121AC0_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t TURRET_SETUP = 0x122F88;
constexpr uint32_t CYCLER = 0x123F2C;
constexpr uint32_t BODY_FRAME = 0x3944C, HATCH_CLOSED = 0x39520, HATCH_HELD = 0x3955C, HATCH_ANIM = 0x122CFE;
// The tables lie end to end: 14 row entries of 3 bytes are 42 bytes, so 0x122DE2 + 0x2A =
// 0x122E0C, and 12 phase bytes more reach the records at 0x122E18. Writing one entry too many
// would overwrite the next table.
constexpr uint32_t ROW_ENTRIES = 0x122DE2, ROW_PHASES = 0x122E0C, ROW_RECORDS = 0x122E18, ROW_FRAMES = 0x397D4;
constexpr uint32_t TURRET_FRAMES = 0x122F74;
constexpr uint32_t HATCH_STEP_A = 0x1B1000, HATCH_STEP_B = 0x1B1008;

// Row entry i: dx 3 + i, dy -1, 0 or 1, zoom 16 i; phase byte j = 11 - j;
// phase record p: flip p AND 3, height p - 5, frame ROW_FRAMES + 8 p.
int row_dx(uint32_t i) { return int(3 + i); }
// The cast comes before the subtraction, so entries 0, 3, 6 give -1 and not a huge unsigned
// number. The value is poked as a byte, which the row has to read as signed.
int row_dy(uint32_t i) { return int(i % 3) - 1; }
int row_zoom(uint32_t i) { return int(16 * i); }
// Only valid for j from 0 to 11, as the subtraction is unsigned; row_expected and the tests reduce
// the sum modulo 12 first. The falling order keeps a phase byte from being mistaken for its own
// index.
uint32_t row_phase(uint32_t j) { return 11 - j; }
// Runs from -5 to 6, so the scaling in row_expected is exercised with negative, zero and positive
// heights.
int record_height(uint32_t p) { return int(p) - 5; }

// Puts a living head in group 3 and an armed body in group 5, with tables poked so that each row
// sprite can be computed by row_expected. Tests change single fields, run one row once and compare
// the sprite list, the spawned objects and the body's own record. The turret tests build on the
// same set-up.
class Boss121AC0Body : public Boss121AC0Test {
protected:
    static constexpr uint32_t B = obj_addr(5, 0);
    Boss121AC0Body() {
        head(0x123FCA);
        put_tile_frame(hm, BODY_FRAME, 0x0100);
        put_tile_frame(hm, HATCH_CLOSED, 0x0200);
        put_tile_frame(hm, HATCH_HELD, 0x0201);
        put_tile_frame(hm, HATCH_STEP_A, 0x0210);
        put_tile_frame(hm, HATCH_STEP_B, 0x0211);
        // Gives the 14 entries distinct dx and zoom values, so a sprite drawn from the wrong entry
        // shows up in its place or size.
        for (uint32_t i = 0; i < 14; i++)
            hm.poke_rom_bytes(ROW_ENTRIES + 3 * i, {uint8_t(row_dx(i)), uint8_t(row_dy(i)), uint8_t(row_zoom(i))});
        for (uint32_t j = 0; j < 12; j++) hm.poke_rom8(ROW_PHASES + j, uint8_t(row_phase(j)));
        for (uint32_t p = 0; p < 12; p++) {
            hm.poke_rom_bytes(ROW_RECORDS + 4 * p, {uint8_t(p & 3), uint8_t(record_height(p))});
            // The record keeps an offset from ROW_FRAMES, not an address; record 5 holds 40 and so
            // leads to tile 0x0505.
            hm.poke_rom16(ROW_RECORDS + 4 * p + 2, uint16_t(8 * p));
            put_tile_frame(hm, ROW_FRAMES + 8 * p, uint16_t(0x0500 + p));
        }
        // The colour 6, the hit mark, the zoom 0x33 and the flip 0x44 are leftovers that a frame
        // of the body has to replace or clear. With zeros here the checks for that would pass
        // without any work done.
        put_obj(hm, 5, 0, attached(B121AC0_BODY).box_left(-8).box_right(40).base_colour(12).colour(6)
                              .hit_by(1).zoom_y(0x33).flip(0x44));
        // The offset from the anchor, x at +80 and y at +82. The anchor stands at 120, 100, which
        // puts the body at 130, 120.
        hm.put16(B + 80, 10);
        hm.put16(B + 82, 20);
        // The row's phase as 16.16 fixed point: phase 5 and a half. A frame adds 0x4000, so a
        // whole phase takes four frames.
        hm.put32(B + 68, 0x00058000);
        // 384 - 128 = 256, which makes the weapon periods come out as the round numbers 30, 80, 10
        // and 8.
        hm.put16(RAM_RANK_WORD, 128);
        hm.put16(RAM_GAME_FRAME, 1);  // no period of the starting rank falls on it
    }
    void head(uint32_t state, uint8_t colour = 0) const {
        put_obj(hm, 3, 0, GameObj{}.handler(state).colour(colour));
        hm.put8(HEAD + 89, 0);  // the boss lives: its parts stay
    }
    // A piece on the anchor as its start leaves it: no flip, zoom or extra offset.
    static GameObj attached(uint32_t state) {
        return GameObj{}.handler(state).parent(HEAD).flip(0).colour(0).zoom_y(0).zoom_x(0).move_rem_y(0);
    }
    // Computes the row independently of the code under test, for a body at bx, by. With the body
    // at 130, 120 and phase 5, entry 0 uses record 6 (height 1) and lands at x 130 + 49 + 3 = 182,
    // y 152 - 1 + 0 + 1 = 152, with tile 0x0506.
    std::vector<SpriteDrawn> row_expected(int bx, int by, uint32_t phase) const {
        std::vector<SpriteDrawn> out;
        int x = bx + 49;
        const int y0 = by + 32;
        for (uint32_t i = 0; i < 14; i++) {
            // The dx values add up along the row: each sprite is placed from the one before it,
            // not from the body.
            x += row_dx(i);
            // The sum wraps as a 16-bit word before the modulo. From phase 0xFFFE the indices run
            // 2, 3 and then 0, because 65536 has become 0; without the cast the third would be 4.
            const uint32_t p = row_phase(uint16_t(phase + i) % 12);
            // The height less one is shrunk by the zoom and rounded down, also below zero. Entry 1
            // at phase 5 has height 0 and zoom 16: -1 * 240 >> 8 is -1, and the final 1 brings it
            // back to 0.
            const int y = y0 + row_dy(i) + (((record_height(p) - 1) * (256 - row_zoom(i))) >> 8) + 1;
            out.push_back({uint16_t(0x0500 + p), x, y, uint16_t(row_zoom(i) << 8)});
        }
        return out;
    }
    // Spawned objects of groups 9-10: {handler, argument}.
    std::vector<std::pair<uint32_t, uint32_t>> shots() const {
        // Collected by group and then by slot, so the expected lists in the tests also fix the
        // order in which the shots were spawned into an empty pool.
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t g = 9; g <= 10; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s)) out.push_back({hm.ram32(obj_addr(g, s)), hm.ram32(obj_addr(g, s) + 12)});
        return out;
    }
};

TEST_F(Boss121AC0Body, WhileArmedTheBodyJoinsTheListsAndDrawsItselfItsHatchAndItsRowAtTheAnchor) {
    block().no_hit(0).write(hm);
    // A different address in the handler field, so that the last check proves the row writes its
    // own.
    hm.put32(B, 0x1228F0);  // entered from its start state
    native_regs_t regs{};
    const RowResult r = run(B121AC0_BODY, B, &regs);
    ASSERT_TRUE(r.done());
    // The order matters, as the list is compared whole: body, hatch, then the row. The hatch sits
    // 72 right of and 48 below the body, hence 202, 168.
    std::vector<SpriteDrawn> want = {{0x0100, 130, 120, 0}, {0x0200, 202, 168, 0}};
    for (const SpriteDrawn& d : row_expected(130, 120, 5)) want.push_back(d);
    EXPECT_EQ(drawn_sprites(hm), want);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{B});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{B});
    EXPECT_EQ(obj(B).colour(), 12) << "the hit was cleared before the flash";
    EXPECT_EQ(obj(B).hit_by(), 0);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8) >> 8, 0) << "the body is drawn unflipped: its flip word is cleared each frame";
    EXPECT_EQ(obj(B).pixel_x(), 130);
    EXPECT_EQ(obj(B).pixel_y(), 120);
    // The row draws through the body's own frame and zoom fields, so they end with the values of
    // entry 13: index 18 modulo 12 is 6, which gives record 5. The zoom below is 13 * 16 = 208 in
    // the high byte.
    EXPECT_EQ(obj(B).frame(), ROW_FRAMES + 8 * row_phase((5 + 13) % 12));
    EXPECT_EQ(hm.ram32(B + 68), 0x0005C000u);
    EXPECT_EQ(hm.ram16(B + 30), uint16_t(row_zoom(13) << 8));
    EXPECT_EQ(obj(B).handler(), B121AC0_BODY);
    // The registers are the last row sprite's draw.
    EXPECT_EQ(regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    EXPECT_EQ(regs.d[0] >> 16, uint32_t(want.back().x));
    EXPECT_EQ(regs.a[0], B);
}

// Starts from a fraction of 0xC000, where the next 0x4000 carries into the phase. The row must be
// drawn with the phase from before the step, and the new one is stored for the next frame.
TEST_F(Boss121AC0Body, ThePhasesMoveAlongTheRowEveryFourFrames) {
    // 7 makes the index pass 11 within the row, and 0xFFFE makes the phase word itself wrap within
    // it.
    for (const uint32_t phase : {0u, 7u, 0xFFFEu}) {
        // Rewinds the sprite list, or the sprites of the pass before would still be in it and
        // drawn_sprites would return both.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(B + 68, phase << 16 | 0xC000);
        native_regs_t regs{};
        ASSERT_TRUE(run(B121AC0_BODY, B, &regs).done());
        const std::vector<SpriteDrawn> all = drawn_sprites(hm);
        // Skips the body and the hatch, which come first in the list.
        EXPECT_EQ(std::vector<SpriteDrawn>(all.begin() + 2, all.end()), row_expected(130, 120, phase)) << phase;
        EXPECT_EQ(hm.ram32(B + 68), uint32_t((phase + 1) << 16));
    }
}

// At phase count 6 the body leaves its anchor, moves by 0x14000 (1.25 pixels) a frame and frees
// itself when its new pixel x is past 319. All weapon bits are set, to show that they are ignored
// meanwhile.
TEST_F(Boss121AC0Body, FromPhaseSixTheBodyFliesRightUndrawnByTheScreenTestAndEndsPast319) {
    hm.put8(RAM_PHASE_COUNT, 6);
    block().cmd0(0x0E).cmd1(0x60).write(hm);
    hm.put16(RAM_RANK_WORD, 384);  // every weapon would fire
    struct Case {
        int32_t x;
        bool freed;
    } cases[] = {{fix(318), false}, {fix(320) - 0x14000, true}, {fix(-40), false}, {fix(400), true}};
    // The bounds on the right edge: 318 moves to 319.25 and stays, while the second case lands on
    // exactly 320 and is freed. -40 is well off the left side but still lives and is drawn.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.x)));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 0, attached(B121AC0_BODY).x(k.x).y(fix(30)).box_left(-8).box_right(40));
        native_regs_t regs{};
        const RowResult r = run(B121AC0_BODY, B, &regs);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(played(r).empty());
        EXPECT_TRUE(shots().empty());
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        if (k.freed) {
            EXPECT_TRUE(obj_is_free(hm, 5, 0));
            EXPECT_TRUE(drawn_sprites(hm).empty());
            continue;
        }
        EXPECT_EQ(obj(B).x(), k.x + 0x14000);
        const std::vector<SpriteDrawn> all = drawn_sprites(hm);
        // Body, hatch and 14 row sprites, also in the case at -40: no part is dropped for being
        // off screen.
        ASSERT_EQ(all.size(), 16u);
        // The list keeps 12 bits of x. From -40 the body moves to -38.75, pixel -39, which is
        // compared as 0xFD9.
        EXPECT_EQ(all[0], (SpriteDrawn{0x0100, (obj(B).pixel_x()) & 0xFFF, 30, 0}));
        EXPECT_EQ(obj(B).handler(), B121AC0_BODY);
    }
}

// The cursor at +58 is a byte offset into the script and the word at +62 counts frames on the
// step. Bit 7 of cmd0 runs the walk, bit 6 pushes it past a hold, and a shut hatch resets both
// words so that the next opening starts at the first step.
TEST_F(Boss121AC0Body, TheHatchOpensOnBit7HoldsAtItsZeroCountAndShutsAtTheEnd) {
    // Steps of 2 and 1 frames, a hold, a step the bit-6 nudge lands in, the end.
    hm.poke_rom16(HATCH_ANIM, 2);
    hm.poke_rom32(HATCH_ANIM + 2, HATCH_STEP_A);
    hm.poke_rom16(HATCH_ANIM + 6, 1);
    hm.poke_rom32(HATCH_ANIM + 8, HATCH_STEP_B);
    hm.poke_rom16(HATCH_ANIM + 12, 0);
    hm.poke_rom32(HATCH_ANIM + 14, 0x00010002);  // nudged by 2: the count word 1, then the frame 0x0002xxxx
    hm.poke_rom16(HATCH_ANIM + 18, 0xFFFF);
    // Each case is one frame from a given state. In the third, the timer 2 has used up the first
    // step's count of 2, so the cursor goes from 0 to 6 and the second step is drawn. In the last,
    // the end mark turns 0xC5 into 0x05: only the two hatch bits go.
    struct Case {
        uint8_t cmd0;
        uint16_t cursor, timer;
        uint16_t tile;  // drawn as the hatch
        uint8_t cmd0_after;
        uint16_t cursor_after;
    } cases[] = {
        {0x00, 6, 1, 0x0200, 0x00, 0},    // shut: closed, walk reset
        {0x80, 0, 0, 0x0210, 0x80, 0},    // first step
        {0x80, 0, 2, 0x0211, 0x80, 6},    // next step
        {0x80, 6, 1, 0x0201, 0x80, 12},   // held at the 0 count
        {0x81, 6, 1, 0x0201, 0x81, 12},   // bit 0 is not the nudge
        {0xC0, 6, 1, 0x0201, 0xC0, 14},   // and nudged on by bit 6
        {0xC5, 18, 0, 0x0200, 0x05, 0},   // the end: bits 6-7 cleared, shut
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.cmd0) + " " + std::to_string(k.cursor));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(B + 58, k.cursor);
        hm.put16(B + 60, 0x5A5A);  // between the cursor and the count, not the hatch's
        hm.put16(B + 62, k.timer);
        // Written anew for each case, since the end of the script clears bits in it.
        block().cmd0(k.cmd0).write(hm);
        native_regs_t regs{};
        ASSERT_TRUE(run(B121AC0_BODY, B, &regs).done());
        EXPECT_EQ(hm.ram16(B + 60), 0x5A5A);
        const std::vector<SpriteDrawn> all = drawn_sprites(hm);
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(all[1], (SpriteDrawn{k.tile, 202, 168, 0}));
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        EXPECT_EQ(hm.ram16(B + 58), k.cursor_after);
        if (k.tile == 0x0200) {
            EXPECT_EQ(hm.ram16(B + 62), 0) << "a shut hatch starts its walk over";
        }
    }
}

// Frames are drawn before the weapons are handled, so a frame that cannot be drawn must make the
// row decline with no sound message already sent. The rank and bit 2 of cmd0 are set so that a
// weapon with a sound would otherwise fire.
TEST_F(Boss121AC0Body, AnOversizedRowFrameDeclinesBeforeAnyWeaponSound) {
    hm.put16(RAM_RANK_WORD, 384);
    block().cmd0(0x84).cmd1(0x40).write(hm);
    hm.poke_rom16(HATCH_ANIM, 0xFFFF);
    // Index 18 modulo 12 is 6, so this spoils record 5, which entries 1 and 13 of the row show at
    // phase 5.
    hm.poke_rom32(ROW_FRAMES + 8 * row_phase((5 + 13) % 12), 0x00000001);  // zero rows: 65536 cells
    const RowResult r = run(B121AC0_BODY, B);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// ---- weapons ------------------------------------------------------------------------------------

// The rank periods are taken of the unsigned word 384 - rank: 30 k >> 8, 5 k >> 4,
// 5 k >> 7, k >> 5 for the weapons of bits 3, 2, 1 and cmd1 bit 6.
TEST_F(Boss121AC0Body, EachWeaponFiresOnItsRankPeriodWhileItsBitIsSet) {
    constexpr uint32_t SEED = 0x00020000;  // an even draw: nothing of it hides bit 0 of the argument
    // The weapon of bit 3 puts the low word of one random draw into its argument; computing it
    // here keeps the expected value tied to the same seed.
    const uint16_t draw = uint16_t(draws(SEED, 1)[0]);
    using Shots = std::vector<std::pair<uint32_t, uint32_t>>;
    // One frame per case. A weapon fires when the frame is a multiple of its period, and two of
    // them also look at the number of the period modulo 8: with a period of 10, frames 10, 20 and
    // 80 are volleys 1, 2 and 0 with different angles, and frame 30 is volley 3, which is empty.
    // At period 0 the frame itself is that number, so frame 9 repeats volley 1.
    struct Case {
        uint8_t cmd0, cmd1;
        uint16_t rank, frame;
        Shots want;
        std::vector<uint8_t> sounds;
        uint8_t alt = 0;
    } cases[] = {
        // rank 128: P30 = 30, P5a = 80, P5b = 10, P32 = 8
        {0x08, 0, 128, 60, {{0x0CC570, 0x5C340000u | draw}}, {}},
        {0x08, 0, 128, 61, {}, {}},
        {0x04, 0, 128, 160, {{0x0CC756, 0x5E323000}}, {41}},
        {0x04, 0, 128, 170, {}, {}},
        {0x04, 0, 128, 80, {{0x0CC756, 0x5E323000}}, {41}},  // every 80 frames: not every 160
        {0x04, 0, 128, 120, {}, {}},                        // nor every 40
        {0x04, 0, 128, 160, {{0x0CC756, 0x5E323000}}, {124}, 1},  // the other set
        {0x02, 0, 128, 10, {{0x11B5E6, 0x6912B000}, {0x11B5E6, 0x5F16A000}, {0x11B5E6, 0x541D9000}}, {}},
        {0x02, 0, 128, 20, {{0x11B5E6, 0x7C14B000}, {0x11B5E6, 0x7218A000}, {0x11B5E6, 0x681F9000}}, {}},
        {0x02, 0, 128, 30, {}, {}},   // the fourth period of eight: none
        {0x02, 0, 128, 15, {}, {}},   // between periods (its volley number would be 1)
        {0x02, 0, 128, 80, {{0x11B5E6, 0x5810B000}, {0x11B5E6, 0x4D14A000}, {0x11B5E6, 0x43159000}}, {}},
        {0x00, 0x40, 128, 24, {{0x0CD956, 0x050E8000}, {0x0CDCA0, 0x050E8000}}, {42}},
        {0x00, 0x40, 128, 24, {{0x0CD956, 0x050E8000}, {0x0CDCA0, 0x050E8000}}, {125}, 1},
        {0x00, 0x40, 128, 32, {}, {}},  // period 4 of 8
        {0x00, 0x40, 128, 63, {}, {}},
        // rank 384: every period 0, every frame; the volley numbers count frames
        {0x08, 0, 384, 7, {{0x0CC570, 0x5C340000u | draw}}, {}},
        {0x04, 0, 384, 7, {{0x0CC756, 0x5E323000}}, {41}},
        {0x02, 0, 384, 9, {{0x11B5E6, 0x6912B000}, {0x11B5E6, 0x5F16A000}, {0x11B5E6, 0x541D9000}}, {}},
        {0x00, 0x40, 384, 11, {{0x0CD956, 0x050E8000}, {0x0CDCA0, 0x050E8000}}, {42}},
        {0x00, 0x40, 384, 12, {}, {}},
        // rank 386: 384 - rank wraps to 65534 as an unsigned word: P30 = 7679
        {0x08, 0, 386, 7679, {{0x0CC570, 0x5C340000u | draw}}, {}},
        {0x08, 0, 386, 30, {}, {}},
        // rank 367: 384 - rank = 17 gives P30 = 1
        {0x08, 0, 367, 1, {{0x0CC570, 0x5C340000u | draw}}, {}},
        // bits off, or only those no weapon reads: nothing
        {0x00, 0x00, 384, 0, {}, {}},
        {0x01, 0x9F, 384, 9, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.cmd0) + " " + hex(k.cmd1) + " rank " + std::to_string(k.rank) + " frame " + std::to_string(k.frame));
        // Clears the shots of the case before, which shots() would count again. The head and the
        // body go with them, so both have to be put back.
        pool_all_free(hm);
        head(0x123FCA);
        put_obj(hm, 5, 0, attached(B121AC0_BODY));
        // The draw moves the seed on; without this reset only the first random shot would match.
        hm.put32(RAM_RNG_SEED, SEED);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().cmd0(k.cmd0).cmd1(k.cmd1).write(hm);
        native_regs_t regs{};
        const RowResult r = run(B121AC0_BODY, B, &regs);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(shots(), k.want);
        EXPECT_EQ(played(r), k.sounds);
        if (!k.want.empty()) {
            EXPECT_EQ(hm.ram32(obj_addr(9, 0) + 8), B) << "the body is the parent";
        }
    }
}

// This weapon has no rank period: it fires on frame 1, where the others are silent. Clearing bit 5
// turns 0x25 into 0x05 and leaves the other bits alone, and the second run proves that one request
// gives one shot.
TEST_F(Boss121AC0Body, TheBurstBitFiresOnceAndIsCleared) {
    block().cmd1(0x25).write(hm);
    native_regs_t regs{};
    ASSERT_TRUE(run(B121AC0_BODY, B, &regs).done());
    EXPECT_EQ(shots(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x0CCA8E, 0x5E325000}}));
    EXPECT_EQ(block().cmd1(), 0x05);
    ASSERT_TRUE(run(B121AC0_BODY, B, &regs).done());
    EXPECT_EQ(shots().size(), 1u);
}

// Two cases in which a set weapon bit yields no shot. With groups 9 and 10 full the weapon still
// goes through its turn and plays its sound; past phase 5 the weapons are not reached at all, so a
// pending burst bit is kept.
TEST_F(Boss121AC0Body, PastPhaseFiveNoWeaponFiresAndFullGroupsAreSkipped) {
    hm.put16(RAM_RANK_WORD, 384);
    block().cmd0(0x0E).cmd1(0x60).write(hm);
    fill_groups(9, 2);
    native_regs_t regs{};
    RowResult r = run(B121AC0_BODY, B, &regs);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_CHARGE_HUM, SOUND_BEAM})) << "the sounds play though no shot found room";
    pool_all_free(hm);
    head(0x123FCA);
    // Far enough from the right edge that the body survives the frame, so the missing shots are
    // not due to its being freed.
    put_obj(hm, 5, 0, attached(B121AC0_BODY).x(fix(100)));
    hm.put8(RAM_PHASE_COUNT, 6);
    block().cmd1(0x20).write(hm);
    r = run(B121AC0_BODY, B, &regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(shots().empty());
    EXPECT_TRUE(played(r).empty());
    EXPECT_EQ(block().cmd1(), 0x20) << "the burst bit waits while the body flies off";
}

TEST_F(Boss121AC0Body, EveryWeaponsShotsTakeGroupsNineAndTen) {
    struct Case {
        uint8_t cmd0, cmd1;
        uint32_t handler;
    } cases[] = {{0x08, 0, 0x0CC570}, {0x04, 0, 0x0CC756}, {0x02, 0, 0x11B5E6},
                 {0, 0x20, 0x0CCA8E}, {0, 0x40, 0x0CD956}, {0, 0x40, 0x0CDCA0}};
    for (const Case& k : cases) {
        // Rebuilds all that a shot depends on, because the burst weapon clears its bit on firing
        // and would stay silent on a second call. Rank 384 and frame 0 suit the weapons with
        // periods.
        const auto fire = [&] {
            put_obj(hm, 5, 0, attached(B121AC0_BODY));
            hm.put16(RAM_RANK_WORD, 384);
            hm.put16(RAM_GAME_FRAME, 0);
            block().cmd0(k.cmd0).cmd1(k.cmd1).write(hm);
            native_regs_t regs{};
            ASSERT_TRUE(run(B121AC0_BODY, B, &regs).done());
        };
        EXPECT_EQ(landings(9, 2, k.handler, fire), landing_groups(9, 2)) << hex(k.handler);
    }
}

TEST_F(Boss121AC0Body, TheBodyTurretAndSpriteFreeThemselvesOnceTheHeadEndsTheParts) {
    end_parts();
    for (const uint32_t row : {B121AC0_BODY, B121AC0_TURRET, B121AC0_SPRITE}) {
        // The three rows take turns in one slot, which the run before has freed, so it is filled
        // again each time.
        put_obj(hm, 5, 0, attached(row));
        const RowResult r = run(row, B);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 5, 0)) << hex(row);
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

// ---- turrets ------------------------------------------------------------------------------------

class Boss121AC0Turret : public Boss121AC0Body {
protected:
    // Slot 3 of the body's group, so that the body in slot 0 can stay in place beside it.
    static constexpr uint32_t T = obj_addr(5, 3);
    Boss121AC0Turret() {
        for (uint32_t i = 0; i < 4; i++) put_tile_frame(hm, 0x1B2000 + 8 * i, uint16_t(0x0700 + i));
        // The turret finds its four frames through a table of addresses; the tiles 0x0700 to
        // 0x0703 tell which one was drawn.
        rom_longs(hm, TURRET_FRAMES, 4, [](uint32_t i) { return 0x1B2000 + 8 * i; });
        head(0x123FCA, 0x2A);
        // The index is the low word, 2. The high word is filler which must not reach the index but
        // must come back whole in d0.
        put_obj(hm, 5, 3, attached(B121AC0_TURRET).param(0xABCD0002));
    }
};

TEST_F(Boss121AC0Turret, TheSetUpPlacesTurretIByItsIndexAndLeavesItsArgumentInD0) {
    // Both longs are filled with ones first, so the zeros checked below can only come from the
    // set-up.
    hm.put32(T + 28, 0xFFFFFFFF);
    hm.put32(T + 84, 0xFFFFFFFF);
    native_regs_t regs{};
    const RowResult r = run(TURRET_SETUP, T, &regs);
    ASSERT_TRUE(r.done());
    native_regs_t want = kept(T);
    want.d[0] = 0xABCD0002;
    EXPECT_TRUE(same_regs(regs, want));
    EXPECT_EQ(hm.ram16(T + 34), 2);
    EXPECT_EQ(obj(T).timer(), 128);
    EXPECT_EQ(hm.ram16(T + 80), 48);
    EXPECT_EQ(int16_t(hm.ram16(T + 82)), -20);
    EXPECT_EQ(hm.ram32(T + 84), 0u);
    EXPECT_EQ(hm.ram32(T + 28), 0u);
    EXPECT_EQ(obj(T).handler(), B121AC0_TURRET) << "its start state keeps +0";
}

TEST_F(Boss121AC0Turret, TheTurretAnimatesByItsSpeedTakesItsParentsColourAndDrawsAtTheAnchor) {
    // The position is 16.16 with the frame index in its high word, and it is used before it is
    // advanced. From 0x0003C000 frame 3 is drawn, then the sum 0x00044000 passes the fourth frame,
    // wraps to 0x00004000 and counts one cycle.
    struct Case {
        uint32_t pos, speed;
        uint16_t tile;
        uint32_t pos_after;
        uint16_t cycles_after;
    } cases[] = {
        {0x00008000, 0x00008000, 0x0700, 0x00010000, 0},
        {0x0003C000, 0x00008000, 0x0703, 0x00004000, 1},
        {0x00020000, 0x00010000, 0x0702, 0x00030000, 0},
    };
    for (const Case& k : cases) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 5, 3, attached(B121AC0_TURRET).colour(3));
        hm.put16(T + 80, 48);
        hm.put16(T + 82, uint16_t(-20));
        hm.put32(T + 58, k.pos);
        hm.put32(T + 62, k.speed);
        hm.put16(T + 66, 0);
        native_regs_t regs{};
        ASSERT_TRUE(run(B121AC0_TURRET, T, &regs).done());
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{k.tile, 168, 80, 0}}));
        EXPECT_EQ(hm.ram32(T + 58), k.pos_after);
        EXPECT_EQ(hm.ram16(T + 66), k.cycles_after);
        EXPECT_EQ(obj(T).colour(), 0x2A);
        EXPECT_EQ(regs.a[1], SPRITE_FIRST + 16);
        EXPECT_EQ(obj(T).handler(), B121AC0_TURRET);
    }
}

// Past phase 5 the delay counts down; from 0 or below on the animation
// speeds up and every sixth cycle a volley goes up and down while bit 4 is set.
TEST_F(Boss121AC0Turret, PastPhaseFiveTheTurretWaitsItsDelayThenFiresEverySixthCycle) {
    hm.put8(RAM_PHASE_COUNT, 6);
    using Shots = std::vector<std::pair<uint32_t, uint32_t>>;
    // The two arguments carry the index times 4 plus 3 in the low bits: 23 or 0x17 for index 5.
    // For index 0x45 the product is 0x114; a byte of the sum and six bits of the product both lead
    // to 0x17 again.
    const uint32_t up = 0x0904C000 | ((4 * 5 + 3) & 0xFF), down = 0x091C4003 + 4 * 5;
    // The delay is lowered first and then tested as a signed word, so 1 becomes 0 and is already
    // active. 0x8001 becomes -32768, still active, but 0x8000 becomes 32767 and waits. While
    // active the speed grows by 0x100 up to 0x10000. At zone 7 the shot has another handler, while
    // the flash stays the same.
    struct Case {
        uint16_t delay;
        uint32_t speed;
        uint16_t cycles;
        uint8_t cmd0;
        uint16_t zone;
        uint32_t speed_after;
        uint16_t cycles_after;
        Shots want;
        uint16_t index = 5;
    } cases[] = {
        {2, 0x100, 6, 0x10, 0, 0x100, 6, {}},                  // still waiting
        {1, 0x100, 5, 0x10, 0, 0x200, 5, {}},                  // active, not a sixth cycle yet
        {1, 0xFF00, 6, 0x10, 0, 0x10000, 0, {{0x0CC756, up}, {0x0CDCA0, up}, {0x0CC756, down}, {0x0CDCA0, down}}},
        {0, 0x10000, 6, 0x10, 7, 0x10000, 0, {{0x0CC402, up}, {0x0CDCA0, up}, {0x0CC402, down}, {0x0CDCA0, down}}},
        {0x8001, 0x100, 6, 0x00, 0, 0x200, 0, {}},             // bit 4 clear: the cycle passes unfired
        {0x8000, 0x100, 6, 0x10, 0, 0x100, 6, {}},             // -32768 - 1 is positive: paused again
        // Index 0x45 gives the arguments of index 5: the up one keeps a byte, the down one six bits.
        {1, 0xFF00, 6, 0x10, 0, 0x10000, 0, {{0x0CC756, up}, {0x0CDCA0, up}, {0x0CC756, down}, {0x0CDCA0, down}}, 0x45},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.delay) + " " + hex(k.speed));
        pool_all_free(hm);
        head(0x123FCA);
        put_obj(hm, 5, 3, attached(B121AC0_TURRET).timer(k.delay));
        hm.put16(T + 34, k.index);
        // From position 0 even the top speed of one frame does not finish a cycle, so the count
        // changes only through the volley's reset.
        hm.put32(T + 58, 0);
        hm.put32(T + 62, k.speed);
        hm.put16(T + 66, k.cycles);
        hm.put16(T + 68, 0x5A5A);  // the word after the cycle count is not the turret's
        hm.put16(RAM_ZONE, k.zone);
        block().cmd0(k.cmd0).write(hm);
        native_regs_t regs{};
        ASSERT_TRUE(run(B121AC0_TURRET, T, &regs).done());
        EXPECT_EQ(obj(T).timer(), uint16_t(k.delay - 1));
        EXPECT_EQ(hm.ram32(T + 62), k.speed_after);
        EXPECT_EQ(hm.ram16(T + 66), k.cycles_after);
        EXPECT_EQ(hm.ram16(T + 68), 0x5A5A);
        EXPECT_EQ(shots(), k.want);
    }
}

TEST_F(Boss121AC0Turret, ItsShotsAndFlashesTakeGroupsNineAndTen) {
    hm.put8(RAM_PHASE_COUNT, 6);
    block().cmd0(0x10).write(hm);
    for (const uint32_t handler : {0x0CC756u, 0x0CDCA0u}) {
        const auto volley = [&] {
            // A delay of 1 becomes active in this very run, and the cycle count of 6 then makes
            // the volley due. Both are used up by it and have to be set for each call.
            put_obj(hm, 5, 3, attached(B121AC0_TURRET).timer(1));
            hm.put16(T + 66, 6);
            native_regs_t regs{};
            ASSERT_TRUE(run(B121AC0_TURRET, T, &regs).done());
        };
        EXPECT_EQ(landings(9, 2, handler, volley), landing_groups(9, 2)) << hex(handler);
    }
}

// Phases 0 and 5 are the two ends of the armed range. The count 9 is past the six needed, so only
// the phase holds the volley back.
TEST_F(Boss121AC0Turret, WhileArmedTheTurretNeitherCountsNorFires) {
    for (const uint8_t phase : {0, 5}) {
        put_obj(hm, 5, 3, attached(B121AC0_TURRET).timer(1));
        hm.put32(T + 58, 0);
        hm.put32(T + 62, 0);
        hm.put16(T + 66, 9);
        hm.put8(RAM_PHASE_COUNT, phase);
        block().cmd0(0x10).write(hm);
        native_regs_t regs{};
        ASSERT_TRUE(run(B121AC0_TURRET, T, &regs).done());
        EXPECT_EQ(obj(T).timer(), 1) << int(phase);
        EXPECT_EQ(hm.ram16(T + 66), 9);
        EXPECT_TRUE(shots().empty());
    }
}

// Off screen nothing is drawn and the registers stay; on screen they are the draw's.
TEST_F(Boss121AC0Turret, TheAttachedSpriteDrawsOnlyOnScreen) {
    put_tile_frame(hm, 0x1B3000, 0x0777);
    struct Case {
        int16_t dx;
        bool drawn;
    } cases[] = {{10, true}, {200, false}, {-136, false}, {-135, true}};
    // With the anchor at x 120 the offsets give 130, 320, -16 and -15: the sprite is kept from 15
    // pixels left of the screen and dropped at 16, and the right limit lies before 320.
    for (const Case& k : cases) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // Another address in the state word: the sprite writes its own.
        put_obj(hm, 5, 3, attached(0x00FEDCBA).frame(0x1B3000));
        hm.put16(T + 80, uint16_t(k.dx));
        hm.put16(T + 82, 0);
        native_regs_t regs{};
        ASSERT_TRUE(run(B121AC0_SPRITE, T, &regs).done());
        EXPECT_EQ(drawn_sprites(hm).size(), k.drawn ? 1u : 0u) << k.dx;
        if (k.drawn) {
            EXPECT_EQ(regs.a[1], SPRITE_FIRST + 16);
        } else {
            EXPECT_TRUE(same_regs(regs, kept(T)));
        }
        EXPECT_EQ(obj(T).handler(), B121AC0_SPRITE);
    }
}

// ---- palette cycler -----------------------------------------------------------------------------

class Boss121AC0Cycler : public Boss121AC0Test {
protected:
    static constexpr uint32_t C = obj_addr(6, 0);
    Boss121AC0Cycler() { put_obj(hm, 6, 0, GameObj{}.handler(CYCLER)); }
};

// The position goes down by 0x5555, a third of a colour, and is kept within 19 bits: 0x5554 -
// 0x5555 is -1, which becomes 0x0007FFFF, colour 7. The window is taken from the position after
// the step.
TEST_F(Boss121AC0Cycler, TheWindowStepsBackAColourEveryThreeFramesAndWrapsFromZeroToSeven) {
    struct Case {
        uint32_t pos, after;
    } cases[] = {{0x00050000, 0x0004AAAB}, {0x0000AAAA, 0x00005555}, {0x00005555, 0x00000000}, {0x00005554, 0x0007FFFF}};
    for (const Case& k : cases) {
        // The queue is emptied for each case, since the checks read its first two entries.
        hm.put16(PAL_QUEUE_COUNT, 0);
        hm.put32(C, 0x123F00);  // entered from its start state
        hm.put32(C + 58, k.pos);
        ASSERT_TRUE(run(CYCLER, C).done());
        EXPECT_EQ(hm.ram32(C + 58), k.after);
        // A colour is 4 bytes, so position 0x0004AAAB gives 0x24E40 + 16 = 0x24E50.
        const uint32_t window = 0x24E40 + 4 * (k.after >> 16);
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 2);
        EXPECT_EQ(hm.ram16(PAL_QUEUE), 8);
        EXPECT_EQ(hm.ram32(PAL_QUEUE + 2), window);
        EXPECT_EQ(hm.ram16(PAL_QUEUE + 6), 0x1784);
        // An entry is 8 bytes: a word, the source address and the destination word. The second one
        // has the same source and goes 0x20 further on.
        EXPECT_EQ(hm.ram32(PAL_QUEUE + 10), window);
        EXPECT_EQ(hm.ram16(PAL_QUEUE + 14), 0x17A4);
        EXPECT_EQ(obj(C).handler(), CYCLER);
    }
}

TEST_F(Boss121AC0Cycler, WhenTheSceneEndsItFreesItsListUpToTheFirstEntryAtOrBelowZeroAndItself) {
    for (uint32_t s = 0; s < 4; s++) put_obj(hm, 7, s, GameObj{});
    // The list starts at +68: an object, a second object, the end under test, and an object beyond
    // it. 0xFFFFFFFF and 0x80000000 end it because the entries are compared as signed numbers. In
    // the last case the first entry is the end already, so neither object is freed.
    struct Case {
        uint32_t first, end;  // the entry after two objects
    } cases[] = {{obj_addr(7, 0), 0}, {obj_addr(7, 0), 0xFFFFFFFF}, {obj_addr(7, 0), 0x80000000}, {0, 0}};
    for (const Case& k : cases) {
        // The case before has freed some of these slots; they are marked as used again so that a
        // free slot afterwards is the work of this run.
        for (uint32_t s = 0; s < 4; s++) obj_set_free(hm, 7, s, false);
        put_obj(hm, 6, 0, GameObj{}.handler(CYCLER));
        hm.put32(C + 68, k.first);
        hm.put32(C + 72, obj_addr(7, 2));
        hm.put32(C + 76, k.end);
        hm.put32(C + 80, obj_addr(7, 3));
        hm.put8(RAM_GAME_FLAGS, FLAG_SCENE_END);
        ASSERT_TRUE(run(CYCLER, C).done());
        EXPECT_EQ(obj_is_free(hm, 7, 0), k.first != 0);
        EXPECT_FALSE(obj_is_free(hm, 7, 1));
        EXPECT_EQ(obj_is_free(hm, 7, 2), k.first != 0) << "nothing after an end in the first entry";
        EXPECT_FALSE(obj_is_free(hm, 7, 3)) << "after the end of the list";
        EXPECT_TRUE(obj_is_free(hm, 6, 0));
    }
}

// The list lies in the cycler's own record: ten entries without an end is no list of the game's.
TEST_F(Boss121AC0Cycler, AListFillingTheWholeRecordDeclines) {
    // Ten longs from +68 reach up to +107 and none of them ends the list. The row has to decline
    // before it frees anything.
    for (uint32_t i = 0; i < 10; i++) hm.put32(C + 68 + 4 * i, obj_addr(7, i));
    hm.put8(RAM_GAME_FLAGS, FLAG_SCENE_END);
    EXPECT_TRUE(declined_clean(run(CYCLER, C)));
    // The tenth entry becomes the end, so nine objects are the longest list accepted. The run can
    // follow straight on, as the declined one left the cycler and its list in place.
    hm.put32(C + 68 + 36, 0);
    ASSERT_TRUE(run(CYCLER, C).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 0));
}

}  // namespace
