// Scene viewer: set-up, scene draw and clear.
#include "game/service/fn_0AC8E4.h"

#include <array>

#include "game/core/gfx.h"
#include "game/core/obj_init.h"
#include "game/core/palette.h"
#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

// Palette entry 0 behind every layer: the viewer shows its scenes on dark blue.
constexpr uint32_t BACKDROP = 0x00008000;

}  // namespace

// The list entry is seeded only while it is zero, so entering the viewer again resumes at the
// scene it last held rather than at the first one.
int Fn_0AC8E4(native_ctx_t* c, native_regs_t* r) {
    wr32(c, PAL_RAM, BACKDROP);
    Gfx_InitLineRam_Regs(c, r);
    if (rd32(c, SCN_ENTRY) == 0) wr32(c, SCN_ENTRY, SCN_FIRST_ENTRY);
    return 0;
}

// The tilemap's codes are checked before any drawing, so a declined call (-1) leaves the playfield
// as it was.
int Fn_0ACB32(native_ctx_t* c, native_regs_t* r) {
    if (!Gfx_TilemapCodesKnown(c, r->a[0])) return -1;
    Gfx_DrawCompressedTilemap(c, r->a[0], SCN_PLAYFIELD_CELL, 0);
    return 0;
}

// Uses the same origin cell as Fn_0ACB32, so A0 must still point to the tilemap that was drawn for
// the cleared rectangle to match it.
int Fn_0ACB52(native_ctx_t* c, native_regs_t* r) {
    Video_ClearRect(c, r->a[0], SCN_PLAYFIELD_CELL);
    return 0;
}

// ---- rows -----------------------------------------------------------------------------------------

TQ_WRAP_FIXED(0AC8E4, Fn_0AC8E4)
TQ_WRAP_FN(0ACB32)
TQ_WRAP_FN(0ACB52)

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FIXED(0AC8E4, "auto", TQ_MASKS_ARGS),
    TQ_ROW_FN(0ACB32),
    TQ_ROW_FN(0ACB52),
};

}  // namespace

const tq_native_group_t tq_rows_fn_0AC8E4 = {"fn_0AC8E4", TQ_SUB_SERVICE, ROWS, std::size(ROWS), nullptr, 0};
