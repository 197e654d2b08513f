// The lightning chain of the boss 0x12CB72, through its register-form rows:
// the emitter riding on its parent, its throw at countdown 320 and its ends;
// a segment's set-up (half links, aim at the rest of the vector, the random
// bend on the low byte, frames by sector, the next segment up to index 9);
// the segment frame that follows its link up and flickers; and the chain
// that comes apart from the top once the emitter has gone.
#include <algorithm>
#include <string>
#include <vector>

#include "game/bosses/hand_coded_2/fn_131088.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_12CB72_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t EMITTER = 0x131088, SEGMENT = 0x131272;
constexpr uint32_t EMITTER_FRAME = 0x1A5000;
constexpr uint16_t EMITTER_TILE = 0x780;
constexpr uint32_t frame_a(uint32_t v) { return 0x1A5100 + 8 * v; }
constexpr uint32_t frame_b(uint32_t v) { return 0x1A5200 + 8 * v; }
constexpr uint16_t tile_a(uint32_t v) { return uint16_t(0x790 + v); }
constexpr uint16_t tile_b(uint32_t v) { return uint16_t(0x7B0 + v); }

int half_dx(uint32_t a) { return sin_entry(a + 64) >> 11; }
int half_dy(uint32_t a) { return sin_entry(a) >> 11; }

class B12CB72Lightning : public B12CB72Test {
protected:
    static constexpr uint32_t HOST = obj_addr(3, 20);
    static constexpr uint32_t E = obj_addr(4, 0);
    static constexpr uint32_t seg(uint32_t i) { return obj_addr(5, i); }

    B12CB72Lightning() {
        put_sound_commands(hm, {SOUND_THROW, SOUND_THROW + SOUND_ALT_SHIFT});
        put_tile_frame(hm, EMITTER_FRAME, EMITTER_TILE);
        put_anim_list(hm, LIGHTNING_ROM_EMITTER_LIST, {{3, EMITTER_FRAME}, {-1, 0}});
        for (uint32_t v = 0; v < 32; v++) {
            put_tile_frame(hm, frame_a(v), tile_a(v));
            put_tile_frame(hm, frame_b(v), tile_b(v));
            hm.poke_rom32(LIGHTNING_ROM_FRAMES_A + 4 * v, frame_a(v));
            hm.poke_rom32(LIGHTNING_ROM_FRAMES_B + 4 * v, frame_b(v));
        }
        put_obj(hm, 3, 20, GameObj{}.x(fix(100) + 0x8000).y(fix(60) + 0x4000));
    }
    void emitter(uint16_t countdown, uint16_t direction = 0, int16_t vx = 50, int16_t vy = 20, uint16_t base = 0) const {
        put_obj(hm, 4, 0,
                GameObj{}.handler(EMITTER).parent(HOST).timer(countdown).param(0xFB070000).angle(direction).flip(0)
                    .colour(0).zoom_y(0).zoom_x(0).anim_timer(0));
        hm.put16(E + 58, 0);  // the list from its start
        hm.put16(E + 62, 0);
        hm.put16(E + 34, base);
        hm.put16(E + 80, uint16_t(vx));
        hm.put16(E + 82, uint16_t(vy));
        hm.put32(E + 72, 0);
    }
    void new_frame() const {
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        put_coll_list(hm, COLL_HAZARDS, {});
    }
    static Leaves tile_draw(int x, uint32_t n, uint16_t attr) {
        return {.d0 = uint32_t(x & 0xFFF) << 16 | attr, .d1 = entry_regs().d[1] & 0xFFFF0000,
                .a1 = SPRITE_FIRST + 16 * n};
    }
};

// The emitter sits at the parent's position plus its offsets, less 8
// pixels, and is drawn 8 pixels further up and left still.
TEST_F(B12CB72Lightning, TheEmitterRidesOnItsParentAndAnimates) {
    emitter(400);
    ASSERT_TRUE(run(EMITTER, E, tile_draw(79, 1, 0x0005)).done());
    EXPECT_EQ(drawn_sprites(hm), (std::vector<SpriteDrawn>{{EMITTER_TILE, 79, 51, 0}}));
    EXPECT_EQ(obj(E).x(), fix(87) + 0x8000);
    EXPECT_EQ(obj(E).y(), fix(59) + 0x4000);
    EXPECT_EQ(obj(E).timer(), 399);
    EXPECT_EQ(obj(E).anim_timer(), 1);
    EXPECT_EQ(obj(E).handler(), EMITTER);
}

// The chain is thrown on the frame whose countdown reads 320 (sound 32, D0
// the first segment); the emitter ends when the countdown before its
// decrement is 1 or less, cutting its first segment loose.
TEST_F(B12CB72Lightning, TheEmitterThrowsAtThreeTwentyAndEndsAtTheCountdownsEnd) {
    struct Case {
        uint16_t countdown;
        bool thrown, ended;
        bool alt = false;  // the alternative sound set
    } cases[] = {{321, false, false}, {320, true, false}, {319, false, false}, {2, false, false},
                 {1, false, true},    {0, false, true},   {0x8000, false, true}, {320, true, false, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.countdown);
        new_frame();
        pool_all_free(hm);
        put_obj(hm, 3, 20, GameObj{}.x(fix(100)).y(fix(60)));
        put_obj(hm, 5, 7, GameObj{}.handler(SEGMENT).parent(E));
        emitter(k.countdown);
        hm.put8(RAM_SND_ALT, k.alt);
        hm.put32(E + 72, seg(7));
        hm.put32(seg(7) + 68, E);
        Leaves want = tile_draw(79, 1, 0x0005);
        if (k.thrown) want.d0 = seg(0);
        const RowResult r = run(EMITTER, E, want);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), k.thrown ? std::vector<uint8_t>{uint8_t(k.alt ? 32 + 83 : 32)} : std::vector<uint8_t>{});
        EXPECT_EQ(live(5, 2, LIGHTNING_SEGMENT_START), k.thrown ? std::vector<uint32_t>{seg(0)} : std::vector<uint32_t>{});
        if (k.thrown) {
            EXPECT_EQ(obj(seg(0)).parent(), E);
            EXPECT_EQ(obj(seg(0)).param(), 0u);
        }
        EXPECT_EQ(obj_is_free(hm, 4, 0), k.ended);
        EXPECT_EQ(hm.ram32(seg(7) + 68), k.ended ? 0 : E);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
    }
    // Group 5 full: the first segment goes on to group 6.
    new_frame();
    pool_all_free(hm);
    put_obj(hm, 3, 20, GameObj{}.x(fix(100)).y(fix(60)));
    emitter(320);
    fill_groups(5, 1);
    Leaves want = tile_draw(79, 1, 0x0005);
    want.d0 = obj_addr(6, 0);
    ASSERT_TRUE(run(EMITTER, E, want).done());
    EXPECT_EQ(live(6, 1, LIGHTNING_SEGMENT_START), std::vector<uint32_t>{obj_addr(6, 0)});
}

// A frame the sprite list cannot take (a 0 x 0 grid) declines the emitter's
// frame, on the throwing frame before its sound, and a segment's frame.
TEST_F(B12CB72Lightning, AFrameThatCannotBeDrawnDeclinesBeforeTheThrow) {
    constexpr uint32_t BROKEN = 0x1A5800;  // unwritten ROM
    put_anim_list(hm, LIGHTNING_ROM_EMITTER_LIST, {{3, BROKEN}, {-1, 0}});
    for (const uint16_t countdown : {400, 320}) {
        SCOPED_TRACE(countdown);
        new_frame();
        emitter(countdown);
        const RowResult r = run(EMITTER, E);
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
    new_frame();
    put_obj(hm, 5, 0, GameObj{}.handler(SEGMENT).parent(E));
    hm.put32(seg(0) + 68, E);
    hm.put32(seg(0) + 88, BROKEN);
    hm.put32(seg(0) + 92, BROKEN);
    EXPECT_TRUE(declined_clean(run(SEGMENT, seg(0))));
}

// The shutdown bit and the vortex (wherever the emitter is) end it at once,
// undrawn; with no segment thrown there is nothing to cut.
TEST_F(B12CB72Lightning, TheShutdownAndTheVortexEndTheEmitterAtOnce) {
    for (auto [flags, bomb] : {std::pair<uint8_t, uint8_t>{FLAG_BOSS_SHUTDOWN, 0}, {0, VORTEX_OPEN}}) {
        new_frame();
        hm.put8(RAM_GAME_FLAGS, flags);
        hm.put8(RAM_BOMB_STATE, bomb);
        put_obj(hm, 3, 20, GameObj{}.x(fix(2000)).y(fix(60)));
        emitter(320);
        const RowResult r = run(EMITTER, E);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(obj_is_free(hm, 4, 0));
        EXPECT_TRUE(drawn_sprites(hm).empty());
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_TRUE(writes_only(r, {{OBJ_FREE_BITS, OBJ_FREE_BITS + 47}}));
    }
}

// A segment's set-up: half a link along its parent's direction, then the
// direction of what is left of the vector bent at random on its low byte,
// and half a link along that; frames by direction sector; the next segment
// while its index is 9 or less.
TEST_F(B12CB72Lightning, ASegmentSetsItselfUpAlongItsParentAndAimsAtTheRest) {
    struct Case {
        const char* what;
        uint16_t parent_dir;
        int16_t vx, vy;
        uint16_t base;
        uint32_t seed;
        bool spawns;
    } cases[] = {
        {"first of a full chain", 0x0010, 50, 20, 0, 0x13572468, true},
        {"index 9 still spawns", 0x0030, 30, 40, 8, 0x0BADF00D, true},
        {"index 10 ends the chain", 0x0000, 40, 8, 9, 0x600DCAFE, false},
        {"the bend wraps in the low byte", 0x0000, 40, 0, 0, 0, true},
        {"nothing left of the vector: the arctangent of (0, 0)", 0x0000, 8, 0, 3, 0x2222AAAA, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        put_obj(hm, 3, 20, GameObj{}.x(fix(100)).y(fix(60)));
        emitter(319, k.parent_dir, k.vx, k.vy, k.base);
        uint32_t seed = k.seed;
        // A draw of 22 with the bit above the mask set as well: -10.
        if (!seed) seed = seed_where(1, [](const std::vector<uint32_t>& d) { return (d[0] & 127) == 64 + 22; });
        hm.put32(RAM_RNG_SEED, seed);
        put_obj(hm, 5, 0, GameObj{}.handler(LIGHTNING_SEGMENT_START).parent(E).flip(3).colour(1).hp(fix(4)).timer(0x1234));

        const int dx1 = half_dx(k.parent_dir), dy1 = half_dy(k.parent_dir);
        const uint8_t aim = angle_of(uint32_t(k.vx - dx1), uint32_t(k.vy - dy1));
        const uint8_t dir = uint8_t(aim + int((step_main(seed) >> 16) & 63) - 32);
        const int dx2 = half_dx(dir), dy2 = half_dy(dir);
        const uint32_t v = ((dir + 4u) >> 3) & 31;

        const RowResult r = run(LIGHTNING_SEGMENT_START, seg(0), k.spawns ? Leaves{.d0 = seg(1)} : Leaves{});
        ASSERT_TRUE(r.done());
        const GameObj s = obj(seg(0));
        EXPECT_EQ(s.handler(), SEGMENT);
        EXPECT_EQ(hm.ram32(seg(0) + 68), E);
        EXPECT_EQ(hm.ram32(E + 72), seg(0));
        EXPECT_EQ(hm.ram32(seg(0) + 72), 0u);
        EXPECT_EQ(int16_t(hm.ram16(seg(0) + 80)), k.vx - dx1 - dx2);
        EXPECT_EQ(int16_t(hm.ram16(seg(0) + 82)), k.vy - dy1 - dy2);
        EXPECT_EQ(int16_t(hm.ram16(seg(0) + 84)), dx1 + dx2);
        EXPECT_EQ(int16_t(hm.ram16(seg(0) + 86)), dy1 + dy2);
        EXPECT_EQ(s.angle(), dir) << "the high byte stays 0";
        EXPECT_EQ(hm.ram32(seg(0) + 88), frame_a(v));
        EXPECT_EQ(hm.ram32(seg(0) + 92), frame_b(v));
        EXPECT_EQ(hm.ram8(seg(0) + 6), 0);
        EXPECT_EQ(hm.ram8(seg(0) + 7), 0x34) << "only the byte counter";
        EXPECT_EQ(hm.ram16(seg(0) + 34), k.base + 1);
        EXPECT_EQ(s.colour(), 120);
        EXPECT_EQ(s.flip(), 0);
        EXPECT_EQ(s.hp(), 0);
        EXPECT_EQ(s.attack(), fix(1));
        EXPECT_EQ(s.box_left(), 2);
        EXPECT_EQ(s.box_top(), 2);
        EXPECT_EQ(s.box_right(), 13);
        EXPECT_EQ(s.box_bottom(), 13);
        EXPECT_EQ(live(5, 2, LIGHTNING_SEGMENT_START), k.spawns ? std::vector<uint32_t>{seg(1)} : std::vector<uint32_t>{});
        if (k.spawns) {
            EXPECT_EQ(obj(seg(1)).parent(), seg(0));
            EXPECT_EQ(obj(seg(1)).param(), 0u);
        }
        EXPECT_TRUE(drawn_sprites(hm).empty());
    }
    // Group 5 full: the next segment goes on to group 6.
    pool_all_free(hm);
    put_obj(hm, 3, 20, GameObj{}.x(fix(100)).y(fix(60)));
    emitter(319);
    put_obj(hm, 5, 0, GameObj{}.handler(LIGHTNING_SEGMENT_START).parent(E));
    fill_groups(5, 1);
    ASSERT_TRUE(run(LIGHTNING_SEGMENT_START, seg(0), Leaves{.d0 = obj_addr(6, 0)}).done());
    EXPECT_EQ(live(6, 1, LIGHTNING_SEGMENT_START), std::vector<uint32_t>{obj_addr(6, 0)});
}

// A segment stands at its link up's pixel position plus its offset, hurts
// unless the shutdown bit is set, and flickers between its two frames every
// two frames; cut loose, it goes to its removal, which cuts the one below.
TEST_F(B12CB72Lightning, ASegmentFollowsItsLinkUpFlickersAndGoesWhenCut) {
    put_obj(hm, 5, 0, GameObj{}.handler(SEGMENT).parent(E).flip(0).colour(120));
    put_obj(hm, 5, 1, GameObj{}.handler(SEGMENT).parent(seg(0)));
    emitter(100);
    hm.put32(E + 24, 0);
    hm.put32(seg(0) + 68, E);
    hm.put32(seg(0) + 72, seg(1));
    hm.put16(seg(0) + 6, 0);  // the flicker's counter
    hm.put16(seg(0) + 84, uint16_t(-6));
    hm.put16(seg(0) + 86, 9);
    hm.put32(seg(0) + 88, frame_a(3));
    hm.put32(seg(0) + 92, frame_b(3));
    hm.put32(seg(1) + 68, seg(0));
    std::vector<uint16_t> tiles;
    for (int f = 0; f < 5; f++) {
        new_frame();
        hm.put8(RAM_GAME_FLAGS, f == 4 ? FLAG_BOSS_SHUTDOWN : 0);
        hm.put32(E + 20, uint32_t(fix(80 + f)) + 0xFFFF);
        ASSERT_TRUE(run(SEGMENT, seg(0), tile_draw(74 + f, 1, 0x0078)).done());
        tiles.push_back(drawn_sprites(hm).at(0).tile);
        EXPECT_EQ(obj(seg(0)).pixel_x(), 74 + f);
        EXPECT_EQ(obj(seg(0)).pixel_y(), 9);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), f == 4 ? std::vector<uint32_t>{} : std::vector<uint32_t>{seg(0)});
    }
    EXPECT_EQ(tiles, (std::vector<uint16_t>{tile_b(3), tile_b(3), tile_a(3), tile_a(3), tile_b(3)}));

    new_frame();
    hm.put32(seg(0) + 68, 0);
    ASSERT_TRUE(run(SEGMENT, seg(0)).done());
    EXPECT_EQ(obj(seg(0)).handler(), LIGHTNING_SEGMENT_GONE);
    EXPECT_TRUE(drawn_sprites(hm).empty());
    ASSERT_TRUE(run(LIGHTNING_SEGMENT_GONE, seg(0)).done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    EXPECT_EQ(hm.ram32(seg(1) + 68), 0u);
}

// The whole chain: thrown with a count base k it has max(1, 10 - k)
// segments; once the emitter ends, it disappears from the top, one segment
// a frame, with the objects run in pool order.
TEST_F(B12CB72Lightning, TheChainGrowsFromTheBaseAndComesApartFromTheTop) {
    for (uint16_t base : {uint16_t(0), uint16_t(7), uint16_t(12)}) {
        SCOPED_TRACE(base);
        pool_all_free(hm);
        put_obj(hm, 3, 20, GameObj{}.x(fix(100)).y(fix(60)));
        emitter(320, 0x20, 40, 30, base);
        new_frame();
        ASSERT_TRUE(step(E).done());
        for (uint32_t i = 0; i < 12 && !obj_is_free(hm, 5, i); i++) ASSERT_TRUE(step(seg(i)).done());
        const size_t n = live(5, 2, SEGMENT).size();
        EXPECT_EQ(n, base >= 9 ? 1u : 10u - base);
        for (uint32_t i = 0; i < n; i++) EXPECT_EQ(hm.ram16(seg(i) + 34), base + 1 + i);

        hm.put16(E + 6, 1);
        ASSERT_TRUE(step(E).done());
        ASSERT_TRUE(obj_is_free(hm, 4, 0));
        std::vector<size_t> left;
        for (int f = 0; f < 12; f++) {
            new_frame();
            for (uint32_t i = 0; i < n; i++) {
                if (!obj_is_free(hm, 5, i)) {
                    ASSERT_TRUE(step(seg(i)).done());
                }
            }
            left.push_back(live(5, 2, SEGMENT).size() + live(5, 2, LIGHTNING_SEGMENT_GONE).size());
            for (uint32_t i = 0; i + 1 < n; i++) {
                if (obj_is_free(hm, 5, i + 1)) {
                    EXPECT_TRUE(obj_is_free(hm, 5, i)) << "from the top";
                }
            }
        }
        std::vector<size_t> want;
        for (int f = 0; f < 12; f++) want.push_back(size_t(std::max(0, int(n) - f)));
        EXPECT_EQ(left, want);
    }
}

}  // namespace
