// The turret pair: the body cycles four frames and never draws itself; its gun
// sits at the frame's offset, turns toward the nearer player and fires bursts
// from the firing list for its heading, and draws the body. The gun's end ends
// the body on its next frame; the body's end makes the gun explode.
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/beam_launchers.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a body and its gun as two objects that signal through one byte in the body's record, which
// the gun reaches through the address it stores at setup. The body moves with the scroll and picks
// its frame; the gun follows that position and frame, then waits, tracks, fires or cools before it
// draws both. Whichever ends first writes its ending value to the byte before it starts dying, so
// the other can react. The byte must be nonzero before the gun's main tick first runs, or the gun
// explodes at once.
constexpr uint32_t GUN_MOVER = 0x0E571E;
constexpr uint32_t GUN_OFFSETS = 0x0E5756;  // {s16 dx, s16 dy} by body frame
constexpr uint32_t BODY_FRAMES = 0x0E5472;  // u32 frame record by body frame
constexpr uint32_t GUN_FRAME_SET = 0x0E5766;
constexpr uint32_t FIRING_LISTS = 0x0E5806;
constexpr uint32_t GUN_MAIN = 0x0E54EE;
constexpr uint32_t POINTS = 300;
constexpr uint16_t FIRST_HEADING = 251;
constexpr uint8_t RELOAD = 10;

enum : uint32_t {
    F_HEADING = 8,            // gun: s32 16.16 degrees
    F_BODY = 12,              // gun: the body
    F_CLOCK = 33,             // body: u8
    F_FRAME = OBJ_AUX,        // body: u8 frame index 0-3
    F_SHOT_LAUNCH = 16,
    F_LINK = OBJ_TIMER,       // body: byte +6, below, written by both of the pair
    F_GUN_STATE = OBJ_TIMER,  // gun: byte +6
};
// The body's link.
enum : uint8_t { BODY_ENDED = 0, BODY_NORMAL = 1, BODY_GUN_FIRED = 2, BODY_GUN_ENDED = 3 };
enum : uint8_t { WAITING = 0, TRACKING = 1, FIRING = 2, COOLING = 3 };

// The 16.16 value is stored high word first, so a word read at its start gives whole degrees: 251
// << 16 reads back as 251.
uint16_t heading(native_ctx_t* c, uint32_t gun) { return rd16(c, gun + F_HEADING); }
void set_link(native_ctx_t* c, uint32_t body, uint8_t v) { wr8(c, body + F_LINK, v); }

void heading_frame(native_ctx_t* c, uint32_t gun) { Obj_0CFA7C(c, gun, GUN_FRAME_SET, heading(c, gun)); }

// Ends a burst, whether the list ran out or a shot could not be spawned. The link goes back to
// normal here because the body's animation would otherwise stay frozen after the last shot.
void close(native_ctx_t* c, uint32_t gun, uint32_t body) {
    heading_frame(c, gun);
    wr8(c, gun + ENEMY_COOLDOWN, RELOAD);
    wr8(c, gun + F_GUN_STATE, COOLING);
    set_link(c, body, BODY_NORMAL);
}

// The list's current fire point decides the tick: negative fires nothing and lets the body animate
// again, while 0 or more is itself the heading given to the shot. The timer is tested first, so a
// finished list never fires.
void fire(native_ctx_t* c, uint32_t gun, uint32_t body) {
    Obj_StepScript(c, gun);
    if (rd16(c, gun + OBJ_BEHAVIOUR_TIMER) == 0) {
        close(c, gun, body);
        return;
    }
    const int16_t v = s16at(c, gun + OBJ_FIRE_POINT);
    if (v < 0) {
        set_link(c, body, BODY_NORMAL);
        return;
    }
    const uint32_t shot = Pod_SpawnAt(c, gun, SHOT_STATE_LAUNCHED_SCROLLED, 53, 10);
    if (shot == OBJ_NONE) {
        close(c, gun, body);
        return;
    }
    wr16(c, shot + MOVE_HEADING, uint16_t(v));
    wr16(c, shot + F_SHOT_LAUNCH, 27);
    set_link(c, body, BODY_GUN_FIRED);
}

void by_sub_state(native_ctx_t* c, uint32_t gun, uint32_t body) {
    switch (rd8(c, gun + F_GUN_STATE)) {
    case WAITING:
        Obj_ArmOnScreen(c, gun);
        if (!(rd8(c, gun + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            wr8(c, gun + OBJ_FLAGS, rd8(c, gun + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
            wr8(c, gun + F_GUN_STATE, TRACKING);
        }
        return;
    case TRACKING: {
        if (rd8(c, gun + ENEMY_COOLDOWN) == 0) {
            Enemy_Aim(c, gun, GUN_MOVER);
            Obj_TurnToAim(c, gun, GUN_MOVER);
            heading_frame(c, gun);
        }
        // A nonzero cooldown left by the aim becomes the delay before firing, and the gun stops
        // turning while it runs. With 3 the ticks store 2, 1 and 0, and the firing list starts on
        // the third, the same tick that reads 1.
        const uint8_t delay = rd8(c, gun + ENEMY_COOLDOWN);
        if (delay == 0) return;
        wr8(c, gun + ENEMY_COOLDOWN, uint8_t(delay - 1));
        if (delay != 1) return;
        // The direction table holds one signed word per degree, a byte offset into the list
        // pointers. Heading 251 reads the word at byte 502.
        const uint32_t at = FIRING_LISTS + ext_l(rd16(c, ROM_ANIM_DIR_OFFS + 2u * heading(c, gun)));
        Obj_StartBehaviour(c, gun, rd32(c, at));
        wr8(c, gun + F_GUN_STATE, FIRING);
        return;
    }
    case FIRING:
        fire(c, gun, body);
        return;
    default: {  // cooling: the running count wins over a reload the aim draws
        // After a burst stores 10, nine ticks count down and keep turning, and the tenth reaches 0
        // and returns to tracking. The 0 stays stored, so tracking aims afresh on its first tick.
        const uint8_t n = uint8_t(rd8(c, gun + ENEMY_COOLDOWN) - 1);
        wr8(c, gun + ENEMY_COOLDOWN, n);
        if (n == 0) {
            wr8(c, gun + F_GUN_STATE, TRACKING);
            return;
        }
        Enemy_Aim(c, gun, GUN_MOVER);
        wr8(c, gun + ENEMY_COOLDOWN, n);
        Obj_TurnToAim(c, gun, GUN_MOVER);
        heading_frame(c, gun);
        return;
    }
    }
}

int gun_explodes(native_ctx_t* c, uint32_t gun) {
    Pod_Explosion(c, gun, EXPL_STATE_SMALL_BURST_SCROLLED, 46, 10, 0, 0);
    Obj_StartDying(c, gun);
    return 0;
}

// The link is written before the dying starts because the gun reads it from this record on its
// next tick.
int body_ends(native_ctx_t* c, uint32_t body) {
    set_link(c, body, BODY_ENDED);
    Obj_StartDying(c, body);
    return 0;
}

}  // namespace

// The gun's end is tested before the hit points, so a body that follows its gun out pays no points
// of its own.
int Obj_E5372_Tick(native_ctx_t* c, uint32_t obj) {
    const uint8_t link = rd8(c, obj + F_LINK);
    if (link == BODY_GUN_ENDED) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        return body_ends(c, obj);
    }
    if (Enemy_ClearAll(c)) return body_ends(c, obj);
    Obj_SubScrollVel(c, obj);
    // The frame stands still from a shot until the gun resets the link, which also keeps the gun's
    // mounting offset fixed in that time.
    if (link != BODY_GUN_FIRED) {
        const uint8_t clock = uint8_t(rd8(c, obj + F_CLOCK) + 1);
        wr8(c, obj + F_CLOCK, clock);
        // Each frame lasts 32 ticks: clock 31 gives 0, 32 gives 1 and 128 gives 0 again. The byte
        // wraps after exactly two cycles, so there is no jump.
        const uint8_t k = (clock >> 5) & 3;
        wr8(c, obj + F_FRAME, k);
        Obj_SetFrame(c, obj, rd32(c, BODY_FRAMES + 4u * k));
    }
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    if (!Obj_InVortex(c, obj)) return 0;
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, POINTS);
    set_link(c, obj, BODY_ENDED);
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_BODY_CAUGHT);
    add_word(c, obj + OBJ_X, -5);
    add_word(c, obj + OBJ_Y, -3);
    return Obj_ExplodeTick(c, obj);
}

int Obj_E54A0_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, GUN_MOVER);
    const uint32_t body = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + F_BODY, body);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_WAIT_ONSCREEN);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~0x02);
    wr16(c, obj + ENEMY_AIM_ANGLE, FIRST_HEADING);
    wr32(c, obj + F_HEADING, uint32_t(FIRST_HEADING) << 16);
    heading_frame(c, obj);
    wr32(c, obj + OBJ_X, rd32(c, body + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, body + OBJ_Y));
    Obj_SetState(c, obj, GUN_MAIN);
    return 0;
}

// The body's end is checked before the gun's own hit points, so a gun lost with its body explodes
// without scoring.
int Obj_E54EE_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t body = rd32(c, obj + F_BODY);
    if (rd8(c, body + F_LINK) == BODY_ENDED) return gun_explodes(c, obj);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        set_link(c, body, BODY_GUN_ENDED);
        Score_OnHit(c, obj, POINTS);
        return gun_explodes(c, obj);
    }
    if (rd8(c, obj + F_GUN_STATE) > COOLING) return -1;

    const uint32_t pair = GUN_OFFSETS + 4u * rd8(c, body + F_FRAME);
    wr32(c, obj + OBJ_POS_X, rd32(c, body + OBJ_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, body + OBJ_Y));
    add_word(c, obj + OBJ_POS_X, s16at(c, pair));
    add_word(c, obj + OBJ_POS_Y, s16at(c, pair + 2));
    // The off-screen test works on the new position before it is copied to the shown one. A gun
    // that leaves takes the body with it through the link.
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        set_link(c, body, BODY_GUN_ENDED);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    by_sub_state(c, obj, body);
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return Obj_DrawSprite(c, body) < 0 ? -1 : 0;
}
