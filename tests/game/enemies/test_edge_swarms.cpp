// The right-edge swarms through their rows: the spawner's releases, kinds
// and aim by the second generator's draws, the kind-A flyer's start, flight
// and ends, the kind-B flyer splitting on every way it ends, and the second
// swarm with its interval from the item byte.
#include <string>
#include <utility>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/enemies/stage_enemies_3/obj_100BDE.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

// These addresses serve as handler values: the same number goes into an object's handler field and
// into run_obj, which runs that row on the object. The exceptions are SLOW_RECORD, the mover
// record behind the second swarm's hit points, and SLOW_FRAMES, a table of 16 longword pointers to
// frame records.
constexpr uint32_t SPAWNER = 0x100BDE;
constexpr uint32_t SLOW_SPAWNER = 0x101A6C, SLOW_START = 0x101B20;
constexpr uint32_t SLOW_RECORD = 0x101D40, SLOW_FRAMES = 0x101D78;
// Either state counts as being pulled in, so pulled_in() accepts both and the tests do not depend
// on which one the flyer has reached after a single run.
constexpr uint32_t VORTEX_STATES[] = {COLL_STATE_VORTEX, COLL_STATE_VORTEX_END};

// Bases for the ROM data the fixture writes itself. The spacing keeps the areas apart: 16 frames
// of 8 bytes end at +0x80, 8 lists of 0x20 at +0x100, and the 16 ten-byte frame records end at
// +0xA0, below the size tables that start at RECORDS + 0x100.
constexpr uint32_t FRAMES = 0x0E0000, LISTS = 0x0E2000, SIZES = 0x0E3000, RECORDS = 0x0E4000;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x400 + i); }
constexpr uint32_t list(uint32_t i) { return LISTS + 0x20 * i; }
// Size record i: zoom word, box, explosion offsets, all naming i.
constexpr uint32_t size_at(uint32_t i) { return SIZES + 0x10 * i; }
constexpr int16_t size_dx(uint32_t i) { return int16_t(3 + i); }
// The sign alternates, giving 6, -6, 8, -8, 10, -10, 12, -12 for records 0 to 7. Every record
// therefore has its own value, and the odd ones show whether the 16-bit offset is sign-extended
// when it is added to a position.
constexpr int16_t size_dy(uint32_t i) { return int16_t(i % 2 ? -5 - int(i) : 6 + int(i)); }

// Each test places an object in a pool slot, runs its row for one frame and reads the records back
// from RAM. The tables built here carry values that name their own index, so a result shows which
// entry was picked. Where a row draws random numbers, the test repeats the draws with byte_draw on
// a local seed, then compares that seed with RAM_RNG3_SEED, which also catches one draw too many
// or too few.
class EdgeSwarms : public GroundTest {
protected:
    EdgeSwarms() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), tile(i));
        put_sound_commands(hm, {SOUND_HOLD, SOUND_HOLD + SOUND_ALT_SHIFT});
        // Each flyer type gets different hit points, 2, 3 and 4, so the start tests can tell which
        // mover record was loaded from the hp alone.
        put_mover(hm, SWARM_KIND_A_RECORD, {.hp = 2, .attack = 1});
        put_mover(hm, SWARM_KIND_B_RECORD, {.hp = 3, .attack = 1});
        put_mover(hm, SLOW_RECORD, {.hp = 4, .attack = 1});
        for (uint32_t i = 0; i < 8; i++) {
            put_behaviour(hm, list(i), {{4, uint16_t(0x10 + i), frame(i), 0}, {4, uint16_t(0x20 + i), frame(i + 8), 0}}, 0);
            hm.poke_rom32(SWARM_KIND_A_LISTS + 4 * i, list(i));
            // Kind B's table holds the same lists in reverse order. A draw of 2 gives list(2) for
            // kind A but list(5) for kind B, and since i never equals 7 - i, reading the wrong
            // kind's table always shows.
            hm.poke_rom32(SWARM_KIND_B_LISTS + 4 * i, list(7 - i));
        }
        for (uint32_t i = 0; i < 8; i++) {
            hm.poke_rom16(size_at(i), uint16_t(0x8000 | i));
            // The four box words start at offset 2 and are signed: record 0 holds -4, -2, 0, 2 and
            // record 3 holds -1, 1, 3, 5. With the zoom word before them and the two offsets
            // after, a record uses 14 of its 16 bytes.
            for (uint32_t k = 0; k < 4; k++) hm.poke_rom16(size_at(i) + 2 + 2 * k, uint16_t(int16_t(k * 2 + i) - 4));
            hm.poke_rom16(size_at(i) + 10, uint16_t(size_dx(i)));
            hm.poke_rom16(size_at(i) + 12, uint16_t(size_dy(i)));
        }
        // Kind A can reach only records 0 to 3. The second swarm's tables below use 4 to 7, so a
        // flyer that takes its size from the other swarm's table gets a zoom word outside its own
        // range.
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(SWARM_KIND_A_SIZES + 4 * i, size_at(i));
        // The second swarm's frames: frame record n names frame n and its four sizes 4..7 turned by n.
        for (uint32_t n = 0; n < 16; n++) {
            // A frame record is ten bytes: a word, the pointer to the frame, then the pointer to
            // that frame's own four size pointers. Because those are turned by n, draw k means a
            // different size for neighbouring frames: k = 0 gives record 4 for frame 0 but record
            // 5 for frame 1.
            const uint32_t rec = RECORDS + 10 * n, sizes = RECORDS + 0x100 + 0x10 * n;
            hm.poke_rom16(rec, uint16_t(0x0030 + n));
            hm.poke_rom32(rec + 2, frame(n));
            hm.poke_rom32(rec + 6, sizes);
            for (uint32_t k = 0; k < 4; k++) hm.poke_rom32(sizes + 4 * k, size_at(4 + (k + n) % 4));
            hm.poke_rom32(SLOW_FRAMES + 4 * n, rec);
        }
        // Half a pixel a frame. Flyers subtract it from their own vertical step, so a step of +1
        // from y = 90 ends at 90.5.
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
        hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);  // the x scroll, which no flyer takes
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // This writes the whole flags byte, so turning clear-all off also clears the other bits. The
    // cases in a loop share RAM, which is why each one has to set or reset the switch itself.
    void clear_all(bool on) { hm.put8(RAM_GAME_FLAGS, on ? 0x20 : 0); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
    bool pulled_in(uint32_t o) const { return hm.ram32(o) == VORTEX_STATES[0] || hm.ram32(o) == VORTEX_STATES[1]; }
    // A flyer in flight at world (x, y), drawn there, moving (-2, +1) a frame.
    GameObj flyer(uint32_t state, int16_t x, int16_t y, int32_t hp = fix(2)) const {
        return GameObj{}.handler(state).hp(hp).pos_x(fix(x)).pos_y(fix(y)).x(fix(x)).y(fix(y)).move_rem_x(-0x20000)
            .move_rem_y(0x10000).flags(0x10).base_colour(0x21).colour(0x40).frame(frame(3)).behaviour(list(3))
            .behaviour_timer(2).param(uint32_t(uint16_t(size_dx(2))) << 16 | uint16_t(size_dy(2))).heading(0x00C80000)
            .move_speed(0x00190000).item(4);
    }
};

// ---- the first spawner ---------------------------------------------------------------------------

TEST_F(EdgeSwarms, TheSpawnerReleasesEveryTenFramesAKindByItsDrawAndTheRank) {
    // One run of the spawner per case. The countdown drops first and a release happens when it
    // reaches 0, after which it restarts at 10; the count drops by one with each release, whether
    // or not a slot was found. A cleared or empty spawner ends with its countdown still at 1, so
    // those checks come before the countdown.
    struct Case {
        const char* what;
        // last_kind settles the final release without a draw: 0 gives kind A and 1 gives kind B.
        // The two cases for it use seeds whose draw would have chosen the opposite kind.
        uint8_t count, countdown, last_kind, rank;
        uint16_t seed;
        bool clear;
        int full;  // groups full from group 5 on
        int kind;  // 0 A, 1 B, -1 none
        uint8_t count_after, countdown_after;
        bool ends;
    };
    // Seed 0x2000 draws 0xA0 (160), seed 0x2200 draws 0xAA (170), 0x2300 0xAF (175).
    const Case cases[] = {
        {"waiting", 5, 2, 0, 0, 0x2000, false, 0, -1, 5, 1, false},
        {"a draw of 160: kind A", 5, 1, 1, 0, 0x2000, false, 0, 0, 4, 10, false},
        {"170 is still kind A", 5, 1, 1, 0, 0x2200, false, 0, 0, 4, 10, false},
        // Seed 0x5333 draws 160 with the product's bit 16 set in the high word.
        {"160 above 16 bits is still kind A", 5, 1, 1, 0, 0x5333, false, 0, 0, 4, 10, false},
        {"175: kind B", 5, 1, 0, 0, 0x2300, false, 0, 1, 4, 10, false},
        {"160 + rank 44 / 4: kind B", 5, 1, 0, 44, 0x2000, false, 0, 1, 4, 10, false},
        {"160 + rank 43 / 4: kind A", 5, 1, 0, 43, 0x2000, false, 0, 0, 4, 10, false},
        {"the last of type 155", 1, 1, 0, 0, 0x2300, false, 0, 0, 0, 10, false},
        {"the last of type 156", 1, 1, 1, 0, 0x2000, false, 0, 1, 0, 10, false},
        {"group 5 full: the flyer goes to group 6", 5, 1, 0, 0, 0x2000, false, 1, 0, 4, 10, false},
        // Its draws after the kind's have the bit above each mask set: 0x8C, 0xC0, 0xC1, 0xC5, 0xDB.
        {"every draw wider than its mask", 5, 1, 0, 0, 0x05A2, false, 0, 0, 4, 10, false},
        {"no room: that flyer is lost", 5, 1, 0, 0, 0x2000, false, 2, -1, 4, 10, false},
        {"cleared", 5, 1, 0, 0, 0x2000, true, 0, -1, 5, 1, true},
        {"all released", 0, 1, 0, 0, 0x2000, false, 0, -1, 0, 1, true},
    };
    constexpr uint32_t SP = obj_addr(7, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full >= 1) fill_group(5);
        if (k.full == 2) fill_group(6);
        clear_all(k.clear);
        hm.put8(RAM_RANK_BYTE, k.rank);
        hm.put16(RAM_RNG3_SEED, k.seed);
        put_obj(hm, 7, 0, GameObj{}.handler(SPAWNER).counter(k.count).aux(k.countdown).timer_byte(k.last_kind).item(6));
        ASSERT_TRUE(run_obj(SPAWNER, SP).done());
        const GameObj s = at(SP);
        // The run that releases the last flyer leaves the spawner alive with a count of 0. It ends
        // on its next run, which is the "all released" case.
        EXPECT_EQ(s.handler(), k.ends ? OBJ_DYING1 : SPAWNER);
        EXPECT_EQ(s.counter(), k.count_after);
        EXPECT_EQ(s.aux(), k.countdown_after);
        const uint32_t group = k.full == 1 ? 6 : 5;
        const std::vector<uint32_t> a = k.full == 2 ? std::vector<uint32_t>{} : live(group, SWARM_STATE_KIND_A_START);
        const std::vector<uint32_t> b = k.full == 2 ? std::vector<uint32_t>{} : live(group, SWARM_STATE_KIND_B_START);
        ASSERT_EQ(a.size(), k.kind == 0 ? 1u : 0u);
        ASSERT_EQ(b.size(), k.kind == 1 ? 1u : 0u);
        if (k.kind < 0) continue;
        const uint32_t f = k.kind == 0 ? a[0] : b[0];
        // The kind's draw, unless it was the last; then y, aim and speed.
        uint16_t seed = k.seed;
        // The last release skips the kind's draw, so it uses five draws where the others use six.
        // Without this condition the local seed would be one step ahead and every later
        // expectation would be off.
        if (k.count_after != 0) byte_draw(seed);
        // Two masked draws are added to 29, so the start height lies between 29 and 219. The aim
        // height below has the same range, and the speed falls between 23 and 30, within the limit
        // of 50 that kind A's start accepts.
        const int16_t y = int16_t(29 + (byte_draw(seed) & 127) + (byte_draw(seed) & 63));
        const int16_t aim = int16_t(29 + (byte_draw(seed) & 127) + (byte_draw(seed) & 63));
        const uint16_t speed = uint16_t(23 + (byte_draw(seed) & 7));
        const GameObj g = at(f);
        EXPECT_EQ(g.param(), 0u) << "spawned with argument 0";
        EXPECT_EQ(g.pixel_x(), 320);
        EXPECT_EQ(g.pixel_y(), y);
        // The angle is taken from start minus target: 320 across and y - aim down, which puts the
        // target on the x = 0 edge at height aim. Offset 88 is read as the heading in whole
        // degrees and offset 96 as the speed.
        EXPECT_EQ(hm.ram16(f + 88), Angle360(&ctx, 320, int16_t(y - aim)));
        EXPECT_EQ(hm.ram16(f + 96), speed);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
        EXPECT_EQ(g.item(), k.count_after == 0 ? 6 : 0) << "only the last carries the item";
        EXPECT_EQ(g.parent(), SP);
    }
}

// ---- kind A -------------------------------------------------------------------------------------

TEST_F(EdgeSwarms, AKindAFlyerStartsWithARandomListAndSizeOrDeclinesAboveSpeed50) {
    // The speed word is unsigned: 0x8000 is far above 50. Seed 0x01C3 draws
    // 0x08 and 0x2C, each with the bit above its mask set.
    for (const auto& [speed, first_seed] : {std::pair<uint16_t, uint16_t>{50, 0x0100}, {0, 0x0100}, {51, 0x0100},
                                            {0x8000, 0x0100}, {30, 0x01C3}}) {
        SCOPED_TRACE(std::to_string(speed) + " " + hex(first_seed));
        pool_all_free(hm);
        hm.put16(RAM_RNG3_SEED, first_seed);
        // The record starts with values that must not simply survive: coll_flags 0x0B has to be
        // replaced, while the quarter pixel in y (0x4000) has to be kept. Heading and speed sit in
        // the high words, so 0x01040000 means 260 degrees.
        const uint32_t o = put_obj(hm, 5, 2, GameObj{}.handler(SWARM_STATE_KIND_A_START).x(fix(320)).y(fix(100) | 0x4000).item(3)
                                                 .coll_flags(0x0B).heading(0x01040000).move_speed(int32_t(uint32_t(speed) << 16)));
        const RowResult r = run_obj(SWARM_STATE_KIND_A_START, o);
        if (speed > 50) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        uint16_t seed = first_seed;
        // The order matters: the first draw picks the behaviour list and the second the size.
        // Swapping them would use the same number of draws and still leave the seed right, so only
        // the list and size checks would notice.
        const uint32_t l = byte_draw(seed) & 7, sz = byte_draw(seed) & 3;
        const GameObj g = at(o);
        EXPECT_EQ(g.handler(), SWARM_STATE_KIND_A);
        EXPECT_EQ(g.hp(), fix(2));
        EXPECT_EQ(g.behaviour(), list(l));
        EXPECT_EQ(g.colour(), item_colour(3));
        EXPECT_EQ(g.flags() & 0x10, 0x10);
        EXPECT_EQ(g.coll_flags(), 0x04) << "the record's 0x02, bit 1 cleared, bit 2 set";
        EXPECT_EQ(uint32_t(g.move_rem_x()), speed * uint32_t(motion_step_entry(260)));
        // Both axes come from one step table, with y read 90 degrees further on: 260 + 90 = 350.
        // The products are compared as unsigned 32-bit values, so negative steps match bit for bit
        // without signed overflow.
        EXPECT_EQ(uint32_t(g.move_rem_y()), speed * uint32_t(motion_step_entry(350)));
        EXPECT_EQ(hm.ram16(o + 30), 0x8000 | sz);
        for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(hm.ram16(o + 44 + 2 * k), uint16_t(int16_t(k * 2 + sz) - 4)) << k;
        EXPECT_EQ(g.param(), uint32_t(uint16_t(size_dx(sz))) << 16 | uint16_t(size_dy(sz)));
        // The start takes the size's vertical offset off y, and the explosion later adds it back.
        // Size 1 has dy = -6, so a flyer spawned at 100 is moved to 106 and blows up at 100 again.
        EXPECT_EQ(g.y(), (fix(100 - size_dy(sz)) | 0x4000));
        EXPECT_EQ(g.pos_y(), (fix(100 - size_dy(sz)) | 0x4000));
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
    }
}

TEST_F(EdgeSwarms, AKindAFlyerFliesAndEndsShotDownClearedSwallowedOrOffScreen) {
    enum End { FLIES, SHOT, CLEARED, SWALLOWED, OFF_SCREEN };
    struct Case {
        const char* what;
        End how;
        int16_t x;
        // The points expected for player records 0 and 1. A kill pays 100 to the flyer's hit
        // partner, here record 0, while a swallowed flyer pays record 1 even though the hit
        // partner is still set.
        uint32_t hitter, scorer;
        int32_t shot_hp = 0;
        bool group9_full = false;  // the explosion goes to group 10
        bool group10_full = false;  // with group 9 full: no room for it
    };
    const Case cases[] = {
        {"flies", FLIES, 100, 0, 0},
        {"flies on its last 1/65536 of a hit point", FLIES, 100, 0, 0, 1},
        {"shot down", SHOT, 100, 100, 0},
        {"shot down, group 9 full", SHOT, 100, 100, 0, 0, true},
        {"shot down, no room for the explosion", SHOT, 100, 100, 0, 0, true, true},
        {"overkilled", SHOT, 100, 100, 0, -fix(1)},
        {"cleared", CLEARED, 100, 0, 0},
        {"swallowed", SWALLOWED, 284, 0, 100},
        {"off screen", OFF_SCREEN, -63, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // The sprite pointer and both collision lists carry over from the previous case, so they
        // are reset here. Otherwise the counts of drawn sprites and listed objects below would
        // include earlier flyers.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        if (k.group9_full) fill_group(9);
        if (k.group10_full) {
            // The handlers are zeroed after the groups have been filled, and only that first
            // longword is touched. The case relies on the slots staying taken, so that an
            // ATTACK_DEBRIS handler found afterwards could only have been written by this run.
            fill_group(10);
            for (const uint32_t g : {9u, 10u})
                for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(g, s), 0);  // no blast of an earlier case
        }
        clear_all(k.how == CLEARED);
        vortex(k.how == SWALLOWED);
        // The condition reads as (SHOT or a non-zero shot_hp) ? shot_hp : two hit points. A shot
        // case without a value thus runs with 0, and the "last 1/65536" case with the raw value 1,
        // which must still count as alive.
        const uint32_t o = put_obj(hm, 5, 2, flyer(SWARM_STATE_KIND_A, k.x, 90, k.how == SHOT || k.shot_hp ? k.shot_hp : fix(2)).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(run_obj(SWARM_STATE_KIND_A, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(score(0), k.hitter);
        EXPECT_EQ(score(1), k.scorer);
        const std::vector<uint32_t> blasts = live(k.group9_full ? 10 : 9, ATTACK_DEBRIS), items = live(0, OBJ_STATE_ITEM);
        switch (k.how) {
        case FLIES:
            EXPECT_EQ(g.handler(), SWARM_STATE_KIND_A);
            // The flyer's own step takes x from 100 to 98. The fixture also sets an x scroll of
            // two pixels a frame, so a row that subtracted it would end at 96.
            EXPECT_EQ(g.pos_x(), fix(98)) << "no x scroll";
            EXPECT_EQ(g.pos_y(), fix(91) - 0x8000);
            EXPECT_EQ(g.x(), g.pos_x());
            EXPECT_EQ(g.y(), g.pos_y());
            EXPECT_EQ(g.behaviour_timer(), 1);
            EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
            EXPECT_EQ(drawn_sprites(hm).size(), 1u);
            // Hit while lit 0x40, it flashes to 0x42 and the hit is spent.
            EXPECT_EQ(g.colour(), 0x42);
            EXPECT_EQ(g.hit_by(), 0);
            break;
        case SHOT:
        case CLEARED: {
            EXPECT_EQ(g.handler(), OBJ_DYING1);
            if (k.group10_full) {
                EXPECT_TRUE(blasts.empty());
                EXPECT_TRUE(live(9, ATTACK_DEBRIS).empty());
                EXPECT_EQ(items.size(), 1u) << "the item drops all the same";
                break;
            }
            ASSERT_EQ(blasts.size(), 1u);
            const GameObj e = at(blasts[0]);
            EXPECT_EQ(e.param(), 0u) << "spawned with argument 0";
            // The blast stands at (105, 98): the position before this frame's move plus the
            // offsets (5, 8) of size record 2. Had the flyer moved first, x would be 103. Heading
            // 200 and speed 25 are passed on to it unchanged.
            EXPECT_EQ(e.pixel_x(), 100 + size_dx(2));
            EXPECT_EQ(e.pixel_y(), 90 + size_dy(2));
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 200);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 25);
            // The item goes only with a kill, not under clear-all.
            EXPECT_EQ(items.size(), k.how == SHOT ? 1u : 0u);
            break;
        }
        case SWALLOWED:
            EXPECT_TRUE(pulled_in(o)) << hex(g.handler());
            EXPECT_EQ(g.colour(), 0x21);
            EXPECT_TRUE(blasts.empty());
            break;
        case OFF_SCREEN:
            EXPECT_EQ(g.handler(), OBJ_DYING1);
            EXPECT_TRUE(blasts.empty());
            EXPECT_TRUE(items.empty());
            EXPECT_TRUE(drawn_sprites(hm).empty());
            break;
        }
    }
}

// ---- kind B -------------------------------------------------------------------------------------

TEST_F(EdgeSwarms, AKindBFlyerStartsRaisedAndMovesAtAnySpeed) {
    hm.put16(RAM_RNG3_SEED, 0x0300);
    const uint32_t o = put_obj(hm, 5, 2, GameObj{}.handler(SWARM_STATE_KIND_B_START).x(fix(320)).y(fix(100)).item(0).flags(0x20)
                                             .heading(0x00B40000).move_speed(60 << 16));
    hm.put32(o + 80, 0x20202020);  // left over in the record
    ASSERT_TRUE(run_obj(SWARM_STATE_KIND_B_START, o).done());
    uint16_t seed = 0x0300;
    const uint32_t l = byte_draw(seed) & 7;
    const GameObj g = at(o);
    EXPECT_EQ(g.handler(), SWARM_STATE_KIND_B);
    EXPECT_EQ(g.hp(), fix(3));
    EXPECT_EQ(g.pixel_y(), 68);
    EXPECT_EQ(g.pos_y(), fix(68)) << "raised before the record copies the position";
    EXPECT_EQ(g.behaviour(), list(7 - l));
    EXPECT_EQ(g.coll_flags() & 0x06, 0x04);
    EXPECT_EQ(g.flags(), 0x10) << "the record's set-up clears the flags; the off-screen check is added";
    EXPECT_EQ(uint32_t(g.move_rem_x()), 60u * uint32_t(motion_step_entry(180)));
    EXPECT_EQ(uint32_t(g.move_rem_y()), 60u * uint32_t(motion_step_entry(270)));
    EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
}

TEST_F(EdgeSwarms, AKindBFlyerSplitsIntoTwoKindAWhicheverWayItEnds) {
    enum End { SHOT, CLEARED, SWALLOWED, OFF_SCREEN };
    struct Case {
        const char* what;
        End how;
        // The two flyers leave 15 degrees to either side of this heading, wrapped into 0 to 359.
        // From 10 they get 355 and 25, from 350 they get 335 and 5, and from 345 the second is
        // 360, stored as 0.
        uint16_t heading;
        bool alt;
        uint32_t free_slots;  // in groups 5-6 besides the flyer's own; 32: group 6 alone
        uint16_t h1, h2;
        int32_t shot_hp = 0;
    };
    const Case cases[] = {
        {"shot down: no points", SHOT, 100, false, 64, 85, 115},
        {"overkilled", SHOT, 100, false, 64, 85, 115, -fix(1)},
        {"cleared", CLEARED, 10, false, 64, 355, 25},
        {"swallowed", SWALLOWED, 350, true, 64, 335, 5},
        {"off screen", OFF_SCREEN, 15, false, 64, 0, 30},
        {"room for one", SHOT, 345, false, 1, 330, 0},
        {"group 5 full: both in group 6", SHOT, 100, false, 32, 85, 115},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        clear_all(k.how == CLEARED);
        vortex(k.how == SWALLOWED);
        const int16_t x = k.how == OFF_SCREEN ? -63 : 100;
        const uint32_t o = put_obj(hm, 5, 2, flyer(SWARM_STATE_KIND_B, x, 90, k.how == SHOT ? k.shot_hp : fix(2)).hit_by(2)
                                                 .hit_partner(PLAYER_RECS[0]).heading(int32_t(uint32_t(k.heading) << 16)));
        // Group 6 is filled and group 5 gets placeholders everywhere except slot 2, which holds
        // the flyer, and slot 9, the only free one. The dying flyer's slot is not reused in the
        // same run, so exactly one child appears, and it takes the first heading.
        if (k.free_slots == 1) {
            fill_group(6);
            for (uint32_t s = 0; s < 32; s++)
                if (s != 2 && s != 9) put_obj(hm, 5, s, GameObj{}.handler(0x0E0F00));
        }
        if (k.free_slots == 32) fill_group(5);
        const RowResult r = run_obj(SWARM_STATE_KIND_B, o);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        EXPECT_EQ(at(o).colour(), k.how == SWALLOWED ? 0x21 : 0x40) << "the vortex takes its flash off";
        // The sound belongs to the split, so it plays for every ending, even when the flyer is
        // swallowed or has left the screen. It is 27, or 110 when the alternative set is on.
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 110 : 27)});
        EXPECT_EQ(score(0) + score(1), 0u);
        const std::vector<uint32_t> kids = live(k.free_slots == 32 ? 6 : 5, SWARM_STATE_KIND_A_START);
        ASSERT_EQ(kids.size(), k.free_slots == 1 ? 1u : 2u);
        // Placed from where it was drawn last frame, even when it has left.
        for (size_t i = 0; i < kids.size(); i++) {
            const GameObj a = at(kids[i]);
            EXPECT_EQ(a.param(), 0u) << "spawned with argument 0";
            // The offsets apply to the position before the move: (100, 90) gives (116, 122), and
            // the off-screen case gives x = -63 + 16 = -47. Speed 25 carries over and stays within
            // kind A's limit of 50. Each child takes the item, so it is not used up by the split.
            EXPECT_EQ(a.pixel_x(), x + 16);
            EXPECT_EQ(a.pixel_y(), 90 + 32);
            EXPECT_EQ(hm.ram16(kids[i] + 88), i == 0 ? k.h1 : k.h2);
            EXPECT_EQ(hm.ram16(kids[i] + 96), 25);
            EXPECT_EQ(a.item(), 4);
            EXPECT_EQ(a.parent(), o);
        }
    }
}

TEST_F(EdgeSwarms, AKindBFlyerOnScreenFliesLikeKindA) {
    // Hit while lit 0x40 it flashes to 0x42; unhit it takes its base colour back.
    for (const uint8_t hit : {uint8_t(2), uint8_t(0)}) {
        put_coll_list(hm, COLL_TARGETS, {});
        const uint32_t o = put_obj(hm, 5, 2, flyer(SWARM_STATE_KIND_B, 200, 50).hit_by(hit));
        ASSERT_TRUE(run_obj(SWARM_STATE_KIND_B, o).done());
        EXPECT_EQ(at(o).colour(), hit ? 0x42 : 0x21);
        EXPECT_EQ(at(o).hit_by(), 0);
    }
    put_coll_list(hm, COLL_TARGETS, {});
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    // On its last 1/65536 of a hit point it still flies.
    const uint32_t o = put_obj(hm, 5, 2, flyer(SWARM_STATE_KIND_B, 200, 50, 1));
    ASSERT_TRUE(run_obj(SWARM_STATE_KIND_B, o).done());
    const GameObj g = at(o);
    EXPECT_EQ(g.handler(), SWARM_STATE_KIND_B);
    EXPECT_EQ(g.x(), fix(198));
    EXPECT_EQ(g.y(), fix(51) - 0x8000);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    EXPECT_TRUE(live(5, SWARM_STATE_KIND_A_START).empty());
}

// A flyer's frame too large for the sprite list is the one thing that
// declines a flyer's frame, whichever kind, with nothing written.
TEST_F(EdgeSwarms, AFrameTooLargeForTheSpriteListDeclinesAFlyersFrame) {
    for (const uint32_t state : {SWARM_STATE_KIND_A, SWARM_STATE_KIND_B, SWARM_STATE_SLOW}) {
        // The normal pass has to come first: it rewrites frame 3, which the oversized pass of the
        // previous state left spoiled. It also shows that the same flyer is drawn when only the
        // frame's size differs.
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(hex(state) + (oversized ? " oversized" : ""));
            pool_all_free(hm);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_TARGETS, {});
            put_coll_list(hm, COLL_HAZARDS, {});
            if (oversized) hm.poke_rom32(frame(3), 0x00000003);  // a grid of 0 rows reads as 65536 of them
            else put_tile_frame(hm, frame(3), tile(3));
            const RowResult r = run_obj(state, put_obj(hm, 5, 2, flyer(state, 200, 50)));
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_EQ(drawn_sprites(hm).size(), 1u);
            }
        }
    }
}

// ---- the second swarm ---------------------------------------------------------------------------

TEST_F(EdgeSwarms, TheSecondSpawnerReleasesAtItsItemBytesIntervalWithTheSecondGenerator) {
    struct Case {
        // The interval lives in the spawner's item byte and is copied into the countdown at a
        // release. The countdown is a byte that is lowered before it is tested: with 0 stored, the
        // next run makes it 255 and releases nothing, as the {4, 0, 0} case shows.
        uint8_t count, countdown, interval;
        bool releases;
        uint8_t countdown_after;
        uint16_t seed = 0x4321;
        bool group5_full = false;  // the flyer goes to group 6
    };
    // An interval of 0 wraps: the next release 256 frames on. Seed 0x1C2A
    // draws 0x8C, 0xC0, 0xC0, 0xC3, 0xCF: each has the bit above its mask set.
    const Case cases[] = {{4, 1, 7, true, 7},           {4, 1, 1, true, 1},        {4, 1, 0, true, 0},
                          {4, 0, 0, false, 255},        {4, 3, 7, false, 2},       {4, 1, 7, true, 7, 0x1C2A},
                          {4, 1, 7, true, 7, 0x4321, true}};
    constexpr uint32_t SP = obj_addr(7, 1);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.countdown) + " of " + std::to_string(k.interval) + " " + hex(k.seed) +
                     (k.group5_full ? " group 5 full" : ""));
        pool_all_free(hm);
        if (k.group5_full) fill_group(5);
        hm.put16(RAM_RNG3_SEED, k.seed);
        put_obj(hm, 7, 1, GameObj{}.handler(SLOW_SPAWNER).counter(k.count).aux(k.countdown).item(k.interval));
        ASSERT_TRUE(run_obj(SLOW_SPAWNER, SP).done());
        EXPECT_EQ(at(SP).aux(), k.countdown_after);
        EXPECT_EQ(at(SP).counter(), k.releases ? k.count - 1 : k.count);
        const std::vector<uint32_t> f = live(k.group5_full ? 6 : 5, SLOW_START);
        ASSERT_EQ(f.size(), k.releases ? 1u : 0u);
        if (!k.releases) continue;
        uint16_t seed = k.seed;
        const int16_t y = int16_t(29 + (byte_draw(seed) & 127) + (byte_draw(seed) & 63));
        const int16_t aim = int16_t(29 + (byte_draw(seed) & 127) + (byte_draw(seed) & 63));
        EXPECT_EQ(at(f[0]).param(), 0u) << "spawned with argument 0";
        EXPECT_EQ(at(f[0]).pixel_x(), 320);
        EXPECT_EQ(at(f[0]).pixel_y(), y);
        EXPECT_EQ(hm.ram16(f[0] + 88), Angle360(&ctx, 320, int16_t(y - aim)));
        // Speed is 5 to 8 here against 23 to 30 in the first swarm. The comparison of the seed
        // that follows has to come after this draw, since it is the fifth and last of a release;
        // no draw is spent on choosing a kind.
        EXPECT_EQ(hm.ram16(f[0] + 96), 5 + (byte_draw(seed) & 3));
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
    }
    // Two ways to end, each with a release otherwise due because the countdown is 1: clear-all
    // with three flyers still to come, and a count of 0 without clear-all. Neither may leave a
    // flyer in group 5.
    for (const bool clear : {true, false}) {
        pool_all_free(hm);
        clear_all(clear);
        put_obj(hm, 7, 1, GameObj{}.handler(SLOW_SPAWNER).counter(clear ? 3 : 0).aux(1).item(5));
        ASSERT_TRUE(run_obj(SLOW_SPAWNER, SP).done());
        EXPECT_EQ(at(SP).handler(), OBJ_DYING1);
        EXPECT_TRUE(live(5, SLOW_START).empty());
    }
    // With groups 5-6 full the flyer is lost, the count taken all the same.
    pool_all_free(hm);
    clear_all(false);
    fill_group(5);
    fill_group(6);
    put_obj(hm, 7, 1, GameObj{}.handler(SLOW_SPAWNER).counter(4).aux(1).item(6));
    ASSERT_TRUE(run_obj(SLOW_SPAWNER, SP).done());
    EXPECT_EQ(at(SP).handler(), SLOW_SPAWNER);
    EXPECT_EQ(at(SP).counter(), 3);
    EXPECT_EQ(at(SP).aux(), 6);
}

TEST_F(EdgeSwarms, TheSecondSwarmsFlyerTakesItsFrameFlipAndSizeByThreeDraws) {
    // The sizes of frame n are turned by n, so a seed is wanted whose size
    // draw tells every way of reading it apart: 0x1234 draws frame 11, size 3.
    const std::pair<uint16_t, uint16_t> cases[] = {{0x7777, 23}, {0x7777, 50}, {0x7777, 51}, {0x7777, 0x8000}, {0x1234, 23}};
    for (const auto& [first_seed, speed] : cases) {
        SCOPED_TRACE(hex(first_seed) + " " + std::to_string(speed));
        pool_all_free(hm);
        hm.put16(RAM_RNG3_SEED, first_seed);
        // All collision bits are set beforehand, so the expected 0x04 proves that the record's
        // set-up replaced them and did not merely add to them. As with kind A, a speed above 50 is
        // declined, and 0x8000 counts as large, not negative.
        const uint32_t o = put_obj(hm, 5, 3, GameObj{}.handler(SLOW_START).x(fix(320)).y(fix(120)).coll_flags(0xFF)
                                                 .heading(0x00AA0000).move_speed(int32_t(uint32_t(speed) << 16)));
        const RowResult r = run_obj(SLOW_START, o);
        if (speed > 50) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        uint16_t seed = first_seed;
        const uint32_t n = byte_draw(seed) & 15, flip = byte_draw(seed) & 3, k = byte_draw(seed) & 3;
        // The size draw is an index into the drawn frame's own table, which is turned by the frame
        // number. Frame 11 with draw 3 gives 4 + 14 % 4 = 6; record 6 has dy = 12, so y goes from
        // 120 to 108. Using the draw alone would give record 7.
        const uint32_t sz = 4 + (k + n) % 4;
        const GameObj g = at(o);
        EXPECT_EQ(g.handler(), SWARM_STATE_SLOW);
        EXPECT_EQ(g.hp(), fix(4));
        EXPECT_EQ(g.frame(), frame(n));
        EXPECT_EQ(g.flip(), flip);
        EXPECT_EQ(g.coll_flags(), 0x04) << "the record's set-up leaves 0x02, then bits 1 and 2";
        EXPECT_EQ(g.flags() & 0x10, 0x10);
        EXPECT_EQ(uint32_t(g.move_rem_x()), uint32_t(speed) * uint32_t(motion_step_entry(170)));
        EXPECT_EQ(hm.ram16(o + 30), 0x8000 | sz);
        EXPECT_EQ(g.param(), uint32_t(uint16_t(size_dx(sz))) << 16 | uint16_t(size_dy(sz)));
        EXPECT_EQ(g.pixel_y(), 120 - size_dy(sz));
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), seed);
    }
}

TEST_F(EdgeSwarms, TheSecondSwarmsFlyerEndsShotDownWithASoundOrIsPulledIn) {
    // SWALLOWED_CLEARED sets the vortex and clear-all together. The points still go to player
    // record 1 as for a plain swallow, with no sound or blast, but the flyer ends at once instead
    // of being pulled in, so neither switch simply overrides the other.
    enum End { FLIES, SHOT, CLEARED, SWALLOWED, SWALLOWED_CLEARED, OFF_SCREEN };
    struct Case {
        const char* what;
        End how;
        uint32_t hitter, scorer;
        bool sound, blast;
        int32_t hp = fix(2);
        bool group3_full = false;  // the explosion goes to group 4
        bool alt = false;          // the alternative sound set on
    };
    const Case cases[] = {
        {"flies", FLIES, 0, 0, false, false},
        {"shot down with the alternative sounds", SHOT, 100, 0, true, true, 0, false, true},
        {"flies on its last 1/65536 of a hit point", FLIES, 0, 0, false, false, 1},
        {"shot down", SHOT, 100, 0, true, true, 0},
        {"overkilled", SHOT, 100, 0, true, true, -fix(1)},
        {"shot down, group 3 full", SHOT, 100, 0, true, true, 0, true},
        {"cleared", CLEARED, 0, 0, true, true},
        {"swallowed", SWALLOWED, 0, 100, false, false},
        {"swallowed under clear-all", SWALLOWED_CLEARED, 0, 100, false, false},
        {"off screen", OFF_SCREEN, 0, 0, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        if (k.group3_full) fill_group(3);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        clear_all(k.how == CLEARED || k.how == SWALLOWED_CLEARED);
        vortex(k.how == SWALLOWED || k.how == SWALLOWED_CLEARED);
        const int16_t x = k.how == OFF_SCREEN ? -63 : 100;
        const uint32_t o = put_obj(hm, 5, 3, flyer(SWARM_STATE_SLOW, x, 90, k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]));
        const RowResult r = run_obj(SWARM_STATE_SLOW, o);
        ASSERT_TRUE(r.done());
        const GameObj g = at(o);
        EXPECT_EQ(score(0), k.hitter);
        EXPECT_EQ(score(1), k.scorer);
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{uint8_t(k.alt ? 110 : 27)} : std::vector<uint8_t>{});
        // This swarm's explosion is another object in groups 3 and 4, where kind A uses 9 and 10,
        // and the flyer plays its sound itself. Clear-all gives the same sound and blast as a kill
        // but no points.
        const std::vector<uint32_t> blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_SILENT_SPREAD);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (k.blast) {
            EXPECT_EQ(at(blasts[0]).param(), 0u) << "spawned with argument 0";
            EXPECT_EQ(at(blasts[0]).pixel_x(), 100 + size_dx(2));
            EXPECT_EQ(at(blasts[0]).pixel_y(), 90 + size_dy(2));
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 200);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 25);
        }
        switch (k.how) {
        case FLIES:
            EXPECT_EQ(g.handler(), SWARM_STATE_SLOW);
            EXPECT_EQ(g.x(), fix(98));
            EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
            EXPECT_EQ(g.behaviour_timer(), 2) << "no behaviour step";
            EXPECT_EQ(drawn_sprites(hm).size(), 1u);
            // Hit while lit 0x40, it flashes to 0x42 and the hit is spent.
            EXPECT_EQ(g.colour(), 0x42);
            EXPECT_EQ(g.hit_by(), 0);
            break;
        case SWALLOWED:
            EXPECT_TRUE(pulled_in(o)) << hex(g.handler());
            EXPECT_EQ(g.colour(), 0x21);
            break;
        // Covers the shot, cleared, swallowed-under-clear-all and off-screen cases: all four leave
        // the flyer dying, and the checks before the switch have already told them apart by score,
        // sound and blast.
        default:
            EXPECT_EQ(g.handler(), OBJ_DYING1);
            break;
        }
    }
}

TEST_F(EdgeSwarms, TheRowsAreObjectRowsOfItsSubsystem) {
    expect_obj_rows({SPAWNER, SWARM_STATE_KIND_A_START, SWARM_STATE_KIND_A, SWARM_STATE_KIND_B_START, SWARM_STATE_KIND_B, SLOW_SPAWNER, SLOW_START, SWARM_STATE_SLOW}, 9);
}

}  // namespace
