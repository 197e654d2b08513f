// A flying body worth 5000 points and its jointed arm: four joints hang from
// the body, each turning toward a wandering target within 30 degrees of the
// joint before it, and the hand at the end aims and fires. The arm passes its
// hits on to the body and draws it; the body draws nothing itself.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/obj_0F5AFE.h"
#include "game/objects/obj_0DA64C.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_F5AFE_Tick(native_ctx_t* ctx, uint32_t obj);  // body MAIN
int Obj_F5CF6_Tick(native_ctx_t* ctx, uint32_t obj);  // arm START
int Obj_F5D58_Tick(native_ctx_t* ctx, uint32_t obj);  // arm MAIN

namespace {

// Body: +6 is its life byte.
constexpr uint32_t LIFE = OBJ_TIMER;  // byte +6
constexpr uint8_t DESTROYED = 0, GONE = 255;
// Arm fields.
constexpr uint32_t BODY_LIVES = OBJ_TIMER;  // byte +6: 1 while the body lives
constexpr uint32_t BASE = 12;           // s32 16.16 degrees: the base of the joint being worked
constexpr uint32_t WANDER = 34;         // u8 frames to the next target
constexpr uint32_t COOL_DOWN = OBJ_AUX;      // u8
constexpr uint32_t TARGET = 80;         // u16 degrees
constexpr uint32_t JOINTS = 88;         // four s32 16.16 degrees
constexpr uint32_t LAST_JOINT = JOINTS + 12;
constexpr uint32_t SHOT_LAUNCH = 16, SHOT_KIND = 54;  // words of the hand's shot

constexpr uint32_t BODY_POINTS = 5000;
constexpr uint32_t STRAIGHT_UP = 150u << 16;  // every joint's angle at the start
constexpr uint32_t JOINT_RATES[4] = {30000, 60000, 90000, 120000};
constexpr int16_t JOINT_SPAN = 30;
constexpr uint8_t WANDER_FRAMES = 60;
constexpr uint32_t ARM_SPARE_HP = 15u << 16;
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

int16_t degrees(int32_t a) { return int16_t(a < 0 ? a + 360 : a >= 360 ? a - 360 : a); }

uint32_t blast(native_ctx_t* c, uint32_t obj, int16_t dx, int16_t dy, uint16_t dir, uint16_t speed) {
    return Ground_Explode(c, obj, EXPL_STATE_DESTROYED_SPREAD, dx, dy, dir, speed);
}

// ---- arm --------------------------------------------------------------------------

// The target held within 30 degrees either side of the base w: outside
// that arc it goes to the nearer limit.
int16_t within_reach(int16_t w, int16_t h) {
    const int16_t hi = degrees(w + JOINT_SPAN), lo = degrees(w - JOINT_SPAN);
    const bool outside = lo <= hi ? (h < lo || h > hi) : (h < lo && h > hi);
    if (!outside) return h;
    int16_t d = int16_t(h - w);
    if (d < 0) d = int16_t(d + 360);
    return d < 180 ? hi : lo;
}

// Each joint turns toward the target as far as the one before it allows.
void bend(native_ctx_t* c, uint32_t obj) {
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t joint = obj + JOINTS + 4 * i;
        const int16_t h = within_reach(s16(rd32(c, obj + BASE) >> 16), s16at(c, obj + TARGET));
        const uint32_t angle = Enemy_TurnToward(rd32(c, joint), h, JOINT_RATES[i]);
        wr32(c, joint, angle);
        if (i < 3) wr32(c, obj + BASE, angle);
    }
}

// The frame records of the chain: three segments, then the hand.
bool chain_fits(native_ctx_t* c, uint32_t list) {
    for (uint32_t i = 0; i < 4; i++)
        if (!Sprite_FrameFits(c, rd32(c, list + 4 * i))) return false;
    return true;
}

// From the base point along each joint, a segment at each step and the hand
// at the end, where the arm's position then stays.
void draw_chain(native_ctx_t* c, uint32_t obj) {
    const uint32_t list = rd32(c, obj + OBJ_FRAME);
    for (uint32_t i = 0; i < 4; i++) {
        const uint32_t a = rd16(c, obj + JOINTS + 4 * i);
        const uint32_t ux = rd32(c, MOVE_DIR_X1 + 4 * a), uy = rd32(c, MOVE_DIR_Y1 + 4 * a);
        if (i < 3) {
            wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + 6 * ux);
            wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + 6 * uy);
        } else {
            wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + 5 * ux - (6u << 16));
            wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + 5 * uy - (5u << 16));
        }
        wr32(c, obj + OBJ_FRAME, rd32(c, list + 4 * i));
        Obj_DrawSprite(c, obj);
    }
    wr32(c, obj + OBJ_FRAME, list);
}

// The hand aims at the nearer player from its fire point and fires when the
// cool-down has run out.
void hand_fires(native_ctx_t* c, uint32_t obj) {
    const uint8_t cool = rd8(c, obj + COOL_DOWN);
    if (cool != 0) {
        wr8(c, obj + COOL_DOWN, uint8_t(cool - 1));
        if (cool != 1) return;
    }
    Enemy_AimByWindow(c, nullptr, obj, JOINTED_ARM_RECORD, AimOrder::dy_dx, AimTie::larger_axis,
                      ROM_FIRE_CHANCE);
    if (rd8(c, obj + COOL_DOWN) == 0) return;
    const uint32_t shot = Obj_Spawn(c, obj, CHARGED_STATE_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    wr16(c, shot + SHOT_LAUNCH, 1);
    wr16(c, shot + SHOT_KIND, 7);
}

}  // namespace

int Obj_F5AFE_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, BODY_POINTS);
        wr8(c, obj + LIFE, GONE);
        return Obj_DieWithBonusDbgChk(c, obj, BODY_POINTS);
    }
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Obj_0D0E04(c, obj, BODY_POINTS);
        const uint32_t e = blast(c, obj, 16, 8, rd16(c, obj + MOVE_HEADING), rd16(c, obj + MOVE_SPEED));
        wr8(c, obj + LIFE, DESTROYED);
        return Obj_DieWithBonusChk(c, obj, e);
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, obj, JOINTED_ARM_BODY_RECORD) < 0) return -1;
    // Its own band: y outside -48..280 ends it.
    if (uint16_t(rd16(c, obj + OBJ_POS_Y) + 48) > 328) {
        wr8(c, obj + LIFE, GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return 0;
}

int Obj_F5CF6_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SeedFromParams(c, obj, JOINTED_ARM_RECORD);
    Obj_SetAnim(c, obj, JOINTED_ARM_FIRST_ENTRY);
    wr8(c, obj + BODY_LIVES, 1);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE) | COLL_HOMING_PREFERRED));
    for (uint32_t i = 0; i < 4; i++) wr32(c, obj + JOINTS + 4 * i, STRAIGHT_UP);
    const uint8_t r = uint8_t(Obj_Next4Way(c));
    wr16(c, obj + TARGET, r);
    wr8(c, obj + WANDER, r == 0 ? 1 : r);
    wr8(c, obj + OBJ_BASE_COLOUR, rd8(c, rd32(c, obj + OBJ_PARENT) + OBJ_BASE_COLOUR));
    Obj_SetState(c, obj, JOINTED_ARM_MAIN);
    return 0;
}

int Obj_F5D58_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t body = rd32(c, obj + OBJ_PARENT);
    const uint8_t life = rd8(c, body + LIFE);
    if (life == DESTROYED || life > 127) {
        wr32(c, obj + OBJ_FRAME, JOINTED_ARM_LOOSE_ARM_FRAME);
        wr8(c, obj + BODY_LIVES, 0);
        if (life != DESTROYED) return Obj_0CEF0E(c, obj);
        blast(c, obj, 7, 7, rd16(c, obj + LAST_JOINT), 10);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr8(c, obj + OBJ_COLOUR, rd8(c, body + OBJ_COLOUR));
    wr32(c, obj + OBJ_X, rd32(c, body + OBJ_X));
    add_word(c, obj + OBJ_X, -3);
    wr32(c, obj + OBJ_Y, rd32(c, body + OBJ_Y));
    add_word(c, obj + OBJ_Y, 1);
    wr32(c, obj + BASE, STRAIGHT_UP);

    const uint8_t wander = rd8(c, obj + WANDER);
    wr8(c, obj + WANDER, uint8_t(wander - 1));
    if (wander == 1) {
        const uint32_t r1 = Obj_Next4Way(c) & 0xFF, r2 = Obj_Next4Way(c) & 0x3F, r3 = Obj_Next4Way(c) & 0x1F;
        wr16(c, obj + TARGET, uint16_t(r1 + r2 + r3));
        wr8(c, obj + WANDER, WANDER_FRAMES);
    }
    bend(c, obj);
    Obj_StepScript(c, obj);
    // The chain and the body are drawn in one go: all of it fits, or the
    // frame declines before the first sprite is written.
    if (!chain_fits(c, rd32(c, obj + OBJ_FRAME)) || !Sprite_FrameFits(c, rd32(c, body + OBJ_FRAME))) return -1;
    draw_chain(c, obj);
    Coll_AddEnemyHazard(c, obj);
    hand_fires(c, obj);
    Enemy_RelayHit(c, obj, body, ARM_SPARE_HP);
    return Obj_DrawSprite(c, body);
}

TQ_WRAP_OBJ(0F5AFE, Obj_F5AFE_Tick)
TQ_WRAP_OBJ(0F5CF6, Obj_F5CF6_Tick)
TQ_WRAP_OBJ(0F5D58, Obj_F5D58_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F5AFE), TQ_ROW_OBJ(0F5CF6), TQ_ROW_OBJ(0F5D58)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F5AFE = {"obj_0F5AFE", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
