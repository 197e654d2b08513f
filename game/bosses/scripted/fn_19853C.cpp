// The two arms of the boss with the arms. An arm is an anchor without a
// sprite of its own: it spawns the parts that hang on it, rides the core at
// an offset, swings that offset out and back by scripts of its own while
// the core's attack bit says so, hands the damage its parts collect to the
// core scaled by the boss's percentages, and tells the core whether it is
// away from home.
#include <array>

#include "game/bosses/scripted/boss_1980AE.h"
#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_19853C.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/enemies/stage_enemies_3/ring_enemy.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_19853C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_198584(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1985F6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1987E0(native_ctx_t* ctx, native_regs_t* regs);
int Fn_198864(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1988F2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_198904(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t A_SETUP = 0x19853C;
constexpr uint32_t B_SETUP = 0x1987E0, B_WAIT = 0x1988F2;
constexpr uint32_t RUNNING = 0x198904;

// Arm fields beyond the scripted bosses' own.
enum : uint32_t {
    ARM_RECORD = OBJ_PARAM,  // u32 ROM arm record
    ARM_INDEX = 34,          // u8 bit of the away byte, counted from 0x40CBA8's top
    ARM_SAVED_X = 100,       // s16 anchor words before the script step
    ARM_SAVED_Y = 104,
};
// Arm record: {u32 first script, u32 second script, u32 scripts to pick from[4]}.
constexpr uint32_t REC_FIRST = 0, REC_SECOND = 4, REC_PICKS = 8;
// Every entry of the arms' scripts.
constexpr uint32_t SCRIPTS_LAST = 0x198C58, ENTRY = 10;

// Return addresses the 68k calls leave below A7.
constexpr uint32_t RET_RELAY = 0x198916, RET_STEP = 0x198976;

// The parts an arm spawns, all into groups 3-4; `keep` is where the game
// keeps the new part's address, when it does.
struct SpawnRow {
    uint32_t handler, param, keep;
};
constexpr SpawnRow A_FIRST[] = {{ARMS_ARM_PLACE_HOLDER, 0, 0}, {STATE_PART, 0x19BA3A, ARM_A_PART_1}, {STATE_PART, 0x19BA9A, 0}};
constexpr SpawnRow A_SECOND[] = {
    {STATE_PART, 0x19BA6A, ARM_A_PART_3}, {STATE_PART, 0x19BA5A, ARM_A_PART_2}, {STATE_PART, 0x19BA2A, 0}, {STATE_PART, 0x19B9CA, 0},
    {ARMS_ARM_PLACE_HOLDER, 0, 0},           {ARMS_ARM_PLACE_HOLDER, 0, 0},           {ARMS_ARM_PLACE_HOLDER, 0, 0}, {ARMS_ARM_GUN, 0, 0},
    {STATE_PART, 0x19B9AA, 0},            {STATE_PART, 0x19BAAA, 0},            {STATE_PART, 0x19BABA, 0},  {STATE_PART, 0x19B9DA, 0},
    {STATE_PART, 0x19BA7A, 0},            {STATE_PART, 0x19B9FA, 0},            {STATE_PART, 0x19B9EA, 0},  {STATE_RELAY_PART, 0x19BA8A, 0},
};
constexpr SpawnRow B_FIRST[] = {{STATE_PART, 0x19BA0A, 0}, {STATE_PART, 0x19BA1A, 0}};
constexpr SpawnRow B_SECOND[] = {{STATE_PART, 0x19BA4A, 0}, {STATE_PART, 0x19BACA, 0}, {STATE_PART, 0x19B9BA, 0}, {STATE_PART, 0x19BADA, 0}};

template <size_t N> void spawn_set(native_ctx_t* c, native_regs_t* r, uint32_t obj, const SpawnRow (&set)[N]) {
    for (const SpawnRow& s : set) {
        r->d[0] = Obj_Spawn(c, obj, s.handler, EXPLOSION_GROUP_FIRST, GROUP_PAIR, s.param);
        if (s.keep) wr32(c, s.keep, r->d[0]);
    }
}

// Cleared, at home on the core, with no script.
void arm_setup(native_ctx_t* c, uint32_t obj, uint32_t index) {
    Obj_17A7FA(c, obj);
    ScriptBoss_FollowParent(c, obj);
    wr32(c, obj + OBJ_SCRIPT, SCRIPT_ENDED);
    wr8(c, obj + ARM_INDEX, uint8_t(index));
}

// A set-up state's gate: while it holds, the state runs again next frame.
bool gate_open(native_ctx_t* c, uint32_t obj, uint32_t self) {
    if (Timer_Expired(c, obj + OBJ_TIMER)) return true;
    Obj_SetState(c, obj, self);
    return false;
}

bool arm_record(uint32_t rec) { return rec == ARM_A_RECORD || rec == ARM_B_RECORD; }
bool arm_script_entry(uint32_t p) { return p >= ARMS_ARM_SCRIPTS_FIRST && p <= SCRIPTS_LAST && (p - ARMS_ARM_SCRIPTS_FIRST) % ENTRY == 0; }
bool attack_on(native_ctx_t* c) { return rd16(c, SB_ATTACK_BITS) & ATK_ARMS_ATTACK; }

// ---- the arm's script --------------------------------------------------------------------

// steer_to_target: heads for the target point in one of the directions the
// operand's mask allows, until both distances are within the speed's high
// byte. The angle comes from the game's register-form routine, whose saves
// stay below the stack.
void steer_to_target(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    if (!BossOps_OutOfReach(c, r, obj)) return;
    r->a[7] -= 4;
    wr32(c, r->a[7], LIST_RET_HOME_ATAN);
    FnAuto_Angle(c, r);
    r->a[7] += 4;
    add_word(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
    wr8(c, obj + OBJ_ANGLE, uint8_t((r->d[0] & rd8(c, entry + E_O2 + 1)) + rd8(c, entry + E_O2)));
    const BossMove m = BossOps_Move(c, obj);
    r->d[0] = m.x;
    r->d[1] = m.y;
    r->a[1] = ROM_SINE;
}

// Back to the core's anchor; once there the offsets are exactly zero.
void return_home(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    const uint32_t core = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_TARGET, rd16(c, core + OBJ_WORLD_X));
    wr16(c, obj + OBJ_TARGET + 2, rd16(c, core + OBJ_WORLD_Y));
    r->a[7] -= 4;
    wr32(c, r->a[7], ARMS_ARM_RET_RETURN_HOME);
    steer_to_target(c, r, obj, entry);
    r->a[7] += 4;
    if (rd16(c, obj + OBJ_SCRIPT_TIMER) == 0) {
        wr16(c, obj + OBJ_REL_X, 0);
        wr16(c, obj + OBJ_REL_Y, 0);
    }
}

bool arm_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds*) {
    switch (op) {
    case SCRIPT_OP_SET_ANGLE: BossOps_Local(c, obj, op, entry); return true;
    case SCRIPT_OP_SET_SPEED:
    case SCRIPT_OP_SET_TARGET_POINT:
    case SCRIPT_OP_TURN: BossOps_Shared(c, r, obj, op, entry, nullptr); return true;
    case SCRIPT_OP_HOME_FIXED: steer_to_target(c, r, obj, entry); return true;
    case ARMS_ARM_OP_PICK_SCRIPT: {
        const uint32_t pick = rd16(c, ARM_SCRIPT_PICK) & 3;
        ScriptBoss_BeginScript(c, obj, rd32(c, rd32(c, obj + ARM_RECORD) + REC_PICKS + 4 * pick));
        return true;
    }
    case ARMS_ARM_OP_TARGET_FROM_CORE: {
        const uint32_t core = rd32(c, obj + OBJ_PARENT);
        wr16(c, obj + OBJ_TARGET, uint16_t(rd16(c, core + OBJ_WORLD_X) + rd16(c, entry + E_O1)));
        wr16(c, obj + OBJ_TARGET + 2, uint16_t(rd16(c, core + OBJ_WORLD_Y) + rd16(c, entry + E_O2)));
        return true;
    }
    case ARMS_ARM_OP_RETURN_HOME: return_home(c, r, obj, entry); return true;
    default: return false;
    }
}

constexpr ListStepCopy ARM_STEP{arm_op, ListUnlisted::nothing, ListReads::bus, LIST_RET_OPERATION};

// step_position's moves shift the offset from the core by as much as they
// moved the anchor. A walk that never ends its frame (a pick without frames
// that lands on itself again) stops at the step's cap and leaves the frame
// to the game, the one decline besides a foreign record or script.
int script_step(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint16_t x = rd16(c, obj + OBJ_WORLD_X), y = rd16(c, obj + OBJ_WORLD_Y);
    wr16(c, obj + ARM_SAVED_X, x);
    wr16(c, obj + ARM_SAVED_Y, y);
    const uint32_t a7 = r->a[7];
    r->a[7] = a7 - 4;
    wr32(c, r->a[7], RET_STEP);
    ScriptSounds none;
    const int result = list_step(c, r, obj, ARM_STEP, &none);
    r->a[7] = a7;
    if (result < 0) return -1;
    add_word(c, obj + OBJ_REL_X, uint16_t(rd16(c, obj + OBJ_WORLD_X) - rd16(c, obj + ARM_SAVED_X)));
    add_word(c, obj + OBJ_REL_Y, uint16_t(rd16(c, obj + OBJ_WORLD_Y) - rd16(c, obj + ARM_SAVED_Y)));
    return 0;
}

// The script the running state would step this frame: the second script
// when an attack starts, the first when the attack is over and the arm is
// still in the scripts before it, else the one running.
uint32_t script_to_run(native_ctx_t* c, uint32_t rec, uint32_t p, bool attack) {
    if (attack && int32_t(p) <= 0) return rd32(c, rec + REC_SECOND);
    if (!attack && p < rd32(c, rec + REC_FIRST)) return rd32(c, rec + REC_FIRST);
    return p;
}

}  // namespace

// ---- set-up ----------------------------------------------------------------------------------

int Fn_19853C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate_open(c, obj, A_SETUP)) return 0;
    arm_setup(c, obj, ARM_INDEX_A);
    wr16(c, obj + OBJ_TIMER, 1);
    // The first parts come a frame later, unless the core's anchor is on
    // line 0.
    if (rd16(c, obj + OBJ_WORLD_Y) != 0) {
        Obj_SetState(c, obj, ARMS_ARM_A_FIRST_SET);
        return 0;
    }
    spawn_set(c, r, obj, A_FIRST);
    ScriptBoss_WaitThen(c, obj, 1, ARMS_ARM_A_SECOND_SET);
    return 0;
}

int Fn_198584(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate_open(c, obj, ARMS_ARM_A_FIRST_SET)) return 0;
    spawn_set(c, r, obj, A_FIRST);
    ScriptBoss_WaitThen(c, obj, 1, ARMS_ARM_A_SECOND_SET);
    return 0;
}

int Fn_1985F6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate_open(c, obj, ARMS_ARM_A_SECOND_SET)) return 0;
    spawn_set(c, r, obj, A_SECOND);
    Obj_SetState(c, obj, RUNNING);
    return 0;
}

int Fn_1987E0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate_open(c, obj, B_SETUP)) return 0;
    arm_setup(c, obj, ARM_INDEX_B);
    spawn_set(c, r, obj, B_FIRST);
    ScriptBoss_WaitThen(c, obj, 1, ARMS_ARM_B_SECOND_SET);
    return 0;
}

int Fn_198864(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate_open(c, obj, ARMS_ARM_B_SECOND_SET)) return 0;
    spawn_set(c, r, obj, B_SECOND);
    ScriptBoss_WaitThen(c, obj, 1, B_WAIT);
    return 0;
}

int Fn_1988F2(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!gate_open(c, obj, B_WAIT)) return 0;
    Obj_SetState(c, obj, RUNNING);
    return 0;
}

// ---- running -----------------------------------------------------------------------------------

int Fn_198904(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], a7 = r->a[7];
    if (s16at(c, SB_PHASE) == SB_PHASE_END) {
        wr16(c, obj + OBJ_TIMER, 2);
        Obj_SetState(c, obj, STATE_LINGER);
        return 0;
    }
    // Only the arms' own records and scripts are known to hold nothing
    // but the operations listed here.
    const uint32_t rec = rd32(c, obj + ARM_RECORD);
    const uint32_t p = rd32(c, obj + OBJ_SCRIPT);
    const bool attack = attack_on(c);
    if (!(int32_t(p) < 0 && !attack)) {
        if (!arm_record(rec) || !arm_script_entry(script_to_run(c, rec, p, attack))) return -1;
    }

    wr32(c, a7 - 4, RET_RELAY);
    ScriptBoss_RelayHit_Regs(c, r, obj);

    r->a[1] = rec;
    bool step = true;
    if (attack) {
        if (int32_t(p) <= 0) ScriptBoss_BeginScript(c, obj, rd32(c, rec + REC_SECOND));
    } else if (int32_t(p) < 0) {
        step = false;
    } else if (int32_t(p) < int32_t(rd32(c, rec + REC_FIRST))) {
        ScriptBoss_BeginScript(c, obj, rd32(c, rec + REC_FIRST));
    }
    if (step && script_step(c, r, obj) < 0) return -1;

    ScriptBoss_FollowParent(c, obj);

    // Away from home while either offset is off zero.
    const uint8_t index = rd8(c, obj + ARM_INDEX);
    const uint32_t away = ARMS_BYTE + index / 8;
    const uint8_t bit = uint8_t(0x80 >> (index % 8));
    wr8(c, away, rd8(c, away) | bit);
    const uint16_t off = rd16(c, obj + OBJ_REL_X) | rd16(c, obj + OBJ_REL_Y);
    if (off == 0) wr8(c, away, rd8(c, away) & ~bit);
    r->d[0] = index;
    tq_set_low_word(&r->d[1], off);

    wr8(c, obj + OBJ_HIT_BY, 0);
    Obj_SetState(c, obj, RUNNING);
    return 0;
}

TQ_WRAP_FN(19853C)
TQ_WRAP_FN(198584)
TQ_WRAP_FN(1985F6)
TQ_WRAP_FN(1987E0)
TQ_WRAP_FN(198864)
TQ_WRAP_FN(1988F2)
TQ_WRAP_FN(198904)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19853C), TQ_ROW_FN(198584), TQ_ROW_FN(1985F6), TQ_ROW_FN(1987E0),
                                   TQ_ROW_FN(198864), TQ_ROW_FN(1988F2), TQ_ROW_FN(198904)};

}  // namespace

const tq_native_group_t tq_rows_fn_19853C = {"fn_19853C", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
