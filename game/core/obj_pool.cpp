/*
 * Hands out and takes back object records by means of one free bit per record, kept in a long for
 * each group. Obj_Spawn clears the first set bit it finds and fills in the record's identity;
 * Obj_Free sets the bit again from the group and slot stored there. Dying objects pass through
 * three states before they are freed, so their slot stays taken meanwhile. The wrappers and row
 * table at the end expose the services under 68k addresses, with arguments taken from registers
 * and stack.
 */
#include "game/core/obj_pool.h"

#include <array>
#include <bit>

#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t GROUP11_FREE = OBJ_FREE_BITS + 4 * 11;
constexpr uint32_t GROUP11_RUN = OBJ_RUN_BITS + 4 * 11;

// Sets the bit of record index i (0-383 across the groups) in a bitmap.
void set_record_bit(native_ctx_t* c, uint32_t bitmap, uint32_t i) {
    // Bit 0x80 of the first byte is record 0, matching bit 31 of a big-endian long. Index 35 is
    // slot 3 of group 1: byte 4, mask 0x10.
    const uint32_t at = bitmap + i / 8;
    wr8(c, at, uint8_t(rd8(c, at) | 0x80 >> (i & 7)));
}

}  // namespace

uint32_t Obj_Spawn(native_ctx_t* c, uint32_t parent, uint32_t handler, uint16_t first_group, uint16_t group_count,
                   uint32_t param) {
    // The end is compared as signed words and the first group is searched
    // whatever the count; callers keep first + count within the 12 groups.
    const int16_t end = int16_t(first_group + group_count);
    int16_t g = int16_t(first_group);
    do {
        const uint32_t free_at = OBJ_FREE_BITS + 4 * uint32_t(int32_t(g));
        const uint32_t free_bits = rd32(c, free_at);
        if (free_bits) {
            // Leading zeros give the lowest free slot: 0x1FFFFFFF means slots 0-2 are taken and j
            // is 3.
            const uint32_t j = uint32_t(std::countl_zero(free_bits));
            const uint32_t byte_at = free_at + j / 8;
            wr8(c, byte_at, uint8_t(rd8(c, byte_at) & ~(0x80 >> (j & 7))));
            // Group 5, slot 3 lies at 0x410060 + 5 * 3456 + 3 * 108 = 0x414524.
            const uint32_t obj = OBJ_POOL + OBJ_GROUP_SIZE * uint32_t(int32_t(g)) + OBJ_SIZE * j;
            // Only the handler, group, slot, parameter and parent are written; the other fields
            // keep the last occupant's values until the class sets them.
            Obj_SetState(c, obj, handler);
            wr8(c, obj + OBJ_GROUP, uint8_t(g));
            wr8(c, obj + OBJ_SLOT, uint8_t(j));
            wr32(c, obj + OBJ_PARAM, param);
            wr32(c, obj + OBJ_PARENT, parent);
            return obj;
        }
        g = int16_t(g + 1);
    } while (g < end);
    return OBJ_NONE;
}

void Obj_Free(native_ctx_t* c, uint32_t obj) {
    // A failed spawn's 0xFFFFFFFF names no record: reading its group and slot
    // would set a bit far outside the pool.
    if (obj & 0x80000000) return;
    const uint32_t g = rd8(c, obj + OBJ_GROUP);
    const uint32_t j = rd8(c, obj + OBJ_SLOT);
    // The record's contents stay as they are. Once the slot has been spawned again, a late second
    // free would release the new occupant.
    set_record_bit(c, OBJ_FREE_BITS + 4 * g, j);
}

void Obj_ResetGroups(native_ctx_t* c, uint16_t first_group, uint16_t group_count) {
    const uint16_t from = uint16_t(first_group * OBJ_PER_GROUP);
    const uint16_t n = uint16_t(group_count * OBJ_PER_GROUP);
    // Sets only the free bits, counted from group 0; unlike Obj_ResetPools it leaves OBJ_RUN_BITS
    // alone.
    for (uint16_t k = 0; k < n; k++) set_record_bit(c, OBJ_FREE_BITS, uint16_t(from + k));
}

void Obj_ResetPools(native_ctx_t* c) {
    // Stops at group 10; group 11 has its own reset in Obj_ResetGroup11, as a separate task runs
    // it.
    for (uint32_t g = 0; g < 11; g++) {
        wr32(c, OBJ_FREE_BITS + 4 * g, 0xFFFFFFFF);
        wr32(c, OBJ_RUN_BITS + 4 * g, 0xFFFFFFFF);
    }
}

void Obj_ResetGroup11(native_ctx_t* c) {
    wr32(c, GROUP11_FREE, 0xFFFFFFFF);
    wr32(c, GROUP11_RUN, 0xFFFFFFFF);
}

void Obj_StartDying(native_ctx_t* c, uint32_t obj) { Obj_SetState(c, obj, OBJ_DYING1); }

int Obj_Dying1_Tick(native_ctx_t* c, uint32_t obj) {
    // Each dying state only names the next, so the record is released on the third tick after
    // Obj_StartDying.
    Obj_SetState(c, obj, OBJ_DYING2);
    return 0;
}

int Obj_Dying2_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_SetState(c, obj, OBJ_DYING3);
    return 0;
}

int Obj_Dying3_Tick(native_ctx_t* c, uint32_t obj) {
    Obj_Free(c, obj);
    return 0;
}

void Obj_FlagOffscreen(native_ctx_t* c, uint32_t obj) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    if (!(flags & OBJ_FL_OFFSCREEN_CHECK)) return;
    // Adding 64 and comparing unsigned tests both sides at once: x from -64 to 383 and y from -64
    // to 295 pass, while x = -65 wraps to 0xFFFF and is flagged. The flag is only ever set here,
    // so clearing it is up to others.
    const uint16_t x = uint16_t(rd16(c, obj + OBJ_POS_X) + 64);
    const uint16_t y = uint16_t(rd16(c, obj + OBJ_POS_Y) + 64);
    if (x >= 448 || y >= 360) wr8(c, obj + OBJ_FLAGS, flags | OBJ_FL_OFFSCREEN);
}

void Obj_ArmOnScreen(native_ctx_t* c, uint32_t obj) {
    const uint8_t flags = rd8(c, obj + OBJ_FLAGS);
    if (!(flags & OBJ_FL_WAIT_ONSCREEN)) return;
    // Arms once x lies between -64 and 335; y is not tested. Clearing the wait bit makes this
    // happen once until the bit is set again.
    if (uint16_t(rd16(c, obj + OBJ_POS_X) + 64) >= 400) return;
    wr8(c, obj + OBJ_FLAGS, uint8_t((flags & ~OBJ_FL_WAIT_ONSCREEN) | OBJ_FL_STEP_DONE));
}

int Fn_01060E(native_ctx_t* c, native_regs_t* r) {
    Obj_ResetGroups(c, tq_arg_word(c, r, 4), tq_arg_word(c, r, 6));
    return 0;
}

int Fn_010638(native_ctx_t* c, native_regs_t*) {
    Obj_ResetPools(c);
    return 0;
}

int Fn_010672(native_ctx_t* c, native_regs_t*) {
    Obj_ResetGroup11(c);
    return 0;
}

// ---- table rows ----------------------------------------------------------------------------

int rts_native_01057C(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] {
        // The parent comes in A0 and the rest from the stack; the new address, or OBJ_NONE,
        // returns in D0, which is why this row alone uses the D0 mask.
        r->d[0] = Obj_Spawn(c, r->a[0], tq_arg_long(c, r, 4), tq_arg_word(c, r, 8), tq_arg_word(c, r, 10),
                            tq_arg_long(c, r, 12));
    });
}

int rts_native_0105EC(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Obj_Free(c, tq_arg_long(c, r, 4)); });
}

TQ_WRAP_FN(01060E)
TQ_WRAP_FN(010638)
TQ_WRAP_FN(010672)
TQ_WRAP_OBJ(0CEE7C, Obj_Dying1_Tick)
TQ_WRAP_OBJ(0CEE84, Obj_Dying2_Tick)
TQ_WRAP_OBJ(0CEE8C, Obj_Dying3_Tick)

namespace {

constexpr native_entry_t OBJ_POOL_ROWS[] = {
    tq_row(0x01057C, NATIVE_KIND_RTS, rts_native_01057C, "Fn 0x01057C Obj_Spawn", TQ_MASKS_D0),
    tq_row(0x0105EC, NATIVE_KIND_RTS, rts_native_0105EC, "Fn 0x0105EC Obj_Free", TQ_MASKS_NONE),
    TQ_ROW_FN(01060E),
    TQ_ROW_FN(010638),
    TQ_ROW_FN(010672),
    tq_row(0x0CEE7C, NATIVE_KIND_RTS, rts_native_obj_0CEE7C, "Obj_Dying1 0x0CEE7C", TQ_MASKS_NONE),
    tq_row(0x0CEE84, NATIVE_KIND_RTS, rts_native_obj_0CEE84, "Obj_Dying2 0x0CEE84", TQ_MASKS_NONE),
    tq_row(0x0CEE8C, NATIVE_KIND_RTS, rts_native_obj_0CEE8C, "Obj_Dying3 0x0CEE8C", TQ_MASKS_NONE),
};

}  // namespace

const tq_native_group_t tq_rows_obj_pool = {"obj_pool", TQ_SUB_CORE, OBJ_POOL_ROWS, std::size(OBJ_POOL_ROWS), nullptr, 0};
