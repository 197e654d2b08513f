// The core boss's playfield part and its line-RAM fades. The body is a tile
// picture on playfield 2: the part scrolls that playfield so that the
// picture sits at the core's anchor plus the part's offsets, and draws its
// own sprite beside it. The fades blend the picture in or out by rewriting
// the blend word of every display line.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/hw.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/core/tasks.h"
#include "game/objects/objects_rom.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_18A4D4_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A4EC_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A540_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A550_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A572_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18A582_Tick(native_ctx_t* ctx, uint32_t obj);
void Obj_18A5A4(native_ctx_t* ctx, uint32_t obj);

namespace {

constexpr uint32_t SPRITE_DX = 82, SPRITE_DY = 86;  // s16: the fraction words of the anchor

// Fades: the blend level is a 16.16 long; just under a fifth a frame.
constexpr uint32_t LEVEL = 100;
constexpr uint32_t LEVEL_STEP = 0x3333;
constexpr int16_t LEVEL_TOP = 8;

int16_t whole_level(native_ctx_t* c, uint32_t obj) { return s16at(c, obj + LEVEL); }

}  // namespace

int Obj_18A4D4_Tick(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr32(c, obj + OBJ_FRAME, ROM_FRAME_BLANK);
    Obj_SetState(c, obj, 0x18A4EC);
    return 0;
}

int Obj_18A4EC_Tick(native_ctx_t* c, uint32_t obj) {
    const uint32_t core = rd32(c, obj + OBJ_PARENT);
    const uint16_t x = rd16(c, core + OBJ_WORLD_X), y = rd16(c, core + OBJ_WORLD_Y);
    wr16(c, RAM_PF2_SCROLL_X, uint16_t(-(x + rd16(c, obj + OBJ_REL_X))));
    wr16(c, RAM_PF2_SCROLL_Y, uint16_t(-(y + rd16(c, obj + OBJ_REL_Y))));
    wr16(c, obj + OBJ_X, uint16_t(x + rd16(c, obj + SPRITE_DX)));
    wr16(c, obj + OBJ_Y, uint16_t(y + rd16(c, obj + SPRITE_DY)));
    sprite_centre(c, obj);
    return Obj_DrawSprite(c, obj);
}

// Blend word of every line for the whole level L, held to 0..8: 0xBFB7 at 0,
// 0xBBBB at 4, 0xB7BF at 8.
void Obj_18A5A4(native_ctx_t* c, uint32_t obj) {
    int16_t l = whole_level(c, obj);
    if (l < 0) l = 0;
    if (l > LEVEL_TOP) l = LEVEL_TOP;
    const uint16_t word = uint16_t(0xBFB7 - 0x00FF * l);
    const uint32_t t = ScriptBoss_LineTable(c, HW_LINE_BLEND);
    for (uint32_t i = 0; i < SB_LINE_WORDS; i++) wr16(c, t + 2 * i, word);
}

int Obj_18A540_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + LEVEL, 0);
    Obj_SetState(c, obj, 0x18A550);
    return 0;
}

int Obj_18A550_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_18A5A4(c, obj);
    wr32(c, obj + LEVEL, rd32(c, obj + LEVEL) + LEVEL_STEP);
    if (whole_level(c, obj) > LEVEL_TOP) Obj_Free(c, obj);
    return 0;
}

int Obj_18A572_Tick(native_ctx_t* c, uint32_t obj) {
    wr32(c, obj + LEVEL, uint32_t(LEVEL_TOP) << 16);
    Obj_SetState(c, obj, 0x18A582);
    return 0;
}

int Obj_18A582_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_18A5A4(c, obj);
    wr32(c, obj + LEVEL, rd32(c, obj + LEVEL) - LEVEL_STEP);
    if (whole_level(c, obj) < 0) Obj_Free(c, obj);
    return 0;
}

TQ_WRAP_OBJ(18A4D4, Obj_18A4D4_Tick)
TQ_WRAP_OBJ(18A4EC, Obj_18A4EC_Tick)
TQ_WRAP_OBJ(18A540, Obj_18A540_Tick)
TQ_WRAP_OBJ(18A550, Obj_18A550_Tick)
TQ_WRAP_OBJ(18A572, Obj_18A572_Tick)
TQ_WRAP_OBJ(18A582, Obj_18A582_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(18A4D4), TQ_ROW_OBJ(18A4EC), TQ_ROW_OBJ(18A540),
    TQ_ROW_OBJ(18A550), TQ_ROW_OBJ(18A572), TQ_ROW_OBJ(18A582),
};

}  // namespace

const tq_native_group_t tq_rows_obj_18A4D4 = {"obj_18A4D4", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
