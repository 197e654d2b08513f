// Launch chains of the script-driven enemies and the aimed shots, through
// their rows: placement, target and screen test, the start effect and wait,
// the delayed start's record, animation, script, extras and sound, and the
// rank-picked shot descriptors.
#include <set>
#include <vector>

#include "game/bosses/scripted/obj_17D136.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/boss_blocks.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "native/tq_game_ram.h"
#include "tests/game/bosses/script_enemy_fixture.h"

namespace {

using namespace script_enemy_fx;


struct Chain {
    uint32_t launch, delayed;
    uint32_t record, anim, script;
    uint32_t effect;  // 0: none
    uint8_t sound, alt_sound;  // 0: none
    uint32_t main;
};
constexpr Chain C_17D136{0x17D136, 0x17D186, 0x17D1E0, 0x17D1F6, 0x17D2B8, STATE_START_FLASH, 42, 42, STATE_SCRIPT_ENEMY};
constexpr Chain C_17D4F4{0x17D4F4, 0, 0x17DD50, 0x17DD66, 0x17D64A, 0, 16, 99, STATE_APPROACH};
constexpr Chain C_17D66E{0x17D66E, 0x17D6C8, 0x17D856, 0x17D86C, 0x17D8CE, SE_LAUNCH_TURNED_FLASH, 17, 17, STATE_TURRET};
constexpr Chain C_17D912{0x17D912, 0, 0x17DAB4, 0x17DACA, 0x17DB2C, SE_LAUNCH_RIDING_FLASH, 17, 100, STATE_LISTED};
constexpr Chain C_181AEC{0x181AEC, 0, 0x17DAB4, 0x17DACA, 0x181BA8, 0, 17, 100, STATE_LISTED};
constexpr Chain C_17DB68{0x17DB68, 0x17DBB8, 0x17DD50, 0x17DD66, 0x17DD9E, STATE_START_FLASH, 0, 0, STATE_FIRE_ONCE};
constexpr Chain C_17DDD0{0x17DDD0, 0x17DE20, 0x17DE80, 0x17DE96, 0x17DEAA, STATE_START_FLASH, 42, 42, STATE_SCRIPT_ENEMY};
constexpr Chain C_17E000{0x17E000, 0x17E05A, 0x17E112, 0x17E128, 0x17E160, STATE_START_FLASH, 17, 100, STATE_STEERED};
constexpr Chain C_1802A4{0x1802A4, 0x1802F4, 0x180444, 0x18045A, 0x180462, STATE_START_FLASH, 42, 125, STATE_STEERED};
constexpr Chain C_18048A{0x18048A, 0x1804DA, 0x180534, 0x18054A, 0x18060C, STATE_START_FLASH, 42, 125, STATE_SCRIPT_ENEMY};
constexpr Chain ALL[] = {C_17D136, C_17D4F4, C_17D66E, C_17D912, C_181AEC, C_17DB68,
                         C_17DDD0, C_17E000, C_1802A4, C_18048A};

// Descriptors {effect, record, list, script}, each with its own.
constexpr uint32_t DESC[3] = {0x184214, 0x184224, 0x184234};
constexpr uint32_t DESC_EFFECT[3] = {STATE_START_FLASH, SE_LAUNCH_TURNED_FLASH, SE_LAUNCH_RIDING_FLASH};
constexpr uint32_t desc_record(uint32_t i) { return 0x1D3000 + 0x40 * i; }
constexpr uint32_t desc_list(uint32_t i) { return 0x1D3400 + 0x40 * i; }
constexpr uint32_t desc_script(uint32_t i) { return 0x1D3800 + 0x40 * i; }

// A start record: hit points `tenths`, colour `colour`.
void put_record(HandMachine& hm, uint32_t at, uint16_t tenths, uint8_t colour) {
    const uint16_t words[] = {uint16_t(0x0100 | colour), 0, tenths, 3, uint16_t(-6), 6, uint16_t(-9), 9, 500};
    for (uint32_t i = 0; i < 9; i++) hm.poke_rom16(at + 2 * i, words[i]);
}

class Launches : public ScriptEnemyTest {
protected:
    Launches() {
        for (const Chain& k : ALL) {
            put_record(hm, k.record, 25, uint8_t(k.record & 0x3F));
            hm.poke_rom16(k.anim, 0);
            put_anim_list(hm, k.anim + 2, {{100, GRID}});
            ListScript(hm, k.script).op(SCRIPT_OP_SET_SPEED, uint16_t(0x40 + (k.script & 0x1F)), 0x20);
        }
        for (uint32_t i = 0; i < 3; i++) {
            hm.poke_rom32(DESC[i], DESC_EFFECT[i]);
            hm.poke_rom32(DESC[i] + 4, desc_record(i));
            hm.poke_rom32(DESC[i] + 8, desc_list(i));
            hm.poke_rom32(DESC[i] + 12, desc_script(i));
            put_record(hm, desc_record(i), uint16_t(10 * (i + 1)), uint8_t(0x30 + i));
            hm.poke_rom16(desc_list(i), 0);
            put_anim_list(hm, desc_list(i) + 2, {{50, i ? F2 : F1}});
            ListScript(hm, desc_script(i)).op(SCRIPT_OP_SET_SPEED, uint16_t(0x60 + i), 0x20);
        }
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)).target(0x00ABCDEF));
        hm.put32(PARENT + 88, 0xFF123456);
        hm.put32(RAM_TARGET_PLAYER, PLAYER_RECS[0]);
    }
    void launching(uint32_t state, uint32_t param, uint16_t timer = 0) {
        reset_pool();
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)));
        hm.put32(PARENT + 88, 0xFF123456);
        put_obj(hm, 5, 0, GameObj{}.handler(state).parent(PARENT).param(param).timer(timer).angle(0x1234));
    }
    // What a completed start leaves for chain k.
    void expect_started(const Chain& k, const RowResult& r, bool alt) {
        const GameObj e = obj(E);
        EXPECT_EQ(e.handler(), k.main);
        EXPECT_EQ(e.hp(), 0x00028000);
        EXPECT_EQ(e.colour(), uint8_t(k.record & 0x3F));
        EXPECT_EQ(e.frame(), GRID);
        EXPECT_EQ(e.anim_list(), k.anim + 2);
        EXPECT_EQ(e.anim_type(), 0);
        EXPECT_EQ(e.script(), k.script);
        EXPECT_EQ(e.script_timer(), 0x40 + (k.script & 0x1F));
        EXPECT_EQ(e.loop_count(), 0);
        if (k.sound == 0) {
            EXPECT_TRUE(r.sound_msgs.empty());
        } else {
            EXPECT_EQ(played(r), (std::vector<uint8_t>{alt ? k.alt_sound : k.sound}));
        }
    }
};

// First states with a wait: the effect as a child in group 11, one frame's
// wait, the delayed start next; nothing sounds yet. Offsets (4, -6), radius
// 16 at angle 64 (down) where the chain places by polar.
TEST_F(Launches, FirstStatesPlaceTestAndShowTheirEffect) {
    struct Case {
        Chain chain;
        int8_t dx;
        bool polar, kept;
    } cases[] = {
        {C_17D136, 4, true, true},    {C_17D136, -100, true, false},  // on the bound: strict
        {C_17D66E, 4, true, true},    {C_17D66E, -100, true, false},
        {C_17DB68, -100, false, true}, {C_17DB68, -101, false, false},  // bounds included
        {C_17DDD0, -100, true, true},  {C_17DDD0, -101, true, false},
        {C_17E000, 4, true, true},     {C_17E000, -100, true, true},    {C_17E000, -101, true, false},
        {C_1802A4, -116, true, true},  {C_1802A4, -117, true, false},  // the fixed window from -16
        {C_18048A, 127, true, true},   {C_18048A, -116, true, true},    {C_18048A, -117, true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.chain.launch) << " " << int(k.dx));
        launching(k.chain.launch, uint32_t(uint8_t(k.dx)) << 24 | 0x00FA1040);
        hm.put8(RAM_SND_ALT, 1);
        const RowResult r = run_obj(k.chain.launch, E);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty());
        EXPECT_EQ(e_free(), !k.kept);
        const std::vector<uint32_t> fx = live(11, 1, k.chain.effect);
        ASSERT_EQ(fx.size(), k.kept ? 1u : 0u);
        if (!k.kept) continue;
        EXPECT_EQ(obj(fx[0]).parent(), E);
        EXPECT_EQ(obj(fx[0]).param(), 0u);
        const GameObj e = obj(E);
        EXPECT_EQ(e.handler(), k.chain.delayed);
        EXPECT_EQ(e.timer(), 1);
        EXPECT_EQ(e.world_pixel_x(), 100 + k.dx);
        EXPECT_EQ(e.world_pixel_y(), k.polar ? 50 - 6 + 16 : 50 - 6);
    }
}

// Launches that aim take the target player first and go without one.
TEST_F(Launches, TargetLaunchesGoWithoutATarget) {
    for (const Chain& k : {C_17D4F4, C_17D66E, C_17D912, C_181AEC, C_17E000}) {
        for (const uint32_t target : {0u, PLAYER_RECS[1]}) {
            SCOPED_TRACE(testing::Message() << hex(k.launch) << " " << hex(target));
            launching(k.launch, 0x0A000000);
            hm.put32(RAM_TARGET_PLAYER, target);
            const RowResult r = run_obj(k.launch, E);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(e_free(), target == 0);
            if (target == 0) {
                EXPECT_TRUE(r.sound_msgs.empty());
                EXPECT_TRUE(live(11, 1, k.effect).empty());
                continue;
            }
            EXPECT_EQ(obj(E).target(), target);
        }
    }
}

// The delayed starts, once the wait is over, and each one's extras.
TEST_F(Launches, DelayedStartsLoadTheirChainsStartValues) {
    for (const Chain& k : {C_17D136, C_17D66E, C_17DB68, C_17DDD0, C_17E000, C_1802A4, C_18048A}) {
        for (const bool alt : {false, true}) {
            SCOPED_TRACE(testing::Message() << hex(k.delayed) << " " << alt);
            launching(k.delayed, 0x01020304, 1);
            hm.put8(RAM_SND_ALT, alt ? 1 : 0);
            hm.put32(RAM_RNG_SEED, 0x1234ABCD);
            const RowResult r = run_obj(k.delayed, E);
            ASSERT_TRUE(r.done());
            expect_started(k, r, alt);
            const GameObj e = obj(E);
            EXPECT_EQ(e.coll_flags(), k.delayed == C_17DDD0.delayed ? 2 : 8);
            EXPECT_EQ(uint16_t(e.param() >> 16), k.delayed == C_17D66E.delayed ? 0x1234 : 0x0102);
            if (k.delayed == C_17DB68.delayed) {
                EXPECT_EQ(e.speed(), GameObj{}.speed());  // the type word beside it is a word
                EXPECT_EQ(e.get<uint8_t>(92), 0x34);  // the seed's first word, low byte
                EXPECT_GE(e.get<int16_t>(100), 80);
                EXPECT_LE(e.get<int16_t>(100), 280);
                EXPECT_EQ(e.anim_timer(), 100);
            }
        }
    }
    // Until the wait is over only the count moves.
    launching(C_17D136.delayed, 0, 2);
    const RowResult r = run_obj(C_17D136.delayed, E);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(writes_only(r, {{E + 6, E + 7}}));
}

// 0x17DC1E enemies fire between 80 and 280 frames after their start.
TEST_F(Launches, TheOneShotEnemysCountdownSpansTwoHundredFrames) {
    std::set<int16_t> counts;
    for (uint32_t seed = 1; seed < 40; seed++) {
        launching(C_17DB68.delayed, 0, 1);
        hm.put32(SB_RNG2_SEED, seed * 0x9E3779B9u);
        ASSERT_TRUE(run_obj(C_17DB68.delayed, E).done());
        const int16_t n = obj(E).get<int16_t>(100);
        EXPECT_GE(n, 80);
        EXPECT_LE(n, 280);
        counts.insert(n);
    }
    EXPECT_GT(counts.size(), 10u);
    // The span's ends: a draw of 0 fires at 80, one of 200 at 280.
    for (const uint16_t draw : {0, 1, 200}) {
        SCOPED_TRACE(draw);
        launching(C_17DB68.delayed, 0, 1);
        hm.put32(SB_RNG2_SEED, ranged_seed(200, draw, false));
        ASSERT_TRUE(run_obj(C_17DB68.delayed, E).done());
        EXPECT_EQ(obj(E).get<int16_t>(100), 80 + draw);
    }
}

// The chains without a wait start in the launch frame.
TEST_F(Launches, ChainsWithoutAWaitStartInTheLaunchFrame) {
    struct Case {
        Chain chain;
        int8_t dx;
        bool kept;
    } cases[] = {
        {C_17D4F4, 4, true},   {C_17D4F4, -100, false},  // strict bounds one
        {C_17D912, -100, true}, {C_17D912, -101, false},  // bounds included
        {C_181AEC, -116, true}, {C_181AEC, -117, false},  // the fixed window; sounds regardless
    };
    for (const Case& k : cases) {
        for (const bool alt : {false, true}) {
            SCOPED_TRACE(testing::Message() << hex(k.chain.launch) << " " << int(k.dx) << " " << alt);
            launching(k.chain.launch, uint32_t(uint8_t(k.dx)) << 24 | 0x00FA1040, 0x55);
            hm.put8(RAM_SND_ALT, alt ? 1 : 0);
            const RowResult r = run_obj(k.chain.launch, E);
            ASSERT_TRUE(r.done());
            EXPECT_EQ(e_free(), !k.kept);
            if (!k.kept) {
                EXPECT_EQ(played(r).size(), k.chain.launch == C_181AEC.launch ? 1u : 0u);
                continue;
            }
            expect_started(k.chain, r, alt);
            const GameObj e = obj(E);
            if (k.chain.launch == C_17D4F4.launch) {
                EXPECT_EQ(e.get<uint32_t>(88), 0x00123456u);
                EXPECT_EQ(e.timer(), 0x55);
            } else {
                EXPECT_EQ(e.param(), k.chain.launch == C_17D912.launch ? 0x17D9CEu : 0x181B76u);
                EXPECT_EQ(e.timer(), k.chain.launch == C_17D912.launch ? 0 : 0x55);
            }
            // Only the riding flash's chain shows an effect; the others leave group 11 alone.
            const std::vector<uint32_t> fx = live(11, 1, SE_LAUNCH_RIDING_FLASH);
            ASSERT_EQ(fx.size(), k.chain.launch == C_17D912.launch ? 1u : 0u);
            if (fx.empty()) {
                EXPECT_TRUE(group_empty(11));
            } else {
                EXPECT_EQ(obj(fx[0]).param(), 0u);
            }
        }
    }
}

// With no room for its flash the turret starts in the launch frame, its sound remapped.
TEST_F(Launches, TheTurretStartsAtOnceWhenItsFlashFindsNoRoom) {
    launching(C_17D66E.launch, 0x00001040);
    fill_group(11);
    // Group 11 is the pool's last: the word after its free bits must not be searched.
    hm.put32(OBJ_RUN_BITS, 0xFFFFFFFF);
    hm.put8(RAM_SND_ALT, 1);
    const RowResult r = run_obj(C_17D66E.launch, E);
    ASSERT_TRUE(r.done());
    EXPECT_EQ(hm.ram32(OBJ_RUN_BITS), 0xFFFFFFFFu);
    EXPECT_EQ(played(r), (std::vector<uint8_t>{SOUND_LAUNCH + SOUND_ALT_SHIFT}));
    EXPECT_EQ(obj(E).handler(), STATE_TURRET);
    EXPECT_EQ(obj(E).hp(), 0x00028000);
    EXPECT_EQ(uint16_t(obj(E).param() >> 16), 0x4000);
}

// An animation type the start cannot handle is the game's, with nothing sent.
TEST_F(Launches, AStartWhoseAnimationDeclinesLeavesNoTrace) {
    for (const Chain& k : {C_17D136, C_17E000, C_17D912, C_181AEC}) {
        SCOPED_TRACE(hex(k.launch));
        hm.poke_rom16(k.anim, 13);
        const uint32_t state = k.delayed ? k.delayed : k.launch;
        launching(state, 0x00001040, 1);
        const RowResult r = run_obj(state, E);
        EXPECT_TRUE(declined_clean(r));
        EXPECT_TRUE(r.sound_msgs.empty());
        hm.poke_rom16(k.anim, 0);
    }
}

// The rank picks the descriptor: bit 7 the third, else bit 6 the second, else the first.
TEST_F(Launches, AimedShotsTakeTheirDescriptor) {
    struct Case {
        uint32_t state;
        uint16_t rank;
        uint32_t desc;
    } cases[] = {
        {0x18415A, 0x00C0, 2}, {0x18415A, 0x0040, 1}, {0x18415A, 0x0000, 0}, {0x18415A, 0x0100, 0},
        {0x18415A, 0x0080, 2}, {0x18415A, 0x003F, 0}, {0x18417A, 0x00C0, 1}, {0x184170, 0x00C0, 0},
        {0x184184, 0x0000, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << hex(k.state) << " " << k.rank);
        launching(k.state, 0x04FA1040, 9);
        hm.put16(RAM_RANK_WORD, k.rank);
        const RowResult r = run_obj(k.state, E);
        ASSERT_TRUE(r.done());
        EXPECT_TRUE(r.sound_msgs.empty());
        const GameObj e = obj(E);
        EXPECT_EQ(e.handler(), STATE_SCRIPT_ENEMY);
        EXPECT_EQ(e.timer(), 0);
        EXPECT_EQ(e.parent(), PARENT);
        EXPECT_EQ(e.hp(), int32_t(k.desc + 1) << 16);
        EXPECT_EQ(e.colour(), 0x30 + k.desc);
        EXPECT_EQ(e.frame(), k.desc ? F2 : F1);
        EXPECT_EQ(e.script(), desc_script(k.desc));
        EXPECT_EQ(e.script_timer(), 0x60 + k.desc);
        EXPECT_EQ(e.world_pixel_y(), 50 - 6 + 16);
        const std::vector<uint32_t> fx = live(11, 1, DESC_EFFECT[k.desc]);
        ASSERT_EQ(fx.size(), 1u);
        EXPECT_EQ(obj(fx[0]).parent(), E);
    }
    // With group 11, the pool's last, full the shot starts without its
    // effect, and the word after the group's free bits is left alone.
    launching(0x18415A, 0x04FA1040, 9);
    fill_group(11);
    hm.put32(OBJ_RUN_BITS, 0xFFFFFFFF);
    ASSERT_TRUE(run_obj(0x18415A, E).done());
    EXPECT_EQ(obj(E).handler(), STATE_SCRIPT_ENEMY);
    EXPECT_EQ(hm.ram32(OBJ_RUN_BITS), 0xFFFFFFFFu);
    // Bounds one included; the inline animation of 0x184184 declines on other types.
    for (const int8_t dx : {-100, -101}) {
        launching(0x184170, uint32_t(uint8_t(dx)) << 24);
        ASSERT_TRUE(run_obj(0x184170, E).done());
        EXPECT_EQ(e_free(), dx == -101);
    }
    hm.poke_rom16(desc_list(2), 13);
    launching(0x184184, 0x00001040);
    EXPECT_TRUE(declined_clean(run_obj(0x184184, E)));
}

}  // namespace
