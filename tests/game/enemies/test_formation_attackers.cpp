// Formation attackers, the aimed swarm, the breakable ground targets, their
// fragments and the debris, each called through its row on fabricated
// records, lists and tables.
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/enemies/stage_enemies_2/obj_0E598C.h"
#include "game/enemies/stage_enemies_2/obj_0E8494.h"
#include "game/enemies/stage_enemies_2/obj_0EACDE.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/hit_flash_check.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t LEADER_WAIT = 0x0EACDE, MEMBER_START = 0x0EACEA, MEMBER_MAIN = 0x0EAD28;
constexpr uint32_t SPAWNER = 0x0E8494, FLYER_START = 0x0E81A0, FLYER_MAIN = 0x0E8240;
constexpr uint32_t TARGET_A = 0x0E598C, TARGET_B = 0x0E70CE;
constexpr uint32_t FRAGMENT_START = 0x0E5C2A, FRAGMENT_MAIN = 0x0E5CBC;
// ROM.
constexpr uint32_t MEMBER_LIST0 = 0x0EB0BC, MEMBER_LIST1 = 0x0EB17C;
// A member's variant picks its attack script: variant 0 takes the first, any other variant tried
// here the second. The two member lists are chosen the same way.
constexpr uint32_t ATTACK_SCRIPT0 = 0x0EB08C, ATTACK_SCRIPT1 = 0x0EB0A2;
// The top bit of a flyer's first random draw decides between these lists: clear gives A, set gives
// B.
constexpr uint32_t FLYER_LIST_A = 0x0E839A, FLYER_LIST_B = 0x0E8406;
constexpr uint32_t FRAME = 0x0E0000, FRAME_B = 0x0E0010, ODD_FRAME = 0x12000E;
constexpr uint32_t FIRE_POINT = 0x0E0040;  // {4, 6}
constexpr uint32_t MEMBER_SCRIPT = 0x0E0100;  // halts
// Objects and states.
constexpr uint32_t LEADER = obj_addr(7, 0);
constexpr uint32_t M1 = obj_addr(5, 0), M2 = obj_addr(5, 1);

// The shift is done on an unsigned value so that negative pixels work too: `fix(-20)` gives
// 0xFFEC0000, whose high word reads back as -20.
int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }
// One step of the generator, cut to 16 bits. The rows use the high byte of the new seed as their
// draw, so a seed of 0 becomes 1 and draws 0. Tests chain this to predict several draws in a row.
uint16_t rng3(uint16_t s) { return uint16_t(s * 5 + 1); }

class Attackers : public GameTest {
protected:
    Attackers() {
        pool_all_free(hm);
        rom_geometry(hm);
        rom_motion_steps(hm);
        rom_work_blocks(hm);
        rom_item_colours(hm);
        // Word `i` holds 10 * i, so the chance a row computes tells which word it read. A rank
        // byte of 0x10 is expected to reach word 2, which adds 20.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(10 * i); });
        put_tile_frame(hm, FRAME, 0x0101);
        put_tile_frame(hm, FRAME_B, 0x0202);
        put_tile_frame(hm, ODD_FRAME, 0x0303);
        hm.poke_rom16(FIRE_POINT, 4);
        hm.poke_rom16(FIRE_POINT + 2, 6);
        put_sound_commands(hm, {SOUND_HOLD, SOUND_LANDING, SOUND_HOLD + SOUND_ALT_SHIFT, SOUND_LANDING + SOUND_ALT_SHIFT});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // Player 1 is in play and player 2, with lives of -1, is not, but player 2 is the scoring
        // player. Points for a kill and points for a vortex catch therefore land in different
        // scores and cannot be confused.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(100).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).pixel_x(250).pixel_y(20).score(0));
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    }
    // A mover record: hit points, attack, box, and the aim fields given.
    void mover(uint32_t rec, uint16_t hp, uint16_t min = 0, uint16_t max = 300, uint16_t low = 0, uint16_t high = 359,
               int16_t bias = 0, uint16_t delay = 0x0104) {
        // Writes the record field by field. The aim limits default to a wide range and the arc to
        // the full circle, so a test that does not care about aiming is not stopped by them. The
        // low byte of `delay` is the reload value, 4 by default.
        hm.poke_rom16(rec + MOVER_AIM_MIN, min);
        hm.poke_rom16(rec + MOVER_AIM_MAX, max);
        hm.poke_rom16(rec + MOVER_ARC_LOW, low);
        hm.poke_rom16(rec + MOVER_ARC_HIGH, high);
        hm.poke_rom16(rec + MOVER_FIRE_BIAS, uint16_t(bias));
        hm.poke_rom16(rec + MOVER_FIRE_DELAY, delay);
        hm.poke_rom16(rec + MOVER_HP, hp);
        hm.poke_rom16(rec + MOVER_ATTACK, 1);
        // Each box long packs two signed words: -8 and 10 across, -12 and 12 down. The negative
        // left edge is checked later in the loaded record.
        hm.poke_rom32(rec + MOVER_BOX_X, 0xFFF8000A);
        hm.poke_rom32(rec + MOVER_BOX_Y, 0xFFF4000C);
    }
    // A behaviour entry and a hold after it.
    void entry(uint32_t at, uint16_t frames, uint16_t attr, uint32_t frame, uint32_t data = FIRE_POINT) {
        // An entry takes 12 bytes: a frame count, an attribute word, a frame pointer and a data
        // long. The word after it, 0x8000, is the hold that stops the list, so a list made here
        // has one timed entry.
        hm.poke_rom16(at, frames);
        hm.poke_rom16(at + 2, attr);
        hm.poke_rom32(at + 4, frame);
        hm.poke_rom32(at + 8, data);
        hm.poke_rom16(at + 12, 0x8000);
        hm.poke_rom16(at + 14, 0);
    }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    uint32_t score(int n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
    RowResult call(uint32_t row, uint32_t obj) { return call_obj_row(row, obj); }
    void fill_groups(uint32_t first, uint32_t count, uint32_t leave_free = 0) {
        // Occupies every slot of `count` groups in a row, except the first `leave_free` slots of
        // the first group. Later groups are filled completely, so a spawn that falls through to
        // them fails unless the test frees slots again.
        for (uint32_t g = first; g < first + count; g++)
            for (uint32_t s = 0; s < 32; s++) obj_set_free(hm, g, s, g == first && s < leave_free);
    }
    void flashes(uint32_t row, uint32_t group, uint32_t slot, const GameObj& o) {
        expect_hit_flash(hm, [this](uint32_t r, uint32_t a) { return call(r, a); }, row, group, slot, o);
    }
};

// ---- formation attackers -------------------------------------------------------------

class AttackFormation : public Attackers {
protected:
    AttackFormation() {
        // Three hit points, bias 50 and a reload of 4. The bias and the rank word below add up to
        // 70, the threshold that the aim test probes from both sides.
        mover(ATTACKER_MOVER, 3, 8, 200, 0, 359, 50, 0x0104);
        // The START's entry and the first list overlap as the game's do: the
        // list's words begin at the entry's attribute word.
        hm.poke_rom16(ATTACKER_FIRST_ENTRY, 0x0107);
        // Written after the first entry because they overlap. Read from the first entry, the words
        // 4, 0x0012 and 0x000E become attribute 4 and frame 0x0012000E, which is why a drawable
        // frame was placed at that odd address.
        entry(MEMBER_LIST0, 4, 0x0012, FRAME);  // also the entry's attribute 4, frame 0x0012000E
        entry(MEMBER_LIST1, 3, 0x0013, FRAME_B);
        hm.put8(RAM_RANK_BYTE, 0x10);  // chance 50 + 20
    }
    void leader(uint8_t members, uint8_t flags = 0) {
        // `player_index` counts the members left and bit 0 of `flags` is the escape mark. Members
        // change both through their `parent` pointer, so the leader must exist before a member
        // ends.
        put_obj(hm, 7, 0, GameObj{}.handler(LEADER_WAIT).player_index(members).flags(flags));
    }
    // A member in MAIN at pixel (x, y) in sub-state `sub`.
    GameObj member(uint8_t sub, int16_t x = 120, int16_t y = 100) const {
        // A member past its start: the script halts, so it stays where it is put, and the gun's
        // cooldown of 0 lets it aim at once. The shown and the true position begin equal, and two
        // hit points keep it alive until a test says otherwise.
        return GameObj{}
            .handler(MEMBER_MAIN)
            .timer(uint16_t(sub << 8))
            .parent(LEADER)
            .param(work_block(5, 0))
            .pos_x(fix(x))
            .pos_y(fix(y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(2))
            .frame(FRAME)
            .fire_point(FIRE_POINT)
            .script(MEMBER_SCRIPT)
            .behaviour(MEMBER_LIST0)
            .behaviour_timer(3)
            .move_op(0)  // no motion op running
            .counter(0)
            .player_index(0)
            .aux(0)
            .base_colour(0x33)
            .colour(0x33);
    }
    uint8_t leader_count() const { return obj(LEADER).player_index(); }
};

TEST_F(AttackFormation, MemberStartTakesItsScriptVariantAndFirstEntry) {
    for (const uint8_t variant : {0, 9}) {
        // The spawner passes parameters in fields that later mean something else: the script
        // address in `frame` and the variant in the top byte of `hit_partner`. The start row has
        // to read the script before the first entry overwrites `frame`. The low bytes 0x123456
        // must not leak into the variant.
        put_obj(hm, 5, 0,
                GameObj{}.handler(MEMBER_START).parent(LEADER).frame(MEMBER_SCRIPT).item(3).coll_flags(0xFB)
                    .hit_partner(uint32_t(variant) << 24 | 0x123456).x(fix(30)).y(fix(-20)));
        const RowResult r = call(MEMBER_START, M1);
        ASSERT_TRUE(r.done());
        const GameObj m = obj(M1);
        EXPECT_EQ(m.handler(), MEMBER_MAIN);
        EXPECT_EQ(m.hp(), fix(3));
        EXPECT_EQ(m.box_left(), -8);
        EXPECT_EQ(m.coll_flags(), 0x04) << "takes damage, preferred homing target";
        EXPECT_EQ(m.hit_by(), 0);
        EXPECT_EQ(m.colour(), item_colour(3));
        EXPECT_EQ(m.base_colour(), item_colour(3));
        EXPECT_EQ(m.param(), work_block(5, 0));
        EXPECT_EQ(m.script(), MEMBER_SCRIPT);
        // The step flag asks for the first script operation, so the member decodes its script on
        // its first main frame.
        EXPECT_EQ(m.flags() & OBJ_STEP_DONE, OBJ_STEP_DONE);
        EXPECT_EQ(m.player_index(), variant);
        EXPECT_EQ(m.behaviour(), ATTACKER_FIRST_ENTRY);
        // 0x0107 is loaded as the whole timer word, 263 frames, while the attribute and the frame
        // come from the overlapping list words.
        EXPECT_EQ(m.behaviour_timer(), 0x0107);
        EXPECT_EQ(m.flip(), 4);
        EXPECT_EQ(m.frame(), 0x0012000Eu);
        EXPECT_EQ(m.pos_y(), fix(-20));
        // The start may touch just its own 108-byte record and its 64-byte work block. Neither the
        // leader nor the random seed may change here.
        EXPECT_TRUE(writes_only(r, {{M1, M1 + 107}, {work_block(5, 0), work_block(5, 0) + 0x3F}}));
    }
}

TEST_F(AttackFormation, AFormationWatchesAttacksAndPaysTheBonusForTheLastKill) {
    leader(2);
    // Follows one group from start to bonus. Member 1 has variant 0 at y 150, member 2 has variant
    // 1 at y 60 and carries item 6, so each later step can tell the two apart.
    put_obj(hm, 5, 0, GameObj{}.handler(MEMBER_START).parent(LEADER).frame(MEMBER_SCRIPT).hit_partner(0).item(0).x(fix(120)).y(fix(150)));
    put_obj(hm, 5, 1,
            GameObj{}.handler(MEMBER_START).parent(LEADER).frame(MEMBER_SCRIPT).hit_partner(0x01000000).item(6)
                .x(fix(200)).y(fix(60)));
    for (const uint32_t m : {M1, M2}) ASSERT_TRUE(call(MEMBER_START, m).done());
    ASSERT_TRUE(call(LEADER_WAIT, LEADER).done());
    EXPECT_EQ(obj(LEADER).handler(), LEADER_WAIT);

    // First MAIN frame: the halting script decodes; nothing waits, so each member watches.
    for (const uint32_t m : {M1, M2}) ASSERT_TRUE(call(MEMBER_MAIN, m).done());
    EXPECT_EQ(obj(M1).timer_byte(), 1);
    // The overlapping first entry is dropped once a member starts to watch; the variant then
    // selects its proper list.
    EXPECT_EQ(obj(M1).behaviour(), MEMBER_LIST0);
    EXPECT_EQ(obj(M2).behaviour(), MEMBER_LIST1) << "variant not 0";
    EXPECT_EQ(obj(M2).frame(), FRAME_B);

    // Player 1 at y 100: member 1 at 150 is not level (|150 - 7 - 100| = 43), member 2 at 60 is not (47).
    put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).pixel_y(113));
    // Watching ends when a player in play is level with the member: |y - 7 - player y| may be at
    // most 30. Member 1 at 150 gives exactly 30 against 113 and takes its attack script.
    ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
    EXPECT_EQ(obj(M1).timer_byte(), 2) << "|150 - 7 - 113| = 30 is level";
    EXPECT_EQ(obj(M1).script(), ATTACK_SCRIPT0);
    ASSERT_TRUE(call(MEMBER_MAIN, M2).done());
    EXPECT_EQ(obj(M2).timer_byte(), 1) << "|60 - 7 - 113| = 60 is not";

    // Attacking with the cooldown out: the aim succeeds and a shot leaves.
    hm.put16(RAM_RNG3_SEED, 0);  // draws 0, below any chance
    const RowResult fire = call(MEMBER_MAIN, M1);
    ASSERT_TRUE(fire.done());
    EXPECT_EQ(obj(M1).aux(), 4) << "reloaded from the record";
    const GameObj shot = obj(obj_addr(9, 0));
    EXPECT_EQ(shot.handler(), SHOT_STATE_LAUNCHED);
    // Compared with the member's present position rather than a fixed pixel, since the member is
    // now under its attack script. The shot starts 8 pixels further on both axes.
    EXPECT_EQ(shot.x(), obj(M1).x() + fix(8));
    EXPECT_EQ(shot.y(), obj(M1).y() + fix(8));
    EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 88), obj(M1).speed()) << "the aim angle";
    // The word at +16 is the high half of the frame field. A new shot needs it cleared, because
    // the record may still hold what its last user left there.
    EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 16), 0);
    // Reloading: no aim and no shot while the cooldown counts down.
    for (int f = 0; f < 3; f++) {
        const RowResult r = call(MEMBER_MAIN, M1);
        ASSERT_TRUE(r.done());
        // Looking at the seed's low byte is enough: 5s + 1 and s differ by 4s + 1, which is odd,
        // so one draw has to change that byte. An unchanged byte after one frame means that no
        // draw was made.
        EXPECT_FALSE(r.changed(RAM_RNG3_SEED + 1)) << f;
    }
    EXPECT_EQ(obj(M1).aux(), 1);
    EXPECT_TRUE(obj_is_free(hm, 9, 1));

    // Both die to player 1's ship: 200, then 200 and the 2000 bonus with a popup.
    put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
    // Hit kind 2 names the player's own record as the partner, so the points go straight to player
    // 1. The score was set to 0 just before, which keeps the sums below readable.
    for (const uint32_t m : {M1, M2}) put_obj(hm, 5, m == M1 ? 0 : 1, obj(m).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
    EXPECT_EQ(score(0), 200u);
    EXPECT_EQ(obj(M1).handler(), OBJ_DYING1);
    const GameObj blast = obj(obj_addr(3, 0));
    EXPECT_EQ(blast.handler(), EXPL_STATE_BREAK_UP_SPREAD);
    EXPECT_EQ(blast.param(), 0u);
    EXPECT_EQ(blast.x(), obj(M1).x() + fix(8));
    EXPECT_TRUE(obj_is_free(hm, 0, 0));
    ASSERT_TRUE(call(MEMBER_MAIN, M2).done());
    // 200 for the first kill, then 200 plus the 2000 bonus for the second, since the leader's
    // count reached 0 with no escape marked.
    EXPECT_EQ(score(0), 2400u);
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_SCORE_POPUP);
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), 2000u);
    // The popup is spawned before the item and takes slot 0, which leaves slot 1 for the item.
    // That order is also why the item's parameter inherits the popup's upper address bytes.
    EXPECT_EQ(obj(obj_addr(0, 1)).handler(), OBJ_STATE_ITEM);
    EXPECT_EQ(obj(obj_addr(0, 1)).param(), (obj_addr(0, 0) & 0xFFFFFF00) | 6) << "the popup's upper bytes";
    EXPECT_EQ(leader_count(), 0);
    ASSERT_TRUE(call(LEADER_WAIT, LEADER).done());
    EXPECT_EQ(obj(LEADER).handler(), OBJ_DYING1);
}

TEST_F(AttackFormation, OneEscapeCancelsTheBonusOfTheWholeGroup) {
    leader(2);
    // Member 1 stands at y 400, far below the screen, with the off-screen check on, so its first
    // frame is an escape. It still counts down the leader, otherwise the group could never end.
    put_obj(hm, 5, 0, member(1, 120, 400).flags(OBJ_OFFSCREEN_CHECK));
    put_obj(hm, 5, 1, member(1).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]).item(4));
    ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
    EXPECT_EQ(obj(M1).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(LEADER).flags() & 1, 1);
    EXPECT_EQ(leader_count(), 1);
    EXPECT_TRUE(obj_is_free(hm, 3, 0)) << "leaving spawns no explosion";

    ASSERT_TRUE(call(MEMBER_MAIN, M2).done());
    EXPECT_EQ(leader_count(), 0);
    // Member 2 is the last one and is shot down, but the escape mark is set, so it earns its own
    // 200 and no popup appears. The item therefore takes slot 0.
    EXPECT_EQ(score(0), 200u) << "no bonus";
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_ITEM);
    EXPECT_EQ(obj(obj_addr(0, 0)).param(), (obj_addr(3, 0) & 0xFFFFFF00) | 4) << "the explosion's upper bytes";
}

TEST_F(AttackFormation, ClearAllAndFailedSpawnsAndTheVortex) {
    // Clear-all: the explosion and the count-down still come; points only for a kill.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // The hit points are judged as one signed long: 0 and -1 count as a kill and pay 200, while
    // half a point (0x00008000) is still alive and pays nothing. A count of 1 earns no bonus under
    // clear-all.
    const struct {
        uint8_t count;
        int32_t hp;
        uint32_t points;
    } clears[] = {{2, fix(1), 0}, {1, fix(1), 0}, {1, 0, 200}, {1, -fix(1), 200}, {1, 0x00008000, 0}};
    for (const auto& k : clears) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        leader(k.count);
        put_obj(hm, 5, 0, member(2).hp(k.hp).item(5).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
        EXPECT_EQ(obj(M1).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(obj_addr(3, 0)).handler(), EXPL_STATE_BREAK_UP_SPREAD);
        EXPECT_TRUE(obj_is_free(hm, 0, 0)) << "no popup, no item";
        EXPECT_EQ(score(0), k.points);
        EXPECT_EQ(leader_count(), k.count - 1);
    }
    // The explosion goes to group 4 when group 3 is full; with no room at all
    // the item carries the failure's upper bytes.
    hm.put8(RAM_GAME_FLAGS, 0);
    for (const uint32_t full : {1u, 2u}) {
        SCOPED_TRACE(full);
        pool_all_free(hm);
        // First group 3 alone is filled, then groups 3 and 4. The explosion moves to group 4 in
        // the first pass and fails in the second, where the failure value shows up in the item as
        // 0xFFFFFF05.
        fill_groups(3, full);
        leader(2);
        put_obj(hm, 5, 0, member(2).hp(0).item(5));
        ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
        if (full == 1) {
            const GameObj blast = obj(obj_addr(4, 0));
            EXPECT_EQ(blast.handler(), EXPL_STATE_BREAK_UP_SPREAD);
            EXPECT_EQ(blast.x(), fix(128));
            EXPECT_EQ(blast.y(), fix(108));
        }
        EXPECT_EQ(obj(obj_addr(0, 0)).param(), full == 1 ? (obj_addr(4, 0) & 0xFFFFFF00) | 5 : 0xFFFFFF05u);
    }

    // The vortex: the scoring player (player 2) is paid; the last one gives the bonus.
    pool_all_free(hm);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    for (const uint8_t count : {2, 1}) {
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        leader(count);
        // The member is caught and shot down by player 1 in the same frame. The vortex has to win:
        // player 2, the scoring player, gets the points and player 1 gets none.
        put_obj(hm, 5, 0, member(1).colour(0x40).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
        ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
        EXPECT_EQ(score(1), count == 1 ? 2200u : 200u);
        EXPECT_EQ(score(0), 0u) << "not the killer";
        EXPECT_EQ(obj(M1).colour(), 0x33);
        EXPECT_EQ(!obj_is_free(hm, 0, 0) && obj(obj_addr(0, 0)).handler() == OBJ_STATE_SCORE_POPUP, count == 1);
        if (count == 1) {
            EXPECT_EQ(obj(obj_addr(0, 0)).param(), 2000u);
        }
        // The item after the points: their upper bytes (0) or the popup's.
        const GameObj item = obj(obj_addr(0, count == 1 ? 1 : 0));
        EXPECT_EQ(item.handler(), OBJ_STATE_ITEM);
        EXPECT_EQ(item.param(), (count == 1 ? obj_addr(0, 0) & 0xFFFFFF00 : 0) | obj(M1).item());
        EXPECT_TRUE(obj(M1).handler() == COLL_STATE_VORTEX || obj(M1).handler() == COLL_STATE_VORTEX_END);
        pool_all_free(hm);
    }
    // Caught under clear-all it just ends, its colour put back all the same.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // With clear-all still on, the catch ends the member directly instead of handing it to a
    // vortex state. The flash colour is undone first either way.
    leader(2);
    put_obj(hm, 5, 0, member(1).colour(0x40));
    ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
    EXPECT_EQ(obj(M1).colour(), 0x33);
    EXPECT_EQ(obj(M1).handler(), OBJ_DYING1);
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
}

TEST_F(AttackFormation, AMemberWaitingAboveTheScreenDoesNotArm) {
    leader(1);
    const struct {
        int16_t y;
        bool arms;
    } rows[] = {{-64, false}, {-1, false}, {0, true}, {247, true}, {248, false}};
    // The member scrolls a pixel up with the ground before the test; the x
    // scroll does not carry it.
    hm.put32(RAM_SCROLL_VEL, 0x00038000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00010000);
    for (const auto& k : rows) {
        SCOPED_TRACE(k.y);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // The start is one pixel lower than the row says because the vertical scroll takes that
        // pixel off before the window is tested. Armed rows are 0 and 247; -1 and 248 wait.
        put_obj(hm, 5, 0, member(0, 120, int16_t(k.y + 1)).flags(OBJ_WAIT_ONSCREEN));
        ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
        // Registered only once it no longer waits.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), k.arms ? std::vector<uint32_t>{M1} : std::vector<uint32_t>{});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.arms ? std::vector<uint32_t>{M1} : std::vector<uint32_t>{});
        EXPECT_EQ(obj(M1).y(), fix(k.y));
        EXPECT_EQ(obj(M1).pos_y(), fix(k.y));
        EXPECT_EQ(obj(M1).x(), fix(120));
        EXPECT_EQ(obj(M1).pos_x(), fix(120));
        EXPECT_EQ(obj(M1).timer_byte(), k.arms ? 1 : 0);
        EXPECT_EQ(obj(M1).flags() & OBJ_WAIT_ONSCREEN, k.arms ? 0 : OBJ_WAIT_ONSCREEN);
        // Arming clears the wait flag and asks for a script step, so the script does not advance
        // while the member is above the screen.
        EXPECT_EQ(obj(M1).flags() & OBJ_STEP_DONE, k.arms ? OBJ_STEP_DONE : 0);
    }
}

TEST_F(AttackFormation, AMemberFlashesWhileHit) {
    leader(1);
    // Taken in the attacking sub-state with a cooldown of 3, so the flash is checked on a member
    // whose gun is reloading.
    flashes(MEMBER_MAIN, 5, 0, member(2).aux(3).base_colour(0x2C));
}

TEST_F(AttackFormation, LevelTestPrefersPlayerOneAndSkipsPlayersOutOfPlay) {
    leader(1);
    // A member at y 100 is level with a player from y 63 to 123. Lives of 0 still count as in play
    // and -1 does not, so in the fourth row player 2 at 123 triggers the attack although player 1
    // at 63 is ignored.
    const struct {
        int16_t p1_lives, p1_y, p2_lives, p2_y;
        bool attacks;
    } cases[] = {{2, 63, -1, 63, true},   {2, 62, 2, 200, false}, {-1, 63, 2, 200, false},
                 {-1, 63, 0, 123, true}, {2, 123, 2, 124, true}, {2, 124, 2, 300, false}};
    for (const auto& k : cases) {
        put_player(hm, 0, PlayerRec{}.lives(k.p1_lives).pixel_y(k.p1_y).score(0));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_y(k.p2_y).score(0));
        put_obj(hm, 5, 0, member(1).player_index(1));  // at y 100: level from 63 to 123
        ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
        EXPECT_EQ(obj(M1).timer_byte(), k.attacks ? 2 : 1) << k.p1_y << " " << k.p2_y;
        // Variant 1 must lead to the second attack script; without an attack the halting script
        // stays in place.
        EXPECT_EQ(obj(M1).script(), k.attacks ? ATTACK_SCRIPT1 : MEMBER_SCRIPT);
    }
}

TEST_F(AttackFormation, TheAimRetriesWhileTheChanceFailsAndUsesTheRankedChance) {
    leader(1);
    // Chance = bias 50 + rank word 20 = 70: a draw of 70 misses, 69 fires.
    uint16_t miss = 0, hit = 0;
    // Searches for one seed that draws exactly 70 and one that draws 69. The comparison is strict,
    // so the pair pins the chance of 70 from both sides.
    for (uint32_t s = 1; s < 0x10000 && (!miss || !hit); s++) {
        const uint16_t d = uint16_t(rng3(uint16_t(s)) >> 8);
        if (d == 70 && !miss) miss = uint16_t(s);
        if (d == 69 && !hit) hit = uint16_t(s);
    }
    for (const uint16_t seed : {miss, hit}) {
        obj_set_free(hm, 9, 0, true);
        put_obj(hm, 5, 0, member(2));
        hm.put16(RAM_RNG3_SEED, seed);
        ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
        // A missed chance leaves the cooldown at 0, so the gun tries again in the next frame; a
        // hit reloads 4. Both cost exactly one draw.
        EXPECT_EQ(obj(M1).aux(), seed == hit ? 4 : 0);
        EXPECT_EQ(!obj_is_free(hm, 9, 0), seed == hit);
        EXPECT_EQ(hm.ram16(RAM_RNG3_SEED), rng3(seed));
    }
    // With group 9 full the shot goes to group 10, over a record that held a frame.
    fill_groups(9, 1);
    // The record is given an old frame value and then freed, so the later check of the word at +16
    // proves that the spawn clears it.
    put_obj(hm, 10, 0, GameObj{}.frame(0x00AB00CD));
    obj_set_free(hm, 10, 0, true);
    put_obj(hm, 5, 0, member(2, 130, 90));
    hm.put16(RAM_RNG3_SEED, hit);
    ASSERT_TRUE(call(MEMBER_MAIN, M1).done());
    const uint32_t shot = obj_addr(10, 0);
    EXPECT_EQ(obj(shot).handler(), SHOT_STATE_LAUNCHED);
    EXPECT_EQ(obj(shot).param(), 0u);
    EXPECT_EQ(obj(shot).x(), fix(138));
    EXPECT_EQ(obj(shot).y(), fix(98));
    EXPECT_EQ(hm.ram16(shot + 88), uint16_t(obj(M1).speed()));
    EXPECT_EQ(hm.ram16(shot + 16), 0);
    pool_all_free(hm);
    leader(1);

    // Fire point outside 40..295 x 16..223: no aim, no draw.
    put_obj(hm, 5, 0, member(2, 20, 100));
    const RowResult r = call(MEMBER_MAIN, M1);
    ASSERT_TRUE(r.done());
    EXPECT_FALSE(r.changed(RAM_RNG3_SEED + 1));
}

TEST_F(AttackFormation, UnknownSubStateOrScriptDeclinesClean) {
    leader(1);
    // Sub-states 0, 1 and 2 are handled; 3 has to be refused with nothing written.
    put_obj(hm, 5, 0, member(3));
    EXPECT_TRUE(declined_clean(call(MEMBER_MAIN, M1)));
    hm.poke_rom16(0x0E0200, 29);  // an opcode above 28
    // The step flag makes the row decode the script at once, so it meets opcode 29 in this very
    // call.
    put_obj(hm, 5, 0, member(1).script(0x0E0200).flags(OBJ_STEP_DONE));
    EXPECT_TRUE(declined_clean(call(MEMBER_MAIN, M1)));
}

// ---- aimed swarm ----------------------------------------------------------------------

class AimedSwarm : public Attackers {
protected:
    AimedSwarm() {
        // One hit point for each flyer. The two lists differ in frame count, attribute and frame,
        // so the one that was chosen can be recognised.
        mover(SWARM_MOVER, 1);
        entry(FLYER_LIST_A, 5, 0x0021, FRAME);
        entry(FLYER_LIST_B, 6, 0x0022, FRAME_B);
    }
    static constexpr uint32_t SPAWNER_OBJ = obj_addr(7, 1);
};

TEST_F(AimedSwarm, SpawnerLaunchesFiveFlyersTwentyFramesApartThenDies) {
    // A countdown of 1 releases on the first call, and the fractions in x and y show that flyers
    // receive the full position longs. Five launches 20 frames apart end at frame 81.
    put_obj(hm, 7, 1, GameObj{}.handler(SPAWNER).x(0x00A08000).y(0x00304000).counter(5).aux(1));
    std::vector<int> launched;
    uint32_t before = 0;
    for (int frame = 1; frame <= 82; frame++) {
        ASSERT_TRUE(call(SPAWNER, SPAWNER_OBJ).done());
        uint32_t now = 0;
        // The start rows of the flyers are not run, so they stay where they were spawned and the
        // occupied slots of group 5 only grow.
        for (uint32_t s = 0; s < 32; s++) now += obj_is_free(hm, 5, s) ? 0 : 1;
        if (now > before) launched.push_back(frame);
        before = now;
        if (frame < 82) { ASSERT_EQ(obj(SPAWNER_OBJ).handler(), SPAWNER) << frame; }
    }
    EXPECT_EQ(launched, (std::vector<int>{1, 21, 41, 61, 81}));
    EXPECT_EQ(obj(SPAWNER_OBJ).handler(), OBJ_DYING1) << "the frame after the fifth";
    for (uint32_t s = 0; s < 5; s++) {
        EXPECT_EQ(obj(obj_addr(5, s)).handler(), FLYER_START);
        EXPECT_EQ(obj(obj_addr(5, s)).x(), 0x00A08000);
        EXPECT_EQ(obj(obj_addr(5, s)).y(), 0x00304000);
    }
    // With group 5 full the flyer goes to group 6.
    fill_group(hm, 5);
    put_obj(hm, 7, 1, GameObj{}.handler(SPAWNER).x(fix(33)).y(fix(44)).counter(5).aux(1));
    ASSERT_TRUE(call(SPAWNER, SPAWNER_OBJ).done());
    EXPECT_EQ(obj(obj_addr(6, 0)).handler(), FLYER_START);
    EXPECT_EQ(obj(obj_addr(6, 0)).x(), fix(33));
    EXPECT_EQ(obj(obj_addr(6, 0)).y(), fix(44));
    EXPECT_EQ(obj(SPAWNER_OBJ).counter(), 4);
    EXPECT_EQ(obj(SPAWNER_OBJ).aux(), 20);
    // Groups 5 and 6 full: no flyer, but that launch is spent all the same.
    fill_group(hm, 6);
    ASSERT_TRUE(call(SPAWNER, SPAWNER_OBJ).done());
    // The countdown is put back to 1 to reach the next launch without waiting 20 frames. Both
    // groups are full, yet the counter goes from 4 to 3: a failed launch is not repeated, so a
    // full pool cannot hold the spawner up.
    put_obj(hm, 7, 1, obj(SPAWNER_OBJ).aux(1));
    ASSERT_TRUE(call(SPAWNER, SPAWNER_OBJ).done());
    EXPECT_EQ(obj(SPAWNER_OBJ).counter(), 3);
    EXPECT_EQ(obj(SPAWNER_OBJ).aux(), 20);
    EXPECT_EQ(obj(SPAWNER_OBJ).handler(), SPAWNER);
    pool_all_free(hm);

    // Clear-all ends the spawner even though five launches remain and one is due in this frame.
    put_obj(hm, 7, 1, GameObj{}.handler(SPAWNER).counter(5).aux(1));
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    ASSERT_TRUE(call(SPAWNER, SPAWNER_OBJ).done());
    EXPECT_EQ(obj(SPAWNER_OBJ).handler(), OBJ_DYING1);
    EXPECT_TRUE(obj_is_free(hm, 6, 1));
}

TEST_F(AimedSwarm, AFlyerFromItsSpawnerFliesIsShotAndItsDebrisPlaysOut) {
    mover(ROM_EFFECT_MOVER, 1);
    entry(ROM_BLAST_LIST, 2, 0x0044, FRAME_B, 0);
    // One launch is enough for this chain. The spawner has to outlive its release by one frame and
    // then end, which is checked after the flyer has moved.
    put_obj(hm, 7, 1, GameObj{}.handler(SPAWNER).x(fix(100)).y(fix(100)).counter(1).aux(1));
    hm.put16(RAM_RNG3_SEED, 0x4321);
    ASSERT_TRUE(call(SPAWNER, SPAWNER_OBJ).done());
    const uint32_t flyer = obj_addr(5, 0);
    ASSERT_EQ(obj(flyer).handler(), FLYER_START);
    ASSERT_TRUE(call(FLYER_START, flyer).done());
    ASSERT_EQ(obj(flyer).handler(), FLYER_MAIN);
    // The longs at +80 and +84 are the velocity that the start worked out. The main row adds them
    // once per frame, so after `f` frames the position is the start plus f times each.
    const int32_t vx = int32_t(hm.ram32(flyer + 80)), vy = int32_t(hm.ram32(flyer + 84));
    for (int f = 1; f <= 3; f++) {
        ASSERT_TRUE(call(FLYER_MAIN, flyer).done());
        EXPECT_EQ(obj(flyer).x(), fix(100) + f * vx);
        EXPECT_EQ(obj(flyer).y(), fix(100) + f * vy);
    }
    EXPECT_EQ(obj(flyer).timer_byte(), 1) << "armed on screen";
    ASSERT_TRUE(call(SPAWNER, SPAWNER_OBJ).done());
    EXPECT_EQ(obj(SPAWNER_OBJ).handler(), OBJ_DYING1);

    put_obj(hm, 5, 0, obj(flyer).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(call(FLYER_MAIN, flyer).done());
    EXPECT_EQ(score(0), 100u);
    const uint32_t debris = obj_addr(9, 0);
    ASSERT_EQ(obj(debris).handler(), ATTACK_DEBRIS);
    const RowResult start = call(ATTACK_DEBRIS, debris);
    ASSERT_TRUE(start.done());
    EXPECT_EQ(played(start), std::vector<uint8_t>{SOUND_HOLD});
    // The flyer leaves its debris 16 pixels to the right, and the debris start then shifts it 24
    // to the left. Neither scroll is set here, so the sum is -8.
    EXPECT_EQ(obj(debris).x(), obj(flyer).x() + fix(16 - 24));
    ASSERT_TRUE(call(ATTACK_DEBRIS_MAIN, debris).done());
    EXPECT_EQ(obj(debris).handler(), ATTACK_DEBRIS_MAIN);
    ASSERT_TRUE(call(ATTACK_DEBRIS_MAIN, debris).done());
    // The entry lasts two frames: the first main call counts it down, the second reaches the hold
    // and ends the debris.
    EXPECT_EQ(obj(debris).handler(), OBJ_DYING1) << "two frames, then the hold";
}

TEST_F(AimedSwarm, FlyerStartAimsAtTheNearerPlayerWithASpreadAndSpeed) {
    // The flyer's fire point is (x + 4, y + 6); a player's aim point is (px + 23, py + 15).
    const struct {
        const char* what;
        // The vector is fire point minus aim point. A player at (61, 91) is aimed at as (84, 106),
        // which gives (20, 0) and angle 0. In the tie the longer component is 20 for both players,
        // and player 1 is taken.
        int16_t p1_lives, p1_x, p1_y, p2_lives, p2_x, p2_y;
        uint16_t angle;
    } cases[] = {
        // Flyer at (100, 100): fire point (104, 106).
        {"player 1 only", 2, 61, 91, -1, 0, 0, 0},        // vector (20, 0)
        {"nobody", -1, 0, 0, -1, 0, 0, 180},
        {"equal reach: player 1", 2, 61, 91, 2, 101, 71, 0},  // (20, 0) and (-20, 20)
        {"player 2 nearer", 2, 51, 91, 2, 81, 81, 90},     // (30, 0) and (0, 10)
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        put_player(hm, 0, PlayerRec{}.lives(k.p1_lives).pixel_x(k.p1_x).pixel_y(k.p1_y).score(0));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_x(k.p2_x).pixel_y(k.p2_y).score(0));
        // Speed draws of 3 and 0: the base 8 shows in the low bit only on the
        // second; the third seed's first draw has bit 7 set.
        for (const uint16_t s0 : {uint16_t(0x1234), uint16_t(0x0001), seed_byte_before(0x8000)}) {
            // The collision and object flags start with stray bits set, so the checks at the end
            // show that the start writes these fields completely instead of adding to them.
            put_obj(hm, 5, 0, GameObj{}.handler(FLYER_START).x(fix(100)).y(fix(100)).coll_flags(0xFF).flags(0x24));
            const uint16_t s1 = rng3(s0), s2 = rng3(s1), s3 = rng3(s2);
            hm.put16(RAM_RNG3_SEED, s0);
            ASSERT_TRUE(call(FLYER_START, M1).done());
            const GameObj f = obj(M1);
            // `speed` keeps the bare aim angle. The spread goes into the word at +88 alone, so
            // both can be read back separately.
            EXPECT_EQ(f.speed(), int16_t(k.angle));
            // The order of the three draws matters: the first chooses the list, the second the
            // speed and the third the spread. Swapping them would change the results for the same
            // seed.
            const bool list_b = (s1 >> 8) & 0x80;
            EXPECT_EQ(f.behaviour(), list_b ? FLYER_LIST_B : FLYER_LIST_A);
            const uint16_t speed = uint16_t(((s2 >> 8) & 3) | 8);
            int h = k.angle + ((s3 >> 8) & 63) - 32;
            // The spread runs from -32 to 31, so one correction by 360 is enough to bring any
            // angle back into 0 to 359.
            h = h < 0 ? h + 360 : h >= 360 ? h - 360 : h;
            EXPECT_EQ(hm.ram16(M1 + 96), speed);
            EXPECT_EQ(hm.ram16(M1 + 88), h);
            EXPECT_EQ(hm.ram32(M1 + 80), uint32_t(speed * motion_step_entry(uint32_t(h))));
            // The table is read 90 degrees further on for the vertical part, so for headings of
            // 270 and more it must continue beyond 359.
            EXPECT_EQ(hm.ram32(M1 + 84), uint32_t(speed * motion_step_entry(uint32_t(h) + 90)));
            EXPECT_EQ(hm.ram16(M1 + 68), 420) << "life";
            EXPECT_EQ(f.hp(), fix(1)) << "from its own record";
            EXPECT_EQ(f.flags(), OBJ_WAIT_ONSCREEN) << "the others cleared by the record's set-up";
            EXPECT_EQ(f.coll_flags(), 0x04);
            EXPECT_EQ(f.handler(), FLYER_MAIN);
        }
    }
}

TEST_F(AimedSwarm, SpreadFoldsOnceIntoTheCircle) {
    put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
    // Aims at 0 degrees (vector (20, 0)) and just below 360 (vector (20, -4)).
    for (const int16_t py : {91, 95}) {
        // At y 91 the vector is (20, 0) and the angle 0; at y 95 it is (20, -4) and the angle 349.
        // The first can only fold below 0 and the second only past 359, so each takes one branch.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(61).pixel_y(py).score(0));
        bool up = false, down = false;
        // Steps of 2003 sample 33 seeds across the whole range. The flags `up` and `down` then
        // prove that the sample really reached the fold and did not just pass in the middle.
        for (uint32_t s = 0; s < 0x10000; s += 2003) {
            const int d = int(rng3(rng3(rng3(uint16_t(s)))) >> 8) & 63;
            put_obj(hm, 5, 0, GameObj{}.handler(FLYER_START).x(fix(100)).y(fix(100)));
            hm.put16(RAM_RNG3_SEED, uint16_t(s));
            ASSERT_TRUE(call(FLYER_START, M1).done());
            const int aim = obj(M1).speed();
            ASSERT_EQ(aim, py == 91 ? 0 : 349);
            const int h = aim + d - 32;
            up |= h < 0;
            down |= h >= 360;
            ASSERT_EQ(hm.ram16(M1 + 88), h < 0 ? h + 360 : h >= 360 ? h - 360 : h) << s;
        }
        EXPECT_TRUE(py == 91 ? up : down);
    }
    // An aim of 349 and a spread of +11 make exactly 360, which folds to 0.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(61).pixel_y(95).score(0));
    // Looks for a third draw whose low six bits are 43, because 349 + 43 - 32 is exactly 360. A
    // fold that tested for more than 360 would leave 360 here.
    uint16_t seed = 0;
    while (((rng3(rng3(rng3(seed))) >> 8) & 63) != 43) seed++;
    put_obj(hm, 5, 0, GameObj{}.handler(FLYER_START).x(fix(100)).y(fix(100)));
    hm.put16(RAM_RNG3_SEED, seed);
    ASSERT_TRUE(call(FLYER_START, M1).done());
    EXPECT_EQ(hm.ram16(M1 + 88), 0);
}

class AimedFlyer : public AimedSwarm {
protected:
    GameObj flyer(int16_t x, int16_t y, uint8_t flags = OBJ_WAIT_ONSCREEN, uint16_t life = 420) const {
        // A flyer in its main state. The remaining life sits in the high word of `script`, and
        // `world_x` and `world_y` are the velocity, +1.5 and -1 pixels a frame. Heading 123 and
        // speed 9 are carried along for the debris.
        return GameObj{}
            .handler(FLYER_MAIN)
            .timer_byte(0)  // sub-state
            .flags(flags)
            .pos_x(fix(x))
            .pos_y(fix(y))
            .x(fix(x))
            .y(fix(y))
            .hp(fix(1))
            .frame(FRAME)
            .script(uint32_t(life) << 16)
            .behaviour(FLYER_LIST_A)
            .behaviour_timer(5)
            .world_x(0x00018000)
            .world_y(int32_t(0xFFFF0000))
            .heading(int32_t(123u << 16))
            .move_speed(int32_t(9u << 16))
            .move_op(0)  // no motion op running
            .counter(0)
            .player_index(0)
            .aux(0)
            .base_colour(0x21);
    }
};

TEST_F(AimedFlyer, MovesArmsInItsWindowAndRegistersEveryFrame) {
    // The scroll does not carry it.
    hm.put32(RAM_SCROLL_VEL, 0x00050000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00070000);
    // From -66 the move gives -64.5, whose pixel word is -65, one outside the window. The next
    // frame reaches -63 and arms the flyer.
    put_obj(hm, 5, 0, flyer(-66, 100));
    RowResult r = call(FLYER_MAIN, M1);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(M1).pos_x(), fix(-66) + 0x18000);
    EXPECT_EQ(obj(M1).x(), obj(M1).pos_x());
    EXPECT_EQ(obj(M1).pos_y(), fix(99));
    EXPECT_EQ(obj(M1).timer_byte(), 0) << "x -64.5 is outside";
    // Unlike a formation member, a flyer is on both collision lists while it still waits, so it
    // can be hit before it is armed.
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{M1});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{M1});
    EXPECT_EQ(obj(M1).behaviour_timer(), 4) << "its list stepped";
    r = call(FLYER_MAIN, M1);
    EXPECT_EQ(obj(M1).timer_byte(), 1);
    // Arming swaps the wait flag for the off-screen check. Before that the check must be off, or a
    // flyer starting outside the screen would end at once.
    EXPECT_EQ(obj(M1).flags(), OBJ_STEP_DONE | OBJ_OFFSCREEN_CHECK);
    // Two frames have gone from 420: the life also runs while the flyer waits.
    EXPECT_EQ(hm.ram16(M1 + 68), 418);

    // The window's other edges, by the pixel words after the move (x + 1.5, y - 1).
    struct Case {
        int16_t x, y;
        bool arms;
    } cases[] = {{100, -64, true}, {100, -65, false}, {-64, 100, true}, {-65, 100, false},
                 {335, 100, true}, {336, 100, false}, {100, 247, true}, {100, 248, false}};
    for (const Case& k : cases) {
        // The start is set back by 1 and 1 so that the move of +1.5 and -1 lands in the pixel
        // named by the row. The armed range is -64 to 335 across and -64 to 247 down.
        put_obj(hm, 5, 0, flyer(int16_t(k.x - 1), int16_t(k.y + 1)));
        ASSERT_TRUE(call(FLYER_MAIN, M1).done());
        EXPECT_EQ(obj(M1).timer_byte(), k.arms ? 1 : 0) << k.x << "," << k.y;
    }
    // Waiting without its wait bit: armed at once, and inside the window no step is asked for.
    put_obj(hm, 5, 0, flyer(100, 100, 0));
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(obj(M1).timer_byte(), 1);
    EXPECT_EQ(obj(M1).flags(), OBJ_OFFSCREEN_CHECK);
}

// Uses the armed sub-state at a place well inside the screen, so neither waiting nor leaving
// interferes with the flash.
TEST_F(AimedFlyer, AFlyerFlashesWhileHit) { flashes(FLYER_MAIN, 5, 0, flyer(100, 80).timer_byte(1)); }

TEST_F(AimedFlyer, AWaitingFlyerCannotLeaveButItsLifeRunsOut) {
    // At (400, 300) the flyer is outside but still waiting, so the off-screen check does not
    // apply. A life of 2 ends it on the second call, with no debris and so no sign of a kill.
    put_obj(hm, 5, 0, flyer(400, 300, OBJ_WAIT_ONSCREEN, 2));
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(obj(M1).handler(), FLYER_MAIN);
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(obj(M1).handler(), OBJ_DYING1);
    EXPECT_TRUE(obj_is_free(hm, 9, 0)) << "no debris";
    // Armed, it leaves by the off-screen flag.
    put_obj(hm, 5, 0, flyer(400, 300, OBJ_OFFSCREEN_CHECK).timer_byte(1));
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(obj(M1).handler(), OBJ_DYING1);
    // The life is unchanged at 420, so leaving the screen ends the flyer before that frame's life
    // is counted.
    EXPECT_EQ(hm.ram16(M1 + 68), 420);
}

TEST_F(AimedFlyer, DestroyedOrClearedLeavesDebrisTheVortexPullsItIn) {
    // Hit kind 1 names a shot as the partner, and the player is found through that shot's
    // `parent`. This record is the shot, owned by player 1, and it has to exist for the 100 points
    // to arrive.
    put_obj(hm, 9, 4, GameObj{}.parent(PLAYER_RECS[0]));
    put_obj(hm, 5, 0, flyer(100, 80).hp(0).hit_by(1).hit_partner(obj_addr(9, 4)));
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(score(0), 100u);
    EXPECT_EQ(obj(M1).handler(), OBJ_DYING1);
    const GameObj d = obj(obj_addr(9, 0));
    EXPECT_EQ(d.handler(), ATTACK_DEBRIS);
    EXPECT_EQ(d.param(), 0u);
    EXPECT_EQ(d.x(), fix(116));
    EXPECT_EQ(d.y(), fix(96));
    // Heading and speed pass from the flyer to its debris, so the debris goes on in the same
    // direction.
    EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 88), 123);
    EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 96), 9);

    // With group 9 full the debris goes to group 10.
    fill_group(hm, 9);
    // A hit kind of 0 names nobody, so the flyer breaks up without paying. The negative hit points
    // show that anything from 0 down counts as destroyed.
    put_obj(hm, 5, 0, flyer(90, 70).hp(-fix(1)).hit_by(0));
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), ATTACK_DEBRIS);
    EXPECT_EQ(obj(obj_addr(10, 0)).x(), fix(106));
    EXPECT_EQ(obj(obj_addr(10, 0)).y(), fix(86));
    EXPECT_EQ(score(0), 100u) << "nobody hit it";
    pool_all_free(hm);
    put_obj(hm, 9, 4, GameObj{}.parent(PLAYER_RECS[0]));
    // Slot 0 is occupied on purpose: the debris of the clear-all case has to appear in slot 1,
    // which proves it is new.
    put_obj(hm, 9, 0, GameObj{}.handler(ATTACK_DEBRIS));

    // The least hit point above 0 keeps it flying.
    put_obj(hm, 5, 0, flyer(100, 80).hp(1));
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(obj(M1).handler(), FLYER_MAIN);

    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    put_obj(hm, 5, 0, flyer(100, 80));
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(score(0), 100u);
    EXPECT_EQ(obj(obj_addr(9, 1)).handler(), ATTACK_DEBRIS);

    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // Clear-all is still on from the step before. A flyer caught by the vortex is pulled in even
    // so, where a formation member would simply end.
    put_obj(hm, 5, 0, flyer(100, 80).colour(0x40));
    ASSERT_TRUE(call(FLYER_MAIN, M1).done());
    EXPECT_EQ(score(1), 100u) << "the scoring player, even under clear-all";
    EXPECT_EQ(obj(M1).colour(), 0x21);
    EXPECT_TRUE(obj(M1).handler() == COLL_STATE_VORTEX || obj(M1).handler() == COLL_STATE_VORTEX_END);

    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
    put_obj(hm, 5, 0, flyer(100, 80).timer_byte(2));
    EXPECT_TRUE(declined_clean(call(FLYER_MAIN, M1)));
}

// ---- ground targets and fragments --------------------------------------------------------

class GroundTarget : public Attackers {
protected:
    // The target sits in slot 3 of group 6, which leaves slots 0 and 1 free for the case in which
    // its fragments overflow into that group.
    static constexpr uint32_t TARGET = obj_addr(6, 3);
    static constexpr uint32_t BLOCK = work_block(6, 3);
    GameObj target(uint32_t row, uint8_t sub) const {
        // The velocity is -0.5 across and +0.25 down. With no frame the target draws nothing by
        // itself, so a test looks at its position, state and spawns alone.
        return GameObj{}
            .handler(row)
            .timer(uint16_t(sub << 8))
            .param(BLOCK)
            .pos_x(fix(150))
            .pos_y(fix(90))
            .x(fix(150))
            .y(fix(90))
            .hp(fix(5))
            .world_x(int32_t(0xFFFF8000))
            .world_y(0x00004000)
            .frame(0)  // no frame: it draws nothing
            .base_colour(0x2A);
    }
    // Pairs A1, S, A2, A3 at rest.
    void pairs(uint16_t a1, uint16_t s, uint16_t a2, uint16_t a3) {
        // Each pair takes 8 bytes from +8 of the work block: the value in the high word of the
        // first long, and a second long of 0, which keeps the value the same from frame to frame.
        const uint16_t v[4] = {a1, s, a2, a3};
        for (uint32_t i = 0; i < 4; i++) {
            hm.put32(BLOCK + 8 + 8 * i, uint32_t(v[i]) << 16);
            hm.put32(BLOCK + 12 + 8 * i, 0);
        }
    }
};

TEST_F(GroundTarget, AHitTargetShakesForTenFramesOnTheYPartOfTheCurve) {
    pairs(40, 2, 10, 200);
    // The hit is noticed in the idle sub-state 1. It switches to sub-state 2 and loads a counter
    // of 10, but the shake itself begins one frame later.
    put_obj(hm, 6, 3, target(TARGET_A, 1).hit_by(1));
    ASSERT_TRUE(call(TARGET_A, TARGET).done());
    EXPECT_EQ(obj(TARGET).timer_byte(), 2);
    EXPECT_EQ(obj(TARGET).aux(), 10);
    EXPECT_EQ(obj(TARGET).y(), obj(TARGET).pos_y()) << "no shake on the frame of the hit";
    // D = 40 - 10 = 30: J = 1, so one unit along E = 10 + 270 = 280 on top
    // of S units along A1.
    const int32_t dy = 2 * dir_entry(1, 40 + 90) + dir_entry(1, 280 + 90);
    for (int f = 1; f <= 10; f++) {
        SCOPED_TRACE(f);
        // The hit mark is cleared by hand so that it cannot restart the shake. The offset is added
        // to the true position anew each frame and does not build up, so `y` minus `pos_y` is the
        // same in all ten frames.
        put_obj(hm, 6, 3, obj(TARGET).hit_by(0));
        ASSERT_TRUE(call(TARGET_A, TARGET).done());
        EXPECT_EQ(obj(TARGET).y(), obj(TARGET).pos_y() + dy);
        EXPECT_EQ(obj(TARGET).timer_byte(), f < 10 ? 2 : 1);
    }
    // Half a hit point, or the least fraction of one, left is still alive.
    for (const int32_t hp : {0x00008000, 1}) {
        put_obj(hm, 6, 3, obj(TARGET).hp(hp).hit_by(0));
        ASSERT_TRUE(call(TARGET_A, TARGET).done());
        EXPECT_EQ(obj(TARGET).handler(), TARGET_A) << hp;
    }
    // Back idle: a hit starts the next shake.
    put_obj(hm, 6, 3, obj(TARGET).hit_by(2));
    ASSERT_TRUE(call(TARGET_A, TARGET).done());
    EXPECT_EQ(obj(TARGET).timer_byte(), 2);
    EXPECT_EQ(obj(TARGET).y(), obj(TARGET).pos_y());
    EXPECT_EQ(obj(TARGET).frame(), 0u) << "it draws nothing";
}

TEST_F(GroundTarget, TheShakeDeclinesWhereTheCurveWould) {
    // J: D = 0 with a table entry of +1.0 gives -S, far above 50.
    pairs(10, 2, 10, 200);
    // D is 10 - 10 = 0, so this changes the first table entry. J becomes -2, which as an unsigned
    // word is 65534 and so beyond the limit of 50.
    hm.poke_rom32(0x0D2044, 0x00010000);
    put_obj(hm, 6, 3, target(TARGET_B, 2).aux(5));
    EXPECT_TRUE(declined_clean(call(TARGET_B, TARGET)));
    // N: J = 50 on an A3 entry of 64.0 gives 3250, 65 fifties.
    pairs(10, 50, 10, 200);
    // An entry of -1.0 turns J into +50, just allowed, so the refusal has to come from the next
    // step. The table has four bytes per degree, hence the offset 4 * 200 for the entry of A3.
    hm.poke_rom32(0x0D2044, 0xFFFF0000);
    hm.poke_rom32(0x0D2044 + 4 * 200, 0x00400000);
    EXPECT_TRUE(declined_clean(call(TARGET_B, TARGET)));
    // And a sub-state other than 1 or 2.
    for (const uint8_t sub : {0, 3}) {
        put_obj(hm, 6, 3, target(TARGET_A, sub));
        EXPECT_TRUE(declined_clean(call(TARGET_A, TARGET))) << int(sub);
    }
}

TEST_F(GroundTarget, BreakingUpSpawnsFragmentsInTableOrderUntilTheFirstFailure) {
    struct Row {
        int16_t dx, dy;
        uint16_t heading, kind;
    };
    // Each row gives the fragment's offset from the target, its heading and its kind. Target A
    // uses kinds 0 to 4 and target B kinds 5 to 9, so together they cover the ten fragment
    // records.
    const Row rows_a[] = {{0, 0, 135, 0}, {48, 0, 45, 1}, {0, 37, 225, 2}, {18, 38, 270, 3}, {44, 38, 315, 4}};
    const Row rows_b[] = {{0, 0, 135, 5}, {0, 48, 225, 6}, {32, -4, 45, 7}, {38, 18, 0, 8}, {38, 44, 315, 9}};
    // Free records: the first `free` of group 5, and the first `free6` of group 6.
    const struct {
        uint32_t row;
        const Row* rows;
        // `free` and `free6` set where the fragments can go. With 2 and 2, the first two take
        // group 5, the next two group 6, and the fifth finds no room.
        uint32_t free, free6;
        uint8_t alt;
        uint8_t sound;
        // The values tried are 0, just above -1 and the most negative long. All three must destroy
        // the target, so the test is made on the whole signed long and not on its high word alone.
        int32_t hp = 0;  // at most 0 as a signed long
    } cases[] = {{TARGET_A, rows_a, 32, 0, 0, 37}, {TARGET_A, rows_a, 3, 0, 0, 37, int32_t(0xFFFF0001)},
                 {TARGET_B, rows_b, 32, 0, 1, 120, int32_t(0x80000000)}, {TARGET_B, rows_b, 4, 0, 1, 120},
                 {TARGET_A, rows_a, 2, 2, 0, 37}};
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.row) + " with " + std::to_string(k.free) + "+" + std::to_string(k.free6) + " free");
        pool_all_free(hm);
        for (uint32_t i = 0; i < 6; i++) {  // no handler left from the case before
            hm.put32(obj_addr(5, i), 0);
            hm.put32(obj_addr(6, i), 0);
        }
        // Fills groups 5 and 6 apart from the first `free` slots of group 5; the next line then
        // opens slots in group 6. The target is written afterwards, into slot 3 of the filled
        // group.
        fill_groups(5, 2, k.free);
        for (uint32_t s = 0; s < k.free6; s++) obj_set_free(hm, 6, s, true);
        hm.put8(RAM_SND_ALT, k.alt);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_obj(hm, 6, 3, target(k.row, 1).flags(0x24).hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]));
        const uint8_t flags = obj(TARGET).flags();
        const RowResult r = call(k.row, TARGET);
        ASSERT_TRUE(r.done());
        // The break-up resets the sub-state but leaves the neighbouring flags byte alone, so the
        // two must not be cleared together as one word.
        EXPECT_EQ(obj(TARGET).flags(), flags) << "only the sub-state byte is cleared";
        EXPECT_EQ(score(0), 4000u);
        EXPECT_EQ(played(r), std::vector<uint8_t>{k.sound});
        EXPECT_EQ(obj(TARGET).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(TARGET).timer_byte(), 0);
        const uint32_t made = std::min<uint32_t>(k.free + k.free6, 5);
        // Gives the address where fragment `i` must land: group 5 first, then group 6 counted from
        // its own slot 0. For 2 and 2, fragment 3 is expected in slot 1 of group 6.
        const auto at = [&](uint32_t i) { return i < k.free ? obj_addr(5, i) : obj_addr(6, i - k.free); };
        for (uint32_t i = 0; i < made; i++) {
            const GameObj f = obj(at(i));
            EXPECT_EQ(f.handler(), FRAGMENT_START) << i;
            EXPECT_EQ(f.param(), 0u) << i;
            EXPECT_EQ(f.x(), fix(150 + k.rows[i].dx)) << i;
            EXPECT_EQ(f.y(), fix(90 + k.rows[i].dy)) << i;
            EXPECT_EQ(hm.ram16(at(i) + 96), 1);
            EXPECT_EQ(hm.ram16(at(i) + 88), k.rows[i].heading) << i;
            // The kind travels in the high word of the frame field, where the fragment's start row
            // looks for it.
            EXPECT_EQ(hm.ram16(at(i) + 16), k.rows[i].kind) << i;
        }
        if (made < 5) {
            // The next slot in order still has the zero handler written before the case, so the
            // loop stopped at the first failure.
            EXPECT_EQ(obj(at(made)).handler(), 0u) << "nothing after the first failure";
        }
    }
}

TEST_F(GroundTarget, VortexClearAllAndTheLeftEdge) {
    // The vortex comes first: destroyed by player 1 under the clear flag, it
    // still pays the scoring player alone.
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    RowResult r;
    for (const bool shot_and_cleared : {false, true}) {
        SCOPED_TRACE(shot_and_cleared);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        put_player(hm, 1, PlayerRec{}.lives(-1).score(0));
        hm.put8(RAM_GAME_FLAGS, shot_and_cleared ? GAME_FLAG_CLEAR_ALL : 0);
        GameObj t = target(TARGET_A, 1).colour(0x40);
        // Adds a kill by player 1 and the clear flag on top of the vortex. The outcome must be the
        // same as without them: 4000 points for player 2 and none for player 1.
        if (shot_and_cleared) t = t.hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]);
        put_obj(hm, 6, 3, t);
        r = call(TARGET_A, TARGET);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), 4000u);
        EXPECT_EQ(score(0), 0u);
        EXPECT_EQ(obj(TARGET).colour(), 0x2A);
        // A caught target breaks into fragments and ends; it is not drawn into the vortex as a
        // flyer is.
        EXPECT_EQ(obj(TARGET).handler(), OBJ_DYING1);
        EXPECT_EQ(obj(obj_addr(5, 0)).handler(), FRAGMENT_START);
    }

    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    pool_all_free(hm);
    put_obj(hm, 6, 3, target(TARGET_B, 1));
    r = call(TARGET_B, TARGET);
    ASSERT_TRUE(r.done());
    // The scores were reset at the start of each vortex pass, so the 4000 is from the last pass
    // alone. Clear-all breaks up a living target without paying for it.
    EXPECT_EQ(score(0) + score(1), 4000u) << "nothing more";
    EXPECT_EQ(obj(obj_addr(5, 4)).handler(), FRAGMENT_START);
    EXPECT_EQ(obj(TARGET).handler(), OBJ_DYING1);

    // The left edge, by the whole part of x after the move of -0.5 (the
    // scroll does not carry the target).
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put32(RAM_SCROLL_VEL, 0x00030000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00050000);
    // The first start lands one 65536th of a pixel left of -100, so its pixel word is -101 and the
    // target ends. The second lands exactly on -100 and the target stays.
    for (const auto& [start, ends] : {std::pair{fix(-100) + 0x7FFF, true}, std::pair{fix(-100) + 0x8000, false}}) {
        SCOPED_TRACE(hex(uint32_t(start)));
        pool_all_free(hm);
        put_obj(hm, 6, 3, target(TARGET_A, 1).flags(0x24).pos_x(start).hit_by(0));
        const uint8_t flags = obj(TARGET).flags();
        r = call(TARGET_A, TARGET);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(TARGET).handler(), ends ? OBJ_DYING1 : TARGET_A);
        EXPECT_EQ(obj(TARGET).timer_byte(), ends ? 0 : 1);
        EXPECT_EQ(obj(TARGET).flags(), flags);
        EXPECT_EQ(obj(TARGET).pos_x(), start - 0x8000);
        EXPECT_EQ(obj(TARGET).pos_y(), fix(90) + 0x4000);
        EXPECT_EQ(obj(TARGET).x(), start - 0x8000);
        EXPECT_EQ(obj(TARGET).y(), fix(90) + 0x4000);
        // Going off the left edge is not a destruction: no fragment appears and no sound is sent,
        // in contrast to the three ways of breaking up.
        EXPECT_TRUE(obj_is_free(hm, 5, 0));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

TEST_F(GroundTarget, ATargetFlashesWhileHit) {
    pairs(40, 2, 10, 200);
    // The target is already shaking with 5 frames left, so the flash is checked together with the
    // moving offset. The pairs must be set first, because the shake reads them.
    flashes(TARGET_A, 6, 3, target(TARGET_A, 2).aux(5));
}

// The break-up's sound is its last act. A target in a sub-state its frame
// does not know (that frame declines) still breaks up, sounding, on each
// trigger; without one it declines with nothing written.
TEST_F(GroundTarget, NoWayThroughDeclinesAfterItsSound) {
    struct Trigger {
        const char* what;
        uint8_t bomb, game_flags;
        bool shot_down;
    };
    const Trigger triggers[] = {
        {"none", 0, 0, false},
        {"vortex", BOMB_VORTEX, 0, false},
        {"shot down", 0, 0, true},
        {"clear all", 0, GAME_FLAG_CLEAR_ALL, false},
    };
    for (const Trigger& t : triggers) {
        for (const uint32_t row : {TARGET_A, TARGET_B}) {
            SCOPED_TRACE(std::string(t.what) + " " + hex(row));
            pool_all_free(hm);
            hm.put8(RAM_BOMB_STATE, t.bomb);
            hm.put8(RAM_GAME_FLAGS, t.game_flags);
            // Sub-state 0 is unknown to the target's normal frame. The three triggers are tested
            // before that frame is run, so with a trigger the row finishes, and without one it
            // declines.
            put_obj(hm, 6, 3, target(row, 0).hp(t.shot_down ? 0 : fix(5)));
            const RowResult r = call(row, TARGET);
            EXPECT_TRUE(r.done() || declined_clean(r));
            EXPECT_EQ(r.declined(), std::string(t.what) == "none");
            // The sound must be present exactly when the row finished. A decline after a sound
            // would leave a message behind that cannot be taken back.
            EXPECT_EQ(r.sound_msgs.empty(), r.declined());
        }
    }
}

class TargetFragment : public Attackers {
protected:
    TargetFragment() {
        // Kind k: mover record 0x0E4000 + 0x40 k with k + 1 hit points; frame record 0x0E4800 + 0x10 k.
        for (uint32_t k = 0; k < 10; k++) {
            // Both tables have one long per kind at a spacing of 8 bytes. Kind k gets k + 1 hit
            // points and attribute 0x30 + k, so a start that used the wrong kind would show in
            // either value.
            hm.poke_rom32(GROUND_TARGET_FRAGMENT_MOVERS + 8 * k, 0x0E4000 + 0x40 * k);
            hm.poke_rom32(GROUND_TARGET_FRAGMENT_FRAMES + 8 * k, 0x0E4800 + 0x10 * k);
            mover(0x0E4000 + 0x40 * k, uint16_t(k + 1));
            hm.poke_rom16(0x0E4800 + 0x10 * k, uint16_t(0x30 + k));
            // A frame record holds an attribute word, then the frame pointer at +2 and the fire
            // point at +6. Odd kinds use the second frame.
            hm.poke_rom32(0x0E4802 + 0x10 * k, k % 2 ? FRAME_B : FRAME);
            hm.poke_rom32(0x0E4806 + 0x10 * k, FIRE_POINT);
        }
        // The x scroll is 0.5 and the y scroll 2 pixels a frame. They differ so that it is plain
        // which axis a fragment compensates: x does, y does not.
        hm.put32(RAM_SCROLL_VEL, 0x00008000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00020000);
    }
};

TEST_F(TargetFragment, StartTakesItsKindsRecordsSpeedAndSpread) {
    put_obj(hm, 5, 2,
            GameObj{}.handler(FRAGMENT_START).x(fix(60)).y(fix(70)).move_speed(int32_t(1u << 16)).heading(int32_t(10u << 16)));
    // Kind 7 is written over the high word of the frame field, so it must be read before the frame
    // pointer from the record replaces it.
    hm.put16(obj_addr(5, 2) + 16, 7);
    // Draws 0x0E and 0x46: bits 2 and 6 are set above the masks.
    const uint16_t s1 = rng3(0x02CD), s2 = rng3(s1);
    // Seed 0x02CD draws 0x0E and then 0x46. The speed becomes 1 + 2 = 3, and the angle 10 + 6 - 32
    // = -16, which folds to 344.
    hm.put16(RAM_RNG3_SEED, 0x02CD);
    ASSERT_TRUE(call(FRAGMENT_START, obj_addr(5, 2)).done());
    const GameObj f = obj(obj_addr(5, 2));
    EXPECT_EQ(f.hp(), fix(8)) << "kind 7's mover record";
    EXPECT_EQ(f.flip(), 0x37);
    EXPECT_EQ(f.frame(), FRAME_B);
    EXPECT_EQ(f.fire_point(), FIRE_POINT);
    const uint16_t speed = uint16_t(1 + ((s1 >> 8) & 3));
    int h = 10 + ((s2 >> 8) & 63) - 32;
    if (h < 0) h += 360;
    EXPECT_EQ(hm.ram16(obj_addr(5, 2) + 96), speed);
    // The spread angle is used for the velocity and then dropped, so debris made later still gets
    // the heading 10 and not 344.
    EXPECT_EQ(hm.ram16(obj_addr(5, 2) + 88), 10) << "the spawner's heading stays";
    EXPECT_EQ(hm.ram32(obj_addr(5, 2) + 80), uint32_t(speed * motion_step_entry(uint32_t(h))));
    EXPECT_EQ(hm.ram32(obj_addr(5, 2) + 84), uint32_t(speed * motion_step_entry(uint32_t(h) + 90)));
    EXPECT_EQ(f.x(), fix(60) - 0x8000);
    EXPECT_EQ(f.pos_x(), fix(60) - 0x8000);
    EXPECT_EQ(f.y(), fix(70)) << "x only";
    EXPECT_EQ(f.flags() & OBJ_OFFSCREEN_CHECK, OBJ_OFFSCREEN_CHECK);
    EXPECT_EQ(f.coll_flags(), 0x04);
    EXPECT_EQ(f.handler(), FRAGMENT_MAIN);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST + 16) << "drawn";

    // A speed pushed past 50 declines.
    put_obj(hm, 5, 2, GameObj{}.handler(FRAGMENT_START).move_speed(int32_t(50u << 16)));
    const uint16_t up = uint16_t(0x0100);  // draws 0x05: +1
    hm.put16(RAM_RNG3_SEED, up);
    ASSERT_NE((rng3(up) >> 8) & 3, 0);
    EXPECT_TRUE(declined_clean(call(FRAGMENT_START, obj_addr(5, 2))));
}

TEST_F(TargetFragment, MainFliesAgainstTheXScrollAndEndsWithDebris) {
    const uint32_t frag = obj_addr(5, 2);
    // A base record for the cases below; each one copies it and changes a few fields. The velocity
    // is 3 and 1 pixels a frame, and heading 77 with speed 3 is what the debris should inherit.
    GameObj flying = GameObj{}
                               .handler(FRAGMENT_MAIN)
                               .flags(OBJ_OFFSCREEN_CHECK)
                               .pos_x(fix(60))
                               .pos_y(fix(70))
                               .hp(fix(1))
                               .frame(FRAME)
                               .world_x(0x00030000)
                               .world_y(0x00010000)
                               .heading(int32_t(77u << 16))
                               .move_speed(int32_t(3u << 16))
                               .base_colour(0x19);
    put_obj(hm, 5, 2, flying);
    ASSERT_TRUE(call(FRAGMENT_MAIN, frag).done());
    // 60 + 3 - 0.5 gives 62.5. The y scroll of 2 is not taken off, so y is simply 70 + 1.
    EXPECT_EQ(obj(frag).x(), fix(63) - 0x8000);
    EXPECT_EQ(obj(frag).y(), fix(71)) << "y is not compensated";
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{frag});

    put_obj(hm, 5, 2, GameObj(flying).pos_y(fix(400)));
    ASSERT_TRUE(call(FRAGMENT_MAIN, frag).done());
    EXPECT_EQ(obj(frag).handler(), OBJ_DYING1);
    // Leaving the screen ends the fragment without debris; debris belongs to destruction and
    // clear-all.
    EXPECT_TRUE(obj_is_free(hm, 9, 0));

    put_obj(hm, 5, 2, GameObj(flying).x(fix(60)).y(fix(70)).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(call(FRAGMENT_MAIN, frag).done());
    EXPECT_EQ(score(0), 100u);
    EXPECT_EQ(obj(obj_addr(9, 0)).handler(), ATTACK_DEBRIS);
    EXPECT_EQ(obj(obj_addr(9, 0)).x(), fix(80));
    EXPECT_EQ(obj(obj_addr(9, 0)).y(), fix(90));
    EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 88), 77);
    EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 96), 3);

    // With group 9 full the debris goes to group 10.
    fill_group(hm, 9);
    // The shown position (61, 72) differs from the true one (60, 70), and the debris lands at (81,
    // 92). Its offset of 20 is therefore added to the shown position.
    put_obj(hm, 5, 2, GameObj(flying).x(fix(61)).y(fix(72)).hp(0).hit_by(0));
    ASSERT_TRUE(call(FRAGMENT_MAIN, frag).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), ATTACK_DEBRIS);
    EXPECT_EQ(obj(obj_addr(10, 0)).x(), fix(81));
    EXPECT_EQ(obj(obj_addr(10, 0)).y(), fix(92));
    EXPECT_EQ(score(0), 100u) << "nobody hit it";

    // Caught under clear-all: paid and ended, no pull-in.
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    put_obj(hm, 5, 2, GameObj(flying).x(fix(60)).colour(0x40));
    ASSERT_TRUE(call(FRAGMENT_MAIN, frag).done());
    EXPECT_EQ(score(1), 100u);
    // Under clear-all the fragment is paid for and ended without being pulled in, unlike a flyer
    // in the same situation.
    EXPECT_EQ(obj(frag).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(frag).colour(), 0x19);
    // Caught without it: paid again and pulled in, even when player 1 has just destroyed it.
    hm.put8(RAM_GAME_FLAGS, 0);
    // Without clear-all the same catch hands the fragment to the vortex. Being shot down in that
    // frame changes nothing: player 2 is paid a second time and player 1 gets nothing.
    put_obj(hm, 5, 2, GameObj(flying).x(fix(60)).colour(0x40).hp(0).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(call(FRAGMENT_MAIN, frag).done());
    EXPECT_EQ(score(1), 200u);
    EXPECT_EQ(score(0), 100u) << "the killer is not paid";
    EXPECT_EQ(obj(frag).handler(), COLL_STATE_VORTEX);
    EXPECT_EQ(obj(frag).coll_flags(), 0xFF);
    EXPECT_EQ(obj(frag).colour(), 0x19);
    // Cleared with hit points left: debris, no points.
    pool_all_free(hm);
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    // The fragment was hit by player 1 but still has hit points. Clear-all breaks it up, and the
    // hit alone must not earn points.
    put_obj(hm, 5, 2, GameObj(flying).x(fix(62)).y(fix(73)).hit_by(2).hit_partner(PLAYER_RECS[0]));
    ASSERT_TRUE(call(FRAGMENT_MAIN, frag).done());
    EXPECT_EQ(score(0), 100u);
    EXPECT_EQ(obj(frag).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(obj_addr(9, 0)).handler(), ATTACK_DEBRIS);
    EXPECT_EQ(obj(obj_addr(9, 0)).x(), fix(82));
    EXPECT_EQ(obj(obj_addr(9, 0)).y(), fix(93));

    // Hit points compare as a whole signed long: half a point flies on, minus one is destroyed.
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
    // With a high word of 0, half a hit point would look destroyed if only that word were tested.
    // Comparing the whole long keeps the fragment flying.
    for (const auto& [hp, ends] : {std::pair{int32_t(0x00008000), false}, std::pair{-fix(1), true}}) {
        SCOPED_TRACE(hex(uint32_t(hp)));
        put_obj(hm, 5, 2, GameObj(flying).hp(hp));
        ASSERT_TRUE(call(FRAGMENT_MAIN, frag).done());
        EXPECT_EQ(obj(frag).handler(), ends ? OBJ_DYING1 : FRAGMENT_MAIN);
    }
}

TEST_F(TargetFragment, AFragmentFlashesWhileHit) {
    flashes(FRAGMENT_MAIN, 5, 2,
                     GameObj{}.handler(FRAGMENT_MAIN).flags(OBJ_OFFSCREEN_CHECK).pos_x(fix(60)).pos_y(fix(70)).hp(fix(1))
                         .frame(FRAME).world_x(0).world_y(0).base_colour(0x19));
}

// ---- debris --------------------------------------------------------------------------

class FlyerDebris : public Attackers {
protected:
    static constexpr uint32_t PIECE = obj_addr(9, 1);
    FlyerDebris() {
        // Builds a list of two entries and a hold: two frames with a drift of one pixel, one frame
        // without drift, then 0x8000. The entries are 12 bytes apart, so the second begins at +12
        // and the hold at +24.
        mover(ROM_EFFECT_MOVER, 6);
        hm.poke_rom16(ROM_BLAST_LIST, 2);
        hm.poke_rom16(ROM_BLAST_LIST + 2, 0x0044);
        hm.poke_rom32(ROM_BLAST_LIST + 4, FRAME);
        hm.poke_rom32(ROM_BLAST_LIST + 8, 0x00010000);  // drifts a pixel a frame
        hm.poke_rom16(ROM_BLAST_LIST + 12, 1);
        hm.poke_rom16(ROM_BLAST_LIST + 14, 0x0045);
        hm.poke_rom32(ROM_BLAST_LIST + 16, FRAME_B);
        hm.poke_rom32(ROM_BLAST_LIST + 20, 0);
        hm.poke_rom16(ROM_BLAST_LIST + 24, 0x8000);  // hold
        hm.poke_rom16(ROM_BLAST_LIST + 26, 0);
        hm.put32(RAM_SCROLL_VEL, 0x00008000);
        hm.put32(RAM_SCROLL_VEL_Y, 0x00020000);
    }
};

TEST_F(FlyerDebris, StartPlacesLoadsAndSoundsOrDeclinesAboveSpeedFifty) {
    // The start moves the debris by -24 and -16 and keeps the fraction 0x1234. Then it takes one
    // frame of scroll off the shown position alone: 76 - 0.5 and 34 - 2, while the true position
    // stays at 76 and 34.
    put_obj(hm, 9, 1, GameObj{}.handler(ATTACK_DEBRIS).param(0).x(fix(100) | 0x1234).y(fix(50)).heading(int32_t(30u << 16)).move_speed(int32_t(4u << 16)).coll_flags(0xFF));
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = call(ATTACK_DEBRIS, PIECE);
    ASSERT_TRUE(r.done());
    const GameObj d = obj(PIECE);
    EXPECT_EQ(d.hp(), fix(6)) << "the fields from +20 of its record";
    EXPECT_EQ(d.param(), 0u) << "no work block";
    EXPECT_EQ(d.pos_x(), fix(76) | 0x1234);
    EXPECT_EQ(d.pos_y(), fix(34));
    EXPECT_EQ(d.x(), (fix(76) | 0x1234) - 0x8000);
    EXPECT_EQ(d.y(), fix(34) - 0x20000);
    EXPECT_EQ(d.behaviour(), ROM_BLAST_LIST);
    EXPECT_EQ(d.behaviour_timer(), 2);
    EXPECT_EQ(d.flip(), 0x44);
    // Velocity is speed times the table entry at the heading, and for y at the heading plus 90.
    // Here that is 4 times the entries 30 and 120.
    EXPECT_EQ(hm.ram32(PIECE + 80), uint32_t(4 * motion_step_entry(30)));
    EXPECT_EQ(hm.ram32(PIECE + 84), uint32_t(4 * motion_step_entry(120)));
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_HOLD + SOUND_ALT_SHIFT});
    EXPECT_EQ(d.handler(), ATTACK_DEBRIS_MAIN);

    // 51 is the first speed beyond the limit. 0xFFFF has to be refused as well, so the comparison
    // is unsigned and does not take it for -1.
    for (const uint16_t speed : {51, 0xFFFF}) {
        put_obj(hm, 9, 1, GameObj{}.handler(ATTACK_DEBRIS).move_speed(int32_t(uint32_t(speed) << 16)));
        EXPECT_TRUE(declined_clean(call(ATTACK_DEBRIS, PIECE))) << speed;
    }
    put_obj(hm, 9, 1, GameObj{}.handler(ATTACK_DEBRIS).param(0).move_speed(int32_t(50u << 16)).heading(0));
    ASSERT_TRUE(call(ATTACK_DEBRIS, PIECE).done()) << "speed 50 is the fastest there is";
    EXPECT_EQ(hm.ram32(PIECE + 80), uint32_t(50 * motion_step_entry(0)));

    // A first frame it cannot draw declines before the sound.
    constexpr uint32_t HUGE_FRAME = 0x0E7F00;
    put_grid_frame(hm, HUGE_FRAME, 0, 2, 0x0100);
    // Points the first list entry at a frame that the start cannot draw. Since a decline must
    // leave nothing behind, drawing has to be settled before the sound is sent.
    hm.poke_rom32(ROM_BLAST_LIST + 4, HUGE_FRAME);
    put_obj(hm, 9, 1, GameObj{}.handler(ATTACK_DEBRIS).param(0).move_speed(int32_t(4u << 16)));
    EXPECT_TRUE(declined_clean(call(ATTACK_DEBRIS, PIECE)));
}

TEST_F(FlyerDebris, MainDriftsStepsItsListAndEndsAtTheHold) {
    // The high word of `fire_point`, 2, is the drift of the entry now showing, and it is taken off
    // both axes. So x is 100 + 1 - 0.5 - 2 = 98.5 and y is 50 + 3 - 2 - 2 = 49.
    put_obj(hm, 9, 1,
            GameObj{}.handler(ATTACK_DEBRIS_MAIN).x(fix(100)).y(fix(50)).world_x(0x00010000).world_y(0x00030000)
                .behaviour(ROM_BLAST_LIST).behaviour_timer(2).frame(FRAME).fire_point(0x00020000));
    ASSERT_TRUE(call(ATTACK_DEBRIS_MAIN, PIECE).done());
    // +1 - 0.5 and +3 - 2, then the drift word of two pixels off both.
    EXPECT_EQ(obj(PIECE).x(), fix(100) + 0x8000 - fix(2));
    EXPECT_EQ(obj(PIECE).y(), fix(51) - fix(2));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST + 16);
    // The timer of 2 runs out on this second call, and the next entry is loaded and drawn in the
    // same frame.
    ASSERT_TRUE(call(ATTACK_DEBRIS_MAIN, PIECE).done());
    EXPECT_EQ(obj(PIECE).frame(), FRAME_B) << "the next entry";
    EXPECT_EQ(obj(PIECE).handler(), ATTACK_DEBRIS_MAIN);
    const RowResult end = call(ATTACK_DEBRIS_MAIN, PIECE);
    ASSERT_TRUE(end.done());
    EXPECT_EQ(obj(PIECE).handler(), OBJ_DYING1);
    // Two frames were drawn at 16 bytes of sprite data each. The third call meets the hold and
    // ends the debris first, so the pointer stays at 32.
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST + 32) << "not drawn at the hold";

    // An entry of 0 frames ends it on loading.
    hm.poke_rom16(ROM_BLAST_LIST + 12, 0);
    // A timer of 1 runs out at once and loads the second entry, which now has a count of 0. The
    // list pointer has already moved on to +12 when the debris ends.
    put_obj(hm, 9, 1, GameObj{}.handler(ATTACK_DEBRIS_MAIN).behaviour(ROM_BLAST_LIST).behaviour_timer(1).frame(FRAME));
    ASSERT_TRUE(call(ATTACK_DEBRIS_MAIN, PIECE).done());
    EXPECT_EQ(obj(PIECE).handler(), OBJ_DYING1);
    EXPECT_EQ(obj(PIECE).behaviour(), ROM_BLAST_LIST + 12);
}

// ---- the table -------------------------------------------------------------------------

TEST(FormationAttackerRows, TwelveRowsOfStageEnemiesTwo) {
    const tq_native_table_t* t = tq_native_program_table();
    // A missing table stops the test here, and the message reports the fault. Going on would read
    // through a null pointer.
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    for (const uint32_t a : {0x0EACDEu, 0x0EACEAu, 0x0EAD28u, 0x0E8494u, 0x0E81A0u, 0x0E8240u, 0x0E598Cu, 0x0E70CEu,
                             0x0E5C2Au, 0x0E5CBCu, 0x0E6082u, 0x0E60EAu}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == a; });
        ASSERT_NE(it, t->rows.end()) << hex(a);
        // `subsystem` runs parallel to `rows`, so the index of the row that was found is used for
        // both.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 8u) << hex(a);
        // The description is built from the row's address; `substr(2)` drops the first two
        // characters of the `hex` text so that the prefix is not doubled.
        EXPECT_EQ(std::string(it->desc), "Obj 0x" + hex(a).substr(2));
    }
}

}  // namespace
