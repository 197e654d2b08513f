// Invisible shot emitters that bosses and large enemies attach to
// themselves. The sweeping emitter fires single shots while its angle walks
// 96 steps through a fan aimed past the player; the spread emitter fires
// three aimed shots each time the game frame counter meets its period. Both
// fire faster as the rank rises, and both follow their parent for a short
// while before they vanish.
#include <array>

#include "game/bosses/scripted/fn_183C32.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_183C32(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1840A6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_184122(native_ctx_t* ctx, native_regs_t* regs);
int Fn_183DBA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_183DF8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_183EC6(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t SWEEP_SHOT = 0x17EFA6, SPREAD_SHOT = 0x18417A;
constexpr uint16_t SHOT_GROUP = SHOT_GROUP_FIRST, SHOT_GROUPS = GROUP_PAIR;

// Fields of the emitters.
enum : uint32_t {
    SHOT = 12,                     // u32 sweep: the handler of the shots it fires
    LIFETIME = 14,                 // u16 spread: frames to fire for, from the spawn parameter
    STEPS_LEFT = OBJ_SPEED,        // u8 sweep steps still to go
    TURN = 67,                     // s8 sweep heading step
    TARGET = OBJ_BEHAVIOUR_TIMER,  // u32 spread: the player it aims at
    PERIOD = 92,                   // u16 sweep: frames between shots
    COUNTER = 100,                 // u16
};

constexpr uint8_t SWEEP_STEPS = 96;
constexpr uint8_t SWEEP_AHEAD = 80, SWEEP_BEHIND = 176;  // start angles past the aim
constexpr uint16_t TRAILING_FRAMES = 16;
constexpr uint8_t SPREAD_FAN = 10;
constexpr uint8_t PARENT_ENDS_PARTS = 0x04;  // bit of the parent's +35

uint32_t signed_by(int8_t sign, uint16_t v) { return (sign < 0 ? 0xFFFF0000u : 0u) | v; }

// Both emitters start on their parent's anchor moved by the parameter's
// offsets. D0 and D1 keep the anchor words with the offsets' signs above
// them, D0's low word the last coordinate tested against the play field;
// false when it is outside and the emitter has freed itself.
bool place(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    Obj_InheritOffsetPos(c, obj);
    r->a[4] = rd32(c, obj + OBJ_PARENT);
    const int16_t x = s16at(c, obj + OBJ_WORLD_X), y = s16at(c, obj + OBJ_WORLD_Y);
    r->d[0] = signed_by(s8at(c, obj + OBJ_PARAM), uint16_t(x));
    r->d[1] = signed_by(s8at(c, obj + OBJ_PARAM + 1), uint16_t(y));
    if (ScriptEnemy_WithinX(c, x, EnemyBounds::set1, BoundsEdge::inside)) {
        tq_set_low_word(&r->d[0], uint16_t(y));
        if (ScriptEnemy_WithinY(c, y, EnemyBounds::set1, BoundsEdge::inside)) return true;
    }
    Obj_Free(c, obj);
    return false;
}

// The parent's anchor plus the offsets, into the anchor and the sprite.
void follow(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    const uint16_t x = uint16_t(rd16(c, parent + OBJ_WORLD_X) + rd16(c, obj + OBJ_REL_X));
    const uint16_t y = uint16_t(rd16(c, parent + OBJ_WORLD_Y) + rd16(c, obj + OBJ_REL_Y));
    wr16(c, obj + OBJ_WORLD_X, x);
    wr16(c, obj + OBJ_WORLD_Y, y);
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);
}

// The frames left to 384 on the rank word, as a u16; past 384 they wrap.
uint32_t rank_left(native_ctx_t* c) { return uint16_t(384 - rd16(c, RAM_RANK_WORD)); }

// A period as the 68k leaves it in D1: its low word, or 1 when that is 0.
uint32_t period_reg(uint32_t p) { return uint16_t(p) == 0 ? 1 : p; }
uint32_t sweep_period(native_ctx_t* c) {
    const uint32_t v = rank_left(c) * 5;
    return period_reg(v >> 7 | v << 25);
}
uint32_t spread_period(native_ctx_t* c) {
    const uint32_t v = (10 * rank_left(c)) << 8;
    return period_reg(v >> 16 | v << 16);
}

// The game frame counter over the period: quotient above, remainder below.
uint32_t frame_division(native_ctx_t* c, uint16_t period) {
    const uint16_t frame = rd16(c, RAM_GAME_FRAME);
    return uint32_t(frame / period) << 16 | uint32_t(frame % period);
}

}  // namespace

// ---- sweeping emitter ---------------------------------------------------------------------------

// It opens the fan 80 angle steps past the player on the side the aim
// points to and walks back across.
int Fn_183C32(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t p = rd32(c, RAM_TARGET_PLAYER);
    if (int32_t(p) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if (!place(c, r, obj)) return 0;
    const uint8_t aim = uint8_t(Obj_AimAtPlayer17AF9A(c, p, s16at(c, obj + OBJ_WORLD_X), s16at(c, obj + OBJ_WORLD_Y)));
    const bool upward = aim >= 128;
    wr8(c, obj + OBJ_ANGLE, uint8_t(aim + (upward ? SWEEP_AHEAD : SWEEP_BEHIND)));
    wr8(c, obj + TURN, upward ? 1 : 0xFF);
    wr8(c, obj + STEPS_LEFT, SWEEP_STEPS);
    wr32(c, obj + SHOT, SWEEP_SHOT);
    r->d[1] = sweep_period(c);
    wr16(c, obj + PERIOD, uint16_t(r->d[1]));
    r->d[0] = frame_division(c, uint16_t(r->d[1]));
    Obj_SetState(c, obj, SHOT_EMITTER_STATE_SWEEP);
    return 0;
}

// A shot each time the steps left are a multiple of the period; the boss
// stops the sweep by setting its phase to 0.
int Fn_1840A6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (rd16(c, SB_PHASE) != 0) {
        const uint16_t g = rd16(c, obj + PERIOD);
        const uint8_t m = rd8(c, obj + STEPS_LEFT);
        tq_set_low_word(&r->d[1], g);
        const uint32_t rem = g != 0 ? m % g : 0, quo = g != 0 ? m / g : m;
        r->d[0] = quo << 16 | rem;
        if (rem == 0) {
            follow(c, obj);
            const uint8_t h = rd8(c, obj + OBJ_ANGLE);
            r->d[1] = h;
            r->d[0] = Obj_Spawn(c, obj, rd32(c, obj + SHOT), SHOT_GROUP, SHOT_GROUPS, h);
        }
        const uint8_t turn = rd8(c, obj + TURN);
        tq_set_low_byte(&r->d[0], turn);
        wr8(c, obj + OBJ_ANGLE, uint8_t(rd8(c, obj + OBJ_ANGLE) + turn));
        if (!Timer8_Expired(c, obj + STEPS_LEFT)) {
            Obj_SetState(c, obj, SHOT_EMITTER_STATE_SWEEP);
            return 0;
        }
    }
    wr16(c, obj + COUNTER, TRAILING_FRAMES);
    Obj_SetState(c, obj, SHOT_EMITTER_STATE_TRAILING);
    return 0;
}

int Fn_184122(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    r->a[4] = rd32(c, obj + OBJ_PARENT);
    follow(c, obj);
    r->d[0] = rd16(c, obj + OBJ_WORLD_X);
    r->d[1] = rd16(c, obj + OBJ_WORLD_Y);
    if (!Timer_Expired(c, obj + COUNTER)) {
        Obj_SetState(c, obj, SHOT_EMITTER_STATE_TRAILING);
        return 0;
    }
    stack_below(c, r->a[7], {obj});  // the argument of the free
    Obj_Free(c, obj);
    return 0;
}

// ---- spread emitter ---------------------------------------------------------------------------------

int Fn_183DBA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t p = rd32(c, RAM_TARGET_PLAYER);
    wr32(c, obj + TARGET, p);
    if (int32_t(p) <= 0) {
        Obj_Free(c, obj);
        return 0;
    }
    if (!place(c, r, obj)) return 0;
    wr16(c, obj + COUNTER, rd16(c, obj + LIFETIME));
    Obj_SetState(c, obj, SHOT_EMITTER_STATE_SPREAD);
    return 0;
}

// Three shots, 10 angle steps apart, at the player it took at its start;
// with no player the fan centres on angle 0 (or on the target long itself,
// whose byte alone is turned).
int Fn_183DF8(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    r->a[4] = parent;
    if (!(rd8(c, parent + SBO_BODY_FLAGS) & PARENT_ENDS_PARTS)) {
        r->d[1] = spread_period(c);
        r->d[0] = frame_division(c, uint16_t(r->d[1]));
        if (uint16_t(r->d[0]) == 0) {
            follow(c, obj);
            const uint32_t t = rd32(c, obj + TARGET);
            uint32_t base = t;
            if (int32_t(t) > 0) {
                const int16_t dx = int16_t(rd16(c, t + OBJ_X) - rd16(c, obj + OBJ_WORLD_X) + 24);
                const int16_t dy = int16_t(rd16(c, t + OBJ_Y) - rd16(c, obj + OBJ_WORLD_Y) + 16);
                base = Obj_AtanByte(c, dx, dy);
            }
            // The 68k turns only the byte of a word it sign-extends.
            const uint32_t high = extb_l(uint8_t(base >> 8)) << 8;
            const struct {
                uint32_t handler;
                uint8_t turn;
            } shots[] = {{SPREAD_SHOT, uint8_t(-SPREAD_FAN)}, {STATE_AIMED_SHOT_THIRD, 0}, {SPREAD_SHOT, SPREAD_FAN}};
            for (const auto& s : shots) {
                r->d[1] = high | uint8_t(base + s.turn);
                r->d[0] = Obj_Spawn(c, obj, s.handler, SHOT_GROUP, SHOT_GROUPS, r->d[1]);
            }
        }
        const int16_t before = s16at(c, obj + COUNTER);
        wr16(c, obj + COUNTER, uint16_t(before - 1));
        if (before > 1) {
            Obj_SetState(c, obj, SHOT_EMITTER_STATE_SPREAD);
            return 0;
        }
    }
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, SHOT_EMITTER_STATE_LAST_FRAME);
    return 0;
}

int Fn_183EC6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, SHOT_EMITTER_STATE_LAST_FRAME);
        return 0;
    }
    stack_below(c, r->a[7], {obj});
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(183C32)
TQ_WRAP_FN(1840A6)
TQ_WRAP_FN(184122)
TQ_WRAP_FN(183DBA)
TQ_WRAP_FN(183DF8)
TQ_WRAP_FN(183EC6)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(183C32), TQ_ROW_FN(1840A6), TQ_ROW_FN(184122),
    TQ_ROW_FN(183DBA), TQ_ROW_FN(183DF8), TQ_ROW_FN(183EC6),
};

}  // namespace

const tq_native_group_t tq_rows_fn_183C32 = {"fn_183C32", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
