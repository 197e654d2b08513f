// The shared state of the list-script enemies and their deaths, through its row.
#include <vector>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace {

using namespace tq_test;

constexpr uint32_t SCRIPT = 0x1C8000, LIST = 0x1C1000;

constexpr uint32_t E = obj_addr(5, 0);
constexpr uint32_t SHOT = obj_addr(7, 0);

class ListEnemy : public ScriptBossTest {
protected:
    ListEnemy() {
        // The play area: x strictly within 0..320, y within -10..240.
        const int16_t bounds[4] = {0, 320, -10, 240};
        for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1849F8 + 2 * i, uint16_t(bounds[i]));
        for (uint32_t i = 0; i < 6; i++) put_tile_frame(hm, 0x1C0000 + 8 * i, uint16_t(0x400 + i));
        hm.poke_rom16(LIST, 0);
        put_anim_list(hm, LIST + 2, {{5, 0x1C0000}, {5, 0x1C0008}});
        // The two explosions: a frame held for two ticks, then the end.
        for (const uint32_t l : {ROM_ANIM_LIST_A, ROM_ANIM_LIST_B}) {
            hm.poke_rom16(l, 0);
            put_anim_list(hm, l + 2, {{2, 0x1C0010}, {-1, 0}});
        }
        put_sound_commands(hm, {SOUND_BEAM, SOUND_DESTROYED, SOUND_BEAM + SOUND_ALT_SHIFT, SOUND_DESTROYED + SOUND_ALT_SHIFT});
    }
    // An enemy flying its script toward (x, y), 3.0 hit points, worth 700.
    void enemy(int16_t x, int16_t y, uint32_t death = 0x17C704) {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        ListScript(hm, SCRIPT).op(SCRIPT_OP_SET_POS, ListScript::FOREVER, uint16_t(x), uint16_t(y));
        GameObj o = GameObj{}.handler(STATE_SCRIPT_ENEMY).hp(fixed(3)).script(SCRIPT).script_timer(ListScript::FOREVER);
        o.frame(0x1C0000).anim_list(LIST + 2).anim_timer(3).anim_type(0).colour(0x21).angle(0xF0C0).hit_by(0);
        o.put<uint16_t>(98, 700);
        o.put<uint32_t>(102, death);
        put_obj(hm, 5, 0, o);
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
};

// A position on a bound is outside: the enemy leaves without a trace.
TEST_F(ListEnemy, FliesItsScriptInsideThePlayAreaAndLeavesOnItsBounds) {
    struct Case {
        int16_t x, y;
        bool inside;
    } cases[] = {{1, 100, true},   {0, 100, false},  {319, 100, true}, {320, 100, false},
                 {100, -9, true},  {100, -10, false}, {100, 239, true}, {100, 240, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        enemy(k.x, k.y);
        const RowResult r = run_obj(STATE_SCRIPT_ENEMY, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj_is_free(hm, 5, 0), !k.inside);
        if (!k.inside) {
            EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST);
            EXPECT_TRUE(drawn_sprites(hm).empty());
            continue;
        }
        EXPECT_EQ(obj(E).handler(), STATE_SCRIPT_ENEMY);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST + 4);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST), E);
        const std::vector<SpriteDrawn> d = drawn_sprites(hm);
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].x & 0xFFF, (k.x - 8) & 0xFFF);  // the sprite list keeps 12 bits
        EXPECT_EQ(d[0].y & 0xFFF, (k.y - 8) & 0xFFF);
        EXPECT_EQ(obj(E).anim_timer(), 2);
    }
}

// While the vortex is up an alive enemy whose sprite is on screen (x -10..284)
// is the game's, its script's sound not yet sent; one further out flies on
// natively; a dying one still dies natively.
TEST_F(ListEnemy, TheVortexLeavesEnemiesOnScreenToTheGame) {
    const int16_t wide[4] = {-100, 400, -10, 240};
    for (uint32_t i = 0; i < 4; i++) hm.poke_rom16(0x1849F8 + 2 * i, uint16_t(wide[i]));
    struct Case {
        int16_t sprite_x;
        bool declines;
    } cases[] = {{-11, false}, {-10, true}, {100, true}, {284, true}, {285, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sprite_x);
        enemy(int16_t(k.sprite_x + 8), 100);  // the sprite is centred 8 to the left of the anchor
        ListScript(hm, SCRIPT)
            .op(SCRIPT_OP_SOUND, 0, 22, 0xFFFF)
            .op(SCRIPT_OP_SET_POS, ListScript::FOREVER, uint16_t(k.sprite_x + 8), 100);
        hm.put16(E + 72, 0);
        hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
        const RowResult r = run_obj(STATE_SCRIPT_ENEMY, E);
        if (k.declines) {
            EXPECT_TRUE(declined_clean(r));
            continue;
        }
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(E).handler(), STATE_SCRIPT_ENEMY);
        EXPECT_EQ(obj(E).pixel_x(), k.sprite_x);
        EXPECT_EQ(hm.ram32(COLL_HAZARD_LIST), E);
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_EXPLOSION});
    }

    enemy(100, 100);
    hm.put8(RAM_BOMB_STATE, BOMB_VORTEX);
    hm.put32(E + 36, 0);
    ASSERT_TRUE(run_obj(STATE_SCRIPT_ENEMY, E).done());
    EXPECT_EQ(obj(E).handler(), STATE_EXPLODING);
}

// A defeated boss kills the enemy; its explosion scores only a hit of this frame.
TEST_F(ListEnemy, ExplodesWithItsPointsToTheKillerWhenItsHitPointsAreGone) {
    struct Case {
        int32_t hp;
        uint8_t hit_by;
        bool boss_defeated, alt;
        uint32_t paid_player;  // 2: nobody
        uint8_t sound;
    } cases[] = {
        {0, 1, false, false, 1, 53},
        {fixed(-1), 2, false, true, 0, 136},
        {fixed(3, 0x8000), 0, true, false, 2, 53},
        {fixed(3), 1, true, false, 1, 53},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.hit_by) << (k.boss_defeated ? " defeated" : ""));
        enemy(100, 100);
        hm.put32(E + 36, uint32_t(k.hp));
        hm.put8(E + 53, k.hit_by);
        hm.put32(E + 54, k.hit_by == 1 ? SHOT : PLAYER_RECS[0]);
        hm.put8(RAM_SYS_FLAGS, k.boss_defeated ? 0x10 : 0);
        hm.put8(RAM_SND_ALT, k.alt ? 1 : 0);
        const bool list_b = (&k - cases) % 2 == 1;  // a draw of 1 picks the second explosion
        hm.put32(SB_RNG2_SEED, ranged_seed(1, list_b ? 1 : 0));
        const RowResult r = run_obj(STATE_SCRIPT_ENEMY, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(score(0), 1000u + (k.paid_player == 0 ? 700 : 0));
        EXPECT_EQ(score(1), 2000u + (k.paid_player == 1 ? 700 : 0));
        const GameObj o = obj(E);
        EXPECT_EQ(o.hp(), k.boss_defeated ? 0 : k.hp);
        EXPECT_EQ(o.handler(), STATE_EXPLODING);
        EXPECT_EQ(o.colour(), 0);
        EXPECT_EQ(o.anim_list(), (list_b ? ROM_ANIM_LIST_B : ROM_ANIM_LIST_A) + 2);
        EXPECT_EQ(o.frame(), 0x1C0010u);
        EXPECT_EQ(o.anim_timer(), 1);  // an odd count left is not an end
        EXPECT_EQ(drawn_sprites(hm).size(), 1u);
        EXPECT_EQ(played(r), std::vector<uint8_t>{k.sound});
        EXPECT_EQ(hm.ram32(COLL_HAZARD_END), COLL_HAZARD_LIST);
    }

    // The smallest hit point left keeps it flying, whatever flags beside the
    // boss's defeat are up.
    enemy(100, 100);
    hm.put32(E + 36, 1);
    hm.put8(RAM_SYS_FLAGS, 0xEF);
    ASSERT_TRUE(run_obj(STATE_SCRIPT_ENEMY, E).done());
    EXPECT_EQ(obj(E).handler(), STATE_SCRIPT_ENEMY);
    EXPECT_EQ(obj(E).hp(), 1);
}

TEST_F(ListEnemy, AnExplosionThatHasPlayedFreesTheEnemyAndAnUnknownDeathDeclines) {
    for (const uint32_t l : {ROM_ANIM_LIST_A, ROM_ANIM_LIST_B}) put_anim_list(hm, l + 2, {{0, 0x1C0010}, {-1, 0}});
    enemy(100, 100);
    hm.put32(E + 36, 0);
    const RowResult r = run_obj(STATE_SCRIPT_ENEMY, E);
    ASSERT_TRUE(r.done());
    EXPECT_TRUE(obj_is_free(hm, 5, 0));
    EXPECT_TRUE(drawn_sprites(hm).empty());
    EXPECT_EQ(played(r), std::vector<uint8_t>{SOUND_DESTROYED});

    for (const uint32_t death : {0x17C59Au, 0u, 0x17C705u}) {
        SCOPED_TRACE(hex(death));
        enemy(100, 100, death);
        hm.put32(E + 36, 0);
        EXPECT_TRUE(declined_clean(run_obj(STATE_SCRIPT_ENEMY, E)));
    }
    // A list script the engine leaves to the game declines the explosion too,
    // silently, and so does it or an animation type left to the game on an
    // alive enemy's frame.
    for (const int32_t hp : {0, fixed(3)}) {
        SCOPED_TRACE(hp);
        enemy(100, 100);
        ListScript(hm, SCRIPT).op(0x123456, 4);
        hm.put32(E + 36, uint32_t(hp));
        EXPECT_TRUE(declined_clean(run_obj(STATE_SCRIPT_ENEMY, E)));
    }
    enemy(100, 100);
    hm.put16(E + 64, 13);
    EXPECT_TRUE(declined_clean(run_obj(STATE_SCRIPT_ENEMY, E)));
}

// The fragments take groups 9 and 10: the second run fills group 9.
TEST_F(ListEnemy, ASplitThrowsThreeFragmentsFannedFromTheHeading) {
    for (const bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        enemy(100, 100, 0x17E0B4);
        if (alt) fill_group(9);
        hm.put32(E + 36, 0);
        hm.put8(RAM_SND_ALT, alt ? 1 : 0);
        const RowResult r = run_obj(STATE_SCRIPT_ENEMY, E);
        ASSERT_TRUE(r.done());
        EXPECT_EQ(obj(E).handler(), STATE_SPLIT_WAIT);
        EXPECT_EQ(obj(E).timer(), 1);
        EXPECT_TRUE(group_empty(11));
        const std::vector<uint32_t> f = live(alt ? 10 : 9, 1, STATE_SPLIT_LAUNCH);
        ASSERT_EQ(f.size(), 3u);
        EXPECT_EQ(obj(f[0]).param(), 0xF0u);
        EXPECT_EQ(obj(f[1]).param(), 0x10u);  // byte arithmetic
        EXPECT_EQ(obj(f[2]).param(), 0x30u);
        EXPECT_EQ(obj(f[0]).parent(), E);
        EXPECT_EQ(played(r), std::vector<uint8_t>{uint8_t(alt ? 125 : 42)});
    }
}

TEST(ScriptBossEnemyRows, TheStateIsAnObjectRowOfSubsystemTwelve) {
    EXPECT_TRUE(rts_group_in_program_table(tq_rows_obj_17BE1C, 12, false));
}

}  // namespace
