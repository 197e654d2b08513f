// The beam gun of the multi-part enemies: it sits on its body, charges for
// 50 frames, then for 80 frames lets out a beam piece every fourth frame.
// The pieces fly left from the body, or right as player weapons once the
// enemy has changed sides, and burst into debris when hit or when the bomb
// goes off.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/multipart_shots.h"
#include "game/enemies/stage_enemies_3/obj_116030.h"
#include "game/objects/obj_0D901A.h"
#include "native/vqmem_shim.h"

namespace {

// Takes a beam gun from charging to firing and runs the pieces it spawns. The gun's set-up ties it
// to the body, the charging tick animates it there, and the firing tick only counts down and
// spawns. A piece ties itself to the same body, fixes its side and direction at birth, then flies
// by itself until it leaves the screen, is hit, or meets the vortex or the bomb. The body's status
// flags steer both, and they are read through the parent link that each set-up rewrites.
constexpr uint32_t PIECE_START = 0x116118, PIECE = 0x1161C4;
constexpr uint32_t PIECE_ANIM = 0x116270, PIECE_FRAME = 0x5BECC;

constexpr int16_t GUN_DX = -120, GUN_DY = 0;
constexpr uint16_t CHARGE_FRAMES = 50, FIRE_FRAMES = 80;
constexpr int16_t PIECE_DX = -92, PIECE_DY = -8;
constexpr uint8_t PIECE_COLOUR = 14;
constexpr uint16_t PIECE_SPEED = 30, PIECE_HP = 100, PIECE_ATTACK = 1;
constexpr int16_t PIECE_TOP = 4, PIECE_BOTTOM = 27;
// The two boxes mirror each other across a width of 80: 79 - 4 is 75 and 79 - 24 is 55.
constexpr int16_t LEFTWARD_LEFT = 4, LEFTWARD_RIGHT = 24, RIGHTWARD_LEFT = 55, RIGHTWARD_RIGHT = 75;
constexpr uint16_t LEFTWARD = 0x8000, RIGHTWARD = 0;
constexpr uint16_t PIECE_X_SPAN = 398;    // x -79..319 as (x + 79) unsigned
constexpr int16_t BURST_DX = 32, BURST_DY = 8;

constexpr uint32_t GUN_CLEARED_WORDS[] = {OBJ_FLIP, OBJ_ZOOM, OBJ_ANIM_LIST, OBJ_ANIM_TIMER};

// The gun works while its body neither dies nor has lost its core on the enemy's own side.
bool body_fires(uint8_t status) {
    // Dying stops the gun on either side, while a lost core stops it only until the body is
    // captured.
    return !(status & MP_DYING) && !((status & MP_CORE_LOST) && !(status & MP_CAPTURED));
}

// The gun and its pieces belong to the body their parent carries.
uint32_t take_grandparent(native_ctx_t* c, uint32_t obj) {
    // Call this once per object, since a second call would climb one level too far. A piece finds
    // the body through its gun only because the gun has already replaced its own parent.
    const uint32_t body = Mp_Body(c, Mp_Body(c, obj));
    wr32(c, obj + OBJ_PARENT, body);
    return body;
}

}  // namespace

int Obj_116030_Tick(native_ctx_t* c, uint32_t gun) {
    take_grandparent(c, gun);
    for (const uint32_t w : GUN_CLEARED_WORDS) wr16(c, gun + w, 0);
    wr16(c, gun + PART_DX, uint16_t(GUN_DX));
    wr16(c, gun + PART_DY, uint16_t(GUN_DY));
    Sound_PlayHooked(c, SOUND_CHARGE_HUM);
    wr16(c, gun + OBJ_TIMER, CHARGE_FRAMES);
    Obj_SetState(c, gun, BEAM_GUN_STATE_CHARGING);
    return 0;
}

int Obj_116078_Tick(native_ctx_t* c, uint32_t gun) {
    const uint32_t body = Mp_Body(c, gun);
    // Checked before anything is drawn, so a gun whose body can no longer fire vanishes in the
    // middle of its charge.
    if (!body_fires(Mp_Status(c, body))) {
        Obj_Free(c, gun);
        return 0;
    }
    if (Obj_Animate(c, gun, BEAM_GUN_ANIM) < 0) return -1;
    Obj_113400_FollowParent(c, gun);
    if (Obj_DrawSprite(c, gun) < 0) return -1;
    if (Timer_Expired(c, gun + OBJ_TIMER)) {
        wr16(c, gun + OBJ_TIMER, FIRE_FRAMES);
        Obj_SetState(c, gun, BEAM_GUN_STATE_FIRING);
    } else {
        Obj_SetState(c, gun, BEAM_GUN_STATE_CHARGING);
    }
    return 0;
}

int Obj_1160C4_Tick(native_ctx_t* c, uint32_t gun) {
    if (body_fires(Mp_Status(c, Mp_Body(c, gun)))) {
        const uint16_t t = rd16(c, gun + OBJ_TIMER);
        // The count runs from 80 down to 1, so pieces come at 80, 76 and so on to 4, twenty in
        // all.
        if ((t & 3) == 0) Obj_Spawn(c, gun, PIECE_START, ITEM_GROUP, 1, 0);
        wr16(c, gun + OBJ_TIMER, uint16_t(t - 1));
        if (int16_t(t - 1) > 0) {
            Obj_SetState(c, gun, BEAM_GUN_STATE_FIRING);
            return 0;
        }
    }
    // Reached both when the count runs out and when the body can no longer fire, which cuts the
    // beam short.
    Obj_Free(c, gun);
    return 0;
}

int Obj_116118_Tick(native_ctx_t* c, uint32_t piece) {
    const uint32_t body = take_grandparent(c, piece);
    Obj_ResetFields(c, piece);
    // The side is read once and stored in the piece, so pieces already in flight keep their side
    // and direction if the body is captured later.
    const bool theirs = Mp_Has(c, body, MP_CAPTURED);
    wr16(c, piece + OBJ_BOX_LEFT, uint16_t(theirs ? RIGHTWARD_LEFT : LEFTWARD_LEFT));
    wr16(c, piece + OBJ_BOX_RIGHT, uint16_t(theirs ? RIGHTWARD_RIGHT : LEFTWARD_RIGHT));
    wr16(c, piece + OBJ_ANGLE, theirs ? RIGHTWARD : LEFTWARD);
    wr16(c, piece + SHOT_SIDE, theirs ? 0xFFFF : 0);
    wr16(c, piece + OBJ_BOX_TOP, uint16_t(PIECE_TOP));
    wr16(c, piece + OBJ_BOX_BOTTOM, uint16_t(PIECE_BOTTOM));
    wr16(c, piece + OBJ_SPEED, PIECE_SPEED);
    wr16(c, piece + OBJ_ATTACK, PIECE_ATTACK);
    wr16(c, piece + OBJ_HP, PIECE_HP);
    wr32(c, piece + OBJ_FRAME, PIECE_FRAME);
    wr16(c, piece + PART_DX, uint16_t(PIECE_DX));
    wr16(c, piece + PART_DY, uint16_t(PIECE_DY));
    // Places the piece once, from the body and the offsets just written. Its own tick never calls
    // this again, so the piece does not move with the body afterwards.
    Obj_113400_FollowParent(c, piece);
    wr8(c, piece + OBJ_COLOUR, PIECE_COLOUR);
    Sound_PlayHooked(c, SOUND_BEAM);
    Obj_SetState(c, piece, PIECE);
    return 0;
}

int Obj_1161C4_Tick(native_ctx_t* c, uint32_t piece) {
    if (Shot_Alive(c, piece)) {
        Shot_SideList(c, piece, rd16(c, piece + SHOT_SIDE));
        Obj_MoveByAngle(c, piece, rd8(c, piece + OBJ_ANGLE));
        if (Obj_Animate(c, piece, PIECE_ANIM) < 0) return -1;
        if (Obj_InVortex(c, piece)) return Obj_ExplodeTick(c, piece) < 0 ? -1 : 0;
        // A bomb burst skips the drawing and falls through to the same debris end as a piece that
        // is no longer alive.
        if (!(rd8(c, RAM_BOMB_STATE) & BOMB_BURST)) {
            if (Obj_DrawSprite(c, piece) < 0) return -1;
            // An x of -80 wraps to 65535, so one unsigned comparison catches both edges: 319 gives
            // 398 and stays, 320 gives 399 and is freed.
            if (uint16_t(rd16(c, piece + OBJ_X) + 79) > PIECE_X_SPAN)
                Obj_Free(c, piece);
            else
                Obj_SetState(c, piece, PIECE);
            return 0;
        }
    }
    // The piece itself is shifted first, so that the debris starts 32 to the right of its position
    // and 8 below it.
    add_word(c, piece + OBJ_X, BURST_DX);
    add_word(c, piece + OBJ_Y, BURST_DY);
    Shot_DebrisEnd(c, piece, true);
    return 0;
}
