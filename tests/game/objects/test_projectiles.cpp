// Configurable projectiles through their rows: the record starts with their
// rank speeds, the side pair, the charge-up glow and its launches, the flight
// (ends, lists, animation modes, hit flash, vortex and bounds), the death
// effect and the frame-by-direction helper.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/obj_script10.h"
#include "game/core/sounds.h"
#include "game/core/tasks.h"
#include "tests/game/objects/proj_fixture.h"

namespace {

using namespace tq_test;

// The position in this array is the record number k used throughout: the plain starts load records
// 0 to 4, the silent charge-up launches record 5 and the sounding one record 6 or 7. Reordering
// the addresses breaks those pairings.
constexpr uint32_t RECORDS[] = {0x0CCD32, 0x0CCD8C, 0x0CCDE4, 0x0CCEA0, 0x0CD0D4, 0x0CD15E, 0x0CD220, 0x0CD234};
constexpr uint32_t SOURCE = 0x190000;  // record k's animation source: SOURCE + 0x100 k

// Record k: every field distinct, the signed bytes negative where it shows a sign extension.
struct ProjRec {
    // The fields follow the order of the 16-byte ROM record, but the struct is never copied as
    // memory. The fixture pokes it field by field, so host padding and byte order play no part.
    uint16_t score;
    int8_t dx, dy, left, top, right, bottom;
    uint16_t mode;
    uint32_t source;
    uint8_t flags;
    int8_t death;
};
// Builds the expected values from k alone, so the fixture and the checks agree without storing
// anything. Record 2, for example, has score 0x0122, offsets -5 and 7, box -8, -10, 9, 11, mode 2,
// source 0x190200, flags 0xF2 and death index -3. The remainder by 6 keeps the mode within 0 to 5,
// so records 6 and 7 get modes 0 and 1.
ProjRec proj_rec(uint32_t k) {
    const int8_t n = int8_t(k);
    return {uint16_t(0x0100 + 0x11 * k), int8_t(-3 - n), int8_t(5 + n), int8_t(-6 - n), int8_t(-8 - n), int8_t(7 + n),
            int8_t(9 + n), uint16_t(k % 6), SOURCE + 0x100 * k, uint8_t(0xF0 + k), int8_t(-1 - n)};
}

// Base fixture: it writes the eight records to ROM, places a parent object and sets rank 128. A
// test then calls spawn() to lay down the shot as a spawner would, runs a row on it and reads the
// result through rec(). Tests that need another rank set it before running the row.
class Projectile : public ProjTest {
protected:
    const uint32_t shot = obj_addr(9, 4);
    const uint32_t parent = obj_addr(3, 1);
    // Positions are 16.16 fixed point: pixel (100, 80) here, with fractions 0x1234 and 0x5678. The
    // nonzero fractions show whether a step copies the parent's whole position or its pixel part
    // alone.
    static constexpr int32_t PARENT_X = 0x00641234, PARENT_Y = 0x00505678;

    Projectile() {
        for (uint32_t k = 0; k < std::size(RECORDS); k++) {
            const ProjRec p = proj_rec(k);
            const uint32_t a = RECORDS[k];
            hm.poke_rom16(a, p.score);
            // The six signed bytes sit at offsets 2 to 7, then the mode word at 8, the source long
            // at 10 and the flag and death bytes at 14 and 15.
            hm.poke_rom_bytes(a + 2, {uint8_t(p.dx), uint8_t(p.dy), uint8_t(p.left), uint8_t(p.top), uint8_t(p.right),
                                      uint8_t(p.bottom)});
            hm.poke_rom16(a + 8, p.mode);
            hm.poke_rom32(a + 10, p.source);
            hm.poke_rom8(a + 14, p.flags);
            hm.poke_rom8(a + 15, uint8_t(p.death));
        }
        put_obj(hm, 3, 1, GameObj().x(PARENT_X).y(PARENT_Y));
        set_rank(128);
    }
    // One row of one cell with tile word 0x0777, at the address the charge-up starts store as
    // their frame. A test that lets the glow draw needs this first; one that just runs the start
    // does not.
    void set_glow_frame() {
        hm.poke_rom32(0x062D98, 0x00010001);
        hm.poke_rom16(0x062D98 + 4, 0x0777);
    }
    void set_rank(uint16_t rank) { hm.put16(RAM_RANK_WORD, rank); }
    // The spawner's parameter: x offset -2, y offset 3, the direction and the extra byte.
    void spawn(uint32_t state, uint8_t dir = 0x90, uint8_t extra = 0, uint8_t dir_high = 0) {
        // With the defaults the parameter is 0xFE039000: byte 0xFE is x offset -2, 0x03 is y
        // offset 3, 0x90 the direction and 0x00 the extra byte. Colours 0x77 and 0x55 are markers
        // that tell a kept value from one the row wrote.
        put_obj(hm, 9, 4, GameObj().handler(state).parent(parent).param(0xFE030000u | dir << 8 | extra)
                              .colour(0x77).base_colour(0x55).angle(uint16_t(dir_high << 8)));
    }
    GameObj rec() const { return GameObj::at(hm, shot); }

    // The loaded record k as the loader leaves it, placed at the parent.
    void expect_loaded(uint32_t k, const char* what) {
        // Checks what the record starts share. Handler, speed and colour differ from start to
        // start, so the caller checks those.
        SCOPED_TRACE(what);
        const ProjRec p = proj_rec(k);
        const GameObj o = rec();
        EXPECT_EQ(hm.ram16(shot + PROJ_SCORE), p.score);
        // The stored offset is the sum of the record's and the spawner's. For record 0 that is -3
        // - 2 = -5 across and 5 + 3 = 8 down.
        EXPECT_EQ(int16_t(hm.ram16(shot + PROJ_OFFSET_X)), p.dx - 2);
        EXPECT_EQ(int16_t(hm.ram16(shot + PROJ_OFFSET_Y)), p.dy + 3);
        EXPECT_EQ(o.box_left(), p.left);
        EXPECT_EQ(o.box_top(), p.top);
        EXPECT_EQ(o.box_right(), p.right);
        EXPECT_EQ(o.box_bottom(), p.bottom);
        EXPECT_EQ(hm.ram16(shot + PROJ_ANIM_MODE), p.mode);
        EXPECT_EQ(hm.ram32(shot + PROJ_ANIM_SOURCE), p.source);
        EXPECT_EQ(hm.ram8(shot + PROJ_BEHAVIOUR), p.flags);
        // The death byte is widened with its sign, so -1 in record 0 must become 0xFFFF and not
        // 0x00FF.
        EXPECT_EQ(hm.ram16(shot + PROJ_DEATH_INDEX), uint16_t(int16_t(p.death)));
        // The summed offset moves whole pixels and the parent's fraction survives: for record 0, x
        // goes from 0x00641234 to 0x005F1234.
        EXPECT_EQ(o.x(), PARENT_X + ((p.dx - 2) << 16));
        EXPECT_EQ(o.y(), PARENT_Y + ((p.dy + 3) << 16));
        EXPECT_EQ(o.attack(), 0x10000);
        EXPECT_EQ(o.hp(), 0x10000);
        // This word includes byte 53, the hit mark the flight tests set, so a fresh shot starts
        // without a hit.
        EXPECT_EQ(hm.ram16(shot + 52), 0);
        EXPECT_EQ(hm.ram16(shot + 58), 0);  // the animation cursor and counter words
        EXPECT_EQ(hm.ram16(shot + 62), 0);
        EXPECT_EQ(o.zoom_y(), 0);
        EXPECT_EQ(o.zoom_x(), 0);
    }
};

// ---- record starts -------------------------------------------------------------------

struct StartCase {
    uint32_t row;
    uint32_t k;  // record index
    int16_t speed_rank0, speed_rank128;
    uint8_t colour;  // 0: the spawner's stays
};
// The speeds come from a rank factor of 8 * rank + 0x0C00, which is 3072 at rank 0 and 4096 at
// rank 128. Record 0 takes factor / 512 + 4, giving 10 and 12; record 3 takes factor / 256, giving
// 12 and 16. Two ranks are needed to tell the fixed part from the part that scales.
constexpr StartCase STARTS[] = {
    {0x0CCD04, 0, 10, 12, 0}, {0x0CCD5C, 1, 16, 18, 0}, {0x0CCDB6, 2, 12, 14, 0},
    {0x0CCE6E, 3, 12, 16, 34}, {0x0CCF72, 4, 12, 16, 0},
};

TEST_F(Projectile, RecordStartsLoadTheirRecordAndFlyAtTheRankSpeed) {
    for (const StartCase& s : STARTS)
        for (uint16_t rank : {uint16_t(0), uint16_t(128)}) {
            SCOPED_TRACE(hex(s.row) + " rank " + std::to_string(rank));
            set_rank(rank);
            spawn(s.row);
            // Fills the flip and zoom words with junk, so that the zeros expected below must have
            // been written by the start itself.
            hm.put16(shot + OBJ_FLIP, 0xABCD);
            hm.put16(shot + OBJ_ZOOM, 0x4040);
            const RowResult r = call_obj(s.row, shot);
            ASSERT_TRUE(r.done());
            expect_loaded(s.k, "record");
            const GameObj o = rec();
            EXPECT_EQ(o.speed(), rank ? s.speed_rank128 : s.speed_rank0);
            EXPECT_EQ(o.angle(), 0x90);
            EXPECT_EQ(o.flip(), 0);
            EXPECT_EQ(o.colour(), s.colour) << "the flip word's low byte is the colour";
            EXPECT_EQ(o.base_colour(), o.colour());
            EXPECT_EQ(o.handler(), PROJ_STATE_FLIGHT);
            EXPECT_EQ(sprites(), 0u) << "nothing is drawn on the start frame";
            // Writes must stay within the shot's own record. A start that touched the parent, the
            // sprite list or the sound ring would fail here.
            EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}}));
        }
}

TEST_F(Projectile, TheRankFactorWrapsAsASignedWord) {
    // Rank 0x0E80: 0x7400 + 0x0C00 = 0x8000, a negative factor.
    set_rank(0x0E80);
    spawn(0x0CCD04);
    ASSERT_TRUE(call_obj(0x0CCD04, shot).done());
    // The factor is -32768 after the wrap, so this start gives -64 + 4 = -60 and the next one
    // -32768 / 256 = -128. An unsigned factor would give large positive speeds instead.
    EXPECT_EQ(rec().speed(), (-0x8000 >> 9) + 4);
    spawn(0x0CCE6E);
    ASSERT_TRUE(call_obj(0x0CCE6E, shot).done());
    EXPECT_EQ(rec().speed(), -128);
}

TEST_F(Projectile, APositiveExtraByteMakesASidePair) {
    // Points record 4 at the test's frame table, so the frame the start picks can be compared with
    // frame_rec().
    hm.poke_rom32(RECORDS[4] + 10, FRAME_TABLE);
    // The cases sit on the rounding edges. Direction 0x3B plus 4 is 0x3F, which is frame 7 in
    // quarter 0, while 0x3C plus 4 is 0x40, frame 8 in quarter 1. 0xFC plus 4 wraps to 0, and 0x90
    // gives 18, masked to frame 2, in quarter 2.
    struct Case {
        uint8_t dir, extra;
        uint32_t frame;
        uint8_t flip;
    };
    // Frame (((dir + 4) & 0xFF) >> 3) & 15, flip by ((dir + 4) & 0xFF) >> 6.
    for (const Case& k : {Case{0x90, 5, 18 & 15, FLIPS[2]}, Case{0xFC, 7, 0, FLIPS[0]}, Case{0x3B, 1, 7, FLIPS[0]},
                          Case{0x3C, 1, 8, FLIPS[1]}}) {
        SCOPED_TRACE(int(k.dir));
        spawn(0x0CCF72, k.dir, k.extra);
        const RowResult r = call_obj(0x0CCF72, shot);
        ASSERT_TRUE(r.done());
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), PROJ_STATE_PAIR);
        EXPECT_EQ(hm.ram16(shot + PROJ_PAIR_HALF), k.extra);
        EXPECT_EQ(o.frame(), frame_rec(k.frame));
        EXPECT_EQ(o.flip(), k.flip);
        EXPECT_EQ(o.base_colour(), 0x55) << "kept";
        const int16_t d = k.extra;
        // The start also writes four words outside the object: 8 - d and 8 + d, twice. An extra
        // byte of 5 gives 3, 13, 3, 13. That is why the write check below allows a second range of
        // eight bytes.
        EXPECT_EQ(int16_t(hm.ram16(0x40802C)), 8 - d);
        EXPECT_EQ(int16_t(hm.ram16(0x40802E)), d + 8);
        EXPECT_EQ(int16_t(hm.ram16(0x408030)), 8 - d);
        EXPECT_EQ(int16_t(hm.ram16(0x408032)), d + 8);
        EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}, {0x40802C, 0x408033}}));
    }
    // The extra byte is signed, so 0x80 is -128 and counts as not positive, just like 0. Both go
    // to the single flight, where the base colour is cleared instead of kept.
    for (uint8_t extra : {uint8_t(0), uint8_t(0x80)}) {
        spawn(0x0CCF72, 0x10, extra);
        const RowResult r = call_obj(0x0CCF72, shot);
        EXPECT_EQ(rec().handler(), PROJ_STATE_FLIGHT);
        EXPECT_EQ(rec().base_colour(), 0);
        // Looks at the low byte of the first word. The last pair above left 7 there, so a stray 8
        // - d would change it, whereas the high byte is 0 for such small values either way.
        EXPECT_FALSE(r.changed(0x40802C + 1));
    }
}

// ---- charge-up -----------------------------------------------------------------------

TEST_F(Projectile, ChargeUpStartsSetTheGlowAndTheirLaunchStep) {
    struct Case {
        uint32_t row;
        uint32_t launch;
        uint16_t frames;
    };
    for (const Case& k : {Case{0x0CD124, 0x0CD12C, 8}, Case{0x0CD1AE, 0x0CD1B6, 8}, Case{0x0CCE0E, 0x0CCE16, 12}}) {
        SCOPED_TRACE(hex(k.row));
        spawn(k.row);
        hm.put16(shot + OBJ_FLIP, 0x1234);
        // Goes through call_row with a prepared stack and register set, because this test compares
        // the whole register state on return and not just memory.
        native_regs_t regs = entry_regs();
        regs.a[0] = shot;
        const StackCall stack;
        const RowResult r = call_row(k.row, stack, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned_regs(stack, regs);
        // This start alone leaves its launch address in a1. The other two must return with the
        // registers as they came, apart from what a normal return changes.
        if (k.row == 0x0CCE0E) want.a[1] = 0x0CCE16;
        EXPECT_TRUE(same_regs(r.regs, want));
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), PROJ_STATE_GLOW);
        EXPECT_EQ(hm.ram32(shot + PROJ_LAUNCH_STEP), k.launch);
        EXPECT_EQ(o.timer(), k.frames);
        EXPECT_EQ(hm.ram16(shot + OBJ_ZOOM), 0xC0C0);
        // While the shot glows, the speed word holds the zoom step, 0x10 for each axis byte. The
        // launch replaces it with the real flight speed.
        EXPECT_EQ(o.speed(), 0x1010);
        EXPECT_EQ(o.frame(), 0x062D98u);
        EXPECT_EQ(hm.ram16(shot + OBJ_FLIP), 0);
        EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}}));
    }
}

// The glow follows its parent, swells and stays centred, then launches.
TEST_F(Projectile, ChargeUpGlowsThenLaunchesThePlainRecord) {
    set_glow_frame();
    spawn(0x0CD124);
    ASSERT_TRUE(call_obj(0x0CD124, shot).done());
    for (int frame = 1; frame <= 8; frame++) {
        SCOPED_TRACE(frame);
        // The parent moves; the glow follows its pixel position.
        put_obj(hm, 3, 1, GameObj().x(PARENT_X + (frame << 16)).y(PARENT_Y - (frame << 16)));
        // Rewinds the sprite list before each call, so the count and sprite 0 belong to this frame
        // and not to an earlier one.
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        // Spoils the pixel part and marks the fraction. The glow has to rebuild the pixel from its
        // parent, yet leave 0xAAAA alone until the launch.
        hm.put32(shot + OBJ_X, 0x0000AAAA);
        const RowResult r = call_obj(PROJ_STATE_GLOW, shot);
        ASSERT_TRUE(r.done());
        // The zoom byte falls from 0xB0 on frame 1 to 0x40 on frame 8, and a smaller value means a
        // larger sprite.
        const uint8_t zoom = uint8_t(0xC0 - 0x10 * frame);
        ASSERT_EQ(sprites(), 1u);
        EXPECT_EQ(sprite_tile(0), 0x0777);
        EXPECT_EQ(hm.ram16(SPRITE_START + 2), uint16_t(zoom << 8 | zoom));
        // The shift grows with the sprite to keep it centred: (257 - 176) >> 5 = 2 pixels on frame
        // 1 and (257 - 64) >> 5 = 6 on frame 8. On frame 1 the sprite's x is therefore 100 + 1 - 2
        // - 2 = 97.
        const int16_t shift = int16_t((0x101 - zoom) >> 5);
        EXPECT_EQ(sprite_x(0), 0x64 + frame - 2 - shift);
        EXPECT_EQ(sprite_y(0), 0x50 - frame + 3 - shift);
        if (frame < 8) {
            EXPECT_EQ(rec().handler(), PROJ_STATE_GLOW);
            EXPECT_EQ(rec().timer(), 8 - frame);
            EXPECT_EQ(hm.ram16(shot + OBJ_X + 2), 0xAAAA) << "the fraction stays";
            continue;
        }
        // The eighth call both draws the last glow sprite and launches, so the drawing checks
        // above hold for this frame as well.
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), PROJ_STATE_FLIGHT);
        EXPECT_EQ(hm.ram16(shot + PROJ_SCORE), proj_rec(5).score);
        // The compare covers the whole long: the launch places the shot afresh from the parent, so
        // the 0xAAAA fraction is gone and the parent's 0x1234 is back.
        EXPECT_EQ(o.x(), PARENT_X + (8 << 16) + ((proj_rec(5).dx - 2) << 16)) << "placed again by the record";
        EXPECT_EQ(o.colour(), 46);
        EXPECT_EQ(o.base_colour(), 46);
        EXPECT_EQ(o.speed(), (4096 * 22) >> 12);
        EXPECT_EQ(hm.ram16(shot + OBJ_ZOOM), 0);
        EXPECT_EQ(o.hp(), 0x10000);
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

TEST_F(Projectile, TheSoundingLaunchPicksItsRecordByBit14AndStepsAway) {
    set_rank(0);
    set_glow_frame();
    for (bool far : {false, true}) {
        SCOPED_TRACE(far);
        // Direction 0x40 | 0x10 or 0x10: bit 6 of the direction byte is bit 14 of the parameter.
        const uint8_t dir = far ? 0x50 : 0x10;
        spawn(0x0CD1AE, dir);
        ASSERT_TRUE(call_obj(0x0CD1AE, shot).done());
        // A timer of 1 runs out on the next call, which skips the glow frames and goes straight to
        // the launch.
        hm.put16(shot + OBJ_TIMER, 1);
        const RowResult r = call_obj(PROJ_STATE_GLOW, shot);
        ASSERT_TRUE(r.done());
        const uint32_t k = far ? 7 : 6;
        const ProjRec p = proj_rec(k);
        const GameObj o = rec();
        EXPECT_EQ(hm.ram16(shot + PROJ_SCORE), p.score);
        // The shot starts 24 direction steps away from its placed position. x reads the sine table
        // 64 entries further on, a quarter of the 256-step circle, which turns the sine into a
        // cosine.
        EXPECT_EQ(o.x(), PARENT_X + ((p.dx - 2) << 16) + 24 * sin_entry(dir + 64u));
        EXPECT_EQ(o.y(), PARENT_Y + ((p.dy + 3) << 16) + 24 * sin_entry(dir));
        // Rank 0 gives factor 3072, and 3072 * 26 / 4096 = 19.5, cut to 19.
        EXPECT_EQ(o.speed(), (3072 * 26) >> 12);
        EXPECT_EQ(o.base_colour(), 0) << "cleared with the flip word";
        EXPECT_TRUE(played(r, SOUND_BEAM));
    }
    // The launch sound from the alternative set.
    hm.put8(RAM_SND_ALT, 1);
    // With the alternative set on, the shifted sound must replace the normal one, not join it, so
    // both are checked.
    spawn(0x0CD1AE);
    ASSERT_TRUE(call_obj(0x0CD1AE, shot).done());
    hm.put16(shot + OBJ_TIMER, 1);
    const RowResult r = call_obj(PROJ_STATE_GLOW, shot);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(played(r, SOUND_BEAM + SOUND_ALT_SHIFT));
    EXPECT_FALSE(played(r, SOUND_BEAM));
}

// Uses two launch addresses the glow does not run: the one the 0x0CCE0E start stores, and one two
// bytes past a step it does run. The glow frames before the launch must still work, because the
// address matters only when the timer runs out.
TEST_F(Projectile, TheGlowDeclinesOnlyOnTheLaunchFrameOfAnUntranslatedStep) {
    for (uint32_t launch : {0x0CCE16u, 0x0CD12Eu}) {
        SCOPED_TRACE(hex(launch));
        spawn(PROJ_STATE_GLOW);
        hm.put32(shot + PROJ_LAUNCH_STEP, launch);
        // The shot is put straight into the glow state without its start, so the zoom, zoom step,
        // frame and timer have to be filled in by hand.
        hm.put16(shot + OBJ_ZOOM, 0xC0C0);
        hm.put16(shot + OBJ_SPEED, 0x1010);
        hm.put32(shot + OBJ_FRAME, frame_rec(1));
        hm.put16(shot + OBJ_TIMER, 2);
        EXPECT_TRUE(call_obj(PROJ_STATE_GLOW, shot).done());
        EXPECT_EQ(rec().timer(), 1);
        EXPECT_TRUE(declined_clean(call_obj(PROJ_STATE_GLOW, shot)));
        // The timer is counted down first and then tested as a signed word. 0 becomes -1 and
        // launches, while 0x8000 wraps to 0x7FFF, which is positive, so the glow goes on.
        hm.put16(shot + OBJ_TIMER, 0);
        EXPECT_TRUE(declined_clean(call_obj(PROJ_STATE_GLOW, shot)));
        hm.put16(shot + OBJ_TIMER, 0x8000);
        EXPECT_TRUE(call_obj(PROJ_STATE_GLOW, shot).done()) << "0x7FFF frames still to go";
    }
}

// ---- flight --------------------------------------------------------------------------

// The sine table is read by the whole direction word: entries past its 320
// for a word with a high byte, values put there that no entry below holds.
int16_t sine_word(uint32_t i) { return i < SIN_ENTRIES ? sin_entry(i) : int16_t(((i * 0x2F1) & 0x3FFF) - 0x2000); }

// Adds the flight state's surroundings: a sine table that goes on past its real end, a shooter
// slot and fly(), which builds a shot in mid-flight without running a start. Tests change single
// fields after fly(), since calling it sets them again.
class Flight : public Projectile {
protected:
    const uint32_t shooter = obj_addr(0, 2);
    const uint32_t player = PLAYER1_REC;

    // Fills the entries from the table's end up to index 0x23F. The highest index the tests read
    // is 0x0220, for the right side of heading 0x0120 plus a quarter turn. A test with a larger
    // direction word needs a higher limit here.
    Flight() { rom_words(hm, ROM_SINE + 2 * SIN_ENTRIES, 0x240 - SIN_ENTRIES, [](uint32_t i) { return uint16_t(sine_word(SIN_ENTRIES + i)); }); }

    // A projectile in flight at pixel (100, 80), heading `dir` at speed 3.
    void fly(uint16_t mode, uint32_t source, uint16_t dir = 0x10, uint8_t flags = 0) {
        // Frame 31 is a marker that none of the direction cases expects, so a frame that was not
        // updated shows up. The two colours are equal, as they are when no hit flash is running.
        put_obj(hm, 9, 4, GameObj().handler(PROJ_STATE_FLIGHT).x(100 << 16).y(80 << 16).angle(dir).speed(3)
                              .frame(frame_rec(31)).hp(0x10000).base_colour(0x21).colour(0x21).flip(0).hit_by(0)
                              .anim_list(0).anim_timer(0));
        hm.put16(shot + PROJ_ANIM_MODE, mode);
        hm.put32(shot + PROJ_ANIM_SOURCE, source);
        hm.put8(shot + PROJ_BEHAVIOUR, flags);
        hm.put16(shot + PROJ_SCORE, 0x0250);
        hm.put16(shot + PROJ_DEATH_INDEX, 1);
    }
};

TEST_F(Flight, DestroyedItCreditsTheKillerAndStartsItsDeathEffect) {
    // The shooter's parent is the player, which gives the credit two possible receivers. Hit mark
    // 1 passes the score up to the player; marks 2 and 0x40 leave it with the shooter.
    put_obj(hm, 0, 2, GameObj().parent(player).behaviour(0x1000));
    hm.put32(player + 72, 0x2000);
    struct Case {
        uint8_t hit_by;
        uint32_t credited;
    };
    for (const Case& k : {Case{1, player}, Case{2, shooter}, Case{0x40, shooter}}) {
        SCOPED_TRACE(int(k.hit_by));
        // Both scores are set again for each case. Their different starting values show which of
        // the two records received the 0x250 points.
        hm.put32(player + 72, 0x2000);
        hm.put32(shooter + 72, 0x1000);
        fly(7, 0);  // an unknown mode does not matter once it is destroyed
        // Offset 36 holds the hit points that fly() set to 0x10000; zero already counts as
        // destroyed.
        hm.put32(shot + 36, 0);
        hm.put8(shot + 53, k.hit_by);
        hm.put32(shot + 54, shooter);
        const RowResult r = call_obj(PROJ_STATE_FLIGHT, shot);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(k.credited + 72), (k.credited == player ? 0x2000u : 0x1000u) + 0x250);
        EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
        // The effect's list begins after the first word of its record, hence the 2.
        EXPECT_EQ(hm.ram32(shot + DEATH_LIST), death_rec(1) + 2);
        EXPECT_EQ(hm.ram16(shot + 28), 0) << "flip and colour words cleared";
        EXPECT_EQ(hm.ram16(shot + 30), 0) << "zoom";
        EXPECT_TRUE(played(r, 9));
        EXPECT_EQ(sprites(), 0u);
    }
    // The effect's sound from the alternative set.
    hm.put8(RAM_SND_ALT, 1);
    fly(7, 0);
    hm.put32(shot + 36, 0);
    hm.put8(shot + 53, 2);
    const RowResult r = call_obj(PROJ_STATE_FLIGHT, shot);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(played(r, 9 + 83));
    EXPECT_FALSE(played(r, 9));
}

TEST_F(Flight, TheLevelFlagAndTerrainEndItWithoutCredit) {
    // Mode 7 serves as a probe. The flight declines when it reaches the mode test with it, so a
    // completed call proves that the shot ended earlier, and a declined one that it did not.
    fly(7, 0);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    RowResult r = call_obj(PROJ_STATE_FLIGHT, shot);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
    fly(7, 0);
    hm.put8(RAM_GAME_FLAGS, 0xEF);  // every bit but 4: the mode test follows
    EXPECT_TRUE(declined_clean(call_obj(PROJ_STATE_FLIGHT, shot)));
    hm.put8(RAM_GAME_FLAGS, 0);

    // Terrain under (x + 4, y + 4) = (104, 84): cell column 13, row 10.
    hm.put8(COLL_TERRAIN_BITS + 80 * 10 + 1, uint8_t(0x80 >> 5));
    fly(7, 0, 0x10, 0x00);
    EXPECT_TRUE(declined_clean(call_obj(PROJ_STATE_FLIGHT, shot))) << "no terrain flag: the mode test follows";
    fly(7, 0, 0x10, 0x01);
    r = call_obj(PROJ_STATE_FLIGHT, shot);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
    // The allowed ranges are the shot and the sound ring. The score fields lie outside them, so
    // this also proves that no one is credited.
    EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}, {SND_RING, SND_INDEX + 1}}));

    // The probe (x + 4, y + 4) at (111, 87), the cell's last pixel each way.
    fly(7, 0, 0x10, 0x01);
    // Probing at 107 + 4 = 111 and 83 + 4 = 87 still gives column 13 and row 10; one pixel further
    // would be the next cell on that axis.
    hm.put16(shot + 20, 107);
    hm.put16(shot + 24, 83);
    ASSERT_TRUE(call_obj(PROJ_STATE_FLIGHT, shot).done());
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
}

TEST_F(Flight, JoinsTheListsItsFlagsName) {
    for (uint8_t flags : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(4), uint8_t(6)}) {
        SCOPED_TRACE(int(flags));
        // The target list starts with a foreign entry, so the shot must be appended after it; a
        // write to the first slot would be noticed. Flag bit 1 selects the hazards and bit 2 the
        // targets, while bit 0, tried alone, joins neither.
        put_coll_list(hm, COLL_TARGETS, {0x411111});
        put_coll_list(hm, COLL_HAZARDS, {});
        fly(1, FRAME_TABLE, 0x10, flags);
        ASSERT_TRUE(call_obj(PROJ_STATE_FLIGHT, shot).done());
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (flags & 2) ? std::vector<uint32_t>{shot} : std::vector<uint32_t>{});
        const std::vector<uint32_t> targets =
            (flags & 4) ? std::vector<uint32_t>{0x411111, shot} : std::vector<uint32_t>{0x411111};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), targets);
    }
}

TEST_F(Flight, AnimationModesPickTheFrameAndFlipOfTheDirection) {
    struct Case {
        uint16_t mode;
        uint16_t dir;
        uint32_t frame;
        int flip;  // -1: +28 untouched
    };
    // Modes 2 and 3 round with (dir + 8) >> 4, modes 4 and 5 with (dir + 4) >> 3, the sum wrapping
    // within the low byte. Modes 3 and 5 then keep the frame within one quarter and take the flip
    // from the sum's top two bits: 0xB9 in mode 3 gives 0xC1, so frame 12 & 7 = 4 and flip 3. Mode
    // 1 ignores the direction.
    const Case cases[] = {
        {1, 0x33, 0, -1},
        {2, 252, 0, -1},              // (252 + 8) wraps within the byte
        {2, 0x37, 3, -1},
        {2, 0x38, 4, -1},
        {2, 0x0105, 0x10 + 0, -1},    // a high byte stays in the index
        {4, 0x7B, 15, -1},
        {4, 0xFD, 0, -1},
        {3, 0x37, 3, FLIPS[0]},
        {3, 0x78, 0, FLIPS[2]},       // (0x78 + 8) >> 4 = 8, masked to 0
        {3, 0xB9, 4, FLIPS[3]},
        {5, 0x3C, 8, FLIPS[1]},
        {5, 0xBB, 7, FLIPS[2]},       // 0xBF: one short of the last quarter
        {5, 0xFC, 0, FLIPS[0]},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.mode) + " dir " + hex(k.dir));
        // Long tables: frame table entries up to 31; the mode-1 source is the table's first entry.
        fly(k.mode, FRAME_TABLE, k.dir);
        // The marker 0xEE shows that modes 1, 2 and 4 leave the flip byte alone.
        hm.put8(shot + OBJ_FLIP, 0xEE);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = call_obj(PROJ_STATE_FLIGHT, shot);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().frame(), frame_rec(k.frame));
        EXPECT_EQ(rec().flip(), k.flip < 0 ? 0xEE : k.flip);
        EXPECT_EQ(sprite_tile(0), frame_tile(k.frame));
        // The move uses the whole direction word as its index. Direction 0x0105 therefore reads
        // entry 0x0145, past the real table, instead of wrapping back to 0x45.
        EXPECT_EQ(rec().x(), (100 << 16) + 3 * sine_word(k.dir + 64u));
        EXPECT_EQ(rec().handler(), PROJ_STATE_FLIGHT);
    }
}

TEST_F(Flight, ModeZeroLoopsItsListAndAModeAboveFiveDeclines) {
    // A list step is six bytes, a duration word and a frame pointer, and a duration of -1 marks
    // the end.
    constexpr uint32_t list = 0x184000;
    hm.poke_rom16(list, 1);
    hm.poke_rom32(list + 2, frame_rec(3));
    hm.poke_rom16(list + 6, 1);
    hm.poke_rom32(list + 8, frame_rec(4));
    hm.poke_rom16(list + 12, uint16_t(-1));
    fly(0, list);
    ASSERT_TRUE(call_obj(PROJ_STATE_FLIGHT, shot).done());
    EXPECT_EQ(rec().frame(), frame_rec(3));
    fly(6, FRAME_TABLE);
    EXPECT_TRUE(declined_clean(call_obj(PROJ_STATE_FLIGHT, shot)));
}

TEST_F(Flight, AHitFlashesSixThenEightThenTheBaseColour) {
    fly(1, FRAME_TABLE);
    // The mark is set once. The first call must leave it in place and the second clears it, so one
    // hit gives colour 6, then 8, and the third call returns to the base colour.
    hm.put8(shot + 53, 1);
    ASSERT_TRUE(call_obj(PROJ_STATE_FLIGHT, shot).done());
    EXPECT_EQ(rec().colour(), 6);
    EXPECT_EQ(rec().hit_by(), 1);
    ASSERT_TRUE(call_obj(PROJ_STATE_FLIGHT, shot).done());
    EXPECT_EQ(rec().colour(), 8);
    EXPECT_EQ(rec().hit_by(), 0);
    ASSERT_TRUE(call_obj(PROJ_STATE_FLIGHT, shot).done());
    EXPECT_EQ(rec().colour(), 0x21);
}

TEST_F(Flight, TheVortexTakesItOnScreenAndTheBoundsFreeItOff) {
    hm.put32(RAM_SCORING_PLAYER, player);
    hm.put32(player + 72, 0x100);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // Two ranges are told apart here: the vortex takes the shot from x -10 to 284, while the
    // bounds keep it from -20 to 300. At -11 and 285 it is too far out for the vortex but still
    // flies on.
    struct Case {
        int16_t x_after;
        bool vortex;
        bool kept;
    };
    for (const Case& k : {Case{-10, true, true}, Case{-11, false, true}, Case{-21, false, false}, Case{284, true, true},
                          Case{285, false, true}, Case{301, false, false}}) {
        SCOPED_TRACE(k.x_after);
        fly(1, FRAME_TABLE, 0x40);  // straight down: x does not move
        hm.put16(shot + OBJ_X, uint16_t(k.x_after));
        // A hit in the same frame sets the flash colour before the vortex is tested, so the later
        // colour check proves that it is put back.
        hm.put8(shot + 53, 1);
        hm.put32(player + 72, 0x100);
        const RowResult r = call_obj(PROJ_STATE_FLIGHT, shot);
        ASSERT_TRUE(r.done());
        const uint32_t state = rec().handler();
        if (k.vortex) {
            EXPECT_TRUE(state == COLL_STATE_VORTEX || state == COLL_STATE_VORTEX_END) << hex(state);
            EXPECT_EQ(hm.ram32(player + 72), 0x100u + 0x250);
            EXPECT_EQ(rec().colour(), 0x21) << "the flash colour is taken back";
        } else {
            EXPECT_EQ(hm.ram32(player + 72), 0x100u);
            EXPECT_EQ(obj_is_free(hm, 9, 4), !k.kept);
            // This holds for the freed cases too: freeing leaves the old handler in the slot, so a
            // test for a freed object must use obj_is_free().
            EXPECT_EQ(state, PROJ_STATE_FLIGHT);
        }
    }
    hm.put8(RAM_BOMB_STATE, 0);
    fly(1, FRAME_TABLE, 0x40);
    hm.put16(shot + OBJ_Y, 251);
    ASSERT_TRUE(call_obj(PROJ_STATE_FLIGHT, shot).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 4)) << "y max is 250";
    // Every bound keeps its own end, each axis against its own pair.
    for (const auto& [x, y, kept] : {std::tuple{100, 250, true}, std::tuple{100, -30, true}, std::tuple{100, -31, false},
                                     std::tuple{-20, 100, true}, std::tuple{300, 100, true}, std::tuple{100, 260, false}}) {
        // The points reveal swapped limits: y -30 is kept although x stops at -20, and y 260 is
        // freed although x may reach 300.
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        fly(1, FRAME_TABLE, 0x40);
        hm.put16(shot + OBJ_X, uint16_t(x));
        hm.put16(shot + OBJ_Y, uint16_t(y));
        ASSERT_TRUE(call_obj(PROJ_STATE_FLIGHT, shot).done());
        EXPECT_EQ(obj_is_free(hm, 9, 4), !kept);
    }
}

TEST_F(Flight, TheSidePairDrawsTwoSpritesAtRightAnglesAndNoneOnTheLine) {
    struct Case {
        uint16_t heading, half;
        int32_t x;
    };
    // The odd heading at a reach of 100 puts the sides at 0x0181 and 0x0101,
    // where the entries read change steeply: rounding the side direction to
    // an even one would move each sprite a pixel or more.
    const Case cases[] = {{0x0120, 6, 100}, {0x0141, 50, 160}};
    // For heading 0x0120 the sides point to 0x0160 and 0x01E0, and a half value of 6 gives a reach
    // of 12 steps. The centre itself gets no sprite, which is why exactly two are expected.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        put_obj(hm, 9, 4, GameObj().handler(PROJ_STATE_PAIR).x(k.x << 16).y(80 << 16).angle(k.heading).speed(2)
                              .frame(frame_rec(5)).hp(0x10000).colour(0x21).base_colour(0x21));
        hm.put16(shot + PROJ_PAIR_HALF, k.half);
        hm.put8(shot + PROJ_BEHAVIOUR, 2);
        // Sets a hit mark, which would turn the colour to 6 in the single flight. The pair must
        // keep 0x21.
        hm.put8(shot + 53, 1);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_HAZARDS, {});
        const RowResult r = call_obj(PROJ_STATE_PAIR, shot);
        ASSERT_TRUE(r.done());
        // The side directions turn the low byte and keep the high one.
        const uint32_t a = k.heading, left = (a & 0xFF00) | ((a + 64) & 0xFF), right = (a & 0xFF00) | ((a - 64) & 0xFF);
        // The centre moves by the full word, so heading + 64 may carry into the high byte. The
        // side directions computed above wrap within the low byte instead.
        const int32_t x = (k.x << 16) + 2 * sine_word(a + 64), y = (80 << 16) + 2 * sine_word(a);
        const int32_t reach = 2 * k.half;
        EXPECT_EQ(rec().x(), x);
        EXPECT_EQ(rec().y(), y);
        ASSERT_EQ(sprites(), 2u);
        EXPECT_EQ(sprite_x(0), int16_t((x + reach * sine_word(left + 64)) >> 16));
        EXPECT_EQ(sprite_y(0), int16_t((y + reach * sine_word(left)) >> 16));
        EXPECT_EQ(sprite_x(1), int16_t((x + reach * sine_word(right + 64)) >> 16));
        EXPECT_EQ(sprite_y(1), int16_t((y + reach * sine_word(right)) >> 16));
        EXPECT_EQ(rec().colour(), 0x21) << "no hit flash";
        EXPECT_EQ(rec().handler(), PROJ_STATE_PAIR);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{shot});
    }
    // A frame too large to draw: the pair declines before it writes anything.
    hm.poke_rom32(0x18F000, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    put_obj(hm, 9, 4, GameObj().handler(PROJ_STATE_PAIR).x(100 << 16).y(80 << 16).angle(0x20).speed(2)
                          .frame(0x18F000).hp(0x10000).colour(0x21).base_colour(0x21));
    hm.put16(shot + PROJ_PAIR_HALF, 6);
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    put_coll_list(hm, COLL_HAZARDS, {});
    EXPECT_TRUE(declined_clean(call_obj(PROJ_STATE_PAIR, shot)));
    // Off the bounds the pair is freed; the vortex on screen takes it.
    for (const auto& [x, vortex] : {std::pair{305, false}, std::pair{100, true}}) {
        SCOPED_TRACE(x);
        fly(1, FRAME_TABLE, 0x20);
        // fly() sets up the single flight, so the handler at the start of the record is replaced
        // afterwards to make it a pair.
        hm.put32(shot, PROJ_STATE_PAIR);
        hm.put16(shot + PROJ_PAIR_HALF, 6);
        hm.put16(shot + OBJ_X, uint16_t(x));
        hm.put8(RAM_BOMB_STATE, vortex ? BOMB_VORTEX : 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(call_obj(PROJ_STATE_PAIR, shot).done());
        EXPECT_EQ(obj_is_free(hm, 9, 4), !vortex);
        if (vortex) {
            EXPECT_TRUE(rec().handler() == COLL_STATE_VORTEX || rec().handler() == COLL_STATE_VORTEX_END);
        }
    }
    // The last case left the vortex on, and the next check is about the shot's own end.
    hm.put8(RAM_BOMB_STATE, 0);
    // Destroyed, the pair ends as the single flight does, undrawn.
    fly(1, FRAME_TABLE, 0x20);
    hm.put32(shot, PROJ_STATE_PAIR);
    hm.put16(shot + PROJ_PAIR_HALF, 6);
    hm.put32(shot + 36, 0);
    hm.put8(shot + 53, 1);
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    put_coll_list(hm, COLL_HAZARDS, {});
    ASSERT_TRUE(call_obj(PROJ_STATE_PAIR, shot).done());
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
    EXPECT_EQ(sprites(), 0u);
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
}

// ---- death effect and frame helper ---------------------------------------------------

TEST_F(Flight, TheDeathEffectDriftsThroughItsListThenFrees) {
    fly(1, FRAME_TABLE, 0x40);
    // Negative hit points end the shot just as zero does.
    hm.put32(shot + 36, uint32_t(-5));
    hm.put16(shot + PROJ_DEATH_INDEX, 0);  // the silent effect
    put_obj(hm, 0, 2, GameObj());
    hm.put8(shot + 53, 2);
    hm.put32(shot + 54, shooter);
    RowResult r = call_obj(PROJ_STATE_FLIGHT, shot);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.sound_msgs.empty());
    // Steps of 2 and 3 frames, then the end: frames 20, 20, 21, 21, 21, then freed.
    const uint32_t shown[] = {20, 20, 21, 21, 21};
    for (uint32_t f = 0; f < 5; f++) {
        SCOPED_TRACE(f);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        r = call_obj(PROJ_STATE_DEATH, shot);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(sprite_tile(0), frame_tile(shown[f]));
        // The effect keeps the shot's heading and speed of 3. The call that destroyed it did not
        // move it, so after the first effect frame it is one step below pixel 80 and after the
        // fifth it is five.
        EXPECT_EQ(rec().y(), (80 << 16) + int32_t(f + 1) * 3 * sin_entry(0x40));
        EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
    }
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    // The sixth call reaches the end of the list and frees the slot without drawing, so the effect
    // shows for exactly 2 + 3 frames.
    r = call_obj(PROJ_STATE_DEATH, shot);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 9, 4));
    EXPECT_EQ(sprites(), 0u);
}

TEST_F(Flight, AnEffectWhoseFirstStepEndsFreesOnItsFirstFrameAfterItsSound) {
    fly(1, FRAME_TABLE);
    hm.put16(shot + PROJ_DEATH_INDEX, 2);
    // The level flag ends the shot without a hit, so this test needs no shooter or hit mark.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    RowResult r = call_obj(PROJ_STATE_FLIGHT, shot);
    ASSERT_TRUE(r.done());
    // The sound belongs to the flight call that starts the effect. It is heard even though the
    // effect's first own frame frees the slot and shows nothing.
    EXPECT_TRUE(played(r, 5));
    r = call_obj(PROJ_STATE_DEATH, shot);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 9, 4));
    EXPECT_TRUE(r.sound_msgs.empty());
}

TEST_F(Projectile, FrameByDirectionLeavesIndexQuarterAndTheFlipTable) {
    struct Case {
        uint16_t dir;
        uint16_t index;
        uint32_t quarter;
    };
    // The rounding is that of animation mode 5. In the last case the high byte is dropped: 0x0204
    // becomes 0x04, plus 4 is 8, which is index 1 in quarter 0.
    for (const Case& k : {Case{0x00, 0, 0}, Case{0x3B, 7, 0}, Case{0x3C, 8, 1}, Case{0xFC, 0, 0}, Case{0xBB, 7, 2},
                          Case{0x0204, 1, 0}}) {
        SCOPED_TRACE(k.dir);
        put_obj(hm, 9, 4, GameObj().angle(k.dir).flip(0xEE));
        native_regs_t regs = entry_regs();
        regs.a[0] = shot;
        // Starts two entries into the table, four bytes each, so the frame found must be index +
        // 2. This proves that the helper uses the table passed in a1.
        regs.a[1] = FRAME_TABLE + 8;
        const StackCall stack;
        const RowResult r = call_row(0x0CD3B2, stack, regs);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned_regs(stack, regs);
        // Callers see three results: the index in the low word of d0 with its high word kept, the
        // quarter as a full long in d1, and a1 left on the flip table.
        want.d[0] = (want.d[0] & 0xFFFF0000u) | k.index;
        want.d[1] = k.quarter;
        want.a[1] = ROM_QUADRANT_FLIP;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(rec().frame(), frame_rec(k.index + 2));
        EXPECT_EQ(rec().flip(), FLIPS[k.quarter]);
        // The write at 28 is a single byte. The colour in the byte after it must survive.
        EXPECT_TRUE(writes_only(r, {{shot + 16, shot + 19}, {shot + 28, shot + 28}}));
    }
}

}  // namespace
