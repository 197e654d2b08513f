// The vortex carrier: a small object a scripted boss spawns when the bomb
// vortex catches it. It walks a fixed list script of its own and drags the
// boss along by its own displacement each frame until the vortex ends; then
// it lets the boss spawn a new one and frees itself.
#include <cstdlib>
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_17ABDC.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/bosses/scripted/vortex_carrier.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_17ABDC(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17AC00(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t CARRIER_SCRIPT = VC_SCRIPT;
constexpr uint32_t CARRIER_ENTRIES = 4;

// Return addresses of the 68k walk and of its calls.
constexpr uint32_t RET_WALK = 0x17AC22, RET_FREE = 0x17AC50;
constexpr uint32_t RET_WANDER_RAND = 0x178E16;

// Along the heading byte at (speed + 32) / 64; the steps go to D-registers.
void move(native_ctx_t* c, uint32_t obj, uint32_t* x_step, uint32_t* y_step) {
    const int32_t v = int16_t(rd16(c, obj + OBJ_SPEED) + 32) >> 6;
    const uint32_t h = rd8(c, obj + OBJ_ANGLE);
    *x_step = uint32_t(v * s16at(c, ROM_COSINE + 2 * h));
    *y_step = uint32_t(v * s16at(c, ROM_SINE + 2 * h));
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) + *x_step);
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, obj + OBJ_WORLD_Y) + *y_step);
}

// Aim at the target point so that the entry's frames end on it: one frame's
// share of the way is taken off the target, and the entry ends at once.
void set_target(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t v) {
    r->a[1] = v;
    const int16_t tx = s16at(c, v + E_O1), ty = s16at(c, v + E_O2);
    const int16_t dx = int16_t(tx - s16at(c, obj + OBJ_WORLD_X));
    const int16_t dy = int16_t(ty - s16at(c, obj + OBJ_WORLD_Y));
    const int16_t g = s16at(c, obj + OBJ_SCRIPT_TIMER);
    int16_t x = tx, y = ty;
    if (g > 0) {
        // DIVS: remainder in the high word, quotient in the low word.
        const int16_t qx = int16_t(dx / g), qy = int16_t(dy / g);
        r->d[0] = uint32_t(uint16_t(dx % g)) << 16 | uint16_t(qx);
        r->d[1] = uint32_t(uint16_t(dy % g)) << 16 | uint16_t(qy);
        x = int16_t(tx - qx);
        y = int16_t(ty - qy);
    } else {
        r->d[0] = uint32_t(int32_t(dx));
        r->d[1] = uint32_t(int32_t(dy));
    }
    tq_set_low_word(&r->d[2], uint16_t(g));
    wr16(c, obj + OBJ_TARGET, uint16_t(x));
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(y));
    wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
}

// Head for the target point in the directions the operand's mask allows,
// until both distances are within the speed's high byte.
void steer(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t v) {
    if (!BossOps_OutOfReach(c, r, obj)) return;
    const int16_t dx = int16_t(uint16_t(r->d[0])), dy = int16_t(uint16_t(r->d[1]));
    stack_below(c, r->a[7], {LIST_RET_HOME_ATAN, r->a[0], r->d[3], r->d[2], r->d[1]});
    const uint32_t a = Obj_Atan2(c, dx, dy);
    wr16(c, obj + OBJ_SPEED, uint16_t(rd16(c, obj + OBJ_SPEED) + rd16(c, v + E_O1)));
    const uint8_t mask = rd8(c, v + E_O2 + 1), offset = rd8(c, v + E_O2);
    const uint8_t h = uint8_t((a & mask) + offset);
    wr8(c, obj + OBJ_ANGLE, h);
    move(c, obj, &r->d[0], &r->d[1]);
    r->d[2] = h;
    r->a[1] = ROM_SINE;
}

// Drift about a base heading by a random turn within the operand's range.
void wander(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t v) {
    r->a[1] = v;
    const uint16_t speed = uint16_t(rd16(c, obj + OBJ_SPEED) + rd16(c, v + E_O1));
    stack_below(c, r->a[7], {RET_WANDER_RAND, r->d[2], r->d[1]});
    const int16_t turn = Obj_RandRange(c, rd8(c, v + E_O2 + 1));
    const uint8_t h = uint8_t(rd8(c, v + E_O2) + turn);
    wr8(c, obj + OBJ_ANGLE, h);
    wr16(c, obj + OBJ_SPEED, speed);
    move(c, obj, &r->d[1], &r->d[2]);
    r->d[0] = h;
    r->a[1] = ROM_SINE;
}

bool walker_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t v, ScriptSounds*) {
    switch (op) {
    case SCRIPT_OP_SET_TARGET_POINT: set_target(c, r, obj, v); return true;
    case SCRIPT_OP_HOME_FIXED: steer(c, r, obj, v); return true;
    case SCRIPT_OP_WANDER_ABOUT: wander(c, r, obj, v); return true;
    default: return false;
    }
}

constexpr ListStepCopy WALKER{walker_op, ListUnlisted::nothing, ListReads::guarded, LIST_RET_OPERATION};

bool carrier_entry(uint32_t s) {
    for (uint32_t k = 0; k < CARRIER_ENTRIES; k++)
        if (s == CARRIER_SCRIPT + 10 * k) return true;
    return false;
}

}  // namespace

void VortexCarrier_Start(native_ctx_t* c, native_regs_t* r, uint32_t state) {
    const uint32_t obj = r->a[0];
    r->d[0] = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + OBJ_SPEED, uint16_t(r->d[0]));
    r->a[1] = CARRIER_SCRIPT;
    wr32(c, obj + OBJ_SCRIPT, CARRIER_SCRIPT);
    wr16(c, obj + OBJ_SCRIPT_TIMER, rd16(c, CARRIER_SCRIPT + E_FRAMES));
    wr16(c, obj + OBJ_LOOP_COUNT, 0);
    Obj_SetState(c, obj, state);
}

uint32_t VortexCarrier_AtParent(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint16_t px = rd16(c, parent + OBJ_WORLD_X), py = rd16(c, parent + OBJ_WORLD_Y);
    wr16(c, obj + OBJ_WORLD_X, px);
    wr16(c, obj + OBJ_WORLD_Y, py);
    wr16(c, obj + OBJ_X, px);
    wr16(c, obj + OBJ_Y, py);
    return parent;
}

void VortexCarrier_Drag(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint16_t dx = uint16_t(rd16(c, obj + OBJ_WORLD_X) - rd16(c, obj + OBJ_X));
    const uint16_t dy = uint16_t(rd16(c, obj + OBJ_WORLD_Y) - rd16(c, obj + OBJ_Y));
    tq_set_low_word(&r->d[0], dx);
    tq_set_low_word(&r->d[1], dy);
    wr16(c, parent + OBJ_WORLD_X, uint16_t(rd16(c, parent + OBJ_WORLD_X) + dx));
    wr16(c, parent + OBJ_WORLD_Y, uint16_t(rd16(c, parent + OBJ_WORLD_Y) + dy));
}

int VortexCarrier_Walk(native_ctx_t* c, native_regs_t* r, uint32_t ret_walk) {
    const uint32_t obj = r->a[0], a7 = r->a[7];
    r->a[4] = VortexCarrier_AtParent(c, obj);
    r->a[7] = a7 - 4;
    wr32(c, r->a[7], ret_walk);
    ScriptSounds none;
    const int walked = list_step(c, r, obj, WALKER, &none);
    r->a[7] = a7;
    if (walked < 0) return -1;
    VortexCarrier_Drag(c, r, obj);
    return 0;
}

int Fn_17ABDC(native_ctx_t* c, native_regs_t* r) {
    VortexCarrier_Start(c, r, VC_STATE_WALK);
    return 0;
}

int Fn_17AC00(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], a7 = r->a[7];
    // Only the carrier's own script is known to hold nothing but the
    // walker's operations; any other live script is the game's to walk.
    const uint32_t s = rd32(c, obj + OBJ_SCRIPT);
    if (!carrier_entry(s) && list_readable(c, s) && rd32(c, s) != 0) return -1;
    if (VortexCarrier_Walk(c, r, RET_WALK) < 0) return -1;

    if (Bomb_VortexOpen(c)) {
        Obj_SetState(c, obj, VC_STATE_WALK);
    } else {
        const uint32_t parent = rd32(c, obj + OBJ_PARENT);
        wr8(c, parent + SBO_BODY_FLAGS, rd8(c, parent + SBO_BODY_FLAGS) & ~SBO_VORTEX_REACTION);
        stack_below(c, a7, {obj, RET_FREE, r->a[1], obj, r->d[0]});
        Obj_Free(c, obj);
    }
    r->a[7] = a7 + 4;
    return 0;
}

TQ_WRAP_FN(17ABDC)
TQ_WRAP_FN(17AC00)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(17ABDC), TQ_ROW_FN(17AC00)};

}  // namespace

const tq_native_group_t tq_rows_fn_17ABDC = {"fn_17ABDC", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
