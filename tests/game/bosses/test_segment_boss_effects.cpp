// The segmented boss's effect objects through their rows: the palette
// animator's uploads, ramps and cycles, the sortie (waiting, out with its
// operations, returning), and the intro emitter with its particles.
#include <vector>

#include "game/bosses/scripted/fn_19D610.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_common.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/segment_boss_fixture.h"

namespace {

using namespace tq_test;
using namespace tq_test::seg_boss;


class SegmentBossEffects : public SegmentBossTest {
protected:
    SegmentBossEffects() { controller(100, 60); }

    // What the ranged generator draws for `ranges` in turn from the seed
    // in RAM; the seed is left as it was.
    std::vector<int16_t> draws_for(std::initializer_list<uint16_t> ranges) {
        const uint32_t seed = hm.ram32(SB_RNG2_SEED);
        std::vector<int16_t> out;
        capture([&] {
            for (const uint16_t n : ranges) out.push_back(Obj_RandRange(&ctx, n));
        });
        hm.put32(SB_RNG2_SEED, seed);
        return out;
    }
    uint8_t atan(int16_t dx, int16_t dy) {
        uint8_t a = 0;
        capture([&] { a = uint8_t(Obj_Atan2(&ctx, dx, dy)); });
        return a;
    }
};

// ---- the palette animator ------------------------------------------------------------------------

constexpr uint32_t ANIMATOR = obj_addr(3, 4);

TEST_F(SegmentBossEffects, TheAnimatorStartsItsCyclesHalfAWayApart) {
    put_obj(hm, 3, 4, GameObj{}.handler(0x19D1DA).parent(CTL_OBJ));
    hm.put16(ANIMATOR + 68, 9);
    hm.put16(ANIMATOR + 70, 9);
    const RowResult r = frame(0x19D1DA, ANIMATOR);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after(ANIMATOR)));
    EXPECT_EQ(obj(ANIMATOR).get<uint16_t>(68), 0);
    EXPECT_EQ(obj(ANIMATOR).get<uint16_t>(70), 28);
    EXPECT_EQ(obj(ANIMATOR).handler(), 0x19D1EEu);
}

// The beats of the game clock: a flicker on even frames (which of two rows
// by bit 1), a slow ramp every 128 frames and two fast ones every 64, each
// direction by a bit of the frame; the cycles on every fourth count.
TEST_F(SegmentBossEffects, TheAnimatorQueuesWhatTheFrameCalls) {
    struct Case {
        uint16_t frame, m, d;
        std::vector<PalUpload> uploads;
        std::vector<RampSlot> ramps;
        std::vector<std::pair<uint32_t, uint32_t>> ends;  // by slot: the from and to palettes
        uint32_t d0, a1;
        uint16_t m_after, d_after;
    } cases[] = {
        // Nothing this frame: A1 stays, D0 is the second count's split.
        {0x0001, 1, 5, {}, {}, {}, 0x00010001, entry_regs().a[1], 2, 6},
        {0x0003, 2, 28, {{4, 0x19D590, 0x5B6C}}, {}, {}, 112, 0x19D590, 3, 29},
        {0x0042, 4, 7, {{7, 0x19D3F0, 0x5B1C}, {4, 0x19D440, 0x5B5C}}, {}, {}, 0x00010003, 0x19D440, 5, 8},
        // Block 14 starts the count again.
        {0x0045, 56, 56, {{4, 0x19D510, 0x5B5C}, {4, 0x19D600, 0x5B6C}}, {}, {}, 224, 0x19D600, 1, 1},
        // Every 64 frames both fast ramps, the from side by bit 6; every
        // 128 the slow one first, by bit 7.
        {0x0040, 1, 1, {{7, 0x19D40C, 0x5B1C}}, {{0, 5, 63, 0x54DC}, {1, 4, 63, 0x54F0}},
         {{0x19D3A8, 0x19D3BC}, {0x19D3D0, 0x19D3E0}}, 1,
         0x19D3D0, 2, 2},
        // Bit 5 alone calls no ramp.
        {0x0020, 1, 1, {{7, 0x19D40C, 0x5B1C}}, {}, {}, 1, 0x19D40C, 2, 2},
        {0x0080, 1, 1, {{7, 0x19D40C, 0x5B1C}}, {{0, 1, 127, 0x5B58}, {1, 5, 63, 0x54DC}, {2, 4, 63, 0x54F0}},
         {{0x19D428, 0x19D42C}, {0x19D3BC, 0x19D3A8}, {0x19D3E0, 0x19D3D0}}, 1, 0x19D3E0, 2, 2},
        {0x0000, 1, 1, {{7, 0x19D40C, 0x5B1C}}, {{0, 1, 127, 0x5B58}, {1, 5, 63, 0x54DC}, {2, 4, 63, 0x54F0}},
         {{0x19D42C, 0x19D428}, {0x19D3BC, 0x19D3A8}, {0x19D3E0, 0x19D3D0}}, 1, 0x19D3E0, 2, 2},
    };
    // Palettes whose bytes name their address.
    rom_bytes(hm, 0x19D3A8, 0x88, [](uint32_t i) { return uint8_t(i * 3 + 1); });
    const auto byte = [](uint32_t a) { return int32_t(uint8_t((a - 0x19D3A8) * 3 + 1)) << 8; };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.frame));
        pool_all_free(hm);
        controller(100, 60);
        hm.put16(PAL_QUEUE_COUNT, 0);
        for (uint32_t s = 0; s < 16; s++) hm.put16(PAL_RAMPS + 6 * s, 0);
        put_obj(hm, 3, 4, GameObj{}.handler(0x19D1EE).parent(CTL_OBJ));
        hm.put16(ANIMATOR + 68, k.m);
        hm.put16(ANIMATOR + 70, k.d);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put32(ANIMATOR, 0);  // the state writes itself back
        const RowResult r = frame(0x19D1EE, ANIMATOR);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(pal_uploads(hm), k.uploads);
        EXPECT_EQ(ramp_slots(hm), k.ramps);
        for (uint32_t i = 0; i < k.ends.size(); i++) {
            const auto [from, to] = k.ends[i];
            const RampColour c = ramp_colour(hm, i, 0);
            EXPECT_EQ(c.r, byte(from + 1)) << i;
            EXPECT_EQ(c.b, byte(from + 3)) << i;
            EXPECT_EQ(c.step_g, int16_t((byte(to + 2) - byte(from + 2)) / k.ramps[i].frames)) << i;
        }
        native_regs_t want = after(ANIMATOR);
        want.d[0] = k.d0;
        want.a[1] = k.a1;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(ANIMATOR).get<uint16_t>(68), k.m_after);
        EXPECT_EQ(obj(ANIMATOR).get<uint16_t>(70), k.d_after);
        EXPECT_EQ(obj(ANIMATOR).handler(), 0x19D1EEu);
    }
}

TEST_F(SegmentBossEffects, TheAnimatorsCyclesPassBlockZeroOnlyOnce) {
    put_obj(hm, 3, 4, GameObj{}.handler(0x19D1DA).parent(CTL_OBJ));
    ASSERT_TRUE(frame(0x19D1DA, ANIMATOR).done());
    std::vector<uint32_t> a, b;
    for (uint16_t f = 0; f < 69; f++) {
        hm.put16(PAL_QUEUE_COUNT, 0);
        hm.put16(RAM_GAME_FRAME, uint16_t(2 * f + 1));  // odd frames: no flicker, no ramps
        ASSERT_TRUE(frame(0x19D1EE, ANIMATOR).done());
        for (const PalUpload& u : pal_uploads(hm)) (u.offset == 0x5B5C ? a : b).push_back((u.source & 0xFFF) >> 4);
    }
    // Block n of the first cycle comes from 0x19D430 + 16 n, of the second from 0x19D520 + 16 n.
    EXPECT_EQ(a, (std::vector<uint32_t>{0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E,
                                        0x4F, 0x50, 0x51, 0x44, 0x45, 0x46}));
    EXPECT_EQ(b, (std::vector<uint32_t>{0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x53, 0x54, 0x55, 0x56,
                                        0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C}));
}

TEST_F(SegmentBossEffects, EffectObjectsLingerTwoFramesOnceTheFightIsOver) {
    for (const uint32_t row : {0x19D1EEu, 0x19D640u, 0x19D686u, 0x19D6FAu}) {
        SCOPED_TRACE(hex(row));
        const uint32_t o = put_obj(hm, 11, 0, GameObj{}.handler(row).parent(CTL_OBJ).anim_type(13));
        hm.put16(SB_PHASE, uint16_t(SB_PHASE_END));
        hm.put16(RAM_GAME_FRAME, 0);
        const RowResult r = frame(row, o);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, after(o)));
        EXPECT_TRUE(writes_only(r, {{o, o + 7}}));
        EXPECT_EQ(obj(o).handler(), STATE_LINGER);
        EXPECT_EQ(obj(o).timer(), 2);
    }
}

// ---- the sortie -----------------------------------------------------------------------------------

constexpr uint32_t SORTIE = obj_addr(11, 0);
constexpr uint32_t DIRECTIONS = 0x1D1000;  // 32 entries {frame, attribute}

TEST_F(SegmentBossEffects, TheSortieStartsHiddenOnItsFirstFrame) {
    hm.poke_rom16(SEG_SORTIE_ANIM_TYPE, 0x8007);
    hm.poke_rom16(SEG_SORTIE_ANIM_TYPE + 2, 12);
    hm.poke_rom32(SEG_SORTIE_ANIM_TYPE + 4, TILE_FRAME);
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    put_obj(hm, 11, 0, GameObj{}.handler(0x19D610).parent(CTL_OBJ).speed(5).target(7).world_x(fixed(3)));
    const RowResult r = frame(0x19D610, SORTIE);
    ASSERT_TRUE(r.done());
    native_regs_t want = after(SORTIE);
    want.d[0] = 0x8007;
    want.a[1] = 0x19D776;
    EXPECT_TRUE(same_regs(r.regs, want));
    const GameObj s = obj(SORTIE);
    EXPECT_EQ(s.handler(), 0x19D640u);
    EXPECT_EQ(s.target(), PLAYER_RECS[1]);
    EXPECT_EQ(s.anim_type(), 0x8007);
    EXPECT_EQ(s.anim_list(), 0x19D770u);
    EXPECT_EQ(s.anim_timer(), 12);
    EXPECT_EQ(s.frame(), TILE_FRAME);
    EXPECT_EQ(s.speed(), 0);
    EXPECT_EQ(s.world_x(), 0);
}

TEST_F(SegmentBossEffects, TheWaitingSortieKeepsAboveTheAnchorUntilCalled) {
    ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(SCRIPT_OP_WAIT, 0x0123);
    for (const bool called : {false, true}) {
        SCOPED_TRACE(called);
        // Its start's clear leaves no script.
        put_obj(hm, 11, 0, GameObj{}.handler(0x19D640).parent(CTL_OBJ).world_x(fixed(7, 0x1234)).script(0).script_timer(0));
        hm.put16(SB_ATTACK_BITS, called ? bit(0) : uint16_t(0x7FFF));
        const RowResult r = frame(0x19D640, SORTIE);
        ASSERT_TRUE(r.done());
        native_regs_t want = after(SORTIE);
        want.a[4] = CTL_OBJ;
        if (called) want.a[1] = SEG_SORTIE_SCRIPT_OUT;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(SORTIE).world_x(), fixed(100, 0x1234));
        EXPECT_EQ(obj(SORTIE).world_pixel_y(), 51);
        EXPECT_EQ(obj(SORTIE).handler(), called ? 0x19D686u : 0x19D640u);
        EXPECT_EQ(obj(SORTIE).script(), called ? SEG_SORTIE_SCRIPT_OUT : 0u);
        EXPECT_EQ(obj(SORTIE).script_timer(), called ? 0x0123 : 0);
    }
}

// The out state: an operation of its script, the direction frame, and
// the drawing 4 pixels off the frame's centre.
class SortieOut : public SegmentBossEffects {
protected:
    SortieOut() {
        for (uint32_t n = 0; n < 32; n++) {
            hm.poke_rom32(DIRECTIONS + 6 * n, n == 1 ? GRID_FRAME : TILE_FRAME);
            hm.poke_rom16(DIRECTIONS + 6 * n + 4, uint16_t(0x0100 + n));
        }
        rom_bytes(hm, 0x1849D6, 16, [](uint32_t i) { return uint8_t(i == 3 ? 25 : 200 + i); });
        hm.put16(RAM_RANK_WORD, 0x0035);
        hm.put16(SB_ATTACK_BITS, bit(0));
    }
    void sortie(int16_t speed, uint16_t heading, uint16_t anim_type = 10) {
        GameObj s = GameObj{}.handler(0x19D686).parent(CTL_OBJ).speed(speed).angle(heading);
        s.world_x(fixed(60, 0x8000)).world_y(fixed(50)).script(SEG_SORTIE_SCRIPT_OUT).script_timer(3).target(PLAYER_RECS[0]);
        s.anim_type(anim_type).anim_list(DIRECTIONS).frame(TILE_FRAME).loop_count(0);
        s.colour(0).zoom_y(0).zoom_x(0);  // cleared by its start
        put_obj(hm, 11, 0, s);
    }
};

TEST_F(SortieOut, TheRankedTurnTurnsTowardTheTargetAtARaisedRate) {
    struct Case {
        int16_t px, py;  // the target's sprite position
        int16_t o1, o2;
        int16_t speed_after;
        int32_t turn;  // per unit of the raised rate: -1, 0, +1
    } cases[] = {
        {100, 34, 300, 0x0200, 375, -1},   // straight ahead along x: 0 is a quarter turn back
        {36, 100, -150, 0x0200, -188, 0},  // straight down: the heading already
        {0, 34, 300, 0x0200, 375, 1},      // straight back along x
        {36, 35, 300, 0x0200, 375, 0},     // one pixel straight down from the point (24, 16) on
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.px << "," << k.py << " " << k.o1);
        sortie(1000, 0x4000);
        put_player(hm, 0, PlayerRec{}.pixel_x(k.px).pixel_y(k.py));
        ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(0x178F3E, 3, uint16_t(k.o1), uint16_t(k.o2));
        const uint8_t a = atan(int16_t(k.px + 24 - 60), int16_t(k.py + 16 - 50));
        const RowResult r = frame(0x19D686, SORTIE);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(SORTIE).speed(), k.speed_after);
        // 0x200 raised by 25 per cent of itself, kept to the high word: 639.
        const uint16_t heading = uint16_t(0x4000 + k.turn * 639);
        EXPECT_EQ(obj(SORTIE).angle(), heading) << int(a);
        const uint8_t angle = uint8_t(heading >> 8);
        EXPECT_EQ(uint32_t(obj(SORTIE).world_y()), uint32_t(fixed(50)) + move_y(k.speed_after, angle));
        EXPECT_EQ(uint32_t(obj(SORTIE).world_x()), uint32_t(fixed(60, 0x8000)) + move_x(k.speed_after, angle));
        // A one-tile direction frame leaves D1's high word from the move.
        EXPECT_EQ(r.regs.d[1] >> 16, move_y(k.speed_after, angle) >> 16);
        EXPECT_EQ(obj(SORTIE).handler(), 0x19D686u);
    }
    // No target, 0 or a negative long: no turn, no speed, no move.
    for (const uint32_t target : {0u, 0x80000000u}) {
        SCOPED_TRACE(hex(target));
        sortie(1000, 0x4000);
        hm.put32(SORTIE + 76, target);
        ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(0x178F3E, 3, 300, 0x0200);
        ASSERT_TRUE(frame(0x19D686, SORTIE).done());
        EXPECT_EQ(obj(SORTIE).speed(), 1000);
        EXPECT_EQ(obj(SORTIE).angle(), 0x4000);
        EXPECT_EQ(obj(SORTIE).world_x(), fixed(60, 0x8000));
        EXPECT_EQ(obj(SORTIE).world_y(), fixed(50));
    }
}

TEST_F(SortieOut, TheWanderAndAimOperationsMoveAndSetTheirRegisters) {
    // Wander: the heading byte turns at random within the operand's low byte.
    sortie(100, 0x2000);
    hm.put32(SB_RNG2_SEED, 0x00370001);
    const int16_t turn = draws_for({0x10})[0];
    ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(0x178DB6, 3, 28, 0x0310);
    RowResult r = frame(0x19D686, SORTIE);
    ASSERT_TRUE(r.done());
    const uint8_t wandered = uint8_t(0x20 + turn);
    EXPECT_EQ(obj(SORTIE).angle(), wandered << 8);
    EXPECT_EQ(obj(SORTIE).speed(), 128);
    EXPECT_EQ(uint32_t(obj(SORTIE).world_x()), uint32_t(fixed(60, 0x8000)) + move_x(128, wandered));
    EXPECT_EQ(uint32_t(obj(SORTIE).world_y()), uint32_t(fixed(50)) + move_y(128, wandered));
    // D1 = n x cos: its high word survives the one-tile draw.
    EXPECT_EQ(r.regs.d[1] >> 16, move_x(128, wandered) >> 16);

    // Aim: the heading toward the target, masked and biased by operand 2.
    sortie(100, 0x2000);
    put_player(hm, 0, PlayerRec{}.pixel_x(10).pixel_y(90));
    ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(SCRIPT_OP_TURN_TO_OBJECT, 3, 60, 0x08F0);
    const uint8_t aim = uint8_t((atan(10 + 24 - 60, 90 + 16 - 50) & 0xF0) + 0x08);
    r = frame(0x19D686, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(SORTIE).angle() >> 8, aim);
    EXPECT_EQ(obj(SORTIE).speed(), 160);
    EXPECT_EQ(r.regs.d[1] >> 16, move_y(160, aim) >> 16);

    // No target, 0 or a negative long: nothing moves.
    for (const uint32_t target : {0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(hex(target));
        sortie(100, 0x2000);
        hm.put32(SORTIE + 76, target);
        r = frame(0x19D686, SORTIE);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(SORTIE).speed(), 100);
        EXPECT_EQ(obj(SORTIE).world_x(), fixed(60, 0x8000));
        EXPECT_EQ(r.regs.d[1] >> 16, entry_regs().d[1] >> 16);
    }
}

TEST_F(SortieOut, TheOutStateDrawsItsDirectionFrameOffCentre) {
    sortie(100, 0x2C00);  // angle 44: entry (44 + 4) / 8 = 6
    ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(SCRIPT_OP_WAIT, 3);
    RowResult r = frame(0x19D686, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(SORTIE).frame(), TILE_FRAME);
    EXPECT_EQ(obj(SORTIE).flip(), 0x06);
    EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{0x0123, 56, 46, 0}}));
    EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);

    // The angle byte plus 4, wrapped to a byte, picks one of 32 entries: 0xFC wraps to entry 0.
    const struct {
        uint16_t heading;
        uint8_t entry;
    } directions[] = {{0xFB00, 31}, {0xFC00, 0}, {0x9C00, 20}, {0x8300, 16}};
    for (const auto& d : directions) {
        SCOPED_TRACE(hex(d.heading));
        sortie(100, d.heading);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        ASSERT_TRUE(frame(0x19D686, SORTIE).done());
        EXPECT_EQ(obj(SORTIE).flip(), d.entry);
    }

    sortie(100, 0x0400);  // angle 4: entry 1, the grid
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    r = frame(0x19D686, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(SORTIE).flip(), 0x01);
    const std::vector<SpriteDrawn> grid = drawn_sprites(hm);
    ASSERT_EQ(grid.size(), 6u);
    EXPECT_EQ(grid[0].x, 60 - 24 + 4);
    EXPECT_EQ(grid[0].y, 50 - 16 + 4);
}

TEST_F(SortieOut, TheOutStateDeclinesOnTypesItCannotTick) {
    for (const uint16_t t : {3, 11, 13, 17, 0x8000}) {
        SCOPED_TRACE(t);
        sortie(100, 0x2C00, t);
        ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(SCRIPT_OP_SOUND, 0, 37, -1).op(SCRIPT_OP_WAIT, 3);
        hm.put16(SORTIE + 72, 0);
        const RowResult r = frame(0x19D686, SORTIE);
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
    // A type it ticks through the controller, and the script's sound.
    sortie(100, 0x2C00, 0);
    hm.put32(SORTIE + 58, 0x1D2000);
    put_anim_list(hm, 0x1D2000, {{5, TILE_FRAME}, {5, GRID_FRAME}});
    hm.put16(SORTIE + 62, 3);
    ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(SCRIPT_OP_SOUND, 0, 37, -1).op(SCRIPT_OP_WAIT, 3);
    hm.put16(SORTIE + 72, 0);
    const RowResult r = frame(0x19D686, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING});
    EXPECT_EQ(obj(SORTIE).anim_timer(), 2);

    // Type 16, the highest it ticks: the arc's entry for heading 0x2C.
    sortie(100, 0x2C00, 16);
    ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(SCRIPT_OP_WAIT, 3);
    ASSERT_TRUE(frame(0x19D686, SORTIE).done());
    EXPECT_EQ(obj(SORTIE).flip(), 0x03);
}

TEST_F(SortieOut, WithTheBitClearTheSortieStillFliesOnceAndTurnsHome) {
    sortie(100, 0x2C00);
    hm.put16(SB_ATTACK_BITS, uint16_t(~bit(0)));
    ListScript(hm, SEG_SORTIE_SCRIPT_OUT).op(SCRIPT_OP_TURN, 3, 0, 0);
    ListScript(hm, SEG_SORTIE_SCRIPT_RETURN).op(SCRIPT_OP_WAIT, 0x0321);
    const RowResult r = frame(0x19D686, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(uint32_t(obj(SORTIE).world_x()), uint32_t(fixed(60, 0x8000)) + move_x(100, 0x2C));
    EXPECT_EQ(uint32_t(obj(SORTIE).world_y()), uint32_t(fixed(50)) + move_y(100, 0x2C));
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    EXPECT_EQ(obj(SORTIE).handler(), 0x19D6FAu);
    EXPECT_EQ(obj(SORTIE).script(), SEG_SORTIE_SCRIPT_RETURN);
    EXPECT_EQ(obj(SORTIE).script_timer(), 0x0321);
    EXPECT_EQ(r.regs.a[1], SEG_SORTIE_SCRIPT_RETURN);
}

TEST_F(SortieOut, TheReturnHomesOnTheWaitingPointAndWaitsAtItsEnd) {
    // Far from home: one of the operand's fixed directions, and the move.
    sortie(0x0300, 0x2C00, 0);
    hm.put32(SORTIE + 58, 0x1D2000);
    put_anim_list(hm, 0x1D2000, {{5, TILE_FRAME}});
    hm.put16(SORTIE + 62, 3);
    hm.put32(SORTIE + 68, SEG_SORTIE_SCRIPT_RETURN);
    hm.put16(SORTIE + 72, 0x8000);
    ListScript(hm, SEG_SORTIE_SCRIPT_RETURN).op(SCRIPT_OP_HOME_FIXED, 0x8000, 0, 0x20E0).end();
    RowResult r = frame(0x19D6FA, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(SORTIE).target_x(), 100);
    EXPECT_EQ(obj(SORTIE).target_y(), 51);
    const uint8_t home = uint8_t((atan(100 - 60, 51 - 50) & 0xE0) + 0x20);
    EXPECT_EQ(obj(SORTIE).angle() >> 8, home);
    EXPECT_EQ(r.regs.a[4], CTL_OBJ);
    EXPECT_EQ(r.regs.d[1] >> 16, move_y(0x300, home) >> 16);
    EXPECT_EQ(obj(SORTIE).handler(), 0x19D6FAu);

    // Within reach: the hold ends, the script reaches its end, it waits.
    sortie(0x0300, 0x2C00, 0);
    hm.put32(SORTIE + 58, 0x1D2000);
    hm.put16(SORTIE + 62, 3);
    hm.put32(SORTIE + 68, SEG_SORTIE_SCRIPT_RETURN);
    hm.put16(SORTIE + 72, 0x8000);
    hm.put32(SORTIE + 80, uint32_t(fixed(98)));
    hm.put32(SORTIE + 84, uint32_t(fixed(53)));
    r = frame(0x19D6FA, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(SORTIE).script(), SCRIPT_ENDED);
    EXPECT_EQ(obj(SORTIE).handler(), 0x19D640u);
    EXPECT_EQ(drawn_sprites(hm).size(), 2u);

    // A speed set by an entry of no frames moves the sortie the same frame.
    sortie(0x0300, 0x2C00, 0);
    hm.put32(SORTIE + 58, 0x1D2000);
    hm.put16(SORTIE + 62, 3);
    hm.put32(SORTIE + 68, 0x1D3000);
    hm.put16(SORTIE + 72, 0);
    ListScript(hm, 0x1D3000).op(0x178B20, 0, 0x0180).op(SCRIPT_OP_HOME_FIXED, 0x8000, 0, 0x20E0).end();
    r = frame(0x19D6FA, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(SORTIE).speed(), 0x0180);
    EXPECT_EQ(obj(SORTIE).angle() >> 8, home);
    EXPECT_EQ(uint32_t(obj(SORTIE).world_x()), uint32_t(fixed(60, 0x8000)) + move_x(0x180, home));
    EXPECT_EQ(obj(SORTIE).script(), 0x1D3000u + 10);

    // The script's sound goes out with the frame.
    sortie(0x0300, 0x2C00, 0);
    hm.put32(SORTIE + 58, 0x1D2000);
    hm.put16(SORTIE + 62, 3);
    hm.put32(SORTIE + 68, 0x1D3000);
    hm.put16(SORTIE + 72, 0);
    ListScript(hm, 0x1D3000).op(SCRIPT_OP_SOUND, 0, 37, -1).op(SCRIPT_OP_HOME_FIXED, 0x8000, 0, 0x20E0).end();
    r = frame(0x19D6FA, SORTIE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_LANDING});

    // An operation the engine does not know either: the frame declines.
    sortie(0x0300, 0x2C00, 0);
    hm.put32(SORTIE + 68, 0x1D3000);
    hm.put16(SORTIE + 72, 0);
    ListScript(hm, 0x1D3000).op(0x178AAA, 2);
    EXPECT_TRUE(declined_clean(frame(0x19D6FA, SORTIE)));
}

// ---- the intro emitter and its particles ----------------------------------------------------------

constexpr uint32_t EMITTER = obj_addr(5, 0);
constexpr uint32_t GROUND_ANIM = 0x19F1F2, FALLING_ANIM = 0x19F226, PARTICLE_SCRIPT = 0x19F266;

TEST_F(SegmentBossEffects, TheEmitterSpraysForItsTwoSpans) {
    put_obj(hm, 5, 0, GameObj{}.handler(0x19EFAA).parent(CTL_OBJ));
    ASSERT_TRUE(frame(0x19EFAA, EMITTER).done());
    EXPECT_EQ(obj(EMITTER).timer(), 150);
    EXPECT_EQ(obj(EMITTER).handler(), 0x19EFB8u);

    struct Case {
        uint32_t row;
        uint16_t frame, timer;
        std::vector<uint32_t> spawned;  // in group 9 from slot 0
        uint32_t handler;
        uint16_t timer_after;
    } cases[] = {
        {0x19EFB8, 8, 5, {0x19F096, 0x19F0B2, 0x19F0CE}, 0x19EFB8, 4},
        {0x19EFB8, 9, 2, {0x19F0CE}, 0x19EFB8, 1},
        {0x19EFB8, 4, 3, {0x19F0CE}, 0x19EFB8, 2},  // every eighth frame, not every fourth
        {0x19EFB8, 9, 1, {0x19F0CE}, 0x19F046, 80},
        {0x19F046, 10, 2, {0x19F0CE}, 0x19F046, 1},
        {0x19F046, 11, 2, {}, 0x19F046, 1},
        // 0x8000 comes out 0x7FFF, above 0 as a signed word: both wait on.
        {0x19EFB8, 9, 0x8000, {0x19F0CE}, 0x19EFB8, 0x7FFF},
        {0x19F046, 11, 0x8000, {}, 0x19F046, 0x7FFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.row) << " " << k.frame << " " << k.timer);
        pool_all_free(hm);
        controller(100, 60);
        put_obj(hm, 5, 0, GameObj{}.handler(k.row).parent(CTL_OBJ).timer(k.timer));
        hm.put32(EMITTER, 0);  // the state writes itself back
        hm.put16(RAM_GAME_FRAME, k.frame);
        const RowResult r = frame(k.row, EMITTER);
        ASSERT_TRUE(r.done());
        for (uint32_t i = 0; i < k.spawned.size(); i++) EXPECT_EQ(obj(obj_addr(9, i)).handler(), k.spawned[i]);
        EXPECT_TRUE(obj_is_free(hm, 9, uint32_t(k.spawned.size())));
        native_regs_t want = after(EMITTER);
        want.a[4] = CTL_OBJ;
        if (!k.spawned.empty()) want.d[0] = obj_addr(9, uint32_t(k.spawned.size()) - 1);
        else want.d[0] = (want.d[0] & 0xFFFF0000) | 1;
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_EQ(obj(EMITTER).world_pixel_x(), 100);
        EXPECT_EQ(obj(EMITTER).world_pixel_y(), 60);
        EXPECT_EQ(obj(EMITTER).handler(), k.handler);
        EXPECT_EQ(obj(EMITTER).timer(), k.timer_after);
    }
    // The particles search groups 9 and 10: with 9 full they take 10, with
    // both full none is made.
    for (const bool ten_full : {false, true}) {
        SCOPED_TRACE(ten_full);
        pool_all_free(hm);
        controller(100, 60);
        fill_group(9);
        if (ten_full) fill_group(10);
        put_obj(hm, 5, 0, GameObj{}.handler(0x19EFB8).parent(CTL_OBJ).timer(5));
        hm.put16(RAM_GAME_FRAME, 8);
        ASSERT_TRUE(frame(0x19EFB8, EMITTER).done());
        if (ten_full) {
            EXPECT_TRUE(group_empty(11));
        } else {
            EXPECT_EQ(live(10, 1, 0x19F096), std::vector<uint32_t>{obj_addr(10, 0)});
            EXPECT_EQ(live(10, 1, 0x19F0B2), std::vector<uint32_t>{obj_addr(10, 1)});
            EXPECT_EQ(live(10, 1, 0x19F0CE), std::vector<uint32_t>{obj_addr(10, 2)});
        }
    }

    // The second span's end frees the emitter.
    put_obj(hm, 5, 0, GameObj{}.handler(0x19F046).parent(CTL_OBJ).timer(1));
    hm.put16(RAM_GAME_FRAME, 3);
    ASSERT_TRUE(frame(0x19F046, EMITTER).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
}

class Particles : public SegmentBossEffects {
protected:
    Particles() {
        hm.poke_rom16(GROUND_ANIM, 0);
        put_anim_list(hm, GROUND_ANIM + 2, {{6, TILE_FRAME}, {-1, 0}});
        hm.poke_rom16(FALLING_ANIM, 0);
        put_anim_list(hm, FALLING_ANIM + 2, {{9, GRID_FRAME}, {-1, 0}});
        ListScript(hm, PARTICLE_SCRIPT).op(SCRIPT_OP_TURN, 0x0017, 16, 0x0200);
        hm.put32(SB_RNG2_SEED, 0x2B6E0313);
    }
};

TEST_F(Particles, EachParticleStartsOnItsRow) {
    struct Case {
        uint32_t row;
        uint16_t attr, heading;
        int16_t speed;
        int16_t x, y;
    } cases[] = {{0x19F096, 110, 0x8000, 512, 100, 209}, {0x19F0B2, 366, 0x0000, 512, 100, 209}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.row));
        const uint32_t p = put_obj(hm, 9, 0, GameObj{}.handler(k.row).parent(CTL_OBJ).speed(77));
        const RowResult r = frame(k.row, p);
        ASSERT_TRUE(r.done());
        native_regs_t want = after(p);
        want.d[0] = 0;
        want.a[1] = PARTICLE_SCRIPT;
        want.a[4] = CTL_OBJ;
        EXPECT_TRUE(same_regs(r.regs, want));
        const GameObj o = obj(p);
        EXPECT_EQ(o.get<uint16_t>(28), k.attr);
        EXPECT_EQ(o.angle(), k.heading);
        EXPECT_EQ(o.speed(), k.speed);
        EXPECT_EQ(o.world_x(), fixed(k.x));
        EXPECT_EQ(o.world_y(), fixed(k.y));
        EXPECT_EQ(o.anim_list(), GROUND_ANIM + 2);
        EXPECT_EQ(o.anim_timer(), 6);
        EXPECT_EQ(o.frame(), TILE_FRAME);
        EXPECT_EQ(o.script(), PARTICLE_SCRIPT);
        EXPECT_EQ(o.script_timer(), 0x0017);
        EXPECT_EQ(o.handler(), 0x19F1A2u);
    }

    // A type the controller cannot start declines.
    hm.poke_rom16(GROUND_ANIM, 13);
    EXPECT_TRUE(declined_clean(frame(0x19F096, put_obj(hm, 9, 0, GameObj{}.handler(0x19F096).parent(CTL_OBJ)))));

    // The falling one draws angle, speed, x and y in that order, each in
    // its range: a seed whose draws a neighbouring range would change.
    for (uint32_t i = 0;; i++) {
        ASSERT_LT(i, 100000u) << "no seed";
        hm.put32(SB_RNG2_SEED, 0x00010001 + i * 0x9E3779B9u);
        const std::vector<int16_t> d = draws_for({16, 80, 48, 48});
        if (d != draws_for({17, 80, 48, 48}) && d != draws_for({16, 81, 48, 48}) && d != draws_for({16, 80, 49, 48}) &&
            d != draws_for({16, 80, 48, 49}))
            break;
    }
    const std::vector<int16_t> d = draws_for({16, 80, 48, 48});
    const uint32_t p = put_obj(hm, 9, 1, GameObj{}.handler(0x19F0CE).parent(CTL_OBJ));
    const RowResult r = frame(0x19F0CE, p);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], uint16_t(d[3] - 20));
    const GameObj o = obj(p);
    EXPECT_EQ(o.angle(), uint16_t(uint8_t(64 + d[0]) << 8));
    EXPECT_EQ(o.speed(), 384 + d[1]);
    EXPECT_EQ(o.world_pixel_x(), 100 + d[2]);
    EXPECT_EQ(o.world_pixel_y(), 60 + d[3] - 20);
    EXPECT_EQ(o.get<uint16_t>(28), 110);
    EXPECT_EQ(o.frame(), GRID_FRAME);
    EXPECT_EQ(o.anim_list(), FALLING_ANIM + 2);

    // The heading's draw at the top of its range: 16 past straight down.
    for (uint32_t i = 0;; i++) {
        ASSERT_LT(i, 100000u) << "no seed";
        hm.put32(SB_RNG2_SEED, 0x00010001 + i * 0x9E3779B9u);
        if (draws_for({16})[0] == 16) break;
    }
    ASSERT_TRUE(frame(0x19F0CE, put_obj(hm, 9, 1, GameObj{}.handler(0x19F0CE).parent(CTL_OBJ))).done());
    EXPECT_EQ(obj(p).angle(), uint16_t(80 << 8));

    // A type the controller cannot start declines.
    hm.poke_rom16(FALLING_ANIM, 13);
    EXPECT_TRUE(declined_clean(frame(0x19F0CE, p)));
}

TEST_F(Particles, AParticleFliesDrawsAndGoesWhenItsAnimationRunsOut) {
    for (const int16_t timer : {3, 0}) {
        SCOPED_TRACE(timer);
        GameObj g = GameObj{}.handler(0x19F1A2).parent(CTL_OBJ).speed(500).angle(0x3F80);
        g.world_x(fixed(80)).world_y(fixed(90)).script(PARTICLE_SCRIPT).script_timer(4);
        g.anim_type(0).anim_list(GROUND_ANIM + 2).anim_timer(uint16_t(timer)).frame(TILE_FRAME);
        // Another particle in the slot before it.
        put_obj(hm, 9, 0, GameObj{}.handler(0x19F1A2));
        const uint32_t p = put_obj(hm, 9, 1, g);
        hm.put32(p, 0);  // the state writes itself back
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = frame(0x19F1A2, p);
        ASSERT_TRUE(r.done());
        // Speed 516, heading 0x4180: the turn's y step stays in D1's high word.
        const uint32_t y = move_y(516, 0x41);
        EXPECT_EQ(uint32_t(obj(p).world_y()), uint32_t(fixed(90)) + y);
        EXPECT_EQ(r.regs.d[1] >> 16, y >> 16);
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), 1u);
        // The one-tile frame centred on the anchor.
        EXPECT_EQ(drawn[0].x, obj(p).world_pixel_x() - 8);
        EXPECT_EQ(drawn[0].y, obj(p).world_pixel_y() - 8);
        EXPECT_EQ(obj_is_free(hm, 9, 1), timer == 0);
        if (timer != 0) {
            EXPECT_EQ(obj(p).handler(), 0x19F1A2u);
        }
    }
    // D1's high word is the sign of the turn's y step: n = (speed + operand 1
    // + 32) >> 6 at the heading turned by operand 2.
    struct Step {
        int16_t speed;
        uint16_t heading;
        uint16_t d1_high;
    } steps[] = {
        {500, 0xF600, 0xFFFF},  // turned to 0xF8: upward
        {-48, 0x0600, 0x0000},  // n = 0
        {-49, 0x0600, 0xFFFF},  // n = -1 at 0x08
    };
    for (const Step& k : steps) {
        SCOPED_TRACE(testing::Message() << k.speed << " " << hex(k.heading));
        GameObj g = GameObj{}.handler(0x19F1A2).parent(CTL_OBJ).speed(k.speed).angle(k.heading);
        g.world_x(fixed(80)).world_y(fixed(90)).script(PARTICLE_SCRIPT).script_timer(4);
        g.anim_type(0).anim_list(GROUND_ANIM + 2).anim_timer(3).frame(TILE_FRAME);
        g.put<uint16_t>(34, 0x8000);  // the word after the heading is not its part
        const uint32_t p = put_obj(hm, 9, 0, g);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = frame(0x19F1A2, p);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(r.regs.d[1] >> 16, k.d1_high);
    }

    // An operation the engine does not know, or an animation the
    // controller cannot tick, declines the frame.
    const uint32_t p = put_obj(hm, 9, 0, GameObj{}.handler(0x19F1A2).script(0x1D3000).anim_list(GROUND_ANIM + 2));
    ListScript(hm, 0x1D3000).op(0x178AAA, 2);
    EXPECT_TRUE(declined_clean(frame(0x19F1A2, p)));
    ListScript(hm, 0x1D3000).op(SCRIPT_OP_SOUND, 0, 37, -1).op(SCRIPT_OP_WAIT, 2);
    hm.put16(p + 64, 3);
    const RowResult r = frame(0x19F1A2, p);
    EXPECT_TRUE(declined_clean(r));
    EXPECT_TRUE(r.sound_msgs.empty());
    // With an animation it ticks, the script's sound goes out with the frame.
    put_obj(hm, 9, 0, GameObj{}.handler(0x19F1A2).parent(CTL_OBJ).script(0x1D3000).script_timer(0).anim_type(0)
                          .anim_list(GROUND_ANIM + 2).anim_timer(3).frame(TILE_FRAME));
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    const RowResult s = frame(0x19F1A2, p);
    ASSERT_TRUE(s.done());
    EXPECT_EQ(played(s), std::vector<uint8_t>{SOUND_LANDING});
}

}  // namespace
