// The main states of the script-driven enemies, through their rows: how they
// keep to the play area, register, flash and draw, what their death routines
// and per-frame routines do, how the vortex takes them, and where they decline.
#include <vector>

#include "game/bosses/scripted/obj_17C05E.h"
#include "game/bosses/scripted/obj_17D586.h"
#include "game/bosses/scripted/obj_18037A.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CBC78.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t SMOKE_PUFF = 0x17A3F4;
constexpr uint32_t AIMED_SHOT = 0x17DDD0;
constexpr uint32_t DIR_LIST = 0x1D0300;
constexpr uint32_t NO_ROWS = 0x1C0300;  // a frame record the sprite list cannot take
constexpr uint32_t TALL = 0x1C0400;     // 26 cells down, 12 across
constexpr uint32_t dir_frame(uint32_t i) { return 0x1E0000 + 0x10 * i; }

class MainStates : public ScriptEnemyTest {
protected:
    MainStates() {
        // The small blast has already ended; the large one shows its last frame.
        hm.poke_rom16(ROM_BLAST_SMALL, 0);
        put_anim_list(hm, ROM_BLAST_SMALL + 2, {{-1, F2}});
        hm.poke_rom16(ROM_BLAST_LARGE, 0);
        put_anim_list(hm, ROM_BLAST_LARGE + 2, {{1, WIDE}, {-1, 0}});
        hm.poke_rom16(ROM_BLAST_WRECK, 0);
        put_anim_list(hm, ROM_BLAST_WRECK + 2, {{3, F2}, {-1, 0}});
        // The break-up's two random blasts.
        for (const uint32_t l : {0x179B3Au, 0x179B8Cu}) {
            hm.poke_rom16(l, 0);
            put_anim_list(hm, l + 2, {{1, F2}, {-1, 0}});
        }
        // The death piece's animation.
        hm.poke_rom16(0x179E28, 0);
        put_anim_list(hm, 0x179E28 + 2, {{5, F1}});
        put_grid_frame(hm, TALL, 26, 12, 0x400);
        hm.poke_rom16(DIR_LIST, 10);
        for (uint32_t i = 0; i < 32; i++) {
            put_tile_frame(hm, dir_frame(i), uint16_t(0x500 + i));
            hm.poke_rom32(DIR_LIST + 2 + 6 * i, dir_frame(i));
            hm.poke_rom16(DIR_LIST + 6 + 6 * i, uint16_t(i));
        }
    }
    // The enemy holds (x, y) through its list script.
    void holding(GameObj o, int16_t x, int16_t y, uint32_t script = SCRIPT) {
        ListScript(hm, script).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, uint16_t(x), uint16_t(y));
        place(o.script(script).script_timer(0xFFFF));
    }
    // A script that sounds 42 and then holds (x, y).
    void sounding(GameObj o, int16_t x, int16_t y) {
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 42, 0xFFFF).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, uint16_t(x), uint16_t(y));
        place(o.script(SCRIPT).script_timer(0));
    }
};

// ---- every state that registers ------------------------------------------------------

// The lists take the enemy with no test for room: with both lists full it is
// written just past each, where the interpreted game writes it too.
TEST_F(MainStates, EveryRegisteringStateAppendsToFullListsWithoutATest) {
    struct Case {
        const char* what;
        uint32_t state;
    } cases[] = {
        {"steered", STATE_STEERED}, {"listed", STATE_LISTED}, {"placed", SE_PLACED_STATE_SELF}, {"turret", STATE_TURRET}, {"one shot", STATE_FIRE_ONCE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset_pool();
        GameObj o = enemy(k.state, 100, 100).param(k.state == STATE_LISTED ? TICK_SMOKE : 0);
        o.put<uint16_t>(100, 100);  // no smoke, no shot this frame
        if (k.state == STATE_STEERED) {
            ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x123);
            place(o);
        } else {
            holding(o, 100, 100);
        }
        hm.put32(COLL_HAZARD_END, COLL_LIST_AREA_END);
        hm.put32(COLL_TARGET_END, COLL_SHOT_LIST);
        const RowResult r = run_obj(k.state, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_LIST_AREA_END + 4);
        EXPECT_EQ(hm.ram32(COLL_LIST_AREA_END), E);
        EXPECT_EQ(hm.ram32(COLL_TARGET_END), COLL_SHOT_LIST + 4);
        EXPECT_EQ(hm.ram32(COLL_SHOT_LIST), E);
    }
}

// ---- 0x17C05E ------------------------------------------------------------------------

// Bounds included: an enemy on a bound is kept, one past it freed without a trace.
TEST_F(MainStates, TheSteeredEnemyKeepsToBoundsOneWithTheBoundsIncluded) {
    struct Case {
        int16_t x, y;
        bool kept;
    } cases[] = {{0, 100, true}, {-1, 100, false}, {320, 240, true}, {321, 0, false}, {5, -11, false}, {5, -10, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        reset_pool();
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x123);
        place(enemy(STATE_STEERED, k.x, k.y));
        const RowResult r = run_obj(STATE_STEERED, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(e_free(), !k.kept);
        EXPECT_EQ(hazards(), k.kept ? 1u : 0u);
        EXPECT_EQ(targets(), k.kept ? 1u : 0u);
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        ASSERT_EQ(d.size(), k.kept ? 1u : 0u);
        if (!k.kept) continue;
        EXPECT_EQ(obj(E).handler(), STATE_STEERED);
        EXPECT_EQ(obj(E).speed(), 0x123);
        EXPECT_EQ(d[0].x & 0xFFF, (k.x - 8) & 0xFFF);
        EXPECT_EQ(d[0].y & 0xFFF, (k.y - 8) & 0xFFF);
        EXPECT_EQ(obj(E).anim_timer(), 49);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST), E);
        EXPECT_EQ(hm.ram32(COLL_TARGET_LIST), E);
    }
    // The step moves the enemy before the test: steered a pixel left (speed
    // 224: 4 quarter pixels) from x 0 it is past the bound in that frame,
    // from x 1 on it.
    for (const int16_t x : {int16_t(0), int16_t(1)}) {
        SCOPED_TRACE(x);
        reset_pool();
        ListScript(hm, SCRIPT).op(SCRIPT_OP_STEER_TO_OBJECT, ListScript::FOREVER, 0, 0);
        place(enemy(STATE_STEERED, x, 100).angle(0x8000).speed(224).target(PLAYER_RECS[0]));
        ASSERT_TRUE(run_obj(STATE_STEERED, E).done());
        EXPECT_EQ(e_free(), x == 0);
        if (x == 1) {
            EXPECT_EQ(obj(E).world_x() >> 16, 0);
        }
    }
}

// A hit flashes; the vortex scores the bomb's player and takes the enemy; an
// operation the step has no form of declines untouched.
TEST_F(MainStates, TheSteeredEnemyFlashesGoesToTheVortexAndDeclinesOnUnknownOperations) {
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x40);
    GameObj o = enemy(STATE_STEERED, 100, 100).hit_by(1);
    o.put<uint16_t>(98, 700);
    place(o);
    ASSERT_TRUE(run_obj(STATE_STEERED, E).done());
    EXPECT_EQ(obj(E).colour(), 6);
    EXPECT_EQ(obj(E).hit_by(), 0);

    reset_pool();
    place(o);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
    ASSERT_TRUE(run_obj(STATE_STEERED, E).done());
    EXPECT_EQ(score(0), 1000u + 700);
    EXPECT_EQ(obj(E).colour(), 0x21);
    EXPECT_EQ(obj(E).handler(), COLL_STATE_VORTEX_END);

    hm.put8(RAM_BOMB_STATE, 0);
    reset_pool();
    ListScript(hm, SCRIPT).op(OP_UNKNOWN, ListScript::FOREVER);
    place(enemy(STATE_STEERED, 100, 100));
    EXPECT_TRUE(declined_clean(run_obj(STATE_STEERED, E)));
}

// The death routine +102 decides: shrink away (no damage taken), explode with
// the blast the box width picks, split into three, or the game's.
TEST_F(MainStates, TheSteeredEnemysDeathRoutineShrinksExplodesOrSplits) {
    enum Outcome { shrinks, freed, explodes, splits, declines };
    struct Case {
        const char* what;
        uint32_t death;
        uint8_t coll_flags, zoom_y, zoom_x;
        int16_t box_left, box_right;
        bool boss_defeat;
        Outcome outcome;
        bool group9_full = false;  // the trail enemies' groups are 9 and 10
        uint16_t anim_type = 0;
        uint32_t frame = GRID;
        uint16_t down = 3, across = 2;
        uint16_t blast_type = 0;  // of the large blast's list
    } cases[] = {
        {"shrinks", DEATH_SHRINK, 2, 0x70, 0x50, -4, 4, false, shrinks},
        {"shrinks on a defeat", DEATH_SHRINK, 2, 0xEF, 0xEF, -4, 4, true, shrinks},
        // A tall frame: 26 x 248 >> 5 = 201 keeps its bit 6 and loses bit 7 (73); 12 x 192 >> 5 = 72.
        {"shrinks a tall frame", DEATH_SHRINK, 2, 0xE8, 0xB0, -4, 4, false, shrinks, false, 0, TALL, 26, 12},
        {"shrinking with a list the game animates", DEATH_SHRINK, 2, 0x70, 0x50, -4, 4, false, declines, false, 13},
        {"shrunk down", DEATH_SHRINK, 2, 0xF0, 0, -4, 4, false, freed},
        {"shrunk across", DEATH_SHRINK, 2, 0, 0xF0, -4, 4, false, freed},
        {"narrow box: the small blast, already over", DEATH_SHRINK, 0, 0x70, 0x50, -4, 4, false, freed},
        {"wider box: the large blast", DEATH_SHRINK, 0, 0x70, 0x50, -4, 5, false, explodes},
        {"a large blast of a type it has no form of", DEATH_SHRINK, 0, 0x70, 0x50, -4, 5, false, declines, false, 0, GRID, 3, 2, 3},
        {"split", DEATH_SPLIT, 0, 0, 0, -4, 4, false, splits},
        {"split with group 9 full", DEATH_SPLIT, 0, 0, 0, -4, 4, false, splits, true},
        {"unknown", 0x17C5A0, 0, 0, 0, -4, 4, false, declines},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset_pool();
        GameObj o = enemy(STATE_STEERED, 100, 60).hp(k.boss_defeat ? fixed(3) : 0).frame(k.frame).coll_flags(k.coll_flags);
        o.zoom_y(k.zoom_y).zoom_x(k.zoom_x).box_left(k.box_left).box_right(k.box_right).angle(0x10C0);
        o.hit_by(1).hit_partner(SHOT).flip(3).anim_type(k.anim_type);
        o.put<uint16_t>(98, 700);
        o.put<uint32_t>(102, k.death);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x77);
        place(o);
        if (k.group9_full) fill_group(9);
        hm.poke_rom16(ROM_BLAST_LARGE, k.blast_type);
        hm.put8(RAM_SYS_FLAGS, k.boss_defeat ? 0x10 : 0);
        hm.put8(RAM_SND_ALT, 1);
        const RowResult r = run_obj(STATE_STEERED, E);
        if (k.outcome == declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hazards(), 0u);
        EXPECT_EQ(targets(), 0u);
        const GameObj e = obj(E);
        switch (k.outcome) {
        case shrinks: {
            EXPECT_EQ(e.handler(), OBJ_STATE_SHRINK_EXIT);
            const uint8_t zy = uint8_t(k.zoom_y + 16), zx = uint8_t(k.zoom_x + 16);
            EXPECT_EQ(e.zoom_y(), zy);
            EXPECT_EQ(e.zoom_x(), zx);
            // Moved by the cells the smaller image leaves, then centred.
            EXPECT_EQ(e.pixel_x(), 100 + ((k.across * zx >> 5) & 0x7F) - 8 * k.across);
            EXPECT_EQ(e.pixel_y(), 60 + ((k.down * zy >> 5) & 0x7F) - 8 * k.down);
            EXPECT_EQ(e.speed(), 0x77);
            EXPECT_FALSE(drawn_sprites(hm).empty());
            EXPECT_EQ(score(1), 2000u);
            break;
        }
        case freed:
            EXPECT_TRUE(e_free());
            EXPECT_TRUE(drawn_sprites(hm).empty());
            EXPECT_EQ(score(1), k.coll_flags ? 2000u : 2000u + 700);
            break;
        case explodes:
            EXPECT_EQ(e.handler(), STATE_EXPLODING);
            EXPECT_EQ(e.frame(), WIDE);
            EXPECT_EQ(e.anim_timer(), 0);
            EXPECT_EQ(e.zoom_y(), 0);
            EXPECT_EQ(e.zoom_x(), 0);
            EXPECT_EQ(e.flip(), 0);
            EXPECT_EQ(e.colour(), 0);
            EXPECT_EQ(e.pixel_x(), 100 - 32);
            EXPECT_EQ(score(1), 2000u + 700);
            EXPECT_EQ(drawn_sprites(hm).size(), 4u);
            break;
        case splits: {
            EXPECT_EQ(e.handler(), STATE_SPLIT_WAIT);
            EXPECT_EQ(e.timer(), 1);
            std::vector<uint32_t> angles;
            for (const uint32_t t : live(k.group9_full ? 10 : 9, 1, STATE_SPLIT_LAUNCH)) angles.push_back(obj(t).param());
            EXPECT_TRUE(group_empty(11));
            EXPECT_EQ(angles, (std::vector<uint32_t>{0xF0, 0x10, 0x30}));
            EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM + SOUND_ALT_SHIFT}));
            break;
        }
        case declines: break;
        }
    }
    // A blast that starts but chains on its first step to a list of such a
    // type declines at that step, the killer's points with it.
    hm.poke_rom16(ROM_BLAST_LARGE, 0);
    put_anim_list(hm, ROM_BLAST_LARGE + 2, {{0, WIDE}, {0, LIST_ODD}});
    reset_pool();
    GameObj o = enemy(STATE_STEERED, 100, 60).hp(0).frame(GRID).coll_flags(0).box_left(-4).box_right(5);
    o.hit_by(1).hit_partner(SHOT).put<uint32_t>(102, DEATH_SHRINK);
    o.put<uint16_t>(98, 700);
    ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x77);
    place(o);
    EXPECT_TRUE(declined_clean(run_obj(STATE_STEERED, E)));
}

// After a split the enemy waits, then shrinks or explodes as its flags say.
TEST_F(MainStates, TheSplitWaitsThenShrinksOrExplodes) {
    struct Case {
        uint16_t timer;
        uint8_t coll_flags, zoom;
        uint32_t state;  // 0: freed
    } cases[] = {
        {3, 0, 0, STATE_SPLIT_WAIT}, {1, 2, 0x20, OBJ_STATE_SHRINK_EXIT}, {0, 2, 0xF0, 0}, {1, 0, 0, STATE_EXPLODING}, {0x8001, 0, 0, STATE_EXPLODING},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        reset_pool();
        GameObj o = enemy(STATE_SPLIT_WAIT, 100, 60).hp(0).timer(k.timer).coll_flags(k.coll_flags).zoom_y(k.zoom).zoom_x(k.zoom);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, ListScript::FOREVER, 0x77);
        place(o.box_left(-8).box_right(8));
        ASSERT_TRUE(run_obj(STATE_SPLIT_WAIT, E).done());
        // Waiting, shrinking or exploding, it joins neither list.
        EXPECT_EQ(hazards(), 0u);
        EXPECT_EQ(targets(), 0u);
        if (k.state == 0) {
            EXPECT_TRUE(e_free());
            continue;
        }
        EXPECT_EQ(obj(E).timer(), uint16_t(k.timer - 1));
        EXPECT_EQ(obj(E).handler(), k.state);
        EXPECT_EQ(drawn_sprites(hm).empty(), k.state == STATE_SPLIT_WAIT);
    }
}

// ---- 0x17C660 --------------------------------------------------------------------------

TEST_F(MainStates, TheExplosionPlaysAlongTheScriptAndEndsWithItsList) {
    struct Case {
        uint16_t anim_timer, anim_type;
        bool freed, declines;
        bool unknown_step = false;  // after the sound
    } cases[] = {{1, 0, false, false}, {0, 0, true, false}, {1, 13, false, true}, {1, 0, false, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.anim_timer << " " << k.anim_type << " " << k.unknown_step);
        reset_pool();
        sounding(enemy(STATE_EXPLODING, 0, 0).frame(F2).anim_list(LIST_SHORT + 2).anim_timer(k.anim_timer).anim_type(k.anim_type),
                 150, 70);
        if (k.unknown_step) hm.poke_rom32(SCRIPT + 10, OP_UNKNOWN);
        const RowResult r = run_obj(STATE_EXPLODING, E);
        if (k.declines) {
            // The script's sound is held back, so the decline leaves nothing behind.
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM}));
        EXPECT_EQ(e_free(), k.freed);
        EXPECT_EQ(drawn_sprites(hm).size(), k.freed ? 0u : 1u);
        EXPECT_EQ(hazards(), 0u);
        EXPECT_EQ(targets(), 0u);
        if (k.freed) continue;
        EXPECT_EQ(obj(E).handler(), STATE_EXPLODING);
        EXPECT_EQ(obj(E).pixel_x(), 150 - 8);
        EXPECT_EQ(obj(E).pixel_y(), 70 - 8);
    }
}

// ---- 0x17C14C --------------------------------------------------------------------------

// Strictly inside bounds one, with the per-frame routine of +12.
TEST_F(MainStates, TheListedEnemyRunsItsPerFrameRoutineInsideStrictBounds) {
    enum Check { smoke_counted, smoke_puffed, followed, declined, freed };
    struct Case {
        const char* what;
        uint32_t routine;
        int16_t x, count;
        Check check;
        bool group5_full = false;  // the puff's groups are 5 and 6
        uint32_t frame = F1;
        bool unknown_step = false;  // after the sound
    } cases[] = {
        {"smoke counts", TICK_SMOKE, 100, 1, smoke_counted},
        {"smoke puffs every third frame", TICK_SMOKE, 100, 2, smoke_puffed},
        {"with group 5 full the puff takes 6", TICK_SMOKE, 100, 2, smoke_puffed, true},
        {"follows the parent's sprite", SE_STEERED_TICK_FOLLOW_PARENT, 100, 0, followed},
        {"on the bound", TICK_SMOKE, 0, 0, freed},
        {"just inside", TICK_SMOKE, 1, 0, smoke_counted},
        {"no routine", 0, 100, 0, declined},
        {"a routine with no form here", 0x181B76, 100, 0, declined},
        {"a frame the sprite list cannot take", TICK_SMOKE, 100, 2, declined, false, NO_ROWS},
        {"a count with its top bit set is below the puff", TICK_SMOKE, 100, -2, smoke_counted},
        {"a script step the engine leaves to the game", TICK_SMOKE, 100, 0, declined, false, F1, true},
    };
    hm.poke_rom32(NO_ROWS, 0x00000002);  // no rows, two columns
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset_pool();
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).pixel_x(77).pixel_y(-5));
        // The flash in turn: a colour other than the base goes back to it,
        // 6 goes on to 8, a hit shows 6.
        const size_t turn = size_t(&k - cases) % 3;
        const uint8_t colour_before = turn == 0 ? 0x44 : turn == 1 ? 6 : 0x21;
        const uint8_t colour_after = turn == 0 ? 0x21 : turn == 1 ? 8 : 6;
        GameObj o = enemy(STATE_LISTED, 0, 0).param(k.routine).frame(k.frame).colour(colour_before).hit_by(turn == 2);
        o.put<int16_t>(100, k.count);
        sounding(o, k.x, 100);
        if (k.unknown_step) hm.poke_rom32(SCRIPT + 10, OP_UNKNOWN);
        if (k.group5_full)
            for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, 5, s, false);
        const RowResult r = run_obj(STATE_LISTED, E);
        if (k.check == declined) {
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM}));
        if (k.check == freed) {
            EXPECT_TRUE(e_free());
            EXPECT_EQ(hazards(), 0u);
            EXPECT_EQ(targets(), 0u);
            continue;
        }
        const GameObj e = obj(E);
        EXPECT_EQ(e.handler(), STATE_LISTED);
        EXPECT_EQ(hazards(), 1u);
        EXPECT_EQ(targets(), 1u);
        EXPECT_EQ(live(k.group5_full ? 6 : 5, 1, SMOKE_PUFF).size(), k.check == smoke_puffed ? 1u : 0u);
        EXPECT_TRUE(live(7, 1, SMOKE_PUFF).empty());
        EXPECT_EQ(e.get<int16_t>(100), k.check == smoke_puffed ? 0 : k.check == smoke_counted ? k.count + 1 : k.count);
        EXPECT_EQ(e.pixel_x(), k.check == followed ? 77 : k.x - 8);
        EXPECT_EQ(e.pixel_y(), k.check == followed ? -5 : 100 - 8);
        EXPECT_EQ(e.colour(), colour_after);
        EXPECT_EQ(e.hit_by(), 0);
    }
    // The break-up as a living enemy's per-frame routine names the exploding
    // state, but this state re-arms after it: the enemy stays listed.
    reset_pool();
    holding(enemy(STATE_LISTED, 0, 0).param(DEATH_EXPLODE), 100, 100);
    ASSERT_TRUE(run_obj(STATE_LISTED, E).done());
    ASSERT_FALSE(e_free());
    EXPECT_EQ(obj(E).handler(), STATE_LISTED);
}

// Out of hit points the death routine +102 is the whole frame; 0 is the game's.
// The vortex leaves the enemy in the capture state.
TEST_F(MainStates, TheListedEnemysDeathAndVortex) {
    struct Case {
        uint32_t death;
        bool declines;
        uint32_t state;
    } cases[] = {{0, true, 0}, {DEATH_EXPLODE, false, STATE_EXPLODING}, {TICK_SMOKE, false, STATE_LISTED}, {0x17C5A0, true, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.death));
        reset_pool();
        GameObj o = enemy(STATE_LISTED, 100, 100).hp(0).param(TICK_SMOKE);
        o.put<int16_t>(100, 0);  // the smoke count
        o.put<uint32_t>(102, k.death);
        sounding(o, 100, 100);
        const RowResult r = run_obj(STATE_LISTED, E);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(E).handler(), k.state);
        EXPECT_EQ(hazards(), 0u);
        EXPECT_EQ(targets(), 0u);
        if (k.death == TICK_SMOKE) {
            EXPECT_EQ(obj(E).get<int16_t>(100), 1);
            EXPECT_TRUE(r.sound_msgs.empty());
            EXPECT_TRUE(drawn_sprites(hm).empty());
        }
    }

    reset_pool();
    GameObj o = enemy(STATE_LISTED, 100, 100).param(TICK_SMOKE).colour(8);
    o.put<uint16_t>(98, 0x1234);
    holding(o, 100, 100);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    ASSERT_TRUE(run_obj(STATE_LISTED, E).done());
    EXPECT_EQ(obj(E).handler(), OBJ_STATE_VORTEX_CAPTURE);
    EXPECT_EQ(score(1), 2000u + 0x1234);
    EXPECT_EQ(obj(E).colour(), 0x21);
}

// ---- 0x18037A --------------------------------------------------------------------------

// No hit points or defeat stop it; bounds included; the vortex pays the whole long +98.
TEST_F(MainStates, ThePlacedEnemyIgnoresItsHitPointsAndPaysTheLongToTheVortex) {
    struct Case {
        int16_t x;
        bool vortex, kept;
    } cases[] = {{0, false, true}, {-1, false, false}, {320, true, true}, {160, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        reset_pool();
        GameObj o = enemy(SE_PLACED_STATE_SELF, 0, 0).hp(0).hit_by(2);
        o.put<uint32_t>(98, 0x00012345);
        sounding(o, k.x, 100);
        hm.put8(RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
        hm.put32(E, 0);  // the state writes itself back
        const RowResult r = run_obj(SE_PLACED_STATE_SELF, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM}));
        EXPECT_EQ(e_free(), !k.kept);
        if (!k.kept) continue;
        if (!k.vortex) {
            // The vortex places the sprite itself.
            EXPECT_EQ(obj(E).pixel_x(), k.x - 8);
            EXPECT_EQ(obj(E).pixel_y(), 100 - 8);
        }
        EXPECT_EQ(hazards(), 1u);
        EXPECT_EQ(targets(), 1u);
        EXPECT_EQ(obj(E).hp(), 0);
        EXPECT_EQ(obj(E).handler(), k.vortex ? COLL_STATE_VORTEX_END : SE_PLACED_STATE_SELF);
        EXPECT_EQ(obj(E).colour(), k.vortex ? 0x21 : 6);
        EXPECT_EQ(score(0), k.vortex ? 1000u + 0x12345 : 1000u);
    }
    // A script step or an animation it has no form of, or a frame the sprite
    // list cannot take: the game's, its sound held back.
    hm.poke_rom32(NO_ROWS, 0x00000002);
    enum Bad { step, anim, frame };
    for (const Bad bad : {step, anim, frame}) {
        reset_pool();
        sounding(enemy(SE_PLACED_STATE_SELF, 0, 0).anim_type(bad == anim ? 13 : 0).frame(bad == frame ? NO_ROWS : F1), 100, 100);
        if (bad == step) hm.poke_rom32(SCRIPT + 10, OP_UNKNOWN);
        EXPECT_TRUE(declined_clean(run_obj(SE_PLACED_STATE_SELF, E))) << bad;
    }
}

// ---- 0x17D72C --------------------------------------------------------------------------

// The body turns 4 steps a frame toward the aim point only on the aiming
// entry, the one the script holds after its step; the direction frame follows
// the facing, the heading stays.
TEST_F(MainStates, TheTurretTurnsItsFacingTowardThePlayerApartFromItsHeading) {
    struct Case {
        const char* what;
        uint32_t entry;
        bool target;
        uint16_t facing, want_facing;
        bool steps_on = false;  // an entry of no frames first: the script reaches the next one this frame
    } cases[] = {
        {"left of the aim", SE_AIMER_ENTRY_AIMING, true, 0x1000, 0x0C00},
        {"the aiming entry reached in this frame", SE_AIMER_ENTRY_NO_SMOKE, true, 0x1000, 0x0C00, true},
        {"the aiming entry left in this frame", SE_AIMER_ENTRY_AIMING, true, 0x1000, 0x1000, true},
        {"right of the aim", SE_AIMER_ENTRY_AIMING, true, 0xF0FF, 0xF4FF},
        {"on the aim", SE_AIMER_ENTRY_AIMING, true, 0x0080, 0x0080},
        {"half a turn off", SE_AIMER_ENTRY_AIMING, true, 0x8000, 0x7C00},
        {"a step short of half a turn", SE_AIMER_ENTRY_AIMING, true, 0x8100, 0x8500},
        {"a step right of the aim", SE_AIMER_ENTRY_AIMING, true, 0x0100, 0xFD00},
        {"a step left of the aim", SE_AIMER_ENTRY_AIMING, true, 0xFF00, 0x0300},
        {"no target", SE_AIMER_ENTRY_AIMING, false, 0x1000, 0x1000},
        {"another entry", SE_AIMER_ENTRY_NO_SMOKE, true, 0x1000, 0x1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset_pool();
        // The aim point is 24 right of and 16 below the player's sprite: straight right of the anchor.
        put_player(hm, 0, PlayerRec{}.score(1000).pixel_x(200 - 24).pixel_y(100 - 16));
        GameObj o = enemy(STATE_TURRET, 0, 0).param(uint32_t(k.facing) << 16).angle(0x4000);
        o.anim_type(10).anim_list(DIR_LIST + 2).target(k.target ? PLAYER_RECS[0] : 0);
        o.put<int16_t>(100, 1);  // one short of a puff
        holding(o, 100, 100, k.entry);
        if (k.steps_on) {
            ListScript(hm, k.entry).op(SCRIPT_OP_SET_POS, 0, 100, 100).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 100, 100);
            hm.put16(E + 72, 0);
        }
        const uint32_t entry_after = k.steps_on ? k.entry + 10 : k.entry;
        ASSERT_TRUE(run_obj(STATE_TURRET, E).done());
        const GameObj e = obj(E);
        EXPECT_EQ(e.handler(), STATE_TURRET);
        EXPECT_EQ(e.angle(), 0x4000);
        EXPECT_EQ(uint16_t(e.param() >> 16), k.want_facing);
        const uint32_t dir = uint8_t((k.want_facing >> 8) + 4) / 8;
        EXPECT_EQ(e.frame(), dir_frame(dir));
        EXPECT_EQ(hazards(), 1u);
        EXPECT_EQ(targets(), 1u);
        // Smoke counts except on the quiet entry; a count of 2 is not yet a puff.
        EXPECT_EQ(e.script(), entry_after);
        EXPECT_EQ(e.get<int16_t>(100), entry_after == SE_AIMER_ENTRY_NO_SMOKE ? 1 : 2);
        EXPECT_TRUE(live(5, 2, SE_AIMER_SMOKE_PUFF).empty());
    }
}

TEST_F(MainStates, TheTurretPuffsSmokeKeepsToBoundsThreeAndExplodes) {
    reset_pool();
    GameObj o = enemy(STATE_TURRET, 0, 0);
    o.put<int16_t>(100, 2);
    holding(o, 100, 100);
    ASSERT_TRUE(run_obj(STATE_TURRET, E).done());
    EXPECT_EQ(live(5, 1, SE_AIMER_SMOKE_PUFF).size(), 1u);
    EXPECT_EQ(obj(E).get<int16_t>(100), 0);
    // The puff's groups are 5 and 6: with 5 full (beside the turret), 6.
    reset_pool();
    holding(o, 100, 100);
    for (uint32_t s = 1; s < OBJ_SLOTS; s++) obj_set_free(hm, 5, s, false);
    ASSERT_TRUE(run_obj(STATE_TURRET, E).done());
    EXPECT_EQ(live(6, 1, SE_AIMER_SMOKE_PUFF).size(), 1u);
    EXPECT_TRUE(live(7, 1, SE_AIMER_SMOKE_PUFF).empty());

    // Strictly inside bounds three (x 16..300).
    for (const int16_t x : {16, 17, 299, 300}) {
        reset_pool();
        holding(enemy(STATE_TURRET, 0, 0), x, 100);
        ASSERT_TRUE(run_obj(STATE_TURRET, E).done());
        EXPECT_EQ(e_free(), x == 16 || x == 300) << x;
    }

    // A ship kill names the player with +54's top byte cleared.
    struct Case {
        uint8_t hit_by;
        uint32_t hitter;
        bool alt;
        uint32_t p0, p1;
        uint8_t sound;
    } cases[] = {
        {2, 0x80000000 | PLAYER_RECS[0], false, 1000 + 900, 2000, 53},
        {1, SHOT, true, 1000, 2000 + 900, 136},
        {0, PLAYER_RECS[0], false, 1000, 2000, 53},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        reset_pool();
        GameObj d = enemy(STATE_TURRET, 0, 0).hp(0).hit_by(k.hit_by).hit_partner(k.hitter);
        d.put<uint16_t>(98, 900);
        sounding(d, 90, 80);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const RowResult r = run_obj(STATE_TURRET, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.p0);
        EXPECT_EQ(score(1), k.p1);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{k.sound, uint8_t(k.alt ? 125 : 42)}));
        EXPECT_EQ(obj(E).handler(), STATE_EXPLODING);
        EXPECT_EQ(obj(E).frame(), F2);
        EXPECT_EQ(obj(E).anim_timer(), 2);
        EXPECT_EQ(obj(E).colour(), 0);
        EXPECT_EQ(obj(E).pixel_x(), 90 - 8);
        EXPECT_EQ(hazards(), 0u);
        EXPECT_EQ(targets(), 0u);
    }
    // A script step the engine leaves to the game declines the blast, its
    // points and its sound with it.
    reset_pool();
    GameObj d = enemy(STATE_TURRET, 0, 0).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]);
    d.put<uint16_t>(98, 900);
    sounding(d, 90, 80);
    hm.poke_rom32(SCRIPT + 10, OP_UNKNOWN);
    const RowResult r = run_obj(STATE_TURRET, E);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// ---- 0x17DC1E --------------------------------------------------------------------------

// Its own countdown: the warning colour for its last 60 frames, then one shot
// straight left and the wait to be freed.
TEST_F(MainStates, TheOneShotEnemyWarnsThenFiresLeft) {
    struct Case {
        uint8_t colour, hit_by;
        uint16_t count;
        uint8_t want_colour;
        bool fires;
        bool nine_full = false;  // the shot's groups are 9 and 10
    } cases[] = {
        {6, 0, 100, 8, false},    {0x21, 1, 100, 6, false}, {0x21, 0, 61, 0x21, false}, {0x21, 0, 60, 48, false},
        {0x21, 0, 2, 48, false},  {0x21, 0, 1, 48, true},   {0x21, 0, 0, 48, true},     {8, 0, 0x8001, 48, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.count);
        reset_pool();
        GameObj o = enemy(STATE_FIRE_ONCE, 0, 0).colour(k.colour).hit_by(k.hit_by);
        o.put<uint16_t>(100, k.count);
        holding(o, -32, 272);
        if (k.nine_full) fill_group(9);
        hm.put32(E, 0);  // the state writes itself back
        const RowResult r = run_obj(STATE_FIRE_ONCE, E);
        ASSERT_TRUE(r.done());
        const GameObj e = obj(E);
        EXPECT_EQ(e.colour(), k.want_colour);
        EXPECT_EQ(e.hit_by(), 0);
        EXPECT_EQ(e.get<uint16_t>(100), uint16_t(k.count - 1));
        EXPECT_EQ(hazards(), 1u);
        EXPECT_EQ(targets(), 1u);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        const std::vector<uint32_t> shots = live(k.nine_full ? 10 : 9, 1, AIMED_SHOT);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        EXPECT_TRUE(group_empty(11));
        EXPECT_EQ(e.handler(), k.fires ? 0x17DD46u : STATE_FIRE_ONCE);
        if (!k.fires) continue;
        EXPECT_EQ(obj(shots[0]).param(), 128u);
        EXPECT_EQ(obj(shots[0]).parent(), E);
        EXPECT_EQ(e.timer(), 1);
    }
}

// Its own flag words: bit 4 of 0x408EB5 kills it (not the system flags), bit
// 1 of 0x409D59 leaves the frame to the game; bounds two, included.
TEST_F(MainStates, TheOneShotEnemyReadsItsOwnFlagWords) {
    struct Case {
        const char* what;
        uint16_t word_408EB4, bomb_word;
        uint8_t sys_flags;
        uint32_t death;
        int16_t x;
        enum { alive, piece, declines, freed } outcome;
        int32_t hp = fixed(3);
        bool unknown_step = false;
        uint16_t anim_type = 0;
    } cases[] = {
        {"system defeat flag not read", 0x0000, 0, 0x10, STATE_DEATH_PIECE, 100, Case::alive},
        {"its own defeat bit", 0x0010, 0, 0, STATE_DEATH_PIECE, 100, Case::piece},
        {"high byte not read", 0x1000, 0, 0, STATE_DEATH_PIECE, 100, Case::alive},
        {"other death routine", 0x0010, 0, 0, 0x17C704, 100, Case::declines},
        {"vortex pull", 0, 0x0002, 0, STATE_DEATH_PIECE, 100, Case::declines},
        {"bomb byte's other bits", 0, 0x0201, 0, STATE_DEATH_PIECE, 100, Case::alive},
        {"on the bound", 0, 0, 0, STATE_DEATH_PIECE, -32, Case::alive},
        {"past the bound", 0, 0, 0, STATE_DEATH_PIECE, -33, Case::freed},
        {"a sliver of hit points", 0, 0, 0, STATE_DEATH_PIECE, 100, Case::alive, 1},
        {"an unknown script step", 0, 0, 0, STATE_DEATH_PIECE, 100, Case::declines, fixed(3), true},
        {"an animation the service cannot tick", 0, 0, 0, STATE_DEATH_PIECE, 100, Case::declines, fixed(3), false, 17},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset_pool();
        GameObj o = enemy(STATE_FIRE_ONCE, 0, 0).hp(k.hp);
        o.put<uint16_t>(100, 200);
        o.put<uint32_t>(102, k.death);
        sounding(o, k.x, 100);
        if (k.unknown_step) hm.poke_rom32(SCRIPT + 10, OP_UNKNOWN);
        if (k.anim_type) hm.put16(E + 64, k.anim_type);
        hm.put16(0x408EB4, k.word_408EB4);
        hm.put16(RAM_BOMB_STATE, k.bomb_word);
        hm.put8(RAM_SYS_FLAGS, k.sys_flags);
        const RowResult r = run_obj(STATE_FIRE_ONCE, E);
        if (k.outcome == Case::declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        switch (k.outcome) {
        case Case::alive: EXPECT_EQ(obj(E).handler(), STATE_FIRE_ONCE); break;
        case Case::piece:
            EXPECT_EQ(obj(E).handler(), STATE_PIECE_STILL);
            EXPECT_EQ(hazards(), 0u);
            EXPECT_EQ(targets(), 0u);
            break;
        case Case::freed: EXPECT_TRUE(e_free()); break;
        case Case::declines: break;
        }
    }
}

// ---- 0x17D586 --------------------------------------------------------------------------

// Depth moves by the script's third operand through the velocity; the zoom
// follows; at full size the enemy fires once at the player.
TEST_F(MainStates, TheApproachingEnemyZoomsInByDepthAndFiresOnArrival) {
    struct Case {
        const char* what;
        uint32_t depth;
        int16_t vel, op3;
        uint32_t want_depth;
        int16_t want_vel;
        uint8_t want_zoom;
        bool target;
        bool nine_full = false;  // the shot's groups are 9 and 10
        bool moves_on = false;   // the entry's last frame: the step moves to one with operand 0x40
    } cases[] = {
        {"depth one", 0x10000, 0, 0, 0x10000, 0, 128, true},
        {"speeding away", 0x8000, 0x10, 0x10, 0xA000, 0x20, uint8_t(256 - 0x1000000 / 0x1A000), true},
        {"the operand of the entry before the step", 0x8000, 0x10, 0x10, 0xA000, 0x20,
         uint8_t(256 - 0x1000000 / 0x1A000), true, false, true},
        {"below zero: the low bits stay", 0x0123, -2, 0, 0x3, -2, 0, true},
        {"arrived, no target", 0x00FF, 0, 0, 0xFF, 0, 0, false},
        {"arrived with group 9 full", 0x00FF, 0, 0, 0xFF, 0, 0, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        reset_pool();
        // The player's aim point straight below the anchor.
        put_player(hm, 0, PlayerRec{}.score(1000).pixel_x(100 - 24).pixel_y(150 - 16));
        hm.put32(RAM_TARGET_PLAYER, k.target ? PLAYER_RECS[0] : 0);
        ListScript(hm, SCRIPT, 12)
            .op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 100, 100, uint16_t(k.op3))
            .op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 100, 100, 0x40);
        GameObj o = enemy(STATE_APPROACH, 0, 0).script(SCRIPT).script_timer(k.moves_on ? 1 : 0xFFFF).rel_y(-7);
        o.put<uint32_t>(88, k.depth);
        o.put<int16_t>(94, k.vel);
        place(o);
        if (k.nine_full) fill_group(9);
        ASSERT_TRUE(run_obj(STATE_APPROACH, E).done());
        const GameObj e = obj(E);
        EXPECT_EQ(e.get<uint32_t>(88), k.want_depth);
        EXPECT_EQ(e.get<int16_t>(94), k.want_vel);
        EXPECT_EQ(e.zoom_y(), k.want_zoom);
        EXPECT_EQ(e.zoom_x(), k.want_zoom);
        EXPECT_EQ(e.rel_y(), -7);  // beside the sprite's y word
        EXPECT_EQ(hazards(), 0u);
        EXPECT_EQ(targets(), 0u);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        const std::vector<uint32_t> shots = live(k.nine_full ? 10 : 9, 1, AIMED_SHOT);
        ASSERT_EQ(shots.size(), k.want_zoom == 0 ? 1u : 0u);
        EXPECT_TRUE(group_empty(11));
        if (k.want_zoom != 0) {
            EXPECT_EQ(e.handler(), STATE_APPROACH);
            continue;
        }
        EXPECT_EQ(e.handler(), 0x17D640u);
        EXPECT_EQ(e.timer(), 1);
        // No depth left to project by: the sprite sits on the anchor, centred.
        EXPECT_EQ(e.pixel_x(), 100 - 8);
        EXPECT_EQ(e.pixel_y(), 100 - 8);
        EXPECT_EQ(e.target(), k.target ? PLAYER_RECS[0] : 0);
        EXPECT_EQ(obj(shots[0]).param(), k.target ? 64u : 0u);
    }
    // Its script's sounds play, on the way in as on arrival.
    for (const uint32_t depth : {0x10000u, 0x00FFu}) {
        SCOPED_TRACE(hex(depth));
        reset_pool();
        put_player(hm, 0, PlayerRec{}.score(1000));
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
        ListScript(hm, SCRIPT, 12).op(SCRIPT_OP_SOUND, 0, 42, 0xFFFF, 0).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 100, 100, 0);
        GameObj o = enemy(STATE_APPROACH, 0, 0).script(SCRIPT).script_timer(0);
        o.put<uint32_t>(88, depth);
        o.put<int16_t>(94, 0);
        place(o);
        const RowResult r = run_obj(STATE_APPROACH, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM}));
        EXPECT_EQ(obj(E).handler(), depth == 0x00FF ? 0x17D640u : STATE_APPROACH);
    }
    // Strictly inside bounds two: on its left bound it goes, a pixel inside
    // (outside bounds one and three) it stays.
    for (const int16_t x : {int16_t(-32), int16_t(-31)}) {
        SCOPED_TRACE(x);
        reset_pool();
        ListScript(hm, SCRIPT, 12).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, uint16_t(x), 100, 0);
        GameObj far = enemy(STATE_APPROACH, 0, 0).script(SCRIPT).script_timer(0xFFFF);
        far.put<uint32_t>(88, 0x10000);
        place(far);
        ASSERT_TRUE(run_obj(STATE_APPROACH, E).done());
        EXPECT_EQ(e_free(), x == -32);
    }
    // A boss's defeat takes its hit points; it flies on.
    reset_pool();
    ListScript(hm, SCRIPT, 12).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, 100, 100, 0);
    GameObj o = enemy(STATE_APPROACH, 0, 0).script(SCRIPT).script_timer(0xFFFF);
    o.put<uint32_t>(88, 0x10000);
    place(o);
    hm.put8(RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    ASSERT_TRUE(run_obj(STATE_APPROACH, E).done());
    EXPECT_EQ(obj(E).hp(), 0);
    EXPECT_EQ(obj(E).handler(), STATE_APPROACH);
}

}  // namespace
