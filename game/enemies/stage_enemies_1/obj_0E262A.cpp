// The type-103 pair: a body that waits to come on screen and the gun mounted
// on it, which aims at the nearer player, fires through a shooter part and
// draws the body after itself; the shooter's numbered shots. Each side ends
// the other through its sub-state byte.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/body_gun_pairs.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_1/obj_0E262A.h"
#include "game/objects/obj_0DBDA2.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a ground body with a gun on it, the shooter that releases the gun's shots, and the shots
// themselves. The parent links run upward: a shot points to its shooter, the shooter to the gun,
// the gun to the body, and each part reads positions and sub-states through them. The gun marks
// the body as fired and also draws it, since the body's own tick draws nothing while it is alive.
// A body that ends marks itself GONE, the gun then does the same, and that ends the shooter.
constexpr uint32_t SHOT_START = 0x0E2CA0;
constexpr uint32_t BODY_LOOK = 0x0E27AC, BODY_FIRING_LOOK = 0x0E27B6, BODY_CAUGHT_FRAME = 0x0643D4;
constexpr uint32_t GUN_LOOK = 0x0E2A2A, FIRING_ANIM = 0x0E2A34, AFTER_ANIM = 0x0E2B9C,
                   WRECK_ANIM = 0x0E2BE4;
constexpr uint32_t SHOT_LOOKS = 0x0E2DEE;
constexpr uint32_t STEP_X_135 = 0x0D2F80, STEP_Y_135 = 0x0D30E8;  // the motion tables at 135 degrees

constexpr uint32_t SHOT_NUMBER = 16;  // u8 given by the shooter
// These two bytes belong to the shooter's record, while SHOT_NUMBER and the SHOT_VEL fields are
// offsets into a shot's.
constexpr uint32_t SHOTS_LEFT = 33, COUNTDOWN = OBJ_AUX;
constexpr uint32_t SHOT_VEL_X = 80, SHOT_VEL_Y = 84;
constexpr uint32_t SHOT_SPEED = 40;
constexpr uint8_t COLL_TAKES_NO_DAMAGE = 0x02;
constexpr uint32_t BODY_POINTS = 200, GUN_POINTS = 400;

enum : uint8_t { BODY_GONE = 0, BODY_WAITING = 1, BODY_SHOWN = 2, BODY_FIRED = 3 };
// AIMING to AFTER_FIRING must stay consecutive, because the gun's tick range-checks them before it
// calls gun_work. GONE ends the shooter; WRECKED stops new shots as they start.
enum : uint8_t { GUN_GONE = 0, GUN_AIMING = 1, GUN_FIRING = 2, GUN_AFTER_FIRING = 3, GUN_WRECKED = 4 };

uint8_t sub_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + GROUND_SUBSTATE); }
void set_sub(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + GROUND_SUBSTATE, s); }
void place_at(native_ctx_t* c, uint32_t obj, uint32_t from, int16_t dx, int16_t dy) {
    // The offset goes through uint16_t so that a negative one shifts cleanly and the 32-bit sum
    // wraps: -24 becomes 0xFFE80000, which takes off 24 pixels and keeps the fraction.
    wr32(c, obj + OBJ_X, rd32(c, from + OBJ_X) + (uint32_t(uint16_t(dx)) << 16));
    wr32(c, obj + OBJ_Y, rd32(c, from + OBJ_Y) + (uint32_t(uint16_t(dy)) << 16));
}
void takes_damage(native_ctx_t* c, uint32_t obj) {
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_TAKES_NO_DAMAGE);
}
// GONE has to be written as well as the dying state, because the gun learns of the body's end only
// from this byte.
void body_dies(native_ctx_t* c, uint32_t obj) {
    Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, 8, 8, 0, 0);
    set_sub(c, obj, BODY_GONE);
    Obj_StartDying(c, obj);
}

// The gun's work in sub-states 1 to 3.
void gun_work(native_ctx_t* c, uint32_t gun, uint32_t body) {
    switch (sub_of(c, gun)) {
    case GUN_AIMING: {
        const uint32_t delay = gun + ENEMY_COOLDOWN;
        // A zero delay means no shot is pending, so the gun aims again. If that leaves a delay, it
        // counts down from this same frame: 1 starts FIRING_ANIM at once, 5 on the fifth frame.
        if (rd8(c, delay) == 0) Obj_AimAtPlayers(c, gun, PAIR103_GUN_RECORD);
        if (rd8(c, delay) == 0) return;
        wr8(c, delay, uint8_t(rd8(c, delay) - 1));
        if (rd8(c, delay) != 0) return;
        Obj_StartBehaviour(c, gun, FIRING_ANIM);
        set_sub(c, gun, GUN_FIRING);
        return;
    }
    case GUN_FIRING: {
        Obj_StepScript(c, gun);
        if (rd16(c, gun + OBJ_BEHAVIOUR_TIMER) == 0) {
            Obj_StartBehaviour(c, gun, AFTER_ANIM);
            set_sub(c, gun, GUN_AFTER_FIRING);
            return;
        }
        // The fire point's high word: negative fires the shooter, 0 only flashes the body.
        const int16_t w = s16at(c, gun + OBJ_FIRE_POINT);
        if (w > 0) return;
        // When no record is free the gun goes straight to its after-firing animation, and the body
        // is not marked as fired.
        if (w < 0 && Obj_Spawn(c, gun, PAIR103_SHOOTER, SHOT_GROUP_FIRST, GROUP_PAIR, 0) == OBJ_NONE) {
            Obj_StartBehaviour(c, gun, AFTER_ANIM);
            set_sub(c, gun, GUN_AFTER_FIRING);
            return;
        }
        set_sub(c, body, BODY_FIRED);
        return;
    }
    default:  // after firing
        Obj_StepScript(c, gun);
        if (rd16(c, gun + OBJ_BEHAVIOUR_TIMER) != 0) return;
        Obj_SetFrame(c, gun, GUN_LOOK);
        set_sub(c, gun, GUN_AIMING);
        return;
    }
}

}  // namespace

int Obj_E262A_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, BODY_POINTS);
        // Marking the body GONE here too makes the gun leave instead of staying attached to a
        // caught body.
        set_sub(c, obj, BODY_GONE);
        wr32(c, obj + OBJ_FRAME, BODY_CAUGHT_FRAME);
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - 6));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - 9));
        return Obj_ExplodeTick(c, obj);
    }
    // The signed test also catches hit points that a hit has taken below zero. Only this branch
    // passes BODY_POINTS on; the clear-all branch below ends the body without them.
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, obj, BODY_POINTS);
        body_dies(c, obj);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        body_dies(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        set_sub(c, obj, BODY_GONE);
        Obj_StartDying(c, obj);
        return 0;
    }
    // The gun places itself from OBJ_X and OBJ_Y, so they must follow the scrolled position before
    // it reads them.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    switch (sub_of(c, obj)) {
    case BODY_WAITING:
        Obj_ArmOnScreen(c, obj);
        // The off-screen check is switched on only once the wait flag has cleared, so it does not
        // apply while the body is still waiting to appear.
        if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
            wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
            set_sub(c, obj, BODY_SHOWN);
        }
        break;
    case BODY_SHOWN: Obj_SetFrame(c, obj, BODY_LOOK); break;
    // The firing look is set for one tick: the sub-state drops back at once, and the next tick
    // restores BODY_LOOK unless the gun has marked the body again.
    case BODY_FIRED:
        Obj_SetFrame(c, obj, BODY_FIRING_LOOK);
        set_sub(c, obj, BODY_SHOWN);
        break;
    default: return -1;
    }
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    // PAIR103_BODY_MAIN is the address this tick is registered under, so the body stays in it from
    // frame to frame.
    Obj_SetState(c, obj, PAIR103_BODY_MAIN);
    return 0;
}

int Obj_E27C0_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_InitMover(c, obj, PAIR103_GUN_RECORD);
    takes_damage(c, obj);
    Obj_SetFrame(c, obj, GUN_LOOK);
    set_sub(c, obj, GUN_AIMING);
    place_at(c, obj, rd32(c, obj + OBJ_PARENT), -24, -32);
    Obj_SetState(c, obj, PAIR103_GUN_MAIN);
    return 0;
}

int Obj_E2804_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t body = rd32(c, obj + OBJ_PARENT);
    if (sub_of(c, body) == BODY_GONE) {
        set_sub(c, obj, GUN_GONE);
        return Obj_0CEF0E(c, obj);
    }
    const uint8_t sub = sub_of(c, obj);
    // This test must come before the hit point test. A wreck's hit points are still at or below
    // zero, so the other order would pass GUN_POINTS on and restart WRECK_ANIM every frame.
    if (sub == GUN_WRECKED) {
        place_at(c, obj, body, -8, -15);
        Obj_StepScript(c, obj);
    } else if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        // The wreck stays on the body, which lives on.
        Obj_0D0E04(c, obj, GUN_POINTS);
        Ground_Explode(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, 32, 26, 0, 0);
        place_at(c, obj, body, -8, -15);
        Obj_StartBehaviour(c, obj, WRECK_ANIM);
        wr8(c, obj + OBJ_COLOUR, 0);
        set_sub(c, obj, GUN_WRECKED);
    } else {
        // gun_work treats each sub-state other than AIMING and FIRING as after firing, so unknown
        // values have to be turned away here.
        if (sub < GUN_AIMING || sub > GUN_AFTER_FIRING) return -1;
        place_at(c, obj, body, -24, -32);
        gun_work(c, obj, body);
        Obj_0D0DC2(c, obj);
        Obj_BlinkColour(c, obj);
    }
    // The gun is drawn first and the body second; if the gun's draw declines, the body is not
    // drawn either.
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    return Obj_DrawSprite(c, body);
}

// Waits out its countdown, releases one shot and sets the next countdown to 2, until SHOTS_LEFT
// runs out. A gun that is GONE or a failed spawn ends it early.
int Fn_0E2C4C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], gun = rd32(c, obj + OBJ_PARENT);
    r->a[1] = gun;
    if (sub_of(c, gun) == GUN_GONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (!Timer8_ReachedZero(c, obj + COUNTDOWN)) return 0;
    const uint32_t shot = Obj_Spawn(c, obj, SHOT_START, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) {
        Obj_StartDying(c, obj);
        return 0;
    }
    r->d[0] = shot;
    r->a[1] = shot;
    // The number is copied before the count goes down, so with three shots left the shots are
    // numbered 3, 2 and 1.
    wr8(c, shot + SHOT_NUMBER, rd8(c, obj + SHOTS_LEFT));
    if (!Timer8_ReachedZero(c, obj + SHOTS_LEFT))
        wr8(c, obj + COUNTDOWN, 2);
    else
        Obj_StartDying(c, obj);
    return 0;
}

int Fn_0E2CA0(native_ctx_t* c, native_regs_t* r) {
    // The shot's parent is the shooter, so the gun is two links up.
    const uint32_t obj = r->a[0], gun = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_PARENT);
    if (sub_of(c, gun) == GUN_WRECKED) {
        Obj_StartDying(c, obj);
        r->a[1] = gun;
        return 0;
    }
    // Only the gun's whole pixels are used and the fraction is cleared, unlike place_at: a gun at
    // x 100.5 puts the shot at exactly 110.
    wr32(c, obj + OBJ_X, uint32_t(uint16_t(rd16(c, gun + OBJ_X) + 10)) << 16);
    wr32(c, obj + OBJ_Y, uint32_t(uint16_t(rd16(c, gun + OBJ_Y) - 2)) << 16);
    Obj_0CEDE4(c, obj, PAIR103_SHOT_RECORD);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    // The table holds longs, so number 3 reads the look at 0x0E2DEE + 12 = 0x0E2DFA.
    Obj_SetFrame(c, obj, rd32(c, SHOT_LOOKS + 4u * rd8(c, obj + SHOT_NUMBER)));
    // Every shot flies at 135 degrees; its number only chooses its look.
    wr32(c, obj + SHOT_VEL_X, SHOT_SPEED * rd32(c, STEP_X_135));
    r->d[1] = SHOT_SPEED * rd32(c, STEP_Y_135);
    wr32(c, obj + SHOT_VEL_Y, r->d[1]);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    takes_damage(c, obj);
    Obj_SetState(c, obj, PAIR103_SHOT_MAIN);
    return 0;
}

int Fn_0E2D1E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) return Obj_OrbitDebug(c, obj);
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0 || Enemy_ClearAll(c)) {
        // The shot ends whether or not the impact found a record; the result is only left in D0.
        r->d[0] = Obj_Spawn(c, obj, IMPACT_SCROLLED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Positions are relative to the screen, so the scroll is taken off the shot's own speed: -2.5
    // with a scroll of 1 moves it by -3.5.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + SHOT_VEL_X) - rd32(c, RAM_SCROLL_VEL));
    r->d[0] = rd32(c, obj + SHOT_VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + r->d[0]);
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    // The probe is 8 pixels right of and below the shot's position, read after this frame's move.
    // A hit on terrain ends the shot without an impact.
    if (Terrain_TestPoint_Regs(c, r, uint16_t(rd16(c, obj + OBJ_X) + 8), uint16_t(rd16(c, obj + OBJ_Y) + 8)) != 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    // Registered only after every check that can end the shot, so one that is ending adds no
    // hazard this frame.
    Coll_AddHazard(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

TQ_WRAP_OBJ(0E262A, Obj_E262A_Tick)
TQ_WRAP_OBJ(0E27C0, Obj_E27C0_Tick)
TQ_WRAP_OBJ(0E2804, Obj_E2804_Tick)
TQ_WRAP_FN(0E2C4C)
TQ_WRAP_FN(0E2CA0)
TQ_WRAP_FN(0E2D1E)

namespace {

// Each tick needs its wrapper above and a row of the same kind here: OBJ for those taking an
// object, FN for those taking registers.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0E262A), TQ_ROW_OBJ(0E27C0), TQ_ROW_OBJ(0E2804),
                                   TQ_ROW_FN(0E2C4C),  TQ_ROW_FN(0E2CA0),  TQ_ROW_FN(0E2D1E)};

}  // namespace

const tq_native_group_t tq_rows_obj_0E262A = {"obj_0E262A", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
