// The sprite chains of the boss with the two arms, through their rows: the
// set-ups, the leave at the fight's end, the conditions that hide a chain,
// the whole path walked in one call with a sprite at every link (chain 1's
// turning and spread steering, chain 2's fixed directions and its random
// showing), the registers and the stack the game's calls leave, and the
// bound on the links of one call.
#include <algorithm>
#include <vector>

#include "game/bosses/scripted/fn_198CD2.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/list_script.h"
#include "game/core/nested_call.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "tests/game/bosses/arms_boss_fixture.h"

namespace {

using namespace tq_arms_boss;

constexpr uint32_t ARM_A = obj_addr(3, 0), ARM_B = obj_addr(3, 1);
constexpr uint32_t CHAIN = obj_addr(3, 5);

constexpr uint32_t SETUP_1 = 0x198CD2, SETUP_2 = 0x19B646;
constexpr uint32_t RECORD_1 = 0x19B72C, RECORD_2 = 0x19B73C;

constexpr uint16_t HOLD = 0x8000;

// The calls whose return addresses outlast the call: the other calls' are
// written over by the ones that follow them.
constexpr uint32_t RET_SHOW = 0x19B712;

// Chain 1's four direction tables (type 9: 16 records of {frame, attribute}),
// one tile frame per record whose tile tells table and direction apart.
constexpr uint32_t TABLES_1 = 0x1E0000, FRAMES_1 = 0x1E1000;
constexpr uint16_t tile_1(uint32_t table, uint32_t record) { return uint16_t(0x100 * (table + 1) + record); }
constexpr uint8_t FLIP_1 = 0x40;
// Chain 2's three direction tables (type 16: 17 records), grid frames of
// 2 x 3 cells.
constexpr uint32_t TABLES_2 = 0x1E2000, FRAMES_2 = 0x1E3000;
constexpr uint32_t frame_2(uint32_t table, uint32_t record) { return FRAMES_2 + 0x40 * (17 * table + record); }
constexpr uint16_t tile_2(uint32_t table, uint32_t record) { return uint16_t(0x1000 * (table + 1) + 0x10 * record); }

uint32_t low(uint32_t reg, uint16_t v) { return (reg & 0xFFFF0000u) | v; }
// A move of the head: (speed + 32) >> 6 times the sine word.
int32_t step_of(int32_t n, uint32_t angle) { return n * sin_entry(angle & 0xFF); }

class ArmsBossChains : public ArmsBossTest {
protected:
    ArmsBossChains() {
        for (uint32_t t = 0; t < 4; t++) {
            hm.poke_rom32(ARMS_CHAIN1_FRAMES + 4 * t, TABLES_1 + 0x100 * t);
            for (uint32_t s = 0; s < 16; s++) {
                const uint32_t frame = FRAMES_1 + 8 * (16 * t + s);
                put_tile_frame(hm, frame, tile_1(t, s));
                hm.poke_rom32(TABLES_1 + 0x100 * t + 6 * s, frame);
                hm.poke_rom16(TABLES_1 + 0x100 * t + 6 * s + 4, FLIP_1);
            }
        }
        for (uint32_t t = 0; t < 3; t++) {
            hm.poke_rom32(ARMS_CHAIN2_FRAMES + 4 * t, TABLES_2 + 0x100 * t);
            for (uint32_t s = 0; s < 17; s++) {
                put_grid_frame(hm, frame_2(t, s), 2, 3, tile_2(t, s));
                hm.poke_rom32(TABLES_2 + 0x100 * t + 6 * s, frame_2(t, s));
            }
        }
        // {bit, start dx, dy, end part's long, end dx, dy}
        put_record(RECORD_1, 5, 3, -4, ARM_A_PART_2, -3, 6);
        put_record(RECORD_2, 9, -7, 2, ARM_A_PART_3, 5, -1);
        scene_with_parts();
    }

    void put_record(uint32_t at, uint32_t bit_index, int16_t sx, int16_t sy, uint32_t end, int16_t ex, int16_t ey) {
        hm.poke_rom32(at, bit_index);
        hm.poke_rom16(at + 4, uint16_t(sx));
        hm.poke_rom16(at + 6, uint16_t(sy));
        hm.poke_rom32(at + 8, end);
        hm.poke_rom16(at + 12, uint16_t(ex));
        hm.poke_rom16(at + 14, uint16_t(ey));
    }

    // The arms and three of arm A's parts, kept where the game keeps them;
    // fractions that show if a head position is taken as a long.
    void scene_with_parts() {
        scene();
        const struct {
            uint32_t group, slot, keep;
            int16_t x, y;
        } parts[] = {{3, 0, ARM_A_OBJ, 100, 50},     {3, 1, ARM_B_OBJ, 118, 90},     {4, 0, ARM_A_PART_1, 60, 100},
                     {4, 1, ARM_A_PART_2, 68, 130}, {4, 2, ARM_A_PART_3, 40, 20}};
        for (const auto& p : parts) {
            put_obj(hm, p.group, p.slot,
                    GameObj{}.handler(STATE_PART).world_x(fixed(p.x, 0x9999)).world_y(fixed(p.y, 0x7777)));
            hm.put32(p.keep, obj_addr(p.group, p.slot));
        }
        hm.put32(SB_RNG2_SEED, 0x31415926);
        hm.put16(RAM_GAME_FRAME, 5);
    }

    // A chain object as its set-up leaves it, in some other state so that
    // the state's own address is seen written.
    void chain(uint16_t type, uint32_t rec = 0) {
        put_obj(hm, 3, 5,
                GameObj{}.handler(0x123456).anim_type(type).param(rec).colour(type == 9 ? 176 : 0)
                    .world_x(fixed(-1, 0x1234)).world_y(fixed(-2, 0x5678)).script(SCRIPT_ENDED)
                    // What the set-up's clear leaves.
                    .flip(0).zoom_y(0).zoom_x(0).angle(0).speed(0).rel_x(0).rel_y(0).player_index(0).aux(0)
                    .coll_flags(0).hit_by(0).target(0xFFFFFFFF).velocity2(0));
    }
    void chain_1_on(bool on) { hm.put16(SB_ATTACK_BITS, on ? ATK_BITS_CHAIN_1 : uint16_t(~ATK_BITS_CHAIN_1)); }
    static constexpr uint16_t ATK_BITS_CHAIN_1 = 0x0100;

    // The generator's next draws, the seed put back.
    std::vector<int16_t> draws_of(std::initializer_list<std::pair<uint16_t, bool>> calls, uint32_t times = 1) {
        const uint32_t seed = hm.ram32(SB_RNG2_SEED);
        std::vector<int16_t> out;
        for (uint32_t i = 0; i < times; i++)
            for (const auto& [range, sign] : calls)
                out.push_back(sign ? Obj_RandRange(&ctx, range) : int16_t(Obj_RandRangeU(&ctx, range)));
        hm.put32(SB_RNG2_SEED, seed);
        return out;
    }
    std::vector<uint8_t> stack_below(uint32_t n) const { return below_entry_a7(hm, StackCall{}, n); }
};

// ---- set-ups, the end, the conditions ---------------------------------------------------------

TEST_F(ArmsBossChains, TheSetUpsClearTheChainAndGiveItsAnimation) {
    struct Case {
        uint32_t row, next;
        uint16_t type;
        uint8_t colour;
    } cases[] = {{SETUP_1, ARMS_CHAIN1, 9, 176}, {SETUP_2, ARMS_CHAIN2, 16, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        GameObj o = GameObj{}.handler(k.row).param(RECORD_2).colour(0x5A).anim_type(3);
        o.world_x(fixed(7, 1)).world_y(fixed(8, 2));
        o.pixel_x(9).pixel_y(10).angle(0x4321).speed(0x300).target(0x12345678).hit_by(1).aux(2).coll_flags(3);
        put_obj(hm, 3, 5, o);
        const RowResult r = call(k.row, CHAIN);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, after(CHAIN)));
        EXPECT_TRUE(writes_only(r, {{CHAIN, CHAIN + 107}}));
        const GameObj c = obj(CHAIN);
        EXPECT_EQ(c.handler(), k.next);
        EXPECT_EQ(c.anim_type(), k.type);
        EXPECT_EQ(c.colour(), k.colour);
        EXPECT_EQ(c.param(), RECORD_2);
        EXPECT_EQ(c.world_x(), 0);
        EXPECT_EQ(c.world_y(), 0);
        EXPECT_EQ(c.x(), 0);
        EXPECT_EQ(c.angle(), 0);
        EXPECT_EQ(c.speed(), 0);
        EXPECT_EQ(c.target(), 0xFFFFFFFFu);
        EXPECT_EQ(c.hit_by(), 0);
    }
}

TEST_F(ArmsBossChains, BothChainsLeaveWhenTheFightIsOver) {
    for (const uint32_t row : {ARMS_CHAIN1, ARMS_CHAIN2}) {
        SCOPED_TRACE(hex(row));
        scene_with_parts();
        chain(row == ARMS_CHAIN1 ? 9 : 16, RECORD_1);
        chain_1_on(true);
        hm.put8(ARMS_BYTE, 0xFF);
        hm.put16(SB_PHASE, uint16_t(SB_PHASE_END));
        const RowResult r = call(row, CHAIN);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, after(CHAIN)));
        EXPECT_TRUE(writes_only(r, {{CHAIN, CHAIN + 7}}));
        EXPECT_EQ(obj(CHAIN).handler(), STATE_LINGER);
        EXPECT_EQ(obj(CHAIN).timer(), 2);
    }
}

// Chain 1 waits for attack bit 7 (byte 0x40CB3A bit 0), every other bit
// set; its animation must be the one it was given.
TEST_F(ArmsBossChains, ChainOneWaitsForItsBitAndKnowsOnlyItsAnimation) {
    chain(9);
    chain_1_on(false);
    RowResult r = call(ARMS_CHAIN1, CHAIN);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after(CHAIN)));
    EXPECT_TRUE(writes_only(r, {{CHAIN, CHAIN + 3}}));
    EXPECT_EQ(obj(CHAIN).handler(), ARMS_CHAIN1);
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);

    for (const uint16_t type : {0, 8, 16, 0x0109}) {
        SCOPED_TRACE(type);
        ListScript(hm, ARMS_CHAIN1_SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 0, 0x03E0, 0).op(SCRIPT_OP_HOME_TURNING, HOLD).end();
        chain(type);
        chain_1_on(true);
        EXPECT_TRUE(declined_clean(call(ARMS_CHAIN1, CHAIN)));
    }
}

// Chain 2's bit: bit (7 - b % 8) of the byte b / 8 from 0x40CBA8, which
// reaches 0x40CBA9 from b = 8 on. Shown, the chain runs from its start
// part to the end part its record names.
TEST_F(ArmsBossChains, ChainTwoIsDrawnWhileItsBitIsSet) {
    ListScript(hm, ARMS_CHAIN2_SCRIPT).op(SCRIPT_OP_SET_SPEED, 0, 0x8000).op(SCRIPT_OP_HOME_FIXED, 0).end();
    struct Case {
        uint32_t rec, b;
        uint16_t bit;  // in the word at 0x40CBA8
        int16_t start_x, start_y, end_x, end_y;
    } cases[] = {
        {RECORD_1, 5, 0x0400, 63, 96, 65, 136},
        {RECORD_2, 9, 0x0040, 53, 102, 45, 19},
        {RECORD_2, 8, 0x0080, 53, 102, 45, 19},
        {RECORD_1, 0, 0x8000, 63, 96, 65, 136},
        {RECORD_2, 15, 0x0001, 53, 102, 45, 19},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.rec) << " " << k.b);
        hm.poke_rom32(k.rec, k.b);
        for (const bool shown : {false, true}) {
            SCOPED_TRACE(shown);
            scene_with_parts();
            chain(16, k.rec);
            hm.put16(ARMS_BYTE, shown ? k.bit : uint16_t(~k.bit));
            const RowResult r = call(ARMS_CHAIN2, CHAIN);
            ASSERT_TRUE(r.done());
            const GameObj c = obj(CHAIN);
            EXPECT_EQ(c.handler(), ARMS_CHAIN2);
            if (!shown) {
                native_regs_t want = after(CHAIN);
                want.d[0] = k.b;
                want.a[1] = k.rec + 4;
                EXPECT_TRUE(same_regs(r.regs, want));
                EXPECT_TRUE(writes_only(r, {{CHAIN, CHAIN + 3}}));
                continue;
            }
            // One link: a stopped head stays where it starts.
            EXPECT_EQ(c.target_x(), k.end_x);
            EXPECT_EQ(c.target_y(), k.end_y);
            EXPECT_EQ(c.world_pixel_x(), k.start_x);
            EXPECT_EQ(c.world_pixel_y(), k.start_y);
            EXPECT_EQ(c.script(), SCRIPT_ENDED);
        }
        hm.poke_rom32(k.rec, k.rec == RECORD_1 ? 5 : 9);
    }
}

// ---- chain 1 ------------------------------------------------------------------------------------

// From arm A + (30, 2) straight down to arm B + (12, 2), 40 pixels at 4 a
// link: the first link turns the heading by the operand toward the end
// point (up or down, or not at all when it already points there), ten
// links move, the eleventh finds the end in reach and ends the script.
// Each link draws a frame picked at random from the four tables, turned
// by the heading. Any operation but the two known ones steers this way.
TEST_F(ArmsBossChains, ChainOneTurnsTowardTheEndAndDrawsEveryLink) {
    ASSERT_EQ(Obj_Atan2(&ctx, 0, 40), 64u);
    struct Case {
        uint32_t op;
        uint16_t heading;
    } cases[] = {{SCRIPT_OP_HOME_TURNING, 0x3800}, {SCRIPT_OP_HOME_TURNING, 0x4800}, {SCRIPT_OP_HOME_TURNING, 0x4000}, {0x17921A, 0x3800}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.op) << " " << hex(k.heading));
        ListScript(hm, ARMS_CHAIN1_SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 0, 0x03E0, k.heading).op(k.op, HOLD, 0, 0x0800).end();
        scene_with_parts();
        chain(9);
        chain_1_on(true);
        const std::vector<int16_t> picks = draws_of({{3, false}}, 11);
        // The path is built again from arm A on every frame.
        for (int frame = 0; frame < 2; frame++) {
            SCOPED_TRACE(frame);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            hm.put32(SB_RNG2_SEED, 0x31415926);
            const RowResult r = call(ARMS_CHAIN1, CHAIN);
            ASSERT_TRUE(r.done());
            std::vector<SpriteDrawn> want;
            for (int i = 1; i <= 11; i++)
                want.push_back({tile_1(uint32_t(picks[size_t(i - 1)]), 4), 122, 52 + 4 * std::min(i, 10) - 8, 0});
            EXPECT_EQ(drawn_sprites(hm), want);

            const GameObj c = obj(CHAIN);
            EXPECT_EQ(c.handler(), ARMS_CHAIN1);
            EXPECT_EQ(c.angle(), 0x4000);
            EXPECT_EQ(c.speed(), 0x03E0);
            EXPECT_EQ(c.world_x(), fixed(130, 0x1234));
            EXPECT_EQ(c.world_y(), fixed(92, 0x5678));
            EXPECT_EQ(c.target_x(), 130);
            EXPECT_EQ(c.target_y(), 92);
            EXPECT_EQ(c.script(), SCRIPT_ENDED);
            EXPECT_EQ(c.anim_list(), TABLES_1 + 0x100u * uint32_t(picks[10]));

            // The last move left 4 pixels in D1's high word; the last link
            // found dx and dy 0; the draw of a one-tile frame.
            const native_regs_t e = entry_regs();
            native_regs_t want_regs = after(CHAIN);
            want_regs.d[0] = (122u << 16) | 0x40B0;
            want_regs.d[1] = 0x00044000;
            want_regs.d[2] = 3;
            want_regs.d[3] = low(e.d[3], 0);
            want_regs.a[1] = SPRITE_FIRST + 11 * 16;
            EXPECT_TRUE(same_regs(r.regs, want_regs));
            EXPECT_EQ(stack_below(28),
                      nested_long_args({0x00040004, 3, low(e.d[3], 4), CHAIN, 0x00040000, 3, ARMS_CHAIN_RET_DRAW1}));
        }
    }
}

// The turning steer turns toward the end (straight down) the short way
// round: with the end exactly half a turn away the heading falls, a step
// short of that it grows; a step past the end it falls back. The speed
// grows by operand 1 either way. One link, the entry's single frame then over.
TEST_F(ArmsBossChains, ChainOneTurnsTheShortWayRoundTowardTheEnd) {
    struct Case {
        uint16_t heading, after;
    } cases[] = {{0xC000, 0xB800}, {0xC100, 0xC900}, {0xBF00, 0xB700}, {0x4100, 0x3900}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        ListScript(hm, ARMS_CHAIN1_SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 0, 0x0100, k.heading).op(SCRIPT_OP_HOME_TURNING, 1, 0x0040, 0x0800).end();
        scene_with_parts();
        chain(9);
        chain_1_on(true);
        ASSERT_TRUE(call(ARMS_CHAIN1, CHAIN).done());
        EXPECT_EQ(obj(CHAIN).angle(), k.after);
        EXPECT_EQ(obj(CHAIN).speed(), 0x0140);
        EXPECT_EQ(obj(CHAIN).script(), SCRIPT_ENDED);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

// 0x17910A aims straight at the end and adds a random spread of the
// operand's low byte; 16 pixels a link with a reach of 16 make a chain of
// two links. The spread is drawn before the link's frame.
TEST_F(ArmsBossChains, ChainOneSpreadsItsAimAtRandom) {
    ListScript(hm, ARMS_CHAIN1_SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 0, 0x1000, 0x00AA).op(SCRIPT_OP_HOME_SPREAD, HOLD, 0x0018, 0x1207).end();
    hm.put32(ARM_B + 80, fixed(138, 0x9999));
    hm.put32(ARM_B + 84, fixed(55, 0x7777));
    chain(9);
    chain_1_on(true);
    const std::vector<int16_t> d = draws_of({{7, true}, {3, false}, {3, false}});
    const uint8_t angle = uint8_t(Obj_Atan2(&ctx, 20, 5) + uint32_t(d[0]));
    const RowResult r = call(ARMS_CHAIN1, CHAIN);
    ASSERT_TRUE(r.done());

    const int32_t x = fixed(130, 0x1234) + step_of(64, angle + 64u), y = fixed(52, 0x5678) + step_of(64, angle);
    const GameObj c = obj(CHAIN);
    EXPECT_EQ(c.world_x(), x);
    EXPECT_EQ(c.world_y(), y);
    EXPECT_EQ(c.angle(), uint16_t(angle << 8 | 0xAA));
    EXPECT_EQ(c.speed(), 0x1018);
    const uint32_t sector = uint8_t(angle + 8) >> 4;
    const std::vector<SpriteDrawn> want = {{tile_1(uint32_t(d[1]), sector), (x >> 16) - 8, (y >> 16) - 8, 0},
                                           {tile_1(uint32_t(d[2]), sector), (x >> 16) - 8, (y >> 16) - 8, 0}};
    EXPECT_EQ(drawn_sprites(hm), want);

    // Below the stack: the angle routine's D1 and D2 (dy 5, the reach 16),
    // the random call's D1 and D2 (operand 1), then the second link's
    // frame pick (D1 from the move with the new dy, the reach) and the draw.
    const native_regs_t e = entry_regs();
    const uint32_t d1_move = uint32_t(step_of(64, angle)) & 0xFFFF0000u;
    const int16_t dy2 = int16_t(57 - (y >> 16));
    EXPECT_EQ(stack_below(28), nested_long_args({low(e.d[1], 5), 16, low(e.d[1], 5), 0x18, d1_move | uint16_t(dy2), 16,
                                                 ARMS_CHAIN_RET_DRAW1}));
    EXPECT_EQ(r.regs.d[2], 16u);
}

// Chains of one link: a speed whose high byte is negative stops and ends
// the entry at once; an end point within reach of the head ends it too.
// The sprite stays at the head.
TEST_F(ArmsBossChains, AChainOfOneLinkStaysAtTheHead) {
    struct Case {
        uint16_t speed;
        int16_t end_dx, end_dy;  // from the head
        uint16_t speed_after;
        uint32_t d2;
        uint16_t d3;
    } cases[] = {
        {0x8000, 40, 0, 0, 0xFFFFFF80, 0},
        {0xFF00, 0, 0, 0, 0xFFFFFFFF, 0},
        {0x0300, 3, -3, 0x0300, 3, 3},
        {0x0300, -3, 2, 0x0300, 3, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.speed) << " " << k.end_dx << "," << k.end_dy);
        ListScript(hm, ARMS_CHAIN1_SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 0, k.speed, 0x2000).op(SCRIPT_OP_HOME_TURNING, HOLD, 0x0100, 0x0800).end();
        scene_with_parts();
        hm.put16(ARM_B + 80, uint16_t(118 + k.end_dx));
        hm.put16(ARM_B + 84, uint16_t(50 + k.end_dy));
        chain(9);
        chain_1_on(true);
        const int16_t pick = draws_of({{3, false}})[0];
        const RowResult r = call(ARMS_CHAIN1, CHAIN);
        ASSERT_TRUE(r.done());
        const std::vector<SpriteDrawn> want = {{tile_1(uint32_t(pick), 2), 122, 44, 0}};
        EXPECT_EQ(drawn_sprites(hm), want);
        EXPECT_EQ(obj(CHAIN).speed(), int16_t(k.speed_after));
        EXPECT_EQ(obj(CHAIN).angle(), 0x2000);
        EXPECT_EQ(r.regs.d[2], k.d2);
        if (int16_t(k.speed) >= 0) {
            EXPECT_EQ(r.regs.d[3], low(entry_regs().d[3], k.d3));
        } else {
            EXPECT_EQ(r.regs.d[3], entry_regs().d[3]);
        }
    }
}

// The game's loop stops only at the script's end; a call stops at 256
// links and leaves the frame to the game's own loop. A script that makes
// no progress never ends.
TEST_F(ArmsBossChains, AChainStopsAtItsBoundOfLinks) {
    struct Case {
        uint16_t speed;
        int16_t dx;
        bool declines;
    } cases[] = {{0x03E0, 4 * 255, false}, {0x03E0, 4 * 256, true}, {0x0000, 40, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.speed) << " " << k.dx);
        ListScript(hm, ARMS_CHAIN1_SCRIPT).op(SCRIPT_OP_SET_SPEED_ANGLE, 0, k.speed, 0).op(SCRIPT_OP_HOME_TURNING, HOLD).end();
        scene_with_parts();
        hm.put16(ARM_B + 80, uint16_t(118 + k.dx));
        hm.put16(ARM_B + 84, 50);
        chain(9);
        chain_1_on(true);
        const RowResult r = call(ARMS_CHAIN1, CHAIN);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST + 256 * 16);
        EXPECT_EQ(obj(CHAIN).world_pixel_x(), 130 + k.dx);
    }
}

// ---- chain 2 ------------------------------------------------------------------------------------

// From the part in 0x40CBB4 + (3, -4) to the part in 0x40CBB8 + (-3, 6):
// nearly straight down, so the masked direction (angle AND 0xC0) plus the
// offset 64 points down on every link. Each link shows its frame (the
// table of the game frame modulo 3, turned by the heading) only when the
// generator gives 0; the whole path is walked either way, one draw a link.
TEST_F(ArmsBossChains, ChainTwoStepsInFixedDirectionsAndShowsSomeLinks) {
    ListScript(hm, ARMS_CHAIN2_SCRIPT).op(SCRIPT_OP_SET_SPEED, 0, 0x03E0).op(SCRIPT_OP_HOME_FIXED, HOLD, 0x0000, 0x40C0).end();
    enum class Shown { some, none, last };
    for (const Shown which : {Shown::some, Shown::none, Shown::last}) {
        SCOPED_TRACE(int(which));
        // A seed whose eleven draws show some links but not the last, none,
        // or the last among others.
        uint32_t seed = 0x10203040;
        std::vector<int16_t> shows;
        bool found = false;
        for (uint32_t i = 0; i < 4096 && !found; i++, seed += 0x00010007) {
            hm.put32(SB_RNG2_SEED, seed);
            shows = draws_of({{4, true}}, 11);
            const auto zeros = std::count(shows.begin(), shows.end(), 0);
            found = which == Shown::none ? zeros == 0 : zeros >= 3 && (shows.back() == 0) == (which == Shown::last);
        }
        ASSERT_TRUE(found);
        seed -= 0x00010007;
        for (uint32_t i = 0; i < 11; i++) Obj_RandRange(&ctx, 4);
        const uint32_t seed_after = hm.ram32(SB_RNG2_SEED);
        hm.put32(SB_RNG2_SEED, seed);
        chain(16, RECORD_1);
        hm.put8(ARMS_BYTE, 0x04);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = call(ARMS_CHAIN2, CHAIN);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), seed_after);

        // Game frame 5: table 2; heading 64: record 8. The first cell of a
        // grid at the head less 8 x (3, 2).
        std::vector<SpriteDrawn> want;
        for (int i = 1; i <= 11; i++)
            if (shows[size_t(i - 1)] == 0) want.push_back({tile_2(2, 8), 63 - 24, 96 + 4 * std::min(i, 10) - 16, 0});
        std::vector<SpriteDrawn> firsts;
        const std::vector<SpriteDrawn> all = drawn_sprites(hm);
        for (size_t i = 0; i < all.size(); i += 6) firsts.push_back(all[i]);
        EXPECT_EQ(firsts, want);
        EXPECT_EQ(all.size(), 6 * want.size());

        const GameObj c = obj(CHAIN);
        EXPECT_EQ(c.handler(), ARMS_CHAIN2);
        EXPECT_EQ(c.world_x(), fixed(63, 0x1234));
        EXPECT_EQ(c.world_y(), fixed(136, 0x5678));
        EXPECT_EQ(c.target_x(), 65);
        EXPECT_EQ(c.target_y(), 136);
        EXPECT_EQ(c.angle(), 0x4000);
        EXPECT_EQ(c.anim_list(), TABLES_2 + 0x200);
        EXPECT_EQ(c.frame(), frame_2(2, 8));

        // A last link not shown leaves D0 its draw, D1 the height x 8 over
        // the high word of the link before (a move's 4 pixels, or a grid
        // draw's height - 1) and A1 the frame's cells; shown, the grid
        // draw's registers. Below the stack: the last angle call's saves
        // (dy 4, the reach 3) and the last show's call, or the draw's.
        const uint32_t high9 = shows[8] == 0 ? 0x00010000 : 0x00040000;
        const uint32_t high10 = shows[9] == 0 ? 0x00010000 : 0x00040000;
        const native_regs_t e = entry_regs();
        native_regs_t want_regs = after(CHAIN);
        want_regs.d[0] = uint16_t(shows.back());
        want_regs.d[1] = high10 | 0x10;
        want_regs.d[2] = 3;
        want_regs.d[3] = low(e.d[3], 0);
        want_regs.a[1] = frame_2(2, 8) + 4;
        if (which == Shown::last) {
            want_regs.d[0] = 0xFFFF;
            want_regs.d[1] = 0x0001FFFF;
            want_regs.a[1] = hm.ram32(RAM_SPRITE_PTR);
        }
        EXPECT_TRUE(same_regs(r.regs, want_regs));
        EXPECT_EQ(stack_below(28), nested_long_args({high9 | 4, 3, low(e.d[3], 4), CHAIN, high10 | 0x10, 3,
                                                     which == Shown::last ? ARMS_CHAIN_RET_DRAW2 : RET_SHOW}));
    }

    // A path whose one step moves and runs out: the show call saves the
    // move's byte angle as D2, not the reach the angle call left there.
    ListScript(hm, ARMS_CHAIN2_SCRIPT).op(SCRIPT_OP_SET_SPEED, 0, 0x03E0).op(SCRIPT_OP_HOME_FIXED, 1, 0x0000, 0x40C0).end();
    chain(16, RECORD_1);
    hm.put8(ARMS_BYTE, 0x04);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(call(ARMS_CHAIN2, CHAIN).done());
    EXPECT_EQ(obj(CHAIN).world_y(), fixed(96 + 4, 0x5678));
    const std::vector<uint8_t> below = stack_below(8);
    EXPECT_EQ(std::vector<uint8_t>(below.begin(), below.begin() + 4), nested_long_args({0x40}));
}

}  // namespace
