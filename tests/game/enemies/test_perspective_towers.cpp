// Towers projected from playfield 1's scroll, their fire, collapse and
// rubble, and the effect sprites whose height follows playfield 3: each
// state called through its row.
#include <vector>

#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/obj_1118BC.h"
#include "game/flow/fn_158F9A.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_game_ram.h"
#include "tests/game/enemies/ground_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t PLAIN = 0x1118BC, FIRING = 0x111A7A, FACE_FIRE = 0x111EA8, COLLAPSE = 0x111B56;
constexpr uint32_t TOWER_END = 0x111D18, TOWER_FREE = 0x111D8E, RUBBLE_A = 0x111D9C, RUBBLE_B = 0x111DA6;
constexpr uint32_t RUBBLE = 0x111DF0;
constexpr uint32_t PUFF1_START = 0x111432, PUFF1 = 0x111450, PUFF2_START = 0x111492, PUFF2 = 0x1114B4;
constexpr uint32_t PUFF3_START = 0x1114F6, PUFF3 = 0x11151A;
constexpr uint32_t LAYER_START = 0x1116D4, FLICKER_START = 0x11178A, FLICKER = 0x1117CC;
constexpr uint32_t RUBBLE_A_RECORD = 0x111DB0, RUBBLE_B_RECORD = 0x111DBC;
constexpr uint32_t PUFF_LISTS[] = {0x11155C, 0x11158E, 0x1115C0};
constexpr uint32_t LAYER_ANIM = 0x111776, FLICKER_LIST = 0x111804;

constexpr uint32_t FRAMES = 0x0E0000;
constexpr uint32_t tile(uint16_t t) { return FRAMES + 8u * t; }
constexpr uint16_t FRONT_TILE = 0x100, SIDE_TILE = 0x101, RUBBLE_TILE = 0x110, PUFF_TILE = 0x120;

constexpr uint32_t F_WORLD = 92, F_FRONT = 96, F_SIDE = 100, F_KILLER = 88, F_FALL = 104, F_BLASTS = 106;

// The scroll (256 pixels) and the tower's world x that puts its offset from
// the screen centre at e.
constexpr uint32_t SCROLL = 0x01000000;
constexpr uint32_t world_for(int32_t e) { return uint32_t(e) + 0x9F8000 + SCROLL; }
// The pixel x of a tower projected to g.
constexpr int16_t px(int32_t g) { return int16_t((g + 0x880000) >> 16); }
// The generator's high word in a draw (the draw is the seed with its halves swapped).
constexpr uint32_t hi(uint32_t draw) { return draw & 0xFFFF; }

class Towers : public GroundTest {
protected:
    static constexpr uint32_t TOWER = obj_addr(5, 0);

    Towers() {
        put_sound_commands(hm, {SOUND_DESTROYED, SOUND_EXPLOSION, SOUND_DESTROYED + 83, SOUND_EXPLOSION + 83});
        for (uint16_t t = 0; t < 0x140; t++) put_tile_frame(hm, tile(t), t);
        hm.put32(RAM_PF_SCROLL, SCROLL);
        hm.put16(RAM_RANK_WORD, 0);
        hm.put8(RAM_SND_ALT, 0);
    }
    uint32_t tower(uint32_t state, int32_t e, int32_t hp = fix(10)) {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_TARGETS, {});
        put_coll_list(hm, COLL_HAZARDS, {});
        GameObj o = GameObj{}.handler(state).hp(hp).pixel_y(60).colour(0).base_colour(5);
        o.put<uint32_t>(F_WORLD, world_for(e));
        o.put<uint32_t>(F_FRONT, tile(FRONT_TILE));
        o.put<uint32_t>(F_SIDE, tile(SIDE_TILE));
        return put_obj(hm, 5, 0, o);
    }
    struct Sprite {
        uint16_t tile;
        int16_t x;
        uint8_t zoom_x;
        uint8_t flip;
        bool operator==(const Sprite&) const = default;
    };
    std::vector<Sprite> sprites() const {
        std::vector<Sprite> out;
        for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += 16) {
            const int16_t x = int16_t(hm.ram16(a + 4) << 4) >> 4;  // 12 signed bits
            out.push_back({hm.ram16(a), x, uint8_t(hm.ram16(a + 2)), uint8_t(hm.ram16(a + 8) >> 8)});
        }
        return out;
    }
};

TEST_F(Towers, RowsOfTheTowersAndEffectSprites) {
    expect_obj_rows({PLAIN, FIRING, COLLAPSE, TOWER_END, TOWER_FREE, RUBBLE_A, RUBBLE_B, RUBBLE, SURFACE_SPLASH, TOWER_STATE_PUFF_TRIO_FREE,
                     PUFF1_START, PUFF1, PUFF2_START, PUFF2, PUFF3_START, PUFF3, LAYER_START, TOWER_STATE_LAYER_SPRITE, FLICKER_START,
                     FLICKER},
                    9);
    expect_fn_rows({FACE_FIRE}, 9);
}

// The tower sits at q x 1956 + 136 pixels, q = e / 640 by the 68k's signed
// word division; more than 24 pixels off the centre it shows a side face
// first, narrowed by how far off it stands.
TEST_F(Towers, ProjectionAndSideFaces) {
    const struct {
        const char* what;
        int32_t e;
        int32_t g;  // q x 1956
        std::vector<Sprite> drawn;
    } cases[] = {
        {"centre", 0, 0, {{FRONT_TILE, 136, 0, 0}}},
        {"near the centre", 640 * 20 + 639, 20 * 1956, {{FRONT_TILE, px(20 * 1956), 0, 0}}},
        {"just inside the right", 640 * 804, 804 * 1956, {{FRONT_TILE, px(804 * 1956), 0, 0}}},
        // g - 24 px = 1716: v = 7, zoom bits 8-15 of -7.
        {"right face", 640 * 805, 805 * 1956, {{SIDE_TILE, 160, 0xFF, 1}, {FRONT_TILE, 160, 0, 0}}},
        // d = 383136: v = 1651 (zoom 0xF9), the face 1 pixel in.
        {"right face further", 640 * 1000, 1000 * 1956, {{SIDE_TILE, 165 - 1, 0xF9, 1}, {FRONT_TILE, 165, 0, 0}}},
        {"right face past its span", 640 * 10000, 10000 * 1956,
         {{SIDE_TILE, 434 - 72, 0, 1}, {FRONT_TILE, 434, 0, 0}}},
        {"just inside the left", -640 * 804, -804 * 1956, {{FRONT_TILE, 112, 0, 0}}},
        {"left face", -640 * 1000, -1000 * 1956, {{SIDE_TILE, 106 + 48, 0xF9, 0}, {FRONT_TILE, 106, 0, 0}}},
        {"left face past its span", -640 * 9000, -9000 * 1956,
         {{SIDE_TILE, px(-9000 * 1956) + 48, 0, 0}, {FRONT_TILE, px(-9000 * 1956), 0, 0}}},
        // v = (15648000 - 1572864) / 232 = 60668: zoom bits 8-15 of -v.
        {"left face far out", -640 * 8000, -8000 * 1956,
         {{SIDE_TILE, px(-8000 * 1956) + 48, 0x13, 0}, {FRONT_TILE, px(-8000 * 1956), 0, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const uint32_t t = tower(PLAIN, k.e);
        hm.put8(t + 31, 0x33);
        hm.put8(t + 28, 0x22);
        ASSERT_TRUE(run_obj(PLAIN, t).done());
        std::vector<Sprite> drawn = sprites();
        for (Sprite& s : drawn) s.x = int16_t(s.x & 0xFFF), s.x = int16_t(s.x << 4) >> 4;
        std::vector<Sprite> want = k.drawn;
        for (Sprite& s : want) s.x = int16_t(s.x << 4) >> 4;
        EXPECT_EQ(drawn, want);
        const GameObj o = obj(t);
        EXPECT_EQ(o.x(), k.g + 0x880000);
        EXPECT_EQ(o.zoom_x(), 0);
        EXPECT_EQ(o.flip(), 0);
        EXPECT_EQ(o.frame(), tile(FRONT_TILE));
        EXPECT_EQ(o.handler(), PLAIN);
        EXPECT_EQ(coll_list(hm, COLL_TARGETS), std::vector<uint32_t>{t});
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), std::vector<uint32_t>{t});
    }
}

// It waits unseen until playfield 1 is 440 pixels short of it and frees
// itself 120 pixels past it.
TEST_F(Towers, InRangeOfTheScroll) {
    const struct {
        int16_t scroll_minus_w;
        bool drawn, freed;
    } cases[] = {{-440, false, false}, {-439, true, false}, {119, true, false}, {120, false, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.scroll_minus_w);
        pool_all_free(hm);
        const uint32_t t = tower(PLAIN, 0);
        hm.put16(RAM_PF_SCROLL, uint16_t(hm.ram16(t + F_WORLD) + k.scroll_minus_w));
        ASSERT_TRUE(run_obj(PLAIN, t).done());
        EXPECT_EQ(!sprites().empty(), k.drawn);
        EXPECT_EQ(obj_is_free(hm, 5, 0), k.freed);
        if (!k.freed) {
            EXPECT_EQ(obj(t).handler(), PLAIN);
        }
    }
    // A collapsing tower goes at the same scroll.
    for (const auto& [scroll_minus_w, freed] : {std::pair<int16_t, bool>{119, false}, {120, true}}) {
        SCOPED_TRACE(scroll_minus_w);
        pool_all_free(hm);
        const uint32_t t = tower(COLLAPSE, 0, 0);
        hm.put16(t + F_FALL, 10);
        hm.put16(t + F_BLASTS, 0);
        hm.put16(RAM_PF_SCROLL, uint16_t(hm.ram16(t + F_WORLD) + scroll_minus_w));
        ASSERT_TRUE(run_obj(COLLAPSE, t).done());
        EXPECT_EQ(obj_is_free(hm, 5, 0), freed);
        EXPECT_EQ(sprites().empty(), freed);
    }
}

TEST_F(Towers, HitTowerFlashes) {
    const uint32_t t = tower(PLAIN, 0);
    hm.put8(t + 53, 1);
    ASSERT_TRUE(run_obj(PLAIN, t).done());
    EXPECT_EQ(obj(t).colour(), 0x40);
    ASSERT_TRUE(run_obj(PLAIN, t).done());
    EXPECT_EQ(obj(t).colour(), 0x42);
    EXPECT_EQ(obj(t).hit_by(), 0);
    ASSERT_TRUE(run_obj(PLAIN, t).done());
    EXPECT_EQ(obj(t).colour(), 5);
}

// The firing tower fires from its side face when twice a draw's high word
// lies below the rank word + 0x8000: the enemy shot and its companion, from
// the face's inner edge at a random angle toward its side.
TEST_F(Towers, FiresFromItsSideFace) {
    const uint32_t seed =
        seed_where(2, [](const std::vector<uint32_t>& d) {
            // r's draw has bit 7 set, which the mask must drop.
            return hi(d[0]) >= 0x4000 && hi(d[0]) < 0xC000 && (hi(d[1]) & 0x80);
        });
    const uint32_t h = hi(draws(seed, 1)[0]);
    const uint8_t r = uint8_t(hi(draws(seed, 2)[1]) & 127);
    const struct {
        const char* what;
        int32_t e;
        uint16_t rank;
        bool fires;
        uint8_t dx, angle;
        uint32_t full = 0;  // a shot group filled beforehand
    } cases[] = {
        // Zoom 0xF9: g = (255 - 249) x 24 / 255 = 0.
        {"right face", 640 * 1000, uint16_t(2 * h - 0x8000 + 1), true, 0, uint8_t(r + 64)},
        {"right face, rank too low", 640 * 1000, uint16_t(2 * h - 0x8000), false, 0, 0},
        {"left face", -640 * 1000, uint16_t(2 * h - 0x8000 + 1), true, 48, uint8_t(r - 64)},
        // Zoom 0: g = 24.
        {"far left face", -640 * 10000, uint16_t(2 * h - 0x8000 + 1), true, 24 + 48, uint8_t(r - 64)},
        {"far right face", 640 * 10000, uint16_t(2 * h - 0x8000 + 1), true, uint8_t(-24), uint8_t(r + 64)},
        {"no face", 0, 0xFFFF, false, 0, 0},
        // The shots take group 10 only once group 9 is full.
        {"right face, group 9 full", 640 * 1000, uint16_t(2 * h - 0x8000 + 1), true, 0, uint8_t(r + 64), 9},
        {"right face, group 10 full", 640 * 1000, uint16_t(2 * h - 0x8000 + 1), true, 0, uint8_t(r + 64), 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        if (k.full) fill_group(k.full);
        const uint32_t group = k.full == 9 ? 10 : 9;
        hm.put32(RAM_RNG_SEED, seed);
        hm.put16(RAM_RANK_WORD, k.rank);
        const uint32_t t = tower(FIRING, k.e);
        ASSERT_TRUE(run_obj(FIRING, t).done());
        const std::vector<uint32_t> shots = live(group, SHOT_STATE_AT_PARENT_SCROLLED), partners = live(group, SPARK_STATE_START);
        ASSERT_EQ(shots.size(), k.fires ? 1u : 0u);
        ASSERT_EQ(partners.size(), k.fires ? 1u : 0u);
        EXPECT_EQ(obj(t).handler(), FIRING);
        if (!k.fires) continue;
        const uint32_t arg = uint32_t(k.dx) << 24 | 0x70u << 16 | uint32_t(k.angle) << 8 | (k.rank & 0xFF);
        EXPECT_EQ(obj(shots[0]).param(), arg);
        EXPECT_EQ(obj(partners[0]).param(), arg);
        EXPECT_EQ(obj(shots[0]).parent(), t);
        EXPECT_LT(shots[0], partners[0]) << "the shot first";
    }

    // The register form fires from the left face, 48 + (255 - zoom) x 24 / 255
    // pixels across: zoom 245 is the last to give 0.
    for (const auto& [zoom, dx] : {std::pair<uint8_t, uint32_t>{0, 72}, {245, 48}, {244, 49}}) {
        SCOPED_TRACE(int(zoom));
        pool_all_free(hm);
        hm.put32(RAM_RNG_SEED, seed);
        hm.put16(RAM_RANK_WORD, uint16_t(2 * h - 0x8000 + 1));
        const uint32_t t = tower(FIRING, 0);
        hm.put8(t + 31, zoom);
        native_regs_t in;
        const RowResult res = run_fn(FACE_FIRE, t, &in);
        ASSERT_TRUE(res.done());
        const std::vector<uint32_t> shots = live(9, SHOT_STATE_AT_PARENT_SCROLLED);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(obj(shots[0]).param() >> 8, dx << 16 | 0x70u << 8 | uint8_t(r - 64));
        EXPECT_EQ(live(9, SPARK_STATE_START).size(), 1u);
    }
}

// Its hit points gone, the firing tower credits its killer, draws its front
// once more and starts to collapse; the plain tower has no collapse.
TEST_F(Towers, DestroyedTowerStartsToCollapse) {
    const uint32_t shot = put_obj(hm, 9, 3, GameObj{}.parent(PLAYER_RECS[0]));
    for (const int32_t hp : {0x0000FFFF, -fix(1)}) {
        SCOPED_TRACE(hp);
        pool_all_free(hm);
        put_obj(hm, 9, 3, GameObj{}.parent(PLAYER_RECS[0]));
        uint32_t t = tower(FIRING, 0, hp);
        hm.put8(t + 53, 1);
        hm.put32(t + 54, shot);
        hm.put8(t + 52, 0x02);
        hm.put32(t + F_FALL, 0xFFFFFFFF);
        ASSERT_TRUE(run_obj(FIRING, t).done());
        const GameObj o = obj(t);
        EXPECT_EQ(o.handler(), COLLAPSE);
        EXPECT_EQ(o.get<uint32_t>(F_KILLER), PLAYER_RECS[0]);
        EXPECT_EQ(o.get<uint32_t>(F_FALL), 0u);
        EXPECT_EQ(o.colour(), 5);
        EXPECT_EQ(o.coll_flags(), 0x0A);
        EXPECT_EQ(sprites(), (std::vector<Sprite>{{FRONT_TILE, 136, 0, 0}}));
        EXPECT_TRUE(coll_list(hm, COLL_TARGETS).empty());

        t = tower(PLAIN, 0, hp);
        ASSERT_TRUE(run_obj(PLAIN, t).done());
        EXPECT_EQ(obj(t).handler(), PLAIN);
    }
}

// A front frame too large for the sprite list declines a standing, a firing
// or a collapsing tower's frame with nothing written, a collapsing one before
// its rumble; it is the one thing that declines them.
TEST_F(Towers, AFrontFrameTooLargeForTheSpriteListDeclinesTheTowersFrame) {
    for (const uint32_t state : {PLAIN, FIRING, COLLAPSE}) {
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(hex(state) + (oversized ? " oversized" : ""));
            pool_all_free(hm);
            const uint32_t t = tower(state, 0, state == COLLAPSE ? 0 : fix(10));
            hm.put16(t + F_FALL, 10);  // an even collapse frame: the rumble
            hm.put16(t + F_BLASTS, 0);
            if (oversized) hm.poke_rom32(tile(FRONT_TILE), 0x00000003);  // a grid of 0 rows reads as 65536 of them
            const RowResult r = run_obj(state, t);
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
                EXPECT_TRUE(played(r).empty());
                put_tile_frame(hm, tile(FRONT_TILE), FRONT_TILE);
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_FALSE(sprites().empty());
            }
        }
    }
}

// Each collapse frame the ruin shakes, sinks on odd frames, throws a spark
// and rumbles on even ones; from frame 90, once it stands at x 134 or left
// of it, five explosions climb it and it ends.
TEST_F(Towers, CollapseShakesSparksAndExplodes) {
    const uint32_t seed = 0x2468ACE1;
    const std::vector<uint32_t> d = draws(seed, 3);
    const struct {
        const char* what;
        int16_t fall, blasts;
        int32_t e;
        bool sinks;
        std::vector<uint8_t> sounds;
        bool blast;
        uint32_t next;
        bool alt = false;    // the alternative sound set on
        bool full5 = false;  // group 5 filled beforehand
        int side_dx = 0;     // a side face drawn this far from the front, flipped for the right face
    } cases[] = {
        {"even frame", 10, 0, 0, false, {SOUND_DESTROYED}, false, COLLAPSE},
        // Off the centre it shows its side face before the front, as it did standing.
        {"right face", 10, 0, 640 * 1000, false, {SOUND_DESTROYED}, false, COLLAPSE, false, false, -1},
        {"odd frame", 11, 0, 0, true, {}, false, COLLAPSE},
        {"frame 89", 88, 0, 0, false, {SOUND_DESTROYED}, false, COLLAPSE},
        {"frame 90", 89, 0, -640 * 200, true, {}, true, COLLAPSE},
        // The shake moves it at most 2 pixels either way: about 130 is left of 134, about 139 not.
        {"too far right", 89, 0, 640 * 100, true, {}, false, COLLAPSE},
        {"fourth blast", 121, 3, -640 * 200, true, {}, true, COLLAPSE},
        {"fifth blast", 120, 4, -640 * 200, false, {SOUND_DESTROYED, SOUND_EXPLOSION}, true, TOWER_END},
        {"fifth blast, alternative sounds", 120, 4, -640 * 200, false, {SOUND_DESTROYED + 83, SOUND_EXPLOSION + 83}, true,
         TOWER_END, true},
        // The explosion takes group 6 only once group 5 is full.
        {"frame 90, group 5 full", 89, 0, -640 * 200, true, {}, true, COLLAPSE, false, true},
        // Far out of the range a standing tower waits in, e / 640 overflows a word: e's low word is taken.
        {"far right: the division overflows", 10, 0, 640 * 40000, false, {SOUND_DESTROYED}, false, COLLAPSE, false,
         false, 48},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.put32(RAM_RNG_SEED, seed);
        const uint32_t t = tower(COLLAPSE, k.e, 0);
        hm.put16(t + F_FALL, uint16_t(k.fall));
        hm.put16(t + F_BLASTS, uint16_t(k.blasts));
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        if (k.full5) fill_group(5);
        const RowResult r = run_obj(COLLAPSE, t);
        hm.put8(RAM_SND_ALT, 0);
        ASSERT_TRUE(r.done());
        const GameObj o = obj(t);
        const int32_t q = k.e / 640 == int16_t(k.e / 640) ? k.e / 640 : int16_t(k.e);
        const int32_t x = q * 1956 + 4 * int16_t(hi(d[0])) + 0x880000;
        EXPECT_EQ(o.x(), x);
        EXPECT_EQ(o.get<int16_t>(F_FALL), k.fall + 1);
        EXPECT_EQ(played(r), k.sounds);
        // The spark: x -8..38 and y -8..107 from the tower, kind 2.
        const std::vector<uint32_t> sparks = live(0, OBJ_STATE_FRAGMENT);
        ASSERT_EQ(sparks.size(), 1u);
        const int32_t ha = int32_t(hi(d[1])), hb = int32_t(hi(d[2]));
        EXPECT_EQ(obj(sparks[0]).param(), uint32_t(((ha * 47) >> 16) - 8) << 24 |
                                              uint32_t((((hb * 116) >> 16) - 8) & 255) << 16 | 2);
        const std::vector<uint32_t> blasts = live(k.full5 ? 6 : 5, OBJ_STATE_FRAGMENT);
        ASSERT_EQ(blasts.size(), k.blast ? 1u : 0u);
        if (!k.full5) {
            EXPECT_TRUE(live(6, OBJ_STATE_FRAGMENT).empty());
        }
        if (k.blast) {
            EXPECT_EQ(obj(blasts[0]).param(), 0xC00005u);
            EXPECT_EQ(o.pixel_y(), k.blasts * 64);
            EXPECT_EQ(o.get<int16_t>(F_BLASTS), k.blasts + 1);
        } else {
            EXPECT_EQ(o.y(), k.sinks ? 0x740000 : 0);
            EXPECT_EQ(o.get<int16_t>(F_BLASTS), k.blasts);
        }
        const std::vector<Sprite> shown = sprites();
        ASSERT_EQ(shown.size(), k.side_dx ? 2u : 1u);
        EXPECT_EQ(shown.back().tile, FRONT_TILE);
        if (k.side_dx) {
            EXPECT_EQ(shown[0].tile, SIDE_TILE);
            EXPECT_EQ(shown[0].flip, k.side_dx < 0 ? 1 : 0);
            EXPECT_EQ((shown[0].x - shown[1].x) & 0xFFF, k.side_dx & 0xFFF);
        }
        EXPECT_EQ(o.handler(), k.next);
    }
}

// The end pays 2000 points, shows them, leaves two pieces of rubble at the
// tower's world x and frees the tower the frame after.
TEST_F(Towers, EndPaysAndLeavesRubble) {
    // With group 5 full the pop-up takes group 6.
    {
        const uint32_t t = tower(TOWER_END, 640 * 3, 0);
        hm.put32(t + F_KILLER, PLAYER_RECS[1]);
        put_player(hm, 1, PlayerRec{}.lives(2).score(5000));
        fill_group(5);
        ASSERT_TRUE(run_obj(TOWER_END, t).done());
        const std::vector<uint32_t> popups = live(6, OBJ_STATE_SCORE_POPUP);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(obj(popups[0]).param(), 2000u);
        EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), 7000u);
        pool_all_free(hm);
    }
    const uint32_t t = tower(TOWER_END, 640 * 3, 0);
    hm.put32(t + F_KILLER, PLAYER_RECS[1]);
    hm.put16(t + 20, 100);
    hm.put16(t + 24, 256);
    put_player(hm, 1, PlayerRec{}.lives(2).score(5000));
    ASSERT_TRUE(run_obj(TOWER_END, t).done());
    EXPECT_EQ(PlayerRec::at(hm, PLAYER_RECS[1]).score(), 7000u);
    const std::vector<uint32_t> popups = live(5, OBJ_STATE_SCORE_POPUP);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(live(6, OBJ_STATE_SCORE_POPUP).empty());
    EXPECT_EQ(obj(popups[0]).param(), 2000u);
    const GameObj o = obj(t);
    EXPECT_EQ(o.pixel_x(), 116);
    EXPECT_EQ(o.pixel_y(), 372);
    ASSERT_EQ(live(0, RUBBLE_A).size(), 1u);
    ASSERT_EQ(live(0, RUBBLE_B).size(), 1u);
    EXPECT_EQ(obj(live(0, RUBBLE_A)[0]).param(), world_for(640 * 3));
    EXPECT_EQ(obj(live(0, RUBBLE_B)[0]).param(), world_for(640 * 3));
    EXPECT_EQ(o.handler(), TOWER_FREE);
    ASSERT_TRUE(run_obj(TOWER_FREE, t).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));

    // The rubble goes into group 0 only: with it full there is none.
    pool_all_free(hm);
    const uint32_t full = tower(TOWER_END, 640 * 3, 0);
    hm.put32(full + F_KILLER, PLAYER_RECS[1]);
    fill_group(0);
    ASSERT_TRUE(run_obj(TOWER_END, full).done());
    EXPECT_TRUE(live(1, RUBBLE_A).empty());
    EXPECT_TRUE(live(1, RUBBLE_B).empty());
}

// Rubble takes its frame, height and flip from its record and stands at the
// truncated quotient, even where the tower's word division overflows.
TEST_F(Towers, RubbleStandsWhereTheTowerFell) {
    hm.poke_rom32(RUBBLE_A_RECORD, tile(RUBBLE_TILE));
    hm.poke_rom32(RUBBLE_A_RECORD + 4, 0x00AB8000);
    hm.poke_rom8(RUBBLE_A_RECORD + 8, 0x01);
    hm.poke_rom32(RUBBLE_B_RECORD, tile(RUBBLE_TILE + 1));
    hm.poke_rom32(RUBBLE_B_RECORD + 4, 0x00CD0000);
    hm.poke_rom8(RUBBLE_B_RECORD + 8, 0x02);
    const struct {
        uint32_t start;
        uint16_t tile;
        int32_t y;
        uint8_t flip;
    } starts[] = {{RUBBLE_A, RUBBLE_TILE, 0x00AB8000, 1}, {RUBBLE_B, RUBBLE_TILE + 1, 0x00CD0000, 2}};
    for (const auto& k : starts) {
        const uint32_t a = put_obj(hm, 0, 0, GameObj{}.handler(k.start).param(world_for(640 * 40000)).hp(7));
        ASSERT_TRUE(run_obj(k.start, a).done());
        const GameObj o = obj(a);
        EXPECT_EQ(o.get<uint32_t>(F_WORLD), world_for(640 * 40000));
        EXPECT_EQ(o.frame(), tile(k.tile));
        EXPECT_EQ(o.y(), k.y);
        EXPECT_EQ(o.flip(), k.flip);
        EXPECT_EQ(o.hp(), 0);
        EXPECT_EQ(o.handler(), RUBBLE);
    }
    const uint32_t a = obj_addr(0, 0);
    hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
    hm.put32(a, RUBBLE_B);  // its state word left elsewhere: the row re-arms itself
    ASSERT_TRUE(run_obj(RUBBLE, a).done());
    EXPECT_EQ(obj(a).x(), int32_t(int16_t(40000)) * 1956 + 0x880000) << "40000 cut to a word";
    EXPECT_EQ(sprites().size(), 1u);
    EXPECT_EQ(obj(a).handler(), RUBBLE);

    hm.put32(a + F_WORLD, world_for(-640 * 7 - 1));
    ASSERT_TRUE(run_obj(RUBBLE, a).done());
    EXPECT_EQ(obj(a).x(), -7 * 1956 + 0x880000) << "toward zero";

    // A frame too large for the sprite list: the frame is left to the interpreter.
    const uint32_t drawn = obj(a).frame();
    hm.poke_rom16(tile(0x200), 0x100);
    hm.poke_rom16(tile(0x200) + 2, 0x100);
    hm.put32(a + OBJ_FRAME, tile(0x200));
    EXPECT_TRUE(declined_clean(run_obj(RUBBLE, a)));
    hm.put32(a + OBJ_FRAME, drawn);

    // Playfield 1 112 pixels past its world x: gone.
    hm.put16(RAM_PF_SCROLL, uint16_t(hm.ram16(a + F_WORLD) + 111));
    ASSERT_TRUE(run_obj(RUBBLE, a).done());
    EXPECT_FALSE(obj_is_free(hm, 0, 0));
    hm.put16(RAM_PF_SCROLL, uint16_t(hm.ram16(a + F_WORLD) + 112));
    ASSERT_TRUE(run_obj(RUBBLE, a).done());
    EXPECT_TRUE(obj_is_free(hm, 0, 0));
}

// ---- effect sprites --------------------------------------------------------------------------

// The puff height at playfield 3's depth b = (127 - depth word) & 255.
int16_t puff_y(int32_t b) {
    if (b > 115) return int16_t(b - 48 + int32_t((((64 * b - 7360) & 0x3FFFC0) / 40 * 7) >> 2));
    return int16_t(b - 48 - int32_t((((7424 - 64 * b) & 0x3FFFC0) / 40 * 7) >> 2));
}

// The trio spawner places itself above its parent and hands each puff
// itself; each puff starts a little further left and drifts its own way,
// at the height of playfield 3's depth, until its list ends.
TEST_F(Towers, PuffsInThreesFollowTheLayersDepth) {
    const uint32_t source = put_obj(hm, 6, 0, GameObj{}.x(0x00648000).y(0x00508000));
    const uint32_t trio = put_obj(hm, 7, 0, GameObj{}.handler(SURFACE_SPLASH).param(source).hp(3));
    ASSERT_TRUE(run_obj(SURFACE_SPLASH, trio).done());
    EXPECT_EQ(obj(trio).x(), 0x00748000);
    EXPECT_EQ(obj(trio).y(), 0x00308000);
    EXPECT_EQ(obj(trio).hp(), 0);
    EXPECT_EQ(obj(trio).handler(), TOWER_STATE_PUFF_TRIO_FREE);
    const uint32_t starts[] = {PUFF1_START, PUFF2_START, PUFF3_START};
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(obj(obj_addr(11, i)).handler(), starts[i]);
        EXPECT_EQ(obj(obj_addr(11, i)).param(), trio);
    }
    ASSERT_TRUE(run_obj(TOWER_STATE_PUFF_TRIO_FREE, trio).done());
    EXPECT_TRUE(obj_is_free(hm, 7, 0));

    // Each list ends on a step word of 0 or less: -1, 0, -32768.
    const struct {
        uint32_t start, tick;
        int16_t dx;
        int32_t vx, vy;
        int16_t end;
    } puffs[] = {{PUFF1_START, PUFF1, 0, 0x18000, 0x8000, -1},
                 {PUFF2_START, PUFF2, -8, 0x20000, 0x4000, 0},
                 {PUFF3_START, PUFF3, -16, 0x28000, 0, int16_t(-32768)}};
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        put_anim_list(hm, PUFF_LISTS[i], {{4, tile(uint16_t(PUFF_TILE + i))}, {puffs[i].end, 0}});
        const uint32_t p = obj_addr(11, i);
        // Fields left over in the record are cleared.
        hm.put32(p + 36, fix(3));
        hm.put32(p + 40, fix(1));
        hm.put16(p + 28, 0x0101);
        hm.put16(p + 30, 0x4040);
        hm.put16(p + 52, 0x0202);
        hm.put16(p + 58, 6);
        hm.put16(p + 62, 2);
        ASSERT_TRUE(run_obj(puffs[i].start, p).done());
        EXPECT_EQ(obj(p).x(), 0x00748000 + (puffs[i].dx << 16));
        EXPECT_EQ(obj(p).handler(), puffs[i].tick);
        EXPECT_EQ(obj(p).hp(), 0);
        EXPECT_EQ(obj(p).attack(), 0);
        for (const uint32_t f : {28u, 30u, 52u, 58u, 62u}) EXPECT_EQ(hm.ram16(p + f), 0) << f;
        for (const int16_t depth : {127 - 116, 127 - 115, 127 - 20, 127 - 250}) {
            hm.put16(RAM_PF3_POS_Y, uint16_t(depth));
            const int32_t x0 = obj(p).x();
            const uint16_t fraction = uint16_t(obj(p).y() - puffs[i].vy);
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            ASSERT_TRUE(run_obj(puffs[i].tick, p).done());
            ASSERT_FALSE(obj_is_free(hm, 11, i));
            EXPECT_EQ(obj(p).x(), x0 - puffs[i].vx);
            EXPECT_EQ(obj(p).pixel_y(), puff_y((127 - depth) & 255)) << depth;
            EXPECT_EQ(uint16_t(obj(p).y()), fraction) << "the fraction keeps the drift";
            EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{uint16_t(PUFF_TILE + i)});
        }
        // Four frames shown, then the end of the list frees it.
        ASSERT_TRUE(run_obj(puffs[i].tick, p).done());
        EXPECT_TRUE(obj_is_free(hm, 11, i));
    }
    EXPECT_EQ(puff_y(116), 116 - 48 + ((((64 * 116 - 7360) & 0x3FFFC0) / 40 * 7) >> 2));
}

TEST_F(Towers, LayerSpriteFollowsTheDepthUntilThePlayfieldMovesOn) {
    put_anim_list(hm, LAYER_ANIM, {{3, tile(0x130)}, {-1, 0}});
    const uint32_t a = put_obj(hm, 6, 0, GameObj{}.handler(LAYER_START).hp(3).x(0x12345678));
    ASSERT_TRUE(run_obj(LAYER_START, a).done());
    EXPECT_EQ(obj(a).hp(), 0);
    EXPECT_EQ(obj(a).handler(), TOWER_STATE_LAYER_SPRITE);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00001000);
    const struct {
        uint32_t depth;
        int32_t y;
    } cases[] = {
        // b = 0x7FFFFF - depth: 0x730000 takes the first branch, 0x730001 the second.
        {0x7FFFFF - 0x730000, int32_t(0x730000 - 0x80000 - 448 * (((0x740000 - 0x730000) >> 5) / 5)) - 0x2000},
        {0x7FFFFF - 0x730001, int32_t(0x730001 - 0x80000 + 448 * ((0x730001 >> 5) / 5) - 0x1420000) - 0x2000},
        {0x7FFFFF - 0x100000, int32_t(0x100000 - 0x80000 - 448 * (((0x740000 - 0x100000) >> 5) / 5)) - 0x2000},
        {0x01000000 + 0x7FFFFF - 0x7A0000, int32_t(0x7A0000 - 0x80000 + 448 * ((0x7A0000 >> 5) / 5) - 0x1420000) - 0x2000},
        // A depth past 0x7FFFFF: b keeps all 24 bits, its top one set.
        {0x7FFFFFu - 0x900000u, int32_t(0x900000 - 0x80000 + 448 * ((0x900000 >> 5) / 5) - 0x1420000) - 0x2000},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(hex(k.depth));
        hm.put32(RAM_PF3_POS_Y, k.depth);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(a, LAYER_START);  // its state word left elsewhere: the row re-arms itself
        ASSERT_TRUE(run_obj(TOWER_STATE_LAYER_SPRITE, a).done());
        EXPECT_EQ(obj(a).y(), k.y);
        EXPECT_EQ(obj(a).x(), 0);
        EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x130});
        EXPECT_EQ(obj(a).handler(), TOWER_STATE_LAYER_SPRITE);
    }
    hm.put16(RAM_PF1_POS_X, 4608);
    ASSERT_TRUE(run_obj(TOWER_STATE_LAYER_SPRITE, a).done());
    EXPECT_FALSE(obj_is_free(hm, 6, 0));
    hm.put16(RAM_PF1_POS_X, 4609);
    ASSERT_TRUE(run_obj(TOWER_STATE_LAYER_SPRITE, a).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 0));
}

TEST_F(Towers, FlickerRisesWithTheSceneryUntilItsListEnds) {
    const uint32_t seed = 0x0BADCAFE;
    const std::vector<uint32_t> d = draws(seed, 2);
    hm.put32(RAM_RNG_SEED, seed);
    const uint32_t a = put_obj(hm, 6, 0, GameObj{}.handler(FLICKER_START).hp(3));
    ASSERT_TRUE(run_obj(FLICKER_START, a).done());
    EXPECT_EQ(obj(a).pixel_x(), int16_t((hi(d[0]) & 255) + 32));
    EXPECT_EQ(obj(a).pixel_y(), int16_t((hi(d[1]) & 63) + 168));
    EXPECT_EQ(obj(a).hp(), 0);
    EXPECT_EQ(obj(a).handler(), FLICKER);
    put_anim_list(hm, FLICKER_LIST, {{1, tile(0x131)}, {0, 0}});  // a step word of 0 ends it
    hm.put32(RAM_SCROLL_VEL, 0x00010000);
    hm.put32(RAM_SCROLL_VEL_Y, 0x00002000);
    const int32_t x0 = obj(a).x(), y0 = obj(a).y();
    hm.put32(a, FLICKER_START);  // its state word left elsewhere: the row re-arms itself
    ASSERT_TRUE(run_obj(FLICKER, a).done());
    EXPECT_EQ(obj(a).handler(), FLICKER);
    EXPECT_EQ(obj(a).x(), x0 - 0x10000);
    EXPECT_EQ(obj(a).y(), y0 - 0xC000 - 0x2000);
    EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x131});
    ASSERT_TRUE(run_obj(FLICKER, a).done());
    EXPECT_TRUE(obj_is_free(hm, 6, 0));
}

// The puffs, the layer sprite and the flicker decline on a frame too large
// for the sprite list, with nothing written; the same frame drawable goes on.
TEST_F(Towers, EffectSpritesDeclineOnAFrameTooLargeForTheSpriteList) {
    constexpr uint32_t BAD = 0x0E6600;
    put_grid_frame(hm, BAD, 0, 1, 0x700);  // no rows: 65536 of them
    const struct {
        uint32_t tick, list;
    } cases[] = {{PUFF1, PUFF_LISTS[0]}, {PUFF2, PUFF_LISTS[1]}, {PUFF3, PUFF_LISTS[2]},
                 {TOWER_STATE_LAYER_SPRITE, LAYER_ANIM},    {FLICKER, FLICKER_LIST}};
    for (const auto& k : cases) {
        for (const bool oversized : {false, true}) {
            SCOPED_TRACE(hex(k.tick) + (oversized ? " oversized" : ""));
            pool_all_free(hm);
            put_anim_list(hm, k.list, {{4, oversized ? BAD : tile(0x132)}, {4, tile(0x133)}, {-1, 0}});
            const uint32_t a = put_obj(hm, 11, 0, GameObj{}.handler(k.tick).x(fix(100)).y(fix(100)).anim_list(0)
                                                      .anim_timer(0));
            hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
            const RowResult r = run_obj(k.tick, a);
            if (oversized) {
                EXPECT_TRUE(declined_clean(r));
            } else {
                ASSERT_TRUE(r.done());
                EXPECT_EQ(tiles_from(SPRITE_FIRST), std::vector<uint16_t>{0x132});
            }
        }
    }
}

}  // namespace
