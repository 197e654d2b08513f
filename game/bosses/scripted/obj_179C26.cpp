// Death pieces of the scripted bosses: short-lived explosion, smoke, spark
// and flash sprites around a boss. They share one live count in the block,
// death_pieces, which keeps a burning boss from filling the pools: a starter
// refuses while the count is above 30. How a refusal treats the count
// differs from starter to starter: four of them lower a count they never
// raised, as the game's own starters do.
#include <array>

#include "game/bosses/scripted/obj_179C26.h"
#include "game/bosses/scripted/script_boss.h"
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

int Obj_179C26_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_179C6E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A070_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_179D26_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_179DCC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_179DEE_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_179E7A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_179ED0_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_179F6C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A016_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A122_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A42A_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A3F4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_17A420_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t STATE_17A420 = 0x17A420;

constexpr int16_t PIECES_MAX = 30;  // starters refuse above this many live pieces
constexpr int16_t FLASHES_MAX = 8;  // the flash counts itself first and refuses above this

constexpr uint32_t PIECE_SPIN = 92;  // u8 of the smoke pieces
constexpr uint16_t ANIM_ENDED = 0x8000;

// Animation lists (type word first) and list scripts of the starters.
constexpr uint32_t ANIM_179D26 = 0x179D5E, ANIM_DEATH = 0x179E28, ANIM_179F6C = 0x179FCE;
constexpr uint32_t ANIM_SPARK = 0x17A190, ANIM_17A42A = 0x17A4D6, ANIM_17A3F4 = 0x17A4A8, ANIM_FLASH = 0x17A0D6;
constexpr uint32_t SCRIPT_SMOKE = 0x179EBC, SCRIPT_179F6C = 0x17A002;
constexpr uint32_t SCRIPT_SPARK = 0x17A1D4, SCRIPT_17A42A = 0x17A504;

int16_t pieces(native_ctx_t* c) { return s16at(c, SB_DEATH_PIECES); }
void count(native_ctx_t* c, int16_t by) { wr16(c, SB_DEATH_PIECES, uint16_t(pieces(c) + by)); }

// Anchor at the parent's anchor moved by the parameter's words (x high, y low).
void place(native_ctx_t* c, uint32_t obj) {
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, parent + OBJ_WORLD_X) + rd16(c, obj + OBJ_PARAM)));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, parent + OBJ_WORLD_Y) + rd16(c, obj + OBJ_PARAM + 2)));
}

// A piece that starts: one more in the count, plain attribute and full size,
// its animation started (one of the two explosion lists at random when no
// list is given). -1 when the animation service declines.
constexpr uint32_t RANDOM_LIST = 0;
int start(native_ctx_t* c, uint32_t obj, uint32_t list) {
    count(c, 1);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    return list == RANDOM_LIST ? Obj_AnimList179B06(c, obj) : ScriptBoss_StartAnim(c, obj, list);
}

// Refusals: freed, with or without taking one off the count.
int refuse(native_ctx_t* c, uint32_t obj, bool uncount) {
    if (uncount) count(c, -1);
    Obj_Free(c, obj);
    return 0;
}

// The sprite at the anchor, animated, centred and drawn; an ended animation
// ends the piece.
int show(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (rd16(c, obj + OBJ_ANIM_TIMER) & ANIM_ENDED) {
        count(c, -1);
        Obj_Free(c, obj);
    }
    return 0;
}

}  // namespace

// ---- runners -----------------------------------------------------------------------

int Obj_179C26_Tick(native_ctx_t* c, uint32_t obj) { return show(c, obj); }

int Obj_179C6E_Tick(native_ctx_t* c, uint32_t obj) {
    if (Obj_Script10(c, obj) < 0) return -1;
    return show(c, obj);
}

// The flash sticks to its parent.
int Obj_17A070_Tick(native_ctx_t* c, uint32_t obj) {
    ScriptBoss_FollowParent(c, obj);
    return show(c, obj);
}

// ---- starters ----------------------------------------------------------------------

int Obj_179D26_Tick(native_ctx_t* c, uint32_t obj) {
    if (pieces(c) > PIECES_MAX) return refuse(c, obj, true);
    if (start(c, obj, ANIM_179D26) < 0) return -1;
    place(c, obj);
    Obj_SetState(c, obj, STATE_PIECE_STILL);
    return 0;
}

int Obj_179DCC_Tick(native_ctx_t* c, uint32_t obj) {
    if (pieces(c) > PIECES_MAX) return refuse(c, obj, false);
    if (start(c, obj, RANDOM_LIST) < 0) return -1;
    place(c, obj);
    Obj_SetState(c, obj, STATE_PIECE_STILL);
    return 0;
}

int Obj_179DEE_Tick(native_ctx_t* c, uint32_t obj) {
    if (pieces(c) > PIECES_MAX) return refuse(c, obj, true);
    if (start(c, obj, ANIM_DEATH) < 0) return -1;
    place(c, obj);
    Obj_SetState(c, obj, STATE_PIECE_STILL);
    return 0;
}

int Obj_179E7A_Tick(native_ctx_t* c, uint32_t obj) {
    if (pieces(c) > PIECES_MAX) return refuse(c, obj, true);
    if (start(c, obj, RANDOM_LIST) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, SCRIPT_SMOKE);
    place(c, obj);
    wr8(c, obj + PIECE_SPIN, uint8_t(Obj_RandRange(c, 2)));
    Obj_SetState(c, obj, STATE_PIECE_FLYING);
    return 0;
}

int Obj_179ED0_Tick(native_ctx_t* c, uint32_t obj) {
    if (pieces(c) > PIECES_MAX) return refuse(c, obj, false);
    if (start(c, obj, RANDOM_LIST) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, ROM_PUFF_SCRIPT);
    place(c, obj);
    wr8(c, obj + OBJ_ANGLE, uint8_t(Obj_RandRange(c, 16)));
    Obj_SetState(c, obj, STATE_PIECE_FLYING);
    return 0;
}

int Obj_179F6C_Tick(native_ctx_t* c, uint32_t obj) {
    if (pieces(c) > PIECES_MAX) return refuse(c, obj, false);
    if (start(c, obj, ANIM_179F6C) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, SCRIPT_179F6C);
    place(c, obj);
    Sound_PlayHooked(c, SOUND_SMOKE);
    Obj_SetState(c, obj, STATE_PIECE_FLYING);
    return 0;
}

int Obj_17A122_Tick(native_ctx_t* c, uint32_t obj) {
    if (pieces(c) > PIECES_MAX) return refuse(c, obj, true);
    if (start(c, obj, ANIM_SPARK) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, SCRIPT_SPARK);
    place(c, obj);
    wr8(c, obj + OBJ_ANGLE, uint8_t(Obj_RandRange(c, 16)));
    wr16(c, obj + OBJ_SPEED, uint16_t(512 + Obj_RandRange(c, 256)));
    Obj_SetState(c, obj, STATE_PIECE_FLYING);
    return 0;
}

// Debris thrown back from the parent's heading.
void throw_back(native_ctx_t* c, uint32_t obj) {
    count(c, 1);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    ScriptBoss_BeginScript(c, obj, SCRIPT_17A42A);
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr16(c, obj + OBJ_WORLD_X, rd16(c, parent + OBJ_WORLD_X));
    wr16(c, obj + OBJ_WORLD_Y, rd16(c, parent + OBJ_WORLD_Y));
    wr8(c, obj + OBJ_ANGLE, uint8_t(rd8(c, parent + OBJ_ANGLE) - 128 + Obj_RandRange(c, 10)));
    wr16(c, obj + OBJ_SPEED, 2);
}

// The count is tested only once the animation has started.
int Obj_17A42A_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_StartAnim(c, obj, ANIM_17A42A) < 0) return -1;
    if (pieces(c) > PIECES_MAX) return refuse(c, obj, false);
    throw_back(c, obj);
    Obj_SetState(c, obj, STATE_PIECE_FLYING);
    return 0;
}

// The same debris a frame late, with an animation of its own.
int Obj_17A3F4_Tick(native_ctx_t* c, uint32_t obj) {
    if (ScriptBoss_StartAnim(c, obj, ANIM_17A3F4) < 0) return -1;
    wr16(c, obj + OBJ_TIMER, 1);
    Obj_SetState(c, obj, STATE_17A420);
    return 0;
}

// Its refusal and anything but a plain timed animation are the game's.
int Obj_17A420_Tick(native_ctx_t* c, uint32_t obj) {
    if (pieces(c) > PIECES_MAX || rd16(c, obj + OBJ_ANIM_TYPE) != 0) return -1;
    throw_back(c, obj);
    Obj_SetState(c, obj, STATE_PIECE_FLYING);
    return 0;
}

// The hit flash counts itself before its test, against a limit of its own.
int Obj_17A016_Tick(native_ctx_t* c, uint32_t obj) {
    count(c, 1);
    if (pieces(c) > FLASHES_MAX) return refuse(c, obj, true);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    // The animation can decline: it goes before the sound, which no decline takes back.
    if (ScriptBoss_StartAnim(c, obj, ANIM_FLASH) < 0) return -1;
    wr16(c, obj + OBJ_REL_X, rd16(c, obj + OBJ_PARAM));
    wr16(c, obj + OBJ_REL_Y, rd16(c, obj + OBJ_PARAM + 2));
    Sound_PlayCmd(c, rd8(c, RAM_SND_ALT) ? SOUND_HIT + SOUND_ALT_SHIFT : SOUND_HIT);
    Obj_SetState(c, obj, DEATH_PIECE_STATE_STUCK);
    return 0;
}

TQ_WRAP_OBJ(179C26, Obj_179C26_Tick)
TQ_WRAP_OBJ(179C6E, Obj_179C6E_Tick)
TQ_WRAP_OBJ(17A070, Obj_17A070_Tick)
TQ_WRAP_OBJ(179D26, Obj_179D26_Tick)
TQ_WRAP_OBJ(179DCC, Obj_179DCC_Tick)
TQ_WRAP_OBJ(179DEE, Obj_179DEE_Tick)
TQ_WRAP_OBJ(179E7A, Obj_179E7A_Tick)
TQ_WRAP_OBJ(179ED0, Obj_179ED0_Tick)
TQ_WRAP_OBJ(179F6C, Obj_179F6C_Tick)
TQ_WRAP_OBJ(17A016, Obj_17A016_Tick)
TQ_WRAP_OBJ(17A122, Obj_17A122_Tick)
TQ_WRAP_OBJ(17A42A, Obj_17A42A_Tick)
TQ_WRAP_OBJ(17A3F4, Obj_17A3F4_Tick)
TQ_WRAP_OBJ(17A420, Obj_17A420_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(179C26), TQ_ROW_OBJ(179C6E), TQ_ROW_OBJ(17A070), TQ_ROW_OBJ(179D26),
    TQ_ROW_OBJ(179DCC), TQ_ROW_OBJ(179DEE), TQ_ROW_OBJ(179E7A), TQ_ROW_OBJ(179ED0),
    TQ_ROW_OBJ(179F6C), TQ_ROW_OBJ(17A016), TQ_ROW_OBJ(17A122), TQ_ROW_OBJ(17A42A),
    TQ_ROW_OBJ(17A3F4), TQ_ROW_OBJ(17A420),
};

}  // namespace

const tq_native_group_t tq_rows_obj_179C26 = {"obj_179C26", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
