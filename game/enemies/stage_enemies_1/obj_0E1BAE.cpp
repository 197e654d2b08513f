// The type-102 gun with its cover and base, and the barrel part. The three
// type-102 objects are tied only by their parent links and the gun's
// sub-state, which the cover and the base read every frame and the base
// may set to 5 (destroyed with it).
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
#include "game/enemies/stage_enemies_1/gun_turrets.h"
#include "game/enemies/stage_enemies_1/obj_0E1BAE.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a ground gun with a cover and a base, and a separate barrel that fires from its animation.
// The links form a chain, base to cover to gun, and the base draws all three, so it stays on as
// the drawer after its own destruction for as long as the gun exists. The gun aims, counts down
// and then plays its scripts and animations in turn, while cover and base react to its sub-state.
// Ground_Explode and Ground_Caught are the endings offered to other ground objects too.
constexpr uint32_t GUN_FIRE_SCRIPT = 0x0E1E52;
constexpr uint32_t GUN_AFTER_SCRIPT = 0x0E1E7C;
constexpr uint32_t GUN_SECOND_SCRIPT = 0x0E1E8E;
constexpr uint32_t GUN_AFTER_ANIM = 0x0E1EB0;
constexpr uint32_t GUN_SECOND_ANIM = 0x0E1ED4;
constexpr uint32_t COVER_ANIM = 0x0E22B8;
constexpr uint32_t BASE_ANIM = 0x0E25B4;
constexpr uint32_t BASE_CAUGHT_FRAME = 0x05D078;
constexpr uint32_t BARREL_ROWS = 0x0E223C;  // {s16 x offset, u16 shot angle, u32 behaviour table}

constexpr uint32_t GUN_SCRIPT_GATE = OBJ_PLAYER_INDEX;  // u8, written by the gun's own script
constexpr uint32_t BASE_GUN_LINK = 34;    // u8, 1 while the gun exists
constexpr uint32_t BARREL_ROW = 16;       // s16 row number, until the first animation replaces it
constexpr uint32_t BARREL_OFFSET = 80;    // s16 pixels right of the parent
constexpr uint32_t SHOT_LAUNCH = 16;      // the shot's launch distance word

// Zero means gone for gun and base alike, and partner objects test for it, so it has to be set
// before an object is released.
enum : uint8_t { GUN_GONE = 0, GUN_AIM = 1, GUN_FIRE = 2, GUN_AFTER = 3, GUN_SECOND = 4, GUN_WITH_BASE = 5 };
enum : uint8_t { BASE_GONE = 0, BASE_WAIT = 1, BASE_ARMED = 2, BASE_ANIMATING = 3 };

constexpr uint32_t GUN_POINTS = 400, BASE_POINTS = 200;
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;

uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }
uint8_t sub_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + GROUND_SUBSTATE); }
void set_sub(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + GROUND_SUBSTATE, s); }

void place_at(native_ctx_t* c, uint32_t obj, uint32_t from, int32_t dx, int32_t dy) {
    wr32(c, obj + OBJ_X, rd32(c, from + OBJ_X) + pixels(dx));
    wr32(c, obj + OBJ_Y, rd32(c, from + OBJ_Y) + pixels(dy));
}

void show_script_position(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

// The flag is refreshed first, so the answer is for the current frame.
bool ends_off_screen(native_ctx_t* c, uint32_t obj) {
    Obj_FlagOffscreen(c, obj);
    return rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN;
}

// The gun's sub-states 1-3; negative for any other.
int gun_work(native_ctx_t* c, uint32_t obj) {
    const uint32_t delay = obj + ENEMY_COOLDOWN;
    switch (sub_of(c, obj)) {
    case GUN_AIM:
        // Aiming happens just while no delay is running. If it leaves a delay, the count starts on
        // this same frame, and at zero the firing script begins.
        if (rd8(c, delay) == 0) Enemy_Aim(c, obj, GUN102_GUN_RECORD);
        if (rd8(c, delay) != 0) {
            if (Timer8_ReachedZero(c, delay)) {
                Obj_StartScript(c, obj, GUN_FIRE_SCRIPT);
                set_sub(c, obj, GUN_FIRE);
            }
        }
        return 0;
    case GUN_FIRE:
        // A zero opcode marks the end of the firing script, which sets the length of this
        // sub-state.
        if (rd8(c, obj + MOVE_OPCODE) == 0) {
            Obj_StartScript(c, obj, GUN_AFTER_SCRIPT);
            Obj_SetAnim(c, obj, GUN_AFTER_ANIM);
            set_sub(c, obj, GUN_AFTER);
        }
        return 0;
    case GUN_AFTER:
        Obj_AnimStep(c, obj);
        // The timer reads zero once the animation has ended; the move to sub-state 4 then takes
        // the gun out of the range this code handles.
        if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0) {
            Obj_StartScript(c, obj, GUN_SECOND_SCRIPT);
            Obj_SetAnim(c, obj, GUN_SECOND_ANIM);
            set_sub(c, obj, GUN_SECOND);
        }
        return 0;
    default:
        return -1;
    }
}

// Both callers end here, but just the one for lost hit points makes the call with GUN_POINTS
// first.
void gun_dies(native_ctx_t* c, uint32_t obj) {
    Ground_Explode(c, obj, EXPL_STATE_BREAK_UP_SCROLLED, 16, 16, 0, 0);
    set_sub(c, obj, GUN_GONE);
    Obj_StartDying(c, obj);
}

}  // namespace

// Starts an explosion at a pixel offset from the object's drawn position. It returns the new
// object so a caller can fill in more fields, or OBJ_NONE, which the caller must test for before
// writing.
uint32_t Ground_Explode(native_ctx_t* c, uint32_t obj, uint32_t state, int16_t dx, int16_t dy, uint16_t drift_dir,
                        uint16_t drift_speed) {
    const uint32_t e = Obj_Spawn(c, obj, state, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    if (e == OBJ_NONE) return e;
    place_at(c, e, obj, dx, dy);
    wr16(c, e + MOVE_HEADING, drift_dir);
    wr16(c, e + MOVE_SPEED, drift_speed);
    return e;
}

// Ending for an object taken by the vortex: restores the base colour, passes the points on and
// marks it gone. During a clear-all it is released directly instead of going through
// Obj_ExplodeTick.
int Ground_Caught(native_ctx_t* c, uint32_t obj, uint32_t points) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, points);
    set_sub(c, obj, 0);
    if (!Enemy_ClearAll(c)) return Obj_ExplodeTick(c, obj);
    Obj_StartDying(c, obj);
    return 0;
}

// The gun never draws itself: its base does.
int Obj_E1BAE_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Ground_Caught(c, obj, GUN_POINTS);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, GUN_POINTS);
        gun_dies(c, obj);
        return 0;
    }
    // Read once before the script runs. The script can still change the byte, which is why
    // gun_work reads it again and may return -1 itself.
    const uint8_t sub = sub_of(c, obj);
    if (Enemy_ClearAll(c) || sub == GUN_WITH_BASE) {
        gun_dies(c, obj);
        return 0;
    }
    // Sub-state 4 is the game's own routine; the interpreter runs it.
    if (sub < GUN_AIM || sub > GUN_AFTER) return -1;

    Turret_Scroll(c, obj);
    // While the gate byte is non-zero the script step is skipped altogether, but scrolling and the
    // work below go on.
    if (rd8(c, obj + GUN_SCRIPT_GATE) == 0 && Enemy_StepScript(c, nullptr, obj, GUN102_GUN_RECORD) < 0)
        return -1;
    Obj_ArmOnScreen(c, obj);
    if (ends_off_screen(c, obj)) {
        // Marks the gun gone without an explosion; the cover ends on seeing this and the base
        // drops its link.
        set_sub(c, obj, GUN_GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    show_script_position(c, obj);
    // Its own script may have moved it to a sub-state it has no work for.
    if (gun_work(c, obj) < 0) return -1;
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return 0;
}

int Obj_E226C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, ROM_PART_RECORD);
    Obj_SetAnim(c, obj, COVER_ANIM);
    Obj_SetState(c, obj, GUN102_COVER_MAIN);
    return 0;
}

// Shown (by the base) only while the gun is out of its aiming sub-state.
int Obj_E2288_Tick(native_ctx_t* c, uint32_t obj) {
    // While the gun aims, the cover is neither moved nor stepped, so its animation holds where it
    // was. In any other living sub-state it sits 24 pixels below the gun's position.
    const uint32_t gun = rd32(c, obj + OBJ_PARENT);
    const uint8_t g = sub_of(c, gun);
    if (g == GUN_GONE) {
        Obj_StartDying(c, obj);
    } else if (g != GUN_AIM) {
        place_at(c, obj, gun, 0, 24);
        Obj_AnimStep(c, obj);
    }
    return 0;
}

int Obj_E2318_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, GUN102_BASE_RECORD);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_WAIT_ONSCREEN);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE);
    Obj_SetFrame(c, obj, GUN102_BASE_FRAME);
    // Two links up: the base's parent is the cover, and the cover's parent is the gun. The base
    // starts 8 pixels left of the gun and 16 below it, and scrolls by itself from then on.
    const uint32_t gun = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT);
    wr32(c, obj + OBJ_POS_X, rd32(c, gun + OBJ_X) - pixels(8));
    wr32(c, obj + OBJ_POS_Y, rd32(c, gun + OBJ_Y) + pixels(16));
    show_script_position(c, obj);
    set_sub(c, obj, BASE_WAIT);
    // Set once here; the main tick clears it when the gun is gone, and nothing in these ticks sets
    // it again.
    wr8(c, obj + BASE_GUN_LINK, 1);
    Obj_SetState(c, obj, GUN102_BASE_MAIN);
    return 0;
}

namespace {

// The base's sub-states 1-3 while it lives on screen.
void base_work(native_ctx_t* c, uint32_t obj, uint32_t gun) {
    switch (sub_of(c, obj)) {
    case BASE_WAIT:
        Obj_ArmOnScreen(c, obj);
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            // The off-screen check is switched on after the base has been seen, so waiting outside
            // the screen doesn't count as having left it.
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
            set_sub(c, obj, BASE_ARMED);
        }
        break;
    case BASE_ARMED:
        // The link is tested first, so the gun's byte isn't consulted after the link has dropped.
        // A gun that leaves its aiming sub-state or disappears starts the base's animation.
        if (rd8(c, obj + BASE_GUN_LINK) == 0 || sub_of(c, gun) != GUN_AIM) {
            Obj_SetAnim(c, obj, BASE_ANIM);
            set_sub(c, obj, BASE_ANIMATING);
        }
        break;
    // Reached with sub-state 3, since the caller has already dealt with 0 and turned away anything
    // above 3.
    default:
        Obj_AnimStep(c, obj);
        break;
    }
}

// Cover and gun go under the base, and keep being drawn after its end while
// the gun lives.
int base_draw(native_ctx_t* c, uint32_t obj, uint32_t cover, uint32_t gun) {
    const bool linked = rd8(c, obj + BASE_GUN_LINK) != 0;
    if (sub_of(c, obj) == BASE_GONE && !linked) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (linked) {
        if (sub_of(c, gun) != GUN_AIM && Obj_DrawSprite(c, cover) < 0) return -1;
        if (Obj_DrawSprite(c, gun) < 0) return -1;
        if (sub_of(c, obj) == BASE_GONE) return 0;
    }
    return Obj_DrawSprite(c, obj);
}

}  // namespace

int Obj_E2376_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t cover = rd32(c, obj + OBJ_PARENT);
    const uint32_t gun = rd32(c, cover + OBJ_PARENT);
    // Comes before the other work so that nothing below writes to a gun already gone.
    if (rd8(c, obj + BASE_GUN_LINK) != 0 && sub_of(c, gun) == GUN_GONE) wr8(c, obj + BASE_GUN_LINK, 0);

    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, BASE_POINTS);
        wr32(c, obj + OBJ_FRAME, BASE_CAUGHT_FRAME);
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + 1));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - 8));
        // Here the gun goes with its base whatever it is doing, unlike the hit-point case below,
        // which takes it along just while it aims.
        if (rd8(c, obj + BASE_GUN_LINK) != 0) set_sub(c, gun, GUN_WITH_BASE);
        return Obj_ExplodeTick(c, obj);
    }
    // Once the base is gone, movement, collision and damage are skipped and drawing is all that
    // remains.
    if (sub_of(c, obj) != BASE_GONE) {
        // A clear-all doesn't mark the gun from here, as the gun's own tick makes the same test.
        bool dies = Enemy_ClearAll(c);
        if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
            // Still aiming, the gun goes with its base; firing, it carries on.
            if (rd8(c, obj + BASE_GUN_LINK) != 0 && sub_of(c, gun) == GUN_AIM) set_sub(c, gun, GUN_WITH_BASE);
            Obj_0D0E04(c, obj, BASE_POINTS);
            dies = true;
        }
        if (dies) {
            Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, 24, 12, 0, 0);
            // Marked gone rather than released, because the gun may still need drawing; base_draw
            // releases the object on this same frame if the link is already off.
            set_sub(c, obj, BASE_GONE);
        } else {
            if (sub_of(c, obj) > BASE_ANIMATING) return -1;
            Turret_Scroll(c, obj);
            if (ends_off_screen(c, obj)) {
                set_sub(c, obj, BASE_GONE);
            } else {
                show_script_position(c, obj);
                base_work(c, obj, gun);
                Coll_AddEnemyHazard(c, obj);
                Obj_BlinkColour(c, obj);
            }
        }
    }
    return base_draw(c, obj, cover, gun);
}

int Obj_E2124_Tick(native_ctx_t* c, uint32_t obj) {
    // Rows are 8 bytes long, so row 2 starts 16 bytes in. The number is read first because the
    // word is reused once the animation starts.
    const uint32_t row = BARREL_ROWS + uint32_t(8 * int32_t(s16at(c, obj + BARREL_ROW)));
    Obj_InitMoverB(c, obj, ROM_PART_RECORD);
    const uint16_t offset = rd16(c, row);
    wr16(c, obj + BARREL_OFFSET, offset);
    wr16(c, obj + MOVE_HEADING, rd16(c, row + 2));
    Obj_SetAnim(c, obj, rd32(c, row + 4));
    // The offset was read unsigned, so the cast restores its sign: 0xFFF8 places the barrel 8
    // pixels to the left.
    place_at(c, obj, rd32(c, obj + OBJ_PARENT), int16_t(offset), 0);
    // Drawn in the start state too, so the barrel shows on its very first frame.
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, GUN102_BARREL_MAIN);
    return 0;
}

// Fires on every frame whose behaviour entry has a non-negative data long.
int Obj_E2170_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    // Steps before testing the timer, so the barrel ends on the frame its animation runs out,
    // without a last draw. It also ends when its parent's sub-state is 0.
    Obj_AnimStep(c, obj);
    if (rd16(c, obj + OBJ_BEHAVIOUR_TIMER) == 0 || sub_of(c, parent) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    place_at(c, obj, parent, s16at(c, obj + BARREL_OFFSET), 0);
    // Just the sign of the data long matters here; the shot's heading comes from the row read at
    // the start.
    if (int32_t(rd32(c, obj + OBJ_FIRE_POINT)) >= 0) {
        const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        if (shot != OBJ_NONE) {
            place_at(c, shot, obj, 8, 8);
            wr16(c, shot + MOVE_HEADING, rd16(c, obj + MOVE_HEADING));
            wr16(c, shot + SHOT_LAUNCH, 0);
        }
    }
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(0E1BAE, Obj_E1BAE_Tick)
TQ_WRAP_OBJ(0E2124, Obj_E2124_Tick)
TQ_WRAP_OBJ(0E2170, Obj_E2170_Tick)
TQ_WRAP_OBJ(0E226C, Obj_E226C_Tick)
TQ_WRAP_OBJ(0E2288, Obj_E2288_Tick)
TQ_WRAP_OBJ(0E2318, Obj_E2318_Tick)
TQ_WRAP_OBJ(0E2376, Obj_E2376_Tick)

namespace {

// Mirrors the seven wrappers above; the group's count follows from the array size.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0E1BAE), TQ_ROW_OBJ(0E2124), TQ_ROW_OBJ(0E2170), TQ_ROW_OBJ(0E226C),
    TQ_ROW_OBJ(0E2288), TQ_ROW_OBJ(0E2318), TQ_ROW_OBJ(0E2376),
};

}  // namespace

const tq_native_group_t tq_rows_obj_0E1BAE = {"obj_0E1BAE", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
