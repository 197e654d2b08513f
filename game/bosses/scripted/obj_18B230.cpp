// The escort craft of the core boss's intro. An escort is an invisible
// carrier that flies its list script in from the right; what the player sees
// and shoots is its damage-relay part, which rides on it, passes the hits it
// takes on to the carrier (scaled by the boss's damage percentages) and
// carries a decoration that follows the relay's frame.
#include <array>

#include "game/bosses/scripted/obj_18B230.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "game/core/sound_cmd.h"
#include "game/core/sounds.h"
#include "game/core/sprite.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_18B230_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18B2CA_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18B3AE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18B3CC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18B41C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18B4B8_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18B4E8_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t ESCORT_SCRIPT = 0x18B3C2;
constexpr uint32_t ESCORT_POINTS = 20000;
constexpr int16_t LEFT_EDGE = -149;  // an escort further left has flown past
constexpr uint8_t FLASH = 6, FLASH_AFTER = 8;

// The relay's and the decoration's start records, each followed by its
// animation type word and list; the decoration's offsets by the relay's frame.
constexpr uint32_t RELAY_RECORD = 0x18B59C, DECORATION_RECORD = 0x18B5B8;
constexpr uint32_t RELAY_ANIM = 0x18B5D4, DECORATION_ANIM = 0x18B600;
constexpr uint32_t DECORATION_ROWS = 6;

constexpr uint32_t DECORATION = 12;  // relay: u32 its decoration

// Rides on the parent, animates, and is drawn in the parent's colour.
int ride(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_FollowParent(c, obj);
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    wr8(c, obj + OBJ_COLOUR, rd8(c, rd32(c, obj + OBJ_PARENT) + OBJ_COLOUR));
    return 0;
}

}  // namespace

// ---- escort --------------------------------------------------------------------

int Obj_18B230_Tick(native_ctx_t* c, uint32_t obj) {
    const uint16_t n = rd16(c, obj + OBJ_PARAM + 2);
    wr16(c, obj + OBJ_ANGLE, 0x8000);
    wr16(c, obj + OBJ_SPEED, uint16_t(512 + Obj_RandRangeU(c, 512)));
    wr16(c, obj + OBJ_WORLD_X, uint16_t(500 + Obj_RandRange(c, 32)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(28 * n + Obj_RandRange(c, 25)));
    wr32(c, obj + OBJ_SCRIPT, ESCORT_SCRIPT);
    wr16(c, obj + OBJ_SCRIPT_TIMER, rd16(c, ESCORT_SCRIPT + E_FRAMES));
    wr16(c, obj + OBJ_LOOP_COUNT, 0);
    Obj_Spawn(c, obj, STATE_ESCORT_RELAY, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0);
    wr16(c, obj + OBJ_OWN_COLOUR, 0);
    wr8(c, obj + OBJ_HIT_BY, 0);
    wr8(c, obj + OBJ_COLL_FLAGS, 8);
    wr32(c, obj + OBJ_HP, 10u << 16);
    wr32(c, obj + OBJ_ATTACK, 1u << 16);
    Obj_SetState(c, obj, CORE_ESCORT_STATE_ESCORT);
    return 0;
}

int Obj_18B2CA_Tick(native_ctx_t* c, uint32_t obj) {
    if (int32_t(rd32(c, obj + OBJ_HP)) > 0) {
        Obj_FlashColour(c, obj, FLASH, FLASH_AFTER);
        ScriptBoss_VortexReaction(c, obj, 256);
        if (Obj_Script10(c, obj) < 0) return -1;
        if (s16at(c, obj + OBJ_WORLD_X) >= LEFT_EDGE) return 0;
    }
    // Shot down, or flown past on the left (which cleared +53 above: no points).
    Obj_Spawn(c, obj, STATE_DEATH_PIECE, ENEMY_GROUP_FIRST, GROUP_PAIR, 0);
    Sound_PlayCmd(c, rd8(c, RAM_SND_ALT) ? SOUND_EXPLOSION + SOUND_ALT_SHIFT : SOUND_EXPLOSION);
    ScriptBoss_PayKiller(c, obj, ESCORT_POINTS);
    wr8(c, obj + SBO_BODY_FLAGS, rd8(c, obj + SBO_BODY_FLAGS) | SBO_DEAD);
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, CORE_ESCORT_STATE_ESCORT_GONE);
    return 0;
}

int Obj_18B3AE_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_WaitOver(c, obj)) Obj_Free(c, obj);
    return 0;
}

// ---- damage relay ---------------------------------------------------------------

int Obj_18B3CC_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_1848D6(c, obj, RELAY_RECORD);
    if (ScriptBoss_StartAnim(c, obj, RELAY_ANIM) < 0) return -1;
    wr32(c, obj + DECORATION, Obj_Spawn(c, obj, CORE_ESCORT_STATE_DECORATION_START, EXPLOSION_GROUP_FIRST, GROUP_PAIR, 0));
    Obj_SetState(c, obj, CORE_ESCORT_STATE_RELAY);
    return 0;
}

int Obj_18B41C_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    ScriptBoss_RelayHit(c, obj);
    if ((rd8(c, parent + SBO_BODY_FLAGS) & SBO_DEAD) || (rd8(c, SB_CTL_BITS) & SB_CTL_BIT3)) {
        Obj_Free(c, rd32(c, obj + DECORATION));
        Obj_Free(c, obj);
        return 0;
    }
    if (ride(c, obj) < 0) return -1;
    wr8(c, obj + OBJ_HIT_BY, 0);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    Coll_AddTarget(c, obj);
    return 0;
}

// ---- decoration ---------------------------------------------------------------------

int Obj_18B4B8_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_1848D6(c, obj, DECORATION_RECORD);
    if (ScriptBoss_StartAnim(c, obj, DECORATION_ANIM) < 0) return -1;
    Obj_SetState(c, obj, CORE_ESCORT_STATE_DECORATION);
    return 0;
}

int Obj_18B4E8_Tick(native_ctx_t* c, uint32_t obj) {
    // The offsets that go with the relay's frame. A frame not in the table
    // leaves the search one row past its end, on the relay record's words.
    const uint32_t frame = rd32(c, rd32(c, obj + OBJ_PARENT) + OBJ_FRAME);
    uint32_t row = CORE_ESCORT_DECORATION_OFFSETS;
    for (uint32_t n = 0; n < DECORATION_ROWS && rd32(c, row) != frame; n++) row += 8;
    wr16(c, obj + OBJ_REL_X, rd16(c, row + 4));
    wr16(c, obj + OBJ_REL_Y, rd16(c, row + 6));
    if (ride(c, obj) < 0) return -1;
    return Obj_DrawSprite(c, obj);
}

TQ_WRAP_OBJ(18B230, Obj_18B230_Tick)
TQ_WRAP_OBJ(18B2CA, Obj_18B2CA_Tick)
TQ_WRAP_OBJ(18B3AE, Obj_18B3AE_Tick)
TQ_WRAP_OBJ(18B3CC, Obj_18B3CC_Tick)
TQ_WRAP_OBJ(18B41C, Obj_18B41C_Tick)
TQ_WRAP_OBJ(18B4B8, Obj_18B4B8_Tick)
TQ_WRAP_OBJ(18B4E8, Obj_18B4E8_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(18B230), TQ_ROW_OBJ(18B2CA), TQ_ROW_OBJ(18B3AE), TQ_ROW_OBJ(18B3CC),
    TQ_ROW_OBJ(18B41C), TQ_ROW_OBJ(18B4B8), TQ_ROW_OBJ(18B4E8),
};

}  // namespace

const tq_native_group_t tq_rows_obj_18B230 = {"obj_18B230", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
