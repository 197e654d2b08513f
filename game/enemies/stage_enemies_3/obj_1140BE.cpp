// The stage-table enemy's seven guns: each waits in its slot on the body
// until the body's fire count names it, leaps out and, at the end of the
// leap, releases a shot that grows, turns and flies off. Also the steps
// every shot of the multi-part enemies shares.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/multipart_shots.h"
#include "game/enemies/stage_enemies_3/obj_1140BE.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/player_shot.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t SLOT = 5;          // u8 the object's slot in its group
// The gun's phase shares its word with the animation timer, so setting it shifts where the gun's
// animation starts.
constexpr uint32_t GUN_PHASE = OBJ_ANIM_TIMER;

constexpr uint32_t SHOT_START = 0x11423E;
constexpr uint32_t DEBRIS_EFFECT = 1;  // the debris record behind the long at 0x0CD448

// Guns 0 to 6 sit at x offsets -36, -31 and so on up to -6.
constexpr int16_t GUN_FIRST_DX = -36, GUN_STEP_DX = 5, GUN_DY = -8;
constexpr uint16_t RISE_FRAMES = 20, LEAP_FRAMES = 30, LEAP_ANGLE = 80;

constexpr int16_t SHOT_FROM_GUN = 7;
constexpr uint32_t ONE = 0x10000;
constexpr uint16_t GUN_SHOT_SPEED = 10, SHOT_GROWTH_FRAMES = 24;
// The step takes 8 from both zoom bytes at once. Each starts at 192, room for 24 steps; a longer
// growth time would make the low byte borrow from the high one.
constexpr uint16_t SHOT_ZOOM = 0xC0C0, SHOT_ZOOM_STEP = 0x0808;
// In 16.16 this is 0.375 pixel a frame.
constexpr uint32_t SHOT_DRIFT = 0x6000;
constexpr int16_t SHOT_BOX_LEFT = 6, SHOT_BOX_RIGHT = 9, SHOT_BOX_TOP = 6, SHOT_BOX_BOTTOM = 9;
constexpr int16_t MIRRORED_DX = -3, MIRRORED_DY = -7;
constexpr uint16_t TERRAIN_PROBE = 8;

constexpr uint32_t GUN_CLEARED_WORDS[] = {OBJ_COLL_FLAGS, OBJ_ZOOM, OBJ_FLIP, OBJ_ANIM_LIST};
constexpr uint32_t SHOT_CLEARED_WORDS[] = {OBJ_FLIP, OBJ_ANIM_LIST, OBJ_ANIM_TIMER};

bool hit_terrain(native_ctx_t* c, uint32_t obj) {
    // One point 8 right of and below the position is tested. The sum wraps to 16 bits, so an x of
    // -4 probes 4.
    return Terrain_TestPoint(c, uint16_t(rd16(c, obj + OBJ_X) + TERRAIN_PROBE),
                             uint16_t(rd16(c, obj + OBJ_Y) + TERRAIN_PROBE)) != 0;
}

// The body still fights for its side: captured, or neither core lost nor dying.
bool body_fights(uint8_t status) { return (status & MP_CAPTURED) || !(status & (MP_CORE_LOST | MP_DYING)); }

// The shot's frame of growth: while growing it shrinks its zoom and drifts
// up and left; grown, it joins its side's list and flies.
void grow_or_fly(native_ctx_t* c, uint32_t shot, bool grown) {
    if (grown) {
        // Only a grown shot joins a side list, and it joins again on each frame it flies; while
        // growing it is in neither list through this step.
        Shot_SideList(c, shot, rd16(c, shot + GUN_SHOT_SIDE));
        Obj_MoveByAngle(c, shot, rd16(c, shot + OBJ_ANGLE));
    } else {
        wr16(c, shot + OBJ_ZOOM, uint16_t(rd16(c, shot + OBJ_ZOOM) - SHOT_ZOOM_STEP));
        // The whole long is changed, so the fractions add up from frame to frame.
        wr32(c, shot + OBJ_X, rd32(c, shot + OBJ_X) - SHOT_DRIFT);
        wr32(c, shot + OBJ_Y, rd32(c, shot + OBJ_Y) - SHOT_DRIFT);
    }
}

}  // namespace

// ---- the shots' shared steps ---------------------------------------------------------

void Shot_SideList(native_ctx_t* c, uint32_t shot, uint16_t side) {
    // Any nonzero side makes it a player's shot, zero a hazard to the player.
    if (side != 0)
        Shot_AppendPlayerShot(c, shot);
    else
        Coll_AddHazard(c, shot);
}

// The play area holds the least x, greatest x, least y and greatest y as signed words, edges
// included. On false the shot has already been freed, so the caller must not set a state on it.
bool Shot_KeepOnScreen(native_ctx_t* c, uint32_t shot) {
    const int16_t x = s16at(c, shot + OBJ_X), y = s16at(c, shot + OBJ_Y);
    if (x >= s16at(c, ROM_PLAY_AREA) && x <= s16at(c, ROM_PLAY_AREA + 2) &&
        y >= s16at(c, ROM_PLAY_AREA + 4) && y <= s16at(c, ROM_PLAY_AREA + 6))
        return true;
    Obj_Free(c, shot);
    return false;
}

// Hit points count as a signed long, so any fraction above zero is still alive. The shot is not
// freed here; each tick chooses its own ending.
bool Shot_Alive(native_ctx_t* c, uint32_t shot) {
    return !Enemy_ClearAll(c) && int32_t(rd32(c, shot + OBJ_HP)) > 0;
}

// With sound the shared death effect is started; without it the same debris record is set up by
// hand and the shot goes straight to the death state.
void Shot_DebrisEnd(native_ctx_t* c, uint32_t shot, bool sound) {
    if (sound) {
        Obj_StartDeathEffect(c, shot, DEBRIS_EFFECT);
        return;
    }
    const uint32_t effect = rd32(c, ROM_DEATH_EFFECTS + 4 * DEBRIS_EFFECT);
    // The list starts one word into the record, so that first word is skipped.
    wr32(c, shot + DEATH_LIST, effect + 2);
    wr16(c, shot + OBJ_ANIM_LIST, 0);
    wr16(c, shot + OBJ_ANIM_TIMER, 0);
    // A shot can end while still growing, so its leftover zoom is cleared before the debris plays.
    wr16(c, shot + OBJ_ZOOM, 0);
    wr16(c, shot + OBJ_FLIP, 0);
    Obj_SetState(c, shot, PROJ_STATE_DEATH);
}

// ---- the gun part --------------------------------------------------------------------

int Obj_1140BE_Tick(native_ctx_t* c, uint32_t gun) {
    for (const uint32_t w : GUN_CLEARED_WORDS) wr16(c, gun + w, 0);
    wr8(c, gun + OBJ_BASE_COLOUR, 0);
    // Slots 0, 1, 2 and 3 give phases 3, 2, 1 and 0, then it repeats, so neighbouring guns do not
    // animate in step.
    wr16(c, gun + GUN_PHASE, uint16_t(~rd8(c, gun + SLOT) & 3));
    const int32_t index = int32_t(rd32(c, gun + GUN_INDEX));
    wr16(c, gun + PART_DX, uint16_t(GUN_STEP_DX * index + GUN_FIRST_DX));
    wr16(c, gun + PART_DY, uint16_t(GUN_DY));
    // Must follow the clearing of the base colour, or the gun would take on a stale one.
    wr8(c, gun + OBJ_COLOUR, rd8(c, gun + OBJ_BASE_COLOUR));
    wr16(c, gun + OBJ_TIMER, RISE_FRAMES);
    Obj_SetState(c, gun, SLOT_GUN_STATE_WAITING);
    return 0;
}

int Obj_114108_Tick(native_ctx_t* c, uint32_t gun) {
    const uint32_t body = Mp_Body(c, gun);
    const uint8_t status = Mp_Status(c, body);
    // Checked first, so a gun does not outlive its body by waiting on.
    if (status & MP_GONE) {
        Obj_Free(c, gun);
        return 0;
    }
    // During the capture the gun holds still: it is not animated, moved or drawn here, and its
    // rise time does not run.
    if (!(status & MP_CAPTURING)) {
        if (Obj_Animate(c, gun, SLOT_GUN_ANIM) < 0) return -1;
        // The rise below is an offset from the position set here, so it has to come after.
        Obj_113400_FollowParent(c, gun);
        // Risen from its slot a quarter of the time left each frame.
        const uint16_t rise = rd16(c, gun + OBJ_TIMER);
        // The offset falls from 5 pixels at 20 frames left to 0 below 4. The test for zero keeps
        // the unsigned timer from wrapping.
        if (rise != 0) {
            wr16(c, gun + OBJ_TIMER, uint16_t(rise - 1));
            add_word(c, gun + OBJ_Y, int16_t(-(rise >> 2)));
        }
        // The fire count is one above the index: 1 names gun 0 and 7 names gun 6, while 0 names
        // none, which is how the body holds its fire.
        const uint8_t named = uint8_t(rd32(c, gun + GUN_INDEX) + 1);
        if (!(status & MP_DYING) && rd8(c, body + MP_FIRE) == named) {
            Sound_PlayHooked(c, SOUND_DROP);
            // The same timer now counts the leap, replacing any rise time left.
            wr16(c, gun + OBJ_TIMER, LEAP_FRAMES);
            wr16(c, gun + OBJ_ANGLE, LEAP_ANGLE);
            Obj_SetState(c, gun, SLOT_GUN_STATE_LEAPING);
            return 0;
        }
        if (Obj_DrawSprite(c, gun) < 0) return -1;
    }
    Obj_SetState(c, gun, SLOT_GUN_STATE_WAITING);
    return 0;
}

int Obj_11418E_Tick(native_ctx_t* c, uint32_t gun) {
    const uint32_t body = Mp_Body(c, gun);
    if (Mp_Has(c, body, MP_GONE)) {
        Obj_Free(c, gun);
        return 0;
    }
    // Speed is half the time left, so the leap starts at 15 and slows toward 0 as it ends.
    wr16(c, gun + OBJ_SPEED, uint16_t(rd16(c, gun + OBJ_TIMER) >> 1));
    Obj_MoveByAngle(c, gun, rd16(c, gun + OBJ_ANGLE));
    if (Obj_Animate(c, gun, SLOT_GUN_ANIM) < 0) return -1;
    // The vortex makes it let go of its shot at once.
    if (!Obj_InVortex(c, gun)) {
        if (Obj_DrawSprite(c, gun) < 0) return -1;
        if (!Timer_Expired(c, gun + OBJ_TIMER)) {
            Obj_SetState(c, gun, SLOT_GUN_STATE_LEAPING);
            return 0;
        }
    }
    // Read at release, not at the start of the leap: if the body began dying meanwhile, the shot
    // goes to the player's side. All ones keeps the side nonzero in either word.
    const uint32_t side = Mp_Has(c, body, MP_DYING) ? 0xFFFFFFFF : 0;
    // The shot finds its gun through Mp_Body, and the body by a second step from the gun.
    Obj_Spawn(c, gun, SHOT_START, SHOT_GROUP_FIRST, 2, side);
    Obj_SetState(c, gun, SLOT_GUN_STATE_SINKING);
    return 0;
}

// Rearms the gun: with a fresh rise time it goes back to waiting, where following the body brings
// it to its slot again.
int Obj_114212_Tick(native_ctx_t* c, uint32_t gun) {
    wr8(c, gun + OBJ_COLOUR, rd8(c, gun + OBJ_BASE_COLOUR));
    wr16(c, gun + OBJ_TIMER, RISE_FRAMES);
    Obj_SetState(c, gun, SLOT_GUN_STATE_WAITING);
    return 0;
}

// ---- the gun's shot ------------------------------------------------------------------

int Obj_11423E_Tick(native_ctx_t* c, uint32_t shot) {
    // Setup and the first frame of flight share this tick, so the shot is tested, moved and drawn
    // at once. Later frames run in Obj_1143C8_Tick.
    const uint32_t gun = Mp_Body(c, shot), body = Mp_Body(c, gun);
    wr16(c, shot + OBJ_X, uint16_t(rd16(c, gun + OBJ_X) + SHOT_FROM_GUN));
    wr16(c, shot + OBJ_Y, uint16_t(rd16(c, gun + OBJ_Y) + SHOT_FROM_GUN));
    // Gun i aims at 8i - 32.
    const uint32_t index = rd32(c, gun + GUN_INDEX);
    // Gun 0 gets 224 (-32), gun 4 gets 0 and gun 6 gets 16.
    wr16(c, shot + OBJ_ANGLE, uint16_t((index & 0xFF00) | ((index * 8 - 32) & 0xFF)));
    wr16(c, shot + OBJ_BOX_LEFT, uint16_t(SHOT_BOX_LEFT));
    wr16(c, shot + OBJ_BOX_RIGHT, uint16_t(SHOT_BOX_RIGHT));
    wr16(c, shot + OBJ_BOX_TOP, uint16_t(SHOT_BOX_TOP));
    wr16(c, shot + OBJ_BOX_BOTTOM, uint16_t(SHOT_BOX_BOTTOM));
    wr16(c, shot + OBJ_COLL_FLAGS, 0);
    wr16(c, shot + OBJ_ZOOM, SHOT_ZOOM);
    for (const uint32_t w : SHOT_CLEARED_WORDS) wr16(c, shot + w, 0);
    // One whole point in 16.16, so a single point of damage ends the shot.
    wr32(c, shot + OBJ_HP, ONE);
    wr32(c, shot + OBJ_ATTACK, ONE);
    wr16(c, shot + OBJ_SPEED, GUN_SHOT_SPEED);
    // Launched by a fighting body, the shot is mirrored to fly forward.
    if (rd16(c, shot + GUN_SHOT_SIDE) == 0) {
        // Mirrors the low byte as 128 - a: 224 becomes 160, 0 becomes 128 and 16 becomes 112. The
        // small shift after it applies to mirrored shots only.
        wr8(c, shot + OBJ_ANGLE + 1, uint8_t(-int32_t(rd8(c, shot + OBJ_ANGLE + 1)) - 128));
        add_word(c, shot + OBJ_X, MIRRORED_DX);
        add_word(c, shot + OBJ_Y, MIRRORED_DY);
    }
    wr16(c, shot + OBJ_TIMER, SHOT_GROWTH_FRAMES);

    const uint8_t status = Mp_Status(c, body);
    // The body's state counts as well as the shot's own: losing the core or dying ends the shot,
    // unless the body is captured. This first frame ends with the full death effect.
    if (!Shot_Alive(c, shot) || hit_terrain(c, shot) || (status & MP_GONE) || !body_fights(status)) {
        Shot_DebrisEnd(c, shot, true);
        return 0;
    }
    if (Obj_Animate(c, shot, SLOT_GUN_SHOT_ANIM) < 0) return -1;
    if (Obj_InVortex(c, shot)) return Obj_ExplodeTick(c, shot) < 0 ? -1 : 0;
    // Counts the first growth frame by hand: 24 becomes 23, so the shot still grows here.
    const uint16_t t = uint16_t(rd16(c, shot + OBJ_TIMER) - 1);
    wr16(c, shot + OBJ_TIMER, t);
    grow_or_fly(c, shot, int16_t(t) <= 0);
    if (Obj_DrawSprite(c, shot) < 0) return -1;
    // A shot that left the play area is already freed, so its state is left alone.
    if (Shot_KeepOnScreen(c, shot)) Obj_SetState(c, shot, SLOT_GUN_STATE_SHOT_TICK);
    return 0;
}

int Obj_1143C8_Tick(native_ctx_t* c, uint32_t shot) {
    const uint32_t body = Mp_Body(c, Mp_Body(c, shot));
    const uint8_t status = Mp_Status(c, body);
    if (!Shot_Alive(c, shot) || hit_terrain(c, shot) || !body_fights(status) || (status & MP_GONE)) {
        // Same tests as on the first frame, but from here on the shot ends without the sound.
        Shot_DebrisEnd(c, shot, false);
        return 0;
    }
    if (Obj_Animate(c, shot, SLOT_GUN_SHOT_ANIM) < 0) return -1;
    // Unlike the first frame, this does not run the explosion tick itself; it returns -1 before
    // the shot is moved or drawn.
    if (Obj_InVortex(c, shot)) return -1;
    grow_or_fly(c, shot, Timer_Expired(c, shot + OBJ_TIMER));
    if (Obj_DrawSprite(c, shot) < 0) return -1;
    // The game compares the words unsigned against the signed bounds and
    // keeps the shot only while x and y both lie outside them that way; on
    // screen both do, as the bounds are negative minima read unsigned.
    const uint16_t x = rd16(c, shot + OBJ_X), y = rd16(c, shot + OBJ_Y);
    const bool x_out = x < rd16(c, ROM_PLAY_AREA) || x > rd16(c, ROM_PLAY_AREA + 2);
    const bool y_out = y < rd16(c, ROM_PLAY_AREA + 4) || y > rd16(c, ROM_PLAY_AREA + 6);
    if (x_out && y_out)
        Obj_SetState(c, shot, SLOT_GUN_STATE_SHOT_TICK);
    else
        Obj_Free(c, shot);
    return 0;
}

// ---- rows --------------------------------------------------------------------------

TQ_WRAP_OBJ(1140BE, Obj_1140BE_Tick)
TQ_WRAP_OBJ(114108, Obj_114108_Tick)
TQ_WRAP_OBJ(11418E, Obj_11418E_Tick)
TQ_WRAP_OBJ(114212, Obj_114212_Tick)
TQ_WRAP_OBJ(11423E, Obj_11423E_Tick)
TQ_WRAP_OBJ(1143C8, Obj_1143C8_Tick)
TQ_WRAP_OBJ(113B74, Obj_113B74_Tick)
TQ_WRAP_OBJ(113BC2, Obj_113BC2_Tick)
TQ_WRAP_OBJ(114926, Obj_114926_Tick)
TQ_WRAP_OBJ(114984, Obj_114984_Tick)
TQ_WRAP_OBJ(114A10, Obj_114A10_Tick)
TQ_WRAP_OBJ(114A76, Obj_114A76_Tick)
TQ_WRAP_OBJ(115F36, Obj_115F36_Tick)
TQ_WRAP_OBJ(115F96, Obj_115F96_Tick)
TQ_WRAP_OBJ(1177AC, Obj_1177AC_Tick)
TQ_WRAP_OBJ(117826, Obj_117826_Tick)
TQ_WRAP_OBJ(116030, Obj_116030_Tick)
TQ_WRAP_OBJ(116078, Obj_116078_Tick)
TQ_WRAP_OBJ(1160C4, Obj_1160C4_Tick)
TQ_WRAP_OBJ(116118, Obj_116118_Tick)
TQ_WRAP_OBJ(1161C4, Obj_1161C4_Tick)

namespace {

// Also carries the ticks of the steering bodies' shots and the ring's shot, each wrapped above.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1140BE), TQ_ROW_OBJ(114108), TQ_ROW_OBJ(11418E), TQ_ROW_OBJ(114212), TQ_ROW_OBJ(11423E),
    TQ_ROW_OBJ(1143C8), TQ_ROW_OBJ(113B74), TQ_ROW_OBJ(113BC2), TQ_ROW_OBJ(114926), TQ_ROW_OBJ(114984),
    TQ_ROW_OBJ(114A10), TQ_ROW_OBJ(114A76), TQ_ROW_OBJ(115F36), TQ_ROW_OBJ(115F96), TQ_ROW_OBJ(1177AC),
    TQ_ROW_OBJ(117826), TQ_ROW_OBJ(116030), TQ_ROW_OBJ(116078), TQ_ROW_OBJ(1160C4), TQ_ROW_OBJ(116118),
    TQ_ROW_OBJ(1161C4),
};

}  // namespace

// The count is taken from the array, so a new row needs no change here.
const tq_native_group_t tq_rows_obj_1140BE = {"obj_1140BE", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
