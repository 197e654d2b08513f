// The deflector: cannot be destroyed, and takes the hit points from every
// player shot that strikes it, so that the shot dies on it. A hit restarts
// its animation once that has run out.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/depth_driller_blocks.h"
#include "game/enemies/stage_enemies_1/drop_turret_pod.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DEFLECTOR = 0x0D8AF2, DEFLECTOR_END = 0x0D8BAC;
constexpr uint32_t LIST_SHINE = 0x0D8BC6;
constexpr uint8_t HIT_BY_SHIP = 0x02;
constexpr int16_t GONE_LEFT_OF = -31;

}  // namespace

int Fn_0D8AF2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Enemy_ClearAll(c)) {
        r->d[0] = Stat_EndPath(c, obj, DEFLECTOR_END);
        return 0;
    }
    // A shot, not a ship or the bomb: the shot loses its hit points.
    const uint8_t hit_by = rd8(c, obj + OBJ_HIT_BY);
    if (hit_by & ~HIT_BY_SHIP) wr32(c, rd32(c, obj + OBJ_HIT_PARTNER) + OBJ_HP, 0);
    if (Obj_AnimFrameStep(c, obj, LIST_SHINE) < 0) return -1;
    if (hit_by != 0 && Stat_ListEnded(c, obj, LIST_SHINE)) {
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
    }
    wr8(c, obj + OBJ_HIT_BY, 0);
    Obj_SubScrollVel(c, obj);
    Obj_0D0DC2(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_X) < GONE_LEFT_OF)
        Obj_Free(c, obj);
    else
        Obj_SetState(c, obj, DEFLECTOR);
    return 0;
}

// Frees the record in A0, as the charge's end state does.
int Fn_0D8BAC(native_ctx_t* c, native_regs_t* r) { return Fn_0D609A(c, r); }

TQ_WRAP_FN(0D8AF2)
TQ_WRAP_FN(0D8BAC)

namespace {
constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0D8AF2), TQ_ROW_FN(0D8BAC)};
}  // namespace

const tq_native_group_t tq_rows_fn_0D8AF2 = {"fn_0D8AF2", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
