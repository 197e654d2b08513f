// The dropping charge, the pop-up turret and the dart pod with its darts,
// each state called through its row on fabricated stat records, windows,
// frame records and animation lists.
#include <algorithm>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/obj_0D5EE8.h"
#include "game/enemies/stage_enemies_1/obj_0D6192.h"
#include "game/enemies/stage_enemies_1/obj_0D64BA.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t CHARGE_END = 0x0D609A;
constexpr uint32_t SHUT = 0x0D6192, TURRET_END = 0x0D63FE;
constexpr uint32_t POD = 0x0D64BA, POD_PAUSE = 0x0D66BA, POD_END = 0x0D6794;
constexpr uint32_t DART_END = 0x0D6ACA;
constexpr uint32_t ME = obj_addr(5, 1);
constexpr uint32_t TILE = 0x0E0000;  // one tile, attribute 5
constexpr int32_t SCROLL_X = 0x00012000, SCROLL_Y = 0x00004000;

int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }

class StatFamilies : public GameTest {
protected:
    StatFamilies() {
        pool_all_free(hm);
        rom_geometry(hm);
        put_tile_frame(hm, TILE, 0x0321);
        for (uint32_t f : {0x0641ECu, 0x05D830u, 0x0645C8u, 0x0646C4u}) put_tile_frame(hm, f, uint16_t(f >> 4));
        // The caught frame: two words the vortex results read (2 down, 3 across).
        put_grid_frame(hm, 0x05D84C, 2, 3, 0x0400);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_sound_commands(hm, {12, SOUND_FLASH, SOUND_SMALL_BURST, 12 + 83, SOUND_FLASH + SOUND_ALT_SHIFT,
                                SOUND_SMALL_BURST + SOUND_ALT_SHIFT});
        // Limits: left -20, right 300, top 8, bottom 230.
        hm.poke_rom16(0x0CC112, uint16_t(-20));
        hm.poke_rom16(0x0CC114, 300);
        hm.poke_rom16(0x0CC116, 8);
        hm.poke_rom16(0x0CC118, 230);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(60).box_right(8).box_bottom(8).score(0));
        put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(250).pixel_y(200).box_right(8).box_bottom(8).score(0));
        in_play({PLAYER_RECS[0], PLAYER_RECS[1]});
    }
    void in_play(const std::vector<uint32_t>& players) {
        for (uint32_t i = 0; i < players.size(); i++) hm.put32(RAM_PLAYERS_IN_PLAY + 4 * i, players[i]);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, uint16_t(players.size()));
    }
    void place(uint32_t state, int16_t x, int16_t y, GameObj o = GameObj{}) {
        put_obj(hm, 5, 1, o.handler(state).x(fix(x)).y(fix(y)).flip(0).frame(TILE).hp(fix(1)).base_colour(0x21).colour(0x35));
        set<uint16_t>(76, 300);
        set<uint8_t>(101, 12);
    }
    template <class T> void set(uint32_t off, T v) {
        GameObj o = GameObj::at(hm, ME);
        o.put<T>(off, v);
        o.write(hm, ME);
    }
    template <class T> T get(uint32_t off) const { return me().get<T>(off); }
    void scroll(int32_t x, int32_t y) {
        hm.put32(RAM_SCROLL_VEL, uint32_t(x));
        hm.put32(RAM_SCROLL_VEL_Y, uint32_t(y));
    }
    GameObj me() const { return GameObj::at(hm, ME); }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    void move_player(int n, int16_t x, int16_t y) {
        put_player(hm, uint32_t(n), PlayerRec::at(hm, PLAYER_RECS[n]).pixel_x(x).pixel_y(y));
    }
    RowResult tick(uint32_t state) { return call_obj_row(state, ME); }
    uint32_t score(int n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
};

// ---- dropping charge ---------------------------------------------------------------------

class DropCharge : public StatFamilies {
protected:
    DropCharge() {
        // Trigger: player x - x in -8..24; burst: in -30..30 and less than 50 below.
        for (auto [at, v] : {std::pair{0x0D6160u, -8}, {0x0D6162u, 24}, {0x0D6164u, -30}, {0x0D6166u, 30}, {0x0D6168u, 50}})
            hm.poke_rom16(at, uint16_t(int16_t(v)));
        put_anim_list(hm, 0x0D6114, {{4, TILE}, {-1, 0}});
        put_anim_list(hm, 0x0D6128, {{2, TILE}, {0, 0}});
    }
    void dropping(int16_t life, int16_t x, int16_t y) {
        place(DROP_CHARGE_MAIN, x, y, GameObj{}.angle(0x4000).speed(4).player_index(0xFF).timer(uint16_t(life)).anim_list(0).anim_timer(0));
    }
};

TEST_F(DropCharge, WaitsForAPlayerInTheTriggerWindowAndIsFreedAtTheLeftLimit) {
    const struct {
        int16_t x, player_x;
        bool drops, freed;
    } cases[] = {
        {40, 32, true, false}, {40, 31, false, false}, {40, 64, true, false}, {40, 65, false, false},
        {-19, 0, true, false}, {-20, 0, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.player_x);
        move_player(0, k.player_x, 60);
        place(DROP_CHARGE_MAIN, k.x, 40, GameObj{}.player_index(0).hit_by(0));
        const RowResult r = tick(DROP_CHARGE_MAIN);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 5, 1), k.freed);
        if (k.freed) continue;
        EXPECT_EQ(me().player_index(), k.drops ? 0xFF : 0);
        EXPECT_EQ(me().frame(), 0x0641ECu);
        EXPECT_EQ(me().pixel_y(), 40) << "it does not move while waiting";
        EXPECT_EQ(me().colour(), 0x21) << "the base colour while unhit";
        EXPECT_EQ(me().handler(), DROP_CHARGE_MAIN);
    }
    // Player 2 alone in the window, player 1 far off: it drops all the same.
    move_player(0, 300, 60);
    move_player(1, 50, 60);
    place(DROP_CHARGE_MAIN, 40, 40, GameObj{}.player_index(0));
    ASSERT_TRUE(tick(DROP_CHARGE_MAIN).done());
    EXPECT_EQ(me().player_index(), 0xFF);
    move_player(1, 250, 200);
    // Both ends of the window are signed: one wholly to the left, -20..-4.
    hm.poke_rom16(0x0D6160, uint16_t(-20));
    hm.poke_rom16(0x0D6162, uint16_t(-4));
    for (const auto& [player_x, drops] : {std::pair{int16_t(36), true}, {int16_t(37), false}, {int16_t(20), true}}) {
        SCOPED_TRACE(player_x);
        move_player(0, player_x, 60);
        place(DROP_CHARGE_MAIN, 40, 40, GameObj{}.player_index(0));
        ASSERT_TRUE(tick(DROP_CHARGE_MAIN).done());
        EXPECT_EQ(me().player_index(), drops ? 0xFF : 0);
    }
    // A player count past the list's two records is not the game's: declined,
    // while waiting and while dropping.
    place(DROP_CHARGE_MAIN, 40, 40, GameObj{}.player_index(0));
    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 3);
    EXPECT_TRUE(declined_clean(tick(DROP_CHARGE_MAIN)));
    dropping(50, 50, 40);
    EXPECT_TRUE(declined_clean(tick(DROP_CHARGE_MAIN)));
    // A waiting frame too large for the sprite list leaves the frame to the interpreter.
    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 2);
    put_grid_frame(hm, 0x0641EC, 65, 65, 0x0100);
    place(DROP_CHARGE_MAIN, 40, 40, GameObj{}.player_index(0));
    EXPECT_TRUE(declined_clean(tick(DROP_CHARGE_MAIN)));
}

TEST_F(DropCharge, BurstsOnlyFromFrame40WithAPlayerBelowAndAtFrame120RegardlessAndTheBurstShape) {
    // Player 1 at (40, 60); the charge at x 50 after its drop is 10 to its right.
    // Its drop list rests on its second entry, which the burst resets.
    constexpr uint32_t DROP_FRAME = 0x0E0100;
    put_tile_frame(hm, DROP_FRAME, 0x0777);
    put_anim_list(hm, 0x0D6114, {{4, TILE}, {4, DROP_FRAME}, {-1, 0}});
    // The player's x less the charge's lies in -30..30 (player x 20..80).
    const struct {
        int16_t life_before, player_x, player_y;
        bool bursts;
    } cases[] = {
        {38, 40, 70, false},   // frame 39: never
        {39, 40, 90, true},    // frame 40 with a player 90 - 41 = 49 below
        {39, 40, 91, false},   // 50 below is not less than 50
        {39, 20, 60, true},    // the window's left end
        {39, 19, 60, false},
        {39, 80, 60, true},    // its right end
        {39, 81, 60, false},
        {118, 40, 300, false}, // frame 119, nobody below
        {119, 40, 300, true},  // frame 120 bursts at once
    };
    // The world scrolls on both axes: a charge that goes on dropping is drawn where the world
    // took it; one that bursts leaves before its visible frame.
    scroll(SCROLL_X, SCROLL_Y);
    bool alt = false;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.life_before << " " << k.player_x << " " << k.player_y);
        move_player(0, k.player_x, k.player_y);
        move_player(1, 250, 300);
        dropping(k.life_before, 50, 40);
        set<uint16_t>(58, 6);
        set<uint8_t>(30, 0x5A);
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        const RowResult r = tick(DROP_CHARGE_MAIN);
        ASSERT_TRUE(r.done());
        const int32_t scrolled = k.bursts ? 0 : 1;
        EXPECT_EQ(me().y(), fix(40) + 4 * sin_entry(0x40) - scrolled * SCROLL_Y) << "dropped straight down at speed 4";
        EXPECT_EQ(me().x(), fix(k.bursts ? 50 - 24 : 50) + 4 * sin_entry(0x80) - scrolled * SCROLL_X);
        if (!k.bursts) {
            EXPECT_EQ(me().frame(), DROP_FRAME) << "its drop list's second entry";
            EXPECT_EQ(me().timer(), k.life_before + 1);
            EXPECT_EQ(me().handler(), DROP_CHARGE_MAIN);
            EXPECT_TRUE(played(r).empty());
            continue;
        }
        EXPECT_EQ(me().handler(), DROP_CHARGE_BURST);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 51 + 83 : 51)}) << "by the hooked rule";
        alt = !alt;
        EXPECT_EQ(me().pixel_x(), 50 - 24);
        EXPECT_EQ(me().timer(), 43);
        EXPECT_EQ((std::vector<int16_t>{me().box_left(), me().box_top(), me().box_right(), me().box_bottom()}),
                  (std::vector<int16_t>{9, 4, 70, 27}));
        EXPECT_EQ(me().colour(), 0);
        EXPECT_EQ(me().get<uint8_t>(30), 0x5A) << "the colour byte alone";
        EXPECT_EQ(me().hit_by(), 0);
        EXPECT_EQ(me().get<uint16_t>(58), 0);
        EXPECT_EQ(me().get<uint16_t>(62), 0);
    }
    // Player 2 alone below it, player 1 far off: the burst comes all the same.
    scroll(0, 0);
    move_player(0, 300, 60);
    move_player(1, 40, 70);
    dropping(39, 50, 40);
    ASSERT_TRUE(tick(DROP_CHARGE_MAIN).done());
    EXPECT_EQ(me().handler(), DROP_CHARGE_BURST);
    move_player(1, 250, 300);
    // Reaching the bottom limit (230) frees it.
    for (const auto& [below, freed] : {std::pair{1, false}, {0, true}}) {
        dropping(5, 50, 0);
        set<int32_t>(24, fix(230) - 4 * sin_entry(0x40) - below);
        ASSERT_TRUE(tick(DROP_CHARGE_MAIN).done());
        EXPECT_EQ(obj_is_free(hm, 5, 1), freed) << below;
    }
}

TEST_F(DropCharge, BurstDrainsAQuarterOfTheShieldEveryFrameAndHurtsOnlyWhileItLasts) {
    // Untouched, it leaves alone the shield of the ship its partner word still names.
    place(DROP_CHARGE_BURST, 50, 40, GameObj{}.timer(2).anim_list(0).anim_timer(0).hit_by(0).hit_partner(PLAYER_RECS[1]));
    hm.put16(PLAYER_RECS[1] + 78, 0x8003);
    ASSERT_TRUE(tick(DROP_CHARGE_BURST).done());
    EXPECT_EQ(hm.ram16(PLAYER_RECS[1] + 78), 0x8003);
    put_coll_list(hm, COLL_HAZARDS, {});

    // The quarter of an unsigned shield, truncated: 0x8003 loses 0x2000.
    place(DROP_CHARGE_BURST, 50, 40, GameObj{}.timer(2).anim_list(0).anim_timer(0).hit_by(2).hit_partner(PLAYER_RECS[1]));
    RowResult r = tick(DROP_CHARGE_BURST);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(PLAYER_RECS[1] + 78), 0x8003 - 0x2000);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_EQ(me().hit_by(), 2) << "the hit is never cleared";
    put_coll_list(hm, COLL_HAZARDS, {});
    r = tick(DROP_CHARGE_BURST);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(PLAYER_RECS[1] + 78), 0x6003 - 0x1800) << "the drain repeats";
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty()) << "life 0: drawn but harmless";
    EXPECT_EQ(me().handler(), DROP_CHARGE_BURST);
    // The list's end marker frees it.
    ASSERT_TRUE(tick(DROP_CHARGE_BURST).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    // A burst frame too large for the sprite list leaves the frame to the interpreter.
    put_grid_frame(hm, 0x0E0100, 65, 65, 0x0100);
    put_anim_list(hm, 0x0D6128, {{2, 0x0E0100}, {0, 0}});
    place(DROP_CHARGE_BURST, 50, 40, GameObj{}.timer(2).anim_list(0).anim_timer(0).hit_by(0));
    EXPECT_TRUE(declined_clean(tick(DROP_CHARGE_BURST)));
}

// The vortex test comes after the wait or the drop: the trigger is set, a charge at the left
// limit is freed and one due to burst bursts before the vortex can catch it.
TEST_F(DropCharge, ClearAllEndsWithoutPointsAndTheVortexCatchesAfterTheWaitOrTheDrop) {
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    place(DROP_CHARGE_MAIN, 50, 40, GameObj{}.hit_by(2).hit_partner(PLAYER_RECS[1]));
    RowResult r = tick(DROP_CHARGE_MAIN);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(1), 0u);
    EXPECT_EQ(me().handler(), CHARGE_END);
    EXPECT_EQ(played(r), std::vector<uint8_t>{12});
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
    hm.put8(RAM_GAME_FLAGS, 0);

    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    hm.poke_rom16(0x0CC112, 0);  // the left limit inside the vortex's reach
    move_player(0, 40, 60);
    move_player(1, 250, 300);
    const struct {
        const char* what;
        int16_t x;
        bool dropping;
        int16_t life;
        bool caught, freed;
        uint32_t state;  // when neither
    } cases[] = {
        {"waiting, the trigger met", 40, false, 0, true, false, 0},
        {"waiting at the left limit", 0, false, 0, false, true, 0},
        {"waiting at x 285", 285, false, 0, false, false, DROP_CHARGE_MAIN},
        {"dropping", 50, true, 5, true, false, 0},
        {"dropping into its burst", 50, true, 119, false, false, DROP_CHARGE_BURST},
    };
    uint32_t paid = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.dropping)
            dropping(k.life, k.x, 40);
        else
            place(DROP_CHARGE_MAIN, k.x, 40, GameObj{}.player_index(0));
        put_coll_list(hm, COLL_TARGETS, {});
        r = tick(DROP_CHARGE_MAIN);
        ASSERT_TRUE(r.done());
        if (k.caught) paid += 300;
        EXPECT_EQ(score(1), paid);
        EXPECT_EQ(obj_is_free(hm, 5, 1), k.freed);
        if (k.freed) continue;
        if (k.caught) {
            EXPECT_TRUE(me().handler() == COLL_STATE_VORTEX || me().handler() == COLL_STATE_VORTEX_END);
            EXPECT_EQ(me().colour(), 0x21);
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty()) << "no visible frame";
        } else {
            EXPECT_EQ(me().handler(), k.state);
        }
        if (k.dropping) {
            EXPECT_EQ(me().timer(), k.state == DROP_CHARGE_BURST ? 43 : k.life + 1);
        } else {
            EXPECT_EQ(me().player_index(), k.x == 40 ? 0xFF : 0);
        }
    }
}

TEST_F(DropCharge, DestroyedPaysTheKillerAndTheEndRowFreesWithRegistersUntouched) {
    place(DROP_CHARGE_MAIN, 50, 40, GameObj{}.hp(0).hit_by(2).hit_partner(PLAYER_RECS[1]));
    set<int32_t>(36, 0);
    hm.put8(RAM_SND_ALT, 1);
    RowResult r = tick(DROP_CHARGE_MAIN);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(1), 300u);
    EXPECT_EQ(me().handler(), CHARGE_END);
    EXPECT_EQ(played(r), std::vector<uint8_t>{12 + 83}) << "the death sound by the hooked rule";
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);

    native_regs_t in = entry_regs();
    in.a[0] = ME;
    r = call_row(CHARGE_END, StackCall{}, in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in)));
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
}

// ---- pop-up turret -----------------------------------------------------------------------

class PopupTurret : public StatFamilies {
protected:
    PopupTurret() {
        put_anim_list(hm, 0x0D6426, {{1, TILE}, {0, 0}});
        put_anim_list(hm, 0x0D6464, {{1, TILE}, {0, 0}});
    }
    // The firing state with its animation over, so its next frame tests the rhythm;
    // the end step leaves its frame counter as it is.
    void fired_out(int16_t x = 100) {
        place(POPUP_TURRET_FIRING, x, 80, GameObj{}.anim_list(0x00060000));
        set<uint16_t>(62, 5);
    }
    RowResult fire(native_regs_t in = entry_regs()) {
        in.a[0] = ME;
        return call_row(POPUP_TURRET_FIRING, StackCall{}, in);
    }
};

TEST_F(PopupTurret, OpensForAPlayerWithin140PixelsEitherSide) {
    const struct {
        int16_t player_x;
        bool opens;
    } cases[] = {{100 - 141, false}, {100 - 140, true}, {100 + 140, true}, {100 + 141, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.player_x);
        move_player(0, k.player_x, 60);
        move_player(1, 1000, 60);
        place(SHUT, 100, 80, GameObj{}.coll_flags(0x42).hit_by(1).hit_partner(0x12345678));
        obj_set_free(hm, 0, 0, true);
        const RowResult r = tick(SHUT);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(me().hit_by(), 0);
        EXPECT_EQ(me().hit_partner(), 0x12345678u) << "only the byte is cleared";
        EXPECT_EQ(me().colour(), 0x21) << "the hit is dropped before the flash";
        EXPECT_EQ(me().frame(), 0x05D830u);
        EXPECT_EQ(me().handler(), k.opens ? POPUP_TURRET_OPENING : SHUT);
        EXPECT_EQ(me().coll_flags(), k.opens ? 0x40 : 0x42);
        EXPECT_EQ(!obj_is_free(hm, 0, 0), k.opens);
        if (k.opens) {
            EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_MUZZLE_FLASH);
            EXPECT_EQ(obj(obj_addr(0, 0)).param(), 0x180C0002u);
        }
    }
    // Player 2 alone within reach, player 1 beyond it: it opens all the same.
    move_player(0, 100 - 141, 60);
    move_player(1, 100 + 140, 60);
    place(SHUT, 100, 80, GameObj{}.coll_flags(0x42));
    ASSERT_TRUE(tick(SHUT).done());
    EXPECT_EQ(me().handler(), POPUP_TURRET_OPENING);
    move_player(1, 1000, 60);
    // Nobody in play keeps it shut, and so does a negative count; a count past
    // the two records is not the game's.
    move_player(0, 100, 60);
    for (const auto& [count, declines] : {std::pair{uint16_t(0), false}, {uint16_t(0xFFFF), false}, {uint16_t(3), true}}) {
        SCOPED_TRACE(count);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, count);
        place(SHUT, 100, 80, GameObj{}.coll_flags(0x42));
        const RowResult r = tick(SHUT);
        EXPECT_EQ(r.declined(), declines);
        if (!declines) { EXPECT_EQ(me().handler(), SHUT); }
    }
}

// Destroyed (points to the killer) or cleared (none): the end path in each state; the
// firing row leaves D0 = the debris with D1 kept, and A1 = the killer or kept.
TEST_F(PopupTurret, EachStateEndsDestroyedOrClearedAndTheShutOneIsCaughtBeforeItOpens) {
    move_player(0, 100, 60);  // within reach: only the end path stops it opening
    for (const uint32_t state : {SHUT, POPUP_TURRET_OPENING, POPUP_TURRET_FIRING}) {
        for (const bool destroyed : {true, false}) {
            SCOPED_TRACE(testing::Message() << hex(state) << (destroyed ? " destroyed" : " cleared"));
            put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(0));
            obj_set_free(hm, 0, 0, true);
            place(state, 100, 80, GameObj{}.coll_flags(0x42).anim_list(0).anim_timer(0).hit_by(2).hit_partner(PLAYER_RECS[1]));
            if (destroyed) set<int32_t>(36, 0);
            hm.put8(RAM_GAME_FLAGS, destroyed ? 0 : GAME_FLAG_CLEAR_ALL);
            native_regs_t in = entry_regs();
            const RowResult r = state == POPUP_TURRET_FIRING ? fire(in) : tick(state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(me().handler(), TURRET_END);
            EXPECT_EQ(score(1), destroyed ? 300u : 0u);
            EXPECT_EQ(played(r), std::vector<uint8_t>{12});
            EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
            if (state != POPUP_TURRET_FIRING) continue;
            EXPECT_EQ(r.regs.d[0], obj_addr(0, 0));
            EXPECT_EQ(r.regs.d[1], in.d[1]);
            EXPECT_EQ(r.regs.a[1], destroyed ? PLAYER_RECS[1] : in.a[1]);
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);

    // Shut under the vortex: caught with its caught frame before the opening test.
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 0x10);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(0));
    obj_set_free(hm, 0, 0, true);
    place(SHUT, 100, 80, GameObj{}.coll_flags(0x42));
    ASSERT_TRUE(tick(SHUT).done());
    EXPECT_EQ(me().frame(), 0x05D84Cu);
    EXPECT_EQ(me().colour(), 0x21);
    EXPECT_EQ(score(1), 300u);
    EXPECT_TRUE(obj_is_free(hm, 0, 0)) << "no opening flash";
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
}

TEST_F(PopupTurret, OpeningRunsItsListDrawnOrCaught) {
    constexpr uint32_t OPEN_FRAME = 0x0E0100;
    put_tile_frame(hm, OPEN_FRAME, 0x0777);
    put_anim_list(hm, 0x0D6426, {{2, OPEN_FRAME}, {0, 0}});
    place(POPUP_TURRET_OPENING, 100, 80, GameObj{}.anim_list(0).anim_timer(0));
    RowResult r = tick(POPUP_TURRET_OPENING);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(me().handler(), POPUP_TURRET_OPENING);
    EXPECT_EQ(me().frame(), OPEN_FRAME);
    EXPECT_EQ(me().get<uint16_t>(62), 1);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{ME});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST + SPRITE_ENTRY_SIZE);

    // Under the vortex while it opens: the caught frame and the points.
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 0x10);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    place(POPUP_TURRET_OPENING, 100, 80, GameObj{}.anim_list(0).anim_timer(0));
    r = tick(POPUP_TURRET_OPENING);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(me().frame(), 0x05D84Cu);
    EXPECT_EQ(score(1), 300u);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
}

TEST_F(PopupTurret, FiresAPairByTheRankRhythm) {
    const struct {
        uint16_t rank, frame;
        bool fires;
    } cases[] = {
        {0, 0, true}, {0, 36, true}, {0, 48, false}, {0, 13, false}, {0, 96, true},  // k = 12
        {352, 3, true}, {352, 4, false},                                             // k = 1
        {353, 4, false}, {384, 8, true}, {384, 12, false},                           // k = 0
    };
    // Firing or not, it keeps to the ground scrolling on both axes.
    scroll(SCROLL_X, SCROLL_Y);
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rank << " " << k.frame);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        obj_set_free(hm, 9, 0, true);
        obj_set_free(hm, 9, 1, true);
        fired_out();
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(fire().done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{ME}) << "on both lists";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
        EXPECT_EQ(me().x(), fix(100) - SCROLL_X);
        EXPECT_EQ(me().y(), fix(80) - SCROLL_Y);
        EXPECT_EQ(!obj_is_free(hm, 9, 0), k.fires);
        EXPECT_EQ(me().handler(), POPUP_TURRET_FIRING);
        EXPECT_EQ(me().anim_list(), k.fires ? 0u : 0x00060000u) << "the animation restarts after a pair";
        EXPECT_EQ(me().get<uint16_t>(62), k.fires ? 0 : 5) << "with its frame counter";
        if (!k.fires) continue;
        EXPECT_EQ(obj(obj_addr(9, 0)).handler(), SHOT_STATE_AT_PARENT_SCROLLED);
        EXPECT_EQ(obj(obj_addr(9, 0)).param(), 0x0B139B00u);
        EXPECT_EQ(obj(obj_addr(9, 1)).param(), 0x2513E500u);
    }
    // With one record left in group 9 the second shot of the pair goes to group 10.
    hm.put16(RAM_RANK_WORD, 0);
    hm.put16(RAM_GAME_FRAME, 0);
    fill_group(hm, 9);
    obj_set_free(hm, 9, 31, true);
    fired_out();
    ASSERT_TRUE(fire().done());
    EXPECT_EQ(obj(obj_addr(9, 31)).param(), 0x0B139B00u);
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), SHOT_STATE_AT_PARENT_SCROLLED);
    EXPECT_EQ(obj(obj_addr(10, 0)).param(), 0x2513E500u);
    scroll(0, 0);
}

TEST_F(PopupTurret, OpeningEndsWithTheFiringBoxAndFiresInTheSameFrame) {
    hm.put16(RAM_GAME_FRAME, 0);
    // The firing list starts two steps in: put its end marker there.
    put_anim_list(hm, 0x0D6464, {{1, TILE}, {1, TILE}, {0, 0}});
    place(POPUP_TURRET_OPENING, 100, 80, GameObj{}.anim_list(0x00060000));
    ASSERT_TRUE(tick(POPUP_TURRET_OPENING).done());
    EXPECT_EQ((std::vector<int16_t>{me().box_left(), me().box_top(), me().box_right(), me().box_bottom()}),
              (std::vector<int16_t>{10, 12, 37, 31}));
    EXPECT_EQ(me().handler(), POPUP_TURRET_FIRING);
    EXPECT_FALSE(obj_is_free(hm, 9, 0));
    EXPECT_EQ(obj(obj_addr(9, 0)).handler(), SHOT_STATE_AT_PARENT_SCROLLED);

    // Off the rhythm, the firing list runs from its third entry with a fresh timer.
    constexpr uint32_t THIRD = 0x0E0100, FOURTH = 0x0E0200;
    put_tile_frame(hm, THIRD, 0x0333);
    put_tile_frame(hm, FOURTH, 0x0444);
    put_anim_list(hm, 0x0D6464, {{1, TILE}, {1, TILE}, {1, THIRD}, {1, FOURTH}, {0, 0}});
    hm.put16(RAM_GAME_FRAME, 1);
    obj_set_free(hm, 9, 0, true);
    place(POPUP_TURRET_OPENING, 100, 80, GameObj{}.anim_list(0x00060000));
    ASSERT_TRUE(tick(POPUP_TURRET_OPENING).done());
    EXPECT_EQ(me().handler(), POPUP_TURRET_FIRING);
    EXPECT_EQ(me().frame(), THIRD);
    EXPECT_EQ(me().get<uint16_t>(58), 12);
    EXPECT_EQ(me().get<uint16_t>(62), 1);
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
}

TEST_F(PopupTurret, FiringStateRegistersDrawnDestroyedAndCaught) {
    hm.put16(RAM_GAME_FRAME, 1);  // rank 0: no pair
    // Drawn: the sprite results with D0's low word replaced by the pixel x.
    fired_out(0x1234 - 0x1000);
    hm.poke_rom16(0x0CC114, 0x3000);
    native_regs_t in = entry_regs();
    RowResult r = fire(in);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, in);
    want.a[0] = ME;
    want.d[0] = 0x02340234;
    want.d[1] = in.d[1] & 0xFFFF0000;
    want.a[1] = SPRITE_FIRST + SPRITE_ENTRY_SIZE;
    EXPECT_TRUE(same_regs(r.regs, want));

    // Destroyed: D0 = the debris, A1 = the killer, D1 untouched.
    fired_out();
    set<int32_t>(36, 0);
    set<uint8_t>(53, 2);
    set<uint32_t>(54, PLAYER_RECS[0]);
    r = fire(in);
    ASSERT_TRUE(r.done());
    want.d[0] = obj_addr(0, 0);
    want.d[1] = in.d[1];
    want.a[1] = PLAYER_RECS[0];
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(me().handler(), TURRET_END);
    EXPECT_EQ(score(0), 300u);

    // Caught inside the vortex radius. Caught frame 2 x 3, zoom bytes 0:
    // dx = x - 160 + 24, dy = y - 116 + 16, s = 2 (dx dx + dy dy) picks the
    // root's index and shift. At (156, 110) s = 1000: index 3, shift 8, and the
    // root's low byte shows in D0's high word; at (136, 356) s = 0x20000 is the
    // first sum that takes the next range: index 2, shift 12. A reach equal to
    // the radius is not inside it: with the vortex still on, the object is
    // drawn once more and leaves the grid frame's draw results. At (136, 4196)
    // s = 0x2000000 takes the last range: index 2, shift 16. A one-tile caught
    // frame (words 1 and 1: dx = x - 152, dy = y - 108) drawn once more leaves
    // the pixel x in D1's high word.
    // A radius word of 0x9000 is negative: no reach lies inside it.
    const struct {
        int16_t x, y, dy;
        uint32_t index, shift;
        bool at_radius, tile;
        uint16_t radius = 0;  // 0: the reach, or 0x7000 when not at_radius
    } catches[] = {{156, 110, 10, 3, 8, false, false},   {136, 356, 256, 2, 12, false, false},
                   {136, 4196, 4096, 2, 16, false, false}, {156, 110, 10, 3, 8, true, false},
                   {156, 110, 10, 3, 8, true, false, 0x9000}, {156, 110, 2, 40, 4, true, true}};
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    for (const auto& k : catches) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
        if (k.tile) put_tile_frame(hm, 0x05D84C, 0x0555);
        put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(0));
        const uint32_t scaled = uint32_t(root_entry(k.index)) << k.shift;
        const uint32_t root = scaled << 16 | scaled >> 16;
        const uint16_t reach = uint16_t(4 * root);
        ASSERT_LT(reach, 0x7000);
        const uint16_t radius = k.radius ? k.radius : k.at_radius ? reach : 0x7000;
        hm.put16(RAM_VORTEX_RADIUS, radius);
        fired_out(k.x);
        set<int32_t>(24, fix(k.y));
        set<uint16_t>(30, 0);
        if (k.tile) set<uint8_t>(28, 1);
        r = fire(in);
        ASSERT_TRUE(r.done());
        if (k.tile) {
            EXPECT_EQ(r.regs.d[1] >> 16, uint32_t(me().x()) >> 16);
            EXPECT_EQ(r.regs.d[1] & 0xFFFF, 0x0100u) << "the flip byte in the high half of the low word";
            EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        } else if (k.at_radius) {
            EXPECT_EQ(r.regs.d[0], 0x0000FFFFu);
            EXPECT_EQ(r.regs.d[1], 0x0001FFFFu) << "(2 - 1) << 16, low word all ones";
            EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
        } else {
            EXPECT_EQ(r.regs.d[0], (root & 0xFFFF0000) | uint16_t(reach - radius));
            EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000) | k.dy);
            EXPECT_EQ(r.regs.a[1], 0x05D850u);
        }
        EXPECT_EQ(score(1), 300u);
        EXPECT_EQ(me().frame(), 0x05D84Cu);
    }
}

TEST_F(PopupTurret, LeavesOutsideTheLimitsAndEndStateFrees) {
    const struct {
        int16_t x;
        bool freed;
    } cases[] = {{-21, true}, {-20, false}, {300, false}, {301, true}};
    hm.put16(RAM_GAME_FRAME, 1);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        fired_out(k.x);
        ASSERT_TRUE(fire().done());
        EXPECT_EQ(obj_is_free(hm, 5, 1), k.freed);
    }
    place(TURRET_END, 0, 0);
    ASSERT_TRUE(tick(TURRET_END).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
}

// ---- dart pod ----------------------------------------------------------------------------

class DartPod : public StatFamilies {
protected:
    DartPod() {
        put_anim_list(hm, 0x0D67BC, {{1, TILE}, {0, 0}});
        put_anim_list(hm, 0x0D67D0, {{1, TILE}, {0, 0}});
    }
    void pod(uint32_t state, uint16_t phase, uint16_t step, GameObj o = GameObj{}) {
        place(state, 100, 80, o);
        set<uint16_t>(94, phase);
        set<uint16_t>(96, step);
    }
};

TEST_F(DartPod, ApproachDeclinesUnderTheVortexAndEndsWithoutPointsOrDebris) {
    pod(POD, 0, 0x100);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    EXPECT_TRUE(declined_clean(tick(POD)));
    hm.put8(RAM_BOMB_STATE, 0);

    set<int32_t>(36, 0);
    set<uint8_t>(53, 2);
    set<uint32_t>(54, PLAYER_RECS[0]);
    RowResult r = tick(POD);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(me().handler(), POD_END);
    EXPECT_EQ(played(r), std::vector<uint8_t>{12});
    EXPECT_EQ(score(0), 0u);
    EXPECT_TRUE(obj_is_free(hm, 0, 0));

    // Cleared: the debris goes to group 1 alone, parameter 2.
    pod(POD, 0, 0x100);
    obj_set_free(hm, 0, 0, false);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    r = tick(POD);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(me().handler(), POD_END);
    EXPECT_EQ(obj(obj_addr(1, 0)).handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(obj(obj_addr(1, 0)).param(), 2u);
    // Group 1 full: no debris, not even in group 2.
    pod(POD, 0, 0x100);
    fill_group(hm, 1);
    ASSERT_TRUE(tick(POD).done());
    EXPECT_EQ(me().handler(), POD_END);
    EXPECT_TRUE(obj_is_free(hm, 2, 0));
    // The end state frees the pod.
    ASSERT_TRUE(tick(POD_END).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
}

TEST_F(DartPod, ApproachOpensOnceThePhaseHighBytePasses29OnScreen) {
    const struct {
        int16_t x;
        uint16_t phase, step;
        uint32_t next;
        uint16_t phase_after;
    } cases[] = {
        {100, 0x1D00, 0x00FF, POD, 0x1DFF},      // 29: not yet
        {100, 0x1D00, 0x0100, DART_POD_OPENING, 0x1E00},  // 30
        {300, 0x1D00, 0x0100, POD, 0x1D00},       // at the right limit: no phase
        {299, 0x1D00, 0x0100, DART_POD_OPENING, 0x1E00},  // one short of it
        {100, 0x7F00, 0x0100, POD, 0x8000},       // the high byte turns negative
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << hex(k.phase));
        pod(POD, k.phase, k.step, GameObj{}.anim_list(0x00120000));
        set<int16_t>(20, k.x);
        ASSERT_TRUE(tick(POD).done());
        EXPECT_EQ(me().handler(), k.next);
        EXPECT_EQ(me().get<uint16_t>(94), k.phase_after);
        EXPECT_EQ(me().frame(), 0x0645C8u);
        EXPECT_EQ(me().anim_list(), k.next == DART_POD_OPENING ? 0u : 0x00120000u);
    }
}

TEST_F(DartPod, LaunchesBurstsOfThreeDartsWithAPauseBetween) {
    // The opening ends: a dart at the pod + (12, 16), the flash, three in the burst.
    pod(DART_POD_OPENING, 0x3300, 0x0A00, GameObj{}.anim_list(0x00060000));
    ASSERT_TRUE(tick(DART_POD_OPENING).done());
    EXPECT_EQ(me().handler(), DART_POD_LAUNCHING);
    EXPECT_EQ(me().timer(), 3);
    EXPECT_EQ(me().get<uint16_t>(94), 0);
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_MUZZLE_FLASH);
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), 0x14180000u);
    EXPECT_EQ(obj(obj_addr(9, 0)).handler(), DART_POD_DART_START);
    EXPECT_EQ(obj(obj_addr(9, 0)).x(), fix(112));
    EXPECT_EQ(obj(obj_addr(9, 0)).y(), fix(96));

    // Launching: a dart once the phase passes 9, the pause after the third.
    const struct {
        uint16_t left, phase;
        uint32_t next;
        uint16_t left_after, phase_after;
        bool dart;
        uint32_t list = 0x00060000;  // cursor word and timer word of the launching list
    } steps[] = {
        {3, 0xFF00, DART_POD_LAUNCHING, 3, 0x0900, false},  // 9 is not past 9
        {3, 0x7F00, DART_POD_LAUNCHING, 3, 0x8900, false},  // a high byte of 0x89 is negative, not past 9
        {3, 0x0100, DART_POD_LAUNCHING, 2, 0, true},
        {3, 0x0100, DART_POD_LAUNCHING, 3, 0x0100, false, 0x00000000},  // its list still on a shown entry: no phase step
        {1, 0x0100, POD_PAUSE, 0, 0, false},
    };
    for (const auto& k : steps) {
        SCOPED_TRACE(testing::Message() << k.left << " " << hex(k.phase));
        pod(DART_POD_LAUNCHING, k.phase, 0x0A00, GameObj{}.timer(k.left).anim_list(k.list));
        obj_set_free(hm, 9, 0, true);
        ASSERT_TRUE(tick(DART_POD_LAUNCHING).done());
        EXPECT_EQ(me().handler(), k.next);
        EXPECT_EQ(me().timer(), k.left_after);
        EXPECT_EQ(me().get<uint16_t>(94), k.phase_after);
        EXPECT_EQ(!obj_is_free(hm, 9, 0), k.dart);
    }
    // With the world scrolling the dart leaves from where the pod is drawn, in group 10
    // while group 9 is full.
    scroll(SCROLL_X, SCROLL_Y);
    fill_group(hm, 9);
    pod(DART_POD_LAUNCHING, 0x0100, 0x0A00, GameObj{}.timer(3).anim_list(0x00060000).hit_by(0));
    ASSERT_TRUE(tick(DART_POD_LAUNCHING).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), DART_POD_DART_START);
    EXPECT_EQ(obj(obj_addr(10, 0)).x(), fix(112) - SCROLL_X);
    EXPECT_EQ(obj(obj_addr(10, 0)).y(), fix(96) - SCROLL_Y);
    EXPECT_EQ(me().colour(), 0x21);
    scroll(0, 0);
    pool_all_free(hm);

    // The pause runs at twice the step up to 60, then starts the next burst.
    for (const auto& [phase, relaunch] : {std::pair{uint16_t(0x2700), false}, {uint16_t(0x2800), true}}) {
        pod(POD_PAUSE, phase, 0x0A00, GameObj{}.anim_list(0x00060002).anim_timer(4));
        obj_set_free(hm, 9, 0, true);
        ASSERT_TRUE(tick(POD_PAUSE).done());
        EXPECT_EQ(me().handler(), relaunch ? DART_POD_LAUNCHING : POD_PAUSE);
        EXPECT_EQ(!obj_is_free(hm, 9, 0), relaunch);
        EXPECT_EQ(get<uint16_t>(94), relaunch ? 0 : phase + 2 * 0x0A00) << "twice the step, then from 0";
        EXPECT_EQ(me().anim_list() >> 16, relaunch ? 0u : 6u) << "the launching list restarts";
        EXPECT_EQ(me().anim_timer(), relaunch ? 0 : 4);
        if (relaunch) { EXPECT_EQ(me().timer(), 3); }
    }
    // Off screen in the pause: freed once x leaves -32..320 or y -32..232.
    const struct {
        int16_t x, y;
        bool freed;
    } edges[] = {{320, 80, false}, {321, 80, true}, {-32, 80, false}, {-33, 80, true},
                 {100, 232, false}, {100, 233, true}, {100, -32, false}, {100, -33, true}};
    for (const auto& k : edges) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
        pod(POD_PAUSE, 0, 1);
        set<int16_t>(20, k.x);
        set<int16_t>(24, k.y);
        ASSERT_TRUE(tick(POD_PAUSE).done());
        EXPECT_EQ(obj_is_free(hm, 5, 1), k.freed);
    }
}

// Opening, launching and pausing: destroyed (points to the killer) or cleared, the end path;
// under the vortex, caught with the pod's caught frame before any dart leaves, except an
// opening whose list has ended, which launches first.
TEST_F(DartPod, LaterStatesEndDestroyedOrClearedAndAreCaughtBeforeTheyLaunch) {
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    hm.put16(RAM_VORTEX_RADIUS, 0x10);
    enum How { DESTROYED, CLEARED, CAUGHT };
    const struct {
        uint32_t state;
        uint16_t phase;
        uint32_t list;  // the cursor: 6 rests on the end marker
        How how;
        uint32_t next;  // 0: caught
    } cases[] = {
        {DART_POD_OPENING, 0, 0, DESTROYED, POD_END},        {DART_POD_OPENING, 0, 0, CLEARED, POD_END},
        {DART_POD_OPENING, 0, 0, CAUGHT, 0},                 {DART_POD_OPENING, 0, 0x00060000, CAUGHT, DART_POD_LAUNCHING},
        {DART_POD_LAUNCHING, 0x0100, 0x00060000, DESTROYED, POD_END}, {DART_POD_LAUNCHING, 0x0100, 0x00060000, CLEARED, POD_END},
        {DART_POD_LAUNCHING, 0x0100, 0x00060000, CAUGHT, 0}, {POD_PAUSE, 0x2800, 0, DESTROYED, POD_END},
        {POD_PAUSE, 0x2800, 0, CLEARED, POD_END},    {POD_PAUSE, 0x2800, 0, CAUGHT, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.state) << " " << int(k.how) << " " << hex(k.list));
        pool_all_free(hm);
        put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(0));
        pod(k.state, k.phase, 0x0A00, GameObj{}.timer(3).anim_list(k.list).hit_by(2).hit_partner(PLAYER_RECS[1]));
        if (k.how == DESTROYED) set<int32_t>(36, 0);
        hm.put8(RAM_GAME_FLAGS, k.how == CLEARED ? GAME_FLAG_CLEAR_ALL : 0);
        hm.put8(RAM_BOMB_STATE, k.how == CAUGHT ? BOMB_VORTEX : 0);
        const RowResult r = tick(k.state);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), k.how == CLEARED || k.next == DART_POD_LAUNCHING ? 0u : 300u);
        EXPECT_EQ(!obj_is_free(hm, 9, 0), k.next == DART_POD_LAUNCHING) << "a dart";
        if (k.next == POD_END) {
            EXPECT_EQ(me().handler(), POD_END);
            EXPECT_EQ(played(r), std::vector<uint8_t>{12});
            EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
        } else if (k.next == DART_POD_LAUNCHING) {
            EXPECT_EQ(me().handler(), DART_POD_LAUNCHING);
        } else {
            EXPECT_EQ(me().frame(), 0x0646C4u);
            EXPECT_EQ(me().colour(), 0x21);
            EXPECT_TRUE(obj_is_free(hm, 0, 0)) << "no flash";
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
}

// ---- darts ---------------------------------------------------------------------------------

class TumblingDart : public StatFamilies {
protected:
    TumblingDart() {
        hm.poke_rom16(0x0D6AD8, 40);
        hm.poke_rom16(0x0D6ADA, 1);
        hm.poke_rom16(0x0D6ADC, 3);
        hm.poke_rom_bytes(0x0D6ADE, {0xFC, 0xFD, 5, 6, 0x00, 12});
        for (uint32_t i = 0; i < 8; i++) {
            put_tile_frame(hm, 0x0E1000 + 0x10 * i, uint16_t(0x100 + i));
            put_tile_frame(hm, 0x0E2000 + 0x10 * i, uint16_t(0x200 + i));
            hm.poke_rom32(0x0D6AE4 + 4 * i, 0x0E1000 + 0x10 * i);
            hm.poke_rom32(0x0D6B04 + 4 * i, 0x0E2000 + 0x10 * i);
        }
        hm.poke_rom_bytes(0x0D6B24, {0x10, 0x11, 0x12, 0x13});
        hm.poke_rom_bytes(0x0CC10E, {0x20, 0x21, 0x22, 0x23});
    }
};

TEST_F(TumblingDart, StartLoadsItsStatsAndThrowsItOutAtARandomAngle) {
    hm.put32(RAM_RNG_SEED, 0x00012345);
    place(DART_POD_DART_START, 112, 96, GameObj{}.param(0x07000009).speed(99));
    ASSERT_TRUE(tick(DART_POD_DART_START).done());
    const uint32_t high = step_main(0x00012345) >> 16;
    const uint16_t angle = uint16_t(((high & 7) | 0xC8) << 8);
    EXPECT_EQ(me().angle(), angle);
    EXPECT_EQ(me().speed(), 8);
    EXPECT_EQ(me().get<int32_t>(84), 8 * sin_entry((angle >> 8) + 64u));
    EXPECT_EQ(me().get<int32_t>(88), 8 * sin_entry(angle >> 8));
    EXPECT_LT(me().get<int32_t>(88), 0) << "angles 200-207 point up and to the right";
    EXPECT_EQ(me().get<uint16_t>(76), 40);
    EXPECT_EQ(me().hp(), fix(1));
    EXPECT_EQ(me().item(), 7);
    EXPECT_EQ(me().get<uint32_t>(58), 0u);
    EXPECT_EQ(me().get<uint32_t>(62), 0xB800u);
    EXPECT_EQ(me().timer(), 66);
    EXPECT_EQ(me().handler(), DART_POD_DART_TUMBLE);
}

TEST_F(TumblingDart, TumbleSpinsWithADecayingRateFallsAndArmsHomingAfterItsFrames) {
    // Spin 14.0 + 0x0002B800 = 16.72 -> integer word 0; rate decays by 1/32.
    place(DART_POD_DART_TUMBLE, 100, 100, GameObj{}.timer(2).hit_by(1));
    set<uint32_t>(58, 0x000E0000);
    set<uint32_t>(62, 0x0002B800);
    set<int32_t>(84, 0x00018000);
    set<int32_t>(88, -0x00020000);
    scroll(SCROLL_X, SCROLL_Y);
    ASSERT_TRUE(tick(DART_POD_DART_TUMBLE).done());
    EXPECT_EQ(me().get<uint32_t>(58), 0x0000B800u);
    EXPECT_EQ(me().get<uint32_t>(62), 0x0002B800u - 0x0002B800u / 32);
    EXPECT_EQ(me().frame(), 0x0E1000u);
    EXPECT_EQ(me().flip(), 0x20);
    EXPECT_EQ(me().x(), fix(100) + 0x18000 - SCROLL_X);
    EXPECT_EQ(me().y(), fix(98) - SCROLL_Y);
    EXPECT_EQ(me().colour(), 0x40) << "hit: the flash";
    scroll(0, 0);
    EXPECT_EQ(me().get<int32_t>(88), -0x20000 + 0x1000);
    EXPECT_EQ(me().handler(), DART_POD_DART_TUMBLE);

    // Spin word 13 after this frame: frame 5, flip quarter 3; life runs out.
    hm.put16(RAM_RANK_WORD, 0);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    set<uint32_t>(58, 0x000C0000);
    set<uint32_t>(62, 0x00010000);
    ASSERT_TRUE(tick(DART_POD_DART_TUMBLE).done());
    EXPECT_EQ(me().frame(), 0x0E1050u);
    EXPECT_EQ(me().flip(), 0x23);
    EXPECT_EQ(me().handler(), DART_POD_DART_HOMING);
    EXPECT_EQ(me().get<int16_t>(34), 13) << "(3072 x 9) >> 11 at rank 0";
    EXPECT_EQ(me().angle(), uint16_t(5 * 4096 - 0x4000));
    EXPECT_EQ(me().speed(), 0);
    EXPECT_EQ(me().timer(), 0);
    EXPECT_EQ(me().get<uint32_t>(62), PLAYER_RECS[1]);
    EXPECT_EQ((std::vector<int16_t>{me().box_left(), me().box_top(), me().box_right(), me().box_bottom()}),
              (std::vector<int16_t>{1, 1, 14, 14}));

    // The homing top speed follows the rank word, taken as a signed word once scaled.
    for (const auto& [rank, top] : {std::pair{uint16_t(0), int16_t(13)}, {uint16_t(352), int16_t(25)},
                                    {uint16_t(0x0F00), int16_t(-140)}}) {
        hm.put16(RAM_RANK_WORD, rank);
        place(DART_POD_DART_TUMBLE, 100, 100, GameObj{}.timer(1));
        set<int32_t>(84, 0);
        set<int32_t>(88, 0);
        ASSERT_TRUE(tick(DART_POD_DART_TUMBLE).done());
        EXPECT_EQ(me().get<int16_t>(34), top) << rank;
    }

    // Past x -15, or outside the top (8) and bottom (230) limits, it ends, tumbling or homing.
    const struct {
        int16_t x, y;
        bool ends;
    } edges[] = {{-15, 100, false}, {-16, 100, true}, {100, 8, false}, {100, 7, true}, {100, 230, false}, {100, 231, true}};
    for (const uint32_t state : {DART_POD_DART_TUMBLE, DART_POD_DART_HOMING}) {
        for (const auto& k : edges) {
            SCOPED_TRACE(testing::Message() << hex(state) << " " << k.x << " " << k.y);
            place(state, k.x, k.y, GameObj{}.timer(20).speed(0));
            set<int32_t>(84, 0);
            set<int32_t>(88, 0);
            set<int16_t>(34, 1);  // homing: speeding up, no steering
            ASSERT_TRUE(tick(state).done());
            EXPECT_EQ(me().handler(), k.ends ? DART_END : state);
        }
    }
}

TEST_F(TumblingDart, CaughtByTheVortexInEitherFlight) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 0x10);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    for (const uint32_t state : {DART_POD_DART_TUMBLE, DART_POD_DART_HOMING}) {
        SCOPED_TRACE(hex(state));
        put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(0));
        place(state, 100, 100, GameObj{}.timer(20).angle(0x4000));
        set<uint16_t>(76, 40);
        ASSERT_TRUE(tick(state).done());
        EXPECT_EQ(me().frame(), 0x05D84Cu);
        EXPECT_EQ(score(1), 40u);
    }
}

TEST_F(TumblingDart, HomingSteersTowardTheTargetAndPuffsEveryEighthFrame) {
    // The target's box centre (204, 104) is straight to the right of the dart's: angle byte 0.
    move_player(1, 200, 100);
    const struct {
        uint16_t angle, after;
    } turns[] = {
        {0x0300, uint16_t(0x0300 - 640)},  // d = -3
        {0x0200, 0x0100},                   // d = -2: half of it
        {0xFE00, 0xFF00},                   // d = 2
        {0xFD00, uint16_t(0xFD00 + 640)},   // d = 3
        {0x0010, 0x0010},                   // d = 0
    };
    for (const auto& k : turns) {
        SCOPED_TRACE(hex(k.angle));
        place(DART_POD_DART_HOMING, 100, 100, GameObj{}.angle(k.angle).speed(0).timer(10).box_right(8).box_bottom(8));
        set<int16_t>(34, 0);
        set<uint32_t>(62, PLAYER_RECS[1]);
        ASSERT_TRUE(tick(DART_POD_DART_HOMING).done());
        EXPECT_EQ(me().angle(), k.after);
        EXPECT_EQ(me().timer(), 11);
    }
    // Below top speed it only speeds up; the puff comes on life multiples of 8.
    for (const auto& [life, puff] : {std::pair{uint16_t(8), true}, {uint16_t(9), false}}) {
        place(DART_POD_DART_HOMING, 100, 96, GameObj{}.angle(0x4000).speed(3).timer(life));
        set<int16_t>(34, 13);
        obj_set_free(hm, 9, 0, true);
        ASSERT_TRUE(tick(DART_POD_DART_HOMING).done());
        EXPECT_EQ(me().speed(), 4);
        EXPECT_EQ(me().angle(), 0x4000);
        EXPECT_EQ(me().frame(), 0x0E2040u) << "(0x4000 + 0x800) >> 12: the fifth heading";
        EXPECT_EQ(me().flip(), 0x11) << "its second quarter";
        EXPECT_EQ(me().y(), fix(96) + 3 * sin_entry(0x40)) << "moved by the old speed along angle 0x40";
        EXPECT_EQ(!obj_is_free(hm, 9, 0), puff);
        if (puff) { EXPECT_EQ(obj(obj_addr(9, 0)).handler(), OBJ_SMOKE_PUFF); }
    }
    fill_group(hm, 9);
    place(DART_POD_DART_HOMING, 100, 96, GameObj{}.angle(0x4000).speed(3).timer(8));
    set<int16_t>(34, 13);
    ASSERT_TRUE(tick(DART_POD_DART_HOMING).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), OBJ_SMOKE_PUFF) << "group 9 full";
    pool_all_free(hm);
    // It steers through its 299th frame; from the 300th it flies straight on.
    for (const auto& [life, steers] : {std::pair{uint16_t(298), true}, {uint16_t(299), false}}) {
        place(DART_POD_DART_HOMING, 100, 100, GameObj{}.angle(0x0300).speed(0).timer(life).box_right(8).box_bottom(8));
        set<int16_t>(34, 0);
        set<uint32_t>(62, PLAYER_RECS[1]);
        ASSERT_TRUE(tick(DART_POD_DART_HOMING).done());
        EXPECT_EQ(me().angle(), steers ? uint16_t(0x0300 - 640) : 0x0300) << life;
    }

    // A heading whose frame is a grid too large for the sprite list hands the frame to the interpreter.
    hm.poke_rom16(0x0E3000, 65);
    hm.poke_rom16(0x0E3002, 65);
    hm.poke_rom32(0x0D6B04 + 4 * 4, 0x0E3000);
    place(DART_POD_DART_HOMING, 100, 96, GameObj{}.angle(0x4000).speed(3).timer(20));
    EXPECT_TRUE(tick(DART_POD_DART_HOMING).declined());
}

TEST_F(TumblingDart, DestroyedOrClearedLeavesDebrisThenItsSound) {
    for (const uint32_t state : {DART_POD_DART_TUMBLE, DART_POD_DART_HOMING}) {
        for (const bool destroyed : {true, false}) {
            SCOPED_TRACE(testing::Message() << hex(state) << " " << destroyed);
            put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
            obj_set_free(hm, 0, 0, true);
            place(state, 100, 96, GameObj{}.hit_by(2).hit_partner(PLAYER_RECS[0]));
            set<uint16_t>(76, 40);
            if (destroyed)
                set<int32_t>(36, 0);
            else
                hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
            hm.put8(RAM_SND_ALT, destroyed ? 0 : 1);
            const RowResult r = tick(state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(me().handler(), DART_END);
            EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(destroyed ? 50 : 50 + 83)});
            EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
            EXPECT_EQ(obj(obj_addr(0, 0)).param() & 0xFFFF, 1u);
            EXPECT_EQ(score(0), destroyed ? 40u : 0u);
            hm.put8(RAM_GAME_FLAGS, 0);
        }
    }
    place(DART_END, 0, 0);
    ASSERT_TRUE(tick(DART_END).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
}

TEST(DropTurretPodRows, SixteenRowsOfStageEnemiesOne) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    const uint32_t rows[] = {DROP_CHARGE_MAIN, DROP_CHARGE_BURST, CHARGE_END, SHUT, POPUP_TURRET_OPENING, POPUP_TURRET_FIRING, TURRET_END, POD,
                             DART_POD_OPENING, DART_POD_LAUNCHING, POD_PAUSE, POD_END, DART_POD_DART_START, DART_POD_DART_TUMBLE, DART_POD_DART_HOMING, DART_END};
    for (const uint32_t a : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 7u) << hex(a);
    }
}

}  // namespace
