// While the two-form boss's body ploughs along the ground, an emitter under
// it throws off debris that flies off to the left or bounces, and a painter
// stamps damage tiles into playfields 1 to 3 under the emitter, so that the
// ground keeps the boss's track. The emitter publishes its screen position
// in the boss block for the painter.
#include <array>

#include "game/bosses/scripted/obj_187024.h"
#include "game/bosses/scripted/script_boss.h"
#include "game/core/collision.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/ram.h"
#include "game/core/sprite.h"
#include "native/tq_game_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Obj_187024_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18702C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_187246_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18724E_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_187370_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_1873D6_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_18747C_Tick(native_ctx_t* ctx, uint32_t obj);
int Obj_187508_Tick(native_ctx_t* ctx, uint32_t obj);

namespace {

// Where the emitter is on the screen, for the painter.
constexpr uint32_t SB_TRACK_Y = SB_TF_PART_Y;  // s16

// ctl_bits of this boss.
constexpr uint8_t CTL_PLOUGHING = SB_CTL_BIT2, CTL_NO_DEBRIS = SB_CTL_BIT3;

// ---- painter ----

// Rows {s16 y threshold, u16 flags per strip}, the first whose threshold lies
// below the anchor's y giving the flags; past the fifth the flags run on
// into what follows.
constexpr uint32_t ROM_ROWS_END = 0x187246, ROW_BYTES = 12;
// Strip descriptors {u32 playfield tag, u32 tile block, s16 y offset}.
constexpr uint32_t STRIPS = 5, STRIP_BYTES = 10;
constexpr uint32_t STRIP_BLOCK = 4, STRIP_Y = 8;
constexpr uint32_t STRIP_COLUMNS = 8;
constexpr int16_t PAINT_FROM_X = -29;

struct Playfield {
    uint32_t tag, ram, scroll_x, scroll_y;
};
constexpr Playfield PLAYFIELDS[] = {
    {0x1870BA, HW_PF1, RAM_PF1_SCROLL_X, RAM_PF1_SCROLL_Y},
    {0x18712A, HW_PF2, RAM_PF2_SCROLL_X, RAM_PF2_SCROLL_Y},
    {0x18719A, HW_PF3, RAM_PF3_SCROLL_X, RAM_PF3_SCROLL_Y},
};
constexpr uint32_t MAP_CELL = 4, MAP_ROW_CELLS = 32, MAP_MASK = 31;

// ---- emitter and debris ----

constexpr int16_t EMITTER_DX = 15, EMITTER_DY = 54, TRACK_DX = 63;
constexpr int16_t DEBRIS_FROM_Y = 173;
struct Piece {
    uint32_t state;
    uint16_t group, groups;
    uint32_t param;
};
// By the game frame's low two bits.
constexpr Piece PIECES[] = {
    {TWO_FORM_DEBRIS_STATE_FLYING_START, 5, 2, 0xFFE80000},
    {TWO_FORM_DEBRIS_STATE_BOUNCING_START, 5, 2, 0xFFF80000},
    {TWO_FORM_DEBRIS_STATE_FLYING_START, 0, 1, 0xEBD80000},
    {TWO_FORM_DEBRIS_STATE_BOUNCING_START, 0, 1, 0xEBE80000},
};

constexpr uint32_t DEPTH = 88;          // s32 16.16
constexpr uint32_t Y_SPEED = 92;        // s16
constexpr uint32_t FLOOR = 100;         // s16 the start y
constexpr uint32_t FLYING_ANIM = 0x18743C;
constexpr uint16_t FLYING_ATTRIBUTE = 146;
constexpr int16_t FLYING_SPEED = -768, FLYING_PULL = 128;
constexpr int16_t BOUNCING_SPEED = -1536, BOUNCE_RANGE = 512, GRAVITY = 64;
constexpr int16_t GONE_X = -99;
constexpr uint32_t QUARTER_PIXEL = 0x4000;

// Speeds move the anchor a quarter pixel a unit of (speed >> 6).
void move_by(native_ctx_t* c, uint32_t at, int16_t speed) {
    wr32(c, at, rd32(c, at) + uint32_t(int32_t(speed >> 6)) * QUARTER_PIXEL);
}

// One strip: up to eight tile blocks side by side from the emitter's column,
// each left out where its flag bit is set.
void blit_strip(native_ctx_t* c, uint32_t obj, uint32_t desc, uint32_t* cursor, const Playfield& pf) {
    const uint16_t flags = rd16(c, *cursor);
    *cursor += 2;
    const uint32_t col = (uint16_t(rd16(c, pf.scroll_x) + rd16(c, obj + OBJ_WORLD_X)) >> 4) & MAP_MASK;
    const uint32_t row = (uint16_t(rd16(c, pf.scroll_y) + rd16(c, desc + STRIP_Y)) >> 4) & MAP_MASK;
    for (uint32_t k = 0; k < STRIP_COLUMNS; k++) {
        if (flags & (0x80u >> k)) continue;
        const uint32_t cell = ((col + k) & MAP_MASK) + MAP_ROW_CELLS * row;
        Gfx_DrawCompressedTilemap(c, rd32(c, desc + STRIP_BLOCK), pf.ram + MAP_CELL * cell, 0);
    }
}

void paint(native_ctx_t* c, uint32_t obj) {
    const int16_t y = s16at(c, obj + OBJ_WORLD_Y);
    uint32_t row = TWO_FORM_DEBRIS_ROM_ROWS;
    while (row < ROM_ROWS_END && y >= s16at(c, row)) row += ROW_BYTES;
    uint32_t cursor = row + 2;
    for (uint32_t i = 0; i < STRIPS; i++) {
        const uint32_t desc = TWO_FORM_DEBRIS_ROM_STRIPS + STRIP_BYTES * i;
        const uint32_t tag = rd32(c, desc);
        for (const Playfield& pf : PLAYFIELDS)
            if (pf.tag == tag) blit_strip(c, obj, desc, &cursor, pf);
    }
}

// Placed on the emitter with its depth and zoom, the list's first frame shown.
int debris_start(native_ctx_t* c, uint32_t obj, uint32_t list) {
    const uint32_t emitter = rd32(c, obj + OBJ_PARENT);
    const int8_t dx = s8at(c, obj + OBJ_PARAM), dy = s8at(c, obj + OBJ_PARAM + 1);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(rd16(c, emitter + OBJ_WORLD_X) + dx));
    wr16(c, obj + OBJ_WORLD_Y, uint16_t(rd16(c, emitter + OBJ_WORLD_Y) + dy));
    wr32(c, obj + DEPTH, rd32(c, emitter + DEPTH));
    wr16(c, obj + OBJ_ZOOM, rd16(c, emitter + OBJ_ZOOM));
    const uint16_t type = rd16(c, list);
    wr16(c, obj + OBJ_ANIM_TYPE, type);
    wr32(c, obj + OBJ_ANIM_LIST, list + 2);
    switch (type) {
    case 0: return Obj_179550_Tick(c, obj);
    case 1: return Obj_1795F6_Tick(c, obj);
    case 2: return Obj_17960A_Tick(c, obj);
    case 3: return Obj_179572_Tick(c, obj);
    case 5: return Obj_1795A4_Tick(c, obj);
    case 6: return Obj_179632_Tick(c, obj);
    case 7: return Obj_179646_Tick(c, obj);
    case 9: return Obj_179600_Tick(c, obj);
    case 10: return Obj_179614_Tick(c, obj);
    default: return Obj_AnimInit(c, obj, type);
    }
}

int show(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_X, rd16(c, obj + OBJ_WORLD_X));
    wr16(c, obj + OBJ_Y, rd16(c, obj + OBJ_WORLD_Y));
    if (Obj_AnimTick(c, obj, rd16(c, obj + OBJ_ANIM_TYPE)) < 0) return -1;
    sprite_centre(c, obj);
    return 0;
}

}  // namespace

int Obj_187024_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, TWO_FORM_DEBRIS_STATE_PAINTER);
    return 0;
}

int Obj_18702C_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t x = s16at(c, TWO_FORM_DEBRIS_SB_TRACK_X);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(x));
    wr16(c, obj + OBJ_WORLD_Y, rd16(c, SB_TRACK_Y));
    if ((rd8(c, SB_CTL_BITS) & CTL_PLOUGHING) && x >= PAINT_FROM_X) paint(c, obj);
    Obj_SetState(c, obj, TWO_FORM_DEBRIS_STATE_PAINTER);
    return 0;
}

int Obj_187246_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, TWO_FORM_DEBRIS_STATE_EMITTER);
    return 0;
}

int Obj_18724E_Tick(native_ctx_t* c, uint32_t obj) {
    const uint8_t ctl = rd8(c, SB_CTL_BITS);
    if (ctl & CTL_PLOUGHING) {
        const uint32_t body = rd32(c, obj + OBJ_PARENT);
        const uint16_t x = uint16_t(rd16(c, body + OBJ_WORLD_X) + EMITTER_DX);
        const uint16_t y = uint16_t(rd16(c, body + OBJ_WORLD_Y) + EMITTER_DY);
        wr16(c, obj + OBJ_WORLD_X, x);
        wr16(c, obj + OBJ_X, x);
        wr16(c, obj + OBJ_WORLD_Y, y);
        wr16(c, obj + OBJ_Y, y);
        wr32(c, obj + DEPTH, rd32(c, body + DEPTH));
        wr16(c, obj + OBJ_ZOOM, rd16(c, body + OBJ_ZOOM));
        Obj_BossMapScreenPos(c, obj);
        wr16(c, TWO_FORM_DEBRIS_SB_TRACK_X, uint16_t(rd16(c, obj + OBJ_X) - TRACK_DX));
        wr16(c, SB_TRACK_Y, rd16(c, obj + OBJ_Y));
        if (!(ctl & CTL_NO_DEBRIS) && s16at(c, body + OBJ_WORLD_Y) > DEBRIS_FROM_Y) {
            const Piece& p = PIECES[rd16(c, RAM_GAME_FRAME) & 3];
            Obj_Spawn(c, obj, p.state, p.group, p.groups, p.param);
        }
    }
    Obj_SetState(c, obj, TWO_FORM_DEBRIS_STATE_EMITTER);
    return 0;
}

int Obj_187370_Tick(native_ctx_t* c, uint32_t obj) {
    if (debris_start(c, obj, FLYING_ANIM) < 0) return -1;
    wr16(c, obj + OBJ_FLIP, FLYING_ATTRIBUTE);
    wr16(c, obj + OBJ_SPEED, uint16_t(FLYING_SPEED));
    Obj_SetState(c, obj, TWO_FORM_DEBRIS_STATE_FLYING);
    return 0;
}

// Flies off to the left ever faster until its list has ended.
int Obj_1873D6_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t speed = int16_t(rd16(c, obj + OBJ_SPEED) - FLYING_PULL);
    wr16(c, obj + OBJ_SPEED, uint16_t(speed));
    move_by(c, obj + OBJ_WORLD_X, speed);
    if (show(c, obj) < 0) return -1;
    Obj_BossMapScreenPos(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_ANIM_TIMER) < 0) Obj_Free(c, obj);
    else Obj_SetState(c, obj, TWO_FORM_DEBRIS_STATE_FLYING);
    return 0;
}

int Obj_18747C_Tick(native_ctx_t* c, uint32_t obj) {
    const bool b = rd16(c, RAM_RNG_SEED) & 0x02;
    if (debris_start(c, obj, rd32(c, b ? TWO_FORM_DEBRIS_ROM_BOUNCING_ANIM_B : TWO_FORM_DEBRIS_ROM_BOUNCING_ANIM_A)) < 0) return -1;
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + Y_SPEED, uint16_t(-int32_t(Obj_RandRangeU(c, uint16_t(BOUNCE_RANGE))) - BOUNCE_RANGE));
    wr16(c, obj + OBJ_SPEED, uint16_t(BOUNCING_SPEED));
    wr16(c, obj + FLOOR, rd16(c, obj + OBJ_WORLD_Y));
    Obj_SetState(c, obj, TWO_FORM_DEBRIS_STATE_BOUNCING);
    return 0;
}

// Thrown up and to the left; it breaks where it lands, or the bomb's vortex
// takes it with one of four landed frames.
int Obj_187508_Tick(native_ctx_t* c, uint32_t obj) {
    const int16_t fall = int16_t(rd16(c, obj + Y_SPEED) + GRAVITY);
    wr16(c, obj + Y_SPEED, uint16_t(fall));
    move_by(c, obj + OBJ_WORLD_X, s16at(c, obj + OBJ_SPEED));
    move_by(c, obj + OBJ_WORLD_Y, fall);
    if (show(c, obj) < 0) return -1;
    if (s16at(c, obj + OBJ_WORLD_X) < GONE_X) {
        Obj_Free(c, obj);
        return 0;
    }
    if (s16at(c, obj + OBJ_WORLD_Y) < s16at(c, obj + FLOOR)) {
        Obj_BossMapScreenPos(c, obj);
        if (Obj_DrawSprite(c, obj) < 0) return -1;
        Obj_SetState(c, obj, TWO_FORM_DEBRIS_STATE_BOUNCING);
        return 0;
    }
    if (!Bomb_VortexOpen(c)) {
        Obj_Free(c, obj);
        return 0;
    }
    const uint32_t pick = (uint32_t(rd16(c, RAM_RNG_SEED)) * 2) & 0xC;
    wr32(c, obj + OBJ_FRAME, rd32(c, TWO_FORM_DEBRIS_ROM_LANDED_FRAMES + pick));
    return Obj_ExplodeTick(c, obj) < 0 ? -1 : 0;
}

TQ_WRAP_OBJ(187024, Obj_187024_Tick)
TQ_WRAP_OBJ(18702C, Obj_18702C_Tick)
TQ_WRAP_OBJ(187246, Obj_187246_Tick)
TQ_WRAP_OBJ(18724E, Obj_18724E_Tick)
TQ_WRAP_OBJ(187370, Obj_187370_Tick)
TQ_WRAP_OBJ(1873D6, Obj_1873D6_Tick)
TQ_WRAP_OBJ(18747C, Obj_18747C_Tick)
TQ_WRAP_OBJ(187508, Obj_187508_Tick)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(187024), TQ_ROW_OBJ(18702C), TQ_ROW_OBJ(187246), TQ_ROW_OBJ(18724E),
    TQ_ROW_OBJ(187370), TQ_ROW_OBJ(1873D6), TQ_ROW_OBJ(18747C), TQ_ROW_OBJ(187508),
};

}  // namespace

const tq_native_group_t tq_rows_obj_187024 = {"obj_187024", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
