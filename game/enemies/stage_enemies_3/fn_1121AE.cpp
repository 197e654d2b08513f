// The shootable scenery target: it moves with playfield 2 while it lies
// right of x 160 and has hit points; destroyed or passed, it leaves two
// objects of its stage behind, one given its x, and frees itself.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/fn_1121AE.h"
#include "game/enemies/stage_enemies_3/scenery_sprites.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t LEFT_BEHIND = 0x1122C2, LEFT_BEHIND_TOO = 0x112368;
// The target record: frame, x, y, then the hit-point base, attack and box
// words (left, top, right, bottom).
enum : uint32_t { REC_FRAME = 0, REC_X = 4, REC_Y = 8, REC_HP = 12, REC_ATTACK = 14, REC_BOX = 16, REC_SIZE = 24 };

constexpr int16_t PASSED_X = 160;
constexpr uint8_t TARGET_COLOUR = 100;

void move_with_playfield(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_PF2_VEL_X));
}

}  // namespace

int Fn_1121AE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_ResetFields(c, obj);
    wr32(c, obj + SCENERY_TARGET_ARG, rd32(c, obj + OBJ_PARAM));
    wr32(c, obj + OBJ_FRAME, rd32(c, SCENERY_TARGET_RECORD + REC_FRAME));
    wr32(c, obj + OBJ_X, rd32(c, SCENERY_TARGET_RECORD + REC_X));
    wr32(c, obj + OBJ_Y, rd32(c, SCENERY_TARGET_RECORD + REC_Y));
    const uint16_t hp = uint16_t(rd8(c, RAM_RANK_BYTE) + rd16(c, SCENERY_TARGET_RECORD + REC_HP));
    wr16(c, obj + OBJ_HP, hp);
    wr16(c, obj + OBJ_ATTACK, rd16(c, SCENERY_TARGET_RECORD + REC_ATTACK));
    const uint32_t box[4] = {OBJ_BOX_LEFT, OBJ_BOX_TOP, OBJ_BOX_RIGHT, OBJ_BOX_BOTTOM};
    for (uint32_t i = 0; i < 4; i++) wr16(c, obj + box[i], rd16(c, SCENERY_TARGET_RECORD + REC_BOX + 2 * i));
    wr8(c, obj + OBJ_BASE_COLOUR, TARGET_COLOUR);
    Obj_SetState(c, obj, SCENERY_TARGET_STATE_TICK);
    r->d[0] = hp;
    r->a[1] = SCENERY_TARGET_RECORD + REC_SIZE;
    return 0;
}

int Fn_11221E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (s16at(c, obj + OBJ_X) >= PASSED_X) {
        move_with_playfield(c, obj);
        wr8(c, obj + OBJ_ZOOM + 1, 0);
        wr8(c, obj + OBJ_FLIP, 0);
        if (s16at(c, obj + OBJ_HP) > 0) {
            Coll_AddEnemyHazard(c, obj);
            Obj_BlinkColour(c, obj);
            if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
            Obj_SetState(c, obj, SCENERY_TARGET_STATE_TICK);
            return 0;
        }
    }
    Obj_SetState(c, obj, SCENERY_TARGET_STATE_END);
    return 0;
}

int Fn_11225C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    move_with_playfield(c, obj);
    Obj_Spawn(c, obj, LEFT_BEHIND, ITEM_GROUP, 1, rd32(c, obj + OBJ_X));
    Sound_PlayHooked(c, SOUND_EXPLOSION);
    Obj_Spawn(c, obj, LEFT_BEHIND_TOO, ITEM_GROUP, 1, 0);
    Obj_Free(c, obj);
    return 0;
}

int Fn_11235A(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}
