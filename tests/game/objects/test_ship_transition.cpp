// The ship transition sequence through its rows: the controller frame by
// frame, the overlays over the ships, the particles and their wobble, and
// the palette blend with its colour ring.
#include "game/core/sounds.h"
#include "game/objects/obj_0C7DBA.h"

#include <algorithm>

#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/objects/objects_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_views.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t CTRL = obj_addr(0, 4);
constexpr uint32_t START = 0x0C7DBA;
constexpr uint32_t FRAMES = 0x1D0000;  // one-tile frames, 16 bytes apart

PlayerRec ship(int16_t lives, uint8_t index, int16_t x, int16_t y) {
    PlayerRec p = PlayerRec().lives(lives).player_index(0).aux(index).pixel_x(x).pixel_y(y).player_flags(0);
    p.put<uint8_t>(12, uint8_t(3 + index));  // palette bank
    p.put<int16_t>(78, 0);                   // shield down
    return p;
}

class ShipTransition : public EffectTest {
protected:
    ShipTransition() {
        rom_sine(hm);
        for (uint32_t i = 0; i < 8; i++) put_tile_frame(hm, FRAMES + 16 * i, uint16_t(0x0700 + i));
        put_sound_commands(hm, {SOUND_FIRE, SOUND_FIRE + SOUND_ALT_SHIFT});
        put_player(hm, 0, ship(2, 0, 100, 80));
        put_player(hm, 1, ship(-1, 1, 200, 90));
    }
    // Where sprite entry i of the list was drawn: its x and y words.
    std::pair<uint16_t, uint16_t> drawn_at(uint32_t i) const {
        return {hm.ram16(SPRITE_FIRST + 16 * i + 4), hm.ram16(SPRITE_FIRST + 16 * i + 6)};
    }
    Lifecycle run_life(uint32_t obj, uint32_t frames) {
        return run_obj_lifecycle(
            hm, [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); }, obj,
            frames);
    }
    // Objects of one state in the pool, with their parameters.
    std::vector<std::pair<uint32_t, uint32_t>> spawned(uint32_t state) const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t g = 0; g < OBJ_GROUPS; g++)
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s) && hm.ram32(obj_addr(g, s)) == state)
                    out.push_back({obj_addr(g, s), hm.ram32(obj_addr(g, s) + 12)});
        return out;
    }
};

TEST_F(ShipTransition, ControllerTakesTheControlsRaisesAndLowersTheCounter) {
    hm.put8(RAM_PLAYER_FLAGS, 0x81);
    put_obj(hm, 0, 4, GameObj().handler(START));
    const Lifecycle life = run_life(CTRL, 400);
    ASSERT_EQ(life.end, LifecycleEnd::freed);
    std::vector<std::pair<uint32_t, size_t>> runs;  // each state and how many frames it ran
    for (uint32_t s : life.states()) {
        if (runs.empty() || runs.back().first != s) runs.push_back({s, 0});
        runs.back().second++;
    }
    EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, size_t>>{
                        {START, 1}, {TRANSITION_STATE_CTRL_WAIT, 44}, {TRANSITION_STATE_CTRL_RAISE, 15}, {TRANSITION_STATE_CTRL_SPAWN, 1}, {TRANSITION_STATE_CTRL_STREAM, 268}, {TRANSITION_STATE_CTRL_HOLD, 30}, {TRANSITION_STATE_CTRL_LOWER, 15}}));

    // Controls off from the last waiting frame to the last lowering frame.
    auto byte_after = [&](size_t frame, uint32_t addr) -> int {
        for (const RamChange& c : life.frames[frame].result.ram)
            if (c.addr == addr) return c.after;
        return -1;
    };
    EXPECT_EQ(byte_after(43, RAM_PLAYER_FLAGS), -1);
    EXPECT_EQ(byte_after(44, RAM_PLAYER_FLAGS), 0x85);
    for (size_t i = 0; i < 15; i++) EXPECT_EQ(byte_after(45 + i, RAM_SHIP_PHASE + 1), int(i + 1));
    for (size_t i = 0; i < 15; i++) EXPECT_EQ(byte_after(359 + i, RAM_SHIP_PHASE + 1), int(14 - i));
    EXPECT_EQ(byte_after(372, RAM_PLAYER_FLAGS), -1);
    EXPECT_EQ(byte_after(373, RAM_PLAYER_FLAGS), 0x81);
    EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), 0x81);
    EXPECT_EQ(hm.ram16(RAM_SHIP_PHASE), 0);

    // The first overlay comes with the counter at 15, the second overlay and
    // the blend a frame later.
    const auto overlays = spawned(TRANSITION_STATE_OVERLAY);
    ASSERT_EQ(overlays.size(), 2u);
    EXPECT_EQ(overlays[0], std::make_pair(obj_addr(9, 0), 0x0C7FC2u));
    EXPECT_EQ(overlays[1], std::make_pair(obj_addr(11, 0), 0x0C7FEEu));
    EXPECT_EQ(spawned(TRANSITION_STATE_BLEND), (std::vector<std::pair<uint32_t, uint32_t>>{{obj_addr(11, 1), 0}}));
    EXPECT_TRUE(life.frames[59].result.changed(obj_addr(9, 0) + 3));
    EXPECT_TRUE(life.frames[60].result.changed(obj_addr(11, 1) + 3));
    EXPECT_EQ(byte_after(60, CTRL + 35), 7) << "the stream's chance starts at 7";
    EXPECT_EQ(byte_after(61, CTRL + 35), 8);
    // Particles only for the ship in play, until the four groups are full.
    const auto particles = spawned(TRANSITION_STATE_PARTICLE);
    EXPECT_EQ(particles.size(), 4u * 32);
    EXPECT_TRUE(std::all_of(particles.begin(), particles.end(), [](auto p) { return p.second == PLAYER_RECS[0]; }));

    // The sound of the stream is played once, on the frame its timer reads 158.
    std::vector<size_t> sounds;
    for (size_t i = 0; i < life.frames.size(); i++)
        if (!played(life.frames[i].result).empty()) sounds.push_back(i);
    EXPECT_EQ(sounds, (std::vector<size_t>{61 + 268 - 158}));
    EXPECT_EQ(played(life.frames[sounds[0]].result), (std::vector<uint8_t>{SOUND_FIRE}));

    // With group 9 full the first overlay goes on into group 10.
    pool_all_free(hm);
    fill_group(hm, 9);
    hm.put16(RAM_SHIP_PHASE, 14);
    put_obj(hm, 0, 4, GameObj().handler(TRANSITION_STATE_CTRL_RAISE));
    ASSERT_TRUE(run_obj(TRANSITION_STATE_CTRL_RAISE, CTRL).done());
    EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).handler(), TRANSITION_STATE_OVERLAY);
    EXPECT_EQ(GameObj::at(hm, obj_addr(10, 0)).param(), 0x0C7FC2u);
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
    EXPECT_EQ(GameObj::at(hm, CTRL).handler(), TRANSITION_STATE_CTRL_SPAWN);
}

TEST_F(ShipTransition, StreamSpawnsParticlesForTheShownShipsWhenTheChanceBeatsTheDraw) {
    struct Case {
        uint16_t chance;
        uint8_t draw;
        bool second_shown;
        std::vector<uint32_t> ships;
    };
    const Case cases[] = {
        {7, 7, false, {PLAYER_RECS[0]}},
        {7, 8, true, {}},
        {255, 255, true, {PLAYER_RECS[0], PLAYER_RECS[1]}},
        {0xFFFF, 0, true, {}},  // the chance is signed
        {0x0100, 255, true, {PLAYER_RECS[0], PLAYER_RECS[1]}},
        {7, 0x87, true, {}},  // the whole byte is drawn
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chance);
        pool_all_free(hm);
        put_player(hm, 1, ship(k.second_shown ? 0 : 1, 1, 200, 90).player_flags(k.second_shown ? 0 : 0x04));
        // Bit 8 of the draw's word clear as well: only its low byte may decide.
        const uint32_t seed = seed_where(1, [&](const auto& d) { return (d[0] & 0x1FF) == k.draw; });
        hm.put32(RAM_RNG_SEED, seed);
        put_obj(hm, 0, 4, GameObj().handler(TRANSITION_STATE_CTRL_STREAM).timer(100).player_index(uint8_t(k.chance >> 8)).aux(uint8_t(k.chance)));
        ASSERT_TRUE(run_obj(TRANSITION_STATE_CTRL_STREAM, CTRL).done());
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(seed));
        std::vector<uint32_t> ships;
        for (const auto& [obj, param] : spawned(TRANSITION_STATE_PARTICLE)) ships.push_back(param);
        EXPECT_EQ(ships, k.ships);
        if (!k.ships.empty()) { EXPECT_FALSE(obj_is_free(hm, 3, 0)); }
        EXPECT_EQ(hm.ram16(CTRL + 34), uint16_t(k.chance + 1));
        EXPECT_EQ(GameObj::at(hm, CTRL).timer(), 99);
    }
    // The stream's sound, on the frame its timer reads 158, from the
    // alternative set while that is chosen.
    for (const uint8_t alt : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(alt));
        hm.put8(RAM_SND_ALT, alt);
        put_obj(hm, 0, 4, GameObj().handler(TRANSITION_STATE_CTRL_STREAM).timer(158).player_index(0).aux(0));
        const RowResult r = run_obj(TRANSITION_STATE_CTRL_STREAM, CTRL);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 122 : 39)});
    }
    hm.put8(RAM_SND_ALT, 0);
    // The particles take groups 3 to 6 and no other.
    for (const uint32_t full_to : {5u, 6u}) {
        SCOPED_TRACE(full_to);
        pool_all_free(hm);
        for (uint32_t g = 3; g <= full_to; g++)
            for (uint32_t j = 0; j < OBJ_SLOTS; j++) obj_set_free(hm, g, j, false);
        put_player(hm, 1, ship(1, 1, 200, 90).player_flags(0x04));
        hm.put32(RAM_RNG_SEED, seed_where(1, [](const auto& d) { return (d[0] & 0xFF) == 0; }));
        put_obj(hm, 0, 4, GameObj().handler(TRANSITION_STATE_CTRL_STREAM).timer(100).player_index(0).aux(7));
        ASSERT_TRUE(run_obj(TRANSITION_STATE_CTRL_STREAM, CTRL).done());
        std::vector<std::pair<uint32_t, uint32_t>> particles;
        for (const auto& p : spawned(TRANSITION_STATE_PARTICLE))
            if (p.first >= obj_addr(full_to + 1, 0) || p.first < obj_addr(3, 0)) particles.push_back(p);
        if (full_to == 5) {
            ASSERT_EQ(particles.size(), 1u);
            EXPECT_EQ(particles[0].first, obj_addr(6, 0));
        } else {
            EXPECT_TRUE(particles.empty());
        }
    }
}

TEST_F(ShipTransition, OverlaysFollowTheirScriptOverEveryShownShip) {
    constexpr uint32_t LIST1 = 0x1D1000, LIST2 = 0x1D1020;
    hm.poke_rom16(TRANSITION_ROM_OVERLAY_SCRIPT_A, 2);
    hm.poke_rom32(TRANSITION_ROM_OVERLAY_SCRIPT_A + 2, LIST1);
    hm.poke_rom16(TRANSITION_ROM_OVERLAY_SCRIPT_A + 6, 1);
    hm.poke_rom32(TRANSITION_ROM_OVERLAY_SCRIPT_A + 8, LIST2);
    hm.poke_rom16(TRANSITION_ROM_OVERLAY_SCRIPT_A + 12, 0xFFFF);
    put_anim_list(hm, LIST1, {{5, FRAMES}, {-1, 0}});
    put_anim_list(hm, LIST2, {{5, FRAMES + 16}, {-1, 0}});
    PlayerRec shielded = ship(1, 1, 200, 90);
    shielded.put<int16_t>(78, 1);
    put_player(hm, 1, shielded);

    const uint32_t obj = obj_addr(9, 0);
    put_obj(hm, 9, 0, GameObj().handler(TRANSITION_STATE_OVERLAY).param(TRANSITION_ROM_OVERLAY_SCRIPT_A).flip(3).hp(9).anim_list(0x00120000));
    ASSERT_TRUE(run_obj(TRANSITION_STATE_OVERLAY, obj).done());
    GameObj o = GameObj::at(hm, obj);
    EXPECT_EQ(o.handler(), TRANSITION_STATE_OVERLAY_TICK);
    EXPECT_EQ(o.timer(), 2);
    EXPECT_EQ(o.hit_partner(), LIST1);
    EXPECT_EQ(o.param(), TRANSITION_ROM_OVERLAY_SCRIPT_A + 6);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.anim_list(), 0u);
    EXPECT_EQ(o.anim_timer(), 0);

    std::vector<uint16_t> tiles;
    for (int frame = 0; frame < 3; frame++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(TRANSITION_STATE_OVERLAY_TICK, obj).done());
        // Shield down: 35 left and 43 up of the ship; shield up: 32 and 37.
        EXPECT_EQ(drawn_at(0), std::make_pair(uint16_t(65), uint16_t(37)));
        EXPECT_EQ(drawn_at(1), std::make_pair(uint16_t(168), uint16_t(53)));
        for (uint16_t t : tiles_from(SPRITE_FIRST)) tiles.push_back(t);
        if (frame == 1) {
            // The next entry starts its animation from the beginning.
            EXPECT_EQ(GameObj::at(hm, obj).anim_list(), 0u);
            EXPECT_EQ(GameObj::at(hm, obj).anim_timer(), 0);
        }
    }
    EXPECT_EQ(tiles, (std::vector<uint16_t>{0x0700, 0x0700, 0x0700, 0x0700, 0x0701, 0x0701}));
    EXPECT_TRUE(obj_is_free(hm, 9, 0));

    // A hidden ship and a ship out of play get no overlay.
    put_player(hm, 1, ship(1, 1, 200, 90).player_flags(0x04));
    put_player(hm, 0, ship(-1, 0, 100, 80));
    put_obj(hm, 9, 0, GameObj().handler(TRANSITION_STATE_OVERLAY_TICK).param(TRANSITION_ROM_OVERLAY_SCRIPT_A).timer(5).hit_partner(LIST1));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(TRANSITION_STATE_OVERLAY_TICK, obj).done());
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);

    // A draw that cannot run leaves the frame to the interpreter.
    put_player(hm, 0, ship(2, 0, 100, 80));
    set_slots({.dpram = true, .sprite_ram = false, .video_ram = true, .eeprom = true});
    EXPECT_TRUE(declined_clean(run_obj(TRANSITION_STATE_OVERLAY_TICK, obj)));
}

TEST_F(ShipTransition, ParticlesStartNearTheShipAndWobbleAlongTheirDirection) {
    constexpr uint32_t ROM_PARTICLE_FRAMES = 0x0C81F8;
    rom_longs(hm, ROM_PARTICLE_FRAMES, 4, [](uint32_t i) { return FRAMES + 16 * (4 + i); });
    const uint32_t obj = obj_addr(3, 0);
    GameObj p;
    // Each draw has the bit above its field set, so a wider field shows; the
    // phase bit comes both ways, with the bit above it set.
    for (const bool phase : {true, false}) {
        SCOPED_TRACE(phase);
        const uint32_t seed = seed_where(5, [phase](const auto& d) {
            return (d[0] & 0x20) && (d[1] & 0x20) && (d[2] & 7) == 6 && ((d[3] & 0x80) != 0) == phase &&
                   (d[3] & 0x100) && (d[4] & 0x20);
        });
        hm.put32(RAM_RNG_SEED, seed);
        const std::vector<uint32_t> d = draws(seed, 5);
        put_player(hm, 0, ship(2, 0, 100, 80).x(0x00648000).y(0x00504000));
        put_obj(hm, 3, 0, GameObj().handler(TRANSITION_STATE_PARTICLE).param(PLAYER_RECS[0]).colour(5));
        ASSERT_TRUE(run_obj(TRANSITION_STATE_PARTICLE, obj).done());
        p = GameObj::at(hm, obj);
        const int16_t speed = int16_t(240 + (d[0] & 31));
        const uint16_t dir = uint16_t(147 + (d[1] & 31));
        EXPECT_EQ(p.speed(), speed);
        EXPECT_EQ(p.angle(), dir);
        EXPECT_EQ(p.x(), 0x00948000 + speed * sin_entry(dir + 64));
        EXPECT_EQ(p.y(), 0x007E4000 + speed * sin_entry(dir));
        EXPECT_EQ(p.frame(), FRAMES + 16 * 6);
        EXPECT_EQ(p.get<uint16_t>(58), phase ? 128 : 0);
        EXPECT_EQ(p.get<int16_t>(62), int16_t(d[4] & 31));
        EXPECT_EQ(p.get<uint16_t>(34), 4096);
        EXPECT_EQ(p.colour(), 0);
        EXPECT_EQ(p.handler(), TRANSITION_STATE_PARTICLE_TICK);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(step_main(step_main(step_main(seed))))));
    }

    // A tick: speed from the high byte of +34, a sideways wobble of amplitude
    // 31 at phase 64 (the sine's peak), drawn off the path and put back.
    put_obj(hm, 3, 0, GameObj().handler(TRANSITION_STATE_PARTICLE_TICK).frame(FRAMES).x(0x00500000).y(0x00400000).angle(160));
    hm.put16(obj + 34, 4096);
    hm.put16(obj + 58, 64);
    hm.put16(obj + 62, 31);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(TRANSITION_STATE_PARTICLE_TICK, obj).done());
    p = GameObj::at(hm, obj);
    const int32_t x = 0x00500000 + 16 * sin_entry(160 + 64), y = 0x00400000 + 16 * sin_entry(160);
    EXPECT_EQ(p.x(), x);
    EXPECT_EQ(p.y(), y);
    const int32_t h = (SIN_ONE * 31) >> 14;
    EXPECT_EQ(p.get<int32_t>(44), sin_entry(160) * -h);
    EXPECT_EQ(p.get<int32_t>(48), sin_entry(160 + 64) * h);
    EXPECT_EQ(drawn_at(0), std::make_pair(uint16_t(((x >> 16) + (sin_entry(160) * -h >> 16)) & 0xFFF),
                                          uint16_t(((y >> 16) + (sin_entry(224) * h >> 16)) & 0xFFF)));
    EXPECT_EQ(p.get<uint16_t>(58), 68);
    EXPECT_EQ(p.get<uint16_t>(34), 4064);

    // It lives 96 frames.
    const Lifecycle life = run_life(obj, 200);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(life.frames.size(), 95u);
}

TEST_F(ShipTransition, BlendMovesEachShownShipsColoursAndCyclesTheRing) {
    constexpr uint32_t SRC0 = 0x1D2000, TGT0 = 0x1D2100, SRC1 = 0x1D2200, TGT1 = 0x1D2300;
    hm.poke_rom32(0x0C92DA, SRC0);
    hm.poke_rom32(0x0C92DE, SRC1);
    hm.poke_rom32(0x0C92E2, TGT0);
    hm.poke_rom32(0x0C92E6, TGT1);
    // Colour k of player 1 runs from {k, 0x10, 0xF0} toward {0xFF - k, 0x05, 0x00}; player 2's from a
    // list that differs, so a swapped index shows.
    rom_longs(hm, SRC0 + 4, 31, [](uint32_t k) { return k << 16 | 0x10 << 8 | 0xF0; });
    rom_longs(hm, TGT0, 31, [](uint32_t k) { return (0xFF - k) << 16 | 0x05 << 8; });
    rom_longs(hm, SRC1 + 4, 31, [](uint32_t) { return 0x00808080; });
    rom_longs(hm, TGT1, 31, [](uint32_t) { return 0x00FF00FF; });
    PlayerRec p2 = ship(1, 1, 200, 90);
    p2.put<int16_t>(78, 2);  // shield up: its level falls
    put_player(hm, 1, p2);

    const uint32_t obj = obj_addr(11, 1);
    put_obj(hm, 11, 1, GameObj().handler(TRANSITION_STATE_BLEND).parent(0x00ABCDEF).hp(0x12345678));
    hm.put16(obj + 70, 40);
    const Lifecycle wait = run_life(obj, 22);
    EXPECT_EQ(GameObj::at(hm, obj).parent(), 0x00ABCDEFu) << "the wait clears words only";
    EXPECT_EQ(GameObj::at(hm, obj).hp(), 0x12345678);
    {
        // Entered with its timer at 0, the wait ends at once and the frame
        // count still starts from 0.
        const uint32_t other = obj_addr(11, 2);
        put_obj(hm, 11, 2, GameObj().handler(TRANSITION_STATE_BLEND_WAIT).timer(0).parent(0x00ABCDEF).hp(0x12345678));
        ASSERT_TRUE(run_obj(TRANSITION_STATE_BLEND_WAIT, other).done());
        EXPECT_EQ(GameObj::at(hm, other).handler(), TRANSITION_STATE_BLEND_RUN);
        EXPECT_EQ(GameObj::at(hm, other).timer(), 0);
        EXPECT_EQ(GameObj::at(hm, other).parent(), 0x00ABCDEFu);
        EXPECT_EQ(GameObj::at(hm, other).hp(), 0x12345678);
        obj_set_free(hm, 11, 2, true);
    }
    EXPECT_EQ(wait.states(), (std::vector<uint32_t>{TRANSITION_STATE_BLEND, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT,
                                                    TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT,
                                                    TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT,
                                                    TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT, TRANSITION_STATE_BLEND_WAIT,
                                                    TRANSITION_STATE_BLEND_RUN}));
    // The wait cleared both levels; the first blend frame raises player 1's to 1.
    EXPECT_EQ(hm.ram16(obj + 68), 1);
    EXPECT_EQ(hm.ram16(obj + 70), 0);
    // Level 1: red k + (255 - 2k) / 100; green 16 - 11 / 100 and blue 240 - 240 / 100
    // truncate toward zero.
    EXPECT_EQ(hm.ram32(RAM_SHIP_BLEND), 0x000210EEu);
    EXPECT_EQ(hm.ram32(RAM_SHIP_BLEND + 4 * 2), 0x000410EEu);
    EXPECT_EQ(hm.ram32(RAM_SHIP_BLEND + 4 * 30), 0x001F10EEu);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{31, RAM_SHIP_BLEND, 3 * 64 + 0x4004},
                                                       {31, RAM_SHIP_BLEND + 124, 4 * 64 + 0x4004},
                                                       {23, 0x0C83A8, 0x4504}}));
    EXPECT_EQ(hm.ram32(RAM_SHIP_BLEND + 124), 0x00808080u);

    // 50 frames on: level 51 for player 1.
    std::vector<uint32_t> ring_entries;
    for (int i = 0; i < 50; i++) {
        hm.put16(PAL_QUEUE_COUNT, 0);
        ASSERT_TRUE(run_obj(TRANSITION_STATE_BLEND_RUN, obj).done());
        ring_entries.push_back((pal_uploads(hm).back().source - 0x0C83A8) / 4);
    }
    EXPECT_EQ(hm.ram16(obj + 68), 51);
    EXPECT_EQ(hm.ram32(RAM_SHIP_BLEND + 4 * 3), uint32_t(3 + 51 * 249 / 100) << 16 | (0x10 - 5) << 8 | (0xF0 - 122));
    // The ring steps back half an entry a frame, from 0 to 22 and down.
    EXPECT_EQ(std::vector<uint32_t>(ring_entries.begin(), ring_entries.begin() + 5),
              (std::vector<uint32_t>{22, 22, 21, 21, 20}));
    EXPECT_EQ(ring_entries.back(), 21u);
    EXPECT_EQ(hm.ram16(obj + 34), 0x1480);

    // One frame aside with player 2's shield down: its level rises to 1,
    // toward its own targets. Then the record goes back as it was.
    {
        std::vector<uint8_t> kept;
        for (uint32_t i = 0; i < 108; i++) kept.push_back(hm.ram8(obj + i));
        p2.put<int16_t>(78, 0);
        put_player(hm, 1, p2);
        ASSERT_TRUE(run_obj(TRANSITION_STATE_BLEND_RUN, obj).done());
        EXPECT_EQ(hm.ram16(obj + 70), 1);
        EXPECT_EQ(hm.ram32(RAM_SHIP_BLEND + 124), 0x00817F81u);
        // Hidden or out of play, its level and colours are left as they are,
        // shield down or not.
        for (const auto& [lives, flags] : {std::pair{int16_t(1), PLAYER_HIDDEN}, std::pair{int16_t(-1), uint8_t(0)}}) {
            SCOPED_TRACE(lives);
            put_player(hm, 1, ship(lives, 1, 200, 90).player_flags(flags));
            hm.put_bytes(obj, kept);
            hm.put32(RAM_SHIP_BLEND + 124, 0x00112233);
            ASSERT_TRUE(run_obj(TRANSITION_STATE_BLEND_RUN, obj).done());
            EXPECT_EQ(hm.ram16(obj + 70), 0);
            EXPECT_EQ(hm.ram32(RAM_SHIP_BLEND + 124), 0x00112233u);
            EXPECT_EQ(hm.ram16(obj + 68), 52);
        }
        // A ring phase past 22 wraps down by 23, from the entry it reads.
        hm.put_bytes(obj, kept);
        hm.put16(obj + 34, 0x1800);
        hm.put16(PAL_QUEUE_COUNT, 0);
        ASSERT_TRUE(run_obj(TRANSITION_STATE_BLEND_RUN, obj).done());
        EXPECT_EQ(hm.ram16(obj + 34), 0x0080);
        EXPECT_EQ(pal_uploads(hm).back().source, 0x0C83A8u + 4 * 24);
        p2.put<int16_t>(78, 2);
        put_player(hm, 1, p2);
        hm.put_bytes(obj, kept);
    }

    // 349 frames in all; from frame 249 on the level falls.
    const Lifecycle rest = run_life(obj, 400);
    EXPECT_EQ(rest.end, LifecycleEnd::freed);
    EXPECT_EQ(rest.frames.size(), 349u - 51);
    EXPECT_EQ(rest.frames[249 - 51 - 1].after.get<uint16_t>(68), 100);
    EXPECT_EQ(rest.frames[249 - 51].after.get<uint16_t>(68), 99);
    EXPECT_EQ(rest.frames.back().after.get<uint16_t>(68), 0);
}

}  // namespace
