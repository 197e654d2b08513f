// The guns of the boss 0x123FCA through their rows: the rows themselves, the
// core's damage relay, bomb burn and volleys, the fan's hold and burst, the
// zoom part, and the seed shot's flight, burst and death.
#include <functional>
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/boss_fixture.h"

namespace {

using namespace tq_test;

// A part's start leaves its list pointer 8 bytes past its record, so CORE_LIST is 0x1258E8 + 8 and
// FAN_OWN_LIST is 0x125918 + 8. FAN_LIST has no such record here: the fan steps it alongside its
// own list, and a seed in flight animates from it too.
constexpr uint32_t CANNON = 0x125046, CORE = 0x1250E4, FAN = 0x1253D0;
constexpr uint32_t ZOOM_START = 0x125D22, ZOOM = 0x125D44, ZOOM_HIDDEN = 0x125DAA;
constexpr uint32_t SEED = 0x125B0C, SEED_FLIGHT = 0x125B88, SEED_BURST = 0x125CA8, SEED_DEATH = 0x125CFA;
constexpr uint32_t CORE_LIST = 0x1258F0, FAN_LIST = 0x125D08, FAN_OWN_LIST = 0x125920;
constexpr uint32_t CORE_FRAME = 0x039960, FAN_FRAME = 0x03A210, ZOOM_FRAME = 0x04F1C8, SHOT_FRAME = 0x1E0200;

// Builds the expected rows in three groups, 32 objects, 7 functions and 1 row of another
// subsystem, then looks each up by address in the program table. The description is derived from
// the address, so a row registered under the wrong address or kind of name fails on its text.
TEST(Boss123FCARows, FortyRowsOfTheBossAndTheValueAdjustEachDescribedByItsAddress) {
    const tq_native_table_t* t = tq_native_program_table();
    ASSERT_NE(t, nullptr) << tq_native_program_table_fault();
    struct Row {
        uint32_t addr, subsystem;
        std::string desc;
    };
    std::vector<Row> rows;
    for (uint32_t a : {0x123FCAu, 0x1242ECu, 0x12431Eu, 0x124358u, 0x124404u, 0x12442Au, 0x124438u, 0x124466u,
                       0x1244A2u, 0x1244DAu, 0x124524u, 0x124532u, 0x124550u, 0x124D64u, 0x124D78u, 0x124E00u,
                       0x124E30u, 0x125016u, 0x125046u, 0x1250BCu, 0x1250E4u, 0x1253B0u, 0x1253D0u, 0x12552Eu,
                       0x12554Eu, 0x125D22u, 0x125D44u, 0x125DAAu, 0x125B0Cu, 0x125B88u, 0x125CA8u, 0x125CFAu})
        rows.push_back({a, 10, "Obj " + hex(a)});
    for (uint32_t a : {0x124B68u, 0x1245E0u, 0x12477Eu, 0x12478Cu, 0x1247BAu, 0x124800u, 0x124C10u})
        rows.push_back({a, 10, "Fn " + hex(a) + " auto"});
    rows.push_back({0x19FFF0, 13, "Fn 0x19FFF0 auto"});
    // Guards the lists above: 32 + 7 + 1 = 40, so dropping or doubling an address while editing
    // them is noticed before the table is searched.
    ASSERT_EQ(rows.size(), 40u);
    for (const Row& row : rows) {
        // The subsystem is not part of the entry. It sits in a parallel array, so the position
        // found here is also the index used for it below, and the iterator has to be checked
        // against the end before either is read.
        const auto it = std::find_if(t->rows.begin(), t->rows.end(), [&](const native_entry_t& e) { return e.addr == row.addr; });
        ASSERT_NE(it, t->rows.end()) << hex(row.addr);
        EXPECT_EQ(t->subsystem[size_t(it - t->rows.begin())], row.subsystem) << hex(row.addr);
        EXPECT_EQ(std::string(it->desc), row.desc);
        EXPECT_EQ(it->kind, uint32_t(NATIVE_KIND_RTS)) << hex(row.addr);
        const bool fn = row.desc.starts_with("Fn");
        for (uint32_t m = 0; m < NATIVE_MASK_COUNT; m++) {
            // Function rows must have exactly masks 0, 1, 8 and 9 fully set and the others zero.
            // Object rows must have zero in every mask.
            const bool compared = fn && (m == 0 || m == 1 || m == 8 || m == 9);
            EXPECT_EQ(it->mask[m], compared ? 0xFFFFFFFFu : 0u) << hex(row.addr) << " mask " << m;
        }
    }
}

// Shared ground for the gun tests: a live head, one part slot that each test fills with the gun it
// wants, one shot that can be named as the hitter, and the frames and sounds the rows look up. A
// test sets the boss block's command bytes, ticks the part's row and reads back the part, the
// block and the spawned shots.
class Guns : public BossTest {
protected:
    // P is the one slot all the parts under test are put in, so a test that needs a second gun
    // replaces the first. SHOT stands in group 8, apart from groups 9 and 10 where the guns' own
    // shots are looked for.
    static constexpr uint32_t P = obj_addr(5, 3), SHOT = obj_addr(8, 0);
    Guns() {
        head(0x123FCA);
        // Each frame gets the low 12 bits of its own address as its tile, for example 0x039960
        // gives 0x960 and 0x03A210 gives 0x210, so the five frames stay distinguishable.
        for (uint32_t f : {CORE_FRAME, FAN_FRAME, 0x03A0F8u, SHOT_FRAME, SHOT_FRAME + 8}) put_tile_frame(hm, f, uint16_t(f & 0xFFF));
        put_grid_frame(hm, ZOOM_FRAME, 2, 3, 0x0C00);
        // Each sound is entered twice, plain and with SOUND_ALT_SHIFT added, because some tests
        // set RAM_SND_ALT and then expect the shifted number.
        put_sound_commands(hm, {SOUND_HOLD, SOUND_HOLD + SOUND_ALT_SHIFT, SOUND_DESTROYED, SOUND_DESTROYED + SOUND_ALT_SHIFT, SOUND_VOLLEY, SOUND_VOLLEY + SOUND_ALT_SHIFT, SOUND_CHARGE_HUM, SOUND_CHARGE_HUM + SOUND_ALT_SHIFT});
        // The core's point (144, 130) lies 20 left of and 10 above player 1's box centre.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(156).pixel_y(132).box_left(0).box_right(16).box_top(0).box_bottom(16));
        // Rank 128 leaves 384 - 128 = 256, from which the fan's period of 9 frames and the
        // cannon's of 34 follow. Tests that pick firing frames such as 9, 18, 34 or 68 depend on
        // it.
        hm.put16(RAM_RANK_WORD, 128);
        // The shot's parent is player 2's record, so points paid through the shot show up in
        // score(1), while points paid to a ship that hits directly can be told apart in score(0).
        put_obj(hm, 8, 0, GameObj{}.parent(PLAYER_RECS[1]).player_index(0));  // a shot of kind 0: its whole power
        // Reads the record back and changes the score alone, which keeps the rest of what the
        // fixture set up for this player.
        put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(0));
    }
    // Also used to put the head back after pool_all_free, which removes it along with the shots.
    // The parts read their position and colour through it and free themselves when byte +89 says
    // the parts have ended, so it has to exist before a part is ticked.
    void head(uint32_t state, uint8_t colour = 0) {
        put_obj(hm, 3, 0, GameObj{}.handler(state).colour(colour).hit_by(0));
        hm.put8(HEAD + 89, 0);  // the boss lives: its parts stay
    }
    // A part as its start leaves it.
    void part(uint32_t state, uint32_t list) {
        // Fields that the rows add to or test are given known values, because the same slot is
        // refilled again and again within one test. Hit points start at 0: a part has none of its
        // own, and damage shows up as a negative number waiting to be passed on.
        put_obj(hm, 5, 3, GameObj{}.handler(state).parent(HEAD).param(list).frame(CORE_FRAME).flip(0).colour(0).zoom_y(0)
                              .zoom_x(0).hp(0).attack(0x10000).coll_flags(0).hit_by(0).anim_list(0).anim_timer(0)
                              .base_colour(0).move_rem_y(0));
        // The part's offset from the head. With the head at pixel x 120, the part stands at 130,
        // which the cannon test checks.
        hm.put16(P + 80, 10);
        hm.put16(P + 82, 20);
    }
    RowResult tick(uint32_t row) { return call_obj_row(row, P, RegsAfter::kept); }
    // Gives the argument of each live shot in groups 9 and 10 that is in the given state, in pool
    // order. Tests compare whole vectors, so both the number of shots and their order count.
    std::vector<uint32_t> shots(uint32_t state) const {
        std::vector<uint32_t> out;
        for (uint32_t a : live(9, 2, state)) out.push_back(obj(a).param());
        return out;
    }
};

// ---- core -----------------------------------------------------------------------------------------

TEST_F(Guns, TheCoreRelaysKindZeroWholeKindOneHalvedAndOthersQuartered) {
    // The damage is taken from the block's hit points whole, halved or quartered according to the
    // hitter's byte +34. Kinds 4 and 5 behave like 0 and 1, but 0x80 is quartered although its low
    // two bits are 0 too, so masking the kind down to two bits would be wrong.
    struct Case {
        uint8_t kind;
        int32_t taken;
        int32_t damage = fix(8);
    } cases[] = {{0, fix(8)}, {1, fix(4)}, {2, fix(2)}, {3, fix(2)}, {4, fix(8)}, {5, fix(4)}, {0x80, fix(2)},
                 // A fraction: the shifts round the negative hit points down.
                 {0, 0x80003, 0x80003}, {1, 0x40002, 0x80003}, {2, 0x20001, 0x80003}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.kind));
        part(CORE, CORE_LIST);
        // Damage reaches the core as negative hit points, so a hit of 8 is stored as -8. With the
        // odd fraction, -0x80003 shifted right by one is -0x40002 and by two is -0x20001: rounding
        // goes towards the larger loss.
        hm.put32(P + 36, uint32_t(-k.damage));
        // The kind is read from the object named here, so the partner has to be set together with
        // the damage.
        hm.put32(P + 54, SHOT);
        hm.put8(SHOT + 34, k.kind);
        block().hp(fix(100)).write(hm);
        ASSERT_TRUE(tick(CORE).done());
        EXPECT_EQ(block().hp(), fix(100) - k.taken);
        EXPECT_EQ(obj(P).hp(), 0);
        EXPECT_EQ(obj(P).coll_flags(), 0x1A);
        EXPECT_EQ(obj(P).handler(), CORE);
    }
}

// Follows the points from the core to a player. Hit byte 1 pays the parent of the hitting shot,
// hit byte 2 pays the hitting object itself, and payment happens only on the hit that takes the
// block from above 0 to 0 or below.
TEST_F(Guns, AKillThroughTheCorePays100000OnceToTheShootersPlayer) {
    part(CORE, CORE_LIST);
    hm.put32(P + 36, uint32_t(-fix(8)));
    hm.put32(P + 54, SHOT);
    hm.put8(P + 53, 1);
    block().hp(fix(5)).write(hm);
    // 0x12345 + 100000 is 0x2A9E5, so both the high and the low word must change for the sum to
    // come out right.
    hm.put32(PLAYER_RECS[1] + 72, 0x00012345);  // a score with both words in use
    ASSERT_TRUE(tick(CORE).done());
    EXPECT_EQ(block().hp(), -fix(3));
    EXPECT_EQ(score(1), 0x00012345u + 100000u);
    // The same hit again, now with the block at -3. The relay tests the block before it touches
    // the core, so neither the score nor the core's own -8 moves.
    hm.put32(P + 36, uint32_t(-fix(8)));
    hm.put32(P + 54, SHOT);
    hm.put8(P + 53, 1);
    ASSERT_TRUE(tick(CORE).done());
    EXPECT_EQ(block().hp(), -fix(3)) << "nothing more once the boss is spent";
    EXPECT_EQ(obj(P).hp(), -fix(8)) << "and the core keeps its damage";
    EXPECT_EQ(score(1), 0x00012345u + 100000u);

    // A ship's own touch (hit byte 2) pays the ship itself; half a point left
    // with the integer word 0 still takes the hit.
    part(CORE, CORE_LIST);
    hm.put32(P + 36, uint32_t(-fix(8)));
    hm.put32(P + 54, PLAYER_RECS[0]);
    hm.put8(PLAYER_RECS[0] + 34, 4);  // the ship's byte +34 reads as kind 0: the whole hit
    hm.put8(P + 53, 2);
    // Half a point: the long is above 0 although its upper word is 0. A test of the integer word
    // alone would take the boss for dead and skip both the hit and the points.
    block().hp(0x8000).write(hm);
    hm.put32(PLAYER_RECS[0] + 72, 0);
    ASSERT_TRUE(tick(CORE).done());
    EXPECT_EQ(block().hp(), 0x8000 - fix(8));
    EXPECT_EQ(score(0), 100000u);
    EXPECT_EQ(score(1), 0x00012345u + 100000u);

    // The relay runs only while the long is above 0; a hit that leaves it at
    // exactly 0 is the kill.
    struct Case {
        int32_t hp;
        bool relays, pays;
    } cases[] = {{fix(8), true, true}, {0, false, false}, {fix(8) + 1, true, false}};
    // The third case starts one 65536th above the damage. It ends at 1, still above 0, so the hit
    // is relayed but nothing is paid.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(uint32_t(k.hp)));
        part(CORE, CORE_LIST);
        hm.put32(P + 36, uint32_t(-fix(8)));
        hm.put32(P + 54, SHOT);
        hm.put8(P + 53, 1);
        hm.put8(PLAYER_RECS[1] + 34, 2);  // the kind is the shot's, not its player's
        block().hp(k.hp).write(hm);
        hm.put32(PLAYER_RECS[1] + 72, 0);
        ASSERT_TRUE(tick(CORE).done());
        EXPECT_EQ(block().hp(), k.relays ? k.hp - fix(8) : k.hp);
        EXPECT_EQ(obj(P).hp(), k.relays ? 0 : -fix(8));
        EXPECT_EQ(score(1), k.pays ? 100000u : 0u);
    }
}

// The burn is written into the core as damage, not into the block: -0x4000 is a quarter point in
// 16.16 fixed point. It therefore takes effect through the normal relay one tick later. It needs
// bomb state 4 and a no_hit byte of 0.
TEST_F(Guns, TheBombBurnsAQuarterHitPointAFrameWhileTheBossCanBeHitAndTheHeadSeesTheHit) {
    struct Case {
        uint8_t bomb, no_hit;
        bool burns;
    } cases[] = {{0x04, 0x00, true}, {0x04, 0xFF, false}, {0x03, 0x00, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.bomb) * 256 + k.no_hit);
        part(CORE, CORE_LIST);
        put_obj(hm, 5, 2, GameObj{});  // a record beside the core's
        // The burn's bit must be merged into this byte, not stored over it: 0x40 with 1 added is
        // expected as 0x41.
        hm.put8(HEAD + 53, 0x40);  // a hit of its own the head keeps
        hm.put8(P + 53, 2);        // last frame's hit, cleared before the burn's
        hm.put8(RAM_BOMB_STATE, k.bomb);
        // The burn names this object as the core's hit partner. The next relay reads the damage
        // kind from it, and the shot's kind 0 is why the whole 0x4000 arrives.
        hm.put32(RAM_LINK_OBJ, SHOT);
        block().hp(fix(100)).no_hit(k.no_hit).write(hm);
        ASSERT_TRUE(tick(CORE).done());
        EXPECT_EQ(obj(P).hp(), k.burns ? -0x4000 : 0);
        EXPECT_EQ(obj(P).hit_by(), k.burns ? 1 : 0) << "kept: the core takes no damage";
        EXPECT_EQ(hm.ram8(HEAD + 53), k.burns ? 0x41 : 0x40);
        if (k.burns) {
            EXPECT_EQ(obj(P).hit_partner(), SHOT);
            ASSERT_TRUE(tick(CORE).done());
            EXPECT_EQ(block().hp(), fix(100) - 0x4000) << "relayed the next frame";
        }
    }
}

// A seed's argument packs, from the top, two offset bytes, the heading and the flight time. In
// 0x0E0AB01E the offsets are 14 and 10, the heading 0xB0 and the time 30. The first of the six is
// aimed and flies 40 frames; the other five keep fixed headings 0x18 apart, from 0xB0 down to
// 0x50.
TEST_F(Guns, WhileBit5StaysSetTheCoreFiresSixSeedShotsEveryFrameAimedFromItsPoint) {
    part(CORE, CORE_LIST);
    block().cmd0(0x60).write(hm);
    const uint32_t a = angle_of(20, 10);
    ASSERT_TRUE(tick(CORE).done());
    const std::vector<uint32_t> six{0x0E0A0028 | a << 8, 0x0E0AB01E, 0x0E0A981E, 0x0E0A801E, 0x0E0A681E, 0x0E0A501E};
    EXPECT_EQ(shots(SEED), six);
    EXPECT_EQ(block().cmd0(), 0x20) << "bit 6 cleared, bit 5 kept";
    ASSERT_TRUE(tick(CORE).done());
    // Nothing rewrote the command byte between the ticks, so six more shots show that bit 5 alone
    // keeps the volley going and bit 6 is not needed for it.
    EXPECT_EQ(shots(SEED).size(), 12u);

    // Bit 4: three shots from the one point, 0x20 either side, each heading
    // kept in its byte: aimed below 0x20, the third wraps to the top.
    ASSERT_LT(a, 0x20u);
    // Freeing the pool also removes the head and the core, so both are put back before the next
    // tick.
    pool_all_free(hm);
    head(0x1242EC);
    part(CORE, CORE_LIST);
    block().cmd0(0x10).write(hm);
    ASSERT_TRUE(tick(CORE).done());
    // The third heading is masked to a byte before it is shifted. Without that, a - 0x20 would
    // borrow into the offset bytes above it.
    EXPECT_EQ(shots(SEED), (std::vector<uint32_t>{0x0E0A0014 | a << 8, 0x0E0A0014 | (a + 0x20) << 8,
                                                  0x0E0A0014 | ((a - 0x20) & 0xFF) << 8}));
    // No target aims at 128.
    pool_all_free(hm);
    head(0x1242EC);
    part(CORE, CORE_LIST);
    hm.put32(RAM_TARGET_PLAYER, 0);
    block().cmd0(0x10).write(hm);
    ASSERT_TRUE(tick(CORE).done());
    EXPECT_EQ(shots(SEED), (std::vector<uint32_t>{0x0E0A8014, 0x0E0AA014, 0x0E0A6014}));
    // Unlike bit 5, bit 4 is used up by its volley, so these three shots come once per command.
    EXPECT_EQ(block().cmd0(), 0);
}

// Two command bits each ask for one aimed shot, and each shot has its own firing frames. The four
// frame numbers cover every pairing: both, the second alone, the first alone, neither. Frame 7
// shows that a bit seen on the wrong frame is dropped, not kept for a later one.
TEST_F(Guns, TheCoresAimedShotsFireOnlyWhenTheFrameTheirBitIsSeenIsAFiringFrame) {
    const uint32_t a = angle_of(20, 10);
    struct Case {
        uint16_t frame;
        bool fires_a, fires_b;
    } cases[] = {{30, true, true}, {12, false, true}, {15, true, false}, {7, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        pool_all_free(hm);
        head(0x1242EC);
        part(CORE, CORE_LIST);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put32(RAM_RNG_SEED, 0xE5C31234);  // bit 14 set, above the mask
        block().cmd1(0x06).write(hm);
        ASSERT_TRUE(tick(CORE).done());
        // The spread comes from the seed's upper word: 0xE5C3 with mask 0x3F00 leaves 0x2500, and
        // less 0x2000 that is 0x0500, five heading steps past the aim. Letting bit 14 through
        // would give 0x6500 instead. Both shots expect the same argument because the seed is read
        // without being advanced.
        const uint32_t arg = (0x2500 + 256 * a - 8192) & 0xFFFF;
        EXPECT_EQ(shots(0x0CD74E), k.fires_a ? std::vector<uint32_t>{arg} : std::vector<uint32_t>{});
        EXPECT_EQ(shots(0x0CCDB6), k.fires_b ? std::vector<uint32_t>{arg} : std::vector<uint32_t>{});
        EXPECT_EQ(block().cmd1(), 0) << "tested once";
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), 0xE5C31234u) << "read, not stepped";
    }

    // Every volley in one frame: the six seeds, the three, then the two aimed shots, in that order.
    pool_all_free(hm);
    head(0x1242EC);
    part(CORE, CORE_LIST);
    hm.put16(RAM_GAME_FRAME, 30);
    hm.put32(RAM_RNG_SEED, 0xE5C31234);
    block().cmd0(0x30).cmd1(0x06).write(hm);
    ASSERT_TRUE(tick(CORE).done());
    std::vector<uint32_t> handlers, args;
    // Walks the slots directly instead of asking by state, because the order across different
    // kinds of shot is what matters. The pool was emptied first, so slot order reflects the order
    // in which the core created them.
    for (uint32_t g = 9; g < 11; g++)
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, g, s)) {
                handlers.push_back(obj(obj_addr(g, s)).handler());
                args.push_back(obj(obj_addr(g, s)).param());
            }
    const uint32_t aimed = (0x2500 + 256 * a - 8192) & 0xFFFF;
    EXPECT_EQ(handlers, (std::vector<uint32_t>{SEED, SEED, SEED, SEED, SEED, SEED, SEED, SEED, SEED, 0x0CD74E, 0x0CCDB6}));
    EXPECT_EQ(args, (std::vector<uint32_t>{0x0E0A0028 | a << 8, 0x0E0AB01E, 0x0E0A981E, 0x0E0A801E, 0x0E0A681E, 0x0E0A501E,
                                           0x0E0A0014 | a << 8, 0x0E0A0014 | (a + 0x20) << 8,
                                           0x0E0A0014 | ((a - 0x20) & 0xFF) << 8, aimed, aimed}));
}

// While bit 7 of cmd0 is set, the word at +62 is a timer and the word at +58 an offset into the
// core's list. A timer of 3 drops to 2, and -1 ends the charge by clearing the bit. At 0 the list
// word decides: zero moves the offset on by 2, while the 7 stored at offset 2 keeps it where it
// is.
TEST_F(Guns, TheCoresChargeHoldCountsDownItsTimerAndStepsItsListOnAZeroWord) {
    hm.poke_rom16(CORE_LIST, 0);
    hm.poke_rom16(CORE_LIST + 2, 7);
    struct Case {
        uint8_t cmd0;
        int16_t timer;
        uint16_t offset;
        uint8_t cmd0_after;
        int16_t timer_after;
        uint16_t offset_after;
        uint8_t flags_after;
    } cases[] = {
        {0x80, 3, 0, 0x80, 2, 0, 0x1A},
        {0xC0, -1, 0, 0x00, -1, 0, 0x1A},
        {0x80, 0, 0, 0x80, 0, 2, 0x10},  // a zero word: on past it, without the burn
        {0xC0, 0, 0, 0x80, 0, 0, 0x10},  // bit 6 holds it there (and is cleared by the volleys)
        {0x80, 0, 2, 0x80, 0, 2, 0x1A},
        {0x00, 5, 4, 0x00, 0, 0, 0x1A},  // no charge: the resting frame, counters cleared
        {0x80, 0, 0xFFFE, 0x80, 0, 0, 0x10},  // the offset is signed: the zero word before the list
    };
    hm.poke_rom16(CORE_LIST - 2, 0);
    // A trap for reading the offset as unsigned. 0xFFFE must mean two bytes before the list, where
    // the zero lets the offset step from -2 to 0; read as +65534 it would find this 9 and stay
    // put.
    hm.poke_rom16(CORE_LIST + 0xFFFE, 9);
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.cmd0) * 1000 + k.timer);
        part(CORE, CORE_LIST);
        hm.put16(P + 62, uint16_t(k.timer));
        hm.put16(P + 58, k.offset);
        // A frame that is not the core's own, so that the last check can tell whether the row put
        // the resting frame back or left the charging one alone.
        hm.put32(P + 16, SHOT_FRAME);
        // The bomb is on in each case, so the burn itself marks the path taken: flags 0x1A come
        // with -0x4000 in the core, while 0x10 comes with no damage.
        hm.put8(RAM_BOMB_STATE, 0x04);
        hm.put8(P + 53, 2);
        hm.put8(HEAD + 53, 0);
        block().cmd0(k.cmd0).no_hit(0).write(hm);
        ASSERT_TRUE(tick(CORE).done());
        // A hit is passed to the head; the core keeps its own only while it takes no damage.
        const bool straight_on = k.flags_after == 0x10;
        // On the path without the burn, the old hit value 2 goes to the head and the core's byte
        // is cleared. On the other path the old value is dropped first, and the burn's 1 appears
        // in both places.
        EXPECT_EQ(hm.ram8(HEAD + 53), straight_on ? 2 : 1);
        EXPECT_EQ(obj(P).hit_by(), straight_on ? 0 : 1);
        EXPECT_EQ(block().cmd0(), k.cmd0_after);
        EXPECT_EQ(int16_t(hm.ram16(P + 62)), k.timer_after);
        EXPECT_EQ(hm.ram16(P + 58), k.offset_after);
        EXPECT_EQ(obj(P).coll_flags(), k.flags_after);
        EXPECT_EQ(obj(P).hp(), k.flags_after == 0x10 ? 0 : -0x4000);
        EXPECT_EQ(obj(P).frame(), k.cmd0 & 0x80 ? SHOT_FRAME : CORE_FRAME);
    }
}

// ---- fan ------------------------------------------------------------------------------------------

TEST_F(Guns, TheFanHoldsAtItsMarkerWithOneSoundAndBurstsFiveShotsOnFiringFrames) {
    // {1, frame}, the hold marker (a lone word 0), {1, frame}, the end.
    for (uint32_t list : {FAN_LIST, FAN_OWN_LIST}) {
        // An entry is a count word and a frame long, 6 bytes. The marker word therefore sits at
        // offset 6, the second entry at 8 and the end at 14, and these are the offsets checked at
        // +58 below.
        put_anim_list(hm, list, {{1, SHOT_FRAME}});
        hm.poke_rom16(list + 6, 0);
        put_anim_list(hm, list + 8, {{1, SHOT_FRAME + 8}, {-1, 0}});
    }
    part(FAN, FAN_OWN_LIST);
    hm.put32(RAM_RNG_SEED, 0x11112222);
    block().cmd1(0x08 | 0x10).write(hm);
    hm.put16(RAM_GAME_FRAME, 9);  // (256 x 2304) >> 16 = 9
    std::vector<std::vector<uint8_t>> sounds;
    // The frame counter is not advanced by a tick, so it stays at 9 and each tick spent on the
    // marker fires. The first tick shows the opening frame, the second reaches the marker with the
    // hold sound and a burst, the third only bursts.
    for (int f = 0; f < 3; f++) {
        const RowResult r = tick(FAN);
        ASSERT_TRUE(r.done());
        sounds.push_back(played(r));
    }
    EXPECT_EQ(sounds, (std::vector<std::vector<uint8_t>>{{}, {27, 59}, {59}}));
    EXPECT_EQ(hm.ram8(P + 52), 0xFF);
    EXPECT_EQ(hm.ram16(P + 58), 6) << "held on the marker while bit 3 stays";
    // One random draw turns the whole burst: masked with 0x1F00 it adds 0 to 31 heading steps to
    // each shot. The base headings are 0x70, 0x64 and 0x7C, 12 steps apart, with 0x70 used twice.
    const uint32_t l1 = draws(0x11112222, 1)[0] & 0x1F00;
    const std::vector<uint32_t> first = {0x06070000 | ((l1 + 0x7000) & 0xFFFF), 0x06070000 | ((l1 + 0x6400) & 0xFFFF),
                                         0x06070000 | ((l1 + 0x7C00) & 0xFFFF), 0x06070000 | ((l1 + 0x7000) & 0xFFFF)};
    std::vector<uint32_t> fan_shots = shots(0x0CCF72);
    // Two bursts of four. The fifth shot of each burst is of the other kind and shares the 0x64
    // heading. Only the first burst's headings are compared.
    ASSERT_EQ(fan_shots.size(), 8u);
    EXPECT_EQ(std::vector<uint32_t>(fan_shots.begin(), fan_shots.begin() + 4), first);
    EXPECT_EQ(shots(0x0CDCA0).front(), 0x06070000 | ((l1 + 0x6400) & 0xFFFF));

    // Bit 3 off: past the marker, to the list's end, and back at rest.
    block().cmd1(0).write(hm);
    // Release takes four ticks: the first steps over the marker to offset 8, the second shows that
    // entry, the third meets the end and clears the flag and offset, and the fourth draws the
    // resting frame.
    ASSERT_TRUE(tick(FAN).done());
    EXPECT_EQ(hm.ram16(P + 58), 8);
    ASSERT_TRUE(tick(FAN).done());
    EXPECT_EQ(obj(P).frame(), SHOT_FRAME + 8);
    EXPECT_EQ(hm.ram8(P + 52), 0xFF);
    ASSERT_TRUE(tick(FAN).done());
    EXPECT_EQ(hm.ram8(P + 52), 0);
    EXPECT_EQ(hm.ram16(P + 58), 0);
    ASSERT_TRUE(tick(FAN).done());
    EXPECT_EQ(obj(P).frame(), FAN_FRAME);
}

// Without cmd1 bit 4, or off its period, the fan holds at its marker with
// its sound but fires nothing.
TEST_F(Guns, TheFanHoldsWithoutFiringWhileCmd1Bit4IsClearOrOffItsPeriod) {
    for (uint32_t list : {FAN_LIST, FAN_OWN_LIST}) {
        put_anim_list(hm, list, {{1, SHOT_FRAME}});
        hm.poke_rom16(list + 6, 0);
        put_anim_list(hm, list + 8, {{1, SHOT_FRAME + 8}, {-1, 0}});
    }
    struct Case {
        uint8_t cmd1;
        uint16_t frame;
        bool fires;
    } cases[] = {{0x08, 9, false}, {0x18, 10, false}, {0x18, 18, true},
                 // The frame word is unsigned: 32769 is 9 x 3641.
                 {0x18, 0x8001, true}};
    // Frame 0x8001 tells signed from unsigned division: 32769 is a multiple of 9, but read as
    // signed it is -32767, which is not.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.cmd1) + " " + std::to_string(k.frame));
        pool_all_free(hm);
        head(0x1242EC);
        part(FAN, FAN_OWN_LIST);
        block().cmd1(k.cmd1).write(hm);
        hm.put16(RAM_GAME_FRAME, k.frame);
        std::vector<std::vector<uint8_t>> sounds;
        for (int f = 0; f < 3; f++) {
            const RowResult r = tick(FAN);
            ASSERT_TRUE(r.done());
            sounds.push_back(played(r));
        }
        // The hold sound belongs to arriving at the marker and is expected in each case. Only 59,
        // the sound of the burst, depends on the firing condition.
        EXPECT_EQ(sounds, k.fires ? (std::vector<std::vector<uint8_t>>{{}, {27, 59}, {59}})
                                  : (std::vector<std::vector<uint8_t>>{{}, {27}, {}}));
        EXPECT_EQ(hm.ram8(P + 52), 0xFF);
        EXPECT_EQ(hm.ram16(P + 58), 6);
        EXPECT_EQ(shots(0x0CCF72).size(), k.fires ? 8u : 0u);
        EXPECT_EQ(shots(0x0CDCA0).size(), k.fires ? 2u : 0u);
    }
}

// Each part frees itself, undrawn, in the frame it sees the head end the parts.
TEST_F(Guns, EachPartFreesItselfOnceTheHeadEndsItsParts) {
    for (const uint32_t state : {CANNON, CORE, FAN, 0x12554Eu, ZOOM}) {
        SCOPED_TRACE(hex(state));
        part(state, CORE_LIST);
        // Every command bit is on, so a part that acted on its commands before checking the head
        // would leave shots or a sprite behind.
        block().cmd0(0xFF).cmd1(0xFF).write(hm);
        end_parts();
        // Sets the sprite pointer back to the start, so that the sprites counted below can only
        // come from this tick.
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = tick(state);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 5, 3));
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_TRUE(live(9, 2, SEED).empty());
        // Undoes end_parts for the next state. The head itself is not rebuilt inside this loop.
        hm.put8(HEAD + 89, 0);
    }
}

// The fan steps one list but looks for the marker and the end in another, at the same offset. At
// offset 6 the shared list holds a count of 0 and its own holds 5, so no hold begins. Both lists
// must keep matching offsets for the gun to behave.
TEST_F(Guns, TheFanTestsTheCountWordOfItsOwnListAtTheOffsetItStepsTheSharedListBy) {
    put_anim_list(hm, FAN_LIST, {{1, SHOT_FRAME}, {0, SHOT_FRAME + 8}, {-1, 0}});
    put_anim_list(hm, FAN_OWN_LIST, {{1, SHOT_FRAME}, {5, SHOT_FRAME + 8}, {-1, 0}});
    part(FAN, FAN_OWN_LIST);
    block().cmd1(0x08).write(hm);
    for (int f = 0; f < 3; f++) ASSERT_TRUE(tick(FAN).done());
    EXPECT_EQ(hm.ram8(P + 52), 0) << "its own list has no marker there";
    EXPECT_EQ(hm.ram16(P + 58), 6);

    // Its own list's end, read in the middle of a step of the shared list,
    // starts both counters over.
    put_anim_list(hm, FAN_LIST, {{3, SHOT_FRAME}, {-1, 0}});
    put_anim_list(hm, FAN_OWN_LIST, {{-1, 0}});
    part(FAN, FAN_OWN_LIST);
    // Set by hand to stand for a fan already in its sequence; only then does a cleared flag prove
    // that the end was seen.
    hm.put8(P + 52, 0xFF);
    block().cmd1(0).write(hm);
    ASSERT_TRUE(tick(FAN).done());
    EXPECT_EQ(hm.ram8(P + 52), 0);
    EXPECT_EQ(hm.ram16(P + 58), 0);
    EXPECT_EQ(hm.ram16(P + 62), 0);
}

TEST_F(Guns, AFanOrSpreaderWhoseFrameCannotBeDrawnDeclinesBeforeItsHoldSound) {
    // Each stands at its list's hold marker with its command bits set, so a
    // frame it could draw would play the hold sound and fire.
    constexpr uint32_t SPREADER = 0x12554E, SPREADER_LIST = 0x12598C;
    struct Case {
        uint32_t state, list;
        uint8_t cmd0, cmd1;
    } cases[] = {{FAN, FAN_OWN_LIST, 0x00, 0x18}, {SPREADER, SPREADER_LIST, 0x60, 0x00}};
    put_anim_list(hm, FAN_LIST, {{1, SHOT_FRAME}});
    hm.poke_rom16(FAN_LIST + 6, 0);
    // Sizes of 0 count as 65536 each way, which gives a frame the row cannot draw without any real
    // frame data of that size.
    put_grid_frame(hm, SHOT_FRAME + 0x80, 0, 0, 0x0D00);  // 65536 x 65536 cells
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state));
        put_anim_list(hm, k.list, {{1, SHOT_FRAME}});
        hm.poke_rom16(k.list + 6, 0);
        part(k.state, k.list);
        // Offset 6 lies just past the single entry, on the marker. The part starts the tick there,
        // so the drawing check is the one thing that can come before the sound and the shots.
        hm.put16(P + 58, 6);
        hm.put32(P + 16, SHOT_FRAME + 0x80);
        block().cmd0(k.cmd0).cmd1(k.cmd1).write(hm);
        EXPECT_TRUE(declined_clean(call_obj_row(k.state, P)));
    }
}

// ---- spreader and cannon --------------------------------------------------------------------------

TEST_F(Guns, TheSpreaderStepsItsListTwiceAFrameHoldsAtItsMarkerAndFiresTwoFiveWaySpreadsOnce) {
    constexpr uint32_t LIST = 0x12598C;
    put_anim_list(hm, LIST, {{2, SHOT_FRAME}});
    hm.poke_rom16(LIST + 6, 0);
    put_anim_list(hm, LIST + 8, {{1, SHOT_FRAME + 8}, {-1, 0}});
    part(0x12554E, LIST);
    block().cmd0(0x40 | 0x20).write(hm);
    hm.put8(RAM_SND_ALT, 1);  // its sounds from the other set
    std::vector<std::vector<uint8_t>> sounds;
    for (int f = 0; f < 3; f++) {
        const RowResult r = tick(0x12554E);
        ASSERT_TRUE(r.done());
        sounds.push_back(played(r));
    }
    // The first entry's count of 2 is used up sooner because the list is walked twice per tick.
    // Hold sound and spread both come on the second tick, and the third is silent because bit 5
    // has been used up while bit 6 keeps the hold.
    EXPECT_EQ(sounds, (std::vector<std::vector<uint8_t>>{{}, {110, 124}, {}}));
    // Five headings 0x10 apart, centred on 0: 0xE0, 0xF0, 0x00, 0x10 and 0x20. The two upper bytes
    // differ per shot. The same five arguments are used for both kinds of shot, ten shots in all.
    const std::vector<uint32_t> spread{0x2801E000, 0x2A05F000, 0x2C0B0000, 0x29111000, 0x27152000};
    EXPECT_EQ(shots(0x0CC756), spread);
    EXPECT_EQ(shots(0x0CDCA0), spread);
    EXPECT_EQ(block().cmd0(), 0x40);
    EXPECT_EQ(hm.ram16(P + 58), 6);
    EXPECT_EQ(hm.ram16(P + 62), 0) << "the marker's count starts over";

    block().cmd0(0x01).write(hm);  // the sweep's bit alone is not the spreader's
    ASSERT_TRUE(tick(0x12554E).done());
    EXPECT_EQ(hm.ram16(P + 58), 8) << "past the marker";
    // One tick is enough to go from offset 8 to the end and reset, where the fan needs two,
    // because of the second walk.
    ASSERT_TRUE(tick(0x12554E).done());
    EXPECT_EQ(hm.ram8(P + 52), 0) << "the second walk reached the end";
    EXPECT_EQ(hm.ram16(P + 58), 0);
    ASSERT_TRUE(tick(0x12554E).done());
    EXPECT_EQ(obj(P).frame(), 0x03A0F8u);

    // A count of 1: the frame's own step shows it and the second walk passes
    // it in the same frame, starting the count over at the marker.
    put_anim_list(hm, LIST, {{1, SHOT_FRAME}});
    hm.poke_rom16(LIST + 6, 0);
    part(0x12554E, LIST);
    hm.put8(RAM_SND_ALT, 0);
    block().cmd0(0x40).write(hm);
    const RowResult r = tick(0x12554E);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(P).frame(), SHOT_FRAME);
    EXPECT_EQ(hm.ram16(P + 58), 6);
    EXPECT_EQ(hm.ram16(P + 62), 0);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_HOLD});
}

TEST_F(Guns, TheShotsOfTheCoreAndTheCannonGoOnIntoGroupTenPastAFullGroupNine) {
    put_anim_list(hm, 0x1258E0, {{4, SHOT_FRAME}, {-1, 0}});
    struct Case {
        const char* what;
        uint32_t handler;
        std::function<void()> run;
    } cases[] = {
        {"six seeds", SEED, [&] {
             part(CORE, CORE_LIST);
             block().cmd0(0x60).write(hm);
             ASSERT_TRUE(tick(CORE).done());
         }},
        {"cannon", 0x0CCE0E, [&] {
             part(CANNON, 0x1258E0);
             // Twice the 34-frame period at the fixture's rank, so the cannon is sure to fire when
             // the run is made.
             hm.put16(RAM_GAME_FRAME, 68);
             block().cmd0(0x02).write(hm);
             ASSERT_TRUE(tick(CANNON).done());
         }},
    };
    for (const Case& k : cases) EXPECT_EQ(landings(9, 2, k.handler, k.run), landing_groups(9, 2)) << k.what;
}

// Starts the cannon from its record, then checks firing against rank and frame, joining the
// collision lists, declining, and being freed. The expected periods agree with (384 - rank) x 34
// >> 8: rank 128 gives 256 and so 34, and rank 400 wraps to 65520 and so 8701.
TEST_F(Guns, TheCannonFiresOnBit1AtItsRankScaledPeriodAndNeverTakesDamage) {
    put_obj(hm, 5, 3, GameObj{}.handler(0x125016).parent(HEAD).param(0x1258D8).coll_flags(0x10));
    hm.poke_rom16(0x1258D8, 10);
    hm.poke_rom16(0x1258DA, 20);
    put_anim_list(hm, 0x1258E0, {{4, SHOT_FRAME}, {-1, 0}});
    ASSERT_TRUE(tick(0x125016).done());
    EXPECT_EQ(obj(P).coll_flags(), 0x0A);
    EXPECT_EQ(obj(P).param(), 0x1258E0u);
    EXPECT_EQ(obj(P).handler(), CANNON);
    struct Case {
        uint16_t rank, frame;
        uint8_t cmd0;
        bool fires;
    } cases[] = {{128, 68, 0x02, true},  {128, 69, 0x02, false}, {128, 68, 0x01, false}, {377, 69, 0x02, true},
                 // Every 34 frames at rank 128: not every 68, nor every 17.
                 {128, 34, 0x02, true},  {128, 51, 0x02, false},
                 // The frame word and 384 - rank are unsigned: 32776 is 34 x 964; past rank 384 the period is 8701.
                 {128, 0x8008, 0x02, true}, {400, 8701, 0x02, true}, {400, 8700, 0x02, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame));
        pool_all_free(hm);
        // The head's colour differs from the 0 that part() writes, so finding 0x33 on the cannon
        // shows that it was copied during this tick.
        head(0x1242EC, 0x33);
        part(CANNON, 0x1258E0);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        block().cmd0(k.cmd0).write(hm);
        ASSERT_TRUE(tick(CANNON).done());
        EXPECT_EQ(shots(0x0CCE0E), k.fires ? std::vector<uint32_t>{0x16108000} : std::vector<uint32_t>{});
        EXPECT_EQ(obj(P).colour(), 0x33);
        EXPECT_EQ(obj(P).pixel_x(), 130);
    }
    // While the boss can be hit it joins both lists.
    for (const uint8_t no_hit : {0, 0xFF}) {
        part(CANNON, 0x1258E0);
        // Both lists are emptied before each pass, otherwise the entry made while the boss could
        // be hit would still be there for the pass with no_hit set.
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        block().cmd0(0).no_hit(no_hit).write(hm);
        ASSERT_TRUE(tick(CANNON).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), no_hit ? std::vector<uint32_t>{} : std::vector<uint32_t>{P});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), no_hit ? std::vector<uint32_t>{} : std::vector<uint32_t>{P});
    }
    // A frame it cannot draw declines before any shot; the end of the parts frees it.
    put_grid_frame(hm, SHOT_FRAME + 0x80, 0, 0, 0x0D00);  // 65536 x 65536 cells
    put_anim_list(hm, 0x1258E0, {{4, SHOT_FRAME + 0x80}, {-1, 0}});
    pool_all_free(hm);
    head(0x1242EC);
    part(CANNON, 0x1258E0);
    // The loop above ended on rank 400, so the rank is put back to make frame 68 a firing frame
    // again. Without that, the lack of a shot would prove nothing about the decline.
    hm.put16(RAM_RANK_WORD, 128);
    hm.put16(RAM_GAME_FRAME, 68);
    block().cmd0(0x02).write(hm);
    EXPECT_TRUE(declined_clean(call_obj_row(CANNON, P)));
    // The list still points to the frame that cannot be drawn, yet the tick now completes: the
    // cannon checks for the end of the parts before it tries to draw.
    end_parts();
    ASSERT_TRUE(tick(CANNON).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 3));
}

// ---- zoom part ------------------------------------------------------------------------------------

TEST_F(Guns, TheZoomPartGrowsFor63FramesOfBit0AndHidesOnThe64th) {
    // Non-zero hit points, flip, counter and long at +84 go in, so that the zeroes checked after
    // the start are its own work.
    put_obj(hm, 5, 3, GameObj{}.handler(ZOOM_START).parent(HEAD).hp(3).flip(2));
    hm.put32(P + 84, 0xFFFFFFFF);
    hm.put16(P + 34, 0x1234);
    ASSERT_TRUE(tick(ZOOM_START).done());
    EXPECT_EQ(obj(P).frame(), ZOOM_FRAME);
    EXPECT_EQ(hm.ram32(P + 84), 0u);
    EXPECT_EQ(hm.ram16(P + 34), 0);
    EXPECT_EQ(obj(P).hp(), 0);
    EXPECT_EQ(obj(P).handler(), ZOOM);

    block().cmd0(0x01).write(hm);
    // Each tick adds 0x400 to the counter at +34, and 63 x 0x400 is 0xFC00. That is above the
    // limit of 0xFBFF, so the next tick changes the state and leaves the counter as it is.
    for (int f = 0; f < 63; f++) ASSERT_TRUE(tick(ZOOM).done());
    EXPECT_EQ(hm.ram16(P + 34), 0xFC00);
    EXPECT_EQ(obj(P).handler(), ZOOM);
    ASSERT_TRUE(tick(ZOOM).done());
    EXPECT_EQ(hm.ram16(P + 34), 0xFC00);
    EXPECT_EQ(obj(P).handler(), ZOOM_HIDDEN);

    // Bit 0 of cmd1 keeps the part hidden. Once it is clear, the counter returns to 0 and the part
    // can grow again.
    block().cmd1(0x01).write(hm);
    ASSERT_TRUE(tick(ZOOM_HIDDEN).done());
    EXPECT_EQ(obj(P).handler(), ZOOM_HIDDEN);
    block().cmd1(0).write(hm);
    hm.put16(P + 36, 0x1357);
    ASSERT_TRUE(tick(ZOOM_HIDDEN).done());
    EXPECT_EQ(hm.ram16(P + 34), 0);
    EXPECT_EQ(hm.ram16(P + 36), 0x1357) << "the counter is a word";
    EXPECT_EQ(obj(P).handler(), ZOOM);
}

// The zoom is the counter's upper byte after this tick's growth: 0x4C00 becomes 0x5000 and gives
// 0x50. For the 2 by 3 frame the added offsets agree with zoom x 3 >> 5 across and zoom x 2 >> 5
// down: 80 gives 7 and 5. 0xF4 counts as -12 and gives -2 and -1, rounded down.
TEST_F(Guns, TheZoomPartsOffsetFollowsItsSignedZoomTimesItsFrameSize) {
    struct Case {
        uint16_t counter;
        uint8_t cmd0;
        int16_t x, y;
        uint8_t zoom;
    } cases[] = {{0x4C00, 0x01, -112 + 7, -56 + 5, 0x50}, {0x5000, 0x00, -112 + 7, -56 + 5, 0x50},
                 {0xF000, 0x01, -112 - 2, -56 - 1, 0xF4},
                 // 64511 is not above the limit: it grows once more, to a zoom of -1.
                 {0xFBFF, 0x01, -112 - 1, -56 - 1, 0xFF}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.counter));
        put_obj(hm, 5, 3, GameObj{}.handler(ZOOM).parent(HEAD).frame(ZOOM_FRAME));
        hm.put16(P + 34, k.counter);
        block().cmd0(k.cmd0).write(hm);
        ASSERT_TRUE(tick(ZOOM).done());
        EXPECT_EQ(int16_t(hm.ram16(P + 80)), k.x);
        EXPECT_EQ(int16_t(hm.ram16(P + 82)), k.y);
        EXPECT_EQ(obj(P).zoom_y(), k.zoom);
        EXPECT_EQ(obj(P).zoom_x(), k.zoom);
        // The position is rebuilt from the head's x of 120 plus the fresh offset, within the same
        // tick.
        EXPECT_EQ(obj(P).pixel_x(), 120 + k.x);
    }
}

// ---- seed shot ------------------------------------------------------------------------------------

TEST_F(Guns, TheSeedShotStartsAtTheCoresPointWithItsHeadingAndFlightTime) {
    // The fractions 0x1111 and 0x2222 must survive in the seed: the offsets are added to the whole
    // pixels only. A seed with offsets 14 and 10 has its box centre, 12 in from its corner, at
    // (144, 130), the point the core aims from.
    const uint32_t core = put_obj(hm, 5, 4, GameObj{}.x(fix(130) + 0x1111).y(fix(120) + 0x2222));
    struct Case {
        uint32_t arg;
        uint8_t flip;
        int16_t dx = 2, dy = -2;  // -12 plus the offset bytes
    } cases[] = {{0x0E0A3F28, 1}, {0x0E0A401E, 0}, {0x0E0ABF14, 0}, {0x0E0AC0FF, 1},
                 // The offset bytes are signed.
                 {0xF0FB3F28, 1, -28, -17}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.arg));
        // The slot is filled with leftovers such as flip 0xFF and colour 0x77, so a field the
        // start forgets to write is noticed.
        put_obj(hm, 9, 0, GameObj{}.handler(SEED).parent(core).param(k.arg).flip(0xFF).colour(0x77).zoom_y(3).coll_flags(4).base_colour(0x55));
        hm.put16(obj_addr(9, 0) + 58, 0x1234);
        hm.put16(obj_addr(9, 0) + 62, 0x5678);
        ASSERT_TRUE(call_obj_row(SEED, obj_addr(9, 0), RegsAfter::kept).done());
        const GameObj o = obj(obj_addr(9, 0));
        EXPECT_EQ(o.x(), fix(130 + k.dx) + 0x1111);
        EXPECT_EQ(o.y(), fix(120 + k.dy) + 0x2222);
        EXPECT_EQ(o.angle(), uint16_t(k.arg & 0xFF00));
        EXPECT_EQ(o.flip(), k.flip);
        EXPECT_EQ(o.colour(), 0) << "the flip word is cleared first";
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.zoom_y(), 0);
        EXPECT_EQ(o.coll_flags(), 0);
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.timer(), k.arg & 0xFF);
        EXPECT_EQ(o.hp(), fix(5));
        EXPECT_EQ(o.attack(), fix(1));
        EXPECT_EQ(o.speed(), 10);
        EXPECT_EQ(o.behaviour_timer(), 200);
        EXPECT_EQ(o.coll_flags(), 0);
        EXPECT_EQ(o.box_left(), 2);
        EXPECT_EQ(o.box_right(), 22);
        EXPECT_EQ(o.box_top(), 2);
        EXPECT_EQ(o.box_bottom(), 22);
        EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 58), 0) << "its animation from the start";
        EXPECT_EQ(hm.ram16(obj_addr(9, 0) + 62), 0);
        EXPECT_EQ(o.handler(), SEED_FLIGHT);
    }
}

// Adds a seed in flight to the same setting. The base constructor has already placed the head,
// player and frames. The list written here gives the flight an animation to show, and without a
// frame from it the row declines.
class Seed : public Guns {
protected:
    static constexpr uint32_t S = obj_addr(9, 0);
    Seed() { put_anim_list(hm, FAN_LIST, {{2, SHOT_FRAME}, {2, SHOT_FRAME + 8}, {-1, 0}}); }
    // A seed as its start leaves it.
    void seed(int16_t x, int16_t y, uint16_t timer) {
        put_obj(hm, 9, 0, GameObj{}.handler(SEED_FLIGHT).parent(P).frame(SHOT_FRAME).x(fix(x)).y(fix(y)).hp(fix(5)).speed(10).timer(timer)
                              .flip(0).colour(0).zoom_y(0).zoom_x(0).attack(fix(1)).coll_flags(0).hit_by(0).box_left(2)
                              .box_right(22).box_top(2).box_bottom(22).anim_list(0).anim_timer(0));
        // The 200 is the score that the death and vortex tests expect for one seed.
        hm.put16(S + 76, 200);
        hm.put16(S + 32, 0x0000);
    }
    RowResult fly() { return call_obj_row(SEED_FLIGHT, S, RegsAfter::kept); }
};

// Covers the flight in order: moving and joining the lists, the colours after a hit, then the
// burst. The two halves use fresh seeds, since the hit sequence needs three ticks and the burst
// ends the flight.
TEST_F(Seed, ItFliesItsTimeOnScreenThenBurstsIntoFourShotsFannedAroundThePlayer) {
    seed(100, 100, 5);
    block().no_hit(0xFF).write(hm);  // it joins both lists whatever the boss's no_hit
    const RowResult r = fly();
    ASSERT_TRUE(r.done());
    // With heading 0 the x step takes its sine from entry 64, a quarter of the 256-step circle on,
    // and multiplies it by the speed of 10.
    EXPECT_EQ(obj(S).pixel_x(), 100 + int16_t((10 * sin_entry(64)) >> 16));
    EXPECT_EQ(obj(S).timer(), 4);
    EXPECT_EQ(obj(S).handler(), SEED_FLIGHT);
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{S});
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{S});
    EXPECT_FALSE(drawn_sprites(hm).empty());
    EXPECT_EQ(obj(S).colour(), obj(S).base_colour()) << "not hit";

    // A hit shows colour 6, then 8 and the hit is over.
    seed(100, 100, 5);
    hm.put8(S + 79, 0x21);
    hm.put8(S + 53, 1);
    ASSERT_TRUE(fly().done());
    EXPECT_EQ(obj(S).colour(), 6);
    ASSERT_TRUE(fly().done());
    EXPECT_EQ(obj(S).colour(), 8);
    EXPECT_EQ(obj(S).hit_by(), 0);
    ASSERT_TRUE(fly().done());
    EXPECT_EQ(obj(S).colour(), 0x21);

    hm.put32(RAM_TARGET_PLAYER, 0);  // the fan turns round 128: m = 0x9380
    seed(100, 100, 1);
    ASSERT_TRUE(fly().done());
    EXPECT_EQ(live(9, 2, 0x0CCD5C).size(), 4u);
    std::vector<uint32_t> burst;
    for (uint32_t a : live(9, 2, 0x0CCD5C)) burst.push_back(obj(a).param());
    // The fan starts at 0x8000 + 0x1380 and drops by 0x0D00 per shot. As 0x1380 is one and a half
    // such steps, the four headings lie evenly about 0x8000, two on each side.
    EXPECT_EQ(burst, (std::vector<uint32_t>{0x10109380, 0x10108680, 0x10107980, 0x10106C80}));
    EXPECT_EQ(obj(S).handler(), SEED_BURST);

    // The flight time is a word countdown: a word of 1 or 0 runs out, as does
    // one past 0x8000; 2 and 0x8000 fly on.
    struct Case {
        uint16_t timer;
        bool bursts;
    } cases[] = {{2, false}, {1, true}, {0, true}, {0x8000, false}, {0x8001, true}};
    // The word is lowered first and then tested as signed: 0x8000 becomes 0x7FFF and flies on,
    // 0x8001 becomes 0x8000 and bursts, and 0 becomes 0xFFFF and bursts as well.
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.timer));
        pool_all_free(hm);
        head(0x1242EC);
        seed(100, 100, k.timer);
        ASSERT_TRUE(fly().done());
        EXPECT_EQ(obj(S).handler(), k.bursts ? SEED_BURST : SEED_FLIGHT);
        EXPECT_EQ(live(9, 2, 0x0CCD5C).size(), k.bursts ? 4u : 0u);
        EXPECT_EQ(obj(S).timer(), uint16_t(k.timer - 1));
    }
}

TEST_F(Seed, TheBurstFansAroundTheAngleFromItsCentreToThePlayersBoxCentre) {
    seed(140, 122, 1);
    ASSERT_TRUE(fly().done());
    // Player 1's box centre is (164, 140); the shot's centre lies 16 right and
    // below. Close to it, where a pixel either way turns the angle.
    const int dx = 164 - (obj(S).pixel_x() + 16), dy = 140 - (obj(S).pixel_y() + 16);
    // The distances are passed on as unsigned numbers, so a negative one would turn into a huge
    // value. The check stops the test before that can happen.
    ASSERT_TRUE(dx >= 0 && dx < 64 && dy >= 0 && dy < 64) << dx << "," << dy;
    // Kept in 16 bits so that the subtractions below wrap within the heading word and never reach
    // the 0x1010 above it.
    const uint16_t m = uint16_t((angle_of(uint32_t(dx), uint32_t(dy)) << 8) + 0x1380);
    std::vector<uint32_t> burst;
    for (uint32_t a : live(9, 2, 0x0CCD5C)) burst.push_back(obj(a).param());
    EXPECT_EQ(burst, (std::vector<uint32_t>{0x10100000u | m, 0x10100000u | uint16_t(m - 0xD00), 0x10100000u | uint16_t(m - 0x1A00),
                                            0x10100000u | uint16_t(m - 0x2700)}));
}

// The last positions that still fly are -32 and 320 across, and -32 and 232 down; one pixel
// further bursts. A burst at the edge leaves the timer at 50, while one caused by the timer has
// lowered it first.
TEST_F(Seed, LeavingTheScreenBurstsAtOnceWithoutCountingDown) {
    struct Case {
        int16_t x, y;
        bool bursts;
    } cases[] = {{-20, 100, false}, {-40, 100, true}, {300, 100, false}, {330, 100, true}, {100, 240, true}, {100, -40, true},
                 {-32, 100, false}, {-33, 100, true}, {320, 100, false}, {321, 100, true},
                 {100, 232, false}, {100, 233, true}, {100, -32, false}, {100, -33, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        pool_all_free(hm);
        head(0x1242EC);
        seed(k.x, k.y, 50);
        hm.put16(S + 66, 0);
        ASSERT_TRUE(fly().done());
        EXPECT_EQ(obj(S).handler(), k.bursts ? SEED_BURST : SEED_FLIGHT);
        EXPECT_EQ(obj(S).timer(), k.bursts ? 50 : 49);
    }
}

// The seed's death in its variants: who is paid for each hit byte, the debris size, fractional hit
// points, and the shutdown. Both 1 and 2 pay the parent of the hitting shot here, unlike the core,
// where 2 pays the hitting object itself.
TEST_F(Seed, DestroyedItPaysItsShooterAndLeavesACrackAndOneFragment) {
    put_grid_frame(hm, SHOT_FRAME + 0x40, 2, 3, 0x0D00);
    seed(100, 100, 30);
    hm.put32(S + 16, SHOT_FRAME + 0x40);
    hm.put32(S + 36, 0);
    hm.put8(S + 53, 2);
    hm.put32(S + 54, SHOT);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = fly();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(score(1), 200u);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED + SOUND_ALT_SHIFT});
    std::vector<uint32_t> debris;
    for (uint32_t a : live(0, 1, OBJ_STATE_FRAGMENT)) debris.push_back(obj(a).param());
    // The fragment's argument carries the frame's two sizes times 8, one per byte: 2 x 8 is 0x10
    // and 3 x 8 is 0x18.
    EXPECT_EQ(debris, std::vector<uint32_t>{0x1018});
    EXPECT_EQ(obj(S).handler(), SEED_DEATH);
    // Each size times 8 keeps only its low byte's top five bits.
    hm.poke_rom16(SHOT_FRAME + 0x400, 0x21);
    hm.poke_rom16(SHOT_FRAME + 0x402, 0x3F);
    seed(100, 100, 30);
    hm.put32(S + 16, SHOT_FRAME + 0x400);
    hm.put32(S + 36, 0);
    hm.put8(S + 53, 2);
    hm.put32(S + 54, SHOT);
    ASSERT_TRUE(fly().done());
    debris.clear();
    for (uint32_t a : live(0, 1, OBJ_STATE_FRAGMENT)) debris.push_back(obj(a).param());
    EXPECT_EQ(debris, (std::vector<uint32_t>{0x1018, 0x08F8}));
    // The second death took the score to 400. Setting it back to 200 keeps the next expected total
    // at 400.
    put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(200));

    // Hit by a ship's shot (1): its parent too.
    seed(100, 100, 30);
    hm.put32(S + 36, 0);
    hm.put8(S + 53, 1);
    hm.put32(S + 54, SHOT);
    ASSERT_TRUE(fly().done());
    EXPECT_EQ(score(1), 400u);
    // Any other hit byte pays the hitting object itself.
    seed(100, 100, 30);
    // The shot itself is the payee here, so its long at +72 is cleared first and then read as a
    // score.
    hm.put32(S + 36, 0);
    hm.put8(S + 53, 4);
    hm.put32(S + 54, SHOT);
    hm.put32(SHOT + 72, 0);
    ASSERT_TRUE(fly().done());
    EXPECT_EQ(score(1), 400u);
    EXPECT_EQ(hm.ram32(SHOT + 72), 200u);
    hm.put8(RAM_SND_ALT, 0);
    hm.put32(SHOT + 72, 0);

    // Hit points are a signed long: a fraction below 0 is death, a fraction
    // above 0 with the integer word 0 flies on.
    for (const int32_t hp : {-0x8000, 0x8000}) {
        SCOPED_TRACE(hp);
        seed(100, 100, 30);
        hm.put32(S + 36, uint32_t(hp));
        hm.put8(S + 53, 4);
        hm.put32(S + 54, SHOT);
        ASSERT_TRUE(fly().done());
        EXPECT_EQ(obj(S).handler(), hp < 0 ? SEED_DEATH : SEED_FLIGHT);
        EXPECT_EQ(hm.ram32(SHOT + 72), hp < 0 ? 200u : 0u);
        hm.put32(SHOT + 72, 0);
    }

    // Shut down: the same end without points, even when shot down in that frame.
    seed(100, 100, 30);
    hm.put32(S + 36, 0);
    hm.put8(S + 53, 4);
    hm.put32(S + 54, SHOT);
    // With the shutdown flag set, the hit points of 0 still lead to the death state, but neither
    // the player nor the hitting object is paid.
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    ASSERT_TRUE(fly().done());
    EXPECT_EQ(score(1), 400u);
    EXPECT_EQ(hm.ram32(SHOT + 72), 0u);
    EXPECT_EQ(obj(S).handler(), SEED_DEATH);
    for (uint32_t row : {SEED_BURST, SEED_DEATH}) {
        ASSERT_TRUE(call_obj_row(row, S, RegsAfter::kept).done());
        EXPECT_TRUE(obj_is_free(hm, 9, 0));
        // Marks the slot as used again, so the second row also has a live object to free.
        obj_set_free(hm, 9, 0, false);
    }
}

// All four starts read the same 8-byte record: two offset words, then the box as left, top, right,
// bottom. The list pointer moves on to the byte after it. The values are chosen so that swapped
// fields or a lost sign show up, such as -3 for the left edge.
TEST_F(Guns, ThePartStartsTakeOffsetAndBoxFromTheirRecordsAndOnlyTheCannonRefusesDamage) {
    struct Case {
        uint32_t start, rec, next;
        uint8_t flags;
    } cases[] = {{0x125016, 0x1258D8, CANNON, 0x0A}, {0x1250BC, 0x1258E8, CORE, 0x00},
                 {0x1253B0, 0x125918, FAN, 0x00},    {0x12552E, 0x125984, 0x12554E, 0x00}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.start));
        hm.poke_rom16(k.rec, uint16_t(-30));
        hm.poke_rom16(k.rec + 2, 12);
        hm.poke_rom_bytes(k.rec + 4, {uint8_t(-3), 4, 25, 26});
        put_obj(hm, 5, 3, GameObj{}.handler(k.start).parent(HEAD).param(k.rec).hp(9).attack(2).coll_flags(0xF0).base_colour(5));
        ASSERT_TRUE(tick(k.start).done());
        const GameObj o = obj(P);
        EXPECT_EQ(int16_t(hm.ram16(P + 80)), -30);
        EXPECT_EQ(int16_t(hm.ram16(P + 82)), 12);
        EXPECT_EQ(o.box_left(), -3);
        EXPECT_EQ(o.box_top(), 4);
        EXPECT_EQ(o.box_right(), 25);
        EXPECT_EQ(o.box_bottom(), 26);
        EXPECT_EQ(o.param(), k.rec + 8);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.attack(), fix(1));
        EXPECT_EQ(o.coll_flags(), k.flags);
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.handler(), k.next);
    }
}

// The vortex changes the state but does not cut the flight short: the same tick still counts the
// timer from 30 to 29, enters the hazard list and draws one sprite. The flight must therefore not
// write its own state over the one the pull-in has set.
TEST_F(Seed, ASeedCaughtInTheVortexPaysTheScoringPlayerAndStillMovesCollidesAndDraws) {
    seed(100, 100, 30);
    hm.put8(S + 79, 0x2C);
    hm.put32(S + 80, 0x12345678);  // the start's offsets, which the flight leaves alone
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    // A radius this large takes distance out of the question, so in the cases below only the x
    // limits decide whether the seed is caught.
    hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
    ASSERT_TRUE(fly().done());
    EXPECT_EQ(score(1), 200u);
    EXPECT_EQ(obj(S).colour(), 0x2C);
    EXPECT_EQ(hm.ram32(S + 80), 0x12345678u);
    EXPECT_EQ(obj(S).handler(), COLL_STATE_VORTEX_END) << "the pull-in's state stands";
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{S});
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    EXPECT_EQ(obj(S).timer(), 29);

    // Caught only with its pixel x from -10 to 284.
    struct Case {
        int16_t x;
        bool caught;
    } cases[] = {{-10, true}, {-11, false}, {284, true}, {285, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.x);
        // Each catch adds 200, so the score is cleared to make every case readable on its own.
        hm.put32(PLAYER_RECS[1] + 72, 0);
        seed(k.x, 100, 30);
        ASSERT_TRUE(fly().done());
        EXPECT_EQ(score(1), k.caught ? 200u : 0u);
        EXPECT_EQ(obj(S).handler(), k.caught ? COLL_STATE_VORTEX_END : SEED_FLIGHT);
    }
}

TEST_F(Seed, ASeedWhoseAnimationShowsNoFrameOrWhoseFrameCannotBeDrawnDeclines) {
    // A first count of 0 yields no frame at all. The second half gives a valid count but a frame
    // too large to draw, so the two reasons for declining are tested separately.
    put_anim_list(hm, FAN_LIST, {{0, SHOT_FRAME}, {-1, 0}});
    seed(100, 100, 30);
    EXPECT_TRUE(declined_clean(call_obj_row(SEED_FLIGHT, S)));
    put_grid_frame(hm, SHOT_FRAME + 0x80, 0, 0, 0x0D00);  // 65536 x 65536 cells
    put_anim_list(hm, FAN_LIST, {{2, SHOT_FRAME + 0x80}, {-1, 0}});
    EXPECT_TRUE(declined_clean(call_obj_row(SEED_FLIGHT, S)));
}

}  // namespace
