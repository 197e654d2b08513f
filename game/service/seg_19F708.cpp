// The input test. Its registers: D2 the label routine, D3 player 1's held
// byte, D4 player 2's, D5 the page state, D6 the coin channel's held byte,
// D7 channel 4's, A3 the text routine, A4 the text layer; D2-D7 and A2-A4
// are saved on top of the menu's return.
//
// The state is D5's low byte: 0 at entry, 1-4 while the button sequence is
// followed, 5 on the extended screen, 0xFF once the sequence has failed.
#include "game/service/seg_19F708.h"

#include <array>

#include "game/core/devboard.h"
#include "game/core/gfx.h"
#include "game/core/input.h"
#include "game/service/service_page.h"
#include "native/tq_wrappers.h"

namespace {

constexpr uint32_t SAVES = 36;  // D2-D7, A2-A4
// The bytes of input channels 1, 4 and 5 that only this page reads.
constexpr uint32_t COIN_PRESSED = input_channel_addr(1) + INPUT_PRESSED;
constexpr uint32_t CH4_HELD = input_channel_addr(4) + INPUT_CURRENT;
constexpr uint32_t CH4_PRESSED = input_channel_addr(4) + INPUT_PRESSED;
constexpr uint32_t CH5_HELD = input_channel_addr(5) + INPUT_CURRENT;
constexpr uint32_t CH5_PRESSED = input_channel_addr(5) + INPUT_PRESSED;
constexpr uint32_t NEW_PRESS_BYTES[] = {COIN_PRESSED, RAM_P1_PRESSED, RAM_P2_PRESSED, CH4_PRESSED, CH5_PRESSED};
// The two bytes of the coin outputs' word.
constexpr uint32_t COIN_OUT_A = RAM_COIN_OUT, COIN_OUT_B = RAM_COIN_OUT + 1;

constexpr uint16_t LABEL_COLOUR = 7, TITLE_COLOUR = 10;
constexpr uint32_t TITLE_TOP = 0x1A1F28, TITLE_BOTTOM = 0x1A1F34;
constexpr uint32_t TITLE_TOP_RETURN = 0x19F758, TITLE_BOTTOM_RETURN = 0x19F768;

// The sequence: the ROM's jump-table words for states 0-4, and what each case tests.
constexpr uint32_t SEQUENCE_TABLE = 0x19F7B4;
constexpr uint8_t STATE_EXTENDED = 5, STATE_FAILED = 0xFF;
struct sequence_case_t {
    uint16_t word;
    uint32_t byte;
    uint8_t bit;
    uint8_t next;
};
constexpr sequence_case_t SEQUENCE[] = {
    {10, RAM_P1_PRESSED, 0x80, 1}, {26, RAM_P1_PRESSED, 0x80, 2}, {42, RAM_P1_PRESSED, 0x80, 3},
    {58, COIN_PRESSED, 0x02, 4}, {74, RAM_P1_PRESSED, 0x80, STATE_EXTENDED},
};

// One labelled bit: the label in colour 7, then its state word after it.
struct bit_row_t {
    uint32_t cell, label, byte;
    uint8_t mask;
    uint32_t label_ret, state_ret;
};
struct heading_t {
    uint32_t cell, text;
    uint16_t colour;
    uint32_t ret;
};

constexpr uint8_t PLAYER_MASKS[8] = {0x80, 0x10, 0x20, 0x40, 0x01, 0x02, 0x04, 0x08};

// A heading and the eight bits of one player channel below it.
struct group_t {
    heading_t heading;
    uint32_t first_cell, row_bytes, label, label_bytes, byte, first_ret, ret_step, state_offset, last_state_ret;
};

constexpr group_t NORMAL_GROUPS[] = {
    {{svc_cell(9, 4), 0x1A1F76, 8, 0x19F89E}, svc_cell(9, 3), 256, 0x1A1F7F, 9, RAM_P1_HELD, 0x19F8AE, 28, 12, 0},
    {{svc_cell(9, 21), 0x1A1FC7, 6, 0x19F98E},
     svc_cell(9, 20), 256, 0x1A1F7F, 9, RAM_P2_HELD, 0x19F99E, 28, 12, 0x19FA70},
};
constexpr bit_row_t NORMAL_SYSTEM_ROWS[] = {
    {svc_cell(3, 3), 0x1A1F52, RAM_COIN_HELD, 0x02, 0x19F82E, 0x19F83A},
    {svc_cell(3, 20), 0x1A1F5B, RAM_COIN_HELD, 0x01, 0x19F84A, 0x19F856},
    {svc_cell(5, 3), 0x1A1F64, RAM_COIN_HELD, 0x10, 0x19F866, 0x19F872},
    {svc_cell(5, 20), 0x1A1F6D, RAM_COIN_HELD, 0x20, 0x19F882, 0x19F88E},
};
constexpr uint32_t NORMAL_POP = 420;

constexpr uint32_t EXT_SYSTEM_CELLS[8] = {svc_cell(3, 3), svc_cell(4, 3), svc_cell(5, 3), svc_cell(6, 3),
                                          svc_cell(3, 20), svc_cell(4, 20), svc_cell(5, 20), svc_cell(6, 20)};
constexpr uint32_t EXT_SYSTEM_LABEL = 0x1A1FD0, EXT_LABEL_BYTES = 11, EXT_SYSTEM_RET = 0x19FA88;
constexpr group_t EXTENDED_GROUPS[] = {
    {{svc_cell(8, 4), 0x1A1F76, 8, 0x19FB68}, svc_cell(9, 3), 128, 0x1A2028, 11, RAM_P1_HELD, 0x19FB78, 28, 12, 0},
    {{svc_cell(8, 21), 0x1A1FC7, 6, 0x19FC58}, svc_cell(9, 20), 128, 0x1A2028, 11, RAM_P2_HELD, 0x19FC68, 28, 12, 0},
    {{svc_cell(18, 4), 0x1A2080, 5, 0x19FD48}, svc_cell(19, 3), 128, 0x1A2028, 11, CH4_HELD, 0x19FD5C, 28, 12, 0},
    {{svc_cell(18, 21), 0x1A2089, 10, 0x19FE3C},
     svc_cell(19, 20), 128, 0x1A2028, 11, CH5_HELD, 0x19FE4C, 32, 16, 0x19FF3E},
};
// What the extended screen pops after its third heading, and after its last row.
constexpr uint32_t EXTENDED_FIRST_POP = 510, EXTENDED_LAST_POP = 330;

// Holding bit 7 of a channel drives one output bit.
struct output_t {
    uint32_t held, out;
    uint8_t bit;
};
constexpr output_t OUTPUTS[] = {
    {RAM_P1_HELD, COIN_OUT_A, 0x01},
    {RAM_P2_HELD, COIN_OUT_A, 0x02},
    {CH4_HELD, COIN_OUT_B, 0x01},
    {CH5_HELD, COIN_OUT_B, 0x02},
};
constexpr uint8_t OUTPUT_BUTTON = 0x80;

int draw_row(native_ctx_t* c, native_regs_t* r, const bit_row_t& row, bool last) {
    if (svc_draw_text(c, r, row.label, row.cell, LABEL_COLOUR, row.label_ret) < 0) return -1;
    // The last label's end is kept in A2 before its state is drawn.
    if (last) r->a[2] = r->d[0];
    return svc_label(c, r, row.byte, r->d[0], row.mask, row.state_ret);
}

int draw_group(native_ctx_t* c, native_regs_t* r, const group_t& g) {
    if (svc_draw_text(c, r, g.heading.text, g.heading.cell, g.heading.colour, g.heading.ret) < 0) return -1;
    for (uint32_t k = 0; k < 8; k++) {
        const uint32_t label_ret = g.first_ret + g.ret_step * k;
        const bool last = g.last_state_ret != 0 && k == 7;
        const bit_row_t row = {g.first_cell + g.row_bytes * k, g.label + g.label_bytes * k, g.byte, PLAYER_MASKS[k],
                               label_ret, last ? g.last_state_ret : label_ret + g.state_offset};
        if (draw_row(c, r, row, last) < 0) return -1;
    }
    return 0;
}

int draw_normal(native_ctx_t* c, native_regs_t* r) {
    for (const bit_row_t& row : NORMAL_SYSTEM_ROWS)
        if (draw_row(c, r, row, false) < 0) return -1;
    for (const group_t& g : NORMAL_GROUPS)
        if (draw_group(c, r, g) < 0) return -1;
    r->a[7] += NORMAL_POP;
    return 0;
}

int draw_extended(native_ctx_t* c, native_regs_t* r) {
    for (uint32_t k = 0; k < 8; k++) {
        const uint32_t ret = EXT_SYSTEM_RET + 28 * k;
        const bit_row_t row = {EXT_SYSTEM_CELLS[k], EXT_SYSTEM_LABEL + EXT_LABEL_BYTES * k, RAM_COIN_HELD,
                               uint8_t(1 << k), ret, ret + 12};
        if (draw_row(c, r, row, false) < 0) return -1;
    }
    if (draw_group(c, r, EXTENDED_GROUPS[0]) < 0 || draw_group(c, r, EXTENDED_GROUPS[1]) < 0) return -1;
    if (svc_draw_text(c, r, EXTENDED_GROUPS[2].heading.text, EXTENDED_GROUPS[2].heading.cell,
                      EXTENDED_GROUPS[2].heading.colour, EXTENDED_GROUPS[2].heading.ret) < 0)
        return -1;
    r->a[7] += EXTENDED_FIRST_POP;
    // Group 3's rows follow its heading with the stack popped in between.
    group_t rest = EXTENDED_GROUPS[2];
    for (uint32_t k = 0; k < 8; k++) {
        const uint32_t label_ret = rest.first_ret + rest.ret_step * k;
        const bit_row_t row = {rest.first_cell + rest.row_bytes * k, rest.label + rest.label_bytes * k, rest.byte,
                               PLAYER_MASKS[k], label_ret, label_ret + rest.state_offset};
        if (draw_row(c, r, row, false) < 0) return -1;
    }
    if (draw_group(c, r, EXTENDED_GROUPS[3]) < 0) return -1;
    r->a[7] += EXTENDED_LAST_POP;
    return 0;
}

void drive_outputs(native_ctx_t* c, native_regs_t* r) {
    for (uint32_t i = 0; i < std::size(OUTPUTS); i++) {
        const output_t& o = OUTPUTS[i];
        if (i < 3) r->a[0] = o.held;
        const uint8_t held = rd8(c, o.held) & OUTPUT_BUTTON;
        tq_set_low_word(&r->d[0], held);
        const uint8_t out = rd8(c, o.out);
        wr8(c, o.out, held == 0 ? out | o.bit : out & ~o.bit);
    }
}

// poll_head: player 1's select and bit 7 held together, or a service switch, leave.
uint32_t exit_test(native_ctx_t* c, native_regs_t* r) {
    r->a[0] = r->d[3];
    constexpr uint8_t BOTH = 0x90;
    uint8_t v = rd8(c, RAM_P1_HELD) & BOTH;
    tq_set_low_byte(&r->d[0], v);
    bool leave = v == 0;
    for (uint8_t bit : {uint8_t(0x10), uint8_t(0x08)}) {
        if (leave) break;
        v = rd8(c, RAM_SYS_HELD) & bit;
        tq_set_low_byte(&r->d[0], v);
        leave = v == 0;
    }
    if (!leave) return INPUT_TEST_WAIT;
    // test_exit: the outputs go off with the page.
    wr8(c, COIN_OUT_A, 0);
    wr8(c, COIN_OUT_B, 0);
    Gfx_ClearAllLayers(c);
    for (uint32_t i = 0; i < 6; i++) r->d[2 + i] = rd32(c, r->a[7] + 4 * i);
    for (uint32_t i = 0; i < 3; i++) r->a[2 + i] = rd32(c, r->a[7] + 24 + 4 * i);
    r->a[7] += SAVES;
    return svc_return(c, r);
}

uint32_t entry(native_ctx_t* c, native_regs_t* r) {
    // movem.l d2-d7/a2-a4,-(a7)
    const uint32_t saves[] = {r->d[2], r->d[3], r->d[4], r->d[5], r->d[6], r->d[7], r->a[2], r->a[3], r->a[4]};
    r->a[7] -= SAVES;
    for (uint32_t i = 0; i < std::size(saves); i++) wr32(c, r->a[7] + 4 * i, saves[i]);
    r->d[2] = 0x19F684;
    r->d[3] = RAM_P1_HELD;
    r->d[4] = RAM_P2_HELD;
    r->d[6] = RAM_COIN_HELD;
    r->d[7] = CH4_HELD;
    r->a[3] = 0x005666;
    r->a[4] = GFX_TEXT_RAM;
    Gfx_ClearAllLayers(c);
    r->d[5] = 0;
    return exit_test(c, r);
}

// Follows the button sequence on a new press; whether the extended screen is due.
bool follow_sequence(native_ctx_t* c, native_regs_t* r) {
    bool pressed = false;
    for (uint32_t byte : NEW_PRESS_BYTES) pressed = pressed || rd8(c, byte) != 0xFF;
    const int8_t s = int8_t(r->d[5]);
    if (!pressed || s < 0 || s > 4) return uint8_t(r->d[5]) == STATE_EXTENDED;
    r->d[0] = uint32_t(int32_t(s) - 4);
    const uint16_t w = rd16(c, SEQUENCE_TABLE + 2 * uint32_t(s));
    tq_set_low_word(&r->d[0], w);
    for (const sequence_case_t& k : SEQUENCE) {
        if (k.word != w) continue;
        const uint8_t bit = rd8(c, k.byte) & k.bit;
        tq_set_low_word(&r->d[0], bit);
        tq_set_low_byte(&r->d[5], bit == 0 ? k.next : STATE_FAILED);
        if (uint8_t(r->d[5]) != STATE_EXTENDED) return false;
        Gfx_ClearAllLayers(c);
        return true;
    }
    return false;
}

uint32_t frame(native_ctx_t* c, native_regs_t* r) {
    if (svc_draw_text(c, r, TITLE_TOP, svc_cell(1, 12), TITLE_COLOUR, TITLE_TOP_RETURN) < 0) return SVC_DECLINE;
    if (svc_draw_text(c, r, TITLE_BOTTOM, svc_cell(28, 4), TITLE_COLOUR, TITLE_BOTTOM_RETURN) < 0)
        return SVC_DECLINE;
    r->a[7] += 20;
    if (follow_sequence(c, r)) {
        if (draw_extended(c, r) < 0) return SVC_DECLINE;
        drive_outputs(c, r);
    } else if (draw_normal(c, r) < 0) {
        return SVC_DECLINE;
    }
    return exit_test(c, r);
}

}  // namespace

uint32_t Seg_19F708(native_ctx_t* c, native_regs_t* regs, uint32_t pc) {
    native_regs_t r = *regs;
    uint32_t next = SVC_DECLINE;
    if (pc == INPUT_TEST_ENTRY) next = entry(c, &r);
    else if (pc == INPUT_TEST_FRAME) next = frame(c, &r);
    if (next == SVC_DECLINE) return SVC_DECLINE;
    *regs = r;
    return next;
}

namespace {

constexpr native_entry_t ROWS[] = {
    TQ_ROW_SEG(19F708, "19F708 group", TQ_MASKS_REGS_PC),
    TQ_ROW_SEG(19F748, "19F708 group", TQ_MASKS_REGS_PC),
};
constexpr tq_seg_group_t SEGS[] = {{INPUT_TEST_ENTRY, Seg_19F708}};

}  // namespace

const tq_native_group_t tq_rows_seg_19F708 = {"seg_19F708", TQ_SUB_SERVICE, ROWS, std::size(ROWS), SEGS, std::size(SEGS)};
