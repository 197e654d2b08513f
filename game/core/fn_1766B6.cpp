// Leaves of the line-RAM effects: the two top bits of a 232-line table, and
// bit 13 over a range of lines.
#include "game/core/leaf.h"
#include "native/tq_wrappers.h"

namespace {
constexpr uint16_t VISIBLE_LINES = 232;
constexpr int32_t LINE_TABLE = 256;  // lines of one line-RAM table

// Index 231 down to 0: keep bits 0-13, then OR in D1.
void set_top_bits(native_ctx_t* c, native_regs_t* r, uint16_t top) {
    tq_set_low_word(&r->d[1], top);
    tq_set_low_word(&r->d[7], VISIBLE_LINES - 1);
    for (;;) {
        const uint32_t at = r->a[0] + 2 * (r->d[7] & 0xFFFF);
        tq_set_low_word(&r->d[0], (rd16(c, at) & 0x3FFF) | top);
        wr16(c, at, uint16_t(r->d[0]));
        if ((r->d[7] & 0xFFFF) == 0) break;
        tq_set_low_word(&r->d[7], r->d[7] - 1);
    }
    tq_set_low_word(&r->d[7], 0xFFFF);
}

// Words at A0 + 2 index for index D7 down to D6 (signed, at least once).
// Declined before the first write: D6 = -32768, below which no index lies
// (the 68k loop never ends), and a range longer than a line table.
int range_bit13(native_ctx_t* c, native_regs_t* r, bool set) {
    const int32_t from = int16_t(r->d[7]), to = int16_t(r->d[6]);
    if (to == INT16_MIN || from - to + 1 > LINE_TABLE) return -1;
    do {
        const uint32_t at = r->a[0] + uint32_t(2 * int32_t(int16_t(r->d[7])));
        const uint16_t w = rd16(c, at);
        tq_set_low_word(&r->d[1], set ? (w | 0x2000) : (w & ~0x2000));
        wr16(c, at, uint16_t(r->d[1]));
        tq_set_low_word(&r->d[7], r->d[7] - 1);
    } while (int16_t(r->d[7]) >= int16_t(r->d[6]));
    return 0;
}
}  // namespace

void Leaf_1766B6(native_ctx_t* c, native_regs_t* r) { set_top_bits(c, r, 0x4000); }
void Leaf_1766BE(native_ctx_t* c, native_regs_t* r) { set_top_bits(c, r, 0); }
int Leaf_1766DA(native_ctx_t* c, native_regs_t* r) { return range_bit13(c, r, false); }
int Leaf_1766EE(native_ctx_t* c, native_regs_t* r) { return range_bit13(c, r, true); }
