// The swarm launchers, the swarm flyer's register steps, the terrain crawler
// and the two tiny register routines, each called through its row on
// fabricated stat records, lists, windows and a terrain bitmap.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/objects/obj_0CBC78.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_ram.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

// Rows.
constexpr uint32_t L540A = 0x0D540A, W5464 = 0x0D5464, L56C6 = 0x0D56C6, W572C = 0x0D572C;
constexpr uint32_t L5974 = 0x0D5974, W59F0 = 0x0D59F0, L5C64 = 0x0D5C64, W5CD0 = 0x0D5CD0;
constexpr uint32_t FIRE_TEST = 0x0D5620, AIMED_FIRE = 0x0D58BE;
constexpr uint32_t ANIM_5880 = 0x0D5880, ANIM_588C = 0x0D588C;
constexpr uint32_t CRAWLER = 0x0D7A86, CRAWLER_END = 0x0D7C66;
constexpr uint32_t RANK_COUNT = 0x0D0C7A, EMPTY = 0x0D4FF6;
// Objects and states.
constexpr uint32_t SPAWNER = obj_addr(7, 0);
// The launchers, fire tests and animation steps run on this one record, and the expected write
// ranges are offsets from it. The crawler tests use slot 2 of the same group instead.
constexpr uint32_t MEMBER = obj_addr(5, 0);
constexpr uint32_t FRAME = 0x0E0000;  // one tile, 1 x 1

// Screen positions are 16.16 fixed point. Shifting as unsigned keeps negative pixel counts well
// defined: fix(-32) is 0xFFE00000, which reads back as -32.0.
int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }
// Predicts the number a row draws: one step of the main generator with the two halves exchanged.
// Its low bits, which the spread and the fire chance use, are therefore the high half of the
// stepped seed.
uint32_t swapped_draw(uint32_t seed) { return halves_swapped(step_main(seed)); }

// Common ground for the launcher, fire, animation and crawler tests: an all-free object pool, an
// empty sprite list, empty collision lists, two live players and a fixed seed. Tests change single
// records on top of this, so an expected address such as obj_addr(9, 0) holds because that slot
// starts out free.
class SwarmTest : public GameTest {
protected:
    SwarmTest() {
        pool_all_free(hm);
        rom_geometry(hm);
        rom_item_colours(hm);
        put_tile_frame(hm, FRAME, 0x0321);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        // The sums of the opposite box ends matter later, because distances are taken between box
        // centres: player 1 has 2 + 10 = 12 and 1 + 5 = 6, player 2 has 0 + 4 = 4 and 0 + 8 = 8.
        // Changing a box changes the worked distances in the aimed fire tests.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(40).pixel_y(60).box_left(2).box_right(10).box_top(1).box_bottom(5).score(0));
        put_player(hm, 1, PlayerRec{}.lives(1).pixel_x(200).pixel_y(150).box_left(0).box_right(4).box_top(0).box_bottom(8).score(0));
        // Screen window of box centres: x -8..300, y 4..220.
        hm.poke_rom16(0x0CC288, uint16_t(-8));
        hm.poke_rom16(0x0CC28A, 300);
        hm.poke_rom16(0x0CC28C, 4);
        hm.poke_rom16(0x0CC28E, 220);
        // A known seed lets a test compute the expected draw with swapped_draw. Tests that depend
        // on a draw write the seed again before each call, since a draw advances it.
        hm.put32(RAM_RNG_SEED, 0x13572468);
    }
    // Reads a copy of the record, so it must be called again after a row has run. Changing the
    // copy has no effect on game memory until it is written back.
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    uint32_t score(int n) const { return PlayerRec::at(hm, PLAYER_RECS[n]).score(); }
};

// ---- launchers -------------------------------------------------------------------------

struct LauncherCase {
    // The launch row, the row a delayed member waits in, the ROM stat record, and the animation
    // list address expected at +80 after launch. The delay is the number of frames per index.
    uint32_t start, wait, stats, list;
    uint16_t delay;
};
// The order matters: the position in this table is the t that marks each stat record in the
// Launcher constructor and picks the matching entry of the wanted results.
constexpr LauncherCase LAUNCHERS[] = {
    {L540A, W5464, 0x0D53BC, 0x0D54D0, 10},
    {L56C6, W572C, 0x0D5680, 0x0D576C, 10},
    {L5974, W59F0, 0x0D5932, 0x0D5A04, 20},
    {L5C64, W5CD0, 0x0D5BD2, 0x0D5CE4, 32},
};

class Launcher : public SwarmTest {
protected:
    Launcher() {
        // Each stat record's fields name their launcher (t = 0..3).
        for (uint32_t t = 0; t < 4; t++) {
            const uint32_t s = LAUNCHERS[t].stats;
            // Offsetting each value by t makes a launcher that reads another launcher's record
            // fail. For t = 2 the record holds 102, 4, 9, the box -7, -8, 9, 11, then 0x42 and 22.
            hm.poke_rom16(s, uint16_t(100 + t));
            hm.poke_rom16(s + 2, uint16_t(2 + t));
            hm.poke_rom16(s + 4, uint16_t(7 + t));
            hm.poke_rom_bytes(s + 6, {uint8_t(-5 - int(t)), uint8_t(-6 - int(t)), uint8_t(7 + t), uint8_t(9 + t),
                                      uint8_t(0x40 | t), uint8_t(20 + t)});
        }
        // The spawner stands at (80.5, 120.25), so a launcher that copied just the whole pixels
        // would miss the fraction. Its world_x long carries the address of the target player's
        // record, not a coordinate.
        put_obj(hm, 7, 0, GameObj{}.handler(OBJ_STATE_FORM_ALIVE).x(0x00508000).y(0x00784000).world_x(int32_t(PLAYER_RECS[0])));
    }
    // A member just spawned with its index and item in the parameter, and
    // leftovers of an earlier occupant in the fields the launcher resets.
    void member(uint32_t state, uint16_t index, uint8_t item = 5) {
        // The parameter holds the item in its top byte and the index in its low word, so item 5
        // with index 1 is 0x05000001. The other values are chosen to be recognisable, so a field
        // left alone can be told from one that was reset.
        put_obj(hm, 5, 0,
                GameObj{}.handler(state).parent(SPAWNER).param(uint32_t(item) << 24 | index).speed(5)
                    .hp(0x7777).attack(0x6666).flip(0x55).zoom_y(0x44).pos_x(0x00330000).pos_y(0x00220000).angle(0x1111)
                    .velocity2(0x99).velocity2_word(0x88).move_speed(0x99)
                    .move_accel(int32_t(0x77000000)));  // the direction byte +100 is the start's to write
    }
    // Moves player 1, the record the spawner names as its target, and keeps its other fields. The
    // move lasts for the rest of the test, so a case that depends on the row sets it again.
    void target_at_y(int16_t y) { put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).pixel_y(y)); }
};

TEST_F(Launcher, EachLoadsItsStatRecordAndRatesAtRankZeroAndLaunchesIndexZeroAtOnce) {
    struct Want {
        int16_t speed_x64, speed;
        uint16_t angle;
        int32_t x, y;
        uint8_t dir;
    };
    // Must start from the same seed as the one written before each call below, or the expected
    // spread would belong to another draw. The masked draw less 32 gives a spread of -32 to 31
    // pixels.
    const uint32_t d1 = swapped_draw(0x13572468);
    const Want wants[] = {
        // 0x0D540A: the target at y 60 is above 108, so the bottom side, spread by the draw.
        {1408, 5, 0x0800, fix(-32), fix(212 + int32_t(d1 & 63) - 32), 3},
        {960, 5, 0xE000, 0x00508000, fix(-16), 2},
        {0x99, 12, 0x8000, 0x00508000, 0x00784000, 0},
        {22, 22, 0x1111, 0x00508000, 0x00784000, 0},
    };
    for (uint32_t t = 0; t < 4; t++) {
        const LauncherCase& k = LAUNCHERS[t];
        SCOPED_TRACE(hex(k.start));
        hm.put32(RAM_RNG_SEED, 0x13572468);
        member(k.start, 0);
        // The second launcher needs a target below row 108 to enter from the top at y -16. Player
        // 1 stays at 109 for the last two launchers, whose wanted positions are the spawner's own.
        if (k.start == L56C6) target_at_y(109);
        const RowResult r = call_obj_row(k.start, MEMBER);
        ASSERT_TRUE(r.done());
        const GameObj m = obj(MEMBER);
        EXPECT_EQ(m.handler(), OBJ_STATE_SWARM);
        EXPECT_EQ(m.get<uint16_t>(76), 100 + t);
        // The stat record's word becomes the whole part of the hit points and its fraction is
        // cleared, so 2 + t turns into (2 + t).0 and nothing of the earlier 0x7777 survives. The
        // attack value is loaded the same way.
        EXPECT_EQ(m.hp(), fix(int32_t(2 + t)));
        EXPECT_EQ(m.attack(), fix(int32_t(7 + t)));
        EXPECT_EQ(m.box_left(), -5 - int(t));
        EXPECT_EQ(m.box_top(), -6 - int(t));
        EXPECT_EQ(m.box_right(), 7 + int(t));
        EXPECT_EQ(m.box_bottom(), 9 + int(t));
        EXPECT_EQ(m.coll_flags(), 0x40 | t);
        EXPECT_EQ(m.get<uint8_t>(101), 20 + t);
        EXPECT_EQ(m.player_index(), 0);
        EXPECT_EQ(m.item(), 5);
        EXPECT_EQ(m.colour(), item_colour(5));
        EXPECT_EQ(m.base_colour(), item_colour(5));
        EXPECT_EQ(m.get<uint16_t>(96), 192);
        EXPECT_EQ(m.velocity2(), 0);
        EXPECT_EQ(m.velocity2_word(), 0);
        EXPECT_EQ(m.get<uint32_t>(80), k.list);
        EXPECT_EQ(m.frame(), ROM_FRAME_BLANK);
        const Want& w = wants[t];
        // The first two launchers put a rate in +98 and leave speed at the 5 set by member(). The
        // third puts its rate in speed and leaves the old 0x99 in +98. The fourth writes 22 to
        // both and keeps the old angle 0x1111.
        EXPECT_EQ(m.get<int16_t>(98), w.speed_x64);
        EXPECT_EQ(m.speed(), w.speed);
        EXPECT_EQ(m.angle(), w.angle);
        EXPECT_EQ(m.x(), w.x);
        EXPECT_EQ(m.y(), w.y);
        EXPECT_EQ(m.get<uint8_t>(100), w.dir);
        EXPECT_EQ(m.flip(), 0) << "reset";
        EXPECT_EQ(m.pos_y(), 0) << "reset";
        EXPECT_EQ(m.pos_x(), k.start == L5974 ? 0x00010000 : 0);
        // Velocity of +66 along the angle byte, where the launcher sets one.
        if (k.start == L540A || k.start == L5974) {
            // The high byte of the angle counts 256 steps to a turn, and a quarter turn of 64
            // makes the sine a cosine. For 0x0800 the byte is 8, so x takes entry 72 and y entry
            // 8, each times the speed of 5.
            const uint32_t a = w.angle >> 8;
            EXPECT_EQ(m.get<int32_t>(84), w.speed * sin_entry(a + 64));
            EXPECT_EQ(m.get<int32_t>(88), w.speed * sin_entry(a));
        }
        // Bounds the side effects: the call may touch the member's own record up to +107 and the
        // four seed bytes. The spawner, the player and the other slots have to stay as they were.
        EXPECT_TRUE(writes_only(r, {{MEMBER, MEMBER + 107}, {RAM_RNG_SEED, RAM_RNG_SEED + 3}}));
        EXPECT_EQ(r.changed(RAM_RNG_SEED + 3), k.start == L540A) << "only the first launcher draws";
    }
}

TEST_F(Launcher, RatesFollowTheRankWordTruncatedToAWord) {
    // Rank word 4000: 4000 x 8 + 3072 = 35072, which as a word is -30464.
    hm.put16(RAM_RANK_WORD, 4000);
    const struct {
        uint32_t start;
        int16_t speed_x64, speed;
    } cases[] = {{L540A, int16_t(0xC800), 5}, {L56C6, int16_t(0xDAC0), 5}, {L5974, 0x99, int16_t(0xFF89)},
                 {L5C64, int16_t(0xFF20), int16_t(0xFF20)}};
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.start));
        member(k.start, 0);
        ASSERT_TRUE(call_obj_row(k.start, MEMBER).done());
        // At rank 0 the word is 3072 >> 4 = 192. Here the cut sum is -30464, and -30464 >> 4 =
        // -1904, which is 0xF890. Both need an arithmetic shift of the signed word.
        EXPECT_EQ(obj(MEMBER).get<uint16_t>(96), 0xF890);
        // The wrapped rates stay related as at rank 0. The fourth launcher's rate goes from 22 to
        // -224 (0xFF20), and the first launcher stores 64 times that: 22 x 64 = 1408 and -224 x 64
        // = -14336, which is 0xC800.
        EXPECT_EQ(obj(MEMBER).get<int16_t>(98), k.speed_x64);
        EXPECT_EQ(obj(MEMBER).speed(), k.speed);
    }
}

TEST_F(Launcher, EntrySidesSwitchAtTheirRows) {
    // The rows sit on both sides of each switch: the first launcher changes from the bottom to the
    // top between 107 and 108, the second between 108 and 109. The -300 case takes the bottom side
    // like 107, which shows that the comparison is signed.
    const struct {
        uint32_t start;
        int16_t target_y;
        int16_t row;  // before the spread
        uint8_t dir;
    } cases[] = {{L540A, 107, 212, 3}, {L540A, 108, 4, 1}, {L540A, -300, 212, 3},
                 {L56C6, 108, 232, 0}, {L56C6, 109, -16, 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.start) << " y " << k.target_y);
        hm.put32(RAM_RNG_SEED, 0x0BADF00D);
        target_at_y(k.target_y);
        member(k.start, 0);
        ASSERT_TRUE(call_obj_row(k.start, MEMBER).done());
        // Just the first launcher spreads its entry row, so the expected draw applies to it alone.
        // The second has to land exactly on 232 or -16.
        const int32_t spread = k.start == L540A ? int32_t(swapped_draw(0x0BADF00D) & 63) - 32 : 0;
        EXPECT_EQ(obj(MEMBER).y(), fix(k.row + spread));
        EXPECT_EQ(obj(MEMBER).get<uint8_t>(100), k.dir);
        // The direction at +100 and the sound at +101 are neighbouring bytes. Writing the
        // direction as a word would wipe the sound loaded from the stat record, 20 for the first
        // launcher and 21 for the second.
        EXPECT_EQ(obj(MEMBER).get<uint8_t>(101), k.start == L540A ? 20 : 21) << "the death sound beside it";
    }
}

TEST_F(Launcher, AMemberWaitsItsIndexTimesTheDelayUnlessTheProductWrapsToZero) {
    for (const LauncherCase& k : LAUNCHERS) {
        SCOPED_TRACE(hex(k.start));
        member(k.start, 1);
        ASSERT_TRUE(call_obj_row(k.start, MEMBER).done());
        EXPECT_EQ(obj(MEMBER).handler(), k.wait);
        EXPECT_EQ(obj(MEMBER).timer(), k.delay);
        // With a delay of 10 and index 1, calls 1 to 9 only count down and the tenth launches.
        // While waiting, a call may change the timer word at +6 and nothing else in memory.
        for (uint32_t f = 1; f < k.delay; f++) {
            const RowResult r = call_obj_row(k.wait, MEMBER);
            ASSERT_TRUE(r.done());
            ASSERT_EQ(obj(MEMBER).handler(), k.wait) << f;
            ASSERT_TRUE(writes_only(r, {{MEMBER + 6, MEMBER + 7}}));
        }
        // The launch happens in the same call that brings the timer to 0. The list and the blank
        // frame are checked again here because a delayed member must end up set the way an
        // immediate one is.
        ASSERT_TRUE(call_obj_row(k.wait, MEMBER).done());
        EXPECT_EQ(obj(MEMBER).handler(), OBJ_STATE_SWARM);
        EXPECT_EQ(obj(MEMBER).timer(), 0);
        EXPECT_EQ(obj(MEMBER).get<uint32_t>(80), k.list);
        EXPECT_EQ(obj(MEMBER).frame(), ROM_FRAME_BLANK);
    }
    // 2048 x 32 is 65536: the word product is 0 and the member launches at once.
    member(L5C64, 2048);
    // 2048 is the smallest non-zero index whose product with 32 has a low word of 0. The test is
    // on that cut word, so the index alone does not decide whether a member waits.
    ASSERT_TRUE(call_obj_row(L5C64, MEMBER).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_STATE_SWARM);
    EXPECT_EQ(obj(MEMBER).timer(), 0);
    // The wait counts a signed word: 1639 x 20 = 0x800C parks the member, and its first
    // decrement leaves a negative count, so it launches the next frame.
    member(L5974, 1639);
    ASSERT_TRUE(call_obj_row(L5974, MEMBER).done());
    EXPECT_EQ(obj(MEMBER).handler(), W59F0);
    EXPECT_EQ(obj(MEMBER).timer(), 0x800C);
    ASSERT_TRUE(call_obj_row(W59F0, MEMBER).done());
    EXPECT_EQ(obj(MEMBER).handler(), OBJ_STATE_SWARM);
    EXPECT_EQ(obj(MEMBER).timer(), 0x800B);
}

// ---- the two tiny routines and the fire tests ---------------------------------------------

TEST_F(SwarmTest, RankCountInD0sLowWordAndTheEmptyRoutineOnlyReturns) {
    // The table word is picked by the rank byte divided by 8: 0x4F is 79, and 79 >> 3 is 9. The
    // low three bits do not count, and using a byte with those bits set proves it.
    rom_index_words(hm, 0x0D0CC2, 32, 3);
    hm.put8(RAM_RANK_BYTE, 0x4F);  // index 9
    native_regs_t in = entry_regs();
    RowResult r = call_row(RANK_COUNT, StackCall{}, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, in);
    // The result goes into the low word of D0 and the caller's high half survives. Comparing the
    // whole register set also checks that no other register is left changed.
    want.d[0] = (in.d[0] & 0xFFFF0000) | index_word(3, 9);
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.ram.empty());

    r = call_row(EMPTY, StackCall{}, in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, in)));
    EXPECT_TRUE(r.ram.empty());
}

// Places the member at (100, 100) with a box centre of (102, 104). Both fire tests are called
// directly here: a player who is near stops the shot, then the centre must lie on the screen, then
// a draw must fall below the chance set by the rank.
class AimedFire : public SwarmTest {
protected:
    AimedFire() {
        // Near window: x -20..12, y -6..30.
        hm.poke_rom16(0x0CC242, uint16_t(-20));
        hm.poke_rom16(0x0CC244, 12);
        hm.poke_rom16(0x0CC246, uint16_t(-6));
        hm.poke_rom16(0x0CC248, 30);
        rom_words(hm, ROM_FIRE_CHANCE, 32, [](uint32_t i) { return uint16_t(40 + 10 * i); });
        hm.put8(RAM_RANK_BYTE, 0x10);  // chance 60: (2 + 60) >> 1 = 31
        in_play({PLAYER_RECS[0], PLAYER_RECS[1]});
        // The target is kept apart from the list of players in play. That is why an emptied list
        // can still give an aimed shot at player 2.
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
        // Wide boxes whose sums are small (4 and 8): a box word read from the wrong place moves a
        // centre by far more than the windows allow.
        put_obj(hm, 5, 0, GameObj{}.handler(0x0D5A10).x(fix(100)).y(fix(100)).box_left(-40).box_right(44).box_top(-30).box_bottom(38));
    }
    // Writes the entries and then the count, and leaves older entries in place. After in_play({})
    // the two addresses are still in memory, so a row that ignored the count would keep finding
    // players.
    void in_play(const std::vector<uint32_t>& players) {
        for (uint32_t i = 0; i < players.size(); i++) hm.put32(RAM_PLAYERS_IN_PLAY + 4 * i, players[i]);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, uint16_t(players.size()));
    }
    RowResult call(native_regs_t* in) {
        *in = entry_regs();
        in->a[0] = MEMBER;
        return call_row(AIMED_FIRE, StackCall{}, *in);
    }
};

// The plain test fires straight down the swarm's own line (no aim) from groups 9-10,
// also with nobody in play, and leaves its registers like the aimed one.
TEST_F(AimedFire, PlainFireTestNearOffScreenAndFiring) {
    native_regs_t in = entry_regs();
    in.a[0] = MEMBER;
    put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).pixel_x(95).pixel_y(90));
    RowResult r = call_row(FIRE_TEST, StackCall{}, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, in);
    // The result is a byte: 0xFF in the low byte of D0 means no shot, and the other three bytes
    // stay the caller's. A1 has moved past both entries, since player 1 at (40, 60) is too far
    // away and player 2 is the one that is near.
    want.d[0] = (in.d[0] & 0xFFFFFF00) | 0xFF;  // near player 2: no shot
    want.a[1] = RAM_PLAYERS_IN_PLAY + 8;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.ram.empty());

    in_play({});
    // The box ends sum to 44 - 40 = 4, so the centre is 299 + 2 = 301, one pixel past the right
    // limit of 300. The empty list leaves A1 at its start, as no entry was read.
    put_obj(hm, 5, 0, GameObj::at(hm, MEMBER).x(fix(299)));  // centre 301: off the screen
    r = call_row(FIRE_TEST, StackCall{}, in);
    ASSERT_TRUE(r.done());
    want.a[1] = RAM_PLAYERS_IN_PLAY;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.ram.empty());

    put_obj(hm, 5, 0, GameObj::at(hm, MEMBER).x(fix(100)));
    // Seed 0 draws 0, which is below the chance, so the shot is certain. The seed has to be set
    // just before the call.
    hm.put32(RAM_RNG_SEED, 0);
    r = call_row(FIRE_TEST, StackCall{}, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], obj_addr(9, 0)) << "a shot with nobody in play";
    // D1 still holds the chance here. The plain test adds 16 to the table word where the aimed one
    // adds 2: (60 + 16) >> 1 = 38 against (60 + 2) >> 1 = 31.
    EXPECT_EQ(r.regs.d[1] & 0xFFFF, (60u + 16u) >> 1);
    EXPECT_EQ(obj(obj_addr(9, 0)).handler(), SHOT_STATE_AT_PARENT);
    EXPECT_EQ(obj(obj_addr(9, 0)).param(), 0x080D6000u);

    // The list holds two records: a larger count declines, in both tests.
    for (const uint32_t row : {FIRE_TEST, AIMED_FIRE}) {
        SCOPED_TRACE(hex(row));
        // The count of 2 comes first to show that the same state is accepted at the limit. The
        // refusal at 3 is then due to the count alone.
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 2);
        EXPECT_TRUE(call_row(row, StackCall{}, in).done());
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 3);
        EXPECT_TRUE(declined_clean(call_row(row, StackCall{}, in)));
    }
}

TEST_F(AimedFire, OutcomesLeaveTheirRegisters) {
    native_regs_t in;
    // dx = x + ((left + right - player's left - player's right) >> 1) - player's x, dy likewise.
    put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).pixel_x(95).pixel_y(90));
    RowResult r = call(&in);
    ASSERT_TRUE(r.done());
    // Entry 0 (player 1 at 40, 60): dx = 100 + ((4 - 12) >> 1) - 40 = 56, outside: D1 = 56.
    // Entry 1: dx = 100 + ((4 - 4) >> 1) - 95 = 5, dy = 100 + ((8 - 8) >> 1) - 90 = 10: near.
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = (in.d[0] & 0xFFFF0000) | 0x00FF;  // counter 0 with its low byte set
    want.d[1] = (in.d[1] & 0xFFFF0000) | 10;
    // A1 ends one entry beyond the one that was near, here the second, so it is 8 bytes past the
    // start. D1 keeps the last distance tested, the dy of 10.
    want.a[1] = RAM_PLAYERS_IN_PLAY + 8;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(r.ram.empty());
    // Player 1 inside the x window (dx = 96 - 100) but just outside the y window on either
    // side (dy = 101 - y: 31 and -7): not near, so the walk goes on to player 2.
    for (const int16_t y : {70, 108}) {
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).pixel_x(100).pixel_y(y));
        EXPECT_TRUE(same_regs(call(&in).regs, want)) << y;
    }

    // Player 1 near on entry 0 of two: the counter's 1 with its low byte set.
    put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).pixel_x(100).pixel_y(75));
    r = call(&in);
    want.d[0] = (in.d[0] & 0xFFFF0000) | 0x00FF;
    want.d[1] = (in.d[1] & 0xFFFF0000) | uint16_t(100 + ((8 - 6) >> 1) - 75);
    want.a[1] = RAM_PLAYERS_IN_PLAY + 4;
    EXPECT_TRUE(same_regs(r.regs, want));

    // Nobody in play; the centre (102, 104) tested against the window.
    in_play({});
    // The member's centre is (x + 2, y + 4). The accepted cases land exactly on the limits, 300
    // and 220, then -8 and 4, and each refused case is one pixel or more outside on a single side.
    // The tested value is the coordinate that failed, which stays in D1.
    const struct {
        int16_t x, y;
        bool on;
        int16_t tested;
    } screens[] = {{-11, 100, false, -9}, {299, 100, false, 301}, {100, -11, false, -7}, {100, 217, false, 221},
                   {298, 216, true, 0}, {-10, 0, true, 0}};
    for (const auto& k : screens) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        put_obj(hm, 5, 0, GameObj::at(hm, MEMBER).x(fix(k.x)).y(fix(k.y)));
        hm.put32(RAM_RNG_SEED, 0);
        r = call(&in);
        ASSERT_TRUE(r.done());
        want = returned_regs(StackCall{}, in);
        want.a[1] = RAM_PLAYERS_IN_PLAY;
        if (!k.on) {
            // With an empty list the counter is -1 before its low byte is set, so the whole low
            // word reads 0xFFFF. With players in play the same exit shows 0x00FF.
            want.d[0] = (in.d[0] & 0xFFFF0000) | 0xFFFF;
            want.d[1] = (in.d[1] & 0xFFFF0000) | uint16_t(k.tested);
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_TRUE(r.ram.empty());
            continue;
        }
        // Seed 0 draws 0 < 31: a shot at the target, player 2.
        EXPECT_EQ(r.regs.d[2], PLAYER_RECS[1]);
        EXPECT_EQ(r.regs.a[1], PLAYER_RECS[1]);
        EXPECT_EQ(r.regs.d[0], obj_addr(9, 0));
        EXPECT_EQ(obj(obj_addr(9, 0)).handler(), SHOT_STATE_AT_PARENT);
        EXPECT_EQ(obj(obj_addr(9, 0)).param(), r.regs.d[1]);
        // The two upper bytes are the muzzle offset of 16 in x and y. The mask leaves out the
        // angle byte, which varies with the member's position in these cases.
        EXPECT_EQ(r.regs.d[1] & 0xFFFF00FF, 0x10100000u);
        // Frees the shot again so that the next case also spawns into slot 0 and the expected
        // address stays the same.
        obj_set_free(hm, 9, 0, true);
    }
    // A box whose ends sum below 0 (-40 + 30) halves with its sign: the centre is x - 5.
    for (const auto& [x, on] : {std::pair{int16_t(-3), true}, {int16_t(-4), false}}) {
        SCOPED_TRACE(x);
        // With the right end at 30 the half sum is -10 >> 1 = -5. From x -3 the centre is -8,
        // still on the screen, and from x -4 it is -9, which is off. An unsigned halving would put
        // both far outside.
        put_obj(hm, 5, 0, GameObj::at(hm, MEMBER).x(fix(x)).y(fix(100)).box_right(30));
        hm.put32(RAM_RNG_SEED, 0);
        r = call(&in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0] == obj_addr(9, 0), on);
        if (!on) { EXPECT_EQ(r.regs.d[1] & 0xFFFF, uint16_t(-9)); }
        obj_set_free(hm, 9, 0, true);
    }
}

TEST_F(AimedFire, ChanceByRankAndTheShotsAngle) {
    in_play({});
    hm.put8(RAM_RANK_BYTE, 0x10);
    // A seed that draws 31 (not below the chance) and one that draws 30.
    const uint32_t miss = seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0xFF) == 31; });
    const uint32_t hit = seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 0xFF) == 30; });
    native_regs_t in;
    hm.put32(RAM_RNG_SEED, miss);
    RowResult r = call(&in);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, in);
    // After a miss, D0 holds the high half of the draw with the no-shot mark below it, and D1
    // holds the chance. The seed has moved on, so a miss still uses up one random number.
    want.d[0] = (swapped_draw(miss) & 0xFFFF0000) | 0x00FF;
    want.d[1] = (in.d[1] & 0xFFFF0000) | 31;
    want.a[1] = RAM_PLAYERS_IN_PLAY;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(writes_only(r, {{RAM_RNG_SEED, RAM_RNG_SEED + 3}}));

    // Target player 2 at (200, 150), box centre (202, 154); muzzle 16 in:
    // dx = 202 - 16 - 100, dy = 154 - 16 - 100.
    const struct {
        uint32_t target;
        uint32_t angle, a1;
    } shots[] = {{PLAYER_RECS[1], Obj_Atan2(&ctx, 86, 38), PLAYER_RECS[1]}, {0, 128, 0xFFFFFFFF}};
    for (const auto& k : shots) {
        // The first entry aims at player 2 along (86, 38). The second has no target: the angle
        // falls back to 128, half a turn, so D1 is 0x10108000, and A1 comes back as -1 instead of
        // a record address.
        hm.put32(RAM_TARGET_PLAYER, k.target);
        hm.put32(RAM_RNG_SEED, hit);
        r = call(&in);
        ASSERT_TRUE(r.done());
        want = returned_regs(StackCall{}, in);
        want.d[0] = obj_addr(9, 0);
        // D1 is the word the shot was spawned with: the muzzle offsets on top and the angle byte
        // moved into bits 8 to 15. The shot's own parameter must be the same value.
        want.d[1] = 0x10100000 | k.angle << 8;
        want.d[2] = k.target;
        want.a[1] = k.a1;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(obj_addr(9, 0)).param(), want.d[1]);
        EXPECT_EQ(obj(obj_addr(9, 0)).parent(), MEMBER);
        obj_set_free(hm, 9, 0, true);
    }
}

TEST_F(AimedFire, AFullGroupNineSendsTheShotToTenAndBothFullLeaveTheFailedSpawnInD0) {
    in_play({});
    fill_group(hm, 9);
    for (const uint32_t row : {FIRE_TEST, AIMED_FIRE}) {
        SCOPED_TRACE(hex(row));
        // Each row fills slot 0 of group 10 with its shot, so it is freed again for the next row.
        // Group 9 stays full throughout, which forces the second attempt.
        obj_set_free(hm, 10, 0, true);
        hm.put32(RAM_RNG_SEED, 0);
        native_regs_t in = entry_regs();
        in.a[0] = MEMBER;
        const RowResult r = call_row(row, StackCall{}, in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[0], obj_addr(10, 0));
        EXPECT_EQ(obj(obj_addr(10, 0)).handler(), SHOT_STATE_AT_PARENT);
        EXPECT_EQ(obj(obj_addr(10, 0)).parent(), MEMBER);
    }
    fill_group(hm, 10);
    hm.put32(RAM_RNG_SEED, 0);
    native_regs_t in;
    const RowResult r = call(&in);
    ASSERT_TRUE(r.done());
    // With both groups full D0 is -1, the failed spawn's own result, and not the plain 0xFF mark
    // of a refused shot. A caller that tests the low byte sees the same value in both cases.
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
}

// ---- animation steps ---------------------------------------------------------------------

class AnimSteps : public SwarmTest {
protected:
    RowResult call(uint32_t row, native_regs_t* in) {
        *in = entry_regs();
        in->a[0] = MEMBER;
        return call_row(row, StackCall{}, *in);
    }
};

TEST_F(AnimSteps, LoopingListStepAndItsCursorInD0AndD1) {
    put_anim_list(hm, 0x0D568C, {{2, 0x0E1000}, {1, 0x0E2000}, {-1, 0}});
    // The timer of 2 has reached the first entry's count of 2, so this call moves on to the second
    // entry. An entry is a count word and a frame long, 6 bytes, so the cursor goes from 0 to 6
    // and the timer restarts at 1.
    put_obj(hm, 5, 0, GameObj{}.anim_list(0).anim_timer(2).frame(FRAME));
    native_regs_t in;
    const RowResult r = call(ANIM_5880, &in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(MEMBER).frame(), 0x0E2000u);
    native_regs_t want = returned_regs(StackCall{}, in);
    want.a[1] = 0x0D568C;
    want.d[0] = (in.d[0] & 0xFFFF0000) | 6;
    want.d[1] = (in.d[1] & 0xFFFF0000) | 1;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_TRUE(writes_only(r, {{MEMBER + 16, MEMBER + 19}, {MEMBER + 58, MEMBER + 63}}));
}

TEST_F(AnimSteps, FrameAndFlipByTheAngleWord) {
    // The eight frames lie 0x10 apart, so a frame address gives away which table entry was read.
    // The flip bytes in the next line are all different for the same reason.
    rom_longs(hm, 0x0D56A6, 8, [](uint32_t i) { return 0x0E3000 + 0x10 * i; });
    hm.poke_rom_bytes(0x0CC10E, {0x00, 0x01, 0x03, 0x02});
    // An eighth is centred on its angle: 0x17FF is still the first half-eighth
    // on, 0xF800 wraps to 0. The flip is the quarter's byte XOR 3.
    const struct {
        uint16_t angle;
        uint32_t eighth, quarter;
        uint8_t flip;
    } cases[] = {{0x0000, 0, 0, 3}, {0x17FF, 1, 0, 3}, {0x1800, 2, 0, 3}, {0x3800, 4, 1, 2},
                 {0x7801, 0, 2, 0}, {0xB7FF, 3, 2, 0}, {0xF800, 0, 0, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.angle));
        // All the cases follow from adding 0x0800 to the angle as a word: bits 12 to 14 of the sum
        // pick the frame and its top two bits the quarter. 0xB7FF gives 0xBFFF, so frame 3 and
        // quarter 2, and 0xF800 wraps to 0.
        put_obj(hm, 5, 0, GameObj{}.angle(k.angle).flip(0x81));
        native_regs_t in;
        const RowResult r = call(ANIM_588C, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(MEMBER).frame(), 0x0E3000 + 0x10 * k.eighth);
        // The flip is combined by XOR with what the byte already holds, so the record's own 0x81
        // counts. For angle 0 it is 0x81 ^ 3 = 0x82, where a plain store would give 3.
        EXPECT_EQ(obj(MEMBER).flip(), 0x81 ^ k.flip);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.d[0] = (in.d[0] & 0xFFFF0000) | k.flip;
        want.d[1] = k.quarter;
        want.a[1] = 0x0CC10E;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(writes_only(r, {{MEMBER + 16, MEMBER + 19}, {MEMBER + 28, MEMBER + 28}}));
    }
}

TEST_F(AnimSteps, FlippingListsMoveTheTopBitsOfTheFrameIntoTheFlipByte) {
    const struct {
        uint32_t row, list;
        bool looping;
    } steps[] = {{0x0D5DE6, 0x0D5BDE, true}, {0x0D5E02, 0x0D5BFE, false},
                 {0x0D5E1E, 0x0D5C1E, true}, {0x0D5E3A, 0x0D5C44, false}};
    for (const auto& k : steps) {
        SCOPED_TRACE(hex(k.row));
        // Frame pointers whose top bits carry flips 2 and 1; the bit below them is the frame's.
        put_anim_list(hm, k.list, {{1, 0x800E4000}, {1, 0x600E5000}, {-1, 0}});
        put_obj(hm, 5, 0, GameObj{}.anim_list(0).anim_timer(1).flip(0x10));
        native_regs_t in;
        RowResult r = call(k.row, &in);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(MEMBER).frame(), 0x200E5000u);
        // The step adds flip 1 to the 0x10 already in the byte. The flips also build up: once the
        // looping list returns to its first entry, flip 2 joins 0x11 to make 0x13.
        EXPECT_EQ(obj(MEMBER).flip(), 0x11);
        native_regs_t want = returned_regs(StackCall{}, in);
        want.a[1] = k.list;
        want.d[0] = (in.d[0] & 0xFFFF0000) | 6;
        want.d[1] = 1;
        EXPECT_TRUE(same_regs(r.regs, want));
        // At the end marker: the looping list starts over, the one-shot list stays.
        r = call(k.row, &in);
        ASSERT_TRUE(r.done());
        // The end marker is the third entry, at offset 12. The looping list goes back to cursor 0
        // and shows the first frame in the same call, while the one-shot list rests on the marker
        // and keeps its last frame.
        EXPECT_EQ(obj(MEMBER).get<uint16_t>(58), k.looping ? 0 : 12);
        EXPECT_EQ(obj(MEMBER).frame(), k.looping ? 0x000E4000u : 0x200E5000u);
        EXPECT_EQ(obj(MEMBER).flip(), k.looping ? 0x13 : 0x11);
    }
    // A looping list without a positive count is the animation's bound: declined.
    put_anim_list(hm, 0x0D5BDE, {{0, 0x800E4000}, {-1, 0}});
    put_obj(hm, 5, 0, GameObj{}.anim_list(0).anim_timer(0));
    native_regs_t in;
    EXPECT_TRUE(declined_clean(call(0x0D5DE6, &in)));
}

// ---- terrain crawler --------------------------------------------------------------------

class Crawler : public SwarmTest {
protected:
    static constexpr uint32_t CRAWLER_OBJ = obj_addr(5, 2);
    static constexpr uint32_t TARGET = obj_addr(8, 0);
    Crawler() {
        put_sound_commands(hm, {12});
        put_obj(hm, 8, 0, GameObj{}.x(fix(400)));
        // Facing right at (100, 80), box centre (108, 94), cruising 5 more frames.
        put_obj(hm, 5, 2,
                GameObj{}.handler(CRAWLER).timer(5).flip(1).x(fix(100)).y(fix(80)).frame(FRAME).hp(fix(1))
                    .box_left(-4).box_right(20).box_top(-2).box_bottom(30).base_colour(0x21).colour(0x42)
                    .world_x(int32_t(TARGET)));
        set(76, uint16_t(300));
        set(101, uint8_t(12));
    }
    // The type of v decides how many bytes are written, so callers cast or name it. A plain int
    // for a byte field would overwrite the three bytes after it.
    template <class T> void set(uint32_t off, T v) {
        GameObj o = GameObj::at(hm, CRAWLER_OBJ);
        o.put<T>(off, v);
        o.write(hm, CRAWLER_OBJ);
    }
    void vel(int32_t x, int32_t y) {
        set<int32_t>(84, x);
        set<int32_t>(88, y);
    }
    // Sets the 8 x 8 terrain cell under screen point (px, py); rows repeat every 64.
    void terrain(int px, int py) {
        // A terrain row is 640 cells of one bit, 80 bytes, with the leftmost cell in the top bit.
        // Point (140, 118) is row 14, column 17: index 8977, byte 1122, mask 0x40. px must not be
        // negative.
        const uint32_t index = uint32_t((py >> 3) & 63) * 640 + uint32_t(px >> 3);
        hm.put8(COLL_TERRAIN_BITS + index / 8, uint8_t(hm.ram8(COLL_TERRAIN_BITS + index / 8) | (0x80 >> (index % 8))));
    }
    void clear_terrain() {
        for (uint32_t i = 0; i < 64 * 80; i++) hm.put8(COLL_TERRAIN_BITS + i, 0);
    }
    GameObj crawler() const { return obj(CRAWLER_OBJ); }
    RowResult call() { return call_obj_row(CRAWLER, CRAWLER_OBJ); }
};

TEST_F(Crawler, DestroyedCreditsWhoeverHitItLastThenSoundDebrisAndEndState) {
    // A shot of player 2's in group 9.
    put_obj(hm, 9, 3, GameObj{}.parent(PLAYER_RECS[1]));
    // Hit points at 0 or below, taken as a signed long.
    const struct {
        uint8_t hit_by;
        uint32_t partner;
        int credited;
        int32_t hp;
    } cases[] = {{1, obj_addr(9, 3), 1, -1}, {2, PLAYER_RECS[0], 0, 0}, {5, PLAYER_RECS[1], 1, INT32_MIN}};
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.hit_by));
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(1000));
        put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(2000));
        set<int32_t>(36, k.hp);
        // Code 1 names a shot as the partner, and the points go to that shot's parent. In the
        // cases with codes 2 and 5 the partner is the player's record itself and is credited
        // directly.
        set<uint8_t>(53, k.hit_by);
        set<uint32_t>(54, k.partner);
        // Keeps slot 0 of group 0 open so that the debris of every case lands there. The handler
        // is put back at the end of the loop, because the crawler has moved on to its end state by
        // then.
        obj_set_free(hm, 0, 0, true);
        const RowResult r = call();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(k.credited), (k.credited ? 2000u : 1000u) + 300);
        EXPECT_EQ(score(1 - k.credited), k.credited ? 1000u : 2000u);
        EXPECT_EQ(crawler().handler(), CRAWLER_END);
        EXPECT_EQ(played(r), std::vector<uint8_t>{12});
        const GameObj d = obj(obj_addr(0, 0));
        EXPECT_EQ(d.handler(), OBJ_STATE_FRAGMENT);
        EXPECT_EQ(d.param(), 0x08080002u) << "8 x the frame's rows and columns, kind 2";
        EXPECT_EQ(d.parent(), CRAWLER_OBJ);
        set<uint32_t>(0, CRAWLER);
    }
    // Half a hit point, or the least fraction, left (integer word 0) is still above 0: it
    // crawls on.
    for (const int32_t hp : {0x00008000, 0x00000001}) {
        SCOPED_TRACE(hp);
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(1000));
        set<int32_t>(36, hp);
        obj_set_free(hm, 0, 0, true);
        ASSERT_TRUE(call().done());
        EXPECT_EQ(crawler().handler(), CRAWLER);
        EXPECT_EQ(score(0), 1000u);
        EXPECT_TRUE(obj_is_free(hm, 0, 0));
    }
}

TEST_F(Crawler, ClearAllEndsWithoutPointsAndTheVortexPaysTheScoringPlayer) {
    const uint32_t before[2] = {score(0), score(1)};
    // The crawler still has its full hit point here, so it is the flag that ends it. The sound is
    // played as in a normal death, but neither score changes.
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
    RowResult r = call();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(crawler().handler(), CRAWLER_END);
    EXPECT_EQ(score(0), before[0]);
    EXPECT_EQ(score(1), before[1]);
    EXPECT_EQ(played(r), std::vector<uint8_t>{12});

    // The clear-all flag has to go first, or the crawler would end by that path again without
    // points.
    hm.put8(RAM_GAME_FLAGS, 0);
    set<uint32_t>(0, CRAWLER);
    set<uint8_t>(29, 0x40);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[1]);
    r = call();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(1), before[1] + 300u);
    EXPECT_EQ(crawler().colour(), 0x21);
    // Either vortex state is accepted, as which one follows depends on where the crawler stands.
    // The death sound belongs to the other way of ending and must not be heard here.
    EXPECT_TRUE(crawler().handler() == COLL_STATE_VORTEX || crawler().handler() == COLL_STATE_VORTEX_END);
    EXPECT_TRUE(r.sound_msgs.empty());
}

TEST_F(Crawler, ProbesNearestFirstAndAWallAheadSendsItToTheOpenSide) {
    // Foot level 80 + 38 = 118 (row 14). At x 103 the probes (143, 151, 159 facing right;
    // 95, 87, 79 facing left) and the search column 119 are each the last pixel of a cell,
    // so a probe one pixel further lands in the next cell; at x 104 they are the first
    // pixels (144 right; 80 the third left), so one pixel nearer lands in the previous one.
    const int32_t open_up = 0x18000 + ((0x30000 - 0x18000) >> 3);
    const struct {
        const char* what;
        int16_t x;
        uint8_t facing;
        // Horizontal speed closes a quarter of the gap to a goal set by the probe that hit: 0 for
        // the nearest, 1.0 for the second, 2.0 for the third, negated when facing left. From 2.0
        // the nearest gives 0x18000, the second 0x1C000, the third no change.
        std::vector<std::pair<int, int>> cells;
        int32_t vel_x, vel_y;
    } cases[] = {
        {"nearest: ground below, so up", 103, 1, {{140, 118}, {156, 118}, {116, 118 + 8}}, 0x20000 - (0x20000 >> 2),
         0x18000 + ((-0x30000 - 0x18000) >> 3)},
        {"nearest: ground above, so down", 103, 1, {{140, 118}, {116, 110}}, 0x20000 - (0x20000 >> 2), open_up},
        {"second", 103, 1, {{148, 118}, {156, 118}}, 0x20000 + ((0x10000 - 0x20000) >> 2), 0x18000},
        {"third", 103, 1, {{156, 118}}, 0x20000, 0x18000},
        {"nearest at its cell's first pixel", 104, 1, {{144, 118}}, 0x20000 - (0x20000 >> 2), open_up},
        {"left: nearest", 103, 0, {{95, 118}}, 0x20000 - (0x20000 >> 2), open_up},
        {"left: second", 103, 0, {{87, 118}}, 0x20000 + ((-0x10000 - 0x20000) >> 2), 0x18000},
        {"left: third at its cell's first pixel", 104, 0, {{80, 118}}, 0x20000 + ((-0x20000 - 0x20000) >> 2), 0x18000},
    };
    // The world scrolls on both axes; a hit crawler flashes, any other shows its base colour.
    hm.put32(RAM_SCROLL_VEL, 0x00012000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00004000);
    uint8_t hit_by = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        clear_terrain();
        for (const auto& [x, y] : k.cells) terrain(x, y);
        set<uint8_t>(28, k.facing);
        // The velocity is added and the scroll taken off before the probes: start it where it lands on (x, 80).
        set<int32_t>(20, fix(k.x) - 0x20000 + 0x00012000);
        set<int32_t>(24, fix(80) - 0x18000 + 0x00004000);
        set<uint8_t>(29, 0x42);
        set<uint8_t>(53, hit_by ^= 1);
        vel(0x20000, 0x18000);
        // The crawler enters itself in both lists on each call. Emptying them first lets the
        // checks below ask for exactly one entry.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        const RowResult r = call();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{CRAWLER_OBJ});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{CRAWLER_OBJ});
        EXPECT_EQ(crawler().x(), fix(k.x));
        EXPECT_EQ(crawler().y(), fix(80));
        EXPECT_EQ(crawler().colour(), hit_by ? 0x40 : 0x21);
        EXPECT_EQ(crawler().get<int32_t>(84), k.vel_x);
        EXPECT_EQ(crawler().get<int32_t>(88), k.vel_y);
        EXPECT_EQ(crawler().timer(), 5) << "the cruise timer runs only with nothing ahead";
    }
}

TEST_F(Crawler, SearchEndsAtTheScreenRowsAndDeclinesWhereTheWordWraps) {
    // At row 0 upward is off screen at once; below row 232 downward is.
    const struct {
        int32_t y;
        int32_t target;
    } rows[] = {{-38, 0x30000}, {200, -0x30000}};
    for (const auto& k : rows) {
        clear_terrain();
        terrain(140, (k.y + 38) & 0xFFFF);
        set<int32_t>(20, fix(100));
        set<int32_t>(24, fix(k.y));
        // From rest, the new vertical speed is simply an eighth of the goal, 0x6000 down or up. At
        // y -38 the foot level is row 0, and at y 200 it is 238, already below 232.
        vel(0, 0);
        ASSERT_TRUE(call().done());
        EXPECT_EQ(crawler().get<int32_t>(88), k.target >> 3) << k.y;
    }
    // A foot level just below the end of the word range never goes off either end.
    clear_terrain();
    // The foot level is 32725 + 38 = 32763, so one cell of 8 further down passes 32767 and turns
    // negative.
    set<int32_t>(24, fix(32725));
    terrain(140, 32725 + 38);
    EXPECT_TRUE(declined_clean(call()));
}

TEST_F(Crawler, FiresOnFramesByARankDivisorOnceItsCruiseIsOver) {
    clear_terrain();
    // Rank word -> divisor: 0 -> 15, 332 -> 2, 333 -> 1, 359 -> 0, 385 -> 2559 (the subtraction wraps).
    const struct {
        uint16_t rank, frame;
        bool fires;
    } cases[] = {{0, 30, true},    {0, 31, false},   {332, 7, false},   {332, 8, true},    {333, 7, true},    {359, 7, true},
                 {384, 1, true},   {385, 2559, true}, {385, 2558, false}, {385, 0, true}};
    // The top byte of the drawn seed has the bits above the mask set too: 0xE4 & 31 = 4.
    const uint32_t seed = seed_main_for([](uint32_t s) { return s >> 24; }, 0xE4);
    const uint32_t u = 4 << 8;
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "rank " << k.rank << " frame " << k.frame);
        // With the timer at 1 the cruise ends in this very call, and the shot is tested in the
        // same frame.
        set<uint16_t>(6, 1);
        set<int32_t>(20, fix(100));
        set<int32_t>(24, fix(80));
        vel(0, 0);
        hm.put16(RAM_RANK_WORD, k.rank);
        // The divisors agree with (384 - rank) as an unsigned word, times 10, shifted right by 8:
        // rank 332 gives 520 >> 8 = 2 and 333 gives 510 >> 8 = 1. At 385 the word is 65535, giving
        // 2559. A divisor of 0 fires on every frame.
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put32(RAM_RNG_SEED, seed);
        obj_set_free(hm, 9, 0, true);
        const RowResult r = call();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(crawler().timer(), 0);
        EXPECT_EQ(!obj_is_free(hm, 9, 0), k.fires);
        if (!k.fires) continue;
        EXPECT_EQ(obj(obj_addr(9, 0)).handler(), SHOT_STATE_AT_PARENT);
        // Facing right the angle word is 0x0400 - 0x1000, cut to 0xF400, so the whole parameter is
        // 0x121DF400. Facing left the base is 0x7000, which gives 0x0D1D7400.
        EXPECT_EQ(obj(obj_addr(9, 0)).param(), 0x121D0000 | ((u - 0x1000) & 0xFFFF));
    }
    // Facing left the shot leaves the other side, into group 10 while 9 is full; off screen nothing is fired.
    set<uint8_t>(28, 0);
    hm.put16(RAM_RANK_WORD, 359);
    hm.put32(RAM_RNG_SEED, seed);
    fill_group(hm, 9);
    ASSERT_TRUE(call().done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), SHOT_STATE_AT_PARENT);
    EXPECT_EQ(obj(obj_addr(10, 0)).param(), 0x0D1D0000 | (u + 0x7000));
    // The centre row becomes 314, beyond the limit of 220. Freeing slot 0 of group 9 matters:
    // without room for a shot, its absence would prove nothing.
    set<int32_t>(24, fix(300));
    obj_set_free(hm, 9, 0, true);
    ASSERT_TRUE(call().done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
}

TEST_F(Crawler, CruisesThenHoversWithABobNearItsTarget) {
    clear_terrain();
    hm.put16(RAM_RANK_WORD, 0);
    hm.put16(RAM_GAME_FRAME, 1);  // no shot
    for (const uint8_t facing : {1, 0}) {
        SCOPED_TRACE(int(facing));
        set<uint8_t>(28, facing);
        // A timer of 2 leaves 1 after the call, so this is still cruising. The speed starts at 0,
        // and a quarter of 0x30000 is 0xC000, signed by the facing.
        set<uint16_t>(6, 2);
        vel(0, 0x8000);
        set<int32_t>(20, fix(100));
        set<int32_t>(24, fix(80));
        ASSERT_TRUE(call().done());
        EXPECT_EQ(crawler().timer(), 1);
        EXPECT_EQ(crawler().get<int32_t>(84), facing ? 0xC000 : -0xC000) << "a quarter of the way to 3.0 its way";
        EXPECT_EQ(crawler().get<int32_t>(88), 0x8000 - (0x8000 >> 3));
    }
    set<uint8_t>(28, 1);

    // Target object at x 152: 152 + 68 - 100 = 120 is within reach; 153 is not; 32 is
    // (0), 31 is not (0xFFFF as an unsigned word).
    for (const int16_t tx : {153, 152, 32, 31}) {
        SCOPED_TRACE(tx);
        const bool hovers = tx == 152 || tx == 32;
        put_obj(hm, 8, 0, GameObj{}.x(fix(tx)));
        set<uint16_t>(6, 0);
        set<int32_t>(20, fix(100));
        // Starting half a pixel high cancels the velocity of 0.5, so the crawler lands on 80
        // exactly and what remains in y is the bob alone.
        set<int32_t>(24, fix(80) - 0x8000);
        vel(0, 0x8000);
        set<uint16_t>(92, 1);
        ASSERT_TRUE(call().done());
        // The bob steps by 546 a frame, so 1 becomes 547. Bit 0 set means the word is growing, and
        // the step is even, so the direction survives the addition.
        EXPECT_EQ(crawler().get<uint16_t>(92), hovers ? 547 : 1);
        EXPECT_EQ(crawler().y(), fix(80) + (hovers ? 1 : 0)) << "the word before the step";
        EXPECT_EQ(crawler().get<int32_t>(84), hovers ? 0 : 0x30000 >> 2);
        EXPECT_EQ(crawler().get<int32_t>(88), 0x8000 - (0x8000 >> 3));
    }
}

TEST_F(Crawler, BobTurnsAtItsLimitsKeepingTheNewDirectionInBitZero) {
    clear_terrain();
    hm.put16(RAM_GAME_FRAME, 1);
    // With the target at 120 the reach value is 120 + 68 - 100 = 88, inside 0 to 120, so the
    // crawler hovers in every case.
    put_obj(hm, 8, 0, GameObj{}.x(fix(120)));
    // Rising from 15837: 16383 is not passed; from 15839 it is and the bob turns.
    const struct {
        uint16_t before, after;
        int16_t moved;
    } turns[] = {{15837, 16383, 15837}, {15839, 16384, 15838}, {uint16_t(-15838), uint16_t(-16384 + 1), -15837},
                 {uint16_t(-15836), uint16_t(-16382), -15836}};
    for (const auto& k : turns) {
        SCOPED_TRACE(int16_t(k.before));
        set<uint16_t>(6, 0);
        set<int32_t>(20, fix(100));
        set<int32_t>(24, fix(80));
        vel(0, 0);
        set<uint16_t>(92, k.before);
        ASSERT_TRUE(call().done());
        EXPECT_EQ(crawler().get<uint16_t>(92), k.after);
        // On a turn the direction bit changes before the word is added to y. 15839 + 546 passes
        // 16383, so the bit is cleared, y moves by 15838 and the word steps on to 16384. Downward,
        // -15838 - 546 reaches -16384 and the bit is set, giving -15837 and -16383.
        EXPECT_EQ(crawler().y(), fix(80) + k.moved);
    }
}

TEST_F(Crawler, LeavesOnItsFacingSideOnly) {
    clear_terrain();
    const struct {
        uint8_t facing;
        int16_t x;
        bool freed;
    } cases[] = {{1, 319, false}, {1, 320, true}, {1, -200, false}, {0, -31, false}, {0, -32, true}, {0, 400, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.facing) << " " << k.x);
        // Writes the record back with its handler restored, because the case before may have freed
        // it. The other fields are then set again one by one.
        put_obj(hm, 5, 2, crawler().handler(CRAWLER));
        set<uint8_t>(28, k.facing);
        set<int32_t>(20, fix(k.x));
        set<int32_t>(24, fix(80));
        set<uint16_t>(6, 3);
        vel(0, 0);
        ASSERT_TRUE(call().done());
        EXPECT_EQ(obj_is_free(hm, 5, 2), k.freed);
    }
}

TEST_F(Crawler, AFrameTooLargeForTheSpriteListDeclines) {
    // The frame header asks for 65 x 65 tiles, 4225 in all. The row must refuse the call as a
    // whole, without leaving a half-updated crawler behind.
    hm.poke_rom16(0x0E7000, 65);
    hm.poke_rom16(0x0E7002, 65);
    set<uint32_t>(16, 0x0E7000);
    EXPECT_TRUE(declined_clean(call()));
}

TEST_F(Crawler, EndStateFreesTheRecordWithItsArgumentBelowA7) {
    native_regs_t in = entry_regs();
    in.a[0] = CRAWLER_OBJ;
    const StackCall stack;
    const RowResult r = call_row(CRAWLER_END, stack, in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, returned_regs(stack, in)));
    EXPECT_TRUE(obj_is_free(hm, 5, 2));
    // The routine passes the record's address on the stack and the bytes stay in memory below A7
    // after it returns. They are compared as part of the result, most significant byte first.
    const std::vector<uint8_t> pushed = below_entry_a7(hm, stack, 4);
    EXPECT_EQ(pushed, (std::vector<uint8_t>{uint8_t(CRAWLER_OBJ >> 24), uint8_t(CRAWLER_OBJ >> 16),
                                            uint8_t(CRAWLER_OBJ >> 8), uint8_t(CRAWLER_OBJ)}));
}

// ---- the table ---------------------------------------------------------------------------

TEST(SwarmLauncherRows, TwentyRowsOfStageEnemiesOne) {
    const tq_native_table_t* t = tq_native_program_table();
    // Stops here with the table's own fault text if it could not be built, since everything after
    // this reads through the pointer.
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    const uint32_t objs[] = {0x0D540A, 0x0D5464, 0x0D56C6, 0x0D572C, 0x0D5974, 0x0D59F0, 0x0D5C64, 0x0D5CD0, 0x0D7A86};
    const uint32_t fns[] = {0x0D5620, 0x0D58BE, 0x0D5880, 0x0D588C, 0x0D5DE6, 0x0D5E02,
                            0x0D5E1E, 0x0D5E3A, 0x0D7C66, 0x0D0C7A, 0x0D4FF6};
    auto check = [&](uint32_t addr, const std::string& desc) {
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == addr; });
        ASSERT_NE(it, t->rows.end()) << hex(addr);
        // The subsystem numbers are kept in a list parallel to the rows, so the row's position is
        // the index into it. That makes the check for a missing row above a precondition.
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], 7u) << hex(addr);
        EXPECT_EQ(desc, it->desc);
    };
    // Object rows and function rows are described differently: the first by "Obj" and the address,
    // the second by "Fn", the address and a closing "auto". Nine of one and eleven of the other
    // make the twenty.
    for (const uint32_t a : objs) check(a, "Obj 0x" + hex(a).substr(2));
    for (const uint32_t a : fns) check(a, "Fn 0x" + hex(a).substr(2) + " auto");
}

}  // namespace
