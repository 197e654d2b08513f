// Aiming turrets. All three kinds stay fixed in the world, arm themselves
// once on screen and aim from the fire point of their behaviour entry at the
// nearer player inside their window:
//  - the five-way turrets fire a fan of five shots in every frame of a
//    flagged entry; destroyed (or cleared) they stay as a wreck, which the
//    clear-all flag ends with a second explosion;
//  - the missile turret launches a script-steered missile in every flagged
//    frame;
//  - the bomb turrets aim again before each bomb, taking bit 0 of the fire
//    delay as the signal.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_2/aiming_turrets.h"
#include "game/enemies/stage_enemies_2/formation_attackers.h"
#include "game/enemies/stage_enemies_2/gun_pods.h"
#include "game/enemies/stage_enemies_2/obj_0FE0AA.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DBDA2.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Drives the turrets and two of their shots, one handler call a frame. A turret handler takes its
// exits first, then scrolls, runs one sub-state (waiting, aiming or firing) and draws. The aim
// tests answer through FIRE_DELAY, and the running behaviour marks its firing frames through
// ENTRY_DATA, so the order of stepping and testing decides which entry fires. The fan and bomb
// turrets each share one function, with a constant record for what differs. Shots set themselves
// up in a start state and then switch to a main state that moves them and ends them.
constexpr uint32_t FAN_SHOT = 0x0FE53C, FAN_SHOT_MAIN = 0x0FE5BA;
constexpr uint32_t MISSILE = 0x0FF1DA, MISSILE_MAIN = 0x0FF232;
constexpr uint32_t MISSILE_RECORD = 0x0FF326, MISSILE_SCRIPT = 0x0FF346, MISSILE_BEHAVIOUR = 0x0FF376;
constexpr uint32_t MISSILE_TURRET_CAUGHT_FRAME = 0x0658B8, BOMBER_CAUGHT_FRAME = 0x0659C4;

// Fields.
constexpr uint32_t SUB_STATE = OBJ_TIMER;  // byte +6
constexpr uint32_t FIRE_DELAY = OBJ_AUX;   // u8
constexpr uint32_t ENTRY_DATA = 104;  // u32: the fire point while aiming; the high word flags a shot
constexpr uint32_t BOMB_FRAME_WORD = 16, BOMB_KIND_WORD = 54;

// Bits of OBJ_COLL_FLAGS.
constexpr uint8_t TAKES_NO_DAMAGE = 0x02, HOMING_PREFERRED = 0x04;
constexpr uint8_t FIRE_BIT = 0x01;
// The highest speed still accepted; 50 passes, 51 is declined.
constexpr uint16_t FAN_SHOT_MAX_SPEED = 50;
constexpr int FAN_SHOTS = 5;
constexpr uint32_t FAN_VORTEX_POINTS = 100, FAN_FIRING_POINTS = 100, FAN_POINTS = 400;
constexpr uint32_t MISSILE_TURRET_POINTS = 800, BOMBER_POINTS = 800;

struct fan_turret_t {
    uint32_t window;  // also its mover record
    uint32_t fire_behaviour;
    uint32_t wreck_after_firing, wreck_before_firing;
    int16_t shot_dy;
    // Degrees. Shot i flies at first_dir + i * dir_step: 150, 120, 90, 60, 30 for the first turret
    // and 210, 240, 270, 300, 330 for the second.
    int16_t first_dir, dir_step;
};
constexpr fan_turret_t TURRET_145{0x0FE350, 0x0FE3C4, 0x0FE514, 0x0FE4A8, 12, 150, -30};
constexpr fan_turret_t TURRET_146{0x0FE9CA, 0x0FEA3E, 0x0FEB8E, 0x0FEB22, 19, 210, 30};

struct bomber_t {
    // The first window decides when the attack starts, the second is tested again before each
    // bomb.
    uint32_t aim_window, fire_window;
    uint32_t fire_behaviour, after_bomb;
    uint32_t bomb;
    uint16_t bomb_kind;
    int16_t caught_dy, blast_dy;
};
constexpr bomber_t BOMBER_151{0x0FF828, 0x0FF860, 0x0FF8B0, 0x0FF910, 0x0DA82E, 17, 4, 25};
constexpr bomber_t BOMBER_152{0x0FFB4A, 0x0FFB82, 0x0FFBD2, 0x0FFC32, 0x0DAC54, 14, -4, 6};

// Signed, so hit points that fell below zero count as killed.
bool killed(native_ctx_t* c, uint32_t obj) { return int32_t(rd32(c, obj + OBJ_HP)) <= 0; }

void sync_pixels(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
}

// Takes off any blink colour before a vortex routine takes over the frame.
void restore_colour(native_ctx_t* c, uint32_t obj) { wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR)); }

// Scroll compensation of the script position and the off-screen end; +20/+24
// follow the script position when the turret stays. True when it ended.
bool scroll_or_leave(native_ctx_t* c, uint32_t obj, bool clear_sub_state) {
    Pod_Scroll(c, obj, OBJ_POS_X, true);
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        // Passed as true by the bomb turrets alone; the other turrets leave with their sub-state
        // unchanged.
        if (clear_sub_state) wr8(c, obj + SUB_STATE, 0);
        Obj_StartDying(c, obj);
        return true;
    }
    sync_pixels(c, obj);
    return false;
}

// Once on screen the off-screen test is on and the turret takes damage.
void arm(native_ctx_t* c, uint32_t obj, uint8_t next) {
    // Changes nothing while the turret is still waiting, so it is called again each frame until
    // the wait flag is gone. The off-screen test has to stay off until then, or a turret starting
    // beyond the edge would be a candidate for removal before it was seen.
    Obj_ArmOnScreen(c, obj);
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    if (flags & OBJ_FL_WAIT_ONSCREEN) return;
    wr8(c, obj + OBJ_FLAGS, flags | OBJ_FL_OFFSCREEN_CHECK);
    wr8(c, obj + SUB_STATE, next);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~TAKES_NO_DAMAGE);
}

// A shot that has moved ends off screen or in the ground under the point
// (x + probe, y + probe); +20/+24 follow the script position first.
bool shot_ends(native_ctx_t* c, uint32_t obj, int16_t probe) {
    Obj_FlagOffscreen(c, obj);
    // An off-screen shot skips the terrain test. On true the shot is already dying, so the callers
    // return without drawing it.
    if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN)) {
        sync_pixels(c, obj);
        // Only whole pixels are used, and the sum is cut to 16 bits.
        const uint16_t x = uint16_t(rd16(c, obj + OBJ_X) + probe), y = uint16_t(rd16(c, obj + OBJ_Y) + probe);
        if (!Terrain_TestPoint(c, x, y)) return false;
    }
    Obj_StartDying(c, obj);
    return true;
}

// The body steps its behaviour before it is drawn, so the frame shown is the new one.
int step_and_draw(native_ctx_t* c, uint32_t obj) {
    Obj_StepScript(c, obj);
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

// ---- five-way turrets ------------------------------------------------------------------

// The explosion; a turret becomes a wreck, a wreck ends.
void explode_to_wreck(native_ctx_t* c, uint32_t obj, const fan_turret_t& k) {
    Pod_Explosion(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, 16, 16, 0, 0);
    // Read before it is overwritten below: it tells a wreck from a turret and picks the wreck
    // behaviour by whether the turret had begun to fire.
    const uint8_t sub = rd8(c, obj + SUB_STATE);
    if (sub == TURRET_WRECK) {
        Obj_StartDying(c, obj);
        return;
    }
    Obj_StartBehaviour(c, obj, sub == TURRET_FIRING ? k.wreck_after_firing : k.wreck_before_firing);
    // From here on fan_turret skips the vortex and kill tests, so the wreck leaves by scrolling
    // off or by the clear-all flag.
    wr8(c, obj + SUB_STATE, TURRET_WRECK);
}

void fire_fan(native_ctx_t* c, uint32_t obj, const fan_turret_t& k) {
    for (int i = 0; i < FAN_SHOTS; i++) {
        const uint32_t shot = Pod_SpawnAt(c, obj, FAN_SHOT, 16, k.shot_dy);
        // When the slots run out, the rest of the fan is dropped: a failure at i = 2 leaves two
        // shots.
        if (shot == OBJ_NONE) return;
        // The shot's start state reads this heading to work out its velocity, so it must be set
        // before that state runs.
        wr16(c, shot + MOVE_HEADING, uint16_t(k.first_dir + k.dir_step * i));
    }
}

int fan_turret(native_ctx_t* c, uint32_t obj, const fan_turret_t& k) {
    // Tested before the wreck check, because a wreck must react to the flag as well.
    if (Enemy_ClearAll(c)) {
        explode_to_wreck(c, obj, k);
        return 0;
    }
    const uint8_t sub = rd8(c, obj + SUB_STATE);
    if (sub != TURRET_WRECK) {
        if (Obj_InVortex(c, obj)) {
            restore_colour(c, obj);
            Obj_RelayTimer(c, FAN_VORTEX_POINTS);
            return Obj_0CEF0E(c, obj) < 0 ? -1 : 0;
        }
        if (killed(c, obj)) {
            // A turret destroyed while firing gives 100 points, one caught before that 400.
            Obj_0D0E04(c, obj, sub == TURRET_FIRING ? FAN_FIRING_POINTS : FAN_POINTS);
            explode_to_wreck(c, obj, k);
            return 0;
        }
    }
    if (scroll_or_leave(c, obj, false)) return 0;
    switch (sub) {
        case TURRET_WAITING: arm(c, obj, TURRET_AIMING); break;
        case TURRET_AIMING:
            Enemy_AimTest(c, obj, k.window, AimOrder::dx_dy, AimTie::smaller_axis);
            // A non-zero delay is used just as the signal that a player was found. It is not
            // counted down here, and the switch has no way back from firing to aiming.
            if (rd8(c, obj + FIRE_DELAY) != 0) {
                Obj_StartBehaviour(c, obj, k.fire_behaviour);
                wr8(c, obj + SUB_STATE, TURRET_FIRING);
            }
            break;
        case TURRET_FIRING:
            // Tested before the step below, so the fan belongs to the entry that the previous
            // frame left current.
            if (rd16(c, obj + ENTRY_DATA) != 0) fire_fan(c, obj, k);
            break;
        default: break;
    }
    // A wreck can no longer be hit, but is still drawn.
    if (rd8(c, obj + SUB_STATE) != TURRET_WRECK) Obj_0D0DC2(c, obj);
    Obj_StepScript(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

}  // namespace

int Obj_FE0AA_Tick(native_ctx_t* c, uint32_t obj) { return fan_turret(c, obj, TURRET_145); }
int Obj_FE724_Tick(native_ctx_t* c, uint32_t obj) { return fan_turret(c, obj, TURRET_146); }

int Obj_FE53C_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t rank = rd8(c, RAM_RANK_BYTE) >> 3;
    // The rank byte shifted by 3 gives a row from 0 to 31. A table value of 20 gives a speed from
    // 25 to 32, so the shots of one fan can differ.
    const uint16_t speed = uint16_t(rd16(c, ROM_RANK_SPEED + 2 * rank) + (Obj_Next4Way(c) & 7) + 5);
    wr16(c, obj + MOVE_SPEED, speed);
    // Moves the corner back by 8 pixels, so the point (x + 8, y + 8) that shot_ends probes is the
    // point where the shot was spawned.
    add_word(c, obj + OBJ_X, -8);
    add_word(c, obj + OBJ_Y, -8);
    Obj_0CEDE4(c, obj, TURRET_FAN_SHOT_RECORD);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~TAKES_NO_DAMAGE);
    // Beyond the motion tables' range of speeds.
    if (speed > FAN_SHOT_MAX_SPEED) return -1;
    Attack_Velocity(c, obj, speed, s16at(c, obj + MOVE_HEADING));
    Obj_StartBehaviour(c, obj, TURRET_FAN_SHOT_BEHAVIOUR);
    Pod_Scroll(c, obj, OBJ_POS_X, true);
    // This frame draws without copying the script position, so the drawing position needs the same
    // scroll.
    Pod_Scroll(c, obj, OBJ_X, true);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    // The main state is set after a successful draw, so a declined draw doesn't advance the shot.
    Obj_SetState(c, obj, FAN_SHOT_MAIN);
    return 0;
}

int Obj_FE5BA_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        restore_colour(c, obj);
        return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    }
    // Both ends look the same, and neither gives points.
    if (killed(c, obj) || Enemy_ClearAll(c)) {
        Obj_Spawn(c, obj, IMPACT_SCROLLED, 2, 9, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Velocity less scroll, both with fractions: a shot with no velocity of its own would stay
    // fixed to the terrain.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + ATTACK_VEL_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + ATTACK_VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    if (shot_ends(c, obj, 8)) return 0;
    Obj_StepScript(c, obj);
    // Reached only by a shot that is still flying, so one that has just hit the ground is no
    // hazard in that frame.
    Coll_AddHazard(c, obj);
    return Obj_DrawSprite(c, obj);
}

// ---- missile turret --------------------------------------------------------------------

int Obj_FEF76_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        restore_colour(c, obj);
        Obj_RelayTimer(c, MISSILE_TURRET_POINTS);
        // The caught turret shows one fixed frame, and its drawing position is moved to suit it.
        wr32(c, obj + OBJ_FRAME, MISSILE_TURRET_CAUGHT_FRAME);
        add_word(c, obj + OBJ_X, 15);
        add_word(c, obj + OBJ_Y, -7);
        return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    }
    // Kept in a variable because the kill gives points while the clear-all end doesn't; both share
    // the explosion.
    const bool destroyed = killed(c, obj);
    if (destroyed || Enemy_ClearAll(c)) {
        if (destroyed) Obj_0D0E04(c, obj, MISSILE_TURRET_POINTS);
        Pod_Explosion(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, 36, 22, 0, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    if (scroll_or_leave(c, obj, false)) return 0;
    switch (rd8(c, obj + SUB_STATE)) {
        case TURRET_WAITING: arm(c, obj, TURRET_AIMING); break;
        case TURRET_AIMING:
            Enemy_AimTest(c, obj, TURRET_MISSILE_WINDOW, AimOrder::dx_dy, AimTie::larger_axis);
            if (rd8(c, obj + FIRE_DELAY) != 0) {
                Obj_StartBehaviour(c, obj, TURRET_MISSILE_FIRE_BEHAVIOUR);
                wr8(c, obj + SUB_STATE, TURRET_FIRING);
            }
            break;
        case TURRET_FIRING:
            // The behaviour runs only while firing.
            Obj_StepScript(c, obj);
            // Tested after the step, unlike in the fan turret, so the entry the step has just
            // reached launches in the same frame.
            if (rd16(c, obj + ENTRY_DATA) != 0) Obj_Spawn(c, obj, MISSILE, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
            break;
        default: break;
    }
    Obj_0D0DC2(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

int Obj_FF1DA_Tick(native_ctx_t* c, uint32_t obj) {
    // The missile places itself by the turret that spawned it, 13 pixels right and 1 pixel up. The
    // offsets sit in the high word and leave the fraction as it was.
    const uint32_t turret = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, turret + OBJ_X) + (13u << 16));
    wr32(c, obj + OBJ_Y, rd32(c, turret + OBJ_Y) - (1u << 16));
    Obj_0CEDE4(c, obj, MISSILE_RECORD);
    Obj_SetScript(c, obj, MISSILE_SCRIPT);
    Obj_SetAnim(c, obj, MISSILE_BEHAVIOUR);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    // Lets the missile be shot down and marks it for homing in a single write; the other bits are
    // kept.
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & ~TAKES_NO_DAMAGE) | HOMING_PREFERRED));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Obj_SetState(c, obj, MISSILE_MAIN);
    return 0;
}

int Obj_FF232_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) {
        restore_colour(c, obj);
        return Obj_OrbitDebug(c, obj) < 0 ? -1 : 0;
    }
    if (killed(c, obj) || Enemy_ClearAll(c)) {
        // Position and velocity are set before the spawn, which passes the missile as the parent
        // of the impact.
        add_word(c, obj + OBJ_X, -2);
        add_word(c, obj + OBJ_Y, -2);
        Attack_Velocity(c, obj, rd16(c, obj + MOVE_SPEED), s16at(c, obj + MOVE_HEADING));
        Obj_Spawn(c, obj, IMPACT_TARGET, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    // Scroll first, then the script's own step; shot_ends then copies the result to the drawing
    // position and tests the point 6 pixels in.
    Pod_Scroll(c, obj, OBJ_POS_X, true);
    if (Enemy_StepScript(c, nullptr, obj, MISSILE_RECORD) < 0) return -1;
    if (shot_ends(c, obj, 6)) return 0;
    // The missile shows no hit flash: its colour and hit byte stay as they are.
    Obj_StepScript(c, obj);
    Obj_0D0DC2(c, obj);
    return Obj_DrawSprite(c, obj);
}

// ---- bomb turrets ----------------------------------------------------------------------

namespace {

// Bit 0 of the fire delay is the aim test's signal; it is taken once.
bool take_fire_bit(native_ctx_t* c, uint32_t obj) {
    // The other bits of the delay are kept: 5 is written back as 4 and reported as true. Without
    // clearing, one signal would be taken again in the next frame.
    const uint8_t delay = rd8(c, obj + FIRE_DELAY);
    wr8(c, obj + FIRE_DELAY, delay & ~FIRE_BIT);
    return delay & FIRE_BIT;
}

int bomber(native_ctx_t* c, uint32_t obj, const bomber_t& k) {
    if (Obj_InVortex(c, obj)) {
        restore_colour(c, obj);
        Obj_RelayTimer(c, BOMBER_POINTS);
        wr8(c, obj + SUB_STATE, 0);
        wr32(c, obj + OBJ_FRAME, BOMBER_CAUGHT_FRAME);
        add_word(c, obj + OBJ_X, -2);
        // The vertical shift differs by turret, 4 pixels down for one and 4 up for the other.
        add_word(c, obj + OBJ_Y, k.caught_dy);
        return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
    }
    const bool destroyed = killed(c, obj);
    if (destroyed || Enemy_ClearAll(c)) {
        // Points for a kill only; a clear-all makes the explosion without them.
        if (destroyed) Obj_0D0E04(c, obj, BOMBER_POINTS);
        Pod_Explosion(c, obj, EXPL_STATE_SMALL_BURST_SCROLLED, 15, k.blast_dy, 0, 0);
        wr8(c, obj + SUB_STATE, 0);
        Obj_StartDying(c, obj);
        return 0;
    }
    const uint8_t sub = rd8(c, obj + SUB_STATE);
    // An unexpected sub-state is declined before the turret is scrolled, so the default case below
    // can only be BOMBER_FIRING.
    if (sub < BOMBER_WAITING || sub > BOMBER_FIRING) return -1;
    if (scroll_or_leave(c, obj, true)) return 0;
    switch (sub) {
        case BOMBER_WAITING: arm(c, obj, BOMBER_AIMING); break;
        case BOMBER_AIMING:
            Enemy_Aim(c, obj, k.aim_window);
            // The fire behaviour starts now, but no bomb falls in this frame; the firing case
            // looks at its entries from the next frame on.
            if (take_fire_bit(c, obj)) {
                Obj_SetAnim(c, obj, k.fire_behaviour);
                wr8(c, obj + SUB_STATE, BOMBER_FIRING);
            }
            break;
        default:
            // An entry without data is no bomb frame. The test comes before the step at the end,
            // so it sees the entry left by the previous frame.
            if (rd32(c, obj + ENTRY_DATA) == 0) break;
            Enemy_Aim(c, obj, k.fire_window);
            // A player who has left the fire window holds the bomb back, and the turret stays in
            // its firing behaviour.
            if (!take_fire_bit(c, obj)) break;
            if (const uint32_t bomb = Obj_Spawn(c, obj, k.bomb, SHOT_GROUP_FIRST, GROUP_PAIR, 0);
                bomb != OBJ_NONE) {
                wr16(c, bomb + BOMB_FRAME_WORD, 16);
                wr16(c, bomb + BOMB_KIND_WORD, k.bomb_kind);
                // Started only when a bomb was made. With no free slot the firing behaviour runs
                // on, and a later flagged frame can try again.
                Obj_SetAnim(c, obj, k.after_bomb);
            }
            break;
    }
    // Runs after the switch, so a behaviour chosen above has its first step in the same frame.
    return step_and_draw(c, obj);
}

}  // namespace

int Obj_FF66C_Tick(native_ctx_t* c, uint32_t obj) { return bomber(c, obj, BOMBER_151); }
int Obj_FF990_Tick(native_ctx_t* c, uint32_t obj) { return bomber(c, obj, BOMBER_152); }

TQ_WRAP_OBJ(0FE0AA, Obj_FE0AA_Tick)
TQ_WRAP_OBJ(0FE53C, Obj_FE53C_Tick)
TQ_WRAP_OBJ(0FE5BA, Obj_FE5BA_Tick)
TQ_WRAP_OBJ(0FE724, Obj_FE724_Tick)
TQ_WRAP_OBJ(0FEF76, Obj_FEF76_Tick)
TQ_WRAP_OBJ(0FF1DA, Obj_FF1DA_Tick)
TQ_WRAP_OBJ(0FF232, Obj_FF232_Tick)
TQ_WRAP_OBJ(0FF66C, Obj_FF66C_Tick)
TQ_WRAP_OBJ(0FF990, Obj_FF990_Tick)

namespace {

// The same nine addresses as the wrap lines above, turrets and shots alike; the two lists have to
// stay in step.
constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(0FE0AA), TQ_ROW_OBJ(0FE53C), TQ_ROW_OBJ(0FE5BA),
                                   TQ_ROW_OBJ(0FE724), TQ_ROW_OBJ(0FEF76), TQ_ROW_OBJ(0FF1DA),
                                   TQ_ROW_OBJ(0FF232), TQ_ROW_OBJ(0FF66C), TQ_ROW_OBJ(0FF990)};

}  // namespace

const tq_native_group_t tq_rows_obj_0FE0AA = {"obj_0FE0AA", TQ_SUB_STAGE_ENEMIES_2, ROWS, std::size(ROWS), nullptr, 0};
