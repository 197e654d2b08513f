// The gun pod: a 16-frame cycle whose frames with a fire point aim and run a
// firing list; destroyed, it fires a spread from the frame's offset point and
// leaves a flash. Its small effects drift down and end with their lists.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0E8516.h"
#include "game/objects/obj_0D901A.h"
#include "native/vqmem_shim.h"

namespace {

// The pod's tick handles death first, then scrolls, picks a frame, runs a four-step firing machine
// and draws, with the vortex tested last. F_INDEX ties the parts together: it selects the frame
// record, the offset pair for spawned effects and the firing list. The machine goes from WAITING
// to WATCHING, then round through FIRING and COOLING back to WATCHING. ENEMY_COOLDOWN serves both
// as the reload counter and as the answer from Enemy_Aim, so it has to be zero before an aim is
// tried. The effects share one start routine and one main tick and differ in their parameters.
constexpr uint32_t POINTS = 300;
constexpr uint8_t RELOAD = 10;
constexpr int16_t SPREAD = 20;

enum : uint32_t {
    F_CLOCK = 33,  // u8
    F_INDEX = 34,  // u8 frame 0-15
    // This is an offset into the record of a spawned shot, not into the pod's own. List shots get
    // 25 there and spread shots 0.
    F_SHOT_LAUNCH = 16,
};
constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6, below
enum : uint8_t { WAITING = 0, WATCHING = 1, FIRING = 2, COOLING = 3 };

uint32_t offset_pair(native_ctx_t* c, uint32_t obj) {
    // Each entry holds two signed words, so index 3 starts 12 bytes into the table.
    return GUN_POD_FRAME_OFFSETS + 4 * uint32_t(rd8(c, obj + F_INDEX));
}

uint32_t spawn_at_frame_offset(native_ctx_t* c, uint32_t obj, uint32_t state) {
    const uint32_t pair = offset_pair(c, obj);
    return Pod_SpawnAt(c, obj, state, s16at(c, pair), s16at(c, pair + 2));
}

void fire_list_shot(native_ctx_t* c, uint32_t obj) {
    // While a firing list runs, this word is a heading and a negative value means no shot on this
    // step. WATCHING tests the same field as a 32-bit value, and destruction stores the address of
    // an offset pair in it.
    const int16_t heading = s16at(c, obj + OBJ_FIRE_POINT);
    if (heading < 0) return;
    const uint32_t shot = Pod_SpawnAt(c, obj, SHOT_STATE_LAUNCHED_SCROLLED, 24, 44);
    if (shot == OBJ_NONE) return;
    wr16(c, shot + MOVE_HEADING, uint16_t(heading));
    wr16(c, shot + F_SHOT_LAUNCH, 25);
}

// Advances the firing machine by at most one state per frame and returns -1 for an unknown state.
// The caller has already set F_INDEX for this frame, or left it frozen if the pod is FIRING.
int by_sub_state(native_ctx_t* c, uint32_t obj) {
    switch (rd8(c, obj + SUB_STATE)) {
    case WAITING:
        Obj_ArmOnScreen(c, obj);
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
            wr8(c, obj + SUB_STATE, WATCHING);
        }
        return 0;
    case WATCHING:
        if (rd32(c, obj + OBJ_FIRE_POINT) == 0) return 0;
        Enemy_Aim(c, obj, GUN_POD_AIM_REC);
        // The cooldown is zero on entry, so a non-zero value here comes from Enemy_Aim and means
        // the pod may fire. It is cleared at once so that it can't be taken for a reload count.
        if (rd8(c, obj + ENEMY_COOLDOWN) == 0) return 0;
        wr8(c, obj + ENEMY_COOLDOWN, 0);
        Obj_SetAnim(c, obj, rd32(c, GUN_POD_FIRING_LISTS + 4 * uint32_t(rd8(c, obj + F_INDEX))));
        wr8(c, obj + SUB_STATE, FIRING);
        spawn_at_frame_offset(c, obj, GUN_POD_MUZZLE_EFFECT);
        return 0;
    case FIRING:
        Obj_AnimStep(c, obj);
        // A zero timer marks the end of the list, so that last step fires nothing and starts the
        // reload.
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) {
            fire_list_shot(c, obj);
        } else {
            wr8(c, obj + ENEMY_COOLDOWN, RELOAD);
            wr8(c, obj + SUB_STATE, COOLING);
        }
        return 0;
    case COOLING: {
        // COOLING is entered with RELOAD in the counter, which makes ten frames from 10 down to 0.
        // Entering it with 0 would wrap to 255 and hold the pod far longer.
        const uint8_t n = uint8_t(rd8(c, obj + ENEMY_COOLDOWN) - 1);
        wr8(c, obj + ENEMY_COOLDOWN, n);
        if (n == 0) wr8(c, obj + SUB_STATE, WATCHING);
        return 0;
    }
    default:
        return -1;
    }
}

// Brings an angle back into 0 to 359, at most one turn off either way: -10 becomes 350 and 370
// becomes 10.
uint16_t fold(int16_t a) {
    if (a < 0) return uint16_t(a + 360);
    if (a >= 360) return uint16_t(a - 360);
    return uint16_t(a);
}

// The spread leaves from the frame's offset point; a shot that finds no room
// ends the pod there and then, without its flash.
int destruction(native_ctx_t* c, uint32_t obj) {
    const uint32_t pair = offset_pair(c, obj);
    const int16_t dx = s16at(c, pair), dy = s16at(c, pair + 2);
    wr32(c, obj + OBJ_FIRE_POINT, pair);
    // During a clear-all the spread is skipped, but the flash below still appears.
    if (!Enemy_ClearAll(c)) {
        wr8(c, obj + ENEMY_COOLDOWN, 0);
        Enemy_Aim(c, obj, GUN_POD_SPREAD_AIM_REC);
        if (rd8(c, obj + ENEMY_COOLDOWN) != 0) {
            const int16_t angle = s16at(c, obj + ENEMY_AIM_ANGLE);
            // The middle shot goes first, then the two sides. An aim angle of 350 gives headings
            // 350, 330 and 10. If a later shot finds no room, the earlier ones stay in flight.
            for (const int16_t d : {int16_t(0), int16_t(-SPREAD), SPREAD}) {
                const uint32_t shot = Pod_SpawnAt(c, obj, SHOT_STATE_LAUNCHED, dx, dy);
                if (shot == OBJ_NONE) {
                    Obj_StartDying(c, obj);
                    return 0;
                }
                wr16(c, shot + F_SHOT_LAUNCH, 0);
                wr16(c, shot + MOVE_HEADING, fold(int16_t(angle + d)));
            }
        }
    }
    Pod_SpawnAt(c, obj, GUN_POD_FLASH, dx, dy);
    Obj_StartDying(c, obj);
    return 0;
}

// The effects' common START: back by the start offset, drifting down the
// screen at ten units of the heading-90 step.
int effect_start(native_ctx_t* c, uint32_t obj, int16_t offset, uint32_t list, uint32_t main, bool sound) {
    add_word(c, obj + OBJ_X, int16_t(-offset));
    add_word(c, obj + OBJ_Y, int16_t(-offset));
    Obj_InitMoverB(c, obj, ROM_EFFECT_MOVER);
    Obj_SetAnim(c, obj, list);
    // The step tables hold one 32-bit entry per degree, hence 4 * 90. Unsigned multiplication
    // keeps the right bits for a negative step as well.
    wr32(c, obj + OBJ_EFFECT_VEL_X, 10 * rd32(c, MOVE_STEP_X + 4 * 90));
    wr32(c, obj + OBJ_EFFECT_VEL_Y, 10 * rd32(c, MOVE_STEP_Y + 4 * 90));
    Pod_Scroll(c, obj, OBJ_X, true);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (sound) Sound_PlayHooked(c, SOUND_FLASH);
    Obj_SetState(c, obj, main);
    return 0;
}

}  // namespace

int Obj_E8516_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit(c, obj, POINTS);
        return destruction(c, obj);
    }
    if (Enemy_ClearAll(c)) return destruction(c, obj);
    // The state is checked before anything moves, so a bad value returns -1 with the pod's
    // position unchanged.
    if (rd8(c, obj + SUB_STATE) > COOLING) return -1;

    Pod_Scroll(c, obj, OBJ_POS_X, true);
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // The clock stops while FIRING, which holds F_INDEX and so keeps the frame matched to the list
    // that was chosen. Otherwise each index lasts four ticks: clock 23 gives index 5. A full cycle
    // is 64 ticks, so the byte's wrap from 255 to 0 causes no jump.
    if (rd8(c, obj + SUB_STATE) != FIRING) {
        const uint8_t clock = uint8_t(rd8(c, obj + F_CLOCK) + 1);
        wr8(c, obj + F_CLOCK, clock);
        wr8(c, obj + F_INDEX, (clock >> 2) & 15);
        Obj_SetFrame(c, obj, rd32(c, GUN_POD_FRAMES + 4 * uint32_t((clock >> 2) & 15)));
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    if (by_sub_state(c, obj) < 0) return -1;
    // One value in 256 passes, whatever the sub-state, so the small effect appears at irregular
    // intervals.
    if ((Rng_Mix1D60(c) & 0xFF) == 0) spawn_at_frame_offset(c, obj, GUN_POD_SMALL_EFFECT);
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The capture comes after the normal draw, so the pod has already been drawn with its usual
    // frame when the caught frame and its shift of 4 and 16 pixels are written.
    if (!Obj_InVortex(c, obj)) return 0;
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Score_AddCurrent(c, POINTS);
    wr32(c, obj + OBJ_FRAME, GUN_POD_CAUGHT_FRAME);
    add_word(c, obj + OBJ_X, 4);
    add_word(c, obj + OBJ_Y, 16);
    return Obj_OrbitDebug(c, obj);
}

// The three start ticks differ in the distance moved back, the list, the main state and whether a
// sound plays; their main states then run the same code.
int Obj_E8B26_Tick(native_ctx_t* c, uint32_t obj) { return effect_start(c, obj, 8, 0x0E8BA2, 0x0E8B72, false); }
int Obj_E8BEA_Tick(native_ctx_t* c, uint32_t obj) { return effect_start(c, obj, 8, 0x0E8C66, 0x0E8C36, false); }
int Obj_E8CAE_Tick(native_ctx_t* c, uint32_t obj) { return effect_start(c, obj, 16, 0x0E8D42, 0x0E8D12, true); }
int Obj_E8C36_Tick(native_ctx_t* c, uint32_t obj) { return Obj_E8B72_Tick(c, obj); }
int Obj_E8D12_Tick(native_ctx_t* c, uint32_t obj) { return Obj_E8B72_Tick(c, obj); }
