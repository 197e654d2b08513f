// The fly-by scene objects through their rows: the scripted slots of the
// scene, the craft's crossing and burst, the burst pieces and the timed flyer.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/obj_11967A.h"

#include <algorithm>
#include <utility>

#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/tasks.h"
#include "game/flow/fn_11A312.h"
#include "game/flow/obj_11A87E.h"
#include "game/objects/objects_rom.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/game/objects/group_rows.h"
#include "tests/support/game_views.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t SCENE = obj_addr(2, 7);
constexpr uint32_t SCENE_START = 0x11967A;
constexpr uint32_t FLYER = 0x119CAC;
constexpr uint32_t KIND_RECORDS = 0x1D3000;
constexpr uint32_t FRAMES = 0x1D0000;  // one-tile frame i at FRAMES + 16 i, tile 0x0500 + i
constexpr uint8_t ENEMIES_END = 0x20;

uint32_t frame(uint32_t i) { return FRAMES + 16 * i; }

class FlyBy : public EffectTest {
protected:
    FlyBy() {
        rom_sine(hm);
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x0500 + i));
        put_sound_commands(hm, {SOUND_BURST, SOUND_BURST + SOUND_ALT_SHIFT});
    }
    // Kind record k: {speed, y, colour, frame}.
    void kind(uint32_t k, int16_t speed, int8_t y, uint8_t colour, uint32_t f) {
        const uint32_t at = KIND_RECORDS + 16 * k;
        hm.poke_rom32(FLYBY_ROM_KIND_RECORDS + 4 * k, at);
        hm.poke_rom16(at, uint16_t(speed));
        hm.poke_rom8(at + 2, uint8_t(y));
        hm.poke_rom8(at + 3, colour);
        hm.poke_rom32(at + 4, f);
    }
    void script(std::initializer_list<std::pair<int16_t, uint16_t>> entries) {
        uint32_t at = FLYBY_ROM_SCENE_SCRIPT;
        for (const auto& [due, k] : entries) {
            hm.poke_rom16(at, uint16_t(due));
            hm.poke_rom16(at + 2, k);
            at += 4;
        }
    }
    uint32_t slot(uint32_t i) const { return hm.ram32(SCENE + 68 + 4 * i); }
    // The scene's running state as its start leaves it: script cursor, frame
    // counter 0, six free slots and the flip and zoom words 0.
    static GameObj scene_tick() {
        GameObj o = GameObj().handler(FLYBY_STATE_SCENE).pos_x(int32_t(FLYBY_ROM_SCENE_SCRIPT)).pos_y(0);
        for (uint32_t i = 0; i < 6; i++) o.put<uint32_t>(68 + 4 * i, 0);
        o.put<uint16_t>(28, 0);
        o.put<uint16_t>(30, 0);
        return o;
    }
    Lifecycle run_life(uint32_t obj, uint32_t frames) {
        return run_obj_lifecycle(
            hm, [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); }, obj,
            frames);
    }
    // The x and y words of sprite entry i.
    std::pair<int16_t, int16_t> drawn_at(uint32_t i) const {
        return {int16_t(hm.ram16(SPRITE_FIRST + 16 * i + 4)), int16_t(hm.ram16(SPRITE_FIRST + 16 * i + 6))};
    }
};

TEST_F(FlyBy, SceneStartSpawnsTheCraftAndLoadsThreePaletteLines) {
    put_obj(hm, 2, 7, GameObj().handler(SCENE_START).flip(3).zoom_y(4).script(0xFFFFFFFF).pos_y(0x12345678));
    hm.put32(SCENE + 88, 0xFFFFFFFF);
    ASSERT_TRUE(run_obj(SCENE_START, SCENE).done());
    const GameObj s = GameObj::at(hm, SCENE);
    EXPECT_EQ(s.handler(), FLYBY_STATE_SCENE);
    EXPECT_EQ(s.pos_x(), int32_t(FLYBY_ROM_SCENE_SCRIPT));
    EXPECT_EQ(s.pos_y(), 0);
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(slot(i), 0u);
    EXPECT_EQ(s.get<uint16_t>(28), 0);
    EXPECT_EQ(s.get<uint16_t>(30), 0);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).handler(), FLYBY_STATE_CRAFT);
    EXPECT_EQ(GameObj::at(hm, obj_addr(0, 0)).parent(), SCENE);
    EXPECT_EQ(pal_uploads(hm),
              (std::vector<PalUpload>{{32, 0x01BC80, 0x4580}, {32, 0x119874, 0x4080}, {32, 0x1198F4, 0x4100}}));
}

TEST_F(FlyBy, ScriptLaunchesSlotsThatAreDrawnBackLayerFirstAndMoveLeft) {
    kind(0, -0x4000, 20, 7, frame(0));   // 1 pixel a frame
    kind(1, -0x8000, -10, 0, frame(1));  // 2 pixels
    kind(3, -0x2000, 100, 9, frame(3));  // half a pixel
    kind(5, -0x4000, 0, 0, frame(5));
    script({{0, 1}, {0, 0x0103}, {2, 0}, {2, 5}, {-1, 0}});
    put_obj(hm, 2, 7, scene_tick());

    // Frame 0: both entries due; kind 3 is drawn before kind 1.
    ASSERT_TRUE(run_obj(FLYBY_STATE_SCENE, SCENE).done());
    EXPECT_EQ(slot(0), 0x90000000u | (0x1400000 - 0x20000));
    EXPECT_EQ(slot(1), 0xB0000000u | (0x1400000 - 0x8000));
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x0503, 0x0501}));
    EXPECT_EQ(drawn_at(0), std::make_pair(int16_t(320), int16_t(100)));
    EXPECT_EQ(drawn_at(1), std::make_pair(int16_t(320), int16_t(-10 & 0xFFF)));
    EXPECT_EQ(hm.ram8(SPRITE_FIRST + 9), 9);  // kind 3's colour
    EXPECT_EQ(hm.ram16(SCENE + 66), 0x8000) << "the speed word of the last slot drawn";
    EXPECT_EQ(hm.ram32(SCENE + 58), FLYBY_ROM_SCENE_SCRIPT + 8);

    // Frame 1: nothing due. Frame 2: a kind-0 slot and a kind-5 slot, never drawn or moved.
    for (int f = 1; f <= 2; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(FLYBY_STATE_SCENE, SCENE).done());
    }
    EXPECT_EQ(slot(2), 0x80000000u | (0x1400000 - 0x10000));
    EXPECT_EQ(slot(3), 0xD1400000u);
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x0503, 0x0501, 0x0500}));
    EXPECT_EQ(hm.ram16(SCENE + 62), 3);
    EXPECT_EQ(GameObj::at(hm, SCENE).handler(), FLYBY_STATE_SCENE);
}

TEST_F(FlyBy, SlotsLeaveJustPastTheLeftEdgeAndTheSceneEndsWithTheScript) {
    kind(0, -0x4000, 20, 7, frame(0));
    script({{-1, 0}});
    put_obj(hm, 2, 7, scene_tick());
    hm.put32(SCENE + 68 + 8, 0x80000000u | (uint32_t(-0x6FFFFF + 0x10000) & 0x0FFFFFFF));
    // Exactly -0x6FFFFF stays for one more frame.
    ASSERT_TRUE(run_obj(FLYBY_STATE_SCENE, SCENE).done());
    EXPECT_EQ(slot(2), 0x80000000u | (uint32_t(-0x6FFFFF) & 0x0FFFFFFF));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(FLYBY_STATE_SCENE, SCENE).done());
    EXPECT_EQ(slot(2), uint32_t(-0x6FFFFF) & 0x0FFFFFFF);  // x kept, no longer active
    EXPECT_FALSE(obj_is_free(hm, 2, 7));
    // No active slot and the script at its end: the scene frees itself undrawn.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(FLYBY_STATE_SCENE, SCENE).done());
    EXPECT_TRUE(obj_is_free(hm, 2, 7));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
}

TEST_F(FlyBy, FullSlotsDropEntriesAndAScriptWithoutEndDeclines) {
    kind(2, 0, 0, 0, frame(2));
    script({{0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {0, 2}, {1, 2}, {-1, 0}});
    put_obj(hm, 2, 7, scene_tick());
    ASSERT_TRUE(run_obj(FLYBY_STATE_SCENE, SCENE).done());
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(slot(i), 0xA1400000u);
    EXPECT_EQ(hm.ram32(SCENE + 58), FLYBY_ROM_SCENE_SCRIPT + 28);  // the seventh entry was taken and dropped

    rom_longs(hm, FLYBY_ROM_SCENE_SCRIPT, 6000, [](uint32_t) { return 0x00000002; });
    put_obj(hm, 2, 7, scene_tick());
    EXPECT_TRUE(declined_clean(run_obj(FLYBY_STATE_SCENE, SCENE)));
}

TEST_F(FlyBy, CraftWaitsCrossesBurstsAndLeaves) {
    constexpr uint32_t CRAFT_OBJ = obj_addr(0, 0);
    put_tile_frame(hm, 0x04F2BC, 0x0600);
    put_tile_frame(hm, 0x04F730, 0x0601);
    hm.put32(OBJ_RUN_BITS, 0x0000000A);
    hm.put32(RAM_PF2_VEL_X, 1);
    put_obj(hm, 0, 0, GameObj().handler(FLYBY_STATE_CRAFT).colour(3).hp(5));
    hm.put8(RAM_GAME_FLAGS, uint8_t(~ENEMIES_END));  // every flag but bit 5: it still waits
    Lifecycle life = run_life(CRAFT_OBJ, 20);
    EXPECT_EQ(life.end, LifecycleEnd::frame_cap);
    EXPECT_EQ(life.last_state, FLYBY_STATE_CRAFT_WAIT);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);  // hidden while it waits
    EXPECT_EQ(GameObj::at(hm, CRAFT_OBJ).colour(), 22);
    EXPECT_EQ(GameObj::at(hm, CRAFT_OBJ).hp(), 0);

    hm.put8(RAM_GAME_FLAGS, ENEMIES_END);
    const uint32_t seed = 0x2468ACE1;
    hm.put32(RAM_RNG_SEED, seed);
    life = run_life(CRAFT_OBJ, 1 + 150 + 364);
    std::vector<uint32_t> states = life.states();
    EXPECT_EQ(std::count(states.begin(), states.end(), FLYBY_STATE_CRAFT_ENTER), 150);
    EXPECT_EQ(std::count(states.begin(), states.end(), FLYBY_STATE_CRAFT_CROSS), 364);
    EXPECT_EQ(life.last_state, FLYBY_STATE_CRAFT_LEAVE);
    const RowResult& burst = life.frames.back().result;
    EXPECT_EQ(played(burst), (std::vector<uint8_t>{SOUND_BURST}));
    // 364 frames of drifting 1.0 left from 320.0, then the burst frame lifts it 24 pixels.
    const GameObj c = GameObj::at(hm, CRAFT_OBJ);
    EXPECT_EQ(c.x(), 0x1400000 - 364 * 0x10000);
    EXPECT_EQ(c.pixel_y(), -24 - 24);
    EXPECT_EQ(c.frame(), 0x04F730u);

    // Eighty pieces, alternating groups 5 and 9, three draws each.
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), [&] {
        uint32_t s = seed;
        for (int i = 0; i < 240; i++) s = step_main(s);
        return s;
    }());
    uint32_t s = seed;
    for (uint32_t n = 0; n < 80; n++) {
        const uint32_t a = n / 2;  // pieces of one kind fill their first group, then the next
        const uint32_t piece = obj_addr((n % 2 ? 9 : 5) + a / 32, a % 32);
        ASSERT_EQ(hm.ram32(piece), FLYBY_STATE_PIECE) << n;
        const std::vector<uint32_t> d = draws(s, 3);
        s = step_main(step_main(step_main(s)));
        const uint32_t param = hm.ram32(piece + 12);
        EXPECT_EQ(param >> 22, (uint32_t(c.pixel_x()) + 48 + (d[0] & 31)) & 0x3FF) << n;
        EXPECT_EQ((param >> 12) & 0x3FF, (uint32_t(c.pixel_y()) + 130 + (d[1] & 63)) & 0x3FF) << n;
        EXPECT_EQ((param >> 4) & 0xFF, (d[2] & 31) + (n % 2 ? 112 : 128)) << n;
        EXPECT_EQ(param & 15, 0xAu) << n;
        EXPECT_EQ(hm.ram32(piece + 8), CRAFT_OBJ);
    }

    // It leaves 20 pixels a frame and restores the palette lines past -159.
    hm.put16(PAL_QUEUE_COUNT, 0);
    life = run_life(CRAFT_OBJ, 100);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(life.frames.size(), size_t((c.pixel_x() + 159) / 20 + 1));
    EXPECT_EQ(pal_uploads(hm),
              (std::vector<PalUpload>{{32, 0x017200, 0x4580}, {32, 0x016900, 0x4080}, {32, 0x016980, 0x4100}}));
    // The frame that takes it to -160 is its last; -159 is still on screen.
    for (const auto& [from, freed] : {std::pair{int16_t(-139), false}, std::pair{int16_t(-140), true}}) {
        SCOPED_TRACE(from);
        put_obj(hm, 0, 0, GameObj().handler(FLYBY_STATE_CRAFT_LEAVE).frame(0x04F730).pixel_x(from));
        ASSERT_TRUE(run_obj(FLYBY_STATE_CRAFT_LEAVE, CRAFT_OBJ).done());
        EXPECT_EQ(obj_is_free(hm, 0, 0), freed);
    }

    // It drifts only while the long 0x40C22C is not 0, whichever of its words is set.
    for (const auto& [vel, moves] : {std::pair{0u, false}, std::pair{0x00010000u, true}, std::pair{1u, true}}) {
        SCOPED_TRACE(hex(vel));
        hm.put32(RAM_PF2_VEL_X, vel);
        put_obj(hm, 0, 0, GameObj().handler(FLYBY_STATE_CRAFT_CROSS).frame(0x04F2BC).timer(10).x(100 << 16));
        ASSERT_TRUE(run_obj(FLYBY_STATE_CRAFT_CROSS, CRAFT_OBJ).done());
        EXPECT_EQ(GameObj::at(hm, CRAFT_OBJ).x(), moves ? 99 << 16 : 100 << 16);
    }

    // The entry wait acts once its count, less 1, is 0 or negative.
    for (const auto& [timer, acts] :
         {std::pair<uint16_t, bool>{1, true}, {0, true}, {0x8001, true}, {2, false}, {0x8000, false}}) {
        SCOPED_TRACE(timer);
        put_obj(hm, 0, 0, GameObj().handler(FLYBY_STATE_CRAFT_ENTER).frame(0x04F2BC).timer(timer));
        ASSERT_TRUE(run_obj(FLYBY_STATE_CRAFT_ENTER, CRAFT_OBJ).done());
        EXPECT_EQ(GameObj::at(hm, CRAFT_OBJ).handler(), acts ? FLYBY_STATE_CRAFT_CROSS : FLYBY_STATE_CRAFT_ENTER);
        EXPECT_EQ(GameObj::at(hm, CRAFT_OBJ).timer(), acts ? 364 : uint16_t(timer - 1));
    }

    // With the alternative sound set on, the burst plays the sound 83 higher.
    hm.put8(RAM_SND_ALT, 1);
    pool_all_free(hm);
    put_obj(hm, 0, 0, GameObj().handler(FLYBY_STATE_CRAFT_CROSS).frame(0x04F2BC).timer(1));
    const RowResult alt = run_obj(FLYBY_STATE_CRAFT_CROSS, CRAFT_OBJ);
    ASSERT_TRUE(alt.done());
    EXPECT_EQ(played(alt), (std::vector<uint8_t>{SOUND_BURST + SOUND_ALT_SHIFT}));
}

TEST_F(FlyBy, PiecesTakeAVariantAndAddTheirVelocityToWhatTheRecordHeld) {
    constexpr uint32_t LIST = 0x1D4000;
    for (uint32_t v = 0; v < 4; v++) {
        hm.poke_rom16(FLYBY_ROM_PIECE_VARIANTS + 8 * v, uint16_t(10 + v));
        hm.poke_rom16(FLYBY_ROM_PIECE_VARIANTS + 8 * v + 2, uint16_t(6 * v));
        hm.poke_rom32(FLYBY_ROM_PIECE_VARIANTS + 8 * v + 4, LIST + 0x40 * v);
    }
    const uint32_t seed = seed_where(2, [](const auto& d) { return (d[0] & 3) == 2 && (d[1] & 3) == 3; });
    hm.put32(RAM_RNG_SEED, seed);
    const uint32_t piece = obj_addr(5, 0);
    // x -5, y -200, angle 0x90, bits 0-3 carried along.
    const uint32_t param = uint32_t(-5) << 22 | (uint32_t(-200) & 0x3FF) << 12 | 0x90 << 4 | 0xA;
    // The velocity a recycled record still holds: x 0x1000, y 0.
    put_obj(hm, 5, 0, GameObj().handler(FLYBY_STATE_PIECE).param(param).box_left(0x0000).box_right(0x1000).hp(3).box_top(0).box_bottom(0));
    ASSERT_TRUE(run_obj(FLYBY_STATE_PIECE, piece).done());
    const GameObj p = GameObj::at(hm, piece);
    EXPECT_EQ(p.pixel_x(), -5);
    EXPECT_EQ(p.pixel_y(), -200);
    EXPECT_EQ(p.angle(), 0x90);
    EXPECT_EQ(p.speed(), 12 + 3);
    EXPECT_EQ(p.get<uint16_t>(58), 12);
    EXPECT_EQ(p.param(), LIST + 0x80);
    EXPECT_EQ(p.get<int32_t>(44), 0x1000 + 15 * sin_entry(0x90 + 64));
    EXPECT_EQ(p.get<int32_t>(48), 15 * sin_entry(0x90));
    EXPECT_EQ(p.hp(), 0);
    EXPECT_EQ(p.handler(), FLYBY_STATE_PIECE_FLY);
}

TEST_F(FlyBy, PiecesFallAndEndOutsideTheBounds) {
    constexpr uint32_t LIST = 0x1D4000;
    hm.poke_rom16(ROM_PLAY_AREA, uint16_t(-32));
    hm.poke_rom16(ROM_PLAY_AREA + 2, 320);
    hm.poke_rom16(ROM_PLAY_AREA + 4, uint16_t(-16));
    hm.poke_rom16(ROM_PLAY_AREA + 6, 240);
    put_anim_list(hm, LIST, {{2, frame(4)}, {2, frame(5)}, {-1, 0}});
    struct Case {
        int16_t x, y;
        bool stays;
    };
    // The position after this frame's move of (+1, +2) is tested, ends included.
    const Case cases[] = {{-33, 0, true}, {-34, 0, false}, {319, 0, true}, {320, 0, false},
                          {0, -18, true}, {0, -19, false}, {0, 238, true}, {0, 239, false}};
    const uint32_t piece = obj_addr(5, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        // The animation fields as the piece's start leaves them.
        put_obj(hm, 5, 0,
                GameObj().handler(FLYBY_STATE_PIECE_FLY).param(LIST).speed(3).pixel_x(k.x).pixel_y(k.y).anim_list(0).anim_timer(0));
        hm.put32(piece + 44, 0x00010000);
        hm.put32(piece + 48, 0x00020000);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(FLYBY_STATE_PIECE_FLY, piece).done());
        const GameObj p = GameObj::at(hm, piece);
        EXPECT_EQ(p.pixel_x(), k.x + 1);
        EXPECT_EQ(p.pixel_y(), k.y + 2);
        EXPECT_EQ(p.get<int32_t>(48), 0x00020000 + 128 * 3);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x0504}));
        EXPECT_EQ(obj_is_free(hm, 5, 0), !k.stays);
    }
}

TEST_F(FlyBy, TimedFlyerWaitsForTheTimelineDriftsAndLeaves) {
    put_anim_list(hm, FLYBY_ROM_FLYER_DRIFT_LIST, {{3, frame(6)}, {-1, 0}});
    put_anim_list(hm, FLYBY_ROM_FLYER_OUT_LIST, {{3, frame(7)}, {-1, 0}});
    hm.put16(tq_test::RAM_LINE_OFFSET, 0x30);
    const uint32_t obj = obj_addr(1, 0);
    put_obj(hm, 1, 0, GameObj().handler(FLYER).hp(4));
    hm.put32(RAM_TIMELINE_POS, 4799 << 16 | 0xFFFF);
    Lifecycle life = run_life(obj, 10);
    EXPECT_EQ(life.last_state, FLYBY_STATE_FLYER_WAIT);
    EXPECT_EQ(GameObj::at(hm, obj).hp(), 0);

    hm.put32(RAM_TIMELINE_POS, 4800 << 16);
    life = run_life(obj, 1);
    EXPECT_EQ(life.last_state, FLYBY_STATE_FLYER_DRIFT);
    EXPECT_EQ(line_words(hm, HW_LINE_SPRITE_PRIO, 0, 232), std::vector<uint16_t>(232, 0x7CCC));
    EXPECT_EQ(hm.ram16(HW_LINE_SPRITE_PRIO + 0x30 + 2 * 232), 0);
    EXPECT_TRUE(writes_only(life.frames[0].result, {{obj, obj + 107}, {0x627630, 0x627630 + 2 * 232 - 1}}));

    // The timer stands while the enemies are not told to end, whatever other flags are set.
    hm.put8(RAM_GAME_FLAGS, uint8_t(~ENEMIES_END));
    life = run_life(obj, 50);
    EXPECT_EQ(life.last_state, FLYBY_STATE_FLYER_DRIFT);
    EXPECT_EQ(GameObj::at(hm, obj).timer(), 120);
    EXPECT_EQ(GameObj::at(hm, obj).x(), -42 * 0x10000 + 50 * 4096);
    EXPECT_EQ(GameObj::at(hm, obj).y(), HW_PF1) << "it flies level";
    hm.put8(RAM_GAME_FLAGS, ENEMIES_END);
    life = run_life(obj, 120);
    EXPECT_EQ(life.last_state, FLYBY_STATE_FLYER_OUT);
    EXPECT_EQ(life.frames[118].state, FLYBY_STATE_FLYER_DRIFT);

    // Out past x = 320 with the speed growing by 512 a frame.
    life = run_life(obj, 400);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    int32_t x = -42 * 0x10000 + 170 * 4096, v = 4096;
    size_t frames = 0;
    do {
        x += v;
        v += 512;
        frames++;
    } while ((x >> 16) < 320);
    EXPECT_EQ(life.frames.size(), frames);
    EXPECT_EQ(tiles_from(SPRITE_FIRST).back(), 0x0507);

    // A frame too large to draw, or an animation list it cannot step, leaves the frame to the game.
    constexpr uint32_t HUGE_FRAME = 0x1D0F00;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    for (uint32_t state : {FLYBY_STATE_FLYER_DRIFT, FLYBY_STATE_FLYER_OUT})
        for (bool endless : {false, true}) {
            SCOPED_TRACE(hex(state) + (endless ? " endless list" : " huge frame"));
            const uint32_t list = state == FLYBY_STATE_FLYER_DRIFT ? FLYBY_ROM_FLYER_DRIFT_LIST : FLYBY_ROM_FLYER_OUT_LIST;
            if (endless)
                put_anim_list(hm, list, {{-1, 0}});
            else
                put_anim_list(hm, list, {{3, HUGE_FRAME}, {-1, 0}});
            put_obj(hm, 1, 0, GameObj().handler(state).x(0).frame(frame(6)).anim_list(0).anim_timer(0));
            EXPECT_TRUE(call_obj_row(state, obj).declined());
        }
    put_anim_list(hm, FLYBY_ROM_FLYER_DRIFT_LIST, {{3, frame(6)}, {-1, 0}});
    put_anim_list(hm, FLYBY_ROM_FLYER_OUT_LIST, {{3, frame(7)}, {-1, 0}});

    // It goes on the frame its whole pixel reaches 320, not a frame later.
    for (const auto& [from, freed] : {std::pair{int32_t(319 << 16), true}, std::pair{int32_t(319 << 16) - 1, false}}) {
        SCOPED_TRACE(from);
        put_obj(hm, 1, 0, GameObj().handler(FLYBY_STATE_FLYER_OUT).x(from).anim_list(0).anim_timer(0));
        hm.put32(obj + 12, 0x10000);  // the speed, 16.16
        life = run_life(obj, 1);
        EXPECT_EQ(life.end == LifecycleEnd::freed, freed);
    }
}

}  // namespace

// ---- rows in the program's table ---------------------------------------------------------

namespace {

TEST(PresentationRows, TheFlyByCarrierAndTitleGroupsAreInTheProgramTable) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_obj_11967A, 6, false));
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_fn_11A312, 6, true));
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_obj_11A87E, 6, false));
    EXPECT_EQ(tq_rows_obj_11967A.row_count + tq_rows_fn_11A312.row_count + tq_rows_obj_11A87E.row_count, 13u + 5 + 9);
}

}  // namespace
