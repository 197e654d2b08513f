// Homing segment chains through their rows: the emitter's releases, the ring
// read back by a starting follower, a chain of eight run frame by frame as the
// game's object loop runs it, the head's steering and the endings.
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/collision.h"
#include "game/core/sounds.h"
#include "game/core/tasks.h"
#include "game/objects/obj_0CDDA6.h"
#include "tests/game/objects/proj_fixture.h"

namespace {

using namespace tq_test;

constexpr uint32_t EMIT_ANIM = 0x0CE118;
constexpr uint32_t SEG_FRAMES = 0x0CE0D8;
constexpr uint32_t HEAD_BOUNDS = 0x0CE1AA;
constexpr uint32_t HUGE_FRAME = 0x1C7100;

class Chain : public ProjTest {
protected:
    const uint32_t emitter = obj_addr(9, 3);
    const uint32_t launcher = obj_addr(3, 0);
    const uint32_t player = PLAYER1_REC;

    Chain() {
        rom_atan_byte(hm);
        rom_longs(hm, SEG_FRAMES, 16, [](uint32_t i) { return frame_rec(i); });
        hm.poke_rom16(EMIT_ANIM, 2);
        hm.poke_rom32(EMIT_ANIM + 2, frame_rec(30));
        hm.poke_rom16(EMIT_ANIM + 6, uint16_t(-1));
        // Head bounds x -32..352, y -40..270.
        const int16_t bounds[4] = {-32, 352, -40, 270};
        for (uint32_t k = 0; k < 4; k++) hm.poke_rom16(HEAD_BOUNDS + 2 * k, uint16_t(bounds[k]));
        put_obj(hm, 3, 0, GameObj().x(0x00A08000).y(0x00300000));
        hm.put32(RAM_TARGET_PLAYER, player);
        aim_player_at(160, 200);
    }
    // A segment with no link either way and no end flags: a head that is
    // also the tail.
    void lone(uint32_t seg) const {
        hm.put32(seg + 68, 0);
        hm.put32(seg + 72, 0);
        hm.put8(seg + 62, 0);
        hm.put8(seg + 63, 0);
    }
    void aim_player_at(int16_t x, int16_t y) {
        hm.put16(player + 20, uint16_t(x));
        hm.put16(player + 24, uint16_t(y));
        hm.put16(player + 44, uint16_t(-6));
        hm.put16(player + 46, 10);
        hm.put16(player + 48, uint16_t(-2));
        hm.put16(player + 50, 12);
    }
    RowResult run(uint32_t obj) { return call_obj(hm.ram32(obj), obj); }

    // One frame of the game's object loop over the groups the chain lives in.
    void frame() {
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        put_coll_list(hm, COLL_HAZARDS, {});
        for (uint32_t g : {5u, 6u, 9u})
            for (uint32_t s = 0; s < OBJ_SLOTS; s++) {
                if (obj_is_free(hm, g, s)) continue;
                const RowResult r = run(obj_addr(g, s));
                ASSERT_TRUE(r.done()) << hex(obj_addr(g, s)) << " state " << hex(hm.ram32(obj_addr(g, s)));
            }
    }
    std::vector<uint32_t> segments() const {
        std::vector<uint32_t> out;
        for (uint32_t g : {5u, 6u})
            for (uint32_t s = 0; s < OBJ_SLOTS; s++)
                if (!obj_is_free(hm, g, s)) out.push_back(obj_addr(g, s));
        return out;
    }
    std::pair<int16_t, int16_t> pixel(uint32_t obj) const {
        return {int16_t(hm.ram16(obj + 20)), int16_t(hm.ram16(obj + 24))};
    }
};

TEST_F(Chain, TheEmitterReleasesOneSegmentAFrameAndLingers) {
    // Its sound from the alternative set first, then as it stands.
    hm.put8(RAM_SND_ALT, 1);
    put_obj(hm, 9, 3, GameObj().handler(EMIT_STATE_START4).parent(launcher).param(0x05FA4000));
    RowResult r = run(emitter);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(played(r, SOUND_LAUNCH + SOUND_ALT_SHIFT));
    EXPECT_FALSE(played(r, SOUND_LAUNCH));
    hm.put8(RAM_SND_ALT, 0);
    put_obj(hm, 9, 3, GameObj().handler(EMIT_STATE_START4).parent(launcher).param(0x05FA4000));
    r = run(emitter);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(played(r, SOUND_LAUNCH));
    GameObj e = GameObj::at(hm, emitter);
    EXPECT_EQ(e.handler(), EMIT_STATE_TICK);
    EXPECT_EQ(e.timer(), 4);
    EXPECT_EQ(e.x(), 0x00A08000 + ((-16 + 5) << 16));
    EXPECT_EQ(e.y(), 0x00300000 + ((-16 - 6) << 16));
    EXPECT_EQ(e.angle(), 0x40);
    EXPECT_EQ(e.colour(), 42);
    // The words the start clears, each over bytes that were not 0 (the flip byte's word before the colour).
    EXPECT_EQ(e.flip(), 0);
    for (const uint32_t field : {30u, 34u, 52u, 58u, 62u}) EXPECT_EQ(hm.ram16(emitter + field), 0) << field;
    EXPECT_EQ(hm.ram32(emitter + 68), 0u);
    EXPECT_EQ(e.attack(), 0x10000);
    for (int f = 1; f <= 12; f++) {
        SCOPED_TRACE(f);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        r = run(emitter);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(segments().size(), size_t(std::min(f, 4)));
        if (f < 12) {
            EXPECT_EQ(sprite_tile(0), frame_tile(30));
            EXPECT_EQ(hm.ram32(emitter), 0x0CDDF8u);
        }
    }
    EXPECT_TRUE(obj_is_free(hm, 9, 3)) << "freed on its twelfth frame";
    // Each segment was spawned with the one before as its parameter.
    const std::vector<uint32_t> segs = segments();
    EXPECT_EQ(hm.ram32(segs[0] + 12), 0u);
    for (size_t k = 1; k < segs.size(); k++) EXPECT_EQ(hm.ram32(segs[k] + 12), segs[k - 1]);
}

TEST_F(Chain, AnEmitterWhoseFirstSpawnFailsStopsAndFreesEightFramesLater) {
    for (uint32_t g : {5u, 6u})
        for (uint32_t s = 0; s < OBJ_SLOTS; s++) obj_set_free(hm, g, s, false);
    put_obj(hm, 9, 3, GameObj().handler(EMIT_STATE_START8).parent(launcher));
    ASSERT_TRUE(run(emitter).done());
    EXPECT_EQ(GameObj::at(hm, emitter).timer(), 8);
    ASSERT_TRUE(run(emitter).done());
    EXPECT_EQ(GameObj::at(hm, emitter).script(), 0xFFFFFFFFu);
    EXPECT_EQ(GameObj::at(hm, emitter).timer(), 0);
    for (int f = 1; f <= 8; f++) {
        EXPECT_FALSE(obj_is_free(hm, 9, 3)) << f;
        ASSERT_TRUE(run(emitter).done());
    }
    EXPECT_TRUE(obj_is_free(hm, 9, 3));
}

// A follower that starts reads its predecessor's entry two writes back.
TEST_F(Chain, AStartingFollowerUnpacksTheRingEntry) {
    struct Case {
        uint32_t entry;
        int16_t x, y;
        uint8_t dir;
        int32_t attack;
    };
    // Fields: x 10 bits, y 9 bits, direction, attack bit, end flags, turn bits.
    const Case cases[] = {
        {0x962594BB & ~0xCu, -424, -212, 0xA5, 0x00010000},  // x 600, y 300, turn 3
        {0xFB3D8020, -20, -20, 0x01, 0},                     // x -20, y -20, attack bit clear
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.entry));
        pool_all_free(hm);
        const uint32_t pred = put_obj(hm, 5, 0, GameObj().handler(SEG_STATE_TICK).x(100 << 16).y(50 << 16).speed(0)
                                                    .hp(0x10000).param(player));
        lone(pred);
        hm.put16(pred + 58, 2);  // slot 0 is two writes back
        hm.put32(pred + 76, k.entry);
        for (uint32_t s = 1; s < 4; s++) hm.put32(pred + 76 + 4 * s, 0x11111111 * s);
        put_obj(hm, 9, 3, GameObj());
        hm.put16(emitter + 34, 3);  // segments released so far
        const uint32_t seg = put_obj(hm, 5, 1, GameObj().handler(SEG_STATE_START).parent(emitter).param(pred));
        const RowResult r = run(seg);
        ASSERT_TRUE(r.done());
        const GameObj o = GameObj::at(hm, seg);
        EXPECT_EQ(o.pixel_x(), k.x);
        EXPECT_EQ(o.pixel_y(), k.y);
        EXPECT_EQ(o.angle(), k.dir);
        EXPECT_EQ(o.attack(), k.attack) << "the attack word comes through the ring";
        EXPECT_EQ(hm.ram16(seg + 34), 3);
        EXPECT_EQ(hm.ram16(emitter + 34), 4);
        EXPECT_EQ(o.colour(), uint8_t(6 - 80));
        EXPECT_EQ(hm.ram32(pred + 72), seg);
        EXPECT_EQ(o.script(), pred);
        EXPECT_EQ(o.param(), player);
        for (uint32_t s = 0; s < 4; s++) EXPECT_EQ(hm.ram32(seg + 76 + 4 * s), k.entry) << s;
        EXPECT_EQ(hm.ram16(seg + 58), 1) << "four writes at the start, one by the walk";
        EXPECT_EQ(o.handler(), SEG_STATE_TICK);
    }
}

// The first segment starts 16 pixels right of and below the emitter, in its
// direction, and fills its ring with that place.
TEST_F(Chain, TheFirstSegmentStartsSixteenPixelsOnFromTheEmitter) {
    put_obj(hm, 9, 3, GameObj().x(0x00958000).y(0x001A0000).angle(0x40));
    hm.put16(emitter + 34, 0);
    put_obj(hm, 5, 0, GameObj());  // a neighbour of bytes that are not 0
    const uint32_t seg = put_obj(hm, 5, 1, GameObj().handler(SEG_STATE_START).parent(emitter).param(0));
    const uint8_t beside = hm.ram8(seg + 64);
    const RowResult r = run(seg);
    ASSERT_TRUE(r.done());
    // Its own record, the emitter's count, the sprite list and the hazard list: nothing else.
    EXPECT_TRUE(writes_only(r, {{seg, seg + tq_test::OBJ_SIZE - 1}, {emitter + 34, emitter + 35},
                                {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 3}, {SPRITE_START, SPRITE_START + 15}, {COLL_HAZARD_LIST, COLL_HAZARD_LIST + 3}, {COLL_HAZARD_END, COLL_HAZARD_END + 3}}));
    const uint32_t start = Seg_Pack(165, 42, 0x40, 0, 0, 0);
    for (uint32_t k = 1; k < 4; k++) EXPECT_EQ(hm.ram32(seg + 76 + 4 * k), start) << k;
    EXPECT_EQ(hm.ram16(seg + 58), 1);
    EXPECT_EQ(hm.ram16(seg + 34), 0);
    EXPECT_EQ(hm.ram16(emitter + 34), 1);
    EXPECT_EQ(hm.ram32(seg + 68), 0u) << "the head";
    EXPECT_EQ(hm.ram8(seg + 29), uint8_t(-80));
    EXPECT_EQ(hm.ram8(seg + 63), 0);
    EXPECT_EQ(hm.ram8(seg + 64), beside) << "the end flags are a byte";
    EXPECT_EQ(hm.ram32(seg), SEG_STATE_TICK);
    // The head keeps the start's attack; its collision word is clear; its box.
    EXPECT_EQ(hm.ram32(seg + 40), 0x10000u);
    EXPECT_EQ(hm.ram16(seg + 52), 0);
    const GameObj o = GameObj::at(hm, seg);
    EXPECT_EQ(o.box_left(), -4);
    EXPECT_EQ(o.box_top(), -4);
    EXPECT_EQ(o.box_right(), 3);
    EXPECT_EQ(o.box_bottom(), 3);
}

// Eight segments run frame by frame: each follower is where its predecessor
// was two updates before; then the head leaves the bounds and the ending
// runs down the chain with the head role handed on.
TEST_F(Chain, AChainOfEightFollowsTwoUpdatesBehindAndEndsFromTheHead) {
    put_obj(hm, 9, 3, GameObj().handler(EMIT_STATE_START8).parent(launcher).param(0x10100000));
    std::vector<std::map<uint32_t, std::pair<int16_t, int16_t>>> history;
    for (int f = 0; f < 24; f++) {
        frame();
        std::map<uint32_t, std::pair<int16_t, int16_t>> at;
        for (uint32_t s : segments()) at[s] = pixel(s);
        history.push_back(at);
    }
    const std::vector<uint32_t> segs = segments();
    ASSERT_EQ(segs.size(), 8u);
    for (size_t k = 0; k < 8; k++) {
        EXPECT_EQ(hm.ram16(segs[k] + 34), k);
        EXPECT_EQ(hm.ram8(segs[k] + 29), uint8_t(2 * k - 80));
        EXPECT_EQ(hm.ram32(segs[k] + 68), k ? segs[k - 1] : 0u);
        EXPECT_EQ(hm.ram32(segs[k] + 72), k < 7 ? segs[k + 1] : 0u);
    }
    for (size_t f = 14; f < history.size(); f++)
        for (size_t k = 1; k < 8; k++)
            EXPECT_EQ(history[f][segs[k]], history[f - 2][segs[k - 1]]) << "frame " << f << " segment " << k;
    // The head homes: it moved toward the player below.
    EXPECT_GT(pixel(segs[0]).second, history[14][segs[0]].second);
    EXPECT_EQ(coll_list(hm, COLL_HAZARDS), segs);

    // Out of the head bounds: the head ends, the others follow it out.
    hm.put16(segs[0] + 20, 400);
    frame();
    EXPECT_EQ(hm.ram32(segs[0]), SEG_STATE_ENDING);
    EXPECT_EQ(hm.ram32(segs[1]), SEG_STATE_TICK);
    uint32_t handed_over = 0;
    for (int f = 0; f < 40 && !segments().empty(); f++) {
        frame();
        if (!handed_over && obj_is_free(hm, 5, (segs[0] - obj_addr(5, 0)) / tq_test::OBJ_SIZE)) {
            handed_over = 1;
            EXPECT_EQ(hm.ram32(segs[1] + 68), 0u) << "the next segment is the head";
        }
    }
    EXPECT_TRUE(handed_over);
    EXPECT_TRUE(segments().empty()) << "every segment ended and was freed";
}

TEST_F(Chain, TheLevelFlagTurnsEverySegmentIntoADeathEffect) {
    put_obj(hm, 9, 3, GameObj().handler(EMIT_STATE_START4).parent(launcher).param(0x10100000));
    for (int f = 0; f < 6; f++) frame();
    const std::vector<uint32_t> segs = segments();
    ASSERT_EQ(segs.size(), 4u);
    hm.put8(RAM_GAME_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    for (int f = 0; f < 5; f++) {
        for (uint32_t s : segs) {
            const std::pair<int16_t, int16_t> before = pixel(s);
            const RowResult r = run(s);
            ASSERT_TRUE(r.done());
            if (f < 4) {
                EXPECT_EQ(hm.ram32(s), SEG_STATE_ENDING);
                continue;
            }
            EXPECT_EQ(hm.ram32(s), PROJ_STATE_DEATH);
            EXPECT_EQ(hm.ram16(s + 66), 10);
            EXPECT_EQ(pixel(s), std::make_pair(int16_t(before.first - 8), int16_t(before.second - 8)));
            EXPECT_TRUE(played(r, 9));
        }
    }
    // Each ending frame wrote both end flags and the group's turn bits, (10 - 5) & 3 = 1, into the ring.
    for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(hm.ram32(segs[1] + 76 + 4 * k) & 15, 0xDu) << k;
    // The turn bits of the other groups, and 0 in the twelfth, which the rule leaves out.
    for (const auto& [g, turn] : {std::pair{0u, 2u}, {9u, 1u}, {10u, 0u}, {11u, 0u}}) {
        pool_all_free(hm);
        const uint32_t s = put_obj(hm, g, 2, GameObj().handler(SEG_STATE_ENDING).timer(3));
        hm.put16(s + 58, 1);
        ASSERT_TRUE(run(s).done());
        EXPECT_EQ(hm.ram32(s + 80) & 3, turn) << g;
    }
}

// Bit 2 of the bomb state byte, not of the byte after it, ends the head.
TEST_F(Chain, AnActingBombEndsTheHead) {
    // A live object in the slot just before the head's: the head's own link decides.
    put_obj(hm, 4, OBJ_SLOTS - 1, GameObj().attack(0x10000));
    put_obj(hm, 9, 3, GameObj().handler(EMIT_STATE_START4).parent(launcher).param(0x10100000));
    for (int f = 0; f < 6; f++) frame();
    const std::vector<uint32_t> segs = segments();
    ASSERT_EQ(segs.size(), 4u);
    ASSERT_EQ(hm.ram32(segs[0] + 68), 0u) << "the head";
    hm.put_bytes(RAM_BOMB_STATE, {0x00, 0x04});
    ASSERT_TRUE(run(segs[0]).done());
    EXPECT_EQ(hm.ram32(segs[0]), SEG_STATE_TICK);
    hm.put_bytes(RAM_BOMB_STATE, {0x04, 0x00});
    ASSERT_TRUE(run(segs[0]).done());
    EXPECT_EQ(hm.ram32(segs[0]), SEG_STATE_ENDING);
    EXPECT_EQ(hm.ram8(segs[0] + 63), 3) << "ended by the bomb: a death effect follows";
    hm.put_bytes(RAM_BOMB_STATE, {0x00, 0x00});
}

struct SteerCase {
    uint8_t dir;        // head direction
    int16_t px, py;     // target box-centre offset from the head's
    uint8_t faced;
    bool vortex;
    uint8_t dir_after;
    int16_t speed_after;  // from 21
    uint8_t faced_after;
};

TEST_F(Chain, TheHeadTurnsByAtMostTwoAndSpeedsUpOnlyOnceItFaces) {
    const SteerCase cases[] = {
        {0x00, 100, 0, 0, false, 0x00, 23, 0xFF},     // straight ahead
        {0x00, 0, 100, 0, false, 0x02, 19, 0x00},      // a quarter turn away: turn 2, slow down
        {0x00, 0, -100, 0xFF, false, 0xFE, 21, 0xFF},  // faced before: no slowing
        {0x00, -100, 0, 0, false, 0xFE, 19, 0x00},     // exactly opposite, d = -128
        {0x40, 100, 0, 0, true, 0x42, 19, 0x00},       // the vortex turns it away: 128 - 64 = 64
        {0x10, 100, 0, 0, false, 0x0E, 23, 0xFF},      // d = -16
        {0x1F, 100, 0, 0, false, 0x1D, 23, 0xFF},      // d = -31: facing
        {0x20, 100, 0, 0, false, 0x1E, 19, 0x00},      // d = -32: not yet
        {0xE1, 100, 0, 0, false, 0xE3, 23, 0xFF},      // d = 31
        {0xE0, 100, 0, 0, false, 0xE2, 19, 0x00},      // d = 32
        {0x20, 1, 1, 0, false, 0x20, 23, 0xFF},        // one pixel each way: the box centres set the angle
    };
    for (const SteerCase& k : cases) {
        SCOPED_TRACE(std::to_string(k.dir) + " " + std::to_string(k.px) + "," + std::to_string(k.py));
        pool_all_free(hm);
        const uint32_t head = put_obj(hm, 5, 0, GameObj().handler(SEG_STATE_TICK).x(100 << 16).y(100 << 16).angle(k.dir)
                                                     .speed(21).param(player).box_left(-4).box_right(3)
                                                     .box_top(-4).box_bottom(3));
        lone(head);
        hm.put8(head + 62, k.faced);
        // The box centres differ by (px, py): the sums differ by 5 in x and 11 in y, halved.
        aim_player_at(int16_t(100 + k.px - 2), int16_t(100 + k.py - 5));
        hm.put8(RAM_BOMB_STATE, k.vortex ? BOMB_VORTEX : 0);
        // Undo the move of this frame so the aim is measured from (100, 100).
        const int32_t mx = 21 * sin_entry(k.dir + 64u), my = 21 * sin_entry(k.dir);
        hm.put32(head + 20, uint32_t((100 << 16) - mx));
        hm.put32(head + 24, uint32_t((100 << 16) - my));
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = run(head);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram16(head + 32), k.dir_after);
        EXPECT_EQ(int16_t(hm.ram16(head + 66)), k.speed_after);
        EXPECT_EQ(hm.ram8(head + 62), k.faced_after);
        EXPECT_EQ(coll_list(hm, COLL_HAZARDS), k.vortex ? std::vector<uint32_t>{} : std::vector<uint32_t>{head});
        // The turn step goes into the ring's low bits and the sprite shows the new direction.
        const uint32_t latest = hm.ram32(head + 76 + 4 * ((hm.ram16(head + 58) - 1) & 3));
        EXPECT_EQ(latest & 3, uint32_t(int8_t(k.dir_after - k.dir)) & 3);
        const uint32_t w = (k.dir_after + 3u) & 0xFF;
        EXPECT_EQ(sprite_tile(0), frame_tile((w >> 3) & 15));
        EXPECT_EQ(sprite_x(0), 92);
        EXPECT_EQ(sprite_y(0), 92);
    }
}

// The head ends once its pixel position leaves x -32..352 or y -40..270,
// each bound's own end kept; a still head (speed 0) is tested where it stands.
TEST_F(Chain, TheHeadEndsOutsideItsBoundsEndsIncluded) {
    struct Case {
        int16_t x, y;
        bool kept;
    };
    for (const Case k : {Case{-32, 100, true}, Case{-33, 100, false}, Case{352, 100, true}, Case{353, 100, false},
                         Case{100, -40, true}, Case{100, -41, false}, Case{100, 270, true}, Case{100, 271, false}}) {
        SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
        pool_all_free(hm);
        const uint32_t head = put_obj(hm, 5, 0, GameObj().handler(SEG_STATE_TICK).x(int32_t(k.x) * 65536)
                                                     .y(int32_t(k.y) * 65536).angle(0).speed(0).param(player)
                                                     .box_left(-4).box_right(3).box_top(-4).box_bottom(3));
        lone(head);
        aim_player_at(200, 100);
        put_coll_list(hm, COLL_HAZARDS, {});
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        ASSERT_TRUE(run(head).done());
        EXPECT_EQ(hm.ram32(head), k.kept ? SEG_STATE_TICK : SEG_STATE_ENDING);
        EXPECT_EQ(int16_t(hm.ram16(head + 20)), k.x) << "it stood still";
    }
}

TEST_F(Chain, ATailWhoseLinksNeverReachAHeadDeclines) {
    const uint32_t a = put_obj(hm, 5, 0, GameObj().handler(SEG_STATE_TICK).script(obj_addr(5, 1)));
    put_obj(hm, 5, 1, GameObj().handler(SEG_STATE_TICK).script(a).behaviour(0));
    hm.put32(a + 72, obj_addr(5, 1));
    EXPECT_TRUE(declined_clean(run(obj_addr(5, 1))));
}

// The emitter's list and frame are the game's: a list that shows no frame,
// or a frame past the sprite list's cell cap, declines the tick before a
// segment is released.
TEST_F(Chain, TheEmitterTickDeclinesOnlyOnAListOrFrameOfBrokenData) {
    hm.poke_rom32(HUGE_FRAME, 0x00400041);  // 64 rows of 65 cells: past the grid cap
    struct Case {
        const char* what;
        int16_t frames;
        uint32_t frame;
        bool declines;
    };
    const Case cases[] = {{"drawable", 2, frame_rec(30), false},
                          {"a list without a frame", -1, frame_rec(30), true},
                          {"a frame too large", 2, HUGE_FRAME, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        pool_all_free(hm);
        hm.poke_rom16(EMIT_ANIM, uint16_t(k.frames));
        hm.poke_rom32(EMIT_ANIM + 2, k.frame);
        put_obj(hm, 3, 0, GameObj().x(0x00A08000).y(0x00300000));
        put_obj(hm, 9, 3, GameObj().handler(EMIT_STATE_TICK).parent(launcher).timer(4).anim_list(0).anim_timer(0)
                              .frame(frame_rec(29)).flip(0).colour(42).zoom_y(0).zoom_x(0));
        hm.put32(emitter + 68, 0);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        const RowResult r = run(emitter);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(segments().size(), 1u);
        EXPECT_EQ(sprite_tile(0), frame_tile(30));
    }
}

// Only the tail draws, so only its walk meets a segment frame past the sprite
// list's cap, and the walk declines whole although the segment walked first
// was already moved and drawn. A first segment is its own tail: its start,
// which runs the tick at once, declines the same way.
TEST_F(Chain, OnlyTheTailsWalkDeclinesOnASegmentFrameTooLargeToDraw) {
    hm.poke_rom32(HUGE_FRAME, 0x00400041);
    hm.poke_rom32(SEG_FRAMES + 4 * 8, HUGE_FRAME);  // directions 0x3D..0x44
    const auto put_head = [&](uint16_t dir) {
        const uint32_t head = put_obj(hm, 5, 0, GameObj().handler(SEG_STATE_TICK).x(100 << 16).y(100 << 16).param(player)
                                                    .angle(dir).speed(21).box_left(-4).box_right(3).box_top(-4).box_bottom(3)
                                                    .colour(0).zoom_y(0).zoom_x(0));
        lone(head);
        hm.put16(head + 58, 0);
        for (uint32_t k = 0; k < 4; k++) hm.put32(head + 76 + 4 * k, Seg_Pack(100, 90, 0x00, 1, 0, 0));
        return head;
    };
    for (const uint16_t head_dir : {uint16_t(0x40), uint16_t(0x80)}) {
        SCOPED_TRACE(hex(head_dir));
        pool_all_free(hm);
        const uint32_t head = put_head(head_dir);
        const uint32_t tail = put_obj(hm, 5, 1, GameObj().handler(SEG_STATE_TICK).x(100 << 16).y(90 << 16).param(player)
                                                    .colour(0).zoom_y(0).zoom_x(0));
        lone(tail);
        hm.put32(tail + 68, head);
        hm.put32(head + 72, tail);
        hm.put32(RAM_SPRITE_PTR, SPRITE_START);
        ASSERT_TRUE(run(head).done()) << "the head is not the tail: it draws nothing";
        EXPECT_EQ(sprites(), 0u);
        EXPECT_EQ(hm.ram32(head), SEG_STATE_TICK);
        const RowResult r = run(tail);
        if (head_dir == 0x40) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(sprites(), 2u);
        EXPECT_EQ(sprite_tile(0), frame_tile(0));
        EXPECT_EQ(sprite_y(0), 90 - 8) << "the tail first";
    }
    // A first segment: the emitter's direction 0x40 is the head's.
    pool_all_free(hm);
    put_obj(hm, 9, 3, GameObj().x(0x00958000).y(0x001A0000).angle(0x40));
    hm.put16(emitter + 34, 0);
    const uint32_t first = put_obj(hm, 5, 1, GameObj().handler(SEG_STATE_START).parent(emitter).param(0));
    EXPECT_TRUE(declined_clean(run(first)));
}

TEST_F(Chain, SpeedIsHeldBetweenFourAndTwentyFive) {
    for (auto [faced_dir, from, to] : {std::tuple{true, 23, 25}, {true, 24, 24}, {true, 25, 25}, {false, 5, 4}, {false, 6, 4}, {false, 7, 5}}) {
        pool_all_free(hm);
        const uint32_t head = put_obj(hm, 5, 0, GameObj().handler(SEG_STATE_TICK).x(100 << 16).y(100 << 16).param(player)
                                                     .angle(0).box_left(-4).box_right(3).box_top(-4).box_bottom(3));
        lone(head);
        hm.put16(head + 66, uint16_t(from));
        aim_player_at(faced_dir ? 300 : -100, 96);
        hm.put32(head + 20, uint32_t((100 << 16) - from * sin_entry(64)));
        ASSERT_TRUE(run(head).done());
        EXPECT_EQ(int16_t(hm.ram16(head + 66)), to) << from;
    }
}

}  // namespace
