// The launcher pods of the boss 0x1373FC through their six rows: the start
// decoding its parameter, riding on the body out of reach, the launch after
// the delay of its index, the arc, the two launch animations, the rotor and
// its fans of shots at the rank's rate, and the ends: burst, score, vortex,
// the left edge and the parent's end.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_13C5E8.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x13C5E8, ATTACHED = 0x13C652, FIRST_LIST = 0x13C6DE, SECOND_LIST = 0x13C852;
constexpr uint32_t ROTOR = 0x13C9AA;
constexpr uint32_t POD_FRAME = 0x03C664, BODY_FRAME = 0x03C5B0, NOSE_FRAME = 0x03C5DC;
constexpr uint32_t EXHAUST_A = 0x03C654, EXHAUST_B = 0x03C65C;
constexpr uint32_t LIST_A = 0x13CA40, LIST_B = 0x13CA54;
constexpr uint32_t FRAMES = 0x1A8000;
constexpr uint16_t POD_TILE = 0xC66, BODY_TILE = 0xC5B, NOSE_TILE = 0xC5D, EXHAUST_A_TILE = 0xC54,
                   EXHAUST_B_TILE = 0xC5C;
constexpr uint16_t A0_TILE = 0xA00, A1_TILE = 0xA01, B0_TILE = 0xB00, B1_TILE = 0xB01;
constexpr uint16_t rotor_tile(uint32_t i) { return uint16_t(0xE00 + i); }

constexpr uint32_t pod_param(int x, int y, uint32_t index) {
    return (uint32_t(x) & 0xFFF) << 20 | (uint32_t(y) & 0xFFF) << 8 | index;
}

class Boss1373FCPods : public B1373FCTest {
protected:
    static constexpr uint32_t POD = obj_addr(4, 0);
    static constexpr uint32_t SHOOTER = obj_addr(7, 0);

    Boss1373FCPods() {
        put_sound_commands(hm, {SOUND_EXPLOSION + SOUND_ALT_SHIFT, SOUND_RELEASE + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        const std::pair<uint32_t, uint16_t> frames[] = {{POD_FRAME, POD_TILE},   {BODY_FRAME, BODY_TILE},
                                                        {NOSE_FRAME, NOSE_TILE}, {EXHAUST_A, EXHAUST_A_TILE},
                                                        {EXHAUST_B, EXHAUST_B_TILE}};
        for (const auto& [at, tile] : frames) put_tile_frame(hm, at, tile);
        put_tile_frame(hm, FRAMES, A0_TILE);
        put_tile_frame(hm, FRAMES + 8, A1_TILE);
        put_tile_frame(hm, FRAMES + 16, B0_TILE);
        put_tile_frame(hm, FRAMES + 24, B1_TILE);
        put_anim_list(hm, LIST_A, {{2, FRAMES}, {1, FRAMES + 8}, {-1, 0}});
        put_anim_list(hm, LIST_B, {{1, FRAMES + 16}, {2, FRAMES + 24}, {-1, 0}});
        for (uint32_t i = 0; i < 6; i++) {
            put_tile_frame(hm, FRAMES + 0x40 + 8 * i, rotor_tile(i));
            hm.poke_rom32(POD_ROM_ROTOR_FRAMES + 4 * i, FRAMES + 0x40 + 8 * i);
        }
        hm.put16(RAM_RANK_WORD, 128);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
    }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    // A launched pod in `state` at (x, y) with velocity (vx, vy).
    void launched(uint32_t state, int16_t x, int16_t y, int16_t vx = 1024, int16_t vy = 768, bool flipped = false,
                  uint32_t index = 1) const {
        // Zoom and animation words as the start clears them; not hit this frame.
        put_obj(hm, 4, 0, GameObj{}.handler(state).parent(END_CHECK).x(fix(x)).y(fix(y)).hp(fix(20))
                              .attack(fix(1)).flip(flipped ? 2 : 0).zoom_x(0).zoom_y(0).colour(9).base_colour(0)
                              .behaviour_timer(6000).hit_by(0).hit_partner(SHOOTER));
        hm.put16(POD + 58, 0);
        hm.put16(POD + 62, 0);
        hm.put16(POD + 80, uint16_t(vx));
        hm.put16(POD + 82, uint16_t(vy));
        hm.put16(POD + 66, uint16_t(-int16_t(index) - 6));
        hm.put16(POD + 34, uint16_t(index));
    }
    std::vector<uint16_t> tiles() const { return tiles_from(SPRITE_FIRST); }
    bool listed() const {
        return coll_list(hm, COLL_TARGETS) == std::vector<uint32_t>{POD} &&
               coll_list(hm, COLL_HAZARDS) == std::vector<uint32_t>{POD};
    }
};

TEST_F(Boss1373FCPods, TheStartDecodesItsMountIndexAndFlipFromTheParameter) {
    struct Case {
        int x, y;
        uint32_t index;
        uint8_t flip;
    } cases[] = {{100, 20, 2, 0}, {-30, -40, 0, 2}, {2047, 0, 255, 0}, {-2048, -1, 3, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(pod_param(k.x, k.y, k.index)).hp(fix(4))
                              .flip(1).zoom_x(3).base_colour(7).timer(99));
        hm.put32(POD + 84, 0x12345678);
        const RowResult r = run_own(START, POD);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(POD);
        EXPECT_EQ(o.handler(), ATTACHED);
        EXPECT_EQ(s16(POD + 80), int16_t(k.x - 48));
        EXPECT_EQ(s16(POD + 82), int16_t(k.y - 16));
        EXPECT_EQ(o.flip(), k.flip);
        EXPECT_EQ(hm.ram16(POD + 34), k.index);
        EXPECT_EQ(s16(POD + 66), int16_t(-int(k.index) - 6));
        EXPECT_EQ(o.timer(), uint16_t(k.index * 32 + 1));
        EXPECT_EQ(hm.ram32(POD + 84), 0u);
        EXPECT_EQ(o.behaviour_timer(), 6000) << "+76, the points";
        EXPECT_EQ(o.base_colour(), 0);
        EXPECT_EQ(o.zoom_x(), 0);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.frame(), POD_FRAME);
        EXPECT_TRUE(writes_only(r, {{POD, POD + OBJ_SIZE - 1}}));
    }
}

// Attached: drawn at the anchor plus its offset and displacement, in no
// list; the launch comes index x 32 + 1 frames into cmd2 bit 0x20, which
// pauses the count while it is clear.
TEST_F(Boss1373FCPods, AttachedPodsLaunchAfterTheDelayOfTheirIndex) {
    for (uint32_t index : {0u, 1u, 2u}) {
        SCOPED_TRACE(index);
        put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(pod_param(60, 36, index)));
        ASSERT_TRUE(step(POD).done());
        hm.put16(POD + 84, 5);
        hm.put16(POD + 86, uint16_t(-3));
        // The launch writes the integer words of the hit points and attack.
        hm.put16(POD + 38, 0x1234);
        hm.put16(POD + 42, 0x5678);
        hm.put8(RAM_HAND_BOSS.cmd2, 0xDF);
        for (int f = 0; f < 3; f++) ASSERT_TRUE(step(POD).done());
        EXPECT_EQ(obj(POD).timer(), index * 32 + 1) << "no count without the bit";
        hm.put8(RAM_HAND_BOSS.cmd2, 0x20);
        int launched_at = 0;
        for (int f = 1; f <= 70 && !launched_at; f++) {
            new_frame();
            const RowResult r = step(POD);
            ASSERT_TRUE(r.done());
            EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
            EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{POD_TILE, 120 + 12 + 5, 100 + 20 - 3, 0}}));
            EXPECT_EQ(obj(POD).pixel_x(), 120 + 12);
            EXPECT_EQ(obj(POD).pixel_y(), 100 + 20);
            if (obj(POD).handler() == FIRST_LIST) {
                launched_at = f;
                EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_RELEASE + SOUND_ALT_SHIFT});
            } else {
                EXPECT_TRUE(r.sound_msgs.empty());
            }
        }
        EXPECT_EQ(launched_at, int(index * 32 + 1));
        const GameObj o = obj(POD);
        EXPECT_EQ(o.hp(), fix(20) | 0x1234);
        EXPECT_EQ(o.attack(), fix(1) | 0x5678);
        EXPECT_EQ(o.box_left(), 16);
        EXPECT_EQ(o.box_right(), 71);
        EXPECT_EQ(o.box_top(), 3);
        EXPECT_EQ(o.box_bottom(), 14);
        EXPECT_EQ(s16(POD + 80), 1024);
        EXPECT_EQ(s16(POD + 82), 768);
    }
    // The delay ends in the frame whose count before the decrement is 1 or
    // less, signed.
    for (auto [delay, launches] : {std::pair<uint16_t, bool>{0x8000, true}, {0xFFFF, true}, {0, true}, {1, true},
                                   {2, false}}) {
        SCOPED_TRACE(hex(delay));
        put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(pod_param(60, 36, 0)));
        ASSERT_TRUE(step(POD).done());
        hm.put16(POD + 6, delay);
        hm.put8(RAM_HAND_BOSS.cmd2, 0x20);
        new_frame();
        ASSERT_TRUE(step(POD).done());
        EXPECT_EQ(obj(POD).handler(), launches ? FIRST_LIST : ATTACHED);
    }
    // Upside down, the box is lower; the parent's end frees an attached pod.
    put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(pod_param(60, -36, 0)));
    ASSERT_TRUE(step(POD).done());
    ASSERT_TRUE(step(POD).done());
    EXPECT_EQ(obj(POD).box_top(), 17);
    EXPECT_EQ(obj(POD).box_bottom(), 28);
    put_obj(hm, 4, 0, obj(POD).handler(ATTACHED));
    hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 1);
    new_frame();
    const RowResult r = run_own(ATTACHED, POD);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
    EXPECT_TRUE(drawn_sprites(hm).empty());

    // A pod frame too large for the sprite list declines the attached frame.
    hm.put8(END_CHECK + B1373FC_DEATH_FLAG, 0);
    put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(pod_param(60, 36, 0)));
    ASSERT_TRUE(step(POD).done());
    put_grid_frame(hm, POD_FRAME, 0, 0, 1);
    EXPECT_TRUE(declined_clean(step(POD)));
    // So does a body frame in the second launch animation.
    put_grid_frame(hm, BODY_FRAME, 0, 0, 1);
    launched(SECOND_LIST, 100, 80);
    EXPECT_TRUE(declined_clean(step(POD)));
    // And the nose in the first, drawn after the list's frame.
    put_grid_frame(hm, NOSE_FRAME, 0, 0, 1);
    launched(FIRST_LIST, 100, 80);
    EXPECT_TRUE(declined_clean(step(POD)));
    // And the exhaust, drawn last.
    put_tile_frame(hm, NOSE_FRAME, NOSE_TILE);
    put_grid_frame(hm, EXHAUST_A, 0, 0, 1);
    put_grid_frame(hm, EXHAUST_B, 0, 0, 1);
    launched(FIRST_LIST, 100, 80);
    EXPECT_TRUE(declined_clean(step(POD)));
    // And the rotor: its body, then its spinning nose.
    launched(ROTOR, 100, 80);
    EXPECT_TRUE(declined_clean(step(POD)));
    put_tile_frame(hm, BODY_FRAME, BODY_TILE);
    put_grid_frame(hm, FRAMES + 0x40, 0, 0, 1);
    launched(ROTOR, 100, 80);
    EXPECT_TRUE(declined_clean(step(POD)));
    // And the second list's nose, then the first list's own frame.
    put_grid_frame(hm, FRAMES + 16, 0, 0, 1);
    launched(SECOND_LIST, 100, 80);
    EXPECT_TRUE(declined_clean(step(POD)));
    put_tile_frame(hm, EXHAUST_A, EXHAUST_A_TILE);
    put_tile_frame(hm, EXHAUST_B, EXHAUST_B_TILE);
    put_grid_frame(hm, FRAMES, 0, 0, 1);
    launched(FIRST_LIST, 100, 80);
    EXPECT_TRUE(declined_clean(step(POD)));
    // And the pod frame the vortex draws it in.
    put_tile_frame(hm, FRAMES + 0x40, rotor_tile(0));
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    hm.put16(RAM_VORTEX_RADIUS, 0);
    launched(ROTOR, 100, 80);
    EXPECT_TRUE(declined_clean(step(POD)));
}

// The arc: 1 pixel right and 0.75 down (up when upside down) at the start,
// the vertical speed then falling by index + 6 a frame. The first list's
// frame, the nose 80 to the right and the flickering exhaust; in both lists
// every frame, even while the boss's no_hit byte is set.
TEST_F(Boss1373FCPods, TheFirstListFliesTheArcWithNoseAndExhaust) {
    hm.put8(RAM_HAND_BOSS.no_hit, 0xFF);
    for (bool flipped : {false, true}) {
        SCOPED_TRACE(flipped);
        launched(FIRST_LIST, 100, 80, 1024, 768, flipped, 2);
        hm.put16(POD + 58, 0);
        hm.put16(POD + 62, 0);
        const uint16_t tiles_a[] = {A0_TILE, A0_TILE, A1_TILE};
        int32_t x = fix(100), y = fix(80), vy = 768;
        for (uint32_t f = 0; f < 3; f++) {
            SCOPED_TRACE(f);
            new_frame();
            hm.put16(RAM_GAME_FRAME, uint16_t(f));
            const RowResult r = step(POD);
            ASSERT_TRUE(r.done());
            x += 1024 * 64;
            y += flipped ? -vy * 64 : vy * 64;
            vy -= 8;
            EXPECT_EQ(obj(POD).x(), x);
            EXPECT_EQ(obj(POD).y(), y);
            EXPECT_EQ(s16(POD + 82), vy);
            const int px = x >> 16, py = y >> 16;
            const uint16_t exhaust = (f & 2) ? EXHAUST_B_TILE : EXHAUST_A_TILE;
            EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{tiles_a[f], px, py, 0},
                                                                   {NOSE_TILE, px + 80, py, 0},
                                                                   {exhaust, px + 23, py + (flipped ? 26 : -10), 0}}));
            EXPECT_TRUE(listed());
            EXPECT_EQ(obj(POD).handler(), FIRST_LIST);
        }
    }
}

// The first list over, the second starts in the same frame (body and the
// list's frame 80 to the right); the second over, the rotor in the same frame.
TEST_F(Boss1373FCPods, EachListEndsIntoTheNextInTheSameFrame) {
    hm.put8(RAM_HAND_BOSS.no_hit, 0xFF);  // a launched pod is listed all the same
    launched(FIRST_LIST, 100, 80);
    put_obj(hm, 4, 0, obj(POD).frame(FRAMES + 8));
    hm.put16(POD + 58, 6);
    hm.put16(POD + 62, 1);
    std::vector<uint32_t> states;
    std::vector<std::vector<uint16_t>> drawn;
    std::vector<int> xs;
    for (int f = 0; f < 6; f++) {
        new_frame();
        ASSERT_TRUE(step(POD).done());
        states.push_back(obj(POD).handler());
        xs.push_back(obj(POD).pixel_x());
        drawn.push_back(tiles());
        EXPECT_TRUE(listed()) << f;
        if (f == 0) continue;
        // The body at the pod, the list's frame or the rotor 80 to the right.
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        ASSERT_EQ(s.size(), 2u) << f;
        EXPECT_EQ(s[0].x, obj(POD).pixel_x()) << f;
        EXPECT_EQ(s[0].y, obj(POD).pixel_y()) << f;
        EXPECT_EQ(s[1].x, s[0].x + 80) << f;
        EXPECT_EQ(s[1].y, s[0].y) << f;
    }
    // A list runs while its step reports a frame: the frame that steps onto
    // the end mark still draws; the next one finds it over and goes on to
    // the next list (or the rotor) in the same frame.
    EXPECT_EQ(states, (std::vector<uint32_t>{FIRST_LIST, SECOND_LIST, SECOND_LIST, SECOND_LIST, SECOND_LIST, ROTOR}));
    // One arc step (a pixel right) a frame, and a second one in each frame
    // that goes on to the next list or the rotor.
    EXPECT_EQ(xs, (std::vector<int>{101, 103, 104, 105, 106, 108}));
    EXPECT_EQ(drawn[0], (std::vector<uint16_t>{A1_TILE, NOSE_TILE, EXHAUST_A_TILE}));
    EXPECT_EQ(drawn[1], (std::vector<uint16_t>{BODY_TILE, B0_TILE}));
    EXPECT_EQ(drawn[2], (std::vector<uint16_t>{BODY_TILE, B1_TILE}));
    EXPECT_EQ(drawn[3], (std::vector<uint16_t>{BODY_TILE, B1_TILE}));
    EXPECT_EQ(drawn[5], (std::vector<uint16_t>{BODY_TILE, rotor_tile(0)}));
    EXPECT_EQ(hm.ram16(POD + 62), 4) << "one rotor frame";
    EXPECT_EQ(hm.ram16(POD + 58), 4);
}

// The rotor: its rate rises 4 a frame to 256 and turns the rotor frame,
// which wraps after 5; past a rate of 192 it fires three shots whenever the
// game frame is a multiple of the rank's interval (20 at rank 128).
TEST_F(Boss1373FCPods, TheRotorSpinsUpAndFiresFansAtTheRanksRate) {
    struct Case {
        uint16_t rank, frame;
        int16_t rate, rate_after;
        uint16_t angle, angle_after;
        bool fires;
    } cases[] = {
        {128, 40, 184, 188, 0x0100, 0x01BC, false}, {128, 40, 188, 192, 0x0100, 0x01C0, false},
        {128, 40, 189, 193, 0x05C0, 0x0081, true},  {128, 41, 252, 256, 0x0000, 0x0100, false},
        {128, 20, 256, 256, 0x0500, 0x0000, true},  {128, 30, 256, 256, 0x0500, 0x0000, false},
        {128, 41, 252, 256, 0x0400, 0x0500, false},  // frame 5, the last, is kept
        {384, 41, 200, 204, 0x0000, 0x00CC, true},
        {385, 41, 200, 204, 0x0000, 0x00CC, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.rate));
        for (bool flipped : {false, true}) {
            pool_all_free(hm);
            put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
            new_frame();
            hm.put16(RAM_RANK_WORD, k.rank);
            hm.put16(RAM_GAME_FRAME, k.frame);
            launched(ROTOR, 100, 80, 300, 10, flipped);
            hm.put8(RAM_HAND_BOSS.no_hit, 0xFF);  // listed all the same
            hm.put16(POD + 58, k.angle);
            hm.put16(POD + 62, uint16_t(k.rate));
            const RowResult r = run_own(ROTOR, POD);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(s16(POD + 62), k.rate_after);
            EXPECT_EQ(hm.ram16(POD + 58), k.angle_after);
            EXPECT_EQ(tiles(), (std::vector<uint16_t>{BODY_TILE, rotor_tile(k.angle >> 8)}));
            EXPECT_EQ(s16(POD + 80), 300 - 32);
            EXPECT_TRUE(listed());
            const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_SLOW);
            const uint32_t fan = flipped ? 0x0E1B2000 : 0x0E04A000;
            if (k.fires) {
                ASSERT_EQ(shots.size(), 3u);
                EXPECT_EQ(obj(shots[0]).param(), fan + 0x2000);
                EXPECT_EQ(obj(shots[1]).param(), fan + 0x4000);
                EXPECT_EQ(obj(shots[2]).param(), fan);
                EXPECT_EQ(obj(shots[2]).parent(), POD);
            } else {
                EXPECT_TRUE(shots.empty());
            }
        }
    }
    // Group 9 full: the fan goes on to group 10.
    pool_all_free(hm);
    put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
    new_frame();
    hm.put16(RAM_RANK_WORD, 384);
    launched(ROTOR, 100, 80, 300, 10, false);
    hm.put16(POD + 62, 256);
    fill_groups(9, 1);
    ASSERT_TRUE(step(POD).done());
    EXPECT_EQ(live(10, 1, PROJ_STATE_SLOW).size(), 3u);
}

// Every state shows the hit flash: a hit gives colour 6 to the pod and to
// the first sprite it draws; without a hit its own colour 0 comes back.
TEST_F(Boss1373FCPods, EveryStateShowsTheHitFlash) {
    for (const uint32_t state : {ATTACHED, FIRST_LIST, SECOND_LIST, ROTOR}) {
        for (const uint8_t by : {0, 1}) {
            SCOPED_TRACE(hex(state) + (by ? " hit" : ""));
            if (state == ATTACHED) {
                put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(pod_param(60, 36, 0)));
                ASSERT_TRUE(step(POD).done());
                hm.put8(RAM_HAND_BOSS.cmd2, 0);
                hm.put8(POD + 29, 9);
            } else {
                launched(state, 100, 80);
            }
            new_frame();
            hm.put8(POD + 53, by);
            ASSERT_TRUE(step(POD).done());
            EXPECT_EQ(obj(POD).colour(), by ? 6 : 0);
            EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8) & 0xFF, by ? 6 : 5) << "colour 0 keeps the frame's 5";
        }
    }
}

// A rotor pod decelerates right, then accelerates left, and is freed once
// its x pixel word (signed) is below -49; the frame that frees it still
// lists it for collisions.
TEST_F(Boss1373FCPods, ItIsFreedPastTheLeftEdge) {
    for (int16_t x : {-48, -49, 300}) {
        SCOPED_TRACE(x);
        pool_all_free(hm);
        new_frame();
        launched(ROTOR, x, 80, -1024, 0);
        hm.put16(POD + 62, 0);
        ASSERT_TRUE(step(POD).done());
        EXPECT_EQ(obj(POD).pixel_x(), x - 1);
        EXPECT_EQ(obj_is_free(hm, 4, 0), x - 1 < -49);
        EXPECT_TRUE(listed());
    }
}

// The end tests of every launched state: boss parts ended (no score), shot
// down (the shooter's player scores), taken by the vortex (the scoring player
// scores, the pod shown in its own colour and first frame).
TEST_F(Boss1373FCPods, LaunchedPodsBurstScoreOrAreTakenByTheVortex) {
    struct Case {
        const char* what;
        uint8_t flags, bomb;
        int32_t hp;
        uint32_t after, p1, p2;
        bool first_group_full = false;  // the debris then takes the second group
        bool parent_ended = false;      // the boss's death flag +89
    } cases[] = {
        {"ended", FLAG_BOSS_SHUTDOWN, VORTEX_OPEN, 0, POD_BURST, 0, 0},
        {"shot down", 0xEF, VORTEX_OPEN, 0, POD_BURST, 6000, 0, true},
        {"shot down below 0", 0, 0, fix(-1), POD_BURST, 6000, 0},
        {"a fraction of a hit point left", 0, 0, 0x8000, 0, 0, 0},
        {"vortex", 0, VORTEX_OPEN, 1, COLL_STATE_VORTEX_END, 0, 6000},
        {"alive", 0, 0, 1, 0, 0, 0},
        {"the boss ended: a launched pod no longer looks at it", 0, 0, 1, 0, 0, 0, false, true},
    };
    for (uint32_t state : {FIRST_LIST, SECOND_LIST, ROTOR}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(hex(state) + " " + k.what);
            pool_all_free(hm);
            if (k.first_group_full) fill_groups(5, 1);
            put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
            put_player(hm, 0, PlayerRec{}.lives(2).score(20000));
            put_player(hm, 1, PlayerRec{}.lives(2).score(30000));
            new_frame();
            hm.put8(RAM_GAME_FLAGS, k.flags);
            hm.put8(RAM_BOMB_STATE, k.bomb);
            hm.put16(RAM_VORTEX_RADIUS, 1000);
            launched(state, 100, 80);
            put_obj(hm, 4, 0, obj(POD).hp(k.hp).hit_by(1));
            hm.put8(END_CHECK + B1373FC_DEATH_FLAG, k.parent_ended ? 0xFF : 0);
            const RowResult r = step(POD);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(score(0), 20000 + k.p1) << "added to the score";
            EXPECT_EQ(score(1), 30000 + k.p2);
            if (!k.after) {
                EXPECT_TRUE(listed());
                EXPECT_EQ(obj(POD).handler(), state);
                continue;
            }
            EXPECT_EQ(obj(POD).handler(), k.after);
            EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
            if (k.after == POD_BURST) {
                EXPECT_EQ(obj(POD).x(), fix(100)) << "no arc step";
                EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION + SOUND_ALT_SHIFT});
                const std::vector<uint32_t> d = live(k.first_group_full ? 6 : 5, 1, OBJ_STATE_FRAGMENT);
                ASSERT_EQ(d.size(), 1u);
                EXPECT_EQ(obj(d[0]).param(), 0x30100005u);
                EXPECT_EQ(obj(d[0]).parent(), POD);
                EXPECT_TRUE(drawn_sprites(hm).empty());
            } else {
                EXPECT_EQ(obj(POD).colour(), 0);
                EXPECT_EQ(obj(POD).frame(), POD_FRAME);
                EXPECT_TRUE(r.sound_msgs.empty());
            }
        }
    }
    new_frame();
    const RowResult r = run_own(POD_BURST, POD);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 4, 0));
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
}

// A list that has ended makes the end tests again after the arc step that
// came before it: a pod that flies into the vortex's reach in that step is
// taken there, before the next list or the rotor runs.
TEST_F(Boss1373FCPods, TheEndTestsComeAgainWhenAListEnds) {
    struct Case {
        const char* what;
        int frames_before;  // frames with the vortex closed before the list ends
    } cases[] = {{"the first list", 1}, {"the second list", 5}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_player(hm, 1, PlayerRec{}.lives(2).score(30000));
        hm.put8(RAM_BOMB_STATE, 0);
        hm.put16(RAM_VORTEX_RADIUS, 1000);
        launched(FIRST_LIST, 400, 80, 0, 0);
        put_obj(hm, 4, 0, obj(POD).frame(FRAMES + 8));
        hm.put16(POD + 58, 6);
        hm.put16(POD + 62, 1);
        for (int f = 0; f < k.frames_before; f++) {
            new_frame();
            ASSERT_TRUE(step(POD).done());
        }
        // Out of reach at the frame's first tests, within it after one step.
        put_obj(hm, 4, 0, obj(POD).x(fix(285)));
        hm.put16(POD + 80, uint16_t(-1024));
        hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
        new_frame();
        ASSERT_TRUE(step(POD).done());
        EXPECT_EQ(obj(POD).handler(), COLL_STATE_VORTEX_END);
        EXPECT_EQ(score(1), 30000 + 6000u);
    }
}

}  // namespace
