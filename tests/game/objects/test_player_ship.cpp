// The live ship: score and box, bombs, volleys of shots and missiles, the
// attached sprites, the entry phase and the hit; its movement and bounds;
// respawn, arming and the shot-pool reset.
#include "game/core/collision.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "game/objects/player_task.h"
#include "tests/game/objects/player_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t MOVE_ROW = 0x0C691A, ARM_ROW = 0x0C6CE6, RESPAWN_ROW = 0x0C6D0E, POOL_ROW = 0x0C6DEC;
constexpr uint32_t FRAMES = 0x1D0000;  // one-tile frames: tile 0x0E00 + i at FRAMES + 8i
constexpr uint32_t SHOT_PATTERN = 0x1D1000, MISSILE_PATTERN = 0x1D1100;
constexpr uint16_t SHOT_SOUNDS[2] = {41, 42}, MISSILE_SOUNDS[2] = {43, 44}, DEATH_SOUNDS[2] = {45, 46};

constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

class PlayerShip : public PlayerTaskTest {
protected:
    PlayerShip() {
        for (uint32_t i = 0; i < 64; i++) put_tile_frame(hm, frame(i), uint16_t(0x0E00 + i));
        put_sound_commands(hm, {14, 97, SOUND_CHARGE_HUM, SOUND_BEAM, SOUND_AIM, SOUND_EXTEND, SOUND_RUSH,
                                SOUND_TETHER});
        // Boxes by shield, one entry either side of the table as well.
        for (int k = -1; k <= 3; k++)
            rom_words(hm, uint32_t(0x0C9482 + 8 * k), 4, [k](uint32_t i) { return uint16_t(0x100 * (k + 2) + i); });
        // Ship frames by tilt -2..2, the row-2 frames, the entry sprite.
        for (int t = -2; t <= 2; t++) hm.poke_rom32(uint32_t(0x0C927E + 4 * t), frame(uint32_t(10 + t)));
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(0x0C8884 + 6 * i, frame(20 + i));
        for (uint32_t n = 0; n < 2; n++) {
            hm.poke_rom16(0x0C94A2 + 8 * n, uint16_t(4 + n));
            hm.poke_rom16(0x0C94A4 + 8 * n, uint16_t(-6 - int(n)));
            hm.poke_rom32(0x0C94A6 + 8 * n, frame(30 + n));
            hm.poke_rom16(0x0C92CE + 2 * n, DEATH_SOUNDS[n]);
            hm.poke_rom32(0x0C92D2 + 4 * n, 0x1D2000 + 0x80 * n);
            hm.poke_rom16(0x0C926E + 4 * n, uint16_t(40 + n));
            hm.poke_rom16(0x0C9270 + 4 * n, uint16_t(90 + n));
        }
        // Shot level 5: 2 shots needing 3; missile level 7 (pattern 2): 2 missiles needing 4.
        hm.poke_rom32(0x0CA55C + 4 * 5, SHOT_PATTERN);
        rom_words(hm, SHOT_PATTERN, 4, [](uint32_t i) { return std::array<uint16_t, 4>{2, 0x20, SHOT_SOUNDS[0], SHOT_SOUNDS[1]}[i]; });
        for (uint32_t e = 0; e < 2; e++) hm.poke_rom32(SHOT_PATTERN + 8 + 10 * e, 0x0C9A00 + 0x10 * e);
        hm.poke_rom32(0x0CA778 + 4 * 2, MISSILE_PATTERN);
        rom_words(hm, MISSILE_PATTERN, 4, [](uint32_t i) { return std::array<uint16_t, 4>{4, 2, MISSILE_SOUNDS[0], MISSILE_SOUNDS[1]}[i]; });
        for (uint32_t e = 0; e < 2; e++) hm.poke_rom32(MISSILE_PATTERN + 8 + 8 * e, 0x0CA800 + 0x10 * e);
        // Muzzle script from offset 0x20: one frame of two sprites, at dx 3 and -4.
        hm.poke_rom16(0x0C8914 + 0x20, 2);
        for (uint32_t e = 0; e < 2; e++)
            hm.poke_rom_bytes(0x0C8914 + 0x22 + 6 * e, {uint8_t(e ? 0xFC : 3), uint8_t(0xFE - e), 0x00, 0x1D, 0x01, uint8_t(0x40 + 8 * e)});
        hm.put16(RAM_AUTOFIRE_RATE, 29);
        hm.put8(RAM_STAGE + 1, 4);
        channel(0, 0xFF, 0xFF);
        channel(1, 0xFF, 0xFF);
    }

    // A live ship of shot level 5 and missile level 7 with allowances for both.
    Ship live(uint32_t n) const {
        return ship(n).handler(SHIP_ALIVE).hp(0x10000).shot_level(5).missile_level(7).shot_allowance(3).missile_allowance(4)
            .fx_cursor(0x40).fx_count(0).autofire(0).pflags(0).entry_timer(0).tilt(0).shield(0).shield_timer(0).bombs(0)
            .defeat(0);
    }
    int tick(uint32_t n, RowResult* out = nullptr) {
        int result = 0;
        const RowResult r = capture([&] { result = Player_AliveShipTick(&ctx, PLAYER_RECS[n], CHANNEL[n]); });
        if (out) *out = r;
        return result;
    }
    // Spawned objects of groups 7-8 as {state, parameter}.
    std::vector<std::pair<uint32_t, uint32_t>> spawned(uint32_t group, uint32_t count) const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t g = group; g < group + count; g++)
            for (uint32_t j = 0; j < 32; j++)
                if (!obj_is_free(hm, g, j)) {
                    const GameObj o = GameObj::at(hm, obj_addr(g, j));
                    out.push_back({o.handler(), o.param()});
                }
        return out;
    }
};

// The tick declines before its first write, and so before the volley's
// sounds, where a frame larger than the sprite list allows would make the
// draw decline. Without the video slot it runs, all but the score digits.
TEST_F(PlayerShip, TickDeclinesBeforeWritingWithAnOversizedFrameAndRunsWithoutVideo) {
    for (const bool video : {false, true}) {
        SCOPED_TRACE(video);
        set_slots({.dpram = true, .sprite_ram = false, .video_ram = video, .eeprom = true});
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.poke_rom32(0x0C927E, frame(10));
        put_ship(0, live(0).score(77));
        channel(0, 0xEF, 0xEF);
        RowResult r;
        ASSERT_EQ(tick(0, &r), 0);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_AIM, SOUND_CHARGE_HUM}));
        EXPECT_EQ(text_at(0x61C010, 8), video ? "00000077" : "        ");

        hm.poke_rom32(0x0C927E, 0x1D9000);
        hm.poke_rom16(0x1D9000, 0);  // 65536 cells down
        hm.poke_rom16(0x1D9002, 2);
        put_ship(0, live(0));
        channel(0, 0xEF, 0xEF);
        EXPECT_EQ(tick(0, &r), -1);
        EXPECT_TRUE(r.ram.empty());
        EXPECT_TRUE(r.mmio.empty());
    }

    // A muzzle script part-way through (its count already taken) with an
    // oversized frame declines before writing; a hidden ship draws none of its
    // frames, so an oversized ship frame does not stop it.
    // The entry {dx 0, dy 1, frame 0x1C0010}: read as a fresh group it would
    // name one entry whose frame, 0x00100000, is a small one.
    hm.poke_rom16(0x1C0010, 0);  // 65536 cells down
    hm.poke_rom16(0x1C0012, 2);
    put_tile_frame(hm, 0x100000, 0x0E3F);
    hm.poke_rom_bytes(0x0C8914 + 0x60, {0x00, 0x01, 0x00, 0x1C, 0x00, 0x10, 0x00, 0x00});
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.poke_rom32(0x0C927E, hidden ? 0x1C0010 : frame(10));
        put_ship(0, live(0).fx_cursor(hidden ? 0x40 : 0x60).fx_count(hidden ? 0 : 1).pflags(hidden ? PL_HIDDEN : 0)
                        .shield_timer(0));
        channel(0, 0xFF, 0xFF);
        RowResult r;
        EXPECT_EQ(tick(0, &r), hidden ? 0 : -1);
        EXPECT_EQ(r.ram.empty(), !hidden);
    }
    hm.poke_rom32(0x0C927E, frame(10));

    // The HUD's attached sprite is drawn in phase 0 only: the phase is a word,
    // whatever the word after it holds.
    hm.poke_rom32(0x0C927E, frame(10));
    hm.poke_rom32(0x0C8884, 0x1D9000);
    hm.put16(RAM_HUD_ROW2_CURSOR, 0);
    for (const uint16_t phase : {uint16_t(0), uint16_t(1)}) {
        SCOPED_TRACE(phase);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put_bytes(RAM_SHIP_PHASE, {uint8_t(phase >> 8), uint8_t(phase), 0x01, 0x01});
        put_ship(0, live(0));
        RowResult r;
        EXPECT_EQ(tick(0, &r), phase == 0 ? -1 : 0);
        EXPECT_EQ(r.ram.empty(), phase == 0);
    }
    hm.put_bytes(RAM_SHIP_PHASE, {0, 0, 0, 0});
    hm.poke_rom32(0x0C8884, frame(20));

    // Fire held without a press: the autofire rate alone makes the volley due,
    // and the muzzle script it starts has an oversized frame.
    hm.poke_rom32(0x0C927E, frame(10));
    hm.poke_rom_bytes(0x0C8914 + 0x22 + 2, {0x00, 0x1D, 0x90, 0x00});
    for (const uint16_t autofire : {uint16_t(256 - 29), uint16_t(256 - 30)}) {
        SCOPED_TRACE(autofire);
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_ship(0, live(0).autofire(autofire));
        channel(0, 0xEF, 0xFF);
        RowResult r;
        const bool due = autofire + 29 >= 256;
        EXPECT_EQ(tick(0, &r), due ? -1 : 0);
        EXPECT_EQ(r.ram.empty(), due);
    }

    // The entry effect's frame, the player's own, counts only while the
    // entry timer (a signed word) is above 0 and the ship is shown.
    struct Entry {
        uint32_t oversized;  // whose entry frame
        uint16_t timer;
        bool hidden, declines;
    };
    for (const Entry& k : {Entry{1, 5, false, true}, Entry{0, 5, false, false}, Entry{1, 5, true, false},
                           Entry{1, 1, false, true}, Entry{1, 0, false, false}, Entry{1, 0x8000, false, false}}) {
        SCOPED_TRACE(std::to_string(k.oversized) + " " + std::to_string(k.timer) + (k.hidden ? " hidden" : ""));
        hm.poke_rom32(0x0C94A6 + 8 * k.oversized, 0x1D9000);
        hm.poke_rom32(0x0C94A6 + 8 * (1 - k.oversized), frame(30 + 1 - k.oversized));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_ship(1, live(1).entry_timer(k.timer).pflags(k.hidden ? PL_HIDDEN : 0));
        channel(1, 0xFF, 0xFF);
        RowResult r;
        EXPECT_EQ(tick(1, &r), k.declines ? -1 : 0);
        EXPECT_EQ(r.ram.empty(), k.declines);
    }
    for (uint32_t n = 0; n < 2; n++) hm.poke_rom32(0x0C94A6 + 8 * n, frame(30 + n));
}

TEST_F(PlayerShip, ScoreIsClampedAndPrintedAndTheBoxFollowsTheShield) {
    struct Case {
        uint32_t n;
        int32_t score, kept;
        int16_t shield, box_entry;
    };
    const Case cases[] = {
        {0, -5, 0, 0, 0}, {1, 123, 123, 1, 1}, {0, 100000000, 99999999, 3, 2}, {1, 99999999, 99999999, -1, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.score);
        put_ship(k.n, live(k.n).score(uint32_t(k.score)).shield(k.shield).defeat(0xC3));
        ASSERT_EQ(tick(k.n), 0);
        const Ship s = ship_at(k.n);
        EXPECT_EQ(int32_t(s.score()), k.kept);
        EXPECT_EQ(s.box_left(), 0x100 * (k.box_entry + 2));
        EXPECT_EQ(s.box_bottom(), 0x100 * (k.box_entry + 2) + 3);
        EXPECT_EQ(s.stage_reached(), 4);
        EXPECT_EQ(s.defeat(), 0x43) << "bit 7 alone cleared";
        EXPECT_EQ(s.colour(), 3 + k.n) << "the ship's own colour put back after the draw";
        const uint32_t at = k.n == 0 ? 0x61C010 : 0x61C03C;
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08d", k.kept);
        EXPECT_EQ(text_at(at, 8), digits);
        EXPECT_EQ(hm.ram8(at), 7 << 1);
    }
}

TEST_F(PlayerShip, PressAndHoldFireAVolleyOfShotsAndMissilesInTheSameFrame) {
    // The byte after the flags: its bit 2 is not the hidden bit. The muzzle
    // script is part-way through, and the volley starts it again.
    put_ship(1, live(1).defeat(0x04).fx_count(5));
    channel(1, 0xEF, 0xEF);
    hm.put32(RAM_RANK_AUX, 100);
    // Every sprite of the ship is drawn shaken, 3 right and 2 up.
    hm.put32(RAM_SHAKE, 0x00038000);
    hm.put32(RAM_SHAKE_Y, 0xFFFE4000);
    RowResult r;
    ASSERT_EQ(tick(1, &r), 0);
    const Ship s = ship_at(1);
    EXPECT_EQ(s.x(), 100 << 16);  // the record's own words put back
    EXPECT_EQ(s.y(), 80 << 16);
    EXPECT_EQ(s.autofire(), 29);  // 256 + 29, the high byte taken by the volley
    EXPECT_EQ(hm.ram32(RAM_RANK_AUX), 148u);
    EXPECT_EQ(played(r), (std::vector<uint8_t>{MISSILE_SOUNDS[1], SHOT_SOUNDS[1]}));
    const std::vector<std::pair<uint32_t, uint32_t>> want = {
        {0x0CA800, MISSILE_PATTERN + 12}, {0x0CA810, MISSILE_PATTERN + 20},
        {0x0C9A00, SHOT_PATTERN + 12}, {0x0C9A10, SHOT_PATTERN + 22}};
    EXPECT_EQ(spawned(7, 2), want);
    EXPECT_TRUE(spawned(9, 1).empty());
    // The muzzle script started at the pattern's offset and drew its frame.
    EXPECT_EQ(s.fx_count(), 2);
    EXPECT_EQ(s.fx_cursor(), 0x20 + 2 + 12);
    const std::vector<uint16_t> tiles = tiles_from(SPRITE_FIRST);
    ASSERT_EQ(tiles.size(), 4u);  // attached, two muzzle sprites, ship
    EXPECT_EQ(tiles[1], 0x0E00 + 40);
    EXPECT_EQ(tiles[2], 0x0E00 + 41);
    EXPECT_EQ(tiles[3], 0x0E00 + 10);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 4), 100 + 3 + 3);  // muzzle x = ship x + dx
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 6), 80 - 2 - 2);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 32 + 4), 100 - 4 + 3);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 32 + 6), 80 - 3 - 2);
    // The attached sprite of the HUD's second row: 8 left of the ship, 7 below.
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), 100 - 8 + 3);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), 80 + 7 - 2);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 48 + 4), 100 + 3);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 48 + 6), 80 - 2);
    hm.put32(RAM_SHAKE, 0);
    hm.put32(RAM_SHAKE_Y, 0);

    // With group 7 full the volley goes on into group 8; the alternative
    // sound set raises both sounds.
    pool_all_free(hm);
    fill_group(hm, 7);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    hm.put8(RAM_SND_ALT, 1);
    put_sound_commands(hm, {SOUND_BEAM + SOUND_ALT_SHIFT, SOUND_EXTEND + SOUND_ALT_SHIFT});
    put_ship(1, live(1));
    ASSERT_EQ(tick(1, &r), 0);
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXTEND + SOUND_ALT_SHIFT, SOUND_BEAM + SOUND_ALT_SHIFT}));
    EXPECT_EQ(spawned(8, 1), want);
    EXPECT_TRUE(spawned(9, 1).empty());

    // Without a volley a script part-way through goes on from its cursor by
    // the count it holds: the word there is an entry, not a count.
    pool_all_free(hm);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_ship(1, live(1).fx_cursor(0x22).fx_count(1));
    channel(1, 0xFF, 0xFF);
    ASSERT_EQ(tick(1, &r), 0);
    EXPECT_EQ(ship_at(1).fx_count(), 1);
    EXPECT_EQ(ship_at(1).fx_cursor(), 0x22 + 6);
    const std::vector<uint16_t> going_on = tiles_from(SPRITE_FIRST);
    ASSERT_EQ(going_on.size(), 3u);  // attached, one muzzle sprite, ship
    EXPECT_EQ(going_on[1], 0x0E00 + 40);
}

// A volley fires each pattern whose first word the allowance reaches.
TEST_F(PlayerShip, EachPatternOfAVolleyNeedsItsAllowance) {
    struct Case {
        int16_t shots, missiles;
        uint16_t missile_level;
        std::vector<uint8_t> sounds;
        size_t spawned;
    };
    const Case cases[] = {
        {2, 4, 7, {MISSILE_SOUNDS[0], SHOT_SOUNDS[0]}, 4},
        {1, 4, 7, {MISSILE_SOUNDS[0]}, 2},
        {2, 3, 7, {SHOT_SOUNDS[0]}, 2},
        {-1, -1, 7, {}, 0},
        {2, 4, 6, {MISSILE_SOUNDS[0], SHOT_SOUNDS[0]}, 4},  // 6 / 3 and 8 / 3 share pattern 2
        {2, 4, 8, {MISSILE_SOUNDS[0], SHOT_SOUNDS[0]}, 4},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.shots) + "/" + std::to_string(k.missiles) + " level " + std::to_string(k.missile_level));
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_ship(0, live(0).autofire(0x0100).shot_allowance(k.shots).missile_allowance(k.missiles)
                            .missile_level(k.missile_level));
        RowResult r;
        ASSERT_EQ(tick(0, &r), 0);
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(spawned(7, 2).size(), k.spawned);
        EXPECT_TRUE(spawned(9, 1).empty());
    }
}

TEST_F(PlayerShip, ControlsOffStopBombsAndShotsButNotAVolleyAlreadyDue) {
    struct Case {
        uint8_t player_flags, pflags;
    };
    for (const Case k : {Case{0x04, 0}, Case{0, PL_FIRE_LOCKED}}) {
        pool_all_free(hm);
        put_ship(0, live(0).autofire(0x0100).bombs(2).pflags(k.pflags));
        hm.put8(RAM_PLAYER_FLAGS, k.player_flags);
        channel(0, 0xCF, 0xCF);
        ASSERT_EQ(tick(0), 0);
        EXPECT_EQ(ship_at(0).autofire(), 0);
        EXPECT_EQ(spawned(7, 2).size(), 4u);
        EXPECT_TRUE(spawned(1, 2).empty());
        EXPECT_EQ(hm.ram8(RAM_BOMB_STATE), 0);
    }
}

TEST_F(PlayerShip, BombStartsOncePerRunningBomb) {
    // Without a bomb in stock, or with button 2 held but not just pressed, nothing starts.
    for (const auto& [bombs, edges] : {std::pair{int16_t(0), uint8_t(0xDF)}, std::pair{int16_t(-1), uint8_t(0xDF)},
                                       std::pair{int16_t(1), uint8_t(0xFF)}}) {
        pool_all_free(hm);
        hm.put8(RAM_BOMB_STATE, 0x80);
        put_ship(0, live(0).bombs(bombs));
        channel(0, 0xDF, edges);
        ASSERT_EQ(tick(0), 0);
        EXPECT_TRUE(spawned(1, 2).empty());
        EXPECT_EQ(hm.ram8(RAM_BOMB_STATE), 0x80);
    }
    for (const uint8_t state : {uint8_t(0x80), uint8_t(0x81)}) {
        pool_all_free(hm);
        hm.put8(RAM_BOMB_STATE, state);
        put_ship(0, live(0).bombs(1));
        channel(0, 0xFF, 0xDF);
        ASSERT_EQ(tick(0), 0);
        if (state & 1) {
            EXPECT_TRUE(spawned(1, 2).empty());
            EXPECT_EQ(hm.ram8(RAM_BOMB_STATE), 0x81);
        } else {
            EXPECT_EQ(spawned(1, 2), (std::vector<std::pair<uint32_t, uint32_t>>{{0x0CAEBA, CHANNEL[0]}, {0x0CB97E, 0x0C915A}}));
            EXPECT_EQ(hm.ram8(RAM_BOMB_STATE), 0x01);
        }
    }
    // With group 1 full both go on into group 2.
    pool_all_free(hm);
    fill_group(hm, 1);
    hm.put8(RAM_BOMB_STATE, 0x80);
    put_ship(0, live(0).bombs(1));
    channel(0, 0xFF, 0xDF);
    ASSERT_EQ(tick(0), 0);
    EXPECT_EQ(spawned(2, 1), (std::vector<std::pair<uint32_t, uint32_t>>{{0x0CAEBA, CHANNEL[0]}, {0x0CB97E, 0x0C915A}}));
    EXPECT_TRUE(spawned(3, 1).empty());
}

TEST_F(PlayerShip, AHitDestroysAnUnshieldedShipAndIsAbsorbedByAShield) {
    put_sound_commands(hm, {DEATH_SOUNDS[1] + 83});
    RowResult r;
    Ship s;
    for (const uint8_t alt : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(alt));
        hm.put8(RAM_SND_ALT, alt);
        hm.put16(PAL_QUEUE_COUNT, 0);
        put_ship(1, live(1).hp(0).shield(0).tilt(0x00018000).fx_cursor(0x0140));
        ASSERT_EQ(tick(1, &r), 0);
        s = ship_at(1);
        EXPECT_EQ(s.handler(), SHIP_DYING);
        EXPECT_EQ(s.pflags(), PL_DESTROYED);
        EXPECT_EQ(s.coll_flags(), 0xFF);
        EXPECT_EQ(s.pixel_x(), 100 - 32);
        EXPECT_EQ(s.pixel_y(), 80 - 17);
        EXPECT_EQ(s.tilt(), 0x00008000);  // only the integer word cleared
        EXPECT_EQ(s.fx_cursor(), 0);      // the dying state's frame count, a word
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(DEATH_SOUNDS[1] + (alt ? 83 : 0))});
        EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{32, 0x1D2080, 4 * 64 + 0x4000}}));
    }

    for (const uint8_t alt : {uint8_t(0), uint8_t(1)}) {
        hm.put_bytes(RAM_SND_ALT, {alt, 0x01});  // the switch is a byte
        put_ship(0, live(0).hp(-0x8000).shield(1).shield_timer(0));
        ASSERT_EQ(tick(0, &r), 0);
        s = ship_at(0);
        EXPECT_EQ(s.handler(), SHIP_ALIVE);
        EXPECT_EQ(s.hp(), 0x10000);
        EXPECT_EQ(s.shield_timer(), 10);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 97 : 14)});
    }
    // A shield timer still running absorbs without a sound.
    put_ship(0, live(0).hp(0).shield(1).shield_timer(4));
    ASSERT_EQ(tick(0, &r), 0);
    EXPECT_TRUE(r.sound_msgs.empty());
}

// Through the ship transition the tilt frame shows up to phase 4, then one
// frame for phases 5-9 and another from 10 on.
TEST_F(PlayerShip, TheTransitionPhasePicksTheShipFrame) {
    put_tile_frame(hm, 0x02A3B4, 0x0E70);
    put_tile_frame(hm, 0x02A3D0, 0x0E71);
    struct Case {
        uint16_t phase;
        uint32_t frame;
    };
    for (const Case k : {Case{0, frame(10)}, Case{4, frame(10)}, Case{5, 0x02A3B4}, Case{9, 0x02A3B4},
                         Case{10, 0x02A3D0}}) {
        SCOPED_TRACE(k.phase);
        hm.put16(RAM_SHIP_PHASE, k.phase);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_ship(0, live(0));
        ASSERT_EQ(tick(0), 0);
        EXPECT_EQ(ship_at(0).frame(), k.frame);
    }
}

TEST_F(PlayerShip, EnteringShipFliesInFlashesAndCannotBeDestroyed) {
    struct Case {
        int16_t timer;
        int32_t dx;
        uint8_t drawn_colour;
    };
    // Bit 2 of the counted-down timer's low byte turns the flash off; a frame
    // without the flash draws the colour the record holds, and the ship's own
    // colour (3) is put back after it either way.
    for (const Case k : {Case{160, 0x18000, 6}, Case{156, 0x18000, 8}, Case{151, 0x18000, 6}, Case{150, 0, 6},
                         Case{12, 0, 8}, Case{1, 0, 8}}) {
        SCOPED_TRACE(k.timer);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_ship(0, live(0).entry_timer(k.timer).hp(0).colour(6));
        ASSERT_EQ(tick(0), 0);
        const Ship s = ship_at(0);
        EXPECT_EQ(s.entry_timer(), k.timer - 1);
        EXPECT_EQ(s.x(), (100 << 16) + k.dx);
        EXPECT_EQ(s.hp(), 0x10000);
        EXPECT_EQ(s.handler(), SHIP_ALIVE);
        EXPECT_EQ(s.colour(), 3);
        EXPECT_EQ(s.frame(), frame(30));  // the entry sprite's frame stays
        const std::vector<uint16_t> tiles = tiles_from(SPRITE_FIRST);
        ASSERT_EQ(tiles.size(), 3u);
        EXPECT_EQ(tiles[1], 0x0E00 + 10);
        EXPECT_EQ(hm.ram8(SPRITE_FIRST + 16 + 9), k.drawn_colour);
        EXPECT_EQ(tiles[2], 0x0E00 + 30);
        EXPECT_EQ(int16_t(hm.ram16(SPRITE_FIRST + 32 + 4)), s.pixel_x() + 4);
        EXPECT_EQ(int16_t(hm.ram16(SPRITE_FIRST + 32 + 6)), 80 - 6);
    }
    // Hidden, the entry counts down, flies in and holds hp, undrawn: the
    // colour and the ship's frame stay as they are.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_ship(0, live(0).entry_timer(160).hp(0).colour(6).pflags(PL_HIDDEN).fx_cursor(0x22).fx_count(1));
    ASSERT_EQ(tick(0), 0);
    const Ship s = ship_at(0);
    EXPECT_EQ(s.entry_timer(), 159);
    EXPECT_EQ(s.x(), (100 << 16) + 0x18000);
    EXPECT_EQ(s.hp(), 0x10000);
    EXPECT_EQ(s.colour(), 6);
    EXPECT_EQ(s.frame(), frame(10));
    EXPECT_EQ(s.fx_cursor(), 0x22) << "no muzzle sprite either";
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
}

// Sine entries past the table's 320 that headings 0x0140 and 0x01C0 read:
// near the ones of 0x40 and 0xC0, so the ship still goes down or back up,
// but none equal.
int16_t sine_word(uint32_t h) {
    switch (h) {
    case 0x140: return 16000;
    case 0x180: return 300;
    case 0x1C0: return -16100;
    case 0x200: return -200;
    default: return sin_entry(h);
    }
}

class PlayerMove : public PlayerShip {
protected:
    PlayerMove() {
        rom_words(hm, 0x0C9462, 16, [](uint32_t i) { return uint16_t(i == 0x0F ? 0xFFFF : 0x0100 | (i * 16)); });
        for (const uint32_t h : {0x140u, 0x180u, 0x1C0u, 0x200u}) hm.poke_rom16(ROM_SINE + 2 * h, uint16_t(sine_word(h)));
    }
    RowResult move(uint32_t n) {
        native_regs_t regs = entry_regs();
        regs.a[0] = PLAYER_RECS[n];
        const StackCall stack;
        RowResult r = call_row(MOVE_ROW, stack, regs);
        EXPECT_TRUE(returned_to_caller(hm, r, stack));
        return r;
    }
    // Terrain at the ship's contact cell for pixel (x, y) and no scroll.
    void solid_at(int16_t x, int16_t y) {
        const uint32_t i = uint32_t((y + 14) >> 3) * 640 + uint32_t((x + 20) >> 3);
        hm.put8(COLL_TERRAIN_BITS + (i >> 3), uint8_t(0x80 >> (i & 7)));
    }
};

TEST_F(PlayerMove, SteeringReadsTheSineTableByTheWholeHeadingWordOfTheInputNibble) {
    put_ship(0, live(0).speed(12));
    channel(0, 0xF4, 0xFF);  // nibble 4: heading 0x0140, read past the table's end
    move(0);
    const Ship s = ship_at(0);
    EXPECT_EQ(s.heading_word(), 0x0140);
    EXPECT_EQ(s.x(), (100 << 16) + 12 * sine_word(0x140 + 64));
    EXPECT_EQ(s.y(), (80 << 16) + 12 * sine_word(0x140));
    // No direction: nothing moves.
    put_ship(0, live(0).speed(12));
    channel(0, 0xFF, 0xFF);
    move(0);
    EXPECT_EQ(ship_at(0).heading_word(), -1);
    EXPECT_EQ(ship_at(0).x(), 100 << 16);
    // A destroyed ship is left alone, its heading included.
    put_ship(0, live(0).speed(12).pflags(PL_DESTROYED).y(300 << 16));
    channel(0, 0xF4, 0xFF);
    EXPECT_TRUE(move(0).ram.empty());
}

TEST_F(PlayerMove, TerrainHurtsAndEitherPushesBackOrTakesTheShield) {
    hm.put32(RAM_SCROLL_VEL, 0x00020000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00010000);
    // Arm level 0x8000 is negative: below 10 like 9.
    for (const uint16_t arm : {uint16_t(9), uint16_t(10), uint16_t(0x8000)}) {
        SCOPED_TRACE(arm);
        for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_BITS + 64 * 80; a++) hm.put8(a, 0);
        put_ship(0, live(0).speed(12).arm_level(arm).shield(2).hp(0x10000));
        solid_at(100, 83);  // where the step down takes it
        channel(0, 0xF4, 0xFF);
        move(0);
        const Ship s = ship_at(0);
        EXPECT_EQ(s.hp(), 0);
        if (arm != 10) {
            EXPECT_EQ(s.shield(), 0);
            EXPECT_EQ(s.y(), (80 << 16) + 12 * sine_word(0x140));
        } else {
            EXPECT_EQ(s.shield(), 2);
            EXPECT_EQ(s.speed(), 12);
            // 12 units along 0x0140, back with the scroll, then 9 units on the
            // heading with its low byte reversed and its high byte kept, 0x01C0.
            EXPECT_EQ(s.y(), (80 << 16) + 12 * sine_word(0x140) - 0x10000 + 9 * sine_word(0x1C0));
            EXPECT_EQ(s.x(), (100 << 16) + 12 * sine_word(0x180) - 0x20000 + 9 * sine_word(0x1C0 + 64));
        }
    }
    // Heading 0 (right) is a heading too: pushed back along 0x80.
    hm.poke_rom16(0x0C9462 + 2 * 0x0E, 0x0000);
    put_ship(0, live(0).speed(12).arm_level(10).shield(2).hp(0x10000));
    solid_at(103, 80);
    channel(0, 0xFE, 0xFF);
    move(0);
    EXPECT_EQ(ship_at(0).hp(), 0);
    EXPECT_EQ(ship_at(0).y(), (80 << 16) - 0x10000);
    EXPECT_EQ(ship_at(0).x(), (100 << 16) + 12 * sin_entry(64) - 0x20000 + 9 * sin_entry(0x80 + 64));
    // Without a direction the scroll alone carries it back: no push along
    // 0xFF7F, the no-direction word with its low byte reversed.
    hm.poke_rom16(ROM_SINE + 2 * 0xFF7F, 0x1234);
    hm.poke_rom16(ROM_SINE + 2 * (0xFF7F + 64), 0x2345);
    put_ship(0, live(0).speed(12).arm_level(10).shield(2).hp(0x10000).x(103 << 16));
    channel(0, 0xFF, 0xFF);
    move(0);
    EXPECT_EQ(ship_at(0).hp(), 0);
    EXPECT_EQ(ship_at(0).y(), (80 << 16) - 0x10000);
    EXPECT_EQ(ship_at(0).x(), (103 << 16) - 0x20000);
    // The contact cell is taken with the terrain scroll, x's beside x and y's
    // beside y, the row wrapping at 64: scroll (520, 496) puts the cell of the
    // ship at (100, 80) at column 80, row 73 & 63 = 9.
    hm.put16(COLL_TERRAIN_SCROLL, 520);
    hm.put16(COLL_TERRAIN_SCROLL + 2, 496);
    for (const auto& [column, row, hurt] : {std::tuple{80u, 9u, true}, std::tuple{77u, 12u, false}}) {
        SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
        for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_BITS + 64 * 80; a++) hm.put8(a, 0);
        const uint32_t i = row * 640 + column;
        hm.put8(COLL_TERRAIN_BITS + (i >> 3), uint8_t(0x80 >> (i & 7)));
        put_ship(0, live(0).hp(0x10000).arm_level(0).shield(2));
        channel(0, 0xFF, 0xFF);
        move(0);
        EXPECT_EQ(ship_at(0).hp(), hurt ? 0 : 0x10000);
        EXPECT_EQ(ship_at(0).shield(), hurt ? 0 : 2);
    }
    hm.put32(COLL_TERRAIN_SCROLL, 0);
    for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_BITS + 64 * 80; a++) hm.put8(a, 0);
    solid_at(103, 80);

    // An entering ship and a terrain switched off are not hurt; the entry
    // ends at 0.
    for (const auto& [timer, off, hurt] : {std::tuple{int16_t(3), uint8_t(0), false}, std::tuple{int16_t(1), uint8_t(0), false},
                                            std::tuple{int16_t(0), uint8_t(0), true}, std::tuple{int16_t(0), uint8_t(1), false}}) {
        SCOPED_TRACE(std::to_string(timer) + " off " + std::to_string(off));
        hm.put8(COLL_TERRAIN_OFF, off);
        put_ship(0, live(0).entry_timer(timer).hp(0x10000).arm_level(10).speed(12));
        channel(0, 0xFE, 0xFF);
        move(0);
        EXPECT_EQ(ship_at(0).hp(), hurt ? 0 : 0x10000);
    }
}

// Bit 4 of the player flags shakes the ship by two draws of the seed, x
// first; bit 3 leaves the heading alone.
TEST_F(PlayerMove, JitterAddsTwiceTheSeedsHighWordAndNoSteeringKeepsTheHeading) {
    for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_BITS + 64 * 80; a++) hm.put8(a, 0);
    const uint32_t second = 0xFFF01234, first = seed_main_before(second);  // y loses 32 units
    hm.put32(RAM_RNG_SEED, seed_main_before(first));
    hm.put8(RAM_PLAYER_FLAGS, 0x18);
    put_ship(0, live(0).speed(12).heading_word(0x0123).tilt(0).x((100 << 16) + 0x8000).y(80 << 16));
    channel(0, 0xF4, 0xFF);
    move(0);
    const Ship s = ship_at(0);
    EXPECT_EQ(s.heading_word(), 0x0123);
    EXPECT_EQ(s.x(), (100 << 16) + 0x8000 + 2 * int32_t(int16_t(first >> 16)));
    EXPECT_EQ(s.y(), (80 << 16) - 2 * 0x10);  // the raw long, not pixels
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), second);
}

TEST_F(PlayerMove, PositionIsClampedAndTiltFollowsTheVerticalMotion) {
    struct Case {
        int16_t x, y;
        uint8_t input;
        int32_t tilt, new_tilt;
        int16_t cx, cy;
    };
    const Case cases[] = {
        {-20, 5, 0xFF, 0x00010000, 0x0000E000, -8, 14},   // clamped down the screen: tilt falls
        {300, 250, 0xFF, 0, 0x2000, 280, 210},              // clamped back up: moving up, tilt rises
        {100, 80, 0xFF, -0x00008000, -0x00006000, 100, 80},  // still: back toward 0
        {100, 80, 0xFF, 0x00002000, 0x00002000, 100, 80},   // a fraction on a zero word stays
        {100, 80, 0xFC, 0x00010000, 0x00010000 + 0x2000, 100, 79},  // up (nibble 0xC)
        {100, 80, 0xFC, 0x00020000, 0x00020000, 100, 79},   // up, already at 2
        {-20, 5, 0xFF, -0x00010000, -0x00012000, -8, 14},  // down from -1: falls
        {-20, 5, 0xFF, -0x00020000, -0x00020000, -8, 14},  // down, already at -2
        {100, 80, 0xFF, 0x00010000, 0x0000E000, 100, 80},   // still at 1: back toward 0
        {-9, 211, 0xFF, 0, 0x2000, -8, 210},
        {281, 13, 0xFF, 0, -0x2000, 280, 14},
        {-8, 210, 0xFF, 0, 0, -8, 210},
    };
    rom_words(hm, 0x0C9462 + 2 * 0x0C, 1, [](uint32_t) { return uint16_t(0x00C0); });
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        put_ship(0, live(0).speed(4).tilt(k.tilt).x(k.x << 16).y(k.y << 16));
        channel(0, k.input, 0xFF);
        move(0);
        const Ship s = ship_at(0);
        EXPECT_EQ(s.pixel_x(), k.cx);
        EXPECT_EQ(s.pixel_y(), k.cy);
        EXPECT_EQ(s.tilt(), k.new_tilt);
    }
}

TEST_F(PlayerShip, RespawnRowDeclinesAndArmingAndPoolResetWriteTheirFields) {
    put_ship(0, live(0).shot_level(7).arm_level(14));
    EXPECT_TRUE(declined_clean(call_obj_row(RESPAWN_ROW, PLAYER_RECS[0])));

    hm.put16(RAM_START_LIVES, 3);
    hm.put16(RAM_START_BOMBS, 2);
    put_ship(1, live(1).continue_timer(-1).shield_timer(5).autofire(77).arm_bits(0x0F));
    RowResult r = call_obj_row(ARM_ROW, PLAYER_RECS[1]);
    ASSERT_TRUE(r.done());
    Ship s = ship_at(1);
    EXPECT_EQ(s.handler(), SHIP_ARMING);
    EXPECT_EQ(s.lives(), 3);
    EXPECT_EQ(s.bombs(), 2);
    EXPECT_EQ(s.shield_timer(), 0);
    EXPECT_EQ(s.autofire(), 0);
    EXPECT_EQ(s.continue_timer(), 0);
    EXPECT_EQ(s.arm_bits(), 0x0E);

    native_regs_t regs = entry_regs();
    regs.a[0] = PLAYER_RECS[1];
    const StackCall stack;
    r = call_row(SHIP_ARMING, stack, regs);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(returned_to_caller(hm, r, stack));
    EXPECT_EQ(ship_at(1).handler(), SHIP_ALIVE);
    EXPECT_TRUE(writes_only(r, {{PLAYER_RECS[1], PLAYER_RECS[1] + 3}}));

    hm.put16(0x410354 + 30, 0x4141);
    r = call_obj_row(POOL_ROW, 0);
    ASSERT_TRUE(r.done());
    const GameObj o = GameObj::at(hm, 0x410354);
    EXPECT_EQ(o.frame(), 0x00028740u);
    EXPECT_EQ(o.get<uint16_t>(30), 0);
    EXPECT_EQ(o.coll_flags(), 0xFF);
    EXPECT_TRUE(writes_only(r, {{0x410354 + 16, 0x410354 + 53}}));
}

TEST_F(PlayerShip, RespawnLosesWeaponLevelsByWholeStepsOnly) {
    struct Case {
        uint16_t shot, shot_after, arm, arm_after;
    };
    const Case cases[] = {{1, 1, 4, 0}, {2, 2, 9, 5}, {3, 0, 10, 10}, {7, 3, 14, 10}, {8, 3, 15, 15}};
    hm.put16(RAM_START_BOMBS, 2);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shot);
        pool_all_free(hm);
        put_ship(1, live(1).shot_level(k.shot).arm_level(k.arm).missile_level(12).continue_timer(-1).arm_bits(0x5A).pflags(7).shield(2)
                            .tilt(0x00012345).fx_cursor(9).fx_count(3).hp(-0x8000).attack(0x30000).coll_flags(0xFF));
        uint32_t effect = 0;
        int result = 0;
        capture([&] { result = Player_Respawn(&ctx, PLAYER_RECS[1], &effect); });
        EXPECT_EQ(result, -1);
        const Ship s = ship_at(1);
        EXPECT_EQ(s.shot_level(), k.shot_after);
        EXPECT_EQ(s.arm_level(), k.arm_after);
        EXPECT_EQ(s.gauge_a_shown(), 12);
        EXPECT_EQ(s.gauge_b_shown(), k.arm_after);
        EXPECT_EQ(s.gauge_a_step(), -1);
        EXPECT_EQ(s.gauge_b_step(), -1);
        EXPECT_EQ(s.pixel_x(), 41);
        EXPECT_EQ(s.pixel_y(), 91);
        EXPECT_EQ(s.entry_timer(), 210);
        EXPECT_EQ(s.hp(), 0x10000);
        EXPECT_EQ(s.attack(), 0x10000);
        EXPECT_EQ(s.coll_flags(), 0);
        EXPECT_EQ(s.pflags(), 0);
        EXPECT_EQ(s.shield(), 0);
        EXPECT_EQ(s.tilt(), 0);
        EXPECT_EQ(s.fx_cursor(), 0);
        EXPECT_EQ(s.fx_count(), 0);
        EXPECT_EQ(s.bombs(), 2);
        EXPECT_EQ(effect, obj_addr(11, 0));
        EXPECT_EQ(GameObj::at(hm, effect).param(), 0xFFFF5A07u);  // the long at +98 as it was
    }
}

}  // namespace
