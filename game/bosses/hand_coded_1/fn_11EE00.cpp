// The hopping boss's main object, state by state. It carries the anchor: in
// five shrinking hops from the right, a walk to x 240, ten bounces in place,
// two long attack modes, a leap back to the left, a sink and a rise, and the
// walk again. While the bomb vortex is open it shakes the anchor or pulls it
// toward the middle of the screen.
#include "game/bosses/hand_coded_1/fn_11EE00.h"

#include <array>

#include "game/bosses/hand_coded_1/fn_12001C.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t WAIT = 0x11EE00, HOPS = 0x11EE42, WALK = 0x11EEFE, BOUNCE = 0x11EF66;
constexpr uint32_t PAUSE = 0x11EFD2, PAUSE_TO_MODE_1 = 0x11F012, MODE_1 = 0x11F052, MODE_2 = 0x11F0A0;
constexpr uint32_t CROUCH = 0x11F0F4, PREPARE_LEAP = 0x11F132, LEAP = 0x11F18E;
constexpr uint32_t SINK = 0x11F21C, RISE = 0x11F23C, PAUSE_TO_WALK = 0x11F266;
// Return addresses the game's subroutine calls leave below A7.
constexpr uint32_t CROUCH_SHAKE_RETURN = 0x11F102, PREPARE_SHAKE_RETURN = 0x11F140;
constexpr uint32_t SINK_MOVE_RETURN = 0x11F222, RISE_MOVE_RETURN = 0x11F242, MOVE_INNER_RETURN = 0x11B27A;
constexpr uint32_t PAUSE_SHAKE_RETURN = 0x11F274;
constexpr uint32_t LANDED_HOOK_RETURN = 0x11F1F8, LANDED_PLAY_RETURN = 0x11F1FE;

constexpr uint32_t HOP_START_X = 0x1AE0000, HOP_START_Y = 0xA40000;  // 430.0, 164.0
constexpr uint16_t FIRST_HOP_PHASE = 0xC000, HOP_PHASE_STEP = 0x400, HOP_SIZE = 256, HOPS_IN = 5;
constexpr uint16_t LANDING_LIMIT = 0x7FFE, LANDING_BIAS = 1025;
constexpr uint8_t ENTERED_MODE = 4;
constexpr int16_t BOUNCE_X = 240;
constexpr uint16_t BOUNCES = 10, BOUNCE_PHASE = 0x8000, BOUNCE_SIZE = 128, BOUNCE_WRAP = 0x7C00;
constexpr uint16_t PAUSE_FRAMES = 60, MODE_1_FRAMES = 420, MODE_2_LONGEST = 700, MODE_2_RANK_SCALE = 6400;
constexpr uint16_t CROUCH_FRAMES = 30, SINK_FRAMES = 4, PAUSE_TO_WALK_FRAMES = 30;
constexpr uint32_t LEAP_TO_X = 0x4C0000;  // 76.0
constexpr int32_t LEAP_FRAMES = 98;
constexpr uint16_t LEAP_SIZE = 128, LEAP_SIZE_STEP = 4, RISE_HEADING = 0xC000, SINK_HEADING = 0x4000;
constexpr uint16_t SINK_SPEED = 16;
constexpr int16_t RISE_MODE_RANK = 48;
constexpr int16_t SCREEN_MIDDLE_X = 160;
constexpr uint32_t VORTEX_PULL = 0x8000;  // half a pixel a frame
// cmd0 and cmd1 bits.
constexpr uint8_t CMD0_BOUNCE_GUNS = 0x08, CMD0_BARE_GUNS = 0x10;
constexpr uint8_t CMD1_STAMP = 0x04, CMD1_HOP_GUNS = 0x08;

int16_t rank_word(native_ctx_t* c) { return s16at(c, RAM_RANK_WORD); }

// -1 to +2 pixels toward the middle of the screen, by a fresh random draw.
void vortex_shake(native_ctx_t* c, native_regs_t* r) {
    if (!Bomb_VortexOpen(c)) return;
    r->d[0] = Rng_Next(c);
    const uint16_t shake = uint16_t((r->d[0] & 3) - 1);
    tq_set_low_word(&r->d[0], shake);
    add_word(c, HB.anchor_x, HandBoss_AnchorX(c) <= SCREEN_MIDDLE_X ? int16_t(shake) : -int16_t(shake));
}

void vortex_pull(native_ctx_t* c) {
    if (!Bomb_VortexOpen(c)) return;
    const uint32_t x = rd32(c, HB.anchor_x);
    wr32(c, HB.anchor_x, HandBoss_AnchorX(c) <= SCREEN_MIDDLE_X ? x + VORTEX_PULL : x - VORTEX_PULL);
}

// The game's call of a subroutine leaves its return address below A7.
void call_image(native_ctx_t* c, const native_regs_t* r, uint32_t ret) { wr32(c, r->a[7] - 4, ret); }

void play_hooked(native_ctx_t* c, int16_t sound) { Sound_PlayCmd(c, Sound_PreCmdHook(c, sound)); }

void start_bounces(native_ctx_t* c, uint32_t obj) {
    set_bits(c, HB.cmd1, CMD1_HOP_GUNS);
    wr16(c, obj + OBJ_TIMER, BOUNCES);
    set_bits(c, HB.cmd0, CMD0_BOUNCE_GUNS);
    // With every kind-A armour piece gone the bounces bring one more gun.
    if (rd8(c, RAM_PIECES_LEFT_A) == 0) set_bits(c, HB.cmd0, CMD0_BARE_GUNS);
    wr16(c, obj + OBJ_ANGLE, BOUNCE_PHASE);
    wr16(c, obj + OBJ_SPEED, BOUNCE_SIZE);
    wr32(c, obj + OBJ_Y, 0);
    Obj_SetState(c, obj, BOUNCE);
}

// Walks on, or bounces at once when it already stands at x 240 or beyond.
void walk_or_bounce(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_AnchorX(c) >= BOUNCE_X) start_bounces(c, obj);
    else Obj_SetState(c, obj, WALK);
}

}  // namespace

// ---- entry ----------------------------------------------------------------------------------------

int Fn_11EE00(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, WAIT);
        return 0;
    }
    wr32(c, HB.anchor_x, HOP_START_X);
    wr32(c, HB.anchor_y, HOP_START_Y);
    set_bits(c, HB.cmd1, CMD1_HOP_GUNS);
    wr32(c, obj + OBJ_X, HOP_START_X);
    wr32(c, obj + OBJ_Y, HOP_START_Y);
    wr16(c, obj + OBJ_ANGLE, FIRST_HOP_PHASE);
    wr16(c, obj + OBJ_SPEED, HOP_SIZE);
    wr16(c, obj + OBJ_TIMER, HOPS_IN);
    Obj_SetState(c, obj, HOPS);
    return 0;
}

// A hop arcs from its start point (+20/+24) by the phase in +32's high byte
// and the size in +66; a landing makes the next hop smaller.
int Fn_11EE42(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t phase = rd16(c, obj + OBJ_ANGLE);
    const int8_t b = int8_t(phase >> 8);
    const int16_t v = s16at(c, obj + OBJ_SPEED);
    wr32(c, HB.anchor_x, rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
    const int32_t dx = (int32_t(b) * v) >> 8;
    add_word(c, HB.anchor_x, dx);
    r->d[0] = uint32_t(dx);
    const uint32_t lift = uint32_t(int32_t(HandBoss_Sine(c, uint8_t(b))) * v * 2);
    r->d[1] = lift << 16 | lift >> 16;
    add_word(c, HB.anchor_y, int16_t(r->d[1]));
    r->a[1] = ROM_SINE;

    wr16(c, obj + OBJ_ANGLE, uint16_t(phase - HOP_PHASE_STEP));
    if (uint16_t(phase - LANDING_BIAS) > LANDING_LIMIT) {
        Obj_SetState(c, obj, HOPS);
        return 0;
    }
    play_hooked(c, SOUND_LANDING);
    wr32(c, obj + OBJ_X, rd32(c, HB.anchor_x));
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    wr16(c, obj + OBJ_ANGLE, 0);
    const uint16_t t = rd16(c, obj + OBJ_SPEED);
    wr16(c, obj + OBJ_SPEED, uint16_t(t - t / 4 - t / 8));
    tq_set_low_word(&r->d[0], uint16_t(t / 8));
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, HOPS);
        return 0;
    }
    // In: the boss can be hit from now on.
    wr8(c, HB.no_hit, 0);
    play_hooked(c, SOUND_BOSS_ALERT);
    wr8(c, HB.mode, ENTERED_MODE);
    wr8(c, HB.cmd1, uint8_t((rd8(c, HB.cmd1) & 0xF3) | CMD1_STAMP));
    walk_or_bounce(c, obj);
    return 0;
}

int Fn_11EEFE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, HB.anchor_x, rd32(c, HB.anchor_x) + 0x10000);
    vortex_shake(c, r);
    if (HandBoss_AnchorX(c) < BOUNCE_X) Obj_SetState(c, obj, WALK);
    else start_bounces(c, obj);
    return 0;
}

// ---- bounces and pauses ---------------------------------------------------------------------------

// The anchor rides the sine of the phase times the size; +24 keeps the
// offset it has now, so only the change is added.
int Fn_11EF66(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t phase = rd16(c, obj + OBJ_ANGLE);
    const int32_t f = int32_t(HandBoss_Sine(c, phase >> 8)) * s16at(c, obj + OBJ_SPEED);
    const uint32_t d = uint32_t(f) - rd32(c, obj + OBJ_Y);
    wr32(c, HB.anchor_y, rd32(c, HB.anchor_y) + d);
    wr32(c, obj + OBJ_Y, uint32_t(f));
    r->d[0] = d;
    r->d[1] = uint32_t(f);
    r->a[1] = ROM_SINE;
    vortex_pull(c);
    wr16(c, obj + OBJ_ANGLE, uint16_t(phase + HOP_PHASE_STEP));
    if (uint16_t(phase - BOUNCE_WRAP) <= 0x8000) {
        Obj_SetState(c, obj, BOUNCE);
        return 0;
    }
    Sound_PlayHooked(c, SOUND_LANDING);
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        clear_bits(c, HB.cmd1, CMD1_HOP_GUNS);
        clear_bits(c, HB.cmd0, CMD0_BOUNCE_GUNS);
        clear_bits(c, HB.cmd1, CMD1_STAMP);
        wr16(c, obj + OBJ_TIMER, PAUSE_FRAMES);
        Obj_SetState(c, obj, PAUSE);
        return 0;
    }
    wr16(c, obj + OBJ_ANGLE, BOUNCE_PHASE);
    wr16(c, obj + OBJ_SPEED, BOUNCE_SIZE);
    wr32(c, obj + OBJ_Y, 0);
    Obj_SetState(c, obj, BOUNCE);
    return 0;
}

int Fn_11EFD2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    vortex_shake(c, r);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, PAUSE);
        return 0;
    }
    clear_bits(c, HB.cmd0, CMD0_BARE_GUNS);
    wr16(c, obj + OBJ_TIMER, PAUSE_FRAMES);
    Obj_SetState(c, obj, PAUSE_TO_MODE_1);
    return 0;
}

// Its timer ends only at exactly 0 after the decrement.
int Fn_11F012(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    vortex_shake(c, r);
    if (!Timer_ReachedZero(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, PAUSE_TO_MODE_1);
        return 0;
    }
    wr8(c, HB.mode, 1);
    wr16(c, obj + OBJ_TIMER, MODE_1_FRAMES);
    Obj_SetState(c, obj, MODE_1);
    return 0;
}

// The second mode lasts 700 frames less a rank-scaled share: 300 at rank 128.
int Fn_11F052(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    vortex_shake(c, r);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, MODE_1);
        return 0;
    }
    wr8(c, HB.mode, 2);
    const int16_t k = int16_t(8 * rank_word(c) + 3072);
    const uint32_t p = uint32_t(int32_t(k) * MODE_2_RANK_SCALE);
    const uint16_t frames = uint16_t(MODE_2_LONGEST - int16_t(p >> 16));
    wr16(c, obj + OBJ_TIMER, frames);
    r->d[0] = (p << 16) | frames;
    tq_set_low_word(&r->d[1], uint16_t(k));
    Obj_SetState(c, obj, MODE_2);
    return 0;
}

int Fn_11F0A0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    vortex_shake(c, r);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, MODE_2);
        return 0;
    }
    set_bits(c, HB.cmd1, CMD1_HOP_GUNS);
    Sound_PlayHooked(c, SOUND_FIRE);
    wr16(c, obj + OBJ_TIMER, CROUCH_FRAMES);
    Obj_SetState(c, obj, CROUCH);
    return 0;
}

// ---- leap -----------------------------------------------------------------------------------------

int Fn_11F0F4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    call_image(c, r, CROUCH_SHAKE_RETURN);
    vortex_shake(c, r);
    if (!Timer_WasAtMostOne(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, CROUCH);
        return 0;
    }
    add_word(c, HB.anchor_y, -1);
    wr16(c, obj + OBJ_TIMER, CROUCH_FRAMES);
    Obj_SetState(c, obj, PREPARE_LEAP);
    return 0;
}

// The leap's step: the way to x 76 in 98 frames, in +20; its base y in +24.
int Fn_11F132(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    call_image(c, r, PREPARE_SHAKE_RETURN);
    vortex_shake(c, r);
    if (!Timer_WasAtMostOne(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, PREPARE_LEAP);
        return 0;
    }
    const int32_t step = int32_t(rd32(c, HB.anchor_x) - LEAP_TO_X) / LEAP_FRAMES;
    wr32(c, obj + OBJ_X, uint32_t(step));
    r->d[0] = uint32_t(step);
    wr32(c, obj + OBJ_Y, rd32(c, HB.anchor_y));
    wr16(c, obj + OBJ_ANGLE, 0);
    wr16(c, obj + OBJ_SPEED, LEAP_SIZE);
    Obj_SetState(c, obj, LEAP);
    return 0;
}

// One frame of the leap: the anchor steps left by +20 and rides the sine of
// the phase above its base y; the phase runs down by a size that grows each
// frame, and the leap lands once it has wrapped to a positive word.
int Fn_11F18E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    vortex_pull(c);
    wr32(c, HB.anchor_x, rd32(c, HB.anchor_x) - rd32(c, obj + OBJ_X));
    wr32(c, HB.anchor_y, rd32(c, obj + OBJ_Y));
    const uint16_t phase = rd16(c, obj + OBJ_ANGLE);
    const int16_t h = int16_t(HandBoss_Sine(c, phase >> 8) >> 7);
    add_word(c, HB.anchor_y, h);
    r->d[1] = uint32_t(int32_t(h));
    r->a[1] = ROM_SINE;
    const uint16_t size = rd16(c, obj + OBJ_SPEED);
    const int16_t left = int16_t(phase - size);
    wr16(c, obj + OBJ_ANGLE, uint16_t(left));
    tq_set_low_word(&r->d[0], size);
    wr16(c, obj + OBJ_SPEED, uint16_t(size + LEAP_SIZE_STEP));
    if (left <= 0) {
        Obj_SetState(c, obj, LEAP);
        return 0;
    }
    clear_bits(c, HB.cmd1, CMD1_HOP_GUNS);
    FnAuto_PlayHooked(c, r, SOUND_LANDING, LANDED_HOOK_RETURN, LANDED_PLAY_RETURN);
    wr16(c, obj + OBJ_SPEED, SINK_SPEED);
    wr16(c, obj + OBJ_ANGLE, SINK_HEADING);
    wr16(c, obj + OBJ_TIMER, SINK_FRAMES);
    Obj_SetState(c, obj, SINK);
    return 0;
}

int Fn_11F21C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    call_image(c, r, SINK_MOVE_RETURN);
    wr32(c, r->a[7] - 8, MOVE_INNER_RETURN);
    HandBoss_MoveAnchor_Regs(c, r, obj);
    if (!Timer_WasAtMostOne(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, SINK);
        return 0;
    }
    wr16(c, obj + OBJ_ANGLE, RISE_HEADING);
    wr16(c, obj + OBJ_TIMER, SINK_FRAMES);
    Obj_SetState(c, obj, RISE);
    return 0;
}

int Fn_11F23C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    call_image(c, r, RISE_MOVE_RETURN);
    wr32(c, r->a[7] - 8, MOVE_INNER_RETURN);
    HandBoss_MoveAnchor_Regs(c, r, obj);
    if (!Timer_WasAtMostOne(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, RISE);
        return 0;
    }
    if (rank_word(c) >= RISE_MODE_RANK) wr8(c, HB.mode, ENTERED_MODE);
    wr16(c, obj + OBJ_TIMER, PAUSE_TO_WALK_FRAMES);
    Obj_SetState(c, obj, PAUSE_TO_WALK);
    return 0;
}

int Fn_11F266(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    call_image(c, r, PAUSE_SHAKE_RETURN);
    vortex_shake(c, r);
    if (!Timer_WasAtMostOne(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, PAUSE_TO_WALK);
        return 0;
    }
    clear_bits(c, HB.cmd1, CMD1_HOP_GUNS);
    set_bits(c, HB.cmd1, CMD1_STAMP);
    walk_or_bounce(c, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(11EE00)
TQ_WRAP_FN(11EE42)
TQ_WRAP_FN(11EEFE)
TQ_WRAP_FN(11EF66)
TQ_WRAP_FN(11EFD2)
TQ_WRAP_FN(11F012)
TQ_WRAP_FN(11F052)
TQ_WRAP_FN(11F0A0)
TQ_WRAP_FN(11F0F4)
TQ_WRAP_FN(11F132)
TQ_WRAP_FN(11F18E)
TQ_WRAP_FN(11F21C)
TQ_WRAP_FN(11F23C)
TQ_WRAP_FN(11F266)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(11EE00), TQ_ROW_FN(11EE42), TQ_ROW_FN(11EEFE), TQ_ROW_FN(11EF66), TQ_ROW_FN(11EFD2),
    TQ_ROW_FN(11F012), TQ_ROW_FN(11F052), TQ_ROW_FN(11F0A0), TQ_ROW_FN(11F0F4), TQ_ROW_FN(11F132),
    TQ_ROW_FN(11F18E), TQ_ROW_FN(11F21C), TQ_ROW_FN(11F23C), TQ_ROW_FN(11F266),
};

}  // namespace

const tq_native_group_t tq_rows_fn_11EE00 = {"fn_11EE00", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
