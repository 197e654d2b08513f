// The power-on RAM test with its error screen, the hardware initialisation
// and the boot routine.
#include <array>

#include "game/core/boot.h"
#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/hw.h"
#include "game/core/palette.h"
#include "game/core/settings.h"
#include "game/core/sound_cmd.h"
#include "game/core/soundque.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

// Row order matters: RamTest_Blocks walks from the front and stops at the first failure, and
// Fn_000402_Early covers just the first RAMTEST_EARLY_BLOCKS rows. Each size must be a multiple of
// the row's unit width.
const ramtest_block_t RAMTEST_TABLE[RAMTEST_BLOCKS] = {
    {0x620000, 0x000875, 0x1000, 0x00041C, RAMTEST_WORDS},  {0x622000, 0x000888, 0xE000, 0x000436, RAMTEST_WORDS},
    {0x600000, 0x000819, 0x10000, 0x000450, RAMTEST_WORDS}, {0x400000, 0x00080A, 0x20000, 0x00046A, RAMTEST_BYTES},
    {0x610000, 0x00082A, 0x1000, 0x000484, RAMTEST_WORDS},  {0x611000, 0x000839, 0x1000, 0x00049E, RAMTEST_WORDS},
    {0x612000, 0x000848, 0x1000, 0x0004B8, RAMTEST_WORDS},  {0x613000, 0x000857, 0x1000, 0x0004D2, RAMTEST_WORDS},
    {0x61C000, 0x000866, 0x2000, 0x0004EC, RAMTEST_WORDS},  {0x621000, 0x00089C, 0x1000, 0x000506, RAMTEST_WORDS},
    {0x630000, 0x0008AD, 0x10000, 0x000520, RAMTEST_WORDS},
};

namespace {

// Indexed by a block's width code, as are PATTERNS, REPORT_ROUTINE and the digit tables in
// error_screen, so the order byte, word, long must match in all of them.
constexpr uint32_t UNIT_BYTES[3] = {1, 2, 4};
// 0xAA and 0x55 put neighbouring bits in opposite states, and each bit is tried both ways. Zero
// comes last, so a block that passes is left cleared.
constexpr uint32_t PATTERNS[3][4] = {
    {0xFF, 0xAA, 0x55, 0x00},
    {0xFFFF, 0xAAAA, 0x5555, 0x0000},
    {0xFFFFFFFF, 0xAAAAAAAA, 0x55555555, 0},
};
// Goes into A2 when a unit fails; error_screen draws the report itself and does not jump there.
constexpr uint32_t REPORT_ROUTINE[3] = {0x000542, 0x000574, 0x0005A4};

constexpr uint16_t TEXT_COLOUR = 7;
constexpr uint32_t ROM_LABELS[3] = {0x0008CD, 0x0008E3, 0x0008F9};
constexpr uint32_t ROM_HALT_TEXT = 0x000F91;

void write_unit(native_ctx_t* c, uint32_t a, uint32_t width, uint32_t v) {
    if (width == RAMTEST_BYTES) wr8(c, a, uint8_t(v));
    else if (width == RAMTEST_WORDS) wr16(c, a, uint16_t(v));
    else wr32(c, a, v);
}

// Line RAM set for a plain text display, then the text layer's scroll words.
constexpr uint32_t LINE_LAST_ROW = 0x1FE;  // the word of row 255 in a line-RAM table
void error_line_ram(native_ctx_t* c) {
    const bool flipped = rd8(c, RAM_FLIP_SCREEN) != 0;
    // 0x30 bytes are 24 row words, so the 232 rows written below are 24 to 255 normally and 0 to
    // 231 when flipped. Both ranges stay inside one 0x200-byte table.
    const uint32_t o = flipped ? HW_LINE_SEC4 : HW_LINE_SEC4 + 0x30;
    wr16(c, RAM_LINE_OFFSET, uint16_t(o & 0xFF));
    for (uint32_t k = 0; k < 8; k++)
        for (uint32_t j = 0; j < 4; j++) {
            const uint16_t w = rd16(c, ROM_LINE_WORDS + 8 * k + 2 * j);
            for (uint32_t i = 0; i < 232; i++) wr16(c, o + 0x1000 * k + 0x200 * j + 2 * i, w);
        }
    for (uint32_t k = 0; k < 8; k++)
        for (uint32_t i = 0; i < 256; i++) wr16(c, HW_LINE_RAM + 0x200 * k + 2 * i, uint16_t(0x100F + 0x400 * k));
    // Both branches use the same four values; flipping trades row 0 for row 255 in each table.
    if (rd16(c, RAM_FLIP_SCREEN) == 0) {
        wr16(c, HW_LINE_MODES, 0x0800);
        set_bits16(c, HW_LINE_SPRITE_CTRL + LINE_LAST_ROW, 0x0080);
        wr16(c, HW_LINE_CLIP3 + LINE_LAST_ROW, 0x6E00);
        set_bits16(c, HW_LINE_ROWSEL_PF4 + LINE_LAST_ROW, 0x8000);
    } else {
        wr16(c, HW_LINE_MODES + LINE_LAST_ROW, 0x0800);
        set_bits16(c, HW_LINE_SPRITE_CTRL, 0x0080);
        wr16(c, HW_LINE_CLIP3, 0x6E00);
        set_bits16(c, HW_LINE_ROWSEL_PF4, 0x8000);
    }
}

// Whether the error screen of a block named `name` can be drawn: its texts
// fit the text layer and the palette bank lists load.
bool error_screen_fits(native_ctx_t* c, uint32_t name) {
    // error_screen ignores the results of its text calls, so a string that cannot be drawn has to
    // be caught here.
    for (uint32_t t : {name, ROM_LABELS[0], ROM_LABELS[1], ROM_LABELS[2]})
        if (gfx_string_length(c, t) < 0) return false;
    return Pal_BankListsFit_0014DA(c);
}

// The palette banks, with the failing unit's registers kept for the report.
void load_palette_banks(native_ctx_t* c, const native_regs_t* r) {
    native_regs_t banks = *r;
    Fn_0014DA(c, &banks);
}

int error_screen(native_ctx_t* c, native_regs_t* r, const ramtest_block_t& b) {
    if (!error_screen_fits(c, b.name)) return -1;
    load_palette_banks(c, r);
    error_line_ram(c);
    // This call gets the real registers, so the report below relies on A0, D1 and D2 coming
    // through it unchanged.
    Fn_005A3A(c, r);
    Gfx_ClearAllLayers(c);
    uint32_t next = 0;
    Text_DrawString(c, nullptr, b.name, GFX_TEXT_RAM + 0x314, TEXT_COLOUR, &next);
    Text_DrawString(c, nullptr, ROM_LABELS[0], GFX_TEXT_RAM + 0x414, TEXT_COLOUR, &next);
    Text_DrawString(c, nullptr, ROM_LABELS[1], GFX_TEXT_RAM + 0x514, TEXT_COLOUR, &next);
    Text_DrawString(c, nullptr, ROM_LABELS[2], GFX_TEXT_RAM + 0x614, TEXT_COLOUR, &next);
    const uint16_t digits[3] = {2, 4, 8};
    const uint32_t column[3] = {0x38, 0x30, 0x2C};
    // RamTest_Block left the failing address in A0, the pattern written in D1 and the value read
    // back in D2. The address takes four digits for word blocks and eight otherwise; the two
    // values take two, four or eight by width.
    Gfx_DrawHex(c, r->a[0], b.width == RAMTEST_WORDS ? 4 : 8, GFX_TEXT_RAM + 0x42C, TEXT_COLOUR);
    Gfx_DrawHex(c, r->d[1], digits[b.width], GFX_TEXT_RAM + 0x500 + column[b.width], TEXT_COLOUR);
    Gfx_DrawHex(c, r->d[2], digits[b.width], GFX_TEXT_RAM + 0x600 + column[b.width], TEXT_COLOUR);
    return 0;
}

void watchdog(native_ctx_t* c) { wr8(c, HW_WATCHDOG, 0); }

// Everything that could make a step of the boot decline, read before its
// first write: the hardware initialisation writes I/O and the boot clears
// sound RAM, which no decline undoes.
bool boot_declines(native_ctx_t* c) {
    if (!c->eeprom || Sound_InitDeclines(c) || !boot_halt_fits(c, ROM_HALT_TEXT)) return true;
    // Which block will fail is not known before the test, so the screen of every row must be
    // drawable.
    for (const ramtest_block_t& b : RAMTEST_TABLE)
        if (!error_screen_fits(c, b.name)) return true;
    return false;
}

}  // namespace

// The plain reader. RamTest_Block takes its read as a parameter, so a caller can pass another
// function instead.
uint32_t ramtest_read(native_ctx_t* ctx, uint32_t addr, uint32_t width) {
    if (width == RAMTEST_BYTES) return rd8(ctx, addr);
    if (width == RAMTEST_WORDS) return rd16(ctx, addr);
    return rd32(ctx, addr);
}

// Writes and reads back all four patterns on one unit before moving to the next, overwriting the
// block's contents. Returns 1 at the first mismatch, with the registers describing it, or 0 with
// A0 just past the block.
int RamTest_Block(native_ctx_t* ctx, native_regs_t* regs, const ramtest_block_t& b, ramtest_read_fn read) {
    const uint32_t unit = UNIT_BYTES[b.width];
    for (uint32_t a = b.base; a < b.base + b.size; a += unit) {
        for (uint32_t p : PATTERNS[b.width]) {
            write_unit(ctx, a, b.width, p);
            const uint32_t got = read(ctx, a, b.width);
            if (got != p) {
                regs->a[0] = a;
                // Bytes left, counting the failing unit: a failure at 0x620010 in the 0x1000-byte
                // block at 0x620000 gives 0xFF0.
                regs->d[0] = b.base + b.size - a;
                regs->d[1] = p;
                regs->d[2] = got;
                regs->a[2] = REPORT_ROUTINE[b.width];
                return 1;
            }
        }
    }
    regs->a[0] = b.base + b.size;
    regs->d[0] = 0;
    return 0;
}

// Returns 0 when all `count` blocks pass, 1 when one failed and its screen was drawn, and -1 when
// one failed but the screen could not be drawn. `count` must not exceed RAMTEST_BLOCKS.
int RamTest_Blocks(native_ctx_t* ctx, native_regs_t* regs, uint32_t count, ramtest_read_fn read) {
    for (uint32_t i = 0; i < count; i++) {
        const ramtest_block_t& b = RAMTEST_TABLE[i];
        regs->a[6] = b.ret;
        regs->d[0] = b.size;
        regs->a[0] = b.base;
        if (RamTest_Block(ctx, regs, b, read)) return error_screen(ctx, regs, b) < 0 ? -1 : 1;
    }
    return 0;
}

int RamTest_000402(native_ctx_t* ctx, native_regs_t* regs) {
    return RamTest_Blocks(ctx, regs, RAMTEST_BLOCKS, ramtest_read);
}

int Fn_000402_Early(native_ctx_t* ctx, native_regs_t* regs) {
    // A failure's screen is undone with the rest; the 68k test draws its own.
    return RamTest_Blocks(ctx, regs, RAMTEST_EARLY_BLOCKS, ramtest_read) != 0 ? -1 : 0;
}

void reset_hw_init(native_ctx_t* ctx, native_regs_t* regs) {
    regs->a[5] = RAM_A5_BASE;
    wr8(ctx, HW_WATCHDOG, 0);
    wr8(ctx, HW_IO_PORTS + 0x06, 0);
    wr8(ctx, HW_IO_PORTS + 0x16, 0xFF);
    wr8(ctx, HW_IO_LATCH1, 0);
    wr8(ctx, HW_IO_LATCH5, 0);
    wr16(ctx, HW_LATCH_4C, 10123);
    wr16(ctx, 0x66001E, 0);
    regs->d[0] = 0;
    // The list jumps from 0x66000E to 0x660018; this loop does not touch the words between.
    for (uint32_t a : {0x660000, 0x660002, 0x660004, 0x660006, 0x660008, 0x66000A, 0x66000C, 0x66000E, 0x660018,
                       0x66001A})
        wr16(ctx, a, 0);
}

int Fn_010000_Init(native_ctx_t* ctx, native_regs_t* regs) {
    reset_hw_init(ctx, regs);
    return 0;
}

// Returns -1 before any write if a step could decline, 1 after a RAM test failure, 0 after a full
// boot, or the result of Fn_01010A on the halt path.
int Fn_010000(native_ctx_t* ctx, native_regs_t* regs) {
    if (boot_declines(ctx)) return -1;
    reset_hw_init(ctx, regs);
    regs->a[4] = 0x01008A;
    if (RamTest_000402(ctx, regs) != 0) return 1;
    // 0x8000 longs are 0x20000 bytes. Non-zero work RAM defaults, such as the coin flag below,
    // must be written after this loop or they are lost.
    for (uint32_t i = 0; i < 0x8000; i++) {
        watchdog(ctx);
        wr32(ctx, HW_WORK_RAM + 4 * i, 0);
    }
    wr16(ctx, RAM_VREG_END, 0);
    wr8(ctx, RAM_COIN_MECH, 0xFF);
    wr16(ctx, HW_LINE_RAM + 0x1000, 0x00F0);
    for (uint32_t i = 1; i < 0x800; i++) {
        watchdog(ctx);
        wr16(ctx, HW_LINE_RAM + 0x1000 + 2 * i, 0);
    }
    // From here on nothing declines: boot_declines has settled every case.
    Fn_004D06(ctx, regs);
    Gfx_InitLineRam(ctx);
    Fn_005A3A(ctx, regs);
    Fn_001C2C(ctx, regs);
    Gfx_ClearAllLayers(ctx);
    Sprite_InitBuffers(ctx);
    Sprite_ClearAll(ctx);
    Fn_0014DA(ctx, regs);
    Sound_ResetDpram(ctx);
    sound_init_000BA2(ctx, regs);
    sound_init_000BA2(ctx, regs);
    // The coin channel is active low, so the zero left by the clear would read as every switch
    // held.
    wr8(ctx, RAM_COIN_HELD, 0xFF);
    // Starting at the limit makes a switch held since power-on fail the debounce on its first
    // step; one step with the switch open resets the counter to 0.
    wr8(ctx, RAM_SLOT_A + COIN_SLOT_DEBOUNCE, COIN_DEBOUNCE_MAX);
    wr8(ctx, RAM_SLOT_B + COIN_SLOT_DEBOUNCE, COIN_DEBOUNCE_MAX);
    const uint8_t a = rd8(ctx, RAM_CFG), b = rd8(ctx, RAM_CFG + 1);
    // The high nibble is coins and the low nibble credits: 0x21 means two coins for one credit.
    wr16(ctx, RAM_SET_A + COIN_SET_COINS, uint16_t(a >> 4));
    wr16(ctx, RAM_SET_A + COIN_SET_CREDITS, uint16_t(a & 0x0F));
    wr16(ctx, RAM_COINS_FIRST, 0);
    if (rd8(ctx, ROM_REGION_BYTE) == 2) {
        const int16_t coins_a = s16at(ctx, RAM_SET_A);
        const int16_t first = int16_t(b >> 4);
        // With 3 coins per set, a high nibble of 2 in the second byte gives 2 here, while 0 or 5
        // falls back to 3.
        wr16(ctx, RAM_COINS_FIRST, uint16_t(first != 0 && first < coins_a ? first : coins_a));
        // The long copies both words of the set, and the pointer below makes both slots advance
        // one count, so a coin in each adds up to two.
        wr32(ctx, RAM_SET_B, rd32(ctx, RAM_SET_A));
        wr32(ctx, RAM_COUNT_B_PTR, RAM_COUNT_A);
    } else {
        wr16(ctx, RAM_SET_B + COIN_SET_COINS, uint16_t(b >> 4));
        wr16(ctx, RAM_SET_B + COIN_SET_CREDITS, uint16_t(b & 0x0F));
        wr32(ctx, RAM_COUNT_B_PTR, RAM_COUNT_B);
    }
    // Bits 1 to 3 must all read 1, otherwise the boot ends in the halt routine with its text
    // address in A0.
    if ((rd8(ctx, HW_IO_PORTS + 0x02) & 0x0E) != 0x0E) {
        regs->a[0] = ROM_HALT_TEXT;
        return Fn_01010A(ctx, regs);
    }
    regs->d[0] = 0;
    return 0;
}

// The registered entries are the short forms: the early blocks for 0x000402 and the hardware
// writes alone for 0x010000. RamTest_000402 and Fn_010000 do not appear in this table.
TQ_WRAP_FIXED(000402, Fn_000402_Early)
TQ_WRAP_FIXED(010000, Fn_010000_Init)

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FIXED(000402, "ramtest", TQ_MASKS_REGS),
    TQ_ROW_FIXED(010000, "init", TQ_MASKS_REGS),
};
}  // namespace

const tq_native_group_t tq_rows_ramtest = {"ramtest", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
