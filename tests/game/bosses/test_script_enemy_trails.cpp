// Trail enemies through their rows: the trail buffer's ring, the two trail
// states (afterimages, bounds and the leaving script, shrinking away), and
// the launch chains that start them.
#include <vector>

#include "game/bosses/scripted/obj_17C240.h"
#include "game/bosses/scripted/obj_17D394.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;

constexpr uint32_t RING_MEMBER = 0x17EFC8;
constexpr uint32_t B = obj_addr(3, 0);  // the trail buffer of the enemy E
constexpr uint32_t RING = B + 16;

struct Chain {
    uint32_t launch, delayed, record, anim, script;
    uint16_t afterimages;
    uint32_t main;
};
constexpr Chain CHAIN_1{0x17D394, 0x17D3E6, 0x17D4C2, 0x17D4D8, 0x17D4E0, 0, STATE_PLAIN_TRAIL};
constexpr Chain CHAIN_2{0x17E188, 0x17E1DA, 0x17E290, 0x17E2A6, 0x17E328, 7, STATE_PLAIN_TRAIL};
constexpr Chain CHAIN_3{0x17F43C, 0x17F48E, 0x17F562, 0x17F578, 0x17F580, 0, STATE_PLAIN_TRAIL};
constexpr Chain CHAIN_RING{0x17EFC8, 0x17F260, 0x17F2FA, 0x17F310, 0x17F3C4, 7, STATE_GRADED_TRAIL};
constexpr Chain CHAIN_6{0x17F006, 0x17F038, 0x17F2FA, 0x17F310, 0x17F40A, 7, STATE_GRADED_TRAIL};
constexpr Chain SPLIT{0x17E6B6, 0, 0x17E762, 0x17E778, 0x17E83A, 7, STATE_GRADED_TRAIL};

class Trails : public ScriptEnemyTest {
protected:
    Trails() {
        // The leaving script holds; its frames word tells it apart.
        ListScript(hm, SE_TRAIL_LEAVING_SCRIPT).op(SCRIPT_OP_SET_SPEED, 0x0444, 0x10);
        // Every chain's start record (hit points 2.5, colour 0x2A), list and script.
        for (const Chain& k : {CHAIN_1, CHAIN_2, CHAIN_3, CHAIN_RING, CHAIN_6, SPLIT}) {
            const uint16_t words[] = {0x012A, 0, 25, 3, uint16_t(-6), 6, uint16_t(-9), 9, 500};
            for (uint32_t i = 0; i < 9; i++) hm.poke_rom16(k.record + 2 * i, words[i]);
            hm.poke_rom16(k.anim, 0);
            put_anim_list(hm, k.anim + 2, {{100, GRID}});
            ListScript(hm, k.script).op(SCRIPT_OP_SET_SPEED, uint16_t(0x30 + (k.script & 0xF)), 0x20);
        }
    }
    // A trail enemy E at (x, y) whose buffer B holds a ring of eight distinct
    // entries; the newest is at index 3.
    void trail(uint32_t state, int16_t x, int16_t y, uint16_t images) {
        reset_pool();
        GameObj o = enemy(state, x, y).frame(GRID).rel_x(16).rel_y(24).zoom_y(0).zoom_x(0);
        o.put<uint16_t>(34, images);
        o.put<uint32_t>(98, B);
        o.put<uint32_t>(102, RING);
        o.put<uint16_t>(106, 3);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_SPEED, 0, 0x15).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, uint16_t(x), uint16_t(y));
        place(o.script_timer(0));
        put_obj(hm, 3, 0, GameObj{}.handler(SE_TRAIL_STATE_BUFFER_AT_REST).parent(E));
        for (uint32_t i = 0; i < 8; i++) {
            hm.put16(RING + 8 * i, uint16_t(10 * i));
            hm.put16(RING + 8 * i + 2, uint16_t(100 + i));
            hm.put32(RING + 8 * i + 4, i % 2 ? F2 : F1);
        }
    }
    // The launching enemy E with a parent P and parameter.
    void launching(uint32_t state, uint32_t param) {
        reset_pool();
        put_obj(hm, 5, 0, GameObj{}.handler(state).parent(PARENT).param(param));
    }
};

// ---- trail buffer and trail states ---------------------------------------------------------

TEST_F(Trails, TheBufferFillsItsRingWithTheEnemyAndThenRests) {
    reset_pool();
    place(enemy(STATE_PLAIN_TRAIL, 70, 90).frame(F2));
    put_obj(hm, 3, 0, GameObj{}.handler(STATE_TRAIL_BUFFER).parent(E).param(0xAAAA0007));
    GameObj{}.write(hm, obj_addr(5, 1));  // set bytes just past the enemy's record
    const RowResult start = run_obj(STATE_TRAIL_BUFFER, B);
    ASSERT_TRUE(start.done());
    EXPECT_TRUE(writes_only(start, {{B, B + 3}, {RING, RING + 63}, {E + 34, E + 35}, {E + 102, E + 107}}));
    EXPECT_EQ(obj(B).handler(), SE_TRAIL_STATE_BUFFER_AT_REST);
    EXPECT_EQ(obj(E).get<uint16_t>(34), 7);
    EXPECT_EQ(obj(E).get<uint32_t>(102), RING);
    EXPECT_EQ(obj(E).get<uint16_t>(106), 0);
    for (uint32_t i = 0; i < 8; i++) {
        EXPECT_EQ(hm.ram16(RING + 8 * i), 70) << i;
        EXPECT_EQ(hm.ram16(RING + 8 * i + 2), 90) << i;
        EXPECT_EQ(hm.ram32(RING + 8 * i + 4), F2) << i;
    }
    const RowResult r = run_obj(SE_TRAIL_STATE_BUFFER_AT_REST, B);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {}));
}

// With +34 = 0 only the enemy is drawn; with 7 eight images, oldest first,
// each at its ring entry less the half size; the graded state colours them
// 174 down to 160.
TEST_F(Trails, TheTrailDrawsItsAfterimagesOldestFirst) {
    for (const uint32_t state : {STATE_PLAIN_TRAIL, STATE_GRADED_TRAIL}) {
        for (const uint16_t images : {uint16_t(0), uint16_t(7)}) {
            SCOPED_TRACE(testing::Message() << hex(state) << " " << images);
            trail(state, 200, 150, images);
            const RowResult r = run_obj(state, E);
            ASSERT_TRUE(r.done());
            // Its own record, the ring, the hazard list and the sprites: nothing else.
            EXPECT_TRUE(writes_only(r, {{E, E + OBJ_SIZE - 1},
                                        {RING, RING + 63},
                                        {COLL_HAZARD_LIST, COLL_HAZARD_LIST + 3},
                                        {COLL_HAZARD_END, COLL_HAZARD_END + 3},
                                        {RAM_SPRITE_PTR, RAM_SPRITE_PTR + 11},
                                        {SPRITE_BANK0, 0x60FFFF}}));
            const GameObj e = obj(E);
            EXPECT_EQ(e.handler(), state);
            EXPECT_EQ(e.get<uint16_t>(106), 4);
            EXPECT_EQ(hm.ram16(RING + 32), 200);
            EXPECT_EQ(hm.ram16(RING + 34), 150);
            EXPECT_EQ(hm.ram32(RING + 36), GRID);
            EXPECT_EQ(e.get<int16_t>(88), 16);
            EXPECT_EQ(e.get<int16_t>(90), 24);
            EXPECT_EQ(hazards(), 1u);
            EXPECT_EQ(targets(), 0u);
            // The last image drawn is the enemy itself.
            EXPECT_EQ(e.pixel_x(), 200 - 16);
            EXPECT_EQ(e.pixel_y(), 150 - 24);
            EXPECT_EQ(e.frame(), GRID);
            EXPECT_EQ(e.colour(), state == STATE_GRADED_TRAIL ? 160 : 0x21);
            // Grid images are six sprites each, tile frames one: oldest first from index 5.
            // The graded state colours image l with 160 + 2 l.
            std::vector<int> xs, colours;
            for (const SpriteDrawn& d : drawn_sprites(hm)) xs.push_back(d.x & 0xFFF);
            for (uint32_t a = SPRITE_FIRST; a < hm.ram32(RAM_SPRITE_PTR); a += 16) colours.push_back(hm.ram16(a + 8) & 0xFF);
            std::vector<int> want, want_colours;
            for (int l = images; l >= 1; l--) {
                want.push_back((10 * ((4 - l) & 7) - 16) & 0xFFF);
                want_colours.push_back(state == STATE_GRADED_TRAIL ? 160 + 2 * l : 0x21);
            }
            const size_t grid_sprites = xs.size() - want.size();
            ASSERT_EQ(grid_sprites, 6u);
            xs.resize(want.size());
            EXPECT_EQ(xs, want);
            colours.resize(want.size());
            EXPECT_EQ(colours, want_colours);
        }
    }
}

// The plain state's x bound is bounds two's, the graded state's bounds one's;
// crossing starts the leaving script, which no bound ends.
TEST_F(Trails, CrossingTheBoundsStartsTheLeavingScript) {
    struct Case {
        uint32_t state;
        int16_t x, y;
        bool on_leaving, leaves;
    } cases[] = {
        {STATE_PLAIN_TRAIL, -20, 100, false, false},  {STATE_GRADED_TRAIL, -20, 100, false, true}, {STATE_PLAIN_TRAIL, -33, 100, false, true},
        {STATE_PLAIN_TRAIL, 100, 241, false, true},   {STATE_GRADED_TRAIL, 320, 240, false, false}, {STATE_GRADED_TRAIL, 100, 260, true, false},
        // Each bound counts as inside, one past it as outside.
        {STATE_PLAIN_TRAIL, -32, -10, false, false},  {STATE_PLAIN_TRAIL, 352, 240, false, false},  {STATE_PLAIN_TRAIL, 353, 100, false, true},
        {STATE_PLAIN_TRAIL, 100, -11, false, true},   {STATE_GRADED_TRAIL, 0, -10, false, false},   {STATE_GRADED_TRAIL, 321, 100, false, true},
        {STATE_GRADED_TRAIL, 100, -11, false, true},  {STATE_GRADED_TRAIL, 100, 241, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.state) << " " << k.x << "," << k.y);
        trail(k.state, k.x, k.y, 0);
        if (k.on_leaving) {
            ListScript(hm, SE_TRAIL_LEAVING_SCRIPT).op(SCRIPT_OP_SET_POS, 0x0444, uint16_t(k.x), uint16_t(k.y));
            hm.put32(E + 68, SE_TRAIL_LEAVING_SCRIPT);
            hm.put16(E + 72, 9);
        }
        hm.put16(E + 74, 5);
        ASSERT_TRUE(run_obj(k.state, E).done());
        EXPECT_FALSE(e_free());
        const GameObj e = obj(E);
        if (k.leaves) {
            EXPECT_EQ(e.script(), SE_TRAIL_LEAVING_SCRIPT);
            EXPECT_EQ(e.script_timer(), 0x0444);
            EXPECT_EQ(e.loop_count(), 0);
        } else {
            EXPECT_EQ(e.script(), k.on_leaving ? SE_TRAIL_LEAVING_SCRIPT : SCRIPT + 10);
            EXPECT_EQ(e.loop_count(), 5);
        }
        EXPECT_EQ(e.handler(), k.state);
    }
    // The script's end frees the enemy and its buffer.
    trail(STATE_GRADED_TRAIL, 100, 100, 7);
    ListScript(hm, SCRIPT).end();
    ASSERT_TRUE(run_obj(STATE_GRADED_TRAIL, E).done());
    EXPECT_TRUE(e_free());
    EXPECT_TRUE(obj_is_free(hm, 3, 0));
    EXPECT_TRUE(drawn_sprites(hm).empty());
}

// Out of hit points (hit, the bomb or a boss's defeat) the enemy shrinks 16
// steps a frame, stops hurting and goes with its buffer at zoom 240. Alive,
// it goes in the hazard list even when that is full, just past its end.
TEST_F(Trails, ATrailEnemyOutOfHitPointsShrinksAwayWithItsBuffer) {
    struct Case {
        const char* what;
        int32_t hp;
        uint8_t bomb, sys, zoom_y, zoom_x;
        bool shrinks, freed, list_full;
    } cases[] = {
        {"alive", fixed(3), 0, 0, 0, 0, false, false, false},
        {"alive, hazard list full", fixed(3), 0, 0, 0, 0, false, false, true},
        {"the least hit point left", 1, 0, 0xEF, 0x40, 0x20, false, false, false},
        {"bomb triggered", fixed(3), 1, 0, 0x20, 0x20, true, false, false},
        {"vortex only", fixed(3), 2, 0, 0, 0, false, false, false},
        {"boss defeat", fixed(3), 0, 0x10, 0, 0, true, false, false},
        {"hit", 0, 0, 0, 0x80, 0x40, true, false, false},
        {"hit, hazard list full", 0, 0, 0, 0x80, 0x40, true, false, true},
        {"below nothing", -1, 0, 0, 0x40, 0x80, true, false, false},
        {"shrunk", 0, 0, 0, 0xF0, 0xF0, false, true, false},
        {"shrunk while alive", fixed(3), 0, 0, 0xF0, 0x20, false, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        trail(STATE_PLAIN_TRAIL, 100, 100, 0);
        const uint32_t hazard_end = k.list_full ? COLL_LIST_AREA_END : COLL_HAZARD_LIST;
        hm.put32(COLL_HAZARD_END, hazard_end);
        hm.put32(E + 36, uint32_t(k.hp));
        hm.put8(E + 30, k.zoom_y);
        hm.put8(E + 31, k.zoom_x);
        hm.put8(RAM_BOMB_STATE, k.bomb);
        hm.put8(RAM_SYS_FLAGS, k.sys);
        ASSERT_TRUE(run_obj(STATE_PLAIN_TRAIL, E).done());
        EXPECT_EQ(e_free(), k.freed);
        EXPECT_EQ(obj_is_free(hm, 3, 0), k.freed);
        if (k.freed) continue;
        const uint8_t zoom = uint8_t(k.zoom_y + (k.shrinks ? 16 : 0));
        EXPECT_EQ(obj(E).zoom_y(), zoom);
        EXPECT_EQ(obj(E).zoom_x(), uint8_t(k.zoom_x + (k.shrinks ? 16 : 0)));
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), hazard_end + (k.shrinks ? 0 : 4));
        if (!k.shrinks) {
            EXPECT_EQ(hm.ram32(hazard_end), E);
        }
        // The drawing offsets shrink with the image: s = (32 x zoom) >> 9.
        const int16_t s = int16_t((32 * zoom) >> 9);
        EXPECT_EQ(obj(E).get<int16_t>(88), 16 - s);
        EXPECT_EQ(obj(E).get<int16_t>(90), 24 - s);
    }
    // Shrinking in the frame its script ends: the freed record keeps the
    // sprite moved by g = ((3 x 16) x the new zoom x 0x60) >> 9 = 9, the
    // frame's first word being 3.
    trail(STATE_PLAIN_TRAIL, 100, 100, 0);
    ListScript(hm, SCRIPT).end();
    hm.put32(E + 36, 0);
    hm.put8(E + 31, 0x50);
    const GameObj before = obj(E);
    ASSERT_TRUE(run_obj(STATE_PLAIN_TRAIL, E).done());
    EXPECT_TRUE(e_free());
    EXPECT_EQ(obj(E).pixel_x(), int16_t(before.pixel_x() + 9));
    EXPECT_EQ(obj(E).pixel_y(), int16_t(before.pixel_y() + 9));

    // A count the ring cannot hold is the game's.
    trail(STATE_PLAIN_TRAIL, 100, 100, 8);
    EXPECT_TRUE(declined_clean(run_obj(STATE_PLAIN_TRAIL, E)));
    // So is a script step the engine has no form of: the script's sound is held back with it.
    for (const uint32_t state : {STATE_PLAIN_TRAIL, STATE_GRADED_TRAIL}) {
        SCOPED_TRACE(hex(state));
        trail(state, 100, 100, 0);
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SOUND, 0, 42, 0xFFFF).op(OP_UNKNOWN, ListScript::FOREVER);
        const RowResult r = run_obj(state, E);
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
    }
}

// ---- launch chains ---------------------------------------------------------------------------

// Offsets (4, -6), radius 16, angle 64: polar adds 16 down. Parent at (100, 50).
TEST_F(Trails, TheFirstStatesPlaceTheEnemyAndShowTheGrowEffect) {
    struct Case {
        uint32_t launch;
        int8_t dx;
        uint32_t effect_param;
        uint16_t wait;
        uint32_t next;
        int16_t y;
        bool kept;
    } cases[] = {
        {0x17D394, 4, 0x140000, 35, 0x17D3E6, 44, true},
        {0x17D394, -100, 0, 0, 0, 0, false},  // on bounds one's edge: strictly inside only
        {0x17E188, -100, 0x20000, 17, 0x17E1DA, 60, true},
        {0x17E188, -101, 0, 0, 0, 0, false},
        {0x17F43C, 4, 0x140000, 35, 0x17F48E, 60, true},
        {0x17F006, -120, 0x140006, 35, 0x17F038, 60, true},  // no screen test
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.launch) << " " << int(k.dx));
        launching(k.launch, uint32_t(uint8_t(k.dx)) << 24 | 0x00FA1040);
        const RowResult r = run_obj(k.launch, E);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_EQ(e_free(), !k.kept);
        const std::vector<uint32_t> fx = live(11, 1, SE_TRAIL_LAUNCH_EFFECT_GROW);
        ASSERT_EQ(fx.size(), k.kept ? 1u : 0u);
        if (!k.kept) continue;
        EXPECT_EQ(obj(fx[0]).param(), k.effect_param);
        EXPECT_EQ(obj(fx[0]).parent(), E);
        EXPECT_EQ(obj(E).timer(), k.wait);
        EXPECT_EQ(obj(E).handler(), k.next);
        EXPECT_EQ(obj(E).world_pixel_x(), 100 + k.dx);
        EXPECT_EQ(obj(E).world_pixel_y(), k.y);
    }
}

// The delayed starts: the start record, animation and script of their chain,
// the buffer with its count of afterimages, the half sizes, no damage taken,
// and each chain's own placement, sound and quirks.
TEST_F(Trails, TheDelayedStartsSetUpTheEnemyAndItsBuffer) {
    struct Case {
        Chain chain;
        uint8_t sound;
        int16_t x, y;        // anchor after the start
        uint16_t angle;      // heading after the start
        uint32_t param;      // +12 after the start
        uint32_t script;     // +68 after the start
    } cases[] = {
        // Parent's anchor plus the offsets (5, -3), then 16 left; heading left.
        {CHAIN_1, 42, 100 + 5 - 16, 50 - 3, 0x8000, TICK_TRAIL, CHAIN_1.script},
        // The parameter's offsets; heading from its angle; the script pointer moved on.
        {CHAIN_2, 26, 60, 70, 0x4011, TICK_TRAIL, TICK_TRAIL},
        {CHAIN_3, 125, 100 + 5 - 16, 50 - 3, 0x0011, TICK_TRAIL, CHAIN_3.script},
        // Polar again with radius 8 at angle 0x40 (down): the script kept.
        {CHAIN_RING, 125, 100 - 7, 50 - 2 + 8, 0x4000, 0xF9FE0840, SCRIPT},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.chain.delayed));
        reset_pool();
        GameObj o = GameObj{}.handler(k.chain.delayed).parent(PARENT).timer(1).param(0xF9FE1040).angle(0x0011);
        o.world_x(fixed(60)).world_y(fixed(70)).rel_x(5).rel_y(-3).script(SCRIPT).script_timer(0x77);
        place(o);
        // The buffer's groups are 3 and 4: every other case fills 3.
        const bool three_full = (&k - cases) % 2 == 1;
        if (three_full) fill_group(3);
        hm.put8(RAM_SND_ALT, 1);
        const RowResult r = run_obj(k.chain.delayed, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), (std::vector<uint8_t>{k.sound}));
        const GameObj e = obj(E);
        EXPECT_EQ(e.handler(), k.chain.main);
        EXPECT_EQ(e.hp(), 0x00028000);
        EXPECT_EQ(e.colour(), 0x2A);
        EXPECT_EQ(e.frame(), GRID);
        EXPECT_EQ(e.anim_list(), k.chain.anim + 2);
        EXPECT_EQ(e.script(), k.script);
        EXPECT_EQ(e.script_timer(), k.chain.script == 0 || k.script == SCRIPT ? 0x77 : 0x30 + (k.chain.script & 0xF));
        EXPECT_EQ(e.world_pixel_x(), k.x);
        EXPECT_EQ(e.world_pixel_y(), k.y);
        EXPECT_EQ(e.angle(), k.angle);
        EXPECT_EQ(e.param(), k.param);
        EXPECT_EQ(e.rel_x(), 16);
        EXPECT_EQ(e.rel_y(), 24);
        EXPECT_EQ(e.get<uint32_t>(88), 0u);
        EXPECT_EQ(e.coll_flags(), 2);
        const std::vector<uint32_t> buffers = live(three_full ? 4 : 3, 1, STATE_TRAIL_BUFFER);
        ASSERT_EQ(buffers.size(), 1u);
        EXPECT_TRUE(live(5, 1, STATE_TRAIL_BUFFER).empty());
        EXPECT_EQ(e.get<uint32_t>(98), buffers[0]);
        EXPECT_EQ(obj(buffers[0]).param(), k.chain.afterimages);
        EXPECT_EQ(obj(buffers[0]).parent(), E);
        // The enemy, its buffer, the pool's free bits and the sound's own
        // bytes: nothing else.
        EXPECT_TRUE(writes_only(r, {{E, E + OBJ_SIZE - 1},
                                    {buffers[0], buffers[0] + OBJ_SIZE - 1},
                                    {OBJ_FREE_BITS, OBJ_FREE_BITS + 4 * OBJ_GROUPS - 1},
                                    {RAM_SND_CHANNELS, RAM_SND_CHANNELS + 127},
                                    {RAM_SND_MSG, RAM_SND_MSG + 3}}));
    }
    // An animation type the service leaves to the game declines the start, its sound with it.
    for (const Chain& k : {CHAIN_1, CHAIN_2, CHAIN_RING}) {
        SCOPED_TRACE(hex(k.delayed));
        reset_pool();
        hm.poke_rom16(k.anim, 13);
        place(GameObj{}.handler(k.delayed).parent(PARENT).timer(1).param(0xF9FE1040).world_x(fixed(60)).world_y(fixed(70)));
        const RowResult declined = run_obj(k.delayed, E);
        EXPECT_TRUE(declined_clean(declined));
        EXPECT_TRUE(declined.sound_msgs.empty());
        hm.poke_rom16(k.anim, 0);
    }
    // Until the wait is over the start only counts down.
    reset_pool();
    place(GameObj{}.handler(CHAIN_1.delayed).parent(PARENT).timer(5));
    const RowResult r = run_obj(CHAIN_1.delayed, E);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{E + 6, E + 7}}));
    EXPECT_EQ(obj(E).timer(), 4);
}

// 0x17F038 starts natively only off bounds one on both axes; the parameter's
// offsets place it relative to nothing new (its anchor stays).
TEST_F(Trails, TheSixthChainStartsNativelyOnlyOffBothAxes) {
    struct Case {
        int16_t x, y;
        bool declines;
    } cases[] = {{-5, 250, false}, {10, 250, true}, {-5, 100, true}, {320, 241, true}, {321, 241, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        reset_pool();
        place(GameObj{}.handler(CHAIN_6.delayed).parent(PARENT).timer(1).param(0x04FE1020).world_x(fixed(k.x)).world_y(
            fixed(k.y)));
        const RowResult r = run_obj(CHAIN_6.delayed, E);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM}));
        EXPECT_EQ(obj(E).handler(), STATE_GRADED_TRAIL);
        EXPECT_EQ(obj(E).param(), 0x04081020u);
        EXPECT_EQ(obj(E).angle() >> 8, 0x20);
        EXPECT_EQ(obj(E).script(), CHAIN_6.script);
    }
}

// No room for a buffer: four starts leave it to the game, the others free the enemy.
TEST_F(Trails, AStartWithoutRoomForItsBufferDeclinesOrFreesTheEnemy) {
    struct Case {
        uint32_t state;
        bool declines;
        uint32_t param;
    } cases[] = {{CHAIN_1.delayed, true, 0},         {CHAIN_2.delayed, true, 0},
                 {CHAIN_3.delayed, true, 0},         {CHAIN_6.delayed, true, 0},
                 {CHAIN_RING.delayed, false, 0x80FE0000}, {SPLIT.launch, false, 0x00FE0000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(hex(k.state));
        reset_pool();
        fill_group(3);
        fill_group(4);
        place(GameObj{}.handler(k.state).parent(PARENT).timer(1).param(k.param).world_x(fixed(-50)).world_y(fixed(300)));
        const RowResult r = run_obj(k.state, E);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(e_free());
        EXPECT_EQ(played(r).size(), k.state == SPLIT.launch ? 0u : 1u);
    }
}

// The split's enemy starts in its launch frame, polar from its parent, on
// screen only (bounds included).
TEST_F(Trails, TheSplitsEnemyStartsAtOnce) {
    struct Case {
        int8_t dx;
        bool kept;
    } cases[] = {{-100, true}, {-101, false}, {10, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.dx));
        launching(SPLIT.launch, uint32_t(uint8_t(k.dx)) << 24 | 0x00000020);
        const RowResult r = run_obj(SPLIT.launch, E);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_EQ(e_free(), !k.kept);
        if (!k.kept) {
            EXPECT_TRUE(live(3, 2, STATE_TRAIL_BUFFER).empty());
            continue;
        }
        const GameObj e = obj(E);
        EXPECT_EQ(e.handler(), STATE_GRADED_TRAIL);
        EXPECT_EQ(e.angle(), 0x2000);
        EXPECT_EQ(e.script(), SPLIT.script);
        EXPECT_EQ(e.hp(), 0x00028000);
        EXPECT_EQ(e.coll_flags(), 2);
        EXPECT_EQ(e.rel_x(), 16);
        ASSERT_EQ(live(3, 2, STATE_TRAIL_BUFFER).size(), 1u);
        EXPECT_EQ(obj(live(3, 2, STATE_TRAIL_BUFFER)[0]).param(), 7u);
    }
    // An animation type the inline start has no form of.
    launching(SPLIT.launch, 0);
    hm.poke_rom16(SPLIT.anim, 13);
    EXPECT_TRUE(declined_clean(run_obj(SPLIT.launch, E)));
}

// The ring sends eight members at the angles 224 down to 0 and waits two frames.
TEST_F(Trails, TheRingSendsEightMembersAtEighthsOfATurn) {
    struct Case {
        uint32_t target;
        int8_t dx;
        bool sends;
        bool nine_full = false;  // the members' groups are 9 and 10
    } cases[] = {{PLAYER_RECS[0], 10, true},   {PLAYER_RECS[0], 10, true, true},       {0, 10, false},
                 {0x80000000u | PLAYER_RECS[0], 10, false}, {PLAYER_RECS[1], -100, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.target) << " " << int(k.dx));
        launching(0x17ED40, uint32_t(uint8_t(k.dx)) << 24);
        if (k.nine_full) fill_group(9);
        hm.put32(RAM_TARGET_PLAYER, k.target);
        ASSERT_TRUE(run_obj(0x17ED40, E).done());
        EXPECT_EQ(e_free(), !k.sends);
        EXPECT_TRUE(group_empty(11));
        std::vector<uint32_t> angles;
        for (const uint32_t m : live(k.nine_full ? 10 : 9, 1, RING_MEMBER)) angles.push_back(obj(m).param());
        if (!k.sends) {
            EXPECT_TRUE(angles.empty());
            continue;
        }
        EXPECT_EQ(angles, (std::vector<uint32_t>{224, 192, 160, 128, 96, 64, 32, 0}));
        EXPECT_EQ(obj(E).target(), k.target);
        EXPECT_EQ(obj(E).timer(), 2);
        EXPECT_EQ(obj(E).handler(), SE_TRAIL_LAUNCH_STATE_RING_DONE);
    }
}

// A ring member shows a flash and waits; with no room for the flash it starts
// at once, the parameter's y offset (not its radius) set to 8. Placed on the
// bottom of bounds one it leaves at once.
TEST_F(Trails, ARingMemberFlashesOrStartsAtOnce) {
    struct Case {
        bool target, room;
        int16_t y;  // the parent's; the member is placed 16 below it
    } cases[] = {{true, true, 50}, {true, false, 50}, {false, true, 50}, {true, true, 223}, {true, true, 224}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.target << k.room << " " << k.y);
        reset_pool();
        put_obj(hm, 2, 0, GameObj{}.handler(0x17EDA4).world_x(fixed(100)).world_y(fixed(k.y)).target(k.target ? PLAYER_RECS[1] : 0));
        place(GameObj{}.handler(RING_MEMBER).parent(PARENT).param(0x00001040));
        if (!k.room) fill_group(11);
        // Group 11 is the pool's last: the word after its free bits is not searched.
        hm.put32(OBJ_RUN_BITS, 0xFFFFFFFF);
        hm.put8(RAM_SND_ALT, 1);
        const RowResult r = run_obj(RING_MEMBER, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(hm.ram32(OBJ_RUN_BITS), 0xFFFFFFFFu);
        if (!k.target || k.y + 16 >= 240) {
            EXPECT_TRUE(e_free());
            EXPECT_TRUE(live(11, 1, STATE_START_FLASH).empty());
            EXPECT_TRUE(r.sound_msgs.empty());
            continue;
        }
        const GameObj e = obj(E);
        EXPECT_EQ(e.target(), PLAYER_RECS[1]);
        EXPECT_EQ(e.script(), CHAIN_RING.script);
        EXPECT_EQ(e.script_timer(), 0x30 + (CHAIN_RING.script & 0xF));
        EXPECT_EQ(e.timer(), 1);
        if (k.room) {
            EXPECT_EQ(e.handler(), CHAIN_RING.delayed);
            ASSERT_EQ(live(11, 1, STATE_START_FLASH).size(), 1u);
            EXPECT_EQ(obj(live(11, 1, STATE_START_FLASH)[0]).param(), 0u);
            EXPECT_TRUE(r.sound_msgs.empty());
            EXPECT_EQ(e.world_pixel_y(), k.y + 16);
            continue;
        }
        EXPECT_EQ(e.handler(), STATE_GRADED_TRAIL);
        EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_BEAM + SOUND_ALT_SHIFT}));
        EXPECT_EQ(e.param(), 0x00081040u);
        // Offsets (0, 8) plus radius 16 down.
        EXPECT_EQ(e.world_pixel_y(), k.y + 8 + 16);
        EXPECT_EQ(e.hp(), 0x00028000);
        const std::vector<uint32_t> buffers = live(3, 2, STATE_TRAIL_BUFFER);
        ASSERT_EQ(buffers.size(), 1u);
        EXPECT_EQ(e.get<uint32_t>(98), buffers[0]);
        EXPECT_EQ(obj(buffers[0]).param(), CHAIN_RING.afterimages);
        EXPECT_EQ(obj(buffers[0]).parent(), E);
    }
}

}  // namespace
