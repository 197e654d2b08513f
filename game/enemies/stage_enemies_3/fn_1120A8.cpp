// Scenery pinned to playfield 4: drawn at its world x less the playfield's
// scroll while that puts it on screen. The plain one is freed once the
// playfield has scrolled 112 pixels past it; the depth one is freed as soon
// as the background's depth is set. The game calls the sprite and free
// routines with the argument and return address on the stack, and those
// bytes are left below A7 as it leaves them.
#include <array>

#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/scenery_sprites.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t PINNED = 0x1120A8, PINNED_DRAWN = 0x1120D8, PINNED_FREED = 0x1120E2;
constexpr uint32_t DEPTH_PINNED = 0x112ADA, DEPTH_DRAWN = 0x112AF4, DEPTH_FREED = 0x112B06;
constexpr int16_t AHEAD = 432, PAST = 112;
constexpr int32_t RIGHT_EDGE = 0x13FFFFF;  // the last x left of pixel 320
// The background's depth long, a work word of the background programs: an
// overlay of ram_bg_state at 0x40BBBA. Its high byte set ends the depth sprites.
constexpr uint32_t RAM_BG_DEPTH = 0x40BBBA;

int draw(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t ret) {
    wr32(c, r->a[7] - 4, ret);
    return Obj_DrawSprite_Regs(c, r, obj);
}

}  // namespace

int Fn_1120A8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], sp = r->a[7];
    const int16_t s = s16at(c, RAM_PF4_SCROLL_X), w = s16at(c, obj + SCENERY_WORLD_X);
    if (s >= int16_t(w + PAST)) {
        // The argument, the return address, then the free routine's saves of A1, A0 and D0.
        wr32(c, sp - 4, obj);
        wr32(c, sp - 8, PINNED_FREED);
        wr32(c, sp - 12, r->a[1]);
        wr32(c, sp - 16, r->a[0]);
        wr32(c, sp - 20, r->d[0]);
        Obj_Free(c, obj);
        return 0;
    }
    if (int16_t(w - AHEAD) < s) {
        wr32(c, obj + OBJ_X, rd32(c, obj + SCENERY_WORLD_X) - rd32(c, RAM_PF4_SCROLL_X));
        if (draw(c, r, obj, PINNED_DRAWN) < 0) return -1;
    }
    Obj_SetState(c, obj, PINNED);
    return 0;
}

int Fn_112ADA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], sp = r->a[7];
    r->d[0] = rd32(c, obj + SCENERY_WORLD_X) - rd32(c, RAM_PF4_SCROLL_X);
    if (int32_t(r->d[0]) <= RIGHT_EDGE) {
        wr32(c, obj + OBJ_X, r->d[0]);
        if (draw(c, r, obj, DEPTH_DRAWN) < 0) return -1;
        if (rd8(c, RAM_BG_DEPTH) != 0) {
            wr32(c, sp - 4, obj);
            wr32(c, sp - 8, DEPTH_FREED);
            Obj_Free(c, obj);
            return 0;
        }
    }
    Obj_SetState(c, obj, DEPTH_PINNED);
    return 0;
}

// ---- rows --------------------------------------------------------------------------

TQ_WRAP_FN(1120A8)
TQ_WRAP_FN(112136)
TQ_WRAP_FN(1121A0)
TQ_WRAP_FN(1121AE)
TQ_WRAP_FN(11221E)
TQ_WRAP_FN(11225C)
TQ_WRAP_FN(11235A)
TQ_WRAP_FN(112376)
TQ_WRAP_FN(11257E)
TQ_WRAP_FN(1127C0)
TQ_WRAP_FN(112848)
TQ_WRAP_FN(112914)
TQ_WRAP_FN(11291E)
TQ_WRAP_FN(112928)
TQ_WRAP_FN(112932)
TQ_WRAP_FN(11293C)
TQ_WRAP_FN(1129BC)
TQ_WRAP_FN(112ADA)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(1120A8), TQ_ROW_FN(112136), TQ_ROW_FN(1121A0), TQ_ROW_FN(1121AE), TQ_ROW_FN(11221E),
    TQ_ROW_FN(11225C), TQ_ROW_FN(11235A), TQ_ROW_FN(112376), TQ_ROW_FN(11257E), TQ_ROW_FN(1127C0),
    TQ_ROW_FN(112848), TQ_ROW_FN(112914), TQ_ROW_FN(11291E), TQ_ROW_FN(112928), TQ_ROW_FN(112932),
    TQ_ROW_FN(11293C), TQ_ROW_FN(1129BC), TQ_ROW_FN(112ADA),
};

}  // namespace

const tq_native_group_t tq_rows_fn_1120A8 = {"fn_1120A8", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
