// The segmented boss: its start, which lays out the block, the parts, a row
// of twenty segments behind the anchor and the small effect objects around
// it, and its phase controller: an intro, three attack sets joined by two
// transitions, and the defeat. Its scripts move the anchor, send the
// segments out on their ropes and make them fire; a timed-out fight ends
// in the frame the time runs out.
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/segment_boss.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_19C304(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19C648(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19C696(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t START = 0x19C304, SELF = 0x19C648, STATE_END = 0x19C696;
constexpr uint32_t PHASE_TABLE = 0x19C7A8;

enum : uint32_t {
    PHASE_INTRO = 0x19C7C4,
    PHASE_FIRST_TRANSITION = 0x19C890,
    PHASE_SECOND_TRANSITION = 0x19C93A,
    PHASE_FIRST_SET = 0x19C9E4,
    PHASE_SECOND_SET = 0x19CA84,
    PHASE_THIRD_SET = 0x19CB2A,
};
constexpr uint32_t SCRIPT_INTRO = 0x19C82C, SCRIPT_FIRST_TRANSITION = 0x19C8D6, SCRIPT_SECOND_TRANSITION = 0x19C980;
constexpr uint32_t SET_SCRIPTS = 0x19CB9A;
constexpr uint32_t FIRST_SET_LIST = 0x19CBDA, SECOND_SET_LIST = 0x19CBEE, THIRD_SET_LIST = 0x19CBF6;

// Operations only this boss's copy lists, and the one the shared set has
// that this copy leaves to the engine.
enum : uint32_t { OP_SPEED_TURN_RATE = 0x178B68, OP_TURNING = 0x178BBC, OP_MOVER = 0x1792EA };
constexpr uint32_t E_O1 = 6, E_O2 = 8;
constexpr uint32_t TURN_RATE = 96;  // s16 the heading's change a frame

constexpr int16_t SEGMENTS_LOST_LIMIT = 18;
constexpr uint8_t KEPT_AT_DEFEAT_A = 0x05, KEPT_AT_DEFEAT_B = 0x67;

constexpr uint32_t STATE_PART = 0x17A8D0, STATE_RELAY_PART = 0x17AAEE, STATE_LINKED_SCRIPT = 0x17A664;
constexpr uint32_t STATE_SEGMENT = 0x19D7D2, STATE_SORTIE = 0x19D610, STATE_PALETTE_ANIMATOR = 0x19D1DA;
constexpr uint32_t STATE_INTRO_EMITTER = 0x19EFAA;
constexpr uint32_t SEGMENTS = 20;
constexpr uint32_t PALETTE_SOURCE = 0x1E740;
constexpr uint16_t PALETTE_OFFSET = 0x6D00;

constexpr uint32_t RAM_ZONE_TIMER = 0x40B318;  // s16
constexpr int16_t TIME_OUT = 14399;
constexpr uint32_t DEFEAT_EFFECT = 12;  // u32 the explosions object of the defeat phase
constexpr uint32_t COUNTER = 98;        // s16 next entry of the attack set's list

struct SpawnRow {
    uint32_t handler, param;
};
// parts16.1: the armour around the anchor, into groups 3-4.
constexpr SpawnRow parts16[] = {
    {STATE_PART, 0x19E752}, {STATE_PART, 0x19E762}, {STATE_PART, 0x19E732}, {STATE_PART, 0x19E742},
    {STATE_PART, 0x19E712}, {STATE_PART, 0x19E722}, {STATE_PART, 0x19E6F2}, {STATE_PART, 0x19E702},
    {STATE_PART, 0x19E6D2}, {STATE_PART, 0x19E6E2}, {STATE_PART, 0x19E672}, {STATE_PART, 0x19E682},
    {STATE_PART, 0x19E692}, {STATE_PART, 0x19E6B2}, {STATE_PART, 0x19E6C2}, {STATE_RELAY_PART, 0x19E6A2},
};
// args3.0: the records of the three linked-script objects.
constexpr uint32_t args3[] = {0x19EF5A, 0x19EF82, 0x19EF96};

void or8(native_ctx_t* c, uint32_t a, uint8_t bits) { wr8(c, a, rd8(c, a) | bits); }
void and8(native_ctx_t* c, uint32_t a, uint8_t mask) { wr8(c, a, rd8(c, a) & mask); }

// ---- script10_step_19C648 ------------------------------------------------------------------

// The heading turns by a rate that itself changes from frame to frame.
void turning(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    add_word(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
    add_word(c, obj + TURN_RATE, rd16(c, entry + E_O2));
    add_word(c, obj + OBJ_ANGLE, rd16(c, obj + TURN_RATE));
    const BossMove m = BossOps_Move(c, obj);
    r->d[0] = m.x;
    r->d[1] = m.y;
    r->a[1] = ROM_SINE;
}

bool step_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds* sounds) {
    switch (op) {
    case OP_SPEED_TURN_RATE:
        wr16(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
        wr16(c, obj + TURN_RATE, rd16(c, entry + E_O2));
        return true;
    case OP_TURNING: turning(c, r, obj, entry); return true;
    case OP_MOVER: return false;
    default: return BossOps_Shared(c, r, obj, op, entry, sounds);
    }
}

constexpr ListStepCopy STEP{step_op, ListUnlisted::hand_over, ListReads::bus, 0};

// ---- phases ---------------------------------------------------------------------------------

bool hp_below_mark_a(native_ctx_t* c) { return int32_t(rd32(c, SB_HP)) < int32_t(rd32(c, SB_HP_MARK_A)); }

void lower_mark_a(native_ctx_t* c, uint32_t steps) {
    wr32(c, SB_HP_MARK_A, rd32(c, SB_HP_MARK_A) - steps * rd32(c, SB_HP_STEP));
}

// A scene phase: its script from the start, then `next` once it has ended.
int scene(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t script, int16_t next, ScriptSounds* sounds) {
    if (BossPhase_Starting(c)) {
        BossPhase_BeginScript(c, obj, script);
        r->a[1] = script;
    }
    if (list_step(c, r, obj, STEP, sounds) < 0) return -1;
    if (BossPhase_ScriptEnded(c, obj)) BossPhase_Set(c, next);
    return 0;
}

// The intro keeps the segments out of reach past its end: only a script
// operation lets them be hit.
int intro(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_Starting(c)) {
        BossPhase_BeginScript(c, obj, SCRIPT_INTRO);
        r->a[1] = SCRIPT_INTRO;
        or8(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
        r->d[0] = Obj_Spawn(c, obj, STATE_INTRO_EMITTER, 5, 2, 0);
    }
    if (list_step(c, r, obj, STEP, sounds) < 0) return -1;
    if (BossPhase_ScriptEnded(c, obj)) BossPhase_Set(c, 2);
    return 0;
}

// start_indexed_script on the set's first frame, then its script; the
// caller decides where a script that has ended leads.
int attack_set(native_ctx_t* c, native_regs_t* r, uint32_t obj, int16_t count, uint32_t list, ScriptSounds* sounds) {
    if (BossPhase_Starting(c)) BossPhase_PickScriptQuiet(c, r, obj, count, list, SET_SCRIPTS);
    return list_step(c, r, obj, STEP, sounds);
}

// Goes on until a script ends below hp_mark_a, which then comes two steps down.
int first_set(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (attack_set(c, r, obj, 10, FIRST_SET_LIST, sounds) < 0) return -1;
    if (!BossPhase_ScriptEnded(c, obj)) return 0;
    if (!hp_below_mark_a(c)) {
        BossPhase_Set(c, 2);
        return 0;
    }
    lower_mark_a(c, 2);
    BossPhase_Set(c, 3);
    wr16(c, obj + COUNTER, 0);
    return 0;
}

// Goes on until a script ends below hp_mark_a or with most segments gone.
int second_set(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (attack_set(c, r, obj, 4, SECOND_SET_LIST, sounds) < 0) return -1;
    if (!BossPhase_ScriptEnded(c, obj)) return 0;
    if (s16(rd16(c, SEG_SEGMENTS_LOST)) > SEGMENTS_LOST_LIMIT || hp_below_mark_a(c)) {
        lower_mark_a(c, 3);
        BossPhase_Set(c, 5);
    } else {
        BossPhase_Set(c, 4);
    }
    return 0;
}

int third_set(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (attack_set(c, r, obj, 8, THIRD_SET_LIST, sounds) < 0) return -1;
    if (BossPhase_ScriptEnded(c, obj)) BossPhase_Set(c, 6);
    return 0;
}

int defeat_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_Defeat(c, r, obj, STEP, sounds) < 0) return -1;
    if (BossPhase_ScriptEnded(c, obj)) Obj_Free(c, rd32(c, obj + DEFEAT_EFFECT));
    return 0;
}

int run_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t handler, ScriptSounds* sounds) {
    switch (handler) {
    case PHASE_DEFEAT: return defeat_phase(c, r, obj, sounds);
    case PHASE_INTRO: return intro(c, r, obj, sounds);
    case PHASE_FIRST_TRANSITION: return scene(c, r, obj, SCRIPT_FIRST_TRANSITION, 4, sounds);
    case PHASE_SECOND_TRANSITION: return scene(c, r, obj, SCRIPT_SECOND_TRANSITION, 6, sounds);
    case PHASE_FIRST_SET: return first_set(c, r, obj, sounds);
    case PHASE_SECOND_SET: return second_set(c, r, obj, sounds);
    case PHASE_THIRD_SET: return third_set(c, r, obj, sounds);
    default: return -1;
    }
}

}  // namespace

int Fn_19C304(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!ScriptEnemy_WaitOver(c, obj)) {
        wr32(c, obj + OBJ_HANDLER, START);
        return 0;
    }
    Boss_ResetGlobals(c, obj);
    Boss_UploadPalettes(c);
    wr32(c, obj + SBO_PHASE_TABLE, PHASE_TABLE);
    wr16(c, SB_PHASE, 1);
    and8(c, SB_FLAGS, uint8_t(~SB_FLAG_PHASE_STARTED));
    wr16(c, obj + COUNTER, 0);
    wr16(c, SB_PCT_SHOT1, 60);
    wr16(c, SB_PCT_SHOT2, 80);
    wr16(c, SB_BURST_PARAM, 0x4020);
    wr16(c, SB_CLEAR_PARAM, 32);

    ScriptBoss_StartHitPoints(c, obj, 1000, 3);
    wr32(c, SB_HP_MARK_B, rd32(c, SB_HP_MARK_B) - rd32(c, SB_HP_STEP));
    wr16(c, SEG_SEGMENTS_LOST, 0);

    for (const SpawnRow& s : parts16) Obj_Spawn(c, obj, s.handler, 3, 2, s.param);
    // The segments from the tail forward: each one's index in the low word,
    // the high word whatever D7 held.
    for (uint32_t n = SEGMENTS; n-- > 0;) Obj_Spawn(c, obj, STATE_SEGMENT, 3, 2, (r->d[7] & 0xFFFF0000) | n);
    wr32(c, SEG_SORTIE, Obj_Spawn(c, obj, STATE_SORTIE, 11, 1, 0));
    Pal_QueueUpload(c, PALETTE_SOURCE, PALETTE_OFFSET, 32);
    Obj_Spawn(c, obj, STATE_PALETTE_ANIMATOR, 3, 2, 0);
    for (const uint32_t a : args3) r->d[0] = Obj_Spawn(c, obj, STATE_LINKED_SCRIPT, 3, 2, a);
    wr32(c, obj + OBJ_HANDLER, SELF);
    return 0;
}

int Fn_19C648(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The time-out empties the hit points before the copy: the defeat
    // follows on the same frame.
    if (s16(rd16(c, RAM_ZONE_TIMER)) > TIME_OUT) wr32(c, obj + SBO_HP, 0);
    wr32(c, SB_HP, rd32(c, obj + SBO_HP));
    if (s16(rd16(c, SB_PHASE)) == SB_PHASE_END) {
        BossPhase_End(c, r, obj, STATE_END);
        return 0;
    }
    if (s16(rd16(c, SB_PHASE)) > 0 && int32_t(rd32(c, SB_HP)) <= 0) {
        BossPhase_Set(c, 0);
        BossPhase_Award(c, r, obj, 100000);
        and8(c, SB_ATTACK_BITS, KEPT_AT_DEFEAT_A);
        and8(c, SB_CTL_BITS, KEPT_AT_DEFEAT_B);
    }
    wr16(c, SEG_BITS_COPY, rd16(c, SB_ATTACK_BITS));
    ScriptBoss_VortexReaction(c, obj, 128);

    const int16_t phase = s16(rd16(c, SB_PHASE));
    const uint32_t handler = rd32(c, rd32(c, obj + SBO_PHASE_TABLE) + uint32_t(4 * int32_t(phase)));
    tq_set_low_word(&r->d[0], uint16_t(phase));
    r->a[1] = handler;
    // Nothing declines after the phase: its sounds go out at the end.
    ScriptSounds sounds;
    if (run_phase(c, r, obj, handler, &sounds) < 0) return -1;

    ScriptBoss_FlashStep(c, obj);
    BossPhase_MarkRule(c, r, SB_HP_MARK_B);
    wr32(c, obj + OBJ_HANDLER, SELF);
    script_play_sounds(c, sounds);
    return 0;
}

int Fn_19C696(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    ScriptBoss_EndWait(c, obj, STATE_END);
    return 0;
}

TQ_WRAP_FN(19C304)
TQ_WRAP_FN(19C648)
TQ_WRAP_FN(19C696)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19C304), TQ_ROW_FN(19C648), TQ_ROW_FN(19C696)};

}  // namespace

const tq_native_group_t tq_rows_fn_19C304 = {"fn_19C304", 12, ROWS, std::size(ROWS), nullptr, 0};
