// The debris the boss 0x12CB72 throws out of the depth, through its
// register-form rows: the projection with its zoom and centring (a quotient
// that does not fit keeps the dividend's low word, the depth is an unsigned
// word), the hover window in which it hurts, the throw with its shared
// divisor built in D1, the flight with its last dangerous depths, and the
// ends by the shutdown bit, the vortex and the screen plane.
#include <string>
#include <vector>

#include "game/core/collision.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t HOVERING = 0x130A72, FLYING = 0x130B16, FLIGHT_FRAME = 0x029820;
constexpr uint32_t HOVER_LIST = 0x1A8000, TILE_FRAME = 0x1A8100, GRID_FRAME = 0x1A8200;
constexpr uint16_t TILE = 0x720, GRID_TILE = 0x730, FLIGHT_TILE = 0x740;
constexpr uint32_t X3 = 86, Y3 = 90, Z3 = 94;

class B12CB72Debris : public B12CB72Test {
protected:
    static constexpr uint32_t D = obj_addr(5, 0);

    B12CB72Debris() {
        put_tile_frame(hm, TILE_FRAME, TILE);
        put_grid_frame(hm, GRID_FRAME, 2, 3, GRID_TILE);
        put_tile_frame(hm, FLIGHT_FRAME, FLIGHT_TILE);
        put_anim_list(hm, HOVER_LIST, {{50, TILE_FRAME}, {-1, 0}});
        block().target_player(PLAYER_RECS[1]).write(hm);
    }
    void debris(uint32_t state, int32_t x3, int32_t y3, uint32_t z3, uint16_t cursor = 0) const {
        put_obj(hm, 5, 0, GameObj{}.handler(state).parent(START).frame(TILE_FRAME).flip(0).colour(12).anim_list(0).timer(0).anim_timer(0));
        hm.put16(D + 58, cursor);
        hm.put32(D + 82, HOVER_LIST);
        hm.put32(D + X3, uint32_t(x3));
        hm.put32(D + Y3, uint32_t(y3));
        hm.put32(D + Z3, z3);
    }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    static Leaves tile_draw(int x, uint16_t attr = 0x000C) {
        return {.d0 = uint32_t(x & 0xFFF) << 16 | attr, .d1 = entry_regs().d[1] & 0xFFFF0000,
                .a1 = SPRITE_FIRST + 16};
    }
};

// x = (X >> 8) / h + 160, y = (Y >> 8) / h + 116 with h = Z / 2 + 100 of the
// unsigned depth word; both zooms 255 - 25500 / h; a one-tile frame is then
// moved up and left by (256 - zoom) / 32.
TEST_F(B12CB72Debris, TheProjectionPlacesZoomsAndCentresTheSprite) {
    struct Case {
        const char* what;
        int32_t x3, y3;
        uint32_t z3;
        int x, y;
        uint8_t zoom;
    } cases[] = {
        {"plain, truncating toward 0", fix(50), -fix(20), uint32_t(fix(200)), 220, 87, 128},
        {"quotients too large keep the low words", 0x7FFFFF00, int32_t(0x80000100), 0, 151, 109, 0},
        {"the depth word is unsigned", fix(1000), 0, 0xFFFF0000, 166, 115, 255},
        {"an odd depth halves down", fix(-3), fix(7), uint32_t(fix(1)), 145, 125, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        new_frame();
        debris(HOVERING, k.x3, k.y3, k.z3);
        ASSERT_TRUE(run(HOVERING, D, tile_draw(k.x)).done());
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].tile, TILE);
        EXPECT_EQ(int16_t(obj(D).pixel_x()), k.x);
        EXPECT_EQ(int16_t(obj(D).pixel_y()), k.y);
        EXPECT_EQ(d[0].zoom, uint16_t(k.zoom << 8 | k.zoom));
        EXPECT_EQ(obj(D).timer(), 0) << "the list's frame count is +62, not +6";
        EXPECT_EQ(obj(D).anim_timer(), 1);
    }
}

// A grid frame is centred by its height and width.
TEST_F(B12CB72Debris, AGridFrameIsCentredByItsOwnSize) {
    put_anim_list(hm, HOVER_LIST, {{50, GRID_FRAME}, {-1, 0}});
    debris(HOVERING, fix(50), -fix(20), uint32_t(fix(200)));
    native_regs_t want{};
    const RowResult r = run_reg_row(HOVERING, D, entry_regs(), &want);
    ASSERT_TRUE(r.done());
    grid_draw_regs(hm, &want, 2);
    EXPECT_TRUE(same_regs(r.regs, want));
    EXPECT_EQ(obj(D).pixel_x(), 224 - 12);
    EXPECT_EQ(obj(D).pixel_y(), 91 - 8);
}

// Dangerous while h lies in the window of ROM 0x12EDA4 (150..1800 here): it
// joins the hazards, or the vortex takes it when its x is on screen.
TEST_F(B12CB72Debris, TheHoverHurtsInsideTheDepthWindowOnly) {
    struct Case {
        uint16_t z;  // h = z / 2 + 100
        bool vortex, hazard, taken;
    } cases[] = {{98, false, false, false},  {100, false, true, false}, {3400, false, true, false},
                 {3402, false, false, false}, {100, true, false, true},  {98, true, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.z) + (k.vortex ? " vortex" : ""));
        new_frame();
        hm.put8(RAM_BOMB_STATE, k.vortex ? VORTEX_OPEN : 0);
        debris(HOVERING, 0, 0, uint32_t(k.z) << 16);
        ASSERT_TRUE(step(D).done());
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.hazard ? std::vector<uint32_t>{D} : std::vector<uint32_t>{});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        EXPECT_EQ(obj(D).handler(), k.taken ? COLL_STATE_VORTEX : HOVERING);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u) << "drawn by the state or once by the vortex";
    }
}

// The throw: E = L x 32, L's low word Z + 100 and its high word D1's as the
// routine gets it; each velocity is the aim's offset from the world point
// (scaled by 2/5) over E, and the divisions are skipped when E is 0.
TEST_F(B12CB72Debris, TheThrowAimsAtTheTargetOverTheSharedDivisor) {
    put_player(hm, 1, PlayerRec{}.lives(2).x(fix(300) + 0x1234).y(fix(150) + 0x8000));
    struct Case {
        const char* what;
        uint32_t d1;
        uint32_t z3;
    } cases[] = {
        {"D1's high word clear", 0x00001111, uint32_t(fix(300)) + 0x4321},
        {"D1's high word taken along", 0x1234FFFF, uint32_t(fix(300))},
        {"E of 0: the dividends stay", 0xF8005555, 0xFF9C1234},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const uint32_t seed = 0x2468ACE1;
        hm.put32(RAM_RNG_SEED, seed);
        debris(HOVERING, fix(-40) + 0x777, fix(25), k.z3, 6);
        native_regs_t in = entry_regs();
        in.d[1] = k.d1;
        native_regs_t want{};
        const RowResult r = run_reg_row(HOVERING, D, in, &want);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(same_regs(r.regs, want));
        EXPECT_TRUE(drawn_sprites(hm).empty());

        const uint32_t s1 = step_main(seed), s2 = step_main(s1);
        const int32_t r1 = int16_t(s1 >> 16), r2 = int16_t(s2 >> 16);
        const int32_t e = int32_t(((k.d1 & 0xFFFF0000) | uint16_t((k.z3 >> 16) + 100)) << 5);
        const auto over_e = [&](int32_t v) { return e ? v / e : v; };
        const int32_t vx = over_e((fix(300) + 0x1234 + r1 * 64 - 0x880000) * 2 / 5 - (fix(-40) + 0x777));
        const int32_t vy = over_e((fix(150) + 0x8000 + r2 * 64 - 0x640000) * 2 / 5 - fix(25));
        const int32_t vz = over_e(-int32_t(k.z3));
        EXPECT_EQ(hm.ram16(D + 68), uint16_t(vx));
        EXPECT_EQ(hm.ram16(D + 70), uint16_t(vy));
        EXPECT_EQ(hm.ram16(D + 72), uint16_t(vz));
        EXPECT_EQ(hm.ram32(RAM_RNG_SEED), s2);
        EXPECT_EQ(obj(D).frame(), FLIGHT_FRAME);
        EXPECT_EQ(obj(D).colour(), 0);
        EXPECT_EQ(obj(D).handler(), FLYING);
    }

    // Only a negative count throws: a hold of count 0 keeps it hovering and drawn.
    put_anim_list(hm, HOVER_LIST, {{50, TILE_FRAME}, {0, TILE_FRAME}, {-1, 0}});
    new_frame();
    debris(HOVERING, fix(-40), fix(25), uint32_t(fix(300)), 6);
    ASSERT_TRUE(step(D).done());
    EXPECT_EQ(obj(D).handler(), HOVERING);
    EXPECT_EQ(drawn_sprites(hm).size(), 1u);
}

// The flight hurts at h 104 or less (depths 0..9), is drawn at the depth
// before its move, and is freed once the move takes the depth below 0.
TEST_F(B12CB72Debris, TheFlightHurtsAtTheLastDepthsAndEndsBehindThePlane) {
    struct Case {
        uint32_t z3;
        bool hazard, freed;
    } cases[] = {{uint32_t(fix(10)) + 0xFFFF, false, false}, {uint32_t(fix(9)) + 0xFFFF, true, false},
                 {uint32_t(fix(1)) + 0x1234, true, false}, {0x0000FFFF, true, true}, {0x00001000, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.z3));
        new_frame();
        debris(FLYING, fix(20), -fix(10), k.z3);
        hm.put16(D + 68, 0x0300);
        hm.put16(D + 70, 0xFF00);
        hm.put16(D + 72, 0xFF00);
        const int h = int(k.z3 >> 17) + 100;
        const int x = 160 + (fix(20) >> 8) / h + ((255 - 25500 / h - 256) >> 5);
        ASSERT_TRUE(run(FLYING, D, tile_draw(x)).done());
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.hazard ? std::vector<uint32_t>{D} : std::vector<uint32_t>{});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        ASSERT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(int16_t(obj(D).pixel_x()), x) << "drawn at the depth before the move";
        EXPECT_EQ(int32_t(hm.ram32(D + X3)) - fix(20), 0x30000) << "vx x 256";
        EXPECT_EQ(int32_t(hm.ram32(D + Y3)), -fix(10) - 0x10000);
        EXPECT_EQ(int32_t(hm.ram32(D + Z3)), int32_t(k.z3) - 0x10000);
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.freed);
    }
}

// A frame the sprite list cannot take (a grid of no rows) declines the frame
// in either state.
TEST_F(B12CB72Debris, AFrameThatCannotBeDrawnDeclinesTheHoverAndTheFlight) {
    put_grid_frame(hm, TILE_FRAME, 0, 2, TILE);
    new_frame();
    debris(HOVERING, fix(20), -fix(10), uint32_t(fix(200)));
    EXPECT_TRUE(declined_clean(step(D)));
    put_grid_frame(hm, FLIGHT_FRAME, 0, 2, FLIGHT_TILE);
    debris(FLYING, fix(20), -fix(10), uint32_t(fix(100)));
    hm.put32(D + 16, FLIGHT_FRAME);
    EXPECT_TRUE(declined_clean(step(D)));
    // So does the flight frame in which the vortex draws it.
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    debris(FLYING, fix(20), 0, uint32_t(fix(4)));
    hm.put16(D + 68, 0x0300);
    hm.put32(D + 16, FLIGHT_FRAME);
    EXPECT_TRUE(declined_clean(step(D)));
}

// Bit 4 of ram_game_flags frees it in either state; the vortex takes it in
// flight without a move or a hazard entry.
TEST_F(B12CB72Debris, TheShutdownFreesItAndTheVortexTakesItOver) {
    for (uint32_t state : {HOVERING, FLYING}) {
        SCOPED_TRACE(hex(state));
        new_frame();
        hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
        debris(state, 0, 0, uint32_t(fix(200)));
        const RowResult r = run(state, D);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 5, 0));
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    new_frame();
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    debris(FLYING, fix(20), 0, uint32_t(fix(4)));
    hm.put16(D + 68, 0x0300);
    ASSERT_TRUE(step(D).done());
    EXPECT_EQ(obj(D).handler(), COLL_STATE_VORTEX);
    EXPECT_EQ(hm.ram32(D + X3), uint32_t(fix(20)));
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    EXPECT_EQ(drawn_sprites(hm).size(), 1u) << "once, by the vortex";
}

}  // namespace
