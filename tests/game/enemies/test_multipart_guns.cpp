// The stage-table enemy's gun parts and their shot, each called through its
// row: the row of guns on the body, the wait in the slot, the leap that the
// body's fire count starts, the shot that grows and turns before it flies,
// and the ends of the shot (debris, vortex, the unsigned position test).
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/obj_112BEE.h"
#include "game/enemies/stage_enemies_3/obj_1140BE.h"
#include "game/objects/obj_0CCCA2.h"
#include "tests/game/enemies/multipart_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t SHOT_START = 0x11423E;
constexpr uint32_t DEBRIS_POINTER = 0x0CD448, DEBRIS_RECORD = 0x0E6000;
constexpr uint16_t GUN_TILE = 0x460, SHOT_TILE = 0x470;

int32_t cos_of(uint32_t a) { return sin_entry((a + 64) & 255); }
int32_t sin_of(uint32_t a) { return sin_entry(a & 255); }

class MultipartGuns : public MultipartTest {
protected:
    static constexpr uint32_t GUN = obj_addr(3, 1);
    static constexpr uint32_t SHOT_OBJ = obj_addr(9, 0);

    MultipartGuns() {
        put_sound_commands(hm, {SOUND_DROP, SOUND_DROP + SOUND_ALT_SHIFT, SOUND_ZONE_CLEAR, SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT});
        put_anim_list(hm, SLOT_GUN_ANIM, {{2, mp_tile(GUN_TILE)}, {2, mp_tile(GUN_TILE + 1)}, {-1, 0}});
        put_anim_list(hm, SLOT_GUN_SHOT_ANIM, {{3, mp_tile(SHOT_TILE)}, {3, mp_tile(SHOT_TILE + 1)}, {-1, 0}});
        hm.poke_rom32(DEBRIS_POINTER, DEBRIS_RECORD);
        hm.poke_rom16(DEBRIS_RECORD, SOUND_ZONE_CLEAR);
        clear_terrain(hm);
    }

    // The body at (100, 50) with `status` and fire count `fire`, and gun `index` waiting on it.
    uint32_t gun_on_body(uint32_t index, uint8_t status, uint8_t fire, uint16_t rise, uint32_t state = SLOT_GUN_STATE_WAITING) {
        fresh_lists();
        GameObj b = body_at(100, 50, status);
        b.put<uint8_t>(F_FIRE, fire);
        put_obj(hm, 5, 0, b);
        GameObj g = GameObj{}.handler(state).parent(BODY).param(index).timer(rise).x(fix(70)).y(fix(30))
                        .anim_list(0).anim_timer(0).angle(0);
        g.put<int16_t>(F_PART_DX, int16_t(5 * index - 36));
        g.put<int16_t>(F_PART_DY, -8);
        return put_obj(hm, 3, 1, g);
    }
    // A shot of gun `index` (side long `side`), its gun at (70, 30) on a body with `status`.
    uint32_t shot_of(uint32_t index, uint32_t side, uint8_t status, uint32_t state = SHOT_START) {
        gun_on_body(index, status, 0, 0, SLOT_GUN_STATE_SINKING);
        return put_obj(hm, 9, 0, GameObj{}.handler(state).parent(GUN).param(side).hp(fix(1)).anim_list(0).anim_timer(0)
                                     // The start sets only the integer words: a spawned record's fractions are 0.
                                     .x(0).y(0));
    }
    // The grown shot in flight at (x, y): angle `angle`, timer `timer`, side long `side`.
    uint32_t flying_shot(int16_t x, int16_t y, uint8_t angle, uint16_t timer, uint32_t side, uint8_t status = 0) {
        const uint32_t a = shot_of(0, side, status, SLOT_GUN_STATE_SHOT_TICK);
        GameObj o = obj(a).x(fix(x)).y(fix(y)).angle(angle).timer(timer).speed(10).frame(mp_tile(SHOT_TILE));
        o.put<uint16_t>(30, 0xB8B8);
        put_obj(hm, 9, 0, o);
        return a;
    }
};

TEST_F(MultipartGuns, RowsOfTheGunsAndTheirShot) {
    expect_obj_rows({STAGE_MP_STATE_GUN_START, SLOT_GUN_STATE_WAITING, SLOT_GUN_STATE_LEAPING, SLOT_GUN_STATE_SINKING, SHOT_START, SLOT_GUN_STATE_SHOT_TICK}, 9);
}

// ---- the gun part ------------------------------------------------------------------------

TEST_F(MultipartGuns, GunStartTakesItsPlaceInTheRow) {
    const struct {
        uint32_t index;
        uint8_t slot;
        int16_t dx;
        uint16_t phase;
    } cases[] = {{0, 0, -36, 3}, {3, 5, -21, 2}, {6, 6, -6, 1}, {1, 0xFF, -31, 0}};
    for (const auto& k : cases) {
        GameObj g = GameObj{}.handler(STAGE_MP_STATE_GUN_START).parent(BODY).param(k.index).flip(3).colour(7).base_colour(9);
        g.zoom_y(1).zoom_x(2).coll_flags(4).hit_by(5).anim_list(0x11112222).x(fix(-20));  // no byte of x is 0
        g.put<uint8_t>(80, 0x5A);
        put_obj(hm, 5, 0, body_at(100, 50));
        put_obj(hm, 3, 0, GameObj{});  // a neighbour whose bytes are not 0
        put_obj(hm, 3, 1, g);
        hm.put8(GUN + 5, k.slot);
        const RowResult r = run_obj(STAGE_MP_STATE_GUN_START, GUN);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(writes_only(r, {{GUN, GUN + tq_test::OBJ_SIZE - 1}}));
        const GameObj o = obj(GUN);
        EXPECT_EQ(o.get<int16_t>(F_PART_DX), k.dx) << k.index;
        EXPECT_EQ(o.get<int16_t>(F_PART_DY), -8);
        EXPECT_EQ(o.anim_timer(), k.phase) << int(k.slot);
        EXPECT_EQ(o.timer(), 20);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.get<uint16_t>(30), 0);
        EXPECT_EQ(o.get<uint16_t>(52), 0);
        EXPECT_EQ(o.anim_list(), 0x00002222u) << "only the cursor word is cleared";
        EXPECT_EQ(o.get<uint8_t>(80), 0x5A) << "only the byte +79 of base colour";
        EXPECT_EQ(o.handler(), SLOT_GUN_STATE_WAITING);
    }
}

// A waiting gun follows its place on the body, rising out of it a quarter
// of its rise timer a frame, and leaps when the body's fire count names it.
TEST_F(MultipartGuns, WaitingGunRisesAndLeapsWhenTheBodyNamesIt) {
    const struct {
        const char* what;
        uint32_t index;
        uint8_t status, fire;
        uint16_t rise;
        bool leaps;
        int16_t y;
        uint16_t rise_after;
    } cases[] = {
        {"not named", 2, 0, 2, 20, false, 50 - 8 - 5, 19},
        {"named", 2, 0, 3, 20, true, 50 - 8 - 5, 30},
        {"risen", 2, 0, 0, 0, false, 50 - 8, 0},
        {"risen and named", 6, 0, 7, 0, true, 50 - 8, 30},
        {"last quarter", 0, 0, 0, 3, false, 50 - 8, 2},
        {"named but dying", 2, MP_DYING, 3, 4, false, 50 - 8 - 1, 3},
        {"named without its core", 2, MP_CORE_LOST, 3, 4, true, 50 - 8 - 1, 30},
        {"count past the guns", 6, 0, 15, 0, false, 50 - 8, 0},
        // The rise is read unsigned: a top bit set raises it the more.
        {"rise at 0x8000", 2, 0, 2, 0x8000, false, 50 - 8 - 0x2000, 0x7FFF},
        {"rise at 0xFFFF", 2, 0, 2, 0xFFFF, false, 50 - 8 - 0x3FFF, 0xFFFE},
    };
    for (const auto& k : cases) {
        const uint32_t g = gun_on_body(k.index, k.status, k.fire, k.rise);
        const RowResult r = run_obj(SLOT_GUN_STATE_WAITING, g);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj o = obj(g);
        EXPECT_EQ(o.pixel_x(), int16_t(100 + 5 * k.index - 36)) << k.what;
        EXPECT_EQ(o.pixel_y(), k.y) << k.what;
        EXPECT_EQ(o.timer(), k.rise_after) << k.what;
        EXPECT_EQ(o.frame(), mp_tile(GUN_TILE)) << k.what;
        EXPECT_EQ(o.handler(), k.leaps ? SLOT_GUN_STATE_LEAPING : SLOT_GUN_STATE_WAITING) << k.what;
        EXPECT_EQ(o.angle(), k.leaps ? 80 : 0) << k.what;
        EXPECT_EQ(played(r), k.leaps ? std::vector<uint8_t>{SOUND_DROP} : std::vector<uint8_t>{}) << k.what;
        EXPECT_EQ(tiles_from(SPRITE_FIRST), k.leaps ? std::vector<uint16_t>{} : std::vector<uint16_t>{GUN_TILE})
            << k.what;
    }
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run_obj(SLOT_GUN_STATE_WAITING, gun_on_body(0, 0, 1, 0));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DROP + SOUND_ALT_SHIFT});
}

TEST_F(MultipartGuns, WaitingGunEndsWithTheBodyAndWaitsOutTheCapture) {
    uint32_t g = gun_on_body(2, MP_CAPTURING, 3, 20);
    RowResult r = run_obj(SLOT_GUN_STATE_WAITING, g);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.ram.empty()) << "neither moved, drawn nor timed";
    g = gun_on_body(2, MP_CAPTURING | MP_GONE, 3, 20);
    r = run_obj(SLOT_GUN_STATE_WAITING, g);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
    g = gun_on_body(2, MP_GONE, 3, 20, SLOT_GUN_STATE_LEAPING);
    ASSERT_TRUE(run_obj(SLOT_GUN_STATE_LEAPING, g).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
    EXPECT_TRUE(obj_is_free(hm, 9, 0)) << "no shot";
}

// The leap slows as its timer runs down, then lets the shot go; a dying
// body's gun marks its shot.
TEST_F(MultipartGuns, LeapReleasesTheShotAtItsEnd) {
    const struct {
        uint16_t timer;
        uint8_t status;
        bool released;
        uint32_t side;
    } cases[] = {{30, 0, false, 0},       {2, 0, false, 0},      {1, 0, true, 0},
                 {1, MP_DYING, true, 0xFFFFFFFF}, {0, MP_CAPTURED, true, 0}, {0xFFFF, 0, true, 0},
                 // Its speed is the timer read unsigned; -32768 is no expiry.
                 {0x8000, 0, false, 0}};
    for (const auto& k : cases) {
        pool_all_free(hm);
        const uint32_t g = gun_on_body(4, k.status, 0, k.timer, SLOT_GUN_STATE_LEAPING);
        hm.put16(g + 32, 80);
        ASSERT_TRUE(run_obj(SLOT_GUN_STATE_LEAPING, g).done()) << k.timer;
        const GameObj o = obj(g);
        const int16_t speed = int16_t(k.timer >> 1);
        EXPECT_EQ(o.speed(), speed);
        EXPECT_EQ(o.x(), fix(70) + speed * cos_of(80)) << k.timer;
        EXPECT_EQ(o.y(), fix(30) + speed * sin_of(80)) << k.timer;
        EXPECT_EQ(o.timer(), uint16_t(k.timer - 1));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{GUN_TILE});
        EXPECT_EQ(o.handler(), k.released ? SLOT_GUN_STATE_SINKING : SLOT_GUN_STATE_LEAPING) << k.timer;
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.released) << k.timer;
        if (k.released) {
            const GameObj s = obj(SHOT_OBJ);
            EXPECT_EQ(s.handler(), SHOT_START);
            EXPECT_EQ(s.parent(), g);
            EXPECT_EQ(s.param(), k.side);
        }
    }
    // The vortex makes it let go at once, undrawn, into group 10 when 9 is full.
    pool_all_free(hm);
    fill_group(9);
    const uint32_t g = gun_on_body(4, 0, 0, 30, SLOT_GUN_STATE_LEAPING);
    hm.put8(RAM_BOMB_STATE, 0x02);
    ASSERT_TRUE(run_obj(SLOT_GUN_STATE_LEAPING, g).done());
    EXPECT_EQ(obj(g).timer(), 30);
    EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
    EXPECT_EQ(obj(g).handler(), SLOT_GUN_STATE_SINKING);
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), SHOT_START);
}

TEST_F(MultipartGuns, SinkingGunWaitsAgain) {
    const uint32_t g = gun_on_body(4, 0, 0, 0, SLOT_GUN_STATE_SINKING);
    hm.put8(g + 29, 0x40);
    hm.put8(g + 79, 0x0C);
    ASSERT_TRUE(run_obj(SLOT_GUN_STATE_SINKING, g).done());
    EXPECT_EQ(obj(g).colour(), 0x0C);
    EXPECT_EQ(obj(g).timer(), 20);
    EXPECT_EQ(obj(g).handler(), SLOT_GUN_STATE_WAITING);
}

// ---- the gun's shot --------------------------------------------------------------------

// Gun i aims at 8i - 32; a fighting body's shot is mirrored to 128 less
// that and set 3 left and 7 up. The first frame already grows it.
TEST_F(MultipartGuns, ShotStartsFromItsGunAtTheGunsAngle) {
    const struct {
        uint32_t index, side;
        uint16_t angle;
        int16_t dx, dy;
    } cases[] = {
        {0, 0, 128 + 32, -3, -7},         {6, 0, 128 - 16, -3, -7},         {4, 0, 128, -3, -7},
        {0, 0xFFFFFFFF, 0xE0, 0, 0},      {6, 0xFFFFFFFF, 16, 0, 0},        {0x102, 0, 0x0190, -3, -7},
        {0, 0x0000FFFF, 128 + 32, -3, -7},  // only the side word is tested
    };
    for (const auto& k : cases) {
        pool_all_free(hm);
        const uint32_t s = shot_of(k.index, k.side, 0);
        const RowResult r = run_obj(SHOT_START, s);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(s);
        EXPECT_EQ(o.angle(), k.angle) << k.index << " " << hex(k.side);
        EXPECT_EQ(o.x(), fix(70 + 7 + k.dx) - 0x6000) << k.index;
        EXPECT_EQ(o.y(), fix(30 + 7 + k.dy) - 0x6000) << k.index;
        EXPECT_EQ(o.get<uint16_t>(30), 0xC0C0 - 0x0808);
        EXPECT_EQ(o.timer(), 23);
        EXPECT_EQ(o.speed(), 10);
        EXPECT_EQ(o.hp(), fix(1));
        EXPECT_EQ(o.attack(), fix(1));
        EXPECT_EQ(o.box_left(), 6);
        EXPECT_EQ(o.box_right(), 9);
        EXPECT_EQ(o.box_top(), 6);
        EXPECT_EQ(o.box_bottom(), 9);
        EXPECT_EQ(o.get<uint16_t>(52), 0);
        EXPECT_EQ(o.frame(), mp_tile(SHOT_TILE));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{SHOT_TILE});
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty()) << "not yet grown";
        EXPECT_EQ(o.handler(), SLOT_GUN_STATE_SHOT_TICK);
        EXPECT_TRUE(played(r).empty());
    }
}

// A shot whose body is gone, has lost its core or is dying (unless it has
// changed sides), that sits on terrain or that all stage enemies end with
// goes to the debris state; the start plays the debris sound, the tick not.
TEST_F(MultipartGuns, ShotEndsIntoDebris) {
    const struct {
        const char* what;
        uint8_t status;
        bool clear_all, terrain, ends;
        int16_t at = 103;  // where the flying shot is
    } cases[] = {
        {"fighting", 0, false, false, false},
        {"captured without its core", MP_CAPTURED | MP_CORE_LOST, false, false, false},
        {"captured and dying", MP_CAPTURED | MP_DYING, false, false, false},
        {"core lost", MP_CORE_LOST, false, false, true},
        {"dying", MP_DYING, false, false, true},
        {"gone", MP_GONE | MP_CAPTURED, false, false, true},
        {"all told to end", 0, true, false, true},
        {"on terrain", 0, false, true, true},
        {"on terrain at its cell's first pixel", 0, false, true, true, 104},
    };
    for (const bool start : {true, false}) {
        for (const auto& k : cases) {
            pool_all_free(hm);
            clear_terrain(hm);
            hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
            const uint32_t s = start ? shot_of(3, 0xFFFFFFFF, k.status) : flying_shot(k.at, k.at, 0, 5, 0, k.status);
            if (k.ends) hm.put16(s + 58, 0x0606);  // the animation cursor the end clears
            hm.put16(s + 60, 0x6060);
            // The probe lies 8 right and 8 down of the corner: (85, 45), and (111, 111)
            // the last pixel of its cell or (112, 112) the first, so probing one
            // further or one short misses it.
            if (k.terrain) put_terrain(hm, start ? 85 : k.at + 8, start ? 45 : k.at + 8);
            const RowResult r = run_obj(start ? SHOT_START : SLOT_GUN_STATE_SHOT_TICK, s);
            ASSERT_TRUE(r.done()) << k.what;
            const GameObj o = obj(s);
            EXPECT_EQ(o.handler(), k.ends ? PROJ_STATE_DEATH : SLOT_GUN_STATE_SHOT_TICK) << k.what << " " << start;
            if (!k.ends) continue;
            EXPECT_EQ(o.param(), DEBRIS_RECORD + 2) << k.what;
            EXPECT_EQ(o.get<uint16_t>(58), 0);
            EXPECT_EQ(o.get<uint16_t>(60), 0x6060) << "words cleared, not longs";
            EXPECT_EQ(o.anim_timer(), 0);
            EXPECT_EQ(o.get<uint16_t>(30), 0);
            EXPECT_EQ(o.get<uint16_t>(28), 0);
            EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty()) << k.what;
            EXPECT_EQ(played(r), start ? std::vector<uint8_t>{SOUND_ZONE_CLEAR} : std::vector<uint8_t>{}) << k.what;
        }
    }
    // With the alternative sound set on the start's debris sound is 83 higher.
    pool_all_free(hm);
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult alt = run_obj(SHOT_START, shot_of(3, 0, MP_DYING));
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(alt.done());
    EXPECT_EQ(played(alt), std::vector<uint8_t>{SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT});

    // With terrain switched off nothing is terrain; a shot without hit points ends.
    pool_all_free(hm);
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(COLL_TERRAIN_OFF, 1);
    uint32_t s = flying_shot(100, 100, 0, 5, 0);
    ASSERT_TRUE(run_obj(SLOT_GUN_STATE_SHOT_TICK, s).done());
    EXPECT_EQ(obj(s).handler(), SLOT_GUN_STATE_SHOT_TICK);
    s = flying_shot(100, 100, 0, 5, 0);
    hm.put32(s + 36, 0);
    ASSERT_TRUE(run_obj(SLOT_GUN_STATE_SHOT_TICK, s).done());
    EXPECT_EQ(obj(s).handler(), PROJ_STATE_DEATH);
    // The debris record without a sound plays nothing.
    hm.poke_rom16(DEBRIS_RECORD, 0);
    const RowResult r = run_obj(SHOT_START, shot_of(3, 0, MP_DYING));
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(played(r).empty());
}

// Growing, it shrinks its zoom and drifts up and left; grown (its timer
// expired), it joins its side's list and flies along its angle.
TEST_F(MultipartGuns, ShotGrowsThenFliesOnItsSidesList) {
    const struct {
        uint16_t timer;
        uint32_t side;
        bool grown;
    } cases[] = {{5, 0, false}, {2, 0, false}, {1, 0, true}, {0, 0, true}, {1, 0xFFFFFFFF, true},
                 {0xFFFF, 0xFFFFFFFF, true}, {0x8000, 0, false}};
    for (const auto& k : cases) {
        pool_all_free(hm);
        const uint32_t s = flying_shot(100, 100, 40, k.timer, k.side);
        ASSERT_TRUE(run_obj(SLOT_GUN_STATE_SHOT_TICK, s).done());
        const GameObj o = obj(s);
        EXPECT_EQ(o.timer(), uint16_t(k.timer - 1));
        if (k.grown) {
            EXPECT_EQ(o.x(), fix(100) + 10 * cos_of(40)) << k.timer;
            EXPECT_EQ(o.y(), fix(100) + 10 * sin_of(40)) << k.timer;
            EXPECT_EQ(o.get<uint16_t>(30), 0xB8B8);
        } else {
            EXPECT_EQ(o.x(), fix(100) - 0x6000) << k.timer;
            EXPECT_EQ(o.y(), fix(100) - 0x6000) << k.timer;
            EXPECT_EQ(o.get<uint16_t>(30), 0xB0B0);
        }
        const std::vector<uint32_t> listed = k.grown ? std::vector<uint32_t>{s} : std::vector<uint32_t>{};
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.side ? std::vector<uint32_t>{} : listed) << k.timer;
        EXPECT_EQ(coll_list(hm, COLL_SHOTS), k.side ? listed : std::vector<uint32_t>{}) << k.timer;
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{SHOT_TILE});
        EXPECT_EQ(o.handler(), SLOT_GUN_STATE_SHOT_TICK);
    }
}

// The tick compares the position words unsigned with the signed bounds and
// keeps the shot only while x and y both lie outside them that way: with
// negative minima that is everywhere; bounds from 0 free a shot on screen.
TEST_F(MultipartGuns, ShotTickKeepsItsUnsignedPositionTest) {
    const struct {
        int16_t min_x, max_x, min_y, max_y;
        int16_t x, y;
        bool kept;
    } cases[] = {
        {-32, 320, -24, 240, 100, 100, true},   {-32, 320, -24, 240, 500, 100, true},
        {-32, 320, -24, 240, -100, -60, true},  {0, 320, 0, 240, 100, 100, false},
        {0, 320, 0, 240, 400, 100, false},      {0, 320, 0, 240, 400, 300, true},
        {0, 320, 0, 240, -5, -5, true},         {0, 320, 0, 240, 320, 241, false},
        {0, 320, 0, 240, 321, 241, true},       {0, 320, 0, 240, 321, 240, false},
        {10, 320, 10, 240, 9, 9, true},
        {10, 320, 10, 240, 10, 9, false},
    };
    for (const auto& k : cases) {
        pool_all_free(hm);
        const int16_t b[4] = {k.min_x, k.max_x, k.min_y, k.max_y};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(ROM_PLAY_AREA + 2 * i, uint16_t(b[i]));
        // Growing drifts it by 0x6000 only, so the words stay as placed.
        const uint32_t s = flying_shot(k.x, k.y, 0, 5, 0);
        hm.put16(s + 22, 0x8000);
        hm.put16(s + 26, 0x8000);
        ASSERT_TRUE(run_obj(SLOT_GUN_STATE_SHOT_TICK, s).done());
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.kept) << k.x << "," << k.y << " in " << k.min_x << ".." << k.max_x;
        if (k.kept) { EXPECT_EQ(obj(s).handler(), SLOT_GUN_STATE_SHOT_TICK); }
    }
}

// The start's first frame frees a shot off screen with signed compares.
TEST_F(MultipartGuns, ShotStartFreesItOffScreen) {
    const struct {
        int16_t gx, gy;
        bool kept;
    } cases[] = {{-38, 30, true}, {-39, 30, false}, {314, 30, true}, {315, 30, false},
                 {70, -30, true}, {70, -31, false}, {70, 234, true}, {70, 235, false}};
    for (const auto& k : cases) {
        pool_all_free(hm);
        const uint32_t s = shot_of(0, 0xFFFFFFFF, 0);
        hm.put16(GUN + 20, uint16_t(k.gx));
        hm.put16(GUN + 24, uint16_t(k.gy));
        ASSERT_TRUE(run_obj(SHOT_START, s).done());
        // At gun + 7, less the drift's 0x6000: gun + 6 in the integer word, against -32..320 by -24..240.
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.kept) << k.gx << "," << k.gy;
    }
}

TEST_F(MultipartGuns, VortexTakesTheStartingShotAndTheFlyingShotDeclines) {
    hm.put8(RAM_BOMB_STATE, 0x02);
    const struct {
        int16_t gx;
        bool caught;
    } cases[] = {{-18, false}, {-17, true}, {277, true}, {278, false}};
    for (const auto& k : cases) {
        pool_all_free(hm);
        const uint32_t s = shot_of(0, 0xFFFFFFFF, 0);
        hm.put16(GUN + 20, uint16_t(k.gx));
        ASSERT_TRUE(run_obj(SHOT_START, s).done());
        // Tested at gun + 7, before the drift: x -10 and 284 are the edges.
        EXPECT_EQ(obj(s).handler(), k.caught ? COLL_STATE_VORTEX : SLOT_GUN_STATE_SHOT_TICK) << k.gx;
        EXPECT_EQ(obj(s).timer(), k.caught ? 24 : 23) << k.gx;
    }
    for (const int16_t x : {-10, 284}) {
        pool_all_free(hm);
        EXPECT_TRUE(declined_clean(run_obj(SLOT_GUN_STATE_SHOT_TICK, flying_shot(x, 100, 0, 5, 0)))) << x;
    }
    pool_all_free(hm);
    const uint32_t s = flying_shot(285, 100, 0, 5, 0);
    ASSERT_TRUE(run_obj(SLOT_GUN_STATE_SHOT_TICK, s).done());
    EXPECT_EQ(obj(s).handler(), SLOT_GUN_STATE_SHOT_TICK);
}

// An animation list with no frame to show, or a frame that cannot be drawn.
TEST_F(MultipartGuns, GunsAndShotsDeclineOnFramesTheyCannotShow) {
    constexpr uint32_t BAD = 0x0E6200;
    put_grid_frame(hm, BAD, 0, 1, 0x700);  // no rows: 65536 of them
    for (const bool no_frame : {true, false}) {
        for (const uint32_t list : {SLOT_GUN_ANIM, SLOT_GUN_SHOT_ANIM}) {
            if (no_frame)
                put_anim_list(hm, list, {{-1, 0}});
            else
                put_anim_list(hm, list, {{2, BAD}, {-1, 0}});
        }
        EXPECT_TRUE(declined_clean(run_obj(SLOT_GUN_STATE_WAITING, gun_on_body(2, 0, 0, 20)))) << no_frame;
        EXPECT_TRUE(declined_clean(run_obj(SLOT_GUN_STATE_LEAPING, gun_on_body(2, 0, 0, 20, SLOT_GUN_STATE_LEAPING)))) << no_frame;
        pool_all_free(hm);
        EXPECT_TRUE(declined_clean(run_obj(SHOT_START, shot_of(0, 0, 0)))) << no_frame;
        pool_all_free(hm);
        EXPECT_TRUE(declined_clean(run_obj(SLOT_GUN_STATE_SHOT_TICK, flying_shot(100, 100, 0, 5, 0)))) << no_frame;
    }
}

}  // namespace
