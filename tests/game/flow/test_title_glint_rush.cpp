// The title glint, the screen rush sequence and the puff burst through their
// rows, frame by frame.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/obj_11A87E.h"

#include <algorithm>

#include "game/core/obj_init.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/flow/seg_0B8404.h"
#include "game/objects/objects_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_views.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t RUSH1 = 0x11AA5E;
constexpr uint32_t PUFFS = 0x11AD46;
constexpr uint32_t PUFF_FRAME = 0x02A108;
constexpr uint32_t OBJ = obj_addr(11, 0);

class TitleFx : public EffectTest {
protected:
    TitleFx() {
        put_tile_frame(hm, TITLE_FX_GLINT_FIXED_FRAME, 0x0900);
        put_tile_frame(hm, 0x1D0000, 0x0901);
        put_tile_frame(hm, 0x1D0010, 0x0902);
        put_tile_frame(hm, PUFF_FRAME, 0x0903);
        put_anim_list(hm, TITLE_FX_ROM_GLINT_LIST, {{1, 0x1D0000}, {1, 0x1D0010}, {-1, 0}});
        put_sound_commands(hm, {SOUND_RUSH, SOUND_RUSH + SOUND_ALT_SHIFT});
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
    // One frame with the list emptied first; the sprites it drew.
    std::vector<uint16_t> frame(uint32_t row) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        EXPECT_TRUE(run_obj(row, OBJ).done());
        return tiles_from(SPRITE_FIRST);
    }
};

TEST_F(TitleFx, GlintSweepsAfterTwoHundredFramesAndRampsAtTheEndOfEachSweep) {
    // The ramp's two colour blocks differ in every channel and colour.
    constexpr uint32_t RAMP_FROM = 0x00198E;
    const auto from_colour = [](uint32_t i) { return 0x00102030 + 0x010203 * i; };
    const auto to_colour = [](uint32_t i) { return 0x00F0C080 - 0x030201 * i; };
    for (uint32_t i = 0; i < 16; i++) {
        hm.poke_rom32(RAMP_FROM + 4 * i, from_colour(i));
        hm.poke_rom32(TITLE_FX_GLINT_RAMP_TO + 4 * i, to_colour(i));
    }
    put_obj(hm, 11, 0, GameObj().handler(TITLE_STATE_GLINT).colour(3).hp(7).anim_timer(9));
    hm.put16(OBJ + 64, 0x4567);
    ASSERT_TRUE(run_obj(TITLE_STATE_GLINT, OBJ).done());
    GameObj g = GameObj::at(hm, OBJ);
    EXPECT_EQ(hm.ram16(OBJ + 64), 0x4567) << "the animation timer is cleared as a word";
    EXPECT_EQ(g.handler(), TITLE_FX_STATE_GLINT);
    EXPECT_EQ(g.get<int32_t>(48), -8 << 16);
    EXPECT_EQ(g.get<int32_t>(44), 0);
    EXPECT_EQ(g.anim_timer(), 0);
    EXPECT_EQ(g.hp(), 0);

    for (int cycle = 0; cycle < 2; cycle++) {
        SCOPED_TRACE(cycle);
        for (int f = 0; f < 200; f++) {
            ASSERT_EQ(frame(TITLE_FX_STATE_GLINT), (std::vector<uint16_t>{0x0900})) << f;
            EXPECT_EQ(drawn_at(0), std::make_pair(int16_t(190), int16_t(190)));
        }
        for (int f = 0; f < 117; f++) {
            const std::vector<uint16_t> tiles = frame(TITLE_FX_STATE_GLINT);
            ASSERT_EQ(tiles.size(), 2u) << f;
            EXPECT_EQ(tiles[1], f % 2 ? 0x0902 : 0x0901) << f;
            EXPECT_EQ(drawn_at(1), std::make_pair(int16_t(190 + f), int16_t(182)));
            EXPECT_EQ(hm.ram8(SPRITE_FIRST + 16 + 9), 58);  // the glint's colour
            EXPECT_EQ(hm.ram8(SPRITE_FIRST + 9), 0x05);     // the fixed sprite keeps its own
            EXPECT_EQ(ramp_slots(hm).size(), f == 116 ? size_t(cycle + 1) : size_t(cycle)) << f;
        }
        g = GameObj::at(hm, OBJ);
        EXPECT_EQ(g.timer(), 0);
        EXPECT_EQ(g.get<int32_t>(44), 0);
        EXPECT_EQ(g.get<int32_t>(48), -8 << 16);
        EXPECT_EQ(hm.ram16(OBJ + 58), 0) << "the animation offset word rewound";
    }
    EXPECT_EQ(ramp_slots(hm)[1], (RampSlot{1, 16, 30, 0x4EC0}));
    for (uint32_t i : {0u, 15u}) {
        const auto channel = [](uint32_t colour, int shift) { return int32_t(colour >> shift & 0xFF); };
        const uint32_t a = from_colour(i), b = to_colour(i);
        EXPECT_EQ(
            ramp_colour(hm, 1, i),
            (RampColour{uint16_t(channel(a, 16) << 8), uint16_t(channel(a, 8) << 8),
                        uint16_t(channel(a, 0) << 8), int16_t((channel(b, 16) - channel(a, 16)) * 256 / 30),
                        int16_t((channel(b, 8) - channel(a, 8)) * 256 / 30),
                        int16_t((channel(b, 0) - channel(a, 0)) * 256 / 30)}))
            << i;
    }

    // With every ramp slot busy the sweep restarts without one. The sweep
    // ends here on the list's second step, so the restart has an animation
    // cursor to rewind.
    for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 1);
    put_obj(hm, 11, 0, GameObj().handler(TITLE_FX_STATE_GLINT).timer(300));
    hm.put32(OBJ + 44, 116 << 16);
    hm.put32(OBJ + 48, -8 << 16);
    hm.put16(OBJ + 58, 6);
    const RowResult r = call_obj_row(TITLE_FX_STATE_GLINT, OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(GameObj::at(hm, OBJ).timer(), 0);
    EXPECT_EQ(hm.ram16(OBJ + 58), 0);
    EXPECT_EQ(GameObj::at(hm, OBJ).anim_timer(), 0);
    EXPECT_EQ(GameObj::at(hm, OBJ).frame(), 0x1D0010u) << "the sweep's last frame drew the second step";
    EXPECT_FALSE(r.changed(PAL_RAMPS + 1));

    // The counter and the sweep's whole word are taken signed: a counter of
    // 0x8000 has not reached the sweep, an offset of 0x8000 has not ended it.
    struct Case {
        uint16_t timer;
        uint32_t dx;
        size_t sprites;
    };
    const Case cases[] = {{0x8000, 0, 1}, {0x7FFF, 0, 2}, {250, 0x80000000, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        put_obj(hm, 11, 0, GameObj().handler(TITLE_FX_STATE_GLINT).timer(k.timer).anim_timer(0));
        hm.put16(OBJ + 58, 0);
        hm.put32(OBJ + 44, k.dx);
        hm.put32(OBJ + 48, -8 << 16);
        EXPECT_EQ(frame(TITLE_FX_STATE_GLINT).size(), k.sprites);
        EXPECT_EQ(GameObj::at(hm, OBJ).timer(), uint16_t(k.timer + 1));
        EXPECT_EQ(hm.ram32(OBJ + 44), k.dx + (k.sprites == 2 ? 0x10000 : 0));
    }
}

TEST_F(TitleFx, RushTakesTheSteeringAwayRushesTheSpritesAndRestoresEverything) {
    hm.put16(tq_test::RAM_LINE_OFFSET, 0x30);  // a flipped screen
    for (uint32_t i = 0; i < 0x200; i += 2) {
        hm.put16(HW_LINE_MODES + i, 0x1234);
        hm.put16(HW_LINE_BLEND + i, 0x1234);
        hm.put16(HW_LINE_SPRITE_CTRL + i, 0x4321);
    }
    hm.put8(RAM_PLAYER_FLAGS, 0x91);
    hm.put8(RAM_SYS_FLAGS, 0x40);
    hm.put16(RAM_SPRITE_CTRL, 0x0101);
    hm.put32(RAM_SPRITE_SCROLL, 0);
    hm.put32(RAM_SHAKE, 0);
    put_obj(hm, 11, 0, GameObj().handler(RUSH1).timer(3));
    const Lifecycle life = run_life(OBJ, 300);
    ASSERT_EQ(life.end, LifecycleEnd::freed);
    std::vector<std::pair<uint32_t, size_t>> runs;
    for (uint32_t s : life.states()) {
        if (runs.empty() || runs.back().first != s) runs.push_back({s, 0});
        runs.back().second++;
    }
    EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, size_t>>{
                        {RUSH1, 3}, {TITLE_FX_STATE_RUSH_2, 32}, {TITLE_FX_STATE_RUSH_3, 32}, {TITLE_FX_STATE_RUSH_4, 16}, {TITLE_FX_STATE_RUSH, 80}, {TITLE_FX_STATE_RUSH_END, 4}}));

    auto after = [&](size_t f, uint32_t addr) -> int {
        for (const RamChange& c : life.frames[f].result.ram)
            if (c.addr == addr) return c.after;
        return -1;
    };
    // Step 1: steering flags, the sound, blend words at the unflipped place.
    EXPECT_EQ(after(2, RAM_PLAYER_FLAGS), 0x83);
    EXPECT_EQ(after(2, OBJ + 52), 0x91) << "the flags as they were, kept in +52";
    EXPECT_EQ(after(2, OBJ + 51), -1);
    EXPECT_EQ(after(2, OBJ + 53), -1);
    EXPECT_EQ(played(life.frames[2].result), (std::vector<uint8_t>{SOUND_RUSH}));
    EXPECT_EQ(after(2 + 32, RAM_PLAYER_FLAGS), 0x87);
    EXPECT_EQ(after(2 + 64, RAM_PLAYER_FLAGS), 0x8F);
    EXPECT_TRUE(writes_only(life.frames[2].result, {{OBJ, OBJ + 107}, {RAM_PLAYER_FLAGS, RAM_PLAYER_FLAGS}, {HW_LINE_BLEND, 0x6263CF}, {RAM_SND_CHANNELS, RAM_SND_MSG + 15}}));
    EXPECT_EQ(hm.ram16(HW_LINE_BLEND), 0xFFF1);
    EXPECT_EQ(hm.ram16(0x6263CE), 0xFFF1);
    EXPECT_EQ(hm.ram16(0x6263D0), 0x1234);

    // The rush: bit 5 of the system flags from its 33rd frame to its end, the
    // sprite layer pushed left by the growing speed.
    const size_t rush = 3 + 32 + 32 + 16;
    EXPECT_EQ(after(rush + 31, RAM_SYS_FLAGS), -1);
    EXPECT_EQ(after(rush + 32, RAM_SYS_FLAGS), 0x60);
    EXPECT_EQ(after(rush + 79, RAM_SYS_FLAGS), 0x40);

    // Everything put back, and the words the steps 4 and 6 changed at the offset.
    EXPECT_EQ(hm.ram8(RAM_PLAYER_FLAGS), 0x91);
    EXPECT_EQ(hm.ram8(RAM_SYS_FLAGS), 0x40);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_SCROLL), 0u);
    EXPECT_EQ(hm.ram32(RAM_SHAKE), 0u);
    EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), 0x0100);  // the end clears bit 0 with bits 1 and 4
    EXPECT_EQ(line_words(hm, HW_LINE_MODES, 0, 232), std::vector<uint16_t>(232, (0x1234 & 0xFFAA) | 0x55));
    EXPECT_EQ(line_words(hm, HW_LINE_SPRITE_CTRL, 0, 232), std::vector<uint16_t>(232, 0x0321));
    EXPECT_EQ(hm.ram16(HW_LINE_MODES), 0x1234);  // below the offset
    EXPECT_EQ(hm.ram16(0x62602E), 0x1234);
}

TEST_F(TitleFx, RushStepFourMarksTheLinesAndTheSpriteControl) {
    hm.put16(tq_test::RAM_LINE_OFFSET, 0);
    hm.put16(HW_LINE_MODES, 0x00FF);
    hm.put16(HW_LINE_SPRITE_CTRL, 0x0ABC);
    hm.put16(RAM_SPRITE_CTRL, 0x0100);
    put_obj(hm, 11, 0, GameObj().handler(TITLE_FX_STATE_RUSH_4).timer(1).x(0x12345678));
    ASSERT_TRUE(run_obj(TITLE_FX_STATE_RUSH_4, OBJ).done());
    EXPECT_EQ(hm.ram16(HW_LINE_MODES), 0x00AA);
    EXPECT_EQ(hm.ram16(HW_LINE_SPRITE_CTRL), 0xFABC);
    EXPECT_EQ(hm.ram16(RAM_SPRITE_CTRL), 0x0112);
    EXPECT_EQ(GameObj::at(hm, OBJ).x(), 0);
    EXPECT_EQ(GameObj::at(hm, OBJ).timer(), 80);

    // Three frames of the rush: the shake takes the speed, the sprite scroll
    // loses the speed grown by 0x2000.
    hm.put32(RAM_SHAKE, 0x10000);
    hm.put32(RAM_SPRITE_SCROLL, 0);
    for (int f = 0; f < 3; f++) ASSERT_TRUE(run_obj(TITLE_FX_STATE_RUSH, OBJ).done());
    EXPECT_EQ(hm.ram32(RAM_SHAKE), 0x10000u + 0x2000 + 0x4000);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_SCROLL), uint32_t(-(0x2000 + 0x4000 + 0x6000)));
    EXPECT_EQ(GameObj::at(hm, OBJ).x(), 0x6000);
    EXPECT_EQ(GameObj::at(hm, OBJ).timer(), 77);

    hm.put8(RAM_SND_ALT, 1);
    put_obj(hm, 11, 0, GameObj().handler(RUSH1).timer(1));
    EXPECT_EQ(played(call_obj_row(RUSH1, OBJ)), (std::vector<uint8_t>{SOUND_RUSH + SOUND_ALT_SHIFT}));
}

// A source up and left of the screen's corner as well: the puffs' x and y
// come back out of their slot bits with their signs.
TEST_F(TitleFx, PuffBurstEmitsEveryOtherFrameAndPlaysEachPuffForEightFrames) {
    for (const auto& [sx, sy] :
         {std::pair<int16_t, int16_t>{100, 80}, std::pair<int16_t, int16_t>{-40, -30}}) {
        SCOPED_TRACE(sx);
        const uint32_t source = obj_addr(3, 3);
        put_obj(hm, 3, 3, GameObj().x(uint32_t(sx) << 16).y(uint32_t(sy) << 16));
        const uint32_t seed = 0x13579BDF;
        hm.put32(RAM_RNG_SEED, seed);
        // As its spawner leaves it: frame counter 0 and eight empty puff slots.
        GameObj burst = GameObj().handler(PUFFS).param(source).timer(0);
        for (uint32_t i = 0; i < 8; i++) burst.put<uint32_t>(68 + 4 * i, 0);
        put_obj(hm, 11, 0, burst);
        std::vector<std::vector<uint16_t>> zooms;  // zoom words drawn per frame
        std::vector<std::pair<int16_t, int16_t>> first_puff;
        std::pair<int16_t, int16_t> first_words;  // the record's x and y words after frame 0
        for (int f = 0; f < 60 && !obj_is_free(hm, 11, 0); f++) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(run_obj(PUFFS, OBJ).done());
            std::vector<uint16_t> z;
            for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += 16)
                z.push_back(hm.ram16(a + 2));
            zooms.push_back(z);
            if (f < 8) first_puff.push_back(drawn_at(0));
            if (f == 0)
                first_words = {GameObj::at(hm, OBJ).get<int16_t>(20), GameObj::at(hm, OBJ).get<int16_t>(24)};
        }
        ASSERT_EQ(zooms.size(), 51u);
        EXPECT_EQ(zooms[0], (std::vector<uint16_t>{0x0000}));
        EXPECT_EQ(zooms[1], (std::vector<uint16_t>{0x2020}));
        EXPECT_EQ(zooms[2], (std::vector<uint16_t>{0x4040, 0x0000}));
        EXPECT_EQ(zooms[7], (std::vector<uint16_t>{0xE0E0, 0xA0A0, 0x6060, 0x2020}));
        EXPECT_EQ(zooms[8],
                  (std::vector<uint16_t>{0x0000, 0xC0C0, 0x8080, 0x4040}));  // slot 0 freed and reused
        EXPECT_EQ(zooms[38].size(), 4u);
        EXPECT_EQ(zooms[39].size(), 4u);
        EXPECT_EQ(zooms[45], (std::vector<uint16_t>{0xE0E0}));  // the last puff, from frame 38
        EXPECT_TRUE(zooms[46].empty());
        // Twenty puffs, two draws each.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), [&] {
            uint32_t s = seed;
            for (int i = 0; i < 40; i++) s = step_main(s);
            return s;
        }());
        // The first puff starts at the source plus the draws and drifts 5 left and 1 down.
        // The sprite list keeps 12 bits of each.
        const std::vector<uint32_t> d = draws(seed, 2);
        const int16_t x0 = int16_t(sx + (d[0] & 31) - 20), y0 = int16_t(sy + (d[1] & 15));
        EXPECT_EQ(first_words, std::make_pair(x0, y0));
        for (int f = 0; f < 8; f++)
            EXPECT_EQ(first_puff[size_t(f)],
                      std::make_pair(int16_t((x0 - 5 * f) & 0x0FFF), int16_t((y0 + f) & 0x0FFF)))
                << f;
    }
}

TEST_F(TitleFx, PuffBurstWithEveryPuffBusyDrawsNoNewOne) {
    put_obj(hm, 11, 0, GameObj().handler(PUFFS).param(obj_addr(3, 3)));
    for (uint32_t i = 0; i < 8; i++) hm.put32(OBJ + 68 + 4 * i, 0x00000001);  // zoom 0 at (0, 0)
    hm.put32(RAM_RNG_SEED, 0x1234);
    ASSERT_EQ(frame(PUFFS).size(), 8u);
    EXPECT_EQ(hm.ram32(RAM_RNG_SEED), 0x1234u);
    EXPECT_EQ(hm.ram32(OBJ + 68), uint32_t(-5) << 22 | 1 << 13 | 32 << 5 | 1);
    EXPECT_EQ(GameObj::at(hm, OBJ).zoom_x(), 32);  // raised again after the draw
    EXPECT_EQ(GameObj::at(hm, OBJ).zoom_y(), 0);
}

}  // namespace
