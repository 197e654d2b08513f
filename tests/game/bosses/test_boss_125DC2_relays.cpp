// The hull parts of the boss 0x125DC2 through their rows: the starts, the
// damage relays with their shot-kind scaling and the defeat bonus, the hull's
// pods, the claw's list and drones, the spark relay's hand-over of hit
// sparks, the gun's volleys, and the jointed and triggered parts.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/bosses/boss_125DC2_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::boss_125DC2;

// Group 4, slot 1, the same place that part() and the start cases fill with put_obj(hm, 4, 1,
// ...). The two must stay in step, or the tests would tick one record and read another.
constexpr uint32_t P = obj_addr(4, 1);
// Group 8 lies outside groups 2 to 4, where pods and drones are looked for, so the shot takes no
// record from them.
constexpr uint32_t SHOT = obj_addr(8, 0);
// A part's record opens with two offset words and four box bytes, 2 + 2 + 4 = 8, and its list
// follows directly.
constexpr uint32_t CLAW_LIST = CLAW_REC + 8, JOINT_LIST = JOINT_REC + 8;

// Shared setup for the part tests. GoogleTest builds a new fixture for each TEST_F, so the
// constructor lays out the lists and tables again each time. Within a test, the cases share one
// memory, and so each loop puts the part back with part() and, where the pool was emptied, the
// head with head().
class Relays : public Boss125DC2Parts {
protected:
    Relays() {
        hm.put8(HEAD + 89, 0);  // the boss lives: its parts stay
        // Claw: a step, a two-byte hold marker, a step, the end.
        hm.poke_rom16(CLAW_LIST, 2);
        // A step is a duration word and a frame long, six bytes in all, so the marker that follows
        // sits at offset 6.
        hm.poke_rom32(CLAW_LIST + 2, lf(10));
        // The hold marker is a bare zero word with no frame behind it, so the next step begins at
        // 8 and not at 12. The offsets 6, 8 and 14 in the claw cases rest on this layout.
        hm.poke_rom16(CLAW_LIST + 6, 0);
        hm.poke_rom16(CLAW_LIST + 8, 2);
        hm.poke_rom32(CLAW_LIST + 10, lf(11));
        hm.poke_rom16(CLAW_LIST + 14, 0xFFFF);
        // Jointed part: its list names joints 1 and 2, then holds, then ends.
        put_anim_list(hm, JOINT_LIST, {{2, 1}, {2, 2}, {0, 3}, {-1, 0}});
        // Each joint takes eight bytes: an x word, a y word and a frame long. Joint 2 therefore
        // stands at (12, -7) and shows lf(22). No two joints share a value, so a wrong index shows
        // up in position and frame alike.
        for (uint32_t i = 0; i < 4; i++) {
            hm.poke_rom16(JOINT_TABLE + 8 * i, uint16_t(10 + i));
            hm.poke_rom16(JOINT_TABLE + 8 * i + 2, uint16_t(-5 - int(i)));
            hm.poke_rom32(JOINT_TABLE + 8 * i + 4, lf(20 + i));
        }
        // The three lists open with different frames, 30, 31 and 32, so the frame shown tells
        // which list is playing. Entries take six bytes each, which puts the hold of lists A and
        // B, and the end of list C, at offset 6.
        put_anim_list(hm, TRIGGER_LIST_A, {{2, lf(30)}, {0, lf(33)}});
        put_anim_list(hm, TRIGGER_LIST_B, {{2, lf(31)}, {0, lf(33)}});
        put_anim_list(hm, TRIGGER_LIST_C, {{2, lf(32)}, {-1, 0}});
        hm.put8(HEAD + 29, 16);
    }
    // The head in `state`, its parts going on.
    void head(uint32_t state) const {
        // Needed again after pool_all_free(), which empties the pool that the head stands in as
        // well.
        put_obj(hm, 3, 0, GameObj{}.handler(state).colour(16));
        hm.put8(HEAD + 89, 0);
    }
    // A part in `state` at offset (10, 20) with a one-tile frame, unzoomed,
    // not hit and no damage collected, at the start of its list and holding
    // at no marker.
    void part(uint32_t state, uint32_t param = 0) const {
        put_obj(hm, 4, 1,
                GameObj{}.handler(state).parent(HEAD).param(param).frame(lf(40)).box_left(2).box_right(9).zoom_y(0).zoom_x(0)
                    .hp(0).coll_flags(0).hit_by(0).anim_list(0).anim_timer(0));
        // The draw position is the anchor plus these two words, so the drawing tests expect
        // ANCHOR_X + 10 and ANCHOR_Y + 20 for a part that stays put.
        hm.put16(P + 80, 10);
        hm.put16(P + 82, 20);
        hm.put32(P + 84, 0);  // no further draw offsets
    }
    // Damage collected from a shot of `kind` (byte +34) that hit as `how`.
    void hit(int32_t damage, uint8_t kind, uint8_t how = 0) const {
        // The shot's parent is the second player's record. That link is how a bonus can reach the
        // shot's owner instead of the shot.
        put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]).player_index(kind));
        // Collected damage is kept as negative hit points in 16.16: one point is stored as
        // -0x10000, and 0 means nothing collected.
        hm.put32(P + 36, uint32_t(-damage));
        hm.put8(P + 53, how);
        hm.put32(P + 54, SHOT);
    }
    std::vector<SpriteDrawn> drawn() const { return drawn_sprites(hm); }
};

// ---- rows -----------------------------------------------------------------------------------------

TEST(Boss125DC2PartRows, ThirtyFourObjectRowsOfSubsystemTenWithoutMasks) {
    // A null table comes with a reason, which the assertion prints. It stops the test here because
    // everything below reads through the pointer.
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    const uint32_t rows[] = {HULL_START,   HULL,         CLAW_START,    CLAW,       SPARK_START,    SPARK,
                             GUN_START,    GUN,          JOINT_START,   HULL_JOINTED,      TRIGGER_START,  HULL_TRIGGERED,
                             HULL_POD,    POD_SLIDE,    POD_FLIGHT,    HULL_DRONE,  B125DC2_BUD_LAUNCH,            DRONE_START,
                             DRONE_WAIT,   DRONE,        DRONE_END,     MISSILE_START, MISSILE_LAUNCH, B125DC2_MISSILE_HOMING,
                             RAY_START,    RAY,          BOMB_START,    BOMB_GROWING, BOMB_FALLING, BOMB_DONE,
                             DROP_START,   DROP,         B125DC2_RISING_DEBRIS,  RISING};
    // Ties the list to the number in the test's name, so an address dropped from the list by
    // accident does not go unnoticed.
    ASSERT_EQ(std::size(rows), 34u);
    for (const uint32_t a : rows) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        // The subsystem numbers sit in an array parallel to the rows, so the position of the found
        // row is the index into it.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 10u) << hex(a);
        EXPECT_EQ(std::string(it->desc), "Obj " + hex(a));
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(a);
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) EXPECT_EQ(it->mask[m], 0u) << hex(a) << " mask " << m;
    }
    // These two addresses must have no row of their own in the table.
    for (const uint32_t none : {0x128454u, 0x128CE8u})
        EXPECT_EQ(std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == none; }),
                  t->rows.end())
            << hex(none);
}

// ---- starts ---------------------------------------------------------------------------------------

TEST_F(Relays, TheHullSparkAndGunRelaysStartFromTheirOwnOffsetsAndBoxes) {
    struct Case {
        uint32_t start, main;
        int16_t x, y, left, top, right, bottom;
        uint32_t frame;  // the hull's own; the others keep theirs for the animation
    } cases[] = {
        {HULL_START, HULL, -136, -48, 20, 16, 191, 76, HULL_FRAME},
        {SPARK_START, SPARK, -36, 22, 7, 4, 22, 34, lf(40)},
        {GUN_START, GUN, 56, -40, 0, 38, 75, 54, lf(40)},
    };
    for (const Case& k : cases) {
        // The record is filled with leftovers first (hit points, attack, colours, flags, a hit, a
        // timer), since a start that forgot to clear one of them would pass on a record that was
        // already zero.
        put_obj(hm, 4, 1,
                GameObj{}.handler(k.start).parent(HEAD).frame(lf(40)).hp(-77).attack(0x123456).colour(5).base_colour(9)
                    .coll_flags(0x03).hit_by(1).anim_timer(4));
        hm.put32(P + 84, 0x11112222);
        ASSERT_TRUE(tick(k.start, P).done()) << hex(k.start);
        const GameObj o = at(P);
        // The start hands over to the main state within its own tick, so the handler has already
        // changed when that one call returns.
        EXPECT_EQ(o.handler(), k.main);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.attack(), 0x10000);
        EXPECT_EQ(o.get<int16_t>(80), k.x) << hex(k.start);
        EXPECT_EQ(o.get<int16_t>(82), k.y);
        EXPECT_EQ(o.get<uint32_t>(84), 0u);
        EXPECT_EQ(o.box_left(), k.left);
        EXPECT_EQ(o.box_top(), k.top);
        EXPECT_EQ(o.box_right(), k.right);
        EXPECT_EQ(o.box_bottom(), k.bottom);
        // The hull sets its own frame. The other two must leave the lf(40) they were given.
        EXPECT_EQ(o.frame(), k.frame);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.coll_flags(), 0x10) << "cleared with the fields, then bomb power only when triggered";
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.anim_timer(), 0);
    }
}

TEST_F(Relays, TheClawJointedAndTriggeredPartsStartFromTheirRecords) {
    const uint32_t recs[] = {CLAW_REC, JOINT_REC, TRIGGER_REC};
    const uint32_t starts[] = {CLAW_START, JOINT_START, TRIGGER_START}, mains[] = {CLAW, HULL_JOINTED, HULL_TRIGGERED};
    for (uint32_t i = 0; i < 3; i++) {
        // The values differ by i, so a part that read another part's record would get the wrong
        // offsets and bottom edge.
        hm.poke_rom16(recs[i], uint16_t(-30 - int(i)));
        hm.poke_rom16(recs[i] + 2, uint16_t(40 + i));
        // The box edges are signed bytes: 0xFD has to come back as -3 on the left and not as 253.
        hm.poke_rom_bytes(recs[i] + 4, {uint8_t(-3), 4, 25, uint8_t(30 + i)});
        put_obj(hm, 4, 1,
                GameObj{}.handler(starts[i]).parent(HEAD).param(recs[i]).hp(-77).attack(5).base_colour(9).coll_flags(0x23)
                    .hit_by(7));
        ASSERT_TRUE(tick(starts[i], P).done()) << hex(starts[i]);
        const GameObj o = at(P);
        EXPECT_EQ(o.handler(), mains[i]);
        // The parameter comes in pointing at the record and goes out pointing at the list behind
        // it. The main state then plays from there and no longer sees the offsets or the box.
        EXPECT_EQ(o.param(), recs[i] + 8);
        EXPECT_EQ(o.get<int16_t>(80), -30 - int(i));
        EXPECT_EQ(o.get<int16_t>(82), 40 + int(i));
        EXPECT_EQ(o.box_left(), -3);
        EXPECT_EQ(o.box_top(), 4);
        EXPECT_EQ(o.box_right(), 25);
        EXPECT_EQ(o.box_bottom(), 30 + int(i));
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.attack(), 0x10000);
        EXPECT_EQ(o.base_colour(), 0);
        const bool triggered = starts[i] == TRIGGER_START;
        // Unlike the hull, spark and gun starts, which leave 0x10 here, these three leave the byte
        // at zero.
        EXPECT_EQ(o.coll_flags(), 0);
        // In the triggered part this byte does not record a hit. It holds the number of the
        // command bit being followed, and 0xFF stands for none.
        EXPECT_EQ(o.hit_by(), triggered ? 0xFF : 0) << "the triggered part starts idle";
    }
}

// ---- damage relay ---------------------------------------------------------------------------------

TEST_F(Relays, AHitOfOnePointReachesTheBossScaledByRelayAndShotKind) {
    // Kind 0 costs the hull's full point but only a quarter, 0x4000, through claw or spark. Kind 1
    // costs 1/32 (0x800) and kind 2 costs 1/64 (0x400), with no further quartering by the claw.
    // Kinds 4, 5 and 6 behave like 0, 1 and 2, so the low two bits choose, but 0x84 is cut to 1/64
    // although its low bits are 0.
    struct Case {
        uint32_t state;
        uint8_t kind;
        int32_t taken;  // 16.16
        int32_t damage = 0x10000;
    } cases[] = {
        {CLAW, 0, 0x4000},  {CLAW, 1, 0x800},  {CLAW, 4, 0x4000},  {CLAW, 2, 0x400}, {CLAW, 5, 0x800},
        {SPARK, 0, 0x4000}, {SPARK, 3, 0x400}, {GUN, 1, 0x800},   {GUN, 6, 0x400},
        {HULL, 0, 0x10000}, {HULL, 1, 0x800},  {HULL, 2, 0x400},  {HULL, 0x84, 0x400}, {HULL, 0x04, 0x10000},
        {HULL, 0, 1, 1},  // the least damage there is still reaches the boss
    };
    for (const Case& k : cases) {
        // 3000 points are far more than any case takes away, so the defeat bonus never enters into
        // these sums.
        block().hp(fix(3000)).write(hm);
        part(k.state, CLAW_LIST);
        hit(k.damage, k.kind);
        new_frame();
        ASSERT_TRUE(tick(k.state, P).done()) << hex(k.state) << " kind " << int(k.kind);
        EXPECT_EQ(block().hp(), fix(3000) - k.taken) << hex(k.state) << " kind " << int(k.kind);
        // The part's own count goes back to zero once the damage is handed over. If it stayed, the
        // same hit would be relayed again on the next frame.
        EXPECT_EQ(at(P).hp(), 0) << hex(k.state);
    }
}

TEST_F(Relays, OnlyTheRelayWhoseDamageEndsTheHitPointsPaysTheBonusToTheShooterOrTheShotsOwner) {
    // The bonus is due when the boss goes from above 0 to 0 or below: 0x10000 - 0x10000 = 0 pays,
    // while 0x10001 - 0x10000 = 1 does not. The hit byte picks who gets it: 1 and 2 lead to the
    // shot's parent, 0 and 3 to the hitter's own record.
    struct Case {
        uint8_t how;
        int32_t hp_before;
        bool pays;
        uint32_t scorer;
    } cases[] = {
        {1, 0x8000, true, PLAYER_RECS[1]},  // a player shot: its owner
        {2, 0x10000, true, PLAYER_RECS[1]}, // exactly to 0
        {0, 0x8000, true, SHOT},            // the hitter itself
        {3, 0x8000, true, SHOT},
        {1, 0x10001, false, 0},             // still above 0
        {1, 1, true, PLAYER_RECS[1]},       // the least above 0 still relays
    };
    for (const Case& k : cases) {
        block().hp(k.hp_before).write(hm);
        // The two scores start at different values, 500 here and 700 in the shot, and both are
        // checked. A bonus of 100000 paid to the wrong record, or to both, is caught.
        hm.put32(PLAYER_RECS[1] + 72, 500);
        part(HULL);
        hit(0x10000, 0, k.how);
        // Must come after hit(), which writes the shot's record anew.
        hm.put32(SHOT + 72, 700);
        ASSERT_TRUE(tick(HULL, P).done());
        // The boss's hit points are not clamped at zero: 0x8000 less one point leaves -0x8000.
        EXPECT_EQ(block().hp(), k.hp_before - 0x10000);
        EXPECT_EQ(hm.ram32(PLAYER_RECS[1] + 72), k.pays && k.scorer == PLAYER_RECS[1] ? 100500u : 500u) << int(k.how);
        EXPECT_EQ(hm.ram32(SHOT + 72), k.pays && k.scorer == SHOT ? 100700u : 700u) << int(k.how);
    }

    // With the hit points gone a relay no longer relays: no second bonus; the
    // claw still quarters what it collects, the hull keeps it.
    for (const int32_t spent : {0, -0x8000}) {
        block().hp(spent).write(hm);
        hm.put32(PLAYER_RECS[1] + 72, 0);
        part(HULL);
        hit(0x10000, 0, 1);
        ASSERT_TRUE(tick(HULL, P).done());
        EXPECT_EQ(block().hp(), spent);
        // Damage that is not relayed stays in the part unscaled. Compare the claw below, which has
        // already cut it to a quarter.
        EXPECT_EQ(at(P).hp(), -0x10000);
    }
    block().hp(0).write(hm);
    part(CLAW, CLAW_LIST);
    hit(0x10000, 0, 1);
    new_frame();
    ASSERT_TRUE(tick(CLAW, P).done());
    EXPECT_EQ(block().hp(), 0);
    EXPECT_EQ(at(P).hp(), -0x4000);
    EXPECT_EQ(hm.ram32(PLAYER_RECS[1] + 72), 0u);
}

// ---- hull relay -----------------------------------------------------------------------------------

TEST_F(Relays, TheHullLaunchesOnePodForEachOfCmd1Bits3And2AndClearsThem) {
    // Bit 3 launches the pod with 0xFF80001C and bit 2 the one with 0xFF79FFF2, in that order when
    // both are set. Just those two bits are taken out: 0x2D becomes 0x21, and bit 7 or the low
    // bits survive.
    struct Case {
        uint8_t cmd1, after;
        std::vector<uint32_t> pods;
    } cases[] = {
        {0x0C | 0x21, 0x21, {0xFF80001C, 0xFF79FFF2}},
        {0x08, 0x00, {0xFF80001C}},
        {0x04 | 0x80, 0x80, {0xFF79FFF2}},
        {0x33 & ~0x0C, 0x33 & ~0x0C, {}},
    };
    for (const Case& k : cases) {
        // Pods of the case before would be counted again, so each case starts from an empty pool
        // with head and part put back.
        pool_all_free(hm);
        head(0x12601C);
        part(HULL);
        // cmd0 is the byte just before cmd1. 0x5A has bit 3 set, so a hull that read the wrong
        // byte would launch a pod in the cases that expect none for that bit.
        hm.put8(RAM_HAND_BOSS.cmd0, 0x5A);
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        new_frame();
        ASSERT_TRUE(tick(HULL, P).done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), k.after);
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), 0x5A);
        const std::vector<uint32_t> pods = spawned(2, 3, HULL_POD);
        EXPECT_EQ(params(pods), k.pods) << hex(k.cmd1);
        for (const uint32_t pod : pods) EXPECT_EQ(at(pod).parent(), P);
    }
    EXPECT_TRUE(spawned(5, 7, HULL_POD).empty()) << "groups 2 to 4 only";
}

// Pods and drones take the first free record of groups 2 to 4 and nothing
// outside them.
TEST_F(Relays, PodsAndDronesGoToGroupsTwoToFour) {
    struct Case {
        uint32_t full_groups;
        uint32_t group;  // where they land; OBJ_GROUPS: nowhere
    } cases[] = {{0, 2}, {2, 4}, {3, OBJ_GROUPS}};
    // The number of full groups counts from group 2: two of them fill 2 and 3 and leave 4, three
    // fill the whole range and leave nowhere to go.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.full_groups);
        for (const uint32_t state : {HULL, CLAW}) {
            pool_all_free(hm);
            // Zeroes the first long of every record, so that nothing left from the round before
            // can pass for a fresh spawn.
            for (uint32_t g = 0; g < OBJ_GROUPS; g++)
                for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) hm.put32(obj_addr(g, slot), 0);
            // Filling comes before head() and part(), so that the two records the tick depends on
            // stand in groups 3 and 4 whatever the filling put there.
            fill_groups(2, k.full_groups);
            head(0x12601C);
            part(state, CLAW_LIST);
            // One byte serves both states: of 0x0D the hull answers bits 3 and 2 with two pods,
            // and the claw answers bit 0 with one drone.
            hm.put8(RAM_HAND_BOSS.cmd1, 0x0D);
            new_frame();
            ASSERT_TRUE(tick(state, P).done()) << hex(state);
            const uint32_t handler = state == HULL ? HULL_POD : HULL_DRONE;
            const size_t n = state == HULL ? 2 : 1;
            // Every group is looked at, so a spawn that spilled into a group outside the range
            // fails too. When the expected group is OBJ_GROUPS no g matches it, and each count
            // must be 0.
            for (uint32_t g = 0; g < OBJ_GROUPS; g++)
                EXPECT_EQ(spawned(g, 1, handler).size(), g == k.group ? n : 0u) << hex(state) << " group " << g;
        }
    }
}

// A frame the sprite list cannot take leaves the whole frame to the game,
// before any pod is launched.
TEST_F(Relays, AHullThatCannotBeDrawnLeavesTheFrameToTheGame) {
    hm.poke_rom32(0x1C0000, 0);
    part(HULL);
    // Reads the part back and changes only its frame, so the unusable frame is the one difference
    // from a hull that draws normally.
    put_obj(hm, 4, 1, at(P).frame(0x1C0000));
    // Both pod bits are set, so there is a launch to be held back when the drawing is refused.
    hm.put8(RAM_HAND_BOSS.cmd1, 0x0C);
    new_frame();
    EXPECT_TRUE(declined_clean(tick(HULL, P)));
}

TEST_F(Relays, TheHullShowsTheHeadsColourIsDrawnAtItsOffsetAndJoinsNoList) {
    part(HULL);
    hm.put8(P + 53, 1);
    // Colour 6 is the point in the flash where the hit ends. The byte holds the head's 16
    // afterwards, since the head's colour is copied over once the hit is over.
    hm.put8(P + 29, 6);
    hm.put8(HEAD + 29, 16);
    new_frame();
    ASSERT_TRUE(tick(HULL, P).done());
    const GameObj o = at(P);
    EXPECT_EQ(o.colour(), 16);
    EXPECT_EQ(o.hit_by(), 0) << "the flash that follows colour 6 ends the hit";
    EXPECT_EQ(drawn(), (std::vector<SpriteDrawn>{{0x0900 + 40, ANCHOR_X + 10, ANCHOR_Y + 20, 0}}));
    // The hull is on neither collision list, whereas the claw appears on both and the spark part
    // among the targets.
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    EXPECT_EQ(o.handler(), HULL);

    // A fresh hit keeps showing it until the next frame.
    part(HULL);
    hm.put8(P + 53, 1);
    hm.put8(P + 29, 0);
    new_frame();
    ASSERT_TRUE(tick(HULL, P).done());
    EXPECT_EQ(at(P).hit_by(), 1);
}

TEST_F(Relays, EveryPartFreesItselfOnceTheHeadEndsItsParts) {
    end_parts();
    for (const uint32_t state : {HULL, CLAW, SPARK, GUN, HULL_JOINTED, HULL_TRIGGERED}) {
        part(state, CLAW_LIST);
        // With every command bit set, a part that acted before it looked at the head would launch
        // something or clear a bit. The byte still reading 0xFF shows that the check comes first.
        hm.put8(RAM_HAND_BOSS.cmd1, 0xFF);
        new_frame();
        ASSERT_TRUE(tick(state, P).done()) << hex(state);
        EXPECT_TRUE(obj_is_free(hm, 4, 1)) << hex(state);
        EXPECT_TRUE(drawn().empty()) << hex(state);
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0xFF) << hex(state);
    }
}

// ---- claw relay -----------------------------------------------------------------------------------

TEST_F(Relays, TheClawRestsOrPlaysItsListByCmd0Bits7And6) {
    // Bit 7 plays the list. Bit 6 alone resets offset and timer and shows the rest frame; together
    // with bit 7 it lets the list go past a hold, from 6 to 8. A hold or the end leaves the old
    // frame lf(40) standing, and only a step brings a new one. At the end both bits are cleared,
    // so 0xC5 becomes 0x05 and the other bits stay.
    struct Case {
        uint8_t cmd0;
        uint16_t offset, timer;
        uint8_t cmd0_after;
        uint32_t frame;
        uint16_t offset_after, timer_after;
        uint8_t coll_flags;
    } cases[] = {
        {0x40, 8, 1, 0x40, CLAW_REST_FRAME, 0, 0, 0x10},   // at rest
        {0x80, 0, 0, 0x80, lf(10), 0, 1, 0x00},            // a step: the bomb hits it any time
        {0xC0, 6, 0, 0xC0, lf(40), 8, 0, 0x10},            // a hold marker, passed with bit 6
        {0x80, 6, 0, 0x80, lf(40), 6, 0, 0x10},            // held
        {0xC5, 14, 0, 0x05, lf(40), 14, 0, 0x00},          // the end clears bits 7 and 6
    };
    for (const Case& k : cases) {
        part(CLAW, CLAW_LIST);
        hm.put16(P + 58, k.offset);
        hm.put16(P + 62, k.timer);
        // Stale bits that must be gone afterwards: the flags are written anew each frame, to 0x10
        // at rest and at a hold marker, to 0 on a step and at the end.
        hm.put8(P + 52, 0x0B);
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        new_frame();
        ASSERT_TRUE(tick(CLAW, P).done()) << hex(k.cmd0) << " at " << k.offset;
        const GameObj o = at(P);
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), k.cmd0_after) << hex(k.cmd0) << " at " << k.offset;
        EXPECT_EQ(o.frame(), k.frame) << hex(k.cmd0) << " at " << k.offset;
        EXPECT_EQ(hm.ram16(P + 58), k.offset_after) << hex(k.cmd0) << " at " << k.offset;
        EXPECT_EQ(o.anim_timer(), k.timer_after) << hex(k.cmd0) << " at " << k.offset;
        EXPECT_EQ(o.coll_flags(), k.coll_flags) << hex(k.cmd0) << " at " << k.offset;
        EXPECT_EQ(drawn().size(), 1u);
        EXPECT_EQ(o.handler(), CLAW);
    }
}

TEST_F(Relays, TheClawJoinsTheListsWhileTheBossCanBeHitAndBudsADroneOnCmd1Bit0) {
    part(CLAW, CLAW_LIST);
    hm.put8(P + 53, 1);  // hit: the flash keeps the hit past the frame
    hm.put8(RAM_HAND_BOSS.cmd1, 0x81);
    new_frame();
    ASSERT_TRUE(tick(CLAW, P).done());
    EXPECT_EQ(at(P).hit_by(), 1) << "only the byte +52 is cleared";
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{P});
    // Only bit 0 is used up by the drone. Bit 7 stays.
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd1), 0x80);
    const std::vector<uint32_t> buds = spawned(2, 3, HULL_DRONE);
    EXPECT_EQ(params(buds), std::vector<uint32_t>{0x14F80000});
    EXPECT_EQ(at(buds.at(0)).parent(), P);
    EXPECT_EQ(at(P).colour(), 16) << "the head's colour";

    // Two flashes in turn, colours 0x40 and 0x42 and then 6 and 8: a hit ends
    // at 0x40 in the first and is passed on through 6 by the first.
    for (const auto& [colour, hit_after] : {std::pair{uint8_t(0x40), uint8_t(0)}, std::pair{uint8_t(6), uint8_t(1)}}) {
        part(CLAW, CLAW_LIST);
        hm.put8(P + 53, 1);
        hm.put8(P + 29, colour);
        new_frame();
        ASSERT_TRUE(tick(CLAW, P).done());
        EXPECT_EQ(at(P).hit_by(), hit_after) << int(colour);
    }

    // Under this mark the claw still runs but no longer enters itself as a target.
    block().no_hit(0xFF).write(hm);
    part(CLAW, CLAW_LIST);
    new_frame();
    ASSERT_TRUE(tick(CLAW, P).done());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    // The one drone is the one from the first tick, as the pool was not emptied in between. Bit 0
    // has been clear since then, so the later ticks add none.
    EXPECT_EQ(spawned(2, 3, HULL_DRONE).size(), 1u);
}

// ---- spark relay and the hit-spark hand-over ------------------------------------------------------

TEST_F(Relays, TheSparkRelayAnimatesJoinsAndDrawsAtItsOffset) {
    part(SPARK);
    new_frame();
    ASSERT_TRUE(tick(SPARK, P).done());
    const GameObj o = at(P);
    // The part's own animation replaces the lf(40) that part() gave it.
    EXPECT_EQ(o.frame(), lf(0));
    EXPECT_EQ(o.anim_timer(), 1);
    EXPECT_EQ(o.colour(), 16);
    EXPECT_EQ(drawn(), (std::vector<SpriteDrawn>{{0x0900, ANCHOR_X + 10, ANCHOR_Y + 20, 0}}));
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{P});
    EXPECT_EQ(o.handler(), SPARK);
}

TEST_F(Relays, AHitThatCallsForASparkWithASlotFreeLeavesTheFrameToTheGame) {
    for (const uint32_t state : {SPARK, GUN}) {
        part(state);
        hit(0x10000, 0, 1);
        // Slots 0 and 1 are marked busy and others are left open, so a spark could still be
        // placed. That is the case these two states do not handle themselves.
        block().spark_frame(40).spark_slot(0, 0x80000000).spark_slot(1, 0x80000000).write(hm);
        // These are the gun's three volley bits. They are set so that the decline has to come
        // before any firing, or the game would find the frame half done.
        hm.put8(RAM_HAND_BOSS.cmd1, 0x38);
        hm.put16(RAM_GAME_FRAME, 24 * 5);
        new_frame();
        EXPECT_TRUE(declined_clean(tick(state, P))) << hex(state);
    }
}

TEST_F(Relays, AHitWithoutASparkIsPassedToTheHeadAndEnded) {
    struct Case {
        // Three ways in which a hit brings no spark. Only the third raises the count, from 1 to 2:
        // the last hit was on this same part, one frame earlier (49 against 50). With flag 0x02
        // the count stays at 5.
        const char* why;
        uint8_t flags;
        uint16_t last_frame;
        uint32_t last_obj;
        uint16_t count, count_after;
        bool all_busy;
    } cases[] = {
        {"all eight slots busy", 0, 10, 0, 0, 0, true},
        {"takes no damage", 0x02, 10, 0, 5, 5, false},
        {"the same object again", 0, 49, P, 1, 2, false},
    };
    for (const Case& k : cases) {
        part(SPARK);
        hm.put8(P + 52, k.flags);
        hm.put8(P + 53, 0x04);
        // Part and head carry different bits, so the expected 0x05 shows that the hit is merged
        // into the head's byte. A plain copy would leave 0x04 and lose the head's own hit.
        hm.put8(HEAD + 53, 0x01);
        hm.put16(RAM_GAME_FRAME, 50);
        HandBossBlock b = block();
        b.spark_frame(k.last_frame).spark_obj(k.last_obj).spark_count(k.count);
        // Slot 0 is busy in all cases, which makes slot 1 the first one open. If a spark were made
        // after all, it would show there.
        for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, k.all_busy || i == 0 ? 0x80000000 : 0);
        b.write(hm);
        new_frame();
        ASSERT_TRUE(tick(SPARK, P).done()) << k.why;
        EXPECT_EQ(hm.ram8(P + 53), 0) << k.why;
        EXPECT_EQ(hm.ram8(HEAD + 53), 0x05) << k.why;
        EXPECT_EQ(block().spark_count(), k.count_after) << k.why;
        EXPECT_EQ(block().spark_slot(1), k.all_busy ? 0x80000000u : 0u) << k.why;
        EXPECT_EQ(drawn().size(), 1u) << k.why;
    }
}

// ---- gun part -------------------------------------------------------------------------------------

TEST_F(Relays, TheGunFiresItsVolleysOnCmd1BitsAtRankScaledIntervalsWithoutClearingThem) {
    struct Case {
        // The high byte is cmd0 and the low byte cmd1, so 0x2000 sets bit 5 in the byte the gun
        // does not fire from. A volley goes off when the game frame is a multiple of its interval.
        // At rank 128 the intervals are 12, 60 and 14, and 420 is 35 * 12, 7 * 60 and 30 * 14, so
        // all three fire together. For the spread the interval shrinks with rank, to 3 at 300 and
        // 0 at 370, where it fires on every frame.
        uint16_t cmd_word;
        int16_t rank;
        uint16_t frame;
        size_t spread, pair, missiles;
    } cases[] = {
        {0x0020, 128, 24, 1, 0, 0},   // every 12 frames
        {0x0020, 128, 30, 0, 0, 0},
        {0x0020, 128, 36, 1, 0, 0},   // not every 24
        {0x0020, 370, 31, 1, 0, 0},   // interval 0: every frame
        {0x0020, 300, 31, 0, 0, 0},   // every 3 frames
        {0x0020, 300, 33, 1, 0, 0},
        {0x2000, 128, 24, 0, 0, 0},   // cmd0's bit 5 is not the one
        {0x0010, 128, 120, 0, 2, 0},  // every 60 frames
        {0x0010, 128, 90, 0, 0, 0},
        {0x0010, 128, 60, 0, 2, 0},   // not every 120
        {0x0008, 128, 28, 0, 0, 2},   // every 14 frames
        {0x0008, 128, 21, 0, 0, 0},
        {0x0008, 128, 14, 0, 0, 2},   // not every 28
        {0x0038, 128, 420, 1, 2, 2},
        {0x0007, 128, 420, 0, 0, 0},  // no other bit of cmd1 fires
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        head(0x12601C);
        part(GUN);
        hm.put16(RAM_HAND_BOSS.cmd0, k.cmd_word);
        hm.put16(RAM_RANK_WORD, uint16_t(k.rank));
        hm.put16(RAM_GAME_FRAME, k.frame);
        new_frame();
        ASSERT_TRUE(tick(GUN, P).done());
        const std::string what = hex(k.cmd_word) + " rank " + std::to_string(k.rank) + " frame " + std::to_string(k.frame);
        // The hull and claw clear the bits they answer, but the gun must not. Its bits mean "keep
        // firing", and the interval alone spaces the volleys.
        EXPECT_EQ(hm.ram16(RAM_HAND_BOSS.cmd0), k.cmd_word) << what;
        const std::vector<uint32_t> spread = spawned(2, 10, PROJ_STATE_SLOW), pair = spawned(2, 10, EMIT_STATE_START8);
        const std::vector<uint32_t> missiles = spawned(2, 10, HOMING_STATE_MISSILE);
        EXPECT_EQ(spread.size(), k.spread) << what;
        EXPECT_EQ(pair.size(), k.pair) << what;
        EXPECT_EQ(missiles.size(), k.missiles) << what;
        if (k.spread) {
            EXPECT_EQ(params(spread), std::vector<uint32_t>{0x000CCD04});
        }
        if (k.pair) {
            EXPECT_EQ(params(pair), (std::vector<uint32_t>{0x000CDDB0, 0x000CDDB0}));
            // 0xFFEC is -20 as a signed word. The timer counts upwards, so it has 20 extra frames
            // to climb before the step's usual length begins. Without a pair it simply stands at
            // 1.
            EXPECT_EQ(at(P).anim_timer(), 0xFFEC) << "the step shows 20 frames longer";
        } else {
            EXPECT_EQ(at(P).anim_timer(), 1) << what;
        }
        if (k.missiles) {
            EXPECT_EQ(params(missiles), (std::vector<uint32_t>{0x0F28D800, 0x002EE800}));
        }
        for (const uint32_t s : spread) EXPECT_EQ(at(s).parent(), P);
        // Firing does not change the picture: the part is drawn exactly once at its offset in
        // every case, volley or not.
        EXPECT_EQ(drawn(), (std::vector<SpriteDrawn>{{0x0902, ANCHOR_X + 10, ANCHOR_Y + 20, 0}})) << what;
    }
}

TEST_F(Relays, TheVolleysGoToTheirOwnGroupRanges) {
    hm.put16(RAM_HAND_BOSS.cmd0, 0x0038);
    hm.put16(RAM_GAME_FRAME, 420);
    // Fills groups 2 to 6, the whole range of the pair and the missiles, so only the spread still
    // finds room.
    fill_groups(2, 5);
    part(GUN);
    ASSERT_TRUE(tick(GUN, P).done());
    EXPECT_EQ(spawned(7, 5, PROJ_STATE_SLOW).size(), 1u) << "groups 2 to 10";
    EXPECT_TRUE(spawned(7, 5, EMIT_STATE_START8).empty()) << "groups 2 to 6";
    EXPECT_TRUE(spawned(7, 5, HOMING_STATE_MISSILE).empty());

    // With groups 2 to 5 full every shot of the pair and both missiles reach group 6.
    pool_all_free(hm);
    // Clears what the first half left in the record heads, so the counts below see only the shots
    // of the second tick.
    for (uint32_t g = 2; g <= 7; g++)
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(g, s), 0);
    head(0x12601C);
    // Now group 6 is the only one left open inside the shorter range. The counts show that it is
    // tried, so the range includes its last group.
    fill_groups(2, 4);
    part(GUN);
    ASSERT_TRUE(tick(GUN, P).done());
    EXPECT_EQ(spawned(6, 1, EMIT_STATE_START8).size(), 2u);
    EXPECT_EQ(params(spawned(6, 1, HOMING_STATE_MISSILE)), (std::vector<uint32_t>{0x0F28D800, 0x002EE800}));
}

// ---- jointed part ---------------------------------------------------------------------------------

TEST_F(Relays, TheJointedPartMovesAlongItsJointTableWhileCmd1Bit2IsSet) {
    struct Case {
        // A step stores its joint number, but markers store none: at the hold (offset 12) joint 2
        // stays and the flag becomes 0xFF, and at the end (offset 18) joint 3 stays while flag and
        // offset return to 0. Idle shows joint 0 without touching the offset. In the last case the
        // flag alone keeps the list running, and offset 6 names joint 2.
        uint8_t cmd1, hold;
        uint16_t offset;
        uint32_t index_before;
        uint32_t index;  // the joint it stands at, kept in +16
        uint8_t hold_after;
        uint16_t offset_after;
        uint8_t cmd0 = 0;
    } cases[] = {
        {0x04, 0, 0, 7, 1, 0, 0},       // the first step names joint 1
        {0x00, 0, 6, 2, 0, 0, 6},       // idle: joint 0
        {0xFB, 0, 6, 2, 0, 0, 6},       // every other cmd1 bit: idle
        {0x00, 0, 6, 2, 0, 0, 6, 0x04}, // bit 2 of cmd0 is not the one
        {0x04, 0, 12, 2, 2, 0xFF, 12},  // at the hold marker
        {0x04, 0xFF, 18, 3, 3, 0, 0},   // the end starts the list over
        {0x00, 0xFF, 6, 1, 2, 0xFF, 6}, // held by the flag with the bit clear: the list goes on
    };
    for (const Case& k : cases) {
        part(HULL_JOINTED, JOINT_LIST);
        hm.put32(P + 16, k.index_before);
        hm.put8(P + 52, k.hold);
        hm.put8(P + 53, 0x77);  // beside the hold byte, not read with it
        hm.put16(P + 58, k.offset);
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        hm.put8(RAM_HAND_BOSS.cmd1, k.cmd1);
        new_frame();
        ASSERT_TRUE(tick(HULL_JOINTED, P).done()) << hex(k.cmd1) << " at " << k.offset;
        const GameObj o = at(P);
        // For this part +16 holds a joint number and not a frame address. The picture comes from
        // the joint table, so joint 1 is drawn as 0x0900 + 21 at (11, -6) from the anchor.
        EXPECT_EQ(o.frame(), k.index) << hex(k.cmd1) << " at " << k.offset;
        EXPECT_EQ(o.get<int16_t>(80), 10 + int(k.index));
        EXPECT_EQ(o.get<int16_t>(82), -5 - int(k.index));
        EXPECT_EQ(drawn(), (std::vector<SpriteDrawn>{{uint16_t(0x0900 + 20 + k.index), ANCHOR_X + 10 + int(k.index),
                                                      ANCHOR_Y - 5 - int(k.index), 0}}));
        // Byte +52 serves the jointed part as its hold flag, which is why the collision flags
        // accessor returns it here.
        EXPECT_EQ(o.coll_flags(), k.hold_after);
        EXPECT_EQ(hm.ram16(P + 58), k.offset_after);
        EXPECT_EQ(o.colour(), 16);
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(o.handler(), HULL_JOINTED);
    }
}

TEST_F(Relays, TheJointedPartLeavesAHoldMarkerToTheGameOnceCmd1Bit2IsCleared) {
    part(HULL_JOINTED, JOINT_LIST);
    // With the flag set the list keeps running although bit 2 is clear, and so it reaches the
    // marker at offset 12. With bit 2 set the same marker is handled, as in the cases above.
    hm.put8(P + 52, 0xFF);
    hm.put16(P + 58, 12);
    hm.put8(RAM_HAND_BOSS.cmd1, 0xFB);
    EXPECT_TRUE(declined_clean(tick(HULL_JOINTED, P)));
}

// ---- triggered attack part ------------------------------------------------------------------------

TEST_F(Relays, TheTriggeredPartTakesAnAttackFromCmd1AndPlaysItWhileCmd0HoldsTheSameBit) {
    struct Case {
        // When several bits are set the highest wins: 0x38 in cmd1 takes bit 5, 0x18 bit 4, and
        // 0x08 leaves bit 3. The part then remembers 18, 19 or 20 for these and plays on while
        // cmd0 has the matching bit, which the high byte supplies here.
        uint16_t cmd_word;
        uint8_t follow;
        uint32_t attack, list, frame;
    } cases[] = {
        {0x2038, 18, 0x1276BE, TRIGGER_LIST_A, lf(30)},  // bit 5 first
        {0x1018, 19, 0x127724, TRIGGER_LIST_B, lf(31)},
        {0x0808, 20, 0x1277CC, TRIGGER_LIST_C, lf(32)},
    };
    for (const Case& k : cases) {
        // Starts with list C, so that the first two attacks have to replace the list.
        part(HULL_TRIGGERED, TRIGGER_LIST_C);
        // 0xFF is the idle mark. Only from there is a new attack accepted.
        hm.put8(P + 53, 0xFF);
        hm.put16(P + 32, 0x1234);
        hm.put16(P + 6, 0x55);
        hm.put16(RAM_HAND_BOSS.cmd0, k.cmd_word);
        new_frame();
        ASSERT_TRUE(tick(HULL_TRIGGERED, P).done()) << hex(k.cmd_word);
        const GameObj o = at(P);
        EXPECT_EQ(o.hit_by(), k.follow);
        EXPECT_EQ(o.hit_partner(), k.attack);
        EXPECT_EQ(o.param(), k.list);
        EXPECT_EQ(o.frame(), k.frame);
        const bool last = k.follow == 20;
        EXPECT_EQ(o.angle(), last ? 0 : 0x1234) << "only the third attack clears +32 and +6";
        EXPECT_EQ(o.timer(), last ? 0 : 0x55);
        EXPECT_EQ(drawn().size(), 1u);
        EXPECT_EQ(o.colour(), 16);
        EXPECT_EQ(o.handler(), HULL_TRIGGERED);
    }
}

TEST_F(Relays, TheTriggeredPartIdlesUntilItsHoldBitIsSet) {
    // Triggered by cmd1 bit 5 without cmd0 bit 5: back to idle at once.
    part(HULL_TRIGGERED, TRIGGER_LIST_C);
    hm.put8(P + 53, 0xFF);
    // As a word this is cmd0 = 0 and cmd1 = 0x20: the trigger is there and its hold bit is not.
    // The attack's list is stored all the same, and the part is still drawn, with the blank frame.
    hm.put16(RAM_HAND_BOSS.cmd0, 0x0020);
    new_frame();
    ASSERT_TRUE(tick(HULL_TRIGGERED, P).done());
    EXPECT_EQ(at(P).hit_by(), 0xFF);
    EXPECT_EQ(at(P).param(), TRIGGER_LIST_A);
    EXPECT_EQ(at(P).frame(), ROM_FRAME_BLANK);
    EXPECT_EQ(drawn(), (std::vector<SpriteDrawn>{{0x0803, ANCHOR_X + 10, ANCHOR_Y + 20, 0}}));

    // Idle, it follows cmd1 bit 0 with the list it has.
    part(HULL_TRIGGERED, TRIGGER_LIST_B);
    hm.put8(P + 53, 0xFF);
    hm.put16(RAM_HAND_BOSS.cmd0, 0x0001);
    new_frame();
    ASSERT_TRUE(tick(HULL_TRIGGERED, P).done());
    EXPECT_EQ(at(P).frame(), lf(31));
    EXPECT_EQ(at(P).param(), TRIGGER_LIST_B);

    // While it follows a bit it takes no new attack.
    part(HULL_TRIGGERED, TRIGGER_LIST_B);
    hm.put8(P + 53, 19);
    // cmd0 has bit 4, the one that 19 follows, and cmd1 asks for the attack of bit 5. If the
    // request were taken, the follow number would turn to 18 and the list to A.
    hm.put16(RAM_HAND_BOSS.cmd0, 0x1020);
    new_frame();
    ASSERT_TRUE(tick(HULL_TRIGGERED, P).done());
    EXPECT_EQ(at(P).hit_by(), 19);
    EXPECT_EQ(at(P).param(), TRIGGER_LIST_B);
    EXPECT_EQ(at(P).frame(), lf(31));

    // While held at a list's end it takes no new attack and starts the list over.
    part(HULL_TRIGGERED, TRIGGER_LIST_C);
    // The hold flag blocks the trigger even though the next byte says idle. The list first has to
    // reach its end, at offset 6 in list C, which clears the flag, the offset and the timer.
    hm.put8(P + 52, 0xFF);
    hm.put8(P + 53, 0xFF);
    hm.put16(P + 58, 6);
    hm.put16(P + 62, 3);
    hm.put16(RAM_HAND_BOSS.cmd0, 0x0020);
    new_frame();
    ASSERT_TRUE(tick(HULL_TRIGGERED, P).done());
    EXPECT_EQ(at(P).param(), TRIGGER_LIST_C);
    EXPECT_EQ(at(P).coll_flags(), 0);
    EXPECT_EQ(hm.ram16(P + 58), 0);
    EXPECT_EQ(at(P).anim_timer(), 0);
}

TEST_F(Relays, TheTriggeredPartLeavesEveryHoldMarkerToTheGame) {
    for (const uint8_t hold : {uint8_t(0), uint8_t(0xFF)}) {
        part(HULL_TRIGGERED, TRIGGER_LIST_A);
        hm.put8(P + 52, hold);
        // 18 follows bit 5 of cmd0, which 0x2000 sets, so list A is really being played when it
        // meets its hold at offset 6. The outcome is the same with the hold flag clear or set.
        hm.put8(P + 53, 18);
        hm.put16(P + 58, 6);
        hm.put16(RAM_HAND_BOSS.cmd0, 0x2000);
        EXPECT_TRUE(declined_clean(tick(HULL_TRIGGERED, P))) << int(hold);
    }
}

}  // namespace
