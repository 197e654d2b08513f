/*
 * Shows an object of the segmented boss by its heading or by the ordinary animation tick, and
 * turns it toward its target before moving it.
 */
#include "game/bosses/scripted/segment_boss.h"

#include "game/bosses/scripted/boss_phases.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DIRECTION_ENTRY = 6;

}  // namespace

void SegBoss_DirectionFrame(native_ctx_t* c, uint32_t obj) {
    // Adding 4 rounds to the nearest of 32 headings, and the byte cast wraps: 0xFC + 4 becomes 0,
    // entry 0.
    const uint32_t n = uint8_t(rd8(c, obj + OBJ_ANGLE) + 4) / 8;
    const uint32_t e = rd32(c, obj + OBJ_ANIM_LIST) + DIRECTION_ENTRY * n;
    wr32(c, obj + OBJ_FRAME, rd32(c, e));
    wr8(c, obj + OBJ_FLIP, rd8(c, e + 5));
}

int SegBoss_AnimTick(native_ctx_t* c, uint32_t obj) {
    const uint16_t type = rd16(c, obj + OBJ_ANIM_TYPE);
    if (type != SEG_ANIM_DIRECTIONS) return Obj_AnimTick(c, obj, type) < 0 ? -1 : 0;
    SegBoss_DirectionFrame(c, obj);
    return 0;
}

void SegBoss_AimAndMove(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    // The test is signed, so a target long with its top bit set also counts as none, and D0 and D1
    // stay untouched.
    if (int32_t(rd32(c, obj + OBJ_TARGET)) <= 0) return;
    Obj_Script10_RunStep(c, obj, SCRIPT_OP_TURN_TO_OBJECT, nullptr);
    // The move leaves the speed and heading it went by.
    const BossMove m = BossOps_MoveStep(c, obj);
    r->d[0] = m.x;
    r->d[1] = m.y;
}
