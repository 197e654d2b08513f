// The smoke puffs of the hanging-chain boss's scene: the emitter's shared
// countdown and its count of puffs, the cap of ten live puffs, and a puff's
// drift, squash and swell up to the frame it bursts.
#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/fn_1917EC.h"
#include "game/core/nested_call.h"
#include "game/core/obj_common.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t PUFF_FRAME = 0x2DFB0;
constexpr uint32_t E = obj_addr(5, 0), O = obj_addr(6, 3);
constexpr uint32_t GROWTH = 96;

// A record with one more field set.
template <class T> GameObj with(GameObj o, uint32_t off, T v) {
    o.put<T>(off, v);
    return o;
}

class ScenePuffs : public ScriptBossTest {
protected:
    ScenePuffs() {
        put_tile_frame(hm, PUFF_FRAME, 0x7AA, 0x0011);
        hm.put32(SB_RNG2_SEED, 0x13572468);
    }
    native_regs_t regs(uint32_t obj) const {
        native_regs_t r = entry_regs();
        r.a[0] = obj;
        return r;
    }
    RowResult run(uint32_t row, uint32_t obj) { return call_row(row, StackCall{}, regs(obj)); }
    // What the generator gives for n from `seed` (the seed moves on in RAM).
    int16_t rand_from(uint32_t seed, uint16_t n) {
        hm.put32(SB_RNG2_SEED, seed);
        return Obj_RandRange(&ctx, n);
    }
    // The registers a drawn one-tile puff leaves.
    void expect_drawn_regs(const RowResult& r, uint32_t obj, const native_regs_t& in) const {
        const GameObj p = obj_view(obj);
        EXPECT_EQ(r.regs.d[0], uint32_t(uint16_t(p.pixel_x()) & 0xFFF) << 16 | 0x0211u);
        EXPECT_EQ(r.regs.d[1], (in.d[1] & 0xFFFF0000u) | 0x0200u);
        EXPECT_EQ(r.regs.a[1], hm.ram32(RAM_SPRITE_PTR));
    }
    GameObj obj_view(uint32_t a) const { return obj(a); }
};

// The countdown is counted down every frame; at 0 or less a puff is left at
// the emitter and the countdown reloads at random, until the last puff, when
// the emitter waits two frames and goes.
TEST_F(ScenePuffs, TheEmitterLeavesAPuffWheneverTheSharedCountdownRunsOut) {
    struct Case {
        int16_t countdown, left;
        bool puffs, last;
        int16_t draw = 0;  // of the reload's Obj_RandRange(5): its ends reach 0 and 10
    } cases[] = {
        {3, 4, false, false}, {2, 1, false, false}, {1, 4, true, false, 5},
        {0, 4, true, false, -5},  {-7, 2, true, false, 3}, {1, 1, true, true}, {1, 0, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.countdown << " " << k.left);
        pool_all_free(hm);
        put_obj(hm, 5, 0, with<int16_t>(GameObj{}.handler(CB_PUFFS_STATE_EMITTER).x(fixed(214, 0x7777)).y(fixed(-3, 0x1111)), 34, k.left));
        hm.put16(RAM_PUFF_COUNTDOWN, uint16_t(k.countdown));
        const uint32_t seed = ranged_seed(5, k.draw);
        hm.put32(SB_RNG2_SEED, seed);
        const native_regs_t in = regs(E);
        const RowResult r = call_row(CB_PUFFS_STATE_EMITTER, StackCall{}, in);
        ASSERT_TRUE(r.done());
        native_regs_t want = returned_regs(StackCall{}, in);
        const GameObj e = obj(E);
        if (!k.puffs) {
            EXPECT_EQ(int16_t(hm.ram16(RAM_PUFF_COUNTDOWN)), k.countdown - 1);
            EXPECT_EQ(e.get<int16_t>(34), k.left);
            EXPECT_EQ(e.handler(), CB_PUFFS_STATE_EMITTER);
            EXPECT_TRUE(same_regs(r.regs, want));
            EXPECT_TRUE(writes_only(r, {{RAM_PUFF_COUNTDOWN, RAM_PUFF_COUNTDOWN + 1}, {E, E}}));
            continue;
        }
        const uint32_t puff = obj_addr(6, 0);
        ASSERT_FALSE(obj_is_free(hm, 6, 0));
        EXPECT_EQ(obj(puff).handler(), CB_PUFFS_STATE_PUFF);
        EXPECT_EQ(obj(puff).param(), 0x00D6FFFDu);
        EXPECT_EQ(obj(puff).parent(), E);
        EXPECT_EQ(e.get<int16_t>(34), k.left - 1);
        want.d[1] = 0x00D6FFFD;
        if (k.last) {
            EXPECT_EQ(e.handler(), CB_PUFFS_STATE_EMITTER_END);
            EXPECT_EQ(e.timer(), 2);
            EXPECT_EQ(int16_t(hm.ram16(RAM_PUFF_COUNTDOWN)), k.countdown - 1);
            want.d[0] = puff;
        } else {
            EXPECT_EQ(e.handler(), CB_PUFFS_STATE_EMITTER);
            const int16_t reload = int16_t(rand_from(seed, 5) + 5);
            EXPECT_EQ(reload, k.draw + 5);
            EXPECT_EQ(int16_t(hm.ram16(RAM_PUFF_COUNTDOWN)), reload);
            want.d[0] = uint32_t(reload);
        }
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(ScenePuffs, TheSpentEmitterWaitsOutItsCountAndGoes) {
    put_obj(hm, 5, 0, GameObj{}.handler(0x123456).timer(2));
    RowResult r = run(CB_PUFFS_STATE_EMITTER_END, E);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(E).timer(), 1);
    EXPECT_EQ(obj(E).handler(), CB_PUFFS_STATE_EMITTER_END);
    EXPECT_FALSE(obj_is_free(hm, 5, 0));
    r = run(CB_PUFFS_STATE_EMITTER_END, E);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), nested_long_args({E}));
    EXPECT_TRUE(same_regs(r.regs, returned_regs(StackCall{}, regs(E))));
    // 0x8000 comes out 0x7FFF, above 0 as a signed word: it waits.
    put_obj(hm, 5, 0, GameObj{}.handler(0x123456).timer(0x8000));
    ASSERT_TRUE(run(CB_PUFFS_STATE_EMITTER_END, E).done());
    EXPECT_EQ(obj(E).timer(), 0x7FFF);
    EXPECT_EQ(obj(E).handler(), CB_PUFFS_STATE_EMITTER_END);
}

TEST_F(ScenePuffs, TheEleventhLivePuffFreesItselfAndLeavesTheCountAtTen) {
    for (const uint16_t live : {uint16_t(10), uint16_t(11), uint16_t(0x8000)}) {
        put_obj(hm, 6, 3, GameObj{}.handler(CB_PUFFS_STATE_PUFF).param(0x01000080));
        hm.put16(CB_PUFF_COUNT, live);
        const RowResult r = run(CB_PUFFS_STATE_PUFF, O);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 6, 3)) << live;
        EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), live);
        EXPECT_EQ(obj(O).handler(), CB_PUFFS_STATE_PUFF);
    }
    put_obj(hm, 6, 3, with<uint8_t>(GameObj{}.handler(CB_PUFFS_STATE_PUFF).param(0x01000080).world_x(fixed(1, 5)).target(7), 34, 9));
    hm.put16(CB_PUFF_COUNT, 9);
    ASSERT_TRUE(run(CB_PUFFS_STATE_PUFF, O).done());
    const GameObj p = obj(O);
    EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), 10);
    EXPECT_EQ(p.handler(), CB_PUFFS_STATE_SQUASH);
    EXPECT_EQ(p.world_x(), fixed(256));
    EXPECT_EQ(p.world_y(), fixed(128));
    EXPECT_EQ(p.frame(), PUFF_FRAME);
    EXPECT_EQ(hm.ram16(O + 28), 0x0200);
    EXPECT_EQ(p.zoom_x(), 96);
    EXPECT_EQ(p.zoom_y(), 240);
    // The rest as a fresh record has it.
    EXPECT_EQ(p.player_index(), 0);
    EXPECT_EQ(p.target(), 0xFFFFFFFFu);
}

// Squash: 5 pixels left and zoom y 16 less a frame, zoom x 2 less, until the
// zoom y reaches 0 (15 frames). Swell: the growth word's high byte is added
// to zoom y and the growth rises by 64 a frame until the sum would pass 256.
TEST_F(ScenePuffs, APuffSquashesFlatThenSwellsUntilItBursts) {
    put_obj(hm, 6, 3, with<uint16_t>(GameObj{}.handler(CB_PUFFS_STATE_SQUASH).world_x(fixed(200, 0x1234)).world_y(fixed(90))
                                         .frame(PUFF_FRAME).zoom_x(96).zoom_y(240), 28, 0x0200));
    hm.put16(O + GROWTH, 0);  // cleared by the puff's start
    hm.put16(CB_PUFF_COUNT, 4);
    int16_t x = 200;
    uint8_t zx = 96, zy = 240;
    uint32_t growth = 0;
    int frames = 0;
    for (; frames < 200 && !obj_is_free(hm, 6, 3); frames++) {
        SCOPED_TRACE(frames);
        const uint32_t state = hm.ram32(O);
        const uint32_t sprites = hm.ram32(RAM_SPRITE_PTR);
        const native_regs_t in = regs(O);
        const RowResult r = call_row(state, StackCall{}, in);
        ASSERT_TRUE(r.done());
        x = int16_t(x - 5);
        EXPECT_EQ(obj(O).world_pixel_x(), x);
        EXPECT_EQ(obj(O).pixel_x(), x);
        EXPECT_EQ(obj(O).pixel_y(), 90);
        if (state == CB_PUFFS_STATE_SQUASH) {
            zx = uint8_t(zx - 2);
            zy = uint8_t(zy - 16);
            EXPECT_EQ(obj(O).handler(), zy == 0 ? CB_PUFFS_STATE_SWELL : CB_PUFFS_STATE_SQUASH);
            if (zy == 0) growth = 1024;
        } else {
            ASSERT_EQ(state, CB_PUFFS_STATE_SWELL);
            zx = uint8_t(zx - 1);
            const uint32_t sum = (growth >> 8) + zy;
            if (sum > 256) {
                EXPECT_TRUE(obj_is_free(hm, 6, 3));
                EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), 3);
                EXPECT_EQ(r.regs.d[0], sum);
                EXPECT_EQ(r.regs.d[1], zy);
                EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), sprites);
                break;
            }
            zy = uint8_t(sum);
            growth += 64;
        }
        EXPECT_EQ(obj(O).zoom_x(), zx);
        EXPECT_EQ(obj(O).zoom_y(), zy);
        EXPECT_EQ(hm.ram16(O + GROWTH), growth);
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), sprites + 16);
        EXPECT_EQ(hm.ram16(sprites), 0x7AA);
        expect_drawn_regs(r, O, in);
    }
    EXPECT_TRUE(obj_is_free(hm, 6, 3));
    EXPECT_GT(frames, 15 + 10);
}

// A sum of exactly 256 does not burst: the zoom byte wraps to 0.
TEST_F(ScenePuffs, ASwellSumOfExactly256WrapsTheZoomAndGoesOn) {
    put_obj(hm, 6, 3, with<uint16_t>(GameObj{}.handler(CB_PUFFS_STATE_SWELL).world_x(fixed(50)).frame(PUFF_FRAME).zoom_y(240), GROWTH, 0x10C0));
    hm.put16(CB_PUFF_COUNT, 2);
    ASSERT_TRUE(run(CB_PUFFS_STATE_SWELL, O).done());
    EXPECT_FALSE(obj_is_free(hm, 6, 3));
    EXPECT_EQ(obj(O).zoom_y(), 0);
    EXPECT_EQ(hm.ram16(O + GROWTH), 0x1100);
    EXPECT_EQ(obj(O).handler(), CB_PUFFS_STATE_SWELL);
    put_obj(hm, 6, 3, with<uint16_t>(GameObj{}.handler(CB_PUFFS_STATE_SWELL).world_x(fixed(50)).frame(PUFF_FRAME).zoom_y(241), GROWTH, 0x10C0));
    ASSERT_TRUE(run(CB_PUFFS_STATE_SWELL, O).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 3));
    EXPECT_EQ(hm.ram16(CB_PUFF_COUNT), 1);
}

TEST_F(ScenePuffs, AnOversizedFrameLeavesTheDrawToTheGame) {
    hm.poke_rom32(0x1C0000, 0x00000000);
    put_obj(hm, 6, 3, GameObj{}.handler(CB_PUFFS_STATE_SQUASH).world_x(fixed(50)).frame(0x1C0000).zoom_y(240));
    EXPECT_TRUE(declined_clean(run(CB_PUFFS_STATE_SQUASH, O)));
    put_obj(hm, 6, 3, with<uint16_t>(GameObj{}.handler(CB_PUFFS_STATE_SWELL).world_x(fixed(50)).frame(0x1C0000).zoom_y(16), GROWTH, 0x0400));
    EXPECT_TRUE(declined_clean(run(CB_PUFFS_STATE_SWELL, O)));
}

}  // namespace
