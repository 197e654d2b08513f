// Line-table routines of the backgrounds and the band perspective floor.
#include <array>

#include "game/flow/linefx_176390.h"

#include "game/core/obj_common.h"
#include "game/core/ram.h"
#include "game/flow/flow_ram.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {


// ram_linefx
constexpr uint32_t LFX_BAND_START = 0x40C29C;  // u16
constexpr uint32_t LFX_SHEAR_STEP = 0x40C2A4;
constexpr uint32_t LFX_DEPTH_STEP = 0x40C2A8;
constexpr uint32_t LFX_DEPTH = 0x40C2AC;  // 16.16
constexpr uint32_t LFX_SHEAR = 0x40C2B0;  // 16.16

constexpr int32_t LAST_LINE = 231;
constexpr uint32_t FLAG_BAND = 0x2000;
// Tables hold 256 lines; a fill over more has been given a runaway range.
constexpr int32_t LINE_TABLE = 256;
// Lines a profile may walk before its segments end: enough for a first line
// as far above the screen as a 16-bit line number reaches.
constexpr uint32_t PROFILE_LINE_CAP = 0x10000;

bool flipped(native_ctx_t* c) { return rd16(c, RAM_FLIP_SCREEN) != 0; }
uint32_t line_at(uint32_t table, int32_t line) { return table + uint32_t(2 * line); }

// The low 9 bits of a line word; bits 15..9 stay.
uint16_t put_field9(native_ctx_t* c, uint32_t at, uint32_t v) {
    const uint16_t w = uint16_t((rd16(c, at) & 0xFE00) | (v & 0x1FF));
    wr16(c, at, w);
    return w;
}

}  // namespace

LineFx_Row LineFx_PerspRow(int16_t y, int16_t k, uint16_t fallback) {
    LineFx_Row out{};
    out.d = int16_t(y + 160);
    out.z = fallback;
    if (out.d != 0) {
        const int32_t q = -40960 / out.d;
        if (q >= INT16_MIN && q <= INT16_MAX) out.z = uint16_t(q + 256);
    }
    const int32_t m = int32_t(uint32_t(int32_t(int16_t(36 - k)) * int32_t(int16_t(out.z))) << 6);
    int32_t r = m / 50;
    if (r < INT16_MIN || r > INT16_MAX) r = m;
    out.word = uint16_t(r) ^ 0x3F;
    return out;
}

void LineFx_StoreRow(native_ctx_t* c, uint32_t rows, uint32_t zooms, int32_t line, const LineFx_Row& row) {
    wr16(c, line_at(rows, line), row.word);
    wr8(c, line_at(zooms, line), uint8_t(row.z));
}

// (base, -, last line, first line): the first line's number into every word
// of the range.
int Fn_176208(native_ctx_t* c, native_regs_t* r) {
    const uint32_t table = tq_arg_long(c, r, 4) + rd16(c, RAM_LINE_OFFSET);
    const int16_t last = s16(tq_arg_word(c, r, 10));
    const int16_t first = s16(tq_arg_word(c, r, 12));
    if (last < first || last - first >= LINE_TABLE) return -1;
    for (int32_t line = first; line <= last; line++) wr16(c, line_at(table, line), uint16_t(first));
    tq_set_low_word(&r->d[0], uint16_t(first));
    r->a[0] = table;
    return 0;
}

// (base, end, end, shift): moves a range by `shift` lines, copying from the
// end that keeps an overlapping range intact.
int Fn_176236(native_ctx_t* c, native_regs_t* r) {
    const uint32_t base = tq_arg_long(c, r, 4);
    const int16_t e1 = s16(tq_arg_word(c, r, 8)), e2 = s16(tq_arg_word(c, r, 10));
    const int16_t s = s16(tq_arg_word(c, r, 12));
    const int32_t lo = e1 < e2 ? e1 : e2, hi = e1 < e2 ? e2 : e1;
    if (s < 0)
        for (int32_t i = lo; i <= hi; i++) wr16(c, line_at(base, i + s), rd16(c, line_at(base, i)));
    else if (s > 0)
        for (int32_t i = hi; i >= lo; i--) wr16(c, line_at(base, i + s), rd16(c, line_at(base, i)));
    r->a[0] = base;
    tq_set_low_word(&r->d[0], uint16_t(s));
    return 0;
}

void LineFx_176390(native_ctx_t* c, uint32_t d0, uint32_t d1, uint32_t d7, uint32_t a0, uint32_t a1, uint32_t a2,
                   uint32_t a3) {
    wr32(c, RAM_LINEFX_PHASE, d0);
    wr16(c, LFX_BAND_START, uint16_t(d7));
    wr32(c, RAM_LINEFX_MODE, d0 << 7);
    const uint32_t len = rd32(c, RAM_LINEFX_MODE) >> 16;

    const uint32_t half = rd32(c, RAM_LINEFX_PHASE) / 2;
    wr32(c, LFX_SHEAR_STEP, half == 0 ? 1 : 0x80000000u / half - 0x10000);
    const uint32_t inv = len == 0 ? 0 : 0x10000 / len;
    wr32(c, LFX_DEPTH_STEP, len == 0 || inv == 0x10000 ? 0 : inv * 640);
    wr32(c, LFX_DEPTH, 0);
    wr32(c, LFX_SHEAR, 0);
    if (flipped(c)) wr32(c, LFX_SHEAR_STEP, 0 - rd32(c, LFX_SHEAR_STEP));

    const int32_t start = s16at(c, LFX_BAND_START);
    for (int32_t line = LAST_LINE; line >= 0; line--) {
        const uint32_t at = line_at(a3, line);
        const uint16_t w = rd16(c, at);
        wr16(c, at, line > start && line < start + int32_t(len) ? (w | FLAG_BAND) : (w & ~FLAG_BAND));
    }

    const int32_t end = start + int32_t(len) < LAST_LINE ? start + int32_t(len) : LAST_LINE;
    int32_t j = start;
    do {
        const LineFx_Row row = LineFx_PerspRow(s16(rd32(c, LFX_DEPTH) >> 16), s16(d1));
        LineFx_StoreRow(c, a0, a1, j, row);
        put_field9(c, line_at(a2, j), rd32(c, LFX_SHEAR) >> 16);
        wr32(c, LFX_DEPTH, rd32(c, LFX_DEPTH) + rd32(c, LFX_DEPTH_STEP));
        wr32(c, LFX_SHEAR, rd32(c, LFX_SHEAR) + rd32(c, LFX_SHEAR_STEP));
        j++;
    } while (j <= end);
}

namespace {

// Tilted plane: one 9-bit offset a line from D7 toward D5, t counting lines
// from the first with `dt`, `o` the cosine term.
int tilt(native_ctx_t* c, native_regs_t* r, bool descending) {
    const int32_t first = s16(r->d[7]), last = s16(r->d[5]);
    if (descending ? last > first : last < first) return -1;
    wr32(c, RAM_LINEFX_PHASE, 0);
    const int32_t o2 = s16(r->d[2] & 0xFFFE);
    const int16_t s = s16at(c, ROM_SINE + uint32_t(o2));
    const int16_t cs = s16at(c, ROM_COSINE + uint32_t(o2));
    r->d[3] = uint32_t(int32_t((r->d[3] & 0xFFFF0000) | uint16_t(s)) >> 8);
    const int32_t m = s16(r->d[3]);
    const bool f = flipped(c);
    // A flipped screen counts t the other way, and the cosine term follows t.
    const int32_t dt = (descending == f) ? 1 : -1;
    const int32_t o = dt * cs;
    int32_t t = 0;
    const int32_t step = descending ? -1 : 1;
    for (int32_t line = first;; line += step) {
        uint32_t field = 0;
        if (t != 0) {
            const int16_t b = s16(uint32_t(m * t + o));
            int32_t w = int32_t(rd32(c, RAM_LINEFX_PHASE)) >> 2;
            if (b != 0) {
                const int32_t q = w / b;
                if (q >= INT16_MIN && q <= INT16_MAX) w = q;
            }
            field = uint32_t(w - t);
        }
        put_field9(c, line_at(r->a[0], line), field);
        wr16(c, RAM_LINEFX_PHASE, uint16_t(rd16(c, RAM_LINEFX_PHASE) + 1));
        t += dt;
        if (line == last) break;
    }
    r->a[3] = ROM_SINE;
    r->a[4] = ROM_COSINE;
    return 0;
}

}  // namespace

int Fn_176490(native_ctx_t* c, native_regs_t* r) { return tilt(c, r, true); }
int Fn_1764F2(native_ctx_t* c, native_regs_t* r) { return tilt(c, r, false); }

// D0 whole into the first line, its low nibble into the lines after it up to D6.
int Fn_176710(native_ctx_t* c, native_regs_t* r) {
    const int32_t first = s16(r->d[7]), last = s16(r->d[6]);
    if (last < first || last - first >= LINE_TABLE) return -1;
    wr16(c, line_at(r->a[0], first), uint16_t(r->d[0]));
    for (int32_t line = first + 1; line <= last; line++) {
        const uint32_t at = line_at(r->a[0], line);
        wr16(c, at, uint16_t((rd16(c, at) & 0xFFF0) | (r->d[0] & 0xF)));
    }
    tq_set_low_word(&r->d[7], uint16_t(last + 1));
    return 0;
}

// Split tilt: offsets growing by D3 a line from the split line up to line 0,
// and shrinking by D3 a line below it down to line 255.
int Fn_17671E(native_ctx_t* c, native_regs_t* r) {
    const int32_t split = s16(r->d[7]);
    if (split < 0 || split >= LINE_TABLE) return -1;
    const bool f = flipped(c);
    uint32_t v = 0;
    uint16_t value = 0, word = 0;
    auto put = [&](int32_t line) {
        const int16_t high = s16(v >> 16);
        value = uint16_t(f ? -high : high) & 0x1FF;
        word = put_field9(c, line_at(r->a[0], line), value);
    };
    for (int32_t line = split; line >= 0; line--) {
        put(line);
        v += r->d[3];
    }
    v = 0;
    int32_t line = split + 1;
    do {
        put(line);
        v -= r->d[3];
        line++;
    } while (line <= LINE_TABLE - 1);
    tq_set_low_word(&r->d[0], 0);
    r->d[1] = (v & 0xFFFF0000) | value;
    tq_set_low_word(&r->d[4], word);
    tq_set_low_word(&r->d[6], 0xFFFF);
    tq_set_low_word(&r->d[7], uint16_t(line));
    return 0;
}

// Perspective rows from line D7 to line D6, the phase D0 moving by D1 a line.
int Fn_1767C8(native_ctx_t* c, native_regs_t* r) {
    wr32(c, RAM_LINEFX_PHASE, r->d[0]);
    wr16(c, RAM_LINEFX_MODE, uint16_t(r->d[3]));
    const int32_t first = s16(r->d[7]), last = s16(r->d[6]);
    const int32_t dir = last >= first ? 1 : -1;
    r->d[5] = r->d[1];
    LineFx_Row row{};
    for (int32_t line = first;; line += dir) {
        row = LineFx_PerspRow(s16(rd32(c, RAM_LINEFX_PHASE) >> 16), s16at(c, RAM_LINEFX_MODE));
        LineFx_StoreRow(c, r->a[0], r->a[1], line, row);
        wr32(c, RAM_LINEFX_PHASE, rd32(c, RAM_LINEFX_PHASE) + r->d[5]);
        if (line == last) break;
    }
    tq_set_low_word(&r->d[1], uint16_t(row.d));
    tq_set_low_word(&r->d[4], uint16_t(2 * dir));
    const uint16_t stop = uint16_t(2 * last + 2 * dir);
    tq_set_low_word(&r->d[6], stop);
    tq_set_low_word(&r->d[7], stop);
    return 0;
}

// Row-offset profile: each segment {count, start, step} adds start >> 10 to
// the row value of `count` lines, start moving by step a line.
int Fn_176B68(native_ctx_t* c, native_regs_t* r) {
    // The walk ends at line 231 or at a zero count. A first line below the
    // screen would only come back to line 231 through the 16-bit line
    // number's wrap, which this walk does not follow.
    if (s16(r->d[7]) > LAST_LINE) return -1;
    {
        int32_t line = s16(r->d[7]);
        uint32_t walked = 0;
        for (uint32_t seg = r->a[1];; seg += 10) {
            const uint16_t count = rd16(c, seg);
            if (count == 0) break;
            if (line <= LAST_LINE && line + int32_t(count) > LAST_LINE) break;
            line += count;
            walked += count;
            if (walked > PROFILE_LINE_CAP) return -1;
        }
    }
    const bool f = flipped(c);
    int32_t line = s16(r->d[7]);
    r->a[0] += uint32_t(2 * line);
    // Every line walked moves `line` on by one from at most 231, so the walk
    // ends at line 231 whatever the segments hold.
    for (;;) {
        const uint16_t count = rd16(c, r->a[1]);
        r->a[1] += 2;
        if (count == 0) break;
        r->d[0] = rd32(c, r->a[1]);
        r->d[1] = rd32(c, r->a[1] + 4);
        r->a[1] += 8;
        if (f) {
            r->d[0] = 0 - r->d[0];
            r->d[1] = 0 - r->d[1];
        }
        bool ended = false;
        for (uint32_t i = 0; i < count; i++) {
            if (line >= 0) {
                const uint16_t value = uint16_t((rd16(c, r->a[0]) ^ 0x3F) + uint32_t(int32_t(r->d[0]) >> 10));
                wr16(c, r->a[0], value ^ 0x3F);
                r->d[0] += r->d[1];
            }
            ended = line == LAST_LINE;
            line++;
            r->a[0] += 2;
            if (ended) break;
        }
        if (ended) break;
    }
    tq_set_low_word(&r->d[7], uint16_t(line));
    return 0;
}

TQ_WRAP_FN(176208)
TQ_WRAP_FN(176236)
TQ_WRAP_FN(176490)
TQ_WRAP_FN(1764F2)
TQ_WRAP_FN(176710)
TQ_WRAP_FN(17671E)
TQ_WRAP_FN(1767C8)
TQ_WRAP_FN(176B68)
int rts_ad_176390(native_ctx_t* c, native_regs_t* r) {
    return tq_wrap_never(r, [&] { LineFx_176390(c, r->d[0], r->d[1], r->d[7], r->a[0], r->a[1], r->a[2], r->a[3]); });
}

namespace {
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(176208),
    TQ_ROW_FN(176236),
    tq_row(0x176390, NATIVE_KIND_RTS, rts_ad_176390, "Fn 0x176390 LineFx_176390", TQ_MASKS_NONE),
    TQ_ROW_FN(176490),
    TQ_ROW_FN(1764F2),
    TQ_ROW_FN(176710),
    TQ_ROW_FN(17671E),
    TQ_ROW_FN(1767C8),
    TQ_ROW_FN(176B68),
};
}  // namespace

const tq_native_group_t tq_rows_linefx = {"linefx", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
