// The orbiting wave through its object rows: the leader's entry and its turn
// toward its player, the members' ring around it with the pulsing vertical
// radius, their losses counted down to the leader's end, the vortex capture.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_1/obj_11BCB2.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_fixture.h"
#include "tests/game/objects/group_rows.h"

namespace {

using namespace tq_test;

// Handler addresses the object steps through, each of which is also the address of its native row.
// The entry state is OBJ_STATE_WAVE_MEMBER: despite its name it sets up the leader, spawns the
// members and hands over to LEADER.
constexpr uint32_t LEADER = 0x11BD48, LEADER_DELAY = 0x11BD96;
// A member goes from MEMBER_START to MEMBER, and on a kill or a shutdown to MEMBER_END, which
// counts the loss in the leader and frees the member's slot.
constexpr uint32_t MEMBER_START = 0x11BDAA, MEMBER = 0x11BE14, MEMBER_END = 0x11BEF6;
// Two one-cell frames with different tile words, so a drawn 0x3A1 proves that the animation chose
// the first one.
constexpr uint32_t FRAME_A = 0x1E1000, FRAME_B = 0x1E1010;

TEST(OrbitingWaveRows, SixObjectRowsOfSubsystemTen) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_obj_11BCB2, 10, false));
    std::vector<uint32_t> addrs;
    for (size_t i = 0; i < tq_rows_obj_11BCB2.row_count; i++) {
        const native_entry_t& row = tq_rows_obj_11BCB2.rows[i];
        addrs.push_back(row.addr);
        EXPECT_EQ(std::string(row.desc), "Obj " + hex(row.addr));
    }
    // The comparison is ordered, so a row that is added, dropped or moved fails here even when the
    // others are unchanged.
    EXPECT_EQ(addrs, (std::vector<uint32_t>{OBJ_STATE_WAVE_MEMBER, LEADER, LEADER_DELAY, MEMBER_START, MEMBER, MEMBER_END}));
}

// Sets up a leader in group 0, slot 4, and members in group 5 that point to it as their parent.
// The two share the leader's words: its position and its byte +58 place the ring, and the word +34
// counts the members.
class Wave : public BossTest {
protected:
    static constexpr uint32_t L = obj_addr(0, 4);
    Wave() {
        // The alternate sound number is the plain one plus a fixed shift, 53 + 83 = 136, so both
        // need a command in place before a member can break up.
        put_sound_commands(hm, {SOUND_DESTROYED, SOUND_DESTROYED + SOUND_ALT_SHIFT});
        put_tile_frame(hm, FRAME_A, 0x3A1);
        put_tile_frame(hm, FRAME_B, 0x3A2);
        put_anim_list(hm, ORBIT_WAVE_ROM_MEMBER_ANIM, {{1, FRAME_A}, {1, FRAME_B}, {-1, 0}});
    }
    // The helper's handler, parent and parameter replace whatever the caller's object held. The
    // parameter is the record of the player the leader steers toward.
    void leader(uint32_t state, GameObj o) { put_obj(hm, 0, 4, o.handler(state).parent(HEAD).param(PLAYER_RECS[0])); }
    uint32_t member(uint32_t slot, uint32_t state, GameObj o) {
        return put_obj(hm, 5, slot, o.handler(state).parent(L));
    }
    // Read as signed, because the leader ends on a negative count: the word 0xFFFF has to show as
    // -1.
    int16_t count() const { return int16_t(hm.ram16(L + 34)); }
    void set_count(int16_t n) const { hm.put16(L + 34, uint16_t(n)); }
};

// ---- leader -------------------------------------------------------------------------------------------

TEST_F(Wave, TheLeaderEntersFromBelowForAPlayerInTheUpperHalfElseFromAbove) {
    // The player's own y decides, split at 128: 127 still brings the leader in from below although
    // a bottom box word of 16 reaches past the line. The row with -5 shows that the test is
    // signed, since an unsigned one would take it for the lower half. The turn byte 0xFC is -4, so
    // the ring spins the other way.
    struct Case {
        int16_t player_y, y;
        uint16_t heading;
        uint8_t turn;
    } cases[] = {{127, 296, 0xC000, 4}, {-5, 296, 0xC000, 4}, {128, -64, 0x4000, 0xFC}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.player_y);
        // Each case spawns six members; without this the second case would find those of the first
        // as well.
        pool_all_free(hm);
        put_obj(hm, 3, 0, GameObj{}.handler(0x123FCA));
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(k.player_y).box_right(16).box_bottom(16));
        // Position, heading and count start from values the entry must replace, so a write left
        // out shows up.
        leader(OBJ_STATE_WAVE_MEMBER, GameObj{}.pixel_x(7).pixel_y(7).angle(0x1234).hp(fix(3)));
        hm.put16(L + 34, 9);
        // Two draws whose low nibbles differ from each other and from 0, each
        // with the bit above its nibble set.
        const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) {
            return (d[0] & 0x1F) == 0x19 && (d[1] & 0x1F) == 0x13;
        });
        hm.put32(RAM_RNG_SEED, seed);
        const RowResult r = run_obj(OBJ_STATE_WAVE_MEMBER, L);
        ASSERT_TRUE(r.done());
        const GameObj g = obj(L);
        EXPECT_EQ(g.pixel_y(), k.y);
        EXPECT_EQ(g.pixel_x(), 320);
        EXPECT_EQ(g.angle(), k.heading);
        EXPECT_EQ(hm.ram8(L + 62), k.turn);
        EXPECT_EQ(count(), 0);
        const std::vector<uint32_t> d = draws(seed, 2);
        // One draw fills both the left and right words and the other both the top and bottom: here
        // 9 and 9, then 3 and 3. A mask one bit too wide would give 25 and 19 instead. These words
        // later offset the point the leader aims at.
        EXPECT_EQ(g.box_left(), int16_t(d[0] & 0xF));
        EXPECT_EQ(g.box_right(), int16_t(d[0] & 0xF));
        EXPECT_EQ(g.box_top(), int16_t(d[1] & 0xF));
        EXPECT_EQ(g.box_bottom(), int16_t(d[1] & 0xF));
        EXPECT_EQ(hm.ram16(L + 58), 0);
        EXPECT_EQ(g.speed(), 8);
        EXPECT_EQ(g.handler(), LEADER);
        // Six members in groups 5-6, places 5 down to 0.
        const std::vector<uint32_t> members = live(5, 2, MEMBER_START);
        ASSERT_EQ(members.size(), 6u);
        for (uint32_t i = 0; i < 6; i++) {
            // The parameter is the member's place on the ring, in steps of 32 out of 256. It runs
            // down from 5, so the first member found has the highest place.
            EXPECT_EQ(obj(members[i]).param(), 5 - i);
            EXPECT_EQ(obj(members[i]).parent(), L);
        }
        // Allowed are the leader's own 108 bytes, the pool's free bits, slots 0 to 5 of group 5
        // and the random seed. Writing the count into the leader falls within the first range.
        EXPECT_TRUE(writes_only(r, {{L, L + 107}, {OBJ_FREE_BITS, OBJ_FREE_BITS + 47}, {obj_addr(5, 0), obj_addr(5, 6)},
                                    {RAM_RNG_SEED, RAM_RNG_SEED + 3}}));
    }
}

// The heading closes a sixteenth of the angle difference toward the player's
// box centre, shifted by the leader's own box words, and the leader moves 8
// along the new heading. The box sums differ across and down, and the one
// down is negative and odd, so that its halving rounds down.
TEST_F(Wave, TheLeaderTurnsASixteenthTowardItsPlayerAndMovesAtSpeedEight) {
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(130).pixel_y(100).box_left(0).box_right(16).box_top(0).box_bottom(11));
    struct Case {
        // The three headings cover a small turn, a turn back with a fraction in the low byte, and
        // a turn that crosses 0.
        uint16_t heading;
        uint8_t phase, turn;
    } cases[] = {{0x1000, 250, 4}, {0x7080, 2, 0xFC}, {0xF000, 0, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        leader(LEADER, GameObj{}.x(fix(100)).y(fix(80)).angle(k.heading).speed(8).box_left(3).box_right(3)
                           .box_top(9).box_bottom(9));
        hm.put8(L + 58, k.phase);
        hm.put8(L + 62, k.turn);
        set_count(4);
        ASSERT_TRUE(run_obj(LEADER, L).done());
        // Aim: (130 + (16 - 6) >> 1 - 100, 100 + (11 - 18) >> 1 - 80) = (35, 16).
        const uint8_t a = angle_of(35, 16);
        // The difference is taken in bytes and read as signed, which picks the short way round.
        // With an aim byte of 0x11 and a heading of 0xF000 it is 0x21, and 16 times that makes
        // 0xF210. The low byte keeps the fraction, so small turns add up over frames.
        const uint16_t heading = uint16_t(k.heading + 16 * int8_t(uint8_t(a - (k.heading >> 8))));
        const GameObj g = obj(L);
        EXPECT_EQ(g.angle(), heading);
        // The phase is a byte and wraps: 250 + 4 and 2 - 4 both give 254. Members add this byte to
        // their place, so this step is what spins the ring.
        EXPECT_EQ(hm.ram8(L + 58), uint8_t(k.phase + k.turn));
        const uint8_t h = uint8_t(heading >> 8);
        // The move uses the high byte of the heading after the turn, not the one before it. An
        // offset of 64, a quarter circle, turns the sine into the cosine.
        EXPECT_EQ(g.x(), fix(100) + 8 * sin_entry(h + 64));
        EXPECT_EQ(g.y(), fix(80) + 8 * sin_entry(h));
        EXPECT_EQ(g.handler(), LEADER);
    }
}

TEST_F(Wave, TheLeaderFreesItselfOnceItsCountIsNegativeOrTheBossShutsDown) {
    // A count of 0 must keep the leader alive, because that is its value between its entry and the
    // first member's start. Only the shutdown flag ends it early; the scene-end flag does not.
    struct Case {
        int16_t count;
        uint8_t flags;
        bool freed;
    } cases[] = {{-1, 0, true}, {-2, 0, true}, {0, 0, false}, {3, FLAG_BOSS_SHUTDOWN, true}, {3, FLAG_SCENE_END, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.count) + " " + hex(k.flags));
        leader(LEADER, GameObj{}.pixel_x(100).pixel_y(80).angle(0x4000).speed(8).timer(77));
        set_count(k.count);
        hm.put8(RAM_GAME_FLAGS, k.flags);
        ASSERT_TRUE(run_obj(LEADER, L).done());
        EXPECT_EQ(obj_is_free(hm, 0, 4), k.freed);
        // The slot's bytes can still be read after it is freed. The timer of 2 is left behind by
        // the ending path, while a leader that lives on keeps its 77.
        EXPECT_EQ(obj(L).timer(), k.freed ? 2 : 77);
        // Heading 0x4000 points straight down, and one frame can turn it by at most 0x800, so a
        // leader that moves must change its y whatever the aim.
        EXPECT_EQ(obj(L).pixel_y() != 80, !k.freed) << "a freed leader does not move";
    }
}

// The test comes after the decrement and is signed: 2 becomes 1 and waits, 1 becomes 0 and frees,
// 0 becomes 0xFFFF and frees too.
TEST_F(Wave, TheDelayStateFreesOnItsCountdown) {
    for (uint16_t t : {2, 1, 0}) {
        SCOPED_TRACE(t);
        leader(LEADER_DELAY, GameObj{}.timer(t));
        ASSERT_TRUE(run_obj(LEADER_DELAY, L).done());
        EXPECT_EQ(obj_is_free(hm, 0, 4), t != 2);
        EXPECT_EQ(obj(L).timer(), uint16_t(t - 1));
    }
}

// ---- members -------------------------------------------------------------------------------------------

TEST_F(Wave, AMemberStartCountsItselfAndSetsUpItsFields) {
    leader(LEADER, GameObj{});
    set_count(2);
    GameObj junk;
    // Fills the slot from byte 28 on with a running pattern, so the zeros expected below have to
    // come from the start state itself.
    for (uint32_t i = 28; i < 108; i++) junk.b[i] = uint8_t(0xA0 + i);
    const uint32_t m = member(3, MEMBER_START, junk.param(4).timer(0x1234));
    const RowResult r = run_obj(MEMBER_START, m);
    ASSERT_TRUE(r.done());
    // Each member adds itself to the count; the leader's entry only clears it.
    EXPECT_EQ(count(), 3);
    const GameObj g = obj(m);
    EXPECT_EQ(g.flip(), 0);
    EXPECT_EQ(g.colour(), 0);
    EXPECT_EQ(hm.ram16(m + 30), 0);
    EXPECT_EQ(hm.ram16(m + 58), 0);
    EXPECT_EQ(hm.ram16(m + 62), 0);
    EXPECT_EQ(g.base_colour(), 0);
    EXPECT_EQ(hm.ram16(m + 52), 0);
    // Parked off screen: the member gets its real position from the leader in its first MEMBER
    // frame.
    EXPECT_EQ(g.pixel_x(), -50);
    EXPECT_EQ(g.pixel_y(), -50);
    EXPECT_EQ(g.box_left(), 2);
    EXPECT_EQ(g.box_top(), 2);
    EXPECT_EQ(g.box_right(), 13);
    EXPECT_EQ(g.box_bottom(), 13);
    // Both are 16.16 values: an attack of 10000 and a single hit point.
    EXPECT_EQ(g.attack(), 0x27100000);
    EXPECT_EQ(g.hp(), 0x10000);
    // The speed word serves as the ring radius and the timer word as the pulse phase, so neither
    // has its usual meaning in a member.
    EXPECT_EQ(g.speed(), 140);
    EXPECT_EQ(g.timer(), 0);
    EXPECT_EQ(g.handler(), MEMBER);
    EXPECT_TRUE(writes_only(r, {{m, m + 107}, {L + 34, L + 35}}));
}

// The member sits at the leader's position plus its radius (140 from its
// start) x cosine of its ring angle across, and the sine of that angle times
// a radius that follows the sine of its pulse phase down. A member hit
// flashes, and then is put back to its base colour.
TEST_F(Wave, AMemberRidesItsPlaceOnTheRingWithAPulsingVerticalRadius) {
    struct Case {
        uint8_t place, phase, pulse;
        int16_t radius;
        uint8_t hit_by, colour, colour_after, hit_after;
    } cases[] = {{0, 0, 0, 140, 0, 0x5E, 0x21, 0},     {2, 10, 64, 100, 0, 0x5E, 0x21, 0},
                 {5, 200, 200, 140, 2, 0x5E, 6, 2},     {1, 250, 255, -77, 1, 6, 8, 0},
                 {3, 201, 100, 140, 0, 0x5E, 0x21, 0}};  // an odd ring angle past 256
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.place) + " " + std::to_string(k.pulse));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        leader(LEADER, GameObj{}.pixel_x(150).pixel_y(90));
        hm.put8(L + 58, k.phase);
        const uint32_t m = member(2, MEMBER, GameObj{}.param(k.place).speed(k.radius).timer(k.pulse).hp(fix(1))
                                              .colour(k.colour).base_colour(0x21).pixel_x(3).rel_x(0x1111).pixel_y(4)
                                              .rel_y(0x2222).anim_list(0).anim_timer(0).hit_by(k.hit_by));
        const RowResult r = run_obj(MEMBER, m);
        ASSERT_TRUE(r.done());
        // The sum wraps as a byte: place 5 at phase 200 is 360, which leaves 104, and place 3 at
        // phase 201 is 297, which leaves 41.
        const uint8_t a = uint8_t(32 * k.place + k.phase);
        // The vertical radius is cut to a whole number before it is multiplied by the ring sine,
        // so the order of the two products matters. In the pulse's negative half it changes sign
        // and the ring is mirrored top to bottom.
        const int32_t height = int16_t((k.radius * sin_entry(k.pulse) * 4) >> 16);
        const GameObj g = obj(m);
        // Only the whole-pixel word is taken from the leader; the member's own fraction, 0x1111
        // here, stays and is added in.
        EXPECT_EQ(g.x(), fix(150) + 0x1111 + k.radius * sin_entry(uint32_t(a) + 64));
        EXPECT_EQ(g.y(), fix(90) + 0x2222 + sin_entry(a) * height);
        EXPECT_EQ(hm.ram16(m + 6), uint16_t(uint8_t(k.pulse + 1))) << "the pulse byte wraps, the high byte stays 0";
        EXPECT_EQ(g.frame(), FRAME_A);
        // With a hit noted, colour 0x5E turns to 6 and the note stays, while colour 6 turns to 8
        // and the note is cleared. With none noted, the colour goes back to the base 0x21.
        EXPECT_EQ(g.colour(), k.colour_after);
        EXPECT_EQ(g.hit_by(), k.hit_after);
        // The member enters both lists in the same frame, as something that can be shot and as
        // something that can hurt.
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{m});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{m});
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x3A1});
        EXPECT_EQ(g.handler(), MEMBER);
        EXPECT_TRUE(r.sound_msgs.empty());
    }
    // At pulse phase 0 the ring is flat.
    EXPECT_EQ(sin_entry(0), 0);
}

TEST_F(Wave, AMemberShotOrAtShutdownBreaksUpWithItsSoundAndDebris) {
    // Hit points of exactly 0 already count as dead, and a shutdown breaks up even a member with a
    // point left.
    struct Case {
        int32_t hp;
        uint8_t flags, alt;
        uint8_t sound;
    } cases[] = {{0, 0, 0, 53}, {-5, 0, 1, 136}, {fix(1), FLAG_BOSS_SHUTDOWN, 0, 53}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hp);
        // Clears away the fragment of the case before, so exactly one is expected each time.
        pool_all_free(hm);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        leader(LEADER, GameObj{}.pixel_x(150).pixel_y(90));
        set_count(4);
        const uint32_t m = member(2, MEMBER, GameObj{}.hp(k.hp).frame(FRAME_B).pixel_x(40).pixel_y(50));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_SND_ALT, k.alt);
        const RowResult r = run_obj(MEMBER, m);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{k.sound});
        const std::vector<uint32_t> debris = live(0, 1, OBJ_STATE_FRAGMENT);
        ASSERT_EQ(debris.size(), 1u);
        EXPECT_EQ(obj(debris[0]).param(), 0x08080001u) << "a one-cell frame, kind 1";
        EXPECT_EQ(obj(debris[0]).parent(), m);
        EXPECT_EQ(obj(m).handler(), MEMBER_END);
        EXPECT_EQ(count(), 4) << "the end state counts the loss";
        // The sprite pointer has not moved, so the member is not drawn in the frame it breaks up.
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
    }
}

TEST_F(Wave, TheMembersSpawnIntoGroupsFiveAndSixAndTheirDebrisIntoGroupZero) {
    // Leader and member sit in groups 8 and 9 here, so they take no slot in the groups whose
    // filling is under test.
    const uint32_t l = obj_addr(8, 4), m = obj_addr(9, 2);
    const auto start = [&] {
        // Rebuilt on every call, because a run moves the object on from its entry state.
        put_obj(hm, 8, 4, GameObj{}.handler(OBJ_STATE_WAVE_MEMBER).parent(HEAD).param(PLAYER_RECS[0]));
        ASSERT_TRUE(run_obj(OBJ_STATE_WAVE_MEMBER, l).done());
    };
    EXPECT_EQ(landings(5, 2, MEMBER_START, start), landing_groups(5, 2));
    const auto lost = [&] {
        put_obj(hm, 9, 2, GameObj{}.handler(MEMBER).parent(l).hp(0).frame(FRAME_B));
        ASSERT_TRUE(run_obj(MEMBER, m).done());
    };
    EXPECT_EQ(landings(0, 1, OBJ_STATE_FRAGMENT, lost), landing_groups(0, 1));
}

TEST_F(Wave, AMemberCaughtByTheVortexCountsItsLossAndIsPulledIn) {
    // The count drops by one, and by one more if that leaves 0 or less: 3 gives 2, 1 goes through
    // 0 to -1, and 0 goes through -1 to -2. The extra step is what lets the last loss reach the
    // negative value the leader waits for.
    struct Case {
        int16_t before, after;
    } cases[] = {{3, 2}, {1, -1}, {0, -2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.before);
        leader(LEADER, GameObj{}.pixel_x(150).pixel_y(90));
        set_count(k.before);
        const uint32_t m = member(2, MEMBER, GameObj{}.hp(fix(1)).colour(6).base_colour(0x33).frame(FRAME_A)
                                              .pixel_x(100).pixel_y(50).anim_list(0).anim_timer(0));
        hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
        hm.put16(RAM_VORTEX_RADIUS, 40);
        const RowResult r = run_obj(MEMBER, m);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(count(), k.after);
        EXPECT_EQ(obj(m).colour(), 0x33) << "the flash put back to the base colour";
        // Either vortex state is accepted, as the test does not fix how far the first pull gets.
        EXPECT_TRUE(obj(m).handler() == COLL_STATE_VORTEX || obj(m).handler() == COLL_STATE_VORTEX_END) << hex(obj(m).handler());
        EXPECT_EQ(hm.ram8(m + 52), 0xFF) << "the pull's first step";
        // A captured member leaves before it joins the target list, so shots no longer find it.
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
    }
}

TEST_F(Wave, AMemberDeclinesWithAnAnimationThatNeverShowsAFrame) {
    // Replaces the fixture's list with one that opens on its -1 entry, so there is no frame to
    // find.
    put_anim_list(hm, ORBIT_WAVE_ROM_MEMBER_ANIM, {{-1, 0}});
    // The frame it holds from before could be drawn, so only the animation
    // can decline the frame.
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    leader(LEADER, GameObj{});
    const uint32_t m = member(2, MEMBER, GameObj{}.hp(fix(1)).frame(FRAME_A).anim_list(0).anim_timer(0));
    EXPECT_TRUE(declined_clean(run_obj(MEMBER, m)));
}

// Six members raise the count to 6; the losses take it to 5 ... 1 and the
// last one to -1, after which the leader frees itself.
TEST_F(Wave, TheLastOfSixLossesEndsTheLeader) {
    leader(OBJ_STATE_WAVE_MEMBER, GameObj{});
    ASSERT_TRUE(run_obj(OBJ_STATE_WAVE_MEMBER, L).done());
    const std::vector<uint32_t> members = live(5, 2, MEMBER_START);
    ASSERT_EQ(members.size(), 6u);
    // All six must start before the first loss; a loss taken from a count of 1 would end the
    // leader too soon.
    for (uint32_t m : members) ASSERT_TRUE(run_obj(MEMBER_START, m).done());
    EXPECT_EQ(count(), 6);
    std::vector<int16_t> counts;
    for (uint32_t m : members) {
        // The leader runs before each loss, at counts 6 down to 1, and has to survive every time.
        ASSERT_TRUE(run_obj(LEADER, L).done());
        ASSERT_FALSE(obj_is_free(hm, 0, 4));
        ASSERT_TRUE(run_obj(MEMBER_END, m).done());
        EXPECT_TRUE(obj_is_free(hm, obj(m).group(), obj(m).slot()));
        counts.push_back(count());
    }
    // The sequence skips 0: the last loss takes 1 straight to -1, since at 0 the leader would go
    // on for ever.
    EXPECT_EQ(counts, (std::vector<int16_t>{5, 4, 3, 2, 1, -1}));
    // The leader frees itself only in its own next run, not in the member's end state.
    ASSERT_TRUE(run_obj(LEADER, L).done());
    EXPECT_TRUE(obj_is_free(hm, 0, 4));
}

}  // namespace
