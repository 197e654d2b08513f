// Animation-tick entries of the scripted objects: the game's animation
// table reaches these by address. Each runs one tick of its type and leaves
// the registers of the 68k tick: the record it read for the heading (or the
// timed record at the cursor) and the values it took from it.
#include <algorithm>
#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

int Fn_179588(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1798F8(native_ctx_t* ctx, native_regs_t* regs);
int Fn_17991C(native_ctx_t* ctx, native_regs_t* regs);
int Fn_179946(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1799B2(native_ctx_t* ctx, native_regs_t* regs);
int Fn_1799E6(native_ctx_t* ctx, native_regs_t* regs);
int Fn_179A1E(native_ctx_t* ctx, native_regs_t* regs);

namespace {

uint32_t sign_byte(native_ctx_t* c, uint32_t a) { return extb_l(rd8(c, a)); }

// The directions of a heading byte: 16, 32, or the 17 steps of the lower arc.
uint32_t dir16(uint8_t h) { return (uint32_t(h) + 8) >> 4 & 15; }
uint32_t dir32(uint8_t h) { return (uint32_t(h) + 4) >> 3 & 31; }
uint32_t arc17(uint8_t h) { return uint32_t(std::clamp<int32_t>(int8_t(uint8_t(h - 32)), 0, 64) + 2) >> 2; }

// Cursor and heading as the tick found them; -1 when the tick declines.
struct Before {
    uint32_t p;
    uint8_t h;
};
int tick(native_ctx_t* c, native_regs_t* r, uint16_t type, Before* b) {
    const uint32_t obj = r->a[0];
    b->p = rd32(c, obj + OBJ_ANIM_LIST);
    b->h = rd8(c, obj + OBJ_ANGLE);
    return Obj_AnimTick(c, obj, type);
}

// The byte pair at e: D0 and D1 sign-extended, A1 = e.
void byte_pair(native_ctx_t* c, native_regs_t* r, uint32_t e) {
    r->d[0] = sign_byte(c, e);
    r->d[1] = sign_byte(c, e + 1);
    r->a[1] = e;
}

}  // namespace

int Fn_179588(native_ctx_t* c, native_regs_t* r) {
    const uint32_t p = rd32(c, r->a[0] + OBJ_ANIM_LIST);
    if (Obj_179588_Tick(c, r->a[0]) < 0) return -1;
    r->d[0] = rd16(c, p + 6);
    r->a[1] = p + 16;
    return 0;
}

int Fn_1798F8(native_ctx_t* c, native_regs_t* r) {
    Before b;
    if (tick(c, r, 4, &b) < 0) return -1;
    const uint32_t i = dir16(b.h);
    r->d[0] = 12 * i;
    r->a[1] = b.p + 12 * i + 12;
    return 0;
}

int Fn_17991C(native_ctx_t* c, native_regs_t* r) {
    Before b;
    if (tick(c, r, 12, &b) < 0) return -1;
    const uint32_t e = b.p + 14 * dir16(b.h);
    r->d[0] = rd16(c, e + 4);
    r->a[1] = e + 14;
    return 0;
}

int Fn_179946(native_ctx_t* c, native_regs_t* r) {
    Before b;
    if (tick(c, r, 6, &b) < 0) return -1;
    byte_pair(c, r, b.p + 14 * dir16(b.h) + 12);
    return 0;
}

int Fn_1799B2(native_ctx_t* c, native_regs_t* r) {
    Before b;
    if (tick(c, r, 7, &b) < 0) return -1;
    byte_pair(c, r, b.p + 14 * dir32(b.h) + 12);
    return 0;
}

int Fn_1799E6(native_ctx_t* c, native_regs_t* r) {
    Before b;
    if (tick(c, r, 15, &b) < 0) return -1;
    byte_pair(c, r, b.p + 16 * dir32(b.h) + 14);
    return 0;
}

int Fn_179A1E(native_ctx_t* c, native_regs_t* r) {
    Before b;
    if (tick(c, r, 16, &b) < 0) return -1;
    const uint32_t e = b.p + 6 * arc17(b.h);
    r->d[0] = rd16(c, e + 4);
    r->a[1] = e + 6;
    return 0;
}

TQ_WRAP_FN(179588)
TQ_WRAP_FN(1798F8)
TQ_WRAP_FN(17991C)
TQ_WRAP_FN(179946)
TQ_WRAP_FN(1799B2)
TQ_WRAP_FN(1799E6)
TQ_WRAP_FN(179A1E)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(179588), TQ_ROW_FN(1798F8), TQ_ROW_FN(17991C), TQ_ROW_FN(179946),
    TQ_ROW_FN(1799B2), TQ_ROW_FN(1799E6), TQ_ROW_FN(179A1E),
};

}  // namespace

const tq_native_group_t tq_rows_fn_179588 = {"fn_179588", TQ_SUB_SCRIPTED, ROWS, std::size(ROWS), nullptr, 0};
