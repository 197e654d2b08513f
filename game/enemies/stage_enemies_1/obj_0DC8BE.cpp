// The turning gun turrets of types 96 and 120 (twins that differ in their
// records and offsets) and the hidden target block 0x0DC77A beside them.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/gun_turrets.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs the ground gun turrets through one shared tick, Turret_Tick, which takes a Turret record
// for whatever differs between types. It settles capture, death and screen clearing first, then
// scrolls the turret with the ground, and only then hands over to the record's work function. For
// the two types here that is turret_work, which cycles sub-states 1, 2 and 3: track, fire,
// recover. The sub-state and cooldown bytes in the object carry the cycle from tick to tick.
constexpr uint32_t TURRET_HEADING = 8;      // s32 16.16 degrees
constexpr uint32_t MOVER_FRAME_TABLE = 56;  // frame records by heading
constexpr uint32_t MOVER_FIRE_LISTS = 216;  // firing lists by heading
constexpr uint32_t SHOT_LAUNCH = 16;  // the shot's launch distance word
constexpr uint16_t LAUNCH = 16;
constexpr uint8_t RECOVER_FRAMES = 10;

// Declared ahead because the constexpr records below store its address.
int turret_work(native_ctx_t* c, uint32_t obj, const Turret& t);

// The zero before the work function is the list: turret_work picks its own lists by heading, and a
// non-zero list would make Turret_Tick refuse sub-states 2 and 3.
constexpr Turret TYPE_96{0x0DCAEE, 800, 0x063F80, {20, 20}, 800, {36, 38}, {29, 36}, 0, turret_work};
constexpr Turret TYPE_120{0x0DD020, 800, 0x063F80, {20, -4}, 800, {36, 9}, {29, 11}, 0, turret_work};

uint32_t pixels(int16_t n) { return uint32_t(int32_t(n)) << 16; }

// Adds to the whole-pixel words only and leaves the fractions alone. The 16-bit wrap makes
// negative offsets work: 100 with -4 gives 96.
void move_by(native_ctx_t* c, uint32_t at, const Turret_Offset& o) {
    wr16(c, at + OBJ_X, uint16_t(rd16(c, at + OBJ_X) + o.x));
    wr16(c, at + OBJ_Y, uint16_t(rd16(c, at + OBJ_Y) + o.y));
}

}  // namespace

// Moves the ground position, not the drawn one; draw_at_ground has to copy it afterwards.
void Turret_Scroll(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
}

namespace {

// On true the object is already dying, so the caller must return without drawing it or registering
// it for collision.
bool ends_off_screen(native_ctx_t* c, uint32_t obj) {
    Obj_FlagOffscreen(c, obj);
    if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN)) return false;
    Obj_StartDying(c, obj);
    return true;
}

// Must come before the work function and the draw, since shots are placed from OBJ_X and OBJ_Y.
void draw_at_ground(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

// Starts from the position drawn last, because Turret_Tick calls this before it scrolls. With no
// free object the burst is simply left out.
void explode(native_ctx_t* c, uint32_t obj, const Turret_Offset& at) {
    const uint32_t child =
        Obj_Spawn(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    if (child == OBJ_NONE) return;
    wr32(c, child + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, child + OBJ_Y, rd32(c, obj + OBJ_Y));
    move_by(c, child, at);
    wr16(c, child + MOVE_HEADING, 0);
    wr16(c, child + MOVE_SPEED, 0);
}

uint16_t heading(native_ctx_t* c, uint32_t obj) { return rd16(c, obj + TURRET_HEADING); }

void show_heading(native_ctx_t* c, uint32_t obj, const Turret& t) {
    Obj_0CFA7C(c, obj, t.rec + MOVER_FRAME_TABLE, heading(c, obj));
}

void aim(native_ctx_t* c, uint32_t obj, const Turret& t) {
    Enemy_Aim(c, obj, t.rec);
    Obj_TurnToAim(c, obj, t.rec);
    show_heading(c, obj, t);
}

// The table gives a signed byte offset for each heading, which is widened with its sign before it
// is added to the record's list pointers.
uint32_t firing_list(native_ctx_t* c, uint32_t obj, const Turret& t) {
    const int16_t at = s16at(c, ROM_ANIM_DIR_OFFS + 2u * heading(c, obj));
    return rd32(c, t.rec + MOVER_FIRE_LISTS + uint32_t(int32_t(at)));
}

// The high word of the fire point is the shot's angle; a negative one marks a frame that does not
// fire.
void fire(native_ctx_t* c, uint32_t obj, const Turret& t) {
    const uint16_t angle = uint16_t(rd32(c, obj + OBJ_FIRE_POINT) >> 16);
    if (int16_t(angle) < 0) return;
    const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED_SCROLLED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + pixels(t.muzzle.x));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + pixels(t.muzzle.y));
    wr16(c, shot + MOVE_HEADING, angle);
    wr16(c, shot + SHOT_LAUNCH, LAUNCH);
}

// Sub-states 1-3; negative for any other.
int turret_work(native_ctx_t* c, uint32_t obj, const Turret& t) {
    const uint32_t cd = obj + ENEMY_COOLDOWN;
    switch (rd8(c, obj + TURRET_SUBSTATE)) {
    case 1:  // track
        // The count is read again after aim, which may just have set it, so a new count starts
        // running in the same tick.
        if (rd8(c, cd) == 0) aim(c, obj, t);
        if (rd8(c, cd) != 0) {
            if (Timer8_ReachedZero(c, cd)) {
                Obj_SetAnim(c, obj, firing_list(c, obj, t));
                wr8(c, obj + TURRET_SUBSTATE, 2);
            }
        }
        return 0;
    case 2:  // fire
        Obj_StepScript(c, obj);
        // A zero timer after the step means the list has ended.
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) != 0) {
            fire(c, obj, t);
        } else {
            show_heading(c, obj, t);
            wr8(c, cd, RECOVER_FRAMES);
            wr8(c, obj + TURRET_SUBSTATE, 3);
        }
        return 0;
    case 3: {  // recover: keeps turning, but the aim may not rearm the count-down
        // From 10, nine ticks turn the turret with 9 down to 1 left, each writing the count back
        // after aim. The tenth reaches 0 and returns to tracking, which can then aim at once.
        const uint8_t left = uint8_t(rd8(c, cd) - 1);
        wr8(c, cd, left);
        if (left != 0) {
            aim(c, obj, t);
            wr8(c, cd, left);
        } else {
            wr8(c, obj + TURRET_SUBSTATE, 1);
        }
        return 0;
    }
    default:
        return -1;
    }
}

}  // namespace

int Turret_Tick(native_ctx_t* c, uint32_t obj, const Turret& t) {
    // Capture is tested before hit points, so a turret caught with none left takes the catch path
    // and not the kill path.
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, t.catch_points);
        wr32(c, obj + OBJ_FRAME, t.catch_frame);
        move_by(c, obj, t.caught);
        return Obj_ExplodeTick(c, obj);
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, t.kill_points);
        explode(c, obj, t.explosion);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Unlike a kill, clearing the screen gives no points here.
    if (Enemy_ClearAll(c)) {
        explode(c, obj, t.explosion);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Work functions that use a list stay in sub-state 1. Anything higher is declined here, before
    // the position has been moved.
    if (t.list != 0 && rd8(c, obj + TURRET_SUBSTATE) > 1) return -1;
    Turret_Scroll(c, obj);
    if (ends_off_screen(c, obj)) return 0;
    draw_at_ground(c, obj);
    // Arming only sets things up; the work function first runs on the next tick.
    if (rd8(c, obj + TURRET_SUBSTATE) == 0) {  // wait on screen
        Obj_ArmOnScreen(c, obj);
        const uint8_t fl = rd8(c, obj + OBJ_FLAGS);
        if (!(fl & OBJ_FL_WAIT_ONSCREEN)) {
            if (t.list != 0) Obj_SetAnim(c, obj, t.list);
            wr8(c, obj + OBJ_FLAGS, uint8_t(fl | OBJ_FL_OFFSCREEN_CHECK));
            wr8(c, obj + TURRET_SUBSTATE, 1);
        }
    } else if (t.work(c, obj, t) < 0) {
        return -1;
    }
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

int Obj_DC8BE_Tick(native_ctx_t* c, uint32_t obj) { return Turret_Tick(c, obj, TYPE_96); }
int Obj_DCDF2_Tick(native_ctx_t* c, uint32_t obj) { return Turret_Tick(c, obj, TYPE_120); }

// Its destruction is the game's own routine, left to the interpreter.
int Obj_DC77A_Tick(native_ctx_t* c, uint32_t obj) {
    // Declines before anything is written, so the object is handed over unchanged.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) return -1;
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    Turret_Scroll(c, obj);
    Obj_ArmOnScreen(c, obj);
    // While the block still waits to appear, the off-screen test is skipped, as it could end the
    // block before it is ever seen.
    if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN) && ends_off_screen(c, obj)) return 0;
    draw_at_ground(c, obj);
    Coll_AddTarget(c, obj);
    Obj_BlinkColour(c, obj);
    // Colour 0 keeps the block invisible though it is already registered as a target; it is drawn
    // only while its colour is non-zero.
    if (rd8(c, obj + OBJ_COLOUR) == 0) return 0;
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(0DC77A, Obj_DC77A_Tick)
TQ_WRAP_OBJ(0DC8BE, Obj_DC8BE_Tick)
TQ_WRAP_OBJ(0DCDF2, Obj_DCDF2_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0DC77A), TQ_ROW_OBJ(0DC8BE), TQ_ROW_OBJ(0DCDF2)};

}  // namespace

const tq_native_group_t tq_rows_obj_0DC8BE = {"obj_0DC8BE", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
