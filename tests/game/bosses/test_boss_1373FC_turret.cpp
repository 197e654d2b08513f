// The pop-up turret of the boss 0x1373FC through its six rows: hidden until
// phase 2, emerging, glowing and opening, then aiming within the left
// quarter and firing bursts, destroyed into a delay that shrinks with rank.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_13AD4C.h"
#include "game/core/sounds.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_1373FC_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t START = 0x13AD4C, WAITING = 0x13AD8A, EMERGING = 0x13ADD4, GLOW = 0x13AE20;
constexpr uint32_t OPENING = 0x13AEB2, AIMING = 0x13AEFC;
constexpr uint32_t OPEN_LIST = 0x13B070;
constexpr uint32_t AIM_FRAMES = 0x1A5400, OPEN_A = 0x1A5500, OPEN_B = 0x1A5508;
constexpr uint32_t TURRET = obj_addr(4, 0), SHOT_OBJ = obj_addr(7, 0);
constexpr int16_t DX = 40, DY = -20;  // at (160, 80) from the anchor (120, 100)

class Boss1373FCTurret : public B1373FCTest {
protected:
    Boss1373FCTurret() {
        put_sound_commands(hm, {SOUND_BEAM + SOUND_ALT_SHIFT, SOUND_DESTROYED + SOUND_ALT_SHIFT});
        // Sounds are heard from the alternative set: each code + 83.
        hm.put8(RAM_SND_ALT, 1);
        put_tile_frame(hm, POPUP_TURRET_BASE_FRAME, 0x07F0);
        put_tile_frame(hm, POPUP_TURRET_GLOW_FRAME, 0x07F8);
        put_tile_frame(hm, OPEN_A, 0x0A00);
        put_tile_frame(hm, OPEN_B, 0x0B00);
        for (uint32_t i = 0; i < 9; i++) {
            put_tile_frame(hm, AIM_FRAMES + 8 * i, uint16_t(0x0900 + i));
            hm.poke_rom32(POPUP_TURRET_AIM_FRAMES + 4 * i, AIM_FRAMES + 8 * i);
        }
        put_anim_list(hm, OPEN_LIST, {{2, OPEN_A}, {1, OPEN_B}, {-1, 0}});
        put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(uint32_t(uint16_t(DX)) << 16 | uint16_t(DY)));
        EXPECT_TRUE(step(TURRET).done());
        hm.put16(RAM_RANK_WORD, 128);
    }
    void phase(int16_t p) const { hm.put16(B1373FC_PHASE, uint16_t(p)); }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    // Out and aiming, its barrel at `aim`, where its last frame drew it;
    // the smallest positive hit points keep it out.
    void aiming(uint16_t aim) const {
        put_obj(hm, 4, 0, obj(TURRET).handler(AIMING).angle(aim).hp(1).pixel_x(160).pixel_y(80));
    }
};

TEST_F(Boss1373FCTurret, TheStartTakesItsOffsetFromTheParameter) {
    put_obj(hm, 4, 0, GameObj{}.handler(START).parent(END_CHECK).param(0xFFF00123).hp(9).coll_flags(3).attack(7));
    const RowResult r = run(START, TURRET);
    ASSERT_TRUE(r.done());
    const GameObj o = obj(TURRET);
    EXPECT_EQ(o.handler(), WAITING);
    EXPECT_EQ(s16(TURRET + 80), -16);
    EXPECT_EQ(s16(TURRET + 82), 0x123);
    EXPECT_EQ(o.base_colour(), 0xDE);
    EXPECT_EQ(o.attack(), fix(1));
    EXPECT_EQ(o.hp(), 0);
    EXPECT_EQ(o.coll_flags(), 0);
    EXPECT_EQ(o.box_left(), -6);
    EXPECT_EQ(o.box_top(), -6);
    EXPECT_EQ(o.box_right(), 6);
    EXPECT_EQ(o.box_bottom(), 6);
    EXPECT_TRUE(writes_only(r, {{TURRET, TURRET + OBJ_SIZE - 1}}));
}

// Phase 2 brings it out; above 2, or with boss parts told to end, every
// state frees it.
TEST_F(Boss1373FCTurret, ItWaitsHiddenForPhase2AndEveryStateEndsPastIt) {
    for (const int16_t p : {1, -1}) {  // the phase a signed word: -1 is no end
        SCOPED_TRACE(p);
        phase(p);
        const RowResult r = run(WAITING, TURRET);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.ram.empty());
    }
    phase(2);
    hm.put16(TURRET + 52, 0x0201);
    ASSERT_TRUE(run(WAITING, TURRET).done());
    const GameObj o = obj(TURRET);
    EXPECT_EQ(o.handler(), EMERGING);
    EXPECT_EQ(hm.ram16(TURRET + 52), 0);
    EXPECT_EQ(o.hp(), fix(15));
    EXPECT_EQ(hm.ram16(TURRET + 30), 0x8080);
    EXPECT_EQ(hm.ram16(TURRET + 34), 1024);
    EXPECT_EQ(o.colour(), 200);
    EXPECT_EQ(o.frame(), POPUP_TURRET_GLOW_FRAME);
    EXPECT_TRUE(drawn_sprites(hm).empty());

    // Freed before its hit points are looked at: no points, debris or sound.
    for (uint32_t state : {WAITING, EMERGING, GLOW, OPENING, AIMING}) {
        for (int k = 0; k < 2; k++) {
            for (int32_t hp : {fix(15), 0}) {
                SCOPED_TRACE(hex(state) + (k ? " shutdown" : " phase 3") + (hp ? "" : ", no hit points"));
                put_obj(hm, 4, 0, obj(TURRET).handler(state).hp(hp));
                phase(k ? 2 : 3);
                hm.put8(RAM_GAME_FLAGS, k ? 0x10 : 0xEF);
                const RowResult e = run(state, TURRET);
                ASSERT_TRUE(e.done());
                EXPECT_TRUE(obj_is_free(hm, 4, 0));
                EXPECT_TRUE(e.sound_msgs.empty());
            }
        }
    }
}

// 33 frames emerging, the last at zoom 0, each drawn at the zoom before its
// step and offset by the overlay's size; then 32 frames of glow: the base full size 8 up and left,
// the flare over it; then the opening.
TEST_F(Boss1373FCTurret, ItEmergesAndGlowsFor32FramesEach) {
    phase(2);
    ASSERT_TRUE(step(TURRET).done());
    for (int f = 0; f <= 32; f++) {
        SCOPED_TRACE(f);
        new_frame();
        ASSERT_EQ(obj(TURRET).handler(), EMERGING);
        ASSERT_TRUE(step(TURRET).done());
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        ASSERT_EQ(s.size(), 1u);
        const int off = (1024 + 32 * f) >> 8;
        EXPECT_EQ(s[0].x, 160 - off);
        EXPECT_EQ(s[0].y, 80 - off);
        EXPECT_EQ(s[0].zoom, uint16_t(0x8080 - 0x404 * f));
    }
    EXPECT_EQ(obj(TURRET).handler(), GLOW);
    EXPECT_EQ(hm.ram16(TURRET + 30), 0);
    EXPECT_EQ(hm.ram16(TURRET + 34), 0x800);
    hm.put16(TURRET + 58, 6);  // the opening's list words, left over from an earlier opening
    hm.put16(TURRET + 60, 0x5A5A);
    hm.put16(TURRET + 62, 7);
    for (int f = 0; f < 32; f++) {
        SCOPED_TRACE(f);
        new_frame();
        ASSERT_EQ(obj(TURRET).handler(), GLOW);
        ASSERT_TRUE(step(TURRET).done());
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        ASSERT_EQ(s.size(), 2u);
        EXPECT_EQ(s[0], (SpriteDrawn{0x07F0, 152, 72, 0}));
        const int off = int8_t(uint8_t((0x800 - 64 * f) >> 8));
        EXPECT_EQ(s[1], (SpriteDrawn{0x07F8, 160 - off, 80 - off, uint16_t(0x808 * f)}));
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 8) & 0xFF, 222) << "the base in its colour";
        EXPECT_EQ(hm.ram16(SPRITE_FIRST + 16 + 8) & 0xFF, 200) << "the flare in the glow colour";
    }
    const GameObj o = obj(TURRET);
    EXPECT_EQ(o.handler(), OPENING);
    EXPECT_EQ(hm.ram16(TURRET + 30), 0);
    EXPECT_EQ(s16(TURRET + 84), -24);
    EXPECT_EQ(s16(TURRET + 86), -24);
    EXPECT_EQ(hm.ram16(TURRET + 58), 0u);
    EXPECT_EQ(hm.ram16(TURRET + 60), 0x5A5A) << "the list words are words";
    EXPECT_EQ(hm.ram16(TURRET + 62), 0u);
}

// The glow ends on the frame whose zoom before its step is 0xF7F8 or more;
// the emerging on the frame whose zoom before its step is 0x403 or less,
// compared unsigned.
TEST_F(Boss1373FCTurret, TheGlowAndTheEmergingEndAtTheirZoomLimits) {
    phase(2);
    struct Case {
        uint32_t state;
        uint16_t zoom;
        bool ends;
    } cases[] = {{GLOW, 0xF7F7, false}, {GLOW, 0xF7F8, true}, {EMERGING, 0x0404, false}, {EMERGING, 0x0403, true},
                 {EMERGING, 0xFC00, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state) + " " + hex(k.zoom));
        put_obj(hm, 4, 0, obj(TURRET).handler(k.state).frame(POPUP_TURRET_GLOW_FRAME));
        hm.put16(TURRET + 30, k.zoom);
        hm.put16(TURRET + 34, 0x0100);
        new_frame();
        ASSERT_TRUE(step(TURRET).done());
        const bool glow = k.state == GLOW;
        EXPECT_EQ(obj(TURRET).handler(), k.ends ? (glow ? OPENING : GLOW) : k.state);
        EXPECT_EQ(hm.ram16(TURRET + 30), k.ends ? 0 : uint16_t(glow ? k.zoom + 0x808 : k.zoom - 0x404));
        if (k.ends && !glow) {
            EXPECT_EQ(hm.ram16(TURRET + 34), 0x800);
        }
    }
}

// The list's frames, listed for collisions while the boss can be hit; at
// the end marker the barrel points left and aiming starts with nothing drawn.
TEST_F(Boss1373FCTurret, ItOpensByItsListAndThenStartsAiming) {
    put_obj(hm, 4, 0, obj(TURRET).handler(OPENING).hp(fix(15)));
    hm.put16(TURRET + 84, uint16_t(-24));
    hm.put16(TURRET + 86, uint16_t(-24));
    const uint16_t tiles[] = {0x0A00, 0x0A00, 0x0B00};
    for (uint16_t tile : tiles) {
        new_frame();
        ASSERT_TRUE(step(TURRET).done());
        const std::vector<SpriteDrawn> s = drawn_sprites(hm);
        ASSERT_EQ(s.size(), 1u);
        EXPECT_EQ(s[0], (SpriteDrawn{tile, 136, 56, 0}));
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), (std::vector<uint32_t>{TURRET}));
    }
    new_frame();
    hm.put8(RAM_HAND_BOSS.no_hit, 0xFF);
    const RowResult r = run(OPENING, TURRET);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(obj(TURRET).handler(), AIMING);
    EXPECT_EQ(obj(TURRET).angle(), 0x8000);
    EXPECT_TRUE(drawn_sprites(hm).empty());

    // A count of 0 holds the frame before it: the opening goes on.
    put_anim_list(hm, OPEN_LIST, {{1, OPEN_A}, {0, OPEN_B}, {-1, 0}});
    put_obj(hm, 4, 0, obj(TURRET).handler(OPENING).angle(0x1234));
    hm.put16(TURRET + 58, 0);
    hm.put16(TURRET + 62, 0);
    for (int f = 0; f < 3; f++) {
        SCOPED_TRACE(f);
        new_frame();
        ASSERT_TRUE(step(TURRET).done());
        EXPECT_EQ(obj(TURRET).handler(), OPENING);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x0A00});
    }
    EXPECT_EQ(obj(TURRET).angle(), 0x1234);
}

// Toward the target player at most 512 a frame, then kept in 0x6000..0xA000;
// the frame by eighths of the barrel's range.
// Opening and aiming, the turret is a target and a hazard and shows the hit
// flash; without a hit its own colour 0xDE. While the boss's no_hit is set
// it is in neither list.
TEST_F(Boss1373FCTurret, OpeningAndAimingItCanBeHitAndFlashes) {
    for (const uint32_t state : {OPENING, AIMING}) {
        for (const uint8_t by : {0, 1}) {
            for (const uint8_t no_hit : {0, 1}) {
                SCOPED_TRACE(hex(state) + (by ? " hit" : "") + (no_hit ? " no_hit" : ""));
                new_frame();
                hm.put8(RAM_HAND_BOSS.no_hit, no_hit);
                if (state == OPENING) {
                    put_obj(hm, 4, 0, obj(TURRET).handler(OPENING).hp(fix(15)));
                    hm.put16(TURRET + 58, 0);
                    hm.put16(TURRET + 62, 0);
                } else {
                    aiming(0x8000);
                }
                hm.put8(TURRET + 29, 0);
                hm.put8(TURRET + 53, by);
                ASSERT_TRUE(step(TURRET).done());
                const std::vector<uint32_t> listed = no_hit ? std::vector<uint32_t>{} : std::vector<uint32_t>{TURRET};
                EXPECT_EQ(coll_list(hm, COLL_TARGETS), listed);
                EXPECT_EQ(coll_list(hm, COLL_HAZARDS), listed);
                if (!no_hit) {
                    EXPECT_EQ(obj(TURRET).colour(), by ? 6 : 0xDE);
                }
            }
        }
    }
}

TEST_F(Boss1373FCTurret, TheBarrelTurnsTowardThePlayerWithinTheLeftQuarter) {
    struct Case {
        int16_t px, py;  // the target player's pixel position; its box is 0..16
        uint16_t before, after;
        uint32_t target = 0;  // 1: player 2 is the target, player 1 straight left
    } cases[] = {
        {100, 72, 0x8000, 0x8000},  // straight left
        {100, 72, 0x8100, 0x8000},
        {100, 72, 0x7000, 0x7200},
        {100, 72, 0x9000, 0x8E00},
        {160, 200, 0x6100, 0x6000},  // straight down: 64 is past the lower limit
        {160, 200, 0x6000, 0x6000},
        {160, 0, 0xA000, 0xA000},    // straight up, 192: past the upper limit
        {160, 0, 0x9F80, 0xA000},
        {250, 72, 0x8000, 0x7E00},   // right: the short way round is down
        {160, 200, 0x6100, 0x6000, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.before) + " " + std::to_string(k.px) + "," + std::to_string(k.py) + " target " +
                     std::to_string(k.target + 1));
        block().target_player(PLAYER_RECS[k.target]).write(hm);
        put_player(hm, k.target, PlayerRec{}.lives(2).score(0).pixel_x(k.px).pixel_y(k.py).box_left(0).box_right(16).box_top(0).box_bottom(16));
        if (k.target == 1)
            put_player(hm, 0, PlayerRec{}.lives(2).score(0).pixel_x(100).pixel_y(72).box_left(0).box_right(16).box_top(0).box_bottom(16));
        aiming(k.before);
        ASSERT_TRUE(step(TURRET).done());
        EXPECT_EQ(obj(TURRET).angle(), k.after);
        EXPECT_EQ(obj(TURRET).frame(), AIM_FRAMES + 8 * ((k.after - 0x5C00u) >> 11));
    }
}

// At rank 128 the period is 8: shots on frames 0, 8, ..., 56 of each 128.
// Past rank 384 the rank's distance wraps to a long unsigned period.
TEST_F(Boss1373FCTurret, ItFiresBurstsOfEightOnCmd0Bit1) {
    struct Case {
        uint16_t rank, frame;
        bool fires;
        uint16_t barrel = 0x7000;
        uint32_t groups_full = 0;  // from group 9 on
        uint8_t cmd0 = 0x02;
    } cases[] = {{128, 0, true},   {128, 8, true},   {128, 56, true},  {128, 64, false}, {128, 4, false},
                 {128, 120, false}, {128, 128, true}, {128, 184, true}, {384, 7, true},   {384, 9, false},
                 {320, 14, true},  {320, 16, false}, {320, 15, false}, {400, 2047, true}, {400, 1024, false},
                 {128, 0, true, 0x6B00},
                 {128, 0, true, 0x7000, 1},     {128, 0, true, 0x7000, 2},  {128, 0, false, 0x7000, 0, 0xFD}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + " " + std::to_string(k.frame) + " " + hex(k.barrel));
        for (uint32_t g = 9; g < 12; g++)
            for (uint32_t s = 0; s < 32; s++) {
                hm.put32(obj_addr(g, s), 0);
                obj_set_free(hm, g, s, g >= 9 + k.groups_full);
            }
        put_player(hm, 0, PlayerRec{}.lives(2).score(0).pixel_x(100).pixel_y(72).box_left(0).box_right(16).box_top(0).box_bottom(16));
        aiming(k.barrel);
        hm.put8(RAM_HAND_BOSS.cmd0, k.cmd0);
        hm.put16(RAM_RANK_WORD, k.rank);
        hm.put16(RAM_GAME_FRAME, k.frame);
        const RowResult r = step(TURRET);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram8(RAM_HAND_BOSS.cmd0), k.cmd0);
        if (k.groups_full == 2) {
            EXPECT_EQ(r.regs.d[0], 0xFFFFFFFFu) << "groups 9 and 10 full: no shot, the sound all the same";
            EXPECT_TRUE(live(11, 1, PROJ_STATE_CHARGE).empty());
            EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM + SOUND_ALT_SHIFT}));
            continue;
        }
        const std::vector<uint32_t> shots = live(9, 2, PROJ_STATE_CHARGE);
        if (!k.fires) {
            EXPECT_TRUE(shots.empty());
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        // Barrel 0x72 or 0x6D after the turn: fired along (it + 4) & 0xF8 = 0x70.
        const uint8_t a = 0x70;
        const uint32_t want = uint32_t(uint8_t((3 * sin_entry(uint8_t(a + 64))) >> 11)) << 24 |
                              uint32_t(uint8_t((3 * sin_entry(a)) >> 11)) << 16 | uint32_t(a) << 8;
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0], obj_addr(9 + k.groups_full, 0));
        EXPECT_EQ(obj(shots[0]).param(), want);
        EXPECT_EQ(obj(shots[0]).parent(), TURRET);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM + SOUND_ALT_SHIFT}));
        EXPECT_EQ(r.regs.d[0], shots[0]);
    }
}

// A frame the sprite list cannot take (a 0 x 0 grid) declines the frame of
// each state that draws: the glow after its base is drawn, the aiming one
// on a firing frame before its shot and sound.
TEST_F(Boss1373FCTurret, AFrameTheSpriteListCannotTakeDeclinesTheFrame) {
    struct Case {
        const char* what;
        uint32_t state;
        uint32_t frame;
        uint16_t tile;
    } cases[] = {
        {"emerging", EMERGING, POPUP_TURRET_GLOW_FRAME, 0x07F8},
        {"the glow's base", GLOW, POPUP_TURRET_BASE_FRAME, 0x07F0},
        {"the glow's flare", GLOW, POPUP_TURRET_GLOW_FRAME, 0x07F8},
        {"opening", OPENING, OPEN_A, 0x0A00},
        {"aiming", AIMING, AIM_FRAMES + 8 * 2, 0x0902},  // the barrel's 0x7200
    };
    phase(2);
    put_player(hm, 0, PlayerRec{}.lives(2).score(0).pixel_x(100).pixel_y(72).box_left(0).box_right(16).box_top(0).box_bottom(16));
    hm.put8(RAM_HAND_BOSS.cmd0, 0x02);
    hm.put16(RAM_GAME_FRAME, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto set_up = [&] {
            new_frame();
            if (k.state == AIMING) {
                aiming(0x7000);
                return;
            }
            put_obj(hm, 4, 0, obj(TURRET).handler(k.state).hp(fix(15)).frame(POPUP_TURRET_GLOW_FRAME));
            hm.put16(TURRET + 30, k.state == EMERGING ? 0x8080 : 0x0808);
            hm.put16(TURRET + 34, 0x0400);
            hm.put16(TURRET + 58, 0);
            hm.put16(TURRET + 62, 0);
        };
        // The frame as it is draws and, aiming, fires.
        set_up();
        const RowResult drawn = step(TURRET);
        ASSERT_TRUE(drawn.done());
        EXPECT_FALSE(drawn_sprites(hm).empty());
        EXPECT_EQ(!drawn.sound_msgs.empty(), k.state == AIMING);

        set_up();
        hm.poke_rom32(k.frame, 0);
        const RowResult r = step(TURRET);
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
        put_tile_frame(hm, k.frame, k.tile);
    }
}

// 30000 points, debris and sound 53; the delay 200 - q, q growing with the
// rank, handed to the 68k state, or straight back to waiting at 0.
TEST_F(Boss1373FCTurret, DestroyedItPaysAndWaitsADelayThatShrinksWithRank) {
    struct Case {
        uint32_t state;
        uint16_t rank;
        uint16_t delay;
        uint32_t next;
        bool group5_full = false;  // the debris then takes group 6
    } cases[] = {{AIMING, 128, 100, POPUP_TURRET_RESPAWN_DELAY}, {OPENING, 0, 125, POPUP_TURRET_RESPAWN_DELAY}, {AIMING, 384, 50, POPUP_TURRET_RESPAWN_DELAY},
                 {AIMING, 640, 0, WAITING}, {AIMING, 645, 0, WAITING}, {AIMING, 646, uint16_t(-1), POPUP_TURRET_RESPAWN_DELAY},
                 {AIMING, 128, 100, POPUP_TURRET_RESPAWN_DELAY, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.rank) + (k.group5_full ? " group 5 full" : ""));
        pool_all_free(hm);
        const uint32_t debris = obj_addr(k.group5_full ? 6 : 5, 0);
        for (uint32_t s = 0; k.group5_full && s < OBJ_SLOTS; s++) {
            obj_set_free(hm, 5, s, false);
            hm.put32(obj_addr(5, s), 0);
        }
        put_player(hm, 1, PlayerRec{}.lives(2).score(12345));
        put_obj(hm, 7, 0, GameObj{}.handler(0x0C0000).parent(PLAYER_RECS[1]));
        put_obj(hm, 4, 0, obj(TURRET).handler(k.state).hp(0).hit_by(1).hit_partner(SHOT_OBJ));
        hm.put16(RAM_RANK_WORD, k.rank);
        const RowResult r = run(k.state, TURRET, {.d0 = debris});
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(1), 12345u + 30000);
        EXPECT_EQ(obj(TURRET).timer(), k.delay);
        EXPECT_EQ(obj(TURRET).handler(), k.next);
        const GameObj d = obj(debris);
        EXPECT_EQ(d.handler(), OBJ_STATE_FRAGMENT);
        EXPECT_EQ(d.param(), 2u);
        EXPECT_EQ(d.parent(), TURRET);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_DESTROYED + SOUND_ALT_SHIFT}));
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
}

// Sent straight back to waiting, it comes out again on its next frame.
TEST_F(Boss1373FCTurret, WithNoDelayItComesOutAgainOnTheNextFrame) {
    phase(2);
    put_obj(hm, 4, 0, obj(TURRET).handler(AIMING).hp(0));
    hm.put16(RAM_RANK_WORD, 640);
    ASSERT_TRUE(step(TURRET).done());
    ASSERT_EQ(obj(TURRET).handler(), WAITING);
    ASSERT_TRUE(step(TURRET).done());
    EXPECT_EQ(obj(TURRET).handler(), EMERGING);
    EXPECT_EQ(obj(TURRET).hp(), fix(15));
}

}  // namespace
