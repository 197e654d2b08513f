// The diving mine of the boss 0x12CB72, through its register-form rows: the
// fuse (lit by a player in play below or above, then counted down to the
// blast on the 16th frame), the steering toward straight down with its
// direction frames and flips, the growing speed, death with its score test,
// the vortex, the blast that runs its 100 frames whatever happens, and the
// removal.
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_130D18.h"
#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t DIVING = 0x130D18, BLASTING = 0x130E3A, REMOVED = 0x130EA6;
constexpr uint32_t FRAMES_AT = 0x1A6000;
constexpr uint16_t dive_tile(uint32_t i) { return uint16_t(0x750 + i); }
constexpr uint16_t BLAST_TILE = 0x760;

int16_t sine(uint8_t a) { return sin_entry(a); }
int16_t cosine(uint8_t a) { return sin_entry(a + 64u); }

class B12CB72Mine : public B12CB72Test {
protected:
    static constexpr uint32_t M = obj_addr(5, 0);
    static constexpr uint32_t SHOT = obj_addr(7, 0);

    B12CB72Mine() {
        put_sound_commands(hm, {SOUND_BREAK_UP, SOUND_BREAK_UP + SOUND_ALT_SHIFT});
        for (uint32_t i = 0; i < 8; i++) {
            put_tile_frame(hm, FRAMES_AT + 8 * i, dive_tile(i));
            hm.poke_rom32(DIVING_MINE_ROM_DIVE_FRAMES + 4 * i, FRAMES_AT + 8 * i);
        }
        put_tile_frame(hm, FRAMES_AT + 0x80, BLAST_TILE);
        put_tile_frame(hm, FRAMES_AT + 0x88, BLAST_TILE + 1);
        put_anim_list(hm, DIVING_MINE_ROM_BLAST_LIST, {{2, FRAMES_AT + 0x80}, {1, FRAMES_AT + 0x88}, {-1, 0}});
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        players_in_play({PLAYER_RECS[0], PLAYER_RECS[1]});
        // Player 0 at y 150, player 1 at y 40.
    }
    // A diving mine at (x, y) with an unlit fuse unless given.
    void mine(int16_t x, int16_t y, uint16_t heading = 0x4000, int16_t fuse = -1, uint16_t speed = 0x0300) const {
        put_obj(hm, 5, 0, GameObj{}.handler(DIVING).parent(START).x(fix(x)).y(fix(y)).angle(heading).flip(0).zoom_y(0).zoom_x(0)
                              .timer(speed).hp(fix(3)).box_left(-6).box_right(7).box_top(-5).box_bottom(9)
                              .behaviour_timer(700).colour(0).base_colour(0x33).hit_partner(SHOT).hit_by(0));
        hm.put16(M + 34, uint16_t(fuse));
    }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    int16_t fuse() const { return int16_t(hm.ram16(M + 34)); }
};

// Unlit: the first player in play whose y is at most 99 below the mine's
// (or any amount above it) lights the fuse at 120, and that frame does not
// count; lit: 8 less a frame.
TEST_F(B12CB72Mine, TheFuseLightsForAPlayerNearBelowOrAboveAndThenCountsDown) {
    struct Case {
        const char* what;
        std::vector<uint32_t> in_play;
        int16_t mine_y, fuse_before, fuse_after;
        int16_t second_y = 0;  // 0: where the fixture puts the second player
    } cases[] = {
        {"99 below", {PLAYER_RECS[0]}, 51, -1, 120},
        {"100 below", {PLAYER_RECS[0]}, 50, -1, -1},
        {"above", {PLAYER_RECS[0]}, 200, -1, 120},
        {"the second player", {PLAYER_RECS[0], PLAYER_RECS[1]}, 0, -1, 120},
        {"only the second player, both above the screen", {PLAYER_RECS[0], PLAYER_RECS[1]}, -150, -1, 120, -60},
        {"none in play", {}, 149, -1, -1},
        {"any negative value is unlit", {PLAYER_RECS[0]}, 149, -32768, 120},
        {"lit: counts down", {PLAYER_RECS[0]}, 149, 120, 112},
        {"lit: counts down whatever the players", {}, 149, 8, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        new_frame();
        players_in_play({});
        uint32_t at = RAM_PLAYERS_IN_PLAY;
        for (uint32_t p : k.in_play) hm.put32(at, p), at += 4;
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, uint16_t(k.in_play.size()));
        if (k.second_y) hm.put16(PLAYER_RECS[1] + 24, uint16_t(k.second_y));
        mine(100, k.mine_y, 0x4000, k.fuse_before);
        ASSERT_TRUE(step(M).done());
        EXPECT_EQ(fuse(), k.fuse_after);
        EXPECT_EQ(obj(M).handler(), DIVING);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
}

// A player count beyond the two records is not game data the look can walk.
TEST_F(B12CB72Mine, APlayerCountBeyondTheTwoRecordsDeclines) {
    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 3);
    mine(100, 100);
    EXPECT_TRUE(declined_clean(run(DIVING, M)));
}

// Lit on one frame, diving with 112, 104, ..., 0 on the next 15, and the
// 16th frame after the lighting one starts the blast instead of diving.
TEST_F(B12CB72Mine, TheBlastStartsOnTheSixteenthFrameAfterTheLighting) {
    mine(100, 120, 0x4000, -1, 0);
    std::vector<int16_t> fuses;
    for (int f = 0; f < 17 && obj(M).handler() == DIVING; f++) {
        new_frame();
        ASSERT_TRUE(step(M).done());
        fuses.push_back(fuse());
        players_in_play({});  // the fuse, once lit, runs on regardless
    }
    std::vector<int16_t> want;
    for (int v = 120; v >= -8; v -= 8) want.push_back(int16_t(v));
    EXPECT_EQ(fuses, want);
    EXPECT_EQ(obj(M).handler(), BLASTING);
}

// The blast's first frame: sound 41, the position 24 pixels up and left, a
// 64 x 64 box, flip and colour cleared, 100 frames; nothing drawn.
TEST_F(B12CB72Mine, TheBlastStartMovesTheMineAndGivesItTheLargeBox) {
    mine(100, 120, 0x9000, 0);
    hm.put8(M + 28, 3);
    hm.put8(M + 29, 6);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run(DIVING, M);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_CHARGE_HUM + SOUND_ALT_SHIFT}) << "sound 41 of the alternative set";
    const GameObj o = obj(M);
    EXPECT_EQ(o.handler(), BLASTING);
    EXPECT_EQ(o.pixel_x(), 76);
    EXPECT_EQ(o.pixel_y(), 96);
    EXPECT_EQ(o.box_left(), 8);
    EXPECT_EQ(o.box_top(), 8);
    EXPECT_EQ(o.box_right(), 71);
    EXPECT_EQ(o.box_bottom(), 71);
    EXPECT_EQ(o.flip(), 0);
    EXPECT_EQ(o.colour(), 0);
    EXPECT_EQ(o.timer(), 100);
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
}

// The heading closes 1/32 of its distance to straight down; the frame and
// flip follow the heading's byte angle; the speed is the high byte of +6,
// which grows by 64 a frame and wraps; the mine moves, joins both lists, is
// drawn (leaving the draw's registers) and goes below y 231.
TEST_F(B12CB72Mine, TheDiveSteersDownSpeedsUpAndDrawsItsDirectionFrame) {
    struct Case {
        uint16_t heading, steered;
        uint16_t speed_acc;
        int16_t y;
        uint32_t frame;
        uint8_t flip;
        bool removed;
    } cases[] = {
        {0x4000, 0x4000, 0x0300, 100, 0, 3, false},   // straight down: g = 128
        {0x0000, 0x0200, 0x0340, 100, 4, 0, false},   // right: g = 64
        {0x8000, 0x7E00, 0xFFC0, 100, 4, 3, false},   // left, the speed 255 wraps to 0 next
        {0xC000, 0xC400, 0x0100, 100, 0, 0, false},   // up: g = 0, the distance -0x8000
        {0x3F00, 0x3F08, 0x0000, 240, 7, 0, true},    // g = 127, below the bottom
        {0xFF00, 0x0108, 0x0200, 231, 3, 0, false},   // g = 63, at the bottom
        {0x4000, 0x4000, 0x0300, -40, 0, 3, false},   // above the screen: y compared signed
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.heading));
        new_frame();
        mine(100, k.y, k.heading, -1, k.speed_acc);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 0);
        hm.put32(M + 20, 0x00648000);
        const uint8_t a = uint8_t(k.steered >> 8);
        const int32_t speed = k.speed_acc >> 8;
        const int x = (0x00648000 + speed * cosine(a)) >> 16;
        const RowResult r = run(DIVING, M, {.d0 = uint32_t(x & 0xFFF) << 16 | uint32_t(k.flip) << 8 | 0x33,
                                            // the draw's flip word under the move's x step
                                            .d1 = (uint32_t(speed * cosine(a)) & 0xFFFF0000) | uint32_t(k.flip) << 8,
                                            .a1 = SPRITE_FIRST + 16});
        ASSERT_TRUE(r.done());
        const GameObj o = obj(M);
        EXPECT_EQ(o.angle(), k.steered);
        EXPECT_EQ(o.speed(), speed);
        EXPECT_EQ(o.timer(), uint16_t(k.speed_acc + 64));
        EXPECT_EQ(o.x(), 0x00648000 + speed * cosine(a));
        EXPECT_EQ(o.y(), fix(k.y) + speed * sine(a));
        EXPECT_EQ(o.flip(), k.flip);
        EXPECT_EQ(drawn_sprites(hm),
                  (std::vector<SpriteDrawn>{{dive_tile(k.frame), x, (k.y + ((speed * sine(a)) >> 16)) & 0xFFF, 0}}));
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{M});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{M});
        EXPECT_EQ(o.handler(), k.removed ? REMOVED : DIVING);
    }
}

// Shot down: the shooter is paid when its record passes the address test,
// debris of kind 2 is spawned (D0), sound 52, removal next frame, nothing
// drawn. The shutdown bit kills it without paying anyone.
TEST_F(B12CB72Mine, DeathPaysTheResponsiblePlayerAndLeavesDebris) {
    struct Case {
        const char* what;
        uint8_t flags, hit_by;
        uint32_t partner;
        uint32_t score0;
        int32_t hp = 0;
        bool alt = false;  // the alternative sound set
    } cases[] = {
        {"a player's shot", 0, 1, SHOT, 700},
        {"a player's shot, the alternative sound set", 0, 1, SHOT, 700, 0, true},
        {"a ship", 0, 2, PLAYER_RECS[0], 700},
        {"no one", 0, 2, 0, 0},
        {"the shutdown", FLAG_BOSS_SHUTDOWN, 1, SHOT, 0},
        {"hit points below 0", 0, 1, SHOT, 700, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        new_frame();
        pool_all_free(hm);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        put_player(hm, 0, PlayerRec::at(hm, PLAYER_RECS[0]).score(0));
        hm.put8(RAM_GAME_FLAGS, k.flags);
        hm.put8(RAM_SND_ALT, k.alt);
        mine(100, 100);
        hm.put32(M + 36, uint32_t(k.hp));
        hm.put8(M + 53, k.hit_by);
        hm.put32(M + 54, k.partner);
        const uint32_t debris = obj_addr(5, 1);
        const RowResult r = run(DIVING, M, {.d0 = debris});
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), k.score0);
        EXPECT_EQ(obj(debris).handler(), OBJ_STATE_FRAGMENT);
        EXPECT_EQ(obj(debris).parent(), M);
        EXPECT_EQ(obj(debris).param(), 2u);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(k.alt ? 52 + 83 : 52)});
        EXPECT_EQ(obj(M).handler(), REMOVED);
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
    }
}

// The debris takes group five, six when five is full, and none when both
// are (D0 the failed spawn's 0xFFFFFFFF); nothing spills into group seven.
TEST_F(B12CB72Mine, TheDebrisTakesGroupFiveThenSixAndNoneWhenBothAreFull) {
    struct Case {
        uint32_t full_groups, debris;
    } cases[] = {{0, obj_addr(5, 1)}, {1, obj_addr(6, 0)}, {2, OBJ_NONE}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.full_groups);
        new_frame();
        pool_all_free(hm);
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[0]));
        mine(100, 100);
        hm.put32(M + 36, 0);
        hm.put8(M + 53, 2);
        hm.put32(M + 54, 0);
        for (uint32_t g = 5; g < 5 + k.full_groups; g++)
            for (uint32_t s = g == 5 ? 1 : 0; s < OBJ_SLOTS; s++) {
                obj_set_free(hm, g, s, false);
                hm.put32(obj_addr(g, s), 0);
            }
        ASSERT_TRUE(run(DIVING, M, {.d0 = k.debris}).done());
        EXPECT_EQ(obj(M).handler(), REMOVED);
        if (k.debris != OBJ_NONE) {
            EXPECT_EQ(obj(k.debris).handler(), OBJ_STATE_FRAGMENT);
        }
        for (uint32_t s = 1; s < OBJ_SLOTS; s++) EXPECT_TRUE(obj_is_free(hm, 7, s)) << s;
    }
}

// The vortex takes it on screen after its look is set: the base colour, the
// bombing player paid, and the vortex states own it.
TEST_F(B12CB72Mine, TheVortexPaysTheBomberAndTakesTheMine) {
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 0);
    put_player(hm, 1, PlayerRec::at(hm, PLAYER_RECS[1]).score(5));
    mine(100, 100, 0x0000);
    hm.put8(M + 29, 6);
    ASSERT_TRUE(step(M).done());
    const GameObj o = obj(M);
    EXPECT_EQ(score(1), 705u);
    EXPECT_EQ(o.colour(), 0x33);
    EXPECT_EQ(o.handler(), COLL_STATE_VORTEX);
    EXPECT_EQ(o.angle(), 0x0000) << "not steered";
    EXPECT_EQ(o.frame(), FRAMES_AT + 8 * 4);
    EXPECT_TRUE(coll_list(hm, COLL_HAZARDS).empty());
}

// A frame the sprite routine cannot draw (a grid of no rows) declines the
// dive's frame and the blast's, their moves and list entries undone.
TEST_F(B12CB72Mine, AFrameThatCannotBeDrawnDeclines) {
    hm.put16(RAM_VORTEX_RADIUS, 0);
    struct Case {
        const char* what;
        uint32_t state, broken;
        bool vortex = false;
    } cases[] = {
        {"the dive's direction frame", DIVING, FRAMES_AT},  // heading 0x4000: frame 0
        {"the blast's frame", BLASTING, FRAMES_AT + 0x80},
        {"the dive's frame, drawn by the vortex", DIVING, FRAMES_AT, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        new_frame();
        hm.put8(RAM_BOMB_STATE, k.vortex ? VORTEX_OPEN : 0);
        put_grid_frame(hm, k.broken, 0, 2, 0x7F0);
        hm.put16(RAM_PLAYERS_IN_PLAY_COUNT, 0);
        mine(100, 100, 0x4000);
        hm.put32(M, k.state);
        hm.put16(M + 58, 0);
        hm.put16(M + 62, 0);
        EXPECT_TRUE(declined_clean(run(k.state, M)));
        put_tile_frame(hm, k.broken, k.state == DIVING ? dive_tile(0) : BLAST_TILE);
    }
}

// The blast hurts and is drawn on 100 frames, its list looping, whatever
// the hit points, the vortex or the shutdown bit say; then the removal frees it.
TEST_F(B12CB72Mine, TheBlastRunsItsHundredFramesWhateverHappens) {
    mine(76, 96);
    hm.put32(M, BLASTING);
    hm.put16(M + 6, 100);
    hm.put16(M + 58, 0);  // the list from its start
    hm.put16(M + 62, 0);
    hm.put32(M + 36, 0);
    hm.put8(RAM_GAME_FLAGS, FLAG_BOSS_SHUTDOWN);
    hm.put8(RAM_BOMB_STATE, VORTEX_OPEN);
    std::vector<uint16_t> tiles;
    int frames = 0;
    while (obj(M).handler() == BLASTING && frames < 200) {
        new_frame();
        const RowResult r = run(BLASTING, M, {.d0 = uint32_t(76) << 16 | 0x0005, .d1 = entry_regs().d[1] & 0xFFFF0000,
                                              .a1 = SPRITE_FIRST + 16});
        ASSERT_TRUE(r.done());
        ASSERT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{M});
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());
        tiles.push_back(drawn_sprites(hm).at(0).tile);
        frames++;
    }
    EXPECT_EQ(frames, 100);
    EXPECT_EQ(obj(M).handler(), REMOVED);
    EXPECT_EQ(std::vector<uint16_t>(tiles.begin(), tiles.begin() + 5),
              (std::vector<uint16_t>{BLAST_TILE, BLAST_TILE, BLAST_TILE + 1, BLAST_TILE, BLAST_TILE}));
    ASSERT_TRUE(run(REMOVED, M).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));

    // The blast ends on the frame its count was 1 or less before the decrement, a signed word.
    struct Case {
        uint16_t timer;
        bool ends;
    } cases[] = {{2, false}, {1, true}, {0, true}, {0xFFFF, true}, {0x8000, true}, {0x7FFF, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.timer);
        new_frame();
        mine(76, 96);
        hm.put32(M, BLASTING);
        hm.put16(M + 6, k.timer);
        hm.put16(M + 58, 0);
        hm.put16(M + 62, 0);
        ASSERT_TRUE(step(M).done());
        EXPECT_EQ(obj(M).handler(), k.ends ? REMOVED : BLASTING);
        EXPECT_EQ(obj(M).timer(), uint16_t(k.timer - 1));
    }
}

}  // namespace
