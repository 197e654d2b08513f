// The boss with the two arms: its start, its phase controller, its end and
// the burst of debris it throws whenever both arms are back home. The
// controller's scripts chase the player with velocities rather than a
// heading, pick target points and script choices for the arms, and raise
// the attack bits the arms answer; at the defeat a breakdown scene plays
// before the common defeat phase.
#include <array>

#include "game/bosses/scripted/boss_1980AE.h"
#include "game/bosses/scripted/boss_phases.h"
#include "game/bosses/scripted/fn_1980AE.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/bosses/scripted/script_enemy.h"
#include "game/core/list_script.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/rng.h"
#include "game/core/sounds.h"
#include "game/objects/objects_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_1980AE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1982DE(native_ctx_t* ctx, native_regs_t* regs);
int Fn_19832C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1984C0(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr uint32_t START = 0x1980AE;
// {u32 phase table, u16 first phase}
constexpr uint32_t PARAMS = 0x198098, PARAMS_PHASE = 0x19809C, PARAMS_END = 0x19809E;

enum : uint32_t {
    PHASE_ENTRY = 0x199074,
    PHASE_FIRST_SET = 0x1991F0,
    PHASE_SECOND_SET = 0x19928C,
    PHASE_LAST_SET = 0x199328,
    PHASE_BREAKDOWN = 0x199AEE,
};
constexpr int16_t PHASE_OF_BREAKDOWN = 5;
constexpr uint32_t SET_SCRIPTS = 0x1993A8;
constexpr uint32_t FIRST_SET_LIST = 0x1993C8, SECOND_SET_LIST = 0x1993D8, LAST_SET_LIST = 0x1993E8;

constexpr uint32_t OBJ_VELOCITY_X = OBJ_SPEED;  // s16

constexpr uint32_t BURST_PARAMS = 0x19851C;  // eight longs, thrown from the last
constexpr uint16_t BURST_SPREAD = 4;

constexpr int16_t PLAYER_AIM_DX = 24, PLAYER_AIM_DY = 16;

constexpr int16_t X_MIN = -100, X_MAX = 380, Y_MIN = -120, Y_MAX = 342;
constexpr int16_t VELOCITY_LIMIT = 512;
constexpr int16_t BAND_TOP = 70, BAND_BOTTOM = 176;
constexpr uint16_t BAND_TURN_FRAMES = 16;
constexpr int16_t MIDDLE_Y_MAX = 232, MIDDLE_Y = 116;

// The start's spawns, all into groups 3-4.
struct SpawnRow {
    uint32_t handler, param;
};
constexpr SpawnRow PARTS[] = {{0x198CD2, 0}, {0x19B646, 0x19B72C}, {0x19B646, 0x19B73C}};
constexpr SpawnRow ARM_A{0x19853C, ARM_A_RECORD}, ARM_B{0x1987E0, ARM_B_RECORD};
constexpr SpawnRow EFFECTS[] = {{0x199B98, 0}, {0x17B056, 0}};
constexpr SpawnRow SCROLLERS[] = {{0x17A664, 0x19C2CC}, {0x17A664, 0x19C2E0}};
struct PaletteRow {
    uint32_t source;
    uint16_t offset;
};
constexpr PaletteRow PALETTES[] = {{0x1E740, 0x6D00}, {0x1AC00, 0x6E80}, {0x1E980, 0x6580}, {0x18180, 0x5280}};

bool arms_away(native_ctx_t* c) { return rd8(c, ARMS_BYTE) & (ARMS_A_AWAY | ARMS_B_AWAY); }

void set_target(native_ctx_t* c, uint32_t obj, int16_t x, int16_t y) {
    wr16(c, obj + OBJ_TARGET, uint16_t(x));
    wr16(c, obj + OBJ_TARGET + 2, uint16_t(y));
}

// ---- script10_step_1982DE ------------------------------------------------------------------

// A velocity changes by `rate` toward `goal`, within the limit.
void chase_axis(native_ctx_t* c, uint32_t velocity, int16_t rate, int16_t at, int16_t goal) {
    if (rate == 0 || at == goal) return;
    int16_t v = s16at(c, velocity);
    v = int16_t(at < goal ? v + rate : v - rate);
    if (v < -VELOCITY_LIMIT) v = -VELOCITY_LIMIT;
    if (v > VELOCITY_LIMIT) v = VELOCITY_LIMIT;
    wr16(c, velocity, uint16_t(v));
}

// The anchor moves by whole quarter pixels: (velocity + 32) << 8 with the
// fraction's low 14 bits dropped.
uint32_t velocity_step(native_ctx_t* c, uint32_t velocity) {
    return uint32_t(int32_t(int16_t(rd16(c, velocity) + 32)) * 256) & ~0x3FFFu;
}

// scr_199A20: the velocities follow the target player (when there is one)
// by the operands' rates, the anchor moves by them and the heading shows
// where they point.
void scr_199A20(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
    if (int32_t(player) > 0) {
        chase_axis(c, obj + OBJ_VELOCITY_X, s16at(c, entry + E_O1), s16at(c, obj + OBJ_WORLD_X),
                   int16_t(rd16(c, player + OBJ_X) + PLAYER_AIM_DX));
        chase_axis(c, obj + OBJ_VELOCITY2, s16at(c, entry + E_O2), s16at(c, obj + OBJ_WORLD_Y),
                   int16_t(rd16(c, player + OBJ_Y) + PLAYER_AIM_DY));
    }
    const uint32_t dx = velocity_step(c, obj + OBJ_VELOCITY_X);
    const uint32_t dy = velocity_step(c, obj + OBJ_VELOCITY2);
    wr32(c, obj + OBJ_WORLD_X, rd32(c, obj + OBJ_WORLD_X) + dx);
    wr32(c, obj + OBJ_WORLD_Y, rd32(c, obj + OBJ_WORLD_Y) + dy);
    const uint32_t angle = Obj_Atan2(c, s16at(c, obj + OBJ_VELOCITY_X), s16at(c, obj + OBJ_VELOCITY2));
    wr8(c, obj + OBJ_ANGLE, uint8_t(angle));
    r->d[0] = (dx & 0xFFFF0000u) | (angle & 0xFFFF);
    r->d[1] = dy;
}

// At the top of its band while rising, or at the bottom while falling, the
// core turns round: the band bit drops and the entry runs 16 more frames.
void chase_in_band(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t entry) {
    scr_199A20(c, r, obj, entry);
    const int16_t y = s16at(c, obj + OBJ_WORLD_Y), vy = s16at(c, obj + OBJ_VELOCITY2);
    if ((y <= BAND_TOP && vy <= 0) || (y >= BAND_BOTTOM && vy >= 0)) {
        clear_bits16(c, SB_ATTACK_BITS, ATK_BAND);
        wr16(c, obj + OBJ_SCRIPT_TIMER, BAND_TURN_FRAMES);
    }
}

bool step_op(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t op, uint32_t entry, ScriptSounds* sounds) {
    switch (op) {
    case SCRIPT_OP_SET_VELOCITIES:
        wr16(c, obj + OBJ_VELOCITY_X, rd16(c, entry + E_O1));
        wr16(c, obj + OBJ_VELOCITY2, rd16(c, entry + E_O2));
        return true;
    case SCRIPT_OP_LOOP_RESET: wr16(c, obj + OBJ_LOOP_COUNT, 0); return true;
    case ARMS_CORE_OP_SPAWN_16711E: Obj_Spawn(c, obj, 0x16711E, ITEM_GROUP, 1, 0); return true;
    case ARMS_CORE_OP_SPAWN_167192: Obj_Spawn(c, obj, 0x167192, ITEM_GROUP, 1, 0); return true;
    case ARMS_CORE_OP_CHASE: scr_199A20(c, r, obj, entry); return true;
    case ARMS_CORE_OP_CHASE_IN_BAND: chase_in_band(c, r, obj, entry); return true;
    case ARMS_CORE_OP_AIM_DOWN_THE_MIDDLE:
        BossPhase_Clamp(c, obj + OBJ_WORLD_Y, 0, MIDDLE_Y_MAX);
        wr16(c, obj + OBJ_TARGET + 2, uint16_t(MIDDLE_Y));
        wr16(c, obj + OBJ_TARGET, rd16(c, obj + OBJ_WORLD_X));
        return true;
    case ARMS_CORE_OP_PICK_ARM_SCRIPT: wr16(c, ARM_SCRIPT_PICK, rd16(c, RAM_RNG_SEED) & 3); return true;
    case ARMS_CORE_OP_WAIT_FOR_ARMS:
        if (!arms_away(c)) wr16(c, obj + OBJ_SCRIPT_TIMER, 0);
        return true;
    case ARMS_CORE_OP_TARGET_LEFT:
        if (rd8(c, ARMS_TARGETS) & TARGETS_LEFT_LOW) set_target(c, obj, 160, 112);
        else set_target(c, obj, 90, 60);
        return true;
    case ARMS_CORE_OP_TARGET_RIGHT:
        if (rd8(c, ARMS_TARGETS) & TARGETS_RIGHT_LOW) set_target(c, obj, 180, 112);
        else set_target(c, obj, 220, 60);
        return true;
    case ARMS_CORE_OP_TARGET_X: set_target(c, obj, s16at(c, entry + E_O1), s16at(c, obj + OBJ_WORLD_Y)); return true;
    // This copy's wait leaves A1 on its entry.
    case SCRIPT_OP_WAIT:
        r->a[1] = entry;
        return true;
    // Not in this copy: the engine takes them (and declines on the mover).
    case SCRIPT_OP_SOUND:
    case SCRIPT_OP_MOVER: return false;
    default: return BossOps_Shared(c, r, obj, op, entry, sounds);
    }
}

constexpr ListStepCopy STEP{step_op, ListUnlisted::hand_over, ListReads::bus, 0};

// ---- phases ---------------------------------------------------------------------------------

// The attack bits stay as the last script left them.
constexpr SetStart SET_START{false, 0};
// Passing the mark moves on with the set's counter kept.
constexpr AttackSet FIRST_SET{8, FIRST_SET_LIST, SET_SCRIPTS, 2, 3, 3, false};
constexpr AttackSet SECOND_SET{8, SECOND_SET_LIST, SET_SCRIPTS, 3, 4, 3, false};
constexpr AttackSet LAST_SET{6, LAST_SET_LIST, SET_SCRIPTS, 4, 4, 0, false};

// run_phase_script of this file: the last set may raise bit 10 at each
// script's end.
int run_phase_script(native_ctx_t* c, native_regs_t* r, uint32_t obj, const AttackSet& set, ScriptSounds* sounds) {
    const PhaseStep s = BossPhase_SetFrame(c, r, obj, set, SET_START, STEP, sounds);
    if (s != PhaseStep::ended) return s == PhaseStep::declined ? -1 : 0;
    BossPhase_SetMovesOnAtMark(c, obj, set);
    if (!set.mark_steps && (rd8(c, ARMS_BYTE) & ARMS_BIT_10_GATE)) set_bits16(c, SB_ATTACK_BITS, ATK_BIT_10);
    return 0;
}

// The entry keeps the parts out of the collision lists for the rest of
// the fight.
int entry_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_SceneStarts(c, r, obj, ARMS_CORE_SCRIPT_ENTRY)) {
        set_bits16(c, SB_ATTACK_BITS, ATK_SCENE);
        Obj_Spawn(c, obj, ARMS_CORE_STATE_ENTRY_PART, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    }
    return BossPhase_SceneFrame(c, r, obj, STEP, sounds, 2) == PhaseStep::declined ? -1 : 0;
}

// The breakdown: the first chain shows and the parts leave the collision
// lists; at its end the defeat phase follows with the focus off the centre.
int breakdown_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, ScriptSounds* sounds) {
    if (BossPhase_SceneStarts(c, r, obj, ARMS_CORE_SCRIPT_BREAKDOWN))
        wr16(c, SB_ATTACK_BITS, uint16_t((rd16(c, SB_ATTACK_BITS) & 0xF800) | ATK_CHAIN_1 | ATK_SCENE));
    const PhaseStep s = BossPhase_SceneFrame(c, r, obj, STEP, sounds, 0);
    if (s == PhaseStep::ended) {
        wr16(c, obj + OBJ_REL_X, 24);
        wr16(c, obj + OBJ_REL_Y, 8);
    }
    return s == PhaseStep::declined ? -1 : 0;
}

int run_phase(native_ctx_t* c, native_regs_t* r, uint32_t obj, uint32_t handler, ScriptSounds* sounds) {
    switch (handler) {
    case PHASE_DEFEAT: return BossPhase_DefeatFreeing(c, r, obj, STEP, sounds);
    case PHASE_ENTRY: return entry_phase(c, r, obj, sounds);
    case PHASE_FIRST_SET: return run_phase_script(c, r, obj, FIRST_SET, sounds);
    case PHASE_SECOND_SET: return run_phase_script(c, r, obj, SECOND_SET, sounds);
    case PHASE_LAST_SET: return run_phase_script(c, r, obj, LAST_SET, sounds);
    case PHASE_BREAKDOWN: return breakdown_phase(c, r, obj, sounds);
    default: return -1;
    }
}

}  // namespace

int Fn_1980AE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (!BossPhase_GateOpen(c, obj, START, true)) return 0;
    BossPhase_Setup(c, obj, {rd32(c, PARAMS), s16at(c, PARAMS_PHASE), 80, 100, 32});
    r->a[1] = PARAMS_END;
    wr16(c, ARMS_BYTE, 0);
    set_bits16(c, SB_ATTACK_BITS, ATK_STARTED);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(-100));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(-100));
    // No burst before an arm has once left home.
    set_bits(c, ARMS_BYTE, ARMS_HOME_LATCH);
    wr16(c, ARM_SCRIPT_PICK, 3);

    for (const SpawnRow& s : PARTS) Obj_Spawn(c, obj, s.handler, EXPLOSION_GROUP_FIRST, GROUP_PAIR, s.param);
    wr32(c, ARM_A_OBJ, Obj_Spawn(c, obj, ARM_A.handler, EXPLOSION_GROUP_FIRST, GROUP_PAIR, ARM_A.param));
    wr32(c, ARM_B_OBJ, Obj_Spawn(c, obj, ARM_B.handler, EXPLOSION_GROUP_FIRST, GROUP_PAIR, ARM_B.param));
    for (const SpawnRow& s : EFFECTS) Obj_Spawn(c, obj, s.handler, EXPLOSION_GROUP_FIRST, GROUP_PAIR, s.param);
    for (const PaletteRow& p : PALETTES) Pal_QueueUpload(c, p.source, p.offset, 32);
    for (const SpawnRow& s : SCROLLERS) r->d[0] = Obj_Spawn(c, obj, s.handler, EXPLOSION_GROUP_FIRST, GROUP_PAIR, s.param);
    Obj_SetState(c, obj, ARMS_CORE_SELF);
    return 0;
}

int Fn_1982DE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    BossPhase_TimeOut(c, obj, BOSS_TIME_OUT);
    if (BossPhase_Over(c, r, obj, ARMS_CORE_STATE_END)) return 0;
    // Out of hit points: the breakdown, once.
    BossPhase_OutOfHitPoints(c, r, obj, PHASE_OF_BREAKDOWN);
    BossPhase_AnswerDefeatReport(c, obj);
    ScriptBoss_VortexReaction(c, obj, 64);

    const uint32_t handler = BossPhase_Handler(c, r, obj);
    // Nothing declines after the phase: its sounds go out at the end.
    ScriptSounds sounds;
    if (run_phase(c, r, obj, handler, &sounds) < 0) return -1;

    BossPhase_Clamp(c, obj + OBJ_WORLD_X, X_MIN, X_MAX);
    BossPhase_Clamp(c, obj + OBJ_WORLD_Y, Y_MIN, Y_MAX);
    ScriptBoss_FlashStep(c, obj);
    BossPhase_MarkRule(c, r, SB_HP_MARK_B);

    // Each time both arms are home again, one burst.
    if (arms_away(c)) {
        clear_bits(c, ARMS_BYTE, ARMS_HOME_LATCH);
    } else if (!(rd8(c, ARMS_BYTE) & ARMS_HOME_LATCH)) {
        set_bits(c, ARMS_BYTE, ARMS_HOME_LATCH);
        r->d[0] = Obj_Spawn(c, obj, ARMS_CORE_STATE_BURST, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    }
    return BossPhase_Stay(c, obj, ARMS_CORE_SELF, sounds);
}

int Fn_19832C(native_ctx_t* c, native_regs_t* r) {
    ScriptBoss_EndWait(c, r->a[0], ARMS_CORE_STATE_END);
    return 0;
}

// Eight pieces flung out around the core, each angle spread a little at
// random, and a crash.
int Fn_1984C0(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, rd16(c, parent + OBJ_WORLD_X));
    wr16(c, obj + OBJ_WORLD_Y, rd16(c, parent + OBJ_WORLD_Y));
    for (uint32_t k = 8; k-- > 0;) {
        const uint32_t p = rd32(c, BURST_PARAMS + 4 * k);
        const uint32_t param = (p & ~0xFFu) | ((p + uint32_t(Obj_RandRange(c, BURST_SPREAD))) & 0xFF);
        r->d[1] = param;
        r->d[0] = Obj_Spawn(c, obj, STATE_FLUNG_DEBRIS, ENEMY_GROUP_FIRST, GROUP_PAIR, param);
    }
    Sound_PlayHooked(c, SOUND_RELEASE);
    wr16(c, obj + OBJ_TIMER, 2);
    Obj_SetState(c, obj, STATE_LINGER);
    return 0;
}

TQ_WRAP_FN(1980AE)
TQ_WRAP_FN(1982DE)
TQ_WRAP_FN(19832C)
TQ_WRAP_FN(1984C0)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1980AE), TQ_ROW_FN(1982DE), TQ_ROW_FN(19832C), TQ_ROW_FN(1984C0)};

}  // namespace

const tq_native_group_t tq_rows_fn_1980AE = {"fn_1980AE", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
