// The ring enemy once it has changed sides: the body follows the capturing
// ship for 1200 frames, fires while the player holds the button and keeps
// its spin and lunge cycle; a recorder keeps the player's last 64 stick
// samples and starts the spin attack when it finds the stick motion
// 11, 10, 14, 6, 7 (down, down-right, right, up-right, up, in the order of
// entry) before a fresh press of the button. Both are register-form states
// that leave on the stack what the game's calls leave there.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/return_frame.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_3/fn_116922.h"
#include "game/enemies/stage_enemies_3/multipart.h"
#include "game/enemies/stage_enemies_3/ring_enemy.h"
#include "game/enemies/stage_enemies_3/steering_bodies.h"
#include "game/flow/fn_164654.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Return addresses the game's calls leave below A7.
constexpr uint32_t RET_CYCLE = 0x11695A, RET_VORTEX = 0x116960, RET_AIM = 0x116A12, RET_MOVE = 0x116A8C;
constexpr uint32_t RET_VORTEX_RANDOM = 0x113482, RET_VORTEX_AIM = 0x1134A2, RET_VORTEX_MOVE = 0x1134AC;
constexpr uint32_t RET_RECORDER_FREE = 0x117782, RET_SEARCH = 0x11772A, RET_SEARCH_STEP = 14;

constexpr uint32_t PLAYER_FLAGS = 101;  // u8 bit 0: the ship is destroyed
constexpr uint32_t PLAYER_INPUT = 68;   // u32 the player's input channel
constexpr uint32_t INPUT_CURRENT = 0, INPUT_PRESSED = 1;
constexpr uint8_t SHIP_DESTROYED = 0x01, BUTTON = 0x10;

constexpr int16_t TARGET_DX = 24, TARGET_DY = 16;
constexpr int16_t VORTEX_X = 160, VORTEX_Y = 116;
constexpr uint8_t VORTEX_TURN = 88;

constexpr uint32_t SAMPLE_BYTES = 32, SAMPLE_STEP = 4, SAMPLE_WRAP = 256;
constexpr uint8_t SEQUENCE[] = {7, 6, 14, 10, 11};  // newest first
constexpr uint32_t TRIES_PER_CODE = 10, TRIES_IN_ALL = 64;

struct Captured {
    native_ctx_t* c;
    native_regs_t* r;
};

uint32_t aim(native_ctx_t* c, void* user, int16_t dx, int16_t dy) {
    native_regs_t* r = static_cast<Captured*>(user)->r;
    tq_set_low_word(&r->d[0], uint16_t(dx));
    tq_set_low_word(&r->d[1], uint16_t(dy));
    const ReturnFrame call(c, r, RET_AIM);
    FnAuto_Angle(c, r);
    return r->d[0] & 0xFFFF;
}

void move(native_ctx_t* c, void* user, uint32_t angle) {
    native_regs_t* r = static_cast<Captured*>(user)->r;
    tq_set_low_word(&r->d[0], angle);
    const ReturnFrame call(c, r, RET_MOVE);
    FnAuto_MoveByAngle(c, r);
}

// The vortex pull as the game's shared routine does it, with its calls.
void vortex_pull(native_ctx_t* c, native_regs_t* r, uint32_t body) {
    if (!Obj_InVortex(c, body)) return;
    const uint16_t speed = rd16(c, body + OBJ_SPEED);
    uint16_t random;
    {
        const ReturnFrame call(c, r, RET_VORTEX_RANDOM);
        random = Mp_Random(c);
    }
    wr16(c, body + OBJ_SPEED, uint16_t((random & 15) - 5));
    uint32_t angle;
    {
        const ReturnFrame call(c, r, RET_VORTEX_AIM);
        angle = Obj_Atan2(c, int16_t(rd16(c, body + OBJ_X) - VORTEX_X), int16_t(rd16(c, body + OBJ_Y) - VORTEX_Y));
    }
    r->d[0] = (angle + VORTEX_TURN) & 255;
    {
        const ReturnFrame call(c, r, RET_VORTEX_MOVE);
        FnAuto_MoveByAngle(c, r);
    }
    wr16(c, body + OBJ_SPEED, speed);
}

}  // namespace

void FnAuto_Angle(native_ctx_t* c, native_regs_t* r) {
    const uint32_t saved[] = {r->d[1], r->d[2], r->d[3], r->a[0]};
    for (uint32_t i = 0; i < 4; i++) wr32(c, r->a[7] - 16 + 4 * i, saved[i]);
    const int16_t dx = int16_t(uint16_t(r->d[0])), dy = int16_t(uint16_t(r->d[1]));
    const uint32_t high = ((dx < 0) != (dy < 0) ? r->d[1] : r->d[0]) & 0xFFFF0000u;
    r->d[0] = high | (Obj_AtanByte(c, dx, dy) & 0xFFFF);
}

int Fn_116922(native_ctx_t* c, native_regs_t* r) {
    const uint32_t body = r->a[0];
    const uint32_t player = rd32(c, body + OBJ_HIT_PARTNER);
    r->a[1] = player;
    if (!Enemy_ClearAll(c) && !(rd8(c, player + PLAYER_FLAGS) & SHIP_DESTROYED)) {
        wr32(c, body + RING_TARGET_X, rd32(c, player + OBJ_X));
        wr32(c, body + RING_TARGET_Y, rd32(c, player + OBJ_Y));
        add_word(c, body + RING_TARGET_X, TARGET_DX);
        add_word(c, body + RING_TARGET_Y, TARGET_DY);
        Captured self{c, r};
        {
            const ReturnFrame call(c, r, RET_CYCLE);
            Ring_SpinAndLunge(c, body, {aim, move, &self});
        }
        {
            const ReturnFrame call(c, r, RET_VORTEX);
            vortex_pull(c, r, body);
        }
        // The ring fires while the player holds the button (active low).
        const uint8_t held = (rd8(c, rd32(c, player + PLAYER_INPUT) + INPUT_CURRENT) & BUTTON) ? 0 : RING_FIRE;
        wr8(c, body + MP_FIRE, uint8_t((rd8(c, body + MP_FIRE) & ~RING_FIRE) | held));
        const uint16_t left = rd16(c, body + OBJ_TIMER);
        wr16(c, body + OBJ_TIMER, uint16_t(left - 1));
        if (s16(left) > 1) {
            Obj_SetState(c, body, RING_STATE_CAPTURED);
            return 0;
        }
    }
    wr8(c, body + MP_FIRE, 0);
    Body_StartDying(c, body, RING_STATE_CAPTURED_DYING);
    return 0;
}

// ---- the input-sequence recorder ------------------------------------------------------------

namespace {

uint8_t sample_at(native_ctx_t* c, uint32_t rec, uint32_t pos) {
    const uint8_t b = uint8_t(rd8(c, rec + RECORDER_SAMPLES + (pos >> 3)));
    return (pos & 7) == 0 ? uint8_t(b >> 4) : uint8_t(b & 15);
}

void put_sample(native_ctx_t* c, uint32_t rec, uint32_t pos, uint8_t v) {
    const uint32_t at = rec + RECORDER_SAMPLES + (pos >> 3);
    const uint8_t b = uint8_t(rd8(c, at));
    wr8(c, at, (pos & 7) == 0 ? uint8_t((b & 0x0F) | (v << 4)) : uint8_t((b & 0xF0) | v));
}

// Looks back from the newest sample for the motion, each code within the
// ten samples from where the one before matched.
bool motion_entered(native_ctx_t* c, native_regs_t* r, uint32_t rec, uint32_t newest) {
    uint32_t pos = newest, misses = 0;
    for (uint32_t i = 0; i < std::size(SEQUENCE); i++) {
        wr32(c, r->a[7] - 4, RET_SEARCH + RET_SEARCH_STEP * i);
        for (uint32_t tries = 0; sample_at(c, rec, pos) != SEQUENCE[i];) {
            pos = pos == 0 ? SAMPLE_WRAP - SAMPLE_STEP : pos - SAMPLE_STEP;
            if (++tries == TRIES_PER_CODE || ++misses == TRIES_IN_ALL) return false;
        }
    }
    return true;
}

}  // namespace

int Fn_1176B4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t rec = r->a[0];
    for (uint32_t i = 0; i < SAMPLE_BYTES; i++) wr8(c, rec + RECORDER_SAMPLES + i, 0xFF);
    wr16(c, rec + RECORDER_WRITE, 0);
    Obj_SetState(c, rec, CAPTURED_RING_STATE_RECORDER_TICK);
    r->d[0] = 0xFFFFFFFF;
    r->a[1] = rec + RECORDER_SAMPLES + SAMPLE_BYTES;
    return 0;
}

int Fn_1176D0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t rec = r->a[0];
    const uint32_t body = Mp_Body(c, rec);
    if (Mp_Has(c, body, MP_DYING)) {
        FnAuto_FreeObject(c, r, rec, RET_RECORDER_FREE);
        return 0;
    }
    const uint32_t input = rd32(c, rd32(c, rec + RECORDER_PLAYER) + PLAYER_INPUT);
    const uint32_t pos = (rd16(c, rec + RECORDER_WRITE) + SAMPLE_STEP) & (SAMPLE_WRAP - 1);
    wr16(c, rec + RECORDER_WRITE, uint16_t(pos));
    put_sample(c, rec, pos, rd8(c, input + INPUT_CURRENT) & 15);
    if (rd8(c, body + MP_FIRE) == 0 && !(rd8(c, input + INPUT_PRESSED) & BUTTON) && motion_entered(c, r, rec, pos))
        wr8(c, body + MP_FIRE, rd8(c, body + MP_FIRE) | RING_SPIN_ATTACK);
    Obj_SetState(c, rec, CAPTURED_RING_STATE_RECORDER_TICK);
    return 0;
}

// ---- rows --------------------------------------------------------------------------

TQ_WRAP_FN(116922)
TQ_WRAP_FN(1176B4)
TQ_WRAP_FN(1176D0)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(116922), TQ_ROW_FN(1176B4), TQ_ROW_FN(1176D0)};

}  // namespace

const tq_native_group_t tq_rows_fn_116922 = {"fn_116922", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
