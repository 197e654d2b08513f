#pragma once
// What the tests of the segmented boss share: its addresses, the
// controller with its parent links, and frames and animations in ROM.
#include <cstdint>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_19C304.h"
#include "game/bosses/scripted/segment_boss.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "tests/game/bosses/boss_fixture.h"  // the machine words every boss test shares
#include "game/core/ram.h"
#include "tests/game/bosses/script_boss_fixture.h"

namespace tq_test::seg_boss {

inline constexpr uint32_t CTL_OBJ = obj_addr(2, 0);   // the controller, the objects' parent
inline constexpr uint32_t SHOT = obj_addr(7, 0);      // a player shot of player 2
inline constexpr uint32_t START = 0x19C304;


inline constexpr uint16_t bit(uint32_t n) { return uint16_t(0x8000 >> n); }

// A one-tile frame at `at` (tile word `tile`) and a 2 x 3 grid frame.
inline constexpr uint32_t TILE_FRAME = 0x1D0000, GRID_FRAME = 0x1D0100;

class SegmentBossTest : public ScriptBossTest {
protected:
    SegmentBossTest() {
        pool_all_free(hm);
        put_tile_frame(hm, TILE_FRAME, 0x0123, 0x0305);
        put_grid_frame(hm, GRID_FRAME, 2, 3, 0x0200);
        put_player(hm, 0, PlayerRec{}.score(1000).pixel_x(40).pixel_y(100));
        put_player(hm, 1, PlayerRec{}.score(2000));
        put_obj(hm, 7, 0, GameObj{}.parent(PLAYER_RECS[1]));
        hm.put32(COLL_TARGET_END, COLL_TARGETS.start);
        hm.put32(COLL_HAZARD_END, COLL_HAZARDS.start);
    }

    // The controller at anchor (x, y) with fractions, in group 2.
    void controller(int16_t x, int16_t y) {
        put_obj(hm, 2, 0, GameObj{}.handler(SEG_CORE_SELF).world_x(fixed(x, 0x4000)).world_y(fixed(y, 0x8000)));
    }

    RowResult frame(uint32_t row, uint32_t o) {
        native_regs_t regs = entry_regs();
        regs.a[0] = o;
        return call_row(row, StackCall{}, regs);
    }
    native_regs_t after(uint32_t o) const {
        native_regs_t regs = entry_regs();
        regs.a[0] = o;
        return returned_regs(StackCall{}, regs);
    }
    uint32_t score(uint32_t player) const { return hm.ram32(PLAYER_RECS[player] + 72); }
    // What a move at `speed` along `angle` adds: n x cos, n x sin.
    static uint32_t move_x(int16_t speed, uint8_t angle) {
        return uint32_t((int16_t(speed + 32) >> 6) * sin_entry(uint8_t(angle) + 64u));
    }
    static uint32_t move_y(int16_t speed, uint8_t angle) {
        return uint32_t((int16_t(speed + 32) >> 6) * sin_entry(angle));
    }
};

}  // namespace tq_test::seg_boss
