// The vortex carrier: its start, the walk of its four-entry script (timing,
// end markers, script memory it may or may not read), its three operations
// with the registers they leave, and how it drags its boss and ends.
#include <vector>

#include "game/bosses/scripted/fn_17ABDC.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/bosses/scripted/vortex_carrier.h"
#include "game/core/boss_blocks.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/nested_call.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t C = obj_addr(3, 0), P = obj_addr(2, 0);
constexpr uint32_t E1 = VC_SCRIPT + 10, E2 = VC_SCRIPT + 20, E3 = VC_SCRIPT + 30;

uint32_t low(uint32_t reg, uint16_t v) { return (reg & 0xFFFF0000u) | v; }

class VortexCarrier : public ScriptBossTest {
protected:
    VortexCarrier() {
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100, 0x8000)).world_y(fixed(50, 0x4000)).aux(0x81));
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    }
    // The carrier on its script at s, its +80/+84 fractions its own.
    void carrier(uint32_t s, uint16_t frames, uint16_t loops = 0, int16_t speed = 0) {
        put_obj(hm, 3, 0,
                GameObj{}.handler(VC_STATE_WALK).parent(P).world_x(fixed(7, 0x8000)).world_y(fixed(9, 0x2000)).speed(speed).script(s)
                    .script_timer(frames).loop_count(loops));
    }
    native_regs_t regs() const {
        native_regs_t r = entry_regs();
        r.a[0] = C;
        return r;
    }
    RowResult walk() { return call_row(VC_STATE_WALK, StackCall{}, regs()); }
    // What a walk that moved nobody and ended on A1 leaves.
    native_regs_t after(uint32_t a1) const {
        native_regs_t w = returned_regs(StackCall{}, regs());
        w.d[0] = low(w.d[0], 0);
        w.d[1] = low(w.d[1], 0);
        w.a[1] = a1;
        w.a[4] = P;
        return w;
    }
    GameObj c() const { return obj(C); }
};

TEST_F(VortexCarrier, TheStartTakesItsSpeedFromTheParameterAndBeginsTheScript) {
    hm.poke_rom16(VC_SCRIPT + 4, 7);
    put_obj(hm, 3, 0, GameObj{}.param(0x00120345).loop_count(5).target(0x12345678));
    native_regs_t in = regs();
    const RowResult r = call_row(STATE_VORTEX_REACTION, StackCall{}, in);
    ASSERT_TRUE(r.done());
    native_regs_t want = returned_regs(StackCall{}, in);
    want.d[0] = 0x00120345;
    want.a[1] = VC_SCRIPT;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(c().handler(), VC_STATE_WALK);
    EXPECT_EQ(c().speed(), 0x0345);
    EXPECT_EQ(c().script(), VC_SCRIPT);
    EXPECT_EQ(c().script_timer(), 7);
    EXPECT_EQ(c().loop_count(), 0);
    EXPECT_EQ(c().target(), 0x12345678u);  // the loop counter is a word
    EXPECT_TRUE(writes_only(r, {{C, C + OBJ_SIZE - 1}}));
}

// An entry that ends itself hands on in the same frame; one whose frames run
// out hands on next frame, unless an end marker follows, which is taken at
// once; the marker's count of 2 jumps back once, then falls through.
TEST_F(VortexCarrier, EntriesHandOnByTheirFramesAndTheEndMarkerCountsItsLoops) {
    ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_SET_TARGET_POINT, 5, 132, 17).op(SCRIPT_OP_WAIT, 2).loop(2, VC_SCRIPT).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    carrier(VC_SCRIPT, 5);
    struct Frame {
        uint32_t script;
        uint16_t timer, loops;
        uint32_t a1;
    } frames[] = {
        {E1, 1, 0, SCRIPT_OP_WAIT}, {VC_SCRIPT, 5, 1, VC_SCRIPT}, {E1, 1, 1, SCRIPT_OP_WAIT}, {E3, 0xFFFF, 0, E3}, {E3, 0xFFFF, 0, SCRIPT_OP_WAIT},
    };
    int n = 0;
    for (const Frame& f : frames) {
        SCOPED_TRACE(++n);
        const RowResult r = walk();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(c().script(), f.script);
        EXPECT_EQ(c().script_timer(), f.timer);
        EXPECT_EQ(c().loop_count(), f.loops);
        native_regs_t want = after(f.a1);
        if (n == 1 || n == 3) {
            // The target's remainders: 32 = 5 x 6 + 2 and -33 = 5 x -6 - 3.
            want.d[0] = 0x00020000;
            want.d[1] = 0xFFFD0000;
            want.d[2] = low(want.d[2], 5);
        }
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(hm.ram32(C), VC_STATE_WALK);
    }
    // Aimed one frame's share short of (132, 17) from (100, 50).
    EXPECT_EQ(c().target_x(), 132 - 6);
    EXPECT_EQ(c().target_y(), 17 + 6);
    // The walk's return addresses below the caller's.
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 8), nested_long_args({0x178990, 0x17AC22}));
}

// Only a positive frame count divides: with 1 the point is the carrier's
// own place, with none or a hold it is the operands as they stand.
TEST_F(VortexCarrier, TheTargetPointTakesAShareOnlyOfAPositiveFrameCount) {
    struct Case {
        uint16_t frames;
        int16_t want_x, want_y;
    } cases[] = {{1, 100, 50}, {0, 132, 17}, {0xFFFF, 132, 17}, {0x8000, 132, 17}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.frames));
        ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_SET_TARGET_POINT, k.frames, 132, 17).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        carrier(VC_SCRIPT, k.frames);
        const RowResult r = walk();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(c().target_x(), k.want_x);
        EXPECT_EQ(c().target_y(), k.want_y);
        // The entry ends at once: the next one runs in the same frame.
        EXPECT_EQ(c().script(), E1);
        if (int16_t(k.frames) > 0) continue;
        // Undivided, the distances are sign-extended: the drag's displacement
        // leaves dy's upper word, not a remainder, in D1.
        EXPECT_EQ(r.regs.d[1] >> 16, 0xFFFFu);
        EXPECT_EQ(uint16_t(r.regs.d[2]), k.frames);
    }
}

TEST_F(VortexCarrier, AMarkerWithANegativeCountJumpsForEver) {
    ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_WAIT, 4).op(SCRIPT_OP_WAIT, 2).loop(3, E1);
    for (const uint16_t loops : {uint16_t(0xFFFF), uint16_t(0x8000)}) {
        carrier(E2, 0, loops);
        ASSERT_TRUE(walk().done());
        EXPECT_EQ(c().script(), E1);
        EXPECT_EQ(c().script_timer(), 2);
        EXPECT_EQ(c().loop_count(), loops);
    }
}

// Script memory: ROM and work RAM are read; other unmapped addresses, and
// sprite and video RAM the context lacks, read as 0 without touching them: an
// end marker of zeros whose jump lands on address 0.
TEST_F(VortexCarrier, ScriptPointersOutsideReadableMemoryReadAsZero) {
    hm.poke_rom16(0x000004, 0x2BCD);
    for (const uint32_t s : {0x800000u, 0x600100u, 0x60FFF0u, 0x610000u, 0x62FFF0u}) {
        SCOPED_TRACE(hex(s));
        if (s >= 0x600000 && s < 0x630000) {
            // What the bus would give, were it read.
            hm.put32(s, 0);
            hm.put16(s + 4, 1);
            hm.put32(s + 6, E3);
        }
        carrier(s, 3);
        RowResult r = walk();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(c().script(), 0u);
        EXPECT_EQ(c().script_timer(), 0x2BCD);
        EXPECT_EQ(c().loop_count(), 0xFFFF);
        EXPECT_EQ(r.regs.a[1], 0u);
    }

    // With the memory in the context the marker is read from it.
    set_slots(CtxSlots{.sprite_ram = true, .video_ram = true});
    for (const uint32_t s : {0x600100u, 0x620100u}) {
        SCOPED_TRACE(hex(s));
        hm.put32(s, 0);
        hm.put16(s + 4, 1);
        hm.put32(s + 6, E3);
        hm.put32(s + 10, SCRIPT_OP_WAIT);
        hm.put16(s + 14, 9);
        carrier(s, 3);
        ASSERT_TRUE(walk().done());
        EXPECT_EQ(c().script(), s + 10);
        EXPECT_EQ(c().script_timer(), 9);
        EXPECT_EQ(c().loop_count(), 0);
    }
}

TEST_F(VortexCarrier, ReadableMemoryEndsExactlyAtEachRangesBounds) {
    struct Case {
        uint32_t addr;
        bool bare, full;  // without and with sprite, video and sound RAM in the context
    } cases[] = {
        {0x000000, true, true},    {0x1FFFFF, true, true},    {0x200000, false, false}, {0x3FFFFF, false, false},
        {0x400000, true, true},    {0x43FFFF, true, true},    {0x440000, false, false}, {0x5FFFFF, false, false},
        {0x600000, false, true},   {0x60FFFF, false, true},   {0x610000, false, true},  {0x62FFFF, false, true},
        {0x630000, false, false},  {0xBFFFFF, false, false},  {0xC00000, false, true},  {0xC007FF, false, true},
        {0xC00800, false, false},  {0x01400010, true, true},  {0x7F000000, true, true}, {0x01200000, false, false},
    };
    native_ctx_t bare{}, full{};
    int memory = 0;
    full.sprite_ram = full.video_ram = full.dpram = &memory;
    for (const Case& k : cases) {
        EXPECT_EQ(list_readable(&bare, k.addr), k.bare) << hex(k.addr);
        EXPECT_EQ(list_readable(&full, k.addr), k.full) << hex(k.addr);
    }
}

TEST_F(VortexCarrier, AScriptOtherThanItsOwnIsTheGames) {
    ListScript(hm, 0x1C0000).op(SCRIPT_OP_HOME_FIXED, 3);
    carrier(0x1C0000, 3);
    EXPECT_TRUE(declined_clean(walk()));
    // Its own script has four entries: a live operation just past them is the game's too.
    ListScript(hm, E3 + 10).op(SCRIPT_OP_HOME_FIXED, 3);
    carrier(E3 + 10, 3);
    EXPECT_TRUE(declined_clean(walk()));
    // An end marker anywhere is walked.
    ListScript(hm, 0x1C0100).loop(1, VC_SCRIPT);
    hm.poke_rom16(VC_SCRIPT + 4, 6);
    carrier(0x1C0100, 3);
    ASSERT_TRUE(walk().done());
    EXPECT_EQ(c().script(), 0x1C010Au);
}

// Steering: a negative speed stops it, a target within the speed's high
// byte on both axes ends the entry, and otherwise the carrier turns to the
// masked heading and moves, the boss with it.
TEST_F(VortexCarrier, SteeringMovesTowardTheTargetUntilWithinTheSpeedsHighByte) {
    struct Case {
        int16_t speed, tx, ty;
        uint16_t operand2;
        bool moves;
        uint8_t heading;
        uint16_t farthest;  // D3's low word
    } cases[] = {
        {0x0500, 130, 50, 0x10F0, true, 0x10, 30},   // far across
        {0x0500, 102, 80, 0x20C0, true, 0x20, 30},   // near across, far down
        {0x0500, 105, 45, 0x10F0, false, 0, 5},      // within on both axes, the bounds included
        {0x0500, 94, 50, 0x30F0, true, 0x30 + 0x80, 6},  // one pixel beyond, to the left
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.tx << "," << k.ty);
        ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_HOME_FIXED, 3, 0x0100, k.operand2).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
        carrier(VC_SCRIPT, 3, 0, k.speed);
        hm.put16(C + 76, uint16_t(k.tx));
        hm.put16(C + 78, uint16_t(k.ty));
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100, 0x8000)).world_y(fixed(50, 0x4000)).aux(0x81));
        const RowResult r = walk();
        ASSERT_TRUE(r.done());
        native_regs_t want = after(SCRIPT_OP_HOME_FIXED);
        want.d[2] = uint32_t(int32_t(int8_t(k.speed >> 8)));
        want.d[3] = low(want.d[3], k.farthest);
        if (!k.moves) {
            EXPECT_EQ(c().script(), E1);
            EXPECT_EQ(c().speed(), k.speed);
            want.a[1] = SCRIPT_OP_WAIT;
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_EQ(obj(P).world_x(), fixed(100, 0x8000));
            continue;
        }
        const uint8_t h = k.heading;
        EXPECT_EQ(c().angle() >> 8, h);
        EXPECT_EQ(c().speed(), k.speed + 0x100);
        EXPECT_EQ(c().script(), VC_SCRIPT);
        EXPECT_EQ(c().script_timer(), 2);
        const int32_t v = (k.speed + 0x100 + 32) >> 6;
        const uint32_t sx = uint32_t(v * sin_entry(h + 64)), sy = uint32_t(v * sin_entry(h));
        const uint32_t x = uint32_t(fixed(100, 0x8000)) + sx, y = uint32_t(fixed(50, 0x2000)) + sy;
        EXPECT_EQ(uint32_t(c().world_x()), x);
        EXPECT_EQ(uint32_t(c().world_y()), y);
        const uint16_t dx = uint16_t((x >> 16) - 100), dy = uint16_t((y >> 16) - 50);
        want.d[0] = low(sx, dx);
        want.d[1] = low(sy, dy);
        want.d[2] = h;
        want.a[1] = 0x27E40;
        EXPECT_TRUE(same_regs(r.regs, want));
        // The boss moves by whole pixels, keeping its fractions.
        EXPECT_EQ(obj(P).world_x(), fixed(100 + int16_t(dx), 0x8000));
        EXPECT_EQ(obj(P).world_y(), fixed(50 + int16_t(dy), 0x4000));
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 28),
                  nested_long_args({low(entry_regs().d[1], uint16_t(k.ty - 50)), uint32_t(int32_t(int8_t(k.speed >> 8))),
                         low(entry_regs().d[3], k.farthest), C, 0x1790B8, 0x178990, 0x17AC22}));
    }
    // A negative speed stops and ends the entry at once.
    ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_HOME_FIXED, 3, 0x0100, 0x10F0).op(SCRIPT_OP_WAIT, ListScript::FOREVER);
    carrier(VC_SCRIPT, 3, 0, int16_t(0x8040));
    const RowResult r = walk();
    ASSERT_TRUE(r.done());
    EXPECT_EQ(c().speed(), 0);
    EXPECT_EQ(c().script(), E1);
    native_regs_t want = after(SCRIPT_OP_WAIT);
    want.d[2] = 0xFFFFFF80;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(VortexCarrier, WanderingTurnsByADrawWithinTheRangeAboutTheBaseHeading) {
    struct Case {
        uint16_t operand2;
        uint32_t seed;
        uint8_t heading;
        bool after_other = false;  // behind an entry of no frames: same frame, same stack
    } cases[] = {
        {0x3000, 0x01050000, 0x30},  // no range: no turn, the seed still steps
        {0x3008, 0x01050000, 0x2B},  // 5 within 8, the seed's bit 24 turning it negative
        {0x300C, 0x000E0000, 0x32},  // 14 masked by 15 is above 12: 2
        {0x3008, 0x01050000, 0x2B, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.operand2));
        if (k.after_other) ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_WAIT, 0).op(SCRIPT_OP_WANDER_ABOUT, 3, 0x40, k.operand2);
        else ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_WANDER_ABOUT, 3, 0x40, k.operand2);
        carrier(VC_SCRIPT, k.after_other ? 0 : 3, 0, 0x0200);
        hm.put32(SB_RNG2_SEED, k.seed);
        const RowResult r = walk();
        ASSERT_TRUE(r.done());
        EXPECT_EQ(c().angle() >> 8, k.heading);
        EXPECT_EQ(c().speed(), 0x240);
        EXPECT_EQ(c().script(), k.after_other ? E1 : VC_SCRIPT);
        const uint32_t next = k.seed * 5 - 1;
        EXPECT_EQ(hm.ram32(SB_RNG2_SEED), next << 16 | next >> 16);
        const int32_t v = (0x240 + 32) >> 6;
        const uint32_t sx = uint32_t(v * sin_entry(k.heading + 64)), sy = uint32_t(v * sin_entry(k.heading));
        const uint32_t x = uint32_t(fixed(100, 0x8000)) + sx, y = uint32_t(fixed(50, 0x2000)) + sy;
        native_regs_t want = after(0x27E40);
        want.d[0] = low(k.heading, uint16_t((x >> 16) - 100));
        want.d[1] = low(sx, uint16_t((y >> 16) - 50));
        want.d[2] = sy;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(below_entry_a7(hm, StackCall{}, 20),
                  nested_long_args({entry_regs().d[1], entry_regs().d[2], 0x178E16, 0x178990, 0x17AC22}));
    }
}

// The first frame without the vortex still drags the boss, then lets it
// spawn a new carrier and frees this one.
TEST_F(VortexCarrier, WhenTheVortexEndsTheBossMovesOnceMoreAndTheCarrierGoes) {
    hm.put8(RAM_BOMB_STATE, BOMB_RUNNING);
    ListScript(hm, VC_SCRIPT).op(SCRIPT_OP_HOME_FIXED, 3, 0, 0x00FF);
    carrier(VC_SCRIPT, 3, 0, 0x0400);
    hm.put16(C + 76, 140);
    hm.put16(C + 78, 50);
    const RowResult r = walk();
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_EQ(obj(P).aux(), 0x01);
    const int32_t v = (0x400 + 32) >> 6;
    const uint16_t dx = uint16_t(((uint32_t(fixed(100, 0x8000)) + uint32_t(v * sin_entry(64))) >> 16) - 100);
    ASSERT_NE(dx, 0);
    EXPECT_EQ(obj(P).world_pixel_x(), 100 + int16_t(dx));
    EXPECT_EQ(r.regs.a[7], STACK_TOP);
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 20), nested_long_args({r.regs.d[0], C, r.regs.a[1], 0x17AC50, C}));
}

}  // namespace
