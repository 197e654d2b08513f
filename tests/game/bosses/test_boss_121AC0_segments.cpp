// The segment chains of the boss 0x121AC0 through their rows: the set-up
// that appends a segment to its root's chain, the segment that follows the
// link before it, fires sideways and flashes, and its break-up into debris.
#include <string>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_121AC0_fixture.h"

namespace {

using namespace tq_test;

// SEGMENT and BREAKING serve twice: as the row that run() enters and as the handler value a
// segment holds in its first long, which is how the tests tell whether it is still following or
// has begun to break.
constexpr uint32_t SETUP = 0x123550, SEGMENT = 0x12314C, BREAKING = 0x12325A;
// FLASH_FRAMES is a table of eight longs in ROM, each pointing to a frame. ROOT_FRAME lies outside
// the eight frames it lists, so the root's picture and the flash can be told apart.
constexpr uint32_t FLASH_FRAMES = 0x1232B4, ROOT_FRAME = 0x1B4000;

// Every test starts from the chain R, S1, S2, linked forward at +72 and, in the segments, back at
// +68, both links 0 or a full address. S3 stays unlinked for the tests that append to the chain.
class Boss121AC0Segments : public Boss121AC0Test {
protected:
    static constexpr uint32_t R = ROOT_A, S1 = obj_addr(5, 1), S2 = obj_addr(5, 2), S3 = obj_addr(5, 3);
    Boss121AC0Segments() {
        head();
        put_tile_frame(hm, ROOT_FRAME, 0x0900);
        // Each flash frame gets its own tile, 0x0910 to 0x0917, and the root's frame has 0x0900,
        // so the tile of the drawn sprite alone shows which frame the segment picked.
        for (uint32_t i = 0; i < 8; i++) put_tile_frame(hm, 0x1B4100 + 8 * i, uint16_t(0x0910 + i));
        rom_longs(hm, FLASH_FRAMES, 8, [](uint32_t i) { return 0x1B4100 + 8 * i; });
        hm.poke_rom32(ROM_FRAGMENT_KINDS + 4, 0x1B5000);
        hm.put16(RAM_RANK_WORD, 128);
        root();
        // The count at +34 is the index the next appended segment receives. It is independent of
        // the indexes 5 and 6 given to S1 and S2 below, which are chosen for their fire pattern.
        hm.put16(R + 34, 4);
        hm.put16(R + 76, 300);
        link(R, S1, 5, 0x00040000);
        link(S1, S2, 6, 0x00040002);
        hm.put32(R + 72, S1);
    }
    void head() const {
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put8(HEAD + 89, 0);  // the boss lives: its parts stay
    }
    // The root of chain A at (100, 50), bending by 0x200, not firing.
    void root() const {
        // With heading 0x1000 here and the bend of 0x0200 below, the first segment's target
        // heading is 0x1200, the number most expectations in the following tests come from.
        put_obj(hm, 4, 0, GameObj{}.handler(0x1E0000).parent(HEAD).frame(ROOT_FRAME).hp(fix(10)).x(fix(100)).y(fix(50))
                              .angle(0x1000));
        hm.put16(R + 62, 0x0200);
        hm.put8(R + 88, 0);
        hm.put8(R + 89, 0);
    }
    // Segment s behind `prev`, index i, argument arg, and the end of the chain,
    // as its set-up leaves it.
    void link(uint32_t prev, uint32_t s, uint16_t i, uint32_t arg) const {
        // The slot number is recovered from the address, 108 bytes to a record, so s must lie in
        // group 5. In arg the high word, at +12, is the easing divisor and bit 1 of the low word
        // is the side the segment fires to.
        put_obj(hm, 5, (s - obj_addr(5, 0)) / 108, GameObj{}.handler(SEGMENT).parent(R).param(arg).hp(fix(3)).speed(5)
                                                        .box_left(-4).box_right(12).base_colour(9).flip(0).colour(0)
                                                        .zoom_y(0).zoom_x(0).coll_flags(0x14).hit_by(0).angle(0));
        hm.put16(s + 34, i);
        hm.put32(s + 58, 0xFFFF0000);  // no flash
        hm.put32(s + 68, prev);
        // The new segment becomes the end of the chain, so links must be built from the root
        // outward. Calling this again for S1 cuts off whatever hung behind it.
        hm.put32(s + 72, 0);
        hm.put32(prev + 72, s);
    }
};

// ---- set-up -------------------------------------------------------------------------------------

TEST_F(Boss121AC0Segments, TheSetUpAppendsTheSegmentToTheLastLinkAndNumbersIt) {
    // The fields the set-up must clear start with nonzero rubbish, so that a clear left out would
    // show. Flip, colour and the two zooms are the four bytes checked below as one long at +28.
    put_obj(hm, 5, 3, GameObj{}.handler(0x1234AA).parent(R).flip(0xFF).colour(0xFF).zoom_y(1).zoom_x(2).base_colour(7));
    hm.put32(S3 + 68, 0xDEADBEEF);
    hm.put32(S3 + 72, 0xDEADBEEF);
    hm.put16(S3 + 52, 0xFFFF);
    native_regs_t regs{};
    ASSERT_TRUE(run(SETUP, S3, &regs).done());
    native_regs_t want = kept(S3);
    want.d[0] = 0;
    // The walk goes R, S1, S2 and ends on S2, whose link is 0; that last link is left in a1.
    want.a[1] = S2;
    EXPECT_TRUE(same_regs(regs, want));
    EXPECT_EQ(hm.ram32(S3 + 68), S2);
    EXPECT_EQ(hm.ram32(S3 + 72), 0u);
    EXPECT_EQ(hm.ram32(S2 + 72), S3);
    // The segment takes the root's count as it was, 4, and only then does the count go up to 5.
    EXPECT_EQ(hm.ram16(S3 + 34), 4);
    EXPECT_EQ(hm.ram16(R + 34), 5);
    EXPECT_EQ(obj(S3).angle(), 0x8000);
    EXPECT_EQ(hm.ram16(S3 + 52), 0x1400);
    EXPECT_EQ(hm.ram32(S3 + 28), 0u);
    EXPECT_EQ(obj(S3).base_colour(), 0);
    EXPECT_EQ(obj(S3).handler(), 0x1234AAu) << "the start state keeps +0";
}

// The root keeps its link at +72 just as a segment does, so the walk can start on the root itself,
// and an empty chain needs no case of its own: the root is simply the last link.
TEST_F(Boss121AC0Segments, TheFirstSegmentOfAnEmptyChainHangsOnTheRoot) {
    hm.put32(R + 72, 0);
    put_obj(hm, 5, 3, GameObj{}.handler(0x1234AA).parent(R));
    native_regs_t regs{};
    ASSERT_TRUE(run(SETUP, S3, &regs).done());
    EXPECT_EQ(regs.a[1], R);
    EXPECT_EQ(hm.ram32(S3 + 68), R);
    EXPECT_EQ(hm.ram32(R + 72), S3);
}

// The segment's own link is cleared before the walk, so a segment set up
// again in the middle of its chain stops the walk at itself and links to itself.
TEST_F(Boss121AC0Segments, ASegmentSetUpAgainStopsTheWalkAtItself) {
    native_regs_t regs{};
    ASSERT_TRUE(run(SETUP, S1, &regs).done());
    EXPECT_EQ(regs.a[1], S1);
    EXPECT_EQ(hm.ram32(S1 + 68), S1);
    // S2 can no longer be reached from the root, and S1 now leads to itself, so a later walk from
    // R would find no end.
    EXPECT_EQ(hm.ram32(S1 + 72), S1);
    EXPECT_EQ(hm.ram32(R + 72), S1);
}

TEST_F(Boss121AC0Segments, AnOversizedFrameDeclines) {
    // S1 has no frame of its own here. It draws the root's, so spoiling the root's frame is enough
    // to reach it.
    hm.poke_rom32(ROOT_FRAME, 0x00000001);  // zero rows: 65536 cells
    EXPECT_TRUE(declined_clean(run(SEGMENT, S1)));
}

TEST_F(Boss121AC0Segments, AChainThatNeverEndsDeclines) {
    // The links now run R, S1, S2, S1 and so on without a 0. S3 is outside the loop, so clearing
    // its own link first does not end the walk.
    hm.put32(S2 + 72, S1);
    put_obj(hm, 5, 3, GameObj{}.handler(0x1234AA).parent(R));
    EXPECT_TRUE(declined_clean(run(SETUP, S3)));
}

// ---- following ----------------------------------------------------------------------------------

// The target is the link before's heading plus the root's bend; the heading
// moves 1/divisor of the way, truncated toward 0.
TEST_F(Boss121AC0Segments, TheHeadingEasesTowardThePreviousLinkPlusTheBend) {
    // The target is 0x1200 throughout. From 0x1207 the difference is -7: divided by 4 it gives -1
    // and 0x1206, by 3 it gives -2 and 0x1205. Divisor 0 snaps to the target, a negative one turns
    // away from it, and 0xF000 reaches 0x1200 by wrapping in 16 bits.
    struct Case {
        int16_t divisor;
        uint16_t heading, after;
    } cases[] = {
        {0, 0x0000, 0x1200},  {2, 0x1000, 0x1100},  {4, 0x1207, 0x1206}, {3, 0x1207, 0x1205},
        {-2, 0x1000, 0x0F00}, {-1, 0x9200, 0x1200},  // -32768 / -1 overflows: snaps
        {1, 0xF000, 0x1200},  {7, 0x1200, 0x1200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.divisor) + " " + hex(k.heading));
        // Each case draws one sprite of 16 bytes. Putting the pointer back makes it land in the
        // first slot again, as the a1 check at the end expects.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(S1 + 12, uint16_t(k.divisor));
        hm.put16(S1 + 32, k.heading);
        native_regs_t regs{};
        ASSERT_TRUE(run(SEGMENT, S1, &regs).done());
        EXPECT_EQ(obj(S1).angle(), k.after);
        // Only the high byte of the heading indexes the sine table, and adding 64, a quarter turn,
        // gives the cosine. The position is worked out afresh from the link before, at 5 times the
        // table entries, so errors do not add up from frame to frame.
        const uint8_t h = uint8_t(k.after >> 8);
        EXPECT_EQ(obj(S1).x(), fix(100) + 5 * sin_entry(uint8_t(h + 64)));
        EXPECT_EQ(obj(S1).y(), fix(50) + 5 * sin_entry(h));
        EXPECT_EQ(obj(S1).handler(), SEGMENT);
        EXPECT_EQ(regs.a[1], SPRITE_FIRST + 16);
    }
}

TEST_F(Boss121AC0Segments, EachSegmentDrawsTheRootsFrameAndJoinsTheListsWhileTheRootLives) {
    block().no_hit(0).write(hm);
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    hm.put32(S1, 0x1234AA);  // entered from its start state, which it replaces
    native_regs_t regs{};
    ASSERT_TRUE(run(SEGMENT, S1, &regs).done());
    EXPECT_EQ(obj(S1).handler(), SEGMENT);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{S1});
    EXPECT_EQ(obj(S1).colour(), 0) << "its base colour is cleared each frame";
    EXPECT_EQ(obj(S1).base_colour(), 0);
    EXPECT_EQ(hm.ram8(S1 + 80), unset_byte(80)) << "the base colour is cleared as a byte";
    EXPECT_EQ(drawn_sprites(hm).at(0).tile, 0x0900);
    // The second follows the first where it now is.
    ASSERT_TRUE(run(SEGMENT, S2, &regs).done());
    EXPECT_EQ(obj(S2).angle(), uint16_t((obj(S1).angle() + 0x0200) / 4)) << "a quarter of the way";
}

// ---- fire and flash -----------------------------------------------------------------------------

// Every fourth segment from index 1 fires sideways every (256 x 14) >> 8 = 14
// frames at the starting rank while the root's bit 0 is set.
TEST_F(Boss121AC0Segments, SegmentsOfIndexOneModFourFireSidewaysOnTheRankPeriodAndFlash) {
    // The shot's low word is the heading 0x1200 plus a quarter turn, 0x5200, when bit 1 is set,
    // and minus one, 0xD200, when it is clear. The period is ((384 - rank) x 14) >> 8: rank 348
    // gives 504 >> 8 = 1, and rank 384 gives 0, which must not be used as a divisor.
    struct Case {
        uint16_t index;
        uint8_t fire_bits;
        uint16_t frame;
        uint32_t arg;  // bit 1 of it: the side
        uint32_t shot;  // 0: none
        uint16_t rank = 128;
    } cases[] = {
        {5, 0x01, 28, 0x00040002, 0x08080000 + 0x5200}, {5, 0x01, 28, 0x00040000, 0x08080000 + 0xD200},
        {1, 0xFF, 14, 0x00040000, 0x08080000 + 0xD200}, {5, 0x01, 29, 0x00040000, 0},
        {5, 0x01, 7, 0x00040000, 0},                    {6, 0x01, 28, 0x00040000, 0},
        {5, 0x02, 28, 0x00040000, 0},
        {5, 0x01, 28, 0x0004FFFD, 0x08080000 + 0xD200},  // only bit 1 picks the side
        {5, 0x01, 28, 0x00040003, 0x08080000 + 0x5200},
        {5, 0x01, 29, 0x00040000, 0x08080000 + 0xD200, 384},  // period 0: every frame
        {5, 0x01, 1, 0x00040000, 0x08080000 + 0xD200, 348},   // 384 - rank = 36: period 1
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.index) + " frame " + std::to_string(k.frame));
        // A shot left from the case before would still fill slot 0 of group 9. Emptying the pool
        // removes the head and root too, so they are rebuilt before the segment is linked to them.
        pool_all_free(hm);
        head();
        root();
        link(R, S1, k.index, k.arg);
        // The heading starts on its target, so the easing leaves it alone and the shot's direction
        // depends only on the side bit.
        hm.put16(S1 + 32, 0x1200);
        hm.put8(R + 88, k.fire_bits);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t regs{};
        ASSERT_TRUE(run(SEGMENT, S1, &regs).done());
        if (k.shot) {
            ASSERT_FALSE(obj_is_free(hm, 9, 0));
            EXPECT_EQ(hm.ram32(obj_addr(9, 0)), 0x0CCD04u);
            EXPECT_EQ(hm.ram32(obj_addr(9, 0) + 12), k.shot);
            // The flash counter holds the frame number in its high word and moves by half a frame
            // each time. Firing sets it to 0 before the draw, so this same frame already shows
            // flash frame 0 and leaves one half step behind.
            EXPECT_EQ(hm.ram32(S1 + 58), 0x00008000u);
            EXPECT_EQ(drawn_sprites(hm).at(0).tile, 0x0910) << "the first flash frame";
        } else {
            EXPECT_TRUE(obj_is_free(hm, 9, 0));
            EXPECT_EQ(drawn_sprites(hm).at(0).tile, 0x0900);
        }
    }
}

TEST_F(Boss121AC0Segments, TheSideShotsTakeGroupsNineAndTen) {
    const auto fire = [&] {
        link(R, S1, 5, 0x00040000);
        hm.put8(R + 88, 0x01);
        // Rank 384 makes the period 0, so the segment fires on each call whatever the frame
        // counter holds.
        hm.put16(RAM_RANK_WORD, 384);
        native_regs_t regs{};
        ASSERT_TRUE(run(SEGMENT, S1, &regs).done());
    };
    EXPECT_EQ(landings(9, 2, 0x0CCD04, fire), landing_groups(9, 2));
}

TEST_F(Boss121AC0Segments, TheFlashShowsEachOfItsEightFramesForTwoFramesThenTheRootsFrameAgain) {
    // Starting the counter at 0 begins a flash without a shot. Sixteen half steps bring it to
    // 0x00080000, past the last frame number 7, and it returns to the idle value 0xFFFF0000.
    hm.put32(S1 + 58, 0);
    std::vector<uint16_t> tiles;
    for (int f = 0; f < 18; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        native_regs_t regs{};
        ASSERT_TRUE(run(SEGMENT, S1, &regs).done());
        tiles.push_back(drawn_sprites(hm).at(0).tile);
    }
    EXPECT_EQ(tiles, (std::vector<uint16_t>{0x910, 0x910, 0x911, 0x911, 0x912, 0x912, 0x913, 0x913, 0x914, 0x914,
                                            0x915, 0x915, 0x916, 0x916, 0x917, 0x917, 0x900, 0x900}));
    EXPECT_EQ(hm.ram32(S1 + 58), 0xFFFF0000u);
}

// ---- breaking -----------------------------------------------------------------------------------

TEST_F(Boss121AC0Segments, ASegmentOutOfHitPointsBreaksAndOnceOneHasEveryOneTakesTheRootsHitPoints) {
    // While the broken byte is 0 a segment goes by its own hit points, and 1, the smallest
    // positive value, keeps it alive even with the root at 0. Once the byte is nonzero the root's
    // value is copied over its own before the test, so a segment at 0 survives with a root at 1.
    struct Case {
        uint8_t broken;
        int32_t hp, root_hp;
        bool breaks;
        int32_t hp_after;
    } cases[] = {
        {0, 0, fix(10), true, 0},           {0, fix(-1), fix(10), true, fix(-1)},
        {0, 1, 0, false, 1},                {2, fix(3), 0, true, 0},
        {2, fix(3), fix(7), false, fix(7)}, {1, 0, 1, false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.broken) + " " + hex(uint32_t(k.hp)) + " " + hex(uint32_t(k.root_hp)));
        // A case that breaks leaves S1 with the breaking handler and a running timer, so the
        // segment is built anew for each case.
        link(R, S1, 5, 0x00040000);
        hm.put32(S1 + 36, uint32_t(k.hp));
        hm.put32(R + 36, uint32_t(k.root_hp));
        hm.put8(RAM_CHAIN_BROKEN, k.broken);
        hm.put8(S1 + 29, 0x33);  // a colour left from before: the cleared base colour replaces it
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        native_regs_t regs{};
        const RowResult r = run(SEGMENT, S1, &regs);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(S1).hp(), k.hp_after);
        if (k.breaks) {
            EXPECT_EQ(hm.ram8(RAM_CHAIN_BROKEN), 2);
            EXPECT_EQ(obj(S1).timer(), 3);
            EXPECT_EQ(obj(S1).handler(), BREAKING);
            EXPECT_TRUE(drawn_sprites(hm).empty());
            EXPECT_TRUE(same_regs(regs, kept(S1)));
        } else {
            EXPECT_EQ(hm.ram8(RAM_CHAIN_BROKEN), k.broken);
            EXPECT_EQ(obj(S1).handler(), SEGMENT);
            EXPECT_EQ(drawn_sprites(hm).size(), 1u);
            EXPECT_EQ(obj(S1).colour(), 0);
        }
        // Only the third case comes here: the root is out of hit points but no segment has broken
        // yet. Index 5 gives flip 1.
        if (!k.breaks && int32_t(k.root_hp) <= 0) {
            EXPECT_EQ(obj(S1).flip(), 5 & 3) << "a dead root's segments turn by their index and never join the lists";
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        }
    }
}

// Three frames on, the broken segment doubles the root's points, hands its
// end and its scorer to the next segment and becomes a debris fragment.
TEST_F(Boss121AC0Segments, ABrokenSegmentHandsItsEndOnAndBecomesDebris) {
    // This rewrites the record, so both links are put back afterwards. With the timer at 3 the
    // first two runs only count down, and the third does the break-up.
    put_obj(hm, 5, 1, GameObj{}.handler(BREAKING).parent(R).timer(3).hit_by(2).hit_partner(PLAYER1_REC).frame(ROOT_FRAME));
    hm.put32(S1 + 72, S2);
    hm.put32(S1 + 68, R);
    hm.put32(S1 + 12, 0xFFFFFFFF);
    for (int f = 0; f < 2; f++) {
        const RowResult r = run(BREAKING, S1);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_EQ(obj(S1).handler(), BREAKING);
    }
    const RowResult r = run(BREAKING, S1);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED});
    EXPECT_EQ(hm.ram16(R + 76), 600);
    // Hit points of 0 break the next segment on its own run only while the broken byte is 0;
    // otherwise the root's hit points replace them first.
    EXPECT_EQ(obj(S2).hp(), 0);
    EXPECT_EQ(obj(S2).hit_partner(), PLAYER1_REC);
    EXPECT_EQ(obj(S2).hit_by(), 2);
    EXPECT_EQ(obj(S1).handler(), OBJ_STATE_FRAGMENT_TICK);
    // The fragment is its own parent from here on and no longer points to the root.
    EXPECT_EQ(obj(S1).parent(), S1);
    EXPECT_EQ(obj(S1).param(), 0x1B5000u) << "kind 1 from the packed size";
}

TEST_F(Boss121AC0Segments, TheLastSegmentsHandOverWritesFallIntoTheProgramRomAndAreDropped) {
    // A timer of 1 makes the very first run the one that breaks up the segment.
    put_obj(hm, 5, 2, GameObj{}.handler(BREAKING).parent(R).timer(1).hit_by(1).hit_partner(PLAYER1_REC).frame(ROOT_FRAME));
    hm.put32(S2 + 68, S1);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run(BREAKING, S2);
    ASSERT_TRUE(r.done());
    // S1 is not among the permitted ranges, so the break-up must leave the link before it alone.
    // With a next link of 0, the hit point write at +36 would go to address 36, which is ROM.
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED + SOUND_ALT_SHIFT});
    // Besides the segment, the root's points and the generator: the sound's channel byte and message.
    EXPECT_TRUE(writes_only(r, {{S2, S2 + 107}, {R + 76, R + 77}, {RAM_RNG_SEED, RAM_RNG_SEED + 3}, {RAM_SND_CHANNELS, 0x406C4F}}));
}

TEST_F(Boss121AC0Segments, SegmentsFreeThemselvesOnceTheirRootEndsTheParts) {
    // The root's byte at +89 is 0 while its parts are to stay. The segment obeys it before
    // drawing, so no sprite is left from its last frame.
    hm.put8(R + 89, 0xFF);
    ASSERT_TRUE(run(SEGMENT, S1).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    EXPECT_TRUE(drawn_sprites(hm).empty());
}

}  // namespace
