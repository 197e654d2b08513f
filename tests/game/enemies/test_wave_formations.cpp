// The wave-motion formations, the break-up member and the waiting leaders,
// each called through its row on fabricated records, scripts and tables.
#include <algorithm>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/fn_0EBEF0.h"
#include "game/enemies/stage_enemies_2/obj_0EBA96.h"
#include "game/enemies/stage_enemies_2/obj_0EC65E.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/objects_ram.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t T43_LEADER = 0x0EC65E;
constexpr uint32_t T3_LEADER = 0x0EBA96;
constexpr uint32_t BREAK_LEADER = 0x0EBEF0, BREAK_MEMBER = 0x0EBF44;
// ROM the rows read.
constexpr uint32_t FRAME = 0x0E0000;       // one tile
// Columns stand in the upper word and rows in the lower, so the long poked here is 0x00030002. The
// dormant-member test draws this grid instead of the single tile, because a grid draw leaves
// different values in D0 and D1.
constexpr uint32_t GRID_FRAME = 0x0E0010;  // 3 x 2 cells
constexpr uint32_t FIRE_POINT = 0x0E0040;
// Objects and states.
constexpr uint32_t LEADER = obj_addr(7, 0);
constexpr uint32_t MEMBER = obj_addr(5, 0);
constexpr uint32_t MEMBER2 = obj_addr(5, 1);
// The constructor and the wave test put the sprite cursor back here. One tile advances it by 16
// bytes, so a cursor of SPRITE_START + 16 after a call proves exactly one draw.
constexpr uint32_t SPRITE_START = 0x600310;
// This is 1.5 pixels a frame in 16.16 fixed point: a member put at y 80 stands at 78.5 after one
// call. The half pixel makes a dropped fraction show up in the exact position checks.
constexpr uint32_t SCROLL_Y = 0x00018000;

// Shifting as unsigned keeps negative pixels well defined: fix(-33) gives 0xFFDF0000, whose upper
// word is -33 again.
int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }

// Each test starts from a fresh fixture with free pools, fabricated ROM and one live player. State
// carries over between the cases inside one test, so the loops below free the pools, scores, lists
// and sprite cursor again themselves wherever a case depends on them.
class Formation : public GameTest {
protected:
    Formation() {
        pool_all_free(hm);
        rom_geometry(hm);
        rom_work_blocks(hm);
        rom_item_colours(hm);
        hm.poke_rom32(FRAME, 0x00010001);
        hm.poke_rom32(FRAME + 4, 0x01230040);
        hm.poke_rom32(GRID_FRAME, 0x00030002);
        hm.poke_rom16(FIRE_POINT, 2);
        hm.poke_rom16(FIRE_POINT + 2, 3);
        for (const uint32_t rec : {ROM_MOVER_0EC8EE, WAVE_RIDER_MOVER, 0x0EC136u}) mover(rec);
        // An entry lasts 4 frames plus the low three bits of its own address, so tables at
        // different addresses can have different lengths. The crest test recomputes the same sum
        // to tell which table was started, and the two must change together.
        for (const uint32_t a : {WAVY_ANIM, WAVE_RIDER_ANIM_PHASE_90, WAVE_RIDER_ANIM_PHASE_270, BREAKUP_ANIM_ACTIVE, BREAKUP_ANIM_BREAK_UP})
            anim(a, uint16_t(4 + (a & 7)), a == WAVE_RIDER_ANIM_PHASE_90 ? 0x41 : 0x02);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        hm.put32(RAM_SCROLL_VEL_Y, SCROLL_Y);
        hm.put32(RAM_SCROLL_VEL, 0x00024000);  // the x scroll, which none of these families follows
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // Player 1 stands at (40, 60), which the homing test turns into an aim point of (63, 75).
        // Moving the player changes the angles expected there.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(60).score(0));
        // Player 2 is out of play but keeps a valid record with a score of 0, so the vortex test
        // can name it as the killer and check that it gains nothing.
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
    }

    // Hit points 3, attack 1, and four work-block pairs that name their sub-record.
    void mover(uint32_t rec) {
        // A start state puts this word in the upper half of the member's hit points, so 3 becomes
        // fix(3).
        hm.poke_rom16(rec + MOVER_HP, 3);
        hm.poke_rom16(rec + MOVER_ATTACK, 1);
        // Each long packs two signed words: -8 and 10 for x, -12 and 12 for y.
        hm.poke_rom32(rec + MOVER_BOX_X, 0xFFF8000A);
        hm.poke_rom32(rec + MOVER_BOX_Y, 0xFFF4000C);
        // A pair takes 6 bytes in ROM, a word and then a long, but 8 bytes in the work block. Pair
        // 1 holds the word 11 and the long 0x00020001; its word ends up as 11 << 16 at work block
        // + 16. Distinct numbers in every pair make a swapped or shifted copy visible.
        for (uint32_t i = 0; i < 4; i++) {
            hm.poke_rom16(rec + MOVER_PAIRS + 6 * i, uint16_t(10 + i));
            hm.poke_rom32(rec + MOVER_PAIRS + 6 * i + 2, 0x00010000 * (i + 1) + i);
        }
    }
    // One entry of `frames` frames, then a hold; its data long is the fire point.
    void anim(uint32_t at, uint16_t frames, uint16_t attr) {
        // An entry is 12 bytes long, so the hold marker 0x8000 goes at +12. The data long at +8 is
        // also where the break-up test expects A1 to point after an animation has been started.
        hm.poke_rom16(at, frames);
        hm.poke_rom16(at + 2, attr);
        hm.poke_rom32(at + 4, FRAME);
        hm.poke_rom32(at + 8, FIRE_POINT);
        hm.poke_rom16(at + 12, 0x8000);
        hm.poke_rom16(at + 14, 0);
    }

    // A leader reuses general fields: counter holds the spawns left, player_index the members
    // still counted, and aux the frames until the next spawn. It stands at pixel (100, 80), the
    // origin of the placements checked below. An interval of 1 makes the very next call spawn.
    void leader(uint8_t spawn_count, uint8_t members, uint8_t interval, uint32_t state, uint8_t item = 0) {
        put_obj(hm, 7, 0,
                GameObj{}.handler(state).x(0x00640000).y(0x00500000).counter(spawn_count).player_index(members)
                    .aux(interval).item(item));
    }
    // A member in MAIN at pixel (x, y) with its work block's pairs given.
    GameObj member(uint32_t state) const {
        // The work block is the one of slot 0 even when the record is placed in slot 1, so two
        // members built here share their pairs. The fire point 0x00010000 lets the type 43 wave
        // run, while 0x0000FFFF holds it still. Position and shown position both start at (120,
        // 80), and hit points at 2 keep the member alive unless a test changes them.
        return GameObj{}
            .handler(state)
            .parent(LEADER)
            .param(work_block(5, 0))
            .pos_x(fix(120))
            .pos_y(fix(80))
            .x(fix(120))
            .y(fix(80))
            .hp(fix(2))
            .frame(FRAME)
            .fire_point(0x00010000)
            .behaviour(WAVY_ANIM)
            .behaviour_timer(3)
            .timer(0)    // sub-state and flags
            .move_op(0)  // no motion op running
            .counter(0)
            .player_index(0)
            .aux(0)
            .base_colour(0x33);
    }
    // The first long of a pair is the current value and the second is what each frame adds to it,
    // both 16.16. Pair 0 starts at block + 8, and pairs 1, 2 and 3 follow at + 16, + 24 and + 32.
    void pairs(uint32_t block, const std::vector<std::pair<uint32_t, uint32_t>>& p) {
        for (uint32_t i = 0; i < p.size(); i++) {
            hm.put32(block + 8 + 8 * i, p[i].first);
            hm.put32(block + 12 + 8 * i, p[i].second);
        }
    }

    // Serves the rows that are expected to keep the caller's registers. The break-up rows hand
    // registers back and go through call_row with the object in A0 instead.
    RowResult call_obj(uint32_t row, uint32_t obj) { return call_obj_row(row, obj, RegsAfter::kept); }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    void flashes(uint32_t row, const GameObj& o) {
        // The record under test is placed in group 5, slot 0, the slot whose work block member()
        // names.
        expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return call_obj(r, a); }, row, 5, 0, o);
    }
    uint32_t score() const { return PlayerRec::at(hm, PLAYER_RECS[0]).score(); }
    uint8_t leader_count() const { return obj(LEADER).player_index(); }
};

// ---- leaders and a whole group -------------------------------------------------------

TEST_F(Formation, Type43GroupSpawnsTwentyFramesApartAndTheLastKillGivesTheBonus) {
    // Two spawns, two members and an interval of 1: the first call below steps the interval to 0
    // and spawns at once.
    leader(2, 2, 1, T43_LEADER, 6);
    // Draws 0xE0 and 0x60: bits 5 and 6 set on both, so the mask of 63 shows.
    hm.put16(RAM_RNG3_SEED, 0x2CCD);
    ASSERT_TRUE(call_obj(T43_LEADER, LEADER).done());
    // Two random bytes: x first, then y, each (r AND 63) - 32 pixels.
    const uint16_t s1 = uint16_t(0x2CCD * 5 + 1), s2 = uint16_t(s1 * 5 + 1);
    // The seed steps to 0xE002 and then 0x600B, so the two bytes drawn are 0xE0 and 0x60. Both
    // become 32 under the mask and 0 after the subtraction, which puts this member exactly on the
    // leader at (100, 80). Without the mask x would be 192 pixels further on.
    GameObj m = obj(MEMBER);
    EXPECT_EQ(m.handler(), WAVY_MEMBER_START);
    EXPECT_EQ(m.parent(), LEADER);
    EXPECT_EQ(m.pixel_x(), 100 + ((s1 >> 8) & 63) - 32);
    EXPECT_EQ(m.pixel_y(), 80 + ((s2 >> 8) & 63) - 32);
    // One spawn is still to come, and the item is held back for the last one.
    EXPECT_EQ(m.item(), 0);
    EXPECT_EQ(obj(LEADER).counter(), 1);
    EXPECT_EQ(obj(LEADER).aux(), 20);

    // The reload of 20 falls to 1 over these 19 calls, so slot 1 must still be free afterwards.
    // The call after them reaches 0 and spawns.
    for (int i = 0; i < 19; i++) ASSERT_TRUE(call_obj(T43_LEADER, LEADER).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    ASSERT_TRUE(call_obj(T43_LEADER, LEADER).done());
    EXPECT_EQ(obj(MEMBER2).handler(), WAVY_MEMBER_START);
    EXPECT_EQ(obj(MEMBER2).item(), 6) << "the last member carries the leader's item";
    EXPECT_EQ(obj(LEADER).counter(), 0);
    const RowResult idle = call_obj(T43_LEADER, LEADER);
    EXPECT_TRUE(idle.ram.empty()) << "a leader with no spawn left only waits";

    // Both members start, then die to player 1's ship.
    for (const uint32_t a : {MEMBER, MEMBER2}) ASSERT_TRUE(call_obj(WAVY_MEMBER_START, a).done());
    // Both members are marked dead before either one runs. One has exactly 0 hit points and the
    // other a negative value, so both ways of being destroyed are covered. The hit partner is
    // player 1's record, which is the one paid.
    for (const uint32_t a : {MEMBER, MEMBER2}) {
        GameObj k = obj(a);
        put_obj(hm, 5, a == MEMBER ? 0 : 1, k.hp(a == MEMBER ? 0 : -fix(1)).hit_by(2).hit_partner(PLAYER_RECS[0]));
    }
    // The leader still counts two members here, so this kill pays its own 200 points and no bonus.
    ASSERT_TRUE(call_obj(WAVE_STATE_MEMBER, MEMBER).done());
    EXPECT_EQ(score(), 200u);
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_BREAK_UP_SPREAD);
    EXPECT_TRUE(obj_is_free(hm, 0, 0)) << "no item, no popup";

    ASSERT_TRUE(call_obj(WAVE_STATE_MEMBER, MEMBER2).done());
    // The second kill adds 200 for the member and 2000 for the group to the 200 already scored.
    EXPECT_EQ(score(), 2400u);
    // The popup takes slot 0 and the item slot 1, which fixes their order: the bonus is given
    // before the item is dropped.
    const GameObj popup = obj(obj_addr(0, 0)), item = obj(obj_addr(0, 1));
    EXPECT_EQ(popup.handler(), OBJ_STATE_SCORE_POPUP);
    EXPECT_EQ(popup.param(), 2000u);
    EXPECT_EQ(item.handler(), OBJ_STATE_ITEM);
    // Only the low byte of the parameter is the item number. The upper three bytes are those of
    // the last object address spawned, here the popup's, and they are checked so that this
    // carried-over value is kept.
    EXPECT_EQ(item.param(), (obj_addr(0, 0) & 0xFFFFFF00) | 6);
    EXPECT_EQ(leader_count(), 0);
    // The last kill only brought the count to 0. The leader notices it on its own next call and
    // ends then.
    ASSERT_TRUE(call_obj(T43_LEADER, LEADER).done());
    EXPECT_EQ(obj(LEADER).handler(), OBJ_DYING1);
}

// Every spawn failing: each attempt still spends a spawn and reloads the
// period, only the member count pays for it, and nothing is placed (type 43
// draws its placement only for a member it has).
TEST_F(Formation, SpawnFailuresAloneEndTheGroup) {
    // Type 3 waits 10 frames between attempts and type 43 waits 20. Everything else about a failed
    // spawn is the same for both, so one body covers the two rows.
    for (const auto& [row, period] : {std::pair{T3_LEADER, 10}, std::pair{T43_LEADER, 20}}) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        // A member goes to group 5 or, when that is full, to group 6. Both must be filled for a
        // spawn to fail.
        fill_group(hm, 5);
        fill_group(hm, 6);
        hm.put16(RAM_RNG3_SEED, 0x2CCD);
        leader(2, 2, 1, row, 6);
        const RowResult first = call_obj(row, LEADER);
        ASSERT_TRUE(first.done());
        EXPECT_EQ(leader_count(), 1);
        EXPECT_EQ(obj(LEADER).counter(), 1);
        EXPECT_EQ(obj(LEADER).aux(), period);
        // An unchanged seed shows that type 43 looks for a slot before it draws a position.
        // Drawing first would shift every later random number in the game.
        EXPECT_FALSE(first.changed(RAM_RNG3_SEED));
        for (int i = 0; i < period - 1; i++) ASSERT_TRUE(call_obj(row, LEADER).done());
        EXPECT_EQ(leader_count(), 1) << "one period between attempts";
        // This call makes the second attempt, which takes the count from 1 to 0. The leader is
        // still in its row at the end of it and goes only on the call after, just as it does after
        // a last kill.
        ASSERT_TRUE(call_obj(row, LEADER).done());
        EXPECT_EQ(leader_count(), 0);
        EXPECT_EQ(obj(LEADER).counter(), 0);
        EXPECT_EQ(obj(LEADER).handler(), row);
        ASSERT_TRUE(call_obj(row, LEADER).done());
        EXPECT_EQ(obj(LEADER).handler(), OBJ_DYING1);
    }
}

// Only the last attempt hands on the leader's item: when that one finds both
// groups full, the member that does exist keeps none and the group has no item.
TEST_F(Formation, ALastSpawnWithNoRoomLeavesTheGroupWithoutItsItem) {
    for (const auto& [row, period] : {std::pair{T3_LEADER, 10}, std::pair{T43_LEADER, 20}}) {
        SCOPED_TRACE(hex(row));
        pool_all_free(hm);
        leader(2, 2, 1, row, 6);
        // The groups are still empty for this first attempt, so slot 0 gets a real member. They
        // are filled only afterwards, which makes the second and last attempt the one that fails.
        ASSERT_TRUE(call_obj(row, LEADER).done());
        ASSERT_EQ(obj(MEMBER).parent(), LEADER);
        fill_group(hm, 5);
        fill_group(hm, 6);
        // One full period of calls ends on the second attempt. It lowers the member count from 2
        // to 1 and uses up the last spawn.
        for (int i = 0; i < period; i++) ASSERT_TRUE(call_obj(row, LEADER).done());
        EXPECT_EQ(leader_count(), 1) << "the member that exists still counts";
        EXPECT_EQ(obj(LEADER).counter(), 0);
        EXPECT_EQ(obj(MEMBER).item(), 0);
        EXPECT_EQ(obj(MEMBER2).handler(), 0u) << "nothing written past the full groups";
        ASSERT_TRUE(call_obj(row, LEADER).done());
        EXPECT_EQ(obj(LEADER).handler(), row) << "a live member keeps its leader";
    }
}

// With group 5 full a member goes to group 6, placed all the same.
TEST_F(Formation, MembersSpillIntoGroupSix) {
    fill_group(hm, 5);
    leader(2, 2, 1, T3_LEADER, 6);
    ASSERT_TRUE(call_obj(T3_LEADER, LEADER).done());
    const GameObj m = obj(obj_addr(6, 0));
    EXPECT_EQ(m.handler(), WAVE_RIDER_MEMBER_START);
    EXPECT_EQ(m.parent(), LEADER);
    EXPECT_EQ(m.x(), 0x00640000);
    // The row is 116, not the leader's 80: type 3 takes only x from its leader.
    EXPECT_EQ(m.y(), 0x00740000);
    // A spawn that succeeds leaves the member count alone; only failures, deaths and escapes lower
    // it.
    EXPECT_EQ(leader_count(), 2);

    // Type 43 places its member in group 6 by its draws, and the last one takes the item there.
    pool_all_free(hm);
    fill_group(hm, 5);
    hm.put16(RAM_RNG3_SEED, 0x2CCD);
    // With a single spawn the first member is also the last, so it must carry item 6 at once, even
    // though it lands in group 6.
    leader(1, 1, 1, T43_LEADER, 6);
    ASSERT_TRUE(call_obj(T43_LEADER, LEADER).done());
    const uint16_t s1 = uint16_t(0x2CCD * 5 + 1), s2 = uint16_t(s1 * 5 + 1);
    const GameObj m43 = obj(obj_addr(6, 0));
    EXPECT_EQ(m43.handler(), WAVY_MEMBER_START);
    EXPECT_EQ(m43.parent(), LEADER);
    EXPECT_EQ(m43.pixel_x(), 100 + ((s1 >> 8) & 63) - 32);
    EXPECT_EQ(m43.pixel_y(), 80 + ((s2 >> 8) & 63) - 32);
    EXPECT_EQ(m43.item(), 6);
    EXPECT_EQ(leader_count(), 1);
}

TEST_F(Formation, Type3LeaderPlacesItsMemberOnRow116AndEndsUnderClearAll) {
    leader(3, 3, 1, T3_LEADER);
    const RowResult r = call_obj(T3_LEADER, LEADER);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(MEMBER).handler(), WAVE_RIDER_MEMBER_START);
    EXPECT_EQ(obj(MEMBER).x(), 0x00640000);
    EXPECT_EQ(obj(MEMBER).y(), 0x00740000);
    EXPECT_EQ(obj(LEADER).aux(), 10);
    EXPECT_FALSE(r.changed(RAM_RNG3_SEED));
    // An interval of 0 wraps to 255 and waits; only the step to 0 spawns.
    for (const uint32_t row : {T3_LEADER, T43_LEADER}) {
        leader(2, 3, 0, row);
        // Slot 0 still holds the member spawned above, so a wrong spawn would land in slot 1.
        // Freeing that slot first makes the check below meaningful.
        obj_set_free(hm, 5, 1, true);
        ASSERT_TRUE(call_obj(row, LEADER).done());
        EXPECT_EQ(obj(LEADER).aux(), 255) << hex(row);
        EXPECT_EQ(obj(LEADER).counter(), 2) << hex(row);
        EXPECT_TRUE(obj_is_free(hm, 5, 1)) << hex(row);
    }
    // The leader still has two spawns and three members to its name, so the flag is the only thing
    // that can end it here.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(call_obj(T3_LEADER, LEADER).done());
    EXPECT_EQ(obj(LEADER).handler(), OBJ_DYING1);
}

TEST_F(Formation, WaitStatesEndTheirLeaderOnceNoMemberIsLeft) {
    for (const uint32_t row : {0x0EB2B0u, 0x0ED76Eu, 0x0EDBFEu, 0x0EE42Eu, 0x0EEB76u, 0x0EF8F8u, 0x0EFE92u}) {
        // With one member counted and no spawns left, a call must write nothing at all, even
        // though the clear-all flag is set.
        leader(0, 1, 0, row);
        hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);  // not looked at
        RowResult r = call_obj(row, LEADER);
        ASSERT_TRUE(r.done()) << hex(row);
        EXPECT_TRUE(r.ram.empty()) << hex(row);
        leader(0, 0, 7, row);  // the count is the byte +34 alone: the interval beside it is not read
        r = call_obj(row, LEADER);
        EXPECT_EQ(obj(LEADER).handler(), OBJ_DYING1) << hex(row);
        // Ending writes the handler long and nothing else, so the other fields of the leader's
        // record stay as they were.
        EXPECT_TRUE(writes_only(r, {{LEADER, LEADER + 3}})) << hex(row);
    }
}

// ---- members ------------------------------------------------------------------------

TEST_F(Formation, StartsFillTheMoverFieldsAndInstallTheirMain) {
    // The type 3 member starts on the animation of phase 270, the same table it restarts later
    // when its phase reaches 270.
    struct Case {
        uint32_t row, main, script, anim;
    } cases[] = {{WAVY_MEMBER_START, WAVE_STATE_MEMBER, WAVY_SCRIPT, WAVY_ANIM}, {WAVE_RIDER_MEMBER_START, WAVE_RIDER_MEMBER_MAIN, WAVE_RIDER_SCRIPT, WAVE_RIDER_ANIM_PHASE_270}};
    for (const Case& k : cases) {
        // Collision flags start as 0xFF so that the 0x04 expected below proves the byte is
        // replaced and not merged. Item 3 picks the colour.
        put_obj(hm, 5, 0, GameObj{}.handler(k.row).item(3).coll_flags(0xFF).x(fix(9)).y(fix(7)));
        ASSERT_TRUE(call_obj(k.row, MEMBER).done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.handler(), k.main);
        EXPECT_EQ(m.hp(), fix(3));
        EXPECT_EQ(m.coll_flags(), 0x04) << "takes damage, preferred homing target";
        EXPECT_EQ(m.colour(), item_colour(3));
        EXPECT_EQ(m.base_colour(), item_colour(3));
        EXPECT_EQ(m.param(), work_block(5, 0));
        // The second pair's word, 10 + 1, must sit in the upper half of its long with a zero
        // fraction.
        EXPECT_EQ(hm.ram32(work_block(5, 0) + 16), 11u << 16);
        EXPECT_EQ(m.script(), k.script);
        EXPECT_EQ(m.behaviour(), k.anim);
        // The shown position is copied into the motion position, so the first frame of movement
        // continues from where the leader placed the member.
        EXPECT_EQ(m.pos_y(), fix(7));
    }
}

TEST_F(Formation, EscapeCancelsTheBonusForTheWholeGroup) {
    leader(0, 2, 0, T43_LEADER);
    // The left edge is tested on whole pixels: -33 has escaped, while -32 further down has not.
    put_obj(hm, 5, 0, member(WAVE_STATE_MEMBER).pos_x(fix(-33)));
    // The second member is destroyed but still has to run, which lets the test see what an earlier
    // escape does to the kill that empties the group.
    put_obj(hm, 5, 1, member(WAVE_STATE_MEMBER).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).item(4).move_speed(0x00071234));
    const RowResult out = call_obj(WAVE_STATE_MEMBER, MEMBER);
    ASSERT_TRUE(out.done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    // Bit 0 of the leader's flags records the escape. It stays set after this member is gone, and
    // the last kill reads it before giving the bonus.
    EXPECT_EQ(obj(LEADER).flags() & 1, 1);
    EXPECT_EQ(leader_count(), 1);
    EXPECT_EQ(score(), 0u);

    // Slot 0 is used again for a member with the smallest positive hit points, 1/65536. It stays
    // alive only if all 32 bits are compared.
    put_obj(hm, 5, 0, member(WAVE_STATE_MEMBER).pos_x(fix(-32)).hp(1));
    ASSERT_TRUE(call_obj(WAVE_STATE_MEMBER, MEMBER).done());
    EXPECT_EQ(obj(MEMBER).handler(), WAVE_STATE_MEMBER) << "x = -32 is still on screen, a fraction of a hit point alive";

    ASSERT_TRUE(call_obj(WAVE_STATE_MEMBER, MEMBER2).done());
    EXPECT_EQ(leader_count(), 0);
    EXPECT_EQ(score(), 200u) << "no bonus after an escape";
    const uint32_t blast = obj_addr(3, 0);
    // A type 43 explosion appears 15 pixels right and down of the member, with a fixed heading of
    // 180. The y expected is 95 and not 93.5, so the frame's scroll has not been applied to a
    // destroyed member.
    EXPECT_EQ(obj(blast).pixel_x(), 120 + 15);
    EXPECT_EQ(obj(blast).pixel_y(), 80 + 15);
    EXPECT_EQ(hm.ram16(blast + 88), 180);
    EXPECT_EQ(hm.ram16(blast + 96), 7) << "the speed word";
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_ITEM);
    // With no popup the explosion was the last object spawned, so the item's parameter carries the
    // upper bytes of its address.
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), (blast & 0xFFFFFF00) | 4);

    // Type 3 explodes 8 pixels on with its own heading; with group 3 full the
    // explosion goes to group 4.
    pool_all_free(hm);
    fill_group(hm, 3);
    leader(0, 2, 0, T3_LEADER);
    // The heading 0x00570000 and speed 0x00061234 reach the explosion as the whole words 0x57 and
    // 6. The fraction of the speed is dropped.
    put_obj(hm, 5, 1, member(WAVE_RIDER_MEMBER_MAIN).hp(0).item(0).heading(int32_t(0x00570000)).move_speed(0x00061234));
    ASSERT_TRUE(call_obj(WAVE_RIDER_MEMBER_MAIN, MEMBER2).done());
    const uint32_t blast4 = obj_addr(4, 0);
    EXPECT_EQ(obj(blast4).handler(), EXPL_STATE_BREAK_UP_SPREAD);
    EXPECT_EQ(obj(blast4).pixel_x(), 120 + 8);
    EXPECT_EQ(obj(blast4).pixel_y(), 80 + 8);
    EXPECT_EQ(hm.ram16(blast4 + 88), 0x57);
    EXPECT_EQ(hm.ram16(blast4 + 96), 6);
}

// With groups 3 and 4 full a destroyed member has no explosion: it still pays,
// counts its leader down and drops its item, whose parameter then carries the
// failed spawn's all-ones upper bytes unless the bonus popup came after it.
TEST_F(Formation, NoRoomForTheExplosionStillCountsDownAndDropsTheItem) {
    // A count of 1 makes the member the last of its group, so it earns 200 + 2000 and a popup. A
    // count of 2 earns 200 alone. Both member rows must agree.
    struct Case {
        uint32_t row;
        uint8_t count;
        uint32_t points;
        bool popup;
    } cases[] = {{WAVE_STATE_MEMBER, 2, 200, false}, {WAVE_RIDER_MEMBER_MAIN, 2, 200, false}, {WAVE_STATE_MEMBER, 1, 2200, true},
                 {WAVE_RIDER_MEMBER_MAIN, 1, 2200, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.row) << " count " << int(k.count));
        pool_all_free(hm);
        fill_group(hm, 3);
        fill_group(hm, 4);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        leader(0, k.count, 0, T43_LEADER);
        put_obj(hm, 5, 0, member(k.row).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).item(5));
        ASSERT_TRUE(call_obj(k.row, MEMBER).done());
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(score(), k.points);
        EXPECT_EQ(leader_count(), k.count - 1);
        // The popup, when there is one, takes slot 0 and moves the item to slot 1.
        const uint32_t item = obj_addr(0, k.popup ? 1 : 0);
        EXPECT_EQ(obj(item).handler(), OBJ_STATE_ITEM);
        // Without a popup the failed explosion leaves 0xFFFFFFFF behind, and replacing its low
        // byte by item 5 gives 0xFFFFFF05. A popup spawned later overwrites that with its own
        // address.
        EXPECT_EQ(obj(item).param(), (k.popup ? obj_addr(0, 0) & 0xFFFFFF00 : 0xFFFFFF00) | 5);
        if (k.popup) {
            EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_SCORE_POPUP);
        }
    }
}

TEST_F(Formation, MembersFlashWhileHit) {
    leader(0, 2, 0, T3_LEADER);
    for (const uint32_t row : {WAVE_STATE_MEMBER, WAVE_RIDER_MEMBER_MAIN}) {
        SCOPED_TRACE(hex(row));
        // The phase is 0x14, or 20, and its step is 0. It stays clear of 90 and 270, where a type
        // 3 member would restart its animation in the middle of the flash check.
        pairs(work_block(5, 0), {{0x00140000, 0}, {0, 0}, {0, 0}, {0, 0}});
        // A cooldown of 5 is above the value at which a type 3 member tries to fire, so the flash
        // is checked without a shot.
        flashes(row, member(row).aux(5).base_colour(0x2C));
    }
    // The break-up member runs in register form and leaves its draw's registers.
    const auto call_fn = [this](uint32_t row, uint32_t a) {
        native_regs_t regs = entry_regs();
        regs.a[0] = a;
        return call_row(row, StackCall{}, regs);
    };
    // Sub-state 1 is the active one, in which this member can be hit.
    expect_hit_flash(hm, call_fn, BREAK_MEMBER, 5, 0,
                     member(BREAK_MEMBER).timer_byte(1).behaviour(BREAKUP_ANIM_ACTIVE).base_colour(0x2C));
}

TEST_F(Formation, ClearAllEndsMembersWithoutPointsItemOrBonus) {
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // A living member cleared away pays nothing. One that is already out of hit points still pays
    // its 200, but even as the last of its group it gets no bonus and drops no item.
    struct Case {
        uint32_t row;
        uint8_t count;
        int32_t hp;
        uint32_t points;
    } cases[] = {{WAVE_STATE_MEMBER, 2, fix(1), 0}, {WAVE_STATE_MEMBER, 1, fix(1), 0}, {WAVE_RIDER_MEMBER_MAIN, 1, 0, 200}, {WAVE_RIDER_MEMBER_MAIN, 2, 0, 200},
                 {WAVE_RIDER_MEMBER_MAIN, 1, fix(1), 0}};
    for (const Case& k : cases) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        leader(0, k.count, 0, T43_LEADER);
        put_obj(hm, 5, 0, member(k.row).hp(k.hp).item(5).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(call_obj(k.row, MEMBER).done());
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_BREAK_UP_SPREAD) << "the explosion still comes";
        EXPECT_TRUE(obj_is_free(hm, 0, 0)) << "no popup, no item";
        EXPECT_EQ(score(), k.points);
        // The count goes down here as well; otherwise the leader would go on waiting for members
        // that no longer exist.
        EXPECT_EQ(leader_count(), k.count - 1);
    }

    // Without the flag only its hit points end a type-3 member, compared as a whole signed long.
    hm.put8(RAM_GAME_FLAGS, 0);
    // The values 1 and 0x00008000 have an upper word of 0 and must still count as alive. Testing
    // whole hit points alone would end both members.
    for (const auto& [hp, dies] : {std::pair{0, true}, std::pair{-fix(1), true}, std::pair{1, false},
                                   std::pair{0x00008000, false}}) {
        SCOPED_TRACE(hex(uint32_t(hp)));
        pool_all_free(hm);
        leader(0, 2, 0, T3_LEADER);
        put_obj(hm, 5, 0, member(WAVE_RIDER_MEMBER_MAIN).hp(hp));
        ASSERT_TRUE(call_obj(WAVE_RIDER_MEMBER_MAIN, MEMBER).done());
        EXPECT_EQ(obj(MEMBER).handler(), dies ? OBJ_DYING1 : WAVE_RIDER_MEMBER_MAIN);
    }
}

TEST_F(Formation, VortexCatchPaysThroughTheScoringPlayerAndTheLastGivesTheBonus) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // Each case gives the members left, whether one escaped earlier, the clear-all flag, the
    // points due and whether a popup appears. Only a count of 1 with no escape and no clear-all
    // reaches 2200. The last two fields default to a living type 3 member.
    struct Case {
        uint8_t count, escaped;
        bool clear_all;
        uint32_t points;
        bool popup;
        uint32_t row = WAVE_RIDER_MEMBER_MAIN;
        int32_t hp = fix(2);
    } cases[] = {{1, 0, false, 2200, true}, {2, 0, false, 200, false}, {1, 1, false, 200, false},
                 {1, 0, true, 200, false}, {1, 0, false, 2200, true, WAVE_STATE_MEMBER}, {2, 0, false, 200, false, WAVE_STATE_MEMBER},
                 // Caught before its hit points or the clear flag are looked at: player 2's kill pays player 1.
                 {2, 0, true, 200, false}, {2, 0, false, 200, false, WAVE_RIDER_MEMBER_MAIN, 0}, {1, 0, false, 2200, true, WAVE_RIDER_MEMBER_MAIN, -fix(1)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.row) << " " << int(k.count) << int(k.escaped) << k.clear_all);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? GAME_FLAG_CLEAR_ALL : 0);
        leader(0, k.count, 0, T3_LEADER);
        // The escape is written straight into the leader's flag byte, as if an earlier member had
        // left the screen.
        hm.put8(LEADER + 7, k.escaped);
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        // Player 2 is named as the killer while the scoring player is player 1, so the two
        // possible ways of paying give different results. The colour 0x40 differs from the base
        // 0x33 and shows that a flash in progress is undone.
        put_obj(hm, 5, 0, member(k.row).colour(0x40).item(5).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[1]));
        ASSERT_TRUE(call_obj(k.row, MEMBER).done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(score(), k.points);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), 0u) << "the killer is not paid";
        EXPECT_EQ(m.colour(), 0x33);
        EXPECT_EQ(leader_count(), k.count - 1);
        // A freed slot can still hold an old handler from an earlier case, so the popup counts
        // only if its slot is also in use.
        EXPECT_EQ(obj(obj_addr(0, 0)).handler() == OBJ_STATE_SCORE_POPUP && !obj_is_free(hm, 0, 0), k.popup);
        if (k.popup) {
            EXPECT_EQ(obj(obj_addr(0, 0)).param(), 2000u);
        }
        // The item (none under clear-all): the popup's upper bytes, else none.
        const uint32_t item = obj_addr(0, k.popup ? 1 : 0);
        if (k.clear_all) {
            EXPECT_TRUE(obj_is_free(hm, 0, 0));
        } else {
            EXPECT_EQ(obj(item).handler(), OBJ_STATE_ITEM);
            // No explosion is spawned on this path, so without a popup the upper bytes are 0,
            // unlike the item of a member that was shot.
            EXPECT_EQ(obj(item).param(), (k.popup ? obj_addr(0, 0) & 0xFFFFFF00 : 0) | 5);
        }
        // Clear-all ends the member outright. Otherwise it passes to one of the two vortex states,
        // which take over from its main.
        if (k.clear_all) EXPECT_EQ(m.handler(), OBJ_DYING1);
        else EXPECT_TRUE(m.handler() == COLL_STATE_VORTEX || m.handler() == COLL_STATE_VORTEX_END) << hex(m.handler());
        EXPECT_TRUE(obj_is_free(hm, 3, 0)) << "no explosion";
    }
    pool_all_free(hm);
    hm.put8(RAM_GAME_FLAGS, 0);
    leader(0, 1, 0, T3_LEADER);
    // All three copies of x are moved together, so the distance is the same whichever of them the
    // vortex test reads.
    put_obj(hm, 5, 0, member(WAVE_RIDER_MEMBER_MAIN).pixel_x(285).x(fix(285)).pos_x(fix(285)));
    ASSERT_TRUE(call_obj(WAVE_RIDER_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(obj(MEMBER).handler(), WAVE_RIDER_MEMBER_MAIN) << "x = 285 is beyond the vortex";
}

TEST_F(Formation, ScriptOrDrawDeclineDeclinesTheMainClean) {
    leader(0, 1, 0, T43_LEADER);
    // The step word 29 is placed where the script pointers below lead. The step-done flag makes it
    // due on the next call, so the row has to refuse it before it has changed anything.
    hm.poke_rom16(WAVY_SCRIPT + 0x40, 29);
    constexpr uint32_t BROKEN_FRAME = 0x0E0030;  // a grid of 0 x 0: 65536 x 65536 cells
    for (const uint32_t row : {WAVE_STATE_MEMBER, WAVE_RIDER_MEMBER_MAIN}) {
        put_obj(hm, 5, 0, member(row).flags(OBJ_STEP_DONE).script(WAVY_SCRIPT + 0x40));
        EXPECT_TRUE(declined_clean(call_obj(row, MEMBER))) << hex(row);
        // With a cooldown of 1 a type 3 member would try to fire on this frame. The failed draw
        // must stop the call first and leave no shot, count or random draw behind.
        put_obj(hm, 5, 0, member(row).frame(BROKEN_FRAME).aux(1));
        EXPECT_TRUE(declined_clean(call_obj(row, MEMBER))) << hex(row) << ": no shot after a failed draw";
    }
    put_obj(hm, 5, 0, member(BREAK_MEMBER).timer_byte(1).frame(BROKEN_FRAME));
    native_regs_t regs = entry_regs();
    regs.a[0] = MEMBER;
    EXPECT_TRUE(declined_clean(call_row(BREAK_MEMBER, StackCall{}, regs)));
}

// ---- the wave ------------------------------------------------------------------------

// The products of the wave from the kit's direction tables, Y at entry d + 90.
uint32_t t1(uint32_t d) { return uint32_t(dir_entry(1, d + DIR_Y_OFFSET)); }
// Table row 50 holds the steps for a size of 50, which lets a large amplitude be built from few
// multiplications.
uint32_t t2(uint32_t d) { return uint32_t(dir_entry(50, d + DIR_Y_OFFSET)); }
// The whole value is multiplied by the entry for size 1. Type 43 does this, and its amplitude is
// held to 50.
uint32_t plain(uint16_t v, uint16_t d) { return t1(d) * v; }
// The value is divided into fifties and a remainder: 4095 is 81 fifties and 45 ones, so the result
// is 81 times the row 50 entry plus 45 times the row 1 entry. Table rounding can make this differ
// from plain(), so the tests must use the form that belongs to the family.
uint32_t split(uint16_t v, uint16_t d) { return t1(d) * uint32_t(v % 50) + t2(d) * uint32_t(v / 50); }

// These are the whole words after the frame's step has been added. The row moves its pairs first
// and computes the offset from the new values.
struct Wave {
    uint16_t a, m, b, g;  // after the step
};

// The first term follows angle a with size m. The second is built from the difference f between a
// and b: its product with m gives h, which is scaled by g and then applied along d, a right angle
// from b. For a 35 and b 190, f is 205 and d is 280. split_all selects the form of the other
// products, but the last one is split in both families.
uint32_t wave_offset(const Wave& w, bool split_all) {
    auto p = split_all ? split : plain;
    // Adding 360 before subtracting keeps the difference from 0 to 359 when b is the larger: 35 +
    // 360 - 190 gives 205.
    const uint16_t f = uint16_t(w.a >= w.b ? w.a - w.b : w.a + 360 - w.b);
    const uint16_t h = uint16_t(p(w.m, f) >> 16);
    // In the first half turn the size is negated in 16 bits, so 3 becomes 65533, and split() later
    // takes that as 1310 fifties and 33 ones. Signed arithmetic here would give other products.
    const uint16_t j = f <= 179 ? uint16_t(-h) : h;
    // The direction swaps sides with the half turn. Equal angles of 100 give f 0 and d 10, while
    // 190 against 10 gives f 180 and d 100; the last two cases stand on either side of that
    // boundary.
    const uint16_t d = uint16_t((w.b + (f <= 179 ? 270 : 90)) % 360);
    const uint16_t k = uint16_t(j + (p(j, w.g) >> 16));
    return p(w.m, w.a) + split(k, d);
}

TEST_F(Formation, WaveOffsetFollowsThePairsInBothFamilies) {
    leader(0, 1, 0, T43_LEADER);
    // In the first case 30 + 5 gives 35, 20 + 1.5 gives 21.5, or 0x00158000, and 200 - 10 gives
    // 190. In the second 48 + 3.5 passes the limit, so the whole part becomes 50 while the
    // fraction 0x8001 stays. The type 3 limit is 4095, which 1000 + 4095 exceeds in the fourth
    // case.
    struct Case {
        uint32_t row;
        std::vector<std::pair<uint32_t, uint32_t>> pairs;
        Wave after;
        uint32_t amplitude_long;
    } cases[] = {
        {WAVE_STATE_MEMBER, {{0x001E0000, 0x00050000}, {0x00140000, 0x00018000}, {0x00C80000, 0xFFF60000}, {0x00100000, 0}},
         {35, 21, 190, 16}, 0x00158000},
        {WAVE_STATE_MEMBER, {{0x01640000, 0x00050000}, {0x00300000, 0x00038001}, {0x00020000, 0xFFFD0000}, {1, 0}},
         {1, 50, 359, 0}, 0x00328001},  // angles wrap both ways; the amplitude stops at 50, fraction kept
        {WAVE_STATE_MEMBER, {{0x00640000, 0}, {0x00010000, 0xFFFE0000}, {0x00320000, 0}, {0x00500000, 0}},
         {100, 0, 50, 80}, 0},  // below 0 the amplitude becomes exactly 0
        {WAVE_RIDER_MEMBER_MAIN, {{0x00590000, 0x00010000}, {0x03E80000, 0x0FFF0000}, {0x012C0000, 0}, {0x002D0000, 0x00010000}},
         {90, 4095, 300, 46}, 0x0FFF0000},
        {WAVE_RIDER_MEMBER_MAIN, {{0x00B40000, 0}, {0x00960000, 0}, {0x000A0000, 0}, {0x01670000, 0x00010000}},
         {180, 150, 10, 0}, 0x00960000},
        // The angle between the first and third pairs at 0 and at 180, either side of the half turn.
        {WAVE_STATE_MEMBER, {{0x00640000, 0}, {0x00050000, 0}, {0x00640000, 0}, {0x00100000, 0}}, {100, 5, 100, 16}, 0x00050000},
        {WAVE_STATE_MEMBER, {{0x00BE0000, 0}, {0x00050000, 0}, {0x000A0000, 0}, {0x00100000, 0}}, {190, 5, 10, 16}, 0x00050000},
    };
    for (const Case& k : cases) {
        put_obj(hm, 5, 0, member(k.row));
        pairs(work_block(5, 0), k.pairs);
        // The lists and the sprite cursor would otherwise grow from case to case, and the checks
        // for one entry and one draw would fail.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const int32_t y_before = fix(80) - int32_t(SCROLL_Y);
        ASSERT_TRUE(call_obj(k.row, MEMBER).done()) << hex(k.row);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{MEMBER}) << hex(k.row);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{MEMBER}) << hex(k.row);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_START + 16) << hex(k.row) << ": drawn once";
        const uint32_t w = work_block(5, 0);
        EXPECT_EQ(hm.ram16(w + 8), k.after.a);
        EXPECT_EQ(hm.ram32(w + 16), k.amplitude_long);
        EXPECT_EQ(hm.ram16(w + 24), k.after.b);
        EXPECT_EQ(hm.ram16(w + 32), k.after.g);
        // The offset is added to the scrolled position and compared as unsigned 32-bit values, so
        // a negative offset wraps in the same way on both sides.
        EXPECT_EQ(uint32_t(obj(MEMBER).y()), uint32_t(y_before) + wave_offset(k.after, k.row == WAVE_RIDER_MEMBER_MAIN))
            << hex(k.row) << " a " << k.after.a;
        // Neither the wave nor the x scroll set by the fixture moves the member sideways.
        EXPECT_EQ(obj(MEMBER).x(), fix(120));
        // Type 3 is left out because it restarts its animation at phase 90, which one of its cases
        // reaches. Its timer is checked on its own further down.
        if (k.row == WAVE_STATE_MEMBER) {
            EXPECT_EQ(obj(MEMBER).behaviour_timer(), 2) << "its animation stepped";
        }
    }
}

TEST_F(Formation, Type43WaveWaitsForItsAnimationGate) {
    leader(0, 1, 0, T43_LEADER);
    // The upper word of this fire point is 0 and the lower one is full, so a test of the whole
    // long would take the gate for open.
    put_obj(hm, 5, 0, member(WAVE_STATE_MEMBER).fire_point(0x0000FFFF));
    pairs(work_block(5, 0), {{0x00100000, 0x00010000}, {0x00100000, 0}, {0, 0}, {0, 0}});
    ASSERT_TRUE(call_obj(WAVE_STATE_MEMBER, MEMBER).done());
    // Only the scroll has moved the member, to 78.5.
    EXPECT_EQ(obj(MEMBER).y(), fix(80) - int32_t(SCROLL_Y));
    EXPECT_EQ(hm.ram32(work_block(5, 0) + 8), 0x00100000u) << "the pairs stand still too";
}

TEST_F(Formation, Type3RestartsItsAnimationEveryFrameAtTheCrests) {
    leader(0, 1, 0, T3_LEADER);
    struct Case {
        uint32_t phase;
        uint32_t anim;   // the table started, 0 for none
    } cases[] = {{90, WAVE_RIDER_ANIM_PHASE_90}, {270, WAVE_RIDER_ANIM_PHASE_270}, {91, 0}};
    for (const Case& k : cases) {
        // The member begins on a foreign table with 3 frames left, so both a restart and an
        // ordinary step can be recognised afterwards.
        put_obj(hm, 5, 0, member(WAVE_RIDER_MEMBER_MAIN).behaviour(WAVY_ANIM).behaviour_timer(3));
        // A step of 0 holds the phase on the crest for both frames. That is what shows a restart
        // on every frame and not just on arrival.
        pairs(work_block(5, 0), {{k.phase << 16, 0}, {0, 0}, {0, 0}, {0, 0}});
        for (int frame = 0; frame < 2; frame++) {
            ASSERT_TRUE(call_obj(WAVE_RIDER_MEMBER_MAIN, MEMBER).done());
            const GameObj m = obj(MEMBER);
            if (k.anim) {
                EXPECT_EQ(m.behaviour(), k.anim);
                // The restart loads the full length and the same frame then takes one off. The
                // value is equal on both frames because the table starts over each time.
                EXPECT_EQ(m.behaviour_timer(), uint16_t(4 + (k.anim & 7) - 1)) << k.phase;
            } else {
                // Off the crest the timer just runs down, from 3 to 2 and then to 1.
                EXPECT_EQ(m.behaviour_timer(), 2 - frame);
            }
        }
    }
}

TEST_F(Formation, Type3FiresOnTheFrameItsAimSucceeds) {
    leader(0, 1, 0, T3_LEADER);
    hm.poke_rom16(WAVE_RIDER_MOVER + MOVER_AIM_MIN, 10);
    hm.poke_rom16(WAVE_RIDER_MOVER + MOVER_AIM_MAX, 300);
    hm.poke_rom16(WAVE_RIDER_MOVER + MOVER_ARC_HIGH, 359);
    hm.poke_rom16(WAVE_RIDER_MOVER + MOVER_FIRE_BIAS, 0x0100);
    // The delay word is 0x0907 and the cooldown becomes 7, so the lower byte is the one loaded.
    hm.poke_rom16(WAVE_RIDER_MOVER + MOVER_FIRE_DELAY, 0x0907);
    // This family's chance comes from the players' aim table; the other would never fire.
    rom_words(hm, ROM_AIM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(-512); });
    // A cooldown of 0 or 1 tries to fire at once, while 2 only counts down to 1. A successful aim
    // reloads the cooldown even when no slot is left for the shot. A failed chance leaves it at 0,
    // so the member tries again on the next frame.
    struct Case {
        uint8_t cooldown;
        bool shot_room;
        uint8_t cooldown_after;
        bool shot;
        uint16_t fire_bias = 0x0100;
        bool group9_full = false;
    } cases[] = {{1, true, 7, true}, {0, true, 7, true}, {2, true, 1, false}, {1, false, 7, false},
                 {0, true, 0, false, 0xC000},  // the chance fails: no fire value, no shot
                 {0, true, 7, true, 0x0100, true}};  // the shot goes to group 10
    for (const Case& k : cases) {
        hm.poke_rom16(WAVE_RIDER_MOVER + MOVER_FIRE_BIAS, k.fire_bias);
        pool_all_free(hm);
        leader(0, 1, 0, T3_LEADER);
        // Shots go to group 9 first and to group 10 when it is full. All 32 slots of each are set,
        // so a full group has no gap left.
        for (uint32_t s = 0; s < 32; s++) {
            obj_set_free(hm, 9, s, k.shot_room && !k.group9_full);
            obj_set_free(hm, 10, s, k.shot_room);
        }
        // Hit points above 255 leave a non-zero byte right after the cooldown.
        put_obj(hm, 5, 0, member(WAVE_RIDER_MEMBER_MAIN).aux(k.cooldown).speed(0x1111).hp(fix(0x0102)));
        pairs(work_block(5, 0), {{0x00140000, 0}, {0, 0}, {0, 0}, {0, 0}});
        hm.put16(RAM_RNG3_SEED, 0x1000);
        // A shot from an earlier case would leave its handler in this slot, so it is cleared
        // before the call.
        hm.put32(obj_addr(9, 0), 0);
        const RowResult r = call_obj(WAVE_RIDER_MEMBER_MAIN, MEMBER);
        ASSERT_TRUE(r.done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.aux(), k.cooldown_after) << int(k.cooldown) << k.shot_room;
        // The random number is drawn only when an attempt is due. Drawing on every frame would
        // disturb the game's random sequence.
        EXPECT_EQ(r.changed(RAM_RNG3_SEED), k.cooldown < 2);
        const uint32_t shot = obj_addr(k.group9_full ? 10 : 9, 0);
        EXPECT_EQ(!obj_is_free(hm, k.group9_full ? 10 : 9, 0) && obj(shot).handler() == SHOT_STATE_LAUNCHED, k.shot);
        if (!k.shot) continue;
        EXPECT_EQ(obj(shot).x(), m.x() + fix(8));
        EXPECT_EQ(obj(shot).y(), m.y() + fix(8));
        // The fire value produced by the aim is stored in the member and handed to the shot. The
        // marker 0x1111 put in before the call must be gone, which shows the value is new.
        EXPECT_EQ(hm.ram16(shot + 88), uint16_t(m.speed()));
        EXPECT_NE(uint16_t(m.speed()), 0x1111);
        EXPECT_EQ(hm.ram16(shot + 16), 0);
    }
}

TEST_F(Formation, Type3EscapesByTheOffScreenFlagAndArmsOnItsRow) {
    leader(0, 2, 0, T3_LEADER);
    // Type 3 leaves through the off-screen flag and not through a fixed left edge as type 43 does,
    // so the flag has to be set for the escape to count.
    put_obj(hm, 5, 0, member(WAVE_RIDER_MEMBER_MAIN).pos_x(fix(-65)).flags(OBJ_OFFSCREEN_CHECK));
    ASSERT_TRUE(call_obj(WAVE_RIDER_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(LEADER).flags() & 1, 1);
    EXPECT_EQ(leader_count(), 1);

    // The row is checked after the scroll. A start of 249 becomes 247.5 and arms, while 250
    // becomes 248.5 and does not. At the top, -62 becomes -63.5 and arms, while -63 becomes -64.5
    // and does not.
    struct Case {
        int32_t y;  // before the scroll of 1.5 pixels
        bool armed;
    } cases[] = {{fix(250), false}, {fix(249), true}, {fix(-62), true}, {fix(-63), false}};
    for (const Case& k : cases) {
        put_obj(hm, 5, 0, member(WAVE_RIDER_MEMBER_MAIN).pos_y(k.y).flags(OBJ_WAIT_ONSCREEN | 0x01));
        ASSERT_TRUE(call_obj(WAVE_RIDER_MEMBER_MAIN, MEMBER).done());
        // Arming clears the waiting bit 0x80 and sets 0x02. The unrelated bit 0x01 must survive in
        // both outcomes.
        EXPECT_EQ(obj(MEMBER).flags(), k.armed ? 0x03 : 0x81) << (k.y >> 16);
        EXPECT_EQ(obj(MEMBER).pos_x(), fix(120)) << "the x scroll does not carry it";
        EXPECT_EQ(coll_list(hm, COLL_TARGETS).size(), 1u) << "registered every frame";
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        EXPECT_EQ(obj(MEMBER).pos_y(), k.y - int32_t(SCROLL_Y));
    }
}

// ---- break-up formation ---------------------------------------------------------------

class BreakUp : public Formation {
protected:
    // The entry registers are copied out before the call, so a test can build the expected set
    // from them and change only the registers the row is meant to leave different.
    RowResult call_fn(uint32_t row, uint32_t obj, native_regs_t* entry = nullptr) {
        native_regs_t regs = entry_regs();
        regs.a[0] = obj;
        if (entry) *entry = regs;
        return call_row(row, StackCall{}, regs);
    }
    // The sub-state decides the path: 0 is dormant, 1 active, 2 breaking up and 3 broken, waiting
    // for the leader. Any test that needs another animation or timer overrides the values given
    // here.
    GameObj breaker(uint8_t sub) const {
        return member(BREAK_MEMBER).timer_byte(sub).behaviour(BREAKUP_ANIM_ACTIVE).behaviour_timer(3);
    }
};

TEST_F(BreakUp, LeaderWaitPopsItsOwnReturnAndClearsItsFlagWhenEmpty) {
    // A count taken below 0 by a member's two places is not empty.
    for (const uint8_t count : {1, 0xFF, 0}) {
        put_obj(hm, 7, 0, GameObj{}.handler(BREAK_LEADER).timer_byte(1).player_index(count));
        native_regs_t entry;
        const StackCall stack;
        const RowResult r = call_fn(BREAK_LEADER, LEADER, &entry);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, entry)));
        // The flag byte is what broken members watch. The leader clears it when it ends, and that
        // lets them end too.
        EXPECT_EQ(obj(LEADER).timer_byte(), count ? 1 : 0);
        EXPECT_EQ(obj(LEADER).handler(), count ? BREAK_LEADER : OBJ_DYING1);
    }
}

TEST_F(BreakUp, LeavingLeftCountsTwoAndFlagsTheEscapeButNeverBeyond320) {
    leader(0, 3, 0, BREAK_LEADER);
    rom_motion_steps(hm);
    // Travelling at heading 30, speed 2: the motion's y step stays in D1.
    put_obj(hm, 5, 0,
            breaker(1).pos_x(fix(-70)).flags(OBJ_OFFSCREEN_CHECK).move_op(12).heading(fix(30)).move_speed(fix(2))
                .move_rem_x(0x10000000).move_rem_y(0x10000000));
    native_regs_t entry;
    RowResult r = call_fn(BREAK_MEMBER, MEMBER, &entry);
    ASSERT_TRUE(r.done());
    // One departure takes the count from 3 to 1, because each member stands for the two pieces it
    // would have become.
    EXPECT_EQ(leader_count(), 1);
    EXPECT_EQ(obj(LEADER).flags() & 1, 1);
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    native_regs_t want = returned_regs(StackCall{}, entry);
    want.d[0] = SCROLL_Y;
    // The y entry lies 90 places after the heading, so heading 30 reads entry 120, and a speed of
    // 2 doubles it.
    want.d[1] = uint32_t(motion_step_entry(120) * 2);
    want.a[1] = LEADER;
    EXPECT_TRUE(same_regs(r.regs, want));

    // This member is just as far outside the screen, but on the right, where it may still be on
    // its way in. It stays, its off-screen flag is cleared and the count remains 1.
    put_obj(hm, 5, 0, breaker(1).pos_x(fix(400)).flags(OBJ_OFFSCREEN_CHECK));
    r = call_fn(BREAK_MEMBER, MEMBER, &entry);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(MEMBER).handler(), BREAK_MEMBER);
    EXPECT_EQ(obj(MEMBER).flags() & OBJ_OFFSCREEN, 0);
    EXPECT_EQ(leader_count(), 1);
    // It drew itself: one tile, so D0 holds x and the attribute, A1 the list cursor.
    EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    EXPECT_EQ(r.regs.a[1], SPRITE_START + 16);

    // Below the screen: flagged and gone left of x 320, kept from 320 on.
    for (const int16_t x : {int16_t(319), int16_t(320)}) {
        // The leader is renewed for each x, so the first escape does not carry its count or flag
        // into the second case.
        leader(0, 3, 0, BREAK_LEADER);
        put_obj(hm, 5, 0, breaker(1).pos_x(fix(x)).pos_y(fix(310)).flags(OBJ_OFFSCREEN_CHECK));
        ASSERT_TRUE(call_fn(BREAK_MEMBER, MEMBER, &entry).done()) << x;
        EXPECT_EQ(obj(MEMBER).handler(), x == 320 ? BREAK_MEMBER : OBJ_DYING1) << x;
    }
}

// Homing, a member aims from its record's point (16, 32) and turns by at most
// the record's limit; a limit as wide as the gap takes the aim, fraction kept.
TEST_F(BreakUp, AHomingMemberAimsFromItsRecordsPointAndTurnsByItsLimit) {
    // The two words at the start of the record are the point the member aims from, and the long at
    // +4 is the most it may turn in a frame.
    hm.poke_rom16(BREAKUP_MOVER, 16);
    hm.poke_rom16(BREAKUP_MOVER + 2, 32);
    // From (120 + 16, 78 + 32), the scroll having carried it up to 78.5 first,
    // to player 1's centre (40 + 23, 60 + 15).
    const uint32_t wanted = Angle360(&ctx, 136 - 63, 110 - 75);
    // The second angle is what aiming from the position before the scroll would give. If both were
    // equal, the test could not tell which position the row uses.
    ASSERT_NE(wanted, Angle360(&ctx, 136 - 63, 112 - 75)) << "the angle tables must tell the rows apart";
    // The member starts 90 degrees past its aim. A limit of 5 turns it back to start - 5, written
    // as + 355 to stay positive, and a limit of 180 covers the whole gap and lands on the aim.
    const uint32_t start = (wanted + 90) % 360;
    struct Case {
        uint32_t limit, heading;
    } cases[] = {{5u << 16, ((start + 355) % 360) << 16 | 0x8000}, {180u << 16, wanted << 16 | 0x8000}};
    for (const Case& k : cases) {
        leader(0, 2, 0, BREAK_LEADER);
        hm.poke_rom32(BREAKUP_MOVER + 4, k.limit);
        // A speed of 0 keeps the member in place, so the angle alone decides the result. The
        // motion count falls from 5 to 4 as the step is used.
        put_obj(hm, 5, 0, breaker(1).move_op(15).move_count(5).heading(int32_t(start << 16 | 0x8000)).move_speed(0));
        ASSERT_TRUE(call_fn(BREAK_MEMBER, MEMBER).done());
        EXPECT_EQ(uint32_t(obj(MEMBER).heading()), k.heading) << std::hex << k.limit;
        EXPECT_EQ(obj(MEMBER).move_count(), 4);
    }
}

TEST_F(BreakUp, DormantMemberWakesOnceArmedAndDrawsAGridWithItsRegisters) {
    leader(0, 2, 0, BREAK_LEADER);
    // Below its row it stays dormant and waiting.
    put_obj(hm, 5, 0, breaker(0).frame(GRID_FRAME).flags(OBJ_WAIT_ONSCREEN).behaviour(WAVY_ANIM).pos_y(fix(248) + int32_t(SCROLL_Y)));
    native_regs_t entry;
    RowResult r = call_fn(BREAK_MEMBER, MEMBER, &entry);
    ASSERT_TRUE(r.done());
    // The start at 249.5 scrolls to exactly 248, the first row that is too low. Sub-state and
    // animation stay untouched too.
    EXPECT_EQ(obj(MEMBER).flags(), OBJ_WAIT_ONSCREEN);
    EXPECT_EQ(obj(MEMBER).timer_byte(), 0);
    EXPECT_EQ(obj(MEMBER).behaviour(), WAVY_ANIM);
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});

    // The same member at y 80 arms, wakes and switches to its active animation within a single
    // call.
    put_obj(hm, 5, 0, breaker(0).frame(GRID_FRAME).flags(OBJ_WAIT_ONSCREEN).behaviour(WAVY_ANIM));
    r = call_fn(BREAK_MEMBER, MEMBER, &entry);
    ASSERT_TRUE(r.done());
    GameObj m = obj(MEMBER);
    EXPECT_EQ(m.flags(), OBJ_STEP_DONE) << "armed on its row";
    EXPECT_EQ(m.timer_byte(), 1);
    EXPECT_EQ(m.behaviour(), BREAKUP_ANIM_ACTIVE);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{MEMBER});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{MEMBER});

    // Shown where it moved, over a stale shown position; active, its
    // animation steps on; the least hit point above 0 keeps it whole.
    put_obj(hm, 5, 0, breaker(1).frame(GRID_FRAME).behaviour_timer(5).x(fix(10)).y(fix(10)).hp(1));
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    r = call_fn(BREAK_MEMBER, MEMBER, &entry);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(MEMBER).x(), fix(120));
    EXPECT_EQ(obj(MEMBER).y(), fix(80) - int32_t(SCROLL_Y));
    EXPECT_EQ(obj(MEMBER).behaviour(), BREAKUP_ANIM_ACTIVE);
    EXPECT_EQ(obj(MEMBER).behaviour_timer(), 4);
    EXPECT_EQ(obj(MEMBER).timer_byte(), 1);
    native_regs_t want = returned_regs(StackCall{}, entry);
    // The grid draw leaves its spent counters behind: D0 is 0x0000FFFF and D1 is 0x0002FFFF, with
    // the low words of both run down past 0.
    want.d[0] = 0x0000FFFF;
    want.d[1] = (3u << 16) - 1;
    want.a[1] = hm.ram32(RAM_SPRITE_PTR);
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(BreakUp, DestroyedOrCaughtItBreaksUpWithoutPoints) {
    struct Case {
        int32_t hp;
        uint8_t bomb;
        // Clear-all breaks up a healthy member in the same way as lost hit points do, without
        // ending it at once.
        uint8_t game_flags = 0;
    } cases[] = {{0, 0}, {-fix(1), 0}, {fix(1), BOMB_VORTEX}, {fix(1), 0, GAME_FLAG_CLEAR_ALL}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.hp)));
        leader(0, 2, 0, BREAK_LEADER);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        put_obj(hm, 5, 0,
                breaker(1).hp(k.hp).colour(0x40).hit_by(2).hit_partner(PLAYER_RECS[0]).zoom_y(0x5C).x(fix(10)).y(fix(10)));
        native_regs_t entry;
        const RowResult r = call_fn(BREAK_MEMBER, MEMBER, &entry);
        ASSERT_TRUE(r.done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.timer_byte(), 2);
        EXPECT_EQ(m.behaviour(), BREAKUP_ANIM_BREAK_UP);
        EXPECT_EQ(m.colour(), 0x33);
        EXPECT_EQ(m.zoom_y(), 0x5C) << "only the colour byte is restored";
        // The member moves 8 pixels left and up as it starts to break up, from (120, 80) to (112,
        // 72). No scroll is applied on this frame, or y would be 70.5.
        EXPECT_EQ(m.pos_x(), fix(112));
        EXPECT_EQ(m.pos_y(), fix(72));
        EXPECT_EQ(score(), 0u);
        // The leader's count stays as it is until the pieces exist or cannot be made.
        EXPECT_EQ(leader_count(), 2);
        native_regs_t want = returned_regs(StackCall{}, entry);
        // Only the low word of D0 is replaced; its upper half is still the caller's.
        want.d[0] = (want.d[0] & 0xFFFF0000) | 0x0002;  // the attribute word of the break-up entry
        want.a[1] = BREAKUP_ANIM_BREAK_UP + 8;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(BreakUp, BreakingUpDrawsUntilItsAnimationEndsThenSplitsInTwo) {
    leader(0, 2, 0, BREAK_LEADER);
    // With 2 frames left, the first call only draws and the second reaches the end and splits the
    // member.
    put_obj(hm, 5, 0, breaker(2).behaviour(BREAKUP_ANIM_BREAK_UP).behaviour_timer(2).item(7));
    native_regs_t entry;
    RowResult r = call_fn(BREAK_MEMBER, MEMBER, &entry);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(MEMBER).y(), fix(80) - int32_t(SCROLL_Y));
    EXPECT_EQ(r.regs.a[1], SPRITE_START + 16);

    r = call_fn(BREAK_MEMBER, MEMBER, &entry);
    ASSERT_TRUE(r.done());
    const uint32_t first = obj_addr(5, 1), second = obj_addr(5, 2);
    // Both new addresses are written to the child list in order, first piece and then second, and
    // the registers checked below point at the second entry.
    EXPECT_EQ(hm.ram32(RAM_CHILD_LIST), first);
    EXPECT_EQ(hm.ram32(0x40A866), second);
    // The scroll has been applied once in each of the two calls, so the pieces are placed from y
    // 77.
    const int32_t y = fix(80) - 2 * int32_t(SCROLL_Y);
    EXPECT_EQ(obj(first).handler(), 0x0EC352u);
    // The first piece sits 3 right and 5 down of the member and the second 14 right and 11 down,
    // each with a frame of its own.
    EXPECT_EQ(obj(first).x(), fix(123));
    EXPECT_EQ(obj(first).y(), y + fix(5));
    EXPECT_EQ(obj(first).frame(), 0x0EC58Eu);
    EXPECT_EQ(obj(first).item(), 0);
    EXPECT_EQ(obj(second).x(), fix(134));
    EXPECT_EQ(obj(second).y(), y + fix(11));
    EXPECT_EQ(obj(second).frame(), 0x0EC5C4u);
    EXPECT_EQ(obj(second).item(), 7) << "the second piece carries the member's item";
    // The member does not end here. It stays in sub-state 3 until the leader clears its flag.
    EXPECT_EQ(obj(MEMBER).timer_byte(), 3);
    EXPECT_EQ(obj(MEMBER).handler(), BREAK_MEMBER);
    EXPECT_EQ(leader_count(), 2) << "the pieces decide the count from here";
    EXPECT_EQ(r.regs.a[1], 0x40A866u);
    EXPECT_EQ(r.regs.a[2], second);
    EXPECT_EQ(r.regs.a[3], second);
    EXPECT_EQ(r.regs.d[0], second & 0xFFFF0000);
    EXPECT_EQ(r.regs.d[1] & 0xFFFF, 0xFFFFu);
}

TEST_F(BreakUp, NoRoomForThePiecesCountsBothPlacesDown) {
    leader(0, 3, 0, BREAK_LEADER);
    for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, 6, s, false);
    // The member has slot 0, so slot 1 is the only one left in either group. The first piece
    // succeeds and the second fails, which is the case that needs undoing.
    for (uint32_t s = 2; s < 32; s++) obj_set_free(hm, 5, s, false);  // room for one piece only
    put_obj(hm, 5, 0, breaker(2).behaviour(BREAKUP_ANIM_BREAK_UP).behaviour_timer(1));
    native_regs_t entry;
    const RowResult r = call_fn(BREAK_MEMBER, MEMBER, &entry);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1)) << "the piece made is taken back";
    // Neither piece will be there to report its end, so the member takes both places off itself, 3
    // down to 1.
    EXPECT_EQ(leader_count(), 1);
    EXPECT_EQ(obj(LEADER).flags() & 1, 0) << "not an escape";
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    EXPECT_EQ(r.regs.a[1], LEADER);
    // The failed spawn's all-ones result is still in D0 on return.
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
}

TEST_F(BreakUp, BrokenMembersEndWithTheirLeaderAndUnknownSubStatesDecline) {
    // Any bit of the flag byte keeps the broken member waiting; 0x80 shows that a negative byte
    // counts as set too. Only 0 ends it.
    for (const uint8_t flag : {1, 0x80, 0}) {
        put_obj(hm, 7, 0, GameObj{}.handler(BREAK_LEADER).timer_byte(flag));
        put_obj(hm, 5, 0, breaker(3));
        native_regs_t entry;
        const RowResult r = call_fn(BREAK_MEMBER, MEMBER, &entry);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(MEMBER).handler(), flag ? BREAK_MEMBER : OBJ_DYING1);
        native_regs_t want = returned_regs(StackCall{}, entry);
        want.a[1] = LEADER;
        EXPECT_TRUE(same_regs(r.regs, want));
        // While it waits it spawns no popup or item and touches no hardware register.
        EXPECT_TRUE(obj_is_free(hm, 0, 0) && r.mmio.empty());
    }
    // Sub-state 4 is the first one past the known range, and the row must decline it without
    // having written anything.
    put_obj(hm, 5, 0, breaker(4));
    EXPECT_TRUE(declined_clean(call_fn(BREAK_MEMBER, MEMBER)));
    // So does a due script step that cannot be decoded, flying or breaking up.
    constexpr uint32_t BAD_SCRIPT = 0x0E0F80;
    hm.poke_rom16(BAD_SCRIPT, 0xFFFF);
    // Both sub-states run the script, so each has to refuse the bad step for itself.
    for (const uint8_t sub : {1, 2}) {
        put_obj(hm, 5, 0, breaker(sub).script(BAD_SCRIPT).flags(OBJ_STEP_DONE));
        EXPECT_TRUE(declined_clean(call_fn(BREAK_MEMBER, MEMBER))) << int(sub);
    }
}

// ---- the table ------------------------------------------------------------------------

TEST(WaveFormationRows, FifteenRowsOfStageEnemiesTwo) {
    // This test needs no fixture, since it only looks at the registered table. A missing table
    // stops it at once with the reason the table gives.
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    const std::pair<uint32_t, const char*> rows[] = {
        {0x0EC65E, "Obj 0x0EC65E"}, {0x0EC6FC, "Obj 0x0EC6FC"}, {0x0EC734, "Obj 0x0EC734"},
        {0x0EBA96, "Obj 0x0EBA96"}, {0x0EBB12, "Obj 0x0EBB12"}, {0x0EBB4A, "Obj 0x0EBB4A"},
        {0x0EBEF0, "Fn 0x0EBEF0 auto"}, {0x0EBF44, "Fn 0x0EBF44 auto"}, {0x0EB2B0, "Obj 0x0EB2B0"},
        {0x0ED76E, "Obj 0x0ED76E"}, {0x0EDBFE, "Obj 0x0EDBFE"}, {0x0EE42E, "Obj 0x0EE42E"},
        {0x0EEB76, "Obj 0x0EEB76"}, {0x0EF8F8, "Obj 0x0EF8F8"}, {0x0EFE92, "Obj 0x0EFE92"},
    };
    for (const auto& [addr, desc] : rows) {
        // Rows are found by address, so the order in which they are registered does not matter
        // here.
        const auto it =
            std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The subsystem list runs parallel to the rows, so a row's position in one is its index in
        // the other.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 8u) << hex(addr);
        // The two break-up rows carry the Fn ... auto description and the others the Obj form,
        // matching the two ways the tests above call them.
        EXPECT_STREQ(it->desc, desc);
    }
}

}  // namespace
