// A one-shot animation of the stage, one of four picked by the spawn
// argument, placed at its record's position moved right by 0-255 pixels at
// random; it plays its list once and frees itself.
#include "game/core/obj_anim.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/fn_1127C0.h"
#include "game/enemies/stage_enemies_3/scenery_sprites.h"
#include "native/vqmem_shim.h"

namespace {

enum : uint32_t { REC_LIST = 0, REC_Y = 4, REC_X = 8, REC_SIZE = 12 };
constexpr uint32_t RANDOM_X = 0xFF0000;

}  // namespace

int Fn_1127C0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t rec = rd32(c, SCENERY_ONE_SHOT_RECORDS + 4 * (rd32(c, obj + OBJ_PARAM) & 3));
    Obj_ResetFields(c, obj);
    wr32(c, obj + SCENERY_LIST, rd32(c, rec + REC_LIST));
    wr32(c, obj + OBJ_Y, rd32(c, rec + REC_Y));
    wr32(c, obj + OBJ_X, rd32(c, rec + REC_X));
    Rng_Next(c);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + (rd32(c, RAM_RNG_SEED) & RANDOM_X));
    r->a[1] = rec + REC_SIZE;
    Obj_SetState(c, obj, SCENERY_ONE_SHOT_STATE_PLAYING);
    return 0;
}

int Fn_112848(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], list = rd32(c, obj + SCENERY_LIST);
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    const uint32_t step = list + ext_l(rd16(c, obj + OBJ_ANIM_LIST));
    if (s16at(c, step) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, SCENERY_ONE_SHOT_STATE_PLAYING);
    return 0;
}
