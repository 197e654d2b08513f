// The phase controller of the boss with the nine arms: an intro, a first
// attack set that lasts until the hit points pass a mark, a second attack
// set and the defeat. Besides its scripts it asks the arms to fire on rank-
// timed frames and, every 301 frames, wakes an arm that is still there;
// its colours cycle all the while.
#include <array>

#include "game/bosses/scripted/armed_boss.h"
#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_193096.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_193096(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1930E4(native_ctx_t* ctx, native_regs_t* regs);

namespace {

enum : uint32_t {
    PHASE_INTRO = 0x1933A0,
    PHASE_FIRST_SET = 0x19343C,
    PHASE_SECOND_SET = 0x1934FE,
};
constexpr uint32_t SCRIPT_INTRO = 0x1933EC;
constexpr uint32_t SET_SCRIPTS = 0x193594;
constexpr uint32_t FIRST_SET_LIST = 0x1935A4, SECOND_SET_LIST = 0x1935A8;

// Operations only this boss's copy lists.
enum : uint32_t { OP_WAKE_ARM = 0x193790, OP_ARMS_REST = 0x1937E4 };

// The arms: bit n of the lost-arms bytes (0x80 >> (n & 7) of byte n / 8)
// is set once arm n is gone.
constexpr uint32_t RAM_ARMS_STATE = AB_ARMS_LOST + 1;  // u8, the second byte of the lost arms
constexpr uint8_t ARMS_RESTING = 0x40;
constexpr uint8_t FIRE_RANK_TIMED = 0x04, FIRE_ALL_LOST = 0x40;  // requests in ctl_bits

constexpr uint32_t CYCLE_COLOURS = 0x1953CA;  // 28 windows of 15 colours, a colour apart
constexpr uint16_t CYCLE_OFFSET = 0x5484, CYCLE_COUNT = 15, CYCLE_FRAMES = 28;

// Every 301 frames, at three points of the period, one of three arms is
// woken: the first of arm k, k - 3, k - 6 that is still there.
void wake_arm(native_ctx_t* c, native_regs_t* r) {
    clear_bits(c, RAM_ARMS_STATE, ARMS_RESTING);
    const uint16_t f = rd16(c, RAM_GAME_FRAME);
    const uint16_t at = f % 301;
    r->d[1] = uint32_t(at) << 16 | uint16_t(f / 301);
    const int32_t k = at == 100 ? 6 : at == 200 ? 7 : at == 300 ? 8 : -1;
    if (k < 0) return;
    int32_t n = k;
    for (int tries = 0; tries < 3; tries++, n -= 3) {
        const uint8_t bit = uint8_t(0x80 >> (n & 7));
        if (rd8(c, AB_ARMS_LOST + uint32_t(n / 8)) & bit) continue;
        set_bits(c, SB_ATTACK_BITS + uint32_t(n / 8), bit);
        break;
    }
    r->d[0] = uint32_t(n);
}

bool step_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds* sounds) {
    switch (op) {
    case OP_WAKE_ARM: wake_arm(c, r); return true;
    case OP_ARMS_REST:
        set_bits(c, RAM_ARMS_STATE, ARMS_RESTING);
        wr16(c, SB_ATTACK_BITS, rd16(c, SB_ATTACK_BITS) & 0x007F);
        return true;
    default: return BossOps_Shared(c, r, obj, op, entry, sounds);
    }
}

// script10_step_193096: what it does not list, the list-script engine runs.
constexpr ListStepCopy STEP{step_op, ListUnlisted::hand_over, ListReads::bus, 0};

// A fire request on the frames of the rank's period.
void rank_timed(native_ctx_t* c, native_regs_t* r, uint8_t bit) {
    const uint16_t at = rd16(c, RAM_GAME_FRAME) % ScriptBoss_RankPeriod(c, 300, 8);
    tq_set_low_word(&r->d[0], at);
    if (at == 0) set_bits(c, SB_CTL_BITS, bit);
}

// run_phase_script with this boss's script table: the first set ends at
// once when the hit points pass hp_mark_a (two steps lower for the next
// time); with `all_lost`, the arms all gone add a second request.
constexpr SetStart SET_START{true, 0};
constexpr AttackSet FIRST_SET{2, FIRST_SET_LIST, SET_SCRIPTS, 2, 3, 2, true};
constexpr AttackSet SECOND_SET{4, SECOND_SET_LIST, SET_SCRIPTS, 3, 3, 0, false};

int run_phase_script(native_ctx_t* c, native_regs_t* r, uint32_t obj, const AttackSet& set, bool all_lost,
                     ScriptSounds* sounds) {
    const PhaseStep s = BossPhase_SetFrame(c, r, obj, set, SET_START, STEP, sounds);
    if (s == PhaseStep::declined) return -1;
    if (set.mark_steps && BossPhase_BelowMark(c)) {
        r->d[0] = BossPhase_SetMovesOn(c, obj, set, true);
        return 0;
    }
    if (!(rd8(c, RAM_ARMS_STATE) & ARMS_RESTING)) rank_timed(c, r, FIRE_RANK_TIMED);
    if (all_lost) {
        const uint16_t e = rd16(c, AB_ARMS_LOST) >> 7;
        if (e == 511) rank_timed(c, r, FIRE_ALL_LOST);
        else tq_set_low_word(&r->d[0], e);
    }
    if (s == PhaseStep::ended) BossPhase_Set(c, set.next);
    return 0;
}

int intro(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_SceneStarts(c, r, obj, SCRIPT_INTRO)) set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
    return BossPhase_SceneFrame(c, r, obj, STEP, sounds, 2) == PhaseStep::declined ? -1 : 0;
}

bool handler_known(uint32_t h) {
    return h == PHASE_DEFEAT || h == PHASE_INTRO || h == PHASE_FIRST_SET || h == PHASE_SECOND_SET;
}

int run_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t handler, ScriptSounds* sounds) {
    switch (handler) {
    case PHASE_DEFEAT: return BossPhase_Defeat(c, r, obj, STEP, sounds);
    case PHASE_INTRO: return intro(c, r, obj, sounds);
    case PHASE_FIRST_SET: return run_phase_script(c, r, obj, FIRST_SET, false, sounds);
    case PHASE_SECOND_SET: return run_phase_script(c, r, obj, SECOND_SET, true, sounds);
    default: return -1;
    }
}

}  // namespace

int Fn_193096(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The time-out empties the hit points before the copy: the defeat
    // follows on the same frame.
    BossPhase_TimeOut(c, obj, BOSS_TIME_OUT);
    if (BossPhase_Over(c, r, obj, AB_CONTROL_STATE_END)) return 0;
    if (BossPhase_OutOfHitPoints(c, r, obj, 0)) clear_bits(c, SB_CTL_BITS, 0x34);
    BossPhase_AnswerDefeatReport(c, obj);
    ScriptBoss_VortexReaction(c, obj, 64);

    const int16_t phase = s16at(c, SB_PHASE);
    const uint32_t handler = rd32(c, rd32(c, obj + SBO_PHASE_TABLE) + ext_l(phase * 4));
    if (!handler_known(handler)) return -1;
    tq_set_low_word(&r->d[0], uint16_t(phase));
    r->a[1] = handler;
    // Nothing declines after the phase: its sounds go out at the end.
    ScriptSounds sounds;
    if (run_phase(c, r, obj, handler, &sounds) < 0) return -1;

    ScriptBoss_FlashStep(c, obj);
    BossPhase_MarkRule(c, r, SB_HP_MARK_B);

    const uint16_t f = rd16(c, RAM_GAME_FRAME);
    const uint32_t colours = CYCLE_COLOURS + 4 * uint32_t(f % CYCLE_FRAMES);
    Pal_QueueUpload(c, colours, CYCLE_OFFSET, CYCLE_COUNT);
    r->d[0] = uint32_t(f / CYCLE_FRAMES) << 16 | uint16_t(f % CYCLE_FRAMES);
    r->a[1] = colours;
    return BossPhase_Stay(c, obj, AB_CONTROL_SELF, sounds);
}

int Fn_1930E4(native_ctx_t* c, native_regs_t* r) {
    ScriptBoss_EndWait(c, r->a[0], AB_CONTROL_STATE_END);
    return 0;
}

TQ_WRAP_FN(193096)
TQ_WRAP_FN(1930E4)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(193096), TQ_ROW_FN(1930E4)};

}  // namespace

const tq_native_group_t tq_rows_fn_193096 = {"fn_193096", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
