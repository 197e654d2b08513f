// The head of the boss 0x125DC2, its defeat, and the entry of its main
// object: below the screen, a wait, and the rise into the pattern chain.
#include <array>

#include "game/bosses/hand_coded_1/boss_125DC2.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/obj_125DC2.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/obj_118CF6.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/obj_13E9E8.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Head.
constexpr uint32_t MAIN_START = 0x126132, WATCH = 0x12601C, DEFEAT_START = 0x12604C, DEFEAT = 0x126086;
constexpr uint32_t BOSS_HP = 0xBB80000;  // 3000.0
constexpr uint32_t PALETTE_BLOCKS = 8, PALETTE_BLOCK_BYTES = 64;
constexpr uint16_t PALETTE_AT = 0x6C04, PALETTE_STEP = 0x80, PALETTE_COLOURS = 16;
constexpr int16_t ZONE_TIME_LIMIT = 14400;
constexpr uint16_t DEFEAT_FRAMES = 200;

constexpr hand_boss_spawn_t SPAWN_TABLE[HAND_BOSS_SPAWN_ROWS] = {
    {FADE_STATE_START_A, 3, 2, 0x127EAA},  // presentation
    {0x12706C, 4, 1, 0},         // gun part
    {0x11B14C, 4, 1, 0x127FB0},  // destructible part
    {0x126D92, 4, 1, 0},         // hull relay and pod launcher
    {0x11B14C, 4, 1, 0x127EB8},  // destructible parts
    {0x11B14C, 4, 1, 0x127FC4},
    {0x11B14C, 4, 1, 0x127F48},
    {0x11B14C, 4, 1, 0x127ECC},
    {0x126FA4, 4, 1, 0},         // spark relay
    {0x126E84, 4, 1, 0x127FD8},  // claw relay
    {0x11B14C, 4, 1, 0x127F5C},  // destructible parts
    {0x11B14C, 4, 1, 0x127EF4},
    {0x11B14C, 4, 1, 0x127EE0},
    {0x12737E, 4, 1, 0x128008},  // jointed part
    {0x127560, 4, 1, 0x1280F8},  // triggered attack part
    {0x11C1DE, 4, 1, 0},         // hit-spark drawer
    {0x11C39A, 4, 1, 0},         // hit-point palette fader
};

// Main object.
constexpr uint32_t WAIT = 0x126158, RISE = 0x1261AA, CHAIN_FIRST = 0x1261FE;
constexpr uint32_t START_X = 0x8C0000, START_Y = 0x12C0000;  // (140, 300): below the 232 lines
constexpr uint16_t WAIT_FRAMES = 180;
constexpr int RISING_DEBRIS_COUNT = 20;
constexpr uint16_t RISE_HEADING = 0xD000;  // up and to the right
constexpr int16_t RISE_SPEED = 10240;      // 40.0 in 8.8, less 0.75 a frame
constexpr int16_t RISE_BRAKE = 192;
constexpr int16_t FIRST_X = 304, FIRST_Y = 96, FIRST_SPEED = 5;
constexpr uint16_t FIRST_FRAMES = 40;

}  // namespace

// ---- head -----------------------------------------------------------------------------------------

int Obj_125DC2_Tick(native_ctx_t* c, uint32_t obj) {
    // Kept even when the groups are full: 0xFFFFFFFF is what the game stores then.
    wr32(c, HB.main_obj, Obj_Spawn(c, obj, MAIN_START, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0));
    wr32(c, HB.target_player, rd32(c, RAM_TARGET_PLAYER));
    wr8(c, obj + BOSS_HEAD_PARTS_END, 0);
    wr8(c, HB.mode, 0);
    wr8(c, HB.damaged, 0);
    wr32(c, HB.cmd0, 0);
    wr8(c, HB.no_hit, 0xFF);
    wr32(c, HB.hp, BOSS_HP);
    const uint32_t palette = rd32(c, B125DC2_ROM_PALETTE_PTR);
    for (uint32_t k = 0; k < PALETTE_BLOCKS; k++)
        Pal_QueueUpload(c, palette + PALETTE_BLOCK_BYTES * k, uint16_t(PALETTE_AT + PALETTE_STEP * k), PALETTE_COLOURS);
    wr32(c, RAM_CHAIN_FLAGS, 0);
    HandBoss_SpawnRows(c, obj, SPAWN_TABLE);
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    Obj_SetState(c, obj, WATCH);
    return 0;
}

// A boss that overstays the zone ends at once, hit points or not.
int Obj_12601C_Tick(native_ctx_t* c, uint32_t obj) {
    if (s16at(c, RAM_ZONE_TIMER) <= ZONE_TIME_LIMIT) {
        Obj_11C35E(c, obj);
        if (int32_t(rd32(c, HB.hp)) > 0) return 0;
    }
    wr8(c, RAM_SYS_FLAGS, rd8(c, RAM_SYS_FLAGS) | GAME_FLAG_BOSS_DEFEATED);
    wr8(c, HB.no_hit, 0xFF);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    Obj_SetState(c, obj, DEFEAT_START);
    return 0;
}

int Obj_12604C_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, rd32(c, HB.main_obj), BOSS_MAIN_STATE_DRIFT);
    Obj_Spawn(c, obj, OBJ_STATE_RAY_EMITTER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 32);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr16(c, obj + OBJ_TIMER, DEFEAT_FRAMES);
    Obj_SetState(c, obj, DEFEAT);
    return 0;
}

// Every fourth frame a fragment, every eighth also an effect object, at one
// random offset from the anchor; at the end the parts go and the scene ends.
int Obj_126086_Tick(native_ctx_t* c, uint32_t obj) {
    // Two long writes, as the game makes them: the second leaves the anchor's
    // y fraction in the word after the focus.
    wr32(c, RAM_FOCUS, rd32(c, HB.anchor_x));
    wr32(c, RAM_FOCUS + 2, rd32(c, HB.anchor_y));
    wr16(c, obj + OBJ_X, rd16(c, HB.anchor_x));
    wr16(c, obj + OBJ_Y, rd16(c, HB.anchor_y));
    const uint16_t t = rd16(c, obj + OBJ_TIMER);
    if ((t & 3) == 0) {
        const uint16_t r1 = HandBoss_Rand(c), r2 = HandBoss_Rand(c);
        const uint32_t at = uint32_t(uint8_t(r1 + 0x75)) << 24 | uint32_t(uint8_t((r2 & 0x3F) - 32)) << 16;
        Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, at | 3);
        if ((t & 7) == 0) Obj_Spawn(c, obj, OBJ_STATE_PUFFS, ENEMY_GROUP_FIRST, GROUP_PAIR, at | 0x0600);
    }
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    wr8(c, obj + BOSS_HEAD_PARTS_END, 0xFF);
    return Obj_11AE2C(c, obj);
}

// ---- main object's entry --------------------------------------------------------------------------

int Obj_126132_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, HB.anchor_x, START_X);
    wr32(c, HB.anchor_y, START_Y);
    Obj_11B39A(c, obj);
    wr16(c, obj + OBJ_TIMER, WAIT_FRAMES);
    Obj_SetState(c, obj, WAIT);
    return 0;
}

int Obj_126158_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    for (int i = 0; i < RISING_DEBRIS_COUNT; i++)
        Obj_Spawn(c, obj, B125DC2_RISING_DEBRIS, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    Sound_PlayHooked(c, SOUND_BURST);
    wr16(c, obj + OBJ_ANGLE, RISE_HEADING);
    wr16(c, obj + BOSS_STEER_SPEED, uint16_t(RISE_SPEED));
    Obj_SetState(c, obj, RISE);
    return 0;
}

// The rise brakes from 40 to 0 in 54 frames; only then can the boss be hit.
int Obj_1261AA_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_SPEED, rd8(c, obj + BOSS_STEER_SPEED));
    ObjHelper_11B262(c, obj);
    const int16_t speed = int16_t(rd16(c, obj + BOSS_STEER_SPEED) - RISE_BRAKE);
    wr16(c, obj + BOSS_STEER_SPEED, uint16_t(speed));
    if (speed > 0) return 0;
    wr8(c, HB.no_hit, 0);
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    wr16(c, obj + BOSS_STEER_SPEED, 0);
    wr16(c, obj + BOSS_STEER_TARGET_X, uint16_t(FIRST_X));
    wr16(c, obj + BOSS_STEER_TARGET_Y, uint16_t(FIRST_Y));
    wr16(c, obj + OBJ_TIMER, FIRST_FRAMES);
    wr8(c, obj + BOSS_STEER_TARGET_SPEED, uint8_t(FIRST_SPEED));
    Obj_SetState(c, obj, CHAIN_FIRST);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(125DC2, Obj_125DC2_Tick)
TQ_WRAP_OBJ(12601C, Obj_12601C_Tick)
TQ_WRAP_OBJ(12604C, Obj_12604C_Tick)
TQ_WRAP_OBJ(126086, Obj_126086_Tick)
TQ_WRAP_OBJ(126132, Obj_126132_Tick)
TQ_WRAP_OBJ(126158, Obj_126158_Tick)
TQ_WRAP_OBJ(1261AA, Obj_1261AA_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(125DC2), TQ_ROW_OBJ(12601C), TQ_ROW_OBJ(12604C), TQ_ROW_OBJ(126086),
    TQ_ROW_OBJ(126132), TQ_ROW_OBJ(126158), TQ_ROW_OBJ(1261AA),
};

}  // namespace

const tq_native_group_t tq_rows_obj_125DC2 = {"obj_125DC2", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
