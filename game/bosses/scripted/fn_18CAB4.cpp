// The phase controller of the boss that re-forms: an intro, a first attack
// set, a transition, a second attack set and the defeat, each phase a list
// script that moves the controller's anchor and raises the attack bits its
// parts answer. Between phases the boss can ask to re-form: the first time
// it grows fresh armour and hit points, the second time it hands itself
// over to a new body.
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_18CAB4.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_18CAB4(native_ctx_t* ctx, native_regs_t* regs);
int Fn_18CAF0(native_ctx_t* ctx, native_regs_t* regs);

namespace {

enum : uint32_t {
    PHASE_INTRO = 0x18CFB6,
    PHASE_FIRST_SET = 0x18D0AC,
    PHASE_TRANSITION = 0x18D58C,
    PHASE_SECOND_SET = 0x18D6AE,
};
constexpr uint32_t SCRIPT_INTRO = 0x18D008, SCRIPT_TRANSITION = 0x18D5F6;
constexpr uint32_t SECOND_SET_LIST = 0x18D796, SECOND_SET_SCRIPTS = 0x18D768;

// Operations only this boss's copy lists.
enum : uint32_t { OP_AIM_AT_PLAYER_Y = 0x18DA60 };

// Re-forming: a counter of requests picks the action from a table.
enum : uint32_t { REFORM_ARMOUR = 0x18CC64, REFORM_HANDOVER = 0x18CD2A };
constexpr uint32_t ARMOUR_RECORDS = 0x18E1AA, RELAY_RECORD = 0x18E1FA;
constexpr uint32_t BODY_ALTERNATE = 0x156004, BODY = 0x18EA50, STATE_HANDED_OVER = 0x18CD84;
constexpr uint32_t HANDOVER_BODY = 12;  // u32 the body the controller handed itself to
constexpr uint8_t CTL_ALTERNATE_BODY = SB_CTL_BIT3;

constexpr int16_t FIRST_SET_TIME_OUT = 7199, SECOND_SET_TIME_OUT = BOSS_TIME_OUT;
constexpr uint32_t RANK_PER_DEFEAT = 76895;
constexpr uint8_t BODY_IN_TRANSITION = 0x04;  // +35 while the transition plays

constexpr int16_t X_MIN = -100, X_MAX = 410, Y_MIN = -50, Y_MAX = 300;

// Aims at the target point: x from the operand, y the target player's
// height, kept within the boss's reach.
void aim_at_player_y(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    const uint16_t x = rd16(c, entry + E_O1);
    const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
    int16_t y = 120;
    if (int32_t(player) > 0) {
        y = int16_t(rd16(c, player + OBJ_Y) + 16);
        if (y < 60) y = 60;
        if (y > 171) y = 171;
        r->a[1] = player;
    }
    wr16(c, obj + OBJ_TARGET, x);
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(y));
    tq_set_low_word(&r->d[0], x);
    tq_set_low_word(&r->d[1], uint16_t(y));
}

bool step_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds* sounds) {
    switch (op) {
    case SCRIPT_OP_SOUND_FORCED: BossOps_Sounds(c, r, entry, true, sounds); return true;
    case OP_AIM_AT_PLAYER_Y: aim_at_player_y(c, r, obj, entry); return true;
    default: return BossOps_Shared(c, r, obj, op, entry, sounds);
    }
}

// script10_step_18CAB4: what it does not list, the list-script engine runs.
constexpr ListStepCopy STEP{step_op, ListUnlisted::hand_over, ListReads::bus, 0};

bool handler_known(uint32_t h) {
    switch (h) {
    case PHASE_DEFEAT:
    case PHASE_INTRO:
    case PHASE_FIRST_SET:
    case PHASE_TRANSITION:
    case PHASE_SECOND_SET: return true;
    default: return false;
    }
}

constexpr SetStart SET_START{true, 0};
constexpr AttackSet FIRST_SET{10, REFORM_FIRST_SET_LIST, REFORM_FIRST_SET_SCRIPTS, 2, 2, 0, false};
constexpr AttackSet SECOND_SET{7, SECOND_SET_LIST, SECOND_SET_SCRIPTS, 4, 4, 0, false};

int run_phase_script(native_ctx_t* c, native_regs_t* r, uint32_t obj, const AttackSet& set, ScriptSounds* sounds) {
    const PhaseStep s = BossPhase_SetFrame(c, r, obj, set, SET_START, STEP, sounds);
    if (s == PhaseStep::ended) BossPhase_SetMovesOn(c, obj, set, false);
    return s == PhaseStep::declined ? -1 : 0;
}

// Defeat award of this boss: the flag first, then the points; the rank
// grows whether anybody is paid or not.
void award(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t points) {
    clear_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
    BossPhase_Award(c, r, obj, points);
    wr32(c, RAM_RANK_AUX, rd32(c, RAM_RANK_AUX) + RANK_PER_DEFEAT);
}

bool hp_gone(native_ctx_t* c) { return int32_t(rd32(c, SB_HP)) <= 0; }

int intro(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_SceneStarts(c, r, obj, SCRIPT_INTRO)) set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
    const PhaseStep s = BossPhase_SceneFrame(c, r, obj, STEP, sounds, 2);
    if (s == PhaseStep::ended) clear_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
    return s == PhaseStep::declined ? -1 : 0;
}

int first_set(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (run_phase_script(c, r, obj, FIRST_SET, sounds) < 0) return -1;
    // The time-out empties the hit points after this frame's copy: the
    // defeat follows on the next frame.
    BossPhase_TimeOut(c, obj, FIRST_SET_TIME_OUT);
    if (hp_gone(c)) {
        wr16(c, SB_PHASE, 3);
        award(c, r, obj, 30000);
        wr16(c, SB_ATTACK_BITS, rd16(c, SB_ATTACK_BITS) & 0x001F);
        wr16(c, obj + SBO_LAST_PATTERN, 0);
    }
    return 0;
}

int transition(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_SceneStarts(c, r, obj, SCRIPT_TRANSITION)) {
        set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
        set_bits(c, obj + SBO_BODY_FLAGS, BODY_IN_TRANSITION);
        clear_bits(c, SB_ATTACK_BITS, 0x01);
        set_bits(c, SB_FLAGS, SB_FLAG_SCRIPT_SELECTED);
    }
    const PhaseStep s = BossPhase_SceneFrame(c, r, obj, STEP, sounds, 4);
    if (s == PhaseStep::ended) {
        clear_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
        clear_bits(c, obj + SBO_BODY_FLAGS, BODY_IN_TRANSITION);
    }
    return s == PhaseStep::declined ? -1 : 0;
}

int second_set(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (run_phase_script(c, r, obj, SECOND_SET, sounds) < 0) return -1;
    BossPhase_TimeOut(c, obj, SECOND_SET_TIME_OUT);
    if (hp_gone(c)) {
        wr16(c, SB_PHASE, 0);
        award(c, r, obj, 100000);
    }
    return 0;
}

int run_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t handler, ScriptSounds* sounds) {
    switch (handler) {
    case PHASE_DEFEAT: return BossPhase_Defeat(c, r, obj, STEP, sounds);
    case PHASE_INTRO: return intro(c, r, obj, sounds);
    case PHASE_FIRST_SET: return first_set(c, r, obj, sounds);
    case PHASE_TRANSITION: return transition(c, r, obj, sounds);
    case PHASE_SECOND_SET: return second_set(c, r, obj, sounds);
    default: return -1;
    }
}

// Fresh armour: five parts and a damage relay, and new hit points.
void grow_armour(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    for (uint32_t k = 0; k < 5; k++) Obj_Spawn(c, obj, STATE_PART, EXPLOSION_GROUP_FIRST, GROUP_PAIR, ARMOUR_RECORDS + 16 * k);
    Obj_Spawn(c, obj, STATE_RELAY_PART, EXPLOSION_GROUP_FIRST, GROUP_PAIR, RELAY_RECORD);
    wr32(c, obj + OBJ_HP, 500u << 16);
    Obj_18495E(c, obj);
    tq_set_low_word(&r->d[1], 0);
    r->a[1] = REFORM_ARMOUR;
}

// The controller becomes a new body's, which takes over from here.
void hand_over(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const uint32_t body = (rd8(c, SB_CTL_BITS) & CTL_ALTERNATE_BODY) ? BODY_ALTERNATE : BODY;
    r->d[0] = Obj_Spawn(c, obj, body, ITEM_GROUP, 1, 0);
    wr32(c, obj + HANDOVER_BODY, r->d[0]);
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_WORLD_X) - 89));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_WORLD_Y) - 64));
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, STATE_HANDED_OVER);
    r->a[1] = body;
}

}  // namespace

int Fn_18CAB4(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (BossPhase_Over(c, r, obj, REFORM_STATE_END)) return 0;
    const int16_t phase = s16at(c, SB_PHASE);
    const uint32_t handler = rd32(c, rd32(c, obj + SBO_PHASE_TABLE) + ext_l(phase * 4));
    if (!handler_known(handler)) return -1;

    BossPhase_AnswerDefeatReport(c, obj);
    ScriptBoss_VortexReaction(c, obj, 128);
    tq_set_low_word(&r->d[0], uint16_t(phase));
    r->a[1] = handler;

    // The script's sounds wait until nothing of this frame can decline: a
    // re-form request the script raises is judged after it.
    ScriptSounds sounds;
    if (run_phase(c, r, obj, handler, &sounds) < 0) return -1;

    BossPhase_Clamp(c, obj + OBJ_WORLD_X, X_MIN, X_MAX);
    BossPhase_Clamp(c, obj + OBJ_WORLD_Y, Y_MIN, Y_MAX);

    if (rd8(c, SB_CTL_BITS) & SB_CTL_EVENT) {
        clear_bits(c, SB_CTL_BITS, SB_CTL_EVENT);
        const int16_t n = s16at(c, RAM_REFORM_COUNT);
        if (n != 1) {
            wr16(c, RAM_REFORM_COUNT, uint16_t(n + 1));
            const uint32_t action = rd32(c, REFORM_ROM_ACTIONS + uint32_t(4 * int32_t(int16_t(n + 1))));
            if (action == REFORM_HANDOVER) {
                hand_over(c, r, obj);
                script_play_sounds(c, sounds);
                return 0;
            }
            if (action != REFORM_ARMOUR) return -1;
            grow_armour(c, r, obj);
        }
    }

    ScriptBoss_FlashStep(c, obj);
    BossPhase_MarkRule(c, r, SB_HP_MARK_A);
    return BossPhase_Stay(c, obj, REFORM_SELF, sounds);
}

int Fn_18CAF0(native_ctx_t* c, native_regs_t* r) {
    ScriptBoss_EndWait(c, r->a[0], REFORM_STATE_END);
    return 0;
}

TQ_WRAP_FN(18CAB4)
TQ_WRAP_FN(18CAF0)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(18CAB4), TQ_ROW_FN(18CAF0)};

}  // namespace

const tq_native_group_t tq_rows_fn_18CAB4 = {"fn_18CAB4", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
