// The pulsing pods of types 66 and 67 through their rows: the pulse, the
// burst into six heavy pieces and the serpent, the pieces' fall and landing
// burst, the fragments, and the serpent's set-up and core with its trail.
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_10E9E2.h"
#include "game/enemies/stage_enemies_3/fn_10F90A.h"
#include "game/objects/fn_0CEEF0.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// Each constant is the ROM address of a row. The same number serves twice: run_fn takes it to run
// the row for one frame, and an object record holds it as its handler. So a handler check after a
// run tells which row the object goes to next.
constexpr uint32_t POD66 = 0x10E9E2, POD67 = 0x110328, PIECE_START = 0x10ECF6, PIECE = 0x10EDA0;
constexpr uint32_t BURST = 0x10F2EE, LARGE_START = 0x10F38A, LARGE = 0x10F41A, SMALL_START = 0x10F706;
constexpr uint32_t SMALL = 0x10F786, CORE = 0x10F9E0;
// Twelve entries of eight bytes, a parameter record and a frame record for each piece index. The
// first pod kind uses indices 0 to 5, the second 6 to 11.
constexpr uint32_t PIECE_RECORDS = 0x10EF3A, LARGE_REC = 0x10F536;
constexpr uint32_t LARGE_ANIMS = 0x10F526, SMALL_ANIMS = 0x10F7DA;
constexpr uint32_t CORE_REC = 0x10FBFE, CORE_SCRIPT = 0x10FC36;

// Areas the fixture fills with made-up data, spaced so that the tables do not overlap. The twelve
// piece animations take 0x40 bytes each and end at ANIMS + 0x300, below the fragment animations at
// + 0x400 and + 0x500. TRAIL is in work RAM, since the core writes to it.
constexpr uint32_t FRAMES = 0x0E0000, PARAMS = 0x0E2000, PIECE_FRAMES = 0x0E3000, SHAPES = 0x0E4000;
constexpr uint32_t ANIMS = 0x0E5000, SEG_FRAME_SET = 0x0E6000, TRAIL = 0x40E000;
// Frame records are 8 bytes apart, and frame i shows tile 0x300 + i, so the tile found in the
// sprite list names the frame that was drawn: frame(31) gives 0x31F.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

// The record under test sits in slot 0 of its group, so objects it spawns into the same group can
// take slots from 1 on.
constexpr uint32_t POD = obj_addr(7, 0), OBJ = obj_addr(9, 0);

// The table entry is cast to unsigned so that a product with a speed wraps like a 32-bit long and
// can be compared with the raw RAM long, also for a negative step.
constexpr uint32_t step_x(uint32_t deg) { return uint32_t(motion_step_entry(deg)); }
constexpr uint32_t step_y(uint32_t deg) { return uint32_t(motion_step_entry(deg + DIR_Y_OFFSET)); }

// A piece's shape: probe dx, burst dy, probe dy, landing dx, landing dy.
struct Shape {
    // All five are signed pixel offsets from the piece's own position.
    int16_t probe_dx, burst_dy, probe_dy, land_dx, land_dy;
};
// The five values of a shape differ from each other and from the same field of other pieces, so a
// swapped field or a wrong index shows up. Shape 1 is {4, -6, 21, -3, 8} and shape 2 is {5, -7,
// 22, -4, 9}.
constexpr Shape shape_of(uint32_t i) {
    return {int16_t(3 + i), int16_t(-5 - int(i)), int16_t(20 + i), int16_t(-2 - int(i)), int16_t(7 + i)};
}

// The base fixture builds the ROM tables the rows read, with values that can be told apart by
// index, and sets a small scroll and a fixed random seed. Tests then place one object, run its row
// for one frame and read the object, the pool and the registers. Memory carries over between runs
// within a test, so tests free the pool and reset flags themselves.
class SerpentPods : public GroundTest {
protected:
    SerpentPods() {
        for (uint32_t i = 0; i < 32; i++) put_tile_frame(hm, frame(i), uint16_t(0x300 + i));
        for (uint32_t i = 0; i < 12; i++) {
            // The hit points rise with the index, so a piece's hp shows which record it was seeded
            // from: index 2 gives 4.
            put_mover(hm, PARAMS + 0x40 * i, {.hp = uint16_t(2 + i), .attack = 1});
            hm.poke_rom32(PIECE_RECORDS + 8 * i, PARAMS + 0x40 * i);
            hm.poke_rom32(PIECE_RECORDS + 8 * i + 4, PIECE_FRAMES + 16 * i);
            // The low byte is the piece's flip: index 2 stores 0x0102 and the started piece must
            // have flip 0x02.
            hm.poke_rom16(PIECE_FRAMES + 16 * i, uint16_t(0x0100 + i));
            hm.poke_rom32(PIECE_FRAMES + 16 * i + 2, frame(i));
            hm.poke_rom32(PIECE_FRAMES + 16 * i + 6, SHAPES + 16 * i);
            const Shape s = shape_of(i);
            hm.poke_rom16(SHAPES + 16 * i, uint16_t(s.probe_dx));
            hm.poke_rom16(SHAPES + 16 * i + 2, uint16_t(s.burst_dy));
            // The probe offset is the low word of a long. The high word holds junk that must not
            // reach the piece, so a read of the wrong half fails.
            hm.poke_rom32(SHAPES + 16 * i + 4, 0xABCD0000 | uint16_t(s.probe_dy));
            hm.poke_rom16(SHAPES + 16 * i + 8, uint16_t(s.land_dx));
            hm.poke_rom16(SHAPES + 16 * i + 10, uint16_t(s.land_dy));
            hm.poke_rom32(SHAPES + 16 * i + 12, ANIMS + 0x40 * i);
            // One entry lasting two frames, showing frame 12 + i, so the landed animation is
            // distinct from the flying frame i: piece 1 goes from frame(1) to frame(13).
            put_behaviour(hm, ANIMS + 0x40 * i, {{2, 0x0001, frame(12 + i), 0}}, -1);
        }
        put_mover(hm, LARGE_REC, {.hp = 4});
        put_mover(hm, ROM_PIECE_RECORD, {.hp = 5});
        for (uint32_t i = 0; i < 4; i++) {
            // Four animations per fragment size, 0x20 bytes apart. A fragment's second random draw
            // picks among them.
            hm.poke_rom32(LARGE_ANIMS + 4 * i, ANIMS + 0x400 + 0x20 * i);
            hm.poke_rom32(SMALL_ANIMS + 4 * i, ANIMS + 0x500 + 0x20 * i);
            put_behaviour(hm, ANIMS + 0x400 + 0x20 * i, {{3, uint16_t(0x10 + i), frame(24 + i), 0}}, 0);
            put_behaviour(hm, ANIMS + 0x500 + 0x20 * i, {{3, uint16_t(0x20 + i), frame(28 + i), 0}}, 0);
        }
        clear_terrain(hm);
        // Speeds are 16.16 fixed point: the world moves one pixel a frame in x and half a pixel in
        // y. Both are subtracted from a position, so an object at (100, 80) that stays fixed in
        // the world is at (99, 79.5) one frame later.
        hm.put32(RAM_SCROLL_VEL, 0x00010000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
        hm.put16(RAM_RNG3_SEED, 0x1234);
        // Trail buffers by the slot-bits byte: four buffers, the lowest free one.
        for (uint32_t v = 0; v < 16; v++) {
            // Finds the lowest clear bit of v. For v = 5, binary 0101, bit 0 is set and bit 1 is
            // clear, so n is 1. For v = 15 the search ends at n = 4, and n & 3 keeps the pointer
            // within the four buffers.
            uint32_t n = 0;
            while (n < 4 && (v >> n & 1)) n++;
            hm.poke_rom32(ROM_TRAIL_BUFFERS + 4 * v, TRAIL + 0x200 * (n & 3));
            hm.poke_rom16(ROM_TRAIL_NUMBERS + 2 * v, uint16_t(n));
        }
        put_mover(hm, CORE_REC, {.hp = 9});
        hm.poke_rom32(ROM_SEGMENT_RECORDS + 4 * 3, 0x0E7000);
        // These two words are what the core's drawn position lies left of and above its path
        // position: a path x of 100 gives a drawn x of 95, and a path y of 60 gives 51 before
        // scroll.
        hm.poke_rom16(0x0E7000 + 4, 5);
        hm.poke_rom16(0x0E7000 + 6, 9);
        hm.poke_rom32(0x0E7000 + 8, SEG_FRAME_SET);
    }
    // The hit points are passed as a raw 16.16 long, so a test can give a fraction of a point. aux
    // is the byte at +35, the pulse countdown; 9 keeps a pulse from falling due in the frame under
    // test and shows whether the countdown ran at all.
    uint32_t pod(uint32_t row, int32_t hp, int16_t x = 100, int16_t y = 80) {
        return put_obj(hm, 7, 0, GameObj{}.handler(row).x(fix(x)).y(fix(y)).hp(hp).frame(frame(31))
                                     .aux(9).player_index(0).base_colour(0x21).hit_by(2).hit_partner(PLAYER_RECS[0]));
    }
    std::vector<uint32_t> pieces() const { return live_in(9, PIECE_START); }
};

TEST_F(SerpentPods, RowsAreRegisterRowsOfTheSubsystem) {
    expect_fn_rows({POD66, PIECE_START, PIECE, BURST, LARGE_START, LARGE, SMALL_START, SMALL, PULSE_POD_STATE_SERPENT_SETUP, CORE, POD67}, 9);
}

TEST_F(SerpentPods, ADestroyedPodPaysItsDestroyerAndBurstsIntoSixPiecesAndTheSerpent) {
    // The offsets are in pixels from the pod, in the order the pieces are spawned. The two kinds
    // share their x offsets and headings and differ in speed, y offsets and piece indices.
    struct Kind {
        uint32_t row;
        uint16_t speed;
        int16_t serpent_dy;
        int16_t dx[6], dy[6];
        uint16_t heading[6], index[6];
    };
    const Kind kinds[] = {
        {POD66, 15, 22, {16, -17, 6, -1, 18, 16}, {19, 17, 31, 32, 35, 14}, {75, 105, 95, 100, 80, 85}, {0, 1, 2, 3, 4, 5}},
        {POD67, 20, 0, {16, -17, 6, -1, 18, 16}, {-3, -1, 1, 0, -3, 34}, {75, 105, 95, 100, 80, 85}, {6, 7, 8, 9, 10, 11}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(hex(k.row));
        // Both kinds run in the same memory. Without this the second pass would count the first
        // pass's pieces as well, and without the sprite pointer's reset the list would start with
        // the first pass's tiles.
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_player(hm, 0, PlayerRec{}.lives(2).score(1000));
        // Zero hit points are enough to destroy the pod.
        pod(k.row, 0);
        put_sound_commands(hm, {SOUND_WRECK});
        const RowResult r = run_fn(k.row, POD);
        ASSERT_TRUE(r.done());
        // The pod pays 300 points to the player in hit_partner: 1000 + 300.
        EXPECT_EQ(score(0), 1300u);
        const std::vector<uint32_t> made = pieces();
        ASSERT_EQ(made.size(), 6u);
        for (uint32_t i = 0; i < 6; i++) {
            const GameObj p = obj(made[i]);
            EXPECT_EQ(p.pixel_x(), 100 + k.dx[i]) << i;
            EXPECT_EQ(p.pixel_y(), 80 + k.dy[i]) << i;
            // The pod leaves the speed at +96, the heading at +88 and the piece index at +16. The
            // piece's start row reads these three on its first frame, before it adds its own
            // random part.
            EXPECT_EQ(hm.ram16(made[i] + 96), k.speed);
            EXPECT_EQ(hm.ram16(made[i] + 88), k.heading[i]);
            EXPECT_EQ(hm.ram16(made[i] + 16), k.index[i]);
        }
        const std::vector<uint32_t> serpent = live_in(5, PULSE_POD_STATE_SERPENT_SETUP);
        ASSERT_EQ(serpent.size(), 1u);
        // The serpent appears one pixel right of the pod for both kinds; only its y offset depends
        // on the kind.
        EXPECT_EQ(obj(serpent[0]).pixel_x(), 101);
        EXPECT_EQ(obj(serpent[0]).pixel_y(), 80 + k.serpent_dy);
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_WRECK});
        EXPECT_EQ(obj(POD).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(POD).aux(), 9) << "no pulse on the frame it bursts";
        EXPECT_EQ(obj(POD).x(), fix(100)) << "nor a scroll step";
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x31F});
        EXPECT_EQ(r.regs.d[1] >> 16, 100u) << "the x long under the one-tile draw's low word";
    }
}

TEST_F(SerpentPods, APieceGroupFullAfterThreePiecesGivesNoSerpent) {
    // Three records of group 9 stay free and group 10 has none, so the fourth piece finds no room.
    // The burst stops there and does not go on to the serpent, yet the pod ends as usual.
    fill_group(9, 3);
    fill_group(10, 0);
    pod(POD66, fix(-1));
    ASSERT_TRUE(run_fn(POD66, POD).done());
    EXPECT_EQ(pieces().size(), 3u);
    EXPECT_TRUE(live_in(5, PULSE_POD_STATE_SERPENT_SETUP).empty());
    EXPECT_EQ(obj(POD).handler(), OBJ_DYING1);

    // Room in group 10 takes the other three; with group 5 full the serpent
    // goes to group 6. The sound is the other set's while that is on.
    pool_all_free(hm);
    fill_group(9, 3);
    fill_group(5);
    put_sound_commands(hm, {SOUND_WRECK + SOUND_ALT_SHIFT});
    // The flag stays in RAM until it is cleared, so it is put back to 0 right after the run,
    // before later runs in this test.
    hm.put8(RAM_SND_ALT, 1);
    pod(POD66, fix(-1));
    const RowResult r = run_fn(POD66, POD);
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(live(9, PIECE_START).size(), 3u);
    EXPECT_EQ(live(10, PIECE_START).size(), 3u);
    EXPECT_EQ(live(6, PULSE_POD_STATE_SERPENT_SETUP).size(), 1u);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_WRECK + SOUND_ALT_SHIFT});

    // All six pieces but groups 5 and 6 full: no serpent, the pod still ends.
    pool_all_free(hm);
    // Here the pieces succeed and only the serpent's own groups are full, so the pieces already
    // made must stay.
    fill_fresh(5);
    fill_fresh(6);
    pod(POD66, fix(-1));
    ASSERT_TRUE(run_fn(POD66, POD).done());
    EXPECT_EQ(pieces().size(), 6u);
    EXPECT_TRUE(live(6, PULSE_POD_STATE_SERPENT_SETUP).empty());
    EXPECT_EQ(obj(POD).handler(), OBJ_DYING1);
}

TEST_F(SerpentPods, ThePodPulsesItsColourAndStaysFixedInTheWorldUntilItLeavesOnTheLeft) {
    pod(POD66, fix(3));
    // A countdown of 1 reaches 0 in this frame, which makes the pulse fall due.
    hm.put8(POD + 35, 1);
    RowResult r = run_fn(POD66, POD);
    ASSERT_TRUE(r.done());
    // The byte at +34 is the pulse's direction and flips between 0 and 0xFF. The ramp out lasts 25
    // frames and the next pulse follows after 30; the ramp back lasts 15 and the next follows
    // after 20. Each ramp is thus over five frames before the next begins, and a full cycle takes
    // 50 frames.
    EXPECT_EQ(hm.ram8(POD + 34), 0xFF);
    EXPECT_EQ(hm.ram8(POD + 35), 30);
    // A ramp slot is three words: the number of colours, the length in frames and a third word
    // that tells the pod's ramp from the core's. A count of 0 marks a free slot.
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 1);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 25);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 4), 0x5704);
    EXPECT_EQ(obj(POD).x(), fix(99));
    EXPECT_EQ(obj(POD).y(), fix(80) - 0x8000);
    EXPECT_EQ(obj(POD).colour(), 0x40) << "hit: the flash's first frame";
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{POD});
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR)) << "the draw's registers";

    // The ramp back, and a pod that has left: the ramp's slot stays in D0.
    hm.put8(POD + 35, 1);
    // The word at +20 is the whole part of x. The scroll takes it from -64 to -65, and the pod
    // leaves once x is below -64.
    hm.put16(POD + 20, uint16_t(-64));
    r = run_fn(POD66, POD);
    EXPECT_EQ(hm.ram8(POD + 34), 0);
    EXPECT_EQ(hm.ram8(POD + 35), 20);
    // Slots are 6 bytes apart. The first ramp still holds slot 0, so this one goes into slot 1.
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 + 2), 15);
    EXPECT_EQ(obj(POD).handler(), OBJ_DYING1);
    EXPECT_EQ(r.regs.d[0], PAL_RAMPS + 6);
    // No ramp slot free: D0 = -1.
    for (uint32_t i = 0; i < 16; i++) hm.put16(PAL_RAMPS + 6 * i, 1);
    // Starting at -70 the pod leaves in this frame too, so no draw overwrites D0 and the result of
    // the slot search can be read from it.
    pod(POD66, fix(3), -70);
    hm.put8(POD + 35, 1);
    EXPECT_EQ(run_fn(POD66, POD).regs.d[0], 0xFFFFFFFFu);

    pod(POD66, fix(3), -63);
    ASSERT_TRUE(run_fn(POD66, POD).done());
    EXPECT_EQ(obj(POD).pixel_x(), -64);
    EXPECT_EQ(obj(POD).handler(), POD66) << "at x -64 it stays";

    // A fraction of a hit point left keeps it whole. A countdown at 0 wraps
    // to 255 without a pulse.
    pod(POD66, 0x8000);
    hm.put8(POD + 35, 0);
    ASSERT_TRUE(run_fn(POD66, POD).done());
    EXPECT_EQ(obj(POD).handler(), POD66);
    EXPECT_TRUE(pieces().empty());
    // The countdown is lowered before it is compared with 0, so 0 becomes 255 and the next pulse
    // is 255 frames away.
    EXPECT_EQ(hm.ram8(POD + 35), 0xFF);
    EXPECT_EQ(hm.ram8(POD + 34), 0);

    pod(POD66, fix(3));
    // The clear flag ends the pod without pieces, although it still has hit points. Its check
    // comes before the countdown, which therefore keeps its 9.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(run_fn(POD66, POD).done());
    EXPECT_EQ(obj(POD).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(POD).aux(), 9) << "cleared before its pulse";
    EXPECT_TRUE(pieces().empty());
}

TEST_F(SerpentPods, APodWhoseFrameCannotBeDrawnDeclinesBeforeItsBurstSound) {
    // This replaces frame(31), the frame that pod() gives its object, so the draw is the one thing
    // that cannot succeed here.
    put_grid_frame(hm, frame(31), 0, 0, 0x200);  // 65536 x 65536 cells
    put_sound_commands(hm, {SOUND_WRECK});
    pod(POD66, 0);
    const RowResult r = run_fn(POD66, POD);
    EXPECT_TRUE(declined_clean(r));
    // A declined frame is run by the interpreter from its start. A sound sent before the decline
    // would then be heard twice, so the row must find out that it cannot draw before it sends
    // anything.
    EXPECT_TRUE(r.sound_msgs.empty());
}

// Its heading moves by the second draw's low four bits less 8 and wraps
// through 0 either way: 3 - 8 gives 355, 359 + 7 gives 6.
TEST_F(SerpentPods, APieceStartsFromItsRecordsWithARandomSpeedAndHeading) {
    // The nibble is added and 8 taken off: 3 + 0 - 8 is -5, which wraps to 355; 359 + 15 - 8 is
    // 366, which wraps to 6; and 8 leaves the heading as it was.
    const struct {
        uint16_t heading;
        uint32_t nibble;
        uint16_t want;
    } cases[] = {{3, 0, 355}, {359, 15, 6}, {100, 8, 100}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.heading);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_obj(hm, 9, 0, GameObj{}.handler(PIECE_START).x(fix(50)).y(fix(60)));
        hm.put16(OBJ + 16, 2);
        hm.put16(OBJ + 88, k.heading);
        hm.put16(OBJ + 96, 15);
        // The seed is searched for so that its second draw ends in the wanted nibble. The first
        // draw, which sets the speed, is whatever that seed happens to give, so it is replayed
        // below to work out the expected speed.
        uint16_t seed = seed_byte_for([](uint16_t st) { return uint32_t(step_byte(st) >> 8 & 15); }, k.nibble);
        hm.put16(RAM_RNG3_SEED, seed);
        const uint32_t first = byte_draw(seed);
        byte_draw(seed);
        const RowResult r = run_fn(PIECE_START, OBJ);
        ASSERT_TRUE(r.done());
        const GameObj p = obj(OBJ);
        // Index 2 takes the parameter record with 2 + 2 hit points.
        EXPECT_EQ(p.hp(), fix(4));
        EXPECT_EQ(p.frame(), frame(2));
        EXPECT_EQ(p.flip(), 0x02);
        const Shape s = shape_of(2);
        // The piece keeps the shape in another order than the ROM does. ROM has probe dx, burst
        // dy, probe dy, landing dx, landing dy; the object has probe dx, landing dx, burst dy,
        // landing dy, probe dy from +58 to +66, then the landing animation at +68.
        EXPECT_EQ(int16_t(hm.ram16(OBJ + 58)), s.probe_dx);
        EXPECT_EQ(int16_t(hm.ram16(OBJ + 60)), s.land_dx);
        EXPECT_EQ(int16_t(hm.ram16(OBJ + 62)), s.burst_dy);
        EXPECT_EQ(int16_t(hm.ram16(OBJ + 64)), s.land_dy);
        EXPECT_EQ(int16_t(hm.ram16(OBJ + 66)), s.probe_dy);
        EXPECT_EQ(hm.ram32(OBJ + 68), ANIMS + 0x80);
        // The first draw adds 0 to 3 to the speed the pod left, so a base of 15 gives 15 to 18.
        const uint32_t speed = (first & 3) + 15;
        EXPECT_EQ(hm.ram16(OBJ + 88), k.want);
        EXPECT_EQ(hm.ram32(OBJ + 80), speed * step_x(k.want));
        EXPECT_EQ(hm.ram32(OBJ + 84), speed * step_y(k.want));
        EXPECT_EQ(p.coll_flags(), 0x04);
        // Only the scroll has moved it, from 50 to 49. The new velocity is stored in this frame
        // and first used by the next row.
        EXPECT_EQ(p.x(), fix(49));
        EXPECT_EQ(p.handler(), PIECE);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x302});
        EXPECT_EQ(r.regs.d[1] >> 16, (speed * step_y(k.want)) >> 16) << "the y velocity under the draw's low word";
    }
}

// Adds a piece that is already in flight, so the tests reach its fall, landing and end without
// going through the pod and the random start.
class HeavyPiece : public SerpentPods {
protected:
    // A flying piece with the shape of piece 1 at (x, y), falling at vy.
    void flying(int16_t x, int16_t y, int32_t vy, int32_t hp = fix(2)) {
        // timer_byte is the piece's phase: 0 while it flies, 1 once it has landed. The hit mark
        // and the base colour are set so that a test can tell the flash, 0x40, from the base
        // colour, 0x21, and from a landed piece's 0.
        put_obj(hm, 9, 0, GameObj{}.handler(PIECE).timer_byte(0).x(fix(x)).y(fix(y)).hp(hp).frame(frame(1))
                              .base_colour(0x21).hit_by(2).hit_partner(PLAYER_RECS[0]));
        const Shape s = shape_of(1);
        hm.put16(OBJ + 58, uint16_t(s.probe_dx));
        hm.put16(OBJ + 60, uint16_t(s.land_dx));
        hm.put16(OBJ + 62, uint16_t(s.burst_dy));
        hm.put16(OBJ + 64, uint16_t(s.land_dy));
        hm.put16(OBJ + 66, uint16_t(s.probe_dy));
        hm.put32(OBJ + 68, ANIMS + 0x40);
        // The velocities are 16.16 longs at +80 for x and +84 for y. With the scroll off as well,
        // a piece at y 100 falling at 2 is tested at exactly 102.
        hm.put32(OBJ + 80, 0);
        hm.put32(OBJ + 84, uint32_t(vy));
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
    }
    std::vector<uint32_t> bursts() const { return live_in(9, BURST); }
};

TEST_F(HeavyPiece, APieceThatNeverMeetsTerrainFallsToTheFloorLineAndEndsWithoutABurst) {
    flying(40, 200, fix(10));
    // Velocity and scroll with fractions: both are whole longs.
    hm.put32(OBJ + 80, 0x00018000);
    hm.put32(RAM_SCROLL_VEL, 0x00004000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00002000);
    int frames = 0;
    // The limit of 20 turns a piece that does not end into a failed check instead of an endless
    // loop.
    while (obj(OBJ).handler() == PIECE && frames < 20) {
        ASSERT_TRUE(run_fn(PIECE, OBJ).done());
        frames++;
    }
    // About 210, 220, 230, then 240 is past 232.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
    EXPECT_TRUE(bursts().empty());
    // Gravity adds 14000, about 0.21 pixels a frame, after the move. The frame that crosses the
    // floor line ends the piece before adding it, so four frames add it three times.
    EXPECT_EQ(hm.ram32(OBJ + 84), uint32_t(fix(10) + 3 * 14000));
    EXPECT_EQ(obj(OBJ).x(), fix(40) + 4 * (0x18000 - 0x4000));
    // Since gravity follows the move, the four moves contain it 0, 1, 2 and 3 times, six in total.
    // That makes 200 + 40 + 1.28 - 0.5, about 240.78.
    EXPECT_EQ(obj(OBJ).y(), fix(240) + 6 * 14000 - 4 * 0x2000);
}

TEST_F(HeavyPiece, APieceOnTerrainLandsPlaysItsAnimationAndThrowsUpABurst) {
    const Shape s = shape_of(1);
    flying(40, 100, fix(2));
    // The terrain has to lie where the probe is after the move. The piece falls from 100 to 102
    // and shape 1 probes 4 right and 21 below, so the point is (44, 123).
    put_terrain(hm, int16_t(40 + s.probe_dx), int16_t(102 + s.probe_dy));
    RowResult r = run_fn(PIECE, OBJ);
    ASSERT_TRUE(r.done());
    ASSERT_EQ(bursts().size(), 1u);
    // The burst takes its x from the probe offset and its y from the burst offset, which puts it
    // at (44, 96). The piece itself shifts by the landing offsets to (37, 110).
    EXPECT_EQ(obj(bursts()[0]).pixel_x(), 40 + s.probe_dx);
    EXPECT_EQ(obj(bursts()[0]).pixel_y(), 102 + s.burst_dy);
    const GameObj p = obj(OBJ);
    EXPECT_EQ(p.timer_byte(), 1);
    EXPECT_EQ(p.pixel_x(), 40 + s.land_dx);
    EXPECT_EQ(p.pixel_y(), 102 + s.land_dy);
    EXPECT_EQ(p.frame(), frame(13));
    // The hit mark is still set, but a piece that lands does not flash, and it is no longer put on
    // the hazard list.
    EXPECT_EQ(p.colour(), 0);
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    // Landed: the animation holds after its two frames and the piece ends.
    ASSERT_TRUE(run_fn(PIECE, OBJ).done());
    EXPECT_EQ(obj(OBJ).handler(), PIECE);
    ASSERT_TRUE(run_fn(PIECE, OBJ).done());
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);

    // With group 9 full the burst takes group 10.
    pool_all_free(hm);
    flying(40, 100, fix(2));
    // The flying piece itself already holds slot 0, so filling the rest leaves group 9 without
    // room for the burst.
    fill_group(9);
    r = run_fn(PIECE, OBJ);
    ASSERT_TRUE(r.done());
    ASSERT_EQ(live(10, BURST).size(), 1u);
    EXPECT_EQ(obj(live(10, BURST)[0]).pixel_x(), 40 + s.probe_dx);

    // With groups 9 and 10 full it lands all the same, without a burst.
    pool_all_free(hm);
    fill_fresh(9);
    fill_fresh(10);
    flying(40, 100, fix(2));
    ASSERT_TRUE(run_fn(PIECE, OBJ).done());
    EXPECT_TRUE(live_in(9, BURST).empty());
    EXPECT_EQ(obj(OBJ).handler(), PIECE);
    EXPECT_EQ(obj(OBJ).timer_byte(), 1);
    EXPECT_EQ(obj(OBJ).pixel_x(), 40 + s.land_dx);
    EXPECT_EQ(obj(OBJ).frame(), frame(13));
}

TEST_F(HeavyPiece, TheProbeFollowsTheTerrainScrollAndIsSkippedWithTerrainOff) {
    const Shape s = shape_of(1);
    flying(40, 100, fix(2));
    // The two scroll words are added to the probe point before the terrain is looked up. The probe
    // at (44, 123) becomes (52, 139), so terrain at the unscrolled point is missed and terrain at
    // the scrolled one is met.
    hm.put16(COLL_TERRAIN_SCROLL, 8);
    hm.put16(0x40891A, 16);
    put_terrain(hm, int16_t(40 + s.probe_dx), int16_t(102 + s.probe_dy));
    ASSERT_TRUE(run_fn(PIECE, OBJ).done());
    EXPECT_EQ(obj(OBJ).timer_byte(), 0) << "the scrolled terrain is elsewhere";
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{OBJ});
    EXPECT_EQ(obj(OBJ).colour(), 0x40) << "hit, it flashes";
    flying(40, 100, fix(2));
    put_terrain(hm, int16_t(48 + s.probe_dx), int16_t(118 + s.probe_dy));
    ASSERT_TRUE(run_fn(PIECE, OBJ).done());
    EXPECT_EQ(obj(OBJ).timer_byte(), 1);
    clear_terrain(hm);
    // The landing just above threw up a burst, which would make the check for no bursts below
    // fail.
    pool_all_free(hm);

    flying(40, 100, fix(2));
    put_terrain(hm, int16_t(40 + s.probe_dx), int16_t(102 + s.probe_dy));
    hm.put16(COLL_TERRAIN_SCROLL, 0);
    hm.put16(0x40891A, 0);
    hm.put8(COLL_TERRAIN_OFF, 1);
    ASSERT_TRUE(run_fn(PIECE, OBJ).done());
    EXPECT_EQ(obj(OBJ).timer_byte(), 0) << "no landing with terrain tests off";
    EXPECT_TRUE(bursts().empty());
}

TEST_F(HeavyPiece, ADestroyedPiecePaysItsDestroyerAndEndsInABurstAndTheClearFlagWithoutPay) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        // The cleared piece keeps its hit points, so the flag alone ends it. It pays nothing but
        // still leaves its burst, unlike a cleared pod, which leaves no pieces.
        flying(40, 100, fix(2), cleared ? fix(2) : 0);
        hm.put8(RAM_GAME_FLAGS, cleared ? 0x20 : 0);
        ASSERT_TRUE(run_fn(PIECE, OBJ).done());
        EXPECT_EQ(score(0), cleared ? 0u : 200u);
        EXPECT_EQ(bursts().size(), 1u);
        EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
    }
}

// With the clear flag up too the capture ends the piece at once, after
// giving it its base colour.
TEST_F(HeavyPiece, TheVortexTakesThePieceForTheScoringPlayer) {
    for (const bool cleared : {false, true}) {
        SCOPED_TRACE(cleared);
        flying(40, 100, fix(2));
        hm.put32(OBJ + 80, 0x12340000);
        hm.put8(RAM_BOMB_STATE, 0x02);
        hm.put8(RAM_GAME_FLAGS, cleared ? 0x20 : 0);
        // Its last hitter is player 1's: the scoring player 2 is paid.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        put_player(hm, 0, PlayerRec{}.lives(2).score(5));
        put_player(hm, 1, PlayerRec{}.lives(2).score(7));
        const RowResult r = run_fn(PIECE, OBJ);
        ASSERT_TRUE(r.done());
        // 200 points go to the player named in RAM_SCORING_PLAYER, so 7 becomes 207, while the
        // player in hit_partner keeps 5.
        EXPECT_EQ(score(1), 207u);
        EXPECT_EQ(score(0), 5u);
        EXPECT_EQ(r.regs.d[0], 200u);
        EXPECT_EQ(r.regs.a[1], PLAYER_RECS[1]);
        if (cleared) {
            EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
        } else {
            EXPECT_NE(obj(OBJ).handler(), PIECE);
        }
        // The hit mark would have given the flash colour; the capture has to leave the base colour
        // instead.
        EXPECT_EQ(obj(OBJ).colour(), 0x21);
    }
}

TEST_F(SerpentPods, TheLandingBurstThrowsFourFragmentsOfTheSizesItsDrawsPick) {
    put_obj(hm, 9, 0, GameObj{}.handler(BURST).x(fix(70)).y(fix(90)));
    put_sound_commands(hm, {SOUND_VOLLEY});
    uint16_t seed = 0x0777;
    hm.put16(RAM_RNG3_SEED, seed);
    std::vector<uint32_t> want;
    // Replays the same draws as the row, one per fragment: with bit 7 set the fragment is small,
    // otherwise large. byte_draw moves the seed on, so the calls follow the order in which the
    // fragments are made.
    for (int i = 0; i < 4; i++) want.push_back((byte_draw(seed) & 0x80) ? SMALL_START : LARGE_START);
    ASSERT_NE(std::count(want.begin(), want.end(), SMALL_START), 0) << "the seed must draw both sizes";
    ASSERT_NE(std::count(want.begin(), want.end(), LARGE_START), 0);
    const RowResult r = run_fn(BURST, OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_VOLLEY});
    std::vector<uint32_t> got;
    for (uint32_t s = 1; s <= 4; s++) {
        // The burst holds slot 0, so its fragments are in slots 1 to 4 in the order of the draws.
        const GameObj f = obj(obj_addr(9, s));
        got.push_back(f.handler());
        // The burst takes its scroll step before it throws, so the fragments start at (69, 89.5).
        // They still have their start handlers, since none of them has run yet.
        EXPECT_EQ(f.x(), fix(69));
        EXPECT_EQ(f.y(), fix(90) - 0x8000);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);

    // With group 9 full the fragments go to group 10; the sound is the other
    // set's while that is on.
    pool_all_free(hm);
    fill_group(9);
    put_obj(hm, 9, 0, GameObj{}.handler(BURST).x(fix(70)).y(fix(90)));
    put_sound_commands(hm, {SOUND_VOLLEY + SOUND_ALT_SHIFT});
    hm.put8(RAM_SND_ALT, 1);
    const RowResult alt = run_fn(BURST, OBJ);
    hm.put8(RAM_SND_ALT, 0);
    EXPECT_EQ(played(alt), std::vector<uint8_t>{SOUND_VOLLEY + SOUND_ALT_SHIFT});
    EXPECT_EQ(live(10, SMALL_START).size() + live(10, LARGE_START).size(), 4u);

    // Two records free: two fragments, and the third draw is the last.
    pool_all_free(hm);
    fill_fresh(9);
    fill_fresh(10, 2);
    put_obj(hm, 9, 0, GameObj{}.handler(BURST).x(fix(70)).y(fix(90)));
    seed = 0x0777;
    hm.put16(RAM_RNG3_SEED, seed);
    // The draw comes before the search for a free record. The third fragment therefore uses up a
    // draw and then finds no room, which ends the loop before a fourth draw. The seed left in RAM
    // has to match, because later random choices depend on it.
    for (int i = 0; i < 3; i++) byte_draw(seed);
    ASSERT_TRUE(run_fn(BURST, OBJ).done());
    EXPECT_EQ(live(10, SMALL_START).size() + live(10, LARGE_START).size(), 2u);
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
}

TEST_F(SerpentPods, FragmentsStartWithARandomOffsetAnimationAndFanDirection) {
    // The two sizes share one procedure and differ in these values: the following row, the
    // parameter record, the animation table, the fixed offset, the lowest speed, the collision
    // flags and the hit points.
    struct Case {
        uint32_t row, next, rec, anims;
        int dx, dy;
        uint32_t speed_base;
        uint8_t coll;
        int32_t hp;
    };
    const Case cases[] = {{LARGE_START, LARGE, LARGE_REC, ANIMS + 0x400, -23, -15, 25, 0x04, fix(4)},
                          {SMALL_START, SMALL, ROM_PIECE_RECORD, ANIMS + 0x500, -16, -8, 5, 0x02, fix(5)}};
    // Seed 0x43B0 draws 0x52, 0x9C, 0x0D and 0x41, each with the bit above its mask set.
    for (const Case& k : cases)
        for (const uint16_t first_seed : {uint16_t(0x4321), uint16_t(0x43B0)}) {
            SCOPED_TRACE(hex(k.row) + " " + hex(first_seed));
            put_obj(hm, 9, 0, GameObj{}.handler(k.row).x(fix(70)).y(fix(90)));
            uint16_t seed = first_seed;
            hm.put16(RAM_RNG3_SEED, seed);
            // The initialisers run from left to right, so d1 to d4 are the row's draws in order: x
            // offset, animation, speed and heading. Merged into one expression they could lose
            // that order.
            const uint32_t d1 = byte_draw(seed), d2 = byte_draw(seed), d3 = byte_draw(seed), d4 = byte_draw(seed);
            ASSERT_TRUE(run_fn(k.row, OBJ).done());
            const GameObj f = obj(OBJ);
            // The offset is 0 to 15 plus a fixed part, less one pixel of scroll. With a first draw
            // of 0x52 the low four bits are 2, so a large fragment starts at 70 + 2 - 23 - 1 = 48.
            EXPECT_EQ(f.pixel_x(), 70 + int(d1 & 15) + k.dx - 1);
            EXPECT_EQ(f.behaviour(), k.anims + 0x20 * (d2 & 3));
            // A third draw of 0x0D leaves 5, so the speed is 30 for a large and 10 for a small
            // fragment. A fourth draw of 0x41 leaves 1, a heading of 59. The headings span 58 to
            // 121.
            const uint32_t speed = (d3 & 7) + k.speed_base, deg = 58 + (d4 & 63);
            EXPECT_EQ(hm.ram32(OBJ + 80), speed * step_x(deg));
            EXPECT_EQ(hm.ram32(OBJ + 84), speed * step_y(deg));
            EXPECT_EQ(f.coll_flags(), k.coll);
            EXPECT_EQ(f.hp(), k.hp);
            EXPECT_EQ(f.handler(), k.next);
            EXPECT_EQ(f.y(), fix(90 + k.dy) - 0x8000);
        }
}

TEST_F(SerpentPods, FragmentsBounceOrEndOnTerrainAndFallWithTheirOwnGravity) {
    // With no scroll and no starting velocity a fragment stays where it is put for its first
    // frame, so the edges of the terrain cell can be tested to the pixel.
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    const auto fragment = [&](uint32_t row, int16_t x, int16_t y, int32_t hp = fix(1)) {
        put_obj(hm, 9, 0, GameObj{}.handler(row).x(fix(x)).y(fix(y)).hp(hp).frame(frame(5)).behaviour(ANIMS + 0x400)
                              .behaviour_timer(3).hit_by(2).hit_partner(PLAYER_RECS[0]));
        hm.put32(OBJ + 80, 0);
        hm.put32(OBJ + 84, 0);
    };
    fragment(LARGE, 40, 40);
    ASSERT_TRUE(run_fn(LARGE, OBJ).done());
    // A large fragment has the same gravity as a heavy piece, 14000; a small one has 4000. Either
    // is added after the move, so the first frame changes the velocity only.
    EXPECT_EQ(hm.ram32(OBJ + 84), 14000u);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{OBJ});
    EXPECT_EQ(obj(OBJ).colour(), 0x40) << "hit, it flashes";

    // On terrain 15 right and 24 below, it breaks into a small one: the
    // cell at 56..63, 64..71 is met from x 41 to 48 and y 40 to 47.
    put_terrain(hm, 56, 64);
    // With group 9 full the small one takes group 10; with the alternative
    // sound set on the sound is 83 higher.
    const struct {
        // An x of 40 probes 55, one short of the cell, and 49 probes 64, one past it. A y of 39
        // probes 63 and 48 probes 72, again just outside.
        int16_t x, y;
        bool bounce;
        bool group9_full = false, alt = false, group10_full = false;
    } probes[] = {{40, 40, false}, {41, 40, true}, {48, 40, true},        {49, 40, false},
                  {41, 39, false}, {41, 47, true}, {41, 48, false},       {41, 40, true, true},
                  {41, 40, true, false, true}, {41, 40, true, true, false, true}};
    RowResult r;
    for (const auto& k : probes) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y << (k.group9_full ? " group 9 full" : "")
                                        << (k.alt ? " alternative sounds" : ""));
        pool_all_free(hm);
        put_sound_commands(hm, {SOUND_VOLLEY, SOUND_VOLLEY + SOUND_ALT_SHIFT});
        fragment(LARGE, k.x, k.y);
        if (k.group9_full) fill_group(9);
        if (k.group10_full) fill_fresh(10);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        r = run_fn(LARGE, OBJ);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        // The sound is given as plain numbers, so the values behind the named constants are
        // checked as well. The higher one, 142, still fits a byte.
        const uint8_t sound = k.alt ? 59 + 83 : 59;
        EXPECT_EQ(played(r), k.bounce ? std::vector<uint8_t>{sound} : std::vector<uint8_t>{});
        const std::vector<uint32_t> smalls = live(k.group9_full ? 10 : 9, SMALL_START);
        // With both groups full there is no small fragment, but the sound is played and the large
        // one ends all the same.
        ASSERT_EQ(smalls.size(), k.bounce && !k.group10_full ? 1u : 0u);
        EXPECT_EQ(obj(OBJ).handler(), k.bounce ? OBJ_DYING1 : LARGE);
        if (!smalls.empty()) {
            EXPECT_EQ(obj(smalls[0]).pixel_x(), k.x + 15);
            // The small fragment starts 15 below the large one's y, not at the probe 24 below, so
            // it appears 9 pixels above the terrain point that was met.
            EXPECT_EQ(obj(smalls[0]).pixel_y(), k.y + 15);
        }
    }

    clear_terrain(hm);
    pool_all_free(hm);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    // Without hit points the large fragment breaks up in the air: it pays 100 and leaves a small
    // one, with no terrain needed.
    fragment(LARGE, 40, 40, 0);
    ASSERT_TRUE(run_fn(LARGE, OBJ).done());
    EXPECT_EQ(score(0), 100u);
    EXPECT_EQ(live_in(9, SMALL_START).size(), 1u);
    // Cleared, it ends the same way without pay.
    pool_all_free(hm);
    hm.put8(RAM_GAME_FLAGS, 0x20);
    fragment(LARGE, 40, 40);
    r = run_fn(LARGE, OBJ);
    hm.put8(RAM_GAME_FLAGS, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
    // The score is not reset after the paid break-up, so an unchanged 100 means that the cleared
    // one added nothing.
    EXPECT_EQ(score(0), 100u);
    EXPECT_EQ(live_in(9, SMALL_START).size(), 1u);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_VOLLEY});
    // A large one ends below y 232 too.
    for (const int16_t y : {int16_t(232), int16_t(233)}) {
        // The line itself still belongs to the fall: 232 goes on and 233 ends.
        fragment(LARGE, 40, y);
        ASSERT_TRUE(run_fn(LARGE, OBJ).done());
        EXPECT_EQ(obj(OBJ).handler(), y > 232 ? OBJ_DYING1 : LARGE) << y;
    }

    fragment(SMALL, 40, 40);
    // The large fragments run before this put themselves on the list. It is emptied so that an
    // entry found below could only come from the small one.
    put_coll_list(hm, COLL_HAZARDS, {});
    ASSERT_TRUE(run_fn(SMALL, OBJ).done());
    EXPECT_EQ(hm.ram32(OBJ + 84), 4000u);
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty()) << "small fragments are harmless";
    fragment(SMALL, 40, 40);
    put_terrain(hm, 48, 48);
    hm.put8(COLL_TERRAIN_OFF + 1, 0x5A);  // only the byte before it switches terrain off
    r = run_fn(SMALL, OBJ);
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
    EXPECT_EQ(r.regs.d[0] & 0xFF, 0xFFu);
    // D1 is left as the offset of the terrain row: y 48 lies in row 48 / 8 = 6, and a row takes
    // 640.
    EXPECT_EQ(r.regs.d[1], 6u * 640);
    // With terrain tests off it falls through.
    fragment(SMALL, 40, 40);
    hm.put8(COLL_TERRAIN_OFF, 1);
    r = run_fn(SMALL, OBJ);
    hm.put8(COLL_TERRAIN_OFF, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(OBJ).handler(), SMALL);
    EXPECT_EQ(hm.ram32(OBJ + 84), 4000u);
    fragment(SMALL, 40, 232);
    ASSERT_TRUE(run_fn(SMALL, OBJ).done());
    EXPECT_EQ(obj(OBJ).handler(), SMALL) << "at y 232 it falls on";
    fragment(SMALL, 40, 233);
    ASSERT_TRUE(run_fn(SMALL, OBJ).done());
    EXPECT_EQ(obj(OBJ).handler(), OBJ_DYING1);
}

// A heavy piece or a fragment whose frame is too large for the sprite list
// leaves its frame to the interpreter, whichever way the frame goes: a large
// fragment's break-up before its sound.
TEST_F(SerpentPods, PiecesAndFragmentsDeclineOnAFrameTooLargeForTheSpriteList) {
    // Past the 32 ordinary frames, which end at FRAMES + 0x100, so frame(5) remains drawable for
    // the comparison runs.
    constexpr uint32_t BAD = FRAMES + 0x800;
    put_grid_frame(hm, BAD, 0, 0, 0x200);  // 65536 x 65536 cells
    put_sound_commands(hm, {SOUND_VOLLEY});
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    const struct {
        const char* what;
        uint32_t row;
        int32_t hp;
        uint8_t landed;
    } cases[] = {
        {"a falling piece", PIECE, fix(2), 0},
        {"a destroyed piece", PIECE, 0, 0},
        {"a landed piece", PIECE, fix(2), 1},
        {"a falling large fragment", LARGE, fix(1), 0},
        {"a destroyed large fragment", LARGE, 0, 0},
        {"a falling small fragment", SMALL, fix(1), 0},
    };
    for (const auto& k : cases) {
        // Each case first runs with an ordinary frame. That shows the rest of the set-up is
        // complete, so the decline in the second run can only be due to the frame's size.
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (oversized ? ", oversized" : ""));
            pool_all_free(hm);
            const uint32_t shown = oversized ? BAD : frame(5);
            put_obj(hm, 9, 0, GameObj{}.handler(k.row).timer_byte(k.landed).x(fix(40)).y(fix(40)).hp(k.hp)
                                  .frame(shown).behaviour(k.landed ? 0x0E7800 : 0).behaviour_timer(k.landed ? 3 : 0)
                                  .hit_by(0).hit_partner(PLAYER_RECS[0]));
            // A landed piece takes its frame from its animation, so the entry has to name the same
            // frame as the object, or the oversized one could be replaced before the draw.
            if (k.landed) put_behaviour(hm, 0x0E7800, {{5, 0x0001, shown, 0}}, 0);
            hm.put32(OBJ + 80, 0);
            hm.put32(OBJ + 84, 0);
            // The draw moves the pointer on, so it is set back for each run. The comparison runs
            // look for tiles from the start of the list.
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const RowResult r = run_fn(k.row, OBJ);
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
                EXPECT_TRUE(r.sound_msgs.empty());
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_FALSE(tiles_from(SPRITE_FIRST).empty());
            }
        }
    }
}

// The vortex takes a large fragment for the scoring player; a frame too
// large for the pull's draw declines the frame. With the clear flag up too
// the capture ends it at once, after giving it its base colour.
TEST_F(SerpentPods, TheVortexTakesALargeFragmentForTheScoringPlayer) {
    put_grid_frame(hm, FRAMES + 0x800, 0, 0, 0x200);  // 65536 x 65536 cells
    const struct {
        bool drawable, cleared;
    } cases[] = {{true, false}, {false, false}, {true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << (k.drawable ? "drawable" : "oversized") << (k.cleared ? " cleared" : ""));
        // The current colour 0x70 differs from the base colour 0x21, so finding 0x21 afterwards
        // proves that it was copied.
        put_obj(hm, 9, 0, GameObj{}.handler(LARGE).x(fix(40)).y(fix(40)).hp(fix(1))
                              .frame(k.drawable ? frame(5) : FRAMES + 0x800).colour(0x70).base_colour(0x21)
                              .zoom_x(0).zoom_y(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
        hm.put32(OBJ + 68, 0x44556677);  // fields beside the base colour unlike it
        hm.put8(RAM_BOMB_STATE, 0x02);
        hm.put8(RAM_GAME_FLAGS, k.cleared ? 0x20 : 0);
        hm.put16(RAM_VORTEX_RADIUS, 0);
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        put_player(hm, 0, PlayerRec{}.lives(2).score(5));
        put_player(hm, 1, PlayerRec{}.lives(2).score(7));
        const RowResult r = run_fn(LARGE, OBJ);
        // Cleared before the branch below, so that the early continue cannot carry the flag into
        // the next case.
        hm.put8(RAM_GAME_FLAGS, 0);
        if (!k.drawable) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        // 100 points, as for a destroyed large fragment: 7 + 100.
        EXPECT_EQ(score(1), 107u) << "the scoring player, not its last hitter";
        EXPECT_EQ(score(0), 5u);
        EXPECT_EQ(r.regs.d[0], 100u);
        EXPECT_EQ(r.regs.a[1], PLAYER_RECS[1]);
        EXPECT_EQ(obj(OBJ).colour(), 0x21);
        // An ordinary capture hands the fragment over to the vortex's own handler. With the clear
        // flag up it is paid first and then ended in the same frame.
        EXPECT_EQ(obj(OBJ).handler(), k.cleared ? OBJ_DYING1 : COLL_STATE_VORTEX);
    }
}

// Adds the serpent's set-up object, which becomes the core itself when the set-up succeeds, so
// both are found in slot 0 of group 5.
class Serpent : public SerpentPods {
protected:
    // The item value is a marker: the set-up takes it off the core and hands it to the last
    // segment.
    uint32_t setup(uint8_t item = 0x55) {
        return put_obj(hm, 5, 0, GameObj{}.handler(PULSE_POD_STATE_SERPENT_SETUP).x(fix(60)).y(fix(70)).item(item));
    }
    static constexpr uint32_t CORE_OBJ = obj_addr(5, 0);
};

TEST_F(Serpent, WithEveryTrailBufferTakenTheSerpentDoesNotAppear) {
    setup();
    hm.put8(RAM_SLOT_BITS, 15);
    ASSERT_TRUE(run_fn(PULSE_POD_STATE_SERPENT_SETUP, CORE_OBJ).done());
    EXPECT_EQ(obj(CORE_OBJ).handler(), OBJ_DYING1);
    // A byte of 15 means that the four buffers are in use. The set-up object ends without spawning
    // a single segment and leaves the bits as they were.
    EXPECT_EQ(live_in(5, SERPENT_STATE_SEGMENT_START).size(), 0u);
    EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), 15);
}

TEST_F(Serpent, ARefusedSegmentFreesTheSegmentsSpawnedSoFar) {
    fill_group(5, 5);  // the core and four segments
    fill_group(6, 0);
    setup();
    ASSERT_TRUE(run_fn(PULSE_POD_STATE_SERPENT_SETUP, CORE_OBJ).done());
    EXPECT_EQ(obj(CORE_OBJ).handler(), OBJ_DYING1);
    for (uint32_t s = 1; s < 5; s++) {
        EXPECT_TRUE(obj_is_free(hm, 5, s)) << s;
        // The freed segments stay listed. The list holds the spawned records in order as longs,
        // and the refused fifth spawn leaves the end mark 0xFFFFFFFF at 4 * 4 = 16.
        EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 4 * (s - 1)), obj_addr(5, s));
    }
    EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 16), 0xFFFFFFFFu);
    // The buffer is claimed only after the whole chain stands, so a refused segment leaves no bit
    // to give back.
    EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), 0) << "no buffer taken";

    // With room in group 6 the chain goes on there.
    pool_all_free(hm);
    fill_group(5, 5);
    setup();
    ASSERT_TRUE(run_fn(PULSE_POD_STATE_SERPENT_SETUP, CORE_OBJ).done());
    EXPECT_EQ(obj(CORE_OBJ).handler(), CORE);
    // Four segments fill what is left of group 5 and the other five go to group 6, nine in total.
    // The child list runs on across the two groups.
    EXPECT_EQ(live(5, SERPENT_STATE_SEGMENT_START).size(), 4u);
    EXPECT_EQ(live(6, SERPENT_STATE_SEGMENT_START).size(), 5u);
    EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 16), obj_addr(6, 0));
}

TEST_F(Serpent, TheSetUpLinksNineSegmentsTakesABufferAndPrefillsItAsACurl) {
    // Records left by earlier objects: the set-up clears each segment's item byte.
    for (uint32_t k = 1; k <= 9; k++) {
        put_obj(hm, 5, k, GameObj{}.item(0x66));
        // The record is marked free again but keeps its contents. Taking a record from the pool
        // does not clear this byte, so the set-up has to.
        obj_set_free(hm, 5, k, true);
    }
    setup(0x55);
    hm.put8(RAM_SLOT_BITS, 0x05);  // buffers 0 and 2 taken: buffer 1 is the lowest free
    const RowResult r = run_fn(PULSE_POD_STATE_SERPENT_SETUP, CORE_OBJ);
    ASSERT_TRUE(r.done());
    const uint32_t buffer = TRAIL + 0x200;
    // 0101 with bit 1 added is 0111, or 7.
    EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), 0x07);
    EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
    EXPECT_EQ(r.regs.d[1], 0xFFFFFFFFu);
    EXPECT_EQ(r.regs.a[1], buffer);
    const GameObj core = obj(CORE_OBJ);
    const uint32_t w = core.param();
    EXPECT_EQ(w, work_block(5, 0));
    // The work block holds the write offset into the trail at +0, the buffer's number at +2 and
    // its address at +4. The core reads the offset each frame and uses the number to give the
    // buffer back.
    EXPECT_EQ(hm.ram16(w), 0);
    EXPECT_EQ(hm.ram8(w + 2), 1);
    EXPECT_EQ(hm.ram32(w + 4), buffer);
    EXPECT_EQ(core.script(), CORE_SCRIPT);
    EXPECT_EQ(core.hp(), fix(9)) << "seeded from its parameter record";
    EXPECT_EQ(core.pos_x(), fix(91));
    EXPECT_EQ(core.pos_y(), fix(86));
    EXPECT_EQ(core.aux(), 1);
    EXPECT_EQ(core.item(), 0);
    EXPECT_EQ(core.timer_byte(), 1);
    EXPECT_EQ(core.coll_flags(), 0x04);
    EXPECT_EQ(core.handler(), CORE);
    uint32_t prev = CORE_OBJ;
    for (uint32_t k = 1; k <= 9; k++) {
        const uint32_t seg = obj_addr(5, k);
        SCOPED_TRACE(k);
        EXPECT_EQ(obj(seg).handler(), SERPENT_STATE_SEGMENT_START);
        // The chain is linked both ways: +84 leads to the next segment and +80 to the one before,
        // with the core as the first link and 0xFFFFFFFF after the last. In pieces and fragments
        // the same offsets hold the velocity.
        EXPECT_EQ(hm.ram32(prev + 84), seg);
        EXPECT_EQ(hm.ram32(seg + 80), prev);
        EXPECT_EQ(hm.ram8(seg + 16), k);
        // Each segment starts 10 bytes, or five headings, behind the one before it: segment 1 at
        // 502 and segment 9 at 422. The core writes one heading a frame, so each segment repeats
        // the path of the one ahead five frames later.
        EXPECT_EQ(hm.ram16(seg + 54), (512 - 10 * k) % 512);
        EXPECT_EQ(hm.ram32(seg + 68), buffer);
        EXPECT_EQ(obj(seg).item(), k == 9 ? 0x55 : 0);
        prev = seg;
    }
    EXPECT_EQ(hm.ram32(prev + 84), 0xFFFFFFFFu);
    // Headings 180, 172, ... going back in time, 356 where one would go negative.
    const std::pair<uint32_t, uint16_t> trail[] = {{0, 180}, {510, 172}, {508, 164}, {468, 4}, {466, 356},
                                                   {464, 348}, {2, 356 - 8 * ((255 - 23) % 45)}};
    // After 4 comes 356 rather than a negative heading, and from there the values repeat every 45
    // entries. Offset 2 is the oldest entry, 255 steps back and 232 past the first 356; 232 % 45
    // is 7, so it holds 356 - 56 = 300.
    for (const auto& [at, want] : trail) EXPECT_EQ(hm.ram16(buffer + at), want) << at;
}

// Places a core in mid-flight without its set-up or segments, and fills the tables that turn a
// heading into a frame.
class SerpentCore : public Serpent {
protected:
    SerpentCore() {
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
        // This table turns a heading into a byte offset in the frame set, whose entries are 10
        // bytes with the frame's address at +2. Heading 123 gives offset 1230 and so frame(123 %
        // 32), which is frame(27).
        rom_words(hm, 0x0CFA96, 360, [](uint32_t i) { return uint16_t(10 * i); });
        for (uint32_t i = 0; i < 360; i++) {
            hm.poke_rom16(SEG_FRAME_SET + 10 * i, uint16_t(i & 0xFF));
            hm.poke_rom32(SEG_FRAME_SET + 10 * i + 2, frame(i % 32));
        }
    }
    // A core at (x, y) on its trail at `offset`, heading `heading`.
    void core(int16_t x, int16_t y, uint16_t heading, int32_t hp = fix(3), uint16_t offset = 20) {
        // The block has the layout the set-up leaves. The core holds buffer 2 while buffers 0 and
        // 1 count as taken by others, so giving its own back must turn 0x07 into 0x03 and leave
        // the other bits alone.
        const uint32_t w = work_block(5, 0);
        // No script step asked for (+7) and no motion running (+32).
        put_obj(hm, 5, 0, GameObj{}.handler(CORE).param(w).pos_x(fix(x)).pos_y(fix(y)).hp(hp).aux(9)
                              .player_index(3).timer_byte(1).flags(0).move_op(0).base_colour(0x21).hit_by(2)
                              .hit_partner(PLAYER_RECS[0]));
        hm.put16(CORE_OBJ + 88, heading);
        hm.put16(CORE_OBJ + 96, 7);
        hm.put8(CORE_OBJ + 78, 0);  // the pulse as the set-up leaves it
        hm.put16(w, offset);
        hm.put8(w + 2, 2);
        hm.put32(w + 4, TRAIL + 0x400);
        hm.put8(RAM_SLOT_BITS, 0x07);
    }
};

TEST_F(SerpentCore, EachFrameTheCoreWritesItsHeadingIntoTheTrailAndTakesItsSegmentFrame) {
    // 510 is the last word of the 512-byte trail, so this one write also reaches the wrap.
    core(100, 60, 123, fix(3), 510);
    const RowResult r = run_fn(CORE, CORE_OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(TRAIL + 0x400 + 510), 123);
    EXPECT_EQ(hm.ram16(work_block(5, 0)), 0) << "the write offset wraps at 512";
    const GameObj c = obj(CORE_OBJ);
    // The path position moves with the scroll, and the drawn position is then worked out from it:
    // 100 - 5 and 59.5 - 9.
    EXPECT_EQ(c.pos_y(), fix(60) - 0x8000);
    EXPECT_EQ(c.frame(), frame(123 % 32));
    EXPECT_EQ(c.x(), fix(95));
    EXPECT_EQ(c.y(), fix(51) - 0x8000);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{CORE_OBJ});
    EXPECT_EQ(r.regs.a[1], hm.ram32(COLL_HAZARDS.end_ptr));
    EXPECT_EQ(c.timer_byte(), 1);
    EXPECT_EQ(c.aux(), 8);
    EXPECT_EQ(c.colour(), 0x40) << "hit: the flash's first frame";

    // Its pulse ramps five colours, out over 25 frames and back over 15.
    hm.put8(CORE_OBJ + 35, 1);
    ASSERT_TRUE(run_fn(CORE, CORE_OBJ).done());
    // The core keeps its pulse direction at +78, where the pod has it at +34. The countdown is at
    // +35 in both, with the same reloads of 30 and 20.
    EXPECT_EQ(hm.ram8(CORE_OBJ + 78), 0xFF);
    EXPECT_EQ(obj(CORE_OBJ).aux(), 30);
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 5);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 25);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 4), 0x566C);
    hm.put8(CORE_OBJ + 35, 1);
    ASSERT_TRUE(run_fn(CORE, CORE_OBJ).done());
    EXPECT_EQ(hm.ram8(CORE_OBJ + 78), 0);
    EXPECT_EQ(obj(CORE_OBJ).aux(), 20);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 + 2), 15);
    // A countdown at 0 wraps to 255 without a pulse.
    hm.put8(CORE_OBJ + 35, 0);
    ASSERT_TRUE(run_fn(CORE, CORE_OBJ).done());
    EXPECT_EQ(hm.ram8(CORE_OBJ + 78), 0);
    EXPECT_EQ(obj(CORE_OBJ).aux(), 0xFF);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 12), 0) << "no third ramp";
}

TEST_F(SerpentCore, TheCoreGivesBackItsTrailBufferOnEveryWayItEnds) {
    // The buffer's bit has to be cleared on each of these paths, whether or not the explosion
    // finds room. A bit left set would keep that buffer from later serpents.
    for (const int way : {0, 1, 2, 3}) {
        // The explosion goes to group 4 with group 3 full, and nowhere with both full.
        const bool destroyed = way != 1, group3_full = way >= 2, group4_full = way == 3;
        const char* const ways[] = {"destroyed", "cleared", "destroyed, group 3 full", "destroyed, groups 3 and 4 full"};
        SCOPED_TRACE(ways[way]);
        pool_all_free(hm);
        if (group3_full) fill_group(3);
        if (group4_full) fill_fresh(4);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        core(100, 60, 123, destroyed ? 0 : fix(3));
        hm.put8(RAM_GAME_FLAGS, destroyed ? 0 : 0x20);
        ASSERT_TRUE(run_fn(CORE, CORE_OBJ).done());
        EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), 0x03) << "buffer 2's bit";
        EXPECT_EQ(obj(CORE_OBJ).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(CORE_OBJ).timer_byte(), 0);
        EXPECT_EQ(obj(CORE_OBJ).aux(), 8) << "the pulse counts down before the core ends";
        // The clear flag ends the core without pay and without a pop-up; the explosion appears
        // either way.
        EXPECT_EQ(score(0), destroyed ? 6000u : 0u);
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), destroyed ? 1u : 0u);
        if (destroyed) { EXPECT_EQ(obj(live(0, OBJ_STATE_SCORE_POPUP)[0]).param(), 6000u); }
        const std::vector<uint32_t> blasts = group3_full ? live(4, EXPL_STATE_EXPLOSION) : live_in(3, EXPL_STATE_EXPLOSION);
        ASSERT_EQ(blasts.size(), group4_full ? 0u : 1u);
        if (group4_full) continue;
        // The explosion starts from the path position, not from the drawn one 5 left and 9 above,
        // and takes over the core's heading and speed.
        EXPECT_EQ(obj(blasts[0]).x(), fix(100));
        EXPECT_EQ(obj(blasts[0]).y(), fix(60));
        EXPECT_EQ(hm.ram16(blasts[0] + 88), 123);
        EXPECT_EQ(hm.ram16(blasts[0] + 96), 7);
    }
    // The pop-up goes into group 0 only: with it full there is none.
    pool_all_free(hm);
    fill_group(0);
    core(100, 60, 123, 0);
    ASSERT_TRUE(run_fn(CORE, CORE_OBJ).done());
    EXPECT_TRUE(live(1, OBJ_STATE_SCORE_POPUP).empty());
    EXPECT_EQ(obj(CORE_OBJ).handler(), OBJ_DYING1);
}

// Its work block's curve (speed 10 along angle 0: 10 pixels right) moves
// it as well as the pull.
TEST_F(SerpentCore, InTheVortexTheCoreIsPulledInAndTurnsWith359InPlaceOfANegativeHeading) {
    struct Case {
        uint16_t heading, after;
    };
    // The core turns by 8 a frame. A result below 0 is replaced by 359 as it stands, not wrapped:
    // 4 - 8 gives 359 and not 356. Exactly 0 is kept, as 8 shows.
    for (const Case& k : {Case{4, 359}, Case{8, 0}, Case{100, 92}}) {
        SCOPED_TRACE(k.heading);
        core(200, 116, k.heading);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        hm.put8(RAM_BOMB_STATE, 0x02);
        hm.put16(CORE_OBJ + 20, 150);
        const uint32_t w = work_block(5, 0);
        // The block's longs from +8 to +36 are cleared so that the single curve set next is the
        // only one that moves the core.
        for (uint32_t at = w + 8; at < w + 40; at += 4) hm.put32(at, 0);
        hm.put32(w + 16, 10u << 16);
        ASSERT_TRUE(run_fn(CORE, CORE_OBJ).done());
        const GameObj c = obj(CORE_OBJ);
        EXPECT_EQ(hm.ram16(CORE_OBJ + 88), k.after);
        EXPECT_EQ(c.timer_byte(), 2);
        const uint32_t a = Obj_Atan256(&ctx, 40, int16_t(0));
        // Two moves add up: the curve takes x from 200 to 210, then the pull adds seven steps
        // along its angle, 7 being the speed core() stores at +96.
        EXPECT_EQ(uint32_t(c.pos_x()), uint32_t(fix(210)) + 7 * step_x(a));
        EXPECT_EQ(uint32_t(c.pos_y()), uint32_t(fix(116)) + 7 * step_y(a));
    }
}

TEST_F(SerpentCore, ACaughtCoreSkipsItsScriptAndAScriptThatDeclinesDeclinesTheFrame) {
    core(100, 60, 123);
    // With this motion number the script step cannot be carried out by the row, so the whole frame
    // is declined and the object stays as it was for the next run.
    hm.put8(CORE_OBJ + 32, 29);  // no such motion
    EXPECT_TRUE(declined_clean(run_fn(CORE, CORE_OBJ)));
    // The byte at +6 is timer_byte, where 2 means held by the vortex. The bad motion number is
    // still in place, so a completed frame proves that the script was not reached. With no vortex
    // active the core then goes back to 1.
    hm.put8(CORE_OBJ + 6, 2);
    EXPECT_TRUE(run_fn(CORE, CORE_OBJ).done()) << "the vortex holds it; the script is not run";
    EXPECT_EQ(obj(CORE_OBJ).timer_byte(), 1) << "out of the vortex it moves again";
}

}  // namespace
