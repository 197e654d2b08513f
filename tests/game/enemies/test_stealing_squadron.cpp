// The squadron of enemy type 57 through its rows: the leader from the
// dispatcher and its choice of entry side by its own angle routine, the
// member's tracking, clinging and flight with what it took, its reserve hit
// points, the ends with the squadron bonus, and the marker.
#include <set>
#include <functional>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/obj_10B83E.h"
#include "game/objects/obj_0CC11C.h"
#include "game/objects/obj_0DC076.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/objects_rom.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t LEAD = 0x10B83E;
constexpr uint32_t LEADER_EYE = 0x10B8F4;
constexpr uint32_t ANIM_CLING = 0x10BCA4;
constexpr uint32_t FRAMES = 0x0E0000, EYE = 0x0E1000;
// Frame records lie 8 bytes apart, so frame(3) is 0x0E0018. The last test saves and restores just
// those 8 bytes.
constexpr uint32_t frame(uint32_t i) { return FRAMES + 8 * i; }
// Frame i draws tile 0x400 + i, so the tile found in the sprite list tells which frame, and
// through it which animation, was shown.
constexpr uint16_t tile(uint32_t i) { return uint16_t(0x400 + i); }

// The leader, its member and the marker sit in the first slot of groups 7, 11 and 9. Tests fill
// groups 9, 10 or 11 when they need a spawn to go elsewhere or to fail.
constexpr uint32_t LEADER = obj_addr(7, 0), MEMBER = obj_addr(11, 0), MARKER = obj_addr(9, 0);
constexpr uint32_t CARRIER = obj_addr(6, 3);  // the object a member clings to
constexpr uint32_t EVENT = 0x40C2C4, EVENT_REC = EVENT + 2;

// Fixture that writes small ROM records, scripts and animations in place of the squadron's data,
// then builds a leader or a member directly in the state a test needs. A test can so run one row
// for one frame without playing through the earlier states.
class Squad57 : public GroundTest {
protected:
    Squad57() {
        for (uint32_t i = 0; i < 16; i++) put_tile_frame(hm, frame(i), tile(i));
        put_mover(hm, STEALING_LEADER_RECORD, {.hp = 1});
        put_mover(hm, STEALING_MEMBER_REC, {.hp = 3, .box_x = 0xFFF00010});
        hm.poke_rom16(STEALING_MEMBER_REC + 2, 40);  // the tracking angle's offset
        hm.poke_rom8(STEALING_MEMBER_REC + 6, 0);    // tracking turns the heading
        // The leader's eye offset is (3, -2), which puts the eye of a leader at (200, 100) on
        // (203, 98), the point the entry angle is measured from.
        hm.poke_rom16(LEADER_EYE, 3);
        hm.poke_rom16(LEADER_EYE + 2, uint16_t(-2));
        // The two words differ in size and sign, so a test can tell which of them the member's
        // tracking reads.
        hm.poke_rom16(EYE, 5);
        hm.poke_rom16(EYE + 2, uint16_t(-7));
        // The waits of 4000 and 3000 frames outlast the runs in these tests, so a script never
        // moves a member and a changed position comes from the row itself.
        put_script(hm, STEALING_SCRIPT_START, {{OP_WAIT, frames_operand(4000)}});
        put_script(hm, STEALING_SCRIPT_FLY_OFF, {{OP_WAIT, frames_operand(3000)}});
        // Each animation gets a frame of its own, 1 to 5, and lasts 50 frames. Members' animations
        // also name EYE, which the start row must copy to the fire point.
        put_behaviour(hm, STEALING_ANIM_START, {{50, 0x0001, frame(1), EYE}}, 0);
        put_behaviour(hm, ANIM_CLING, {{50, 0x0002, frame(2), EYE}}, 0);
        put_behaviour(hm, STEALING_ANIM_FLY_OFF, {{50, 0x0003, frame(3), EYE}}, 0);
        put_behaviour(hm, STEALING_MARKER_ANIM, {{50, 0x0004, frame(4), 0}}, 0);
        put_behaviour(hm, STEALING_MARKER_ANIM_WEAK, {{50, 0x0005, frame(5), 0}}, 0);
        // Marker colours by player: index 0 gives 0x61 and index 1 gives 0x62.
        hm.poke_rom_bytes(ROM_PLAYER_BANKS, {0x61, 0x62});
        // Half a pixel a frame in 16.16 fixed point. The x speed next to it is two whole pixels,
        // large enough to show in a pixel check if a member took it up.
        hm.put32(RAM_SCROLL_VEL_Y, 0x00008000);
        hm.put32(RAM_SCROLL_VEL_Y - 4, 0x00020000);  // the x scroll, which the members leave alone
    }
    // The player index field holds the members not yet ended and the counter those still to
    // release. With aux at 1 the release falls due on the very next run. Bit 0 of flags means that
    // a member has escaped, which costs the bonus.
    void leader(uint8_t count, uint8_t to_release = 0, uint8_t flags = 0) {
        put_obj(hm, 7, 0, GameObj{}.handler(LEAD).player_index(count).counter(to_release).aux(1).flags(flags)
                              .pos_x(fix(200)).x(fix(200)).y(fix(100)).fire_point(LEADER_EYE).item(5));
    }
    // A member in `state` at pixel (x, y), its script waiting.
    void member(uint8_t state, int16_t x = 150, int16_t y = 90, int32_t hp = fix(3)) {
        // The timer byte holds the member's state, read back through sub(): 0 tracking, 1
        // following its script, 2 clinging, 3 flying off. World position and drawn position start
        // equal, and the base colour 0x2A is what an unhit member must show again.
        put_obj(hm, 11, 0, GameObj{}.handler(STEALING_STATE_MEMBER_MAIN).parent(LEADER).timer_byte(state).flags(0x10).pos_x(fix(x)).pos_y(fix(y))
                               .x(fix(x)).y(fix(y)).hp(hp).frame(frame(1)).fire_point(EYE).behaviour(STEALING_ANIM_START)
                               .behaviour_timer(50).move_op(OP_WAIT).move_count(4000).base_colour(0x2A).hit_by(0)
                               .aux(0));  // no cling asked for
    }
    uint8_t count() const { return obj(LEADER).player_index(); }
    GameObj at(uint32_t a) const { return obj(a); }
};

TEST_F(Squad57, RowsAreOfTheSubsystem) { expect_obj_rows({LEAD, STEALING_STATE_MEMBER_START, STEALING_STATE_MEMBER_MAIN, STEALING_STATE_MARKER_START, STEALING_STATE_MARKER_MAIN}, 9); }

TEST_F(Squad57, TheDispatcherStartsALeaderThatReleasesAMemberEveryFortyFramesFromAbove) {
    // The event record gives x 250, y 60, the item 6 and the type 57. The x becomes the centre of
    // the releases and the item goes to the last member.
    hm.put16(EVENT_REC, 250);
    hm.put16(EVENT_REC + 2, 60);
    hm.put8(EVENT_REC + 4, 6);
    hm.put8(EVENT_REC + 5, 57);
    put_obj(hm, 7, 0, GameObj{}.handler(DISP_STATE).parent(EVENT_REC).param(EVENT_REC));
    ASSERT_TRUE(run_obj(DISP_STATE, LEADER).done());
    ASSERT_EQ(at(LEADER).handler(), LEAD);
    ASSERT_EQ(count(), 4) << "rank word 0 + 4";
    // With player 1 out of play no angle is taken: the side stays 180, which is not under 180, so
    // the members come from above.
    put_player(hm, 0, PlayerRec{}.lives(-1));

    std::vector<int> spawn_frames;
    std::vector<int16_t> xs;
    // Releases fall on frames 1, 41, 81 and 121, so 125 frames take in the fourth and last.
    for (int n = 1; n <= 125; n++) {
        std::vector<uint32_t> before = live(11, STEALING_STATE_MEMBER_START);
        // The seed has to be read before the run, because the release draws from it and changes
        // it.
        uint16_t seed = hm.ram16(RAM_RNG3_SEED);
        // The draw is repeated here to predict x, using its bits 8 to 13. A seed of 0x1234 gives
        // 0x5B05, then 0x5B & 63 = 27, and x is 250 + 27 - 32 = 245. The possible range is 218 to
        // 281.
        const uint32_t p = uint32_t(seed) * 5 + 1;
        ASSERT_TRUE(run_obj(LEAD, LEADER).done());
        const std::vector<uint32_t> now = live(11, STEALING_STATE_MEMBER_START);
        if (now.size() > before.size()) {
            spawn_frames.push_back(n);
            // Members released earlier had their handler moved on by one below, so they no longer
            // match the start row and the last entry is the new one.
            const GameObj m = at(now.back());
            xs.push_back(m.pixel_x());
            EXPECT_EQ(m.pixel_x(), 250 + int16_t(((p & 0xFFFF) >> 8) & 63) - 32);
            EXPECT_EQ(m.y(), fix(-32));
            EXPECT_EQ(m.heading(), fix(270));
            // Only the fourth member, the last of the squadron, carries the event's item; the
            // others carry 0.
            EXPECT_EQ(m.item(), spawn_frames.size() == 4 ? 6 : 0);
            EXPECT_EQ(at(LEADER).speed(), 180);
            // Start the member so that the next release takes another record.
            hm.put32(now.back(), STEALING_STATE_MEMBER_START + 1);
        }
    }
    EXPECT_EQ(spawn_frames, (std::vector<int>{1, 41, 81, 121}));
}

TEST_F(Squad57, TheLeaderEntersAMemberFromBelowWhenItsAngleToAPlayerIsUnder180) {
    // The leader's eye is (203, 98); a player's centre is its position + (23, 15).
    auto px = [](int dx) { return int16_t(203 - dx - 23); };
    // Both helpers turn a wanted difference, eye minus player centre, into a position: px(10) is
    // 170, its centre 193, and 203 - 193 = 10. The cast to 16 bits lets -32768 wrap, so that the
    // row's own 16-bit subtraction arrives at 0x8000.
    auto py = [](int dy) { return int16_t(98 - dy - 15); };
    struct Case {
        const char* what;
        int16_t p1_lives, p1_dx, p1_dy, p2_lives, p2_dx, p2_dy;
        uint16_t side;
    };
    // Lives of 0 still count as in play, -1 does not. Distance is the larger of the two
    // differences: (10, 20) and (20, 3) tie at 20 although the second is nearer in a straight
    // line. Both are then halved until the larger is under 64: 200 and 40 become 50 and 10. From
    // 0x8000 that takes ten halvings, so 8192 becomes 8 and 5000 becomes 4.
    const Case cases[] = {
        {"nobody in play", -1, 10, 20, -1, 10, 20, 180},
        {"player 1", 2, 10, 20, -1, 0, 0, atan_deg_entry(10, 20)},
        {"player 1 left of the eye", 2, -10, -20, -1, 0, 0, atan_deg_entry(10, 20)},
        {"player 2 alone", -1, 0, 0, 0, 5, 15, atan_deg_entry(5, 15)},
        {"player 2 nearer", 2, 10, 20, 0, 5, 15, atan_deg_entry(5, 15)},
        {"a tie goes to player 1", 2, 10, 20, 0, 20, 3, atan_deg_entry(10, 20)},
        {"scaled by the larger's top bit", 2, 200, 40, -1, 0, 0, atan_deg_entry(50, 10)},
        {"a larger of 64 to 127 is halved", 2, 120, 30, -1, 0, 0, atan_deg_entry(60, 15)},
        {"dx of 0x8000: 270 + 90 is 0", 2, -32768, 20, -1, 0, 0, 0},
        {"dx of 0x8000 with dy from its top bits", 2, -32768, 8192, -1, 0, 0, uint16_t(270 + atan_deg_entry(8, 32))},
        {"dy of 0x8000", 2, 5000, -32768, -1, 0, 0, uint16_t(0x005A + atan_deg_entry(32, 4))},
        // Both wide: the table's centre on the base word 0x0D0EC0, here two of the table's bytes.
        {"dx and dy of 0x8000", 2, -32768, -32768, -1, 0, 0,
         uint16_t((atan_deg_entry(0, 4) << 8 | atan_deg_entry(0, 5)) + atan_deg_entry(32, 32))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Frees the member of the case before, so that exactly one is found below.
        pool_all_free(hm);
        leader(4, 3);
        put_player(hm, 0, PlayerRec{}.lives(k.p1_lives).pixel_x(px(k.p1_dx)).pixel_y(py(k.p1_dy)));
        put_player(hm, 1, PlayerRec{}.lives(k.p2_lives).pixel_x(px(k.p2_dx)).pixel_y(py(k.p2_dy)));
        ASSERT_TRUE(run_obj(LEAD, LEADER).done());
        const std::vector<uint32_t> m = live(11, STEALING_STATE_MEMBER_START);
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(uint16_t(at(LEADER).speed()), k.side);
        // Under 180 the member starts at y 232 heading 90, up the screen; from 180 on it starts at
        // y -32 heading 270, down the screen.
        const bool below = k.side < 180;
        EXPECT_EQ(at(m[0]).y(), below ? fix(232) : fix(-32));
        EXPECT_EQ(at(m[0]).heading(), below ? fix(90) : fix(270));
    }
}

TEST_F(Squad57, ALeaderWhoseReleaseFailsLosesThatMemberAndEndsWithNoneLeft) {
    // One member left and one to release, but group 11 is full. The failed release still takes it
    // off the count, or the leader would wait for a member that cannot end. The leader itself ends
    // only on the following run, when it finds the count at 0.
    leader(1, 1);
    fill_group(11);
    ASSERT_TRUE(run_obj(LEAD, LEADER).done());
    EXPECT_EQ(count(), 0);
    ASSERT_TRUE(run_obj(LEAD, LEADER).done());
    EXPECT_EQ(at(LEADER).handler(), OBJ_DYING1);

    // The clear flag ends a leader at once, its members unreleased.
    pool_all_free(hm);
    leader(3, 2);
    // The release is due on this same run, so an empty group 11 shows that the clear flag is
    // tested before releasing.
    hm.put8(RAM_GAME_FLAGS, 0x20);
    ASSERT_TRUE(run_obj(LEAD, LEADER).done());
    EXPECT_EQ(at(LEADER).handler(), OBJ_DYING1);
    EXPECT_TRUE(live(11, STEALING_STATE_MEMBER_START).empty());
}

TEST_F(Squad57, TheMemberStartsItsScriptAndAnimation) {
    // The collision flags start as 0x0F so that the expected 0x04 can only come from the row
    // writing them.
    put_obj(hm, 11, 0, GameObj{}.handler(STEALING_STATE_MEMBER_START).parent(LEADER).x(fix(90)).y(fix(-32)).item(3).coll_flags(0x0F));
    // Its flags are its own: nothing of the memory below it reaches them.
    for (uint32_t a = MEMBER - OBJ_SIZE; a < MEMBER; a++) hm.put8(a, 0xFF);
    ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_START, MEMBER).done());
    const GameObj m = at(MEMBER);
    EXPECT_EQ(m.handler(), STEALING_STATE_MEMBER_MAIN);
    EXPECT_EQ(m.hp(), fix(3));
    EXPECT_EQ(m.colour(), item_colour(3));
    EXPECT_EQ(m.script(), STEALING_SCRIPT_START);
    EXPECT_EQ(m.frame(), frame(1));
    EXPECT_EQ(m.fire_point(), EYE);
    EXPECT_EQ(sub(m), 1);
    EXPECT_EQ(m.coll_flags(), 0x04);
    EXPECT_EQ(m.flags() & 0x12, 0x12);
    EXPECT_EQ(m.pos_y(), fix(-32));
}

TEST_F(Squad57, ATrackingMemberTurnsTowardPlayerOneAndIsDrawnTwice) {
    // The eye's second word (-7) serves both axes.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(150 - 7 - 23 - 20).pixel_y(90 - 7 - 15 + 12));
    // no_turn is the record's byte +6, colour the byte +29 of the member. drawn counts its entries
    // in the target list and in the sprite list alike, because tracking enters it in both a second
    // time.
    struct Case {
        const char* what;
        uint8_t no_turn, colour;
        int16_t p1_lives;
        uint16_t heading;
        size_t drawn;
    };
    // Through the eye the member is 20 right of the player; its y read in place
    // of its x would be 40 off.
    const uint16_t t = uint16_t(Obj_Atan2(&ctx, 12, 20));
    // With the eye at (143, 83) and the player's centre at (123, 95) the differences are 20 and
    // 12. The heading is that angle less the record's offset of 40, kept to a byte. A flashing
    // member holds its heading but is still drawn twice.
    const Case cases[] = {
        {"turning", 0, 0, 2, uint16_t((t - 40) & 0xFF), 2},
        {"flashing", 0, 0x40, 2, 123, 2},
        {"a record that does not turn", 1, 0, 2, 123, 1},
        {"player 1 out of play", 0, 0, -1, 123, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        hm.poke_rom8(STEALING_MEMBER_REC + 6, k.no_turn);
        hm.poke_rom8(STEALING_MEMBER_REC + 7, 0x5A);  // the byte after it is not 0: only the byte is tested
        put_player(hm, 0, PlayerRec{}.lives(k.p1_lives).pixel_x(150 - 7 - 23 - 20).pixel_y(int16_t(90 - 7 - 15 + 12)));
        leader(3);
        member(0);
        // The world y is 90.5 and the scroll takes off 0.5, leaving 90. The drawn position set
        // next is stale on purpose: it must be worked out again from the world position.
        hm.put32(MEMBER + 62, uint32_t(fix(90) + 0x8000));  // the scroll takes it back to 90
        hm.put32(MEMBER + 20, fix(1));                       // drawn last elsewhere
        hm.put32(MEMBER + 24, fix(2));
        hm.put8(MEMBER + 29, k.colour);
        // 123 is a marker value: finding it afterwards means that the heading was not touched.
        hm.put16(MEMBER + 88, 123);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
        EXPECT_EQ(hm.ram16(MEMBER + 88), k.heading);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>(k.drawn, MEMBER));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>(k.drawn, tile(1)));
        EXPECT_EQ(sub(at(MEMBER)), 0);
        EXPECT_EQ(at(MEMBER).pos_x(), fix(150)) << "x is not scrolled";
        EXPECT_EQ(at(MEMBER).x(), fix(150)) << "drawn at its world position";
        EXPECT_EQ(at(MEMBER).y(), fix(90));
        EXPECT_EQ(at(MEMBER).colour(), 0x2A) << "unhit: its base colour";
    }
}

// Follows one member from tracking through three frames of clinging into its flight off. The field
// at +12 changes meaning on the way: the carrier's address while clinging, the reserve hit points
// once it flies off.
TEST_F(Squad57, AMemberClingsThenFliesOffWithWhatItsCarrierHeld) {
    put_player(hm, 0, PlayerRec{}.lives(-1));
    put_obj(hm, 6, 3, GameObj{}.x(fix(60)).y(fix(70)));
    hm.put16(CARRIER + 34, 1);  // its player index word
    // The word at +78 is what the member takes. It becomes the member's hit points, and the
    // carrier is left with 0.
    hm.put16(CARRIER + 78, 9);
    leader(3);
    member(0);
    hm.put8(MEMBER + 35, 3);  // the script asked to cling for 3 frames
    hm.put32(MEMBER + 12, CARRIER);
    fill_group(9);  // the marker goes to group 10
    std::vector<uint8_t> states;
    for (int n = 0; n < 3; n++) {
        // A draw of 0x7B: bits 4 and 6 set above the two fields it gives.
        if (n == 2) hm.put16(RAM_RNG3_SEED, seed_drawing(0x7B));
        ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done()) << n;
        states.push_back(sub(at(MEMBER)));
        if (n < 2) {
            EXPECT_EQ(at(MEMBER).pixel_x(), 57);
            EXPECT_EQ(at(MEMBER).pixel_y(), 65);
            EXPECT_EQ(at(MEMBER).behaviour(), ANIM_CLING);
        }
    }
    // The first run already leaves tracking for state 2 and uses up one of the 3 frames; the third
    // run uses the last one and starts the flight off.
    EXPECT_EQ(states, (std::vector<uint8_t>{2, 2, 3})) << "clinging from the frame the count is seen";
    const GameObj m = at(MEMBER);
    // The draw yields 0xB and 3, so the heading is 328 + 11 - 48 = 291.
    EXPECT_EQ(hm.ram16(MEMBER + 88), 328 + 0xB - 16 * 3);
    EXPECT_EQ(m.script(), STEALING_SCRIPT_FLY_OFF);
    EXPECT_EQ(m.behaviour(), STEALING_ANIM_FLY_OFF);
    EXPECT_EQ(m.pos_x(), fix(57));
    EXPECT_EQ(m.pos_y(), fix(65));
    EXPECT_EQ(m.hp(), fix(9)) << "the carried value as its hit points";
    // The member's own 3 points overwrite the carrier's address, which is no longer needed by now.
    EXPECT_EQ(hm.ram32(MEMBER + 12), uint32_t(fix(3))) << "its own held in reserve";
    EXPECT_EQ(hm.ram16(CARRIER + 78), 0);
    const std::vector<uint32_t> markers = live(10, STEALING_STATE_MARKER_START);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(hm.ram8(markers[0] + 16), 0x62) << "the colour of the carrier's player";

    // With no room for the marker it still takes what was carried.
    pool_all_free(hm);
    put_obj(hm, 6, 3, GameObj{}.x(fix(60)).y(fix(70)));
    hm.put16(CARRIER + 78, 9);
    leader(3);
    member(2);
    hm.put8(MEMBER + 35, 1);
    hm.put32(MEMBER + 12, CARRIER);
    fill_group(9);
    fill_group(10);
    ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(sub(at(MEMBER)), 3);
    EXPECT_EQ(at(MEMBER).hp(), fix(9));
    EXPECT_EQ(hm.ram32(MEMBER + 12), uint32_t(fix(3)));
    EXPECT_EQ(hm.ram16(CARRIER + 78), 0);
    // Groups 9 and 10 are the two places for a marker. With both full it is dropped, and group 11
    // is not tried.
    EXPECT_TRUE(live(11, STEALING_STATE_MARKER_START).empty());
}

TEST_F(Squad57, AnEmptyCarrierLetsTheMemberFlyOffWithoutReserve) {
    put_player(hm, 0, PlayerRec{}.lives(-1));
    put_obj(hm, 6, 3, GameObj{}.x(fix(60)).y(fix(70)));
    hm.put16(CARRIER + 78, 0);  // it holds nothing
    leader(3);
    member(2);
    hm.put8(MEMBER + 35, 1);
    hm.put32(MEMBER + 12, CARRIER);
    ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(sub(at(MEMBER)), 3);
    // The address in +12 must be cleared even when nothing was taken, since in state 3 any value
    // left there would count as reserve hit points.
    EXPECT_EQ(hm.ram32(MEMBER + 12), 0u);
    EXPECT_EQ(at(MEMBER).hp(), fix(3));
    EXPECT_TRUE(live_in(9, STEALING_STATE_MARKER_START).empty());
}

TEST_F(Squad57, ReserveHitPointsSaveAMemberOnceInItsFlightOff) {
    put_player(hm, 0, PlayerRec{}.lives(2).score(0));
    leader(3);
    // A member in its flight off with 0 hit points and 3 in reserve. The first run moves the
    // reserve into the hit points and pays nothing; once they are 0 again with the reserve spent,
    // it ends and pays 500.
    member(3, 150, 90, 0);
    hm.put32(MEMBER + 12, uint32_t(fix(3)));
    hm.put8(MEMBER + 53, 2);
    // +54 names the player record that is paid, here player 1's.
    hm.put32(MEMBER + 54, PLAYER_RECS[0]);
    ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(at(MEMBER).hp(), fix(3));
    EXPECT_EQ(hm.ram32(MEMBER + 12), 0u);
    EXPECT_EQ(at(MEMBER).handler(), STEALING_STATE_MEMBER_MAIN);
    EXPECT_EQ(score(0), 0u);
    hm.put32(MEMBER + 36, 0);
    ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(at(MEMBER).handler(), OBJ_DYING1);
    EXPECT_EQ(score(0), 500u);
    // A last fraction of a hit point is still life: the reserve stays put.
    member(3, 150, 90, 1);
    // Hit points of 1 are 1/65536 of a point in 16.16 fixed point. The test for death looks at the
    // whole long, not at its upper word, which is 0 here.
    hm.put32(MEMBER + 12, uint32_t(fix(3)));
    ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(at(MEMBER).hp(), 1);
    EXPECT_EQ(hm.ram32(MEMBER + 12), uint32_t(fix(3)));
    EXPECT_EQ(at(MEMBER).handler(), STEALING_STATE_MEMBER_MAIN);
    // Out of its flight off +12 is no reserve, not even the carrier's address it holds while clinging.
    for (const uint8_t state : {1, 2, 0}) {
        SCOPED_TRACE(int(state));
        pool_all_free(hm);
        leader(3);
        member(state, 150, 90, 0);
        // Either value is nonzero, so a row that looked at +12 without checking the state would
        // bring the member back to life.
        hm.put32(MEMBER + 12, state == 2 ? CARRIER : uint32_t(fix(3)));
        ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
        EXPECT_EQ(at(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(at(MEMBER).hp(), 0);
    }
}

TEST_F(Squad57, EndsPayTheSquadronBonusOnlyForTheLastWithNoneEscaped) {
    struct Case {
        const char* what;
        uint8_t count, leader_flags, game_flags;
        int32_t hp;
        uint32_t p1, popups;
        bool group3_full = false;  // the explosion then goes to group 4
        bool groups34_full = false;  // no explosion at all
    };
    // A kill pays 500, and the last member adds 5000 if the leader's escape bit is clear: 5500 in
    // all. The bonus and its pop-up do not depend on the explosion finding a slot. Under the clear
    // flag a member with hit points left ends too, with an explosion but no score.
    const Case cases[] = {
        {"not the last", 2, 0, 0, 0, 500, 0},
        {"the last with no room for its explosion", 1, 0, 0, 0, 5500, 1, false, true},
        {"not the last, group 3 full", 2, 0, 0, 0, 500, 0, true},
        {"the last", 1, 0, 0, 0, 5500, 1},
        {"the last after an escape", 1, 1, 0, 0, 500, 0},
        {"cleared", 1, 0, 0x20, fix(1), 0, 0},
        {"hit points below 0", 2, 0, 0, -fix(2), 500, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.lives(2).score(0));
        hm.put8(RAM_GAME_FLAGS, k.game_flags);
        leader(k.count, 0, k.leader_flags);
        member(1, 150, 90, k.hp);
        hm.put8(MEMBER + 53, 2);
        hm.put32(MEMBER + 54, PLAYER_RECS[0]);
        // Heading 77 and the word at +96 are handed on to the explosion, checked at the end of the
        // loop.
        hm.put16(MEMBER + 88, 77);
        hm.put16(MEMBER + 96, 4);
        if (k.group3_full || k.groups34_full) fill_group(3);
        if (k.groups34_full) {
            // Full of records that hold no explosion.
            for (const uint32_t g : {3u, 4u})
                for (uint32_t slot = 0; slot < OBJ_SLOTS; slot++) hm.put32(obj_addr(g, slot), 0);
            fill_group(3);
            fill_group(4);
        }
        ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
        EXPECT_EQ(at(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(sub(at(MEMBER)), 0);
        EXPECT_EQ(count(), k.count - 1);
        EXPECT_EQ(score(0), k.p1);
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), k.popups);
        for (const uint32_t p : live(0, OBJ_STATE_SCORE_POPUP)) EXPECT_EQ(at(p).param(), 5000u) << "the pop-up shows the bonus";
        if (k.groups34_full) {
            EXPECT_TRUE(live(3, EXPL_STATE_DESTROYED_SPREAD).empty());
            EXPECT_TRUE(live(4, EXPL_STATE_DESTROYED_SPREAD).empty());
            continue;
        }
        const std::vector<uint32_t> blasts = live(k.group3_full ? 4 : 3, EXPL_STATE_DESTROYED_SPREAD);
        ASSERT_EQ(blasts.size(), 1u);
        // The explosion is placed 24 right of and 16 below the member's position: (174, 106).
        EXPECT_EQ(at(blasts[0]).pixel_x(), 150 + 24);
        EXPECT_EQ(at(blasts[0]).pixel_y(), 90 + 16);
        EXPECT_EQ(hm.ram16(blasts[0] + 88), 77);
        EXPECT_EQ(hm.ram16(blasts[0] + 96), 4);
    }
}

TEST_F(Squad57, TheVortexTakesAMemberForFiveThousandAndTheLastForTenThousand) {
    put_player(hm, 1, PlayerRec{}.lives(2).score(0));
    // The vortex pays the player named here, so the points go to player 2 although no hit is
    // recorded on the member.
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    // The last pays the bonus only with no member escaped and the clear flag off.
    for (const auto& [n, escaped, clear, points, popups] :
         {std::tuple{2, 0, 0, 5000u, 0u}, std::tuple{1, 0, 0, 10000u, 1u}, std::tuple{1, 1, 0, 5000u, 0u},
          std::tuple{1, 0, 0x20, 5000u, 0u}}) {
        SCOPED_TRACE(testing::Message() << n << " left, escaped " << escaped << ", game flags " << clear);
        pool_all_free(hm);
        put_player(hm, 1, PlayerRec{}.lives(2).score(0));
        // Unlike an ordinary end under the clear flag, the vortex still pays its 5000; the flag
        // only withholds the bonus of another 5000.
        hm.put8(RAM_GAME_FLAGS, uint8_t(clear));
        leader(uint8_t(n), 0, uint8_t(escaped));
        member(1);
        // The member starts out flashing, so the base colour 0x2A found afterwards shows that the
        // row put it back before ending.
        hm.put8(MEMBER + 29, 0x40);
        ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
        EXPECT_EQ(score(1), points);
        EXPECT_EQ(live(0, OBJ_STATE_SCORE_POPUP).size(), popups);
        for (const uint32_t p : live(0, OBJ_STATE_SCORE_POPUP)) EXPECT_EQ(at(p).param(), 5000u) << "the pop-up shows the bonus";
        EXPECT_EQ(at(MEMBER).handler(), OBJ_DYING1);
        EXPECT_EQ(at(MEMBER).colour(), 0x2A);
        EXPECT_EQ(sub(at(MEMBER)), 0) << "its marker ends with it";
        EXPECT_TRUE(live_in(3, EXPL_STATE_DESTROYED_SPREAD).empty());
    }
}

TEST_F(Squad57, AMemberLeavingTheScreenCancelsTheBonus) {
    leader(3);
    // At y 300 the member is off the screen. It ends, the count drops from 3 to 2, and bit 0 of
    // the leader's flags is set, the bit that makes the last kill pay 500 instead of 5500.
    member(1, 150, 300);
    ASSERT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
    EXPECT_EQ(at(MEMBER).handler(), OBJ_DYING1);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(at(LEADER).flags() & 1, 1);
}

TEST_F(Squad57, AMemberDeclinesWithItsMovementScript) {
    leader(3);
    member(1);
    // Operation 29 is one the script step declines. Both halves set up the same script; only the
    // state differs, so the second run passing shows that clinging does not read it.
    put_script(hm, 0x0E2000, {{29, 0}});
    hm.put32(MEMBER + 68, 0x0E2000);
    hm.put8(MEMBER + 7, 0x12);
    EXPECT_TRUE(declined_clean(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER)));
    member(2);  // clinging runs no script
    hm.put32(MEMBER + 12, CARRIER);
    hm.put8(MEMBER + 35, 5);
    hm.put32(MEMBER + 68, 0x0E2000);
    hm.put8(MEMBER + 7, 0x12);
    EXPECT_TRUE(run_obj(STEALING_STATE_MEMBER_MAIN, MEMBER).done());
}

TEST_F(Squad57, TheMarkerFollowsItsMemberAndEndsWithIt) {
    // The marker changes animation below 2 whole hit points: fix(2) still shows tile 4, while
    // fix(1) + 0xFFFF, the largest value under 2, shows tile 5.
    for (const auto& [hp, anim_tile] : {std::pair{fix(2), tile(4)}, std::pair{fix(1) + 0xFFFF, tile(5)}}) {
        member(3, 150, 90, hp);
        put_obj(hm, 9, 0, GameObj{}.handler(STEALING_STATE_MARKER_START).parent(MEMBER).frame(0x00000061).x(fix(1)).y(fix(2)));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(STEALING_STATE_MARKER_START, MARKER).done());
        EXPECT_EQ(at(MARKER).handler(), STEALING_STATE_MARKER_MAIN);
        EXPECT_EQ(at(MARKER).colour(), 0x00) << "the byte +16 the spawner set is the first of the long";
        EXPECT_EQ(at(MARKER).pixel_x(), 150 - 22);
        EXPECT_EQ(at(MARKER).pixel_y(), 90 - 4);
        EXPECT_EQ(hm.ram16(MARKER + 80), uint16_t(-22)) << "the offset it keeps";
        EXPECT_EQ(hm.ram16(MARKER + 84), uint16_t(-4));
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{anim_tile});
    }
    put_obj(hm, 9, 0, GameObj{}.handler(STEALING_STATE_MARKER_START).parent(MEMBER).frame(0x61000000));
    ASSERT_TRUE(run_obj(STEALING_STATE_MARKER_START, MARKER).done());
    EXPECT_EQ(at(MARKER).colour(), 0x61);
    // Only the member's drawn x at +20 is moved, not its world position, so the marker landing on
    // 170 - 22 = 148 shows which of the two it follows.
    hm.put32(MEMBER + 20, uint32_t(fix(170)));
    ASSERT_TRUE(run_obj(STEALING_STATE_MARKER_MAIN, MARKER).done());
    EXPECT_EQ(at(MARKER).pixel_x(), 170 - 22);
    // Clearing the byte at +6 makes the member count as gone, and the marker ends on its next run.
    hm.put8(MEMBER + 6, 0);
    ASSERT_TRUE(run_obj(STEALING_STATE_MARKER_MAIN, MARKER).done());
    EXPECT_EQ(at(MARKER).handler(), OBJ_DYING1);
}

// The frame a tracking member, a marker starting or a marker shows, too
// large for the sprite list, declines that frame with nothing written;
// nothing else does besides the member's script.
TEST_F(Squad57, AFrameTooLargeForTheSpriteListDeclinesTheFrame) {
    const auto marker = [&] {
        member(3);
        put_obj(hm, 9, 0, GameObj{}.handler(STEALING_STATE_MARKER_START).parent(MEMBER).frame(0));
    };
    const struct {
        const char* what;
        uint32_t row, obj;
        std::function<void()> prepare;
    } cases[] = {
        {"a tracking member", STEALING_STATE_MEMBER_MAIN, MEMBER,
         [&] {
             put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(90).pixel_y(80));
             leader(3);
             member(0);
         }},
        {"a marker starting", STEALING_STATE_MARKER_START, MARKER, marker},
        {"a marker", STEALING_STATE_MARKER_MAIN, MARKER,
         [&] {
             marker();
             // Running the start row first brings the marker to its main row, with its animation
             // and offsets set.
             EXPECT_TRUE(run_obj(STEALING_STATE_MARKER_START, MARKER).done());
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        k.prepare();
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // A first run with sound frames has to succeed and draw. It also reveals which frame the
        // row shows, so the case needs no frame number of its own and the later decline can be put
        // down to that frame alone.
        ASSERT_TRUE(run_obj(k.row, k.obj).done());
        ASSERT_FALSE(tiles_from(SPRITE_FIRST).empty());
        const uint32_t shown = at(k.obj).frame();
        std::vector<uint8_t> record;
        for (uint32_t i = 0; i < 8; i++) record.push_back(hm.rom.at(shown + i));
        // The first run has changed the objects, so they are built anew before the same frame is
        // tried with the bad header.
        k.prepare();
        hm.poke_rom32(shown, 0x00000003);  // a grid of 0 rows reads as 65536 of them
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        EXPECT_TRUE(declined_clean(run_obj(k.row, k.obj)));
        // The frame is put back because later cases use it again: both marker cases show the same
        // one, and the trial run would decline otherwise.
        for (uint32_t i = 0; i < 8; i++) hm.poke_rom8(shown + i, record[i]);
    }
}

}  // namespace
