// The weapons of the re-forming boss: a fan emitter that sweeps its bullets
// round, a second emitter at the boss's anchor, and a burst gun that fires
// four bursts of volleys and then gives the boss its next animation. All
// of them end through one state that frees them, when their budget is spent
// or the boss has reached its defeat.
#include <array>

#include "game/bosses/scripted/fn_18E05C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sounds.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_18E05C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18E196(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18E656(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18E708(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18E718(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18E750(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18E7B0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18E7CE(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t FAN = 0x18E05C, SECOND = 0x18E656;
constexpr uint32_t GUN_WAIT = 0x18E718, GUN_VOLLEY = 0x18E750, GUN_PAUSE = 0x18E7B0, GUN_LAST = 0x18E7CE;

// Emitter fields.
constexpr uint32_t SHOT_STATE = 12;  // u32 the fan's bullets
constexpr uint32_t INTERVAL = OBJ_SPEED;    // s16 frames between shots
constexpr uint32_t TURN = 96;        // s16 heading step per frame of interval
constexpr uint32_t BUDGET = 98;      // s16
// Burst gun fields.
constexpr uint32_t SPREAD = OBJ_SPEED;   // u16 speed-like value; its high byte is the bullets beyond the first
constexpr uint32_t VOLLEYS = 98;  // s16, its low byte the first bullet's angle
constexpr uint32_t BURSTS = 100;  // s16

constexpr uint32_t SECOND_SHOT = 0x17FE40, SECOND_PARAM = 0xE51C0000;
constexpr uint32_t GUN_PARAM = 0xF4FD0000;
constexpr uint32_t PARENT_ANIM = 0x18E954;

bool boss_defeated(native_ctx_t* c) { return rd16(c, SB_PHASE) == 0; }

// Behind the countdown gate; false while it waits, re-armed at `self`.
bool gate(native_ctx_t* c, uint32_t obj, uint32_t self) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) return true;
    Obj_SetState(c, obj, self);
    return false;
}

// An interval of 0 shoots again in the same frame without spending the
// budget: with budget left and the fight on, the 68k loop never ends, and
// the emitter is the game's to run. Otherwise an emitter shoots once a call.
bool endless(native_ctx_t* c, uint32_t obj) {
    return rd16(c, obj + INTERVAL) == 0 && s16at(c, obj + BUDGET) > 0 && !boss_defeated(c);
}

// After a shot the budget pays the interval; spent, or the boss defeated,
// the emitter ends.
void after_shot(native_ctx_t* c, uint32_t obj, uint32_t self) {
    const uint16_t interval = rd16(c, obj + INTERVAL);
    const int16_t left = int16_t(rd16(c, obj + BUDGET) - interval);
    wr16(c, obj + BUDGET, uint16_t(left));
    if (left <= 0 || boss_defeated(c)) ScriptBoss_WaitThen(c, obj, 2, REFORM_WEAPONS_STATE_END);
    else ScriptBoss_WaitThen(c, obj, interval, self);
}

// 768 raised by the rank's percentage, whole hundredths only.
uint16_t ranked_spread(native_ctx_t* c) {
    const uint8_t k = rd8(c, ROM_RANK_SPEED_BONUS + (rd8(c, RAM_RANK_BYTE) >> 4));
    return uint16_t(768 + (768 / 100) * k);
}

// The gun's next wait: another volley while the fight is on.
void gun_next(native_ctx_t* c, uint32_t obj) {
    if (boss_defeated(c)) ScriptBoss_WaitThen(c, obj, 2, REFORM_WEAPONS_STATE_END);
    else ScriptBoss_WaitThen(c, obj, 4, GUN_VOLLEY);
}

void to_parent_anchor(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, rd16(c, parent + OBJ_WORLD_X));
    wr16(c, obj + OBJ_WORLD_Y, rd16(c, parent + OBJ_WORLD_Y));
}

}  // namespace

int Fn_18E05C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate(c, obj, FAN)) return 0;
    if (endless(c, obj)) return -1;
    ScriptBoss_FollowParent(c, obj);
    const uint8_t a = rd8(c, obj + OBJ_ANGLE);
    Obj_Spawn(c, obj, rd32(c, obj + SHOT_STATE), SHOT_GROUP_FIRST, GROUP_PAIR, a);
    Sound_PlayHooked(c, SOUND_DROP);
    const int16_t interval = s16at(c, obj + INTERVAL), turn = s16at(c, obj + TURN);
    const int32_t sweep = int32_t(turn) * interval;
    wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) + uint32_t(sweep)));
    r->d[0] = (uint32_t(sweep) & 0xFFFF0000) | uint16_t(interval);
    r->d[1] = a;
    after_shot(c, obj, FAN);
    return 0;
}

int Fn_18E656(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate(c, obj, SECOND)) return 0;
    if (endless(c, obj)) return -1;
    to_parent_anchor(c, obj);
    const uint32_t shot = Obj_Spawn(c, obj, SECOND_SHOT, SHOT_GROUP_FIRST, GROUP_PAIR, SECOND_PARAM);
    r->d[0] = (shot & 0xFFFF0000) | rd16(c, obj + INTERVAL);
    after_shot(c, obj, SECOND);
    return 0;
}

int Fn_18E708(native_ctx_t* c, native_regs_t* r) {
    ScriptBoss_WaitThen(c, r->a[0], 20, GUN_WAIT);
    return 0;
}

int Fn_18E718(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate(c, obj, GUN_WAIT)) return 0;
    wr16(c, obj + BURSTS, 4);
    wr16(c, obj + VOLLEYS, 30);
    wr16(c, obj + SPREAD, ranked_spread(c));
    gun_next(c, obj);
    return 0;
}

// A volley fans its bullets 80 angle units wide from the angle in the low
// byte of the volley budget.
int Fn_18E750(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate(c, obj, GUN_VOLLEY)) return 0;
    to_parent_anchor(c, obj);
    const uint8_t a = rd8(c, obj + VOLLEYS + 1);
    const uint8_t n = rd8(c, obj + SPREAD);
    uint32_t f = GUN_PARAM | uint8_t(a + 96);
    if (n == 0) {
        r->d[0] = Obj_Spawn(c, obj, STATE_AIMED_SHOT_THIRD, SHOT_GROUP_FIRST, GROUP_PAIR, f);
        r->d[1] = GUN_PARAM | uint8_t(a - 80);
    } else {
        for (uint32_t k = 0; k <= n; k++) {
            r->d[0] = Obj_Spawn(c, obj, STATE_AIMED_SHOT_THIRD, SHOT_GROUP_FIRST, GROUP_PAIR, f);
            f = GUN_PARAM | uint8_t(f + 80 / n);
        }
        r->d[1] = f;
    }
    const int16_t left = int16_t(rd16(c, obj + VOLLEYS) - 4);
    wr16(c, obj + VOLLEYS, uint16_t(left));
    if (left > 0) gun_next(c, obj);
    else ScriptBoss_WaitThen(c, obj, 30, GUN_PAUSE);
    return 0;
}

int Fn_18E7B0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate(c, obj, GUN_PAUSE)) return 0;
    const int16_t bursts = s16at(c, obj + BURSTS);
    wr16(c, obj + BURSTS, uint16_t(bursts - 1));
    if (bursts < 2) {
        ScriptBoss_WaitThen(c, obj, 20, GUN_LAST);
        return 0;
    }
    wr16(c, obj + VOLLEYS, 30);
    wr16(c, obj + SPREAD, ranked_spread(c));
    gun_next(c, obj);
    return 0;
}

// After its last burst the gun gives the boss its next animation.
int Fn_18E7CE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate(c, obj, GUN_LAST)) return 0;
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, parent + OBJ_ANIM_LIST, PARENT_ANIM);
    wr32(c, parent + OBJ_ANIM_TIMER, 0);
    ScriptBoss_WaitThen(c, obj, 2, REFORM_WEAPONS_STATE_END);
    return 0;
}

int Fn_18E196(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate(c, obj, REFORM_WEAPONS_STATE_END)) return 0;
    stack_below(c, r->a[7], {obj});
    Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_FN(18E05C)
TQ_WRAP_FN(18E196)
TQ_WRAP_FN(18E656)
TQ_WRAP_FN(18E708)
TQ_WRAP_FN(18E718)
TQ_WRAP_FN(18E750)
TQ_WRAP_FN(18E7B0)
TQ_WRAP_FN(18E7CE)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(18E05C), TQ_ROW_FN(18E196), TQ_ROW_FN(18E656), TQ_ROW_FN(18E708),
    TQ_ROW_FN(18E718), TQ_ROW_FN(18E750), TQ_ROW_FN(18E7B0), TQ_ROW_FN(18E7CE),
};

}  // namespace

const tq_native_group_t tq_rows_fn_18E05C = {"fn_18E05C", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
