// The end check of the boss 0x1373FC and its death sequence: the fight ends
// with the hit points or when the zone timer runs past its limit; then the
// script stops, sparks fly, and for 200 frames debris and smoke burst out
// round a point right of the anchor before the boss's children are told to go.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_1373FC.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/objects/obj_13E4EE.h"
#include "game/objects/obj_13E9E8.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t END_CHECK = 0x1373FC, DEATH_START = 0x137424, DEATH = 0x137460;
constexpr uint16_t SPARK_BURST_ARG = 64, DEBRIS_KIND = 3, SMOKE_ARG = 0x0600;

constexpr int16_t ZONE_TIME_LIMIT = 14400;
constexpr uint16_t DEATH_FRAMES = 200;

// The effect centre: the anchor longs copied over each other, so the y
// fraction lands behind the y word (0x40B2FE), then moved right of and below
// the anchor.
constexpr int16_t FOCUS_RIGHT = 120, FOCUS_DOWN = 16;
constexpr int DEBRIS_X_BITS = 0x7F, DEBRIS_X_LEFT = 100, DEBRIS_Y_BITS = 0x3F, DEBRIS_Y_UP = 32;

// The line-RAM table whose priority bits the end clears.
constexpr uint32_t PRIORITY_LINE_COUNT = 232;
constexpr uint16_t PRIORITY_KEPT = 0x0FFF;

uint32_t burst_arg(int dx, int dy, uint16_t low) {
    return uint32_t(uint8_t(dx)) << 24 | uint32_t(uint8_t(dy)) << 16 | low;
}

uint32_t cmd_byte(uint32_t n) { return HB.cmd0 + n / 8; }
uint8_t cmd_mask(uint32_t n) { return uint8_t(0x80 >> (n % 8)); }

}  // namespace

bool B1373FC_CmdBit(native_ctx_t* c, uint32_t n) { return rd8(c, cmd_byte(n)) & cmd_mask(n); }
void B1373FC_ToggleCmdBit(native_ctx_t* c, uint32_t n) { wr8(c, cmd_byte(n), rd8(c, cmd_byte(n)) ^ cmd_mask(n)); }
void B1373FC_SetCmdBit(native_ctx_t* c, uint32_t n) { set_bits(c, cmd_byte(n), cmd_mask(n)); }

// Time out or beaten: the parts stop taking hits and the death starts.
int Fn_1373FC(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_11C35E(c, obj);
    if (s16at(c, RAM_ZONE_TIMER) > ZONE_TIME_LIMIT || int32_t(rd32(c, HB.hp)) <= 0) {
        set_bits(c, RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
        wr8(c, HB.no_hit, 0xFF);
        Obj_SetState(c, obj, DEATH_START);
        return 0;
    }
    Obj_SetState(c, obj, END_CHECK);
    return 0;
}

int Fn_137424(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_SetState(c, rd32(c, HB.main_obj), BOSS_MAIN_STATE_DRIFT);
    r->d[0] = Obj_Spawn(c, obj, OBJ_STATE_RAY_EMITTER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, SPARK_BURST_ARG);
    wr8(c, obj + OBJ_COLOUR, rd8(c, obj + OBJ_BASE_COLOUR));
    wr16(c, obj + OBJ_TIMER, DEATH_FRAMES);
    Obj_SetState(c, obj, DEATH);
    return 0;
}

// Debris every fourth frame and smoke every eighth, at the same random
// offset from the effect centre; at the end the children free themselves.
int Fn_137460(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t t = rd16(c, obj + OBJ_TIMER);
    const bool last = int16_t(t) < 2;

    wr32(c, RAM_FOCUS, rd32(c, HB.anchor_x));
    wr32(c, RAM_FOCUS_Y, rd32(c, HB.anchor_y));
    wr16(c, RAM_FOCUS, uint16_t(rd16(c, RAM_FOCUS) + FOCUS_RIGHT));
    wr16(c, RAM_FOCUS_Y, uint16_t(rd16(c, RAM_FOCUS_Y) + FOCUS_DOWN));
    wr16(c, obj + OBJ_X, rd16(c, RAM_FOCUS));
    wr16(c, obj + OBJ_Y, rd16(c, RAM_FOCUS_Y));
    if ((t & 3) == 0) {
        const int dx = (HandBoss_Rand(c) & DEBRIS_X_BITS) - DEBRIS_X_LEFT;
        const int dy = (HandBoss_Rand(c) & DEBRIS_Y_BITS) - DEBRIS_Y_UP;
        r->d[0] = Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, burst_arg(dx, dy, DEBRIS_KIND));
        if ((t & 7) == 0) r->d[0] = Obj_Spawn(c, obj, OBJ_STATE_PUFFS, ENEMY_GROUP_FIRST, GROUP_PAIR, burst_arg(dx, dy, SMOKE_ARG));
    }
    wr16(c, obj + OBJ_TIMER, uint16_t(t - 1));
    if (!last) {
        Obj_SetState(c, obj, DEATH);
        return 0;
    }
    if (c->video_ram) {
        const uint32_t lines = HW_LINE_SPRITE_CTRL + ext_l(rd16(c, RAM_LINE_OFFSET));
        for (uint32_t i = 0; i < PRIORITY_LINE_COUNT; i++)
            wr16(c, lines + 2 * i, rd16(c, lines + 2 * i) & PRIORITY_KEPT);
    }
    wr8(c, obj + B1373FC_DEATH_FLAG, 0xFF);
    return Obj_11AE2C(c, obj);
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(1373FC)
TQ_WRAP_FN(137424)
TQ_WRAP_FN(137460)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(1373FC), TQ_ROW_FN(137424), TQ_ROW_FN(137460)};

}  // namespace

const tq_native_group_t tq_rows_fn_1373FC = {"fn_1373FC", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
