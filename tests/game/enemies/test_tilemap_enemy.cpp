// The tilemap enemy of playfield 3 through its rows: its set-up, the scroll
// it carries, its two stages of hit points, its sinking end; the detachable
// piece; the arms with their trail buffers; and the segments that replay
// the trail, draw the arm and fall apart.
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_1100C6.h"
#include "game/enemies/stage_enemies_3/fn_110660.h"
#include "game/objects/fn_0CEEF0.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/game_views.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// The handler addresses form a sequence the set-up test walks through: FIRST hands the object to
// SETUP, and SETUP hands it to TICK. SEG is the handler of a running segment.
constexpr uint32_t SEG = 0x1100C6, FIRST = 0x110660, SETUP = 0x110668, TICK = 0x110756;
constexpr uint32_t PIECE_START = 0x110C5E, ARM_START = 0x110DCC;
constexpr uint32_t BLAST_B = 0x0DC36C;
// The two tables pair by index: the map poked at MAPS[m] must show up at PLACES[m], and its second
// cell 4 bytes further on.
constexpr uint32_t MAPS[3] = {0x09062C, 0x090658, 0x090674}, PLACES[3] = {0x612400, 0x612020, 0x612420};
constexpr uint32_t BOX_SETS = 0x110B78, PIECE_FRAME = 0x110DC2;
constexpr uint32_t ARM_SCRIPTS = 0x111044;

constexpr uint32_t FRAMES = 0x0E0000, FRAME_SET = 0x0E6000, TRAIL = 0x40E000;
// Frames lie 8 bytes apart, and frame i is built to draw tile 0x300 + i. A tile number read from
// the sprite list therefore names the frame that was drawn: 0x31E is frame(30), the enemy's own.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint32_t TME = obj_addr(7, 0), ARM_OBJ = obj_addr(5, 0);

// The table entry is turned unsigned so that speed times step wraps modulo 2^32, giving the same
// bits as the velocity longs read from RAM even when the step is negative.
constexpr uint32_t step_x(uint32_t i) { return uint32_t(motion_step_entry(i)); }
// The y steps are read from the same table as the x steps, DIR_Y_OFFSET entries later.
constexpr uint32_t step_y(uint32_t i) { return uint32_t(motion_step_entry(i + DIR_Y_OFFSET)); }

// Tests build one moment in RAM, run a single row with run_fn and read the result back. The enemy
// is the parent of the arm, and the arm is the parent of its segments. Arm and segments are
// chained by object longs, +84 to the next and +80 to the one before, with 0xFFFFFFFF as the end.
// Once a segment falls, the same two longs hold its velocity instead, so a test must not treat
// them as links any more.
class TilemapEnemy : public GroundTest {
protected:
    TilemapEnemy() {
        for (uint32_t i = 0; i < 64; i++) put_tile_frame(hm, frame(i), uint16_t(0x300 + i));
        // One-row maps of two cells, each naming its map.
        for (uint32_t m = 0; m < 3; m++) put_map(MAPS[m], 0x00AA0010 + m);
        put_map(ROM_MAP_BLANK, 0);
        // Eight box sets of four words, each word naming its set and its place: set 3 reads 0x400
        // to 0x403. A wrong index or a swapped side then shows in the value.
        for (uint32_t i = 0; i < 8; i++)
            for (uint32_t w = 0; w < 4; w++) hm.poke_rom16(BOX_SETS + 8 * i + 2 * w, uint16_t(0x100 * (i + 1) + w));
        put_mover(hm, ROM_PIECE_RECORD, {.hp = 6, .attack = 2, .box_x = 0x00010002, .box_y = 0x00030004});
        // The piece's start reads its frame from +2 of this record and its fire point from +6.
        hm.poke_rom16(PIECE_FRAME, 0x0003);
        hm.poke_rom32(PIECE_FRAME + 2, frame(40));
        hm.poke_rom32(PIECE_FRAME + 6, 0x0E9000);
        // Arms of kind 0, 1 and 2 stand 10, 30 and 50 pixels right of the enemy, so with the enemy
        // at x 50 the arm of kind 1 belongs at 80.
        rom_words(hm, TILEMAP_ARM_X_OFFSETS, 3, [](uint32_t k) { return uint16_t(10 + 20 * k); });
        rom_longs(hm, ARM_SCRIPTS, 3, [](uint32_t k) { return 0x0E8000 + 0x10 * k; });
        // Both tables are indexed by the four in-use bits and name the lowest buffer that is free.
        // For v = 5 (binary 0101) the loop stops at n = 1, giving buffer TRAIL + 0x200. For v = 15
        // nothing is free: n reaches 4, and the mask only keeps the address inside the four
        // buffers.
        for (uint32_t v = 0; v < 16; v++) {
            uint32_t n = 0;
            while (n < 4 && (v >> n & 1)) n++;
            hm.poke_rom32(ROM_TRAIL_BUFFERS + 4 * v, TRAIL + 0x200 * (n & 3));
            hm.poke_rom16(ROM_TRAIL_NUMBERS + 2 * v, uint16_t(n));
        }
        // Every heading selects the first entry of a frame set (the offsets
        // by heading at 0x0CFA96 are left 0).
        hm.poke_rom32(FRAME_SET + 2, frame(5));
        // Frame 60 (tile 0x33C) is the additional sprite that a segment of kind 2 shows, which the
        // depth order test looks for.
        hm.poke_rom32(TILEMAP_SEGMENT_EXTRA_FRAMES + 2, frame(60));
        // Segment kinds 3 (a plain segment) and 9 (the last), speed 0 unless a test says.
        for (const uint32_t kind : {2u, 3u, 9u}) {
            // The record of kind 3 lands at 0x0E7030, the address where later tests poke the
            // speed. The words at +4 and +6 are subtracted from a segment's position to get where
            // it is drawn (2 left, 3 up), and +8 points to its frame set.
            const uint32_t rec = 0x0E7000 + 0x10 * kind;
            hm.poke_rom32(ROM_SEGMENT_RECORDS + 4 * kind, rec);
            hm.poke_rom16(rec + 4, 2);
            hm.poke_rom16(rec + 6, 3);
            hm.poke_rom32(rec + 8, FRAME_SET);
        }
        clear_terrain(hm);
        // The scroll is one pixel a frame in x and half a pixel in y, both taken off an object's
        // position. An enemy put at (50, 40) is at 49 and 39.5 after one tick, which is why later
        // expectations use 49 and 39.
        hm.put32(RAM_SCROLL_VEL, 0x00010000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
    }
    void put_map(uint32_t at, uint32_t tile) {
        hm.poke_rom_bytes(at, {1, 2, 0x02, 0x01});
        hm.poke_rom32(at + 4, tile);
    }
    // The enemy at (x, y) in `stage` with hit points `hp`.
    void tme(uint8_t stage, int32_t hp, int16_t x = 50, int16_t y = 40) {
        // No hit flash (+32), the pulse dark (+34) and due (+35).
        put_obj(hm, 7, 0, GameObj{}.handler(TICK).timer_byte(stage).x(fix(x)).y(fix(y)).hp(hp).frame(frame(30))
                              .hit_partner(PLAYER_RECS[0]).hit_by(0).move_op(0).player_index(0).aux(0));
    }
    // An arm of `kind` on the enemy, its trail record in its work block.
    void arm(uint8_t kind, uint8_t state = 1, uint8_t number = 0) {
        const uint32_t w = work_block(5, 0);
        // No script step asked for (+7) or running (+32); +34 0 marks the arm
        // at the end of its segment chain; its reach counter +72 from 0.
        put_obj(hm, 5, 0, GameObj{}.handler(TILEMAP_STATE_ARM_TICK).parent(TME).param(w).timer_byte(state).item(kind).frame(frame(0))
                              .aux(2).flags(0).move_op(0).player_index(0));
        hm.put32(ARM_OBJ + 72, 0);
        // The x offset from the enemy, by the same rule as the ROM table: 10, 30 or 50.
        hm.put16(ARM_OBJ + 76, uint16_t(10 + 20 * kind));
        hm.put16(w, 0);
        hm.put8(w + 2, number);
        hm.put32(w + 4, TRAIL + 0x200 * number);
        // The whole byte is written, so this arm's buffer is the only one marked taken.
        hm.put8(RAM_SLOT_BITS, uint8_t(1u << number));
    }
    // Segment `slot` of group 5 of `kind`, reading the trail at `index`.
    uint32_t segment(uint32_t slot, uint8_t kind, uint32_t back, uint32_t next, uint16_t index) {
        const uint32_t w = work_block(5, slot);
        const uint32_t a = put_obj(hm, 5, slot, GameObj{}.handler(SEG).parent(ARM_OBJ).param(w).timer_byte(1)
                                                  .player_index(kind).frame(frame(slot)));
        hm.put32(a + 80, back);
        hm.put32(a + 84, next);
        hm.put16(w, index);
        hm.put32(w + 4, TRAIL);
        return a;
    }
    // Queue entries are 8 bytes long, and only the source long at +2 is collected. A test that
    // wants one frame's uploads has to zero PAL_QUEUE_COUNT first, as earlier entries stay in the
    // queue.
    std::vector<uint32_t> pal_uploads() const {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < hm.ram16(PAL_QUEUE_COUNT); i++) out.push_back(hm.ram32(PAL_QUEUE + 8 * i + 2));
        return out;
    }
};

TEST_F(TilemapEnemy, RowsAreRegisterRowsOfTheSubsystem) {
    expect_fn_rows({SEG, FIRST, SETUP, TICK, PIECE_START, TILEMAP_STATE_PIECE_TICK, ARM_START, TILEMAP_STATE_ARM_TICK}, 9);
}

TEST_F(TilemapEnemy, TheSetUpDrawsThePictureAndSpawnsThePieceAndTheArmsItHasRoomFor) {
    put_obj(hm, 7, 0, GameObj{}.handler(FIRST));
    ASSERT_TRUE(run_fn(FIRST, TME).done());
    EXPECT_EQ(obj(TME).handler(), SETUP);
    // Two slots are left in group 5 and none in group 6, so there is nowhere for the third arm to
    // spill.
    fill_group(5, 2);
    fill_group(6, 0);
    ASSERT_TRUE(run_fn(SETUP, TME).done());
    for (uint32_t m = 0; m < 3; m++) {
        EXPECT_EQ(hm.ram32(PLACES[m]), 0x00AA0010 + m) << m;
        EXPECT_EQ(hm.ram32(PLACES[m] + 4), 0x00AA0010 + m) << m;
    }
    EXPECT_EQ(live_in(3, PIECE_START).size(), 1u);
    const std::vector<uint32_t> arms = live_in(5, ARM_START);
    ASSERT_EQ(arms.size(), 2u) << "the third arm is refused";
    EXPECT_EQ(obj(arms[0]).item(), 0);
    EXPECT_EQ(obj(arms[1]).item(), 1);
    EXPECT_EQ(obj(TME).handler(), TICK);

    // With groups 3 and 5 full the piece takes group 4 and the arms group 6.
    pool_all_free(hm);
    // The set-up runs again from a fresh object, since the first run moved the handler on to TICK.
    put_obj(hm, 7, 0, GameObj{}.handler(SETUP));
    fill_group(3);
    fill_group(5);
    ASSERT_TRUE(run_fn(SETUP, TME).done());
    EXPECT_EQ(live(4, PIECE_START).size(), 1u);
    const std::vector<uint32_t> spilled = live(6, ARM_START);
    ASSERT_EQ(spilled.size(), 3u);
    for (uint8_t k = 0; k < 3; k++) EXPECT_EQ(obj(spilled[k]).item(), k);
}

TEST_F(TilemapEnemy, EachFrameTheEnemyCarriesPlayfield3AlongAndRegistersWithItsNextBox) {
    tme(1, fix(5));
    // Four different start values make a mixed-up pair of registers visible. Both x longs must
    // grow by 0x10000 and both y longs by 0x8000, opposite to the enemy's own movement, which
    // keeps the picture under the object.
    hm.put32(RAM_PF3_SCROLL_X, 0x00100000);
    hm.put32(RAM_PF3_POS_X, 0x00200000);
    hm.put32(RAM_PF3_SCROLL_Y, 0x00300000);
    hm.put32(RAM_PF3_POS_Y, 0x00400000);
    // The box index is advanced before it is used: 2 becomes 3, and the boxes are then those of
    // set 3, 0x400 to 0x403.
    hm.put16(TME + 66, 2);
    const RowResult r = run_fn(TICK, TME);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(TME).x(), fix(49));
    EXPECT_EQ(obj(TME).y(), fix(40) - 0x8000);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_X), 0x00110000u);
    EXPECT_EQ(hm.ram32(RAM_PF3_POS_X), 0x00210000u);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), 0x00308000u);
    EXPECT_EQ(hm.ram32(RAM_PF3_POS_Y), 0x00408000u);
    EXPECT_EQ(hm.ram16(TME + 66), 3);
    EXPECT_EQ(obj(TME).box_left(), 0x400);
    EXPECT_EQ(obj(TME).box_bottom(), 0x403);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{TME});
    // Register results are part of what a row must reproduce, so A1 is compared as well as the
    // RAM.
    EXPECT_EQ(r.regs.a[1], hm.ram32(COLL_HAZARDS.end_ptr));
    EXPECT_EQ(obj(TME).aux(), 0xFF) << "no pulse yet";

    // The pulse: five colours out over 28 frames, back over 25; D0 the
    // ramp's slot, or -1 with every slot taken.
    hm.put8(TME + 35, 1);
    RowResult p = run_fn(TICK, TME);
    ASSERT_TRUE(p.done());
    EXPECT_EQ(p.regs.d[0], PAL_RAMPS);
    EXPECT_EQ(obj(TME).player_index(), 0xFF);
    // The wait until the next pulse is longer than the ramp it follows: 30 after the 28 frames
    // out, 35 after the 25 frames back.
    EXPECT_EQ(obj(TME).aux(), 30);
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 5);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 28);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 4), 0x1FE8);
    hm.put8(TME + 35, 1);
    p = run_fn(TICK, TME);
    ASSERT_TRUE(p.done());
    // Ramp slots are 6 bytes apart. The first one still holds its count of 5, so the way back
    // takes the second.
    EXPECT_EQ(p.regs.d[0], PAL_RAMPS + 6);
    EXPECT_EQ(obj(TME).player_index(), 0);
    EXPECT_EQ(obj(TME).aux(), 35);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 6 + 2), 25);
    // A nonzero first word marks a slot as taken, so this fills the table.
    for (uint32_t k = 0; k < PAL_RAMP_SLOTS; k++) hm.put16(PAL_RAMPS + 6 * k, 1);
    hm.put8(TME + 35, 1);
    p = run_fn(TICK, TME);
    ASSERT_TRUE(p.done());
    EXPECT_EQ(p.regs.d[0], 0xFFFFFFFFu);
}

// One hit drives three ticks. The byte at +32 steps through 1, -1 and 0, and each step uploads a
// different palette; the piece and the arms read the same byte to choose their colour.
TEST_F(TilemapEnemy, AHitFlashesThePaletteLitThenFadingThenBack) {
    tme(1, fix(5));
    // The hit mark is set once, before the loop. The first tick consumes it, and the later frames
    // of the flash run from +32 alone.
    hm.put8(TME + 53, 1);
    const uint32_t sources[] = {0x16B00, 0x16B80, 0x262C0};
    const int8_t states[] = {1, -1, 0};
    for (int f = 0; f < 3; f++) {
        hm.put16(PAL_QUEUE_COUNT, 0);
        ASSERT_TRUE(run_fn(TICK, TME).done());
        EXPECT_EQ(pal_uploads(), std::vector<uint32_t>{sources[f]}) << f;
        EXPECT_EQ(hm.ram16(PAL_QUEUE), 26);
        EXPECT_EQ(hm.ram16(PAL_QUEUE + 6), 0x1F80);
        EXPECT_EQ(int8_t(hm.ram8(TME + 32)), states[f]);
        EXPECT_EQ(hm.ram8(TME + 53), 0);
    }
    // With +32 back at 0 and no new hit, a fourth tick must queue nothing.
    hm.put16(PAL_QUEUE_COUNT, 0);
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_TRUE(pal_uploads().empty());
}

TEST_F(TilemapEnemy, TheFirstStageKillGivesEightMoreHitPointsAndTheSecondSinksItForPoints) {
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    tme(1, 1);
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_EQ(obj(TME).hp(), 1) << "the least hit point left keeps the first stage";
    // Zero hit points count as a kill. The enemy is refilled to 8 whole points and moves to stage
    // 2, with no score yet.
    tme(1, 0);
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_EQ(obj(TME).hp(), fix(8));
    EXPECT_EQ(obj(TME).timer_byte(), 2);
    EXPECT_EQ(score(0), 0u);

    // Blast records that still hold a heading and speed from before.
    for (uint32_t s = 0; s < 5; s++) {
        // Freeing a slot leaves its old contents in place, so the spawned blasts would inherit
        // this heading and speed unless the row clears them. The zero checks on +88 and +96 below
        // depend on this junk being here.
        put_obj(hm, 3, s, GameObj{}.move_speed(0x12345678).heading(0x12345678));
        obj_set_free(hm, 3, s, true);
    }
    tme(2, fix(-1));
    hm.put8(TME + 53, 2);
    // The fade starts from the palette at 0x0262C0, the one a hit flash ends on, and runs to the
    // one at 0x110B9C. The two colours differ by 0x30 in each channel.
    hm.poke_rom32(0x0262C0, 0x00102030);
    hm.poke_rom32(0x110B9C, 0x00405060);
    const RowResult r = run_fn(TICK, TME);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(0), 6000u);
    EXPECT_EQ(obj(TME).timer_byte(), 3);
    EXPECT_EQ(obj(TME).counter(), 240);
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 32);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 60);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 4), 0x1F80);
    // The step is in 8.8 fixed point and truncated: 0x3000 / 60 = 12288 / 60 = 204.8, which gives
    // 204.
    const int16_t step = int16_t((0x30 << 8) / 60);
    EXPECT_EQ(ramp_colour(hm, 0, 0), (RampColour{0x1000, 0x2000, 0x3000, step, step, step})) << "to the sinking colours";
    const uint32_t handlers[] = {EXPL_STATE_SMALL_BURST_SCROLLED, BLAST_B, BLAST_B, BLAST_B, BLAST_B};
    // Offsets of the five blasts in spawn order, from a base 120 right and 136 below the scrolled
    // enemy. The first lands at x 49 + 120 - 9 = 160 and y 39 + 136 + 45 = 220.
    const int16_t dx[] = {-9, 20, 50, 78, 109}, dy[] = {45, 51, 42, 26, 19};
    for (uint32_t s = 0; s < 5; s++) {
        const GameObj b = obj(obj_addr(3, s));
        EXPECT_EQ(b.handler(), handlers[s]) << s;
        EXPECT_EQ(b.pixel_x(), 49 + 120 + dx[s]) << s;
        EXPECT_EQ(b.pixel_y(), 39 + 136 + dy[s]) << s;
        EXPECT_EQ(hm.ram16(obj_addr(3, s) + 88), 0);
        EXPECT_EQ(hm.ram16(obj_addr(3, s) + 96), 0);
    }

    // With group 3 full the blasts take group 4.
    pool_all_free(hm);
    tme(2, fix(-1));
    fill_group(3);
    ASSERT_TRUE(run_fn(TICK, TME).done());
    for (uint32_t s = 0; s < 5; s++) {
        const GameObj b = obj(obj_addr(4, s));
        EXPECT_FALSE(obj_is_free(hm, 4, s)) << s;
        EXPECT_EQ(b.handler(), handlers[s]) << s;
        EXPECT_EQ(b.pixel_x(), 49 + 120 + dx[s]) << s;
    }

    // Room for two: the first two of the table, and the enemy sinks all the same.
    pool_all_free(hm);
    // Group 3 is full and group 4 has two slots, so the blasts run out of room after the second.
    // Running out must not hold up the change to stage 3 or the budget of 240.
    fill_fresh(3);
    fill_fresh(4, 2);
    tme(2, fix(-1));
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_EQ(live(4, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);
    EXPECT_EQ(live(4, BLAST_B).size(), 1u);
    EXPECT_EQ(obj(obj_addr(4, 1)).pixel_x(), 49 + 120 + dx[1]);
    EXPECT_EQ(obj(TME).timer_byte(), 3);
    EXPECT_EQ(obj(TME).counter(), 240);
}

TEST_F(TilemapEnemy, AnUnstartedEnemyAndAnUnknownStageAreLeftToTheInterpreter) {
    tme(0, fix(5));
    EXPECT_TRUE(declined_clean(run_fn(TICK, TME)));
    tme(4, fix(5));
    EXPECT_TRUE(declined_clean(run_fn(TICK, TME)));
    // Without hit points left an unknown stage must still decline, rather than be taken for a
    // kill.
    tme(4, 0);
    EXPECT_TRUE(declined_clean(run_fn(TICK, TME)));
}

TEST_F(TilemapEnemy, SinkingTheEnemyTakesThePictureDownWithRandomBlastsOnIt) {
    // The scroll is stopped so that the sinking alone changes y and the playfield's scroll: 25000
    // / 65536, about 0.38 pixel a frame.
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    tme(3, 0, 50, 200);
    hm.put8(TME + 33, 2);
    hm.put32(RAM_PF3_SCROLL_Y, 0x00300000);
    // 30 is the highest draw that still gives a blast; 31 is tried below. The local seed is then
    // stepped in the row's own order: the chance first, then x, then y. Changing that order would
    // change every position expected here.
    uint16_t seed = seed_drawing(30);
    hm.put16(RAM_RNG3_SEED, seed);
    byte_draw(seed);
    const uint32_t d2 = byte_draw(seed), d3 = byte_draw(seed);
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_EQ(obj(TME).y(), fix(200) + 25000);
    EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), 0x00300000u - 25000);
    // The budget drops by one on each frame that draws, whether or not a blast comes of it.
    EXPECT_EQ(obj(TME).counter(), 1);
    const std::vector<uint32_t> blasts = live_in(3, EXPL_STATE_SMALL_BURST_SCROLLED);
    ASSERT_EQ(blasts.size(), 1u);
    // The blast falls 106 to 233 pixels right of the enemy and 108 to 171 below it, from a 7-bit
    // and a 6-bit draw.
    EXPECT_EQ(obj(blasts[0]).pixel_x(), 50 + int(d2 & 127) + 106);
    EXPECT_EQ(obj(blasts[0]).pixel_y(), 200 + int(d3 & 63) + 108);

    // A draw above 30 gives none; past y 256 it stops sinking; the budget ends the blasts.
    tme(3, 0, 50, 256);
    hm.put8(TME + 33, 1);
    hm.put16(RAM_RNG3_SEED, seed_drawing(31));
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_EQ(obj(TME).y(), fix(256));
    // The one blast counted is still the one from the first tick.
    EXPECT_EQ(live_in(3, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);
    const uint16_t before = hm.ram16(RAM_RNG3_SEED);
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), before) << "no draw once the budget is spent";

    // With group 3 full the blast takes group 4.
    pool_all_free(hm);
    tme(3, 0, 50, 200);
    fill_group(3);
    hm.put8(TME + 33, 2);
    hm.put16(RAM_RNG3_SEED, seed_drawing(30));
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_EQ(live(4, EXPL_STATE_SMALL_BURST_SCROLLED).size(), 1u);

    // With groups 3 and 4 full the refused spawn ends the frame: no draws for a place.
    pool_all_free(hm);
    tme(3, 0, 50, 200);
    fill_group(3);
    fill_group(4);
    hm.put8(TME + 33, 2);
    // One step of the local seed gives the state expected after the chance alone. If the row went
    // on to draw a place for a blast it could not spawn, the random sequence would run two draws
    // ahead.
    uint16_t refused = seed_drawing(30);
    hm.put16(RAM_RNG3_SEED, refused);
    byte_draw(refused);
    ASSERT_TRUE(run_fn(TICK, TME).done());
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), refused) << "the chance's draw alone";
    EXPECT_EQ(obj(TME).counter(), 1);
}

// The scroll moves it 1 left first: from -278 it stands at -279 and stays.
TEST_F(TilemapEnemy, PastTheLeftEdgeOrClearedTheEnemyBlanksItsPictureAndEnds) {
    const struct {
        uint8_t stage;
        int16_t x;
        bool cleared, ends;
    } cases[] = {{3, -279, false, true}, {3, -278, false, false}, {1, 50, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.stage) << " " << k.x << (k.cleared ? " cleared" : ""));
        tme(k.stage, fix(5), k.x);
        hm.put8(RAM_GAME_FLAGS, k.cleared ? 0x20 : 0);
        // A filler value in the first cell of each place shows whether the blank map, whose tile
        // is 0, was written over it.
        for (const uint32_t p : PLACES) hm.put32(p, 0x5555);
        ASSERT_TRUE(run_fn(TICK, TME).done());
        for (const uint32_t p : PLACES) EXPECT_EQ(hm.ram32(p), k.ends ? 0u : 0x5555u);
        // Clearing the stage byte is what lets the piece and the arms notice the end, since both
        // test their parent's stage for 0.
        EXPECT_EQ(obj(TME).timer_byte(), k.ends ? 0 : k.stage);
        EXPECT_EQ(obj(TME).handler(), k.ends ? OBJ_DYING1 : TICK);
    }
}

// The piece's timer byte says whether it is attached: 1 while it rides, 0 once it falls. Riding,
// it is placed at the enemy's position plus (151, 105) each frame; at stage 2 it draws a velocity
// and lets go.
TEST_F(TilemapEnemy, ThePieceRidesTheEnemyWithItsFlashAndBreaksOffAtTheSecondStage) {
    tme(1, fix(5));
    put_obj(hm, 3, 0, GameObj{}.handler(PIECE_START).parent(TME).x(fix(1)).y(fix(2)));
    const uint32_t piece = obj_addr(3, 0);
    ASSERT_TRUE(run_fn(PIECE_START, piece).done());
    EXPECT_EQ(obj(piece).hp(), fix(6));
    EXPECT_EQ(obj(piece).box_left(), 1);
    EXPECT_EQ(obj(piece).coll_flags(), 0x02);
    EXPECT_EQ(obj(piece).frame(), frame(40));
    EXPECT_EQ(obj(piece).fire_point(), 0x0E9000u);
    EXPECT_EQ(obj(piece).timer_byte(), 1);
    EXPECT_EQ(pal_uploads(), std::vector<uint32_t>{0x17D00});
    EXPECT_EQ(obj(piece).handler(), TILEMAP_STATE_PIECE_TICK);

    // The last frame it rides lit, and breaking off clears its colour.
    for (const int8_t flash : {int8_t(0), int8_t(-1), int8_t(1)}) {
        hm.put8(TME + 32, uint8_t(flash));
        ASSERT_TRUE(run_fn(TILEMAP_STATE_PIECE_TICK, piece).done());
        EXPECT_EQ(obj(piece).pixel_x(), 50 + 151);
        EXPECT_EQ(obj(piece).pixel_y(), 40 + 105);
        EXPECT_EQ(obj(piece).colour(), flash > 0 ? 0x40 : flash < 0 ? 0x42 : 0);
    }

    hm.put8(TME + 6, 2);
    put_sound_commands(hm, {SOUND_WRECK});
    uint16_t seed = 0x347B;
    hm.put16(RAM_RNG3_SEED, seed);
    // The first draw gives the speed, 20 to 27, and the second the direction, one of 32 table
    // entries from 59 on. Each declarator is evaluated before the next, so the draws keep this
    // order.
    const uint32_t rnd = byte_draw(seed), dd = byte_draw(seed), d = dd & 31, speed = (rnd & 7) + 20;
    ASSERT_TRUE(dd & 32) << "the direction's draw has the bit above its mask set";
    const RowResult broke = run_fn(TILEMAP_STATE_PIECE_TICK, piece);
    ASSERT_TRUE(broke.done());
    EXPECT_EQ(played(broke), std::vector<uint8_t>{SOUND_WRECK});
    EXPECT_EQ(obj(piece).timer_byte(), 0);
    EXPECT_EQ(obj(piece).colour(), 0);
    // The 14000 of gravity is added to the stored y velocity after the move. The position below
    // therefore shows the drawn velocity without it, and gravity first counts on the next frame.
    EXPECT_EQ(hm.ram32(piece + 84), speed * step_y(59 + d) + 14000);
    EXPECT_EQ(obj(piece).x(), fix(201) + int32_t(speed * step_x(59 + d)));
    EXPECT_EQ(obj(piece).y(), fix(145) + int32_t(speed * step_y(59 + d)) - 0x8000) << "less the y scroll";
    const std::vector<uint32_t> blasts = live_in(3, BLAST_B);
    ASSERT_EQ(blasts.size(), 1u);
    // The blast is placed from where the piece was before this frame's move, (201, 145), plus (32,
    // 16).
    EXPECT_EQ(obj(blasts[0]).pixel_x(), 201 + 32);
    EXPECT_EQ(obj(blasts[0]).pixel_y(), 145 + 16);

    tme(0, fix(5));
    hm.put8(piece + 6, 1);
    ASSERT_TRUE(run_fn(TILEMAP_STATE_PIECE_TICK, piece).done());
    EXPECT_EQ(obj(piece).handler(), OBJ_DYING1) << "the enemy is gone";

    // Riding, it ends once placed left of x -64.
    for (const int16_t x : {int16_t(-64), int16_t(-65)}) {
        // The enemy is placed 151 pixels further left so that the riding piece comes out at
        // exactly x.
        tme(1, fix(5), int16_t(x - 151));
        put_obj(hm, 3, 0, GameObj{}.handler(TILEMAP_STATE_PIECE_TICK).parent(TME).timer_byte(1).frame(frame(40)));
        ASSERT_TRUE(run_fn(TILEMAP_STATE_PIECE_TICK, piece).done());
        EXPECT_EQ(obj(piece).handler(), x < -64 ? OBJ_DYING1 : TILEMAP_STATE_PIECE_TICK) << x;
    }
    // Breaking off with group 3 full, its blast takes group 4; with the
    // alternative sound set on the break sounds 83 higher.
    pool_all_free(hm);
    tme(2, fix(5));
    put_obj(hm, 3, 0, GameObj{}.handler(TILEMAP_STATE_PIECE_TICK).parent(TME).timer_byte(1).frame(frame(40)));
    fill_group(3);
    put_sound_commands(hm, {SOUND_WRECK + SOUND_ALT_SHIFT});
    hm.put8(RAM_SND_ALT, 1);
    const RowResult alt = run_fn(TILEMAP_STATE_PIECE_TICK, piece);
    // The sound set is switched back because a later case in this test breaks the piece off with
    // the plain sound command.
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(alt.done());
    EXPECT_EQ(played(alt), std::vector<uint8_t>{SOUND_WRECK + SOUND_ALT_SHIFT});
    EXPECT_EQ(live(4, BLAST_B).size(), 1u);

    // Falling, it ends below y 232.
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    for (const int16_t y : {int16_t(232), int16_t(233)}) {
        put_obj(hm, 3, 0, GameObj{}.handler(TILEMAP_STATE_PIECE_TICK).parent(TME).timer_byte(0).frame(frame(40)).y(fix(y)));
        // With zero velocity and no scroll the piece stays at y for this frame, so the limit is
        // tested exactly: 232 stays and 233 ends.
        hm.put32(piece + 80, 0);
        hm.put32(piece + 84, 0);
        ASSERT_TRUE(run_fn(TILEMAP_STATE_PIECE_TICK, piece).done());
        EXPECT_EQ(obj(piece).handler(), y > 232 ? OBJ_DYING1 : TILEMAP_STATE_PIECE_TICK) << y;
    }
    hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);

    // Breaking off with groups 3 and 4 full, it falls without its blast.
    pool_all_free(hm);
    tme(2, fix(5));
    put_obj(hm, 3, 0, GameObj{}.handler(TILEMAP_STATE_PIECE_TICK).parent(TME).timer_byte(1).frame(frame(40)));
    fill_group(3);
    fill_group(4);
    put_sound_commands(hm, {SOUND_WRECK});
    ASSERT_TRUE(run_fn(TILEMAP_STATE_PIECE_TICK, piece).done());
    EXPECT_EQ(obj(piece).timer_byte(), 0);
    // Groups 3 and 4 are the only places tried; the blast must not spill into group 5.
    EXPECT_TRUE(live(5, BLAST_B).empty());
}

TEST_F(TilemapEnemy, WithEveryTrailBufferTakenTheArmsDieAtOnce) {
    tme(1, fix(5));
    put_obj(hm, 5, 0, GameObj{}.handler(ARM_START).parent(TME).item(1));
    // 15 sets the bits of all four trail buffers. The arm is still placed beside the enemy before
    // it ends, but it spawns no segments.
    hm.put8(RAM_SLOT_BITS, 15);
    ASSERT_TRUE(run_fn(ARM_START, ARM_OBJ).done());
    EXPECT_EQ(obj(ARM_OBJ).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(ARM_OBJ).pixel_x(), 80);
    EXPECT_EQ(obj(ARM_OBJ).pixel_y(), 40 + 163);
    EXPECT_TRUE(live_in(5, TILEMAP_STATE_SEGMENT_START).empty());
}

TEST_F(TilemapEnemy, AnArmWithoutRoomForTwelveSegmentsFreesTheOnesItGot) {
    tme(1, fix(5));
    // Eight slots are left and the arm takes one of them, so only seven of the twelve segments can
    // be had. The seven must be freed again, the spawn list closed after them, and no trail buffer
    // kept marked as taken.
    fill_group(5, 8);
    fill_group(6, 0);
    put_obj(hm, 5, 0, GameObj{}.handler(ARM_START).parent(TME).item(1));
    ASSERT_TRUE(run_fn(ARM_START, ARM_OBJ).done());
    EXPECT_EQ(obj(ARM_OBJ).handler(), OBJ_DYING1);
    for (uint32_t s = 1; s < 8; s++) EXPECT_TRUE(obj_is_free(hm, 5, s)) << s;
    EXPECT_EQ(hm.ram32(RAM_CHILD_LIST + 4 * 7), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), 0);
}

TEST_F(TilemapEnemy, AnArmSpawnsLinksAndPlacesTwelveSegmentsOnItsOwnTrailBuffer) {
    tme(1, fix(5));
    put_obj(hm, 5, 0, GameObj{}.handler(ARM_START).parent(TME).item(1));
    // Buffer 0 is already taken, so the arm must pick buffer 1 at TRAIL + 0x200 and leave the bits
    // at 0x03.
    hm.put8(RAM_SLOT_BITS, 0x01);
    // The long after the twelve of the list names an object the arm must not place.
    const uint32_t other = put_obj(hm, 9, 0, GameObj{}.x(fix(7)).y(fix(8)));
    hm.put32(RAM_CHILD_LIST + 48, other);
    ASSERT_TRUE(run_fn(ARM_START, ARM_OBJ).done());
    EXPECT_EQ(obj(other).x(), fix(7));
    EXPECT_EQ(obj(other).y(), fix(8));
    const uint32_t buffer = TRAIL + 0x200;
    const GameObj a = obj(ARM_OBJ);
    EXPECT_EQ(a.handler(), TILEMAP_STATE_ARM_TICK);
    EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), 0x03);
    EXPECT_EQ(a.param(), work_block(5, 0));
    EXPECT_EQ(hm.ram8(work_block(5, 0) + 2), 1);
    EXPECT_EQ(hm.ram32(work_block(5, 0) + 4), buffer);
    // A sample from inside the buffer: it is set to 0xFFFF words at the start, the value segments
    // read until the arm's first headings reach them.
    EXPECT_EQ(hm.ram32(buffer + 100), 0xFFFFFFFFu);
    EXPECT_EQ(a.script(), 0x0E8010u);
    EXPECT_EQ(a.aux(), 50);
    EXPECT_EQ(hm.ram32(ARM_OBJ + 72), 0u);
    EXPECT_EQ(a.timer_byte(), 1);
    EXPECT_EQ(pal_uploads(), std::vector<uint32_t>{0x17D00});
    uint32_t prev = ARM_OBJ;
    for (uint32_t k = 0; k < 12; k++) {
        SCOPED_TRACE(k);
        const uint32_t s = obj_addr(5, k + 1);
        EXPECT_EQ(obj(s).handler(), TILEMAP_STATE_SEGMENT_START);
        EXPECT_EQ(hm.ram32(prev + 84), s);
        EXPECT_EQ(hm.ram32(s + 80), prev);
        EXPECT_EQ(obj(s).timer_byte(), 1);
        EXPECT_EQ(obj(s).x(), a.x());
        EXPECT_EQ(obj(s).y(), a.y());
        // Each segment starts 14 bytes, or seven headings, behind the one before it, wrapped to
        // the 512-byte buffer: 0, 498, 484 and so on down to 358 for the twelfth.
        EXPECT_EQ(hm.ram16(s + 16), (512 - 14 * k) % 512);
        EXPECT_EQ(hm.ram32(s + 54), buffer);
        // Only the twelfth is marked as the last.
        EXPECT_EQ(obj(s).item(), k == 11 ? 1 : 0);
        prev = s;
    }
    EXPECT_EQ(hm.ram32(prev + 84), 0xFFFFFFFFu);
}

TEST_F(TilemapEnemy, TheArmRecordsItsHeadingReachesOutAndFlashesWithTheEnemy) {
    tme(1, fix(5));
    arm(0);
    // No segments are attached, so the tick's walk along the chain stops at once.
    hm.put32(ARM_OBJ + 84, 0xFFFFFFFF);
    hm.put16(ARM_OBJ + 88, 77);
    hm.put8(TME + 32, 0xFF);
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    EXPECT_EQ(hm.ram16(TRAIL), 77);
    EXPECT_EQ(hm.ram16(work_block(5, 0)), 2);
    EXPECT_EQ(obj(ARM_OBJ).aux(), 1);
    EXPECT_EQ(obj(ARM_OBJ).colour(), 0x42);
    EXPECT_EQ(obj(ARM_OBJ).pixel_x(), 60);
    EXPECT_EQ(obj(ARM_OBJ).pixel_y(), 40 + 163);
    // The byte the fixture sets to 2 delays the reach: it goes to 1, then 0, and only the third
    // tick adds 20000 to the long at +72.
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    EXPECT_EQ(obj(ARM_OBJ).aux(), 0);
    EXPECT_EQ(hm.ram32(ARM_OBJ + 72), 0u);
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    EXPECT_EQ(hm.ram32(ARM_OBJ + 72), 20000u);
    hm.put32(ARM_OBJ + 72, 0x000E0000);
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    EXPECT_EQ(hm.ram32(ARM_OBJ + 72), 0x000E0000u) << "the reach stops at 14";
}

TEST_F(TilemapEnemy, TheArmFadesWhenTheEnemySinksDiesWithItAndLeavesOtherStatesToTheInterpreter) {
    tme(3, 0);
    arm(0, 1, 2);
    hm.put32(ARM_OBJ + 84, 0xFFFFFFFF);
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    EXPECT_EQ(obj(ARM_OBJ).timer_byte(), 2);
    EXPECT_EQ(obj(ARM_OBJ).colour(), 0);
    EXPECT_EQ(hm.ram16(PAL_RAMPS), 32);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 60);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 4), 0x5900);
    // Once sinking it fades no more.
    ASSERT_EQ(hm.ram16(PAL_RAMPS + 6), 0);
    // 0x33 is a marker colour. In state 2 the tick must leave it alone, whereas in state 1 it
    // would write one chosen from the enemy's flash.
    hm.put8(ARM_OBJ + 29, 0x33);
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    EXPECT_EQ(obj(ARM_OBJ).colour(), 0x33);
    EXPECT_EQ(hm.ram16(PAL_RAMPS + 6), 0) << "one ramp";
    // Nor does the third arm draw the sinking enemy's sprite.
    arm(2, 2);
    hm.put32(ARM_OBJ + 84, 0xFFFFFFFF);
    // Resetting the sprite pointer makes the list hold only what the next run draws.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());

    // The enemy gone, the arm gives back its buffer's bit (of all eight)
    // and ends; its flags byte stays.
    for (const uint8_t number : {2, 5}) {
        // Number 5 is beyond the four buffers the arms are given, yet its bit must be cleared too:
        // 0xFF becomes 0xFB for 2 and 0xDF for 5.
        SCOPED_TRACE(int(number));
        tme(0, 0);
        arm(0, 1, number);
        hm.put8(RAM_SLOT_BITS, 0xFF);
        hm.put8(RAM_SLOT_BITS + 1, 0x00);
        hm.put8(ARM_OBJ + 7, 0x40);
        ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
        EXPECT_EQ(hm.ram8(RAM_SLOT_BITS), uint8_t(0xFF & ~(1u << number)));
        EXPECT_EQ(obj(ARM_OBJ).timer_byte(), 0);
        EXPECT_EQ(hm.ram8(ARM_OBJ + 7), 0x40);
        EXPECT_EQ(obj(ARM_OBJ).handler(), OBJ_DYING1);
    }

    tme(1, fix(5));
    arm(0, 3);
    EXPECT_TRUE(declined_clean(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ)));
    arm(0, 1);
    hm.put8(ARM_OBJ + 32, 29);  // a motion the script does not know
    EXPECT_TRUE(declined_clean(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ)));
}

TEST_F(TilemapEnemy, TheThirdArmDrawsTheEnemysSpriteAndFallingSegmentsAreCarried) {
    tme(1, fix(5));
    arm(2);
    const uint32_t s1 = segment(1, 3, ARM_OBJ, 0xFFFFFFFF, 0);
    hm.put32(ARM_OBJ + 84, s1);
    // A segment whose timer byte is 0 is falling. The arm's tick moves it by the y scroll and
    // draws it, here before the enemy's sprite: tile 0x301, then 0x31E.
    hm.put8(s1 + 6, 0);
    hm.put32(s1 + 24, fix(100));
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    EXPECT_EQ(obj(s1).y(), fix(100) - 0x8000);
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x301, 0x31E}));
    EXPECT_EQ(obj(TME).x(), fix(50)) << "the enemy's position is put back";
}

// A frame too large for the sprite list leaves the frame to the interpreter:
// the piece's riding or falling (its break-off before the sound), an arm's
// falling segment, and the enemy's sprite the third arm draws.
TEST_F(TilemapEnemy, AFrameTooLargeForTheSpriteListDeclinesThePieceAndTheArm) {
    constexpr uint32_t BAD = FRAMES + 0x800;
    put_grid_frame(hm, BAD, 0, 0, 0x200);  // 65536 x 65536 cells
    put_sound_commands(hm, {SOUND_WRECK});
    for (const uint8_t stage : {1, 2}) {
        // The pairs cover riding (stage 1, attached), breaking off (stage 2, attached) and falling
        // (not attached). Declining must come before the break's sound is sent, as a message
        // already out could not be taken back.
        for (const uint8_t attached : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "stage " << int(stage) << " attached " << int(attached));
            tme(stage, fix(5));
            put_obj(hm, 3, 0, GameObj{}.handler(TILEMAP_STATE_PIECE_TICK).parent(TME).x(fix(100)).y(fix(100)).frame(BAD)
                                  .timer_byte(attached));
            const RowResult r = run_fn(TILEMAP_STATE_PIECE_TICK, obj_addr(3, 0));
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
        }
    }
    // A falling segment of an arm.
    tme(1, fix(5));
    // The same arm and segment first run through with a drawable frame, so the decline that
    // follows can only come from the large one.
    arm(0);
    const uint32_t s1 = segment(1, 3, ARM_OBJ, 0xFFFFFFFF, 0);
    hm.put32(ARM_OBJ + 84, s1);
    hm.put8(s1 + 6, 0);
    ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done());
    tme(1, fix(5));
    arm(0);
    segment(1, 3, ARM_OBJ, 0xFFFFFFFF, 0);
    hm.put32(ARM_OBJ + 84, s1);
    hm.put8(s1 + 6, 0);
    hm.put32(s1 + 16, BAD);
    EXPECT_TRUE(declined_clean(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ)));
    // The third arm with the enemy's frame too large; a sinking enemy's
    // sprite is not drawn.
    for (const uint8_t stage : {1, 3}) {
        SCOPED_TRACE(int(stage));
        tme(stage, fix(5));
        hm.put32(TME + 16, BAD);
        arm(2, stage == 3 ? 2 : 1);
        hm.put32(ARM_OBJ + 84, 0xFFFFFFFF);
        const RowResult r = run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ);
        if (stage == 1) EXPECT_TRUE(declined_clean(r));
        else EXPECT_TRUE(r.done());
    }
}

TEST_F(TilemapEnemy, AChainOfLinksThatNeverEndsIsLeftToTheInterpreter) {
    tme(1, fix(5));
    arm(0);
    const uint32_t s1 = obj_addr(5, 1), s2 = obj_addr(5, 2);
    segment(1, 3, ARM_OBJ, s2, 0);
    // s2 leads back to s1, so the arm's walk along the next links would circle for ever without a
    // bound.
    segment(2, 3, s1, s1, 0);
    hm.put32(ARM_OBJ + 84, s1);
    EXPECT_TRUE(declined_clean(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ)));
    // The last segment's walk toward the arm: links that never reach it.
    hm.put16(ARM_OBJ + 88, 200);
    segment(2, 9, s1, 0xFFFFFFFF, 0);
    hm.put32(s1 + 80, s2);
    EXPECT_TRUE(declined_clean(run_fn(SEG, s2)));
    // And its walk from the arm out, the arm heading the other way.
    hm.put16(ARM_OBJ + 88, 100);
    segment(1, 3, ARM_OBJ, s2, 0);
    segment(2, 9, s1, s1, 0);
    EXPECT_TRUE(declined_clean(run_fn(SEG, s2)));
}

TEST_F(TilemapEnemy, ASegment14BytesBehindReadsTheHeadingWrittenSevenFramesEarlier) {
    tme(1, fix(5));
    arm(0);
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    for (uint32_t i = 0; i < 512; i += 2) hm.put16(TRAIL + i, 0xFFFF);
    // In frame f the arm writes 10 * f + 1 at byte 2 * f while the segment reads at (498 + 2 * f)
    // mod 512. At f = 7 that is byte 0, the heading 1 of frame 0; the seven reads before it find
    // the filler. After nine reads the index is 498 + 18 - 512 = 4.
    const uint32_t s1 = segment(1, 3, ARM_OBJ, 0xFFFFFFFF, 512 - 14);
    hm.put32(ARM_OBJ + 84, s1);
    std::vector<uint16_t> read;
    for (uint16_t f = 0; f < 9; f++) {
        hm.put16(ARM_OBJ + 88, uint16_t(10 * f + 1));
        ASSERT_TRUE(run_fn(TILEMAP_STATE_ARM_TICK, ARM_OBJ).done()) << f;
        ASSERT_TRUE(run_fn(SEG, s1).done()) << f;
        read.push_back(hm.ram16(s1 + 88));
    }
    EXPECT_EQ(read, (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1, 11}));
    EXPECT_EQ(hm.ram16(work_block(5, 1)), 4) << "the index wrapped at 512";
    EXPECT_EQ(coll_list(hm, COLL_TARGETS).back(), s1);
}

TEST_F(TilemapEnemy, ASegmentFollowsTheElementAheadByItsSpeedAlongTheHeading) {
    tme(1, fix(5));
    arm(0);
    // The arm is also the element ahead here, so the segment takes both its colour and its
    // starting position from it.
    hm.put8(ARM_OBJ + 29, 0x21);
    hm.put32(ARM_OBJ + 58, fix(120));
    hm.put32(ARM_OBJ + 62, fix(90));
    const uint32_t s1 = segment(1, 3, ARM_OBJ, 0xFFFFFFFF, 6);
    hm.put16(TRAIL + 6, 30);
    hm.poke_rom32(0x0E7030, 3);
    ASSERT_TRUE(run_fn(SEG, s1).done());
    const GameObj s = obj(s1);
    EXPECT_EQ(s.colour(), 0x21);
    EXPECT_EQ(hm.ram16(s1 + 88), 30);
    // The segment sits behind the element ahead: its position is that element's, less speed times
    // the direction entry for the heading read from the trail. The draw position then takes off
    // the record's 2 and 3.
    EXPECT_EQ(uint32_t(s.pos_x()), uint32_t(fix(120)) - 3 * uint32_t(dir_entry(1, 30)));
    EXPECT_EQ(uint32_t(s.pos_y()), uint32_t(fix(90)) - 3 * uint32_t(dir_entry(1, 30 + DIR_Y_OFFSET)));
    EXPECT_EQ(s.x(), s.pos_x() - fix(2));
    EXPECT_EQ(s.y(), s.pos_y() - fix(3));
    EXPECT_EQ(s.frame(), frame(5));
    hm.poke_rom32(0x0E7030, 50);
    // The read index is put back to 6, as the first run advanced it. A speed of 50 is the highest
    // accepted.
    hm.put16(work_block(5, 1), 6);
    EXPECT_TRUE(run_fn(SEG, s1).done());
    hm.poke_rom32(0x0E7030, 51);
    EXPECT_TRUE(declined_clean(run_fn(SEG, s1))) << "a speed above 50";
}

// The last segment draws the whole chain, so the order in the sprite list is the depth order. From
// heading 180 up the walk goes from the last segment to the arm, below 180 from the arm outward.
// In both, the additional sprite of s1 comes just before its own.
TEST_F(TilemapEnemy, TheLastSegmentDrawsTheArmInDepthOrderByTheArmsHeading) {
    for (const uint16_t heading : {uint16_t(180), uint16_t(179)}) {
        SCOPED_TRACE(heading);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        tme(1, fix(5));
        arm(0);
        hm.put16(ARM_OBJ + 88, heading);
        const uint32_t s1 = obj_addr(5, 1), s2 = obj_addr(5, 2);
        segment(1, 2, ARM_OBJ, s2, 0);
        segment(2, 9, s1, 0xFFFFFFFF, 0);
        hm.put32(ARM_OBJ + 84, s1);
        hm.put32(s1 + 58, fix(70));
        hm.put32(s1 + 62, fix(60));
        hm.put8(s1 + 28, 0x01);
        ASSERT_TRUE(run_fn(SEG, s2).done());
        // s2 took frame 5 by its heading; s1 shows its extra sprite first.
        const std::vector<uint16_t> want = heading >= 180 ? std::vector<uint16_t>{0x305, 0x33C, 0x301, 0x300}
                                                          : std::vector<uint16_t>{0x300, 0x33C, 0x301, 0x305};
        EXPECT_EQ(tiles_from(SPRITE_FIRST), want);
        EXPECT_EQ(obj(s1).frame(), frame(1));
        EXPECT_EQ(obj(s1).flip(), 0x01);
        // 70 - 16 and 60 - 24: s1 is left at the place used for its additional sprite, not at the
        // record's offsets of 2 and 3, while its frame and flip are its own again.
        EXPECT_EQ(obj(s1).x(), fix(54));
        EXPECT_EQ(obj(s1).y(), fix(36));
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty()) << "the last segment is not a target";
    }
    // A segment whose frame cannot be drawn leaves the frame to the
    // interpreter, whichever way the walk goes.
    put_grid_frame(hm, FRAMES + 0x800, 0, 0, 0x200);  // 65536 x 65536 cells
    for (const uint16_t heading : {uint16_t(180), uint16_t(179)}) {
        SCOPED_TRACE(heading);
        tme(1, fix(5));
        arm(0);
        hm.put16(ARM_OBJ + 88, heading);
        const uint32_t s1 = obj_addr(5, 1), s2 = obj_addr(5, 2);
        segment(1, 3, ARM_OBJ, s2, 0);
        segment(2, 9, s1, 0xFFFFFFFF, 0);
        hm.put32(ARM_OBJ + 84, s1);
        hm.put32(s1 + 16, FRAMES + 0x800);
        EXPECT_TRUE(declined_clean(run_fn(SEG, s2)));
    }
}

// The fall's speed takes the first draw's low three bits (7 here), its
// direction the second's low six; a falling segment keeps its velocity and
// ends past x -64 or y 232.
TEST_F(TilemapEnemy, WhenTheArmDiesItsSegmentsFallApart) {
    tme(1, fix(5));
    // State 0 marks the arm as dead, which the segment sees through its parent pointer.
    arm(0, 0);
    const uint32_t s1 = segment(1, 3, ARM_OBJ, 0xFFFFFFFF, 0);
    hm.put32(s1 + 20, fix(80));
    hm.put32(s1 + 24, fix(90));
    hm.put8(s1 + 29, 0x33);
    // The direction's draw is 64 + 37: the bit above its mask is set.
    uint16_t seed = seed_byte_for([](uint16_t st) { return uint32_t((st >> 8 & 7) << 8 | (step_byte(st) >> 8 & 127)); },
                                  7u << 8 | (64 + 37));
    hm.put16(RAM_RNG3_SEED, seed);
    byte_draw(seed);
    // The mask of 63 turns the draw of 101 into 37, and the speed is 28 plus the 7 of the first
    // draw, so 35. Table entry 58 + 37 = 95 then gives the direction.
    const uint32_t d = 37, speed = 7 + 28;
    ASSERT_TRUE(run_fn(SEG, s1).done());
    EXPECT_EQ(obj(s1).timer_byte(), 0);
    EXPECT_EQ(obj(s1).colour(), 0);
    EXPECT_EQ(hm.ram32(s1 + 80), speed * step_x(58 + d));
    EXPECT_EQ(hm.ram32(s1 + 84), speed * step_y(58 + d) + 14000);
    EXPECT_EQ(uint32_t(obj(s1).x()), uint32_t(fix(80)) + speed * step_x(58 + d));
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x301});

    // Falling on: the same velocity, gravity added.
    const uint32_t x = uint32_t(obj(s1).x());
    ASSERT_TRUE(run_fn(SEG, s1).done());
    EXPECT_EQ(hm.ram32(s1 + 80), speed * step_x(58 + d));
    // Gravity adds up in the stored velocity, 14000 for each frame fallen, while the x velocity
    // stays as drawn.
    EXPECT_EQ(hm.ram32(s1 + 84), speed * step_y(58 + d) + 2 * 14000);
    EXPECT_EQ(uint32_t(obj(s1).x()), x + speed * step_x(58 + d));

    hm.put32(RAM_SCROLL_VEL_Y, 0);
    const struct {
        int16_t x, y;
        bool ends;
    } edges[] = {{-64, 100, false}, {-65, 100, true}, {100, 232, false}, {100, 233, true}};
    for (const auto& k : edges) {
        // The velocity is cleared for each case because the tick leaves gravity in it. Since the
        // move comes before gravity is added, a segment at y 232 stays there for this frame.
        hm.put32(s1 + 80, 0);
        hm.put32(s1 + 84, 0);
        hm.put32(s1 + 20, fix(k.x));
        hm.put32(s1 + 24, fix(k.y));
        // A case that ends replaces the handler with OBJ_DYING1, so it is set again before the
        // next one.
        hm.put32(s1 + OBJ_HANDLER, SEG);
        ASSERT_TRUE(run_fn(SEG, s1).done());
        EXPECT_EQ(obj(s1).handler(), k.ends ? OBJ_DYING1 : SEG) << k.x << "," << k.y;
    }
}

}  // namespace
