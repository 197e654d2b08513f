// Debris fragments and puff trails through their rows.
#include "game/objects/obj_13E4EE.h"

#include <string>
#include <vector>

#include "game/core/obj_common.h"
#include "game/core/rng.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t KIND_LISTS = 0x1D0000;  // list of kind k at KIND_LISTS + 0x100 k
constexpr uint32_t FRAMES = 0x1D1000;

class Debris : public EffectTest {
protected:
    const uint32_t src = obj_addr(3, 4);
    const uint32_t frag = obj_addr(5, 2);

    Debris() {
        rom_sine(hm);
        for (uint32_t k = 0; k < 5; k++) hm.poke_rom32(ROM_FRAGMENT_KINDS + 4 * k, KIND_LISTS + 0x100 * k);
        put_obj(hm, 3, 4, GameObj().x(0x00640000 | 0x1234).y(0x00320000 | 0x5678));
    }
    void fragment(uint32_t param) {
        // The fraction words of the centre point are not the start's to write.
        put_obj(hm, 5, 2, GameObj().handler(OBJ_STATE_FRAGMENT).parent(src).param(param).flip(0xAA).colour(0xBB)
                              .zoom_y(7).zoom_x(6).anim_list(0x00180000).anim_timer(5));
        hm.put16(frag + 78, 0xABCD);
        hm.put16(frag + 82, 0xDCBA);
    }
};

TEST_F(Debris, StartAimsAtRandomFromTheSourcePlusItsOffset) {
    // Speed and angle (velocity from the cosine, then the sine entry); each
    // draw has the bit above its field set, so a wider mask shows. Angle 0xB4
    // has both entries negative.
    struct Case {
        uint32_t speed, angle;
        uint32_t above;  // the bits above the fields wanted set, or 0
    };
    for (const Case& k : {Case{5, 0x30, 8}, Case{7, 0xB4, 0}}) {
        SCOPED_TRACE(k.angle);
        const uint32_t seed = seed_where(4, [&](const auto& d) {
            return (d[0] & (7 | k.above)) == (k.above | k.speed) &&
                   (d[1] & (0xFF | k.above << 5)) == (k.above << 5 | k.angle) && (d[2] & (k.above >> 1)) == k.above >> 1;
        });
        hm.put32(RAM_RNG_SEED, seed);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        fragment(0xFD070001);  // dx -3, dy +7, kind 1: no kind re-draw
        const auto d = draws(seed, 3);
        const uint16_t heading = hm.ram16(frag + 32);  // not the fragment's: the zoom is a word

        const RowResult r = run_obj(OBJ_STATE_FRAGMENT, frag);
        ASSERT_TRUE(r.done());
        const GameObj o = GameObj::at(hm, frag);
        EXPECT_EQ(hm.ram16(frag + 76), 100 - 3);
        EXPECT_EQ(hm.ram16(frag + 80), 50 + 7);
        EXPECT_EQ(hm.ram16(frag + 78), 0xABCD);
        EXPECT_EQ(hm.ram16(frag + 82), 0xDCBA);
        EXPECT_EQ(int32_t(hm.ram32(frag + 68)), int32_t(k.speed) * sin_entry(k.angle + 64));
        EXPECT_EQ(int32_t(hm.ram32(frag + 72)), int32_t(k.speed) * sin_entry(k.angle));
        EXPECT_EQ(o.param(), KIND_LISTS + 0x100);
        EXPECT_EQ(o.flip(), d[2] & 3);  // the third draw: kinds 0 and 1 draw no new kind
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(hm.ram16(frag + 30), 0) << "zoom";
        EXPECT_EQ(hm.ram16(frag + 32), heading);
        EXPECT_EQ(hm.ram16(frag + 58), 0) << "animation cursor";
        EXPECT_EQ(o.anim_timer(), 0);
        EXPECT_EQ(o.handler(), OBJ_STATE_FRAGMENT_TICK);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(step_main(seed))));
        EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
        EXPECT_TRUE(writes_only(r, {{frag, frag + tq_test::OBJ_SIZE - 1}, {RAM_RNG_SEED, RAM_RNG_SEED + 3}}));
    }
}

TEST_F(Debris, LargerKindsAreRedrawnByTheThirdDraw) {
    struct Case {
        uint16_t kind;
        uint32_t n;  // the third draw AND 15
        uint32_t want;
        bool redrawn = true;
    };
    const Case cases[] = {
        {3, 0, 3}, {4, 0, 4}, {2, 1, 2}, {4, 3, 2}, {2, 4, 3}, {4, 9, 3}, {3, 10, 4}, {3, 12, 4}, {2, 15, 4},
        {0, 12, 0, false}, {5, 12, 5, false},  // outside 2..4 the kind stands and the flip takes the third draw
    };
    hm.poke_rom32(ROM_FRAGMENT_KINDS + 4 * 5, KIND_LISTS + 0x500);
    for (const Case& k : cases) {
        // The bit above each draw's field set as well.
        const uint32_t seed = seed_where(4, [&](const auto& d) { return (d[2] & 31) == 16 + k.n && (d[3] & 4) != 0; });
        hm.put32(RAM_RNG_SEED, seed);
        fragment(0xFB050000 | k.kind);  // the offset bytes above the kind word
        ASSERT_TRUE(run_obj(OBJ_STATE_FRAGMENT, frag).done());
        EXPECT_EQ(GameObj::at(hm, frag).param(), KIND_LISTS + 0x100 * k.want) << k.kind << " n " << k.n;
        const auto d = draws(seed, 4);
        EXPECT_EQ(GameObj::at(hm, frag).flip(), d[k.redrawn ? 3 : 2] & 3);
        uint32_t after = seed;
        for (int i = 0; i < (k.redrawn ? 4 : 3); i++) after = step_main(after);
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), after);
    }
}

TEST_F(Debris, TickDrawsAtThePointThenMovesAndEndsWithItsList) {
    const uint32_t list = KIND_LISTS, grid = FRAMES;
    put_grid_frame(hm, grid, 2, 3, 0x0700);  // 2 cells down, 3 across
    put_anim_list(hm, list, {{2, grid}, {-1, 0}});
    put_obj(hm, 5, 2, GameObj().handler(OBJ_STATE_FRAGMENT_TICK).param(list).anim_list(0).anim_timer(0).flip(0).colour(0));
    hm.put32(frag + 76, 0x00500000);
    hm.put32(frag + 80, 0x00400000);
    hm.put32(frag + 68, 0x00018000);
    hm.put32(frag + 72, 0xFFFF0000);
    hm.put32(RAM_SCROLL_VEL, 0x00004000);
    hm.put32(RAM_SCROLL_VEL + 4, 0x00002000);

    const RowResult r = run_obj(OBJ_STATE_FRAGMENT_TICK, frag);
    ASSERT_TRUE(r.done());
    GameObj o = GameObj::at(hm, frag);
    EXPECT_EQ(o.pixel_x(), 0x50 - 8 * 3);
    EXPECT_EQ(o.pixel_y(), 0x40 - 8 * 2);
    EXPECT_EQ(o.frame(), grid);
    EXPECT_EQ(hm.ram32(frag + 76), 0x00500000u + 0x18000 + 0x10000 - 0x4000);
    EXPECT_EQ(hm.ram32(frag + 80), 0x00400000u - 0x10000 - 0x2000);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), 0x50 - 24);
    EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), 0x40 - 16);
    EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 6u);
    EXPECT_EQ(o.handler(), OBJ_STATE_FRAGMENT_TICK);

    ASSERT_TRUE(run_obj(OBJ_STATE_FRAGMENT_TICK, frag).done());
    EXPECT_FALSE(obj_is_free(hm, 5, 2));
    ASSERT_TRUE(run_obj(OBJ_STATE_FRAGMENT_TICK, frag).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 2));

    // A frame too large to draw: the tick declines before it writes anything.
    hm.poke_rom32(FRAMES + 0x100, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    put_anim_list(hm, list, {{2, FRAMES + 0x100}, {-1, 0}});
    put_obj(hm, 5, 2, GameObj().handler(OBJ_STATE_FRAGMENT_TICK).param(list).anim_list(0).anim_timer(0).flip(0).colour(0));
    EXPECT_TRUE(declined_clean(run_obj(OBJ_STATE_FRAGMENT_TICK, frag)));
}

TEST_F(Debris, FragmentHoldingAZeroStepNeverEnds) {
    put_tile_frame(hm, FRAMES, 0x0801);
    put_anim_list(hm, KIND_LISTS, {{1, FRAMES}, {0, FRAMES}});
    put_obj(hm, 5, 2, GameObj().handler(OBJ_STATE_FRAGMENT_TICK).param(KIND_LISTS).anim_list(0).anim_timer(0));
    for (int i = 0; i < 5; i++) ASSERT_TRUE(run_obj(OBJ_STATE_FRAGMENT_TICK, frag).done());
    EXPECT_FALSE(obj_is_free(hm, 5, 2));
}

// ---- puff trails ------------------------------------------------------------------------------

class Puffs : public EffectTest {
protected:
    const uint32_t parent = obj_addr(4, 1);
    const uint32_t trail = obj_addr(6, 7);
    Puffs() {
        put_tile_frame(hm, FRAMES, 0x0901);
        put_anim_list(hm, ROM_PUFF_ANIM, {{3, FRAMES}, {0, FRAMES}});
        put_obj(hm, 4, 1, GameObj().x(100 << 16).y(50 << 16));
    }
    uint32_t slot(uint32_t i) const { return hm.ram32(trail + 68 + 4 * i); }
};

TEST_F(Puffs, StartUnpacksItsParameter) {
    struct Case {
        uint32_t param;
        int16_t dx, dy, drift;
    };
    for (const Case& k : {Case{0x04FE0300, 4, -2, 3}, Case{0xF97FFD11, -7, 127, -3}}) {
        SCOPED_TRACE(hex(k.param));
        put_obj(hm, 6, 7, GameObj().handler(OBJ_STATE_PUFFS).parent(parent).param(k.param).hp(77).fire_point(0xDEAD));
        ASSERT_TRUE(run_obj(OBJ_STATE_PUFFS, trail).done());
        const GameObj o = GameObj::at(hm, trail);
        EXPECT_EQ(o.box_left(), k.dx);
        EXPECT_EQ(o.box_top(), k.dy);
        EXPECT_EQ(o.speed(), k.drift);
        for (uint32_t i = 0; i < 10; i++) EXPECT_EQ(slot(i), 0u) << i;
        EXPECT_EQ(o.flip(), 1);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.timer(), 16);
        EXPECT_EQ(o.handler(), OBJ_STATE_PUFFS_TICK);
    }
}

// Only a timer above 0, taken signed, emits, and only when the count it
// leaves is odd.
TEST_F(Puffs, TheEmissionTakesTheTimerSigned) {
    struct Case {
        uint16_t timer;
        bool emits;
    };
    for (const Case& k : {Case{2, true}, Case{1, false}, Case{0, false}, Case{0x7FFE, true}, Case{0x8000, false},
                          Case{0xFFFE, false}}) {
        SCOPED_TRACE(hex(k.timer));
        put_obj(hm, 6, 7, GameObj().handler(OBJ_STATE_PUFFS_TICK).parent(parent).timer(k.timer).speed(0));
        for (uint32_t i = 0; i < 10; i++) hm.put32(trail + 68 + 4 * i, 0);
        ASSERT_TRUE(run_obj(OBJ_STATE_PUFFS_TICK, trail).done());
        EXPECT_EQ(GameObj::at(hm, trail).timer(), uint16_t(k.timer - 1));
        EXPECT_EQ(slot(0) != 0, k.emits);
        EXPECT_EQ(obj_is_free(hm, 6, 7), !k.emits) << "a trail with nothing in its slots is freed";
    }
}

TEST_F(Puffs, EightPuffsEveryOtherFrameThenFreedWhenTheLastHasPlayed) {
    hm.put32(RAM_RNG_SEED, 0x0006FFFD);  // high word AND 3 = 2
    put_obj(hm, 6, 7, GameObj().handler(OBJ_STATE_PUFFS).parent(parent).param(0x04FE0300));
    ASSERT_TRUE(run_obj(OBJ_STATE_PUFFS, trail).done());

    // Frame 1 emits: x 100 + 4 - 8, y 50 - 2 + 2 - 10; drawn before the drift of 3.
    uint32_t from = hm.ram32(RAM_SPRITE_PTR);
    ASSERT_TRUE(run_obj(OBJ_STATE_PUFFS_TICK, trail).done());
    EXPECT_EQ(hm.ram16(from + 4), 96);
    EXPECT_EQ(hm.ram16(from + 6), 40);
    EXPECT_EQ(slot(0), uint32_t(93) << 22 | uint32_t(40) << 13 | 0 << 5 | 1);
    EXPECT_EQ(slot(1), 0u);

    std::vector<size_t> drawn = {1};
    int frame = 1;
    while (!obj_is_free(hm, 6, 7) && frame < 40) {
        from = hm.ram32(RAM_SPRITE_PTR);
        ASSERT_TRUE(run_obj(OBJ_STATE_PUFFS_TICK, trail).done());
        drawn.push_back(tiles_from(from).size());
        frame++;
    }
    // Puffs come on frames 1, 3, ... 15 and show for three frames each; the
    // last one is removed (undrawn) on frame 18, which frees the trail.
    EXPECT_EQ(frame, 18);
    const std::vector<size_t> want = {1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 1, 0};
    EXPECT_EQ(drawn, want);
}

TEST_F(Puffs, XWrapsInTenBitsAndAFullTrailSkipsItsEmission) {
    // The record after the trail is a cleared free slot: a full trail has no
    // eleventh slot to write into.
    put_obj(hm, 6, 8, GameObj::zeroed());
    put_obj(hm, 6, 7, GameObj().handler(OBJ_STATE_PUFFS_TICK).parent(parent).timer(16).speed(3));
    const uint32_t y_field = uint32_t(-20 & 0x1FF) << 13;
    for (uint32_t i = 0; i < 10; i++) hm.put32(trail + 68 + 4 * i, uint32_t(-510 + int(i)) << 22 | y_field);
    const uint32_t from = hm.ram32(RAM_SPRITE_PTR);
    ASSERT_TRUE(run_obj(OBJ_STATE_PUFFS_TICK, trail).done());
    EXPECT_EQ(int16_t(hm.ram16(SPRITE_FIRST + 4) << 4) >> 4, -510);
    EXPECT_EQ(int16_t(hm.ram16(SPRITE_FIRST + 6) << 4) >> 4, -20);
    EXPECT_EQ(slot(0) >> 22, 511u);  // -513 wraps round to 511
    EXPECT_EQ(slot(2) >> 22, uint32_t(-511) & 0x3FF);
    EXPECT_EQ(tiles_from(from).size(), 10u);
    EXPECT_EQ(hm.ram32(obj_addr(6, 8)), 0u);
}

// A puff at (0, 0) has only its low bits set: its slot is still taken, and
// the new puff goes into the next one.
TEST_F(Puffs, APuffAtTheOriginStillHoldsItsSlot) {
    put_obj(hm, 6, 7, GameObj().handler(OBJ_STATE_PUFFS_TICK).parent(parent).timer(16).speed(0));
    for (uint32_t i = 0; i < 10; i++) hm.put32(trail + 68 + 4 * i, 0);
    hm.put32(trail + 68, 3);  // x 0, y 0, first entry, frame 3
    ASSERT_TRUE(run_obj(OBJ_STATE_PUFFS_TICK, trail).done());
    EXPECT_EQ(slot(0) >> 13, 0u) << "the puff at the origin stays";
    EXPECT_NE(slot(1), 0u) << "the new puff";
}

// Each puff's place in the list travels in its slot: an offset past the
// first entry, one with the top bit of its byte (entry 22) and a frame count
// above 15.
TEST_F(Puffs, APuffKeepsItsPlaceInTheListInItsSlot) {
    put_tile_frame(hm, FRAMES + 0x10, 0x0902);
    put_tile_frame(hm, FRAMES + 0x20, 0x0903);
    put_anim_list(hm, ROM_PUFF_ANIM, {{20, FRAMES}, {2, FRAMES + 0x10}, {0, FRAMES}});
    hm.poke_rom16(ROM_PUFF_ANIM + 132, 3);
    hm.poke_rom32(ROM_PUFF_ANIM + 134, FRAMES + 0x20);
    put_obj(hm, 6, 7, GameObj().handler(OBJ_STATE_PUFFS_TICK).parent(parent).timer(0).speed(0));
    for (uint32_t i = 1; i < 10; i++) hm.put32(trail + 68 + 4 * i, 0);
    const uint32_t place = uint32_t(50) << 22 | uint32_t(30) << 13;
    struct Step {
        uint32_t offset, count;  // in the slot before the tick
        uint16_t tile;
        uint32_t offset_after, count_after;
    };
    const Step steps[] = {{0, 15, 0x0901, 0, 16}, {0, 20, 0x0902, 6, 1}, {6, 1, 0x0902, 6, 2}, {132, 1, 0x0903, 132, 2}};
    for (const Step& k : steps) {
        SCOPED_TRACE(std::to_string(k.offset) + "/" + std::to_string(k.count));
        hm.put32(trail + 68, place | k.offset << 5 | k.count);
        const uint32_t from = hm.ram32(RAM_SPRITE_PTR);
        ASSERT_TRUE(run_obj(OBJ_STATE_PUFFS_TICK, trail).done());
        EXPECT_EQ(tiles_from(from), std::vector<uint16_t>{k.tile});
        EXPECT_EQ(slot(0), place | k.offset_after << 5 | k.count_after);
    }
}

}  // namespace
