// The segmented boss: its start, which lays out the block, the parts, a row
// of twenty segments behind the anchor and the small effect objects around
// it, and its phase controller: an intro, three attack sets joined by two
// transitions, and the defeat. Its scripts move the anchor, send the
// segments out on their ropes and make them fire; a timed-out fight ends
// in the frame the time runs out.
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_19C304.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/bosses/scripted/segment_boss.h"
#include "game/core/list_script.h"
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

constexpr uint32_t START = 0x19C304;

enum : uint32_t {
    PHASE_INTRO = 0x19C7C4,
    PHASE_FIRST_TRANSITION = 0x19C890,
    PHASE_SECOND_TRANSITION = 0x19C93A,
    PHASE_FIRST_SET = 0x19C9E4,
    PHASE_SECOND_SET = 0x19CA84,
    PHASE_THIRD_SET = 0x19CB2A,
};
constexpr uint32_t SET_SCRIPTS = 0x19CB9A;
constexpr uint32_t FIRST_SET_LIST = 0x19CBDA, SECOND_SET_LIST = 0x19CBEE, THIRD_SET_LIST = 0x19CBF6;

constexpr uint32_t TURN_RATE = 96;  // s16 the heading's change a frame

constexpr int16_t SEGMENTS_LOST_LIMIT = 18;
constexpr uint8_t KEPT_AT_DEFEAT_A = 0x05, KEPT_AT_DEFEAT_B = 0x67;

constexpr uint32_t STATE_SORTIE = 0x19D610, STATE_PALETTE_ANIMATOR = 0x19D1DA;
constexpr uint32_t STATE_INTRO_EMITTER = 0x19EFAA;
constexpr uint32_t SEGMENTS = 20;
constexpr uint32_t PALETTE_SOURCE = 0x1E740;
constexpr uint16_t PALETTE_OFFSET = 0x6D00;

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
    case SCRIPT_OP_SET_SPEED_TURN_RATE:
        wr16(c, obj + OBJ_SPEED, rd16(c, entry + E_O1));
        wr16(c, obj + TURN_RATE, rd16(c, entry + E_O2));
        return true;
    case SCRIPT_OP_TURNING: turning(c, r, obj, entry); return true;
    case SCRIPT_OP_MOVER: return false;
    default: return BossOps_Shared(c, r, obj, op, entry, sounds);
    }
}

constexpr ListStepCopy STEP{step_op, ListUnlisted::hand_over, ListReads::bus, 0};

// ---- phases ---------------------------------------------------------------------------------

// A scene phase: its script from the start, then `next` once it has ended.
int scene(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t script, int16_t next, ScriptSounds* sounds) {
    BossPhase_SceneStarts(c, r, obj, script);
    return BossPhase_SceneFrame(c, r, obj, STEP, sounds, next) == PhaseStep::declined ? -1 : 0;
}

// The intro keeps the segments out of reach past its end: only a script
// operation lets them be hit.
int intro(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_SceneStarts(c, r, obj, SEG_CORE_SCRIPT_INTRO)) {
        set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
        r->d[0] = Obj_Spawn(c, obj, STATE_INTRO_EMITTER, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    }
    return BossPhase_SceneFrame(c, r, obj, STEP, sounds, 2) == PhaseStep::declined ? -1 : 0;
}

// start_indexed_script: the scripts start without the script-selected flag.
constexpr SetStart SET_START{false, 0};
// The first set goes on until a script ends below hp_mark_a, which then comes
// two steps down; the second until one ends below it or with most segments
// gone.
constexpr AttackSet FIRST_SET{10, FIRST_SET_LIST, SET_SCRIPTS, 2, 3, 2, true};
constexpr AttackSet SECOND_SET{4, SECOND_SET_LIST, SET_SCRIPTS, 4, 5, 3, false};
constexpr AttackSet THIRD_SET{8, THIRD_SET_LIST, SET_SCRIPTS, 6, 6, 0, false};

// With `segments`, most segments gone pass the mark too.
int attack_set(native_ctx_t* c, native_regs_t* r, uint32_t obj, const AttackSet& set, bool segments,
               ScriptSounds* sounds) {
    const PhaseStep s = BossPhase_SetFrame(c, r, obj, set, SET_START, STEP, sounds);
    if (s != PhaseStep::ended) return s == PhaseStep::declined ? -1 : 0;
    const bool segments_gone = segments && s16at(c, SEG_SEGMENTS_LOST) > SEGMENTS_LOST_LIMIT;
    BossPhase_SetMovesOn(c, obj, set, set.mark_steps && (segments_gone || BossPhase_BelowMark(c)));
    return 0;
}

int run_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t handler, ScriptSounds* sounds) {
    switch (handler) {
    case PHASE_DEFEAT: return BossPhase_DefeatFreeing(c, r, obj, STEP, sounds);
    case PHASE_INTRO: return intro(c, r, obj, sounds);
    case PHASE_FIRST_TRANSITION: return scene(c, r, obj, SEG_CORE_SCRIPT_FIRST_TRANSITION, 4, sounds);
    case PHASE_SECOND_TRANSITION: return scene(c, r, obj, SEG_CORE_SCRIPT_SECOND_TRANSITION, 6, sounds);
    case PHASE_FIRST_SET: return attack_set(c, r, obj, FIRST_SET, false, sounds);
    case PHASE_SECOND_SET: return attack_set(c, r, obj, SECOND_SET, true, sounds);
    case PHASE_THIRD_SET: return attack_set(c, r, obj, THIRD_SET, false, sounds);
    default: return -1;
    }
}

}  // namespace

int Fn_19C304(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!BossPhase_GateOpen(c, obj, START, true)) return 0;
    BossPhase_Setup(c, obj, {SEG_CORE_PHASE_TABLE, 1, 60, 80, 32});
    wr16(c, SEG_SEGMENTS_LOST, 0);

    for (const SpawnRow& s : parts16) Obj_Spawn(c, obj, s.handler, EXPLOSION_GROUP_FIRST, GROUP_PAIR, s.param);
    // The segments from the tail forward: each one's index in the low word,
    // the high word whatever D7 held.
    for (uint32_t n = SEGMENTS; n-- > 0;) Obj_Spawn(c, obj, SEG_CORE_STATE_SEGMENT, EXPLOSION_GROUP_FIRST, GROUP_PAIR, (r->d[7] & 0xFFFF0000) | n);
    wr32(c, SEG_SORTIE, Obj_Spawn(c, obj, STATE_SORTIE, TASK_GROUP, 1, 0));
    Pal_QueueUpload(c, PALETTE_SOURCE, PALETTE_OFFSET, 32);
    Obj_Spawn(c, obj, STATE_PALETTE_ANIMATOR, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    for (const uint32_t a : args3) r->d[0] = Obj_Spawn(c, obj, STATE_PALETTE_RAMP, EXPLOSION_GROUP_FIRST, GROUP_PAIR, a);
    Obj_SetState(c, obj, SEG_CORE_SELF);
    return 0;
}

int Fn_19C648(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The time-out empties the hit points before the copy: the defeat
    // follows on the same frame.
    BossPhase_TimeOut(c, obj, BOSS_TIME_OUT);
    if (BossPhase_Over(c, r, obj, SEG_CORE_STATE_END)) return 0;
    if (BossPhase_OutOfHitPoints(c, r, obj, 0)) {
        clear_bits(c, SB_ATTACK_BITS, uint8_t(~KEPT_AT_DEFEAT_A));
        clear_bits(c, SB_CTL_BITS, uint8_t(~KEPT_AT_DEFEAT_B));
    }
    wr16(c, SEG_BITS_COPY, rd16(c, SB_ATTACK_BITS));
    ScriptBoss_VortexReaction(c, obj, 128);

    tq_set_low_word(&r->d[0], rd16(c, SB_PHASE));
    const uint32_t handler = BossPhase_Handler(c, r, obj);
    // Nothing declines after the phase: its sounds go out at the end.
    ScriptSounds sounds;
    if (run_phase(c, r, obj, handler, &sounds) < 0) return -1;

    ScriptBoss_FlashStep(c, obj);
    BossPhase_MarkRule(c, r, SB_HP_MARK_B);
    return BossPhase_Stay(c, obj, SEG_CORE_SELF, sounds);
}

int Fn_19C696(native_ctx_t* c, native_regs_t* r) {
    ScriptBoss_EndWait(c, r->a[0], SEG_CORE_STATE_END);
    return 0;
}

TQ_WRAP_FN(19C304)
TQ_WRAP_FN(19C648)
TQ_WRAP_FN(19C696)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(19C304), TQ_ROW_FN(19C648), TQ_ROW_FN(19C696)};

}  // namespace

const tq_native_group_t tq_rows_fn_19C304 = {"fn_19C304", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
