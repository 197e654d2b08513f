// Starts of the boss debris pieces: a still piece, one that flies a list
// script, and one flung from a point on a circle around its parent. They
// share the boss block's piece count, which holds a burning boss to 31 live
// pieces: a start above 30 frees the new piece before it shows.
#include <array>

#include "game/bosses/scripted/script_boss.h"
#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_pool.h"
#include "game/core/obj_script10.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_179D92(native_ctx_t* ctx, native_regs_t* regs);
int Fn_179F26(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17A1DE(native_ctx_t* ctx, native_regs_t* regs);

namespace {

constexpr int16_t PIECES_MAX = 30;

// The still piece's animation list (type word first), and what A1 holds
// after a type-0 start.
constexpr uint32_t STILL_TYPE0_A1 = 0x179B42;
constexpr uint32_t FLUNG_LIST = 0x17A242, FLUNG_SCRIPT = 0x17A26A, FLUNG_A1 = 0x17A24A;
constexpr uint16_t FLUNG_SPEED = 1024, FLUNG_SPEED_SPREAD = 128;

// A word with the sign of another word in its upper half.
uint32_t with_sign_of(uint16_t v, uint16_t sign) { return (s16(sign) < 0 ? 0xFFFF0000u : 0u) | v; }

// The common first step: false when the piece was refused and freed.
bool counted_in(native_ctx_t* c, native_regs_t* r) {
    const int16_t n = s16at(c, SB_DEATH_PIECES);
    if (n > PIECES_MAX) {
        Obj_Free(c, r->a[0]);
        return false;
    }
    wr16(c, SB_DEATH_PIECES, uint16_t(n + 1));
    r->a[4] = rd32(c, r->a[0] + OBJ_PARENT);
    return true;
}

// Anchor at the parent's anchor moved by the parameter's words; D1 = the new
// y word with the offset's sign above it.
void place(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0], parent = r->a[4];
    const uint16_t ox = rd16(c, obj + OBJ_PARAM), oy = rd16(c, obj + OBJ_PARAM + 2);
    wr16(c, obj + OBJ_WORLD_X, uint16_t(ox + rd16(c, parent + OBJ_WORLD_X)));
    const uint16_t y = uint16_t(oy + rd16(c, parent + OBJ_WORLD_Y));
    wr16(c, obj + OBJ_WORLD_Y, y);
    r->d[1] = with_sign_of(y, oy);
}

void full_size(native_ctx_t* c, uint32_t obj) {
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_FLIP, 0);
}

}  // namespace

int Fn_179D92(native_ctx_t* c, native_regs_t* r) {
    if (!counted_in(c, r)) return 0;
    const uint32_t obj = r->a[0];
    place(c, r);
    const uint16_t t = rd16(c, ROM_ANIM_LIST_A);
    wr16(c, obj + OBJ_ANIM_TYPE, t);
    wr32(c, obj + OBJ_ANIM_LIST, ROM_ANIM_LIST_A + 2);
    if (Obj_AnimInit(c, obj, t) < 0) return -1;
    full_size(c, obj);
    Obj_SetState(c, obj, STATE_PIECE_STILL);
    r->d[0] = with_sign_of(t, rd16(c, obj + OBJ_PARAM));
    r->a[1] = t != 0 ? rd32(c, ROM_ANIM_TYPES + 8 * t) : STILL_TYPE0_A1;
    return 0;
}

int Fn_179F26(native_ctx_t* c, native_regs_t* r) {
    if (!counted_in(c, r)) return 0;
    const uint32_t obj = r->a[0];
    place(c, r);
    if (Obj_AnimList179B06(c, obj) < 0) return -1;
    ScriptBoss_BeginScript(c, obj, ROM_PUFF_SCRIPT);
    full_size(c, obj);
    const int16_t h = Obj_RandRange(c, 256);
    wr8(c, obj + OBJ_ANGLE, uint8_t(h));
    Obj_SetState(c, obj, STATE_PIECE_FLYING);
    r->d[0] = uint16_t(h);
    r->a[1] = ROM_PUFF_SCRIPT;
    return 0;
}

int Fn_17A1DE(native_ctx_t* c, native_regs_t* r) {
    if (!counted_in(c, r)) return 0;
    const uint32_t obj = r->a[0];
    Obj_PolarPlace(c, obj);
    ScriptBoss_BeginScript(c, obj, FLUNG_SCRIPT);
    const uint16_t t = rd16(c, FLUNG_LIST);
    wr16(c, obj + OBJ_ANIM_TYPE, t);
    wr32(c, obj + OBJ_ANIM_LIST, FLUNG_LIST + 2);
    if (Obj_AnimInit(c, obj, t) < 0) return -1;
    full_size(c, obj);
    const uint16_t speed = uint16_t(FLUNG_SPEED + Obj_RandRange(c, FLUNG_SPEED_SPREAD));
    wr16(c, obj + OBJ_SPEED, speed);
    Obj_SetState(c, obj, STATE_PIECE_FLYING);
    const uint32_t radius = rd8(c, obj + OBJ_PARAM + 2), angle = rd8(c, obj + OBJ_PARAM + 3);
    r->d[0] = speed;
    r->d[1] = uint32_t(int32_t(radius) * s16at(c, ROM_SINE + 2 * angle)) << 18 | rd16(c, obj + OBJ_Y);
    r->d[2] = radius * 4;
    r->d[3] = angle;
    r->a[1] = FLUNG_A1;
    return 0;
}

TQ_WRAP_FN(179D92)
TQ_WRAP_FN(179F26)
TQ_WRAP_FN(17A1DE)

namespace {

constexpr native_entry_t ROWS[] = {TQ_ROW_FN(179D92), TQ_ROW_FN(179F26), TQ_ROW_FN(17A1DE)};

}  // namespace

const tq_native_group_t tq_rows_fn_179D92 = {"fn_179D92", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
