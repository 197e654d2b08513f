// The shots the multi-part enemies start with the packed argument, and the
// beam gun with its beam pieces, each called through its row: what each
// start sets, the steps the ticks share (alive test, vortex, side list,
// screen bounds), and what each shot does of its own.
#include <vector>

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/obj_113B74.h"
#include "game/enemies/stage_enemies_3/obj_116030.h"
#include "game/enemies/stage_enemies_3/obj_1165CC.h"
#include "game/objects/obj_0CCCA2.h"
#include "tests/game/enemies/multipart_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t SHORT_START = 0x113B74, HEAVY_START = 0x114926;
constexpr uint32_t HOMING_START = 0x114A10, TERRAIN_START = 0x115F36;
constexpr uint32_t BEAM_GUN = 0x116030;
constexpr uint32_t PIECE_START = 0x116118, PIECE = 0x1161C4;
constexpr uint32_t SHORT_LIST = 0x113C52, HEAVY_ANIM = 0x1149FC, TERRAIN_ANIM = 0x116028;
constexpr uint32_t PIECE_ANIM = 0x116270;
constexpr uint32_t HEAVY_FRAME = 0x2AD78, HOMING_FRAME = 0x29F78, TERRAIN_FRAME = 0x294E0, PIECE_FRAME = 0x5BECC;
constexpr uint32_t DEBRIS_POINTER = 0x0CD448, DEBRIS_RECORD = 0x0E6000;
constexpr uint16_t SHOT_TILE = 0x480, RING_TILE = 0x4A0;

int32_t cos_of(uint32_t a) { return sin_entry((a + 64) & 255); }
int32_t sin_of(uint32_t a) { return sin_entry(a & 255); }

constexpr uint32_t packed(int8_t dx, int8_t dy, uint8_t angle, uint8_t side) {
    return uint32_t(uint8_t(dx)) << 24 | uint32_t(uint8_t(dy)) << 16 | uint32_t(angle) << 8 | side;
}

class MultipartShots : public MultipartTest {
protected:
    static constexpr uint32_t OWNER = obj_addr(3, 1);  // the body's part that fired
    static constexpr uint32_t SHOT_OBJ = obj_addr(9, 0);

    MultipartShots() {
        put_sound_commands(hm, {SOUND_BEAM, SOUND_DROP, SOUND_CHARGE_HUM, SOUND_ZONE_CLEAR, SOUND_BEAM + SOUND_ALT_SHIFT, SOUND_DROP + SOUND_ALT_SHIFT,
                                SOUND_CHARGE_HUM + SOUND_ALT_SHIFT});
        for (const uint32_t list : {HEAVY_ANIM, TERRAIN_ANIM, BEAM_GUN_ANIM, PIECE_ANIM})
            put_anim_list(hm, list, {{2, mp_tile(SHOT_TILE)}, {2, mp_tile(SHOT_TILE + 1)}, {-1, 0}});
        put_anim_list(hm, SHORT_LIST, {{1, mp_tile(SHOT_TILE)}, {1, mp_tile(SHOT_TILE + 1)}, {-1, 0}});
        for (uint32_t i = 0; i < 32; i++) hm.poke_rom32(BODY_SHOT_RING_SHOT_FRAMES + 4 * i, mp_tile(uint16_t(RING_TILE + i)));
        hm.poke_rom32(DEBRIS_POINTER, DEBRIS_RECORD);
        hm.poke_rom16(DEBRIS_RECORD, SOUND_ZONE_CLEAR);
        put_tile_frame(hm, PIECE_FRAME, 0x4C0);
        clear_terrain(hm);
    }

    // The body at (100, 50) with `status`, its part at (60, 40), and a shot
    // of that part in `state` with spawn argument `arg`.
    uint32_t shot(uint32_t state, uint32_t arg, uint8_t status = 0) {
        fresh_lists();
        put_obj(hm, 5, 0, body_at(100, 50, status));
        put_obj(hm, 3, 1, GameObj{}.handler(0x113146).parent(BODY).x(fix(60)).y(fix(40)));
        return put_obj(hm, 9, 0, GameObj{}.handler(state).parent(OWNER).param(arg).anim_list(0).anim_timer(0));
    }
    // A shot in flight at (x, y) along byte angle `angle`, speed 10, on side `side`.
    uint32_t flying(uint32_t state, int16_t x, int16_t y, uint8_t angle, uint16_t side, uint8_t status = 0) {
        const uint32_t a = shot(state, 0, status);
        GameObj o = obj(a).x(fix(x)).y(fix(y)).angle(uint16_t(angle << 8)).speed(10).hp(fix(1));
        o.frame(mp_tile(SHOT_TILE)).timer(5).put<uint16_t>(34, side);
        put_obj(hm, 9, 0, o);
        return a;
    }
};

TEST_F(MultipartShots, RowsOfTheShotsAndTheBeamGun) {
    expect_obj_rows({SHORT_START, BODY_SHOT_STATE_SHORT_TICK, HEAVY_START, BODY_SHOT_STATE_HEAVY_TICK, HOMING_START, BODY_SHOT_STATE_HOMING_TICK, TERRAIN_START, BODY_SHOT_STATE_TERRAIN_TICK,
                     RING_STATE_SHOT, BODY_SHOT_STATE_RING_SHOT_TICK, BEAM_GUN, BEAM_GUN_STATE_CHARGING, BEAM_GUN_STATE_FIRING, PIECE_START, PIECE},
                    9);
}

// ---- the starts ------------------------------------------------------------------------

TEST_F(MultipartShots, StartsUnpackTheArgumentAndSetTheirShot) {
    const struct {
        uint32_t state;
        int16_t left, right, top, bottom;
        int32_t hp, attack;
        int16_t speed;
        uint32_t frame;
        int16_t centred;
        uint8_t colour;
        std::vector<uint8_t> sounds;
        uint32_t next;
    } cases[] = {
        {SHORT_START, 5, 26, 5, 26, fix(100), 0x8000, 20, 0, 0, 0, {}, BODY_SHOT_STATE_SHORT_TICK},
        {HEAVY_START, 0, 31, 6, 9, fix(800), fix(1), 24, HEAVY_FRAME, 0, 6, {SOUND_BEAM}, BODY_SHOT_STATE_HEAVY_TICK},
        {HOMING_START, 8, 23, 8, 23, fix(8), fix(1), 0, HOMING_FRAME, 0, 0, {}, BODY_SHOT_STATE_HOMING_TICK},
        {TERRAIN_START, 5, 10, 5, 10, fix(1), fix(1), 24, TERRAIN_FRAME, 8, 0, {SOUND_DROP}, BODY_SHOT_STATE_TERRAIN_TICK},
        {RING_STATE_SHOT, 5, 10, 5, 10, fix(1), fix(5), 14, mp_tile(RING_TILE + 6), 8, 58, {}, BODY_SHOT_STATE_RING_SHOT_TICK},
    };
    for (const auto& k : cases) {
        pool_all_free(hm);
        const uint32_t s = shot(k.state, packed(4, -2, 0x30, 0));
        hm.put32(s + 16, 0);
        hm.put8(s + 29, 0);
        const RowResult r = run_obj(k.state, s);
        ASSERT_TRUE(r.done()) << hex(k.state);
        const GameObj o = obj(s);
        EXPECT_EQ(o.pixel_x(), 60 + 4 - k.centred) << hex(k.state);
        EXPECT_EQ(o.pixel_y(), 40 - 2 - k.centred) << hex(k.state);
        EXPECT_EQ(o.get<int16_t>(80), 4);
        EXPECT_EQ(o.get<int16_t>(82), -2);
        EXPECT_EQ(o.angle(), 0x3000) << hex(k.state);
        EXPECT_EQ(o.get<uint16_t>(34), 0);
        EXPECT_EQ(o.box_left(), k.left) << hex(k.state);
        EXPECT_EQ(o.box_right(), k.right);
        EXPECT_EQ(o.box_top(), k.top);
        EXPECT_EQ(o.box_bottom(), k.bottom);
        EXPECT_EQ(o.hp(), k.hp) << hex(k.state);
        EXPECT_EQ(o.attack(), k.attack) << hex(k.state);
        EXPECT_EQ(o.speed(), k.speed) << hex(k.state);
        EXPECT_EQ(o.frame(), k.frame) << hex(k.state);
        EXPECT_EQ(o.colour(), k.colour) << hex(k.state);
        EXPECT_EQ(played(r), k.sounds) << hex(k.state);
        EXPECT_EQ(o.handler(), k.next);
    }
    // The sounds of the other set while that is on.
    for (const auto& [state, sound] : {std::pair{HEAVY_START, SOUND_BEAM}, std::pair{TERRAIN_START, SOUND_DROP}}) {
        pool_all_free(hm);
        const uint32_t s = shot(state, packed(4, -2, 0x30, 0));
        hm.put8(RAM_SND_ALT, 1);
        const RowResult r = run_obj(state, s);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(sound + SOUND_ALT_SHIFT)}) << hex(state);
    }
}

// The short shot faces by its angle; the argument's side flips it.
TEST_F(MultipartShots, ShortShotFacesItsAngle) {
    const struct {
        uint8_t angle, side, flip;
    } cases[] = {{0x30, 0, 0x02}, {0x7F, 0, 0x02}, {0x80, 0, 0x00},
                 {0xF0, 0, 0x00}, {0x30, 1, 0x03}, {0x90, 0xFF, 0x01}};
    for (const auto& k : cases) {
        const uint32_t s = shot(SHORT_START, packed(0, 0, k.angle, k.side));
        ASSERT_TRUE(run_obj(SHORT_START, s).done());
        EXPECT_EQ(obj(s).flip(), k.flip) << int(k.angle) << " " << int(k.side);
        EXPECT_EQ(obj(s).get<uint16_t>(34), k.side);
        EXPECT_EQ(obj(s).timer(), 20);
    }
}

// The homing shot of the changed sides picks the first enemy in the target
// list; the enemy's picks the target player.
TEST_F(MultipartShots, HomingShotPicksItsTargetBySide) {
    for (const uint8_t side : {0, 1}) {
        const uint32_t s = shot(HOMING_START, packed(0, 0, 0x40, side));
        hm.put32(COLL_TARGET_LIST, obj_addr(6, 3));
        hm.put16(s + 6, 9);
        ASSERT_TRUE(run_obj(HOMING_START, s).done());
        EXPECT_EQ(obj(s).get<uint32_t>(58), side ? obj_addr(6, 3) : PLAYER_RECS[0]) << int(side);
        EXPECT_EQ(obj(s).timer(), 0);
    }
}

// The ring shot of the changed sides flies the mirrored way, its frame
// follows the mirrored angle and the argument's flip is cleared.
TEST_F(MultipartShots, RingShotFrameFollowsItsMirroredAngle) {
    const struct {
        uint8_t angle, side;
        uint16_t angle_after;
        uint16_t tile;
    } cases[] = {
        {0x00, 0, 0x0000, 0},  {0x30, 0, 0x3000, 6},  {0xF8, 0, 0xF800, 31}, {0x07, 0, 0x0700, 0},
        {0x30, 0xFF, 0x5000, 10}, {0x00, 1, 0x8000, 16}, {0x80, 1, 0x0000, 0},
    };
    for (const auto& k : cases) {
        const uint32_t s = shot(RING_STATE_SHOT, packed(0, 0, k.angle, k.side));
        ASSERT_TRUE(run_obj(RING_STATE_SHOT, s).done());
        EXPECT_EQ(obj(s).angle(), k.angle_after) << int(k.angle) << " " << int(k.side);
        EXPECT_EQ(obj(s).frame(), mp_tile(uint16_t(RING_TILE + k.tile))) << int(k.angle) << " " << int(k.side);
        EXPECT_EQ(obj(s).flip(), 0);
    }
}

// ---- the ticks ---------------------------------------------------------------------------

// Every tick frees a shot that all stage enemies end with or that has no
// hit points left, hands a shot the vortex holds to the explosion tick,
// enters its side's list, flies along its angle byte and frees itself off
// screen.
TEST_F(MultipartShots, TicksShareTheirSteps) {
    const uint32_t ticks[] = {BODY_SHOT_STATE_SHORT_TICK, BODY_SHOT_STATE_HEAVY_TICK, BODY_SHOT_STATE_HOMING_TICK, BODY_SHOT_STATE_TERRAIN_TICK, BODY_SHOT_STATE_RING_SHOT_TICK};
    for (const uint32_t tick : ticks) {
        // Flying on its side's list.
        for (const uint16_t side : {0, 0xFFFF}) {
            pool_all_free(hm);
            const uint32_t s = flying(tick, 100, 100, 0x40, side);
            if (tick == BODY_SHOT_STATE_HOMING_TICK) hm.put32(s + 58, PLAYER_RECS[0]);
            hm.put16(RAM_GAME_FRAME, 2);
            if (tick == BODY_SHOT_STATE_HOMING_TICK) hm.put16(s + 66, 20);  // fast: turns, keeps its speed
            ASSERT_TRUE(run_obj(tick, s).done()) << hex(tick);
            const GameObj o = obj(s);
            const int16_t speed = tick == BODY_SHOT_STATE_HOMING_TICK ? 20 : 10;
            EXPECT_EQ(o.x(), fix(100) + speed * cos_of(0x40)) << hex(tick);
            EXPECT_EQ(o.y(), fix(100) + speed * sin_of(0x40)) << hex(tick);
            const std::vector<uint32_t> listed{s};
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), side ? std::vector<uint32_t>{} : listed) << hex(tick);
            EXPECT_EQ(coll_list(hm, COLL_SHOTS), side ? listed : std::vector<uint32_t>{}) << hex(tick);
            EXPECT_EQ(tiles_from(SPRITE_FIRST).size(), 1u) << hex(tick);
            EXPECT_EQ(o.handler(), tick) << hex(tick);
        }
        // Not alive.
        for (const bool clear_all : {true, false}) {
            pool_all_free(hm);
            const uint32_t s = flying(tick, 100, 100, 0x40, 0);
            if (clear_all)
                hm.put8(RAM_GAME_FLAGS, GAME_FLAG_CLEAR_ALL);
            else
                hm.put32(s + 36, 0);
            ASSERT_TRUE(run_obj(tick, s).done()) << hex(tick);
            EXPECT_TRUE(obj_is_free(hm, 9, 0)) << hex(tick) << " " << clear_all;
            EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
            hm.put8(RAM_GAME_FLAGS, 0);
        }
        // The vortex: x from -10 to 284 (standing still: the short shot tests after its move).
        hm.put8(RAM_BOMB_STATE, 0x02);
        for (const int16_t x : {-11, -10, 284, 285}) {
            pool_all_free(hm);
            const uint32_t s = flying(tick, x, 100, 0x80, 0);
            hm.put16(s + 66, 0);
            if (tick == BODY_SHOT_STATE_HOMING_TICK) hm.put32(s + 58, PLAYER_RECS[0]);
            ASSERT_TRUE(run_obj(tick, s).done()) << hex(tick) << " " << x;
            const bool caught = x == -10 || x == 284;
            if (caught) {
                EXPECT_EQ(obj(s).handler(), COLL_STATE_VORTEX) << hex(tick) << " " << x;
            } else {
                EXPECT_NE(obj(s).handler(), COLL_STATE_VORTEX) << hex(tick) << " " << x;
            }
        }
        hm.put8(RAM_BOMB_STATE, 0);
        // The screen bounds, after the move (the fixture's -32..320 by -24..240).
        const struct {
            int16_t x, y;
            bool kept;
        } at[] = {{-32, 100, true}, {-33, 100, false}, {320, 100, true}, {321, 100, false},
                  {100, -24, true}, {100, -25, false}, {100, 240, true}, {100, 241, false}};
        for (const auto& k : at) {
            pool_all_free(hm);
            // Placed so that the move along 0x80 (left) ends on the word given.
            const uint32_t s = flying(tick, k.x, k.y, 0x80, 0);
            const int16_t speed = tick == BODY_SHOT_STATE_HOMING_TICK ? 20 : 10;
            hm.put32(s + 20, uint32_t(fix(k.x) - speed * cos_of(0x80)));
            if (tick == BODY_SHOT_STATE_HOMING_TICK) {
                hm.put32(s + 58, s);  // homing on itself: no turn
                hm.put16(s + 66, uint16_t(speed));
            }
            ASSERT_TRUE(run_obj(tick, s).done()) << hex(tick);
            EXPECT_EQ(obj_is_free(hm, 9, 0), !k.kept) << hex(tick) << " " << k.x << "," << k.y;
        }
    }
}

// A list with no frame to show, or a frame too large to draw, declines the
// animated shots' and the beam pieces' ticks before they change anything.
TEST_F(MultipartShots, AnimatedShotsDeclineOnFramesTheyCannotShow) {
    constexpr uint32_t BAD = 0x0E6200;
    put_grid_frame(hm, BAD, 0, 1, 0x700);  // no rows: 65536 of them
    for (const bool no_frame : {true, false}) {
        for (const uint32_t list : {HEAVY_ANIM, TERRAIN_ANIM, SHORT_LIST, PIECE_ANIM}) {
            if (no_frame)
                put_anim_list(hm, list, {{-1, 0}});
            else
                put_anim_list(hm, list, {{2, BAD}, {-1, 0}});
        }
        // The short-lived shot's list ending ends the shot itself.
        for (const uint32_t tick : no_frame ? std::vector<uint32_t>{BODY_SHOT_STATE_HEAVY_TICK, BODY_SHOT_STATE_TERRAIN_TICK, PIECE}
                                            : std::vector<uint32_t>{BODY_SHOT_STATE_HEAVY_TICK, BODY_SHOT_STATE_TERRAIN_TICK, PIECE, BODY_SHOT_STATE_SHORT_TICK}) {
            pool_all_free(hm);
            EXPECT_TRUE(declined_clean(run_obj(tick, flying(tick, 100, 100, 0x40, 0)))) << hex(tick) << no_frame;
        }
    }
}

// The short shot marks itself spent when its timer runs out and ends with its list.
TEST_F(MultipartShots, ShortShotLivesAsLongAsItsList) {
    const struct {
        uint16_t timer, cursor, frames;
        bool spent, freed;
    } cases[] = {{5, 0, 0, false, false}, {1, 0, 0, true, false}, {2, 0, 0, false, false},
                 {5, 6, 0, false, false}, {5, 12, 0, false, true}};
    for (const auto& k : cases) {
        pool_all_free(hm);
        const uint32_t s = flying(BODY_SHOT_STATE_SHORT_TICK, 100, 100, 0x40, 0);
        hm.put16(s + 6, k.timer);
        hm.put16(s + 58, k.cursor);
        hm.put16(s + 62, k.frames);
        hm.put8(s + 52, 0x80);
        ASSERT_TRUE(run_obj(BODY_SHOT_STATE_SHORT_TICK, s).done());
        EXPECT_EQ(obj_is_free(hm, 9, 0), k.freed) << k.timer << " " << k.cursor;
        if (k.freed) continue;
        EXPECT_EQ(obj(s).coll_flags(), k.spent ? 0x81 : 0x80) << k.timer;
        EXPECT_EQ(obj(s).timer(), k.timer - 1);
    }
}

// Fast or on odd frames the homing shot turns by its growing turn value
// toward the target until that passes 1792; slow on even frames it speeds up.
TEST_F(MultipartShots, HomingShotTurnsHarderThenFliesStraight) {
    const struct {
        const char* what;
        uint16_t frame;
        int16_t speed;
        uint16_t turn;
        int16_t tx, ty;
        int16_t speed_after;
        uint16_t turn_after, angle_after;
    } cases[] = {
        {"fast, target down and left: turns toward 96", 2, 20, 0, -100, 300, 20, 112, 0x4000 + 112},
        {"fast, target down and right: turns toward 32", 2, 20, 0, 300, 300, 20, 112, 0x4000 - 112},
        {"slow on an odd frame turns", 3, 5, 112, -100, 300, 5, 224, 0x4000 + 224},
        {"slow on an even frame speeds up", 2, 5, 112, -100, 300, 6, 112, 0x4000},
        {"straight at it: no turn", 3, 20, 0, 100, 300, 20, 112, 0x4000},
        {"the sixteenth turn", 3, 20, 1680, -100, 300, 20, 1792, 0x4000 + 1792},
        {"past 1792: straight on", 3, 20, 1792, -100, 300, 20, 1904, 0x4000},
    };
    for (const auto& k : cases) {
        pool_all_free(hm);
        hm.put16(RAM_GAME_FRAME, k.frame);
        const uint32_t s = flying(BODY_SHOT_STATE_HOMING_TICK, 100, 100, 0x40, 0);
        hm.put16(s + 32, 0x4000);
        hm.put16(s + 66, uint16_t(k.speed));
        hm.put16(s + 6, k.turn);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(k.tx).pixel_y(k.ty));
        hm.put32(s + 58, PLAYER_RECS[0]);
        hm.put8(s + 28, 3);
        ASSERT_TRUE(run_obj(BODY_SHOT_STATE_HOMING_TICK, s).done()) << k.what;
        const GameObj o = obj(s);
        EXPECT_EQ(o.speed(), k.speed_after) << k.what;
        EXPECT_EQ(o.timer(), k.turn_after) << k.what;
        EXPECT_EQ(o.angle(), k.angle_after) << k.what;
        EXPECT_EQ(o.flip(), 0) << k.what << ": (3 + 1) & 3";
    }
}

TEST_F(MultipartShots, TerrainAndADyingBodyEndTheShots) {
    const struct {
        uint32_t tick;
        int16_t probe;
    } cases[] = {{BODY_SHOT_STATE_HOMING_TICK, 16}, {BODY_SHOT_STATE_TERRAIN_TICK, 8}, {BODY_SHOT_STATE_RING_SHOT_TICK, 8}};
    for (const auto& k : cases) {
        // The probe lands on the last pixel of its cell, then on the first:
        // one pixel further, or one short, is another cell.
        for (const int16_t at : {103, 104}) {
            for (const bool on : {false, true}) {
                pool_all_free(hm);
                clear_terrain(hm);
                const uint32_t s = flying(k.tick, at, at, 0x40, 0);
                if (k.tick == BODY_SHOT_STATE_HOMING_TICK) hm.put32(s + 58, PLAYER_RECS[0]);
                put_terrain(hm, int16_t(at + k.probe), int16_t(at + k.probe), on);
                ASSERT_TRUE(run_obj(k.tick, s).done());
                EXPECT_EQ(obj_is_free(hm, 9, 0), on) << hex(k.tick) << " at " << at;
            }
        }
    }
    clear_terrain(hm);
    // Only the homing shot ends with its dying body (its parent's parent).
    for (const uint32_t tick : {BODY_SHOT_STATE_SHORT_TICK, BODY_SHOT_STATE_HEAVY_TICK, BODY_SHOT_STATE_HOMING_TICK, BODY_SHOT_STATE_TERRAIN_TICK, BODY_SHOT_STATE_RING_SHOT_TICK}) {
        pool_all_free(hm);
        const uint32_t s = flying(tick, 100, 100, 0x40, 0, MP_DYING);
        if (tick == BODY_SHOT_STATE_HOMING_TICK) hm.put32(s + 58, PLAYER_RECS[0]);
        ASSERT_TRUE(run_obj(tick, s).done());
        EXPECT_EQ(obj_is_free(hm, 9, 0), tick == BODY_SHOT_STATE_HOMING_TICK) << hex(tick);
    }
}

// ---- the beam gun ----------------------------------------------------------------------

class BeamGun : public MultipartShots {
protected:
    static constexpr uint32_t GUN = obj_addr(3, 2);

    // The beam gun spawned by the part in group 3 slot 1 of the body with `status`.
    uint32_t gun(uint32_t state, uint8_t status, uint16_t timer) {
        fresh_lists();
        put_obj(hm, 5, 0, body_at(100, 50, status));
        put_obj(hm, 3, 1, GameObj{}.handler(0x113146).parent(BODY));
        const uint32_t parent = state == BEAM_GUN ? OWNER : BODY;
        GameObj g = GameObj{}.handler(state).parent(parent).timer(timer).anim_list(0).anim_timer(0);
        if (state == BEAM_GUN) g.flip(1).zoom_x(3).anim_list(0x00040000).anim_timer(7);
        g.put<int16_t>(F_PART_DX, -120);
        g.put<int16_t>(F_PART_DY, 0);
        return put_obj(hm, 3, 2, g);
    }
};

TEST_F(BeamGun, StartTakesTheBodyAndCharges) {
    const uint32_t g = gun(BEAM_GUN, 0, 0);
    // Offsets left over in the record are replaced.
    hm.put16(g + 82, 0x5555);
    hm.put16(g + 84, 0x5555);
    const RowResult r = run_obj(BEAM_GUN, g);
    ASSERT_TRUE(r.done());
    const GameObj o = obj(g);
    EXPECT_EQ(o.parent(), BODY);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.zoom_x(), 0);
    EXPECT_EQ(o.anim_list(), 0u);
    EXPECT_EQ(o.anim_timer(), 0);
    EXPECT_EQ(o.get<int16_t>(82), -120);
    EXPECT_EQ(o.get<int16_t>(84), 0);
    EXPECT_EQ(o.timer(), 50);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_CHARGE_HUM});
    EXPECT_EQ(o.handler(), BEAM_GUN_STATE_CHARGING);
    // The other set's sound while that is on.
    const uint32_t g2 = gun(BEAM_GUN, 0, 0);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult alt = run_obj(BEAM_GUN, g2);
    hm.put8(RAM_SND_ALT, 0);
    EXPECT_EQ(played(alt), std::vector<uint8_t>{SOUND_CHARGE_HUM + SOUND_ALT_SHIFT});
}

// The gun works while its body neither dies nor, on its own side, has lost its core.
TEST_F(BeamGun, ChargesOnItsBodyThenFiresAPieceEveryFourthFrame) {
    const struct {
        uint8_t status;
        bool works;
    } bodies[] = {{0, true}, {MP_CORE_LOST, false}, {MP_CORE_LOST | MP_CAPTURED, true}, {MP_DYING, false},
                  {MP_CAPTURED | MP_DYING, false}};
    for (const auto& k : bodies) {
        pool_all_free(hm);
        uint32_t g = gun(BEAM_GUN_STATE_CHARGING, k.status, 2);
        ASSERT_TRUE(run_obj(BEAM_GUN_STATE_CHARGING, g).done());
        EXPECT_EQ(obj_is_free(hm, 3, 2), !k.works) << int(k.status);
        if (k.works) {
            EXPECT_EQ(obj(g).handler(), BEAM_GUN_STATE_CHARGING);
            EXPECT_EQ(obj(g).timer(), 1);
            EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{SHOT_TILE});
        }
        pool_all_free(hm);
        g = gun(BEAM_GUN_STATE_FIRING, k.status, 8);
        ASSERT_TRUE(run_obj(BEAM_GUN_STATE_FIRING, g).done());
        EXPECT_EQ(obj_is_free(hm, 3, 2), !k.works) << int(k.status);
        EXPECT_EQ(obj_is_free(hm, 0, 0), !k.works) << int(k.status);
    }
    // Placed on the body, captured mirrored; the charge's end starts 80 frames of fire.
    pool_all_free(hm);
    uint32_t g = gun(BEAM_GUN_STATE_CHARGING, 0, 1);
    ASSERT_TRUE(run_obj(BEAM_GUN_STATE_CHARGING, g).done());
    EXPECT_EQ(obj(g).pixel_x(), 100 - 120);
    EXPECT_EQ(obj(g).pixel_y(), 50);
    EXPECT_EQ(obj(g).timer(), 80);
    EXPECT_EQ(obj(g).handler(), BEAM_GUN_STATE_FIRING);
    // Firing: a piece on the frames whose timer is a multiple of 4, freed after the last.
    const struct {
        uint16_t timer;
        bool piece, freed;
    } fire[] = {{80, true, false}, {79, false, false}, {4, true, false}, {2, false, false}, {1, false, true}};
    for (const auto& k : fire) {
        pool_all_free(hm);
        g = gun(BEAM_GUN_STATE_FIRING, 0, k.timer);
        ASSERT_TRUE(run_obj(BEAM_GUN_STATE_FIRING, g).done());
        EXPECT_EQ(!obj_is_free(hm, 0, 0), k.piece) << k.timer;
        EXPECT_EQ(obj_is_free(hm, 3, 2), k.freed) << k.timer;
        if (k.piece) {
            EXPECT_EQ(obj(obj_addr(0, 0)).handler(), PIECE_START);
            EXPECT_EQ(obj(obj_addr(0, 0)).parent(), g);
        }
        if (!k.freed) { EXPECT_EQ(obj(g).timer(), k.timer - 1); }
    }
    // Pieces go to group 0 alone: with it full, a firing frame fires none.
    pool_all_free(hm);
    fill_group(0);
    g = gun(BEAM_GUN_STATE_FIRING, 0, 8);
    ASSERT_TRUE(run_obj(BEAM_GUN_STATE_FIRING, g).done());
    EXPECT_TRUE(live(1, PIECE_START).empty());
    EXPECT_EQ(obj(g).timer(), 7);
    // A charge whose animation has no frame to show is left to the interpreter.
    pool_all_free(hm);
    put_anim_list(hm, BEAM_GUN_ANIM, {{-1, 0}});
    EXPECT_TRUE(declined_clean(run_obj(BEAM_GUN_STATE_CHARGING, gun(BEAM_GUN_STATE_CHARGING, 0, 2))));
    // So is one whose frame is too large for the sprite list.
    pool_all_free(hm);
    put_grid_frame(hm, 0x0E6200, 0, 1, 0x700);  // no rows: 65536 of them
    put_anim_list(hm, BEAM_GUN_ANIM, {{2, 0x0E6200}, {-1, 0}});
    EXPECT_TRUE(declined_clean(run_obj(BEAM_GUN_STATE_CHARGING, gun(BEAM_GUN_STATE_CHARGING, 0, 2))));
}

// A piece flies left from the body, or right as a player weapon once the
// enemy has changed sides.
TEST_F(BeamGun, PieceStartsOnTheBodyFacingItsSide) {
    for (const bool captured : {false, true}) {
        pool_all_free(hm);
        const uint32_t g = gun(BEAM_GUN_STATE_FIRING, captured ? MP_CAPTURED : 0, 8);
        const uint32_t p = put_obj(hm, 0, 0, GameObj{}.handler(PIECE_START).parent(g).hp(fix(9)).attack(fix(9)));
        hm.put8(RAM_SND_ALT, captured ? 1 : 0);  // the other sound set with the second
        const RowResult r = run_obj(PIECE_START, p);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(p);
        EXPECT_EQ(o.parent(), BODY);
        EXPECT_EQ(o.box_left(), captured ? 55 : 4);
        EXPECT_EQ(o.box_right(), captured ? 75 : 24);
        EXPECT_EQ(o.box_top(), 4);
        EXPECT_EQ(o.box_bottom(), 27);
        EXPECT_EQ(o.angle(), captured ? 0 : 0x8000);
        EXPECT_EQ(o.get<uint16_t>(34), captured ? 0xFFFF : 0);
        EXPECT_EQ(o.speed(), 30);
        EXPECT_EQ(o.hp(), 100 << 16) << "the integer words only";
        EXPECT_EQ(o.attack(), 1 << 16);
        EXPECT_EQ(o.frame(), PIECE_FRAME);
        // Captured, mirrored about the body's left edge by the frame's width.
        const int16_t cells = 1;
        EXPECT_EQ(o.pixel_x(), captured ? 100 + 92 - 16 * cells : 100 - 92);
        EXPECT_EQ(o.pixel_y(), 50 - 8);
        EXPECT_EQ(o.colour(), 14);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(captured ? SOUND_BEAM + SOUND_ALT_SHIFT : SOUND_BEAM)});
        EXPECT_EQ(o.handler(), PIECE);
    }
}

TEST_F(BeamGun, PieceFliesUntilOffScreenOrBurstsIntoDebris) {
    const struct {
        const char* what;
        int16_t x;
        uint16_t angle, side;
        bool dead, bomb;
        bool kept, debris;
        bool vortex = false;  // the vortex pulls it in
    } cases[] = {
        {"flying left", 100, 0x8000, 0, false, false, true, false},
        {"last x on the left", -79, 0x8000, 0, false, false, true, false},
        {"off the left", -80, 0x8000, 0, false, false, false, false},
        {"last x on the right", 319, 0, 0xFFFF, false, false, true, false},
        {"off the right", 320, 0, 0xFFFF, false, false, false, false},
        {"hit", 100, 0x8000, 0, true, false, false, true},
        {"the bomb goes off", 100, 0x8000, 0, false, true, false, true},
        {"in the vortex", 100, 0x8000, 0, false, false, false, false, true},
    };
    for (const auto& k : cases) {
        pool_all_free(hm);
        hm.put8(RAM_BOMB_STATE, k.bomb ? 0x04 : k.vortex ? 0x02 : 0);
        fresh_lists();
        put_obj(hm, 5, 0, body_at(100, 50));
        // Placed so that the move ends on the x word given.
        const int32_t dx = 30 * cos_of(k.angle >> 8), start = fix(k.x) - dx;
        // Its state word left elsewhere: the row re-arms itself.
        GameObj o = GameObj{}.handler(PIECE_START).parent(BODY).x(start).y(fix(60)).angle(k.angle).speed(30)
                            .anim_list(0).anim_timer(0);
        o.hp(k.dead ? 0 : fix(100)).frame(PIECE_FRAME).put<uint16_t>(34, k.side);
        const uint32_t p = put_obj(hm, 0, 0, o);
        const RowResult r = run_obj(PIECE, p);
        ASSERT_TRUE(r.done()) << k.what;
        if (k.vortex) {
            EXPECT_EQ(obj(p).handler(), COLL_STATE_VORTEX);
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{p}) << "listed before the pull";
            continue;
        }
        EXPECT_EQ(obj_is_free(hm, 0, 0), !k.kept && !k.debris) << k.what;
        if (k.debris) {
            EXPECT_EQ(obj(p).handler(), PROJ_STATE_DEATH) << k.what;
            EXPECT_EQ(obj(p).param(), DEBRIS_RECORD + 2);
            EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_ZONE_CLEAR}) << k.what;
            const int16_t before = int16_t(uint32_t(k.dead ? start : fix(k.x)) >> 16);
            EXPECT_EQ(obj(p).pixel_x(), before + 32) << k.what;
            EXPECT_EQ(obj(p).pixel_y(), 68) << k.what;
            EXPECT_TRUE(tiles_from(SPRITE_FIRST).empty());
            continue;
        }
        if (k.kept) {
            EXPECT_EQ(obj(p).x(), fix(k.x)) << k.what;
            EXPECT_EQ(obj(p).handler(), PIECE);
        }
        EXPECT_FALSE(tiles_from(SPRITE_FIRST).empty()) << k.what;
        const std::vector<uint32_t> listed{p};
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.side ? std::vector<uint32_t>{} : listed) << k.what;
        EXPECT_EQ(coll_list(hm, COLL_SHOTS), k.side ? listed : std::vector<uint32_t>{}) << k.what;
    }
}

}  // namespace
