// Armour pieces of the large objects. A piece stands at the anchor plus its
// offset (+80/+82) and is drawn as the boss parts are; destroyed, it pays its
// points, lowers its kind's count and stays as a wreck. Once the boss is
// beaten each piece leaves at a random moment of its own: kind A flies off
// away from the anchor trailing debris, kind B jumps off and falls with a
// sideways drift.
#include "game/bosses/hand_coded_1/fn_12001C.h"

#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/objects_rom.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t PIECE_A = 0x12001C, WRECK_A = 0x120114, FLYING = 0x120174;
constexpr uint32_t PIECE_B = 0x12031A, WRECK_B = 0x1203C0, FALLING = 0x1203FE;
constexpr uint16_t SHOT_GROUP = SHOT_GROUP_FIRST, SHOT_GROUPS = GROUP_PAIR, DEBRIS_GROUP = ENEMY_GROUP_FIRST, DEBRIS_GROUPS = GROUP_PAIR;
constexpr uint32_t DEBRIS_TRAIL = 3, DEBRIS_FALL = 2, DEBRIS_DESTROYED = 3;  // Obj_13E4D0's kind word
constexpr uint32_t DESTROYED_PIECE_RANK = 76895;  // to ram_rank_aux
constexpr uint8_t CMD0_PIECES_FIRE = 0x08;

// Kind A: its data block holds the records of poses 1-4, then its own animation.
constexpr uint32_t POSE_RECORDS = 0, POSE_ANIM = 16;
constexpr uint32_t FIRE_POINT = 72;  // the record's fire point while intact
enum : uint32_t {  // kind-A record, 16 bytes in ROM
    REC_X = 0,      // s8 offset from the anchor
    REC_Y = 1,
    REC_FRAME = 2,  // u32 intact frame
    REC_BOX = 6,    // s8 left, top, right, bottom
    REC_WRECK = 10, // u32 wreck frame
    REC_FIRE = 14,  // s8 dx, s8 dy: the high half of the shot's argument
};
constexpr uint16_t SHOT_CHANCE_RANK = 384;
constexpr uint32_t SHOT_CHANCE_SHIFT = 4;

// Kind B: its block holds the wreck frame, then an animation of 8-byte
// records {u32 frame, s8 left, top, right, bottom}.
constexpr uint32_t B_WRECK = 0, B_ANIM = 4, B_REC_BOX = 4;
constexpr uint32_t DRIFT_INDEX = 34;       // s16 into the drift table

constexpr int16_t FLY_SPEED = 24, JUMP_SPEED = -32;
constexpr uint32_t FALL_HEADING = 64;  // down the screen
constexpr int16_t LAST_LINE = 231;

int16_t px(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_X); }
int16_t py(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + OBJ_Y); }
bool odd_frame(native_ctx_t* c) { return rd8(c, RAM_GAME_FRAME + 1) & 1; }

// The box bytes in ROM order left, top, right, bottom.
void put_box(native_ctx_t* c, uint32_t obj, uint32_t box) {
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s8at(c, box)));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s8at(c, box + 1)));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s8at(c, box + 2)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s8at(c, box + 3)));
}

// The kind-A record's offset, frame and box; the registers the game's loader
// leaves for its callers.
void apply_record(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t rec) {
    wr16(c, obj + BOSS_PART_X, uint16_t(s8at(c, rec + REC_X)));
    wr16(c, obj + BOSS_PART_Y, uint16_t(s8at(c, rec + REC_Y)));
    wr32(c, obj + OBJ_FRAME, rd32(c, rec + REC_FRAME));
    put_box(c, obj, rec + REC_BOX);
    r->a[1] = rec + REC_WRECK;
    r->d[0] = uint32_t(int32_t(s8at(c, rec + REC_BOX + 3)));
}

// The record a kind-A piece shows: the pose's fixed one while a pose is set,
// else the one its own animation has reached. 0, or -1 when the animation
// declines.
int load_record(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t* rec) {
    const uint32_t block = rd32(c, obj + OBJ_PARAM);
    const uint8_t pose = rd8(c, RAM_PIECES_POSE);
    if (pose != 0) {
        *rec = rd32(c, block + POSE_RECORDS + 4 * (pose - 1u));
    } else {
        if (Obj_Animate(c, obj, block + POSE_ANIM) < 0) return -1;
        *rec = rd32(c, obj + OBJ_FRAME);
    }
    apply_record(c, r, obj, *rec);
    return 0;
}

// The boss is beaten: each frame one draw decides whether the piece goes now.
bool leaves_now_a(native_ctx_t* c) { return HandBoss_Shutdown(c) && uint8_t(Rng_Next(c)) == 0; }
bool leaves_now_b(native_ctx_t* c) { return HandBoss_Shutdown(c) && (Rng_Next(c) & 0x7F) == 0; }

// Off away from the anchor.
void fly_off(native_ctx_t* c, uint32_t obj) {
    const int16_t dx = int16_t(px(c, obj) - HandBoss_AnchorX(c)), dy = int16_t(py(c, obj) - HandBoss_AnchorY(c));
    wr16(c, obj + OBJ_ANGLE, uint16_t(Obj_Atan2(c, dx, dy)));
    wr16(c, obj + OBJ_SPEED, uint16_t(FLY_SPEED));
    wr8(c, obj + OBJ_COLOUR, 0);
    Obj_SetState(c, obj, FLYING);
}

void jump_off(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_SPEED, uint16_t(JUMP_SPEED));
    wr8(c, obj + OBJ_COLOUR, 0);
    Obj_SetState(c, obj, FALLING);
}

void debris(native_ctx_t* c, uint32_t obj, uint32_t kind) {
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, DEBRIS_GROUP, DEBRIS_GROUPS, Obj_13E4D0(c, obj, kind));
}

// Points to whoever destroyed the piece, its colour back, its sound and debris.
void pay_out(native_ctx_t* c, uint32_t obj) {
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + DESTROYED_PIECE_RANK);
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    const uint32_t player = Obj_0CBDDE(c, obj);
    wr32(c, player + coll_rec::SCORE, rd32(c, player + coll_rec::SCORE) + rd16(c, obj + BOSS_OBJ_SCORE));
    Sound_PlayHooked(c, SOUND_EXPLOSION);
    debris(c, obj, DEBRIS_DESTROYED);
}

void count_down(native_ctx_t* c, uint32_t at) { wr8(c, at, uint8_t(rd8(c, at) - 1)); }

bool destroyed(native_ctx_t* c, uint32_t obj) { return int32_t(rd32(c, obj + OBJ_HP)) <= 0; }

// The rank-scaled chance of an aimed shot: one in (384 - rank) / 16 frames,
// every frame once that is 0. The draw is made either way.
bool shot_due(native_ctx_t* c) {
    const uint16_t n = uint16_t(SHOT_CHANCE_RANK - rd16(c, RAM_RANK_WORD)) >> SHOT_CHANCE_SHIFT;
    const uint16_t draw = HandBoss_Rand(c);
    return n == 0 || draw % n == 0;
}

// An aimed shot from the record's fire point toward the target player.
void fire(native_ctx_t* c, uint32_t obj, uint32_t rec) {
    const uint32_t fire_point = rd32(c, rec + REC_FIRE);
    uint32_t player = 0;
    const uint32_t a = Aim_0CC33A(c, obj, s8at(c, rec + REC_FIRE), s8at(c, rec + REC_FIRE + 1), &player);
    Obj_Spawn(c, obj, PROJ_STATE_SLOW, SHOT_GROUP, SHOT_GROUPS, (fire_point & 0xFFFF0000) | a << 8);
}

bool in_bounds(native_ctx_t* c, uint32_t obj) {
    const int16_t x = px(c, obj), y = py(c, obj);
    return x >= s16at(c, ROM_PLAY_AREA) && x <= s16at(c, ROM_PLAY_AREA + 2) &&
           y >= s16at(c, ROM_PLAY_AREA + 4) && y <= s16at(c, ROM_PLAY_AREA + 6);
}

}  // namespace

// ---- kind A ----------------------------------------------------------------------------------------

int Fn_12001C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    // Leaving is decided before the hit points, so a piece that leaves pays nothing.
    if (leaves_now_a(c)) {
        fly_off(c, obj);
        return 0;
    }
    if (destroyed(c, obj)) {
        count_down(c, RAM_PIECES_LEFT_A);
        pay_out(c, obj);
        Obj_SetState(c, obj, WRECK_A);
        return 0;
    }
    uint32_t rec = 0;
    if (load_record(c, r, obj, &rec) < 0) return -1;
    wr32(c, obj + FIRE_POINT, rec + REC_FIRE);
    // The aim starts from the last frame's place: the piece is placed below.
    if ((rd8(c, HB.cmd0) & CMD0_PIECES_FIRE) && shot_due(c)) fire(c, obj, rec);
    Obj_11B06E(c, obj);
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, PIECE_A);
    return 0;
}

// A wreck whose boss ends flies off rather than vanishing.
int Fn_120114(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj) || leaves_now_a(c)) {
        fly_off(c, obj);
        return 0;
    }
    uint32_t rec = 0;
    if (load_record(c, r, obj, &rec) < 0) return -1;
    wr32(c, obj + OBJ_FRAME, rd32(c, rec + REC_WRECK));
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, WRECK_A);
    return 0;
}

int Fn_120174(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!odd_frame(c)) debris(c, obj, DEBRIS_TRAIL);
    Obj_MoveByAngle(c, obj, rd16(c, obj + OBJ_ANGLE));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (in_bounds(c, obj)) Obj_SetState(c, obj, FLYING);
    else Obj_Free(c, obj);
    return 0;
}

int Fn_1201E0(native_ctx_t* c, native_regs_t* r) {
    uint32_t rec = 0;
    return load_record(c, r, r->a[0], &rec);
}

int Fn_12048C(native_ctx_t* c, native_regs_t* r) {
    apply_record(c, r, r->a[0], r->a[1]);
    return 0;
}

// ---- kind B ----------------------------------------------------------------------------------------

int Fn_12031A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (leaves_now_b(c)) {
        jump_off(c, obj);
        return 0;
    }
    const uint32_t block = rd32(c, obj + OBJ_PARAM);
    if (destroyed(c, obj)) {
        count_down(c, RAM_PIECES_LEFT_B);
        wr32(c, obj + OBJ_FRAME, rd32(c, block + B_WRECK));
        pay_out(c, obj);
        Obj_SetState(c, obj, WRECK_B);
        return 0;
    }
    if (Obj_Animate(c, obj, block + B_ANIM) < 0) return -1;
    const uint32_t rec = rd32(c, obj + OBJ_FRAME);
    wr32(c, obj + OBJ_FRAME, rd32(c, rec));
    put_box(c, obj, rec + B_REC_BOX);
    Obj_11B06E(c, obj);
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, PIECE_B);
    return 0;
}

int Fn_1203C0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (leaves_now_b(c)) {
        jump_off(c, obj);
        return 0;
    }
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, WRECK_B);
    return 0;
}

// Up while the speed is negative, then down ever faster, drifting sideways.
int Fn_1203FE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!odd_frame(c)) debris(c, obj, DEBRIS_FALL);
    wr16(c, obj + OBJ_SPEED, uint16_t(rd16(c, obj + OBJ_SPEED) + 1));
    Obj_MoveByAngle(c, obj, FALL_HEADING);
    const int32_t drift = s16at(c, obj + DRIFT_INDEX);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + rd16(c, PIECES_ROM_DRIFT + uint32_t(2 * drift))));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (py(c, obj) > LAST_LINE) Obj_Free(c, obj);
    else Obj_SetState(c, obj, FALLING);
    return 0;
}

// ---- rows -------------------------------------------------------------------------------------------

TQ_WRAP_FN(12001C)
TQ_WRAP_FN(120114)
TQ_WRAP_FN(120174)
TQ_WRAP_FN(1201E0)
TQ_WRAP_FN(12031A)
TQ_WRAP_FN(1203C0)
TQ_WRAP_FN(1203FE)
TQ_WRAP_FN(12048C)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(12001C), TQ_ROW_FN(120114), TQ_ROW_FN(120174), TQ_ROW_FN(1201E0),
    TQ_ROW_FN(12031A), TQ_ROW_FN(1203C0), TQ_ROW_FN(1203FE), TQ_ROW_FN(12048C),
};

}  // namespace

const tq_native_group_t tq_rows_fn_12001C = {"fn_12001C", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
