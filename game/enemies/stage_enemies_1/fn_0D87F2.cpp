// The terrain driller: bores straight along its heading, clearing the
// terrain cells and the playfield tile it passes through, and once its
// timer has run out turns a quarter at the next grid point, left or right
// by its item bits. Its states run in register form and leave the registers
// the game's own steps leave.
#include <array>

#include "game/core/collision.h"
#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/enemies/stage_enemies_1/depth_driller_blocks.h"
#include "game/enemies/stage_enemies_1/drop_turret_pod.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0D87F2.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DRILL_END = 0x0D89F2;
constexpr uint32_t LIST_MOVE_VERTICAL = 0x0D8A0C, LIST_MOVE_HORIZONTAL = 0x0D8A1A;
constexpr uint32_t LIST_TURN_VERTICAL = 0x0D8A28, LIST_TURN_HORIZONTAL = 0x0D8A6C;
constexpr uint32_t ROM_CARVE_ROWS = 0x0D8AB0;      // u16 count, then a u16 mask a row
constexpr uint16_t TERRAIN_ROW_CAP = 64;           // the bitmap's height
constexpr uint32_t TERRAIN_ROW_CELLS = 640;
constexpr uint8_t HEADING_VERTICAL = 0x40;
constexpr uint8_t ITEM_TURNS_RIGHT = 0x08;

enum : uint32_t {
    D_TURN_TIMER = OBJ_TIMER,  // s16 frames before it may turn; 0x7FFF once it has
    D_HEADING = 33,    // u8 0, 64, 128 or 192; the word +32 holds it
};

bool vertical(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + D_HEADING) & HEADING_VERTICAL; }

// Destroyed or cleared: the end path, D0 = the debris, A1 = the killer when destroyed.
bool ended(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    if (Stat_Destroyed(c, obj)) r->a[1] = Obj_0CBDDE(c, obj);
    return Stat_EndIfDead(c, obj, DRILL_END, &r->d[0]);
}

// The playfield-1 tile the driller's nose is on.
void clear_tile(native_ctx_t* c, uint32_t obj) {
    const uint16_t x = uint16_t(rd16(c, obj + OBJ_X) + rd16(c, RAM_PF1_SCROLL_X));
    const uint16_t y = uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, RAM_PF1_SCROLL_Y));
    const uint32_t row = (uint16_t(y + 16) >> 4) & 31, column = ((x >> 4) + 1) & 31;
    wr32(c, HW_PF1 + 4 * (row * 32 + column), 0);
}

// Within three pixels past a line of the 16-pixel playfield grid on both axes.
bool at_grid_point(native_ctx_t* c, uint32_t obj) {
    const uint16_t x = uint16_t(rd16(c, obj + OBJ_X) + rd16(c, RAM_PF1_SCROLL_X) - 7);
    const uint16_t y = uint16_t(rd16(c, obj + OBJ_Y) + rd16(c, RAM_PF1_SCROLL_Y) - 7);
    return (x & 15) < 3 && (y & 15) < 3;
}

}  // namespace

int Terrain_EditRows(native_ctx_t* c, int16_t px, int16_t py, uint32_t rows, TerrainEdit how) {
    const uint16_t n = rd16(c, rows);
    if (n > TERRAIN_ROW_CAP) return -1;
    const uint16_t tx = uint16_t(uint16_t(px) + rd16(c, COLL_TERRAIN_SCROLL));
    const uint16_t ty = uint16_t(uint16_t(py) + rd16(c, COLL_TERRAIN_SCROLL + 2));
    uint32_t h = ((tx >> 3) & 0x3FF) + ((ty >> 3) & 0x3F) * TERRAIN_ROW_CELLS;
    for (uint32_t i = 0; i < n; i++, h += TERRAIN_ROW_CELLS) {
        // Cell h is the top bit of the mask; the 16 cells span three bytes.
        const uint32_t at = COLL_TERRAIN_BITS + h / 8, shift = 8 - (h & 7);
        const uint32_t mask = uint32_t(rd16(c, rows + 2 + 2 * i)) << shift;
        uint32_t cells = uint32_t(rd8(c, at)) << 16 | uint32_t(rd8(c, at + 1)) << 8 | rd8(c, at + 2);
        if (how == TerrainEdit::carve)
            cells &= mask | ~(0xFFFFu << shift);
        else
            cells |= mask;
        wr8(c, at, uint8_t(cells >> 16));
        wr8(c, at + 1, uint8_t(cells >> 8));
        if (how == TerrainEdit::fill || (h & 7) != 0) wr8(c, at + 2, uint8_t(cells));
    }
    return 0;
}

int Fn_0D87F2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (ended(c, r, obj)) return 0;
    if (Obj_Animate(c, obj, vertical(c, obj) ? LIST_MOVE_VERTICAL : LIST_MOVE_HORIZONTAL) < 0) return -1;
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    Obj_SubScrollVel(c, obj);
    if (Terrain_EditRows(c, s16at(c, obj + OBJ_X), s16at(c, obj + OBJ_Y), ROM_CARVE_ROWS, TerrainEdit::carve) < 0)
        return -1;
    clear_tile(c, obj);
    Obj_0D0DC2(c, obj);
    Obj_HitFlash(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;

    if (uint16_t(rd16(c, obj + OBJ_X) + 47) > 382 || uint16_t(rd16(c, obj + OBJ_Y) + 47) > 294) {
        Obj_Free(c, obj);
        return 0;
    }
    const int16_t t = s16(rd16(c, obj + D_TURN_TIMER) - 1u);
    wr16(c, obj + D_TURN_TIMER, uint16_t(t));
    if (t > 0 || !at_grid_point(c, obj)) {
        Obj_SetState(c, obj, DRILL_STATE_MOVE);
        return 0;
    }
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    if (rd8(c, obj + OBJ_ITEM) & ITEM_TURNS_RIGHT)
        wr8(c, obj + OBJ_FLIP, uint8_t(rd8(c, obj + OBJ_FLIP) ^ (vertical(c, obj) ? 1 : 2)));
    Obj_SetState(c, obj, DRILL_STATE_TURN);
    return 0;
}

int Fn_0D8922(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (ended(c, r, obj)) return 0;
    const uint32_t list = vertical(c, obj) ? LIST_TURN_VERTICAL : LIST_TURN_HORIZONTAL;
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    const uint32_t cursor = list + ext_l(rd16(c, obj + OBJ_ANIM_LIST));
    wr16(c, obj + D_TURN_TIMER, rd16(c, cursor));
    Obj_SubScrollVel(c, obj);
    Obj_0D0DC2(c, obj);
    Obj_HitFlash(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (s16at(c, obj + D_TURN_TIMER) > 0) {
        Obj_SetState(c, obj, DRILL_STATE_TURN);
        return 0;
    }
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    const bool right = rd8(c, obj + OBJ_ITEM) & ITEM_TURNS_RIGHT;
    const uint8_t heading = uint8_t(rd8(c, obj + D_HEADING) + (right ? 192 : 64));
    wr8(c, obj + D_HEADING, heading);
    wr16(c, obj + D_TURN_TIMER, 0x7FFF);  // it turns only once
    const uint32_t quarter = heading >> 6;
    wr8(c, obj + OBJ_FLIP, uint8_t(rd8(c, ROM_QUADRANT_FLIP + quarter) ^ 2));
    r->d[0] = quarter;
    r->a[1] = ROM_QUADRANT_FLIP;
    Obj_SetState(c, obj, DRILL_STATE_MOVE);
    return 0;
}

// Frees the record in A0, as the charge's end state does.
int Fn_0D89F2(native_ctx_t* c, native_regs_t* r) { return Fn_0D609A(c, r); }

TQ_WRAP_FN(0D87F2)
TQ_WRAP_FN(0D8922)
TQ_WRAP_FN(0D89F2)

namespace {
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0D87F2), TQ_ROW_FN(0D8922), TQ_ROW_FN(0D89F2)};
}  // namespace

const tq_native_group_t tq_rows_fn_0D87F2 = {"fn_0D87F2", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
