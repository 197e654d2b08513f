// The shared routines of the scripted objects reached by address: the
// animation-tick entries, the debris piece starts, the linger-then-free
// state, the palette cycler and the rank scaler.
#include <vector>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/boss_blocks.h"
#include "game/core/nested_call.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

// The object whose handler row is run, and the object that the debris tests link to it as its
// parent. They sit in different pool groups, so freeing the one leaves the other's slot alone.
constexpr uint32_t O = obj_addr(5, 3), PARENT = obj_addr(3, 1);
constexpr uint32_t TABLE = 0x1C1000;  // direction tables read by the ticks

// The step through int8_t makes bit 7 the sign, so 0x9D becomes 0xFFFFFF9D and 0x5A stays
// 0x0000005A. Going straight to uint32_t would lose the sign the byte entries leave in D0 and D1.
uint32_t sext8(uint8_t b) { return uint32_t(int32_t(int8_t(b))); }

// Each test builds its records and ROM words, calls a row by address with the object in A0, then
// checks the record. Most also compare the whole register set: they start from kept() and replace
// just the registers the row is expected to change, so a stray change to another register fails
// too.
class SharedRows : public ScriptBossTest {
protected:
    // The step 37 is odd, so a value comes back only after 256 bytes and a read at a slightly
    // wrong offset shows. The highest offset a tick case reads is 14 * 31 + 13 = 447, inside the
    // 0x200 bytes filled.
    SharedRows() {
        // Bytes of both signs, no two neighbours alike.
        rom_bytes(hm, TABLE, 0x200, [](uint32_t i) { return uint8_t(0x80 + i * 37); });
    }
    native_regs_t regs(uint32_t obj = O) const {
        native_regs_t r = entry_regs();
        r.a[0] = obj;
        return r;
    }
    RowResult run(uint32_t row, native_regs_t in) { return call_row(row, StackCall{}, in); }
    RowResult run(uint32_t row) { return run(row, regs()); }
    // The registers expected if the row changes none of those passed in by regs(). Callers take a
    // copy and overwrite their exceptions.
    native_regs_t kept() const { return returned_regs(StackCall{}, regs()); }
    uint8_t rom8(uint32_t a) const { return hm.rom.at(a); }
    // Words are stored high byte first, and rom32 below joins two of them in the same order.
    uint16_t rom16(uint32_t a) const { return uint16_t(rom8(a) << 8 | rom8(a + 1)); }
    uint32_t rom32(uint32_t a) const { return uint32_t(rom16(a)) << 16 | rom16(a + 2); }
};

// ---- animation ticks ----------------------------------------------------------------

// Heading 0x4C: 16 directions give 5, 32 give 10, the arc 11; 0xF8 wraps to
// direction 0 and 31 and clamps the arc at its start, 0x70 at its end.
TEST_F(SharedRows, EachTickEntryLeavesTheRecordItReadForTheHeading) {
    // The offsets follow from the heading and the record stride. 0x4C is 76: 76 / 16 = 4.75 rounds
    // to direction 5, 76 / 8 = 9.5 to 10, and the arc gives (76 - 32 + 2) >> 2 = 11. With arc
    // records of 6 bytes, A1 ends at 6 * 11 + 6 = 72, just past record 11.
    struct Case {
        uint32_t row;
        uint8_t h;
        uint32_t a1_off;     // A1 - table
        int d0_off;          // where D0 comes from: byte (sign-extended) or word
        bool d0_byte;
        bool d1_byte;        // D1 = the byte after D0's
        // The sentinel has to be negative because 0 is a real expected value, as in the 0xF8 case
        // of 0x1798F8.
        int d0_value = -1;   // a computed D0 instead
    } cases[] = {
        {0x179588, 0x4C, 16, 6, false, false},
        {0x1798F8, 0x4C, 72, 0, false, false, 60},
        {0x1798F8, 0xF8, 12, 0, false, false, 0},
        {0x17991C, 0x4C, 84, 74, false, false},
        {0x179946, 0x4C, 82, 82, true, true},
        {0x179946, 0xF8, 12, 12, true, true},
        {0x1799B2, 0x4C, 152, 152, true, true},
        {0x1799B2, 0xF8, 14 * 31 + 12, 14 * 31 + 12, true, true},
        {0x1799E6, 0x4C, 174, 174, true, true},
        {0x179A1E, 0x4C, 72, 70, false, false},
        {0x179A1E, 0xF8, 6, 4, false, false},
        {0x179A1E, 0x70, 102, 100, false, false},
        {0x179A1E, 0x4E, 78, 76, false, false},    // (46 + 2) >> 2: the rounding reaches 12
        {0x179A1E, 0x90, 102, 100, false, false},  // the byte h - 32 is 0x70: at the arc's end
        {0x179A1E, 0x60, 102, 100, false, false},  // 64 exactly: the end
        {0x179A1E, 0x20, 6, 4, false, false},      // 0 exactly: the start
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.row) << " h " << hex(k.h));
        // The heading is the high byte of the angle word, hence the shift.
        put_obj(hm, 5, 3, GameObj{}.anim_list(TABLE).angle(uint16_t(k.h << 8)).anim_timer(3));
        const RowResult r = run(k.row);
        ASSERT_TRUE(r.done());
        native_regs_t want = kept();
        want.a[1] = TABLE + k.a1_off;
        if (k.d0_value >= 0) want.d[0] = uint32_t(k.d0_value);
        else if (k.d0_byte) want.d[0] = sext8(rom8(TABLE + k.d0_off));
        else want.d[0] = rom16(TABLE + k.d0_off);
        // For the other entries D1 stays as kept() gave it, so they must return it unchanged.
        if (k.d1_byte) want.d[1] = sext8(rom8(TABLE + k.d0_off + 1));
        EXPECT_TRUE(same_regs(r.regs, want));
        // The tick itself ran on the record A1 follows: its frame is the record's.
        const uint32_t record_size = k.row == 0x179588 || k.row == 0x17991C || k.row == 0x1799E6 ? 14
                                     : k.row == 0x179A1E                                        ? 6
                                                                                                 : 12;
        // The value subtracted is the distance from the record's frame pointer to A1, which need
        // not be the stride. For 0x179946 at 0x4C the records are 14 bytes apart, and 82 - 12 = 70
        // = 14 * 5 is where record 5 begins.
        EXPECT_EQ(obj(O).frame(), rom32(TABLE + k.a1_off - record_size));
    }
}

// ---- debris pieces ------------------------------------------------------------------

TEST_F(SharedRows, APieceStartAboveThirtyLivePiecesFreesThePieceAndLeavesTheCount) {
    // Type word 0 with a one-frame list gives every start an animation it can begin. Row 0x179F26
    // picks one of two lists by a random draw and this test sets no seed, so both must be valid.
    hm.poke_rom16(0x179B3A, 0);
    put_anim_list(hm, 0x179B3C, {{3, 0x1C2000}});
    hm.poke_rom16(0x179B8C, 0);
    put_anim_list(hm, 0x179B8E, {{3, 0x1C2000}});
    hm.poke_rom16(0x17A242, 0);
    put_anim_list(hm, 0x17A244, {{3, 0x1C2000}});
    for (const uint32_t row : {0x179D92u, 0x179F26u, 0x17A1DEu}) {
        // 31 is refused, while 30 is still accepted and becomes 31. The count is signed: read as
        // unsigned, -2 would be 65534 and the piece would be freed.
        for (const int16_t before : {int16_t(31), int16_t(30), int16_t(-2)}) {
            SCOPED_TRACE(testing::Message() << hex(row) << " " << before);
            // Clears out the piece a previous pass may have left alive.
            pool_all_free(hm);
            put_obj(hm, 3, 1, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)));
            put_obj(hm, 5, 3, GameObj{}.handler(row).parent(PARENT));
            hm.put16(SB_DEATH_PIECES, uint16_t(before));
            const RowResult r = run(row);
            ASSERT_TRUE(r.done());
            if (before > 30) {
                EXPECT_TRUE(obj_is_free(hm, 5, 3));
                EXPECT_EQ(int16_t(hm.ram16(SB_DEATH_PIECES)), before);
                // A refused piece returns before A4 is loaded with the parent, so even that
                // register is unchanged.
                EXPECT_TRUE(same_regs(r.regs, kept()));
            } else {
                EXPECT_FALSE(obj_is_free(hm, 5, 3));
                EXPECT_EQ(int16_t(hm.ram16(SB_DEATH_PIECES)), before + 1);
                EXPECT_EQ(r.regs.a[4], PARENT);
            }
        }
    }
}

TEST_F(SharedRows, TheStillPieceStandsAtItsOffsetWithItsAnimationStarted) {
    struct Case {
        uint16_t type;
        uint16_t dx, dy;
        // The upper halves left over from sign-extending the offsets. dx = -3 leaves 0xFFFF above
        // the type in D0, and dy = -16 leaves 0xFFFF above the new y, 50 - 16 = 34, in D1.
        uint32_t d0_high, d1_high;
    } cases[] = {{4, 0xFFFD, 5, 0xFFFF0000, 0}, {0, 3, 0xFFF0, 0, 0xFFFF0000}};
    // Distinct longs, so A1 tells which entry was taken: type 4 uses entry 2 * 4 = 8, which is
    // 0x1D0800. Type 0 does not end there; its A1 is 6 bytes into its own list, past the single
    // record.
    rom_longs(hm, 0x179A5C, 34, [](uint32_t i) { return 0x1D0000 + 0x100 * i; });
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        hm.poke_rom16(0x179B3A, k.type);
        if (k.type == 0) put_anim_list(hm, 0x179B3C, {{3, 0x1C2000}});
        else hm.poke_rom32(0x179B3C, TABLE);
        put_obj(hm, 3, 1, GameObj{}.world_x(fixed(100, 0x1234)).world_y(fixed(50)));
        // The parameter packs the x offset in its high word and the y offset in its low word.
        // Flip, colour and both zooms start nonzero so that the check for zero below proves they
        // were cleared.
        put_obj(hm, 5, 3, GameObj{}.parent(PARENT).param(uint32_t(k.dx) << 16 | k.dy).flip(7).colour(9).zoom_x(3).zoom_y(4));
        hm.put16(SB_DEATH_PIECES, 4);
        const RowResult r = run(0x179D92);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(O);
        EXPECT_EQ(o.world_pixel_x(), 100 + int16_t(k.dx));
        EXPECT_EQ(o.world_pixel_y(), 50 + int16_t(k.dy));
        EXPECT_EQ(o.anim_type(), k.type);
        EXPECT_EQ(o.anim_list(), 0x179B3Cu);
        EXPECT_EQ(o.handler(), STATE_PIECE_STILL);
        EXPECT_EQ(o.flip() | o.colour() | o.zoom_x() | o.zoom_y(), 0);
        native_regs_t want = kept();
        want.d[0] = k.d0_high | k.type;
        want.d[1] = k.d1_high | uint16_t(50 + k.dy);
        want.a[1] = k.type ? 0x1D0000 + 0x100 * (2 * k.type) : 0x179B42;
        want.a[4] = PARENT;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // A type the animation service does not start leaves it to the game.
    hm.poke_rom16(0x179B3A, 13);
    // The count is 5 after the last case, well under the limit, so it is the type that makes the
    // row decline.
    put_obj(hm, 5, 3, GameObj{}.parent(PARENT));
    EXPECT_TRUE(declined_clean(run(0x179D92)));
}

TEST_F(SharedRows, TheFlyingPiecesStartTheirScriptsAndTheFlungOneItsSpeed) {
    // The three lists have different frames and the two script words below differ (11 and 13), so
    // the results show which list and which script were used.
    hm.poke_rom16(0x179B3A, 0);
    put_anim_list(hm, 0x179B3C, {{3, 0x1C2000}});
    hm.poke_rom16(0x179B8C, 0);
    put_anim_list(hm, 0x179B8E, {{3, 0x1C2008}});
    hm.poke_rom16(0x179F16, 11);
    hm.poke_rom16(0x17A26E, 13);
    hm.poke_rom16(0x17A242, 0);
    put_anim_list(hm, 0x17A244, {{3, 0x1C2010}});

    put_obj(hm, 3, 1, GameObj{}.world_x(fixed(100)).world_y(fixed(50)));
    // The loop count starts at 4 so that its reset to 0 can be seen. The offsets are +2 and -3,
    // giving (102, 47).
    put_obj(hm, 5, 3, GameObj{}.parent(PARENT).param(0x0002FFFD).loop_count(4));
    // Draws: 1 (the second list), then -255 for the heading.
    hm.put32(SB_RNG2_SEED, 0x00C30000);
    RowResult r = run(0x179F26);
    ASSERT_TRUE(r.done());
    GameObj o = obj(O);
    EXPECT_EQ(o.script(), 0x179F12u);
    EXPECT_EQ(o.script_timer(), 11);
    EXPECT_EQ(o.loop_count(), 0);
    EXPECT_EQ(o.handler(), STATE_PIECE_FLYING);
    EXPECT_EQ(o.world_pixel_x(), 102);
    EXPECT_EQ(o.world_pixel_y(), 47);
    EXPECT_EQ(o.frame(), 0x1C2008u);
    EXPECT_EQ(o.angle() >> 8, 0x01);
    native_regs_t want = kept();
    // The draw of -255 is 0xFF01 as a word. Its low byte alone becomes the heading, 0x01, but D0
    // keeps the whole word.
    want.d[0] = 0xFF01;
    want.d[1] = 0xFFFF0000u | 47;
    want.a[1] = 0x179F12;
    want.a[4] = PARENT;
    EXPECT_TRUE(same_regs(r.regs, want));

    // Flung from radius 10 at angle 0x48 around the parent.
    put_obj(hm, 5, 3, GameObj{}.parent(PARENT).param(0x02FD0A48));
    hm.put32(SB_RNG2_SEED, 0x00C50000);  // 0xC5 under the mask of 128 (0xFF) is above it: a draw of 0xC5 - 128 = 69
    r = run(0x17A1DE);
    ASSERT_TRUE(r.done());
    o = obj(O);
    EXPECT_EQ(o.frame(), 0x1C2010u);
    EXPECT_EQ(o.script(), 0x17A26Au);
    EXPECT_EQ(o.script_timer(), 13);
    EXPECT_EQ(o.speed(), 1024 + 69);
    EXPECT_EQ(o.handler(), STATE_PIECE_FLYING);
    want = kept();
    want.d[0] = 1024 + 69;
    // Shifting by 18 multiplies by 4 and moves the product into the upper half, so D1 holds the
    // low word of 40 * sine above the sprite's y. The 40 is the radius 10 times 4, which is also
    // what D2 keeps.
    want.d[1] = uint32_t(10 * sin_entry(0x48)) << 18 | uint16_t(o.pixel_y());
    want.d[2] = 40;
    want.d[3] = 0x48;
    // This start ends with A1 just past the list's one 6-byte record, unlike 0x179F26 above, which
    // ends with A1 on its script.
    want.a[1] = 0x17A24A;
    want.a[4] = PARENT;
    EXPECT_TRUE(same_regs(r.regs, want));

    // The flung list's whole type word picks the animation: type 4 here.
    hm.poke_rom16(0x17A242, 4);
    hm.poke_rom32(0x17A244, TABLE);
    put_obj(hm, 5, 3, GameObj{}.parent(PARENT).param(0x02FD0A40));
    ASSERT_TRUE(run(0x17A1DE).done());
    EXPECT_EQ(obj(O).anim_type(), 4);
    // The record holds the address of the list itself, not the TABLE pointer stored there.
    EXPECT_EQ(obj(O).anim_list(), 0x17A244u);
}

// ---- linger, palette cycler, rank scaler ----------------------------------------------

TEST_F(SharedRows, TheLingeringStateFreesTheObjectOnceItsCountReachesZero) {
    // The decremented word is tested as signed. 2 becomes 1 and stays; 1 and 0 become 0 and -1 and
    // are freed; 0x8000 wraps to 0x7FFF, which is positive, so that object stays.
    for (const uint16_t t : {uint16_t(2), uint16_t(1), uint16_t(0), uint16_t(0x8000)}) {
        SCOPED_TRACE(t);
        pool_all_free(hm);
        put_obj(hm, 5, 3, GameObj{}.handler(STATE_LINGER).timer(t));
        const RowResult r = run(0x17A85C);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, kept()));
        const bool stays = int16_t(t - 1) > 0;
        // The new count is written back even when the object is freed.
        EXPECT_EQ(hm.ram16(O + 6), uint16_t(t - 1));
        EXPECT_EQ(obj_is_free(hm, 5, 3), !stays);
        // On the freeing path the long just below the entry stack pointer must hold the object's
        // address, the argument of the nested call.
        if (stays) EXPECT_EQ(obj(O).handler(), STATE_LINGER);
        else EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), nested_long_args({O}));
    }
}

TEST_F(SharedRows, ThePaletteCyclerSlidesItsWindowWithTheFrameUntilTheBossIsOver) {
    // The first state just moves the handler on to the cycling state and changes no register.
    put_obj(hm, 5, 3, GameObj{}.handler(0x17B19E));
    RowResult r = run(0x17B19E);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).handler(), 0x17B1A6u);
    EXPECT_TRUE(same_regs(r.regs, kept()));

    for (const uint16_t frame : {uint16_t(0x0123), uint16_t(0x001F), uint16_t(0x0020)}) {
        SCOPED_TRACE(frame);
        // Empties the queue so that the list read back holds this pass's upload alone.
        hm.put16(PAL_QUEUE_COUNT, 0);
        hm.put16(RAM_GAME_FRAME, frame);
        r = run(0x17B1A6);
        ASSERT_TRUE(r.done());
        // The low five bits pick the window: 0x0123 gives 3 and a source of 0x17B1E6 + 12, 0x001F
        // gives the last step, 31, and 0x0020 wraps to 0.
        const uint32_t k = frame & 31;
        EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x17B1E6u + 4 * k, 0x7A80}}));
        native_regs_t want = kept();
        want.d[0] = k;
        want.a[1] = 0x17B1E6 + 4 * k;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(O).handler(), 0x17B1A6u);
    }
    hm.put16(SB_PHASE, 0xFFFF);
    ASSERT_TRUE(run(0x17B1A6).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 3));
}

TEST_F(SharedRows, TheRankScalerRaisesTheWordByTheRanksPercentage) {
    // Entry i is 10 * (i + 1) percent, chosen by the high nibble of the rank byte: 0x35 takes
    // entry 3, 40 %, and 0xF0 takes entry 15, 160 %. That last byte is above 127, so it must be
    // read as unsigned.
    rom_bytes(hm, 0x1849D6, 16, [](uint32_t i) { return uint8_t(10 * (i + 1)); });
    struct Case {
        uint8_t rank;
        // The routine scales the low word as a signed number. The upper halves are filled in to
        // show that they come back untouched.
        uint32_t d0, want;
    } cases[] = {
        {0x35, 0xABCD0064, 0xABCD008C},  // 100 + 40 %
        {0x35, 0xABCDFF9C, 0xABCDFF74},  // -100 - 40 %
        {0x35, 0x00000007, 0x00000009},  // 7.0 / 100 truncates: 2
        {0x35, 0x00010063, 0x0001008A},  // 99 + 39: the result's low bit from the sum alone
        {0x05, 0x12340064, 0x1234006E},  // rank 0: 10 %
        {0xF0, 0x0000FFFF, 0x0000FFFD},  // -1 - 160 %: the negative product's high word rounds down
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.d0));
        hm.put8(RAM_RANK_BYTE, k.rank);
        native_regs_t in = regs();
        in.d[0] = k.d0;
        const RowResult r = run(0x1849AA, in);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = k.want;
        EXPECT_TRUE(same_regs(r.regs, want));
        // D1 and D2 come back unchanged, and their entry values must also be found in the 8 bytes
        // below the entry stack pointer, where the routine saves them.
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 8), nested_long_args({in.d[1], in.d[2]}));
    }
}

}  // namespace
