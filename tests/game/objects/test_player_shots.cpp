// Player shots through their rows: the seven starts and their allowance
// tests, the flight with its list entry, attack halving and unfolding, the
// bursts into sparks, and the spark's drift.
#include "game/core/sounds.h"
#include "game/objects/player_shot.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/rng.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/obj_lifecycle.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t LAUNCH = 0x1D7000;  // s8 dx -4, s8 dy 6, vx 3.0, vy -0.5
constexpr uint32_t FRAMES = 0x1D8000;  // frame of member i at +0x40 i
// Byte offset, within the player record, of a signed 16-bit count of shots the ship may still
// start. A start takes one unit; leaving the screen or bursting gives it back.
constexpr uint32_t ALLOWANCE = 90;

// Expected outcome of one start row. hp and attack are compared whole with the object's 32-bit
// fields, so 100 << 16 means 100 hit points above a 16-bit fraction. kind lands in the object's
// player_index byte and later decides whether terrain stops the shot.
struct Member {
    uint32_t row;
    uint32_t sort;
    uint8_t kind;
    int32_t hp;
    int32_t attack;
    bool unfolds;
    bool refuse_before;
};
constexpr Member MEMBERS[] = {
    {0x0C9978, 0x0C999E, 0, 0x10000, 0x10000, false, true},
    {0x0C99B8, 0x0C99DE, 1, 100 << 16, 0x9800, false, false},
    {0x0C99F8, 0x0C9A1E, 1, 100 << 16, 0x9400, false, false},
    {0x0C9A38, 0x0C9A5E, 1, 100 << 16, 0x9000, false, false},
    {0x0C9A78, 0x0C9A9E, 2, 10000 << 16, 0xC800, false, false},
    {0x0C9AB8, 0x0C9AE4, 2, 10000 << 16, 0xB800, true, false},
    {0x0C9B3E, 0x0C9B6A, 2, 10000 << 16, 0xB800, true, false},
};

// Sort record of member i: y offset and box values that name the member.
constexpr int16_t sort_dy(uint32_t i) { return int16_t(16 * i - 20); }
// All four box values fit a signed byte for the seven members: left runs from -1 to -7, top from 2
// to 8, right from 12 to 18, bottom from 20 to 26. No two members share a left, top, right or
// bottom, so a start that reads the wrong sort record fails.
constexpr int8_t sort_left(uint32_t i) { return int8_t(-1 - int(i)); }
constexpr int8_t sort_top(uint32_t i) { return int8_t(2 + i); }
constexpr int8_t sort_right(uint32_t i) { return int8_t(12 + i); }
constexpr int8_t sort_bottom(uint32_t i) { return int8_t(20 + i); }
constexpr uint32_t member_frame(uint32_t i) { return FRAMES + 0x40 * i; }

// Fixture with one shot in group 7, slot 9, and player 0 as its ship. The constructor lays out ROM
// data for all seven members, so a test can run a start row, or skip it with put_flying, and still
// find a matching sort record, box and animation.
class PlayerShots : public EffectTest {
protected:
    const uint32_t shot = obj_addr(7, 9);
    const uint32_t ship = PLAYER_RECS[0];

    PlayerShots() {
        rom_geometry(hm);
        for (uint32_t i = 0; i < std::size(MEMBERS); i++) {
            const uint32_t s = MEMBERS[i].sort;
            hm.poke_rom16(s, uint16_t(sort_dy(i)));
            // The bytes follow the y offset word in the order left, top, right, bottom. That makes
            // the record six bytes long, with the animation list right behind it at s + 6, where a
            // started shot's script must point.
            hm.poke_rom_bytes(s + 2, {uint8_t(sort_left(i)), uint8_t(sort_top(i)), uint8_t(sort_right(i)),
                                      uint8_t(sort_bottom(i))});
            // The unfolding members show a frame three cells tall.
            if (MEMBERS[i].unfolds) put_grid_frame(hm, member_frame(i), 3, 1, uint16_t(0x0C00 + 0x10 * i));
            else put_tile_frame(hm, member_frame(i), uint16_t(0x0C00 + 0x10 * i));
            // One frame held for three ticks, then the -1 entry that sends the list round again:
            // the shot in the leaving test flies twelve frames on it.
            put_anim_list(hm, s + 6, {{3, member_frame(i)}, {-1, 0}});
        }
        // Big-endian bytes: 0xFC is -4, 0x06 is 6, then come two 8.8 velocities. The start widens
        // these to 16.16, so 0x0300 becomes 0x30000 and 0xFF80 becomes -0x8000.
        hm.poke_rom_bytes(LAUNCH, {0xFC, 0x06, 0x03, 0x00, 0xFF, 0x80});
        limits(-16, 320);
        put_sound_commands(hm, {SOUND_DEFLECT});
        put_coll_list(hm, COLL_SHOTS, {});
        put_ship(5, 0);
    }
    // Signed horizontal limits, tested against the shot's pixel x after its move. Both ends still
    // count as inside.
    void limits(int16_t lo, int16_t hi) {
        hm.poke_rom16(0x0CC112, uint16_t(lo));
        hm.poke_rom16(0x0CC114, uint16_t(hi));
    }
    // Puts the ship at (100.5, 80.25), with fractions so that a start can be seen to carry them
    // over. Bit 0 of flags makes a start refuse even when allowance is left.
    void put_ship(int16_t allowance, uint8_t flags) {
        PlayerRec p;
        p.x(0x00648000).y(0x00504000).player_flags(flags);
        p.put<int16_t>(ALLOWANCE, allowance);
        put_player(hm, 0, p);
    }
    int16_t allowance() const { return int16_t(hm.ram16(ship + ALLOWANCE)); }
    GameObj rec() const { return GameObj::at(hm, shot); }

    // A flying shot of member i at pixel (x, y) with velocity (3.0, -0.5).
    void put_flying(uint32_t i, int16_t x, int16_t y) {
        // Builds the state a start would leave behind without running one, so no unit has been
        // taken from the allowance. A test that sets 5 and then sees this shot go therefore
        // expects 6.
        GameObj o;
        // Casting through uint16_t and uint32_t places a negative pixel in the upper word without
        // shifting a signed value: -20 becomes 0xFFEC0000.
        o.handler(OBJ_STATE_PLAYER_SHOT).parent(ship).param(LAUNCH).x(int32_t(uint32_t(uint16_t(x)) << 16))
            .y(int32_t(uint32_t(uint16_t(y)) << 16)).player_index(MEMBERS[i].kind).hit_by(0).flip(0).colour(0)
            .zoom_y(0).zoom_x(0).anim_list(0).anim_timer(0)
            .hp(MEMBERS[i].hp).attack(MEMBERS[i].attack).box_left(sort_left(i)).box_right(sort_right(i))
            .box_top(sort_top(i)).box_bottom(sort_bottom(i)).script(MEMBERS[i].sort + 6);
        // While the shot flies, +72 and +76 hold its 16.16 velocities in x and y. The spark reuses
        // these bytes: +76 turns into its "not carried" flag.
        o.put<int32_t>(72, 0x30000);
        o.put<int32_t>(76, -0x8000);
        put_obj(hm, 7, 9, o);
    }
    // One bit stands for a cell of 8 by 8 pixels, 640 cells to a row, highest bit first. Pixel
    // (114, 113) is cell (14, 14), index 14 * 640 + 14 = 8974, so byte 1121 gets 0x80 >> 6 = 0x02.
    // The whole byte is replaced, so a neighbouring cell set earlier in the same byte is lost.
    void set_terrain(uint16_t px, uint16_t py) {
        const uint32_t index = (py >> 3) * 640 + (px >> 3);
        hm.put8(COLL_TERRAIN_BITS + index / 8, uint8_t(0x80 >> (index % 8)));
    }
};

TEST_F(PlayerShots, EachStartSetsUpItsSortAtTheShipAndTakesOneShot) {
    for (uint32_t i = 0; i < std::size(MEMBERS); i++) {
        const Member& k = MEMBERS[i];
        SCOPED_TRACE(hex(k.row));
        put_ship(5, 0);
        // The object begins full of leftovers, so a field the start fails to clear shows up as a
        // wrong value rather than a lucky zero.
        put_obj(hm, 7, 9, GameObj().handler(k.row).parent(ship).param(LAUNCH).flip(7).colour(8).zoom_y(9)
                              .zoom_x(10).coll_flags(0x11).hit_by(0x12).anim_list(0x13141516).hp(-5));
        hm.put32(shot + 84, 0xDEADBEEF);
        hm.put16(shot + 64, 0x6566);  // beside the frame counter, not the shot's
        const RowResult r = run_obj(k.row, shot);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}, {ship + ALLOWANCE, ship + ALLOWANCE + 1}}));
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), OBJ_STATE_PLAYER_SHOT);
        EXPECT_EQ(allowance(), 4);
        EXPECT_EQ(o.player_index(), k.kind);
        EXPECT_EQ(o.hp(), k.hp);
        EXPECT_EQ(o.attack(), k.attack);
        // +80 keeps a second copy of the starting attack beside the one that contacts halve.
        EXPECT_EQ(o.get<int32_t>(80), k.attack);
        EXPECT_EQ(o.get<uint32_t>(84), 0u);
        // Ship (100.5, 80.25), nose 15 down, the sort's offset and the launch record's (-4, 6).
        EXPECT_EQ(o.x(), int32_t(0x00608000));
        // Member 0 lands at 80 + 15 - 20 + 6 = 81, member 6 at 80 + 15 + 76 + 6 = 177.
        EXPECT_EQ(o.pixel_y(), 80 + 15 + sort_dy(i) + 6);
        // Only whole pixels are added to y, so the ship's quarter-pixel fraction survives.
        EXPECT_EQ(o.rel_y(), 0x4000);
        EXPECT_EQ(o.box_left(), sort_left(i));
        EXPECT_EQ(o.box_top(), sort_top(i));
        EXPECT_EQ(o.box_right(), sort_right(i));
        EXPECT_EQ(o.box_bottom(), sort_bottom(i));
        EXPECT_EQ(o.script(), k.sort + 6);
        EXPECT_EQ(o.get<int32_t>(72), 0x30000);
        EXPECT_EQ(o.get<int32_t>(76), -0x8000);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.coll_flags(), 0);
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.anim_list(), 0x00001516u);  // the offset word cleared, +60 kept
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(hm.ram16(shot + 64), 0x6566);
        // 128 is the full squeeze that the flight later takes down by 32 a frame; the other
        // members start unzoomed.
        EXPECT_EQ(o.zoom_y(), k.unfolds ? 128 : 0);
        EXPECT_EQ(o.zoom_x(), 0);
    }
}

TEST_F(PlayerShots, AllowanceTestsRefuseZeroAndGiveTheShotBack) {
    struct Case {
        uint32_t member;
        int16_t allowance;
        uint8_t ship_flags;
        bool started;
        int16_t left;
    };
    // Member 0 is tested before the decrement, so zero and below are refused and the count is
    // never touched. The others decrement first and refuse a negative result: 1 becomes 0 and
    // passes, while 0 becomes -1, is refused and goes back to 0. The last two cases have allowance
    // left but are refused by the ship's flag bit.
    const Case cases[] = {
        {0, 1, 0, true, 0},          {0, 0, 0, false, 0},         {0, -1, 0, false, -1},
        {0, -32768, 0, false, -32768},
        {1, 1, 0, true, 0},          {1, 0, 0, false, 0},         {6, -1, 0, false, -1},
        // Tested after the decrement, -32768 wraps to 32767 and passes.
        {4, -32768, 0, true, 32767},
        {0, 5, 1, false, 5},         {5, 5, 1, false, 5},
    };
    for (const Case& k : cases) {
        const Member& m = MEMBERS[k.member];
        SCOPED_TRACE(hex(m.row) + " " + std::to_string(k.allowance));
        put_ship(k.allowance, k.ship_flags);
        // x carries a marker value, so a refused start that had already placed the shot would be
        // noticed.
        put_obj(hm, 7, 9, GameObj().handler(m.row).parent(ship).param(LAUNCH).x(0x12345678));
        const RowResult r = run_obj(m.row, shot);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 7, 9), !k.started);
        EXPECT_EQ(allowance(), k.left);
        if (!k.started) {
            // Kind and values are in before the test; nothing of the flight is.
            EXPECT_EQ(rec().player_index(), m.kind);
            // The script still points at the start of the sort record. A start that goes through
            // moves it on by six, past the offset and box, to the animation list.
            EXPECT_EQ(rec().script(), m.sort);
            EXPECT_EQ(rec().handler(), m.row);
            EXPECT_EQ(rec().x(), 0x12345678);
        }
    }
}

TEST_F(PlayerShots, FlightMovesListsUpToX309AnimatesAndDraws) {
    struct Case {
        int16_t x_before;  // the shot moves 3 to the right
        bool listed;
        bool freed;        // outside the limits -16 and 320
    };
    // The tests look at x after the move: 306 becomes 309 and is listed, 307 becomes 310 and is
    // not. At the edges -19 gives -16 and 317 gives 320, both kept, while -20 gives -17 and 318
    // gives 321, both freed.
    const Case cases[] = {
        {306, true, false},  {307, false, false}, {-20, true, true},   {-19, true, false},
        {317, false, false}, {318, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x_before);
        put_ship(5, 0);
        put_flying(1, k.x_before, 100);
        put_coll_list(hm, COLL_SHOTS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run_obj(OBJ_STATE_PLAYER_SHOT, shot);
        ASSERT_TRUE(r.done());
        // The allowance and group 7's word of free bits are among the permitted ranges because two
        // of the cases release the shot.
        EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}, {COLL_SHOT_END, COLL_SHOT_END + 3},
                                    {COLL_SHOT_LIST, COLL_SHOT_LIST + 3}, {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3},
                                    {SPRITE_FIRST, SPRITE_FIRST + 15}, {ship + ALLOWANCE, ship + ALLOWANCE + 1},
                                    {tq_test::OBJ_FREE_BITS + 4 * 7, tq_test::OBJ_FREE_BITS + 4 * 7 + 3}}));
        const GameObj o = rec();
        EXPECT_EQ(o.x(), int32_t(uint32_t(uint16_t(k.x_before + 3)) << 16));
        EXPECT_EQ(o.y(), (100 << 16) - 0x8000);
        // The case that ends at -17 is listed and freed in the same frame, so leaving the limits
        // does not cancel the collision entry.
        EXPECT_EQ(coll_list(hm, COLL_SHOTS), k.listed ? std::vector<uint32_t>{shot} : std::vector<uint32_t>{});
        EXPECT_EQ(o.frame(), member_frame(1));
        EXPECT_EQ(o.anim_timer(), 1);
        // The tile is expected in the freed cases too: a shot is still drawn in the frame in which
        // it leaves.
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0C10});
        EXPECT_EQ(o.handler(), OBJ_STATE_PLAYER_SHOT);
        EXPECT_EQ(obj_is_free(hm, 7, 9), k.freed);
        EXPECT_EQ(allowance(), k.freed ? 6 : 5);
    }
}

TEST_F(PlayerShots, LeavingTheScreenFreesTheShotAndGivesItsUnitBack) {
    // A right limit of 130 instead of 320 keeps the flight short enough to count frame by frame.
    limits(-16, 130);
    put_ship(5, 0);
    put_obj(hm, 7, 9, GameObj().handler(MEMBERS[4].row).parent(ship).param(LAUNCH));
    // Each flight frame at x 309 or less adds the shot to the collision list, so the list is
    // emptied before every call to keep entries from piling up.
    const RowCaller call = [&](uint32_t addr, const native_regs_t& regs) {
        put_coll_list(hm, COLL_SHOTS, {});
        return call_row(addr, StackCall{}, regs);
    };
    const Lifecycle life = run_obj_lifecycle(hm, call, shot, 40);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    // Start at pixel x 96, 3 a frame: 129 is the last x inside, 132 the first outside.
    ASSERT_EQ(life.frames.size(), 1u + 12u);
    for (size_t f = 1; f < life.frames.size(); f++) EXPECT_EQ(life.frames[f].state, OBJ_STATE_PLAYER_SHOT);
    EXPECT_EQ(life.frames[11].after.pixel_x(), 129);
    EXPECT_EQ(life.frames[12].after.pixel_x(), 132);
    EXPECT_EQ(life.frames[11].after.handler(), OBJ_STATE_PLAYER_SHOT);
    // The start took the count from 5 to 4 and the exit restored it, so a whole life costs
    // nothing.
    EXPECT_EQ(allowance(), 5);
}

TEST_F(PlayerShots, EveryContactHalvesTheAttackKeepingTheLargerHalf) {
    // The partner sits in group 6 because a contact with group 3 or 4 would make the row decline
    // instead of halving.
    const uint32_t target = put_obj(hm, 6, 1, GameObj());
    put_flying(5, 100, 100);
    hm.put8(shot + 30, 0);
    const int32_t expect[] = {0x5C00, 0x2E00, 0x1700, 0x0B80};
    for (int32_t want : expect) {
        // A contact is a nonzero byte at +53 with the partner's address at +54. The flight clears
        // the byte when it has dealt with it, so it must be set again for each round.
        hm.put8(shot + 53, 1);
        hm.put32(shot + 54, target);
        ASSERT_TRUE(run_obj(OBJ_STATE_PLAYER_SHOT, shot).done());
        EXPECT_EQ(rec().attack(), want);
        EXPECT_EQ(rec().hit_by(), 0);
        // +84 records whether this frame had a contact: 1 here, and back to 0 in the run without
        // one below, where the attack also stays put.
        EXPECT_EQ(hm.ram8(shot + 84), 1);
    }
    ASSERT_TRUE(run_obj(OBJ_STATE_PLAYER_SHOT, shot).done());
    EXPECT_EQ(rec().attack(), 0x0B80);
    EXPECT_EQ(hm.ram8(shot + 84), 0);
    // An odd attack keeps the rounded-up half; a negative one moves toward zero.
    for (const auto& [from, to] : {std::pair{3, 2}, std::pair{-3, -1}}) {
        // Both results equal the attack minus its arithmetic shift right by one: 3 - 1 = 2, and -3
        // - (-2) = -1. A plain shift would give 1 and -2.
        put_flying(0, 100, 100);
        hm.put32(shot + 40, uint32_t(from));
        hm.put8(shot + 53, 1);
        hm.put32(shot + 54, target);
        ASSERT_TRUE(run_obj(OBJ_STATE_PLAYER_SHOT, shot).done());
        EXPECT_EQ(rec().attack(), to) << from;
    }
}

TEST_F(PlayerShots, ATouchedBossPartLeavesTheFrameToTheGame) {
    struct Case {
        uint32_t group;
        uint8_t hit_by;
        bool declines;
    };
    // Only partners in groups 3 and 4 cause a decline, and only when the contact byte is set.
    // Groups 2 and 5 stand on either side to pin the range.
    for (const Case& k : {Case{3, 1, true}, Case{4, 1, true}, Case{4, 0, false}, Case{5, 1, false}, Case{2, 1, false}}) {
        const uint32_t partner = put_obj(hm, k.group, 0, GameObj());
        put_flying(2, 100, 100);
        hm.put8(shot + 53, k.hit_by);
        hm.put32(shot + 54, partner);
        hm.put32(shot + 36, 0);  // killed as well: the decline comes first
        const RowResult r = run_obj(OBJ_STATE_PLAYER_SHOT, shot);
        if (k.declines) EXPECT_TRUE(declined_clean(r)) << k.group;
        else EXPECT_TRUE(r.done()) << k.group << " " << int(k.hit_by);
    }
}

TEST_F(PlayerShots, ADeadShotBurstsBackwardsWithASoundOffHardTargetsElseForwards) {
    // The seed is picked so that the second draw has bit 1 set, which makes the expected flip 2
    // rather than a zero that an unwritten field could also show.
    const uint32_t seed = seed_where(2, [](const std::vector<uint32_t>& d) { return (d[1] & 2) != 0; });
    const std::vector<uint32_t> d = draws(seed, 2);
    struct Case {
        uint8_t partner_flags;
        bool backward;
        uint8_t alt = 0;  // the alternative sound set raises the burst's sound
    };
    put_sound_commands(hm, {SOUND_DEFLECT + SOUND_ALT_SHIFT});
    // 0xFD sets every bit except bit 1 and still gives a forward burst, so none of the other flags
    // may turn the spark round.
    for (const Case& k : {Case{COLL_NO_DAMAGE_TAKEN, true}, Case{0xFD, false}, Case{COLL_NO_DAMAGE_TAKEN, true, 1}}) {
        SCOPED_TRACE(std::to_string(k.partner_flags) + " alt " + std::to_string(k.alt));
        hm.put8(RAM_SND_ALT, k.alt);
        const uint32_t target = put_obj(hm, 6, 1, GameObj().coll_flags(k.partner_flags));
        put_ship(2, 0);
        put_flying(4, 100, 100);
        // A box whose top and bottom sum to a negative: the centre takes it as unsigned.
        hm.put16(shot + 48, uint16_t(-10));
        hm.put16(shot + 50, 4);
        // Distinct fractions in x and y show that the spark's centre keeps the shot's full 16.16
        // position.
        hm.put32(shot + 20, 0x00641234);
        hm.put32(shot + 24, 0x00645678);
        hm.put32(shot + 36, 0);
        hm.put32(shot + 54, target);
        hm.put16(shot + 62, 7);
        hm.put16(shot + 64, 0x6566);  // between the frame counter and the speed, not the spark's
        hm.put8(shot + 76, 0x12);       // the spark's "not carried" byte, set by the burst
        hm.put32(RAM_RNG_SEED, seed);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run_obj(OBJ_STATE_PLAYER_SHOT, shot);
        ASSERT_TRUE(r.done());
        // Only the backward burst sounds. With the alternative set raised, the command becomes 15
        // + 83 = 98.
        EXPECT_EQ(played(r), k.backward ? std::vector<uint8_t>{uint8_t(15 + (k.alt ? 83 : 0))} : std::vector<uint8_t>{});
        const GameObj o = rec();
        EXPECT_EQ(o.handler(), OBJ_STATE_SHOT_SPARK);
        EXPECT_EQ(allowance(), 3);
        // A burst takes exactly two draws, the angle and then the flip. One more or fewer would
        // shift the results of everything that draws afterwards.
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(seed)));
        // The spark's centre x is the shot's x plus the box's right edge, here 16 pixels:
        // 0x00741234. It is kept in the field that held the flight's animation list.
        EXPECT_EQ(o.script(), 0x00641234u + uint32_t(sort_right(4)) * 0x10000);
        // -10 + 4 is -6, or 0xFFFA as an unsigned word, and half of that is 0x7FFD. The terrain
        // test halves the same sum signed, so the two must not share one helper unchanged.
        EXPECT_EQ(o.behaviour(), 0x00645678u + 0x7FFDu * 0x10000);
        // Backward angles run from 96 to 159 around 128, half of a 256-step turn. Forward angles
        // run from -8 to 7 around 0, the negative ones wrapping to 248 and up.
        EXPECT_EQ(o.angle(), k.backward ? (d[0] & 0x3F) + 96 : uint8_t((d[0] & 0x0F) - 8));
        EXPECT_EQ(o.speed(), k.backward ? 26 : 40);
        // The field that held the partner's address now holds the spark's animation list, so the
        // partner's flags have to be read before it is overwritten.
        EXPECT_EQ(o.hit_partner(), k.backward ? ROM_SPARK_BACKWARD : ROM_SPARK_FORWARD);
        EXPECT_EQ(o.flip(), 2);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(hm.ram8(shot + 76), 0xFF);
        EXPECT_EQ(o.zoom_y(), 0);
        EXPECT_EQ(o.zoom_x(), 0);
        EXPECT_EQ(o.anim_list(), 0u);
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(hm.ram16(shot + 64), 0x6566);
        EXPECT_TRUE(coll_list(hm, COLL_SHOTS).empty());
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);  // nothing drawn
    }
}

// Hit points are taken signed and whole: a fraction with the integer word 0
// flies on, 0 and anything with the top bit set bursts.
TEST_F(PlayerShots, TheShotEndsOnHitPointsOfZeroOrBelowTakenSigned) {
    struct Case {
        uint32_t hp;
        bool bursts;
    };
    for (const Case& k : {Case{0x00000001, false}, Case{0x00008000, false}, Case{0x7FFFFFFF, false}, Case{0, true},
                          Case{0xFFFF8000, true}, Case{0x80000000, true}}) {
        SCOPED_TRACE(hex(k.hp));
        const uint32_t target = put_obj(hm, 6, 1, GameObj().coll_flags(0));
        put_ship(2, 0);
        put_flying(2, 100, 100);
        hm.put32(shot + 36, k.hp);
        // The burst reads the partner's flags to choose its direction, so a dead shot needs a real
        // object at this address.
        hm.put32(shot + 54, target);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(run_obj(OBJ_STATE_PLAYER_SHOT, shot).done());
        EXPECT_EQ(rec().handler(), k.bursts ? OBJ_STATE_SHOT_SPARK : OBJ_STATE_PLAYER_SHOT);
        EXPECT_EQ(allowance(), k.bursts ? 3 : 2);
    }
}

// The spark's drift from the first draw (six bits backwards, four forwards,
// the bits above them ignored) and its flip from bit 17 of the second.
TEST_F(PlayerShots, TheBurstsDriftAndFlipComeFromTheirDraws) {
    struct Case {
        uint8_t partner_flags;
        uint32_t first;  // the draw's bits 16-31 of the stepped seed
        uint16_t angle;
    };
    // Backwards, 0x003F gives 63 + 96 = 159, and 0xFFC0 masks to 0 and gives 96. Forwards, 0x001F
    // masks to 15 and gives 7, and 0xFFF0 masks to 0 and gives -8, stored as 248.
    const Case cases[] = {
        {COLL_NO_DAMAGE_TAKEN, 0x003F, 159}, {COLL_NO_DAMAGE_TAKEN, 0xFFC0, 96}, {COLL_NO_DAMAGE_TAKEN, 0x0020, 128},
        {0, 0x001F, 7}, {0, 0xFFF0, 248}, {0, 0x0018, 0},
    };
    for (const Case& k : cases) {
        for (const uint32_t flip_bit : {0u, 1u}) {
            SCOPED_TRACE(hex(k.first) + " flip " + std::to_string(flip_bit));
            const uint32_t target = put_obj(hm, 6, 1, GameObj().coll_flags(k.partner_flags));
            put_ship(2, 0);
            put_flying(4, 100, 100);
            hm.put32(shot + 36, 0);
            hm.put32(shot + 54, target);
            // The second seed's bit 17 decides the flip; the first is found from it.
            const uint32_t draw1 = seed_main_for(
                [&](uint32_t s1) { return (s1 >> 16) << 1 | ((step_main(s1) >> 17) & 1); }, k.first << 1 | flip_bit);
            // draw1 is the seed before the burst, and its first step yields the s1 that the lambda
            // inspects. The lambda packs the first draw and the flip bit into one number: 0x003F
            // with flip 1 is searched for as 0x7F.
            hm.put32(RAM_RNG_SEED, draw1);
            ASSERT_TRUE(run_obj(OBJ_STATE_PLAYER_SHOT, shot).done());
            EXPECT_EQ(rec().angle(), k.angle);
            EXPECT_EQ(rec().flip(), 2 * flip_bit);
        }
    }
}

TEST_F(PlayerShots, TerrainAtTheNoseBurstsKindsZeroAndOneSilentlyBackwards) {
    // The nose: pixel x + box right, pixel y + (top + bottom) halved, rounding down.
    struct Case {
        uint32_t member;
        uint8_t kind;
        int16_t top, bottom;
        bool bursts;
    };
    // The outcome follows bit 1 of the kind: 2 and 3 have it and fly through terrain, 0, 1 and 4
    // lack it and burst. Kinds 3 and 4 belong to no member and are poked in to tell this from a
    // plain comparison.
    const Case cases[] = {
        {0, 0, sort_top(0), sort_bottom(0), true},
        {2, 1, sort_top(2), sort_bottom(2), true},
        {4, 2, sort_top(4), sort_bottom(4), false},
        // Kind 3 is spared as well; kind 4 is not.
        {2, 3, sort_top(2), sort_bottom(2), false},
        {2, 4, sort_top(2), sort_bottom(2), true},
        // A box reaching above the shot: -9 halves to -5, the nose in the cell row above 96.
        {2, 1, -11, 2, true},
    };
    for (const Case& k : cases) {
        const uint32_t member = k.member;
        SCOPED_TRACE(std::to_string(member) + " kind " + std::to_string(k.kind) + " top " + std::to_string(k.top));
        // Clears 64 cell rows of 80 bytes each, so that a bit set for an earlier case cannot burst
        // the shot in a later one.
        for (uint32_t a = COLL_TERRAIN_BITS; a < COLL_TERRAIN_BITS + 80 * 64; a++) hm.put8(a, 0);
        // The shift rounds down where division would round toward zero. For -11 and 2 it gives -5,
        // so the nose is at y 95 in cell row 11; -4 would give y 96 in row 12 and miss the bit.
        const int half = (k.top + k.bottom) >> 1;
        set_terrain(uint16_t(100 + sort_right(member)), uint16_t(100 + half));
        put_ship(2, 0);
        put_flying(member, 100, 100);
        hm.put8(shot + 34, k.kind);
        hm.put16(shot + 48, uint16_t(k.top));
        hm.put16(shot + 50, uint16_t(k.bottom));
        const RowResult r = run_obj(OBJ_STATE_PLAYER_SHOT, shot);
        ASSERT_TRUE(r.done());
        // A terrain burst uses the backward speed and list but makes no sound, unlike one off a
        // hard target.
        EXPECT_TRUE(played(r).empty());
        if (!k.bursts) {
            EXPECT_EQ(rec().handler(), OBJ_STATE_PLAYER_SHOT);
            EXPECT_EQ(rec().pixel_x(), 103);
            EXPECT_EQ(allowance(), 2);
        } else {
            EXPECT_EQ(rec().handler(), OBJ_STATE_SHOT_SPARK);
            EXPECT_EQ(rec().speed(), 26);
            EXPECT_EQ(rec().hit_partner(), ROM_SPARK_BACKWARD);
            // The shot has not moved from 100, so terrain is tested before the frame's step is
            // applied; a spared shot is at 103.
            EXPECT_EQ(rec().pixel_x(), 100);
            EXPECT_EQ(allowance(), 3);
        }
    }
}

TEST_F(PlayerShots, AZoomedStartUnfoldsOverFourFrames) {
    // A launch record of zeros removes the offsets and the velocity, so any change in y below
    // comes from the unfolding alone.
    hm.poke_rom_bytes(LAUNCH, {0, 0, 0, 0, 0, 0});
    put_ship(5, 0);
    put_obj(hm, 7, 9, GameObj().handler(MEMBERS[6].row).parent(ship).param(LAUNCH));
    ASSERT_TRUE(run_obj(MEMBERS[6].row, shot).done());
    const int16_t y0 = rec().pixel_y();
    const int16_t bottom0 = rec().box_bottom();
    // The frame is three cells tall: its first word is 3.
    const uint8_t zoom[] = {96, 64, 32, 0, 0};
    // Each step takes 32 off the zoom, raises y by the frame's cell count and lowers the box
    // bottom by twice that. Four steps bring 128 to 0, with y up 12 and the bottom down 24; the
    // fifth frame changes nothing.
    for (int f = 0; f < 5; f++) {
        ASSERT_TRUE(run_obj(OBJ_STATE_PLAYER_SHOT, shot).done());
        const int n = std::min(f + 1, 4);
        EXPECT_EQ(rec().zoom_y(), zoom[f]) << f;
        EXPECT_EQ(rec().pixel_y(), y0 - 3 * n) << f;
        EXPECT_EQ(rec().box_bottom(), bottom0 + 6 * n) << f;
    }
    // A zoom below the step ends at once.
    hm.put8(shot + 30, 31);
    ASSERT_TRUE(run_obj(OBJ_STATE_PLAYER_SHOT, shot).done());
    EXPECT_EQ(rec().zoom_y(), 0);
    // The shortened step still moves y by the full 3 pixels: 12 from the four steps before and 3
    // more make 15.
    EXPECT_EQ(rec().pixel_y(), y0 - 15);
}

TEST_F(PlayerShots, DeclinesOfTheAnimationAndTheDrawLeaveNothing) {
    // A list of no positive step, and a grid frame that counts as 65536 rows.
    const uint32_t bad_list = 0x1D9000, bad_frame = 0x1D9100;
    put_anim_list(hm, bad_list, {{-1, 0}});
    hm.poke_rom32(bad_frame, 0x00000001);
    put_anim_list(hm, bad_list + 0x10, {{5, bad_frame}, {-1, 0}});
    for (const uint32_t list : {bad_list, bad_list + 0x10}) {
        put_flying(1, 100, 100);
        // Swaps the sort record's own animation list for a bad one. The first fails while the
        // animation is stepped, the second has a valid entry and fails only when its frame is
        // drawn, by which time the shot has been worked on.
        hm.put32(shot + 68, list);
        EXPECT_TRUE(declined_clean(run_obj(OBJ_STATE_PLAYER_SHOT, shot))) << hex(list);
    }
}

// ---- sparks -----------------------------------------------------------------------------

class ShotSparks : public PlayerShots {
protected:
    static constexpr uint32_t LIST = 0x1DA000, SPARK_FRAMES = 0x1DA100;
    // 16.16 scroll speeds of 1.1875 in x and -0.6875 in y. Opposite signs and uneven fractions
    // expose a swapped axis or a wrong sign.
    static constexpr uint32_t SCROLL_X = 0x00013000, SCROLL_Y = 0xFFFF5000;

    ShotSparks() {
        hm.put32(RAM_SCROLL_VEL, SCROLL_X);
        hm.put32(RAM_SCROLL_VEL + 4, SCROLL_Y);
        // The two frames have different shapes, so the offset from centre to corner changes when
        // the animation moves from one to the other.
        put_grid_frame(hm, SPARK_FRAMES, 1, 2, 0x0E00);        // centred 8 up, 16 left
        put_grid_frame(hm, SPARK_FRAMES + 0x20, 2, 1, 0x0E10);  // 16 up, 8 left
        put_anim_list(hm, LIST, {{2, SPARK_FRAMES}, {2, SPARK_FRAMES + 0x20}, {0, 0}});
    }
    // The spark keeps its centre in script (x) and behaviour (y), here (100, 80), apart from the x
    // and y it is drawn at. A zero in fixed lets the scroll carry it; 0xFF keeps it out of the
    // scroll.
    void put_spark(uint8_t direction, uint8_t fixed) {
        put_obj(hm, 7, 9, GameObj().handler(OBJ_STATE_SHOT_SPARK).angle(direction).speed(40).hit_partner(LIST)
                              .script(0x00640000).behaviour(0x00500000).anim_list(0).anim_timer(0).flip(0).colour(0)
                              .zoom_y(0).zoom_x(0));
        hm.put8(shot + 76, fixed);
    }
};

TEST_F(ShotSparks, DriftSlowsByAQuarterAndEndsWithItsList) {
    for (const uint8_t fixed : {uint8_t(0xFF), uint8_t(0)}) {
        SCOPED_TRACE(int(fixed));
        const uint8_t dir = 101;
        put_spark(dir, fixed);
        int32_t cx = 0x00640000, cy = 0x00500000;
        // Each frame takes off a quarter, itself rounded down: 40 - 10 = 30, 30 - 7 = 23, 23 - 5 =
        // 18, 18 - 4 = 14.
        const int16_t speeds[] = {40, 30, 23, 18};
        const std::array<std::pair<int, int>, 4> centring = {{{16, 8}, {16, 8}, {8, 16}, {8, 16}}};
        for (int f = 0; f < 4; f++) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const RowResult r = run_obj(OBJ_STATE_SHOT_SPARK, shot);
            ASSERT_TRUE(r.done());
            // A carried spark has the scroll velocity subtracted from its centre, so it stays with
            // the background.
            if (!fixed) {
                cx -= int32_t(SCROLL_X);
                cy -= int32_t(SCROLL_Y);
            }
            // The move uses the speed from before this frame's slowing. Adding 64, a quarter of
            // the 256-step turn, to the direction makes the sine table serve as the cosine for x.
            cx += speeds[f] * sin_entry(dir + 64);
            cy += speeds[f] * sin_entry(dir);
            const GameObj o = rec();
            EXPECT_EQ(o.handler(), OBJ_STATE_SHOT_SPARK);
            EXPECT_EQ(o.speed(), f < 3 ? speeds[f + 1] : 14) << f;
            EXPECT_EQ(o.script(), uint32_t(cx)) << f;
            EXPECT_EQ(o.behaviour(), uint32_t(cy)) << f;
            // The corner is worked out afresh from the centre each frame. Feeding the centred
            // position back into the drift would pull the spark up and left by half a frame every
            // time.
            EXPECT_EQ(o.x(), int32_t(uint32_t(cx) - (uint32_t(centring[f].first) << 16))) << f;
            EXPECT_EQ(o.y(), int32_t(uint32_t(cy) - (uint32_t(centring[f].second) << 16))) << f;
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 2u) << f;
            EXPECT_TRUE(writes_only(r, {{shot, shot + tq_test::OBJ_SIZE - 1}, {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3},
                                        {SPRITE_FIRST, SPRITE_FIRST + 31}}));
        }
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        // Two entries of two ticks cover four frames, so the fifth run meets the end entry: it
        // frees the object and draws nothing.
        ASSERT_TRUE(run_obj(OBJ_STATE_SHOT_SPARK, shot).done());
        EXPECT_TRUE(obj_is_free(hm, 7, 9));
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
    }
}

TEST_F(ShotSparks, FromKillToFreeTheShotGivesItsUnitBackOnce) {
    put_ship(4, 0);
    // Two one-tick entries keep the spark's life to three runs, the last of which reaches the end
    // entry and frees it.
    put_anim_list(hm, ROM_SPARK_FORWARD, {{1, SPARK_FRAMES}, {1, SPARK_FRAMES}, {-1, 0}});
    const uint32_t target = put_obj(hm, 6, 1, GameObj());
    put_flying(0, 100, 100);
    hm.put32(shot + 36, 0);
    hm.put32(shot + 54, target);
    const RowCaller call = [&](uint32_t addr, const native_regs_t& regs) { return call_row(addr, StackCall{}, regs); };
    const Lifecycle life = run_obj_lifecycle(hm, call, shot, 10);
    EXPECT_EQ(life.end, LifecycleEnd::freed);
    EXPECT_EQ(life.states(), (std::vector<uint32_t>{OBJ_STATE_PLAYER_SHOT, OBJ_STATE_SHOT_SPARK, OBJ_STATE_SHOT_SPARK, OBJ_STATE_SHOT_SPARK}));
    // The unit comes back at the burst, 4 to 5, and not again when the spark is freed. A second
    // return would let the ship gain shots with each kill.
    EXPECT_EQ(allowance(), 5);
}

// ---- rows ----------------------------------------------------------------------------------

TEST(PlayerShotRows, NineObjectRowsOfSubsystemFive) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr);
    for (const Member& m : MEMBERS) {
        // Rows are found by address, so the test does not depend on their order. The subsystem
        // array runs parallel to the rows, which is why the iterator's distance serves as its
        // index.
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == m.row; });
        ASSERT_NE(it, t->rows.end()) << hex(m.row);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u);
        EXPECT_EQ(std::string(it->desc), "Obj " + hex(m.row));
    }
    // The flight and spark states complete the nine rows; they are named here because MEMBERS
    // lists only the seven starts.
    for (const auto& [addr, desc] : {std::pair{OBJ_STATE_PLAYER_SHOT, "PlayerShot 0x0C9C6A"}, std::pair{OBJ_STATE_SHOT_SPARK, "Obj 0x0CAB36"}}) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 5u);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS));
        EXPECT_STREQ(it->desc, desc);
    }
}

}  // namespace
