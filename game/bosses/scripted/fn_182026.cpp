// Two short-lived states of the script-driven enemies: a sprite that flies
// its list script while it shrinks away, and the companion the lurking enemy
// keeps in reserve, which waits until the bomb vortex comes and then goes.
#include <array>

#include "game/bosses/scripted/fn_182026.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_182026(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18301C(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t RET_FREE = 0x18302C;
constexpr uint32_t COUNTER = 100;  // u16 frames left to shrink
constexpr uint8_t ZOOM_STEP = 12, ZOOM_LAST_STEP = 237, ZOOM_SMALLEST = 248;
constexpr uint8_t FLIPPED = 1;

uint8_t shrunk(uint8_t zoom) { return zoom < ZOOM_LAST_STEP ? uint8_t(zoom + ZOOM_STEP) : ZOOM_SMALLEST; }

}  // namespace

// The sprite keeps its place as it shrinks: an unflipped one moves right by
// an eighth of its x zoom, and every one moves down with its y zoom.
int Fn_182026(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    const uint8_t zx = shrunk(rd8(c, obj + OBJ_ZOOM + 1)), zy = shrunk(rd8(c, obj + OBJ_ZOOM));
    wr8(c, obj + OBJ_ZOOM + 1, zx);
    wr8(c, obj + OBJ_ZOOM, zy);
    if (rd8(c, obj + OBJ_FLIP) != FLIPPED) wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + zx / 8));
    const uint32_t height = rd16(c, rd32(c, obj + OBJ_FRAME));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + (((height * zy) >> 5) & 0x7F)));
    sprite_centre(c, obj);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const int16_t left = int16_t(rd16(c, obj + COUNTER) - 1);
    wr16(c, obj + COUNTER, uint16_t(left));
    if (left > 0) Obj_SetState(c, obj, SHORT_STATES_STATE_SHRINKING);
    else Obj_Free(c, obj);
    script_play_sounds(c, sounds);
    return 0;
}

// Until the vortex comes the lurking enemy moves itself into this object,
// which then runs the enemy body instead.
int Fn_18301C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], a7 = r->a[7];
    if (Bomb_VortexOpen(c)) {
        stack_below(c, a7, {obj, RET_FREE, r->a[1], obj, r->d[0]});
        Obj_Free(c, obj);
    } else {
        Obj_SetState(c, obj, SHORT_STATES_STATE_RESERVE);
    }
    r->a[7] = a7 + 4;
    return 0;
}

TQ_WRAP_FN(182026)
TQ_WRAP_FN(18301C)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(182026), TQ_ROW_FN(18301C)};

}  // namespace

const tq_native_group_t tq_rows_fn_182026 = {"fn_182026", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
