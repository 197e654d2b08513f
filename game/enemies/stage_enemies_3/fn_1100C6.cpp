// A segment of the tilemap enemy's arms: it follows the element before it by
// replaying the arm's recorded heading, the last one draws the whole arm,
// and when the arm dies the segments fall apart.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_1100C6.h"
#include "game/enemies/stage_enemies_3/tilemap_enemy.h"
#include "game/objects/fn_0CEEF0.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SEG_REC_DX = 4, SEG_REC_DY = 6, SEG_REC_FRAMES = 8;
constexpr uint32_t FAN_STEP_X = MOVE_STEP_X + 4 * 58, FAN_STEP_Y = MOVE_STEP_Y + 4 * 58;

// Segment: +6 attached, +34 kind, +12 its trail descriptor; while it falls
// +80/+84 are its velocity instead of its links.
constexpr uint32_t ATTACHED = OBJ_TIMER;  // byte +6
constexpr uint32_t KIND = 34, VEL_X = 80, VEL_Y = 84;
constexpr uint8_t KIND_ARM = 0, KIND_EXTRA_SPRITE = 2, KIND_LAST = 9;
constexpr uint32_t MAX_SPEED = 50;
constexpr int16_t TAIL_FIRST_HEADING = 180;
constexpr int16_t EXTRA_DX = 16, EXTRA_DY = 24;
constexpr int16_t FLOOR_Y = 232, LEFT_EDGE = -64;
constexpr uint32_t GRAVITY = 14000;

uint32_t table_at(int16_t degrees) { return uint32_t(4 * int32_t(degrees)); }

// One element of the arm's picture; a kind-2 segment carries a second
// sprite, drawn first from the extra frame set at its trail position.
int draw_element(native_ctx_t* c, native_regs_t* r, uint32_t e) {
    if (rd8(c, e + KIND) == KIND_EXTRA_SPRITE) {
        const uint32_t frame = rd32(c, e + OBJ_FRAME);
        const uint8_t flip = rd8(c, e + OBJ_FLIP);
        r->a[1] = Obj_0CFA7C(c, e, TILEMAP_SEGMENT_EXTRA_FRAMES, rd16(c, e + MOVE_HEADING)) + 6;
        wr32(c, e + OBJ_X, rd32(c, e + OBJ_POS_X));
        wr32(c, e + OBJ_Y, rd32(c, e + OBJ_POS_Y));
        add_word(c, e + OBJ_X, -EXTRA_DX);
        add_word(c, e + OBJ_Y, -EXTRA_DY);
        if (Obj_DrawSprite_Regs(c, r, e) < 0) return -1;
        wr32(c, e + OBJ_FRAME, frame);
        wr8(c, e + OBJ_FLIP, flip);
    }
    return Obj_DrawSprite_Regs(c, r, e);
}

// The last segment draws the arm in depth order: from its own end toward
// the arm when the arm heads left, else from the arm out.
int draw_arm(native_ctx_t* c, native_regs_t* r, uint32_t last, uint32_t arm) {
    uint32_t n = 0;
    if (s16at(c, arm + MOVE_HEADING) >= TAIL_FIRST_HEADING) {
        for (uint32_t e = last;; e = rd32(c, e + CHAIN_BACK)) {
            if (n++ == ARM_CHAIN_CAP) return -1;
            if (draw_element(c, r, e) < 0) return -1;
            if (rd8(c, e + KIND) == KIND_ARM) return 0;
        }
    }
    for (uint32_t e = arm; int32_t(e) >= 0; e = rd32(c, e + CHAIN_NEXT)) {
        if (n++ == ARM_CHAIN_CAP) return -1;
        if (draw_element(c, r, e) < 0) return -1;
    }
    return 0;
}

int follow(native_ctx_t* c, native_regs_t* r, uint32_t seg, uint32_t arm) {
    wr8(c, seg + OBJ_COLOUR, rd8(c, arm + OBJ_COLOUR));
    const uint32_t ahead = rd32(c, seg + CHAIN_BACK);
    wr32(c, seg + OBJ_POS_X, rd32(c, ahead + OBJ_POS_X));
    wr32(c, seg + OBJ_POS_Y, rd32(c, ahead + OBJ_POS_Y));
    const uint32_t trail = rd32(c, seg + OBJ_PARAM);
    const uint16_t at = rd16(c, trail + TRAIL_CLEARED);
    const int16_t heading = s16at(c, rd32(c, trail + TRAIL_BUFFER) + at);
    wr16(c, seg + MOVE_HEADING, uint16_t(heading));
    wr16(c, trail + TRAIL_CLEARED, uint16_t((at + 2) & (TRAIL_BUFFER_BYTES - 1)));
    const uint32_t rec = rd32(c, ROM_SEGMENT_RECORDS + 4u * rd8(c, seg + KIND));
    r->a[1] = Obj_0CFA7C(c, seg, rd32(c, rec + SEG_REC_FRAMES), uint16_t(heading)) + 6;
    const uint32_t speed = rd32(c, rec);
    if (speed > MAX_SPEED) return -1;
    wr32(c, seg + OBJ_POS_X, rd32(c, seg + OBJ_POS_X) - speed * rd32(c, MOVE_DIR_X1 + table_at(heading)));
    wr32(c, seg + OBJ_POS_Y, rd32(c, seg + OBJ_POS_Y) - speed * rd32(c, MOVE_DIR_Y1 + table_at(heading)));
    wr32(c, seg + OBJ_X, rd32(c, seg + OBJ_POS_X) - (uint32_t(rd16(c, rec + SEG_REC_DX)) << 16));
    wr32(c, seg + OBJ_Y, rd32(c, seg + OBJ_POS_Y) - (uint32_t(rd16(c, rec + SEG_REC_DY)) << 16));
    if (rd8(c, seg + KIND) == KIND_LAST) return draw_arm(c, r, seg, arm);
    Coll_AddEnemyHazard_Regs(c, r, seg);
    return 0;
}

}  // namespace

int Fn_1100C6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t seg = r->a[0], arm = rd32(c, seg + OBJ_PARENT);
    if (rd8(c, seg + ATTACHED) != 0) {
        if (rd8(c, arm + ARM_STATE) != 0) return follow(c, r, seg, arm);
        const uint32_t rnd = Enemy_Next4Way_Regs(c, r);
        const uint32_t d = 4 * (Enemy_Next4Way_Regs(c, r) & 63);
        const uint32_t speed = (rnd & 7) + 28;
        wr32(c, seg + VEL_X, speed * rd32(c, FAN_STEP_X + d));
        wr32(c, seg + VEL_Y, speed * rd32(c, FAN_STEP_Y + d));
        wr8(c, seg + OBJ_COLOUR, 0);
        wr8(c, seg + ATTACHED, 0);
    }
    add_long(c, seg + OBJ_X, rd32(c, seg + VEL_X));
    add_long(c, seg + OBJ_Y, rd32(c, seg + VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (s16at(c, seg + OBJ_X) < LEFT_EDGE || s16at(c, seg + OBJ_Y) > FLOOR_Y) {
        Obj_StartDying(c, seg);
        return 0;
    }
    add_long(c, seg + VEL_Y, GRAVITY);
    return Obj_DrawSprite_Regs(c, r, seg);
}

TQ_WRAP_FN(1100C6)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1100C6)};

}  // namespace

const tq_native_group_t tq_rows_fn_1100C6 = {"fn_1100C6", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
