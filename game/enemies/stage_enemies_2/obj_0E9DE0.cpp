// Droppers: scripted enemies that fire straight down on marked frames and
// attack once a player comes within a rank-dependent distance. The scaled
// pair draws its offsets by its zoom and reacts only at full size. Neither
// draws itself: a drawer child does, and takes over its list requests.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0E9DE0.h"
#include "game/objects/obj_0DC076.h"
#include "native/vqmem_shim.h"

namespace {

// Two kinds of dropper share one tick, and their drawers share another, with a Dropper record or a
// flag selecting the differences. Dropper and drawer are linked by two bytes in the dropper's
// record. F_SUB_STATE tells the drawer when to end, and F_REQUEST names a list for both. The
// dropper reads the request without clearing it and the drawer clears it, so the dropper has to
// run first in a frame for both to see it.
constexpr uint32_t DRAWER_LISTS = 0x0EA2FA;  // u32 list by request
// The plain drawer's record is found by its hit-points word, which sits four
// bytes before the one of the record the scaled drawer uses.
constexpr uint32_t DRAWER_HP_WORD = 0x0EABBA;
constexpr uint32_t DRAWER_MOVER = DRAWER_HP_WORD - MOVER_HP;
constexpr uint32_t SCALED_SCRIPT = 0x0EA6E6;
constexpr uint32_t POINTS = 300;
constexpr uint16_t SHOT_HEADING = 90, EXPLOSION_HEADING = 180;
constexpr uint16_t FULL_SPEED = 10;
constexpr int16_t APPROACH_BIAS = 15;

enum : uint32_t { F_SUB_STATE = OBJ_TIMER, F_REQUEST = 34 };  // F_SUB_STATE: byte +6, below
enum : uint8_t { ENDED = 0, WAITING = 1, WATCHING = 2, ATTACKING = 3, DONE = 4 };

// Holds what differs between the two kinds: the scripts for attacking and closing, the explosion
// state, and whether offsets follow the zoom.
struct Dropper {
    bool scaled;
    uint32_t attack_script, closing_script, explosion;
};
constexpr Dropper PLAIN = {false, 0x0EA0B0, 0x0EA122, EXPL_STATE_SMALL_BURST};
constexpr Dropper SCALED = {true, 0x0EA7B2, 0x0EA824, EXPL_STATE_SMALL_BURST_ZOOMED};

uint8_t zoom(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + OBJ_ZOOM); }

// Grows with rank from 112 pixels (rank byte 0) to 150 (rank byte 255).
int16_t approach_reach(native_ctx_t* c) {
    // The rank counts in steps of four. At 127 the sum is 32 * 150 + 28800 = 33600, and dividing
    // by 256 gives 131 pixels.
    const uint32_t rank = rd8(c, RAM_RANK_BYTE);
    return int16_t((((rank + 1) >> 2) * 150 + 28800) >> 8);
}

// ENDED must be stored as well as the death started, because the drawer watches this byte and
// would otherwise go on drawing the dropper.
int end(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + F_SUB_STATE, ENDED);
    Obj_StartDying(c, obj);
    return 0;
}

int destruction(native_ctx_t* c, uint32_t obj, const Dropper& d) {
    // The speed is passed on so that the explosion starts with the dropper's own speed.
    const uint16_t speed = rd16(c, obj + MOVE_SPEED);
    if (!d.scaled) {
        Pod_Explosion(c, obj, d.explosion, 16, 20, EXPLOSION_HEADING, speed);
        return end(c, obj);
    }
    const uint32_t e = Pod_Explosion(c, obj, d.explosion, 0, 0, EXPLOSION_HEADING, speed);
    if (e != OBJ_NONE) {
        // The shifts shrink the plain kind's offsets of 16 and 20 with depth. A scale of 65536
        // gives exactly those, and 32768 gives 8 and 10. The zoom word is copied as well, so the
        // explosion is given the dropper's size.
        const uint32_t z = Enemy_DepthScale(c, obj);
        wr16(c, e + OBJ_FRAME, rd16(c, obj + OBJ_ZOOM));
        add_word(c, e + OBJ_X, int16_t(z >> 12));
        add_word(c, e + OBJ_Y, int16_t((z * 5) >> 14));
    }
    return end(c, obj);
}

// Runs after this frame's movement and list step. The states only move forward, and DONE has no
// way back, so a dropper attacks at most once.
int by_sub_state(native_ctx_t* c, uint32_t obj, const Dropper& d) {
    switch (rd8(c, obj + F_SUB_STATE)) {
    case WAITING:
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) wr8(c, obj + F_SUB_STATE, WATCHING);
        return 0;
    case WATCHING:
        // A non-zero zoom postpones the distance test without changing state, so the attack can
        // still begin later.
        if (d.scaled && zoom(c, obj) != 0) return 0;
        if (Pod_PlayerWithin(c, obj, APPROACH_BIAS, approach_reach(c))) {
            Obj_StartScript(c, obj, d.attack_script);
            wr8(c, obj + F_SUB_STATE, ATTACKING);
        }
        return 0;
    case ATTACKING:
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
            Obj_SetScript(c, obj, d.closing_script);
            wr8(c, obj + F_SUB_STATE, DONE);
        }
        return 0;
    case DONE:
        return 0;
    default:
        return -1;
    }
}

int dropper_tick(native_ctx_t* c, uint32_t obj, const Dropper& d) {
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit(c, obj, POINTS);
        return destruction(c, obj, d);
    }
    if (Enemy_ClearAll(c)) return destruction(c, obj, d);
    const uint8_t sub = rd8(c, obj + F_SUB_STATE);
    // ENDED falls outside this range too, so a dropper ticked here after it has finished reports
    // -1.
    if (sub < WAITING || sub > DONE) return -1;

    const int moved = Pod_ScriptedMove(c, obj, DROPPER_MOVER, false);
    if (moved < 0) return -1;
    if (moved > 0) return end(c, obj);
    const uint16_t speed = rd16(c, obj + MOVE_SPEED);
    // Below full speed the dropper is shifted up by the shortfall: at speed 4 the plain kind moves
    // by -6. The scaled kind multiplies the shortfall by its depth scale, so a scale of 32768
    // gives 196608 >> 16 = 3 and a shift of -3. The guard also keeps the unsigned difference from
    // wrapping.
    if (speed < FULL_SPEED) {
        if (!d.scaled) {
            add_word(c, obj + OBJ_Y, int16_t(speed - FULL_SPEED));
        } else {
            const uint32_t product = Enemy_DepthScale(c, obj) * uint32_t(FULL_SPEED - speed);
            add_word(c, obj + OBJ_Y, int16_t(-int16_t(product >> 16)));
        }
    }
    const uint8_t request = rd8(c, obj + F_REQUEST);
    // The request stays in place here because the drawer still needs it for its own list.
    if (request != 0) Obj_SetAnim(c, obj, rd32(c, DROPPER_LISTS + 4 * uint32_t(request)));
    Obj_AnimStep(c, obj);
    // Zero counts as a fire mark here, and only a negative word means no shot. If no object is
    // free, the shot is skipped and the dropper continues.
    if (s16at(c, obj + OBJ_FIRE_POINT) >= 0) {
        const uint32_t shot = Pod_SpawnAt(c, obj, SHOT_STATE_LAUNCHED, 23, 10);
        if (shot != OBJ_NONE) {
            wr16(c, shot + MOVE_HEADING, SHOT_HEADING);
            wr16(c, shot + OBJ_FRAME, 0);
        }
    }
    if (by_sub_state(c, obj, d) < 0) return -1;
    if (!d.scaled) {
        Obj_0D0DC2(c, obj);
        Obj_HitFlash(c, obj);
    } else {
        Obj_HitFlash(c, obj);
        // Away from full size the scaled kind skips this call, just as it skips the distance test.
        if (zoom(c, obj) == 0) Obj_0D0DC2(c, obj);
    }
    if (!Obj_InVortex(c, obj)) return 0;
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, POINTS);
    // The dropper goes on inside the vortex, but its drawer must stop, so ENDED is stored without
    // starting the death.
    wr8(c, obj + F_SUB_STATE, ENDED);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    return Obj_ExplodeTick(c, obj);
}

// The drawers end with their dropper, take over its list requests, and draw
// it after themselves.
int drawer_tick(native_ctx_t* c, uint32_t obj, bool scaled) {
    const uint32_t dropper = rd32(c, obj + OBJ_PARENT);
    if (rd8(c, dropper + F_SUB_STATE) == ENDED) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (!scaled) {
        wr32(c, obj + OBJ_X, rd32(c, dropper + OBJ_POS_X));
        wr32(c, obj + OBJ_Y, rd32(c, dropper + OBJ_POS_Y));
        add_word(c, obj + OBJ_X, -32);
        add_word(c, obj + OBJ_Y, 25);
    } else {
        // The zoom is copied first because the depth scale below is computed from the drawer's own
        // record.
        wr16(c, obj + OBJ_ZOOM, rd16(c, dropper + OBJ_ZOOM));
        wr32(c, obj + OBJ_X, rd32(c, dropper + OBJ_POS_X));
        wr32(c, obj + OBJ_Y, rd32(c, dropper + OBJ_POS_Y));
        const uint32_t z = Enemy_DepthScale(c, obj);
        // A scale of 65536 gives 32 to the left and 25 down, the same as the plain drawer; half
        // that scale gives 16 and 12.
        add_word(c, obj + OBJ_X, int16_t(-int16_t(z >> 11)));
        add_word(c, obj + OBJ_Y, int16_t((z * 25) >> 16));
    }
    const uint8_t request = rd8(c, dropper + F_REQUEST);
    // Clearing the byte in the dropper's record completes the request. Left set, it would restart
    // both lists on each frame.
    if (request != 0) {
        wr8(c, dropper + F_REQUEST, 0);
        Obj_SetAnim(c, obj, rd32(c, DRAWER_LISTS + 4 * uint32_t(request)));
    }
    Obj_AnimStep(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return Obj_DrawSprite(c, dropper) < 0 ? -1 : 0;
}

}  // namespace

int Obj_E9DE0_Tick(native_ctx_t* c, uint32_t obj) { return dropper_tick(c, obj, PLAIN); }
int Obj_EA45E_Tick(native_ctx_t* c, uint32_t obj) { return dropper_tick(c, obj, SCALED); }

int Obj_EA418_Tick(native_ctx_t* c, uint32_t obj) {
    // The drawer is spawned first because a dropper never draws itself; without one it would be
    // invisible, so it ends instead.
    if (Obj_Spawn(c, obj, DROPPER_SCALED_DRAWER, ENEMY_GROUP_FIRST, GROUP_PAIR, 0) == OBJ_NONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Obj_InitMover(c, obj, DROPPER_MOVER);
    Obj_StartScript(c, obj, SCALED_SCRIPT);
    // The drawer reads 0 as ENDED, so WAITING has to be in place before the drawer's main tick
    // first looks at it.
    wr8(c, obj + F_SUB_STATE, WAITING);
    Obj_SetState(c, obj, DROPPER_SCALED_MAIN);
    return 0;
}

int Obj_EA28C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, DRAWER_MOVER);
    // No list is chosen at the start; drawer_tick sets one when the dropper's record holds a
    // request.
    Obj_SetState(c, obj, DROPPER_DRAWER_MAIN);
    return 0;
}

int Obj_EA836_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, ROM_EFFECT_MOVER);
    Obj_SetState(c, obj, DROPPER_SCALED_DRAWER_MAIN);
    return 0;
}

int Obj_EA29E_Tick(native_ctx_t* c, uint32_t obj) { return drawer_tick(c, obj, false); }
int Obj_EA848_Tick(native_ctx_t* c, uint32_t obj) { return drawer_tick(c, obj, true); }
