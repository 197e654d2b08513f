// The game's formatted print: a format string and long arguments into a
// zero-terminated buffer. The state lives in the 68k registers the routine
// keeps it in, so the mid-routine entry at 0x006020 can pick it up:
// A2 format, A3 output, A4 arguments, A6 frame F, D3 flags, D4 width,
// D5 precision, and for the field being built D1/A1 prefix count and address,
// A0 body. Handlers are chosen by the values of the ROM's dispatch table.
#include "game/core/gfx.h"
#include <algorithm>

#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t DISPATCH = 0x5C74;  // u16 handler value per character
constexpr uint32_t LAYOUT = 0x6306;    // u16 field layout per (flags AND 0x0E)
constexpr uint32_t DIGITS_A = 0x5F8E, PREFIX_A = 0x5F9E;
constexpr uint32_t DIGITS_B = 0x5FF2, PREFIX_B = 0x6002;
constexpr uint32_t MIN_LONG_TEXT = 0x6102;  // the ten characters of 0x80000000's magnitude
constexpr uint32_t SIGN_MINUS = 0x610C, SIGN_PLUS = 0x610D, SIGN_BLANK = 0x610E;

enum : uint16_t {
    FL_ZERO_FILL = 0x02,
    FL_LEFT = 0x04,
    FL_PRECISION = 0x08,
    FL_PLUS = 0x10,
    FL_BLANK = 0x20,
    FL_ALTERNATE = 0x40,
    FL_SHORT = 0x80,
    FL_SECOND = 0x8000,
};

enum : uint16_t {
    H_BLANK = 192, H_ALTERNATE = 200, H_STAR = 208, H_PLUS = 266, H_LEFT = 274, H_MARK = 282,
    H_ZERO_FILL = 310, H_SHORT = 318, H_IGNORED_A = 326, H_IGNORED_B = 330, H_NUMBER = 334,
    H_BASE2 = 404, H_BASE8 = 490, H_CHAR = 576, H_STRING = 590, H_HEX_A = 648, H_HEX_B = 748,
    H_HEX8_A = 848, H_HEX8_B = 896, H_COUNT = 944, H_SIGNED = 968, H_UNSIGNED = 1116, H_PACKED = 1222,
    H_FIXED = 1354, H_LITERAL = 1582,
};

enum : int16_t { L_RIGHT_ZEROS = 16, L_RIGHT = 74, L_ZERO_FILL = 114, L_LEFT_ZEROS = 154, L_LEFT = 212 };

// The frame below F: the second-precision word, the digit areas, and where
// the decimal conversions push a long.
constexpr uint32_t F_SECOND = 2;        // F-2: second precision; number digits end below it
constexpr uint32_t F_PACKED = 34;       // F-34: packed digits upward
constexpr uint32_t F_POINT = 18;        // F-18: the fixed-point dot
constexpr uint32_t F_SAVES = 62;        // F-62 .. F-35: D2-D5, A2-A4
constexpr uint32_t F_PUSH = 66;         // F-66: the long a decimal conversion pushes
constexpr uint32_t PACKED_ROOM = F_PACKED - 3 + 1;      // digits that fit below the second-precision word
constexpr int16_t FRACTION_ROOM = int16_t(F_POINT - 3);  // fraction digits that fit there

constexpr int DONE = 0, DECLINE = -1;

uint32_t frame(const native_regs_t* r) { return r->a[6]; }
uint16_t flags(const native_regs_t* r) { return uint16_t(r->d[3]); }
void set_flags(native_regs_t* r, uint16_t f) { tq_set_low_word(&r->d[3], f); }
int16_t width(const native_regs_t* r) { return int16_t(r->d[4]); }
int16_t precision(const native_regs_t* r) { return int16_t(r->d[5]); }
void set_precision(native_regs_t* r, int32_t p) { tq_set_low_word(&r->d[5], uint32_t(p)); }
int16_t second(native_ctx_t* c, const native_regs_t* r) { return s16at(c, frame(r) - F_SECOND); }
void set_second(native_ctx_t* c, const native_regs_t* r, int32_t v) { wr16(c, frame(r) - F_SECOND, uint16_t(v)); }
bool zero_suppressed(const native_regs_t* r) { return (flags(r) & FL_PRECISION) && precision(r) == 0; }

void put(native_ctx_t* c, native_regs_t* r, uint8_t ch) { wr8(c, r->a[3]++, ch); }

uint32_t take_argument(native_ctx_t* c, native_regs_t* r) {
    const uint32_t w = rd32(c, r->a[4]);
    r->a[4] += 4;
    return w;
}

bool format_fits(native_ctx_t* c, uint32_t fmt) { return gfx_string_length(c, fmt) >= 0; }

// Decimal digits of v downward from A0, most significant first in memory.
void signed_digits(native_ctx_t* c, native_regs_t* r, uint32_t v) {
    if (int32_t(v) > 9)
        for (; v > 9; v /= 10) wr8(c, --r->a[0], uint8_t('0' + v % 10));
    wr8(c, --r->a[0], uint8_t('0' + v));
}

// The sign prefix of the signed conversions; D1 = 0 when there is none.
void sign_prefix(native_regs_t* r, bool negative) {
    r->d[1] = 0;
    if (negative) {
        r->d[1] = 1;
        r->a[1] = SIGN_MINUS;
    } else if (flags(r) & FL_PLUS) {
        r->d[1] = 1;
        r->a[1] = SIGN_PLUS;
    } else if (flags(r) & FL_BLANK) {
        r->d[1] = 1;
        r->a[1] = SIGN_BLANK;
    }
}

void fill(native_ctx_t* c, native_regs_t* r, int32_t n, uint8_t ch) {
    for (; n > 0; n--) put(c, r, ch);
}

// One field: prefix (D1 low word count, A1), fill and body (A0, length n).
void render(native_ctx_t* c, native_regs_t* r, int32_t n, bool cut = true) {
    const uint16_t fl = flags(r);
    if (cut && (fl & FL_SECOND)) {
        const int16_t keep = second(c, r);
        if (keep < n) {
            r->a[0] += uint32_t(n - keep);
            n = keep;
        }
    }
    const int16_t layout = s16at(c, LAYOUT + (fl & 0x0E));
    int32_t zeros = 0;
    if ((layout == L_RIGHT_ZEROS || layout == L_LEFT_ZEROS) && precision(r) > n) {
        zeros = precision(r) - n;
        set_precision(r, -1);
    }
    const int16_t prefix = int16_t(r->d[1]);
    const int16_t pad = int16_t(width(r) - n - zeros - prefix);
    auto write_prefix = [&] {
        for (int32_t i = 0; i < prefix; i++) put(c, r, rd8(c, r->a[1]++));
        tq_set_low_word(&r->d[1], prefix > 0 ? 0xFFFF : uint32_t(prefix - 1));
    };
    auto write_body = [&] {
        for (int32_t i = 0; i < n; i++) put(c, r, rd8(c, r->a[0]++));
    };
    switch (layout) {
    case L_RIGHT_ZEROS:
    case L_RIGHT:
        fill(c, r, pad, ' ');
        write_prefix();
        fill(c, r, zeros, '0');
        write_body();
        break;
    case L_ZERO_FILL:
        write_prefix();
        fill(c, r, pad, '0');
        write_body();
        break;
    case L_LEFT_ZEROS:
    case L_LEFT:
        write_prefix();
        fill(c, r, zeros, '0');
        write_body();
        fill(c, r, pad, ' ');
        break;
    default:
        write_prefix();
        write_body();
        break;
    }
}

// Base 2, 8 and 16: digits downward from F-2 until the value is used up.
// Only base 2 and 8, which write their own digits, take the short flag.
void radix_field(native_ctx_t* c, native_regs_t* r, uint32_t w, uint32_t shift, uint32_t digits, uint32_t prefix) {
    const uint32_t v = (flags(r) & FL_SHORT) && !digits ? (w & 0xFFFF) : w;
    r->d[1] = 0;
    if (v == 0 && zero_suppressed(r)) return render(c, r, 0);
    r->a[1] = v;
    const uint32_t end = frame(r) - F_SECOND;
    r->a[0] = end;
    const uint32_t mask = (1u << shift) - 1;
    for (uint32_t rest = v;;) {
        const uint32_t d = rest & mask;
        wr8(c, --r->a[0], digits ? rd8(c, digits + d) : uint8_t('0' + d));
        rest >>= shift;
        if (rest == 0) break;
    }
    if ((flags(r) & FL_ALTERNATE) && v != 0) {
        if (prefix) {
            r->d[1] = 2;
            r->a[1] = prefix;
        } else {
            wr8(c, --r->a[0], '0');
        }
    }
    render(c, r, int32_t(end - r->a[0]));
}

// Eight base-16 digits downward from F-2; A1 is left on the digit table.
void hex8_digits(native_ctx_t* c, native_regs_t* r, uint32_t w, uint32_t digits) {
    r->d[1] = 0;
    r->a[1] = digits;
    r->a[0] = frame(r) - F_SECOND;
    for (uint32_t i = 0; i < 8; i++, w >>= 4) wr8(c, --r->a[0], rd8(c, digits + (w & 0xF)));
}

void signed_field(native_ctx_t* c, native_regs_t* r, uint32_t w) {
    r->d[1] = 0;
    if (w == 0 && zero_suppressed(r)) return render(c, r, 0);
    sign_prefix(r, int32_t(w) < 0);
    if (w == 0x80000000) {
        r->a[0] = MIN_LONG_TEXT;
        return render(c, r, 10);
    }
    const uint32_t end = frame(r) - F_SECOND;
    r->a[0] = end;
    wr32(c, frame(r) - F_PUSH, end);
    signed_digits(c, r, int32_t(w) < 0 ? 0 - w : w);
    render(c, r, int32_t(end - r->a[0]));
}

// The 68k divides by 10 in 16-bit steps on v / 2 and 5, leaving in A1 the
// remainder and quotient of the high part's step.
void unsigned_field(native_ctx_t* c, native_regs_t* r, uint32_t w) {
    uint32_t v = flags(r) & FL_SHORT ? (w & 0xFFFF) : w;
    r->d[1] = 0;
    if (v == 0 && zero_suppressed(r)) return render(c, r, 0);
    const uint32_t end = frame(r) - F_SECOND;
    r->a[0] = end;
    wr32(c, frame(r) - F_PUSH, end);
    for (; v > 9; v /= 10) {
        wr8(c, --r->a[0], uint8_t('0' + v % 10));
        r->a[1] = ((v >> 17) % 5) << 16 | (v >> 17) / 5;
    }
    wr8(c, --r->a[0], uint8_t('0' + v));
    render(c, r, int32_t(end - r->a[0]));
}

int string_field(native_ctx_t* c, native_regs_t* r, uint32_t w) {
    r->d[1] = 0;
    const bool marked = flags(r) & FL_PRECISION;
    set_flags(r, flags(r) & ~FL_PRECISION);
    if (w == 0) {
        render(c, r, 0);
        return DONE;
    }
    if (gfx_string_length(c, w) < 0) return DECLINE;
    r->a[0] = w;
    int32_t n = 0;
    uint32_t read = 0;
    // Reads only, so it ends within the length checked above.
    for (;;) {
        const uint8_t ch = rd8(c, w + read++);
        if (ch == 0) break;
        if (marked) {
            set_precision(r, precision(r) - 1);
            if (precision(r) == -1) break;
        }
        n++;
    }
    r->a[1] = read;
    render(c, r, n);
    return DONE;
}

// Two BCD digits per byte upward from F-34, leading zeros skipped.
int packed_field(native_ctx_t* c, native_regs_t* r, uint32_t w) {
    r->d[1] = 0;
    uint32_t digits = 8;
    if (flags(r) & FL_SECOND) {
        digits = uint16_t(second(c, r));
        set_flags(r, flags(r) & ~FL_SECOND);
    }
    if (w == 0 || digits == 0) {
        render(c, r, 0, false);
        return DONE;
    }
    if (digits > PACKED_ROOM) return DECLINE;
    r->a[1] = w;
    const uint32_t bytes = (digits + 1) / 2;
    const uint32_t start = frame(r) - F_PACKED;
    uint32_t out = start;
    bool leading = true;
    for (uint32_t i = 0; i < bytes; i++) {
        const uint8_t b = rd8(c, w + i);
        const bool high_counts = !(i == 0 && (digits & 1));
        const uint8_t high = high_counts ? b >> 4 : 0, low = b & 0xF;
        if (leading && high == 0 && low == 0) continue;
        if (!leading || high != 0) wr8(c, out++, uint8_t('0' + high));
        wr8(c, out++, uint8_t('0' + low));
        leading = false;
    }
    r->a[1] = w + bytes;
    if (leading) {
        if (zero_suppressed(r)) {
            render(c, r, 0, false);
            return DONE;
        }
        r->a[0] = DIGITS_B;
        render(c, r, 1, false);
        return DONE;
    }
    r->a[0] = start;
    render(c, r, int32_t(out - start), false);
    return DONE;
}

uint32_t shift_mod64_left(uint32_t v, uint32_t s) { return (s & 63) >= 32 ? 0 : v << (s & 63); }

// Integer part downward from the dot at F-18, fraction digits upward after it.
int fixed_field(native_ctx_t* c, native_regs_t* r) {
    const uint32_t w = rd32(c, r->a[4]);
    uint32_t shift = 15;
    if (flags(r) & FL_SECOND) shift = std::min<uint32_t>(uint16_t(second(c, r)), 28);
    if (!(flags(r) & FL_PRECISION)) set_precision(r, 6);
    if (precision(r) > FRACTION_ROOM) return DECLINE;
    set_flags(r, flags(r) & ~(FL_PRECISION | FL_SECOND));
    const uint32_t magnitude = int32_t(w) < 0 ? 0 - w : w;
    sign_prefix(r, int32_t(w) < 0);
    const uint32_t point = frame(r) - F_POINT;
    r->a[0] = point;
    if (w == 0x80000000 && shift == 0) {
        // The copy counts with D1 and so leaves no prefix to show.
        for (r->a[1] = MIN_LONG_TEXT + 10; r->a[1] != MIN_LONG_TEXT;) wr8(c, --r->a[0], rd8(c, --r->a[1]));
        tq_set_low_word(&r->d[1], 0xFFFF);
    } else {
        signed_digits(c, r, magnitude >> shift);
    }
    wr32(c, frame(r) - F_PUSH, r->a[0]);
    wr8(c, point, '.');
    r->a[4] += 4;
    uint32_t f = shift_mod64_left(magnitude, uint32_t(28 - second(c, r))) & 0x0FFFFFFF;
    uint32_t out = point + 1;
    for (int32_t i = 0; i < precision(r); i++) {
        wr8(c, out++, uint8_t('0' + ((f * 10) >> 28)));
        f = (f * 10) & 0x0FFFFFFF;
    }
    set_precision(r, -1);
    render(c, r, int32_t(out - r->a[0]));
    return DONE;
}

enum step_t { NEXT, END, STEP_DECLINE };

// One directive after '%': flags, numbers and marks until a conversion.
// Its flags and digits are read up to the same cap as the format loop's
// characters, since a format overwritten by its output can hold any run
// of them.
step_t directive(native_ctx_t* c, native_regs_t* r, uint32_t start) {
    set_flags(r, 0);
    tq_set_low_word(&r->d[4], 0);
    for (;;) {
        if (r->a[2] - start > GFX_STRING_CAP) return STEP_DECLINE;
        const uint8_t h = rd8(c, r->a[2]++);
        if (h == 0) {
            wr8(c, r->a[3], 0);
            return END;
        }
        if (h < 32 || h > 127) {
            put(c, r, h);
            return NEXT;
        }
        const uint16_t fl = flags(r);
        const uint16_t v = rd16(c, DISPATCH + 2 * h);
        switch (v) {
        case H_BLANK: set_flags(r, fl | FL_BLANK); continue;
        case H_ALTERNATE: set_flags(r, fl | FL_ALTERNATE); continue;
        case H_PLUS: set_flags(r, fl | FL_PLUS); continue;
        case H_LEFT: set_flags(r, fl | FL_LEFT); continue;
        case H_ZERO_FILL: set_flags(r, fl | FL_ZERO_FILL); continue;
        case H_SHORT: set_flags(r, fl | FL_SHORT); continue;
        case H_IGNORED_A:
        case H_IGNORED_B: continue;
        case H_STAR: {
            const int16_t n = int16_t(take_argument(c, r));
            if (!(fl & FL_PRECISION)) {
                tq_set_low_word(&r->d[4], uint32_t(n < 0 ? -n : n));
                if (n < 0) set_flags(r, fl ^ FL_LEFT);
            } else if (fl & FL_SECOND) {
                set_second(c, r, n < 0 ? 0 : n);
            } else {
                set_precision(r, n < 0 ? 0 : n);
            }
            continue;
        }
        case H_MARK:
            if (!(fl & FL_PRECISION)) {
                set_flags(r, fl | FL_PRECISION);
                set_precision(r, 0);
            } else if (!(fl & FL_SECOND)) {
                set_flags(r, fl | FL_SECOND);
                set_second(c, r, 0);
            }
            continue;
        case H_NUMBER: {
            uint16_t n = uint16_t(h - '0');
            for (uint8_t d; (d = rd8(c, r->a[2])) >= '0' && d <= '9'; r->a[2]++) {
                if (r->a[2] - start > GFX_STRING_CAP) return STEP_DECLINE;
                tq_set_low_word(&r->d[1], uint32_t(2 * n));
                n = uint16_t(10 * n + (d - '0'));
            }
            r->d[1] = fl & FL_PRECISION;
            if (!(fl & FL_PRECISION)) tq_set_low_word(&r->d[4], n);
            else if (fl & FL_SECOND) set_second(c, r, n);
            else set_precision(r, n);
            continue;
        }
        case H_LITERAL: put(c, r, h); return NEXT;
        case H_BASE2: radix_field(c, r, take_argument(c, r), 1, 0, 0); return NEXT;
        case H_BASE8: radix_field(c, r, take_argument(c, r), 3, 0, 0); return NEXT;
        case H_HEX_A: radix_field(c, r, take_argument(c, r), 4, DIGITS_A, PREFIX_A); return NEXT;
        case H_HEX_B: radix_field(c, r, take_argument(c, r), 4, DIGITS_B, PREFIX_B); return NEXT;
        case H_HEX8_A:
            hex8_digits(c, r, take_argument(c, r), DIGITS_A);
            render(c, r, int32_t(Formatter_Prepare_006020(r, flags(r))));
            return NEXT;
        case H_HEX8_B:
            hex8_digits(c, r, take_argument(c, r), DIGITS_B);
            if (fl & FL_ALTERNATE) {
                r->d[1] = 2;
                r->a[1] = PREFIX_B;
            }
            render(c, r, 8);
            return NEXT;
        case H_CHAR:
            r->d[1] = 0;
            r->a[0] = r->a[4] + 3;
            r->a[4] += 4;
            render(c, r, 1);
            return NEXT;
        case H_STRING: return string_field(c, r, take_argument(c, r)) == DONE ? NEXT : STEP_DECLINE;
        case H_COUNT: {
            const uint32_t target = take_argument(c, r);
            const uint32_t count = r->a[3] - rd32(c, frame(r) + 8);
            r->a[0] = target;
            if (fl & FL_SHORT) wr16(c, target, uint16_t(count));
            else wr32(c, target, count);
            render(c, r, int32_t(count));
            return NEXT;
        }
        case H_SIGNED: signed_field(c, r, take_argument(c, r)); return NEXT;
        case H_UNSIGNED: unsigned_field(c, r, take_argument(c, r)); return NEXT;
        case H_PACKED: return packed_field(c, r, take_argument(c, r)) == DONE ? NEXT : STEP_DECLINE;
        case H_FIXED: return fixed_field(c, r) == DONE ? NEXT : STEP_DECLINE;
        default:
            wr8(c, r->a[3], 0);
            return END;
        }
    }
}

// The format loop from A2 on, then the return sequence: D0 = characters
// written, D2-D5 and A2-A4 reloaded from the frame, UNLK and RTS.
// A format that its own output overwrites can run on past its checked
// length; reading more than the longest string ends in a decline.
int finish_format(native_ctx_t* c, native_regs_t* r) {
    const uint32_t start = r->a[2];
    for (;;) {
        if (r->a[2] - start > GFX_STRING_CAP) return DECLINE;
        const uint8_t ch = rd8(c, r->a[2]++);
        if (ch != '%') {
            wr8(c, r->a[3], ch);
            if (ch == 0) break;
            r->a[3]++;
            continue;
        }
        const step_t s = directive(c, r, start);
        if (s == STEP_DECLINE) return DECLINE;
        if (s == END) break;
    }
    const uint32_t f = frame(r);
    r->d[0] = r->a[3] - rd32(c, f + 8);
    for (uint32_t i = 0; i < 4; i++) r->d[2 + i] = rd32(c, f - F_SAVES + 4 * i);
    for (uint32_t i = 0; i < 3; i++) r->a[2 + i] = rd32(c, f - F_SAVES + 16 + 4 * i);
    r->a[6] = rd32(c, f);
    r->a[7] = f + 8;
    return DONE;
}

}  // namespace

// SP+4 output buffer, SP+8 format, SP+12 argument pointer.
int Fn_005C62(native_ctx_t* c, native_regs_t* r) {
    const uint32_t sp = r->a[7];
    if (!format_fits(c, rd32(c, sp + 8))) return DECLINE;
    const uint32_t f = sp - 4;
    wr32(c, f, r->a[6]);
    r->a[6] = f;
    const uint32_t saved[7] = {r->d[2], r->d[3], r->d[4], r->d[5], r->a[2], r->a[3], r->a[4]};
    for (uint32_t i = 0; i < 7; i++) wr32(c, f - F_SAVES + 4 * i, saved[i]);
    r->a[7] = f - F_SAVES;
    r->a[3] = rd32(c, f + 8);
    r->a[2] = rd32(c, f + 12);
    r->a[4] = rd32(c, f + 16);
    r->d[3] = 0;
    r->d[4] = 0;
    return finish_format(c, r);
}

uint32_t Formatter_Prepare_006020(native_regs_t* r, uint16_t fl) {
    r->d[1] = 0;
    if (fl & FL_ALTERNATE) {
        r->d[1] = 2;
        r->a[1] = PREFIX_A;
    }
    return 8;
}

// Renders a field of `length` from the registers and runs the rest of the format.
int Formatter_RenderAndResume(native_ctx_t* c, native_regs_t* r, uint32_t length) {
    render(c, r, int32_t(length));
    return finish_format(c, r);
}

int Fn_006020(native_ctx_t* c, native_regs_t* r) {
    if (!format_fits(c, r->a[2])) return DECLINE;
    return Formatter_RenderAndResume(c, r, Formatter_Prepare_006020(r, flags(r)));
}

namespace {

// The widest body a numeric conversion can build, its prefix aside.
uint32_t widest_body(uint16_t handler) {
    switch (handler) {
    case H_BASE2: return 33;  // 32 digits and the alternate form's '0'
    case H_BASE8: return 12;
    case H_HEX_A:
    case H_HEX_B:
    case H_HEX8_A:
    case H_HEX8_B: return 8;
    case H_CHAR: return 1;
    case H_SIGNED:
    case H_UNSIGNED: return 10;
    default: return 0;
    }
}

}  // namespace

bool Formatter_NumericFits(native_ctx_t* c, uint32_t format, uint32_t room) {
    constexpr uint32_t SCAN_CAP = 256;
    constexpr uint32_t PREFIX_MAX = 2;
    uint32_t out = 0;
    int32_t precision = -1;  // the routine's precision carries over; unknown until a format sets it
    for (uint32_t a = format; a - format < SCAN_CAP && out < room;) {
        const uint8_t ch = rd8(c, a++);
        if (ch == 0) return out + 1 <= room;
        if (ch != '%') {
            out++;
            continue;
        }
        uint16_t fl = 0, width = 0;
        for (;;) {
            if (a - format >= SCAN_CAP) return false;
            const uint8_t h = rd8(c, a++);
            if (h == 0) return out + 1 <= room;
            if (h < 32 || h > 127) {
                out++;
                break;
            }
            const uint16_t v = rd16(c, DISPATCH + 2 * h);
            if (v == H_BLANK || v == H_ALTERNATE || v == H_PLUS || v == H_SHORT || v == H_IGNORED_A ||
                v == H_IGNORED_B) continue;
            if (v == H_LEFT || v == H_ZERO_FILL) {
                fl |= v == H_LEFT ? FL_LEFT : FL_ZERO_FILL;
                continue;
            }
            if (v == H_MARK) {
                if (!(fl & FL_PRECISION)) {
                    fl |= FL_PRECISION;
                    precision = 0;
                } else {
                    fl |= FL_SECOND;
                }
                continue;
            }
            if (v == H_NUMBER) {
                uint16_t n = uint16_t(h - '0');
                for (uint8_t d; (d = rd8(c, a)) >= '0' && d <= '9'; a++) {
                    if (a - format >= SCAN_CAP) return false;
                    n = uint16_t(10 * n + (d - '0'));
                }
                if (!(fl & FL_PRECISION)) width = n;
                else if (!(fl & FL_SECOND)) precision = n;
                if (n > room) return false;
                continue;
            }
            if (v == H_LITERAL) {
                out++;
                break;
            }
            const uint32_t body = widest_body(v);
            // Anything else that takes an argument may decline or print at length.
            if (body == 0) {
                if (v == H_STAR || v == H_STRING || v == H_COUNT || v == H_PACKED || v == H_FIXED) return false;
                return out + 1 <= room;  // an unknown handler ends the text
            }
            const int16_t layout = s16at(c, LAYOUT + (fl & 0x0E));
            uint32_t zeros = 0;
            if (layout == L_RIGHT_ZEROS || layout == L_LEFT_ZEROS) {
                if (precision < 0) return false;
                zeros = uint32_t(precision);
            }
            out += std::max<uint32_t>(width, body + PREFIX_MAX + zeros);
            break;
        }
    }
    return false;
}
