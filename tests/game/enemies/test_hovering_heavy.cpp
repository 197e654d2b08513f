// What the hovering heavy enemy hangs on itself or throws off, through the
// rows: the turret that draws the body and is a target only high up, the
// shadow scaled by the body's height, the drops and their splash, the
// wreckage pieces in flight, shot, swallowed or landing, and the small
// explosion of a piece shot down.
#include <functional>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/enemies/stage_enemies_2/obj_0FFCF4.h"
#include "game/enemies/stage_enemies_3/obj_1000DE.h"
#include "game/objects/obj_0DC076.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Each of these addresses serves both as the value in an object's handler field and as the row a
// test runs. A test builds an object by hand, runs one row for one frame and reads the object
// back. The start rows leave the address of the matching frame row in the handler: 0x1000DE hands
// over to 0x10010C, 0x1002B0 to 0x1002CC.
constexpr uint32_t TURRET_START = 0x1000DE, TURRET = 0x10010C, SHADOW_START = 0x1002B0, SHADOW = 0x1002CC;
constexpr uint32_t DROP = 0x1008E2, WRECK = 0x10048C;
constexpr uint32_t BLAST_START = 0x100B94, CRATER_START = 0x100A32;
constexpr uint32_t TURRET_RECORD = 0x100228, TURRET_LIST = 0x100248, SHADOW_RECORD = 0x100278, SHADOW_LIST = 0x10036A;
// DROP_LISTS is a table of longs, one list address a drop. WRECK_KINDS has 8 bytes a kind: the
// address of the kind's record, then the address of its 10-byte picture entry.
constexpr uint32_t DROP_LISTS = 0x10093A, SPLASH_LIST = 0x100A0E, WRECK_KINDS = 0x1005C2;
constexpr uint32_t TURRET_TOP_FRAME = 0x065A68;

// Room for made-up data, spaced so that nothing overlaps: 16 frames of 8 bytes, lists 0x40 apart,
// and records from 0x0E3000 on. A list entry takes 12 bytes, so 0x40 holds five of them, and
// list(10) at 0x0E2280 still ends well before the records.
constexpr uint32_t FRAMES = 0x0E0000, LISTS = 0x0E2000, RECORDS = 0x0E3000;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// A different tile for each frame, so that a drawn sprite tells which frame it came from: frame(9)
// shows up as tile 0x309.
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x300 + i); }
constexpr uint32_t list(uint32_t i) { return LISTS + 0x40 * i; }

// body() fills group 5, slot 0, so BODY must go on naming that slot, or the pieces would follow an
// object that was never set up.
constexpr uint32_t BODY = obj_addr(5, 0), PIECE = obj_addr(3, 1);

// Shared ground for the pieces. The constructor lays out the records, lists and frames the rows
// read, and the helpers set what changes from test to test: the body, the clear-all flag and the
// vortex.
class HoverPieces : public GroundTest {
protected:
    HoverPieces() {
        rom_depth_scale(hm);
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), tile(i));
        // The top's frame sits at an address of its own outside FRAMES, and 0x0777 is outside the
        // 0x300 to 0x30F that tile() gives, so the top cannot be mistaken for another sprite.
        put_tile_frame(hm, TURRET_TOP_FRAME, 0x0777);
        put_sound_commands(hm, {SOUND_HOLD, SOUND_IMPACT, SOUND_HOLD + SOUND_ALT_SHIFT,
                                SOUND_IMPACT + SOUND_ALT_SHIFT});
        // The hit points tell which record a start row read: 1 for the shared one, which the drops
        // and the small explosion use, 12 for the turret, 2 for the shadow.
        put_mover(hm, ROM_SHARED_RECORD, {.hp = 1, .pair_values = {5, 6, 7, 8}});
        put_mover(hm, TURRET_RECORD, {.hp = 12, .attack = 3});
        put_mover(hm, SHADOW_RECORD, {.hp = 2});
        // An entry is its time in frames, the flip word, the frame and a third long that ends up
        // in fire_point. The last argument is the entry to go back to, here the first. A list
        // given without it, like the splash, stops at a hold marker after its last entry.
        put_behaviour(hm, TURRET_LIST, {{4, 0x0011, frame(1), 0}, {4, 0x0012, frame(2), 0}}, 0);
        put_behaviour(hm, SHADOW_LIST, {{3, 0x0021, frame(3), 0x80030000}}, 0);
        put_behaviour(hm, ROM_BLAST_LIST, {{6, 0x0031, frame(4), 0}}, 0);
        put_behaviour(hm, SPLASH_LIST, {{2, 0x0041, frame(5), 0}, {2, 0x0042, frame(6), 0}});
        for (uint32_t i = 0; i < 8; i++) {
            // The low byte of the flip word carries the list's number, 0x50 for list 0 up to 0x57
            // for list 7, so a drop's flip shows which list it picked.
            put_behaviour(hm, list(i), {{5, uint16_t(0x50 + i), frame(7), 0}}, 0);
            hm.poke_rom32(DROP_LISTS + 4 * i, list(i));
        }
        // The scroll is 1.5 pixels a frame in x and 0.25 in y, and the rows that move with the
        // ground subtract it. An object at (100, 60) is expected at (98.5, 59.75), which is where
        // the 0x18000 and 0x4000 in the checks below come from.
        hm.put32(RAM_SCROLL_VEL, 0x00018000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00004000);
    }
    GameObj at(uint32_t a) const { return GameObj::at(hm, a); }
    // This writes the whole flag byte, so calling it with false also clears whatever an earlier
    // case left there.
    void clear_all(bool on) { hm.put8(RAM_GAME_FLAGS, on ? 0x20 : 0); }
    void vortex(bool on) { hm.put8(RAM_BOMB_STATE, on ? 0x02 : 0); }
    // The body alive (+6 = 1) at pixel (bx, by), drawn with frame 0.
    void body(int16_t bx, int16_t by, uint8_t alive = 1) {
        // The two fractions differ from each other and from those the pieces are given, so a check
        // of the low word shows whether a coordinate was copied whole or only by its integer part.
        put_obj(hm, 5, 0, GameObj{}.timer_byte(alive).x(fix(bx) | 0x1111).y(fix(by) | 0x2222).frame(frame(0))
                              .zoom_x(0).zoom_y(0).flip(0));
    }
};

// ---- the turret ---------------------------------------------------------------------------

TEST_F(HoverPieces, TheTurretStartsFromItsRecordInItsColourAndCanBeHit) {
    // Every collision flag is set beforehand, so the cleared 0x02 below can only be the start
    // row's work.
    const uint32_t o = put_obj(hm, 3, 1, GameObj{}.handler(TURRET_START).parent(BODY).coll_flags(0xFF).x(fix(10)));
    ASSERT_TRUE(run_obj(TURRET_START, o).done());
    const GameObj g = at(o);
    EXPECT_EQ(g.handler(), TURRET);
    EXPECT_EQ(g.hp(), fix(12));
    EXPECT_EQ(g.attack(), fix(3));
    EXPECT_EQ(g.behaviour(), TURRET_LIST);
    EXPECT_EQ(g.frame(), frame(1));
    EXPECT_EQ(g.colour(), 238);
    EXPECT_EQ(g.base_colour(), 238);
    EXPECT_EQ(g.coll_flags() & 0x02, 0);
    EXPECT_EQ(g.parent(), BODY);
}

// The turret copies the body's position, draws three sprites with it and then enters the collision
// lists if the body is high enough. The limit is on the body's own y: 93 is still a target, 94 is
// not, though the turret itself is drawn 94 lower.
TEST_F(HoverPieces, TheTurretDrawsTheBodyItselfAndItsTopAndIsATargetOnlyUpToY93) {
    struct Case {
        int16_t body_y;
        uint8_t hit_by, colour;
        bool target;
        uint8_t colour_after, hit_by_after;
    };
    // The two blinks of a frame: the first against 238, the second against 204.
    const Case cases[] = {
        {93, 0, 0x40, true, 204, 0},
        {94, 0, 0x40, false, 204, 0},
        {-200, 0, 0, true, 204, 0},
        {40, 1, 0x09, true, 0x42, 0},  // hit: 0x40, then the flash's second frame
        {40, 1, 0x40, true, 204, 0},   // the flash ended in the first blink
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.body_y) + " hit " + std::to_string(k.hit_by) + " colour " + std::to_string(k.colour));
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // Drawing appends at this pointer. It goes back to the first entry so that the list read
        // below holds the sprites of this case and none of the one before.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        body(120, k.body_y);
        // With one frame left on the current entry, the row steps to the second one, so frame(2)
        // is drawn although the object starts with frame(1). OBJ_FL_WAIT_ONSCREEN is set as well
        // and must not keep the turret off the lists, not even at y -200.
        const uint32_t o = put_obj(hm, 3, 1, GameObj{}.handler(TURRET).parent(BODY).hp(1).frame(frame(1))
                                                 .behaviour(TURRET_LIST).behaviour_timer(1).hit_by(k.hit_by).colour(k.colour)
                                                 .zoom_x(0).zoom_y(0).flip(0).flags(OBJ_FL_WAIT_ONSCREEN));
        ASSERT_TRUE(run_obj(TURRET, o).done());
        const GameObj g = at(o);
        // Sprite entries keep 12 bits of each coordinate.
        const int y = k.body_y & 0xFFF, turret_y = (k.body_y + 94) & 0xFFF;
        // The order counts, since the turret lies between the body and its top. For y -200 the 12
        // bits give 3896 for the body and the top, and 3990 for the turret at -106.
        const std::vector<SpriteDrawn> want = {{tile(0), 120, y, 0}, {tile(2), 120 + 28, turret_y, 0}, {0x0777, 120, y, 0}};
        EXPECT_EQ(drawn_sprites(hm), want) << "the body, the turret by its next entry, its top";
        EXPECT_EQ(g.frame(), frame(2)) << "its own frame back after the top";
        // The offset of 28 and 94 belongs to the drawing alone. The stored position must come back
        // to the body's, because the next frame and the explosion start from it.
        EXPECT_EQ(g.x(), fix(120) | 0x1111) << "left on the body";
        EXPECT_EQ(g.y(), fix(k.body_y) | 0x2222);
        EXPECT_EQ(g.base_colour(), 204);
        // A blink on a hit object first sets 0x40 and keeps hit_by; finding 0x40 already there, it
        // sets 0x42 and clears hit_by; with no hit it sets the base colour. Two blinks a frame
        // turn 0x09 into 0x40 and then 0x42, while 0x40 goes to 0x42 and then, no longer hit, to
        // 204.
        EXPECT_EQ(g.colour(), k.colour_after);
        EXPECT_EQ(g.hit_by(), k.hit_by_after);
        EXPECT_EQ(g.handler(), TURRET);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), k.target ? std::vector<uint32_t>{o} : std::vector<uint32_t>{});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.target ? std::vector<uint32_t>{o} : std::vector<uint32_t>{});
    }
}

// Death by hit points and the clear-all flag share one ending: the turret dies, the body's byte
// becomes 3 and an explosion is spawned if there is room. They differ in the points, which are
// given for the hit points running out and not for being cleared, even with a hitter's marks in
// place.
TEST_F(HoverPieces, AShotDownOrClearedTurretTellsTheBodyAndExplodes) {
    struct Case {
        const char* what;
        int32_t hp;
        uint8_t hit_by;
        bool clear;
        int full;  // groups full from group 3 on
        uint32_t points;
    };
    const Case cases[] = {
        {"rammed by player 1", 0, 2, false, 0, 400},
        {"a shot of player 2's", -1, 1, false, 0, 400},
        {"an unknown hitter", 0, 3, false, 0, 0},
        {"cleared at full strength", fix(5), 2, true, 0, 0},
        {"no room for the explosion", 0, 2, false, 2, 400},
        {"group 3 full: the explosion in group 4", 0, 2, false, 1, 400},
    };
    const uint32_t shooter = obj_addr(1, 4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        // With hit_by 1 the partner is the shot, and the player is found through the shot's
        // parent. With hit_by 2 the partner is the player record itself. This shot belongs to
        // player 2, so the two ways credit different players.
        put_obj(hm, 1, 4, GameObj{}.parent(PLAYER_RECS[1]));
        // The explosion looks for a slot in group 3 first and then in group 4. Filling one or both
        // groups covers the fallback and the case where nothing can be spawned.
        if (k.full >= 1) fill_group(3);
        if (k.full == 2) fill_group(4);
        clear_all(k.clear);
        body(120, 60);
        // The turret sits in group 5 here and not in group 3 as elsewhere, because group 3 may
        // just have been filled. Its heading and speed are not 0, so the zeros checked in the
        // explosion show that neither is handed on.
        const uint32_t o = put_obj(hm, 5, 1, GameObj{}.handler(TURRET).parent(BODY).hp(k.hp).hit_by(k.hit_by)
                                                 .hit_partner(k.hit_by == 1 ? shooter : PLAYER_RECS[0])
                                                 .x(fix(150) | 0x8000).y(fix(70)).heading(0x12345678).move_speed(0x9ABC0000));
        ASSERT_TRUE(run_obj(TURRET, o).done());
        EXPECT_EQ(at(o).handler(), OBJ_DYING1);
        EXPECT_EQ(at(BODY).timer_byte(), 3) << "not 0: the shadow stays";
        EXPECT_EQ(score(0) + score(1), k.points);
        EXPECT_EQ(score(k.hit_by == 1 ? 1 : 0), k.points);
        // Without a free slot the explosion is just left out. The turret's end, the body's byte
        // and the points checked above must come out the same.
        if (k.full == 2) continue;
        const std::vector<uint32_t> blasts = live(k.full ? 4 : 3, EXPL_STATE_BREAK_UP_SCROLLED);
        ASSERT_EQ(blasts.size(), 1u);
        const GameObj e = at(blasts[0]);
        // The explosion is placed 36 right and 80 below the turret: from (150.5, 70) to (186.5,
        // 150), with the fraction kept.
        EXPECT_EQ(e.x(), fix(150 + 36) | 0x8000);
        EXPECT_EQ(e.y(), fix(70 + 80));
        EXPECT_EQ(hm.ram16(blasts[0] + 88), 0);
        EXPECT_EQ(hm.ram16(blasts[0] + 96), 0);
        EXPECT_EQ(e.param(), 0u);
    }
}

// Once the body's alive byte is 0 the turret neither draws nor follows; it stays until its own x
// is below -80. The limit is strict: at -80 it waits, at -81 it ends.
TEST_F(HoverPieces, AfterTheBodyHasEndedTheTurretWaitsUntilItIsPastXMinus80) {
    for (const int16_t x : {-80, -81}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        body(120, 60, 0);
        // It has no hit points and a valid hitter, which would score and explode beside a living
        // body. The check of the body must therefore come before the check of the hit points.
        const uint32_t o = put_obj(hm, 3, 1, GameObj{}.handler(TURRET).parent(BODY).hp(0).hit_by(2)
                                                 .hit_partner(PLAYER_RECS[0]).x(fix(x)).frame(frame(1)));
        ASSERT_TRUE(run_obj(TURRET, o).done());
        EXPECT_EQ(at(o).handler(), x < -80 ? OBJ_DYING1 : TURRET);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_EQ(score(0), 0u) << "no points while it waits";
        // The byte must stay 0. Writing the 3 of a turret shot down would make the body look alive
        // again to the shadow, which ends only on 0.
        EXPECT_EQ(at(BODY).timer_byte(), 0);
        EXPECT_TRUE(live(3, EXPL_STATE_BREAK_UP_SCROLLED).empty());
    }
}

// ---- the shadow ----------------------------------------------------------------------------

TEST_F(HoverPieces, TheShadowStartsFromItsRecordAndList) {
    const uint32_t o = put_obj(hm, 3, 2, GameObj{}.handler(SHADOW_START).parent(BODY).item(4));
    ASSERT_TRUE(run_obj(SHADOW_START, o).done());
    EXPECT_EQ(at(o).handler(), SHADOW);
    EXPECT_EQ(at(o).hp(), fix(2));
    EXPECT_EQ(at(o).behaviour(), SHADOW_LIST);
    EXPECT_EQ(at(o).frame(), frame(3));
    // The third long of the shadow's list entry is its control word, and the start row leaves it
    // in fire_point for the frame row.
    EXPECT_EQ(at(o).fire_point(), 0x80030000u);
}

// The control long decides how the shadow lies. With its top bit set, the high word picks a scale
// from the depth table, and position and zoom follow from it. With the bit clear, the shadow is
// put at fixed offsets and its zoom is left alone; of the two flat cases, the one whose control is
// 0 also plays the sound.
TEST_F(HoverPieces, TheShadowIsScaledByTheBodysHeightOrLiesFlatWithItsSound) {
    // Scaled entries index the depth table by their whole control word.
    hm.poke_rom32(ROM_DEPTH_SCALE + 4 * 0x8003, 0x00010002);
    // For this entry 3 x 29 is 87, which doubled gives the 174 taken off x, and 3 x 25 is the 75
    // taken off y. The entry before has a 1 in its high word, which must drop out when the product
    // is cut to 16 bits: 58 doubled is 116, and 50.
    hm.poke_rom32(ROM_DEPTH_SCALE + 4 * 0x8004, 3);
    struct Case {
        const char* what;
        uint32_t control;  // the entry's third long
        int16_t body_y;
        int16_t x, y;      // drawn
        uint8_t zoom;
        bool sound;
    };
    const Case cases[] = {
        // r x 29 = 0x1D003A and r x 25 = 0x190032 in 16 bits: x 48 - 116, y 200 - 50.
        {"scaled, body above the line", 0x80030000, 100, int16_t(120 - 34 + 48 - 116), 150, 62, false},
        {"scaled, body below it", 0x80040000, 200, int16_t(120 - 34 + 48 - 174), int16_t(200 - 75), 38, false},
        {"flat with its sound", 0x00000000, 100, 120 - 34 + 20, 164, 0x99, true},
        {"flat, silent", 0x00050000, 100, 120 - 34 + 20, 164, 0x99, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        body(120, k.body_y);
        // The first entry has one frame left, so the row steps to the second and must act on that
        // one's control. The first entry's control is 0: a row that read it before stepping would
        // lie flat and play the sound in every case.
        put_behaviour(hm, list(9), {{1, 0x0021, frame(8), 0}, {3, 0x0022, frame(9), k.control}}, 0);
        const uint32_t o = put_obj(hm, 3, 2, GameObj{}.handler(SHADOW).parent(BODY).behaviour(list(9)).behaviour_timer(1)
                                                 .y(fix(30) | 0x0333).zoom_y(0x99).zoom_x(0x99));
        const RowResult r = run_obj(SHADOW, o);
        ASSERT_TRUE(r.done());
        const GameObj g = at(o);
        EXPECT_EQ(g.frame(), frame(9));
        EXPECT_EQ(g.pixel_x(), k.x);
        // x is taken from the body with its fraction, while only the integer word of y is
        // replaced. The two fractions, 0x1111 and 0x0333, keep the two ways apart.
        EXPECT_EQ(g.x() & 0xFFFF, 0x1111) << "the body's fraction";
        EXPECT_EQ(g.pixel_y(), k.y);
        EXPECT_EQ(g.y() & 0xFFFF, 0x0333) << "its own fraction";
        // The flat cases expect the 0x99 the object started with, which shows that the zoom is not
        // written at all there.
        EXPECT_EQ(g.zoom_y(), k.zoom);
        EXPECT_EQ(g.zoom_x(), k.zoom);
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{SOUND_IMPACT} : std::vector<uint8_t>{});
        ASSERT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(drawn_sprites(hm)[0].tile, tile(9));
    }
}

// The shadow's multiplier over its whole selector range, each band at both ends.
TEST_F(HoverPieces, TheMultiplierPicksItsFactorByTheSelector) {
    // The factor is the selector itself from 3 to 11, one more from 12 to 38 and two more from 39
    // to 50. From 51 it starts again at 0, so 62 gives 11, and 63 gives 13. Selectors below 0 or
    // above 63 give 1. The shadow's 29 and 25 are found here at selectors 28 and 24.
    const std::pair<int16_t, uint32_t> factors[] = {
        {0, 1},   {1, 2},   {2, 2},   {3, 3},   {11, 11}, {12, 13}, {24, 25}, {28, 29}, {38, 39}, {39, 41},
        {50, 52}, {51, 0},  {52, 1},  {53, 2},  {62, 11}, {63, 13}, {64, 1},  {-1, 1},  {-32768, 1},
    };
    for (const auto& [selector, factor] : factors)
        EXPECT_EQ(sub_0D4E5A_scale(0x00012345, selector), 0x00012345u * factor) << selector;
}

TEST_F(HoverPieces, TheShadowEndsWithTheBodyAndDeclinesAnUndrawableFrameBeforeItsSound) {
    body(120, 100, 0);
    const uint32_t o = put_obj(hm, 3, 2, GameObj{}.handler(SHADOW).parent(BODY).behaviour(SHADOW_LIST).behaviour_timer(2));
    ASSERT_TRUE(run_obj(SHADOW, o).done());
    EXPECT_EQ(at(o).handler(), OBJ_DYING1);
    // The list's count is untouched, so the row looks at the body before it steps the list.
    EXPECT_EQ(at(o).behaviour_timer(), 2);

    // A grid frame of 0 rows reads as 65536 of them.
    constexpr uint32_t BROKEN = 0x0E7800;
    hm.poke_rom32(BROKEN, 0x00000003);
    body(120, 100);
    // The control is 0, the value that goes with the sound in the test above, so silence here
    // means the frame was checked before a sound was asked for.
    put_behaviour(hm, list(10), {{5, 0x0021, BROKEN, 0}}, 0);
    const uint32_t s = put_obj(hm, 3, 2, GameObj{}.handler(SHADOW).parent(BODY).behaviour(list(10)).behaviour_timer(2).frame(BROKEN));
    const RowResult r = run_obj(SHADOW, s);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(played(r).empty());
}

// ---- the drops ---------------------------------------------------------------------------------

TEST_F(HoverPieces, ADropPicksItsListAndPlaceByTwoDrawsOfTheSecondGenerator) {
    // A draw is the high byte of the generator's new seed. The start row uses the low three bits
    // of the first draw for the list and the low six bits of the second for x, so a drop lands
    // from 32 left to 31 right of where it was spawned.
    struct Case {
        uint16_t seed, seed_after;
        uint32_t list;
        int16_t dx;
    };
    // 0x0100 draws 0x05 (list 5), then 0x19 (x 25 - 32); 0x04CD draws 0x18
    // and 0x78, each with the bit above its mask set: list 0, x 56 - 32.
    for (const Case k : {Case{0x0100, 0x1906, 5, 25 - 32}, Case{0x04CD, 0x780B, 0, 56 - 32}}) {
        SCOPED_TRACE(hex(k.seed));
        hm.put16(RAM_RNG3_SEED, k.seed);
        // The timer byte starts at 7 because the frame row uses it as the state, 0 for falling and
        // 1 for splashing. The start row has to clear it, or a reused value would count as
        // splashing.
        const uint32_t o = put_obj(hm, 5, 3, GameObj{}.handler(FRAG_TARGET_DEBRIS).x(fix(140) | 0x0800).y(fix(50)).timer_byte(7));
        ASSERT_TRUE(run_obj(FRAG_TARGET_DEBRIS, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.handler(), DROP);
        EXPECT_EQ(g.behaviour(), list(k.list));
        EXPECT_EQ(g.flip(), 0x50 + k.list);
        // From x 140 the first seed gives 140 + 25 - 32 = 133. The second gives 0x78, of which the
        // six bits 0x38 are kept: 140 + 56 - 32 = 164.
        EXPECT_EQ(g.x(), fix(140 + k.dx) | 0x0800);
        EXPECT_EQ(g.y(), fix(50));
        EXPECT_EQ(g.hp(), fix(1));
        EXPECT_EQ(g.timer_byte(), 0) << "falling";
        EXPECT_EQ(g.param(), work_block(5, 3));
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), k.seed_after);
    }
}

// A falling drop is first compared with the floor and only then moved. At 179 it still falls, to
// 180; at 180 the next frame turns it into a splash 16 higher, at 164. Once splashing it no longer
// falls or checks the floor, and it ends when its list runs out.
TEST_F(HoverPieces, ADropFallsToY180ThenSplashesAndEndsWithItsList) {
    struct Case {
        const char* what;
        uint8_t splashing;
        int16_t y;  // after the scroll
        uint32_t cursor;
        uint16_t timer;
        int16_t y_after;
        uint32_t cursor_after;
        bool ends;
    };
    const Case cases[] = {
        {"falling", 0, 100, list(2), 3, 101, list(2), false},
        {"falling above the screen", 0, -5, list(2), 3, -4, list(2), false},
        {"one above the floor", 0, 179, list(2), 3, 180, list(2), false},
        {"at the floor: the splash", 0, 180, list(2), 3, 164, SPLASH_LIST, false},
        {"below it", 0, 250, list(2), 3, 234, SPLASH_LIST, false},
        {"splashing stays", 1, 250, SPLASH_LIST, 2, 250, SPLASH_LIST, false},
        {"the splash's next picture", 1, 250, SPLASH_LIST, 1, 250, SPLASH_LIST + 12, false},
        {"the splash ends", 1, 250, SPLASH_LIST + 12, 1, 250, SPLASH_LIST + 24, true},
        {"a looping list goes round", 0, 100, list(2), 1, 101, list(2), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // Drawn one and a half pixels right and a quarter below where the scroll takes it.
        const uint32_t o = put_obj(hm, 5, 3, GameObj{}.handler(DROP).timer_byte(k.splashing).x(fix(140) + 0x18000)
                                                 .y(fix(k.y) + 0x4000).behaviour(k.cursor).behaviour_timer(k.timer).frame(frame(7)));
        ASSERT_TRUE(run_obj(DROP, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(g.x(), fix(140));
        EXPECT_EQ(g.pixel_y(), k.y_after);
        EXPECT_EQ(g.y() & 0xFFFF, 0);
        // The splash entries are 12 bytes long. The third position, SPLASH_LIST + 24, is the end
        // of the list, and reaching it ends the drop, which is not drawn in that frame.
        EXPECT_EQ(g.behaviour(), k.cursor_after);
        EXPECT_EQ(g.timer_byte(), k.splashing || k.cursor_after == SPLASH_LIST ? 1 : 0);
        EXPECT_EQ(g.handler(), k.ends ? OBJ_DYING1 : DROP);
        EXPECT_EQ(drawn_sprites(hm).size(), k.ends ? 0u : 1u);
    }
}

// ---- the wreckage ------------------------------------------------------------------------------

class Wreckage : public HoverPieces {
protected:
    Wreckage() {
        for (uint32_t kind = 0; kind < 5; kind++) {
            // A picture entry is 10 bytes: the flip word, the frame and a third long. For kind 2
            // that is 0x0062, frame(12) and 0x0003ABCD. The high word of the third long later
            // becomes the crater's kind; the 0xABCD below it must not leak into that.
            const uint32_t rec = RECORDS + 0x40 * kind, fr = RECORDS + 0x200 + 10 * kind;
            put_mover(hm, rec, {.hp = uint16_t(kind + 2), .attack = 1, .pair_values = {uint16_t(kind), 0, 0, 0}});
            hm.poke_rom16(fr, uint16_t(0x0060 + kind));
            hm.poke_rom32(fr + 2, frame(10 + kind));
            hm.poke_rom32(fr + 6, uint32_t(kind + 1) << 16 | 0xABCD);
            hm.poke_rom32(WRECK_KINDS + 8 * kind, rec);
            hm.poke_rom32(WRECK_KINDS + 8 * kind + 4, fr);
        }
    }
    // A piece in flight at world (x, y), drawn where it was, with a velocity.
    uint32_t piece(int16_t x, int16_t y, int32_t hp = fix(2)) {
        // The piece moves 2 right and 3 down a frame before the scroll is taken off, so (100, 100)
        // becomes (100.5, 102.75). The heading is 250 and the speed 7, each in the high word of
        // its long, and the small explosion has to receive both.
        return put_obj(hm, 5, 4, GameObj{}.handler(WRECK).hp(hp).pos_x(fix(x)).pos_y(fix(y)).x(fix(x)).y(fix(y))
                                     .move_rem_x(0x00020000).move_rem_y(0x00030000).flags(0x10).base_colour(202).colour(0x40).hit_by(0)
                                     .frame(frame(11)).fire_point(0x0003ABCD).heading(0x00FA0000).move_speed(0x00070000));
    }
};

TEST_F(Wreckage, APieceStartsFromItsKindAndIsThrownOffTheBodysHeading) {
    struct Case {
        uint16_t kind, heading, speed;
        uint16_t seed;  // the second generator before the two draws
    };
    // Draws: 0x0100 -> 0x0501 (speed + 1), 0x1906 (25: heading - 7);
    // 0x0000 -> 0x0001 (+0), 0x0006 (0: heading - 32); 0x3300 -> 0xFF01 (+3), 0xFB06 (59: + 27).
    // 333 + 27 is 360 and comes round to 0; 332 + 27 stays at 359.
    const Case cases[] = {{0, 90, 10, 0x0100}, {2, 10, 4, 0x0000}, {4, 350, 0, 0x3300}, {3, 32, 50, 0x0000},
                          {1, 333, 6, 0x3300}, {1, 332, 6, 0x3300}};
    // The speed grows by the low two bits of the first draw, 0 to 3. The heading turns by the low
    // six bits of the second less 32: 0xFB keeps 59, which is 27 more.
    const uint16_t speed_add[] = {1, 0, 3, 0, 3, 3};
    const int heading_add[] = {-7, -32, 27, -32, 27, 27};
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& k = cases[i];
        SCOPED_TRACE(std::to_string(k.kind) + " heading " + std::to_string(k.heading));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(RAM_RNG3_SEED, k.seed);
        const uint32_t o = put_obj(hm, 5, 4, GameObj{}.handler(FRAG_TARGET_FRAGMENT).x(fix(100)).y(fix(60) | 0x8000).coll_flags(0x0A));
        // Whatever throws a piece leaves three words in it for the start row: the kind at +16, the
        // heading at +88 and the speed at +96.
        hm.put16(o + 16, k.kind);
        hm.put16(o + 88, k.heading);
        hm.put16(o + 96, k.speed);
        ASSERT_TRUE(run_obj(FRAG_TARGET_FRAGMENT, o).done());
        const GameObj g = at(o);
        int h = int(k.heading) + heading_add[i];
        // The turned heading has to come back into 0 to 359 before the step table is read: 10 - 32
        // becomes 338, and 350 + 27 becomes 17.
        if (h < 0) h += 360;
        if (h >= 360) h -= 360;
        const uint16_t speed = uint16_t(k.speed + speed_add[i]);
        EXPECT_EQ(g.handler(), WRECK);
        EXPECT_EQ(g.hp(), fix(k.kind + 2));
        EXPECT_EQ(g.frame(), frame(10 + k.kind));
        EXPECT_EQ(g.flip(), 0x60 + k.kind);
        EXPECT_EQ(g.fire_point(), uint32_t(k.kind + 1) << 16 | 0xABCD);
        EXPECT_EQ(hm.ram32(work_block(5, 4) + 8), uint32_t(k.kind) << 16);
        EXPECT_EQ(g.colour(), 202);
        EXPECT_EQ(g.base_colour(), 202);
        EXPECT_EQ(g.flags() & 0x10, 0x10);
        EXPECT_EQ(g.coll_flags(), 0x04);
        EXPECT_EQ(hm.ram16(o + 96), speed);
        // Only the velocity uses the turned heading. The speed, however, is stored with its random
        // part, so the two words a later explosion copies are the thrown heading and the raised
        // speed.
        EXPECT_EQ(hm.ram16(o + 88), k.heading) << "its own heading is kept";
        EXPECT_EQ(uint32_t(g.move_rem_x()), speed * uint32_t(motion_step_entry(uint32_t(h))));
        // The y step is the table's entry a quarter turn further on, so for a heading of 359 the
        // table is read at 449. The product is compared unsigned, as negative entries wrap the
        // same way in 32 bits.
        EXPECT_EQ(uint32_t(g.move_rem_y()), speed * uint32_t(motion_step_entry(uint32_t(h) + 90)));
        // In its first frame the piece only gives way to the scroll; the velocity just worked out
        // is first used by the frame row.
        EXPECT_EQ(g.pos_x(), fix(100) - 0x00018000);
        EXPECT_EQ(g.x(), fix(100) - 0x00018000);
        EXPECT_EQ(g.pos_y(), (fix(60) | 0x8000) - 0x4000);
        EXPECT_EQ(g.y(), (fix(60) | 0x8000) - 0x4000);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

// The order in a frame is move, test for the ground, then add gravity. From 172 a piece comes to
// 174.75 and flies on; from 173 it comes to 175.75 and lands. The crater goes to group 5, then to
// group 6, and if both are full the piece ends without one.
TEST_F(Wreckage, APieceFliesUnderGravityAndLeavesACraterWhereItLandsAtY175) {
    struct Case {
        int16_t y;  // world y before the frame; it moves 3 - 0.25 down
        bool lands;
        bool group5_full = false;  // the crater goes to group 6
        bool group6_full = false;  // with group 5 full: no room for the crater
    };
    for (const Case k : {Case{100, false}, Case{172, false}, Case{173, true}, Case{200, true}, Case{-20, false},
                         Case{200, true, true}, Case{200, true, true, true}}) {
        SCOPED_TRACE(std::to_string(k.y) + (k.group5_full ? " group 5 full" : "") + (k.group6_full ? " group 6 full" : ""));
        pool_all_free(hm);
        if (k.group5_full) fill_group(5);
        if (k.group6_full) {
            fill_group(6);
            for (const uint32_t g : {5u, 6u})
                for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                    if (obj_addr(g, s) != obj_addr(5, 4)) hm.put32(obj_addr(g, s), 0);  // no crater of an earlier case
        }
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        const uint32_t o = piece(100, k.y, 1);  // its last 1/65536 of a hit point
        GameObj p = at(o);
        p.flags(0x10 | OBJ_FL_WAIT_ONSCREEN).write(hm, o);  // not what keeps a piece off the target list
        ASSERT_TRUE(run_obj(WRECK, o).done());
        const GameObj g = at(o);
        const int32_t wx = fix(102) - 0x00018000, wy = fix(k.y + 3) - 0x4000;
        EXPECT_EQ(g.pos_x(), wx);
        EXPECT_EQ(g.pos_y(), wy);
        if (!k.lands) {
            EXPECT_EQ(g.handler(), WRECK);
            EXPECT_EQ(g.x(), wx);
            EXPECT_EQ(g.y(), wy);
            // Gravity is 5000 of 65536 of a pixel a frame, added after the move, so this frame
            // still fell by the old speed. A piece that lands ends before the addition, as its
            // unchanged speed shows below.
            EXPECT_EQ(g.move_rem_y(), 0x00030000 + 5000);
            EXPECT_EQ(g.colour(), 202) << "not hit: its base colour";
            EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{o});
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
            EXPECT_EQ(drawn_sprites(hm).size(), 1u);
            EXPECT_TRUE(live(5, CRATER_START).empty());
            continue;
        }
        EXPECT_EQ(g.handler(), OBJ_DYING1);
        EXPECT_EQ(g.move_rem_y(), 0x00030000);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        if (k.group6_full) {
            EXPECT_TRUE(live(5, CRATER_START).empty());
            EXPECT_TRUE(live(6, CRATER_START).empty());
            continue;
        }
        const std::vector<uint32_t> craters = live(k.group5_full ? 6 : 5, CRATER_START);
        ASSERT_EQ(craters.size(), 1u);
        const GameObj cr = at(craters[0]);
        EXPECT_EQ(cr.param(), 0u) << "spawned with argument 0";
        // The crater starts at the piece's position after the move, so it may lie below the
        // landing line: a piece from 200 leaves it at 202.75.
        EXPECT_EQ(cr.x(), wx);
        EXPECT_EQ(cr.y(), wy);
        EXPECT_EQ(hm.ram16(craters[0] + 16), 3) << "the crater's kind from the frame's third long";
        EXPECT_EQ(cr.parent(), o);
    }
}

// The ways out are tried in an order that these cases pin down. The vortex comes before clear-all,
// and leaving the screen comes before landing. A piece shot down or cleared explodes, while one
// swallowed or off the screen does not.
TEST_F(Wreckage, APieceShotDownClearedSwallowedOrOffScreenEndsItsOwnWay) {
    enum End { SHOT, CLEARED, SWALLOWED, SWALLOWED_CLEARED, OFF_SCREEN, OUTSIDE_THE_VORTEX };
    struct Case {
        const char* what;
        End how;
        int16_t x;
        uint32_t points_hitter, points_scorer;
        int32_t shot_hp = 0;
        bool group9_full = false;  // the small explosion goes to group 10
        bool group10_full = false;  // with group 9 full: no room for it
    };
    const Case cases[] = {
        {"shot down", SHOT, 100, 100, 0},
        {"shot down, group 9 full", SHOT, 100, 100, 0, 0, true},
        {"shot down, no room for the explosion", SHOT, 100, 100, 0, 0, true, true},
        {"overkilled", SHOT, 100, 100, 0, -fix(1)},
        {"cleared", CLEARED, 100, 0, 0},
        {"swallowed", SWALLOWED, 284, 0, 100},
        {"swallowed under clear-all", SWALLOWED_CLEARED, -10, 0, 100},
        {"off screen", OFF_SCREEN, 100, 0, 0},
        {"right of the vortex it flies on", OUTSIDE_THE_VORTEX, 285, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        if (k.group9_full) fill_group(9);
        if (k.group10_full) {
            fill_group(10);
            for (const uint32_t g : {9u, 10u})
                for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(g, s), 0);  // no blast of an earlier case
        }
        clear_all(k.how == CLEARED || k.how == SWALLOWED_CLEARED);
        vortex(k.how == SWALLOWED || k.how == SWALLOWED_CLEARED || k.how == OUTSIDE_THE_VORTEX);
        // A y of 300 is also past the landing line at 175. That no crater is found in this case
        // shows that leaving the screen is tested first.
        const uint32_t o = piece(k.x, k.how == OFF_SCREEN ? 300 : 80, k.how == SHOT ? k.shot_hp : fix(2));
        GameObj p = at(o);
        p.hit_by(2).hit_partner(PLAYER_RECS[0]).pixel_x(k.x).write(hm, o);
        ASSERT_TRUE(run_obj(WRECK, o).done());
        const GameObj g = at(o);
        EXPECT_EQ(score(0), k.points_hitter);
        EXPECT_EQ(score(1), k.points_scorer);
        const std::vector<uint32_t> blasts = live(k.group9_full ? 10 : 9, BLAST_START);
        switch (k.how) {
        case SHOT:
        case CLEARED: {
            EXPECT_EQ(g.handler(), OBJ_DYING1);
            if (k.group10_full) {
                EXPECT_TRUE(live(9, BLAST_START).empty());
                EXPECT_TRUE(blasts.empty());
                break;
            }
            ASSERT_EQ(blasts.size(), 1u);
            const GameObj e = at(blasts[0]);
            EXPECT_EQ(e.param(), 0u) << "spawned with argument 0";
            // The small explosion is spawned 20 right of and 20 below the piece; its own start row
            // then moves it 24 left and 16 up.
            EXPECT_EQ(e.x(), fix(k.x + 20));
            EXPECT_EQ(e.y(), fix(80 + 20));
            EXPECT_EQ(hm.ram16(blasts[0] + 88), 250);
            EXPECT_EQ(hm.ram16(blasts[0] + 96), 7);
            break;
        }
        case SWALLOWED:
        case SWALLOWED_CLEARED:
            // Under clear-all a swallowed piece ends at once; otherwise it goes to the vortex's
            // own dying state. Both score, go to y 0 and leave no explosion.
            EXPECT_EQ(g.handler(), k.how == SWALLOWED ? COLL_STATE_DYING_OFF_VORTEX : OBJ_DYING1);
            EXPECT_EQ(g.colour(), 202);
            EXPECT_EQ(g.pixel_y(), 0);
            EXPECT_EQ(g.pos_y(), fix(80)) << "not moved";
            EXPECT_TRUE(blasts.empty());
            break;
        case OFF_SCREEN:
            EXPECT_EQ(g.handler(), OBJ_DYING1);
            EXPECT_TRUE(blasts.empty());
            EXPECT_TRUE(live(5, CRATER_START).empty());
            break;
        case OUTSIDE_THE_VORTEX:
            EXPECT_EQ(g.handler(), WRECK);
            // The vortex reaches to x 284. At 285 the piece has an ordinary frame, 2 right less
            // the scroll, and comes to 285.5.
            EXPECT_EQ(g.pos_x(), fix(k.x + 2) - 0x00018000);
            break;
        }
        if (k.how != OUTSIDE_THE_VORTEX) {
            EXPECT_TRUE(drawn_sprites(hm).empty());
        }
    }
}

// ---- the small explosion ------------------------------------------------------------------------

TEST_F(HoverPieces, TheSmallExplosionStartsMovingAlongItsHeadingWithItsSoundOrDeclinesAboveSpeed50) {
    struct Case {
        uint16_t heading, speed;
        bool alt;
        bool declines;
    };
    for (const Case k : {Case{30, 50, false, false}, Case{200, 0, true, false}, Case{30, 51, false, true},
                         Case{30, 0x8000, false, true}}) {
        SCOPED_TRACE(std::to_string(k.heading) + " at " + std::to_string(k.speed));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const uint32_t o = put_obj(hm, 9, 0, GameObj{}.handler(BLAST_START).x(fix(120) | 0x0400).y(fix(90)).colour(3));
        hm.put16(o + 88, k.heading);
        hm.put16(o + 96, k.speed);
        const RowResult r = run_obj(BLAST_START, o);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(played(r).empty());
            continue;
        }
        ASSERT_TRUE(r.done());
        const GameObj g = at(o);
        EXPECT_EQ(g.handler(), ATTACK_DEBRIS_MAIN);
        // The start is 24 left and 16 up, less one frame's scroll: from (120, 90) to about (94.5,
        // 73.75). The velocity is set up here but not yet applied.
        EXPECT_EQ(g.x(), (fix(120 - 24) | 0x0400) - 0x00018000);
        EXPECT_EQ(g.y(), fix(90 - 16) - 0x4000);
        EXPECT_EQ(g.hp(), fix(1));
        EXPECT_EQ(g.colour(), 202);
        EXPECT_EQ(g.behaviour(), ROM_BLAST_LIST);
        EXPECT_EQ(g.frame(), frame(4));
        EXPECT_EQ(uint32_t(g.move_rem_x()), k.speed * uint32_t(motion_step_entry(k.heading)));
        EXPECT_EQ(uint32_t(g.move_rem_y()), k.speed * uint32_t(motion_step_entry(k.heading + 90u)));
        // The alternate sound is 83 above the usual one, here 27 and 110, and the same distance
        // holds for the crater's 36 and 119.
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 110 : 27)});
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

// ---- the crater ------------------------------------------------------------------------------------

constexpr uint32_t CRATER = 0x100A98, CRATER_KINDS = 0x100B00, CRATER_LIST = 0x100B28;

TEST_F(HoverPieces, ACraterStartsWhereItsKindPutsItDrawsItselfAndPlaysItsSound) {
    for (uint32_t k = 0; k < 3; k++) {
        // A crater kind is four words: an offset in x, an offset in y, and the two flame
        // distances. The x offset is negative to show that the words are read as signed. Kind 2
        // has -5, 7, 22 and 32.
        hm.poke_rom16(CRATER_KINDS + 8 * k, uint16_t(-3 - int(k)));
        hm.poke_rom16(CRATER_KINDS + 8 * k + 2, uint16_t(5 + k));
        hm.poke_rom16(CRATER_KINDS + 8 * k + 4, uint16_t(20 + k));
        hm.poke_rom16(CRATER_KINDS + 8 * k + 6, uint16_t(30 + k));
    }
    put_behaviour(hm, CRATER_LIST, {{5, 0x0061, frame(8), frame(9)}}, 0);
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        const uint32_t o = put_obj(hm, 5, 6, GameObj{}.handler(CRATER_START).x(fix(100)).y(fix(175)).flip(0));
        hm.put16(o + 16, 2);
        native_regs_t in{};
        // The crater rows are run as functions, with registers going in and coming out, because
        // what they leave in the registers is checked too.
        const RowResult r = run_fn(CRATER_START, o, &in);
        ASSERT_TRUE(r.done());
        const GameObj g = at(o);
        EXPECT_EQ(g.handler(), CRATER);
        EXPECT_EQ(g.x(), fix(100 - 5) - 0x00018000);
        EXPECT_EQ(g.y(), fix(175 + 7) - 0x4000);
        // These words are kept for the frame row: the first is the first flame's distance from the
        // crater, the second is the distance from that flame to the other.
        EXPECT_EQ(hm.ram16(o + 88), 22);
        EXPECT_EQ(hm.ram16(o + 96), 32);
        EXPECT_EQ(g.behaviour(), CRATER_LIST);
        EXPECT_EQ(g.fire_point(), frame(9));
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 119 : 36)});
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{tile(8), 93, 181, 0}}));
        // The one-tile draw: x over the attribute as drawn (the entry's flip 0x61 over 0x0005).
        EXPECT_EQ(r.regs.d[0], 93u << 16 | 0x6105);
        EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000) | 0x6100) << "its high word kept";
        // A sprite entry takes 16 bytes, so A1 tells how many were written: one here, three once
        // the flames are drawn.
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
    }
}

// For each flame the row borrows the crater's own x, flip and frame, and puts them back from the
// stack afterwards. With -20 and 40 the flames stand at x - 20 and x + 20: 79 and 119 beside a
// crater at 99.
TEST_F(HoverPieces, ACraterDrawsItselfAndItsFlamesEitherSideAndEndsOnAHeldList) {
    put_behaviour(hm, CRATER_LIST, {{2, 0x0061, frame(8), frame(9)}, {1, 0x0062, frame(10), frame(11)}});
    const uint32_t o = put_obj(hm, 5, 6, GameObj{}.handler(CRATER).x(fix(100) | 0x8000).y(fix(150)).flip(2).colour(0).zoom_x(0).zoom_y(0)
                                             .behaviour(CRATER_LIST).behaviour_timer(2).frame(frame(8)).fire_point(frame(9)));
    hm.put16(o + 88, uint16_t(-20));
    hm.put16(o + 96, 40);
    std::vector<std::vector<SpriteDrawn>> frames;
    for (int n = 0; n < 3; n++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t in{};
        const RowResult r = run_fn(CRATER, o, &in);
        ASSERT_TRUE(r.done());
        frames.push_back(drawn_sprites(hm));
        const GameObj g = at(o);
        if (n == 2) {
            EXPECT_EQ(g.handler(), OBJ_DYING1) << "the hold marker leaves the count at 0";
            EXPECT_EQ(r.regs.d[0], (0x00004000u & 0xFFFF0000) | 0x8000);
            break;
        }
        const int x = n == 0 ? 99 : 97;  // 100.5 less a pixel and a half a frame
        EXPECT_EQ(g.pixel_x(), x) << "its own x back from the stack";
        EXPECT_EQ(g.flip(), n == 0 ? 2 : 0x62) << "the entry's, back from the stack";
        EXPECT_EQ(g.frame(), n == 0 ? frame(8) : frame(10));
        // The stack below A7: x word, flip byte, frame long.
        const uint32_t sp = StackCall{}.entry_a7() - 8;
        EXPECT_EQ(hm.ram16(sp), uint16_t(x));
        EXPECT_EQ(hm.ram8(sp + 2), g.flip());
        EXPECT_EQ(hm.ram32(sp + 4), g.frame());
        // After the third draw: the flame flipped, 40 right of the first.
        EXPECT_EQ(r.regs.d[0], uint32_t(x - 20 + 40) << 16 | ((0x0005 ^ 0x0100) & 0xFF00) | 0x05 | 0) << hex(r.regs.d[0]);
        EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000) | 0x0100u);
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 48);
    }
    const uint16_t flame0 = tile(9), flame1 = tile(11);
    EXPECT_EQ(frames[0], (std::vector<SpriteDrawn>{{tile(8), 99, 149, 0}, {flame0, 79, 149, 0}, {flame0, 119, 149, 0}}));
    EXPECT_EQ(frames[1], (std::vector<SpriteDrawn>{{tile(10), 97, 149, 0}, {flame1, 77, 149, 0}, {flame1, 117, 149, 0}}));
    EXPECT_TRUE(frames[2].empty());
}

// A flame may be a grid of cells instead of one tile. The registers at the end are then those of
// the loops that walk the grid, and the flipped flame, drawn last, decides them.
TEST_F(HoverPieces, ACratersGridFlameLeavesTheDrawingLoopsRegisters) {
    // A grid of two cells a column and two columns, the second cell empty.
    constexpr uint32_t GRID = 0x0E7000;
    hm.poke_rom16(GRID, 2);
    hm.poke_rom16(GRID + 2, 2);
    const uint16_t cells[4][2] = {{0x700, 0x0003}, {0, 0}, {0x702, 0x0013}, {0x703, 0x0023}};
    for (uint32_t i = 0; i < 4; i++) {
        hm.poke_rom16(GRID + 4 + 4 * i, cells[i][0]);
        hm.poke_rom16(GRID + 6 + 4 * i, cells[i][1]);
    }
    put_behaviour(hm, CRATER_LIST, {{5, 0x0061, frame(8), GRID}}, 0);
    const uint32_t o = put_obj(hm, 5, 6, GameObj{}.handler(CRATER).x(fix(100)).y(fix(100) | 0x8000).flip(0).colour(0)
                                             .zoom_y(0x10).zoom_x(0x20).behaviour(CRATER_LIST).behaviour_timer(3)
                                             .frame(frame(8)).fire_point(GRID));
    native_regs_t in{};
    const RowResult r = run_fn(CRATER, o, &in);
    ASSERT_TRUE(r.done());
    // The flipped flame: its columns from the last, cells in order.
    EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
    EXPECT_EQ(r.regs.d[1], 0x0001FFFFu);
    EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16 * 7) << "one tile, then three cells twice";
    // The y runs in sixteenths of a pixel. It starts at 100 x 16 and moves on by 256 less the zoom
    // of 0x10, that is 240, for each of the two cells: 2080 at the end.
    EXPECT_EQ(r.regs.d[2], uint32_t(1600 + 2 * 240));
    EXPECT_EQ(r.regs.d[3], 100u) << "the last column's first cell sets the y";
    EXPECT_EQ(r.regs.d[4], (((in.d[4] >> 16) & 0x7FFF) | 0x8000) << 16 | 0xC100);
    EXPECT_EQ(r.regs.d[5], 0xFF1FFF10u);
    // This is the negated pair of cell steps, x in the high word and y in the low: 256 - 0x20 is
    // 224 and 256 - 0x10 is 240, and 0 - 0x00E000F0 is 0xFF1FFF10. Without zoom both are 256,
    // which gives the 0xFEFFFF00 of the next test.
    EXPECT_EQ(r.regs.d[6], (in.d[6] & 0xFFFF0000) | 4);
    // D6 steps 4 bytes from cell to cell and D7 steps 8 bytes back from column to column. A2
    // starts at the last column, GRID + 12, and after two steps stands at GRID - 4. A3 keeps the
    // start of the column walked last.
    EXPECT_EQ(r.regs.d[7], (in.d[7] & 0xFFFF0000) | 0xFFF8);
    EXPECT_EQ(r.regs.a[3], GRID + 4);
    EXPECT_EQ(r.regs.a[2], GRID - 4);
    EXPECT_EQ(at(o).flip(), 0);
}

TEST_F(HoverPieces, ACraterStartingOnAMirroredGridLeavesTheDrawingLoopsRegisters) {
    // Two cells a row, two rows: the first row full, the second empty, so
    // the row that comes last in the walk decides what D3 and D4 keep.
    constexpr uint32_t GRID = 0x0E7000;
    hm.poke_rom16(GRID, 2);
    hm.poke_rom16(GRID + 2, 2);
    const uint16_t cells[4][2] = {{0x700, 0x0003}, {0x701, 0x0013}, {0, 0}, {0, 0}};
    for (uint32_t i = 0; i < 4; i++) {
        hm.poke_rom16(GRID + 4 + 4 * i, cells[i][0]);
        hm.poke_rom16(GRID + 6 + 4 * i, cells[i][1]);
    }
    struct Case {
        uint8_t flip;
        uint32_t d3, d4_low, d4_high_bit, a3, a2;
        uint16_t row_step;
    } cases[] = {
        // Mirrored cells: the full row walks right to left and is walked first.
        {2, 0x7203, 0xC200, 0, GRID + 16, GRID + 24, 8},
        // Mirrored both ways: the empty row first, then the full one.
        {3, 0x7303, 0xF300, 0x80000000, GRID + 8, GRID, 0xFFF8},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.flip));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_behaviour(hm, CRATER_LIST, {{5, k.flip, GRID, frame(9)}}, 0);
        const uint32_t o = put_obj(hm, 5, 6, GameObj{}.handler(CRATER_START).x(fix(100)).y(fix(100)));
        hm.put16(o + 16, 0);
        native_regs_t in{};
        const RowResult r = run_fn(CRATER_START, o, &in);
        ASSERT_TRUE(r.done());
        // The crater was put at y 100 and only the quarter-pixel scroll is taken off. This stops
        // the case early if kind 0 brought an offset of its own, since the register values below
        // are worked out for y 99.
        ASSERT_EQ(at(o).pixel_y(), 99);
        EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
        EXPECT_EQ(r.regs.d[1], 0x0001FFFFu);
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16 * 3) << "two cells and the empty column's entry";
        EXPECT_EQ(r.regs.d[2], uint32_t(99 * 16 + 2 * 256)) << "not zoomed";
        EXPECT_EQ(r.regs.d[3], k.d3) << hex(r.regs.d[3]);
        EXPECT_EQ(r.regs.d[4], (((in.d[4] >> 16) & 0x7FFF) << 16 | k.d4_high_bit | k.d4_low)) << hex(r.regs.d[4]);
        EXPECT_EQ(r.regs.d[5], 0xFEFFFF00u);
        EXPECT_EQ(r.regs.d[6], (in.d[6] & 0xFFFF0000) | 0xFFFC);
        // Cells are walked backwards, 4 bytes at a time, in both cases; only the direction of the
        // rows changes, 8 on or 8 back.
        EXPECT_EQ(r.regs.d[7], (in.d[7] & 0xFFFF0000) | k.row_step);
        EXPECT_EQ(r.regs.a[3], k.a3);
        // For flip 2 the walk starts at the first row's last cell, GRID + 8, and two rows on is
        // GRID + 24. For flip 3 it starts at the last row's last cell, GRID + 16, and two rows
        // back is GRID.
        EXPECT_EQ(r.regs.a[2], k.a2);
    }
}

TEST_F(HoverPieces, ACratersGridFlameInAColourKeepsTheAttributesHighByteInD3) {
    // One row of two cells: the second cell's attribute word is XORed into
    // D4's low word, and the crater's colour replaces the low byte.
    constexpr uint32_t GRID = 0x0E7100;
    hm.poke_rom16(GRID, 2);
    hm.poke_rom16(GRID + 2, 1);
    hm.poke_rom16(GRID + 4, 0x710);
    hm.poke_rom16(GRID + 6, 0x0005);
    hm.poke_rom16(GRID + 8, 0x711);
    hm.poke_rom16(GRID + 10, 0x0A01);
    put_behaviour(hm, CRATER_LIST, {{5, 0x0061, frame(8), GRID}}, 0);
    const uint32_t o = put_obj(hm, 5, 6, GameObj{}.handler(CRATER).x(fix(100)).y(fix(100) | 0x8000).flip(0).colour(0x24)
                                             .behaviour(CRATER_LIST).behaviour_timer(3).frame(frame(8)).fire_point(GRID));
    native_regs_t in{};
    const RowResult r = run_fn(CRATER, o, &in);
    ASSERT_TRUE(r.done());
    // The last cell gives 0xF100 XOR 0x0A01 = 0xFB01. Without the top bit that is 0x7B01, and the
    // colour 0x24 in place of the low byte makes 0x7B24.
    EXPECT_EQ(r.regs.d[3], 0x7B24u) << hex(r.regs.d[3]);
    EXPECT_EQ(r.regs.d[4], (((in.d[4] >> 16) & 0x7FFF) | 0x8000) << 16 | 0xF100) << hex(r.regs.d[4]);
    EXPECT_EQ(r.regs.a[3], GRID + 4);
}

// A frame too large for the sprite list is the one thing that declines the
// rows that draw, with nothing written and before any sound: each of the
// turret's three sprites, a drop, a piece starting or in flight, the small
// explosion, and the crater starting or with either of its two frames.
TEST_F(Wreckage, AFrameTooLargeForTheSpriteListDeclinesEachDrawBeforeAnySound) {
    put_behaviour(hm, CRATER_LIST, {{5, 0x0061, frame(8), frame(9)}}, 0);
    // The turret draws three frames in one row, and each is broken in turn. When the last one is
    // too large the first two must not have been written either, so the row has to measure all
    // three before it draws.
    const auto turret = [&] {
        body(120, 40);
        return run_obj(TURRET, put_obj(hm, 3, 1, GameObj{}.handler(TURRET).parent(BODY).hp(fix(5)).frame(frame(1))
                                                     .behaviour(TURRET_LIST).behaviour_timer(1)));
    };
    const auto crater = [&] {
        return run_fn(CRATER, put_obj(hm, 5, 6, GameObj{}.handler(CRATER).x(fix(100)).y(fix(150)).behaviour(CRATER_LIST)
                                                    .behaviour_timer(3).frame(frame(8)).fire_point(frame(9))));
    };
    const struct {
        const char* what;
        uint32_t frame;
        std::function<RowResult()> run;
    } cases[] = {
        {"the body under the turret", frame(0), turret},
        {"the turret's next picture", frame(2), turret},
        {"the turret's top", TURRET_TOP_FRAME, turret},
        {"a drop", frame(7),
         [&] { return run_obj(DROP, put_obj(hm, 5, 3, GameObj{}.handler(DROP).y(fix(100)).behaviour(list(2)).behaviour_timer(3).frame(frame(7)))); }},
        {"a piece starting", frame(11),
         [&] {
             const uint32_t o = put_obj(hm, 5, 4, GameObj{}.handler(FRAG_TARGET_FRAGMENT).x(fix(100)).y(fix(60)));
             // Kind 1 has frame(11), the frame this case breaks, so the word here and the frame
             // named in the table must agree.
             hm.put16(o + 16, 1);  // kind 1
             return run_obj(FRAG_TARGET_FRAGMENT, o);
         }},
        {"a piece in flight", frame(11), [&] { return run_obj(WRECK, piece(100, 100)); }},
        {"the small explosion", frame(4),
         [&] {
             const uint32_t o = put_obj(hm, 9, 0, GameObj{}.handler(BLAST_START).x(fix(120)).y(fix(90)));
             hm.put16(o + 88, 30);
             hm.put16(o + 96, 5);
             return run_obj(BLAST_START, o);
         }},
        {"a crater starting", frame(8),
         [&] { return run_fn(CRATER_START, put_obj(hm, 5, 6, GameObj{}.handler(CRATER_START).x(fix(100)).y(fix(175)))); }},
        {"a crater", frame(8), crater},
        {"a crater's flames", frame(9), crater},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.poke_rom32(k.frame, 0x00000003);  // a grid of 0 rows reads as 65536 of them
        const RowResult r = k.run();
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(played(r).empty());
        put_tile_frame(hm, k.frame, 0x0777);
        ASSERT_TRUE(k.run().done()) << "drawn whole";
    }
}

TEST_F(HoverPieces, TheRowsAreObjectRowsOfItsSubsystem) {
    expect_obj_rows({TURRET_START, TURRET, SHADOW_START, SHADOW, FRAG_TARGET_DEBRIS, DROP, FRAG_TARGET_FRAGMENT, WRECK, BLAST_START}, 9);
    // The crater's two rows are checked as function rows, in keeping with the run_fn calls above;
    // the others take just an object.
    expect_fn_rows({CRATER_START, CRATER}, 9);
}

}  // namespace
