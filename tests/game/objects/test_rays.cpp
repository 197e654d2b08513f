// Radial burst of rays through its rows: the emitter's ten distinct
// directions with and without failed spawns, the ray's start and its clipped,
// blinking draw.
#include "game/core/sounds.h"
#include "game/objects/obj_13E9E8.h"

#include <set>

#include "game/core/kernel.h"
#include "game/core/obj_init.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/tasks.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t GROWING = 0x1D2000;  // octant table of the growing frame
constexpr uint32_t GRID = 0x1D3000, FINAL_GRID = 0x1D3100;

class Rays : public EffectTest {
protected:
    const uint32_t emitter = obj_addr(2, 5);
    const uint32_t ray = obj_addr(9, 0);

    Rays() {
        rom_sine(hm);
        put_sound_commands(hm, {SOUND_RAY, SOUND_RAY + SOUND_ALT_SHIFT});
        hm.poke_rom_bytes(ROM_QUADRANT_FLIP, {0x10, 0x11, 0x12, 0x13});
        rom_bytes(hm, ROM_RAY_COLOURS, 12, [](uint32_t i) { return uint8_t(0x20 + i); });
        rom_words(hm, ROM_RAY_PAL_OFFSETS, 8, [](uint32_t o) { return uint16_t(0x100 * (o + 1)); });
        put_grid_frame(hm, GRID, 4, 5, 0x0100);
        put_grid_frame(hm, FINAL_GRID, 4, 5, 0x0200);
        for (uint32_t o = 0; o < 8; o++) {
            hm.poke_rom16(GROWING + 8 * o, uint16_t(10 + o));
            hm.poke_rom16(GROWING + 8 * o + 2, uint16_t(20 + o));
            hm.poke_rom32(GROWING + 8 * o + 4, GRID);
            hm.poke_rom16(ROM_RAY_FINAL + 8 * o, uint16_t(30 + o));
            hm.poke_rom16(ROM_RAY_FINAL + 8 * o + 2, uint16_t(40 + o));
            hm.poke_rom32(ROM_RAY_FINAL + 8 * o + 4, FINAL_GRID);
        }
        put_anim_list(hm, ROM_RAY_ANIM, {{2, GROWING}, {0, GROWING}});
        hm.put16(RAM_STAGE, 2);
        hm.put32(RAM_RNG_SEED, 0x0BADF00D);
    }

    // New rays waiting for their start state, in pool order.
    std::vector<uint32_t> new_rays() const {
        std::vector<uint32_t> out;
        for (uint32_t g = 9; g <= 10; g++)
            for (uint32_t s = 0; s < 32; s++)
                if (!obj_is_free(hm, g, s) && hm.ram32(obj_addr(g, s)) == OBJ_STATE_RAY) out.push_back(obj_addr(g, s));
        return out;
    }
    uint16_t ray_palette(uint32_t obj) const {
        const GameObj o = GameObj::at(hm, obj);
        return uint16_t(o.colour() * 64 + 0x100 * (((o.counter() >> 4) & 7) + 1) + 0x4004);
    }

    struct Burst {
        std::vector<int> frames;         // frame of each ray start
        std::vector<uint32_t> dirs;      // direction of each
        std::vector<uint8_t> sounds;     // commands played by the ray starts
        int freed_at = -1;
        bool declined = false;
    };
    // Runs the emitter from its start, and each new ray's start the frame it appears,
    // until the emitter is freed or declines. `blocked(frame)` fills groups 9-10 for that frame.
    Burst burst(const std::function<bool(int)>& blocked = [](int) { return false; }) {
        put_obj(hm, 2, 5, GameObj().handler(OBJ_STATE_RAY_EMITTER).param(32));
        Burst b;
        for (int frame = 0; frame < 400; frame++) {
            const bool block = blocked(frame);
            for (uint32_t g = 9; g <= 10; g++) hm.put32(OBJ_FREE_BITS + 4 * g, block ? 0 : hm.ram32(OBJ_FREE_BITS + 4 * g));
            const RowResult r = run_obj(frame == 0 ? OBJ_STATE_RAY_EMITTER : OBJ_STATE_RAY_EMITTER_TICK, emitter);
            if (block) for (uint32_t g = 9; g <= 10; g++) hm.put32(OBJ_FREE_BITS + 4 * g, free_except_rays(g));
            if (r.declined()) {
                EXPECT_TRUE(declined_clean(r));
                b.declined = true;
                return b;
            }
            EXPECT_TRUE(r.done());
            if (frame == 0) {
                EXPECT_EQ(hm.ram16(emitter + 66), 32 << 2) << "the rays' base speed: the parameter's low word x 4";
                EXPECT_EQ(hm.ram32(emitter), OBJ_STATE_RAY_EMITTER_TICK);
            }
            for (uint32_t a : new_rays()) {
                const RowResult s = run_obj(OBJ_STATE_RAY, a);
                EXPECT_TRUE(s.done());
                b.frames.push_back(frame);
                b.dirs.push_back(GameObj::at(hm, a).param() & 15);
                for (uint8_t c : played(s)) b.sounds.push_back(c);
            }
            if (obj_is_free(hm, 2, 5)) {
                b.freed_at = frame;
                return b;
            }
        }
        return b;
    }
    // The free bits of group g with the started rays kept.
    uint32_t free_except_rays(uint32_t g) const {
        uint32_t bits = 0xFFFFFFFF;
        for (uint32_t s = 0; s < 32; s++)
            if (hm.ram32(obj_addr(g, s)) == OBJ_STATE_RAY_TICK) bits &= ~(1u << (31 - s));
        return bits;
    }
};

TEST_F(Rays, TenRaysInDistinctDirectionsEverySixteenFrames) {
    const Burst b = burst();
    EXPECT_EQ(b.frames, (std::vector<int>{0, 16, 32, 48, 64, 80, 96, 112, 128, 144}));
    EXPECT_EQ(std::set<uint32_t>(b.dirs.begin(), b.dirs.end()).size(), 10u);
    EXPECT_EQ(b.freed_at, 160);
    EXPECT_EQ(b.sounds, (std::vector<uint8_t>{57, 57, 57, 57, 57}));  // rays 0, 2, 4, 6, 8
    // The used-direction mask names exactly the ten directions.
    uint32_t mask = 0;
    for (uint32_t d : b.dirs) mask |= 1u << d;
    EXPECT_EQ(hm.ram32(emitter + 58), mask);
}

TEST_F(Rays, FailedSpawnsUseUpADirectionAndAreTriedAgain) {
    const Burst b = burst([](int f) { return f == 16 || f == 48; });
    EXPECT_EQ(b.frames, (std::vector<int>{0, 32, 64, 80, 96, 112, 128, 144, 160, 176}));
    EXPECT_EQ(b.freed_at, 192);
    EXPECT_EQ(std::set<uint32_t>(b.dirs.begin(), b.dirs.end()).size(), 10u);
    EXPECT_EQ(__builtin_popcount(hm.ram32(emitter + 58)), 12);
}

// Sixteen failed spawns take every direction, the last on frame 240; the
// expiry after them would search for ever. How the emitter stops then is its
// own: it must neither search on nor hand the search to the game, and it
// lives at least until the last direction is taken.
TEST_F(Rays, AllSixteenDirectionsTakenEndTheBurst) {
    const Burst b = burst([](int) { return true; });
    EXPECT_FALSE(b.declined);
    EXPECT_TRUE(b.frames.empty());
    EXPECT_TRUE(b.freed_at < 0 || b.freed_at >= 15 * 16) << b.freed_at;
    EXPECT_EQ(hm.ram32(emitter + 58), 0xFFFFu);
}

// The timer's expiry is a signed test of the decremented word; ten started
// rays end the burst at the next expiry. A ray goes to group 9, else 10.
TEST_F(Rays, EmitterActsWhenItsTimerRunsOutSigned) {
    enum Want { WAIT, SPAWN, FREE };
    struct Case {
        uint16_t timer, started;
        Want want;
        uint32_t full_groups = 0;  // bit 0 group 9, bit 1 group 10
        uint32_t want_group = 9;
    };
    const Case cases[] = {
        {2, 0, WAIT},      {1, 0, SPAWN}, {0, 0, SPAWN},           {0x8001, 0, SPAWN},
        {0x8000, 0, WAIT}, {1, 9, SPAWN}, {1, 10, FREE},           {2, 10, WAIT},
        {1, 3, SPAWN, 1, 10}, {1, 3, SPAWN, 2, 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.timer) + " started " + std::to_string(k.started) + " full " + std::to_string(k.full_groups));
        put_obj(hm, 2, 5, GameObj().handler(OBJ_STATE_RAY_EMITTER_TICK).timer(k.timer).speed(128));
        hm.put16(emitter + 34, k.started);
        hm.put32(emitter + 58, 0x0001);
        for (uint32_t g = 9; g <= 10; g++) hm.put32(OBJ_FREE_BITS + 4 * g, k.full_groups >> (g - 9) & 1 ? 0 : 0xFFFFFFFF);
        const RowResult r = run_obj(OBJ_STATE_RAY_EMITTER_TICK, emitter);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 2, 5), k.want == FREE);
        const std::vector<uint32_t> rays = new_rays();
        ASSERT_EQ(rays.size(), k.want == SPAWN ? 1u : 0u);
        if (k.want == WAIT) {
            EXPECT_EQ(hm.ram16(emitter + 6), uint16_t(k.timer - 1));
        }
        if (k.want == SPAWN) {
            EXPECT_EQ(hm.ram8(rays[0] + 4), k.want_group);
            EXPECT_EQ(hm.ram16(emitter + 6), 16);
            EXPECT_EQ(__builtin_popcount(hm.ram32(emitter + 58)), 2);
            hm.put32(rays[0], 0);
        }
    }
}

TEST_F(Rays, StartTakesSpeedColourAndOffsetAndFlashesItsPalette) {
    struct Case {
        int16_t stage;
        uint16_t number;
        uint8_t want_colour_base;
        bool sound;
        int16_t base_speed;
        uint8_t spread_draw;  // the first draw's low byte; with 64 added, capped at 256
        int16_t want_speed;
    };
    const Case cases[] = {
        {3, 0, 0x20, true, -200, 0x50, (-200 * (0x50 + 64)) >> 8},
        {4, 1, 0x24, false, 300, 191, 300 * 255 >> 8},
        {6, 2, 0x24, true, 300, 192, 300},
        {7, 5, 0x28, false, 300, 193, 300},
        {7, 6, 0x28, true, -200, 0xFF, -200},
        {-32768, 8, 0x20, true, 300, 0x10, 300 * (0x10 + 64) >> 8},  // the stage word is signed
    };
    for (const Case& k : cases) {
        hm.put16(RAM_STAGE, uint16_t(k.stage));
        put_obj(hm, 2, 5, GameObj().handler(OBJ_STATE_RAY_EMITTER_TICK).counter(0).speed(k.base_speed));
        hm.put16(emitter + 34, k.number);
        const uint8_t want_draw = k.spread_draw;
        // The draws have the bit above their field set, so a wider mask shows
        // (the jitter's in the first case: no seed gives it with the others).
        const bool jitter_bit = want_draw == 0x50;
        const uint32_t seed = seed_main_for(
            [jitter_bit](uint32_t s1) {
                return ((s1 >> 16) & 0x1FF) | (jitter_bit ? ((step_main(s1) >> 20) & 1) << 9 : 0);
            },
            0x100u + want_draw + (jitter_bit ? 1u << 9 : 0));
        hm.put32(RAM_RNG_SEED, seed);
        const uint32_t jitter = draws(seed, 2)[1] & 15;
        // Direction 9: quadrant 2, octant 4 (angle 0x90).
        put_obj(hm, 9, 0, GameObj().handler(OBJ_STATE_RAY).parent(emitter).param(0xABCD1239).hp(5).x(0x12345678));
        hm.put16(PAL_QUEUE_COUNT, 0);

        const RowResult r = run_obj(OBJ_STATE_RAY, ray);
        ASSERT_TRUE(r.done());
        const GameObj o = GameObj::at(hm, ray);
        EXPECT_EQ(o.get<uint16_t>(34), k.number);
        EXPECT_EQ(hm.ram16(emitter + 34), k.number + 1);
        EXPECT_EQ(o.speed(), k.want_speed) << int(k.spread_draw);
        EXPECT_EQ(o.angle(), 0x1290);
        EXPECT_EQ(o.flip(), 0x12);
        EXPECT_EQ(o.colour(), k.want_colour_base + 2);
        EXPECT_EQ(o.hp(), 0);
        // The offset is one move by the speed from 0, at the angle plus jitter - 8.
        const uint32_t a = (0x90 + jitter - 8) & 0xFF;
        const int32_t speed = o.speed();
        EXPECT_EQ(o.box_left(), int16_t(uint32_t(speed * sin_entry(a + 64)) >> 16));
        EXPECT_EQ(o.box_top(), int16_t(uint32_t(speed * sin_entry(a)) >> 16));
        EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 1);
        EXPECT_EQ(hm.ram16(PAL_QUEUE), 6);
        EXPECT_EQ(hm.ram32(PAL_QUEUE + 2), ROM_RAY_PALETTE);
        EXPECT_EQ(hm.ram16(PAL_QUEUE + 6), ray_palette(ray));
        EXPECT_EQ(played(r), k.sound ? std::vector<uint8_t>{SOUND_RAY} : std::vector<uint8_t>{}) << k.number;
        EXPECT_EQ(o.handler(), OBJ_STATE_RAY_TICK);
    }
    // The alternative sound set.
    hm.put8(RAM_SND_ALT, 1);
    hm.put16(emitter + 34, 4);
    put_obj(hm, 9, 0, GameObj().handler(OBJ_STATE_RAY).parent(emitter).param(9));
    EXPECT_EQ(played(run_obj(OBJ_STATE_RAY, ray)), std::vector<uint8_t>{SOUND_RAY + SOUND_ALT_SHIFT});
}

TEST_F(Rays, TickClipsTheRayToTheScreenFromItsAnchoredEnd) {
    struct Case {
        uint8_t flip;
        int16_t fx, fy;  // focus; octant 3 adds (13, 23) mirrored by the flip
        bool drawn;
        int16_t x, y;
        uint32_t cells;
    };
    const Case cases[] = {
        {0, 100, 100, true, 113, 123, 4 * 5},
        {0, 287, 177, true, 300, 200, 3 * 2},   // 32 lines and 20 columns left
        {3, 100, 100, true, 87 - 16 * 5, 77 - 16 * 4, 4 * 5},
        {2, 100, 43, true, 113, 20 - 16 * 3, 3 * 5},
        {0, 100, 209, false, 113, 232, 0},      // no line left below
        {1, 333, 100, false, 320, 123, 0},
        {2, 100, 7, false, 113, -16, 0},
        {0, -28, 100, true, -15, 123, 4 * 5},   // x' = -15 is drawn whole ...
        {0, -29, 100, false, -16, 123, 0},      // ... -16 not at all
        // Each screen edge at its last drawn pixel and one past it.
        {0, 100, 208, true, 113, 231, 1 * 5},   // one line left below
        {0, 100, -38, true, 113, -15, 4 * 5},
        {0, 100, -39, false, 113, -16, 0},
        {0, 306, 100, true, 319, 123, 4 * 1},   // one column left on the right
        {0, 307, 100, false, 320, 123, 0},
        {2, 100, 254, true, 113, 231 - 16 * 4, 4 * 5},
        {2, 100, 255, false, 113, 232, 0},
        {3, 100, 255, false, 87, 232, 0},       // the x end is not clipped once the y end is off
        {2, 100, 8, true, 113, -15 - 16, 1 * 5},
        {1, 332, 100, true, 319 - 16 * 5, 123, 4 * 5},
        {1, -2, 100, true, -15 - 16, 123, 4 * 1},
        {1, -3, 100, false, -16, 123, 0},
        // An end at 0 leaves one whole cell and the one it starts: two.
        {1, 13, 100, true, 0 - 16 * 2, 123, 4 * 2},
        {2, 100, 23, true, 113, 0 - 16 * 2, 2 * 5},
    };
    // Still growing on the list's second entry: the cursor is the word +58.
    put_anim_list(hm, ROM_RAY_ANIM, {{2, GROWING}, {2, GROWING}, {0, GROWING}});
    for (const Case& k : cases) {
        // The ray's own offset from the focus (+44, +48) is (5, -3); the focus
        // is moved back by it.
        put_obj(hm, 9, 0, GameObj().handler(OBJ_STATE_RAY_TICK).flip(k.flip).angle(0x0035).zoom_y(0).box_left(5)
                              .box_top(-3).anim_list(6 << 16).anim_timer(0).hit_by(0).colour(0).zoom_x(0));
        hm.put16(ray + 34, 0);
        hm.put16(RAM_FOCUS, uint16_t(k.fx - 5));
        hm.put16(RAM_FOCUS + 2, uint16_t(k.fy + 3));
        hm.put16(RAM_FOCUS + 4, 0x5A5A);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run_obj(OBJ_STATE_RAY_TICK, ray);
        ASSERT_TRUE(r.done());
        const GameObj o = GameObj::at(hm, ray);
        const bool drawn = hm.ram32(RAM_SPRITE_PTR) != SPRITE_FIRST;
        EXPECT_EQ(drawn, k.drawn) << int(k.flip) << " " << k.fx << "," << k.fy;
        EXPECT_EQ(o.pixel_x(), k.x) << k.fx;
        EXPECT_EQ(o.pixel_y(), k.y) << k.fy;
        // The position longs are read from the focus words overlapping: x from
        // its x and y words, y from its y word and the word after.
        EXPECT_EQ(o.rel_x(), int16_t(k.fy + 3));
        EXPECT_EQ(o.rel_y(), 0x5A5A);
        EXPECT_EQ(o.frame(), GRID);
        if (k.drawn) {
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), k.cells);
            EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), uint16_t(k.x) & 0xFFF);
            if (k.flip == 0) { EXPECT_EQ(hm.ram16(SPRITE_FIRST), 0x0100) << "the first cells of the first columns"; }
        }
        EXPECT_EQ(o.handler(), OBJ_STATE_RAY_TICK);
    }
}

TEST_F(Rays, HeldRayRampsOnceAndBlinksByItsNumber) {
    // The list has ended at a count of 0 or below; the ramp mark is bit 0 of +53 beside others.
    for (const int16_t end : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
        SCOPED_TRACE(end);
        put_anim_list(hm, ROM_RAY_ANIM, {{2, GROWING}, {end, GROWING}});
        for (uint32_t i = 0; i < 24; i += 4) hm.put32(PAL_RAMPS + i, 0);
        hm.put16(RAM_FOCUS, 100);
        hm.put16(RAM_FOCUS + 2, 100);
        put_obj(hm, 9, 0, GameObj().handler(OBJ_STATE_RAY_TICK).angle(0x0035).colour(0x21).anim_list(6 << 16).anim_timer(0)
                              .hit_by(0x40).flip(0).box_left(0).box_top(0));
        hm.put16(ray + 34, 3);
        const uint16_t pal = ray_palette(ray);
        for (uint16_t frame = 0; frame < 4; frame++) {
            hm.put16(KERN_FRAME_COUNT, frame);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(run_obj(OBJ_STATE_RAY_TICK, ray).done());
            EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR) != SPRITE_FIRST, frame % 2 == 1) << frame;
            if (frame % 2) { EXPECT_EQ(GameObj::at(hm, ray).pixel_x(), 100 + 33); }  // final octant table
            EXPECT_EQ(GameObj::at(hm, ray).hit_by(), 0x41);
        }
        EXPECT_EQ(hm.ram16(PAL_RAMPS), 6);
        EXPECT_EQ(hm.ram16(PAL_RAMPS + 2), 40);
        EXPECT_EQ(hm.ram16(PAL_RAMPS + 4), pal);
        EXPECT_EQ(hm.ram16(PAL_RAMPS + 6), 0);  // one ramp only
    }
}

TEST_F(Rays, EndOfZoneFreesTheRay) {
    put_obj(hm, 9, 0, GameObj().handler(OBJ_STATE_RAY_TICK).angle(0x0035));
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_SCENE_END);
    const RowResult r = run_obj(OBJ_STATE_RAY_TICK, ray);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
    EXPECT_EQ(hm.ram32(RAM_SPRITE_PTR), SPRITE_FIRST);
}

}  // namespace
