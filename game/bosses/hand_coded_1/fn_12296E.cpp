// The armed body of the boss 0x121AC0 — its sprite, the hatch that opens on
// command, the row of fourteen sprites below it and five weapons on rank-
// scaled periods — and the turrets and the plain sprite that hang on the
// anchor beside it. Draws leave the sprite routine's registers, as the
// game's draws do.
#include <array>

#include "game/bosses/hand_coded_1/boss_121AC0.h"
#include "game/bosses/hand_coded_1/fn_12296E.h"
#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/homing_weapons.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/fn_0CC2DE.h"
#include "game/objects/obj_0CD504.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr int8_t LAST_ARMED_PHASE = 5;
constexpr uint16_t SHOT_GROUP = SHOT_GROUP_FIRST, SHOT_GROUPS = GROUP_PAIR;

// ---- rank periods -------------------------------------------------------------------------------

// (384 - rank, as an unsigned word) x k >> n, taken as a word.
uint16_t rank_period(native_ctx_t* c, uint32_t k, uint32_t n) {
    return uint16_t((uint32_t(uint16_t(384 - rd16(c, RAM_RANK_WORD))) * k) >> n);
}
uint16_t game_frame(native_ctx_t* c) { return rd16(c, RAM_GAME_FRAME); }
// A period of 0 fires every frame.
bool on_period(native_ctx_t* c, uint16_t p) { return p == 0 || game_frame(c) % p == 0; }
// Which period of its kind this is, counted from frame 0.
uint16_t period_number(native_ctx_t* c, uint16_t p) { return p == 0 ? game_frame(c) : uint16_t(game_frame(c) / p); }

bool armed(native_ctx_t* c) { return s8at(c, RAM_PHASE_COUNT) <= LAST_ARMED_PHASE; }

// ---- weapon body --------------------------------------------------------------------------------

constexpr uint32_t BODY_FRAME = 0x3944C, HATCH_CLOSED = 0x39520, HATCH_HELD = 0x3955C;
constexpr uint32_t HATCH_ANIM = 0x122CFE;  // {s16 count, u32 frame}
constexpr int16_t HATCH_DX = 72, HATCH_DY = 48;
constexpr uint32_t LEAVE_STEP = 0x14000;  // 1.25 pixels a frame
constexpr int16_t LEAVE_X = 319;
constexpr uint8_t CMD0_HATCH = 0x80, CMD0_HATCH_ON = 0x40, CMD0_HATCH_KEEP = 0x3F;

// The row: fourteen {u8 dx, s8 dy, u8 zoom} entries, twelve phase bytes and
// the 4-byte phase records {u8 flip, s8 height, s16 frame offset from ROW_FRAMES}.
constexpr uint32_t ROW_ENTRIES = 0x122DE2, ROW_PHASES = 0x122E0C, ROW_RECORDS = 0x122E18, ROW_FRAMES = 0x397D4;
constexpr uint32_t ROW_LENGTH = 14, ROW_PHASE_COUNT = 12;
constexpr int16_t ROW_DX = 49, ROW_DY = 32;
constexpr uint32_t ROW_PHASE = 68;            // s32 16.16, a phase every 4 frames
constexpr uint32_t ROW_PHASE_STEP = 0x4000;

constexpr uint32_t HATCH_CURSOR = 58, HATCH_TIMER = 62;  // words of the anim_step_t walk

// Weapons: handler, bits, argument.
constexpr uint8_t CMD0_SPREAD = 0x08, CMD0_AIMED = 0x04, CMD0_MISSILES = 0x02;
constexpr uint8_t CMD1_BURST = 0x20, CMD1_HOMING = 0x40;
constexpr uint32_t SPREAD_ARG = 0x5C340000;
constexpr uint32_t AIMED_ARG = 0x5E323000;
constexpr uint32_t MISSILE_ARGS[3][3] = {
    {0x5810B000, 0x4D14A000, 0x43159000},
    {0x6912B000, 0x5F16A000, 0x541D9000},
    {0x7C14B000, 0x7218A000, 0x681F9000},
};
constexpr uint32_t BURST_ARG = 0x5E325000;
constexpr uint32_t HOMING_ARG = 0x050E8000;

struct pos_t {
    uint32_t x, y;
};
pos_t save_pos(native_ctx_t* c, uint32_t obj) { return {rd32(c, obj + OBJ_X), rd32(c, obj + OBJ_Y)}; }
void restore_pos(native_ctx_t* c, uint32_t obj, pos_t p) {
    wr32(c, obj + OBJ_X, p.x);
    wr32(c, obj + OBJ_Y, p.y);
}

int16_t hatch_count(native_ctx_t* c, uint32_t obj) {
    return s16at(c, HATCH_ANIM + ext_l(rd16(c, obj + HATCH_CURSOR)));
}

// The hatch opens through its animation while cmd0 bit 7 is set, holds open
// at its count of 0 (stepping on while bit 6 is set) and at the list's end
// clears both bits and shuts.
int hatch(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const pos_t p = save_pos(c, obj);
    add_word(c, obj + OBJ_X, HATCH_DX);
    add_word(c, obj + OBJ_Y, HATCH_DY);
    bool shut = !(rd8(c, HB.cmd0) & CMD0_HATCH);
    if (!shut) {
        if (Obj_AnimFrameStep(c, obj, HATCH_ANIM) < 0) return -1;
        const int16_t n = hatch_count(c, obj);
        if (n == 0) {
            wr32(c, obj + OBJ_FRAME, HATCH_HELD);
            if (rd8(c, HB.cmd0) & CMD0_HATCH_ON) add_word(c, obj + HATCH_CURSOR, 2);
        } else if (n < 0) {
            wr8(c, HB.cmd0, rd8(c, HB.cmd0) & CMD0_HATCH_KEEP);
            shut = true;
        }
    }
    if (shut) {
        wr32(c, obj + OBJ_FRAME, HATCH_CLOSED);
        wr16(c, obj + HATCH_CURSOR, 0);
        wr16(c, obj + HATCH_TIMER, 0);
    }
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    restore_pos(c, obj, p);
    return 0;
}

// Fourteen sprites side by side, each standing on its row entry and showing
// the frame of its phase, the phases moving along the row.
int row(native_ctx_t* c, native_regs_t* r, uint32_t obj) {
    const pos_t p = save_pos(c, obj);
    add_word(c, obj + OBJ_X, ROW_DX);
    add_word(c, obj + OBJ_Y, ROW_DY);
    const uint16_t y0 = rd16(c, obj + OBJ_Y);
    const uint16_t phase = rd16(c, obj + ROW_PHASE);
    for (uint32_t i = 0; i < ROW_LENGTH; i++) {
        const uint32_t e = ROW_ENTRIES + 3 * i;
        const uint8_t zoom = rd8(c, e + 2);
        wr16(c, obj + OBJ_Y, y0);
        add_word(c, obj + OBJ_X, rd8(c, e));
        add_word(c, obj + OBJ_Y, s8at(c, e + 1));
        wr8(c, obj + OBJ_ZOOM, zoom);
        const uint32_t j = uint16_t(phase + i) % ROW_PHASE_COUNT;
        const uint32_t k = ROW_RECORDS + 4 * rd8(c, ROW_PHASES + j);
        wr8(c, obj + OBJ_FLIP, rd8(c, k));
        const int32_t height = s8at(c, k + 1);
        add_word(c, obj + OBJ_Y, (((height - 1) * (256 - zoom)) >> 8) + 1);
        wr32(c, obj + OBJ_FRAME, ROW_FRAMES + ext_l(rd16(c, k + 2)));
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    }
    wr32(c, obj + ROW_PHASE, rd32(c, obj + ROW_PHASE) + ROW_PHASE_STEP);
    restore_pos(c, obj, p);
    return 0;
}

void spawn_shot(native_ctx_t* c, uint32_t obj, uint32_t handler, uint32_t arg) {
    Obj_Spawn(c, obj, handler, SHOT_GROUP, SHOT_GROUPS, arg);
}

void weapons(native_ctx_t* c, uint32_t obj) {
    const uint8_t cmd0 = rd8(c, HB.cmd0);
    if ((cmd0 & CMD0_SPREAD) && on_period(c, rank_period(c, 30, 8)))
        spawn_shot(c, obj, MINE_STATE_START, SPREAD_ARG | HandBoss_Rand(c));
    if ((cmd0 & CMD0_AIMED) && on_period(c, rank_period(c, 5, 4))) {
        spawn_shot(c, obj, DART_STATE_START, AIMED_ARG);
        Sound_PlayHooked(c, SOUND_CHARGE_HUM);
    }
    if (cmd0 & CMD0_MISSILES) {
        const uint16_t p = rank_period(c, 5, 7);
        const uint32_t volley = period_number(c, p) & 7;
        if (on_period(c, p) && volley < std::size(MISSILE_ARGS))
            for (const uint32_t arg : MISSILE_ARGS[volley]) spawn_shot(c, obj, HOMING_STATE_MISSILE, arg);
    }
    const uint8_t cmd1 = rd8(c, HB.cmd1);
    wr8(c, HB.cmd1, cmd1 & uint8_t(~CMD1_BURST));
    if (cmd1 & CMD1_BURST) spawn_shot(c, obj, BOMB_STATE_START, BURST_ARG);
    if (cmd1 & CMD1_HOMING) {
        const uint16_t p = rank_period(c, 1, 5);
        if (on_period(c, p) && (period_number(c, p) & 7) <= 3) {
            spawn_shot(c, obj, BEND_STATE_START, HOMING_ARG);
            spawn_shot(c, obj, SPARK_STATE_START, HOMING_ARG);
            Sound_PlayHooked(c, SOUND_BEAM);
        }
    }
}

}  // namespace

int Fn_12296E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr32(c, obj + OBJ_FRAME, BODY_FRAME);
    if (armed(c)) {
        wr8(c, obj + OBJ_HIT_BY, 0);
        Obj_11B06E(c, obj);
        if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    } else {
        wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + LEAVE_STEP);
        if (s16at(c, obj + OBJ_X) > LEAVE_X) {
            Obj_Free(c, obj);
            return 0;
        }
        if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    }
    if (hatch(c, r, obj) < 0 || row(c, r, obj) < 0) return -1;
    if (armed(c)) weapons(c, obj);
    Obj_SetState(c, obj, B121AC0_BODY);
    return 0;
}

// ---- turrets and the plain sprite ---------------------------------------------------------------

namespace {

constexpr uint32_t TURRET_FRAMES = 0x122F74;  // four longs
// Turret: +34 its index, +58 the animation position and +62 its speed (16.16),
// +66 the animation cycles.
constexpr uint32_t TURRET_INDEX = 34, ANIM_POS = 58, ANIM_SPEED = 62, ANIM_CYCLES = OBJ_SPEED;
constexpr uint16_t TURRET_DELAY = 64;  // frames per index before it fires
constexpr int16_t TURRET_DX0 = 16, TURRET_DX = 16, TURRET_DY = -20;
constexpr int16_t LAST_ANIM_FRAME = 3, CYCLES_PER_VOLLEY = 5;
constexpr uint32_t ANIM_SPEED_STEP = 256, ANIM_SPEED_TOP = 0x10000;
constexpr uint8_t CMD0_TURRETS = 0x10;
constexpr uint32_t ZONE_7_SHOT = 0x0CC402;
constexpr uint16_t ZONE_7 = 7;
constexpr uint32_t UP_ARG = 0x0904C000, DOWN_ARG = 0x091C4003;  // headings 192 and 64

void turret_volley(native_ctx_t* c, uint32_t obj) {
    const uint32_t shot = rd16(c, RAM_ZONE) == ZONE_7 ? ZONE_7_SHOT : DART_STATE_START;
    const uint16_t i = rd16(c, obj + TURRET_INDEX);
    const uint32_t up = UP_ARG | ((4u * i + 3) & 0xFF);
    const uint32_t down = DOWN_ARG + 4u * (i & 0x3F);
    spawn_shot(c, obj, shot, up);
    spawn_shot(c, obj, SPARK_STATE_START, up);
    spawn_shot(c, obj, shot, down);
    spawn_shot(c, obj, SPARK_STATE_START, down);
}

}  // namespace

int Fn_122F88(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t arg = rd32(c, obj + OBJ_PARAM);
    const uint16_t i = uint16_t(arg);
    wr16(c, obj + TURRET_INDEX, i);
    wr16(c, obj + OBJ_TIMER, uint16_t(TURRET_DELAY * i));
    wr16(c, obj + BOSS_PART_X, uint16_t(TURRET_DX0 + TURRET_DX * i));
    wr16(c, obj + BOSS_PART_Y, uint16_t(TURRET_DY));
    wr16(c, obj + BOSS_PART_DRAW_X, 0);
    wr16(c, obj + BOSS_PART_DRAW_Y, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    r->d[0] = arg;
    return 0;
}

// Past phase 5 each turret waits its delay, then speeds its animation up
// and, every sixth animation cycle while cmd0 bit 4 is set, fires up and
// down. The delay word keeps counting once it has passed 0.
int Fn_122E50(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const int16_t frame = s16at(c, obj + ANIM_POS);
    wr32(c, obj + OBJ_FRAME, rd32(c, TURRET_FRAMES + uint32_t(4 * int32_t(frame))));
    wr32(c, obj + ANIM_POS, rd32(c, obj + ANIM_POS) + rd32(c, obj + ANIM_SPEED));
    if (s16at(c, obj + ANIM_POS) > LAST_ANIM_FRAME) {
        wr16(c, obj + ANIM_POS, 0);
        add_word(c, obj + ANIM_CYCLES, 1);
    }
    wr8(c, obj + OBJ_COLOUR, rd8(c, rd32(c, obj + OBJ_PARENT) + OBJ_COLOUR));
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    if (!armed(c)) {
        if (Timer_Expired(c, obj + OBJ_TIMER)) {
            if (int32_t(rd32(c, obj + ANIM_SPEED)) < int32_t(ANIM_SPEED_TOP))
                wr32(c, obj + ANIM_SPEED, rd32(c, obj + ANIM_SPEED) + ANIM_SPEED_STEP);
            if (s16at(c, obj + ANIM_CYCLES) > CYCLES_PER_VOLLEY) {
                wr16(c, obj + ANIM_CYCLES, 0);
                if (rd8(c, HB.cmd0) & CMD0_TURRETS) turret_volley(c, obj);
            }
        }
    }
    Obj_SetState(c, obj, B121AC0_TURRET);
    return 0;
}

int Fn_122FCE(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    if (Obj_11B09A_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, B121AC0_SPRITE);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FN(12296E)
TQ_WRAP_FN(122E50)
TQ_WRAP_FN(122F88)
TQ_WRAP_FN(122FCE)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(12296E),
    TQ_ROW_FN(122E50),
    TQ_ROW_FN(122F88),
    TQ_ROW_FN(122FCE),
};

}  // namespace

const tq_native_group_t tq_rows_fn_12296E = {"fn_12296E", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
