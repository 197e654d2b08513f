// Decimal text into a caller's buffer, right-aligned in a field of fill characters.
#include "game/core/gfx.h"
#include "native/vqmem_shim.h"

// SP+4 u16 value, SP+6 buffer, SP+10 fill (low byte of the word), SP+12 width.
// Digits go from the last position backwards; a field too narrow drops the
// higher digits, and the first position never gets a digit.
int Fn_005794(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    uint32_t value = rd16(c, sp + 4);
    const uint32_t buffer = rd32(c, sp + 6);
    const uint8_t fill = rd8(c, sp + 11);
    const int16_t width = s16at(c, sp + 12);
    uint32_t at = buffer + uint32_t(int32_t(width));
    wr8(c, at, 0);
    if (width < 2) return 0;
    for (int32_t left = width - 1; left > 0; left--) {
        wr8(c, --at, uint8_t('0' + value % 10));
        value /= 10;
        if (value == 0) {
            while (at != buffer) wr8(c, --at, fill);
            break;
        }
    }
    return 0;
}

// SP+4 u32 value, SP+8 buffer, SP+12 fill (low byte of the word), SP+14 width.
// The value is split at 10,000 by a division with a 16-bit quotient: from
// 655,360,000 on it overflows and leaves the value's own halves as quotient
// (low word) and remainder (high word); each half gives four digits, so
// values from 100,000,000 on lose their upper digits.
int Fn_0057DA(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    const uint32_t value = rd32(c, sp + 4);
    uint32_t at = rd32(c, sp + 8);
    const uint8_t fill = rd8(c, sp + 13);
    const int16_t width = s16at(c, sp + 14);
    uint32_t quotient = value & 0xFFFF, remainder = value >> 16;
    if (value / 10000 <= 0xFFFF) {
        quotient = value / 10000;
        remainder = value % 10000;
    }
    char digits[8];
    for (int i = 3; i >= 0; i--, quotient /= 10) digits[i] = char('0' + quotient % 10);
    for (int i = 7; i >= 4; i--, remainder /= 10) digits[i] = char('0' + remainder % 10);
    int first = 0;
    while (first < 7 && digits[first] == '0') first++;
    const int count = 8 - first;
    for (int i = count; i < width; i++) wr8(c, at++, fill);
    for (int i = first; i < 8; i++) wr8(c, at++, uint8_t(digits[i]));
    wr8(c, at, 0);
    return 0;
}
