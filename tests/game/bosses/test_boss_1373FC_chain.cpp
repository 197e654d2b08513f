// The segment chain of the boss 0x1373FC through its rows: the head's start
// and its five spawns, the swing and the follow, frame, draw and collision
// lists, destruction and its cascade, the release order, the flight with its
// spin-up, aim, shots and exits, and the vortex and shutdown ends.
#include <vector>

#include "game/bosses/hand_coded_2/fn_137F9C.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t HEAD_STARTS = 0x137F9C;
constexpr uint32_t DESTROYED = 0x1381E0, FLYING = 0x138334, GONE = 0x138382;
constexpr uint32_t HEAD_REC = 0x1A2000, FRAME_RECS = 0x1A1000;
constexpr int16_t HINGE_DX = 40, HINGE_DY = -20;
constexpr uint16_t START_HEADING = 0x8000;
constexpr uint32_t PREV = 68, NEXT = 72, SWING_UP = 58, SWING = 62;
constexpr uint8_t FLIP_OF[4] = {0x00, 0x01, 0x03, 0x02};

// Frame i of the heading table is a one-tile frame with tile 0x200 + i.
constexpr uint16_t frame_tile(uint32_t i) { return uint16_t(0x200 + i); }
constexpr uint32_t frame_index(uint16_t heading) { return ((uint32_t(heading) + 1024) >> 11) & 15; }

class Boss1373FCChain : public B1373FCTest {
protected:
    static constexpr uint32_t seg(uint32_t i) { return obj_addr(3, 2 + i); }  // 0 the head

    Boss1373FCChain() {
        for (uint32_t i = 0; i < 16; i++) {
            put_tile_frame(hm, FRAME_RECS + 8 * i, frame_tile(i));
            hm.poke_rom32(SEG_CHAIN_ROM_FRAMES + 4 * i, FRAME_RECS + 8 * i);
        }
        hm.poke_rom_bytes(ROM_QUADRANT_FLIP, {FLIP_OF[0], FLIP_OF[1], FLIP_OF[2], FLIP_OF[3]});
        hm.poke_rom16(HEAD_REC, uint16_t(HINGE_DX));
        hm.poke_rom16(HEAD_REC + 2, uint16_t(HINGE_DY));
        hm.poke_rom16(HEAD_REC + 4, START_HEADING);
        put_sound_commands(hm, {SOUND_RELEASE + SOUND_ALT_SHIFT, SOUND_BREAK + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
    }

    // The head started as the game starts it, and the five segments' starts
    // run. The start leaves the death flag, which the segments read.
    void build() {
        put_obj(hm, 3, 2, alive(GameObj{}.handler(HEAD_STARTS).parent(END_CHECK).param(HEAD_REC)));
        ASSERT_TRUE(step(seg(0)).done());
        for (uint32_t i = 1; i <= 5; i++) ASSERT_TRUE(step(seg(i)).done()) << i;
    }
    void release_bits(uint32_t cmd_long) const { hm.put32(RAM_HAND_BOSS.cmd0, cmd_long); }
    // A segment put straight into its flight, at a pixel position.
    uint32_t flyer(int16_t x, int16_t y, uint16_t rate = 0, int16_t speed = 0) {
        // Not aimed yet (+34 clear), on whole pixels.
        return put_obj(hm, 3, 10, GameObj{}.handler(FLYING).parent(seg(0)).x(fix(x)).y(fix(y)).hp(fix(40))
                                      .angle(0x1000).timer(rate).speed(speed).behaviour_timer(5000)
                                      .player_index(0).aux(0));
    }
};

TEST_F(Boss1373FCChain, TheHeadStartsAndLinksFiveSegmentsBehindItself) {
    hm.put32(seg(0) + 36, 0x12345678);
    hm.put16(seg(0) + 28, 0xFFFF);
    put_obj(hm, 3, 2, GameObj{}.handler(HEAD_STARTS).parent(END_CHECK).param(HEAD_REC).flip(3).zoom_x(9).hp(7)
                          .coll_flags(4).pos_x(0x11112222).base_colour(9));
    const RowResult r = run_own(HEAD_STARTS, seg(0));
    ASSERT_TRUE(r.done());
    for (uint32_t i = 1; i <= 5; i++) {
        hm.put8(seg(i) + 80, 0x5A);  // the hinge word is the head's: a segment leaves it
        ASSERT_TRUE(run_own(SEG_CHAIN_SEGMENT_START, seg(i)).done()) << i;
    }
    for (uint32_t i = 0; i <= 5; i++) {
        SCOPED_TRACE(i);
        const GameObj o = obj(seg(i));
        EXPECT_EQ(o.handler(), i ? SEG_CHAIN_SEGMENT : SEG_CHAIN_HEAD);
        EXPECT_EQ(o.parent(), i ? seg(0) : END_CHECK);
        if (i) {
            EXPECT_EQ(o.param(), seg(i - 1));
        }
        EXPECT_EQ(hm.ram32(seg(i) + PREV), i ? seg(i - 1) : 0u);
        EXPECT_EQ(hm.ram32(seg(i) + NEXT), i < 5 ? seg(i + 1) : 0u);
        EXPECT_EQ(hm.ram16(seg(i) + 34), i);
        EXPECT_EQ(o.hp(), fix(i ? 40 : 100));
        EXPECT_EQ(o.attack(), fix(1));
        EXPECT_EQ(o.box_left(), -9);
        EXPECT_EQ(o.box_right(), 9);
        EXPECT_EQ(o.box_top(), -9);
        EXPECT_EQ(o.box_bottom(), 9);
        EXPECT_EQ(o.speed(), 48);
        EXPECT_EQ(o.behaviour_timer(), 5000) << "+76, the points";
        EXPECT_EQ(o.angle(), START_HEADING);
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.zoom_x(), 0);
        EXPECT_EQ(o.coll_flags(), 0);
        EXPECT_EQ(hm.ram16(seg(i) + 58), 0);
        EXPECT_EQ(hm.ram16(seg(i) + 62), 0);
    }
    EXPECT_EQ(s16(seg(0) + 80), HINGE_DX);
    EXPECT_EQ(s16(seg(0) + 82), HINGE_DY);
    EXPECT_EQ(hm.ram8(seg(1) + 80), 0x5A) << "the base colour is a byte";

    // Group 3 full: the five go on to group 4, each the next one's parameter.
    pool_all_free(hm);
    put_obj(hm, 3, 2, GameObj{}.handler(HEAD_STARTS).parent(END_CHECK).param(HEAD_REC));
    fill_groups(3, 1);
    ASSERT_TRUE(run_own(HEAD_STARTS, seg(0)).done());
    EXPECT_EQ(live(4, 1, SEG_CHAIN_SEGMENT_START).size(), 5u);
    EXPECT_EQ(obj(obj_addr(4, 0)).param(), seg(0));
    EXPECT_EQ(obj(obj_addr(4, 4)).param(), obj_addr(4, 3));
}

// Groups 3-4 full: every spawn gives 0xFFFFFFFF and the head stores nothing
// of them; a segment started with that link writes its back link into the
// program ROM, where it is dropped, and counts its index from ROM's 0.
TEST_F(Boss1373FCChain, FailedSpawnsBecomeLinksWhoseWritesLandInRom) {
    fill_groups(3, 2);
    put_obj(hm, 3, 2, GameObj{}.handler(HEAD_STARTS).parent(END_CHECK).param(HEAD_REC));
    const RowResult r = run_own(HEAD_STARTS, seg(0));
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{seg(0), seg(0) + OBJ_SIZE - 1}}));

    put_obj(hm, 3, 3, GameObj{}.handler(SEG_CHAIN_SEGMENT_START).parent(seg(0)).param(0xFFFFFFFF).angle(0x1234));
    const RowResult s = run_own(SEG_CHAIN_SEGMENT_START, seg(1));
    ASSERT_TRUE(s.done());
    EXPECT_TRUE(writes_only(s, {{seg(1), seg(1) + OBJ_SIZE - 1}}));
    EXPECT_EQ(hm.ram32(seg(1) + PREV), 0xFFFFFFFFu);
    EXPECT_EQ(hm.ram16(seg(1) + 34), 1);
    EXPECT_EQ(obj(seg(1)).angle(), START_HEADING) << "the head's";
    // The start resets what a record brings along.
    const GameObj o = obj(seg(1));
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.colour(), 0);
    EXPECT_EQ(hm.ram16(seg(1) + 30), 0);
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(hm.ram16(seg(1) + 58), 0);
    EXPECT_EQ(hm.ram16(seg(1) + 62), 0);
}

// From the start the heading falls for 32 frames, rises for 64, falls for 64.
TEST_F(Boss1373FCChain, TheHeadSwingsBackAndForthAboutItsHinge) {
    build();
    std::vector<int> runs;
    int16_t last = 0;
    int run_len = 0;
    uint16_t h = obj(seg(0)).angle();
    for (int f = 0; f < 190; f++) {
        ASSERT_TRUE(step(seg(0)).done());
        const uint16_t n = obj(seg(0)).angle();
        const int16_t d = int16_t(n - h);
        ASSERT_TRUE(d == 0x80 || d == -0x80) << f;
        if (d != last && run_len) {
            runs.push_back(last < 0 ? -run_len : run_len);
            run_len = 0;
        }
        last = d;
        run_len++;
        h = n;
    }
    EXPECT_EQ(runs, (std::vector<int>{-32, 64, -64}));
    EXPECT_EQ(s16(seg(0) + SWING), int16_t(-4096 + 64 * 128 - 64 * 128 + 30 * 128));
}

// Head: hinge offset from the anchor, then 48 along its heading byte.
// Others: the previous segment's position, then 48 along its heading and 48
// along the own one, turned 1/8 of the way to the previous heading.
TEST_F(Boss1373FCChain, TheHeadHangsFromTheAnchorAndEachSegmentFollowsTheOneBefore) {
    build();
    block().anchor_x(fix(100) + 0x8000).anchor_y(fix(90) + 0x4000).write(hm);
    hm.put16(seg(0) + 32, 0x4000);
    hm.put16(seg(0) + SWING, 0);
    hm.put8(seg(0) + SWING_UP, 0xFF);
    ASSERT_TRUE(step(seg(0)).done());
    const uint8_t hb = 0x40;
    EXPECT_EQ(obj(seg(0)).angle(), 0x4080);
    EXPECT_EQ(obj(seg(0)).x(), fix(100 + HINGE_DX) + 0x8000 + 48 * sin_entry(uint8_t(hb + 64)));
    EXPECT_EQ(obj(seg(0)).y(), fix(90 + HINGE_DY) + 0x4000 + 48 * sin_entry(hb));

    struct Case {
        uint16_t prev, own, after;
    } cases[] = {{0x4080, 0x8000, 0x7810}, {0x8000, 0x4080, 0x4870}, {0x0000, 0xFFF9, 0xFFF9}, {0xFFF9, 0x0000, 0xFFFF}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.own);
        hm.put16(seg(0) + 32, k.prev);
        hm.put32(seg(0) + 20, uint32_t(fix(30) + 0x1234));
        hm.put32(seg(0) + 24, uint32_t(fix(-5)));
        hm.put16(seg(1) + 32, k.own);
        ASSERT_TRUE(step(seg(1)).done());
        EXPECT_EQ(obj(seg(1)).angle(), k.after);
        const uint8_t p = uint8_t(k.prev >> 8), o = uint8_t(k.after >> 8);
        EXPECT_EQ(obj(seg(1)).x(), fix(30) + 0x1234 + 48 * (sin_entry(uint8_t(p + 64)) + sin_entry(uint8_t(o + 64))));
        EXPECT_EQ(obj(seg(1)).y(), fix(-5) + 48 * (sin_entry(p) + sin_entry(o)));
    }
}

// The frame by heading sixteenth and the flip by quadrant; drawn at the
// position less 16 while that lies in -31..319 x -31..231; in both lists
// only while the boss can be hit.
TEST_F(Boss1373FCChain, TheSegmentIsDrawnByItsHeadingAndListedForCollisionsOnlyWhileTheBossCanBeHit) {
    build();
    struct Case {
        int16_t x, y;
        uint8_t no_hit;
        bool drawn, listed;
    } cases[] = {
        {100, 100, 0, true, true},   {-15, -15, 0, true, true},  {-16, 100, 0, false, false},
        {335, 247, 0, true, true},   {336, 100, 0, false, false}, {100, 248, 0, false, false},
        {100, 100, 0xFF, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put8(RAM_HAND_BOSS.no_hit, k.no_hit);
        // The previous segment placed so that the follow lands on (x, y): it
        // moves 48 along heading 0 and 48 along 0x40 (1/8 toward 0x0000 from 0x4000 is 0x3800).
        hm.put16(seg(0) + 32, 0x0000);
        hm.put16(seg(1) + 32, 0x4000);
        const int32_t step_x = 48 * (sin_entry(64) + sin_entry(0x38 + 64));
        const int32_t step_y = 48 * (sin_entry(0) + sin_entry(0x38));
        hm.put32(seg(0) + 20, uint32_t(fix(k.x) - step_x));
        hm.put32(seg(0) + 24, uint32_t(fix(k.y) - step_y));
        // Hit where it is listed: the flash's colour 6; else its own colour 0.
        hm.put8(seg(1) + 53, k.listed ? 1 : 0);
        hm.put8(seg(1) + 29, 3);
        native_regs_t in = entry_regs();
        in.a[0] = seg(1);
        const RowResult r = call_row(SEG_CHAIN_SEGMENT, StackCall{}, in);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(seg(1));
        EXPECT_EQ(o.colour(), k.listed ? 6 : 0);
        ASSERT_EQ(o.pixel_x(), k.x);
        ASSERT_EQ(o.pixel_y(), k.y);
        EXPECT_EQ(o.angle(), 0x3800);
        EXPECT_EQ(o.frame(), FRAME_RECS + 8 * frame_index(0x3800));
        EXPECT_EQ(o.flip(), FLIP_OF[((0x3800 + 1024) >> 14) & 3]);
        const std::vector<SpriteDrawn> sprites = drawn_sprites(hm);
        if (k.drawn) {
            ASSERT_EQ(sprites.size(), 1u);
            EXPECT_EQ(sprites[0].tile, frame_tile(frame_index(0x3800)));
            EXPECT_EQ(sprites[0].x, (k.x - 16) & 0xFFF);
            EXPECT_EQ(sprites[0].y, (k.y - 16) & 0xFFF);
        } else {
            EXPECT_TRUE(sprites.empty());
        }
        const std::vector<uint32_t> listed = k.listed ? std::vector<uint32_t>{seg(1)} : std::vector<uint32_t>{};
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), listed);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), listed);
    }
}

TEST_F(Boss1373FCChain, AllFramesOfTheHeadingTableAndTheFlipsAreReachable) {
    build();
    for (uint32_t h = 0; h < 0x10000; h += 0x0400) {
        SCOPED_TRACE(h);
        hm.put16(seg(0) + 32, uint16_t(h));
        hm.put16(seg(1) + 32, uint16_t(h));
        ASSERT_TRUE(step(seg(1)).done());
        EXPECT_EQ(obj(seg(1)).frame(), FRAME_RECS + 8 * frame_index(uint16_t(h)));
        EXPECT_EQ(obj(seg(1)).flip(), FLIP_OF[((h + 1024) >> 14) & 3]);
    }
}

TEST_F(Boss1373FCChain, TheParentsDeathFlagIsCopiedAndFreesTheSegment) {
    build();
    ASSERT_TRUE(step(seg(1)).done());
    EXPECT_FALSE(obj_is_free(hm, 3, 3));
    hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 0x80);
    ASSERT_TRUE(run_own(SEG_CHAIN_HEAD, seg(0)).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
    EXPECT_EQ(hm.ram8(seg(0) + B1373FC_DEATH_FLAG), 0x80);
    ASSERT_TRUE(run_own(SEG_CHAIN_SEGMENT, seg(1)).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 3));
    EXPECT_EQ(hm.ram8(seg(1) + B1373FC_DEATH_FLAG), 0x80);
}

// Destroying segment 2 sets off 3, 4 and 5 ten frames apart, each credited to
// the player whose shot hit 2; the head and segment 1 stay.
TEST_F(Boss1373FCChain, ADestroyedSegmentSetsOffTheOnesBehindItTenFramesApart) {
    build();
    // The smallest positive hit points keep a segment on the chain.
    hm.put32(seg(1) + 36, 1);
    ASSERT_TRUE(step(seg(1)).done());
    EXPECT_EQ(obj(seg(1)).handler(), SEG_CHAIN_SEGMENT);
    const uint32_t shot = put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[1]));
    hm.put32(seg(2) + 36, 0);
    hm.put8(seg(2) + 53, 1);
    hm.put32(seg(2) + 54, shot);
    const RowResult r = run_own(SEG_CHAIN_SEGMENT, seg(2));
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BREAK + SOUND_ALT_SHIFT}));
    EXPECT_EQ(obj(obj_addr(5, 0)).handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(obj(obj_addr(5, 0)).param(), 2u);
    EXPECT_EQ(obj(obj_addr(5, 0)).parent(), seg(2));
    EXPECT_EQ(hm.ram32(seg(1) + NEXT), 0u) << "segment 1 lets go of it";
    EXPECT_EQ(score(1), 5000u);
    EXPECT_EQ(obj(seg(2)).handler(), DESTROYED);
    EXPECT_EQ(obj(seg(2)).timer(), 10);

    std::vector<std::pair<int, uint32_t>> destroyed;  // frame, segment
    for (int f = 1; f <= 40; f++) {
        for (uint32_t i = 0; i <= 5; i++) {
            if (obj_is_free(hm, 3, 2 + i)) continue;
            const bool was = obj(seg(i)).handler() == DESTROYED;
            ASSERT_TRUE(step(seg(i)).done());
            if (!was && !obj_is_free(hm, 3, 2 + i) && obj(seg(i)).handler() == DESTROYED) destroyed.push_back({f, i});
        }
    }
    EXPECT_EQ(destroyed, (std::vector<std::pair<int, uint32_t>>{{10, 3}, {20, 4}, {30, 5}}));
    EXPECT_EQ(score(1), 4 * 5000u);
    EXPECT_EQ(score(0), 0u);
    EXPECT_FALSE(obj_is_free(hm, 3, 2));
    EXPECT_FALSE(obj_is_free(hm, 3, 3));
    for (uint32_t i = 2; i <= 5; i++) EXPECT_TRUE(obj_is_free(hm, 3, 2 + i)) << i;

    // With group 5 full the debris goes on to group 6.
    pool_all_free(hm);
    put_obj(hm, 3, 0, alive(GameObj{}.handler(0x1373FC)));
    build();
    fill_groups(5, 1);
    hm.put32(seg(2) + 36, 0);
    ASSERT_TRUE(run_own(SEG_CHAIN_SEGMENT, seg(2)).done());
    EXPECT_EQ(obj(obj_addr(6, 0)).handler(), OBJ_STATE_FRAGMENT);
}

// Segment i watches the bits 22 .. 22 + i: the tail first, the head last.
TEST_F(Boss1373FCChain, TheReleaseBitsLetTheTailGoFirstAndTheHeadLast) {
    struct Case {
        uint32_t cmd;
        std::vector<bool> released;  // head first
    } cases[] = {
        {0x00000010, {false, false, false, false, false, true}},  // bit 27: the tail alone
        {0x00000020, {false, false, false, false, true, true}},   // bit 26
        {0x00000200, {true, true, true, true, true, true}},       // bit 22: all
        {0x00000400, {false, false, false, false, false, false}}, // bit 21: none
        {0x00000008, {false, false, false, false, false, false}}, // bit 28: none
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.cmd));
        pool_all_free(hm);
        put_obj(hm, 3, 0, alive(GameObj{}.handler(0x1373FC)));
        put_obj(hm, 3, 1, GameObj{}.handler(0x137542));
        build();
        release_bits(k.cmd);
        for (uint32_t i = 0; i <= 5; i++) {
            hm.put16(seg(i) + 6, 0x1234);  // the release clears the spin word whole
            const RowResult r = step(seg(i));
            ASSERT_TRUE(r.done());
            const bool went = obj_is_free(hm, 3, 2 + i) || obj(seg(i)).handler() != (i ? SEG_CHAIN_SEGMENT : SEG_CHAIN_HEAD);
            EXPECT_EQ(went, k.released[i]) << i;
            if (went && !obj_is_free(hm, 3, 2 + i)) {
                EXPECT_EQ(obj(seg(i)).timer(), 16) << i << ": 0, then the first spin-up step";
            }
            EXPECT_EQ(played(r), went ? std::vector<uint8_t>{SOUND_RELEASE + SOUND_ALT_SHIFT} : std::vector<uint8_t>{}) << i;
        }
    }
    // Chain index 31 watches 32 bits, 22 to 53 (its count of 0 taken as 32);
    // index 30 stops at bit 52. Bits 53 and 54 are masks 0x04 and 0x02 of the
    // byte after no_hit.
    struct Far {
        uint16_t index;
        uint8_t bits;
        bool released;
    } fars[] = {{30, 0x04, false}, {31, 0x04, true}, {31, 0x02, false}};
    for (const Far& k : fars) {
        SCOPED_TRACE(k.index);
        pool_all_free(hm);
        put_obj(hm, 3, 0, alive(GameObj{}.handler(0x1373FC)));
        put_obj(hm, 3, 1, GameObj{}.handler(0x137542));
        build();
        release_bits(0);
        block().mode(0).no_hit(0).damaged(k.bits).write(hm);
        hm.put16(seg(5) + 34, k.index);
        ASSERT_TRUE(step(seg(5)).done());
        EXPECT_EQ(obj(seg(5)).handler() != SEG_CHAIN_SEGMENT, k.released);
    }
}

// A frame the sprite list cannot take declines an attached segment's frame
// where it would be drawn; off the screen it is not drawn and goes on.
TEST_F(Boss1373FCChain, AnAttachedFrameThatCannotBeDrawnDeclinesOnTheScreenOnly) {
    build();
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(SEG_CHAIN_ROM_FRAMES + 4 * i, 0x1A3000);  // 0 x 0 grids
    block().anchor_x(fix(150)).anchor_y(fix(100)).write(hm);
    EXPECT_TRUE(declined_clean(step(seg(0))));
    block().anchor_x(fix(700)).anchor_y(fix(100)).write(hm);
    ASSERT_TRUE(step(seg(0)).done());
    EXPECT_EQ(obj(seg(0)).handler(), SEG_CHAIN_HEAD);
    EXPECT_TRUE(drawn_sprites(hm).empty());
}

// The release frame: the spin, speed and index cleared, the link from the
// segment before cut, and one frame of flight.
TEST_F(Boss1373FCChain, AReleasedSegmentSpinsUpThenAimsOnceAndFliesOff) {
    build();
    block().anchor_x(fix(150)).anchor_y(fix(100)).write(hm);
    release_bits(0x00000010);
    ASSERT_TRUE(step(seg(5)).done());
    EXPECT_EQ(obj(seg(5)).handler(), FLYING);
    EXPECT_EQ(hm.ram32(seg(4) + NEXT), 0u);
    EXPECT_EQ(obj(seg(5)).timer(), 16);
    EXPECT_EQ(obj(seg(5)).speed(), 0);
    EXPECT_EQ(hm.ram16(seg(5) + 34), 0);
    hm.put16(RAM_RANK_WORD, 128);
    int frames = 1;
    int32_t x = obj(seg(5)).x();
    uint16_t h = obj(seg(5)).angle();
    while (obj(seg(5)).speed() == 0 && frames < 200) {
        hm.put16(RAM_GAME_FRAME, uint16_t(frames));
        ASSERT_TRUE(step(seg(5)).done());
        frames++;
        if (obj(seg(5)).speed() == 0) {
            EXPECT_EQ(obj(seg(5)).x(), x) << "no move before full spin";
        }
        EXPECT_EQ(obj(seg(5)).angle(), uint16_t(h + std::min(16 * frames, 2048)));
        h = obj(seg(5)).angle();
    }
    EXPECT_EQ(frames, 129);
    EXPECT_EQ(obj(seg(5)).timer(), 2048);
    EXPECT_EQ(obj(seg(5)).speed(), 1);
    EXPECT_EQ(hm.ram8(seg(5) + 34), 1) << "aimed";
    const uint8_t aim = obj(seg(5)).aux();
    // Aimed once: moving the player changes nothing.
    hm.put16(PLAYER_RECS[0] + 20, 300);
    ASSERT_TRUE(step(seg(5)).done());
    EXPECT_EQ(obj(seg(5)).aux(), aim);
    EXPECT_EQ(obj(seg(5)).speed(), 2);
}

// Box centre to box centre: the target player at (200, 40) with its box
// 0..16 has its centre at (208, 48).
TEST_F(Boss1373FCChain, AFlyingSegmentAimsAtTheTargetPlayersBoxCentre) {
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    struct Case {
        int16_t x, y;
        uint8_t aim;
    } cases[] = {{208, 0, 64}, {300, 48, 128}, {100, 48, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.aim);
        const uint32_t f = flyer(k.x, k.y, 2048);
        put_obj(hm, 3, 10, obj(f).box_left(-9).box_right(9).box_top(-4).box_bottom(4));
        hm.put16(f + 82, 0xA5A5);  // the hinge word, not a direction
        ASSERT_TRUE(step(f).done());
        EXPECT_EQ(obj(f).aux(), k.aim);
        // It flies off along the new aim at the speed of 1 it has just reached.
        EXPECT_EQ(obj(f).speed(), 1);
        EXPECT_EQ(obj(f).x(), fix(k.x) + sin_entry(k.aim + 64u));
        EXPECT_EQ(obj(f).y(), fix(k.y) + sin_entry(k.aim));
    }
}

TEST_F(Boss1373FCChain, AFlyingSegmentFiresOpposedPairsAtTheRankInterval) {
    struct Case {
        uint16_t rank, frame;
        bool fires;
    } cases[] = {{128, 40, true}, {128, 41, false}, {128, 20, true}, {384, 7, true}, {371, 3, true}, {358, 3, false}, {358, 4, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        pool_all_free(hm);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        const uint32_t f = flyer(100, 100, 0x0100);
        const RowResult r = step(f);
        ASSERT_TRUE(r.done());
        const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_SLOW);
        if (!k.fires) {
            EXPECT_TRUE(shots.empty());
            continue;
        }
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_EQ(shots[0], obj_addr(9, 0));
        EXPECT_EQ(obj(shots[0]).param(), 0x1100u) << "the heading byte after the spin";
        EXPECT_EQ(obj(shots[1]).param(), 0x9100u);
        EXPECT_EQ(obj(shots[0]).parent(), f);
    }
    // Group 9 full: the pair goes on to group 10.
    pool_all_free(hm);
    hm.put16(RAM_RANK_WORD, 384);
    const uint32_t f = flyer(100, 100, 0x0100);
    fill_groups(9, 1);
    ASSERT_TRUE(step(f).done());
    EXPECT_EQ(live(10, 1, PROJ_STATE_SLOW).size(), 2u);
}

TEST_F(Boss1373FCChain, AFlyingSegmentGoesWhenItLeavesTheScreen) {
    struct Case {
        int16_t x, y;
        bool stays;
    } cases[] = {{-24, -20, true}, {330, 250, true}, {-25, 100, false}, {331, 100, false}, {100, -21, false}, {100, 251, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        pool_all_free(hm);
        const uint32_t f = flyer(k.x, k.y, 0);
        ASSERT_TRUE(step(f).done());
        EXPECT_EQ(obj_is_free(hm, 3, 10), !k.stays);
        if (k.stays) {
            EXPECT_EQ(obj(f).handler(), FLYING);
        }
    }
}

// In its release frame the head leaves by a box of its own (x + 32 at most
// 352, y + 32 at most 264, unsigned) and then waits in the end state; a
// segment behind it leaves by the play area and is freed at once.
TEST_F(Boss1373FCChain, TheHeadsReleaseFrameLeavesByItsOwnBox) {
    struct Case {
        int16_t x, y;
        uint32_t head;
        bool tail_stays;
    } cases[] = {
        {320, 232, FLYING, true}, {321, 100, GONE, true},   {100, 233, GONE, true},
        {-32, -32, FLYING, false}, {-33, 100, GONE, false}, {-24, -20, FLYING, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        pool_all_free(hm);
        put_obj(hm, 3, 0, alive(GameObj{}.handler(0x1373FC)));
        put_obj(hm, 3, 1, GameObj{}.handler(0x137542));
        build();
        for (uint32_t i : {0u, 5u}) {
            hm.put32(seg(i) + 20, uint32_t(fix(k.x)));
            hm.put32(seg(i) + 24, uint32_t(fix(k.y)));
        }
        release_bits(0x00000200);
        ASSERT_TRUE(step(seg(0)).done());
        ASSERT_TRUE(step(seg(5)).done());
        EXPECT_FALSE(obj_is_free(hm, 3, 2));
        EXPECT_EQ(obj(seg(0)).handler(), k.head);
        EXPECT_EQ(!obj_is_free(hm, 3, 7), k.tail_stays);
    }
}

TEST_F(Boss1373FCChain, AFlyingSegmentEndsOnShutdownOrWhenShotDownAndTheVortexTakesIt) {
    const uint32_t shot = put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[0]));
    struct Case {
        const char* what;
        uint8_t flags, bomb;
        int32_t hp;
        uint32_t after;
        uint32_t p1, p2;  // scores
        std::vector<uint8_t> sounds;
        bool debris, group5_full = false;
    } cases[] = {
        {"shutdown: no score", FLAG_BOSS_SHUTDOWN, 0, fix(5), GONE, 0, 0, {64 + 83}, true},
        {"shot down", 0, 0, 0, GONE, 5000, 0, {64 + 83}, true},
        {"shot down, group 5 full: the debris in group 6", 0, 0, 0, GONE, 5000, 0, {64 + 83}, true, true},
        {"vortex: the scoring player's", 0, VORTEX_OPEN, fix(5), COLL_STATE_VORTEX_END, 0, 5000, {}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0).pixel_x(60).pixel_y(150));
        put_player(hm, 1, PlayerRec{}.lives(2).score(0).pixel_x(200).pixel_y(40));
        put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[0]));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put16(RAM_VORTEX_RADIUS, 1000);
        const uint32_t f = flyer(100, 100, 0x0100);
        put_obj(hm, 3, 10, obj(f).hp(k.hp).hit_by(1).hit_partner(shot).colour(6).base_colour(2));
        if (k.group5_full) {
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(5, s), 0);
            fill_groups(5, 1);
        }
        const RowResult r = step(f);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(f).handler(), k.after);
        EXPECT_EQ(score(0), k.p1);
        EXPECT_EQ(score(1), k.p2);
        EXPECT_EQ(played(r), k.sounds);
        const uint32_t debris = obj_addr(k.group5_full ? 6 : 5, 0);
        EXPECT_EQ(live(5, 2, OBJ_STATE_FRAGMENT), k.debris ? std::vector<uint32_t>{debris} : std::vector<uint32_t>{});
        EXPECT_EQ(obj(f).timer(), 0x0100) << "no spin this frame";
        if (k.after == COLL_STATE_VORTEX_END) {
            EXPECT_EQ(obj(f).colour(), 2);
        }
    }
    const uint32_t f = flyer(100, 100);
    ASSERT_TRUE(run_own(GONE, f).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 10));
}

// A frame the sprite list cannot take (0 x 0 grids) declines a flying
// segment's frame, and the frame in which the vortex draws it.
TEST_F(Boss1373FCChain, AFlyingFrameThatCannotBeDrawnDeclines) {
    constexpr uint32_t BROKEN = 0x1A3000;
    for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(SEG_CHAIN_ROM_FRAMES + 4 * i, BROKEN);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    for (const uint8_t bomb : {uint8_t(0), VORTEX_OPEN}) {
        SCOPED_TRACE(int(bomb));
        hm.put8(RAM_BOMB_STATE, bomb);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const uint32_t f = flyer(100, 100, 0x0100);
        hm.put32(f + 16, BROKEN);
        EXPECT_TRUE(declined_clean(step(f)));
    }
}

// The release frame draws after its sound: a frame that cannot be drawn
// is found before anything is played. The frame drawn is the one for the
// heading after the first spin step of 16 (here across a sixteenth: 0x23F8
// is frame 4, 0x2408 frame 5), or under the vortex the one the segment shows.
// A segment ended with the boss parts in its release frame is not drawn.
TEST_F(Boss1373FCChain, AReleaseWhoseFrameCannotBeDrawnDeclinesBeforeItsSound) {
    constexpr uint32_t BROKEN = 0x1A3000;  // a 0 x 0 grid
    constexpr uint16_t HEADING = 0x23F8;
    ASSERT_EQ(frame_index(HEADING), 4u);
    ASSERT_EQ(frame_index(HEADING + 16), 5u);
    struct Case {
        const char* what;
        uint32_t broken;  // the heading table's frame that cannot be drawn, or the segment's own
        bool vortex, declines;
        uint8_t flags = 0;
    } cases[] = {
        {"the frame after the spin step", SEG_CHAIN_ROM_FRAMES + 4 * 5, false, true},
        {"the frame before it", SEG_CHAIN_ROM_FRAMES + 4 * 4, false, false},
        {"under the vortex, the frame it shows", 0, true, true},
        {"under the vortex, the frame after the spin step", SEG_CHAIN_ROM_FRAMES + 4 * 5, true, false},
        {"ended with the boss parts: breaks up undrawn", SEG_CHAIN_ROM_FRAMES + 4 * 5, false, false, FLAG_BOSS_SHUTDOWN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_obj(hm, 3, 0, alive(GameObj{}.handler(0x1373FC)));
        put_obj(hm, 3, 1, GameObj{}.handler(0x137542));
        for (uint32_t i = 0; i < 16; i++) hm.poke_rom32(SEG_CHAIN_ROM_FRAMES + 4 * i, FRAME_RECS + 8 * i);
        build();
        if (k.broken) hm.poke_rom32(k.broken, BROKEN);
        release_bits(0x00000010);
        hm.put16(seg(5) + 32, HEADING);
        hm.put32(seg(5) + 16, k.broken ? FRAME_RECS + 8 * 9 : BROKEN);
        hm.put32(seg(5) + 20, uint32_t(fix(100)));
        hm.put32(seg(5) + 24, uint32_t(fix(60)));
        hm.put8(RAM_BOMB_STATE, k.vortex ? VORTEX_OPEN : 0);
        hm.put16(RAM_VORTEX_RADIUS, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        block().anchor_x(fix(150)).anchor_y(fix(100)).write(hm);
        const RowResult r = step(seg(5));
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        ASSERT_TRUE(r.done());
        if (k.flags) {
            EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_RELEASE + SOUND_ALT_SHIFT, SOUND_BREAK + SOUND_ALT_SHIFT}));
            EXPECT_TRUE(drawn_sprites(hm).empty());
            EXPECT_EQ(obj(seg(5)).handler(), GONE);
            continue;
        }
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_RELEASE + SOUND_ALT_SHIFT});
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(drawn_sprites(hm)[0].tile, k.vortex ? frame_tile(9) : frame_tile(5));
    }
}

}  // namespace
