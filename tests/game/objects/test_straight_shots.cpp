// Straight enemy shots: the eight starts and six flights through their rows,
// on fabricated direction tables, rank speeds, shot records and sprite lists.
#include <algorithm>
#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_table.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"
#include "tests/game/objects/object_rows.h"

namespace {

using namespace tq_test;

// Impact sprites are spawned into group 9 first, the shot's own group. Slot 4 leaves the lower
// slots open, so a test can predict which record an impact takes.
constexpr uint32_t SHOT_GROUP = 9, SHOT_SLOT = 4;

// Direction longs that reveal their table and index; the y tables are the x
// tables read 90 entries on, as in the game.
constexpr uint32_t launch_long(uint32_t i) { return 0x00010000 + i * 0x0101; }
// A different base and stride from launch_long keep the two tables apart. Index 30 reads 0x11E1E
// in the launch table and 0x7C5A here, so a start that mixes them up gives a wrong position or
// speed.
constexpr uint32_t velocity_long(uint32_t i) { return 0x00004000 + i * 0x0203; }
uint32_t launch_x(uint32_t h) { return launch_long(h); }
uint32_t launch_y(uint32_t h) { return launch_long(h + 90); }
uint32_t velocity_x(uint32_t h) { return velocity_long(h); }
uint32_t velocity_y(uint32_t h) { return velocity_long(h + 90); }
// Rank speed word n: 2 + n.
constexpr uint16_t rank_word(uint32_t n) { return uint16_t(2 + n); }

// A shot record, and the first entry of the sprite list that follows it.
struct ShotRec {
    // Address of a 12-byte record: hit points word, attack word, then two box longs at +4 and +8.
    // The sprite list begins right behind it, as 0x0D91DC + 12 = 0x0D91E8 shows.
    uint32_t rec;
    uint16_t hp, attack;
    uint32_t box_x, box_y;
    uint32_t sprite;  // behaviour list, or the single frame entry
    uint32_t frame;   // frame record the sprite shows
    // Only the low byte is expected to reach the object, as its flip byte.
    uint16_t attr;
    uint32_t fire;
};
constexpr ShotRec REC_SHOT{0x0D91DC, 3, 5, 0xFFF8000A, 0xFFFA000C, 0x0D91E8, frame_rec(1), 0x0101, 0xF1000001};
constexpr ShotRec REC_TARGET{0x0D9ECC, 7, 9, 0xFFF40006, 0xFFF50007, 0x0D9ED8, frame_rec(2), 0x0202, 0xF2000002};
constexpr ShotRec REC_RANK15{0x0DA08E, 11, 13, 0xFFF00010, 0xFFF10011, 0x0DA09A, frame_rec(3), 0x0303, 0xF3000003};
// Shares REC_SHOT's record and its values but has a sprite list elsewhere, so the constructor
// writes only the list for it.
constexpr ShotRec LIST_FALLING{0x0D91DC, 3, 5, 0xFFF8000A, 0xFFFA000C, 0x0DBD72, frame_rec(4), 0x0404, 0xF4000004};
// Also uses REC_SHOT's record. Its sprite entry has no duration word: attr is at +0, the frame
// long at +2 and the fire long at +6.
constexpr ShotRec FRAME_SINGLE{0x0D91DC, 3, 5, 0xFFF8000A, 0xFFFA000C, 0x0D9D94, frame_rec(5), 0x0505, 0xF5000005};

class StraightShot : public ObjectRowTest {
protected:
    const uint32_t shot = obj_addr(SHOT_GROUP, SHOT_SLOT);
    // Kept out of groups 9 and 10, so the parent never takes a slot that an impact could use.
    const uint32_t parent = obj_addr(3, 1);

    StraightShot() {
        // 450 entries cover headings 0 to 359 for x and the same headings 90 entries on for y;
        // heading 359 reads y at index 449, the last one.
        rom_longs(hm, MOVE_DIR_X1, 450, launch_long);
        rom_longs(hm, MOVE_STEP_X, 450, velocity_long);
        rom_words(hm, ROM_RANK_SPEED, 32, [](uint32_t n) { return rank_word(n); });
        for (const ShotRec& s : {REC_SHOT, REC_TARGET, REC_RANK15}) {
            hm.poke_rom16(s.rec, s.hp);
            hm.poke_rom16(s.rec + 2, s.attack);
            hm.poke_rom32(s.rec + 4, s.box_x);
            hm.poke_rom32(s.rec + 8, s.box_y);
        }
        // The duration 2 is what the starts must load into the behaviour timer. FRAME_SINGLE is
        // left out because its entry has no duration.
        for (const ShotRec& s : {REC_SHOT, REC_TARGET, REC_RANK15, LIST_FALLING}) entry(s.sprite, 2, s.attr, s.frame, s.fire);
        hm.poke_rom16(FRAME_SINGLE.sprite, FRAME_SINGLE.attr);
        hm.poke_rom32(FRAME_SINGLE.sprite + 2, FRAME_SINGLE.frame);
        hm.poke_rom32(FRAME_SINGLE.sprite + 6, FRAME_SINGLE.fire);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }

    // The rank speed index is the rank byte divided by 8. The extra 5 fills the low bits, which
    // must be dropped: index 6 is stored as 53, and 53 / 8 is 6 again.
    void set_rank_index(uint32_t n) { hm.put8(RAM_RANK_BYTE, uint8_t(8 * n + 5)); }

    // Hides the fixture's two-argument call and runs the row on the shot's record.
    RowResult call_obj(uint32_t row) { return ObjectRowTest::call_obj(row, shot); }
    GameObj rec() const { return GameObj::at(hm, shot); }
    uint16_t heading() const { return hm.ram16(shot + MOVE_HEADING); }
    uint16_t speed() const { return hm.ram16(shot + MOVE_SPEED); }
};

// ---- starts ------------------------------------------------------------------------------

struct StartCase {
    uint32_t row;
    // The start takes its place from the parent plus the offsets in the parameter, and its heading
    // from the aim byte. Otherwise it uses the position and heading already in its own record.
    bool from_parent;
    uint16_t spawner_speed;  // +96 as the spawner leaves it
    uint16_t speed;          // speed the velocity is scaled by
    // False where the scaled speed is not written back: 0x0D9D9E flies at 45 while its speed word
    // stays at the spawner's 40.
    bool speed_stored;
    // The start moves the shot out along its heading by the distance word times the launch table
    // entry before it flies.
    bool distance;
    bool scroll_x;
    const ShotRec* rec;
    // The start loads one frame entry and leaves the behaviour pointer and timer as it found them.
    bool single_frame;
    uint8_t coll_flags;
    uint32_t next;
};

// Each start gets a record filled with junk, so a field that it should clear or load but misses
// keeps a visible wrong value. The speeds follow from rank word 8: 8 + 13 = 21 for most rank-based
// kinds and 8 + 15 = 23 for 0x0DB074.
TEST_F(StraightShot, EveryStartPlacesAimsAndDrawsItsShot) {
    // Rank index 6: the rank speed word is 8. ram_rng3_seed 0x1234 steps to
    // 0x5B05, whose random byte 0x5B gives the falling shot speed 28 + 3.
    const StartCase cases[] = {
        {0x0D901A, true, 0, 21, true, false, false, &REC_SHOT, false, 0, 0x0D9116},
        {0x0D9056, true, 0, 21, true, false, true, &REC_SHOT, false, 0, 0x0D92B4},
        {0x0D9092, false, 0, 21, true, true, false, &REC_SHOT, false, 0, 0x0D9116},
        {0x0D9224, false, 0, 21, true, true, true, &REC_SHOT, false, 0, 0x0D92B4},
        {0x0D9C88, false, 40, 40, false, false, false, &FRAME_SINGLE, true, 0, 0x0D9CE8},
        {0x0D9D9E, false, 40, 45, false, false, false, &REC_TARGET, false, 0x04, 0x0D9E06},
        {0x0DB074, false, 0, 23, true, true, false, &REC_RANK15, false, 0, 0x0D9FC8},
        {0x0DBC1A, false, 0, 31, true, true, true, &LIST_FALLING, false, 0, 0x0DBCAE},
    };
    for (const StartCase& k : cases) {
        SCOPED_TRACE(hex(k.row));
        set_rank_index(6);
        // Set again for each case, because the falling start steps the seed and the last check of
        // the loop compares against this value.
        hm.put16(RAM_RNG3_SEED, 0x1234);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_obj(hm, 3, 1, GameObj().x(0x00404321).y(0x00608765));
        // Offsets -3, +5 and aim byte 0x40 for the parent-placed kinds; launch
        // distance 3 in word +16 for the kinds that take one.
        put_obj(hm, SHOT_GROUP, SHOT_SLOT,
                GameObj().handler(k.row).parent(parent).param(0xFD054099).frame(0x00030000)
                    .x(0x00501357).y(0x00702468).flip(0xAA).colour(0xBB).angle(0x1234).player_index(0x56)
                    .hit_by(0x77).coll_flags(0x66).base_colour(0x99).timer(0x43F1).hp(0x12345678)
                    .behaviour(0xDEADBEEF).behaviour_timer(0xCAFE));
        // The parent-placed kinds must replace this 30 with 270 from their aim byte; the others
        // must keep it.
        hm.put16(shot + MOVE_HEADING, 30);
        hm.put16(shot + MOVE_SPEED, k.spawner_speed);

        const RowResult r = call_obj(k.row);
        ASSERT_TRUE(r.done());
        // The allowed writes are the shot's record, the sprite pointer, the random seed and one
        // 16-byte sprite entry. The seed is allowed for every kind here; the check at the end of
        // the loop tells which kind really steps it.
        EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}, {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3},
                                    {RAM_RNG3_SEED, RAM_RNG3_SEED + 1}, {SPRITE_START, SPRITE_START + 15}}));
        const GameObj o = rec();
        const uint32_t h = k.from_parent ? 270 : 30;
        EXPECT_EQ(heading(), h);
        EXPECT_EQ(speed(), k.speed_stored ? k.speed : k.spawner_speed);
        int32_t x, y;
        if (k.from_parent) {
            // Positions are 16.16 fixed point, and the offset moves whole pixels only, so the
            // parent's fraction survives: 0x00404321 less 3 pixels is 0x003D4321.
            x = 0x00404321 + (-3 << 16);
            y = 0x00608765 + (5 << 16);
        } else {
            // At heading 30 the launch entry is 0x11E1E, so distance 3 adds 0x35A5A and 0x00501357
            // becomes 0x00536DB1.
            x = 0x00501357 + (k.distance ? int32_t(3 * launch_x(h)) : 0);
            y = 0x00702468 + (k.distance ? int32_t(3 * launch_y(h)) : 0);
        }
        // The stored position is a corner 8 pixels left of and above the launch point. The first
        // frame's vertical scroll is already taken off for every kind, the horizontal scroll only
        // for some.
        x -= 8 << 16;
        y -= int32_t(8 << 16) + int32_t(SCROLL_Y);
        if (k.scroll_x) x -= int32_t(SCROLL_X);
        EXPECT_EQ(o.x(), x);
        EXPECT_EQ(o.y(), y);
        EXPECT_EQ(o.pos_x(), x);
        EXPECT_EQ(o.pos_y(), y);
        // These fields hold the velocity per frame here, whatever their names say. Speed 21 at
        // heading 30 gives 21 * 0x7C5A = 0xA3362, a little over 10 pixels.
        EXPECT_EQ(uint32_t(o.world_x()), k.speed * velocity_x(h));
        EXPECT_EQ(uint32_t(o.world_y()), k.speed * velocity_y(h));
        // Hit points and attack go into the high word, so a record value of 3 becomes 0x00030000
        // and the low word is a fraction.
        EXPECT_EQ(o.hp(), int32_t(k.rec->hp) << 16);
        EXPECT_EQ(o.attack(), int32_t(k.rec->attack) << 16);
        EXPECT_EQ(o.get<uint32_t>(44), k.rec->box_x);
        EXPECT_EQ(o.get<uint32_t>(48), k.rec->box_y);
        EXPECT_EQ(o.coll_flags(), k.coll_flags);
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.timer_byte(), 0);
        EXPECT_EQ(o.angle(), 0);
        EXPECT_EQ(o.get<uint16_t>(34), 0);
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.flags(), OBJ_OFFSCREEN_CHECK);  // the timer word was cleared first
        EXPECT_EQ(o.flip(), uint8_t(k.rec->attr));
        EXPECT_EQ(o.frame(), k.rec->frame);
        EXPECT_EQ(o.fire_point(), k.rec->fire);
        EXPECT_EQ(o.behaviour(), k.single_frame ? 0xDEADBEEF : k.rec->sprite);
        EXPECT_EQ(o.behaviour_timer(), k.single_frame ? 0xCAFE : 2);
        EXPECT_EQ(o.handler(), k.next);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), k.row == 0x0DBC1A ? 0x5B05 : 0x1234);
    }
}

// The expected values fit (256 - aim) modulo 256, times 360 / 256, rounded down. Aim 1 gives 255 *
// 360 / 256 = 358.6, so 358; aim 255 gives 1.4, so 1. Aim 0 must give 0 and not 360.
TEST_F(StraightShot, AimByteTurnsIntoDegrees) {
    const std::pair<uint8_t, uint16_t> aims[] = {{0, 0}, {64, 270}, {1, 358}, {128, 180}, {255, 1}};
    for (const auto& [aim, degrees] : aims) {
        SCOPED_TRACE(int(aim));
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_obj(hm, 3, 1, GameObj());
        put_obj(hm, SHOT_GROUP, SHOT_SLOT, GameObj().parent(parent).param(uint32_t(aim) << 8));
        ASSERT_TRUE(call_obj(0x0D901A).done());
        EXPECT_EQ(heading(), degrees);
        // The rank byte is not set in this test, so index 0 gives rank word 2, and 2 + 13 is 15.
        EXPECT_EQ(uint32_t(rec().world_x()), 15u * velocity_x(degrees));
    }
}

struct DeclineCase {
    uint32_t row;
    uint16_t rank_word;
    uint16_t distance;
    uint16_t spawner_speed;
    bool declines;
};

// A start declines when a speed or launch distance that it checks is above 50; 50 itself still
// runs. Both compare as unsigned, so 0xFFFF is too large and not -1. A kind ignores limits that
// are not its own: 0x0D9092 accepts speed 53 and distance 999, and 0x0DBC1A ignores the rank word.
TEST_F(StraightShot, StartsDeclineOnlyForTheirOwnLimits) {
    // Speeds: rank word + 13 (+ 15 for 0x0DB074), +96 (+ 5 for 0x0D9D9E).
    const DeclineCase cases[] = {
        {0x0D901A, 40, 0, 0, true},  {0x0D9056, 40, 0, 0, true},    {0x0D9092, 40, 999, 0, false},
        {0x0D901A, 37, 0, 0, false}, {0x0D9224, 8, 51, 0, true},    {0x0D9224, 8, 50, 0, false},
        {0x0D9224, 40, 0, 0, true},  {0x0D9C88, 0, 99, 51, true},   {0x0D9C88, 0, 99, 50, false},
        {0x0D9D9E, 0, 0, 46, true},  {0x0D9D9E, 0, 0, 45, false},   {0x0DB074, 8, 51, 0, true},
        {0x0DB074, 36, 0, 0, true},  {0x0DB074, 35, 50, 0, false},  {0x0DBC1A, 40, 50, 0, false},
        {0x0DBC1A, 0, 51, 0, true},  {0x0DBC1A, 0, 0xFFFF, 0, true}, {0x0D9224, 0xFFF0, 0, 0, true},
        {0x0D9C88, 0, 0, 0xFFFF, true}, {0x0D9D9E, 0, 0, 0xFFFE, false},  // speeds are 16-bit: 0xFFFE + 5 is 3
    };
    for (const DeclineCase& k : cases) {
        SCOPED_TRACE(hex(k.row) + " rank word " + std::to_string(k.rank_word) + " distance " +
                     std::to_string(k.distance));
        // Replaces the word that rank index 6 selects; table entries are two bytes each.
        hm.poke_rom16(ROM_RANK_SPEED + 2 * 6, k.rank_word);
        set_rank_index(6);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_obj(hm, 3, 1, GameObj());
        // The distance is the high word of the frame field, which is the record's word +16.
        put_obj(hm, SHOT_GROUP, SHOT_SLOT, GameObj().handler(k.row).parent(parent).frame(uint32_t(k.distance) << 16));
        hm.put16(shot + MOVE_SPEED, k.spawner_speed);
        const RowResult r = call_obj(k.row);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            EXPECT_TRUE(r.done());
        }
    }
    // A rank byte with its top bit picks a word from the table's upper half.
    for (const auto& [word, declines] : {std::pair<uint16_t, bool>{38, true}, {37, false}}) {
        SCOPED_TRACE(word);
        hm.poke_rom16(ROM_RANK_SPEED + 2 * 30, word);
        // 0xF5 is 245, and 245 / 8 is 30. Taken as a signed byte it would be negative and index in
        // front of the table.
        hm.put8(RAM_RANK_BYTE, 0xF5);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_obj(hm, 3, 1, GameObj());
        put_obj(hm, SHOT_GROUP, SHOT_SLOT, GameObj().handler(0x0D901A).parent(parent));
        const RowResult r = call_obj(0x0D901A);
        if (declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            ASSERT_TRUE(r.done());
            EXPECT_EQ(speed(), 50);
        }
    }
}

// Calls the function directly with a distance of 51, one over the limit. It must return -1 with
// nothing written: had the seed been stepped before declining, whatever then runs the frame in its
// place would draw a different number.
TEST_F(StraightShot, TheFallingShotDecidesItsDistanceBeforeItsRandomDraw) {
    hm.put16(RAM_RNG3_SEED, 0x1234);
    put_obj(hm, SHOT_GROUP, SHOT_SLOT, GameObj().frame(51u << 16));
    const RowResult r = capture([&] { EXPECT_EQ(Obj_DBC1A_Tick(&ctx, shot), -1); });
    EXPECT_TRUE(r.ram.empty());
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x1234);
}

// ---- flights -----------------------------------------------------------------------------

struct FlightCase {
    uint32_t row;
    bool scroll_x;
    uint32_t impact;
    bool animated;
    // The flight also enters the shot in the target list, besides the hazard list that all flights
    // use.
    bool target;
    // The flight adds 14000 to the vertical velocity each frame, about 0.21 pixels.
    bool falling;
};

// The terrain test picks entries 0 and 5 by position, so keep the order or change it there too.
constexpr FlightCase FLIGHTS[] = {
    {0x0D9116, false, IMPACT_SMALL, true, false, false},    {0x0D9FC8, false, IMPACT_SMALL, true, false, false},
    {0x0D92B4, true, IMPACT_SCROLLED, true, false, false},  {0x0D9CE8, false, IMPACT_SMALL, false, false, false},
    {0x0D9E06, false, IMPACT_TARGET, true, true, false},    {0x0DBCAE, true, IMPACT_SCROLLED, true, false, true},
};

class StraightFlight : public StraightShot {
protected:
    // A shot at (100, 80) moving by (+2.5, -1.25) a frame, one frame before
    // its behaviour entry (the first of REC_SHOT's list) runs out; its hit
    // points are a fraction above 0, which still flies.
    void put_flying(uint32_t row) {
        // The drawn corner starts at (16, 16), far from the flying position, so a test can tell
        // whether a flight got as far as copying one to the other. Frame 9 belongs to no list, so
        // it stays only if the behaviour was not stepped.
        put_obj(hm, SHOT_GROUP, SHOT_SLOT,
                GameObj().handler(row).x(0x00100000).y(0x00100000).pos_x(0x00640000).pos_y(0x00500000)
                    .world_x(0x00028000).world_y(int32_t(0xFFFEC000)).hp(0x00008000).colour(0x11)
                    .flags(OBJ_OFFSCREEN_CHECK).behaviour(REC_SHOT.sprite).behaviour_timer(1).frame(frame_rec(9)));
        // List entries are 12 bytes long, so this is the one the step moves on to when the timer
        // runs out.
        entry(REC_SHOT.sprite + 12, 5, 0x0707, frame_rec(7), 0xF7000007);
    }
    void set_terrain(uint16_t px, uint16_t py) {
        // The map has one bit per 8-pixel cell, 640 cells to a row, highest bit first. Pixel (110,
        // 86) is cell 13 of row 10, index 6413, which is bit 0x04 of byte 801. The write replaces
        // the whole byte, so the seven neighbouring cells are cleared.
        const uint32_t index = (py >> 3) * 640 + (px >> 3);
        hm.put8(COLL_TERRAIN_BITS + index / 8, uint8_t(0x80 >> (index % 8)));
    }
};

// One ordinary frame with nothing in the way: the shot moves, steps its list if it has one,
// registers for collision and draws a single sprite. The lists and the sprite pointer are reset
// per flight so that each result stands alone.
TEST_F(StraightFlight, EachFlightMovesStepsRegistersAndDraws) {
    for (const FlightCase& k : FLIGHTS) {
        SCOPED_TRACE(hex(k.row));
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_flying(k.row);
        const RowResult r = call_obj(k.row);
        ASSERT_TRUE(r.done());
        const GameObj o = rec();
        const int32_t x = 0x00640000 + 0x00028000 - (k.scroll_x ? int32_t(SCROLL_X) : 0);
        const int32_t y = 0x00500000 - 0x00014000 - int32_t(SCROLL_Y);
        EXPECT_EQ(o.pos_x(), x);
        EXPECT_EQ(o.pos_y(), y);
        EXPECT_EQ(o.x(), x);
        EXPECT_EQ(o.y(), y);
        EXPECT_EQ(o.handler(), k.row);
        EXPECT_EQ(o.behaviour(), k.animated ? REC_SHOT.sprite + 12 : REC_SHOT.sprite);
        EXPECT_EQ(o.frame(), k.animated ? frame_rec(7) : frame_rec(9));
        // The falling shot's colour byte +107 is the last byte of the fire point
        // its step has just loaded.
        EXPECT_EQ(o.colour(), k.falling ? 0x07 : 0x11);
        // The position above moved by the old -1.25, so the falling shot gains speed only after
        // its move; the new velocity counts from the next frame.
        EXPECT_EQ(uint32_t(o.world_y()), 0xFFFEC000u + (k.falling ? 14000u : 0u));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{shot});
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), k.target ? std::vector<uint32_t>{shot} : std::vector<uint32_t>{});
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16);
    }
}

// Zero, the most negative value and the stage-end flag must each end the shot before it moves or
// draws. The flag case keeps the hit points above zero, so only the flag can be the cause.
TEST_F(StraightFlight, ShotDownLeavesTheFlightsImpactAndDies) {
    for (const FlightCase& k : FLIGHTS) {
        struct Down {
            const char* what;
            uint32_t hp;
            bool stage_end;
        };
        for (const Down& d : {Down{" shot down", 0, false}, Down{" hit points at their lowest", 0x80000000, false},
                              Down{" stage end", 0x00008000, true}}) {
            SCOPED_TRACE(hex(k.row) + d.what);
            // Clears out the impact of the round before; otherwise the next one would not land in
            // slot 1.
            pool_all_free(hm);
            put_obj(hm, 9, 0, GameObj());  // the impact takes the next free record
            put_flying(k.row);
            hm.put32(shot + OBJ_HP, d.hp);
            if (d.stage_end) hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
            const RowResult r = call_obj(k.row);
            // Cleared before the checks, or the following cases would die from the flag and not
            // from their hit points.
            hm.put8(RAM_GAME_FLAGS, 0);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(rec().handler(), OBJ_DYING1);
            const GameObj impact = GameObj::at(hm, obj_addr(9, 1));
            EXPECT_FALSE(obj_is_free(hm, 9, 1));
            EXPECT_EQ(impact.handler(), k.impact);
            EXPECT_EQ(impact.parent(), shot);
            EXPECT_EQ(impact.param(), 0u);
            EXPECT_EQ(rec().pos_x(), 0x00640000);  // no motion
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);
        }
        // With group 9 full the impact goes on into group 10.
        SCOPED_TRACE(hex(k.row) + " group 9 full");
        pool_all_free(hm);
        // This marks the shot's own slot as taken too; put_flying then writes the shot over it.
        fill_group(hm, 9);
        put_flying(k.row);
        hm.put32(shot + OBJ_HP, 0);
        ASSERT_TRUE(call_obj(k.row).done());
        EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).handler(), k.impact);
        EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).parent(), shot);
    }
}

// With groups 9 and 10 both full no impact can be placed. The shot must still change its handler,
// the first long of its record, and write nothing else.
TEST_F(StraightFlight, AFullPoolStillLetsTheShotDie) {
    for (uint32_t g : {9u, 10u})
        for (uint32_t j = 0; j < 32; j++) obj_set_free(hm, g, j, false);
    put_flying(0x0D9116);
    hm.put32(shot + OBJ_HP, 0xFFFF0000);
    const RowResult r = call_obj(0x0D9116);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_TRUE(writes_only(r, {{shot, shot + 3}}));
}

// Hit points are 0 throughout, so a shot that reached the shot-down test first would leave an
// impact. The corner plus 10 must lie from 0 to 294: -10 and 284 are taken by the vortex, while
// 285 gives 295 and the shot dies the ordinary way.
TEST_F(StraightFlight, TheVortexComesBeforeTheShotDownTest) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);  // the shot is inside it at once
    // Pixel x 284 is the last on screen for the vortex (284 + 10 = 294).
    for (const int16_t px : {int16_t(284), int16_t(-10)}) {
        SCOPED_TRACE(px);
        put_flying(0x0D9116);
        // Writes the high word of the drawn position, which holds the whole pixels.
        hm.put16(shot + OBJ_X, uint16_t(px));
        hm.put32(shot + OBJ_HP, 0);
        const RowResult r = call_obj(0x0D9116);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX_END);
        EXPECT_TRUE(obj_is_free(hm, 9, 0));  // no impact sprite
    }
    put_flying(0x0D9116);
    hm.put16(shot + OBJ_X, 285);
    hm.put32(shot + OBJ_HP, 0);
    ASSERT_TRUE(call_obj(0x0D9116).done());
    EXPECT_EQ(rec().handler(), OBJ_DYING1);
    EXPECT_EQ(GameObj::at(hm, obj_addr(9, 0)).handler(), IMPACT_SMALL);
}

TEST_F(StraightFlight, LeavingTheScreenEndsWithoutAnImpact) {
    for (const FlightCase& k : FLIGHTS) {
        SCOPED_TRACE(hex(k.row));
        put_flying(k.row);
        hm.put32(shot + OBJ_POS_X, 0x017F0000);  // 383 + 2.5 passes the right edge
        const RowResult r = call_obj(k.row);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), OBJ_DYING1);
        // The edge test comes after the move but before the new position is copied to the drawn
        // corner, so the old corner stays.
        EXPECT_EQ(rec().x(), 0x00100000);
        EXPECT_TRUE(obj_is_free(hm, 9, 0));
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);
    }
}

TEST_F(StraightFlight, TerrainEndsTheShotAndOnlyTheFallingOneKeepsItsOldCorner) {
    // The shot moves to pixel (102, 78 - 1); its probe point is 8 further.
    for (const FlightCase& k : {FLIGHTS[0], FLIGHTS[5]}) {
        SCOPED_TRACE(hex(k.row));
        // Without scroll the shot ends its move at (102.5, 78.75), which keeps the probe inside
        // the one solid cell.
        hm.put32(RAM_SCROLL_VEL, 0);
        hm.put32(RAM_SCROLL_VEL_Y, 0);
        set_terrain(102 + 8, 78 + 8);
        put_flying(k.row);
        const RowResult r = call_obj(k.row);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), OBJ_DYING1);
        EXPECT_EQ(rec().pos_x(), 0x00668000);
        // Both flights store the new flying position. The falling one tests the terrain before
        // copying it to the drawn corner, the other one after.
        EXPECT_EQ(rec().x(), k.falling ? 0x00100000 : 0x00668000);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START);
        // A shot that hits terrain ends before it is registered, so it can no longer hurt anything
        // on that frame.
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
}

// Checks that the eight starts and six flights are all in the program table, with the expected
// subsystem, kind and description.
TEST(StraightShotRows, FourteenObjectRowsOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    const uint32_t rows[] = {0x0D901A, 0x0D9056, 0x0D9092, 0x0D9116, 0x0D9224, 0x0D92B4, 0x0D9C88,
                             0x0D9CE8, 0x0D9D9E, 0x0D9E06, 0x0D9FC8, 0x0DB074, 0x0DBC1A, 0x0DBCAE};
    for (uint32_t addr : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        // Must stop the test here, since the checks below use the iterator.
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The subsystem numbers are a separate array in the same order as the rows, so the row's
        // position is the index.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u) << hex(addr);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(addr);
        EXPECT_EQ(std::string(it->desc), "Obj " + hex(addr)) << hex(addr);
    }
}

}  // namespace
