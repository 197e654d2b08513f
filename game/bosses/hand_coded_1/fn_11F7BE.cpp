// The posing boss's main object. Idle, it waits for a mode; each chain then
// runs on its timer +6 and comes back to idle. Chain 1 opens and closes the
// weapon body's guns with their sound, chain 2 is a short attack pose,
// chain 3 raises the pose to 4, swings it 4, 3, 2, 3, 4 ... and lowers it
// again (or, on a damaged boss, pauses at pose 0), chain 4 throws homing
// pods, and chain 5 starts the attack animation once a rank-scaled period
// and sends a drone fifteen frames into it.
#include "game/bosses/hand_coded_1/fn_11F7BE.h"

#include <array>

#include "game/bosses/hand_coded_1/fn_12001C.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t IDLE = 0x11F7BE;
constexpr uint32_t C1_OPEN = 0x11F81C, C1_ARM = 0x11F84C, C1_FIRE = 0x11F868, C1_RESTART = 0x11F884;
constexpr uint32_t C2_POSE = 0x11F8AE, C2_END = 0x11F8CA;
constexpr uint32_t C3_START = 0x11F900, C3_RAISE = 0x11F91E, C3_SWING = 0x11F94C, C3_LOWER = 0x11F9AA;
constexpr uint32_t C3_DAMAGED = 0x11F9E2;
constexpr uint32_t C4_START = 0x11FA14, C4_PODS = 0x11FA30, C4_END = 0x11FA4C;
constexpr uint32_t C5 = 0x11FA6E;
// Return addresses of chain 1's restart, left below A7 by its two sound calls.
constexpr uint32_t RESTART_PLAY_RETURN = 0x11F894, RESTART_STOP_RETURN = 0x11F89A;

enum : uint32_t {
    SWING_DOWN = 58,   // u8 0: the swing lowers the pose, 0xFF: raises it
    C5_FRAMES = 58,    // u8 chain 5: frames since the attack started
    SWING_TICKS = 62,  // s16 frames of the current swing step
};

constexpr uint16_t C1_ARM_FRAMES = 16, C1_FIRE_FRAMES = 240, C1_STOP_FRAMES = 40, BACK_TO_IDLE_FRAMES = 10;
constexpr uint16_t POSE_STEP_FRAMES = 10, SWING_FRAMES = 240, DAMAGED_PAUSE = 300, C4_POD_FRAMES = 180;
constexpr uint16_t C4_END_FRAMES = 30;
constexpr uint8_t TOP_POSE = 3;  // the raise stops above it
constexpr int8_t SWING_LOW = 2, SWING_HIGH = 3;
constexpr int16_t SWING_STEP = 7;  // a swing step every 8 frames
constexpr uint16_t RANK_TOP = 384;
constexpr uint32_t C5_RANK_SHIFT = 4;
constexpr uint8_t C5_DRONE_AT = 15;

// cmd0 and cmd1 bits.
constexpr uint8_t CMD0_ROCKS = 0x01, CMD0_CHARGE = 0x02, CMD0_PULL = 0x04, CMD0_REST_POSE = 0x20;
constexpr uint8_t CMD0_RUN_ON = 0x40;  // the attack animation runs on past its holds
constexpr uint8_t CMD0_ATTACK = 0x80;
constexpr uint8_t CMD1_CHAIN_3 = 0x10, CMD1_DRONE = 0x20, CMD1_PODS = 0x40, CMD1_GRENADES = 0x80;

void set_timer(native_ctx_t* c, uint32_t obj, uint16_t frames) { wr16(c, obj + OBJ_TIMER, frames); }
int8_t pose(native_ctx_t* c) { return s8at(c, RAM_PIECES_POSE); }
void set_pose(native_ctx_t* c, int32_t n) { wr8(c, RAM_PIECES_POSE, uint8_t(n)); }

// +6 less 1; the value before the decrement.
int16_t tick(native_ctx_t* c, uint32_t obj) {
    const int16_t before = s16at(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(before - 1));
    return before;
}

// A state on the shared word countdown: true when it expired, else the
// state stays.
bool expired(native_ctx_t* c, uint32_t obj, uint32_t self) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) return true;
    Obj_SetState(c, obj, self);
    return false;
}

// A state that expires when the value before its decrement was below 2.
bool counted_out(native_ctx_t* c, uint32_t obj, uint32_t self) {
    if (Timer_WasAtMostOne(c, obj + OBJ_TIMER)) return true;
    Obj_SetState(c, obj, self);
    return false;
}

}  // namespace

// ---- idle -------------------------------------------------------------------------------------------

int Fn_11F7BE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    r->a[1] = rd32(c, obj + OBJ_PARENT);
    if (rd8(c, r->a[1] + BOSS_HEAD_PARTS_END) != 0) {
        wr32(c, r->a[7] - 4, obj);
        Obj_Free(c, obj);
        return 0;
    }
    const uint8_t mode = rd8(c, HB.mode);
    if (mode != 0) return -1;
    r->d[0] = mode;
    Obj_SetState(c, obj, IDLE);
    return 0;
}

// ---- chain 1 ------------------------------------------------------------------------------------------

int Fn_11F81C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!expired(c, obj, C1_OPEN)) return 0;
    set_bits(c, HB.cmd0, CMD0_CHARGE);
    Sound_PlayHooked(c, SOUND_BEAM_LOOP);
    set_timer(c, obj, C1_ARM_FRAMES);
    Obj_SetState(c, obj, C1_ARM);
    return 0;
}

int Fn_11F84C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!expired(c, obj, C1_ARM)) return 0;
    set_bits(c, HB.cmd0, CMD0_PULL);
    set_timer(c, obj, C1_FIRE_FRAMES);
    Obj_SetState(c, obj, C1_FIRE);
    return 0;
}

// A timer that ran out from 1 stops the guns' sound and goes idle; one that
// expired from 0 or below waits in the restart state instead.
int Fn_11F868(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t before = rd16(c, obj + OBJ_TIMER);
    if (!expired(c, obj, C1_FIRE)) return 0;
    clear_bits(c, HB.cmd0, CMD0_CHARGE);
    set_timer(c, obj, C1_STOP_FRAMES);
    if (before != 1) {
        Obj_SetState(c, obj, C1_RESTART);
        return 0;
    }
    const int16_t code = Sound_PreCmdHook(c, SOUND_BEAM_LOOP);
    wr16(c, r->a[7] - 2, uint16_t(code));
    Sound_PlayCmdForced(c, code);
    set_timer(c, obj, BACK_TO_IDLE_FRAMES);
    set_bits(c, HB.cmd0, CMD0_RUN_ON);
    clear_bits(c, HB.cmd0, CMD0_PULL);
    Obj_SetState(c, obj, IDLE);
    return 0;
}

// The game stops command 0 here, not the guns' sound it has just started.
int Fn_11F884(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (tick(c, obj) != 1) {
        Obj_SetState(c, obj, C1_RESTART);
        return 0;
    }
    wr16(c, r->a[7] - 2, uint16_t(SOUND_BEAM_LOOP));
    wr32(c, r->a[7] - 6, RESTART_PLAY_RETURN);
    Sound_PlayHooked(c, SOUND_BEAM_LOOP);
    wr32(c, r->a[7] - 6, RESTART_STOP_RETURN);
    Sound_PlayCmdForced(c, SOUND_SILENCE);
    set_timer(c, obj, BACK_TO_IDLE_FRAMES);
    set_bits(c, HB.cmd0, CMD0_CHARGE);
    clear_bits(c, HB.cmd0, CMD0_REST_POSE);
    Obj_SetState(c, obj, IDLE);
    return 0;
}

// ---- chain 2 ------------------------------------------------------------------------------------------

int Fn_11F8AE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!expired(c, obj, C2_POSE)) return 0;
    set_bits(c, HB.cmd0, CMD0_RUN_ON);
    set_timer(c, obj, BACK_TO_IDLE_FRAMES);
    Obj_SetState(c, obj, C2_END);
    return 0;
}

int Fn_11F8CA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!expired(c, obj, C2_END)) return 0;
    clear_bits(c, HB.cmd0, CMD0_PULL);
    Obj_SetState(c, obj, IDLE);
    return 0;
}

// ---- chain 3 ------------------------------------------------------------------------------------------

int Fn_11F900(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (tick(c, obj) != 1) {
        Obj_SetState(c, obj, C3_START);
        return 0;
    }
    if (rd8(c, HB.damaged) != 0) {
        set_pose(c, 0);
        set_bits(c, HB.cmd0, CMD0_ROCKS);
        set_timer(c, obj, DAMAGED_PAUSE);
        Obj_SetState(c, obj, C3_DAMAGED);
        return 0;
    }
    set_timer(c, obj, POSE_STEP_FRAMES);
    Obj_SetState(c, obj, C3_RAISE);
    return 0;
}

int Fn_11F91E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_SetState(c, obj, C3_RAISE);
    if (tick(c, obj) != 1) return 0;
    const uint8_t raised = uint8_t(rd8(c, RAM_PIECES_POSE) + 1);
    set_pose(c, raised);
    if (raised <= TOP_POSE) {
        set_timer(c, obj, POSE_STEP_FRAMES);
        return 0;
    }
    wr16(c, obj + SWING_DOWN, 0);
    set_bits(c, HB.cmd0, CMD0_ATTACK);
    set_timer(c, obj, SWING_FRAMES);
    Obj_SetState(c, obj, C3_SWING);
    return 0;
}

int Fn_11F94C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const int16_t ticks = int16_t(s16at(c, obj + SWING_TICKS) + 1);
    wr16(c, obj + SWING_TICKS, uint16_t(ticks));
    if (ticks > SWING_STEP) {
        wr16(c, obj + SWING_TICKS, 0);
        const uint8_t down = rd8(c, obj + SWING_DOWN);
        if (down == 0) {
            set_pose(c, pose(c) - 1);
            if (pose(c) <= SWING_LOW) wr8(c, obj + SWING_DOWN, uint8_t(~down));
        } else {
            set_pose(c, pose(c) + 1);
            if (pose(c) > SWING_HIGH) wr8(c, obj + SWING_DOWN, uint8_t(~down));
        }
    }
    if (!expired(c, obj, C3_SWING)) return 0;
    clear_bits(c, HB.cmd0, CMD0_ROCKS);
    set_pose(c, pose(c) - 1);
    set_timer(c, obj, POSE_STEP_FRAMES);
    Obj_SetState(c, obj, C3_LOWER);
    return 0;
}

int Fn_11F9AA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!expired(c, obj, C3_LOWER)) return 0;
    if (pose(c) <= 0) {
        set_bits(c, HB.cmd0, CMD0_RUN_ON);
        clear_bits(c, HB.cmd1, CMD1_CHAIN_3);
        Obj_SetState(c, obj, IDLE);
        return 0;
    }
    set_pose(c, pose(c) - 1);
    set_timer(c, obj, POSE_STEP_FRAMES);
    Obj_SetState(c, obj, C3_LOWER);
    return 0;
}

int Fn_11F9E2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!counted_out(c, obj, C3_DAMAGED)) return 0;
    clear_bits(c, HB.cmd1, CMD1_GRENADES);
    set_bits(c, HB.cmd0, CMD0_RUN_ON);
    Obj_SetState(c, obj, IDLE);
    return 0;
}

// ---- chain 4 ------------------------------------------------------------------------------------------

int Fn_11FA14(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!counted_out(c, obj, C4_START)) return 0;
    set_bits(c, HB.cmd1, CMD1_PODS);
    set_timer(c, obj, C4_POD_FRAMES);
    Obj_SetState(c, obj, C4_PODS);
    return 0;
}

int Fn_11FA30(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!counted_out(c, obj, C4_PODS)) return 0;
    clear_bits(c, HB.cmd1, CMD1_PODS);
    set_timer(c, obj, C4_END_FRAMES);
    Obj_SetState(c, obj, C4_END);
    return 0;
}

int Fn_11FA4C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!counted_out(c, obj, C4_END)) return 0;
    set_bits(c, HB.cmd0, CMD0_RUN_ON);
    Obj_SetState(c, obj, IDLE);
    return 0;
}

// ---- chain 5 ------------------------------------------------------------------------------------------

// The attack animation starts on a frame of the rank-scaled period; the
// weapon body clears cmd0 bit 7 when the animation ends, which rearms it.
int Fn_11FA6E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, IDLE);
        return 0;
    }
    Obj_SetState(c, obj, C5);
    const uint8_t frames = rd8(c, obj + C5_FRAMES);
    if (frames == 0) {
        const uint32_t left = uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD));
        r->d[1] = left >> C5_RANK_SHIFT | left << (32 - C5_RANK_SHIFT);
        const uint16_t period = uint16_t(r->d[1]);
        if (period != 0) {
            const uint16_t frame = rd16(c, RAM_GAME_FRAME);
            r->d[0] = uint32_t(frame % period) << 16 | frame / period;
            if (frame % period != 0) return 0;
        }
        set_bits(c, HB.cmd0, CMD0_ATTACK | CMD0_RUN_ON);
    }
    wr8(c, obj + C5_FRAMES, uint8_t(frames + 1));
    if (frames == C5_DRONE_AT) set_bits(c, HB.cmd1, CMD1_DRONE);
    if (!(rd8(c, HB.cmd0) & CMD0_ATTACK)) wr8(c, obj + C5_FRAMES, 0);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(11F7BE)
TQ_WRAP_FN(11F81C)
TQ_WRAP_FN(11F84C)
TQ_WRAP_FN(11F868)
TQ_WRAP_FN(11F884)
TQ_WRAP_FN(11F8AE)
TQ_WRAP_FN(11F8CA)
TQ_WRAP_FN(11F900)
TQ_WRAP_FN(11F91E)
TQ_WRAP_FN(11F94C)
TQ_WRAP_FN(11F9AA)
TQ_WRAP_FN(11F9E2)
TQ_WRAP_FN(11FA14)
TQ_WRAP_FN(11FA30)
TQ_WRAP_FN(11FA4C)
TQ_WRAP_FN(11FA6E)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(11F7BE), TQ_ROW_FN(11F81C), TQ_ROW_FN(11F84C), TQ_ROW_FN(11F868), TQ_ROW_FN(11F884), TQ_ROW_FN(11F8AE),
    TQ_ROW_FN(11F8CA), TQ_ROW_FN(11F900), TQ_ROW_FN(11F91E), TQ_ROW_FN(11F94C), TQ_ROW_FN(11F9AA), TQ_ROW_FN(11F9E2),
    TQ_ROW_FN(11FA14), TQ_ROW_FN(11FA30), TQ_ROW_FN(11FA4C), TQ_ROW_FN(11FA6E),
};

}  // namespace

const tq_native_group_t tq_rows_fn_11F7BE = {"fn_11F7BE", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
