// Type 48, the terrain walker squadron, and the ends all three aimed-shot
// squadrons share. The member walks the floor while it aims, rises to the
// ceiling when its script says so, and there fires bursts of three at one of
// two fixed angles, its sprite wobbling vertically all the while.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/aimed_squadrons.h"
#include "game/enemies/stage_enemies_2/obj_0F28EA.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/objects/obj_0D901A.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// A member starts on the floor, and its sub-state decides what happens after each script step:
// walk and aim, follow the script alone, rise, wait, or walk the ceiling and shoot. The code ends
// a step by setting the step-done flag, and the script in turn writes the sub-state. Terrain
// probes and movement work on the base position, which is copied to the drawn position late in the
// tick, before the wobble. The Squadron functions here also serve other squadrons, which pass
// their own values and blast offsets.
constexpr uint8_t PERIOD = 35;
// Pays 400 a member and 4000 for the group; the blast state is left to the struct's default.
constexpr Squadron TYPE_48{400, 16, 7};

constexpr uint32_t SHOTS_LEFT = 34;     // u8
constexpr uint32_t LANDING_TIMER = 96;  // s32 16.16
constexpr uint32_t GUN_ANGLE = 104;     // the high word of the animation entry's data long
constexpr uint32_t SHOT_LAUNCH = 16;    // the shot's launch distance word

enum : uint8_t { FLOOR_WALK = 0, SCRIPTED = 1, RISE = 2, LANDING_WAIT = 3, CEILING_WALK = 4 };

constexpr uint32_t LANDING_STEP = 0x5555;
constexpr uint16_t LANDING_FRAMES = 9;
constexpr uint8_t BURST_SHOTS = 3, BURST_GAP = 7, BURST_REST = 30;
constexpr int16_t LEFT_EDGE = -32;
constexpr int16_t LOWEST_Y = 200, HIGHEST_Y = 50, CEILING_Y = 29;
constexpr int16_t FIRST_SHOT_X = 32;
constexpr uint16_t WOBBLE_AMPLITUDE_CAP = 50;

bool terrain(native_ctx_t* c, int16_t x, int16_t y) { return Terrain_TestPoint(c, uint16_t(x), uint16_t(y)) != 0; }
// Marks the current script step as finished, so that the script can go on to its next one.
void step_done(native_ctx_t* c, uint32_t obj) { wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE); }
void move_y(native_ctx_t* c, uint32_t obj, int16_t dy) {
    wr16(c, obj + OBJ_POS_Y, uint16_t(rd16(c, obj + OBJ_POS_Y) + dy));
}

void place_member(native_ctx_t* c, uint32_t leader, uint32_t member) {
    wr32(c, member + OBJ_X, rd32(c, leader + OBJ_X));
    wr32(c, member + OBJ_Y, rd32(c, leader + OBJ_Y));
}

// Sub-state 0: aims while it walks, and leaves the floor when the aim says fire.
void floor_walk(native_ctx_t* c, uint32_t obj) {
    // Only the horizontal scroll is taken off here, keeping the walker in place on the ground; the
    // main tick has already done the vertical part.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_FIRE_POINT, TERRAIN_WALKER_MUZZLE);
    // The main tick copies the position only after this call, so without these two lines the aim
    // would find last tick's position there.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    Obj_AimAtPlayers(c, obj, TERRAIN_WALKER_RECORD);
    // On the floor a due shot is not fired but used as the cue to leave. The heading becomes 50 to
    // 81 at random, and the cooldown is cleared so that no delay is carried to the ceiling.
    if (rd8(c, obj + ENEMY_COOLDOWN) != 0) {
        wr16(c, obj + MOVE_HEADING, uint16_t((Obj_Next4Way(c) & 0x1F) + 50));
        wr8(c, obj + ENEMY_COOLDOWN, 0);
        step_done(c, obj);
        return;
    }
    const int16_t x = s16at(c, obj + OBJ_POS_X), y = s16at(c, obj + OBJ_POS_Y);
    // Ground ahead on the left holds the walker until the timer's whole part is gone; after that
    // it climbs one pixel a tick.
    if (terrain(c, int16_t(x - 20), int16_t(y + 29))) {
        if (rd16(c, obj + LANDING_TIMER) != 0) {
            // About a third of a frame per tick. From 9 with no fraction, 25 ticks bring the whole
            // part to zero, and the climb starts on the 26th.
            const uint32_t t = rd32(c, obj + LANDING_TIMER) - LANDING_STEP;
            wr32(c, obj + LANDING_TIMER, t);
            if (t != 0) return;
        }
        move_y(c, obj, -1);
        return;
    }
    // Rearmed on every tick without ground at that probe, so each new contact waits again. Only
    // the whole part is written; an old fraction stays and can lengthen the wait.
    wr16(c, obj + LANDING_TIMER, LANDING_FRAMES);
    if (y > LOWEST_Y) return;
    // With no ground 30 below at either probe the walker sinks 2. Ground at 30 but not at 28 is
    // its resting height; ground at 28 as well lifts it by 1.
    if (!terrain(c, int16_t(x + 16), int16_t(y + 30))) {
        if (!terrain(c, int16_t(x - 8), int16_t(y + 30))) move_y(c, obj, 2);
    } else if (terrain(c, int16_t(x + 16), int16_t(y + 28))) {
        move_y(c, obj, -1);
    }
}

// With no free object the shot is simply lost, as the caller has already counted it.
void fire_burst_shot(native_ctx_t* c, uint32_t obj, uint16_t gun_angle) {
    const uint32_t shot = Obj_Spawn(c, obj, SHOT_STATE_LAUNCHED, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
    if (shot == OBJ_NONE) return;
    wr32(c, shot + OBJ_X, rd32(c, obj + OBJ_X) + (16u << 16));
    wr32(c, shot + OBJ_Y, rd32(c, obj + OBJ_Y) + (7u << 16));
    wr16(c, shot + MOVE_HEADING, gun_angle);
    wr16(c, shot + SHOT_LAUNCH, 12);
}

// Sub-state 4: hangs from the ceiling; bursts of three, the first after the
// aim's fire delay, the others 7 frames apart, then 30 frames of rest.
void ceiling_walk(native_ctx_t* c, uint32_t obj) {
    const int16_t x = s16at(c, obj + OBJ_POS_X), y = s16at(c, obj + OBJ_POS_Y);
    // Moves down 2 when the ceiling reaches 15 above on the left. It moves up 1 only when both
    // upper probes are clear and y is over 29, so it never climbs past that height where there is
    // no ceiling.
    if (terrain(c, int16_t(x - 16), int16_t(y - 15))) {
        move_y(c, obj, 2);
    } else if (!terrain(c, int16_t(x - 16), int16_t(y - 16)) && !terrain(c, int16_t(x + 16), int16_t(y - 15)) &&
               y > CEILING_Y) {
        move_y(c, obj, -1);
    }
    // Zero means the current animation entry carries no gun angle; timers and aim then stand
    // still.
    const uint16_t gun = rd16(c, obj + GUN_ANGLE);
    if (gun == 0) return;
    const uint32_t delay = obj + ENEMY_COOLDOWN;
    if (rd8(c, obj + SHOTS_LEFT) != 0) {
        if (!Timer8_ReachedZero(c, delay)) return;
        wr8(c, delay, BURST_GAP);
        // The last shot of a burst replaces the gap of 7 with the rest of 30. Left of x 32 the
        // shot is held back but still counted, so the rhythm does not change.
        const uint8_t left = uint8_t(rd8(c, obj + SHOTS_LEFT) - 1);
        wr8(c, obj + SHOTS_LEFT, left);
        if (left == 0) wr8(c, delay, BURST_REST);
        if (x >= FIRST_SHOT_X) fire_burst_shot(c, obj, gun);
        return;
    }
    if (rd8(c, delay) != 0) {
        if (!Timer8_ReachedZero(c, delay)) return;
    }
    const uint32_t kept = rd32(c, obj + OBJ_FIRE_POINT);
    wr32(c, obj + OBJ_FIRE_POINT, TERRAIN_WALKER_MUZZLE);
    Obj_AimAtPlayers(c, obj, TERRAIN_WALKER_CEILING_AIM_RECORD);
    wr32(c, obj + OBJ_FIRE_POINT, kept);
    // Turning the angle back by 90 splits the circle in two. An aim of 200 gives 110 and picks
    // 225; an aim of 30 gives -60, wrapped to 300, and picks 315.
    int16_t m = int16_t(rd16(c, obj + ENEMY_AIM_ANGLE) - 90);
    if (m < 0) m = int16_t(m + 360);
    const bool back = m > 179;
    const uint16_t want = back ? 315 : 225;
    // A gun on the wrong side only changes animation this tick. The burst is loaded on a later
    // aim, once the gun matches and the aim has set a delay.
    if (gun != want) Obj_SetAnim(c, obj, back ? TERRAIN_WALKER_ANIM_GUN_315 : TERRAIN_WALKER_ANIM_GUN_225);
    else if (rd8(c, delay) != 0) wr8(c, obj + SHOTS_LEFT, BURST_SHOTS);
}

}  // namespace

// Restores the base colour in case the member was caught in mid-blink, then pays its value. The
// count-down runs before the clear-all test, so the group's count stays right even when the bonus
// is skipped. For a value of 400, the last member adds 4000 and a popup.
int Squadron_Caught(native_ctx_t* c, uint32_t obj, const Squadron& s) {
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    Obj_RelayTimer(c, s.value);
    const bool group_done = Enemy_CountDown(c, obj, 1);
    if (Enemy_ClearAll(c)) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (!group_done) return Obj_DieWithBonusDbg(c, obj, s.value);
    Obj_RelayTimer(c, 10 * s.value);
    return Obj_DieWithBonusDbg(c, obj, Obj_Spawn(c, obj, OBJ_STATE_SCORE_POPUP, ITEM_GROUP, 1, 10 * s.value));
}

// Only a member shot down earns its value; one removed by a clear-all still explodes. The blast
// comes first because Enemy_MemberDies takes its result, along with the group bonus.
void Squadron_Dies(native_ctx_t* c, uint32_t obj, const Squadron& s, bool destroyed) {
    if (destroyed) Obj_0D0E04(c, obj, s.value);
    const uint32_t blast = Ground_Explode(c, obj, s.blast, s.blast_dx, s.blast_dy, rd16(c, obj + MOVE_HEADING),
                                          rd16(c, obj + MOVE_SPEED));
    Enemy_MemberDies(c, obj, blast, 10 * s.value);
}

int Squadron_Show(native_ctx_t* c, uint32_t obj) {
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

int Obj_F28EA_Tick(native_ctx_t* c, uint32_t obj) {
    Enemy_LeaderTick(c, obj, TERRAIN_WALKER_MEMBER_START, PERIOD, place_member);
    return 0;
}

int Obj_F2964_Tick(native_ctx_t* c, uint32_t obj) {
    Wave_Start(c, obj, TERRAIN_WALKER_RECORD, TERRAIN_WALKER_SCRIPT, TERRAIN_WALKER_ANIM_GUN_225,
               TERRAIN_WALKER_MEMBER_MAIN);
    return 0;
}

int Obj_F299C_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Squadron_Caught(c, obj, TYPE_48);
    const bool destroyed = int32_t(rd32(c, obj + OBJ_HP)) <= 0;
    if (destroyed || Enemy_ClearAll(c)) {
        Squadron_Dies(c, obj, TYPE_48, destroyed);
        return 0;
    }
    // Checked before the position changes, and again after the script step, which may have written
    // a new sub-state.
    if (rd8(c, obj + GROUND_SUBSTATE) > CEILING_WALK) return -1;
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (Enemy_StepScript(c, nullptr, obj, TERRAIN_WALKER_RECORD) < 0) return -1;
    // The script sets the sub-state itself (op 26), so it is read again.
    const uint8_t sub = rd8(c, obj + GROUND_SUBSTATE);
    if (sub > CEILING_WALK) return -1;
    const int16_t y = s16at(c, obj + OBJ_POS_Y);
    switch (sub) {
    case FLOOR_WALK: floor_walk(c, obj); break;
    case SCRIPTED: break;
    case RISE:
        // The rise ends above y 50, or earlier if terrain lies 30 pixels overhead.
        if (y < HIGHEST_Y || terrain(c, int16_t(rd16(c, obj + OBJ_POS_X) + 16), int16_t(y - 30))) step_done(c, obj);
        break;
    case LANDING_WAIT:
        if (rd16(c, obj + LANDING_TIMER) == 0) step_done(c, obj);
        break;
    default: ceiling_walk(c, obj); break;
    }
    // Only the left edge counts as an escape: x -32 stays, -33 leaves. The walk's scroll is
    // already included.
    if (s16at(c, obj + OBJ_POS_X) < LEFT_EDGE) {
        Enemy_Escape(c, obj, 1);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    // Must follow the copy, which would otherwise overwrite the wobble; the base position the
    // probes use stays steady.
    Wave_Offset(c, obj, WOBBLE_AMPLITUDE_CAP, false);
    Obj_StepScript(c, obj);
    return Squadron_Show(c, obj);
}

TQ_WRAP_OBJ(0F28EA, Obj_F28EA_Tick)
TQ_WRAP_OBJ(0F2964, Obj_F2964_Tick)
TQ_WRAP_OBJ(0F299C, Obj_F299C_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0F28EA), TQ_ROW_OBJ(0F2964), TQ_ROW_OBJ(0F299C)};

}  // namespace

const tq_native_group_t tq_rows_obj_0F28EA = {"obj_0F28EA", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
