// The diver: a scripted enemy bent by the curve step, which dives when a
// player passes beneath it and swerves each time it is hit.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/objects/obj_0DC076.h"
#include "native/vqmem_shim.h"

namespace {

// Runs one scripted enemy frame by frame. The tick deals with the endings first (vortex, no hit
// points left, clear-all), then moves the object by its script, adds the curve to its y and only
// then calls react(), so the player test sees this frame's position. react() swaps scripts and
// keeps its progress in SUB_STATE. Animation, collision entry, hit flash and drawing close the
// frame.
constexpr uint32_t MOVER = 0x0EAAEE;
constexpr uint32_t DIVE_SCRIPT = 0x0EAB6E, HIT_SCRIPT = 0x0EAB50, CRUISE_SCRIPT = 0x0EAB3E;
constexpr uint32_t POINTS = 5000;
constexpr int16_t BELOW_BIAS = 7, BELOW_REACH = 30, BELOW_GAP = 2;

constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6, below
enum : uint8_t { WATCHING = 0, REACTING = 1 };

bool player_below(native_ctx_t* c, uint32_t obj) {
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    for (const uint32_t player : {PLAYER1_REC, PLAYER2_REC}) {
        if (s16at(c, player + PLAYER_LIVES) < 0) continue;
        // The bias shifts the window to the enemy's left: with x at 100, d is 93 minus the
        // player's x, so players from 63 to 123 count.
        const int16_t d = s16(uint32_t(x - s16at(c, player + OBJ_X) - BELOW_BIAS));
        if ((d < 0 ? -d : d) <= BELOW_REACH && s16at(c, player + OBJ_Y) >= int16_t(y + BELOW_GAP)) return true;
    }
    return false;
}

// A dive outranks a hit while watching. Once reacting, each further hit restarts HIT_SCRIPT, even
// in mid-dive, and cruising resumes only on an unhit frame with the angle back at 0.
void react(native_ctx_t* c, uint32_t obj) {
    const bool hit = rd8(c, obj + OBJ_HIT_BY) != 0;
    if (rd8(c, obj + SUB_STATE) == WATCHING) {
        if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) return;
        if (player_below(c, obj)) {
            Obj_SetScript(c, obj, DIVE_SCRIPT);
            wr8(c, obj + SUB_STATE, REACTING);
        } else if (hit) {
            Obj_SetScript(c, obj, HIT_SCRIPT);
            wr8(c, obj + SUB_STATE, REACTING);
        }
    } else if (rd8(c, obj + SUB_STATE) == REACTING) {
        if (hit) {
            Obj_SetScript(c, obj, HIT_SCRIPT);
        } else if (rd8(c, obj + OBJ_ANGLE) == 0) {
            Obj_SetScript(c, obj, CRUISE_SCRIPT);
            wr8(c, obj + SUB_STATE, WATCHING);
        }
    }
}

int destruction(native_ctx_t* c, uint32_t obj) {
    Pod_Explosion(c, obj, EXPL_STATE_BREAK_UP_SCROLLED, 16, 16, 0, 0);
    Obj_StartDying(c, obj);
    return 0;
}

}  // namespace

int Obj_EA8EE_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent(c, POINTS);
        return Obj_0CEF0E(c, obj);
    }
    // Signed, so damage that takes the hit points below zero still counts as destroyed.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit(c, obj, POINTS);
        return destruction(c, obj);
    }
    if (Enemy_ClearAll(c)) return destruction(c, obj);
    const int moved = Pod_ScriptedMove(c, obj, MOVER, true);
    if (moved < 0) return -1;
    // A positive result ends the object here with neither points nor explosion.
    if (moved > 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    int32_t curve_x = 0, curve_y = 0;
    if (Obj_0CF898(c, obj, &curve_x, &curve_y) < 0) return -1;
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(curve_y));
    react(c, obj);
    Obj_AnimStep(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}
