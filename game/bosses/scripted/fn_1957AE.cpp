// The boss with the destructible parts and the escort: its start, which
// builds the fight from fixed tables rather than a ROM parameter block, and
// its phase controller: an entry script with the parts out of reach, two
// attack sets that each last until the hit points pass a mark, a last set
// that runs to the end, and the defeat. Its scripts steer the core toward
// the player's height, arm the parts' guns and release the escort.
#include <array>

#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_1957AE.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/palette.h"
#include "game/flow/obj_118CF6.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_1957AE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_195BAA(native_ctx_t* ctx, native_regs_t* regs);
int Fn_195BF8(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t START = 0x1957AE;

enum : uint32_t {
    PHASE_ENTRY = 0x195D70,
    PHASE_FIRST_SET = 0x195E64,
    PHASE_SECOND_SET = 0x195F18,
    PHASE_LAST_SET = 0x195FCC,
};
constexpr uint32_t SET_SCRIPTS = 0x196050;
constexpr uint32_t FIRST_SET_LIST = 0x19607C, SECOND_SET_LIST = 0x196086, LAST_SET_LIST = 0x196092;

// attack_bits as a word, bit n = 0x8000 >> n.
constexpr uint16_t bit(uint32_t n) { return uint16_t(0x8000 >> n); }
constexpr uint16_t ATK_SPAWN_FIRE = bit(0), ATK_LEVEL_MODE = bit(1), ATK_SCENE = bit(15);
constexpr uint16_t ATK_CLEARED_AT_DEFEAT = bit(6) | bit(11) | bit(12) | bit(13);
constexpr uint16_t ATK_CLEARED_AT_SCRIPT = bit(1) | bit(2) | bit(3) | bit(12) | bit(13);

constexpr uint32_t STATE_FIRE = 0x181EA0, FIRE_OFFSET = 0x40100000;  // 64 and 16 from the anchor, as bytes
constexpr int16_t ANCHOR_Y_MIN = 0, ANCHOR_Y_MAX = 200;

// ---- the start's tables -----------------------------------------------------------------

struct SpawnRow {
    uint32_t handler, param;
};
struct PaletteRow {
    uint32_t source;
    uint16_t offset;
};

// The destructible parts' records, into groups 5-6.
constexpr SpawnRow parts16[] = {
    {STATE_PART, 0x197632},       {STATE_PART, 0x197642}, {STATE_PART, 0x197652}, {STATE_PART, 0x197662},
    {STATE_PART, 0x197672},       {STATE_PART, 0x197622}, {STATE_PART, 0x197682}, {STATE_PART, 0x197692},
    {STATE_PART, 0x1976A2},       {STATE_PART, 0x1976B2}, {STATE_PART, 0x1976C2}, {STATE_PART, 0x1976D2},
    {STATE_PART, 0x1976E2},       {STATE_PART, 0x1976F2}, {STATE_RELAY_PART, 0x1975F2},
    {STATE_PART, 0x197612},
};
constexpr PaletteRow pals[] = {{0x1A200, 0x5C80}, {0x19500, 0x6400}, {0x1D880, 0x6380},
                               {0x1E740, 0x6D00}, {0x1B400, 0x6D80}, {0x1B400, 0x6E00}};
// Palette effects and the colour cycler, into groups 3-4.
constexpr SpawnRow parts6[] = {{FADE_STATE_START_B, 0x198040}, {FADE_STATE_START_A, 0x19804E}, {0x17B19E, 0},
                               {STATE_PALETTE_RAMP, 0x19805C}, {STATE_PALETTE_RAMP, 0x198070}, {STATE_PALETTE_RAMP, 0x198084}};

// ---- script10_step_195BAA ----------------------------------------------------------------

// The copies of the shared moves this file keeps for its own operations:
// when they move, D0 and D1 hold the step and A1 the sine table.
void scr_178C06_regs(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    BossOps_Shared(c, r, obj, SCRIPT_OP_TURN, entry, nullptr);
}
void scr_179074_regs(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    BossOps_Shared(c, r, obj, SCRIPT_OP_HOME_FIXED, entry, nullptr);
}

// The core stays between the top of the screen and 200 pixels down.
void clamp_anchor_y(native_ctx_t* c, uint32_t obj) { BossPhase_Clamp(c, obj + OBJ_WORLD_Y, ANCHOR_Y_MIN, ANCHOR_Y_MAX); }

uint32_t target_player(native_ctx_t* c) { return rd32(c, RAM_TARGET_PLAYER); }

void track_player_y(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    const uint32_t player = target_player(c);
    if (int32_t(player) <= 0) return;
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(rd16(c, player + OBJ_Y) - 10));
    scr_179074_regs(c, r, obj, entry);
    clamp_anchor_y(c, obj);
}

void climb_to_player(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    const uint32_t player = target_player(c);
    if (int32_t(player) <= 0) return;
    const int16_t goal = int16_t(rd16(c, player + OBJ_Y) - 2);
    wr8(c, obj + OBJ_ANGLE, goal > s16at(c, obj + OBJ_WORLD_Y) ? 0x40 : 0xC0);
    scr_178C06_regs(c, r, obj, entry);
    clamp_anchor_y(c, obj);
}

bool step_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds* sounds) {
    switch (op) {
    case ESCORT_BOSS_OP_RELEASE_ESCORT:
        for (const uint32_t at : {E_O1, E_O2})
            if (s16at(c, entry + at) >= 0) set_bits(c, RAM_ESCORT, ESCORT_RELEASE);
        return true;
    case ESCORT_BOSS_OP_TRACK_PLAYER_Y: track_player_y(c, r, obj, entry); return true;
    case ESCORT_BOSS_OP_CLIMB_TO_PLAYER: climb_to_player(c, r, obj, entry); return true;
    case SCRIPT_OP_PART_MOVER:
        Obj_Spawn(c, obj, OBJ_STATE_PARENT_MOVER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, rd32(c, entry + E_O1));
        clear_bits(c, SB_FLAGS, SB_FLAG_SCRIPT_SELECTED);
        return true;
    // This copy's wait leaves A1 on its entry.
    case SCRIPT_OP_WAIT:
        r->a[1] = entry;
        return true;
    // Not in this copy: the engine takes it, and declines.
    case SCRIPT_OP_MOVER: return false;
    default: return BossOps_Shared(c, r, obj, op, entry, sounds);
    }
}

constexpr ListStepCopy STEP{step_op, ListUnlisted::hand_over, ListReads::bus, 0};

// ---- phases ---------------------------------------------------------------------------------

// Each script of a set starts with the parts' requests withdrawn.
constexpr SetStart SET_START{true, ATK_CLEARED_AT_SCRIPT};
// A set that tests the mark moves on once a script ends with the hit points
// below it, three steps lower for the next, which begins at its list's head.
constexpr AttackSet FIRST_SET{5, FIRST_SET_LIST, SET_SCRIPTS, 2, 3, 3, true};
constexpr AttackSet SECOND_SET{6, SECOND_SET_LIST, SET_SCRIPTS, 3, 4, 3, true};
constexpr AttackSet LAST_SET{7, LAST_SET_LIST, SET_SCRIPTS, 4, 4, 0, false};

int run_phase_script(native_ctx_t* c, native_regs_t* r, uint32_t obj, const AttackSet& set, ScriptSounds* sounds) {
    const PhaseStep s = BossPhase_SetFrame(c, r, obj, set, SET_START, STEP, sounds);
    if (s == PhaseStep::ended) BossPhase_SetMovesOnAtMark(c, obj, set);
    return s == PhaseStep::declined ? -1 : 0;
}

// The entry keeps the parts out of the collision lists until it ends.
int entry_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_SceneStarts(c, r, obj, ESCORT_BOSS_SCRIPT_ENTRY)) set_bits16(c, SB_ATTACK_BITS, ATK_SCENE);
    const PhaseStep s = BossPhase_SceneFrame(c, r, obj, STEP, sounds, 2);
    if (s == PhaseStep::ended) clear_bits16(c, SB_ATTACK_BITS, ATK_SCENE);
    return s == PhaseStep::declined ? -1 : 0;
}

int run_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t handler, ScriptSounds* sounds) {
    switch (handler) {
    case PHASE_DEFEAT: return BossPhase_DefeatFreeing(c, r, obj, STEP, sounds);
    case PHASE_ENTRY: return entry_phase(c, r, obj, sounds);
    case PHASE_FIRST_SET: return run_phase_script(c, r, obj, FIRST_SET, sounds);
    case PHASE_SECOND_SET: return run_phase_script(c, r, obj, SECOND_SET, sounds);
    case PHASE_LAST_SET: return run_phase_script(c, r, obj, LAST_SET, sounds);
    default: return -1;
    }
}

// The level word follows attack bit 1: toward 0 while it is set, toward 96
// while it is clear, one a frame.
void level_words(native_ctx_t* c) {
    wr16(c, ESCORT_BOSS_RAM_CBA2, 10);
    const bool mode = rd16(c, SB_ATTACK_BITS) & ATK_LEVEL_MODE;
    wr16(c, ESCORT_BOSS_RAM_LEVEL_RATE, mode ? 1536 : 1024);
    const int16_t goal = mode ? 0 : 96;
    const int16_t level = s16at(c, ESCORT_BOSS_RAM_LEVEL);
    if (level > goal) wr16(c, ESCORT_BOSS_RAM_LEVEL, uint16_t(level - 1));
    else if (level < goal) wr16(c, ESCORT_BOSS_RAM_LEVEL, uint16_t(level + 1));
}

}  // namespace

int Fn_1957AE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!BossPhase_GateOpen(c, obj, START, false)) return 0;
    wr16(c, obj + OBJ_REL_X, 64);
    wr16(c, obj + OBJ_REL_Y, 16);
    wr16(c, obj + OBJ_WORLD_X, 128);
    wr16(c, obj + OBJ_WORLD_Y, 110);
    wr16(c, ESCORT_BOSS_RAM_LEVEL, 0);
    wr16(c, RAM_ESCORT, 0);
    BossPhase_Setup(c, obj, {ESCORT_BOSS_PHASE_TABLE, 1, 90, 100, 28});

    for (const SpawnRow& s : parts16) Obj_Spawn(c, obj, s.handler, ENEMY_GROUP_FIRST, GROUP_PAIR, s.param);
    Obj_Spawn(c, obj, ESCORT_BOSS_STATE_ESCORT, ENEMY_GROUP_FIRST + 1, 1, 0);
    for (const PaletteRow& p : pals) Pal_QueueUpload(c, p.source, p.offset, 32);
    for (const SpawnRow& s : parts6) r->d[0] = Obj_Spawn(c, obj, s.handler, EXPLOSION_GROUP_FIRST, GROUP_PAIR, s.param);
    Obj_SetState(c, obj, ESCORT_BOSS_SELF);
    return 0;
}

int Fn_195BAA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    // The time-out empties the hit points before the copy: the defeat
    // follows on the same frame.
    BossPhase_TimeOut(c, obj, BOSS_TIME_OUT);
    if (BossPhase_Over(c, r, obj, ESCORT_BOSS_STATE_END)) return 0;
    if (BossPhase_OutOfHitPoints(c, r, obj, 0)) clear_bits16(c, SB_ATTACK_BITS, ATK_CLEARED_AT_DEFEAT);
    wr16(c, ESCORT_BOSS_RAM_BITS_COPY, rd16(c, SB_ATTACK_BITS));
    ScriptBoss_VortexReaction(c, obj, 128);

    const uint32_t handler = BossPhase_Handler(c, r, obj);
    // Nothing declines after the phase: its sounds go out at the end.
    ScriptSounds sounds;
    if (run_phase(c, r, obj, handler, &sounds) < 0) return -1;

    ScriptBoss_FlashStep(c, obj);
    BossPhase_MarkRule(c, r, SB_HP_MARK_B);
    level_words(c);
    if (rd16(c, SB_ATTACK_BITS) & ATK_SPAWN_FIRE) {
        r->d[0] = Obj_Spawn(c, obj, STATE_FIRE, SHOT_GROUP_FIRST, GROUP_PAIR, FIRE_OFFSET);
        clear_bits16(c, SB_ATTACK_BITS, ATK_SPAWN_FIRE);
    }
    return BossPhase_Stay(c, obj, ESCORT_BOSS_SELF, sounds);
}

int Fn_195BF8(native_ctx_t* c, native_regs_t* r) {
    ScriptBoss_EndWait(c, r->a[0], ESCORT_BOSS_STATE_END);
    return 0;
}

TQ_WRAP_FN(1957AE)
TQ_WRAP_FN(195BAA)
TQ_WRAP_FN(195BF8)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1957AE), TQ_ROW_FN(195BAA), TQ_ROW_FN(195BF8)};

}  // namespace

const tq_native_group_t tq_rows_fn_1957AE = {"fn_1957AE", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
