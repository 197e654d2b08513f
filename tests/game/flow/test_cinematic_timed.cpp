// The cinematic timed sprites, spawners and grid corner through their rows.
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/obj_0BB692.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "tests/game/flow/cinematic_fixture.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t OBJ = obj_addr(10, 5);
constexpr uint32_t FRAME_A = 0x1D0000, FRAME_B = 0x1D0010, LIST = 0x1D1000;

class CinematicTimed : public CinematicSpriteTest {
protected:
    CinematicTimed() : CinematicSpriteTest(OBJ) {
        put_tile_frame(hm, FRAME_A, 0x0B01);
        put_tile_frame(hm, FRAME_B, 0x0B02);
        for (uint32_t f : {0x055220u, 0x055228u, 0x055238u, 0x0548E8u}) put_tile_frame(hm, f, uint16_t(f));
        // Three lists that show different frames, so a state that takes another list shows.
        put_anim_list(hm, LIST, {{1, FRAME_A}, {1, FRAME_B}, {-1, 0}});
        put_anim_list(hm, 0x0BC02E, {{1, FRAME_B}, {1, FRAME_A}, {-1, 0}});
        put_anim_list(hm, 0x0BB786, {{2, FRAME_B}, {1, FRAME_A}, {-1, 0}});
        put_sound_commands(hm, {SOUND_CAUGHT, SOUND_EXTEND, SOUND_CAUGHT + SOUND_ALT_SHIFT,
                                SOUND_EXTEND + SOUND_ALT_SHIFT});
    }
    std::vector<uint32_t> spawned_states() const {
        std::vector<uint32_t> out;
        for (uint32_t s = 0; s < 32; s++)
            if (!obj_is_free(hm, 0, s)) out.push_back(GameObj::at(hm, obj_addr(0, s)).handler());
        return out;
    }
};

TEST_F(CinematicTimed, StartStatesTakeTheirRecordsAndLife) {
    struct Case {
        uint32_t state, rom, next;
        uint16_t life;
        std::vector<uint32_t> fields;  // where the record's longs land
        uint32_t frame;
        int16_t x, y;  // pixel words when not from ROM
    };
    const Case cases[] = {
        {0x0BBBE0, 0, 0x0BBBF4, 63, {}, 0, 0, 0},
        {0x0BBCDA, 0x0BBF14, 0x0BBD00, 127, {68, 20, 24}, 0, 0, 0},
        {0x0BBD24, 0x0BBF20, 0x0BBD4A, 111, {68, 20, 24}, 0, 0, 0},
        {0x0BBD6E, 0x0BBF2C, 0x0BBD94, 111, {68, 20, 24}, 0, 0, 0},
        {0x0BBDE0, 0x0BBF38, 0x0BBE06, 111, {68, 20, 24}, 0, 0, 0},
        {0x0BBE2A, 0x0BBF44, 0x0BBE50, 111, {16, 20, 24}, 0, 0, 0},
        {0x0BBE9A, 0x0BBF50, 0x0BBEC0, 111, {16, 20, 24}, 0, 0, 0},
        {0x0BBFE8, 0, 0x0BC008, 127, {}, 0, 112, 16},
        {0x0BC03C, 0, 0x0BC064, 127, {}, 0x0548E8, 16, 96},
        {0x0BC3FA, 0x0BC42C, 0x0BC4A8, 134, {16, 20, 24, 68}, 0, 0, 0},
        {0x0BC404, 0x0BC43C, 0x0BC4A8, 134, {16, 20, 24, 68}, 0, 0, 0},
        {0x0BC40E, 0x0BC44C, 0x0BC4A8, 134, {16, 20, 24, 68}, 0, 0, 0},
        {0x0BC418, 0x0BC45C, 0x0BC4A8, 134, {16, 20, 24, 68}, 0, 0, 0},
        {0x0BC422, 0x0BC46C, 0x0BC4A8, 134, {16, 20, 24, 68}, 0, 0, 0},
    };
    // Every record long names its record and place; the records overlap, so lay them all first.
    for (uint32_t r = 0x0BBF14; r < 0x0BBF5C; r += 4) hm.poke_rom32(r, 0xA0000000 | r);
    for (uint32_t r = 0x0BC42C; r < 0x0BC47C; r += 4) hm.poke_rom32(r, 0xB0000000 | r);
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.state));
        put_obj(hm, 10, 5, GameObj().handler(c.state).flip(3).zoom_x(9).hp(4).anim_list(0x12340000).x(0x5000).y(0x6000));
        ASSERT_EQ(frame(c.state), 0u);
        const GameObj o = GameObj::at(hm, OBJ);
        EXPECT_EQ(o.handler(), c.next);
        EXPECT_EQ(o.get<uint16_t>(96), c.life);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.zoom_x(), 0);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.anim_list(), 0u);
        for (size_t i = 0; i < c.fields.size(); i++) EXPECT_EQ(o.get<uint32_t>(c.fields[i]), (c.rom < 0x0BC000 ? 0xA0000000u : 0xB0000000u) | (c.rom + 4 * uint32_t(i))) << i;
        if (c.frame) { EXPECT_EQ(o.frame(), c.frame); }
        if (c.x) { EXPECT_EQ(o.x(), c.x << 16 | 0x5000); }  // the pixel words only
        if (c.y) { EXPECT_EQ(o.y(), c.y << 16 | 0x6000); }
        if (c.fields.empty() && !c.x) { EXPECT_EQ(o.x(), 0x5000); }
    }
}

TEST_F(CinematicTimed, TickStatesDrawForTheirLifeAndBlinkWithTheirSounds) {
    constexpr uint16_t A = 0x0B01, B = 0x0B02;
    struct Case {
        uint32_t state;
        uint16_t life;
        size_t sprites;                  // over the whole life
        std::vector<uint16_t> first;     // the first four sprites drawn
        std::map<size_t, uint8_t> beeps;  // frame index -> sound
        bool alt = false;                // the alternative sounds are on
    };
    const Case cases[] = {
        {0x0BBD00, 9, 10, {A, B, B, B}, {}},  // one pass through the list at +68
        {0x0BBD4A, 9, 10, {A, B, A, B}, {}},  // the list at +68 looping
        {0x0BBE06, 9, 10, {A, B, A, B}, {}},
        {0x0BBD94, 10, 12, {A, A, B, B}, {}},  // six even frames, two sprites each
        {0x0BBE50, 111, 64, {A, A, A, A}, {{0, 44}, {32, 44}, {64, 44}, {96, 44}}},
        {0x0BBE50, 111, 64, {A, A, A, A}, {{0, 44 + 83}, {32, 44 + 83}, {64, 44 + 83}, {96, 44 + 83}}, true},
        {0x0BBEC0, 111, 24, {A, A, A, A}, {{72, 29}, {88, 29}, {104, 29}}},
        {0x0BC008, 5, 6, {B, A, B, A}, {}},  // its own list, not the one at +68
        {0x0BC064, 5, 6, {A, A, A, A}, {}},
        {0x0BC4A8, 5, 6, {A, A, A, A}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(c.state) + (c.alt ? " alt" : ""));
        // The animation cursor as the starts leave it.
        put_obj(hm, 10, 5, GameObj().handler(c.state).frame(FRAME_A).anim_list(0).anim_timer(0));
        hm.put32(OBJ + 68, c.state == 0x0BC4A8 ? 0x20000 : LIST);
        hm.put16(OBJ + 96, c.life);
        hm.put8(RAM_SND_ALT, c.alt);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const Lifecycle life = run_life(200);
        ASSERT_EQ(life.end, LifecycleEnd::freed);
        EXPECT_EQ(life.frames.size(), c.life + 1u);
        const std::vector<uint16_t> tiles = tiles_from(SPRITE_FIRST);
        EXPECT_EQ(tiles.size(), c.sprites);
        EXPECT_EQ(std::vector<uint16_t>(tiles.begin(), tiles.begin() + 4), c.first);
        std::map<size_t, uint8_t> beeps;
        for (size_t f = 0; f < life.frames.size(); f++)
            for (uint8_t s : played(life.frames[f].result)) beeps[f] = s;
        EXPECT_EQ(beeps, c.beeps);
    }
    // The mirrored copy: 80 pixels lower, flipped in y, then the flip is cleared; the colour byte stays.
    put_obj(hm, 10, 5, GameObj().handler(0x0BBD94).frame(FRAME_A).y(40 << 16).flip(0).colour(0x15));
    hm.put32(OBJ + 68, LIST);
    hm.put16(OBJ + 96, 4);
    ASSERT_EQ(frame(0x0BBD94), 2u);
    EXPECT_EQ(drawn_at(0).second, 40);
    EXPECT_EQ(drawn_at(1).second, 120);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 8) ^ hm.ram16(SPRITE_FIRST + 8), 0x0200) << "the y flip bit only";
    EXPECT_EQ(GameObj::at(hm, OBJ).flip(), 0);
    EXPECT_EQ(GameObj::at(hm, OBJ).colour(), 0x15);
    EXPECT_EQ(GameObj::at(hm, OBJ).pixel_y(), 40);
    // The drifting sprites move by their own velocity after each draw: 0x0BC4A8 by +68 and
    // counting down, the two that never end by +76.
    for (const auto& [state, velocity, counts] : {std::tuple{0x0BC4A8u, 68u, true}, {0x0C2BBEu, 76u, false},
                                                  {0x0C2C02u, 76u, false}}) {
        SCOPED_TRACE(hex(state));
        put_obj(hm, 10, 5, GameObj().handler(state).frame(FRAME_A).x(10 << 16 | 0x8000).y(20 << 16));
        hm.put32(OBJ + 68, velocity == 68 ? 0x38000 : 0x150000);
        hm.put32(OBJ + 76, velocity == 76 ? 0x38000 : 0x150000);
        hm.put16(OBJ + 96, 4);
        frame(state);
        frame(state);
        EXPECT_EQ(drawn_at(0), std::make_pair(int16_t(14), int16_t(20)));  // drawn before the second step
        const GameObj o = GameObj::at(hm, OBJ);
        EXPECT_EQ(o.x(), (10 << 16 | 0x8000) + 2 * 0x38000);
        EXPECT_EQ(o.y(), 20 << 16);
        EXPECT_EQ(o.get<uint16_t>(96), counts ? 2 : 4);
    }
}

TEST_F(CinematicTimed, GridCornerOutlinesToTheClampedEdgesOnEvenFrames) {
    struct Case {
        uint16_t t;
        size_t sprites;
        std::pair<int16_t, int16_t> corner, last_across, last_down;
    };
    const Case cases[] = {
        {0, 1 + 17 + 9, {20, 16}, {288, 16}, {20, 160}},
        {62, 1 + 10 + 5, {int16_t((62 * 0x1C000 + 0x140000) >> 16), int16_t((62 * 0x12000 + 0x100000) >> 16)},
         {288, int16_t((62 * 0x12000 + 0x100000) >> 16)}, {int16_t((62 * 0x1C000 + 0x140000) >> 16), 160}},
        {1, 0, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        put_obj(hm, 10, 5, GameObj().handler(0x0BBBF4));
        hm.put16(OBJ + 96, c.t);
        ASSERT_EQ(frame(0x0BBBF4), c.sprites);
        EXPECT_EQ(obj_is_free(hm, 10, 5), c.t == 0);
        if (!c.sprites) continue;
        const std::vector<uint16_t> tiles = tiles_from(SPRITE_FIRST);
        EXPECT_EQ(tiles.front(), 0x5220);
        EXPECT_EQ(drawn_at(0), c.corner);
        EXPECT_EQ(std::count(tiles.begin(), tiles.end(), 0x5220), 1);
        size_t last_h = 0, last_v = 0;
        for (size_t i = 0; i < tiles.size(); i++) {
            if (tiles[i] == 0x5228) last_h = i;
            if (tiles[i] == 0x5238) last_v = i;
        }
        EXPECT_LT(last_h, last_v);  // the horizontal run first
        EXPECT_EQ(drawn_at(uint32_t(last_h)), c.last_across);
        EXPECT_EQ(drawn_at(uint32_t(last_v)), c.last_down);
    }
}

TEST_F(CinematicTimed, SpawnersWaitThenReleaseTheirObjectsInOrder) {
    put_obj(hm, 10, 5, GameObj().handler(0x0BBAE4).timer(3));
    Lifecycle life = run_life(3);
    EXPECT_EQ(life.states(), (std::vector<uint32_t>{0x0BBAE4, 0x0BBAE4, 0x0BBAE4}));
    EXPECT_EQ(spawned_states(), (std::vector<uint32_t>{0x0BBBE0}));
    EXPECT_EQ(GameObj::at(hm, OBJ).timer(), 80);
    life = run_life(200);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(life.frames.size(), 80u);
    EXPECT_EQ(spawned_states(),
              (std::vector<uint32_t>{0x0BBBE0, 0x0BBD24, 0x0BBD6E, 0x0BBDE0, 0x0BBE2A, 0x0BBE9A, 0x0BC1CE}));

    // Entered with 0 the count wraps and waits on.
    put_obj(hm, 10, 5, GameObj().handler(0x0BBAE4).timer(0));
    frame(0x0BBAE4);
    EXPECT_EQ(GameObj::at(hm, OBJ).timer(), 0xFFFF);
    EXPECT_EQ(GameObj::at(hm, OBJ).handler(), 0x0BBAE4u);

    // The delay states: 0x0BC3DE frees itself through 0x0BC3EC; 0x0C2C22 hands over.
    put_obj(hm, 10, 5, GameObj().handler(0x0BC3DE).timer(2));
    life = run_life(10);
    EXPECT_EQ(life.states(), (std::vector<uint32_t>{0x0BC3DE, 0x0BC3DE, 0x0BC3EC}));
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    // Both end states free the record and draw nothing.
    for (const uint32_t state : {0x0BB83Eu, 0x0BC3ECu}) {
        put_obj(hm, 10, 5, GameObj().handler(state).frame(FRAME_A));
        EXPECT_EQ(frame(state), 0u) << hex(state);
        EXPECT_TRUE(obj_is_free(hm, 10, 5)) << hex(state);
    }
    // The delay fires from 1 down through the negatives, -32768 excepted.
    for (const auto& [timer, fires] : {std::pair<uint16_t, bool>{1, true}, {0, true}, {0xFFFF, true},
                                       {0x8001, true}, {2, false}, {0x8000, false}}) {
        SCOPED_TRACE(timer);
        put_obj(hm, 10, 5, GameObj().handler(0x0C2C22).timer(timer));
        hm.put16(OBJ + 68, 0x5A5A);
        frame(0x0C2C22);
        EXPECT_EQ(GameObj::at(hm, OBJ).handler(), fires ? 0x0C2C36u : 0x0C2C22u);
        EXPECT_EQ(GameObj::at(hm, OBJ).get<uint16_t>(68), fires ? 127 : 0x5A5A);
        EXPECT_EQ(GameObj::at(hm, OBJ).timer(), uint16_t(timer - 1));
    }

    // Both spawners release into group 0 alone: with it full nothing appears beside it.
    for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) put_obj(hm, 0, slot, GameObj().handler(0x0BC3EC));
    for (uint32_t state : {0x0BBAE4u, 0x0BBB18u}) {
        SCOPED_TRACE(hex(state));
        put_obj(hm, 10, 5, GameObj().handler(state).timer(1));
        frame(state);
        for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) EXPECT_TRUE(obj_is_free(hm, 1, slot)) << slot;
    }
}

TEST_F(CinematicTimed, MovingSpritesFollowTheirOwnPaths) {
    rom_sine(hm);
    // Orbit: 32 and 64 times the sine about the anchor, less the playfield 2 x scroll alone;
    // the position is set from the anchor each frame, the angle steps on.
    put_obj(hm, 10, 5, GameObj().handler(0x0BB692).frame(FRAME_A).x(0x123456).y(0x654321));
    hm.put32(OBJ + 68, 100 << 16);
    hm.put32(OBJ + 72, 50 << 16);
    hm.put16(OBJ + 96, 0x1CF);
    hm.put32(RAM_PF2_SCROLL_X, 7 << 16);
    hm.put32(RAM_PF2_SCROLL_Y, 5 << 16);  // its y scroll
    for (uint32_t t : {0x1CFu, 0x1D0u}) {
        SCOPED_TRACE(t);
        ASSERT_EQ(frame(0x0BB692), 1u);
        const GameObj o = GameObj::at(hm, OBJ);
        EXPECT_EQ(o.x(), (100 << 16) + 32 * sin_entry(t & 0xFF) - (7 << 16));
        EXPECT_EQ(o.y(), (50 << 16) + 64 * sin_entry((t + 64) & 0xFF));
        EXPECT_EQ(o.get<uint16_t>(96), t + 1);
    }
    GameObj o = GameObj::at(hm, OBJ);

    // Accelerating to the left until past -64.
    put_obj(hm, 10, 5, GameObj().handler(0x0BB746).frame(FRAME_A).x(-40 << 16).y(0).anim_list(0).anim_timer(0));
    hm.put32(OBJ + 68, 10 << 16);
    hm.put32(OBJ + 72, 4 << 16);
    hm.put32(RAM_PF4_VEL_Y, 0x8000);
    hm.put32(RAM_PF4_VEL_X, 0x30000);  // the x velocity of the same playfield moves nothing
    const Lifecycle life = run_life(10);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    ASSERT_EQ(life.frames.size(), 3u);  // -50, -64 (not below), then -82
    EXPECT_EQ(life.frames[0].after.pixel_x(), -50);
    EXPECT_EQ(life.frames[1].after.pixel_x(), -64);
    EXPECT_EQ(life.frames[2].after.pixel_x(), -82);
    EXPECT_EQ(life.frames[1].after.y(), -0x10000);

    // Two wobbling sprites from the two frame records: the sine of every other entry, t AND 0x7F.
    put_obj(hm, 10, 5, GameObj().handler(0x0BCFF4).x(0x123456).y(0x654321).zoom_x(0x11));
    hm.put32(OBJ + 68, 200 << 16);
    hm.put32(OBJ + 72, 150 << 16);
    hm.put32(OBJ + 76, FRAME_A);
    hm.put32(OBJ + 80, FRAME_B);
    hm.put16(OBJ + 96, 0xD0);
    ASSERT_EQ(frame(0x0BCFF4), 2u);
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x0B02, 0x0B01}));
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 2), 0x2020) << "the back sprite drawn zoomed";
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 2), 0);
    const int32_t s = sin_entry(2 * 0x50);
    ASSERT_LT(s, 0);
    // The back sprite wobbles by 10 sine steps, the front one by 6.
    EXPECT_EQ(drawn_at(0), std::make_pair(int16_t(((200 << 16) - 0x310000 + 10 * s) >> 16), int16_t(150 - 0x54)));
    EXPECT_EQ(drawn_at(1), std::make_pair(int16_t(((200 << 16) - 0x300000 + 6 * s) >> 16), int16_t(150 - 0x48)));
    o = GameObj::at(hm, OBJ);
    EXPECT_EQ(o.x(), (200 << 16) - 0x300000 + 6 * s);
    EXPECT_EQ(o.y(), (150 << 16) - 0x480000);
    EXPECT_EQ(o.get<int32_t>(72), (150 << 16) - 0x2000);
    EXPECT_EQ(o.get<uint16_t>(30), 0);
    EXPECT_EQ(o.get<uint16_t>(96), 0xCF);
}

// States that draw before they write anything decline clean when the frame cannot be drawn.
TEST_F(CinematicTimed, DrawFirstStatesDeclineCleanOnAFrameTooLarge) {
    constexpr uint32_t HUGE_FRAME = 0x1D0100;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    for (uint32_t state : {0x0BC064u, 0x0BC4A8u, 0x0C2BBEu}) {
        SCOPED_TRACE(hex(state));
        put_obj(hm, 10, 5, GameObj().handler(state).frame(HUGE_FRAME));
        hm.put16(OBJ + 96, 5);
        EXPECT_TRUE(declined_clean(call_obj_row(state, OBJ)));
    }
}

}  // namespace
