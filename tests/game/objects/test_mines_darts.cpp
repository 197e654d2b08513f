// Mines, scatter bombs, re-aiming darts and stretching shots through their
// rows, with the register results of the register-form states, and the
// rank-shrunk random range.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_script10.h"
#include "game/core/rng.h"
#include "game/core/tasks.h"
#include "game/objects/fn_0CC2DE.h"
#include "game/objects/obj_0CDDA6.h"
#include "tests/game/objects/proj_fixture.h"

namespace {

using namespace tq_test;

// ROM addresses of three animation lists. The constructor points each at a frame record of its
// own, 10 for the first, 11 for the second and 12 for the third, so the tile of a drawn sprite
// tells which list it came from.
constexpr uint32_t MINE_ANIM = 0x0CC710, BURST_ANIM = 0x0CC742, BOMB_ANIM = 0x0CCB8E;

// Fixture shared by the tests below. They build the record under test at obj, run one handler row
// on it, then compare fields, collision lists, written ranges and, for the states checked by
// register, the whole register set. The parent stands in another group of the pool, so a write
// that strays into it falls outside the ranges a test allows.
class Small : public ProjTest {
protected:
    const uint32_t obj = obj_addr(9, 6);
    const uint32_t parent = obj_addr(3, 2);
    const uint32_t shooter = obj_addr(0, 5);
    const uint32_t player = PLAYER1_REC;

    // Lays down the ROM tables the states read and the RAM they start from. Each test then changes
    // just what its case needs, so a value set here is the default for a field or word a test does
    // not mention.
    Small() {
        rom_atan_byte(hm);
        rom_roots(hm);
        // Entry i points at frame record i, so a frame address found in a dart's record gives back
        // the table index that the state worked out.
        rom_longs(hm, DART_FRAMES, 32, [](uint32_t i) { return frame_rec(i); });
        for (uint32_t list : {MINE_ANIM, BURST_ANIM, BOMB_ANIM}) {
            const uint32_t f = list == MINE_ANIM ? 10 : list == BURST_ANIM ? 11 : 12;
            // A list is laid out as a word, the long address of a frame record at offset 2, and a
            // word of -1 at offset 6. With a single frame in it the tile stays the same however
            // many frames a test runs.
            hm.poke_rom16(list, 5);
            hm.poke_rom32(list + 2, frame_rec(f));
            hm.poke_rom16(list + 6, uint16_t(-1));
        }
        // The frame at this address is the one a dart takes for its pause, which has no entry in
        // the table of 32 directions.
        hm.poke_rom32(0x062D98, 0x00010001);
        hm.poke_rom16(0x062D98 + 4, 0x0777);
        // Positions are 16.16 fixed point. The fractions 0x1111 and 0x2222 are not 0, so a start
        // that copied just the parent's whole pixels would be seen.
        put_obj(hm, 3, 2, GameObj().x(0x00801111).y(0x00602222));
        // Rank 128 is the neutral point of the random range, where n comes back unscaled; the
        // tests that depend on the rank set their own.
        hm.put16(RAM_RANK_WORD, 128);
    }

    // Fills *regs with the baseline registers before the row runs. A test then overwrites the ones
    // the state is expected to change and compares the full set, so a register changed by mistake
    // fails as surely as a wrong result. The baseline is taken anew on each call, so earlier edits
    // to it do not carry over.
    RowResult call_regs(uint32_t row, native_regs_t* regs) {
        *regs = obj_row_returned_regs(obj);
        return call_obj_row(row, obj);
    }
    GameObj rec() const { return GameObj::at(hm, obj); }
    // n bytes of the record from offset off.
    AddrRange field(uint32_t off, uint32_t n) const { return {obj + off, obj + off + n - 1}; }
};

// What a drawn hazard's frame writes outside its record: the first sprite,
// the sprite pointer, and the hazard list's first entry and end.
constexpr AddrRange SPRITE_BYTES{SPRITE_START, SPRITE_START + 15}, SPRITE_PTR_BYTES{RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3},
                    HAZARD_ENTRY{COLL_HAZARD_LIST, COLL_HAZARD_LIST + 3}, HAZARD_END{COLL_HAZARD_END, COLL_HAZARD_END + 3};

// ---- random range --------------------------------------------------------------------

TEST_F(Small, TheRandomRangeShrinksWithRankAndIsNeverZero) {
    // The range is n x (384 - rank) >> 8, and 1 when that gives 0. D1 is checked whole because the
    // product is rotated right by 8 and not shifted: 300 at rank 129 gives 300 x 255 = 0x00012AD4,
    // which becomes 0xD400012A, with the range 0x012A in the low word and the bits below it in the
    // top byte.
    struct Case {
        uint16_t n, rank;
        uint32_t d1;
    };
    // The rows cover n of 0, a product too small to reach the low word, and products that leave
    // bits above it. Where the minimum of 1 steps in, the whole of D1 is 1: 7 at rank 383 does not
    // keep its 0x0700 in the high word.
    const Case cases[] = {{1, 128, 0x00000001}, {0, 128, 1},          {100, 128, 0x00000064},
                          {100, 0, 0x00000096}, {100, 256, 0x00000032}, {7, 383, 1},  // 0x0700 below the low word
                          {300, 129, 0xD400012A}, {1000, 200, 0xC00002CE}, {101, 128, 0x00000065},
                          {0x9000, 128, 0x00009000},   // n is the whole low word, unsigned
                          {1, 400, 0xF00000FF}};       // a rank past 384 leaves 0xFFF0, unsigned
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.n) + " at " + std::to_string(k.rank));
        hm.put16(RAM_RANK_WORD, k.rank);
        // The same seed for each case, so the results differ by the range alone.
        hm.put32(RAM_RNG_SEED, 0x9ABC1234);
        native_regs_t want;
        native_regs_t regs = entry_regs();
        // The high word is filled with ones to show that n is read from D0's low word and the rest
        // is ignored.
        regs.d[0] = 0xFFFF0000u | k.n;
        regs.a[0] = obj;
        const StackCall stack;
        const RowResult r = call_row(0x0CC2DE, stack, regs);
        ASSERT_TRUE(r.done());
        want = returned_regs(stack, regs);
        // The generator steps by seed x 7 + 5 modulo 2^32, and its high word is what gets divided.
        // From 0x9ABC1234 the next seed is 0x3B247F71, so the word divided is 0x3B24, or 15140.
        const uint32_t seed = 0x9ABC1234u * 7 + 5;
        const uint16_t range = uint16_t(k.d1), high = uint16_t(seed >> 16);
        want.d[1] = k.d1;
        // The remainder, from 0 to range - 1, ends in the low word and the quotient in the high
        // one, the reverse of how the 68000's DIVU leaves them. For a range of 100, 15140 gives
        // quotient 151 and remainder 40, so D0 is 0x00970028.
        want.d[0] = uint32_t(high / range) << 16 | high % range;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), seed);
        EXPECT_TRUE(writes_only(r, {{RAM_RNG_SEED, RAM_RNG_SEED + 3}}));
    }
}

// ---- mine ----------------------------------------------------------------------------

TEST_F(Small, StartsPlaceMineAndBombAndLeaveTheirRegisters) {
    // Both start rows run on the same record. They share the placing and differ in box, first
    // drift and the fields that the mine alone sets, which is what the conditional values below
    // pick out.
    for (uint32_t row : {0x0CC570u, 0x0CCA8Eu}) {
        SCOPED_TRACE(hex(row));
        const bool mine = row == 0x0CC570;
        // The parameter packs signed offsets and a direction: 0x06 is x + 6, 0xFB is y - 5 and
        // 0x9A the direction. The low byte 0x77 shows up in none of the results. The other fields
        // get values unlike the mine's own, so one that the bomb should leave alone is told from
        // one that was set.
        put_obj(hm, 9, 6, GameObj().handler(row).parent(parent).param(0x06FB9A77).hp(0x50000).colour(3).base_colour(4)
                              .behaviour_timer(0x4321).timer(0x1234));
        native_regs_t want;
        const RowResult r = call_regs(row, &want);
        ASSERT_TRUE(r.done());
        const GameObj o = rec();
        // Both axes take the parameter's offset less 8 pixels, here -2 and -13, and the parent's
        // fraction is kept.
        EXPECT_EQ(o.x(), 0x00801111 + ((6 - 8) << 16));
        EXPECT_EQ(o.y(), 0x00602222 + ((-5 - 8) << 16));
        EXPECT_EQ(o.angle(), 0x9A);
        EXPECT_EQ(o.box_left(), mine ? 1 : 3);
        EXPECT_EQ(o.box_right(), mine ? 14 : 12);
        EXPECT_EQ(o.box_top(), mine ? 1 : 3);
        EXPECT_EQ(o.box_bottom(), mine ? 14 : 12);
        // The drift is in 256ths of a speed unit, so the mine starts at 10 and the bomb at 12. The
        // tick states take 80 off it each frame and use its high byte as the speed.
        EXPECT_EQ(hm.ram16(obj + MINE_DRIFT), mine ? 0x0A00 : 0x0C00);
        EXPECT_EQ(o.speed(), 0);
        EXPECT_EQ(o.attack(), 0x10000);
        EXPECT_EQ(o.hp(), mine ? 1 : 0x50000);
        EXPECT_EQ(o.behaviour_timer(), mine ? 10 : 0x4321);
        EXPECT_EQ(o.base_colour(), mine ? 0 : 4);
        EXPECT_EQ(o.timer(), mine ? 600 : 0x1234);
        EXPECT_EQ(o.handler(), mine ? MINE_STATE_TICK : BOMB_STATE_TICK);
        // The fields the start clears hold the record's unset bytes before it.
        EXPECT_EQ(hm.ram16(obj + OBJ_FLIP), 0);
        EXPECT_EQ(hm.ram16(obj + OBJ_ZOOM), 0);
        EXPECT_EQ(hm.ram16(obj + OBJ_COLL_FLAGS), 0);
        EXPECT_EQ(hm.ram16(obj + OBJ_ANIM_LIST), 0);
        EXPECT_EQ(hm.ram16(obj + OBJ_ANIM_TIMER), 0);
        // The two words at 80 and 82 keep the offsets from the parent in whole pixels, with the 8
        // already taken off.
        EXPECT_EQ(int16_t(hm.ram16(obj + 80)), 6 - 8);
        EXPECT_EQ(int16_t(hm.ram16(obj + 82)), -5 - 8);
        EXPECT_TRUE(writes_only(r, {{obj, obj + OBJ_SIZE - 1}}));
        // Only the low word of D0 is worked on, so the parameter's high word 0x06FB is still above
        // the last offset computed, y's -13. D1 holds the direction, zero-extended.
        want.d[0] = 0x06FB0000 | uint16_t(-13);
        want.d[1] = 0x9A;
        want.a[1] = parent;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// It drifts at its direction, so that the x step is the speed times the
// table's entry for the direction + 64 and the y step the speed times the
// direction's own; at 0x88 both are negative, and so is D1's high word. Near
// the x axis the two entries differ enough for D1's high word to tell them apart.
TEST_F(Small, TheMineDriftsToAHaltAndHangsAsAShootableHazard) {
    for (const uint32_t heading : {0x08u, 0x88u}) {
        SCOPED_TRACE(hex(heading));
        pool_all_free(hm);
        put_obj(hm, 9, 6, GameObj().handler(MINE_STATE_START).parent(parent).param(heading << 8));
        // There are 256 directions to a turn, so the entry 64 further on, a quarter turn, serves
        // as the cosine from the same table.
        const int32_t cosine = sin_entry(heading + 64), sine = sin_entry(heading);
        native_regs_t want;
        ASSERT_TRUE(call_regs(0x0CC570, &want).done());
        uint16_t drift = 0x0A00;
        // The drift of 0x0A00 is 2560, or 32 steps of 80, so it reaches exactly 0 on frame 32.
        // Frames 33 and 34 show that it is held at 0 and does not go negative, which for the
        // scatter bomb is the signal to burst apart.
        for (int f = 1; f <= 34; f++) {
            SCOPED_TRACE(f);
            // The lists and the sprite pointer are set back before each call, so the mine's entry
            // is the first in each list and its sprite the first drawn, as the checks and the
            // allowed ranges assume.
            put_coll_list(hm, COLL_TARGETS, {});
            put_coll_list(hm, COLL_HAZARDS, {});
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            const int32_t x0 = rec().x(), y0 = rec().y();
            const RowResult r = call_regs(MINE_STATE_TICK, &want);
            ASSERT_TRUE(r.done());
            // Mirrors the state's order: 80 comes off first and the new value sets this frame's
            // speed. The first move is therefore at 0x09B0 >> 8 = 9, not at 10.
            drift = (drift - 80) & 0x8000 ? 0 : uint16_t(drift - 80);
            EXPECT_EQ(hm.ram16(obj + MINE_DRIFT), drift);
            EXPECT_EQ(rec().speed(), drift >> 8);
            EXPECT_EQ(rec().x() - x0, (drift >> 8) * cosine);
            EXPECT_EQ(rec().y() - y0, (drift >> 8) * sine);
            // The mine is listed both as a target, so shots can hit it, and as a hazard, so it can
            // hurt; the scatter bomb's tick writes no target entry.
            EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{obj});
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{obj});
            EXPECT_EQ(sprite_tile(0), frame_tile(10));
            // The draw leaves the sprite's x, cut to 12 bits, in D0's high word. The low word is 0
            // here.
            want.d[0] = uint32_t(rec().pixel_x() & 0xFFF) << 16;
            // D1: the x step's high word, its low word the draw's flip bits (none).
            want.d[1] = uint32_t((drift >> 8) * cosine) & 0xFFFF0000u;
            want.a[1] = COLL_HAZARD_LIST + 4;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_EQ(rec().timer(), 600 - f);
            // The record's allowed writes are the counter, frame, drift, animation, speed and the
            // position inside the 12 bytes from OBJ_FRAME. A field such as the colour or the hit
            // points must stay as it was on a frame without a hit.
            EXPECT_TRUE(writes_only(r, {field(OBJ_TIMER, 2), field(OBJ_FRAME, 12), field(MINE_DRIFT, 2),
                                        field(OBJ_ANIM_LIST, 6), field(OBJ_SPEED, 2), SPRITE_BYTES, SPRITE_PTR_BYTES,
                                        HAZARD_ENTRY, HAZARD_END, {COLL_TARGET_LIST, COLL_TARGET_LIST + 3},
                                        {COLL_TARGET_END, COLL_TARGET_END + 3}}));
        }
        EXPECT_EQ(hm.ram16(obj + MINE_DRIFT), 0) << "halted within 32 frames";
    }
    // The counter's last frame bursts it.
    native_regs_t want;
    // Offset 6 is the counter. At 1, the next call takes it to 0, so the mine bursts without the
    // test running out all 600 frames.
    hm.put16(obj + 6, 1);
    const int16_t x = rec().pixel_x(), y = rec().pixel_y();
    ASSERT_TRUE(call_regs(MINE_STATE_TICK, &want).done());
    EXPECT_EQ(rec().handler(), MINE_STATE_BURST);
    EXPECT_EQ(rec().timer(), 40);
    EXPECT_EQ(rec().box_left(), 4);
    EXPECT_EQ(rec().box_bottom(), 27);
    // Moving the record by -8 keeps the larger box on the same centre. With x at 100 the mine's
    // box of 1 to 14 covers 101 to 114; the burst at 92 with 4 to 27 covers 96 to 119, and both
    // are centred on 107.5. The box and the position must change together.
    EXPECT_EQ(rec().pixel_x(), x - 8);
    EXPECT_EQ(rec().pixel_y(), y - 8);
    EXPECT_EQ(rec().colour(), 28);
    EXPECT_EQ(rec().coll_flags() & 0x02, 0x02) << "the burst takes no damage";

    // The x step multiplies the whole speed word signed: a high byte left set
    // (the drift writes only the low one) makes it negative.
    pool_all_free(hm);
    put_obj(hm, 9, 6, GameObj().handler(MINE_STATE_START).parent(parent).param(0x00002000));
    ASSERT_TRUE(call_regs(0x0CC570, &want).done());
    // Offset 66 is the high byte of the speed word. The first tick puts 9 in the low byte, so the
    // word reads 0xFF09, or -247, and the mine moves against its direction.
    hm.put8(obj + 66, 0xFF);
    put_coll_list(hm, COLL_TARGETS, {});
    put_coll_list(hm, COLL_HAZARDS, {});
    hm.put32(RAM_SPRITE_PTR, SPRITE_START);
    const RowResult back = call_regs(MINE_STATE_TICK, &want);
    ASSERT_TRUE(back.done());
    EXPECT_EQ(rec().speed(), int16_t(0xFF09));
    EXPECT_EQ(back.regs.d[1] >> 16, uint32_t(int16_t(0xFF09) * sin_entry(0x20 + 64)) >> 16);
}

// A hit that leaves it standing flashes colour 6, then 8, then its base colour.
TEST_F(Small, AHitMineFlashesSixThenEightThenItsBaseColour) {
    put_obj(hm, 9, 6, GameObj().handler(MINE_STATE_START).parent(parent).param(0));
    native_regs_t want;
    ASSERT_TRUE(call_regs(0x0CC570, &want).done());
    // The start sets the base colour to 0, so a different one is put in to show that the flash
    // ends by reading the field. The hit points are set to 0x10000 so that the hit does not burst
    // the mine.
    hm.put8(obj + 79, 0x15);
    hm.put32(obj + 36, 0x10000);
    hm.put8(obj + 53, 1);
    // The hit mark is set once, before the loop. The first frame shows colour 6 and leaves the
    // mark at 1, the second shows 8 and clears it, and the third finds no mark and takes the base
    // colour, so one hit flashes for two frames.
    for (const auto& [colour, hit_by] : {std::pair{6, 1}, std::pair{8, 0}, std::pair{0x15, 0}}) {
        SCOPED_TRACE(colour);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        ASSERT_TRUE(call_regs(MINE_STATE_TICK, &want).done());
        EXPECT_EQ(rec().colour(), colour);
        EXPECT_EQ(rec().hit_by(), hit_by);
        EXPECT_EQ(rec().handler(), MINE_STATE_TICK);
    }
}

// The score finds its player by two links: the mine's long at 54 names the shot that hit it, and
// that shot's parent is the player's record. The points come from the mine's behaviour timer word,
// which the start set to 10.
TEST_F(Small, AMineShotOnItsFirstFrameScoresAndBursts) {
    put_obj(hm, 9, 6, GameObj().handler(MINE_STATE_START).parent(parent));
    native_regs_t want;
    ASSERT_TRUE(call_regs(0x0CC570, &want).done());
    put_obj(hm, 0, 5, GameObj().parent(player));
    hm.put32(player + 72, 0x500);
    hm.put32(obj + 36, 0);
    // Two flags are set beforehand so that the burst is seen to add its own bit to them rather
    // than store a fresh value.
    hm.put8(obj + 52, COLL_SHOTS_PASS | COLL_NO_DAMAGE_DEALT);
    hm.put8(obj + 53, 1);
    hm.put32(obj + 54, shooter);
    // The burst starts its own animation by clearing the list position and the timer. Without that
    // it would carry on from the mine's position in a list that is not its own.
    hm.put16(obj + OBJ_ANIM_LIST, 0x0123);
    hm.put16(obj + OBJ_ANIM_TIMER, 0x0456);
    hm.put16(obj + OBJ_ANIM_LIST + 2, 0x0789);  // the word between them is not the burst's
    const int16_t x = rec().pixel_x(), y = rec().pixel_y();
    const RowResult r = call_regs(MINE_STATE_TICK, &want);
    ASSERT_TRUE(r.done());
    // The ranges have no drift, speed, sprite or collision list in them: on the frame it bursts,
    // the mine neither moves along its direction nor is drawn or listed. The x and y writes are 2
    // bytes each, as just the whole pixels shift.
    EXPECT_TRUE(writes_only(r, {{player + 72, player + 75}, field(OBJ_HANDLER, 4), field(OBJ_TIMER, 2),
                                field(OBJ_X, 2), field(OBJ_Y, 2), field(OBJ_COLOUR, 1), field(OBJ_BOX_LEFT, 8),
                                field(OBJ_COLL_FLAGS, 1), field(OBJ_ANIM_LIST, 2), field(OBJ_ANIM_TIMER, 2)}));
    EXPECT_EQ(hm.ram32(player + 72), 0x500u + 10);
    const GameObj o = rec();
    EXPECT_EQ(o.handler(), MINE_STATE_BURST);
    EXPECT_EQ(o.pixel_x(), x - 8);
    EXPECT_EQ(o.pixel_y(), y - 8);
    EXPECT_EQ(o.box_right(), 27);
    EXPECT_EQ(o.colour(), 28);
    EXPECT_EQ(o.coll_flags(), COLL_SHOTS_PASS | COLL_NO_DAMAGE_DEALT | COLL_NO_DAMAGE_TAKEN) << "the other bits kept";
    EXPECT_EQ(hm.ram16(obj + OBJ_ANIM_LIST), 0);
    EXPECT_EQ(hm.ram16(obj + OBJ_ANIM_TIMER), 0);
    EXPECT_EQ(o.timer(), 40);
    // D0 is left with the points added and A1 with the player's record.
    want.d[0] = 10;
    want.a[1] = player;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(sprites(), 0u);
}

// The burst is listed as a hazard on each of its 40 frames, the one that frees it included, so the
// listing comes before the free. A1 just past the first hazard entry shows the same on each frame.
TEST_F(Small, TheBurstHurtsForFortyFramesOrUntilItLeavesTheBounds) {
    put_obj(hm, 9, 6, GameObj().handler(MINE_STATE_BURST)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0).x(100 << 16)
                               .y(100 << 16).timer(40));
    native_regs_t want;
    for (int f = 1; f <= 40; f++) {
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = call_regs(MINE_STATE_BURST, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 9, 6), f == 40) << f;
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{obj});
        EXPECT_EQ(r.regs.d[1] & 0xFFFF, 100u) << "the y word, last tested";
        EXPECT_EQ(r.regs.a[1], COLL_HAZARD_LIST + 4);
    }
}

// Both keep to the projectile bounds, edges included, the x edge tested
// first; D1's low word is the word last tested. Out of them the burst is
// freed and the bomb ends in its death effect.
TEST_F(Small, BurstAndScatterBombKeepToTheBoundsEdgesIncluded) {
    // The bounds are x from -20 to 300 and y from -30 to 250. The d1 field is the coordinate the
    // state tested last: y when x passed, x when x failed. The row at -21, 400 is out on both axes
    // and expects -21, which shows that y is not reached.
    struct Case {
        int16_t x, y;
        bool inside;
        int16_t d1;
    };
    const Case cases[] = {{-20, 100, true, 100}, {300, -30, true, -30},  {100, 250, true, 250},
                          {-21, 100, false, -21}, {301, 100, false, 301}, {100, -31, false, -31},
                          {100, 251, false, 251}, {-21, 400, false, -21}};
    for (const uint32_t state : {MINE_STATE_BURST, BOMB_STATE_TICK}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(state) + " at " + std::to_string(k.x) + "," + std::to_string(k.y));
            pool_all_free(hm);
            put_obj(hm, 9, 6, GameObj().handler(state).anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0)
                                  .base_colour(0).x(k.x * 0x10000).y(k.y * 0x10000).timer(40).angle(0).speed(0));
            hm.put16(obj + MINE_DRIFT, 0x00A0);  // the bomb: slowed to 0x50, no whole pixel, not yet scattering
            // The list is emptied for each case, so A1 gives away whether the record was added: it
            // ends at the first entry's end if so, and elsewhere if another step came last.
            put_coll_list(hm, COLL_HAZARDS, {});
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            native_regs_t want;
            const RowResult r = call_regs(state, &want);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(r.regs.d[1] & 0xFFFF, uint16_t(k.d1));
            if (state == MINE_STATE_BURST) {
                EXPECT_EQ(obj_is_free(hm, 9, 6), !k.inside);
                // A burst out of bounds is freed before its counter is taken down, so the freed
                // record still reads 40. It has by then been listed, as A1 shows in both cases.
                EXPECT_EQ(rec().timer(), k.inside ? 39 : 40);
                EXPECT_EQ(r.regs.a[1], COLL_HAZARD_LIST + 4);
                if (k.inside) {
                    EXPECT_TRUE(writes_only(r, {field(OBJ_TIMER, 2), field(OBJ_FRAME, 4), field(OBJ_ANIM_LIST, 6),
                                                SPRITE_BYTES, SPRITE_PTR_BYTES, HAZARD_ENTRY, HAZARD_END}));
                }
            } else {
                // The bomb is not freed at the edge: its record turns into the death effect, which
                // goes on living in the same slot and plays sound 9. The burst, by contrast,
                // vanishes at once.
                EXPECT_FALSE(obj_is_free(hm, 9, 6));
                EXPECT_EQ(rec().handler(), k.inside ? BOMB_STATE_TICK : PROJ_STATE_DEATH);
                EXPECT_EQ(r.regs.a[1], k.inside ? COLL_HAZARD_LIST + 4 : death_rec(1) + 2);
                if (!k.inside) {
                    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 9u);
                    EXPECT_TRUE(played(r, 9));
                } else {
                    EXPECT_TRUE(writes_only(r, {field(OBJ_FRAME, 4), field(MINE_DRIFT, 2), field(OBJ_ANIM_LIST, 6),
                                                SPRITE_BYTES, SPRITE_PTR_BYTES, HAZARD_ENTRY, HAZARD_END}));
                }
            }
        }
    }
}

TEST_F(Small, TheLevelFlagEndsMineBurstAndBombInTheirDeathEffects) {
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    // The effect field is the number of the death record, and dx the shift expected on both axes.
    // The burst's 8 undoes the -8 it took when it grew, so the effect stands where the mine stood.
    struct Case {
        uint32_t state;
        uint32_t effect;
        int16_t dx;
    };
    for (const Case& k : {Case{MINE_STATE_TICK, 0, 0}, Case{MINE_STATE_BURST, 1, 8}, Case{BOMB_STATE_TICK, 1, 0}}) {
        SCOPED_TRACE(hex(k.state));
        put_obj(hm, 9, 6, GameObj().handler(k.state)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0)
                                   .x(100 << 16).y(90 << 16));
        native_regs_t want;
        const RowResult r = call_regs(k.state, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
        EXPECT_EQ(rec().pixel_x(), 100 + k.dx);
        EXPECT_EQ(rec().pixel_y(), 90 + k.dx);
        // Just the low word of D0 is replaced: by 9, the sound word, for effect 1, and by 0 for
        // effect 0, which is silent. A1 ends 2 bytes into the death record.
        want.d[0] = (want.d[0] & 0xFFFF0000u) | (k.effect ? 9 : 0);
        want.a[1] = death_rec(k.effect) + 2;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(played(r, 9), k.effect == 1);
    }
}

// The scatter bomb is taken the same way and gives nothing.
TEST_F(Small, TheVortexTakesTheMineAndCreditsTheScoringPlayer) {
    // The mine runs first and the bomb second, on the same score. The total of 0x40 + 0x8019 =
    // 0x8059 must therefore stand unchanged after the bomb, although its record holds the same
    // points word.
    hm.put32(RAM_SCORING_PLAYER, player);
    hm.put32(player + 72, 0x40);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    for (const uint32_t state : {MINE_STATE_TICK, BOMB_STATE_TICK}) {
        SCOPED_TRACE(hex(state));
        const bool mine = state == MINE_STATE_TICK;
        // A score word with its top bit set shows it is added zero-extended.
        put_obj(hm, 9, 6, GameObj().handler(state)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).x(50 << 16).y(60 << 16).hp(1)
                                   .behaviour_timer(0x8019)
                              .colour(6).base_colour(2).frame(frame_rec(1)).timer(100).angle(0).speed(0));
        hm.put16(obj + MINE_DRIFT, mine ? 0 : 0x0100);  // at rest; the bomb still far from scattering
        put_coll_list(hm, COLL_HAZARDS, {});
        native_regs_t want;
        const RowResult r = call_regs(state, &want);
        ASSERT_TRUE(r.done());
        // Far outside the vortex's radius (0), so it circles in.
        EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX);
        // A record taken by the vortex is not listed on that frame, so it does no harm from the
        // moment it is taken.
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
        if (mine) {
            EXPECT_EQ(hm.ram32(player + 72), 0x40u + 0x8019);
            EXPECT_EQ(r.regs.d[0], 0x8019u);
            EXPECT_EQ(r.regs.a[1], player);
            EXPECT_EQ(rec().colour(), 2) << "its base colour, not the flash";
        } else {
            EXPECT_EQ(hm.ram32(player + 72), 0x40u + 0x8019) << "nothing more";
            EXPECT_EQ(rec().colour(), 6);
        }
    }
    // On screen is pixel x + 10 at most 294, unsigned: 284 and -10 are taken,
    // 285 and -11 drift on, mine and scatter bomb alike.
    for (const uint32_t state : {MINE_STATE_TICK, BOMB_STATE_TICK})
        for (const int16_t x : {int16_t(284), int16_t(285), int16_t(-10), int16_t(-11)}) {
            SCOPED_TRACE(hex(state) + " " + std::to_string(x));
            put_coll_list(hm, COLL_TARGETS, {});
            put_coll_list(hm, COLL_HAZARDS, {});
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            put_obj(hm, 9, 6, GameObj().handler(state)
                                       .anim_list(0).anim_timer(0).flip(0).hit_by(0).x(int32_t(uint32_t(uint16_t(x)) << 16))
                                       .y(60 << 16).hp(1).behaviour_timer(10)
                                  .colour(6).base_colour(2).frame(frame_rec(1)).timer(100).angle(0).speed(0));
            hm.put16(obj + MINE_DRIFT, state == MINE_STATE_TICK ? 0 : 0x0100);
            native_regs_t want;
            ASSERT_TRUE(call_regs(state, &want).done());
            // The test is unsigned, so a position off the left becomes a large number: -11 + 10 is
            // 0xFFFF, which is above 294, while -10 + 10 is 0. One comparison covers both edges.
            const bool taken = x == 284 || x == -10;
            EXPECT_EQ(rec().handler() == state, !taken);
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS).empty(), taken);
        }
    hm.put8(RAM_BOMB_STATE, 0);
}

// ---- scatter bomb --------------------------------------------------------------------

TEST_F(Small, TheScatterBombStopsAndScattersSixteenFragmentsUnchecked) {
    // With 32 free slots all sixteen fragments fit; with 3 the pool runs out after the third. The
    // bomb goes through the same sixteen rounds and ends in the same state either way.
    for (uint32_t room : {32u, 3u}) {
        SCOPED_TRACE(room);
        pool_all_free(hm);
        put_obj(hm, 3, 2, GameObj().x(0x00801111).y(0x00602222));
        // Group 5 is filled completely and group 6 opened for its first slots, so the fragments
        // have to land in group 6 from slot 0 on, where the loop below looks for them.
        for (uint32_t g : {5u, 6u})
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, g == 6 && s < room);
        put_obj(hm, 9, 6, GameObj().handler(BOMB_STATE_START).parent(parent).param(0x10106000));
        native_regs_t want;
        ASSERT_TRUE(call_regs(0x0CCA8E, &want).done());
        int frames = 0;
        RowResult r;
        uint16_t drift = 0x0C00;
        // The limit of 60 stops the loop if the bomb should fail to change state.
        while (rec().handler() == BOMB_STATE_TICK && frames < 60) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_START);
            put_coll_list(hm, COLL_HAZARDS, {});
            const int32_t x0 = rec().x(), y0 = rec().y();
            r = call_regs(BOMB_STATE_TICK, &want);
            ASSERT_TRUE(r.done());
            frames++;
            drift = uint16_t(drift - 80);
            // The frame that goes negative is the one that scatters, so the checks on the move and
            // the hazard list are left out for it.
            if (drift & 0x8000) break;
            // Along direction 0x60, left and down, at the drift's whole pixels.
            EXPECT_EQ(rec().speed(), drift >> 8) << frames;
            EXPECT_EQ(rec().x() - x0, (drift >> 8) * sin_entry(0x60 + 64)) << frames;
            EXPECT_EQ(rec().y() - y0, (drift >> 8) * sin_entry(0x60)) << frames;
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{obj});
        }
        // The drift starts at 0x0C00, or 3072. After 38 steps of 80 it is 32, and the 39th takes
        // it to -48. Unlike the mine's, it is not held at 0.
        EXPECT_EQ(frames, 39);
        EXPECT_EQ(rec().handler(), BOMB_STATE_SCATTERED);
        EXPECT_EQ(int16_t(hm.ram16(obj + MINE_DRIFT)), -48) << "left negative";
        const uint32_t made = std::min(room, 16u);
        for (uint32_t k = 0; k < made; k++) {
            const GameObj f = GameObj::at(hm, obj_addr(6, k));
            EXPECT_EQ(f.handler(), BOMB_FRAGMENT);
            EXPECT_EQ(f.parent(), obj);
            // The direction sits in bits 8 to 15, so steps of 0x1000 are 16 directions apart and
            // sixteen of them make a full turn. The high word gives each fragment the same
            // offsets, 8 and 8.
            EXPECT_EQ(f.param(), 0x08080000u + 0x1000 * k);
        }
        // D0 is the last allocation's result: the sixteenth fragment's record, or -1 once the
        // group is full. D1's low word has been stepped sixteen times and wrapped from 0xF000 to
        // 0, so it reads 0x08080000 again, also when just three were made.
        want.d[0] = room >= 16 ? obj_addr(6, 15) : 0xFFFFFFFF;
        want.d[1] = 0x08080000;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

// Only a drift that goes below 0 (bit 15) scatters it.
TEST_F(Small, TheScatterBombScattersWhenItsDriftGoesNegative) {
    // A drift of exactly 80 becomes 0 and the bomb lives one frame more; 79 becomes -1 and
    // scatters it. The new drift is stored in both cases.
    for (const auto& [drift, scatters] : {std::pair<uint16_t, bool>{80, false}, {0x0051, false}, {79, true}}) {
        SCOPED_TRACE(drift);
        put_obj(hm, 9, 6, GameObj().handler(BOMB_STATE_TICK)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0)
                                   .x(100 << 16).y(100 << 16).angle(0).speed(0));
        hm.put16(obj + MINE_DRIFT, drift);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        native_regs_t want;
        ASSERT_TRUE(call_regs(BOMB_STATE_TICK, &want).done());
        EXPECT_EQ(hm.ram16(obj + MINE_DRIFT), uint16_t(drift - 80));
        EXPECT_EQ(rec().handler(), scatters ? BOMB_STATE_SCATTERED : BOMB_STATE_TICK);
    }
}

// ---- dart ----------------------------------------------------------------------------

// The frame is the direction's eighth rounded to the nearest, and the last
// four directions wrap round to frame 0.
TEST_F(Small, TheDartGetsItsPassesFromTheRank) {
    // The expected passes fit (F >> 10) + 2 with F = 3072 + 8 x rank taken as a signed word. Rank
    // 128 gives 4096, so 4 + 2 = 6. Rank 0x0E80 brings F to 0x8000, which is -32768, so -32 + 2 =
    // -30.
    struct Case {
        uint16_t rank;
        int16_t passes;
        uint8_t direction;
        uint32_t frame;
    };
    // The frame is (direction + 4) >> 3, cut to 5 bits. 0x7B is 123, and 127 >> 3 is 15; 0xFC is
    // 252, and 256 >> 3 is 32, which wraps to 0.
    for (const Case& k : {Case{0, 5, 0x7B, 15}, Case{128, 6, 0xFB, 31}, Case{0x0E80, -32 + 2, 0xFC, 0}}) {
        SCOPED_TRACE(k.rank);
        hm.put16(RAM_RANK_WORD, k.rank);
        put_obj(hm, 9, 6, GameObj().handler(DART_STATE_START).parent(parent).param(0x04FC0000u | uint32_t(k.direction) << 8));
        const RowResult r = call_obj(0x0CC756, obj);
        ASSERT_TRUE(r.done());
        const GameObj o = rec();
        EXPECT_EQ(int16_t(hm.ram16(obj + DART_PASSES)), k.passes);
        EXPECT_EQ(o.box_left(), 4);
        EXPECT_EQ(o.box_right(), 11);
        EXPECT_EQ(o.box_top(), 4);
        EXPECT_EQ(o.box_bottom(), 11);
        EXPECT_EQ(o.angle(), k.direction);
        EXPECT_EQ(o.frame(), frame_rec(k.frame));
        EXPECT_EQ(o.timer(), 38);
        EXPECT_EQ(o.hp(), 1);
        EXPECT_EQ(o.attack(), 0x10000);
        EXPECT_EQ(o.x(), 0x00801111 + ((4 - 8) << 16));
        EXPECT_EQ(o.y(), 0x00602222 + ((-4 - 8) << 16));
        EXPECT_EQ(hm.ram16(obj + OBJ_FLIP), 0);
        EXPECT_EQ(hm.ram16(obj + OBJ_ZOOM), 0);
        EXPECT_EQ(hm.ram16(obj + OBJ_COLL_FLAGS), 0);
        EXPECT_EQ(hm.ram16(obj + OBJ_ANIM_TIMER), 0);
        EXPECT_EQ(o.handler(), DART_STATE_FLIGHT);
        EXPECT_TRUE(writes_only(r, {{obj, obj + OBJ_SIZE - 1}}));
    }
}

TEST_F(Small, TheDartFliesSlowingPausesThenReAimsAtThePlayer) {
    // Its speed is the counter halved, signed, from any counter.
    for (const uint16_t t : {uint16_t(7), uint16_t(0xFFFC)}) {
        SCOPED_TRACE(t);
        put_obj(hm, 9, 6, GameObj().handler(DART_STATE_FLIGHT)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0)
                                   .x(100 << 16).y(100 << 16).angle(0x10).hp(1).timer(t).frame(frame_rec(0)));
        hm.put16(obj + DART_PASSES, 1);
        ASSERT_TRUE(call_obj(DART_STATE_FLIGHT, obj).done());
        // The counter is halved as it stood before this frame's count, with an arithmetic shift: 7
        // gives 3, and 0xFFFC, or -4, gives -2 and a move backwards.
        const int32_t speed = int16_t(t) >> 1;
        EXPECT_EQ(rec().speed(), speed);
        EXPECT_EQ(rec().x(), (100 << 16) + speed * sin_entry(0x10 + 64));
        EXPECT_EQ(rec().y(), (100 << 16) + speed * sin_entry(0x10));
    }
    put_obj(hm, 9, 6, GameObj().handler(DART_STATE_FLIGHT)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0).x(300 << 16)
                               .y(100 << 16).angle(0x10).hp(1).timer(38)
                          .frame(frame_rec(0)));
    hm.put16(obj + DART_PASSES, 3);
    hm.put32(RAM_TARGET_PLAYER, player);
    // The player's position is at 20 and 24 and its box edges at 44 to 50. The box centre is at +
    // 8 on both axes, so taking 8 off again leaves an aim point of 100, 50.
    hm.put16(player + 20, 100);
    hm.put16(player + 24, 50);
    hm.put16(player + 44, 4);
    hm.put16(player + 46, 12);  // centre x + 8
    hm.put16(player + 48, 6);
    hm.put16(player + 50, 10);  // centre y + 8
    for (int f = 1; f <= 38; f++) {
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const int32_t x0 = rec().x(), y0 = rec().y();
        const RowResult r = call_obj(DART_STATE_FLIGHT, obj);
        ASSERT_TRUE(r.done());
        if (f < 38) {
            EXPECT_TRUE(writes_only(r, {field(OBJ_TIMER, 2), field(OBJ_X, 8), field(OBJ_SPEED, 2), SPRITE_BYTES,
                                        SPRITE_PTR_BYTES, HAZARD_ENTRY, HAZARD_END}));
        }
        // The last frame's move is 0, then the pause shifts it 4 pixels down and right.
        const int32_t speed = (39 - f) >> 1, shift = f == 38 ? 4 << 16 : 0;
        // The flight slows from 19 on frame 1 to 0 on frame 38. That last call also switches to
        // the pause, which has already put its own speed of 2 in the field by the time it is read,
        // while the move was still made at 0.
        EXPECT_EQ(rec().speed(), f == 38 ? 2 : speed) << f;
        EXPECT_EQ(rec().x() - x0, speed * sin_entry(0x10 + 64) + shift) << f;
        EXPECT_EQ(rec().y() - y0, speed * sin_entry(0x10) + shift) << f;
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{obj});
    }
    // Past x max (300) and not freed: only x min and the y bounds are tested.
    EXPECT_FALSE(obj_is_free(hm, 9, 6));
    GameObj o = rec();
    EXPECT_EQ(o.handler(), DART_STATE_PAUSE);
    // A pass is used up when the flight ends, not when the next one begins.
    EXPECT_EQ(hm.ram16(obj + DART_PASSES), 2);
    EXPECT_EQ(o.angle(), 160);
    EXPECT_EQ(o.frame(), 0x062D98u);
    EXPECT_EQ(o.speed(), 2);
    EXPECT_EQ(o.timer(), 16);
    const int32_t px = o.x(), py = o.y();
    for (int f = 1; f <= 16; f++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = call_obj(DART_STATE_PAUSE, obj);
        ASSERT_TRUE(r.done());
        if (f < 16) {
            // The ranges leave out the hazard list and its end, so the dart does no harm while it
            // pauses.
            EXPECT_TRUE(writes_only(r, {field(OBJ_TIMER, 2), field(OBJ_X, 8), field(OBJ_ZOOM, 2), SPRITE_BYTES,
                                        SPRITE_PTR_BYTES}));
        }
        // Both zoom bytes go down by 8 a frame, from 0x78 on the first to 0x08 on the fifteenth;
        // the factor 0x101 puts the same value in each byte.
        if (f < 16) { EXPECT_EQ(hm.ram16(SPRITE_START + 2), uint16_t((0x80 - 8 * f) * 0x101)) << f; }
        // It drifts on at speed 2 along direction 160 while it swells.
        EXPECT_EQ(rec().x(), px + f * 2 * sin_entry(160 + 64)) << f;
        EXPECT_EQ(rec().y(), py + f * 2 * sin_entry(160)) << f;
    }
    o = rec();
    EXPECT_EQ(o.handler(), DART_STATE_FLIGHT);
    EXPECT_EQ(o.timer(), 38);
    // Aimed from its own position at the player's box centre less 8.
    const int16_t dx = int16_t(100 + 8 - 8 - o.pixel_x()), dy = int16_t(50 + 8 - 8 - o.pixel_y());
    // The flight and the shift took the dart beyond the aim point on both axes, so the new
    // direction has to lie between 128 and 192, where both steps are negative.
    EXPECT_LT(dx, 0);
    EXPECT_LT(dy, 0);
    EXPECT_GT(o.angle(), 128);
    EXPECT_LT(o.angle(), 192);
    EXPECT_EQ(o.frame(), frame_rec(((o.angle() + 4) >> 3) & 31));
}

TEST_F(Small, ThePauseReAimsAtThePlayersBoxCentreOrWithoutATargetAtItsDefaultHeading) {
    // The player's box centre less 8 sits 4 left of and 4 below the dart
    // (one pixel either way turns the aim by 4 or more); the dart's x and y
    // differ so that each difference is seen to take its own axis.
    hm.put16(player + 20, 96);
    hm.put16(player + 24, 64);
    hm.put16(player + 44, 4);
    hm.put16(player + 46, 12);
    hm.put16(player + 48, 6);
    hm.put16(player + 50, 10);
    struct Case {
        uint32_t target;
        uint16_t angle;
    };
    for (const Case& k : {Case{0, 128}, Case{player, 96}}) {
        SCOPED_TRACE(hex(k.target));
        // With a counter of 1 the re-aim happens on this very call, and with a speed of 0 the dart
        // is still at 100, 60 when it aims.
        put_obj(hm, 9, 6, GameObj().handler(DART_STATE_PAUSE)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0)
                                   .x(100 << 16).y(60 << 16).angle(160).speed(0).timer(1)
                              .frame(0x062D98));
        hm.put32(RAM_TARGET_PLAYER, k.target);
        ASSERT_TRUE(call_obj(DART_STATE_PAUSE, obj).done());
        EXPECT_EQ(rec().angle(), k.angle);
        EXPECT_EQ(rec().frame(), frame_rec(((k.angle + 4) >> 3) & 31));
    }
}

TEST_F(Small, ADartOutOfPassesOrOffTheLeftEnds) {
    // The counter of 1 makes each row the last frame of a flight, whose speed is 1 >> 1 = 0, so
    // the bounds are tested on the position as given. The edge values -20, -30 and 250 are inside.
    struct Case {
        int16_t x, y;
        uint16_t passes;
        bool freed, effect;
    };
    for (const Case& k : {Case{100, 100, 1, false, true}, Case{-21, 100, 3, true, false}, Case{100, 251, 3, true, false},
                          Case{-20, -30, 3, false, false}, Case{100, -31, 3, true, false}, Case{100, 250, 3, false, false},
                          Case{100, 100, 2, false, false}}) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        put_obj(hm, 9, 6, GameObj().handler(DART_STATE_FLIGHT)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0)
                                   .x(k.x << 16).y(k.y << 16).angle(0x40).hp(1).timer(1)
                              .frame(frame_rec(0)));
        hm.put16(obj + DART_PASSES, k.passes);
        const RowResult r = call_obj(DART_STATE_FLIGHT, obj);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 9, 6), k.freed);
        // Out of bounds the dart is freed without an effect and its handler is left as it was. In
        // bounds, the last pass taken from 1 to 0 ends it in the death effect, while 2 still
        // leaves one and leads to the pause.
        EXPECT_EQ(rec().handler(), k.freed ? DART_STATE_FLIGHT : k.effect ? PROJ_STATE_DEATH : DART_STATE_PAUSE);
    }
    // Hit points below none end it in the death effect as 0 does, and so
    // does the level flag, before it moves.
    for (const auto& [hp, flags] : {std::pair{0, 0}, std::pair{-0x10000, 0}, std::pair{1, 0x10}}) {
        SCOPED_TRACE(hp);
        hm.put8(RAM_GAME_FLAGS, uint8_t(flags));
        put_obj(hm, 9, 6, GameObj().handler(DART_STATE_FLIGHT)
                                   .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0)
                                   .x(100 << 16).y(100 << 16).angle(0x40).hp(hp).timer(5).frame(frame_rec(0)));
        const RowResult r = call_obj(DART_STATE_FLIGHT, obj);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
        // Direction 0x40 puts the step into y, and a counter of 5 would give speed 2, so an
        // unchanged y shows that the dart ended before its move.
        EXPECT_EQ(rec().y(), 100 << 16);
        EXPECT_TRUE(played(r, 9));
    }
}

TEST_F(Small, UnderTheVortexTheDartSpinsThroughItsFrames) {
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put16(RAM_VORTEX_RADIUS, 8);
    // The parameter is given a recognisable value because the vortex state reuses the field: it
    // must hold the address of the dart's frame table afterwards.
    put_obj(hm, 9, 6, GameObj().handler(DART_STATE_FLIGHT)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0).x(40 << 16)
                               .y(30 << 16).hp(1).timer(10)
                          .frame(frame_rec(0)).param(0x12345678));
    const RowResult r = call_obj(DART_STATE_FLIGHT, obj);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), COLL_STATE_VORTEX);
    EXPECT_EQ(hm.ram8(obj + 50), 11);
    EXPECT_EQ(rec().param(), DART_FRAMES);
    // The word at 46 turns through 65536 steps, so >> 11 reduces it to one of 32 frames. The
    // 0x4800 added puts the frame 9 ahead, and the sum is cut to 16 bits: 0xC000 becomes 0x0800,
    // which is frame 1.
    EXPECT_EQ(rec().frame(), frame_rec(uint16_t(hm.ram16(obj + 46) + 0x4800) >> 11));
}

// ---- stretching shot -----------------------------------------------------------------

TEST_F(Small, TheStretchingShotGrowsThenFliesAtTheRankSpeed) {
    // Direction 0x90, left and a little down, at speed 1.
    const int32_t h = sin_entry(0x90 + 64), g = sin_entry(0x90);
    // The counter of 3 allows two plain growth frames before the one that changes state, which is
    // run separately below with other ranks.
    put_obj(hm, 9, 6, GameObj().handler(STRETCH_STATE_GROW)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0).x(200 << 16)
                               .y(100 << 16).angle(0x90).speed(1).hp(1)
                          .timer(3).zoom_x(0x80).box_right(5).frame(frame_rec(7)));
    native_regs_t want;
    for (int f = 1; f <= 2; f++) {
        SCOPED_TRACE(f);
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = call_regs(STRETCH_STATE_GROW, &want);
        ASSERT_TRUE(r.done());
        // Each growth frame takes 24 off the x zoom and adds 3 to the box's right edge, so zoom
        // goes 0x80, 0x68, 0x50 while the edge goes 5, 8, 11. The two must keep step for the box
        // to match the drawn length.
        EXPECT_EQ(rec().zoom_x(), 0x80 - 24 * f);
        EXPECT_EQ(rec().box_right(), 5 + 3 * f);
        EXPECT_EQ(rec().x(), (200 << 16) + f * h);
        EXPECT_EQ(rec().y(), (100 << 16) + f * g);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{obj}) << "harmful while it grows";
        want.d[0] = uint32_t(rec().pixel_x() & 0xFFF) << 16;  // the frame's attribute word is 0
        // D1 keeps the high word of the x step with its low word cleared, D2 holds the whole y
        // step, and A3 is left at the sine table.
        want.d[1] = (uint32_t(h) & 0xFFFF0000u);
        want.d[2] = uint32_t(g);
        want.a[1] = SPRITE_START + 16;
        want.a[3] = ROM_SINE;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(rec().handler(), STRETCH_STATE_GROW);
        // OBJ_ZOOM + 1 is the x zoom byte alone, so the shot stretches in length and its other
        // zoom byte stays as it was.
        EXPECT_TRUE(writes_only(r, {field(OBJ_TIMER, 2), field(OBJ_X, 8), field(OBJ_ZOOM + 1, 1), field(OBJ_BOX_RIGHT, 2),
                                    SPRITE_BYTES, SPRITE_PTR_BYTES, HAZARD_ENTRY, HAZARD_END}));
    }

    // The last growth frame sets the flight speed, (24 x F) >> 12 with the
    // rank factor F signed.
    for (const auto& [rank, factor] : {std::pair{0, 3072}, std::pair{0x0E80, -32768}}) {
        SCOPED_TRACE(rank);
        hm.put16(RAM_RANK_WORD, uint16_t(rank));
        hm.put16(obj + OBJ_TIMER, 1);
        hm.put32(obj + OBJ_HANDLER, STRETCH_STATE_GROW);
        const RowResult r = call_regs(STRETCH_STATE_GROW, &want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), STRETCH_STATE_FLIGHT);
        EXPECT_EQ(rec().speed(), (24 * factor) >> 12);
        const uint32_t p = uint32_t(24 * factor) << 4;
        // The product is shifted left by 4 and its halves swapped, which leaves the value >> 12 in
        // the low word. For rank 0, 73728 << 4 is 0x00120000, and swapped it is 0x12, or 18.
        EXPECT_EQ(r.regs.d[0], p << 16 | p >> 16);
        EXPECT_EQ(r.regs.d[1] & 0xFFFF, uint16_t(factor));
    }
}

// Under the vortex, out of hit points or at the level's end, either state
// ends in its death effect before it moves: the growth sets D0's low word to
// the sound word, the flight the whole of D0; D1 is left as it came.
TEST_F(Small, TheStretchingShotEndsUnderTheVortexOutOfHitPointsOrAtTheLevelEnd) {
    // Each row sets one cause and leaves the other two harmless, so an end can be put down to that
    // cause. The bomb state and the flags are written for every row, which also clears what the
    // row before had set.
    struct Case {
        const char* what;
        uint8_t bomb, flags;
        int32_t hp;
    };
    const Case cases[] = {{"vortex", BOMB_VORTEX, 0, 1}, {"hit points 0", 0, 0, 0}, {"hit points below 0", 0, 0, -1},
                          {"level end", 0, 0x10, 1}};
    for (const uint32_t state : {STRETCH_STATE_GROW, STRETCH_STATE_FLIGHT}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(state) + " " + k.what);
            hm.put8(RAM_BOMB_STATE, k.bomb);
            hm.put8(RAM_GAME_FLAGS, k.flags);
            put_obj(hm, 9, 6, GameObj().handler(state)
                                       .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0)
                                       .x(100 << 16).y(100 << 16).angle(0x90).speed(4).hp(k.hp)
                                  .timer(2).zoom_x(0x80).box_right(5).frame(frame_rec(7)));
            native_regs_t want;
            const RowResult r = call_regs(state, &want);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
            EXPECT_EQ(rec().x(), 100 << 16);
            EXPECT_EQ(rec().y(), 100 << 16);
            EXPECT_EQ(rec().box_right(), 5) << "not stretched";
            EXPECT_TRUE(played(r, 9));
            want.d[0] = state == STRETCH_STATE_GROW ? (want.d[0] & 0xFFFF0000u) | 9 : 9;
            want.a[1] = death_rec(1) + 2;
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
    hm.put8(RAM_BOMB_STATE, 0);
    hm.put8(RAM_GAME_FLAGS, 0);
}

TEST_F(Small, TheStretchingShotEndsPastTheLeftEdge) {
    // In flight it moves as it grew, at its speed: 4 is one pixel a frame.
    const int32_t h = 4 * sin_entry(0x90 + 64), g = 4 * sin_entry(0x90);
    put_obj(hm, 9, 6, GameObj().handler(STRETCH_STATE_FLIGHT)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0).x(100 << 16)
                               .y(100 << 16).angle(0x90).speed(4).hp(1)
                          .frame(frame_rec(7)));
    native_regs_t want;
    RowResult r = call_regs(STRETCH_STATE_FLIGHT, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), STRETCH_STATE_FLIGHT);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{obj});
    EXPECT_EQ(rec().x(), (100 << 16) + h);
    EXPECT_EQ(rec().y(), (100 << 16) + g);
    want.d[0] = uint32_t(rec().pixel_x() & 0xFFF) << 16;
    // The flight tests its left bound on the pixel x after the move, and that word replaces the
    // low half of D1, while the high half is still the x step's.
    want.d[1] = (uint32_t(h) & 0xFFFF0000u) | uint16_t(rec().pixel_x());
    want.a[1] = SPRITE_START + 16;
    want.a[3] = ROM_SINE;
    EXPECT_TRUE(same_regs(r.regs, want)) << "D2 kept";
    EXPECT_TRUE(writes_only(r, {field(OBJ_X, 8), SPRITE_BYTES, SPRITE_PTR_BYTES, HAZARD_ENTRY, HAZARD_END}));

    // Straight left, one pixel a frame.
    put_obj(hm, 9, 6, GameObj().handler(STRETCH_STATE_FLIGHT)
                               .anim_list(0).anim_timer(0).flip(0).hit_by(0).colour(0).base_colour(0).x(-18 << 16)
                               .y(100 << 16).angle(0x80).speed(4).hp(1)
                          .frame(frame_rec(7)));
    r = call_regs(STRETCH_STATE_FLIGHT, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), STRETCH_STATE_FLIGHT) << "x -19 is above x min";
    // The first call moves the shot from -18 to -19, the second to -20, which already ends it. The
    // dart, the burst and the bomb all still accept -20, so this bound is one pixel tighter than
    // theirs.
    r = call_regs(STRETCH_STATE_FLIGHT, &want);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(rec().handler(), PROJ_STATE_DEATH);
    EXPECT_EQ(r.regs.d[0], 9u) << "the sound word, zero-extended";
    EXPECT_EQ(r.regs.a[1], death_rec(1) + 2);
    EXPECT_EQ(r.regs.d[1] & 0xFFFF, uint16_t(-20)) << "x min itself ends it";
    EXPECT_EQ(r.regs.d[2], entry_regs().d[2]) << "D2 kept in flight";
}

}  // namespace
