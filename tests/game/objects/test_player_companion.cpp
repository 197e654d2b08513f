// The ship companion: it moves the ships in play, draws and wears down their
// shields and blinks one colour of each between two palettes.
#include "game/core/palette.h"
#include "game/objects/player_task.h"
#include "tests/game/objects/player_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t FRAMES = 0x1D3000;
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }

class PlayerCompanion : public PlayerTaskTest {
protected:
    const uint32_t me = obj_addr(7, 2);

    PlayerCompanion() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x0B00 + i));
        // Shield scripts: frame longs at table + cursor, cursor 6 here.
        hm.poke_rom32(0x0C8748 + 6, frame(1));
        hm.poke_rom32(0x0C876E + 6, frame(2));
        hm.poke_rom32(0x0C8794 + 6, frame(3));
        for (uint32_t phase = 0; phase < 10; phase++)
            hm.poke_rom_bytes(0x0C87B8 + 4 * phase, {uint8_t(0x10 + phase), uint8_t(0x20 + phase), uint8_t(2), uint8_t(0xFD)});
        hm.poke_rom8(0x0C8548, 0x21);
        hm.poke_rom8(0x0C8549, 0x22);
        hm.poke_rom32(0x00190E, 0x00102030);
        hm.poke_rom32(0x0C6912, 0x00405060);
        hm.poke_rom32(0x0C6916, 0x00A0B0C0);
        rom_words(hm, 0x0C9462, 16, [](uint32_t) { return uint16_t(0xFFFF); });  // no steering
        hm.put16(RAM_HUD_ROW1_CURSOR, 6);
        put_obj(hm, 7, 2, GameObj().handler(COMPANION_TICK));
        for (uint32_t n = 0; n < 2; n++) channel(n, 0xFF, 0xFF);
    }
};

TEST_F(PlayerCompanion, StartClearsItsCounterAndMovesOn) {
    put_obj(hm, 7, 2, GameObj().handler(COMPANION_START).timer(0x1234));
    ASSERT_TRUE(run_obj(COMPANION_START, me).done());
    EXPECT_EQ(GameObj::at(hm, me).timer(), 0);
    EXPECT_EQ(GameObj::at(hm, me).handler(), COMPANION_TICK);
}

TEST_F(PlayerCompanion, ShieldWearsDownAfterAHitAndIsDrawnByPhaseAndLevel) {
    struct Case {
        int16_t shield, timer;
        uint8_t autopilot;
        uint16_t phase;
        int16_t shield_after, timer_after;
        uint32_t tile;
    };
    const Case cases[] = {
        {2, 1, 0, 0, 1, 0, 0x0B01},     // the last count lowers the shield; the frame follows the new level
        {2, 1, 0x80, 0, 2, 0, 0x0B02},  // not in attract play
        {2, 1, 0x7F, 0, 1, 0, 0x0B01},  // only the attract bit keeps it
        {2, 5, 0, 0, 2, 4, 0x0B02},
        {1, 0, 0, 0, 1, 0, 0x0B01},     // a spent timer is held at 0
        {1, -3, 0, 0, 1, 0, 0x0B01},
        {3, 4, 0, 9, 3, 3, 0x0B03},     // late transition phases use their own frames
        {3, 4, 0, 8, 3, 3, 0x0B03},
        {3, 4, 0, 7, 3, 3, 0x0B02},
        {1, 1, 0, 0, 0, 0, 0x0B01},     // the last shield goes, drawn a last time
    };
    hm.put32(RAM_SHAKE, 0x00010000);
    hm.put32(RAM_SHAKE_Y, 0xFFFE0000);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.shield) + " " + std::to_string(k.timer));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(RAM_AUTOPILOT, k.autopilot);
        hm.put16(RAM_SHIP_PHASE, k.phase);
        put_ship(0, ship(0).lives(-1));
        put_ship(1, ship(1).shield(k.shield).shield_timer(k.timer).timer(3).x((70 << 16) | 0x8000).y((80 << 16) | 0x4000)
                        .pflags(0).speed(0));
        ASSERT_TRUE(run_obj(COMPANION_TICK, me).done());
        const Ship s = ship_at(1);
        EXPECT_EQ(s.shield(), k.shield_after);
        EXPECT_EQ(s.shield_timer(), k.timer_after);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(k.tile)});
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 2), uint16_t((0x20 + k.phase) << 8 | (0x10 + k.phase)));
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), 70 + 2 + 1);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), 80 - 3 - 2);
        EXPECT_EQ(hm.ram8(SPRITE_FIRST + 9), 0x22);
        EXPECT_EQ(hm.ram32(RAM_SHIP_SPRITE + 20), uint32_t((72 << 16) | 0x8000));  // shake taken off again
        EXPECT_EQ(hm.ram32(RAM_SHIP_SPRITE + 24), uint32_t((77 << 16) | 0x4000));
        EXPECT_EQ(GameObj::at(hm, me).handler(), COMPANION_TICK);
    }
}

// Both ships in play, apart, each with its shield: player 1's overlay first,
// each at its own place in its own player's colour, each timer run.
TEST_F(PlayerCompanion, EachShipInPlayShowsItsOwnShield) {
    hm.put16(RAM_SHIP_PHASE, 0);
    put_ship(0, ship(0).shield(2).shield_timer(7).timer(3).x(40 << 16).y(150 << 16).pflags(0).speed(0));
    put_ship(1, ship(1).shield(1).shield_timer(4).timer(3).x(200 << 16).y(30 << 16).pflags(0).speed(0));
    hm.put16(RAM_SHIP_SPRITE + 28, 0xFFFF);  // a flip left from before is cleared
    ASSERT_TRUE(run_obj(COMPANION_TICK, me).done());
    EXPECT_EQ(hm.ram8(RAM_SHIP_SPRITE + 28), 0);
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x0B02, 0x0B01}));
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), 40 + 2);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), 150 - 3);
    EXPECT_EQ(hm.ram8(SPRITE_FIRST + 9), 0x21);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 4), 200 + 2);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 6), 30 - 3);
    EXPECT_EQ(hm.ram8(SPRITE_FIRST + 16 + 9), 0x22);
    EXPECT_EQ(ship_at(0).shield_timer(), 6);
    EXPECT_EQ(ship_at(1).shield_timer(), 3);
    EXPECT_EQ(ship_at(0).timer(), 4);
    EXPECT_EQ(ship_at(1).timer(), 4);
}

// A shield frame too large to show declines before anything moves, for every
// ship in play (lives 0 included) whose shield is up, from the table its
// phase picks; a ship out of play, hidden or without a shield is not looked at.
// A ship whose shield is down shows none, wherever it is, and its timer waits.
TEST_F(PlayerCompanion, NoShieldNoOverlay) {
    for (const int16_t shield : {int16_t(0), int16_t(-1)}) {
        SCOPED_TRACE(shield);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_ship(0, ship(0).lives(-1));
        put_ship(1, ship(1).shield(shield).shield_timer(5).timer(3).pflags(0).speed(0));
        ASSERT_TRUE(run_obj(COMPANION_TICK, me).done());
        EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
        EXPECT_EQ(ship_at(1).shield_timer(), 5);
    }
}

TEST_F(PlayerCompanion, AShieldFrameThatCannotBeShownDeclinesUntouched) {
    constexpr uint32_t HUGE = 0x1D3800;
    hm.poke_rom32(HUGE, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    enum Table : uint32_t { LOW = 0x0C8748, HIGH = 0x0C876E, PHASE = 0x0C8794 };
    struct Case {
        int16_t lives;
        uint8_t pflags;
        int16_t shield;
        uint16_t phase;
        Table huge;
        bool declines;
    };
    const Case cases[] = {
        {0, 0, 2, 0, LOW, true},   {0, 0, 2, 0, HIGH, true},  {2, 0, 1, 8, PHASE, true}, {2, 0, 1, 7, PHASE, false},
        {2, 0, 1, 8, LOW, false},  {-1, 0, 2, 0, LOW, false}, {2, PL_HIDDEN, 2, 0, LOW, false},
        {2, 0, 0, 0, LOW, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.lives) + " " + std::to_string(k.shield) + " phase " + std::to_string(k.phase) +
                     " " + hex(k.huge));
        hm.poke_rom32(LOW + 6, frame(1));
        hm.poke_rom32(HIGH + 6, frame(2));
        hm.poke_rom32(PHASE + 6, frame(3));
        hm.poke_rom32(k.huge + 6, HUGE);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(RAM_SHIP_PHASE, k.phase);
        put_ship(0, ship(0).lives(-1));
        put_ship(1, ship(1).lives(k.lives).shield(k.shield).shield_timer(5).pflags(k.pflags).speed(0).timer(3));
        const RowResult r = run_obj(COMPANION_TICK, me);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            EXPECT_TRUE(r.done());
        }
    }
}

TEST_F(PlayerCompanion, HiddenShipBlinksButShowsNoShieldAndKeepsItsTimer) {
    put_ship(0, ship(0).shield(2).shield_timer(4).pflags(PL_HIDDEN).timer(0));
    put_ship(1, ship(1).lives(-1).timer(10));
    const RowResult r = run_obj(COMPANION_TICK, me);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 0u);
    EXPECT_EQ(ship_at(0).shield_timer(), 4);
    EXPECT_EQ(ship_at(0).timer(), 1);
    EXPECT_EQ(ship_at(1).timer(), 10);  // out of play: its counter waits
    EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 1, 10, 3 * 64 + 0x4078}}));
    EXPECT_EQ(ramp_colour(hm, 0, 0), (RampColour{0x1000, 0x2000, 0x3000, (0x40 - 0x10) * 256 / 10,
                                                 (0x50 - 0x20) * 256 / 10, (0x60 - 0x30) * 256 / 10}));
}

TEST_F(PlayerCompanion, BlinkRampsAtZeroAndTenAndTheCounterWrapsAtTwenty) {
    struct Case {
        uint16_t counter, after;
        bool ramp, back;
    };
    for (const Case k : {Case{0, 1, true, false}, Case{10, 11, true, true}, Case{5, 6, false, false}, Case{19, 0, false, false}}) {
        SCOPED_TRACE(k.counter);
        for (uint32_t a = PAL_RAMPS; a < PAL_RAMPS + 6 * 16; a++) hm.put8(a, 0);
        put_ship(0, ship(0).lives(-1));
        put_ship(1, ship(1).timer(k.counter));
        ASSERT_TRUE(run_obj(COMPANION_TICK, me).done());
        EXPECT_EQ(ship_at(1).timer(), k.after);
        EXPECT_EQ(ramp_slots(hm).size(), k.ramp ? 1u : 0u);
        if (k.back) {
            // From player 2's colour back to the fixed one: falling steps truncate toward zero.
            EXPECT_EQ(ramp_slots(hm), (std::vector<RampSlot>{{0, 1, 10, 4 * 64 + 0x4078}}));
            EXPECT_EQ(ramp_colour(hm, 0, 0), (RampColour{0xA000, 0xB000, 0xC000, -3686, -3686, -3686}));
        }
    }
    // With all sixteen ramp slots busy the blink is dropped; the counter still runs.
    for (uint32_t i = 0; i < 16; i++) hm.put16(PAL_RAMPS + 6 * i, 1);
    put_ship(0, ship(0).lives(-1));
    put_ship(1, ship(1).timer(0));
    const RowResult r = run_obj(COMPANION_TICK, me);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(ship_at(1).timer(), 1);
    EXPECT_EQ(ramp_slots(hm).size(), 16u);
    for (const RamChange& w : r.ram) EXPECT_FALSE(w.addr >= PAL_RAMPS && w.addr < PAL_RAMPS + 6 * 16) << hex(w.addr);
}

TEST_F(PlayerCompanion, MovesOnlyTheShipsInPlay) {
    rom_geometry(hm);
    rom_words(hm, 0x0C9462, 16, [](uint32_t i) { return uint16_t(i == 4 ? 0x0040 : 0xFFFF); });
    put_ship(0, ship(0).speed(4).lives(-1));
    put_ship(1, ship(1).speed(4));
    channel(0, 0xF4, 0xFF);
    channel(1, 0xF4, 0xFF);
    ASSERT_TRUE(run_obj(COMPANION_TICK, me).done());
    EXPECT_EQ(ship_at(0).pixel_y(), 80);
    EXPECT_EQ(ship_at(1).pixel_y(), 81);
}

}  // namespace
