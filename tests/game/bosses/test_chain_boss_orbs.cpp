// The chain boss's orb stream through its rows: the emitter's eight releases,
// the orb's start, flight, bounce off section B of the arm, the screen bounds,
// the vortex and the end on its hit points.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_12A606.h"
#include "game/bosses/hand_coded_1/fn_12B934.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/chain_arm_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t EMITTER_WAIT = 0x12B9B2, ORB_START = 0x12B9C2;
constexpr uint32_t ORB_FRAMES = 0x12BAEC, ORB_FRAME_RECS = 0x1B4000;
constexpr uint8_t FLIP_OF[4] = {0x00, 0x01, 0x03, 0x02};
constexpr uint16_t orb_tile(uint32_t i) { return uint16_t(0x600 + i); }

class ChainOrbs : public ChainArmTest {
protected:
    static constexpr uint32_t ORB_OBJ = obj_addr(9, 0);

    ChainOrbs() {
        for (uint32_t i = 0; i < 16; i++) {
            put_tile_frame(hm, ORB_FRAME_RECS + 8 * i, orb_tile(i));
            hm.poke_rom32(ORB_FRAMES + 4 * i, ORB_FRAME_RECS + 8 * i);
        }
        hm.poke_rom_bytes(ROM_QUADRANT_FLIP, {FLIP_OF[0], FLIP_OF[1], FLIP_OF[2], FLIP_OF[3]});
    }
    // An orb in flight at a pixel position, flying along `dir` at speed 14.
    uint32_t orb(int16_t x, int16_t y, uint16_t dir, uint8_t cool = 0) {
        return put_obj(hm, 9, 0, GameObj{}.handler(ORB_STREAM_FLIGHT).parent(BODY).x(fix(x)).y(fix(y)).angle(dir).speed(14).colour(0)
                                     .hp(fix(100)).timer_byte(cool).box_left(3).box_right(12).box_top(3).box_bottom(12));
    }
    // A section-B link with a 10 x 10 box at a pixel position.
    uint32_t link_at(uint32_t slot, uint32_t prev, int16_t x, int16_t y, uint16_t heading) {
        const uint32_t l = put_elem(slot, 0x12AA8E, prev, uint16_t(7 + slot), heading);
        hm.put16(l + 20, uint16_t(x));
        hm.put16(l + 24, uint16_t(y));
        hm.put32(l + 44, 0x0000000A);
        hm.put32(l + 48, 0x0000000A);
        return l;
    }
};

// The emitter sits at the body plus its offsets less 8, releases an orb at
// once and every 4 frames after, and with the seventh more becomes the
// eighth orb itself: eight orbs over 29 frames, all along one line.
TEST_F(ChainOrbs, AnEmitterReleasesEightOrbsFourFramesApartTheLastBeingItself) {
    hm.put32(BODY + 20, uint32_t(fix(200) + 0x4000));
    hm.put32(BODY + 24, uint32_t(fix(90)));
    const uint32_t param = 0x42C34E00;  // (66, -61), direction 0x4E
    const uint32_t em = put_obj(hm, 9, 0, GameObj{}.handler(CHAIN_ORB_EMITTER).parent(BODY).param(param).hp(5).speed(3).flip(1).colour(2).zoom_y(3).zoom_x(4));
    std::vector<int> release_frames;
    RowResult r = run(CHAIN_ORB_EMITTER, em);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(em).pixel_x(), 200 + 66 - 8);
    EXPECT_EQ(obj(em).pixel_y(), 90 - 61 - 8);
    EXPECT_EQ(obj(em).x() & 0xFFFF, 0x4000);
    EXPECT_EQ(obj(em).angle(), 0x004E);
    EXPECT_EQ(hm.ram32(em + 44), 0x0003000Cu);
    EXPECT_EQ(hm.ram32(em + 48), 0x0003000Cu);
    EXPECT_EQ(hm.ram16(em + 34), 7) << "releases left after the first";
    release_frames.push_back(0);
    for (int f = 1; f < 40 && obj(em).handler() == EMITTER_WAIT; f++) {
        const size_t before = live(9, 2, ORB_START).size();
        r = step(em);
        ASSERT_TRUE(r.done());
        if (live(9, 2, ORB_START).size() > before) release_frames.push_back(f);
        if (obj(em).handler() == ORB_STREAM_FLIGHT) release_frames.push_back(-f);
    }
    EXPECT_EQ(release_frames, (std::vector<int>{0, 4, 8, 12, 16, 20, 24, -28}));
    for (const uint32_t o : live(9, 2, ORB_START)) EXPECT_EQ(obj(o).param(), param);
    const GameObj e = obj(em);
    EXPECT_EQ(e.hp(), fix(100));
    EXPECT_EQ(e.attack(), fix(1));
    EXPECT_EQ(e.speed(), 14);
    EXPECT_EQ(e.coll_flags(), 0);
    EXPECT_EQ(e.hit_by(), 0);
    EXPECT_EQ(e.timer_byte(), 0);
    EXPECT_EQ(hm.ram16(em + 28), 0);
    EXPECT_EQ(hm.ram16(em + 30), 0);
}

// With groups 9 and 10 full the emitter releases nothing, and it still
// counts its releases down.
TEST_F(ChainOrbs, WithTheOrbGroupsFullNoOrbIsReleased) {
    fill_groups(9, 2);
    put_obj(hm, 9, 0, GameObj{}.handler(CHAIN_ORB_EMITTER).parent(BODY).param(0x10104000));
    ASSERT_TRUE(run(CHAIN_ORB_EMITTER, obj_addr(9, 0)).done());
    EXPECT_TRUE(obj_is_free(hm, 11, 0));
    EXPECT_EQ(obj(obj_addr(9, 0)).handler(), EMITTER_WAIT);
    EXPECT_EQ(obj(obj_addr(9, 0)).timer(), 4);
    // With only group 9 full, an emitter elsewhere releases its orb into group 10.
    const auto release = [&] {
        put_obj(hm, 1, 0, GameObj{}.handler(CHAIN_ORB_EMITTER).parent(BODY).param(0x10104000));
        ASSERT_TRUE(step(obj_addr(1, 0)).done());
    };
    EXPECT_EQ(landings(9, 2, ORB_START, release), landing_groups(9, 2));
}

// The orb's start copies the emitter's position, box and direction.
TEST_F(ChainOrbs, AnOrbStartsWhereItsEmitterIs) {
    const uint32_t em = put_obj(hm, 9, 0, GameObj{}.handler(EMITTER_WAIT).pixel_x(77).rel_x(0x1234).pixel_y(-5)
                                              .angle(0x0048).box_left(3).box_right(12).box_top(4).box_bottom(13));
    const uint32_t o = put_obj(hm, 9, 1, GameObj{}.handler(ORB_START).parent(em).flip(3).colour(5).zoom_y(6).zoom_x(40).coll_flags(9)
                                             .hit_by(1).timer(0xFF07));
    ASSERT_TRUE(run(ORB_START, o).done());
    const GameObj g = obj(o);
    EXPECT_EQ(g.x(), obj(em).x());
    EXPECT_EQ(g.y(), obj(em).y());
    EXPECT_EQ(g.angle(), 0x0048);
    EXPECT_EQ(g.box_left(), 3);
    EXPECT_EQ(g.box_right(), 12);
    EXPECT_EQ(g.box_top(), 4);
    EXPECT_EQ(g.box_bottom(), 13);
    EXPECT_EQ(g.flip(), 0);
    EXPECT_EQ(g.colour(), 0);
    EXPECT_EQ(g.zoom_y(), 0);
    EXPECT_EQ(g.zoom_x(), 0);
    EXPECT_EQ(g.coll_flags(), 0);
    EXPECT_EQ(g.hit_by(), 0);
    EXPECT_EQ(g.timer(), 0x0007) << "only the cool-down byte is cleared";
    EXPECT_EQ(g.hp(), fix(100));
    EXPECT_EQ(g.handler(), ORB_STREAM_FLIGHT);
}

// In flight: listed as a hazard, moved 14 along its direction, frame by
// (direction + 4) / 8 and flip by quadrant, drawn.
TEST_F(ChainOrbs, AnOrbFliesStraightAndIsDrawnByItsDirection) {
    for (const uint16_t dir : {0x0000, 0x003B, 0x003C, 0x0054, 0x00BC, 0x00FC}) {
        SCOPED_TRACE(hex(dir));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_HAZARDS, {});
        const uint32_t o = orb(100, 100, dir);
        hm.put16(o + 22, 0x8000);
        const RowResult r = run(ORB_STREAM_FLIGHT, o);
        ASSERT_TRUE(r.done());
        const uint32_t a = (dir + 4) & 0xFF;
        EXPECT_EQ(obj(o).x(), fix(100) + 0x8000 + 14 * sin_entry(uint8_t(dir + 64)));
        EXPECT_EQ(obj(o).y(), fix(100) + 14 * sin_entry(uint8_t(dir)));
        EXPECT_EQ(obj(o).frame(), ORB_FRAME_RECS + 8 * ((a >> 3) & 15));
        EXPECT_EQ(obj(o).flip(), FLIP_OF[a >> 6]);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{o});
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{});
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{orb_tile((a >> 3) & 15)});
    }
}

// An orb at the bound stays; past it, it is freed after being drawn.
TEST_F(ChainOrbs, AnOrbOnTheBoundStaysAndOnePastItIsFreedAfterItsDraw) {
    struct Case {
        int16_t x, y;
        bool stays;
    } cases[] = {{PLAY_X_MAX, 100, true},  {PLAY_X_MAX + 1, 100, false}, {PLAY_X_MIN, 100, true},
                 {PLAY_X_MIN - 1, 100, false}, {100, PLAY_Y_MAX, true},  {100, PLAY_Y_MAX + 1, false},
                 {100, PLAY_Y_MIN, true},  {100, PLAY_Y_MIN - 1, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // Direction 64 moves 3.5 pixels down (speed 14 of a 4.0 unit).
        const uint32_t o = orb(k.x, k.y, 0x0040);
        hm.put32(o + 24, uint32_t(fix(k.y) - 14 * SIN_ONE));
        ASSERT_TRUE(step(o).done());
        EXPECT_EQ(obj(o).pixel_y(), k.y);
        EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u);
        EXPECT_EQ(obj_is_free(hm, 9, 0), !k.stays);
    }
}

// An orb with no hit points left is freed before anything else.
TEST_F(ChainOrbs, AnOrbWithNoHitPointsLeftIsFreed) {
    for (const int32_t hp : {0, -1}) {
        const uint32_t o = orb(100, 100, 0);
        hm.put32(o + 36, uint32_t(hp));
        const RowResult r = run(ORB_STREAM_FLIGHT, o);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 9, 0));
        EXPECT_TRUE(writes_only(r, {{OBJ_FREE_BITS, OBJ_FREE_BITS + 47}}));
    }
}

// The bounce: the first overlapping link along the +72 links from section
// B's head turns the direction to 2s - d; sound 15; 8 frames of cool-down.
TEST_F(ChainOrbs, AnOrbBouncesOffTheFirstOverlappingLinkOnlyAndCoolsDown) {
    // Links of box 0..10 at x 95, 100 and 110 all overlap an orb at 100 (box
    // 103..112); the walk starts at section B's head, the second.
    const uint32_t l0 = link_at(0, 0, 95, 100, 0x3000);
    const uint32_t l1 = link_at(1, l0, 100, 100, 0x5000);
    link_at(2, l1, 110, 100, 0x7000);
    hm.put32(ARM_SECTION_B, l1);
    const uint32_t o = orb(100, 100, 0x0020);
    hm.put8(RAM_SND_ALT, 1);
    RowResult r = step(o);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(o).angle(), 0x0080) << "off the link at 0x50: 2 x 0x50 - 0x20";
    EXPECT_EQ(obj(o).timer_byte(), 8);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DEFLECT + SOUND_ALT_SHIFT}) << "sound 15 in the other set";
    hm.put8(RAM_SND_ALT, 0);
    // The next eight frames count the cool-down down without a test.
    for (int f = 0; f < 8; f++) {
        put_obj(hm, 9, 0, obj(o).pixel_x(100).pixel_y(100).angle(0x0020));
        r = step(o);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(o).angle(), 0x0020) << f;
        EXPECT_EQ(obj(o).timer_byte(), 7 - f);
        EXPECT_TRUE(played(r).empty());
    }
    put_obj(hm, 9, 0, obj(o).pixel_x(100).pixel_y(100).angle(0x00F0));
    r = step(o);
    EXPECT_EQ(obj(o).angle(), 0x00B0) << "2 x 0x50 - 0xF0, modulo 256";
}

// The overlap is strict on every side; a link at the orb's own direction
// leaves it unchanged; the walk ends at a link of 0 (or a negative address).
TEST_F(ChainOrbs, TheBounceTestIsStrictOverlapInPixelWords) {
    struct Case {
        int16_t lx, ly;
        uint16_t heading;
        bool bounces;
        uint16_t after;
    } cases[] = {
        {94, 100, 0x6000, true, 0x00A0},  {93, 100, 0x6000, false, 0x0020}, {111, 100, 0x6000, true, 0x00A0},
        {112, 100, 0x6000, false, 0x0020}, {100, 94, 0x6000, true, 0x00A0}, {100, 93, 0x6000, false, 0x0020},
        {100, 111, 0x6000, true, 0x00A0}, {100, 112, 0x6000, false, 0x0020}, {100, 100, 0x2000, true, 0x0020},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.lx) + "," + std::to_string(k.ly));
        const uint32_t l = link_at(0, 0, k.lx, k.ly, k.heading);
        hm.put32(l + NEXT, 0x80000000);
        hm.put32(ARM_SECTION_B, l);
        const uint32_t o = orb(100, 100, 0x0020);
        const RowResult r = step(o);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(o).angle(), k.after);
        EXPECT_EQ(obj(o).timer_byte(), k.bounces ? 8 : 0);
        EXPECT_EQ(played(r).size(), k.bounces ? 1u : 0u);
    }
}

// A chain whose +72 links loop without an overlap declines at the walk's
// cap, before any sound; so does a bounce onto a direction whose frame
// cannot be drawn, and an orb flying, or taken by the vortex, on such a frame.
TEST_F(ChainOrbs, ABounceWalkThatNeverEndsOrAFrameThatCannotBeDrawnDeclines) {
    const uint32_t l0 = link_at(0, 0, 0, 0, 0);
    const uint32_t l1 = link_at(1, l0, 0, 0, 0);
    hm.put32(l1 + NEXT, l0);
    hm.put32(ARM_SECTION_B, l0);
    EXPECT_TRUE(declined_clean(step(orb(100, 100, 0x20))));

    // Off a link at 0x50 the orb turns to 0x80, whose frame is all zeros: a
    // grid of no rows.
    const uint32_t l2 = link_at(2, 0, 100, 100, 0x5000);
    hm.put32(ARM_SECTION_B, l2);
    hm.poke_rom32(ORB_FRAMES + 4 * (((0x80 + 4) >> 3) & 15), 0x1BF000);
    EXPECT_TRUE(declined_clean(step(orb(100, 100, 0x20))));

    // No link to bounce off: direction 0x80 keeps its frame, in flight and in
    // the vortex (taken outside its radius, so drawn on the spiral).
    hm.put32(ARM_SECTION_B, 0);
    hm.put16(RAM_VORTEX_RADIUS, 10);
    for (const uint8_t bomb : {uint8_t(0), VORTEX_OPEN}) {
        SCOPED_TRACE(int(bomb));
        hm.put8(RAM_BOMB_STATE, bomb);
        EXPECT_TRUE(declined_clean(step(orb(100, 100, 0x80))));
    }
}

// The vortex takes an orb whose x pixel word + 10 is at most 294 unsigned:
// -10 wraps to 0 and is taken, 285 is not. An orb taken outside the vortex's
// radius is drawn on its spiral and leaves that draw's registers; one already
// inside it ends there undrawn.
TEST_F(ChainOrbs, TheVortexTakesOrbsFromMinusTenTo284) {
    struct Case {
        int16_t x;
        uint16_t radius;  // quarter pixels from the screen centre (160, 116)
        uint32_t state;
    } cases[] = {{-10, 300, COLL_STATE_VORTEX},       {-11, 300, ORB_STREAM_FLIGHT},  {284, 300, COLL_STATE_VORTEX},
                 {285, 300, ORB_STREAM_FLIGHT},                     {-10, 0x7000, COLL_STATE_VORTEX_END}, {284, 0x7000, COLL_STATE_VORTEX_END}};
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + " radius " + std::to_string(k.radius));
        hm.put16(RAM_VORTEX_RADIUS, k.radius);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // Direction 64 keeps x.
        const uint32_t o = orb(k.x, 100, 0x0040);
        const RowResult r = step(o);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(o).handler(), k.state);
        if (k.state == ORB_STREAM_FLIGHT) continue;
        const bool drawn = k.state == COLL_STATE_VORTEX;
        EXPECT_EQ(drawn_sprites(hm).size(), drawn ? 1u : 0u);
        if (drawn) {
            EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
            EXPECT_EQ(r.regs.d[0] >> 16, uint32_t(hm.ram16(o + 20) & 0xFFF));
        } else {
            EXPECT_EQ(r.regs.a[1], entry_regs().a[1]) << "no draw, no draw's registers";
            EXPECT_EQ(r.regs.d[0], entry_regs().d[0]);
        }
    }
}

}  // namespace
