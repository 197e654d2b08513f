// The objects every hand-coded boss runs beside its parts: the smoke that
// rises from a destroyed part and then keeps throwing debris, the drawer of
// the hit sparks the damage relays record in the boss block, and the fader
// that blends the boss's colours from full to spent as its hit points fall.
#include <array>

#include "game/bosses/hand_coded_1/hand_boss.h"
#include "game/bosses/hand_coded_1/obj_11BF5C.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/palette.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "game/objects/obj_13E4EE.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr const hand_boss_state_t& HB = RAM_HAND_BOSS;

// Wreck smoke.
constexpr uint32_t SMOKE_RISE = 0x11BFAC, SMOKE_EMITTER = 0x11C054;
constexpr uint32_t SMOKE_ANIM = 0x11C064;
constexpr uint16_t DEBRIS_GROUP = ENEMY_GROUP_FIRST, DEBRIS_GROUPS = GROUP_PAIR;
constexpr int16_t SMOKE_SPEED = 6;
constexpr int16_t SMOKE_LEFT = 8, SMOKE_UP = 16;  // from the debris point to the smoke's corner
constexpr uint16_t DEBRIS_CHANCE = 0x1F, DEBRIS_SOUND_CHANCE = 0xF;  // one in 32, then one in 16

// Hit-spark drawer.
constexpr uint32_t SPARK_ANIM = 0x11C2AE;

// Palette fader.
constexpr uint32_t FADER = 0x11C3A8;
constexpr uint16_t BOSS_PALETTE = 0x4400;

// Count word of the frame-list entry the object's cursor is on.
int16_t entry_count(native_ctx_t* c, uint32_t obj, uint32_t list) {
    return s16at(c, list + ext_l(rd16(c, obj + OBJ_ANIM_LIST)));
}

// A smoke that no longer rises sits on its part and now and then throws a
// piece of debris, sometimes with a crackle.
void smoke_follow(native_ctx_t* c, uint32_t obj) {
    const uint32_t part = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, part + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, part + OBJ_Y));
    if ((HandBoss_Rand(c) & DEBRIS_CHANCE) != 0) return;
    Obj_Spawn(c, obj, OBJ_STATE_FRAGMENT, DEBRIS_GROUP, DEBRIS_GROUPS, rd32(c, obj + OBJ_PARAM));
    if ((HandBoss_Rand(c) & DEBRIS_SOUND_CHANCE) == 0) Sound_PlayHooked(c, SOUND_SMALL_BURST);
}

}  // namespace

// ---- wreck smoke ----------------------------------------------------------------------------------

// The argument is the part's debris point: x offset in the high word, y in the low.
int Obj_11BF5C_Tick(native_ctx_t* c, uint32_t obj) {
    Sound_PlayHooked(c, SOUND_SMOKE);
    Obj_ResetFields(c, obj);
    const uint32_t part = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, rd32(c, part + OBJ_X));
    wr32(c, obj + OBJ_Y, rd32(c, part + OBJ_Y));
    wr16(c, obj + OBJ_SPEED, uint16_t(SMOKE_SPEED));
    const uint32_t point = rd32(c, obj + OBJ_PARAM);
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + point));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + (point >> 16)));
    wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) - SMOKE_LEFT));
    wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) - SMOKE_UP));
    Obj_SetState(c, obj, SMOKE_RISE);
    return 0;
}

int Obj_11BFAC_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_AnimFrameStep(c, obj, SMOKE_ANIM) < 0) return -1;
    if (entry_count(c, obj, SMOKE_ANIM) > 0) {
        Obj_MoveByAngle(c, obj, 0);
        return Obj_DrawSprite(c, obj);
    }
    // The debris argument: the point's x and y as signed bytes, fragment kind 2.
    const uint32_t point = rd32(c, obj + OBJ_PARAM);
    wr32(c, obj + OBJ_PARAM, (point >> 16 & 0xFF) << 24 | (point & 0xFF) << 16 | 2);
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    smoke_follow(c, obj);
    Obj_SetState(c, obj, SMOKE_EMITTER);
    return 0;
}

int Obj_11C054_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    smoke_follow(c, obj);
    return 0;
}

// ---- hit-spark drawer -----------------------------------------------------------------------------

int Obj_11C1DE_Tick(native_ctx_t* c, uint32_t obj) {
    for (uint32_t i = 0; i < HAND_BOSS_SPARK_SLOTS; i++) wr32(c, HB.spark_slot + 4 * i, 0);
    Obj_ResetFields(c, obj);
    Obj_SetState(c, obj, BOSS_FX_SPARK_DRAWER);
    return 0;
}

// Each spark keeps its animation cursor in its slot; the drawer lends it its
// own cursor fields for the step and draws the spark's frame centred on the
// spark's point, moved by the drawer's argument.
int Obj_11C1FC_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_PartsEnd(c, obj)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t shift = rd32(c, obj + OBJ_PARAM);
    for (uint32_t i = 0; i < HAND_BOSS_SPARK_SLOTS; i++) {
        const uint32_t at = HB.spark_slot + 4 * i;
        const uint32_t slot = rd32(c, at);
        if (slot == 0) continue;
        wr16(c, obj + OBJ_ANIM_LIST, uint16_t(slot >> 5 & 0x7F));
        wr16(c, obj + OBJ_ANIM_TIMER, uint16_t(slot >> 2 & 0x07));
        if (Obj_AnimFrameStep(c, obj, SPARK_ANIM) < 0) return -1;
        if (entry_count(c, obj, SPARK_ANIM) <= 0) {
            wr32(c, at, 0);
            continue;
        }
        const uint32_t cursor = (rd16(c, obj + OBJ_ANIM_LIST) & 0x7Fu) << 5 | (rd16(c, obj + OBJ_ANIM_TIMER) & 0x07u) << 2;
        wr32(c, at, (slot & ~SPARK_ANIM_BITS) | cursor);
        const uint32_t frame = rd32(c, obj + OBJ_FRAME);
        wr16(c, obj + OBJ_X, uint16_t(spark_dx(slot) + HandBoss_AnchorX(c)));
        wr16(c, obj + OBJ_Y, uint16_t(spark_dy(slot) + HandBoss_AnchorY(c)));
        wr16(c, obj + OBJ_Y, uint16_t(rd16(c, obj + OBJ_Y) + shift - 8 * rd16(c, frame)));
        wr16(c, obj + OBJ_X, uint16_t(rd16(c, obj + OBJ_X) + (shift >> 16) - 8 * rd16(c, frame + 2)));
        if (Obj_DrawSprite(c, obj) < 0) return -1;
    }
    return 0;
}

// ---- hit-point palette fader ----------------------------------------------------------------------

int Obj_11C39A_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + OBJ_HP, rd32(c, HB.hp));
    Obj_SetState(c, obj, FADER);
    return 0;
}

// +36 keeps the hit points the boss started with. Each colour channel goes
// from the spent palette toward the full one by hp / start in 8.8.
int Obj_11C3A8_Tick(native_ctx_t* c, uint32_t obj) {
    if (HandBoss_Shutdown(c)) {
        Pal_QueueUpload(c, BOSS_FX_PALETTE_SPENT, BOSS_PALETTE, HAND_BOSS_HP_COLOURS);
        Obj_Free(c, obj);
        return 0;
    }
    const int16_t start = s16at(c, obj + OBJ_HP);
    if (start == 0) return -1;
    const int32_t f = int32_t(rd32(c, HB.hp)) >> 8;
    const int32_t q = f / start;
    // DIVS leaves its dividend when the quotient does not fit a word.
    const int32_t h = q == int16_t(q) ? q : s16(uint32_t(f));
    for (uint32_t i = 0; i < HAND_BOSS_HP_COLOURS; i++) {
        const uint32_t full = rd32(c, BOSS_FX_PALETTE_FULL + 4 * i),
                       spent = rd32(c, BOSS_FX_PALETTE_SPENT + 4 * i);
        uint32_t out = 0;
        for (const uint32_t shift : {16u, 8u, 0u}) {
            const int32_t a = int32_t(full >> shift & 0xFF), b = int32_t(spent >> shift & 0xFF);
            const int32_t step = (int32_t(int16_t(a - b)) * h) >> 8;
            out |= (uint32_t(b + step) & 0xFF) << shift;  // the channel wraps
        }
        wr32(c, HB.hp_palette + 4 * i, out);
    }
    Pal_QueueUpload(c, HB.hp_palette, BOSS_PALETTE, HAND_BOSS_HP_COLOURS);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_OBJ(11BF5C, Obj_11BF5C_Tick)
TQ_WRAP_OBJ(11BFAC, Obj_11BFAC_Tick)
TQ_WRAP_OBJ(11C054, Obj_11C054_Tick)
TQ_WRAP_OBJ(11C1DE, Obj_11C1DE_Tick)
TQ_WRAP_OBJ(11C1FC, Obj_11C1FC_Tick)
TQ_WRAP_OBJ(11C39A, Obj_11C39A_Tick)
TQ_WRAP_OBJ(11C3A8, Obj_11C3A8_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(11BF5C), TQ_ROW_OBJ(11BFAC), TQ_ROW_OBJ(11C054), TQ_ROW_OBJ(11C1DE),
    TQ_ROW_OBJ(11C1FC), TQ_ROW_OBJ(11C39A), TQ_ROW_OBJ(11C3A8),
};

}  // namespace

const tq_native_group_t tq_rows_obj_11BF5C = {"obj_11BF5C", TQ_SUB_HAND_CODED_1, ROWS, std::size(ROWS), nullptr, 0};
