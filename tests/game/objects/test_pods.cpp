// Homing pods through their rows: inactive pods, the heading's slow close,
// draws on alternate frames by player index, and the ray's life.
#include "game/objects/obj_0CABAC.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/objects/objects_ram.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t INPUT = 0x40A000;
constexpr uint32_t FRAMES = 0x1D6000;  // pod frame d at +8d, ray frame d at +0x100 + 8d

class Pods : public EffectTest {
protected:
    const uint32_t pod = obj_addr(7, 3);

    Pods() {
        rom_geometry(hm);
        for (uint32_t d = 0; d < 32; d++) {
            put_tile_frame(hm, FRAMES + 8 * d, uint16_t(0x0D00 + d));
            put_tile_frame(hm, FRAMES + 0x100 + 8 * d, uint16_t(0x0E00 + d));
            hm.poke_rom32(ROM_POD_FRAMES + 4 * d, FRAMES + 8 * d);
            hm.poke_rom32(ROM_POD_RAY_FRAMES + 4 * d, FRAMES + 0x100 + 8 * d);
        }
        rom_words(hm, ROM_POD_RAY_RECT, 4, [](uint32_t i) { return uint16_t(std::array<int16_t, 4>{-8, 130, -8, 220}[i]); });
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_SHOTS, {});
        ship(0, 12, 0);
        hold_fire(false);
    }
    void ship(uint16_t index, int16_t shot_level, uint8_t flags, int16_t lives = 2) {
        PlayerRec p;
        p.x(100 << 16).y(80 << 16).lives(lives).player_flags(flags).script(INPUT);
        p.put<uint16_t>(34, index);
        p.put<int16_t>(84, shot_level);
        put_player(hm, index, p);
        ship_rec = PLAYER_RECS[index];
    }
    void hold_fire(bool held) { hm.put8(INPUT, held ? 0xEF : 0xFF); }
    void place_pod(uint16_t heading, uint8_t ray_out = 0) {
        put_obj(hm, 7, 3, GameObj().handler(OBJ_STATE_POD_TICK).parent(ship_rec).param(0x0000FFF4).angle(heading)
                              .hp(0x10000).flip(0x33).colour(0x44));
        hm.put8(pod + 6, ray_out);
    }
    uint32_t ship_rec = PLAYER_RECS[0];
    GameObj rec() const { return GameObj::at(hm, pod); }
};

TEST_F(Pods, StartSetsUpTheShotFields) {
    put_obj(hm, 7, 3, GameObj().handler(OBJ_STATE_POD).zoom_y(3).coll_flags(9).angle(77).timer(0xFFFF));
    ASSERT_TRUE(run_obj(OBJ_STATE_POD, pod).done());
    const GameObj o = rec();
    EXPECT_EQ(o.zoom_y(), 0);
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(o.box_left(), 2);
    EXPECT_EQ(o.box_right(), 13);
    EXPECT_EQ(o.box_top(), 2);
    EXPECT_EQ(o.box_bottom(), 13);
    EXPECT_EQ(o.player_index(), 1);
    EXPECT_EQ(o.angle(), 0);
    EXPECT_EQ(o.attack(), 0x8000);
    EXPECT_EQ(o.hp(), 0x10000);
    EXPECT_EQ(hm.ram8(pod + 6), 0);
    EXPECT_EQ(o.handler(), OBJ_STATE_POD_TICK);
}

TEST_F(Pods, InactiveShipsLeaveThePodInert) {
    struct Case {
        int16_t lives, level;
        uint8_t flags;
    };
    const Case cases[] = {{-1, 12, 0}, {2, 12, 1}, {2, 11, 0}, {2, -1, 0}};  // the level is signed
    for (const Case& k : cases) {
        ship(0, k.level, k.flags, k.lives);
        hold_fire(true);
        place_pod(0x1234);
        const RowResult r = run_obj(OBJ_STATE_POD_TICK, pod);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(rec().get<uint16_t>(28), 0);
        EXPECT_EQ(rec().angle(), 0x1234);
        EXPECT_TRUE(writes_only(r, {{pod + 28, pod + 29}}));
    }
    // The last life (0) still counts: the pod turns.
    ship(0, 12, 0, 0);
    place_pod(0x1234);
    ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
    EXPECT_EQ(rec().angle(), 0x1234 - 146);  // a 32nd of -0x1234, rounded down
}

TEST_F(Pods, HeadingClosesAThirtySecondAndStopsShortFromBelow) {
    struct Case {
        uint16_t from, to;
    };
    // Without fire the aim is heading 0.
    const Case cases[] = {{0x0400, 0x03E0}, {0x0010, 0x000F}, {0x0001, 0x0000}, {0xFFF0, 0xFFF0},
                          {0xFFE0, 0xFFE1}, {0x8000, 0x7C00}, {0xC000, 0xC200}};
    for (const Case& k : cases) {
        place_pod(k.from);
        ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
        EXPECT_EQ(rec().angle(), k.to) << hex(k.from);
        // The frame of the new heading's 32nd, its index an unsigned word.
        EXPECT_EQ(rec().frame(), FRAMES + 8 * (uint16_t(k.to + 1024) >> 11)) << hex(k.from);
    }
}

TEST_F(Pods, PodsDrawOnAlternateFramesByPlayerIndexWithTheShake) {
    hm.put32(RAM_SHAKE, 0x00030000);
    hm.put32(RAM_SHAKE_Y, 0xFFFE0000);
    for (uint16_t index = 0; index < 2; index++)
        for (uint16_t frame = 10; frame < 12; frame++) {
            ship(index, 12, 0);
            place_pod(0x4000);  // closes to 0x3E00: direction 8
            hm.put16(RAM_GAME_FRAME, frame);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
            const bool drawn = (index + frame) % 2 == 0;
            EXPECT_EQ(tiles_from(SPRITE_FIRST), drawn ? std::vector<uint16_t>{0x0D00 + 8} : std::vector<uint16_t>{});
            if (drawn) {
                EXPECT_EQ(hm.ram16(SPRITE_FIRST + 4), 103);
                EXPECT_EQ(hm.ram16(SPRITE_FIRST + 6), 80 - 12 - 2);
            }
            EXPECT_EQ(rec().pixel_x(), 100);  // put back after the draw
            EXPECT_EQ(rec().pixel_y(), 68);
        }
}

TEST_F(Pods, RayFliesFromThePodWhileFireIsHeldAndRestartsOffTheRectangle) {
    hold_fire(true);
    hm.put16(RAM_GAME_FRAME, 1);  // pod not drawn: only the ray shows
    place_pod(0);
    struct Frame {
        int16_t x;
        int16_t speed_after;
        bool out;
    };
    // Placed at the pod each frame, then moved by speed: 24, 88, 152.
    const Frame frames[] = {{106, 88, true}, {122, 152, true}, {138, 152, false}};
    for (const Frame& f : frames) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_SHOTS, {});
        ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
        EXPECT_EQ(rec().pixel_x(), f.x);
        EXPECT_EQ(rec().speed(), f.speed_after);
        EXPECT_EQ(hm.ram8(pod + 6), 0xFF * f.out);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), f.out ? std::vector<uint16_t>{0x0E00} : std::vector<uint16_t>{});
        EXPECT_EQ(coll_list(hm, COLL_SHOTS), f.out ? std::vector<uint32_t>{pod} : std::vector<uint32_t>{});
        EXPECT_EQ(rec().hp(), 0x10000);
    }

    // The rectangle -8..130 x -8..220 holds its edges: the first step puts
    // the ray 6 right of the ship and 12 above it.
    const struct {
        int16_t ship_x, ship_y;
        bool out;
    } edges[] = {{124, 80, true}, {125, 80, false}, {-14, 80, true}, {-15, 80, false},
                 {100, 4, true},  {100, 3, false},  {100, 232, true}, {100, 233, false}};
    for (const auto& e : edges) {
        SCOPED_TRACE(std::to_string(e.ship_x) + "," + std::to_string(e.ship_y));
        hm.put16(ship_rec + 20, uint16_t(e.ship_x));
        hm.put16(ship_rec + 24, uint16_t(e.ship_y));
        place_pod(0);
        put_coll_list(hm, COLL_SHOTS, {});
        ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
        EXPECT_EQ(rec().pixel_x(), e.ship_x + 6);
        EXPECT_EQ(rec().pixel_y(), e.ship_y - 12);
        EXPECT_EQ(hm.ram8(pod + 6), 0xFF * e.out);
        EXPECT_EQ(coll_list(hm, COLL_SHOTS), e.out ? std::vector<uint32_t>{pod} : std::vector<uint32_t>{});
    }
    hm.put16(ship_rec + 20, 100);
    hm.put16(ship_rec + 24, 80);

    // A ray destroyed by a hit starts again from the pod; released fire sends none.
    place_pod(0, 0xFF);
    hm.put32(pod + 36, 0);
    const uint16_t zoom = hm.ram16(pod + 30);
    ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
    EXPECT_EQ(hm.ram8(pod + 6), 0);
    EXPECT_EQ(rec().hp(), 0x10000);
    EXPECT_EQ(hm.ram16(pod + 28), 0) << "the flip word cleared as every frame";
    EXPECT_EQ(hm.ram16(pod + 30), zoom);
    hold_fire(false);
    ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
    EXPECT_EQ(hm.ram8(pod + 6), 0);
    EXPECT_EQ(rec().pixel_x(), 100);

    // Bit 2 of the player flags byte 0x409D36, and not of its neighbours, keeps the ray in.
    hold_fire(true);
    for (const bool blocked : {true, false}) {
        hm.put_bytes(0x409D35, blocked ? std::vector<uint8_t>{0, 0x04, 0} : std::vector<uint8_t>{0x04, 0, 0x04});
        place_pod(0);
        put_coll_list(hm, COLL_SHOTS, {});
        ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
        EXPECT_EQ(hm.ram8(pod + 6), blocked ? 0 : 0xFF) << blocked;
    }
    hm.put_bytes(0x409D35, {0, 0, 0});

    // The ray flies along its heading's high byte: 0x2000 closes to 0x1F00.
    place_pod(0x2000);
    const uint32_t fx = uint32_t(rec().x()) & 0xFFFF, fy = uint32_t(rec().y()) & 0xFFFF;
    put_coll_list(hm, COLL_SHOTS, {});
    ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
    EXPECT_EQ(rec().angle(), 0x1F00);
    EXPECT_EQ(rec().x(), int32_t((100u << 16 | fx) + uint32_t(24 * sin_entry(0x1F + 64))));
    EXPECT_EQ(rec().y(), int32_t((68u << 16 | fy) + uint32_t(24 * sin_entry(0x1F))));

    // Terrain at the ray's centre (x + 8, y + 8) sends it back; the next cell
    // right or down does not. The ship at (105, 83) puts the ray at (111, 71),
    // its centre on the last pixel of cell (14, 9).
    hold_fire(true);
    hm.put32(PLAYER_RECS[0] + 20, 105 << 16);
    hm.put32(PLAYER_RECS[0] + 24, 83 << 16);
    struct Terrain {
        uint32_t cell_x, cell_y;
        bool ends;
    };
    for (const Terrain& t : {Terrain{14, 9, true}, Terrain{15, 9, false}, Terrain{14, 10, false}}) {
        for (uint32_t row : {9u, 10u}) hm.put8(COLL_TERRAIN_BITS + 80 * row + 1, 0);
        const uint32_t index = 640 * t.cell_y + t.cell_x;
        hm.put8(COLL_TERRAIN_BITS + index / 8, uint8_t(0x80 >> (index % 8)));
        place_pod(0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_SHOTS, {});
        ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
        EXPECT_EQ(rec().pixel_x(), 111);
        EXPECT_EQ(rec().pixel_y(), 71);
        EXPECT_EQ(hm.ram8(pod + 6), t.ends ? 0 : 0xFF) << t.cell_x << "," << t.cell_y;
        EXPECT_EQ(coll_list(hm, COLL_SHOTS), t.ends ? std::vector<uint32_t>{} : std::vector<uint32_t>{pod});
    }
}

TEST_F(Pods, TargetChoiceAndARunawayListDeclines) {
    // A bit-2 target is taken at once; without one the last eligible entry.
    const uint32_t below =
        put_obj(hm, 4, 0, GameObj().pixel_x(100).pixel_y(150).box_left(4).box_right(12).box_top(0).box_bottom(0).coll_flags(0));
    const uint32_t right =
        put_obj(hm, 4, 1, GameObj().pixel_x(200).pixel_y(68).box_top(4).box_bottom(12).box_left(0).box_right(0).coll_flags(0));
    const uint32_t never = put_obj(hm, 4, 2, GameObj().pixel_x(0).pixel_y(0).coll_flags(COLL_HOMING_NEVER));
    hold_fire(true);
    hm.put8(RAM_PLAYER_FLAGS, 0x04);  // no rays: only the aim is seen
    hm.put8(right + 52, COLL_HOMING_PREFERRED);
    put_coll_list(hm, COLL_TARGETS, {below, right, never});
    // Aimed from where the object was left: the pod's place last frame.
    const auto aim_from_pod = [&] {
        place_pod(0x2000);
        hm.put16(pod + 20, 100);
        hm.put16(pod + 24, 68);
    };
    aim_from_pod();
    ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
    EXPECT_EQ(rec().angle(), 0x2000 - 0x100);  // toward heading 0 (straight right), from 0x2000

    hm.put8(right + 52, 0);
    put_coll_list(hm, COLL_TARGETS, {right, below, never});
    aim_from_pod();
    ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
    EXPECT_EQ(rec().angle(), 0x2000 + 0x100);  // toward 0x4000 (straight down)

    // A target one pixel right of and below the pod's centre (its x and y + 8) lies on the diagonal,
    // which the heading already holds; one pixel off on either axis turns it.
    const uint32_t close = put_obj(hm, 4, 3, GameObj().pixel_x(109).pixel_y(77).box_left(0).box_right(0).box_top(0).box_bottom(0).coll_flags(0));
    put_coll_list(hm, COLL_TARGETS, {close});
    aim_from_pod();
    ASSERT_TRUE(run_obj(OBJ_STATE_POD_TICK, pod).done());
    EXPECT_EQ(rec().angle(), 0x2000);

    hm.put32(COLL_TARGETS.end_ptr, COLL_TARGETS.start + 4 * 151);
    place_pod(0x2000);
    EXPECT_TRUE(declined_clean(run_obj(OBJ_STATE_POD_TICK, pod)));
}

}  // namespace
