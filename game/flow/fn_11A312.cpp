// Item carrier and list-driven flyer set-up, 0x11A312-0x11A994.
#include "game/flow/fn_11A312.h"

#include <array>

#include "game/core/obj_anim.h"
#include "game/core/obj_common.h"
#include "game/core/obj_init.h"
#include "game/core/obj_pool.h"
#include "game/core/rng.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

namespace {

enum : uint32_t {
    CARRIER_DROP = 34,   // u16 byte offset into the drop table
    FLYER_ENTRY = 12,    // u32 the taken entry: y, set index, kind, -
    FLYER_SET = 34,      // u16
    FLYER_LIST = 58,     // u32 animation list of the kind
    FLYER_PICKS = 68,    // u32 per pick
    OWNER_DONE = 52,     // u8: non-zero ends the flyers waiting on the list
    OWNER_NEXT = 34,     // s16 index of the next entry, counted down
    OWNER_ENTRIES = 68,  // u32 per entry
};

constexpr uint32_t FLYER_PLAIN_STATE = 0x11A396, FLYER_PLAIN_NEXT = 0x11A39E, FLYER_NEXT = 0x11A658;
// Return addresses the game's routines leave below the stack.
constexpr uint32_t RET_CARRIER_WAIT = 0x11A96C, RET_CARRIER_RESET = 0x0CBD86, RET_FLYER_FREE = 0x11A390;

// The flyer kinds other than the plain one, by the state address the kind table gives.
struct FlyerKind {
    uint32_t state;
    uint32_t list;
    uint32_t picks;
    uint32_t pick_return;
    uint32_t extra_return;  // 0: no extra pick
};
constexpr FlyerKind FLYER_KINDS[] = {
    {0x11A444, 0x11A6C2, 5, 0x11A468, 0}, {0x11A47E, 0x11A6DA, 5, 0x11A4A2, 0},
    {0x11A4B8, 0x11A6F2, 3, 0x11A4DC, 0}, {0x11A4F2, 0x11A702, 3, 0x11A516, 0},
    {0x11A52C, 0x11A712, 5, 0x11A550, 0x11A576}, {0x11A588, 0x11A72E, 4, 0x11A5AC, 0x11A5D2},
    {0x11A5E4, 0x11A746, 1, 0x11A604, 0}, {0x11A616, 0x11A74E, 5, 0x11A63A, 0},
};

const FlyerKind* flyer_kind(uint32_t state) {
    for (const FlyerKind& k : FLYER_KINDS)
        if (k.state == state) return &k;
    return nullptr;
}

uint32_t pick_table(native_ctx_t* c, uint32_t tables, uint16_t set) {
    return rd32(c, tables + uint32_t(4 * int32_t(s16(set))));
}

// One random pick from the table whose values start at A2 and count is D1's
// low word, stored at A1, which moves on.
void pick(native_ctx_t* c, native_regs_t* r, uint32_t ret) {
    wr32(c, r->a[7] - 4, ret);
    const uint32_t seed = rng_step(rd32(c, RAM_RNG_SEED));
    wr32(c, RAM_RNG_SEED, seed);
    const uint32_t b = (seed >> 16) & 0xFF;
    const uint32_t n = r->d[1] & 0xFFFF;
    const uint32_t i = b % n;
    r->d[0] = (b / n) << 16 | i;
    wr32(c, r->a[1], rd32(c, r->a[2] + 4 * i));
    r->a[1] += 4;
}

// Loads A2 and D1 for picks from the table of `set` in `tables`.
void pick_from(native_ctx_t* c, native_regs_t* r, uint32_t tables, uint16_t set) {
    tq_set_low_word(&r->d[0], set);
    const uint32_t t = pick_table(c, tables, set);
    r->a[2] = t + 2;
    tq_set_low_word(&r->d[1], rd16(c, t));
}

}  // namespace

// ---- the item carrier --------------------------------------------------------------------

int Fn_11A956(native_ctx_t* c, native_regs_t* r) {
    wr16(c, r->a[0] + OBJ_TIMER, 20);
    Obj_SetState(c, r->a[0], ITEM_CARRIER_STATE_WAIT);
    return 0;
}

int Fn_11A966(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, r->a[7] - 4, RET_CARRIER_WAIT);
    if (!Timer_Expired(c, obj + OBJ_TIMER)) return 0;
    wr32(c, r->a[7] - 4, RET_CARRIER_RESET);
    Obj_ResetFields(c, obj);
    r->a[1] = rd32(c, obj + OBJ_PARENT);
    wr32(c, obj + OBJ_Y, rd32(c, r->a[1] + OBJ_Y));
    wr32(c, obj + OBJ_X, 0xFFE00000);
    wr16(c, obj + CARRIER_DROP, 0);
    wr16(c, obj + OBJ_TIMER, 0);
    Obj_SetState(c, obj, ITEM_CARRIER_STATE);
    return 0;
}

int Fn_11A994(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint16_t o = rd16(c, obj + CARRIER_DROP);
    // A frame count already passed is never met again: the later drops are lost.
    if (rd16(c, obj + OBJ_TIMER) == rd16(c, ITEM_CARRIER_ROM_DROP_TABLE + o)) {
        r->d[0] = rd16(c, ITEM_CARRIER_ROM_DROP_TABLE + 2 + o);
        Obj_Spawn(c, obj, OBJ_STATE_ITEM, PLAYER_GROUP_FIRST, GROUP_PAIR, r->d[0]);
        wr16(c, obj + CARRIER_DROP, uint16_t(o + 4));
    }
    wr16(c, obj + OBJ_TIMER, uint16_t(rd16(c, obj + OBJ_TIMER) + 1));
    wr32(c, obj + OBJ_X, rd32(c, obj + OBJ_X) + 0x48000);
    if (Obj_Animate(c, obj, ITEM_CARRIER_ROM_LIST) < 0) return -1;

    const uint16_t x = rd16(c, obj + OBJ_X), y = rd16(c, obj + OBJ_Y);
    wr16(c, obj + OBJ_X, uint16_t(x - 5));
    wr16(c, obj + OBJ_Y, uint16_t(y + 7));
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;
    wr16(c, obj + OBJ_X, x);
    wr16(c, obj + OBJ_Y, y);
    wr32(c, obj + OBJ_FRAME, ITEM_CARRIER_SECOND_FRAME);
    if (Obj_DrawSprite_Regs(c, r, obj) < 0) return -1;

    if (s16(x) > 319) Obj_Free(c, obj);
    return 0;
}

// ---- list-driven flyers ------------------------------------------------------------------

int Fn_11A312(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    wr32(c, obj + OBJ_PARENT, rd32(c, obj + OBJ_PARAM));
    Obj_SetState(c, obj, ITEM_CARRIER_STATE_FLYER_SETUP);
    return 0;
}

int Fn_11A320(native_ctx_t* c, native_regs_t* r) {
    const uint32_t obj = r->a[0];
    const uint32_t owner = rd32(c, obj + OBJ_PARENT);
    if (rd8(c, owner + OWNER_DONE) != 0) {
        r->a[1] = owner;
        // D0, A0 and A1 saved around the call of the free, lowest first.
        wr32(c, r->a[7] - 12, r->d[0]);
        wr32(c, r->a[7] - 8, obj);
        wr32(c, r->a[7] - 4, owner);
        wr32(c, r->a[7] - 16, RET_FLYER_FREE);
        Obj_Free(c, obj);
        return 0;
    }
    const int16_t n = s16at(c, owner + OWNER_NEXT);
    if (n < 0) {
        tq_set_low_word(&r->d[0], uint16_t(n));
        r->a[1] = owner;
        Obj_SetState(c, obj, ITEM_CARRIER_STATE_FLYER_SETUP);
        return 0;
    }

    const uint32_t entry = rd32(c, owner + OWNER_ENTRIES + 4 * uint32_t(n));
    const uint32_t k = (entry >> 8) & 0xFF;
    const uint16_t set = uint16_t((entry >> 16) & 0xFF);
    const uint32_t g = rd32(c, ITEM_CARRIER_ROM_KIND_STATES + 4 * k);
    const FlyerKind* kind = flyer_kind(g);
    if (g != FLYER_PLAIN_STATE) {
        if (!kind) return -1;
        // A count of 0 would divide by zero in the pick.
        if (rd16(c, pick_table(c, ITEM_CARRIER_ROM_PICK_TABLES, set)) == 0) return -1;
        if (kind->extra_return && rd16(c, pick_table(c, ITEM_CARRIER_ROM_EXTRA_PICK_TABLES, set)) == 0) return -1;
    }

    wr32(c, obj + FLYER_ENTRY, entry);
    wr16(c, owner + OWNER_NEXT, uint16_t(n - 1));
    wr32(c, obj + OBJ_X, 0x1400000);
    wr32(c, obj + OBJ_Y, 0);
    wr16(c, obj + OBJ_FLIP, 0);
    wr16(c, obj + OBJ_ZOOM, 0);
    wr16(c, obj + OBJ_Y, rd8(c, obj + FLYER_ENTRY));
    wr16(c, obj + FLYER_SET, set);
    wr16(c, obj + OBJ_SPEED, rd16(c, ITEM_CARRIER_ROM_SET_SPEEDS + uint32_t(2 * int32_t(s16(set)))));
    r->a[2] = g;
    r->a[1] = obj + 15;
    r->d[0] = k;
    if (g == FLYER_PLAIN_STATE) {
        Obj_SetState(c, obj, FLYER_PLAIN_NEXT);
        return 0;
    }

    wr32(c, obj + FLYER_LIST, kind->list);
    r->a[1] = obj + FLYER_PICKS;
    pick_from(c, r, ITEM_CARRIER_ROM_PICK_TABLES, set);
    for (uint32_t i = 0; i < kind->picks; i++) pick(c, r, kind->pick_return);
    if (kind->picks > 1) tq_set_low_word(&r->d[2], 0xFFFF);  // the DBF count ran out
    if (kind->extra_return) {
        pick_from(c, r, ITEM_CARRIER_ROM_EXTRA_PICK_TABLES, set);
        pick(c, r, kind->extra_return);
    }
    Obj_SetState(c, obj, FLYER_NEXT);
    return 0;
}

TQ_WRAP_FN(11A312)
TQ_WRAP_FN(11A320)
TQ_WRAP_FN(11A956)
TQ_WRAP_FN(11A966)
TQ_WRAP_FN(11A994)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(11A312), TQ_ROW_FN(11A320), TQ_ROW_FN(11A956), TQ_ROW_FN(11A966), TQ_ROW_FN(11A994),
};

}  // namespace

const tq_native_group_t tq_rows_fn_11A312 = {"fn_11A312", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
