// The mirrored turret carrier: the left-to-right twin of the turret carrier,
// its assembly laid out the other way round, leaving on the right, and
// written as register forms whose registers the rows leave as the game does.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/obj_10252E.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t BODY_HOMING = 0x10336E;
constexpr uint32_t FLAP_UPPER_FRAME = 0x1036D6, FLAP_LOWER_FRAME = 0x1036E0;

constexpr TurretGunLayout GUNS = {
    .positions = 0x103972,
    .base_frames = {0x1039D6, 0x103A3E},
    .top_frames = {0x103A06, 0x103A6E},
    .top_offsets = {0x103976, 0x1039A6},
    .window = 0x1038EE,
    .shot = 0x103BAA,
};
constexpr TurretShotLayout SHOTS = {.headings = 0x103C00, .probes = 0x103C0E, .boxes = 0x103C2A, .frames = 0x103A6E};

constexpr uint32_t BODY_POINTS = 6000;
constexpr int16_t LEAVE_X = 340;               // the body leaves past the right edge
constexpr int16_t PULL_X = 113, PULL_Y = 96;   // the vortex pulls toward this point
constexpr int16_t EXPLOSION_DX[3] = {47, 31, 15};
constexpr uint8_t HIT_BY_SHOT = 1, HIT_BY_PLAYER = 2;

// The hitter's player gets the body's points; A1 names it.
void credit(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Obj_0D0E04(c, obj, BODY_POINTS);
    const uint8_t by = rd8(c, obj + OBJ_HIT_BY);
    if (by == HIT_BY_SHOT || by == HIT_BY_PLAYER) r->a[1] = Obj_0CBDDE(c, obj);
}

}  // namespace

int Fn_1031A2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        credit(c, r, obj);
        r->d[0] = Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, BODY_POINTS);
        Turret_Explode(c, r, obj, EXPLOSION_DX);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        Turret_Explode(c, r, obj, EXPLOSION_DX);
        return 0;
    }
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (!Obj_InVortex(c, obj) && Turret_ScriptSteps(c, r, obj, BODY_HOMING) < 0) return -1;
    if (s16at(c, obj + OBJ_POS_X) > LEAVE_X) {
        wr8(c, obj + TURRET_BODY_ALIVE, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    Obj_StepScript_Regs(c, r, obj);
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    if (!Obj_InVortex(c, obj)) return 0;

    // Unlike its twin this body takes the checked curved step, and measures
    // its pull with the arguments of the angle the other way round.
    return Turret_VortexPull(c, r, obj, PULL_X, PULL_Y);
}

int Fn_103428(native_ctx_t* c, native_regs_t* r) {
    return Turret_PieceHangs(c, r, r->a[0], TURRET_BODY_ALIVE, OBJ_X, 64, 16);
}

int Fn_1034DA(native_ctx_t* c, native_regs_t* r) {
    return Turret_PieceHangs(c, r, r->a[0], TURRET_PIECE_ALIVE, OBJ_POS_X, -24, 8);
}

int Fn_1035A2(native_ctx_t* c, native_regs_t* r) {
    return Turret_Flap(c, r, r->a[0], 31, FLAP_LOWER_FRAME, FLAP_UPPER_FRAME);
}

int Fn_103714(native_ctx_t* c, native_regs_t* r) { return Turret_GunBlock(c, r, r->a[0], GUNS); }

int Fn_103BAA(native_ctx_t* c, native_regs_t* r) { return Turret_ShotStart(c, r, r->a[0], SHOTS); }

TQ_WRAP_FN(1031A2)
TQ_WRAP_FN(103428)
TQ_WRAP_FN(1034DA)
TQ_WRAP_FN(1035A2)
TQ_WRAP_FN(103714)
TQ_WRAP_FN(103BAA)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1031A2), TQ_ROW_FN(103428), TQ_ROW_FN(1034DA),
                                   TQ_ROW_FN(1035A2), TQ_ROW_FN(103714), TQ_ROW_FN(103BAA)};

}  // namespace

const tq_native_group_t tq_rows_fn_1031A2 = {"fn_1031A2", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
