// The aimed-shot squadrons of enemy types 48, 10 and 29 through their rows:
// a type-48 squadron from the dispatcher to its group bonus, the leaders'
// placements, the members' shared ends, the terrain walk and ceiling burst
// of type 48, and the single aimed shots of types 10 and 29.
#include <algorithm>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/obj_0F28EA.h"
#include "game/enemies/stage_enemies_2/obj_0F302E.h"
#include "game/enemies/stage_enemies_2/obj_0F34F6.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/enemies/hit_flash_check.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t LEAD48 = 0x0F28EA;
constexpr uint32_t LEAD10 = 0x0F302E;
constexpr uint32_t LEAD29 = 0x0F34F6;
// ROM they read.
// Spawned objects and end states.
// Fabricated frames and tables.
constexpr uint32_t FRAMES = 0x0E0000, FIRE_POINTS = 0x0E0200, DIR_ANIM_AREA = 0x0E0400;
// Sixteen 8-byte frames end at 0x0E0080 and sixteen 4-byte fire points at 0x0E0240, so the three
// fabricated areas stay clear of one another. Raising the loop counts in the fixture must keep it
// so.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint32_t fire_point(uint32_t i) { return FIRE_POINTS + 4 * i; }
constexpr uint32_t dir_anim(uint32_t k) { return DIR_ANIM_AREA + 0x20 * k; }

// The leader sits in group 7 and the member in group 5. The squadron test relies on that order:
// the leader sees a count its members have lowered in the same frame.
constexpr uint32_t LEADER = obj_addr(7, 0), MEMBER = obj_addr(5, 0);
constexpr uint32_t EVENT = 0x40C2C4, EVENT_REC = EVENT + 2;
// Half a pixel per frame in 16.16. Tests that need a whole row start pos_y half a pixel lower, so
// 90.5 becomes 90 once the scroll is taken off.
constexpr uint32_t SCROLL_Y = 0x00008000;

// Fixture for all three families. It fills the ROM records, scripts and animations with values
// that differ from family to family, so a row reading another family's data shows up in hit
// points, delay or tile. Tests then place one leader and one member by hand and run single rows,
// or run whole frames.
class Squad : public GroundTest {
protected:
    Squad() {
        // Every frame gets its own tile and every fire point its own offset pair: frame 10 shows
        // tile 0x10A, and fire point 3 reads (7, 5).
        for (uint32_t i = 0; i < 16; i++) {
            put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
            hm.poke_rom16(fire_point(i), uint16_t(4 + i));
            hm.poke_rom16(fire_point(i) + 2, uint16_t(2 + i));
        }
        // The floor aim starts from this offset. A member at (100, 90) aims from (112, 93), the
        // figures the floor walk test passes to Angle360.
        hm.poke_rom16(TERRAIN_WALKER_MUZZLE, 12);
        hm.poke_rom16(TERRAIN_WALKER_MUZZLE + 2, 3);
        // These families aim with the players' table, which fires always; the other never.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(200); });
        rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-1000); });
        // The low byte of fire_delay is the one that lands in aux. The four records hold 5, 4, 3
        // and 2 there and 9 in the high byte, so both a wrong record and a wrong byte would be
        // noticed.
        put_mover(hm, TERRAIN_WALKER_RECORD, {.hp = 3, .fire_bias = 100, .fire_delay = 0x0905,
                              .pair_values = {10, 20, 30, 40}, .pair_rates = {0x00010000, 0x00008000, 0, 0}});
        put_mover(hm, TERRAIN_WALKER_CEILING_AIM_RECORD, {.fire_bias = 100, .fire_delay = 0x0904});
        put_mover(hm, SQUAD10_RECORD, {.hp = 4, .fire_bias = 100, .fire_delay = 0x0903});
        put_mover(hm, SQUAD29_RECORD, {.hp = 5, .fire_bias = 100, .fire_delay = 0x0902});
        // Each script sets its first sub-state and then waits 4000 frames, longer than any test
        // here runs, so no later step can disturb a member. Type 29 begins in 0, where it waits to
        // come on screen; the others begin in 1.
        for (const uint32_t s : {TERRAIN_WALKER_SCRIPT, SQUAD10_SCRIPT, SQUAD29_SCRIPT})
            put_script(hm, s, {{OP_SUBSTATE, byte_operand(s == SQUAD29_SCRIPT ? 0 : 1)}, {OP_WAIT, frames_operand(4000)}});
        // For the two gun animations the upper word of the fire point is the gun's angle, 225 or
        // 315. The ceiling sub-state reads it back from the member to tell which way the gun
        // points.
        put_behaviour(hm, TERRAIN_WALKER_ANIM_GUN_225, {{9, 0x21, frame(1), 225u << 16 | 0x0042}}, 0);
        put_behaviour(hm, TERRAIN_WALKER_ANIM_GUN_315, {{9, 0x22, frame(2), 315u << 16 | 0x0042}}, 0);
        put_behaviour(hm, SQUAD29_ANIM, {{9, 0x23, frame(3), fire_point(3)}}, 0);
        // Maps a heading to a byte offset into a table of four longs: 200 / 90 is 2, so the offset
        // is 8 and the third animation is taken.
        rom_words(hm, ROM_ANIM_DIR_OFFS, 360, [](uint32_t d) { return uint16_t(4 * (d / 90)); });
        // Animation k shows frame 8 + k, so the tile drawn reveals which quarter of the circle was
        // picked.
        for (uint32_t k = 0; k < 4; k++) {
            hm.poke_rom32(SQUAD10_DIRECTION_ANIMS + 4 * k, dir_anim(k));
            put_behaviour(hm, dir_anim(k), {{7, uint16_t(0x30 + k), frame(8 + k), fire_point(k)}}, 0);
        }
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
        // Lives of -1 take player 2 out of play, which leaves player 1 as the one target unless a
        // test says otherwise. The score starts at 0 because several tests check what is paid into
        // it.
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    }
    // The leader keeps the number of members still alive in player_index, and bit 0 of its flags
    // records that one escaped. Both decide whether the last member earns the group bonus.
    void leader(uint8_t members, uint32_t state = LEAD48, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(state).player_index(members).flags(flags).x(fix(200)).y(fix(100)));
    }
    // A member in MAIN at pixel (x, y) with the sub-state given, its script waiting.
    GameObj member(uint32_t state, uint8_t sub, int16_t x = 150, int16_t y = 90) const {
        // The sub-state lives in timer_byte. Heading 180 (0x00B4) and speed 7 are there to be
        // recognised in the explosion, which takes over both. OBJ_STEP_DONE is clear, so the
        // script stays on its wait until a test sets the flag.
        return formation_member(state, LEADER, x, y, frame(1), fire_point(0), TERRAIN_WALKER_ANIM_GUN_225)
            .timer_byte(sub)
            .flags(0)
            .counter(0)
            .player_index(0)
            .aux(0)
            .move_op(OP_WAIT)
            .move_count(4000)
            .heading(int32_t(0x00B40000))
            .move_speed(0x00070000);
    }
    uint8_t count() const { return obj(LEADER).player_index(); }
    bool escaped() const { return obj(LEADER).flags() & 1; }
    RowResult call(uint32_t row, uint32_t a = MEMBER) { return run_obj(row, a); }
};

// ---- a type-48 squadron from the dispatcher on ---------------------------------------

TEST_F(Squad, ATypeFortyEightSquadronSpawnsThirtyFiveFramesApartAndPaysItsBonusOnce) {
    hm.put16(EVENT, 300);
    // The event record gives x 200, which the members inherit, then the item in byte 4 and the
    // enemy type in byte 5. Type 48 is what makes the dispatcher choose LEAD48.
    hm.put16(EVENT_REC, 200);
    hm.put16(EVENT_REC + 2, 100);
    hm.put8(EVENT_REC + 4, 5);
    hm.put8(EVENT_REC + 5, 48);
    put_mover(hm, ROM_LEADER_RECORD, {.hp = 1});
    put_obj(hm, 7, 0, GameObj{}.handler(DISP_STATE).parent(EVENT_REC).param(EVENT_REC));
    // The dispatcher's row turns the object itself into the leader, so the same slot is checked
    // afterwards for the new handler and the member count.
    ASSERT_TRUE(call(DISP_STATE, LEADER).done());
    ASSERT_EQ(obj(LEADER).handler(), LEAD48);
    ASSERT_EQ(count(), 3) << "rank word 0 + 3";

    // The leader and both member rows must be in the set: a member passes from its start row to
    // its main row while the squadron is still being spawned.
    const std::set<uint32_t> states{LEAD48, TERRAIN_WALKER_MEMBER_START, TERRAIN_WALKER_MEMBER_MAIN};
    std::vector<int> spawn_frames;
    for (int n = 1; n <= 80; n++) {
        // Members are counted over both rows. Counting one of them would take a change from start
        // to main for a spawn or a loss.
        const size_t before = live(5, TERRAIN_WALKER_MEMBER_START).size() + live(5, TERRAIN_WALKER_MEMBER_MAIN).size();
        const Frame f = run_frame(states);
        ASSERT_TRUE(f.declined.empty()) << "frame " << n;
        if (live(5, TERRAIN_WALKER_MEMBER_START).size() + live(5, TERRAIN_WALKER_MEMBER_MAIN).size() > before) spawn_frames.push_back(n);
    }
    // The first member comes at once and the others 35 frames apart: 1, 1 + 35 = 36, 36 + 35 = 71.
    // Eighty frames leave room to see that no fourth follows.
    EXPECT_EQ(spawn_frames, (std::vector<int>{1, 36, 71}));
    const std::vector<uint32_t> members = live(5, TERRAIN_WALKER_MEMBER_MAIN);
    ASSERT_EQ(members.size(), 3u);
    for (const uint32_t m : members) {
        const GameObj o = obj(m);
        EXPECT_EQ(o.parent(), LEADER);
        EXPECT_EQ(o.pos_x(), fix(200));
        EXPECT_EQ(o.item(), m == members.back() ? 5 : 0) << "the last carries the leader's item";
        EXPECT_EQ(o.coll_flags(), 0x04);
        EXPECT_EQ(sub(o), 1) << "set by its script";
    }
    // The leader's counter holds the members still to be spawned, while player_index holds those
    // still alive. It must be 0 here although three are flying.
    EXPECT_EQ(obj(LEADER).counter(), 0);

    // The first two fall to player 1, the last to player 2's shot.
    put_player(hm, 1, PlayerRec{}.lives(1).score(0));
    for (size_t i = 0; i < 3; i++) {
        GameObj o = obj(members[i]);
        // Two ways to name the killer: with hit_by 2 the partner is the player record itself, with
        // hit_by 1 it is a shot whose parent is the player. Hit points of 0 and of -1 must both
        // count as destroyed.
        if (i < 2) o.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]);
        else o.hp(-1).hit_by(1).hit_partner(obj_addr(9, 30));
        o.write(hm, members[i]);
    }
    // The shot needs a parent, since the third member's score is found by following its hit
    // partner to the owning player.
    put_obj(hm, 9, 30, GameObj{}.parent(PLAYER_RECS[1]));
    run_frame(states);
    // Player 1 gets 2 * 400 for the first two members. Player 2 gets 400 for the third and the
    // whole 4000 bonus, because the bonus goes to whoever destroys the last one.
    EXPECT_EQ(score(0), 800u);
    EXPECT_EQ(score(1), 400u + 4000u);
    EXPECT_EQ(live(3, EXPL_STATE_BREAK_UP_SPREAD).size(), 3u);
    const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(obj(popups[0]).param(), 4000u);
    ASSERT_EQ(items.size(), 1u);
    // The item's param is an address with its low byte replaced by the item number, here 5. With a
    // bonus popup on screen the address is the popup's.
    EXPECT_EQ(obj(items[0]).param(), (popups[0] & 0xFFFFFF00) | 5) << "the popup's upper bytes";
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(obj(LEADER).handler(), OBJ_DYING1) << "the leader runs after its members";
    const GameObj blast = obj(live(3, EXPL_STATE_BREAK_UP_SPREAD)[0]);
    // The offset (16, 7) is type 48's own. The member slots can still be read here, as a dying
    // object keeps its position and motion.
    EXPECT_EQ(blast.x(), obj(members[0]).x() + fix(16));
    EXPECT_EQ(blast.y(), obj(members[0]).y() + fix(7));
    // Whole parts are compared, so the fraction of heading and speed is left open by this test.
    EXPECT_EQ(blast.heading() >> 16, obj(members[0]).heading() >> 16);
    EXPECT_EQ(blast.move_speed() >> 16, obj(members[0]).move_speed() >> 16);
}

TEST_F(Squad, LeadersSpacePlaceAndEquipTheirMembersByFamily) {
    struct Case {
        uint32_t leader, start;
        int interval;
    } cases[] = {{LEAD48, TERRAIN_WALKER_MEMBER_START, 35}, {LEAD10, SQUAD10_MEMBER_START, 20}, {LEAD29, SQUAD29_MEMBER_START, 20}};
    // With group 5 full the members go to group 6.
    for (const bool full : {false, true})
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.leader) << (full ? " group 5 full" : ""));
        // Gives the slot of member n in whichever group the spawn should land: group 5 normally,
        // group 6 once group 5 is full.
        const auto at = [&](uint32_t n) { return obj_addr(full ? 6 : 5, n); };
        // Clears the members of the previous case; otherwise the new ones would land in later
        // slots than at() names.
        pool_all_free(hm);
        if (full) fill_group(5);
        // Two members are left to spawn and aux is 1, so the interval runs out on the very next
        // call. The fraction 0x1234 in x shows that the full 16.16 value is copied, not the pixel
        // alone.
        put_obj(hm, 7, 0, GameObj{}.handler(k.leader).counter(2).player_index(2).aux(1).x(0x00C81234).y(fix(100)).item(4));
        hm.put16(RAM_RNG3_SEED, 0x2CCD);  // draws 0xE0: bits 5 to 7 set
        ASSERT_TRUE(call(k.leader, LEADER).done());
        // One step of the random sequence: 0x2CCD * 5 + 1 is 0xE002, whose high byte is 0xE0.
        const uint16_t s1 = uint16_t(0x2CCD * 5 + 1);
        GameObj m = obj(at(0));
        EXPECT_EQ(m.handler(), k.start);
        EXPECT_EQ(m.x(), 0x00C81234);
        // Type 29 scatters its members by -32 to 31 rows. Here 0xE0 & 0x3F is 32, so y stays 100 +
        // 32 - 32 = 100; a mask one bit wider would give 96 and land at 164.
        EXPECT_EQ(m.pixel_y(), k.leader == LEAD29 ? 100 + ((s1 >> 8) & 0x3F) - 32 : 100);
        // The first of two members must come without an item, as the leader keeps its item 4 for
        // the last.
        EXPECT_EQ(m.item(), 0);
        const GameObj l = obj(LEADER);
        EXPECT_EQ(l.aux(), k.interval);
        // The step is taken after the spawn: the first type-10 member starts at x 200, the leader
        // moves to (170, 70), and the second member starts there.
        EXPECT_EQ(l.x(), k.leader == LEAD10 ? 0x00C81234 - fix(30) : 0x00C81234) << "type 10 steps up and left";
        EXPECT_EQ(l.y(), k.leader == LEAD10 ? fix(70) : fix(100));
        // Counts the interval down to 1 without a spawn. For type 48 that is 34 calls; slot 1 must
        // still be free after them, and the next call fills it.
        for (int i = 1; i < k.interval; i++) ASSERT_TRUE(call(k.leader, LEADER).done());
        EXPECT_TRUE(obj_is_free(hm, full ? 6 : 5, 1));
        ASSERT_TRUE(call(k.leader, LEADER).done());
        EXPECT_EQ(obj(at(1)).handler(), k.start);
        EXPECT_EQ(obj(at(1)).item(), 4);
        EXPECT_EQ(obj(at(1)).pixel_x(), k.leader == LEAD10 ? 170 : 200);
    }
}

TEST_F(Squad, StartsFillTheirFieldsAndInstallTheirMain) {
    struct Case {
        uint32_t row, main, rec, script, anim;
        uint8_t coll;
    } cases[] = {
        {TERRAIN_WALKER_MEMBER_START, TERRAIN_WALKER_MEMBER_MAIN, TERRAIN_WALKER_RECORD, TERRAIN_WALKER_SCRIPT, TERRAIN_WALKER_ANIM_GUN_225, 0x04},
        {SQUAD10_MEMBER_START, SQUAD10_MEMBER_MAIN, SQUAD10_RECORD, SQUAD10_SCRIPT, 0, 0x06},
        {SQUAD29_MEMBER_START, SQUAD29_MEMBER_MAIN, SQUAD29_RECORD, SQUAD29_SCRIPT, SQUAD29_ANIM, 0x06},
    };
    for (const Case& k : cases) {
        // A non-zero key is planted so that its clearing can be seen. Type 10 needs a cleared key,
        // since its main row picks the animation by heading.
        hm.put32(work_block(5, 0) + ANIM_KEY, 0xDEADBEEF);
        // Stale collision flags and a made-up behaviour show which fields the start row overwrites
        // and which it leaves alone.
        put_obj(hm, 5, 0, GameObj{}.handler(k.row).item(3).coll_flags(0xFF).x(fix(9)).y(fix(7)).behaviour(0x1234));
        ASSERT_TRUE(call(k.row).done()) << hex(k.row);
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.handler(), k.main);
        // The hit points come from the family's record as whole units: 3, 4 or 5 shifted into the
        // upper word.
        EXPECT_EQ(m.hp(), fix(k.row == TERRAIN_WALKER_MEMBER_START ? 3 : k.row == SQUAD10_MEMBER_START ? 4 : 5));
        EXPECT_EQ(m.coll_flags(), k.coll) << hex(k.row);
        EXPECT_EQ(m.colour(), item_colour(3));
        EXPECT_EQ(m.script(), k.script);
        // With OBJ_STEP_DONE set, the first frame in the main row reads the first script step,
        // which sets the opening sub-state.
        EXPECT_EQ(m.flags() & OBJ_STEP_DONE, OBJ_STEP_DONE);
        // param points to the member's own work block, where the animation key and the wobble's
        // accumulators live.
        EXPECT_EQ(m.param(), work_block(5, 0));
        EXPECT_EQ(m.pos_y(), fix(7));
        // Types 48 and 29 get an animation at the start and are finished here. The checks below
        // the branch hold for type 10, whose behaviour must stay as it was.
        if (k.anim) {
            EXPECT_EQ(m.behaviour(), k.anim);
            continue;
        }
        EXPECT_EQ(m.behaviour(), 0x1234u) << "type 10 picks its animation by heading later";
        EXPECT_EQ(hm.ram32(work_block(5, 0) + ANIM_KEY), 0u);
        EXPECT_EQ(m.fire_point(), SQUAD10_START_FIRE_POINT);
        EXPECT_EQ(m.heading() >> 16, 270);
        EXPECT_EQ(m.move_speed() >> 16, 18);
    }
}

// ---- the ends every member shares ------------------------------------------------------

TEST_F(Squad, MembersEndByVortexDestructionOrClearAllWithTheirFamiliesValues) {
    struct Case {
        const char* what;
        // Columns of the table: the row to run, the members left beforehand and whether one has
        // escaped, the bomb and clear-all states, the hit points, and then the expected results.
        uint32_t row;
        uint8_t members, escaped;
        bool vortex, clear_all;
        int32_t hp;
        // killer is what player 1 must hold afterwards and scoring what player 2 must hold. A
        // destroyed member pays the player it was hit by, while a caught one pays into the second
        // score here, even though hit_partner names player 1.
        uint32_t killer, scoring;
        bool blast, popup, item;
        uint32_t item_upper;  // 0xFFFFFFFF: the blast's, 0xFFFFFFFE: the popup's
    } cases[] = {
        {"caught, not last", SQUAD29_MEMBER_MAIN, 2, 0, true, false, fix(1), 0, 400, false, false, true, 400},
        {"caught, last", SQUAD29_MEMBER_MAIN, 1, 0, true, false, fix(1), 0, 4400, false, true, true, 0xFFFFFFFE},
        {"caught, last after an escape", TERRAIN_WALKER_MEMBER_MAIN, 1, 1, true, false, fix(1), 0, 400, false, false, true, 400},
        {"caught under clear-all", TERRAIN_WALKER_MEMBER_MAIN, 1, 0, true, true, fix(1), 0, 400, false, false, false, 0},
        {"destroyed, not last", SQUAD10_MEMBER_MAIN, 2, 0, false, false, 0, 500, 0, true, false, true, 0xFFFFFFFF},
        {"destroyed below 0, last", SQUAD10_MEMBER_MAIN, 1, 0, false, false, -1, 5500, 0, true, true, true, 0xFFFFFFFE},
        {"destroyed under clear-all", SQUAD29_MEMBER_MAIN, 1, 0, false, true, 0, 400, 0, true, false, false, 0},
        {"cleared alive", TERRAIN_WALKER_MEMBER_MAIN, 1, 0, false, true, fix(1), 0, 0, true, false, false, 0},
        {"type 29 cleared alive", SQUAD29_MEMBER_MAIN, 1, 0, false, true, fix(1), 0, 0, true, false, false, 0},
        {"type 10 cleared alive", SQUAD10_MEMBER_MAIN, 2, 0, false, true, fix(1), 0, 0, true, false, false, 0},
    };
    for (const Case& k : cases) {
        // Slots and scores are reset for every case, because the checks count objects in the whole
        // pool and compare total scores.
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        // The leader is given type 48's row in every case, yet type 10's bonus comes out as 5000.
        // The amount therefore depends on the member's row and not on the leader's.
        leader(k.members, LEAD48, k.escaped);
        put_obj(hm, 5, 0,
                member(k.row, 1).hp(k.hp).item(6).colour(0x40).hit_by(2).hit_partner(PLAYER_RECS[0]).fire_point(0));
        ASSERT_TRUE(call(k.row).done()) << k.what;
        // The last type-10 member pays 500 + 5000 = 5500. Under clear-all a member shot down still
        // pays its own value but no bonus, and one cleared alive pays nothing.
        EXPECT_EQ(score(0), k.killer) << k.what;
        EXPECT_EQ(score(1), k.scoring) << k.what;
        // Every ending in the table lowers the leader's count by one, clear-all included. A path
        // that skipped this would leave the leader waiting for members that are gone.
        EXPECT_EQ(count(), k.members - 1) << k.what;
        EXPECT_EQ(live(3, EXPL_STATE_BREAK_UP_SPREAD).size(), k.blast ? 1u : 0u) << k.what;
        if (k.blast && !live(3, EXPL_STATE_BREAK_UP_SPREAD).empty()) {
            // Each family's own offset: type 48 (16, 7), types 10 and 29 (8, 8).
            const GameObj b = obj(live(3, EXPL_STATE_BREAK_UP_SPREAD)[0]);
            EXPECT_EQ(b.x(), fix(150 + (k.row == TERRAIN_WALKER_MEMBER_MAIN ? 16 : 8))) << k.what;
            EXPECT_EQ(b.y(), fix(90 + (k.row == TERRAIN_WALKER_MEMBER_MAIN ? 7 : 8))) << k.what;
        }
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP), items = live(0, OBJ_STATE_ITEM);
        EXPECT_EQ(popups.size(), k.popup ? 1u : 0u) << k.what;
        ASSERT_EQ(items.size(), k.item ? 1u : 0u) << k.what;
        // The catch recolours the member from 0x40 to 0x33, even when clear-all ends it in the
        // same frame.
        if (k.vortex) { EXPECT_EQ(obj(MEMBER).colour(), 0x33) << k.what; }
        EXPECT_EQ(obj(MEMBER).handler() == OBJ_DYING1, !k.vortex || k.clear_all)
            << k.what << ": a caught member is pulled in, unless clear-all ends it";
        if (k.popup) { EXPECT_EQ(obj(popups[0]).param(), k.row == SQUAD10_MEMBER_MAIN ? 5000u : 4000u) << k.what; }
        if (!k.item) continue;
        // Chooses the source of the param's upper bytes. With a popup it is the popup's address,
        // with a blast alone the blast's, otherwise the score value: 400 is 0x190, so item 6 gives
        // 0x106.
        const uint32_t upper = k.item_upper == 0xFFFFFFFE ? popups.at(0)
                               : k.item_upper == 0xFFFFFFFF ? live(3, EXPL_STATE_BREAK_UP_SPREAD).at(0)
                                                            : k.item_upper;
        EXPECT_EQ(obj(items[0]).param(), (upper & 0xFFFFFF00) | 6) << k.what;
    }
}

TEST_F(Squad, AnExplosionWithNoRoomGivesTheItemAllOnesAndAnEscapeCancelsTheBonus) {
    leader(2);
    // Explosions go to group 3 and then to group 4, so both must be full for the spawn to fail.
    // The item still appears; its upper bytes come from the failed spawn's all-ones result, giving
    // 0xFFFFFF06.
    fill_group(3);
    fill_group(4);
    put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 1).hp(0).item(6).hit_by(2).hit_partner(PLAYER_RECS[0]));
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    ASSERT_TRUE(call(TERRAIN_WALKER_MEMBER_MAIN).done());
    ASSERT_EQ(live(0, OBJ_STATE_ITEM).size(), 1u);
    EXPECT_EQ(obj(live(0, OBJ_STATE_ITEM)[0]).param(), 0xFFFFFF06u);

    // Escapes: type 48 below x -32, types 10 and 29 by the off-screen flag.
    struct Case {
        // Both limits are strict. Type 48 escapes at -33 and stays at -32; the other two escape at
        // -65, and type 29 is shown to stay at -64.
        uint32_t row;
        int16_t x;
        uint8_t flags;
        bool escapes;
    } cases[] = {{TERRAIN_WALKER_MEMBER_MAIN, -33, 0, true}, {TERRAIN_WALKER_MEMBER_MAIN, -32, 0, false}, {SQUAD10_MEMBER_MAIN, -65, OBJ_OFFSCREEN_CHECK, true},
                 {SQUAD29_MEMBER_MAIN, -65, OBJ_OFFSCREEN_CHECK, true}, {SQUAD29_MEMBER_MAIN, -64, OBJ_OFFSCREEN_CHECK, false}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
        // Two members are set so that an escape leaves one. The leader then still exists with its
        // escape flag set, which is what the final part of the test builds on.
        leader(2);
        put_obj(hm, 5, 0, member(k.row, 1, k.x).flags(k.flags).item(6));
        ASSERT_TRUE(call(k.row).done()) << hex(k.row) << " " << k.x;
        EXPECT_EQ(escaped(), k.escapes) << hex(k.row) << " " << k.x;
        // An escape lowers the count just as a kill does, but it also sets the leader's flag and
        // leaves neither item nor explosion behind.
        EXPECT_EQ(count(), k.escapes ? 1 : 2);
        EXPECT_EQ(obj(MEMBER).handler(), k.escapes ? OBJ_DYING1 : k.row);
        EXPECT_TRUE(live(0, OBJ_STATE_ITEM).empty() && live(3, EXPL_STATE_BREAK_UP_SPREAD).empty());
    }
    // The last member destroyed after an escape pays its value only.
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    // This member goes into slot 1 because slot 0 still holds the one from the last case; running
    // slot 1 alone keeps the two apart.
    put_obj(hm, 5, 1, member(SQUAD29_MEMBER_MAIN, 1).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).parent(LEADER));
    // One member left and the escape flag set: the kill pays 400, and the 4000 and the popup are
    // withheld.
    leader(1, LEAD29, 1);
    ASSERT_TRUE(call(SQUAD29_MEMBER_MAIN, obj_addr(5, 1)).done());
    EXPECT_EQ(score(0), 400u);
    EXPECT_TRUE(live(0, OBJ_STATE_SCORE_POPUP).empty());
}

// ---- type 48 ---------------------------------------------------------------------------

TEST_F(Squad, TypeFortyEightWalksTheFloorByItsTerrainProbes) {
    // At (100, 90): probes (80, 119), (116, 120), (92, 120) and (116, 118) lie in four cells.
    struct Case {
        const char* what;
        // Positions are given for a member at y 90. The probes lie at (-20, +29), (+16, +30), (-8,
        // +30) and (+16, +28) from it, so one terrain cell answers one probe.
        std::vector<std::pair<int16_t, int16_t>> terrain;
        int16_t y;
        // On the floor move_speed serves as a timer that loses 0x5555, a third of a frame count,
        // per call: 0x00010000 becomes 0x0000AAAB. It counts as run out once its whole part is 0.
        // Every outcome other than standing sets the whole part to 9 and keeps the fraction, as in
        // 0x00020005 to 0x00090005.
        uint32_t timer, timer_after;
        // Expected rows: climbing a step or leaving the ground goes up 1, dropping goes down 2,
        // and a drop is allowed from row 200 but no longer from 201.
        int16_t y_after;
        // The case at x 96 puts the rear probe at 88, the first column of a cell, which would
        // catch a probe one pixel too far left.
        int16_t x = 100;
    } cases[] = {
        {"standing, timer run out: climbs", {{80, 119}}, 90, 0x0000ABCD, 0x0000ABCD, 89},
        {"standing, timer running", {{80, 119}}, 90, 0x00010000, 0x0000AAAB, 90},
        {"standing, a step of the timer", {{80, 119}}, 90, 0x00015555, 0x00010000, 90},
        {"ahead and behind clear: drops", {}, 90, 0x00020005, 0x00090005, 92},
        {"too low to drop", {}, 201, 0x00020005, 0x00090005, 201},
        {"lowest that drops", {}, 200, 0x00020005, 0x00090005, 202},
        {"ground behind", {{92, 120}}, 90, 0, 0x00090000, 90},
        {"ground behind on its cell's first column", {{88, 120}}, 90, 0, 0x00090000, 90, 96},
        {"step ahead, nothing above", {{116, 120}}, 90, 0, 0x00090000, 90},
        {"step ahead and above it", {{116, 120}, {116, 118}}, 90, 0, 0x00090000, 89},
    };
    // With both players out of play no aim takes place, so the walk is tested alone and the random
    // seed must stay untouched.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    leader(1);
    for (const Case& k : cases) {
        clear_terrain(hm);
        // The cells move with the member: terrain written for y 90 is shifted by the same amount
        // when a case uses another y.
        for (const auto& [x, y] : k.terrain) put_terrain(hm, x, int16_t(y + (k.y - 90)));
        // 300 hit points: the byte after the fire delay is not 0.
        put_obj(hm, 5, 0,
                member(TERRAIN_WALKER_MEMBER_MAIN, 0, k.x, k.y).move_speed(int32_t(k.timer)).pos_y(fix(k.y) + int32_t(SCROLL_Y)).hp(fix(300)));
        // The seed acts as a witness. If a case drew a random number, 0x1234 would have moved on.
        hm.put16(RAM_RNG3_SEED, 0x1234);
        const RowResult r = call(TERRAIN_WALKER_MEMBER_MAIN);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(uint32_t(m.move_speed()), k.timer_after) << k.what;
        EXPECT_EQ(m.pos_y() >> 16, k.y_after) << k.what;
        // The walk puts its muzzle into fire_point, replacing the value that member() gave it, so
        // that a later aim starts from the right place.
        EXPECT_EQ(m.fire_point(), TERRAIN_WALKER_MUZZLE) << k.what;
        // The flag must stay clear while the member walks, because setting it would let the script
        // take its next step.
        EXPECT_EQ(m.flags() & OBJ_STEP_DONE, 0) << k.what;
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), 0x1234) << k.what << ": no aim, no draw";
    }
    // An aim that sets the fire delay sends it off the floor on a random heading of 50-81.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    hm.put16(RAM_RNG3_SEED, 0x1148);  // the heading's draw is 0xB0: bits 4, 5 and 7 set
    put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 0, 100, 90));
    ASSERT_TRUE(call(TERRAIN_WALKER_MEMBER_MAIN).done());
    // Two draws are made: the first decides whether it fires and the second gives the heading. s1
    // is 0x5669 and s2 is 0xB00E.
    const uint16_t s1 = uint16_t(0x1148 * 5 + 1), s2 = uint16_t(s1 * 5 + 1);
    const GameObj m = obj(MEMBER);
    // 0xB0 & 0x1F is 16, so the heading is 66. The bits set above the mask would push it past 81
    // if the mask were wider.
    EXPECT_EQ(m.heading() >> 16, ((s2 >> 8) & 0x1F) + 50);
    // The record's delay of 5 serves only as the signal to leave the floor: aux is back at 0 by
    // the end of the same frame.
    EXPECT_EQ(m.aux(), 0);
    EXPECT_EQ(m.flags() & OBJ_STEP_DONE, OBJ_STEP_DONE);
    // speed holds the last aim angle, here from the muzzle at (112, 93) to the player's aim point
    // (83, 165), which is (60, 150) plus (23, 15).
    EXPECT_EQ(uint16_t(m.speed()), uint16_t(Angle360(&ctx, 112 - 83, 93 - 165)));
}

TEST_F(Squad, TypeFortyEightRisesWaitsToLandAndDeclinesAboveSubStateFour) {
    struct Case {
        const char* what;
        // Sub-state 2 rises until row 49 is reached or terrain lies above, 3 waits for the timer's
        // whole part to reach 0, and 1 is left to the script.
        uint8_t sub;
        int16_t y;
        bool terrain_above;
        uint32_t timer;
        bool done;
    } cases[] = {
        {"rise, high enough", 2, 49, false, 0, true},   {"rise, still low", 2, 50, false, 0, false},
        {"rise, ceiling above", 2, 90, true, 0, true},  {"landing, timer run out", 3, 90, false, 0x0000FFFF, true},
        {"landing, timer left", 3, 90, false, 0x00010000, false}, {"scripted", 1, 90, true, 0, false},
    };
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    leader(1);
    for (const Case& k : cases) {
        clear_terrain(hm);
        // The probe while rising looks 16 pixels right and 30 up: for a member at (100, 90) that
        // is (116, 60). The scripted case has terrain there too and must ignore it.
        if (k.terrain_above) put_terrain(hm, 116, int16_t(k.y - 30));
        put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, k.sub, 100, k.y).move_speed(int32_t(k.timer)).pos_y(fix(k.y) + int32_t(SCROLL_Y)));
        ASSERT_TRUE(call(TERRAIN_WALKER_MEMBER_MAIN).done()) << k.what;
        EXPECT_EQ(obj(MEMBER).flags() & OBJ_STEP_DONE, k.done ? OBJ_STEP_DONE : 0) << k.what;
        // The half pixel added to pos_y is taken off by the scroll, so an exact match proves that
        // these sub-states add no vertical motion of their own.
        EXPECT_EQ(obj(MEMBER).pos_y(), fix(k.y)) << k.what;
    }
    // Type 48 knows sub-states 0 to 4. Anything higher makes the row decline.
    put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 5));
    EXPECT_TRUE(declined_clean(call(TERRAIN_WALKER_MEMBER_MAIN)));
    // Its script may set such a sub-state too.
    put_script(hm, 0x0E0F00, {{OP_SUBSTATE, byte_operand(5)}, {OP_WAIT, frames_operand(9)}});
    // OBJ_STEP_DONE makes the row read the script in this call, so the unknown sub-state arrives
    // after the check on entry has passed.
    put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 1).script(0x0E0F00).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(call(TERRAIN_WALKER_MEMBER_MAIN)));
    // Above 4 on entry it declines before its script could set a known one.
    put_script(hm, 0x0E0F40, {{OP_SUBSTATE, byte_operand(1)}, {OP_WAIT, frames_operand(9)}});
    put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 5).script(0x0E0F40).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(call(TERRAIN_WALKER_MEMBER_MAIN)));
    // A step it cannot decode.
    hm.poke_rom16(0x0E0F80, 0xFFFF);
    put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 1).script(0x0E0F80).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(call(TERRAIN_WALKER_MEMBER_MAIN)));
}

TEST_F(Squad, TypeFortyEightFiresThreeShotBurstsFromTheCeilingButNoneLeftOfX32) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(180).pixel_y(150).score(0));
    // Two positions where shots appear, including the limit itself, and one just left of it where
    // none do.
    for (const int16_t x : {40, 32, 31}) {
        pool_all_free(hm);
        leader(1);
        put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 4, x, 60).fire_point(225u << 16).speed(0x1111));
        std::vector<int> shot_frames;
        int32_t y_at_first_shot = 0;  // the shown y, wobble included, of the frame before
        for (int n = 1; n <= 30; n++) {
            // The shots are detected by counting them before and after the call, so the frame
            // numbers are found without knowing which slot a shot takes.
            const size_t before = live(9, SHOT_STATE_LAUNCHED).size();
            // The position is put back before every frame. Otherwise the probes and the scroll
            // would shift the member over the 30 frames and the shot's place could not be
            // predicted.
            put_obj(hm, 5, 0, obj(MEMBER).pos_x(fix(x)).pos_y(fix(60) + int32_t(SCROLL_Y)));
            // A shot leaves from where the sprite was last drawn, because it is fired before the
            // new wobble is worked out. The y has to be saved ahead of the call.
            const int32_t y_before = obj(MEMBER).y();
            ASSERT_TRUE(call(TERRAIN_WALKER_MEMBER_MAIN).done()) << n;
            if (live(9, SHOT_STATE_LAUNCHED).size() > before) {
                if (shot_frames.empty()) y_at_first_shot = y_before;
                shot_frames.push_back(n);
            }
            // The first frame aims and arms but does not fire. player_index counts the shots left
            // in the burst, and aux holds the wait of 4 before the first.
            if (n == 1) {
                const GameObj m = obj(MEMBER);
                EXPECT_EQ(m.player_index(), 3) << "a burst of three armed";
                EXPECT_EQ(m.aux(), 4) << "the ceiling record's delay";
                EXPECT_EQ(m.fire_point(), 225u << 16) << "restored after the aim";
            }
        }
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.player_index(), 0) << x;
        // The third shot falls on frame 19 and sets a rest of 30. Frames 20 to 30 take off 11,
        // which leaves 19.
        EXPECT_EQ(m.aux(), 19) << x << ": 30 frames of rest from the third shot, 11 of them gone";
        // At x 31 the burst counts down in the same way, as the two checks above show, but no shot
        // object is created.
        if (x < 32) {
            EXPECT_TRUE(shot_frames.empty());
            continue;
        }
        // Armed on frame 1 with a delay of 4, the first shot comes on frame 5, and the next two
        // follow 7 frames apart.
        ASSERT_EQ(shot_frames, (std::vector<int>{5, 12, 19})) << x;
        const GameObj s = obj(live(9, SHOT_STATE_LAUNCHED)[0]);
        // The shot flies along the gun's angle from the fire point, not along the exact angle to
        // the player.
        EXPECT_EQ(s.heading() >> 16, 225);
        EXPECT_EQ(s.frame() >> 16, 12u) << "launch distance word";
        EXPECT_EQ(s.x(), fix(x + 16));
        EXPECT_EQ(s.y(), y_at_first_shot + fix(7));
        EXPECT_EQ(s.param(), 0u);
    }
    // An aim toward the other side turns the gun first and arms nothing.
    pool_all_free(hm);
    leader(1);
    // The player now stands far to the left, where the gun at 225 does not point, so the animation
    // changes to 315 and the burst has to wait for a later aim.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(-20).pixel_y(150).score(0));
    put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 4, 150, 60).fire_point(225u << 16));
    ASSERT_TRUE(call(TERRAIN_WALKER_MEMBER_MAIN).done());
    EXPECT_EQ(obj(MEMBER).behaviour(), TERRAIN_WALKER_ANIM_GUN_315);
    EXPECT_EQ(obj(MEMBER).player_index(), 0);

    // Nobody in reach: the last aim angle picks the gun (above 179 once 90
    // is taken off, folded into 0..359: 315), and with no fire delay set no
    // burst is armed. A rest still running stops the frame before the aim.
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    struct Case {
        // The limits of the choice: 90 - 90 is 0 and 269 - 90 is 179, both giving 225; 270 gives
        // 180 and 89 gives 359, both giving 315.
        uint16_t aim;
        // The rest is lowered before it is tested. From 1 it reaches 0 and the aim goes on in the
        // same frame; from 2 it stops at 1 and the gun stays where it was.
        uint8_t rest;
        uint32_t anim;
        uint8_t rest_after;
        // The two cases starting at 315 show that the gun also turns back, and that it is left
        // alone when it already points the right way.
        uint16_t gun = 225;  // with its animation running
    } cases[] = {{89, 0, TERRAIN_WALKER_ANIM_GUN_315, 0},  {90, 0, TERRAIN_WALKER_ANIM_GUN_225, 0},  {269, 0, TERRAIN_WALKER_ANIM_GUN_225, 0},
                 {270, 0, TERRAIN_WALKER_ANIM_GUN_315, 0}, {270, 1, TERRAIN_WALKER_ANIM_GUN_315, 0}, {270, 2, TERRAIN_WALKER_ANIM_GUN_225, 1},
                 {90, 0, TERRAIN_WALKER_ANIM_GUN_225, 0, 315}, {89, 0, TERRAIN_WALKER_ANIM_GUN_315, 0, 315}};
    for (const Case& k : cases) {
        put_obj(hm, 5, 0,
                member(TERRAIN_WALKER_MEMBER_MAIN, 4, 150, 60).fire_point(uint32_t(k.gun) << 16).behaviour(k.gun == 225 ? TERRAIN_WALKER_ANIM_GUN_225 : TERRAIN_WALKER_ANIM_GUN_315)
                    .speed(int16_t(k.aim)).aux(k.rest));
        ASSERT_TRUE(call(TERRAIN_WALKER_MEMBER_MAIN).done()) << k.aim;
        EXPECT_EQ(obj(MEMBER).behaviour(), k.anim) << k.aim << " rest " << int(k.rest);
        EXPECT_EQ(obj(MEMBER).aux(), k.rest_after) << k.aim << " rest " << int(k.rest);
        EXPECT_EQ(obj(MEMBER).player_index(), 0) << k.aim << " rest " << int(k.rest);
    }
}

TEST_F(Squad, TypeFortyEightHangsFromTheCeilingByItsProbes) {
    struct Case {
        // The probes lie at (-16, -15), (-16, -16) and (+16, -15) from the member. These positions
        // are absolute and do not move with y as those in the floor test do.
        std::vector<std::pair<int16_t, int16_t>> terrain;
        // Inside the ceiling it goes down 2, and with nothing above it goes up 1, stopping at row
        // 29. Touching means that the upper left probe hits while the one a row lower does not;
        // then it stays.
        int16_t y, y_after;
        // At x 96 the left probe falls on column 80, the first of its cell.
        int16_t x = 100;
    } cases[] = {
        // At (100, 63) the probes (84, 48), (84, 47) and (116, 48) lie in three cells.
        {{{84, 48}}, 63, 65},  // in the ceiling: down 2
        {{{80, 48}}, 63, 65, 96},  // the probe on the cell's first column
        {{}, 63, 62},          // nothing above: up 1
        {{}, 29, 29},          // never above row 29
        {{{84, 47}}, 63, 63},  // touching it
        {{{116, 48}}, 63, 63},
    };
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    leader(1);
    for (const Case& k : cases) {
        clear_terrain(hm);
        for (const auto& [x, y] : k.terrain) put_terrain(hm, x, y);
        // The probes go from the script's position; last frame's drawn one lies elsewhere.
        put_obj(hm, 5, 0,
                member(TERRAIN_WALKER_MEMBER_MAIN, 4, k.x, k.y).fire_point(0).pos_y(fix(k.y) + int32_t(SCROLL_Y)).x(fix(k.x + 40))
                    .y(fix(k.y + 40)));
        ASSERT_TRUE(call(TERRAIN_WALKER_MEMBER_MAIN).done());
        // Rows are compared by their whole part, after the scroll's half pixel has been taken off.
        EXPECT_EQ(obj(MEMBER).pos_y() >> 16, k.y_after) << k.x << "," << k.y;
    }
}

// The wobble in the work block's four accumulators, computed here from the kit's tables.
TEST_F(Squad, TypeFortyEightWobblesItsSpriteByTheFourAccumulators) {
    leader(1);
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    // Four accumulators, each a value followed by its rate in 16.16. The sets are chosen to reach
    // every wrap in use: in the second, a goes from 358 to 360 and becomes 0, and b goes from 1 to
    // -1 and becomes 359.
    struct Pairs {
        uint32_t a, ar, s, sr, b, br, p, pr;
    } cases[] = {
        {0x00140000, 0x00010000, 0x00280000, 0x00018000, 0x00C80000, 0xFFF60000, 0x00100000, 0},
        {0x01660000, 0x00020000, 0x00310000, 0x00028000, 0x00010000, 0xFFFE0000, 0x01500000, 0x00010000},
    };
    for (const Pairs& k : cases) {
        const uint32_t w = work_block(5, 0);
        const uint32_t v[8] = {k.a, k.ar, k.s, k.sr, k.b, k.br, k.p, k.pr};
        // The pairs start 8 bytes into the work block and take 8 bytes each, so the values stand
        // at 8, 16, 24 and 32 with their rates behind them.
        for (uint32_t i = 0; i < 8; i++) hm.put32(w + 8 + 4 * i, v[i]);
        // Drawn last somewhere else: its script position is where the wobble starts.
        put_obj(hm, 5, 0, member(TERRAIN_WALKER_MEMBER_MAIN, 1, 120, 80).pos_y(fix(80) + int32_t(SCROLL_Y)).x(fix(10)).y(fix(20)));
        ASSERT_TRUE(call(TERRAIN_WALKER_MEMBER_MAIN).done());
        // The wobble acts on y alone; x is drawn straight from the script's position.
        EXPECT_EQ(obj(MEMBER).x(), fix(120));
        // Brings an angle back into 0 to 359 with one turn added or removed, which is enough
        // because the rates here are far below a full turn.
        auto wrap = [](uint32_t x) {
            if (int32_t(x) < 0) return x + (360u << 16);
            return int16_t(x >> 16) > 359 ? x - (360u << 16) : x;
        };
        const uint32_t A = wrap(k.a + k.ar), B = wrap(k.b + k.br), P = wrap(k.p + k.pr);
        uint32_t S = k.s + k.sr;
        // s is a size and not an angle, so it is clamped. In the second set 49 + 2.5 is 51.5 and
        // becomes 50.5: the whole part is cut to 50 and the fraction survives.
        if (int32_t(S) < 0) S = 0;
        else if ((S >> 16) > 50) S = (50u << 16) | (S & 0xFFFF);
        EXPECT_EQ(hm.ram32(w + 8), A);
        EXPECT_EQ(hm.ram32(w + 16), S);
        EXPECT_EQ(hm.ram32(w + 24), B);
        EXPECT_EQ(hm.ram32(w + 32), P);
        const uint32_t a = A >> 16, s = S >> 16, b = B >> 16, p = P >> 16;
        // Entries of the direction table at an offset that selects the y part, for distance 1 here
        // and for distance 50 in the next helper. They are kept unsigned so that products wrap at
        // 32 bits.
        auto c = [](uint32_t i) { return uint32_t(dir_entry(1, i + DIR_Y_OFFSET)); };
        auto c50 = [](uint32_t i) { return uint32_t(dir_entry(50, i + DIR_Y_OFFSET)); };
        // The angle between a and b decides the sign and the side below. The first set gives 21 +
        // 360 - 190 = 191, the second 0 + 360 - 359 = 1, so both branches are covered.
        const uint32_t m = (a + 360 - b) % 360;
        const uint32_t h = (s * c(m)) >> 16;
        const uint32_t kk = m > 179 ? h : uint32_t(-int32_t(h));
        // The correction is cut to 16 bits before it is used as a distance. Leaving out either
        // mask would change the result whenever kk is negative.
        const uint32_t n = ((((kk & 0xFFFF) * c(p)) >> 16) + kk) & 0xFFFF;
        const uint32_t q = (b + (m > 179 ? 90 : 270)) % 360;
        // The distance n is covered in steps of 50 plus a rest: 120 would be two entries for 50
        // and 20 times the entry for 1. The table's rounding makes this differ from n times the
        // unit entry, so the same split is needed here.
        EXPECT_EQ(uint32_t(obj(MEMBER).y()), uint32_t(fix(80)) + c(a) * s + (n / 50) * c50(q) + c(q) * (n % 50));
    }
}

// ---- types 10 and 29 ------------------------------------------------------------------------

TEST_F(Squad, TypeTenFiresOnlyWhileItsScriptAllowsAndRetriesAFailedShot) {
    leader(1, LEAD10);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    struct Case {
        const char* what;
        // Flag 0x20 is the script's permission to aim. It matters while no delay is running: the
        // third case fires without it because its delay was already counting.
        uint8_t flags, delay;
        bool room;
        bool aimed, shot;
        // Sub-state 1 is the cooling down after a shot. An allowed aim loads 3 from the record and
        // counts it to 2 in the same frame; a shot loads 30.
        uint8_t sub_after, delay_after;
    } cases[] = {
        {"not allowed", 0, 0, true, false, false, 0, 0},
        {"allowed, aims and counts", 0x20, 0, true, true, false, 0, 2},
        {"counts to the shot", 0, 1, true, false, true, 1, 30},
        {"no room: aims again", 0x20, 1, false, false, false, 0, 0},
    };
    for (const Case& k : cases) {
        pool_all_free(hm);
        leader(1, LEAD10);
        // Clears the key left by the previous case, so that the animation is picked anew from the
        // heading.
        hm.put32(work_block(5, 0) + ANIM_KEY, 0);
        hm.put16(RAM_RNG3_SEED, 0x1234);
        // Shots try group 9 and then group 10, so both must be full for the shot to fail.
        if (!k.room) {
            fill_group(9);
            fill_group(10);
        }
        // Returns the sprite list to its start, so the tiles read below belong to this case alone.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // Hit points above 255 leave a non-zero byte right after the delay.
        put_obj(hm, 5, 0,
                member(SQUAD10_MEMBER_MAIN, 0).flags(k.flags).aux(k.delay).speed(77).heading(int32_t(200u << 16)).hp(fix(0x0102)));
        const RowResult r = call(SQUAD10_MEMBER_MAIN);
        ASSERT_TRUE(r.done()) << k.what;
        const GameObj m = obj(MEMBER);
        // The seed shows whether an aim happened, since aiming draws a random number and counting
        // down does not.
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED) != 0x1234, k.aimed) << k.what;
        EXPECT_EQ(sub(m), k.sub_after) << k.what;
        EXPECT_EQ(m.aux(), k.delay_after) << k.what;
        EXPECT_EQ(m.behaviour(), dir_anim(200 / 90)) << k.what << ": the animation of its heading";
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(0x100 + 8 + 200 / 90)});
        // With the groups filled no shot can have been created, so an empty list is used instead
        // of searching among the fillers.
        const std::vector<uint32_t> shots = k.room ? live(9, SHOT_STATE_LAUNCHED) : std::vector<uint32_t>{};
        ASSERT_EQ(shots.size(), k.shot ? 1u : 0u) << k.what;
        if (!k.shot) continue;
        EXPECT_EQ(obj(shots[0]).x(), m.x() + fix(8));
        EXPECT_EQ(obj(shots[0]).y(), m.y() + fix(8));
        // The shot takes the aim angle stored in speed, 77, and not the member's heading of 200.
        EXPECT_EQ(obj(shots[0]).heading() >> 16, 77);
        EXPECT_EQ(obj(shots[0]).frame() >> 16, 0u);
    }
    // Cooling down it counts back to aiming; an unknown sub-state declines.
    put_obj(hm, 5, 0, member(SQUAD10_MEMBER_MAIN, 1).aux(1));
    ASSERT_TRUE(call(SQUAD10_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 0);
    put_obj(hm, 5, 0, member(SQUAD10_MEMBER_MAIN, 2));
    EXPECT_TRUE(declined_clean(call(SQUAD10_MEMBER_MAIN)));
}

TEST_F(Squad, TypeTenIsCaughtByTheVortexOnlyAfterItHasDrawnItself) {
    leader(2, LEAD10);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    put_obj(hm, 5, 0, member(SQUAD10_MEMBER_MAIN, 0).colour(0x40));
    ASSERT_TRUE(call(SQUAD10_MEMBER_MAIN).done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u) << "its own draw, then the pull-in's";
    EXPECT_EQ(coll_list(hm, COLL_TARGETS).front(), MEMBER) << "registered before the catch";
    // The catch pays type 10's value of 500 and no bonus, because one other member of the two is
    // still alive.
    EXPECT_EQ(score(1), 500u);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(obj(MEMBER).colour(), 0x33);
}

TEST_F(Squad, TypeTwentyNineRegistersWhileWaitingArmsOnScreenAndCoolsDown) {
    leader(1, LEAD29);
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    struct Case {
        // 335 is the last column that counts as on screen for arming; at 336 the member keeps
        // waiting but is already in the target list.
        int16_t x;
        bool armed;
    } cases[] = {{336, false}, {335, true}};
    for (const Case& k : cases) {
        // The list is emptied before each case so that the comparison finds exactly one entry, the
        // member itself.
        put_coll_list(hm, COLL_TARGETS, {});
        // The least hit point above 0 keeps it alive.
        put_obj(hm, 5, 0, member(SQUAD29_MEMBER_MAIN, 0, k.x).flags(OBJ_WAIT_ONSCREEN).behaviour(0x0E0F00).hp(1));
        ASSERT_TRUE(call(SQUAD29_MEMBER_MAIN).done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{MEMBER}) << k.x;
        // Coming on screen moves it from sub-state 0 to 1 and installs the animation over the
        // made-up behaviour planted above.
        EXPECT_EQ(sub(m), k.armed ? 1 : 0) << k.x;
        EXPECT_EQ(m.behaviour() == SQUAD29_ANIM, k.armed) << k.x;
        if (k.armed) {
            EXPECT_EQ(m.behaviour_timer(), 8) << "started and stepped in the same frame";
        }
    }
    // A stale drawn position is replaced whole by the moved one.
    put_obj(hm, 5, 0, member(SQUAD29_MEMBER_MAIN, 1).flags(0x20).aux(1).x(fix(10) + 0x1234).y(fix(20) + 0x5678));
    ASSERT_TRUE(call(SQUAD29_MEMBER_MAIN).done());
    // The fractions 0x1234 and 0x5678 would survive if just the pixel part were copied, so full
    // equality is checked.
    EXPECT_EQ(obj(MEMBER).x(), obj(MEMBER).pos_x());
    EXPECT_EQ(obj(MEMBER).y(), obj(MEMBER).pos_y());
    // With aux at 1 the delay runs out in this call: the shot leaves, sub-state 2 begins, and a
    // cooldown of 30 is loaded.
    EXPECT_EQ(sub(obj(MEMBER)), 2);
    EXPECT_EQ(obj(MEMBER).aux(), 30);
    EXPECT_EQ(live(9, SHOT_STATE_LAUNCHED).size(), 1u);
    // Shortens the cooldown to its last frame. The next call must return the member to sub-state
    // 1, where it can aim again.
    put_obj(hm, 5, 0, obj(MEMBER).aux(1));
    ASSERT_TRUE(call(SQUAD29_MEMBER_MAIN).done());
    EXPECT_EQ(sub(obj(MEMBER)), 1);
    put_obj(hm, 5, 0, member(SQUAD29_MEMBER_MAIN, 3));
    EXPECT_TRUE(declined_clean(call(SQUAD29_MEMBER_MAIN)));
    hm.poke_rom16(0x0E0F00, 29);
    // The word 29 stands where a script step is expected, and reading it makes the row decline.
    put_obj(hm, 5, 0, member(SQUAD29_MEMBER_MAIN, 1).script(0x0E0F00).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(call(SQUAD29_MEMBER_MAIN)));
}

// Only the type-48 floor walk follows the x scroll; every member follows the y scroll.
TEST_F(Squad, OnlyTheFloorWalkFollowsTheXScroll) {
    // One full pixel per frame, so the walker that follows it ends at 99 and the others stay at
    // 100.
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    clear_terrain(hm);
    put_player(hm, 0, PlayerRec{}.lives(-1).score(0));
    const struct {
        uint32_t row;
        uint8_t sub;
        int16_t x_after;
    } cases[] = {{TERRAIN_WALKER_MEMBER_MAIN, 0, 99}, {TERRAIN_WALKER_MEMBER_MAIN, 1, 100}, {TERRAIN_WALKER_MEMBER_MAIN, 2, 100}, {TERRAIN_WALKER_MEMBER_MAIN, 3, 100}, {TERRAIN_WALKER_MEMBER_MAIN, 4, 100},
                 {SQUAD10_MEMBER_MAIN, 1, 100}, {SQUAD29_MEMBER_MAIN, 2, 100}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.row) << " sub-state " << int(k.sub));
        leader(2, k.row == TERRAIN_WALKER_MEMBER_MAIN ? LEAD48 : k.row == SQUAD10_MEMBER_MAIN ? LEAD10 : LEAD29);
        // An aux of 9 keeps a delay or cooldown running, so no shot or change of sub-state gets in
        // the way.
        put_obj(hm, 5, 0, member(k.row, k.sub, 100, 90).aux(9).fire_point(0));
        ASSERT_TRUE(call(k.row).done());
        EXPECT_EQ(obj(MEMBER).pos_x(), fix(k.x_after));
        EXPECT_EQ(obj(MEMBER).x(), fix(k.x_after));
        // For type 48 the y check is kept to sub-state 1: with no terrain the floor walk drops 2
        // rows and the ceiling state rises 1, which would hide the scroll.
        if (k.row != TERRAIN_WALKER_MEMBER_MAIN || k.sub == 1) {
            EXPECT_EQ(obj(MEMBER).pos_y(), fix(90) - int32_t(SCROLL_Y));
        }
    }
}

TEST_F(Squad, EveryMemberFlashesWhileHit) {
    const auto run = [this](uint32_t r, uint32_t a) { return call(r, a); };
    // The sub-states are ones in which the member is scripted or cooling down, so that it stays in
    // place for repeated runs by the shared flash check.
    for (const auto& [row, sub, lead] : {std::tuple{TERRAIN_WALKER_MEMBER_MAIN, uint8_t(1), LEAD48}, std::tuple{SQUAD10_MEMBER_MAIN, uint8_t(1), LEAD10},
                                         std::tuple{SQUAD29_MEMBER_MAIN, uint8_t(2), LEAD29}}) {
        SCOPED_TRACE(hex(row));
        leader(2, lead);
        expect_hit_flash(hm, run, row, 5, 0, member(row, sub).aux(9).base_colour(0x2C));
    }
}

// With the first group of each pair full, shots and explosions go to the second.
TEST_F(Squad, ShotsAndExplosionsSpillIntoTheNextGroup) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150).score(0));
    const struct {
        uint32_t row;
        uint8_t sub;
        // Each object is one call away from firing: aux is 1, and the walker has one shot left in
        // its burst. Its angle comes from the gun, the others' from speed.
        GameObj o;
        int16_t dx, dy;
        int16_t heading;
    } shots[] = {
        {TERRAIN_WALKER_MEMBER_MAIN, 4, member(TERRAIN_WALKER_MEMBER_MAIN, 4, 120, 60).fire_point(225u << 16).counter(0).player_index(1).aux(1), 16, 7, 225},
        {SQUAD10_MEMBER_MAIN, 0, member(SQUAD10_MEMBER_MAIN, 0).aux(1).speed(77), 8, 8, 77},
        {SQUAD29_MEMBER_MAIN, 1, member(SQUAD29_MEMBER_MAIN, 1).aux(1).speed(88), 8, 8, 88},
    };
    for (const auto& k : shots) {
        SCOPED_TRACE(hex(k.row));
        pool_all_free(hm);
        // Group 9 is full and group 10 empty, so the shot must turn up in 10; the search there
        // would fail if the spawn gave up after the first group.
        fill_group(9);
        leader(2, k.row == TERRAIN_WALKER_MEMBER_MAIN ? LEAD48 : k.row == SQUAD10_MEMBER_MAIN ? LEAD10 : LEAD29);
        clear_terrain(hm);
        put_obj(hm, 5, 0, k.o);
        ASSERT_TRUE(call(k.row).done());
        ASSERT_EQ(live(10, SHOT_STATE_LAUNCHED).size(), 1u);
        const GameObj shot = obj(live(10, SHOT_STATE_LAUNCHED)[0]);
        EXPECT_EQ(shot.x(), obj(MEMBER).x() + fix(k.dx));
        EXPECT_EQ(shot.heading() >> 16, k.heading);
    }
    for (const auto& [row, dx, dy] : {std::tuple{TERRAIN_WALKER_MEMBER_MAIN, 16, 7}, std::tuple{SQUAD10_MEMBER_MAIN, 8, 8}, std::tuple{SQUAD29_MEMBER_MAIN, 8, 8}}) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        fill_group(3);
        leader(2);
        // Item 0 means none is dropped, and two members are counted, so this kill brings no bonus.
        // The explosion is what is left to check.
        put_obj(hm, 5, 0, member(row, 1).hp(0).item(0));
        ASSERT_TRUE(call(row).done());
        ASSERT_EQ(live(4, EXPL_STATE_BREAK_UP_SPREAD).size(), 1u);
        const GameObj b = obj(live(4, EXPL_STATE_BREAK_UP_SPREAD)[0]);
        EXPECT_EQ(b.x(), fix(150 + dx));
        EXPECT_EQ(b.y(), fix(90 + dy));
        // Heading 180 and speed 7 are the values member() sets, so the explosion takes over the
        // motion in the second group as well.
        EXPECT_EQ(b.heading() >> 16, 180);
        EXPECT_EQ(b.move_speed() >> 16, 7);
    }
}

// ---- the table --------------------------------------------------------------------------

TEST(SquadronRows, NineObjectRowsOfStageEnemiesTwo) {
    // Each family contributes a leader, a member start and a member main, three times three rows.
    expect_obj_rows({LEAD48, TERRAIN_WALKER_MEMBER_START, TERRAIN_WALKER_MEMBER_MAIN, LEAD10, SQUAD10_MEMBER_START, SQUAD10_MEMBER_MAIN, LEAD29, SQUAD29_MEMBER_START, SQUAD29_MEMBER_MAIN}, 8);
}

}  // namespace
