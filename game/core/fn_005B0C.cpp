// Line RAM at start-up: the section tables from the ROM words, every
// sub-table enabled, and the markers of the first and last lines.
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/ram.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint16_t LINE_OFFSET_UPRIGHT = 0x30;  // the visible lines start at line 24

constexpr uint32_t SECTIONS = 8, SUB_TABLES = 4;
constexpr uint32_t SECTION_BYTES = 0x1000, SUB_TABLE_BYTES = 0x200, ENABLE_TABLE_BYTES = 0x200;
constexpr uint32_t VISIBLE_LINES = 232;
constexpr uint32_t SECTION_WORDS_END = 0x5C38;
constexpr uint16_t ENABLE_FIRST = 0x100F, ENABLE_STEP = 0x400;

// A marker's word: row 255 upright, row 0 flipped (the 0x6000 table the other way round).
constexpr uint32_t LAST_ROW = 0x1FE;

uint32_t marker(uint32_t table, bool flip) { return table + (flip ? 0 : LAST_ROW); }

}  // namespace

void Gfx_InitLineRam(native_ctx_t* c) {
    const bool flip = rd16(c, RAM_FLIP_SCREEN) != 0;
    const uint16_t offset = flip ? 0 : LINE_OFFSET_UPRIGHT;
    wr16(c, RAM_LINE_OFFSET, offset);
    for (uint32_t k = 0; k < SECTIONS; k++) {
        for (uint32_t n = 0; n < SUB_TABLES; n++) {
            const uint16_t w = rd16(c, ROM_LINE_WORDS + 8 * k + 2 * n);
            const uint32_t table = HW_LINE_SEC4 + SECTION_BYTES * k + SUB_TABLE_BYTES * n + offset;
            for (uint32_t line = 0; line < VISIBLE_LINES; line++) wr16(c, table + 2 * line, w);
        }
    }
    for (uint32_t k = 0; k < SECTIONS; k++) {
        const uint32_t table = HW_LINE_RAM + ENABLE_TABLE_BYTES * k;
        for (uint32_t i = 0; i < ENABLE_TABLE_BYTES; i += 2) wr16(c, table + i, uint16_t(ENABLE_FIRST + ENABLE_STEP * k));
    }
    wr16(c, flip ? HW_LINE_MODES + LAST_ROW : HW_LINE_MODES, 0x0800);
    const uint32_t clip = marker(HW_LINE_SPRITE_CTRL, flip);
    wr16(c, clip, rd16(c, clip) | 0x80);
    wr16(c, marker(HW_LINE_CLIP3, flip), 0x6E00);
    const uint32_t sprites = marker(HW_LINE_ROWSEL_PF4, flip);
    wr16(c, sprites, rd16(c, sprites) | 0x8000);
}

void Gfx_InitLineRam_Regs(native_ctx_t* c, native_regs_t* r) {
    Gfx_InitLineRam(c);
    const bool flip = rd16(c, RAM_FLIP_SCREEN) != 0;
    r->d[0] = 0x00180000 | rd16(c, marker(HW_LINE_ROWSEL_PF4, flip));
    tq_set_low_word(&r->d[1], 0xFFFF);
    tq_set_low_word(&r->d[3], 0xFFFF);
    r->a[0] = SECTION_WORDS_END;
    r->a[1] = HW_LINE_RAM + 0x1000;
}
