// The mode part and the gun of the boss 0x123FCA.
#include <array>

#include "game/bosses/hand_coded_1/boss_123FCA.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/bosses/hand_coded_1/obj_124D64.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/objects/enemy_bullet.h"
#include "game/objects/obj_0CCCA2.h"
#include "game/objects/obj_0CD504.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Mode part: +6 counts its frames, byte +34 keeps the mode it saw.
constexpr uint32_t MODE_SEEN = 34;

// Gun: +12 its animation list, word +32 its aim (heading byte high).
constexpr uint32_t GUN = 0x124E30;
constexpr uint8_t GUN_COLL_FLAGS = 0x02 | 0x08;  // takes no damage, never a homing target
constexpr int16_t AIM_FROM_X = 78, AIM_FROM_Y = 80;
constexpr uint32_t AIM_TURN = 32;  // the aim word's heading byte is the angle a quarter turn on
constexpr uint16_t SHOT_GROUP = SHOT_GROUP_FIRST, SHOT_GROUPS = GROUP_PAIR;
// Offsets from the gun, x in the top byte and y in the next; the heading
// goes below them.
constexpr uint32_t SWEEP_ARGS[] = {0x57470000, 0x4E500000, 0x45570000};
constexpr uint32_t MISSILE_ARGS[] = {0x34200800, 0x49240C00, 0x5C291000};
constexpr uint32_t FLASH_ARGS[] = {0x59490000, 0x50510000, 0x47590000};
constexpr uint16_t SWEEP_TURN = 1600;  // 6.25 byte-angle units a volley
constexpr uint16_t RANK_TOP = 384;
constexpr uint32_t MISSILE_PERIOD = 9;  // (384 - rank) x 9 / 64 frames
// cmd0 bits.
constexpr uint8_t CMD0_SWEEP = 0x01, CMD0_MISSILES = 0x04, CMD0_CHARGE = 0x80;

// Whether this game frame fires a volley of period n (1 when n is 0).
bool firing_frame(native_ctx_t* c, uint32_t n) {
    const uint16_t period = uint16_t(n) == 0 ? 1 : uint16_t(n);
    return rd16(c, RAM_GAME_FRAME) % period == 0;
}

uint32_t rank_headroom(native_ctx_t* c) { return uint16_t(RANK_TOP - rd16(c, RAM_RANK_WORD)); }

void volley(native_ctx_t* c, uint32_t obj, uint32_t handler, const uint32_t (&args)[3], uint32_t low) {
    for (uint32_t a : args) Obj_Spawn(c, obj, handler, SHOT_GROUP, SHOT_GROUPS, a | low);
}

}  // namespace

// ---- mode part ------------------------------------------------------------------------------------

int Obj_124D64_Tick(native_ctx_t* c, uint32_t obj) {
    wr8(c, HB.mode, 0);
    wr8(c, obj + MODE_SEEN, 0);
    wr16(c, obj + OBJ_TIMER, 0);
    Obj_SetState(c, obj, B123FCA_MODE_PART);
    return 0;
}

// The game's own code runs a handler for each mode bit from its table at
// 0x124DB4; only mode 0 runs here.
int Obj_124D78_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, uint16_t(rd16(c, obj + OBJ_TIMER) + 1));
    const uint8_t mode = rd8(c, HB.mode);
    if (mode != 0) return -1;
    wr8(c, obj + MODE_SEEN, mode);
    Obj_SetState(c, obj, B123FCA_MODE_PART);
    return 0;
}

// ---- gun ------------------------------------------------------------------------------------------

int Obj_124E00_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_11B2F6(c, obj);
    const uint32_t rec = rd32(c, obj + OBJ_PARAM);
    wr32(c, obj + OBJ_PARAM, Obj_InitPosBox(c, obj, rec));
    wr32(c, obj + OBJ_ATTACK, 0x10000);
    wr8(c, obj + OBJ_COLL_FLAGS, rd8(c, obj + OBJ_COLL_FLAGS) | GUN_COLL_FLAGS);
    Obj_SetState(c, obj, GUN);
    return 0;
}

// Aims at the target player, or sweeps its three-shot volleys round while
// cmd0 bit 0 is set; fires missiles on bit 2 unless the boss is damaged, and
// one charge volley for each time bit 7 is set.
int Obj_124E30_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_Animate(c, obj, rd32(c, obj + OBJ_PARAM)) < 0) return -1;
    Obj_11B06E(c, obj);
    wr8(c, obj + OBJ_COLOUR, rd8(c, rd32(c, obj + OBJ_PARENT) + OBJ_COLOUR));
    if (Obj_11B09A(c, obj) < 0) return -1;

    const uint8_t cmd0 = rd8(c, HB.cmd0);
    if (!(cmd0 & CMD0_SWEEP)) {
        uint32_t player = 0;
        const uint32_t a = Aim_0CC33A(c, obj, AIM_FROM_X, AIM_FROM_Y, &player);
        if (player != 0xFFFFFFFF) wr16(c, obj + OBJ_ANGLE, uint16_t((a + AIM_TURN) << 8));
    } else if (firing_frame(c, rank_headroom(c) >> 6)) {
        volley(c, obj, PROJ_STATE_CHARGE, SWEEP_ARGS, rd16(c, obj + OBJ_ANGLE));
        wr16(c, obj + OBJ_ANGLE, uint16_t(rd16(c, obj + OBJ_ANGLE) - SWEEP_TURN));
        Sound_PlayCmd(c, SOUND_BEAM);
    }
    if (rd8(c, HB.damaged) == 0 && (cmd0 & CMD0_MISSILES) && firing_frame(c, (rank_headroom(c) * MISSILE_PERIOD) >> 6))
        volley(c, obj, HOMING_STATE_MISSILE, MISSILE_ARGS, 0);
    if (rd8(c, HB.cmd0) & CMD0_CHARGE) {
        wr8(c, HB.cmd0, rd8(c, HB.cmd0) & uint8_t(~CMD0_CHARGE));
        volley(c, obj, BEAM_STATE_START, FLASH_ARGS, 0);
    }
    Obj_SetState(c, obj, GUN);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(124D64, Obj_124D64_Tick)
TQ_WRAP_OBJ(124D78, Obj_124D78_Tick)
TQ_WRAP_OBJ(124E00, Obj_124E00_Tick)
TQ_WRAP_OBJ(124E30, Obj_124E30_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(124D64),
    TQ_ROW_OBJ(124D78),
    TQ_ROW_OBJ(124E00),
    TQ_ROW_OBJ(124E30),
};

}  // namespace

const tq_native_group_t tq_rows_obj_124D64 = {"obj_124D64", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
