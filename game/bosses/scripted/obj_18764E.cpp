// The part-class boss's main object. After its set-up (with the other
// initialisers) it runs the core every frame: it copies the hit points into
// the block, pays for a phase whose hit points ran out and sends the boss
// back to phase 0, answers a defeat report, reacts to the bomb vortex, walks
// the phase's list script and shows the hit flash that the parts copy.
#include <array>

#include "game/bosses/scripted/obj_18764E.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_step.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_18764E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18765E_Tick(native_ctx_t* ctx, uint32_t obj);  // with the other initialisers
int Obj_187938_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t POST_DEFEAT_SCRIPT = 0x187D76;
constexpr uint16_t SET_UP_WAIT = 10;

// The one phase handler of this core, and the list script it runs.
constexpr uint32_t PHASE_SCRIPTED = 0x187DCE;
constexpr int16_t PHASE_AFTER_SCRIPT = 2;

constexpr int16_t TIME_OUT = 14399;            // later than this the boss's hit points are gone
constexpr uint32_t PHASE_KILL_POINTS = 100000;

// attack_bits the core clears; ctl_bits it sets and toggles.
constexpr uint8_t ATK_PHASE_ATTACKS = 0x3E, ATK_PLATES = 0x80;
constexpr uint8_t CTL_SECOND_FORM = 0x02, CTL_PLATES_SHOWN = 0x04, CTL_HATCH_KIND = 0x40, CTL_VOLLEY = 0x80;

uint8_t flags(native_ctx_t* c) { return rd8(c, SB_FLAGS); }

// Everything that can make the frame decline, judged before its first
// write: the phase handler the frame will reach (phase 0 once a phase's hit
// points are gone) and the script step it will walk (the phase script from
// its start when the phase is about to begin).
bool frame_is_native(native_ctx_t* c, uint32_t obj) {
    const int16_t phase = s16at(c, SB_PHASE);
    if (phase == SB_PHASE_END) return true;
    if (phase < SB_PHASE_END) return false;
    const bool killed = phase > 0 && (s16at(c, RAM_ZONE_TIMER) > TIME_OUT || int32_t(rd32(c, obj + OBJ_HP)) <= 0);
    const uint32_t index = killed ? 0 : uint32_t(phase);
    if (rd32(c, rd32(c, obj + SBO_PHASE_TABLE) + 4 * index) != PHASE_SCRIPTED) return false;
    const bool running = (flags(c) & SB_FLAG_PHASE_STARTED) && !killed;
    const uint32_t script = running ? rd32(c, obj + OBJ_SCRIPT) : PCB_CORE_PHASE_SCRIPT;
    const int16_t timer = s16(running ? rd16(c, obj + OBJ_SCRIPT_TIMER) : rd16(c, PCB_CORE_PHASE_SCRIPT + 4));
    return Obj_178982_Check(c, script, timer, ScriptStepOps::place_turn) == 0;
}

}  // namespace

int Obj_18764E_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, SET_UP_WAIT);
    Obj_SetState(c, obj, PCB_CORE_STATE_SET_UP);
    return 0;
}

int Obj_187938_Tick(native_ctx_t* c, uint32_t obj) {
    if (!frame_is_native(c, obj)) return -1;

    if (s16at(c, RAM_ZONE_TIMER) > TIME_OUT) wr32(c, obj + OBJ_HP, 0);
    wr32(c, SB_HP, rd32(c, obj + OBJ_HP));
    const int16_t phase = s16at(c, SB_PHASE);
    if (phase == SB_PHASE_END) {
        ScriptBoss_End(c, obj, PCB_CORE_STATE_END);
        return 0;
    }

    // A phase whose hit points ran out pays once and falls back to phase 0.
    if (phase > 0 && int32_t(rd32(c, SB_HP)) <= 0) {
        wr16(c, SB_PHASE, 0);
        clear_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
        ScriptBoss_PayKiller(c, obj, PHASE_KILL_POINTS);
        clear_bits(c, SB_ATTACK_BITS, ATK_PHASE_ATTACKS);
        clear_bits(c, SB_CTL_BITS, CTL_VOLLEY);
    }
    clear_bits(c, SB_ATTACK_BITS, ATK_PLATES);
    clear_bits(c, SB_CTL_BITS, CTL_VOLLEY);
    clear_bits(c, SB_FLAGS, SB_FLAG_MARK_LOWERED);

    if (flags(c) & SB_FLAG_DEFEAT_REPORTED) {
        clear_bits(c, SB_FLAGS, SB_FLAG_DEFEAT_REPORTED);
        Obj_Spawn(c, obj, STATE_POST_DEFEAT, ITEM_GROUP, 1, POST_DEFEAT_SCRIPT);
        Obj_Spawn(c, obj, STATE_DEATH_PIECE, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
        Sound_PlayHooked(c, SOUND_BOSS_ALERT);
        wr32(c, SB_HP_MARK_A, rd32(c, SB_HP_MARK_A) - rd32(c, SB_HP_STEP));
        set_bits(c, SB_FLAGS, SB_FLAG_MARK_LOWERED);
    }
    ScriptBoss_VortexReaction(c, obj, 128);

    if (!(flags(c) & SB_FLAG_PHASE_STARTED)) {
        set_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
        ScriptBoss_BeginScript(c, obj, PCB_CORE_PHASE_SCRIPT);
        set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED | CTL_HATCH_KIND);
    }
    // Judged before the first write: the step cannot decline here.
    if (Obj_178982(c, obj, ScriptStepOps::place_turn) < 0) return -1;
    if (rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED) {
        wr16(c, SB_PHASE, uint16_t(PHASE_AFTER_SCRIPT));
        clear_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
        clear_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
    }

    ScriptBoss_FlashStep(c, obj);
    // The script asks for the attack plates: the boss turns round and shows them.
    if (rd8(c, SB_ATTACK_BITS) & ATK_PLATES)
        wr8(c, SB_CTL_BITS, uint8_t((rd8(c, SB_CTL_BITS) ^ CTL_SECOND_FORM) | CTL_PLATES_SHOWN));
    Obj_SetState(c, obj, PCB_CORE_STATE_CORE);
    return 0;
}

TQ_WRAP_OBJ(18764E, Obj_18764E_Tick)
TQ_WRAP_OBJ(18765E, Obj_18765E_Tick)
TQ_WRAP_OBJ(187938, Obj_187938_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(18764E), TQ_ROW_OBJ(18765E), TQ_ROW_OBJ(187938)};

}  // namespace

const tq_native_group_t tq_rows_obj_18764E = {"obj_18764E", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
