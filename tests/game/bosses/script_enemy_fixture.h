#pragma once
// What the tests of the script-driven enemies, their launches and their
// start effects share: asymmetric screen bounds, frames of known sizes,
// animation lists that end, list scripts that hold a position or sound, the
// players, and a pool with one parent.
#include <cstdint>
#include <vector>

#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/sounds.h"
#include "tests/game/bosses/boss_fixture.h"  // the machine words every boss test shares
#include "tests/game/bosses/script_boss_fixture.h"
#include "tests/support/game_views.h"

namespace script_enemy_fx {

using namespace tq_test;

inline constexpr uint32_t OP_UNKNOWN = 0x17FFF0;

// Frames: a one-tile frame, a grid 3 cells down and 2 across, and one 1 down and 4 across.
inline constexpr uint32_t F1 = 0x1C0000, F2 = 0x1C0008, GRID = 0x1C0100, WIDE = 0x1C0200;
// A list that holds (one long step), one that ends after two frames, and a type this code has no form of.
inline constexpr uint32_t LIST_HOLD = 0x1D0000, LIST_SHORT = 0x1D0100, LIST_ODD = 0x1D0200;

// Slots used by the tests.
inline constexpr uint32_t PARENT = obj_addr(2, 0);
inline constexpr uint32_t E = obj_addr(5, 0);
inline constexpr uint32_t SHOT = obj_addr(7, 0);
inline constexpr uint32_t SCRIPT = 0x1C8000;

class ScriptEnemyTest : public ScriptBossTest {
protected:
    ScriptEnemyTest() {
        // Bounds: {x low, x high, y low, y high} of the three sets, each its own.
        const int16_t words[12] = {0, 320, -10, 240, -32, 352, -40, 272, 16, 300, 8, 200};
        for (uint32_t i = 0; i < 12; i++) hm.poke_rom16(0x1849F8 + 2 * i, uint16_t(words[i]));
        put_tile_frame(hm, F1, 0x301);
        put_tile_frame(hm, F2, 0x302);
        put_grid_frame(hm, GRID, 3, 2, 0x310);
        put_grid_frame(hm, WIDE, 1, 4, 0x320);
        hm.poke_rom16(LIST_HOLD, 0);
        put_anim_list(hm, LIST_HOLD + 2, {{100, F1}});
        hm.poke_rom16(LIST_SHORT, 0);
        put_anim_list(hm, LIST_SHORT + 2, {{1, F2}, {-1, 0}});
        hm.poke_rom16(LIST_ODD, 13);
        put_sound_commands(hm, {SOUND_SHIP_JOIN, SOUND_LAUNCH, SOUND_WRECK, SOUND_CHARGE_HUM, SOUND_BEAM,
                                SOUND_DESTROYED, SOUND_SHIP_JOIN + SOUND_ALT_SHIFT,
                                SOUND_LAUNCH + SOUND_ALT_SHIFT, SOUND_WRECK + SOUND_ALT_SHIFT,
                                SOUND_CHARGE_HUM + SOUND_ALT_SHIFT, SOUND_BEAM + SOUND_ALT_SHIFT,
                                SOUND_DESTROYED + SOUND_ALT_SHIFT});
        reset_pool();
    }

    void reset_pool() {
        pool_all_free(hm);
        put_player(hm, 0, PlayerRec{}.score(1000));
        put_player(hm, 1, PlayerRec{}.score(2000));
        // The parent lives on (+35 bit 2 clear).
        put_obj(hm, 2, 0, GameObj{}.handler(0x123456).world_x(fixed(100)).world_y(fixed(50)).aux(0));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        hm.put32(RAM_SPRITE_PTR, SPRITE_FIRST);
        hm.put32(COLL_HAZARD_END, COLL_HAZARD_LIST);
        hm.put32(COLL_TARGET_END, COLL_TARGET_LIST);
        hm.put16(RAM_VORTEX_RADIUS, 0x7FFF);
    }

    // An enemy in slot E at the anchor (x, y), with a frame, an animation
    // that holds and 3.0 hit points; the script is the caller's.
    static GameObj enemy(uint32_t state, int16_t x, int16_t y) {
        GameObj o = GameObj{}.handler(state).parent(PARENT).hp(fixed(3)).frame(F1).world_x(fixed(x)).world_y(fixed(y));
        o.anim_list(LIST_HOLD + 2).anim_timer(50).anim_type(0).colour(0x21).script(SCRIPT).script_timer(0xFFFF);
        o.put<uint8_t>(34, 0x21);
        return o;
    }
    void place(const GameObj& o) { put_obj(hm, 5, 0, o); }

    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
    uint32_t hazards() const { return (hm.ram32(COLL_HAZARD_END) - COLL_HAZARD_LIST) / 4; }
    uint32_t targets() const { return (hm.ram32(COLL_TARGET_END) - COLL_TARGET_LIST) / 4; }
    bool e_free() const { return obj_is_free(hm, 5, 0); }
};

}  // namespace script_enemy_fx
