// The hovering boss's motion controller. It carries the anchor: first down
// into view, then bouncing inside a box while its heading eases toward a
// target heading that the box's walls mirror, with a charge toward
// (250, 128) between two bounce phases. In the second phase it roams
// toward random points and steps through a cycle of attack bits whose
// timers shrink with the rank; a timer that comes out 0 skips its state.
#include "game/bosses/hand_coded_1/fn_11CCAA.h"

#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/objects/enemy_bullet.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The attack bits and the anchor live in this shared block, while timer, heading and speed live in
// the object, so each state below works on both.
constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Each constant is the address in the name of the function that runs the state: BOUNCE is
// Fn_11CD0E, ROAM is Fn_11CE6E. Changing one without the other breaks the chain.
constexpr uint32_t DESCEND = 0x11CCB8, BOUNCE = 0x11CD0E, CHARGE = 0x11CD8C, AFTER_CHARGE = 0x11CDD8;
constexpr uint32_t SECOND_PHASE = 0x11CDF8, ROAM = 0x11CE6E, CYCLE_1 = 0x11CEEE, CYCLE_2 = 0x11CF18;
constexpr uint32_t CYCLE_3 = 0x11CF34, CYCLE_4 = 0x11CF56, CYCLE_5 = 0x11CF80;
constexpr uint32_t WAIT = 0x11CCAA;

enum : uint32_t {
    // The same two bytes serve both phases. Entering the second phase overwrites the saved heading
    // with a point, which works because no second-phase state leads back to a first-phase one.
    TARGET_HEADING = 58,  // u16 first phase
    POINT_X = 58,         // s16 second phase: the point it roams toward
    POINT_Y = 60,
};

constexpr uint32_t DESCEND_X = 0x4000, DESCEND_Y = 0xC000;  // 0.25 and 0.75 pixels a frame
constexpr int16_t IN_VIEW_Y = 112;
constexpr uint16_t FIRST_HEADING = 0xBC00, BOUNCE_FRAMES = 240;
constexpr int16_t BOUNCE_SPEED = 6, CHARGE_SLOW = 3, CHARGE_FAST = 8;
// Headings are 16-bit with 0x10000 for a full turn, so this is about 2.8 degrees a frame. 0xBC00
// is a multiple of it and mirroring keeps it one, so the easing lands exactly on the target
// instead of swinging around it.
constexpr uint16_t TURN_STEP = 0x200;
constexpr int8_t PHASE_TRIGGER = 54;
constexpr uint16_t SECOND_PHASE_DELAY = 120;
// The box, in pixels: a wall reflects the target heading only while the
// heading points into it.
constexpr int16_t BOX_LEFT = 180, BOX_RIGHT = 260, BOX_TOP = 89, BOX_BOTTOM = 172;
constexpr uint16_t QUARTER_TURN = 0x4000;
constexpr int16_t BOUNCE_GUNS_OFF = 60;
constexpr int16_t CHARGE_X = 250, CHARGE_Y = 128, CHARGE_REACH = 130;
constexpr uint16_t CHARGE_FRAMES = 150, AFTER_CHARGE_FRAMES = 80;
constexpr int16_t CHARGE_BIT4_AT = 90, CHARGE_BIT6_AT = 110, CHARGE_STOP_X = 280;
constexpr uint32_t PLAYERS_CAP = 2;  // the list holds two records
constexpr int16_t ROAM_SPEED = 4;
constexpr uint16_t ROAM_FRAMES = 300, ROAM_BIT1_OFF = 70;
constexpr uint8_t ROAM_TURN = 2;
constexpr uint16_t POINT_NEAR = 10;
constexpr int16_t POINT_X_BASE = 220, POINT_Y_BASE = 64;
constexpr uint16_t BURST_FRAMES = 140, RELOAD_FRAMES = 60;
// Cycle timers: base - ((k x scale) >> 16), k the rank scale.
constexpr int16_t CYCLE_1_BASE = 80, CYCLE_2_BASE = 100, CYCLE_4_BASE = 160;
constexpr int32_t CYCLE_1_SCALE = 960, CYCLE_2_SCALE = 1120, CYCLE_4_SCALE = 1600;

// cmd0 bits.
constexpr uint8_t CMD0_BURST = 0x01, CMD0_ROAM_GUNS = 0x02, CMD0_BOUNCE_GUNS = 0x04, CMD0_PHASE_2 = 0x08;
constexpr uint8_t CMD0_CHARGE_GUNS = 0x10, CMD0_CHARGED = 0x20, CMD0_CANNON = 0x40;
constexpr uint8_t MODE_ROAMING = 0x02;

void set_timer(native_ctx_t* c, uint32_t obj, uint16_t frames) { wr16(c, obj + OBJ_TIMER, frames); }

// The result fits a signed word only up to a rank word of 3711; 3712 would already give 32768 and
// turn negative.
int16_t rank_scale(native_ctx_t* c) { return int16_t(8 * rd16(c, RAM_RANK_WORD) + 3072); }
// A rank word of 128 gives k = 4096, and the three cycle timers come out as 80 - 60 = 20, 100 - 70
// = 30 and 160 - 100 = 60 frames. At 299, k = 5464 takes 80 off the first one, which is then 0.
uint16_t scaled_frames(int16_t base, int16_t k, int32_t scale) { return uint16_t(base - int16_t((k * scale) >> 16)); }

// Leaves the heading alone, so the caller must have set OBJ_ANGLE and the target heading before
// the first bounce frame reads them.
void start_bouncing(native_ctx_t* c, uint32_t obj) {
    set_timer(c, obj, BOUNCE_FRAMES);
    set_bits(c, HB.cmd0, CMD0_BOUNCE_GUNS);
    wr16(c, obj + OBJ_SPEED, uint16_t(BOUNCE_SPEED));
    Obj_SetState(c, obj, BOUNCE);
}

// A new point to roam toward; D0 is left as the second draw's add leaves it.
void new_point(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    // The point lies at x 220 to 251 and y 64 to 191. The x draw has to come first, since both
    // draws advance the same generator and D0 must keep the high word of the second one.
    wr16(c, obj + POINT_X, uint16_t((Rng_Next(c) & 0x1F) + POINT_X_BASE));
    r->d[0] = Rng_Next(c);
    const uint16_t y = uint16_t((r->d[0] & 0x7F) + POINT_Y_BASE);
    wr16(c, obj + POINT_Y, y);
    tq_set_low_word(&r->d[0], y);
}

void roam_again(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    set_bits(c, HB.mode, MODE_ROAMING);
    // Swaps the guns in a single write: the bounce bit goes off, the roam bit on, and the other
    // attack bits stay as they are.
    wr8(c, HB.cmd0, uint8_t((rd8(c, HB.cmd0) & ~(CMD0_ROAM_GUNS | CMD0_BOUNCE_GUNS)) | CMD0_ROAM_GUNS));
    set_timer(c, obj, ROAM_FRAMES);
    new_point(c, r, obj);
    Obj_SetState(c, obj, ROAM);
}

void start_burst(native_ctx_t* c, uint32_t obj) {
    set_bits(c, HB.cmd0, CMD0_CHARGE_GUNS);
    set_timer(c, obj, BURST_FRAMES);
    Obj_SetState(c, obj, CYCLE_3);
}

// The reload timer; 0 skips it and roams at once.
void reload_or_roam(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    // The charge guns stop here on both paths, but the cannon bit stays on through CYCLE_5 and is
    // cleared only when roaming resumes.
    clear_bits(c, HB.cmd0, CMD0_CHARGE_GUNS);
    const uint16_t frames = scaled_frames(CYCLE_4_BASE, rank_scale(c), CYCLE_4_SCALE);
    set_timer(c, obj, frames);
    if (frames != 0) {
        Obj_SetState(c, obj, CYCLE_5);
        return;
    }
    clear_bits(c, HB.cmd0, CMD0_CANNON);
    roam_again(c, r, obj);
}

// The second cycle timer; 0 skips it and the burst starts at once.
void cannon_then_burst(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    set_bits(c, HB.cmd0, CMD0_CANNON);
    const int16_t k = rank_scale(c);
    const uint16_t frames = scaled_frames(CYCLE_2_BASE, k, CYCLE_2_SCALE);
    set_timer(c, obj, frames);
    tq_set_low_word(&r->d[0], frames);
    r->d[1] = uint32_t(int32_t(k));
    // start_burst replaces the zero timer with 140, so CYCLE_3 does not start on an empty timer.
    // D0 and D1 keep the skipped timer and the rank scale.
    if (frames == 0) start_burst(c, obj);
    else Obj_SetState(c, obj, CYCLE_2);
}

}  // namespace

// ---- first phase ----------------------------------------------------------------------------------

int Fn_11CCAA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_SetState(c, obj, Timer_Expired(c, obj + OBJ_TIMER) ? DESCEND : WAIT);
    return 0;
}

// Takes 0.25 off the anchor's x and 0.75 off its y each frame, so four frames move it 1 pixel and
// 3 pixels. The state ends on the first frame that finds y at 112 or less.
int Fn_11CCB8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    HandBoss_MoveAnchor(c, 0u - DESCEND_X, 0u - DESCEND_Y);
    if (HandBoss_AnchorY(c) > IN_VIEW_Y) {
        Obj_SetState(c, obj, DESCEND);
        return 0;
    }
    wr8(c, HB.no_hit, 0);
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    // Target and current heading start out equal, so the path stays straight until a wall mirrors
    // the target.
    wr16(c, obj + TARGET_HEADING, FIRST_HEADING);
    wr16(c, obj + OBJ_ANGLE, FIRST_HEADING);
    start_bouncing(c, obj);
    return 0;
}

int Fn_11CD0E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // Only this state tests the trigger, so one that passes 54 during a charge takes effect when
    // bouncing resumes. The test precedes the motion, and the boss does not move on the frame it
    // leaves.
    if (s8at(c, RAM_HOVER_PHASE_TRIGGER) > PHASE_TRIGGER) {
        set_timer(c, obj, SECOND_PHASE_DELAY);
        Obj_SetState(c, obj, SECOND_PHASE);
        return 0;
    }
    // The signed 16-bit difference picks the shorter way round: from 0xFC00 to 0x0400 it is
    // +0x800, four steps up through zero. Both tests use this one value, so a frame turns by one
    // step at most.
    const int16_t d = int16_t(rd16(c, obj + TARGET_HEADING) - rd16(c, obj + OBJ_ANGLE));
    if (d > 0) wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + TURN_STEP));
    if (d < 0) wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) - TURN_STEP));
    HandBoss_MoveAnchor_Regs(c, r, obj);

    // The target heading is turned a quarter back so that mirroring it
    // left-right is a negation, then forward again for the up-down mirror.
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    int16_t t = int16_t(rd16(c, obj + TARGET_HEADING) - QUARTER_TURN);
    // At the left wall, 0xBC00 less a quarter is 0x7C00, which is positive and so points left;
    // negated and turned forward again it becomes 0xC400, pointing right at the same slope. That
    // no longer meets the condition, so the target does not flip back while the boss is still
    // outside the box.
    if ((x <= BOX_LEFT && t >= 0) || (x >= BOX_RIGHT && t <= 0)) t = int16_t(-t);
    t = int16_t(t + QUARTER_TURN);
    if ((y < BOX_TOP && t <= 0) || (y > BOX_BOTTOM && t >= 0)) t = int16_t(-t);
    wr16(c, obj + TARGET_HEADING, uint16_t(t));

    // Silences the bounce guns for the last 60 of the 240 frames, ahead of the charge.
    if (s16at(c, obj + OBJ_TIMER) <= BOUNCE_GUNS_OFF) clear_bits(c, HB.cmd0, CMD0_BOUNCE_GUNS);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, BOUNCE);
        return 0;
    }
    const int16_t players = s16at(c, RAM_PLAYERS_IN_PLAY_COUNT);
    // A count above the two records the list holds declines before the walk, which would otherwise
    // read past them. Zero or a negative count runs no loop and leaves the charge slow.
    if (players > int16_t(PLAYERS_CAP)) return -1;
    // The charge direction is about to replace OBJ_ANGLE, so the current heading is parked here
    // for Fn_11CDD8 to restore.
    wr16(c, obj + TARGET_HEADING, rd16(c, obj + OBJ_ANGLE));
    // A player close enough to the right of it makes the charge fast.
    int16_t speed = CHARGE_SLOW;
    uint32_t entry = RAM_PLAYERS_IN_PLAY;
    for (int16_t i = 0; i < players; i++) {
        const uint32_t player = rd32(c, entry);
        entry += 4;
        // With the boss at x 250, a player at x 120 or more gives the fast charge and one at 119
        // does not. The first match ends the walk, as one is enough.
        if (int16_t(s16at(c, player + OBJ_X) + CHARGE_REACH) >= x) {
            speed = CHARGE_FAST;
            break;
        }
    }
    wr16(c, obj + OBJ_SPEED, uint16_t(speed));
    const int16_t dy = int16_t(CHARGE_Y - y);
    r->d[0] = Obj_AtanByte(c, int16_t(CHARGE_X - x), dy);
    // Only the heading's high byte is written; the low byte keeps its old value until the parked
    // heading is restored.
    wr8(c, obj + OBJ_ANGLE, uint8_t(r->d[0]));
    tq_set_low_word(&r->d[1], uint16_t(dy));
    // A1 ends one entry past the last record read, or at the head of the list when none was read.
    r->a[1] = entry;
    set_timer(c, obj, CHARGE_FRAMES);
    Obj_SetState(c, obj, CHARGE);
    return 0;
}

// The charge holds still once it has passed x 280.
int Fn_11CD8C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t timer = s16at(c, obj + OBJ_TIMER);
    // The timer starts at 150 and counts down, so the cannon below comes on first, at 110, and the
    // charge guns follow at 90.
    if (timer <= CHARGE_BIT4_AT) set_bits(c, HB.cmd0, CMD0_CHARGE_GUNS);
    if (timer <= CHARGE_BIT6_AT) set_bits(c, HB.cmd0, CMD0_CANNON);
    if (s16at(c, obj + OBJ_X) < CHARGE_STOP_X) HandBoss_MoveAnchor_Regs(c, r, obj);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, CHARGE);
        return 0;
    }
    // The cannon bit is left set: no first-phase state clears it, so it carries on into the next
    // bounce.
    clear_bits(c, HB.cmd0, CMD0_CHARGE_GUNS);
    set_timer(c, obj, AFTER_CHARGE_FRAMES);
    Obj_SetState(c, obj, AFTER_CHARGE);
    return 0;
}

// Holds the anchor still for the 80 frames after a charge, then goes back to bouncing on the
// heading parked before it.
int Fn_11CDD8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, AFTER_CHARGE);
        return 0;
    }
    set_bits(c, HB.cmd0, CMD0_CHARGED);
    wr16(c, obj + OBJ_ANGLE, rd16(c, obj + TARGET_HEADING));
    start_bouncing(c, obj);
    return 0;
}

// ---- second phase ---------------------------------------------------------------------------------

int Fn_11CDF8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, SECOND_PHASE);
        return 0;
    }
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    set_bits(c, HB.cmd0, CMD0_PHASE_2);
    // Nothing moves the anchor during the delay above. The object takes over the anchor's position
    // here, so roaming starts from where the boss stands.
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    wr16(c, obj + OBJ_SPEED, uint16_t(ROAM_SPEED));
    roam_again(c, r, obj);
    return 0;
}

// It always turns, two units a frame, toward the point; near the point's
// height it picks a new one and its timer waits.
int Fn_11CE6E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint8_t m = uint8_t(Obj_Atan2(c, int16_t(s16at(c, obj + POINT_X) - s16at(c, obj + OBJ_X)),
                                        int16_t(s16at(c, obj + POINT_Y) - s16at(c, obj + OBJ_Y))));
    const uint8_t heading = rd8(c, obj + OBJ_ANGLE);
    // Bit 7 of the byte difference means the point lies the shorter way round downward: heading
    // 0x10 and bearing 0xF0 differ by 0xE0, so the heading becomes 0x0E. An exact match still adds
    // 2, and the next frame swings back.
    const uint8_t h = uint8_t((m - heading) & 0x80 ? heading - ROAM_TURN : heading + ROAM_TURN);
    wr8(c, obj + OBJ_ANGLE, h);
    // Reloading from the anchor keeps a displacement something else gave it since the last frame;
    // stepping from the object's own copy would undo it. The result is written back to the anchor
    // below.
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    const int32_t speed = s16at(c, obj + OBJ_SPEED);
    r->d[1] = uint32_t(speed * HandBoss_Cosine(c, h));
    r->d[2] = uint32_t(speed * HandBoss_Sine(c, h));
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + r->d[1]);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + r->d[2]);
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));

    // Adding 10 and comparing unsigned tests both sides at once: a y distance of -10 to 10 becomes
    // 0 to 20, while -11 wraps to 65535 and fails. The x distance is not looked at.
    if (uint16_t(s16at(c, obj + POINT_Y) - s16at(c, obj + OBJ_Y) + POINT_NEAR) <= 2 * POINT_NEAR) {
        new_point(c, r, obj);
        Obj_SetState(c, obj, ROAM);
        return 0;
    }
    // An equality test is enough because the early return above skips the countdown too, so the
    // value 70 cannot slip by unseen.
    if (rd16(c, obj + OBJ_TIMER) == ROAM_BIT1_OFF) clear_bits(c, HB.cmd0, CMD0_ROAM_GUNS);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, ROAM);
        return 0;
    }
    const int16_t k = rank_scale(c);
    const uint16_t frames = scaled_frames(CYCLE_1_BASE, k, CYCLE_1_SCALE);
    set_timer(c, obj, frames);
    if (frames != 0) {
        Obj_SetState(c, obj, CYCLE_1);
        return 0;
    }
    // The same skip as in cannon_then_burst, except that D0 and D1 are left alone here; calling
    // that helper instead would change the registers this state hands back.
    set_bits(c, HB.cmd0, CMD0_CANNON);
    const uint16_t second = scaled_frames(CYCLE_2_BASE, k, CYCLE_2_SCALE);
    set_timer(c, obj, second);
    if (second != 0) Obj_SetState(c, obj, CYCLE_2);
    else start_burst(c, obj);
    return 0;
}

int Fn_11CEEE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Timer_Expired(c, obj + OBJ_TIMER)) cannon_then_burst(c, r, obj);
    else Obj_SetState(c, obj, CYCLE_1);
    return 0;
}

// The cannon bit is already on in this state. The burst adds the charge guns to it, so both fire
// through CYCLE_3.
int Fn_11CF18(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Timer_WasAtMostOne(c, obj + OBJ_TIMER)) start_burst(c, obj);
    else Obj_SetState(c, obj, CYCLE_2);
    return 0;
}

// The burst's end; a timer that expired from 0 rather than 1 reloads one
// state later.
int Fn_11CF34(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // Read before the timer test, which changes the timer; the choice between the two exits below
    // depends on the old value.
    const uint16_t before = rd16(c, obj + OBJ_TIMER);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, CYCLE_3);
        return 0;
    }
    clear_bits(c, HB.mode, MODE_ROAMING);
    set_bits(c, HB.cmd0, CMD0_BURST);
    set_timer(c, obj, RELOAD_FRAMES);
    // start_burst loads 140, so a normal countdown arrives here from 1 and goes straight on to the
    // reload, which overwrites the 60 frames just set. Only the other exit waits them out, with
    // the charge guns still on.
    if (before != 1) {
        Obj_SetState(c, obj, CYCLE_4);
        return 0;
    }
    reload_or_roam(c, r, obj);
    return 0;
}

int Fn_11CF56(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Timer_Expired(c, obj + OBJ_TIMER)) reload_or_roam(c, r, obj);
    else Obj_SetState(c, obj, CYCLE_4);
    return 0;
}

// Closes the cycle: the cannon goes off, and roam_again brings back the roam guns, a fresh
// 300-frame timer and a new point.
int Fn_11CF80(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, CYCLE_5);
        return 0;
    }
    clear_bits(c, HB.cmd0, CMD0_CANNON);
    roam_again(c, r, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(11CCAA)
TQ_WRAP_FN(11CCB8)
TQ_WRAP_FN(11CD0E)
TQ_WRAP_FN(11CD8C)
TQ_WRAP_FN(11CDD8)
TQ_WRAP_FN(11CDF8)
TQ_WRAP_FN(11CE6E)
TQ_WRAP_FN(11CEEE)
TQ_WRAP_FN(11CF18)
TQ_WRAP_FN(11CF34)
TQ_WRAP_FN(11CF56)
TQ_WRAP_FN(11CF80)

namespace {

// A new state needs its wrapper above, its row here and a state constant with the same address.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(11CCAA), TQ_ROW_FN(11CCB8), TQ_ROW_FN(11CD0E), TQ_ROW_FN(11CD8C), TQ_ROW_FN(11CDD8), TQ_ROW_FN(11CDF8),
    TQ_ROW_FN(11CE6E), TQ_ROW_FN(11CEEE), TQ_ROW_FN(11CF18), TQ_ROW_FN(11CF34), TQ_ROW_FN(11CF56), TQ_ROW_FN(11CF80),
};

}  // namespace

const tq_native_group_t tq_rows_fn_11CCAA = {"fn_11CCAA", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
