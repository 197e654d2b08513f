// The scene set-up of both ship records, the per-scene clear, the choice of
// the ship enemies aim at, and the control frame with its autopilot.
#include "game/core/collision.h"
#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/palette.h"
#include "game/core/settings.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CABAC.h"
#include "game/objects/objects_ram.h"
#include "tests/game/objects/player_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t SETUP_ROW = 0x0C6A64, SCENE_INIT_ROW = 0x0C6B36, PICK_ROW = 0x0C6E10;
constexpr uint32_t SCENE_PARENT = 0x410A00;

class PlayerFrame : public PlayerTaskTest {
protected:
    PlayerFrame() {
        rom_hud();
        rom_ship_frames();
        for (uint32_t n = 0; n < 2; n++) {
            hm.poke_rom32(0x0C9262 + 6 * n, CHANNEL[n]);
            hm.poke_rom8(0x0C9266 + 6 * n, uint8_t(5 + n));
            hm.poke_rom8(0x0C9267 + 6 * n, uint8_t(0x40 + n));
            hm.poke_rom16(0x0C926E + 4 * n, uint16_t(40 + n));
            hm.poke_rom16(0x0C9270 + 4 * n, uint16_t(90 + n));
        }
        hm.put16(RAM_START_LIVES, 3);
        hm.put16(RAM_START_BOMBS, 2);
        hm.put8(RAM_PLAYER_INIT, 1);
    }
    RowResult setup(uint16_t in_game, native_regs_t* regs_out = nullptr) {
        hm.put16(RAM_IN_GAME, in_game);
        native_regs_t regs = entry_regs();
        regs.a[0] = SCENE_PARENT;
        if (regs_out) *regs_out = regs;
        return call_row(SETUP_ROW, StackCall(), regs);
    }
    int frame(RowResult* out = nullptr) {
        int result = 0;
        const RowResult r = capture([&] { result = PlayerControl_RunFrame(&ctx); });
        if (out) *out = r;
        return result;
    }
    // Both ships alive and idle, in the middle of the screen.
    void two_live_ships() {
        hm.put16(RAM_HUD_ROW2_CURSOR, 0);  // the attached sprite's frame list is short
        for (uint32_t n = 0; n < 2; n++) {
            put_ship(n, ship(n).handler(SHIP_ALIVE).hp(0x10000).gauge_a_step(-1).gauge_b_step(-1).fx_cursor(0x40)
                            .fx_count(0).autofire(0).pflags(0).entry_timer(0).tilt(0).shield(0).shield_timer(0).bombs(0)
                            .shot_level(0).missile_level(0).arm_level(0).shot_allowance(15).missile_allowance(12)
                            .gauge_a_shown(0).gauge_b_shown(0).hud_phase(0).coll_flags(0));
            channel(n, 0xFF, 0xFF);
        }
    }
    // Terrain at a screen point (no scroll).
    void terrain(int x, int y) {
        const uint32_t at = COLL_TERRAIN_BITS + 80 * ((uint32_t(y) >> 3) & 63) + ((uint32_t(x) >> 6) & 0x7F);
        hm.put8(at, uint8_t(hm.ram8(at) | (0x80 >> ((uint32_t(x) >> 3) & 7))));
    }
};

TEST_F(PlayerFrame, SceneSetUpPreparesBothRecordsAndRespawnsTheOneInGame) {
    struct Case {
        uint16_t in_game;
        uint16_t zone_timer, zone_after;
        uint32_t a1;
    };
    // The timer's floor is a signed test of the 16-bit difference: 0x9C40 loses 1800 to a negative word.
    for (const Case k : {Case{0, 5000, 3200, 0x0C926E}, Case{1, 1000, 0, 0x0C9272}, Case{2, 1000, 1000, 0x0C926E},
                         Case{0, 1800, 0, 0x0C926E}, Case{1, 1801, 1, 0x0C9272}, Case{0, 0x9C40, 0, 0x0C926E}}) {
        SCOPED_TRACE(k.in_game);
        pool_all_free(hm);
        for (uint32_t n = 0; n < 2; n++)
            put_ship(n, ship(n).shot_level(9).arm_level(14).score(77).lives(5).gauge_a_flash(7).missile_level(3)
                            .input(0x40A0F0 + n));
        for (uint32_t a = GFX_TEXT_RAM + 0x700; a < GFX_TEXT_RAM + 0x990; a++) hm.put8(a, 0x55);  // both panels
        hm.put16(RAM_ZONE_TIMER, k.zone_timer);
        hm.put32(COLL_BOMB_POWER + 4, 0x1234);
        hm.put32(COLL_BOMB_POWER, 0x4321);
        native_regs_t in;
        const RowResult r = setup(k.in_game, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.pc, 0x0C6A9Au);
        EXPECT_EQ(r.regs.a[7], STACK_TOP - 4);  // the continuation finds the caller's stack as it was
        EXPECT_EQ(r.regs.d[0], (obj_addr(7, 0) & 0xFFFF0000) | 0xFFFF);
        EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000) | 2);
        EXPECT_EQ(r.regs.a[0], 0x410354u);
        EXPECT_EQ(r.regs.a[1], k.a1);
        EXPECT_EQ(r.regs.a[2], 0x41B284u);
        // The companion first, then two pods per ship with the ship as parent.
        EXPECT_EQ(GameObj::at(hm, obj_addr(7, 0)).handler(), COMPANION_START);
        EXPECT_EQ(GameObj::at(hm, obj_addr(7, 0)).parent(), SCENE_PARENT);
        for (uint32_t j = 1; j <= 4; j++) {
            const GameObj pod = GameObj::at(hm, obj_addr(7, j));
            EXPECT_EQ(pod.handler(), OBJ_STATE_POD);
            EXPECT_EQ(pod.parent(), PLAYER_RECS[(j - 1) / 2]);
            EXPECT_EQ(pod.param(), j % 2 ? 0x0000FFF4u : 27u);
        }
        for (uint32_t n = 0; n < 2; n++) {
            const Ship s = ship_at(n);
            EXPECT_EQ(s.input(), CHANNEL[n]);
            EXPECT_EQ(s.ship_colour(), 5 + n);
            EXPECT_EQ(s.entry_byte(), 0x40 + n);
            EXPECT_EQ(s.index(), n);
            EXPECT_EQ(s.score(), 0u);
            EXPECT_EQ(s.missile_level(), 0);
            EXPECT_EQ(s.shot_allowance(), 15);
            EXPECT_EQ(s.missile_allowance(), 12);
            EXPECT_EQ(s.defeat(), 0x7F);
            EXPECT_EQ(s.byte_103(), 0xFF);
            EXPECT_EQ(s.gauge_a_flash(), 7);  // not the set-up's
            if (n == k.in_game) {
                EXPECT_EQ(s.handler(), SHIP_ARMING);
                EXPECT_EQ(s.lives(), 3);
                EXPECT_EQ(s.continue_timer(), 0);
                EXPECT_EQ(s.pixel_x(), 40 + int(n));
                EXPECT_EQ(s.entry_timer(), 210);
                EXPECT_EQ(s.coll_flags(), 0);
                EXPECT_EQ(hm.ram32(COLL_BOMB_POWER + 4 * n), (n ? 0x1234u : 0x4321u) + 0x50000);
                // Both gauges drawn at level 0, the panel rows cleared.
                EXPECT_EQ(hm.ram16(gauge_cell(n, 1)), block_word(0xA, 0, n));
                EXPECT_EQ(hm.ram16(gauge_cell(n, 9)), block_word(0xB, 0, n));
                EXPECT_EQ(hm.ram32(GFX_TEXT_RAM + 0x706 + 0x100 * n), 0u);
                EXPECT_EQ(hm.ram32(GFX_TEXT_RAM + 0x786 + 0x100 * n + 16), 0u);
            } else {
                EXPECT_EQ(s.handler(), SHIP_CLEAR_ICONS);
                EXPECT_EQ(s.lives(), -1);
                EXPECT_EQ(s.coll_flags(), 0xFF);
                EXPECT_EQ(s.continue_timer(), -1);
                EXPECT_EQ(s.gauge_b_step(), -1);
                EXPECT_EQ(s.gauge_a_step(), -1);
                EXPECT_EQ(s.gauge_a_shown(), 0);
                EXPECT_EQ(s.gauge_b_shown(), 0);
                EXPECT_EQ(s.shot_level(), 0);
                EXPECT_EQ(s.arm_level(), 0);
                EXPECT_EQ(s.shield(), 0);
                EXPECT_EQ(s.group(), 0);
                EXPECT_EQ(s.flip(), 0);
                EXPECT_EQ(s.get<uint16_t>(30), 0);
                EXPECT_EQ(s.get<int16_t>(66), 12);
                EXPECT_EQ(s.stage_reached(), 0);
                EXPECT_EQ(s.byte_105(), 0);
                EXPECT_EQ(hm.ram32(GFX_TEXT_RAM + 0x706 + 0x100 * n), 0x55555555u);
            }
        }
        EXPECT_EQ(hm.ram16(RAM_ZONE_TIMER), k.zone_after);
        const GameObj pool = GameObj::at(hm, 0x410354);
        EXPECT_EQ(pool.frame(), 0x00028740u);
        EXPECT_TRUE(r.mmio.empty());
    }
    // With group 7 full the companion and the pods go on into group 8.
    pool_all_free(hm);
    fill_group(hm, 7);
    ASSERT_TRUE(setup(2).done());
    EXPECT_EQ(GameObj::at(hm, obj_addr(8, 0)).handler(), COMPANION_START);
    for (uint32_t j = 1; j <= 4; j++) {
        EXPECT_EQ(GameObj::at(hm, obj_addr(8, j)).handler(), OBJ_STATE_POD);
        EXPECT_EQ(GameObj::at(hm, obj_addr(8, j)).parent(), PLAYER_RECS[(j - 1) / 2]);
    }
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
    // With both full there are none: group 9 is not theirs.
    pool_all_free(hm);
    fill_group(hm, 7);
    fill_group(hm, 8);
    ASSERT_TRUE(setup(2).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
}

TEST_F(PlayerFrame, SceneSetUpClearsTheSceneGlobalsAndSetsTheRateOnItsFirstRun) {
    for (const uint8_t init : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(init));
        hm.put8(RAM_PLAYER_INIT, init);
        hm.put16(RAM_AUTOFIRE_RATE, 7);
        hm.put8(RAM_PLAYER_FLAGS, 0xFF);
        hm.put8(RAM_PLAYER_FLAGS + 1, 0x5B);  // the byte after the flags is not theirs
        hm.put16(RAM_GAME_FRAME, 99);
        hm.put8(RAM_BOMB_STATE, 0x86);
        hm.put8(RAM_BOMB_STATE + 1, 0x5A);  // the byte after it is not the bomb's
        hm.put32(RAM_SHAKE, 0x30000);
        hm.put32(RAM_SHAKE_Y, 0x00012345);
        hm.put32(0x41B2C0, 0x11111111);  // the ship sprite record's flip and zoom words
        hm.put32(RAM_TARGET_SCAN, 0x41A9A0);  // the target scan, beside the ship phase word
        for (uint32_t a = RAM_HUD_ROW2_CURSOR; a < RAM_HUD_ROW2_CURSOR + 10; a++) hm.put8(a, 0x11);
        hm.put16(PAL_QUEUE_COUNT, 0);
        ASSERT_TRUE(setup(2).done());
        EXPECT_EQ(hm.ram8(RAM_PLAYER_INIT), 1);
        EXPECT_EQ(hm.ram16(RAM_AUTOFIRE_RATE), init ? 7 : 29);
        EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), init ? 0xE1 : 0);
        EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS + 1), 0x5B);
        EXPECT_EQ(hm.ram16(RAM_GAME_FRAME), 0);
        EXPECT_EQ(hm.ram8(RAM_BOMB_STATE), 0);
        EXPECT_EQ(hm.ram8(RAM_BOMB_STATE + 1), 0x5A);
        EXPECT_EQ(hm.ram32(RAM_SHAKE), 0u);
        EXPECT_EQ(hm.ram32(RAM_SHAKE_Y), 0u);
        EXPECT_EQ(hm.ram32(0x41B2C0), 0u);
        for (uint32_t a = RAM_HUD_ROW2_CURSOR; a < RAM_HUD_ROW2_CURSOR + 8; a++) EXPECT_EQ(hm.ram8(a), 0) << hex(a);
        EXPECT_EQ(hm.ram16(RAM_SHIP_PHASE), 0);
        EXPECT_EQ(hm.ram32(RAM_TARGET_SCAN), 0x41A9A0u);
        const std::vector<PalUpload> want = {
            {3, 0x0C9242, 0x354}, {8, 0x0C9242, 0x360}, {3, 0x0C9242, 0x094}, {8, 0x0C9242, 0x0A0}};
        EXPECT_EQ(pal_uploads(hm), want);
    }
    EXPECT_TRUE(declined_clean(call_obj_row(SCENE_INIT_ROW, 0)));
}

TEST_F(PlayerFrame, TargetIsChosenAmongTheShipsInPlayByTheSeed) {
    struct Case {
        int16_t lives1, lives2;
        uint32_t seed;
        uint16_t count;
        uint32_t target;
    };
    const Case cases[] = {
        {-1, -1, 0x00050000, 0, 0},
        {-1, 0, 0x00050000, 1, PLAYER_RECS[1]},
        {2, 1, 0x00050000, 2, PLAYER_RECS[1]},
        {2, 1, 0xFFFE0000, 2, PLAYER_RECS[0]},
    };
    for (const Case& k : cases) {
        put_ship(0, ship(0).lives(k.lives1));
        put_ship(1, ship(1).lives(k.lives2));
        hm.put32(RAM_TARGET_PLAYER, 0x99);
        hm.put32(RAM_RNG_SEED, k.seed);
        ASSERT_TRUE(call_obj_row(PICK_ROW, 0).done());
        EXPECT_EQ(hm.ram16(RAM_PLAYERS_IN_PLAY_COUNT), k.count);
        EXPECT_EQ(hm.ram32(RAM_TARGET_PLAYER), k.target);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), k.seed);
        if (k.count == 2) {
            EXPECT_EQ(hm.ram32(RAM_PLAYERS_IN_PLAY + 4), PLAYER_RECS[1]);
        }
    }
}

// Player 1 has a volley due, whose sound would go out first: every decline
// of the frame is found before it.
TEST_F(PlayerFrame, FrameDeclinesWhereItCannotRunBeforeAnySound) {
    hm.poke_rom32(0x0CA55C, 0x1D1000);  // shot level 0: no shots, a sound per player
    rom_words(hm, 0x1D1000, 4, [](uint32_t i) { return std::array<uint16_t, 4>{0, 0x40, 41, 42}[i]; });
    hm.poke_rom32(0x0CA778, 0x1D1100);  // missiles need more than the ship may have
    hm.poke_rom16(0x1D1100, 99);
    put_sound_commands(hm, {SOUND_CHARGE_HUM, SOUND_BEAM});
    struct Case {
        const char* what;
        uint8_t init;
        uint32_t state2;
        int16_t lives1;
        bool video, join;
        int16_t continue_timer = -1;
        uint8_t autopilot = 0;
    };
    const Case cases[] = {
        {"first run", 0, SHIP_ALIVE, 2, true, false},
        {"a dying ship", 1, SHIP_DYING, 2, true, false},
        {"nobody in play", 1, SHIP_WAITING, -1, true, false},
        {"a join at the waiting panel", 1, SHIP_WAITING, 2, true, true},
        // A continue run out to 0 is no continue: without its text the panel still takes the join.
        {"a join with the continue at 0", 1, SHIP_WAITING, 2, true, true, 0},
        // Demo play takes the join whether or not a continue's text is on.
        {"a demo join with a continue", 1, SHIP_WAITING, 2, true, true, 9, AUTOPILOT_DEMO},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        two_live_ships();
        put_ship(0, ship_at(0).autofire(0x0100).lives(k.lives1));
        if (k.lives1 < 0) hm.put32(PLAYER_RECS[0], SHIP_WAITING);
        hm.put32(PLAYER_RECS[1], k.state2);
        if (k.state2 == SHIP_WAITING) put_ship(1, ship_at(1).lives(-1).continue_timer(k.continue_timer));
        hm.put8(RAM_CONTINUE_TEXT, 0);
        hm.put8(RAM_AUTOPILOT, k.autopilot);
        hm.put16(RAM_CREDITS, k.join ? 1 : 0);
        channel(1, 0x7F, k.join ? 0x7F : 0xFF);
        hm.put8(RAM_PLAYER_INIT, k.init);
        set_slots({.dpram = true, .sprite_ram = false, .video_ram = k.video, .eeprom = true});
        RowResult r;
        EXPECT_EQ(frame(&r), -1);
        EXPECT_TRUE(r.mmio.empty());
        EXPECT_EQ(ship_at(0).autofire(), 0x0100);
        if (!k.init) {
            EXPECT_TRUE(r.ram.empty());
        }
    }
    hm.put8(RAM_AUTOPILOT, 0);
    // The same frame with player 2 alive runs, and the volley sounds; without
    // the video slot the scores are not printed and nothing else changes.
    RowResult r;
    for (const bool video : {true, false}) {
        SCOPED_TRACE(video);
        two_live_ships();
        put_ship(0, ship_at(0).autofire(0x0100).score(1234));
        for (uint32_t a = GFX_TEXT_RAM; a < GFX_TEXT_RAM + 0x80; a++) hm.put8(a, 0);
        set_slots({.dpram = true, .sprite_ram = false, .video_ram = video, .eeprom = true});
        EXPECT_EQ(frame(&r), 0);
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_CHARGE_HUM});
        EXPECT_EQ(text_at(0x61C010, 8), video ? "00001234" : "        ");
        EXPECT_EQ(ship_at(0).autofire(), 0);
    }
    set_slots({.dpram = true, .sprite_ram = false, .video_ram = true, .eeprom = true});

    // A continuing player 2 pressing start with a credit joins only where the
    // continue text is on; without it the panel shows that text and nothing more.
    for (const uint8_t continue_text : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(continue_text));
        two_live_ships();
        put_ship(0, ship_at(0).autofire(0x0100));
        put_ship(1, ship_at(1).handler(SHIP_WAITING).lives(-1).continue_timer(9));
        hm.put16(RAM_CREDITS, 1);
        channel(1, 0x7F, 0x7F);
        hm.put8(RAM_CONTINUE_TEXT, continue_text);
        EXPECT_EQ(frame(&r), continue_text ? -1 : 0);
    }
    // Without the start press it waits on, whatever the record's other words
    // point at; a start held from an earlier frame is no press.
    for (const uint8_t current : {uint8_t(0xFF), uint8_t(0x7F)}) {
        SCOPED_TRACE(hex(current));
        two_live_ships();
        put_ship(1, ship_at(1).handler(SHIP_WAITING).lives(-1).continue_timer(9).zoom_y(0).zoom_x(0).angle(0));
        hm.put16(RAM_CREDITS, 1);
        hm.put8(RAM_CONTINUE_TEXT, 1);
        channel(1, current, 0xFF);
        EXPECT_EQ(frame(&r), 0);
        EXPECT_EQ(ship_at(1).handler(), SHIP_WAITING);
    }
    // With the panel off the same join press is not looked at: the ship waits on.
    two_live_ships();
    put_ship(1, ship_at(1).handler(SHIP_WAITING).lives(-1).continue_timer(9));
    hm.put16(RAM_CREDITS, 1);
    hm.put8(RAM_CONTINUE_TEXT, 1);
    channel(1, 0x7F, 0x7F);
    hm.put8(RAM_PLAYER_FLAGS, PLAYER_FLAG_PANEL_OFF);
    EXPECT_EQ(frame(&r), 0);
    EXPECT_EQ(ship_at(1).handler(), SHIP_WAITING);
    EXPECT_EQ(ship_at(1).lives(), -1);
    hm.put8(RAM_PLAYER_FLAGS, 0);
}

// The frame settles its declines before player 1's tick. That tick writes
// its own record, the sprite list, the text layer, the palette queue, the
// object pool and the bomb and rank words, none of which player 2's tick, the
// HUD or the lives check read: a frame in which player 1 sounds, whichever
// way, runs to its end with player 2 alive or at its panel.
TEST_F(PlayerFrame, AFrameInWhichPlayerOneSoundsRunsToItsEnd) {
    hm.poke_rom32(0x0CA55C, 0x1D1000);  // shot level 0: no shots, a sound per player
    rom_words(hm, 0x1D1000, 4, [](uint32_t i) { return std::array<uint16_t, 4>{0, 0x40, 41, 42}[i]; });
    hm.poke_rom32(0x0CA778, 0x1D1100);  // missiles need more than the ship may have
    hm.poke_rom16(0x1D1100, 99);
    hm.poke_rom16(0x0C92CE, 45);  // player 1's destruction sound
    put_sound_commands(hm, {14, SOUND_CHARGE_HUM, SOUND_BEAM, SOUND_RUSH});
    struct Way {
        const char* what;
        uint16_t autofire;
        int32_t hp;
        int16_t shield;
        uint8_t sound;
    };
    const Way ways[] = {{"volley", 0x0100, 0x10000, 0, 41}, {"shield hit", 0, 0, 1, 14}, {"destroyed", 0, 0, 0, 45}};
    for (const Way& w : ways) {
        for (const bool waiting : {false, true}) {
            SCOPED_TRACE(std::string(w.what) + (waiting ? ", player 2 waiting" : ", player 2 alive"));
            two_live_ships();
            put_ship(0, ship_at(0).autofire(w.autofire).hp(w.hp).shield(w.shield).shield_timer(0));
            if (waiting) put_ship(1, ship_at(1).handler(SHIP_WAITING).lives(-1).continue_timer(-1));
            for (uint32_t a = GFX_TEXT_RAM; a < GFX_TEXT_RAM + 0x400; a++) hm.put8(a, 0);
            RowResult r;
            ASSERT_EQ(frame(&r), 0);
            EXPECT_EQ(played(r), std::vector<uint8_t>{w.sound});
            // Player 2's tick ran after it: its score, or its panel.
            if (waiting) {
                EXPECT_EQ(text_row(40, 7, 4), "OVER");
            } else {
                EXPECT_EQ(text_at(0x61C03C, 8), "00000000");
            }
        }
    }
}

TEST_F(PlayerFrame, APanelStringWithoutItsEndDeclinesTheFrameBeforeAnySound) {
    put_string(player_task::TXT_DEMO, std::string(5000, 'D'));  // runs over the tables behind it, placed again below
    hm.poke_rom32(0x0CA55C, 0x1D1000);
    rom_words(hm, 0x1D1000, 4, [](uint32_t i) { return std::array<uint16_t, 4>{0, 0x40, 41, 42}[i]; });
    hm.poke_rom32(0x0CA778, 0x1D1100);
    hm.poke_rom16(0x1D1100, 99);
    put_sound_commands(hm, {SOUND_CHARGE_HUM, SOUND_BEAM});
    two_live_ships();
    put_ship(0, ship_at(0).autofire(0x0100));
    put_ship(1, ship(1).handler(SHIP_WAITING).lives(-1).continue_timer(-1));
    RowResult r;
    EXPECT_EQ(frame(&r), -1);
    EXPECT_TRUE(r.mmio.empty());
}

TEST_F(PlayerFrame, FrozenGameOnlyCountsTheFrame) {
    two_live_ships();
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_FROZEN);
    hm.put16(RAM_GAME_FRAME, 0xFFFF);
    RowResult r;
    EXPECT_EQ(frame(&r), 0);
    EXPECT_EQ(hm.ram16(RAM_GAME_FRAME), 0);
    EXPECT_TRUE(writes_only(r, {{RAM_GAME_FRAME, RAM_GAME_FRAME + 1}}));
}

// Each ship run takes bit 1 of the player flags into bit 0 of its collision
// flags, the other bits as they were; the target scan starts over at the
// head of the target list every frame.
TEST_F(PlayerFrame, EachShipsCollisionBitFollowsThePlayerFlags) {
    for (const uint8_t flags : {uint8_t(0x02), uint8_t(0xFD)}) {
        SCOPED_TRACE(int(flags));
        two_live_ships();
        put_ship(0, ship_at(0).coll_flags(0x40));
        put_ship(1, ship_at(1).coll_flags(0x21));
        hm.put8(RAM_PLAYER_FLAGS, flags);
        hm.put32(RAM_TARGET_SCAN, 0x41A9A0);
        ASSERT_EQ(frame(), 0);
        EXPECT_EQ(hm.ram32(RAM_TARGET_SCAN), COLL_TARGET_LIST);
        const uint8_t bit = (flags >> 1) & 1;
        EXPECT_EQ(ship_at(0).coll_flags(), 0x40 | bit);
        EXPECT_EQ(ship_at(1).coll_flags(), 0x20 | bit);
    }
}

TEST_F(PlayerFrame, OnePlayerSettingRunsOnlyThePlayerOneRecord) {
    two_live_ships();
    hm.put32(PLAYER_RECS[1], 0x12345678);  // a state the frame does not run
    hm.put8(RAM_ONE_PLAYER, 1);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(ship_at(1).handler(), 0x12345678u);
    hm.put8(RAM_ONE_PLAYER, 0);
    EXPECT_EQ(frame(), -1);
}

TEST_F(PlayerFrame, AutopilotSteersTowardItsTargetWithinTheWindow) {
    struct Case {
        int16_t g, h;  // target pixel position; ship at (100, 80)
        uint8_t want;
        int tx = -1, ty = -1;  // a terrain point beside the ship
        int16_t sx = 100, sy = 80;
    };
    const Case cases[] = {
        {300, 150, 0xFD},  // x outside 41..259: only y steers (down)
        {230, 80, 0xFF},   // 100 between g - 150 and g - 120
        {260, 80, 0xFF},   // outside the x window
        {40, 80, 0xFF},
        {259, 80, 0xF7},   // x < g - 150: right
        {250, 80, 0xFF},   // x = g - 150
        {251, 80, 0xF7},
        {41, 80, 0xFB},    // x > g - 120: left
        {220, 80, 0xFF},   // x = g - 120
        {219, 80, 0xFB},
        {-100, 96, 0xFD},  // a negative x is outside the window
        {230, 96, 0xFD},   // h - 15 > y: down
        {230, 64, 0xFE},   // h + 15 < y: up
        {230, 95, 0xFF},   // within 15 either way
        {230, 65, 0xFF},
        {230, 192, 0xFF},  // outside the y window
        {230, 191, 0xFD},
        {230, 21, 0xFE},
        {230, 20, 0xFF},
        // Terrain beside the ship releases the direction that would steer into it.
        {219, 80, 0xFF, 110, 94},  // left, terrain at x + 10
        {230, 96, 0xFF, 120, 104},  // down, terrain at y + 24
        {230, 64, 0xFF, 120, 84},   // up, terrain at y + 4
        {219, 96, 0xF9, 120, 84},   // terrain above releases nothing it does not press
        // Terrain where a guard point's x and y would meet is not beside the ship.
        {259, 80, 0xF7, 94, 130},
        {219, 80, 0xFB, 94, 110},
        // x + 10 on a cell's last pixel: the cell after it is not tested.
        {41, 80, 0xFF, 111, 94, 101},
        {41, 80, 0xFB, 112, 94, 101},
        // y + 24 and y + 4 on a cell's last pixel: the cell after it is not tested.
        {230, 96, 0xFF, 120, 103, 100, 79},
        {230, 96, 0xFD, 120, 104, 100, 79},
        {230, 60, 0xFF, 120, 87, 100, 83},
        {230, 60, 0xFE, 120, 88, 100, 83},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.g) + "," + std::to_string(k.h));
        for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_BITS + 80 * 64; a++) hm.put8(a, 0);
        if (k.tx >= 0) terrain(k.tx, k.ty);
        two_live_ships();
        hm.put8(RAM_AUTOPILOT, 0x01);
        put_ship(0, ship_at(0).input(0x4088A1).x(int32_t(k.sx) << 16).y(int32_t(k.sy) << 16));
        hm.put32(COLL_TARGET_LIST, 0x410800);
        hm.put16(0x410800 + 20, uint16_t(k.g));
        hm.put16(0x410800 + 24, uint16_t(k.h));
        hm.put16(RAM_GAME_FRAME, 4);  // the frame after is not a fire frame
        hm.put32(RAM_RNG_SEED, 0x00010000);  // nor a bomb draw
        hm.put8(0x4088A1, 0xF0);
        ASSERT_EQ(frame(), 0);
        const uint8_t want = k.want;
        EXPECT_EQ(hm.ram8(0x4088A1), want);
        EXPECT_EQ(hm.ram8(0x4088A3), 0xF0);
        EXPECT_EQ(hm.ram8(0x4088A2), uint8_t(~0xF0 | want));
        EXPECT_EQ(hm.ram8(0x4088A4), uint8_t(~want | 0xF0));
        EXPECT_EQ(ship_at(1).input(), CHANNEL[1]);  // ship 2 keeps its own channel
    }
    // Player 2 steers toward the list's second entry.
    for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_BITS + 80 * 64; a++) hm.put8(a, 0);
    two_live_ships();
    hm.put8(RAM_AUTOPILOT, 0x02);
    put_ship(1, ship_at(1).input(0x4088A5));
    hm.put32(COLL_TARGET_LIST, 0x410800);
    hm.put32(COLL_TARGET_LIST + 4, 0x410900);
    hm.put32(0x410800 + 20, 0x00290000);  // (41, 96): left and down
    hm.put32(0x410800 + 24, 0x00600000);
    hm.put32(0x410900 + 20, 0x01030000);  // (259, 64): right and up
    hm.put32(0x410900 + 24, 0x00400000);
    hm.put16(RAM_GAME_FRAME, 4);
    hm.put32(RAM_RNG_SEED, 0x00010000);
    hm.put8(0x4088A5, 0xFF);
    ASSERT_EQ(frame(), 0);
    EXPECT_EQ(hm.ram8(0x4088A5), 0xF6);
}

TEST_F(PlayerFrame, AutopilotClimbsOverTerrainAheadOrDivesWhenFreeSpaceIsBelow) {
    struct Case {
        const char* what;
        int probe;         // 1..3: terrain ahead at x + 20 + 8 probe
        bool free_below;   // the cell 8 below the probe is free
        uint8_t want;
        int y = 80;          // the ship's pixel y
        int wall_above = 0;  // terrain from the probe up to this y
        int x = 96;          // the ship's pixel x
        int wall_below = 200;  // without free_below: terrain from 8 below the probe down to this y
    };
    const Case cases[] = {
        {"first probe, wall below", 1, false, 0xFA},
        {"second probe, wall below", 2, false, 0xFA},
        {"third probe, wall below", 3, false, 0xFE},
        {"first probe, space below", 1, true, 0xF9},
        {"third probe, space below", 3, true, 0xFD},
        // The search below ends past 193: the first step to 194 keeps climbing,
        // one to 193 still looks there.
        {"space at 194", 1, true, 0xFA, 172},
        {"space at 193", 1, true, 0xF9, 171},
        // The search above ends at 30: a step up to 30 dives, one to 31 still looks.
        {"walls to 30", 1, false, 0xF9, 24, 32},
        {"walls to 32, free at 31", 1, false, 0xFA, 25, 32},
        // The probe on a cell's last or first pixel: the search keeps to that column.
        {"first probe at x 127, wall below", 1, false, 0xFA, 80, 0, 99},
        {"first probe at x 128, wall below", 1, false, 0xFA, 80, 0, 100},
        // Each round looks below before above: walls one cell either way, then
        // space both ways in the second round dives; a wall below then climbs.
        {"space two cells either way", 1, false, 0xF9, 80, 86, 96, 102},
        {"space two cells above only", 1, false, 0xFA, 80, 86, 96, 110},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_BITS + 80 * 64; a++) hm.put8(a, 0);
        two_live_ships();
        hm.put8(RAM_AUTOPILOT, 0x02);
        put_ship(1, ship_at(1).input(0x4088A5).x(k.x << 16).y(k.y << 16));
        const int px = k.x + 20 + 8 * k.probe;
        terrain(px, k.y + 14);
        for (int y = k.y + 14; k.wall_above && y >= k.wall_above; y -= 8) terrain(px, y);
        // The column above is free; below it is a wall unless asked otherwise.
        if (!k.free_below)
            for (int y = k.y + 22; y <= k.wall_below; y += 8) terrain(px, y);
        hm.put16(RAM_GAME_FRAME, 4);
        hm.put32(RAM_RNG_SEED, 0x00010000);
        ASSERT_EQ(frame(), 0);
        EXPECT_EQ(hm.ram8(0x4088A5), k.want);
    }
}

TEST_F(PlayerFrame, AutopilotGivesTheDemoLoadoutOnceAndPressesStartForAShipOutOfPlay) {
    two_live_ships();
    hm.put8(RAM_AUTOPILOT, 0x81);
    put_ship(0, ship_at(0).shot_level(1)
                        .missile_level(40).arm_level(20));
    hm.put32(COLL_TARGET_LIST, 0x410800);
    ASSERT_EQ(frame(), 0);
    Ship s = ship_at(0);
    EXPECT_EQ(s.input(), 0x4088A1u);
    EXPECT_EQ(s.shot_level(), 9);
    EXPECT_EQ(s.missile_level(), 33);
    EXPECT_EQ(s.arm_level(), 14);
    EXPECT_EQ(s.shield(), 100);
    EXPECT_EQ(s.gauge_a_shown(), 32);
    EXPECT_EQ(s.gauge_b_shown(), 13);
    put_ship(0, s.shot_level(2));
    ASSERT_EQ(frame(), 0);
    EXPECT_EQ(ship_at(0).shot_level(), 2);

    // Player 2 out of play under the autopilot without bit 7: a start edge.
    put_ship(1, ship(1).handler(SHIP_WAITING).lives(-1).continue_timer(-1));
    hm.put8(RAM_AUTOPILOT, 0x02);
    hm.put8(0x4088A5, 0xFF);
    ASSERT_EQ(frame(), 0);
    EXPECT_EQ(hm.ram8(0x4088A6) & 0x80, 0);
}

// Button 1 on every fourth frame; button 2 when the stepped seed has bits
// 16-25 all clear.
TEST_F(PlayerFrame, AutopilotFiresEveryFourthFrameAndBombsOnARareDraw) {
    struct Case {
        uint16_t frame_before;  // the frame counts up first
        uint32_t next_seed;
        uint8_t want;
    };
    const Case cases[] = {
        {3, 0x00010000, 0xEF},      {0xFFFF, 0x00010000, 0xEF}, {4, 0x00010000, 0xFF}, {1, 0x00010000, 0xFF},
        {4, 0x00000000, 0xDF},      {4, 0x02000000, 0xFF},      {4, 0x0400FFFF, 0xDF}, {4, 0xFC00FFFF, 0xDF},
        {7, 0x00000000, 0xCF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.next_seed) + " frame " + std::to_string(k.frame_before));
        two_live_ships();
        hm.put8(RAM_AUTOPILOT, 0x01);
        put_ship(0, ship_at(0).input(0x4088A1));
        hm.put32(COLL_TARGET_LIST, 0x410800);  // a target at (0, 0): no steering
        hm.put16(RAM_GAME_FRAME, k.frame_before);
        hm.put32(RAM_RNG_SEED, seed_main_before(k.next_seed));
        hm.put8(0x4088A1, 0xFF);
        ASSERT_EQ(frame(), 0);
        EXPECT_EQ(hm.ram8(0x4088A1), k.want);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), k.next_seed);
    }
}

// A start edge for a ship out of play only outside demo play; the demo
// loadout only in demo play and only when the channel is new.
TEST_F(PlayerFrame, AutopilotStartPressAndLoadoutFollowTheDemoBit) {
    struct Case {
        uint8_t autopilot;
        int16_t lives;
        uint32_t input;  // the record's channel before the frame
        bool start, loadout;
    };
    const Case cases[] = {
        {0x01, -1, 0x4088A1, true, false},
        {0x81, -1, 0x4088A1, false, false},
        {0x01, 0, 0x4088A1, false, false},
        {0x01, 0, CHANNEL[0], false, false},
        {0x81, 0, CHANNEL[0], false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.autopilot) + " lives " + std::to_string(k.lives));
        two_live_ships();
        hm.put8(RAM_AUTOPILOT, k.autopilot);
        put_ship(0, ship_at(0).input(k.input).lives(k.lives).shot_level(1).shield(0));
        hm.put32(COLL_TARGET_LIST, 0x410800);
        hm.put16(RAM_GAME_FRAME, 4);
        hm.put32(RAM_RNG_SEED, 0x00010000);
        hm.put8(0x4088A1, 0xFF);
        ASSERT_EQ(frame(), 0);
        EXPECT_EQ(hm.ram8(0x4088A2), k.start ? 0x7F : 0xFF) << "no other edge: only the start press is added";
        EXPECT_EQ(ship_at(0).input(), 0x4088A1u);
        EXPECT_EQ(ship_at(0).shot_level(), k.loadout ? 9 : 1);
    }
}

TEST_F(PlayerFrame, AttractModeForcesButtonOneAndADirectionAsPressEdges) {
    struct Case {
        uint8_t demo_input;
        uint8_t mask;  // 0: one random direction
    };
    for (const Case k : {Case{0x20, 0xEE}, Case{0x10, 0xED}, Case{0x30, 0}, Case{0x00, 0}}) {
        SCOPED_TRACE(int(k.demo_input));
        two_live_ships();
        hm.put8(RAM_AUTOPILOT, 0x01);
        hm.put8(RAM_GAME_FLAGS, GAME_FLAG_ATTRACT);
        hm.put8(RAM_DEMO_INPUT, k.demo_input);
        put_ship(0, ship_at(0).input(0x4088A1));
        hm.put32(COLL_TARGET_LIST, 0x410800);
        hm.put16(RAM_GAME_FRAME, 4);
        hm.put32(RAM_RNG_SEED, 0x00010000);
        hm.put8(0x4088A1, 0xFF);
        ASSERT_EQ(frame(), 0);
        const uint8_t edges = hm.ram8(0x4088A2);  // no natural edge: current and previous are both 0xFF
        if (k.mask) {
            EXPECT_EQ(edges, k.mask);
        } else {
            const uint32_t seed = (0x00010000u * 7 + 5) * 7 + 5;  // the bomb draw, then this one
            EXPECT_EQ(edges, uint8_t(~((1u << ((seed >> 16) & 3)) | 0x10)));
        }
    }
    // Every direction of the random draw: bits 16-17 of the second seed.
    for (uint32_t d = 0; d < 4; d++) {
        SCOPED_TRACE(d);
        two_live_ships();
        hm.put8(RAM_AUTOPILOT, 0x01);
        hm.put8(RAM_GAME_FLAGS, GAME_FLAG_ATTRACT);
        hm.put8(RAM_DEMO_INPUT, 0xC0);
        put_ship(0, ship_at(0).input(0x4088A1));
        hm.put32(COLL_TARGET_LIST, 0x410800);
        hm.put16(RAM_GAME_FRAME, 4);
        const uint32_t attract_seed = 0x12340000 | 0x00040000 | d << 16, bomb_seed = seed_main_before(attract_seed);
        hm.put32(RAM_RNG_SEED, seed_main_before(bomb_seed));
        hm.put8(0x4088A1, 0xFF);
        ASSERT_EQ(frame(), 0);
        const uint8_t v = (bomb_seed & 0x03FF0000) == 0 ? 0xDF : 0xFF;
        EXPECT_EQ(hm.ram8(0x4088A2), uint8_t(v & ~((1u << d) | 0x10)));
    }
}

}  // namespace
