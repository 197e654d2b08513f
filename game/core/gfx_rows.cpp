// Table rows of the tilemap, text-layer and formatted-print routines and of
// the small leaves beside them, with their wrappers.
#include <array>

#include "game/core/gfx.h"
#include "game/core/leaf.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {
// The offset n counts bytes from A7. The return address fills the first four, so arguments start
// at 4; a long moves the next offset by 4 and a word by 2.
uint32_t arg_long(native_ctx_t* c, const native_regs_t* r, uint32_t n) { return tq_arg_long(c, r, n); }
uint16_t arg_word(native_ctx_t* c, const native_regs_t* r, uint32_t n) { return tq_arg_word(c, r, n); }
}  // namespace

// Routines with plain arguments.
int rts_native_0053B2(native_ctx_t* c, native_regs_t* r) {
    // The draw returns nothing and so cannot decline, which is why it takes the never-declining
    // wrapper.
    return tq_wrap_never(r, [&] { Gfx_DrawCompressedTilemap(c, arg_long(c, r, 4), arg_long(c, r, 8), arg_long(c, r, 12)); });
}
int rts_native_0055C8(native_ctx_t* c, native_regs_t* r) {
    // The lambda passes on 0 or -1, so an oversized block reaches the wrapper as a decline. The
    // row step is not needed here.
    return tq_wrap_obj_call(
        r, [&] { return Gfx_DrawTilemapBlock(c, arg_long(c, r, 4), arg_long(c, r, 8), arg_word(c, r, 12), nullptr); });
}
int rts_ad_005666(native_ctx_t* c, native_regs_t* r) {
    uint32_t next = 0;
    // Passing the registers makes the draw also write the 68k routine's stack frame below A7. The
    // arguments are read from the stack inside the lambda, while A7 still points at the return
    // address.
    const int result = tq_wrap_obj_call(
        r, [&] { return Text_DrawString(c, r, arg_long(c, r, 4), arg_long(c, r, 8), arg_word(c, r, 12), &next); });
    // D0 changes only on success; after a decline the 68k routine must find its registers as they
    // were.
    if (result == 0) r->d[0] = next;
    return result;
}
int rts_native_00571A(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] {
        // The word at 8 moves the cell to offset 10 and the colour to 14. D0 becomes the cell
        // after the number: eight digits give cell + 16.
        r->d[0] = Gfx_DrawDecimal(c, arg_long(c, r, 4), arg_word(c, r, 8), arg_long(c, r, 10), arg_word(c, r, 14));
    });
}
int rts_native_005880(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Gfx_ClearTextLayer(c); }); }
int rts_native_0058AE(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Gfx_ClearPf3(c); }); }
int rts_native_005956(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Gfx_ClearPf1AndLineRam(c); }); }
int rts_native_005A12(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Gfx_ClearAllLayers(c); }); }
int rts_native_005A86(native_ctx_t* c, native_regs_t* r) {
    // A0 is the glyph list and the low word of D0 the first slot. The record of the last glyph is
    // left out, as no caller here uses it.
    return tq_wrap_never(r, [&] { Gfx_UploadTextTiles(c, r->a[0], uint16_t(r->d[0])); });
}
// Uses the register form, which takes the register set along with the context.
int rts_native_005B0C(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Gfx_InitLineRam_Regs(c, r); }); }
// The _Regs form draws the banner and then sets the address and data registers; the plain form
// would leave them unchanged.
int rts_native_13D11E(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(Stage_DrawBanner13D11E_Regs, c, r); }
int rts_native_13D7A0(native_ctx_t* c, native_regs_t* r) {
    // A0 is the entry object, A1 the initials' buffer and D7 the phase. The phase is cut to 16
    // bits because the routine tests its sign as a word.
    return tq_wrap_obj_call(r, [&] { return Stage_NameEntry13D7A0(c, r->a[0], r->a[1], uint16_t(r->d[7])); });
}
int rts_native_13D94C(native_ctx_t* c, native_regs_t* r) {
    // The drawer takes no registers, so the values its label walk leaves are not set here;
    // Stage_HighScoresWalkRegs computes those.
    return tq_wrap_obj_call(r, [&] { return Stage_DrawHighScores13D94C(c); });
}

// Register-form routines.
TQ_WRAP_FN(0054E8)
TQ_WRAP_FN(005576)
TQ_WRAP_FN(005794)
TQ_WRAP_FN(0057DA)
TQ_WRAP_FN(005A3A)
TQ_WRAP_FN(005A5E)
TQ_WRAP_FN(005AB6)
TQ_WRAP_FN(005C62)
int native_006020(native_ctx_t* c, native_regs_t* r) { return tq_wrap_frame_return(Fn_006020, c, r); }

// Leaves.
TQ_WRAP_LEAF(0C660A)
TQ_WRAP_LEAF(13CAAE)
TQ_WRAP_LEAF(13E994)
TQ_WRAP_LEAF(13E9B0)
TQ_WRAP_LEAF(16AB58)
TQ_WRAP_LEAF(16AB5C)
TQ_WRAP_LEAF(1766B6)
TQ_WRAP_LEAF(1766BE)
int rts_ad_L0CEC40(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Leaf_0CEC40(c); }); }
// This leaf takes only the context, while those under TQ_WRAP_LEAF also take the registers, so it
// is wrapped by hand.
int rts_ad_L16AB62(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Leaf_16AB62(c); }); }
int rts_ad_L16AB6A(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Leaf_16AB6A(c); }); }
// The three leaves whose loops are bounded by declining.
int rts_ad_L16A2F6(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(Leaf_16A2F6, c, r); }
// Declines before any write when the range exceeds 256 lines: D7 = 255 down to D6 = 0 is accepted,
// down to -1 is not.
int rts_ad_L1766DA(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(Leaf_1766DA, c, r); }
int rts_ad_L1766EE(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(Leaf_1766EE, c, r); }

namespace {

// Builds a row for a routine that ends in RTS. The masks default to none, so a row that needs
// others must pass them, as Text_DrawString does for D0.
constexpr native_entry_t named(uint32_t addr, native_wrapper_fn wrapper, const char* desc,
                               const native_masks_t& masks = TQ_MASKS_NONE) {
    return tq_row(addr, NATIVE_KIND_RTS, wrapper, desc, masks);
}

// Rows stand in ascending address order. The formatter tail at 0x006020 is the one row of kind PC:
// its wrapper uses tq_wrap_frame_return rather than a plain RTS, so named() cannot build it.
constexpr native_entry_t ROWS[] = {
    named(0x0053B2, rts_native_0053B2, "Fn 0x0053B2 Gfx_DrawCompressedTilemap"),
    TQ_ROW_FN(0054E8),
    TQ_ROW_FN(005576),
    named(0x0055C8, rts_native_0055C8, "Fn 0x0055C8 Gfx_DrawTilemapBlock"),
    named(0x005666, rts_ad_005666, "Fn 0x005666 Text_DrawString", TQ_MASKS_D0),
    named(0x00571A, rts_native_00571A, "Fn 0x00571A Gfx_DrawDecimal"),
    TQ_ROW_FN(005794),
    TQ_ROW_FN(0057DA),
    named(0x005880, rts_native_005880, "Fn 0x005880 Gfx_ClearTextLayer"),
    named(0x0058AE, rts_native_0058AE, "Fn 0x0058AE Gfx_ClearPf3"),
    named(0x005956, rts_native_005956, "Fn 0x005956 Gfx_ClearPf1AndLineRam"),
    named(0x005A12, rts_native_005A12, "Fn 0x005A12 Gfx_ClearAllLayers"),
    TQ_ROW_FN(005A3A),
    TQ_ROW_FN(005A5E),
    named(0x005A86, rts_native_005A86, "Fn 0x005A86 Gfx_UploadTextTiles"),
    TQ_ROW_FN(005AB6),
    named(0x005B0C, rts_native_005B0C, "Fn 0x005B0C Gfx_InitLineRam_Regs"),
    TQ_ROW_FN_AS(005C62, "auto", TQ_MASKS_REGS),
    tq_row(0x006020, NATIVE_KIND_PC, native_006020, "Seg 0x006020 formatter tail", TQ_MASKS_NONE),
    TQ_ROW_LEAF(0C660A),
    TQ_ROW_LEAF(0CEC40),
    TQ_ROW_LEAF(13CAAE),
    named(0x13D11E, rts_native_13D11E, "Fn 0x13D11E Stage_DrawBanner13D11E"),
    named(0x13D7A0, rts_native_13D7A0, "Fn 0x13D7A0 Stage_NameEntry13D7A0"),
    named(0x13D94C, rts_native_13D94C, "Fn 0x13D94C Stage_DrawHighScores13D94C"),
    TQ_ROW_LEAF(13E994),
    TQ_ROW_LEAF(13E9B0),
    TQ_ROW_LEAF(16A2F6),
    TQ_ROW_LEAF(16AB58),
    TQ_ROW_LEAF(16AB5C),
    TQ_ROW_LEAF(16AB62),
    TQ_ROW_LEAF(16AB6A),
    TQ_ROW_LEAF(1766B6),
    TQ_ROW_LEAF(1766BE),
    TQ_ROW_LEAF(1766DA),
    TQ_ROW_LEAF(1766EE),
};

}  // namespace

// The count comes from the array, so a new row needs no change here.
const tq_native_group_t tq_rows_gfx = {"gfx", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
