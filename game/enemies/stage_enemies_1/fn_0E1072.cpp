// The type-101 depth gunner's START, and the gunners' trail emitters with
// their elements: the emitter releases an element every 7 frames while its
// gunner lives and draws the list; each element drifts left and unlinks
// itself at the end of its behaviour list. The depth elements also follow
// the gunner's height until it is gone.
#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0E1072.h"
#include "game/enemies/stage_enemies_1/register_walkers.h"
#include "game/enemies/stage_enemies_1/script_gunners.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DEPTH_EMITTER_START = 0x0E18CA;
constexpr uint32_t ELEMENT_START = 0x0E1134;
constexpr uint32_t DEPTH_ELEMENT_START = 0x0E198C;
constexpr uint32_t ELEMENT_LIST = 0x0E11A0;

constexpr uint32_t ALIVE = OBJ_TIMER;  // byte +6 of the gunner
constexpr uint16_t ELEMENT_DX = 11, ELEMENT_DY = 38;
constexpr uint16_t DRIFT = 2;  // pixels a frame of a flat element
constexpr uint32_t DEPTH_DRAW_D1 = 0x0001FFFF;
constexpr uint16_t FOLLOW_D1 = 38;

uint32_t gunner_of(native_ctx_t* c, uint32_t element) { return rd32(c, rd32(c, element + OBJ_PARENT) + OBJ_PARENT); }
// The height a depth element keeps below its gunner, at a 16.16 scale.
uint32_t follow_drop(uint32_t scale) { return (19 * scale) >> 15; }

void emitter_start(native_ctx_t* c, native_regs_t* r, uint32_t main) {
    Walker_EmitterStart(c, r, main);
    // The walkers' emitter START takes its own return address; these return by RTS.
    r->a[7] -= 4;
}

}  // namespace

int Fn_0E12AA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t companion = Obj_Spawn(c, obj, GUNNER_DEPTH_COMPANION, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (companion == OBJ_NONE) {
        // Nothing could ever draw it.
        Obj_StartDying(c, obj);
        r->d[0] = companion;
        return 0;
    }
    const uint32_t emitter = Obj_Spawn(c, obj, DEPTH_EMITTER_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    const uint32_t list = Gunner_DepthBegin(c, obj);
    r->d[0] = (emitter & 0xFFFF0000) | rd16(c, list + 2);
    r->a[1] = list + 8;
    return 0;
}

int Fn_0E1072(native_ctx_t* c, native_regs_t* r) {
    emitter_start(c, r, GUNNER_TRAIL_EMITTER_MAIN);
    return 0;
}

int Fn_0E18CA(native_ctx_t* c, native_regs_t* r) {
    emitter_start(c, r, GUNNER_TRAIL_DEPTH_EMITTER_MAIN);
    return 0;
}

int Fn_0E1098(native_ctx_t* c, native_regs_t* r) { return Walker_EmitterTick(c, r, ELEMENT_START); }

int Fn_0E18F0(native_ctx_t* c, native_regs_t* r) {
    if (Walker_EmitterTick(c, r, DEPTH_ELEMENT_START) < 0) return -1;
    // A1 is left in the sprite list exactly when an element was drawn.
    if (r->a[1] == rd32(c, RAM_SPRITE_PTR)) r->d[1] = DEPTH_DRAW_D1;
    return 0;
}

int Fn_0E1134(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], gunner = gunner_of(c, obj);
    Obj_0CEDE4(c, obj, ROM_PART_RECORD);
    Obj_SetAnim_Regs(c, r, obj, ELEMENT_LIST);
    wr32(c, obj + OBJ_X, rd32(c, gunner + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, gunner + OBJ_POS_Y));
    add_word(c, obj + OBJ_X, ELEMENT_DX);
    add_word(c, obj + OBJ_Y, ELEMENT_DY);
    Obj_SetState(c, obj, GUNNER_TRAIL_ELEMENT_MAIN);
    r->a[1] = gunner;
    return 0;
}

int Fn_0E1170(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    add_word(c, obj + OBJ_X, uint32_t(-DRIFT));
    Obj_StepScript_Regs(c, r, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) Walker_PuffEnds(c, r, obj);
    return 0;
}

int Fn_0E198C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], gunner = gunner_of(c, obj);
    Obj_0CEDE4(c, obj, ROM_PART_RECORD);
    Obj_StartBehaviour(c, obj, ELEMENT_LIST);
    wr16(c, obj + OBJ_ZOOM, rd16(c, gunner + OBJ_ZOOM));
    wr32(c, obj + OBJ_X, rd32(c, gunner + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, gunner + OBJ_POS_Y));
    const uint32_t t = Enemy_DepthScale(c, obj);
    add_word(c, obj + OBJ_X, (ELEMENT_DX * t) >> 16);
    add_word(c, obj + OBJ_Y, follow_drop(t));
    wr32(c, obj + EXHAUST_DRIFT, 2 * t);
    wr8(c, obj + EXHAUST_ATTACHED, 1);
    Obj_SetState(c, obj, GUNNER_TRAIL_DEPTH_ELEMENT_MAIN);
    r->d[0] = 2 * t;
    r->d[1] = 2;
    r->a[1] = gunner;
    return 0;
}

int Fn_0E19F2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (rd8(c, obj + EXHAUST_ATTACHED) != 0) {
        const uint32_t gunner = gunner_of(c, obj);
        r->a[1] = gunner;
        if (rd8(c, gunner + ALIVE) != 0) {
            wr32(c, obj + OBJ_Y, rd32(c, gunner + OBJ_POS_Y));
            add_word(c, obj + OBJ_Y, follow_drop(Enemy_DepthScale(c, gunner)));
            tq_set_low_word(&r->d[1], FOLLOW_D1);
        } else {
            // From here on it keeps its last height.
            wr8(c, obj + EXHAUST_ATTACHED, 0);
        }
    }
    Walker_PuffDrifts(c, r, obj);
    return 0;
}

TQ_WRAP_FN(0E12AA)
TQ_WRAP_FN(0E1072)
TQ_WRAP_FN(0E1098)
TQ_WRAP_FN(0E1134)
TQ_WRAP_FN(0E1170)
TQ_WRAP_FN(0E18CA)
TQ_WRAP_FN(0E18F0)
TQ_WRAP_FN(0E198C)
TQ_WRAP_FN(0E19F2)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0E12AA), TQ_ROW_FN(0E1072), TQ_ROW_FN(0E1098),
                                   TQ_ROW_FN(0E1134), TQ_ROW_FN(0E1170), TQ_ROW_FN(0E18CA),
                                   TQ_ROW_FN(0E18F0), TQ_ROW_FN(0E198C), TQ_ROW_FN(0E19F2)};

}  // namespace

const tq_native_group_t tq_rows_fn_0E1072 = {"fn_0E1072", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
