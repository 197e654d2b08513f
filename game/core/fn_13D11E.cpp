// The zone banner: the zone's glyphs into character RAM, then the banner's
// tile block on the text layer.
#include "game/core/gfx.h"
#include "game/core/ram.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t BANNER_CELL = 0x61C024;
constexpr uint32_t GLYPH_BYTES = 32;
constexpr uint16_t LONG_LIST = 0x8000;  // longer lists leave the 68k loop's pointers where they started

uint32_t banner_list(native_ctx_t* c) {
    const int16_t zone = s16at(c, RAM_ZONE);
    return rd32(c, ROM_ZONE_GLYPH_LISTS + ext_l(zone * 4));
}

// The copy declines on an oversized block, so it is planned before the upload writes.
int draw_banner(native_ctx_t* c, gfx_glyph_upload_t* glyphs) {
    if (!gfx_block_fits_text_layer(c, ROM_BANNER_BLOCK)) return -1;
    Gfx_UploadTextTiles(c, banner_list(c), rd8(c, ROM_BANNER_FIRST_SLOT), glyphs);
    return Gfx_DrawTilemapBlock(c, ROM_BANNER_BLOCK, BANNER_CELL, 0, nullptr);
}

}  // namespace

int Stage_DrawBanner13D11E(native_ctx_t* c) {
    gfx_glyph_upload_t glyphs;
    return draw_banner(c, &glyphs);
}

int Stage_DrawBanner13D11E_Regs(native_ctx_t* c, native_regs_t* r) {
    gfx_glyph_upload_t glyphs;
    if (draw_banner(c, &glyphs) < 0) return -1;
    const uint32_t list = banner_list(c);
    const uint16_t count = rd16(c, list);
    const uint32_t first = rd8(c, ROM_BANNER_FIRST_SLOT);
    const bool short_list = count <= LONG_LIST;
    r->a[0] = list + (short_list ? 2u * count : 0u) + 4;
    r->a[1] = GFX_CHAR_RAM + GLYPH_BYTES + GLYPH_BYTES * first + (short_list ? GLYPH_BYTES * count : 0u);
    r->a[2] = GFX_FONT;
    r->a[3] = GFX_FONT + GLYPH_BYTES + uint16_t(GLYPH_BYTES * glyphs.last_code);
    r->d[2] = glyphs.last_long;
    tq_set_low_word(&r->d[1], 0xFFFF);
    const uint16_t below = uint16_t(count - 1);
    tq_set_low_word(&r->d[0], below & 0x8000 ? below : 0xFFFF);
    return 0;
}
