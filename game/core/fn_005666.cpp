// Strings and numbers on the text layer.
#include "game/core/gfx.h"
#include "native/vqmem_shim.h"

namespace {
// Draws strings and fixed-width numbers as two-byte cells, an attribute byte and then a character
// byte. Strings are measured first and written left to right, while numbers are filled from the
// last cell back. Each draw hands back the address just past its last cell, so calls can be
// chained.
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
}  // namespace

int32_t gfx_string_length(native_ctx_t* c, uint32_t str) {
    int32_t length = 0;
    // Exactly GFX_STRING_CAP characters still pass; one more gives -1, which bounds the scan when
    // no terminator turns up.
    while (rd8(c, str + uint32_t(length)) != 0)
        if (++length > int32_t(GFX_STRING_CAP)) return -1;
    return length;
}

int Text_DrawString(native_ctx_t* c, const native_regs_t* regs, uint32_t str, uint32_t cell, uint16_t colour,
                    uint32_t* next) {
    const int32_t length = gfx_string_length(c, str);
    // Leaves before any write, so *next stays unset on failure.
    if (length < 0) return -1;
    if (regs) {
        // LINK A6, then D7/A0/A1 saved below it.
        const uint32_t sp = regs->a[7];
        wr32(c, sp - 4, regs->a[6]);
        wr32(c, sp - 16, regs->d[7]);
        wr32(c, sp - 12, regs->a[0]);
        wr32(c, sp - 8, regs->a[1]);
    }
    const uint8_t attribute = uint8_t(colour * 2);
    for (int32_t i = 0; i < length; i++, cell += 2) {
        wr8(c, cell, attribute);
        wr8(c, cell + 1, rd8(c, str + uint32_t(i)));
    }
    *next = cell;
    return 0;
}

int Kernel_005666(native_ctx_t* c, const native_regs_t* regs, uint32_t str, uint32_t cell, uint16_t colour,
                  uint32_t* next) {
    return Text_DrawString(c, regs, str, cell, colour, next);
}

uint32_t Gfx_DrawHex(native_ctx_t* c, uint32_t value, uint16_t digits, uint32_t cell, uint16_t colour) {
    const uint8_t attribute = uint8_t((colour & 0x1F) * 2);
    for (uint32_t k = 0; k < digits; k++) {
        // Shifting a 32-bit value by 32 or more is undefined, so places past the eighth are zero.
        const uint32_t digit = k < 8 ? (value >> (4 * k)) & 0xF : 0;
        const uint32_t at = cell + 2 * (digits - 1 - k);
        wr8(c, at, attribute);
        wr8(c, at + 1, uint8_t(HEX_DIGITS[digit]));
    }
    return cell + 2 * digits;
}

uint32_t Gfx_DrawDecimal(native_ctx_t* c, uint32_t value, uint16_t digits, uint32_t cell, uint16_t colour) {
    // Colour 1 and digit 7 give 0x0237: attribute 2, character '7'.
    const uint16_t high = uint16_t((colour & 0x3F) << 9);
    // Higher digits are dropped: 1234 in three cells shows 234, and 7 shows 007.
    for (uint32_t k = 0; k < digits; k++, value /= 10)
        wr16(c, cell + 2 * (digits - 1 - k), uint16_t(high + '0' + value % 10));
    return cell + 2 * digits;
}
