// Type 35: a carrier that drifts in on its script, waits twice its item code
// in frames, shrinks while it shakes, then grows a glow over itself for 50
// frames and lets out its single gunner; and that gunner, worth 500, which
// aims and fires one shot at a time with 30 frames between them.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/carrier_broods.h"
#include "game/enemies/stage_enemies_2/fn_0F18E8.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs two objects as state machines that live in object records and act on a sub-state byte.
// Fn_0F18E8 and Fn_0F1B04 each set an object up once, then Obj_SetState hands it to Fn_0F1922, the
// carrier, or Fn_0F1B30, the gunner. Both main functions scroll, step the script and test for the
// screen edge before they copy the script position to the drawn one. The two objects meet in glow,
// which spawns the gunner and starts the carrier's end. The Carrier_ functions also serve the
// other carriers, and a negative return passes a failure up.
constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
constexpr uint32_t GLOW = 12;       // u16 glow zoom counter
constexpr uint32_t COUNTDOWN = OBJ_AUX;  // u8: the carrier's last frame, the gunner's fire delay
constexpr uint32_t DELAY = OBJ_ITEM;      // u8: the carrier's wait, set over its item code
constexpr uint32_t FRAME_ATTR_OF = 0, FRAME_FIRE_POINT_OF = 6;

constexpr uint8_t GLOW_COLOUR = 222;
// Both counters are tested for an exact value, so the steps must divide evenly: 0x8080 is 32 times
// 0x0404, and 0xFAFA is 50 times 0x0505.
constexpr uint16_t START_ZOOM = 0x8080, SHRINK = 0x0404, GROW = 0x0505, GLOW_FULL = 0xFAFA;
constexpr uint32_t MEMBER_POINTS = 500;
constexpr uint8_t COOL_DOWN = 30;
constexpr int16_t SHOT_OFFSET = 16;
constexpr uint8_t HOMING_PREFERRED = 0x04;

// The order matters: Fn_0F1922 steps the script only in sub-states up to WAITING.
enum : uint8_t { DORMANT = 0, SCRIPTED = 1, WAITING = 2, SHRINKING = 3, GLOWING = 4, RELEASED = 5 };
enum : uint8_t { ARMING = 0, AIMING = 1, COOLING = 2 };

uint8_t sub_of(native_ctx_t* c, uint32_t o) { return rd8(c, o + SUB); }
void set_sub(native_ctx_t* c, uint32_t o, uint8_t s) { wr8(c, o + SUB, s); }
// Rebuilds the drawn position on each call, so an offset added by shake lasts one frame and never
// builds up.
void show_script_position(native_ctx_t* c, uint32_t o) {
    wr32(c, o + OBJ_X, rd32(c, o + OBJ_POS_X));
    wr32(c, o + OBJ_Y, rd32(c, o + OBJ_POS_Y));
}

// The carrier shakes by a depth-scale entry folded into one word; the game
// leaves the folded long in D0 and D1.
void shake(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint8_t index) {
    const uint32_t l = rd32(c, ROM_DEPTH_SCALE + 4 * uint32_t(index));
    // Only the low word moves the object, and it holds bits 12 to 27 of the entry: 0x00012345
    // folds to 0x34500012, an offset of 0x12 on both axes.
    const uint32_t e = (l << 20) | ((l >> 12) & 0xFFFF);
    add_word(c, obj + OBJ_X, int16_t(e));
    add_word(c, obj + OBJ_Y, int16_t(e));
    r->d[0] = e;
    r->d[1] = e;
}

// Sub-state 4: the plain sprite, then either the glow over it one step
// larger, or, once the glow is full, the gunner in place of the second draw.
int glow(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    wr8(c, obj + OBJ_COLOUR, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    const uint16_t g = rd16(c, obj + GLOW);
    if (g != GLOW_FULL) {
        wr16(c, obj + GLOW, uint16_t(g + GROW));
        wr16(c, obj + OBJ_ZOOM, uint16_t(g + GROW));
        // Uses the counter from before the step. Its low byte rises by 5, so the index falls from
        // 250 at g = 0 to 5 at g = 0xF5F5.
        shake(c, r, obj, uint8_t(-g - 6));
        wr8(c, obj + OBJ_COLOUR, GLOW_COLOUR);
        // The same frame record as the first draw, so it fits as well.
        return Obj_DrawSprite_Regs(c, r, obj);
    }
    // With no free object the carrier skips RELEASED and is flagged off screen at once, which
    // Fn_0F1922 tests on its next call.
    const uint32_t member =
        Enemy_Spawn_Regs(c, r, obj, GLOW_CARRIER_MEMBER_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (member == OBJ_NONE) {
        set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN);
        return 0;
    }
    // This path has not called shake, so the gunner gets the carrier's steady position.
    wr32(c, member + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, member + OBJ_Y, rd32(c, obj + OBJ_Y));
    wr8(c, member + OBJ_ITEM, 0);
    // One more drawn frame: RELEASED counts this 1 down to 0 and raises the off-screen flag, and
    // the call after that starts the dying.
    wr8(c, obj + COUNTDOWN, 1);
    set_sub(c, obj, RELEASED);
    r->a[1] = member;
    return 0;
}

// The gunner's sub-states; false for one it does not know.
bool member_gun(native_ctx_t* c, uint32_t obj) {
    switch (sub_of(c, obj)) {
    case ARMING:
        Obj_ArmOnScreen(c, obj);
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) set_sub(c, obj, AIMING);
        return true;
    case AIMING: {
        if (rd8(c, obj + COUNTDOWN) == 0) Obj_AimAtPlayers(c, obj, ROM_MEMBER_RECORD);
        // Read again because the aim may have just set it; a value still at zero means no shot. A
        // delay of 5 becomes 4 in this same call, and the shot leaves four calls later.
        const uint8_t delay = rd8(c, obj + COUNTDOWN);
        if (delay == 0) return true;
        wr8(c, obj + COUNTDOWN, uint8_t(delay - 1));
        // If no shot could be spawned the delay is already 0 and the sub-state stays AIMING, so
        // the next call aims afresh.
        if (delay == 1 && Enemy_FireAlongAim(c, obj, SHOT_STATE_LAUNCHED, SHOT_OFFSET, SHOT_OFFSET) != OBJ_NONE) {
            wr8(c, obj + COUNTDOWN, COOL_DOWN);
            set_sub(c, obj, COOLING);
        }
        return true;
    }
    case COOLING: {
        const uint8_t delay = rd8(c, obj + COUNTDOWN);
        wr8(c, obj + COUNTDOWN, uint8_t(delay - 1));
        // After a shot, 30 calls count down here, and the 31st is the first that can aim again.
        if (delay == 1) set_sub(c, obj, AIMING);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

// Clears the step-done flag before advancing the script, so one raised during the calls below is
// kept for the next frame. An angle byte of zero skips the movement step and leaves A1 alone.
int Carrier_ScriptSteps(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t rec) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    wr8(c, obj + OBJ_FLAGS, flags & ~OBJ_FL_STEP_DONE);
    if ((flags & OBJ_FL_STEP_DONE) && ObjScript_CF1E4(c, obj) < 0) return -1;
    if (rd8(c, obj + OBJ_ANGLE) == 0) return 0;
    r->a[1] = rec;
    return ObjScript_CF4B8(c, obj, rec);
}

// The explosion takes the object's speed, so call this before the object starts dying. D0 gets the
// result even on failure, while A1 changes only when an object was spawned.
uint32_t Carrier_Blast(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t state, uint16_t drift_dir) {
    const uint32_t e = Ground_Explode(c, obj, state, SHOT_OFFSET, SHOT_OFFSET, drift_dir,
                                      rd16(c, obj + MOVE_SPEED));
    r->d[0] = e;
    if (e != OBJ_NONE) r->a[1] = e;
    return e;
}

int Carrier_ShowFixed(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // Obj_DrawSprite takes no register block, so the registers are filled in by hand, with the
    // sprite pointer read after the draw. A failed draw leaves them as they were.
    r->a[1] = rd32(c, RAM_SPRITE_PTR);
    r->d[0] = 0x0000FFFF;
    r->d[1] = 0x0001FFFF;
    return 0;
}

int Fn_0F18E8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4_Regs(c, r, obj, ROM_LEADER_RECORD);
    Obj_StartScript(c, obj, GLOW_CARRIER_SCRIPT);
    Obj_SetFrame(c, obj, GLOW_CARRIER_FRAME);
    r->a[1] = GLOW_CARRIER_FRAME + FRAME_FIRE_POINT_OF;
    wr8(c, obj + OBJ_COLOUR, GLOW_COLOUR);
    wr16(c, obj + OBJ_ZOOM, START_ZOOM);
    // Must be read before DELAY is written, since both are the same byte. The doubling wraps at 8
    // bits: item 15 waits 30 frames, but item 128 gives 0, the same as item 0.
    const uint8_t item = rd8(c, obj + OBJ_ITEM);
    tq_set_low_word(&r->d[0], (rd16(c, GLOW_CARRIER_FRAME + FRAME_ATTR_OF) & 0xFF00) | item);
    wr8(c, obj + DELAY, uint8_t(item * 2));
    Obj_SetState(c, obj, GLOW_CARRIER_MAIN);
    return 0;
}

int Fn_0F1922(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (sub_of(c, obj) <= WAITING && Carrier_ScriptSteps(c, r, obj, ROM_LEADER_RECORD) < 0) return -1;
    Obj_FlagOffscreen(c, obj);
    // Also the carrier's normal end, as glow and RELEASED raise this flag themselves.
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    show_script_position(c, obj);
    const uint8_t s = sub_of(c, obj);
    tq_set_low_word(&r->d[0], s);
    switch (s) {
    case DORMANT:
        Obj_ArmOnScreen(c, obj);
        // A zero delay leads to SCRIPTED, which has no way out: that carrier just flies its script
        // and never lets out a gunner.
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN))
            set_sub(c, obj, rd8(c, obj + DELAY) == 0 ? SCRIPTED : WAITING);
        break;
    case SCRIPTED:
        break;
    case WAITING: {
        if (Timer8_ReachedZero(c, obj + DELAY)) {
            // Shifts the script position so that the change lasts. It shows from the next frame,
            // because this call has already copied the position.
            add_word(c, obj + OBJ_POS_X, -7);
            add_word(c, obj + OBJ_POS_Y, -7);
            set_sub(c, obj, SHRINKING);
        }
        break;
    }
    case SHRINKING: {
        const uint16_t zoom = uint16_t(rd16(c, obj + OBJ_ZOOM) - SHRINK);
        wr16(c, obj + OBJ_ZOOM, zoom);
        if (zoom != 0) {
            // The index climbs by 4 as the sprite shrinks, from 131 at zoom 0x7C7C to 251 at
            // 0x0404.
            shake(c, r, obj, uint8_t(~(zoom >> 8)));
        } else {
            wr16(c, obj + GLOW, 0);
            set_sub(c, obj, GLOWING);
        }
        break;
    }
    case GLOWING:
        // glow does its own drawing, so it bypasses the shared draw at the end.
        return glow(c, r, obj);
    case RELEASED: {
        const uint8_t left = rd8(c, obj + COUNTDOWN);
        wr8(c, obj + COUNTDOWN, uint8_t(left - 1));
        if (left == 1) set_bits(c, obj + OBJ_FLAGS, OBJ_FL_OFFSCREEN);
        break;
    }
    default:
        return 0;
    }
    return Obj_DrawSprite_Regs(c, r, obj);
}

int Fn_0F1B04(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_SeedFromParams(c, obj, ROM_MEMBER_RECORD);
    Obj_StartScript(c, obj, GLOW_CARRIER_MEMBER_SCRIPT);
    Obj_SetAnim_Regs(c, r, obj, ROM_MEMBER_TABLE);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | HOMING_PREFERRED);
    Obj_SetState(c, obj, GLOW_CARRIER_MEMBER_MAIN);
    return 0;
}

int Fn_0F1B30(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Score_AddCurrent_Regs(c, r, MEMBER_POINTS);
        if (Enemy_ClearAll(c)) {
            Obj_StartDying(c, obj);
            return 0;
        }
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        return Obj_OrbitDebug(c, obj);
    }
    // The hit points are compared as signed, so damage that takes them below zero still counts.
    // Points are added only for a kill, while a general clear gives just the explosion.
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed) Score_OnHit_Regs(c, r, obj, MEMBER_POINTS);
    if (destroyed || Enemy_ClearAll(c)) {
        Carrier_Blast(c, r, obj, EXPL_STATE_DESTROYED_SPREAD, rd16(c, obj + MOVE_HEADING));
        Obj_StartDying(c, obj);
        return 0;
    }
    Enemy_ScrollY_Regs(c, r, obj + OBJ_POS_Y);
    if (Carrier_ScriptSteps(c, r, obj, ROM_MEMBER_RECORD) < 0) return -1;
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    show_script_position(c, obj);
    // An unknown sub-state fails the call before anything is drawn, unlike the carrier, which
    // returns 0.
    if (!member_gun(c, obj)) return -1;
    return Carrier_ShowFixed(c, r, obj);
}

TQ_WRAP_FN(0F18E8)
TQ_WRAP_FN(0F1922)
TQ_WRAP_FN(0F1B04)
TQ_WRAP_FN(0F1B30)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(0F18E8), TQ_ROW_FN(0F1922), TQ_ROW_FN(0F1B04), TQ_ROW_FN(0F1B30)};

}  // namespace

// The row count is taken from the array, so adding a function to ROWS needs no change here.
const tq_native_group_t tq_rows_fn_0F18E8 = {"fn_0F18E8", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
