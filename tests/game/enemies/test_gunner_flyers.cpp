// The hopping gunner and the two steering flyers, each state called through
// its row on fabricated muzzle, window and animation data, a terrain bitmap
// and geometric sine and angle tables.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_init.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/obj_0D6BD8.h"
#include "game/enemies/stage_enemies_1/obj_0D7306.h"
#include "game/enemies/stage_enemies_1/obj_0D76F4.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_ram.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"
#include "tests/game/objects/effect_fixture.h"
#include "tests/support/game_kit.h"
#include "tests/support/game_records.h"
#include "tests/support/rng_kit.h"
#include "tests/support/rom_tables.h"

namespace {

using namespace tq_test;

constexpr uint32_t GUNNER_END = 0x0D70A0;
constexpr uint32_t FLYER_END = 0x0D7570;
constexpr uint32_t ME = obj_addr(5, 1);
constexpr uint32_t TILE = 0x0E0000;

int32_t fix(int32_t pixels) { return int32_t(uint32_t(pixels) << 16); }
// Muzzle i: x offset 10 + i, y offset -(5 + i), angle word 0x1000 i + 0x0123.
uint32_t muzzle(int i) {
    return uint32_t(uint8_t(10 + i)) << 24 | uint32_t(uint8_t(-(5 + i))) << 16 | uint16_t(0x1000 * i + 0x0123);
}

class GunnerFlyers : public GameTest {
protected:
    GunnerFlyers() {
        pool_all_free(hm);
        rom_geometry(hm);
        clear_terrain(hm);
        put_tile_frame(hm, TILE, 0x0321);
        for (uint32_t f : {0x0651B0u, 0x065204u, 0x06423Cu}) put_tile_frame(hm, f, uint16_t(f >> 4));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        put_sound_commands(hm, {12, SOUND_BEAM, 12 + 83, SOUND_BEAM + SOUND_ALT_SHIFT});
        for (int i = 0; i < 7; i++) hm.poke_rom32(HOP_GUNNER_ROM_MUZZLES + 4 * uint32_t(i), muzzle(i));
        // The firing state's own window and the shared screen window of box centres.
        for (auto [at, v] : {std::pair{0x0D71DCu, -50}, {0x0D71DEu, 400}, {0x0D71E0u, -50}, {0x0D71E2u, 300},
                             {0x0CC288u, 0}, {0x0CC28Au, 300}, {0x0CC28Cu, 0}, {0x0CC28Eu, 220},
                             {0x0CC242u, -30}, {0x0CC244u, 30}, {0x0CC246u, -30}, {0x0CC248u, 30}})
            hm.poke_rom16(at, uint16_t(int16_t(v)));
        put_player(hm, 0,
                   PlayerRec{}.lives(2).pixel_x(40).pixel_y(60).box_left(0).box_top(0).box_right(8).box_bottom(8).score(0));
        hm.put32(RAM_PLAYERS_IN_PLAY, PLAYER_RECS[0]);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 1);
        hm.put32(RAM_RNG_SEED, 0x13572468);
    }
    void place(uint32_t state, int16_t x, int16_t y, GameObj o = GameObj{}) {
        put_obj(hm, 5, 1,
                o.handler(state).x(fix(x)).y(fix(y)).frame(TILE).hp(fix(1)).box_left(0).box_top(0).box_right(40)
                    .box_bottom(40));
        set<uint16_t>(76, 300);
        set<uint8_t>(101, 12);
    }
    template <class T> void set(uint32_t off, T v) {
        GameObj o = GameObj::at(hm, ME);
        o.put<T>(off, v);
        o.write(hm, ME);
    }
    template <class T> T get(uint32_t off) const { return me().get<T>(off); }
    GameObj me() const { return GameObj::at(hm, ME); }
    GameObj obj(uint32_t a) const { return GameObj::at(hm, a); }
    void move_player(int16_t x, int16_t y) {
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).pixel_x(x).pixel_y(y));
    }
    RowResult tick(uint32_t state) { return call_obj_row(state, ME); }
    // The shots spawned in groups 9-10, by slot.
    std::vector<uint32_t> shot_params(uint32_t handler) const {
        std::vector<uint32_t> out;
        for (uint32_t g : {9u, 10u})
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s) && obj(obj_addr(g, s)).handler() == handler)
                    out.push_back(obj(obj_addr(g, s)).param());
        return out;
    }
    void expect_jump(bool strong) {
        const int16_t speed = strong ? 36 : 32;
        const uint32_t a = strong ? 0xA8 : 0xB0;
        EXPECT_EQ(me().handler(), HOP_GUNNER_AIRBORNE);
        EXPECT_EQ(me().angle(), a << 8);
        EXPECT_EQ(me().speed(), speed);
        EXPECT_EQ(get<int32_t>(84), speed * sin_entry(a + 64));
        EXPECT_EQ(get<int32_t>(88), speed * sin_entry(a));
    }
};

// ---- hopping gunner ----------------------------------------------------------------------

TEST_F(GunnerFlyers, AirborneMovesMirroredUnderCappedGravityAndLandsOnTerrain) {
    const struct {
        uint8_t dir;
        int32_t vx, vy;
        bool ceiling, floor;
        int16_t dx, dy;
        int32_t vy_after;
        uint32_t frame;
    } cases[] = {
        {0, fix(2), -fix(3), false, false, 2, -3, -fix(3) + 0x8000, 0x0651B0},
        {1, fix(2), -fix(3), false, false, -2, -3, -fix(3) + 0x8000, 0x0651B0},
        {2, fix(2), -fix(3), false, false, 2, 3, -fix(3) + 0x8000, 0x0651B0},
        {0, fix(2), -fix(3), true, false, 2, 0, 0x8000, 0x065204},         // a ceiling stops the rise
        {0, 0, 0x7C000, false, false, 0, 7, 0x80000, 0x065204},             // the fall is capped
        {0, 0, fix(4), false, true, 0, 4, 0x48000, 0x065204},               // lands
        {0, 0, -0x4000, false, false, 0, -1, 0x4000, 0x065204},             // the top of the arc
        {0, 0, -0x8000, false, false, 0, -1, 0, 0x065204},                  // at rest: falling
    };
    // At x 103 the feet (x + 32) sit in the last pixel column of a terrain cell. The world
    // scrolls 3 pixels on x and -2 on y before the jump moves the gunner and its probes look.
    constexpr int16_t X0 = 103;
    hm.put32(RAM_SCROLL_VEL, uint32_t(fix(3)));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(fix(-2)));
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.dir) << " " << k.vy);
        clear_terrain(hm);
        put_coll_list(hm, COLL_HAZARDS, {});
        place(HOP_GUNNER_AIRBORNE, X0 + 3, 100 - 2, GameObj{}.anim_list(0x00060003).anim_timer(5).hit_by(0).colour(0x35).base_colour(0x21));
        set<uint8_t>(100, k.dir);
        set<int32_t>(84, k.vx);
        set<int32_t>(88, k.vy);
        if (k.ceiling) put_terrain(hm, X0 + 24, 100 + 24);
        if (k.floor) put_terrain(hm, int16_t(X0 + k.dx + 32), int16_t(100 + k.dy + 64));
        const RowResult r = tick(HOP_GUNNER_AIRBORNE);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(me().pixel_x(), X0 + k.dx);
        EXPECT_EQ(me().pixel_y(), 100 + k.dy);
        EXPECT_EQ(get<int32_t>(88), k.vy_after);
        EXPECT_EQ(me().frame(), k.frame);
        EXPECT_EQ(me().flip(), k.dir);
        EXPECT_EQ(me().colour(), 0x21);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
        EXPECT_EQ(me().handler(), k.floor ? HOP_GUNNER_LANDED : HOP_GUNNER_AIRBORNE);
        EXPECT_EQ(me().anim_list(), k.floor ? 0x00000003u : 0x00060003u) << "cursor and timer words reset on landing";
        EXPECT_EQ(get<uint16_t>(62), k.floor ? 0 : 5);
    }
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    // A falling frame too large for the sprite list hands the frame to the interpreter.
    hm.poke_rom16(0x065204, 65);
    hm.poke_rom16(0x065206, 65);
    place(HOP_GUNNER_AIRBORNE, X0, 100);
    set<int32_t>(84, 0);
    set<int32_t>(88, 0);
    EXPECT_TRUE(tick(HOP_GUNNER_AIRBORNE).declined());
}

class Gunner : public GunnerFlyers {
protected:
    Gunner() {
        // Landing and turning: a frame, a 0 marker, a frame, an end marker.
        for (uint32_t list : {0x0D70EAu, 0x0D7112u}) {
            put_anim_list(hm, list, {{1, TILE}});
            hm.poke_rom16(list + 6, 0);
            put_anim_list(hm, list + 8, {{1, TILE}});
            hm.poke_rom16(list + 14, uint16_t(-1));
        }
        // Firing list: the marker before it picks muzzle 3, then a frame, a
        // marker for muzzle 5, a frame, a restart marker (muzzle 0).
        hm.poke_rom16(0x0D7146, uint16_t(-3));
        put_anim_list(hm, 0x0D7148, {{2, TILE}});
        hm.poke_rom16(0x0D714E, uint16_t(-1));
        put_anim_list(hm, 0x0D7150, {{2, TILE}});
        hm.poke_rom16(0x0D7156, uint16_t(-6));
    }
    // A landed gunner whose last hop is over: its next frame decides.
    void last_hop(uint8_t dir, uint8_t strength = 0) {
        place(HOP_GUNNER_LANDED, 100, 150, GameObj{}.anim_list(0x00060000).timer(1).base_colour(strength));
        set<uint8_t>(100, dir);
        set<uint16_t>(22, 0x8000);  // the aim takes the pixel word alone
    }
    void target(int16_t x, int16_t y) {
        move_player(x, y);
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
    }
};

TEST_F(Gunner, DecidesAfterItsHopsToJumpTurnOrFireAtAPlayerAbove) {
    // Player box centres are pixel + 4; the gunner aims from its pixel + (40, 48).
    enum Outcome { hop, turn, volley };
    const struct {
        bool has_target;
        int16_t px, py;
        uint8_t dir;
        bool wall;
        Outcome out;
    } cases[] = {
        {false, 0, 0, 0, false, hop},
        {true, 200, 300, 0, false, hop},     // below
        {true, 20, 194, 0, false, hop},      // level (angle byte 128)
        {true, 135, 194, 0, false, hop},     // level one pixel to the left: dx -1, dy 0
        {true, 300, 40, 0, false, turn},     // above to the right, facing the other way
        {true, 300, 40, 1, false, volley},
        {true, 20, 40, 0, false, volley},    // above to the left
        {true, 20, 40, 1, false, turn},
        {true, 136, 40, 0, false, volley},   // straight above (angle byte 192): the left side's
        {true, 136, 40, 1, false, turn},
        {true, 20, 40, 0, true, hop},        // terrain right at the muzzle
        {true, 20, 300, 2, false, volley},   // mirrored vertically, below counts as above
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.px << "," << k.py << " dir " << int(k.dir));
        clear_terrain(hm);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
        hm.put32(RAM_TARGET_PLAYER, 0);
        if (k.has_target) target(k.px, k.py);
        last_hop(k.dir);
        if (k.wall) put_terrain(hm, 100 + 40, 150 + 48);
        const RowResult r = tick(HOP_GUNNER_LANDED);
        ASSERT_TRUE(r.done());
        switch (k.out) {
        case hop:
            expect_jump(false);
            EXPECT_EQ(me().timer(), 2) << "two more hops";
            EXPECT_TRUE(shot_params(SHOT_STATE_AT_PARENT).empty());
            break;
        case turn:
            EXPECT_EQ(me().handler(), HOP_GUNNER_TURNING);
            EXPECT_EQ(me().anim_list(), 0u);
            break;
        case volley:
            EXPECT_EQ(me().handler(), HOP_GUNNER_FIRING);
            EXPECT_EQ(me().timer(), 79);
            EXPECT_EQ(get<int16_t>(34), 12) << "the next shot waits 12 frames at rank 0";
            EXPECT_EQ(shot_params(SHOT_STATE_AT_PARENT).size(), 1u) << "the first shot leaves at once";
            EXPECT_EQ(me().anim_list() >> 16, 0u) << "past the marker onto the list";
            break;
        }
    }
    // The landed screen test of the box centre (pixel + 20): x - 16 in 0..288, y - 16 in 0..200.
    const struct {
        int16_t x, y;
        bool fires;
    } spots[] = {{284, 150, true}, {285, 150, false}, {100, 196, true}, {100, 197, false}, {100, -4, true}, {100, -5, false}};
    target(20, -100);
    for (const auto& k : spots) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
        last_hop(0);
        set<int16_t>(20, k.x);
        set<int16_t>(24, k.y);
        ASSERT_TRUE(tick(HOP_GUNNER_LANDED).done());
        EXPECT_EQ(shot_params(SHOT_STATE_AT_PARENT).size(), k.fires ? 1u : 0u);
        if (k.fires) {
            EXPECT_EQ(me().handler(), HOP_GUNNER_FIRING);
        } else {
            expect_jump(false);
        }
    }
    hm.put32(RAM_TARGET_PLAYER, 0);
    // Hops left: the landing steps past its marker and continues, one hop fewer, held to the
    // scrolling ground and flashing from its hit.
    hm.put32(RAM_SCROLL_VEL, uint32_t(fix(3)));
    hm.put32(RAM_SCROLL_VEL_Y, uint32_t(fix(-2)));
    last_hop(1);
    set<uint16_t>(6, 2);
    set<uint8_t>(53, 1);
    set<uint8_t>(29, 0x35);
    ASSERT_TRUE(tick(HOP_GUNNER_LANDED).done());
    EXPECT_EQ(me().handler(), HOP_GUNNER_LANDED);
    EXPECT_EQ(me().timer(), 1);
    EXPECT_EQ(me().anim_list() >> 16, 8u);
    EXPECT_EQ(me().x(), fix(97) + 0x8000) << "the aim's half pixel kept";
    EXPECT_EQ(me().y(), fix(152));
    EXPECT_EQ(me().colour(), 0x40);
    EXPECT_EQ(me().flip(), 1) << "drawn with its direction flags";
    hm.put32(RAM_SCROLL_VEL, 0);
    hm.put32(RAM_SCROLL_VEL_Y, 0);
    // The hop count is a signed word: a count of 0 or 0x8000 before the decrement is not
    // above 1, so the gunner decides (no target: it hops on with two more).
    for (const uint16_t left : {uint16_t(0), uint16_t(0x8000)}) {
        SCOPED_TRACE(left);
        last_hop(0);
        set<uint16_t>(6, left);
        ASSERT_TRUE(tick(HOP_GUNNER_LANDED).done());
        expect_jump(false);
        EXPECT_EQ(me().timer(), 2);
    }
    // While the landing animation runs it stays landed.
    place(HOP_GUNNER_LANDED, 100, 150, GameObj{}.anim_list(0).timer(1));
    ASSERT_TRUE(tick(HOP_GUNNER_LANDED).done());
    EXPECT_EQ(me().handler(), HOP_GUNNER_LANDED);
    EXPECT_EQ(me().anim_list() >> 16, 0u);
    // The strong variant hops once.
    last_hop(0, 0x21);
    ASSERT_TRUE(tick(HOP_GUNNER_LANDED).done());
    expect_jump(true);
    EXPECT_EQ(me().timer(), 1);
    // At the landing list's end marker it jumps on with its hop count as it is (the strong
    // variant's 1 still written).
    for (const uint8_t strength : {uint8_t(0), uint8_t(0x21)}) {
        place(HOP_GUNNER_LANDED, 100, 150, GameObj{}.anim_list(0x000E0000).timer(5).base_colour(strength));
        ASSERT_TRUE(tick(HOP_GUNNER_LANDED).done());
        expect_jump(strength != 0);
        EXPECT_EQ(me().timer(), strength ? 1 : 5);
    }
}

TEST_F(Gunner, TurningFlipsAtItsMarkerAndFiresAtTheListEnd) {
    target(20, 40);
    // The weak variant, facing right, unflipped.
    place(HOP_GUNNER_TURNING, 100, 150, GameObj{}.anim_list(0x00060000).base_colour(0).flip(0));
    set<uint8_t>(100, 0);
    ASSERT_TRUE(tick(HOP_GUNNER_TURNING).done());
    EXPECT_EQ(get<uint8_t>(100), 1);
    EXPECT_EQ(me().handler(), HOP_GUNNER_TURNING);
    EXPECT_EQ(me().anim_list() >> 16, 8u);
    set<uint32_t>(58, 0x000E0000);  // on the end marker
    ASSERT_TRUE(tick(HOP_GUNNER_TURNING).done());
    EXPECT_EQ(me().handler(), HOP_GUNNER_FIRING);
    EXPECT_EQ(shot_params(SHOT_STATE_AT_PARENT).size(), 1u);

    // On a frame entry it only turns on: no flip, the cursor stays.
    place(HOP_GUNNER_TURNING, 100, 150, GameObj{}.anim_list(0).base_colour(0).flip(0));
    set<uint8_t>(100, 0);
    ASSERT_TRUE(tick(HOP_GUNNER_TURNING).done());
    EXPECT_EQ(get<uint8_t>(100), 0);
    EXPECT_EQ(me().handler(), HOP_GUNNER_TURNING);
    EXPECT_EQ(me().anim_list() >> 16, 0u);
}

TEST_F(Gunner, VolleyShotsFollowTheMuzzleTableAndItsMirrorRules) {
    // Muzzle 5: x offset 15, y offset -10, angle word 0x5123.
    const struct {
        uint8_t dir, strength;
        std::vector<uint32_t> params;
        bool group_full = false;
    } cases[] = {
        {0, 0, {0x37165123}},
        {1, 0, {0x19162EDD}},   // -0x8000 - a, -x
        {2, 0, {0x372AAEDD}},   // -a, -y
        {3, 0, {0x192AD123}},
        {0, 0x21, {0x37165123, 0x37165923, 0x37164923}},
        {0, 0x21, {0x37165123, 0x37165923, 0x37164923}, true},  // one record left in group 9
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.dir));
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, k.group_full ? s == 31 : true);
        // Resting on the marker for muzzle 5 with the delay about to run out.
        place(HOP_GUNNER_FIRING, 100, 150, GameObj{}.anim_list(0x00060000).timer(40).base_colour(k.strength).flip(0));
        set<uint8_t>(100, k.dir);
        set<int16_t>(34, 1);
        ASSERT_TRUE(tick(HOP_GUNNER_FIRING).done());
        if (k.group_full) {
            EXPECT_EQ(obj(obj_addr(9, 31)).param(), k.params[0]);
            EXPECT_EQ(obj(obj_addr(10, 0)).param(), k.params[1]);
            EXPECT_EQ(obj(obj_addr(10, 1)).param(), k.params[2]);
            for (uint32_t s = 0; s < 3; s++) obj_set_free(hm, 10, s, true);
        } else {
            EXPECT_EQ(shot_params(SHOT_STATE_AT_PARENT), k.params);
        }
        EXPECT_EQ(me().anim_list() >> 16, 8u);
        EXPECT_EQ(me().timer(), 39);
        EXPECT_EQ(me().handler(), HOP_GUNNER_FIRING);
    }
    // The restart marker reads muzzle 0 and sends the cursor back to the start.
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
    place(HOP_GUNNER_FIRING, 100, 150, GameObj{}.anim_list(0x000E0000).timer(40).base_colour(0).flip(0));
    set<uint8_t>(100, 0);
    set<int16_t>(34, 1);
    ASSERT_TRUE(tick(HOP_GUNNER_FIRING).done());
    EXPECT_EQ(shot_params(SHOT_STATE_AT_PARENT), std::vector<uint32_t>{0x321B0123});
    EXPECT_EQ(me().anim_list() >> 16, 0u);
}

TEST_F(Gunner, VolleyEndsWithAJumpOffScreenNearTheLeftEdgeOrWhenItsFramesRunOut) {
    const struct {
        int16_t x, delay, frames;
        bool jumps, freed;
        int16_t delay_after;
        size_t shots;
        uint32_t cursor = 0x00060000;  // on the marker for muzzle 5
        int16_t y = 150;
    } cases[] = {
        {100, 3, 40, false, false, 2, 0},   // waiting for the marker's shot
        {20, 3, 40, true, false, 0, 0},     // waiting at x 20: abandons
        {21, 3, 40, false, false, 2, 0},
        {280, 1, 40, false, false, 12, 1},  // box centre 300: still in the screen window
        {281, 1, 40, true, false, 0, 0},    // 301: off it
        {100, 3, 1, true, false, 0, 0},     // the volley's last frame
        {100, 3, 0, false, false, 2, 0},    // a count already at 0 goes on: it ends only on reaching 0
        {-51, 3, 40, false, true, 0, 0},    // outside the firing window: freed
        {400, 3, 40, false, false, 2, 0},   // the window's other ends are inclusive
        {401, 3, 40, false, true, 0, 0},
        {100, 3, 40, false, false, 2, 0, 0x00060000, -50},
        {100, 3, 40, false, true, 0, 0, 0x00060000, -51},
        {100, 3, 40, false, false, 2, 0, 0x00060000, 300},
        {100, 3, 40, false, true, 0, 0, 0x00060000, 301},
        // On a frame entry (count 2) no marker is read: the delay stands, nothing fires,
        // and x 20 is no reason to leave.
        {100, 1, 40, false, false, 1, 0, 0x00000000},
        {20, 3, 40, false, false, 3, 0, 0x00000000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y << " " << hex(k.cursor));
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
        // The weak variant, facing right, unflipped.
        place(HOP_GUNNER_FIRING, k.x, k.y, GameObj{}.anim_list(k.cursor).timer(uint16_t(k.frames)).base_colour(0).flip(0));
        set<uint8_t>(100, 0);
        set<int16_t>(34, k.delay);
        ASSERT_TRUE(tick(HOP_GUNNER_FIRING).done());
        EXPECT_EQ(obj_is_free(hm, 5, 1), k.freed);
        if (k.freed) continue;
        EXPECT_EQ(shot_params(SHOT_STATE_AT_PARENT).size(), k.shots);
        if (k.jumps) {
            expect_jump(false);
            EXPECT_EQ(me().timer(), 2);
        } else {
            EXPECT_EQ(me().handler(), HOP_GUNNER_FIRING);
            EXPECT_EQ(get<int16_t>(34), k.delay_after);
            EXPECT_EQ(me().timer(), uint16_t(k.frames - 1));
        }
    }
}

TEST_F(GunnerFlyers, GunnerEndsByTheStatSchemeAndIsFreedOffTheArea) {
    place(HOP_GUNNER_LANDED, 100, 150, GameObj{}.hit_by(2).hit_partner(PLAYER_RECS[0]));
    set<int32_t>(36, 0);
    hm.put8(RAM_SND_ALT, 1);
    RowResult r = tick(HOP_GUNNER_LANDED);
    hm.put8(RAM_SND_ALT, 0);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 300u);
    EXPECT_EQ(me().handler(), GUNNER_END);
    EXPECT_EQ(played(r), std::vector<uint8_t>{12 + 83}) << "the death sound by the hooked rule";
    EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
    ASSERT_TRUE(tick(GUNNER_END).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));

    // Every state: destroyed pays the killer, cleared pays nobody, both end; caught by the
    // vortex, the scoring player is paid and the frame is kept.
    enum How { DESTROYED, CLEARED, CAUGHT };
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
    hm.put16(RAM_VORTEX_RADIUS, 0x10);
    for (const uint32_t state : {HOP_GUNNER_AIRBORNE, HOP_GUNNER_LANDED, HOP_GUNNER_TURNING, HOP_GUNNER_FIRING}) {
        for (const How how : {DESTROYED, CLEARED, CAUGHT}) {
            SCOPED_TRACE(testing::Message() << hex(state) << " " << int(how));
            put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
            obj_set_free(hm, 0, 0, true);
            place(state, 100, 150, GameObj{}.hit_by(2).hit_partner(PLAYER_RECS[0]).base_colour(0x21).colour(0x35));
            if (how == DESTROYED) set<int32_t>(36, 0);
            hm.put8(RAM_GAME_FLAGS, how == CLEARED ? GAME_FLAG_CLEAR_ALL : 0);
            hm.put8(RAM_BOMB_STATE, how == CAUGHT ? BOMB_VORTEX : 0);
            r = tick(state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), how == CLEARED ? 0u : 300u);
            if (how == CAUGHT) {
                EXPECT_TRUE(me().handler() == COLL_STATE_VORTEX || me().handler() == COLL_STATE_VORTEX_END);
                EXPECT_EQ(me().frame(), TILE);
                EXPECT_EQ(me().colour(), 0x21);
                EXPECT_TRUE(obj_is_free(hm, 0, 0));
            } else {
                EXPECT_EQ(me().handler(), GUNNER_END);
                EXPECT_EQ(played(r), std::vector<uint8_t>{12});
                EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
            }
        }
    }
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);

    const struct {
        int16_t x, y;
        bool freed;
    } cases[] = {{-120, 100, false}, {-121, 100, true}, {500, 100, false}, {501, 100, true},
                 {100, -80, false}, {100, -81, true}, {100, 232, false}, {100, 233, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        place(HOP_GUNNER_AIRBORNE, k.x, k.y);
        ASSERT_TRUE(tick(HOP_GUNNER_AIRBORNE).done());
        EXPECT_EQ(obj_is_free(hm, 5, 1), k.freed);
    }
}

// ---- waypoint flyer ----------------------------------------------------------------------

TEST_F(GunnerFlyers, WaypointFlyerSteersWithinItsLimitAndArrivesWithin8PixelsEachWay) {
    // Goal straight below (angle byte 64) or straight right (0); speed under 256 keeps it still.
    const struct {
        uint16_t angle;
        int16_t gx, gy, turn;
        uint16_t after;
    } steer[] = {
        {0x0000, 100, 400, 0x100, 0x0200},  // 0x4000 to go, limited to 2 x 0x100
        {0x3F00, 100, 400, 0x100, 0x4000},
        {0x0100, 400, 100, 0x100, 0x0000},
        {0x8000, 400, 100, 0x100, 0x7E00},  // u = -0x8000 is clamped to -0x200
    };
    for (const auto& k : steer) {
        SCOPED_TRACE(k.angle);
        // Its x and y differ, so that each offset is seen to take its own axis.
        place(FLYER_STATE_APPROACH, 100, 130, GameObj{}.angle(k.angle));
        set<int16_t>(68, k.gx);
        set<int16_t>(72, int16_t(k.gy + 30));
        set<int16_t>(96, k.turn);
        set<int16_t>(98, 0x00FF);
        ASSERT_TRUE(tick(FLYER_STATE_APPROACH).done());
        EXPECT_EQ(me().angle(), k.after);
        EXPECT_EQ(me().handler(), FLYER_STATE_APPROACH);
    }
    const struct {
        int16_t x, y;
        bool arrives;
    } arrive[] = {{92, 100, true},  {91, 100, false}, {108, 108, true},
                  {109, 100, false}, {100, 91, false}, {100, 92, true}};
    for (const auto& k : arrive) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        obj_set_free(hm, 5, 0, true);
        place(FLYER_STATE_APPROACH, k.x, k.y);
        set<int16_t>(68, 100);
        set<int16_t>(72, 100);
        set<int16_t>(98, 0x00FF);
        ASSERT_TRUE(tick(FLYER_STATE_APPROACH).done());
        EXPECT_EQ(me().handler(), k.arrives ? FLYER_STATE_HOVER : FLYER_STATE_APPROACH);
        if (!k.arrives) continue;
        EXPECT_EQ(me().timer(), 110);
        EXPECT_EQ(get<uint32_t>(80), obj_addr(5, 0));
        EXPECT_EQ(obj(obj_addr(5, 0)).handler(), BEAM_STATE_START);
        EXPECT_EQ(obj(obj_addr(5, 0)).param(), 0x0D1E00FFu);
    }
    // Group 5 full: the flame is spawned in group 6.
    fill_group(hm, 5);
    place(FLYER_STATE_APPROACH, 100, 100);
    set<int16_t>(68, 100);
    set<int16_t>(72, 100);
    set<int16_t>(98, 0x00FF);
    ASSERT_TRUE(tick(FLYER_STATE_APPROACH).done());
    EXPECT_EQ(get<uint32_t>(80), obj_addr(6, 0));
    EXPECT_EQ(obj(obj_addr(6, 0)).handler(), BEAM_STATE_START);
    EXPECT_EQ(obj(obj_addr(6, 0)).param(), 0x0D1E00FFu);
    pool_all_free(hm);
}

TEST_F(GunnerFlyers, WaypointFlyerBrakesToASpeedOf4) {
    place(FLYER_STATE_APPROACH, 100, 100, GameObj{}.angle(0));  // already heading for its goal
    set<int16_t>(68, 300);
    set<int16_t>(72, 100);
    set<int16_t>(96, 0x40);
    set<int16_t>(98, 0x0410);
    ASSERT_TRUE(tick(FLYER_STATE_APPROACH).done());
    EXPECT_EQ(me().speed(), 4);
    EXPECT_EQ(me().x(), fix(100) + 4 * sin_entry(64));
    EXPECT_EQ(get<int16_t>(98), 0x0400);
    ASSERT_TRUE(tick(FLYER_STATE_APPROACH).done());
    EXPECT_EQ(get<int16_t>(98), 0x0400) << "no braking at 1024";
}

TEST_F(GunnerFlyers, WaypointHoverEndsInARandomHeadingAndTheRunFiresByRankUnlessAPlayerIsNear) {
    place(FLYER_STATE_HOVER, 100, 100, GameObj{}.timer(110));
    ASSERT_TRUE(tick(FLYER_STATE_HOVER).done());
    EXPECT_EQ(me().handler(), FLYER_STATE_HOVER);
    EXPECT_EQ(me().timer(), 109);

    // The draw's high word has bits 13 and 14 set, next to the masks 0x3FFF and 0x1F00.
    const uint32_t seed = seed_main_for([](uint32_t s) { return (s >> 16) & 0x6000; }, 0x6000);
    hm.put32(RAM_RNG_SEED, seed);
    place(FLYER_STATE_HOVER, 100, 100, GameObj{}.timer(1));
    set<int16_t>(98, 0x300);
    ASSERT_TRUE(tick(FLYER_STATE_HOVER).done());
    EXPECT_EQ(me().handler(), FLYER_STATE_RUN);
    EXPECT_EQ(get<int16_t>(98), 0);
    EXPECT_EQ(me().angle(), uint16_t((draws(seed, 1)[0] & 0x3FFF) - 0x2000));

    put_anim_list(hm, 0x0D7614, {{1, 0x065204}, {0, 0}});
    // Until its run list has ended it shows the list's frames unturned; ended
    // with the flip already set, it keeps the frame it has.
    for (const auto& [list, flip, frame] : {std::tuple{0x00000000u, 0, 0x065204u}, std::tuple{0x00060000u, 1, TILE}}) {
        SCOPED_TRACE(hex(list));
        place(FLYER_STATE_RUN, 100, 90, GameObj{}.anim_list(list).flip(uint8_t(flip)));
        set<int16_t>(96, 0x0040);  // a turn step unlike the flip: bit 0 of its high byte clear
        ASSERT_TRUE(tick(FLYER_STATE_RUN).done());
        EXPECT_EQ(me().frame(), frame);
        EXPECT_EQ(me().flip() & 1, flip);
    }
    // With a target the aim is the angle from the muzzle (x + 2, y + 36) to the
    // target's box centre (pixel + 4), less 0x1000; without one, 0x7000.
    const struct {
        uint16_t rank, frame;
        int16_t player_x, player_y;
        bool target, fires;
        uint16_t aim;
    } cases[] = {
        {0, 12, 300, 116, false, true, 0x7000}, {0, 13, 300, 116, false, false, 0},  // every 6th frame at rank 0
        {256, 7, 300, 116, false, false, 0},    {256, 8, 300, 116, false, true, 0x7000},  // every 2nd
        {320, 7, 300, 116, false, true, 0x7000},                                       // every frame from rank 320
        {321, 7, 300, 116, false, true, 0x7000},                                       // k = 0: every frame
        {0, 12, 130, 116, false, false, 0},                                            // a player within the near window
        {0, 12, 298, 122, true, true, 0xF000},  // straight right of the muzzle: angle 0
        {0, 12, 98, 232, true, true, 0x3000},   // straight below it: angle 64
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rank << " " << k.frame << " " << k.player_x << "," << k.player_y);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put32(RAM_RNG_SEED, seed);
        move_player(k.player_x, k.player_y);
        hm.put32(RAM_TARGET_PLAYER, k.target ? PLAYER_RECS[0] : 0);
        // Setting off: not yet turned, at rest.
        place(FLYER_STATE_RUN, 100, 90, GameObj{}.anim_list(0x00060000).flip(0));
        set<int16_t>(96, 0);
        set<int16_t>(98, 0);
        ASSERT_TRUE(tick(FLYER_STATE_RUN).done());
        EXPECT_EQ(me().frame(), 0x06423Cu);
        EXPECT_EQ(me().flip() & 1, 1);
        const uint32_t draw = draws(seed, 1)[0];
        EXPECT_EQ(shot_params(SHOT_STATE_AT_PARENT), k.fires ? std::vector<uint32_t>{0x02240000u + ((k.aim + (draw & 0x1F00)) & 0xFFFF)}
                                             : std::vector<uint32_t>{});
    }
    hm.put32(RAM_TARGET_PLAYER, 0);

    // Player 2 in play, apart from player 1: near it alone, the run holds its fire too.
    // The list holds two records: a larger count declines.
    move_player(300, 116);
    put_player(hm, 1, PlayerRec{}.lives(2).pixel_x(130).pixel_y(116).box_left(0).box_top(0).box_right(8).box_bottom(8));
    hm.put32(RAM_PLAYERS_IN_PLAY + 4, PLAYER_RECS[1]);
    hm.put16(RAM_RANK_WORD, 0);
    hm.put16(RAM_GAME_FRAME, 12);
    for (const auto& [count, fires] : {std::pair{1, true}, std::pair{2, false}}) {
        SCOPED_TRACE(count);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, uint16_t(count));
        place(FLYER_STATE_RUN, 100, 90, GameObj{}.anim_list(0x00060000).flip(0));
        ASSERT_TRUE(tick(FLYER_STATE_RUN).done());
        EXPECT_EQ(shot_params(SHOT_STATE_AT_PARENT).size(), fires ? 1u : 0u);
    }
    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 3);
    place(FLYER_STATE_RUN, 100, 90, GameObj{}.anim_list(0x00060000).flip(0));
    EXPECT_TRUE(declined_clean(tick(FLYER_STATE_RUN)));
    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 1);

    // Under way it moves at its speed's high byte along its heading's, then
    // speeds up by half its turn step, frame after frame.
    place(FLYER_STATE_RUN, 100, 90, GameObj{}.anim_list(0x00060000).flip(0).angle(0x1000));
    set<int16_t>(96, 0x40);
    set<int16_t>(98, 0x02F0);
    for (const auto& [moved, after] : {std::pair{2, 0x0310}, std::pair{3, 0x0330}}) {
        const int32_t x = me().x(), y = me().y();
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        ASSERT_TRUE(tick(FLYER_STATE_RUN).done());
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{ME}) << "on both lists";
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{ME});
        EXPECT_EQ(me().x() - x, moved * sin_entry(0x10 + 64));
        EXPECT_EQ(me().y() - y, moved * sin_entry(0x10));
        EXPECT_EQ(get<int16_t>(98), after);
    }
}

TEST_F(GunnerFlyers, WaypointFlyerEndsByTheStatSchemeAndKeepsItsFrameWhenCaught) {
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
    for (const uint32_t state : {FLYER_STATE_APPROACH, FLYER_STATE_HOVER, FLYER_STATE_RUN}) {
        SCOPED_TRACE(hex(state));
        for (const bool destroyed : {true, false}) {
            obj_set_free(hm, 0, 0, true);
            place(state, 100, 100, GameObj{}.timer(20).anim_list(0x00060000).hit_by(2).hit_partner(PLAYER_RECS[0]));
            if (destroyed)
                set<int32_t>(36, 0);
            else
                hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
            const RowResult r = tick(state);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(me().handler(), FLYER_END);
            EXPECT_EQ(played(r), std::vector<uint8_t>{12});
            EXPECT_EQ(obj(obj_addr(0, 0)).handler(), OBJ_STATE_FRAGMENT);
            hm.put8(RAM_GAME_FLAGS, 0);
        }
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
        place(state, 100, 100, GameObj{}.timer(20).anim_list(0x00060000));
        ASSERT_TRUE(tick(state).done());
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 300u);
        EXPECT_EQ(me().frame(), TILE);
        EXPECT_EQ(me().colour(), me().base_colour()) << "the colour put back";
        hm.put8(RAM_BOMB_STATE, 0);
    }
}

TEST_F(GunnerFlyers, WaypointEndFreesOnlyItsOwnFlame) {
    const struct {
        uint32_t flame_parent;
        bool flame_set, flame_freed;
    } cases[] = {{ME, true, true}, {obj_addr(6, 0), true, false}, {0, false, false}};
    for (const auto& k : cases) {
        put_obj(hm, 5, 0, GameObj{}.handler(BEAM_STATE_START).parent(k.flame_parent));
        place(FLYER_END, 100, 100);
        set<uint32_t>(80, k.flame_set ? obj_addr(5, 0) : 0xFFFFFFFF);
        ASSERT_TRUE(tick(FLYER_END).done());
        EXPECT_TRUE(obj_is_free(hm, 5, 1));
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.flame_freed);
    }
    // Running past x 320 ends the same way at once; at 320 it runs on.
    put_obj(hm, 5, 0, GameObj{}.handler(BEAM_STATE_START).parent(ME));
    place(FLYER_STATE_RUN, 320, 100, GameObj{}.anim_list(0x00060000));
    set<int16_t>(96, 0);
    set<int16_t>(98, 0);
    set<uint32_t>(80, obj_addr(5, 0));
    ASSERT_TRUE(tick(FLYER_STATE_RUN).done());
    EXPECT_EQ(me().handler(), FLYER_STATE_RUN);
    place(FLYER_STATE_RUN, 321, 100, GameObj{}.anim_list(0x00060000));
    set<int16_t>(96, 0);
    set<int16_t>(98, 0);
    set<uint32_t>(80, obj_addr(5, 0));
    ASSERT_TRUE(tick(FLYER_STATE_RUN).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
}

// ---- centre flyer ------------------------------------------------------------------------

TEST_F(GunnerFlyers, CentreFlyerDeclinesOutsideThePlainFlight) {
    const struct {
        const char* what;
        int32_t hp;
        bool clear_all, vortex;
        int16_t speed;
        uint32_t state;
    } cases[] = {
        {"destroyed", 0, false, false, 0x1000, CENTRE_FLYER_APPROACH}, {"clear-all", fix(1), true, false, 0x1000, CENTRE_FLYER_APPROACH},
        {"vortex", fix(1), false, true, 0x1000, CENTRE_FLYER_APPROACH}, {"slow", fix(1), false, false, 0x0AFF, CENTRE_FLYER_APPROACH},
        {"destroyed", 0, false, false, 0x1000, CENTRE_FLYER_LEAVE},     {"vortex", fix(1), false, true, 0x1000, CENTRE_FLYER_LEAVE},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        place(k.state, 100, 100);
        set<int32_t>(36, k.hp);
        set<int16_t>(98, k.speed);
        EXPECT_TRUE(declined_clean(tick(k.state)));
    }
    // Speed 11 still flies natively and brakes into the hover when it runs out.
    hm.put8(RAM_GAME_FLAGS, 0);
    hm.put8(RAM_BOMB_STATE, 0);
    place(CENTRE_FLYER_APPROACH, 100, 100, GameObj{}.anim_list(0x00060003).timer(7));
    set<uint16_t>(62, 9);
    set<int16_t>(96, 0x2C00);
    set<int16_t>(98, 0x0B00);
    ASSERT_TRUE(tick(CENTRE_FLYER_APPROACH).done());
    EXPECT_EQ(me().handler(), CENTRE_FLYER_HOVER);
    EXPECT_EQ(me().anim_list(), 0x00000003u) << "the cursor word reset";
    EXPECT_EQ(get<uint16_t>(62), 0) << "and the frame counter";
    EXPECT_EQ(me().timer(), 0);
    EXPECT_EQ(get<int16_t>(98), 0) << "braked by a quarter of the turn step";
}

TEST_F(GunnerFlyers, CentreFlyerApproachAimsStraightAtItsScreenPoint) {
    // Close to the point a pixel off on either axis is an eighth of a turn; the
    // turn limit (0x2800) takes the whole turn at once but not a quarter turn, and
    // the braking leaves speed to approach on.
    const struct {
        int16_t x, y;
        uint16_t angle;
    } cases[] = {{144, 77, 0x4000}, {143, 78, 0x0000}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << " " << k.y);
        place(CENTRE_FLYER_APPROACH, k.x, k.y, GameObj{}.angle(0x2000));
        set<int16_t>(96, 0x5000);
        set<int16_t>(98, 0x2000);
        ASSERT_TRUE(tick(CENTRE_FLYER_APPROACH).done());
        EXPECT_EQ(me().angle(), k.angle);
        EXPECT_EQ(get<int16_t>(98), 0x2000 - 0x1400);
        EXPECT_EQ(me().handler(), CENTRE_FLYER_APPROACH);
    }
}

TEST_F(GunnerFlyers, CentreFlyerTurnsAboutFiresThreeShotsWithSoundsAndLeaves) {
    put_anim_list(hm, 0x0D79D8, {{1, TILE}, {0, 0}});
    // No shot counted yet, not turned about.
    place(CENTRE_FLYER_HOVER, 144, 78, GameObj{}.anim_list(0x00060000).angle(0x6345).flip(0x10).base_colour(0x21).timer(0));
    set<int16_t>(96, 0x0800);  // a shot every frame
    set<int16_t>(98, 0x0123);
    set<uint8_t>(100, 0);
    std::vector<uint8_t> sounds;
    for (int frame = 0; frame < 3; frame++) {
        hm.put8(RAM_SND_ALT, frame == 1 ? 1 : 0);
        const RowResult r = tick(CENTRE_FLYER_HOVER);
        ASSERT_TRUE(r.done());
        for (uint8_t s : played(r)) sounds.push_back(s);
        if (frame == 0) {
            EXPECT_EQ(me().frame(), 0x06423Cu);
            EXPECT_EQ(me().flip(), 0x11);
            EXPECT_EQ(me().angle(), 0) << "(0x6345 - 0x4000) AND 0x8000";
            EXPECT_EQ(get<uint8_t>(100) & 1, 1);
        }
        EXPECT_EQ(me().handler(), frame < 2 ? CENTRE_FLYER_HOVER : CENTRE_FLYER_LEAVE);
    }
    EXPECT_EQ(me().flip(), 0x11) << "turned about once only";
    EXPECT_EQ(shot_params(BEND_STATE_START), (std::vector<uint32_t>{0x121D0000, 0x121D0000, 0x121D0000}));
    EXPECT_EQ(sounds, (std::vector<uint8_t>{42, 42 + 83, 42})) << "by the hooked rule";
    hm.put8(RAM_SND_ALT, 0);
    EXPECT_EQ(get<int16_t>(98), 0);

    // Turned already: a shot only when the counter's high byte changes; it
    // leaves once that byte, signed, passes 2.
    const struct {
        uint16_t count;
        bool shot;
        uint32_t next;
    } steps[] = {
        {0x0220, false, CENTRE_FLYER_HOVER}, {0x01F0, true, CENTRE_FLYER_HOVER}, {0x02F0, true, CENTRE_FLYER_LEAVE}, {0x7FF0, true, CENTRE_FLYER_HOVER},
    };
    for (const auto& k : steps) {
        SCOPED_TRACE(hex(k.count));
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 10, s, true);
        place(CENTRE_FLYER_HOVER, 144, 78, GameObj{}.anim_list(0x00060000).timer(k.count).flip(1));
        set<uint8_t>(100, 1);
        set<int16_t>(96, 0x0100);  // 0x20 a frame
        ASSERT_TRUE(tick(CENTRE_FLYER_HOVER).done());
        EXPECT_EQ(me().timer(), uint16_t(k.count + 0x20));
        EXPECT_EQ(shot_params(BEND_STATE_START).size(), k.shot ? 1u : 0u);
        EXPECT_EQ(me().handler(), k.next);
    }
    // Facing left the shot takes the other parameter; with group 9 full it goes to group 10.
    fill_group(hm, 9);
    place(CENTRE_FLYER_HOVER, 144, 78, GameObj{}.anim_list(0x00060000).timer(0x01F0).flip(0));
    set<uint8_t>(100, 1);
    set<int16_t>(96, 0x0100);
    ASSERT_TRUE(tick(CENTRE_FLYER_HOVER).done());
    EXPECT_EQ(obj(obj_addr(10, 0)).handler(), BEND_STATE_START);
    EXPECT_EQ(obj(obj_addr(10, 0)).param(), 0x0D1D8000u);
    pool_all_free(hm);
    // While its list runs it only hovers.
    for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, 9, s, true);
    put_anim_list(hm, 0x0D79D8, {{2, TILE}, {0, 0}});
    place(CENTRE_FLYER_HOVER, 144, 78, GameObj{}.anim_list(0).flip(0).timer(0));
    set<uint8_t>(100, 0);
    set<int16_t>(96, 0x0800);
    ASSERT_TRUE(tick(CENTRE_FLYER_HOVER).done());
    EXPECT_EQ(me().handler(), CENTRE_FLYER_HOVER);
    EXPECT_EQ(me().flip(), 0);
    EXPECT_EQ(me().timer(), 0);
    EXPECT_TRUE(shot_params(BEND_STATE_START).empty());

    // Destroyed in the hover: the stat end into the hover's end state.
    place(CENTRE_FLYER_HOVER, 144, 78, GameObj{}.hit_by(2).hit_partner(PLAYER_RECS[0]));
    set<int32_t>(36, 0);
    ASSERT_TRUE(tick(CENTRE_FLYER_HOVER).done());
    EXPECT_EQ(me().handler(), CENTRE_FLYER_END);

    // A frame too large for the sprite list leaves the hover to the interpreter.
    hm.poke_rom16(0x0E7000, 65);
    hm.poke_rom16(0x0E7002, 65);
    place(CENTRE_FLYER_HOVER, 144, 78);
    set<uint32_t>(16, 0x0E7000);
    EXPECT_TRUE(declined_clean(tick(CENTRE_FLYER_HOVER)));

    // Caught by the vortex in the hover: the scoring player is paid and the flyer keeps its frame.
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put32(RAM_SCORING_PLAYER, PLAYER_RECS[0]);
    put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
    place(CENTRE_FLYER_HOVER, 144, 78);
    ASSERT_TRUE(tick(CENTRE_FLYER_HOVER).done());
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[0]).score(), 300u);
    EXPECT_EQ(me().frame(), TILE);
    EXPECT_TRUE(me().handler() == COLL_STATE_VORTEX || me().handler() == COLL_STATE_VORTEX_END);
}

TEST_F(GunnerFlyers, CentreFlyerLeavesWithItsHeadingSettlingUpwardsAndIsFreedAbove48) {
    const struct {
        uint16_t angle, after;
    } cases[] = {
        {0x4001, 0x4101}, {0xA7FF, 0xA8FF}, {0xA800, 0xA800}, {0xD800, 0xD800}, {0xD801, 0xD701}, {0x4000, 0x3F00},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.angle);
        place(CENTRE_FLYER_LEAVE, 100, 100, GameObj{}.angle(k.angle));
        set<int16_t>(96, 0x0100);
        set<int16_t>(98, 0x0200);
        ASSERT_TRUE(tick(CENTRE_FLYER_LEAVE).done());
        EXPECT_EQ(me().angle(), k.after);
        EXPECT_EQ(get<int16_t>(98), 0x0280);
        EXPECT_EQ(me().handler(), CENTRE_FLYER_LEAVE);
    }
    place(CENTRE_FLYER_LEAVE, 100, -48, GameObj{}.angle(0xC000));
    set<int16_t>(98, 0x00FF);
    ASSERT_TRUE(tick(CENTRE_FLYER_LEAVE).done());
    EXPECT_FALSE(obj_is_free(hm, 5, 1));
    place(CENTRE_FLYER_LEAVE, 100, -49, GameObj{}.angle(0xC000));
    set<int16_t>(98, 0x00FF);
    ASSERT_TRUE(tick(CENTRE_FLYER_LEAVE).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 1));
}

TEST(GunnerFlyerRows, ThirteenRowsOfStageEnemiesOne) {
    expect_obj_rows({HOP_GUNNER_AIRBORNE, HOP_GUNNER_LANDED, HOP_GUNNER_TURNING, HOP_GUNNER_FIRING, GUNNER_END, FLYER_STATE_APPROACH, FLYER_STATE_HOVER, FLYER_STATE_RUN, FLYER_END, CENTRE_FLYER_APPROACH, CENTRE_FLYER_HOVER,
                     CENTRE_FLYER_LEAVE, CENTRE_FLYER_END},
                    7);
}

}  // namespace
