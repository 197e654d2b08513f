#pragma once
// What a routine group needs to name its rows: the row records and the builders
// of each family, the group record that lists them, the ranges of the resumable
// task bodies and the fixed continuations. The merged table is tq_native_table.h;
// this header stays free of containers because every routine group includes it.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "native/vq_native.h"


// A resumable task body split at its kernel calls: the segment function runs
// from a resume point of its range to the next kernel call and returns that
// call's 68k address, or 0xFFFFFFFF for a resume point it does not know.
using native_seg_fn = uint32_t (*)(native_ctx_t* ctx, native_regs_t* regs, uint32_t pc);

// The 68k ranges of the resumable task bodies. Seg_Run picks a segment
// function by them and the row rules check segment rows against them, so both
// read this one list.
struct tq_seg_range_t {
    uint32_t lo;
    uint32_t hi;  // inclusive
};

// The main task's resume points; its rows name the task, not the range.
inline constexpr tq_seg_range_t TQ_SEG_TASK0 = {0x010174, 0x010476};

// Sorted, not overlapping.
inline constexpr tq_seg_range_t TQ_SEG_RANGES[] = {
    TQ_SEG_TASK0,         {0x0B8404, 0x0B9359}, {0x0B935A, 0x0B9681}, {0x13D69A, 0x13D799},
    {0x13DAD4, 0x13DE07}, {0x13F5B8, 0x13F69F}, {0x19F504, 0x19F683}, {0x19F708, 0x19FFEF},
    {0x1A00E6, 0x1A043B}, {0x1A043C, 0x1A0941}, {0x1A0942, 0x1A095D}, {0x1A095E, 0x1A0A51},
    {0x1A0A52, 0x1A1281}, {0x1A1282, 0x1A1855}, {0x1A1856, 0x1A1943}, {0x1A1944, 0x1A1A25},
    {0x1A1A26, 0x1A1BA5},
};

// The listed range that holds pc, or null.
const tq_seg_range_t* tq_seg_range_of(uint32_t pc);

// Dispatches a resume point to the segment group whose range holds it;
// 0xFFFFFFFF when no group does.
uint32_t Seg_Run(native_ctx_t* ctx, native_regs_t* regs, uint32_t pc);

// A routine group's segment function for the listed range that starts at lo.
struct tq_seg_group_t {
    uint32_t lo;
    native_seg_fn fn;
};

// The rows one routine group contributes, and the subsystem it belongs to.
struct tq_native_group_t {
    const char* name;
    uint32_t subsystem;
    const native_entry_t* rows;
    size_t row_count;
    const tq_seg_group_t* segs;
    size_t seg_count;
};

// Subsystems that contribute rows are numbered 4 to 13.
inline constexpr uint32_t TQ_NATIVE_SUBSYSTEMS = 14;
enum : uint32_t {
    TQ_SUB_CORE = 4,
    TQ_SUB_OBJECTS = 5,
    TQ_SUB_FLOW = 6,
    TQ_SUB_STAGE_ENEMIES_1 = 7,
    TQ_SUB_STAGE_ENEMIES_2 = 8,
    TQ_SUB_STAGE_ENEMIES_3 = 9,
    TQ_SUB_HAND_CODED_1 = 10,
    TQ_SUB_HAND_CODED_2 = 11,
    TQ_SUB_SCRIPTED = 12,
    TQ_SUB_SERVICE = 13,
};

// Rows each subsystem has once all its routines are translated.
inline constexpr uint32_t TQ_NATIVE_FULL_ROWS[TQ_NATIVE_SUBSYSTEMS] = {0,   0,   0,   0,   195, 252, 418,
                                                                      163, 234, 269, 372, 217, 380, 83};
inline constexpr uint32_t TQ_NATIVE_FULL_COUNT = 2583;

// ---- building rows ------------------------------------------------------------

struct native_masks_t {
    uint32_t m[NATIVE_MASK_COUNT];
};

constexpr native_masks_t tq_masks(std::initializer_list<uint32_t> regs) {
    native_masks_t out{};
    for (uint32_t r : regs) out.m[r] = r == NATIVE_MASK_SR ? 0xFFFF : 0xFFFFFFFF;
    return out;
}

constexpr native_masks_t tq_masks_range(uint32_t last) {
    native_masks_t out{};
    for (uint32_t r = 0; r <= last; r++) out.m[r] = r == NATIVE_MASK_SR ? 0xFFFF : 0xFFFFFFFF;
    return out;
}

inline constexpr native_masks_t TQ_MASKS_NONE{};
inline constexpr native_masks_t TQ_MASKS_ARGS = tq_masks({0, 1, 8, 9});             // D0 D1 A0 A1
inline constexpr native_masks_t TQ_MASKS_REGS = tq_masks_range(15);                // D0-D7 A0-A7
inline constexpr native_masks_t TQ_MASKS_REGS_PC = tq_masks_range(NATIVE_MASK_PC);  // and PC
inline constexpr native_masks_t TQ_MASKS_ALL = tq_masks_range(NATIVE_MASK_SR);      // and SR
inline constexpr native_masks_t TQ_MASKS_D0 = tq_masks({0});

constexpr native_entry_t tq_row(uint32_t addr, uint32_t kind, native_wrapper_fn wrapper, const char* desc,
                                const native_masks_t& masks) {
    native_entry_t e{addr, kind, wrapper, desc, {}};
    for (uint32_t i = 0; i < NATIVE_MASK_COUNT; i++) e.mask[i] = masks.m[i];
    return e;
}

// Rows of the common families, from the address written as six hex digits.
// Their wrappers are defined with the TQ_WRAP_ macros of tq_wrappers.h. A
// group's folder is built with tq_game_library (cmake/Tessarine.cmake), which
// archives it into tq_native so that the program's table reaches its rows.
#define TQ_ROW_FN(hex) tq_row(0x##hex, NATIVE_KIND_RTS, rts_Fn_##hex, "Fn 0x" #hex " auto", TQ_MASKS_ARGS)
#define TQ_ROW_FN_AS(hex, suffix, masks) tq_row(0x##hex, NATIVE_KIND_RTS, rts_Fn_##hex, "Fn 0x" #hex " " suffix, masks)
#define TQ_ROW_OBJ(hex) tq_row(0x##hex, NATIVE_KIND_RTS, rts_native_obj_##hex, "Obj 0x" #hex, TQ_MASKS_NONE)
#define TQ_ROW_LEAF(hex) \
    tq_row(0x##hex, NATIVE_KIND_RTS, rts_ad_L##hex, "Fn 0x" #hex " Leaf_" #hex, TQ_MASKS_ARGS)
#define TQ_ROW_FIXED(hex, suffix, masks) tq_row(0x##hex, NATIVE_KIND_PC, native_##hex, "Fn 0x" #hex " " suffix, masks)
#define TQ_ROW_TRAP(hex, what) tq_row(0x##hex, NATIVE_KIND_PC_SR, ad_k_##hex, "Kernel 0x" #hex " " what, TQ_MASKS_REGS_PC)
#define TQ_ROW_SEG(hex, suffix, masks) tq_row(0x##hex, NATIVE_KIND_PC, ad_seg, "Seg 0x" #hex " " suffix, masks)

// Where the fixed-continuation rows (the `native_` wrappers and the timeline
// task's start) go on after their routine.
struct tq_continuation_t {
    uint32_t addr;
    uint32_t next;
};

inline constexpr tq_continuation_t TQ_FIXED_CONTINUATIONS[] = {
    {0x000402, 0x000450}, {0x001F62, 0x001F78}, {0x010000, 0x010080}, {0x01010A, 0x01014C},
    {0x01014E, 0x010170}, {0x0910CC, 0x091150}, {0x0AC8E4, 0x0AC904}, {0x0B7506, 0x0B7522},
    {0x0B760C, 0x0B762E}, {0x0B7B52, 0x0B7B7E}, {0x0B7D74, 0x0B7DD0}, {0x0B80A4, 0x0B80FC},
    {0x0C6A64, 0x0C6A9A}, {0x13F2B6, 0x13F2CA}, {0x13F2C6, 0x13F2CA}, {0x13F436, 0x13F462},
    {0x1439BC, 0x143A8E}, {0x144894, 0x1448C0}, {0x144BB6, 0x144CF0}, {0x1781F6, 0x178216},
    {0x1783A8, 0x178422}, {0x1A043C, 0x1A04D4}, {0x1A095E, 0x1A09A6},
};

// The continuation of a fixed-continuation row; 0 for any other address.
constexpr uint32_t tq_fixed_continuation(uint32_t addr) {
    for (const tq_continuation_t& c : TQ_FIXED_CONTINUATIONS)
        if (c.addr == addr) return c.next;
    return 0;
}
