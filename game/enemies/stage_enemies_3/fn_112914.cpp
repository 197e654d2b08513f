// Parallax scenery: five sprites, one start each, that wait for their
// background phase and then drift left by their own factor of the scroll
// speed and playfield 3's factor, until they are 160 pixels past the left
// edge.
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_3/fn_112914.h"
#include "game/enemies/stage_enemies_3/scenery_sprites.h"
#include "native/vqmem_shim.h"

namespace {

// {u32 frame, u32 x, u32 y, u32 parallax factor}
enum : uint32_t { REC_FRAME = 0, REC_X = 4, REC_Y = 8, REC_FACTOR = 12, REC_SIZE = 16 };
constexpr uint32_t RECORDS[5] = {0x112946, 0x112956, 0x112966, 0x112976, 0x112986};
constexpr uint32_t PHASE = OBJ_PARAM + 2;  // s16 the phase it appears at
constexpr int16_t GONE_LEFT = -160;

// The middle word of a 16.16 value: 8.8.
int16_t mid(uint32_t v) { return s16(v >> 8); }

int start(native_ctx_t* c, native_regs_t* r, uint32_t rec) {
    const uint32_t obj = r->a[0];
    Obj_ResetFields(c, obj);
    wr32(c, obj + OBJ_FRAME, rd32(c, rec + REC_FRAME));
    wr32(c, obj + OBJ_X, rd32(c, rec + REC_X));
    wr32(c, obj + OBJ_Y, rd32(c, rec + REC_Y));
    wr32(c, obj + SCENERY_FACTOR, rd32(c, rec + REC_FACTOR));
    r->a[1] = rec + REC_SIZE;
    Obj_SetState(c, obj, SCENERY_PARALLAX_STATE_DRIFTING);
    return 0;
}

}  // namespace

int Fn_112914(native_ctx_t* c, native_regs_t* r) { return start(c, r, RECORDS[0]); }
int Fn_11291E(native_ctx_t* c, native_regs_t* r) { return start(c, r, RECORDS[1]); }
int Fn_112928(native_ctx_t* c, native_regs_t* r) { return start(c, r, RECORDS[2]); }
int Fn_112932(native_ctx_t* c, native_regs_t* r) { return start(c, r, RECORDS[3]); }
int Fn_11293C(native_ctx_t* c, native_regs_t* r) { return start(c, r, RECORDS[4]); }

int Fn_1129BC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (s16at(c, RAM_BG_PHASE) >= s16at(c, obj + PHASE)) {
        const int16_t layer = int16_t((mid(rd32(c, RAM_SCROLL_VEL)) * mid(rd32(c, RAM_PF3_VEL_X))) >> 8);
        const int32_t step = int32_t(mid(rd32(c, obj + SCENERY_FACTOR))) * layer;
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - uint32_t(step));
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
        if (s16at(c, obj + OBJ_X) < GONE_LEFT) {
            Obj_Free(c, obj);
            return 0;
        }
    }
    Obj_SetState(c, obj, SCENERY_PARALLAX_STATE_DRIFTING);
    return 0;
}
