// The zone-clear presentation objects through their rows: the burst sprite's
// eight shrinking draws, the particles' start on a sphere, their wait and
// their projected flight with the 68k's division quirks, and the warp's
// perspective floor and its sweep.
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "game/flow/obj_13DE92.h"

#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/objects/obj_0CAEBA.h"
#include "game/objects/objects_rom.h"
#include "native/tq_game_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_views.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t FRAME_FAR = 0x1D4000, FRAME_NEAR = 0x1D4100;
constexpr uint32_t PARAMS = 0x1D4200;
constexpr uint32_t WARP_TILES = 0x6E164;
constexpr uint32_t OFFSETS = 0x6244E8;

class ZoneClearObjects : public EffectTest {
protected:
    const uint32_t obj = obj_addr(5, 9);
    GameObj rec() const { return GameObj::at(hm, obj); }
    uint32_t drawn() const { return (hm.ram32(RAM_SPRITE_PTR) - SPRITE_FIRST) / 16; }
};

// ---- burst sprite ---------------------------------------------------------------------------

TEST_F(ZoneClearObjects, BurstShrinksOverEightDrawsAboutTheFocusAndIsFreed) {
    put_grid_frame(hm, ROM_BOMB_FLASH_FRAME, 3, 1, 0x0700);
    hm.put16(RAM_FOCUS, 150);
    hm.put16(RAM_FOCUS_Y, 90);
    put_obj(hm, 5, 9, GameObj().handler(OBJ_STATE_CLEAR_BURST).flip(0x11).hp(-7).attack(5).anim_list(0x01020304));
    hm.put16(obj + 52, 0xABCD);
    ASSERT_TRUE(run_obj(OBJ_STATE_CLEAR_BURST, obj).done());
    EXPECT_EQ(rec().handler(), OBJ_STATE_CLEAR_BURST_TICK);
    EXPECT_EQ(rec().frame(), ROM_BOMB_FLASH_FRAME);
    EXPECT_EQ(hm.ram16(obj + 30), 0xE0E0);
    EXPECT_EQ(rec().flip(), 0);
    EXPECT_EQ(rec().hp(), 0);
    EXPECT_EQ(rec().attack(), 0);
    EXPECT_EQ(hm.ram16(obj + 52), 0);
    EXPECT_EQ(rec().anim_list(), 0x00000304u);  // only its first word is cleared

    // The frame's first word (3) scaled by the signed zoom byte and / 32:
    // 3 x (0xE0 - 256) / 32 = -3, then -6 ... -24 as the zoom falls by 0x20.
    for (uint32_t k = 0; k < 8; k++) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const RowResult r = run_obj(OBJ_STATE_CLEAR_BURST_TICK, obj);
        ASSERT_TRUE(r.done()) << k;
        EXPECT_EQ(drawn(), 3u) << k;
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 2), uint16_t(0xE0E0 - 0x2020 * k)) << k;
        EXPECT_EQ(rec().pixel_x(), 150 - 3 * int(k + 1)) << k;
        EXPECT_EQ(rec().pixel_y(), 90 - 3 * int(k + 1)) << k;
        EXPECT_EQ(obj_is_free(hm, 5, 9), k == 7) << k;
    }
}

TEST_F(ZoneClearObjects, BurstDeclinesOnABrokenFrameBeforeAnyDraw) {
    hm.poke_rom16(ROM_BOMB_FLASH_FRAME, 0);  // zero height: 65536 cells
    hm.poke_rom16(ROM_BOMB_FLASH_FRAME + 2, 0);
    put_obj(hm, 5, 9, GameObj().handler(OBJ_STATE_CLEAR_BURST_TICK).frame(ROM_BOMB_FLASH_FRAME));
    hm.put16(obj + 30, 0x6060);
    const RowResult r = run_obj(OBJ_STATE_CLEAR_BURST_TICK, obj);
    EXPECT_FALSE(r.done());
    EXPECT_TRUE(r.mmio.empty());
    EXPECT_EQ(drawn(), 0u);
    EXPECT_EQ(hm.ram16(obj + 30), 0x6060);
}

// ---- particles ------------------------------------------------------------------------------

struct Params {
    int16_t x, y, z;
    uint16_t radius_mask, angle1_mask, angle2_mask;
    int16_t radius_base;
    uint8_t angle1_base, angle2_base;
};
void put_params(HandMachine& hm, uint32_t at, const Params& p) {
    hm.poke_rom16(at + 0, uint16_t(p.x));
    hm.poke_rom16(at + 2, uint16_t(p.y));
    hm.poke_rom16(at + 4, uint16_t(p.z));
    hm.poke_rom16(at + 6, p.radius_mask);
    hm.poke_rom16(at + 8, p.angle1_mask);
    hm.poke_rom16(at + 10, p.angle2_mask);
    hm.poke_rom16(at + 12, uint16_t(p.radius_base));
    hm.poke_rom_bytes(at + 14, {p.angle1_base, p.angle2_base});
}

TEST_F(ZoneClearObjects, ParticleStartsOnASphereFromTheThreeDraws) {
    rom_sine(hm);
    // The first draw picks angle 2, the second angle 1, the third the radius:
    // with angle masks 0xC0 the angles are quarter turns, so each velocity
    // is the radius, its negation or 0.
    struct Case {
        uint8_t a1, a2;           // quarter-turn angle indexes the seed must give
        int16_t vx, vy, vz;       // in units of the radius
    };
    const Case cases[] = {
        {0x00, 0x40, 0, 0, 1},    // angle 1 = 0: all along z
        {0x40, 0x00, 1, 0, 0},    // angle 1 a quarter: in the plane, angle 2 = 0 along x
        {0x40, 0x40, 0, 1, 0},
        {0x40, 0x80, -1, 0, 0},
        {0xC0, 0x40, 0, -1, 0},
        {0x80, 0xC0, 0, 0, -1},
    };
    for (const Case& k : cases) {
        const uint32_t seed = seed_where(3, [&](const auto& d) {
            return (d[1] & 0xC0) == k.a1 && (d[0] & 0xC0) == k.a2 && (d[2] & 0x3F) != 0;
        });
        const int16_t radius = int16_t((draws(seed, 3)[2] & 0x3F) + 700);
        hm.put32(RAM_RNG_SEED, seed);
        put_params(hm, PARAMS, {-40, 25, 300, 0x3F, 0xC0, 0xC0, 700, 0, 0});
        put_obj(hm, 5, 9, GameObj().handler(OBJ_STATE_CLEAR_PARTICLE).param(PARAMS));
        ASSERT_TRUE(run_obj(OBJ_STATE_CLEAR_PARTICLE, obj).done());
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), step_main(step_main(step_main(seed))));
        EXPECT_EQ(rec().get<int16_t>(88), k.vx * radius) << int(k.a1) << "/" << int(k.a2);
        EXPECT_EQ(rec().get<int16_t>(90), k.vy * radius) << int(k.a1) << "/" << int(k.a2);
        EXPECT_EQ(rec().get<int16_t>(92), k.vz * radius) << int(k.a1) << "/" << int(k.a2);
        EXPECT_EQ(rec().get<int32_t>(76), -40 * 65536);
        EXPECT_EQ(rec().get<int32_t>(80), 25 * 65536);
        EXPECT_EQ(rec().get<int32_t>(84), 300 * 65536);
        EXPECT_EQ(rec().get<uint8_t>(34), (seed & 0x01000000) ? 0xFF : 0x00);
        EXPECT_EQ(rec().handler(), OBJ_STATE_CLEAR_PARTICLE_WAIT);
    }
}

TEST_F(ZoneClearObjects, ParticleAngleBaseWrapsInItsLowByte) {
    // Index-revealing sine: the entry at index i reads as i / 4, and the
    // cosine table (64 entries on) holds 16384 throughout, so only the
    // index of the sine shows. A carry into the high byte would read
    // index 0x200 instead of 0x100.
    rom_words(hm, 0x27E40, 0x300, [](uint32_t i) { return uint16_t(i < 64 ? 0 : 16384); });
    hm.poke_rom16(0x27E40 + 2 * 0x100, 0x2000);
    hm.poke_rom16(0x27E40 + 2 * 0x200, 0x1000);
    put_params(hm, PARAMS, {0, 0, 0, 0, 0x1FF, 0, 1000, 0xFF, 0});
    const uint32_t seed = seed_where(3, [](const auto& d) { return (d[1] & 0x1FF) == 0x101; });
    hm.put32(RAM_RNG_SEED, seed);
    put_obj(hm, 5, 9, GameObj().handler(OBJ_STATE_CLEAR_PARTICLE).param(PARAMS));
    ASSERT_TRUE(run_obj(OBJ_STATE_CLEAR_PARTICLE, obj).done());
    // sin1 = 0x2000 (half): t = 500; angle 2 = 0 (cos 16384, sin 0 at index 0).
    EXPECT_EQ(rec().get<int16_t>(88), 500);
    EXPECT_EQ(rec().get<int16_t>(90), 0);
}

TEST_F(ZoneClearObjects, ParticleWaitsUntilTheClearPhaseLeavesZero) {
    for (uint8_t phase : {0, 1, 2, 0x80}) {
        hm.put8(RAM_CLEAR_PHASE, phase);
        put_obj(hm, 5, 9, GameObj().handler(OBJ_STATE_CLEAR_PARTICLE_WAIT).frame(FRAME_FAR));
        hm.put32(obj + 84, 0x00200000);
        hm.put16(obj + 92, 0x4000);
        const RowResult r = run_obj(OBJ_STATE_CLEAR_PARTICLE_WAIT, obj);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().handler(), phase ? OBJ_STATE_CLEAR_PARTICLE_FLY : OBJ_STATE_CLEAR_PARTICLE_WAIT) << int(phase);
        EXPECT_TRUE(writes_only(r, {{obj, obj + 3}}));
        EXPECT_EQ(drawn(), 0u);
    }
}

class ParticleFlight : public ZoneClearObjects {
protected:
    ParticleFlight() {
        const int16_t bounds[] = {-128, 400, -64, 300};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(ROM_PLAY_AREA + 2 * i, uint16_t(bounds[i]));
        put_grid_frame(hm, FRAME_FAR, 2, 1, 0x0100);
        put_tile_frame(hm, FRAME_NEAR, 0x0200);
        put_anim_list(hm, ROM_CLEAR_ANIM_FAR, {{5, FRAME_FAR}});
        put_anim_list(hm, ROM_CLEAR_ANIM_NEAR, {{5, FRAME_NEAR}});
    }
    void put_particle(int32_t x, int32_t y, int32_t z, uint8_t variant, int16_t vx = 0, int16_t vy = 0,
                      int16_t vz = 0) {
        // The animation fields as the start's field reset leaves them.
        put_obj(hm, 5, 9,
                GameObj().handler(OBJ_STATE_CLEAR_PARTICLE_FLY).player_index(variant).anim_list(0).anim_timer(0));
        hm.put32(obj + 76, uint32_t(x));
        hm.put32(obj + 80, uint32_t(y));
        hm.put32(obj + 84, uint32_t(z));
        hm.put16(obj + 88, uint16_t(vx));
        hm.put16(obj + 90, uint16_t(vy));
        hm.put16(obj + 92, uint16_t(vz));
    }
};

TEST_F(ParticleFlight, ProjectsZoomsCentresAndEndsOffScreenOrTooSmall) {
    struct Case {
        const char* what;
        int32_t x, y, z;  // 16.16 space position
        uint8_t variant;
        bool freed;
        int16_t px, py;   // after centring
        uint8_t zoom;
        uint32_t frame;
    };
    const Case cases[] = {
        // d = 100: x 12800 / 100 = 128, y -7680 / 100 = -76; zoom NOT 255 = 0;
        // far frame 2 x 1 cells centred by -16, -8.
        {"nearest depth", 50 << 16, -30 * 65536, 1 << 16, 0, false, 288 - 16, 40 - 8, 0x00, FRAME_FAR},
        // d = 111: 25500 / 111 = 229, zoom 26; y 9472 / 111 = 85; centring
        // (16 x -230) >> 8 = -15 and (8 x -230) >> 8 = -8, rounded down.
        {"zoom 26", 0, 37 << 16, 22 << 16, 0, false, 160 - 15, 201 - 8, 26, FRAME_FAR},
        // x >> 8 = 0x7FFF00 / 100 overflows: the low word 0xFF00 (-256) is the offset.
        {"overflowing quotient", 0x7FFF0000, 0, 1 << 16, 0, false, -96 - 16, 116 - 8, 0x00, FRAME_FAR},
        {"overflowing negative", int32_t(0x80000000), 0, 1 << 16, 0, false, 160 - 16, 116 - 8, 0x00, FRAME_FAR},
        // 3276700 / 100 = 32767 still fits: x 32927 wraps to a word left of the screen and the
        // particle goes (its x word stays); 3276800 / 100 overflows to the dividend's low word 0.
        {"largest quotient", 3276700 << 8, 0, 1 << 16, 0, true, int16_t(32767 + 160), 0, 0, 0},
        {"smallest overflow", 3276800 << 8, 0, 1 << 16, 0, false, 160 - 16, 116 - 8, 0x00, FRAME_FAR},
        // d = 1062: 25500 / 1062 = 24, zoom 231, the last one drawn; at 0x80
        // and above the near frame is drawn at double the zoom (206).
        {"smallest drawn", 0, 0, 1924 << 16, 0, false, 160 - 2, 116 - 2, 206, FRAME_NEAR},
        {"too small", 0, 0, 1926 << 16, 0, true, 0, 0, 0, 0},
        // The other variant draws the near frame at the zoom as it is.
        {"near variant", 0, 0, 1 << 16, 0xFF, false, 160 - 8, 116 - 8, 0x00, FRAME_NEAR},
        {"depth 0", 0, 0, 0x0000FFFF, 0, true, 0, 0, 0, 0},
        {"behind", 0, 0, int32_t(0xFFFF0000), 0, true, 0, 0, 0, 0},
        // Bounds before centring, ends included: x 400 in, 401 out; y -64 in, -65 out.
        {"x max", 240 * 25600, 0, 1 << 16, 0, false, 400 - 16, 116 - 8, 0x00, FRAME_FAR},
        {"past x max", 241 * 25600, 0, 1 << 16, 0, true, 0, 0, 0, 0},
        {"y min", 0, -180 * 25600, 1 << 16, 0, false, 160 - 16, -64 - 8, 0x00, FRAME_FAR},
        {"past y min", 0, -181 * 25600, 1 << 16, 0, true, 0, 0, 0, 0},
        {"x min", -288 * 25600, 0, 1 << 16, 0, false, -128 - 16, 116 - 8, 0x00, FRAME_FAR},
        {"past x min", -289 * 25600, 0, 1 << 16, 0, true, 0, 0, 0, 0},
        {"y max", 0, 184 * 25600, 1 << 16, 0, false, 160 - 16, 300 - 8, 0x00, FRAME_FAR},
        {"past y max", 0, 185 * 25600, 1 << 16, 0, true, 0, 0, 0, 0},
        // d = 199: 25500 / 199 = 128, zoom 0x7F, the far frame centred by
        // (16 x -129) >> 8 = -9 and (8 x -129) >> 8 = -5; d = 200: zoom 0x80,
        // the near frame at (0x80 x 2) AND 0xFE = 0.
        {"zoom 0x7F", 0, 0, 198 << 16, 0, false, 160 - 9, 116 - 5, 0x7F, FRAME_FAR},
        {"zoom 0x80", 0, 0, 200 << 16, 0, false, 160 - 8, 116 - 8, 0x00, FRAME_NEAR},
    };
    for (const Case& k : cases) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_particle(k.x, k.y, k.z, k.variant);
        const RowResult r = run_obj(OBJ_STATE_CLEAR_PARTICLE_FLY, obj);
        ASSERT_TRUE(r.done()) << k.what;
        EXPECT_EQ(obj_is_free(hm, 5, 9), k.freed) << k.what;
        if (k.freed) {
            EXPECT_EQ(drawn(), 0u) << k.what;
            if (k.px) { EXPECT_EQ(rec().pixel_x(), k.px) << k.what; }
            continue;
        }
        EXPECT_EQ(rec().pixel_x(), k.px) << k.what;
        EXPECT_EQ(rec().pixel_y(), k.py) << k.what;
        EXPECT_EQ(rec().zoom_y(), k.zoom) << k.what;
        EXPECT_EQ(rec().zoom_x(), k.zoom) << k.what;
        EXPECT_EQ(rec().frame(), k.frame) << k.what;
        EXPECT_EQ(drawn(), k.frame == FRAME_FAR ? 2u : 1u) << k.what;
        EXPECT_EQ(rec().handler(), OBJ_STATE_CLEAR_PARTICLE_FLY) << k.what;
    }
}

TEST_F(ParticleFlight, MovesBy64ThVelocityStepsAndStopsWhenTheBurstsEnd) {
    hm.put8(RAM_GAME_FLAGS, uint8_t(~GAME_FLAG_ATTRACT));  // every other bit does not end it
    put_particle(0x00010000, 0x00020000, 0x00030000, 0, 0x100, -0x80, 0x40);
    ASSERT_TRUE(run_obj(OBJ_STATE_CLEAR_PARTICLE_FLY, obj).done());
    EXPECT_FALSE(obj_is_free(hm, 5, 9));
    EXPECT_EQ(rec().get<uint32_t>(76), 0x00014000u);
    EXPECT_EQ(rec().get<uint32_t>(80), 0x0001E000u);
    EXPECT_EQ(rec().get<uint32_t>(84), 0x00031000u);

    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_ATTRACT);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    put_particle(0x00010000, 0x00020000, 0x00030000, 0, 0x100, -0x80, 0x40);
    const RowResult r = run_obj(OBJ_STATE_CLEAR_PARTICLE_FLY, obj);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 9));
    EXPECT_EQ(drawn(), 0u);
    EXPECT_EQ(hm.ram32(obj + 76), 0x00010000u);
}

TEST_F(ParticleFlight, DeclinesWhenItsAnimationListHasNoFrame) {
    put_anim_list(hm, ROM_CLEAR_ANIM_FAR, {{-1, 0}});
    put_particle(0, 0, 1 << 16, 0);
    const RowResult r = run_obj(OBJ_STATE_CLEAR_PARTICLE_FLY, obj);
    EXPECT_FALSE(r.done());
    EXPECT_TRUE(r.mmio.empty());
    EXPECT_EQ(drawn(), 0u);
}

// ---- warp -----------------------------------------------------------------------------------

TEST_F(ZoneClearObjects, WarpQueuesItsPaletteWhileTheQueueHasRoom) {
    for (uint16_t queued : {0, 31, 32}) {
        hm.put16(PAL_QUEUE_COUNT, queued);
        hm.put16(PAL_QUEUE_PENDING, 0);
        put_obj(hm, 5, 9, GameObj().handler(OBJ_STATE_CLEAR_WARP));
        ASSERT_TRUE(run_obj(OBJ_STATE_CLEAR_WARP, obj).done());
        EXPECT_EQ(rec().handler(), OBJ_STATE_CLEAR_WARP_SETUP);
        const auto ups = pal_uploads(hm);
        if (queued < 32) {
            ASSERT_EQ(ups.size(), queued + 1u);
            EXPECT_EQ(ups.back(), (PalUpload{32, 0x16980, 0xA00}));
            EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 2);
        } else {
            EXPECT_EQ(hm.ram16(PAL_QUEUE_COUNT), 32);
            EXPECT_EQ(hm.ram16(PAL_QUEUE_PENDING), 0);
        }
    }
}

class WarpSetup : public ZoneClearObjects {
protected:
    static constexpr uint16_t L = 0x200;
    WarpSetup() {
        // One cell whose tile word names it.
        hm.poke_rom_bytes(WARP_TILES, {1, 1, 0, 0});
        hm.poke_rom32(WARP_TILES + 4, 0x0000ABCD);
        hm.put16(RAM_LINE_OFFSET, L);
    }
    RowResult run(bool flipped) {
        hm.put16(::RAM_FLIP_SCREEN, flipped ? 0x0100 : 0);
        const uint32_t enable = (flipped ? HW_LINE_ZOOM_ENABLE : HW_LINE_ZOOM_ENABLE_UPRIGHT) + L;
        hm.put16(enable - 2, 0x5555);
        hm.put16(enable, 0x1230);
        hm.put16(enable + 2 * 231, 0x5555);
        put_obj(hm, 5, 9, GameObj().handler(OBJ_STATE_CLEAR_WARP_SETUP));
        return run_obj(OBJ_STATE_CLEAR_WARP_SETUP, obj);
    }
};

TEST_F(WarpSetup, DrawsTheSixteenBlocksAndEnablesTheLines) {
    for (bool flipped : {false, true}) {
        const RowResult r = run(flipped);
        ASSERT_TRUE(r.done());
        for (uint32_t o : {0x2000u, 0x2400u, 0x2800u, 0x2C00u})
            for (uint32_t m : {0u, 0x20u, 0x40u, 0x60u})
                EXPECT_EQ(hm.ram32(HW_PF_RAM + o + m), 0x0228ABCDu) << hex(o + m);
        EXPECT_EQ(hm.ram32(0x612004), 0u);
        EXPECT_EQ(hm.ram16(RAM_LINE_BASE), flipped ? 462 : 48);
        const uint32_t enable = (flipped ? HW_LINE_ZOOM_ENABLE : HW_LINE_ZOOM_ENABLE_UPRIGHT) + L;
        EXPECT_EQ(hm.ram16(enable), 0x1234);
        EXPECT_EQ(hm.ram16(enable + 2 * 230), 0x1234);
        EXPECT_EQ(hm.ram16(enable - 2), 0x5555) << flipped;
        EXPECT_EQ(hm.ram16(enable + 2 * 231), 0x5555) << flipped;
        EXPECT_EQ(rec().get<uint32_t>(20), 0xFFFE0000u);
        EXPECT_EQ(rec().get<uint32_t>(24), 0x00040000u);
        EXPECT_EQ(rec().handler(), OBJ_STATE_CLEAR_WARP_SWEEP);
        EXPECT_TRUE(writes_only(r, {{HW_PF3, 0x612FFF}, {HW_LINE_ZOOM_ENABLE, 0x62BFFF}, {RAM_LINE_BASE, RAM_LINE_BASE + 1},
                                    {obj, obj + OBJ_SIZE - 1}}));
    }
}

TEST_F(WarpSetup, ZoomAndRowTablesMirrorAboutTheMiddle) {
    ASSERT_TRUE(run(false).done());
    // i = 0: q = 0x10000 / 0x1000 = 16, zoom 240; k = 0x100000, r = -704 + 0x400.
    // i = 64: n >> 16 = 1959, q = 33, zoom 223; k = 508400, r = -1452 + 0x400.
    // i = 115: q = 256, zoom 0; k = 0x10000, r = -11264 + 0x400.
    struct Case {
        uint32_t i;
        uint16_t zoom, row;
    };
    const Case cases[] = {{0, 0xF080, 0x0140 ^ 0x3F}, {64, 0xDF80, 0xFE54 ^ 0x3F}, {115, 0x0080, 0xD800 ^ 0x3F}};
    for (const Case& k : cases) {
        EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF3 + L + 2 * k.i), k.zoom) << k.i;
        EXPECT_EQ(hm.ram16(0x6285CE + L - 2 * k.i), k.zoom) << k.i;
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + L + 2 * k.i), k.row) << k.i;
        EXPECT_EQ(hm.ram16(0x62A5CE + L - 2 * k.i), k.row) << k.i;
    }
    // The line offset is a signed word: -16 moves the tables 16 bytes down.
    hm.put16(RAM_LINE_OFFSET, uint16_t(-16));
    ASSERT_TRUE(run(false).done());
    EXPECT_EQ(hm.ram16(HW_LINE_ZOOM_PF3 - 16), 0xF080);
    EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 - 16 + 2 * 115), 0xD800 ^ 0x3F);
}

TEST_F(WarpSetup, RowOffsetsRunOutFromTheMiddleOppositeWaysWhenFlipped) {
    // Line j below the middle and its mirror above: the accumulator is 0,
    // then -0x20000 (flipped +0x20000) for the second pair.
    struct Case {
        bool flipped;
        uint16_t down0, up0, down1, up1;
    };
    const Case cases[] = {
        {false, 115, (0 - 115) & 0x1FF, (0xFFFE + 114) & 0x1FF, (0xFFFE - 114) & 0x1FF},
        {true, (0 - 115) & 0x1FF, 115, (2 - 114) & 0x1FF, 2 + 114},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(run(k.flipped).done());
        EXPECT_EQ(hm.ram16(OFFSETS + L), k.down0) << k.flipped;
        EXPECT_EQ(hm.ram16(OFFSETS - 2 + L), k.up0) << k.flipped;
        EXPECT_EQ(hm.ram16(OFFSETS + 2 + L), k.down1) << k.flipped;
        EXPECT_EQ(hm.ram16(OFFSETS - 4 + L), k.up1) << k.flipped;
    }
}

TEST_F(ZoneClearObjects, WarpSweepsTheRowWordsWithoutTheLineOffsetUntilThePhasePassesOne) {
    struct Case {
        uint8_t phase;
        uint16_t flip;  // the flip byte is the word's high byte
        bool freed;
        int16_t g;
    };
    // Sweep long 0xFFFE0000 >> 10 = -128; negated on a flipped screen.
    const Case cases[] = {{0, 0, false, -128}, {1, 0x0100, false, 128}, {2, 0, true, 0}, {0xFF, 0, false, -128},
                          {0, 0x0001, false, -128}};
    for (const Case& k : cases) {
        hm.put8(RAM_CLEAR_PHASE, k.phase);
        hm.put16(::RAM_FLIP_SCREEN, k.flip);
        hm.put16(RAM_LINE_OFFSET, 0x200);
        hm.put32(RAM_PF3_SCROLL_Y, 0x00123456);
        for (uint32_t i = 0; i < 232; i++) hm.put16(HW_LINE_ROWSCROLL_PF3 + 2 * i, uint16_t((0x100 + i) ^ 0x3F));
        put_obj(hm, 5, 9, GameObj().handler(OBJ_STATE_CLEAR_WARP_SWEEP).x(int32_t(0xFFFE0000)).y(0x00040000));
        const RowResult r = run_obj(OBJ_STATE_CLEAR_WARP_SWEEP, obj);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 5, 9), k.freed) << int(k.phase);
        if (k.freed) {
            EXPECT_TRUE(writes_only(r, {{OBJ_FREE_BITS, OBJ_RUN_BITS - 1}, {obj, obj + OBJ_SIZE - 1}}));
            continue;
        }
        EXPECT_EQ(hm.ram32(RAM_PF3_SCROLL_Y), 0x00163456u);
        EXPECT_EQ(hm.ram32(RAM_PF3_POS_Y), 0x00163456u);
        for (uint32_t i : {0u, 57u, 115u}) {
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 2 * i), uint16_t((0x100 + i + k.g) ^ 0x3F)) << i;
            EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 232 + 2 * i), uint16_t((0x100 + 116 + i - k.g) ^ 0x3F)) << i;
        }
        EXPECT_EQ(hm.ram16(HW_LINE_ROWSCROLL_PF3 + 0x200), 0);
        EXPECT_EQ(rec().get<uint32_t>(20), 0xFFFE0600u);
        EXPECT_EQ(rec().get<uint32_t>(24), 0x0003F900u);
    }
}

}  // namespace
