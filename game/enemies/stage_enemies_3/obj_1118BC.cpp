// Objects placed from the playfield scroll instead of moving: towers that
// stand in the world and are projected onto the screen with a perspective
// factor, showing a side face on whichever side of the centre they are (the
// firing kind shoots from it), their collapse with sparks, five explosions,
// 2000 points and two pieces of rubble; and effect sprites whose height
// follows playfield 3's depth: puffs in threes, a sprite tied to the
// layer, and a rising flicker.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_1118BC.h"
#include "game/enemies/stage_enemies_3/perspective_towers.h"
#include "game/objects/obj_0CD504.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {


// Fields of a tower and of its rubble.
enum : uint32_t {
    TOWER_WORLD_X = 92,   // s32 16.16 in playfield 1's scroll coordinates
    TOWER_FRONT = 96,     // u32 frame
    TOWER_SIDE = 100,     // u32 frame
    TOWER_KILLER = 88,    // u32 the object credited with the collapse
    TOWER_FALL = 104,     // s16 collapse frames
    TOWER_BLASTS = 106,   // s16 explosions so far
};

constexpr uint32_t PLAIN = 0x1118BC, FIRING = 0x111A7A, COLLAPSE = 0x111B56, TOWER_END = 0x111D18;
constexpr uint32_t TOWER_FREE = 0x111D8E, RUBBLE_A = 0x111D9C, RUBBLE_B = 0x111DA6, RUBBLE = 0x111DF0;
constexpr uint32_t PUFF_STARTS[] = {0x111432, 0x111492, 0x1114F6};
constexpr uint32_t FLICKER = 0x1117CC;
constexpr uint32_t RUBBLE_A_RECORD = 0x111DB0, RUBBLE_B_RECORD = 0x111DBC;
constexpr uint32_t LAYER_ANIM = 0x111776, FLICKER_LIST = 0x111804;

constexpr uint32_t SCREEN_CENTRE = 0x9F8000;  // 159.5 pixels right of the scroll origin
constexpr int16_t PERSPECTIVE_DIVISOR = 640;
constexpr int32_t PERSPECTIVE_SCALE = 1956;
constexpr uint32_t PROJECTED_CENTRE = 0x880000;  // screen x 136
constexpr int16_t BEHIND = 120, AHEAD = 440, RUBBLE_BEHIND = 112;
constexpr int32_t FACE_FROM = 0x180000, FACE_SPAN = 0xE7FFFF;
constexpr int32_t FACE_STEPS = 232;
constexpr int16_t RIGHT_FACE_FAR = 72, LEFT_FACE_DX = 48;
constexpr uint8_t FLASH = 0x40, FLASH_OTHER = 0x42;
constexpr uint8_t NEVER_HOMED = 0x08;  // +52: homing weapons pass it by

constexpr uint32_t FIRE_CHANCE = 0x8000;
constexpr int32_t FACE_FIRE_WIDTH = 24;
constexpr uint8_t FIRE_DY = 0x70, FIRE_TURN = 64, FIRE_LEFT_DX = 48;

constexpr uint32_t FALL_DROP = 0x740000;
constexpr int16_t BLASTS_FROM = 90, BLAST_X_MOST = 134, BLAST_DY = 64, BLASTS = 4;
constexpr uint32_t BLAST_ARG = 0xC00005;
constexpr int32_t SPARK_X_RANGE = 47, SPARK_Y_RANGE = 116, SPARK_BACK = 8;
constexpr uint32_t SPARK_KIND = 2;

constexpr uint32_t TOWER_POINTS = 2000;
constexpr int16_t RUBBLE_DX = 16, RUBBLE_DY = 116;

constexpr int16_t PUFF_TRIO_DX = 16, PUFF_TRIO_DY = -32;
constexpr uint32_t PUFF_GROUP = TASK_GROUP;

int16_t scroll_x(native_ctx_t* c) { return s16at(c, RAM_PF1_SCROLL_X); }

// Playfield 1 has scrolled 120 pixels past the tower's world x.
bool scrolled_past(native_ctx_t* c, uint32_t tower, int16_t by) {
    return scroll_x(c) >= int16_t(rd16(c, tower + TOWER_WORLD_X) + by);
}

// The tower's offset from the screen centre over 640, as the game's signed
// word division gives it: when the quotient does not fit a word the
// division leaves the dividend, so its low word is taken.
int16_t perspective(native_ctx_t* c, uint32_t tower) {
    const int32_t e = int32_t(rd32(c, tower + TOWER_WORLD_X) - SCREEN_CENTRE - rd32(c, RAM_PF1_SCROLL_X));
    const int32_t q = e / PERSPECTIVE_DIVISOR;
    return q == int16_t(q) ? int16_t(q) : int16_t(e);
}

// The side face, its width the horizontal zoom, when the tower stands more
// than 24 pixels off the centre: the right face narrows and slides in as it
// nears the right edge, the left face widens the same way. True when a face
// was drawn, with `side` 0 for the right face and 1 for the left.
int draw_side(native_ctx_t* c, uint32_t tower, int32_t g, int* side) {
    *side = -1;
    if (g > FACE_FROM) {
        const int32_t d = g - FACE_FROM;
        if (uint32_t(d) <= uint32_t(FACE_SPAN)) {
            const uint32_t v = uint32_t(d) / FACE_STEPS;
            wr8(c, tower + OBJ_ZOOM_X, uint8_t((0u - v) >> 8));
            add_word(c, tower + OBJ_X, int16_t(-int32_t((9 * v) >> 13)));
        } else {
            wr8(c, tower + OBJ_ZOOM_X, 0);
            add_word(c, tower + OBJ_X, int16_t(-RIGHT_FACE_FAR));
        }
        wr8(c, tower + OBJ_FLIP, 1);
        *side = 0;
    } else if (g < -FACE_FROM) {
        if (uint32_t(g + 0xFFFFFF) <= uint32_t(FACE_SPAN)) {
            const uint32_t v = uint32_t(-FACE_FROM - g) / FACE_STEPS;
            wr8(c, tower + OBJ_ZOOM_X, uint8_t((0u - v) >> 8));
        } else {
            wr8(c, tower + OBJ_ZOOM_X, 0);
        }
        add_word(c, tower + OBJ_X, LEFT_FACE_DX);
        wr8(c, tower + OBJ_FLIP, 0);
        *side = 1;
    } else {
        return 0;
    }
    wr32(c, tower + OBJ_FRAME, rd32(c, tower + TOWER_SIDE));
    return Obj_DrawSprite(c, tower);
}

// The front frame at the projected x, unzoomed and unflipped.
void face_front(native_ctx_t* c, uint32_t tower, uint32_t x) {
    wr32(c, tower + OBJ_FRAME, rd32(c, tower + TOWER_FRONT));
    wr32(c, tower + OBJ_X, x);
    wr8(c, tower + OBJ_ZOOM_X, 0);
    wr8(c, tower + OBJ_FLIP, 0);
}

// Fire from a face, about one frame in four (more at a high rank): the enemy
// shot and its companion leave the face's inner edge at a random angle
// toward the face's side.
void spawn_fx(native_ctx_t* c, uint32_t tower, int side) {
    const uint16_t rank = rd16(c, RAM_RANK_WORD);
    if (2u * Mp_Random(c) >= rank + FIRE_CHANCE) return;
    const int32_t g = ((255 - int32_t(rd8(c, tower + OBJ_ZOOM_X))) * FACE_FIRE_WIDTH) / 255;
    const uint8_t r = uint8_t(Mp_Random(c) & 127);
    const uint8_t dx = uint8_t(side ? g + FIRE_LEFT_DX : -g);
    const uint8_t angle = uint8_t(side ? r - FIRE_TURN : r + FIRE_TURN);
    const uint32_t arg = uint32_t(dx) << 24 | uint32_t(FIRE_DY) << 16 | uint32_t(angle) << 8 | (rank & 0xFF);
    Obj_Spawn(c, tower, SHOT_STATE_AT_PARENT_SCROLLED, SHOT_GROUP_FIRST, 2, arg);
    Obj_Spawn(c, tower, SPARK_STATE_START, SHOT_GROUP_FIRST, 2, arg);
}

// Debris thrown from somewhere on the tower's face.
void spawn_spark(native_ctx_t* c, uint32_t tower) {
    const int32_t ha = Mp_Random(c), hb = Mp_Random(c);
    const uint32_t dx = uint32_t(((ha * SPARK_X_RANGE) >> 16) - SPARK_BACK);
    const uint32_t dy = uint32_t(((hb * SPARK_Y_RANGE) >> 16) - SPARK_BACK);
    Obj_Spawn(c, tower, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, dx << 24 | (dy & 255) << 16 | SPARK_KIND);
}

int tower_tick(native_ctx_t* c, uint32_t tower, uint32_t self, bool fires) {
    if (scrolled_past(c, tower, BEHIND)) {
        Obj_Free(c, tower);
        return 0;
    }
    if (scroll_x(c) > int16_t(rd16(c, tower + TOWER_WORLD_X) - AHEAD)) {
        const int32_t g = perspective(c, tower) * PERSPECTIVE_SCALE;
        const uint32_t x = uint32_t(g) + PROJECTED_CENTRE;
        wr32(c, tower + OBJ_X, x);
        int side;
        if (draw_side(c, tower, g, &side) < 0) return -1;
        if (fires && side >= 0) spawn_fx(c, tower, side);
        if (fires && s16at(c, tower + OBJ_HP) <= 0) {
            wr32(c, tower + TOWER_KILLER, Obj_0CBDDE(c, tower));
            face_front(c, tower, x);
            if (Obj_DrawSprite(c, tower) < 0) return -1;
            wr32(c, tower + TOWER_FALL, 0);
            wr8(c, tower + OBJ_COLOUR, rd8(c, tower + OBJ_BASE_COLOUR));
            wr8(c, tower + OBJ_COLL_FLAGS, rd8(c, tower + OBJ_COLL_FLAGS) | NEVER_HOMED);
            Obj_SetState(c, tower, COLLAPSE);
            return 0;
        }
        face_front(c, tower, x);
        Obj_0D0DC2(c, tower);
        Obj_HitFlash(c, tower);
        if (Obj_DrawSprite(c, tower) < 0) return -1;
    }
    Obj_SetState(c, tower, self);
    return 0;
}

}  // namespace

// ---- towers --------------------------------------------------------------------------------

int Obj_1118BC_Tick(native_ctx_t* c, uint32_t tower) { return tower_tick(c, tower, PLAIN, false); }

int Obj_111A7A_Tick(native_ctx_t* c, uint32_t tower) { return tower_tick(c, tower, FIRING, true); }

int Fn_111EA8(native_ctx_t* c, native_regs_t* r) {
    spawn_fx(c, r->a[0], 1);
    return 0;
}

int Obj_111B56_Tick(native_ctx_t* c, uint32_t tower) {
    wr32(c, tower + OBJ_Y, 0);
    if (scrolled_past(c, tower, BEHIND)) {
        Obj_Free(c, tower);
        return 0;
    }
    // The ruin shakes sideways as it sinks.
    const int32_t g = perspective(c, tower) * PERSPECTIVE_SCALE;
    const uint32_t x = uint32_t(g + 4 * int32_t(int16_t(Mp_Random(c)))) + PROJECTED_CENTRE;
    wr32(c, tower + OBJ_X, x);
    int side;
    if (draw_side(c, tower, g, &side) < 0) return -1;
    face_front(c, tower, x);
    if (Obj_DrawSprite(c, tower) < 0) return -1;
    const int16_t fall = s16at(c, tower + TOWER_FALL);
    bool fall_sound = false, down_sound = false;
    if (fall & 1) {
        add_long(c, tower + OBJ_Y, FALL_DROP);
        spawn_spark(c, tower);
    } else {
        spawn_spark(c, tower);
        fall_sound = true;
    }
    wr16(c, tower + TOWER_FALL, uint16_t(fall + 1));
    uint32_t next = COLLAPSE;
    if (int16_t(fall + 1) >= BLASTS_FROM && s16at(c, tower + OBJ_X) <= BLAST_X_MOST) {
        const int16_t blasts = s16at(c, tower + TOWER_BLASTS);
        wr16(c, tower + OBJ_Y, uint16_t(blasts * BLAST_DY));
        Obj_Spawn(c, tower, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, BLAST_ARG);
        wr16(c, tower + TOWER_BLASTS, uint16_t(blasts + 1));
        if (int16_t(blasts + 1) > BLASTS) {
            down_sound = true;
            next = TOWER_END;
        }
    }
    if (fall_sound) Sound_PlayHooked(c, SOUND_DESTROYED);
    if (down_sound) Sound_PlayHooked(c, SOUND_EXPLOSION);
    Obj_SetState(c, tower, next);
    return 0;
}

int Obj_111D18_Tick(native_ctx_t* c, uint32_t tower) {
    add_long(c, rd32(c, tower + TOWER_KILLER) + coll_rec::SCORE, TOWER_POINTS);
    Obj_Spawn(c, tower, OBJ_STATE_SCORE_POPUP, ENEMY_GROUP_FIRST, GROUP_PAIR, TOWER_POINTS);
    add_word(c, tower + OBJ_X, RUBBLE_DX);
    add_word(c, tower + OBJ_Y, RUBBLE_DY);
    Obj_Spawn(c, tower, RUBBLE_A, ITEM_GROUP, 1, rd32(c, tower + TOWER_WORLD_X));
    Obj_Spawn(c, tower, RUBBLE_B, ITEM_GROUP, 1, rd32(c, tower + TOWER_WORLD_X));
    Obj_SetState(c, tower, TOWER_FREE);
    return 0;
}

int Obj_111D8E_Tick(native_ctx_t* c, uint32_t tower) {
    Obj_Free(c, tower);
    return 0;
}

// ---- rubble --------------------------------------------------------------------------------

namespace {

int start_rubble(native_ctx_t* c, uint32_t rubble, uint32_t record) {
    Obj_ResetFields(c, rubble);
    wr32(c, rubble + TOWER_WORLD_X, rd32(c, rubble + OBJ_PARAM));
    wr32(c, rubble + OBJ_FRAME, rd32(c, record));
    wr32(c, rubble + OBJ_Y, rd32(c, record + 4));
    wr8(c, rubble + OBJ_FLIP, rd8(c, record + 8));
    Obj_SetState(c, rubble, RUBBLE);
    return 0;
}

}  // namespace

int Obj_111D9C_Tick(native_ctx_t* c, uint32_t rubble) { return start_rubble(c, rubble, RUBBLE_A_RECORD); }
int Obj_111DA6_Tick(native_ctx_t* c, uint32_t rubble) { return start_rubble(c, rubble, RUBBLE_B_RECORD); }

int Obj_111DF0_Tick(native_ctx_t* c, uint32_t rubble) {
    if (scrolled_past(c, rubble, RUBBLE_BEHIND)) {
        Obj_Free(c, rubble);
        return 0;
    }
    // Unlike the tower, the rubble keeps the truncated quotient however large.
    const int32_t e = int32_t(rd32(c, rubble + TOWER_WORLD_X) - rd32(c, RAM_PF1_SCROLL_X) - SCREEN_CENTRE);
    const int16_t q = int16_t(e / PERSPECTIVE_DIVISOR);
    wr32(c, rubble + OBJ_X, uint32_t(q * PERSPECTIVE_SCALE) + PROJECTED_CENTRE);
    if (Obj_DrawSprite(c, rubble) < 0) return -1;
    Obj_SetState(c, rubble, RUBBLE);
    return 0;
}

// ---- puffs -----------------------------------------------------------------------------------

namespace {

struct Puff {
    uint32_t tick, list;
    int16_t dx;          // from the spawner at the start
    uint32_t vx, vy;     // subtracted each frame
};
constexpr Puff PUFFS[] = {
    {0x111450, 0x11155C, 0, 0x18000, 0x8000},
    {0x1114B4, 0x11158E, -8, 0x20000, 0x4000},
    {0x11151A, 0x1115C0, -16, 0x28000, 0},
};

void take_position(native_ctx_t* c, uint32_t obj, uint32_t from) {
    wr32(c, obj + OBJ_X, rd32(c, from + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, from + OBJ_Y));
}

int start_puff(native_ctx_t* c, uint32_t puff, const Puff& p) {
    Obj_ResetFields(c, puff);
    take_position(c, puff, rd32(c, puff + OBJ_PARAM));
    add_word(c, puff + OBJ_X, p.dx);
    Obj_SetState(c, puff, p.tick);
    return 0;
}

// The height at playfield 3's depth: nearer layers sit lower, by a steeper
// slope below the horizon band than above it.
int16_t depth_height(native_ctx_t* c) {
    const int32_t b = (127 - int32_t(rd16(c, RAM_PF3_POS_Y))) & 255;
    const int32_t slope = b > 115 ? int32_t(((uint32_t(64 * b - 7360) & 0x3FFFC0) / 40 * 7) >> 2)
                                  : -int32_t(((uint32_t(7424 - 64 * b) & 0x3FFFC0) / 40 * 7) >> 2);
    return int16_t(b - 48 + slope);
}

// Steps a one-shot list; false (and the object freed) at its end.
int step_or_free(native_ctx_t* c, uint32_t obj, uint32_t list, bool* ended) {
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    *ended = s16at(c, list + ext_l(rd16(c, obj + OBJ_ANIM_LIST))) <= 0;
    if (*ended) Obj_Free(c, obj);
    return 0;
}

int puff_tick(native_ctx_t* c, uint32_t puff, const Puff& p) {
    bool ended;
    if (step_or_free(c, puff, p.list, &ended) < 0) return -1;
    if (ended) return 0;
    add_long(c, puff + OBJ_X, 0u - p.vx);
    add_long(c, puff + OBJ_Y, 0u - p.vy);
    wr16(c, puff + OBJ_Y, uint16_t(depth_height(c)));
    if (Obj_DrawSprite(c, puff) < 0) return -1;
    Obj_SetState(c, puff, p.tick);
    return 0;
}

}  // namespace

int Obj_1113AC_Tick(native_ctx_t* c, uint32_t trio) {
    Obj_ResetFields(c, trio);
    take_position(c, trio, rd32(c, trio + OBJ_PARAM));
    add_word(c, trio + OBJ_Y, PUFF_TRIO_DY);
    add_word(c, trio + OBJ_X, PUFF_TRIO_DX);
    for (const uint32_t start : PUFF_STARTS) Obj_Spawn(c, trio, start, PUFF_GROUP, 1, trio);
    Obj_SetState(c, trio, TOWER_STATE_PUFF_TRIO_FREE);
    return 0;
}

int Obj_111424_Tick(native_ctx_t* c, uint32_t trio) {
    Obj_Free(c, trio);
    return 0;
}

int Obj_111432_Tick(native_ctx_t* c, uint32_t puff) { return start_puff(c, puff, PUFFS[0]); }
int Obj_111450_Tick(native_ctx_t* c, uint32_t puff) { return puff_tick(c, puff, PUFFS[0]); }
int Obj_111492_Tick(native_ctx_t* c, uint32_t puff) { return start_puff(c, puff, PUFFS[1]); }
int Obj_1114B4_Tick(native_ctx_t* c, uint32_t puff) { return puff_tick(c, puff, PUFFS[1]); }
int Obj_1114F6_Tick(native_ctx_t* c, uint32_t puff) { return start_puff(c, puff, PUFFS[2]); }
int Obj_11151A_Tick(native_ctx_t* c, uint32_t puff) { return puff_tick(c, puff, PUFFS[2]); }

// ---- the layer-depth sprite and the flicker ------------------------------------------------

int Obj_1116D4_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    Obj_SetState(c, obj, TOWER_STATE_LAYER_SPRITE);
    return 0;
}

int Obj_1116E2_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t b = (0x7FFFFFu - rd32(c, RAM_PF3_POS_Y)) & 0xFFFFFF;
    const uint32_t drop = b < 0x730001 ? 0u - 448u * (((0x740000u - b) >> 5) / 5) : 448u * ((b >> 5) / 5) - 0x1420000u;
    wr32(c, obj + OBJ_Y, b - 0x80000 + drop - 2 * rd32(c, RAM_SCROLL_VEL_Y));
    wr32(c, obj + OBJ_X, 0);
    if (Obj_Animate(c, obj, LAYER_ANIM) < 0) return -1;
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (s16at(c, RAM_PF1_POS_X) > 4608)
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, TOWER_STATE_LAYER_SPRITE);
    return 0;
}

int Obj_11178A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr16(c, obj + OBJ_X, uint16_t((Mp_Random(c) & 255) + 32));
    wr16(c, obj + OBJ_Y, uint16_t((Mp_Random(c) & 63) + 168));
    Obj_SetState(c, obj, FLICKER);
    return 0;
}

int Obj_1117CC_Tick(native_ctx_t* c, uint32_t obj) {
    bool ended;
    if (step_or_free(c, obj, FLICKER_LIST, &ended) < 0) return -1;
    if (ended) return 0;
    add_long(c, obj + OBJ_Y, 0u - 0xC000u);
    Obj_SubScrollVel(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, FLICKER);
    return 0;
}

// ---- rows --------------------------------------------------------------------------

TQ_WRAP_OBJ(1118BC, Obj_1118BC_Tick)
TQ_WRAP_OBJ(111A7A, Obj_111A7A_Tick)
TQ_WRAP_FN(111EA8)
TQ_WRAP_OBJ(111B56, Obj_111B56_Tick)
TQ_WRAP_OBJ(111D18, Obj_111D18_Tick)
TQ_WRAP_OBJ(111D8E, Obj_111D8E_Tick)
TQ_WRAP_OBJ(111D9C, Obj_111D9C_Tick)
TQ_WRAP_OBJ(111DA6, Obj_111DA6_Tick)
TQ_WRAP_OBJ(111DF0, Obj_111DF0_Tick)
TQ_WRAP_OBJ(1113AC, Obj_1113AC_Tick)
TQ_WRAP_OBJ(111424, Obj_111424_Tick)
TQ_WRAP_OBJ(111432, Obj_111432_Tick)
TQ_WRAP_OBJ(111450, Obj_111450_Tick)
TQ_WRAP_OBJ(111492, Obj_111492_Tick)
TQ_WRAP_OBJ(1114B4, Obj_1114B4_Tick)
TQ_WRAP_OBJ(1114F6, Obj_1114F6_Tick)
TQ_WRAP_OBJ(11151A, Obj_11151A_Tick)
TQ_WRAP_OBJ(1116D4, Obj_1116D4_Tick)
TQ_WRAP_OBJ(1116E2, Obj_1116E2_Tick)
TQ_WRAP_OBJ(11178A, Obj_11178A_Tick)
TQ_WRAP_OBJ(1117CC, Obj_1117CC_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1113AC), TQ_ROW_OBJ(111424), TQ_ROW_OBJ(111432), TQ_ROW_OBJ(111450), TQ_ROW_OBJ(111492),
    TQ_ROW_OBJ(1114B4), TQ_ROW_OBJ(1114F6), TQ_ROW_OBJ(11151A), TQ_ROW_OBJ(1116D4), TQ_ROW_OBJ(1116E2),
    TQ_ROW_OBJ(11178A), TQ_ROW_OBJ(1117CC), TQ_ROW_OBJ(1118BC), TQ_ROW_OBJ(111A7A), TQ_ROW_OBJ(111B56),
    TQ_ROW_OBJ(111D18), TQ_ROW_OBJ(111D8E), TQ_ROW_OBJ(111D9C), TQ_ROW_OBJ(111DA6), TQ_ROW_OBJ(111DF0),
    TQ_ROW_FN(111EA8),
};

}  // namespace

const tq_native_group_t tq_rows_obj_1118BC = {"obj_1118BC", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
