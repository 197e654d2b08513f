// The approaching sprite: its counter runs down from 255 while its zoom
// grows from 2 toward 160 and its position closes in on its base position,
// which itself drifts right by 1.125 pixels a frame.
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/fn_112136.h"
#include "game/enemies/stage_enemies_3/scenery_sprites.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t DRIFT = 0x12000;
constexpr int32_t NEAREST = 255, ZOOM_CURVE = 410, ZOOM_FAR = 96;
constexpr uint32_t ZOOM_STEP_X = 0x4800, ZOOM_STEP_Y = 0x5800;

}  // namespace

int Fn_112136(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t b = int16_t(NEAREST - rd16(c, obj + SCENERY_COUNTER));
    const uint32_t curve = uint32_t(int32_t(b) * b) / ZOOM_CURVE;
    // The 68k's word divide overflows past a counter the game never starts
    // from; what it would leave is not this routine's to guess.
    if (curve > 0xFFFF) return -1;
    wr32(c, obj + SCENERY_BASE_X, rd32(c, obj + SCENERY_BASE_X) + DRIFT);
    const uint8_t z = uint8_t(-int32_t(curve) - ZOOM_FAR);
    wr8(c, obj + OBJ_ZOOM, z);
    wr8(c, obj + OBJ_ZOOM + 1, z);
    wr32(c, obj + OBJ_X, rd32(c, obj + SCENERY_BASE_X) + z * ZOOM_STEP_X);
    wr32(c, obj + OBJ_Y, rd32(c, obj + SCENERY_BASE_Y) + z * ZOOM_STEP_Y);
    wr8(c, obj + OBJ_FLIP, 0);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const uint16_t n = uint16_t(rd16(c, obj + SCENERY_COUNTER) - 1);
    wr16(c, obj + SCENERY_COUNTER, n);
    Obj_SetState(c, obj, int16_t(n) < 0 ? SCENERY_ZOOM_STATE_FREE : SCENERY_ZOOM_STATE_ZOOMING);
    return 0;
}

int Fn_1121A0(native_ctx_t* c, native_regs_t* r) {
    Obj_Free(c, r->a[0]);
    return 0;
}
