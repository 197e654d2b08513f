// The upward cannon of type 58, its weak point, and the shell both cannons
// fire. The cannon and weak point bodies serve the downward cannon too; its
// file only names what differs.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_shared.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/cannons.h"
#include "game/enemies/stage_enemies_3/fn_10BE6C.h"
#include "game/objects/obj_0D901A.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The shared cannon bodies take addresses and offsets from this table, while `upward` also selects
// the tie rule, who scores, how the vortex takes the cannon and what an unknown state does.
// Offsets are pixels from the cannon. The shell's start tick moves it by (-15, -16) more, so (25,
// 40) puts its corner at (10, 24).
constexpr cannon_kind_t UPWARD = {
    .upward = true,
    .record = 0x10C05C,
    .attack_anim = 0x10C0E4,
    .muzzle = 0x10C15C,
    .shell_dx = 25,
    .shell_dy = 40,
    .shell_heading = 74,
    .blast_dx = 24,
    .blast_dy = 40,
    .caught_dy = 8,
    .wp_record = 0x10C222,
    .wp_main = 0x10C178,
    .wp_boxes = 0x10C1FA,
    .wp_return = 0x10C1F8,
};

// Both kinds of cannon fire through this one window; only the window that wakes them, `record`,
// differs by kind.
constexpr uint32_t FIRE_WINDOW = 0x10C094;
constexpr uint32_t CAUGHT_FRAME = 0x065710;
constexpr uint32_t SHELL_START = 0x10C242;
constexpr uint32_t SHELL_REC = 0x10C488, SHELL_ANIM = 0x10C4A8;
constexpr uint32_t CANNON_POINTS = 300, SHELL_POINTS = 200;
constexpr uint32_t PLAYER_SCORE = 72;  // u32 of a player record
constexpr uint32_t WEAK_POINT_SPARE_HP = 5u << 16;

// Cannon: +6 state, +35 fire countdown, +104 the animation's data long
// (bit 31 a firing frame, its low word the weak point's box row).
enum : uint8_t { ENDED = 0, DORMANT = 1, WATCHING = 2, ATTACKING = 3 };
// The weak point reads this byte through its parent, so each ending in Cannon_Main writes ENDED.
// The order of the values matters too, as the weak point compares with >= ATTACKING.
constexpr uint32_t STATE = OBJ_TIMER;  // byte +6
// Words are big-endian, so +106 is the low half of the long at +104: 0x80000002 is negative, a
// firing frame, and names box row 2.
constexpr uint32_t COUNTDOWN = OBJ_AUX, FRAME_DATA = 104, BOX_ROW = 106;
// Shell: +35 frames before the first bounce test; 16.16 velocity, heading and speed words.
constexpr uint32_t BOUNCE_DELAY = OBJ_AUX, VEL_X = 80, VEL_Y = 84;
constexpr uint8_t SHELL_BOUNCE_DELAY = 5;
constexpr uint8_t COLL_NO_DAMAGE = 0x02, COLL_HOMING_PREFERRED = 0x04;

uint8_t sub_state_of(native_ctx_t* c, uint32_t obj) { return rd8(c, obj + STATE); }
void set_sub_state(native_ctx_t* c, uint32_t obj, uint8_t s) { wr8(c, obj + STATE, s); }

// The +20/+24 of `from`, moved (dx, dy) pixels, into `to`.
void place_at(native_ctx_t* c, uint32_t to, uint32_t from, int16_t dx, int16_t dy) {
    // The whole 16.16 longs are copied before the pixel words move, so the fraction comes along.
    wr32(c, to + OBJ_X, rd32(c, from + OBJ_X));
    wr32(c, to + OBJ_Y, rd32(c, from + OBJ_Y));
    add_word(c, to + OBJ_X, dx);
    add_word(c, to + OBJ_Y, dy);
}

// A standing explosion (dx, dy) from the object, then its end. D0 = the
// spawn's result, A1 = the explosion when there was one.
void explode(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t blast_state, int16_t dx, int16_t dy) {
    const uint32_t blast = Enemy_Spawn_Regs(c, r, obj, blast_state, EXPLOSION_GROUP_FIRST, 2, 0);
    if (blast != OBJ_NONE) {
        r->a[1] = blast;
        place_at(c, blast, obj, dx, dy);
        wr16(c, blast + MOVE_HEADING, 0);
        wr16(c, blast + MOVE_SPEED, 0);
    }
    // Runs whether or not an explosion could be spawned; a full pool costs only the blast.
    Obj_StartDying(c, obj);
}

// The aim routine of the cannons, the copy that measures the angle of
// (dy, dx): the type-58 copy breaks a tie of both players by the smaller
// axis distance, the type-59 copy by the larger.
void aim(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t window, bool upward) {
    Enemy_AimByWindow(c, r, obj, window, AimOrder::dx_dy, upward ? AimTie::smaller_axis : AimTie::larger_axis,
                      ROM_AIM_FIRE_CHANCE);
}

// Called with the countdown at 0, so a nonzero value after aim() is its consent to fire. The same
// value then serves as the wait before the next attempt, even if no shell could be spawned.
void fire_shell(native_ctx_t* c, native_regs_t* r, uint32_t obj, const cannon_kind_t& k) {
    // The fire window measures from the muzzle, not from the cannon's eye.
    const uint32_t eye = rd32(c, obj + OBJ_FIRE_POINT);
    wr32(c, obj + OBJ_FIRE_POINT, k.muzzle);
    aim(c, r, obj, FIRE_WINDOW, k.upward);
    // Restored before the countdown is tested, so that the early returns below also leave the
    // cannon with its own eye.
    wr32(c, obj + OBJ_FIRE_POINT, eye);
    if (rd8(c, obj + COUNTDOWN) == 0) return;
    const uint32_t shell = Obj_Spawn(c, obj, SHELL_START, EXPLOSION_GROUP_FIRST, 2, 0);
    if (shell == OBJ_NONE) return;
    place_at(c, shell, obj, k.shell_dx, k.shell_dy);
    // Only the middle of the spread; the shell's start tick adds its random part to this heading.
    wr16(c, shell + MOVE_HEADING, k.shell_heading);
}

// The countdown runs on firing frames only and stands still between them. With 3 stored, two
// firing ticks pass and the third reaches 0 and tries a shot; with 0 stored, each firing tick
// tries.
void attack_step(native_ctx_t* c, native_regs_t* r, uint32_t obj, const cannon_kind_t& k) {
    if (int32_t(rd32(c, obj + FRAME_DATA)) >= 0) return;
    const uint8_t wait = rd8(c, obj + COUNTDOWN);
    if (wait != 0) {
        wr8(c, obj + COUNTDOWN, uint8_t(wait - 1));
        if (wait != 1) return;
    }
    fire_shell(c, r, obj, k);
}

// The shell's velocity from its speed word along its heading; a heading of
// 360 left by a bounce reads the table's entry 360 as it stands.
void shell_velocity(native_ctx_t* c, uint32_t shell) {
    // The unsigned product wraps modulo 2^32, which gives the right two's complement result for
    // negative steps: speed 20 times 0xFFFFF000 (-0x1000) is 0xFFFEC000 (-0x14000).
    const uint32_t speed = ext_l(rd16(c, shell + MOVE_SPEED));
    const uint32_t at = uint32_t(4 * int32_t(s16at(c, shell + MOVE_HEADING)));
    wr32(c, shell + VEL_X, speed * rd32(c, MOVE_STEP_X + at));
    wr32(c, shell + VEL_Y, speed * rd32(c, MOVE_STEP_Y + at));
}

bool terrain_at(native_ctx_t* c, uint32_t obj, int16_t dx, int16_t dy) {
    return Terrain_TestPoint(c, uint16_t(rd16(c, obj + OBJ_X) + dx), uint16_t(rd16(c, obj + OBJ_Y) + dy)) != 0;
}

// A ceiling or floor under the shell's leading edge mirrors its heading
// vertically, else a wall beside it horizontally.
void bounce(native_ctx_t* c, uint32_t shell) {
    // Headings are degrees and stay within 0 to 360 here. Heading 74 probes (15, 8) and turns to
    // 286 on a hit; failing that it probes (23, 16) and turns to 106.
    const int16_t h = s16at(c, shell + MOVE_HEADING);
    int16_t next;
    if (terrain_at(c, shell, 15, h >= 180 ? 24 : 8)) {
        // A hit here skips the wall test, so a shell in a corner turns vertically first and can
        // meet the wall on a later tick. Heading 0 becomes 360, not 0.
        next = int16_t(360 - h);
    } else if (terrain_at(c, shell, uint16_t(h - 90) < 180 ? 7 : 23, 16)) {
        next = int16_t(180 - h);
        // Keeps the result from going negative: 200 gives -20, then 340, while 180 gives 0 and
        // needs no correction.
        if (h >= 181) next = int16_t(next + 360);
    } else {
        return;
    }
    wr16(c, shell + MOVE_HEADING, uint16_t(next));
    shell_velocity(c, shell);
}

}  // namespace

// The endings are tested first and return at once, so their explosions stand at the position of
// the last tick. The state step runs before the animation step, so an attack reads the frame data
// as it stood before this tick's advance. A negative return declines the tick.
int Cannon_Main(native_ctx_t* c, native_regs_t* r, const cannon_kind_t& k) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        // Releases the weak point, which ends itself once it reads this state.
        set_sub_state(c, obj, ENDED);
        Score_AddCurrent(c, CANNON_POINTS);
        wr32(c, obj + OBJ_FRAME, CAUGHT_FRAME);
        add_word(c, obj + OBJ_X, -3);
        add_word(c, obj + OBJ_Y, k.caught_dy);
        if ((k.upward ? Obj_ExplodeTick(c, obj) : Obj_OrbitDebug(c, obj)) < 0) return -1;
        if (k.upward) {
            r->d[0] = CANNON_POINTS;
            r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        }
        return 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        // Type 58 credits whoever ram_scoring_player names, type 59 the hitter.
        if (k.upward) {
            Score_AddCurrent(c, CANNON_POINTS);
            r->a[1] = rd32(c, RAM_SCORING_PLAYER);
        } else {
            Score_OnHit(c, obj, CANNON_POINTS);
        }
        set_sub_state(c, obj, ENDED);
        explode(c, r, obj, EXPL_STATE_SMALL_BURST_SCROLLED, k.blast_dx, k.blast_dy);
        return 0;
    }
    // The same ending as a kill, but without points.
    if (Enemy_ClearAll(c)) {
        set_sub_state(c, obj, ENDED);
        explode(c, r, obj, EXPL_STATE_SMALL_BURST_SCROLLED, k.blast_dx, k.blast_dy);
        return 0;
    }
    // The cannon has no motion of its own: taking the scroll off its position keeps it fixed to
    // the ground.
    sub_long(c, obj + OBJ_POS_X, rd32(c, RAM_SCROLL_VEL));
    sub_long(c, obj + OBJ_POS_Y, rd32(c, RAM_SCROLL_VEL_Y));
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        set_sub_state(c, obj, ENDED);
        Obj_StartDying(c, obj);
        return 0;
    }
    // The weak point, the muzzle and the explosions all measure from this copy, so it has to
    // follow the scrolled position each tick.
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    switch (sub_state_of(c, obj)) {
        case DORMANT:
            Obj_ArmOnScreen(c, obj);
            if (!(rd8(c, obj + OBJ_FLAGS) & OBJ_FL_WAIT_ONSCREEN)) {
                wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE);
                // Turned on only once the cannon has come on screen; set earlier, the check could
                // remove a cannon still waiting outside.
                wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
                set_sub_state(c, obj, WATCHING);
            }
            break;
        case WATCHING:
            aim(c, r, obj, k.record, k.upward);
            if (rd8(c, obj + COUNTDOWN) != 0) {
                Obj_StartBehaviour(c, obj, k.attack_anim);
                // The watch's answer has done its work. Left in place, it would delay the first
                // shot of the attack by that many firing ticks.
                wr8(c, obj + COUNTDOWN, 0);
                set_sub_state(c, obj, ATTACKING);
            }
            break;
        case ATTACKING:
            attack_step(c, r, obj, k);
            break;
        default:
            // The upward file skips a state it does not know; the downward one has no path for it.
            if (!k.upward) return -1;
            break;
    }
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

// Sets up the weak point only; it neither takes the cannon's position nor enters the hazard list
// until its main state runs.
int Cannon_WeakPointStart(native_ctx_t* c, native_regs_t* r, const cannon_kind_t& k) {
    const uint32_t obj = r->a[0];
    Obj_0CEDE4_Regs(c, r, obj, k.wp_record);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) & ~COLL_NO_DAMAGE);
    Obj_SetState(c, obj, k.wp_main);
    return 0;
}

// The weak point has no state of its own and follows the cannon's: it dies with ENDED and stays
// out of the hazard list while the cannon is dormant or out of hit points. Otherwise it passes its
// hits on and sits at the cannon's position.
int Cannon_WeakPoint(native_ctx_t* c, native_regs_t* r, const cannon_kind_t& k) {
    const uint32_t obj = r->a[0], cannon = rd32(c, obj + OBJ_PARENT);
    r->a[1] = cannon;
    const uint8_t s = sub_state_of(c, cannon);
    r->d[0] = (r->d[0] & 0xFFFFFF00) | s;
    if (s == ENDED) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (s == DORMANT || int32_t(rd32(c, cannon + OBJ_HP)) <= 0) return 0;
    Enemy_RelayHit(c, obj, cannon, WEAK_POINT_SPARE_HP);
    wr32(c, obj + OBJ_X, rd32(c, cannon + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, cannon + OBJ_Y));
    if (s >= ATTACKING) {
        // Rows are four words, 8 bytes each, so row 2 of the upward cannon lies at 0x10C1FA + 16 =
        // 0x10C20A. Its table has 40 bytes before the record at 0x10C222, room for rows 0 to 4,
        // and the animation data must stay within them.
        const uint16_t i = rd16(c, cannon + BOX_ROW);
        const uint32_t row = k.wp_boxes + 8 * uint32_t(i);
        for (uint32_t w = 0; w < 4; w++) wr16(c, obj + OBJ_BOX_LEFT + 2 * w, rd16(c, row + 2 * w));
        tq_set_low_word(&r->d[0], i);
        r->a[2] = row + 6;
    }
    // A 68000 subroutine call leaves its return address in the long below A7; only that memory is
    // written, and A7 itself does not move.
    wr32(c, r->a[7] - 4, k.wp_return);
    Coll_AddEnemyHazard(c, obj);
    // Read after the hazard is added, so that A1 holds the list's new end.
    r->a[1] = rd32(c, COLL_HAZARD_END);
    return 0;
}

int Fn_10BE6C(native_ctx_t* c, native_regs_t* r) { return Cannon_Main(c, r, UPWARD); }
int Fn_10C160(native_ctx_t* c, native_regs_t* r) { return Cannon_WeakPointStart(c, r, UPWARD); }
int Fn_10C178(native_ctx_t* c, native_regs_t* r) { return Cannon_WeakPoint(c, r, UPWARD); }

// The shell's first tick: it scrolls and is drawn but does not yet fly or enter the hazard list.
// The shift by (-15, -16) puts the muzzle point at (15, 16) within the shell, the same point its
// explosions use.
int Fn_10C242(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    add_word(c, obj + OBJ_X, -15);
    add_word(c, obj + OBJ_Y, -16);
    Obj_0CEDE4(c, obj, SHELL_REC);
    Obj_StartBehaviour(c, obj, SHELL_ANIM);
    wr8(c, obj + BOUNCE_DELAY, SHELL_BOUNCE_DELAY);
    wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_OFFSCREEN_CHECK);
    // 0xF9 clears both 0x02 and 0x04 before 0x04 is set, so the shell can take damage whatever its
    // record held.
    wr8(c, obj + OBJ_COLL_FLAGS, uint8_t((rd8(c, obj + OBJ_COLL_FLAGS) & 0xF9) | COLL_HOMING_PREFERRED));
    // The spread: up to 32 degrees either way, then 16 more.
    add_word(c, obj + MOVE_HEADING, int32_t(Obj_Next4Way(c) & 0x3F) - 32);
    // The two draws give -32 to 31 and -16 to 15, together -48 to 46, with the middle more likely
    // than the ends. From 74 the heading falls between 26 and 120, so it needs no wrap before the
    // table lookup.
    add_word(c, obj + MOVE_HEADING, int32_t(Obj_Next4Way(c) & 0x1F) - 16);
    const uint16_t rank = rd16(c, ROM_RANK_SPEED + 2 * uint32_t(rd8(c, RAM_RANK_BYTE) / 8));
    // The table has one word for each eight steps of rank, and chance adds 0 to 3: a table word of
    // 4 gives a speed of 22 to 25.
    wr16(c, obj + MOVE_SPEED, uint16_t(rank + (Obj_Next4Way(c) & 3) + 18));
    // Needs both the final heading and the speed word, so it follows them.
    shell_velocity(c, obj);
    const uint32_t sx = rd32(c, RAM_SCROLL_VEL), sy = rd32(c, RAM_SCROLL_VEL_Y);
    sub_long(c, obj + OBJ_POS_X, sx);
    sub_long(c, obj + OBJ_X, sx);
    sub_long(c, obj + OBJ_POS_Y, sy);
    sub_long(c, obj + OBJ_Y, sy);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, CANNON_STATE_SHELL_MAIN);
    return 0;
}

// Like the cannon's tick, this settles the endings before moving. In the vortex the points go to
// whoever RAM_SCORING_PLAYER names, a shot-down shell pays its hitter, and a clear-all pays
// nothing.
int Fn_10C2F4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Obj_InVortex(c, obj)) {
        wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
        const uint32_t player = rd32(c, RAM_SCORING_PLAYER);
        wr32(c, player + PLAYER_SCORE, rd32(c, player + PLAYER_SCORE) + SHELL_POINTS);
        return Obj_0CEF0E(c, obj) < 0 ? -1 : 0;
    }
    if (int32_t(rd32(c, obj + OBJ_HP)) <= 0) {
        Score_OnHit(c, obj, SHELL_POINTS);
        explode(c, r, obj, EXPL_STATE_BREAK_UP_SCROLLED, 15, 16);
        return 0;
    }
    if (Enemy_ClearAll(c)) {
        explode(c, r, obj, EXPL_STATE_BREAK_UP_SCROLLED, 15, 16);
        return 0;
    }
    // The velocity is relative to the ground, so the scroll comes off it: 0x18000 against a scroll
    // of 0x8000 moves the shell one pixel on screen.
    wr32(c, obj + OBJ_POS_X, rd32(c, obj + OBJ_POS_X) + rd32(c, obj + VEL_X) - rd32(c, RAM_SCROLL_VEL));
    wr32(c, obj + OBJ_POS_Y, rd32(c, obj + OBJ_POS_Y) + rd32(c, obj + VEL_Y) - rd32(c, RAM_SCROLL_VEL_Y));
    Obj_FlagOffscreen(c, obj);
    if (rd8(c, obj + OBJ_FLAGS) & OBJ_FL_OFFSCREEN) {
        Obj_StartDying(c, obj);
        return 0;
    }
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_POS_X));
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_POS_Y));
    const uint8_t delay = rd8(c, obj + BOUNCE_DELAY);
    if (delay != 0) wr8(c, obj + BOUNCE_DELAY, uint8_t(delay - 1));
    // The delay reads 5, 4, 3, 2, 1, so the first test comes on the fifth tick and then on every
    // tick. It uses the position just copied; a changed velocity takes effect on the next tick.
    if (delay <= 1) bounce(c, obj);
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_HitFlash(c, obj);
    return Obj_DrawSprite_Regs(c, r, obj);
}

TQ_WRAP_FN(10BE6C)
TQ_WRAP_FN(10C160)
TQ_WRAP_FN(10C178)
TQ_WRAP_FN(10C242)
TQ_WRAP_FN(10C2F4)

namespace {

// Each register form above has a wrapper and a row here; the group takes its count from std::size,
// so it follows when rows are added.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(10BE6C),
    TQ_ROW_FN(10C160),
    TQ_ROW_FN(10C178),
    TQ_ROW_FN(10C242),
    TQ_ROW_FN_AS(10C2F4, "auto", TQ_MASKS_NONE),
};

}  // namespace

const tq_native_group_t tq_rows_fn_10BE6C = {"fn_10BE6C", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
