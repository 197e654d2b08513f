// Body and gun of the type-161 ground vehicle. The draw companion draws both.
#include "game/enemies/stage_enemies_1/ground_vehicle.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Runs a ground vehicle made of two objects, a body that carries out the movement and a gun that
// rides on it. The gun's start state stores its parent link as the body's address and then hands
// over to the main state, which places the gun against the body on every frame. The two talk
// through the body's substate byte: 0 tells the gun to end, and the gun writes 2 to make the body
// recoil and 4 when the gun itself is destroyed. The body's FL_ENTERED flag holds back the gun's
// aiming until the vehicle has come in.
constexpr uint32_t GUN_MAIN = 0x0DECF8;
constexpr uint32_t GUN_REC = 0x0DEFE6;  // mover_record with the aim window
constexpr uint32_t GUN_FRAMES = GUN_REC + 56;
constexpr uint32_t GUN_LISTS = GUN_REC + 216;
constexpr uint16_t PROJECTILE_FIRST_GROUP = 2, PROJECTILE_GROUPS = 9;

constexpr uint32_t SUBSTATE = OBJ_TIMER;  // byte +6
constexpr uint32_t HEADING = 8;   // gun: s32 16.16 degrees
constexpr uint32_t GUN_BODY = 12;
constexpr uint32_t ENTERED = 34;      // body: u8
constexpr uint8_t TAKES_NO_DAMAGE = 0x02;
constexpr uint8_t FL_STEP = 0x02, FL_ENTERED = 0x20;
constexpr uint16_t POINTS = 300;
constexpr uint16_t START_HEADING = 113, SWING_HEADING = 134;
constexpr uint16_t UP_LOW = 80, UP_SPAN = 20, UP = 90;  // aim 80-100: straight up
constexpr int16_t RIGHT_EDGE = 295, ENTRY_X = 320, NOSE = 31;

// Turns whole pixels into 16.16 units. Working unsigned makes negative offsets wrap correctly: -16
// becomes 0xFFF00000, and adding that to a position takes 16 pixels off.
uint32_t pixels(int32_t n) { return uint32_t(n) << 16; }

void place(native_ctx_t* c, uint32_t obj, uint32_t from, int32_t dx, int32_t dy) {
    wr32(c, obj + OBJ_X, rd32(c, from + OBJ_X) + pixels(dx));
    wr32(c, obj + OBJ_Y, rd32(c, from + OBJ_Y) + pixels(dy));
}

// The drifting explosion object; `speed` goes to its word +96.
void explode(native_ctx_t* c, uint32_t obj, int32_t dx, int32_t dy, uint16_t speed) {
    // A failed spawn costs just the effect; the callers carry on with their own ending.
    const uint32_t e = Obj_Spawn(c, obj, EXPL_STATE_SMALL_BURST, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    if (e == OBJ_NONE) return;
    place(c, e, obj, dx, dy);
    wr16(c, e + MOVE_HEADING, 180);
    wr16(c, e + MOVE_SPEED, speed);
}

void body_explode(native_ctx_t* c, uint32_t body) { explode(c, body, 16, 8, rd16(c, body + MOVE_SPEED)); }

// Substate 0 is what the gun polls, so it has to be written on every way out of the body or the
// gun would go on riding a dead object.
void body_ends(native_ctx_t* c, uint32_t body) {
    body_explode(c, body);
    wr8(c, body + SUBSTATE, 0);
    Obj_StartDying(c, body);
}

// ---- gun ---------------------------------------------------------------------------

uint16_t heading(native_ctx_t* c, uint32_t gun) { return rd16(c, gun + HEADING); }
void show_heading(native_ctx_t* c, uint32_t gun) { Obj_0CFA7C(c, gun, GUN_FRAMES, heading(c, gun)); }
// One unsigned compare covers both ends of the window: 100 gives 20 and passes, 101 gives 21 and
// fails, and 79 wraps to 65535 and fails.
bool aims_up(native_ctx_t* c, uint32_t gun) {
    return uint16_t(rd16(c, gun + ENEMY_AIM_ANGLE) - UP_LOW) <= UP_SPAN;
}

// Turns toward the aim; an aim across the vertical from the heading swings
// the gun over instead. True on a swing.
bool turn_check(native_ctx_t* c, uint32_t gun) {
    // The turn comes first, so the sides are compared with the heading it leaves. With aim 60 and
    // heading 113 the differences are -30 and 23, their XOR is negative and the gun swings. With
    // aim 120 they are 30 and 23, and it just shows the new heading. Both callers drop aims of 80
    // to 100 beforehand.
    Obj_TurnToAim(c, gun, GUN_REC);
    const int16_t aim_side = int16_t(rd16(c, gun + ENEMY_AIM_ANGLE) - UP);
    const int16_t heading_side = int16_t(heading(c, gun) - UP);
    if ((aim_side ^ heading_side) < 0) {
        // A zero cooldown makes the track state take a fresh aim once the swing is over, instead
        // of counting down to a shot chosen for the old side.
        wr8(c, gun + ENEMY_COOLDOWN, 0);
        wr8(c, gun + SUBSTATE, 4);
        Obj_SetAnim(c, gun, GROUND_VEHICLE_GUN_SWING_LIST);
        // Aim and heading get the same value, so both lie on one side of the vertical when
        // tracking resumes.
        wr16(c, gun + ENEMY_AIM_ANGLE, SWING_HEADING);
        wr32(c, gun + HEADING, uint32_t(SWING_HEADING) << 16);
        return true;
    }
    show_heading(c, gun);
    return false;
}

void fire(native_ctx_t* c, uint32_t gun, uint32_t body) {
    // The high word of the animation entry's data selects the action: negative does nothing, zero
    // makes the body recoil, and a positive value is the heading of the shot.
    const int16_t h = int16_t(rd32(c, gun + OBJ_FIRE_POINT) >> 16);
    if (h < 0) return;
    if (h == 0) {
        wr8(c, body + SUBSTATE, 2);  // the body recoils
        return;
    }
    const uint32_t p =
        Obj_Spawn(c, gun, EXPL_STATE_SMALL_BURST, PROJECTILE_FIRST_GROUP, PROJECTILE_GROUPS, SHOT_STATE_LAUNCHED);
    if (p == OBJ_NONE) return;
    place(c, p, gun, 32, 30);
    wr16(c, p + MOVE_HEADING, uint16_t(h));
    wr16(c, p + MOVE_SPEED, 15);
}

// One frame of the gun's cycle: track (1), fire (2), recover (3) and back to track, with swing (4)
// entered from track or recover and leading back to track. Returns -1 for a substate it doesn't
// know; the caller deals with 0 on the body and 5 on the gun before coming here.
int gun_work(native_ctx_t* c, uint32_t gun, uint32_t body) {
    const uint32_t cd = gun + ENEMY_COOLDOWN;
    switch (rd8(c, gun + SUBSTATE)) {
    case 1:  // track
        if (rd8(c, cd) == 0) {
            if (!(rd8(c, body + OBJ_FLAGS) & FL_ENTERED)) return 0;
            Enemy_Aim(c, gun, GUN_REC);
            if (aims_up(c, gun)) {
                // An upward aim drops the cooldown, so no shot is prepared and the gun aims again
                // next frame.
                wr8(c, cd, 0);
                return 0;
            }
            if (turn_check(c, gun)) return 0;
            if (rd8(c, cd) == 0) return 0;
        }
        // The count starts on the same frame as the aim: a cooldown of 3 becomes 2 now, and the
        // firing list is chosen two frames later. While it runs, the gun neither aims nor turns.
        wr8(c, cd, uint8_t(rd8(c, cd) - 1));
        if (rd8(c, cd) == 0) {
            // Two lookups: the heading indexes a table of signed words (113 reads byte offset
            // 226), and that word is the offset into GUN_LISTS of the list's address.
            const int16_t at = s16at(c, ROM_ANIM_DIR_OFFS + 2u * heading(c, gun));
            Obj_SetAnim(c, gun, rd32(c, GUN_LISTS + uint32_t(int32_t(at))));
            wr8(c, gun + SUBSTATE, 2);
        }
        return 0;
    case 2:  // fire
        Obj_StepScript(c, gun);
        if (rd16(c, gun + OBJ_BEHAVIOUR_TIMER) != 0) {
            fire(c, gun, body);
        } else {
            show_heading(c, gun);
            // Five means four frames of aiming and turning in the recover state; the fifth brings
            // the count to 0 and returns to tracking.
            wr8(c, cd, 5);
            wr8(c, gun + SUBSTATE, 3);
        }
        return 0;
    case 3: {  // recover
        const uint8_t left = uint8_t(rd8(c, cd) - 1);
        wr8(c, cd, left);
        if (left == 0) {
            wr8(c, gun + SUBSTATE, 1);
            return 0;
        }
        Enemy_Aim(c, gun, GUN_REC);
        // Puts the recover count back, whatever Enemy_Aim left in the shared cooldown byte. A
        // swing started on the next line overrides it with 0.
        wr8(c, cd, left);
        if (!aims_up(c, gun)) turn_check(c, gun);
        return 0;
    }
    case 4:  // swing
        Obj_StepScript(c, gun);
        if (rd16(c, gun + OBJ_BEHAVIOUR_TIMER) == 0) {
            show_heading(c, gun);
            wr8(c, gun + SUBSTATE, 1);
        }
        return 0;
    default:
        return -1;
    }
}

}  // namespace

int Obj_E04CC_Tick(native_ctx_t* c, uint32_t body) {
    if (Obj_InVortex(c, body)) {
        // Undoes any blink colour before the object is handed over.
        wr8(c, body + OBJ_COLOUR, rd8(c, body + OBJ_BASE_COLOUR));
        Obj_RelayTimer(c, POINTS);
        wr8(c, body + SUBSTATE, 0);
        return Obj_0CEF0E(c, body);
    }
    // The compare is signed, so hit points driven below zero also count as destroyed. A clear-all
    // takes the same ending but skips the call that is given POINTS.
    if (int32_t(rd32(c, body + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, body, POINTS);
        body_ends(c, body);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        body_ends(c, body);
        return 0;
    }
    const uint32_t scroll_x = rd32(c, RAM_SCROLL_VEL), scroll_y = rd32(c, RAM_SCROLL_VEL_Y);
    wr32(c, body + OBJ_POS_Y, rd32(c, body + OBJ_POS_Y) - scroll_y);
    bool scripted = true;
    // At 321 the body still waits; at 320 it enters, and its script already runs on that same
    // frame. From then on the scroll is no longer taken off x here.
    if (rd8(c, body + ENTERED) == 0) {  // entry: scrolls with the ground until x 320
        wr32(c, body + OBJ_POS_X, rd32(c, body + OBJ_POS_X) - scroll_x);
        if (s16at(c, body + OBJ_POS_X) > ENTRY_X) {
            scripted = false;
        } else {
            wr8(c, body + OBJ_FLAGS, uint8_t(rd8(c, body + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK | FL_ENTERED));
            wr8(c, body + OBJ_COLL_FLAGS, uint8_t(rd8(c, body + OBJ_COLL_FLAGS) & ~TAKES_NO_DAMAGE));
            wr8(c, body + ENTERED, 1);
        }
    }
    if (scripted) {
        // The step flag is cleared before the script services run, so one they set themselves
        // survives until the next frame. The opcode is read after decoding, so a new one starts at
        // once.
        const uint8_t fl = rd8(c, body + OBJ_FLAGS);
        wr8(c, body + OBJ_FLAGS, uint8_t(fl & ~FL_STEP));
        if ((fl & FL_STEP) && ObjScript_CF1E4(c, body) != 0) return -1;
        if (rd8(c, body + MOVE_OPCODE) != 0 && ObjScript_CF4B8(c, body, ROM_VEHICLE_PARAMS) != 0) return -1;
    }
    Obj_FlagOffscreen(c, body);
    if (rd8(c, body + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        wr8(c, body + SUBSTATE, 0);
        Obj_StartDying(c, body);
        return 0;
    }
    // Turns back at terrain ahead or the right edge, forward again on terrain.
    const uint16_t x = rd16(c, body + OBJ_POS_X), y = rd16(c, body + OBJ_POS_Y);
    // The second test sees the heading just written, so a body set to 0 can go back to 180 in the
    // same frame. The limit is exclusive: x 296 turns it, 295 doesn't.
    if (rd16(c, body + MOVE_HEADING) != 0 && Terrain_TestPoint(c, x, y)) wr16(c, body + MOVE_HEADING, 0);
    if (rd16(c, body + MOVE_HEADING) == 0) {
        if (int16_t(x) > RIGHT_EDGE || Terrain_TestPoint(c, uint16_t(x + NOSE), y)) wr16(c, body + MOVE_HEADING, 180);
    }
    wr32(c, body + OBJ_X, rd32(c, body + OBJ_POS_X));
    wr32(c, body + OBJ_Y, rd32(c, body + OBJ_POS_Y));
    switch (rd8(c, body + SUBSTATE)) {
    case 1:
        Obj_StepScript(c, body);
        break;
    case 2:
        // Substate 2 lasts one frame: it loads the recoil list, and 3 plays it until the timer
        // reads zero.
        Obj_SetAnim(c, body, ROM_VEHICLE_RECOIL_LIST);
        wr8(c, body + SUBSTATE, 3);
        break;
    case 3:
        Obj_StepScript(c, body);
        if (rd16(c, body + OBJ_BEHAVIOUR_TIMER) == 0) {
            Obj_SetAnim(c, body, ROM_VEHICLE_IDLE_LIST);
            wr8(c, body + SUBSTATE, 1);
        }
        break;
    case 4:  // the escape script is decoded next frame
        wr32(c, body + MOVE_SCRIPT, GROUND_VEHICLE_BODY_ESCAPE_SCRIPT);
        wr8(c, body + OBJ_FLAGS, uint8_t(rd8(c, body + OBJ_FLAGS) | FL_STEP));
        Obj_SetAnim(c, body, ROM_VEHICLE_IDLE_LIST);
        wr8(c, body + SUBSTATE, 5);
        break;
    case 5:  // after the copy, so the sprite follows a frame later
        wr32(c, body + OBJ_POS_X, rd32(c, body + OBJ_POS_X) - scroll_x);
        break;
    default:
        return -1;
    }
    Coll_AddEnemyHazard(c, body);
    Obj_BlinkColour(c, body);
    return 0;
}

// Runs once. Aim and heading both start at 113, so the first turn check begins from a matching
// pair.
int Obj_DEC9E_Tick(native_ctx_t* c, uint32_t gun) {
    Obj_SeedFromParams(c, gun, GUN_REC);
    const uint32_t body = rd32(c, gun + OBJ_PARENT);
    wr32(c, gun + GUN_BODY, body);
    wr8(c, gun + OBJ_COLL_FLAGS, uint8_t(rd8(c, gun + OBJ_COLL_FLAGS) & ~TAKES_NO_DAMAGE));
    wr16(c, gun + ENEMY_AIM_ANGLE, START_HEADING);
    wr32(c, gun + HEADING, uint32_t(START_HEADING) << 16);
    Obj_0CFA7C(c, gun, GUN_FRAMES, START_HEADING);
    wr8(c, gun + SUBSTATE, 1);
    place(c, gun, body, -16, -33);
    Obj_SetState(c, gun, GUN_MAIN);
    return 0;
}

int Obj_DECF8_Tick(native_ctx_t* c, uint32_t gun) {
    const uint32_t body = rd32(c, gun + GUN_BODY);
    // Tested ahead of everything else, as the rest of the tick relies on a living body.
    if (rd8(c, body + SUBSTATE) == 0) {
        wr8(c, gun + SUBSTATE, 0);
        return Obj_0CEF0E(c, gun);
    }
    // A wreck skips the hit-point test and the collision list; it rides along until the body's
    // substate becomes 0.
    if (rd8(c, gun + SUBSTATE) == 5) {  // wreck
        place(c, gun, body, 1, -8);
        Obj_StepScript(c, gun);
        return 0;
    }
    if (int32_t(rd32(c, gun + OBJ_HP)) <= 0) {
        Obj_0D0E04(c, gun, POINTS);
        // The explosion takes the gun's position, so it must come before the wreck is moved 17
        // pixels right and 25 down from the gun's place.
        explode(c, gun, 32, 32, 4);
        wr8(c, body + SUBSTATE, 4);  // the body escapes
        place(c, gun, body, 1, -8);
        Obj_SetAnim(c, gun, GROUND_VEHICLE_GUN_WRECK_LIST);
        wr8(c, gun + OBJ_COLOUR, 0);
        wr8(c, gun + SUBSTATE, 5);
        return 0;
    }
    // Placed before the gun works, so a shot starts from this frame's position.
    place(c, gun, body, -16, -33);
    if (gun_work(c, gun, body) < 0) return -1;
    Coll_AddEnemyHazard(c, gun);
    Obj_BlinkColour(c, gun);
    return 0;
}

TQ_WRAP_OBJ(0E04CC, Obj_E04CC_Tick)
TQ_WRAP_OBJ(0DEC9E, Obj_DEC9E_Tick)
TQ_WRAP_OBJ(0DECF8, Obj_DECF8_Tick)

namespace {

// Lists the same three ticks that are wrapped above; the group takes its count from the array.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0E04CC), TQ_ROW_OBJ(0DEC9E), TQ_ROW_OBJ(0DECF8)};

}  // namespace

const tq_native_group_t tq_rows_obj_0E04CC = {"obj_0E04CC", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
