// The building blocks of the script-driven enemies: screen bounds, the wait
// timer, the type-0 and type-10 animation routines, the steps of an active
// enemy's frame and the launch.
#include <functional>
#include <iterator>
#include <vector>

#include "game/bosses/scripted/obj_17D394.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

// Each object sits in slot 0 of its own group, so object() can rebuild all three without one
// overwriting another. The launch's effects go to group 11, well away from them.
constexpr uint32_t O = obj_addr(5, 0);
constexpr uint32_t PARENT = obj_addr(2, 0);
constexpr uint32_t SHOT = obj_addr(7, 0);

// F1 and F2 are single tiles. GRID is 3 cells down and 2 across, unequal on purpose so that
// swapped axes show up in the centring test.
constexpr uint32_t F1 = 0x1C0000, F2 = 0x1C0008, GRID = 0x1C0100;
// Each list begins with a type word and its steps follow two bytes later. That is why the tests
// pass LIST0 to a start but expect LIST0 + 2 in the object.
constexpr uint32_t LIST0 = 0x1D0000, LIST10 = 0x1D0100, LIST_END = 0x1D0200, LIST3 = 0x1D0300, LIST_TO3 = 0x1D0400;
// No frame data is written at these addresses. The direction tests compare frame pointers and draw
// nothing from them.
constexpr uint32_t dir_frame(uint32_t i) { return 0x1E0000 + 0x10 * i; }

// The constructor lays out the ROM tables shared by the tests, and object() rebuilds the RAM side.
// A test that loops over cases calls object() for each one, because the routines change the
// object, the scores and the list ends.
class ScriptEnemy : public ScriptBossTest {
protected:
    ScriptEnemy() {
        put_tile_frame(hm, F1, 0x301);
        put_tile_frame(hm, F2, 0x302);
        put_grid_frame(hm, GRID, 3, 2, 0x310);
        // Two timed steps, then a chain to the direction table.
        hm.poke_rom16(LIST0, 0);
        // A step is a frame count and a frame pointer. With a count of 0 the pointer is instead
        // the address of the next list, type word included.
        put_anim_list(hm, LIST0 + 2, {{2, F1}, {1, F2}, {0, LIST10}});
        // 32 directions, each with its own frame and flip byte.
        hm.poke_rom16(LIST10, 10);
        for (uint32_t i = 0; i < 32; i++) {
            // An entry takes six bytes: a four-byte frame pointer, then the attribute word.
            // Direction 9 therefore starts at LIST10 + 2 + 54.
            hm.poke_rom32(LIST10 + 2 + 6 * i, dir_frame(i));
            // The low byte is the direction number and ends up as the flip byte. The high byte
            // 0xA5 is a marker that would be noticed if it reached the colour.
            hm.poke_rom16(LIST10 + 6 + 6 * i, uint16_t(0xA500 | i));
        }
        hm.poke_rom16(LIST_END, 0);
        // The negative count ends the list. Its frame pointer is 0, so a routine that loaded this
        // step's frame would lose F1.
        put_anim_list(hm, LIST_END + 2, {{1, F1}, {-1, 0}});
        hm.poke_rom16(LIST3, 3);
        put_anim_list(hm, LIST3 + 2, {{4, F2}});
        hm.poke_rom16(LIST_TO3, 0);
        // The first step has a valid type, so the start succeeds and the refusal can come only
        // when the chain reaches LIST3.
        put_anim_list(hm, LIST_TO3 + 2, {{1, F1}, {0, LIST3}});
        // Bounds: asymmetric, each set its own.
        const int16_t words[12] = {0, 320, -10, 240, -32, 352, -40, 272, 16, 300, 8, 200};
        // Four words make a set, in the order left, right, top, bottom. Set 1 is 0 to 320 by -10
        // to 240, set 2 is -32 to 352 by -40 to 272, set 3 is 16 to 300 by 8 to 200.
        for (uint32_t i = 0; i < 12; i++) hm.poke_rom16(0x1849F8 + 2 * i, uint16_t(words[i]));
    }
    // Frees the whole pool first, so anything a test adds to it, such as a filled group, has to
    // come after this call.
    void object(const GameObj& o) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)));
        // The shot belongs to the second player. A hit by it must be traced through this parent
        // link to reach a score.
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        put_obj(hm, 5, 0, o);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // An end pointer equal to the start of its list means an empty list, so registration can
        // be measured from zero entries.
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
    }
    // Returns the routine's own result and keeps the captured run in `last`, so a test can check
    // both the answer and what was written.
    int call(const std::function<int()>& f) {
        int r = 0;
        last = capture([&] { r = f(); });
        return r;
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
    RowResult last;
};

// ---- bounds and timer -------------------------------------------------------------------

TEST_F(ScriptEnemy, BoundsSetsCountTheirEdgesAsTheCallerSays) {
    // The last two columns differ just for points lying on an edge: x = 0 in set 1 is in when
    // edges count as inside and out when they count as outside.
    struct Case {
        EnemyBounds set;
        int16_t x, y;
        bool inside_incl, inside_strict;
    } cases[] = {
        {EnemyBounds::set1, 0, 100, true, false},     {EnemyBounds::set1, 1, 100, true, true},
        {EnemyBounds::set1, -1, 100, false, false},   {EnemyBounds::set1, 320, 100, true, false},
        {EnemyBounds::set1, 100, -10, true, false},   {EnemyBounds::set1, 100, 240, true, false},
        {EnemyBounds::set1, 100, 241, false, false},  {EnemyBounds::set2, -32, -40, true, false},
        {EnemyBounds::set2, 351, 271, true, true},    {EnemyBounds::set2, 353, 0, false, false},
        {EnemyBounds::set3, 16, 8, true, false},      {EnemyBounds::set3, 15, 100, false, false},
        {EnemyBounds::set3, 299, 199, true, true},    {EnemyBounds::set3, 100, 201, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.set) << ": " << k.x << "," << k.y);
        object(GameObj{}.world_x(fixed(k.x)).world_y(fixed(k.y)));
        EXPECT_EQ(ScriptEnemy_Within(&ctx, O, k.set, BoundsEdge::inside), k.inside_incl);
        EXPECT_EQ(ScriptEnemy_Within(&ctx, O, k.set, BoundsEdge::outside), k.inside_strict);
    }
    // Each axis on its own.
    EXPECT_TRUE(ScriptEnemy_WithinX(&ctx, 320, EnemyBounds::set1, BoundsEdge::inside));
    // 320 is set 1's right edge but lies beyond its bottom of 240, so reading the wrong pair of
    // words would turn this answer round. The next two lines do the same with 272 and 8.
    EXPECT_FALSE(ScriptEnemy_WithinY(&ctx, 320, EnemyBounds::set1, BoundsEdge::inside));
    EXPECT_TRUE(ScriptEnemy_WithinY(&ctx, 272, EnemyBounds::set2, BoundsEdge::inside));
    EXPECT_FALSE(ScriptEnemy_WithinX(&ctx, 8, EnemyBounds::set3, BoundsEdge::inside));
}

// Needs no fixture, since the window comes from the coordinates alone and not from the bounds in
// ROM.
TEST(ScriptEnemyWindow, TheFixedWindowRunsFromMinusSixteenTo335By247) {
    struct Case {
        int16_t x, y;
        bool in;
    } cases[] = {{-16, -16, true}, {-17, 0, false}, {335, 247, true}, {336, 0, false}, {0, 248, false},
                 {0, -17, false}, {-32000, 0, false}};
    for (const Case& k : cases) EXPECT_EQ(ScriptEnemy_InWindow(k.x, k.y), k.in) << k.x << "," << k.y;
}

TEST_F(ScriptEnemy, TheWaitCountsDownAndEndsBelowTwoOrAboveHalfTheRange) {
    // The test is on the value after the decrement, read as signed: zero or less is over. 2
    // becomes 1 and waits, 0x8000 becomes 0x7FFF and waits, 0x8001 becomes 0x8000, which is
    // negative, and ends.
    struct Case {
        uint16_t before;
        bool over;
    } cases[] = {{0, true}, {1, true}, {2, false}, {35, false}, {0x8000, false}, {0x8001, true}, {0xFFFF, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.before);
        object(GameObj{}.timer(k.before));
        EXPECT_EQ(Timer_Expired(&ctx, O + OBJ_TIMER), k.over);
        // The count is written back even when the wait is over, so 0 wraps to 0xFFFF and a further
        // call would report the end again.
        EXPECT_EQ(hm.ram16(O + 6), uint16_t(k.before - 1));
    }
}

// ---- animation ---------------------------------------------------------------------------

// A type-0 list runs its steps, chains at a step of no frames into the next
// list and counts the chained start's frame down too.
TEST_F(ScriptEnemy, ATimedListStepsThenChainsIntoTheDirectionTable) {
    object(GameObj{}.angle(0x4400).colour(0x33));
    ASSERT_EQ(call([&] { return anim_start(&ctx, O, LIST0); }), 0);
    EXPECT_EQ(obj(O).anim_type(), 0);
    EXPECT_EQ(obj(O).anim_list(), LIST0 + 2);
    EXPECT_EQ(obj(O).frame(), F1);
    // The start loads the step's count without using any of it; the first tick does that.
    EXPECT_EQ(int16_t(obj(O).anim_timer()), 2);

    std::vector<uint32_t> shown;
    std::vector<int16_t> timers;
    // From 2 the ticks give 1 and 0 on F1. The third loads F2 with 1 and counts it to 0 at once.
    // The fourth chains, loading a count of 1 and taking it to 0, and the fifth finds the type-10
    // list, which leaves the count alone.
    for (int f = 0; f < 5; f++) {
        ASSERT_EQ(call([&] { return anim_tick(&ctx, O); }), 0) << f;
        shown.push_back(obj(O).frame());
        timers.push_back(int16_t(obj(O).anim_timer()));
    }
    // Heading 0x44: direction (0x44 + 4) / 8 = 9.
    EXPECT_EQ(shown, (std::vector<uint32_t>{F1, F1, F2, dir_frame(9), dir_frame(9)}));
    EXPECT_EQ(timers, (std::vector<int16_t>{1, 0, 0, 0, 0}));
    EXPECT_EQ(obj(O).anim_type(), 10);
    EXPECT_EQ(obj(O).anim_list(), LIST10 + 2);
    EXPECT_EQ(obj(O).flip(), 9);
    EXPECT_EQ(obj(O).colour(), 0x33);  // the attribute's high byte stays out
}

TEST_F(ScriptEnemy, TheDirectionTableTakesTheNearestOfThirtyTwoDirections) {
    struct Case {
        // Adding 4 before dividing by 8 rounds to the nearest direction, in eight bits: 0xFB gives
        // 0xFF / 8 = 31, while 0xFC wraps to 0 and gives direction 0.
        uint8_t angle;
        uint32_t direction;
    } cases[] = {{0x00, 0}, {0x03, 0}, {0x04, 1}, {0xFB, 31}, {0xFC, 0}, {0x80, 16}, {0x7C, 16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.angle));
        // The heading's low byte is set to 0xFF to prove that it takes no part: 0x03FF is still
        // direction 0.
        object(GameObj{}.angle(uint16_t(k.angle << 8 | 0xFF)));
        ASSERT_EQ(call([&] { return anim_start(&ctx, O, LIST10); }), 0);
        EXPECT_EQ(obj(O).frame(), dir_frame(k.direction));
        EXPECT_EQ(obj(O).flip(), k.direction);
        EXPECT_EQ(obj(O).anim_timer(), 1);
        // The tick follows the heading.
        hm.put8(O + 32, uint8_t(k.angle + 8));
        ASSERT_EQ(call([&] { return anim_tick(&ctx, O); }), 0);
        EXPECT_EQ(obj(O).frame(), dir_frame((k.direction + 1) % 32));
        EXPECT_EQ(obj(O).anim_timer(), 1);
    }
}

// A list that ends on a negative frames word leaves -1 from the next step
// on; types other than 0 and 10 decline, at the start, the tick or a chain.
TEST_F(ScriptEnemy, AnEndedListHoldsMinusOneAndOtherTypesDecline) {
    object(GameObj{});
    ASSERT_EQ(call([&] { return anim_start(&ctx, O, LIST_END); }), 0);
    std::vector<int16_t> timers;
    for (int f = 0; f < 4; f++) {
        ASSERT_EQ(call([&] { return anim_tick(&ctx, O); }), 0);
        timers.push_back(int16_t(obj(O).anim_timer()));
    }
    // The first tick uses up the single frame of F1, the second reads the end step and stores its
    // -1, and later ticks leave that value as it is.
    EXPECT_EQ(timers, (std::vector<int16_t>{0, -1, -1, -1}));
    EXPECT_EQ(obj(O).frame(), F1);

    EXPECT_EQ(call([&] { return anim_start(&ctx, O, LIST3); }), -1);
    // The start refuses this list, so the object is put into the middle of it by hand to reach the
    // tick's own type check.
    object(GameObj{}.anim_type(3).anim_list(LIST3 + 2).anim_timer(2));
    EXPECT_EQ(call([&] { return anim_tick(&ctx, O); }), -1);
    object(GameObj{});
    ASSERT_EQ(call([&] { return anim_start(&ctx, O, LIST_TO3); }), 0);
    ASSERT_EQ(call([&] { return anim_tick(&ctx, O); }), 0);
    // The first tick only brings the count to 0. The chain is read on this second one, and the
    // refusal of the new list becomes the tick's result.
    EXPECT_EQ(call([&] { return anim_tick(&ctx, O); }), -1);
}

// ---- steps of an active enemy --------------------------------------------------------------

TEST_F(ScriptEnemy, ABossDefeatTakesTheHitPoints) {
    struct Case {
        // Hit points are signed with a 16-bit fraction, so 1 is the smallest amount still alive,
        // and both zero and negative values count as destroyed.
        int32_t hp;
        bool defeat, destroyed;
    } cases[] = {{1, false, false}, {0, false, true}, {-fixed(2), false, true}, {fixed(9), true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hp);
        object(GameObj{}.hp(k.hp));
        // Bit 0x10 makes the routine clear the hit points before judging them. The other cases set
        // 0x08 to show that a neighbouring bit does nothing.
        hm.put8(RAM_SYS_FLAGS, k.defeat ? 0x10 : 0x08);
        EXPECT_EQ(ScriptEnemy_Destroyed(&ctx, O), k.destroyed);
        EXPECT_EQ(obj(O).hp(), k.defeat ? 0 : k.hp);
    }
}

TEST_F(ScriptEnemy, TheSpriteIsShownCentredOnTheAnchor) {
    GameObj o = GameObj{}.world_x(fixed(100, 0x8000)).world_y(fixed(60)).x(fixed(1, 0x1234)).frame(GRID);
    object(o.anim_list(LIST0 + 2).anim_timer(5).anim_type(0));
    ASSERT_EQ(call([&] { return ScriptEnemy_Show(&ctx, O); }), 0);
    // Half of the grid's size comes off: 2 cells of 16 pixels across give 16, 3 cells down give
    // 24. The anchor's half pixel is dropped.
    EXPECT_EQ(obj(O).pixel_x(), 100 - 16);
    EXPECT_EQ(obj(O).pixel_y(), 60 - 24);
    EXPECT_EQ(uint16_t(obj(O).x()), 0x1234);  // only the integer words
    EXPECT_EQ(obj(O).anim_timer(), 4);
    object(o.anim_type(3));
    EXPECT_EQ(call([&] { return ScriptEnemy_Show(&ctx, O); }), -1);
}

TEST_F(ScriptEnemy, RegistrationPutsTheEnemyInTheHazardListAndWhenItCanBeShotTheTargetList) {
    for (const bool shot : {false, true}) {
        object(GameObj{});
        ScriptEnemy_Register(&ctx, O, shot);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + 4);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST), O);
        // An entry is a four-byte object address, so the end moves by 4, or stays put when the
        // enemy cannot be shot.
        EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_TARGET_LIST + (shot ? 4 : 0));
        if (shot) {
            EXPECT_EQ(hm.ram32(COLL_TARGET_LIST), O);
        }
    }
}

// One hit: 6, 8, the base colour; a second hit while 8 shows 6 again, one
// while 6 goes on to 8.
TEST_F(ScriptEnemy, AHitFlashesSixThenEightThenTheBaseColour) {
    // One entry per frame. In the second row the third frame's hit finds colour 8 and restarts at
    // 6; in the third row the second hit finds 6 and does not lengthen the flash.
    struct Case {
        std::vector<uint8_t> hits, colours;
    } cases[] = {
        {{1, 0, 0, 0}, {6, 8, 0x2C, 0x2C}},
        {{2, 0, 1, 0}, {6, 8, 6, 8}},
        {{1, 1, 0, 0}, {6, 8, 0x2C, 0x2C}},
    };
    for (const Case& k : cases) {
        object(GameObj{}.colour(0x2C).hit_partner(0x12345678));
        // Offset 34 holds the base colour the flash returns to. It has to be separate, because the
        // flash overwrites the colour itself.
        hm.put8(O + 34, 0x2C);
        std::vector<uint8_t> colours;
        for (const uint8_t h : k.hits) {
            hm.put8(O + 53, h);
            ScriptEnemy_FlashColour(&ctx, O);
            colours.push_back(obj(O).colour());
            EXPECT_EQ(obj(O).hit_by(), 0);
            EXPECT_EQ(obj(O).hit_partner(), 0x12345678u);  // the hitter long after the hit byte stays
        }
        EXPECT_EQ(colours, k.colours);
    }
}

TEST_F(ScriptEnemy, TheVortexScoresTheBombsPlayerAndTakesTheEnemyOver) {
    // Colour 6 leaves the enemy in mid-flash, so the takeover has to restore the base colour from
    // offset 34.
    GameObj o = GameObj{}.handler(STATE_STEERED).colour(6).world_x(fixed(160)).world_y(fixed(116)).frame(F1);
    o.put<uint16_t>(98, 700);
    o.put<uint8_t>(34, 0x2C);
    object(o);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    // The largest radius is in place before the first call, which shows that reach alone has no
    // effect until the bomb state says vortex.
    hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
    EXPECT_EQ(call([&] { return ScriptEnemy_Vortex(&ctx, O); }), 0);
    EXPECT_TRUE(writes_only(last, {}));

    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    EXPECT_EQ(call([&] { return ScriptEnemy_Vortex(&ctx, O); }), 1);
    EXPECT_EQ(score(1), 2000u + 700);
    EXPECT_EQ(score(0), 1000u);
    EXPECT_EQ(obj(O).colour(), 0x2C);
    EXPECT_EQ(obj(O).handler(), COLL_STATE_VORTEX_END);
}

TEST_F(ScriptEnemy, TheKillerScoresThePointsWhenThereIsOne) {
    // With hit byte 1 the hitter is a shot and its parent scores; with 2 the hitter is the player
    // record itself. No hit, a null hitter or an address with the top bit set pays nobody.
    struct Case {
        uint8_t hit_by;
        uint32_t hitter;
        uint32_t p0, p1;
    } cases[] = {
        {1, SHOT, 1000, 2000 + 700},
        {2, PLAYER_RECS[0], 1000 + 700, 2000},
        {0, PLAYER_RECS[0], 1000, 2000},
        {2, 0, 1000, 2000},
        {2, 0x80000000 | PLAYER_RECS[0], 1000, 2000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " " << hex(k.hitter));
        GameObj o = GameObj{}.hit_by(k.hit_by).hit_partner(k.hitter);
        o.put<uint16_t>(98, 700);
        object(o);
        last = capture([&] { ScriptEnemy_PayScore(&ctx, O); });
        EXPECT_EQ(score(0), k.p0);
        EXPECT_EQ(score(1), k.p1);
        if (k.p0 == 1000 && k.p1 == 2000) {
            // With nobody to pay, the routine must write nothing at all, not even an unchanged
            // score.
            EXPECT_TRUE(writes_only(last, {}));
        }
    }
}

// ---- launch -------------------------------------------------------------------------------


TEST_F(ScriptEnemy, TheLaunchPlacesTheEnemyAndStartsItsEffectAndWait) {
    // Offsets (4, -6), radius 16, angle 64 (straight down): polar adds the radius to y.
    const uint32_t param = 0x04FA1040;
    struct Case {
        EnemyPlacement placement;
        int16_t x, y;
        uint16_t angle;
    } cases[] = {{EnemyPlacement::polar, 104, 60, 0x4000}, {EnemyPlacement::plain, 104, 44, 0x1111}};
    // The parent stands at (100, 50), so plain placement gives (104, 44) and keeps the old heading
    // 0x1111. Polar placement adds 16 to y and makes the angle byte 0x40 the heading's high byte.
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.placement));
        object(GameObj{}.handler(0x17D394).parent(PARENT).param(param).angle(0x1111));
        const EnemyLaunch l{k.placement, false, true, EnemyBounds::set1, BoundsEdge::outside, SE_TRAIL_LAUNCH_EFFECT_GROW, 0x140000, 35};
        bool waits = false;
        capture([&] { waits = ScriptEnemy_Launch(&ctx, O, l); });
        ASSERT_TRUE(waits);
        const GameObj o = obj(O);
        EXPECT_EQ(o.world_pixel_x(), k.x);
        EXPECT_EQ(o.world_pixel_y(), k.y);
        // The launch stores the bare anchor as the sprite position; the centring seen in
        // ScriptEnemy_Show is not applied here.
        EXPECT_EQ(o.pixel_x(), k.x);
        EXPECT_EQ(o.angle(), k.angle);
        EXPECT_EQ(o.timer(), 35);
        const std::vector<uint32_t> effects = live(11, 1, SE_TRAIL_LAUNCH_EFFECT_GROW);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(obj(effects[0]).parent(), O);
        EXPECT_EQ(obj(effects[0]).param(), 0x140000u);
        // The launch leaves the handler alone and reports through its result whether the enemy
        // waits, so the change of state is left to the caller.
        EXPECT_EQ(o.handler(), 0x17D394u);
    }
}

// No target player, or a place outside the bounds: the enemy frees itself
// and starts nothing. A full effect group only loses the effect.
TEST_F(ScriptEnemy, TheLaunchGivesUpWithoutATargetOrOffTheScreen) {
    struct Case {
        const char* what;
        bool takes_target;
        uint32_t target;
        // The parent's x is 100, so -100 puts the enemy at 0, exactly on set 1's left edge, and
        // -101 puts it at -1, outside under either edge rule.
        int8_t dx;
        BoundsEdge edge;
        bool waits;
    } cases[] = {
        {"target taken", true, PLAYER_RECS[1], 10, BoundsEdge::outside, true},
        {"no target", true, 0, 10, BoundsEdge::outside, false},
        {"no target needed", false, 0, 10, BoundsEdge::outside, true},
        {"on the bound, bounds excluded", false, 0, -100, BoundsEdge::outside, false},
        {"on the bound, bounds included", false, 0, -100, BoundsEdge::inside, true},
        {"past the bound", false, 0, -101, BoundsEdge::inside, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        object(GameObj{}.handler(0x17D394).parent(PARENT).param(uint32_t(uint8_t(k.dx)) << 24 | 0x000000));
        hm.put32(RAM_TARGET_PLAYER, k.target);
        const EnemyLaunch l{EnemyPlacement::plain, k.takes_target, true, EnemyBounds::set1, k.edge, SE_TRAIL_LAUNCH_EFFECT_GROW, 7, 17};
        bool waits = true;
        capture([&] { waits = ScriptEnemy_Launch(&ctx, O, l); });
        EXPECT_EQ(waits, k.waits);
        // A false result means the object has already been freed, so a caller must not go on using
        // it as a live enemy.
        EXPECT_EQ(obj_is_free(hm, 5, 0), !k.waits);
        EXPECT_EQ(live(11, 1, SE_TRAIL_LAUNCH_EFFECT_GROW).size(), k.waits ? 1u : 0u);
        if (k.takes_target) {
            EXPECT_EQ(obj(O).target(), k.target);
        }
    }
    object(GameObj{}.handler(0x17D394).parent(PARENT));
    fill_group(11);
    // Group 11 is the pool's last: the word after its free bits is not searched.
    hm.put32(OBJ_RUN_BITS, 0xFFFFFFFF);
    const EnemyLaunch l{EnemyPlacement::plain, false, false, EnemyBounds::set1, BoundsEdge::inside, SE_TRAIL_LAUNCH_EFFECT_GROW, 0, 9};
    bool waits = false;
    capture([&] { waits = ScriptEnemy_Launch(&ctx, O, l); });
    EXPECT_TRUE(waits);
    EXPECT_EQ(obj(O).timer(), 9);
    // Searches groups 0 to 10, to show that the effect was dropped and not placed in some other
    // group.
    EXPECT_TRUE(live(0, 11, SE_TRAIL_LAUNCH_EFFECT_GROW).empty());
    EXPECT_EQ(hm.ram32(OBJ_RUN_BITS), 0xFFFFFFFFu);
}

// The start record: a hit-point word of 25 gives 2.5 points.
TEST_F(ScriptEnemy, ActivationAppliesTheStartRecordListAndScript) {
    constexpr uint32_t REC = 0x1D1000, SCRIPT = 0x1D2000;
    // Bytes and words in record order: flip and colour, zoom y and x, hit points in tenths,
    // attack, box left, right, top and bottom, then the points. These nine words fill 18 bytes,
    // which is where the long after them goes.
    const uint16_t words[] = {0x0312, 0x2030, 25, 2, uint16_t(-8), 9, uint16_t(-6), 7, 700};
    for (uint32_t i = 0; i < std::size(words); i++) hm.poke_rom16(REC + 2 * i, words[i]);
    hm.poke_rom32(REC + 18, 0x17C704);
    ListScript(hm, SCRIPT).op(0x178B20, 23, 0x100);
    // The fields start with values the record does not contain, so one the activation failed to
    // set would be noticed.
    GameObj o = GameObj{}.coll_flags(0x33).hit_by(1).hp(0x7777).attack(0x8888);
    o.put<uint16_t>(100, 0x1234);
    object(o);
    ASSERT_EQ(call([&] { return ScriptEnemy_Activate(&ctx, O, REC, LIST0, SCRIPT); }), 0);
    const GameObj e = obj(O);
    EXPECT_EQ(e.flip(), 0x03);
    EXPECT_EQ(e.colour(), 0x12);
    // This second copy of the colour is the one ScriptEnemy_FlashColour and ScriptEnemy_Vortex
    // restore.
    EXPECT_EQ(hm.ram8(O + 34), 0x12);
    EXPECT_EQ(e.zoom_y(), 0x20);
    EXPECT_EQ(e.zoom_x(), 0x30);
    // 25 tenths are 2.5, which is 2 in the upper word and 0x8000 in the fraction.
    EXPECT_EQ(e.hp(), 0x00028000);
    EXPECT_EQ(e.attack(), fixed(2));
    EXPECT_EQ(e.box_left(), -8);
    EXPECT_EQ(e.box_right(), 9);
    EXPECT_EQ(e.box_top(), -6);
    EXPECT_EQ(e.box_bottom(), 7);
    // The flags are replaced, not merged: none of the bits of the earlier 0x33 survive.
    EXPECT_EQ(e.coll_flags(), 8);
    EXPECT_EQ(e.hit_by(), 0);
    EXPECT_EQ(hm.ram16(O + 100), 0);
    // ScriptEnemy_PayScore and ScriptEnemy_Vortex take their points from this word.
    EXPECT_EQ(hm.ram16(O + 98), 700);
    EXPECT_EQ(hm.ram32(O + 102), 0x17C704u);
    EXPECT_EQ(e.frame(), F1);
    EXPECT_EQ(e.anim_timer(), 2);
    EXPECT_EQ(e.script(), SCRIPT);
    // The wait of the script's first entry is loaded during activation, while the script pointer
    // still stands at that entry.
    EXPECT_EQ(e.script_timer(), 23);
    EXPECT_EQ(e.loop_count(), 0);

    object(GameObj{});
    // A list type the animation start refuses makes the whole activation return -1.
    EXPECT_EQ(call([&] { return ScriptEnemy_Activate(&ctx, O, REC, LIST3, SCRIPT); }), -1);
}

}  // namespace
