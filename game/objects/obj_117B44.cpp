// Score pop-up 0x117B44 (with its second half 0x117B54) and 0x117BDE; power-up
// item 0x117C28 and 0x117D06.
#include "game/objects/obj_117B44.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

namespace {

enum : uint32_t {
    POPUP_VALUE = 12,  // u32 the points shown
    POPUP_LIFE = 68,   // u16 frames left
    POPUP_GRID = 70,   // the pop-up's own grid frame record: header, then two cells
    POPUP_CELL1 = 74,
    POPUP_CELL2 = OBJ_ITEM,
};
enum : uint32_t {
    ITEM_ANIM = 8,      // u32: the parent at spawn, then the animation list
    ITEM_KIND = 15,     // u8: the low byte of the spawn parameter
    ITEM_ANGLE = 33,    // u8: the low byte of the heading word +32
    ITEM_TURN = 34,     // s8 angle step per frame
};

constexpr uint32_t POPUP_GRID_HEADER = 0x00010002;  // one cell down, two across
constexpr uint32_t POPUP_RANK_STEP = 1126;
constexpr uint32_t POPUP_VALUE_MAX = 65535999;      // beyond it the quotient by 1000 overflows a word
constexpr uint32_t POPUP_SMALL_MAX = 6553599;
constexpr uint16_t POPUP_FRAMES = 60;
constexpr uint32_t POPUP_RISE = 0x10000;

constexpr uint8_t ITEM_LAST_KIND = 7;
constexpr int16_t ITEM_BOX_NEAR = 5, ITEM_BOX_FAR = 26, ITEM7_SHIFT = 8;
constexpr uint16_t ITEM_SPEED = 5;
constexpr int8_t ITEM_TURN_STEP = 2;
constexpr int16_t ITEM_TURN_DOWN_Y = 119;  // below it the item circles the other way
constexpr uint32_t ITEM_DRIFT = 0x6000;
constexpr int16_t ITEM_LOST_X = -100;
constexpr uint16_t ITEM_LOST_RANK_STEP = 180;

}  // namespace

int Obj_117B44_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_X, rd16(c, parent + OBJ_X));
    wr16(c, obj + OBJ_Y, rd16(c, parent + OBJ_Y));
    return Obj_117B54_Tick(c, obj);
}

int Obj_117B54_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + POPUP_RANK_STEP);
    wr32(c, obj + OBJ_FRAME, obj + POPUP_GRID);
    wr32(c, obj + POPUP_GRID, POPUP_GRID_HEADER);

    const uint32_t v = rd32(c, obj + POPUP_VALUE);
    if (v > POPUP_VALUE_MAX) {
        Obj_Free(c, obj);
        return 0;
    }
    // The game divides by 1000 in a word and compares the quotient signed, so
    // values from 32,768,000 on fall through to the low word of the value.
    const uint16_t q = uint16_t(v / 1000), r = uint16_t(v % 1000);
    int16_t index;
    uint32_t second;
    if (s16(q) > 9) {
        index = s16(q);
        second = rd32(c, ROM_POPUP_HUNDREDS + 4u * (r / 100)) + 4;
    } else if (v > POPUP_SMALL_MAX) {
        index = s16(v);
        second = index >= 10 ? ROM_POPUP_TWO_ZEROS : ROM_POPUP_ONE_ZERO;
    } else if (v / 100 > 9) {
        index = int16_t(v / 100);
        second = ROM_POPUP_TWO_ZEROS;
    } else {
        index = int16_t(v / 10);
        second = ROM_POPUP_ONE_ZERO;
    }
    wr32(c, obj + POPUP_CELL1, rd32(c, ROM_POPUP_FIRST_CELLS + uint32_t(4 * int32_t(index))));
    wr32(c, obj + POPUP_CELL2, rd32(c, second));
    wr16(c, obj + POPUP_LIFE, POPUP_FRAMES);
    Obj_SetState(c, obj, OBJ_STATE_SCORE_POPUP_TICK);
    return 0;
}

int Obj_117BDE_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - POPUP_RISE);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (!Timer_Expired(c, obj + POPUP_LIFE)) {
        Obj_SetState(c, obj, OBJ_STATE_SCORE_POPUP_TICK);
        return 0;
    }
    Obj_Free(c, obj);
    return 0;
}

int Obj_117C28_Tick(native_ctx_t* c, uint32_t obj) {
    // Centred on the parent's sprite: 8 pixels a cell, less half the item's 32.
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint32_t f = rd32(c, parent + OBJ_FRAME);
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, parent + OBJ_Y) + 8 * rd16(c, f) - 16));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, parent + OBJ_X) + 8 * rd16(c, f + 2) - 16));

    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | 0x20);  // bomb power passes it by
    wr32(c, obj + OBJ_ATTACK, 0);
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(ITEM_BOX_NEAR));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(ITEM_BOX_FAR));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(ITEM_BOX_NEAR));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(ITEM_BOX_FAR));

    const uint8_t kind = rd8(c, obj + ITEM_KIND);
    if ((kind & 0xF8) || kind == 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if (kind == ITEM_LAST_KIND) {
        wr32(c, obj + ITEM_ANIM, ROM_ITEM7_ANIM);
        add_word(c, obj + OBJ_X, ITEM7_SHIFT);
        add_word(c, obj + OBJ_Y, ITEM7_SHIFT);
        for (const uint32_t box : {uint32_t(OBJ_BOX_LEFT), uint32_t(OBJ_BOX_RIGHT), uint32_t(OBJ_BOX_TOP),
                                   uint32_t(OBJ_BOX_BOTTOM)})
            add_word(c, obj + box, uint16_t(-ITEM7_SHIFT));
    } else {
        wr8(c, obj + OBJ_COLOUR, rd8(c, ROM_POWERUP_COLOURS + kind));
        wr32(c, obj + ITEM_ANIM, ROM_ITEM_ANIM);
    }

    wr16(c, obj + OBJ_SPEED, ITEM_SPEED);
    wr16(c, obj + OBJ_ANGLE, 0);
    const bool low = s16at(c, obj + OBJ_Y) > ITEM_TURN_DOWN_Y;
    wr8(c, obj + ITEM_TURN, uint8_t(low ? -ITEM_TURN_STEP : ITEM_TURN_STEP));
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    Obj_SetState(c, obj, OBJ_STATE_ITEM_TICK);
    return 0;
}

int Obj_117D06_Tick(native_ctx_t* c, uint32_t obj) {
    // Touched by a ship: what the item gives is the game routine's business.
    if (rd8(c, obj + OBJ_HIT_BY)) return -1;

    Coll_AddHazard(c, obj);
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - ITEM_DRIFT);
    const uint8_t angle = uint8_t(rd8(c, obj + ITEM_ANGLE) + rd8(c, obj + ITEM_TURN));
    wr8(c, obj + ITEM_ANGLE, angle);
    if (angle == 0) add_word(c, obj + OBJ_SPEED, 1);  // each full turn widens the circle
    if (Obj_Animate(c, obj, rd32(c, obj + ITEM_ANIM)) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;

    if (s16at(c, obj + OBJ_X) < ITEM_LOST_X) {
        add_word(c, RAM_RANK_DEATHS, ITEM_LOST_RANK_STEP);
        Obj_Free(c, obj);
        return 0;
    }
    Obj_SetState(c, obj, OBJ_STATE_ITEM_TICK);
    return 0;
}

TQ_WRAP_OBJ(117B44, Obj_117B44_Tick)
TQ_WRAP_OBJ(117BDE, Obj_117BDE_Tick)
TQ_WRAP_OBJ(117C28, Obj_117C28_Tick)
TQ_WRAP_OBJ(117D06, Obj_117D06_Tick)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(117B44),
    TQ_ROW_OBJ(117BDE),
    TQ_ROW_OBJ(117C28),
    TQ_ROW_OBJ(117D06),
};
}  // namespace

const tq_native_group_t tq_rows_obj_117B44 = {"obj_117B44", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
