// The nine-armed boss's crown: six pieces that ride on the boss at fixed
// offsets. The piece the boss picks plays its other animation once and, when
// that has run to its end, throws a shot and hands the pick back.
#include <array>

#include "game/bosses/scripted/armed_boss.h"
#include "game/bosses/scripted/fn_194814.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_194814(native_ctx_t* ctx, native_regs_t* regs);
int Fn_194860(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t SHOT_PARAM = 30;

// Rows of 18 bytes by piece: {s16 dx, s16 dy, u16 attribute, u32 list,
// u32 other list, u32 the other list's end}.
constexpr uint32_t ROW_SIZE = 18;
constexpr uint32_t ROW_DX = 0, ROW_DY = 2, ROW_ATTR = 4, ROW_LIST = 6, ROW_OTHER = 10;
constexpr uint32_t OTHER_LIST = 0, OTHER_END = 4;  // from the piece's +12

constexpr uint32_t PIECE_INDEX = 34;  // u8
constexpr uint32_t PIECE_ROW_TAIL = 12;  // u32 the address of its row's other list

}  // namespace

int Fn_194814(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_17A7FA(c, obj);
    const uint8_t n = rd8(c, obj + OBJ_PARAM + 3);
    wr8(c, obj + PIECE_INDEX, n);
    const uint32_t row = AB_CROWN_PIECE_ROWS + ROW_SIZE * n;
    wr16(c, obj + OBJ_REL_X, rd16(c, row + ROW_DX));
    wr16(c, obj + OBJ_REL_Y, rd16(c, row + ROW_DY));
    wr16(c, obj + OBJ_FLIP, rd16(c, row + ROW_ATTR));
    const uint32_t list = rd32(c, row + ROW_LIST);
    if (ScriptBoss_StartAnim_Regs(c, r, obj, list) < 0) return -1;
    wr32(c, obj + PIECE_ROW_TAIL, row + ROW_OTHER);
    Obj_SetState(c, obj, AB_CROWN_STATE_PIECE);
    r->d[0] = rd16(c, list);
    return 0;
}

int Fn_194860(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!ab_anim_type_runs(rd16(c, obj + OBJ_ANIM_TYPE))) return -1;
    ScriptBoss_FollowParent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (rd8(c, AB_CROWN_PICK) == rd8(c, obj + PIECE_INDEX)) {
        const uint32_t tail = rd32(c, obj + PIECE_ROW_TAIL);
        if (s16at(c, obj + OBJ_ANIM_TIMER) < 0 && ScriptBoss_StartAnim(c, obj, rd32(c, tail + OTHER_LIST)) < 0)
            return -1;
        if (rd32(c, tail + OTHER_END) == rd32(c, obj + OBJ_ANIM_LIST)) {
            Obj_Spawn(c, obj, AB_CROWN_STATE_SHOT, SHOT_GROUP_FIRST, GROUP_PAIR, SHOT_PARAM);
            wr16(c, AB_CROWN_PICK, 0xFFFF);
        }
    }
    ArmedBoss_PartColour(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    if (s16at(c, SB_PHASE) == SB_PHASE_END) Obj_Free(c, obj);
    else Obj_SetState(c, obj, AB_CROWN_STATE_PIECE);
    return 0;
}

TQ_WRAP_FN(194814)
TQ_WRAP_FN(194860)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(194814), TQ_ROW_FN(194860)};

}  // namespace

const tq_native_group_t tq_rows_fn_194814 = {"fn_194814", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
