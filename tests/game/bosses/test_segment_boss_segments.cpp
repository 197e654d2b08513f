// The segmented boss's twenty segments through their rows: the start with
// its trail, riding along (collision lists, hit shake, firing in turn), the
// rope display, the operations of their script copy, death and the fall
// with its stepped animation.
#include <vector>

#include "game/bosses/scripted/fn_19C304.h"
#include "game/bosses/scripted/fn_19D7D2.h"
#include "game/bosses/scripted/segment_boss.h"
#include "game/core/obj_init.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/segment_boss_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::seg_boss;

constexpr uint32_t SEG = obj_addr(3, 16);
constexpr uint32_t TRAIL_SETUP = 0x19D988, ALIVE = 0x19D876, FALLING = 0x19E65A;
constexpr uint32_t RIDE_ANIM = 0x19DEB4, ROPE_ANIM = 0x19DF76;
constexpr uint32_t TARGET_AT_PLACE_ENTRY = 0x19DD3C;
constexpr uint32_t DIRECTIONS = RIDE_ANIM + 2;  // 32 entries {frame, attribute}, up to the rope's
constexpr uint32_t ROPE_FRAME = 0x1D0200;
constexpr uint16_t ROPE_TILE = 0x0777;
constexpr uint32_t TRAILS = 0x41B8E8;

constexpr uint32_t trail(uint32_t i) { return TRAILS + 192 * i; }
constexpr uint32_t entry(uint32_t i, uint32_t k) { return trail(i) + 12 * k; }

// Row n of the segment table: offsets that name the row, and 200.0 + n hit points.
constexpr int16_t row_x(uint32_t n) { return int16_t(10 + n); }
constexpr int16_t row_y(uint32_t n) { return int16_t(-20 - int32_t(n)); }
constexpr int16_t ride_x(uint32_t n) { return int16_t(30 + 2 * n); }
constexpr int16_t ride_y(uint32_t n) { return int16_t(5 - int32_t(n)); }
constexpr uint16_t ride_heading(uint32_t n) { return uint16_t(0x0800 * n + 0x0300); }

// Set up, the base fixture's records included, on records whose unset bytes are 0.
class Segments : public SegmentBossTest {
protected:
    Segments() {
        controller(100, 60);
        for (uint32_t n = 0; n < 20; n++) {
            const uint32_t r = SEG_SEGMENT_TABLE + 14 * n;
            hm.poke_rom16(r, uint16_t(row_x(n)));
            hm.poke_rom16(r + 2, uint16_t(row_y(n)));
            hm.poke_rom16(r + 4, uint16_t(ride_x(n)));
            hm.poke_rom16(r + 6, uint16_t(ride_y(n)));
            hm.poke_rom16(r + 8, ride_heading(n));
            hm.poke_rom32(r + 10, uint32_t(fixed(200 + int32_t(n))));
        }
        for (uint32_t n = 0; n < 32; n++) {
            hm.poke_rom32(DIRECTIONS + 6 * n, n % 2 ? GRID_FRAME : TILE_FRAME);
            hm.poke_rom16(DIRECTIONS + 6 * n + 4, uint16_t(0x0100 + n));
        }
        hm.poke_rom16(RIDE_ANIM, 10);
        put_tile_frame(hm, ROPE_FRAME, ROPE_TILE, 0x0002);
        hm.poke_rom16(ROPE_ANIM, 0);
        put_anim_list(hm, ROPE_ANIM + 2, {{1, ROPE_FRAME}, {-1, 0}});
        ListScript(hm, SEG_SEGMENT_SCRIPT_FLIGHT).op(SCRIPT_OP_WAIT, 0x0040);
        ListScript(hm, SEG_SEGMENT_SCRIPT_FALL).op(SCRIPT_OP_TURN, 0x0020, 0, 0);
        put_sound_commands(hm, {SOUND_LANDING, SOUND_EXPLOSION});
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
        hm.put16(SEG_SEGMENTS_LOST, 0);  // the boss's start and its reset clear the counts
        hm.put16(SEG_PARTS_LOST, 0);
    }

    // Segment i alive, riding along at its place (or the given position),
    // with the ride-along animation and hp 50.0.
    void segment(uint32_t i, int16_t x = 130, int16_t y = 65) {
        GameObj s = GameObj{}.handler(ALIVE).parent(CTL_OBJ).player_index(uint8_t(i)).hp(fixed(50));
        s.param(trail(i)).rel_x(row_x(i)).rel_y(row_y(i)).world_x(fixed(x, 0x1111)).world_y(fixed(y, 0x2222));
        s.anim_type(10).anim_list(DIRECTIONS).frame(TILE_FRAME).coll_flags(10);
        s.script(SEG_SEGMENT_SCRIPT_FLIGHT).script_timer(0x0040).target(PLAYER_RECS[0]).loop_count(0);
        // What the start's clear leaves.
        s.flip(0).colour(0).zoom_y(0).zoom_x(0).angle(0).speed(0).velocity2(0).aux(0).hit_by(0);
        s.put<int16_t>(100, ride_x(i));
        s.put<int16_t>(102, ride_y(i));
        s.put<uint16_t>(104, ride_heading(i));
        s.put<uint16_t>(106, 10);
        put_obj(hm, 3, 16, s);
    }
    RowResult run(uint32_t row = ALIVE, uint32_t o = SEG) { return frame(row, o); }
    std::vector<uint32_t> targets() const { return coll_list(hm, COLL_TARGETS); }
    std::vector<uint32_t> hazards() const { return coll_list(hm, COLL_HAZARDS); }
};

// ---- the start ------------------------------------------------------------------------------------

TEST_F(Segments, TheStartTakesItsRowAndFillsItsTrail) {
    rom_bytes(hm, ROM_RANK_HP_BONUS, 16, [](uint32_t i) { return uint8_t(i == 2 ? 10 : 50 + i); });
    hm.put8(RAM_RANK_BYTE, 0x21);
    for (uint32_t a = trail(3); a < trail(4); a++) hm.put8(a, 0xEE);
    put_obj(hm, 3, 16, GameObj{}.handler(SEG_CORE_STATE_SEGMENT).parent(CTL_OBJ).param(0xABCD0003).speed(9).hp(3));
    const RowResult r = run(SEG_CORE_STATE_SEGMENT);
    ASSERT_TRUE(r.done());
    const uint16_t x = 100 + 13, y = uint16_t(60 - 23);
    native_regs_t want = after(SEG);
    want.d[0] = x;
    want.d[1] = (want.d[1] & 0xFFFF0000) | y;
    want.d[7] = want.d[7] | 0xFFFF;
    want.a[1] = SEG_SEGMENT_TABLE + 14 * 3 + 14;
    want.a[3] = trail(3) + 192;
    want.a[4] = CTL_OBJ;
    EXPECT_TRUE(same_regs(r.regs, want));

    const GameObj s = obj(SEG);
    EXPECT_EQ(s.handler(), ALIVE);
    EXPECT_EQ(s.param(), trail(3));
    EXPECT_EQ(s.player_index(), 3);
    EXPECT_EQ(s.box_left(), 8);
    EXPECT_EQ(s.box_right(), 24);
    EXPECT_EQ(s.box_top(), 8);
    EXPECT_EQ(s.box_bottom(), 24);
    EXPECT_EQ(s.attack(), fixed(1));
    EXPECT_EQ(s.anim_type(), 10);
    EXPECT_EQ(s.anim_list(), RIDE_ANIM + 2);
    EXPECT_EQ(s.script(), SEG_SEGMENT_SCRIPT_FLIGHT);
    EXPECT_EQ(s.script_timer(), 0x0040);
    EXPECT_EQ(s.loop_count(), 0);
    EXPECT_EQ(s.target(), PLAYER_RECS[0]);
    EXPECT_EQ(s.get<uint16_t>(98), 0);
    EXPECT_EQ(s.coll_flags(), 10);
    EXPECT_EQ(s.speed(), 0);
    EXPECT_EQ(s.rel_x(), row_x(3));
    EXPECT_EQ(s.rel_y(), row_y(3));
    EXPECT_EQ(s.get<int16_t>(100), ride_x(3));
    EXPECT_EQ(s.get<int16_t>(102), ride_y(3));
    EXPECT_EQ(s.get<uint16_t>(104), ride_heading(3));
    EXPECT_EQ(s.get<uint16_t>(106), 10);
    // 203.0 raised by twice its hundredth times 10.
    EXPECT_EQ(s.hp(), fixed(223));
    EXPECT_EQ(s.world_x(), fixed(x));
    EXPECT_EQ(s.world_y(), fixed(y));
    for (uint32_t k = 0; k < 16; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(hm.ram16(entry(3, k)), x);
        EXPECT_EQ(hm.ram16(entry(3, k) + 2), y);
        EXPECT_EQ(hm.ram32(entry(3, k) + 4), uint32_t(x) << 16 | 0xEEEE);
        EXPECT_EQ(hm.ram32(entry(3, k) + 8), uint32_t(y) << 16 | 0xEEEE);
    }
    EXPECT_EQ(hm.ram8(trail(4)), 0);

    // An animation the controller cannot start declines.
    put_obj(hm, 3, 16, GameObj{}.handler(SEG_CORE_STATE_SEGMENT).parent(CTL_OBJ).param(3));
    hm.poke_rom16(RIDE_ANIM, 13);
    EXPECT_TRUE(declined_clean(run(SEG_CORE_STATE_SEGMENT)));
}

TEST_F(Segments, TheTrailSetUpOfASegmentUsesItsIndex) {
    segment(5, 1, 2);
    const RowResult r = run(TRAIL_SETUP);
    ASSERT_TRUE(r.done());
    const uint16_t x = 100 + 15, y = uint16_t(60 - 25);
    EXPECT_EQ(r.regs.d[0], x);
    EXPECT_EQ(r.regs.a[3], trail(5) + 192);
    EXPECT_TRUE(writes_only(r, {{SEG, SEG + 107}, {trail(5), trail(6) - 1}}));
    EXPECT_EQ(hm.ram16(entry(5, 15) + 4), x);
    EXPECT_EQ(hm.ram16(entry(5, 0) + 8), y);
    EXPECT_EQ(obj(SEG).world_pixel_x(), int16_t(x));
    EXPECT_EQ(obj(SEG).param(), trail(5));
}

// ---- riding along ------------------------------------------------------------------------------

TEST_F(Segments, ARidingSegmentKeepsItsPlaceAndJoinsTheListsWhenInReach) {
    for (const bool out_of_reach : {false, true}) {
        SCOPED_TRACE(out_of_reach);
        segment(2);
        hm.put32(COLL_TARGET_END, COLL_TARGETS.start);
        hm.put32(COLL_HAZARD_END, COLL_HAZARDS.start);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(SB_CTL_BITS, out_of_reach ? 0xCD : 0xCC);
        hm.put8(SB_BODY_COLOUR, 0x33);
        hm.put8(SEG + 52, 20);  // as a flight leaves them
        hm.put32(SEG, 0);       // the state writes itself back
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        const GameObj s = obj(SEG);
        EXPECT_EQ(s.handler(), ALIVE);
        EXPECT_EQ(s.world_x(), fixed(100 + ride_x(2), 0x1111));
        EXPECT_EQ(s.world_y(), fixed(60 + ride_y(2), 0x2222));
        EXPECT_EQ(s.angle(), ride_heading(2));
        // Heading 0x1300: direction (0x13 + 4) / 8 = 2, a one-tile frame.
        EXPECT_EQ(s.flip(), 2);
        EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{0x0123, 134 - 8, 63 - 8, 0}}));
        EXPECT_EQ(s.colour(), 0x33);
        EXPECT_EQ(s.coll_flags(), 10);
        EXPECT_EQ(targets(), out_of_reach ? std::vector<uint32_t>{} : std::vector<uint32_t>{SEG});
        EXPECT_EQ(hazards(), out_of_reach ? std::vector<uint32_t>{} : std::vector<uint32_t>{SEG});
        EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
        EXPECT_EQ(r.regs.d[0] >> 16, uint32_t(134 - 8));
    }
}

TEST_F(Segments, AHitRidingAlongOnlyShakesTheSprite) {
    segment(2);
    hm.put8(SEG + 53, 1);
    hm.put32(SEG + 54, SHOT);
    hm.put32(SB_RNG2_SEED, 0x7A33C0EC);  // both draws other for range 3 or for a mask one bit wider
    const uint32_t seed = hm.ram32(SB_RNG2_SEED);
    std::vector<int16_t> d;
    capture([&] {
        d.push_back(Obj_RandRange(&ctx, 2));
        d.push_back(Obj_RandRange(&ctx, 2));
    });
    hm.put32(SB_RNG2_SEED, seed);
    hm.put8(SB_BODY_COLOUR, 0);
    ASSERT_TRUE(run().done());
    EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{0x0123, 134 - 8 + d[0], 63 - 8 + d[1], 0}}));
    EXPECT_EQ(obj(SEG).hit_by(), 0);
    EXPECT_EQ(obj(SEG).colour(), 0);
    EXPECT_EQ(obj(SEG).hp(), fixed(50));
}

// Segments i and i + 10 fire together in a 16-frame window out of 160, on
// its frames whose low two bits are 0.
TEST_F(Segments, RidingSegmentsFireInTurn) {
    struct Case {
        uint32_t i;
        uint16_t frame;
        uint8_t ctl;
        uint32_t shot;  // 0: none
    } cases[] = {
        {4, 64, 0x10, 0x18339C}, {14, 64, 0x10, 0x18339C}, {14, 76, 0x18, 0x183584},
        {4, 224, 0x10, 0x18339C}, {5, 64, 0x10, 0},        {4, 65, 0x10, 0},
        {4, 64, 0x08, 0},         {4, 80, 0x10, 0},        {0, 0, 0x10, 0x18339C},
        {4, 66, 0x10, 0},  // in its window, but only every fourth frame fires
        {4, 72, 0x10, 0x18339C},  // the window is 16 frames, not 8
        {8, 0x8000, 0x10, 0x18339C},  // the frame word is unsigned: window 2048
        {4, 144, 0x10, 0},            // window 9: the turn is ten windows, not five
        {9, 64, 0x10, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.i << " " << k.frame << " " << hex(k.ctl));
        pool_all_free(hm);
        controller(100, 60);
        segment(k.i);
        hm.put8(SB_CTL_BITS, k.ctl | 0x01);
        hm.put8(SB_BODY_COLOUR, 0x33);
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(run().done());
        if (k.shot == 0) {
            EXPECT_TRUE(group_empty(9));
            EXPECT_EQ(obj(SEG).colour(), 0x33);
            continue;
        }
        EXPECT_EQ(live(9, 2, k.shot), std::vector<uint32_t>{obj_addr(9, 0)});
        EXPECT_EQ(obj(obj_addr(9, 0)).param(), 0x0800u | (ride_heading(k.i) >> 8));
        EXPECT_EQ(obj(obj_addr(9, 0)).parent(), SEG);
        EXPECT_EQ(obj(SEG).colour(), 4);
    }
    // With group 9 full the shot goes into group 10.
    pool_all_free(hm);
    controller(100, 60);
    segment(4);
    fill_group(9);
    hm.put8(SB_CTL_BITS, 0x11);
    hm.put16(RAM_GAME_FRAME, 64);
    ASSERT_TRUE(run().done());
    EXPECT_EQ(live(10, 1, 0x18339C), std::vector<uint32_t>{obj_addr(10, 0)});
    EXPECT_EQ(obj(obj_addr(10, 0)).param(), 0x0800u | (ride_heading(4) >> 8));
}

// ---- the rope display ---------------------------------------------------------------------------

class Rope : public Segments {
protected:
    // Segment 2 out at (x, y) with trail cursor k; the trail's other
    // entries hold `far` segment positions with their rope points at the
    // place by the anchor.
    void flying(int16_t x, int16_t y, uint16_t k, bool far) {
        segment(2, x, y);
        hm.put16(SEG + 32, 0x5A00);
        hm.put16(SEG + 98, k);
        hm.put8(SB_CTL_BITS, 0x20);
        for (uint32_t n = 0; n < 16; n++) {
            hm.put16(entry(2, n), uint16_t(far ? 300 : 112));
            hm.put16(entry(2, n) + 2, uint16_t(far ? 200 : 38));
            hm.put32(entry(2, n) + 4, uint32_t(fixed(112)));
            hm.put32(entry(2, n) + 8, uint32_t(fixed(38)));
        }
    }
    std::vector<uint16_t> tiles() const {
        std::vector<uint16_t> out;
        for (const SpriteDrawn& d : drawn_sprites(hm)) out.push_back(d.tile);
        return out;
    }
};

TEST_F(Rope, ASegmentNearItsPlaceEndsTheRopeAtOnceOnItsRidingHeading) {
    flying(120, 45, 7, false);
    hm.put16(SEG + 28, 0x0044);
    hm.put8(SB_BODY_COLOUR, 0x35);
    hm.put32(SEG, 0);  // the state writes itself back
    const RowResult r = run();
    ASSERT_TRUE(r.done());
    // The head, then the segment: the rope ends on its first entry.
    EXPECT_EQ(tiles(), (std::vector<uint16_t>{ROPE_TILE, 0x0123}));
    // The trail's newest entry: the segment and the place by the anchor.
    EXPECT_EQ(hm.ram16(entry(2, 7)), 120);
    EXPECT_EQ(hm.ram16(entry(2, 7) + 2), 45);
    EXPECT_EQ(hm.ram16(entry(2, 7) + 4), 112);
    EXPECT_EQ(hm.ram16(entry(2, 7) + 8), 38);
    const GameObj s = obj(SEG);
    // Drawn on the riding heading's direction frame (0x13 -> 2) at the segment.
    EXPECT_EQ(s.flip(), 2);
    EXPECT_EQ(drawn_sprites(hm).back(), (SpriteDrawn{0x0123, 120 - 8, 45 - 8, 0}));
    EXPECT_EQ(s.get<uint16_t>(28) & 0xFF00, 0x0200);  // the flip byte from the frame
    EXPECT_EQ(s.colour(), 0x35);
    EXPECT_EQ(s.get<uint16_t>(106), 10);
    EXPECT_EQ(s.angle(), 0x5A00);
    EXPECT_EQ(s.get<uint16_t>(98), 8);
    EXPECT_EQ(s.coll_flags(), 20);
    EXPECT_EQ(s.handler(), ALIVE);
    EXPECT_EQ(s.anim_type(), 10);
    // Hazards first, then targets; A1 the targets' new end.
    EXPECT_EQ(hazards(), std::vector<uint32_t>{SEG});
    EXPECT_EQ(targets(), std::vector<uint32_t>{SEG});
    EXPECT_EQ(r.regs.a[1], COLL_TARGETS.start + 4);
}

TEST_F(Rope, AFarRopeDrawsSixteenLinksAtMost) {
    flying(300, 200, 0, true);
    // Every entry's segment position its own, so each link has its heading.
    for (uint32_t n = 1; n < 16; n++) {
        hm.put16(entry(2, n), uint16_t(300 - 7 * n));
        hm.put16(entry(2, n) + 2, uint16_t(200 - 9 * n));
    }
    hm.put8(SB_CTL_BITS, 0x21);
    // The newest entry's rope point keeps its fractions, which the head's
    // 32 steps toward the segment take just short of the next pixel across
    // and just onto it down.
    uint8_t toward = 0;
    capture([&] { toward = uint8_t(Obj_Atan2(&ctx, 300 - 112, 200 - 38)); });
    const uint16_t fx = uint16_t(0xFFFF - 32 * sin_entry(toward + 64u)), fy = uint16_t(0x10000 - 32 * sin_entry(toward));
    hm.put16(entry(2, 0) + 6, fx);
    hm.put16(entry(2, 0) + 10, fy);
    const RowResult r = run();
    ASSERT_TRUE(r.done());
    // The head and sixteen links, then the segment.
    const std::vector<uint16_t> t = tiles();
    ASSERT_GE(t.size(), 18u);
    EXPECT_EQ(std::vector<uint16_t>(t.begin(), t.begin() + 17), std::vector<uint16_t>(17, ROPE_TILE));
    EXPECT_NE(t[17], ROPE_TILE);
    // Each link moved its entry's rope point 56 pixels toward its segment
    // position and is drawn there, the trail walked backward from the cursor.
    const std::vector<SpriteDrawn> d = drawn_sprites(hm);
    uint8_t head = 0;
    capture([&] { head = uint8_t(Obj_Atan2(&ctx, 300 - 112, 200 - 38)); });
    // The head's point 32 steps on: a step short of the next pixel across, on it down.
    const uint32_t head_x = uint32_t(fixed(112, fx)) + uint32_t(32 * sin_entry(head + 64u));
    const uint32_t head_y = uint32_t(fixed(38, fy)) + uint32_t(32 * sin_entry(head));
    ASSERT_EQ(head_x & 0xFFFF, 0xFFFFu);
    ASSERT_EQ(head_y & 0xFFFF, 0u);
    EXPECT_EQ(d[0].x, int16_t(head_x >> 16) - 8);
    EXPECT_EQ(d[0].y, int16_t(head_y >> 16) - 8);
    for (uint32_t j = 0; j < 16; j++) {
        SCOPED_TRACE(j);
        const uint32_t n = (16 - j) & 15;
        uint8_t a = 0;
        capture([&] { a = uint8_t(Obj_Atan2(&ctx, int16_t(300 - 7 * n - 112), int16_t(200 - 9 * n - 38))); });
        const uint32_t x = uint32_t(fixed(112, n == 0 ? fx : 0)) + uint32_t(56 * sin_entry(a + 64u));
        const uint32_t y = uint32_t(fixed(38, n == 0 ? fy : 0)) + uint32_t(56 * sin_entry(a));
        EXPECT_EQ(hm.ram32(entry(2, n) + 4), x);
        EXPECT_EQ(hm.ram32(entry(2, n) + 8), y);
        EXPECT_EQ(d[1 + j].x, int16_t(x >> 16) - 8);
        EXPECT_EQ(d[1 + j].y, int16_t(y >> 16) - 8);
    }
    // The segment is drawn at the last link's point, on that link's heading.
    uint8_t last = 0;
    capture([&] { last = uint8_t(Obj_Atan2(&ctx, int16_t(300 - 7 - 112), int16_t(200 - 9 - 38))); });
    const uint8_t dir = uint8_t(last + 4) / 8;
    const GameObj s = obj(SEG);
    EXPECT_EQ(s.flip(), dir);
    EXPECT_EQ(s.frame(), dir % 2 ? GRID_FRAME : TILE_FRAME);
    const int across = dir % 2 ? 3 : 1, down = dir % 2 ? 2 : 1;
    EXPECT_EQ(s.pixel_x() + 8 * across, int16_t(hm.ram16(entry(2, 1) + 4)));
    EXPECT_EQ(s.pixel_y() + 8 * down, int16_t(hm.ram16(entry(2, 1) + 8)));
    EXPECT_EQ(s.angle(), 0x5A00);
    // Out of reach: in no list.
    EXPECT_TRUE(targets().empty());
    EXPECT_TRUE(hazards().empty());
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
}

// With a rope animation of direction frames every link shows its own
// heading, and the rope ends on the first entry whose rope point lies within
// 21 pixels of its segment position each way; the segment then faces that
// entry. The rope's flip byte is left in the alternate word.
TEST_F(Rope, EachLinkFacesItsHeadingAndTheRopeEndsWithin21Pixels) {
    constexpr uint32_t ROPE_DIRS = ROPE_ANIM + 2, ROPE_DIR_FRAMES = 0x1D1000;
    hm.poke_rom16(ROPE_ANIM, 10);
    for (uint32_t n = 0; n < 32; n++) {
        put_tile_frame(hm, ROPE_DIR_FRAMES + 8 * n, uint16_t(0x0800 + n));
        hm.poke_rom32(ROPE_DIRS + 6 * n, ROPE_DIR_FRAMES + 8 * n);
        hm.poke_rom16(ROPE_DIRS + 6 * n + 4, uint16_t(0x40 + n));
    }
    const auto dir = [](uint8_t a) { return uint8_t(uint8_t(a + 4) / 8); };
    const auto atan = [&](int16_t dx, int16_t dy) {
        uint8_t a = 0;
        capture([&] { a = uint8_t(Obj_Atan2(&ctx, dx, dy)); });
        return a;
    };
    // The cursor at the trail's last entry, 15. Entry 14 lies (dx, dy) from
    // its rope point; entry 13, the next older, is near, so a rope that
    // passes entry 14 ends on entry 13. The cursor then wraps to 0.
    struct Case {
        int16_t dx, dy;
        bool ends;
    } cases[] = {{21, -21, true}, {-21, 21, true}, {0, 0, true}, {22, 0, false}, {0, -22, false}, {-22, 21, false},
                 {21, 22, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
        flying(300, 200, 15, false);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(entry(2, 14), uint16_t(112 + k.dx));
        hm.put16(entry(2, 14) + 2, uint16_t(38 + k.dy));
        hm.put16(entry(2, 13), 117);
        hm.put16(entry(2, 13) + 2, 30);
        ASSERT_TRUE(run().done());
        const uint8_t head = atan(300 - 112, 200 - 38);
        std::vector<uint16_t> want = {uint16_t(0x0800 + dir(head)), uint16_t(0x0800 + dir(head))};
        uint8_t faces = atan(k.dx, k.dy);
        int16_t end_x = int16_t(112 + k.dx), end_y = int16_t(38 + k.dy);
        if (!k.ends) {
            want.push_back(uint16_t(0x0800 + dir(faces)));
            faces = atan(117 - 112, 30 - 38);
            end_x = 117, end_y = 30;
        }
        const uint8_t rope_dir = dir(uint8_t(want.size() == 2 ? head : atan(k.dx, k.dy)));
        // The segment after the rope: one tile, or six on the odd directions' grid.
        const int across = dir(faces) % 2 ? 3 : 1, down = dir(faces) % 2 ? 2 : 1;
        const std::vector<uint16_t> t = tiles();
        ASSERT_EQ(t.size(), want.size() + size_t(across * down));
        EXPECT_EQ(std::vector<uint16_t>(t.begin(), t.begin() + ptrdiff_t(want.size())), want);
        const GameObj s = obj(SEG);
        EXPECT_EQ(s.flip(), dir(faces));
        EXPECT_EQ(s.pixel_x() + 8 * across, end_x);
        EXPECT_EQ(s.pixel_y() + 8 * down, end_y);
        EXPECT_EQ(s.get<uint16_t>(106), uint16_t((0x40 + rope_dir) << 8 | 10));
        EXPECT_EQ(s.angle(), 0x5A00);
        EXPECT_EQ(s.get<uint16_t>(98), 0);
    }
}

TEST_F(Rope, AHitShowsTheFlashColourThenTheAfterColour) {
    struct Case {
        uint8_t colour, hit;
        uint8_t after;
    } cases[] = {{0, 1, 6}, {6, 0, 8}, {6, 2, 8}, {8, 0, 0x35}, {3, 0, 0x35}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.colour) << " " << int(k.hit));
        flying(120, 45, 7, false);
        hm.put8(SEG + 29, k.colour);
        hm.put8(SEG + 53, k.hit);
        hm.put32(SEG + 54, SHOT);
        hm.put8(SB_BODY_COLOUR, 0x35);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(SEG).colour(), k.after);
        EXPECT_EQ(obj(SEG).hit_by(), 0);
    }
}

// The segments' own script copy: its operations and what it hands on.
TEST_F(Rope, TheSegmentsScriptCopyRunsItsOperations) {
    ListScript s(hm, 0x1D4000);
    s.op(0x178B2C, 0, 5, 0x0123)
        .op(0x178BB4, 0)
        .op(0x19DD5A, 0)
        .op(0x19DD78, 0)
        .op(SCRIPT_OP_VELOCITY, 0, 64, 32)
        .op(SCRIPT_OP_SOUND, 0, 37, -1)
        .op(SCRIPT_OP_WAIT, 9);
    flying(120, 45, 7, false);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    hm.put32(SEG + 68, 0x1D4000);
    hm.put16(SEG + 72, 0);
    hm.put16(SEG + 66, 64);
    const RowResult r = run();
    ASSERT_TRUE(r.done());
    const GameObj o = obj(SEG);
    // 0x19DD5A then 0x178BB4 both write +76: the point from the anchor, 0x19DD5A last.
    EXPECT_EQ(o.target_x(), 100 + ride_x(2));
    EXPECT_EQ(o.target_y(), 60 + ride_y(2));
    // Placed, then moved by the velocities 128 and 0x0123 + 32.
    EXPECT_EQ(o.velocity2(), 0x0123 + 32);
    EXPECT_EQ(o.speed(), 128);
    EXPECT_EQ(uint32_t(o.world_x()), uint32_t(fixed(100 + ride_x(2), 0x1111)) + ((uint32_t(128 + 32) << 8) & ~0x3FFFu));
    EXPECT_EQ(uint32_t(o.world_y()), uint32_t(fixed(60 + ride_y(2), 0x2222)) + ((uint32_t(0x0123 + 32 + 32) << 8) & ~0x3FFFu));
    EXPECT_EQ(o.script(), 0x1D4000u + 60);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING});

    // An operation neither the copy nor the engine knows: no sound, no change.
    ListScript(hm, 0x1D5000).op(SCRIPT_OP_SOUND, 0, 22, -1).op(0x178AAA, 3);
    flying(120, 45, 7, false);
    hm.put32(SEG + 68, 0x1D5000);
    hm.put16(SEG + 72, 0);
    const RowResult d = run();
    EXPECT_TRUE(declined_clean(d));
    EXPECT_TRUE(d.sound_msgs.empty());
}

TEST_F(Rope, TheFlightAimsBackAtThePlaceOnItsMarkedEntry) {
    flying(150, 90, 3, false);
    hm.poke_rom32(TARGET_AT_PLACE_ENTRY, SCRIPT_OP_HOME_TURNING);
    hm.poke_rom16(TARGET_AT_PLACE_ENTRY + 4, 0x8000);
    hm.put32(SEG + 68, TARGET_AT_PLACE_ENTRY);
    hm.put16(SEG + 72, 0x8000);
    hm.put16(SEG + 66, 0x0200);
    const RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(SEG).target_x(), 100 + ride_x(2));
    EXPECT_EQ(obj(SEG).target_y(), 60 + ride_y(2));
    EXPECT_NE(obj(SEG).world_x(), fixed(150, 0x1111));

    // Aiming at the target object moves at once, the heading masked and
    // biased by operand 2.
    flying(150, 90, 3, false);
    put_player(hm, 0, PlayerRec{}.pixel_x(10).pixel_y(20));
    ListScript(hm, 0x1D6000).op(SCRIPT_OP_TURN_TO_OBJECT, 0x8000, 32, 0x08F0);
    hm.put32(SEG + 68, 0x1D6000);
    hm.put16(SEG + 72, 0x8000);
    hm.put16(SEG + 66, 64);
    const RowResult aimed = run();
    ASSERT_TRUE(aimed.done());
    uint8_t a = 0;
    capture([&] { a = uint8_t(Obj_Atan2(&ctx, 10 + 24 - 150, 20 + 16 - 90)); });
    const uint8_t angle = uint8_t((a & 0xF0) + 0x08);
    EXPECT_EQ(obj(SEG).angle() >> 8, angle);
    EXPECT_EQ(obj(SEG).speed(), 96);
    // (96 + 32) >> 6 = 2 steps.
    EXPECT_EQ(obj(SEG).world_x(), int32_t(uint32_t(fixed(150, 0x1111)) + uint32_t(2 * sin_entry(angle + 64u))));
    EXPECT_EQ(obj(SEG).world_y(), int32_t(uint32_t(fixed(90, 0x2222)) + uint32_t(2 * sin_entry(angle))));
    // The move's y step, upward, stays in D1's high word past the one-tile draw.
    EXPECT_EQ(aimed.regs.d[1] >> 16, 0xFFFFu);
}

// ---- death and the fall ------------------------------------------------------------------------------

TEST_F(Segments, ADestroyedSegmentPaysReportsItselfAndStartsToFall) {
    struct Case {
        uint8_t hit_by;
        uint32_t partner;
        uint32_t score0, score1, rank_aux;
    } cases[] = {{1, SHOT, 1000, 32000, 5 + 76895}, {2, PLAYER_RECS[0], 31000, 2000, 5 + 76895}, {0, SHOT, 1000, 2000, 5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        pool_all_free(hm);
        controller(100, 60);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        segment(6);
        hm.put32(SEG + 36, 0);
        hm.put8(SEG + 53, k.hit_by);
        hm.put32(SEG + 54, k.partner);
        hm.put16(SEG + 20, 40);
        hm.put16(SEG + 24, 70);
        hm.put8(SEG + 52, 0x14);
        hm.put32(SB_RNG2_SEED, 0x5CC50001);  // 0xC5 is above 128 and folds; under a wider mask it would not
        const int16_t speed = [&] {
            int16_t v = 0;
            capture([&] { v = Obj_RandRange(&ctx, 128); });
            hm.put32(SB_RNG2_SEED, 0x5CC50001);
            return v;
        }();
        hm.put32(RAM_RANK_AUX, 5);
        hm.put16(SEG_SEGMENTS_LOST, 3);
        hm.put16(SEG_PARTS_LOST, 4);
        hm.put16(RAM_GAME_FRAME, 8);
        hm.put8(SEG + 29, 6);
        hm.put32(COLL_TARGET_END, COLL_TARGETS.start);
        hm.put32(COLL_HAZARD_END, COLL_HAZARDS.start);
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        // Drawn as it starts to fall, but out of both lists.
        EXPECT_TRUE(targets().empty());
        EXPECT_TRUE(hazards().empty());
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(score(1), k.score1);
        EXPECT_EQ(hm.ram32(RAM_RANK_AUX), k.rank_aux);
        EXPECT_EQ(hm.ram16(SEG_SEGMENTS_LOST), 4);
        EXPECT_EQ(hm.ram16(SEG_PARTS_LOST), 5);
        const ScriptBossBlock b = block();
        EXPECT_EQ(b.flags() & SB_FLAG_DEFEAT_REPORTED, SB_FLAG_DEFEAT_REPORTED);
        EXPECT_EQ(b.last_hit_kind(), uint16_t(0x1400 | k.hit_by));
        EXPECT_EQ(b.last_hitter(), k.partner);
        const GameObj s = obj(SEG);
        EXPECT_EQ(s.aux() & SBO_DEAD, SBO_DEAD);
        EXPECT_EQ(s.colour(), 0);
        EXPECT_EQ(live(5, 2, 0x179F6C), std::vector<uint32_t>{obj_addr(5, 0)});
        EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0u);
        // The fall script's first frame ran from 56, 86 on the drawn speed.
        EXPECT_EQ(s.script(), SEG_SEGMENT_SCRIPT_FALL);
        EXPECT_EQ(s.script_timer(), 0x001F);
        EXPECT_EQ(s.speed(), speed);
        EXPECT_EQ(uint32_t(s.world_x()), uint32_t(fixed(56, 0x1111)) + move_x(speed, 0));
        EXPECT_EQ(s.world_y(), fixed(86, 0x2222));
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(live(5, 2, 0x179F26), std::vector<uint32_t>{obj_addr(5, 1)});
        EXPECT_EQ(r.regs.d[0], obj_addr(5, 1));
        EXPECT_EQ(s.handler(), FALLING);
    }
    // With group 5 full the explosion and the debris go into group 6.
    pool_all_free(hm);
    controller(100, 60);
    segment(6);
    fill_group(5);
    hm.put32(SEG + 36, 0);
    hm.put16(RAM_GAME_FRAME, 8);
    const RowResult r = run();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(live(6, 1, 0x179F6C), std::vector<uint32_t>{obj_addr(6, 0)});
    EXPECT_EQ(live(6, 1, 0x179F26), std::vector<uint32_t>{obj_addr(6, 1)});
    EXPECT_EQ(r.regs.d[0], obj_addr(6, 1));
}

TEST_F(Segments, TheDestroyBitEndsEverySegmentInTheSameFrame) {
    hm.put8(SB_CTL_BITS, 0x02);
    hm.put16(RAM_GAME_FRAME, 1);
    for (const uint32_t i : {0u, 9u}) {
        segment(i);
        hm.put8(SEG + 53, 0);
        ASSERT_TRUE(run().done());
        EXPECT_EQ(obj(SEG).handler(), FALLING);
        EXPECT_EQ(obj(SEG).hp(), 0);
    }
    EXPECT_EQ(hm.ram16(SEG_SEGMENTS_LOST), 2);
    EXPECT_EQ(hm.ram16(SEG_PARTS_LOST), 2);
    EXPECT_EQ(score(0), 1000u);
    // Odd frame: no debris.
    EXPECT_TRUE(live(5, 2, 0x179F26).empty());
}

// Below the screen, or once the fight is over, a dead segment goes straight
// to be freed; the award's A1 stays, D0 and D1 keep their entry values.
TEST_F(Segments, ADeadSegmentOutOfTheFightIsHandedOverAtOnce) {
    struct Case {
        int16_t y;
        int16_t phase;
        bool released;
    } cases[] = {{285, 2, true}, {284, 2, false}, {-300, SB_PHASE_END, true}, {-300, 2, false}};  // y is signed
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.y << " " << k.phase);
        pool_all_free(hm);
        controller(100, 60);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        segment(6);
        hm.put32(SEG + 36, 0);
        hm.put8(SEG + 53, 2);
        hm.put32(SEG + 54, PLAYER_RECS[0]);
        hm.put16(SEG + 24, uint16_t(k.y));
        hm.put16(SB_PHASE, uint16_t(k.phase));
        const RowResult r = run();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(SEG).handler(), k.released ? 0x17AADAu : FALLING);
        if (!k.released) continue;
        EXPECT_EQ(obj(SEG).timer(), 1);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        native_regs_t want = after(SEG);
        want.a[1] = PLAYER_RECS[0];
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(score(0), 31000u);
    }
}

TEST_F(Segments, AFallingSegmentFallsUntilItLeavesTheScreen) {
    struct Case {
        int16_t y;
        int16_t phase;
        uint16_t frame;
        uint8_t bomb;
        uint32_t handler;
        bool debris;
    } cases[] = {
        {300, 2, 4, 0, FALLING, true},        {301, 2, 4, 0, 0x17AADA, false}, {100, SB_PHASE_END, 4, 0, 0x17AADA, false},
        {100, 2, 5, 0, FALLING, false},       {100, 2, 4, 1, FALLING, false},  {100, 2, 4, 2, FALLING, true},
        {100, 2, 6, 0, FALLING, false},  // every fourth frame, not every second
        {-400, 2, 4, 0, FALLING, true},  // y is signed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.y << " " << k.phase << " " << k.frame << " " << int(k.bomb));
        pool_all_free(hm);
        controller(100, 60);
        segment(6, 50, k.y);
        hm.put32(SEG, ALIVE);
        hm.put32(SEG + 68, SEG_SEGMENT_SCRIPT_FALL);
        hm.put16(SEG + 72, 5);
        hm.put16(SEG + 66, 0x0100);
        hm.put16(SB_PHASE, uint16_t(k.phase));
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(COLL_TARGET_END, COLL_TARGETS.start);
        hm.put32(COLL_HAZARD_END, COLL_HAZARDS.start);
        const RowResult r = run(FALLING);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(targets().empty());
        EXPECT_TRUE(hazards().empty());
        EXPECT_EQ(obj(SEG).handler(), k.handler);
        EXPECT_EQ(live(5, 2, 0x179F26).size(), k.debris ? 1u : 0u);
        if (k.handler != FALLING) {
            EXPECT_EQ(obj(SEG).timer(), 1);
            EXPECT_EQ(obj(SEG).aux() & SBO_DEAD, SBO_DEAD);
            EXPECT_TRUE(same_regs(r.regs, after(SEG)));
            continue;
        }
        EXPECT_EQ(obj(SEG).script_timer(), 4);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        if (k.debris) {
            EXPECT_EQ(r.regs.d[0], obj_addr(5, 0));
            EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0u);
        }
    }
    // Debris goes into groups 5-6 only: with both full the spawn fails.
    pool_all_free(hm);
    controller(100, 60);
    segment(6, 50, 100);
    hm.put32(SEG, FALLING);
    hm.put32(SEG + 68, SEG_SEGMENT_SCRIPT_FALL);
    hm.put16(SEG + 72, 5);
    hm.put16(RAM_GAME_FRAME, 0);
    fill_group(5);
    fill_group(6);
    const RowResult r = run(FALLING);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_TRUE(group_empty(7));
}

// The stepped records of the fall: {timer, frame, attribute, box, box, step x, step y}.
class SteppedFall : public Segments {
protected:
    static constexpr uint32_t LIST = 0x1D6000, LINKED = 0x1D7000;
    void record(uint32_t at, int16_t timer, uint32_t frame, uint16_t attr, int8_t sx, int8_t sy) {
        hm.poke_rom16(at, uint16_t(timer));
        hm.poke_rom32(at + 2, frame);
        hm.poke_rom16(at + 6, attr);
        hm.poke_rom32(at + 8, 0x00040005);
        hm.poke_rom32(at + 12, 0x00060007);
        hm.poke_rom8(at + 16, uint8_t(sx));
        hm.poke_rom8(at + 17, uint8_t(sy));
    }
    void falling(int16_t timer) {
        segment(6, 50, 100);
        hm.put32(SEG, FALLING);
        hm.put32(SEG + 68, SEG_SEGMENT_SCRIPT_FALL);
        hm.put16(SEG + 72, 5);
        hm.put16(SEG + 64, 13);
        hm.put32(SEG + 58, LIST);
        hm.put16(SEG + 62, uint16_t(timer));
        hm.put16(RAM_GAME_FRAME, 1);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    }
};

TEST_F(SteppedFall, StepsAreAddedOnEveryFrameAndRecordsLoadOnTheirTurn) {
    record(LIST, 4, TILE_FRAME, 0x0011, 3, -2);
    struct Case {
        int16_t timer;
        int16_t next_timer;
        int16_t timer_after;
        uint32_t list_after;
        int dx, dy;  // sprite move before centring
        uint8_t flip;
    } cases[] = {
        {2, 9, 1, LIST, 3, -2, 0},
        {-1, 9, -1, LIST, 3, -2, 0},
        {0, 9, 8, LIST + 18, -5, 7, 0x22},
        {0, -1, -1, LIST, 3, -2, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.timer << " " << k.next_timer);
        record(LIST + 18, k.next_timer, GRID_FRAME, 0x0022, -5, 7);
        falling(k.timer);
        ASSERT_TRUE(run(FALLING).done());
        EXPECT_EQ(int16_t(obj(SEG).anim_timer()), k.timer_after);
        EXPECT_EQ(obj(SEG).anim_list(), k.list_after);
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        ASSERT_FALSE(d.empty());
        const int cx = k.list_after == LIST ? 8 : 24, cy = k.list_after == LIST ? 8 : 16;
        const int x = obj(SEG).world_pixel_x(), y = obj(SEG).world_pixel_y();
        EXPECT_EQ(d[0].x, x + k.dx - cx);
        EXPECT_EQ(d[0].y, y + k.dy - cy);
        EXPECT_EQ(obj(SEG).flip(), k.flip);
        if (k.list_after != LIST) {
            EXPECT_EQ(obj(SEG).box_left(), 4);
        }
    }
}

TEST_F(SteppedFall, ALinkLeadsToAListOfAnyType) {
    record(LIST, 4, TILE_FRAME, 0x0011, 3, -2);
    hm.poke_rom16(LIST + 18, 0);
    hm.poke_rom32(LIST + 20, LINKED);
    // Another stepped list: its first record loads, then counts one down.
    hm.poke_rom16(LINKED, 13);
    record(LINKED + 2, 6, GRID_FRAME, 0x0033, 1, 1);
    falling(0);
    ASSERT_TRUE(run(FALLING).done());
    EXPECT_EQ(obj(SEG).anim_type(), 13);
    EXPECT_EQ(obj(SEG).anim_list(), LINKED + 2);
    EXPECT_EQ(obj(SEG).anim_timer(), 5);
    EXPECT_EQ(obj(SEG).flip(), 0x33);

    // A timed list starts through the controller; the fall's walk goes past
    // an instant entry to the next, ten bytes on.
    hm.poke_rom16(LINKED, 0);
    put_anim_list(hm, LINKED + 2, {{6, GRID_FRAME}});
    ListScript(hm, SEG_SEGMENT_SCRIPT_FALL).op(SCRIPT_OP_SOUND, 0, 37, -1).op(SCRIPT_OP_TURN, 0x0020, 0, 0);
    falling(0);
    hm.put16(SEG + 72, 0);
    const RowResult t = run(FALLING);
    ASSERT_TRUE(t.done());
    EXPECT_EQ(obj(SEG).anim_type(), 0);
    EXPECT_EQ(obj(SEG).anim_timer(), 5);
    EXPECT_EQ(obj(SEG).frame(), GRID_FRAME);
    EXPECT_EQ(obj(SEG).script(), SEG_SEGMENT_SCRIPT_FALL + 10);
    EXPECT_EQ(played(t), std::vector<uint8_t>{SOUND_LANDING});

    // A type the controller cannot start declines, its script's sound unsent.
    hm.poke_rom16(LINKED, 17);
    ListScript(hm, SEG_SEGMENT_SCRIPT_FALL).op(SCRIPT_OP_SOUND, 0, 37, -1).op(SCRIPT_OP_TURN, 0x0020, 0, 0);
    falling(0);
    hm.put16(SEG + 72, 0);
    const RowResult r = run(FALLING);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());

    // So does an operation the list-script engine does not know.
    ListScript(hm, SEG_SEGMENT_SCRIPT_FALL).op(SCRIPT_OP_SOUND, 0, 37, -1).op(0x178AAA, 3);
    falling(0);
    hm.put16(SEG + 72, 0);
    const RowResult u = run(FALLING);
    EXPECT_TRUE(declined_clean(u));
    EXPECT_TRUE(u.sound_msgs.empty());
}

}  // namespace
