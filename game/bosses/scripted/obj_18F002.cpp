// The hanging-chain boss's controller, on the boss's main object. The chain
// hangs from it: each frame it copies the hit points into the block, sends a
// spent phase to phase 3 with a bonus, walks the list script that moves it
// (and with it the pinned link), flashes, lowers the boss's second hit-point
// mark, and spins the chain up or brakes it to rest on the angle the attack
// bits ask for.
#include <array>

#include "game/bosses/scripted/chain_boss.h"
#include "game/bosses/scripted/obj_18F002.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_18F002_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18F012_Tick(native_ctx_t* ctx, uint32_t obj);  // with the other initialisers
int Obj_18F1C2_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18F216_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint16_t SET_UP_WAIT = 10;

// The one phase handler the controller runs, and its list script.
constexpr uint32_t PHASE_SCRIPTED = 0x18F4E8;
constexpr int16_t PHASE_AFTER_SCRIPT = 2, PHASE_SPENT = 3;

constexpr int16_t TIME_OUT = 14399;
constexpr uint32_t PHASE_KILL_POINTS = 100000;
constexpr uint8_t EXT_BEND_RESET = 0x80;

// attack_bits of the spin.
constexpr uint8_t ATK_SPIN = 0x80, ATK_SPIN_UP = 0x40, ATK_REST_REVERSED = 0x20, ATK_VOLLEYS = 0x04;
constexpr int16_t SPIN_STEP = 16, SPIN_MAX = 2048, SPIN_BRAKE_TO = 256;

uint8_t flags(native_ctx_t* c) { return rd8(c, SB_FLAGS); }

// The speed climbs or falls while the attack bits spin the chain; left alone
// it brakes to a slow turn and stops when the chain hangs at its rest angle.
void spin(native_ctx_t* c) {
    const uint8_t attack = rd8(c, SB_ATTACK_BITS);
    int16_t speed = s16at(c, CB_SPIN_SPEED);
    const uint16_t angle = rd16(c, CB_SPIN_ANGLE);
    if (attack & ATK_SPIN) {
        speed = int16_t(speed + ((attack & ATK_SPIN_UP) ? SPIN_STEP : -SPIN_STEP));
        if (speed > SPIN_MAX) speed = SPIN_MAX;
        if (speed < -SPIN_MAX) speed = -SPIN_MAX;
    } else if (speed > SPIN_BRAKE_TO) {
        speed = int16_t(speed - SPIN_STEP);
    } else if (speed < -SPIN_BRAKE_TO) {
        speed = int16_t(speed + SPIN_STEP);
    } else if ((angle >> 8) == ((attack & ATK_REST_REVERSED) ? 0x80 : 0x00)) {
        speed = 0;
    }
    wr16(c, CB_SPIN_SPEED, uint16_t(speed));
    wr16(c, CB_SPIN_ANGLE, uint16_t(angle + speed));
}

// This boss lowers the second mark.
void mark_step(native_ctx_t* c) {
    clear_bits(c, SB_FLAGS, SB_FLAG_MARK_LOWERED);
    const uint32_t mark = rd32(c, SB_HP_MARK_B);
    if (int32_t(rd32(c, SB_HP)) >= int32_t(mark)) return;
    set_bits(c, SB_FLAGS, SB_FLAG_MARK_LOWERED);
    wr32(c, SB_HP_MARK_B, mark - rd32(c, SB_HP_STEP));
}

}  // namespace

int Obj_18F002_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_TIMER, SET_UP_WAIT);
    Obj_SetState(c, obj, CB_CTL_STATE_SET_UP);
    return 0;
}

int Obj_18F1C2_Tick(native_ctx_t* c, uint32_t obj) {
    wr8(c, SB_FLAGS_EXT, rd8(c, SB_FLAGS_EXT) & ~EXT_BEND_RESET);
    if (s16at(c, RAM_ZONE_TIMER) > TIME_OUT) wr32(c, obj + OBJ_HP, 0);
    wr32(c, SB_HP, rd32(c, obj + OBJ_HP));
    int16_t phase = s16at(c, SB_PHASE);
    if (phase == SB_PHASE_END) {
        ScriptBoss_End(c, obj, CB_CTL_STATE_END);
        return 0;
    }
    if (phase > 0 && phase != PHASE_SPENT && int32_t(rd32(c, SB_HP)) <= 0) {
        phase = PHASE_SPENT;
        wr16(c, SB_PHASE, uint16_t(phase));
        clear_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
        ScriptBoss_PayKiller(c, obj, PHASE_KILL_POINTS);
        wr8(c, SB_ATTACK_BITS, rd8(c, SB_ATTACK_BITS) & ~ATK_VOLLEYS);
    }
    wr16(c, SB_PREV_ANCHOR_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, SB_SAVED_ANCHOR_Y, rd16(c, obj + OBJ_WORLD_Y));
    clear_bits(c, SB_FLAGS, SB_FLAG_MARK_LOWERED);
    if (Bomb_VortexOpen(c) && !(rd8(c, obj + SBO_BODY_FLAGS) & SBO_VORTEX_REACTION)) {
        wr8(c, obj + SBO_BODY_FLAGS, rd8(c, obj + SBO_BODY_FLAGS) | SBO_VORTEX_REACTION);
        Obj_Spawn(c, obj, CB_CTL_STATE_VORTEX_CARRIER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 256);
    }

    const int32_t index = int32_t(phase) * 4;
    if (rd32(c, rd32(c, obj + SBO_PHASE_TABLE) + uint32_t(index)) != PHASE_SCRIPTED) return -1;
    if (!(flags(c) & SB_FLAG_PHASE_STARTED)) {
        set_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
        ScriptBoss_BeginScript(c, obj, CB_CTL_PHASE_SCRIPT);
        set_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
    }
    // Its sounds wait until nothing of the frame can decline.
    ScriptSounds sounds;
    if (script_walk_quiet(c, obj, 10, &sounds) < 0) return -1;
    if (rd32(c, obj + OBJ_SCRIPT) == SCRIPT_ENDED) {
        wr16(c, SB_PHASE, uint16_t(PHASE_AFTER_SCRIPT));
        clear_bits(c, SB_FLAGS, SB_FLAG_PHASE_STARTED);
        clear_bits(c, SB_CTL_BITS, SB_CTL_SCRIPTED);
    }
    script_play_sounds(c, sounds);

    ScriptBoss_FlashStep(c, obj);
    mark_step(c);
    spin(c);
    return 0;
}

int Obj_18F216_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_WaitOver(c, obj)) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(18F002, Obj_18F002_Tick)
TQ_WRAP_OBJ(18F012, Obj_18F012_Tick)
TQ_WRAP_OBJ(18F1C2, Obj_18F1C2_Tick)
TQ_WRAP_OBJ(18F216, Obj_18F216_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(18F002), TQ_ROW_OBJ(18F012), TQ_ROW_OBJ(18F1C2), TQ_ROW_OBJ(18F216)};

}  // namespace

const tq_native_group_t tq_rows_obj_18F002 = {"obj_18F002", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
