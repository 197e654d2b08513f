// The line attribute programs: priority nibbles per playfield and the
// section-7 and blend words, written over the 232 visible lines.
#include <array>

#include "game/core/hw.h"
#include "game/core/ram.h"
#include "game/flow/line_attr.h"
#include "native/tq_native_groups.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint16_t LAST_LINE = 231;

constexpr uint16_t BLEND_WORD = 0x02FF;

uint32_t table(native_ctx_t* c, uint32_t base) { return base + rd16(c, RAM_LINE_OFFSET); }


// Section-7 word s and the blend word, line by line.
void word_fills(native_ctx_t* c, uint16_t s) {
    const uint32_t sec7 = table(c, HW_LINE_SPRITE_PRIO);
    const uint32_t blend = table(c, HW_LINE_MODES);
    for (uint32_t line = 0; line <= LAST_LINE; line++) {
        wr16(c, sec7 + 2 * line, s);
        wr16(c, blend + 2 * line, BLEND_WORD);
    }
}

// Both ends of the range are inclusive.
struct Fill {
    uint32_t base;
    uint16_t first, last, nibble;
};
// The playfield 4 entry must stay last, because the word it ends on is what Fn_148B4C returns in
// D1.
constexpr Fill FILLS[] = {
    {HW_LINE_PRIO_PF3, 0, 114, 8},
    {HW_LINE_PRIO_PF3, 115, LAST_LINE, 0xA},
    {HW_LINE_PRIO_PF1, 0, LAST_LINE, 0xD},
    {HW_LINE_PRIO_PF4, 0, LAST_LINE, 6},
};

struct Block {
    uint16_t first, last, nibble;
};
// Overlapping at 53..55 as the game has it: the later range wins.
constexpr Block BLOCKS[] = {
    {0, 23, 0xA},    {24, 55, 8},   {53, 71, 0xA},   {72, 87, 8},    {88, 95, 0xA},        {96, 135, 8},
    {136, 143, 0xA}, {144, 159, 8}, {160, 175, 0xA}, {176, 207, 8}, {208, LAST_LINE, 0xA},
};

}  // namespace

// Example: a word of 0x3FF5 with n = 0xA becomes 0x3FFA. n is not masked, so it must fit in four
// bits. Returns the last word written, or 0 when first is above last.
uint16_t LineAttr_NibbleFill(native_ctx_t* c, uint32_t base, uint16_t first, uint16_t last, uint16_t n) {
    const uint32_t at = table(c, base);
    uint16_t w = 0;
    for (uint32_t line = first; line <= last; line++) {
        w = uint16_t((rd16(c, at + 2 * line) & 0xFFF0) | n);
        wr16(c, at + 2 * line, w);
    }
    return w;
}

int Fn_148B4C(native_ctx_t* c, native_regs_t* r) {
    word_fills(c, 0xECCC);
    tq_set_low_word(&r->d[0], 0xECCC);
    // The table walk saves and restores A0, A1, D6 and D7.
    uint16_t last = 0;
    for (const Fill& f : FILLS) last = LineAttr_NibbleFill(c, f.base, f.first, f.last, f.nibble);
    tq_set_low_word(&r->d[1], last);
    return 0;
}

// Makes the same fills as Fn_148B4C but leaves the last nibble, 6, in D0 instead of 0xECCC.
int Fn_160814(native_ctx_t* c, native_regs_t* r) {
    word_fills(c, 0xECCC);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF3, 0, 114, 8);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF3, 115, LAST_LINE, 0xA);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF1, 0, LAST_LINE, 0xD);
    tq_set_low_word(&r->d[1], LineAttr_NibbleFill(c, HW_LINE_PRIO_PF4, 0, LAST_LINE, 6));
    tq_set_low_word(&r->d[0], 6);
    return 0;
}

int Fn_148C26(native_ctx_t* c, native_regs_t* r) {
    word_fills(c, 0x9CCC);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF1, 0, LAST_LINE, 0xE);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF2, 0, LAST_LINE, 0xA);
    tq_set_low_word(&r->d[1], LineAttr_NibbleFill(c, HW_LINE_PRIO_PF3, 0, LAST_LINE, 8));
    tq_set_low_word(&r->d[0], 8);
    return 0;
}

// The word fills come last here, so D0 and D1 end with their two constants rather than with a
// priority word.
int Fn_14A562(native_ctx_t* c, native_regs_t* r) {
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF1, 0, LAST_LINE, 8);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF3, 0, LAST_LINE, 6);
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF4, 0, LAST_LINE, 0xA);
    word_fills(c, 0xEEEE);
    tq_set_low_word(&r->d[0], 0xEEEE);
    tq_set_low_word(&r->d[1], BLEND_WORD);
    return 0;
}

int Fn_14D6E2(native_ctx_t* c, native_regs_t* r) {
    tq_set_low_word(&r->d[1], LineAttr_NibbleFill(c, HW_LINE_PRIO_PF2, 0, LAST_LINE, 0xA));
    tq_set_low_word(&r->d[0], 10);
    return 0;
}

// Shares the body of Fn_14D6E2, so a change there alters both programs.
int Fn_151D68(native_ctx_t* c, native_regs_t* r) { return Fn_14D6E2(c, r); }

int Fn_14F3B4(native_ctx_t* c, native_regs_t* r) {
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF2, 0, LAST_LINE, 2);
    tq_set_low_word(&r->d[1], 0);
    r->a[0] = table(c, HW_LINE_PRIO_PF4);
    for (int32_t line = LAST_LINE; line >= 0; line--) {
        const uint16_t w = rd16(c, r->a[0] + 2 * uint32_t(line)) & 0x3FFF;
        wr16(c, r->a[0] + 2 * uint32_t(line), w);
        tq_set_low_word(&r->d[0], w);
    }
    // The value of a 16-bit loop counter that has run past 0.
    tq_set_low_word(&r->d[7], 0xFFFF);
    return 0;
}

int Fn_158758(native_ctx_t* c, native_regs_t* r) {
    LineAttr_NibbleFill(c, HW_LINE_PRIO_PF4, 0, LAST_LINE, 3);
    tq_set_low_word(&r->d[1], LineAttr_NibbleFill(c, HW_LINE_PRIO_PF3, 0, LAST_LINE, 4));
    tq_set_low_word(&r->d[0], 4);
    return 0;
}

int Fn_15894E(native_ctx_t* c, native_regs_t* r) {
    uint16_t last = 0;
    for (const Block& b : BLOCKS) last = LineAttr_NibbleFill(c, HW_LINE_PRIO_PF1, b.first, b.last, b.nibble);
    tq_set_low_word(&r->d[1], last);
    tq_set_low_word(&r->d[0], 10);
    return 0;
}

TQ_WRAP_FN(148B4C)
TQ_WRAP_FN(148C26)
TQ_WRAP_FN(14A562)
TQ_WRAP_FN(14D6E2)
TQ_WRAP_FN(14F3B4)
TQ_WRAP_FN(151D68)
TQ_WRAP_FN(158758)
TQ_WRAP_FN(15894E)
TQ_WRAP_FN(160814)

namespace {
// Each program needs both a wrapper above and a row here.
constexpr native_entry_t ROWS[] = {
    TQ_ROW_FN(148B4C), TQ_ROW_FN(148C26), TQ_ROW_FN(14A562), TQ_ROW_FN(14D6E2), TQ_ROW_FN(14F3B4),
    TQ_ROW_FN(151D68), TQ_ROW_FN(158758), TQ_ROW_FN(15894E), TQ_ROW_FN(160814),
};
}  // namespace

const tq_native_group_t tq_rows_line_attr = {"line_attr", TQ_SUB_FLOW, ROWS, std::size(ROWS), nullptr, 0};
