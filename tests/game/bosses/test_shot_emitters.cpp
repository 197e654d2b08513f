// Shot emitters and short-lived states of the script-driven enemies: the
// sweeping emitter (start, sweep, trailing), the spread emitter (start,
// firing, last frame), the shrink-away sprite and the lurker's companion.
#include <vector>

#include "game/bosses/scripted/fn_182026.h"
#include "game/bosses/scripted/fn_183C32.h"
#include "game/bosses/scripted/fn_194814.h"
#include "game/core/boss_blocks.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/objects/objects_ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t O = obj_addr(6, 2), PARENT = obj_addr(2, 0);
constexpr uint32_t F1 = 0x1C0000, GRID = 0x1C0020, WAIT_SCRIPT = 0x1C0300;
constexpr int16_t PARENT_X = 120, PARENT_Y = 90;
constexpr uint32_t SWEEP_START = 0x183C32;

std::vector<uint8_t> longs_bytes(std::initializer_list<uint32_t> longs) {
    std::vector<uint8_t> out;
    for (const uint32_t v : longs)
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    return out;
}

class Emitters : public ScriptBossTest {
protected:
    Emitters() {
        put_tile_frame(hm, F1, 0x301);
        put_grid_frame(hm, GRID, 3, 2, 0x310);
        ListScript(hm, WAIT_SCRIPT).op(0x17921A, ListScript::FOREVER);
        const int16_t bounds[4] = {-16, 335, -24, 250};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1849F8 + 2 * i, uint16_t(bounds[i]));
        put_obj(hm, 2, 0, GameObj{}.world_x(fixed(PARENT_X)).world_y(fixed(PARENT_Y)).aux(0));
        put_player(hm, 0, PlayerRec{});
        player_at(40, 60);
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
        hm.put16(RAM_RANK_WORD, 128);
        hm.put16(SB_PHASE, 3);
    }
    // The player's sprite position.
    void player_at(int16_t x, int16_t y) const {
        hm.put16(PLAYER_RECS[0] + 20, uint16_t(x));
        hm.put16(PLAYER_RECS[0] + 24, uint16_t(y));
    }
    void place(const GameObj& o) { put_obj(hm, 6, 2, o); }
    static GameObj emitter(uint32_t handler) { return GameObj{}.handler(handler).parent(PARENT); }
    native_regs_t regs() const {
        native_regs_t r = entry_regs();
        r.a[0] = O;
        return r;
    }
    RowResult run(uint32_t row) { return call_row(row, StackCall{}, regs()); }
    native_regs_t kept() const { return returned_regs(StackCall{}, regs()); }
    // The shots in group 9, as {handler, parameter}.
    std::vector<std::pair<uint32_t, uint32_t>> shots() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (uint32_t s = 0; s < OBJ_SLOTS; s++)
            if (!obj_is_free(hm, 9, s)) out.push_back({hm.ram32(obj_addr(9, s)), hm.ram32(obj_addr(9, s) + 12)});
        return out;
    }
};

// ---- sweeping emitter ----------------------------------------------------------------------

// The fan opens 80 steps past the aim and walks back: upward from an aim of
// 128 or more, downward below it.
TEST_F(Emitters, TheSweepOpensOnTheFarSideOfItsAim) {
    const int16_t x = PARENT_X + 4, y = PARENT_Y - 6;
    // Player positions whose aim is 127, 128 and the axes.
    auto aim_from = [&](int16_t px, int16_t py) {
        player_at(px, py);
        return uint8_t(Obj_AimAtPlayer17AF9A(&ctx, PLAYER_RECS[0], x, y));
    };
    std::vector<std::pair<int16_t, int16_t>> spots;
    for (const uint8_t want : {uint8_t(127), uint8_t(128)}) {
        for (int16_t dy = -40; dy <= 40; dy++) {
            if (aim_from(int16_t(x - 24 - 120), int16_t(y - 16 + dy)) == want) {
                spots.push_back({int16_t(x - 24 - 120), int16_t(y - 16 + dy)});
                break;
            }
        }
    }
    ASSERT_EQ(spots.size(), 2u);
    spots.push_back({int16_t(x - 24 + 50), int16_t(y - 16)});   // aim 0
    spots.push_back({int16_t(x - 24), int16_t(y - 16 - 50)});   // aim 192
    for (const auto& [px, py] : spots) {
        player_at(px, py);
        const uint8_t aim = uint8_t(Obj_AimAtPlayer17AF9A(&ctx, PLAYER_RECS[0], x, y));
        SCOPED_TRACE(int(aim));
        place(emitter(SWEEP_START).param(0x04FA0000));
        const RowResult r = run(SWEEP_START);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(O);
        EXPECT_EQ(o.world_pixel_x(), x);
        EXPECT_EQ(o.world_pixel_y(), y);
        EXPECT_EQ(o.angle() >> 8, uint8_t(aim + (aim >= 128 ? 80 : 176)));
        EXPECT_EQ(hm.ram8(O + 67), aim >= 128 ? 0x01 : 0xFF);
        EXPECT_EQ(hm.ram8(O + 66), 96);
        EXPECT_EQ(o.param(), 0x17EFA6u);
        EXPECT_EQ(o.handler(), SHOT_EMITTER_STATE_SWEEP);
    }
}

// Period ((384 - rank) as u16 x 5) rotated right by 7, its low word or 1.
TEST_F(Emitters, TheSweepPeriodFollowsTheRankAndWrapsPast384) {
    const struct {
        uint16_t rank;
        uint32_t d1;
    } cases[] = {{128, 10}, {0, 15}, {1, 0xF600000E}, {383, 1}, {384, 1}, {400, 0x600009FF}};
    hm.put16(RAM_GAME_FRAME, 1234);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rank);
        hm.put16(RAM_RANK_WORD, k.rank);
        place(emitter(SWEEP_START).param(0));
        const RowResult r = run(SWEEP_START);
        ASSERT_TRUE(r.done());
        const uint16_t period = uint16_t(k.d1);
        EXPECT_EQ(hm.ram16(O + 92), period);
        native_regs_t want = kept();
        want.d[1] = k.d1;
        want.d[0] = uint32_t(1234 / period) << 16 | (1234 % period);
        want.a[4] = PARENT;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
}

TEST_F(Emitters, WithoutATargetPlayerTheSweepEmitterGoesAtOnce) {
    for (const uint32_t p : {0u, 0x80000000u}) {
        hm.put32(RAM_TARGET_PLAYER, p);
        place(emitter(SWEEP_START).param(0).world_x(fixed(3)));
        const RowResult r = run(SWEEP_START);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 6, 2));
        EXPECT_EQ(obj(O).world_pixel_x(), 3);
        EXPECT_TRUE(same_regs(r.regs, kept()));
    }
}

// A shot each time the steps left are a multiple of the period, from the
// parent's anchor, at the heading before the turn.
TEST_F(Emitters, TheSweepFiresOnMultiplesOfItsPeriodAndTurnsEveryStep) {
    place(emitter(SHOT_EMITTER_STATE_SWEEP).param(0x17EFA6).angle(100 << 8).rel_x(-4).rel_y(6));
    hm.put8(O + 66, 5);
    hm.put8(O + 67, 0xFF);
    hm.put16(O + 92, 2);
    const struct {
        uint8_t left_after;
        bool shot;
        uint32_t handler;
    } frames[] = {{4, false, SHOT_EMITTER_STATE_SWEEP}, {3, true, SHOT_EMITTER_STATE_SWEEP}, {2, false, SHOT_EMITTER_STATE_SWEEP}, {1, true, SHOT_EMITTER_STATE_SWEEP}, {0, false, SHOT_EMITTER_STATE_TRAILING}};
    uint8_t heading = 100;
    for (const auto& f : frames) {
        SCOPED_TRACE(int(f.left_after));
        const size_t before = shots().size();
        hm.put32(O, 0x00ABCDEF);  // the state writes its next handler itself
        const RowResult r = run(SHOT_EMITTER_STATE_SWEEP);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(shots().size(), before + (f.shot ? 1 : 0));
        if (f.shot) {
            EXPECT_EQ(shots().back(), (std::pair<uint32_t, uint32_t>{0x17EFA6, heading}));
            EXPECT_EQ(obj(O).world_pixel_x(), PARENT_X - 4);
            EXPECT_EQ(obj(O).pixel_y(), PARENT_Y + 6);
            EXPECT_EQ(r.regs.d[1], heading);
            EXPECT_EQ(r.regs.d[0], (obj_addr(9, uint32_t(before)) & 0xFFFFFF00u) | 0xFF);
        } else {
            EXPECT_EQ(uint16_t(r.regs.d[1]), 2);
            EXPECT_EQ(r.regs.d[0], uint32_t(f.left_after + 1) / 2 << 16 | 0xFF);
        }
        heading = uint8_t(heading - 1);
        EXPECT_EQ(obj(O).angle() >> 8, heading);
        EXPECT_EQ(hm.ram8(O + 66), f.left_after);
        EXPECT_EQ(obj(O).handler(), f.handler);
    }
    EXPECT_EQ(hm.ram16(O + 100), 16);

    // With group 9 full the shot goes into group 10.
    pool_all_free(hm);
    fill_group(9);
    place(emitter(SHOT_EMITTER_STATE_SWEEP).param(0x17EFA6).angle(100 << 8));
    hm.put8(O + 66, 4);
    hm.put16(O + 92, 2);
    ASSERT_TRUE(run(SHOT_EMITTER_STATE_SWEEP).done());
    EXPECT_EQ(hm.ram32(obj_addr(10, 0)), 0x17EFA6u);
    EXPECT_EQ(hm.ram32(obj_addr(10, 0) + 12), 100u);
}

TEST_F(Emitters, ASweepWithPeriodZeroFiresOnEveryStepAndPhaseZeroStopsIt) {
    place(emitter(SHOT_EMITTER_STATE_SWEEP).param(0x17EFA6).angle(10 << 8));
    hm.put8(O + 66, 3);
    hm.put8(O + 67, 1);
    hm.put16(O + 92, 0);
    for (int i = 0; i < 3; i++) ASSERT_TRUE(run(SHOT_EMITTER_STATE_SWEEP).done());
    EXPECT_EQ(shots(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x17EFA6, 10}, {0x17EFA6, 11}, {0x17EFA6, 12}}));
    EXPECT_EQ(obj(O).handler(), SHOT_EMITTER_STATE_TRAILING);

    // A count of 0 fires once more and ends: it wraps to 255, -1 as a signed
    // byte. 0x80 (not a multiple of 7) comes down to 0x7F and sweeps on.
    for (const auto& [count, next] : {std::pair{uint8_t(0), SHOT_EMITTER_STATE_TRAILING}, std::pair{uint8_t(0x80), SHOT_EMITTER_STATE_SWEEP}}) {
        SCOPED_TRACE(int(count));
        pool_all_free(hm);
        place(emitter(SHOT_EMITTER_STATE_SWEEP).param(0x17EFA6).angle(10 << 8));
        hm.put8(O + 66, count);
        hm.put16(O + 92, 7);
        ASSERT_TRUE(run(SHOT_EMITTER_STATE_SWEEP).done());
        EXPECT_EQ(shots().size(), count == 0 ? 1u : 0u);
        EXPECT_EQ(hm.ram8(O + 66), uint8_t(count - 1));
        EXPECT_EQ(obj(O).handler(), next);
    }

    // The boss's phase word at 0 ends the sweep before anything else.
    pool_all_free(hm);
    hm.put16(SB_PHASE, 0);
    place(emitter(SHOT_EMITTER_STATE_SWEEP).param(0x17EFA6).angle(10 << 8));
    hm.put8(O + 66, 50);
    const RowResult r = run(SHOT_EMITTER_STATE_SWEEP);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(obj(O).angle() >> 8, 10);
    EXPECT_EQ(hm.ram16(O + 100), 16);
    EXPECT_EQ(obj(O).handler(), SHOT_EMITTER_STATE_TRAILING);
    EXPECT_TRUE(same_regs(r.regs, kept()));
}

TEST_F(Emitters, AfterTheSweepTheEmitterFollowsItsParentFor16FramesThenGoes) {
    place(emitter(SHOT_EMITTER_STATE_TRAILING).rel_x(-4).rel_y(6));
    hm.put32(O, 0x00ABCDEF);  // the state writes its next handler itself
    hm.put16(O + 100, 2);
    RowResult r = run(SHOT_EMITTER_STATE_TRAILING);
    ASSERT_TRUE(r.done());
    EXPECT_FALSE(obj_is_free(hm, 6, 2));
    EXPECT_EQ(hm.ram16(O + 100), 1);
    EXPECT_EQ(obj(O).handler(), SHOT_EMITTER_STATE_TRAILING);
    EXPECT_EQ(obj(O).world_pixel_x(), PARENT_X - 4);
    EXPECT_EQ(obj(O).pixel_y(), PARENT_Y + 6);
    native_regs_t want = kept();
    want.d[0] = uint16_t(PARENT_X - 4);
    want.d[1] = uint16_t(PARENT_Y + 6);
    want.a[4] = PARENT;
    EXPECT_TRUE(same_regs(r.regs, want));
    r = run(SHOT_EMITTER_STATE_TRAILING);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 6, 2));
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), longs_bytes({O}));
    // A count that comes out below 0 has run out as well; 0x8000 comes out
    // 0x7FFF and follows on.
    for (const auto& [count, goes] : {std::pair{uint16_t(0), true}, std::pair{uint16_t(0x8000), false}}) {
        SCOPED_TRACE(hex(count));
        place(emitter(SHOT_EMITTER_STATE_TRAILING).rel_x(-4).rel_y(6));
        hm.put16(O + 100, count);
        ASSERT_TRUE(run(SHOT_EMITTER_STATE_TRAILING).done());
        EXPECT_EQ(obj_is_free(hm, 6, 2), goes);
        if (!goes) {
            EXPECT_EQ(hm.ram16(O + 100), 0x7FFF);
        }
    }
}

// ---- spread emitter ------------------------------------------------------------------------------

TEST_F(Emitters, TheSpreadEmitterStartsWithItsLifetimeOrGoesWithoutATarget) {
    place(emitter(AB_CROWN_STATE_SHOT).param(0x03FB001E));
    RowResult r = run(AB_CROWN_STATE_SHOT);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram16(O + 100), 30);
    EXPECT_EQ(obj(O).target(), PLAYER_RECS[0]);
    EXPECT_EQ(obj(O).handler(), SHOT_EMITTER_STATE_SPREAD);
    native_regs_t want = kept();
    want.d[0] = uint16_t(PARENT_Y - 5);
    want.d[1] = 0xFFFF0000u | uint16_t(PARENT_Y - 5);
    want.a[4] = PARENT;
    EXPECT_TRUE(same_regs(r.regs, want));

    hm.put32(RAM_TARGET_PLAYER, 0);
    place(emitter(AB_CROWN_STATE_SHOT).param(0x03FB001E).world_x(fixed(3)));
    r = run(AB_CROWN_STATE_SHOT);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 6, 2));
    EXPECT_EQ(obj(O).target(), 0u);
    EXPECT_EQ(obj(O).world_pixel_x(), 3);
}

// Three shots 10 steps apart around the base; without a player the base is
// the target long itself, of which only the low byte turns.
TEST_F(Emitters, TheSpreadFiresThreeShotsAroundItsAim) {
    const int16_t x = PARENT_X + 3, y = PARENT_Y - 5;
    const uint8_t aim = uint8_t(Obj_AtanByte(&ctx, int16_t(40 - x + 24), int16_t(60 - y + 16)));
    const struct {
        uint32_t target;
        uint32_t params[3];
    } cases[] = {
        {PLAYER_RECS[0], {uint8_t(aim - 10), aim, uint8_t(aim + 10)}},
        {0, {246, 0, 10}},
        {0xFFFFFF05, {0xFFFFFFFB, 0xFFFFFF05, 0xFFFFFF0F}},
        {0x80001234, {0x0000122A, 0x00001234, 0x0000123E}},
    };
    hm.put16(RAM_GAME_FRAME, 30);  // rank 128: every 10 frames
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.target));
        pool_all_free(hm);
        place(emitter(SHOT_EMITTER_STATE_SPREAD).param(0x03FB001E).target(k.target).rel_x(3).rel_y(-5));
        hm.put32(O, 0x00ABCDEF);  // whatever +0 holds, the state re-arms its own address
        hm.put16(O + 100, 5);
        const RowResult r = run(SHOT_EMITTER_STATE_SPREAD);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(shots(), (std::vector<std::pair<uint32_t, uint32_t>>{
                               {0x18417A, k.params[0]}, {0x184184, k.params[1]}, {0x18417A, k.params[2]}}));
        EXPECT_EQ(obj(O).world_pixel_x(), x);
        EXPECT_EQ(obj(O).world_pixel_y(), y);
        EXPECT_EQ(obj(O).pixel_x(), x);
        EXPECT_EQ(obj(O).pixel_y(), y);
        EXPECT_EQ(hm.ram16(O + 100), 4);
        EXPECT_EQ(obj(O).handler(), SHOT_EMITTER_STATE_SPREAD);
        native_regs_t want = kept();
        want.d[0] = obj_addr(9, 2);
        want.d[1] = k.params[2];
        want.a[4] = PARENT;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // With group 9 full the shots go into group 10.
    pool_all_free(hm);
    fill_group(9);
    place(emitter(SHOT_EMITTER_STATE_SPREAD).param(0x03FB001E).target(0).rel_x(3).rel_y(-5));
    hm.put16(O + 100, 5);
    ASSERT_TRUE(run(SHOT_EMITTER_STATE_SPREAD).done());
    for (uint32_t i = 0; i < 3; i++) EXPECT_EQ(hm.ram32(obj_addr(10, i) + 12), cases[1].params[i]) << i;
    EXPECT_EQ(hm.ram32(obj_addr(10, 1)), 0x184184u);
    // The shots look in groups 9 and 10 only.
    pool_all_free(hm);
    fill_group(9);
    fill_group(10);
    place(emitter(SHOT_EMITTER_STATE_SPREAD).target(PLAYER_RECS[0]).rel_x(3).rel_y(-5));
    hm.put16(O + 100, 5);
    const RowResult r = run(SHOT_EMITTER_STATE_SPREAD);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(group_empty(11));
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
}

// Period (10 x (384 - rank) as u16) >> 8, or 1 where that comes out 0.
TEST_F(Emitters, TheSpreadPeriodFollowsTheRankAndNeverReachesZero) {
    const struct {
        uint16_t rank;
        uint32_t d1;
        uint16_t frame;
        bool fires;
    } cases[] = {
        {128, 10, 30, true},          {128, 10, 31, false},          {360, 1, 31, true},
        {384, 1, 7, true},            {410, 0xFC0009FE, 5116, true}, {410, 0xFC0009FE, 5117, false},
        {128, 10, 32770, true},       {128, 10, 32769, false},  // the frame word unsigned
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rank << " frame " << k.frame);
        pool_all_free(hm);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        place(emitter(SHOT_EMITTER_STATE_SPREAD).target(PLAYER_RECS[0]));
        hm.put16(O + 100, 5);
        const RowResult r = run(SHOT_EMITTER_STATE_SPREAD);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(shots().size(), k.fires ? 3u : 0u);
        if (!k.fires) {
            const uint16_t period = uint16_t(k.d1);
            native_regs_t want = kept();
            want.d[1] = k.d1;
            want.d[0] = uint32_t(k.frame / period) << 16 | (k.frame % period);
            want.a[4] = PARENT;
            EXPECT_TRUE(same_regs(r.regs, want));
        }
    }
}

TEST_F(Emitters, TheSpreadEndsWithItsLifetimeOrItsParentAndVanishesAFrameLater) {
    hm.put16(RAM_GAME_FRAME, 31);
    // The lifetime ends on the frame its count was 1, or already 0: the old
    // count is tested, not the new one, as a signed word (0x8000 ends too).
    for (const auto& [lifetime, ends] : {std::pair{uint16_t(2), false}, std::pair{uint16_t(1), true},
                                         std::pair{uint16_t(0), true}, std::pair{uint16_t(0x8000), true}}) {
        SCOPED_TRACE(lifetime);
        place(emitter(SHOT_EMITTER_STATE_SPREAD).target(PLAYER_RECS[0]).timer(7));
        hm.put32(O, 0x00ABCDEF);
        hm.put16(O + 100, lifetime);
        ASSERT_TRUE(run(SHOT_EMITTER_STATE_SPREAD).done());
        EXPECT_EQ(hm.ram16(O + 100), uint16_t(lifetime - 1));
        EXPECT_EQ(obj(O).handler(), ends ? SHOT_EMITTER_STATE_LAST_FRAME : SHOT_EMITTER_STATE_SPREAD);
        EXPECT_EQ(obj(O).timer(), ends ? 1 : 7);
    }

    // A parent that ends its parts: nothing fired even on a firing frame.
    hm.put16(RAM_GAME_FRAME, 30);
    hm.put8(PARENT + 35, 0x04);
    place(emitter(SHOT_EMITTER_STATE_SPREAD).target(PLAYER_RECS[0]));
    hm.put16(O + 100, 9);
    RowResult r = run(SHOT_EMITTER_STATE_SPREAD);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(hm.ram16(O + 100), 9);
    EXPECT_EQ(obj(O).handler(), SHOT_EMITTER_STATE_LAST_FRAME);
    native_regs_t want = kept();
    want.a[4] = PARENT;
    EXPECT_TRUE(same_regs(r.regs, want));

    r = run(SHOT_EMITTER_STATE_LAST_FRAME);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 6, 2));
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 4), longs_bytes({O}));
    // A count that comes out 0 or below, read signed, frees it too.
    for (const uint16_t t : {uint16_t(0), uint16_t(0x8001)}) {
        SCOPED_TRACE(hex(t));
        place(emitter(SHOT_EMITTER_STATE_LAST_FRAME).timer(t));
        ASSERT_TRUE(run(SHOT_EMITTER_STATE_LAST_FRAME).done());
        EXPECT_TRUE(obj_is_free(hm, 6, 2));
    }
    for (const uint16_t t : {uint16_t(2), uint16_t(0x8000)}) {
        SCOPED_TRACE(hex(t));
        place(emitter(SHOT_EMITTER_STATE_LAST_FRAME).timer(t));
        hm.put32(O, 0x00ABCDEF);
        ASSERT_TRUE(run(SHOT_EMITTER_STATE_LAST_FRAME).done());
        EXPECT_FALSE(obj_is_free(hm, 6, 2));
        EXPECT_EQ(obj(O).handler(), SHOT_EMITTER_STATE_LAST_FRAME);
        EXPECT_EQ(obj(O).timer(), uint16_t(t - 1));
    }
}

// ---- short-lived states -----------------------------------------------------------------------------

// Each zoom grows by 12 while below 237, else becomes 248; an unflipped
// sprite moves right by an eighth of its x zoom, every one down by its
// height times its y zoom over 32.
TEST_F(Emitters, TheShrinkingSpriteZoomsAwayAndKeepsItsPlace) {
    const struct {
        uint8_t zoom, next, flip;
    } cases[] = {{0, 12, 0}, {228, 240, 0}, {236, 248, 2}, {237, 248, 0}, {240, 248, 1}, {248, 248, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.zoom) << " flip " << int(k.flip));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        place(emitter(SHORT_STATES_STATE_SHRINKING).frame(GRID).world_x(fixed(100)).world_y(fixed(80)).zoom_x(k.zoom).zoom_y(uint8_t(k.zoom / 2))
                  .flip(k.flip).script(WAIT_SCRIPT).script_timer(0xFFFF));
        hm.put16(O + 100, 2);
        const RowResult r = run(SHORT_STATES_STATE_SHRINKING);
        ASSERT_TRUE(r.done());
        const uint8_t zy = uint8_t(k.zoom / 2) < 237 ? uint8_t(k.zoom / 2 + 12) : 248;
        EXPECT_EQ(obj(O).zoom_x(), k.next);
        EXPECT_EQ(obj(O).zoom_y(), zy);
        EXPECT_EQ(obj(O).pixel_x(), 100 + (k.flip == 1 ? 0 : k.next / 8) - 16);
        EXPECT_EQ(obj(O).pixel_y(), 80 + ((3 * zy) >> 5 & 0x7F) - 24);
        EXPECT_EQ(obj(O).handler(), SHORT_STATES_STATE_SHRINKING);
        EXPECT_FALSE(obj_is_free(hm, 6, 2));
        EXPECT_EQ(hm.ram16(O + 100), 1);
        EXPECT_EQ(drawn_sprites(hm).size(), 6u);
        native_regs_t want = kept();
        want.d[0] = 0xFFFF;
        want.d[1] = 0x2FFFF;
        want.a[1] = SPRITE_FIRST + 16 * 6;
        EXPECT_TRUE(same_regs(r.regs, want));
    }
    // The script walks 10-byte entries: one of 0 frames hands over at once.
    ListScript(hm, 0x1C0500).op(0x17921A, 0).op(0x17921A, ListScript::FOREVER);
    place(emitter(SHORT_STATES_STATE_SHRINKING).frame(F1).script(0x1C0500).script_timer(0));
    hm.put16(O + 100, 5);
    ASSERT_TRUE(run(SHORT_STATES_STATE_SHRINKING).done());
    EXPECT_EQ(obj(O).script(), 0x1C050Au);

    // On the last frame it is drawn once more and freed; its script's sound
    // still goes out.
    put_sound_commands(hm, {77});
    ListScript(hm, 0x1C0600).op(0x179276, ListScript::FOREVER, 77, 0xFFFF);
    place(emitter(SHORT_STATES_STATE_SHRINKING).frame(F1).world_x(fixed(100)).world_y(fixed(80)).script(0x1C0600).script_timer(0xFFFF));
    hm.put16(O + 100, 1);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    const RowResult r = run(SHORT_STATES_STATE_SHRINKING);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 6, 2));
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    EXPECT_EQ(r.regs.a[1], SPRITE_FIRST + 16);
    EXPECT_EQ(played(r), std::vector<uint8_t>{77});

    // A script operation the engine does not know declines the frame.
    ListScript(hm, 0x1C0400).op(0x1C9999, ListScript::FOREVER);
    place(emitter(SHORT_STATES_STATE_SHRINKING).frame(F1).script(0x1C0400).script_timer(0xFFFF));
    EXPECT_TRUE(declined_clean(run(SHORT_STATES_STATE_SHRINKING)));

    // So does a frame too broken to draw (a grid of no height counts as 65536 rows).
    put_grid_frame(hm, 0x1C0040, 0, 2, 0x320);
    place(emitter(SHORT_STATES_STATE_SHRINKING).frame(0x1C0040).script(WAIT_SCRIPT).script_timer(0xFFFF));
    hm.put16(O + 100, 5);
    EXPECT_TRUE(declined_clean(run(SHORT_STATES_STATE_SHRINKING)));
}

// The companion waits until the bomb vortex, then frees itself; either way
// it returns with A7 above the return address.
TEST_F(Emitters, TheLurkersCompanionGoesWhenTheVortexComes) {
    place(emitter(0));
    RowResult r = run(SHORT_STATES_STATE_RESERVE);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(O).handler(), SHORT_STATES_STATE_RESERVE);
    EXPECT_TRUE(same_regs(r.regs, kept()));
    EXPECT_TRUE(writes_only(r, {{O, O + 3}}));

    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    place(emitter(SHORT_STATES_STATE_RESERVE));
    const native_regs_t in = regs();
    r = run(SHORT_STATES_STATE_RESERVE);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 6, 2));
    EXPECT_EQ(obj(O).handler(), SHORT_STATES_STATE_RESERVE);
    EXPECT_TRUE(same_regs(r.regs, kept()));
    EXPECT_EQ(below_entry_a7(hm, StackCall{}, 20), longs_bytes({in.d[0], O, in.a[1], 0x18302C, O}));
}

}  // namespace
