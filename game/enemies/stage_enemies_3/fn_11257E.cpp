// An animated sprite pinned to playfield 3: it animates and draws once the
// scroll brings it left of x 320 and is freed when it has gone past x -48.
#include "game/core/obj_anim.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/fn_11257E.h"
#include "game/enemies/stage_enemies_3/scenery_sprites.h"
#include "native/vqmem_shim.h"

namespace {

constexpr int16_t RIGHT = 320, GONE_LEFT = -48;

}  // namespace

int Fn_11257E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, obj + OBJ_X, rd32(c, obj + SCENERY_BASE_X) - rd32(c, RAM_PF3_SCROLL_X));
    if (s16at(c, obj + OBJ_X) < RIGHT) {
        const uint32_t list = rd32(c, obj + SCENERY_LIST);
        r->a[1] = list;
        if (Obj_Animate(c, obj, list) < 0 || Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
        if (s16at(c, obj + OBJ_X) < GONE_LEFT) {
            Obj_Free(c, obj);
            return 0;
        }
    }
    Obj_SetState(c, obj, SCENERY_PF3_STATE_PINNED);
    return 0;
}
