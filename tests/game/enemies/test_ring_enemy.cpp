// The ring enemy, each state called through its row: the ring the body
// builds and closes, the body's steering, spin and lunge cycle, the ring
// pieces, chain heads and tails on the ring, the two drawing objects, the
// captured body with its input-sequence recorder, and the beam.
#include <vector>

#include "game/core/obj_init.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_116922.h"
#include "game/enemies/stage_enemies_3/obj_1165CC.h"
#include "game/enemies/stage_enemies_3/obj_11792A.h"
#include "game/enemies/stage_enemies_3/ring_enemy.h"
#include "game/core/input.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "tests/game/enemies/multipart_fixture.h"
#include "tests/support/rng_kit.h"

namespace {

using namespace tq_test;

constexpr uint32_t TICK = 0x116802;
constexpr uint32_t DYING = 0x116992;
constexpr uint32_t PIECE_START = 0x116DD2, PIECE = 0x116E22, HEAD_START = 0x116B0C, HEAD = 0x116B86;
constexpr uint32_t TAIL_START = 0x116C48, TAIL = 0x116C9A;
constexpr uint32_t BACK_START = 0x116EDC, BACK = 0x116EE4, FRONT_START = 0x116F7A, FRONT = 0x116F82;
constexpr uint32_t BEAM_START = 0x11792A;
constexpr uint32_t CORE_RECORD = 0x1175DE, ARMOUR_A = 0x1176AA, ARMOUR_B = 0x117696, ARMOUR_C = 0x1176A0;
constexpr uint32_t EMITTER_FRAMES = 0x117B34;

constexpr uint32_t INPUT_CHANNEL = input_channel_addr(1);

constexpr uint16_t RING_TILE = 0x380, BEAM_TILE = 0x4C8, EMITTER_TILE = 0x4CC;

// Fields.
constexpr uint32_t F_HELD_A = 8, F_HELD_B = 12, F_LUNGE = 34, F_TX = 44, F_TY = 48, F_TARGET = 58;
constexpr uint32_t F_SPIN = 62, F_SPIN_FRAMES = 64, F_FIRST = 68, F_LAST = 72, F_PREV = 68, F_NEXT = 72;
constexpr uint32_t F_TAIL = 80, F_SHAPE = 32, F_TILT = 84, F_PLACE = 34;

int32_t cos_word(uint32_t i) { return sin_entry(i + 64); }

std::vector<uint8_t> longs_bytes(std::initializer_list<uint32_t> longs) {
    std::vector<uint8_t> out;
    for (const uint32_t v : longs)
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
    return out;
}

class RingEnemy : public MultipartTest {
protected:
    static constexpr uint32_t RING_BODY = obj_addr(5, 0);

    RingEnemy() {
        put_sound_commands(hm, {SOUND_CHARGE_HUM, SOUND_BEAM, SOUND_CHARGE_HUM + SOUND_ALT_SHIFT, SOUND_BEAM + SOUND_ALT_SHIFT});
        for (uint32_t i = 0; i < 128; i++) hm.poke_rom32(ROM_RING_FRAMES + 4 * i, mp_tile(uint16_t(RING_TILE + i)));
        // The ring enemy's core and armour records, the core's like the stage-table enemy's.
        for (uint32_t i = 0; i < 22; i++) hm.poke_rom8(CORE_RECORD + i, hm.rom.at(STAGE_MP_CORE_RECORD + i));
        put_anim_list(hm, CORE_RECORD + 22, {{5, mp_tile(CAPTURE_TILE)}, {-1, 0}});
        put_part_record(ARMOUR_A, -10, 0, -4, -4, 4, 4);
        hm.poke_rom32(ARMOUR_A + 6, 0x1140B4);
        put_part_record(ARMOUR_B, 10, 0, -4, -4, 4, 4);
        hm.poke_rom32(ARMOUR_B + 6, 0x1140B4);
        put_part_record(ARMOUR_C, 0, 10, -4, -4, 4, 4);
        hm.poke_rom32(ARMOUR_C + 6, 0x1140A6);
        put_tile_frame(hm, ROM_FRAME_BEAM, BEAM_TILE);
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom32(EMITTER_FRAMES + 4 * i, mp_tile(uint16_t(EMITTER_TILE + i)));
        hm.put16(RAM_RING_ROTATION, 0);
        hm.put16(RAM_MP_RING_SHAPE, 0x3A00);
        hm.put16(RAM_RING_TILT, 0);
        hm.put32(PLAYER_RECS[0] + 68, INPUT_CHANNEL);
        hm.put8(INPUT_CHANNEL, 0xFF);
        hm.put8(INPUT_CHANNEL + 1, 0xFF);
    }

    // The ring body at (x, y) in `state`, aiming at player 1.
    GameObj ring_body(int16_t x, int16_t y, uint32_t state = TICK, uint8_t status = 0) const {
        GameObj o = GameObj{}.handler(state).x(fix(x)).y(fix(y)).hp(fix(100)).speed(4).timer(100).hit_by(0);
        o.put<uint8_t>(F_STATUS, status);
        o.put<uint8_t>(F_FIRE, 0);
        for (const uint32_t w : {F_LUNGE, F_SPIN, F_SPIN_FRAMES}) o.put<uint16_t>(w, 0);
        o.put<uint16_t>(F_STEER, 900);
        o.put<uint32_t>(F_TARGET, PLAYER_RECS[0]);
        return o;
    }

    // Links `elements` into a closed ring of the body, in this order.
    void link_ring(const std::vector<uint32_t>& elements) const {
        const size_t n = elements.size();
        for (size_t i = 0; i < n; i++) {
            hm.put32(elements[i] + F_NEXT, elements[(i + 1) % n]);
            hm.put32(elements[i] + F_PREV, elements[(i + n - 1) % n]);
        }
        hm.put32(RING_BODY + F_FIRST, elements.front());
        hm.put32(RING_BODY + F_LAST, elements.back());
    }

    std::vector<uint32_t> walk(uint32_t from, uint32_t link, size_t n) const {
        std::vector<uint32_t> out;
        for (uint32_t e = from; out.size() < n; e = hm.ram32(e + link)) out.push_back(e);
        return out;
    }
};

TEST_F(RingEnemy, RowsOfTheRingEnemy) {
    expect_obj_rows({RING_STATE_BUILDING, RING_STATE_CLOSING, TICK, RING_STATE_CAPTURED_DYING, RING_STATE_FREE, PIECE_START, PIECE, HEAD_START, HEAD, TAIL_START,
                     TAIL, BACK_START, BACK, FRONT_START, FRONT, BEAM_START, RING_BEAM_STATE_TICK},
                    9);
    expect_fn_rows({RING_STATE_CAPTURED, RING_STATE_RECORDER, CAPTURED_RING_STATE_RECORDER_TICK}, 9);
}

// ---- building the ring ------------------------------------------------------------------

// The body leaves the list it was made in and spawns its eight pieces; two
// frames later it closes their ring and spawns its parts, back drawer first.
TEST_F(RingEnemy, BodyBuildsAClosedRingAndSpawnsItsPartsInOrder) {
    const uint32_t before = obj_addr(7, 0), after = obj_addr(7, 1);
    put_obj(hm, 7, 0, GameObj{}.handler(0x100000));
    put_obj(hm, 7, 1, GameObj{}.handler(0x100000));
    GameObj b = ring_body(100, 80, RING_STATE_BUILDING).timer(2).coll_flags(4).hit_by(1).colour(0x40).base_colour(9);
    b.put<uint32_t>(F_PREV, before);
    b.put<uint32_t>(F_NEXT, after);
    put_obj(hm, 5, 0, b);
    ASSERT_TRUE(run_obj(RING_STATE_BUILDING, RING_BODY).done());
    EXPECT_EQ(obj(RING_BODY).handler(), RING_STATE_BUILDING) << "still counting";
    EXPECT_TRUE(live_in(3, PIECE_START).empty());

    ASSERT_TRUE(run_obj(RING_STATE_BUILDING, RING_BODY).done());
    EXPECT_EQ(hm.ram32(after + F_NEXT), before);
    EXPECT_EQ(hm.ram32(before + F_PREV), after);
    EXPECT_EQ(hm.ram32(RING_BODY + F_FIRST), 0u);
    EXPECT_EQ(hm.ram32(RING_BODY + F_LAST), 0u);
    const std::vector<uint32_t> pieces = live_in(3, PIECE_START);
    ASSERT_EQ(pieces.size(), 8u);
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(obj(pieces[i]).param(), 0x1000 + 0x2000 * i);
        EXPECT_EQ(obj(pieces[i]).parent(), RING_BODY);
    }
    EXPECT_EQ(obj(RING_BODY).handler(), RING_STATE_CLOSING);
    EXPECT_EQ(obj(RING_BODY).timer(), 2);

    // The pieces join the ring as they start; the body closes it at its expiry.
    hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
    run_loops(2);
    EXPECT_EQ(obj(RING_BODY).handler(), TICK);
    const std::vector<uint32_t> forward = walk(hm.ram32(RING_BODY + F_FIRST), F_NEXT, 9);
    const std::vector<uint32_t> backward = walk(hm.ram32(RING_BODY + F_LAST), F_PREV, 9);
    EXPECT_EQ(std::vector<uint32_t>(forward.begin(), forward.begin() + 8), pieces);
    EXPECT_EQ(forward[8], pieces[0]) << "closed forward";
    EXPECT_EQ(std::vector<uint32_t>(backward.rbegin() + 1, backward.rend()), pieces);
    EXPECT_EQ(backward[8], pieces[7]) << "closed backward";

    const std::vector<std::pair<uint32_t, uint32_t>> parts = {
        {BACK_START, 0}, {STAGE_MP_STATE_CORE_START, CORE_RECORD}, {STAGE_MP_STATE_ARMOUR_START, ARMOUR_A}, {STAGE_MP_STATE_ARMOUR_START, ARMOUR_B},
        {STAGE_MP_STATE_ARMOUR_START, ARMOUR_C}, {FRONT_START, 0}, {MP_STATE_SMOKE, 0}};
    for (uint32_t i = 0; i < parts.size(); i++) {
        const GameObj p = obj(obj_addr(3, 8 + i));
        EXPECT_EQ(p.handler(), parts[i].first) << i;
        EXPECT_EQ(p.param(), parts[i].second) << i;
        EXPECT_EQ(p.parent(), RING_BODY);
    }
    const GameObj o = obj(RING_BODY);
    EXPECT_EQ(hm.ram16(RAM_MP_RING_SHAPE), 0x3A00);
    EXPECT_EQ(o.timer(), 180);
    EXPECT_EQ(o.get<uint32_t>(F_TARGET), PLAYER_RECS[1]) << "the player targeted now";
    EXPECT_EQ(o.coll_flags() | o.hit_by() | o.colour() | o.base_colour(), 0);
    EXPECT_EQ(o.get<uint16_t>(F_SPIN) | o.get<uint16_t>(F_SPIN_FRAMES) | o.get<uint16_t>(F_LUNGE), 0);

    // From then on the whole enemy runs through its rows; the back half of
    // the ring is drawn before the parts, the front half after them.
    hm.put16(RAM_RING_ROTATION, 0x0800);
    run_loops(2);
    const std::vector<uint16_t> tiles = tiles_from(SPRITE_FIRST);
    ASSERT_FALSE(tiles.empty());
    std::vector<size_t> ring_at, core_at;
    for (size_t i = 0; i < tiles.size(); i++) {
        if (tiles[i] >= RING_TILE && tiles[i] < RING_TILE + 128) ring_at.push_back(i);
        if (tiles[i] == CORE_TILE || tiles[i] == CORE_TILE + 1) core_at.push_back(i);
    }
    ASSERT_EQ(core_at.size(), 1u);
    ASSERT_EQ(ring_at.size(), 8u) << "every piece once";
    EXPECT_LT(ring_at.front(), core_at[0]);
    EXPECT_GT(ring_at.back(), core_at[0]);
}

// A ring that a full group cut short is closed between the pieces it has.
TEST_F(RingEnemy, ShortRingClosesBetweenThePiecesItHas) {
    fill_group(3, 3);
    fill_group(4);
    put_obj(hm, 5, 0, ring_body(100, 80, RING_STATE_BUILDING).timer(1));
    ASSERT_TRUE(run_obj(RING_STATE_BUILDING, RING_BODY).done());
    const std::vector<uint32_t> pieces = live_in(3, PIECE_START);
    ASSERT_EQ(pieces.size(), 3u);
    for (const uint32_t p : pieces) {
        hm.put32(p + F_TAIL, 0x00DEAD00);  // what the slot held before
        ASSERT_TRUE(run_obj(PIECE_START, p).done());
        EXPECT_EQ(hm.ram32(p + F_TAIL), 0u);
    }
    hm.put16(RING_BODY + 6, 1);
    hm.put32(RING_BODY, RING_STATE_CLOSING);
    ASSERT_TRUE(run_obj(RING_STATE_CLOSING, RING_BODY).done());
    EXPECT_EQ(walk(pieces[0], F_NEXT, 4), (std::vector<uint32_t>{pieces[0], pieces[1], pieces[2], pieces[0]}));
    EXPECT_EQ(walk(pieces[0], F_PREV, 4), (std::vector<uint32_t>{pieces[0], pieces[2], pieces[1], pieces[0]}));
}

// With group 3 full the pieces and then the parts go to group 4.
TEST_F(RingEnemy, AFullGroupThreeSendsTheRingAndItsPartsToGroupFour) {
    fill_group(3);
    put_obj(hm, 5, 0, ring_body(100, 80, RING_STATE_BUILDING).timer(1));
    ASSERT_TRUE(run_obj(RING_STATE_BUILDING, RING_BODY).done());
    ASSERT_EQ(live(4, PIECE_START).size(), 8u);
    hm.put16(RING_BODY + 6, 1);
    hm.put32(RING_BODY, RING_STATE_CLOSING);
    ASSERT_TRUE(run_obj(RING_STATE_CLOSING, RING_BODY).done());
    const uint32_t parts[] = {BACK_START, STAGE_MP_STATE_CORE_START, STAGE_MP_STATE_ARMOUR_START, STAGE_MP_STATE_ARMOUR_START,
                              STAGE_MP_STATE_ARMOUR_START, FRONT_START, MP_STATE_SMOKE};
    for (uint32_t i = 0; i < std::size(parts); i++) EXPECT_EQ(obj(obj_addr(4, 8 + i)).handler(), parts[i]) << i;
}

// ---- the body ---------------------------------------------------------------------------

TEST_F(RingEnemy, BodyEndsDiesOrHandsOverWhenCaptured) {
    const struct {
        const char* what;
        uint8_t status;
        int32_t hp;
        bool clear_all;
        uint32_t next;
    } cases[] = {
        {"hit points gone", 0, 0, false, DYING},
        {"told to end", 0, fix(5), true, DYING},
        {"captured", MP_CAPTURED, fix(5), false, RING_STATE_CAPTURED},
        {"captured and dead", MP_CAPTURED, -1, false, DYING},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        fill_group(3);  // the recorder goes to group 4
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
        GameObj b = ring_body(100, 80, TICK, k.status).hp(k.hp).colour(0x40).base_colour(9);
        b.put<uint8_t>(F_FIRE, 3);
        b.put<uint16_t>(F_SPIN, 500);
        b.put<uint16_t>(F_LUNGE, 2);
        b.hit_partner(PLAYER_RECS[1]);
        put_obj(hm, 5, 0, b);
        ASSERT_TRUE(run_obj(TICK, RING_BODY).done());
        const GameObj o = obj(RING_BODY);
        EXPECT_EQ(o.handler(), k.next);
        EXPECT_EQ(o.get<uint8_t>(F_FIRE), 0);
        EXPECT_EQ(o.colour(), 9);
        if (k.next == DYING) {
            EXPECT_EQ(o.timer(), 120);
            EXPECT_EQ(o.get<uint8_t>(F_STATUS), k.status | MP_DYING);
            EXPECT_TRUE(live(4, RING_STATE_RECORDER).empty());
        } else {
            EXPECT_EQ(o.timer(), 1200);
            EXPECT_EQ(o.get<uint16_t>(F_SPIN), 0);
            EXPECT_EQ(o.get<uint16_t>(F_LUNGE), 0);
            const std::vector<uint32_t> rec = live(4, RING_STATE_RECORDER);
            ASSERT_EQ(rec.size(), 1u);
            EXPECT_EQ(obj(rec[0]).param(), PLAYER_RECS[1]) << "the capturing player";
        }
    }
}

// Steering: the target is the player's position and (140, 16) beyond; once
// the steering frames run out the body makes for (600, 80) and leaves from
// x 440, freeing what it holds.
TEST_F(RingEnemy, BodyTargetsThePlayerThenLeavesToTheRight) {
    const uint32_t held_a = obj_addr(6, 0), held_b = obj_addr(6, 1);
    const struct {
        int16_t x;
        uint16_t steer;
        bool leaves;
        int16_t tx, ty;
    } cases[] = {{100, 5, false, 100 + 140, 150 + 16},
                 {100, 1, false, 600, 80},
                 {439, 1, false, 600, 80},
                 {440, 1, true, 0, 0},
                 {440, 0, true, 0, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        put_obj(hm, 6, 0, GameObj{}.handler(0x100000));
        put_obj(hm, 6, 1, GameObj{}.handler(0x100000));
        GameObj b = ring_body(k.x, 80);
        b.put<uint16_t>(F_STEER, k.steer);
        b.put<uint16_t>(F_LUNGE, 5);
        b.put<uint32_t>(F_HELD_A, held_a);
        b.put<uint32_t>(F_HELD_B, held_b);
        put_obj(hm, 5, 0, b);
        ASSERT_TRUE(run_obj(TICK, RING_BODY).done());
        const GameObj o = obj(RING_BODY);
        EXPECT_EQ(obj_is_free(hm, 6, 0), k.leaves);
        EXPECT_EQ(obj_is_free(hm, 6, 1), k.leaves);
        if (k.leaves) {
            EXPECT_EQ(o.handler(), RING_STATE_FREE);
            EXPECT_EQ(o.get<uint8_t>(F_STATUS), MP_GONE);
            continue;
        }
        EXPECT_EQ(o.handler(), TICK);
        EXPECT_EQ(o.get<int16_t>(F_TX), k.tx);
        EXPECT_EQ(o.get<int16_t>(F_TY), k.ty);
        EXPECT_EQ(o.get<uint16_t>(F_TX + 2), hm.ram16(PLAYER_RECS[0] + 22)) << "the player's fraction comes along";
        EXPECT_EQ(o.get<uint16_t>(F_TY + 2), hm.ram16(PLAYER_RECS[0] + 26));
    }
}

// The lunge cycle: aim and drift, swell until the ring is at its widest,
// lunge while the ring snaps shut and the speed runs down on even frames.
TEST_F(RingEnemy, LungeCycleAimsSwellsAndLunges) {
    const struct {
        const char* what;
        int16_t phase, shape, speed;
        uint16_t frame;
        int16_t phase_after, shape_after, speed_after;
        int32_t dx, dy;  // 16.16 moves of the body
    } cases[] = {
        {"resting", -5, 0x1000, 7, 1, -4, 0x1000, 7, -0x4000, 0x4000},
        {"aims", 0, 0x1000, 7, 1, 1, 0x1000, 20, -0x4000, 0x4000},
        {"swells", 1, 0x1000, 7, 1, 1, 0x1200, 7, -0x4000, 0x2000},
        {"swells to the widest", 1, 0x4E00, 7, 1, 2, 0x5000, 7, -0x4000, 0x2000},
        {"widest at 0x4FFF", 1, 0x4DFF, 7, 1, 1, 0x4FFF, 7, -0x4000, 0x2000},
        {"lunges, odd frame", 2, 0x5000, 7, 1, 2, 0x4C00, 7, 7 * cos_word(0x40), 7 * sin_entry(0x40)},
        {"lunges, even frame", 2, 0x5000, 7, 2, 2, 0x4C00, 6, 7 * cos_word(0x40), 7 * sin_entry(0x40)},
        {"rests at speed 1", 2, -1800, 1, 2, -20, -2048, 0, cos_word(0x40), sin_entry(0x40)},
        {"past the cycle", 3, 0x1000, 7, 1, 3, 0x1000, 7, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(RAM_MP_RING_SHAPE, uint16_t(k.shape));
        hm.put16(RAM_RING_ROTATION, 0x100);
        // The target lies straight below the body: angle 0x40.
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100 - 140).pixel_y(200));
        GameObj b = ring_body(100, 80).speed(k.speed).angle(0x40);
        b.put<int16_t>(F_LUNGE, k.phase);
        b.put<uint16_t>(F_SPIN, 40);
        put_obj(hm, 5, 0, b);
        const int32_t x0 = obj(RING_BODY).x(), y0 = obj(RING_BODY).y();
        ASSERT_TRUE(run_obj(TICK, RING_BODY).done());
        const GameObj o = obj(RING_BODY);
        EXPECT_EQ(o.get<int16_t>(F_LUNGE), k.phase_after);
        EXPECT_EQ(int16_t(hm.ram16(RAM_MP_RING_SHAPE)), k.shape_after);
        EXPECT_EQ(o.speed(), k.speed_after);
        EXPECT_EQ(o.x() - x0, k.dx);
        EXPECT_EQ(o.y() - y0, k.dy);
        EXPECT_EQ(o.angle(), 0x40);
        EXPECT_EQ(o.get<int16_t>(F_SPIN), 24) << "the spin slows";
        EXPECT_EQ(hm.ram16(RAM_RING_ROTATION), 0x100 + 24);
    }
    // Aiming takes the angle to the target.
    put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(100 - 140 + 60).pixel_y(80 - 16));
    GameObj aiming = ring_body(100, 80).angle(0x40);
    aiming.put<int16_t>(F_LUNGE, 0);
    put_obj(hm, 5, 0, aiming);
    ASSERT_TRUE(run_obj(TICK, RING_BODY).done());
    EXPECT_EQ(obj(RING_BODY).angle(), 0) << "straight right";
}

// The spin attack: the spin climbs 16 a frame to 1024 while the ring
// swells back to its start shape; after 221 frames it ends and the spin
// falls back 16 a frame.
TEST_F(RingEnemy, SpinAttackClimbsHoldsAndFallsBack) {
    hm.put16(RAM_MP_RING_SHAPE, 0x3800);
    GameObj b = ring_body(100, 80).timer(2000).speed(5);
    b.put<uint8_t>(F_FIRE, RING_SPIN_ATTACK);
    b.put<uint16_t>(F_LUNGE, 1);
    b.put<uint16_t>(F_STEER, 3000);
    put_obj(hm, 5, 0, b);
    uint16_t rotation = 0;
    for (int frame = 1; frame <= 224; frame++) {
        hm.put16(RAM_GAME_FRAME, uint16_t(2 * frame + 1));
        const int32_t x0 = obj(RING_BODY).x(), y0 = obj(RING_BODY).y();
        ASSERT_TRUE(run_obj(TICK, RING_BODY).done());
        const GameObj o = obj(RING_BODY);
        const int16_t want = frame <= 221 ? int16_t(std::min(16 * frame, 1024))
                                          : int16_t(1024 - 16 * (frame - 221));
        ASSERT_EQ(o.get<int16_t>(F_SPIN), want) << frame;
        rotation = uint16_t(rotation + want);
        ASSERT_EQ(hm.ram16(RAM_RING_ROTATION), rotation) << frame;
        if (frame <= 221) {
            ASSERT_EQ(o.x() - x0, -0x4000);
            ASSERT_EQ(o.y() - y0, 0x4000);
            ASSERT_EQ(o.get<uint16_t>(F_LUNGE), 1) << "no lunge during the attack";
        }
        if (frame <= 3) {
            EXPECT_EQ(hm.ram16(RAM_MP_RING_SHAPE), std::min(0x3800 + 0x100 * frame, 0x3A00))
                << "swells back to its start, no further";
        }
        if (frame == 220) {
            EXPECT_EQ(o.get<uint8_t>(F_FIRE), RING_SPIN_ATTACK);
        }
        if (frame == 221) {
            EXPECT_EQ(o.get<uint8_t>(F_FIRE), 0);
            EXPECT_EQ(o.get<uint16_t>(F_SPIN_FRAMES), 0);
            EXPECT_EQ(o.speed(), 5) << "the word after the count is left alone";
        }
    }
}

// The frame and side tests at the end of every tick, the core lost and the
// capture's tilt.
TEST_F(RingEnemy, BodyTickRequestsAndTheRingWithoutItsCore) {
    const struct {
        const char* what;
        int16_t x;
        uint8_t status;
        uint16_t frame, timer, steer;
        int16_t shape;
        uint8_t fire_after;
        int16_t shape_after;
        uint16_t tilt_after, timer_after;
    } cases[] = {
        // The body drifts a quarter pixel left before the side test.
        {"spin on the right", 162, 0, 0x400, 50, 900, 0x1000, RING_SPIN_ATTACK, 0x1000, 0x1234, 49},
        {"no spin at x 160", 161, 0, 0x400, 50, 900, 0x1000, 0, 0x1000, 0x1234, 49},
        {"no spin off the period", 200, 0, 0x401, 50, 900, 0x1000, 0, 0x1000, 0x1234, 49},
        {"spin at one period", 200, 0, 0x200, 50, 900, 0x1000, RING_SPIN_ATTACK, 0x1000, 0x1234, 49},
        {"no spin at half the period", 200, 0, 0x100, 50, 900, 0x1000, 0, 0x1000, 0x1234, 49},
        {"fire cycle ends", 100, 0, 1, 1, 900, 0x1000, RING_FIRE, 0x1000, 0x1234, 180},
        {"no fire once steering ends", 100, 0, 1, 1, 1, 0x1000, 0, 0x1000, 0x1234, 180},
        {"core lost", 100, MP_CORE_LOST, 1, 50, 900, 0x1000, 0, 0x0F00, 0x1234, 49},
        {"core lost, shape at its least", 100, MP_CORE_LOST, 1, 50, 900, -1900, 0, -2048, 0x1234, 49},
        {"capturing", 100, MP_CORE_LOST | MP_CAPTURING, 1, 50, 900, 0x1000, 0, 0x0F00, 0x8000, 49},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(RAM_MP_RING_SHAPE, uint16_t(k.shape));
        hm.put16(RAM_RING_TILT, 0x1234);
        hm.put16(RAM_RING_ROTATION, 0x700);
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[1]);
        GameObj b = ring_body(k.x, 80, TICK, k.status).timer(k.timer).hit_by(1).colour(0);
        b.put<uint16_t>(F_STEER, k.steer);
        b.put<int16_t>(F_LUNGE, -3);
        b.put<uint16_t>(F_SPIN, 24);
        put_obj(hm, 5, 0, b);
        const int32_t x0 = obj(RING_BODY).x();
        ASSERT_TRUE(run_obj(TICK, RING_BODY).done());
        const GameObj o = obj(RING_BODY);
        EXPECT_EQ(o.get<uint8_t>(F_FIRE), k.fire_after);
        EXPECT_EQ(int16_t(hm.ram16(RAM_MP_RING_SHAPE)), k.shape_after);
        EXPECT_EQ(hm.ram16(RAM_RING_TILT), k.tilt_after);
        EXPECT_EQ(o.timer(), k.timer_after);
        EXPECT_EQ(o.get<uint32_t>(F_TARGET), k.timer == 1 ? PLAYER_RECS[1] : PLAYER_RECS[0]);
        EXPECT_EQ(o.colour(), 0x40) << "flashes when hit";
        const bool core_lost = k.status & MP_CORE_LOST;
        EXPECT_EQ(hm.ram16(RAM_RING_ROTATION), core_lost ? 0x700 : 0x708) << "the slowed spin turns the ring";
        EXPECT_EQ(o.get<uint16_t>(F_SPIN), core_lost ? 24 : 8);
        EXPECT_EQ(o.x() == x0, core_lost) << "only the core keeps the body moving";
        EXPECT_EQ(o.get<int16_t>(F_LUNGE), core_lost ? -3 : -2);
    }
}

TEST_F(RingEnemy, VortexPullsTheBodyRound) {
    hm.put8(RAM_BOMB_STATE, 0x02);
    hm.put32(RAM_RNG_SEED, 0);  // the step gives 5: speed 0
    const struct {
        int16_t x;
        bool pulled;
    } cases[] = {{-11, false}, {-10, true}, {284, true}, {285, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.x);
        hm.put32(RAM_RNG_SEED, 0x00010000);  // draw 7: speed 2
        GameObj b = ring_body(k.x, 116).speed(9);
        b.put<int16_t>(F_LUNGE, 5);
        b.put<uint16_t>(F_SPIN, 0);
        put_obj(hm, 5, 0, b);
        const int32_t y0 = obj(RING_BODY).y();
        ASSERT_TRUE(run_obj(TICK, RING_BODY).done());
        EXPECT_EQ(obj(RING_BODY).speed(), 9) << "its own speed kept";
        // Around the centre on the x axis: angle 0 or 128, plus 88.
        const uint32_t a = ((k.x >= 160 ? 0 : 128) + 88) & 255;
        EXPECT_EQ(obj(RING_BODY).y() - y0, k.pulled ? 2 * sin_entry(a) : 0);
    }
}

TEST_F(RingEnemy, CapturedDyingWaitThenTheEnd) {
    const uint32_t held = obj_addr(6, 0);
    put_obj(hm, 6, 0, GameObj{}.handler(0x100000));
    GameObj b = ring_body(100, 80, RING_STATE_CAPTURED_DYING, MP_CAPTURED | MP_DYING).timer(2);
    b.put<uint32_t>(F_HELD_A, held);
    b.put<uint32_t>(F_HELD_B, 0xFFFFFFFF);
    put_obj(hm, 5, 0, b);
    ASSERT_TRUE(run_obj(RING_STATE_CAPTURED_DYING, RING_BODY).done());
    EXPECT_EQ(obj(RING_BODY).handler(), RING_STATE_CAPTURED_DYING);
    EXPECT_FALSE(obj_is_free(hm, 6, 0));
    ASSERT_TRUE(run_obj(RING_STATE_CAPTURED_DYING, RING_BODY).done());
    EXPECT_EQ(obj(RING_BODY).handler(), RING_STATE_FREE);
    EXPECT_EQ(obj(RING_BODY).get<uint8_t>(F_STATUS), MP_CAPTURED | MP_DYING | MP_GONE);
    EXPECT_TRUE(obj_is_free(hm, 6, 0));
    ASSERT_TRUE(run_obj(RING_STATE_FREE, RING_BODY).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
}

// ---- ring pieces, chain heads and tails ---------------------------------------------------

// A piece sits on the ring by its turn and the ring's rotation, moves along
// the slanted plane, takes its frame by sector and tilt, and is the front
// piece inside the window.
TEST_F(RingEnemy, RingPieceFollowsTheRing) {
    const struct {
        uint16_t angle, rotation;
        bool front;
    } cases[] = {
        {0xB000, 0x0000, true},   // + 0x5000: 0x0000
        {0xD000, 0x0000, true},   // 0x2000
        {0xD001, 0x0000, false},  // 0x2001
        {0x1000, 0x9FFF, false},  // 0xFFFF
        {0x1000, 0xA000, true},   // wraps to 0
        {0x3000, 0x2000, false},
        {0x0200, 0x0000, false},  // a plane speed of 55.98: the scale's last bit shows
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.angle) + " " + hex(k.rotation));
        hm.put16(RAM_RING_ROTATION, k.rotation);
        hm.put16(RAM_MP_RING_SHAPE, 0x2400);
        hm.put16(RAM_RING_TILT, 0x2000);
        hm.put32(RAM_MP_FRONT_PIECE, 0xABCD);
        put_obj(hm, 5, 0, ring_body(100, 80).colour(0x33).hit_by(0));
        const uint32_t piece = put_obj(
            hm, 3, 0, GameObj{}.handler(PIECE).parent(RING_BODY).param(0x7F0000u | k.angle).hit_by(1).colour(0));
        ASSERT_TRUE(run_obj(PIECE, piece).done());
        const GameObj o = obj(piece);
        EXPECT_EQ(hm.ram32(RAM_MP_FRONT_PIECE), k.front ? piece : 0xABCDu);
        EXPECT_EQ(o.handler(), PIECE);
        EXPECT_EQ(obj(RING_BODY).hit_by(), 1) << "the hit goes to the body";
        EXPECT_EQ(o.hit_by(), 0);
        EXPECT_EQ(o.colour(), 0x33);
        EXPECT_EQ(o.get<uint16_t>(F_SHAPE), 0x2400);
        EXPECT_EQ(o.get<uint16_t>(F_TILT), 0x2000);
        // Placed on the body, then moved along the plane.
        const uint32_t turn = uint16_t(k.angle + k.rotation), i = turn >> 8;
        const int32_t l = (cos_word(i) * 3) >> 10, t = cos_word(0x20);
        const int32_t x = ((l * sin_entry(244) - 0x220000) >> 14) * t + fix(100);
        const int32_t y = fix(80) - l * sin_entry(308) + 0x90000;
        const int32_t s = sin_entry(i), k2 = cos_word(i);
        const int16_t speed = int16_t((cos_word(uint32_t(0x2400 * s * 4) >> 24) * 224) >> 16);
        const uint8_t heading = uint8_t(((0x2400 * k2) >> 22) + 116);
        EXPECT_EQ(o.speed(), speed);
        EXPECT_EQ(o.x(), x + int32_t(int16_t((speed * cos_word(heading)) >> 14)) * t);
        EXPECT_EQ(o.y(), y + speed * sin_entry(heading));
        // Sector (turn + 0x1000) / 0x2000, tilt column (0x2400 + 2048) / 5120 = 2.
        EXPECT_EQ(o.frame(), mp_tile(uint16_t(RING_TILE + 16 * (uint16_t(turn + 0x1000) / 0x2000) + 2)));
    }
    // Once the body is gone the piece frees itself.
    put_obj(hm, 5, 0, ring_body(100, 80, TICK, MP_GONE));
    const uint32_t piece = put_obj(hm, 3, 0, GameObj{}.handler(PIECE).parent(RING_BODY));
    ASSERT_TRUE(run_obj(PIECE, piece).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
}

// A chain head spawns its tail, three pieces each following the one before;
// the tail pieces number themselves down the tail and hang from their leader.
TEST_F(RingEnemy, ChainHeadGrowsATailOfThree) {
    put_obj(hm, 5, 0, ring_body(100, 80));
    const uint32_t piece = put_obj(hm, 3, 0, GameObj{}.handler(PIECE).parent(RING_BODY).param(0x1000));
    link_ring({piece});
    hm.put32(piece + F_PREV, RING_BODY);
    const uint32_t head = put_obj(hm, 3, 1, GameObj{}.handler(HEAD_START).parent(RING_BODY).param(0x5000));
    hm.put32(head + F_TAIL, 0x00DEAD00);  // what the slot held before
    ASSERT_TRUE(run_obj(HEAD_START, head).done());
    const GameObj h = obj(head);
    EXPECT_EQ(h.handler(), HEAD);
    EXPECT_EQ(h.get<uint32_t>(F_TAIL), 0u);
    EXPECT_EQ(h.get<uint16_t>(F_PLACE), 1);
    EXPECT_EQ(h.box_left(), -4);
    EXPECT_EQ(h.box_top(), -4);
    EXPECT_EQ(h.box_right(), 4);
    EXPECT_EQ(h.box_bottom(), 4);
    EXPECT_EQ(h.get<uint16_t>(40), 1);
    // Joined after the last element of the ring.
    EXPECT_EQ(hm.ram32(RING_BODY + F_LAST), head);
    EXPECT_EQ(hm.ram32(piece + F_NEXT), head);
    EXPECT_EQ(h.get<uint32_t>(F_PREV), piece);
    const std::vector<uint32_t> tail = live_in(3, TAIL_START);
    ASSERT_EQ(tail.size(), 3u);
    EXPECT_EQ(obj(tail[0]).param(), head);
    EXPECT_EQ(obj(tail[1]).param(), tail[0]);
    EXPECT_EQ(obj(tail[2]).param(), tail[1]);
    hm.put16(RAM_MP_RING_SHAPE, 0x1234);
    hm.put16(RAM_RING_TILT, 0x4321);
    for (const uint32_t t : tail) {
        EXPECT_EQ(obj(t).parent(), head);
        hm.put32(t + F_TAIL, 0x00DEAD00);
        ASSERT_TRUE(run_obj(TAIL_START, t).done());
    }
    EXPECT_EQ(hm.ram32(head + F_TAIL), tail[0]);
    for (uint32_t i = 0; i < 3; i++) {
        const GameObj t = obj(tail[i]);
        EXPECT_EQ(t.get<uint16_t>(F_PLACE), i + 1);
        EXPECT_EQ(t.get<uint32_t>(F_TAIL), i < 2 ? tail[i + 1] : 0u);
        EXPECT_EQ(t.get<uint16_t>(F_SHAPE), 0x1234);
        EXPECT_EQ(t.get<uint16_t>(F_TILT), 0x4321);
        EXPECT_EQ(t.handler(), TAIL);
    }
    EXPECT_EQ(hm.ram16(head + F_PLACE), 4);

    // With group 3 full the tail grows in group 4.
    pool_all_free(hm);
    fill_group(3);
    put_obj(hm, 5, 0, ring_body(100, 80));
    put_obj(hm, 3, 0, GameObj{}.handler(PIECE).parent(RING_BODY).param(0x1000));
    const uint32_t head2 = put_obj(hm, 3, 1, GameObj{}.handler(HEAD_START).parent(RING_BODY).param(0x5000));
    ASSERT_TRUE(run_obj(HEAD_START, head2).done());
    EXPECT_EQ(live(4, TAIL_START).size(), 3u);
}

// A chain head passes its damage to the body, halved for most hitters, and
// records itself in the front window.
TEST_F(RingEnemy, ChainHeadRelaysDamageAndTakesTheWindow) {
    const uint32_t shot = obj_addr(9, 0);
    put_obj(hm, 9, 0, GameObj{}.player_index(3));
    put_obj(hm, 5, 0, ring_body(100, 80).hp(fix(10)));
    const uint32_t head = put_obj(
        hm, 3, 1, GameObj{}.handler(HEAD).parent(RING_BODY).param(0xB000).hp(-fix(4)).hit_by(1).hit_partner(shot));
    hm.put32(RAM_MP_CHAIN_HEAD, 0);
    fresh_lists();
    ASSERT_TRUE(run_obj(HEAD, head).done());
    EXPECT_EQ(obj(RING_BODY).hp(), fix(10) - fix(2));
    EXPECT_EQ(obj(head).hp(), 0);
    EXPECT_EQ(hm.ram32(RAM_MP_CHAIN_HEAD), head);
    EXPECT_EQ(hm.ram32(RAM_MP_FRONT_PIECE), 0u) << "a head does not take the pieces' window";
    EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{RING_BODY});
    EXPECT_EQ(obj(head).frame(), mp_tile(uint16_t(RING_TILE + 16 * 6 + 3)));
    EXPECT_EQ(obj(head).handler(), HEAD);
    // Once the body is gone the head frees itself.
    put_obj(hm, 5, 0, ring_body(100, 80, TICK, MP_GONE));
    ASSERT_TRUE(run_obj(HEAD, head).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 1));
}

// The tail eases toward what it follows and moves from its place along the
// head's slant; only the last piece fires, on every 16th frame while the
// body asks and fights on its side.
TEST_F(RingEnemy, TailEasesAndItsLastPieceFires) {
    const struct {
        const char* what;
        bool last;
        uint8_t fire, status;
        uint16_t frame;
        bool fires;
        uint8_t side;
        uint16_t head_turn = 0x2000;
        uint32_t full_groups = 0;  // of the shots' groups 9 and 10, from 9
    } cases[] = {
        {"fires", true, RING_FIRE, 0, 32, true, 0},
        {"into group 10 when 9 is full", true, RING_FIRE, 0, 32, true, 0, 0x2000, 1},
        {"not with both groups full", true, RING_FIRE, 0, 32, false, 0, 0x2000, 2},
        {"not the last", false, RING_FIRE, 0, 32, false, 0},
        {"not asked", true, RING_SPIN_ATTACK, 0, 32, false, 0, 0xFE00},  // a plane speed near a whole number
        {"off the period", true, RING_FIRE, 0, 33, false, 0},
        {"at one period", true, RING_FIRE, 0, 16, true, 0},
        {"at half the period", true, RING_FIRE, 0, 8, false, 0},
        {"core lost", true, RING_FIRE, MP_CORE_LOST, 32, false, 0},
        {"captured", true, RING_FIRE, MP_CORE_LOST | MP_CAPTURED, 32, true, 0xFF},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        for (uint32_t g = 9; g < 9 + k.full_groups; g++) {
            fill_group(g);
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) hm.put32(obj_addr(g, s), 0);
        }
        hm.put16(RAM_GAME_FRAME, k.frame);
        hm.put16(RAM_RING_ROTATION, 0x0300);
        hm.put16(RAM_MP_RING_SHAPE, 0x3000);
        GameObj b = ring_body(100, 80, TICK, k.status);
        b.put<uint8_t>(F_FIRE, k.fire);
        put_obj(hm, 5, 0, b);
        const uint32_t head = put_obj(hm, 3, 1, GameObj{}.handler(HEAD).parent(RING_BODY).param(k.head_turn));
        GameObj lead = GameObj{}.handler(TAIL).parent(head).x(0x00481234).y(0x00305678);
        lead.put<int16_t>(F_SHAPE, 0x1000);
        lead.put<uint16_t>(F_TILT, 0x8000);
        const uint32_t leader = put_obj(hm, 3, 2, lead);
        GameObj t = GameObj{}.handler(TAIL).parent(head).param(leader);
        t.put<uint16_t>(F_PLACE, 2);
        t.put<int16_t>(F_SHAPE, 0x1010);
        t.put<uint16_t>(F_TILT, 0x7F00);
        t.put<uint32_t>(F_TAIL, k.last ? 0 : OBJ_FREE_BITS);
        const uint32_t tail = put_obj(hm, 3, 3, t);
        ASSERT_TRUE(run_obj(TAIL, tail).done());
        const GameObj o = obj(tail);
        EXPECT_EQ(o.get<int16_t>(F_SHAPE), 0x1010 - 2) << "an eighth of -16";
        EXPECT_EQ(o.get<uint16_t>(F_TILT), 0x7F00 + 0x20);
        const uint32_t i = uint16_t(k.head_turn + 0x300) >> 8;
        const int16_t speed = int16_t((cos_word(uint32_t(0x3000 * sin_entry(i) * 4) >> 24) * 240) >> 16);
        const uint8_t u = uint8_t(((0x100E * cos_word(i)) >> 22) + 116);
        EXPECT_EQ(o.speed(), speed);
        EXPECT_EQ(o.timer(), u);
        const int32_t t_cos = cos_word(0x7F);
        EXPECT_EQ(o.x(), 0x00481234 + int32_t(int16_t((speed * cos_word(u)) >> 14)) * t_cos);
        EXPECT_EQ(o.y(), 0x00305678 + speed * sin_entry(u));
        // Sector of the head's turn, row 2 by its place, tilt column (0x100E + 2048) / 5120 = 1.
        const uint32_t sector = uint16_t(k.head_turn + 0x300 + 0x1000) / 0x2000;
        EXPECT_EQ(o.frame(), mp_tile(uint16_t(RING_TILE + 16 * sector + 4 * 2 + 1)));
        const std::vector<uint32_t> shots = live_in(9, RING_STATE_SHOT);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        EXPECT_TRUE(live(11, RING_STATE_SHOT).empty());
        if (k.fires) { EXPECT_EQ(shots[0] >= obj_addr(10, 0), k.full_groups == 1); }
        if (k.fires) {
            EXPECT_EQ(obj(shots[0]).param(), uint32_t(u) << 8 | k.side);
            EXPECT_EQ(obj(shots[0]).parent(), tail);
        }
    }
    // Once the body is gone a tail piece frees itself, unmoved.
    pool_all_free(hm);
    put_obj(hm, 5, 0, ring_body(100, 80, TICK, MP_GONE));
    const uint32_t head = put_obj(hm, 3, 1, GameObj{}.handler(HEAD).parent(RING_BODY).param(0x2000));
    const uint32_t leader = put_obj(hm, 3, 2, GameObj{}.handler(TAIL).parent(head).x(0x00481234));
    const uint32_t tail = put_obj(hm, 3, 3, GameObj{}.handler(TAIL).parent(head).param(leader).x(0x00501234));
    ASSERT_TRUE(run_obj(TAIL, tail).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 3));
    EXPECT_EQ(obj(tail).x(), 0x00501234);
    EXPECT_FALSE(obj_is_free(hm, 3, 2)) << "only itself";
}

// ---- the drawing objects -------------------------------------------------------------------

// The back drawer draws the hidden halves of the ring from the front piece
// and from the chain head's ring; the front drawer the rest, each piece
// once; a broken ring that never ends declines.
TEST_F(RingEnemy, DrawersSplitTheRingIntoBackAndFront) {
    put_obj(hm, 5, 0, ring_body(100, 80));
    std::vector<uint32_t> pieces;
    for (uint32_t i = 0; i < 8; i++) {
        GameObj p = GameObj{}.handler(PIECE).parent(RING_BODY).param(0x1000 + 0x2000 * i);
        p.put<uint32_t>(F_TAIL, 0);  // no chain hangs from it
        pieces.push_back(put_obj(hm, 3, i, p.frame(mp_tile(uint16_t(0x3A0 + i))).x(fix(int16_t(50 + i))).y(fix(60))));
    }
    link_ring(pieces);
    const uint32_t back = put_obj(hm, 3, 10, GameObj{}.handler(BACK_START).parent(RING_BODY));
    const uint32_t front = put_obj(hm, 3, 11, GameObj{}.handler(FRONT_START).parent(RING_BODY));
    ASSERT_TRUE(run_obj(BACK_START, back).done());
    ASSERT_TRUE(run_obj(FRONT_START, front).done());
    EXPECT_EQ(obj(back).handler(), BACK);
    EXPECT_EQ(obj(front).handler(), FRONT);

    // Rotation 0: pieces 0x1000..0x7000 lie in front (key above 0), the rest behind.
    hm.put16(RAM_RING_ROTATION, 0);
    hm.put32(RAM_MP_FRONT_PIECE, pieces[5]);   // 0xB000
    // A chain head on a ring of its own with one tail piece.
    const uint32_t head = put_obj(hm, 3, 8, GameObj{}.handler(HEAD).parent(RING_BODY).param(0x2000).frame(mp_tile(0x3B0)));
    GameObj t = GameObj{}.handler(TAIL).parent(head).frame(mp_tile(0x3B1));
    t.put<uint32_t>(F_TAIL, 0);  // the chain's end
    const uint32_t tail = put_obj(hm, 3, 9, t);
    hm.put32(head + F_PREV, head);
    hm.put32(head + F_NEXT, head);
    hm.put32(head + F_TAIL, tail);
    hm.put32(RAM_MP_CHAIN_HEAD, head);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(BACK, back).done());
    const std::vector<uint16_t> back_tiles = tiles_from(SPRITE_FIRST);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    ASSERT_TRUE(run_obj(FRONT, front).done());
    const std::vector<uint16_t> front_tiles = tiles_from(SPRITE_FIRST);
    EXPECT_EQ(back_tiles, (std::vector<uint16_t>{0x3A5, 0x3A4, 0x3A6, 0x3A7, 0x3B0, 0x3B1}))
        << "from the front piece outward, then the chain with its tail";
    // Nearest the sides first (the second walk on a tie), the meeting piece last.
    EXPECT_EQ(front_tiles, (std::vector<uint16_t>{0x3A0, 0x3A3, 0x3A1, 0x3A2, 0x3B0, 0x3B1}));

    // A piece, a chain head or a tail piece whose frame is too large for the
    // sprite list declines the drawer that shows it.
    constexpr uint32_t BAD = 0x0E6600;
    put_grid_frame(hm, BAD, 0, 1, 0x700);  // no rows: 65536 of them
    const struct {
        uint32_t part;
        bool back, front;
    } oversized[] = {{pieces[5], true, false}, {pieces[0], false, true}, {head, true, true}, {tail, true, true}};
    for (const auto& k : oversized) {
        SCOPED_TRACE(hex(k.part));
        const uint32_t was = hm.ram32(k.part + 16);
        hm.put32(k.part + 16, BAD);
        for (const auto& [drawer, declines] : {std::pair{back, k.back}, std::pair{front, k.front}}) {
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const RowResult r = run_obj(drawer == back ? BACK : FRONT, drawer);
            if (declines) EXPECT_TRUE(declined_clean(r)) << hex(drawer);
            else EXPECT_TRUE(r.done()) << hex(drawer);
        }
        hm.put32(k.part + 16, was);
    }

    // A ring whose pieces all lie behind never ends its walk.
    hm.put16(RAM_RING_ROTATION, 0x8000);
    for (const uint32_t p : pieces) hm.put32(p + 12, 0x7000);
    EXPECT_TRUE(declined_clean(run_obj(FRONT, front)));

    set_status(MP_GONE);
    hm.put8(RING_BODY + F_STATUS, MP_GONE);
    ASSERT_TRUE(run_obj(BACK, back).done());
    ASSERT_TRUE(run_obj(FRONT, front).done());
    EXPECT_TRUE(obj_is_free(hm, 3, 10));
    EXPECT_TRUE(obj_is_free(hm, 3, 11));
}

// ---- the captured body -----------------------------------------------------------------------

class CapturedRing : public RingEnemy {
protected:
    CapturedRing() {
        GameObj b = ring_body(100, 80, RING_STATE_CAPTURED, MP_CAPTURED).timer(500).hit_partner(PLAYER_RECS[0]);
        b.put<int16_t>(F_LUNGE, 5);
        put_obj(hm, 5, 0, b);
        put_player(hm, 0, PlayerRec{}.lives(2).pixel_x(60).pixel_y(150));
        hm.put32(PLAYER_RECS[0] + 68, INPUT_CHANNEL);
        hm.put8(INPUT_CHANNEL, 0xFF);
    }
    RowResult run_captured(native_regs_t* in = nullptr) { return run_fn(RING_STATE_CAPTURED, RING_BODY, in); }
};

TEST_F(CapturedRing, FollowsTheShipAndFiresWhileTheButtonIsHeld) {
    for (const uint8_t input : {0xEF, 0xFF, 0xEF}) {
        hm.put8(INPUT_CHANNEL, input);
        hm.put8(RING_BODY + F_FIRE, 0x02);
        const RowResult r = run_captured();
        ASSERT_TRUE(r.done());
        const GameObj o = obj(RING_BODY);
        EXPECT_EQ(o.get<uint8_t>(F_FIRE), input == 0xEF ? 0x03 : 0x02);
        EXPECT_EQ(o.get<int16_t>(F_TX), 60 + 24);
        EXPECT_EQ(o.get<int16_t>(F_TY), 150 + 16);
        EXPECT_EQ(o.handler(), RING_STATE_CAPTURED);
        EXPECT_EQ(r.regs.a[1], PLAYER_RECS[0]);
    }
    EXPECT_EQ(obj(RING_BODY).timer(), 497);
}

// The captured time counts down with a signed test; the end, a destroyed
// ship or the order to end turns the body to its dying wait.
TEST_F(CapturedRing, EndsWhenTimeRunsOutOrTheShipIsLost) {
    const struct {
        const char* what;
        uint16_t timer;
        uint8_t ship_flags;
        bool clear_all;
        bool ends;
    } cases[] = {
        {"time left", 2, 0, false, false},
        {"last frame", 1, 0, false, true},
        {"negative", 0xFFF0, 0, false, true},
        {"at 0", 0, 0, false, true},
        {"at 0x8000, below 0 when signed", 0x8000, 0, false, true},
        {"ship destroyed", 500, 1, false, true},
        {"ship hidden only", 500, 4, false, false},
        {"told to end", 500, 0, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        hm.put8(RAM_GAME_FLAGS, k.clear_all ? 0x20 : 0);
        hm.put8(PLAYER_RECS[0] + 101, k.ship_flags);
        GameObj b = ring_body(100, 80, RING_STATE_CAPTURED, MP_CAPTURED).timer(k.timer).hit_partner(PLAYER_RECS[0]);
        b.put<int16_t>(F_LUNGE, 5);
        b.put<uint8_t>(F_FIRE, 3);
        put_obj(hm, 5, 0, b.colour(0x40).base_colour(7));
        const RowResult r = run_captured();
        ASSERT_TRUE(r.done());
        const GameObj o = obj(RING_BODY);
        EXPECT_EQ(o.handler(), k.ends ? RING_STATE_CAPTURED_DYING : RING_STATE_CAPTURED);
        EXPECT_EQ(r.regs.a[1], PLAYER_RECS[0]);
        if (k.ends) {
            EXPECT_EQ(o.timer(), 120);
            EXPECT_EQ(o.get<uint8_t>(F_FIRE), 0);
            EXPECT_EQ(o.colour(), 7);
            EXPECT_EQ(o.get<uint8_t>(F_STATUS), MP_CAPTURED | MP_DYING);
        }
    }
}

// The captured body aims through the register-form angle routine and moves
// through the register-form move: D0 and D1 hold what they leave, and the
// calls leave their return addresses and saves on the stack.
TEST_F(CapturedRing, AimsAndLungesThroughTheRegisterFormRoutines) {
    // Phase 0: the angle routine, with dx and dy of opposite signs.
    GameObj b = ring_body(100, 200, RING_STATE_CAPTURED, MP_CAPTURED).timer(500).hit_partner(PLAYER_RECS[0]);
    b.put<int16_t>(F_LUNGE, 0);
    put_obj(hm, 5, 0, b.speed(3));
    native_regs_t in = entry_regs();
    in.d[0] = 0x11110000, in.d[1] = 0x22220000, in.d[2] = 0x33333333, in.d[3] = 0x44444444;
    in.a[0] = RING_BODY;
    const StackCall stack;
    RowResult r = call_row(RING_STATE_CAPTURED, stack, in);
    ASSERT_TRUE(r.done());
    // Target (84, 166) from (100, 200): dx -16, dy -34.
    const uint32_t want = hm.ram16(RING_BODY + 32);
    EXPECT_EQ(want, Obj_Atan2(&ctx, -16, -34));
    EXPECT_EQ(obj(RING_BODY).speed(), 20);
    EXPECT_EQ(r.regs.d[0], 0x11110000u | want) << "D0's high word kept: both negative";
    EXPECT_EQ(r.regs.d[1] & 0xFFFF, uint16_t(-34));
    // Below the caller's A7: the cycle's and then the vortex routine's return
    // addresses, the angle routine's return address and its saves.
    EXPECT_EQ(below_entry_a7(hm, stack, 24),
              longs_bytes({0x2222FFDE, 0x33333333, 0x44444444, RING_BODY, 0x116A12, 0x116960}));

    // Opposite signs: D0's high word from D1.
    b.put<int16_t>(F_LUNGE, 0);
    put_obj(hm, 5, 0, b.pixel_y(100).speed(3));
    r = call_row(RING_STATE_CAPTURED, stack, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0] >> 16, 0x2222u);

    // Phase 2: the move leaves the angle in D0 and the x step in D1.
    b.put<int16_t>(F_LUNGE, 2);
    put_obj(hm, 5, 0, b.pixel_y(100).speed(5).angle(0x20));
    hm.put16(RAM_GAME_FRAME, 1);
    const int32_t x0 = obj(RING_BODY).x();
    r = call_row(RING_STATE_CAPTURED, stack, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(RING_BODY).x() - x0, 5 * cos_word(0x20));
    EXPECT_EQ(r.regs.d[0] & 0xFFFF, 0x20u);
    EXPECT_EQ(r.regs.d[1], uint32_t(5 * cos_word(0x20)));
    EXPECT_EQ(hm.ram32(stack.entry_a7() - 8), 0x116A8Cu);

    // The vortex pulls it round the screen's centre at a random speed; the
    // pull's move is the last call, its return address the last left.
    hm.put8(RAM_BOMB_STATE, 0x02);
    // The draw's low four bits 12, and the bit above them set: speed 7.
    hm.put32(RAM_RNG_SEED, seed_main_for([](uint32_t st) { return (st >> 16) & 31; }, 16 + 12));
    put_obj(hm, 5, 0, b.x(fix(100)).y(fix(116)).speed(5).angle(0x20));
    hm.put16(RING_BODY + F_LUNGE, 5);
    const int32_t y0 = obj(RING_BODY).y();
    r = call_row(RING_STATE_CAPTURED, stack, in);
    ASSERT_TRUE(r.done());
    const uint32_t pull = (128 + 88) & 255;  // left of the centre, turned
    EXPECT_EQ(obj(RING_BODY).y() - y0, 7 * sin_entry(pull));
    EXPECT_EQ(obj(RING_BODY).speed(), 5);
    EXPECT_EQ(r.regs.d[0], pull);
    EXPECT_EQ(r.regs.d[1], uint32_t(7 * cos_word(pull)));
    EXPECT_EQ(hm.ram32(stack.entry_a7() - 8), 0x1134ACu);
    EXPECT_EQ(hm.ram32(stack.entry_a7() - 4), 0x116960u);
    // Off the centre's axis the angle counts: from (100, 100) the centre lies below right.
    put_obj(hm, 5, 0, b.x(fix(100)).y(fix(100)).speed(5));
    hm.put16(RING_BODY + F_LUNGE, 5);
    hm.put32(RAM_RNG_SEED, 0x00010000);
    r = call_row(RING_STATE_CAPTURED, stack, in);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(r.regs.d[0], (Obj_Atan2(&ctx, -60, -16) + 88) & 255);
}

// ---- the input-sequence recorder ----------------------------------------------------------

class Recorder : public RingEnemy {
protected:
    static constexpr uint32_t REC = obj_addr(3, 5);

    Recorder() {
        put_obj(hm, 5, 0, ring_body(100, 80, RING_STATE_CAPTURED, MP_CAPTURED));
        restart();
    }
    void restart() {
        put_obj(hm, 3, 5, GameObj{}.handler(RING_STATE_RECORDER).parent(RING_BODY).param(PLAYER_RECS[0]));
        EXPECT_TRUE(run_fn(RING_STATE_RECORDER, REC).done());
    }
    // One frame with the stick nibble `stick` held and the button pressed or not.
    RowResult frame(uint8_t stick, bool press = false) {
        hm.put8(INPUT_CHANNEL, uint8_t(0xF0 | stick));
        hm.put8(INPUT_CHANNEL + 1, press ? 0xEF : 0xFF);
        return run_fn(CAPTURED_RING_STATE_RECORDER_TICK, REC);
    }
    // On a fresh recorder, enters the samples oldest first, pressing the
    // button with the last one.
    bool accepts(const std::vector<uint8_t>& samples) {
        restart();
        hm.put8(RING_BODY + F_FIRE, 0);
        for (size_t i = 0; i < samples.size(); i++) EXPECT_TRUE(frame(samples[i], i + 1 == samples.size()).done());
        return hm.ram8(RING_BODY + F_FIRE) == RING_SPIN_ATTACK;
    }
};

TEST_F(Recorder, StartsEmptyAndKeepsTheLast64StickSamples) {
    for (uint32_t i = 0; i < 32; i++) ASSERT_EQ(hm.ram8(REC + 68 + i), 0xFF);
    EXPECT_EQ(obj(REC).get<uint16_t>(58), 0);
    EXPECT_EQ(obj(REC).handler(), CAPTURED_RING_STATE_RECORDER_TICK);
    native_regs_t in;
    put_obj(hm, 3, 5, GameObj{}.handler(RING_STATE_RECORDER).parent(RING_BODY).param(PLAYER_RECS[0]));
    const uint16_t after_position = hm.ram16(REC + 60);
    const RowResult r = run_fn(RING_STATE_RECORDER, REC, &in);
    EXPECT_EQ(hm.ram16(REC + 60), after_position) << "the write position is a word";
    EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu);
    EXPECT_EQ(r.regs.a[1], REC + 100);
    EXPECT_EQ(r.regs.d[1], in.d[1]);

    // The first sample goes to the low nibble of the first byte (position 4),
    // then the high nibble of the next; position 252 wraps to 0.
    ASSERT_TRUE(frame(0x3).done());
    EXPECT_EQ(hm.ram8(REC + 68), 0xF3);
    ASSERT_TRUE(frame(0xA).done());
    EXPECT_EQ(hm.ram8(REC + 69), 0xAF);
    EXPECT_EQ(obj(REC).get<uint16_t>(58), 8);
    for (int i = 0; i < 61; i++) ASSERT_TRUE(frame(0x5).done());
    EXPECT_EQ(obj(REC).get<uint16_t>(58), 252);
    ASSERT_TRUE(frame(0xC).done());
    EXPECT_EQ(obj(REC).get<uint16_t>(58), 0);
    EXPECT_EQ(hm.ram8(REC + 68), 0xC3) << "the newest in the oldest's place";
    EXPECT_EQ(obj(REC).handler(), CAPTURED_RING_STATE_RECORDER_TICK);
}

// The motion 11, 10, 14, 6, 7 (newest last) followed by a fresh press: each
// code within nine samples of the one before, the last within the nine
// samples before the press, and only while the body asks for nothing.
TEST_F(Recorder, FindsTheStickMotionBeforeThePress) {
    const struct {
        const char* what;
        std::vector<uint8_t> samples;
        bool found;
    } cases[] = {
        {"straight", {11, 10, 14, 6, 7}, true},
        {"held twice each", {11, 11, 10, 10, 14, 14, 6, 6, 7, 7}, true},
        {"eight between", {11, 0, 0, 0, 0, 0, 0, 0, 0, 10, 14, 6, 7}, true},
        {"nine between", {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 14, 6, 7}, false},
        {"eight after the last", {11, 10, 14, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"nine after the last", {11, 10, 14, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"eight between everywhere",
         {11, 1, 1, 1, 1, 1, 1, 1, 1, 10, 1, 1, 1, 1, 1, 1, 1, 1, 14, 1, 1, 1, 1, 1, 1, 1, 1, 6,
          1, 1, 1, 1, 1, 1, 1, 1, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         true},
        {"out of order", {10, 11, 14, 6, 7}, false},
        {"one code missing", {11, 14, 6, 7}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(accepts(k.samples), k.found);
    }
    // The press alone does nothing while the body already asks for something.
    hm.put8(RING_BODY + F_FIRE, RING_FIRE);
    for (const uint8_t v : {11, 10, 14, 6}) ASSERT_TRUE(frame(v).done());
    ASSERT_TRUE(frame(7, true).done());
    EXPECT_EQ(hm.ram8(RING_BODY + F_FIRE), RING_FIRE);
    // Nor without a fresh press.
    hm.put8(RING_BODY + F_FIRE, 0);
    for (const uint8_t v : {11, 10, 14, 6, 7}) ASSERT_TRUE(frame(v).done());
    EXPECT_EQ(hm.ram8(RING_BODY + F_FIRE), 0);
}

// The search leaves the return address of the last code it looked for below A7.
TEST_F(Recorder, SearchLeavesItsReturnAddress) {
    const struct {
        std::vector<uint8_t> samples;
        uint32_t ret;
    } cases[] = {{{11, 10, 14, 6, 7}, 0x11772A + 14 * 4}, {{1, 1, 1}, 0x11772A}, {{6, 7}, 0x11772A + 14 * 2}};
    for (const auto& k : cases) {
        hm.put32(STACK_TOP - 8, 0);
        accepts(k.samples);
        EXPECT_EQ(hm.ram32(STACK_TOP - 8), k.ret);
    }
}

// Once the body dies the recorder frees itself as the game's free call
// does, leaving the call's stack below A7 and the registers as they were.
TEST_F(Recorder, FreesItselfWhenTheBodyDies) {
    set_status(MP_CAPTURED | MP_DYING);
    native_regs_t in;
    const RowResult r = run_fn(CAPTURED_RING_STATE_RECORDER_TICK, REC, &in);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 3, 5));
    EXPECT_EQ(r.regs.d[0], in.d[0]);
    EXPECT_EQ(r.regs.a[1], in.a[1]);
    const StackCall stack;
    EXPECT_EQ(below_entry_a7(hm, stack, 20), longs_bytes({in.d[0], REC, in.a[1], 0x117782, REC}));
}

// ---- the beam --------------------------------------------------------------------------------

class RingBeam : public RingEnemy {
protected:
    static constexpr uint32_t GUN = obj_addr(3, 1), BEAM_OBJ = obj_addr(9, 0);

    // The owner body at (200, 100) with `status`, its gun, and the beam in
    // `state` with offsets (dx, 6) and side `side`, `left` frames to go.
    uint32_t beam(uint32_t state, int8_t dx, uint8_t side, uint16_t left, uint8_t status = 0) {
        fresh_lists();
        put_obj(hm, 5, 0, ring_body(200, 100, TICK, status));
        put_obj(hm, 3, 1, GameObj{}.handler(0x100000).parent(RING_BODY).x(fix(190)).y(fix(90)));
        const uint32_t arg = uint32_t(uint8_t(dx)) << 24 | 6u << 16 | 0x40u << 8 | side;
        GameObj b = GameObj{}.handler(state).parent(GUN).param(arg).timer(left);
        if (state == RING_BEAM_STATE_TICK) {
            b.put<int16_t>(80, dx);
            b.put<int16_t>(82, 6);
            b.put<uint16_t>(34, side);
            b.put<uint32_t>(58, 0);  // the emitter's frame and clock, as the start leaves them
            b.put<uint32_t>(62, 0);
            b.angle(0x4000).speed(0).x(0).y(0);
        }
        return put_obj(hm, 9, 0, b);
    }
    std::vector<int16_t> xs() const {
        std::vector<int16_t> out;
        for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += 16) out.push_back(int16_t(hm.ram16(a + 4)));
        return out;
    }
};

TEST_F(RingBeam, StartUnpacksItsArgumentAndPlaysTheChargeSound) {
    const uint32_t b = beam(BEAM_START, -5, 0, 0);
    const RowResult r = run_obj(BEAM_START, b);
    ASSERT_TRUE(r.done());
    const GameObj o = obj(b);
    EXPECT_EQ(o.get<int16_t>(80), -5);
    EXPECT_EQ(o.get<int16_t>(82), 6);
    EXPECT_EQ(o.angle(), 0x4000);
    EXPECT_EQ(o.pixel_x(), 190 - 5);
    EXPECT_EQ(o.pixel_y(), 90 + 6);
    EXPECT_EQ(o.hp(), fix(1));
    EXPECT_EQ(o.attack(), fix(1));
    EXPECT_EQ(o.get<uint32_t>(58), 0u);
    EXPECT_EQ(o.get<uint32_t>(62), 0u);
    EXPECT_EQ(o.box_top(), 2);
    EXPECT_EQ(o.box_bottom(), 13);
    EXPECT_EQ(o.colour(), 56);
    EXPECT_EQ(o.speed(), 0);
    EXPECT_EQ(o.timer(), 180);
    EXPECT_EQ(o.handler(), RING_BEAM_STATE_TICK);
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_CHARGE_HUM});
    // The other set's sound while that is on.
    const uint32_t b2 = beam(BEAM_START, -5, 0, 0);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult alt = run_obj(BEAM_START, b2);
    hm.put8(RAM_SND_ALT, 0);
    EXPECT_EQ(played(alt), std::vector<uint8_t>{SOUND_CHARGE_HUM + SOUND_ALT_SHIFT});
}

// For its first 60 frames only the emitter glows; from then on a row of
// beam sprites runs from the owner to the screen's edge, 16 pixels apart,
// and the hit box grows with it.
TEST_F(RingBeam, FiresARowToTheScreenEdgeAfterItsCharge) {
    const struct {
        const char* what;
        uint8_t side;
        uint16_t left;
        int8_t dx;
        uint16_t slide;
        std::vector<int16_t> xs;  // beam sprites, then the emitter
        int16_t box_left, box_right;
        uint8_t flip;
        std::vector<uint8_t> sounds;
        bool in_hazards;
        bool alt = false;  // the other sound set on
    } cases[] = {
        {"charging", 0, 121, 20, 0, {200 - 16 + 20}, 0, 0, 0, {}, false},
        // x -12 is still drawn (its low 12 bits), -28 no longer.
        {"starts firing", 0, 120, 20, 0,
         {212, 196, 180, 164, 148, 132, 116, 100, 84, 68, 52, 36, 20, 4, 0xFF4, 200 - 16 + 20}, 16, 15 + 15 * 16, 0,
         {SOUND_BEAM}, true},
        // The same with the other sound set on.
        {"starts firing, the other sounds", 0, 120, 20, 0,
         {212, 196, 180, 164, 148, 132, 116, 100, 84, 68, 52, 36, 20, 4, 0xFF4, 200 - 16 + 20}, 16, 15 + 15 * 16, 0,
         {SOUND_BEAM + SOUND_ALT_SHIFT}, true, true},
        {"firing", 0, 50, 20, 0,
         {212, 196, 180, 164, 148, 132, 116, 100, 84, 68, 52, 36, 20, 4, 0xFF4, 200 - 16 + 20}, 16, 15 + 15 * 16, 0,
         {}, true},
        // Slid 3 pixels back: the last sprite at x -15, the edge's last pixel.
        {"slid, to the left edge", 0, 50, 4, 3,
         {193, 177, 161, 145, 129, 113, 97, 81, 65, 49, 33, 17, 1, 0xFF1, 200 - 16 + 4}, 16, 15 + 14 * 16, 0, {},
         true},
        {"the other side", 0xFF, 50, 20, 0, {172, 188, 204, 220, 236, 252, 268, 284, 300, 316, 200 - 16 - 20}, -160,
         -1, 1, {}, false},
        // Slid 6 pixels on: the last sprite at x 319.
        {"slid, to the right edge", 0xFF, 50, 23, 6,
         {175, 191, 207, 223, 239, 255, 271, 287, 303, 319, 200 - 16 - 23}, -160, -1, 1, {}, false},
        // Slid 7 pixels on: the next sprite would be at x 320, past the edge.
        {"slid, one past the right edge", 0xFF, 50, 23, 7,
         {176, 192, 208, 224, 240, 256, 272, 288, 304, 200 - 16 - 23}, -144, -1, 1, {}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const uint32_t b = beam(RING_BEAM_STATE_TICK, k.dx, k.side, k.left);
        hm.put16(b + 44, 0x5555);
        hm.put16(b + 46, 0x5555);
        hm.put16(b + 62, k.slide);
        hm.put8(b + 28, 0x80);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const RowResult r = run_obj(RING_BEAM_STATE_TICK, b);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(xs(), k.xs);
        // Every beam sprite at the owner's y + 6 - 8 with the side's flip; the emitter 7 pixels higher.
        const uint32_t end = hm.ram32(RAM_SPRITE_PTR);
        for (uint32_t a = SPRITE_FIRST; a + 16 < end; a += 16) {
            EXPECT_EQ(hm.ram16(a + 6), 100 + 6 - 8);
            EXPECT_EQ(hm.ram16(a + 8) >> 8, k.flip);
        }
        EXPECT_EQ(hm.ram16(end - 16 + 6), 100 + 6 - 15);
        EXPECT_EQ(hm.ram16(end - 16 + 8) >> 8, k.flip);
        const GameObj o = obj(b);
        EXPECT_EQ(o.handler(), RING_BEAM_STATE_TICK);
        EXPECT_EQ(o.timer(), k.left - 1);
        EXPECT_EQ(played(r), k.sounds);
        EXPECT_EQ(o.pixel_y(), k.left <= 120 ? 100 + 6 - 8 : 0) << "the emitter's place was put back";
        // The x word where the row stopped (12-bit sprite x read back signed), its fraction kept.
        const int16_t last = int16_t(int16_t(k.xs[k.xs.size() - 2] << 4) >> 4);
        EXPECT_EQ(o.x(), k.left <= 120 ? fix(last + (k.side ? 16 : -16)) : 0);
        EXPECT_EQ(o.flip(), k.flip);
        if (k.left <= 120) {
            EXPECT_EQ(o.box_left(), k.box_left);
            EXPECT_EQ(o.box_right(), k.box_right);
            EXPECT_EQ(coll_list(hm, COLL_HAZARDS).size(), k.in_hazards ? 1u : 0u);
            EXPECT_EQ(coll_list(hm, COLL_SHOTS).size(), k.in_hazards ? 0u : 1u);
        }
    }
}

// The emitter steps its frame every second frame and the beam's pattern
// slides two pixels a frame, both wrapping; the beam ends after its time.
// A beam or emitter frame too large for the sprite list declines the frame,
// the firing frame before its sound.
TEST_F(RingBeam, AFrameTooLargeForTheSpriteListDeclinesBeforeTheSound) {
    const struct {
        uint32_t frame;
        uint16_t left;
        bool declines;
    } cases[] = {{ROM_FRAME_BEAM, 120, true}, {ROM_FRAME_BEAM, 121, false}, {EMITTER_FRAMES, 121, true},
                 {EMITTER_FRAMES, 120, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.frame) << " " << k.left);
        const uint32_t b = beam(RING_BEAM_STATE_TICK, -5, 0, k.left);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        const uint32_t bad = k.frame == ROM_FRAME_BEAM ? ROM_FRAME_BEAM : 0x0E6600;
        put_grid_frame(hm, bad, 0, 1, 0x700);  // no rows: 65536 of them
        if (k.frame == EMITTER_FRAMES) hm.poke_rom32(EMITTER_FRAMES, bad);
        const RowResult r = run_obj(RING_BEAM_STATE_TICK, b);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            EXPECT_TRUE(r.sound_msgs.empty());
        } else {
            EXPECT_TRUE(r.done());
            EXPECT_FALSE(tiles_from(SPRITE_FIRST).empty()) << "the emitter alone";
        }
        put_tile_frame(hm, ROM_FRAME_BEAM, BEAM_TILE);
        hm.poke_rom32(EMITTER_FRAMES, mp_tile(EMITTER_TILE));
    }
}

TEST_F(RingBeam, EmitterAndPatternStepAndTheBeamEnds) {
    const uint32_t b = beam(RING_BEAM_STATE_TICK, 0, 0, 3);
    hm.put32(b + 58, 0x00038000);
    hm.put32(b + 62, 0x00050000);
    ASSERT_TRUE(run_obj(RING_BEAM_STATE_TICK, b).done());
    EXPECT_EQ(hm.ram16(hm.ram32(RAM_SPRITE_PTR) - 16), EMITTER_TILE + 3) << "the emitter last";
    EXPECT_EQ(hm.ram32(b + 58), 0x00000000u);
    EXPECT_EQ(hm.ram32(b + 62), 0x00070000u);
    ASSERT_TRUE(run_obj(RING_BEAM_STATE_TICK, b).done());
    EXPECT_EQ(hm.ram32(b + 58), 0x00008000u);
    EXPECT_EQ(hm.ram32(b + 62), 0x00010000u);
    ASSERT_TRUE(run_obj(RING_BEAM_STATE_TICK, b).done());
    EXPECT_TRUE(obj_is_free(hm, 9, 0));
}

// The beam ends at once when its owner dies, leaves, loses its core on its
// own side, or the bomb goes off.
TEST_F(RingBeam, EndsWithItsOwnerOrTheBomb) {
    const struct {
        uint8_t status, bomb;
        bool ends;
    } cases[] = {{0, 0, false},
                 {MP_DYING, 0, true},
                 {MP_GONE, 0, true},
                 {MP_CORE_LOST, 0, true},
                 {MP_CORE_LOST | MP_CAPTURED, 0, false},
                 {MP_CAPTURING, 0, false},
                 {0, 0x01, true},
                 {0, 0x02, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.status));
        pool_all_free(hm);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        const uint32_t b = beam(RING_BEAM_STATE_TICK, 0, 0, 150, k.status);
        const RowResult r = run_obj(RING_BEAM_STATE_TICK, b);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 9, 0), k.ends);
        EXPECT_EQ(xs().empty(), k.ends);
    }
}

}  // namespace
