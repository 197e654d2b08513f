// The attachment of the boss with the two arms: an animated sprite fixed to
// its parent at an offset. When the core raises attack bit 0 early enough
// in its first animation it switches to the second; it leaves once its
// animation shows the end frame.
#include <array>

#include "game/bosses/scripted/boss_1980AE.h"
#include "game/bosses/scripted/fn_19ADE4.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_19ADE4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19AE0E(native_ctx_t* ctx, native_regs_t* regs);

namespace {

// Animations: {u16 type, steps}; the first one's steps end before the second's.
constexpr uint32_t FIRST_ANIM = 0x19C17C, SECOND_ANIM = 0x19C19C;
constexpr uint32_t FIRST_ANIM_A1 = 0x19C184;
constexpr uint32_t SWITCH_LAST_CURSOR = 0x19C19B;

}  // namespace

int Fn_19ADE4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, ARMS_ATTACH_START);
        return 0;
    }
    if (ScriptBoss_StartAnim(c, obj, FIRST_ANIM) < 0) return -1;
    r->a[1] = FIRST_ANIM_A1;
    Obj_SetState(c, obj, ARMS_ATTACH_SELF);
    return 0;
}

int Fn_19AE0E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if ((rd16(c, SB_ATTACK_BITS) & ATK_ATTACHMENT_SWITCH) && rd32(c, obj + OBJ_ANIM_LIST) <= SWITCH_LAST_CURSOR) {
        if (ScriptBoss_StartAnim(c, obj, SECOND_ANIM) < 0) return -1;
    }
    ScriptBoss_FollowParent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    const uint32_t frame = rd32(c, obj + OBJ_FRAME);
    if (frame == ROM_FRAME_BLANK) {
        wr16(c, obj + OBJ_TIMER, 2);
        Obj_SetState(c, obj, STATE_LINGER);
        tq_set_low_word(&r->d[0], uint16_t(8 * rd16(c, frame + 2)));
        tq_set_low_word(&r->d[1], uint16_t(8 * rd16(c, frame)));
        r->a[1] = frame + 4;
        return 0;
    }
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, ARMS_ATTACH_SELF);
    return 0;
}

TQ_WRAP_FN(19ADE4)
TQ_WRAP_FN(19AE0E)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19ADE4), TQ_ROW_FN(19AE0E)};

}  // namespace

const tq_native_group_t tq_rows_fn_19ADE4 = {"fn_19ADE4", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
