// Hazards of the boss 0x125DC2 that are not relays: ray pieces that run out
// from their parent along its heading, bombs that grow beside their parent
// and then fall to burst at the bottom of the screen, the splash drops of
// that burst, and the debris thrown up from below when the boss rises.
#include <array>

#include "game/bosses/hand_coded_1/boss_125DC2.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CBC78.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t ONE_WORD = 1;  // 1.0 written as the integer word of a cleared long
constexpr uint32_t RAY_END_LIST = 0x0CD49A;

// Ray: +80/+82 its offset from the parent, +66 its distance along the
// heading, +34 the distance at which it vanishes.
constexpr uint32_t RAY = 0x1284D4;
constexpr uint32_t RAY_END = 34;
constexpr int16_t RAY_CORNER = 8;
constexpr uint32_t RAY_PICTURES = 0x12857C;  // a long per eighth of the heading
constexpr uint8_t RAY_FLICKER = 0x2E;
constexpr int16_t RAY_RUN = 32, RAY_END_SPEED = 10;

// Bomb: +80/+82 its offset from the parent while it grows, +32 the angle it
// falls on, +34 the parity of the frames it is drawn on, +6 the growth timer
// whose low byte is its zoom.
constexpr uint32_t BOMB_GROWING = 0x128660, BOMB_FALLING = 0x1286E2, BOMB_DONE = 0x1287A4;
constexpr uint32_t BOMB_PARITY = 34;
constexpr uint32_t BOMB_FRAME = 0x02B010;
constexpr int16_t BOMB_SPEED = 32;
constexpr uint16_t BOMB_GROWTH = 255, BOMB_GROWTH_STEP = 2;
constexpr int16_t BOMB_FULL_ZOOM = 256;
constexpr int16_t BOMB_GROUND = 232;
constexpr uint32_t BOMB_DEBRIS_KIND = 5;
constexpr int BURST_DROPS = 31;
constexpr int16_t BOMB_DEBRIS_EFFECT = 1;  // the effect behind 0x0CD448
constexpr int16_t BOMB_EXPLOSION_SHIFT = 8;

// Splash drop: +68/+72 its velocity, falling under gravity.
constexpr uint32_t DROP_START = 0x1287C4, DROP = 0x12886A;
constexpr uint16_t DROP_GROUP = ENEMY_GROUP_FIRST, DROP_GROUPS = GROUP_PAIR;
constexpr uint32_t VEL_X = 68, VEL_Y = 72;
constexpr uint32_t GRAVITY = 0x3800;
constexpr uint32_t DROP_KINDS = 0x128904;  // {s8 left, top, right, bottom, u32 frame}
constexpr int16_t DROP_OFFSET = 16;
constexpr uint8_t THROW_ANGLE_BASE = 160;  // thrown up and to the left, within 64 steps
constexpr int16_t DROP_GONE_Y = 251;

// Rising debris.
constexpr uint32_t RISING = 0x1289A6;
constexpr uint32_t RISING_FRAMES = 0x1289DA;
constexpr int16_t RISING_Y = 230, RISING_GONE_Y = -4;

void set_box(native_ctx_t* c, uint32_t obj, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(left));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(top));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(right));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(bottom));
}

int16_t pixel_y(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_Y); }

bool bomb_state(native_ctx_t* c, uint8_t bit) { return rd8(c, RAM_BOMB_STATE) & bit; }

// Moves by the velocity, which gravity then bends downward.
void fall(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + rd32(c, obj + VEL_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + rd32(c, obj + VEL_Y));
    wr32(c, obj + VEL_Y, rd32(c, obj + VEL_Y) + GRAVITY);
}

// The debris state takes over with its animation from the start and no zoom or flip.
void to_debris_list(native_ctx_t* c, uint32_t obj, uint32_t list) {
    wr32(c, obj + OBJ_PARAM, list);
    wr16(c, obj + OBJ_ANIM_LIST, 0);
    wr16(c, obj + OBJ_ANIM_TIMER, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    Obj_SetState(c, obj, PROJ_STATE_DEATH);
}

// The bomb is drawn on every other frame only.
int draw_on_parity(native_ctx_t* c, uint32_t obj) {
    if (rd16(c, obj + BOMB_PARITY) != (rd16(c, RAM_GAME_FRAME) & 1)) return 0;
    return Obj_DrawSprite(c, obj);
}

// The explosion centres on the bomb's picture.
void bomb_explodes(native_ctx_t* c, uint32_t obj) {
    add_word(c, obj + OBJ_X, BOMB_EXPLOSION_SHIFT);
    add_word(c, obj + OBJ_Y, BOMB_EXPLOSION_SHIFT);
    Obj_StartDeathEffect(c, obj, BOMB_DEBRIS_EFFECT);
}

}  // namespace

// ---- ray ------------------------------------------------------------------------------------------

// The argument's bytes: x and y offset (plus 8), start distance / 4 and end distance / 8.
int Obj_128476_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    const uint32_t b = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + BOSS_PART_X, uint16_t((b >> 24) - RAY_CORNER));
    wr16(c, obj + BOSS_PART_Y, uint16_t(((b >> 16) & 0xFF) - RAY_CORNER));
    wr16(c, obj + OBJ_SPEED, uint16_t(((b >> 8) & 0xFF) * 4));
    wr16(c, obj + RAY_END, uint16_t((b * 8) & 0x7F8));
    set_box(c, obj, 3, 3, 12, 12);
    wr16(c, obj + OBJ_HP, ONE_WORD);
    wr16(c, obj + OBJ_ATTACK, ONE_WORD);
    Obj_SetState(c, obj, RAY);
    return 0;
}

// Each frame the piece stands one step further out along its parent's
// heading; its parent's end, the shutdown or a triggered bomb blow it up.
int Obj_1284D4_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    if (int32_t(rd32(c, p + OBJ_HP)) > 0 && !HandBoss_Shutdown(c)) {
        wr16(c, obj + OBJ_ANGLE, rd8(c, p + OBJ_ANGLE));
        wr32(c, obj + OBJ_X, uint32_t(uint16_t(rd16(c, p + OBJ_X) + rd16(c, obj + BOSS_PART_X))) << 16);
        wr32(c, obj + OBJ_Y, uint32_t(uint16_t(rd16(c, p + OBJ_Y) + rd16(c, obj + BOSS_PART_Y))) << 16);
        const uint16_t heading = rd16(c, obj + OBJ_ANGLE);
        Obj_MoveByAngle(c, obj, heading & 0xFF);
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_COLOUR) ^ RAY_FLICKER);
        wr32(c, obj + OBJ_FRAME, rd32(c, RAY_PICTURES + 4 * (uint16_t(heading + 4) / 8)));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        Coll_AddHazard(c, obj);
        const int16_t run = int16_t(rd16(c, obj + OBJ_SPEED) + RAY_RUN);
        wr16(c, obj + OBJ_SPEED, uint16_t(run));
        if (!bomb_state(c, BOMB_RUNNING)) {
            if (run < s16at(c, obj + RAY_END))
                Obj_SetState(c, obj, RAY);
            else
                Obj_Free(c, obj);
            return 0;
        }
    }
    wr16(c, obj + OBJ_SPEED, uint16_t(RAY_END_SPEED));
    to_debris_list(c, obj, RAY_END_LIST);
    return 0;
}

// ---- bomb -----------------------------------------------------------------------------------------

// The argument's bytes: s8 x and y offset from the parent, the falling
// angle, and in bit 7 the parity of the frames it is drawn on.
int Obj_1285FC_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_FRAME, BOMB_FRAME);
    Obj_ResetFields(c, obj);
    const uint32_t b = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + BOSS_PART_X, uint16_t(int8_t(b >> 24)));
    wr16(c, obj + BOSS_PART_Y, uint16_t(int8_t(b >> 16)));
    wr16(c, obj + OBJ_ANGLE, uint16_t((b >> 8) & 0xFF));
    wr16(c, obj + BOMB_PARITY, uint16_t((b >> 7) & 1));
    set_box(c, obj, 8, 23, 8, 23);
    wr16(c, obj + OBJ_ATTACK, ONE_WORD);
    wr16(c, obj + OBJ_SPEED, uint16_t(BOMB_SPEED));
    wr16(c, obj + OBJ_TIMER, BOMB_GROWTH);
    Obj_SetState(c, obj, BOMB_GROWING);
    return 0;
}

// It grows from nothing to full size in 128 frames, its picture kept
// centred on the point beside its parent.
int Obj_128660_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    if (int32_t(rd32(c, p + OBJ_HP)) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint16_t t = rd16(c, obj + OBJ_TIMER);
    wr8(c, obj + OBJ_ZOOM, uint8_t(t));
    wr8(c, obj + OBJ_ZOOM + 1, uint8_t(t));
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const int32_t h = s16at(c, frame), w = s16at(c, frame + 2);
    const int32_t l = int16_t(t) - BOMB_FULL_ZOOM;
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + BOSS_PART_X) + rd16(c, p + OBJ_X) + ((l * w) >> 5)));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + BOSS_PART_Y) + rd16(c, p + OBJ_Y) + ((h * l) >> 5)));
    if (draw_on_parity(c, obj) < 0) return -1;
    const int16_t left = int16_t(t - BOMB_GROWTH_STEP);
    wr16(c, obj + OBJ_TIMER, uint16_t(left));
    if (left > 0) {
        Obj_SetState(c, obj, BOMB_GROWING);
        return 0;
    }
    Sound_PlayHooked(c, SOUND_LANDING);
    wr16(c, obj + OBJ_ZOOM, 0);
    Obj_SetState(c, obj, BOMB_FALLING);
    return 0;
}

// Falling, it no longer looks at its parent; at the bottom it bursts into
// debris and splash drops.
int Obj_1286E2_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        bomb_explodes(c, obj);
        return 0;
    }
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + coll_rec::FRAME_SELECT, 0);
        wr8(c, obj + OBJ_COLL_FLAGS, 0xFF);
        Obj_SetState(c, obj, OBJ_STATE_VORTEX_CAPTURE);
        return 0;
    }
    if (bomb_state(c, BOMB_BURST)) {
        bomb_explodes(c, obj);
        return 0;
    }
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE) & 0xFF);
    if (draw_on_parity(c, obj) < 0) return -1;
    Coll_AddHazard(c, obj);
    if (pixel_y(c, obj) < BOMB_GROUND) {
        Obj_SetState(c, obj, BOMB_FALLING);
        return 0;
    }
    Sound_PlayHooked(c, SOUND_BURST);
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    const uint32_t h = rd16(c, frame), w = rd16(c, frame + 2);
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, (8 * h) << 24 | ((8 * w) & 0xFF) << 16 | BOMB_DEBRIS_KIND);
    for (int i = 0; i < BURST_DROPS; i++) Obj_Spawn(c, obj, DROP_START, DROP_GROUP, DROP_GROUPS, 0);
    Obj_SetState(c, obj, BOMB_DONE);
    return 0;
}

int Obj_1287A4_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

// ---- splash drop ----------------------------------------------------------------------------------

// Thrown up from the burst at a random speed and angle, as one of four drops.
int Obj_1287C4_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr16(c, obj + OBJ_HP, ONE_WORD);
    wr16(c, obj + OBJ_ATTACK, ONE_WORD);
    wr32(c, obj + OBJ_X, 0);
    wr32(c, obj + OBJ_Y, 0);
    wr16(c, obj + OBJ_SPEED, uint16_t((HandBoss_Rand(c) & 0xF) | 0x20));
    Obj_MoveByAngle(c, obj, uint8_t((HandBoss_Rand(c) & 0x3F) + THROW_ANGLE_BASE));
    wr32(c, obj + VEL_X, rd32(c, obj + OBJ_X));
    wr32(c, obj + VEL_Y, rd32(c, obj + OBJ_Y));
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, p + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, p + OBJ_Y));
    add_word(c, obj + OBJ_X, DROP_OFFSET);
    add_word(c, obj + OBJ_Y, DROP_OFFSET);
    const uint32_t kind = DROP_KINDS + 8 * (HandBoss_Rand(c) & 3);
    set_box(c, obj, s8at(c, kind), s8at(c, kind + 1), s8at(c, kind + 2),
            s8at(c, kind + 3));
    wr32(c, obj + OBJ_FRAME, rd32(c, kind + 4));
    Obj_SetState(c, obj, DROP);
    return 0;
}

int Obj_12886A_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_InVortex(c, obj)) return Obj_OrbitDebug(c, obj) < 0 ? -1 : 0;
    if (bomb_state(c, BOMB_BURST)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, Boss125DC2_DebrisArg(c, obj));
        Obj_Free(c, obj);
        return 0;
    }
    fall(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Shot at whether or not the boss can be hit.
    HandBoss_CollJoin(c, obj);
    if (pixel_y(c, obj) <= DROP_GONE_Y)
        Obj_SetState(c, obj, DROP);
    else
        Obj_Free(c, obj);
    return 0;
}

// ---- rising debris --------------------------------------------------------------------------------

// Thrown up from the bottom of the screen at x 128..191; the velocity's
// fractions stay in the position's fraction words.
int Obj_128924_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_X, 0);
    wr32(c, obj + OBJ_Y, 0);
    wr16(c, obj + OBJ_SPEED, uint16_t((HandBoss_Rand(c) & 7) | 0x18));
    Obj_MoveByAngle(c, obj, uint8_t((HandBoss_Rand(c) & 0x3F) + THROW_ANGLE_BASE));
    wr32(c, obj + VEL_X, rd32(c, obj + OBJ_X));
    wr32(c, obj + VEL_Y, rd32(c, obj + OBJ_Y));
    wr16(c, obj + OBJ_X, uint16_t((HandBoss_Rand(c) & 0x3F) | 0x80));
    wr16(c, obj + OBJ_Y, uint16_t(RISING_Y));
    wr32(c, obj + OBJ_FRAME, rd32(c, RISING_FRAMES + 4 * (HandBoss_Rand(c) & 3)));
    wr8(c, obj + OBJ_FLIP, uint8_t(HandBoss_Rand(c) & 1));
    Obj_SetState(c, obj, RISING);
    return 0;
}

// A piece that never clears the top falls on until its y word wraps negative.
int Obj_1289A6_Tick(native_ctx_t* c, uint32_t obj) {
    fall(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (pixel_y(c, obj) < RISING_GONE_Y)
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, RISING);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(128476, Obj_128476_Tick)
TQ_WRAP_OBJ(1284D4, Obj_1284D4_Tick)
TQ_WRAP_OBJ(1285FC, Obj_1285FC_Tick)
TQ_WRAP_OBJ(128660, Obj_128660_Tick)
TQ_WRAP_OBJ(1286E2, Obj_1286E2_Tick)
TQ_WRAP_OBJ(1287A4, Obj_1287A4_Tick)
TQ_WRAP_OBJ(1287C4, Obj_1287C4_Tick)
TQ_WRAP_OBJ(12886A, Obj_12886A_Tick)
TQ_WRAP_OBJ(128924, Obj_128924_Tick)
TQ_WRAP_OBJ(1289A6, Obj_1289A6_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(128476), TQ_ROW_OBJ(1284D4), TQ_ROW_OBJ(1285FC), TQ_ROW_OBJ(128660), TQ_ROW_OBJ(1286E2),
    TQ_ROW_OBJ(1287A4), TQ_ROW_OBJ(1287C4), TQ_ROW_OBJ(12886A), TQ_ROW_OBJ(128924), TQ_ROW_OBJ(1289A6),
};

}  // namespace

const tq_native_group_t tq_rows_obj_128476 = {"obj_128476", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
