// The body of the boss 0x12CB72 through its rows: the boss object, the
// members' start, motion, projection, depth order, damage, hit sparks and
// ending, the stretched neck, and the drawer.
#include <vector>

#include "game/bosses/hand_coded_2/obj_12CB72.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// The tests build objects by hand in emulated RAM, run one object's row for one frame with tick(),
// and compare the fields, links, collision lists and sprites it leaves. The objects depend on one
// another through shared state: the boss object holds the colour, hit marks and next index,
// members hang on it in a chain and in a second, depth-sorted list, and a common block holds hit
// points, mode bits and spark slots. A follower is placed from its predecessor and the drawer
// walks the depth list, so most tests lay a whole body first and then tick a single part of it.
// Where a row cannot handle its input, the tests expect it to decline without having written
// anything.
constexpr uint32_t BOSS_WAIT = 0x12EA9E, BOSS_MAIN = 0x12EAD4;
constexpr uint32_t MEMBER_START = 0x12EB0E, DRAWER_START = 0x12EDA8;
constexpr uint32_t OPEN_FRAME = 0x030C74, NECK_FRAME = 0x0316CC;

// A full turn is 256 table steps, so the cosine is the sine 64 steps on. The mask wraps the sum:
// heading 200 reads entry 264 - 256 = 8. Entries peak at 16384, a quarter of a 16.16 unit, so a
// factor of 4 moves a point one whole unit.
int32_t cosine(uint32_t h) { return sin_entry((h + 64) & 0xFF); }
int32_t sine(uint32_t h) { return sin_entry(h & 0xFF); }

// Shared base of the body tests. The spark and neck fixtures derive from it, so the odd frame
// number set here holds for them too until a test writes its own.
class Boss12CB72Body : public B12CB72Test {
protected:
    Boss12CB72Body() { hm.put16(RAM_GAME_FRAME, 1); }  // no rank-timed fire on odd frames at rank 0's long intervals
    // Reads a fresh copy of member i from RAM at every call, so a value taken before a tick does
    // not follow the change.
    GameObj m(uint32_t i) const { return obj(member(i)); }
};

// ---- boss object -----------------------------------------------------------------------------------

TEST_F(Boss12CB72Body, TheBossObjectHeadsBothListsAndSpawnsEightMembersAndTheDrawer) {
    // The boss object sits in slot 1 of group 3, which is why the members are expected from slot 2
    // on and the drawer in slot 10.
    put_obj(hm, 3, 1, GameObj{}.handler(B12CB72_START_BOSS_OBJECT).parent(START));
    // The links and the index start out dirty, so the zeros expected below can only come from the
    // start row's own clearing.
    for (uint32_t f : {M_PREV, M_NEXT, M_DRAW_PREV, M_DRAW_NEXT}) hm.put32(BOSS + f, 0x40F000);
    hm.put16(BOSS + M_INDEX, 7);
    ASSERT_TRUE(tick(BOSS).done());
    EXPECT_EQ(hm.ram32(B12CB72_BOSS_OBJ), BOSS);
    for (uint32_t f : {M_PREV, M_NEXT, M_DRAW_PREV, M_DRAW_NEXT}) EXPECT_EQ(hm.ram32(BOSS + f), 0u) << f;
    EXPECT_EQ(hm.ram16(BOSS + M_INDEX), 0);
    // A depth of -1 lies below the 0 to 4000 range that members are clamped to.
    EXPECT_EQ(s32(BOSS + M_Z3), -1);
    std::vector<uint32_t> want;
    // The argument of each member is the address of its record, and records are 8 bytes apart:
    // 0x131DE6, 0x131DEE and so on up to 0x131E1E for the eighth. The list also fixes the order of
    // spawning, which decides the order of the chain.
    for (uint32_t n = 0; n < 8; n++) want.push_back(0x131DE6 + 8 * n);
    EXPECT_EQ(args_of(3, 2, MEMBER_START), want);
    EXPECT_EQ(args_of(3, 2, DRAWER_START), std::vector<uint32_t>{0});
    EXPECT_EQ(obj(obj_addr(3, 10)).handler(), DRAWER_START) << "spawned after the members";
    EXPECT_EQ(obj(obj_addr(3, 2)).parent(), BOSS);
    EXPECT_EQ(obj(BOSS).timer(), 4);
    EXPECT_EQ(obj(BOSS).handler(), BOSS_WAIT);

    // The same start is run again from an emptied pool, this time with no room left in group 3.
    // The expected arguments and their order do not change, just the group.
    pool_all_free(hm);
    put_obj(hm, 3, 1, GameObj{}.handler(B12CB72_START_BOSS_OBJECT).parent(START));
    fill_groups(3, 1);
    ASSERT_TRUE(tick(BOSS).done());
    EXPECT_EQ(args_of(4, 1, MEMBER_START), want) << "with group 3 full the body goes on to group 4";
    EXPECT_EQ(args_of(4, 1, DRAWER_START), std::vector<uint32_t>{0});
}

TEST_F(Boss12CB72Body, AfterItsWaitTheBossObjectSpawnsTheArmHookInGroupFour) {
    // The collision byte, hit mark and colours are set to values other than zero, so the test can
    // tell on which of the two frames they are cleared.
    put_obj(hm, 3, 1, GameObj{}.handler(BOSS_WAIT).timer(2).coll_flags(0x12).hit_by(3).colour(5).base_colour(6));
    ASSERT_TRUE(tick(BOSS).done());
    EXPECT_TRUE(live(4, 1, 0x12EF24).empty()) << "a wait of 2 fires on its second frame";
    EXPECT_EQ(obj(BOSS).handler(), BOSS_WAIT);
    EXPECT_EQ(obj(BOSS).timer(), 1);
    // Still set after the first frame: the clearing belongs to the frame that ends the wait,
    // together with the spawn and the change of handler.
    EXPECT_EQ(obj(BOSS).coll_flags(), 0x12);
    ASSERT_TRUE(tick(BOSS).done());
    EXPECT_EQ(args_of(4, 1, 0x12EF24), std::vector<uint32_t>{0});
    EXPECT_EQ(obj(obj_addr(4, 0)).parent(), BOSS);
    const GameObj b = obj(BOSS);
    EXPECT_EQ(b.coll_flags(), 0);
    EXPECT_EQ(b.hit_by(), 0);
    EXPECT_EQ(b.colour(), 0);
    EXPECT_EQ(b.base_colour(), 0);
    EXPECT_EQ(b.handler(), BOSS_MAIN);
}

TEST_F(Boss12CB72Body, TheBossObjectPublishesTheLeadsScreenPositionFlashesOnHitsAndGoesWithTheDyingOrLeftBit) {
    body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
    // Both coordinates carry a fraction in the low word, and y is negative, to show that the full
    // 32 bits are published and not just the pixel part.
    hm.put32(member(0) + 20, 0x00871234);
    hm.put32(member(0) + 24, 0xFFF0ABCD);
    // A different x on the second member, so the anchor can match only if it was read from the
    // lead.
    hm.put32(member(1) + 20, 0x00100000);
    put_obj(hm, 3, 1, GameObj{}.handler(BOSS_MAIN).hit_by(1).colour(0).base_colour(9));
    // The row reaches the lead through the boss object's chain link, so the link is set after
    // put_obj has laid out the boss object.
    hm.put32(BOSS + M_NEXT, member(0));
    RowResult r = tick(BOSS);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(block().anchor_x(), 0x00871234);
    EXPECT_EQ(block().anchor_y(), int32_t(0xFFF0ABCD));
    EXPECT_EQ(obj(BOSS).colour(), 16);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_HIT});
    // With no new mark, the frame after the flash falls back to the base colour 9 and makes no
    // sound. The mark of 1 was used up by the first frame.
    r = tick(BOSS);
    EXPECT_EQ(obj(BOSS).colour(), 9);
    EXPECT_TRUE(played(r).empty());
    EXPECT_EQ(obj(BOSS).handler(), BOSS_MAIN);
    // A hit while the flash shows: the base colour, the mark kept for the next frame.
    hm.put8(BOSS + 53, 2);
    // Offset 29 is the colour and 53 the hit mark. With colour 16 already showing, the mark 2 has
    // to wait one frame, so steady hits give a flash on every second frame: 16, 9, 16.
    hm.put8(BOSS + 29, 16);
    r = tick(BOSS);
    EXPECT_EQ(obj(BOSS).colour(), 9);
    EXPECT_EQ(obj(BOSS).hit_by(), 2);
    EXPECT_TRUE(played(r).empty());
    r = tick(BOSS);
    EXPECT_EQ(obj(BOSS).colour(), 16);
    EXPECT_EQ(obj(BOSS).hit_by(), 0);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_HIT});

    for (uint8_t bit : {DYING, LEFT}) {
        // The first pass frees the slot, so it is marked as taken again before the second mode bit
        // is tried.
        obj_set_free(hm, 3, 1, false);
        // The anchor of 5 is a marker. It must survive the tick, which shows that the row leaves
        // before it publishes the lead's position.
        block().mode(bit).anchor_x(5).write(hm);
        ASSERT_TRUE(tick(BOSS).done());
        EXPECT_TRUE(obj_is_free(hm, 3, 1));
        EXPECT_EQ(block().anchor_x(), 5);
    }
}

// ---- member start ------------------------------------------------------------------------------------

TEST_F(Boss12CB72Body, AMemberStartsFromItsRecordTakesTheNextIndexAndJoinsTheEndOfTheChain) {
    // One member already stands in the chain, so the new one has to walk past the boss object to
    // find the end.
    body({Member{.kind = B12CB72_KIND_LEAD}});
    // The chain ends at member 0 here: the drawer is not linked yet.
    hm.put32(member(0) + M_NEXT, 0);
    hm.put32(member(0) + M_DRAW_NEXT, 0x40F000);
    hm.put16(BOSS + M_INDEX, 5);
    // The second record is filled in: a longword with the frame set's address, then a longword
    // with the member's kind.
    hm.poke_rom32(0x131DEE, FRAME_SET);
    hm.poke_rom32(0x131DF2, B12CB72_KIND_TURRETS);
    hm.put16(B12CB72_CHAIN_HEADING, 0x9A00);
    const uint32_t n = put_obj(hm, 3, 9, GameObj{}.handler(MEMBER_START).param(0x131DEE).parent(BOSS));
    // The fields the start row must clear are filled with junk first: the words at 28 and 30, the
    // damage longword at 36, the collision word at 52, the arm byte and the draw link.
    hm.put32(n + 28, 0xFFFFFFFF);
    hm.put32(n + 36, 0x1234);
    hm.put32(n + 52, 0xFFFF0000);
    hm.put8(n + M_ARM, 0xFF);
    hm.put32(n + M_DRAW_NEXT, 0x40F100);
    ASSERT_TRUE(tick(n).done());
    const GameObj o = obj(n);
    EXPECT_EQ(hm.ram32(n + M_KIND), B12CB72_KIND_TURRETS);
    EXPECT_EQ(s16(n + M_SPACING), SPACING);
    // The pointer kept is two bytes past the one in the record, so later frame lookups must not
    // add that offset again.
    EXPECT_EQ(hm.ram32(n + M_FRAMES), FRAME_SET + 2);
    // The member takes the boss object's counter as it stands, 5, and leaves 6 for the next one.
    // Indexes therefore follow the order in which members start, and the depth order relies on
    // them to break ties.
    EXPECT_EQ(s16(n + M_INDEX), 5);
    EXPECT_EQ(hm.ram16(BOSS + M_INDEX), 6);
    EXPECT_EQ(hm.ram32(n + M_PREV), member(0));
    EXPECT_EQ(hm.ram32(member(0) + M_NEXT), n);
    EXPECT_EQ(hm.ram32(n + M_NEXT), 0u);
    EXPECT_EQ(hm.ram32(n + M_DRAW_PREV), member(0));
    EXPECT_EQ(hm.ram32(member(0) + M_DRAW_NEXT), n) << "behind the chain's last, whatever followed it";
    EXPECT_EQ(hm.ram32(n + M_DRAW_NEXT), 0u);
    EXPECT_EQ(hm.ram16(n + 52), 0);
    EXPECT_EQ(hm.ram16(n + 30), 0);
    EXPECT_EQ(hm.ram16(n + 28), 0);
    EXPECT_EQ(o.attack(), 0x10000);
    EXPECT_EQ(o.hp(), 0);
    // The member begins with the chain's current heading, so the first frame does not have to turn
    // it from zero.
    EXPECT_EQ(o.angle(), 0x9A00);
    EXPECT_EQ(hm.ram8(n + M_ARM), 0);
    EXPECT_EQ(o.frame(), ROM_FRAME_BLANK);
    EXPECT_EQ(o.handler(), MEMBER);
}

TEST_F(Boss12CB72Body, AChainThatDoesNotEndMakesTheMemberStartAndTheDrawerStartDecline) {
    body({Member{.kind = B12CB72_KIND_LEAD}, Member{}});
    // Member 1 links back to member 0, so a walk to the end of the chain would not finish. Both
    // start rows have to notice this before they link or number themselves.
    hm.put32(member(1) + M_NEXT, member(0));  // a loop
    hm.poke_rom32(0x131DE6, FRAME_SET);
    for (uint32_t state : {MEMBER_START, DRAWER_START}) {
        const uint32_t n = put_obj(hm, 3, 9, GameObj{}.handler(state).param(0x131DE6).parent(BOSS));
        EXPECT_TRUE(declined_clean(tick(n))) << hex(state);
    }
}

// ---- member: motion ----------------------------------------------------------------------------------

TEST_F(Boss12CB72Body, TheLeadMovesAlongTheChainHeadingAtTheChainSpeed) {
    body({Member{.kind = B12CB72_KIND_LEAD, .x3 = fix(80), .y3 = fix(7), .z3 = fix(300)}});
    // The high byte, 0x10, picks the table entry, while the low byte 0x80 does not affect the
    // movement but is kept in the stored angle.
    hm.put16(B12CB72_CHAIN_HEADING, 0x1080);
    // A negative speed backs the lead away from its heading: each frame takes off 3 times the
    // table entry, at most 3 x 16384, or 0.75 units along an axis.
    hm.put16(B12CB72_CHAIN_SPEED, uint16_t(-3));
    hm.put8(member(0) + 52, 0x41);
    hm.put8(member(0) + 53, 1);
    // The boss object's colour byte differs from the bytes at 79 in both objects, so 0x2A in the
    // member can have come from one place.
    hm.put8(BOSS + 29, 0x2A);
    hm.put8(BOSS + 79, 0x15);
    hm.put8(member(0) + 79, 0x33);
    ASSERT_TRUE(tick(member(0)).done());
    EXPECT_EQ(m(0).colour(), 0x2A) << "the boss object's colour";
    EXPECT_EQ(m(0).angle(), 0x1080);
    EXPECT_EQ(m(0).speed(), -3);
    EXPECT_EQ(s32(member(0) + M_X3), fix(80) - 3 * cosine(0x10));
    EXPECT_EQ(s32(member(0) + M_Y3), fix(7));
    EXPECT_EQ(s32(member(0) + M_Z3), fix(300) - 3 * sine(0x10));
    // The member's collision bits are added to what was there: 0x41 | 0x1A = 0x5B.
    EXPECT_EQ(m(0).coll_flags(), 0x5B);
    EXPECT_EQ(m(0).hit_by(), 0) << "cleared before the relay";
    EXPECT_EQ(obj(BOSS).hit_by(), 0);
    EXPECT_EQ(m(0).handler(), MEMBER);
}

TEST_F(Boss12CB72Body, AFollowerTurnsPartOfTheWayTowardItsPredecessorAndStandsItsSpacingBehindIt) {
    // The new angle is own + ((predecessor + curl - own) >> follow), with an arithmetic shift. For
    // own 0x3000 and follow 1 the difference is 0x2100 - 0x3000 = -0xF00, halved to -0x780, which
    // gives 0x2880. A larger follow makes the chain lag more.
    struct Case {
        uint16_t own, follow;
        uint16_t after;
    } cases[] = {
        {0x1000, 0, 0x2100},   // the whole of 0x2000 + curl 0x100 - 0x1000
        {0x1000, 2, 0x1440},
        {0x1000, 66, 0x1440},  // the shift is taken modulo 64
        {0x1000, 16, 0x1000},  // a positive difference shifted away
        {0x3000, 16, 0x2FFF},  // a negative one leaves -1
        {0x3000, 63, 0x2FFF},
        {0x3000, 1, 0x2880},
    };
    // The four kinds differ in their attacks but must share this motion exactly, so every case
    // runs for each of them.
    for (const uint32_t kind : {B12CB72_KIND_GUNNER, B12CB72_KIND_TURRETS, B12CB72_KIND_DROPPER, B12CB72_KIND_VOLLEY}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << hex(kind) << ": " << hex(k.own) << " >> " << k.follow);
            // The odd low bits in y and z show that the predecessor's position is carried over at
            // full 32-bit precision, not cut to whole units.
            body({Member{.kind = B12CB72_KIND_LEAD, .x3 = fix(50), .y3 = fix(-20) + 3, .z3 = fix(400) + 5, .angle = 0x2000},
                  Member{.kind = kind, .x3 = fix(9), .z3 = fix(9), .angle = k.own}});
            hm.put16(B12CB72_CHAIN_CURL, 0x0100);
            hm.put16(B12CB72_CHAIN_FOLLOW, k.follow);
            hm.put16(B12CB72_CHAIN_HEADING, 0x2000);
            ASSERT_TRUE(tick(member(1)).done());
            EXPECT_EQ(m(1).angle(), k.after);
            // The place is worked out from the angle after the turn, not the one the member came
            // in with. Using the old angle would leave the member one frame behind its own
            // heading.
            const uint32_t h = k.after >> 8;
            EXPECT_EQ(s32(member(1) + M_X3), fix(50) - SPACING * cosine(h));
            EXPECT_EQ(s32(member(1) + M_Y3), fix(-20) + 3);
            EXPECT_EQ(s32(member(1) + M_Z3), fix(400) + 5 - SPACING * sine(h));
            EXPECT_EQ(m(1).coll_flags(), 0x1A);
        }
    }
}

// ---- member: projection -------------------------------------------------------------------------------

TEST_F(Boss12CB72Body, TheProjectionDividesByDepthPicksTheFrameByViewAngleAndScalesItsOffset) {
    // In 16.16 the lead stands at x 93.75 and z 200.5. The depth divisor is half the whole depth
    // plus 100, here 200, and the coordinates are multiplied by 256 before the division: 93.75 x
    // 256 = 24000.
    body({Member{.kind = B12CB72_KIND_LEAD, .x3 = fix(93) + 0xC000, .y3 = fix(-40), .z3 = fix(200) + 0x8000, .angle = 0x4000}});
    // The lead takes the chain heading on its tick, so the angle given to the member alone would
    // be overwritten before the view is chosen.
    hm.put16(B12CB72_CHAIN_HEADING, 0x4000);
    // Junk in the low words of the screen position shows that the projection replaces just the
    // pixel halves.
    hm.put32(member(0) + 20, 0x0000ABCD);
    hm.put32(member(0) + 24, 0x00001234);
    ASSERT_TRUE(tick(member(0)).done());
    // d = 200: x 24000 / 200 = 120, y -10240 / 200 = -51, 25500 / 200 = 127.
    // View 0x4000 + 8 x 120 >> 10 = 16 (one step short of 17), whose table
    // byte picks entry 3.
    const ViewEntry v = view(view_entry(16));
    ASSERT_EQ(view_entry(16), 3);
    const GameObj o = m(0);
    // The screen centre is (160, 116), so the base position is 160 + 120 = 280 and 116 - 51 = 65.
    // The frame's own offset of 7 and -6 is scaled by 128 / 256 and added after that.
    EXPECT_EQ(o.x(), int32_t((280 + 3) << 16 | 0xABCD)) << "(128 x 7) >> 8 more; the fraction kept";
    EXPECT_EQ(o.y(), int32_t((65 - 3) << 16 | 0x1234)) << "(128 x -6) >> 8";
    // Zoom is 255 less 25500 / d, here 255 - 127 = 128, so a larger value means farther away.
    EXPECT_EQ(o.zoom_y(), 128);
    EXPECT_EQ(o.zoom_x(), 128);
    EXPECT_EQ(o.frame(), v.frame);
    EXPECT_EQ(o.flip(), v.flip);
    EXPECT_EQ(o.box_left(), v.left);
    EXPECT_EQ(o.box_right(), v.right);
    EXPECT_EQ(o.box_top(), v.top);
    EXPECT_EQ(o.box_bottom(), v.bottom);
    // At d = 200 the member is inside the collision window, so the same tick that moves and
    // projects it also enters it in both lists.
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{member(0)});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{member(0)});
}

TEST_F(Boss12CB72Body, AQuotientThatDoesNotFitKeepsTheLowWordOfTheDividend) {
    // Largest positive x and most negative y at the smallest divisor, 100, so both quotients are
    // too large for a 16-bit result.
    body({Member{.kind = B12CB72_KIND_LEAD, .x3 = 0x7FFFFFFF, .y3 = int32_t(0x80000000), .z3 = 0, .angle = 0x0000}});
    ASSERT_TRUE(tick(member(0)).done());
    // d = 100; 0x7FFFFF / 100 and -0x800000 / 100 overflow: -1 and 0 remain.
    // View 0 + 8 x -1 = 0xFFF8 >> 10 = 63; at d = 100 the offset scale is 256.
    const ViewEntry v = view(view_entry(63));
    // The leftover words act as ordinary offsets from the centre: 160 - 1 = 159 across and 116 + 0
    // = 116 down. The low word of 0x7FFFFF is 0xFFFF, or -1, and that of -0x800000 is 0.
    EXPECT_EQ(m(0).pixel_x(), 159 + v.dx);
    EXPECT_EQ(m(0).pixel_y(), 116 + v.dy);
    EXPECT_EQ(m(0).zoom_y(), 0);
    EXPECT_EQ(m(0).frame(), v.frame);
}

TEST_F(Boss12CB72Body, MembersEnterTheCollisionListsOnlyInsideTheDepthWindowAndWhileTheBossCanBeHit) {
    // The window takes in d from 150 to 1800, both ends included. The depths are even, so halving
    // loses nothing and each pair of cases stands one step either side of a limit.
    struct Case {
        int16_t z;  // d = z / 2 + 100
        uint8_t no_hit;
        bool listed;
    } cases[] = {
        {98, 0, false},   // 149
        {100, 0, true},   // 150
        {3400, 0, true},  // 1800
        {3402, 0, false}, // 1801
        {1000, 0xFF, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.z);
        body({Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(k.z)}});
        // The lists are emptied for each case, since an entry left by the case before would be
        // counted again.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put8(RAM_HAND_BOSS.no_hit, k.no_hit);
        ASSERT_TRUE(tick(member(0)).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), k.listed ? 1u : 0u);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.listed ? 1u : 0u);
    }
}

TEST_F(Boss12CB72Body, TheDepthIsClampedTo0To4000BeforeTheProjection) {
    // Just the whole part is clamped and the fraction stays. So 4001 + 0x1234 / 65536 becomes 4000
    // with the same fraction, and -0.5, stored as -1 plus 0x8000, becomes 0.5 and not 0.
    struct Case {
        int32_t z, after;
    } cases[] = {
        {fix(4000) + 0x1234, fix(4000) + 0x1234},
        {fix(4001) + 0x1234, fix(4000) + 0x1234},
        {fix(-1) + 0x8000, 0x8000},
        {fix(0), 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.z)));
        body({Member{.kind = B12CB72_KIND_LEAD, .x3 = fix(100), .z3 = k.z}});
        ASSERT_TRUE(tick(member(0)).done());
        EXPECT_EQ(s32(member(0) + M_Z3), k.after);
        // Shifting by 17 drops the 16 fraction bits and halves the depth in one step. At 4000 this
        // gives 2000 + 100 = 2100, and 25500 / 2100 = 12 makes the zoom 243. At 0 the divisor is
        // 100 and the zoom 0.
        const int d = (k.after >> 17) + 100;
        EXPECT_EQ(m(0).zoom_y(), 255 - (25500 / d & 0xFF));
    }
}

TEST_F(Boss12CB72Body, AnOpenArmShowsTheOpenFrame) {
    body({Member{.kind = B12CB72_KIND_LEAD}});
    // The arm byte outranks the view angle: while it is set, the frame is fixed whatever direction
    // the member faces.
    hm.put8(member(0) + M_ARM, 1);
    ASSERT_TRUE(tick(member(0)).done());
    EXPECT_EQ(m(0).frame(), OPEN_FRAME);
}

// ---- member: depth order ------------------------------------------------------------------------------

TEST_F(Boss12CB72Body, EachMemberKeepsTheDrawListDeepestFirstAndOfEqualDepthsTheHigherIndexFirst) {
    // In the expected order the numbers are member indexes and -1 stands for the drawer, which
    // stays last however deep a member goes. The members start at depths 500, 400, 300 and 200, so
    // before the move the order is 0, 1, 2, 3.
    struct Case {
        const char* what;
        uint32_t moved;
        int16_t depth;
        std::vector<int> after;
    } cases[] = {
        {"deeper than its predecessor", 2, 450, {0, 2, 1, 3, -1}},
        {"deepest of all", 3, 900, {3, 0, 1, 2, -1}},
        {"shallower than its successors", 1, 100, {0, 2, 3, 1, -1}},
        {"shallowest", 0, 0, {1, 2, 3, 0, -1}},
        {"equal to its predecessor: the higher index first", 2, 400, {0, 2, 1, 3, -1}},
        {"equal to its successor: the lower index after it", 1, 300, {0, 2, 1, 3, -1}},
        {"in place", 1, 350, {0, 1, 2, 3, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<Member> ms;
        for (int16_t z : {500, 400, 300, 200}) ms.push_back(Member{.kind = B12CB72_KIND_LEAD, .z3 = fix(z)});
        body(ms);
        // The depth is changed without touching the links, so the list is out of order until the
        // moved member's tick takes it out and puts it back in the right place.
        hm.put32(member(k.moved) + M_Z3, uint32_t(fix(k.depth)));
        // The other nodes change only their links: their heading and index stay.
        const std::vector<uint32_t> nodes = {BOSS, member(0), member(1), member(2), member(3), drawer_of(4)};
        std::vector<uint32_t> kept;
        for (uint32_t n : nodes) kept.push_back(hm.ram32(n + 32));
        ASSERT_TRUE(tick(member(k.moved)).done());
        EXPECT_EQ(draw_list(), k.after);
        // The order is read by following the links one way. This check is needed as well, because
        // a relink could leave the order right and still break the links between neighbours.
        EXPECT_TRUE(draw_list_sound());
        for (size_t j = 0; j < nodes.size(); j++) {
            if (nodes[j] != member(k.moved)) {
                EXPECT_EQ(hm.ram32(nodes[j] + 32), kept[j]) << hex(nodes[j]);
            }
        }
    }
}

TEST_F(Boss12CB72Body, AnUnknownKindOrADrawListThatDoesNotEndDeclinesBeforeAnyWrite) {
    // A kind with no row of its own has to be refused at the start of the tick, before the motion
    // or the colour is written.
    body({Member{.kind = 0x12F70C}});
    EXPECT_TRUE(declined_clean(tick(member(0))));
    body({Member{.kind = B12CB72_KIND_LEAD}, Member{.kind = B12CB72_KIND_LEAD}});
    // The drawer's link back to member 0 turns the depth list into a ring. The re-sorting comes
    // late in a tick, so the ring must be detected before the earlier steps write anything.
    hm.put32(drawer_of(2) + M_DRAW_NEXT, member(0));
    hm.put8(RAM_HAND_BOSS.cmd0, 0x80);  // bursts every frame: a shot would be a write
    hm.put16(RAM_RANK_WORD, 384);
    EXPECT_TRUE(declined_clean(tick(member(1))));
}

// ---- member: damage -----------------------------------------------------------------------------------

TEST_F(Boss12CB72Body, DamageFoldsIntoTheHitPointsLessForBombKindsAndTheKillPaysItsScorer) {
    // Damage gathers in the member's own field at 36 as a negative number and is then added to the
    // hit points the whole body shares. The reduction is an arithmetic shift: -8 becomes -2 for a
    // quarter and -1 for an eighth, while a raw -1 shifted by 3 stays -1, so a tiny hit still
    // costs something.
    struct Case {
        const char* what;
        uint8_t kind;
        int32_t hp, taken;
        int32_t hp_after;
    } cases[] = {
        {"kind 0: all", 0, fix(100), -fix(8), fix(92)},
        {"kind 1: a quarter", 1, fix(100), -fix(8), fix(98)},
        {"kind 4 is kind 0", 4, fix(100), -fix(8), fix(92)},
        {"kind 5 is kind 1", 5, fix(100), -fix(8), fix(98)},
        {"kind 2: an eighth", 2, fix(100), -fix(8), fix(99)},
        {"kind 6: an eighth", 6, fix(100), -fix(8), fix(99)},
        {"an eighth of a small hit rounds down", 2, fix(100), -1, fix(100) - 1},
        {"no damage taken", 0, fix(100), 0, fix(100)},
        {"already beaten", 0, 0, -fix(8), 0},
    };
    put_obj(hm, 7, 0, GameObj{});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        body({Member{.kind = B12CB72_KIND_LEAD}});
        // The byte at 34 of the hitter is its kind, which the member reaches through the partner
        // pointer at 54.
        hm.put8(PLAYER_SHOT + 34, k.kind);
        hm.put32(member(0) + 54, PLAYER_SHOT);
        hm.put32(member(0) + 36, uint32_t(k.taken));
        block().hp(k.hp).write(hm);
        ASSERT_TRUE(tick(member(0)).done());
        EXPECT_EQ(block().hp(), k.hp_after);
        // Once folded in, the damage is cleared so that it is not counted twice. With the boss
        // already at 0 the fold is skipped, and the member's field keeps what it had.
        EXPECT_EQ(m(0).hp(), k.hp > 0 ? 0 : k.taken);
    }
}

TEST_F(Boss12CB72Body, AKillByAShotCreditsItsOwnerAndAKillByAShipOrBombTheHitterItself) {
    // A hit mark of 1 sends the reward to the hitter's parent, the player record. A mark of 2 pays
    // into the longword at 72 of the hitter itself.
    struct Case {
        uint8_t hit_by;
        uint32_t credited;
    } cases[] = {{1, PLAYER_RECS[1]}, {2, PLAYER_SHOT}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        body({Member{.kind = B12CB72_KIND_LEAD}});
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        hm.put8(PLAYER_SHOT + 34, 0);  // a kind that takes the whole damage
        hm.put32(PLAYER_SHOT + 72, 5);
        put_player(hm, 1, PlayerRec{}.lives(2).score(700));
        hm.put32(member(0) + 54, PLAYER_SHOT);
        hm.put32(member(0) + 36, uint32_t(-fix(3)));
        hm.put8(member(0) + 53, k.hit_by);
        hm.put8(member(0) + 52, 0x02);  // no spark
        // The boss object gathers marks from several members in one frame, so each member must OR
        // its own in. A plain store would lose the 4: here 4 and 1 give 5.
        hm.put8(BOSS + 53, 4);          // a mark from another member this frame
        // Hit points of 2 and damage of 3 leave -1, so the kill is also paid when the total passes
        // zero and does not just land on it.
        block().hp(fix(2)).mode(ENDING).write(hm);  // the spin-away keeps +53
        ASSERT_TRUE(tick(member(0)).done());
        EXPECT_EQ(block().hp(), -fix(1));
        EXPECT_EQ(hm.ram32(k.credited + 72), (k.credited == PLAYER_SHOT ? 5u : 700u) + 100000u);
        EXPECT_EQ(obj(BOSS).hit_by(), 4 | k.hit_by) << "added to the boss object's marks";
        EXPECT_EQ(m(0).hit_by(), 0);
    }
    // A single raw unit, 1 / 65536 of a point, still keeps the boss alive. The reward comes when
    // the total reaches 0.
    struct Left {
        int32_t hp;
        bool kill;
    } lefts[] = {{fix(1), false}, {1, false}, {0, true}};
    for (const Left& k : lefts) {
        SCOPED_TRACE(k.hp);
        body({Member{.kind = B12CB72_KIND_LEAD}});
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        hm.put8(PLAYER_SHOT + 34, 0);  // a kind that takes the whole damage
        hm.put32(PLAYER_SHOT + 72, 5);
        hm.put32(member(0) + 54, PLAYER_SHOT);
        hm.put32(member(0) + 36, uint32_t(-fix(1)));
        block().hp(fix(1) + k.hp).mode(0).write(hm);
        ASSERT_TRUE(tick(member(0)).done());
        EXPECT_EQ(block().hp(), k.hp);
        // No hit mark is set in these cases, so the reward goes to the hitter's own longword, 5 +
        // 100000, even though it has a player as its parent.
        EXPECT_EQ(hm.ram32(PLAYER_SHOT + 72), k.kill ? 100005u : 5u) << "hit points of 0 end the boss";
    }
}

// ---- member: hit sparks in the ending ------------------------------------------------------------------

class Boss12CB72Sparks : public Boss12CB72Body {
protected:
    Boss12CB72Sparks() {
        block().anchor_x(fix(100)).anchor_y(fix(50)).mode(ENDING).write(hm);
        put_obj(hm, 7, 0, GameObj{}.pixel_x(130).pixel_y(60).box_left(-2).box_right(6).box_top(-10).box_bottom(4));
    }
    // A member hit by the shot, its box from the frame before.
    void hit(uint8_t hit_by, uint8_t hitter_kind, int16_t left, int16_t right, int16_t top, int16_t bottom) {
        // The whole body is laid anew before the one member is changed, so hit() can be called
        // again after a tick has spun and projected it. The spark record is not part of this, and
        // fresh() resets that separately.
        body({Member{.kind = B12CB72_KIND_GUNNER}});
        GameObj::at(hm, member(0))
            .pixel_x(120)
            .pixel_y(64)
            .box_left(left)
            .box_right(right)
            .box_top(top)
            .box_bottom(bottom)
            .hit_by(hit_by)
            .hit_partner(PLAYER_SHOT)
            .coll_flags(0)
            .write(hm, member(0));
        hm.put8(PLAYER_SHOT + 34, hitter_kind);
    }
    // Empty slots, and the last spark long ago on this member.
    void fresh() {
        HandBossBlock b = block();
        // Empty slots and a last spark ten frames back mean that neither a lack of room nor the
        // throttle can hold back the next one. The frame difference is 16-bit: from frame 1 it
        // wraps to 65527 and still counts as ten.
        for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, 0);
        b.spark_obj(member(0)).spark_count(0).spark_frame(uint16_t(hm.ram16(RAM_GAME_FRAME) - 10)).write(hm);
    }
};

// Screen coordinates are signed: past the top or left edge of the screen a
// box side is negative and still the lesser one.
TEST_F(Boss12CB72Sparks, AShotsSparkSitsAtTheMiddleOfTheOverlapOfTheTwoBoxes) {
    struct Case {
        const char* what;
        int16_t mx, my, hx, hy;    // member and hitter positions
        int16_t hl, hr, ht, hb;    // the hitter's box; the member's is -20..16 by -8..8
        int16_t px, py;
    } cases[] = {
        // x: max(100, 128) + min(136, 136) = 264 / 2 = 132; y: max(56, 50) + min(72, 64) = 120 / 2 = 60.
        {"on screen", 120, 64, 130, 60, -2, 6, -10, 4, 132, 60},
        // x: max(-18, 3) + min(18, 11) = 14 / 2 = 7; y: max(-6, 1) + min(10, 20) = 11 / 2 = 5.
        {"a member's sides past the top left", 2, 2, 5, 5, -2, 6, -4, 15, 7, 5},
        // x: max(-30, -10) + min(6, -3) = -13, halved rounding down -7; y likewise from -12..4 and -10..-3.
        {"the hitter's sides past the top left", -10, -4, 0, 0, -10, -3, -10, -3, -7, -7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hit(1, 0, -20, 16, -8, 8);
        // hit() has put the member at its standard place, so the position of the case is written
        // over it afterwards. The box sides are relative to the position and stay as they are.
        GameObj::at(hm, member(0)).pixel_x(k.mx).pixel_y(k.my).write(hm, member(0));
        put_obj(hm, 7, 0,
                GameObj{}.pixel_x(k.hx).pixel_y(k.hy).box_left(k.hl).box_right(k.hr).box_top(k.ht).box_bottom(k.hb));
        fresh();
        ASSERT_TRUE(tick(member(0)).done());
        // The slot holds the offset from the anchor, so the first case stores (132 - 100, 60 - 50)
        // = (32, 10).
        EXPECT_EQ(block().spark_slot(0), spark(k.px - 100, k.py - 50));
        EXPECT_EQ(block().spark_count(), 0);
    }
}

TEST_F(Boss12CB72Sparks, AShipOrBombSparkFallsAtRandomInsideTheMembersBoxAndAZeroSideGivesNoOffset) {
    // The random path is chosen by the hitter's kind as well as by the hit mark: the first case
    // has mark 1, like a shot, but kind 6 takes it away from the overlap rule.
    struct Case {
        const char* what;
        uint8_t hit_by, kind;
        int16_t top, bottom;
    } cases[] = {
        {"a ship's kind", 1, 6, -8, 8},
        {"a bomb", 2, 0, -8, 8},
        {"a flat box", 2, 0, 5, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hit(k.hit_by, k.kind, -20, 16, k.top, k.bottom);
        fresh();
        const uint32_t seed = 0x13572468;
        hm.put32(RAM_RNG_SEED, seed);
        ASSERT_TRUE(tick(member(0)).done());
        // The order of the draws matters: the first gives y and the second x. The flat box still
        // uses up its first draw, so x comes from the second there too.
        const std::vector<uint32_t> d = draws(seed, 2);
        // The offset is the draw modulo the side's length, 16 for the tall boxes. A length of zero
        // has to be handled apart, since it cannot be a divisor.
        const int dy = k.bottom == k.top ? 0 : int(uint16_t(d[0]) % uint16_t(k.bottom - k.top));
        const int dx = int(uint16_t(d[1]) % 36);
        EXPECT_EQ(block().spark_slot(0), spark(120 - 20 + dx - 100, 64 + k.top + dy - 50));
    }
}

TEST_F(Boss12CB72Sparks, ARandomSparkInABoxWithANegativeSideDeclines) {
    for (bool wide : {false, true}) {
        // One side is turned around at a time: first the height, with top 8 and bottom -8, then
        // the width, with left 16 and right -20.
        hit(2, 0, wide ? 16 : -20, wide ? -20 : 16, wide ? -8 : 8, wide ? 8 : -8);
        fresh();
        EXPECT_TRUE(declined_clean(tick(member(0)))) << wide;
    }
    fresh();
    // The midpoint needs no remainder by a side's length, so a box turned around both ways is no
    // obstacle for a shot.
    hit(1, 0, 16, -20, 8, -8);  // a shot takes the middle of the overlap
    EXPECT_TRUE(tick(member(0)).done());
    hit(2, 0, 16, -20, 8, -8);
    // Collision flag 0x02 stops the spark altogether, and without a spark the box is not looked
    // at.
    hm.put8(member(0) + 52, 0x02);  // no spark to place
    EXPECT_TRUE(tick(member(0)).done());
}

// The decline for a box with a negative side is decided before the spark is
// recorded, so it must foresee exactly the hits that make one.
TEST_F(Boss12CB72Sparks, ANegativeSideDeclinesExactlyWhenASparkWouldBeMade) {
    constexpr uint32_t BUSY = 0x80000000;
    // Three things can stop a spark: collision flag 0x02, the throttle, and a full set of slots.
    // The throttle applies to the same member hit one frame after the last, and lets one through
    // once the count has reached 3. A slot is busy by its top bit alone, so 0x00808080 and
    // 0x01000000 are both free.
    struct Case {
        const char* what;
        uint8_t coll_flags;
        bool same_member;
        uint16_t gap, count;
        std::vector<uint32_t> slots;
        bool declines;
    } cases[] = {
        {"takes no damage", 0x02, false, 5, 0, {}, false},
        {"another collision flag", 0x01, false, 5, 0, {}, true},
        {"second hit in a row", 0x00, true, 1, 0, {}, false},
        {"fourth hit in a row", 0x00, true, 1, 2, {}, false},
        {"fifth hit in a row", 0x00, true, 1, 3, {}, true},
        {"after a pause", 0x00, true, 2, 0, {}, true},
        {"another member", 0x00, false, 1, 0, {}, true},
        {"every slot busy", 0x00, false, 5, 0, {BUSY, BUSY, BUSY, BUSY, BUSY, BUSY, BUSY, BUSY}, false},
        {"only the first slot free", 0x00, false, 5, 0, {0, BUSY, BUSY, BUSY, BUSY, BUSY, BUSY, BUSY}, true},
        {"only the second, its lower bytes set", 0x00, false, 5, 0,
         {BUSY, 0x00808080, BUSY, BUSY, BUSY, BUSY, BUSY, BUSY}, true},
        {"only the last, a stray low bit", 0x00, false, 5, 0,
         {BUSY, BUSY, BUSY, BUSY, BUSY, BUSY, BUSY, 0x01000000}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A bomb with a width of -20 - 16 = -36, which cannot be placed at random. The outcome
        // then depends just on whether a spark is due.
        hit(2, 0, 16, -20, -8, 8);
        hm.put8(member(0) + 52, k.coll_flags);
        HandBossBlock b = block();
        // Slots that a case does not name are set to 0, so an empty list means there is room
        // everywhere.
        for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, i < k.slots.size() ? k.slots[i] : 0);
        b.spark_obj(k.same_member ? member(0) : member(1))
            .spark_count(k.count)
            .spark_frame(uint16_t(hm.ram16(RAM_GAME_FRAME) - k.gap))
            .write(hm);
        const RowResult r = tick(member(0));
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
        } else {
            EXPECT_TRUE(r.done());
        }
    }
}

// The throttle counts hits of the member it last recorded; a first hit after
// a pause sparks without recording it, so here the member is already the one.
TEST_F(Boss12CB72Sparks, HitsOnConsecutiveFramesSparkOnTheFirstAndThenOnEveryFourth) {
    // Called once, ahead of the loop: the throttle has to carry its count from one frame to the
    // next, and resetting it inside would make every hit spark.
    fresh();
    std::vector<int> sparked;
    for (int n = 1; n <= 10; n++) {
        hit(1, 0, -20, 16, -8, 8);
        hm.put16(RAM_GAME_FRAME, uint16_t(100 + n));
        // Clearing the slots each time lets slot 0 tell whether this very frame made a spark, and
        // keeps the slots from filling up and hiding the throttle's rhythm.
        for (uint32_t i = 0; i < 8; i++) block().spark_slot(i, 0).write(hm);
        ASSERT_TRUE(tick(member(0)).done());
        if (block().spark_slot(0)) sparked.push_back(n);
    }
    EXPECT_EQ(sparked, (std::vector<int>{1, 5, 9}));
}

TEST_F(Boss12CB72Sparks, WithEverySlotBusyNoSparkIsMadeAndEachSlotVisitedIsMarked) {
    hit(1, 0, -20, 16, -8, 8);
    fresh();
    HandBossBlock b = block();
    for (uint32_t i = 0; i < 8; i++) b.spark_slot(i, i == 3 ? 0x00000ABC : 0x80000000 + i);
    b.write(hm);
    ASSERT_TRUE(tick(member(0)).done());
    // The new spark is merged into what the slot held: the low bits 0xABC stay beside the offset
    // (32, 10).
    EXPECT_EQ(block().spark_slot(3), spark(32, 10) | 0xABC);
    for (uint32_t i = 0; i < 8; i++) block().spark_slot(i, 0x80000000 + i).write(hm);
    hit(1, 0, -20, 16, -8, 8);
    // A jump to frame 900 rules out the throttle, so the full slots are the only reason left for
    // the missing spark.
    hm.put16(RAM_GAME_FRAME, 900);
    ASSERT_TRUE(tick(member(0)).done());
    for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(block().spark_slot(i), 0x80000000 + i);
}

// ---- member: the end ----------------------------------------------------------------------------------

TEST_F(Boss12CB72Body, InTheEndingMembersSpinAndDriftOutButTheNeckKeepsItsPlace) {
    body({Member{.kind = B12CB72_KIND_LEAD, .x3 = fix(10), .z3 = fix(300)}, Member{}, Member{},
          Member{.kind = B12CB72_KIND_NECK, .x3 = fix(20), .y3 = fix(3), .z3 = fix(500), .angle = 0x1234}});
    block().mode(ENDING).write(hm);
    // Attack command and chain speed are both set, so a member that still fired or followed the
    // chain motion would show it below.
    hm.put8(RAM_HAND_BOSS.cmd0, 0xFF);
    hm.put16(B12CB72_CHAIN_SPEED, 9);
    for (uint32_t i : {0u, 2u}) {
        const uint16_t angle = m(i).angle();
        const int32_t x = s32(member(i) + M_X3), z = s32(member(i) + M_Z3);
        ASSERT_TRUE(tick(member(i)).done());
        // The direction of the drift depends on the index: member 0 goes along heading 48 and
        // member 2 along 64, straight away in depth. The 20 table entries per frame come to 5
        // units at most. The drift does not use the spinning angle, which grows by 0x1000 a frame.
        const uint32_t h = (8 * i + 48) & 0xFF;
        EXPECT_EQ(m(i).angle(), uint16_t(angle + 0x1000));
        EXPECT_EQ(s32(member(i) + M_X3), x + 20 * cosine(h));
        EXPECT_EQ(s32(member(i) + M_Z3), z + 20 * sine(h));
    }
    EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), 0xFF) << "no attacks";
    // The neck still runs its row in the ending, but it neither spins nor drifts.
    ASSERT_TRUE(tick(member(3)).done());
    EXPECT_EQ(s32(member(3) + M_X3), fix(20));
    EXPECT_EQ(s32(member(3) + M_Z3), fix(500));
    EXPECT_EQ(m(3).angle(), 0x1234);
}

TEST_F(Boss12CB72Body, DyingMembersTurnIntoDebrisOfThemselvesAndLeftOnesAreFreed) {
    // Debris kinds 2 to 4 are drawn again among themselves; the third draw's
    // low bits 0 keep the kind given, so the animation shows which it was.
    for (uint32_t k = 0; k < 8; k++) hm.poke_rom32(ROM_FRAGMENT_KINDS + 4 * k, 0x1B5000 + 0x100 * k);
    const uint32_t keeps = seed_main_for([](uint32_t s) { return (s >> 16) & 15; }, 0);
    // The generator is wound back two steps from the state wanted, so that the third draw of the
    // tick lands on it.
    hm.put32(RAM_RNG_SEED, seed_main_before(seed_main_before(keeps)));
    body({Member{.kind = B12CB72_KIND_LEAD}});
    block().mode(ENDING | DYING).write(hm);
    ASSERT_TRUE(tick(member(0)).done());
    EXPECT_EQ(m(0).parent(), member(0));
    EXPECT_EQ(m(0).param(), 0x1B5400u) << "debris of kind 4";
    EXPECT_EQ(m(0).handler(), OBJ_STATE_FRAGMENT_TICK);
    // The member's slot is not given up. The object itself becomes the debris, with itself as
    // parent.
    EXPECT_FALSE(obj_is_free(hm, 3, 2));

    body({Member{.kind = B12CB72_KIND_LEAD}});
    block().mode(LEFT).write(hm);
    ASSERT_TRUE(tick(member(0)).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 2));
    // The list still counts the freed member and the drawer. A freed member is not unlinked, so
    // the links must not be followed as if the slot were live.
    EXPECT_EQ(draw_list().size(), 2u) << "it leaves the list as it found it: still in it";
}

// ---- the stretched neck -------------------------------------------------------------------------------

class Boss12CB72Neck : public Boss12CB72Body {
protected:
    Boss12CB72Neck() {
        // A tile number of its own makes the neck's pieces easy to recognise in the sprite list.
        put_tile_frame(hm, NECK_FRAME, 0x0777);
        // Predecessor at depth 200 facing 0, successor facing 0x40: the far
        // end lies 10.5 + extra / 65536... nearer the eye, straight ahead.
        body({Member{.kind = B12CB72_KIND_LEAD, .x3 = 0, .y3 = 0, .z3 = fix(200), .angle = 0x0000},
              Member{.kind = B12CB72_KIND_NECK, .x3 = fix(1), .z3 = fix(1)}, Member{.kind = B12CB72_KIND_GUNNER, .angle = 0x4000}});
        // The boss object's current and base colours are equal, which means that no flash is
        // showing.
        hm.put8(BOSS + 29, 3);
        hm.put8(BOSS + 79, 3);
    }
};

TEST_F(Boss12CB72Neck, WithExtraLength21TheNeckDrawsNothingAndWith22ItDrawsTwoPiecesFromTheFarEnd) {
    hm.put16(B12CB72_NECK_EXTRA, 21);
    ASSERT_TRUE(tick(member(1)).done());
    EXPECT_TRUE(drawn_sprites(hm).empty());
    // Even with nothing to draw, the rest of the neck's tick runs and sets its collision flags and
    // its own colour.
    EXPECT_EQ(m(1).coll_flags(), 0x3B);
    EXPECT_EQ(hm.ram8(member(1) + 79), 64);

    // The first tick has moved the neck, so the body is laid again and the colours are set again
    // before the longer case.
    body({Member{.kind = B12CB72_KIND_LEAD, .x3 = 0, .y3 = 0, .z3 = fix(200), .angle = 0x0000},
          Member{.kind = B12CB72_KIND_NECK, .x3 = fix(1), .z3 = fix(1)}, Member{.kind = B12CB72_KIND_GUNNER, .angle = 0x4000}});
    hm.put8(BOSS + 29, 3);
    hm.put8(BOSS + 79, 3);
    hm.put16(B12CB72_NECK_EXTRA, 22);
    ASSERT_TRUE(tick(member(1)).done());
    // Near end: depth 200, zoom 128. Far end: 42 x 16384 nearer, depth 189.5, d 194, zoom 124.
    // Q = 1: Y = (128 - 124) << 8 = 1024; the pieces' zooms are 124 (far) and 132.
    const std::vector<SpriteDrawn> d = drawn_sprites(hm);
    // The far piece comes first in the sprite list and the near one second, so the order of these
    // checks is part of the result.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].tile, 0x0777);
    EXPECT_EQ(d[1].tile, 0x0777);
    EXPECT_EQ(d[0].zoom & 0xFF, 124);
    EXPECT_EQ(d[1].zoom & 0xFF, 132);
    EXPECT_EQ(d[0].zoom, 0x7C7C);
    EXPECT_EQ(d[1].zoom, 0x8484);
    // Far end at (163, 112), near end at (163, 113): the second piece one line lower.
    EXPECT_EQ(d[1].x - d[0].x, 0);
    EXPECT_EQ(d[1].y - d[0].y, 1);
    // The neck is put back at its near end, less the raise, and projected again.
    EXPECT_EQ(s32(member(1) + M_X3), -42 * cosine(0x40) + 20 * cosine(0x40));
    EXPECT_EQ(s32(member(1) + M_Y3), 0);
    EXPECT_EQ(s32(member(1) + M_Z3), fix(200) - 42 * 16384 + 20 * 16384);
    EXPECT_EQ(m(1).colour(), 3) << "the boss object's colour in the end";
    EXPECT_EQ(m(1).angle(), 0x0000) << "the predecessor's heading";
    EXPECT_EQ(hm.ram16(member(1) + M_INDEX), 1) << "and its own index";

    // A neck frame the sprite list cannot take (a 0 x 0 grid) declines the frame.
    body({Member{.kind = B12CB72_KIND_LEAD, .x3 = 0, .y3 = 0, .z3 = fix(200), .angle = 0x0000},
          Member{.kind = B12CB72_KIND_NECK, .x3 = fix(1), .z3 = fix(1)}, Member{.kind = B12CB72_KIND_GUNNER, .angle = 0x4000}});
    // The frame's first longword is zeroed, which makes its grid empty. The neck must find this
    // out before it writes its position, or the decline would not be clean.
    hm.poke_rom32(NECK_FRAME, 0);
    EXPECT_TRUE(declined_clean(tick(member(1))));
}

TEST_F(Boss12CB72Neck, ThePiecesShowTheBossObjectsFlashElseTheNecksOwnColour64) {
    struct Case {
        uint8_t boss_colour;
        uint8_t piece_colour;
    } cases[] = {{3, 64}, {16, 16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.boss_colour));
        // The sprite pointer goes back to the start for each case, so both write the same two
        // entries and the fixed addresses below hold.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put16(B12CB72_NECK_EXTRA, 22);
        hm.put8(BOSS + 29, k.boss_colour);
        ASSERT_TRUE(tick(member(1)).done());
        ASSERT_EQ(drawn_sprites(hm).size(), 2u);
        // Sprites are 16 bytes apart and the low byte of the word at 8 is the colour.
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8) & 0xFF, k.piece_colour);
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 8) & 0xFF, k.piece_colour);
        EXPECT_EQ(m(1).colour(), k.boss_colour) << "after the pieces, the boss object's colour";
    }
}

// ---- drawer ------------------------------------------------------------------------------------------

TEST_F(Boss12CB72Body, TheDrawerJoinsTheEndOfTheChainFarthestOfAll) {
    body({Member{.kind = B12CB72_KIND_LEAD}});
    // The fixture links a drawer of its own, so the chain and the draw list are cut after member 0
    // to let this one join.
    hm.put32(member(0) + M_NEXT, 0);
    hm.put32(member(0) + M_DRAW_NEXT, 0);
    // Eight members have taken 0 to 7, so the drawer gets 8 and leaves 9.
    hm.put16(BOSS + M_INDEX, 8);
    const uint32_t d = put_obj(hm, 3, 9, GameObj{}.handler(DRAWER_START).parent(BOSS).coll_flags(0xFF).hit_by(4)
                                                .hit_partner(0x00AB00CD));
    hm.put32(d + 36, 9);
    ASSERT_TRUE(tick(d).done());
    const GameObj o = obj(d);
    EXPECT_EQ(s16(d + M_INDEX), 8);
    EXPECT_EQ(hm.ram16(BOSS + M_INDEX), 9);
    EXPECT_EQ(hm.ram32(d + M_PREV), member(0));
    EXPECT_EQ(hm.ram32(member(0) + M_NEXT), d);
    EXPECT_EQ(hm.ram32(d + M_DRAW_PREV), member(0));
    EXPECT_EQ(hm.ram32(member(0) + M_DRAW_NEXT), d);
    // The largest positive depth is beyond the 4000 a member can reach, so no member can tie with
    // the drawer.
    EXPECT_EQ(s32(d + M_Z3), 0x7FFFFFFF);
    EXPECT_EQ(o.frame(), ROM_FRAME_BLANK);
    EXPECT_EQ(o.colour(), 0);
    EXPECT_EQ(hm.ram8(d + 30), unset_byte(30)) << "the colour is a byte";
    EXPECT_EQ(o.coll_flags(), 0x10);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(o.hit_partner(), 0x00AB00CDu) << "only the collision word is cleared";
    EXPECT_EQ(o.box_top(), 65);
    EXPECT_EQ(o.box_bottom(), 104);
    EXPECT_EQ(o.attack(), 0x10000);
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.handler(), DRAWER);
}

TEST_F(Boss12CB72Body, TheDrawerDrawsTheListInItsOrderLeavingItselfOutAndGoesWithTheDyingOrLeftBit) {
    // The draw order 2, 0, 1 differs from the chain order, so the tiles show which of the two
    // lists the drawer follows.
    body({Member{}, Member{}, Member{}}, {2, 0, 1});
    for (uint32_t i = 0; i < 3; i++) hm.put32(member(i) + 16, view(i).frame);
    const uint32_t d = drawer_of(3);
    // The drawer gets a visible frame as well. If it drew itself, a fourth tile would turn up.
    hm.put32(d + 16, view(7).frame);
    ASSERT_TRUE(tick(d).done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST), (std::vector<uint16_t>{0x102, 0x100, 0x101}));
    EXPECT_EQ(obj(d).handler(), DRAWER);

    // The drawer has to check the whole list before it draws, since sprites written ahead of the
    // loop would already be a change.
    hm.put32(member(1) + M_DRAW_NEXT, member(2));  // a loop
    EXPECT_TRUE(declined_clean(tick(d)));

    // A member's frame the sprite list cannot take (a grid of no rows).
    body({Member{}, Member{}, Member{}}, {2, 0, 1});
    for (uint32_t i = 0; i < 3; i++) hm.put32(member(i) + 16, view(i).frame);
    put_grid_frame(hm, 0x1BF000, 0, 2, 0x7F0);
    hm.put32(member(0) + 16, 0x1BF000);
    EXPECT_TRUE(declined_clean(tick(drawer_of(3))));

    for (uint8_t bit : {DYING, LEFT}) {
        body({Member{}});
        block().mode(bit).write(hm);
        const RowResult r = tick(drawer_of(1));
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 3, 3));
        // The pointer still stands where the first draw left it, three sprites of 16 bytes on:
        // neither the two declined ticks nor this one moved it.
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST + 16 * 3) << "nothing more drawn";
    }
}

}  // namespace
