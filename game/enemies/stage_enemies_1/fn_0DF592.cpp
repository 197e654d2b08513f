// The trails of the depth vehicles and the companion that draws a vehicle
// with its gun. An emitter keeps its elements in a list, newest at the head,
// and draws them; each element drifts left, follows its behaviour list and
// unlinks itself at the list's end.
#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/depth_vehicles.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0DF592.h"
#include "game/enemies/stage_enemies_1/puff_trail.h"
#include "game/enemies/stage_enemies_1/register_walkers.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SUBSTATE = OBJ_TIMER;  // byte +6; the vehicle's 0 means it is gone
constexpr uint32_t RIDER_VEHICLE = 12;  // u32

uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }
uint32_t grandparent(native_ctx_t* c, uint32_t obj) { return rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT); }

}  // namespace

int Fn_0DF61A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t d0 = r->d[0];
    Walker_EmitterStart(c, r, VEHICLE_TRAIL_EMITTER_MAIN);
    // Unlike its twin this START sets only D0's low half.
    r->d[0] = (d0 & 0xFFFF0000) | (r->d[0] & 0xFFFF);
    return 0;
}

int Fn_0E0008(native_ctx_t* c, native_regs_t* r) {
    Walker_EmitterStart(c, r, VEHICLE_TRAIL_EMITTER_B_MAIN);
    r->d[1] = rd32(c, r->a[0] + OBJ_PARAM);  // the work block the seeding returned
    return 0;
}

int Fn_0DF640(native_ctx_t* c, native_regs_t* r) {
    return Walker_EmitterTick(c, r, VEHICLE_TRAIL_ELEMENT_START, PUFF_STATE_START);
}

int Fn_0DF72C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], vehicle = grandparent(c, obj);
    Obj_0CEDE4(c, obj, ROM_PART_RECORD);
    Obj_SetAnim_Regs(c, r, obj, VEHICLE_TRAIL_ELEMENT_LIST);
    wr32(c, obj + OBJ_X, rd32(c, vehicle + OBJ_POS_X) + pixels(14));
    wr32(c, obj + OBJ_Y, rd32(c, vehicle + OBJ_POS_Y) + pixels(6));
    Obj_SetState(c, obj, VEHICLE_TRAIL_ELEMENT_MAIN);
    r->a[1] = vehicle;
    return 0;
}

int Fn_0DF766(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - 2));
    const bool runs_out = rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 1;
    const uint32_t cursor_before = rd32(c, obj + OBJ_BEHAVIOUR);
    Obj_StepScript_Regs(c, r, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) Walker_PuffEnds(c, r, obj);
    if (runs_out) {
        // The step reads the word into a whole register: an attribute is
        // zero-extended, the frames word of a hold marker sign-extended.
        const uint32_t cursor = cursor_before + 12;
        const bool held = s16at(c, cursor) < 0 && rd16(c, cursor + 2) == 0;
        r->d[0] = held ? ext_l(r->d[0]) : (r->d[0] & 0xFFFF);
    }
    return 0;
}

int Fn_0E0180(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (rd8(c, obj + EXHAUST_ATTACHED) != 0) {
        const uint32_t vehicle = grandparent(c, obj);
        r->a[1] = vehicle;
        if (rd8(c, vehicle + SUBSTATE) != 0) {
            const uint32_t height = uint32_t(Enemy_DepthScale(c, vehicle) * 7) >> 16;
            wr32(c, obj + OBJ_Y, rd32(c, vehicle + OBJ_POS_Y));
            wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + height));
            r->d[1] = 7;
        } else {
            // The vehicle is gone: the element keeps its height from here on.
            wr8(c, obj + EXHAUST_ATTACHED, 0);
        }
    }
    Walker_PuffDrifts(c, r, obj);
    return 0;
}

// P, the companion's parent, keeps in its +12 the vehicle Q it rides on.
int Fn_0DF592(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], rider = rd32(c, obj + OBJ_PARENT);
    const uint32_t vehicle = rd32(c, rider + RIDER_VEHICLE);
    if (rd8(c, vehicle + SUBSTATE) == 0) {
        Obj_StartDying(c, obj);
        r->a[1] = rider;
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, vehicle + OBJ_POS_X) + pixels(17));
    wr32(c, obj + OBJ_Y, rd32(c, vehicle + OBJ_POS_Y) + pixels(7));
    // The vehicle first, its rider over it, and this sprite on top of both.
    if (Obj_DrawSprite_Regs(c, r, vehicle) < 0 || Obj_DrawSprite_Regs(c, r, rider) < 0) return -1;
    Obj_StepScript(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

TQ_WRAP_FN(0DF592)
TQ_WRAP_FN(0DF61A)
TQ_WRAP_FN(0DF640)
TQ_WRAP_FN(0DF72C)
TQ_WRAP_FN(0DF766)
TQ_WRAP_FN(0E0008)
TQ_WRAP_FN(0E0180)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0DF592), TQ_ROW_FN(0DF61A), TQ_ROW_FN(0DF640), TQ_ROW_FN(0DF72C),
                                   TQ_ROW_FN(0DF766), TQ_ROW_FN(0E0008), TQ_ROW_FN(0E0180)};

}  // namespace

const tq_native_group_t tq_rows_fn_0DF592 = {"fn_0DF592", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
