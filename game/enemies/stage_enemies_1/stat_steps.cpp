/*
 * Gathers the end, catch, draw and player-list steps that state code chains together.
 * Stat_EndIfDead and Stat_CatchIfVortex return true once they have taken the object over, and
 * Stat_VisibleFrame serves an object that goes on. Players are walked by index from 0 up to
 * Stat_PlayerCount.
 */
#include "game/enemies/stage_enemies_1/stat_steps.h"

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/stat_record.h"
#include "game/objects/enemy_bullet.h"
#include "native/vqmem_shim.h"

namespace {
// The list holds two records; a count beyond this is not the game's.
constexpr int16_t PLAYERS_CAP = 2;
}  // namespace

// Signed, so overkill counts: 0xFFFFFFFF reads as -1.
bool Stat_Destroyed(native_ctx_t* c, uint32_t obj) { return int32_t(rd32(c, obj + OBJ_HP)) <= 0; }

bool Stat_EndIfDead(native_ctx_t* c, uint32_t obj, uint32_t end_state, uint32_t* debris, StatDebris how) {
    // Hit points are tested first, so an object destroyed in the same frame as a clear still pays.
    if (Stat_Destroyed(c, obj))
        Stat_CreditKiller(c, obj);
    else if (!Enemy_ClearAll(c))
        return false;
    const uint32_t d = Stat_EndPath(c, obj, end_state, how);
    if (debris) *debris = d;
    return true;
}

bool Stat_CatchIfVortex(native_ctx_t* c, uint32_t obj, uint32_t frame, int* result) {
    if (!Obj_InVortex(c, obj)) return false;
    if (frame) wr32(c, obj + OBJ_FRAME, frame);
    *result = Stat_VortexCatch(c, obj);
    return true;
}

int Stat_VisibleFrame(native_ctx_t* c, uint32_t obj) {
    Obj_SubScrollVel(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

int Stat_PlayerCount(native_ctx_t* c) {
    const int16_t n = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    // Counts 0 to 2 pass unchanged, 3 gives -1, and a negative word becomes 0.
    if (n > PLAYERS_CAP) return -1;
    return n < 0 ? 0 : n;
}

uint32_t Stat_Player(native_ctx_t* c, int index) { return rd32(c, RAM_PLAYERS_IN_PLAY + 4 * uint32_t(index)); }

bool Stat_ListEnded(native_ctx_t* c, uint32_t obj, uint32_t list) {
    return s16at(c, list + ext_l(rd16(c, obj + OBJ_ANIM_LIST))) <= 0;
}
