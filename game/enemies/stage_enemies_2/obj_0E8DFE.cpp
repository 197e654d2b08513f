// The hatch carrier: it waits for a player beneath, opens its hatch (at times
// with a flash), and blows up with a ring of eight shots when its weak point
// is destroyed. It never draws itself: its drawer child draws it, and the
// extra part below it while the hatch is open.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0E8DFE.h"
#include "game/objects/obj_0DC076.h"
#include "native/vqmem_shim.h"

namespace {

// Four cooperating objects are driven here: the carrier, its drawer, a weak point and a flash.
// They communicate through the carrier's SUB_STATE byte. The carrier moves it forward from WAITING
// to OPEN, the weak point writes BLOW_UP into it, and the other objects end themselves when they
// read ENDED. Any path that finishes the carrier must therefore store ENDED, or its children would
// go on following a dead record. The start ticks prepare a record for one frame and hand over to
// the main ticks.
constexpr uint32_t WEAK_POINT_MOVER = 0x0E9502;
constexpr uint32_t APPROACH_SCRIPT = 0x0E92AC, OPENING_SCRIPT = 0x0E92E8, OPEN_SCRIPT = 0x0E92FA;
constexpr uint32_t CLOSED_LIST = 0x0E9316, OPENING_LIST = 0x0E938E;
constexpr uint32_t DRAWER_LIST = 0x0E946E, FLASH_LIST = 0x0E9590;
constexpr uint32_t FLASH_MAIN = 0x0E9556;
constexpr uint32_t FLASH = 0x0E953A;
constexpr uint32_t POINTS = 200, WEAK_POINT_POINTS = 400;
constexpr int16_t APPROACH_BIAS = 15, APPROACH_REACH = 70;
constexpr uint8_t FLASH_CHANCE = 9;
constexpr int RING_SHOTS = 8;
constexpr int16_t RING_STEP = 45;
constexpr uint8_t FL_CAN_FLASH = 0x20;

constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6 of the carrier, below
// The order matters: the carrier's tick accepts the range WAITING to OPEN as normal play, and
// BLOW_UP lies outside it so that it is handled separately.
enum : uint8_t { ENDED = 0, WAITING = 1, APPROACHED = 2, OPENING = 3, OPEN = 4, BLOW_UP = 5 };

uint8_t sub_state(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + SUB_STATE); }

// Storing ENDED first is what releases the drawer, weak point and flash, which look at this byte
// and not at whether the carrier is alive.
int end(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + SUB_STATE, ENDED);
    Obj_StartDying(c, obj);
    return 0;
}

int explode(native_ctx_t* c, uint32_t obj) {
    Pod_Explosion(c, obj, EXPL_STATE_BREAK_UP_SCROLLED, 8, 16, 0, 0);
    return end(c, obj);
}

// Eight shots going down by 45 degrees from the aim angle; one that finds no
// room ends the carrier without its explosion.
int blow_up(native_ctx_t* c, uint32_t obj) {
    Obj_AimAtPlayers(c, obj, HATCH_MOVER);
    // A zero cooldown after aiming means no ring is fired, and the carrier goes straight to its
    // explosion.
    if (rd8(c, obj + ENEMY_COOLDOWN) != 0) {
        int16_t angle = s16at(c, obj + ENEMY_AIM_ANGLE);
        for (int i = 0; i < RING_SHOTS; i++) {
            const uint32_t shot = Pod_SpawnAt(c, obj, SHOT_STATE_LAUNCHED, 7, 9);
            if (shot == OBJ_NONE) return end(c, obj);
            wr16(c, shot + OBJ_FRAME, 0);
            wr16(c, shot + MOVE_HEADING, uint16_t(angle));
            // Starting from an aim of 30, the headings are 30, 345, 300, 255, 210, 165, 120 and
            // 75. Adding 360 after each negative step keeps them within 0 to 359.
            angle = int16_t(angle - RING_STEP);
            if (angle < 0) angle = int16_t(angle + 360);
        }
    }
    return explode(c, obj);
}

// Changes script, list and sub-state together, so that the carrier never runs one phase's script
// under another phase's rules.
void start_phase(native_ctx_t* c, uint32_t obj, uint32_t script, uint32_t list, uint8_t next) {
    Obj_SetScript(c, obj, script);
    Obj_SetAnim(c, obj, list);
    wr8(c, obj + SUB_STATE, next);
}

int by_sub_state(native_ctx_t* c, uint32_t obj) {
    switch (sub_state(c, obj)) {
    case WAITING:
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) && Pod_PlayerWithin(c, obj, APPROACH_BIAS, APPROACH_REACH))
            start_phase(c, obj, APPROACH_SCRIPT, CLOSED_LIST, APPROACHED);
        return 0;
    case APPROACHED:
        Obj_StepScript(c, obj);
        // The script is stepped first, so the flag is tested as it stands after this frame's step.
        // A random number is drawn only when the flag is set, and 9 of 256 values pass, so a
        // carrier may stay APPROACHED without ever opening this way.
        if ((rd8(c, obj + OBJ_FLAGS) & FL_CAN_FLASH) && (Obj_Next4Way(c) & 0xFF) < FLASH_CHANCE) {
            // The result of the spawn is not used: with no free object the hatch still goes on to
            // OPENING, just without a flash.
            Obj_Spawn(c, obj, FLASH, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
            start_phase(c, obj, OPENING_SCRIPT, OPENING_LIST, OPENING);
        }
        return 0;
    case OPENING:
        Obj_StepScript(c, obj);
        // Opening has no counter of its own; it lasts until OBJ_ANGLE reads 0 after a script step.
        if (rd8(c, obj + OBJ_ANGLE) == 0) start_phase(c, obj, OPEN_SCRIPT, CLOSED_LIST, OPEN);
        return 0;
    case OPEN:
        Obj_StepScript(c, obj);
        return 0;
    default:
        return -1;
    }
}

}  // namespace

int Obj_E8DFE_Tick(native_ctx_t* c, uint32_t obj) {
    // The vortex is tested first because this branch stores ENDED, a value the range check further
    // down would answer with -1. Storing it also ends the children while the carrier itself
    // carries on in Obj_0CEF0E.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, POINTS);
        wr8(c, obj + SUB_STATE, ENDED);
        return Obj_0CEF0E(c, obj);
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit(c, obj, POINTS);
        return blow_up(c, obj);
    }
    // A clear-all gives the explosion but neither the ring nor any points.
    if (Enemy_ClearAll(c)) return explode(c, obj);
    const uint8_t sub = sub_state(c, obj);
    // This has to precede the range check, which would reject BLOW_UP. The carrier's own POINTS
    // are not added here, since the weak point has already scored its larger amount.
    if (sub == BLOW_UP) return blow_up(c, obj);
    if (sub < WAITING || sub > OPEN) return -1;

    const int moved = Pod_ScriptedMove(c, obj, HATCH_MOVER, true);
    if (moved < 0) return -1;
    // A positive result ends the carrier quietly, with no explosion.
    if (moved > 0) return end(c, obj);
    if (by_sub_state(c, obj) < 0) return -1;
    Obj_0D0DC2(c, obj);
    Obj_HitFlash(c, obj);
    return 0;
}

int Obj_E940A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, ROM_EFFECT_MOVER);
    Obj_SetAnim(c, obj, DRAWER_LIST);
    Obj_SetState(c, obj, HATCH_DRAWER_MAIN);
    return 0;
}

// The drawer draws the carrier every frame, and itself below it except while
// the carrier waits or opens.
int Obj_E9426_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t carrier = rd32(c, obj + OBJ_PARENT);
    const uint8_t sub = sub_state(c, carrier);
    if (sub == ENDED) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // While this is skipped the drawer's list is not stepped either, so its animation resumes
    // where it stopped.
    if (sub != WAITING && sub != OPENING) {
        wr32(c, obj + OBJ_X, rd32(c, carrier + OBJ_X));
        wr32(c, obj + OBJ_Y, rd32(c, carrier + OBJ_Y));
        add_word(c, obj + OBJ_Y, 32);
        Obj_AnimStep(c, obj);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    }
    return Obj_DrawSprite(c, carrier) < 0 ? -1 : 0;
}

int Obj_E949E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, WEAK_POINT_MOVER);
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02) | 0x04));
    Obj_SetState(c, obj, HATCH_WEAK_POINT_MAIN);
    return 0;
}

int Obj_E94BC_Tick(native_ctx_t* c, uint32_t obj) {
    // The carrier is two links up: the weak point's parent is another child, whose own parent is
    // the carrier.
    const uint32_t carrier = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT);
    // Checking for ENDED before the hit points keeps a finished carrier from being set back to
    // BLOW_UP.
    if (sub_state(c, carrier) == ENDED) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) > 0) {
        wr32(c, obj + OBJ_X, rd32(c, carrier + OBJ_X));
        wr32(c, obj + OBJ_Y, rd32(c, carrier + OBJ_Y));
        Coll_AddEnemyHazard(c, obj);
        return 0;
    }
    // The weak point only leaves the order here; the carrier acts on it in its own next tick.
    wr8(c, carrier + SUB_STATE, BLOW_UP);
    Score_OnHit(c, obj, WEAK_POINT_POINTS);
    Obj_StartDying(c, obj);
    return 0;
}

int Obj_E953A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMoverB(c, obj, ROM_EFFECT_MOVER);
    Obj_SetAnim(c, obj, FLASH_LIST);
    Obj_SetState(c, obj, FLASH_MAIN);
    return 0;
}

int Obj_E9556_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t carrier = rd32(c, obj + OBJ_PARENT);
    if (sub_state(c, carrier) == ENDED) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Obj_AnimStep(c, obj);
    // The flash lasts as long as its list, and a zero timer ends it before another draw. It also
    // goes at once if the carrier ends first.
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, carrier + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, carrier + OBJ_Y));
    add_word(c, obj + OBJ_Y, -8);
    return Obj_DrawSprite(c, obj) < 0 ? -1 : 0;
}
