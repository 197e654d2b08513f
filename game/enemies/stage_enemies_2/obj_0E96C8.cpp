// The triple gunner: a scripted enemy whose list fires three shots down and to
// both sides on the frames that ask for it, and that can be hit only while its
// script says so.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0E96C8.h"
#include "game/objects/obj_0DC076.h"
#include "native/vqmem_shim.h"

namespace {

// One tick does the work, in a fixed order: death, scripted movement, list change, firing, hit
// handling, drawing and finally the vortex. The script and the list divide the job between them.
// The script moves the enemy and can ask for a new list through LIST_REQUEST, while the list marks
// the frames that fire through OBJ_FIRE_POINT.
constexpr uint32_t MOVER = 0x0E98C6;
constexpr uint32_t CAUGHT_FRAME = 0x05E3B4;
constexpr uint32_t POINTS = 300;
constexpr uint16_t HEADINGS[3] = {45, 90, 135};
constexpr uint8_t FL_CAN_BE_HIT = 0x40;
constexpr uint32_t LIST_REQUEST = OBJ_TIMER;  // byte +6: the TRIPLE_GUNNER_LISTS entry to start next, 0 none

int destruction(native_ctx_t* c, uint32_t obj) {
    Pod_Explosion(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, 32, 20, 0, 0);
    Obj_StartDying(c, obj);
    return 0;
}

}  // namespace

int Obj_E96C8_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit(c, obj, POINTS);
        return destruction(c, obj);
    }
    if (Enemy_ClearAll(c)) return destruction(c, obj);
    const int moved = Pod_ScriptedMove(c, obj, MOVER, false);
    if (moved < 0) return -1;
    // The end of the script removes the enemy without an explosion or points.
    if (moved > 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint8_t request = rd8(c, obj + LIST_REQUEST);
    // The request is cleared once taken, or the list would restart each frame. Setting the list
    // before Obj_AnimStep lets its first step count in this frame. A request of 2 reads the entry
    // 8 bytes into the table.
    if (request != 0) {
        Obj_SetAnim(c, obj, rd32(c, TRIPLE_GUNNER_LISTS + 4 * uint32_t(request)));
        wr8(c, obj + LIST_REQUEST, 0);
    }
    Obj_AnimStep(c, obj);
    if (rd16(c, obj + OBJ_FIRE_POINT) != 0) {
        for (const uint16_t heading : HEADINGS) {
            const uint32_t shot = Pod_SpawnAt(c, obj, SHOT_STATE_LAUNCHED, 23, 10);
            // With no free object the remaining shots of this volley are dropped, but the enemy
            // itself lives on.
            if (shot == OBJ_NONE) break;
            wr16(c, shot + OBJ_FRAME, 0);
            wr16(c, shot + MOVE_HEADING, heading);
        }
    }
    if (rd8(c, obj + OBJ_FLAGS) & FL_CAN_BE_HIT) Obj_0D0DC2(c, obj);
    Obj_HitFlash(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The enemy has already been drawn normally when a capture is noticed; the caught frame and
    // its small shift are set afterwards for Obj_ExplodeTick.
    if (!Obj_InVortex(c, obj)) return 0;
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, POINTS);
    wr32(c, obj + OBJ_FRAME, CAUGHT_FRAME);
    add_word(c, obj + OBJ_X, 6);
    add_word(c, obj + OBJ_Y, 7);
    return Obj_ExplodeTick(c, obj);
}
