// The player task's rows in the native table.
#include <array>

#include "game/objects/player_task.h"
#include "native/tq_wrappers.h"

namespace {

int rts_native_0C691A(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Player_MoveAndBounds(c, r->a[0]); });
}
int rts_native_0C6B36(native_ctx_t* c, native_regs_t* r) {
    // The stack pointer is noted before the call and the return rule applied just on success, so a
    // -1 leaves the registers untouched.
    const uint32_t a7 = r->a[7];
    if (Player_SceneInit(c) < 0) return -1;
    tq_rts_rule(r, a7);
    return 0;
}
int rts_native_0C6CE6(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Player_ArmRespawn(c, r->a[0]); });
}
int rts_native_0C6D0E(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a7 = r->a[7];
    if (Player_Respawn(c, r->a[0]) < 0) return -1;
    tq_rts_rule(r, a7);
    return 0;
}
int rts_native_0C6DEC(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Player_ShotPoolReset(c); });
}
int rts_native_0C6E10(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Player_PickActive(c); });
}
int rts_ad_0C77BE(native_ctx_t* c, native_regs_t* r) {
    // The low byte of d0 is replaced and the rest kept, in agreement with the D0_LOW_BYTE mask on
    // this routine's row.
    return tq_wrap_never(r, [&] { tq_set_low_byte(&r->d[0], uint32_t(Player_CoinCheckA(c, r->a[0]))); });
}
int rts_native_0C8488(native_ctx_t* c, native_regs_t* r) {
    // The result can be dropped because Player_HudRow1 returns 0 on every path.
    return tq_wrap_never(r, [&] { Player_HudRow1(c); });
}
int rts_native_0C87F8(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { Player_HudRow2(c); });
}
int rts_ad_13D638(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] {
        // Starts at 0 so that a1 has a defined value even if the call leaves the entry unset.
        uint32_t entry = 0;
        tq_set_low_word(&r->d[1], uint32_t(Hiscore_Insert(c, r->a[0], &entry)));
        r->a[1] = entry;
    });
}

}  // namespace

// Each address wrapped here needs a matching row in ROWS below; the ten functions above are the
// wrappers written by hand for the tq_row lines.
TQ_WRAP_OBJ(0C685A, Obj_C685A_Tick)
TQ_WRAP_OBJ(0C6866, Obj_C6866_Tick)
TQ_WRAP_OBJ(0C7480, Obj_C7480_Tick)
TQ_WRAP_OBJ(0C74CC, Obj_C74CC_Tick)
TQ_WRAP_FIXED(0C6A64, Fn_0C6A64)
TQ_WRAP_FN(0C793E)
TQ_WRAP_FN(0C7B48)
TQ_WRAP_FN(0C7B7C)
TQ_WRAP_FN(0C8AB4)
TQ_WRAP_FN(0C8B48)
TQ_WRAP_FN(0C8BCE)
TQ_WRAP_FN(0C8C64)
TQ_WRAP_FN(0C8E1A)
TQ_WRAP_FN(0C95DE)
TQ_WRAP_FN(0C966E)
TQ_WRAP_FN(0C96EE)
TQ_WRAP_FN(0C9752)

namespace {

// Masks are indexed by register, with the data registers first. All entries start at zero, so just
// the low byte of d0 is marked.
constexpr native_masks_t D0_LOW_BYTE = [] {
    native_masks_t m{};
    m.m[0] = 0xFF;
    return m;
}();
// Marks the low word of d1 and the whole of a1, the two results rts_ad_13D638 stores. A change to
// what that wrapper writes must be repeated here.
constexpr native_masks_t D1_WORD_A1 = [] {
    native_masks_t m{};
    m.m[1] = 0xFFFF;
    m.m[NATIVE_MASK_A0 + 1] = 0xFFFFFFFF;
    return m;
}();

// Rows are kept in ascending address order. Their kind, wrapper and mask must agree: a row whose
// wrapper changes a register by value carries a mask for it, as with 0C77BE and 13D638.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_OBJ(0C685A),
    TQ_ROW_OBJ(0C6866),
    tq_row(0x0C691A, NATIVE_KIND_RTS, rts_native_0C691A, "Fn 0x0C691A Player_MoveAndBounds", TQ_MASKS_NONE),
    TQ_ROW_FIXED(0C6A64, "auto", TQ_MASKS_ARGS),
    tq_row(0x0C6B36, NATIVE_KIND_RTS, rts_native_0C6B36, "Fn 0x0C6B36 Player_SceneInit", TQ_MASKS_NONE),
    tq_row(0x0C6CE6, NATIVE_KIND_RTS, rts_native_0C6CE6, "Fn 0x0C6CE6 Player_ArmRespawn", TQ_MASKS_NONE),
    tq_row(0x0C6D0E, NATIVE_KIND_RTS, rts_native_0C6D0E, "Fn 0x0C6D0E Player_Respawn", TQ_MASKS_NONE),
    tq_row(0x0C6DEC, NATIVE_KIND_RTS, rts_native_0C6DEC, "Fn 0x0C6DEC Player_ShotPoolReset", TQ_MASKS_NONE),
    tq_row(0x0C6E10, NATIVE_KIND_RTS, rts_native_0C6E10, "Fn 0x0C6E10 Player_PickActive", TQ_MASKS_NONE),
    TQ_ROW_OBJ(0C7480),
    TQ_ROW_OBJ(0C74CC),
    tq_row(0x0C77BE, NATIVE_KIND_RTS, rts_ad_0C77BE, "Fn 0x0C77BE Player_CoinCheckA", D0_LOW_BYTE),
    TQ_ROW_FN(0C793E),
    TQ_ROW_FN(0C7B48),
    TQ_ROW_FN(0C7B7C),
    tq_row(0x0C8488, NATIVE_KIND_RTS, rts_native_0C8488, "Fn 0x0C8488 Player_HudRow1", TQ_MASKS_NONE),
    tq_row(0x0C87F8, NATIVE_KIND_RTS, rts_native_0C87F8, "Fn 0x0C87F8 Player_HudRow2", TQ_MASKS_NONE),
    TQ_ROW_FN(0C8AB4),
    TQ_ROW_FN(0C8B48),
    TQ_ROW_FN(0C8BCE),
    TQ_ROW_FN(0C8C64),
    TQ_ROW_FN(0C8E1A),
    TQ_ROW_FN(0C95DE),
    TQ_ROW_FN(0C966E),
    TQ_ROW_FN(0C96EE),
    TQ_ROW_FN(0C9752),
    tq_row(0x13D638, NATIVE_KIND_RTS, rts_ad_13D638, "Fn 0x13D638 Hiscore_Insert", D1_WORD_A1),
};
// Stops the build when a row is added or lost by accident; a deliberate change must update the
// number.
static_assert(std::size(ROWS) == 27);

}  // namespace

// A const at namespace scope is private to its file unless an earlier declaration makes it extern,
// so the included headers must declare this name for other files to link to it.
const tq_native_group_t tq_rows_player_task = {"player_task", TQ_SUB_OBJECTS, ROWS, std::size(ROWS), nullptr, 0};
