// The start object of the boss 0x12CB72: the set-up of the full fight and of
// the passing appearance, the wait for the end, and the end itself.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/obj_12CB72.h"
#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t SET_UP = 0x12CC44, WAIT_END = 0x12CFD4;
constexpr uint32_t CONTROLLER = 0x12D0E6, PASSING_CONTROLLER = 0x12E19A;
constexpr uint32_t PALETTE_CYCLER_A = 0x130044, PALETTE_CYCLER_B = 0x131408;
constexpr uint32_t BOSS_HP = 0x960000;  // 150.0
constexpr uint16_t SET_UP_FRAMES = 30, ENDING_FRAMES = 10, DYING_FRAMES = 150;

struct palette_t {
    uint16_t count;
    uint32_t source;
    uint16_t offset;
};
constexpr palette_t START_PALETTES[] = {
    {30, 0x018300, 0x5100},
    {27, 0x018280, 0x5080},
    {27, 0x018200, 0x5000},
    {30, 0x019080, 0x5F80},
};
constexpr palette_t BODY_PALETTE = {32, 0x1326AE, 0x5E80};

constexpr int16_t ZONE_TIME_LIMIT = 14400;
constexpr uint16_t STAGE_WITHOUT_FANFARE = 7;
constexpr int16_t FOCUS_X = 160, FOCUS_Y = 116;
constexpr uint32_t SCENE_LINE_COUNT = 232;
constexpr uint16_t SCENE_LINE_WORD = 0xDDDD;
constexpr uint16_t DEBRIS_KIND = 5;

void queue(native_ctx_t* c, const palette_t& p) { Pal_QueueUpload(c, p.source, p.offset, p.count); }

// The start's second step, shared by both appearances once the controller is there.
void spawn_boss(native_ctx_t* c, uint32_t obj, uint32_t controller) {
    wr32(c, HB.main_obj, controller);
    wr16(c, B12CB72_NECK_EXTRA, 0);
    wr8(c, B12CB72_WANDER_ON, 0);
    wr8(c, B12CB72_DROP_INDEX, 0);
    wr8(c, B12CB72_DROP_DONE, 0);
    wr16(c, B12CB72_ARM_WEAPON, 0);
    Obj_Spawn(c, obj, B12CB72_START_BOSS_OBJECT, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    Obj_Spawn(c, obj, B12CB72_STATE_WANDER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    Obj_Spawn(c, obj, BOSS_SPARKS_STATE_START, EXPLOSION_GROUP_FIRST + 1, 1, 0);
    Obj_Spawn(c, obj, BOSS_FADER_STATE_START, EXPLOSION_GROUP_FIRST + 1, 1, 0);
    Obj_SetState(c, obj, WAIT_END);
}

// The debris the lead member breaks into: its offsets scale with the lead's
// frame size and zoom. The first frame word goes to the y byte and the second
// to the x byte, whatever the frame record calls them.
uint32_t lead_debris_arg(native_ctx_t* c, uint32_t lead) {
    const int32_t g = 256 - int32_t(rd8(c, lead + OBJ_ZOOM));
    const uint32_t frame = rd32(c, lead + OBJ_FRAME);
    const int32_t first = s16at(c, frame), second = s16at(c, frame + 2);
    return (uint32_t(first * g) << 11 & 0xFF0000) | (uint32_t((second * g) >> 5) << 24) | DEBRIS_KIND;
}

}  // namespace

uint32_t B12CB72_Lead(native_ctx_t* c) { return rd32(c, rd32(c, B12CB72_BOSS_OBJ) + B12CB72_NEXT); }

bool B12CB72_WaitOver(native_ctx_t* c, uint32_t obj) {
    const int16_t before = s16at(c, obj + OBJ_TIMER);
    wr16(c, obj + OBJ_TIMER, uint16_t(before - 1));
    return before <= 1;
}

int Obj_12CB72_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, HB.cmd0, 0);
    wr8(c, HB.mode, 0);
    wr8(c, HB.damaged, 0);
    wr8(c, obj + B12CB72_START_OVER, 0);
    Obj_Spawn(c, obj, PALETTE_CYCLER_A, EXPLOSION_GROUP_FIRST, GROUP_PAIR, B12CB72_START_PALETTE_CYCLER_A_ARG);
    Obj_Spawn(c, obj, PALETTE_CYCLER_B, EXPLOSION_GROUP_FIRST + 1, 1, 0);
    for (const palette_t& p : START_PALETTES) queue(c, p);
    wr32(c, HB.hp, BOSS_HP);
    wr16(c, obj + OBJ_TIMER, SET_UP_FRAMES);
    Obj_SetState(c, obj, SET_UP);
    return 0;
}

// The controller is stored as the spawn returns it, a failed spawn included.
int Obj_12CC44_Tick(native_ctx_t* c, uint32_t obj) {
    if (!B12CB72_WaitOver(c, obj)) {
        Obj_SetState(c, obj, SET_UP);
        return 0;
    }
    queue(c, BODY_PALETTE);
    spawn_boss(c, obj, Obj_Spawn(c, obj, CONTROLLER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0));
    return 0;
}

// Without a record for the controller the appearance waits for one.
int Obj_12CE5A_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t controller = B12CB72_WaitOver(c, obj) ? Obj_Spawn(c, obj, PASSING_CONTROLLER, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0) : OBJ_NONE;
    if (controller == OBJ_NONE) {
        Obj_SetState(c, obj, 0x12CE5A);
        return 0;
    }
    spawn_boss(c, obj, controller);
    return 0;
}

// The fight ends with the hit points or once the zone timer has run past its
// limit: the members spin away and the lead breaks up.
int Obj_12CFD4_Tick(native_ctx_t* c, uint32_t obj) {
    wr8(c, B12CB72_DROP_DONE, 0);
    if (s16at(c, RAM_ZONE_TIMER) <= ZONE_TIME_LIMIT && int32_t(rd32(c, HB.hp)) > 0) {
        Obj_SetState(c, obj, WAIT_END);
        return 0;
    }
    set_bits(c, RAM_SYS_FLAGS, GAME_FLAG_BOSS_DEFEATED);
    wr8(c, HB.no_hit, 0xFF);
    set_bits(c, HB.mode, B12CB72_ENDING);
    Sound_PlayCmdForced(c, Sound_PreCmdHook(c, SOUND_BOSS_MUSIC));
    Obj_Free(c, rd32(c, HB.main_obj));

    const uint32_t lead = B12CB72_Lead(c);
    wr16(c, obj + OBJ_X, rd16(c, lead + OBJ_X));
    wr16(c, obj + OBJ_Y, rd16(c, lead + OBJ_Y));
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, ENEMY_GROUP_FIRST, GROUP_PAIR, lead_debris_arg(c, lead));
    Sound_PlayHooked(c, SOUND_EXPLOSION);
    if (rd16(c, RAM_STAGE) != STAGE_WITHOUT_FANFARE) Sound_PlayHooked(c, SOUND_ZONE_CLEAR);
    wr16(c, obj + OBJ_TIMER, ENDING_FRAMES);
    Obj_SetState(c, obj, B12CB72_START_ENDING);
    return 0;
}

int Obj_12D0AE_Tick(native_ctx_t* c, uint32_t obj) {
    if (!B12CB72_WaitOver(c, obj)) {
        Obj_SetState(c, obj, B12CB72_START_ENDING);
        return 0;
    }
    wr16(c, obj + OBJ_TIMER, DYING_FRAMES);
    Obj_SetState(c, obj, B12CB72_START_DYING);
    return 0;
}

// The members become debris, the children of the start object go, and the
// scene's band of line RAM is blanked.
int Obj_12D0C4_Tick(native_ctx_t* c, uint32_t obj) {
    if (!B12CB72_WaitOver(c, obj)) {
        Obj_SetState(c, obj, B12CB72_START_DYING);
        return 0;
    }
    set_bits(c, HB.mode, B12CB72_DYING);
    wr8(c, obj + B12CB72_START_OVER, 0xFF);
    wr16(c, RAM_FOCUS, uint16_t(FOCUS_X));
    wr16(c, RAM_FOCUS_Y, uint16_t(FOCUS_Y));
    wr8(c, HB.damaged, 0);
    const uint32_t lines = HW_LINE_SPRITE_PRIO + ext_l(rd16(c, RAM_LINE_OFFSET));
    for (uint32_t i = 0; i < SCENE_LINE_COUNT; i++) wr16(c, lines + 2 * i, SCENE_LINE_WORD);
    set_bits(c, RAM_SYS_FLAGS, GAME_FLAG_SCENE_END);
    Obj_Free(c, obj);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(12CB72, Obj_12CB72_Tick)
TQ_WRAP_OBJ(12CC44, Obj_12CC44_Tick)
TQ_WRAP_OBJ(12CE5A, Obj_12CE5A_Tick)
TQ_WRAP_OBJ(12CFD4, Obj_12CFD4_Tick)
TQ_WRAP_OBJ(12D0AE, Obj_12D0AE_Tick)
TQ_WRAP_OBJ(12D0C4, Obj_12D0C4_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(12CB72), TQ_ROW_OBJ(12CC44), TQ_ROW_OBJ(12CE5A),
    TQ_ROW_OBJ(12CFD4), TQ_ROW_OBJ(12D0AE), TQ_ROW_OBJ(12D0C4),
};

}  // namespace

const tq_native_group_t tq_rows_obj_12CB72 = {"obj_12CB72", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
