// The font in character RAM: the whole font, chosen glyphs into slots, and
// 4-bit pixel rows packed into two bit planes.
#include "game/core/gfx.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t FONT_LONGS = 2048;
constexpr uint32_t GLYPH_BYTES = 32;


// Bit `bit` of each of the four nibbles of a word, nibble 0 (bits 0-3) first,
// as the top bits of a 4-bit group.
uint8_t nibble_bits(uint16_t w, uint32_t bit) {
    uint8_t out = 0;
    for (uint32_t n = 0; n < 4; n++) out = uint8_t(out << 1 | ((w >> (4 * n + bit)) & 1));
    return out;
}

}  // namespace

int Fn_005A3A(native_ctx_t* c, native_regs_t*) {
    for (uint32_t i = 0; i < FONT_LONGS; i++) wr32(c, GFX_CHAR_RAM + 4 * i, swap_halves(rd32(c, GFX_FONT + 4 * i)));
    return 0;
}

// Glyph and slot offsets are formed in 16 bits, as the 68k code indexes them.
void Gfx_UploadTextTiles(native_ctx_t* c, uint32_t list, uint16_t first, gfx_glyph_upload_t* out) {
    const uint32_t count = rd16(c, list) + 1u;
    gfx_glyph_upload_t last{};
    for (uint32_t k = 0; k < count; k++) {
        last.last_code = rd16(c, list + 2 + 2 * k);
        const uint32_t glyph = GFX_FONT + uint16_t(GLYPH_BYTES * last.last_code);
        const uint32_t slot = GFX_CHAR_RAM + uint16_t(GLYPH_BYTES * (first + 1 + k));
        for (uint32_t i = 0; i < GLYPH_BYTES; i += 4) {
            last.last_long = swap_halves(rd32(c, glyph + i));
            wr32(c, slot + i, last.last_long);
        }
    }
    if (out) *out = last;
}

// D0.w n, D1 destination unit (16 bytes), A0 source: 8n + 1 rows of eight
// pixels become two bytes each, bit 1 planes first.
int Fn_005AB6(native_ctx_t* c, native_regs_t* r) {
    const uint32_t rows = uint16_t(8 * r->d[0]) + 1u;
    const uint32_t dest = GFX_CHAR_RAM + uint16_t(16 * r->d[1]);
    for (uint32_t i = 0; i < rows; i++) {
        const uint16_t e = rd16(c, r->a[0] + 4 * i), f = rd16(c, r->a[0] + 4 * i + 2);
        r->d[3] = uint8_t(nibble_bits(e, 1) << 4 | nibble_bits(f, 1));
        r->d[2] = uint8_t(nibble_bits(e, 0) << 4 | nibble_bits(f, 0));
        wr8(c, dest + 2 * i, uint8_t(r->d[3]));
        wr8(c, dest + 2 * i + 1, uint8_t(r->d[2]));
    }
    r->a[0] += 4 * rows;
    tq_set_low_word(&r->d[0], 0xFFFF);
    return 0;
}
