// The debris emitter and the palette animation of the boss with the two
// arms, through their rows: the pieces at their random waits, the bursts
// several to a frame when the wait is 0 and their cap, the end; the even-
// frame uploads, the rotation, the first cycle's ramps and hold, the
// second cycle and the limits of both counters.
#include <vector>

#include "game/bosses/scripted/fn_1980AE.h"
#include "game/bosses/scripted/fn_198F6E.h"
#include "game/bosses/scripted/fn_199B98.h"
#include "game/bosses/scripted/fn_19ADE4.h"
#include "game/core/boss_blocks.h"
#include "game/core/obj_common.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/objects/objects_rom.h"
#include "tests/game/bosses/arms_boss_fixture.h"

namespace {

using namespace tq_arms_boss;

uint32_t low(uint32_t reg, uint16_t v) { return (reg & 0xFFFF0000u) | v; }

constexpr uint32_t E = obj_addr(3, 5);
constexpr uint32_t PIECES = 0x198FBE, BURSTS = 0x199042;
constexpr uint32_t PAL_START = 0x199B98;
// The random masks by the range's highest bit; the one of range 5.
constexpr uint32_t MASK_OF_5 = 0x179530 + 2 * 13;

class ArmsBossEffects : public ArmsBossTest {
protected:
    ArmsBossEffects() {
        // The palette sets name themselves in their red bytes.
        const std::pair<uint32_t, uint8_t> sets[] = {{0x199E20, 0x11}, {0x199E30, 0x22}, {0x199E40, 0x33},
                                                     {0x199E60, 0x66}, {0x199E70, 0x77}};
        for (const auto& [at, red] : sets)
            for (uint32_t k = 0; k < 4; k++) hm.poke_rom_bytes(at + 4 * k, {0, red, uint8_t(k), 0});
        scene();
    }
    // The scene with an empty palette queue and no ramp running.
    void palette_scene() {
        scene();
        hm.put16(PAL_QUEUE_COUNT, 0);
        for (uint32_t i = 0; i < 16 * 6; i += 2) hm.put16(PAL_RAMPS + i, 0);
        put_obj(hm, 3, 6, GameObj{}.handler(ARMS_PALETTE_SELF));
    }
    void emitter(uint32_t state, uint16_t wait, uint16_t count) {
        put_obj(hm, 3, 5, GameObj{}.handler(state).parent(CORE).timer(wait).rel_x(32));
        hm.put16(E + 34, count);
    }
    // The draws a burst takes: dx, dy, then its wait.
    struct Burst {
        uint32_t param;
        uint16_t wait;
    };
    std::vector<Burst> bursts_from(uint32_t seed, int n) {
        hm.put32(SB_RNG2_SEED, seed);
        std::vector<Burst> out;
        for (int i = 0; i < n; i++) {
            const uint32_t dx = uint32_t(Obj_RandRange(&ctx, 64)) << 24;
            const uint32_t dy = (uint32_t(Obj_RandRange(&ctx, 32)) << 16) & 0xFFFFFF;
            out.push_back({dx | dy, Obj_RandRangeU(&ctx, 5)});
        }
        hm.put32(SB_RNG2_SEED, seed);
        return out;
    }
    // A seed whose first bursts wait 0, 0 and then 2 frames, a wait the
    // range 5 folds back from its draw of 7.
    uint32_t seed_zero_zero_wait() {
        for (uint32_t i = 0; i < 5000; i++) {
            const uint32_t s = 0x10001 + i * 0x9E3779B9u;
            const std::vector<Burst> b = bursts_from(s, 3);
            if (b[0].wait != 0 || b[1].wait != 0 || b[2].wait != 2) continue;
            for (int d = 0; d < 8; d++) Obj_RandRange(&ctx, 64);
            const bool folded = Obj_RandRangeU(&ctx, 7) == 7;
            hm.put32(SB_RNG2_SEED, s);
            if (folded) return s;
        }
        ADD_FAILURE() << "no seed";
        return 0;
    }
    RampColour first_colour(uint32_t slot) const { return ramp_colour(hm, slot, 0); }
};

// ---- the emitter ----------------------------------------------------------------------------

TEST_F(ArmsBossEffects, TheEmitterThrowsItsFirstPieceFromItsPoint) {
    emitter(ARMS_CORE_STATE_ENTRY_PART, 0, 0);
    hm.put32(SB_RNG2_SEED, 0x13572468);
    const uint32_t angle = uint32_t(Obj_RandRangeU(&ctx, 32) - 120) & 0xFF;
    const uint16_t wait = uint16_t(Obj_RandRangeU(&ctx, 5) + 5);
    hm.put32(SB_RNG2_SEED, 0x13572468);
    const RowResult r = call(ARMS_CORE_STATE_ENTRY_PART, E);
    ASSERT_TRUE(r.done());
    native_regs_t want = after(E);
    want.d[0] = wait;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(obj(E).world_pixel_x(), 220);
    EXPECT_EQ(obj(E).world_pixel_y(), 180);
    EXPECT_EQ(hm.ram16(E + 34), 16);
    EXPECT_EQ(obj(E).timer(), wait);
    EXPECT_EQ(obj(E).handler(), PIECES);
    EXPECT_EQ(live(9, 2, ARMS_DEBRIS_STATE_PIECE), std::vector<uint32_t>{obj_addr(9, 0)});
    EXPECT_EQ(obj(obj_addr(9, 0)).param(), angle);

    // With group 9 full the piece goes into group 10.
    emitter(ARMS_CORE_STATE_ENTRY_PART, 0, 0);
    fill_group(9);
    hm.put32(SB_RNG2_SEED, 0x13572468);
    ASSERT_TRUE(call(ARMS_CORE_STATE_ENTRY_PART, E).done());
    EXPECT_EQ(live(10, 1, ARMS_DEBRIS_STATE_PIECE), std::vector<uint32_t>{obj_addr(10, 0)});
    EXPECT_EQ(obj(obj_addr(10, 0)).param(), angle);
}

// The wait and then the count are gates: the count runs out on the frame
// it is 1, when the seventy bursts begin on the core.
TEST_F(ArmsBossEffects, ThePiecesFollowTheirWaitsUntilTheCountRunsOut) {
    struct Case {
        uint16_t wait, count;
        uint32_t next;
        uint16_t count_after;
        size_t pieces;
    } cases[] = {{3, 5, PIECES, 5, 0}, {1, 5, PIECES, 4, 1}, {0, 2, PIECES, 1, 1},
                 // Both counts are signed words tested after the decrement: 0x8000 goes on.
                 {0x8000, 5, PIECES, 5, 0}, {1, 0x8000, PIECES, 0x7FFF, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.wait << " " << k.count);
        scene();
        emitter(PIECES, k.wait, k.count);
        hm.put32(E, 0);  // the state writes itself back
        hm.put32(SB_RNG2_SEED, 0x2468ACE0 + k.wait);
        const uint32_t angle = uint32_t(Obj_RandRangeU(&ctx, 32) - 120) & 0xFF;
        const uint16_t wait = uint16_t(Obj_RandRangeU(&ctx, 5) + 5);
        hm.put32(SB_RNG2_SEED, 0x2468ACE0 + k.wait);
        ASSERT_TRUE(call(PIECES, E).done());
        EXPECT_EQ(obj(E).handler(), k.next);
        EXPECT_EQ(hm.ram16(E + 34), k.count_after);
        const std::vector<uint32_t> pieces = live(9, 2, ARMS_DEBRIS_STATE_PIECE);
        ASSERT_EQ(pieces.size(), k.pieces);
        if (k.pieces == 0) {
            EXPECT_EQ(obj(E).timer(), k.wait - 1);
        } else {
            EXPECT_EQ(obj(E).timer(), wait);
            EXPECT_EQ(obj(pieces[0]).param(), angle);
        }
    }
    // The last piece's count: the bursts start around the core's anchor + (32, 0).
    scene();
    emitter(PIECES, 1, 1);
    put_obj(hm, 3, 5, GameObj{}.handler(PIECES).parent(CORE).timer(1).world_x(fixed(220, 0x1234)).world_y(fixed(180)));
    hm.put16(E + 34, 1);
    const uint32_t seed = seed_zero_zero_wait();
    const std::vector<Burst> b = bursts_from(seed, 3);
    const uint16_t flip_colour = hm.ram16(E + 28);
    const RowResult r = call(PIECES, E);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(E).handler(), BURSTS);
    EXPECT_EQ(obj(E).rel_x(), 32);
    EXPECT_EQ(obj(E).rel_y(), 0);
    EXPECT_EQ(hm.ram16(E + 28), flip_colour);  // the bytes after the y offset word
    EXPECT_EQ(obj(E).world_x(), fixed(182, 0x1234));
    EXPECT_EQ(obj(E).world_pixel_y(), 90);
    EXPECT_EQ(hm.ram16(E + 34), 68);
    EXPECT_EQ(obj(E).timer(), b[2].wait);
    EXPECT_EQ(live(9, 2, ARMS_DEBRIS_STATE_PIECE).size(), 0u);
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(obj(obj_addr(9, i)).param(), b[i].param) << i;
    EXPECT_EQ(live(9, 2, ARMS_DEBRIS_STATE_BURST).size(), 3u);
    native_regs_t want = after(E);
    want.d[0] = b[2].wait;
    want.d[1] = b[2].param;
    EXPECT_TRUE(same_regs(r.regs, want));
}

TEST_F(ArmsBossEffects, TheBurstsEndWithTheirCount) {
    struct Case {
        uint16_t wait, count;
        size_t bursts;
        bool freed;
        uint16_t count_after;
    } cases[] = {{2, 10, 0, false, 10}, {1, 10, 3, false, 7}, {1, 2, 1, true, 0}, {0, 1, 0, true, 0},
                 {0x8000, 10, 0, false, 10}, {1, 0x8000, 3, false, 0x7FFD}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.wait << " " << k.count);
        scene();
        emitter(BURSTS, k.wait, k.count);
        hm.put32(E, 0x00ABCDEF);  // whatever +0 holds, the state re-arms its own address
        const uint32_t seed = seed_zero_zero_wait();
        const RowResult r = call(BURSTS, E);
        ASSERT_TRUE(r.done());
        if (k.bursts == 0 && !k.freed) {
            EXPECT_TRUE(writes_only(r, {{E, E + 3}, {E + 6, E + 7}}));
        }
        EXPECT_EQ(live(9, 2, ARMS_DEBRIS_STATE_BURST).size(), k.bursts);
        EXPECT_EQ(obj_is_free(hm, 3, 5), k.freed);
        EXPECT_EQ(hm.ram16(E + 34), k.count_after);
        if (!k.freed) {
            EXPECT_EQ(obj(E).handler(), BURSTS);
        }
        if (k.bursts == 3) {
            EXPECT_EQ(obj(E).timer(), bursts_from(seed, 3)[2].wait);
        }
    }
}

// With every wait 0 the seventy bursts of the count all come in one frame;
// a count beyond them is not the emitter's, and the call declines.
TEST_F(ArmsBossEffects, SeventyBurstsInOneFrameAreTheMost) {
    hm.poke_rom16(MASK_OF_5, 0);
    emitter(PIECES, 1, 1);
    ASSERT_TRUE(call(PIECES, E).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 5));
    EXPECT_EQ(live(9, 2, ARMS_DEBRIS_STATE_BURST).size(), 64u);
    EXPECT_TRUE(group_empty(11));  // groups 9 and 10 only

    scene();
    emitter(BURSTS, 1, 72);
    EXPECT_TRUE(declined_clean(call(BURSTS, E)));
}

// ---- the palette animation ----------------------------------------------------------------------

TEST_F(ArmsBossEffects, ThePaletteAnimatorStartsOnTheFirstSets) {
    put_obj(hm, 3, 6, GameObj{}.handler(PAL_START).script(5).behaviour(0x12345678).target(9));
    const RowResult r = call(PAL_START, obj_addr(3, 6));
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(same_regs(r.regs, after(obj_addr(3, 6))));
    const GameObj p = obj(obj_addr(3, 6));
    EXPECT_EQ(p.get<uint32_t>(68), 0u);
    EXPECT_EQ(p.get<uint16_t>(72), 0xFFFF);
    EXPECT_EQ(p.get<uint32_t>(76), 0u);
    EXPECT_EQ(p.handler(), ARMS_PALETTE_SELF);
    EXPECT_EQ(pal_uploads(hm), (std::vector<PalUpload>{{4, 0x199E20, 0x583C}, {4, 0x199E60, 0x584C}}));
}

// Even frames blink by bit 1 of the frame; the rotation follows the
// frame modulo 3.
TEST_F(ArmsBossEffects, TheBlinkAndTheRotationFollowTheGameFrame) {
    struct Case {
        uint16_t frame;
        std::vector<PalUpload> uploads;
    } cases[] = {
        {0, {{4, 0x199E00, 0x582C}, {6, 0x199E80, 0x585C}, {3, 0x199EB0, 0x5874}}},
        {2, {{4, 0x199E10, 0x582C}, {6, 0x199E98, 0x585C}, {3, 0x199EB8, 0x5874}}},
        {1, {{3, 0x199EB4, 0x5874}}},
        {0x0107, {{3, 0x199EB8, 0x5874}}},
        {0x0106, {{4, 0x199E10, 0x582C}, {6, 0x199E98, 0x585C}, {3, 0x199EB4, 0x5874}}},
        {0x8001, {{3, 0x199EB0, 0x5874}}},  // an unsigned word: 32769 is a multiple of 3
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.frame);
        palette_scene();
        hm.put16(RAM_GAME_FRAME, k.frame);
        ASSERT_TRUE(call(ARMS_PALETTE_SELF, obj_addr(3, 6)).done());
        EXPECT_EQ(pal_uploads(hm), k.uploads);
        EXPECT_EQ(obj(obj_addr(3, 6)).handler(), ARMS_PALETTE_SELF);
    }
}

// The first cycle: a ramp every 24 counted frames up to 0x17FFFF, 1 to 2
// and 2 to 1 in turn; the ramp back to 1 starts a 28-frame hold with set
// 3 at 4 and set 2 at 0, during which the counter waits.
TEST_F(ArmsBossEffects, TheFirstCycleRampsAndHolds) {
    struct Case {
        int16_t hold;
        uint32_t count;
        uint8_t ramp_from;  // red of the ramp's first set, 0 for none
        uint32_t upload;     // 0 for none
        int16_t hold_after;
        uint32_t count_after;
    } cases[] = {
        {-1, 0, 0x22, 0, 27, 1},
        {-1, 24, 0x11, 0, -2, 25},
        {-3, 25, 0, 0, -4, 26},
        {5, 48, 0, 0, 4, 48},
        {4, 48, 0, 0x199E40, 3, 48},
        {0, 48, 0, 0x199E30, -1, 48},
        {-1, 0x17FFE8, 0x11, 0, -2, 0x17FFE9},
        {-1, 0x180000, 0, 0, -2, 0x180001},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.hold << " " << hex(k.count));
        palette_scene();
        hm.put16(RAM_GAME_FRAME, 1);
        hm.put8(ARMS_BYTE, 0x80);
        hm.put32(obj_addr(3, 6) + 68, k.count);
        hm.put16(obj_addr(3, 6) + 72, uint16_t(k.hold));
        hm.put32(obj_addr(3, 6) + 76, 0x55);
        ASSERT_TRUE(call(ARMS_PALETTE_SELF, obj_addr(3, 6)).done());
        EXPECT_EQ(int16_t(hm.ram16(obj_addr(3, 6) + 72)), k.hold_after);
        EXPECT_EQ(hm.ram32(obj_addr(3, 6) + 68), k.count_after);
        EXPECT_EQ(hm.ram32(obj_addr(3, 6) + 76), 0x55u);
        const std::vector<RampSlot> ramps = ramp_slots(hm);
        if (k.ramp_from) {
            ASSERT_EQ(ramps.size(), 1u);
            EXPECT_EQ(ramps[0], (RampSlot{0, 4, 24, 0x583C}));
            EXPECT_EQ(first_colour(0).r, k.ramp_from << 8);
            EXPECT_EQ(first_colour(0).step_r, int16_t(((k.ramp_from == 0x11 ? 0x22 : 0x11) - k.ramp_from) * 256 / 24));
        } else {
            EXPECT_TRUE(ramps.empty());
        }
        std::vector<PalUpload> want = {{3, 0x199EB4, 0x5874}};
        if (k.upload) want.push_back({4, k.upload, 0x583C});
        EXPECT_EQ(pal_uploads(hm), want);
    }
}

// The second cycle: a 60-frame ramp every 60 frames up to 0x3BFFFF, from
// the second end to the first and back in turn.
TEST_F(ArmsBossEffects, TheSecondCycleSwingsOnceASecond) {
    struct Case {
        uint32_t count;
        uint8_t ramp_from;
    } cases[] = {{0, 0x77}, {60, 0x66}, {120, 0x77}, {61, 0}, {0x3BFFC4, 0x66}, {0x3C0000, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.count));
        palette_scene();
        hm.put16(RAM_GAME_FRAME, 1);
        hm.put8(ARMS_BYTE, 0x40);
        hm.put32(obj_addr(3, 6) + 76, k.count);
        hm.put16(obj_addr(3, 6) + 72, 0xFFFF);
        ASSERT_TRUE(call(ARMS_PALETTE_SELF, obj_addr(3, 6)).done());
        EXPECT_EQ(hm.ram32(obj_addr(3, 6) + 76), k.count + 1);
        EXPECT_EQ(hm.ram16(obj_addr(3, 6) + 72), 0xFFFF);
        const std::vector<RampSlot> ramps = ramp_slots(hm);
        if (k.ramp_from) {
            ASSERT_EQ(ramps.size(), 1u);
            EXPECT_EQ(ramps[0], (RampSlot{0, 4, 60, 0x584C}));
            EXPECT_EQ(first_colour(0).r, k.ramp_from << 8);
        } else {
            EXPECT_TRUE(ramps.empty());
        }
    }
}

TEST_F(ArmsBossEffects, ThePaletteAnimatorLeavesWhenTheFightIsOver) {
    put_obj(hm, 3, 6, GameObj{}.handler(ARMS_PALETTE_SELF));
    hm.put16(SB_PHASE, uint16_t(SB_PHASE_END));
    hm.put8(ARMS_BYTE, 0xC0);
    const RowResult r = call(ARMS_PALETTE_SELF, obj_addr(3, 6));
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{obj_addr(3, 6), obj_addr(3, 6) + 7}}));
    EXPECT_EQ(obj(obj_addr(3, 6)).handler(), STATE_LINGER);
    EXPECT_EQ(obj(obj_addr(3, 6)).timer(), 2);
}

// ---- the attachment -----------------------------------------------------------------------------

constexpr uint32_t AO = obj_addr(3, 7);
constexpr uint32_t FIRST_ANIM = 0x19C17C, SECOND_ANIM = 0x19C19C;
constexpr uint32_t FRAMES = 0x1C2000;  // frame n at FRAMES + 0x40 n, 2 cells down, 3 across

class ArmsBossAttachment : public ArmsBossEffects {
protected:
    ArmsBossAttachment() {
        for (uint16_t n = 0; n < 8; n++) put_grid_frame(hm, FRAMES + 0x40 * n, 2, 3, uint16_t(0x100 * n));
        put_grid_frame(hm, ROM_FRAME_BLANK, 2, 3, 0x900);
        // Five one-frame steps, then the second animation: a long step and the end.
        hm.poke_rom16(FIRST_ANIM, 0);
        put_anim_list(hm, FIRST_ANIM + 2, {{1, frame(0)}, {1, frame(1)}, {1, frame(2)}, {1, frame(3)}, {1, frame(4)}});
        hm.poke_rom16(SECOND_ANIM, 0);
        put_anim_list(hm, SECOND_ANIM + 2, {{5, frame(5)}, {1, ROM_FRAME_BLANK}});
    }
    static uint32_t frame(uint32_t n) { return FRAMES + 0x40 * n; }
    void attachment(uint32_t state, uint32_t cursor, uint32_t shown, int16_t timer) {
        GameObj o = GameObj{}.handler(state).parent(CORE).rel_x(4).rel_y(-6).timer(1);
        o.anim_type(0).anim_list(cursor).frame(shown).anim_timer(uint16_t(timer)).flip(0).colour(0).zoom_y(0).zoom_x(0);
        put_obj(hm, 3, 7, o);
    }
};

TEST_F(ArmsBossAttachment, TheAttachmentWaitsItsGateThenStartsItsAnimation) {
    attachment(0, 0, 0, 0);
    hm.put16(AO + 6, 2);
    ASSERT_TRUE(call(ARMS_ATTACH_START, AO).done());
    EXPECT_EQ(obj(AO).handler(), ARMS_ATTACH_START);
    EXPECT_EQ(obj(AO).anim_list(), 0u);

    const RowResult r = call(ARMS_ATTACH_START, AO);
    ASSERT_TRUE(r.done());
    native_regs_t want = after(AO);
    want.a[1] = 0x19C184;
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(obj(AO).handler(), ARMS_ATTACH_SELF);
    EXPECT_EQ(obj(AO).anim_list(), FIRST_ANIM + 2);
    EXPECT_EQ(obj(AO).frame(), frame(0));
    EXPECT_EQ(obj(AO).anim_timer(), 1);

    // An animation the service cannot start leaves it to the game.
    attachment(ARMS_ATTACH_START, 0, 0, 0);
    hm.poke_rom16(FIRST_ANIM, 13);
    EXPECT_TRUE(declined_clean(call(ARMS_ATTACH_START, AO)));
}

// The switch to the second animation happens only while the cursor is
// still within the first; the attachment rides its parent and is drawn
// centred on its frame.
TEST_F(ArmsBossAttachment, AttackBit0SwitchesTheAnimationOnlyEarlyInIt) {
    struct Case {
        bool bit0;
        uint32_t cursor;
        bool switches;
    } cases[] = {{true, FIRST_ANIM + 2, true},   {true, FIRST_ANIM + 26, true}, {true, SECOND_ANIM + 2, false},
                 {false, FIRST_ANIM + 2, false}, {true, 0x19C19B, true},        {true, 0x19C19C, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.bit0 << " " << hex(k.cursor));
        scene();
        attachment(0, k.cursor, frame(6), 3);  // the state writes itself back
        hm.put16(SB_ATTACK_BITS, k.bit0 ? bit(0) : bit(1));
        const RowResult r = call(ARMS_ATTACH_SELF, AO);
        ASSERT_TRUE(r.done());
        const GameObj a = obj(AO);
        EXPECT_EQ(a.handler(), ARMS_ATTACH_SELF);
        EXPECT_EQ(a.anim_list(), k.switches ? SECOND_ANIM + 2 : k.cursor);
        EXPECT_EQ(a.frame(), k.switches ? frame(5) : frame(6));
        EXPECT_EQ(a.anim_timer(), k.switches ? 4 : 2);
        EXPECT_EQ(a.world_pixel_x(), 154);
        EXPECT_EQ(a.world_pixel_y(), 84);
        EXPECT_EQ(a.pixel_x(), 154 - 24);
        EXPECT_EQ(a.pixel_y(), 84 - 16);
        const std::vector<SpriteDrawn> drawn = drawn_sprites(hm);
        ASSERT_EQ(drawn.size(), 6u);
        EXPECT_EQ(drawn[0].tile, k.switches ? 0x500 : 0x600);
        native_regs_t want = after(AO);
        want.d[0] = 0xFFFF;
        want.d[1] = 0x1FFFF;
        want.a[1] = SPRITE_FIRST + 6 * 16;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(ArmsBossAttachment, TheEndFrameSendsItAwayUndrawn) {
    attachment(ARMS_ATTACH_SELF, SECOND_ANIM + 2, frame(5), 0);
    const RowResult r = call(ARMS_ATTACH_SELF, AO);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(AO).frame(), ROM_FRAME_BLANK);
    EXPECT_EQ(obj(AO).handler(), STATE_LINGER);
    EXPECT_EQ(obj(AO).timer(), 2);
    EXPECT_TRUE(drawn_sprites(hm).empty());
    native_regs_t want = after(AO);
    want.d[0] = low(want.d[0], 24);
    want.d[1] = low(want.d[1], 16);
    want.a[1] = ROM_FRAME_BLANK + 4;
    EXPECT_TRUE(same_regs(r.regs, want));

    // An animation the service cannot tick leaves it to the game.
    attachment(ARMS_ATTACH_SELF, FIRST_ANIM + 2, frame(0), 3);
    hm.put16(AO + 64, 3);
    EXPECT_TRUE(declined_clean(call(ARMS_ATTACH_SELF, AO)));
}

}  // namespace
