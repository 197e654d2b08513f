// The trailing-link chain through its four rows: the leader's set-up and
// links, its swerving two-step move, and a whole chain over frames as the
// game runs it (links of groups 5-6 before the leader of group 9), coming
// alive from the leader's end and shortening from it.
#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/rng.h"
#include "game/objects/obj_0CE9FC.h"
#include "tests/game/objects/proj_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t LEADER_START = 0x0CE9FC;
// Links spill from this group into the next one, so tests that look for links scan both 5 and 6.
constexpr uint32_t LINK_GROUP = 5;

// Fixture with the leader at group 9 slot 0 and its parent at group 3 slot 1. Several tests name
// the leader by that group and slot instead of by `leader`, so the two must stay in step.
class LinkChain : public ProjTest {
protected:
    const uint32_t leader = obj_addr(9, 0);
    const uint32_t parent = obj_addr(3, 1);

    LinkChain() {
        rom_atan_byte(hm);
        // A distinct record per table entry lets a test tell from the pointer alone which of the
        // eight frames was chosen.
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom32(LINK_FRAMES + 4 * i, frame_rec(i));
        // Nonzero fractions in both coordinates show whether the leader's start offset moves whole
        // pixels and leaves the low word alone.
        put_obj(hm, 3, 1, GameObj().x(0x00641111).y(0x00502222));
        // A fixed seed makes the leader's swerves repeat from run to run.
        hm.put32(RAM_RNG_SEED, 0x13579BDF);
    }
    void spawn_leader(uint8_t dir) {
        // The parameter packs two signed pixel offsets from the parent and the direction: 0xFB is
        // -5 in x, 0x06 is 6 in y, and the direction sits in bits 8 to 15.
        put_obj(hm, 9, 0, GameObj().handler(LEADER_START).parent(parent).param(0xFB060000u | dir << 8));
    }
    // Lists the taken records of both link groups in slot order. That is also oldest first,
    // provided the links were spawned into empty groups, since they then fill ascending slots;
    // callers index the result on that basis.
    std::vector<uint32_t> live_links() const {
        std::vector<uint32_t> out;
        for (uint32_t g = LINK_GROUP; g < LINK_GROUP + 2; g++)
            for (uint32_t s = 0; s < 32; s++)
                if (!obj_is_free(hm, g, s)) out.push_back(obj_addr(g, s));
        return out;
    }
};

TEST_F(LinkChain, TheLeaderStartsAtItsParentWithEightLinksEachToldThePreviousOne) {
    // Direction 0xA0 takes a negative sine and cosine for the far point.
    for (const uint8_t dir : {uint8_t(0xA0), uint8_t(0x40)}) {
        SCOPED_TRACE(int(dir));
        // Without this the second direction would find the first one's links still live: the count
        // would be 16, and the new links would miss the records given stale values below.
        pool_all_free(hm);
        // Links left by an earlier chain in the records the new ones take.
        for (uint32_t s = 0; s < 8; s++) {
            // Nonzero junk, so the zero checks on both neighbours at the end of the test fail if a
            // spawn leaves a reused record's links in place.
            hm.put32(obj_addr(LINK_GROUP, s) + LINK_OLDER, 0xDEAD0001);
            hm.put32(obj_addr(LINK_GROUP, s) + LINK_NEWER, 0xDEAD0002);
        }
        spawn_leader(dir);
        ASSERT_TRUE(call_obj(LEADER_START, leader).done());
        const GameObj o = GameObj::at(hm, leader);
        EXPECT_EQ(o.angle(), dir);
        // A turn is 256 steps, so adding 64 to the direction turns the sine into a cosine. The far
        // point is measured from the leader's own start, after the parent offset. The table peaks
        // at a quarter pixel, so 4000 times it puts the point 1000 pixels away.
        EXPECT_EQ(o.get<int32_t>(CHAIN_TARGET_X), o.x() + sin_entry(dir + 64u) * 4000);
        EXPECT_EQ(o.get<int32_t>(CHAIN_TARGET_Y), o.y() + sin_entry(dir) * 4000);
    }
    // The record now holds the second direction's leader. Its position does not depend on the
    // direction: x is 100 - 5 = 95 and y is 80 + 6 = 86 pixels, with the parent's fractions kept.
    const GameObj o = GameObj::at(hm, leader);
    EXPECT_EQ(o.x(), 0x00641111 + (-5 << 16));
    EXPECT_EQ(o.y(), 0x00502222 + (6 << 16));
    EXPECT_EQ(o.speed(), 28);
    EXPECT_EQ(o.timer(), 30);
    EXPECT_EQ(o.handler(), CHAIN_STATE_LEADER);
    const std::vector<uint32_t> links = live_links();
    ASSERT_EQ(links.size(), 8u);
    EXPECT_EQ(o.get<uint32_t>(CHAIN_NEWEST), links.back());
    for (uint32_t i = 0; i < 8; i++) {
        const GameObj l = GameObj::at(hm, links[i]);
        EXPECT_EQ(l.handler(), LINK_STATE_START);
        EXPECT_EQ(l.parent(), leader);
        // The spawn passes each link its predecessor's address as the parameter, 0 for the first.
        // The neighbour fields are filled from it later, when the link runs its own start.
        EXPECT_EQ(l.param(), i ? links[i - 1] : 0u);
        EXPECT_EQ(l.get<uint32_t>(LINK_OLDER), 0u) << "cleared at the spawn; the link's start joins them";
        EXPECT_EQ(l.get<uint32_t>(LINK_NEWER), 0u);
    }
}

TEST_F(LinkChain, FullGroupsGiveFewerLinksAndALeaderWithNoneFreesItselfUnmoved) {
    for (uint32_t s = 0; s < 32; s++) {
        obj_set_free(hm, 5, s, false);
        // Group 5 is full and group 6 has just slots 29 to 31 left, so three links fit out of the
        // eight wanted. The last takes slot 31 and is told of slot 30.
        obj_set_free(hm, 6, s, s >= 29);
    }
    spawn_leader(0);
    ASSERT_TRUE(call_obj(LEADER_START, leader).done());
    EXPECT_EQ(hm.ram32(leader + CHAIN_NEWEST), obj_addr(6, 31));
    EXPECT_EQ(hm.ram32(obj_addr(6, 31) + 12), obj_addr(6, 30));

    // With these three taken as well, the next leader gets no link at all and its newest link is
    // 0.
    for (uint32_t s = 29; s < 32; s++) obj_set_free(hm, 6, s, false);
    spawn_leader(0);
    ASSERT_TRUE(call_obj(LEADER_START, leader).done());
    EXPECT_EQ(hm.ram32(leader + CHAIN_NEWEST), 0u);
    const int32_t x = GameObj::at(hm, leader).x();
    const RowResult r = call_obj(CHAIN_STATE_LEADER, leader);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
    EXPECT_EQ(GameObj::at(hm, leader).x(), x);
    // An unchanged seed and position show that the empty chain is noticed before the move and
    // before the swerve's random draw.
    EXPECT_FALSE(r.changed(RAM_RNG_SEED));
}

TEST_F(LinkChain, TheLeaderMovesOnItsOldHeadingThenSwervesAroundTheBearingToItsPoint) {
    const uint32_t link = obj_addr(5, 0);
    // The swerve's draw at both ends of its six bits, either side of their
    // middle, and with the bit above them set.
    for (const uint32_t next_draw : {0x00000000u, 0x003F1234u, 0x00200000u, 0x001FFFFFu, 0xFFC00000u}) {
        const uint32_t seed = seed_main_before(next_draw);
        SCOPED_TRACE(hex(seed));
        // The seed is chosen one step back, so the leader's own draw yields the wanted value. The
        // five draws give swerves of -32, 31, 0, -1 and, with the higher bits ignored, -32 again.
        hm.put32(RAM_RNG_SEED, seed);
        put_obj(hm, 5, 0, GameObj().handler(LINK_STATE).param(0).hit_by(0));
        hm.put8(link + LINK_WAITING, 255);
        hm.put32(link + LINK_OLDER, 0);
        hm.put32(link + LINK_NEWER, 0);
        // At (100, 100) heading 0x40 at speed 28; the point lies straight right.
        put_obj(hm, 9, 0, GameObj().handler(CHAIN_STATE_LEADER).x(100 << 16).y(100 << 16).angle(0x40).speed(28));
        hm.put32(leader + CHAIN_NEWEST, link);
        hm.put32(leader + CHAIN_TARGET_X, 4000 << 16);
        // The first step at heading 0x40 moves 28 quarter pixels, 7 down, from y 100 to 107. The
        // point is then level with the leader and the bearing is exactly 0, which is the 0 in the
        // expected angle below.
        hm.put32(leader + CHAIN_TARGET_Y, 107 << 16);
        ASSERT_TRUE(call_obj(CHAIN_STATE_LEADER, leader).done());
        const uint32_t next = rng_step(seed);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), next);
        // Six bits of the draw less 32 give a swerve from -32 to 31 around the bearing, wrapped to
        // a byte: a draw of 0 gives 0xE0, and 63 gives 0x1F.
        const uint32_t a = (0 + ((next >> 16) & 63) - 32) & 0xFF;
        const GameObj o = GameObj::at(hm, leader);
        EXPECT_EQ(o.angle(), a);
        // One step on the old heading and one on the new, both at speed 28. Turning before the
        // first step, or taking a single step, would miss this sum.
        EXPECT_EQ(o.x(), (100 << 16) + 28 * sin_entry(0x40 + 64) + 28 * sin_entry(a + 64));
        EXPECT_EQ(o.y(), (100 << 16) + 28 * sin_entry(0x40) + 28 * sin_entry(a));
        const GameObj l = GameObj::at(hm, link);
        // The oldest link is placed after both steps, so it copies the leader's final position and
        // heading, not the point between them.
        EXPECT_EQ(l.x(), o.x());
        EXPECT_EQ(l.y(), o.y());
        EXPECT_EQ(l.angle(), o.angle());
        EXPECT_EQ(l.get<uint8_t>(LINK_WAITING), 0) << "the oldest is woken";
    }
}

// The bearing is taken between pixel words: neither the leader's nor the
// point's fraction enters it.
TEST_F(LinkChain, TheBearingToThePointIsTakenInWholePixels) {
    const uint32_t link = obj_addr(5, 0);
    const uint32_t next_draw = 0x00200000;  // swerve 32: the heading is the bearing itself
    hm.put32(RAM_RNG_SEED, seed_main_before(next_draw));
    put_obj(hm, 5, 0, GameObj().handler(LINK_STATE).param(0).hit_by(0));
    hm.put8(link + LINK_WAITING, 255);
    hm.put32(link + LINK_OLDER, 0);
    // At x 100.5 heading 0x40: the first move takes y from 100 to 107.
    put_obj(hm, 9, 0, GameObj().handler(CHAIN_STATE_LEADER).x(100 << 16 | 0x8000).y(100 << 16).angle(0x40).speed(28));
    hm.put32(leader + CHAIN_NEWEST, link);
    // From (100.5, 107) to (130.25, 137.75) the pixel words differ by 30 and 30, an exact
    // diagonal. With the fractions the differences would be 29.75 and 30.75.
    hm.put32(leader + CHAIN_TARGET_X, 130 << 16 | 0x4000);
    hm.put32(leader + CHAIN_TARGET_Y, 137 << 16 | 0xC000);
    ASSERT_TRUE(call_obj(CHAIN_STATE_LEADER, leader).done());
    EXPECT_EQ(GameObj::at(hm, leader).angle(), 0x20) << "30 pixels right and 30 down";
}

TEST_F(LinkChain, LinksComeAliveFromTheLeaderEndFollowOneFrameApartAndExpireInTheSameOrder) {
    spawn_leader(0x20);
    ASSERT_TRUE(call_obj(LEADER_START, leader).done());
    const std::vector<uint32_t> links = live_links();  // oldest first
    ASSERT_EQ(links.size(), 8u);
    std::map<uint32_t, std::pair<int32_t, int32_t>> before;
    int leader_freed = 0;
    for (int f = 1; f <= 40 && !leader_freed; f++) {
        SCOPED_TRACE(f);
        // The sprite list and, below, the hazard list restart each frame, so the counts and
        // positions checked later belong to this frame alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_HAZARDS, {});
        std::vector<uint32_t> drawn;
        for (uint32_t i = 0; i < links.size(); i++) {
            const uint32_t l = links[i];
            // Relies on the eight links having filled slots 0 to 7 of the first link group, so
            // that index i is also the slot number.
            if (obj_is_free(hm, LINK_GROUP, i)) continue;
            // The handler is read afresh each frame because a link replaces it when its start has
            // run.
            const uint32_t state = hm.ram32(l);
            const uint32_t sprites_before = sprites();
            ASSERT_TRUE(call_obj(state, l).done());
            if (sprites() > sprites_before) drawn.push_back(l);
        }
        // The leader runs after the links, so a link it wakes or moves is first drawn there on the
        // next frame.
        ASSERT_TRUE(call_obj(hm.ram32(leader), leader).done());
        if (obj_is_free(hm, 9, 0)) leader_freed = f;

        // Frame 1 starts the links; then one more comes alive each frame, and
        // from frame 21 the oldest expires each frame.
        const size_t alive = f < 2 ? 0 : f <= 20 ? std::min<size_t>(f - 1, 8) : size_t(std::max(0, 28 - f));
        // The leader wakes the first link at the end of frame 1. Its life of 20 counts down on
        // frames 2 to 21 and it is drawn on all but the last of them. Each later link runs one
        // frame behind: the eighth is drawn on frames 9 to 27 and expires on 28.
        EXPECT_EQ(drawn.size(), alive);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), drawn);
        // Drawn where the last leader pass put it, 8 pixels up and left.
        for (uint32_t i = 0; i < drawn.size(); i++) {
            const uint32_t l = drawn[i];
            EXPECT_EQ(sprite_x(i), int16_t(before[l].first >> 16) - 8);
            EXPECT_EQ(sprite_y(i), int16_t(before[l].second >> 16) - 8);
        }
        for (const uint32_t l : links) before[l] = {int32_t(hm.ram32(l + 20)), int32_t(hm.ram32(l + 24))};
    }
    // The last link clears the leader's newest link in its own pass, and the leader, running later
    // in the same frame, finds the chain empty and frees itself.
    EXPECT_EQ(leader_freed, 28) << "the frame its last link expired";
    EXPECT_TRUE(live_links().empty());
}

TEST_F(LinkChain, EachActiveLinkTakesItsOlderNeighboursPlaceOfTheFrameBefore) {
    spawn_leader(0x20);
    ASSERT_TRUE(call_obj(LEADER_START, leader).done());
    const std::vector<uint32_t> links = live_links();
    // Oldest first, so each link joins a neighbour that has already started.
    for (const uint32_t l : links) ASSERT_TRUE(call_obj(LINK_STATE_START, l).done());
    // Position x, y and the direction word, as one value per link.
    const auto place = [&](uint32_t l) {
        return std::tuple{hm.ram32(l + 20), hm.ram32(l + 24), hm.ram16(l + 32)};
    };
    std::vector<std::tuple<uint32_t, uint32_t, uint16_t>> prev(links.size());
    for (int f = 1; f <= 12; f++) {
        SCOPED_TRACE(f);
        for (uint32_t i = 0; i < links.size(); i++) prev[i] = place(links[i]);
        // Only the leader is run here. The links' lives do not count down, so none expires during
        // the twelve passes.
        ASSERT_TRUE(call_obj(CHAIN_STATE_LEADER, leader).done());
        for (uint32_t i = 1; i < links.size(); i++) {
            const bool active = hm.ram8(links[i] + LINK_WAITING) == 0;
            // One more link wakes per pass: after pass 3, links 0 to 2 are awake, and from pass 8
            // all eight are.
            EXPECT_EQ(active, int(i) < f) << i;
            // An awake link takes the place its older neighbour had before this pass, so the chain
            // must not copy a place already overwritten in the same pass. A waiting link stays
            // where it was.
            EXPECT_EQ(place(links[i]), active ? prev[i - 1] : prev[i]) << i;
        }
        EXPECT_EQ(place(links[0]), place(leader));
    }
}

TEST_F(LinkChain, ALinkStartsJoinedToThePreviousOneWithItsBoxAndLife) {
    const uint32_t prev = obj_addr(5, 2), link = obj_addr(5, 3);
    put_obj(hm, 5, 2, GameObj().handler(LINK_STATE));
    put_obj(hm, 5, 3, GameObj().handler(LINK_STATE_START).parent(leader).param(prev));
    ASSERT_TRUE(call_obj(LINK_STATE_START, link).done());
    const GameObj o = GameObj::at(hm, link);
    EXPECT_EQ(o.colour(), 46);
    EXPECT_EQ(hm.ram32(link + LINK_OLDER), prev);
    // The join goes both ways: the starting link also writes itself into the older one's record,
    // which is how that one later finds its successor when it expires.
    EXPECT_EQ(hm.ram32(prev + LINK_NEWER), link);
    EXPECT_EQ(o.hp(), 0x10000) << "word 1 over the cleared long";
    EXPECT_EQ(o.attack(), 0x10000);
    EXPECT_EQ(o.box_left(), -5);
    EXPECT_EQ(o.box_top(), -5);
    EXPECT_EQ(o.box_right(), 5);
    EXPECT_EQ(o.box_bottom(), 5);
    EXPECT_EQ(hm.ram8(link + LINK_WAITING), 255);
    EXPECT_EQ(o.timer(), 20);
    EXPECT_EQ(o.handler(), LINK_STATE);
}

// The expiring link is the oldest: its newer neighbour becomes the oldest,
// or, with none (0 or negative), the leader is told no link is left.
TEST_F(LinkChain, AnExpiringLinkHandsTheOldestPlaceOn) {
    const uint32_t link = obj_addr(5, 3), newer = obj_addr(5, 4);
    for (const uint32_t to : {newer, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(hex(to));
        put_obj(hm, 9, 0, GameObj().handler(CHAIN_STATE_LEADER));
        hm.put32(leader + CHAIN_NEWEST, newer);
        put_obj(hm, 5, 4, GameObj().handler(LINK_STATE));
        hm.put32(newer + LINK_OLDER, link);
        put_obj(hm, 5, 3, GameObj().handler(LINK_STATE).parent(leader).timer(1));
        hm.put8(link + LINK_WAITING, 0);
        hm.put32(link + LINK_NEWER, to);
        ASSERT_TRUE(call_obj(LINK_STATE, link).done());
        EXPECT_TRUE(obj_is_free(hm, 5, 3));
        // With no newer neighbour the record in slot 4 must stay untouched, although it still
        // names the expiring link. Only the leader's newest link is cleared then; on a normal
        // hand-over it keeps its value.
        EXPECT_EQ(hm.ram32(newer + LINK_OLDER), to == newer ? 0u : link);
        EXPECT_EQ(hm.ram32(leader + CHAIN_NEWEST), to == newer ? newer : 0u);
    }
    // The life counted down to 0 or below, taken signed, ends it.
    for (const auto& [life, expires] : {std::pair{uint16_t(2), false}, std::pair{uint16_t(0), true},
                                        std::pair{uint16_t(0x8001), true}, std::pair{uint16_t(0x8000), false}}) {
        // The life is decremented first and then tested: 2 becomes 1 and lives, 0 becomes -1 and
        // ends, 0x8001 becomes -32768 and ends, while 0x8000 wraps to 32767 and lives.
        SCOPED_TRACE(life);
        put_obj(hm, 9, 0, GameObj().handler(CHAIN_STATE_LEADER));
        hm.put32(leader + CHAIN_NEWEST, newer);
        put_obj(hm, 5, 4, GameObj().handler(LINK_STATE));
        hm.put32(newer + LINK_OLDER, link);
        put_obj(hm, 5, 3, GameObj().handler(LINK_STATE).parent(leader).timer(life).frame(frame_rec(0)));
        hm.put8(link + LINK_WAITING, 0);
        hm.put32(link + LINK_NEWER, newer);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        ASSERT_TRUE(call_obj(LINK_STATE, link).done());
        EXPECT_EQ(obj_is_free(hm, 5, 3), expires);
        EXPECT_EQ(hm.ram32(newer + LINK_OLDER), expires ? 0u : link);
    }
}

TEST_F(LinkChain, ALinkWhoseFrameCannotBeDrawnDeclines) {
    const uint32_t link = obj_addr(5, 3);
    constexpr uint32_t HUGE_FRAME = 0x18F000;
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    // The oversized frame goes into all eight entries, so the outcome does not hang on which one
    // the direction picks.
    for (uint32_t i = 0; i < 8; i++) hm.poke_rom32(LINK_FRAMES + 4 * i, HUGE_FRAME);
    put_obj(hm, 5, 3, GameObj().handler(LINK_STATE).parent(leader).x(90 << 16).y(70 << 16).angle(0x7A).timer(20));
    hm.put8(link + LINK_WAITING, 0);
    EXPECT_TRUE(declined_clean(call_obj(LINK_STATE, link)));
}

TEST_F(LinkChain, ALinkWaitsUnseenThenFlipsAndFramesByItsDirection) {
    const uint32_t link = obj_addr(5, 3);
    put_obj(hm, 5, 3, GameObj().handler(LINK_STATE).parent(leader).x(90 << 16).y(70 << 16).angle(0x7A).timer(20));
    hm.put8(link + LINK_WAITING, 255);
    put_coll_list(hm, COLL_HAZARDS, {});
    RowResult r = call_obj(LINK_STATE, link);
    ASSERT_TRUE(r.done());
    // No RAM change at all means that a waiting link is not drawn, does not join the hazard list
    // and does not use up its life.
    EXPECT_TRUE(r.ram.empty()) << "nothing but its state, which it keeps";

    // w = (d + 8) & 0xFF: frame (w >> 4) & 7, quadrant w >> 6; each d the
    // last before a frame or quadrant step, and one of the upper frames.
    struct Case {
        uint8_t dir, frame, quadrant;
    };
    // Traced: 0x7A + 8 = 0x82 gives frame 8 & 7 = 0 in quadrant 2; 0x07 gives 0x0F, frame 0,
    // quadrant 0; 0x37 gives 0x3F, frame 3, quadrant 0; 0x4D gives 0x55, frame 5, quadrant 1.
    const Case cases[] = {{0x7A, 0, 2}, {0x07, 0, 0}, {0x37, 3, 0}, {0x4D, 5, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.dir));
        // The record is rebuilt for each case, so the life starts from 20 again and must read 19
        // after one pass.
        put_obj(hm, 5, 3, GameObj().handler(LINK_STATE).parent(leader).x(90 << 16).y(70 << 16).angle(k.dir).timer(20));
        hm.put8(link + LINK_WAITING, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_HAZARDS, {});
        r = call_obj(LINK_STATE, link);
        ASSERT_TRUE(r.done());
        const GameObj o = GameObj::at(hm, link);
        EXPECT_EQ(o.frame(), frame_rec(k.frame));
        EXPECT_EQ(o.flip(), FLIPS[k.quadrant] ^ 1);
        EXPECT_EQ(o.timer(), 19);
        EXPECT_EQ(sprite_x(0), 82);
        EXPECT_EQ(sprite_y(0), 62);
        EXPECT_EQ(o.x(), 90 << 16);
        EXPECT_EQ(o.y(), 70 << 16) << "both put back after the draw";
        EXPECT_EQ(o.get<uint8_t>(LINK_WAITING), 0);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{link});
    }
}

TEST_F(LinkChain, ABrokenRingOfLinksDeclines) {
    const uint32_t a = obj_addr(5, 0), b = obj_addr(5, 1);
    put_obj(hm, 5, 0, GameObj().handler(LINK_STATE));
    put_obj(hm, 5, 1, GameObj().handler(LINK_STATE));
    hm.put32(a + LINK_OLDER, b);
    // The leader's walk goes from the newest link through the older ones and ends at a 0. Here
    // each link names the other as older, so that 0 is never reached and the call has to decline
    // instead of looping.
    hm.put32(b + LINK_OLDER, a);
    put_obj(hm, 9, 0, GameObj().handler(CHAIN_STATE_LEADER));
    hm.put32(leader + CHAIN_NEWEST, a);
    EXPECT_TRUE(declined_clean(call_obj(CHAIN_STATE_LEADER, leader)));
}

}  // namespace
