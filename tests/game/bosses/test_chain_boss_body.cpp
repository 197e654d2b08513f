// The chain boss's body through its rows: the start's spawns, the
// controller's end, damage and kill score, pose words, easing, frame and
// box by heading, the broken look with its sparks, and the four weapons.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/fn_12A606.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/chain_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x12A606, CONTROLLER = 0x12A666;
constexpr uint32_t ONE_SHOT = 0x12BDB2;
constexpr uint32_t SHOT = obj_addr(7, 0);  // the last hitter
constexpr uint32_t BROKEN = 6, VOLLEY = 7, TABLE = 58, LENGTH = 66, DRAW_X = 80, DRAW_Y = 82, END = 89;

class ChainBody : public ChainBossTest {
protected:
    ChainBody() {
        hm.put8(HEAD + END, 0);  // the boss lives
        // A healthy body at rest: mode 9 writes no pose, the heading sits on
        // its target and the link stretch on the body's own word.
        body(0x2000);
        hm.put16(ARM_BODY_HEADING, 0x2000);
        hm.put16(ARM_LENGTH_OFFSET, 0x0005);
        block().mode(9).no_hit(0xFF).write(hm);
        hm.put16(RAM_RANK_WORD, 0);
        hm.put16(RAM_GAME_FRAME, 1);
        put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[1]).pixel_x(125).pixel_y(40).box_left(-2)
                              .box_right(6).box_top(-3).box_bottom(3));
    }
    // The body whole (+6), with no volley wait (+7), no damage collected and not hit.
    void body(uint16_t heading, uint32_t handler = CONTROLLER) const {
        put_obj(hm, 3, 2, GameObj{}.handler(handler).parent(HEAD).angle(heading).speed(5).pixel_x(120).pixel_y(36)
                              .box_left(-10).box_right(11).box_top(-20).box_bottom(22).hit_partner(SHOT).timer(0).hp(0)
                              .hit_by(0));
        hm.put32(BODY + TABLE, CB_DIR_TABLE);
    }
    // The head rebuilt, the boss still alive.
    void living_head(const GameObj& h) const {
        put_obj(hm, 3, 0, h);
        hm.put8(HEAD + END, 0);
    }
    RowResult tick() { return run(CONTROLLER, BODY); }
    uint32_t spawned(uint32_t group, uint32_t slot = 0) const { return obj_addr(group, slot); }
    // What the groups from `first_group` hold in `state`: parent and parameter.
    std::vector<uint32_t> params_of(uint32_t first_group, uint32_t state) const {
        std::vector<uint32_t> out;
        for (const uint32_t o : live(first_group, 2, state)) {
            EXPECT_EQ(obj(o).parent(), BODY) << hex(o);
            out.push_back(obj(o).param());
        }
        return out;
    }
    std::array<uint16_t, 6> pose() const {
        std::array<uint16_t, 6> p{};
        for (uint32_t i = 0; i < 6; i++) p[i] = hm.ram16(ARM_POSE_A + 2 * i);
        return p;
    }
    void hit(uint8_t by, uint8_t kind, int32_t damage) const {
        hm.put8(BODY + 53, by);
        hm.put32(BODY + 36, uint32_t(damage));
        hm.put8(SHOT + 34, kind);
    }
};

// ---- start ----------------------------------------------------------------------------------------

// At the timer's end the start spawns the tip (parameter 0x12C39C) and the
// turret (parameter the long at 0x40B296) into groups 3-4, arms the body and
// hands over to the controller.
TEST_F(ChainBody, TheStartSpawnsTipAndTurretAtItsTimersEndAndHandsOver) {
    struct Case {
        uint16_t before;
        bool expires;
        bool full;
    } cases[] = {{2, false, false}, {0x7FFF, false, false}, {1, true, false},
                 {0, true, false},  {0x8000, true, false},  {1, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.before) + (k.full ? " full" : ""));
        pool_all_free(hm);
        living_head(GameObj{}.handler(0x123FCA));
        body(0x2000, START);
        put_obj(hm, 3, 2, obj(BODY).timer(k.before).hp(fix(7) + 0x1234).attack(fix(3)));
        hm.put32(ARM_LINK_4, 0x41ABCD);
        if (k.full) fill_groups(3, 2);
        const RowResult r = run(START, BODY);
        ASSERT_TRUE(r.done());
        const GameObj b = obj(BODY);
        if (!k.expires) {
            EXPECT_EQ(b.handler(), START);
            EXPECT_EQ(b.timer(), uint16_t(k.before - 1));
            EXPECT_EQ(b.hp(), fix(7) + 0x1234);
            EXPECT_TRUE(live(3, 2, CHAIN_TIP).empty());
            continue;
        }
        EXPECT_EQ(b.handler(), CONTROLLER);
        EXPECT_EQ(b.attack(), 0x10000);
        EXPECT_EQ(b.hp(), 0);
        EXPECT_EQ(b.hit_partner(), 0u);
        // Only the word's high byte is cleared: the low byte, the volley
        // countdown, keeps what the decrement left.
        EXPECT_EQ(b.timer(), uint16_t(k.before - 1) & 0x00FF);
        if (k.full) continue;
        EXPECT_EQ(obj(spawned(3, 1)).handler(), CHAIN_TIP);
        EXPECT_EQ(obj(spawned(3, 1)).param(), 0x12C39Cu);
        EXPECT_EQ(obj(spawned(3, 1)).parent(), BODY);
        const uint32_t turret = spawned(3, 3);
        EXPECT_EQ(obj(turret).handler(), CHAIN_TURRET);
        EXPECT_EQ(obj(turret).param(), 0x41ABCDu);
        EXPECT_EQ(obj(turret).parent(), BODY);
    }
}

// ---- end and damage -----------------------------------------------------------------------------

TEST_F(ChainBody, AParentsEndByteIsCopiedAndFreesTheBodyBeforeAnythingElse) {
    hm.put8(HEAD + END, 0x40);
    hit(1, 0, -fix(5));
    hm.put8(RAM_HAND_BOSS.cmd1, 0x08);
    const RowResult r = tick();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram8(BODY + END), 0x40);
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
    EXPECT_EQ(block().hp(), fix(3000));
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x08);
    EXPECT_TRUE(writes_only(r, {{BODY + END, BODY + END}, {OBJ_FREE_BITS, OBJ_FREE_BITS + 47}}));
}

// The damage goes to the boss whole from shot kinds 0 and 4, a quarter from
// 1 and 5, an eighth from any other (bit 2 is ignored); the shifts are
// arithmetic, so -1 stays -1. A healthy body flashes itself.
TEST_F(ChainBody, DamageIsTakenWholeOrAQuarterOrAnEighthByTheHittersKind) {
    struct Case {
        uint8_t kind;
        int32_t damage, taken;
    } cases[] = {
        {0, -fix(8), -fix(8)}, {4, -fix(8), -fix(8)}, {1, -fix(8), -fix(2)}, {5, -fix(8), -fix(2)},
        {2, -fix(8), -fix(1)}, {3, -fix(8), -fix(1)}, {6, -fix(8), -fix(1)}, {0xFB, -fix(8), -fix(1)},
        {1, -1, -1},           {2, -1, -1},           {2, -9, -2},           {1, fix(8), fix(2)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.kind) + " " + std::to_string(k.damage));
        block().hp(fix(3000)).write(hm);
        hit(1, k.kind, k.damage);
        hm.put8(BODY + 29, 0x05);
        const uint32_t score_before = score(1);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(block().hp(), fix(3000) + k.taken);
        EXPECT_EQ(obj(BODY).hp(), 0);
        EXPECT_EQ(obj(BODY).colour(), 6) << "the hit flash's first colour";
        EXPECT_EQ(score(1), score_before);
    }
}

// The transfer that takes the hit points to 0 or below pays 100000 to the
// player behind the shot (or to a hitter that is not a shot); once they are
// 0 no damage moves and nothing more is paid.
TEST_F(ChainBody, TheKillPays100000OnceToWhoeverTheHitCountsFor) {
    struct Case {
        uint8_t by;
        int32_t hp, damage;
        bool pays;
        uint32_t shooter = 1;  // the player whose shot it is
    } cases[] = {{1, 1, -1, true}, {1, fix(1), -fix(2), true}, {1, 2, -1, false}, {1, 0, -fix(5), false},
                 {1, -fix(3), -1, false}, {2, 1, -1, true}, {1, 1, -1, true, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.by) + " " + std::to_string(k.hp) + " player " + std::to_string(k.shooter));
        for (const uint32_t p : {0u, 1u}) put_player(hm, p, PlayerRec::at(hm, PLAYER_RECS[p]).score(500));
        put_obj(hm, 7, 0, obj(SHOT).parent(PLAYER_RECS[k.shooter]));
        hm.put32(SHOT + 72, 0);
        block().hp(k.hp).write(hm);
        hit(k.by, 0, k.damage);
        ASSERT_TRUE(step(CONTROLLER, BODY).done());
        const bool moved = k.hp > 0;
        EXPECT_EQ(block().hp(), moved ? k.hp + k.damage : k.hp);
        EXPECT_EQ(obj(BODY).hp(), moved ? 0 : k.damage);
        // A shot's kill goes to its player, a ship's or a bomb's to the hitter.
        const uint32_t paid = k.by == 1 ? score(k.shooter) - 500 : hm.ram32(SHOT + 72);
        EXPECT_EQ(paid, k.pays ? 100000u : 0u);
        EXPECT_EQ(score(1 - k.shooter), 500u) << "the other player";
        if (!k.pays) continue;
        hit(k.by, 0, -fix(1));
        ASSERT_TRUE(step(CONTROLLER, BODY).done());
        EXPECT_EQ(k.by == 1 ? score(k.shooter) - 500 : hm.ram32(SHOT + 72), 100000u) << "paid once";
    }
}

// ---- pose -------------------------------------------------------------------------------------------

TEST_F(ChainBody, AModeAbove14DeclinesAndModes9To14WriteNoPose) {
    for (const uint8_t m : {uint8_t(15), uint8_t(0x80), uint8_t(0xFF)}) {
        SCOPED_TRACE(int(m));
        block().mode(m).write(hm);
        hit(1, 0, -fix(5));
        EXPECT_TRUE(declined_clean(call_row(CONTROLLER, StackCall{}, entry(BODY))));
    }
    for (uint8_t m = 9; m <= 14; m++) {
        SCOPED_TRACE(int(m));
        block().mode(m).write(hm);
        for (uint32_t i = 0; i < 6; i++) hm.put16(ARM_POSE_A + 2 * i, uint16_t(0x1111 * (i + 1)));
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(pose(), (std::array<uint16_t, 6>{0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666}));
        EXPECT_EQ(hm.ram16(ARM_BODY_HEADING), 0x2000);
        EXPECT_EQ(obj(BODY).speed(), 5);
    }
}

// Each mode's heading target, six pose words and link stretch, with frame
// bit 5 clear and set (modes 0 and 4 blink). The aimed and measured words of
// modes 7 and 8 are tested on their own. The heading and the link stretch
// take their first step toward the words just written.
TEST_F(ChainBody, EachModeWritesItsPoseWords) {
    constexpr int32_t OWN = -1;
    struct Case {
        uint8_t mode;
        bool blink;
        uint16_t heading;
        int32_t words[6];
        int16_t length;
    } cases[] = {
        {0, false, 0x0000, {0x2C00, 0x0A00, 0xFF00, 0x3000, 0x1080, 0x0300}, 0},
        {0, true, 0x0000, {0x1C00, 0x0A00, 0xFF00, 0x1000, 0x1080, 0x0300}, 0},
        {1, true, 0x0000, {0x3B00, 0x0A00, 0xFF00, 0x8C00, 0x0A80, 0x0000}, -8},
        {2, false, 0x2000, {0x3200, 0x0400, 0x0000, 0xE600, 0x0000, 0xFE70}, 74},
        {3, true, 0x3000, {0x0600, 0x1000, 0xFF00, 0x7700, 0xFE00, 0x0000}, -8},
        {4, false, 0x3000, {0x1800, 0x0A00, 0x0100, 0x8400, 0x0000, 0x0000}, 0},
        {4, true, 0x3000, {0x1800, 0x0A00, 0x0100, 0x5C00, 0x0000, 0x0000}, 0},
        {5, false, 0x3000, {0x1300, 0x1000, 0xFF00, 0x6E00, 0x16A0, 0xFD80}, 0},
        {6, true, 0x0000, {0x2800, 0x0780, 0x0000, 0x7400, 0x0B80, 0x0000}, -32},
        {7, false, 0x1000, {0x0C00, 0x0A00, 0xFF00, OWN, 0x0800, 0x0000}, -8},
        {8, true, 0x0000, {0x2300, 0x0C00, 0xFF00, 0x7400, OWN, OWN}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.mode) + (k.blink ? " blink" : ""));
        block().mode(k.mode).write(hm);
        hm.put8(RAM_GAME_FRAME + 1, k.blink ? 0xE5 : 0xC5);
        hm.put16(BODY + 32, 0x2000);
        hm.put16(ARM_BODY_HEADING, 0x2000);
        hm.put16(ARM_LENGTH_OFFSET, 5);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(hm.ram16(ARM_BODY_HEADING), k.heading);
        EXPECT_EQ(obj(BODY).angle(), k.heading > 0x2000 ? 0x2100 : k.heading < 0x2000 ? 0x1F00 : 0x2000);
        EXPECT_EQ(hm.ram16(ARM_LENGTH_OFFSET), k.length > 5 ? 6 : 4);
        for (uint32_t i = 0; i < 6; i++)
            if (k.words[i] != OWN) {
                EXPECT_EQ(hm.ram16(ARM_POSE_A + 2 * i), k.words[i]) << "word " << i;
            }
        EXPECT_EQ(obj(BODY).speed(), k.length);
    }
}

// Mode 7 points section B from the tip at the middle of the target player's
// box (the halves shift arithmetically); with no target player 0x3A00.
TEST_F(ChainBody, Mode7AimsSectionBFromTheTipAtTheTargetPlayer) {
    put_obj(hm, 4, 0, GameObj{}.handler(CHAIN_TIP).pixel_x(39).pixel_y(105));
    hm.put32(ARM_TIP, obj_addr(4, 0));
    block().mode(7).write(hm);
    struct Case {
        int16_t left, right, top, bottom;
        uint32_t dx, dy;
    } cases[] = {{-4, 16, -2, 16, 20, 50}, {-9, 2, -9, 0, 10, 38}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dx);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).box_left(k.left).box_right(k.right)
                              .box_top(k.top).box_bottom(k.bottom));
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(hm.ram16(ARM_POSE_A + 6), uint16_t((angle_of(k.dx, k.dy) - 0x46) << 8));
    }
    hm.put32(RAM_TARGET_PLAYER, 0);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(hm.ram16(ARM_POSE_A + 6), 0x3A00);
}

// Mode 8 measures from the grab point (anchor less 99, 14) to the boss's own
// target player: closer than 16 the bend words are 0xFE00 and 0x0300, from
// there on they lose 4 a pixel.
TEST_F(ChainBody, Mode8BendsSectionBByTheDistanceToTheBossesTargetPlayer) {
    block().mode(8).target_player(PLAYER_RECS[1]).write(hm);
    struct Case {
        int16_t dx, dy;
        uint16_t bend, change;
    } cases[] = {{0, 0, 0xFE00, 0x0300}, {0, 15, 0xFE00, 0x0300}, {-15, 0, 0xFE00, 0x0300},
                 {0, 16, 0xFE00, 0x0300}, {0, 32, 0xFDC0, 0x02C0}, {32, 0, 0xFDC0, 0x02C0}, {0, -32, 0xFDC0, 0x02C0},
                 // a length past 0x7FFF is a negative word, so nearer than 16
                 {0x7000, 0x7000, 0xFE00, 0x0300}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.dx) + "," + std::to_string(k.dy));
        put_player(hm, 1, PlayerRec{}.lives(2).pixel_x(int16_t(120 - 99 - k.dx)).pixel_y(int16_t(100 - 14 - k.dy)));
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(hm.ram16(ARM_POSE_A + 8), k.bend);
        EXPECT_EQ(hm.ram16(ARM_POSE_A + 10), k.change);
    }
}

// The heading steps 0x100 toward its target and the link stretch 1 toward the
// body's word, each by the sign of the 16-bit difference.
TEST_F(ChainBody, HeadingAndLinkStretchEaseOneStepAFrameTheShorterWay) {
    struct Case {
        uint16_t heading, target, after;
        uint16_t stretch, length, stretched;
    } cases[] = {
        {0x2000, 0x2000, 0x2000, 5, 5, 5},          {0x2000, 0x2080, 0x2100, 5, 9, 6},
        {0x2000, 0x1000, 0x1F00, 0xFFF0, 0xFFF8, 0xFFF1}, {0x7F00, 0x8100, 0x8000, 3, 0xFFFE, 2},
        {0xF000, 0x1000, 0xF100, 0x8000, 0, 0x7FFF}, {0x0000, 0x8000, 0xFF00, 0x7FFF, 0x8000, 0x8000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading) + " " + hex(k.target));
        body(k.heading);
        put_obj(hm, 3, 2, obj(BODY).speed(int16_t(k.length)));
        hm.put16(ARM_BODY_HEADING, k.target);
        hm.put16(ARM_LENGTH_OFFSET, k.stretch);
        ASSERT_TRUE(tick().done());
        EXPECT_EQ(obj(BODY).angle(), k.after);
        EXPECT_EQ(hm.ram16(ARM_LENGTH_OFFSET), k.stretched);
    }
}

// ---- frame, box, place --------------------------------------------------------------------------

// Sector (heading byte + 4) / 8 picks box and frame; from u = 128 on the
// frame is the first half's turned by 180 degrees: flips XOR 3, offsets
// negated, the box as it is.
TEST_F(ChainBody, TheHeadingPicksBoxAndFrameAndTheSecondHalfTurnsTheFrame) {
    struct Case {
        uint16_t heading;
        uint32_t sector;
        bool turned;
    } cases[] = {{0x0000, 0, false}, {0xFC00, 0, false}, {0x0300, 0, false}, {0x0400, 1, false},
                 {0x7B00, 15, false}, {0x7C00, 0, true}, {0xFB00, 15, true}, {0x3C00, 8, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        body(k.heading);
        hm.put16(ARM_BODY_HEADING, k.heading);
        ASSERT_TRUE(tick().done());
        const GameObj b = obj(BODY);
        const uint32_t s = k.sector;
        EXPECT_EQ(b.box_left(), cb_box_left(s));
        EXPECT_EQ(b.box_top(), cb_box_top(s));
        EXPECT_EQ(b.box_right(), cb_box_right(s));
        EXPECT_EQ(b.box_bottom(), cb_box_bottom(s));
        EXPECT_EQ(b.frame(), cb_frame(s));
        EXPECT_EQ(b.flip(), k.turned ? cb_flip(s) ^ 3 : cb_flip(s));
        EXPECT_EQ(int16_t(hm.ram16(BODY + DRAW_X)), k.turned ? -cb_draw_x(s) : cb_draw_x(s));
        EXPECT_EQ(int16_t(hm.ram16(BODY + DRAW_Y)), k.turned ? -cb_draw_y(s) : cb_draw_y(s));
    }
}

// The body sits 64 pixels above the anchor with its fractions kept, and joins
// both collision lists while the boss can be hit, with the box of its heading.
TEST_F(ChainBody, TheBodyFollowsTheAnchorAndJoinsTheListsWhileTheBossCanBeHit) {
    put_obj(hm, 3, 2, obj(BODY).x(fix(3) + 0x1234).y(fix(4) + 0x5678));
    block().anchor_x(fix(-7) + 0x9999).anchor_y(fix(30)).write(hm);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(obj(BODY).x(), fix(-7) + 0x1234);
    EXPECT_EQ(obj(BODY).y(), fix(30 - 64) + 0x5678);
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    // The box comes from the heading before the join looks at it.
    put_obj(hm, 3, 2, obj(BODY).box_left(0).box_right(0));
    block().no_hit(0).write(hm);
    ASSERT_TRUE(tick().done());
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{BODY});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{BODY});
}

// ---- weapons ------------------------------------------------------------------------------------

// cmd0 0x20: three shots 0x0CD124 into groups 9-10 from the muzzle of the
// heading, the direction 0x6000 on from the heading and 0x800 either side
// (kept within the low word), in the frames of the rank's interval
// (384 - rank) >> 4; a rank from 369 on fires every frame, one above 384 wraps.
TEST_F(ChainBody, TheTripleShotFiresOnTheRankIntervalFromTheMuzzleOfTheHeading) {
    struct Case {
        uint16_t rank, frame, heading;
        bool fires;
    } cases[] = {{368, 7, 0x2000, true},   {369, 7, 0x2000, true},  {384, 3, 0x2000, true},
                 {200, 22, 0x2000, true},  {200, 23, 0x2000, false}, {400, 4095, 0x2000, true},
                 {400, 1, 0x2000, false},  {0, 0, 0x9C00, true},     {0, 24, 0x9C00, true}, {0, 25, 0x9C00, false},
                 {0, 0, 0xFC00, true},     {0, 0, 0xF800, true},
                 {200, 11 * 2979, 0x2000, true}, {200, 0x8000, 0x2000, false}};  // the muzzle index wraps to 0 at the top
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        pool_all_free(hm);
        living_head(GameObj{}.handler(0x123FCA));
        body(k.heading);
        hm.put16(ARM_BODY_HEADING, k.heading);
        put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000));
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().cmd0(0x20).write(hm);
        ASSERT_TRUE(step(CONTROLLER, BODY).done());
        EXPECT_TRUE(params_of(5, HOMING_STATE_MISSILE).empty()) << "cmd0 0x80 is clear";
        if (!k.fires) {
            EXPECT_TRUE(params_of(9, PROJ_STATE_CHARGE).empty());
            continue;
        }
        const uint32_t i = (((k.heading >> 8) + 4) >> 3) & 31;
        const uint16_t dir = uint16_t(k.heading + 0x6000);
        EXPECT_EQ(params_of(9, PROJ_STATE_CHARGE), (std::vector<uint32_t>{cb_muzzle(i, dir), cb_muzzle(i, uint16_t(dir - 0x800)),
                                                               cb_muzzle(i, uint16_t(dir + 0x800))}));
        EXPECT_EQ(block().cmd0(), 0x20) << "the bit stays";
    }
}

// cmd0 0x80: four burst pieces into groups 5-6 on three firing ticks of
// every eight, the tick counted as frame / ((384 - rank) >> 3), or the frame
// itself from rank 377 on.
TEST_F(ChainBody, FourWayBurstsComeOnThreeFiringTicksOutOfEight) {
    struct Case {
        uint16_t rank, frame;
        bool fires;
    } cases[] = {{376, 8, true},  {376, 10, true},  {376, 11, false}, {377, 2, true},   {384, 3, false},
                 {200, 46, true}, {200, 69, false}, {200, 47, false}, {200, 184, true}, {200, 23 * 7, false},
                 // ticks 12 and 13 with bit 2 set: out of the three
                 {376, 12, false}, {380, 13, false}, {200, 23 * 12, false},
                 // frames from 0x8000 are divided unsigned: tick 1432 here
                 {200, 23 * 1432, true}, {200, 23 * 1435, false},
                 // above 384 the difference wraps to the divisor 0x1FFE
                 {400, 0x1FFE * 2, true}, {400, 0x1FFE * 3, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        pool_all_free(hm);
        living_head(GameObj{}.handler(0x123FCA));
        body(0x2000);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().cmd0(0x80).write(hm);
        ASSERT_TRUE(run(CONTROLLER, BODY).done());
        EXPECT_TRUE(params_of(9, PROJ_STATE_CHARGE).empty()) << "cmd0 0x20 is clear";
        EXPECT_EQ(params_of(5, HOMING_STATE_MISSILE), k.fires ? (std::vector<uint32_t>{0x471EE000, 0x4A300000, 0x413D2000, 0x3A444000})
                                               : std::vector<uint32_t>{});
    }
}

// While the hit points are 500 or more: cmd0 0x02 fires one volley of five
// orb emitters and is taken; a held 0x04 fires when the countdown +7 is 0 and
// restarts it at 100, else counts it down; with neither the countdown is 0.
TEST_F(ChainBody, VolleysFireOnceForBit2AndEvery101FramesWhileBit4IsHeld) {
    struct Case {
        int32_t hp;
        uint8_t cmd, wait;
        bool fires;
        uint8_t cmd_after, wait_after;
    } cases[] = {
        {fix(500), 0x02, 7, true, 0x00, 100},     {fix(500), 0x06, 7, true, 0x04, 100},
        {fix(500), 0x04, 0, true, 0x04, 100},     {fix(500), 0x04, 1, false, 0x04, 0},
        {fix(500), 0x04, 100, false, 0x04, 99},   {fix(500), 0x00, 9, false, 0x00, 0},
        {fix(499) + 0xFFFF, 0x02, 9, false, 0x02, 0}, {fix(499), 0x04, 0, false, 0x04, 0},
        {fix(500), 0x04, 0x80, false, 0x04, 0x7F}, {-fix(3), 0x02, 9, false, 0x02, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.hp)) + " cmd " + hex(k.cmd) + " wait " + std::to_string(k.wait));
        pool_all_free(hm);
        living_head(GameObj{}.handler(0x123FCA));
        body(0x2000);
        put_obj(hm, 3, 2, obj(BODY).timer_byte(1).flags(k.wait));  // broken already: no debris below 500
        block().hp(k.hp).cmd0(k.cmd).write(hm);
        const RowResult r = step(CONTROLLER, BODY);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(block().cmd0(), k.cmd_after);
        EXPECT_EQ(hm.ram8(BODY + VOLLEY), k.wait_after);
        if (!k.fires) {
            EXPECT_TRUE(params_of(9, CHAIN_ORB_EMITTER).empty());
            continue;
        }
        EXPECT_EQ(params_of(9, CHAIN_ORB_EMITTER), (std::vector<uint32_t>{0x42413C00, 0x42414200, 0x42414800, 0x42414E00, 0x42415400}));
    }
}

TEST_F(ChainBody, AHeldBit4FiresAtOnceAndThenEvery101Frames) {
    block().cmd0(0x04).write(hm);
    std::vector<int> volleys;
    for (int f = 0; f < 250; f++) {
        ASSERT_TRUE(step(CONTROLLER, BODY).done());
        if (!live(9, 2, CHAIN_ORB_EMITTER).empty()) volleys.push_back(f);
        for (const uint32_t o : live(9, 2, CHAIN_ORB_EMITTER)) obj_set_free(hm, (o - OBJ_POOL) / 3456, (o - OBJ_POOL) % 3456 / 108, true);
    }
    EXPECT_EQ(volleys, (std::vector<int>{0, 101, 202}));
}

// cmd1 0x08 fires one shot 0x12BDB2 into groups 9-10 from the muzzle and is
// taken, whatever the hit points; a broken body aims it at 0x6800.
TEST_F(ChainBody, TheOneShotBitFiresOnceFromTheMuzzle) {
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken);
        pool_all_free(hm);
        living_head(GameObj{}.handler(0x123FCA));
        body(0x2000);
        if (broken) put_obj(hm, 3, 2, obj(BODY).timer_byte(1));
        block().hp(fix(broken ? 100 : 3000)).cmd1(0x5A).write(hm);
        ASSERT_TRUE(run(CONTROLLER, BODY).done());
        EXPECT_EQ(block().cmd1(), 0x52);
        EXPECT_EQ(params_of(9, ONE_SHOT),
                  std::vector<uint32_t>{broken ? cb_muzzle(15, 0x6800) : cb_muzzle(4, 0x8000)});
    }
}

// Every spawn of the start and the controller spills into the second of its
// two groups, run by a body in group 1, clear of them.
TEST_F(ChainBody, EverySpawnTakesTheSecondOfItsGroupsWhenTheFirstIsFull) {
    const uint32_t b = obj_addr(1, 2);
    const auto row = [&](uint32_t state, int32_t hp, uint8_t cmd0, uint8_t cmd1) {
        return [this, b, state, hp, cmd0, cmd1] {
            put_obj(hm, 1, 2, GameObj{}.handler(state).parent(HEAD).angle(0x2000).speed(5).pixel_x(120).pixel_y(36)
                                  .box_left(-10).box_right(11).box_top(-20).box_bottom(22).timer(1).hp(0).hit_by(0));
            hm.put32(b + TABLE, CB_DIR_TABLE);
            hm.put8(HEAD + END, 0);
            block().hp(hp).cmd0(cmd0).cmd1(cmd1).write(hm);
            hm.put16(RAM_RANK_WORD, 384);  // every interval 0
            hm.put16(RAM_GAME_FRAME, 0);
            ASSERT_TRUE(step(state, b).done());
        };
    };
    struct Case {
        const char* what;
        uint32_t first, handler;
        std::function<void()> run;
    } cases[] = {
        {"tip", 3, CHAIN_TIP, row(START, fix(3000), 0, 0)},
        {"turret", 3, CHAIN_TURRET, row(START, fix(3000), 0, 0)},
        {"triple shot", 9, PROJ_STATE_CHARGE, row(CONTROLLER, fix(3000), 0x20, 0)},
        {"burst", 5, HOMING_STATE_MISSILE, row(CONTROLLER, fix(3000), 0x80, 0)},
        {"orb volley", 9, CHAIN_ORB_EMITTER, row(CONTROLLER, fix(3000), 0x02, 0)},
        {"one shot", 9, ONE_SHOT, row(CONTROLLER, fix(3000), 0, 0x08)},
        {"breaking debris", 5, OBJ_STATE_FRAGMENT, row(CONTROLLER, fix(499), 0, 0)},
    };
    for (const Case& k : cases) EXPECT_EQ(landings(k.first, 2, k.handler, k.run), landing_groups(k.first, 2)) << k.what;
}

// ---- broken -------------------------------------------------------------------------------------

// The first controller frame below 500 spawns the debris piece (groups 5-6,
// parameter 5) and plays 22 then 20; from then on the heading is 0x7800, the
// colour follows the parent's and hits go to the parent.
TEST_F(ChainBody, BelowFiveHundredTheBodyBreaksOnceAndThenFollowsItsParent) {
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        pool_all_free(hm);
        living_head(GameObj{}.handler(0x123FCA).colour(0x1D).hit_by(0x10));
        body(0x2000);
        put_obj(hm, 3, 2, obj(BODY).timer_byte(0x40).hit_by(0).base_colour(3));
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        block().hp(alt ? -fix(3) : fix(499)).write(hm);  // the word compared signed: -3 is below 500
        const RowResult r = run(CONTROLLER, BODY);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), alt ? (std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT, SOUND_ZONE_CLEAR + SOUND_ALT_SHIFT}) : (std::vector<uint8_t>{SOUND_EXPLOSION, SOUND_ZONE_CLEAR}));
        EXPECT_EQ(params_of(5, OBJ_STATE_FRAGMENT), std::vector<uint32_t>{5});
        EXPECT_EQ(obj(BODY).timer_byte(), 0x41);
        EXPECT_EQ(obj(BODY).angle(), 0x7800);
        EXPECT_EQ(obj(BODY).base_colour(), 0x1D);
        EXPECT_EQ(obj(BODY).colour(), 0x1D) << "no flash of its own: the parent's colour";
        EXPECT_EQ(obj(BODY).frame(), cb_frame(15));

        hm.put8(BODY + 53, 2);
        hm.put8(HEAD + 29, 0x1E);
        const RowResult again = run(CONTROLLER, BODY);
        ASSERT_TRUE(again.done());
        EXPECT_TRUE(played(again).empty());
        EXPECT_EQ(params_of(5, OBJ_STATE_FRAGMENT).size(), 1u);
        EXPECT_EQ(obj(HEAD).hit_by(), 0x12);
        EXPECT_EQ(obj(BODY).hit_by(), 0);
        EXPECT_EQ(obj(BODY).base_colour(), 0x1E);
        EXPECT_EQ(obj(BODY).colour(), 0x1E) << "a hit is the parent's to flash";
    }
}

// The damage moves before the hit points are looked at: the hit that takes
// them below 500 breaks the body in its own frame, and the volley bit is
// left standing.
TEST_F(ChainBody, TheHitThatTakesTheHitPointsBelow500BreaksTheBodyInItsFrame) {
    block().hp(fix(500)).cmd0(0x02).write(hm);
    hit(1, 0, -1);
    const RowResult r = run(CONTROLLER, BODY);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(block().hp(), fix(500) - 1);
    EXPECT_EQ(params_of(5, OBJ_STATE_FRAGMENT), std::vector<uint32_t>{5});
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_EXPLOSION, SOUND_ZONE_CLEAR}));
    EXPECT_EQ(obj(BODY).angle(), 0x7800);
    EXPECT_TRUE(params_of(9, CHAIN_ORB_EMITTER).empty());
    EXPECT_EQ(block().cmd0(), 0x02);
}

// ---- sparks -------------------------------------------------------------------------------------

class ChainSparks : public ChainBody {
protected:
    ChainSparks() {
        put_obj(hm, 3, 2, obj(BODY).timer_byte(1));
        block().hp(fix(300)).spark_frame(0).spark_obj(0).write(hm);
        hm.put16(RAM_GAME_FRAME, 50);
    }
};

// A shot's spark goes to the middle of where the two boxes overlap, its
// offset from the anchor packed into the first free slot.
TEST_F(ChainSparks, AShotsSparkSitsInTheMiddleOfTheBoxesOverlap) {
    block().spark_slot(0, 0x80000123).write(hm);
    hit(1, 0, 0);
    ASSERT_TRUE(tick().done());
    // x: 123..131 against 110..131 -> 127; y: 37..43 against 16..58 -> 40.
    EXPECT_EQ(block().spark_slot(0), 0x80000123u);
    EXPECT_EQ(block().spark_slot(1), spark(127 - 120, 40 - 100));
    EXPECT_EQ(block().spark_slot(2), 0u);
    EXPECT_EQ(block().spark_obj(), 0u) << "a spark after a pause leaves the source alone";
}

// A ship (the hitter's kind 6) or a bomb or contact (+53 = 2) puts it at a
// random point of the body's box: two draws of the game's generator, each
// taken as an unsigned remainder of the height, then the width.
TEST_F(ChainSparks, AShipsOrABombsSparkSitsAtARandomPointOfTheBox) {
    for (const auto& [by, kind] : {std::pair<uint8_t, uint8_t>{1, 6}, {2, 0}}) {
        SCOPED_TRACE(int(by));
        const uint32_t seed = 0x31415926;
        hm.put32(RAM_RNG_SEED, seed);
        body(0x2000);
        put_obj(hm, 3, 2, obj(BODY).timer_byte(1));
        block().spark_slot(0, 0).spark_frame(0).write(hm);
        hit(by, kind, 0);
        ASSERT_TRUE(tick().done());
        const std::vector<uint32_t> d = draws(seed, 2);
        const int16_t y = int16_t(36 - 20 + uint16_t(d[0]) % 42), x = int16_t(120 - 10 + uint16_t(d[1]) % 21);
        EXPECT_EQ(block().spark_slot(0), spark(x - 120, y - 100));
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(seed)));
    }
}

// What a random spark point in a box of no width or height gives is left
// open; a box of zero width or a negative span runs its frame when no random
// point is made (an overlap spark, a throttled hit) or when the span is not 0.
TEST_F(ChainSparks, ABoxOfNoWidthMattersOnlyToARandomSparkPoint) {
    struct Case {
        int16_t left, right, top, bottom;
        uint8_t by;
        bool throttled;
    } cases[] = {{-10, -10, -20, 22, 1, false}, {-10, -10, -20, 22, 2, true}, {11, -10, 22, -20, 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.left) + " " + std::to_string(k.top) + " by " + std::to_string(k.by));
        put_obj(hm, 3, 2, obj(BODY).box_left(k.left).box_right(k.right).box_top(k.top).box_bottom(k.bottom).hit_by(k.by));
        block().spark_obj(k.throttled ? BODY : 0).spark_frame(k.throttled ? 49 : 0).spark_count(0).write(hm);
        EXPECT_TRUE(call_row(CONTROLLER, StackCall{}, entry(BODY)).done());
    }
    // A random point in a box of no height or no width would divide by 0: the frame is the game's.
    for (const auto& [top, bottom, left, right] : {std::array<int16_t, 4>{-20, -20, -10, 11}, {-20, 22, 11, 11}}) {
        SCOPED_TRACE(std::to_string(top) + " " + std::to_string(left));
        put_obj(hm, 3, 2, obj(BODY).box_left(left).box_right(right).box_top(top).box_bottom(bottom).hit_by(2));
        block().spark_obj(0).spark_frame(0).spark_count(0).write(hm);
        EXPECT_TRUE(declined_clean(call_row(CONTROLLER, StackCall{}, entry(BODY))));
    }
}

// Hits in consecutive frames from the body that made the last spark: the
// counter runs 1, 2, 3 and the fourth such hit sparks; a pause of two frames
// sparks at once; with all eight slots busy nothing is overwritten.
TEST_F(ChainSparks, ConsecutiveHitsSparkOneInFourAndBusySlotsAreLeftAlone) {
    block().spark_obj(BODY).spark_frame(49).write(hm);
    std::vector<bool> sparked;
    for (uint16_t f = 50; f < 58; f++) {
        hm.put16(RAM_GAME_FRAME, f);
        block().spark_slot(0, 0).write(hm);
        hit(1, 0, 0);
        ASSERT_TRUE(tick().done());
        sparked.push_back(block().spark_slot(0) != 0);
    }
    EXPECT_EQ(sparked, (std::vector<bool>{false, false, false, true, false, false, false, true}));
    hm.put16(RAM_GAME_FRAME, 59);
    block().spark_slot(0, 0).write(hm);
    hit(1, 0, 0);
    ASSERT_TRUE(tick().done());
    EXPECT_NE(block().spark_slot(0), 0u) << "after a pause";

    HandBossBlock b = block();
    for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, 0x80000000 | i);
    b.spark_frame(0).write(hm);
    hit(1, 0, 0);
    ASSERT_TRUE(tick().done());
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(block().spark_slot(i), 0x80000000 | i);
}

}  // namespace
