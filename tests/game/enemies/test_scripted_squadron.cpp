// The squadron of enemy type 56 through its rows: the leader from the
// dispatcher, the member's entry point chosen by its aim, its states and
// rotation frames, the companion that shows only once the member freezes, and
// the ends with the squadron bonus.
#include <set>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/obj_10AAC2.h"
#include "game/enemies/stage_enemies_3/obj_10B83E.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t LEAD = 0x10AAC2;
// ROM they read.
constexpr uint32_t FIRE_POINT = 0x10AFB6, PLACEMENTS = 0x10B05E;
// Spawned objects.
// Fabricated frames and animation lists.
constexpr uint32_t FRAMES = 0x0E0000, ANIMS = 0x0E0400, BOXES = 0x0E0800;
// Each helper spaces its entries by the size of what is stored there. Sixteen frames at 8 bytes
// end at FRAMES + 0x80, four lists at 0x40 end at ANIMS + 0x100, and a box is four words, so the
// three blocks never run into each other.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
constexpr uint32_t anim(uint32_t i) { return ANIMS + 0x40 * i; }
constexpr uint32_t box(uint32_t i) { return BOXES + 8 * i; }

// Slot 0 of three different object groups. Tests that place objects by hand use these addresses,
// so the groups must be empty or freed before a case relies on them.
constexpr uint32_t LEADER = obj_addr(7, 0), MEMBER = obj_addr(5, 0), COMPANION = obj_addr(9, 0);
constexpr uint32_t EVENT = 0x40C2C4, EVENT_REC = EVENT + 2;
constexpr uint32_t SOUND_FREEZE_ALT = SOUND_LAUNCH + SOUND_ALT_SHIFT;

// The constructor writes the ROM tables that the rows read, with values chosen so that each result
// names the table entry it came from. leader() and member() then place objects directly in a
// chosen state, so a test can run one row for one frame without playing the squadron up to that
// point.
class Squad56 : public GroundTest {
protected:
    Squad56() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), uint16_t(0x100 + i));
        // The same 200 fills all 32 entries, so the chance to aim is the record's bias plus 200
        // whatever the rank is. With the bias of 100 below it is 300, which no 8-bit draw can
        // reach, so the aim succeeds whenever a player qualifies.
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t) { return uint16_t(200); });
        put_mover(hm, SCRIPTED_MEMBER_REC, {.hp = 2, .fire_bias = 100, .fire_delay = 0x0907});
        put_mover(hm, SCRIPTED_COMPANION_REC, {.hp = 9, .attack = 4});
        put_mover(hm, STEALING_LEADER_RECORD, {.hp = 1});
        // The two scripts only wait, and for far longer than a test runs, so no member moves by
        // its script. Tests tell which entry was chosen from the script address the member holds.
        put_script(hm, SCRIPTED_SCRIPT_DEFAULT, {{OP_WAIT, frames_operand(4000)}});
        put_script(hm, SCRIPTED_SCRIPT_FROM_BELOW, {{OP_WAIT, frames_operand(3000)}});
        // A member aims from its own position plus this offset. Placed at (279, 116), it aims from
        // (259, 116).
        hm.poke_rom16(FIRE_POINT, uint16_t(-20));
        hm.poke_rom16(FIRE_POINT + 2, 0);
        // Rotation frames: degree d shows entry d / 90, whose data word is the
        // companion's placement row 3 - d / 90.
        rom_words(hm, ROM_FRAME_SET_OFFS, 360, [](uint32_t d) { return uint16_t(10 * (d / 90)); });
        // A rotation record is 10 bytes: a word that ends up in the member's flip, the frame
        // address, and the data long. The heading picks it through the offset table, so 100
        // degrees gives offset 10 and record 1.
        for (uint32_t k = 0; k < 4; k++) {
            hm.poke_rom16(SCRIPTED_ROTATION_FRAMES + 10 * k, uint16_t(0x40 + k));
            hm.poke_rom32(SCRIPTED_ROTATION_FRAMES + 10 * k + 2, frame(k));
            // The row number sits in the high word and runs against k, so code that used the
            // rotation index in place of the row would pick the wrong placement. The 0x5555 below
            // it shows whether the long is copied whole.
            hm.poke_rom32(SCRIPTED_ROTATION_FRAMES + 10 * k + 6, (3 - k) << 16 | 0x5555);
            hm.poke_rom32(PLACEMENTS + 8 * k, anim(k));
            // The offsets differ for each row: row 2 places the companion 12 pixels left of its
            // member and 22 below it.
            hm.poke_rom16(PLACEMENTS + 8 * k + 4, uint16_t(-10 - int(k)));
            hm.poke_rom16(PLACEMENTS + 8 * k + 6, uint16_t(20 + k));
            // Each box word names its box and its position. Box 2 holds 0x21 to 0x24, so a left
            // edge of 0x21 and a bottom of 0x24 prove that both the box and the word order are
            // right.
            for (uint32_t w = 0; w < 4; w++) hm.poke_rom16(box(k) + 2 * w, uint16_t(0x10 * k + w + 1));
            // Each list shows its own frame and box for 2 frames, then frame 12 with the opposite
            // box for 3, and loops to its first entry. For row 2 that is tile 0x10A with box 2,
            // then tile 0x10C with box 1.
            put_behaviour(hm, anim(k), {{2, uint16_t(0x20 + k), frame(8 + k), box(k)}, {3, 0x30, frame(12), box(3 - k)}}, 0);
        }
        put_sound_commands(hm, {SOUND_LAUNCH, SOUND_FREEZE_ALT});
        // Half a pixel a frame in 16.16 fixed point, so a member that follows the scroll shows it
        // in the fraction of its y.
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
        hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);  // the x scroll, which the members leave alone
    }
    // The leader keeps the number of members left in its player index, and bit 0 of its flags
    // records that one escaped. Every end of a member reads or changes these two.
    void leader(uint8_t count, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(LEAD).player_index(count).flags(flags));
    }
    // A member in MAIN in `state`, its script waiting, with its companion.
    void member(uint8_t state, int32_t heading = fix(100)) {
        // The default heading of 100 degrees selects rotation record 1 and so placement row 2,
        // which the companion tests rely on. Speed 0 and a waiting script leave the scroll as the
        // only thing that moves the member.
        put_obj(hm, 5, 0,
                formation_member(SCRIPTED_STATE_MEMBER_MAIN, LEADER, 150, 90, frame(0), FIRE_POINT, 0)
                    .param(LEADER)
                    .timer_byte(state)
                    .flags(0)
                    .move_op(OP_WAIT)
                    .move_count(4000)
                    .heading(heading)
                    .move_speed(0));
        // +12 is the leader; +8 the heading shown, never the leader once it flies.
        hm.put32(MEMBER + 12, LEADER);
        // 45 degrees belongs to rotation record 0 and the default heading to record 1, so the two
        // headings cannot be mistaken for each other.
        hm.put32(MEMBER + 8, uint32_t(fix(45)));
        put_obj(hm, 9, 0, GameObj{}.handler(SCRIPTED_STATE_COMPANION_MAIN).parent(MEMBER).timer_byte(0));  // not shown yet
    }
    uint8_t count() const { return obj(LEADER).player_index(); }
    bool escaped() const { return obj(LEADER).flags() & 1; }
};

TEST_F(Squad56, RowsAreOfTheSubsystem) { expect_obj_rows({LEAD, SCRIPTED_STATE_MEMBER_START, SCRIPTED_STATE_MEMBER_MAIN, SCRIPTED_STATE_COMPANION_START, SCRIPTED_STATE_COMPANION_MAIN}, 9); }

TEST_F(Squad56, TheDispatcherStartsALeaderThatReleasesAMemberAndItsCompanionEveryFifteenFrames) {
    hm.put16(EVENT, 300);
    hm.put16(EVENT_REC, 200);
    hm.put16(EVENT_REC + 2, 100);
    // The last two bytes of the event record are the item, which the last member must end up
    // carrying, and the enemy type, by which the dispatcher picks this leader.
    hm.put8(EVENT_REC + 4, 6);
    hm.put8(EVENT_REC + 5, 56);
    put_obj(hm, 7, 0, GameObj{}.handler(DISP_STATE).parent(EVENT_REC).param(EVENT_REC));
    ASSERT_TRUE(run_obj(DISP_STATE, LEADER).done());
    ASSERT_EQ(obj(LEADER).handler(), LEAD);
    ASSERT_EQ(count(), 5) << "rank word 0 + 5";
    put_player(hm, 0, PlayerRec{}.lives(-1));  // no aim: every member enters at the upper right

    const std::set<uint32_t> states{LEAD, SCRIPTED_STATE_MEMBER_START, SCRIPTED_STATE_MEMBER_MAIN, SCRIPTED_STATE_COMPANION_START, SCRIPTED_STATE_COMPANION_MAIN};
    std::vector<int> spawn_frames;
    // Releases fall on frames 1 + 15 * i, so the fifth comes on frame 61. The frames after it let
    // the last member and companion leave their start states before they are counted.
    for (int n = 1; n <= 70; n++) {
        // Start and main states are added together so that a member passing from one to the other
        // is not taken for a new one. No member ends during these frames, so the sum rises only on
        // a release.
        const size_t before = live(5, SCRIPTED_STATE_MEMBER_START).size() + live(5, SCRIPTED_STATE_MEMBER_MAIN).size();
        const Frame f = run_frame(states);
        ASSERT_TRUE(f.declined.empty()) << "frame " << n;
        if (live(5, SCRIPTED_STATE_MEMBER_START).size() + live(5, SCRIPTED_STATE_MEMBER_MAIN).size() > before) spawn_frames.push_back(n);
    }
    EXPECT_EQ(spawn_frames, (std::vector<int>{1, 16, 31, 46, 61}));
    const std::vector<uint32_t> members = live(5, SCRIPTED_STATE_MEMBER_MAIN);
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(live_in(9, SCRIPTED_STATE_COMPANION_MAIN).size(), 5u);
    for (const uint32_t m : members) {
        const GameObj o = obj(m);
        EXPECT_EQ(hm.ram32(m + 12), LEADER);
        // The comparison takes the last address listed as the last member released, which holds
        // because no member ends here and frees an earlier slot.
        EXPECT_EQ(o.item(), m == members.back() ? 6 : 0) << "the last carries the leader's item";
        EXPECT_EQ(o.coll_flags() & 0x06, 0x04);
        EXPECT_EQ(sub(o), 1);
        // The script pointer may have moved past the first operation by now, so it is checked
        // against the whole range of the default script and not against its start.
        EXPECT_GE(o.script(), SCRIPTED_SCRIPT_DEFAULT);
        EXPECT_LT(o.script(), SCRIPTED_SCRIPT_FROM_BELOW);
    }
    // The count follows members still to be dealt with, not members still to be released. It stays
    // at 5 with all five in flight, while the release counter has run down to 0.
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(obj(LEADER).counter(), 0);
}

TEST_F(Squad56, ALeaderWhoseSpawnsAllFailEndsWithNoMember) {
    // With group 5 full the member goes to group 6.
    fill_group(5);
    leader(2);
    // These two bytes set the leader up so that the single run below already releases a member.
    hm.put8(LEADER + 35, 1);
    hm.put8(LEADER + 33, 2);
    ASSERT_TRUE(run_obj(LEAD, LEADER).done());
    EXPECT_EQ(live(6, SCRIPTED_STATE_MEMBER_START).size(), 1u);
    // A member that finds room in the second group is an ordinary release, so the count is left
    // alone.
    EXPECT_EQ(count(), 2);
    pool_all_free(hm);

    fill_group(5);
    fill_group(6);
    leader(2);
    hm.put8(LEADER + 35, 1);
    hm.put8(LEADER + 33, 2);
    // With both groups full, each release that fails takes one off the count. Two releases 15
    // frames apart fit well within 40 frames, and the limit keeps a leader that never ends from
    // looping forever.
    for (int n = 0; n < 40 && hm.ram32(LEADER) == LEAD; n++) ASSERT_TRUE(run_obj(LEAD, LEADER).done());
    EXPECT_EQ(count(), 0);
    EXPECT_NE(hm.ram32(LEADER), LEAD) << "the leader ends once none is left";
}

// Where a member enters: beside the player its aim picked, from below or
// above by the aim angle, else at the upper right; 0..31 pixels of chance
// are added to x either way.
TEST_F(Squad56, TheMemberEntersBesideThePlayerItsAimPicked) {
    // The fire point lies at (259, 116): player 1 below it, player 2 above.
    const int16_t below_y = 150 - 15, above_y = 60 - 15;
    // The aim goes from the player's position plus (23, 15) to the fire point. For player 1 at
    // (100, 135) the differences are 259 - 123 = 136 and 116 - 150 = -34, and for a player at y 45
    // the second one is 116 - 60 = 56.
    auto angle_to = [&](int16_t px, int16_t py) { return Angle360(&ctx, int16_t(259 - (px + 23)), int16_t(116 - (py + 15))); };
    ASSERT_NE(angle_to(100, below_y) < 180, angle_to(100, above_y) < 180) << "the two sit on either side of the line";
    struct Case {
        const char* what;
        // Lives of -1 mean the player is out and cannot be picked.
        int16_t p1_lives, p2_lives;
        // Distance is the larger of the two axis differences. Player 1 at x 100 is 136 away.
        // Player 2 at x 110 is 126 across and 56 down, so 126 and nearer; at x 100 it is also 136,
        // and the tie goes to player 1.
        int16_t p2_x;
        // The draw must be strictly below the chance. A bias of 0x81 - 200 gives a chance of 0x81,
        // which a draw of 0x80 passes; a bias of 0x80 - 200 gives 0x80, which the same draw fails.
        // A bias of -1000 can never pass.
        int16_t bias;  // the chance is this plus the rank word 200
        int chosen;    // -1 none
        int draw = -1;  // the aim's draw, when the row sets it
        int16_t p1_x = 100, p1_y = 150 - 15;
        int angle = -1;  // the angle to player 1 the row is about
    };
    // Player 1 57 right of the fire point and level with it is at 180
    // degrees, one line lower at 179.
    const Case cases[] = {
        {"both dead", -1, -1, 100, 100, -1},
        {"both dead, x's draw with the bit above its mask", -1, -1, 100, 100, -1, 0x2B},
        {"player 1", 2, -1, 100, 100, 0},
        {"player 2", -1, 2, 100, 100, 1},
        {"player 2 nearer by the larger axis", 2, 2, 110, 100, 1},
        {"a tie goes to player 1", 2, 2, 100, 100, 0},
        {"the draw fails", 2, 2, 100, -1000, -1},
        {"a draw just under the chance", 2, -1, 100, 0x80 + 1 - 200, 0, 0x80},
        {"a draw at the chance", 2, -1, 100, 0x80 - 200, -1, 0x80},
        {"at 180 degrees: from above", 2, -1, 100, 100, 0, -1, 259 - 23 + 57, 116 - 15, 180},
        {"at 179 degrees: from below", 2, -1, 100, 100, 0, -1, 259 - 23 + 57, 116 - 15 - 1, 179},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        put_mover(hm, SCRIPTED_MEMBER_REC, {.hp = 2, .fire_bias = k.bias, .fire_delay = 0x0907});
        put_player(hm, 0, PlayerRec{}.lives(k.p1_lives).pixel_x(k.p1_x).pixel_y(k.p1_y));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_x(k.p2_x).pixel_y(above_y));
        // Confirms that the position in the row really gives the angle it is named for, so a
        // boundary case cannot quietly stop testing the boundary.
        if (k.angle >= 0) { ASSERT_EQ(angle_to(k.p1_x, k.p1_y), uint32_t(k.angle)); }
        // Sets the first draw of the run. With both players out the aim draws nothing, so this
        // becomes the draw for x: 0x2B masked with 0x1F is 11, and the member enters at x 331, not
        // 363.
        if (k.draw >= 0) hm.put16(RAM_RNG3_SEED, seed_drawing(uint8_t(k.draw)));
        leader(5);
        // The collision flags start with every bit set, so the 0x04 expected afterwards shows that
        // the start state replaces them and does not merely add a bit.
        put_obj(hm, 5, 0, GameObj{}.handler(SCRIPTED_STATE_MEMBER_START).parent(LEADER).item(2).coll_flags(0xFF));
        const uint16_t seed = hm.ram16(RAM_RNG3_SEED);
        ASSERT_TRUE(run_obj(SCRIPTED_STATE_MEMBER_START, MEMBER).done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.handler(), SCRIPTED_STATE_MEMBER_MAIN);
        EXPECT_EQ(hm.ram32(MEMBER + 12), LEADER);
        EXPECT_EQ(m.hp(), fix(2));
        EXPECT_EQ(m.colour(), item_colour(2));
        EXPECT_EQ(m.coll_flags(), 0x04);
        EXPECT_EQ(m.fire_point(), FIRE_POINT);
        // This position is the one the aim is taken from and is the same in every case. Where the
        // member enters is held apart from it in pos_x and pos_y.
        EXPECT_EQ(m.x(), fix(279));
        EXPECT_EQ(m.y(), fix(116));
        EXPECT_EQ(live_in(9, SCRIPTED_STATE_COMPANION_START).size(), 1u);
        // The chance added to x is the last draw of the generator.
        const uint16_t jitter = uint16_t(((uint32_t(hm.ram16(RAM_RNG3_SEED)) & 0xFFFF) >> 8) & 0x1F);
        if (k.chosen < 0) {
            EXPECT_EQ(m.aux(), 0);
            EXPECT_EQ(m.pos_x(), fix(320 + jitter));
            EXPECT_EQ(m.pos_y(), fix(16));
            // The subtraction is unsigned, so a pointer below the script's start wraps to a huge
            // value and fails too. One comparison therefore checks both ends of the range.
            EXPECT_LT(m.script() - SCRIPTED_SCRIPT_DEFAULT, 12u);
        } else {
            EXPECT_EQ(m.aux(), 7);
            const PlayerRec p = PlayerRec::at(hm, PLAYER_RECS[k.chosen]);
            EXPECT_EQ(m.pos_x(), fix(p.pixel_x() + 292 + jitter));
            const uint32_t angle = angle_to(p.pixel_x(), p.pixel_y());
            // After a successful aim the speed field holds the angle to the player, and this angle
            // is what decides between entering from below and from above.
            EXPECT_EQ(uint16_t(m.speed()), angle);
            const bool below = angle < 180;
            // Below 180 degrees the member enters under the player: y 135 gives 135 + 179 = 314.
            // Otherwise it enters over the player: y 45 gives 45 - 181 = -136.
            EXPECT_EQ(m.pos_y() >> 16, below ? p.pixel_y() + 179 : p.pixel_y() - 181);
            EXPECT_LT(m.script() - (below ? SCRIPTED_SCRIPT_FROM_BELOW : SCRIPTED_SCRIPT_DEFAULT), 12u);
        }
        // The aim draws once only when a player qualifies, then once for x.
        EXPECT_NE(hm.ram16(RAM_RNG3_SEED), seed);
        pool_all_free(hm);
    }
}

// A member must have its companion. If neither group 9 nor group 10 has room, the member ends at
// once, the count drops by one and the leader is marked as having lost one, so the last kill will
// not pay the bonus.
TEST_F(Squad56, AMemberWithoutACompanionIsLostAndCancelsTheBonus) {
    struct Case {
        const char* what;
        bool group9_full, group10_full;
        bool lost;
    } cases[] = {
        {"both companion groups full", true, true, true},
        {"the second group takes it", true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.group9_full) fill_group(9);
        if (k.group10_full) fill_group(10);
        leader(3);
        put_obj(hm, 5, 0, GameObj{}.handler(SCRIPTED_STATE_MEMBER_START).parent(LEADER));
        ASSERT_TRUE(run_obj(SCRIPTED_STATE_MEMBER_START, MEMBER).done());
        EXPECT_EQ(obj(MEMBER).handler(), k.lost ? OBJ_DYING1 : SCRIPTED_STATE_MEMBER_MAIN);
        EXPECT_EQ(sub(obj(MEMBER)), k.lost ? 0 : 1);
        EXPECT_EQ(count(), k.lost ? 2 : 3);
        EXPECT_EQ(escaped(), k.lost);
        EXPECT_EQ(live(10, SCRIPTED_STATE_COMPANION_START).size(), k.lost ? 0u : 1u);
    }
}

// The states of the member: the heading it shows, the freeze with its sound,
// and the rotation frame chosen by the heading shown.
TEST_F(Squad56, TheMemberShowsItsHeadingUntilItFreezes) {
    struct Case {
        uint8_t state;
        uint8_t snd_alt;
        uint8_t state_after;
        int32_t shown_after;     // +8
        int32_t heading_after;   // +88
        std::vector<uint8_t> sounds;
    };
    // The two values fall in different rotation records, 200 / 90 = 2 and 100 / 90 = 1, so the
    // frame tells which one was used. The low bits 0x1234 show that the heading is copied whole,
    // fraction included.
    const int32_t shown_before = fix(200), heading = fix(100) | 0x1234;
    // State 1 copies the heading into the one shown. State 3 lasts a single frame: it sets the
    // heading back to the one shown, plays the sound and moves to state 4. State 4 leaves both
    // values as they are.
    const Case cases[] = {
        {1, 0, 1, heading, heading, {}},
        {3, 0, 4, shown_before, shown_before, {SOUND_LAUNCH}},
        {3, 1, 4, shown_before, shown_before, {SOUND_FREEZE_ALT}},
        {4, 0, 4, shown_before, heading, {}},
    };
    for (const Case& k : cases) {
        // The trace number is the state times ten plus the sound flag, so 31 is state 3 with the
        // alternate sound.
        SCOPED_TRACE(int(k.state) * 10 + k.snd_alt);
        leader(3);
        member(k.state, heading);
        hm.put32(MEMBER + 8, uint32_t(shown_before));
        hm.put32(MEMBER + 12, LEADER);
        // A colour other than the base one, with no hit recorded, so the 0x33 expected later has
        // to be written by the row.
        hm.put8(MEMBER + OBJ_COLOUR, 0x40);
        hm.put8(MEMBER + OBJ_HIT_BY, 0);
        hm.put8(RAM_SND_ALT, k.snd_alt);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        const RowResult r = run_obj(SCRIPTED_STATE_MEMBER_MAIN, MEMBER);
        ASSERT_TRUE(r.done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(sub(m), k.state_after);
        EXPECT_EQ(int32_t(hm.ram32(MEMBER + 8)), k.shown_after);
        EXPECT_EQ(m.heading(), k.heading_after);
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(m.x(), m.pos_x());
        EXPECT_EQ(m.y(), m.pos_y());
        EXPECT_EQ(m.pos_y(), fix(90) - 0x8000) << "y alone follows the scroll";
        EXPECT_EQ(m.pos_x(), fix(150));
        EXPECT_EQ(m.colour(), 0x33) << "unhit: its base colour";
        // The record follows the heading shown, not the heading flown. In state 4 the member keeps
        // record 2 from 200 degrees although its heading is 100.
        const uint32_t k_frame = uint32_t(k.shown_after >> 16) / 90;
        EXPECT_EQ(m.frame(), frame(k_frame));
        EXPECT_EQ(m.flip(), 0x40 + k_frame);
        EXPECT_EQ(m.fire_point(), (3 - k_frame) << 16 | 0x5555);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{MEMBER});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{MEMBER});
        // The companion's row puts the member's sprite in the list, which is why an unmoved sprite
        // pointer is right here.
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST) << "the member draws nothing itself";
    }
    // Only states 1, 3 and 4 are handled. The numbers around and between them must be declined
    // without any write.
    for (const uint8_t bad : {0, 2, 5}) {
        SCOPED_TRACE(int(bad));
        member(bad);
        EXPECT_TRUE(declined_clean(run_obj(SCRIPTED_STATE_MEMBER_MAIN, MEMBER)));
    }
}

TEST_F(Squad56, TheCompanionStartsFromItsOwnRecordHiddenAndUnhurt) {
    // Each box long holds two signed words, the high one being the left or top edge: 0xFFF30015 is
    // -13 and 21, and 0xFFEE0017 is -18 and 23.
    put_mover(hm, SCRIPTED_COMPANION_REC, {.hp = 9, .attack = 4, .box_x = 0xFFF30015, .box_y = 0xFFEE0017});
    // The fields that the start state must clear or replace are filled with other values first, so
    // a field it skipped would show in the checks below.
    put_obj(hm, 9, 0, GameObj{}.handler(SCRIPTED_STATE_COMPANION_START).parent(MEMBER).x(fix(77)).y(fix(88)).timer(0x0501)
                          .coll_flags(0xFF).hit_by(3).base_colour(0x35).flip(0x01));
    ASSERT_TRUE(run_obj(SCRIPTED_STATE_COMPANION_START, COMPANION).done());
    const GameObj o = obj(COMPANION);
    EXPECT_EQ(o.handler(), SCRIPTED_STATE_COMPANION_MAIN);
    EXPECT_EQ(o.hp(), fix(9));
    EXPECT_EQ(o.attack(), fix(4));
    EXPECT_EQ(o.box_left(), -13);
    EXPECT_EQ(o.box_right(), 21);
    EXPECT_EQ(o.box_top(), -18);
    EXPECT_EQ(o.box_bottom(), 23);
    EXPECT_EQ(o.coll_flags(), 0x02);
    EXPECT_EQ(o.hit_by(), 0);
    EXPECT_EQ(o.timer(), 0) << "hidden until its member freezes";
    EXPECT_EQ(o.pos_x(), fix(77));
    EXPECT_EQ(o.pos_y(), fix(88));
    EXPECT_EQ(o.base_colour(), 0);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.parent(), MEMBER);
}

TEST_F(Squad56, TheCompanionShowsFromTheFreezeOnAndDrawsUnderTheMember) {
    leader(3);
    member(1, fix(100));  // rotation entry 1: placement row 2
    put_coll_list(hm, COLL_HAZARDS, {});
    RowResult r = run_obj(SCRIPTED_STATE_COMPANION_MAIN, COMPANION);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x100}) << "only the member while it flies";
    // Until it shows, the companion is no hazard either: it draws its member but stays off the
    // hazard list.
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());

    // Byte +6 of the member is the state the companion watches, and 4 is the frozen one. The high
    // word at +104 is the placement row, written by hand because the member's own row does not run
    // in this test.
    hm.put8(MEMBER + 6, 4);
    hm.put32(MEMBER + 104, 2u << 16);
    std::vector<std::vector<uint16_t>> drawn;
    std::vector<int16_t> box_left, box_bottom;
    for (int n = 0; n < 6; n++) {
        // The sprite pointer and the hazard list are reset before each run, so every frame's
        // output is judged by itself.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(run_obj(SCRIPTED_STATE_COMPANION_MAIN, COMPANION).done()) << n;
        drawn.push_back(tiles_from(SPRITE_FIRST));
        box_left.push_back(obj(COMPANION).box_left());
        box_bottom.push_back(obj(COMPANION).box_bottom());
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{COMPANION});
    }
    const GameObj o = obj(COMPANION);
    EXPECT_EQ(o.timer_byte(), 1);
    EXPECT_EQ(o.pixel_x(), 150 - 12);
    EXPECT_EQ(o.pixel_y(), 90 + 22);
    EXPECT_EQ(o.world_pixel_x(), -12) << "the placement row's offsets kept in +80/+84";
    EXPECT_EQ(o.world_pixel_y(), 22);
    // Two frames of the first entry, three of the second, then round again.
    const std::vector<std::vector<uint16_t>> want = {{0x10A, 0x100}, {0x10C, 0x100}, {0x10C, 0x100},
                                                     {0x10C, 0x100}, {0x10A, 0x100}, {0x10A, 0x100}};
    // The companion's tile comes before the member's in the list. On the first round the 2-frame
    // entry is seen for one drawn frame only; after the loop it is seen for two.
    EXPECT_EQ(drawn, want);
    // The box changes in the same frame as the picture: box 2 with tile 0x10A, box 1 with tile
    // 0x10C.
    EXPECT_EQ(box_left, (std::vector<int16_t>{0x21, 0x11, 0x11, 0x11, 0x21, 0x21}));
    EXPECT_EQ(box_bottom, (std::vector<int16_t>{0x24, 0x14, 0x14, 0x14, 0x24, 0x24}));

    // An ending member sets its state byte to 0, and this is the sign by which the companion ends
    // as well.
    hm.put8(MEMBER + 6, 0);
    ASSERT_TRUE(run_obj(SCRIPTED_STATE_COMPANION_MAIN, COMPANION).done());
    EXPECT_EQ(obj(COMPANION).handler(), OBJ_DYING1) << "it ends with its member";
}

// A frame too large for the sprite list, the member's or the companion's
// own once shown, declines the companion's frame with nothing written.
TEST_F(Squad56, AFrameTooLargeForTheSpriteListDeclinesTheCompanionsFrame) {
    const struct {
        const char* what;
        uint8_t member_state;
        // The companion's own first frame is 8 plus its placement row, so row 2 gives frame 10 and
        // tile 0x10A.
        uint32_t frame;
        uint16_t tile;
    } cases[] = {{"the member's", 1, frame(0), 0x100}, {"its own", 4, frame(10), 0x10A}};
    for (const auto& k : cases) {
        // The ordinary frame runs first, so the decline that follows can only come from the size
        // of the frame.
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(std::string(k.what) + (oversized ? " oversized" : ""));
            leader(3);
            member(k.member_state, fix(100));
            hm.put32(MEMBER + 104, 2u << 16);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            put_coll_list(hm, COLL_HAZARDS, {});
            if (oversized) hm.poke_rom32(k.frame, 0x00000003);  // a grid of 0 rows reads as 65536 of them
            const RowResult r = run_obj(SCRIPTED_STATE_COMPANION_MAIN, COMPANION);
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
                // The frame is put back because the ROM is shared by the remaining cases of this
                // test.
                put_tile_frame(hm, k.frame, k.tile);
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.member_state == 4 ? 2u : 1u);
            }
        }
    }
}

TEST_F(Squad56, EndsCountTheSquadronDownAndPayItsBonusOnlyWhenNoneEscaped) {
    struct Case {
        const char* what;
        uint8_t count;
        uint8_t leader_flags;
        bool clear_all;
        // A member is worth 400, and the last one adds 4000 when the leader's flags show no
        // escape, which gives 4400.
        uint32_t points;
        bool popup;
        int32_t hp = 0;
        bool group3_full = false;  // the explosion then goes to group 4
        uint8_t item = 4;
        bool groups34_full = false;  // no explosion at all
    };
    const Case cases[] = {
        {"one of several", 3, 0, false, 400, false},
        {"one of several, group 3 full", 3, 0, false, 400, false, 0, true},
        {"the last, none escaped", 1, 0, false, 4400, true},
        {"the last after an escape", 1, 1, false, 400, false},
        {"cleared", 1, 0, true, 0, false, fix(1)},
        {"hit points below 0", 3, 0, false, 400, false, -fix(3)},
        {"the last, none escaped, no item", 1, 0, false, 4400, true, 0, false, 0},
        {"the last with no room for its explosion", 1, 0, false, 4400, true, 0, false, 4, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        // The leader is placed again for each case, since ending a member changes its count and
        // may change its flags.
        leader(k.count, k.leader_flags);
        // A heading of 30.5 degrees and a speed of 9 let the explosion's copies be recognised
        // below by their whole parts.
        member(1, fix(30) | 0x8000);
        GameObj m = obj(MEMBER);
        m.hp(k.hp).hit_by(2).hit_partner(PLAYER_RECS[0]).item(k.item).move_speed(0x00090000);
        m.write(hm, MEMBER);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        if (k.group3_full || k.groups34_full) fill_group(3);
        if (k.groups34_full) {
            // Full of records that hold no explosion.
            for (const uint32_t g : {3u, 4u})
                for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) hm.put32(obj_addr(g, slot), 0);
            fill_group(3);
            fill_group(4);
        }
        ASSERT_TRUE(run_obj(SCRIPTED_STATE_MEMBER_MAIN, MEMBER).done());
        EXPECT_EQ(score(0), k.points);
        EXPECT_EQ(count(), k.count - 1);
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
        // Losing the explosion costs nothing else: the score, the bonus pop-up and the item still
        // come. The explosion checks are skipped because there is none to look at.
        if (k.groups34_full) {
            EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), 1u);
            EXPECT_TRUE(live(3, EXPL_STATE_DESTROYED_SPREAD).empty());
            EXPECT_TRUE(live(4, EXPL_STATE_DESTROYED_SPREAD).empty());
            EXPECT_EQ(live(0, OBJ_STATE_ITEM).size(), 1u);
            continue;
        }
        const std::vector<uint32_t> blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_DESTROYED_SPREAD);
        ASSERT_EQ(blasts.size(), 1u);
        const GameObj b = obj(blasts[0]);
        // The explosion is centred 16 pixels right of the member and 16 below it.
        EXPECT_EQ(b.pixel_x(), 150 + 16);
        EXPECT_EQ(b.pixel_y(), 90 + 16);
        EXPECT_EQ(uint16_t(b.heading() >> 16), 30) << "drifts on with the member's heading";
        EXPECT_EQ(uint16_t(b.move_speed() >> 16), 9) << "and speed";
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), k.popup ? 1u : 0u);
        const std::vector<uint32_t> items = live(0, OBJ_STATE_ITEM);
        ASSERT_EQ(items.size(), k.clear_all || k.item == 0 ? 0u : 1u);
        if (!items.empty()) { EXPECT_EQ(obj(items[0]).param() & 0xFF, 4u) << "the item byte"; }
        hm.put8(RAM_GAME_FLAGS, 0);
    }
}

// Leaving the screen counts the member down just as a kill does, but it marks the leader and makes
// no explosion. Once marked, the last member is worth only its own 400.
TEST_F(Squad56, AMemberThatLeavesTheScreenCancelsTheBonus) {
    leader(3);
    member(1);
    hm.put8(MEMBER + 7, 0x10);
    hm.put16(MEMBER + 58, 400);
    ASSERT_TRUE(run_obj(SCRIPTED_STATE_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_DYING1);
    EXPECT_EQ(count(), 2);
    EXPECT_TRUE(escaped());
    EXPECT_TRUE(live(3, EXPL_STATE_DESTROYED_SPREAD).empty());
}

TEST_F(Squad56, AMemberDeclinesWithItsMovementScript) {
    leader(3);
    member(1);
    // The member is pointed at a script whose one operation is declined. The decline must carry
    // through to the member's whole frame, leaving nothing half done.
    put_script(hm, 0x0E2000, {{29, 0}});
    hm.put32(MEMBER + 68, 0x0E2000);
    hm.put8(MEMBER + 7, 0x12);
    EXPECT_TRUE(declined_clean(run_obj(SCRIPTED_STATE_MEMBER_MAIN, MEMBER)));
}

TEST_F(Squad56, TheVortexTakesAMemberWithItsValueAndTheLastWithTheBonus) {
    // The last pays the bonus only when none escaped; its pop-up goes to group 0 alone.
    for (const auto& [n, escaped, group0_full] :
         {std::tuple{2, 0, false}, std::tuple{1, 0, false}, std::tuple{1, 1, false}, std::tuple{1, 0, true}}) {
        SCOPED_TRACE(testing::Message() << n << " left, escaped " << escaped << ", group 0 full " << group0_full);
        pool_all_free(hm);
        if (group0_full) fill_group(0);
        leader(uint8_t(n), uint8_t(escaped));
        member(1);
        hm.put8(MEMBER + 29, 0x77);
        hm.put8(RAM_BOMB_STATE, 2);
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        // The vortex credits the player named here and needs no hit recorded on the member, so the
        // points are looked for in player 2's score.
        hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
        ASSERT_TRUE(run_obj(SCRIPTED_STATE_MEMBER_MAIN, MEMBER).done());
        const bool bonus = n == 1 && !escaped;
        // With group 0 full the bonus is still paid and only its pop-up is dropped, so the score
        // does not depend on room in the pool.
        EXPECT_EQ(score(1), bonus ? 4400u : 400u);
        EXPECT_EQ(count(), n - 1);
        EXPECT_EQ(obj(MEMBER).colour(), 0x33);
        EXPECT_EQ(sub(obj(MEMBER)), 0);
        const std::vector<uint32_t> popups = live(0, OBJ_STATE_SCORE_POPUP);
        ASSERT_EQ(popups.size(), bonus && !group0_full ? 1u : 0u);
        if (!popups.empty()) { EXPECT_EQ(obj(popups[0]).param(), 4000u); }
        EXPECT_TRUE(live(1, OBJ_STATE_SCORE_POPUP).empty());
        hm.put8(RAM_BOMB_STATE, 0);
    }
}

}  // namespace
