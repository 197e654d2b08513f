// The type-105 pair: an animated body and the gun on it, which aims at the
// nearer player, turns, fires the shared enemy shot from its animation and
// draws the body after itself. The body holds its frame while the gun fires;
// each side ends the other through the body's sub-state byte.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/body_gun_pairs.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/fn_0E4D8E.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs two linked objects that steer each other through sub-state bytes. The body scrolls, cycles
// its look and publishes a phase; the gun places itself on the body by that phase, aims, fires and
// draws both. The gun writes the body's sub-state to hold or release its animation, or to end it
// without points, while a body that is destroyed, cleared or caught writes 0, which makes the gun
// explode. The gun START must run before its MAIN, because it saves the body's address where MAIN
// looks for it.
constexpr uint32_t BODY = 12;        // u32 the gun's body
constexpr uint32_t BODY_COUNTER = 33;  // u8 animation counter
constexpr uint32_t BODY_PHASE = OBJ_AUX;    // u8 0-3, read by the gun
constexpr uint32_t SHOT_LOOK = 16;
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;
constexpr uint32_t POINTS = 300;
constexpr uint16_t FACING = 109;
constexpr uint8_t COOL_DOWN = 10;
constexpr uint16_t SHOT_LOOK_WORD = 27;
constexpr int16_t MUZZLE_X = 53, MUZZLE_Y = 37, BLAST_X = 46, BLAST_Y = 37;

// BODY_GONE is the body's message to the gun, BODY_ENDING the gun's message to the body. Keeping
// them apart lets a kill pay once, whichever half was destroyed.
enum : uint8_t { BODY_GONE = 0, BODY_ANIMATING = 1, BODY_HELD = 2, BODY_ENDING = 3 };
enum : uint8_t { GUN_WAITING = 0, GUN_AIMING = 1, GUN_FIRING_STATE = 2, GUN_COOLING = 3 };

uint8_t sub_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + GROUND_SUBSTATE); }
void set_sub(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + GROUND_SUBSTATE, s); }

void frame_for_gun(native_ctx_t* c, uint32_t gun) {
    Obj_0CFA7C(c, gun, PAIR105_GUN_FRAMES, rd16(c, gun + WALKER_GUN_ANGLE));
}

// Ends a burst, whether its animation ran out or a shot could not be spawned. The turning frame
// replaces the firing one, and the body must be released here or it would stay held.
void cool_down(native_ctx_t* c, uint32_t gun, uint32_t body) {
    frame_for_gun(c, gun);
    wr8(c, gun + ENEMY_COOLDOWN, COOL_DOWN);
    set_sub(c, gun, GUN_COOLING);
    set_sub(c, body, BODY_ANIMATING);
}

// One frame of the gun's own states: wait for the screen, aim until a delay starts, count it down,
// fire through the animation, cool off and aim again.
void gun_work(native_ctx_t* c, uint32_t gun, uint32_t body) {
    const uint32_t delay = gun + ENEMY_COOLDOWN;
    switch (sub_of(c, gun)) {
    case GUN_WAITING:
        Obj_ArmOnScreen(c, gun);
        if (!(rd8(c, gun + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            wr8(c, gun + OBJ_FLAGS, rd8(c, gun + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
            set_sub(c, gun, GUN_AIMING);
        }
        return;
    case GUN_AIMING:
        if (rd8(c, delay) == 0) {
            Enemy_Aim(c, gun, PAIR105_GUN_RECORD);
            Obj_TurnToAim(c, gun, PAIR105_GUN_RECORD);
            frame_for_gun(c, gun);
        }
        // The delay is read again because aiming may have started it. It then counts down in the
        // same frame, so a delay of 1 fires at once. While it runs the gun does not turn, which
        // keeps the angle the animation is chosen for.
        if (rd8(c, delay) == 0) return;
        wr8(c, delay, uint8_t(rd8(c, delay) - 1));
        if (rd8(c, delay) != 0) return;
        // Two lookups: the whole degrees pick a word offset, and that offset picks the animation
        // address. At 109 degrees the first read is 218 bytes into the table.
        Obj_SetAnim(c, gun,
                    rd32(c, PAIR105_GUN_FIRING + ext_l(
                                             rd16(c, ROM_ANIM_DIR_OFFS + 2u * rd16(c, gun + WALKER_GUN_ANGLE)))));
        set_sub(c, gun, GUN_FIRING_STATE);
        return;
    case GUN_FIRING_STATE: {
        Obj_StepScript(c, gun);
        if (rd16(c, gun + OBJ_BEHAVIOUR_TIMER) == 0) return cool_down(c, gun, body);
        // The animation's fire point is both trigger and heading: negative means no shot this
        // frame and lets the body animate, while 0 or more is the shot's heading and holds the
        // body.
        const int16_t w = s16at(c, gun + OBJ_FIRE_POINT);
        if (w < 0) {
            set_sub(c, body, BODY_ANIMATING);
            return;
        }
        const uint32_t shot = Obj_Spawn(c, gun, SHOT_STATE_LAUNCHED_SCROLLED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot == OBJ_NONE) return cool_down(c, gun, body);
        wr32(c, shot + OBJ_X, rd32(c, gun + OBJ_X) + (uint32_t(MUZZLE_X) << 16));
        wr32(c, shot + OBJ_Y, rd32(c, gun + OBJ_Y) + (uint32_t(MUZZLE_Y) << 16));
        wr16(c, shot + MOVE_HEADING, uint16_t(w));
        wr16(c, shot + SHOT_LOOK, SHOT_LOOK_WORD);
        set_sub(c, body, BODY_HELD);
        return;
    }
    case GUN_COOLING: {
        // From a start of 10 the gun tracks its target for nine frames; on the tenth the count
        // reaches 0 and only the state changes.
        const uint8_t left = uint8_t(rd8(c, delay) - 1);
        wr8(c, delay, left);
        if (left == 0) {
            set_sub(c, gun, GUN_AIMING);
            return;
        }
        // The aim only moves the aim angle here: the count-down goes on undisturbed.
        Enemy_Aim(c, gun, PAIR105_GUN_RECORD);
        wr8(c, delay, left);
        Obj_TurnToAim(c, gun, PAIR105_GUN_RECORD);
        frame_for_gun(c, gun);
        return;
    }
    default: return;
    }
}

}  // namespace

int Fn_0E4D8E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // Checked before the hit points, so a body ended by its gun leaves without paying points a
    // second time.
    if (sub_of(c, obj) == BODY_ENDING) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // The body never explodes: its gun does when it sees sub-state 0.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, POINTS);
        r->d[0] = POINTS;
        set_sub(c, obj, BODY_GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Clear-all ends the body without points; the gun still explodes, because it sees BODY_GONE.
    if (Enemy_ClearAll(c)) {
        set_sub(c, obj, BODY_GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) - rd32(c, RAM_SCROLL_VEL));
    r->d[0] = rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) - r->d[0]);
    if (sub_of(c, obj) != BODY_HELD) {
        const uint8_t counter = uint8_t(rd8(c, obj + BODY_COUNTER) + 1);
        wr8(c, obj + BODY_COUNTER, counter);
        // Each phase lasts 32 counts and the four repeat every 128: a counter of 95 is phase 2, 96
        // is phase 3. The byte wraps from 255 to 0 just where phase 3 gives way to phase 0.
        const uint8_t phase = (counter >> 5) & 3;
        wr8(c, obj + BODY_PHASE, phase);
        const uint32_t look = rd32(c, PAIR105_BODY_LOOKS + 4u * phase);
        Obj_SetFrame(c, obj, look);
        tq_set_low_word(&r->d[0], rd16(c, look));
    }
    Coll_AddEnemyHazard_Regs(c, r, obj);
    Obj_BlinkColour(c, obj);
    // Caught only once it has registered this frame.
    if (Obj_InVortex(c, obj)) {
        // The blink may have left another colour, so the base colour is restored before the caught
        // frame is shown.
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, POINTS);
        r->d[0] = POINTS;
        set_sub(c, obj, BODY_GONE);
        wr32(c, obj + OBJ_FRAME, ROM_FRAME_BODY_CAUGHT);
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - 5));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + 3));
        return Obj_ExplodeTick(c, obj);
    }
    return 0;
}

int Fn_0E4EBC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_InitMover(c, obj, PAIR105_GUN_RECORD);
    // The body has to be read before the gun angle is written, because that angle takes the place
    // of the parent link. MAIN uses the copy in BODY.
    const uint32_t body = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + BODY, body);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_WAIT_ONSCREEN);
    // With this bit cleared the gun can lose hit points, which MAIN tests as its own way to be
    // destroyed.
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE);
    wr16(c, obj + ENEMY_AIM_ANGLE, FACING);
    wr32(c, obj + WALKER_GUN_ANGLE, uint32_t(FACING) << 16);
    tq_set_low_word(&r->d[0], rd16(c, Obj_0CFA7C(c, obj, PAIR105_GUN_FRAMES, FACING)));
    wr32(c, obj + OBJ_X, rd32(c, body + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, body + OBJ_Y));
    Obj_SetState(c, obj, PAIR105_GUN_MAIN);
    r->a[1] = body;
    return 0;
}

int Fn_0E4F0A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], body = rd32(c, obj + BODY);
    bool explodes = sub_of(c, body) == BODY_GONE;
    // Skipped when the body is already gone, so the gun adds no points of its own to a kill the
    // body has paid for.
    if (!explodes && int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        set_sub(c, body, BODY_ENDING);
        Score_OnHit(c, obj, POINTS);
        explodes = true;
    }
    if (explodes) {
        r->d[0] = Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, BLAST_X, BLAST_Y, 0, 0);
        // A failed spawn leaves A1 alone, and the gun ends all the same.
        if (r->d[0] != OBJ_NONE) r->a[1] = r->d[0];
        Obj_StartDying(c, obj);
        return 0;
    }
    // Each phase has four bytes, an x word and a y word, so phase 2 reads at +8. The 16-bit sums
    // wrap, which lets a word such as 0xFFFD move the gun by -3.
    const uint32_t offset = PAIR105_GUN_OFFSETS + 4u * rd8(c, body + BODY_PHASE);
    wr32(c, obj + OBJ_POS_X, rd32(c, body + OBJ_X));
    wr32(c, obj + OBJ_POS_Y, rd32(c, body + OBJ_Y));
    wr16(c, obj + OBJ_POS_X, uint16_t(rd16(c, obj + OBJ_POS_X) + rd16(c, offset)));
    wr16(c, obj + OBJ_POS_Y, uint16_t(rd16(c, obj + OBJ_POS_Y) + rd16(c, offset + 2)));
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        // Off screen the pair just ends: no explosion, no points.
        set_sub(c, body, BODY_ENDING);
        Obj_StartDying(c, obj);
        r->a[1] = body;
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    // Runs after the new position is stored, since a shot starts from the gun's drawn position
    // plus the muzzle offset.
    gun_work(c, obj, body);
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    // The body's own tick does not draw it, so this is where it appears; if the gun's drawing
    // declines, the body is not drawn either.
    if (Obj_DrawSprite(c, obj) < 0 || Obj_DrawSprite_Regs(c, r, body) < 0) return -1;
    r->a[0] = body;
    return 0;
}

TQ_WRAP_FN(0E4D8E)
TQ_WRAP_FN(0E4EBC)
TQ_WRAP_FN(0E4F0A)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0E4D8E), TQ_ROW_FN(0E4EBC), TQ_ROW_FN(0E4F0A)};

}  // namespace

const tq_native_group_t tq_rows_fn_0E4D8E = {"fn_0E4D8E", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
