// The two sprite list banks: their header entries, the blanking at scene
// changes, the frame end that swaps them, and the sprite scroll.
#include <array>

#include "game/core/sprite.h"

#include "native/tq_wrappers.h"
#include "native/vqmem_shim.h"

namespace {

constexpr uint32_t BANKS[2] = {SPRITE_BANK0, SPRITE_BANK1};
constexpr uint16_t END_LINK[2] = {0x83FF, 0x8BFF};  // each bank's link to its own entry 1023

// Byte offsets of the eight 16-bit words in a 16-byte list entry. A 32-bit write at an
// even-numbered word also fills the odd one after it.
constexpr uint32_t W0 = 0, W1 = 2, W2 = 4, W3 = 6, W4 = 8, W5 = 10, W6 = 12, W7 = 14;
constexpr uint16_t OFFSCREEN = 0x0FF0;  // x = y = -16
constexpr uint32_t ENTRY_CONTROL = 0x00, ENTRY_WINDOW = 0x10, ENTRY_SCROLL = 0x20;
// Blanking starts here because entries 0 to 2 hold the control, window and scroll headers, which
// must survive a scene change.
constexpr uint32_t FIRST_BLANK = 0x30;  // entry 3
constexpr uint16_t CTRL_5BPP = 0x0100, CTRL_FLIP = 0x2000, CTRL_BANK = 0x0001;
constexpr uint16_t CTRL_OBJECT_BITS = 0x0012;  // set by objects; the renderer ignores them

constexpr uint32_t COMMITTED_PF4_SCROLL_Y = RAM_PF_SCROLL_COMMIT + PF4_Y;  // committed y scroll of playfield 4, 16.16

bool flip_screen(native_ctx_t* c) { return rd16(c, RAM_FLIP_SCREEN) != 0; }

void write_blank(native_ctx_t* c, uint32_t e) {
    wr16(c, e + W0, 0);
    wr16(c, e + W1, 0xFFFF);
    wr16(c, e + W2, OFFSCREEN);
    wr16(c, e + W3, OFFSCREEN);
    // The two long writes cover w4 to w7, so a blanked entry keeps no link in w6.
    wr32(c, e + W4, 0);
    wr32(c, e + W6, 0);
}

// A terminator and the rewritten end entry share these words; w1, w5 and w7 stay.
void write_link(native_ctx_t* c, uint32_t e, uint16_t link) {
    wr16(c, e + W0, 0);
    wr16(c, e + W2, OFFSCREEN);
    wr16(c, e + W3, OFFSCREEN);
    wr16(c, e + W4, 0);
    wr16(c, e + W6, link);
}

void copy_control(native_ctx_t* c) {
    // Both headers get the same word, whichever bank the bank bit in it names.
    const uint16_t control = rd16(c, RAM_SPRITE_CTRL);
    for (uint32_t bank : BANKS) wr16(c, bank + ENTRY_CONTROL + W5, control);
}

}  // namespace

void Sprite_ClearAll(native_ctx_t* c) {
    // The loop stops short of the end entry, so each bank keeps its link there while the list
    // before it is blanked.
    for (uint32_t bank : BANKS)
        for (uint32_t e = bank + FIRST_BLANK; e < bank + SPRITE_END_ENTRY; e += SPRITE_ENTRY_SIZE) write_blank(c, e);
    // The first long points at the end of the list being built; the second and third remember the
    // last terminator of bank 0 and bank 1. Fn_00144A relies on this layout when it picks one by
    // bank number.
    wr32(c, RAM_SPRITE_PTR, SPRITE_BANK0 + SPRITE_LIST_START);
    wr32(c, RAM_SPRITE_PTR + 4, SPRITE_BANK0 + SPRITE_LIST_START);
    wr32(c, RAM_SPRITE_PTR + 8, SPRITE_BANK1 + SPRITE_LIST_START);
    wr32(c, RAM_SPRITE_SCROLL, 0);
    wr32(c, RAM_SPRITE_SCROLL + 4, 0);
    // Only the RAM copy changes here; the bank headers follow at the next copy_control.
    wr16(c, RAM_SPRITE_CTRL, rd16(c, RAM_SPRITE_CTRL) & uint16_t(~CTRL_OBJECT_BITS));
}

void Sprite_InitHeaders(native_ctx_t* c, uint16_t control) {
    control |= CTRL_5BPP;
    for (uint32_t bank : BANKS) wr16(c, bank + ENTRY_CONTROL + W5, control);
    // The RAM copy must match the headers, because copy_control later writes it over them.
    wr16(c, RAM_SPRITE_CTRL, control);
    for (uint32_t b = 0; b < 2; b++) {
        const uint32_t e = BANKS[b] + SPRITE_END_ENTRY;
        // All eight words are set here. write_link later renews only w0, w2, w3, w4 and w6, and so
        // depends on the w1, w5 and w7 written now.
        wr16(c, e + W0, 0);
        wr16(c, e + W1, 0xFFFF);
        wr32(c, e + W2, 0);
        wr32(c, e + W4, 0);
        wr16(c, e + W6, END_LINK[b]);
        wr16(c, e + W7, 0);
    }
}

void Sprite_InitBuffers(native_ctx_t* c) {
    const bool flip = flip_screen(c);
    for (uint32_t bank : BANKS) {
        wr16(c, bank + ENTRY_CONTROL + W1, 0xFFFF);
        wr16(c, bank + ENTRY_CONTROL + W3, 0x8000);
        wr16(c, bank + ENTRY_WINDOW + W2, flip ? 0xA092 : 0xA02E);
        wr16(c, bank + ENTRY_WINDOW + W3, flip ? 0 : 24);
        // The top nibble is what lasts: Video_SetSpriteScroll keeps it and replaces the low 12
        // bits.
        wr16(c, bank + ENTRY_SCROLL + W2, 0x5000);
    }
    // Sprite_InitHeaders adds CTRL_5BPP, so the word becomes 0x2100 when flipped and 0x0100
    // otherwise, the same values Fn_001070 leaves in D0.
    Sprite_InitHeaders(c, flip ? CTRL_FLIP : 0);
}

void Video_SetSpriteScroll(native_ctx_t* c) {
    // Both scroll values are stored as longs, and on the big-endian 68k a word read at their
    // address gives the upper half, the whole pixels.
    const uint16_t x = rd16(c, RAM_SPRITE_SCROLL), y = rd16(c, RAM_SPRITE_SCROLL + 4);
    for (uint32_t bank : BANKS) {
        const uint32_t e = bank + ENTRY_SCROLL;
        // The header's top nibble stays and the scroll wraps to 12 bits: over 0x5000, x = 0x1234
        // gives 0x5234 and x = -1 gives 0x5FFF.
        wr16(c, e + W2, uint16_t((rd16(c, e + W2) & 0xF000) | (x & 0x0FFF)));
        wr16(c, e + W3, uint16_t((rd16(c, e + W3) & 0xF000) | (y & 0x0FFF)));
    }
}

int Video_UploadScroll_Regs(native_ctx_t* c, native_regs_t* r) {
    // Without sprite RAM the sprite scroll cannot be copied; the 68k routine does that copy.
    if (!c->sprite_ram) return -1;
    Video_SetSpriteScroll(c);
    int32_t v = int32_t(rd32(c, COMMITTED_PF4_SCROLL_Y));
    // Negated as unsigned, because the lowest int32 has no positive counterpart and a signed
    // negation would overflow.
    if (flip_screen(c)) v = int32_t(0u - uint32_t(v));
    // After the shift by 9 the high word holds the whole pixels divided by 512, rounded down: 1024
    // pixels give 2, and -1 gives 0xFFFF. The low word carries the sprite y scroll.
    r->d[0] = (uint32_t(v >> 9) & 0xFFFF0000) | rd16(c, RAM_SPRITE_SCROLL + 4);
    r->d[1] = 10;
    r->d[2] = 9;
    r->a[0] = SPRITE_BANK0 + ENTRY_SCROLL;
    return 0;
}

int Fn_001070(native_ctx_t* c, native_regs_t* r) {
    Sprite_InitBuffers(c);
    r->d[0] = flip_screen(c) ? 0x2100 : 0x0100;
    r->a[0] = SPRITE_BANK1 + SPRITE_END_ENTRY;
    r->a[1] = SPRITE_BANK0 + ENTRY_SCROLL;
    r->a[2] = SPRITE_BANK0;
    return 0;
}

int Fn_001100(native_ctx_t* c, native_regs_t* r) {
    // The upper half of D0 is kept for the caller; only the low word serves as the control word.
    r->d[0] |= CTRL_5BPP;
    Sprite_InitHeaders(c, uint16_t(r->d[0]));
    r->a[0] = SPRITE_BANK1 + SPRITE_END_ENTRY;
    return 0;
}

int Fn_001262(native_ctx_t* c, native_regs_t* r) {
    wr32(c, r->a[7] - 4, r->a[0]);  // saved and restored around the copy
    copy_control(c);
    return 0;
}

int Fn_00144A(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    // MOVEM of D0, D1, A0, A1, then the call of 0x001262 returning to 0x0014D4.
    wr32(c, sp - 16, r->d[0]);
    wr32(c, sp - 12, r->d[1]);
    wr32(c, sp - 8, r->a[0]);
    wr32(c, sp - 4, r->a[1]);

    const uint32_t next = rd32(c, RAM_SPRITE_PTR);
    // Address bit 15 tells the two banks apart, so the pointer itself says which list is being
    // closed.
    const uint32_t b = (next >> 15) & 1;
    const uint32_t last_at = RAM_SPRITE_PTR + 4 + 4 * b;
    // This has to come before the new terminator is written. When the list is as long as the
    // bank's previous one, both are the same entry, and the reverse order would wipe the new link.
    wr16(c, rd32(c, last_at) + W6, 0);  // a longer list must not stop at the old terminator
    write_link(c, next, END_LINK[b]);
    wr32(c, last_at, next);
    write_link(c, BANKS[b] + SPRITE_END_ENTRY, END_LINK[b]);

    const uint16_t toggle = rd16(c, RAM_SPRITE_TOGGLE);
    wr16(c, RAM_SPRITE_TOGGLE, uint16_t(~toggle));
    // The old toggle picks the bank to show and its inverse the bank to fill. With toggle 0 the
    // bank bit becomes 0 and the next list starts in bank 1; with 0xFFFF the bit becomes 1 and the
    // list starts in bank 0.
    wr16(c, RAM_SPRITE_CTRL, uint16_t((rd16(c, RAM_SPRITE_CTRL) & ~CTRL_BANK) | (toggle & CTRL_BANK)));
    wr32(c, RAM_SPRITE_PTR, (SPRITE_BANK0 + SPRITE_LIST_START) | (~uint32_t(toggle) & 0x8000));

    // The nested call works on a copy, so the caller's registers stay as they were. It must come
    // after the control word is updated, since it copies that word into both headers.
    native_regs_t inner = *r;
    inner.a[7] = sp - 20;
    wr32(c, inner.a[7], 0x0014D4);
    return Fn_001262(c, &inner);
}

// ---- rows ----------------------------------------------------------------------

namespace {

TQ_WRAP_FN(001070)
TQ_WRAP_FN(001100)
TQ_WRAP_FN(001262)
TQ_WRAP_FN(00144A)

int rts_native_00117E(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Sprite_ClearAll(c); }); }
int rts_native_001232(native_ctx_t* c, native_regs_t* r) { return tq_wrap_never(r, [&] { Video_SetSpriteScroll(c); }); }
// An oversized grid frame declines, so these pass the draw's status on.
int rts_native_001282(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_obj_call(r, [&] { return Obj_DrawSprite(c, r->a[0]); });
}
int rts_native_001410(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_obj_call(r, [&] {
        return Obj_DrawSpriteSub(c, r->a[0], uint16_t(r->d[0]), uint16_t(r->d[1]), uint16_t(r->d[2]));
    });
}
int rts_native_001C90(native_ctx_t* c, native_regs_t* r) { return tq_wrap_rts(Video_UploadScroll_Regs, c, r); }

constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(001070),
    TQ_ROW_FN(001100),
    tq_row(0x00117E, NATIVE_KIND_RTS, rts_native_00117E, "Fn 0x00117E Sprite_ClearAll", TQ_MASKS_NONE),
    tq_row(0x001232, NATIVE_KIND_RTS, rts_native_001232, "Fn 0x001232 Video_SetSpriteScroll", TQ_MASKS_NONE),
    TQ_ROW_FN(001262),
    tq_row(0x001282, NATIVE_KIND_RTS, rts_native_001282, "Fn 0x001282 Obj_DrawSprite", TQ_MASKS_NONE),
    tq_row(0x001410, NATIVE_KIND_RTS, rts_native_001410, "Fn 0x001410 Obj_DrawSpriteSub", TQ_MASKS_NONE),
    TQ_ROW_FN(00144A),
    tq_row(0x001C90, NATIVE_KIND_RTS, rts_native_001C90, "Fn 0x001C90 Video_UploadScroll_Regs", TQ_MASKS_NONE),
};

}  // namespace

// A namespace-scope const is local to its source file by default; extern gives this one external
// linkage.
extern const tq_native_group_t tq_rows_sprite{"sprite", 4, ROWS, std::size(ROWS), nullptr, 0};
