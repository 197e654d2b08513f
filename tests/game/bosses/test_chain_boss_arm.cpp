// The chain boss's arm through its rows: the element set-up and the link
// and tip starts, the section heads' easing and the bend of the other links,
// the direction frames, the shot deflection in its two forms, the tip's
// drawing walk and weapons, the prediction of section B's end and the aim.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_12A606.h"
#include "game/bosses/hand_coded_1/fn_12AA1A.h"
#include "game/bosses/hand_coded_1/fn_12AC1C.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/player_shot.h"
#include "tests/game/bosses/chain_arm_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t LINK_START = 0x12AA1A, DEFLECT = 0x12AB7C, PREDICT = 0x12B17A;
constexpr uint32_t AIM = 0x12B1CC, SET_UP = 0x12B386;
constexpr uint32_t JAW_START = 0x12AC1C;
constexpr uint32_t LINK_REC = 0x1B1000;
constexpr uint32_t SHOT = obj_addr(0, 3);

TEST(ChainArmRows, TwentyEightRowsOfSubsystemTenTwoOfThemComparingNoRegisters) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    const uint32_t rows[] = {0x12AA1A, 0x12AA8E, 0x12AB7C, 0x12B17A, 0x12B1CC, 0x12B204, 0x12B236, 0x12B386,
                             0x12AC1C, 0x12AC6C, 0x12B4AA, 0x12B4EC, 0x12B5BA, 0x12B624, 0x12B7C2, 0x12B7D4,
                             0x12B934, 0x12B9B2, 0x12B9C2, 0x12BA12, 0x12BB96, 0x12BD14, 0x12BF92, 0x12C126,
                             0x12C15C, 0x12C1D0, 0x12C2EA, 0x12C31E};
    for (const uint32_t a : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 10u) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Fn " + hex(a) + " auto");
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(a);
        const bool none = a == 0x12B236 || a == 0x12B624;
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) {
            const bool compared = !none && (m == 0 || m == 1 || m == 8 || m == 9);
            EXPECT_EQ(it->mask[m], compared ? 0xFFFFFFFFu : 0u) << hex(a) << " mask " << m;
        }
    }
    EXPECT_EQ(std::count_if(t->rows.begin(), t->rows.end(), [](const native_entry_t& e) { return e.addr == 0x12ABFC; }), 0);
}

class ChainArm : public ChainArmTest {
protected:
    ChainArm() {
        hm.poke_rom16(LINK_REC, 24);
        hm.poke_rom32(LINK_REC + 2, DIR_TABLE);
        hm.poke_rom16(CHAIN_TIP_ARG, 30);
        hm.poke_rom32(CHAIN_TIP_ARG + 2, DIR_TABLE);
    }
    static constexpr uint32_t link(uint32_t i) { return obj_addr(4, i); }
    // Links 0..n-1 started in order behind the body, each from a record that
    // a previous object left dirty in every field the set-up clears.
    void start_links(uint32_t n) {
        for (uint32_t i = 0; i < n; i++) {
            put_obj(hm, 4, i, GameObj{}.handler(LINK_START).parent(BODY).param(LINK_REC));
            hm.put32(link(i) + 28, 0x5A5B5C5D);
            hm.put16(link(i) + 52, 0xFFFF);
            hm.put32(link(i) + 54, 0xDEADBEEF);
            hm.put8(link(i) + 79, 9);
            hm.put32(link(i) + 84, 0x12345678);
            ASSERT_TRUE(step(link(i)).done()) << i;
        }
    }
    // A player shot that hit `elem`.
    void shot_hits(uint32_t elem, uint8_t kind, int32_t vx) {
        put_obj(hm, 0, 3, GameObj{}.handler(OBJ_STATE_PLAYER_SHOT).player_index(kind).flip(0x02));
        hm.put32(SHOT + 72, uint32_t(vx));
        hm.put32(SHOT + 76, 0x11112222);
        hm.put32(elem + 54, SHOT);
    }
};

// ---- set-up and starts ----------------------------------------------------------------------------

// Elements append in spawn order behind the last one reachable from the body;
// the body counts their indices. Links 1-5 start a joint gun each, link 4
// names itself for the turret.
TEST_F(ChainArm, LinksAppendInSpawnOrderWithTheBodysIndicesAndStartTheirGuns) {
    start_links(7);  // indices 0 to 6: guns on 1 to 5 only
    EXPECT_EQ(hm.ram32(BODY + NEXT), link(0));
    EXPECT_EQ(hm.ram16(BODY + INDEX), 7);
    for (uint32_t i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        const GameObj o = obj(link(i));
        EXPECT_EQ(o.handler(), ARM_LINK_FRAME);
        EXPECT_EQ(hm.ram16(link(i) + INDEX), i);
        EXPECT_EQ(hm.ram32(link(i) + PREV), i ? link(i - 1) : BODY);
        EXPECT_EQ(hm.ram32(link(i) + NEXT), i < 6 ? link(i + 1) : 0u);
        EXPECT_EQ(o.angle(), 0x4000);
        EXPECT_EQ(o.speed(), 24);
        EXPECT_EQ(hm.ram32(link(i) + TABLE), DIR_TABLE);
        EXPECT_EQ(o.hp(), fix(1));
        EXPECT_EQ(o.attack(), fix(1));
        EXPECT_EQ(o.coll_flags(), ELEM_FLAGS);
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.hit_partner(), 0u);
        EXPECT_EQ(hm.ram32(link(i) + 12), 0u) << "bend and change of bend";
        EXPECT_EQ(hm.ram32(link(i) + 84), 0u);
        EXPECT_EQ(hm.ram32(link(i) + 28), 0u) << "flip, colour and zoom";
        EXPECT_EQ(o.base_colour(), 0);
    }
    const std::vector<uint32_t> guns = live(3, 2, ARM_JOINT_GUN);
    ASSERT_EQ(guns.size(), 5u);
    for (uint32_t i = 0; i < 5; i++) {
        EXPECT_EQ(obj(guns[i]).parent(), link(i + 1));
        EXPECT_EQ(obj(guns[i]).param(), 0u);
    }
    EXPECT_EQ(hm.ram32(ARM_LINK_4), link(4));
}

// The set-up subroutine links the element behind the last one; the tip names itself.
TEST_F(ChainArm, TheSetUpRowAndTheTipStartLinkBehindTheLastElement) {
    start_links(2);
    // The subroutine of a 68k start state: the state word is that state's.
    put_obj(hm, 5, 0, GameObj{}.handler(0x12AA00).parent(BODY).param(LINK_REC).coll_flags(0xFF));
    ASSERT_TRUE(run(SET_UP, obj_addr(5, 0)).done());
    EXPECT_EQ(obj(obj_addr(5, 0)).handler(), 0x12AA00u) << "the set-up leaves the state word";
    EXPECT_EQ(hm.ram32(obj_addr(5, 0) + PREV), link(1));
    EXPECT_EQ(hm.ram32(link(1) + NEXT), obj_addr(5, 0));
    EXPECT_EQ(hm.ram16(obj_addr(5, 0) + INDEX), 2);
    EXPECT_EQ(obj(obj_addr(5, 0)).coll_flags(), 0) << "the set-up alone sets no flags";

    put_obj(hm, 5, 1, GameObj{}.handler(CHAIN_TIP).parent(BODY).param(CHAIN_TIP_ARG));
    ASSERT_TRUE(run(CHAIN_TIP, obj_addr(5, 1)).done());
    EXPECT_EQ(hm.ram32(ARM_TIP), obj_addr(5, 1));
    EXPECT_EQ(hm.ram32(obj_addr(5, 1) + PREV), obj_addr(5, 0));
    EXPECT_EQ(obj(obj_addr(5, 1)).speed(), 30);
    EXPECT_EQ(obj(obj_addr(5, 1)).coll_flags(), ELEM_FLAGS);
    EXPECT_EQ(obj(obj_addr(5, 1)).handler(), ARM_TIP_FRAME);
}

// A chain whose +72 links loop back never ends: the walk's cap declines.
TEST_F(ChainArm, ASetUpWhoseWalkNeverEndsDeclines) {
    start_links(3);
    hm.put32(link(2) + NEXT, link(0));
    put_obj(hm, 5, 0, GameObj{}.handler(LINK_START).parent(BODY).param(LINK_REC));
    for (const uint32_t row : {SET_UP, LINK_START, CHAIN_TIP, JAW_START}) {
        EXPECT_TRUE(declined_clean(run(row, obj_addr(5, 0)))) << hex(row);
    }
}

// ---- link frame -----------------------------------------------------------------------------------

// Section heads ease 1/8 of the heading and 1/4 of the bend and change of
// bend toward their pose and rewrite the bend words; the head of section A is
// nudged by (1, 2) first and section B's head names itself. The differences
// are signed words shifted arithmetically, so a negative one rounds down.
TEST_F(ChainArm, SectionHeadsEaseTowardTheirPoseAndRestartTheBend) {
    struct Case {
        uint16_t index;
        uint32_t pose;
        int16_t nudge_x, nudge_y;
        uint16_t heading, pose_heading, pose_bend, pose_step;
        uint16_t heading_after, bend_after;
        int16_t step_after;
    } cases[] = {
        // +0x88 / 8, +0x109 / 4, +0x40 / 4
        {0, ARM_POSE_A, 1, 2, 0x2000, 0x2088, 0x0209, 0x0000, 0x2011, 0x0142, -0x30},
        // -0x8F / 8 = -0x12, -0xFF / 4 = -0x40, -0xBF / 4 = -0x30, all rounded down
        {7, ARM_POSE_B, 0, 0, 0x20F0, 0x2061, 0x0001, 0xFF01, 0x20DE, 0x00C0, -0x70},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        const uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 99, 0x1000);
        hm.put32(prev + 20, uint32_t(fix(50) + 0x8000));
        hm.put32(prev + 24, uint32_t(fix(60)));
        const uint32_t head = put_elem(1, ARM_LINK_FRAME, prev, k.index, k.heading, 20);
        hm.put16(head + 12, 0x0100);
        hm.put16(head + 14, uint16_t(-0x40));
        hm.put16(k.pose, k.pose_heading);
        hm.put16(k.pose + 2, k.pose_bend);
        hm.put16(k.pose + 4, k.pose_step);
        hm.put16(ARM_BEND, 0x7777);
        hm.put32(ARM_SECTION_B, 0);
        ASSERT_TRUE(run(ARM_LINK_FRAME, head).done());
        EXPECT_EQ(obj(head).angle(), k.heading_after);
        EXPECT_EQ(hm.ram16(head + 12), k.bend_after);
        EXPECT_EQ(s16(head + 14), k.step_after);
        EXPECT_EQ(hm.ram16(ARM_BEND), hm.ram16(head + 12));
        EXPECT_EQ(hm.ram16(ARM_BEND_STEP), hm.ram16(head + 14));
        EXPECT_EQ(hm.ram32(ARM_SECTION_B), k.index == 7 ? head : 0u);
        EXPECT_EQ(obj(head).x(), fix(50 + k.nudge_x) + 0x8000 + 20 * sin_entry(0x20 + 64));
        EXPECT_EQ(obj(head).y(), fix(60 + k.nudge_y) + 20 * sin_entry(0x20));
    }
}

// Any other link turns 1/8 of the way to the previous heading plus the bend,
// truncated toward zero, so a difference within 7 stays; the bend then takes
// its step.
TEST_F(ChainArm, OtherLinksTurnAnEighthTowardThePreviousHeadingPlusTheBend) {
    struct Case {
        uint16_t prev, own, bend, after;
    } cases[] = {
        {0x4000, 0x4007, 0, 0x4007}, {0x4000, 0x3FF9, 0, 0x3FF9}, {0x4000, 0x3FF8, 0, 0x3FF9},
        {0x4000, 0x4008, 0, 0x4007}, {0x4000, 0x2000, 0x0800, 0x2500}, {0x1000, 0xF000, 0, 0xF400},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.own));
        const uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 2, k.prev);
        const uint32_t l = put_elem(1, ARM_LINK_FRAME, prev, 3, k.own);
        hm.put16(ARM_BEND, k.bend);
        hm.put16(ARM_BEND_STEP, 0x0030);
        ASSERT_TRUE(step(l).done());
        EXPECT_EQ(obj(l).angle(), k.after);
        EXPECT_EQ(hm.ram16(ARM_BEND), uint16_t(k.bend + 0x30));
    }
}

// With no bend every link of a section converges on its head's heading.
TEST_F(ChainArm, WithoutBendALinkConvergesOnTheHeadingBeforeIt) {
    const uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 2, 0x6000);
    const uint32_t l = put_elem(1, ARM_LINK_FRAME, prev, 3, 0x2000);
    for (int f = 0; f < 120; f++) {
        hm.put32(ARM_BEND, 0);
        ASSERT_TRUE(step(l).done());
    }
    EXPECT_EQ(0x6000 - obj(l).angle(), 7) << "the last seven units never close";
}

// Box, frame, flip and offsets of entry ((heading byte + 4) >> 3) & 15; the
// half turn from 124 on is the point mirror: flips ^ 3, offsets negated.
TEST_F(ChainArm, TheDirectionFramesCoverHalfATurnAndMirrorTheOther) {
    for (const uint16_t h : {0x0000, 0x0300, 0x0400, 0x3B00, 0x7B00, 0x7C00, 0x9000, 0xFB00, 0xFC00}) {
        SCOPED_TRACE(hex(h));
        const uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 2, h);
        const uint32_t l = put_elem(1, ARM_LINK_FRAME, prev, 3, h);
        hm.put32(ARM_BEND, 0);
        ASSERT_TRUE(step(l).done());
        const uint32_t i = dir_entry_of(h);
        const bool m = dir_mirrored(h);
        const GameObj o = obj(l);
        EXPECT_EQ(o.box_left(), -int(i + 1));
        EXPECT_EQ(o.box_top(), -int(i + 2));
        EXPECT_EQ(o.box_right(), int(i + 3));
        EXPECT_EQ(o.box_bottom(), int(i + 4));
        EXPECT_EQ(o.frame(), DIR_FRAMES + 8 * i);
        EXPECT_EQ(o.flip(), uint8_t((i & 3) ^ (m ? 3 : 0)));
        EXPECT_EQ(s16(l + DRAW_X), m ? -int(i + 5) : int(i + 5));
        EXPECT_EQ(s16(l + DRAW_Y), m ? int(i + 6) : -int(i + 6));
    }
    // The x offset is a signed byte as well: entry 0 with -7 across and 9 down, and its mirror.
    hm.poke_rom_bytes(DIR_TABLE + 8, {0, uint8_t(-7), 9});
    for (const uint16_t h : {0x0000, 0x8000}) {
        const uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 2, h);
        const uint32_t l = put_elem(1, ARM_LINK_FRAME, prev, 3, h);
        hm.put32(ARM_BEND, 0);
        ASSERT_TRUE(step(l).done());
        EXPECT_EQ(s16(l + DRAW_X), h ? 7 : -7) << hex(h);
        EXPECT_EQ(s16(l + DRAW_Y), h ? -9 : 9) << hex(h);
    }
}

// The kill flag comes down from the body: copied, then the link is freed.
TEST_F(ChainArm, TheBodysKillFlagFreesEveryElement) {
    start_links(2);
    put_obj(hm, 5, 0, GameObj{}.handler(CHAIN_TIP).parent(BODY).param(CHAIN_TIP_ARG));
    ASSERT_TRUE(step(obj_addr(5, 0)).done());
    put_obj(hm, 5, 1, GameObj{}.handler(JAW_START).parent(BODY));
    ASSERT_TRUE(step(obj_addr(5, 1)).done());
    ASSERT_EQ(obj(obj_addr(5, 1)).handler(), JAW_STATE_FRAME);
    hm.put8(BODY + KILL, 3);
    for (const uint32_t e : {link(0), link(1), obj_addr(5, 0), obj_addr(5, 1)}) {
        SCOPED_TRACE(hex(e));
        const RowResult r = run(hm.ram32(e), e);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(e + KILL), 3);
        EXPECT_TRUE(obj_is_free(hm, (e - OBJ_POOL) / 3456, (e - OBJ_POOL) % 3456 / OBJ_SIZE));
        EXPECT_TRUE(writes_only(r, {{e + KILL, e + KILL}, {OBJ_FREE_BITS, OBJ_FREE_BITS + 47}}));
    }
}

// Links of section B (indices 7-16) shed a scale a frame while cmd1 bit 2 is
// set, and they alone turn a shot back; every link is listed for collisions while the boss can be hit, its
// direction's box taken first, so a link with no box yet is listed in that
// frame; their colour follows the boss head's.
TEST_F(ChainArm, SectionBLinksShedScalesOnCommand) {
    struct Case {
        uint16_t index;
        uint8_t cmd1;
        bool scale;
    } cases[] = {{6, 0x04, false}, {7, 0x04, true}, {16, 0x04, true}, {17, 0x04, false}, {10, 0xFB, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        pool_all_free(hm);
        const uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 2, 0x4000);
        const uint32_t l = put_elem(1, ARM_LINK_FRAME, prev, k.index, 0x4000);
        hm.put32(l + 44, 0);  // no box: left and right 0
        shot_hits(l, 1, fix(8));
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        hm.put8(RAM_HAND_BOSS.cmd0, uint8_t(~k.cmd1));  // the tip's scale bit, not the links'
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(step(l).done());
        const std::vector<uint32_t> scales = live(5, 2, ARM_SCALE);
        ASSERT_EQ(scales.size(), k.scale ? 1u : 0u);
        if (k.scale) {
            EXPECT_EQ(obj(scales[0]).parent(), l);
            EXPECT_EQ(obj(scales[0]).param(), DIR_TABLE);
        }
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{l});
        EXPECT_EQ(obj(l).base_colour(), 0x21);
        const bool section_b = k.index >= 7 && k.index <= 16;
        EXPECT_EQ(hm.ram32(l + 54), section_b ? 0u : SHOT);
        EXPECT_EQ(int32_t(hm.ram32(SHOT + 72)), section_b ? -fix(1) : fix(8));
    }
}

// ---- deflection -----------------------------------------------------------------------------------

// A shot of a kind other than 0 and 4-6 moving right comes back at -1/8 of
// its speed with a random vertical speed: the seed's high word sign-extended
// for links and the subroutine, the whole seed with its halves swapped for
// the tip; mirrored, with sound 15. +54 is cleared whatever the shot. One
// seed draws a high word of 0x8000 or more, which the links sign-extend.
TEST_F(ChainArm, DeflectedShotsComeBackAtAnEighthOfTheirSpeed) {
    struct Case {
        uint8_t kind;
        int32_t vx;
        bool deflected;
    } cases[] = {{1, fix(8), true},  {3, 0x10001, true}, {7, 1, true},      {0, fix(8), false},
                 {4, fix(8), false}, {5, fix(8), false}, {6, fix(8), false}, {2, 0, false},
                 {2, -fix(8), false}};
    for (const Case& k : cases) {
        const uint32_t seed = k.kind == 1 ? 0x2001F00D : 0x0001F00D;
        const uint32_t draw = draws(seed, 1)[0];
        for (const uint32_t row : {ARM_LINK_FRAME, ARM_TIP_FRAME, DEFLECT}) {
            SCOPED_TRACE(hex(row) + " kind " + std::to_string(k.kind) + " vx " + hex(uint32_t(k.vx)));
            pool_all_free(hm);
            put_sound_commands(hm, {SOUND_DEFLECT, SOUND_DEFLECT + SOUND_ALT_SHIFT});
            const bool alt = row == ARM_TIP_FRAME && k.kind == 3;  // one deflection in the other set
            hm.put8(RAM_SND_ALT, alt);
            const uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 2, 0x4000);
            const uint32_t e = put_elem(1, row, prev, 9, 0x4000);
            shot_hits(e, k.kind, k.vx);
            hm.put32(RAM_RNG_SEED, seed);
            hm.put8(e + 53, 1);
            hm.put8(e + 79, 0x2B);
            const RowResult r = row == DEFLECT ? run(DEFLECT, e) : step(e);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(hm.ram32(e + 54), 0u);
            if (row != DEFLECT) {
                // The hit byte is cleared before the flash: the base colour, not 6.
                EXPECT_EQ(obj(e).hit_by(), 0);
                EXPECT_EQ(obj(e).colour(), 0x2B);
            }
            if (!k.deflected) {
                EXPECT_EQ(hm.ram32(SHOT + 72), uint32_t(k.vx));
                EXPECT_EQ(hm.ram32(SHOT + 76), 0x11112222u);
                EXPECT_EQ(obj(SHOT).flip(), 0x02);
                EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
                EXPECT_TRUE(played(r).empty());
                continue;
            }
            EXPECT_EQ(int32_t(hm.ram32(SHOT + 72)), int32_t(-k.vx) >> 3);
            EXPECT_EQ(hm.ram32(SHOT + 76), row == ARM_TIP_FRAME ? draw : uint32_t(int32_t(int16_t(draw))));
            EXPECT_EQ(obj(SHOT).flip(), 0x03);
            EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 98 : 15)});
        }
    }
    EXPECT_EQ(int32_t(-fix(8)) >> 3, -fix(1)) << "8.0 comes back at -1.0";
}

// The subroutine skips a hit by a ship or bomb (+53 = 2) and leaves +54.
TEST_F(ChainArm, TheDeflectionSubroutineSkipsAShipsHit) {
    const uint32_t e = put_elem(1, DEFLECT, 0, 9, 0x4000);
    shot_hits(e, 1, fix(4));
    hm.put8(e + 53, 2);
    const RowResult r = run(DEFLECT, e);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(r.ram.empty());
    EXPECT_TRUE(r.sound_msgs.empty());
}

// ---- tip --------------------------------------------------------------------------------------------

class ChainArmTip : public ChainArm {
protected:
    static constexpr uint32_t TIP_OBJ = obj_addr(5, 0);
    // Body, two links and the tip, the links' frames grids of 2 x 3 tiles.
    void build() {
        start_links(2);
        put_obj(hm, 5, 0, GameObj{}.handler(CHAIN_TIP).parent(BODY).param(CHAIN_TIP_ARG));
        ASSERT_TRUE(step(TIP_OBJ).done());
        put_grid_frame(hm, 0x1B3000, 2, 3, 0x500);
        hm.put32(BODY + 16, 0x1B3000);
        hm.put16(BODY + DRAW_X, 4);
        hm.put16(BODY + DRAW_Y, uint16_t(-6));
        hm.put32(BODY + PREV, 0);
        for (const uint32_t e : {link(0), link(1)}) hm.put32(e + 16, DIR_FRAMES);
    }
};

// The tip draws itself, then every element back to the body, each moved by
// its offsets less 8 pixels a tile of its frame; the walk ends at +68 = 0.
// It takes its direction's box before it is listed, so with no box yet it
// is listed in that frame; its base colour is the head's.
TEST_F(ChainArmTip, TheTipDrawsTheChainFromItselfBackToTheBodyCentred) {
    build();
    hm.put32(TIP_OBJ + 44, 0);  // no box: left and right 0
    put_coll_list(hm, COLL_HAZARDS, {});
    // The tip turns like a link past the heads: an eighth of (0x4000 + 0x100 - 0x3800).
    hm.put16(ARM_BEND, 0x0100);
    hm.put16(ARM_BEND_STEP, 0x0020);
    for (const uint32_t e : {link(0), link(1)}) {
        hm.put16(e + 32, 0x4000);
        hm.put16(e + DRAW_X, 3);
        hm.put16(e + DRAW_Y, 5);
        hm.put32(e + 16, DIR_FRAMES + 8 * 2);
    }
    hm.put32(link(1) + 20, uint32_t(fix(100)));
    hm.put32(link(1) + 24, uint32_t(fix(50)));
    hm.put32(link(0) + 20, uint32_t(fix(90)));
    hm.put32(link(0) + 24, uint32_t(fix(40)));
    hm.put16(TIP_OBJ + 32, 0x3800);
    const RowResult r = step(TIP_OBJ);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(TIP_OBJ).angle(), 0x3920);
    EXPECT_EQ(hm.ram16(ARM_BEND), 0x0120);
    const std::vector<SpriteDrawn> d = drawn_sprites(hm);
    ASSERT_EQ(d.size(), 3u + 6u);
    const uint32_t i = dir_entry_of(0x3920);
    const int tip_x = 100 + (30 * sin_entry(0x39 + 64) >> 16), tip_y = 50 + (30 * sin_entry(0x39) >> 16);
    EXPECT_EQ(d[0], (SpriteDrawn{dir_tile(i), tip_x + int(i + 5) - 8, tip_y - int(i + 6) - 8, 0}));
    EXPECT_EQ(d[1], (SpriteDrawn{dir_tile(2), 100 + 3 - 8, 50 + 5 - 8, 0}));
    EXPECT_EQ(d[2], (SpriteDrawn{dir_tile(2), 90 + 3 - 8, 40 + 5 - 8, 0}));
    EXPECT_EQ(d[3].tile, 0x500) << "the body's grid";
    EXPECT_EQ(d[3].x, 200 + 4 - 8 * 3);
    EXPECT_EQ(d[3].y, 90 - 6 - 8 * 2);
    EXPECT_EQ(s16(BODY + 20), 200 + 4 - 24) << "the walk leaves the moved position";
    EXPECT_EQ(obj(TIP_OBJ).box_left(), -int(i + 1));
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{TIP_OBJ});
    EXPECT_EQ(obj(TIP_OBJ).base_colour(), 0x21);
}

// A drawing walk that never reaches +68 = 0 declines at its cap, and one
// that meets a frame the draw cannot take (here the body's, the last one
// drawn) declines there.
TEST_F(ChainArmTip, ADrawingWalkThatNeverEndsDeclines) {
    build();
    hm.put32(BODY + PREV, link(1));
    EXPECT_TRUE(declined_clean(step(TIP_OBJ)));
    hm.put32(BODY + PREV, 0);
    hm.put32(BODY + 16, 0x1BF000);  // zeros: a grid of no rows
    EXPECT_TRUE(declined_clean(step(TIP_OBJ)));
}

// While cmd0 bit 6 is set the tip fires three shots (h, h + 16, h - 16) when
// the frame is a multiple of ((384 - rank) x 26) >> 8, or every frame at 0.
TEST_F(ChainArmTip, TheTipFiresThreeShotsOnTheRankTimedFrames) {
    build();
    struct Case {
        uint16_t rank, frame;
        uint8_t cmd0;
        bool fires;
        uint16_t heading = 0x30C1;
    } cases[] = {{128, 26, 0x40, true}, {128, 52, 0x40, true}, {128, 27, 0x40, false},
                 {128, 39, 0x40, false},  // every 26 frames, not every 13
                 {128, 26, 0xBF, false}, {383, 5, 0x40, true},  {384, 7, 0x40, true},  {0, 39, 0x40, true},
                 {0, 38, 0x40, false},
                 // frames from 0x8000 divide unsigned
                 {128, 26 * 1261, 0x40, true}, {128, 0x8000, 0x40, false},
                 // above 384 the difference wraps: (0xFFF0 x 26) >> 8 = 6654
                 {400, 6654 * 2, 0x40, true}, {400, 6655, 0x40, false},
                 // the spread is kept in the low word: h - 16 wraps to 0xF000 and up
                 {128, 26, 0x40, true, 0x08FF}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 9, s, true);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        hm.put16(TIP_OBJ + 32, k.heading);
        hm.put16(link(1) + 32, k.heading);
        hm.put32(ARM_BEND, 0);
        ASSERT_TRUE(step(TIP_OBJ).done());
        const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_MEDIUM);
        ASSERT_EQ(shots.size(), k.fires ? 3u : 0u);
        if (k.fires) {
            const uint16_t h = k.heading & 0xFF00;
            EXPECT_EQ(obj(shots[0]).param(), h);
            EXPECT_EQ(obj(shots[1]).param(), uint16_t(h + 0x1000));
            EXPECT_EQ(obj(shots[2]).param(), uint16_t(h - 0x1000));
            EXPECT_EQ(obj(shots[0]).parent(), TIP_OBJ);
        }
    }
}

// cmd0 bit 5 starts one grab beam and is cleared; bit 2 sheds a scale a frame.
TEST_F(ChainArmTip, TheTipStartsTheGrabBeamOnceAndShedsScales) {
    build();
    hm.put8(RAM_HAND_BOSS.cmd0, 0x24);
    ASSERT_TRUE(step(TIP_OBJ).done());
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), 0x04);
    ASSERT_EQ(live(5, 2, ARM_GRAB_BEAM).size(), 1u);
    EXPECT_EQ(obj(live(5, 2, ARM_GRAB_BEAM)[0]).parent(), TIP_OBJ);
    ASSERT_EQ(live(5, 2, ARM_SCALE).size(), 1u);
    EXPECT_EQ(obj(live(5, 2, ARM_SCALE)[0]).param(), DIR_TABLE);
    EXPECT_LT(live(5, 2, ARM_GRAB_BEAM)[0], live(5, 2, ARM_SCALE)[0]) << "the beam is spawned first";
    ASSERT_TRUE(step(TIP_OBJ).done());
    EXPECT_EQ(live(5, 2, ARM_GRAB_BEAM).size(), 1u);
    EXPECT_EQ(live(5, 2, ARM_SCALE).size(), 2u);
    // Every bit but 2: no scale, and no second beam without bit 5 set anew;
    // the links' scale bit in cmd1 is not the tip's.
    hm.put8(RAM_HAND_BOSS.cmd0, 0x9B);
    hm.put8(RAM_HAND_BOSS.cmd1, 0x04);
    ASSERT_TRUE(step(TIP_OBJ).done());
    EXPECT_EQ(live(5, 2, ARM_SCALE).size(), 2u);
    EXPECT_EQ(live(5, 2, ARM_GRAB_BEAM).size(), 1u);
}

// Every spawn of the links and the tip spills into the second of its two
// groups, the spawning element in group 12, clear of them, and the head and
// the body put back each time (the groups 3 and 4 are cleared around them).
TEST_F(ChainArm, EverySpawnOfTheArmTakesTheSecondOfItsGroupsWhenTheFirstIsFull) {
    const uint32_t e = obj_addr(12, 0);
    const auto run_elem = [&](uint32_t handler, uint16_t index, uint8_t cmd0, uint8_t cmd1) {
        return [this, e, handler, index, cmd0, cmd1] {
            put_obj(hm, 3, 0, GameObj{}.handler(0x12A600).colour(0x21));
            put_obj(hm, 3, 1, GameObj{}.handler(0x12A666).parent(HEAD).colour(0x17).pixel_x(200).pixel_y(90).script(0)
                                  .flip(0).zoom_y(0).zoom_x(0).frame(DIR_FRAMES));
            hm.put8(HEAD + KILL, 0);
            hm.put8(BODY + KILL, 0);
            hm.put16(BODY + INDEX, index);
            hm.put32(BODY + NEXT, 0);
            if (handler == LINK_START) {
                put_obj(hm, 12, 0, GameObj{}.handler(LINK_START).parent(BODY).param(LINK_REC));
            } else {
                put_elem(0, handler, BODY, index, 0x4000, 10, 12);
            }
            hm.put8(RAM_HAND_BOSS.cmd0, cmd0);
            hm.put8(RAM_HAND_BOSS.cmd1, cmd1);
            hm.put16(RAM_RANK_WORD, 384);  // the tip's interval 0
            ASSERT_TRUE(step(e).done());
        };
    };
    struct Case {
        const char* what;
        uint32_t first, handler;
        std::function<void()> run;
    } cases[] = {
        {"joint gun", 3, ARM_JOINT_GUN, run_elem(LINK_START, 1, 0, 0)},
        {"link's scale", 5, ARM_SCALE, run_elem(ARM_LINK_FRAME, 7, 0, 0x04)},
        {"tip's shots", 9, PROJ_STATE_MEDIUM, run_elem(ARM_TIP_FRAME, 2, 0x40, 0)},
        {"grab beam", 5, ARM_GRAB_BEAM, run_elem(ARM_TIP_FRAME, 2, 0x20, 0)},
        {"tip's scale", 5, ARM_SCALE, run_elem(ARM_TIP_FRAME, 2, 0x04, 0)},
    };
    for (const Case& k : cases) EXPECT_EQ(landings(k.first, 2, k.handler, k.run), landing_groups(k.first, 2)) << k.what;
}

// ---- subroutines ---------------------------------------------------------------------------------

// Nine steps from section B's head along the pose, the bend growing by its
// change each step: D0/D1 the end, D2's low word the heading after them.
TEST_F(ChainArm, ThePredictionStepsNineLinksAlongTheBendingPose) {
    struct Case {
        uint16_t h, b, k;
    } cases[] = {{0x2000, 0, 0}, {0x1000, 0x0300, 0x0010}, {0xF000, 0xFE00, 0xFFF0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.h));
        uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 7, 0x4000);
        hm.put32(ARM_SECTION_B, prev);
        hm.put32(prev + 20, uint32_t(fix(100) + 0x1234));
        hm.put32(prev + 24, uint32_t(fix(-20)));
        for (uint32_t i = 1; i <= 9; i++) prev = put_elem(i, ARM_LINK_FRAME, prev, uint16_t(7 + i), 0, int16_t(10 + i));
        hm.put16(ARM_POSE_B, k.h);
        hm.put16(ARM_POSE_B + 2, k.b);
        hm.put16(ARM_POSE_B + 4, k.k);
        uint32_t x = uint32_t(fix(100) + 0x1234), y = uint32_t(fix(-20));
        uint16_t h = k.h, b = k.b;
        for (uint32_t i = 1; i <= 9; i++) {
            h = uint16_t(h + b);
            x += uint32_t((10 + int32_t(i)) * sin_entry(uint8_t((h >> 8) + 64)));
            y += uint32_t((10 + int32_t(i)) * sin_entry(h >> 8));
            b = uint16_t(b + k.k);
        }
        const uint16_t end = uint16_t(k.h + 9 * k.b + 36 * k.k);
        ASSERT_EQ(h, end);
        native_regs_t in = entry_regs();
        ASSERT_TRUE(run(PREDICT, obj_addr(3, 9), {.d0 = x, .d1 = y, .d2 = (in.d[2] & 0xFFFF0000) | end}).done());
    }
}

// The straight pose puts the end nine link lengths from the head.
TEST_F(ChainArm, AStraightPoseEndsNineLengthsAlongTheHeading) {
    uint32_t prev = put_elem(0, ARM_LINK_FRAME, 0, 7, 0x4000);
    hm.put32(prev + 20, 0);  // the section head at the origin
    hm.put32(prev + 24, 0);
    hm.put32(ARM_SECTION_B, prev);
    for (uint32_t i = 1; i <= 9; i++) prev = put_elem(i, ARM_LINK_FRAME, prev, uint16_t(7 + i), 0, 16);
    hm.put16(ARM_POSE_B, 0x4000);
    hm.put32(ARM_POSE_B + 2, 0);
    ASSERT_TRUE(run(PREDICT, 0, {.d0 = 0, .d1 = uint32_t(9 * 16 * SIN_ONE), .d2 = (entry_regs().d[2] & 0xFFFF0000) | 0x4000})
                    .done());
}

// From (D0.w, D1.w) toward the target player's box centre, less a half turn.
// The box's halves are taken by arithmetic shift: a box reaching further
// left or up than right or down puts the centre before the position.
TEST_F(ChainArm, TheAimPointsFromAPointTowardTheTargetPlayersBoxCentre) {
    struct Case {
        int16_t left, right, top, bottom;
        int16_t cx, cy;  // the box centre from the position (40, 30)
    } cases[] = {{-4, 13, 2, 7, 4, 4}, {-13, 4, -12, 3, -5, -5}};
    for (const Case& k : cases) {
        put_player(hm, 1,
                   PlayerRec{}.lives(2).pixel_x(40).pixel_y(30).box_left(k.left).box_right(k.right).box_top(k.top)
                       .box_bottom(k.bottom));
        block().target_player(PLAYER_RECS[1]).write(hm);
        native_regs_t in = entry_regs();
        in.d[0] = 0xABCD0000 | uint16_t(40 + k.cx + 20);
        in.d[1] = 0x12340000 | uint16_t(30 + k.cy + 9);
        // The vector from the player's centre to the point is (20, 9).
        ASSERT_TRUE(run(AIM, 0, {.d0 = uint32_t((angle_of(20, 9) - 128) & 0xFF)}, in).done()) << k.left;
    }
}

}  // namespace
