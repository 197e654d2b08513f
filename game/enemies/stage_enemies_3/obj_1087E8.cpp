// The formation that enters ahead of the player: the leader, the craft's
// start and its tick. A craft is worth 200; the one whose end leaves the
// formation empty with none escaped pays the group's 2000.
#include "game/enemies/stage_enemies_3/obj_1087E8.h"

#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/ground_guns.h"
#include "game/enemies/stage_enemies_2/wave_formations.h"
#include "game/enemies/stage_enemies_3/formation_craft.h"
#include "game/objects/obj_0DC076.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// The leader's window begins with its near distance; the record it belongs
// to starts 8 bytes before.
constexpr uint32_t LEADER_WINDOW = 0x1088C0 - MOVER_AIM_MIN;

constexpr uint8_t PERIOD = 20;
constexpr uint32_t POINTS = 200, BONUS = 2000;
constexpr uint32_t ENTRY_X = 0x012C0000;  // 300.0
constexpr int16_t ENTRY_LEAD = 93, ENTRY_EYE_LINE = 8;
constexpr int16_t MUZZLE_DX = 16, MUZZLE_DY = 7;
constexpr int16_t LEVEL_OFFSET = 8;
constexpr uint16_t LEVEL_RANGE = 25;
constexpr uint8_t FIRST_SHOT_DELAY = 20;
// Shots and the explosion leave from the same point of the craft.
constexpr Craft_Kind KIND = {
    AHEAD_CRAFT_RECORD, EXPL_STATE_DESTROYED_SPREAD, MUZZLE_DX, MUZZLE_DY, POINTS, BONUS};

// Leader fields.
constexpr uint32_t LEADER_SCRIPT = 12;   // u32, handed to each craft
constexpr uint32_t LEADER_VARIANT = 32;  // u8
// Craft fields.
constexpr uint32_t SUB = OBJ_TIMER;  // byte +6
constexpr uint32_t CRAFT_SCRIPT_IN = 16;     // u32 until the start takes it over
constexpr uint32_t CRAFT_VARIANT = 34;       // u8
constexpr uint32_t CRAFT_VARIANT_IN = 54;    // u8 on the way from the leader
enum : uint8_t { APPROACHING = 0, ATTACKING = 1 };

uint16_t magnitude(int16_t v) { return uint16_t(v < 0 ? -v : v); }

// The entry point: x 300, or ahead of the player the leader's aim picked and
// re-armed its countdown for, further ahead the further that player is from
// the leader's height. The countdown is borrowed for the test.
void aim_entry(native_ctx_t* c, uint32_t leader) {
    wr32(c, leader + OBJ_POS_X, ENTRY_X);
    const uint8_t kept = rd8(c, leader + FORM_SPAWN_INTERVAL);
    wr8(c, leader + FORM_SPAWN_INTERVAL, 0);
    uint32_t winner = 0;
    Obj_AimAtPlayers(c, leader, LEADER_WINDOW, ROM_FIRE_CHANCE, &winner);
    if (rd8(c, leader + FORM_SPAWN_INTERVAL) != 0) {
        const int16_t off = s16(rd16(c, leader + OBJ_POS_Y) - rd16(c, winner + OBJ_Y) - ENTRY_EYE_LINE);
        wr16(c, leader + OBJ_POS_X, uint16_t(rd16(c, winner + OBJ_X) + magnitude(off) + ENTRY_LEAD));
    }
    wr8(c, leader + FORM_SPAWN_INTERVAL, kept);
}

void place_craft(native_ctx_t* c, uint32_t leader, uint32_t craft) {
    wr32(c, craft + OBJ_X, rd32(c, leader + OBJ_POS_X));
    wr32(c, craft + OBJ_Y, rd32(c, leader + OBJ_POS_Y));
    wr32(c, craft + CRAFT_SCRIPT_IN, rd32(c, leader + LEADER_SCRIPT));
    wr8(c, craft + CRAFT_VARIANT_IN, rd8(c, leader + LEADER_VARIANT));
}

// Level with a player (by height alone): the attack animation, the script's
// next step and the first shot 20 frames on.
void engage(native_ctx_t* c, uint32_t obj) {
    for (const uint32_t player : {PLAYER1_REC, PLAYER2_REC}) {
        if (s16at(c, player + PLAYER_LIVES) < 0) continue;
        const int16_t dy = s16(rd16(c, obj + OBJ_Y) - rd16(c, player + OBJ_Y) - LEVEL_OFFSET);
        if (magnitude(dy) > LEVEL_RANGE) continue;
        Obj_StartBehaviour(c, obj,
                           rd8(c, obj + CRAFT_VARIANT) != 0 ? AHEAD_ATTACK_VARIANT_LIST : AHEAD_ATTACK_LIST);
        wr8(c, obj + OBJ_FLAGS, rd8(c, obj + OBJ_FLAGS) | OBJ_FL_STEP_DONE);
        wr8(c, obj + ENEMY_COOLDOWN, FIRST_SHOT_DELAY);
        wr8(c, obj + SUB, ATTACKING);
        return;
    }
}

}  // namespace

int Obj_1087E8_Tick(native_ctx_t* c, uint32_t obj) {
    if (Enemy_ClearAll(c) || rd8(c, obj + FORM_MEMBER_COUNT) == 0) {
        Obj_StartDying(c, obj);
        return 0;
    }
    if (rd8(c, obj + FORM_SPAWN_COUNT) == 0) return 0;
    if (!Timer8_ReachedZero(c, obj + FORM_SPAWN_INTERVAL)) return 0;
    const uint8_t left = uint8_t(rd8(c, obj + FORM_SPAWN_COUNT) - 1);
    wr8(c, obj + FORM_SPAWN_COUNT, left);
    wr8(c, obj + FORM_SPAWN_INTERVAL, PERIOD);
    aim_entry(c, obj);
    const uint32_t craft = Obj_Spawn(c, obj, AHEAD_STATE_CRAFT_START, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    if (craft == OBJ_NONE) {
        wr8(c, obj + FORM_MEMBER_COUNT, uint8_t(rd8(c, obj + FORM_MEMBER_COUNT) - 1));
        return 0;
    }
    place_craft(c, obj, craft);
    wr8(c, craft + OBJ_ITEM, left == 0 ? rd8(c, obj + OBJ_ITEM) : 0);
    return 0;
}

int Obj_1088F0_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t script = rd32(c, obj + CRAFT_SCRIPT_IN);
    const uint8_t variant = rd8(c, obj + CRAFT_VARIANT_IN);
    Wave_Start(c, obj, AHEAD_CRAFT_RECORD, script,
               variant != 0 ? AHEAD_APPROACH_VARIANT_LIST : AHEAD_APPROACH_LIST, AHEAD_STATE_CRAFT);
    wr8(c, obj + CRAFT_VARIANT, variant);
    return 0;
}

int Obj_108936_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_InVortex(c, obj)) return Craft_Caught(c, obj, KIND);
    if (const int flown = Craft_Flies(c, obj, KIND); flown != ENEMY_FLIES_ON) return flown;
    switch (rd8(c, obj + SUB)) {
    case ATTACKING: Craft_FireAimed(c, obj, KIND, MUZZLE_DX, MUZZLE_DY); break;
    case APPROACHING: engage(c, obj); break;
    default: return -1;
    }
    Obj_StepScript(c, obj);
    Coll_AddEnemyHazard(c, obj);
    Obj_BlinkColour(c, obj);
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(1087E8, Obj_1087E8_Tick)
TQ_WRAP_OBJ(1088F0, Obj_1088F0_Tick)
TQ_WRAP_OBJ(108936, Obj_108936_Tick)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_OBJ(1087E8), TQ_ROW_OBJ(1088F0), TQ_ROW_OBJ(108936)};

}  // namespace

const tq_native_group_t tq_rows_obj_1087E8 = {"obj_1087E8", TQ_SUB_STAGE_ENEMIES_3, ROWS, std::size(ROWS), nullptr, 0};
