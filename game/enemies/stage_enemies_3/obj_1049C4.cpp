// The two-phase gunship. It sleeps until its world x comes into view, flies
// its first script, and on its first defeat switches to a second script with
// 15 hit points and a firing cycle: a calm phase (40 frames the first time,
// then 30) and 90 frames of volleys, a projectile every 5 frames. Random
// shots leave on every marked frame of its animation in both phases. The
// second defeat pays 6000 points. The bomb vortex holds it and pulls it
// toward (120, 84).
#include "game/enemies/stage_enemies_3/obj_1049C4.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0D936A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t HOMING = 0x104DC0, SECOND_SCRIPT = 0x104E40;
constexpr uint32_t SHOT_LAUNCH = 16;  // words of the shots

enum : uint32_t {
    SHIP_STATE = OBJ_TIMER,  // byte +6, below
    SHIP_COLOUR = 34,        // u8: shown whenever the blink leaves no colour
    SHIP_VOLLEY = OBJ_AUX,   // u8 frames to the next projectile
    SHIP_PHASE = OBJ_ITEM,   // u8 frames left of the phase
};
enum : uint8_t { ENDED, DORMANT, FIRST_SCRIPT, CALM, VOLLEYS };

constexpr uint32_t POINTS = 6000;
constexpr uint32_t SECOND_LIFE = 15u << 16;
constexpr uint8_t FIRST_CALM = 40, CALM_FRAMES = 30, VOLLEY_FRAMES = 90, VOLLEY_PERIOD = 5;
constexpr uint8_t FLASH = 112;
constexpr uint16_t PROJECTILE_HEADING = 204, SHOT_FIRST_HEADING = 130;
constexpr uint16_t LEAVE_SPAN = 420, WAKE_SPAN = 399;  // world x + 80, x + 64
constexpr int16_t PULL_X = 120, PULL_Y = 84;
constexpr uint32_t PULL_SPEED = 7;
struct Blast {
    uint32_t state;
    int16_t dx, dy;
};
constexpr Blast LAST_BLASTS[3] = {
    {EXPL_STATE_EXPLOSION_SPREAD, 24, 48}, {EXPL_STATE_SILENT_SPREAD, 40, 32}, {EXPL_STATE_SILENT_SPREAD, 60, 16}};

uint8_t sub_state(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + SHIP_STATE); }
void set_sub_state(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + SHIP_STATE, s); }
uint16_t drift_dir(native_ctx_t* c, uint32_t obj) { return rd16(c, obj + MOVE_HEADING); }
uint16_t drift_speed(native_ctx_t* c, uint32_t obj) { return rd16(c, obj + MOVE_SPEED); }

// A byte countdown; true when the value read was 1.
bool runs_out(native_ctx_t* c, uint32_t at) {
    const uint8_t v = rd8(c, at);
    wr8(c, at, uint8_t(v - 1));
    return v == 1;
}

uint32_t spawn_at(native_ctx_t* c, uint32_t obj, uint32_t what, int16_t dx, int16_t dy) {
    const uint32_t s = Obj_Spawn(c, obj, what, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (s == OBJ_NONE) return s;
    wr32(c, s + OBJ_X, rd32(c, obj + OBJ_X));
    wr32(c, s + OBJ_Y, rd32(c, obj + OBJ_Y));
    wr16(c, s + OBJ_X, uint16_t(rd16(c, s + OBJ_X) + dx));
    wr16(c, s + OBJ_Y, uint16_t(rd16(c, s + OBJ_Y) + dy));
    return s;
}

// On a marked frame of its animation: a shot at a random 130..193 degrees.
void spawn_shot_104C98(native_ctx_t* c, uint32_t obj) {
    if (rd16(c, obj + OBJ_FIRE_POINT) == 0) return;
    const uint32_t shot = spawn_at(c, obj, SHOT_STATE_LAUNCHED, 16, 48);
    if (shot == OBJ_NONE) return;
    wr16(c, shot + MOVE_HEADING, uint16_t(SHOT_FIRST_HEADING + (Obj_Next4Way(c) & 63)));
    wr16(c, shot + SHOT_LAUNCH, 0);
}

void volley(native_ctx_t* c, uint32_t obj) {
    const uint32_t p = spawn_at(c, obj, STEER_STATE_START_Y, 27, 59);
    if (p == OBJ_NONE) return;
    wr16(c, p + MOVE_HEADING, PROJECTILE_HEADING);
    wr8(c, obj + OBJ_BASE_COLOUR, FLASH);
}

// The first defeat: a burst, then the second life on the second script.
int second_life(native_ctx_t* c, uint32_t obj) {
    Ground_Explode(c, obj, EXPL_STATE_EXPLOSION_SPREAD, 40, 38, drift_dir(c, obj), drift_speed(c, obj));
    Obj_SetScript(c, obj, SECOND_SCRIPT);
    wr32(c, obj + OBJ_HP, SECOND_LIFE);
    wr8(c, obj + SHIP_PHASE, FIRST_CALM);
    set_sub_state(c, obj, CALM);
    return 0;
}

int blow_up(native_ctx_t* c, uint32_t obj) {
    for (const Blast& b : LAST_BLASTS)
        if (Ground_Explode(c, obj, b.state, b.dx, b.dy, drift_dir(c, obj), drift_speed(c, obj)) == OBJ_NONE) break;
    set_sub_state(c, obj, ENDED);
    Obj_StartDying(c, obj);
    return 0;
}

// Dormant until its world x comes within -64..335.
void wake(native_ctx_t* c, uint32_t obj) {
    const uint8_t f = rd8(c, obj + OBJ_FLAGS);
    if ((f & OBJ_FL_WAIT_ONSCREEN) && uint16_t(rd16(c, obj + OBJ_POS_X) + 64) <= WAKE_SPAN)
        wr8(c, obj + OBJ_FLAGS, uint8_t((f & 0x7D) | OBJ_FL_STEP_DONE));
    if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) set_sub_state(c, obj, FIRST_SCRIPT);
}

void calm(native_ctx_t* c, uint32_t obj) {
    if (runs_out(c, obj + SHIP_PHASE)) {
        wr8(c, obj + SHIP_PHASE, VOLLEY_FRAMES);
        wr8(c, obj + SHIP_VOLLEY, 1);
        set_sub_state(c, obj, VOLLEYS);
        Sound_PlayHooked(c, SOUND_FIRE);
    }
    spawn_shot_104C98(c, obj);
}

void volleys(native_ctx_t* c, uint32_t obj) {
    spawn_shot_104C98(c, obj);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    if (!Timer8_ReachedZero(c, obj + SHIP_PHASE)) {
        if (runs_out(c, obj + SHIP_VOLLEY)) {
            wr8(c, obj + SHIP_VOLLEY, VOLLEY_PERIOD);
            volley(c, obj);
        }
        return;
    }
    wr8(c, obj + SHIP_PHASE, CALM_FRAMES);
    set_sub_state(c, obj, CALM);
}

// Held by the vortex: it sways on its curved step while it is drawn in.
void pulled(native_ctx_t* c, uint32_t obj) {
    int32_t dx, dy;
    Obj_0CF898_Unchecked(c, obj, &dx, &dy);
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + uint32_t(dx));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + uint32_t(dy));
    const uint32_t h =
        Angle360(c, int16_t(rd16(c, obj + OBJ_POS_X) - PULL_X), int16_t(rd16(c, obj + OBJ_POS_Y) - PULL_Y));
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + PULL_SPEED * rd32(c, MOVE_STEP_X + 4 * h));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + PULL_SPEED * rd32(c, MOVE_STEP_Y + 4 * h));
}

}  // namespace

int Obj_1049C4_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        const uint8_t s = sub_state(c, obj);
        if (s <= FIRST_SCRIPT) return second_life(c, obj);
        if (s > VOLLEYS) return -1;
        Score_OnHit(c, obj, POINTS);
        Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, POINTS);
        return blow_up(c, obj);
    }
    if (Enemy_ClearAll(c)) return blow_up(c, obj);
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (!Obj_InVortex(c, obj) && Enemy_StepScript(c, nullptr, obj, HOMING) < 0) return -1;
    if ((rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN_CHECK) && uint16_t(rd16(c, obj + OBJ_POS_X) + 80) > LEAVE_SPAN) {
        set_sub_state(c, obj, ENDED);
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint8_t s = sub_state(c, obj);
    if (s < DORMANT || s > VOLLEYS) return -1;
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    switch (s) {
    case DORMANT: wake(c, obj); break;
    case CALM: calm(c, obj); break;
    case VOLLEYS: volleys(c, obj); break;
    default: break;
    }
    Obj_StepScript(c, obj);
    Coll_AddTarget(c, obj);
    Coll_AddHazard(c, obj);
    Obj_BlinkColour(c, obj);
    if (rd8(c, obj + OBJ_COLOUR) == 0) wr8(c, obj + OBJ_COLOUR, rd8(c, obj + SHIP_COLOUR));
    if (Obj_InVortex(c, obj)) pulled(c, obj);
    return 0;
}

TQ_WRAP_OBJ(1049C4, Obj_1049C4_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(1049C4)};

}  // namespace

const tq_native_group_t tq_rows_obj_1049C4 = {"obj_1049C4", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
