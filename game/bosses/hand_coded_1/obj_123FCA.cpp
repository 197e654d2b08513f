// The head of the boss 0x123FCA, its defeat, and the controller chain of its
// main object with the break-off drift.
#include <array>

#include "game/bosses/hand_coded_1/boss_123FCA.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sounds.h"
#include "game/flow/obj_11800C.h"
#include "game/flow/obj_118CF6.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/obj_13E9E8.h"
#include "game/objects/objects_ram.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Head.
constexpr uint32_t HEAD_MAIN = 0x1242EC, DEFEAT_START = 0x12431E, DEFEAT = 0x124358;
constexpr uint32_t PALETTE_A = 0x125A0C, PALETTE_B = 0x125A8C;
constexpr uint16_t PALETTE_A_AT = 0x5280, PALETTE_B_AT = 0x5200, PALETTE_COLOURS = 32;
constexpr uint32_t BOSS_HP = 0xFA0000;  // 250.0
constexpr int16_t DAMAGED_HP = 60;      // the boss smokes from here down
constexpr int16_t ZONE_TIME_LIMIT = 14400;
// The scorch marks of a damaged boss lie in this box around the anchor.
constexpr int16_t MARK_BOX[] = {-90, 8, -36, 32};  // left, right, top, bottom
constexpr uint32_t HIT_MARK_EMPTY = 0x80008000;
constexpr uint32_t SCENE_LINE_COUNT = 232;
constexpr uint16_t SCENE_LINE_WORD = 0x0DDD;
constexpr uint16_t DEFEAT_FRAMES = 200;
constexpr int16_t FOCUS_LEFT = 34, FOCUS_UP = 6;

constexpr uint32_t CONTROLLER = 0x124404;
constexpr hand_boss_spawn_t SPAWN_TABLE[HAND_BOSS_SPAWN_ROWS] = {
    {FADE_STATE_START_A, 3, 2, 0x1257DC},  // palette-fade scripts
    {FADE_STATE_START_B, 3, 2, 0x1257EA},
    {0x124D64, 3, 2, 0},         // mode part
    {0x124E00, 3, 2, 0x1258C8},  // gun
    {0x125016, 3, 2, 0x1258D8},  // cannon
    {0x125D22, 3, 2, 0},         // zoom part
    {0x11B14C, 5, 2, 0x12589A},  // destructible parts
    {0x11B14C, 5, 2, 0x125832},
    {0x11B14C, 5, 2, 0x125860},
    {0x1250BC, 5, 2, 0x1258E8},  // core, the relay to the boss's hit points
    {0x1253B0, 5, 2, 0x125918},  // fan
    {0x12552E, 5, 2, 0x125984},  // spreader
    {0x11B14C, 5, 2, 0x1257F8},  // destructible part
    {0x11AFA6, 5, 2, 0x1259FC},  // playfield body
    {0x11AEBE, 5, 2, 0},         // vortex drag
    {0x11C1DE, 5, 2, 0},         // hit-spark drawer
    {0x11C39A, 5, 2, 0},         // hit-point palette fader
};

// Controller: +6 pass counter or timer, +62 leg timer, byte +58 which way
// the ease leg drifts (0 down), +12 where the break-off goes on.
constexpr uint32_t WAIT_ENTRY = 0x12442A, ENTER = 0x124438, WAIT_FIRST = 0x124466;
constexpr uint32_t FLY_LEFT = 0x1244A2, EASE = 0x1244DA, WAIT_DASH = 0x124524, DASH = 0x124532, RETURN = 0x124550;
constexpr uint32_t BREAK_OFF = 0x124B68, BREAK_OFF_THEN = 0x12457E, AFTER_BREAK_OFF = 0x124886;
constexpr uint32_t LEG_TIMER = 62, EASE_UP = 58, BREAK_OFF_NEXT = 12;
constexpr uint32_t START_Y = 0xFFC40000;  // -60.0
constexpr uint16_t ENTRY_FRAMES = 120, FIRST_WAIT = 80, PASSES = 3, FLY_LEFT_FRAMES = 30, EASE_FRAMES = 36;
constexpr uint16_t AFTER_CYCLE = 30;  // +6 as the cycle ends; the dash does not read it
constexpr int16_t RIGHT_X = 290, LEFT_X = 40;
constexpr uint32_t ENTER_DX = 0x10000, ENTER_DY = 0x6000;  // 1.0 and 0.375 a frame
constexpr uint32_t FLY_LEFT_DX = 0x30000, DASH_DX = 0x60000, RETURN_DX = 0x20000;
constexpr int32_t EASE_TO_X = 0x12C0000;  // 300.0
constexpr uint32_t EASE_DY = 0x16000;     // 1.375
constexpr int16_t BREAK_OFF_HP = 200;
constexpr uint16_t BREAK_OFF_FRAMES = 80, AFTER_BREAK_OFF_FRAMES = 90;
constexpr int16_t DRIFT_UNTIL_X = 430;
// cmd0 bits.
constexpr uint8_t CMD0_MISSILES = 0x04, CMD0_SEEDS = 0x20, CMD0_SPREAD = 0x40, CMD0_CHARGE = 0x80;
constexpr uint16_t EASE_LEG_BITS = 0x6002;  // cmd0 bits 5 and 6, cmd1 bit 1, as one word
constexpr uint8_t CMD1_BROKE_OFF = 0x01;

int16_t hp_word(native_ctx_t* c) { return s16at(c, HB.hp); }

// A fragment thrown from the anchor at an offset of dx, dy.
uint32_t debris_arg(int dx, int dy, uint16_t low) {
    return uint32_t(uint8_t(dx)) << 24 | uint32_t(uint8_t(dy)) << 16 | low;
}

// A new pass of the fly-left and ease legs opens with a charge volley.
void start_pass(native_ctx_t* c, uint32_t obj) {
    set_bits(c, HB.cmd0, CMD0_CHARGE);
    wr16(c, obj + LEG_TIMER, FLY_LEFT_FRAMES);
    Obj_SetState(c, obj, FLY_LEFT);
}

}  // namespace

// ---- head -----------------------------------------------------------------------------------------

int Obj_123FCA_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, HB.palette_a, PALETTE_A);
    wr32(c, HB.palette_b, PALETTE_B);
    wr32(c, HB.main_obj, Obj_Spawn(c, obj, CONTROLLER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0));
    wr32(c, HB.cmd0, 0);
    wr8(c, HB.no_hit, 0xFF);
    wr32(c, HB.hp, BOSS_HP);
    Pal_QueueUpload(c, rd32(c, HB.palette_a), PALETTE_A_AT, PALETTE_COLOURS);
    Pal_QueueUpload(c, rd32(c, HB.palette_b), PALETTE_B_AT, PALETTE_COLOURS);
    wr8(c, HB.damaged, 0);
    for (uint32_t i = 0; i < std::size(MARK_BOX); i++) wr16(c, RAM_FOLLOWER_BOX + 2 * i, uint16_t(MARK_BOX[i]));
    wr16(c, RAM_HIT_MARK_COUNT, 0);
    for (uint32_t i = 0; i < HIT_MARK_MAX; i++) wr32(c, RAM_HIT_MARKS + 4 * i, HIT_MARK_EMPTY);
    // Plain RAM writes: the band is set whether or not video RAM is at hand.
    const uint32_t lines = HW_LINE_SPRITE_PRIO + ext_l(rd16(c, RAM_LINE_OFFSET));
    for (uint32_t i = 0; i < SCENE_LINE_COUNT; i++) wr16(c, lines + 2 * i, SCENE_LINE_WORD);
    Gfx_ClearPf0b(c);
    wr16(c, obj + OBJ_COLL_FLAGS, 0);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    wr8(c, obj + BOSS_HEAD_PARTS_END, 0);
    HandBoss_SpawnRows(c, obj, SPAWN_TABLE);
    Obj_SetState(c, obj, HEAD_MAIN);
    return 0;
}

// The boss ends when its hit points are gone or it has stayed too long in the
// zone; while it is on time it smokes at 60 hit points and below.
int Obj_1242EC_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_11C35E(c, obj);
    if (s16at(c, RAM_ZONE_TIMER) <= ZONE_TIME_LIMIT) {
        wr8(c, HB.damaged, hp_word(c) <= DAMAGED_HP ? 0xFF : 0);
        if (int32_t(rd32(c, HB.hp)) > 0) {
            Obj_SetState(c, obj, HEAD_MAIN);
            return 0;
        }
    }
    set_bits(c, RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    wr8(c, HB.no_hit, 0xFF);
    Obj_SetState(c, obj, DEFEAT_START);
    return 0;
}

int Obj_12431E_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, rd32(c, HB.main_obj), BOSS_MAIN_STATE_DRIFT);
    Obj_Spawn(c, obj, OBJ_STATE_RAY_EMITTER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 32);
    wr8(c, obj + OBJ_COLOUR, 0);
    wr16(c, obj + OBJ_TIMER, DEFEAT_FRAMES);
    Obj_SetState(c, obj, DEFEAT);
    return 0;
}

// Every fourth frame a fragment, every eighth also a puff of smoke, at random
// around a point left of the anchor; at the end the parts go and the scene ends.
int Obj_124358_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, RAM_FOCUS, rd32(c, HB.anchor_x));
    wr16(c, RAM_FOCUS, uint16_t(rd16(c, RAM_FOCUS) - FOCUS_LEFT));
    wr32(c, RAM_FOCUS + 2, rd32(c, HB.anchor_y));
    wr16(c, RAM_FOCUS + 2, uint16_t(rd16(c, RAM_FOCUS + 2) - FOCUS_UP));
    wr16(c, obj + OBJ_X, rd16(c, HB.anchor_x));
    wr16(c, obj + OBJ_Y, rd16(c, HB.anchor_y));
    const uint16_t t = rd16(c, obj + OBJ_TIMER);
    if ((t & 3) == 0) {
        const int dx = (HandBoss_Rand(c) & 0x7F) - 100;
        const int dy = (HandBoss_Rand(c) & 0x3F) - 32;
        Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, debris_arg(dx, dy, 3));
        if ((t & 7) == 0) Obj_Spawn(c, obj, OBJ_STATE_PUFFS, ENEMY_GROUP_FIRST, GROUP_PAIR, debris_arg(dx, dy, 0x0600));
    }
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, DEFEAT);
        return 0;
    }
    wr8(c, obj + BOSS_HEAD_PARTS_END, 0xFF);
    return Obj_11AE2C(c, obj);
}

// ---- controller -----------------------------------------------------------------------------------

void Boss123FCA_BreakOff(native_ctx_t* c, uint32_t obj, uint32_t then) {
    wr16(c, obj + OBJ_TIMER, BREAK_OFF_FRAMES);
    wr32(c, obj + BREAK_OFF_NEXT, then);
    Sound_PlayHooked(c, SOUND_ZONE_CLEAR);
    wr32(c, HB.cmd0, 0);
    set_bits(c, HB.cmd1, CMD1_BROKE_OFF);
    wr8(c, HB.mode, 0);
    wr8(c, HB.no_hit, 0xFF);
    Obj_SetState(c, obj, BREAK_OFF);
}

int Obj_124404_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, HB.anchor_x, 0);
    wr32(c, HB.anchor_y, START_Y);
    Obj_11B39A(c, obj);
    wr16(c, obj + OBJ_TIMER, ENTRY_FRAMES);
    Obj_SetState(c, obj, WAIT_ENTRY);
    return 0;
}

int Obj_12442A_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, Timer_Expired(c, obj + OBJ_TIMER) ? ENTER : WAIT_ENTRY);
    return 0;
}

int Obj_124438_Tick(native_ctx_t* c, uint32_t obj) {
    HandBoss_MoveAnchor(c, ENTER_DX, ENTER_DY);
    if (HandBoss_AnchorX(c) < RIGHT_X) {
        Obj_SetState(c, obj, ENTER);
        return 0;
    }
    set_bits(c, HB.cmd0, CMD0_CHARGE);
    wr16(c, obj + OBJ_TIMER, FIRST_WAIT);
    Obj_SetState(c, obj, WAIT_FIRST);
    return 0;
}

int Obj_124466_Tick(native_ctx_t* c, uint32_t obj) {
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, WAIT_FIRST);
        return 0;
    }
    wr8(c, HB.no_hit, 0);
    Sound_PlayHooked(c, SOUND_BOSS_ALERT);
    wr8(c, obj + EASE_UP, 0);
    wr16(c, obj + OBJ_TIMER, PASSES);
    start_pass(c, obj);
    return 0;
}

// At the end of each fly-left leg the controller gives up its pattern once
// the hit points are down to 200.
int Obj_1244A2_Tick(native_ctx_t* c, uint32_t obj) {
    HandBoss_MoveAnchor(c, uint32_t(-int32_t(FLY_LEFT_DX)), 0);
    if (!Timer_Expired(c, obj + LEG_TIMER)) {
        Obj_SetState(c, obj, FLY_LEFT);
        return 0;
    }
    if (hp_word(c) <= BREAK_OFF_HP) {
        Boss123FCA_BreakOff(c, obj, BREAK_OFF_THEN);
        return 0;
    }
    wr16(c, HB.cmd0, rd16(c, HB.cmd0) | EASE_LEG_BITS);
    wr16(c, obj + LEG_TIMER, EASE_FRAMES);
    Obj_SetState(c, obj, EASE);
    return 0;
}

// Eases toward x 300 while drifting down or up; after the third pass the
// drift turns round for the next cycle and the boss dashes to the left edge.
int Obj_1244DA_Tick(native_ctx_t* c, uint32_t obj) {
    const int32_t x = int32_t(rd32(c, HB.anchor_x));
    const uint32_t dy = rd8(c, obj + EASE_UP) == 0 ? EASE_DY : uint32_t(-int32_t(EASE_DY));
    HandBoss_MoveAnchor(c, uint32_t(-((x - EASE_TO_X) >> 4)), dy);
    if (!Timer_Expired(c, obj + LEG_TIMER)) {
        Obj_SetState(c, obj, EASE);
        return 0;
    }
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        start_pass(c, obj);
        return 0;
    }
    clear_bits(c, HB.cmd0, uint8_t(~0x3F));
    wr8(c, obj + EASE_UP, uint8_t(~rd8(c, obj + EASE_UP)));
    wr16(c, obj + OBJ_TIMER, AFTER_CYCLE);
    Obj_SetState(c, obj, DASH);
    return 0;
}

int Obj_124524_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, Timer_Expired(c, obj + OBJ_TIMER) ? DASH : WAIT_DASH);
    return 0;
}

int Obj_124532_Tick(native_ctx_t* c, uint32_t obj) {
    HandBoss_MoveAnchor(c, uint32_t(-int32_t(DASH_DX)), 0);
    if (HandBoss_AnchorX(c) > LEFT_X) {
        Obj_SetState(c, obj, DASH);
        return 0;
    }
    set_bits(c, HB.cmd0, CMD0_MISSILES);
    Obj_SetState(c, obj, RETURN);
    return 0;
}

int Obj_124550_Tick(native_ctx_t* c, uint32_t obj) {
    HandBoss_MoveAnchor(c, RETURN_DX, 0);
    if (HandBoss_AnchorX(c) < RIGHT_X) {
        Obj_SetState(c, obj, RETURN);
        return 0;
    }
    clear_bits(c, HB.cmd0, CMD0_MISSILES);
    wr16(c, obj + OBJ_TIMER, PASSES);
    start_pass(c, obj);
    return 0;
}

// Drifts right, slowing as its timer runs down, with a fragment each frame and
// a crackle about every other one.
int Fn_124B68(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t timer = rd16(c, obj + OBJ_TIMER);
    if (HandBoss_AnchorX(c) < DRIFT_UNTIL_X) wr16(c, HB.anchor_x, uint16_t(rd16(c, HB.anchor_x) + timer / 8));
    wr16(c, obj + OBJ_X, rd16(c, HB.anchor_x));
    wr16(c, obj + OBJ_Y, rd16(c, HB.anchor_y));
    const int dx = (HandBoss_Rand(c) & 0x3F) - 63;
    const int dy = (HandBoss_Rand(c) & 0x3F) - 32;
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, debris_arg(dx, dy, 3));
    if ((HandBoss_Rand(c) & 1) == 0) Sound_PlayHooked(c, SOUND_DESTROYED);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) {
        Obj_SetState(c, obj, BREAK_OFF);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, AFTER_BREAK_OFF_FRAMES);
    Obj_SetState(c, obj, AFTER_BREAK_OFF);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(123FCA, Obj_123FCA_Tick)
TQ_WRAP_OBJ(1242EC, Obj_1242EC_Tick)
TQ_WRAP_OBJ(12431E, Obj_12431E_Tick)
TQ_WRAP_OBJ(124358, Obj_124358_Tick)
TQ_WRAP_OBJ(124404, Obj_124404_Tick)
TQ_WRAP_OBJ(12442A, Obj_12442A_Tick)
TQ_WRAP_OBJ(124438, Obj_124438_Tick)
TQ_WRAP_OBJ(124466, Obj_124466_Tick)
TQ_WRAP_OBJ(1244A2, Obj_1244A2_Tick)
TQ_WRAP_OBJ(1244DA, Obj_1244DA_Tick)
TQ_WRAP_OBJ(124524, Obj_124524_Tick)
TQ_WRAP_OBJ(124532, Obj_124532_Tick)
TQ_WRAP_OBJ(124550, Obj_124550_Tick)
TQ_WRAP_FN(124B68)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(123FCA), TQ_ROW_OBJ(1242EC), TQ_ROW_OBJ(12431E), TQ_ROW_OBJ(124358), TQ_ROW_OBJ(124404),
    TQ_ROW_OBJ(12442A), TQ_ROW_OBJ(124438), TQ_ROW_OBJ(124466), TQ_ROW_OBJ(1244A2), TQ_ROW_OBJ(1244DA),
    TQ_ROW_OBJ(124524), TQ_ROW_OBJ(124532), TQ_ROW_OBJ(124550), TQ_ROW_FN(124B68),
};

}  // namespace

const tq_native_group_t tq_rows_obj_123FCA = {"obj_123FCA", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
