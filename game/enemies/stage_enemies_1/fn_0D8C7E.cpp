// Wall blocks. The dispatcher's object spawns a set of blocks by number and
// frees itself a frame later. A block takes its frame, stats, box and place
// from its record: a solid one writes its shape into the terrain bitmap and
// is never hit; a breakable one can be shot, always pays 100 points, and
// bursts into the fragments its record lists, which play their animation
// where they are and vanish.
#include <array>

#include "game/core/collision.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/sprite.h"
#include "game/enemies/stage_enemies_1/depth_driller_blocks.h"
#include "game/enemies/stage_enemies_1/drop_turret_pod.h"
#include "game/enemies/stage_enemies_1/enemy_common.h"
#include "game/enemies/stage_enemies_1/stat_steps.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t BLOCK = 0x0D8DC4, BLOCK_END = 0x0D8E42, FRAGMENT_START = 0x0D8F4C, FRAGMENT = 0x0D8F9A;
constexpr uint32_t ROM_BLOCK_RECORDS = 0x0D8E50;  // u32 by block number
constexpr uint32_t LIST_FRAGMENT = 0x0D8FCE;
constexpr uint32_t BLOCK_POINTS = 100;  // whatever the record holds
constexpr int16_t GONE_LEFT_OF = -127;
constexpr uint32_t MOST_FRAGMENTS = 128;

// The block record.
enum : uint32_t {
    R_FRAME = 0,        // u32
    R_HP = 4,           // u16
    R_ATTACK = 6,       // u16
    R_DX = 8,           // s8 from the spawning object
    R_DY = 9,           // s8
    R_BOX_LEFT = 10,    // s8, then top, right, bottom
    R_COLL_FLAGS = 14,  // u8; non-zero: a solid block
    R_FRAGMENTS = 15,   // u8 count, then a u32 parameter each
    R_TERRAIN = 16,     // solid blocks: u16 row count, then a u16 mask a row
};

enum : uint32_t {
    B_RECORD_TAIL = 12,  // u32 the record's fragment count byte
};

uint32_t pixel_long(uint32_t pixel_word, int8_t offset) { return uint32_t(uint16_t(pixel_word + uint32_t(int32_t(offset)))) << 16; }

}  // namespace

// Frees the record in A0, as the charge's end state does.
int Fn_0D8C7E(native_ctx_t* c, native_regs_t* r) { return Fn_0D609A(c, r); }

// Frees the record in A0, as the charge's end state does.
int Fn_0D8CEE(native_ctx_t* c, native_regs_t* r) { return Fn_0D609A(c, r); }

int Obj_D8D22_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

int Obj_D8D30_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_ResetFields(c, obj);
    wr8(c, obj + OBJ_BASE_COLOUR, 0);
    const uint32_t rec = rd32(c, ROM_BLOCK_RECORDS + 4 * uint32_t(rd16(c, obj + OBJ_PARAM + 2)));
    const uint32_t parent = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_X, pixel_long(rd16(c, parent + OBJ_X), s8at(c, rec + R_DX)));
    wr32(c, obj + OBJ_Y, pixel_long(rd16(c, parent + OBJ_Y), s8at(c, rec + R_DY)));
    wr32(c, obj + OBJ_FRAME, rd32(c, rec + R_FRAME));
    wr32(c, obj + OBJ_HP, uint32_t(rd16(c, rec + R_HP)) << 16);
    wr32(c, obj + OBJ_ATTACK, uint32_t(rd16(c, rec + R_ATTACK)) << 16);
    wr16(c, obj + OBJ_BOX_LEFT, uint16_t(s8at(c, rec + R_BOX_LEFT)));
    wr16(c, obj + OBJ_BOX_TOP, uint16_t(s8at(c, rec + R_BOX_LEFT + 1)));
    wr16(c, obj + OBJ_BOX_RIGHT, uint16_t(s8at(c, rec + R_BOX_LEFT + 2)));
    wr16(c, obj + OBJ_BOX_BOTTOM, uint16_t(s8at(c, rec + R_BOX_LEFT + 3)));
    const uint8_t solid = rd8(c, rec + R_COLL_FLAGS);
    wr8(c, obj + OBJ_COLL_FLAGS, solid);
    wr32(c, obj + B_RECORD_TAIL, rec + R_FRAGMENTS);
    if (solid && Terrain_EditRows(c, s16at(c, obj + OBJ_X), s16at(c, obj + OBJ_Y), rec + R_TERRAIN,
                                  TerrainEdit::fill) < 0)
        return -1;
    Obj_SetState(c, obj, BLOCK);
    return 0;
}

int Obj_D8DC4_Tick(native_ctx_t* c, uint32_t obj) {
    if (Stat_Destroyed(c, obj)) {
        const uint32_t killer = Obj_0CBDDE(c, obj);
        wr32(c, killer + coll_rec::SCORE, rd32(c, killer + coll_rec::SCORE) + BLOCK_POINTS);
        const uint32_t tail = rd32(c, obj + B_RECORD_TAIL);
        const uint32_t n = rd8(c, tail);
        if (n >= 1 && n <= MOST_FRAGMENTS)
            for (uint32_t i = 0; i < n; i++)
                Obj_Spawn(c, obj, FRAGMENT_START, ENEMY_GROUP_FIRST, GROUP_PAIR, rd32(c, tail + 1 + 4 * i));
        Obj_SetState(c, obj, BLOCK_END);
        return 0;
    }
    Obj_SubScrollVel(c, obj);
    if (rd8(c, obj + OBJ_COLL_FLAGS) == 0) Obj_0D0DC2(c, obj);
    if (Obj_DrawSprite(c, obj) < 0) return -1;
    const int16_t x = s16at(c, obj + OBJ_X), y = s16at(c, obj + OBJ_Y);
    const bool shown = x >= GONE_LEFT_OF && y >= s16at(c, ROM_PLAY_Y_MIN) && y <= s16at(c, ROM_PLAY_Y_MAX);
    Obj_SetState(c, obj, shown ? BLOCK : BLOCK_END);
    return 0;
}

int Obj_D8E42_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

int Fn_0D8F4C(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    Obj_ResetFields(c, obj);
    const uint32_t block = rd32(c, obj + OBJ_PARENT), param = rd32(c, obj + OBJ_PARAM);
    const uint32_t dx = uint32_t(int32_t(int8_t(param >> 24)) - 16) << 16;
    const uint32_t dy = uint32_t(int32_t(int8_t(param >> 16)) - 16) << 16;
    wr32(c, obj + OBJ_X, rd32(c, block + OBJ_X) + dx);
    wr32(c, obj + OBJ_Y, rd32(c, block + OBJ_Y) + dy);
    const uint32_t heading = (param >> 8) & 0xFF;
    wr16(c, obj + OBJ_ANGLE, uint16_t(heading));
    wr16(c, obj + OBJ_SPEED, 0);
    Obj_SetState(c, obj, FRAGMENT);
    r->d[0] = heading;
    r->a[1] = block;
    return 0;
}

int Fn_0D8F9A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    uint16_t counter = 0;
    const uint32_t before = r->d[1];
    const int stepped = Obj_AnimFrameStepD1(c, obj, LIST_FRAGMENT, &counter);
    if (stepped < 0) return -1;
    if (Stat_ListEnded(c, obj, LIST_FRAGMENT)) {
        Obj_Free(c, obj);
        tq_set_low_word(&r->d[0], rd16(c, obj + OBJ_ANIM_LIST));
        // The step leaves its counter in D1 whenever it counted a frame.
        r->d[1] = stepped ? (before & 0xFFFF0000) | counter : before;
        r->a[1] = LIST_FRAGMENT;
        return 0;
    }
    // Fragments are spawned with no speed, so this leaves them where they are.
    const int32_t speed = s16at(c, obj + OBJ_SPEED);
    const uint32_t a = rd16(c, obj + OBJ_ANGLE) & 0xFF;
    const uint32_t x_step = uint32_t(speed * s16at(c, ROM_SINE + 2 * (a + 64)));
    const uint32_t y_step = uint32_t(speed * s16at(c, ROM_SINE + 2 * a));
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + x_step);
    wr32(c, obj + OBJ_Y, rd32(c, obj + OBJ_Y) + y_step);
    r->d[1] = x_step;
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    Obj_SetState(c, obj, FRAGMENT);
    return 0;
}

TQ_WRAP_FN(0D8C7E)
TQ_WRAP_FN(0D8CEE)
TQ_WRAP_OBJ(0D8D22, Obj_D8D22_Tick)
TQ_WRAP_OBJ(0D8D30, Obj_D8D30_Tick)
TQ_WRAP_OBJ(0D8DC4, Obj_D8DC4_Tick)
TQ_WRAP_OBJ(0D8E42, Obj_D8E42_Tick)
TQ_WRAP_FN(0D8F4C)
TQ_WRAP_FN(0D8F9A)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(0D8C7E),  TQ_ROW_FN(0D8CEE),  TQ_ROW_OBJ(0D8D22), TQ_ROW_OBJ(0D8D30),
    TQ_ROW_OBJ(0D8DC4), TQ_ROW_OBJ(0D8E42), TQ_ROW_FN(0D8F4C),  TQ_ROW_FN(0D8F9A),
};
}  // namespace

const tq_native_group_t tq_rows_fn_0D8C7E = {"fn_0D8C7E", TQ_SUB_STAGE_ENEMIES_1, ROWS, std::size(ROWS), nullptr, 0};
