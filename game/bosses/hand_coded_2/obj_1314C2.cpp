// The turret parts of the boss 0x12CB72: a member of the turret kind grows
// one at a random spot on its body; it swells into view, opens, fires aimed
// spreads for 180 frames with the routine it was spawned with, closes and
// shrinks away. The ending frees it at once.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_2/boss_12CB72.h"
#include "game/bosses/hand_coded_2/obj_1314C2.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/objects/obj_0CCCA2.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

constexpr uint32_t GROWING = 0x13151E, FIRING = 0x13157A, SHRINKING = 0x131616;

// Fields of a turret part: +6 the sub-state, +12 the firing routine, +22/+26 the offset
// on the member (the fraction words of the position), +34 firing frames.
enum : uint32_t { SUB_STATE = OBJ_TIMER, ROUTINE = 12, OFFSET_X = 22, OFFSET_Y = 26, FIRED_FRAMES = 34 };

constexpr uint16_t ZOOM_START = 0xF0F0, ZOOM_STEP = 0x1010, ZOOM_GONE = 0xDEEF;
constexpr uint16_t OFFSET_X_SPAN = 45, OFFSET_Y_SPAN = 48;
constexpr int16_t OFFSET_X_MIN = 24, OFFSET_Y_MIN = 40, OFFSET_GRID = 0x3C;
constexpr int16_t FIRING_SHIFT = 8;
constexpr uint32_t OPENING_LIST = 0x131672, FIRING_LIST = 0x131698, CLOSING_LIST = 0x1316AC;
constexpr uint16_t LIST_END = 0x8000;  // a count word with bit 15 set
constexpr int16_t FIRING_FRAMES = 180;

// The spread.
constexpr uint32_t SPREAD_K = 2304, SPREAD_S = 16;
constexpr uint8_t NO_TARGET_ANGLE = 112, AIM_BACK = 16, SPREAD = 0x1F;
constexpr int16_t AIM_FROM = 8;  // the part's muzzle, 8 pixels in from its position
constexpr uint32_t SHOT_ARG = 0x08080000;
constexpr int16_t SHOT_MIN_RANK = 24;
enum : uint32_t { PLAYER_X = 20, PLAYER_Y = 24 };

void put16(native_ctx_t* c, uint32_t at, int32_t v) { wr16(c, at, uint16_t(v)); }
bool ending(native_ctx_t* c) { return rd8(c, HB.mode) & B12CB72_ENDING; }

// On the member at its offset, moved by `shift`.
void place(native_ctx_t* c, uint32_t obj, int16_t shift) {
    const uint32_t p = rd32(c, obj + OBJ_PARENT);
    put16(c, obj + OBJ_X, s16at(c, obj + OFFSET_X) + s16at(c, p + OBJ_X) + shift);
    put16(c, obj + OBJ_Y, s16at(c, obj + OFFSET_Y) + s16at(c, p + OBJ_Y) + shift);
}

// While swelling and shrinking the part stays centred on its spot.
void place_zoomed(native_ctx_t* c, uint32_t obj) {
    place(c, obj, int16_t((rd8(c, obj + OBJ_ZOOM) >> 5) - 8));
}

// The boss object shows the flash colour while its colour differs from its base.
bool boss_flashing(native_ctx_t* c, uint32_t* colour, uint32_t* base) {
    const uint32_t b = rd32(c, B12CB72_BOSS_OBJ);
    *colour = rd8(c, b + OBJ_COLOUR);
    *base = rd8(c, b + OBJ_BASE_COLOUR);
    return *colour != *base;
}

// A frame list stepped once; true when the step now under the cursor is its end marker.
int step_to_end(native_ctx_t* c, uint32_t obj, uint32_t list, bool* at_end) {
    if (Obj_AnimFrameStep(c, obj, list) < 0) return -1;
    *at_end = rd16(c, list + uint32_t(int32_t(s16at(c, obj + OBJ_ANIM_LIST)))) & LIST_END;
    return 0;
}

}  // namespace

int Obj_1314C2_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    const uint16_t r1 = HandBoss_Rand(c), r2 = HandBoss_Rand(c);
    put16(c, obj + OFFSET_X, ((r1 % OFFSET_X_SPAN) & OFFSET_GRID) + OFFSET_X_MIN);
    put16(c, obj + OFFSET_Y, ((r2 % OFFSET_Y_SPAN) & OFFSET_GRID) + OFFSET_Y_MIN);
    wr32(c, obj + OBJ_FRAME, TURRET_PART_FRAME);
    wr16(c, obj + OBJ_ZOOM, ZOOM_START);
    Obj_SetState(c, obj, GROWING);
    return 0;
}

int Obj_13151E_Tick(native_ctx_t* c, uint32_t obj) {
    if (ending(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    place_zoomed(c, obj);
    uint32_t colour, base;
    wr8(c, obj + OBJ_COLOUR, boss_flashing(c, &colour, &base) ? colour : rd8(c, obj + OBJ_BASE_COLOUR));
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const uint16_t zoom = rd16(c, obj + OBJ_ZOOM);
    wr16(c, obj + OBJ_ZOOM, uint16_t(zoom - ZOOM_STEP));
    if (zoom > ZOOM_STEP) {
        Obj_SetState(c, obj, GROWING);
        return 0;
    }
    wr16(c, obj + SUB_STATE, 0);
    wr16(c, obj + FIRED_FRAMES, 0);
    Obj_SetState(c, obj, FIRING);
    return 0;
}

int Obj_13157A_Tick(native_ctx_t* c, uint32_t obj) {
    if (ending(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    const int16_t sub = s16at(c, obj + SUB_STATE);
    if (sub == 1 && rd32(c, obj + ROUTINE) != B12CB72_TURRET_AIMED_SPREAD) return -1;
    place(c, obj, -FIRING_SHIFT);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    bool at_end = false;
    if (sub <= 0) {
        if (step_to_end(c, obj, OPENING_LIST, &at_end) < 0) return -1;
        if (at_end) {
            put16(c, obj + SUB_STATE, sub + 1);
            put16(c, obj + OBJ_ANIM_LIST, -2);
        }
    } else if (sub == 1) {
        Obj_1316D2_Callback(c, obj);
        if (Obj_AnimFrameStep(c, obj, FIRING_LIST) < 0) return -1;
    } else {
        if (step_to_end(c, obj, CLOSING_LIST, &at_end) < 0) return -1;
        if (at_end) {
            wr32(c, obj + OBJ_FRAME, TURRET_PART_FRAME);
            Obj_SetState(c, obj, SHRINKING);
            return 0;
        }
    }
    Obj_SetState(c, obj, FIRING);
    return 0;
}

int Obj_131616_Tick(native_ctx_t* c, uint32_t obj) {
    if (ending(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    place_zoomed(c, obj);
    uint32_t colour, base;
    wr8(c, obj + OBJ_COLOUR, boss_flashing(c, &colour, &base) ? rd8(c, obj + OBJ_BASE_COLOUR) : base);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const uint16_t zoom = rd16(c, obj + OBJ_ZOOM);
    wr16(c, obj + OBJ_ZOOM, uint16_t(zoom + ZOOM_STEP));
    if (zoom > ZOOM_GONE) {
        Obj_Free(c, obj);
        return 0;
    }
    Obj_SetState(c, obj, SHRINKING);
    return 0;
}

// Aims at the centre of the target player's box from the part's muzzle, a
// little to the left of it, and spreads the shot over 32 angles from there.
void Obj_1316D2_Callback(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_RankFires(c, SPREAD_K, SPREAD_S)) {
        const uint32_t player = rd32(c, RAM_TARGET_PLAYER);
        uint8_t angle = NO_TARGET_ANGLE;
        if (player != 0) {
            const int16_t cx = int16_t(s16at(c, player + PLAYER_X) +
                                       int16_t((s16at(c, player + OBJ_BOX_LEFT) + s16at(c, player + OBJ_BOX_RIGHT)) >> 1));
            const int16_t cy = int16_t(s16at(c, player + PLAYER_Y) +
                                       int16_t((s16at(c, player + OBJ_BOX_TOP) + s16at(c, player + OBJ_BOX_BOTTOM)) >> 1));
            const int16_t dx = int16_t(cx - s16at(c, obj + OBJ_X) - AIM_FROM);
            const int16_t dy = int16_t(cy - s16at(c, obj + OBJ_Y) - AIM_FROM);
            angle = uint8_t(Obj_Atan2(c, dx, dy) - AIM_BACK);
        }
        const uint8_t a = uint8_t((HandBoss_Rand(c) & SPREAD) + angle);
        const uint32_t shot = s16at(c, RAM_RANK_WORD) < SHOT_MIN_RANK ? PROJ_STATE_SLOW : PROJ_STATE_MEDIUM;
        Obj_Spawn(c, obj, shot, SHOT_GROUP_FIRST, GROUP_PAIR, SHOT_ARG + (uint32_t(a) << 8));
        wr16(c, obj + OBJ_ANIM_LIST, 0);
        wr16(c, obj + OBJ_ANIM_TIMER, 0);
    }
    const int16_t fired = int16_t(s16at(c, obj + FIRED_FRAMES) + 1);
    put16(c, obj + FIRED_FRAMES, fired);
    if (fired == FIRING_FRAMES) put16(c, obj + SUB_STATE, s16at(c, obj + SUB_STATE) + 1);
}

// ---- rows -------------------------------------------------------------------------------------

TQ_WRAP_OBJ(1314C2, Obj_1314C2_Tick)
TQ_WRAP_OBJ(13151E, Obj_13151E_Tick)
TQ_WRAP_OBJ(13157A, Obj_13157A_Tick)
TQ_WRAP_OBJ(131616, Obj_131616_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(1314C2), TQ_ROW_OBJ(13151E), TQ_ROW_OBJ(13157A), TQ_ROW_OBJ(131616),
};

}  // namespace

const tq_native_group_t tq_rows_obj_1314C2 = {"obj_1314C2", TQ_SUB_HAND_CODED_2, ROWS, std::size(ROWS), nullptr, 0};
