// The cinematic zoom sprites through their rows: the zoom anchor of each
// family, the movers' records, the craft's path script and burst table, the
// burst children and the steered flyer.
#include "game/core/sounds.h"
#include "game/flow/obj_0BB5C2.h"

#include <map>

#include "game/core/obj_init.h"
#include "game/core/sound_cmd.h"
#include "tests/game/flow/cinematic_fixture.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t OBJ = obj_addr(10, 3);
constexpr uint32_t FRAME_A = 0x1D0000, FRAME_B = 0x1D0010;

class CinematicSprites : public CinematicSpriteTest {
protected:
    CinematicSprites() : CinematicSpriteTest(OBJ) {
        put_tile_frame(hm, FRAME_A, 0x0A01);
        put_tile_frame(hm, FRAME_B, 0x0A02);
        put_tile_frame(hm, 0x03B654, 0x0A03);
        for (uint32_t list : {0x0BCB6Eu, 0x0BCDF4u, 0x0BCF92u, 0x0BCFACu, 0x0BC61Cu, 0x1D1000u})
            put_anim_list(hm, list, {{1, FRAME_A}, {1, FRAME_B}, {-1, 0}});
        put_sound_commands(hm, {SOUND_BANG, SOUND_FIRING, SOUND_BEAM_LOOP, SOUND_GROW,
                                SOUND_BANG + SOUND_ALT_SHIFT, SOUND_FIRING + SOUND_ALT_SHIFT,
                                SOUND_BEAM_LOOP + SOUND_ALT_SHIFT, SOUND_GROW + SOUND_ALT_SHIFT});
    }
    // Spawned records of groups 0 and 7 by state.
    std::map<uint32_t, std::vector<uint32_t>> spawned() const {
        std::map<uint32_t, std::vector<uint32_t>> out;
        for (uint32_t g : {0u, 7u, 8u})
            for (uint32_t s = 0; s < 32; s++)
                if (!obj_is_free(hm, g, s)) out[GameObj::at(hm, obj_addr(g, s)).handler()].push_back(GameObj::at(hm, obj_addr(g, s)).param());
        return out;
    }
};

TEST_F(CinematicSprites, MoversStartFromTheirRecordsAndShrinkAboutTheirAnchor) {
    const uint32_t starts[] = {0x0BB84C, 0x0BB856, 0x0BB860, 0x0BB86A, 0x0BB874};
    for (uint32_t i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const uint32_t rec = 0x0BB87E + 28 * i;
        hm.poke_rom32(rec, 0x1D1000);
        hm.poke_rom32(rec + 4, (40 + i) << 16);
        hm.poke_rom32(rec + 8, (50 + i) << 16);
        hm.poke_rom32(rec + 12, 0x10000 * (i + 1));
        hm.poke_rom32(rec + 16, 0x8000);
        hm.poke_rom16(rec + 20, uint16_t(8 + 2 * i));  // half-size width basis
        hm.poke_rom16(rec + 22, 6);
        hm.poke_rom_bytes(rec + 24, {uint8_t(3 + i), 2});
        hm.poke_rom16(rec + 26, uint16_t(i));  // zoom period
        put_obj(hm, 10, 3, GameObj().handler(starts[i]).zoom_x(0x77).hp(5));
        ASSERT_EQ(frame(starts[i]), 0u);
        GameObj o = GameObj::at(hm, OBJ);
        EXPECT_EQ(o.handler(), 0x0BB952u);
        EXPECT_EQ(o.param(), 0x1D1000u);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.get<int32_t>(68), int32_t((40 + i) << 16));
        EXPECT_EQ(o.get<int32_t>(76), int32_t(0x10000 * (i + 1)));
        EXPECT_EQ(o.get<uint16_t>(84), 8 + 2 * i);
        EXPECT_EQ(o.zoom_x(), 3 + i);
        EXPECT_EQ(o.zoom_y(), 2);
        EXPECT_EQ(o.get<uint16_t>(88), i);
        EXPECT_EQ(o.get<uint16_t>(92), i);
        EXPECT_EQ(o.get<uint16_t>(96), 179);
    }
    // The last mover, period 4: its zoom steps on the fifth frame; the anchor
    // moves after the draw.
    ASSERT_EQ(frame(0x0BB952), 1u);
    // Width basis 16 and height basis 6, halved: 8 x 256 per x zoom step, 3 x 256 per y step.
    EXPECT_EQ(GameObj::at(hm, OBJ).x(), (44 << 16) + 7 * 8 * 256);
    EXPECT_EQ(GameObj::at(hm, OBJ).y(), (54 << 16) + 2 * 3 * 256);
    for (int f = 0; f < 4; f++) frame(0x0BB952);
    EXPECT_EQ(GameObj::at(hm, OBJ).zoom_x(), 6);
    EXPECT_EQ(GameObj::at(hm, OBJ).zoom_y(), 1);
    EXPECT_EQ(GameObj::at(hm, OBJ).get<int32_t>(68), int32_t((44 << 16) + 5 * 0x50000));
    EXPECT_EQ(GameObj::at(hm, OBJ).get<int32_t>(72), int32_t((54 << 16) + 5 * 0x8000));

    // Period 0 steps every frame until the zoom is 0; then the counter stays.
    GameObj mover = GameObj().handler(0x0BB952).param(0x1D1000).zoom_x(2).zoom_y(9).anim_list(0).anim_timer(0);
    mover.put<uint16_t>(88, 0);
    mover.put<uint16_t>(92, 0);
    put_obj(hm, 10, 3, mover);
    hm.put16(OBJ + 96, 2);
    const Lifecycle life = run_life(10);
    ASSERT_EQ(life.end, LifecycleEnd::freed);
    ASSERT_EQ(life.frames.size(), 3u);
    EXPECT_EQ(life.frames[0].after.zoom_x(), 1);
    EXPECT_EQ(life.frames[1].after.zoom_x(), 0);
    EXPECT_EQ(life.frames[1].after.zoom_y(), 7);
    EXPECT_EQ(life.frames[2].after.get<uint16_t>(92), 0);
}

TEST_F(CinematicSprites, RecedingSpriteSinksSpeedsUpAndIsFreedPastTheLeftEdge) {
    struct Case {
        const char* what;
        uint8_t zx, zy;
        int32_t wx;        // anchor x before the frame; the velocity 0x12345 is taken off first
        bool freed;
    };
    const Case cases[] = {
        {"zooms shrink by one each", 3, 5, 100 << 16, false},
        {"x zoom 0 leaves both", 0, 5, 100 << 16, false},
        {"corner at pixel -160 stays", 0, 0, int32_t(uint32_t(-160) << 16) + 0x12345 + 0xFFFF, false},
        {"corner at pixel -161 is freed", 0, 0, int32_t(uint32_t(-160) << 16) + 0x12345 - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_obj(hm, 10, 3, GameObj().handler(0x0BB5C2).zoom_x(c.zx).zoom_y(c.zy).anim_list(0).anim_timer(0));
        hm.put32(OBJ + 68, uint32_t(c.wx));
        hm.put32(OBJ + 72, 50 << 16);
        hm.put32(OBJ + 76, 0x12345);
        hm.put32(OBJ + 80, 0x00070000);
        hm.put32(OBJ + 96, 0x1D1000);
        ASSERT_EQ(frame(0x0BB5C2), 1u);
        EXPECT_EQ(obj_is_free(hm, 10, 3), c.freed);
        if (c.freed) continue;
        const GameObj o = GameObj::at(hm, OBJ);
        const uint8_t zx = c.zx ? uint8_t(c.zx - 1) : 0, zy = c.zx ? uint8_t(c.zy - 1) : c.zy;
        EXPECT_EQ(o.zoom_x(), zx);
        EXPECT_EQ(o.zoom_y(), zy);
        EXPECT_EQ(o.get<int32_t>(68), c.wx - 0x12345);
        EXPECT_EQ(o.get<int32_t>(72), (50 << 16) - 0x6000);
        EXPECT_EQ(o.x(), c.wx - 0x12345 + zx * 0x5000);
        EXPECT_EQ(o.y(), (50 << 16) - 0x6000 + zy * 0x4000);
        EXPECT_EQ(o.get<int32_t>(76), 0x12345 + 448);
        EXPECT_EQ(o.get<uint32_t>(80), 0x00080000u) << "the word +80 counts";
        EXPECT_EQ(o.frame(), FRAME_A);
    }
}

TEST_F(CinematicSprites, CraftFollowsItsPathFiresItsBurstRowsAndEndsInTheBurst) {
    // Two path steps: 100 frames of (+1, -1) pixels growing the zoom, then a
    // step that is never left.
    hm.poke_rom_bytes(0x0BCA0E, {0, 100, 0, 1, 0xFF, 0xFF, 0x00, 0x40, 0, 0, 0, 2, 0, 0, 0xFF, 0xF0});
    put_obj(hm, 10, 3, GameObj().handler(0x0BC680));
    hm.put16(OBJ + 96, 15);
    hm.put32(OBJ + 68, 10 << 16);
    hm.put32(OBJ + 72, 20 << 16);
    hm.put32(OBJ + 16, FRAME_A);
    hm.put16(OBJ + 80, 0x1234);
    hm.put16(OBJ + 84, 0x55);
    const Lifecycle life = run_life(300);
    ASSERT_EQ(life.end, LifecycleEnd::freed);
    std::vector<std::pair<uint32_t, size_t>> runs;
    for (uint32_t s : life.states()) {
        if (runs.empty() || runs.back().first != s) runs.push_back({s, 0});
        runs.back().second++;
    }
    EXPECT_EQ(runs, (std::vector<std::pair<uint32_t, size_t>>{{0x0BC680, 16}, {0x0BC70A, 176}, {0x0BCA00, 1}}));

    // The approach: zoom 8 x (15 - t), anchored by 0x9800 and 0x6000.
    EXPECT_EQ(life.frames[2].after.zoom_x(), 16);
    EXPECT_EQ(life.frames[2].after.zoom_y(), 16);
    EXPECT_EQ(life.frames[2].after.x(), (10 << 16) + 16 * 0x9800);
    EXPECT_EQ(life.frames[2].after.y(), (20 << 16) + 16 * 0x6000);
    // Its last frame hands over at full size with the path's counters cleared.
    const GameObj handed = life.frames[15].after;
    EXPECT_EQ(handed.handler(), 0x0BC70Au);
    EXPECT_EQ(handed.zoom_x(), 0);
    EXPECT_EQ(handed.zoom_y(), 0);
    EXPECT_EQ(handed.get<uint16_t>(80), 0);
    EXPECT_EQ(handed.get<uint16_t>(84), 0);
    EXPECT_EQ(handed.get<uint32_t>(92), 0x0BCB6Eu);
    EXPECT_EQ(handed.get<uint16_t>(96), 175);
    // The path: after 100 frames the second step; the zoom is the accumulator's high byte.
    const GameObj at100 = life.frames[16 + 99].after;
    EXPECT_EQ(at100.get<uint32_t>(88), 0x0BCA16u);
    EXPECT_EQ(at100.zoom_x(), 0x19);
    EXPECT_EQ(at100.get<int32_t>(68), int32_t((10 << 16) + 0x480000 + 100 * 256));
    const GameObj last = life.frames[life.frames.size() - 2].after;
    EXPECT_EQ(last.get<uint32_t>(88), 0x0BCA16u);  // a step of 0 frames holds
    EXPECT_EQ(last.get<uint16_t>(84), 76);

    // Sounds: one 34 per burst row, then the final 6 and 34.
    std::vector<uint8_t> sounds;
    for (const LifecycleFrame& f : life.frames)
        for (uint8_t s : played(f.result)) sounds.push_back(s);
    std::vector<uint8_t> want(8, 34);
    want.push_back(6);
    want.push_back(34);
    EXPECT_EQ(sounds, want);
    // The burst rows by time; the final burst at the packed position.
    const auto kids = spawned();
    EXPECT_EQ(kids.at(0x0BCF08), (std::vector<uint32_t>{0x200000, 0x900000, 0x580000}));
    EXPECT_EQ(kids.at(0x0BCE8E).size(), 2u);
    ASSERT_EQ(kids.at(0x0BCD90).size(), 1u);
    const int16_t x = int16_t(last.get<int32_t>(68) >> 16), y = int16_t((last.get<int32_t>(72) - 0x380000) >> 16);
    EXPECT_EQ(kids.at(0x0BCD90)[0], uint32_t(uint16_t(x + 40)) << 16 | uint16_t(y + 32));
    EXPECT_EQ(kids.at(0x0BCE38).size(), 4u);
}

TEST_F(CinematicSprites, BurstChildrenDrawTheirSpritesForTheirLife) {
    struct Case {
        uint32_t start, tick;
        uint32_t param;
        size_t frames, sprites;
        std::pair<int16_t, int16_t> first_frame_first, first_frame_last;
    };
    const Case cases[] = {
        {0x0BCD90, 0x0BCDC0, 0x00640032, 16, 1, {100, 50}, {100, 50}},
        {0x0BCE38, 0x0BCE52, 0x00700000, 12, 20, {304, 112}, {0, 112}},
        {0x0BCE8E, 0x0BCEB0, 0x00500000, 12, 7, {288, 80}, {0, 80}},
        {0x0BCF08, 0x0BCF30, 0x00580000, 12, 7, {288, 88}, {0, 88}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.start));
        put_obj(hm, 10, 3, GameObj().handler(c.start).param(c.param).frame(FRAME_A).zoom_y(9));
        ASSERT_EQ(frame(c.start), 0u);
        EXPECT_EQ(GameObj::at(hm, OBJ).handler(), c.tick);
        ASSERT_EQ(frame(c.tick), c.sprites);
        EXPECT_EQ(drawn_at(0), c.first_frame_first);
        EXPECT_EQ(drawn_at(uint32_t(c.sprites - 1)), c.first_frame_last);
        const Lifecycle life = run_life(40);
        EXPECT_EQ(life.end, LifecycleEnd::freed);
        EXPECT_EQ(life.frames.size() + 1, c.frames);
    }
    // The columns grow their zoom with age: 16 a frame, the y by 2048 or 0x3000 per step.
    put_obj(hm, 10, 3, GameObj().handler(0x0BCF08).param(0x00580000));
    frame(0x0BCF08);
    frame(0x0BCF30);
    ASSERT_EQ(frame(0x0BCF30), 7u);
    EXPECT_EQ(drawn_at(0).second, 88 + (16 * 0x3000 >> 16));
    EXPECT_EQ(GameObj::at(hm, OBJ).flip(), 1);
    // The rising column on its third frame: zoom 32, 32 x 2048 is one whole pixel.
    put_obj(hm, 10, 3, GameObj().handler(0x0BCE8E).param(0x00500000));
    frame(0x0BCE8E);
    frame(0x0BCEB0);
    frame(0x0BCEB0);
    ASSERT_EQ(frame(0x0BCEB0), 7u);
    EXPECT_EQ(drawn_at(0).second, 81);
    EXPECT_EQ(GameObj::at(hm, OBJ).zoom_y(), 32);
}

TEST_F(CinematicSprites, GrowingSpriteCountsDrawsOnEvenFramesAndStopsItsSound) {
    hm.poke_rom32(0x0BC54A, 30 << 16);
    hm.poke_rom32(0x0BC54E, 40 << 16);
    put_obj(hm, 10, 3, GameObj().handler(0x0BC540));
    frame(0x0BC540);
    EXPECT_EQ(GameObj::at(hm, OBJ).get<uint16_t>(96), 134);
    EXPECT_EQ(GameObj::at(hm, OBJ).get<uint32_t>(68), 30u << 16);
    EXPECT_EQ(GameObj::at(hm, OBJ).get<uint32_t>(72), 40u << 16);
    struct Case {
        int16_t t;
        size_t sprites;
        std::vector<uint8_t> sounds;
        bool freed;
    };
    for (const Case& c : {Case{65, 0, {}, false}, Case{64, 1, {49}, false}, Case{63, 0, {}, false},
                          Case{2, 1, {}, false}, Case{1, 0, {}, false}, Case{0, 1, {}, true}}) {
        SCOPED_TRACE(c.t);
        put_obj(hm, 10, 3, GameObj().handler(0x0BC576).zoom_x(0xEE).anim_list(0).anim_timer(0));
        hm.put16(OBJ + 96, uint16_t(c.t));
        hm.put32(OBJ + 68, 30 << 16);
        hm.put32(OBJ + 72, 40 << 16);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = call_obj_row(0x0BC576, OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), c.sprites);
        if (c.t != 0) { EXPECT_EQ(played(r), c.sounds); }
        EXPECT_EQ(obj_is_free(hm, 10, 3), c.freed);
        EXPECT_EQ(!r.sound_msgs.empty(), c.t == 64 || c.t == 0);
        if (c.t <= 64) {
            EXPECT_EQ(GameObj::at(hm, OBJ).zoom_x(), uint8_t(2 * c.t));
            EXPECT_EQ(GameObj::at(hm, OBJ).zoom_y(), uint8_t(2 * c.t));
        }
        if (c.sprites) { EXPECT_EQ(drawn_at(0), std::make_pair(int16_t(30 + (2 * c.t << 15 >> 16)), int16_t(40 + (2 * c.t << 14 >> 16)))); }
    }
}

TEST_F(CinematicSprites, ApproachingCraftGrowsToFullSizeHoldsAndBursts) {
    put_obj(hm, 10, 3, GameObj().handler(0x0BCC96).frame(FRAME_A).zoom_x(184).zoom_y(180));
    hm.put32(OBJ + 76, 0x8000);
    hm.put16(OBJ + 96, 62);
    const Lifecycle life = run_life(20);
    std::vector<uint32_t> want(2 + 3, 0x0BCC96);
    want.push_back(0x0BCD82);
    EXPECT_EQ(life.states(), want);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(life.frames[1].after.zoom_x(), 192);
    EXPECT_EQ(life.frames[1].after.zoom_y(), 188);
    EXPECT_EQ(played(life.frames[4].result), (std::vector<uint8_t>{SOUND_BANG, SOUND_FIRING}));
    EXPECT_EQ(spawned().at(0x0BCD90).size(), 1u);
    // The hold count is compared signed: from 0x7FFF it wraps negative and holds on.
    put_obj(hm, 10, 3, GameObj().handler(0x0BCC96).frame(FRAME_A).zoom_x(192).zoom_y(192));
    hm.put32(OBJ + 76, 0);
    hm.put16(OBJ + 96, 0x7FFF);
    const RowResult held = call_obj_row(0x0BCC96, OBJ);
    ASSERT_TRUE(held.done());
    EXPECT_EQ(GameObj::at(hm, OBJ).handler(), 0x0BCC96u);
    EXPECT_EQ(GameObj::at(hm, OBJ).get<uint16_t>(96), 0x8000);
    EXPECT_TRUE(held.sound_msgs.empty());
}

// Each burst row spawns at its own time, with its parameter, into its own
// first group, or the next of its span when that one is full, and nowhere
// when its span is full.
TEST_F(CinematicSprites, BurstRowsSpawnIntoTheirOwnGroups) {
    hm.poke_rom_bytes(0x0BCA0E, {0, 100, 0, 1, 0xFF, 0xFF, 0x00, 0x40});
    struct Case {
        uint16_t time;
        std::vector<uint32_t> full;
        uint32_t state;
        int group;  // -1: nothing spawned
        uint32_t param;
    };
    const Case cases[] = {
        {104, {}, 0x0BCF08, 7, 0x200000}, {104, {7}, 0x0BCF08, 8, 0x200000}, {104, {7, 8}, 0x0BCF08, -1, 0},
        {112, {}, 0x0BCE38, 0, 0xB00000}, {112, {0}, 0x0BCE38, -1, 0},       {64, {}, 0x0BCE8E, 0, 0x780000},
        {52, {7}, 0x0BCF08, 8, 0x900000}, {40, {}, 0x0BCE38, 0, 0x6C0000},   {41, {}, 0x0BCE38, -1, 0},
        {16, {}, 0x0BCE8E, 0, 0x500000},  {14, {}, 0x0BCE38, 0, 0xD00000},   {4, {7}, 0x0BCF08, 8, 0x580000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        SCOPED_TRACE(c.full.size());
        pool_all_free(hm);
        for (uint32_t g : c.full)
            for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) put_obj(hm, g, slot, GameObj().handler(0x0BCA00));
        put_obj(hm, 10, 3, GameObj().handler(0x0BC70A).frame(FRAME_A).zoom_x(0).zoom_y(0));
        hm.put32(OBJ + 88, 0x0BCA0E);
        hm.put32(OBJ + 92, 0x0BCB6E);
        hm.put16(OBJ + 80, 0);
        hm.put16(OBJ + 84, 0);
        hm.put16(OBJ + 96, c.time);
        ASSERT_TRUE(call_obj_row(0x0BC70A, OBJ).done());
        std::vector<int> groups;
        for (uint32_t g = 0; g < 10; g++)
            for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++)
                if (!obj_is_free(hm, g, slot) && GameObj::at(hm, obj_addr(g, slot)).handler() == c.state) {
                    groups.push_back(int(g));
                    EXPECT_EQ(GameObj::at(hm, obj_addr(g, slot)).param(), c.param);
                }
        EXPECT_EQ(groups, c.group < 0 ? std::vector<int>{} : std::vector<int>{c.group});
    }
}

// Every sound of these states comes after their last draw or instead of it:
// with each frame too large to draw, a state either completes (sounding or
// not) or declines with nothing written.
TEST_F(CinematicSprites, NoStateDeclinesAfterASound) {
    constexpr uint32_t HUGE_FRAME = 0x1D0100;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    for (uint32_t list : {0x0BCB6Eu, 0x0BC61Cu, 0x1D1000u}) put_anim_list(hm, list, {{1, HUGE_FRAME}, {-1, 0}});
    hm.poke_rom_bytes(0x0BCA0E, {0, 100, 0, 1, 0xFF, 0xFF, 0x00, 0x40});
    struct Case {
        const char* what;
        uint32_t state;
        uint8_t zoom;
        uint16_t life, steer;  // +96, +76
        int32_t wx;            // +68
        bool sounds;
    };
    const Case cases[] = {
        {"approach at full size bursts", 0x0BCC96, 192, 64, 0, 10 << 16, true},
        {"approach still growing", 0x0BCC96, 100, 64, 0, 10 << 16, false},
        {"growing sprite's first sounding frame", 0x0BC576, 0, 64, 0, 10 << 16, false},
        {"craft on its path", 0x0BC70A, 0, 40, 0, 10 << 16, false},
        {"flyer steering off the edge", 0x0BD0EC, 9, 20, 20, 0x1B10000, true},
        {"flyer steering on screen", 0x0BD0EC, 9, 20, 20, 100 << 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put_obj(hm, 10, 3, GameObj().handler(c.state).frame(HUGE_FRAME).zoom_x(c.zoom).zoom_y(c.zoom));
        hm.put16(OBJ + 96, c.life);
        hm.put16(OBJ + 76, c.steer);
        hm.put32(OBJ + 68, uint32_t(c.wx));
        hm.put32(OBJ + 72, 40 << 16);
        hm.put32(OBJ + 88, 0x0BCA0E);
        hm.put32(OBJ + 92, c.state == 0x0BD0EC ? 0x1D1000 : 0x0BCB6E);
        const RowResult r = call_obj_row(c.state, OBJ);
        EXPECT_TRUE(r.done() || declined_clean(r));
        EXPECT_EQ(r.done(), c.sounds);
        EXPECT_EQ(!r.sound_msgs.empty(), c.sounds);
    }
}

// With the alternative sound set on, every sound these states start or stop is
// the one 83 higher.
TEST_F(CinematicSprites, SoundsTakeTheirAlternativesWhileTheAlternativeSetIsOn) {
    hm.poke_rom_bytes(0x0BCA0E, {0, 100, 0, 1, 0xFF, 0xFF, 0x00, 0x40});
    struct Case {
        const char* what;
        uint32_t state;
        uint8_t zoom;
        uint16_t life, start;  // +96, +76
        int32_t wx;            // +68
        std::vector<uint8_t> started, stopped;
    };
    const Case cases[] = {
        {"approach bursts", 0x0BCC96, 192, 64, 0, 10 << 16, {6 + 83, 34 + 83}, {}},
        {"craft burst row", 0x0BC70A, 0, 112, 0, 10 << 16, {34 + 83}, {}},
        {"growing sprite starts", 0x0BC576, 0, 64, 0, 10 << 16, {49 + 83}, {}},
        {"growing sprite ends", 0x0BC576, 0, 0, 0, 10 << 16, {}, {(49 + 83) & 0x7F}},
        {"flyer starts steering", 0x0BD0EC, 255, 20, 20, 100 << 16, {47 + 83}, {}},
        {"flyer leaves", 0x0BD0EC, 255, 20, 0, 0x1B10000, {}, {(47 + 83) & 0x7F}},
    };
    hm.put8(RAM_SND_ALT, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pool_all_free(hm);
        for (uint32_t ch = 1; ch < 128; ch++) hm.put8(RAM_SND_CHANNELS + ch, uint8_t(ch));
        put_obj(hm, 10, 3, GameObj().handler(c.state).frame(FRAME_A).zoom_x(c.zoom).zoom_y(c.zoom).anim_list(0).anim_timer(0));
        hm.put16(OBJ + 96, c.life);
        hm.put16(OBJ + 76, c.start);
        hm.put32(OBJ + 68, uint32_t(c.wx));
        hm.put32(OBJ + 72, 40 << 16);
        hm.put32(OBJ + 88, 0x0BCA0E);
        hm.put32(OBJ + 92, c.state == 0x0BD0EC ? 0x1D1000 : 0x0BCB6E);
        const RowResult r = call_obj_row(c.state, OBJ);
        ASSERT_TRUE(r.done());
        std::vector<uint8_t> started, stopped;
        for (const auto& m : r.sound_msgs) {
            if (m.size() == 4 && m[1] == 0x86 && m[3] != 0) started.push_back(m[3]);
            if (m.size() == 3 && m[1] == 0x82) stopped.push_back(m[2]);
        }
        EXPECT_EQ(started, c.started);
        EXPECT_EQ(stopped, c.stopped);
    }
}

TEST_F(CinematicSprites, SteeredFlyerTurnsByTheDirectionMapWithItsZoomWeight) {
    rom_sine(hm);
    struct Case {
        uint8_t z;
        int32_t g;
        int32_t px, py;  // the pixel words of +68 and +72
        uint8_t q;       // the angle of its cell
    };
    // The cell of pixel (120, 76): row (16 x 8) AND 0xFFC0 = 128, column 1.
    // Pixel (88, 52) lies up and left of the map's first cell: row -64,
    // column -1, a cell 65 bytes before the map; read as an unsigned word
    // the offset would reach the decoy 0xFFBF bytes on.
    hm.poke_rom8(0x0030CC + 128 + 1, 40);
    hm.poke_rom8(0x0030CC - 65, 200);
    hm.poke_rom8(0x0030CC + 0xFFBF, 7);
    for (const Case c : {Case{128, 63, 120, 76, 40}, Case{127, 64, 120, 76, 40}, Case{255, 0, 120, 76, 40},
                         Case{128, 63, 88, 52, 200}}) {
        SCOPED_TRACE(std::to_string(c.z) + " at " + std::to_string(c.px) + ", " + std::to_string(c.py));
        put_obj(hm, 10, 3, GameObj().handler(0x0BD0EC).frame(FRAME_A).zoom_x(c.z).zoom_y(3).anim_list(0).anim_timer(0));
        hm.put32(OBJ + 92, 0x1D1000);
        hm.put16(OBJ + 76, 20);
        hm.put16(OBJ + 96, 9);
        const int32_t s = 256 - c.z;
        hm.put32(OBJ + 68, uint32_t(c.px) << 16);
        hm.put32(OBJ + 72, (uint32_t(c.py) << 16) + uint32_t(s * s));
        const RowResult r = call_obj_row(0x0BD0EC, OBJ);
        ASSERT_TRUE(r.done());
        const int32_t u = sin_entry((c.q + 96) & 0xFF) + 32, v = sin_entry(c.q);
        const GameObj o = GameObj::at(hm, OBJ);
        EXPECT_EQ(o.get<int32_t>(68), (c.px << 16) + ((u * c.g) >> 2));
        EXPECT_EQ(o.get<int32_t>(72), (c.py << 16) + ((v * c.g) >> 1));
        // The zoom shrinks with the steering until w reaches 0.
        EXPECT_EQ(o.zoom_x(), uint8_t(c.z - 3));
        EXPECT_EQ(o.zoom_y(), 0);
        EXPECT_TRUE(played(r).empty());
    }
    // Steering needs the start frame reached (a signed compare) and a zoom
    // left; the window's right and bottom edges are inside it, compared
    // signed; the life running out also stops the sound.
    struct Edge {
        const char* what;
        int16_t e, f;
        uint8_t z, w;
        int32_t x, y;  // +68, and +72 after the frame's sink of (256 - z) squared
        uint8_t z_after, w_after;
        bool steered, freed;
        size_t sounds;
    };
    const Edge edges[] = {
        {"before its start frame", 8, 9, 255, 3, 120 << 16, 76 << 16, 255, 3, false, false, 0},
        {"start frame -1 is before 9", -1, 9, 255, 3, 120 << 16, 76 << 16, 255, 3, false, false, 0},
        {"past its start frame with no zoom", 10, 9, 0, 3, 120 << 16, 76 << 16, 0, 3, false, false, 0},
        {"at its start frame with no zoom", 9, 9, 0, 3, 120 << 16, 76 << 16, 0, 3, false, false, 1},
        {"four steps when w lasts", 10, 9, 128, 5, 120 << 16, 76 << 16, 124, 1, true, false, 0},
        {"one step when w is 1", 10, 9, 128, 1, 120 << 16, 76 << 16, 127, 0, true, false, 0},
        {"x at the right edge", 8, 9, 255, 3, 0x1B00000, 76 << 16, 255, 3, false, false, 0},
        {"x past the right edge", 8, 9, 255, 3, 0x1B00001, 76 << 16, 255, 3, false, true, 1},
        {"x far left", 8, 9, 255, 3, int32_t(0x80000000), 76 << 16, 255, 3, false, false, 0},
        {"y at the bottom edge", 8, 9, 255, 3, 120 << 16, 0x1580000, 255, 3, false, false, 0},
        {"y past the bottom edge", 8, 9, 255, 3, 120 << 16, 0x1580001, 255, 3, false, true, 1},
        {"life out", -1, 0, 255, 3, 120 << 16, 76 << 16, 255, 3, false, true, 1},
    };
    for (const Edge& c : edges) {
        SCOPED_TRACE(c.what);
        put_obj(hm, 10, 3, GameObj().handler(0x0BD0EC).frame(FRAME_A).zoom_x(c.z).zoom_y(c.w).anim_list(0).anim_timer(0));
        hm.put32(OBJ + 92, 0x1D1000);
        hm.put16(OBJ + 76, uint16_t(c.e));
        hm.put16(OBJ + 96, uint16_t(c.f));
        // Sound 47 playing, as from the frame that started the steering, so a stop shows.
        capture([&] { Sound_PlayHooked(&ctx, 47); });
        const int32_t sink = (256 - c.z) * (256 - c.z);
        hm.put32(OBJ + 68, uint32_t(c.x));
        hm.put32(OBJ + 72, uint32_t(c.y + sink));
        const RowResult r = call_obj_row(0x0BD0EC, OBJ);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 10, 3), c.freed);
        EXPECT_EQ(played(r).size(), c.sounds);
        if (c.freed) continue;
        const GameObj o = GameObj::at(hm, OBJ);
        EXPECT_EQ(o.zoom_x(), c.z_after);
        EXPECT_EQ(o.zoom_y(), c.w_after);
        EXPECT_EQ(o.get<int32_t>(68) != c.x, c.steered);
        EXPECT_EQ(o.get<uint16_t>(96), uint16_t(c.f - 1));
    }

    // The first steered frame plays its sound; leaving on the right stops it at once.
    put_obj(hm, 10, 3, GameObj().handler(0x0BD0EC).frame(FRAME_A).zoom_x(255).zoom_y(3));
    hm.put32(OBJ + 92, 0x1D1000);
    hm.put16(OBJ + 76, 9);
    hm.put16(OBJ + 96, 9);
    hm.put32(OBJ + 68, 433 << 16);
    hm.put32(OBJ + 72, 1 << 16);
    const RowResult out = call_obj_row(0x0BD0EC, OBJ);
    ASSERT_TRUE(out.done());
    const std::vector<uint8_t> sounds = played(out);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], 47);  // played, then stopped
    EXPECT_TRUE(obj_is_free(hm, 10, 3));
}

}  // namespace
