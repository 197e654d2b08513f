// The hanging-chain boss's own vortex carrier. It walks the carriers' fixed
// script and drags the boss while the bomb vortex lasts, as every carrier
// does; when the vortex ends while the boss asks for its fall, it plays a
// short falling script instead of freeing itself, dropping the boss under
// gravity until the fall is over.
#include <array>

#include "game/bosses/scripted/fn_18F3A0.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/bosses/scripted/vortex_carrier.h"
#include "game/core/collision.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_3/ring_enemy.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_18F3A0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18F3C4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18F432(native_ctx_t* ctx, native_regs_t* regs);

namespace {

// The falling script: a start entry, the fall entry, then its end.
constexpr uint32_t FALL_SCRIPT = 0x18F484, FALL_ENTRY = FALL_SCRIPT + SCRIPT_ENTRY10;
constexpr int16_t FALL_FLOOR = 210;
constexpr uint32_t VERTICAL_SPEED = 92;  // s16

constexpr uint8_t CTL_FALL = 0x10;  // attack bit 11

// Return addresses the 68k leaves below A7.
constexpr uint32_t RET_WALK = 0x18F3E6, RET_FREE = 0x18F47E, RET_FALL_STEP = 0x18F454;
constexpr uint32_t RET_FALL_ANGLE = 0x18F4A8, RET_ANGLE = 0x178D18;

// The walk runs this frame only up to the first entry that holds it; each
// entry before that must be one of the carrier's operations. Script memory is
// read as the walk reads it: 0 where nothing is readable, sprite and video
// RAM the context lacks included.
int walk_known(native_ctx_t* c, uint32_t obj) {
    uint32_t s = rd32(c, obj + OBJ_SCRIPT);
    int16_t f = s16at(c, obj + OBJ_SCRIPT_TIMER);
    for (uint32_t n = 0; n < SCRIPT_STEP_CAP; n++) {
        const uint32_t op = list_readable(c, s) ? rd32(c, s) : 0;
        if (op == 0 || (op == SCRIPT_OP_WANDER_ABOUT && f != 0)) return 0;
        if (op != SCRIPT_OP_WANDER_ABOUT && op != SCRIPT_OP_SET_TARGET_POINT && op != SCRIPT_OP_HOME_FIXED) return -1;
        s += SCRIPT_ENTRY10;
        f = list_readable(c, s + E_FRAMES) ? s16at(c, s + E_FRAMES) : 0;
    }
    return -1;
}

// The fall: the speeds gather the entry's pulls each frame and move the
// anchor by (speed + 32) / 256 pixels in quarters; the boss faces the way it
// falls, and the fall ends at the floor.
void fall(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    const uint16_t vx = uint16_t(rd16(c, obj + OBJ_SPEED) + rd16(c, entry + E_O1));
    const uint16_t vy = uint16_t(rd16(c, obj + VERTICAL_SPEED) + rd16(c, entry + E_O2));
    wr16(c, obj + OBJ_SPEED, vx);
    wr16(c, obj + VERTICAL_SPEED, vy);
    const auto step = [](uint16_t v) { return (ext_l(v + 32) << 8) & 0xFFFFC000u; };
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) + step(vx));
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, obj + OBJ_WORLD_Y) + step(vy));

    tq_set_low_word(&r->d[0], vx);
    tq_set_low_word(&r->d[1], vy);
    stack_below(c, r->a[7], {RET_FALL_ANGLE, RET_ANGLE});
    r->a[7] -= 8;
    FnAuto_Angle(c, r);
    r->a[7] += 8;
    wr8(c, obj + OBJ_ANGLE, uint8_t(r->d[0]));
    if (s16at(c, obj + OBJ_WORLD_Y) >= FALL_FLOOR) wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
}

bool fall_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds*) {
    if (op == SCRIPT_OP_SET_VELOCITIES) {
        wr16(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
        wr16(c, obj + VERTICAL_SPEED, rd16(c, entry + E_O2));
        return true;
    }
    if (entry != FALL_ENTRY) return false;
    fall(c, r, obj, entry);
    return true;
}

constexpr ListStepCopy FALL_STEP{fall_op, ListUnlisted::decline, ListReads::bus, LIST_RET_OPERATION};

void free_carrier(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    stack_below(c, r->a[7], {obj, RET_FREE, r->a[1], obj, r->d[0]});
    Obj_Free(c, obj);
}

}  // namespace

int Fn_18F3A0(native_ctx_t* c, native_regs_t* r) {
    VortexCarrier_Start(c, r, CB_CARRIER_STATE_WALK);
    return 0;
}

int Fn_18F3C4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (walk_known(c, obj) < 0) return -1;
    if (VortexCarrier_Walk(c, r, RET_WALK) < 0) return -1;
    if (Bomb_VortexOpen(c)) {
        Obj_SetState(c, obj, CB_CARRIER_STATE_WALK);
        return 0;
    }
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr8(c, parent + SBO_BODY_FLAGS, rd8(c, parent + SBO_BODY_FLAGS) & ~SBO_VORTEX_REACTION);
    if (rd8(c, SB_CTL_BITS) & CTL_FALL) {
        ScriptBoss_BeginScript(c, obj, FALL_SCRIPT);
        Obj_SetState(c, obj, CB_CARRIER_STATE_FALL);
    } else {
        free_carrier(c, r, obj);
    }
    return 0;
}

int Fn_18F432(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], a7 = r->a[7];
    const uint32_t s = rd32(c, obj + OBJ_SCRIPT);
    if (rd32(c, s) != 0 && s != FALL_SCRIPT && s != FALL_ENTRY) return -1;

    VortexCarrier_AtParent(c, obj);
    r->a[7] = a7 - 4;
    wr32(c, r->a[7], RET_FALL_STEP);
    ScriptSounds none;
    const int stepped = list_step(c, r, obj, FALL_STEP, &none);
    r->a[7] = a7;
    if (stepped < 0) return -1;

    VortexCarrier_Drag(c, r, obj);
    if (rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED) free_carrier(c, r, obj);
    else Obj_SetState(c, obj, CB_CARRIER_STATE_FALL);
    return 0;
}

TQ_WRAP_FN(18F3A0)
TQ_WRAP_FN(18F3C4)
TQ_WRAP_FN(18F432)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(18F3A0), TQ_ROW_FN(18F3C4), TQ_ROW_FN(18F432)};

}  // namespace

const tq_native_group_t tq_rows_fn_18F3A0 = {"fn_18F3A0", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
