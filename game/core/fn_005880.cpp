// Layer clears: the text layer, the four playfields with their line-RAM
// tables, and the scroll shadows that go with each layer.
#include <initializer_list>

#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t TEXT_ROW = 128;

// Scroll shadows {s32 x, s16 y}: playfields 1-4 then the text layer, and their committed copies.
constexpr uint32_t TEXT_LAYER_SHADOW = 4;

constexpr uint32_t PLAYFIELD_BYTES = 0x1000;
constexpr uint32_t LINE_TABLE_BYTES = 0x200;
constexpr uint16_t ZOOM_NONE = 0x0080;
constexpr uint16_t ROW_OFFSET_KEEP = 0xFE00;

constexpr uint32_t PF3_ROWS = 30, PF3_BYTES = 80;
constexpr uint32_t MARK_ROWS = 29;

void zero_longs(native_ctx_t* c, uint32_t from, uint32_t bytes) {
    for (uint32_t a = from; a < from + bytes; a += 4) wr32(c, a, 0);
}

void clear_shadows(native_ctx_t* c, uint32_t layer) {
    for (uint32_t base : {RAM_PF_SCROLL, RAM_PF_SCROLL_COMMIT}) {
        wr32(c, base + 8 * layer, 0);
        wr16(c, base + 8 * layer + 4, 0);
    }
}

// Playfield k (0-3): its map, its fine-x table and its shadows; the two upper
// playfields also get their zoom reset and their row offsets cut to bits 9-15.
void clear_playfield(native_ctx_t* c, uint32_t k) {
    zero_longs(c, HW_PF_RAM + PLAYFIELD_BYTES * k, PLAYFIELD_BYTES);
    zero_longs(c, HW_LINE_ROWSCROLL_PF1 + LINE_TABLE_BYTES * k, LINE_TABLE_BYTES);
    if (k >= 2) {
        const uint32_t zoom = HW_LINE_ZOOM_PF1 + LINE_TABLE_BYTES * k;
        const uint32_t rows = HW_LINE_SEC4 + LINE_TABLE_BYTES * k;
        for (uint32_t i = 0; i < LINE_TABLE_BYTES; i += 2) {
            wr16(c, zoom + i, ZOOM_NONE);
            wr16(c, rows + i, rd16(c, rows + i) & ROW_OFFSET_KEEP);
        }
    }
    clear_shadows(c, k);
}

}  // namespace

void Gfx_ClearTextLayer(native_ctx_t* c) {
    zero_longs(c, GFX_TEXT_RAM, GFX_TEXT_END - GFX_TEXT_RAM);
    clear_shadows(c, TEXT_LAYER_SHADOW);
}

int Gfx_ClearTextLayerFrom(native_ctx_t* c, uint32_t from) {
    if (from < GFX_TEXT_RAM) return -1;
    for (uint32_t a = from; a < GFX_TEXT_END; a += 4) wr32(c, a, 0);
    clear_shadows(c, TEXT_LAYER_SHADOW);
    return 0;
}

void Gfx_ClearPf3(native_ctx_t* c) {
    for (uint32_t row = 0; row < PF3_ROWS; row++) zero_longs(c, GFX_TEXT_RAM + TEXT_ROW * row, PF3_BYTES);
}

// Marks column 0 of text rows 0-28; D0, D1 and A0 are saved on the stack around it.
int Fn_005A5E(native_ctx_t* c, native_regs_t* r) {
    wr32(c, r->a[7] - 12, r->d[0]);
    wr32(c, r->a[7] - 8, r->d[1]);
    wr32(c, r->a[7] - 4, r->a[0]);
    for (uint32_t row = 0; row < MARK_ROWS; row++) wr16(c, GFX_TEXT_RAM + TEXT_ROW * row, 1);
    return 0;
}

void Gfx_ClearPf0(native_ctx_t* c) { clear_playfield(c, 0); }
void Gfx_ClearPf0b(native_ctx_t* c) { clear_playfield(c, 1); }
void Gfx_ClearPf1AndLineRam(native_ctx_t* c) { clear_playfield(c, 2); }
void Gfx_ClearPf2AndLineRam(native_ctx_t* c) { clear_playfield(c, 3); }

void Gfx_ClearPlayfields(native_ctx_t* c) {
    for (uint32_t k = 0; k < 4; k++) clear_playfield(c, k);
}

void Gfx_ClearAllLayers(native_ctx_t* c) {
    Gfx_ClearTextLayer(c);
    Gfx_ClearPlayfields(c);
}
