/*
 * Gives an object its stats and carries out its end. Payment and removal are separate steps:
 * Stat_CreditKiller only adds the points, while Stat_EndPath plays the sound, spawns debris and
 * changes state, so an object can end unpaid. A vortex catch uses neither and goes through the
 * shared timer relay and explosion tick.
 */
#include "game/enemies/stage_enemies_1/stat_record.h"

#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_0CC11C.h"
#include "native/vqmem_shim.h"

void Stat_Load(native_ctx_t* c, uint32_t obj, uint32_t rec) { Obj_0CBE66(c, obj, rec); }

void Stat_CreditKiller(native_ctx_t* c, uint32_t obj) {
    const uint32_t player = Obj_0CBDDE(c, obj);
    // The points sit in the OBJ_BEHAVIOUR_TIMER word, so writing that timer changes what a kill
    // pays.
    wr32(c, player + coll_rec::SCORE, rd32(c, player + coll_rec::SCORE) + rd16(c, obj + STAT_POINTS));
}

uint32_t Stat_Debris(native_ctx_t* c, uint32_t obj, uint16_t kind) {
    return Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, Obj_13E4D0(c, obj, kind));
}

uint32_t Stat_EndPath(native_ctx_t* c, uint32_t obj, uint32_t end_state, StatDebris how) {
    Sound_PlayHooked(c, int16_t(rd8(c, obj + STAT_DEATH_SOUND)));
    const uint32_t debris = how == StatDebris::packed ? Stat_Debris(c, obj, STAT_DEBRIS_KIND)
                                                      : Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ITEM_GROUP, 1, STAT_DEBRIS_KIND);
    Obj_SetState(c, obj, end_state);
    return debris;
}

int Stat_VortexCatch(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, rd16(c, obj + STAT_POINTS));
    return Obj_ExplodeTick(c, obj);
}
