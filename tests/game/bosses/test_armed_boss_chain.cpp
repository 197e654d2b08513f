// The nine-armed boss's chain and crown through their rows: the chain's
// building and links, the head's reach and aim, the straight line the
// segments lie on, the segments' start and frame, the tip's damage relay,
// sparks, registration and smoke, and the crown pieces with their pick.
#include <algorithm>
#include <vector>

#include "game/bosses/scripted/fn_1937F2.h"
#include "game/bosses/scripted/fn_194814.h"
#include "game/core/collision.h"
#include "tests/game/bosses/armed_boss_fixture.h"

namespace {

using namespace armed_boss_test;

constexpr uint32_t BUILD = 0x1937F2;
constexpr uint32_t CROWN_START = 0x194814;
constexpr uint32_t TIP_ANIM = 0x194D28;

constexpr uint32_t H = obj_addr(3, 0);
constexpr uint32_t seg_addr(uint32_t i) { return obj_addr(3, 1 + i); }
constexpr uint32_t TIPO = seg_addr(10);

constexpr int16_t HEAD_X = CTRL_X - 64, HEAD_Y = CTRL_Y - 16;

int16_t clamp_fan(int16_t d) { return std::clamp<int16_t>(d, 120, 152); }

class ArmedChain : public ArmedBossTest {
protected:
    ArmedChain() {
        // Segment animations: the tip on the tile frame, the others on the grid.
        hm.poke_rom16(TIP_ANIM, 0);
        put_anim_list(hm, TIP_ANIM + 2, {{6, TILE_FRAME}, {-1, 0}});
        hm.poke_rom16(AB_CHAIN_SEGMENT_ANIM, 0);
        put_anim_list(hm, AB_CHAIN_SEGMENT_ANIM + 2, {{9, GRID_FRAME}, {-1, 0}});
        // The segments' record: frame, +28, +30, hit points, attack, box, offsets.
        hm.poke_rom32(AB_CHAIN_SEGMENT_RECORD, TILE_FRAME);
        hm.poke_rom16(AB_CHAIN_SEGMENT_RECORD + 4, 0x0102);
        hm.poke_rom16(AB_CHAIN_SEGMENT_RECORD + 6, 0x0304);
        hm.poke_rom32(AB_CHAIN_SEGMENT_RECORD + 8, 0x00050000);
        hm.poke_rom32(AB_CHAIN_SEGMENT_RECORD + 12, 0x00020000);
        for (const auto& [at, v] : {std::pair{16u, -10}, {18u, -8}, {20u, 10}, {22u, 8}, {24u, 3}, {26u, -4}})
            hm.poke_rom16(AB_CHAIN_SEGMENT_RECORD + at, uint16_t(int16_t(v)));
    }
    // The head and its eleven segments, linked, with their animations running.
    void chain(uint16_t heading = 0x8000) {
        put_obj(hm, 3, 0, GameObj{}.handler(AB_CHAIN_STATE_HEAD).parent(CTRL).world_x(fixed(HEAD_X)).world_y(fixed(HEAD_Y))
                              .rel_x(-64).rel_y(-16).angle(heading));
        hm.put32(H + 102, seg_addr(0));
        for (uint32_t i = 0; i < 11; i++) {
            const bool tip = i == 10;
            GameObj s = GameObj{}.handler(AB_CHAIN_STATE_SEGMENT).parent(tip ? CTRL : H).frame(tip ? TILE_FRAME : GRID_FRAME)
                            .anim_list((tip ? TIP_ANIM : AB_CHAIN_SEGMENT_ANIM) + 2).anim_timer(20).anim_type(0).hit_by(0).colour(0)
                            .box_left(-10).box_right(10).box_top(-8).box_bottom(8).world_x(fixed(150)).world_y(fixed(100));
            s = with<uint8_t>(s, 34, uint8_t(i));
            s = with<uint32_t>(s, 98, i == 0 ? H : seg_addr(i - 1));
            s = with<uint32_t>(s, 102, tip ? 0 : seg_addr(i + 1));
            put_obj(hm, 3, 1 + i, s);
        }
    }
    // A tip's frame returns with D1 as its centring on the one-tile frame
    // left it (8, the height in pixels), its low word then set by the draw.
    static native_regs_t tip_regs(const native_regs_t& in) {
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[1] = 8;
        return want;
    }
};

TEST_F(ArmedChain, TheBuilderSpawnsElevenLinkedSegments) {
    pool_all_free(hm);
    obj_set_free(hm, 2, 0, false);
    put_obj(hm, 3, 0, GameObj{}.handler(BUILD).parent(CTRL));
    obj_set_free(hm, 3, 0, false);
    const native_regs_t in = regs(H);
    const RowResult r = call_row(BUILD, StackCall{}, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(H).handler(), AB_CHAIN_STATE_HEAD);
    EXPECT_EQ(obj(H).rel_x(), -64);
    EXPECT_EQ(obj(H).rel_y(), -16);
    uint32_t prev = H;
    for (uint32_t i = 0; i < 11; i++) {
        SCOPED_TRACE(i);
        const uint32_t s = seg_addr(i);
        EXPECT_EQ(hm.ram32(prev + 102), s);
        EXPECT_EQ(hm.ram32(s + 98), prev);
        EXPECT_EQ(obj(s).handler(), AB_CHAIN_STATE_SEGMENT_START);
        EXPECT_EQ(obj(s).param(), i);
        EXPECT_EQ(obj(s).parent(), H);
        prev = s;
    }
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = seg_addr(10);
    want.d[1] = (in.d[1] & 0xFFFF0000u) | 0xFFFF;
    EXPECT_TRUE(same_regs(r.regs, want));

    // With group 3 full beside the head the segments come up in group 4.
    pool_all_free(hm);
    obj_set_free(hm, 2, 0, false);
    fill_group(3);
    put_obj(hm, 3, 0, GameObj{}.handler(BUILD).parent(CTRL));
    ASSERT_TRUE(call_row(BUILD, StackCall{}, in).done());
    EXPECT_EQ(hm.ram32(H + 102), obj_addr(4, 0));
    EXPECT_EQ(obj(obj_addr(4, 10)).param(), 10u);
    EXPECT_EQ(hm.ram32(obj_addr(4, 10) + 98), obj_addr(4, 9));
}

// Reaching out: the sound once, the reach up 128 a frame to 0x1000, then the
// request dropped with the sound's mark. Left alone, the reach comes in by 64
// a frame; all the way in, the head aims.
TEST_F(ArmedChain, TheHeadReachesOutAndComesBackIn) {
    struct Case {
        uint8_t ctl;
        int16_t reach;
        uint16_t lost;
        int16_t reach_after;
        uint8_t ctl_after;
        uint16_t lost_after;
        bool sound;
    } cases[] = {
        {0x40, 0, 0x0000, 128, 0x40, 0x0010, true},
        {0x41, 0x0F80, 0x0010, 0x1000, 0x41, 0x0010, false},
        {0x41, 0x0FFF, 0x0010, 0x107F, 0x41, 0x0010, false},  // just short of 0x1000 still grows
        {0x40, 0x1000, 0x8213, 0x1000, 0x00, 0x8203, false},
        {0x40, 0x1000, 0x0003, 0x1000, 0x00, 0x0003, true},
        {0x00, 64, 0x0010, 0, 0x00, 0x0010, false},
        {0x01, 0x1000, 0, 0x0FC0, 0x01, 0, false},
        {0x00, 1, 0, -63, 0x00, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.ctl) << " " << k.reach);
        chain(0x7F00);
        hm.put8(SB_CTL_BITS, k.ctl);
        hm.put16(AB_CHAIN_REACH, uint16_t(k.reach));
        hm.put16(AB_ARMS_LOST, k.lost);
        hm.put8(RAM_SND_ALT, k.lost == 0x0003);  // one reach sounds from the other set
        const RowResult r = run(AB_CHAIN_STATE_HEAD, H);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(int16_t(hm.ram16(AB_CHAIN_REACH)), k.reach_after);
        EXPECT_EQ(hm.ram8(SB_CTL_BITS), k.ctl_after);
        EXPECT_EQ(hm.ram16(AB_ARMS_LOST), k.lost_after);
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>({uint8_t(k.lost == 0x0003 ? 44 + 83 : 44)})
                                     : std::vector<uint8_t>());
        EXPECT_EQ(hm.ram16(H + 32), 0x7F00);
        EXPECT_EQ(obj(H).handler(), AB_CHAIN_STATE_HEAD);
    }
}

// All the way in, the head turns toward the target player (aimed 24 right
// and 16 below its sprite), or keeps D0's word with no one to aim at, within
// 120..152 either way.
TEST_F(ArmedChain, TheHeadAimsWithinItsFan) {
    struct Case {
        bool player;
        int16_t px, py;
        uint16_t d0;
        int16_t reach = 0;  // 0 or less: all the way in
        uint32_t p = 0;     // the target player (at px, py); the other stands at (-140, -120)
    } cases[] = {
        {true, -140, 58, 0}, {true, -140, -120, 0}, {true, 300, 60, 0}, {true, -100, 200, 0},
        {false, 0, 0, 100}, {false, 0, 0, 119}, {false, 0, 0, 144}, {false, 0, 0, 153}, {false, 0, 0, 200},
        {false, 0, 0, 0xFFF0}, {false, 0, 0, 0x0198}, {true, 300, 60, 0, -1}, {true, 300, 60, 0, INT16_MIN},
        {true, 300, 60, 0, 0, 1}, {true, -140, 58, 0, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.px << "," << k.py << " d0 " << k.d0 << " reach " << k.reach << " player " << k.p + 1);
        chain(0x1234);
        hm.put16(AB_CHAIN_REACH, uint16_t(k.reach));
        hm.put8(SB_CTL_BITS, 0);
        put_player(hm, k.p, PlayerRec{}.x(fixed(k.px)).y(fixed(k.py)));
        put_player(hm, 1 - k.p, PlayerRec{}.x(fixed(-140)).y(fixed(-120)));
        hm.put32(RAM_TARGET_PLAYER, k.player ? PLAYER_RECS[k.p] : 0);
        native_regs_t in = regs(H);
        in.d[0] = 0xABCD0000u | k.d0;
        const RowResult r = call_row(AB_CHAIN_STATE_HEAD, StackCall{}, in);
        ASSERT_TRUE(r.done());
        const int16_t want = k.player ? clamp_fan(int16_t(angle_of(int16_t(k.px + 24 - HEAD_X), int16_t(k.py + 16 - HEAD_Y))))
                                      : clamp_fan(int16_t(k.d0));
        EXPECT_EQ(hm.ram8(H + 32), uint8_t(want));
        EXPECT_EQ(hm.ram8(H + 33), 0x34);
        EXPECT_EQ(obj(H).target(), k.player ? PLAYER_RECS[k.p] : 0u);
        EXPECT_EQ(int16_t(hm.ram16(AB_CHAIN_REACH)), k.reach);
    }
    // A negative target pointer is kept but not aimed at: D0's word decides.
    chain(0x1234);
    hm.put16(AB_CHAIN_REACH, 0);
    hm.put8(SB_CTL_BITS, 0);
    put_player(hm, 0, PlayerRec{}.x(fixed(300)).y(fixed(60)));
    hm.put32(RAM_TARGET_PLAYER, 0x80000000u | PLAYER_RECS[0]);
    native_regs_t in = regs(H);
    in.d[0] = 0xABCD0000u | 130;
    ASSERT_TRUE(call_row(AB_CHAIN_STATE_HEAD, StackCall{}, in).done());
    EXPECT_EQ(hm.ram8(H + 32), 130);
    EXPECT_EQ(obj(H).target(), 0x80000000u | PLAYER_RECS[0]);
}

// The segments lie on one line from the head, reach >> 6 apart along the
// head's heading; a reach below 64 puts them all on the head.
TEST_F(ArmedChain, TheSegmentsLieOnALineFromTheHead) {
    // Each frame the reach first comes in by 64: to 0x1000, 63, 0 and -63.
    for (const int16_t reach : {int16_t(0x1040), int16_t(127), int16_t(64), int16_t(1)}) {
        for (const uint8_t heading : {uint8_t(0x80), uint8_t(0x93)}) {
            SCOPED_TRACE(testing::Message() << reach << " heading " << int(heading));
            chain(uint16_t(heading << 8 | 0x5A));
            hm.put8(SB_CTL_BITS, 0);
            hm.put16(AB_CHAIN_REACH, uint16_t(reach));
            hm.put32(H, 0);  // the head writes its state back
            const RowResult r = run(AB_CHAIN_STATE_HEAD, H);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(obj(H).handler(), AB_CHAIN_STATE_HEAD);
            const int16_t now = int16_t(hm.ram16(AB_CHAIN_REACH));
            // The head on the controller's anchor words plus its offsets.
            EXPECT_EQ(obj(H).world_x(), fixed(CTRL_X - 64));
            EXPECT_EQ(obj(H).world_y(), fixed(CTRL_Y - 16));
            EXPECT_EQ(obj(H).pixel_x(), CTRL_X - 64);
            EXPECT_EQ(obj(H).pixel_y(), CTRL_Y - 16);
            const int32_t spacing = now >> 6;
            const int32_t sx = spacing * sin_entry(heading + 64u), sy = spacing * sin_entry(heading);
            for (uint32_t i = 0; i < 11; i++) {
                EXPECT_EQ(obj(seg_addr(i)).world_x(), int32_t(uint32_t(fixed(CTRL_X - 64)) + uint32_t(sx * int32_t(i)))) << i;
                EXPECT_EQ(obj(seg_addr(i)).world_y(), int32_t(uint32_t(fixed(CTRL_Y - 16)) + uint32_t(sy * int32_t(i)))) << i;
                EXPECT_EQ(hm.ram16(seg_addr(i) + 32), uint16_t(heading << 8 | 0x5A));
            }
            EXPECT_EQ(r.regs.d[0], uint32_t(sx));
            EXPECT_EQ(r.regs.d[1], uint32_t(sy));
            EXPECT_EQ(r.regs.a[1], 0x27E40u);
        }
    }
}

TEST_F(ArmedChain, TheHeadGoesWhenTheBossIsOver) {
    chain();
    hm.put16(SB_PHASE, 0xFFFF);
    ASSERT_TRUE(run(AB_CHAIN_STATE_HEAD, H).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
}

TEST_F(ArmedChain, ASegmentStartsFromTheRecordAndItsAnimation) {
    struct Case {
        uint32_t param;
        uint8_t n;
        uint32_t frame, parent;
    } cases[] = {{0x12340003, 3, GRID_FRAME, H}, {0xFFFF000A, 10, TILE_FRAME, CTRL}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.n));
        put_obj(hm, 3, 0, GameObj{}.handler(AB_CHAIN_STATE_HEAD).parent(CTRL));
        put_obj(hm, 3, 4, GameObj{}.handler(AB_CHAIN_STATE_SEGMENT_START).parent(H).param(k.param).coll_flags(9));
        const native_regs_t in = regs(seg_addr(3));
        const RowResult r = call_row(AB_CHAIN_STATE_SEGMENT_START, StackCall{}, in);
        ASSERT_TRUE(r.done());
        const GameObj s = obj(seg_addr(3));
        EXPECT_EQ(s.handler(), AB_CHAIN_STATE_SEGMENT);
        EXPECT_EQ(s.player_index(), k.n);
        EXPECT_EQ(s.parent(), k.parent);
        EXPECT_EQ(s.frame(), k.frame);
        EXPECT_EQ(s.anim_timer(), k.n == 10 ? 6 : 9);
        EXPECT_EQ(hm.ram16(seg_addr(3) + 28), 0x0102);
        EXPECT_EQ(hm.ram16(seg_addr(3) + 30), 0x0304);
        EXPECT_EQ(s.hp(), fixed(5));
        EXPECT_EQ(s.attack(), fixed(2));
        EXPECT_EQ(s.box_left(), -10);
        EXPECT_EQ(s.box_top(), -8);
        EXPECT_EQ(s.box_right(), 10);
        EXPECT_EQ(s.box_bottom(), 8);
        EXPECT_EQ(s.rel_x(), 3);
        EXPECT_EQ(s.rel_y(), -4);
        EXPECT_EQ(s.coll_flags(), 0);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = k.param & 0xFFFF0000u;
        want.a[1] = s.anim_list() + 6;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    hm.poke_rom16(AB_CHAIN_SEGMENT_ANIM, 13);
    put_obj(hm, 3, 4, GameObj{}.handler(AB_CHAIN_STATE_SEGMENT_START).parent(H).param(2));
    EXPECT_TRUE(declined_clean(run(AB_CHAIN_STATE_SEGMENT_START, seg_addr(3))));
}

// A segment other than the tip animates, moves to its frame's corner and is
// drawn only while the chain reaches out; the game runs the types the
// animation service leaves to it.
TEST_F(ArmedChain, ASegmentDrawsOnlyWhileTheChainReaches) {
    for (const int16_t reach : {int16_t(0), int16_t(64), int16_t(-1)}) {
        SCOPED_TRACE(reach);
        chain();
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(AB_CHAIN_REACH, uint16_t(reach));
        hm.put8(SB_BODY_COLOUR, 0x0C);
        const uint32_t s = seg_addr(4);
        hm.put32(s, 0x123456);
        const native_regs_t in = regs(s);
        const RowResult r = call_row(AB_CHAIN_STATE_SEGMENT, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(s).anim_timer(), 19);
        // The 3 x 2 grid moves the sprite 24 left and 16 up.
        EXPECT_EQ(obj(s).pixel_x(), 150 - 24);
        EXPECT_EQ(obj(s).pixel_y(), 100 - 16);
        EXPECT_EQ(obj(s).handler(), AB_CHAIN_STATE_SEGMENT);
        native_regs_t want = returned_regs(StackCall{}, in);
        if (reach == 0) {
            EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
            EXPECT_EQ(obj(s).colour(), 0);
            want.d[0] = (in.d[0] & 0xFFFF0000u) | 24;
            want.d[1] = 16;
            want.a[1] = GRID_FRAME + 4;
        } else {
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 6u);
            EXPECT_EQ(obj(s).colour(), 0x0C);
            want.d[0] = 0xFFFF;
            want.d[1] = 0x0001FFFF;
            want.a[1] = SPRITE_FIRST + 6 * 16;
        }
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    for (const uint16_t type : {uint16_t(3), uint16_t(11), uint16_t(13), uint16_t(17), uint16_t(0xFFFF)}) {
        chain();
        put_obj(hm, 3, 5, with<uint8_t>(GameObj{}.handler(AB_CHAIN_STATE_SEGMENT).anim_type(type).frame(GRID_FRAME), 34, 4));
        EXPECT_TRUE(declined_clean(run(AB_CHAIN_STATE_SEGMENT, seg_addr(4)))) << type;
    }
    // Type 16, the last the service runs: the arc's frame for heading 0.
    constexpr uint32_t ARC = 0x1C6400;
    for (uint32_t k = 0; k < 17; k++) {
        hm.poke_rom32(ARC + 6 * k, k == 0 ? TILE_FRAME : GRID_FRAME);
        hm.poke_rom16(ARC + 6 * k + 4, uint16_t(k));
    }
    chain();
    put_obj(hm, 3, 5, with<uint8_t>(GameObj{}.handler(AB_CHAIN_STATE_SEGMENT).anim_type(16).anim_list(ARC).frame(GRID_FRAME), 34, 4));
    ASSERT_TRUE(run(AB_CHAIN_STATE_SEGMENT, seg_addr(4)).done());
    EXPECT_EQ(obj(seg_addr(4)).frame(), TILE_FRAME);
}

TEST_F(ArmedChain, SegmentsBreakUpWhenTheBossIsOver) {
    for (const uint32_t i : {3u, 10u}) {
        pool_all_free(hm);
        chain();
        for (uint32_t k = 0; k <= 11; k++) obj_set_free(hm, 3, k, false);
        hm.put16(SB_PHASE, 0xFFFF);
        const native_regs_t in = regs(seg_addr(i));
        const RowResult r = call_row(AB_CHAIN_STATE_SEGMENT, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 3, 1 + i));
        const std::vector<uint32_t> pieces = live(5, 1, 0x179D92);
        ASSERT_EQ(pieces.size(), 1u);
        EXPECT_EQ(obj(pieces[0]).parent(), seg_addr(i));
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = pieces[0];
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // With group 5 full the piece goes into group 6.
    pool_all_free(hm);
    chain();
    for (uint32_t k = 0; k <= 11; k++) obj_set_free(hm, 3, k, false);
    fill_group(5);
    hm.put16(SB_PHASE, 0xFFFF);
    ASSERT_TRUE(call_row(AB_CHAIN_STATE_SEGMENT, StackCall{}, regs(seg_addr(3))).done());
    EXPECT_EQ(live(6, 1, 0x179D92).size(), 1u);
}

// The tip passes what it lost to the controller: a hundredth of it times
// the percentage for the hitter, whole for shots of other kinds.
TEST_F(ArmedChain, TheTipRelaysItsDamageByTheHittersPercentage) {
    constexpr uint32_t SHOT = obj_addr(7, 0);
    struct Case {
        uint8_t hit_by, kind;
        int32_t damage, passed;
    } cases[] = {
        {2, 0, -0x64000, -0x64000 / 100 * 40},
        {1, 1, -0x32000, -0x32000 / 100 * 10},
        {1, 2, -0x32001, -0x32001 / 100 * 20},
        {1, 3, -0x32001, -0x32001},
        {1, 0, -0x10000, -0x10000},
        {0, 1, -0x10000, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << " kind " << int(k.kind));
        chain();
        put_obj(hm, 2, 0, GameObj{}.handler(0x193096).hp(fixed(300)).hit_partner(0x11111111).coll_flags(0x77));
        put_obj(hm, 7, 0, GameObj{}.player_index(k.kind).x(fixed(500)).y(fixed(500)));
        hm.put16(SB_PCT_SHOT1, 10);
        hm.put16(SB_PCT_SHOT2, 20);
        hm.put16(SB_PCT_CONTACT, 40);
        hm.put16(RAM_GAME_FRAME, 1);
        put_obj(hm, 3, 11, with<uint8_t>(GameObj{}.handler(AB_CHAIN_STATE_SEGMENT).parent(CTRL).frame(TILE_FRAME).anim_list(TIP_ANIM + 2)
                                             .anim_timer(20).anim_type(0).world_x(fixed(150)).world_y(fixed(100)).hp(k.damage)
                                             .hit_by(k.hit_by).hit_partner(SHOT).coll_flags(0x30), 34, 10));
        ASSERT_TRUE(run(AB_CHAIN_STATE_SEGMENT, TIPO).done());
        EXPECT_EQ(obj(CTRL).hp(), fixed(300) + k.passed);
        if (k.hit_by != 0) {
            EXPECT_EQ(obj(TIPO).hp(), 0);
            EXPECT_EQ(obj(CTRL).hit_partner(), SHOT);
            EXPECT_EQ(obj(CTRL).coll_flags(), 0x30);
            EXPECT_EQ(obj(CTRL).hit_by(), k.hit_by);
        } else {
            EXPECT_EQ(obj(TIPO).hp(), k.damage);
            EXPECT_EQ(obj(CTRL).hit_partner(), 0x11111111u);
        }
        EXPECT_EQ(obj(TIPO).coll_flags(), 16);
        EXPECT_EQ(obj(TIPO).hit_by(), 0);
    }
}

// The tip registers as a hazard and then as a target unless the boss runs a
// scripted phase, past the end of a full list too (the collision pass resets
// the ends); it takes the boss's colour and is drawn.
TEST_F(ArmedChain, TheTipRegistersUnlessAScriptedPhaseRuns) {
    const struct {
        uint8_t ctl;
        uint32_t hazard_end, target_end;
    } cases[] = {
        {0x00, COLL_HAZARD_LIST + 8, COLL_TARGET_LIST + 12},
        {0xFE, COLL_HAZARD_LIST + 8, COLL_TARGET_LIST + 12},
        {0x01, COLL_HAZARD_LIST + 8, COLL_TARGET_LIST + 12},
        {0x00, COLL_LIST_AREA_END, COLL_SHOT_LIST},  // both lists full
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.ctl) << " " << hex(k.hazard_end));
        chain();
        hm.put8(SB_CTL_BITS, k.ctl);
        hm.put8(SB_BODY_COLOUR, 3);
        hm.put32(COLL_HAZARD_END, k.hazard_end);
        hm.put32(COLL_TARGET_END, k.target_end);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(AB_CHAIN_REACH, 0);
        const native_regs_t in = regs(TIPO);
        const RowResult r = call_row(AB_CHAIN_STATE_SEGMENT, StackCall{}, in);
        ASSERT_TRUE(r.done());
        const bool registers = !(k.ctl & 1);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), k.hazard_end + (registers ? 4 : 0));
        EXPECT_EQ(hm.ram32(COLL_TARGET_END), k.target_end + (registers ? 4 : 0));
        if (registers) {
            EXPECT_EQ(hm.ram32(k.hazard_end), TIPO);
            EXPECT_EQ(hm.ram32(k.target_end), TIPO);
        }
        EXPECT_EQ(obj(TIPO).colour(), 3);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>({TILE}));
        EXPECT_TRUE(same_regs(r.regs, drawn_tile(tip_regs(in), TIPO)));
    }
}

// Through its open frame the tip takes no hits (flags 10, the hit dropped),
// but the bomb burns a quarter point off it each frame, passed on whole.
TEST_F(ArmedChain, TheOpenTipTakesOnlyTheBombsBurn) {
    constexpr uint32_t LINK = obj_addr(8, 0);
    for (const uint8_t bomb : {uint8_t(0x00), uint8_t(0x04), uint8_t(0xFB)}) {
        SCOPED_TRACE(int(bomb));
        chain();
        hm.poke_rom16(TIP_ANIM, 0);
        put_tile_frame(hm, AB_CHAIN_TIP_OPEN_FRAME, 0x6C0);
        put_obj(hm, 2, 0, GameObj{}.handler(0x193096).hp(fixed(300)));
        put_obj(hm, 8, 0, GameObj{}.player_index(0));
        hm.put32(RAM_LINK_OBJ, LINK);
        hm.put8(RAM_BOMB_STATE, bomb);
        hm.put16(RAM_GAME_FRAME, 1);
        put_obj(hm, 3, 11, with<uint8_t>(GameObj{}.handler(AB_CHAIN_STATE_SEGMENT).parent(CTRL).frame(AB_CHAIN_TIP_OPEN_FRAME).anim_timer(20).anim_type(0)
                                             .world_x(fixed(150)).world_y(fixed(100)).hp(-0x30000).hit_by(1)
                                             .hit_partner(obj_addr(7, 0)), 34, 10));
        hm.put32(TIPO + 58, 0x1C5F00);
        hm.poke_rom16(0x1C5F00, 20);
        hm.poke_rom32(0x1C5F02, AB_CHAIN_TIP_OPEN_FRAME);
        ASSERT_TRUE(run(AB_CHAIN_STATE_SEGMENT, TIPO).done());
        const bool burns = bomb & 0x04;
        EXPECT_EQ(obj(CTRL).hp(), fixed(300) + (burns ? -0x30000 - 0x4000 : 0));
        EXPECT_EQ(obj(TIPO).hp(), burns ? 0 : -0x30000);
        if (burns) {
            EXPECT_EQ(obj(CTRL).hit_partner(), LINK);
        }
        if (burns) {
            EXPECT_EQ(hm.ram16(CTRL + 52), 0x0A01);
        }
        EXPECT_EQ(obj(TIPO).coll_flags(), 16);
        EXPECT_EQ(obj(TIPO).hit_by(), 0);
    }
}

// Sparks: off the point of the hit where the tip's box overlaps the shot's.
// A closed tip throws one on every hit; the open tip one time in eleven.
// A point one pixel left of the anchor is a point like any other.
TEST_F(ArmedChain, AHitThrowsASparkAtTheOverlapOfTheBoxes) {
    constexpr uint32_t SHOT = obj_addr(7, 0);
    const uint32_t zero_seed = seed_drawing(5, 0), other_seed = seed_drawing(5, 3);
    struct Case {
        bool open;
        uint32_t seed;
        uint32_t spark;
        int16_t shot_x;
        uint32_t param;
        uint8_t hit_by = 1;
    } cases[] = {{false, other_seed, 0x17A016, 140, 0xFFF6FFF6}, {true, zero_seed, 0x17A122, 140, 0xFFF6FFF6},
                 {true, other_seed, 0, 140, 0}, {false, other_seed, 0x17A016, 149, 0xFFFFFFF6},
                 // Not hit this frame: no spark, the hitter of an earlier hit still
                 // overlapping; the open tip draws no number for it.
                 {false, other_seed, 0, 140, 0, 0}, {true, zero_seed, 0, 140, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.open << " " << hex(k.seed));
        pool_all_free(hm);
        chain();
        for (uint32_t i = 0; i <= 11; i++) obj_set_free(hm, 3, i, false);
        put_tile_frame(hm, AB_CHAIN_TIP_OPEN_FRAME, 0x6C0);
        hm.put32(TIPO + OBJ_FRAME, k.open ? AB_CHAIN_TIP_OPEN_FRAME : TILE_FRAME);
        hm.put32(TIPO + 58, 0x1C5F00);
        hm.poke_rom16(0x1C5F00, 20);
        hm.poke_rom32(0x1C5F02, k.open ? AB_CHAIN_TIP_OPEN_FRAME : TILE_FRAME);
        hm.put8(TIPO + 53, k.hit_by);
        hm.put32(TIPO + 54, SHOT);
        // The shot's box spans 138..142 x 88..92; the tip's sprite sits at
        // (142, 92) with its box -10..10 x -8..8.
        put_obj(hm, 7, 0, GameObj{}.x(fixed(k.shot_x)).y(fixed(90)).box_left(-2).box_right(2).box_top(-2).box_bottom(2));
        hm.put32(SB_RNG2_SEED, k.seed);
        ASSERT_TRUE(run(AB_CHAIN_STATE_SEGMENT, TIPO).done());
        const std::vector<uint32_t> a = live(5, 1, 0x17A016), b = live(5, 1, 0x17A122);
        if (k.spark == 0) {
            EXPECT_TRUE(a.empty() && b.empty());
            if (k.hit_by == 0) {
                EXPECT_EQ(hm.ram32(SB_RNG2_SEED), k.seed);
            }
            continue;
        }
        const std::vector<uint32_t>& sparks = k.spark == 0x17A016 ? a : b;
        ASSERT_EQ(sparks.size(), 1u);
        EXPECT_TRUE((k.spark == 0x17A016 ? b : a).empty());
        EXPECT_EQ(obj(sparks[0]).param(), k.param);
        EXPECT_EQ(obj(sparks[0]).parent(), TIPO);

        // With group 5 full the same spark goes into group 6.
        fill_group(5);
        hm.put8(TIPO + 53, 1);
        hm.put32(SB_RNG2_SEED, k.seed);
        ASSERT_TRUE(run(AB_CHAIN_STATE_SEGMENT, TIPO).done());
        const std::vector<uint32_t> spilled = live(6, 1, k.spark);
        ASSERT_EQ(spilled.size(), 1u);
        EXPECT_EQ(obj(spilled[0]).param(), k.param);
    }
}

// Below the boss's mark, a tip that shows a colour gives off smoke; D0 is
// the mark otherwise, and untouched in phase 0.
TEST_F(ArmedChain, TheTipSmokesWhileTheBossIsBelowItsMark) {
    struct Case {
        int16_t phase;
        int32_t hp, mark;
        uint8_t colour;
        bool smokes;
    } cases[] = {
        {2, fixed(99), fixed(100), 3, true}, {2, fixed(100), fixed(100), 3, false},
        {2, fixed(99), fixed(100), 0, false}, {0, fixed(99), fixed(100), 3, false},
        {-5, -1, 0, 1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.phase << " " << k.hp << " " << int(k.colour));
        pool_all_free(hm);
        chain();
        for (uint32_t i = 0; i <= 11; i++) obj_set_free(hm, 3, i, false);
        hm.put16(SB_PHASE, uint16_t(k.phase));
        hm.put32(SB_HP, uint32_t(k.hp));
        hm.put32(SB_HP_MARK_A, uint32_t(k.mark));
        hm.put8(SB_BODY_COLOUR, k.colour);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const native_regs_t in = regs(TIPO);
        const RowResult r = call_row(AB_CHAIN_STATE_SEGMENT, StackCall{}, in);
        ASSERT_TRUE(r.done());
        const std::vector<uint32_t> smoke = live(9, 1, 0x18098C);
        EXPECT_EQ(smoke.size(), k.smokes ? 1u : 0u);
        native_regs_t want = drawn_tile(tip_regs(in), TIPO);
        if (k.smokes) {
            EXPECT_EQ(obj(smoke[0]).param(), 0xAFA0000u);
            want.d[0] = smoke[0];
        } else if (k.phase != 0) {
            want.d[0] = uint32_t(k.mark);
        }
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // With group 9 full the smoke goes into group 10.
    pool_all_free(hm);
    chain();
    for (uint32_t i = 0; i <= 11; i++) obj_set_free(hm, 3, i, false);
    fill_group(9);
    hm.put16(SB_PHASE, 2);
    hm.put32(SB_HP, uint32_t(fixed(99)));
    hm.put32(SB_HP_MARK_A, uint32_t(fixed(100)));
    hm.put8(SB_BODY_COLOUR, 3);
    ASSERT_TRUE(call_row(AB_CHAIN_STATE_SEGMENT, StackCall{}, regs(TIPO)).done());
    EXPECT_EQ(live(10, 1, 0x18098C).size(), 1u);
}

// As the reach starts out (128), the tip starts its animation again.
// Only at 128 exactly, and only while the chain is asked to reach out.
TEST_F(ArmedChain, TheTipRestartsItsAnimationAsTheChainStartsOut) {
    struct Case {
        uint8_t ctl;
        int16_t reach;
        bool restarts;
    } cases[] = {{0x40, 128, true}, {0x40, 127, false}, {0x40, 129, false}, {0x40, 256, false}, {0x00, 128, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.ctl) << " " << k.reach);
        chain();
        hm.put8(SB_CTL_BITS, k.ctl);
        hm.put16(AB_CHAIN_REACH, uint16_t(k.reach));
        hm.put32(TIPO + 58, 0x1C5F00);
        hm.put16(TIPO + 62, 3);
        hm.poke_rom16(0x1C5F00, 20);
        hm.poke_rom32(0x1C5F02, TILE_FRAME);
        ASSERT_TRUE(run(AB_CHAIN_STATE_SEGMENT, TIPO).done());
        EXPECT_EQ(obj(TIPO).anim_timer(), k.restarts ? 6 : 2);
    }
}

// ---- crown ------------------------------------------------------------------------

constexpr uint32_t PIECE = obj_addr(3, 20);
constexpr uint32_t LIST_A = 0x1C6100, LIST_B = 0x1C6200, LIST_END = 0x1C6230;

class ArmedCrown : public ArmedBossTest {
protected:
    ArmedCrown() {
        hm.poke_rom16(LIST_A, 0);
        put_anim_list(hm, LIST_A + 2, {{12, TILE_FRAME}, {-1, 0}});
        hm.poke_rom16(LIST_B, 0);
        put_anim_list(hm, LIST_B + 2, {{2, TILE_FRAME}, {-1, 0}});
        // Row n: {dx, dy, attribute, list, other list, the other list's end}.
        // Only row 3's other list is played; the others name lists of their
        // own, so a field read from a neighbouring row shows.
        for (uint32_t n = 0; n < 6; n++) {
            const uint32_t r = AB_CROWN_PIECE_ROWS + 18 * n;
            hm.poke_rom16(r, uint16_t(-20 + int(n)));
            hm.poke_rom16(r + 2, uint16_t(30 + n));
            hm.poke_rom16(r + 4, uint16_t(0x0100 + n));
            hm.poke_rom32(r + 6, LIST_A);
            hm.poke_rom32(r + 10, n == 3 ? LIST_B : 0x1C6300 + 0x40 * n);
            hm.poke_rom32(r + 14, n == 3 ? LIST_END : 0x1C6330 + 0x40 * n);
        }
    }
    void piece(uint8_t n, int16_t timer, uint32_t cursor = LIST_A + 2) {
        put_obj(hm, 3, 20, with<uint8_t>(GameObj{}.handler(AB_CROWN_STATE_PIECE).parent(CTRL).frame(TILE_FRAME).rel_x(int16_t(-20 + n))
                                             .rel_y(int16_t(30 + n)).param(AB_CROWN_PIECE_ROWS + 18 * n + 10).anim_list(cursor)
                                             .anim_timer(timer).anim_type(0).hit_by(0).colour(0).world_x(0).world_y(0), 34, n));
    }
};

TEST_F(ArmedCrown, APieceStartsFromItsRow) {
    hm.poke_rom16(LIST_A, 8);
    for (const uint8_t n : {uint8_t(0), uint8_t(4)}) {
        SCOPED_TRACE(int(n));
        put_obj(hm, 3, 20, GameObj{}.handler(CROWN_START).parent(CTRL).param(0xFFFFFF00u | n).target(1).flip(9));
        const native_regs_t in = regs(PIECE);
        const RowResult r = call_row(CROWN_START, StackCall{}, in);
        ASSERT_TRUE(r.done());
        const GameObj p = obj(PIECE);
        EXPECT_EQ(p.handler(), AB_CROWN_STATE_PIECE);
        EXPECT_EQ(p.player_index(), n);
        EXPECT_EQ(p.rel_x(), -20 + n);
        EXPECT_EQ(p.rel_y(), 30 + n);
        EXPECT_EQ(p.anim_type(), 8);
        EXPECT_EQ(p.param(), AB_CROWN_PIECE_ROWS + 18 * n + 10);
        EXPECT_EQ(p.target(), 0xFFFFFFFFu);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = 8;
        want.a[1] = LIST_A + 2;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    hm.poke_rom16(LIST_A, 0);
    put_obj(hm, 3, 20, GameObj{}.handler(CROWN_START).parent(CTRL).param(1));
    const native_regs_t in = regs(PIECE);
    const RowResult r = call_row(CROWN_START, StackCall{}, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], 0u);
    EXPECT_EQ(r.regs.a[1], obj(PIECE).anim_list() + 6);
    EXPECT_EQ(hm.ram16(PIECE + 28), 0x0101);
    hm.poke_rom16(LIST_A, 13);
    put_obj(hm, 3, 20, GameObj{}.handler(CROWN_START).parent(CTRL).param(1));
    EXPECT_TRUE(declined_clean(run(CROWN_START, PIECE)));
}

// A piece rides the controller at its offsets; the picked piece starts its
// other list once its own has run out, and at that list's end throws a shot
// and hands the pick back.
TEST_F(ArmedCrown, ThePickedPiecePlaysItsOtherListAndThrowsAShot) {
    struct Case {
        uint8_t n, pick;
        int16_t timer;
        uint32_t cursor;
        uint32_t cursor_after;
        bool shot;
    } cases[] = {
        {2, 3, -1, LIST_A + 2, LIST_A + 2, false},
        {3, 3, 4, LIST_A + 2, LIST_A + 2, false},
        {3, 3, 1, LIST_A + 2, LIST_A + 2, false},
        {3, 3, -1, LIST_A + 2, LIST_B + 2, false},
        {3, 3, 5, LIST_END, LIST_END, true},
        {0, 0xFF, -1, LIST_A + 2, LIST_A + 2, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.n) << " pick " << int(k.pick) << " timer " << k.timer);
        pool_all_free(hm);
        obj_set_free(hm, 3, 20, false);
        piece(k.n, k.timer, k.cursor);
        hm.put8(AB_CROWN_PICK, k.pick);
        hm.put8(AB_CROWN_PICK + 1, 0x5A);
        ASSERT_TRUE(run(AB_CROWN_STATE_PIECE, PIECE).done());
        EXPECT_EQ(obj(PIECE).world_x(), fixed(CTRL_X - 20 + k.n));
        EXPECT_EQ(obj(PIECE).world_pixel_y(), CTRL_Y + 30 + k.n);
        EXPECT_EQ(obj(PIECE).pixel_x(), CTRL_X - 20 + k.n - 8);
        EXPECT_EQ(obj(PIECE).pixel_y(), CTRL_Y + 30 + k.n - 8);
        EXPECT_EQ(obj(PIECE).anim_list(), k.cursor_after);
        const std::vector<uint32_t> shots = live(9, 1, 0x183DBA);
        ASSERT_EQ(shots.size(), k.shot ? 1u : 0u);
        if (k.shot) {
            EXPECT_EQ(obj(shots[0]).param(), 30u);
        }
        EXPECT_EQ(hm.ram16(AB_CROWN_PICK), k.shot ? 0xFFFF : uint16_t(k.pick << 8 | 0x5A));
        EXPECT_EQ(obj(PIECE).handler(), AB_CROWN_STATE_PIECE);
    }
    // With group 9 full the shot goes into group 10.
    pool_all_free(hm);
    fill_group(9);
    obj_set_free(hm, 3, 20, false);
    piece(3, 5, LIST_END);
    hm.put8(AB_CROWN_PICK, 3);
    ASSERT_TRUE(run(AB_CROWN_STATE_PIECE, PIECE).done());
    const std::vector<uint32_t> shots = live(10, 1, 0x183DBA);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(obj(shots[0]).param(), 30u);
    // An other list the service cannot start leaves the frame to the game.
    hm.poke_rom16(LIST_B, 17);
    pool_all_free(hm);
    obj_set_free(hm, 3, 20, false);
    piece(3, -1, LIST_A + 2);
    hm.put8(AB_CROWN_PICK, 3);
    EXPECT_TRUE(declined_clean(run(AB_CROWN_STATE_PIECE, PIECE)));
}

// 8 on the frame after showing 6, 6 on a hit, the boss's colour otherwise.
TEST_F(ArmedCrown, APieceFlashesOnAHit) {
    struct Case {
        uint8_t before, hit;
        uint8_t after;
    } cases[] = {{6, 0, 8}, {6, 1, 8}, {0, 1, 6}, {8, 2, 6}, {8, 0, 0x0B}, {0, 0, 0x0B}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.before) << " " << int(k.hit));
        piece(1, 9);
        hm.put8(PIECE + 29, k.before);
        hm.put8(PIECE + 53, k.hit);
        hm.put32(PIECE + 54, 0x12345678);  // the hitter long beside the hit byte stays
        hm.put8(SB_BODY_COLOUR, 0x0B);
        hm.put8(AB_CROWN_PICK, 0xFF);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const native_regs_t in = regs(PIECE);
        const RowResult r = call_row(AB_CROWN_STATE_PIECE, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(PIECE).colour(), k.after);
        EXPECT_EQ(obj(PIECE).hit_by(), 0);
        EXPECT_EQ(hm.ram32(PIECE + 54), 0x12345678u);
        EXPECT_TRUE(same_regs(r.regs, drawn_tile(returned_regs(StackCall{}, in), PIECE)));
    }
}

TEST_F(ArmedCrown, APieceGoesWithTheBossAndLeavesTheTypesTheServiceCannotRun) {
    pool_all_free(hm);
    obj_set_free(hm, 3, 20, false);
    piece(2, 5);
    hm.put16(SB_PHASE, 0xFFFF);
    ASSERT_TRUE(run(AB_CROWN_STATE_PIECE, PIECE).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 20));
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>({TILE}));
    for (const uint16_t type : {uint16_t(3), uint16_t(11), uint16_t(13), uint16_t(17)}) {
        piece(2, 5);
        hm.put16(PIECE + 64, type);
        EXPECT_TRUE(declined_clean(run(AB_CROWN_STATE_PIECE, PIECE))) << type;
    }
    // Type 16 still runs: the arc's frame for heading 0.
    constexpr uint32_t ARC = 0x1C6400;
    for (uint32_t k = 0; k < 17; k++) {
        hm.poke_rom32(ARC + 6 * k, k == 0 ? TILE_FRAME : 0x1C0000);
        hm.poke_rom16(ARC + 6 * k + 4, uint16_t(k));
    }
    piece(2, 5, ARC);
    hm.put32(PIECE + OBJ_FRAME, 0x1C0000);
    hm.put16(PIECE + 64, 16);
    ASSERT_TRUE(run(AB_CROWN_STATE_PIECE, PIECE).done());
    EXPECT_EQ(obj(PIECE).frame(), TILE_FRAME);
    // A type the service ticks by its whole word: type 8's records carry an
    // attribute, so the next one lies 8 bytes on and sets the flip byte.
    constexpr uint32_t ATTR_LIST = 0x1C6300;
    hm.poke_rom_bytes(ATTR_LIST, {0, 1, 0, 0x1C, 0x20, 0, 0x01, 0x11, 0, 4, 0, 0x1C, 0x20, 0, 0x01, 0x22, 0xFF, 0xFF});
    pool_all_free(hm);
    obj_set_free(hm, 3, 20, false);
    piece(2, 0, ATTR_LIST);
    hm.put16(SB_PHASE, 0);
    hm.put16(PIECE + 64, 8);
    ASSERT_TRUE(run(AB_CROWN_STATE_PIECE, PIECE).done());
    EXPECT_EQ(obj(PIECE).anim_list(), ATTR_LIST + 8);
    EXPECT_EQ(hm.ram8(PIECE + 28), 0x22);
    // A frame too large to draw.
    hm.poke_rom32(0x1C0000, 0);
    hm.poke_rom16(LIST_A, 0);
    put_anim_list(hm, 0x1C0100, {{12, 0x1C0000}, {-1, 0}});
    piece(2, 5, 0x1C0100);
    hm.put32(PIECE + OBJ_FRAME, 0x1C0000);
    EXPECT_TRUE(declined_clean(run(AB_CROWN_STATE_PIECE, PIECE)));
}

// The shot goes to groups 9-10 only; with both full the pick is handed back all the same.
TEST_F(ArmedCrown, AFullShotGroupStillEndsThePick) {
    pool_all_free(hm);
    obj_set_free(hm, 3, 20, false);
    fill_group(9);
    fill_group(10);
    piece(3, 5, LIST_END);
    hm.put8(AB_CROWN_PICK, 3);
    ASSERT_TRUE(run(AB_CROWN_STATE_PIECE, PIECE).done());
    EXPECT_TRUE(group_empty(11));
    EXPECT_EQ(hm.ram16(AB_CROWN_PICK), 0xFFFF);
}

}  // namespace
