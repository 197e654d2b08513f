// Start-up and main-task services: scroll bases, rank reset, halt, screen
// reset, the credit lines and the service-switch reset.
#include <array>

#include "game/core/boot.h"

#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/kernel.h"
#include "game/core/palette.h"
#include "game/core/ram.h"
#include "game/core/sound_cmd.h"
#include "game/core/sprite.h"
#include "native/tq_wrappers.h"

// Lays out the arguments below A7 as a 68k caller would push them: colour word at A7-2, cell at
// A7-6, string at A7-10. A7-14 leaves the four bytes for a return address. These words are written
// before Text_DrawString can decline, so the callers here check the string length first.
int boot_draw_text(native_ctx_t* c, native_regs_t* r, uint32_t str, uint32_t cell, uint16_t colour) {
    const uint32_t a7 = r->a[7];
    wr16(c, a7 - 2, colour);
    wr32(c, a7 - 6, cell);
    wr32(c, a7 - 10, str);
    // The draw runs on a copy, so the caller's A7 stays put and only D0, the cell after the text,
    // comes back.
    native_regs_t call = *r;
    call.a[7] = a7 - 14;
    uint32_t next = 0;
    if (Text_DrawString(c, &call, str, cell, colour, &next) < 0) return -1;
    r->d[0] = next;
    return 0;
}

namespace {

constexpr uint16_t TEXT_COLOUR = 7, TEXT_COLOUR_DIM = 8;

struct Bases {
    uint16_t normal, flipped;
};
// Rows follow the order of the words at RAM_VREG_BASE; moving a row changes which register gets
// it.
constexpr Bases VREG_BASES[10] = {
    {0xF600, 0x2600}, {0xFF80, 0x8B80}, {0xF700, 0x2700}, {0xF400, 0x8000}, {0xF800, 0x2800},
    {0xF400, 0x8000}, {0xF900, 0x2900}, {0xFF80, 0x8B80}, {41, 158},       {24, 256},
};

// The credit label and the credits as one hexadecimal digit (10 shows "A").
int credit_count(native_ctx_t* c, native_regs_t* r) {
    if (boot_draw_text(c, r, ROM_TEXT_CREDIT, CREDIT_LINE_CELL, TEXT_COLOUR) < 0) return -1;
    // One digit shows only the low four bits, so 16 credits draw "0". D0 ends as the cell after
    // the digit, replacing the label's result.
    r->d[0] = Gfx_DrawHex(c, rd16(c, RAM_CREDITS), 1, CREDIT_COUNT_CELL, TEXT_COLOUR);
    return 0;
}

bool region_2(native_ctx_t* c) { return rd16(c, 0x1FFFFE) == 2; }

// Texts the credit line can draw must fit the text layer; settled first so
// that a decline comes before any write.
bool texts_fit(native_ctx_t* c) {
    // All three are checked although one call draws just one of them, so an overlong text declines
    // even when another would be drawn.
    for (uint32_t t : {ROM_TEXT_FREE_PLAY, ROM_TEXT_CREDIT, ROM_TEXT_READY})
        if (gfx_string_length(c, t) < 0) return false;
    return true;
}

}  // namespace

int Fn_001C2C(native_ctx_t* ctx, native_regs_t* regs) {
    const bool flipped = rd16(ctx, RAM_FLIP_SCREEN) != 0;
    for (uint32_t i = 0; i < 10; i++)
        wr16(ctx, RAM_VREG_BASE + 2 * i, flipped ? VREG_BASES[i].flipped : VREG_BASES[i].normal);
    // A0 ends where a pointer stepping through the table would.
    regs->a[0] = RAM_VREG_END;
    return 0;
}

int Fn_004216(native_ctx_t* ctx, native_regs_t* regs) {
    // MOVEM.L D0-D2/A0-A1,-(A7): the saves stay below the stack.
    const uint32_t save = regs->a[7] - 20;
    const uint32_t saved[5] = {regs->d[0], regs->d[1], regs->d[2], regs->a[0], regs->a[1]};
    for (uint32_t i = 0; i < 5; i++) wr32(ctx, save + 4 * i, saved[i]);
    // The long at offset 4 is not cleared and keeps its value.
    for (uint32_t a : {RAM_RANK_ACCUM, RAM_RANK_ACCUM + 8, RAM_RANK_ACCUM + 12}) wr32(ctx, a, 0);
    wr16(ctx, RAM_RANK_ACCUM + 16, 0);
    // Must follow the clear: it fills only the upper word of the first long. Difficulty 3 gives
    // 24, and 255 gives 2040, so the word cannot overflow.
    wr16(ctx, RAM_RANK_ACCUM, uint16_t(rd8(ctx, RAM_DIFFICULTY) * 8));
    return 0;
}

// The bits are active low: 0x18 means neither is pressed and gives false, 0x10 gives true.
// Fn_01033C declines on true, while Kernel_CoinStart010420 acts only on true.
bool boot_service_edge(native_ctx_t* ctx) {
    const uint8_t pressed = rd8(ctx, RAM_SYS_PRESSED);
    return !(pressed & 0x08) || !(pressed & 0x10);
}

bool boot_halt_fits(native_ctx_t* ctx, uint32_t message) {
    return ctx->sprite_ram && gfx_string_length(ctx, message) >= 0;
}

int Fn_01010A(native_ctx_t* ctx, native_regs_t* regs) {
    // Settled before the first write.
    const uint32_t message = regs->a[0];
    if (!boot_halt_fits(ctx, message)) return -1;
    Sprite_ClearAll(ctx);
    Gfx_ClearAllLayers(ctx);
    // These calls get the live registers and may change A0, which is why the message address was
    // saved at entry.
    Fn_005A3A(ctx, regs);
    Video_UploadScroll_Regs(ctx, regs);
    // Drawn last, since the layer clear would wipe it.
    return boot_draw_text(ctx, regs, message, HALT_TEXT_CELL, TEXT_COLOUR);
}

int Fn_01014E(native_ctx_t* ctx, native_regs_t* regs) {
    regs->d[0] = 0;
    Sprite_ClearAll(ctx);
    Gfx_ClearAllLayers(ctx);
    return 0;
}

int Fn_01033C(native_ctx_t* ctx, native_regs_t* regs) {
    if (boot_service_edge(ctx) || !texts_fit(ctx)) return -1;
    if (rd8(ctx, RAM_FREE_PLAY)) {
        // Bit 2 alternates the colour: counts 0 to 3 are dim, 4 to 7 normal.
        const uint16_t colour = (rd8(ctx, KERN_FRAME_LOW) & 0x04) ? TEXT_COLOUR : TEXT_COLOUR_DIM;
        // The result can be ignored because texts_fit has already passed this string.
        boot_draw_text(ctx, regs, ROM_TEXT_FREE_PLAY, CREDIT_LINE_CELL, colour);
    } else if ((rd8(ctx, RAM_GAME_FLAGS) & GAME_FLAG_CREDIT_LINE) && region_2(ctx) &&
               (rd16(ctx, RAM_CREDITS) != 0 ||
                (rd16(ctx, RAM_COINS_FIRST) != 0 &&
                 s16at(ctx, RAM_COUNT_A) >= s16at(ctx, RAM_COINS_FIRST)))) {
        // Reached with any credit, or with a nonzero first-coin price that the coin count has met:
        // price 2 needs a count of at least 2. A price of 0 never qualifies by itself.
        boot_draw_text(ctx, regs, ROM_TEXT_READY, CREDIT_LINE_CELL, TEXT_COLOUR);
    } else {
        credit_count(ctx, regs);
    }
    // Comes after the choice above, which needs the old flags. Copying before the clear hands a
    // credit-line request to the next call once; the call after that sees it gone unless it was
    // set again.
    wr8(ctx, RAM_GAME_FLAGS, rd8(ctx, RAM_SYS_FLAGS));
    wr8(ctx, RAM_SYS_FLAGS, uint8_t(rd8(ctx, RAM_SYS_FLAGS) & ~GAME_FLAG_CREDIT_LINE));
    return 0;
}

int Kernel_CreditLine010352(native_ctx_t* ctx, const native_regs_t* regs) {
    if (rd8(ctx, RAM_FREE_PLAY) || !(rd8(ctx, RAM_GAME_FLAGS) & GAME_FLAG_CREDIT_LINE)) return 0;
    if (gfx_string_length(ctx, ROM_TEXT_CREDIT) < 0) return -1;
    // credit_count changes D0, so it works on a copy and the caller's registers stay as they were.
    native_regs_t r = *regs;
    return credit_count(ctx, &r);
}

int Kernel_CoinStart010420(native_ctx_t* ctx) {
    if (!boot_service_edge(ctx)) return 0;
    // Checked before the first write, so a decline leaves memory untouched.
    if (!Pal_BankListsFit_0014DA(ctx)) return -1;
    wr8(ctx, RAM_COIN_MECH, 0);
    wr8(ctx, RAM_COIN_OUT, 0);
    wr8(ctx, RAM_SND_MUTE, 0);
    Sprite_ClearAll(ctx);
    Gfx_ClearAllLayers(ctx);
    Gfx_InitLineRam(ctx);
    // A scratch set, so register results of Fn_0014DA are dropped.
    native_regs_t banks{};
    Fn_0014DA(ctx, &banks);
    Sound_StopAll(ctx);
    return 0;
}

TQ_WRAP_FN(001C2C)
TQ_WRAP_FN(004216)
TQ_WRAP_FN(01033C)
TQ_WRAP_FIXED(01010A, Fn_01010A)
TQ_WRAP_FIXED(01014E, Fn_01014E)

// The two named rows never decline but at the caps of their loops over game
// data: a credit text without its end within the text layer, a palette bank
// list that would copy more longs than any palette holds.
int rts_ad_010352(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a7 = r->a[7];
    // On a decline the return rule is skipped, leaving the registers for the 68k routine.
    if (Kernel_CreditLine010352(c, r) < 0) return -1;
    tq_rts_rule(r, a7);
    return 0;
}

int rts_ad_010420(native_ctx_t* c, native_regs_t* r) {
    const uint32_t a7 = r->a[7];
    if (Kernel_CoinStart010420(c) < 0) return -1;
    tq_rts_rule(r, a7);
    return 0;
}

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(001C2C),
    TQ_ROW_FN(004216),
    TQ_ROW_FIXED(01010A, "halt", TQ_MASKS_REGS),
    TQ_ROW_FIXED(01014E, "reset", TQ_MASKS_REGS),
    TQ_ROW_FN(01033C),
    tq_row(0x010352, NATIVE_KIND_RTS, rts_ad_010352, "Fn 0x010352 Kernel_CreditLine", TQ_MASKS_NONE),
    tq_row(0x010420, NATIVE_KIND_RTS, rts_ad_010420, "Fn 0x010420 Kernel_CoinStart", TQ_MASKS_NONE),
};
}  // namespace

const tq_native_group_t tq_rows_boot = {"boot", TQ_SUB_CORE, ROWS, std::size(ROWS), nullptr, 0};
