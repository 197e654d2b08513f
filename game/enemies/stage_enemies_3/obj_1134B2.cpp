// The smoke emitter that follows a multi-part body: idle while the body
// fights, it puffs smoke and debris from the body once the body is dying
// (which it also lets sink) or captured (ever denser as the captured time
// runs out), and when the body is gone it bursts and shows the 20000 points
// of an armour kill.
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/obj_1134B2.h"
#include "game/objects/obj_117B44.h"
#include "game/objects/obj_13E4EE.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint16_t BURST_DEBRIS = 5, PUFF_ARG = 0x0600, PUFF_DEBRIS = 2;
constexpr uint16_t BURST_GROUP = EXPLOSION_GROUP_FIRST + 1;
constexpr uint32_t SINK_X = 0x4000, SINK_Y = 0x8000;

void at_body(native_ctx_t* c, uint32_t obj, uint32_t body) {
    wr16(c, obj + OBJ_X, rd16(c, body + OBJ_X));
    wr16(c, obj + OBJ_Y, rd16(c, body + OBJ_Y));
}

void burst(native_ctx_t* c, uint32_t obj, uint32_t body) {
    Sound_PlayHooked(c, SOUND_EXPLOSION);
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, BURST_GROUP, 1, BURST_DEBRIS);
    at_body(c, obj, body);
    if (Mp_Has(c, body, MP_ARMOUR_KILL))
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, PART_GROUP_FIRST, PART_GROUP_COUNT, MP_KILL_POINTS);
    Obj_SetState(c, obj, SMOKE_STATE_FREE);
}

// Puffs every fourth frame while dying; captured, on every eighth frame
// with a chance that grows as the body's captured timer runs down.
bool puffs_now(native_ctx_t* c, uint32_t body) {
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    if (frame & 3) return false;
    if (Mp_Has(c, body, MP_DYING)) return true;
    if (frame & 7) return false;
    return s16(Mp_Random(c) & 0x3FF) >= s16at(c, body + OBJ_TIMER);
}

void puff(native_ctx_t* c, uint32_t obj) {
    const int32_t dx = int32_t(Mp_Random(c) & 63) - 32;
    const int32_t dy = int32_t(Mp_Random(c) & 31) - 16;
    const uint32_t offsets = uint32_t(dx) << 24 | (uint32_t(dy) & 0xFF) << 16;
    Obj_Spawn(c, obj, OBJ_STATE_PUFFS, PART_GROUP_FIRST, PART_GROUP_COUNT, offsets | PUFF_ARG);
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, PART_GROUP_FIRST, PART_GROUP_COUNT, offsets | PUFF_DEBRIS);
    if ((Mp_Random(c) & 3) == 0) Sound_PlayHooked(c, SOUND_SMALL_BURST);
}

}  // namespace

int Obj_1134B2_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, SMOKE_STATE_WAIT);
    return 0;
}

int Obj_1134BA_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t body = Mp_Body(c, obj);
    if (Mp_Has(c, body, MP_GONE))
        Obj_SetState(c, obj, SMOKE_STATE_FREE);
    else if (Mp_Has(c, body, MP_CAPTURED | MP_DYING))
        Obj_SetState(c, obj, SMOKE_STATE_EMIT);
    else
        Obj_SetState(c, obj, SMOKE_STATE_WAIT);
    return 0;
}

int Obj_1134E6_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t body = Mp_Body(c, obj);
    if (Mp_Has(c, body, MP_GONE)) {
        burst(c, obj, body);
        return 0;
    }
    if (Mp_Has(c, body, MP_DYING)) {
        wr32(c, body + OBJ_X, rd32(c, body + OBJ_X) - SINK_X);
        wr32(c, body + OBJ_Y, rd32(c, body + OBJ_Y) + SINK_Y);
    }
    at_body(c, obj, body);
    if (puffs_now(c, body)) puff(c, obj);
    Obj_SetState(c, obj, SMOKE_STATE_EMIT);
    return 0;
}

int Obj_113644_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}
