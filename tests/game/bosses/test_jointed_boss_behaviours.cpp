// The behaviours of the jointed boss's parts that are not placements,
// through the part frame row: the core's damage relay, kill payment and
// spark points, the pieces animated by the command bits, the shield piece
// and its wreck, and the spinning, aiming and twin guns with their rank
// intervals, muzzles and sounds.
#include <functional>
#include <vector>

#include "game/bosses/hand_coded_2/fn_135312.h"
#include "game/core/boss_blocks.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CDDA6.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_133720_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::jointed;

constexpr uint32_t CORE = 0x135312, LUNGE = 0x135AA0, SHIELD = 0x135B54, LOOP = 0x135C82, SPINNER = 0x135CEA;
constexpr uint32_t AIM_LEFT = 0x135E24, AIM_RIGHT = 0x135F16, TWIN_LOW = 0x136008, TWIN_HIGH = 0x136076;
constexpr uint32_t LIST_LUNGE = 0x135B08, LIST_LOOP = 0x135CC2;
constexpr uint32_t SHOT_SPINNER = 0x134EAE;
constexpr uint32_t SHOT = obj_addr(7, 0);  // a player shot, fired by player 2

class JointedBehaviours : public JointedPartTest {
protected:
    JointedBehaviours() {
        put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[1]).pixel_x(125).pixel_y(95)
                              .box_left(0).box_right(8).box_top(0).box_bottom(4));
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).hit_by(0).colour(0x35));
        hm.put8(SHOT + 34, 0);  // a shot's kind: the whole damage passes
        put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(0));
    }
    // The part as the last frame left it: position and box.
    void put_core(uint32_t behaviour = CORE) {
        put_part(behaviour);
        GameObj p = part();
        p.pixel_x(120).pixel_y(90).box_left(-4).box_right(12).box_top(-6).box_bottom(10);
        put_obj(hm, 3, 2, p);
    }
    void hit(uint8_t by, uint32_t hitter, int32_t damage) {
        GameObj p = part();
        p.hit_by(by).hit_partner(hitter).hp(damage);
        put_obj(hm, 3, 2, p);
    }
    uint32_t frame_offset() const { return part().frame() - SPRITES; }  // 0x40 per frame record
    RowResult frame() { return step(PART); }
};

// ---- core -------------------------------------------------------------------------------------------

TEST_F(JointedBehaviours, TheCorePassesItsDamageOnByTheHittersKind) {
    struct Case {
        uint8_t kind;
        int32_t hp_before, damage, hp_after;
    } cases[] = {
        {0, fix(3000), -fix(8), fix(3000) - fix(8)},
        {1, fix(3000), -fix(8), fix(3000) - fix(2)},
        {2, fix(3000), -fix(8), fix(3000) - fix(1)},
        {5, fix(3000), -fix(8), fix(3000) - fix(2)},  // bit 2 (a bomb's) ignored
        {4, fix(3000), -fix(8), fix(3000) - fix(8)},
        {0, 0, -fix(8), 0},                           // no hit points left: nothing passes
        {0, -fix(1), -fix(8), -fix(1)},               // nor below 0, a signed long
        {0, 0x8000, -0x4000, 0x4000},                 // a fraction alone is above 0
        {0, fix(3000), 0, fix(3000)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.kind));
        SCOPED_TRACE(k.hp_before);
        block().hp(k.hp_before).write(hm);
        put_core();
        hm.put8(SHOT + 34, k.kind);
        hit(0, SHOT, k.damage);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().hp(), k.hp_after);
        EXPECT_EQ(part().hp(), k.hp_before > 0 ? 0 : k.damage);
        EXPECT_EQ(part().colour(), 0x35);
        EXPECT_EQ(part().frame(), sprite_of(0));
        EXPECT_EQ(score(1), 0u);
    }
}

// The kill is paid when the raw long falls to 0 or below, and only once.
TEST_F(JointedBehaviours, TheHitThatEndsTheBossPays100000Once) {
    for (const int32_t left : {1, 0, -5}) {
        SCOPED_TRACE(left);
        put_player(hm, 1, PlayerRec{}.lives(2).score(7));
        block().hp(0x10000 + left).write(hm);
        put_core();
        hit(1, SHOT, -0x10000);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(block().hp(), left);
        EXPECT_EQ(score(1), left < 1 ? 100007u : 7u);
        hit(1, SHOT, -0x10000);
        ASSERT_TRUE(frame().done());
        // Hit points of 1 (raw) end with this hit; a boss already at 0 or below pays no more.
        EXPECT_EQ(score(1), 100007u);
    }
}

TEST_F(JointedBehaviours, ASparkSitsMidOverlapForAShotAndAnywhereInTheBoxForAShip) {
    block().anchor_x(fix(100)).anchor_y(fix(80)).write(hm);
    // A shot: its box 125..133 x 95..99 against the core's 116..132 x 84..100.
    put_core();
    hm.put16(RAM_GAME_FRAME, 50);
    hit(1, SHOT, 0);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.spark_slot), spark((125 + 132) / 2 - 100, (95 + 99) / 2 - 80));
    EXPECT_EQ(obj(HEAD).hit_by(), 1);
    EXPECT_EQ(part().hit_by(), 0);

    // A ship (hit_by 2), and a hitter of kind 6: a point drawn in the box, y first.
    for (const auto& [by, kind] : {std::pair<uint8_t, uint8_t>{2, 0}, {1, 6}}) {
        SCOPED_TRACE(int(by));
        hm.put32(RAM_HAND_BOSS.spark_slot, 0);
        hm.put16(RAM_GAME_FRAME, uint16_t(hm.ram16(RAM_GAME_FRAME) + 10));
        hm.put8(SHOT + 34, kind);
        const uint32_t seed = 0x2468ACE1;
        hm.put32(RAM_RNG_SEED, seed);
        put_core();
        hit(by, SHOT, 0);
        ASSERT_TRUE(frame().done());
        const std::vector<uint32_t> d = draws(seed, 2);
        const int y = -6 + 90 + int((d[0] & 0xFFFF) % 16), x = -4 + 120 + int((d[1] & 0xFFFF) % 16);
        EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.spark_slot), spark(x - 100, y - 80));
    }
    hm.put8(SHOT + 34, 0);

    // A box of no width takes the draw whole.
    hm.put32(RAM_HAND_BOSS.spark_slot, 0);
    hm.put16(RAM_GAME_FRAME, uint16_t(hm.ram16(RAM_GAME_FRAME) + 10));
    hm.put32(RAM_RNG_SEED, 0x13579BDF);
    put_core();
    GameObj p = part();
    put_obj(hm, 3, 2, p.box_right(-4).hit_by(2).hit_partner(SHOT));
    ASSERT_TRUE(frame().done());
    const std::vector<uint32_t> d = draws(0x13579BDF, 2);
    EXPECT_EQ(hm.ram32(RAM_HAND_BOSS.spark_slot),
              spark(int16_t(-4 + 120 + int16_t(d[1] & 0xFFFF)) - 100, -6 + 90 + int((d[0] & 0xFFFF) % 16) - 80));
}

TEST_F(JointedBehaviours, ARepeatedHitOfTheCoreSparksAgainOnlyAfterThreeMoreOrAPause) {
    put_core();
    hm.put32(RAM_HAND_BOSS.spark_obj, PART);
    const auto hit_at = [&](uint16_t f) {
        hm.put16(RAM_GAME_FRAME, f);
        hit(1, SHOT, 0);
        EXPECT_TRUE(frame().done());
        uint32_t used = 0;
        for (uint32_t i = 0; i < 8; i++) used += hm.ram32(RAM_HAND_BOSS.spark_slot + 4 * i) != 0;
        return used;
    };
    EXPECT_EQ(hit_at(100), 1u);
    EXPECT_EQ(hit_at(101), 1u);
    EXPECT_EQ(hit_at(102), 1u);
    EXPECT_EQ(hit_at(103), 1u);
    EXPECT_EQ(hit_at(104), 2u) << "the fourth further hit";
    EXPECT_EQ(hit_at(106), 3u) << "after a gap of two frames";
    hm.put32(RAM_HAND_BOSS.spark_obj, obj_addr(3, 9));
    EXPECT_EQ(hit_at(107), 4u) << "another part was hit last";
}

// ---- animated pieces ---------------------------------------------------------------------------

TEST_F(JointedBehaviours, TheLungePieceRunsOnBit7HoldsAtItsMarkerUntilBit6AndClearsBothAtItsEnd) {
    // {3, 16}, hold marker, {2, 32}, end.
    hm.poke_rom16(LIST_LUNGE, 3);
    hm.poke_rom32(LIST_LUNGE + 2, 16);
    hm.poke_rom16(LIST_LUNGE + 6, 0);
    hm.poke_rom16(LIST_LUNGE + 8, 2);
    hm.poke_rom32(LIST_LUNGE + 10, 32);
    hm.poke_rom16(LIST_LUNGE + 14, 0xFFFF);
    struct Case {
        const char* what;
        uint8_t cmd0;
        uint16_t cursor, count;
        uint8_t cmd0_after;
        uint16_t cursor_after, count_after;
        uint32_t offset;
    } cases[] = {
        {"bit 7 clear: reset", 0x40, 8, 1, 0x40, 0, 0, 0},
        {"first step", 0x80, 0, 0, 0x80, 0, 1, 16},
        {"onto the marker", 0x80, 0, 3, 0x80, 6, 0, 48},
        {"held", 0x80, 6, 0, 0x80, 6, 0, 48},
        {"let go by bit 6", 0xC0, 6, 0, 0xC0, 8, 0, 48},
        {"after the marker", 0xC0, 8, 0, 0xC0, 8, 1, 32},
        {"the end clears bits 7 and 6", 0xE1, 8, 2, 0x21, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_core(LUNGE);
        put_obj(hm, 3, 2, part().anim_list(uint32_t(k.cursor) << 16).anim_timer(k.count));
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), k.cmd0_after);
        EXPECT_EQ(word(PART + 58), k.cursor_after);
        EXPECT_EQ(word(PART + 62), k.count_after);
        EXPECT_EQ(part().frame(), sprite_of(k.offset / 16));
        EXPECT_EQ(part().colour(), 0x35);
    }
}

TEST_F(JointedBehaviours, TheLoopPieceRestartsWhileBit1IsSetAndStopsAtItsEndOtherwise) {
    put_anim_list(hm, LIST_LOOP, {{2, 16}, {1, 32}, {0, 0}});
    struct Case {
        uint8_t cmd0;
        uint16_t cursor, count;
        uint16_t cursor_after, count_after;
        uint32_t offset;
    } cases[] = {
        {0x02, 0, 1, 0, 2, 16},
        {0x02, 6, 1, 0, 1, 16},    // past the last step: starts over in the same frame
        {0x00, 6, 1, 12, 0, 0},    // bit 1 clear: stops at the end
        {0x02, 12, 0, 0, 1, 16},
        {0x00, 0, 2, 6, 1, 32},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.cursor));
        SCOPED_TRACE(int(k.cmd0));
        put_core(LOOP);
        put_obj(hm, 3, 2, part().anim_list(uint32_t(k.cursor) << 16).anim_timer(k.count));
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(part().frame(), sprite_of(k.offset / 16));
        EXPECT_EQ(word(PART + 58), k.cursor_after);
        EXPECT_EQ(word(PART + 62), k.count_after);
        EXPECT_EQ(part().colour(), 0x35);
    }
    // A list with no frame before its end would start over for ever while
    // bit 1 is set: the part declines, leaving nothing written. With the bit
    // clear the end is an ordinary stop.
    put_anim_list(hm, LIST_LOOP, {{0, 0}});
    put_core(LOOP);
    put_obj(hm, 3, 2, part().frame(FRAMES_BASE + 16 * 5));
    hm.put8(RAM_HAND_BOSS.cmd0, 0x02);
    EXPECT_TRUE(declined_clean(frame()));
    put_core(LOOP);
    hm.put8(RAM_HAND_BOSS.cmd0, 0x00);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(part().frame(), sprite_of(0));
}

// ---- shield piece --------------------------------------------------------------------------------

TEST_F(JointedBehaviours, TheShieldPieceIdlesFlashesOnAHitAndRunsItsHitList) {
    put_anim_list(hm, BEHAVIOUR_LIST_SHIELD_IDLE, {{4, 16 * 2}, {4, 16 * 3}, {-1, 0}});
    put_anim_list(hm, BEHAVIOUR_LIST_SHIELD_HIT, {{2, 16 * 5}, {0, 0}});
    put_part(SHIELD);
    put_obj(hm, 3, 2, part().hp(fix(100)).base_colour(4).colour(4).timer_byte(0));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(part().frame(), sprite_of(2));
    EXPECT_EQ(part().timer_byte(), 0);

    // A hit: colour 6, the hit list from its start.
    put_obj(hm, 3, 2, part().hit_by(1).hit_partner(SHOT).hp(fix(90)).anim_list(6u << 16).anim_timer(3));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(part().colour(), 6);
    EXPECT_EQ(part().timer_byte(), 0xFF);
    EXPECT_EQ(part().frame(), sprite_of(5));
    // The flash's second frame clears the hit; the hit list goes on.
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(part().colour(), 8);
    EXPECT_EQ(part().hit_by(), 0);
    EXPECT_EQ(part().frame(), sprite_of(5));
    // At its end the hit list hands back to the idle list in the same frame.
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(part().timer_byte(), 0);
    EXPECT_EQ(word(PART + 58), 0);
    EXPECT_EQ(part().frame(), sprite_of(2));
    EXPECT_EQ(part().colour(), 4);
    // A hit list found at its end starts the idle list from its first frame.
    put_obj(hm, 3, 2, part().anim_list(6u << 16).anim_timer(4));
    hm.put16(PART + 6, 0xFF5A);  // the hit flag, and a byte beside it
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(part().frame(), sprite_of(2));
    EXPECT_EQ(word(PART + 62), 1);
    EXPECT_EQ(part().timer_byte(), 0);
    EXPECT_EQ(hm.ram8(PART + 7), 0x5A) << "the hit flag is a byte";
}

TEST_F(JointedBehaviours, TheDestroyedShieldPaysEachNewHitterAndStaysInItsWreckFrame) {
    put_part(SHIELD);
    put_obj(hm, 3, 2, part().hp(0).hit_by(1).hit_partner(SHOT).colour(6).base_colour(4));
    const RowResult r = run(PART_FRAME, PART, {.d0 = 0xFFFF, .d1 = (3u << 16) - 1, .a1 = COLL_HAZARDS.start + 4});
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(1), 30000u);
    const uint32_t debris = obj_addr(3, 1);
    EXPECT_EQ(obj(debris).handler(), OBJ_STATE_FRAGMENT);
    EXPECT_EQ(obj(debris).parent(), PART);
    EXPECT_EQ(obj(debris).param(), 2u);
    EXPECT_EQ(part().hit_partner(), 0u);
    EXPECT_EQ(part().colour(), 4);
    EXPECT_EQ(part().frame(), sprite_of(8));
    // No hitter: nothing more.
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(score(1), 30000u);
    EXPECT_EQ(part().frame(), sprite_of(8));
    // A new hitter after the destruction pays again.
    put_obj(hm, 3, 2, part().hit_partner(SHOT).hit_by(1).hp(-fix(1)));
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(score(1), 60000u);
}

// ---- guns -------------------------------------------------------------------------------------------

TEST_F(JointedBehaviours, TheSpinnerSpinsUpFor128FramesThenFiresThreeWays) {
    hm.put16(RAM_RANK_WORD, 352);  // interval 1: every frame once spun up
    hm.put16(RAM_GAME_FRAME, 0x20);
    hm.put8(RAM_HAND_BOSS.cmd0, 0x02);
    put_part(SPINNER);
    std::vector<size_t> shots_by_frame;
    for (int f = 1; f <= 130; f++) {
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        shots_by_frame.push_back(live(9, 2, SHOT_SPINNER).size());
        if (f == 128 || f == 129) {
            EXPECT_EQ(played(r), f == 129 ? std::vector<uint8_t>{SOUND_CHARGE_HUM + SOUND_ALT_SHIFT} : std::vector<uint8_t>{}) << f;
        }
    }
    EXPECT_EQ(shots_by_frame[127], 0u);
    EXPECT_EQ(shots_by_frame[128], 3u);
    EXPECT_EQ(shots_by_frame[129], 6u);
    EXPECT_EQ(word(PART + 62), 128);
    // Directions 2 x frame and 85 apart, each shot at its muzzle on a 24-pixel circle.
    const std::vector<uint32_t> shots = live(9, 2, SHOT_SPINNER);
    for (uint32_t i = 0; i < 3; i++) {
        const uint8_t a = uint8_t(0x40 + 85 * i);
        const int8_t dx = int8_t((sin_entry(uint8_t(a + 64)) * 24 >> 16) + 16);
        const int8_t dy = int8_t((sin_entry(a) * 24 >> 16) + 8);
        EXPECT_EQ(obj(shots[i]).param(), uint32_t(uint8_t(dx)) << 24 | uint32_t(uint8_t(dy)) << 16 | uint32_t(a) << 8);
        EXPECT_EQ(obj(shots[i]).parent(), PART);
    }
    // Bit 1 clear: a step down a frame.
    hm.put8(RAM_HAND_BOSS.cmd0, 0);
    ASSERT_TRUE(frame().done());
    EXPECT_EQ(word(PART + 62), 127);
}

TEST_F(JointedBehaviours, TheSpinnersIntervalFollowsTheRankAndItsFrameTurnsEvery256Steps) {
    struct Case {
        int16_t rank;
        uint16_t game_frame;
        bool fires;
    } cases[] = {{0, 24, true},  {0, 25, false}, {352, 25, true}, {384, 25, true}, {320, 1, false}, {320, 2, true},
                 {0, 36, true},  {0, 18, false}};  // every 12: not its double, not its half
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rank);
        SCOPED_TRACE(k.game_frame);
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.game_frame);
        hm.put8(RAM_HAND_BOSS.cmd0, 0x02);
        put_part(SPINNER);
        put_obj(hm, 3, 2, part().anim_timer(128));
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(live(9, 2, SHOT_SPINNER).size(), k.fires ? 3u : 0u);
        EXPECT_EQ(played(r), k.fires ? std::vector<uint8_t>{SOUND_CHARGE_HUM + SOUND_ALT_SHIFT} : std::vector<uint8_t>{});
    }
    struct Spin {
        uint16_t cursor, speed;
        uint16_t cursor_after;
        uint32_t offset;
    } spins[] = {{0x0180, 0x80, 0x0200, 32}, {0x0280, 0x80, 0x0000, 0}, {0x02F0, 0x20, 0x0010, 0}, {0x0000, 0, 0, 0},
                 {0x0180, 0xFFFF, 0x0180, 16}};  // a speed of 0 winds down no further
    hm.put8(RAM_HAND_BOSS.cmd0, 0);
    for (const Spin& s : spins) {
        SCOPED_TRACE(s.cursor);
        put_part(SPINNER);
        put_obj(hm, 3, 2, part().anim_list(uint32_t(s.cursor) << 16).anim_timer(uint16_t(s.speed + 1)));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(word(PART + 58), s.cursor_after);
        EXPECT_EQ(word(PART + 62), s.speed == 0xFFFF ? 0 : s.speed) << "one step down a frame";
        EXPECT_EQ(part().frame(), sprite_of(s.offset / 16));
    }
}

// The guns aim at the player by one arctangent cell, whose angle each case sets.
class JointedGuns : public JointedBehaviours {
protected:
    JointedGuns() {
        rom_index_words(hm, BEHAVIOUR_ROM_MUZZLE_LEFT, 16, 1);
        rom_index_words(hm, BEHAVIOUR_ROM_MUZZLE_RIGHT, 16, 2);
        hm.put32(RAM_HAND_BOSS.target_player, PLAYER_RECS[0]);
        hm.put16(RAM_RANK_WORD, 0);
    }
    // The vector (8, 10) from the gun to the player.
    void aim(bool left, uint8_t angle) {
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(left ? 120 - 28 + 8 : 120 + 27 + 8).pixel_y(100 - 24 + 10));
        hm.poke_rom_bytes(0x026E40 + 10 * 64 + 8, {angle});
    }
};

TEST_F(JointedGuns, EachGunTurnsAQuarterOfTheWayToItsSectorOfTheQuarter) {
    struct Case {
        bool left;
        uint8_t angle;
        uint16_t dir;
        uint16_t dir_after;
    } cases[] = {
        {true, 200, 0x8000, 0x9000},  // beyond 192: 192
        {true, 0x9F, 0x8000, 0x8400},  // 144
        {true, 192, 0xC000, 0xC000},
        {true, 128, 0x9000, 0x8C00},
        {true, 100, 0x8000, 0x8000},  // above the quarter: 128
        {true, 0x7F, 0x8000, 0x8000},  // just above it: 128, not its own sector
        {true, 100, 0x7000, 0x7400},
        {false, 10, 0xF000, 0xF400},   // below the quarter: 0
        {false, 0, 0x0000, 0x0000},
        {false, 0xB0, 0x0000, 0xF000},  // beyond -64: -64
        {false, 0xE5, 0x0000, 0xF800},  // 0xE0
        {false, 0xC0, 0xC000, 0xC000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.angle));
        SCOPED_TRACE(k.left);
        aim(k.left, k.angle);
        put_part(k.left ? AIM_LEFT : AIM_RIGHT);
        put_obj(hm, 3, 2, part().angle(k.dir));
        ASSERT_TRUE(frame().done());
        EXPECT_EQ(part().angle(), k.dir_after);
        const uint32_t n = (k.dir_after >> 12) & 15;
        const uint32_t offset = k.left ? uint32_t(-16 * int(n) - 64) & 0xFF : (16 * n + 64) & 0xFF;
        EXPECT_EQ(part().frame(), sprite_of(offset / 16));
        EXPECT_EQ(part().colour(), 0x35);
    }
}

TEST_F(JointedGuns, EachGunFiresFromItsMuzzleOnItsBitAtTheRanksInterval) {
    struct Case {
        bool left;
        uint8_t cmd0;
        uint16_t game_frame;
        uint16_t dir;  // already on its target
        uint8_t angle;
        uint32_t param;  // 0: no shot
    } cases[] = {
        {true, 0x20, 30, 0x9000, 0x90, uint32_t(index_word(1, 1)) << 16 | 0x9000},
        {true, 0x20, 31, 0x9000, 0x90, 0},   // interval 15
        {true, 0x10, 30, 0x9000, 0x90, 0},   // the right gun's bit
        {true, 0x20, 15, 0xB000, 0xB0, uint32_t(index_word(1, 3)) << 16 | 0xB000},
        {false, 0x10, 45, 0xF000, 0xF0, uint32_t(index_word(2, 3)) << 16 | 0xF000},
        {false, 0x10, 45, 0xD000, 0xD0, uint32_t(index_word(2, 1)) << 16 | 0xD000},
        {false, 0x20, 45, 0xD000, 0xD0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.param));
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        aim(k.left, k.angle);
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        hm.put16(RAM_GAME_FRAME, k.game_frame);
        put_part(k.left ? AIM_LEFT : AIM_RIGHT);
        put_obj(hm, 3, 2, part().angle(k.dir));
        const RowResult r = frame();
        ASSERT_TRUE(r.done());
        const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_PAIRED);
        if (!k.param) {
            EXPECT_TRUE(shots.empty());
            EXPECT_TRUE(played(r).empty());
            continue;
        }
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(obj(shots[0]).param(), k.param);
        EXPECT_EQ(obj(shots[0]).parent(), PART);
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_VOLLEY + SOUND_ALT_SHIFT});
    }
}

// Every spawn into two groups takes its first group while it has room, the
// second once the first is full, and none past them: each object of a volley.
TEST_F(JointedGuns, EachSpawnTakesItsFirstGroupThenTheNext) {
    struct Case {
        const char* what;
        uint32_t handler, first;
        size_t count;  // objects of the handler spawned
        std::function<void()> set_up;
    };
    const Case cases[] = {
        {"shield debris", OBJ_STATE_FRAGMENT, 3, 1, [&] {
             put_part(SHIELD);
             put_obj(hm, 3, 2, part().hp(0).hit_by(1).hit_partner(SHOT));
         }},
        {"spinner", SHOT_SPINNER, 9, 3, [&] {
             hm.put16(RAM_RANK_WORD, 384);
             hm.put8(RAM_HAND_BOSS.cmd0, 0x02);
             put_part(SPINNER);
             put_obj(hm, 3, 2, part().anim_timer(128));
         }},
        {"left gun", PROJ_STATE_PAIRED, 9, 1, [&] {
             aim(true, 0x90);
             hm.put8(RAM_HAND_BOSS.cmd0, 0x20);
             hm.put16(RAM_GAME_FRAME, 30);
             put_part(AIM_LEFT);
             put_obj(hm, 3, 2, part().angle(0x9000));
         }},
        {"right gun", PROJ_STATE_PAIRED, 9, 1, [&] {
             aim(false, 0xF0);
             hm.put8(RAM_HAND_BOSS.cmd0, 0x10);
             hm.put16(RAM_GAME_FRAME, 45);
             put_part(AIM_RIGHT);
             put_obj(hm, 3, 2, part().angle(0xF000));
         }},
        {"lower twin gun", EMIT_STATE_START4, 9, 2, [&] {
             hm.put8(RAM_HAND_BOSS.cmd0, 0x08);
             hm.put16(RAM_GAME_FRAME, 180);
             put_part(TWIN_LOW);
         }},
        {"upper twin gun", EMIT_STATE_START4, 9, 2, [&] {
             hm.put8(RAM_HAND_BOSS.cmd0, 0x04);
             hm.put16(RAM_GAME_FRAME, 90);
             put_part(TWIN_HIGH);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The objects found in the group below, the two groups and the one
        // above, with none, the first and both of the two groups full.
        std::vector<size_t> found;
        for (uint32_t full : {0u, 1u, 2u}) {
            for (uint32_t g = k.first - 1; g <= k.first + 2; g++)
                for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                    hm.put32(obj_addr(g, s), 0);
                    obj_set_free(hm, g, s, !(g >= k.first && g < k.first + full));
                }
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_TARGETS, {});
            put_coll_list(hm, COLL_HAZARDS, {});
            put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(0x35));
            hm.put16(RAM_RANK_WORD, 0);
            k.set_up();
            ASSERT_TRUE(frame().done());
            for (uint32_t g = k.first - 1; g <= k.first + 2; g++) found.push_back(live(g, 1, k.handler).size());
        }
        const size_t n = k.count;
        EXPECT_EQ(found, (std::vector<size_t>{0, n, 0, 0, 0, 0, n, 0, 0, 0, 0, 0}));
    }
}

TEST_F(JointedBehaviours, TheTwinGunsFireTheirPairsOnTheirBits) {
    struct Case {
        uint32_t code;
        uint8_t cmd0;
        int16_t rank;
        uint16_t game_frame;
        std::vector<uint32_t> params;
    } cases[] = {
        {TWIN_LOW, 0x08, 0, 180, {0x0507A000, 0x0C03B000}},
        {TWIN_HIGH, 0x04, 0, 90, {0x1A07E000, 0x1303D000}},
        {TWIN_LOW, 0x08, 0, 181, {}},
        {TWIN_LOW, 0x08, 0, 135, {}},  // 90, not its half
        {TWIN_LOW, 0x04, 0, 180, {}},
        {TWIN_HIGH, 0x08, 0, 180, {}},
        {TWIN_HIGH, 0x04, 384, 7, {0x1A07E000, 0x1303D000}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.code));
        SCOPED_TRACE(k.game_frame);
        pool_all_free(hm);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA).colour(0x35));
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.game_frame);
        put_part(k.code);
        const uint32_t last = obj_addr(9, 1);
        // The draw comes after the spawns: D0 and D1 are the draw's.
        const RowResult r = run(PART_FRAME, PART, {.d0 = 0xFFFF, .d1 = (3u << 16) - 1, .a1 = COLL_HAZARDS.start + 4});
        ASSERT_TRUE(r.done());
        std::vector<uint32_t> params;
        for (uint32_t s : live(9, 2, EMIT_STATE_START4)) params.push_back(obj(s).param());
        EXPECT_EQ(params, k.params);
        if (!k.params.empty()) {
            EXPECT_EQ(obj(last).parent(), PART);
        }
        EXPECT_EQ(part().frame(), sprite_of(0));
        EXPECT_EQ(part().colour(), 0x35);
        EXPECT_TRUE(played(r).empty());
    }
}

// A gun that fires in a frame whose draw declines sends no sound: the sound
// waits for the draw.
TEST_F(JointedBehaviours, AFrameThatDeclinesAtItsDrawHasSentNoSound) {
    put_grid_frame(hm, sprite_of(0), 0, 2, 0x100);
    hm.put16(RAM_RANK_WORD, 384);
    hm.put8(RAM_HAND_BOSS.cmd0, 0x02);
    put_part(SPINNER);
    put_obj(hm, 3, 2, part().anim_timer(128));
    const RowResult r = frame();
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
}

// A spawn is the last step to set D0 when nothing is drawn after it.
TEST_F(JointedBehaviours, ASpawnLeavesItsResultInD0WhenThePartIsNotDrawn) {
    block().anchor_y(fix(400)).write(hm);
    hm.put8(RAM_HAND_BOSS.cmd0, 0x08);
    hm.put16(RAM_GAME_FRAME, 0);
    put_part(TWIN_LOW);
    const RowResult r = run(PART_FRAME, PART, {.d0 = obj_addr(9, 1), .a1 = COLL_HAZARDS.start + 4});
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(drawn_sprites(hm).empty());
}

}  // namespace
