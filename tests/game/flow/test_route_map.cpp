// The route map objects through their rows: the marker tree with the
// blinking current zone, the trail of the route flown with its candidates,
// the two slide-ins of the branch pictures and the choice, and the frees at
// the end of the map.
#include <tuple>

#include "game/core/ram.h"
#include "game/flow/obj_118358.h"
#include "tests/game/objects/effect_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t TREE_ROW = 0x118358;
constexpr uint32_t SLIDE1_ROW = 0x118602;
// Records are 8 bytes apart, markers from +0x100 and pictures from +0x400. The 28 markers end at
// +0x1E0, so the two sets do not overlap.
constexpr uint32_t PICTURES = 0x1C0000;  // picture frame records named by index
constexpr uint16_t TILE_BORDER = 0xB0, TILE_BRANCH = 0xB1, TILE_BLINK_BORDER = 0xB2;
constexpr uint16_t TILE_DOT = 0xD0, TILE_CANDIDATE = 0xD1, TILE_BLINK_DOT = 0xD2;

using Drawn = SpriteDrawn;

// Gives each marker, picture and frame its own tile number, so a list of drawn tiles tells exactly
// which ROM record a row picked for each sprite.
class RouteMap : public EffectTest {
protected:
    // This must stay the same slot as the (5, 2) given to put_obj and obj_is_free, or the tests
    // would run one record and check another.
    const uint32_t obj = obj_addr(5, 2);

    RouteMap() {
        // Seven levels of 1 to 7 markers make 28, numbered level by level from the root.
        for (uint32_t z = 0; z < 28; z++) {
            hm.poke_rom32(ROM_ROUTE_MARKERS + 4 * z, PICTURES + 0x100 + 8 * z);
            put_tile_frame(hm, PICTURES + 0x100 + 8 * z, uint16_t(0x100 + z));
        }
        for (uint32_t i = 0; i < 30; i++) {
            hm.poke_rom32(ROM_ROUTE_PICTURES + 4 * i, PICTURES + 0x400 + 8 * i);
            put_tile_frame(hm, PICTURES + 0x400 + 8 * i, uint16_t(0x200 + i));
        }
        put_tile_frame(hm, ROUTE_FRAME_BORDER, TILE_BORDER);
        put_tile_frame(hm, ROUTE_FRAME_BRANCH, TILE_BRANCH);
        put_tile_frame(hm, ROUTE_FRAME_BLINK_BORDER, TILE_BLINK_BORDER);
        put_tile_frame(hm, ROUTE_FRAME_DOT, TILE_DOT);
        put_tile_frame(hm, ROUTE_FRAME_CANDIDATE, TILE_CANDIDATE);
        put_tile_frame(hm, ROUTE_FRAME_BLINK_DOT, TILE_BLINK_DOT);
    }
    // dx and dy are 16.16, so 0x00140000 is 20 pixels. The picture numbers at +58 and +62 are not
    // set here; tests of the states that show pictures put them in after this call.
    void put_map(uint32_t state, uint16_t counter = 0, int32_t dx = 0, int32_t dy = 0) {
        // The map's spawner leaves the zoom bytes 0; the tree and the trail never set them.
        put_obj(hm, 5, 2, GameObj().handler(state).zoom_y(0).zoom_x(0));
        hm.put16(obj + 34, counter);
        hm.put32(obj + 44, uint32_t(dx));
        hm.put32(obj + 48, uint32_t(dy));
    }
    // The sprite pointer goes back to the start before each run, so drawn() compares the sprites
    // of this frame alone and not those of earlier ones.
    RowResult frame(uint32_t row) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        return run_obj(row, obj);
    }
    std::vector<Drawn> drawn() const { return drawn_sprites(hm); }
    GameObj rec() const { return GameObj::at(hm, obj); }
};

// The current marker is hidden only when flag bit 1 and frame bit 2 are both set. 0x7D has bit 1
// clear and 0xFB has bit 2 clear, so either one alone keeps it shown.
TEST_F(RouteMap, TreeDrawsTheLevelsAndBlinksTheCurrentZoneOnlyAfterTheChoice) {
    struct Case {
        uint8_t flags, frame_low;
        bool current_shown;
    };
    // Every other bit of the flags and of the frame counter set, to no effect.
    const Case cases[] = {{0x7D, 0x04, true}, {0x02, 0xFB, true}, {0x02, 0x04, false}, {0x03, 0xFF, false}};
    for (const Case& k : cases) {
        hm.put8(RAM_ROUTE_FLAGS, k.flags);
        hm.put8(RAM_GAME_FRAME_LOW, k.frame_low);
        hm.put16(RAM_ZONE, 7);  // level 3, second zone
        put_map(TREE_ROW, 0, 0x00030000, 0x00140000);
        ASSERT_TRUE(frame(TREE_ROW).done());
        std::vector<Drawn> want;
        // With no offset the root stands at (20, 160). The offset (3, 20) makes that (23, 180),
        // although the record already holds 12 afterwards. Zone 7 is level 3, j 1, so its place is
        // x 23 + 48 = 71 and y 180 - 18 + 12 = 174.
        for (int level = 0, z = 0; level < 7; level++)
            for (int j = 0; j <= level; j++, z++)
                if (z != 7 || k.current_shown) want.push_back({uint16_t(0x100 + z), 23 + 16 * level, 180 - 6 * level + 12 * j, 0});
        EXPECT_EQ(drawn(), want) << int(k.flags) << " " << int(k.frame_low);
        EXPECT_EQ(hm.ram16(obj + 48), 12) << "slides up 8 a frame";
        EXPECT_EQ(rec().handler(), TREE_ROW);
    }
    // It rests at 0, and the end of the map frees it.
    hm.put8(RAM_ROUTE_FLAGS, 0x80);
    // A step of 8 from 5 would pass 0, so the offset is held there. The slide still runs on the
    // frame that frees the object.
    put_map(TREE_ROW, 0, 0, 0x00050000);
    ASSERT_TRUE(frame(TREE_ROW).done());
    EXPECT_EQ(hm.ram16(obj + 48), 0);
    EXPECT_TRUE(obj_is_free(hm, 5, 2));
}

// The timer is lowered first and its new value tested as a signed word: zero or below moves on.
TEST_F(RouteMap, DelayGoesToTheTrailWhenItRunsOut) {
    struct Case {
        uint16_t timer;
        bool to_trail;
    };
    // 0x8000 wraps to 0x7FFF, which is positive, so it stays; 0x8001 becomes 0x8000, still
    // negative, so it moves on. Testing the value before the decrement would get these wrong.
    const Case cases[] = {{1, true}, {0, true}, {2, false}, {0x8000, false}, {0x8001, true}};
    for (const Case& k : cases) {
        put_obj(hm, 5, 2, GameObj().handler(ROUTE_STATE_DELAY).timer(k.timer));
        ASSERT_TRUE(frame(ROUTE_STATE_DELAY).done());
        EXPECT_EQ(rec().timer(), uint16_t(k.timer - 1));
        EXPECT_EQ(rec().handler(), k.to_trail ? ROUTE_STATE_TRAIL : ROUTE_STATE_DELAY) << k.timer;
    }
}

// While the choice is pending both candidates are drawn, and the picked one switches between the
// blink dot and the plain dot with frame bit 1. Once flag bit 1 is set only the chosen dot is left
// and the blink bit no longer matters.
TEST_F(RouteMap, TrailFollowsTheRouteBitsToTheCandidates) {
    struct Case {
        const char* what;
        uint16_t stage;
        uint8_t flags, frame_low;
        std::vector<Drawn> want;
    };
    // Route bits 1,0,1,1,0,1 for the six levels passed at stage 7.
    const Case cases[] = {
        {"stage 1, upper pending, blink on", 1, 0x00, 0x02,
         {{TILE_DOT, 20, 160, 0}, {TILE_BLINK_DOT, 36, 154, 0}, {TILE_CANDIDATE, 36, 166, 0}}},
        {"stage 1, lower pending, blink off", 1, 0x01, 0xFD,
         {{TILE_DOT, 20, 160, 0}, {TILE_CANDIDATE, 36, 154, 0}, {TILE_DOT, 36, 166, 0}}},
        {"stage 7, lower chosen", 7, 0x03, 0x02,
         {{TILE_DOT, 20, 160, 0}, {TILE_DOT, 36, 166, 0}, {TILE_DOT, 52, 160, 0}, {TILE_DOT, 68, 166, 0},
          {TILE_DOT, 84, 172, 0}, {TILE_DOT, 100, 166, 0}, {TILE_DOT, 116, 172, 0}, {TILE_DOT, 132, 178, 0}}},
        {"stage 7, upper chosen", 7, 0x02, 0x02,
         {{TILE_DOT, 20, 160, 0}, {TILE_DOT, 36, 166, 0}, {TILE_DOT, 52, 160, 0}, {TILE_DOT, 68, 166, 0},
          {TILE_DOT, 84, 172, 0}, {TILE_DOT, 100, 166, 0}, {TILE_DOT, 116, 172, 0}, {TILE_DOT, 132, 166, 0}}},
        // Eight levels, the most the route byte holds: the eighth reads its bit 0, not the flags byte's.
        {"stage 9, lower chosen", 9, 0x03, 0x02,
         {{TILE_DOT, 20, 160, 0}, {TILE_DOT, 36, 166, 0}, {TILE_DOT, 52, 160, 0}, {TILE_DOT, 68, 166, 0},
          {TILE_DOT, 84, 172, 0}, {TILE_DOT, 100, 166, 0}, {TILE_DOT, 116, 172, 0}, {TILE_DOT, 132, 166, 0},
          {TILE_DOT, 148, 160, 0}, {TILE_DOT, 164, 166, 0}}},
    };
    // Bits are taken from bit 7 down, a set bit adding 6 to y and a clear one taking 6 off: 160,
    // 166, 160, 166, 172, 166, 172 for the first six.
    hm.put8(RAM_ROUTE_BITS, 0xB4);  // 1011 0100
    for (const Case& k : cases) {
        // Stage n draws n dots, 16 apart in x, using n - 1 route bits; the candidates come one
        // step further. Stage 7 ends at x 116, so its chosen dot is at 132 and y 172 + 6 = 178 for
        // lower or 172 - 6 = 166 for upper.
        hm.put16(RAM_STAGE, k.stage);
        hm.put8(RAM_ROUTE_FLAGS, k.flags);
        hm.put8(RAM_GAME_FRAME_LOW, k.frame_low);
        put_map(ROUTE_STATE_TRAIL);
        ASSERT_TRUE(frame(ROUTE_STATE_TRAIL).done()) << k.what;
        EXPECT_EQ(drawn(), k.want) << k.what;
        EXPECT_EQ(rec().handler(), ROUTE_STATE_TRAIL);
    }
    hm.put8(RAM_ROUTE_FLAGS, 0x80);
    ASSERT_TRUE(frame(ROUTE_STATE_TRAIL).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 2));
}

// The frames rest at (104, 84), (184, 34) and (184, 134); the offset (16, 8) is added to all
// three. The counter's low byte fills both zoom bytes, hence 0x2020.
TEST_F(RouteMap, FirstSlideInMovesTheFramesAndHandsOver) {
    put_map(SLIDE1_ROW, 0x0020, 0x00100000, 0x00080000);  // its low byte 0x20 is the zoom
    ASSERT_TRUE(frame(SLIDE1_ROW).done());
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{TILE_BORDER, 120, 92, 0x2020},
                                           {TILE_BRANCH, 200, 42, 0x2020},
                                           {TILE_BRANCH, 200, 142, 0x2020}}));
    // One frame takes 3.5 pixels off x and 2.5 off y.
    EXPECT_EQ(rec().get<int32_t>(44), 0x00100000 - 0x38000);
    EXPECT_EQ(rec().get<int32_t>(48), 0x00080000 - 0x28000);
    EXPECT_EQ(rec().handler(), SLIDE1_ROW);
    std::vector<int16_t> counters;
    // The counter falls by 16 and the frame that starts at 0 still runs this state before it hands
    // over. The size limit ends the loop if the handover does not come.
    while (rec().handler() == SLIDE1_ROW && counters.size() < 8) {
        counters.push_back(rec().get<int16_t>(34));
        ASSERT_TRUE(frame(SLIDE1_ROW).done());
    }
    EXPECT_EQ(counters, (std::vector<int16_t>{16, 0}));
    EXPECT_EQ(rec().handler(), ROUTE_STATE_SLIDE_2);
    EXPECT_EQ(rec().get<int16_t>(34), 240);
    // 52.5 and 37.5 pixels are 15 steps of 3.5 and 2.5, just as the new counter 240 is 15 steps of
    // 16.
    EXPECT_EQ(rec().get<int32_t>(44), 0x348000);
    EXPECT_EQ(rec().get<int32_t>(48), 0x258000);
}

// Only the pictures take the x offset, 104 + 32 = 136 and 184 + 32 = 216, while their borders stay
// at rest. The y offset of 48 shows in none of the drawn places.
TEST_F(RouteMap, SecondSlideInZoomsThePicturesInsideStillBorders) {
    put_map(ROUTE_STATE_SLIDE_2, 0x0010, 0x00200000, 0x00300000);
    hm.put16(obj + 58, 9);
    hm.put16(obj + 62, 1);
    // The first picture replaces just the low zoom byte, giving 0x7710. Its border then clears the
    // whole word, so the later pictures show 0x0010.
    hm.put16(obj + 30, 0x7777);
    ASSERT_TRUE(frame(ROUTE_STATE_SLIDE_2).done());
    // Pictures 9 (current), 10 (upper branch) and 11 (lower: the entry after).
    EXPECT_EQ(drawn(), (std::vector<Drawn>{{0x209, 136, 84, 0x7710},
                                           {TILE_BORDER, 104, 84, 0},
                                           {0x20A, 216, 34, 0x0010},
                                           {TILE_BRANCH, 184, 34, 0},
                                           {0x20B, 216, 134, 0x0010},
                                           {TILE_BRANCH, 184, 134, 0}}));
    EXPECT_EQ(rec().handler(), ROUTE_STATE_SLIDE_2);
    // Clearing +34 as a long would run on into +36, so this word is kept to compare after the
    // handover.
    const uint16_t after_counter = rec().get<uint16_t>(36);
    ASSERT_TRUE(frame(ROUTE_STATE_SLIDE_2).done());
    EXPECT_EQ(rec().handler(), ROUTE_STATE_CHOICE);
    EXPECT_EQ(rec().get<uint16_t>(36), after_counter) << "the counter is cleared as a word";
    EXPECT_EQ(rec().get<int32_t>(44), 0);
    EXPECT_EQ(rec().get<int32_t>(48), 0);
    EXPECT_EQ(rec().get<int16_t>(34), 0);
}

// The picked branch stays in place with a border, while the other takes the y offset and the
// counter as its high zoom byte: 134 + 6 = 140 and 0x0800.
TEST_F(RouteMap, ChoiceBlinksUntilChosenThenTheFlaggedBranchGrowsAway) {
    hm.put16(obj + 58, 4);
    struct Case {
        const char* what;
        uint8_t flags, frame_low;
        std::vector<Drawn> want;
    };
    const Case cases[] = {
        {"upper pending, blink on", 0x00, 0x02,
         {{0x204, 104, 84, 0}, {TILE_BORDER, 104, 84, 0}, {0x205, 184, 34, 0}, {TILE_BLINK_BORDER, 184, 34, 0},
          {0x206, 184, 140, 0x0800}, {TILE_BRANCH, 184, 140, 0x0800}}},
        {"lower pending, blink off", 0x01, 0xFD,
         {{0x204, 104, 84, 0}, {TILE_BORDER, 104, 84, 0}, {0x205, 184, 40, 0x0800}, {TILE_BRANCH, 184, 40, 0x0800},
          {0x206, 184, 134, 0}, {TILE_BORDER, 184, 134, 0}}},
        {"chosen, blink bit ignored", 0x03, 0x02,
         {{0x204, 104, 84, 0}, {TILE_BORDER, 104, 84, 0}, {0x205, 184, 40, 0x0800}, {TILE_BRANCH, 184, 40, 0x0800},
          {0x206, 184, 134, 0}, {TILE_BORDER, 184, 134, 0}}},
    };
    for (const Case& k : cases) {
        hm.put8(RAM_ROUTE_FLAGS, k.flags);
        hm.put8(RAM_GAME_FRAME_LOW, k.frame_low);
        put_map(ROUTE_STATE_CHOICE, 0x0008, 0x00010000, 0x00060000);
        hm.put16(obj + 58, 4);
        hm.put16(obj + 62, 1);
        hm.put16(obj + 30, 0x5555);  // cleared before the first picture
        ASSERT_TRUE(frame(ROUTE_STATE_CHOICE).done()) << k.what;
        EXPECT_EQ(drawn(), k.want) << k.what;
        // Only a made choice moves the values, by the first slide's steps with the sign turned: 8
        // + 16 = 24, 1 + 3.5 = 4.5 and 6 + 2.5 = 8.5 pixels. A pending one leaves them as they
        // are.
        const bool chosen = k.flags & 0x02;
        EXPECT_EQ(rec().get<int16_t>(34), chosen ? 24 : 8) << k.what;
        EXPECT_EQ(rec().get<int32_t>(44), chosen ? 0x48000 : 0x10000) << k.what;
        EXPECT_EQ(rec().get<int32_t>(48), chosen ? 0x88000 : 0x60000) << k.what;
    }
    // The flagged branch is drawn up to a counter of 255; the counter is
    // signed, so one below 0 is drawn too.
    hm.put8(RAM_ROUTE_FLAGS, 0x01);
    // Flag bit 1 is clear here, so the counter stays put and each value is tested as given. 0xFFF0
    // is -16.
    for (uint16_t counter : {uint16_t(255), uint16_t(0xFFF0)}) {
        put_map(ROUTE_STATE_CHOICE, counter);
        hm.put16(obj + 58, 4);
        hm.put16(obj + 62, 1);
        ASSERT_TRUE(frame(ROUTE_STATE_CHOICE).done());
        EXPECT_EQ(drawn().size(), 6u) << hex(counter);
    }

    // After the choice the counter climbs by 16 to 256, where the lower
    // branch is no longer drawn.
    hm.put8(RAM_ROUTE_FLAGS, 0x03);
    put_map(ROUTE_STATE_CHOICE, 240);
    hm.put16(obj + 58, 4);
    hm.put16(obj + 62, 1);
    ASSERT_TRUE(frame(ROUTE_STATE_CHOICE).done());
    EXPECT_EQ(rec().get<int16_t>(34), 256);
    // Six sprites are three pictures with their frames. This frame was drawn with 240 before the
    // step to 256, so the missing pair shows only on the next frame.
    EXPECT_EQ(drawn().size(), 6u);
    ASSERT_TRUE(frame(ROUTE_STATE_CHOICE).done());
    EXPECT_EQ(rec().get<int16_t>(34), 256);
    EXPECT_EQ(drawn().size(), 4u);
    // 241 + 16 = 257 is held at 256 too.
    put_map(ROUTE_STATE_CHOICE, 241);
    hm.put16(obj + 58, 4);
    hm.put16(obj + 62, 1);
    ASSERT_TRUE(frame(ROUTE_STATE_CHOICE).done());
    EXPECT_EQ(rec().get<int16_t>(34), 256);
    hm.put8(RAM_ROUTE_FLAGS, 0x83);
    ASSERT_TRUE(frame(ROUTE_STATE_CHOICE).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 2));
}

// One bad frame must stop the whole row even when it comes late, as with marker 27, the last of
// the tree.
TEST_F(RouteMap, AnOversizedFrameDeclinesBeforeAnyDraw) {
    struct Case {
        uint32_t row;
        uint32_t frame;  // made a grid of 65536 x 65536 cells
    };
    // With +58 at 2 and +62 at 1 the pictures are 2, 3 and 4, so the slide case spoils the upper
    // branch and the choice case the lower one.
    const Case cases[] = {{TREE_ROW, PICTURES + 0x100 + 8 * 27}, {ROUTE_STATE_TRAIL, ROUTE_FRAME_BLINK_DOT}, {SLIDE1_ROW, ROUTE_FRAME_BRANCH},
                          {ROUTE_STATE_SLIDE_2, PICTURES + 0x400 + 8 * 3}, {ROUTE_STATE_CHOICE, PICTURES + 0x400 + 8 * 4}};
    hm.put16(RAM_STAGE, 3);
    for (const Case& k : cases) {
        hm.poke_rom32(k.frame, 0);
        put_map(k.row);
        hm.put16(obj + 58, 2);
        hm.put16(obj + 62, 1);
        EXPECT_TRUE(declined_clean(frame(k.row))) << hex(k.row);
        // A drawable frame goes back in, so the next case can decline only because of its own
        // frame.
        put_tile_frame(hm, k.frame, 0x0ABC);
    }
    // A stage word past the route bytes is not one the game writes.
    hm.put16(RAM_STAGE, 10);
    // Stage 10 would need nine route bits, one more than the byte holds.
    put_map(ROUTE_STATE_TRAIL);
    EXPECT_TRUE(declined_clean(frame(ROUTE_STATE_TRAIL)));
}

}  // namespace
